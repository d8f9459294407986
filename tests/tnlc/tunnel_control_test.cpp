// Tunnel control with requests that the simulated tunnel manager does not make: name indexes that clash,
// GMPLS and static tunnels, init-down bits, and the costs of routes.
#include "tnlc/tunnel_control.h"

#include "frame/jobs.h"
#include "store/lsp_lookup.h"
#include "store/subscription.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnlc/association.h"
#include "tnlc/group.h"
#include "tnlc/metric.h"
#include "tnlc/redownload.h"

namespace {

using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

// Feeds hand-built requests straight into the tunnel handlers, then checks the control blocks,
// lookups, counters, jobs and simulated agents they leave behind. P2p builds the base request,
// which Gmpls and Static alter for their kinds of tunnel. In the fixture, Add and Update each
// process a request and settle the simulation, AddAndUpdate does both in turn, and Run starts a
// job and lets ten seconds pass. P2p(n) also uses n as the name index, so a test that wants a
// clash overwrites uiStId.
Request P2p(uint16_t n) {
    Request request{.stTunnelKey = sim::P2pTunnel(n).key, .uiStId = n, .usTunnelType = TNQ_TNNL_TYPE_P2P};
    request.ucTunnelStatus = TunnelState::Up;
    request.ucTunnelProtState = 1;
    request.PresetSlotRoles();
    return request;
}

// The type is part of the tunnel key, so this tunnel must be deleted by its own request's key and
// not by that of P2p(n).
Request Gmpls(uint16_t n, uint32_t bindIf) {
    Request request = P2p(n);
    request.stTunnelKey.type = TunnelKeyType::Gmpls;
    request.usTunnelType = TNQ_TNNL_TYPE_GMPLS;
    request.uiGmplsBindIfIndex = bindIf;
    return request;
}

// The tunnel key stays that of P2p(n), so a later update with plain P2p(n) reaches the same tunnel
// and takes the static LSP away from it.
Request Static(uint16_t n, uint32_t lspNameId) {
    Request request = P2p(n);
    request.astHsbLspKey[TNQ_SLOT_PRIMARY] = MakeStaticCrLspKey(lspNameId);
    return request;
}

class TunnelControl : public WorkingComponentTest {
protected:
    // The handler's result is not checked here, because some tests send requests that must be
    // refused and read the outcome from TEM's answers.
    TNQ_TUNNEL_CB_S* Add(Request request) {
        TNQ_ProcessAddTunnel(request, ctx);
        Settle();
        return TNQ_FindTunnelCb(request.stTunnelKey, ctx);
    }
    void Update(Request request) {
        EXPECT_EQ(TNQ_ProcessUpdTunnel(request, ctx), TNQ_OK);
        Settle();
    }
    // Dereferences what Add found, so it suits only requests that are accepted.
    TNQ_TUNNEL_CB_S& AddAndUpdate(const Request& request) {
        TNQ_TUNNEL_CB_S* tunnel = Add(request);
        Update(request);
        return *tunnel;
    }
    // A failed ASSERT leaves just this helper, and the calling test goes on.
    void Run(const TNQ_JOB_KEY_S& job) {
        ASSERT_EQ(TNQ_StartJob(job, ctx), TNQ_OK);
        Advance(10s);
    }
};

TEST_F(TunnelControl, TheNewerClaimToANameWinsAndAStaticLspFollowsItsTunnel) {
    TNQ_TUNNEL_CB_S& loser = AddAndUpdate(Static(1, 71));
    TNQ_TUNNEL_CB_S& winner = AddAndUpdate(Static(2, 72));
    Request renamed = Static(2, 72);
    // Tunnel 2 keeps its key and its LSP 72 but now claims name index 1, which tunnel 1 holds.
    renamed.uiStId = 1;
    Update(renamed);

    EXPECT_EQ(loser.StId, 0);
    EXPECT_EQ(TNQ_FindTnnlByStId(1, ctx), &winner);
    EXPECT_EQ(TNQ_FindTnnlByStId(2, ctx), nullptr);
    // The loser has no name left, so its node for LSP 71 is gone, and the node for LSP 72 points
    // to the winner's new name index.
    ASSERT_EQ(ctx.tunnels.slspNodes.Size(), 1);
    EXPECT_EQ(ctx.tunnels.slspNodes.First()->uiLspNameId, 72);
    EXPECT_EQ(ctx.tunnels.slspNodes.First()->uiTnlNameId, 1);
    EXPECT_THAT(tem.errors, testing::IsEmpty());

    // Tunnel 3 takes name index 1 from the winner and brings no static LSP of its own, so the last
    // node disappears too.
    Request newcomer = P2p(3);
    newcomer.uiStId = 1;
    const TNQ_TUNNEL_CB_S* added = Add(newcomer);
    EXPECT_EQ(TNQ_FindTnnlByStId(1, ctx), added);
    EXPECT_TRUE(ctx.tunnels.slspNodes.Empty());
}

TEST_F(TunnelControl, AStaticLspThatMovesFindsItsNewTunnelThoughTheOldOneLetsGoLast) {
    AddAndUpdate(Static(1, 71));
    const TNQ_TUNNEL_CB_S& heir = AddAndUpdate(Static(2, 71));
    // Tunnel 1 drops LSP 71 only after tunnel 2 has named it. This late release must not remove
    // the entry that now leads to tunnel 2.
    Update(P2p(1));
    EXPECT_EQ(TNQ_FindTnnlCbByLspKey(MakeStaticCrLspKey(71), ctx), &heir);

    TNQ_ProcessDelTunnel({P2p(2).stTunnelKey}, ctx);
    EXPECT_TRUE(ctx.tunnels.slspNodes.Empty());
}

// Two tunnels name the LSP for a while, the later one lets go first, and the earlier one names it once more, as
// when older updates follow a smoothing: the LSP is found by the tunnel that still names it.
TEST_F(TunnelControl, AStaticLspFindsTheTunnelThatStillNamesItWhenTheLaterOfTwoLetsGo) {
    const TNQ_TUNNEL_CB_S& keeper = AddAndUpdate(Static(1, 71));
    AddAndUpdate(Static(2, 71));
    // The later claimant drops the LSP first, although the node may point to it at this moment.
    Update(P2p(2));
    // Repeats the request tunnel 1 was made with, so the lookup must be restored even though
    // nothing in the request is new to that tunnel.
    Update(Static(1, 71));
    EXPECT_EQ(TNQ_FindTnnlCbByLspKey(MakeStaticCrLspKey(71), ctx), &keeper);

    TNQ_ProcessDelTunnel({P2p(1).stTunnelKey}, ctx);
    EXPECT_TRUE(ctx.tunnels.slspNodes.Empty());
}

TEST_F(TunnelControl, ATakenInterfaceIsRefusedBeforeAnybodyLosesAName) {
    const TNQ_TUNNEL_CB_S* first = Add(Gmpls(1, 11));
    const TNQ_TUNNEL_CB_S* second = Add(Gmpls(2, 12));
    // Tunnel 2 exists and tunnel 3 does not. Both ask for interface 11 and name index 1, which the
    // first tunnel holds, so a refusal that came too late would show as a lost name or a third
    // tunnel.
    for (uint16_t existingOrNew : {2, 3}) {
        Request request = Gmpls(existingOrNew, 11);
        request.uiStId = 1;
        Add(request);
        EXPECT_EQ(tem.answers.back().code, AnswerCode::Failed);
        EXPECT_EQ(TNQ_FindTnnlByStId(1, ctx), first);
        EXPECT_EQ(TNQ_FindTnnlByStId(2, ctx), second);
        EXPECT_EQ(ctx.tunnels.byKey.Size(), 2);
    }

    // Tunnel 2 asks for the interface it already holds, so the check must not take its own binding
    // for a clash, and the new name index 9 is accepted.
    Request ownInterface = Gmpls(2, 12);
    ownInterface.uiStId = 9;
    Add(ownInterface);
    EXPECT_EQ(tem.answers.back().code, AnswerCode::Success);
    EXPECT_EQ(TNQ_FindTnnlByStId(9, ctx), second);
    EXPECT_EQ(TNQ_GetTunnelCBByBindIf(12, ctx), second);
}

TEST_F(TunnelControl, TheCountsMoveOnlyBetweenUpAndNotUp) {
    using enum TunnelState;
    Request request = Gmpls(1, 11);
    Add(request);
    const ObjectCounters& counts = ctx.counts;
    // None and Down both count as not up. The repeated Up must not count twice, and going from Up
    // to None moves the tunnel from (1, 0) back to (0, 1).
    for (TunnelState status : {None, Down, Up, Up, None, Up}) {
        request.ucTunnelStatus = status;
        Update(request);
        const uint32_t up = status == Up;
        EXPECT_EQ(std::tuple(counts.UpTunnelCount, counts.DownTunnelCount, counts.UpGmplsTunnelCount,
                             counts.DownGmplsTunnelCount),
                  std::tuple(up, 1 - up, up, 1 - up));
    }

    // The tunnel type changes while the key still says GMPLS. After the delete the GMPLS counts
    // must be back at 0 as well, so the tunnel has to leave the counts it was entered in.
    request.usTunnelType = TNQ_TNNL_TYPE_P2P;
    Update(request);
    TNQ_ProcessDelTunnel({request.stTunnelKey}, ctx);
    EXPECT_EQ(std::tuple(counts.TunnelCount, counts.UpTunnelCount, counts.GmplsTunnelCount, counts.UpGmplsTunnelCount),
              std::tuple(0, 0, 0, 0));
}

TEST_F(TunnelControl, SlotsStayEmptyWhileProtectionIsDownUnlessConfiguredOtherwise) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(rsvp.Connect(sim::Ingress()).key, ctx);
    Request request = P2p(1);
    request.astHsbLspInfo[TNQ_SLOT_PRIMARY].usLspId = 1;
    request.ucTunnelProtState = 2;
    const TNQ_TUNNEL_CB_S& tunnel = AddAndUpdate(request);
    // The LSP already exists and the primary slot names it, so the 0 comes from the protection
    // state and not from a missing LSP.
    EXPECT_EQ(tunnel.PriLspXcIndex, 0);

    // The protection state stays 2 in the second update; this setting is what lets the slot be
    // filled.
    ctx.config.uiDownloadXcType = 1;
    request.stBfdInfo.OneArm = 1;
    Update(request);
    EXPECT_EQ(tunnel.PriLspXcIndex, lsp->LspXcIndex);
    EXPECT_EQ(tunnel.PriLspBfdMode, TNQ_BFD_MODE_ONE_ARM);
}

TEST_F(TunnelControl, AnLspStartsDownUnlessBfdWasSwitchedOffForItsPredecessor) {
    // Connects an LSP with the given ID and makes it the primary of tunnel 1 with the init-down
    // bit set. A second call therefore replaces the LSP of the first within the same tunnel.
    const auto takeOver = [&](uint16_t lspId) -> TNQ_LSP_CB_S& {
        TNQ_LSP_CB_S& lsp = *TNQ_GetLspCbByKey(rsvp.Connect(sim::Ingress(1, lspId)).key, ctx);
        Request request = P2p(1);
        request.astHsbLspInfo[TNQ_SLOT_PRIMARY] = {.ucInitDown = TNQ_LSP_INIT_DOWN, .usLspId = lspId};
        AddAndUpdate(request);
        return lsp;
    };
    TNQ_LSP_CB_S& first = takeOver(1);
    EXPECT_EQ(first.GfdLspState, FaultState::Down);
    EXPECT_EQ(first.initDownFlag, TNQ_LSP_INIT_DOWN);

    // Sets by hand the state in which BFD counts as switched off on the first LSP, which the
    // second is about to replace.
    first.GfdLspState = FaultState::Unknown;
    first.GfdLspSubState = 10;
    const TNQ_LSP_CB_S& second = takeOver(2);
    EXPECT_EQ(second.GfdLspState, FaultState::Unknown);
    // The request asked for init-down again, yet the new LSP takes over the Unknown state and
    // leaves the flag at 0.
    EXPECT_EQ(second.initDownFlag, 0);
}

TEST_F(TunnelControl, UpdateAndSmoothingCompareDifferentFields) {
    struct Case {
        uint8_t TnnlEntry::*field;
        bool afterUpdate;
        bool afterSmoothing;
    };
    TNQ_TUNNEL_CB_S& tunnel = *Add(P2p(1));
    tunnel.TnlSigProt = 2;
    ctx.config.ucCrStaticPhyStateFlag = 1;
    for (const Case& each :
         {Case{&TnnlEntry::IfitFlag, true, false}, Case{&TnnlEntry::TnlOamLmTaps, true, false},
          Case{&TnnlEntry::PriLspFlag, false, true}, Case{&TnnlEntry::TunnelProtState, false, true},
          Case{&TnnlEntry::TrafficLockFlag, true, true}, Case{&TnnlEntry::CrcEnableFlag, false, false}}) {
        // Saved anew in each round, so earlier increments are in both copies and only the field
        // changed next can make a difference.
        const TunnelBeforeSmoothing saved = TNQ_SaveTunneInfoBeforeUpdateByTem(tunnel, ctx);
        ++(tunnel.*each.field);
        EXPECT_EQ(TNQ_CheckNeedDownLoadFesTnlInfo(tunnel, saved.entry, saved.reverse, ctx), each.afterUpdate);
        // The two comparisons look at different fields: IfitFlag counts only after an update,
        // PriLspFlag only after smoothing, TrafficLockFlag in both and CrcEnableFlag in neither.
        EXPECT_EQ(TNQ_IsNeedDownloadFesForTnnl(saved, tunnel, ctx), each.afterSmoothing);
    }
}

// TEM names an IPv4 reverse tunnel with the type word 0, the standby and the stored record name it as a P2P
// tunnel. Every copy is the same reverse tunnel while its fields are, and another once any of them differs.
TEST_F(TunnelControl, AnIpv4ReverseTunnelIsTheOneItsFieldsNameWhateverItsTypeWord) {
    Request request = P2p(1);
    request.ucPresentFlags |= TNQ_TNNL_FLAG_REVERSE_LSP_INFO;
    request.reverse = {.stReverseTunnelKey = MakeTunnelKey(TunnelKeyType::None, 0x09090909, 9, 0x02020202),
                       .usReverseLspCount = 0,
                       .ucReverseLspIpv4Flag = 1};
    TNQ_TUNNEL_CB_S& tunnel = AddAndUpdate(request);
    ASSERT_TRUE(tunnel.ReverseLspInfo);
    ASSERT_EQ(tunnel.ReverseLspInfo->stReverseTunnelKey.type, TunnelKeyType::None);

    ReverseLspParameters stored = *tunnel.ReverseLspInfo;
    // The copy differs from the stored record in nothing but the type word, P2p instead of None,
    // and must count as unchanged in both checks.
    stored.stReverseTunnelKey.type = TunnelKeyType::P2p;
    EXPECT_FALSE(TNQ_IsNeedUpdateTunnelCbReverseLspInfo(tunnel, &stored)) << "as stored";
    EXPECT_FALSE(TNQ_IsTnlReverseLspKeyChanged(tunnel, stored)) << "as stored";
    EXPECT_FALSE(TNQ_IsTnlReverseLspKeyChanged(tunnel, *tunnel.ReverseLspInfo)) << "as TEM sent it";

    const auto other = [&](auto change) {
        ReverseLspParameters copy = *tunnel.ReverseLspInfo;
        change(copy.stReverseTunnelKey);
        return copy;
    };
    for (const ReverseLspParameters& differing :
         {other([](TNQ_TUNNEL_KEY_S& key) { key.ipv4.egress = 0x0A0A0A0A; }),
          other([](TNQ_TUNNEL_KEY_S& key) { key.tunnelId = 10; }),
          other([](TNQ_TUNNEL_KEY_S& key) { key.ipv4.extTunnelId = 0x03030303; })}) {
        // Each differing key is tried with both type words, so treating None and P2p alike must
        // not hide a changed egress, tunnel ID or extended tunnel ID.
        for (const TunnelKeyType type : {TunnelKeyType::None, TunnelKeyType::P2p}) {
            ReverseLspParameters copy = differing;
            copy.stReverseTunnelKey.type = type;
            EXPECT_TRUE(TNQ_IsNeedUpdateTunnelCbReverseLspInfo(tunnel, &copy)) << Raw(type);
            EXPECT_TRUE(TNQ_IsTnlReverseLspKeyChanged(tunnel, copy)) << Raw(type);
        }
    }
}

TEST_F(TunnelControl, TunnelsShareTheirRouteAndFollowItsCostAcrossARestartOfTheRouteManager) {
    constexpr uint16_t kTunnels = 600;
    for (uint16_t n = 1; n <= kTunnels; ++n) {
        Request request = P2p(n);
        request.metric.ucInheritIgpFlag = 1;
        AddAndUpdate(request);
    }
    const Ipv4Addr egress = P2p(1).stTunnelKey.ipv4.egress;
    for (uint32_t cost : {10, 20}) {
        // Looked up again in each round, because the previous round deleted the node and the
        // subscription job made a new one.
        TNQ_ROUTE_SUBS_NODE_S* route = TNQ_GetRouteSubsNode(egress, ctx);
        ASSERT_TRUE(route);
        // State and cost are written straight into the node in place of an answer from the route
        // manager, and the job then carries the cost to the tunnels.
        route->SubState = RouteSubscriptionState::CostKnown;
        route->cost = cost;
        Run({TNQ_JOB_TYPE_UPDATE_TNL_COST, egress, ctx.self.TnqCid});
        EXPECT_EQ(std::ranges::count_if(tunnelAgent.Tunnels(), [&](auto& each) { return each.second.metric == cost; }),
                  kTunnels);

        // Dropping the node imitates the restart. The job that follows must subscribe the route
        // again, or the next lookup finds nothing.
        TNQ_DeleteRouteSubsNode(*route, ctx);
        Run(TNQ_OwnJobKey(TNQ_JOB_TYPE_SUBSCRIBLE_TNL_COST, ctx));
    }

    for (uint16_t n = 1; n <= kTunnels; ++n) {
        // Checked before each delete, so the shared node has to last until the 600th tunnel is
        // gone.
        EXPECT_EQ(ctx.lsps.routeSubscriptions.Size(), 1);
        TNQ_ProcessDelTunnel({P2p(n).stTunnelKey}, ctx);
    }
    EXPECT_TRUE(ctx.lsps.routeSubscriptions.Empty());
}

// After the route manager's restart the walk that subscribes the costs again passes over the tunnels that want none,
// here 5,000 ahead of three that do, a bounded number a slice, as it passes over the tunnels of a route that are
// gone when the route's cost changes.
TEST_F(TunnelControl, TheWalksOfCostsPassOverTunnelsThatWantNoneABoundedNumberASlice) {
    constexpr size_t kQuota = 500;
    constexpr size_t kMostPassedInASlice = 8 * kQuota;
    for (uint16_t n = 1; n <= 5000; ++n) {
        Request request = P2p(n);
        TNQ_ProcessAddTunnel(request, ctx);
    }
    for (uint16_t n = 5001; n <= 5003; ++n) {
        Request request = P2p(n);
        request.metric.ucInheritIgpFlag = 1;
        AddAndUpdate(request);
    }
    const Ipv4Addr egress = P2p(1).stTunnelKey.ipv4.egress;
    TNQ_ROUTE_SUBS_NODE_S* route = TNQ_GetRouteSubsNode(egress, ctx);
    ASSERT_TRUE(route);
    ASSERT_EQ(route->tunnels.Size(), 3u);
    TNQ_DeleteRouteSubsNode(*route, ctx);

    const TNQ_JOB_KEY_S job = TNQ_OwnJobKey(TNQ_JOB_TYPE_SUBSCRIBLE_TNL_COST, ctx);
    ASSERT_EQ(TNQ_StartJob(job, ctx), TNQ_OK);
    std::vector<size_t> positions{0};
    // Steps the simulation one event at a time, so the job's cursor can be seen between slices.
    while (bus.Step()) {
        const TNQ_JOB_CB_S* running = TNQ_FindJobCb(job, ctx);
        // Without a control block the job has not started or has ended, so there is no cursor to
        // read; the loop goes on until no events are left.
        if (!running) continue;
        size_t before = 0;
        for (const TNQ_TUNNEL_CB_S& tunnel : ctx.tunnels.byKey) {
            // Turns the cursor into a position by counting the tunnels whose keys sort before it.
            before += TNQ_CompareTunnelKey(tunnel.TunnelKey, running->cursor.tunnel) < 0;
        }
        // Only moves are recorded, as many events leave the cursor where it was.
        if (before != positions.back()) positions.push_back(before);
    }
    ASSERT_GT(positions.size(), 1u) << "the walk ended in one slice";
    for (size_t i = 1; i < positions.size(); ++i) {
        // The limit is 8 * 500 + 500 = 4500 tunnels a slice, fewer than the 5003 present, so the
        // walk cannot finish in one.
        EXPECT_LE(positions[i] - positions[i - 1], kMostPassedInASlice + kQuota) << "slice " << i;
    }
    // The earlier pointer went with the deleted node, so the route is fetched again; the walk must
    // have subscribed it for all three tunnels.
    route = TNQ_GetRouteSubsNode(egress, ctx);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->tunnels.Size(), 3u);
}

}  // namespace

// The delay-up timer sends the tunnel to the tunnel agent again five seconds after its latest start, and is
// stopped with the tunnel.
TEST_F(TunnelControl, TheDelayUpTimerSendsTheTunnelOnceFiveSecondsAfterItsLatestStart) {
    TNQ_TUNNEL_CB_S& tunnel = AddAndUpdate(P2p(4));
    const uint64_t before = tunnelAgent.counts.updates;
    ASSERT_EQ(TNQ_StartDelayUpTimer(tunnel, ctx), TNQ_OK);
    Advance(3s);
    ASSERT_EQ(TNQ_StartDelayUpTimer(tunnel, ctx), TNQ_OK);
    // Seven seconds have passed since the first start but four since the second, so a timer that
    // was not restarted would have fired already.
    Advance(4s);
    EXPECT_EQ(tunnelAgent.counts.updates, before) << "the first start no longer counts";
    // Now five seconds after the second start, the one update is due, and the timer's field goes
    // back to 0.
    Advance(1s);
    EXPECT_EQ(tunnelAgent.counts.updates, before + 1);
    EXPECT_EQ(tunnel.DelayUpTimer, 0U);
    Advance(10s);
    EXPECT_EQ(tunnelAgent.counts.updates, before + 1);

    // Copied now because the tunnel reference must not be used after the delete.
    const uint32_t ftId = tunnel.FTunnelId;
    ASSERT_EQ(TNQ_StartDelayUpTimer(tunnel, ctx), TNQ_OK);
    ASSERT_EQ(TNQ_ProcessDelTunnel({P2p(4).stTunnelKey}, ctx), TNQ_OK);
    // Longer than the timer's five seconds, so a timer that outlived its tunnel would show as an
    // update or a tunnel back at the agent.
    Advance(10s);
    EXPECT_FALSE(tunnelAgent.Tunnels().contains(ftId));
    EXPECT_EQ(tunnelAgent.counts.updates, before + 1);
}
