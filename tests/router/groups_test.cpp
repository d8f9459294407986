// Tunnel groups and associated groups, as the forwarding engines, the tunnel agent and the standby see them.
#include "host/backup_db.h"
#include "kot/control_block.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/event_tables.h"
#include "sim/peers/client_keys.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "store/tunnel_group.h"
#include "tests/support/component_test.h"
#include "tnlc/association.h"
#include "tnlc/group.h"
#include "tnq/tunnel.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/group_displays.h"
#include "tnq/wire/tnqhai.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr uint8_t kActiveBackup = 1;
constexpr uint8_t kLoadBalance = 0;
constexpr uint32_t kWtrMs = 10'000;

using groupd::GroupRecord;
using groupd::MemberRecord;
using groupd::SwitchRecord;

class Groups : public WorkingRouterTest {
protected:
    explicit Groups(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {}

    // An up tunnel over its own LSP, `n` also being its tunnel id.
    Tunnel UpTunnel(uint32_t n, uint8_t flags) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.flags = flags;
        tunnel = tem.Add(tunnel);
        lsps[n] = rsvp.Connect(Ingress(n));
        tem.Update(tunnel.Up());
        Settle();
        return tem.Tunnels().at(tunnel.key);
    }

    // The original O with split tunnels B (id 3) and A (id 5), whose LSPs have settled.
    void MakeGroup(uint8_t backupType) {
        original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
        b = UpTunnel(3, TNQ_TUNNEL_FLAG_SPLIT);
        a = UpTunnel(5, TNQ_TUNNEL_FLAG_SPLIT);
        Advance(5s);
        const Membership members[] = {Own(backupType, kWtrMs), Member(b), Member(a)};
        tem.UpdateMembers(members);
        Settle();
    }

    // A standby whose batch backup loses its last message, which carries the memberships, and whose word of that gap
    // is lost too, so that it is reported ready holding the tunnels without their memberships.
    void StartStandbyThatLosesTheLastBatchMessage() {
        const Link batch{.from = Master().id,
                         .to = Standby().id,
                         .interface = Interface::Tnqhai,
                         .type = uint8_t{MSG_TNQHAI_BATCH_UPDATE}};
        size_t batchMessages = 0;
        bus.observers.push_back([&](const Envelope& message) { batchMessages += batch.Carries(message); });
        StartStandby();
        LoseStandby();
        bus.observers.pop_back();
        ASSERT_GE(batchMessages, 2u);
        bus.Drop(batch, 1, batchMessages - 1);
        bus.Drop({.from = Standby().id, .interface = Interface::Tnqhai, .type = uint8_t{MSG_TNQHAI_NOTIFY_EVENT}});
        StartStandby();
    }

    // B, watched by BFD as WatchedSplit asks, up and the member of O's load-balance group, which its own BFD is
    // given up to.
    void MakeLoadBalanceGroupOfWatchedSplit();
    // The same with a standby, and SLA subscribed to B's FtId: told of the LSP that carries the group, the original's,
    // whose XC index it gives.
    void SubscribeToTheSplitOfALoadBalanceGroup(uint32_t& carrierXcIndex);

    // TEM deletes the membership of the split tunnel, but its deletion is lost, and the aging after the second
    // smoothing that follows takes the membership.
    void AgeTheMembershipThatTemDeletes(uint32_t splitFtId) {
        bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
        tem.DeleteMember(original.ftId, splitFtId);
        Settle();
        for (int pass = 0; pass < 2; ++pass) {
            tem.Register();
            Advance(60s);
        }
    }

    Membership Own(uint8_t backupType, uint32_t wtrMs) const {
        return {original.ftId, original.ftId, true, backupType, wtrMs};
    }
    Membership Member(const Tunnel& split) const { return {original.ftId, split.ftId}; }

    std::vector<uint32_t> MembersAt(const ForwardingEngine& at) const {
        std::vector<uint32_t> splits;
        for (const fesi::AssociatedTunnel& member : at.tables.associatedMembers.All()) {
            if (member.key.uiOriginalFtid == original.ftId) splits.push_back(member.key.uiSplitFtid);
        }
        return splits;
    }
    std::vector<uint32_t> MembersAtEngine() const { return MembersAt(engine); }

    Tunnel original, b, a;
    std::map<uint32_t, Lsp> lsps;  // by tunnel
};

TEST_F(Groups, TheActiveMemberFollowsTheOriginalAndComesBackAfterTheTimeToRestore) {
    MakeGroup(kActiveBackup);
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId));

    // The original goes down: B, settled and most preferred, takes over at once, before O goes.
    engine.tables.memberOperations.clear();
    tem.Update(original.Down());
    Settle();
    EXPECT_THAT(engine.tables.memberOperations,
                ElementsAre(Pair(FESI_OPER_UPDATE, Pair(original.ftId, b.ftId)),
                            Pair(FESI_OPER_DELETE, Pair(original.ftId, original.ftId))));
    EXPECT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
    EXPECT_EQ(engine.tables, secondEngine.tables);

    // It comes back: O waits out the time to restore, exactly.
    tem.Update(original.Up());
    Settle();
    Advance(std::chrono::milliseconds(kWtrMs) - 1ms);
    EXPECT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    Advance(1ms);
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId));
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
    EXPECT_THAT(tem.errors, IsEmpty());

    const auto groups = config.Display<GroupRecord>(Atom::Query(CLASSID_DIMDYN_DASSOCTNLGRP, {{2, be32{1}}}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].nameId, 1u);
    EXPECT_EQ(groups[0].finalState, Raw(TunnelState::Up));
    EXPECT_EQ(groups[0].backupType, kActiveBackup);
    EXPECT_EQ(groups[0].activeNameId, 1u);
    EXPECT_EQ(groups[0].nextActiveNameId, 0u);
    EXPECT_EQ(groups[0].timerType, 0u);

    const auto members = config.Display<MemberRecord>(Atom::Query(CLASSID_DIMDYN_DSPLITTNL, {{1, be32{1}}}));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].nameId, 3u);
    EXPECT_EQ(members[0].tunnelId, 3u);
    EXPECT_EQ(members[0].status, Raw(TunnelState::Up));
    EXPECT_EQ(members[0].mtu, 1500u);
    EXPECT_EQ(members[1].nameId, 5u);

    // Newest first: the restore after its delay, the switch to B at once, O's own joining.
    const auto switches = config.Display<SwitchRecord>(Atom::Query(CLASSID_DIMDYN_ASSOTNLGRPCHG, {{1, be32{1}}}));
    ASSERT_EQ(switches.size(), 3u);
    const auto summary = [](const SwitchRecord& record) {
        return std::tuple(uint32_t{record.oldNameId}, uint32_t{record.newNameId}, record.changeReason,
                          record.timerType);
    };
    EXPECT_EQ(summary(switches[0]), std::tuple(3u, 1u, uint8_t{1}, uint8_t{1}));
    EXPECT_EQ(summary(switches[1]), std::tuple(1u, 3u, uint8_t{1}, uint8_t{0}));
    EXPECT_EQ(summary(switches[2]), std::tuple(0u, 1u, uint8_t{5}, uint8_t{0}));
    EXPECT_EQ(switches[1].changedNameId, 1u);
    EXPECT_EQ(switches[1].changedState, 2u) << "O had gone down";
    EXPECT_EQ(switches[0].ingressLsrId, original.key.Ipv4().extTunnelId);
}

TEST_F(Groups, ALoadBalanceGroupHasEveryMemberAtTheEnginesAndActiveBackupOnlyOne) {
    MakeGroup(kLoadBalance);
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId, a.ftId));

    tem.UpdateMember(Own(kActiveBackup, kWtrMs));
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId));

    tem.UpdateMember(Own(kLoadBalance, kWtrMs));
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId, a.ftId));

    tem.DeleteMember(original.ftId, a.ftId);
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId));
    EXPECT_EQ(engine.tables, secondEngine.tables);
}

// An OAM agent subscribed to the primary slot of each tunnel of a group by its FtId is told of the LSP of the member
// that carries the group's traffic, whichever FtId it named, and told again whenever another member takes over: at
// once when the original goes down, after the time to restore when it comes back, and when a member leaves.
TEST_F(Groups, TheSubscribersOfAMembersFtIdHearOfTheMemberThatCarriesTheTraffic) {
    for (const uint8_t mode : {kActiveBackup, kLoadBalance}) {
        SCOPED_TRACE(mode == kActiveBackup ? "active/backup" : "load balance");
        StartClient(sla);
        MakeGroup(mode);
        for (const Tunnel* each : {&original, &b, &a}) sla.SubscribeByFtId(each->ftId);
        Settle();
        const auto expectToldOf = [&](const Tunnel& carrier, const char* when) {
            SCOPED_TRACE(when);
            const fesi::Tunnel* row = engine.tables.tunnels.Find(carrier.ftId);
            ASSERT_NE(row, nullptr);
            ASSERT_NE(row->lspXcIndex, 0u);
            for (const Tunnel* each : {&original, &b, &a}) {
                const auto& view = sla.byFtId.at(each->ftId);
                ASSERT_TRUE(view.has_value()) << each->ftId;
                EXPECT_TRUE(view->found) << each->ftId;
                EXPECT_EQ(view->xcIndex, row->lspXcIndex) << "the subscribers of FtId " << each->ftId;
                EXPECT_EQ(view->tunnelFtId, carrier.ftId) << "the subscribers of FtId " << each->ftId;
            }
            EXPECT_THAT(Disagreements(*this), IsEmpty());
        };
        expectToldOf(original, "the original carries");

        tem.Update(original.Down());
        Settle();
        expectToldOf(b, "the original went down");
        if (mode == kActiveBackup) {
            // The judge names an answer that still names the original's LSP.
            OamLspView& told = *sla.byFtId.at(a.ftId);
            const OamLspView kept = told;
            told.xcIndex += 100;
            EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr(
                                                  "primary slot of FtId " + std::to_string(a.ftId) + ", which member " +
                                                  std::to_string(b.ftId) + " carries, as XC index ")));
            told = kept;
        }

        tem.Update(original.Up());
        Settle();
        Advance(std::chrono::milliseconds(kWtrMs));
        Settle();
        expectToldOf(original, "the original came back");

        tem.Update(original.Down());
        Settle();
        tem.DeleteMember(original.ftId, b.ftId);
        Settle();
        sla.UnsubscribeByFtId(b.ftId);
        Settle();
        const fesi::Tunnel* row = engine.tables.tunnels.Find(a.ftId);
        ASSERT_NE(row, nullptr);
        for (const Tunnel* each : {&original, &a}) {
            EXPECT_EQ(sla.byFtId.at(each->ftId)->xcIndex, row->lspXcIndex) << "B left: " << each->ftId;
        }

        // Start the next mode afresh.
        for (const Tunnel* each : {&original, &a}) sla.UnsubscribeByFtId(each->ftId);
        for (const auto& [n, lsp] : lsps) rsvp.Release(lsp);
        for (const Tunnel* each : {&original, &b, &a}) tem.Delete(*each);
        Settle();
        lsps.clear();
    }
}

// The judge holds the answer of a tunnel's FtId to the group that the memberships give now: in a load-balance group
// the first member that is up carries it, and a tunnel whose membership TEM deleted names its own LSP, though TEM
// once put it in the group.
TEST_F(Groups, TheJudgeHoldsAnFtIdsAnswerToTheGroupOfItsMembershipNow) {
    StartClient(sla);
    MakeGroup(kLoadBalance);
    for (const Tunnel* each : {&original, &b, &a}) sla.SubscribeByFtId(each->ftId);
    tem.DeleteMember(original.ftId, a.ftId);
    Settle();
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    const auto xcIndexOf = [&](const Tunnel& tunnel) {
        const fesi::Tunnel* row = engine.tables.tunnels.Find(tunnel.ftId);
        return row ? uint32_t{row->lspXcIndex} : 0u;
    };
    const auto slot = [](const Tunnel& tunnel) { return "primary slot of FtId " + std::to_string(tunnel.ftId); };
    struct Case {
        const Tunnel& subscribed;
        const Tunnel& toldOf;
        std::string finding;
    };
    const Case cases[] = {
        {a, original,
         slot(a) + " as XC index " + std::to_string(xcIndexOf(original)) + ", but engine-1's tunnel has " +
             std::to_string(xcIndexOf(a))},
        {b, b,
         slot(b) + ", which member " + std::to_string(original.ftId) + " carries, as XC index " +
             std::to_string(xcIndexOf(b)) + ", but engine-1's tunnel has " + std::to_string(xcIndexOf(original))},
    };
    for (const Case& each : cases) {
        OamLspView& told = *sla.byFtId.at(each.subscribed.ftId);
        const OamLspView kept = told;
        told.xcIndex = xcIndexOf(each.toldOf);
        told.tunnelFtId = each.toldOf.ftId;
        EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr(each.finding)));
        told = kept;
    }

    // With no member up, no LSP carries the group.
    tem.Update(original.Down());
    tem.Update(b.Down());
    Settle();
    ASSERT_FALSE(sla.byFtId.at(b.ftId)->found);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    sla.byFtId.at(b.ftId)->found = true;
    EXPECT_THAT(
        Disagreements(*this),
        testing::Contains(testing::HasSubstr(slot(b) + " as XC index 0, but no member of its load-balance group " +
                                             std::to_string(original.ftId) + " is up")));
}

// The subscribers of each member's FtId hear of a change of the LSP in the carrier's slot, as its own do.
TEST_F(Groups, TheSubscribersOfAMembersFtIdHearOfAChangeOfTheCarriersLsp) {
    StartClient(sla);
    MakeGroup(kActiveBackup);
    for (const Tunnel* each : {&original, &b, &a}) sla.SubscribeByFtId(each->ftId);
    Settle();
    Lsp& carried = lsps.at(1);
    carried.mtu = 1400;
    rsvp.Update(carried);
    Settle();
    for (const Tunnel* each : {&original, &b, &a}) {
        const auto& view = sla.byFtId.at(each->ftId);
        ASSERT_TRUE(view && view->found) << each->ftId;
        ASSERT_EQ(view->tunnelFtId, original.ftId) << each->ftId;
        ASSERT_EQ(view->downstreams.size(), 1U) << each->ftId;
        EXPECT_EQ(view->downstreams[0].mtu, 1400U) << "the subscribers of FtId " << each->ftId;
    }
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(Groups, DeletingTheActiveSplitTunnelHandsTheTrafficOnAtOnce) {
    MakeGroup(kActiveBackup);
    tem.Update(original.Down());
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));

    rsvp.Release(lsps.at(3));
    tem.Delete(b);
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(a.ftId));
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
}

TEST_F(Groups, DeletingTheOriginalTakesItsGroupAndLeavesItsMembersPlainTunnels) {
    MakeGroup(kLoadBalance);
    rsvp.Release(lsps.at(1));
    tem.Delete(original);
    Settle();
    EXPECT_THAT(engine.tables.associatedMembers.All(), IsEmpty());

    // B is in no group now, and carries its own traffic.
    tem.Update(b.Down());
    tem.Update(b.Up());
    Settle();
    EXPECT_THAT(engine.tables.associatedMembers.All(), IsEmpty());
    EXPECT_TRUE(tunnelAgent.SeesUp(b));
}

// The original's own membership takes the group's state with it: the members that stay are then held as in load
// balance, as a resync gives them, and a resync changes nothing.
TEST_F(Groups, TheOriginalsOwnMembershipLeavesItsMembersAsAResyncGivesThemAndAMemberLeavesTheEnginesWithoutTheGroup) {
    MakeGroup(kActiveBackup);
    tem.Update(original.Down());
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));

    tem.DeleteMember(original.ftId, original.ftId);
    Settle();
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_THAT(MembersAt(*each), ElementsAre(b.ftId, a.ftId)) << each->name;
    }
    const HeldTables before = TakeTables(*this);
    engine.Restart();
    secondEngine.Restart();
    Settle();
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::EngineResync), IsEmpty());

    // Back in load balance, where B, still a member, is forwarded again beside A; then without the group's state
    // again: each member that leaves goes, and B, which stays, is held as a resync would give it.
    tem.UpdateMember(Own(kLoadBalance, kWtrMs));
    tem.UpdateMember(Member(a));
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId, a.ftId));
    tem.DeleteMember(original.ftId, original.ftId);
    tem.DeleteMember(original.ftId, a.ftId);
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
}

// TEM's deletion of the original's own membership is lost, and the aging after its smoothing takes the membership and
// the group's state: the members that stay are held as a resync gives them, as when TEM's deletion arrives.
TEST_F(Groups, TheOwnMembershipThatASmoothingAgesLeavesItsMembersAsAResyncGivesThem) {
    MakeGroup(kActiveBackup);
    tem.Update(original.Down());
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));

    bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
    tem.DeleteMember(original.ftId, original.ftId);
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    for (int pass = 0; pass < 2; ++pass) {
        tem.Register();
        Advance(60s);
    }
    {
        const zok::Board::Scope scope{Master().Platform()};
        ASSERT_FALSE(TNQ_FindOriginalTnlCb(original.ftId, ContextOf(Master()))) << "the group's state is aged";
    }
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_THAT(MembersAt(*each), ElementsAre(b.ftId, a.ftId)) << each->name;
    }
    const HeldTables before = TakeTables(*this);
    engine.Restart();
    secondEngine.Restart();
    Settle();
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::EngineResync), IsEmpty());
}

// The group's state that the aging takes leaves each member's FtId naming its own LSP, and its subscribers hear so.
TEST_F(Groups, TheSubscribersOfAMembersFtIdHearOfItsOwnLspOnceTheAgingTakesTheGroupsState) {
    StartClient(sla);
    MakeGroup(kActiveBackup);
    tem.Update(original.Down());
    Settle();
    for (const Tunnel* each : {&b, &a}) sla.SubscribeByFtId(each->ftId);
    Settle();
    const uint32_t carried = engine.tables.tunnels.Find(b.ftId)->lspXcIndex;
    ASSERT_EQ(sla.byFtId.at(a.ftId)->xcIndex, carried) << "A's FtId names the LSP of B, which carries the group";

    AgeTheMembershipThatTemDeletes(original.ftId);
    {
        const zok::Board::Scope scope{Master().Platform()};
        ASSERT_FALSE(TNQ_FindOriginalTnlCb(original.ftId, ContextOf(Master()))) << "the group's state is aged";
    }
    for (const Tunnel* each : {&b, &a}) {
        const fesi::Tunnel* row = engine.tables.tunnels.Find(each->ftId);
        ASSERT_NE(row, nullptr);
        const auto& view = sla.byFtId.at(each->ftId);
        ASSERT_TRUE(view && view->found) << each->ftId;
        EXPECT_EQ(view->xcIndex, row->lspXcIndex) << "the subscribers of FtId " << each->ftId;
    }
}

// TEM's deletion of the active member's membership is lost, and an aging takes the membership: the one after two
// smoothings, or a promoted board's after its first. The group then hands its traffic on at once, as on TEM's
// deletion: the engines hold the next member, the group names it as active, and the subscribers of the FtIds that
// stay in the group hear of its LSP, while those of the member that left hear of its own.
class ActiveMemberAged : public Groups, public testing::WithParamInterface<bool> {};

TEST_P(ActiveMemberAged, HandsTheTrafficOnAtOnce) {
    const bool promoted = GetParam();
    if (promoted) StartStandby();
    StartClient(sla);
    MakeGroup(kActiveBackup);
    tem.Update(original.Down());
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    for (const Tunnel* each : {&original, &b, &a}) sla.SubscribeByFtId(each->ftId);
    Settle();

    bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
    tem.DeleteMember(original.ftId, b.ftId);
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    if (promoted) {
        Switchover();
        Advance(60s);
    } else {
        for (int pass = 0; pass < 2; ++pass) {
            tem.Register();
            Advance(60s);
        }
    }
    {
        const zok::Board::Scope scope{Master().Platform()};
        TNQ_LOCAL_S& ctx = ContextOf(Master());
        ASSERT_FALSE(TNQ_FindAssociatedGroupCb(original.ftId, b.ftId, ctx)) << "B's membership is aged";
        const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(original.ftId, ctx);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->ActiveFtid, a.ftId);
    }
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_THAT(MembersAt(*each), ElementsAre(a.ftId)) << each->name;
    }
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
    for (const auto& [subscribed, carrier] : {std::pair{&original, &a}, {&a, &a}, {&b, &b}}) {
        const fesi::Tunnel* row = engine.tables.tunnels.Find(carrier->ftId);
        ASSERT_NE(row, nullptr);
        const auto& view = sla.byFtId.at(subscribed->ftId);
        ASSERT_TRUE(view && view->found) << subscribed->ftId;
        EXPECT_EQ(view->xcIndex, row->lspXcIndex) << "the subscribers of FtId " << subscribed->ftId;
        EXPECT_EQ(view->tunnelFtId, carrier->ftId) << "the subscribers of FtId " << subscribed->ftId;
    }
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// In load balance the original is up through any member that is up: once the aging takes the membership of the
// only one, the tunnel agent hears that the original is down, as on TEM's deletion.
TEST_F(Groups, TheOriginalOfALoadBalanceGroupWhoseOnlyUpMemberIsAgedIsAnnouncedDown) {
    MakeGroup(kLoadBalance);
    tem.Update(original.Down());
    tem.Update(a.Down());
    Settle();
    ASSERT_TRUE(tunnelAgent.SeesUp(original)) << "up through B";

    AgeTheMembershipThatTemDeletes(b.ftId);
    {
        const zok::Board::Scope scope{Master().Platform()};
        ASSERT_FALSE(TNQ_FindAssociatedGroupCb(original.ftId, b.ftId, ContextOf(Master()))) << "B's membership is aged";
    }
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, a.ftId));
    EXPECT_FALSE(tunnelAgent.SeesUp(original));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Groups, ActiveMemberAged, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "OnAPromotedBoard" : "AfterTwoSmoothings";
});

// TEM names a member of a load-balance group before the member's tunnel exists, and names it again once the tunnel is
// up. Until then its membership stood first among the members, and the tunnel, not yet naming the group, carried
// the group while the original was down. Named again, it takes its place behind B and joins: the subscribers of
// every FtId of the group hear of B's LSP, which carries the group now, and the tunnel gives up its own BFD.
TEST_F(Groups, AMemberNamedBeforeItsTunnelTakesItsPlaceAndJoinsOnceNamedAgain) {
    StartFaultAgent(bfdAgent);
    StartClient(sla);
    original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    b = UpTunnel(3, TNQ_TUNNEL_FLAG_SPLIT);
    const uint32_t nextFtId = b.ftId + 1;
    const Membership members[] = {Own(kLoadBalance, kWtrMs), Member(b), {original.ftId, nextFtId}};
    tem.UpdateMembers(members);
    Settle();
    Tunnel asked = P2pTunnel(5);
    asked.flags = TNQ_TUNNEL_FLAG_SPLIT;
    asked.tunnelBfd = BfdTimers{};
    asked.bfdForTunnel = kBfdSession | kBfdSubscription;
    a = tem.Add(asked);
    ASSERT_EQ(a.ftId, nextFtId) << "the FtId that the membership named";
    lsps[5] = rsvp.Connect(Ingress(5));
    tem.Update(a.Up(lsps[5].key.lspId));
    tem.Update(original.Down());
    for (const Tunnel* each : {&original, &b, &a}) sla.SubscribeByFtId(each->ftId);
    Settle();
    ASSERT_EQ(sla.byFtId.at(b.ftId)->tunnelFtId, a.ftId) << "A, first of the group, carries it";
    ASSERT_TRUE(bfdAgent.sessions.contains(BfdAgent::TunnelSession(a.ftId)));

    tem.UpdateMember(Member(a));
    Settle();
    const fesi::Tunnel* carrier = engine.tables.tunnels.Find(b.ftId);
    ASSERT_NE(carrier, nullptr);
    for (const Tunnel* each : {&original, &b, &a}) {
        const auto& view = sla.byFtId.at(each->ftId);
        ASSERT_TRUE(view && view->found) << each->ftId;
        EXPECT_EQ(view->xcIndex, carrier->lspXcIndex) << "the subscribers of FtId " << each->ftId;
        EXPECT_EQ(view->tunnelFtId, b.ftId) << "the subscribers of FtId " << each->ftId;
    }
    EXPECT_FALSE(bfdAgent.sessions.contains(BfdAgent::TunnelSession(a.ftId)));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(a.ftId)));
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId, a.ftId));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The same in an active/backup group whose other tunnels are down, so that none carries it: the member that takes
// its place and joins is chosen at once, as a member that joins is.
TEST_F(Groups, AMemberNamedBeforeItsTunnelIsChosenOnceItJoinsAnActiveBackupGroupThatNoneCarries) {
    StartClient(sla);
    original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    const uint32_t nextFtId = original.ftId + 1;
    const Membership members[] = {Own(kActiveBackup, kWtrMs), {original.ftId, nextFtId}};
    tem.UpdateMembers(members);
    Settle();
    tem.Update(original.Down());
    sla.SubscribeByFtId(original.ftId);
    Settle();
    ASSERT_THAT(MembersAtEngine(), IsEmpty());
    a = UpTunnel(5, TNQ_TUNNEL_FLAG_SPLIT);
    ASSERT_EQ(a.ftId, nextFtId) << "the FtId that the membership named";
    Advance(5s);

    tem.UpdateMember(Member(a));
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(a.ftId));
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
    const fesi::Tunnel* carrier = engine.tables.tunnels.Find(a.ftId);
    ASSERT_NE(carrier, nullptr);
    const auto& view = sla.byFtId.at(original.ftId);
    ASSERT_TRUE(view && view->found);
    EXPECT_EQ(view->xcIndex, carrier->lspXcIndex);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Without the group's state a resync gives the engines every member; the state that comes in active/backup
// leaves only the active one there.
TEST_F(Groups, TheStateOfAnActiveBackupGroupWithdrawsWhatAResyncGaveOfItsMembers) {
    original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    b = UpTunnel(3, TNQ_TUNNEL_FLAG_SPLIT);
    a = UpTunnel(5, TNQ_TUNNEL_FLAG_SPLIT);
    const Membership members[] = {Member(b), Member(a)};
    tem.UpdateMembers(members);
    Settle();
    engine.Restart();
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId, a.ftId));

    tem.UpdateMember(Own(kActiveBackup, kWtrMs));
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId));
    EXPECT_THAT(MembersAt(secondEngine), ElementsAre(original.ftId));
}

// The original is down itself but up through its member, and is announced with the cost of its route as
// that changes.
TEST_F(Groups, AnOriginalUpThroughItsMembersFollowsTheCostOfItsRoute) {
    StartRouteManagers();
    const Ipv4Addr egress = P2pTunnel(1).key.ipv4.egress;
    rm4.SetRoute(egress, {.cost = 20});
    Tunnel inheriting = P2pTunnel(3);
    inheriting.flags = TNQ_TUNNEL_FLAG_SPLIT;
    inheriting.inheritsIgpMetric = true;
    b = tem.Add(inheriting);
    lsps[3] = rsvp.Connect(Ingress(3));
    tem.Update(b.Up());
    Settle();
    inheriting = P2pTunnel(1);
    inheriting.flags = TNQ_TUNNEL_FLAG_ORIGINAL;
    inheriting.inheritsIgpMetric = true;
    original = tem.Add(inheriting);
    Settle();
    const Membership members[] = {Own(kLoadBalance, kWtrMs), Member(b)};
    tem.UpdateMembers(members);
    Settle();
    ASSERT_TRUE(tunnelAgent.SeesUp(original));
    EXPECT_EQ(tunnelAgent.Tunnels().at(original.ftId).metric, 20U);

    rm4.SetRoute(egress, {.cost = 30});
    Settle();
    EXPECT_EQ(tunnelAgent.Tunnels().at(original.ftId).metric, 30U);
    EXPECT_EQ(tunnelAgent.Tunnels().at(b.ftId).metric, 30U);
}

// A master that is demoted empties its store without a word to the engines, which keep the memberships
// for its successor.
TEST_F(Groups, ADemotedMasterLeavesTheMembershipsAtTheEngines) {
    MakeGroup(kLoadBalance);
    StartStandby();
    const uint64_t gaps = engine.counts.gaps + secondEngine.counts.gaps;
    Switchover();
    Advance(60s);
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId, a.ftId));
    EXPECT_THAT(MembersAt(secondEngine), ElementsAre(original.ftId, b.ftId, a.ftId));
    EXPECT_EQ(engine.counts.gaps + secondEngine.counts.gaps, gaps);
}

// The standby mirrors the group with its active member and history, and takes over without a switch.
TEST_F(Groups, TheStandbyTakesOverWithoutASwitch) {
    MakeGroup(kActiveBackup);
    StartStandby();
    tem.Update(original.Down());
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));

    engine.tables.memberOperations.clear();
    Failover();
    Advance(60s);
    for (const auto& [operation, pair] : engine.tables.memberOperations) {
        EXPECT_NE(operation, FESI_OPER_DELETE);
        EXPECT_EQ(pair, std::pair(original.ftId, b.ftId));
    }
    EXPECT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    EXPECT_EQ(engine.tables, secondEngine.tables);
    EXPECT_TRUE(tunnelAgent.SeesUp(original));

    const auto groups = config.Display<GroupRecord>(Atom::Query(CLASSID_DIMDYN_DASSOCTNLGRP, {{2, be32{1}}}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].activeNameId, 3u);
    EXPECT_EQ(groups[0].timerType, 0u);
    const auto switches = config.Display<SwitchRecord>(Atom::Query(CLASSID_DIMDYN_ASSOTNLGRPCHG, {{1, be32{1}}}));
    EXPECT_THAT(switches, IsEmpty()) << "the history is the old master's, and the takeover adds none";
}

// The new master takes the active member from the backup and runs the time to restore again: the engines
// keep B until it is out. TEM's smoothing confirms the group; what TEM no longer names is aged.
TEST_F(Groups, AFailoverDuringTheTimeToRestoreKeepsTheBackupUntilTheNewMastersOwnTimeIsOut) {
    MakeGroup(kActiveBackup);
    StartStandby();
    tem.Update(original.Down());
    Settle();
    tem.Update(original.Up());
    Settle();
    Advance(4s);
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    tem.Forget(a);

    Failover();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    EXPECT_THAT(MembersAt(secondEngine), ElementsAre(b.ftId));
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
    engine.tables.memberOperations.clear();
    Advance(std::chrono::milliseconds(kWtrMs) - 1ms);
    EXPECT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    Advance(1ms);
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId));
    // A's membership is aged, then O comes back before B goes.
    EXPECT_THAT(engine.tables.memberOperations, ElementsAre(Pair(FESI_OPER_DELETE, Pair(original.ftId, a.ftId)),
                                                            Pair(FESI_OPER_UPDATE, Pair(original.ftId, original.ftId)),
                                                            Pair(FESI_OPER_DELETE, Pair(original.ftId, b.ftId))));
    EXPECT_EQ(engine.tables, secondEngine.tables);

    const auto members = config.Display<MemberRecord>(Atom::Query(CLASSID_DIMDYN_DSPLITTNL, {{1, be32{1}}}));
    ASSERT_EQ(members.size(), 1u) << "A went with TEM's smoothing";
    EXPECT_EQ(members[0].nameId, 3u);
    EXPECT_FALSE(engine.tables.tunnels.Find(a.ftId));
}

TEST_F(Groups, ASplitTunnelNamedAsAnOriginalIsAnnouncedOnlyForItself) {
    const Tunnel split = UpTunnel(3, TNQ_TUNNEL_FLAG_SPLIT);
    const Tunnel other = UpTunnel(5, TNQ_TUNNEL_FLAG_SPLIT);
    const Membership members[] = {
        {split.ftId, split.ftId, true, kActiveBackup, kWtrMs}, {split.ftId, other.ftId}, {other.ftId, split.ftId}};
    tem.UpdateMembers(members);
    Settle();
    tem.Update(split.Down());
    tem.Update(other.Down());
    Settle();
    EXPECT_FALSE(tunnelAgent.SeesUp(split));
    EXPECT_FALSE(tunnelAgent.SeesUp(other));
}

// A membership that names a GMPLS tunnel's FtId as its original, as one that TEM's smoothing gives back after a
// soft reset lost its tunnel and the FtId went to a GMPLS tunnel, tells the tunnel agent nothing of that tunnel,
// neither as the group's own load-balance membership comes and goes, nor as its mode changes, nor as a member
// changes.
TEST_F(Groups, AMembershipNamingAGmplsTunnelAsItsOriginalTellsTheTunnelAgentNothingOfIt) {
    const Tunnel gmpls = tem.Add(GmplsTunnel(9));
    ASSERT_EQ(gmpls.code, AnswerCode::Success);
    const Tunnel split = UpTunnel(3, TNQ_TUNNEL_FLAG_SPLIT);
    const Membership members[] = {{gmpls.ftId, gmpls.ftId, true, kLoadBalance, 0}, {gmpls.ftId, split.ftId}};
    tem.UpdateMembers(members);
    Settle();
    tem.UpdateMember({gmpls.ftId, gmpls.ftId, true, kActiveBackup, 0});
    Settle();
    tem.Update(split.Down());
    Settle();
    tem.UpdateMember({gmpls.ftId, gmpls.ftId, true, kLoadBalance, 0});
    Settle();
    tem.DeleteMember(gmpls.ftId, split.ftId);
    tem.DeleteMember(gmpls.ftId, gmpls.ftId);
    Settle();
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(Groups, ATunnelGroupMarksItsWorkingTunnelOnly) {
    const Tunnel c = UpTunnel(7, 0);
    const Tunnel d = UpTunnel(8, 0);
    tem.UpdateGroup({7, 1, c.ftId, d.ftId, 0});
    Settle();
    ASSERT_TRUE(engine.tables.tunnelGroups.Find(7));
    EXPECT_EQ(engine.tables.tunnelGroups.Find(7)->workingFTunnelId, c.ftId);
    EXPECT_EQ(engine.tables.tunnels.Find(c.ftId)->tnlGrpIndex, 7u);
    EXPECT_EQ(engine.tables.tunnels.Find(d.ftId)->tnlGrpIndex, 0u);

    tem.UpdateGroup({7, 1, d.ftId, c.ftId, 0});
    Settle();
    EXPECT_EQ(engine.tables.tunnels.Find(c.ftId)->tnlGrpIndex, 0u);
    EXPECT_EQ(engine.tables.tunnels.Find(d.ftId)->tnlGrpIndex, 7u);

    tem.DeleteGroup(7);
    Settle();
    EXPECT_FALSE(engine.tables.tunnelGroups.Find(7));
    EXPECT_EQ(engine.tables.tunnels.Find(d.ftId)->tnlGrpIndex, 0u);
    EXPECT_EQ(engine.tables, secondEngine.tables);
}

// A standby that lost the backup of a group, though not that of its working tunnel's mark, is promoted; TEM's
// delete of the group had not reached the old master. TEM's smoothing names no group, so no update or delete
// would take the mark away: the tunnel leaves the group that is gone, at the engines and on the new standby.
TEST_F(Groups, ATunnelThatAPromotedBoardHoldsMarkedForAGroupThatIsGoneLeavesIt) {
    StartStandby();
    const Tunnel c = UpTunnel(7, 0);
    const Tunnel d = UpTunnel(8, 0);
    tem.UpdateGroup({7, 1, c.ftId, d.ftId, 0});
    Settle();
    TNQ_LOCAL_S& standby = ContextOf(Standby());
    TNQ_TUNNEL_GROUP_CB_S* held = standby.tunnels.groups.Find(7);
    ASSERT_TRUE(held);
    TNQ_DeleteTunnelGroupCb(held, standby);  // as if its backup had been lost
    ASSERT_EQ(TNQ_GetTunnelCBByFtid(c.ftId, standby)->TnlGrpIndex, 7u);

    bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
    tem.DeleteGroup(7);
    Settle();
    Switchover();
    Advance(10s);
    StartStandby();
    Settle();
    EXPECT_FALSE(engine.tables.tunnelGroups.Find(7));
    EXPECT_EQ(engine.tables.tunnels.Find(c.ftId)->tnlGrpIndex, 0u);
    EXPECT_EQ(engine.tables, secondEngine.tables);
    EXPECT_EQ(TNQ_GetTunnelCBByFtid(c.ftId, ContextOf(Standby()))->TnlGrpIndex, 0u);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace

namespace {

using namespace sim;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class ReverseLsps : public WorkingRouterTest {
protected:
    explicit ReverseLsps(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {}

    // The tunnel's update names these LSPs of the tunnel that ends here, by the reverse key and their ids.
    static Tunnel WithReverse(Tunnel tunnel, const Lsp& reverse, std::vector<uint16_t> lspIds) {
        tunnel.moreTlvs = Compose([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_REVERSE_LSP_INFO);
            const Ipv4LspId ends = reverse.key.ipv4;
            out.Add(tnqi::ReverseLspHead{ends.egress, 0, reverse.key.tunnelId, ends.extTunnelId,
                                         static_cast<uint16_t>(lspIds.size()), 0});
            for (uint16_t lspId : lspIds) out.Add(tnqi::ReverseLsp{lspId, ReverseLspRole::Primary, 0});
        });
        return tunnel;
    }

    std::vector<uint32_t> TunnelsOfReverseLsps() const {
        std::vector<uint32_t> ftIds;
        for (const fesi::ReverseLsp& reverse : engine.tables.reverseLsps.All()) ftIds.push_back(reverse.uiFTunnelId);
        return ftIds;
    }
};

TEST_F(ReverseLsps, EachNamedReverseLspLeadsBackToTheTunnelUntilItIsNoLongerNamed) {
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const Lsp forward = rsvp.Connect(Ingress());
    const Lsp first = rsvp.Connect(Egress(9, 1));
    rsvp.Connect(Egress(9, 2));

    tem.Update(WithReverse(tunnel.Up(), first, {1, 2}));
    Settle();
    EXPECT_THAT(TunnelsOfReverseLsps(), UnorderedElementsAre(tunnel.ftId, tunnel.ftId));
    EXPECT_THAT(Disagreements(*this), IsEmpty()) << "the reverse LSPs that a tunnel names are wanted";

    tem.Update(WithReverse(tunnel.Up(), first, {1}));
    Settle();
    EXPECT_THAT(TunnelsOfReverseLsps(), UnorderedElementsAre(tunnel.ftId));
    EXPECT_EQ(engine.tables, secondEngine.tables);
    const TNQ_TUNNEL_CB_S& block = *ContextOf(Master()).tunnels.byFtId.Find(tunnel.ftId);
    const Ipv4LspId ends = first.key.ipv4;
    EXPECT_EQ(TNQ_GetReverseLspInfoP2pTnnlKey(block),
              (ReverseP2pTunnelKey{ends.egress, first.key.tunnelId, ends.extTunnelId}));
    EXPECT_EQ(TNQ_GetReverseLspCount(block), 1);

    tem.Update(tunnel.Up());
    Settle();
    EXPECT_EQ(TNQ_GetReverseLspInfoP2pTnnlKey(block), ReverseP2pTunnelKey{}) << "no longer named";
    EXPECT_EQ(TNQ_GetReverseLspCount(block), 0);

    rsvp.Release(forward);
    tem.Delete(tunnel);
    Settle();
    EXPECT_THAT(TunnelsOfReverseLsps(), IsEmpty());
    EXPECT_THAT(tem.errors, IsEmpty());
}

// TEM moves a tunnel's reverse LSP to another reverse tunnel under the same LSP id. The old reverse LSP leads
// back to the tunnel no longer and the new one does, on both boards; the tunnel is downloaded again; and its
// deletion leaves neither.
TEST_F(ReverseLsps, AnotherReverseTunnelUnderTheSameLspIdTakesTheOldOnesPlace) {
    StartStandby();
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const Lsp forward = rsvp.Connect(Ingress());
    const Lsp before = rsvp.Connect(Egress(9, 1));
    const Lsp after = rsvp.Connect(Egress(10, 1));
    const auto xcIndexOf = [&](const Lsp& lsp) {
        const zok::Board::Scope scope{Master().Platform()};
        return ContextOf(Master()).lsps.byKey.Find(lsp.key)->LspXcIndex;
    };
    const auto leadsBack = [&](ControlBoard& board, const Lsp& lsp) {
        const zok::Board::Scope scope{board.Platform()};
        const TNQ_REVERSE_ASSOC_NODE_S* node = ContextOf(board).lsps.reverseAssociations.Find(lsp.key);
        return node && node->FTunnelId == tunnel.ftId;
    };
    tem.Update(WithReverse(tunnel.Up(), before, {1}));
    Settle();
    ASSERT_THAT(TunnelsOfReverseLsps(), UnorderedElementsAre(tunnel.ftId));
    ASSERT_TRUE(engine.tables.reverseLsps.Find(xcIndexOf(before)));

    const uint64_t tunnelUpdates = engine.tables.tunnels.updates;
    const uint64_t reverseDeletes = engine.tables.reverseLsps.deletes;
    tem.Update(WithReverse(tunnel.Up(), after, {1}));
    Settle();
    EXPECT_EQ(engine.tables.reverseLsps.Find(xcIndexOf(before)), nullptr);
    const fesi::ReverseLsp* now = engine.tables.reverseLsps.Find(xcIndexOf(after));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->uiFTunnelId, tunnel.ftId);
    EXPECT_EQ(engine.tables.reverseLsps.deletes, reverseDeletes + 1);
    EXPECT_GT(engine.tables.tunnels.updates, tunnelUpdates) << "the tunnel is downloaded again";
    EXPECT_EQ(engine.tables, secondEngine.tables);
    for (ControlBoard* board : {&Master(), &Standby()}) {
        EXPECT_FALSE(leadsBack(*board, before)) << board->name;
        EXPECT_TRUE(leadsBack(*board, after)) << board->name;
    }
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    rsvp.Release(forward);
    tem.Delete(tunnel);
    Settle();
    EXPECT_THAT(TunnelsOfReverseLsps(), IsEmpty());
    for (ControlBoard* board : {&Master(), &Standby()}) {
        const zok::Board::Scope scope{board->Platform()};
        EXPECT_TRUE(ContextOf(*board).lsps.reverseAssociations.Empty()) << board->name;
    }
    EXPECT_THAT(tem.errors, IsEmpty());
}

class ReverseLspsWithStandby : public ReverseLsps {
protected:
    ReverseLspsWithStandby() : ReverseLsps(::SoftReset::Supported) {
        StartStandby();
        Settle();
    }
};

// A tunnel's reverse LSP whose release the standby never heard of is gone from the master after a soft reset, while
// the standby keeps its copy, which the batch that follows only marks. The master gives the copy's in-label to
// another LSP, under indexes of its own: the standby's copy of that LSP takes the label from the stale one, which is
// left with no segment. It goes, as the master's did; kept up, it made the promoted standby's smoothing lead the
// reverse LSP into the tunnel from an XC index without an in-label entry.
TEST_F(ReverseLspsWithStandby, AReverseLspThatASoftResetLostGoesFromTheStandbyWhenAnotherTakesItsLabel) {
    const Tunnel tunnel = tem.Add(P2pTunnel());
    // Two LSPs before it hold the indexes that the master hands out first after its restart.
    const std::array olds{rsvp.Connect(Transit(1)), rsvp.Connect(Transit(2)), rsvp.Connect(Egress(9, 1))};
    const Lsp& old = olds[2];
    tem.Update(WithReverse(tunnel.Up(), old, {1}));
    Settle();
    const uint32_t oldXcIndex = TNQ_GetLspCbByKey(old.key, ContextOf(Master()))->LspXcIndex;
    ASSERT_TRUE(engine.tables.reverseLsps.Find(oldXcIndex));

    bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, SIZE_MAX);
    rsvp.Release(olds);
    Settle();
    bus.Calm();
    SoftReset();
    Advance(200s);
    ASSERT_TRUE(TNQ_GetLspCbByKey(old.key, ContextOf(Standby())));

    rsvp.Connect(Transit(3));
    labelAgent.GrantNext(old.inLabel);
    const Lsp lsp = rsvp.Connect(Egress(10, 1));
    Settle();
    ASSERT_EQ(lsp.inLabel, old.inLabel);
    ASSERT_NE(TNQ_GetLspCbByKey(lsp.key, ContextOf(Master()))->LspXcIndex, oldXcIndex);
    {
        const zok::Board::Scope scope{Standby().Platform()};
        EXPECT_FALSE(TNQ_GetLspCbByKey(old.key, ContextOf(Standby())));
        EXPECT_EQ(TNQ_GetLspCbByKey(lsp.key, ContextOf(Standby()))->inSegs.Size(), 1u);
    }

    Switchover();
    Advance(200s);
    EXPECT_EQ(engine.tables.reverseLsps.Find(oldXcIndex), nullptr);
    EXPECT_TRUE(labelAgent.Holds(lsp.inLabel));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Two tunnels may name one reverse LSP, which leads back to the one that named it last. The other tunnel letting it
// go, by an update that names it no longer or by its deletion, takes nothing from the first: the reverse LSP still
// leads back to it at the engines and on both boards, and so after a switchover.
TEST_F(ReverseLspsWithStandby, ATunnelThatLetsGoOfAReverseLspLeavesItToTheTunnelThatNamedItLast) {
    const Lsp reverse = rsvp.Connect(Egress(9, 1));
    const auto leadsBackTo = [&](ControlBoard& board) {
        const zok::Board::Scope scope{board.Platform()};
        const TNQ_REVERSE_ASSOC_NODE_S* node = ContextOf(board).lsps.reverseAssociations.Find(reverse.key);
        return node ? node->FTunnelId : 0;
    };
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "the other tunnel is deleted" : "the other tunnel names it no longer");
        const Tunnel other = tem.Add(P2pTunnel(1));
        const Tunnel last = tem.Add(P2pTunnel(2));
        tem.Update(WithReverse(other, reverse, {1}));
        Settle();
        tem.Update(WithReverse(last, reverse, {1}));
        Settle();
        ASSERT_THAT(TunnelsOfReverseLsps(), UnorderedElementsAre(last.ftId));

        if (deleted) {
            tem.Delete(other);
        } else {
            tem.Update(other);
        }
        Settle();
        EXPECT_THAT(TunnelsOfReverseLsps(), UnorderedElementsAre(last.ftId));
        EXPECT_EQ(engine.tables, secondEngine.tables);
        EXPECT_EQ(leadsBackTo(Master()), last.ftId);
        EXPECT_EQ(leadsBackTo(Standby()), last.ftId);

        Switchover();
        Advance(200s);
        EXPECT_THAT(TunnelsOfReverseLsps(), UnorderedElementsAre(last.ftId)) << "after a switchover";
        EXPECT_THAT(Disagreements(*this), IsEmpty());

        tem.Delete(last);
        if (!deleted) tem.Delete(other);
        Settle();
        EXPECT_THAT(TunnelsOfReverseLsps(), IsEmpty());
    }
    EXPECT_THAT(tem.errors, IsEmpty());
}

// A demoted master empties its store and is filled again by the new master's batch. A tunnel that TEM deletes
// before the batch brings it back is never seen again on the demoted board, and the reverse LSP that led back
// to it must go with it: kept, it led the reverse LSP into a tunnel that is gone once the board was promoted again.
TEST_F(ReverseLspsWithStandby, ADemotedMasterKeepsNoReverseLspOfATunnelThatWentMeanwhile) {
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const Lsp forward = rsvp.Connect(Ingress());
    const Lsp reverse = rsvp.Connect(Egress(9, 1));
    tem.Update(WithReverse(tunnel.Up(), reverse, {1}));
    Settle();
    ASSERT_THAT(TunnelsOfReverseLsps(), UnorderedElementsAre(tunnel.ftId));

    ControlBoard& demoted = Master();
    bus.Drop({.from = Standby().id, .to = demoted.id, .interface = Interface::Tnqhai}, SIZE_MAX);
    Switchover();
    rsvp.Release(forward);
    tem.Delete(tunnel);
    Settle();
    bus.Calm();
    Advance(200s);
    EXPECT_FALSE(ContextOf(Master()).tunnels.byFtId.Find(tunnel.ftId));
    {
        const zok::Board::Scope scope{demoted.Platform()};
        EXPECT_FALSE(ContextOf(demoted).tunnels.byFtId.Find(tunnel.ftId));
        EXPECT_TRUE(ContextOf(demoted).lsps.reverseAssociations.Empty());
    }

    // Promoted again, the board hears RSVP connect the reverse LSP anew.
    Switchover();
    Advance(200s);
    rsvp.Release(reverse);
    Settle();
    rsvp.Connect(Egress(9, 1));
    Settle();
    EXPECT_THAT(TunnelsOfReverseLsps(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace

// A member of an active/backup group keeps the tunnel's own BFD session that it asked for, and a smoothing
// gives it back to an agent that lost it; a member of a load-balance group gives it up on joining, and a
// smoothing does not bring it back. Either way the session is there again once the tunnel leaves.
TEST_F(Groups, ATunnelSessionFollowsTheGroupsModeThroughASmoothing) {
    StartFaultAgent(bfdAgent);
    for (const uint8_t backupType : {kActiveBackup, kLoadBalance}) {
        SCOPED_TRACE(backupType == kActiveBackup ? "active/backup" : "load balance");
        Tunnel asked = P2pTunnel(1);
        asked.flags = TNQ_TUNNEL_FLAG_ORIGINAL;
        asked.tunnelBfd = BfdTimers{};
        asked.bfdForTunnel = kBfdSession;
        original = tem.Add(asked);
        lsps[1] = rsvp.Connect(Ingress(1));
        tem.Update(original.Up());
        Settle();
        b = UpTunnel(3, TNQ_TUNNEL_FLAG_SPLIT);
        const auto session = BfdAgent::TunnelSession(original.ftId);
        ASSERT_TRUE(bfdAgent.sessions.contains(session));

        const Membership members[] = {Own(backupType, kWtrMs), Member(b)};
        tem.UpdateMembers(members);
        Settle();
        const bool kept = backupType == kActiveBackup;
        EXPECT_EQ(bfdAgent.sessions.contains(session), kept) << "on joining";
        const size_t smoothings = bfdAgent.smoothings;
        RestartFaultAgent(bfdAgent);
        Advance(10s);
        ASSERT_EQ(bfdAgent.smoothings, smoothings + 1);
        EXPECT_EQ(bfdAgent.sessions.contains(session), kept) << "after a smoothing";

        tem.DeleteMember(original.ftId, b.ftId);
        tem.DeleteMember(original.ftId, original.ftId);
        Settle();
        EXPECT_TRUE(bfdAgent.sessions.contains(session)) << "once out of the group";

        tem.Delete(original);
        tem.Delete(b);
        Settle();
        EXPECT_THAT(bfdAgent.sessions, IsEmpty());
    }
}

// B, whose LSP and tunnel each ask for a session and their state, up over its LSP.
Tunnel WatchedSplit() {
    Tunnel tunnel = P2pTunnel(3);
    tunnel.flags = TNQ_TUNNEL_FLAG_SPLIT;
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tunnel.lspBfd = BfdTimers{};
    tunnel.tunnelBfd = BfdTimers{};
    tunnel.bfdForTunnel = kBfdSession | kBfdSubscription;
    return tunnel;
}

void Groups::MakeLoadBalanceGroupOfWatchedSplit() {
    StartFaultAgent(bfdAgent);
    original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    b = tem.Add(WatchedSplit());
    lsps[3] = rsvp.Connect(Ingress(3));
    b = b.Up(lsps[3].key.lspId);
    tem.Update(b);
    const Membership members[] = {Own(kLoadBalance, kWtrMs), Member(b)};
    tem.UpdateMembers(members);
    Settle();
    ASSERT_FALSE(bfdAgent.sessions.contains(BfdAgent::TunnelSession(b.ftId))) << "given up to the group";
}

void Groups::SubscribeToTheSplitOfALoadBalanceGroup(uint32_t& carrierXcIndex) {
    StartStandby();
    StartClient(sla);
    ASSERT_NO_FATAL_FAILURE(MakeLoadBalanceGroupOfWatchedSplit());
    sla.SubscribeByFtId(b.ftId);
    Settle();
    const fesi::Tunnel* carrier = engine.tables.tunnels.Find(original.ftId);
    ASSERT_NE(carrier, nullptr);
    ASSERT_EQ(sla.byFtId.at(b.ftId)->xcIndex, carrier->lspXcIndex) << "the original carries the group";
    carrierXcIndex = carrier->lspXcIndex;
}

// What of its BFD a member holds at the agent depends only on the group's present mode, however it came to
// that: it gives its own BFD up to a load-balance group and its LSP's BFD to an active/backup one, keeps both
// while its group has no mode, and a restarted agent gets back just that.
TEST_F(Groups, AMembersBfdFollowsTheGroupsPresentMode) {
    StartFaultAgent(bfdAgent);
    original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    Tunnel asked = WatchedSplit();
    b = tem.Add(asked);
    lsps[3] = rsvp.Connect(Ingress(3));
    b = b.Up(lsps[3].key.lspId);
    tem.Update(b);
    Settle();

    const auto expectHeld = [&](bool tunnelSession, bool tunnelSubscription, bool lspBfd, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(bfdAgent.sessions.contains(BfdAgent::TunnelSession(b.ftId)), tunnelSession);
        EXPECT_EQ(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(b.ftId)), tunnelSubscription);
        EXPECT_EQ(bfdAgent.sessions.contains(BfdAgent::TeLspSession(b.ftId, TNQ_SLOT_PRIMARY)), lspBfd);
        EXPECT_EQ(bfdAgent.subscriptions.contains(FaultAgent::TeLspSubscription(b.ftId, TNQ_SLOT_PRIMARY)), lspBfd);
    };
    const auto restartAgent = [&] {
        const size_t smoothings = bfdAgent.smoothings;
        RestartFaultAgent(bfdAgent);
        Advance(10s);
        ASSERT_EQ(bfdAgent.smoothings, smoothings + 1);
    };
    expectHeld(true, true, true, "alone");

    tem.UpdateMember(Member(b));
    Settle();
    expectHeld(true, true, true, "in a group without its mode");
    tem.UpdateMember(Own(kLoadBalance, kWtrMs));
    Settle();
    expectHeld(false, false, true, "once the group is load balance");
    tem.UpdateMember(Own(kActiveBackup, kWtrMs));
    Settle();
    expectHeld(true, true, false, "changed to active/backup");

    asked = b;
    asked.bfdForTunnel = kBfdSession;
    tem.Update(asked);
    Settle();
    expectHeld(true, false, false, "the tunnel's state no longer asked for");
    tem.Update(b);
    Settle();
    expectHeld(true, true, false, "asked for again");
    restartAgent();
    expectHeld(true, true, false, "active/backup, after the agent's restart");

    tem.UpdateMember(Own(kLoadBalance, kWtrMs));
    Settle();
    expectHeld(false, false, true, "changed to load balance");
    restartAgent();
    expectHeld(false, false, true, "load balance, after the agent's restart");

    tem.DeleteMember(original.ftId, original.ftId);
    Settle();
    expectHeld(true, true, true, "the group's mode gone");
    tem.UpdateMember(Own(kLoadBalance, kWtrMs));
    Settle();
    expectHeld(false, false, true, "load balance again");
    tem.Delete(original);
    Settle();
    expectHeld(true, true, true, "the original tunnel gone");
}

// A member of an active/backup group that TEM renames keeps its LSP's BFD given up to the group, and its own session
// takes the new name.
TEST_F(Groups, ARenamedMemberKeepsItsLspsBfdGivenUp) {
    StartFaultAgent(bfdAgent);
    original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    b = tem.Add(WatchedSplit());
    lsps[3] = rsvp.Connect(Ingress(3));
    b = b.Up(lsps[3].key.lspId);
    tem.Update(b);
    const Membership members[] = {Own(kActiveBackup, kWtrMs), Member(b)};
    tem.UpdateMembers(members);
    Settle();
    ASSERT_FALSE(bfdAgent.subscriptions.contains(FaultAgent::TeLspSubscription(b.ftId, TNQ_SLOT_PRIMARY)));
    b.stId = 77;
    tem.Update(b);
    Settle();
    EXPECT_FALSE(bfdAgent.sessions.contains(BfdAgent::TeLspSession(b.ftId, TNQ_SLOT_PRIMARY)));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(FaultAgent::TeLspSubscription(b.ftId, TNQ_SLOT_PRIMARY)));
    ASSERT_TRUE(bfdAgent.sessions.contains(BfdAgent::TunnelSession(b.ftId)));
    EXPECT_EQ(Load<bfdi::AddTunnel>(bfdAgent.sessions.at(BfdAgent::TunnelSession(b.ftId))).key.StId, 77u);
}

// The other way round: the standby holds the membership, but missed the backup in which the split tunnel took
// the group's name. Once it is master, TEM's smoothing names the membership again: the tunnel joins, so that
// its own BFD, given up to the load-balance group, stays given up when a restarted agent is told what it holds.
TEST_F(Groups, ATunnelThatAPromotedBoardHoldsOutOfTheGroupOfItsMembershipJoinsIt) {
    StartStandby();
    ASSERT_NO_FATAL_FAILURE(MakeLoadBalanceGroupOfWatchedSplit());
    const auto session = BfdAgent::TunnelSession(b.ftId);
    TNQ_TUNNEL_CB_S* held = TNQ_GetTunnelCBByFtid(b.ftId, ContextOf(Standby()));
    ASSERT_TRUE(held);
    ASSERT_EQ(held->OriginalFtid, original.ftId);
    held->OriginalFtid = TNQ_INVALID_INDEX;  // as if the update that named the group had been lost

    Switchover();
    Advance(10s);
    EXPECT_EQ(TNQ_GetTunnelCBByFtid(b.ftId, ContextOf(Master()))->OriginalFtid, original.ftId);
    RestartFaultAgent(bfdAgent);
    Advance(10s);
    EXPECT_FALSE(bfdAgent.sessions.contains(session));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(b.ftId)));
    EXPECT_TRUE(bfdAgent.sessions.contains(BfdAgent::TeLspSession(b.ftId, TNQ_SLOT_PRIMARY)));
}

// A master that restarts in place reads the original back from its record in no group, and tells the standby so,
// while the standby keeps the group's own membership that it was given. Promoted before TEM names the membership
// again, it holds the membership of a tunnel that names no group, and at the engines what the resynchronisation
// gives of it; TEM's delete then must take it from the engines, as from the board.
TEST_F(Groups, TemsDeleteOfAMembershipWhoseTunnelNamesNoGroupTakesItFromTheEngines) {
    MakeGroup(kActiveBackup);
    StartStandby();
    TNQ_TUNNEL_CB_S* held = TNQ_GetTunnelCBByFtid(original.ftId, ContextOf(Standby()));
    ASSERT_TRUE(held);
    ASSERT_EQ(held->OriginalFtid, original.ftId);
    held->OriginalFtid = TNQ_INVALID_INDEX;  // as the image of the tunnel read back from its record leaves it

    // TEM's delete reaches the promoted board before its smoothing does.
    const uint32_t promoted = Standby().id;
    bool deleted = false;
    bus.observers.push_back([&](const Envelope& message) {
        if (deleted || message.from != tem.id || message.to != promoted) return;
        deleted = true;
        tem.DeleteMember(original.ftId, original.ftId);
    });
    Switchover();
    bus.observers.pop_back();
    ASSERT_TRUE(deleted);
    Advance(10s);
    EXPECT_FALSE(TNQ_FindAssociatedGroupCb(original.ftId, original.ftId, ContextOf(Master())));
    EXPECT_THAT(MembersAtEngine(), testing::Not(testing::Contains(original.ftId)));
    EXPECT_THAT(MembersAt(secondEngine), testing::Not(testing::Contains(original.ftId)));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The subscribers of the split tunnel's FtId were told of its own LSP while the promoted board held it out of the
// group; once it joins, they hear of the LSP of the member that carries the group.
TEST_F(Groups, TheSubscribersOfASplitsFtIdHearOfTheGroupsCarrierOnceItJoinsTheGroupOfItsMembership) {
    uint32_t carried = 0;
    ASSERT_NO_FATAL_FAILURE(SubscribeToTheSplitOfALoadBalanceGroup(carried));
    TNQ_TUNNEL_CB_S* held = TNQ_GetTunnelCBByFtid(b.ftId, ContextOf(Standby()));
    ASSERT_TRUE(held);
    held->OriginalFtid = TNQ_INVALID_INDEX;  // as if the update that named the group had been lost

    Switchover();
    Advance(10s);
    ASSERT_EQ(TNQ_GetTunnelCBByFtid(b.ftId, ContextOf(Master()))->OriginalFtid, original.ftId);
    const auto& view = sla.byFtId.at(b.ftId);
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(view->found);
    EXPECT_EQ(view->xcIndex, carried);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A standby whose batch backup lost its last message, which carries the memberships, and whose word of that gap
// was lost too, is reported ready and promoted holding the split tunnel's name of its group without the
// membership. TEM had deleted that membership meanwhile, so its smoothing names only the group's own: the tunnel
// leaves the load-balance group and takes its own BFD back, which a restarted agent then gets again.
TEST_F(Groups, ATunnelThatAPromotedBoardHoldsInAGroupWithoutItsMembershipLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(MakeLoadBalanceGroupOfWatchedSplit());
    const auto session = BfdAgent::TunnelSession(b.ftId);
    const auto subscription = FaultAgent::TunnelSubscription(b.ftId);

    ASSERT_NO_FATAL_FAILURE(StartStandbyThatLosesTheLastBatchMessage());
    const TNQ_LOCAL_S& standby = ContextOf(Standby());
    ASSERT_EQ(standby.tunnels.associatedMembers.First(), nullptr) << "the memberships went in the last message";
    ASSERT_EQ(TNQ_GetTunnelCBByFtid(b.ftId, standby)->OriginalFtid, original.ftId);

    bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
    tem.DeleteMember(original.ftId, b.ftId);
    Settle();
    Switchover();
    Advance(10s);
    RestartFaultAgent(bfdAgent);
    Advance(10s);
    EXPECT_TRUE(bfdAgent.sessions.contains(session));
    EXPECT_TRUE(bfdAgent.subscriptions.contains(subscription));
}

// A promoted board that missed only the split tunnel's membership holds the group's state, and TEM, which has
// forgotten the original tunnel, names neither in its smoothing. The aging takes the original, and with it the
// state, before it comes to the split tunnel: the tunnel leaves a group that has gone, and takes back at once
// what it gave up.
TEST_F(Groups, ATunnelThatAPromotedBoardHoldsWithoutItsMembershipGetsItsBfdBackWhenTheGroupGoesFirst) {
    StartStandby();
    ASSERT_NO_FATAL_FAILURE(MakeLoadBalanceGroupOfWatchedSplit());
    TNQ_LOCAL_S& standby = ContextOf(Standby());
    AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(original.ftId, b.ftId, standby);
    ASSERT_TRUE(member);
    TNQ_DeleteAssociateTunnelGroupCb(member, standby);  // as if its backup had been lost
    ASSERT_TRUE(TNQ_FindOriginalTnlCb(original.ftId, standby));
    ASSERT_LT(original.key.tunnelId, b.key.tunnelId) << "the aging meets the original first";

    tem.Forget(original);
    Switchover();
    Advance(10s);
    const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(b.ftId, ContextOf(Master()));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->OriginalFtid, TNQ_INVALID_INDEX);
    EXPECT_TRUE(bfdAgent.sessions.contains(BfdAgent::TunnelSession(b.ftId)));
    EXPECT_TRUE(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(b.ftId)));
    EXPECT_TRUE(bfdAgent.sessions.contains(BfdAgent::TeLspSession(b.ftId, TNQ_SLOT_PRIMARY)));
    EXPECT_TRUE(bfdAgent.subscriptions.contains(FaultAgent::TeLspSubscription(b.ftId, TNQ_SLOT_PRIMARY)));
}

// A promoted board holds the split tunnel in its load-balance group without the membership, and TEM has made the
// group active/backup meanwhile: its smoothing changes the group's mode, and the tunnel, which gave up its own BFD
// to the load balance, takes it back with the change. Whether TEM then names its membership, and the tunnel joins
// the active/backup group, or does not, and the tunnel leaves, it holds its own BFD. TEM, told unknown when the
// tunnel gave it up, hears the state again.
class SplitWithoutMembership : public Groups, public testing::WithParamInterface<bool> {};

TEST_P(SplitWithoutMembership, FollowsTheGroupsModeChange) {
    const bool named = GetParam();
    StartStandby();
    ASSERT_NO_FATAL_FAILURE(MakeLoadBalanceGroupOfWatchedSplit());
    TNQ_LOCAL_S& standby = ContextOf(Standby());
    AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(original.ftId, b.ftId, standby);
    ASSERT_TRUE(member);
    TNQ_DeleteAssociateTunnelGroupCb(member, standby);  // as if its backup had been lost

    bus.Drop({.from = tem.id, .to = Master().id, .type = MSG_TNQI_UPDATE});
    tem.UpdateMember(Own(kActiveBackup, kWtrMs));
    if (!named) {
        bus.Drop({.from = tem.id, .to = Master().id, .type = MSG_TNQI_DELETE});
        tem.DeleteMember(original.ftId, b.ftId);
    }
    Settle();
    Switchover();
    Advance(10s);
    const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(b.ftId, ContextOf(Master()));
    ASSERT_TRUE(split);
    ASSERT_EQ(split->OriginalFtid, named ? original.ftId : TNQ_INVALID_INDEX);
    EXPECT_TRUE(bfdAgent.sessions.contains(BfdAgent::TunnelSession(b.ftId)));
    EXPECT_TRUE(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(b.ftId)));
    EXPECT_EQ(bfdAgent.sessions.contains(BfdAgent::TeLspSession(b.ftId, TNQ_SLOT_PRIMARY)), !named);
    std::vector<uint8_t> heard;
    for (const ReceivedTlv& received : tem.notifications) {
        if (received.type != TLV_TNQI_NOTIFY_TUNNEL_BFD) continue;
        TNQ_TUNNEL_KEY_S key{};
        std::optional<uint8_t> status;
        for (TlvReader inner(received.value); const auto tlv = inner.Next();) {
            ReadKey(*tlv, key);
            if (tlv->type == TLV_TNQI_NOTIFY_TUNNEL_BFD_STATUS) status = tlv->As<tnqi::OneByte>().value;
        }
        if (key.tunnelId == b.key.tunnelId && status) heard.push_back(*status);
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), Raw(FaultState::Up));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A promoted board whose split tunnel names its group without the membership that TEM deleted takes the tunnel out
// of the group once the aging ends: the tunnel's FtId names its own LSP from then on, and its subscribers hear of it.
TEST_F(Groups, TheSubscribersOfASplitsFtIdHearOfItsOwnLspOnceItLeavesTheGroupItNamedWithoutMembership) {
    uint32_t carried = 0;
    ASSERT_NO_FATAL_FAILURE(SubscribeToTheSplitOfALoadBalanceGroup(carried));
    TNQ_LOCAL_S& standby = ContextOf(Standby());
    AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(original.ftId, b.ftId, standby);
    ASSERT_TRUE(member);
    TNQ_DeleteAssociateTunnelGroupCb(member, standby);  // as if its backup had been lost
    bus.Drop({.from = tem.id, .to = Master().id, .type = MSG_TNQI_DELETE});
    tem.DeleteMember(original.ftId, b.ftId);
    Settle();
    Switchover();
    Advance(10s);
    const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(b.ftId, ContextOf(Master()));
    ASSERT_TRUE(split);
    ASSERT_EQ(split->OriginalFtid, TNQ_INVALID_INDEX);
    const fesi::Tunnel* own = engine.tables.tunnels.Find(b.ftId);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->lspXcIndex, carried);
    const auto& view = sla.byFtId.at(b.ftId);
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(view->found);
    EXPECT_EQ(view->xcIndex, own->lspXcIndex);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Groups, SplitWithoutMembership, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "AndTemNamesItsMembership" : "AndTemHasDeletedItsMembership";
});

namespace {

// A standby whose batch backup lost its last message, which carries the memberships, and whose word of that gap
// was lost too, is promoted holding the split tunnel's name of its active/backup group without the group's state:
// the tunnel is in no group there, and the agent is given its LSP's BFD. TEM, whose delete of the membership the
// old master missed, names only the group's own in its smoothing, which brings the mode; the end of the smoothing,
// and with it the aging, waits.
class SplitNamingItsGroupWithoutItsState : public Groups {
protected:
    void PromoteTheStandbyWithoutTheGroupsState() {
        StartFaultAgent(bfdAgent);
        original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
        b = tem.Add(WatchedSplit());
        lspSession = BfdAgent::TeLspSession(b.ftId, TNQ_SLOT_PRIMARY);
        lspSubscription = FaultAgent::TeLspSubscription(b.ftId, TNQ_SLOT_PRIMARY);
        lsps[3] = rsvp.Connect(Ingress(3));
        b = b.Up(lsps[3].key.lspId);
        tem.Update(b);
        const Membership members[] = {Own(kActiveBackup, kWtrMs), Member(b)};
        tem.UpdateMembers(members);
        Settle();
        ASSERT_FALSE(bfdAgent.sessions.contains(lspSession) || bfdAgent.subscriptions.contains(lspSubscription));

        ASSERT_NO_FATAL_FAILURE(StartStandbyThatLosesTheLastBatchMessage());
        const TNQ_LOCAL_S& standby = ContextOf(Standby());
        ASSERT_EQ(standby.tunnels.associatedMembers.First(), nullptr) << "the memberships went in the last message";
        ASSERT_EQ(TNQ_GetTunnelCBByFtid(b.ftId, standby)->OriginalFtid, original.ftId);

        bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
        tem.DeleteMember(original.ftId, b.ftId);
        Settle();
        Switchover();
        ASSERT_TRUE(bfdAgent.sessions.contains(lspSession) && bfdAgent.subscriptions.contains(lspSubscription))
            << "given as to a tunnel in no group";
        bus.Hold(smoothingEnd);
        Advance(2s);
        ASSERT_TRUE(TNQ_FindOriginalTnlCb(original.ftId, ContextOf(Master()))) << "the smoothing brought the mode";
    }

    const Link smoothingEnd{.from = tem.id, .type = uint8_t{MSG_TNQI_BATCH_UPDATE_END}};
    BfdAgent::SessionKey lspSession;  // of the split tunnel's primary slot
    FaultAgent::SubscriptionKey lspSubscription;
};

}  // namespace

// Before the aging comes to the tunnel, TEM asks nothing more of the LSP's BFD and names the membership again.
// The mode took the LSP's BFD as it takes a member's, so the join, which takes by the mode asked for now, finds
// none left.
TEST_F(SplitNamingItsGroupWithoutItsState, TheModeThatArrivesTakesItsLspBfd) {
    ASSERT_NO_FATAL_FAILURE(PromoteTheStandbyWithoutTheGroupsState());
    Tunnel unwatched = b;
    unwatched.bfdModes[TNQ_SLOT_PRIMARY] = 0;
    tem.Update(unwatched);
    tem.UpdateMember(Member(b));
    Settle();
    bus.Resume(smoothingEnd);
    Advance(10s);
    ASSERT_TRUE(TNQ_FindAssociatedGroupCb(original.ftId, b.ftId, ContextOf(Master())));
    EXPECT_FALSE(bfdAgent.sessions.contains(lspSession));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(lspSubscription));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Before the aging comes to the tunnel, TEM deletes the group's own membership and names the tunnel's again: the
// mode that goes gives the LSP's BFD back as a member's leave does, and the join of a group without its mode
// takes nothing.
TEST_F(SplitNamingItsGroupWithoutItsState, TheModeThatGoesGivesItsLspBfdBack) {
    ASSERT_NO_FATAL_FAILURE(PromoteTheStandbyWithoutTheGroupsState());
    tem.DeleteMember(original.ftId, original.ftId);
    tem.UpdateMember(Member(b));
    Settle();
    bus.Resume(smoothingEnd);
    Advance(10s);
    ASSERT_TRUE(TNQ_FindAssociatedGroupCb(original.ftId, b.ftId, ContextOf(Master())));
    EXPECT_TRUE(bfdAgent.sessions.contains(lspSession));
    EXPECT_TRUE(bfdAgent.subscriptions.contains(lspSubscription));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Sessions that a full agent failed in a batch wait for its room; one that the tunnel has given up to its group
// meanwhile does not go with them, while the one that it keeps does.
TEST_F(Groups, AFailedSessionThatAMemberGaveUpIsNotSentAgain) {
    StartFaultAgent(bfdAgent);
    for (const uint8_t backupType : {kActiveBackup, kLoadBalance}) {
        SCOPED_TRACE(backupType == kActiveBackup ? "active/backup" : "load balance");
        original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
        b = tem.Add(WatchedSplit());
        lsps[3] = rsvp.Connect(Ingress(3));
        b = b.Up(lsps[3].key.lspId);
        tem.Update(b);
        Settle();
        const auto lspSession = BfdAgent::TeLspSession(b.ftId, TNQ_SLOT_PRIMARY);
        const auto tunnelSession = BfdAgent::TunnelSession(b.ftId);
        ASSERT_TRUE(bfdAgent.sessions.contains(lspSession) && bfdAgent.sessions.contains(tunnelSession));

        haAgent.SetUnavailable(bfdAgent.id);
        haAgent.SetAvailable(bfdAgent.id);
        bfdAgent.Restart();
        bfdAgent.FillUp();
        Advance(10s);
        ASSERT_GE(bfdAgent.batchFailures, 2u);
        ASSERT_FALSE(bfdAgent.sessions.contains(lspSession) || bfdAgent.sessions.contains(tunnelSession));

        const Membership members[] = {Own(backupType, kWtrMs), Member(b)};
        tem.UpdateMembers(members);
        Settle();
        bfdAgent.MakeRoom();
        Advance(10s);
        const bool activeBackup = backupType == kActiveBackup;
        EXPECT_EQ(bfdAgent.sessions.contains(lspSession), !activeBackup);
        EXPECT_EQ(bfdAgent.sessions.contains(tunnelSession), activeBackup);

        tem.Delete(original);
        tem.Delete(b);
        Settle();
    }
}

// A tunnel that joins before its group has its mode is backed up as a member, and so is its membership: the
// new master takes the tunnel manager's delete of that membership, and the tunnel is then in no group.
TEST_F(Groups, AMembershipMadeBeforeTheGroupsModeReachesTheStandby) {
    StartFaultAgent(bfdAgent);
    StartStandby();
    original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    b = tem.Add(WatchedSplit());
    lsps[3] = rsvp.Connect(Ingress(3));
    tem.Update(b.Up(lsps[3].key.lspId));
    tem.UpdateMember(Member(b));
    Settle();

    Failover();
    tem.DeleteMember(original.ftId, b.ftId);
    Advance(60s);
    tem.UpdateMember(Own(kLoadBalance, kWtrMs));
    RestartFaultAgent(bfdAgent);
    Advance(10s);
    EXPECT_TRUE(bfdAgent.sessions.contains(BfdAgent::TunnelSession(b.ftId)));
    EXPECT_TRUE(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(b.ftId)));
}

// An LSP whose session alone was asked for is subscribed once the session is added. When its tunnel gives its
// LSPs' BFD up to an active/backup group, the answer to the session's delete takes the subscription with it,
// even though TEM meanwhile asks for the state, which the group holds back.
TEST_F(Groups, JoiningAnActiveBackupGroupLeavesNoLspSubscription) {
    StartFaultAgent(bfdAgent);
    Tunnel asked = P2pTunnel(1);
    asked.flags = TNQ_TUNNEL_FLAG_ORIGINAL;
    asked.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession;
    asked.lspBfd = BfdTimers{};
    original = tem.Add(asked);
    lsps[1] = rsvp.Connect(Ingress(1));
    original = original.Up(lsps[1].key.lspId);
    tem.Update(original);
    Settle();
    const auto subscription = FaultAgent::TeLspSubscription(original.ftId, TNQ_SLOT_PRIMARY);
    ASSERT_TRUE(bfdAgent.subscriptions.contains(subscription));

    tem.UpdateMember(Own(kActiveBackup, kWtrMs));
    Tunnel watched = original;
    watched.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tem.Update(watched);
    Settle();
    EXPECT_FALSE(bfdAgent.sessions.contains(BfdAgent::TeLspSession(original.ftId, TNQ_SLOT_PRIMARY)));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(subscription));
}

namespace {

class GroupsOfASoftResetMaster : public Groups {
protected:
    GroupsOfASoftResetMaster() : Groups(::SoftReset::Supported) {}
};

// The database keeps no memberships. TEM deletes B and its membership of the load-balance group while the
// database refuses writes, and adds B again under a new FtId: a soft reset loses the deletes that waited, so the
// old B comes back from its record, and the agent is told of its session. TEM's smoothing of B fails on the
// FtId while it names the group again, and before it ends TEM updates B without asking for BFD. The old B is in
// no group, so the update takes its session and subscription away, and nothing of it stays once TEM deletes it.
TEST_F(GroupsOfASoftResetMaster, ATunnelReadBackFromItsRecordIsInNoGroupUntilTemNamesItsMembership) {
    ASSERT_NO_FATAL_FAILURE(MakeLoadBalanceGroupOfWatchedSplit());
    tem.Update(b);  // its record names the group
    Settle();
    const Tunnel old = b;
    zok::Board& board = Master().Platform();
    zok::BackupDatabase& database = board.Service<zok::BackupDatabase>();
    database.Announce(board, KOT_STATUS_CACHE_READ_ONLY);
    tem.Update(original);
    Settle();
    ASSERT_FALSE(ContextOf(Master()).kot->backupRecords.Empty()) << "a refused write waits";

    tem.Delete(b);
    Tunnel asked = P2pTunnel(3);
    asked.flags = TNQ_TUNNEL_FLAG_SPLIT;
    b = tem.Add(asked);
    ASSERT_NE(b.ftId, old.ftId);
    database.status = KOT_STATUS_READY;  // as the restarted component will find it

    // TEM asks for the tunnel as its smoothing names the group again, before the smoothing ends.
    const sim::Link smoothingEnd{.from = tem.id, .type = uint8_t{MSG_TNQI_BATCH_UPDATE_END}};
    bus.Hold(smoothingEnd);
    SoftReset();
    Advance(10s);
    const auto session = BfdAgent::TunnelSession(old.ftId);
    const auto subscription = FaultAgent::TunnelSubscription(old.ftId);
    ASSERT_TRUE(TNQ_GetTunnelCBByFtid(old.ftId, ContextOf(Master()))) << "read back from its record";
    ASSERT_TRUE(bfdAgent.sessions.contains(session));

    tem.Update(b);
    Settle();
    EXPECT_FALSE(bfdAgent.sessions.contains(session));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(subscription));
    bus.Resume(smoothingEnd);
    Settle();
    tem.Delete(b);
    Advance(10s);
    EXPECT_FALSE(bfdAgent.sessions.contains(session));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(subscription));
}

// The database had not been given the group's record again since it made its tables afresh, while the tunnel's
// record, written since, names the group; TEM's delete of the group is under way when the master restarts in
// place. The tunnel read back names a group that nothing holds, and TEM's smoothing names none: it leaves it.
TEST_F(GroupsOfASoftResetMaster, ATunnelReadBackMarkedForAGroupWithoutARecordLeavesIt) {
    const Tunnel c = UpTunnel(7, 0);
    const Tunnel d = UpTunnel(8, 0);
    tem.UpdateGroup({7, 1, c.ftId, d.ftId, 0});
    Settle();
    zok::BackupDatabase::Database* stored = Master().Platform().Service<zok::BackupDatabase>().Open();
    ASSERT_TRUE(stored);
    zok::BackupDatabase::Table* groups = stored->Find("TNQ_TNLGRP");
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->records.size(), 1u);
    groups->records.clear();

    bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
    tem.DeleteGroup(7);
    Settle();
    SoftReset();
    Advance(200s);
    ASSERT_TRUE(TNQ_GetTunnelCBByFtid(c.ftId, ContextOf(Master()))) << "read back from its record";
    EXPECT_FALSE(engine.tables.tunnelGroups.Find(7));
    EXPECT_EQ(engine.tables.tunnels.Find(c.ftId)->tnlGrpIndex, 0u);
    EXPECT_EQ(TNQ_GetTunnelCBByFtid(c.ftId, ContextOf(Master()))->TnlGrpIndex, 0u);
    EXPECT_EQ(engine.tables.tunnels, secondEngine.tables.tunnels);
}

}  // namespace
