// The OAM states that GTPOAM tells of a tunnel and of an egress OAM, and a tunnel's link alarm: TEM hears them, and the
// stored records keep them, as the soak judges it, altered behind the component's back. And GTPOAM's collect, which
// re-sends nothing, but gives up a smoothing that GTPOAM then asks for again.
#include "host/backup_db.h"
#include "kot/database.h"
#include "sim/agreement/agreement.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/tunnel.h"
#include "tnq/wire/tnqhai.h"

using namespace sim;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr Ipv4Addr kIngress = 0x02020202;

class TpOamStates : public WorkingRouterTest {
protected:
    TpOamStates() : WorkingRouterTest(::SoftReset::Supported) { StartFaultAgent(tpOamAgent); }

public:
    static EgressOam Watched(uint16_t tunnelId, uint8_t reqMode) {
        return {.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, tunnelId, kIngress),
                .oam = {.reqMode = reqMode}};
    }

    static Tunnel WithOam(Tunnel tunnel, uint8_t reqMode) {
        tunnel.oam = OamSettings{.reqMode = reqMode, .serviceType = 0};
        return tunnel;
    }

    // The OAM state of the only stored egress OAM record.
    uint8_t& StoredState() {
        auto& records = Master().Platform().Service<zok::BackupDatabase>().Open()->Find("TNQ_EGRESSOAM")->records;
        EXPECT_EQ(records.size(), 1u);
        std::vector<uint8_t>& value = records.begin()->second;
        const Tlv outer = *TlvReader(value).Next();
        TlvReader subTlvs = outer.SubTlvs();
        while (const auto sub = subTlvs.Next()) {
            if (sub->type != TLV_TNQHAI_OAM_INFO) continue;
            const size_t at = static_cast<size_t>(sub->value.data() - value.data());
            return value[at + offsetof(tnqhai::OamInfo, OamState)];
        }
        ADD_FAILURE() << "no OAM info in the stored record";
        static uint8_t none = 0;
        return none;
    }

    // The state in TEM's last notification of that type.
    uint8_t& LastToldState(uint16_t tlvType) {
        for (auto notification = tem.notifications.rbegin(); notification != tem.notifications.rend(); ++notification) {
            if (notification->type != tlvType) continue;
            TlvReader tlvs(notification->value);
            while (const auto tlv = tlvs.Next()) {
                if (tlv->type != TLV_TNQI_NOTIFY_OAM_INFO) continue;
                const size_t at = static_cast<size_t>(tlv->value.data() - notification->value.data());
                return notification->value[at + offsetof(tnqi::OamInfo, state)];
            }
        }
        ADD_FAILURE() << "TEM heard no OAM state";
        static uint8_t none = 0;
        return none;
    }

    // The FE node id in the only stored tunnel record's OAM info, and in TEM's last notification of a tunnel.
    Buffer StoredTunnelFeNode() {
        auto& records = Master().Platform().Service<zok::BackupDatabase>().Open()->Find("TNQ_TUNNEL")->records;
        EXPECT_EQ(records.size(), 1u);
        std::vector<uint8_t>& value = records.begin()->second;
        TlvReader subTlvs = TlvReader(value).Next()->SubTlvs(sizeof(TLV_TNQHAI_TNL_INFO_S));
        while (const auto sub = subTlvs.Next()) {
            if (sub->type != TLV_TNQHAI_OAM_INFO) continue;
            const size_t at = static_cast<size_t>(sub->value.data() - value.data());
            return Buffer(value).subspan(at + offsetof(tnqhai::OamInfo, FeNodeId), sizeof(be32));
        }
        ADD_FAILURE() << "no OAM info in the stored tunnel record";
        return {};
    }

    Buffer LastToldTunnelFeNode() {
        uint8_t& state = LastToldState(TLV_TNQI_NOTIFY_TUNNEL);
        return {&state - offsetof(tnqi::OamInfo, state) + offsetof(tnqi::OamInfo, feNodeId), sizeof(be32)};
    }

    // Tunnel 1, which asks for the state of its BFD for tunnel, with the BFD agent running; GTPOAM answers the
    // subscription of its TP-OAM state down.
    Tunnel AddAskingForBfdStateAnsweredDown(uint8_t oamReqMode = kBfdSubscription) {
        StartFaultAgent(bfdAgent);
        tpOamAgent.answerState = gfdi::WireState::Down;
        Tunnel tunnel = WithOam(P2pTunnel(1).Up(), oamReqMode);
        tunnel.tunnelBfd = BfdTimers{};
        tunnel.bfdForTunnel = kBfdSubscription;
        tem.Add(P2pTunnel(1));
        tem.Update(tunnel);
        Settle();
        return tunnel;
    }

    FaultAgent::SubscriptionKey EgressKey(uint16_t tunnelId) const {
        return EgressOamSubscription(Watched(tunnelId, 0));
    }
};

// A state that GTPOAM tells is what TEM hears and what the egress OAM's record keeps: up 1, down 2, unknown 0. Its
// subscription's answer gives the first.
TEST_F(TpOamStates, TemHearsAndTheRecordKeepsWhatGtpoamTold) {
    tem.Add(P2pTunnel(1));
    tem.Update(WithOam(P2pTunnel(1).Up(), kBfdSubscription));
    tem.Update(Watched(7, kBfdSubscription));
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), 1);
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 1);
    EXPECT_EQ(StoredState(), 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    struct Told {
        gfdi::WireState state;
        uint8_t kept;
    };
    for (const Told told : {Told{gfdi::WireState::Down, 2}, Told{gfdi::WireState::Unknown, 0}}) {
        ASSERT_TRUE(tpOamAgent.NotifyLatestState(EgressKey(7), told.state));
        ASSERT_TRUE(tpOamAgent.NotifyLatestState(FaultAgent::TunnelSubscription(P2pTunnel(1).stId), told.state));
        Settle();
        EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), told.kept);
        EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), told.kept);
        EXPECT_EQ(StoredState(), told.kept);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }
}

// A static CR-LSP's egress OAM takes its first state from the answer to its subscription, and then each that GTPOAM
// tells, by the LSP's name id: TEM hears each, and the record keeps it.
TEST_F(TpOamStates, ACrLspsEgressOamKeepsWhatGtpoamTold) {
    tem.Update(EgressOam{.staticCrLspNameId = 14, .oam = {.reqMode = kBfdSubscription}});
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), 1);
    EXPECT_EQ(StoredState(), 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    const FaultAgent::SubscriptionKey key{gfdi::TLV_GFDI_TYPE_SLSP, {0, 0, 0, 14}};
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(key, gfdi::WireState::Down));
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), 2);
    EXPECT_EQ(StoredState(), 2);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// TEM's registration resets TNQ's end of the channel, and a notice that TEM had not yet answered is lost with it:
// nothing tells TEM that state again, and the judge allows for that until GTPOAM tells the next one.
TEST_F(TpOamStates, ANoticeLostWithTemsRegistrationIsAllowedUntilTheNextState) {
    tem.Update(Watched(7, kBfdSubscription));
    Settle();
    bus.Drop({.from = Master().id, .to = tem.id, .interface = Interface::Tnqi});
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(EgressKey(7), gfdi::WireState::Down));
    Settle();
    RestartClient(tem);
    Advance(60s);
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), 1);
    EXPECT_EQ(StoredState(), 2);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    ASSERT_TRUE(tpOamAgent.NotifyLatestState(EgressKey(7), gfdi::WireState::Unknown));
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), 0);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    tem.notifications.pop_back();
    EXPECT_THAT(
        Disagreements(*this),
        Contains(HasSubstr("TEM heard the egress OAM of tunnel 7 from 2020202 in state 1, but tp-oam-agent told 0")));
}

// While a tunnel asks for the state of its BFD for tunnel, TNQ takes GTPOAM's report of it for that state, and once
// the tunnel no longer asks, nothing tells TEM the report as its TP-OAM state: the judge allows for the state that
// TEM heard before until GTPOAM tells the next one.
TEST_F(TpOamStates, AReportTakenForTheBfdStateIsAllowedUntilTheNextState) {
    StartFaultAgent(bfdAgent);
    Tunnel tunnel = WithOam(P2pTunnel(1).Up(), kBfdSubscription);
    tem.Add(P2pTunnel(1));
    tem.Update(tunnel);
    Settle();
    ASSERT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 1);
    const FaultAgent::SubscriptionKey key = FaultAgent::TunnelSubscription(P2pTunnel(1).stId);
    const size_t bfdStates = tem.Notified(TLV_TNQI_NOTIFY_TUNNEL_BFD);

    tunnel.tunnelBfd = BfdTimers{};
    tunnel.bfdForTunnel = kBfdSubscription;
    tem.Update(tunnel);
    Settle();
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(key, gfdi::WireState::Down));
    Settle();
    EXPECT_GT(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL_BFD), bfdStates);
    tunnel.bfdForTunnel = 0;
    tem.Update(tunnel);
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    ASSERT_TRUE(tpOamAgent.NotifyLatestState(key, gfdi::WireState::Down));
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// TEM forgets when a tunnel asked for the state of its BFD for tunnel once it deletes the tunnel. When the delete is
// lost, TNQ keeps the tunnel, and TEM adds it anew without asking: the report that TNQ took for the BFD state while the
// BFD agent held the tunnel's subscription is still allowed until GTPOAM tells the next state, which is judged.
TEST_F(TpOamStates, AReportTakenForTheBfdStateIsAllowedWhenTemLostItsDelete) {
    Tunnel tunnel = AddAskingForBfdStateAnsweredDown(kBfdSession | kBfdSubscription);
    ASSERT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    const FaultAgent::SubscriptionKey key = FaultAgent::TunnelSubscription(P2pTunnel(1).stId);
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(key, gfdi::WireState::Up));
    Settle();
    EXPECT_EQ(TNQ_FindTunnelCb(P2pTunnel(1).key, ContextOf(Master()))->TpoamGfdState, Raw(FaultState::Down));

    bus.Drop({.from = tem.id, .to = Master().id, .interface = Interface::Tnqi});
    tem.Delete(tunnel);
    Settle();
    ASSERT_NE(TNQ_FindTunnelCb(P2pTunnel(1).key, ContextOf(Master())), nullptr);
    tunnel.bfdForTunnel = 0;
    tem.Add(tunnel);
    tem.Update(tunnel);
    Settle();
    ASSERT_EQ(tem.Tunnels().size(), 1u);
    ASSERT_FALSE(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(tem.Tunnels().begin()->second.ftId)));
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    ASSERT_TRUE(tpOamAgent.NotifyLatestState(key, gfdi::WireState::Up));
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    LastToldState(TLV_TNQI_NOTIFY_TUNNEL) = 2;
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("TEM heard the OAM of tunnel 1 from 1010101 in state 2, but tp-oam-agent told 1")));
}

// GTPOAM's answer to a tunnel's subscription is its TP-OAM state even while the tunnel asks for the state of its BFD
// for tunnel, and TEM hears it: the judge holds TEM to it, and allows only for a report told after it.
TEST_F(TpOamStates, AnAnswerIsJudgedWhileTheTunnelAsksForItsBfdState) {
    AddAskingForBfdStateAnsweredDown();
    ASSERT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    LastToldState(TLV_TNQI_NOTIFY_TUNNEL) = 1;
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("TEM heard the OAM of tunnel 1 from 1010101 in state 1, but tp-oam-agent told 2")));
    LastToldState(TLV_TNQI_NOTIFY_TUNNEL) = 2;

    ASSERT_TRUE(tpOamAgent.NotifyLatestState(FaultAgent::TunnelSubscription(P2pTunnel(1).stId), gfdi::WireState::Up));
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A report that the BFD agent sent while it held the tunnel's subscription may reach TNQ once the tunnel no longer asks
// for the state of its BFD for tunnel. It tells nothing of the tunnel's TP OAM: TEM, the tunnel and its stored record
// keep the state of GTPOAM's answer, and the judge holds them to it.
TEST_F(TpOamStates, ABfdReportThatComesOnceTheTunnelNoLongerAsksIsNoTpOamState) {
    Tunnel tunnel = AddAskingForBfdStateAnsweredDown(kBfdSession | kBfdSubscription);
    ASSERT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    ASSERT_EQ(tem.Tunnels().size(), 1u);
    const FaultAgent::SubscriptionKey ofBfd = FaultAgent::TunnelSubscription(tem.Tunnels().begin()->second.ftId);
    ASSERT_TRUE(bfdAgent.subscriptions.contains(ofBfd));
    const size_t told = tem.Notified(TLV_TNQI_NOTIFY_TUNNEL);

    const Link fromBfdAgent{.from = bfdAgent.id, .to = Master().id, .interface = Interface::Gfdi};
    bus.Hold(fromBfdAgent);
    ASSERT_TRUE(bfdAgent.NotifyState(ofBfd, gfdi::WireState::Up));
    tunnel.bfdForTunnel = 0;
    tem.Update(tunnel);
    Settle();
    ASSERT_FALSE(bfdAgent.subscriptions.contains(ofBfd));
    bus.Resume(fromBfdAgent);
    Settle();
    EXPECT_EQ(bfdAgent.Unanswered(), 0u);
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL), told);
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    EXPECT_EQ(TNQ_FindTunnelCb(P2pTunnel(1).key, ContextOf(Master()))->TpoamGfdState, Raw(FaultState::Down));
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    LastToldState(TLV_TNQI_NOTIFY_TUNNEL) = 1;
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("TEM heard the OAM of tunnel 1 from 1010101 in state 1, but tp-oam-agent told 2")));
}

// TNQ matches an answer to a subscription still unanswered by its key alone, so the answer to a subscription sent
// again, after GTPOAM answered it once, finds none, and TNQ keeps the state of the first: a report taken for the BFD
// state meanwhile stays allowed.
TEST_F(TpOamStates, AnAnswerToASubscriptionSentAgainIsNotJudged) {
    AddAskingForBfdStateAnsweredDown();
    ASSERT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(FaultAgent::TunnelSubscription(P2pTunnel(1).stId), gfdi::WireState::Up));
    Settle();

    std::optional<Payload> subscription;
    for (const Payload& message : tpOamAgent.gfdiReceived) {
        if (message[3] == gfdi::MSG_GFDI_TYPE_SUBSCRIBE) subscription = message;
    }
    ASSERT_TRUE(subscription.has_value());
    bus.Post(Envelope{.from = Master().id, .to = tpOamAgent.id, .interface = Interface::Gfdi, .data = *subscription});
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A member of a load-balance group gives its own BFD up, so no BFD agent holds the state of its BFD for tunnel, but
// while it asks for that state TNQ takes GTPOAM's reports of it for that state all the same. The judge allows for the
// state that TEM heard before the tunnel asked, and judges the next one that GTPOAM tells.
TEST_F(TpOamStates, AReportTakenForTheBfdStateOfAGroupMemberIsAllowedUntilTheNextState) {
    constexpr uint8_t kLoadBalance = 0;
    StartFaultAgent(bfdAgent);
    const auto upTunnel = [&](Tunnel tunnel, uint8_t flags) {
        tunnel.flags = flags;
        tunnel = tem.Add(tunnel);
        rsvp.Connect(Ingress(tunnel.key.tunnelId));
        tem.Update(tunnel.Up(tunnel.key.tunnelId));
        Settle();
        return tem.Tunnels().at(tunnel.key);
    };
    const Tunnel original = upTunnel(P2pTunnel(1), TNQ_TUNNEL_FLAG_ORIGINAL);
    Tunnel member = upTunnel(WithOam(P2pTunnel(3), kBfdSubscription), TNQ_TUNNEL_FLAG_SPLIT);
    const Membership members[] = {{original.ftId, original.ftId, true, kLoadBalance, 0}, {original.ftId, member.ftId}};
    tem.UpdateMembers(members);
    Settle();
    ASSERT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 1);
    const FaultAgent::SubscriptionKey key = FaultAgent::TunnelSubscription(member.stId);
    const size_t bfdStates = tem.Notified(TLV_TNQI_NOTIFY_TUNNEL_BFD);

    member.tunnelBfd = BfdTimers{};
    member.bfdForTunnel = kBfdSubscription;
    tem.Update(member);
    Settle();
    ASSERT_FALSE(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(member.ftId)));
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(key, gfdi::WireState::Down));
    Settle();
    EXPECT_GT(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL_BFD), bfdStates);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    member.bfdForTunnel = 0;
    tem.Update(member);
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    ASSERT_TRUE(tpOamAgent.NotifyLatestState(key, gfdi::WireState::Down));
    Settle();
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_TUNNEL), 2);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    const auto last = std::ranges::find(tem.notifications.rbegin(), tem.notifications.rend(), TLV_TNQI_NOTIFY_TUNNEL,
                                        &ReceivedTlv::type);
    ASSERT_NE(last, tem.notifications.rend());
    tem.notifications.erase(std::next(last).base());
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("TEM heard the OAM of tunnel 3 from 1010101 in state 1, but tp-oam-agent told 2")));
}

// A notice that GTPOAM repeats for want of an answer gives way to a later one of the same object, whose state TNQ
// keeps.
TEST_F(TpOamStates, ALaterNoticeTakesThePlaceOfOneUnanswered) {
    tem.Update(Watched(7, kBfdSubscription));
    Settle();
    bus.Drop({.from = Master().id, .to = tpOamAgent.id, .interface = Interface::Gfdi});
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(EgressKey(7), gfdi::WireState::Down));
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(EgressKey(7), gfdi::WireState::Up));
    Advance(30s);
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A notice that GTPOAM repeats for want of an answer ends with its object's unsubscription, whether or not it took
// the place of an earlier one: the answer to a later subscription tells the state, and no older notice comes after it.
TEST_F(TpOamStates, AnUnsubscriptionEndsANoticeUnanswered) {
    for (const bool latest : {true, false}) {
        SCOPED_TRACE(latest ? "latest state" : "plain notice");
        tem.Update(Watched(7, kBfdSubscription));
        Settle();
        bus.Drop({.from = tpOamAgent.id, .to = Master().id, .interface = Interface::Gfdi});
        ASSERT_TRUE(latest ? tpOamAgent.NotifyLatestState(EgressKey(7), gfdi::WireState::Unknown)
                           : tpOamAgent.NotifyState(EgressKey(7), gfdi::WireState::Unknown));
        Settle();
        tem.Delete(Watched(7, kBfdSubscription));
        Settle();
        ASSERT_FALSE(tpOamAgent.subscriptions.contains(EgressKey(7)));
        tem.Update(Watched(7, kBfdSubscription));
        Settle();
        ASSERT_TRUE(tpOamAgent.subscriptions.contains(EgressKey(7)));
        Advance(30s);
        EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
        EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), 1);
        EXPECT_EQ(StoredState(), 1);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
        tem.Delete(Watched(7, kBfdSubscription));
        Settle();
    }
}

// TEM's answer to an egress OAM's notice is taken, so the notice is not sent again.
TEST_F(TpOamStates, TemsAnswerToAnEgressOamNoticeIsTaken) {
    tem.Update(Watched(7, kBfdSubscription));
    Settle();
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(EgressKey(7), gfdi::WireState::Down));
    Settle();
    const size_t told = tem.Notified(TLV_TNQI_NOTIFY_EGRESS_OAM);
    ASSERT_GE(told, 1u);
    EXPECT_EQ(LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM), 2);
    Advance(120s);
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_EGRESS_OAM), told);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// GTPOAM tells a tunnel's state with a link alarm from the far end's node. The standby keeps the node with the
// alarm, and the board promoted in the master's place holds both until GTPOAM answers its renewal of the
// subscription, as the master held them; the answer gives them again, as GTPOAM holds them.
TEST_F(TpOamStates, APromotedBoardKeepsTheFarEndNodeOfATunnelsAlarm) {
    constexpr uint32_t kAlarm = 5, kFeNode = 9;
    StartStandby();
    tem.Add(P2pTunnel(1));
    tem.Update(WithOam(P2pTunnel(1).Up(), kBfdSession | kBfdSubscription));
    Settle();
    const FaultAgent::SubscriptionKey key = FaultAgent::TunnelSubscription(P2pTunnel(1).stId);
    ASSERT_TRUE(tpOamAgent.NotifyTunnelAlarm(key, gfdi::WireState::Down, {.alarmType = kAlarm, .feNodeId = kFeNode}));
    Settle();
    const auto alarmOf = [](sim::ControlBoard& board) {
        const TNQ_TUNNEL_CB_S& tunnel = *TNQ_FindTunnelCb(P2pTunnel(1).key, ContextOf(board));
        return std::tuple(tunnel.TpoamGfdState, tunnel.TpoamAlarmType, tunnel.FeNodeId);
    };
    const auto expected = std::tuple(Raw(FaultState::Down), kAlarm, kFeNode);
    ASSERT_EQ(alarmOf(Master()), expected);
    EXPECT_EQ(alarmOf(Standby()), expected);

    // The tunnel's stored record carries the node as well, and a smoothing of the database finds it as the tunnel.
    zok::BackupDatabase& database = Master().Platform().Service<zok::BackupDatabase>();
    const auto& records = database.Open()->Find("TNQ_TUNNEL")->records;
    ASSERT_EQ(records.size(), 1u);
    std::vector<uint8_t> storedKey = records.begin()->first, storedValue = records.begin()->second;
    const uint64_t writes = database.writes;
    {
        const zok::Board::Scope scope{Master().Platform()};
        const TNQ_KOT_SELECT_REC_S record{static_cast<uint16_t>(storedKey.size()),
                                          static_cast<uint16_t>(storedValue.size()), storedKey.data(),
                                          storedValue.data()};
        EXPECT_EQ(TNQ_COR_KOT_SmoothTunnelcb(record, ContextOf(Master())), TNQ_OK);
    }
    EXPECT_EQ(database.writes, writes) << "the record was written again";

    const Link renewals{.from = tpOamAgent.id};
    bus.Hold(renewals);
    const size_t subscribed = tpOamAgent.gfdiReceived.size();
    Switchover();
    EXPECT_EQ(alarmOf(Master()), expected);
    bus.Resume(renewals);
    Settle();
    EXPECT_GT(tpOamAgent.gfdiReceived.size(), subscribed) << "the subscription was not renewed";
    EXPECT_EQ(alarmOf(Master()), expected);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Each item that the soak judges, altered behind the component's back, and what the judge finds.
struct Alteration {
    const char* name;
    void (*alter)(TpOamStates&);
    const char* finding;
};

class TpOamStateAltered : public TpOamStates, public testing::WithParamInterface<Alteration> {};

TEST_P(TpOamStateAltered, IsFound) {
    tem.Add(P2pTunnel(1));
    tem.Update(WithOam(P2pTunnel(1).Up(), kBfdSession | kBfdSubscription));
    tem.Update(Watched(7, kBfdSession | kBfdSubscription));
    Settle();
    ASSERT_TRUE(tpOamAgent.NotifyLatestState(EgressKey(7), gfdi::WireState::Down));
    // An RDI bit that may not be sent: the component keeps 0x2.
    ASSERT_TRUE(tpOamAgent.NotifyTunnelAlarm(FaultAgent::TunnelSubscription(P2pTunnel(1).stId), gfdi::WireState::Down,
                                             {.alarmType = gfdi::ALARM_RDI | gfdi::ALARM_MISMATCH_2, .feNodeId = 9}));
    Settle();
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    GetParam().alter(*this);
    EXPECT_THAT(Disagreements(*this), Contains(HasSubstr(GetParam().finding)));
}

const Alteration kAlterations[] = {
    {"StoredEgressState", [](TpOamStates& t) { t.StoredState() = 0; },
     "TNQ_EGRESSOAM holds the egress OAM of tunnel 7 from 2020202 in state 0, but tp-oam-agent told 2"},
    {"AgentsEgressState", [](TpOamStates& t) { t.tpOamAgent.states[t.EgressKey(7)] = gfdi::WireState::Up; },
     "TNQ_EGRESSOAM holds the egress OAM of tunnel 7 from 2020202 in state 2, but tp-oam-agent told 1"},
    {"EgressStateTemHeard", [](TpOamStates& t) { t.LastToldState(TLV_TNQI_NOTIFY_EGRESS_OAM) = 1; },
     "TEM heard the egress OAM of tunnel 7 from 2020202 in state 1, but tp-oam-agent told 2"},
    {"EgressStateTemNeverHeard", [](TpOamStates& t) { t.tem.notifications.clear(); },
     "TEM heard the egress OAM of tunnel 7 from 2020202 with no state, but tp-oam-agent told 2"},
    {"TunnelStateTemHeard", [](TpOamStates& t) { t.LastToldState(TLV_TNQI_NOTIFY_TUNNEL) = 0; },
     "TEM heard the OAM of tunnel 1 from"},
    {"AgentsTunnelState",
     [](TpOamStates& t) {
         t.tpOamAgent.states[FaultAgent::TunnelSubscription(P2pTunnel(1).stId)] = gfdi::WireState::Unknown;
     },
     "in state 2, but tp-oam-agent told 0"},
    {"StoredTunnelNode", [](TpOamStates& t) { Store(t.StoredTunnelFeNode(), 0, be32{0}); },
     "TNQ_TUNNEL holds of tunnel 1 from 1010101 alarm 0x2 from node 0, but tp-oam-agent told alarm 0x2 from node 9"},
    {"TunnelNodeTemHeard", [](TpOamStates& t) { Store(t.LastToldTunnelFeNode(), 0, be32{7}); },
     "TEM heard of tunnel 1 from 1010101 alarm 0x2 from node 7, but tp-oam-agent told alarm 0x2 from node 9"},
    {"AgentsTunnelRdi",
     [](TpOamStates& t) { t.tpOamAgent.tunnelAlarms[FaultAgent::TunnelSubscription(P2pTunnel(1).stId)].rdiEnable = 1; },
     "TNQ_TUNNEL holds of tunnel 1 from 1010101 alarm 0x2 from node 9, but tp-oam-agent told alarm 0x22 from node 9"},
};

INSTANTIATE_TEST_SUITE_P(TpOamState, TpOamStateAltered, testing::ValuesIn(kAlterations),
                         [](const testing::TestParamInfo<Alteration>& info) { return info.param.name; });

// A collect is answered and re-sends nothing.
TEST_F(TpOamStates, ACollectReSendsNothing) {
    tem.Add(WithOam(P2pTunnel(1), kBfdSession));
    Settle();
    const size_t received = tpOamAgent.gtpoamiReceived.size();
    tpOamAgent.Collect();
    Settle();
    EXPECT_EQ(tpOamAgent.collectsAnswered, 1u);
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
    EXPECT_EQ(tpOamAgent.gtpoamiReceived.size(), received + 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A collect that comes while TNQ waits for the answer to the begin of a smoothing gives the smoothing up: TNQ refuses
// that answer. GTPOAM, whose smoothing has not ended by the collect's answer, asks for it again and has its batch.
TEST_F(TpOamStates, ACollectInASmoothingHasGtpoamAskAgain) {
    tem.Add(WithOam(P2pTunnel(1), kBfdSession));
    Settle();
    tpOamAgent.sessions.clear();
    const size_t smoothings = tpOamAgent.smoothings;
    const Link begins{.from = tpOamAgent.id, .interface = Interface::Gtpoami};
    bus.Hold(begins);
    tpOamAgent.RequestSmoothing();
    tpOamAgent.Collect();
    Settle();
    bus.Resume(begins);
    Advance(30s);
    EXPECT_EQ(tpOamAgent.collectsAnswered, 1u);
    EXPECT_EQ(tpOamAgent.smoothings, smoothings + 1);
    EXPECT_FALSE(tpOamAgent.IsSmoothing());
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
    EXPECT_TRUE(tpOamAgent.sessions.contains(TpOamAgent::TunnelSession(P2pTunnel(1).stId)));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace
