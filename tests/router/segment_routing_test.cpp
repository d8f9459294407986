// TEM's segment-routed objects: binding SIDs of tunnels, stick labels, SR-TE and SRv6 LSPs. TEM's requests
// are written here by hand, as TEM would send them.
#include "frame/jobs.h"
#include "host/backup_db.h"
#include "sim/agreement/agreement.h"
#include "sim/peers/client_keys.h"
#include "sim/soak/workload.h"
#include "tests/support/component_test.h"
#include "tnq/wire/tnqhai.h"

using namespace sim;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

constexpr uint32_t kBindingSid = 20'000;
constexpr uint32_t kPlspId = 7;
constexpr uint32_t kOwnStickLabel = 17'007;

struct Notice {
    uint32_t label;
    uint32_t plspId;
    uint8_t failed;

    bool operator==(const Notice&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Notice& notice) {
    return out << "{" << notice.label << ", " << notice.plspId << ", " << int(notice.failed) << "}";
}

class SegmentRouting : public WorkingRouterTest {
protected:
    explicit SegmentRouting(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {}

    TNQ_LOCAL_S& Ctx() { return ContextOf(Master()); }

    static Tunnel SrTeTunnel(uint32_t n, uint32_t bindingSid = 0) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
        if (bindingSid != 0) {
            tunnel.moreTlvs = Compose([&](TlvWriter& out) {
                out.AddTlv(TLV_TNQI_TNL_BINDINGSID_INFO, tnqi::BindingSidInfo{bindingSid, bindingSid + 1});
            });
        }
        return tunnel;
    }

    static Tunnel Ipv6SrTeTunnel(uint32_t n) {
        Tunnel tunnel = SrTeTunnel(n);
        tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, static_cast<uint16_t>(n),
                                       {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
        tunnel.type = TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRTE;
        return tunnel;
    }

    static TNQ_LSP_KEY_S LspOf(const Tunnel& tunnel, uint16_t lspId) {
        const TNQ_TUNNEL_KEY_S& key = tunnel.key;
        if (key.IsIpv6()) {
            return MakeIpv6LspKey(key.type == TunnelKeyType::Srh ? LspKeyType::Srh : LspKeyType::Ipv6, key.tunnelId,
                                  lspId, key.ipv6);
        }
        return MakeLspKey(LspKeyType::P2p, key.tunnelId, lspId,
                          {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
    }

    void AddSrTeLsp(const TNQ_LSP_KEY_S& key, const std::vector<uint32_t>& labels) {
        tem.AddSrLsp({.key = key, .labels = labels});
        Settle();
    }

    // An SR-TE LSP of the tunnel, with a stack of two labels, that TEM then reports label-down.
    TNQ_LSP_KEY_S AddLabelDownLsp(const Tunnel& tunnel, uint16_t lspId) {
        const TNQ_LSP_KEY_S key = LspOf(tunnel, lspId);
        AddSrTeLsp(key, {16001, 16002});
        tem.DownSrTeLsp(key);
        Settle();
        return key;
    }

    void DeleteSrLsp(const TNQ_LSP_KEY_S& key) {
        tem.DeleteSrLsp(key);
        Settle();
    }

    void AddStickLabel(uint32_t label, uint32_t plspId, const std::vector<uint32_t>& labels) {
        tem.AddStickLabel({.label = label, .plspId = plspId, .labels = labels});
        Settle();
    }

    void DeleteStickLabel(uint32_t plspId, bool byIdAlone = false) {
        tem.DeleteStickLabel(plspId, byIdAlone);
        Settle();
    }

    void AddSrhLsp(const TNQ_LSP_KEY_S& key, size_t sids) {
        tem.AddSrLsp({.key = key, .sids = sids});
        Settle();
    }

    static Tunnel SrhTunnel(uint16_t n) {
        Tunnel tunnel = SrTeTunnel(n);
        tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, n, {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
        tunnel.type = TNQ_TNNL_TYPE_SRH;
        return tunnel;
    }

    // The first SID of every SRv6 LSP that TEM computes.
    static RouteManager::Address FirstSid() {
        RouteManager::Address first{0x20, 0x01, 0x0d, 0xb8};
        first[15] = 1;
        return first;
    }

    // The IIDs that the engine holds, by SID.
    std::vector<uint32_t> IidsAtEngine() const {
        std::vector<uint32_t> iids;
        for (const fesi::SrhIid& iid : engine.tables.iids.All()) iids.push_back(iid.iid);
        return iids;
    }

    void TakeRm6Away() {
        rm6.Restart();
        haAgent.SetUnavailable(rm6.id);
        Settle();
    }

    void BringRm6Back() {
        haAgent.SetAvailable(rm6.id);
        Settle();
    }

    // A SID whose subscribe RM6 did not take while it was away is asked for with RM6's grant, and the engine hears
    // its route.
    void ExpectTheSidSubscribedOnceRm6IsBack() {
        EXPECT_THAT(rm6.Subscriptions(), IsEmpty());
        rm6.SetRoute(FirstSid(), {.iid = 7});

        BringRm6Back();
        EXPECT_THAT(rm6.Subscriptions(), ElementsAre(FirstSid()));
        EXPECT_THAT(IidsAtEngine(), ElementsAre(7U));
    }

    // TEM deletes the LSP and then its tunnel, and the component hears of both only after a soft reset.
    void DeleteWithItsTunnelAcrossASoftReset(const Tunnel& tunnel, const TNQ_LSP_KEY_S& key) {
        const Link temRequests{.from = tem.id, .to = Master().id};
        bus.Hold(temRequests);
        tem.DeleteSrLsp(key);
        tem.Delete(tunnel);
        SoftReset();
        bus.Resume(temRequests);
        Settle();
        Advance(10s);
    }

    // The promoted standby agrees with the peers, and no label stack is left on the engines.
    void ExpectNoStackAfterASwitchover() {
        Switchover();
        Advance(60s);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
        EXPECT_TRUE(engine.tables.labelStacks.empty());
    }

    // TEM deletes the LSP while a new standby's batch has yet to begin. The release reaches the standby first, but
    // its answer comes back only after the batch has begun.
    void DeleteAsANewStandbyStartsItsBatch(const TNQ_LSP_KEY_S& key) {
        const Link startAnswer{
            .from = Standby().id, .interface = Interface::Tnqhai, .type = MSG_TNQHAI_BATCH_UPDATE_START};
        const Link releaseAnswer{
            .from = Standby().id, .interface = Interface::Tnqhai, .type = MSG_TNQHAI_REAL_UPDATE_SYNC};
        bus.Hold(startAnswer);
        bus.Hold(releaseAnswer);
        StartStandby();
        ASSERT_EQ(Ctx().ha.HaState, HaState::StartSent);
        tem.DeleteSrLsp(key);
        Settle();
        bus.Resume(startAnswer);
        Settle();
        bus.Resume(releaseAnswer);
        Settle();
        Advance(60s);
    }

    static std::vector<uint8_t> Codes(const std::vector<AnswerCode>& answers) {
        std::vector<uint8_t> codes;
        for (AnswerCode code : answers) codes.push_back(Raw(code));
        return codes;
    }

    std::vector<Notice> Notices() const {
        std::vector<Notice> notices;
        for (const ReceivedTlv& tlv : tem.notifications) {
            if (tlv.type != TLV_TNQI_NOTIFY_STICK_LABEL) continue;
            TlvReader subs(tlv.value);
            while (auto sub = subs.Next()) {
                const auto info = sub->As<tnqi::StickLabelInfo>();
                notices.push_back({info.stickLabel, info.plspId, info.returnCode});
            }
        }
        return notices;
    }

    const TNQ_STICK_LABEL_CB_S* StickLabelOf(uint32_t plspId) { return Ctx().lsps.stickLabelsByPlspId.Find(plspId); }

    // The MTU of each SR-TE label stack at the engine, then of each SRv6 SID stack.
    std::vector<uint32_t> StackMtus() const {
        std::vector<uint32_t> mtus;
        for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All()) mtus.push_back(stack.uiMtu);
        for (const fesi::SrhSidStack& stack : engine.tables.sidStacks.All()) mtus.push_back(stack.uiMtu);
        return mtus;
    }

    const Link labelAnswers{.from = labelAgent.id};
};

class SegmentRoutingWithStandby : public SegmentRouting {
protected:
    explicit SegmentRoutingWithStandby(::SoftReset softReset = ::SoftReset::Unsupported) : SegmentRouting(softReset) {
        StartStandby();
        Advance(10s);
    }

    // Two tunnels claim the binding SID; after a switchover the first lets it go. Gives the second.
    Tunnel PassBindingSidAcrossASwitchover() {
        const Tunnel first = tem.Add(SrTeTunnel(1, kBindingSid));
        const Tunnel second = tem.Add(SrTeTunnel(2, kBindingSid));
        Switchover();
        Advance(60s);
        tem.Delete(first);
        Settle();
        Advance(10s);
        return second;
    }

    const Link standbyAnswers{.from = Standby().id, .interface = Interface::Tnqhai};
};

// The whole road, judged by the agreement after each step: the engines hold exactly TEM's objects and the
// label agent exactly the granted stick label and binding SID, across a switchover and TEM's smoothing.
TEST_F(SegmentRoutingWithStandby, TheRoadOfEveryKindEndsWithEveryPeerEmptyAndEachLabelFreedOnce) {
    const Tunnel srTe = tem.Add(SrTeTunnel(1, kBindingSid));
    Tunnel srh = P2pTunnel(2);
    srh.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, 2,
                                {Ipv6Addr{0x20, 0x01, 0x0d, 0xb8, 1}, Ipv6Addr{0x20, 0x01, 0x0d, 0xb8, 2}});
    srh.type = TNQ_TNNL_TYPE_SRH;
    srh = tem.Add(srh);
    const TNQ_LSP_KEY_S srTeLsp = LspOf(srTe, 1);
    const TNQ_LSP_KEY_S srhLsp = LspOf(srh, 1);
    AddSrTeLsp(srTeLsp, {16001, 16002, 16003});
    AddSrhLsp(srhLsp, 3);
    AddStickLabel(0, kPlspId, {100, 200});
    Advance(10s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_EQ(labelAgent.Count(), 2U);
    EXPECT_EQ(engine.tables.labelStacks.size(), 2U);
    EXPECT_EQ(engine.tables.sidStacks.size(), 1U);
    const ForwardingTables before = engine.tables;

    Failover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty()) << "after the switchover and TEM's smoothing";
    EXPECT_TRUE(engine.tables.labelStacks == before.labelStacks) << "each stack keeps its MTU";
    EXPECT_TRUE(engine.tables.sidStacks == before.sidStacks);
    StartStandby();
    Advance(10s);

    DeleteSrLsp(srTeLsp);
    DeleteSrLsp(srhLsp);
    DeleteStickLabel(kPlspId);
    tem.Delete(std::vector{srTe, srh});
    Settle();
    Advance(10s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_TRUE(engine.tables.Empty());
    EXPECT_EQ(labelAgent.Count(), 0U);
    EXPECT_EQ(labelAgent.frees, labelAgent.grants);
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

// ---- Binding SIDs ----

TEST_F(SegmentRouting, ABindingSidIsReservedAsItStandsAndPassesToTheNextTunnelThatClaimsIt) {
    const Tunnel first = tem.Add(SrTeTunnel(1, kBindingSid));
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    ASSERT_TRUE(engine.tables.bindingSids.Find(kBindingSid));
    EXPECT_EQ(engine.tables.bindingSids.Find(kBindingSid)->uiTunnelId, first.ftId);
    const Tunnel second = tem.Add(SrTeTunnel(2, kBindingSid));
    EXPECT_EQ(labelAgent.grants, 1U) << "the second claim waits";

    tem.Delete(first);
    Settle();
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    EXPECT_EQ(std::tuple(labelAgent.grants, labelAgent.frees), std::tuple(2U, 1U));
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    EXPECT_EQ(sid->LabelState, TNQ_LABEL_STATUS_READY);
    EXPECT_EQ(sid->TunnelNameIndex, tem.Tunnels().at(SrTeTunnel(2).key).stId);
    ASSERT_TRUE(engine.tables.bindingSids.Find(kBindingSid));
    EXPECT_EQ(engine.tables.bindingSids.Find(kBindingSid)->uiTunnelId, second.ftId);

    tem.Delete(second);
    Settle();
    EXPECT_TRUE(engine.tables.bindingSids.empty());
    EXPECT_EQ(labelAgent.Count(), 0U);
}

// Whichever waiting claim takes the binding SID first, the other still waits for it.
TEST_F(SegmentRouting, TwoClaimsThatWaitForABindingSidEachHaveItInTurn) {
    const Tunnel holder = tem.Add(SrTeTunnel(1, kBindingSid));
    std::map<uint32_t, Tunnel> waiting;
    for (uint32_t n : {2, 3}) {
        const Tunnel tunnel = tem.Add(SrTeTunnel(n, kBindingSid));
        waiting[tunnel.ftId] = tunnel;
    }
    EXPECT_EQ(labelAgent.grants, 1U);

    tem.Delete(holder);
    Settle();
    for (int turn = 0; turn < 2; ++turn) {
        const fesi::BindingSid* held = engine.tables.bindingSids.Find(kBindingSid);
        ASSERT_TRUE(held) << "turn " << turn;
        ASSERT_TRUE(waiting.contains(held->uiTunnelId)) << "turn " << turn;
        EXPECT_TRUE(labelAgent.Holds(kBindingSid)) << "turn " << turn;
        const Tunnel next = waiting.at(held->uiTunnelId);
        waiting.erase(next.ftId);
        tem.Delete(next);
        Settle();
    }
    EXPECT_TRUE(engine.tables.bindingSids.empty());
    EXPECT_EQ(labelAgent.Count(), 0U);
    EXPECT_TRUE(Ctx().lsps.bindingSidRequests.Empty());
}

TEST_F(SegmentRouting, AClaimParkedBehindABindingSidDroppedBeforeItsGrantIsTakenUp) {
    bus.Hold(labelAnswers);
    const Tunnel first = tem.Add(SrTeTunnel(1, kBindingSid));
    tem.Add(SrTeTunnel(2, kBindingSid));
    tem.Delete(first);
    Settle();
    bus.Resume(labelAnswers);
    Settle();
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    EXPECT_EQ(sid->TunnelNameIndex, tem.Tunnels().at(SrTeTunnel(2).key).stId);
    EXPECT_EQ(sid->LabelState, TNQ_LABEL_STATUS_READY);
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    EXPECT_TRUE(Ctx().lsps.bindingSidRequests.Empty());
}

TEST_F(SegmentRouting, ARefusedBindingSidIsAskedForAgainEachSecond) {
    labelAgent.RefuseNext(2);
    tem.Add(SrTeTunnel(1, kBindingSid));
    EXPECT_FALSE(labelAgent.Holds(kBindingSid));
    Advance(1s);
    EXPECT_FALSE(labelAgent.Holds(kBindingSid));
    Advance(1s);
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    EXPECT_EQ(labelAgent.refused, 2U);
}

// The link doubles the request, and the agent refuses the first copy and grants the second: the grant
// answers a request already answered, and goes back, so the agent keeps nothing for a tunnel that goes
// before its next request.
TEST_F(SegmentRouting, ABindingSidGrantedToACopyOfARefusedRequestIsGivenBack) {
    bus.Duplicate({.to = labelAgent.id});
    labelAgent.RefuseNext();
    const Tunnel tunnel = tem.Add(SrTeTunnel(1, kBindingSid));
    Settle();
    EXPECT_EQ(std::tuple(labelAgent.refused, labelAgent.grants, labelAgent.frees), std::tuple(1U, 1U, 1U));
    EXPECT_FALSE(labelAgent.Holds(kBindingSid));
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    EXPECT_EQ(sid->LabelState, TNQ_LABEL_STATUS_APPLY);

    tem.Delete(tunnel);
    Settle();
    Advance(2s);
    EXPECT_EQ(labelAgent.Count(), 0U);
}

// A copy of the grant that a binding SID holds leaves it held.
TEST_F(SegmentRouting, ACopyOfTheGrantOfAHeldBindingSidLeavesItHeld) {
    bus.Duplicate(labelAnswers);
    tem.Add(SrTeTunnel(1, kBindingSid));
    Settle();
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    EXPECT_EQ(labelAgent.frees, 0U);
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    EXPECT_EQ(sid->LabelState, TNQ_LABEL_STATUS_READY);
}

// A binding SID is the engines' only once the label agent has granted it: a resynchronised engine gets none
// that is still asked for, and so none stays there when its tunnel goes before the grant.
TEST_F(SegmentRouting, AnEngineResynchronisedWhileABindingSidWaitsForItsGrantGetsNoneOfIt) {
    labelAgent.RefuseNext(100);
    const Tunnel tunnel = tem.Add(SrTeTunnel(1, kBindingSid));
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    ASSERT_EQ(sid->LabelState, TNQ_LABEL_STATUS_APPLY);
    engine.Restart();
    Settle();
    ASSERT_TRUE(engine.IsInStep());
    EXPECT_TRUE(engine.tables.bindingSids.empty());

    tem.Delete(tunnel);
    Settle();
    EXPECT_TRUE(Ctx().lsps.bindingSids.Empty());
    EXPECT_TRUE(engine.tables.bindingSids.empty());
}

// The request goes with the channel's reset when the agent goes away; the block would wait in APPLY for ever.
TEST_F(SegmentRouting, LabelsAskedForWhenTheLabelAgentWentAwayAreAskedForAgainOnceItIsBack) {
    const Link requests{.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_APPLY_RESOURCE};
    bus.Drop(requests, 2);
    const Tunnel tunnel = tem.Add(SrTeTunnel(1, kBindingSid));
    AddStickLabel(0, kPlspId, {100});
    EXPECT_EQ(labelAgent.Count(), 0U);

    RestartLabelAgent();
    Advance(1s);
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    ASSERT_TRUE(engine.tables.bindingSids.Find(kBindingSid));
    EXPECT_EQ(engine.tables.bindingSids.Find(kBindingSid)->uiTunnelId, tunnel.ftId);
    ASSERT_EQ(labelAgent.Count(), 2U);
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->StickLabelStatus, TNQ_LABEL_STATUS_READY);
    EXPECT_TRUE(labelAgent.Holds(stick->StickLabel));
    EXPECT_THAT(Notices(), ElementsAre(Notice{stick->StickLabel, kPlspId, 0}));
}

// A release is never repeated, so a lost one leaves the value with the agent until its smoothing ages it,
// and the claim that it refused meanwhile may have given up retrying.
TEST_F(SegmentRouting, ABindingSidThatGaveUpRetryingIsAskedForAgainAfterTheLabelAgentsSmoothing) {
    const Tunnel first = tem.Add(SrTeTunnel(1, kBindingSid));
    bus.Drop({.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_RELEASE_RESOURCE});
    tem.Delete(first);
    Settle();
    const Tunnel second = tem.Add(SrTeTunnel(2, kBindingSid));
    Advance(200s);
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    ASSERT_EQ(sid->LabelState, TNQ_LABEL_STATUS_APPLY);
    ASSERT_TRUE(sid->retryTimer == 0) << "the retries are over";
    const uint32_t refusals = labelAgent.refused;

    labelAgent.RequestSmoothing();
    Settle();
    EXPECT_EQ(labelAgent.refused, refusals);
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    EXPECT_EQ(sid->LabelState, TNQ_LABEL_STATUS_READY);
    ASSERT_TRUE(engine.tables.bindingSids.Find(kBindingSid));
    EXPECT_EQ(engine.tables.bindingSids.Find(kBindingSid)->uiTunnelId, second.ftId);
}

TEST_F(SegmentRoutingWithStandby, ABindingSidIsFreedOnlyOnceTheStandbyHasAnswered) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(1, kBindingSid));
    bus.Hold(standbyAnswers);
    tem.Delete(tunnel);
    Settle();
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    bus.Resume(standbyAnswers);
    Settle();
    EXPECT_FALSE(labelAgent.Holds(kBindingSid));
    EXPECT_EQ(labelAgent.frees, 1U);
    EXPECT_TRUE(Ctx().lsps.bindingSids.Empty());
}

// The claim that waited on the old master is known to the new one only once TEM's smoothing names the tunnel.
TEST_F(SegmentRoutingWithStandby, AClaimThatWaitedBeforeASwitchoverGetsTheBindingSidOnceTheFirstTunnelLetsItGo) {
    const Tunnel second = PassBindingSidAcrossASwitchover();
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    ASSERT_TRUE(engine.tables.bindingSids.Find(kBindingSid));
    EXPECT_EQ(engine.tables.bindingSids.Find(kBindingSid)->uiTunnelId, second.ftId);
}

// The board that is master again still holds the second tunnel's old claim; deleting that tunnel, with no
// standby to wait for, must not hand the value back to it.
TEST_F(SegmentRoutingWithStandby, ADeletedTunnelTakesUpNoClaimOfItsOwnLeftFromBeforeASwitchover) {
    const Tunnel second = PassBindingSidAcrossASwitchover();
    Switchover();
    Advance(60s);
    LoseStandby();
    ASSERT_TRUE(engine.tables.bindingSids.Find(kBindingSid));

    tem.Delete(second);
    Settle();
    Advance(10s);
    EXPECT_FALSE(labelAgent.Holds(kBindingSid));
    EXPECT_TRUE(Ctx().lsps.bindingSids.Empty());
    EXPECT_TRUE(engine.tables.bindingSids.empty());
}

// The batch comes while the binding SID waits for its grant, and the agent refuses it: the standby must not
// have been given it. Promoted, it would take for the tunnel a value the agent never gave, and put it on the
// engines; the tunnel's delete would then hand it back to the agent.
TEST_F(SegmentRoutingWithStandby, ABindingSidTheAgentRefusesIsNotInTheBatchAndNotHeldAfterASwitchover) {
    labelAgent.refuses = true;
    const Tunnel tunnel = tem.Add(SrTeTunnel(1, kBindingSid));
    LoseStandby();
    StartStandby();
    Advance(10s);
    ASSERT_EQ(Ctx().lsps.bindingSids.Find(kBindingSid)->LabelState, TNQ_LABEL_STATUS_APPLY);
    EXPECT_FALSE(ContextOf(Standby()).lsps.bindingSids.Find(kBindingSid));

    Failover();
    Advance(60s);
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    EXPECT_EQ(sid->LabelState, TNQ_LABEL_STATUS_APPLY);
    EXPECT_FALSE(engine.tables.bindingSids.Find(kBindingSid));
    EXPECT_FALSE(labelAgent.Holds(kBindingSid));

    // The new master goes on asking, and has it once the agent gives it.
    labelAgent.refuses = false;
    Advance(5s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_EQ(Ctx().lsps.bindingSids.Find(kBindingSid)->LabelState, TNQ_LABEL_STATUS_READY);
    tem.Delete(tunnel);
    Settle();
    EXPECT_EQ(std::tuple(labelAgent.grants, labelAgent.frees, labelAgent.strayFrees), std::tuple(1U, 1U, 0U));
}

// The first tunnel takes another value before its grant, so the master frees its block without a word to the
// standby, and the second tunnel's claim gets the value: the standby's copy names the second tunnel. Promoted,
// the board keeps the value for it and need not ask the agent again.
TEST_F(SegmentRoutingWithStandby, ABindingSidThatPassedToAnotherTunnelNamesItOnTheStandby) {
    bus.Hold(labelAnswers);
    Tunnel first = tem.Add(SrTeTunnel(1, kBindingSid));
    const Tunnel second = tem.Add(SrTeTunnel(2, kBindingSid));
    LoseStandby();
    StartStandby();
    Advance(10s);
    first.moreTlvs = SrTeTunnel(1, kBindingSid + 5).moreTlvs;
    tem.Update(first);
    Settle();
    bus.Resume(labelAnswers);
    Settle();
    Advance(10s);
    const uint32_t secondStId = tem.Tunnels().at(second.key).stId;
    ASSERT_EQ(Ctx().lsps.bindingSids.Find(kBindingSid)->TunnelNameIndex, secondStId);
    const TNQ_BINDING_SID_CB_S* copy = ContextOf(Standby()).lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->TunnelNameIndex, secondStId);

    const size_t grants = labelAgent.grants;
    Failover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_EQ(labelAgent.grants, grants) << "the value went back to the agent and was asked for again";
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    EXPECT_EQ(sid->TunnelNameIndex, secondStId);
    ASSERT_TRUE(engine.tables.bindingSids.Find(kBindingSid));
    EXPECT_EQ(engine.tables.bindingSids.Find(kBindingSid)->uiTunnelId, second.ftId);
}

// ---- Stick labels ----

TEST_F(SegmentRouting, AStickLabelLeftToUsIsAskedForAndTemIsToldWhatItGot) {
    AddStickLabel(0, kPlspId, {100, 200});
    EXPECT_THAT(Codes(tem.stickAnswers), ElementsAre(1));
    ASSERT_EQ(labelAgent.Count(), 1U);
    const uint32_t label = labelAgent.Labels().front();
    EXPECT_THAT(Notices(), ElementsAre(Notice{label, kPlspId, 0}));
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    EXPECT_EQ(std::tuple(stick->StickLabel, stick->StickLabelStatus), std::tuple(label, TNQ_LABEL_STATUS_READY));
    ASSERT_TRUE(stick->SrteLabeStack);
    EXPECT_NE(stick->SrteLabeStack->LabelStackIndex, 0U);
    ASSERT_EQ(engine.tables.srTeIlms.size(), 1U);
    EXPECT_EQ(engine.tables.srTeIlms.All().front().uiInLabel, label);
    ASSERT_EQ(engine.tables.labelStacks.size(), 1U);
    EXPECT_EQ(engine.tables.labelStacks.All().front().ucLabelNum, 2);

    AddStickLabel(0, kPlspId, {100, 200});
    EXPECT_EQ(labelAgent.grants, 1U) << "a repeated add asks for no second label";

    DeleteStickLabel(kPlspId, true);
    EXPECT_EQ(labelAgent.Count(), 0U) << "deleted by its PLSP id, an installed label is given back";
    EXPECT_FALSE(StickLabelOf(kPlspId));
    EXPECT_TRUE(engine.tables.srTeIlms.empty());
    EXPECT_TRUE(engine.tables.labelStacks.empty());
}

// Only a stick label that a soft reset read back from an older record, under its own PLSP id, may share its label
// with an object that the label agent gave it to since.
TEST_F(SegmentRouting, TheJudgeLetsOnlyAStickLabelReadBackShareItsLabel) {
    AddStickLabel(0, kPlspId, {100});
    ASSERT_EQ(labelAgent.Count(), 1U);
    const uint32_t label = labelAgent.Labels().front();
    labelAgent.GrantNext(label);
    ASSERT_EQ(rsvp.Connect(Transit()).inLabel, label);
    const std::string shared = "the clients: two objects share the in-label " + std::to_string(label);
    EXPECT_THAT(Disagreements(*this), Contains(shared));

    tem.readBackStickLabels.insert({kPlspId + 1, label});
    EXPECT_THAT(Disagreements(*this), Contains(shared)) << "read back under another PLSP id";
    tem.readBackStickLabels.insert({kPlspId, label});
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(SegmentRouting, AGrantThatComesTwiceDoesNotCostTheStickLabel) {
    bus.Duplicate(labelAnswers);
    AddStickLabel(0, kPlspId, {100});
    ASSERT_EQ(labelAgent.Count(), 1U);
    const uint32_t label = labelAgent.Labels().front();
    EXPECT_EQ(labelAgent.frees, 0U);
    EXPECT_THAT(Notices(), ElementsAre(Notice{label, kPlspId, 0}));
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    EXPECT_EQ(std::tuple(stick->StickLabel, stick->StickLabelStatus), std::tuple(label, TNQ_LABEL_STATUS_READY));
}

// The agent ages a label whose release was lost and grants it at once to a stick label's request, while its
// withdrawal of the old grant is on its way. The release that answers the withdrawal waits behind another request
// on a congested link, and must not free the label that the stick label has taken meanwhile.
TEST_F(SegmentRouting, AReleaseQueuedBeforeTheStickLabelTakesItsLabelIsNotSent) {
    const uint32_t label = rsvp.Connect(Transit(1)).inLabel;
    bus.Drop({.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_RELEASE_RESOURCE});
    rsvp.Release(Transit(1));
    Settle();
    const Link withdrawals{.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE};
    bus.Hold(withdrawals);
    labelAgent.Withdraw(label);
    labelAgent.RequestSmoothing(LabelPool::Dynamic);
    Settle();
    ASSERT_EQ(labelAgent.aged, 1U);

    labelAgent.GrantNext(label);
    bus.Hold(labelAnswers);
    AddStickLabel(0, kPlspId, {100});
    bus.Congest(labelAgent);
    rsvp.AskToConnect(Transit(2));
    Settle();
    bus.Resume(withdrawals);
    Settle();
    bus.Resume(labelAnswers);
    Settle();
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    ASSERT_EQ(std::tuple(stick->StickLabel, stick->StickLabelStatus), std::tuple(label, TNQ_LABEL_STATUS_READY));

    bus.Decongest(labelAgent);
    Settle();
    EXPECT_EQ(labelAgent.withdrawalsAnswered, 1U);
    EXPECT_TRUE(labelAgent.Holds(label));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(SegmentRouting, ARefusedStickLabelReachesTemAsFailedAndLeavesNothing) {
    labelAgent.RefuseNext();
    AddStickLabel(0, kPlspId, {100});
    EXPECT_THAT(Notices(), ElementsAre(Notice{0xFFFFFFFF, kPlspId, 1}));
    EXPECT_FALSE(StickLabelOf(kPlspId));
    EXPECT_TRUE(Ctx().lsps.stickLabelsByXcIndex.Empty());
    EXPECT_TRUE(engine.tables.srTeIlms.empty());
}

TEST_F(SegmentRouting, AGrantOfALabelThatAnotherBlockHoldsIsGivenBackAndRefusedToTem) {
    AddStickLabel(5000, kPlspId, {100});
    labelAgent.GrantNext(5000);
    AddStickLabel(0, kPlspId + 1, {200});
    EXPECT_THAT(Notices(), ElementsAre(Notice{0xFFFFFFFF, kPlspId + 1, 1}));
    EXPECT_FALSE(StickLabelOf(kPlspId + 1));
    EXPECT_EQ(std::tuple(labelAgent.grants, labelAgent.frees, labelAgent.Count()), std::tuple(1U, 1U, 0U));
    const TNQ_STICK_LABEL_CB_S* held = StickLabelOf(kPlspId);
    ASSERT_TRUE(held);
    EXPECT_EQ(std::tuple(held->StickLabel, held->StickLabelStatus), std::tuple(5000U, TNQ_LABEL_STATUS_READY));
    ASSERT_EQ(engine.tables.srTeIlms.size(), 1U) << "the holder's ILM stays, and no other comes";
    EXPECT_EQ(engine.tables.srTeIlms.All().front().uiInLabel, 5000U);
    ASSERT_EQ(engine.tables.labelStacks.size(), 1U);
    EXPECT_EQ(engine.tables.labelStacks.All().front().labels[0], 100U);
}

// TEM gave up a stick label that waited for its label, but the delete was lost; it adds the PLSP id again with
// a label of its own. That one is installed, and the grant that comes for the old block is given back.
TEST_F(SegmentRouting, AnOwnLabelForAPlspIdThatStillWaitsForOneReplacesTheWaitingBlock) {
    bus.Hold(labelAnswers);
    AddStickLabel(0, kPlspId, {100});
    ASSERT_EQ(StickLabelOf(kPlspId)->StickLabelStatus, TNQ_LABEL_STATUS_APPLY);
    bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
    DeleteStickLabel(kPlspId, true);
    AddStickLabel(kOwnStickLabel, kPlspId, {200});

    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    EXPECT_EQ(std::tuple(stick->StickLabel, stick->StickLabelStatus),
              std::tuple(kOwnStickLabel, TNQ_LABEL_STATUS_READY));
    ASSERT_EQ(engine.tables.srTeIlms.size(), 1U);
    EXPECT_EQ(engine.tables.srTeIlms.All().front().uiInLabel, kOwnStickLabel);
    bus.Resume(labelAnswers);
    Settle();
    EXPECT_EQ(labelAgent.Count(), 0U) << "the grant for the waiting block is given back";
    EXPECT_EQ(StickLabelOf(kPlspId)->StickLabel, kOwnStickLabel);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(SegmentRouting, AStickLabelWithNeitherLabelNorIdIsRefused) {
    AddStickLabel(0, 0, {});
    EXPECT_THAT(Codes(tem.stickAnswers), ElementsAre(2));
    EXPECT_TRUE(Ctx().lsps.stickLabelsByXcIndex.Empty());
    EXPECT_EQ(labelAgent.grants, 0U);
}

TEST_F(SegmentRouting, AGivenStickLabelIsInstalledAtOnceAndItsStackReplacedOnlyWhenItDiffers) {
    AddStickLabel(5000, kPlspId, {100, 200});
    EXPECT_THAT(Codes(tem.stickAnswers), ElementsAre(1));
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick && stick->SrteLabeStack);
    const uint32_t index = stick->SrteLabeStack->LabelStackIndex;

    AddStickLabel(5000, kPlspId, {100, 200});
    EXPECT_EQ(stick->SrteLabeStack->LabelStackIndex, index);
    AddStickLabel(5000, kPlspId, {100, 300});
    ASSERT_TRUE(stick->SrteLabeStack);
    EXPECT_EQ(stick->SrteLabeStack->labels[1].uiLabel, 300U);
    ASSERT_EQ(engine.tables.labelStacks.size(), 1U);
    EXPECT_EQ(engine.tables.labelStacks.All().front().labels[1], 300U);
    EXPECT_EQ(labelAgent.grants, 0U);

    DeleteStickLabel(kPlspId);
    EXPECT_TRUE(Ctx().lsps.stickLabelsByXcIndex.Empty());
    EXPECT_TRUE(engine.tables.srTeIlms.empty());
    EXPECT_EQ(labelAgent.frees, 0U) << "TEM's own label is not the agent's";
}

TEST_F(SegmentRoutingWithStandby, AReAddWhileTheOldLabelWaitsForTheStandbyGetsABlockOfItsOwn) {
    AddStickLabel(0, kPlspId, {100});
    const uint32_t old = labelAgent.Labels().at(0);
    bus.Hold(standbyAnswers);
    DeleteStickLabel(kPlspId);
    AddStickLabel(0, kPlspId, {100});
    ASSERT_EQ(labelAgent.Count(), 2U);
    bus.Resume(standbyAnswers);
    Settle();
    EXPECT_FALSE(labelAgent.Holds(old));
    ASSERT_EQ(labelAgent.Count(), 1U);
    const uint32_t fresh = labelAgent.Labels().at(0);
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    EXPECT_EQ(std::tuple(stick->StickLabel, stick->StickLabelStatus), std::tuple(fresh, TNQ_LABEL_STATUS_READY));
    ASSERT_EQ(engine.tables.srTeIlms.size(), 1U) << "the old label's ILM went with it, the new one's stays";
    EXPECT_EQ(engine.tables.srTeIlms.All().front().uiInLabel, fresh);

    DeleteStickLabel(kPlspId);
    EXPECT_EQ(labelAgent.Count(), 0U);
    EXPECT_TRUE(Ctx().lsps.stickLabelsByXcIndex.Empty());
    EXPECT_TRUE(engine.tables.srTeIlms.empty());
}

TEST_F(SegmentRoutingWithStandby, AfterASwitchoverAndTemsSmoothingEveryObjectKeepsItsLabelAndIndexes) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(1, kBindingSid));
    const TNQ_LSP_KEY_S key = LspOf(tunnel, 1);
    AddSrTeLsp(key, {16001, 16002, 16003});
    AddStickLabel(0, kPlspId, {100, 200});
    Advance(10s);
    const uint32_t label = tem.StickLabels().at(kPlspId).label;
    const uint32_t stackIndex = Ctx().lsps.byKey.Find(key)->SrteLabeStack->LabelStackIndex;
    const uint32_t stickIndex = StickLabelOf(kPlspId)->SrteLabeStack->LabelStackIndex;

    Failover();
    Advance(60s);
    const TNQ_LSP_CB_S* lsp = Ctx().lsps.byKey.Find(key);
    ASSERT_TRUE(lsp && lsp->SrteLabeStack);
    EXPECT_EQ(lsp->SrteLabeStack->LabelStackIndex, stackIndex);
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick && stick->SrteLabeStack);
    EXPECT_EQ(std::tuple(stick->StickLabel, stick->SrteLabeStack->LabelStackIndex), std::tuple(label, stickIndex));
    const TNQ_BINDING_SID_CB_S* sid = Ctx().lsps.bindingSids.Find(kBindingSid);
    ASSERT_TRUE(sid);
    EXPECT_EQ(sid->LabelState, TNQ_LABEL_STATUS_READY);
    EXPECT_EQ(labelAgent.Labels(), (std::vector<uint32_t>{kBindingSid, label}));
}

// The standby learns no MTU of an SR-TE or SRv6 LSP, which has no out-segment to carry it, and a new master gives
// it its tunnel's: the engines get each stack with that MTU until TEM smooths the LSP's own in.
TEST_F(SegmentRoutingWithStandby, ANewMasterSendsTheEnginesSrStacksWithTheirTunnelsMtuUntilTemsSmoothing) {
    constexpr uint32_t kLspMtu = 1500;  // as TEM gives each LSP
    constexpr uint32_t kTunnelMtu = 1400;
    std::vector<Tunnel> tunnels;
    std::vector<TNQ_LSP_KEY_S> keys;
    for (Tunnel tunnel : {SrTeTunnel(1), Ipv6SrTeTunnel(2), SrhTunnel(3)}) {
        tunnel.mtu = kTunnelMtu;
        tunnels.push_back(tem.Add(tunnel).Up(1, 0));
        keys.push_back(LspOf(tunnels.back(), 1));
    }
    AddSrTeLsp(keys[0], {16001, 16002});
    AddSrTeLsp(keys[1], {16003});
    AddSrhLsp(keys[2], 2);
    // A tunnel's MTU comes with its update, which names its LSPs.
    tem.Update(tunnels);
    Settle();
    ASSERT_THAT(StackMtus(), ElementsAre(kLspMtu, kLspMtu, kLspMtu));

    const Link temRequests{.from = tem.id};
    bus.Hold(temRequests);
    Failover();
    Advance(10s);
    EXPECT_THAT(StackMtus(), ElementsAre(kTunnelMtu, kTunnelMtu, kTunnelMtu)) << "before TEM's smoothing";
    bus.Resume(temRequests);
    Settle();
    Advance(60s);
    EXPECT_THAT(StackMtus(), ElementsAre(kLspMtu, kLspMtu, kLspMtu));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// How the standby, or the new master before TEM's smoothing, learns the MTU of the tunnels of SR-TE and SRv6
// LSPs. A tunnel's MTU comes in TEM's updates of it; 0 is no MTU, or no update.
struct TunnelMtuCase {
    const char* name;
    uint32_t beforeTheLsps;
    uint32_t withTheLsps;     // in the update that names them
    bool standbyAnew;         // the standby starts again, and has it all from the master's batch
    uint32_t onTheNewMaster;  // before its smoothing
    uint32_t atTheEngines;    // before TEM's smoothing
};

std::ostream& operator<<(std::ostream& out, const TunnelMtuCase& c) { return out << c.name; }

class SrStacksOfANewMaster : public SegmentRoutingWithStandby, public testing::WithParamInterface<TunnelMtuCase> {
protected:
    SrStacksOfANewMaster() { StartRouteManagers(); }
};

// The standby learns no MTU of an SR LSP, and gives it its tunnel's as it learns either: the new master's
// engines get each stack with the tunnel's latest MTU, and a tunnel that had none gives its first to the LSPs
// that have none. TEM's smoothing then gives each LSP its own.
TEST_P(SrStacksOfANewMaster, HaveTheirTunnelsLatestMtuUntilTemsSmoothing) {
    const TunnelMtuCase& given = GetParam();
    constexpr uint32_t kLspMtu = 1500;  // as TEM gives each LSP
    std::vector<Tunnel> tunnels;
    for (const Tunnel& tunnel : {SrTeTunnel(1), Ipv6SrTeTunnel(2), SrhTunnel(3)}) tunnels.push_back(tem.Add(tunnel));
    const auto update = [&](uint32_t mtu) {
        for (Tunnel& tunnel : tunnels) tunnel.mtu = mtu;
        tem.Update(tunnels);
        Settle();
    };
    if (given.beforeTheLsps != 0) update(given.beforeTheLsps);
    AddSrTeLsp(LspOf(tunnels[0], 1), {16001, 16002});
    AddSrTeLsp(LspOf(tunnels[1], 1), {16003});
    AddSrhLsp(LspOf(tunnels[2], 1), 2);
    for (Tunnel& tunnel : tunnels) tunnel = tunnel.Up(1, 0);
    update(given.withTheLsps);
    if (given.standbyAnew) {
        LoseStandby();
        StartStandby();
        Advance(10s);
    }
    ASSERT_THAT(StackMtus(), ElementsAre(kLspMtu, kLspMtu, kLspMtu));

    // TEM's smoothing is held once it has begun, and TEM's single updates pass it.
    const std::vector<Link> smoothing{{.from = tem.id, .type = MSG_TNQI_BATCH_UPDATE},
                                      {.from = tem.id, .type = MSG_TNQI_BATCH_UPDATE_END}};
    for (const Link& link : smoothing) bus.Hold(link);
    Failover();
    Advance(10s);
    if (given.onTheNewMaster != 0) update(given.onTheNewMaster);
    const uint32_t expected = given.atTheEngines;
    EXPECT_THAT(StackMtus(), ElementsAre(expected, expected, expected)) << "before TEM's smoothing";
    for (const Link& link : smoothing) bus.Resume(link);
    Settle();
    Advance(60s);
    EXPECT_THAT(StackMtus(), ElementsAre(kLspMtu, kLspMtu, kLspMtu));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SrStacksOfANewMaster,
                         testing::Values(TunnelMtuCase{"TheTunnelsMtuBeforeItsLsps", 1400, 1400, false, 0, 1400},
                                         TunnelMtuCase{"ALowerMtuAfterTheLsps", 1400, 1300, false, 0, 1300},
                                         TunnelMtuCase{"TheFirstMtuAfterTheLsps", 0, 1400, false, 0, 1400},
                                         TunnelMtuCase{"AllFromTheBatch", 0, 1300, true, 0, 1300},
                                         TunnelMtuCase{"TheFirstMtuOnTheNewMaster", 0, 0, false, 1400, 1400}),
                         [](const auto& info) { return std::string(info.param.name); });

// No message of TEM's carries a stick label's MTU, and a stick label has no tunnel to take one from: its stack
// has none at the engines, from the master or from a new master, before TEM's smoothing or after it.
TEST_F(SegmentRoutingWithStandby, AStickLabelsStackHasNoMtuFromEitherMaster) {
    AddStickLabel(kOwnStickLabel, kPlspId, {100, 200});
    AddStickLabel(0, kPlspId + 1, {300});
    Advance(10s);
    ASSERT_THAT(StackMtus(), ElementsAre(0U, 0U));

    const Link temRequests{.from = tem.id};
    bus.Hold(temRequests);
    Failover();
    Advance(10s);
    EXPECT_THAT(StackMtus(), ElementsAre(0U, 0U)) << "before TEM's smoothing";
    bus.Resume(temRequests);
    Settle();
    Advance(60s);
    EXPECT_THAT(StackMtus(), ElementsAre(0U, 0U));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The switchover comes while a stick label waits for its grant, and while the releases of a binding SID and
// of an SR-TE LSP wait for the standby's answers: the new master has the releases, TEM's smoothing brings the
// stick label back, and what was confirmed before keeps its label and indexes.
TEST_F(SegmentRoutingWithStandby, ASwitchoverWhileAGrantAndTheStandbysAnswersAreAwaitedLosesNothing) {
    const Tunnel kept = tem.Add(SrTeTunnel(1, kBindingSid));
    const TNQ_LSP_KEY_S keptLsp = LspOf(kept, 1);
    AddSrTeLsp(keptLsp, {16001, 16002});
    AddStickLabel(0, kPlspId, {100, 200});
    const Tunnel going = tem.Add(SrTeTunnel(2, kBindingSid + 1));
    const TNQ_LSP_KEY_S goingLsp = LspOf(kept, 2);
    AddSrTeLsp(goingLsp, {16003});
    Advance(10s);
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const uint32_t stick = tem.StickLabels().at(kPlspId).label;
    const uint32_t stackIndex = Ctx().lsps.byKey.Find(keptLsp)->SrteLabeStack->LabelStackIndex;
    const uint32_t stickIndex = StickLabelOf(kPlspId)->SrteLabeStack->LabelStackIndex;

    bus.Hold(labelAnswers);
    bus.Hold(standbyAnswers);
    AddStickLabel(0, kPlspId + 1, {300});
    ASSERT_EQ(StickLabelOf(kPlspId + 1)->StickLabelStatus, TNQ_LABEL_STATUS_APPLY);
    tem.Delete(going);
    DeleteSrLsp(goingLsp);
    ASSERT_EQ(Ctx().lsps.bindingSids.Find(kBindingSid + 1)->LabelState, TNQ_LABEL_STATUS_REP_SENT);
    ASSERT_TRUE(Ctx().lsps.byKey.Find(goingLsp)->SrteLabeStack->IsWaitintSlaveDelRsp);

    Switchover();
    bus.Resume(standbyAnswers);
    bus.Resume(labelAnswers);
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    const TNQ_LSP_CB_S* lsp = Ctx().lsps.byKey.Find(keptLsp);
    ASSERT_TRUE(lsp && lsp->SrteLabeStack);
    EXPECT_EQ(lsp->SrteLabeStack->LabelStackIndex, stackIndex);
    EXPECT_FALSE(Ctx().lsps.byKey.Find(goingLsp));
    const TNQ_STICK_LABEL_CB_S* first = StickLabelOf(kPlspId);
    ASSERT_TRUE(first && first->SrteLabeStack);
    EXPECT_EQ(std::tuple(first->StickLabel, first->SrteLabeStack->LabelStackIndex), std::tuple(stick, stickIndex));
    const TNQ_STICK_LABEL_CB_S* late = StickLabelOf(kPlspId + 1);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->StickLabelStatus, TNQ_LABEL_STATUS_READY);
    EXPECT_EQ(tem.StickLabels().at(kPlspId + 1).label, late->StickLabel) << "TEM was told the label";
    EXPECT_EQ(Ctx().lsps.bindingSids.Find(kBindingSid)->LabelState, TNQ_LABEL_STATUS_READY);
    EXPECT_FALSE(Ctx().lsps.bindingSids.Find(kBindingSid + 1));
    EXPECT_THAT(labelAgent.Labels(), ElementsAre(kBindingSid, stick, late->StickLabel));
    EXPECT_EQ(engine.tables.labelStacks.size(), 3U);
}

// The releases of a binding SID and of a stick label wait for answers that are lost, and the master is
// demoted: the new master took them, so its batch brings neither back. Once the first board is master again,
// the binding SID goes to the next tunnel that claims it, and the stick label's entries are gone.
TEST_F(SegmentRoutingWithStandby, ReleasesLeftWaitingByADemotedMasterHoldNothingOnceItIsMasterAgain) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(1, kBindingSid));
    AddStickLabel(kOwnStickLabel, kPlspId, {100, 200});
    Advance(10s);
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const ControlBoard* first = &Master();

    bus.Drop({.from = Standby().id, .interface = Interface::Tnqhai, .type = uint8_t{MSG_TNQHAI_REAL_UPDATE_SYNC}}, 10);
    tem.Delete(tunnel);
    DeleteStickLabel(kPlspId);
    ASSERT_EQ(Ctx().lsps.bindingSids.Find(kBindingSid)->LabelState, TNQ_LABEL_STATUS_REP_SENT);
    ASSERT_EQ(StickLabelOf(kPlspId)->StickLabelStatus, TNQ_LABEL_STATUS_REP_SENT);

    Switchover();
    Advance(60s);
    const LspStore& demoted = ContextOf(Standby()).lsps;
    EXPECT_TRUE(demoted.bindingSids.Empty());
    EXPECT_TRUE(demoted.stickLabelsByPlspId.Empty());
    EXPECT_TRUE(demoted.stickLabelsByLabel.Empty());
    Switchover();
    Advance(60s);
    ASSERT_EQ(&Master(), first);
    EXPECT_TRUE(engine.tables.srTeIlms.empty());
    EXPECT_TRUE(engine.tables.labelStacks.empty());

    const Tunnel next = tem.Add(SrTeTunnel(2, kBindingSid));
    Advance(10s);
    EXPECT_TRUE(labelAgent.Holds(kBindingSid));
    ASSERT_TRUE(engine.tables.bindingSids.Find(kBindingSid));
    EXPECT_EQ(engine.tables.bindingSids.Find(kBindingSid)->uiTunnelId, next.ftId);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The release of an IPv6-keyed SR-TE LSP waits for an answer that is lost, and the master is demoted. The new
// master is given the LSP again; once the first board is master again, the engines hold its stack.
TEST_F(SegmentRoutingWithStandby, AnIpv6SrTeLspLeftWaitingByADemotedMasterIsHeldAgainWhenTemAddsItAnew) {
    const Tunnel tunnel = tem.Add(Ipv6SrTeTunnel(2));
    const TNQ_LSP_KEY_S key = LspOf(tunnel, 1);
    AddSrTeLsp(key, {16001, 16002});
    Advance(10s);
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const ControlBoard* first = &Master();

    bus.Drop(standbyAnswers, 10);
    DeleteSrLsp(key);
    ASSERT_TRUE(engine.tables.labelStacks.empty());
    Switchover();
    Advance(60s);
    EXPECT_FALSE(ContextOf(Standby()).lsps.ipv6ByKey.Find(key));
    AddSrTeLsp(key, {16001, 16002});
    Advance(10s);
    Switchover();
    Advance(60s);
    ASSERT_EQ(&Master(), first);
    EXPECT_EQ(engine.tables.labelStacks.size(), 1U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// ---- SR-TE LSPs ----

// The standby never heard of the grant, so the new master learns the label from TEM's smoothing; it is
// still the label agent's, which must neither age it nor keep it after the delete.
TEST_F(SegmentRoutingWithStandby, AStickLabelThatASwitchoverLostStaysTheLabelAgentsOnceTemBringsItBack) {
    bus.Drop({.from = Master().id, .interface = Interface::Tnqhai, .type = uint8_t{MSG_TNQHAI_REAL_UPDATE}}, 10);
    AddStickLabel(0, kPlspId, {100, 200});
    const uint32_t label = tem.StickLabels().at(kPlspId).label;
    ASSERT_NE(label, 0U);
    EXPECT_FALSE(ContextOf(Standby()).lsps.stickLabelsByPlspId.Find(kPlspId));

    // The agent asks the new master to smooth at once; that waits for TEM's smoothing, which brings the
    // label back, so that the agent does not age it meanwhile.
    const size_t smoothings = labelAgent.smoothings;
    Failover();
    Advance(60s);
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->StickLabel, label);
    EXPECT_EQ(labelAgent.smoothings, smoothings + 2) << "both pools";
    EXPECT_TRUE(labelAgent.Holds(label));
    labelAgent.RequestSmoothing();
    Settle();
    EXPECT_TRUE(labelAgent.Holds(label));

    DeleteStickLabel(kPlspId);
    Advance(10s);
    EXPECT_FALSE(StickLabelOf(kPlspId));
    EXPECT_FALSE(labelAgent.Holds(label));
    EXPECT_TRUE(engine.tables.srTeIlms.empty());
}

// ---- A stick label that the master lost while TEM is away ----

// How the master comes to lack the block of a granted stick label.
enum class Loss { Failover, SoftReset };

std::ostream& operator<<(std::ostream& out, Loss loss) {
    return out << (loss == Loss::Failover ? "Failover" : "SoftReset");
}

// The standby never heard of the grant, or the database never took its record.
class AStickLabelThatTheMasterLost : public SegmentRoutingWithStandby, public testing::WithParamInterface<Loss> {
protected:
    AStickLabelThatTheMasterLost() : SegmentRoutingWithStandby(::SoftReset::Supported) {}

    zok::BackupDatabase& Database() { return Master().Platform().Service<zok::BackupDatabase>(); }

    uint32_t Grant() {
        bus.Drop({.from = Master().id, .interface = Interface::Tnqhai, .type = uint8_t{MSG_TNQHAI_REAL_UPDATE}}, 10);
        Database().faults.refuseWrites = true;
        AddStickLabel(0, kPlspId, {100, 200});
        Database().faults.refuseWrites = false;
        return tem.StickLabels().at(kPlspId).label;
    }

    void Lose() {
        if (GetParam() == Loss::Failover) return Failover();
        SoftReset();
    }
};

// TEM is away when the new master's guard on its producers runs out, and gives the label back only when it
// returns: until then the agent must not age it, or it could grant it to another object while the stick label
// forwards on it.
TEST_P(AStickLabelThatTheMasterLost, StaysTheLabelAgentsWhenTemReturnsLate) {
    const uint32_t label = Grant();
    ASSERT_NE(label, 0U);
    const Link fromTem{.from = tem.id};
    tem.Stop();
    haAgent.SetUnavailable(tem.id);
    bus.Hold(fromTem);
    Lose();
    Advance(30s);
    EXPECT_FALSE(StickLabelOf(kPlspId));
    EXPECT_TRUE(labelAgent.Holds(label)) << "aged before TEM could give it back";

    bus.Resume(fromTem);
    haAgent.SetAvailable(tem.id);
    tem.Restart();
    Advance(60s);
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->StickLabel, label);
    EXPECT_TRUE(labelAgent.Holds(label));
    labelAgent.RequestSmoothing();
    Settle();
    EXPECT_TRUE(labelAgent.Holds(label));

    DeleteStickLabel(kPlspId);
    Advance(10s);
    EXPECT_FALSE(labelAgent.Holds(label));
}

// A TEM that has gone for good gives nothing back: the agent ages the label once TEM's PID goes, and holds
// no label that nothing uses.
TEST_P(AStickLabelThatTheMasterLost, GoesBackToTheLabelAgentWhenTemGoesForGood) {
    const uint32_t label = Grant();
    ASSERT_NE(label, 0U);
    tem.Stop();
    haAgent.SetUnavailable(tem.id);
    bus.Hold({.from = tem.id});
    Lose();
    Advance(30s);
    EXPECT_TRUE(labelAgent.Holds(label));

    config.Withdraw(cfgi::kTem, tem.id);
    Advance(10s);
    EXPECT_FALSE(StickLabelOf(kPlspId));
    EXPECT_FALSE(labelAgent.Holds(label));
}

INSTANTIATE_TEST_SUITE_P(Losses, AStickLabelThatTheMasterLost, testing::Values(Loss::Failover, Loss::SoftReset),
                         testing::PrintToStringParamName());

// A restarted agent relearns its pool from what is live when it asks, and meanwhile grants what was not listed.
// A stick label given up then is released before the pool's end; after the end the agent may have granted the
// label again, and the release, which names no version, would free that grant.
TEST_F(SegmentRoutingWithStandby, AStickLabelGivenUpWhileTheAgentRelearnsItsPoolIsNotFreedUnderAnotherLsp) {
    AddStickLabel(0, kPlspId, {100});
    const uint32_t label = tem.StickLabels().at(kPlspId).label;
    ASSERT_NE(label, 0U);

    // The begin gets through, and the listing is held up behind it.
    bus.CongestAfter(labelAgent, 1);
    labelAgent.Restart();
    Settle();
    rsvp.AskToConnect(Many(Transit, 1));
    Settle();
    tem.DeleteStickLabel(kPlspId);
    Settle();
    bus.Decongest(labelAgent);
    Settle();
    EXPECT_FALSE(StickLabelOf(kPlspId));
    ASSERT_EQ(rsvp.Lsps().size(), 1U);
    const auto& lsp = rsvp.Lsps().begin()->second;
    ASSERT_EQ(lsp.code, AnswerCode::Success);
    ASSERT_EQ(lsp.inLabel, label) << "the agent grants the given-up label again";
    EXPECT_TRUE(labelAgent.Holds(lsp.inLabel));
    EXPECT_EQ(labelAgent.Labels(), std::vector{lsp.inLabel});
}

TEST_F(SegmentRouting, AnSrTeLspKeepsTemsStackUntilTemDeletesIt) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(1));
    const TNQ_LSP_KEY_S key = LspOf(tunnel, 1);
    AddSrTeLsp(key, {16001, 16002, 16003});
    AddSrTeLsp(key, {16001});
    EXPECT_THAT(Codes(tem.srAnswers), ElementsAre(1, 1));
    const TNQ_LSP_CB_S* lsp = Ctx().lsps.byKey.Find(key);
    ASSERT_TRUE(lsp && lsp->SrteLabeStack);
    EXPECT_EQ(lsp->SrteLabeStack->LabelNum, 3) << "an LSP that is here stays as it is";
    ASSERT_EQ(engine.tables.labelStacks.size(), 1U);
    const fesi::SrTeLabelStack stack = engine.tables.labelStacks.All().front();
    EXPECT_EQ(std::tuple(stack.uiNhlfeID, stack.ucLabelNum, stack.labels[2]),
              std::tuple(lsp->SrteLabeStack->LabelStackIndex, 3, 16003));

    DeleteSrLsp(key);
    EXPECT_FALSE(Ctx().lsps.byKey.Find(key));
    EXPECT_TRUE(engine.tables.labelStacks.empty());
}

// The remote label is the SR-TE tunnel's, and each of its LSPs' stacks carries it to the engines. When TEM changes
// it, the engines get it in the stacks of the primary and the hot-standby LSP, and of an LSP that no slot holds.
TEST_F(SegmentRouting, ANewRemoteLabelOfATunnelReachesTheStackOfEachOfItsLsps) {
    Tunnel tunnel = tem.Add(SrTeTunnel(1));
    AddSrTeLsp(LspOf(tunnel, 1), {16001});
    tem.AddSrLsp({.key = LspOf(tunnel, 2), .labels = {16002}, .role = IF_TNQI_LSP_ROLE_SECONDARY});
    AddSrTeLsp(LspOf(tunnel, 3), {16003});
    const auto remoteLabels = [&] {
        std::vector<uint32_t> labels;
        for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All()) labels.push_back(stack.uiRemoteLabel);
        return labels;
    };
    for (uint32_t remoteLabel : {30'001U, 30'002U}) {
        tunnel.moreTlvs = Compose([&](TlvWriter& out) {
            out.AddTlv(TLV_TNQI_SRTE_EXT_INFO, tnqi::SrTeExtInfo{remoteLabel, 0, 0});
        });
        tunnel = tunnel.Up(1, 2);
        tem.Update(tunnel);
        Settle();
        EXPECT_THAT(remoteLabels(), ElementsAre(remoteLabel, remoteLabel, remoteLabel)) << remoteLabel;
    }
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// So also when no slot holds an LSP with a stack, as while the tunnel is down or names LSPs still to come.
TEST_F(SegmentRouting, ANewRemoteLabelReachesTheStacksWhenNoSlotHoldsAnSrTeLsp) {
    Tunnel tunnel = tem.Add(SrTeTunnel(1));
    AddSrTeLsp(LspOf(tunnel, 1), {16001});
    AddSrTeLsp(LspOf(tunnel, 3), {16003});
    for (const Tunnel& update : {tunnel, tunnel.Up(4)}) {
        const uint32_t remoteLabel = update.up ? 30'002U : 30'001U;
        Tunnel labelled = update;
        labelled.moreTlvs = Compose([&](TlvWriter& out) {
            out.AddTlv(TLV_TNQI_SRTE_EXT_INFO, tnqi::SrTeExtInfo{remoteLabel, 0, 0});
        });
        tem.Update(labelled);
        Settle();
        std::vector<uint32_t> labels;
        for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All()) labels.push_back(stack.uiRemoteLabel);
        EXPECT_THAT(labels, ElementsAre(remoteLabel, remoteLabel)) << remoteLabel;
    }
}

TEST_F(SegmentRouting, AnSrTeLspWithoutItsTunnelIsNotAnswered) {
    AddSrTeLsp(LspOf(SrTeTunnel(1), 1), {16001});
    EXPECT_THAT(Codes(tem.srAnswers), IsEmpty());
    EXPECT_TRUE(Ctx().lsps.byKey.Empty());
}

TEST_F(SegmentRouting, ADeletedTunnelTakesItsLabelDownLspsWithItInBothKeyForms) {
    const Tunnel ipv6 = Ipv6SrTeTunnel(2);
    for (const Tunnel& wanted : {SrTeTunnel(1), ipv6}) {
        SCOPED_TRACE(wanted.key.IsIpv6() ? "IPv6" : "IPv4");
        const Tunnel tunnel = tem.Add(wanted);
        const TNQ_LSP_KEY_S key = AddLabelDownLsp(tunnel, 9);
        const TNQ_LSP_CB_S* lsp = Ctx().lsps.TreeFor(key).Find(key);
        ASSERT_TRUE(lsp && lsp->SrteLabeStack);
        EXPECT_TRUE(lsp->SrteLabeStack->IsLabelDown);
        EXPECT_EQ(lsp->LspState, TNQ_LSP_DOWN);

        tem.Delete(tunnel);
        Settle();
        EXPECT_FALSE(Ctx().lsps.TreeFor(key).Find(key));
        EXPECT_TRUE(engine.tables.labelStacks.empty());
    }
}

// An SR-TE LSP that TEM no longer names is marked by the aging after one smoothing and goes with the next, in
// either key form, and counts once among TEM's aged objects. An IPv6 one keeps its smooth version and mark in
// its control block, not in its stack: judged by its stack's as well, it was only marked a second time and
// stayed past the second smoothing.
TEST_F(SegmentRouting, AnSrTeLspThatTemNoLongerNamesGoesWithTheSecondSmoothingInBothKeyForms) {
    const Tunnel ipv6 = Ipv6SrTeTunnel(2);
    for (const Tunnel& wanted : {SrTeTunnel(1), ipv6}) {
        SCOPED_TRACE(wanted.key.IsIpv6() ? "IPv6" : "IPv4");
        const Tunnel tunnel = tem.Add(wanted);
        const TNQ_LSP_KEY_S kept = LspOf(tunnel, 1);
        const TNQ_LSP_KEY_S lost = LspOf(tunnel, 2);
        AddSrTeLsp(kept, {16001});
        AddSrTeLsp(lost, {16002, 16003});
        tem.ForgetSrLsp(lost);
        tem.Register();
        Advance(10s);
        EXPECT_TRUE(Ctx().lsps.TreeFor(lost).Find(lost)) << "only marked by the first";
        const uint32_t aged = Ctx().peers.tem.counters.agedObjects;
        tem.Register();
        Advance(10s);
        EXPECT_FALSE(Ctx().lsps.TreeFor(lost).Find(lost));
        EXPECT_EQ(Ctx().peers.tem.counters.agedObjects, aged + 1) << "the one LSP is counted once";
        EXPECT_TRUE(Ctx().lsps.TreeFor(kept).Find(kept));
        ASSERT_EQ(engine.tables.labelStacks.size(), 1U);
        EXPECT_EQ(engine.tables.labelStacks.All().front().labels[0], 16001U);
        tem.Delete(tunnel);
        Settle();
    }
}

// The standby keeps a tunnel's LSPs in trees of their own, and a promoted standby ages no LSP that is down:
// so the tunnel's delete takes them off the standby too, also when TEM adds the tunnel again.
TEST_F(SegmentRoutingWithStandby, ADeletedTunnelTakesItsSrTeLspsOffTheStandbyToo) {
    const Tunnel ipv6 = Ipv6SrTeTunnel(2);
    for (const Tunnel& wanted : {SrTeTunnel(1), ipv6}) {
        SCOPED_TRACE(wanted.key.IsIpv6() ? "IPv6" : "IPv4");
        const Tunnel tunnel = tem.Add(wanted);
        const TNQ_LSP_KEY_S up = LspOf(tunnel, 8);
        AddSrTeLsp(up, {16001});
        const TNQ_LSP_KEY_S down = AddLabelDownLsp(tunnel, 9);
        const LspStore& standby = ContextOf(Standby()).lsps;
        ASSERT_TRUE(standby.TreeFor(down).Find(down));

        tem.Delete(tunnel);
        Settle();
        for (const TNQ_LSP_KEY_S& key : {up, down}) EXPECT_FALSE(standby.TreeFor(key).Find(key));
        tem.Add(wanted);
    }
    ExpectNoStackAfterASwitchover();
}

// TEM reports an LSP down and deletes it, but the delete is lost; it adds the LSP again, here with another stack,
// and is answered with success. The add makes the LSP anew, up and with the new stack, on both boards: left as it
// was, it stayed down with its old labels, which TEM's aging passes over, so that once TEM had let it go again
// without a word its stack stayed on the engines for good.
TEST_F(SegmentRoutingWithStandby, AnLspThatTemAddsAgainAfterReportingItDownIsMadeAnew) {
    const Tunnel ipv6 = Ipv6SrTeTunnel(2);
    for (const Tunnel& wanted : {SrTeTunnel(1), ipv6}) {
        SCOPED_TRACE(wanted.key.IsIpv6() ? "IPv6" : "IPv4");
        const Tunnel tunnel = tem.Add(wanted);
        const TNQ_LSP_KEY_S key = AddLabelDownLsp(tunnel, 1);
        tem.ForgetSrLsp(key);
        tem.srAnswers.clear();
        AddSrTeLsp(key, {16003});
        EXPECT_THAT(Codes(tem.srAnswers), ElementsAre(1));
        for (const TNQ_LOCAL_S* board : {&std::as_const(Ctx()), &std::as_const(ContextOf(Standby()))}) {
            const TNQ_LSP_CB_S* lsp = board->lsps.TreeFor(key).Find(key);
            ASSERT_TRUE(lsp && lsp->SrteLabeStack);
            EXPECT_FALSE(lsp->SrteLabeStack->IsLabelDown);
            EXPECT_THAT(lsp->SrteLabeStack->Labels(), ElementsAre(SrTeLabel{16003, 1}));
        }
        EXPECT_EQ(Ctx().lsps.TreeFor(key).Find(key)->LspState, TNQ_LSP_UP);
        ASSERT_EQ(engine.tables.labelStacks.size(), 1U);
        EXPECT_EQ(engine.tables.labelStacks.All().front().labels[0], 16003U);

        tem.ForgetSrLsp(key);
        for (int smoothing = 0; smoothing < 2; ++smoothing) {
            tem.Register();
            Advance(10s);
        }
        EXPECT_FALSE(Ctx().lsps.TreeFor(key).Find(key));
        EXPECT_TRUE(engine.tables.labelStacks.empty());
        tem.Delete(tunnel);
        Settle();
    }
    ExpectNoStackAfterASwitchover();
}

// TEM adds an LSP to a tunnel with a label-down LSP and deletes it again before its backup goes out, having
// deleted the label-down LSP first or not.
// - Deleted first, its delete is not yet packed for the standby. The add takes away the tunnel's label-down
//   LSPs, but one whose delete waits for the standby is left to the standby's answer: taken at once, its
//   release could no longer be packed, and the standby would not hear of the add either.
// - Not deleted, the release stands in for the add's backup, from which the standby would have taken the
//   label-down LSP away itself. The master takes it away and tells the standby so.
// Either way a label-down LSP kept on the standby would, once promoted, put the stack back on the engines for
// good, as TEM names no LSP that is down.
struct LabelDownAddCase {
    const char* name;
    bool deleteTheLabelDownLspFirst;
};

std::ostream& operator<<(std::ostream& out, const LabelDownAddCase& c) { return out << c.name; }

class ALabelDownLspAndAnAddDeletedAtOnce : public SegmentRoutingWithStandby,
                                           public testing::WithParamInterface<LabelDownAddCase> {};

TEST_P(ALabelDownLspAndAnAddDeletedAtOnce, LeaveNeitherOnTheMasterNorOnTheStandby) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(1));
    const TNQ_LSP_KEY_S down = AddLabelDownLsp(tunnel, 1);
    const TNQ_LSP_KEY_S next = LspOf(tunnel, 2);
    const LspStore& standby = ContextOf(Standby()).lsps;
    ASSERT_TRUE(standby.byKey.Find(down));

    if (GetParam().deleteTheLabelDownLspFirst) tem.DeleteSrLsp(down);
    tem.AddSrLsp({.key = next, .labels = {16003}});
    tem.DeleteSrLsp(next);
    Settle();
    for (const LspStore* lsps : {&std::as_const(Ctx().lsps), &standby}) {
        EXPECT_FALSE(lsps->byKey.Find(down));
        EXPECT_FALSE(lsps->byKey.Find(next));
    }
    ExpectNoStackAfterASwitchover();
}

INSTANTIATE_TEST_SUITE_P(Cases, ALabelDownLspAndAnAddDeletedAtOnce,
                         testing::Values(LabelDownAddCase{"WhoseDeleteWaitsForTheStandby", true},
                                         LabelDownAddCase{"TakenAwayByTheAdd", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// TEM deletes a label-down LSP while a new standby's batch has yet to begin. The release reaches the standby
// first, but its answer comes back only after the batch has begun: a batch that carried the LSP, whose delete
// waits for that answer, gave the standby a copy that nothing takes away, and once promoted it would put the
// stack back on the engines for good, as TEM names no LSP that is down.
TEST_F(SegmentRouting, ABatchLeavesOutAnSrTeLspWhoseDeleteWaitsForTheStandby) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(1));
    const TNQ_LSP_KEY_S down = AddLabelDownLsp(tunnel, 1);

    ASSERT_NO_FATAL_FAILURE(DeleteAsANewStandbyStartsItsBatch(down));
    for (const LspStore* lsps : {&std::as_const(Ctx().lsps), &std::as_const(ContextOf(Standby()).lsps)}) {
        EXPECT_FALSE(lsps->byKey.Find(down));
    }
    ExpectNoStackAfterASwitchover();
}

// The same race for an SRv6 LSP, whose delete also waits for the standby's answer: a copy in the batch would
// stay on the standby, which once promoted would put the SID stack back on the engines until TEM's smoothing.
TEST_F(SegmentRouting, ABatchLeavesOutAnSrv6LspWhoseDeleteWaitsForTheStandby) {
    Tunnel wanted = SrTeTunnel(1);
    wanted.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, 1, {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
    wanted.type = TNQ_TNNL_TYPE_SRH;
    const TNQ_LSP_KEY_S key = LspOf(tem.Add(wanted), 1);
    AddSrhLsp(key, 2);

    ASSERT_NO_FATAL_FAILURE(DeleteAsANewStandbyStartsItsBatch(key));
    for (const LspStore* lsps : {&std::as_const(Ctx().lsps), &std::as_const(ContextOf(Standby()).lsps)}) {
        EXPECT_FALSE(lsps->ipv6ByKey.Find(key));
    }
    Switchover();
    Settle();
    EXPECT_TRUE(engine.tables.sidStacks.empty()) << "before TEM's smoothing";
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_TRUE(engine.tables.sidStacks.empty());
}

// TEM deletes an SR-TE LSP while the standby has yet to answer its release, and the aging after TEM's next
// smoothing meets the LSP. TEM's aging, which marks the LSP in one smoothing and takes it in the next, tells the
// standby with a release that wants no answer, which stands in for the one that waits. The walk that takes the
// SR-TE LSPs left without a tunnel, once TEM has deleted the tunnel too, and the aging of a tunnel that TEM no
// longer names, which takes the tunnel's LSPs with it, tell the standby nothing, and leave the LSP to the
// standby's answer: taken at once, its cross-connect index went to TEM's next LSP, and the release, sent again
// and packed by that index, took the next LSP off both boards while its stack stayed on the engines. A soft reset
// before lets the master hand out the indexes below the one that the LSP keeps, so that the next LSP after those
// takes its index once it is free. An SRv6 LSP's delete waits for the standby in the same way, and its stack
// must go the same way; a soft reset keeps no SRv6 LSP to order the indexes by, so there the next LSP only shows
// that nothing else is taken.
enum class TheTunnel : uint8_t { Stays, IsDeleted, IsForgotten };

struct WaitingDeleteCase {
    const char* name;
    bool srv6;
    TheTunnel tunnel;
    int smoothings;
};

std::ostream& operator<<(std::ostream& out, const WaitingDeleteCase& c) { return out << c.name; }

class AnSrLspWhoseDeleteWaitsForTheStandby : public SegmentRoutingWithStandby,
                                             public testing::WithParamInterface<WaitingDeleteCase> {
protected:
    AnSrLspWhoseDeleteWaitsForTheStandby() : SegmentRoutingWithStandby(::SoftReset::Supported) {}

    Tunnel TunnelOf(uint16_t n) const { return GetParam().srv6 ? SrhTunnel(n) : SrTeTunnel(n); }

    void AddLsp(const TNQ_LSP_KEY_S& key, uint32_t label) {
        if (GetParam().srv6) return AddSrhLsp(key, 2);
        AddSrTeLsp(key, {label});
    }

    size_t StacksAtEngine() const {
        return GetParam().srv6 ? engine.tables.sidStacks.size() : engine.tables.labelStacks.size();
    }
};

TEST_P(AnSrLspWhoseDeleteWaitsForTheStandby, IsLeftByTheAgingToTheStandbysAnswer) {
    const Tunnel first = tem.Add(TunnelOf(1));
    const Tunnel second = tem.Add(TunnelOf(2));
    const TNQ_LSP_KEY_S below = LspOf(second, 2);
    const TNQ_LSP_KEY_S deleted = LspOf(first, 1);
    const TNQ_LSP_KEY_S next = LspOf(second, 1);
    const auto xcIndexOf = [&](const TNQ_LSP_KEY_S& key) {
        const TNQ_LSP_CB_S* lsp = Ctx().lsps.TreeFor(key).Find(key);
        return lsp ? lsp->LspXcIndex : 0;
    };
    AddLsp(below, 16001);
    AddLsp(deleted, 16002);
    if (!GetParam().srv6) {
        DeleteSrLsp(below);
        SoftReset();
        Advance(60s);
        AddLsp(below, 16001);
        ASSERT_NE(xcIndexOf(below), 0U);
        ASSERT_LT(xcIndexOf(below), xcIndexOf(deleted));
    }

    bus.Hold(standbyAnswers);
    tem.DeleteSrLsp(deleted);
    if (GetParam().tunnel == TheTunnel::IsDeleted) tem.Delete(first);
    if (GetParam().tunnel == TheTunnel::IsForgotten) tem.Forget(first);
    Settle();
    for (int smoothing = 0; smoothing < GetParam().smoothings; ++smoothing) {
        tem.Register();
        Settle();
    }
    if (GetParam().tunnel != TheTunnel::Stays) {
        EXPECT_NE(xcIndexOf(deleted), 0U) << "taken before the standby answered";
    }
    AddLsp(next, 16003);
    bus.Resume(standbyAnswers);
    Settle();
    Advance(60s);

    for (const LspStore* store : {&std::as_const(Ctx().lsps), &std::as_const(ContextOf(Standby()).lsps)}) {
        EXPECT_FALSE(store->TreeFor(deleted).Find(deleted));
        EXPECT_TRUE(store->TreeFor(next).Find(next));
    }
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Switchover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_EQ(StacksAtEngine(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnSrLspWhoseDeleteWaitsForTheStandby,
                         testing::Values(WaitingDeleteCase{"WithoutItsTunnel", false, TheTunnel::IsDeleted, 1},
                                         WaitingDeleteCase{"WithItsTunnelAged", false, TheTunnel::IsForgotten, 1},
                                         WaitingDeleteCase{"UnnamedInTwoSmoothings", false, TheTunnel::Stays, 2},
                                         WaitingDeleteCase{"Srv6WithoutItsTunnel", true, TheTunnel::IsDeleted, 1},
                                         WaitingDeleteCase{"Srv6WithItsTunnelAged", true, TheTunnel::IsForgotten, 1},
                                         WaitingDeleteCase{"Srv6UnnamedInTwoSmoothings", true, TheTunnel::Stays, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Between the start of a batch and its answer the master backs nothing up as it happens, though a release still
// waits for the standby. TEM's aging then takes at once an SR-TE LSP whose delete waits, telling the standby nothing,
// and TEM's next LSP takes its cross-connect index. The release, sent again as its answer finds no LSP, must not
// be packed for the LSP that holds the index now: the standby would take that LSP away, and its answer the master's,
// while the engines kept its stack.
class AReleaseSentAgain : public SegmentRoutingWithStandby {
protected:
    AReleaseSentAgain() : SegmentRoutingWithStandby(::SoftReset::Supported) {}

    Link ToStandby(uint8_t type) { return {.to = Standby().id, .interface = Interface::Tnqhai, .type = type}; }
};

TEST_F(AReleaseSentAgain, LeavesTheLspThatHasTakenTheIndexOfTheOneItWasMadeFor) {
    const Tunnel first = tem.Add(SrTeTunnel(1));
    const Tunnel second = tem.Add(SrTeTunnel(2));
    const TNQ_LSP_KEY_S below = LspOf(second, 2);
    const TNQ_LSP_KEY_S deleted = LspOf(first, 1);
    const TNQ_LSP_KEY_S next = LspOf(second, 1);
    AddSrTeLsp(below, {16001});
    AddSrTeLsp(deleted, {16002});
    DeleteSrLsp(below);
    SoftReset();
    Advance(60s);
    AddSrTeLsp(below, {16001});
    const uint32_t index = Ctx().lsps.byKey.Find(deleted)->LspXcIndex;
    ASSERT_LT(Ctx().lsps.byKey.Find(below)->LspXcIndex, index);

    const Link releaseAnswers{
        .from = Standby().id, .interface = Interface::Tnqhai, .type = MSG_TNQHAI_REAL_UPDATE_SYNC};
    bus.Hold(releaseAnswers);
    DeleteSrLsp(deleted);
    bus.Drop(ToStandby(MSG_TNQHAI_REAL_UPDATE));
    bus.Drop(ToStandby(MSG_TNQHAI_BATCH_UPDATE_START));
    tem.ForgetSrLsp(deleted);
    tem.Delete(first);
    Settle();
    tem.Add(SrTeTunnel(3));
    ASSERT_EQ(Ctx().ha.HaState, HaState::StartSent);
    for (int smoothing = 0; smoothing < 2; ++smoothing) {
        tem.Register();
        Settle();
    }
    ASSERT_FALSE(Ctx().lsps.byKey.Find(deleted));
    AddSrTeLsp(next, {16003});
    ASSERT_EQ(Ctx().lsps.byKey.Find(next)->LspXcIndex, index);
    bus.Resume(releaseAnswers);
    Advance(60s);

    for (const LspStore* lsps : {&std::as_const(Ctx().lsps), &std::as_const(ContextOf(Standby()).lsps)}) {
        EXPECT_FALSE(lsps->byKey.Find(deleted));
        EXPECT_TRUE(lsps->byKey.Find(next));
    }
    EXPECT_EQ(engine.tables.labelStacks.size(), 2U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Switchover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_EQ(engine.tables.labelStacks.size(), 2U);
}

// The aging of an SR-TE tunnel that TEM no longer names frees the tunnel's LSPs as it walks them, and passes over
// the one whose delete waits for the standby, which its answer then finishes. Neither the LSPs that follow a freed
// one nor those that follow the one left are skipped.
TEST_F(SegmentRoutingWithStandby, TheAgingOfAnSrTeTunnelTakesEachOfItsLspsButOneWhoseDeleteWaits) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(1));
    std::vector<TNQ_LSP_KEY_S> keys;
    for (uint16_t lspId = 1; lspId <= 4; ++lspId) {
        keys.push_back(LspOf(tunnel, lspId));
        AddSrTeLsp(keys.back(), {16000U + lspId});
    }
    const TNQ_LSP_KEY_S waiting = keys[1];
    bus.Hold(standbyAnswers);
    DeleteSrLsp(waiting);
    tem.Forget(tunnel);
    for (const TNQ_LSP_KEY_S& key : keys) tem.ForgetSrLsp(key);
    tem.Register();
    Settle();

    EXPECT_FALSE(Ctx().tunnels.byKey.Find(tunnel.key));
    for (const TNQ_LSP_KEY_S& key : keys) {
        EXPECT_EQ(Ctx().lsps.byKey.Find(key) != nullptr, TNQ_CompareLspKey(key, waiting) == 0) << key.lspId;
    }
    EXPECT_TRUE(engine.tables.labelStacks.empty());
    bus.Resume(standbyAnswers);
    Settle();
    Advance(60s);
    EXPECT_TRUE(Ctx().lsps.byKey.Empty());
    EXPECT_TRUE(ContextOf(Standby()).lsps.byKey.Empty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A tunnel that has gone from segment routing to RSVP may leave an SR-TE LSP under the key of RSVP's first
// LSP, here one that is down. The request takes it away at once to build its own, and the standby must lose
// it too, also when RSVP gives its LSP up before the standby hears of it: promoted with the SR-TE LSP, the
// standby would put the stack back on the engines, and as TEM names no LSP that is down, nothing would take
// it away.
TEST_F(SegmentRoutingWithStandby, AnRsvpRequestThatFindsAnSrTeLspUnderItsKeyTakesItOffTheStandbyToo) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(1));
    const Lsp request = Ingress(1, 1);
    ASSERT_EQ(TNQ_CompareLspKey(LspOf(tunnel, 1), request.key), 0);
    const LspStore& standby = ContextOf(Standby()).lsps;
    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "given up at once" : "kept");
        AddSrTeLsp(request.key, {16001, 16002});
        tem.DownSrTeLsp(request.key);
        Settle();
        ASSERT_TRUE(standby.byKey.Find(request.key));
        tem.ForgetSrLsp(request.key);

        rsvp.AskToConnect(request);
        if (givenUp) rsvp.Release(request);
        Settle();
        for (const LspStore* lsps : {&std::as_const(Ctx().lsps), &standby}) {
            const TNQ_LSP_CB_S* lsp = lsps->byKey.Find(request.key);
            EXPECT_EQ(lsp != nullptr, !givenUp);
            if (lsp) {
                EXPECT_FALSE(lsp->SrteLabeStack);
            }
        }
        if (!givenUp) {
            EXPECT_EQ(rsvp.Current(request).code, AnswerCode::Success);
            rsvp.Release(request);
            Settle();
        }
    }
    ExpectNoStackAfterASwitchover();
}

// ---- SRv6 LSPs ----

TEST_F(SegmentRouting, AnSrv6LspSubscribesItsFirstSidAndGoesWithItsDelete) {
    StartRouteManagers();
    Tunnel wanted = SrTeTunnel(1);
    wanted.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, 3, {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
    wanted.type = TNQ_TNNL_TYPE_SRH;
    const Tunnel tunnel = tem.Add(wanted);
    const TNQ_LSP_KEY_S key = LspOf(tunnel, 1);
    AddSrhLsp(key, 3);
    EXPECT_THAT(Codes(tem.srAnswers), ElementsAre(1));
    RouteManager::Address first{0x20, 0x01, 0x0d, 0xb8};
    first[15] = 1;
    EXPECT_THAT(rm6.Subscriptions(), ElementsAre(first));
    const TNQ_LSP_CB_S* lsp = Ctx().lsps.ipv6ByKey.Find(key);
    ASSERT_TRUE(lsp && lsp->Ipv6SIDLsp);
    EXPECT_EQ(lsp->Ipv6SIDLsp->SIDNum, 3);
    ASSERT_EQ(engine.tables.sidStacks.size(), 1U);
    EXPECT_EQ(engine.tables.sidStacks.All().front().ucLabelNum, 3);

    DeleteSrLsp(key);
    EXPECT_FALSE(Ctx().lsps.ipv6ByKey.Find(key));
    EXPECT_THAT(rm6.Subscriptions(), IsEmpty());
    EXPECT_TRUE(engine.tables.sidStacks.empty());
}

// TEM computes another segment list for an SRv6 LSP and adds the LSP again under its key, with as many SIDs and
// the same first one: the engines and the standby take the new list, also across a switchover. An add of the
// list that the LSP holds changes nothing at the engines.
TEST_F(SegmentRoutingWithStandby, AnSrv6LspAddedAgainWithOtherSidsHasThemAtTheEnginesAndTheStandby) {
    StartRouteManagers();
    const Tunnel tunnel = tem.Add(SrhTunnel(3)).Up(1, 0);
    const TNQ_LSP_KEY_S key = LspOf(tunnel, 1);
    const auto add = [&](size_t shift) {
        tem.AddSrLsp({.key = key, .sids = 3, .sidShift = shift});
        Settle();
    };
    const auto sidsAtEngine = [&] {
        std::vector<Ipv6Addr> sids;
        for (const fesi::SrhSidStack& stack : engine.tables.sidStacks.All()) {
            sids.insert(sids.end(), stack.sids.begin(), stack.sids.begin() + stack.ucLabelNum);
        }
        return sids;
    };
    const auto sidsOf = [&](TNQ_LOCAL_S& ctx) {
        std::vector<Ipv6Addr> sids;
        if (const TNQ_LSP_CB_S* lsp = ctx.lsps.ipv6ByKey.Find(key); lsp && lsp->Ipv6SIDLsp) {
            for (const Srv6Sid& sid : lsp->Ipv6SIDLsp->Sids()) sids.push_back(sid.sid);
        }
        return sids;
    };
    const std::vector<Ipv6Addr> others{SrLsp::SidOf(1), SrLsp::SidOf(12), SrLsp::SidOf(13)};

    add(0);
    tem.Update(tunnel);
    Settle();
    ASSERT_THAT(sidsAtEngine(), ElementsAre(SrLsp::SidOf(1), SrLsp::SidOf(2), SrLsp::SidOf(3)));
    add(10);
    EXPECT_THAT(Codes(tem.srAnswers), ElementsAre(1, 1));
    EXPECT_THAT(sidsOf(Ctx()), ElementsAreArray(others));
    EXPECT_THAT(sidsAtEngine(), ElementsAreArray(others));
    EXPECT_THAT(sidsOf(ContextOf(Standby())), ElementsAreArray(others));
    EXPECT_THAT(rm6.Subscriptions(), ElementsAre(FirstSid()));

    const uint64_t sent = engine.counts.downloads;
    add(10);
    EXPECT_THAT(Codes(tem.srAnswers), ElementsAre(1, 1, 1));
    EXPECT_EQ(engine.counts.downloads, sent) << "the same list again";

    Switchover();
    Advance(60s);
    EXPECT_THAT(sidsAtEngine(), ElementsAreArray(others));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The component subscribes a SID only once, so a restarted RM6 keeps the subscription and tells its route again.
TEST_F(SegmentRouting, AnSrv6LspStillHearsOfItsFirstSidAfterRm6Restarts) {
    StartRouteManagers();
    Tunnel wanted = SrTeTunnel(1);
    wanted.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, 3, {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
    wanted.type = TNQ_TNNL_TYPE_SRH;
    const Tunnel tunnel = tem.Add(wanted);
    AddSrhLsp(LspOf(tunnel, 1), 3);
    RouteManager::Address first{0x20, 0x01, 0x0d, 0xb8};
    first[15] = 1;
    rm6.SetRoute(first, {.iid = 7});
    Settle();
    const auto iidAtEngine = [&] {
        const std::vector<fesi::SrhIid> iids = engine.tables.iids.All();
        return iids.size() == 1 ? std::optional<uint32_t>(iids.front().iid) : std::nullopt;
    };
    ASSERT_EQ(iidAtEngine(), 7U);

    rm6.refusals = 1;
    RestartRouteManager(rm6);
    Advance(5s);
    EXPECT_EQ(rm6.grants, 2U);
    EXPECT_THAT(rm6.Subscriptions(), ElementsAre(first));
    rm6.SetRoute(first, {.iid = 8});
    Settle();
    EXPECT_EQ(iidAtEngine(), 8U);
}

// The unsubscribe of a SID let go while RM6 was away is refused; RM6 keeps the subscription and tells its route
// again with its grant, which is when the component asks it to drop the SID.
TEST_F(SegmentRouting, AnSrv6SidLetGoWhileRm6WasAwayIsUnsubscribedOnceRm6GrantsServiceAgain) {
    StartRouteManagers();
    const TNQ_LSP_KEY_S key = LspOf(tem.Add(SrhTunnel(3)), 1);
    AddSrhLsp(key, 3);
    ASSERT_THAT(rm6.Subscriptions(), ElementsAre(FirstSid()));
    TakeRm6Away();
    DeleteSrLsp(key);
    EXPECT_THAT(IidsAtEngine(), IsEmpty());
    EXPECT_TRUE(engine.tables.sidStacks.empty());

    BringRm6Back();
    Advance(10s);
    EXPECT_EQ(rm6.grants, 2U);
    EXPECT_THAT(rm6.Subscriptions(), IsEmpty());
    EXPECT_THAT(IidsAtEngine(), IsEmpty());
}

// The subscribe of a SID first used while RM6 was away is refused; it is asked for with RM6's grant, not only
// when another LSP comes to use the SID.
TEST_F(SegmentRouting, AnSrv6SidFirstUsedWhileRm6WasAwayIsSubscribedOnceRm6GrantsService) {
    StartRouteManagers();
    TakeRm6Away();
    AddSrhLsp(LspOf(tem.Add(SrhTunnel(3)), 1), 3);
    ExpectTheSidSubscribedOnceRm6IsBack();
}

// RM6 went before it took the subscribe, which was lost with the channel's queue.
TEST_F(SegmentRouting, AnSrv6SidWhoseSubscribeRm6NeverTookIsSubscribedOnceRm6GrantsServiceAgain) {
    StartRouteManagers();
    const Link toRm6{.to = rm6.id};
    bus.Hold(toRm6);
    AddSrhLsp(LspOf(tem.Add(SrhTunnel(3)), 1), 3);
    TakeRm6Away();
    bus.Resume(toRm6);
    Settle();
    ExpectTheSidSubscribedOnceRm6IsBack();
}

// A soft reset forgets the SIDs with the SRv6 LSPs, and TEM deletes the LSP before it smooths again: no LSP
// names the SID any more when RM6, granting service to the restarted component, tells its route again.
TEST_F(SegmentRouting, AnSrv6SidThatASoftResetForgotIsUnsubscribedWhenRm6TellsItsRouteAgain) {
    StartRouteManagers();
    const Tunnel tunnel = tem.Add(SrhTunnel(3));
    const TNQ_LSP_KEY_S key = LspOf(tunnel, 1);
    AddSrhLsp(key, 3);
    ASSERT_THAT(rm6.Subscriptions(), ElementsAre(FirstSid()));
    DeleteWithItsTunnelAcrossASoftReset(tunnel, key);
    EXPECT_THAT(rm6.Subscriptions(), IsEmpty());
    EXPECT_THAT(IidsAtEngine(), IsEmpty());
    EXPECT_TRUE(engine.tables.sidStacks.empty());
}

// The standby's answer to the delete takes the LSP away, so an add of the same LSP meanwhile is refused,
// rather than told of an LSP that is about to go.
TEST_F(SegmentRoutingWithStandby, AnLspAddedAgainWhileItsDeleteWaitsForTheStandbyIsRefused) {
    Tunnel srh = SrTeTunnel(2);
    srh.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, 2, {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
    srh.type = TNQ_TNNL_TYPE_SRH;
    for (const Tunnel& wanted : {SrTeTunnel(1), srh}) {
        SCOPED_TRACE(wanted.type == TNQ_TNNL_TYPE_SRH ? "SRv6" : "SR-TE");
        const TNQ_LSP_KEY_S key = LspOf(tem.Add(wanted), 1);
        const auto add = [&] { key.type == LspKeyType::Srh ? AddSrhLsp(key, 2) : AddSrTeLsp(key, {16001, 16002}); };
        add();
        bus.Hold(standbyAnswers);
        DeleteSrLsp(key);
        tem.srAnswers.clear();
        add();
        EXPECT_THAT(Codes(tem.srAnswers), ElementsAre(2));
        bus.Resume(standbyAnswers);
        Settle();
        EXPECT_FALSE(Ctx().lsps.TreeFor(key).Find(key));
        EXPECT_TRUE(engine.tables.sidStacks.empty());
        EXPECT_TRUE(engine.tables.labelStacks.empty());
    }
}

// The standby holds the SIDs' records without the LSPs that use them, and may keep one that the master forgot in
// a soft reset. The new master takes the LSPs' SIDs as its own: the last LSP of a SID takes the SID's IID and
// subscription with it, and a record that no LSP uses goes at the switchover.
TEST_F(SegmentRoutingWithStandby, AfterASwitchoverTheSidsOfSrv6LspsGoWithTheirLastLsp) {
    StartRouteManagers();
    const TNQ_LSP_KEY_S key = LspOf(tem.Add(SrhTunnel(3)), 1);
    AddSrhLsp(key, 3);
    rm6.SetRoute(FirstSid(), {.iid = 7});
    Settle();
    Advance(10s);
    Switchover();
    Advance(60s);
    ASSERT_THAT(IidsAtEngine(), ElementsAre(7U));
    ASSERT_THAT(rm6.Subscriptions(), ElementsAre(FirstSid()));

    DeleteSrLsp(key);
    Advance(10s);
    EXPECT_THAT(rm6.Subscriptions(), IsEmpty());
    EXPECT_THAT(IidsAtEngine(), IsEmpty());
    EXPECT_TRUE(ContextOf(Master()).tunnels.sids.Empty());
}

TEST_F(SegmentRoutingWithStandby, ASidRecordThatNoLspUsesGoesAtTheSwitchover) {
    StartRouteManagers();
    const Tunnel tunnel = tem.Add(SrhTunnel(3));
    const TNQ_LSP_KEY_S key = LspOf(tunnel, 1);
    AddSrhLsp(key, 3);
    Advance(10s);
    ASSERT_FALSE(ContextOf(Standby()).tunnels.sids.Empty());
    DeleteWithItsTunnelAcrossASoftReset(tunnel, key);
    Switchover();
    Advance(60s);
    EXPECT_TRUE(ContextOf(Master()).tunnels.sids.Empty());
    EXPECT_THAT(IidsAtEngine(), IsEmpty());
    EXPECT_THAT(rm6.Subscriptions(), IsEmpty());
}

// With RM6 away no route came, so the standby has no record of the SID. The new master's grant makes one for the
// first LSP that it finds; the second must be hung under it too, or the SID would go with the first.
TEST_F(SegmentRoutingWithStandby, TheGrantOfANewMasterHangsEveryLspOfASidThatTheStandbyHadNoRecordOf) {
    StartRouteManagers();
    TakeRm6Away();
    const TNQ_LSP_KEY_S first = LspOf(tem.Add(SrhTunnel(3)), 1);
    const TNQ_LSP_KEY_S second = LspOf(tem.Add(SrhTunnel(4)), 1);
    AddSrhLsp(first, 1);
    AddSrhLsp(second, 3);
    ASSERT_TRUE(ContextOf(Standby()).tunnels.sids.Empty());
    rm6.SetRoute(FirstSid(), {.iid = 7});
    Switchover();
    Advance(60s);
    BringRm6Back();
    Advance(10s);
    ASSERT_THAT(rm6.Subscriptions(), ElementsAre(FirstSid()));

    for (const TNQ_LSP_KEY_S& key : {first, second}) {
        SCOPED_TRACE(key.tunnelId);
        const bool last = key == second;
        DeleteSrLsp(key);
        Advance(10s);
        EXPECT_EQ(rm6.Subscriptions().empty(), last);
        EXPECT_EQ(IidsAtEngine().empty(), last);
    }
    EXPECT_TRUE(Ctx().tunnels.sids.Empty());
}

// The first board, demoted, keeps its record of the SID as it was when it was master, answered, and of the new
// master's batch gets the LSP but not the SID's record. The new master forgets the SID in a soft reset and, with
// RM6's grant, lets it go at RM6 before TEM has smoothed the LSP back. Once the first board takes over, it asks
// RM6 for the SID again.
TEST_F(SegmentRoutingWithStandby, ASidThatTheMasterLetGoAtRm6UnheardByTheStandbyIsAskedForWhenTheStandbyTakesOver) {
    StartRouteManagers();
    const TNQ_LSP_KEY_S key = LspOf(tem.Add(SrhTunnel(3)), 1);
    AddSrhLsp(key, 3);
    rm6.SetRoute(FirstSid(), {.iid = 7});
    Settle();
    ControlBoard& first = Master();
    // The batch's start, its tunnel and its LSP pass; its SID's record and all after it are lost.
    bus.Drop({.from = Standby().id, .to = first.id, .interface = Interface::Tnqhai}, 1000, 3);
    Switchover();
    Advance(10s);
    ASSERT_THAT(rm6.Subscriptions(), ElementsAre(FirstSid()));
    ASSERT_TRUE(ContextOf(first).lsps.ipv6ByKey.Find(key));
    const TNQ_SRH_SID_INFO_S* kept = ContextOf(first).tunnels.sids.First();
    ASSERT_TRUE(kept && kept->SubState == 2);

    const Link temRequests{.from = tem.id, .to = Master().id};
    bus.Hold(temRequests);
    SoftReset();
    ASSERT_THAT(rm6.Subscriptions(), IsEmpty());
    Failover();
    ASSERT_EQ(&Master(), &first);
    bus.Resume(temRequests);
    Settle();
    Advance(60s);
    EXPECT_THAT(rm6.Subscriptions(), ElementsAre(FirstSid()));
    EXPECT_THAT(IidsAtEngine(), ElementsAre(7U));
}

// The LSP has let its SID go when its delete goes to the standby; RM6's grant meanwhile must not take it up again.
TEST_F(SegmentRoutingWithStandby, AGrantWhileAnSrv6LspsDeleteWaitsForTheStandbySubscribesNothing) {
    StartRouteManagers();
    TakeRm6Away();
    const TNQ_LSP_KEY_S key = LspOf(tem.Add(SrhTunnel(3)), 1);
    AddSrhLsp(key, 3);
    bus.Hold(standbyAnswers);
    DeleteSrLsp(key);
    BringRm6Back();
    bus.Resume(standbyAnswers);
    Settle();
    Advance(10s);
    EXPECT_FALSE(Ctx().lsps.ipv6ByKey.Find(key));
    EXPECT_THAT(rm6.Subscriptions(), IsEmpty());
    EXPECT_THAT(IidsAtEngine(), IsEmpty());
    EXPECT_TRUE(Ctx().tunnels.sids.Empty());
}

// What RM6 tells of the first SID of an SRv6 LSP, and the IIDs that the engines hold of it: in real time, after
// an engine's resynchronisation, and after a standby that had it all from a batch has taken over.
constexpr uint32_t kNoIid = 0xFFFFFFFF;  // what an answer without a route gives

struct SidAnswerCase {
    const char* name;
    bool routeManagers;
    std::optional<uint32_t> iid;       // of the SID's route at RM6, which otherwise knows none
    std::optional<uint32_t> laterIid;  // what RM6 tells of the route once the engines have the first
    std::vector<uint32_t> atTheEngines;
};

std::ostream& operator<<(std::ostream& out, const SidAnswerCase& c) { return out << c.name; }

class TheIidsOfASid : public SegmentRoutingWithStandby, public testing::WithParamInterface<SidAnswerCase> {};

// A SID's record is made before RM6 has answered, and without the route managers it never does. No
// resynchronisation gives the engines an IID that no answer gave them, nor takes one that an answer gave, an IID of
// 0 too.
TEST_P(TheIidsOfASid, AtTheEnginesAreThoseThatRm6HasToldEvenAfterAResynchronisation) {
    const SidAnswerCase& given = GetParam();
    if (given.routeManagers) StartRouteManagers();
    if (given.iid) rm6.SetRoute(FirstSid(), {.iid = *given.iid});
    AddSrhLsp(LspOf(tem.Add(SrhTunnel(3)), 1), 3);
    Advance(10s);
    if (given.laterIid) {
        rm6.SetRoute(FirstSid(), {.iid = *given.laterIid});
        Settle();
    }
    ASSERT_THAT(IidsAtEngine(), ElementsAreArray(given.atTheEngines)) << "in real time";

    engine.Resynchronise();
    Settle();
    Advance(10s);
    EXPECT_THAT(IidsAtEngine(), ElementsAreArray(given.atTheEngines)) << "after the engine's resynchronisation";
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    LoseStandby();
    StartStandby();
    Advance(10s);
    Failover();
    Advance(60s);
    EXPECT_THAT(IidsAtEngine(), ElementsAreArray(given.atTheEngines)) << "after the restarted standby took over";
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TheIidsOfASid,
                         testing::Values(SidAnswerCase{"WithoutRouteManagers", false, std::nullopt, std::nullopt, {}},
                                         SidAnswerCase{
                                             "OfASidWithoutRoute", true, std::nullopt, std::nullopt, {kNoIid}},
                                         SidAnswerCase{"OfASidWithARoute", true, 7, std::nullopt, {7}},
                                         SidAnswerCase{"OfARouteWhoseIidIsZero", true, 0, std::nullopt, {0}},
                                         SidAnswerCase{"OfARouteWhoseIidBecomesZero", true, 7, 0, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SegmentRouting, AnSrv6LspWithoutItsTunnelIsRefused) {
    Tunnel wanted = SrTeTunnel(1);
    wanted.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, 3, {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
    AddSrhLsp(LspOf(wanted, 1), 2);
    EXPECT_THAT(Codes(tem.srAnswers), ElementsAre(2));
    EXPECT_EQ(Master().TakeFaults().size(), 1U);
    EXPECT_TRUE(Ctx().lsps.ipv6ByKey.Empty());
}

// SR-TE LSPs of plain tunnels that TEM no longer holds. The tunnels go in the aging after TEM's smoothing, the
// LSPs, only marked there, in the walk at its end, which takes two LSPs a slice.
class SrTeLspsWithoutTunnel : public SegmentRoutingWithStandby {
protected:
    static constexpr uint32_t kLsps = 12;

    SrTeLspsWithoutTunnel() {
        Ctx().jobs.ausJobSchCount[Raw(JobQuota::TemAging)] = 2;
        for (uint32_t n = 1; n <= kLsps; ++n) {
            const Tunnel tunnel = tem.Add(P2pTunnel(n));
            AddSrTeLsp(LspOf(tunnel, 1), {16000 + n});
            tem.Forget(tunnel);
        }
        Advance(10s);
    }

    TNQ_JOB_CB_S* AgingJob() {
        return TNQ_FindJobCb(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM, kTemPid), Ctx());
    }

    // TEM smooths again; the aging after it runs until the walk has removed some LSPs, but not all.
    void AgeUntilTheWalkIsHalfWay() {
        tem.Stop();
        haAgent.SetUnavailable(tem.id);
        haAgent.SetAvailable(tem.id);
        Settle();
        tem.Restart();
        while (bus.Step()) {
            const TNQ_JOB_CB_S* job = AgingJob();
            const size_t left = engine.tables.labelStacks.size();
            if (job && job->ucPhase == TNQ_JOB_OPER_SRTE_LSP_NO_TUNNEL && left > 0 && left < kLsps) return;
        }
        FAIL() << "the walk ended in one slice";
    }

    void ExpectNoSrTeLspLeft() {
        EXPECT_TRUE(engine.tables.labelStacks.empty());
        EXPECT_TRUE(secondEngine.tables.labelStacks.empty());
        EXPECT_EQ(Ctx().lsps.labelStacks, 0u);
        EXPECT_TRUE(Ctx().lsps.byKey.Empty());
    }
};

TEST_F(SrTeLspsWithoutTunnel, GoInSlicesAndAreTakenUpByASmoothingThatBeginsWhileTheWalkIsUnderWay) {
    ASSERT_EQ(engine.tables.labelStacks.size(), kLsps);
    AgeUntilTheWalkIsHalfWay();
    EXPECT_TRUE(Ctx().tunnels.byKey.Empty());

    RestartClient(tem);
    Advance(10s);
    ExpectNoSrTeLspLeft();
    EXPECT_FALSE(AgingJob());
    EXPECT_EQ(Ctx().peers.tem.ucProcState, SmoothReason::None);
}

TEST_F(SrTeLspsWithoutTunnel, LeftHalfWayByASwitchoverGoOnceTemHasSmoothedWithTheNewMaster) {
    AgeUntilTheWalkIsHalfWay();
    Switchover();
    Advance(60s);
    ExpectNoSrTeLspLeft();
    EXPECT_TRUE(Ctx().lsps.ipv6ByKey.Empty());
}

// The aging after TEM's smoothing finds TEM's SR-TE LSPs in the tree of every LSP, here behind 100 of RSVP's. The
// LSPs that it passes over use up a share of a slice too, so that a slice that meets few SR-TE LSPs does not walk
// the whole tree.
// The operator's fast switch marks the stacks of SR-TE LSPs at the engines, of IPv4 and IPv6 keys alike: those that
// the engines held before it as well as those that come after, and switching it off again unmarks them all. A stick
// label's stack is never marked.
TEST_F(SegmentRouting, TheFastSwitchReachesEveryStackOfAnSrTeLspThatTheEnginesHold) {
    for (uint32_t n = 1; n <= 3; ++n) AddSrTeLsp(LspOf(tem.Add(SrTeTunnel(n)), 1), {16000 + n});
    AddSrTeLsp(LspOf(tem.Add(Ipv6SrTeTunnel(4)), 1), {16004});
    AddStickLabel(kOwnStickLabel, kPlspId, {100, 200});
    const TNQ_STICK_LABEL_CB_S* stick = StickLabelOf(kPlspId);
    ASSERT_TRUE(stick);
    const uint32_t stickXcIndex = stick->LspXcIndex;
    // By XC index: whether the engine's stack is marked, and whether it should be.
    const auto marks = [&](bool on) {
        std::vector<std::tuple<uint32_t, bool, bool>> marks;
        for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All()) {
            const uint32_t xcIndex = stack.uiLspXcIndex;
            marks.emplace_back(xcIndex, (stack.usLabelFlag & fesi::kLabelFastSwitch) != 0,
                               on && xcIndex != stickXcIndex);
        }
        return marks;
    };
    const auto expectMarks = [&](bool on, size_t stacks) {
        const auto all = marks(on);
        EXPECT_EQ(all.size(), stacks);
        for (const auto& [xcIndex, marked, wanted] : all) EXPECT_EQ(marked, wanted) << "XC index " << xcIndex;
    };
    expectMarks(false, 5);

    ASSERT_EQ(config.Act(cfgi::SrtpFastSwitchAction{1}), 0);
    Settle();
    expectMarks(true, 5);
    AddSrTeLsp(LspOf(tem.Add(SrTeTunnel(5)), 1), {16005});
    expectMarks(true, 6);

    ASSERT_EQ(config.Act(cfgi::SrtpFastSwitchAction{0}), 0);
    Settle();
    expectMarks(false, 6);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The stacks go again in a job that sends a bounded number of them a slice, and passes over a bounded number of
// other LSPs.
TEST_F(SegmentRouting, TheFastSwitchSendsTheStacksAgainABoundedNumberASlice) {
    constexpr uint32_t kQuota = 2;
    constexpr size_t kMostWalkedInASlice = kQuota + 8 * kQuota;
    Ctx().jobs.ausJobSchCount[Raw(JobQuota::General)] = kQuota;
    rsvp.AskToConnect(sim::Many(sim::Transit, 100));
    Settle();
    for (uint32_t n = 1; n <= 6; ++n) AddSrTeLsp(LspOf(tem.Add(SrTeTunnel(1000 + n)), 1), {16000 + n});
    ASSERT_EQ(Ctx().lsps.byKey.Size(), 106u);

    const auto position = [&](const TNQ_LSP_KEY_S& cursor) {
        size_t before = 0;
        for (const TNQ_LSP_CB_S& lsp : Ctx().lsps.byKey) before += TNQ_CompareLspKey(lsp.key, cursor) < 0;
        return before;
    };
    std::vector<size_t> positions{0};
    bus.observers.push_back([&](const Envelope&) {
        const TNQ_JOB_CB_S* job = TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_RESEND_SRTE_STACKS, Ctx()), Ctx());
        if (!job) return;
        if (const size_t at = position(job->cursor.lsp); at != positions.back()) positions.push_back(at);
    });
    ASSERT_EQ(config.Act(cfgi::SrtpFastSwitchAction{1}), 0);
    Settle();
    bus.observers.pop_back();

    ASSERT_GT(positions.size(), 2u) << "the walk ended in one slice";
    for (size_t i = 1; i < positions.size(); ++i) {
        EXPECT_LE(positions[i] - positions[i - 1], kMostWalkedInASlice) << "slice " << i;
    }
    EXPECT_FALSE(TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_RESEND_SRTE_STACKS, Ctx()), Ctx()));
    ASSERT_EQ(engine.tables.labelStacks.size(), 6u);
    for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All()) {
        EXPECT_TRUE(stack.usLabelFlag & fesi::kLabelFastSwitch) << "XC index " << stack.uiLspXcIndex;
    }
}

TEST_F(SegmentRouting, TheAgingOfSrTeLspsPassesOverOtherLspsABoundedNumberASlice) {
    constexpr uint32_t kQuota = 2;
    constexpr size_t kMostPassedInASlice = 8 * kQuota;
    Ctx().jobs.ausJobSchCount[Raw(JobQuota::TemAging)] = kQuota;
    rsvp.AskToConnect(sim::Many(sim::Transit, 100));
    Settle();
    for (uint32_t n = 1; n <= 4; ++n) AddSrTeLsp(LspOf(tem.Add(SrTeTunnel(1000 + n)), 1), {16000 + n});
    ASSERT_EQ(Ctx().lsps.byKey.Size(), 104u);

    const auto position = [&](const TNQ_LSP_KEY_S& cursor) {
        size_t before = 0;
        for (const TNQ_LSP_CB_S& lsp : Ctx().lsps.byKey) before += TNQ_CompareLspKey(lsp.key, cursor) < 0;
        return before;
    };
    tem.Stop();
    haAgent.SetUnavailable(tem.id);
    haAgent.SetAvailable(tem.id);
    Settle();
    tem.Restart();
    std::vector<size_t> positions{0};
    while (bus.Step()) {
        const TNQ_JOB_CB_S* job =
            TNQ_FindJobCb(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM, kTemPid), Ctx());
        if (!job || job->ucPhase != TNQ_JOB_OPER_SRTE_LSP) continue;
        if (const size_t at = position(job->cursor.lsp); at != positions.back()) positions.push_back(at);
    }
    ASSERT_GT(positions.size(), 1u) << "the walk of the SR-TE LSPs ended in one slice";
    for (size_t i = 1; i < positions.size(); ++i) {
        EXPECT_LE(positions[i] - positions[i - 1], kMostPassedInASlice + kQuota) << "slice " << i;
    }
    EXPECT_EQ(Ctx().peers.tem.ucProcState, SmoothReason::None);
    EXPECT_EQ(engine.tables.labelStacks.size(), 4u);
    EXPECT_EQ(engine.tables.ilms.size(), 100u);
}

// The backup database keeps no object with an IPv6 or SRv6 key, so a soft reset loses such tunnels and, with them,
// their LSPs: TEM's smoothing of each tunnel hears that it is missing, and the LSPs that the smoothing names have no
// tunnel to join. TEM adds again what it was told is missing, and the engines then hold all of it once more, which
// TEM's next smoothing confirms.
class SegmentRoutingAcrossASoftReset : public SegmentRouting {
protected:
    SegmentRoutingAcrossASoftReset() : SegmentRouting(::SoftReset::Supported) {}
};

TEST_F(SegmentRoutingAcrossASoftReset, LostTunnelsOfIpv6KeysComeBackWithTheirLspsWhenTemAddsThemAgain) {
    std::vector<Tunnel> tunnels;
    std::vector<TNQ_LSP_KEY_S> keys;
    for (const Tunnel& tunnel : {SrTeTunnel(1), Ipv6SrTeTunnel(2), SrhTunnel(3)}) {
        tunnels.push_back(tem.Add(tunnel).Up(1, 0));
        keys.push_back(LspOf(tunnels.back(), 1));
    }
    const auto addLsps = [&](size_t from) {
        if (from == 0) AddSrTeLsp(keys[0], {16001, 16002});
        AddSrTeLsp(keys[1], {16003});
        AddSrhLsp(keys[2], 2);
        tem.Update(tunnels);
        Settle();
    };
    addLsps(0);
    ASSERT_THAT(Disagreements(*this), IsEmpty());

    SoftReset();
    Advance(60s);
    std::vector<TNQ_TUNNEL_KEY_S> missing;
    for (const TunnelError& error : std::exchange(tem.errors, {})) {
        EXPECT_EQ(error.code, AnswerCode::NoTunnel);
        missing.push_back(error.key);
    }
    ASSERT_THAT(missing, ElementsAre(tunnels[1].key, tunnels[2].key)) << "the IPv4 tunnel was read back";
    EXPECT_TRUE(engine.tables.tunnels.Find(tunnels[0].ftId));
    EXPECT_FALSE(engine.tables.tunnels.Find(tunnels[1].ftId));
    EXPECT_FALSE(engine.tables.tunnels.Find(tunnels[2].ftId));
    ASSERT_EQ(engine.tables.labelStacks.size(), 1U);
    EXPECT_EQ(engine.tables.labelStacks.All().front().labels[0], 16001U);
    EXPECT_TRUE(engine.tables.sidStacks.empty());

    for (size_t n : {1U, 2U}) tunnels[n] = tem.Add(tunnels[n]).Up(1, 0);
    addLsps(1);
    Advance(60s);
    EXPECT_THAT(tem.errors, IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_EQ(engine.tables.labelStacks.size(), 2U);
    EXPECT_EQ(engine.tables.sidStacks.size(), 1U);

    tem.Register();
    Advance(60s);
    EXPECT_THAT(tem.errors, IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A soft reset reads an SR-TE LSP back from a record that holds no MTU, after its tunnel: the engines'
// resynchronisation sends its stack with the tunnel's MTU until TEM's smoothing gives the LSP its own, as a new master
// does. A stick label has no MTU from TEM, before or after.
TEST_F(SegmentRoutingAcrossASoftReset, AnSrTeLspReadBackHasItsTunnelsMtuAtTheEnginesUntilTemsSmoothing) {
    constexpr uint32_t kLspMtu = 1500;  // as TEM gives each LSP
    constexpr uint32_t kTunnelMtu = 1400;
    Tunnel tunnel = SrTeTunnel(1);
    tunnel.mtu = kTunnelMtu;
    tunnel = tem.Add(tunnel).Up(1, 0);
    AddSrTeLsp(LspOf(tunnel, 1), {16001, 16002});
    tem.Update(tunnel);
    Settle();
    AddStickLabel(kOwnStickLabel, kPlspId, {100, 200});
    ASSERT_THAT(StackMtus(), ElementsAre(kLspMtu, 0U));

    const Link temRequests{.from = tem.id};
    bus.Hold(temRequests);
    SoftReset();
    Advance(10s);
    EXPECT_THAT(StackMtus(), ElementsAre(kTunnelMtu, 0U)) << "before TEM's smoothing";
    EXPECT_THAT(EarlyDisagreements(*this), IsEmpty());
    // The early look names a stack whose MTU is neither the LSP's nor its tunnel's.
    for (fesi::SrTeLabelStack stack : engine.tables.labelStacks.All()) {
        if (stack.uiMtu != kTunnelMtu) continue;
        const fesi::SrTeLabelStack kept = stack;
        stack.uiMtu = 0;
        engine.tables.labelStacks.Update({stack.uiLspXcIndex, stack.uiNhlfeID}, stack, 0);
        EXPECT_THAT(EarlyDisagreements(*this),
                    ElementsAre("engine-1 holds the label stack 16001 16002 with MTU 0, not 1400 or 1500"));
        engine.tables.labelStacks.Update({kept.uiLspXcIndex, kept.uiNhlfeID}, kept, 0);
    }
    bus.Resume(temRequests);
    Settle();
    Advance(60s);
    EXPECT_THAT(StackMtus(), ElementsAre(kLspMtu, 0U));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// TEM's add of a tunnel carries no MTU, and no backup carries an SR-TE LSP's own: a new master has no MTU for the
// stack of an LSP whose tunnel TEM has added but not yet updated, and sends it with none until TEM's smoothing. The
// early look lets that pass, and still names an MTU that neither TEM nor the tunnel gave.
TEST_F(SegmentRoutingWithStandby, ANewMasterHasNoMtuForTheStacksOfATunnelThatTemNeverUpdated) {
    constexpr uint32_t kLspMtu = 1500;  // as TEM gives each LSP
    AddSrTeLsp(LspOf(tem.Add(SrTeTunnel(1)), 1), {16001, 16002});
    AddSrTeLsp(LspOf(tem.Add(Ipv6SrTeTunnel(2)), 1), {16003});
    ASSERT_THAT(StackMtus(), ElementsAre(kLspMtu, kLspMtu));

    const Link temRequests{.from = tem.id};
    bus.Hold(temRequests);
    Switchover();
    Advance(10s);
    EXPECT_THAT(StackMtus(), ElementsAre(0U, 0U)) << "before TEM's smoothing";
    EXPECT_THAT(EarlyDisagreements(*this), IsEmpty());
    fesi::SrTeLabelStack stack = engine.tables.labelStacks.All().front();
    const fesi::SrTeLabelStack kept = stack;
    stack.uiMtu = 1400;
    engine.tables.labelStacks.Update({stack.uiLspXcIndex, stack.uiNhlfeID}, stack, 0);
    EXPECT_THAT(EarlyDisagreements(*this), ElementsAre(testing::EndsWith("with MTU 1400, not 0 or 1500")));
    engine.tables.labelStacks.Update({kept.uiLspXcIndex, kept.uiNhlfeID}, kept, 0);

    bus.Resume(temRequests);
    Settle();
    Advance(60s);
    EXPECT_THAT(StackMtus(), ElementsAre(kLspMtu, kLspMtu));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The engines hold the stacks of an SR-TE LSP and of an SRv6 LSP as TEM, the tunnel's SR-TE extension and the
// operator's fast switch give them; a field changed behind the component's back is named by the soak's judge.
TEST_F(SegmentRouting, TheAgreementFindsAStacksFieldAstray) {
    Tunnel srTe = SrTeTunnel(1);
    srTe.srTeExt = Tunnel::SrTeExt{.remoteLabel = 30'000, .ct0Bandwidth = 0, .pir = 5'000};
    srTe = tem.Add(srTe);
    AddSrTeLsp(LspOf(srTe, 1), {16001, 16002});
    AddSrhLsp(LspOf(tem.Add(SrhTunnel(3)), 1), 2);
    // The peak rate goes with the update that names the LSP in a slot.
    tem.Update(srTe.Up(1, 0));
    config.SetSrtpFastSwitch(1);
    Settle();
    ASSERT_EQ(engine.tables.labelStacks.All().size(), 1u);
    ASSERT_EQ(engine.tables.sidStacks.All().size(), 1u);
    const fesi::SrTeLabelStack stack = engine.tables.labelStacks.All().front();
    ASSERT_EQ(stack.uiRemoteLabel, 30'000u);
    ASSERT_EQ(stack.uiPir, 5'000u);
    ASSERT_NE(stack.usLabelFlag & fesi::kLabelFastSwitch, 0);
    ASSERT_THAT(Disagreements(*this), IsEmpty());

    const ForwardingTables::Pair stackKey{stack.uiLspXcIndex, stack.uiNhlfeID};
    const std::pair<std::function<void(fesi::SrTeLabelStack&)>, std::string> stackCases[] = {
        {[](fesi::SrTeLabelStack& held) { held.uiMtu = 1400; }, "with MTU 1400, CT0 0, remote label 30000, PIR 5000"},
        {[](fesi::SrTeLabelStack& held) { held.uiCT0 = 10; }, "CT0 10, remote label 30000"},
        {[](fesi::SrTeLabelStack& held) { held.uiRemoteLabel = 30'001; }, "remote label 30001, PIR 5000"},
        {[](fesi::SrTeLabelStack& held) { held.uiPir = 5'001; }, "PIR 5001, flags"},
        {[](fesi::SrTeLabelStack& held) { held.usLabelFlag = held.usLabelFlag & ~fesi::kLabelFastSwitch; },
         "PIR 5000, flags 0x1, not MTU 1500"},
    };
    for (const auto& [change, finding] : stackCases) {
        SCOPED_TRACE(finding);
        fesi::SrTeLabelStack changed = stack;
        change(changed);
        engine.tables.labelStacks.Update(stackKey, changed, 0);
        EXPECT_THAT(Disagreements(*this),
                    Contains(testing::AllOf(testing::HasSubstr("engine-1 holds the label stack 16001 16002 with "),
                                            testing::HasSubstr(finding))));
        engine.tables.labelStacks.Update(stackKey, stack, 0);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }

    const fesi::SrhSidStack sids = engine.tables.sidStacks.All().front();
    const ForwardingTables::Pair sidsKey{sids.uiLspXcIndex, sids.uiNhlfeID};
    const std::function<void(fesi::SrhSidStack&)> sidCases[] = {
        [](fesi::SrhSidStack& held) { held.uiMtu = 1400; },
        [](fesi::SrhSidStack& held) { held.sids[1][15] ^= 0xff; },
        [](fesi::SrhSidStack& held) { held.ucLabelNum = 1; },
        [](fesi::SrhSidStack& held) { held.usLabelFlag = 0; },
    };
    for (const auto& change : sidCases) {
        fesi::SrhSidStack changed = sids;
        change(changed);
        engine.tables.sidStacks.Update(sidsKey, changed, 0);
        const auto found = Disagreements(*this);
        EXPECT_THAT(found, Contains(testing::HasSubstr("engine-1 lacks the SID stack of 2 SIDs ending")));
        EXPECT_THAT(found, Contains(testing::HasSubstr("engine-1 holds the unwanted SID stack of ")));
        engine.tables.sidStacks.Update(sidsKey, sids, 0);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }
}

// Stacks whose labels share their first bytes are told apart by the judges: {100, 200} and {16001, 16002} are two
// stacks, and {16001, 16003} is not {16001, 16002}, which a comparison of the lists by too few of their bytes misses.
TEST_F(SegmentRouting, TheAgreementTellsApartStacksThatShareTheirFirstBytes) {
    AddSrTeLsp(LspOf(tem.Add(SrTeTunnel(1)), 1), {16001, 16002});
    AddSrTeLsp(LspOf(tem.Add(SrTeTunnel(2)), 1), {100, 200});
    Settle();
    ASSERT_EQ(engine.tables.labelStacks.All().size(), 2u);
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const std::pair<std::function<void(fesi::SrTeLabelStack&)>, std::string> cases[] = {
        {[](fesi::SrTeLabelStack& held) { held.uiMtu = 1400; }, " with MTU 1400"},
        {[](fesi::SrTeLabelStack& held) { held.labels[1] = held.labels[1] + 1; }, ""},
    };
    for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All()) {
        const std::string labels = stack.labels[0] == 100 ? "100 200" : "16001 16002";
        for (const auto& [change, finding] : cases) {
            SCOPED_TRACE(labels + finding);
            fesi::SrTeLabelStack changed = stack;
            change(changed);
            engine.tables.labelStacks.Update({stack.uiLspXcIndex, stack.uiNhlfeID}, changed, 0);
            const std::string wanted = finding.empty() ? "engine-1 lacks the label stack of an LSP: " + labels
                                                       : "engine-1 holds the label stack " + labels + finding;
            EXPECT_THAT(Disagreements(*this), Contains(testing::HasSubstr(wanted)));
            engine.tables.labelStacks.Update({stack.uiLspXcIndex, stack.uiNhlfeID}, stack, 0);
        }
    }
}

}  // namespace
