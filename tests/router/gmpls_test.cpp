// Bidirectional GMPLS LSPs from outside: the interface manager reports the TE links and their data links,
// TEM adds the tunnel, and RSVP reserves the reverse direction and connects the forward one. Labels are
// VLAN ids of the data link behind the TE link that a direction comes in over.
#include "store/gmpls.h"

#include <cstring>

#include "channels/ifm_codec.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/preemption_repeats.h"
#include "tests/support/component_test.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/tnqhai.h"
#include "zok/resource_pool.h"

using namespace sim;

namespace {

constexpr uint32_t kUpLink = 31;  // behind the TE link towards the ingress
constexpr uint32_t kDownLink = 32;

class GmplsRoad : public WorkingRouterTest {
protected:
    explicit GmplsRoad(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {
        StartIfm();
        StartStandby();
        const GmplsLsp lsp = GmplsTransit(1);
        ifm.ReportTeLink(lsp.upIf, {kUpLink, 1, 2});
        ifm.ReportTeLink(lsp.downIf, {kDownLink, 3, 4});
        Settle();
        for (uint32_t n = 1; n <= 3; ++n) tem.AskToAdd(GmplsTunnel(n));
        Settle();
    }

    // The labels that a data link has given out, on a board; nullopt without the data link.
    std::optional<uint32_t> Taken(ControlBoard& board, uint32_t dataLink) {
        const zok::Board::Scope scope{board.Platform()};
        const TNQ_GMPLS_DATALINK_RES_S* link = ContextOf(board).tunnels.dataLinks.Find(dataLink);
        if (!link) return std::nullopt;
        return TNQ_DATALINK_LABEL_COUNT - ZOBAN_GetFreeResNum(link->uiIfResPoolId);
    }
    using Counts = std::array<std::optional<uint32_t>, 4>;  // {master up, master down, standby up, standby down}
    Counts Taken() {
        return {Taken(Master(), kUpLink), Taken(Master(), kDownLink), Taken(Standby(), kUpLink),
                Taken(Standby(), kDownLink)};
    }
};

TEST_F(GmplsRoad, ATransitLspGivesTheLabelsOfBothDirectionsBackToTheirOwnDataLinks) {
    const auto reserved = rsvp.ReserveGmpls(GmplsTransit(1));
    ASSERT_TRUE(reserved && reserved->inLabel);
    EXPECT_EQ(reserved->code, AnswerCode::Success);
    const auto connected = rsvp.ConnectGmpls(GmplsTransit(1));
    ASSERT_TRUE(connected && connected->inLabel);
    EXPECT_EQ(connected->code, AnswerCode::Success);
    EXPECT_EQ(Taken(), (Counts{1, 1, 1, 1}));

    rsvp.ReleaseGmpls(GmplsTransit(1));
    Settle();
    EXPECT_EQ(Taken(), (Counts{0, 0, 0, 0}));

    // The reverse label is free to be asked for by name.
    GmplsLsp other = GmplsTransit(2);
    other.rvsInLabel = *reserved->inLabel;
    const auto again = rsvp.ReserveGmpls(other);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, AnswerCode::Success);
    EXPECT_EQ(again->inLabel, reserved->inLabel);
}

TEST_F(GmplsRoad, AStandbyThatJoinsLaterTakesEachLabelFromItsOwnDataLink) {
    LoseStandby();
    ASSERT_EQ(rsvp.ReserveGmpls(GmplsTransit(1))->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(GmplsTransit(1))->code, AnswerCode::Success);
    StartStandby();
    EXPECT_EQ(Taken(), (Counts{1, 1, 1, 1}));

    // And it gives them back there once it has taken over.
    Switchover();
    Advance(60s);
    ASSERT_FALSE(rsvp.IsSmoothing());
    EXPECT_EQ(Taken(), (Counts{1, 1, 1, 1})) << "the smoothing kept the LSP";
    rsvp.ReleaseGmpls(GmplsTransit(1));
    Settle();
    EXPECT_EQ(Taken(), (Counts{0, 0, 0, 0}));
}

TEST_F(GmplsRoad, AnLspThatPassesIsPreemptedWhenEitherOfItsDataLinksGoes) {
    for (const auto& [teLink, dataLink] :
         {std::pair{GmplsTransit(1).downIf, kDownLink}, std::pair{GmplsTransit(1).upIf, kUpLink}}) {
        SCOPED_TRACE(dataLink);
        ASSERT_EQ(rsvp.ReserveGmpls(GmplsTransit(1))->code, AnswerCode::Success);
        ASSERT_EQ(rsvp.ConnectGmpls(GmplsTransit(1))->code, AnswerCode::Success);
        rsvp.preemptions.clear();
        ifm.WithdrawTeLink(teLink);
        Settle();
        ASSERT_EQ(rsvp.preemptions.size(), 1U);
        EXPECT_EQ(rsvp.preemptions[0].key, GmplsTransit(1).key);

        // The data link goes with the last label that it gave.
        rsvp.ReleaseGmpls(GmplsTransit(1));
        Settle();
        EXPECT_FALSE(Taken(Master(), dataLink));
        EXPECT_FALSE(Taken(Standby(), dataLink));
        ifm.ReportTeLink(teLink, {dataLink, 5, 6});
        Settle();
    }
}

}  // namespace

namespace {

// What the master's LSP holds: {reverse?, in-label} of its in-segments and reverse? of its out-segments.
struct Segments {
    std::vector<std::pair<bool, uint32_t>> in;
    std::vector<bool> out;
    bool operator==(const Segments&) const = default;
};

class GmplsRequests : public GmplsRoad {
protected:
    using GmplsRoad::GmplsRoad;

    std::optional<Segments> SegmentsOf(ControlBoard& board, const GmplsLsp& lsp) {
        const zok::Board::Scope scope{board.Platform()};
        const TNQ_LSP_CB_S* cb = ContextOf(board).lsps.byKey.Find(lsp.key);
        if (!cb) return std::nullopt;
        Segments segments;
        for (const TNQ_IN_SEGMENT_CB_S& inSeg : cb->inSegs) segments.in.emplace_back(inSeg.RvsFlag, inSeg.key.InLabel);
        for (const TNQ_OUT_SEGMENT_CB_S& outSeg : cb->outSegs) segments.out.push_back(outSeg.RvsFlag);
        std::ranges::sort(segments.in);
        std::sort(segments.out.begin(), segments.out.end());
        return segments;
    }
};

TEST_F(GmplsRequests, ARepeatedReservationOrConnectionKeepsItsLabel) {
    const GmplsLsp lsp = GmplsTransit(1);
    const auto reserved = rsvp.ReserveGmpls(lsp);
    const auto connected = rsvp.ConnectGmpls(lsp);
    ASSERT_TRUE(reserved && connected);
    for (int again = 0; again < 2; ++again) {
        const auto reservedAgain = rsvp.ReserveGmpls(lsp);
        const auto connectedAgain = rsvp.ConnectGmpls(lsp);
        ASSERT_TRUE(reservedAgain && connectedAgain);
        EXPECT_EQ(reservedAgain->code, AnswerCode::Success);
        EXPECT_EQ(connectedAgain->code, AnswerCode::Success);
        EXPECT_EQ(reservedAgain->inLabel, reserved->inLabel);
        EXPECT_EQ(connectedAgain->inLabel, connected->inLabel);
    }
    EXPECT_EQ(Taken(), (Counts{1, 1, 1, 1}));
    const Segments held{{{false, *connected->inLabel}, {true, *reserved->inLabel}}, {false, true}};
    EXPECT_EQ(SegmentsOf(Master(), lsp), held);
    EXPECT_EQ(SegmentsOf(Standby(), lsp), held);
}

TEST_F(GmplsRequests, ALabelThatTheDataLinkCannotGiveIsAnsweredWithAnother) {
    const auto first = rsvp.ReserveGmpls(GmplsTransit(1));
    ASSERT_TRUE(first && first->inLabel);

    // The label that is asked for by name is taken; another is suggested, and not held.
    GmplsLsp named = GmplsTransit(2);
    named.rvsInLabel = *first->inLabel;
    const auto refused = rsvp.ReserveGmpls(named);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, AnswerCode::NoLabel);
    ASSERT_TRUE(refused->suggestedLabel);
    EXPECT_NE(*refused->suggestedLabel, *first->inLabel);
    EXPECT_EQ(Taken(Master(), kDownLink), 1U);
    EXPECT_EQ(SegmentsOf(Master(), named), std::nullopt);

    // The suggestion can be had.
    named.rvsInLabel = *refused->suggestedLabel;
    EXPECT_EQ(rsvp.ReserveGmpls(named)->code, AnswerCode::Success);

    // A link that has given labels cannot be taken whole.
    GmplsLsp whole = GmplsTransit(3);
    whole.switching = Raw(GmplsSwitching::Dcsc);
    EXPECT_EQ(rsvp.ReserveGmpls(whole)->code, AnswerCode::NoLabel);
    EXPECT_EQ(Taken(), (Counts{0, 2, 0, 2}));
}

TEST_F(GmplsRequests, AReleaseTakesOnlyTheSegmentsThatItNames) {
    const GmplsLsp lsp = GmplsTransit(1);
    const auto reserved = rsvp.ReserveGmpls(lsp);
    const auto connected = rsvp.ConnectGmpls(lsp);
    ASSERT_TRUE(reserved && connected);

    rsvp.ReleaseGmpls(lsp, TNQ_REL_FLAG_OUT_SEG);
    Settle();
    const Segments left{{{false, *connected->inLabel}, {true, *reserved->inLabel}}, {true}};
    EXPECT_EQ(SegmentsOf(Master(), lsp), left);
    EXPECT_EQ(SegmentsOf(Standby(), lsp), left);

    rsvp.ReleaseGmpls(lsp, TNQ_REL_FLAG_IN_SEG | TNQ_REL_FLAG_RVS_IN_SEG);
    Settle();
    EXPECT_EQ(SegmentsOf(Master(), lsp), (Segments{{}, {true}}));
    EXPECT_EQ(Taken(), (Counts{0, 0, 0, 0}));

    rsvp.ReleaseGmpls(lsp, TNQ_REL_FLAG_RVS_OUT_SEG);
    Settle();
    EXPECT_EQ(SegmentsOf(Master(), lsp), std::nullopt);
    EXPECT_EQ(SegmentsOf(Standby(), lsp), std::nullopt);
}

TEST_F(GmplsRequests, AConnectionAfterASwitchoverFindsTheReservationAsItWas) {
    const GmplsLsp lsp = GmplsTransit(1);
    const auto reserved = rsvp.ReserveGmpls(lsp);
    ASSERT_TRUE(reserved && reserved->inLabel);
    const std::vector<ForwardingTables> tables{engine.tables, secondEngine.tables};
    EXPECT_EQ(SegmentsOf(Standby(), lsp), (Segments{{{true, *reserved->inLabel}}, {true}}));
    EXPECT_EQ(rsvp.CurrentGmpls(lsp).reserveCode, AnswerCode::Success);

    Switchover();
    Advance(60s);
    EXPECT_TRUE(rsvp.errors.empty()) << "the smoothing kept the reservation";
    EXPECT_EQ(Taken(), (Counts{0, 1, 0, 1}));
    EXPECT_EQ(SegmentsOf(Master(), lsp), (Segments{{{true, *reserved->inLabel}}, {true}}));
    EXPECT_EQ(engine.tables, tables[0]);
    EXPECT_EQ(secondEngine.tables, tables[1]);

    const auto connected = rsvp.ConnectGmpls(lsp);
    ASSERT_TRUE(connected && connected->inLabel);
    EXPECT_EQ(connected->code, AnswerCode::Success);
    EXPECT_EQ(Taken(), (Counts{1, 1, 1, 1}));
    const Segments held{{{false, *connected->inLabel}, {true, *reserved->inLabel}}, {false, true}};
    EXPECT_EQ(SegmentsOf(Master(), lsp), held);
    EXPECT_EQ(SegmentsOf(Standby(), lsp), held);
}

TEST_F(GmplsRequests, TheUniEntryFollowsTheTunnelOverItsLspAndNothingIsLeftOnceAllHaveGone) {
    const GmplsLsp lsp = GmplsIngress(1);
    const uint32_t uni = 40;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    Tunnel tunnel = tem.Tunnels().at(GmplsTunnel(1).key);
    tunnel.srlgs[TNQ_SLOT_PRIMARY] = {7, 8};
    ifm.services.clear();
    tem.Update(tunnel.Up(1));
    Settle();
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        const fesi::GmplsUni* entry = each->tables.gmplsUnis.Find(uni);
        ASSERT_TRUE(entry) << each->name;
        EXPECT_EQ(entry->uiPhyIfIndex, kDownLink);
        EXPECT_EQ(entry->uiSwtichType, Raw(GmplsSwitching::Evpl));
        EXPECT_EQ(entry->uiLabel, lsp.outLabel);
    }
    {
        const zok::Board::Scope scope{Master().Platform()};
        const TNQ_LSP_CB_S* held = ContextOf(Master()).lsps.byKey.Find(lsp.key);
        ASSERT_TRUE(held && held->GmplsLspInfo);
        EXPECT_THAT(held->GmplsLspInfo->LspSrlgID, testing::ElementsAre(7, 8));
    }
    std::set<uint16_t> updated;
    for (const Ifm::Service& service : ifm.services) {
        if (service.realUpdate && service.ifIndex == uni) updated.insert(service.type);
    }
    EXPECT_EQ(updated, (std::set<uint16_t>{TLV_IFM_PHY_STATE, TLV_IFM_SRLG, TLV_IFM_PHY_IF, TLV_IFM_BANDWIDTH}));

    // The data link goes while its labels are out: RSVP is asked to preempt, and its release gives them back.
    ifm.WithdrawTeLink(lsp.downIf);
    Settle();
    ASSERT_EQ(rsvp.preemptions.size(), 1U);
    EXPECT_EQ(rsvp.preemptions[0].key, lsp.key);
    rsvp.ReleaseGmpls(lsp);
    Settle();
    EXPECT_EQ(Taken(), (Counts{0, std::nullopt, 0, std::nullopt}));
    tem.Update(tunnel.Down());
    Settle();
    EXPECT_TRUE(engine.tables.gmplsUnis.empty());
    EXPECT_TRUE(secondEngine.tables.gmplsUnis.empty());

    ifm.services.clear();
    for (uint32_t n = 1; n <= 3; ++n) tem.Delete(tem.Tunnels().at(GmplsTunnel(n).key));
    Settle();
    EXPECT_TRUE(
        std::ranges::all_of(ifm.services, [](const Ifm::Service& s) { return !s.realUpdate && s.action == 0; }));
    EXPECT_EQ(ifm.services.size(), 12U) << "four services of each of the three tunnels";
    for (ControlBoard* board : {&Master(), &Standby()}) {
        const zok::Board::Scope scope{board->Platform()};
        const TNQ_LOCAL_S& c = ContextOf(*board);
        EXPECT_TRUE(c.lsps.byKey.Empty());
        EXPECT_EQ(c.tunnels.dataLinks.Find(kDownLink), nullptr);
    }
    EXPECT_TRUE(engine.tables.P2mpAndGmplsEmpty());
    EXPECT_TRUE(secondEngine.tables.P2mpAndGmplsEmpty());
}

// The interface manager is told the bandwidth that RSVP asked for the LSP of a UNI binding, in bit/s.
TEST_F(GmplsRequests, TheInterfaceManagerIsToldTheBandwidthOfTheUniBindingsLsp) {
    GmplsLsp lsp = GmplsIngress(1);
    lsp.bandwidth = 2'500'000;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 2'500'000'000U);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    // Another bandwidth, as a fault of the component's would leave it told, is named by the soak's judge.
    std::vector<uint8_t>& told = ifm.serviceValues.at({40, Ifm::kServiceBandwidth});
    const std::vector<uint8_t> kept = told;
    const be64 other{1'000'000'000};
    std::memcpy(told.data(), &other, sizeof other);
    EXPECT_THAT(
        Disagreements(*this),
        testing::Contains(testing::HasSubstr("was told the bandwidth 1000000000 of interface 40, not 2500000000")));
    told = kept;
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// The interface manager is told of the tunnel's LSP when TEM adds or updates the tunnel. RSVP releases the LSP
// and reserves it anew under the same key with another bandwidth, which TEM does not update the tunnel for: the
// judge holds the value to the new LSP only after TEM's next update, and then finds a wrong one.
TEST_F(GmplsRequests, TheJudgeHoldsTheBandwidthToTheLspThatTemLastUpdatedTheTunnelOver) {
    GmplsLsp lsp = GmplsIngress(1);
    lsp.bandwidth = 10'000'000;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(ifm.BandwidthOf(40), 10'000'000'000U);
    rsvp.ReleaseGmpls(lsp);
    Settle();
    lsp.bandwidth = 100'000;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 10'000'000'000U) << "told again only when TEM updates the tunnel";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 100'000'000U);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    ifm.serviceValues[{40, Ifm::kServiceBandwidth}] = {0, 0, 0, 2, 0x54, 0x0B, 0xE4, 0};
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("ifm was told the bandwidth 10000000000 of interface 40, not 100000000"));
}

// Its bandwidth is not the resource manager's, so a smoothing with the manager names no GMPLS LSP, before a
// switchover or after it.
TEST_F(GmplsRequests, ASmoothingWithTheResourceManagerLeavesOutTheBandwidthOfAGmplsLsp) {
    StartStandby();
    GmplsLsp lsp = GmplsIngress(1);
    lsp.bandwidth = 2'500'000;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "after a switchover" : "on the first master");
        if (switched) {
            Switchover();
            Advance(30s);
        }
        const uint64_t smoothed = resm.counts.smoothed;
        resm.AskToBeSmoothed();
        Settle();
        EXPECT_THAT(resm.TakeFaults(), testing::IsEmpty());
        EXPECT_EQ(resm.counts.smoothed, smoothed);
        EXPECT_THAT(resm.Reservations(), testing::IsEmpty());
        EXPECT_EQ(ifm.BandwidthOf(40), 2'500'000'000U) << "the UNI binding still tells it";
    }
}

// Its changes are told to no subscriber, so a subscriber that took it for there would never hear it go.
TEST_F(GmplsRoad, ASubscriberToAGmplsTunnelIsToldOfNoTunnel) {
    StartClient(sla);
    const uint32_t ftId = tem.Tunnels().at(GmplsTunnel(1).key).ftId;
    sla.SubscribeTunnel(ftId);
    Settle();
    ASSERT_TRUE(sla.tunnels.at(ftId));
    EXPECT_FALSE(sla.tunnels.at(ftId)->found);
    tem.Delete(tem.Tunnels().at(GmplsTunnel(1).key));
    Settle();
    EXPECT_FALSE(sla.tunnels.at(ftId)->found);
}

// TEM restarts without the tunnel, and the smoothing ages it: its binding goes as with a deletion.
TEST_F(GmplsRequests, AGmplsTunnelThatTemForgotGoesWithItsUniEntryAndItsServices) {
    const GmplsLsp lsp = GmplsIngress(1);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    const Tunnel tunnel = tem.Tunnels().at(GmplsTunnel(1).key);
    tem.Update(tunnel.Up(1));
    Settle();
    ASSERT_TRUE(engine.tables.gmplsUnis.Find(40));
    ifm.services.clear();

    tem.Forget(tunnel);
    RestartClient(tem);
    Advance(60s);
    EXPECT_TRUE(engine.tables.gmplsUnis.empty());
    EXPECT_TRUE(secondEngine.tables.gmplsUnis.empty());
    std::vector<uint16_t> removed;
    for (const Ifm::Service& service : ifm.services) {
        if (!service.realUpdate && service.action == 0 && service.ifIndex == 40) removed.push_back(service.type);
    }
    EXPECT_EQ(removed.size(), 4U) << "the four services of a UNI binding";
}

// The job of a data link that goes visits 500 LSPs a slice, and sends each RSVP instance that owns LSPs among
// them messages of its own keys. A message holds 249 keys, so an instance's 250 of a full slice take two, and
// its 100 of the last one.
TEST_F(GmplsRoad, TheJobOfAWithdrawnDataLinkAsksEachInstanceForExactlyItsOwnLspsSliceBySlice) {
    RsvpClient& other = AddRsvp();
    StartClient(other);
    constexpr uint32_t kLsps = 1200;
    for (uint32_t n = 4; n <= kLsps; ++n) tem.AskToAdd(GmplsTunnel(n));
    Settle();
    std::map<Id, std::set<TNQ_LSP_KEY_S, RsvpClient::ByLspKey>> owned;
    for (uint32_t n = 1; n <= kLsps; ++n) {
        RsvpClient& owner = n % 2 == 0 ? rsvp : other;
        owner.AskToReserveGmpls(GmplsTransit(n));
        owned[owner.id].insert(GmplsTransit(n).key);
    }
    Settle();
    for (RsvpClient* each : {&rsvp, &other}) {
        for (const auto& [key, lsp] : each->GmplsLsps()) ASSERT_EQ(lsp.reserveCode, AnswerCode::Success);
    }
    std::map<Id, size_t> messages;
    bus.observers.push_back([&](const Envelope& message) {
        if (message.interface == Interface::Tnqi && message.from == Master().id &&
            Load<TNQI_MSG_HEADER_S>(message.data).ucMsgType == MSG_TNQI_PREEMPT_LSP_XC) {
            ++messages[message.to];
        }
    });

    // The reverse in-segments take their labels from the data link behind the downstream TE link.
    ifm.WithdrawTeLink(GmplsTransit(1).downIf);
    Settle();
    for (RsvpClient* each : {&rsvp, &other}) {
        std::set<TNQ_LSP_KEY_S, RsvpClient::ByLspKey> asked;
        for (const Preemption& preemption : each->preemptions) EXPECT_TRUE(asked.insert(preemption.key).second);
        EXPECT_EQ(asked, owned[each->id]) << each->name;
        EXPECT_EQ(messages[each->id], 5U) << each->name << ": two, two and one in the three slices";
    }
}

// The GMPLS displays over LSPs of each role that RSVP has set up.
TEST_F(GmplsRequests, TheDisplaysShowTheLiveLspsByRoleLabelAndDataLink) {
    std::map<NodeRole, uint32_t> inLabels;  // of the direction asked last
    for (const GmplsLsp& lsp : {GmplsIngress(1), GmplsTransit(2), GmplsEgress(3)}) {
        ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
        const auto connected = rsvp.ConnectGmpls(lsp);
        ASSERT_TRUE(connected);
        ASSERT_EQ(connected->code, AnswerCode::Success);
        if (connected->inLabel) inLabels[lsp.role] = *connected->inLabel;
    }
    const auto query = [](std::vector<Condition> conditions) {
        return Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, std::move(conditions), 1);
    };
    const auto tunnelsOf = [&](const Atom& atom) {
        std::vector<uint32_t> tunnels;
        for (const ConfigAnswer& page : config.Pages(atom)) {
            for (const Payload& record : page.records) tunnels.push_back(Load<be32>(record, 16));
        }
        return tunnels;
    };
    EXPECT_THAT(tunnelsOf(query({})), testing::ElementsAre(1, 2, 3)) << "one a page, to the end";
    EXPECT_THAT(tunnelsOf(query({{10, Raw(NodeRole::Transit)}})), testing::ElementsAre(2));
    EXPECT_THAT(tunnelsOf(query({{10, Raw(NodeRole::Egress)}})), testing::ElementsAre(3));
    EXPECT_THAT(tunnelsOf(query({{13, be32{inLabels.at(NodeRole::Egress)}}})), testing::ElementsAre(3));
    EXPECT_THAT(tunnelsOf(query({{14, be32{kUpLink}}})), testing::ElementsAre(2, 3));
    EXPECT_THAT(tunnelsOf(query({{14, be32{kDownLink}}})), testing::ElementsAre(1));
    // A response that holds fewer records than were asked for ends before the LSP that did not fit, and the next
    // one goes on with it.
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    framework.responseRoom = 320 + 2 * 255;  // two records beside what is kept for the cursor
    const std::vector<uint32_t> cramped = tunnelsOf(Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, {}, 1000));
    framework.responseRoom = room;
    EXPECT_THAT(cramped, testing::ElementsAre(1, 2, 3));

    const auto statistics = [&] {
        return HexText(config.Pages(Atom::Query(CLASSID_DIMDYN_GMPLSLSPSTATIC)).at(0).records.at(0));
    };
    EXPECT_EQ(statistics(), HexText("00000003 00000001 00000001 00000001"));
    rsvp.ReleaseGmpls(GmplsTransit(2), TNQ_REL_FLAG_RVS_OUT_SEG);
    Settle();
    EXPECT_EQ(statistics(), HexText("00000002 00000001 00000000 00000001"))
        << "a transit LSP without its reverse out-segment is down";
}

}  // namespace

namespace {

// The engines hold a UNI entry while the tunnel's working LSP is up, as their resynchronisation sends it: the
// entry follows the LSP between TEM's updates of the tunnel, both ways.
class GmplsUniEntries : public GmplsRequests {
protected:
    using GmplsRequests::GmplsRequests;

    static constexpr uint32_t kUni = 40;

    // {the first engine, the second} hold the entry, and again after both restart and are given everything anew.
    std::array<bool, 4> Held() {
        std::array<bool, 4> held{engine.tables.gmplsUnis.Find(kUni) != nullptr,
                                 secondEngine.tables.gmplsUnis.Find(kUni) != nullptr};
        engine.Restart();
        secondEngine.Restart();
        Settle();
        held[2] = engine.tables.gmplsUnis.Find(kUni) != nullptr;
        held[3] = secondEngine.tables.gmplsUnis.Find(kUni) != nullptr;
        return held;
    }
};

TEST_F(GmplsUniEntries, TheEntryGoesWithTheWorkingLspThatRsvpReleases) {
    const GmplsLsp lsp = GmplsIngress(1);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(Held(), (std::array{true, true, true, true}));

    rsvp.ReleaseGmpls(lsp);
    Settle();
    EXPECT_EQ(Held(), (std::array{false, false, false, false})) << "before TEM updates the tunnel";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// TEM names the LSP before RSVP has it up, as after a switchover TEM's smoothing may come before RSVP's.
TEST_F(GmplsUniEntries, TheEntryComesWithTheWorkingLspThatComesUpAfterTheTunnel) {
    const GmplsLsp lsp = GmplsIngress(1);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(Held(), (std::array{false, false, false, false}));

    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    Settle();
    EXPECT_EQ(Held(), (std::array{true, true, true, true}));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    // Only the LSP that the tunnel works over counts.
    ASSERT_EQ(rsvp.ReserveGmpls(GmplsIngress(2))->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(GmplsIngress(2))->code, AnswerCode::Success);
    rsvp.ReleaseGmpls(GmplsIngress(2));
    Settle();
    EXPECT_EQ(Held(), (std::array{true, true, true, true}));
}

// The preemption that the withdrawal of a data link asks for is lost. RSVP's smoothing asks for it again, as a
// new master's batch of TE links would: until then the LSP and its UNI entry stand behind a TE link that is gone.
TEST_F(GmplsUniEntries, ALostPreemptionIsAskedForAgainAfterRsvpsSmoothing) {
    const GmplsLsp lsp = GmplsIngress(1);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    rsvp.preemptions.clear();
    bus.Drop({.to = rsvp.id, .type = MSG_TNQI_PREEMPT_LSP_XC});
    ifm.WithdrawTeLink(lsp.downIf);
    Settle();
    ASSERT_THAT(rsvp.preemptions, testing::IsEmpty());

    rsvp.Register();
    Advance(60s);
    ASSERT_FALSE(rsvp.IsSmoothing());
    ASSERT_EQ(rsvp.preemptions.size(), 1U);
    EXPECT_EQ(rsvp.preemptions[0].key, lsp.key);
    rsvp.ReleaseGmpls(lsp);
    Settle();
    EXPECT_EQ(Held(), (std::array{false, false, false, false}));
    EXPECT_EQ(Taken(), (Counts{0, std::nullopt, 0, std::nullopt}));

    // A data link whose labels are all back is not preempted again.
    rsvp.preemptions.clear();
    rsvp.Register();
    Advance(60s);
    EXPECT_THAT(rsvp.preemptions, testing::IsEmpty());
}

// The data link comes back before RSVP has released the LSP over it, and both preemptions, of the withdrawal and
// of the report that finds the withdrawal still waiting for the labels, are lost. The data link gives no label
// until those are back, so RSVP's smoothing asks for the preemption again: a new master's batch of TE links would
// otherwise ask for it, and the engines lose the UNI entry across the switchover.
TEST_F(GmplsUniEntries, APreemptionLostBeforeTheDataLinkCameBackIsAskedForAgainAfterRsvpsSmoothing) {
    const GmplsLsp lsp = GmplsIngress(1);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    rsvp.preemptions.clear();
    bus.Drop({.to = rsvp.id, .type = MSG_TNQI_PREEMPT_LSP_XC}, 2);
    ifm.WithdrawTeLink(lsp.downIf);
    Settle();
    ifm.ReportTeLink(lsp.downIf, {kDownLink, 3, 4});
    Settle();
    ASSERT_THAT(rsvp.preemptions, testing::IsEmpty());

    rsvp.Register();
    Advance(60s);
    ASSERT_FALSE(rsvp.IsSmoothing());
    ASSERT_EQ(rsvp.preemptions.size(), 1U);
    EXPECT_EQ(rsvp.preemptions[0].key, lsp.key);
    rsvp.ReleaseGmpls(lsp);
    Settle();
    EXPECT_EQ(Held(), (std::array{false, false, false, false}));
    EXPECT_EQ(Taken(), (Counts{0, 0, 0, 0})) << "the data link stays, bound again";

    // Its labels all back, the data link gives them again, and neither a smoothing nor a switchover preempts.
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    Settle();
    rsvp.preemptions.clear();
    rsvp.Register();
    Advance(60s);
    Switchover();
    Advance(60s);
    EXPECT_THAT(rsvp.preemptions, testing::IsEmpty());
    EXPECT_EQ(Held(), (std::array{true, true, true, true}));
}

// IFM withdraws a TE link while this board is master, and is then lost. The other board, master while IFM is away,
// still holds the TE link from its earlier life and sets an LSP up behind it, which this board, master again, has
// from the backup without the TE link. Once IFM is back, its batch of TE links does not name the TE link, so the
// LSP is preempted at once, not only by the next master that still held the TE link.
TEST_F(GmplsUniEntries, AnLspBehindATeLinkThatIfmWithdrewIsPreemptedOnceIfmIsBack) {
    const GmplsLsp lsp = GmplsIngress(1);
    Switchover();
    Advance(60s);
    Switchover();
    Advance(60s);
    ifm.WithdrawTeLink(lsp.downIf);
    Settle();
    LoseIfm();
    Switchover();
    Advance(60s);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    Switchover();
    Advance(60s);
    ASSERT_EQ(Held(), (std::array{true, true, true, true}));

    rsvp.preemptions.clear();
    BringBackIfm();
    ASSERT_EQ(rsvp.preemptions.size(), 1U);
    EXPECT_EQ(rsvp.preemptions[0].key, lsp.key);
    rsvp.ReleaseGmpls(lsp);
    Settle();
    EXPECT_EQ(Held(), (std::array{false, false, false, false}));
    EXPECT_EQ(Taken(), (Counts{0, std::nullopt, 0, std::nullopt}));
}

class GmplsUniEntriesAcrossASoftReset : public GmplsUniEntries {
protected:
    GmplsUniEntriesAcrossASoftReset() : GmplsUniEntries(::SoftReset::Supported) {}
};

// The master keeps no GMPLS LSP across a soft reset, and the batch that follows only marks the standby's copy of
// one, which holds its labels still. The master gives such a label to a new LSP: the standby's copy of the new LSP
// takes it, so that a new master has the LSP up and its tunnel's UNI entry with it.
TEST_F(GmplsUniEntriesAcrossASoftReset, TheStandbyGivesANewLspALabelThatItsCopyOfAnLspLostToTheResetHeld) {
    // Another LSP comes and goes first, so that the master gives the new LSP none of the lost one's in-segment
    // indexes, which would take the copy's in-segments away by themselves.
    ASSERT_EQ(rsvp.ReserveGmpls(GmplsTransit(3))->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(GmplsTransit(3))->code, AnswerCode::Success);
    const auto lost = rsvp.ReserveGmpls(GmplsTransit(2));
    ASSERT_TRUE(lost && lost->inLabel);
    ASSERT_EQ(lost->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(GmplsTransit(2))->code, AnswerCode::Success);
    rsvp.ReleaseGmpls(GmplsTransit(3));
    Settle();
    SoftReset();
    Advance(60s);
    ASSERT_FALSE(rsvp.IsSmoothing());
    ASSERT_EQ(Taken(), (Counts{0, 0, 1, 1})) << "only the standby's copy of the lost LSP holds labels";

    GmplsLsp lsp = GmplsIngress(1);
    lsp.rvsInLabel = *lost->inLabel;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(Held(), (std::array{true, true, true, true}));
    const auto master = SegmentsOf(Master(), lsp);
    const auto standby = SegmentsOf(Standby(), lsp);
    ASSERT_TRUE(master && standby);
    EXPECT_EQ(standby->in, master->in);
    EXPECT_EQ(Taken(), (Counts{0, 1, 1, 1})) << "the down link's label only once";

    Switchover();
    Advance(60s);
    ASSERT_FALSE(rsvp.IsSmoothing());
    EXPECT_EQ(Held(), (std::array{true, true, true, true}));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// Each RSVP instance's smoothing asks again for its own LSPs over a withdrawn data link: an instance that did not
// smooth heard of its preemption and is not asked twice.
TEST_F(GmplsUniEntries, AnInstancesSmoothingAsksAgainOnlyForItsOwnPreemptions) {
    RsvpClient& other = AddRsvp();
    StartClient(other);
    const GmplsLsp mine = GmplsIngress(1);
    const GmplsLsp theirs = GmplsIngress(2);
    ASSERT_EQ(rsvp.ReserveGmpls(mine)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(mine)->code, AnswerCode::Success);
    ASSERT_EQ(other.ReserveGmpls(theirs)->code, AnswerCode::Success);
    ASSERT_EQ(other.ConnectGmpls(theirs)->code, AnswerCode::Success);
    rsvp.preemptions.clear();
    other.preemptions.clear();
    ifm.WithdrawTeLink(mine.downIf);
    Settle();
    ASSERT_EQ(rsvp.preemptions.size(), 1U);
    ASSERT_EQ(other.preemptions.size(), 1U);

    other.Register();
    Advance(60s);
    ASSERT_FALSE(other.IsSmoothing());
    ASSERT_EQ(other.preemptions.size(), 2U);
    EXPECT_EQ(other.preemptions[1].key, theirs.key);
    EXPECT_EQ(rsvp.preemptions.size(), 1U) << "told once, and not smoothing";
}

// The judge's watch of preemptions lets each instance's own smoothing ask again for its LSP over a withdrawn data
// link, and names an instance told again with no cause of its own.
TEST_F(GmplsUniEntries, TheJudgeNamesAPreemptionToldAgainWithoutACauseOfItsInstances) {
    sim::PreemptionWatch watch(*this);
    RsvpClient& other = AddRsvp();
    StartClient(other);
    // Long after the first smoothings' agings.
    Advance(std::chrono::milliseconds(2 * sim::PreemptionWatch::kAgingMs));
    const GmplsLsp mine = GmplsIngress(1);
    const GmplsLsp theirs = GmplsIngress(2);
    ASSERT_EQ(rsvp.ReserveGmpls(mine)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(mine)->code, AnswerCode::Success);
    ASSERT_EQ(other.ReserveGmpls(theirs)->code, AnswerCode::Success);
    ASSERT_EQ(other.ConnectGmpls(theirs)->code, AnswerCode::Success);
    ifm.WithdrawTeLink(mine.downIf);
    Settle();
    other.Register();
    Advance(60s);
    ASSERT_EQ(other.gmplsPreemptionsHeard.size(), 2U) << "its own smoothing asked again";
    std::vector<std::string> found;
    watch.Examine(found);
    EXPECT_THAT(found, testing::IsEmpty()) << "another's smoothing asks nothing of this instance's";
    rsvp.Register();
    Advance(60s);
    EXPECT_EQ(rsvp.gmplsPreemptionsHeard.size(), 2U) << "told at the withdrawal and at the end of its own smoothing";
    watch.Examine(found);
    EXPECT_THAT(found, testing::IsEmpty());

    // A third telling, with nothing since the smoothing that may ask for it.
    HeardGmplsPreemption again = rsvp.gmplsPreemptionsHeard.back();
    again.posted = bus.Posted();
    again.atMs = bus.clock.NowMs();
    rsvp.gmplsPreemptionsHeard.push_back(again);
    watch.Examine(found);
    EXPECT_THAT(
        found, testing::ElementsAre(rsvp.name + " was told 3 times of the preemption of GMPLS LSP " +
                                    std::to_string(mine.key.lspId) + " of tunnel " + std::to_string(mine.key.tunnelId) +
                                    " since its request at " + std::to_string(again.requestedAtMs) +
                                    " ms, the last at " + std::to_string(again.atMs) +
                                    " ms, with 2 words of TE links from IFM, new masters or ends of its own "
                                    "smoothing that may ask for it"));
}

}  // namespace

namespace {

// RSVP releases the LSP and at once reserves it anew under the same key with another bandwidth. The release of the
// out-segment waits for the standby, so the new requests join the LSP that is still there: they bring the bandwidth
// that the interface manager is told at TEM's next update, and a new master takes it from RSVP's smoothing.
TEST_F(GmplsRequests, ARequestThatJoinsTheLspBringsItsBandwidth) {
    GmplsLsp lsp = GmplsIngress(1);
    lsp.bandwidth = 10'000'000;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(ifm.BandwidthOf(40), 10'000'000'000U);

    rsvp.ReleaseGmpls(lsp);
    const auto outSegmentLeft = [&] {
        const std::optional<Segments> held = SegmentsOf(Master(), lsp);
        return held && held->in.empty() && !held->out.empty();
    };
    while (!outSegmentLeft() && bus.Step()) continue;
    ASSERT_TRUE(outSegmentLeft());
    lsp = GmplsIngress(1);
    lsp.bandwidth = 64;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(rsvp.CurrentGmpls(lsp))->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 64'000U);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    Switchover();
    Advance(60s);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 64'000U) << "the new master";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// RSVP makes the LSP anew without a bandwidth while the release of the old one's out-segment still waits for the
// standby: the LSP has none now, as one that the request created would have, and the interface manager is told 0,
// by this master and by the next. A connection without a bandwidth that joins a reservation that stays keeps the
// reservation's.
TEST_F(GmplsRequests, AnLspMadeAnewWithoutABandwidthWhileItsReleaseWaitsHasNone) {
    GmplsLsp lsp = GmplsIngress(1);
    lsp.bandwidth = 64;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(ifm.BandwidthOf(40), 64'000U);

    rsvp.ReleaseGmpls(lsp);
    const auto outSegmentLeft = [&] {
        const std::optional<Segments> held = SegmentsOf(Master(), lsp);
        return held && held->in.empty() && !held->out.empty();
    };
    while (!outSegmentLeft() && bus.Step()) continue;
    ASSERT_TRUE(outSegmentLeft());
    lsp = GmplsIngress(1);
    ASSERT_EQ(lsp.bandwidth, 0U);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(rsvp.CurrentGmpls(lsp))->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 0U);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    Switchover();
    Advance(60s);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 0U) << "the new master";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    const GmplsLsp other = GmplsIngress(2);
    GmplsLsp reserved = other;
    reserved.bandwidth = 5'000'000;
    ASSERT_EQ(rsvp.ReserveGmpls(reserved)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(other)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(2).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(41), 5'000'000'000U);
}

// The reservation made anew reaches the standby's copy before the release of the old LSP's out-segment does, as when
// that release waits behind the standby's answer for an earlier one: the copy takes the master's bandwidth, and a
// new master tells the interface manager none, before RSVP's smoothing and after it.
TEST_F(GmplsRequests, TheStandbysCopyOfAnLspMadeAnewTakesTheBandwidthOfTheMasters) {
    GmplsLsp lsp = GmplsIngress(1);
    lsp.bandwidth = 64;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(ifm.BandwidthOf(40), 64'000U);

    const sim::Link releases{.from = Master().id, .to = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE_SYNC};
    rsvp.ReleaseGmpls(lsp, TNQ_REL_FLAG_RVS_IN_SEG | TNQ_REL_FLAG_RVS_OUT_SEG);
    Settle();
    bus.Hold(releases);
    rsvp.ReleaseGmpls(lsp);
    Settle();
    lsp = GmplsIngress(1);
    rsvp.AskToReserveGmpls(lsp);
    Settle();
    bus.Resume(releases);
    Settle();
    rsvp.AskToConnectGmpls(rsvp.CurrentGmpls(lsp));
    Settle();
    ASSERT_EQ(rsvp.CurrentGmpls(lsp).reserveCode, AnswerCode::Success);
    ASSERT_EQ(rsvp.CurrentGmpls(lsp).connectCode, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(ifm.BandwidthOf(40), 0U);

    const sim::Link fromRsvp{.from = rsvp.id};
    bus.Hold(fromRsvp);
    Switchover();
    Advance(10s);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 0U) << "before RSVP smooths";
    bus.Resume(fromRsvp);
    Advance(60s);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 0U);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace

namespace {

// The interface manager is told the physical state of a UNI interface as TEM takes the tunnel up or down; a state
// that IFM keeps otherwise, as a fault of the component's would leave it told, is named by the soak's judge.
TEST_F(GmplsRequests, TheAgreementFindsTheUniInterfacesPhysicalStateAstray) {
    const GmplsLsp lsp = GmplsIngress(1);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "up" : "down");
        const Tunnel tunnel = tem.Tunnels().at(GmplsTunnel(1).key);
        tem.Update(up ? tunnel.Up(1) : tunnel.Down());
        Settle();
        ASSERT_EQ(ifm.PhyStateOf(40), up ? 1U : 0U);
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

        std::vector<uint8_t>& told = ifm.serviceValues.at({40, Ifm::kServicePhyState});
        const std::vector<uint8_t> kept = told;
        const be32 other{up ? 0U : 1U};
        std::memcpy(told.data(), &other, sizeof other);
        EXPECT_THAT(Disagreements(*this),
                    testing::ElementsAre(std::string("ifm was told the physical state ") + (up ? "0" : "1") +
                                         " of interface 40, not " + (up ? "1" : "0")));
        told = kept;
    }

    // What the old master told is not judged once a new one has registered, until it tells the state itself.
    Switchover();
    Advance(60s);
    ifm.serviceValues.at({40, Ifm::kServicePhyState}) = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 21};
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    ASSERT_EQ(ifm.PhyStateOf(40), 1U);
    ifm.serviceValues.at({40, Ifm::kServicePhyState}) = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_THAT(Disagreements(*this), testing::ElementsAre("ifm was told the physical state 0 of interface 40, not 1"));
}

}  // namespace

namespace {

// IFM withdraws a TE link while the other board is master. The first board, master again, still held the TE link
// that it heard of in its earlier life; the batch of TE links that it is given at its promotion does not name it,
// so it must not give an LSP a label behind it.
TEST_F(GmplsRoad, ABoardThatIsMasterAgainForgetsATeLinkWithdrawnMeanwhile) {
    const GmplsLsp lsp = GmplsIngress(1);
    Switchover();
    Advance(60s);
    ifm.WithdrawTeLink(lsp.downIf);
    Settle();
    Switchover();
    Advance(60s);
    ASSERT_FALSE(ifm.TeLinks().contains(lsp.downIf));

    const auto reserved = rsvp.ReserveGmpls(lsp);
    ASSERT_TRUE(reserved);
    EXPECT_NE(reserved->code, AnswerCode::Success);
    EXPECT_EQ(Taken(Master(), kDownLink).value_or(0), 0U);
    EXPECT_EQ(Taken(Standby(), kDownLink).value_or(0), 0U);
}

}  // namespace

namespace {

// RSVP asks for one direction and releases the other before the component has answered. The component makes what
// was asked first, so the LSP stays with the direction that was asked for, and RSVP keeps it and its bandwidth; the
// answer for the direction that is released by then no longer counts.
TEST_F(GmplsRequests, ADirectionAskedForBeforeTheOtherIsReleasedStaysWithRsvp) {
    constexpr uint8_t kForward = TNQ_REL_FLAG_IN_SEG | TNQ_REL_FLAG_OUT_SEG;
    constexpr uint8_t kReverse = TNQ_REL_FLAG_RVS_IN_SEG | TNQ_REL_FLAG_RVS_OUT_SEG;
    struct Case {
        const char* story;
        uint8_t released;
        AnswerCode reserved;
        AnswerCode connected;
        Segments held;  // an ingress: the forward out-segment, the reverse in-segment
    };
    const Case cases[] = {
        {"the reverse direction goes", kReverse, AnswerCode::None, AnswerCode::Success, {{}, {false}}},
        {"the forward direction goes", kForward, AnswerCode::Success, AnswerCode::None, {{{true, 0}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        GmplsLsp lsp = GmplsIngress(1);
        lsp.bandwidth = 100'000;
        const auto reserved = rsvp.ReserveGmpls(lsp);
        ASSERT_TRUE(reserved && reserved->code == AnswerCode::Success && reserved->inLabel);
        rsvp.AskToConnectGmpls(rsvp.CurrentGmpls(lsp));
        rsvp.ReleaseGmpls(lsp, c.released);
        Settle();

        Segments held = c.held;
        for (auto& [reverse, label] : held.in) label = *reserved->inLabel;
        ASSERT_EQ(SegmentsOf(Master(), lsp), held);
        const auto listed = rsvp.GmplsLsps().find(lsp.key);
        ASSERT_NE(listed, rsvp.GmplsLsps().end()) << "RSVP forgot an LSP that the component keeps";
        EXPECT_EQ(listed->second.reserveCode, c.reserved);
        EXPECT_EQ(listed->second.connectCode, c.connected);
        EXPECT_EQ(listed->second.bandwidth, 100'000U);

        // Asked for again, the LSP is whole, and the interface manager is told the bandwidth that RSVP holds.
        lsp = rsvp.CurrentGmpls(lsp);
        ASSERT_EQ((c.reserved == AnswerCode::None ? rsvp.ReserveGmpls(lsp) : rsvp.ConnectGmpls(lsp))->code,
                  AnswerCode::Success);
        tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
        Settle();
        EXPECT_EQ(ifm.BandwidthOf(40), 100'000'000U);
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

        rsvp.ReleaseGmpls(rsvp.CurrentGmpls(lsp));
        tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Down());
        Settle();
        ASSERT_EQ(SegmentsOf(Master(), lsp), std::nullopt);
    }
}

}  // namespace

namespace {

// IFM dies while the component's updates of a UNI interface are on their way to it, and comes back knowing
// nothing. What reaches it before the component registers again belongs to the conversation before its death:
// it keeps none of it, so the bandwidth of a tunnel that TEM takes down meanwhile is not left told.
TEST_F(GmplsRequests, WhatReachesARestartedIfmBeforeTheRegistrationIsNotKept) {
    GmplsLsp lsp = GmplsIngress(1);
    lsp.bandwidth = 10'000'000;
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    const Link toIfm{.from = Master().id, .to = ifm.id};
    bus.Hold(toIfm);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    LoseIfm();
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Down());
    Settle();
    bus.Resume(toIfm);
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), std::nullopt);
    EXPECT_EQ(ifm.PhyStateOf(40), std::nullopt);

    BringBackIfm();
    Settle();
    ASSERT_TRUE(ifm.IsRegistered());
    EXPECT_EQ(ifm.BandwidthOf(40), std::nullopt);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    // The component tells the registered IFM again as TEM takes the tunnel up.
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    EXPECT_EQ(ifm.BandwidthOf(40), 10'000'000'000U);
    EXPECT_EQ(ifm.PhyStateOf(40), 1U);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace
namespace {

// A board promoted while IFM is away holds its data links as the backup gave them, marked withdrawn until IFM's
// batch of TE links binds them. RSVP's smoothing, over by then, preempts nothing over them, nor does the batch.
TEST_F(GmplsUniEntries, RsvpsSmoothingBeforeIfmIsBackPreemptsNothingOverADataLinkInUse) {
    const GmplsLsp lsp = GmplsIngress(1);
    ASSERT_EQ(rsvp.ReserveGmpls(lsp)->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(lsp)->code, AnswerCode::Success);
    tem.Update(tem.Tunnels().at(GmplsTunnel(1).key).Up(1));
    Settle();
    rsvp.preemptions.clear();
    LoseIfm();
    Switchover();
    Advance(60s);
    ASSERT_FALSE(rsvp.IsSmoothing());
    EXPECT_THAT(rsvp.preemptions, testing::IsEmpty());
    BringBackIfm();
    Advance(60s);
    EXPECT_THAT(rsvp.preemptions, testing::IsEmpty());
    EXPECT_EQ(Held(), (std::array{true, true, true, true}));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace
