// CRC-error awareness from outside: a TE link whose CRC errors act on the LSPs, the transit LSPs that get CRC
// sessions at the BFD agent while the interface manager reports errors, and the egress LSPs whose path rates
// TEM is told of. The table of aggregates and the slicing of the jobs are checked on the component itself.
#include "liveness/crc.h"

#include "frame/jobs.h"
#include "host/qwixt_faults.h"
#include "sim/agreement/event_tables.h"
#include "sim/agreement/task_ends.h"
#include "store/crc.h"
#include "tests/support/component_test.h"
#include "tests/support/crc_link.h"
#include "tnq/memory.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"

using namespace sim;

namespace {

constexpr Ipv4Addr kRemoteRouter = 0x0A000007;

struct Rate {
    uint8_t coefficient, power;
    bool operator==(const Rate&) const = default;
};

void PrintTo(const Rate& rate, std::ostream* out) { *out << "(" << +rate.coefficient << ", " << +rate.power << ")"; }

class CrcAwareness : public WorkingRouterTest {
protected:
    CrcAwareness() {
        StartCrcChecking(*this, 1, 7);
        SubscribeTem();
    }

    TNQ_LOCAL_S& Ctx() { return ContextOf(Master()); }

    // LSP control keeps the list of CRC subscribers; TEM is put on it as its subscription would.
    void SubscribeTem() {
        const zok::Board::Scope scope{Master().Platform()};
        auto* subscriber = TNQ_New<TNQ_SUBS_LSP_CRC_INFO_S>(MemClass::Subscription, Ctx());
        subscriber->pid = tem.id;
        Ctx().lsps.crcSubscribers.PushBack(*subscriber);
    }

    void ReportErrors(uint8_t flag, uint8_t coefficient, uint8_t power) {
        Ifm::Port port = ifm.At(kCrcLink);
        port.crc = {flag, coefficient, power};
        ifm.Change(kCrcLink, port);
        Settle();
    }

    // Whether the transit LSP's CRC session is to exist, as the session requests ask at send time.
    bool WantsSession(const Lsp& transit) {
        const zok::Board::Scope scope{Master().Platform()};
        TNQ_CRC_IF_CB_S* record = Ctx().tunnels.crcInterfaces.Find(kCrcLink);
        const TNQ_LSP_CB_S* lsp = Ctx().lsps.byKey.Find(transit.key);
        return record && lsp && TNQ_IsCrcBfdNeedCreate(*record, *lsp, Ctx()) &&
               !TNQ_IsCrcBfdNeedDelete(*record, *lsp, Ctx());
    }

    // With a standby and an agent that completes a new master's registration: a transit LSP on the CRC link while
    // the link has errors, with its session.
    Lsp ConnectTransitWithSession() {
        StartStandby();
        bfdAgent.completesRegistration = true;
        const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
        ReportErrors(1, 5, 8);
        EXPECT_EQ(CrcSessions(), 1u);
        return transit;
    }

    // The same LSP by another out-interface and next hop, asking for its label anew.
    static Lsp ByAnotherPath(const Lsp& lsp) {
        Lsp other = lsp;
        other.outIfIndex = 13;
        other.nextHop = 0x0A000D02;
        other.outLabel = lsp.outLabel + 1000;
        other.inLabel = TNQ_INVALID_LABEL;
        return other;
    }

    size_t CrcSessions() const {
        return std::ranges::count_if(
            bfdAgent.sessions, [](const auto& session) { return session.first.first == bfdi::TLV_BFDI_TYPE_ADD_CRC; });
    }

    size_t CrcSubscriptions() const {
        return std::ranges::count_if(bfdAgent.subscriptions, [](const auto& subscription) {
            return subscription.first.first == gfdi::TLV_GFDI_TYPE_CRC;
        });
    }

    // The path-reported rate of TEM's last TLV 79 for the LSP: the last sub-TLV, whatever came before.
    std::optional<Rate> LastPathRate(const Lsp& lsp) const {
        std::optional<Rate> rate;
        for (const ReceivedTlv& tlv : tem.notifications) {
            if (tlv.type != TLV_TNQI_NOTIFY_LSP_CRC_ERROR || tlv.value.size() < 8) continue;
            const auto key = TlvReader(tlv.value).Next();
            if (!key || key->As<tnqi::P2pLspKey>().Key(LspKeyType::P2p).lspId != lsp.key.lspId ||
                key->As<tnqi::P2pLspKey>().Key(LspKeyType::P2p).tunnelId != lsp.key.tunnelId) {
                continue;
            }
            const Bytes last = Bytes(tlv.value).last(8);
            EXPECT_EQ(Load<be16>(last), 81) << "the path rate comes last";
            rate = Rate{last[5], last[6]};
        }
        return rate;
    }

    // The same, as the agent's notification.
    void AgentNotifies(const Lsp& egress, Ipv4Addr router, uint8_t coefficient, uint8_t power) {
        char text[200];
        snprintf(text, sizeof(text), "000f 0014 00000000 %08x %08x  %08x 01 %02x %02x 01", kCrcLink,
                 rsvp.Current(egress).inLabel, router, coefficient, power);
        bfdAgent.Notify(Hex(text));
        Settle();
    }

    // The path-reported rates that the standby keeps for an egress LSP, by router.
    std::map<Ipv4Addr, Rate> StandbyPathRates(const Lsp& lsp) {
        std::map<Ipv4Addr, Rate> rates;
        const TNQ_LSP_CB_S* cb = ContextOf(Standby()).lsps.byKey.Find(lsp.key);
        if (!cb || !cb->CrcRateRecord) return rates;
        for (const auto& node : cb->CrcRateRecord->PathReportCrcRate)
            rates[node.LsrId] = {node.Coefficient, node.Power};
        return rates;
    }

    // What the BFD agent says of the routers on an egress LSP's path, in the value of one TLV 15.
    void AgentReports(const Lsp& egress, Ipv4Addr router, uint8_t coefficient, uint8_t power,
                      CrcErrorSource source = CrcErrorSource::PathReported) {
        char text[200];
        snprintf(text, sizeof(text), "00000000 %08x %08x  %08x 01 %02x %02x %02x", kCrcLink,
                 rsvp.Current(egress).inLabel, router, coefficient, power, Raw(source));
        const Payload value = Hex(text);
        const zok::Board::Scope scope{Master().Platform()};
        EXPECT_EQ(TNQ_ProcCrcGfdNotify({gfdi::TLV_GFDI_TYPE_CRC, value}, Ctx()), TNQ_OK);
        Settle();
    }
};

// The road from outside, with a standby: TEM subscribes, a transit and an egress LSP come in by the link, the
// interface manager reports errors and clears them, the BFD agent reports a router along the egress LSP's path.
TEST_F(CrcAwareness, TransitLspsGetSessionsWhileErrorsLastAndEgressLspsTellTemTheirPathRates) {
    StartStandby();
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 1, 7);
    tem.Request(MSG_TNQI_SUBSRIBE, Hex("0057 0000"));
    Settle();
    EXPECT_EQ(tem.crcAnswers, 1u) << "TLV 88";

    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    const Lsp egress = rsvp.Connect(OnCrcLink(Egress(2)));
    const TNQ_CRC_IF_CB_S* record = Ctx().tunnels.crcInterfaces.Find(kCrcLink);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ucTriggerType, 1);
    EXPECT_EQ(record->lsps.Size(), 2u);
    const Payload label = PayloadOf(be32{rsvp.Current(egress).inLabel});
    EXPECT_THAT(bfdAgent.subscriptions,
                testing::ElementsAre(testing::Key(FaultAgent::SubscriptionKey{
                    gfdi::TLV_GFDI_TYPE_CRC, std::vector<uint8_t>(label.begin(), label.end())})))
        << "the egress LSP alone subscribes, by its in-label";
    EXPECT_EQ(CrcSessions(), 0u) << "no errors yet";
    EXPECT_EQ(LastPathRate(egress), (Rate{0, 0}));
    for (const ReceivedTlv& tlv : tem.notifications) {
        if (tlv.type == TLV_TNQI_NOTIFY_LSP_CRC_ERROR) {
            EXPECT_EQ(tlv.value.size(), 48u) << "key, rate, label, rate";
        }
    }

    ReportErrors(1, 5, 8);
    ASSERT_EQ(CrcSessions(), 1u);
    const uint32_t transitXc = Ctx().lsps.byKey.Find(transit.key)->LspXcIndex;
    EXPECT_EQ(Load<bfdi::AddCrc>(std::ranges::find_if(bfdAgent.sessions,
                                                      [](const auto& session) {
                                                          return session.first.first == bfdi::TLV_BFDI_TYPE_ADD_CRC;
                                                      })
                                     ->second)
                  .key.SendXCID,
              transitXc);
    EXPECT_EQ(LastPathRate(egress), (Rate{5, 8}));
    const Ipv4Addr self = Ctx().self.LsrID;
    EXPECT_EQ(StandbyPathRates(egress), (std::map<Ipv4Addr, Rate>{{self, {5, 8}}})) << "backed up";

    AgentNotifies(egress, kRemoteRouter, 5, 9);
    EXPECT_EQ(LastPathRate(egress), (Rate{6, 8})) << "5e-8 + 5e-9, rounded up";
    EXPECT_EQ(StandbyPathRates(egress), (std::map<Ipv4Addr, Rate>{{self, {5, 8}}, {kRemoteRouter, {5, 9}}}));

    ReportErrors(0, 0, 0);
    EXPECT_EQ(CrcSessions(), 0u);
    EXPECT_EQ(LastPathRate(egress), (Rate{5, 9})) << "only the router along the path is left";

    config.ChangeTeLink(kCrcLink, QOB_OP_DELETE);
    Settle();
    record = Ctx().tunnels.crcInterfaces.Find(kCrcLink);
    ASSERT_NE(record, nullptr) << "its LSPs still name it";
    EXPECT_TRUE(record->bIsDeleting);

    rsvp.Release(transit);
    rsvp.Release(egress);
    Settle();
    EXPECT_EQ(Ctx().tunnels.crcInterfaces.Find(kCrcLink), nullptr);
    EXPECT_EQ(ContextOf(Standby()).tunnels.crcInterfaces.Find(kCrcLink), nullptr);
    EXPECT_EQ(CrcSubscriptions(), 0u);
    EXPECT_EQ(CrcSessions(), 0u);
}

// The notification that TEM's channel refuses is recorded with the channel's result; the LSP goes on.
TEST_F(CrcAwareness, ARateNotificationThatTheChannelRefusesIsRecordedWithItsResult) {
    const Lsp egress = rsvp.Connect(OnCrcLink(Egress(2)));
    Master().Platform().Service<zok::QwixtFaults>().refusals[tem.id] = 1;
    ReportErrors(1, 5, 8);
    std::vector<std::string> texts;
    for (const auto& error : config.Display<diag::LastErrorRecord>(Atom::Query(CLASSID_DIMDYN_TETNQLASTERR))) {
        texts.emplace_back(error.text);
    }
    EXPECT_THAT(texts, testing::Contains(testing::HasSubstr("Qwixt send failed for tnqi lsp rate msg[errcode=")));
    ReportErrors(1, 6, 8);
    EXPECT_EQ(LastPathRate(egress), (Rate{6, 8})) << "the next notification goes";
}

// Once the link has no threshold, or is gone, the interface manager's reports of it are no longer heard; the
// sessions that its errors gave go there and then.
TEST_F(CrcAwareness, ALinkThatLosesItsThresholdOrGoesTakesItsCrcSessionsAway) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"threshold 0 and 0", [&] { config.ChangeTeLink(kCrcLink, QOB_OP_SET, 0, 0); }},
        {"deleted", [&] { config.ChangeTeLink(kCrcLink, QOB_OP_DELETE); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        config.ChangeTeLink(kCrcLink, QOB_OP_SET, 1, 7);
        const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
        ReportErrors(1, 5, 8);
        ASSERT_EQ(CrcSessions(), 1u);
        change();
        Settle();
        EXPECT_EQ(CrcSessions(), 0u);
        rsvp.Release(transit);
        ReportErrors(0, 0, 0);
    }
}

// A threshold taken away and given back while the errors last gives the sessions back, though the interface
// manager's rate equals the threshold as before.
TEST_F(CrcAwareness, AThresholdGivenBackWhileTheErrorsLastGivesTheSessionsBack) {
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 5, 8);
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    ReportErrors(1, 5, 8);
    ASSERT_EQ(CrcSessions(), 1u);
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 0, 0);
    Settle();
    ASSERT_EQ(CrcSessions(), 0u);
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 5, 8);
    Settle();
    EXPECT_EQ(CrcSessions(), 1u);
    EXPECT_TRUE(WantsSession(transit));
}

// The interface manager's rate lands where the operator's threshold is kept: a threshold taken away after the
// errors cleared to a rate of 0 and 0 still ends the detection, and with it the CRC data from the manager.
TEST_F(CrcAwareness, AThresholdTakenAwayAfterTheErrorsClearedEndsTheDetection) {
    ReportErrors(1, 5, 8);
    ReportErrors(0, 0, 0);
    ASSERT_TRUE(ifm.Subscribed(kCrcLink).contains(Ifm::kCrc));
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 0, 0);
    Settle();
    EXPECT_FALSE(ifm.Subscribed(kCrcLink).contains(Ifm::kCrc));
    EXPECT_EQ(Ctx().tunnels.crcInterfaces.Find(kCrcLink)->ucTriggerType, 0);
}

// A new threshold changes what the errors are measured against, not whether the interface manager reports any: a
// link without errors gives its transit LSPs no sessions, and a new master, told afresh by the interface manager,
// finds the BFD agent's sessions as they were.
TEST_F(CrcAwareness, ANewThresholdGivesSessionsOnlyWhileTheErrorsLast) {
    StartStandby();
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    for (const uint8_t errors : {0, 1}) {
        SCOPED_TRACE(+errors);
        ReportErrors(errors, 1, 7);
        ASSERT_EQ(CrcSessions(), errors);
        config.ChangeTeLink(kCrcLink, QOB_OP_SET, 2, 7);
        Settle();
        EXPECT_EQ(CrcSessions(), errors);
        EXPECT_EQ(WantsSession(transit), errors == 1);
        const HeldTables before = TakeTables(*this);
        Switchover();
        Advance(10s);
        EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
        Switchover();
        Advance(10s);
        config.ChangeTeLink(kCrcLink, QOB_OP_SET, 1, 7);
        Settle();
    }
}

// RSVP moves a transit LSP to another path under its key: the new out-segment waits for its bandwidth while the old
// one goes, so the LSP is down for a moment. It comes back as CRC-aware as its client asked, and with its session.
TEST_F(CrcAwareness, AnLspThatRsvpMovesToAnotherPathKeepsItsCrcSession) {
    StartStandby();
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    ReportErrors(1, 5, 8);
    ASSERT_EQ(CrcSessions(), 1u);
    const Lsp moved = ByAnotherPath(transit);
    rsvp.AskToConnect(moved);
    rsvp.Release(transit, RsvpClient::Part::OutSegment);
    Settle();
    ASSERT_EQ(rsvp.Current(moved).code, AnswerCode::Success);
    EXPECT_TRUE(WantsSession(moved));
    ASSERT_EQ(CrcSessions(), 1u);
    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(10s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());

    // What the client takes back while the LSP is down stays taken back.
    const Link bandwidthAnswers{.from = resm.id};
    bus.Hold(bandwidthAnswers);
    Lsp again = rsvp.Current(moved);
    again.outIfIndex = transit.outIfIndex;
    again.nextHop = transit.nextHop;
    again.outLabel = transit.outLabel;
    again.inLabel = TNQ_INVALID_LABEL;
    rsvp.AskToConnect(again);
    rsvp.Release(rsvp.Current(moved), RsvpClient::Part::OutSegment);
    Settle();
    Lsp withoutCrc = rsvp.Current(again);
    withoutCrc.moreTlvs = Hex("0052 0004 00 000000");
    rsvp.Update(withoutCrc);
    Settle();
    bus.Resume(bandwidthAnswers);
    Settle();
    EXPECT_FALSE(WantsSession(again));
    EXPECT_EQ(CrcSessions(), 0u);
}

// RSVP updates a transit and an egress LSP that check CRC errors, as it does when their traffic parameters change:
// each update says again that the LSP checks them, as the smoothing after a switchover does, so the transit LSP's
// session and the egress LSP's subscription stay through both.
TEST_F(CrcAwareness, AnUpdatedLspKeepsItsCrcSessionAndSubscriptionAcrossASwitchover) {
    StartStandby();
    bfdAgent.completesRegistration = true;  // so that the new master renews the subscriptions
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    const Lsp egress = rsvp.Connect(OnCrcLink(Egress(2)));
    ReportErrors(1, 5, 8);
    ASSERT_EQ(CrcSessions(), 1u);
    ASSERT_EQ(CrcSubscriptions(), 1u);
    for (const Lsp& lsp : {transit, egress}) {
        Lsp changed = rsvp.Current(lsp);
        changed.pir = 5000;
        rsvp.Update(changed);
    }
    Settle();
    EXPECT_EQ(CrcSessions(), 1u);
    EXPECT_EQ(CrcSubscriptions(), 1u);

    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(10s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(CrcSessions(), 1u);
    EXPECT_EQ(CrcSubscriptions(), 1u);
}

// The interface manager's report of errors is under way when the operator gives the link another threshold: the
// report, which carries the old threshold, comes after the new configuration, and the interface manager then
// reports the new one as it reports any change of its CRC data. The sessions end with the new threshold, which a
// new master is told too.
TEST_F(CrcAwareness, AThresholdSetWhileAReportIsUnderWayReachesTheSessionsAfterTheReport) {
    StartStandby();
    bfdAgent.completesRegistration = true;
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 9, 1);
    Settle();
    rsvp.Connect(OnCrcLink(Transit(1)));
    ASSERT_EQ(CrcSessions(), 0u);

    bus.Delay({.from = ifm.id, .to = Master().id}, 1s);
    Ifm::Port port = ifm.At(kCrcLink);
    port.crc[0] = 1;
    ifm.Change(kCrcLink, port);
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 6, 8);
    Advance(2s);
    ASSERT_EQ(CrcSessions(), 1u);
    const auto session = std::ranges::find_if(
        bfdAgent.sessions, [](const auto& entry) { return entry.first.first == bfdi::TLV_BFDI_TYPE_ADD_CRC; });
    const auto add = Load<bfdi::AddCrc>(session->second);
    EXPECT_EQ((Rate{add.Coefficient, add.Power}), (Rate{6, 8}));

    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(10s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(CrcSessions(), 1u);
}

// RSVP moves a transit LSP to another path and a switchover comes while the new out-side waits for its bandwidth:
// the LSP is down and has given up its CRC checking, which the new master takes back once the LSP is up.
TEST_F(CrcAwareness, AnLspThatIsDownAtASwitchoverTakesItsCrcSessionBackAtItsUp) {
    const Lsp transit = ConnectTransitWithSession();
    const Link bandwidthAnswers{.from = resm.id};
    bus.Hold(bandwidthAnswers);
    const Lsp moved = ByAnotherPath(transit);
    rsvp.AskToConnect(moved);
    rsvp.Release(transit, RsvpClient::Part::OutSegment);
    Settle();
    ASSERT_EQ(CrcSessions(), 0u);
    Switchover();
    bus.Resume(bandwidthAnswers);
    Advance(60s);
    ASSERT_EQ(rsvp.Current(moved).code, AnswerCode::Success);
    EXPECT_TRUE(WantsSession(moved));
    EXPECT_EQ(CrcSessions(), 1u);
}

// RSVP lets a transit LSP's out-side go, which takes the LSP down with its CRC checking to be taken back at its up,
// and then its in-side, kept by the detour: that ends what the LSP was to take back, on the standby's copy too. A
// new master then brings the LSP up for a cross-connect that asks for no checking, and gives it none.
TEST_F(CrcAwareness, AnInSegmentReleasedWhileTheLspIsDownEndsItsCrcCheckingOnTheStandbyToo) {
    StartStandby();
    bfdAgent.completesRegistration = true;
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    ReportErrors(1, 5, 8);
    ASSERT_EQ(CrcSessions(), 1u);
    Lsp detour = transit;
    detour.inLabel = TNQ_INVALID_LABEL;
    detour.outIfIndex = 13;
    detour.nextHop = 0x0A000D02;
    detour.outLabel = transit.outLabel + 1000;
    detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    ASSERT_EQ(rsvp.Connect(detour).code, AnswerCode::Success);
    rsvp.Release(transit, RsvpClient::Part::OutSegment);
    Settle();
    rsvp.Release(rsvp.Current(transit), RsvpClient::Part::InSegment);
    Settle();
    ASSERT_EQ(CrcSessions(), 0u);
    ASSERT_NE(Ctx().lsps.byKey.Find(transit.key), nullptr) << "the detour keeps the LSP";

    Switchover();
    Advance(10s);
    Lsp again = transit;
    again.moreTlvs = {};
    again.inLabel = TNQ_INVALID_LABEL;
    ASSERT_EQ(rsvp.Connect(again).code, AnswerCode::Success);
    Advance(10s);
    EXPECT_FALSE(WantsSession(again));
    EXPECT_EQ(CrcSessions(), 0u);
}

// RSVP releases a transit LSP whose detour stays, which keeps the LSP, and asks for the cross-connect again: it
// joins the LSP and asks for CRC checking as the first did, so the LSP checks CRC errors again once it is up, as
// a new master's smoothing would have it.
TEST_F(CrcAwareness, ACrossConnectThatJoinsAnLspGivesItBackItsCrcChecking) {
    const Lsp transit = ConnectTransitWithSession();
    Lsp detour = ByAnotherPath(transit);
    detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    ASSERT_EQ(rsvp.Connect(detour).code, AnswerCode::Success);
    rsvp.Release(rsvp.Current(transit));
    Settle();
    ASSERT_EQ(CrcSessions(), 0u);
    ASSERT_NE(Ctx().lsps.byKey.Find(transit.key), nullptr) << "the detour keeps the LSP";

    Lsp again = transit;
    again.inLabel = TNQ_INVALID_LABEL;
    ASSERT_EQ(rsvp.Connect(again).code, AnswerCode::Success);
    EXPECT_TRUE(WantsSession(again));
    EXPECT_EQ(CrcSessions(), 1u);
    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(10s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(CrcSessions(), 1u);
}

// RSVP lets the out-side of a transit LSP go and keeps its in-side: the LSP is down and gives up its CRC session,
// on the standby's copy too, so that a switchover, after which RSVP re-sends the in-side, brings back no session.
TEST_F(CrcAwareness, AnLspThatLostItsOutSideHasNoCrcSessionOnANewMaster) {
    StartStandby();
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    ReportErrors(1, 5, 8);
    ASSERT_EQ(CrcSessions(), 1u);
    rsvp.Release(rsvp.Current(transit), RsvpClient::Part::OutSegment);
    Settle();
    ASSERT_EQ(CrcSessions(), 0u);
    for (sim::ControlBoard* board : {&Master(), &Standby()}) {
        const TNQ_LSP_CB_S* lsp = ContextOf(*board).lsps.byKey.Find(transit.key);
        ASSERT_NE(lsp, nullptr);
        EXPECT_NE(lsp->LspSupportCrc, TNQ_LSP_SUPPORTS_CRC) << (board == &Master() ? "master" : "standby");
    }
    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(10s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(CrcSessions(), 0u);
    EXPECT_FALSE(engine.tables.IlmsOfLabel(rsvp.Current(transit).inLabel).empty()) << "the in-side stays";
}

// RSVP lets the out-side of a transit LSP go and then updates the in-side that it keeps, saying that the LSP checks
// CRC errors: the LSP is down, so the update brings no session, nor does the smoothing after a switchover. The
// LSP checks them again once it is up over a new out-side.
TEST_F(CrcAwareness, AnUpdateOfAnLspThatIsDownLeavesItsCrcSessionToItsUp) {
    const Lsp transit = ConnectTransitWithSession();
    const auto loseOutSideAndUpdate = [&] {
        rsvp.Release(rsvp.Current(transit), RsvpClient::Part::OutSegment);
        Settle();
        ASSERT_EQ(CrcSessions(), 0u);
        rsvp.Update(rsvp.Current(transit));
        Settle();
    };
    loseOutSideAndUpdate();
    EXPECT_EQ(CrcSessions(), 0u);
    Lsp again = transit;
    again.inLabel = rsvp.Current(transit).inLabel;
    rsvp.Connect(again);
    Settle();
    ASSERT_EQ(rsvp.Current(again).code, AnswerCode::Success);
    EXPECT_EQ(CrcSessions(), 1u);

    loseOutSideAndUpdate();
    EXPECT_EQ(CrcSessions(), 0u);
    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(10s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(CrcSessions(), 0u);
}

// The standby takes the operator's threshold from the configuration, and its CRC record follows it: a board that
// was master while the link had errors and is promoted again once the threshold is gone does not give the BFD
// agent back the sessions that the threshold took away.
TEST_F(CrcAwareness, APromotedStandbyDoesNotBringBackTheCrcSessionsThatTheThresholdTookAway) {
    StartStandby();
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 1, 7);
    rsvp.Connect(OnCrcLink(Transit(1)));
    ReportErrors(1, 5, 8);
    ASSERT_EQ(CrcSessions(), 1u);
    Switchover();
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 0, 0);
    Settle();
    ASSERT_EQ(CrcSessions(), 0u);
    Switchover();
    bfdAgent.RequestSmoothing();
    Advance(30s);
    EXPECT_EQ(CrcSessions(), 0u);
}

// A detour shares its main path's in-segment, so the release of its out-side leaves the LSP coming in by the link
// and keeping its session: on the standby too, whose record the promoted board's job 13 walks.
TEST_F(CrcAwareness, AReleasedDetourLeavesItsLspInTheStandbysCrcRecord) {
    StartStandby();
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 1, 7);
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    Lsp detour = transit;
    detour.inLabel = TNQ_INVALID_LABEL;
    detour.outIfIndex = 13;
    detour.outLabel = 300;
    detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    rsvp.Connect(detour);
    ReportErrors(1, 5, 8);
    ASSERT_EQ(CrcSessions(), 1u);
    rsvp.Release(detour, RsvpClient::Part::OutSegment);
    Settle();
    ASSERT_EQ(CrcSessions(), 1u);
    Switchover();
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 0, 0);
    Settle();
    EXPECT_EQ(CrcSessions(), 0u);
}

// The agent's restart has every egress LSP subscribed again, but one whose label is still on its way has no label
// to be known by yet: it is subscribed once it comes up with its label, and under that label alone.
TEST_F(CrcAwareness, AnEgressLspWaitingForItsLabelIsSubscribedOnlyUnderTheLabelItGets) {
    rsvp.Connect(OnCrcLink(Transit(1)));  // the link's record is there
    bus.Hold(labelAgent);
    const Lsp egress = OnCrcLink(Egress(2));
    rsvp.AskToConnect(egress);
    Settle();
    bfdAgent.Restart();
    bfdAgent.SendInfoComplete();
    Settle();
    EXPECT_EQ(CrcSubscriptions(), 0u);
    bus.Resume(labelAgent);
    Advance(10s);
    const Payload label = PayloadOf(be32{rsvp.Current(egress).inLabel});
    EXPECT_THAT(bfdAgent.subscriptions,
                testing::ElementsAre(testing::Key(FaultAgent::SubscriptionKey{
                    gfdi::TLV_GFDI_TYPE_CRC, std::vector<uint8_t>(label.begin(), label.end())})));
}

// A transit LSP still waiting for its label has not joined the link's record, which the sessions are taken away
// by: the agent's smoothing or verification does not give it a session that the link's delete would not take.
TEST_F(CrcAwareness, ATransitLspWaitingForItsLabelGetsNoSessionFromTheAgentsSmoothing) {
    ReportErrors(1, 5, 8);
    for (const uint8_t type : {bfdi::MSG_BFDI_TYPE_SMOOTH_REQUEST, bfdi::MSG_BFDI_TYPE_VERIFICATION_REQUEST}) {
        SCOPED_TRACE(+type);
        config.ChangeTeLink(kCrcLink, QOB_OP_SET, 1, 7);
        Settle();
        bus.Hold(labelAgent);
        const Lsp transit = OnCrcLink(Transit(1));
        rsvp.AskToConnect(transit);
        Settle();
        bfdAgent.RequestSmoothing(type);
        Advance(5s);
        EXPECT_EQ(CrcSessions(), 0u);
        config.ChangeTeLink(kCrcLink, QOB_OP_DELETE);
        Settle();
        bus.Resume(labelAgent);
        Advance(10s);
        ASSERT_EQ(rsvp.Current(transit).code, AnswerCode::Success);
        EXPECT_EQ(CrcSessions(), 0u);
        rsvp.Release(rsvp.Current(transit));
        Settle();
    }
}

TEST_F(CrcAwareness, ATransitLspOnALinkWithoutTriggerNeverGetsASession) {
    config.ChangeTeLink(kCrcLink, QOB_OP_UPDATE);
    Settle();
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    ReportErrors(1, 5, 8);
    EXPECT_FALSE(WantsSession(transit));
}

struct RouterRecord {
    uint8_t zero[14];
    be32 routerId;
    uint8_t coefficient;
    uint8_t power;
};

class CrcDisplays : public CrcAwareness {
protected:
    struct Fault {
        uint32_t interfaceFault, transitFault, remoteFault;
        bool operator==(const Fault&) const = default;
    };

    // The fault display of an LSP, by its XC index.
    std::vector<Fault> Faults(const Lsp& lsp) {
        struct FaultRecord {
            be32 zero, interfaceFault, transitFault, remoteFault;
        };
        const uint32_t xcIndex = Ctx().lsps.byKey.Find(lsp.key)->LspXcIndex;
        std::vector<Fault> faults;
        for (const FaultRecord& record :
             config.Display<FaultRecord>(Atom::Query(CLASSID_DIMDYN_TNQCRCLSPFAULT, {{1, be32{xcIndex}}}))) {
            faults.push_back({record.interfaceFault, record.transitFault, record.remoteFault});
        }
        return faults;
    }

    // The reverse-LSP display of an ingress LSP: the in-interfaces of the reverse LSPs that go with it.
    std::vector<uint32_t> ReverseInInterfaces(const Lsp& lsp) {
        struct ReverseInIfRecord {
            be32 zero, inIfIndex;
        };
        const uint32_t xcIndex = Ctx().lsps.byKey.Find(lsp.key)->LspXcIndex;
        std::vector<uint32_t> inIfs;
        for (const ReverseInIfRecord& record :
             config.Display<ReverseInIfRecord>(Atom::Query(CLASSID_DIMDYN_TNQRVSLSPINIF, {{1, be32{xcIndex}}}))) {
            inIfs.push_back(record.inIfIndex);
        }
        return inIfs;
    }

    // The pages of the routers of the LSP that the conditions name, `perPage` at a time.
    std::vector<ConfigAnswer> RouterPages(const Lsp& lsp, uint32_t perPage) {
        const Ipv4LspId& ids = lsp.key.ipv4;
        Atom query = Atom::Query(
            CLASSID_DIMDYN_TNQCRCERRLSP,
            {{1, be32{ids.extTunnelId}}, {2, be32{ids.egress}}, {3, be32{lsp.key.tunnelId}}, {4, be32{lsp.key.lspId}}},
            perPage);
        return config.Pages(query);
    }
};

TEST_F(CrcDisplays, TheRouterListPagesToTheEndAndAnExactlyFullLastPageHasNoCursor) {
    const Lsp egress = rsvp.Connect(OnCrcLink(Egress(2)));
    for (uint8_t i = 1; i <= 4; ++i) AgentReports(egress, kRemoteRouter + i, i, 9);
    std::vector<ConfigAnswer> pages = RouterPages(egress, 2);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].records.size(), 2u);
    EXPECT_EQ(pages[1].records.size(), 2u);
    EXPECT_TRUE(pages[1].cursor.empty()) << "nothing is left for another page";
    EXPECT_EQ(Load<RouterRecord>(pages[1].records[1]).routerId, kRemoteRouter + 4);

    AgentReports(egress, kRemoteRouter + 5, 5, 9);
    pages = RouterPages(egress, 2);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2].records.size(), 1u);
    EXPECT_EQ(Load<RouterRecord>(pages[2].records[0]).routerId, kRemoteRouter + 5);
    EXPECT_EQ(Load<RouterRecord>(pages[2].records[0]).coefficient, 5);

    // A response that holds fewer routers than were asked for ends before the router that did not fit, and the
    // next one goes on with it.
    const auto routersOf = [](const std::vector<ConfigAnswer>& answers) {
        std::vector<uint32_t> routers;
        for (const ConfigAnswer& page : answers) {
            for (const Payload& record : page.records) routers.push_back(Load<RouterRecord>(record).routerId);
        }
        return routers;
    };
    const std::vector<uint32_t> whole = routersOf(RouterPages(egress, 100));
    ASSERT_EQ(whole.size(), 5u);
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    framework.responseRoom = 320 + 2 * sizeof(RouterRecord);  // a few records beside what is kept for the cursor
    const std::vector<ConfigAnswer> cramped = RouterPages(egress, 100);
    framework.responseRoom = room;
    EXPECT_GT(cramped.size(), 1u);
    EXPECT_EQ(routersOf(cramped), whole);
}

// Over all LSPs, a page looks at so many LSPs at most and leaves a cursor at the next: most have no router to show.
TEST_F(CrcDisplays, TheRouterListOverAllLspsMovesOnByPagesOfBoundedLength) {
    std::vector<Lsp> transits = Many(Transit, 2100);
    for (Lsp& lsp : transits) lsp = OnCrcLink(lsp);
    rsvp.AskToConnect(transits);
    const Lsp egress = rsvp.Connect(OnCrcLink(Egress(2)));
    AgentReports(egress, kRemoteRouter, 5, 9);
    const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(CLASSID_DIMDYN_TNQCRCERRLSP, {}, 100));
    EXPECT_GE(pages.size(), 2u);
    size_t records = 0;
    for (const ConfigAnswer& page : pages) records += page.records.size();
    EXPECT_EQ(records, 1u);
    EXPECT_TRUE(pages.back().cursor.empty());
}

TEST_F(CrcDisplays, TheFaultDisplayAnswersATransitLspByItsInterfaceAndAnEgressLspWithNothing) {
    const Lsp transit = rsvp.Connect(OnCrcLink(Transit(1)));
    const Lsp egress = rsvp.Connect(OnCrcLink(Egress(2)));
    ReportErrors(1, 5, 8);
    EXPECT_EQ(Faults(transit), (std::vector<Fault>{{1, 0, 0}}));
    EXPECT_THAT(Faults(egress), testing::IsEmpty());
}

// An ingress LSP's displays take its tunnel's reverse LSPs of its own role, which TEM names 1 primary, 2 hot
// standby and 0 neither; here the primary's is an egress LSP over the CRC link. The primary's fault kinds follow
// that LSP's rates: the interface while the local router's rate is the path's, transit once the path adds up to
// more, and remote once the far ingress reports a rate too. The hot standby's reverse LSP has no rates.
TEST_F(CrcDisplays, TheDisplaysOfAnIngressLspTakeTheReverseLspsOfItsRole) {
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const Lsp forward = rsvp.Connect(Ingress(1, 1));
    const Lsp hotStandby = rsvp.Connect(Ingress(1, 2));
    const Lsp neither = rsvp.Connect(Egress(9, 3));
    const Lsp reverse = rsvp.Connect(OnCrcLink(Egress(9, 1)));
    rsvp.Connect(Egress(9, 2));
    Tunnel named = tunnel.Up(1, 2);
    named.moreTlvs = Compose([&](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNQI_REVERSE_LSP_INFO);
        const Ipv4LspId ends = reverse.key.ipv4;
        out.Add(tnqi::ReverseLspHead{ends.egress, 0, reverse.key.tunnelId, ends.extTunnelId, 3, 0});
        out.AddBytes(Hex("0003 00 00  0001 01 00  0002 02 00"));  // LSP id and role of each
    });
    tem.Update(named);
    Settle();
    const uint32_t elsewhere = rsvp.Current(neither).inIfIndex;
    ASSERT_NE(elsewhere, kCrcLink);
    EXPECT_THAT(ReverseInInterfaces(forward), testing::ElementsAre(kCrcLink));
    EXPECT_THAT(ReverseInInterfaces(hotStandby), testing::ElementsAre(elsewhere));
    EXPECT_EQ(Faults(forward), (std::vector<Fault>{{0, 0, 0}})) << "no rates yet";

    ReportErrors(1, 5, 8);
    EXPECT_EQ(Faults(forward), (std::vector<Fault>{{1, 0, 0}}));
    AgentReports(reverse, kRemoteRouter, 5, 9);
    EXPECT_EQ(Faults(forward), (std::vector<Fault>{{1, 1, 0}}));
    AgentReports(reverse, kRemoteRouter + 1, 2, 9, CrcErrorSource::IngressReceived);
    EXPECT_EQ(Faults(forward), (std::vector<Fault>{{1, 1, 1}}));
    EXPECT_EQ(Faults(hotStandby), (std::vector<Fault>{{0, 0, 0}}));
}

// ---- On the component ----

class CrcRates : public ComponentTest {
protected:
    CrcRates() {
        lsp.LspSupportCrc = TNQ_LSP_SUPPORTS_CRC;
        lsp.LsrRole = NodeRole::Egress;
    }
    void TearDown() override {
        TNQ_DeleteLspCrcRateRecord(lsp, ctx);
        ComponentTest::TearDown();
    }

    Rate PathRate(std::initializer_list<Rate> reports) {
        Ipv4Addr router = 0x0A000001;
        for (const Rate& report : reports) {
            TNQ_CRC_ROUTER_INFO_S info{router++, 1, report.coefficient, report.power, CrcErrorSource::PathReported};
            TNQ_UpdateCrcRateRecord(lsp, info, ctx);
        }
        TNQ_RefreshCrcLspInfoByType(lsp, CrcErrorSource::PathReported, ctx);
        return {lsp.CrcRateRecord->PathReportCrcRateCoe, lsp.CrcRateRecord->PathReportCrcRatePow};
    }

    TNQ_LSP_CB_S lsp{};
};

struct AggregateCase {
    std::initializer_list<Rate> reports;
    Rate aggregate;
};

TEST_F(CrcRates, TheRatesOfThePathAddUpRoundedUpToOneDigit) {
    const AggregateCase cases[] = {
        {{{5, 8}}, {5, 8}},
        {{{5, 8}, {5, 9}}, {6, 8}},    // 55
        {{{9, 1}, {9, 1}}, {1, 0}},    // beyond 10^-9 * 999,999,999
        {{{1, 8}}, {1, 8}},            // 10
        {{{1, 8}, {5, 9}}, {2, 8}},    // 15
        {{{9, 8}, {5, 9}}, {1, 7}},    // 95
        {{{1, 7}}, {1, 7}},            // 100
        {{{1, 7}, {1, 9}}, {2, 7}},    // 101
        {{{1, 6}}, {1, 6}},            // 1000
        {{{3, 12}}, {3, 9}},           // a power of 9 or more adds its bare coefficient
        {{{0, 8}, {5, 8}}, {255, 0}},  // a coefficient of 0 is stored as 255, which outweighs all
        {{{4, 0}}, {1, 0}},            // power 0
        {{}, {0, 0}},
    };
    for (const AggregateCase& test : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<Rate>(test.reports)));
        TNQ_DeleteLspCrcRateRecord(lsp, ctx);
        TNQ_CreateLspCrcRateRecord(lsp, ctx);
        EXPECT_EQ(PathRate(test.reports), test.aggregate);
    }
}

TEST_F(CrcRates, ARepeatedReportChangesNothingAndAStalePathRateSurvivesOneCleanup) {
    EXPECT_EQ(PathRate({{5, 8}}), (Rate{5, 8}));
    EXPECT_FALSE(TNQ_RefreshCrcLspInfoByType(lsp, CrcErrorSource::PathReported, ctx));
    TNQ_CRC_ROUTER_INFO_S ingress{0x0B000001, 1, 2, 9, CrcErrorSource::IngressReceived};
    TNQ_UpdateCrcRateRecord(lsp, ingress, ctx);

    ++ctx.ha.backupVersion;
    TNQ_SlaveStaleLspDataForCrcRouterInfo(lsp, ctx);
    EXPECT_TRUE(lsp.CrcRateRecord->IngressReveiveCrcRate.Empty()) << "gone at once";
    EXPECT_FALSE(lsp.CrcRateRecord->PathReportCrcRate.Empty()) << "marked only";
    TNQ_SlaveStaleLspDataForCrcRouterInfo(lsp, ctx);
    EXPECT_TRUE(lsp.CrcRateRecord->PathReportCrcRate.Empty());
}

TEST_F(CrcRates, ForgettingTheAgentsReportsKeepsTheLocalRouters) {
    ctx.self.LsrID = 0x0A000001;
    PathRate({{5, 8}, {5, 9}, {7, 9}});
    TNQ_DeleteAllGfdCrcRateInfo(lsp, ctx);
    ASSERT_EQ(lsp.CrcRateRecord->PathReportCrcRate.Size(), 1u);
    EXPECT_NE(lsp.CrcRateRecord->PathReportCrcRate.Find(0x0A000001), nullptr);
}

// Jobs 12 and 13 over LSPs that the job only counts: their role is none of transit and egress.
class CrcJobs : public ComponentTest {
protected:
    void AddInterface(uint32_t ifIndex, uint32_t members) {
        TNQ_CRC_IF_CB_S* crcIf = TNQ_CreateCrcIfCb(ifIndex, ctx);
        for (uint32_t i = 0; i < members; ++i) {
            auto& lsp = *lsps_.emplace_back(std::make_unique<TNQ_LSP_CB_S>());
            lsp.LspXcIndex = ++lastXc_;
            ASSERT_TRUE(ctx.lsps.byXcIndex.Insert(lsp));
            auto* node = TNQ_New<CrcLspNode>(MemClass::Crc, ctx);
            node->LspXcIndex = lsp.LspXcIndex;
            ASSERT_TRUE(crcIf->lsps.Insert(*node));
        }
    }

    // The results of the slices until the job is done.
    std::vector<Result> Slices(uint32_t keyWord1) {
        TNQ_JOB_CB_S job{};
        job.stJobKey = {TNQ_JOB_TYPE_CREATE_CRC_BFD, keyWord1, ctx.self.TnqCid};
        std::vector<Result> results;
        for (int guard = 0; guard < 10; ++guard) {
            results.push_back(TNQ_ProcCrcBfdJob(job, ctx));
            if (results.back() == TNQ_JOB_DONE) break;
        }
        return results;
    }

    std::vector<std::unique_ptr<TNQ_LSP_CB_S>> lsps_;
    uint32_t lastXc_ = 0x100;
};

constexpr Result C = TNQ_JOB_CONTINUE, D = TNQ_JOB_DONE;

TEST_F(CrcJobs, ASliceDoesFiveHundredLspsAndNeverStartsAnInterfaceAgain) {
    struct Case {
        std::vector<uint32_t> members;
        uint32_t keyWord1;
        std::vector<Result> slices;
    };
    const Case cases[] = {
        {{1200}, TNQ_JOB_KEY_ANY, {C, C, D}},
        {{300, 300}, TNQ_JOB_KEY_ANY, {C, D}},
        {{500, 100}, TNQ_JOB_KEY_ANY, {C, D}},  // the budget ends with the first interface
        {{500}, TNQ_JOB_KEY_ANY, {D}},          // and with the last
        {{1000}, 1, {C, D}},                    // one interface
        {{500}, 1, {D}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.members));
        for (size_t i = 0; i < test.members.size(); ++i) AddInterface(static_cast<uint32_t>(i + 1), test.members[i]);
        EXPECT_EQ(Slices(test.keyWord1), test.slices);
        for (auto& lsp : lsps_) ctx.lsps.byXcIndex.Erase(*lsp);
        lsps_.clear();
        while (TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.First()) TNQ_DeleteCrcIfCb(*crcIf, ctx);
    }
}

}  // namespace

// The global BFD switch deleted while a standby watches: the standby runs the delete job when promoted only if the
// master did not finish it, as the master's end of the job tells it.
// No CRC interface to walk: the delete starts no job, and is done all the same. The standby hears so, and promoted
// it runs no delete over what a CRC link that the operator configures later gives sessions and rates.
using GlobalBfdWithoutCrcLinks = WorkingRouterTest;

TEST_F(GlobalBfdWithoutCrcLinks, ADeleteWithNothingToDeleteIsNotRunAgainByThePromotedStandby) {
    StartStandby();
    Advance(30s);
    ASSERT_EQ(ContextOf(Master()).ha.HaState, HaState::RealTime);
    sim::TaskEndWatch watch(*this);
    config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, QOB_OP_DELETE);
    config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, QOB_OP_ADD);
    Settle();
    EXPECT_FALSE(ContextOf(Standby()).config.uiGlobalBfdDelPending);

    Advance(1s);
    watch.BeforePromotion();
    std::vector<std::string> found;
    watch.Examine(found);
    EXPECT_THAT(found, testing::IsEmpty());
}

class GlobalBfdDeleteOverPromotion : public CrcAwareness {
protected:
    GlobalBfdDeleteOverPromotion() {
        StartStandby();
        // More than one slice of the job.
        for (uint32_t n = 1; n <= 600; ++n) rsvp.Connect(OnCrcLink(Transit(n)));
        ReportErrors(1, 5, 8);
    }

    size_t DeletesSince(size_t first) const {
        return std::count_if(bfdAgent.bfdiReceived.begin() + static_cast<ptrdiff_t>(first), bfdAgent.bfdiReceived.end(),
                             [](const Payload& message) {
                                 return Load<bfdi::BFDI_MSG_HEADER_S>(message).ucMsgType == bfdi::MSG_BFDI_TYPE_DELETE;
                             });
    }
};

TEST_F(GlobalBfdDeleteOverPromotion, AFinishedDeleteIsNotRunAgainByThePromotedStandby) {
    ASSERT_EQ(CrcSessions(), 600u);
    config.Update({Atom::Of(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_DELETE)});
    ASSERT_EQ(CrcSessions(), 0u);
    const size_t before = bfdAgent.bfdiReceived.size();
    Failover();
    Advance(10s);
    EXPECT_EQ(DeletesSince(before), 0u) << "nothing is left to delete";
}

TEST_F(GlobalBfdDeleteOverPromotion, ADeleteCutOffOnTheMasterIsFinishedByThePromotedStandby) {
    sim::TaskEndWatch watch(*this);
    ASSERT_EQ(CrcSessions(), 600u);
    // Sent without waiting for the answer, so that the master can die between two slices of its job.
    const ConfigRequest request{ENUM_MSG_APPCFGI_CFG_UPDATE_REQ,
                                {Atom::Of(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_DELETE)}};
    bus.Post(config.Encode(request, Standby().id));
    bus.Post(config.Encode(request));
    while (CrcSessions() > 100u) ASSERT_TRUE(bus.Step()) << "the job stopped before its first slice was done";
    ASSERT_GT(CrcSessions(), 0u) << "the master finished";
    const size_t before = bfdAgent.bfdiReceived.size();
    // The master fell before its end: the standby is right to run the delete again.
    watch.BeforePromotion();
    std::vector<std::string> found;
    watch.Examine(found);
    EXPECT_THAT(found, testing::IsEmpty());
    Failover();
    Advance(10s);
    EXPECT_GT(DeletesSince(before), 0u);
    EXPECT_EQ(CrcSessions(), 0u);
    EXPECT_FALSE(ContextOf(Master()).config.uiGlobalBfdDelPending);
}

// The master waits for RSVP's smoothing before it backs anything up to its new standby, which meanwhile hears the
// operator turn BFD off and on again. The master's delete ends before there is a channel to tell the standby so:
// the standby hears of the end once its batch begins, and, promoted, runs no delete that would take the local
// link's rate away from an egress LSP while the link still has errors and BFD is on.
TEST_F(CrcAwareness, AGlobalBfdDeleteThatEndedBeforeTheStandbysBatchIsNotRunAgainWhenPromoted) {
    sim::TaskEndWatch watch(*this);
    const Lsp egress = rsvp.Connect(OnCrcLink(Egress(2)));
    ReportErrors(1, 5, 8);
    const Link smoothingEnd{.from = rsvp.id, .type = MSG_TNQI_BATCH_UPDATE_END};
    bus.Hold(smoothingEnd);
    RestartClient(rsvp);
    StartStandby();
    ASSERT_EQ(Ctx().ha.HaState, HaState::NewBackup);
    config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, QOB_OP_DELETE);
    Settle();
    config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, QOB_OP_ADD);
    Settle();
    AgentNotifies(egress, kRemoteRouter, 5, 9);
    bus.Resume(smoothingEnd);
    Advance(30s);
    ASSERT_EQ(Ctx().ha.HaState, HaState::RealTime);
    const Ipv4Addr self = Ctx().self.LsrID;
    const std::map<Ipv4Addr, Rate> reported{{self, {5, 8}}, {kRemoteRouter, {5, 9}}};
    ASSERT_EQ(StandbyPathRates(egress), reported);
    EXPECT_FALSE(ContextOf(Standby()).config.uiGlobalBfdDelPending) << "the master's delete ended";

    watch.BeforePromotion();
    std::vector<std::string> found;
    watch.Examine(found);
    EXPECT_THAT(found, testing::IsEmpty()) << "the soak's watch of the task's end";
    Switchover();
    Advance(30s);
    const TNQ_LSP_CB_S* cb = Ctx().lsps.byKey.Find(egress.key);
    ASSERT_NE(cb, nullptr);
    ASSERT_NE(cb->CrcRateRecord, nullptr) << "the local link's rate is gone";
    std::map<Ipv4Addr, Rate> rates;
    for (const auto& node : cb->CrcRateRecord->PathReportCrcRate) rates[node.LsrId] = {node.Coefficient, node.Power};
    EXPECT_EQ(rates, reported);
}

namespace {

// Jobs 12 and 13 caught half-way over many LSPs of one link: by the global switch turned off and on again, and by a
// switchover. What the BFD agent was sent is read back from its messages, keyed by the LSP's XC index.
class CrcJobsCaughtHalfWay : public CrcAwareness {
protected:
    static constexpr uint32_t kLsps = 1200;

    std::vector<Lsp> OnTheLink(Lsp (*build)(uint32_t, uint16_t), uint32_t count, uint32_t first) {
        std::vector<Lsp> lsps = Many(build, count, first);
        for (Lsp& lsp : lsps) lsp = OnCrcLink(lsp);
        rsvp.AskToConnect(lsps);
        Settle();
        return lsps;
    }

    // How often each XC index was named by a CRC TLV of a message of the type, from the message `first` on.
    std::map<uint32_t, int> Named(uint8_t msgType, size_t first) const {
        std::map<uint32_t, int> named;
        for (size_t i = first; i < bfdAgent.bfdiReceived.size(); ++i) {
            const Payload& message = bfdAgent.bfdiReceived[i];
            if (Load<bfdi::BFDI_MSG_HEADER_S>(message).ucMsgType != msgType) continue;
            TlvReader tlvs(message, sizeof(bfdi::BFDI_MSG_HEADER_S));
            while (auto tlv = tlvs.Next()) {
                if (tlv->type == bfdi::TLV_BFDI_TYPE_ADD_CRC) ++named[tlv->As<bfdi::AddCrc>().key.SendXCID];
                if (tlv->type == bfdi::TLV_BFDI_TYPE_CRC_KEY) ++named[tlv->As<bfdi::CrcSessionKey>().SendXCID];
            }
        }
        return named;
    }

    // The index of the last message of the type from `first` on, or none.
    std::optional<size_t> Last(uint8_t msgType, size_t first) const {
        std::optional<size_t> last;
        for (size_t i = first; i < bfdAgent.bfdiReceived.size(); ++i) {
            if (Load<bfdi::BFDI_MSG_HEADER_S>(bfdAgent.bfdiReceived[i]).ucMsgType == msgType) last = i;
        }
        return last;
    }

    std::set<uint32_t> XcIndexes(const std::vector<Lsp>& lsps) {
        std::set<uint32_t> xcIndexes;
        for (const Lsp& lsp : lsps) xcIndexes.insert(Ctx().lsps.byKey.Find(lsp.key)->LspXcIndex);
        return xcIndexes;
    }

    std::set<uint32_t> SessionXcIndexes() const {
        std::set<uint32_t> xcIndexes;
        for (const auto& [key, value] : bfdAgent.sessions) {
            if (key.first == bfdi::TLV_BFDI_TYPE_ADD_CRC) xcIndexes.insert(Load<bfdi::AddCrc>(value).key.SendXCID);
        }
        return xcIndexes;
    }

    void PostGlobalBfd(QOB_OP_E op) {
        bus.Post(config.Encode(
            {ENUM_MSG_APPCFGI_CFG_UPDATE_REQ, {Atom::Of(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, op)}}));
    }

    using Rates = std::map<Ipv4Addr, Rate>;
    // The path-reported rates of an egress LSP on a board, by router.
    static Rates PathRates(TNQ_LOCAL_S& ctx, const Lsp& lsp) {
        Rates rates;
        const TNQ_LSP_CB_S* cb = ctx.lsps.byKey.Find(lsp.key);
        if (!cb || !cb->CrcRateRecord) return rates;
        for (const auto& node : cb->CrcRateRecord->PathReportCrcRate) {
            rates[node.LsrId] = {node.Coefficient, node.Power};
        }
        return rates;
    }
};

TEST_F(CrcJobsCaughtHalfWay, BfdTurnedOnAgainDuringTheDeleteIsCreatedAfterItEachSessionOnce) {
    const std::vector<Lsp> transits = OnTheLink(Transit, kLsps, 1);
    ReportErrors(1, 5, 8);
    const std::set<uint32_t> wanted = XcIndexes(transits);
    ASSERT_EQ(SessionXcIndexes(), wanted);

    const size_t before = bfdAgent.bfdiReceived.size();
    PostGlobalBfd(QOB_OP_DELETE);
    const TNQ_JOB_KEY_S deleteJob{TNQ_JOB_TYPE_DELETE_CRC_BFD, TNQ_JOB_KEY_ANY, Ctx().self.TnqCid};
    // On as soon as the delete's first slice is done.
    for (;;) {
        const TNQ_JOB_CB_S* job = TNQ_FindJobCb(deleteJob, Ctx());
        if (job && job->cursor.xcIndex != 0) break;
        ASSERT_TRUE(bus.Step()) << "the delete never began";
    }
    PostGlobalBfd(QOB_OP_ADD);
    while (Named(bfdi::MSG_BFDI_TYPE_ADD, before).empty()) ASSERT_TRUE(bus.Step());
    ASSERT_EQ(TNQ_FindJobCb(deleteJob, Ctx()), nullptr) << "the create began before the delete ended";
    Settle();

    const std::map<uint32_t, int> deleted = Named(bfdi::MSG_BFDI_TYPE_DELETE, before);
    const std::map<uint32_t, int> added = Named(bfdi::MSG_BFDI_TYPE_ADD, before);
    EXPECT_EQ(deleted.size(), wanted.size()) << "the delete went through to its end";
    EXPECT_EQ(added.size(), wanted.size());
    EXPECT_TRUE(std::ranges::all_of(added, [](const auto& xc) { return xc.second == 1; })) << "each added once";
    ASSERT_TRUE(Last(bfdi::MSG_BFDI_TYPE_DELETE, before).has_value());
    EXPECT_LT(*Last(bfdi::MSG_BFDI_TYPE_DELETE, before), bfdAgent.bfdiReceived.size() - added.size())
        << "no add came before the last delete";
    EXPECT_EQ(SessionXcIndexes(), wanted);
    EXPECT_FALSE(Ctx().peers.crcBfdCreateDeferred);
}

TEST_F(CrcJobsCaughtHalfWay, ASwitchoverInJobTwelveEndsWithEachSessionOnceAndTheOldMastersRates) {
    StartStandby();
    config.ChangeTeLink(kCrcLink, QOB_OP_SET, 1, 7);
    const std::vector<Lsp> transits = OnTheLink(Transit, kLsps - 100, 1);
    const std::vector<Lsp> egresses = OnTheLink(Egress, 100, 1);
    for (size_t i = 0; i < egresses.size(); i += 10) AgentReports(egresses[i], kRemoteRouter, 5, 9);
    std::map<size_t, Rates> reported;
    for (size_t i = 0; i < egresses.size(); i += 10) reported[i] = PathRates(Ctx(), egresses[i]);

    Ifm::Port port = ifm.At(kCrcLink);
    port.crc = {1, 5, 8};
    ifm.Change(kCrcLink, port);
    const TNQ_JOB_KEY_S createJob{TNQ_JOB_TYPE_CREATE_CRC_BFD, kCrcLink, Ctx().self.TnqCid};
    for (;;) {
        const TNQ_JOB_CB_S* job = TNQ_FindJobCb(createJob, Ctx());
        if (job && job->cursor.xcIndex != 0) break;
        ASSERT_TRUE(bus.Step()) << "job 12 never began";
    }
    ASSERT_LT(CrcSessions(), transits.size());
    Switchover();
    // The new master has no list of CRC subscribers yet: TEM subscribes again, and is told every egress LSP's rates.
    tem.Request(MSG_TNQI_SUBSRIBE, Hex("0057 0000"));
    Settle();
    bfdAgent.RequestSmoothing();
    Advance(30s);

    EXPECT_EQ(tem.crcAnswers, 1u);
    EXPECT_EQ(SessionXcIndexes(), XcIndexes(transits));
    EXPECT_EQ(CrcSessions(), transits.size()) << "each once";
    const Ipv4Addr self = Ctx().self.LsrID;
    for (size_t i = 0; i < egresses.size(); ++i) {
        SCOPED_TRACE(i);
        const Rates rates = PathRates(Ctx(), egresses[i]);
        EXPECT_EQ(rates.at(self), (Rate{5, 8})) << "the local link's rate";
        if (reported.contains(i)) {
            EXPECT_EQ(rates.at(kRemoteRouter), reported[i].at(kRemoteRouter)) << "the old master's";
            EXPECT_EQ(LastPathRate(egresses[i]), (Rate{6, 8}));
        } else {
            EXPECT_EQ(LastPathRate(egresses[i]), (Rate{5, 8}));
        }
    }
}

}  // namespace
