// The small stores: counters, P2MP, rings, SIDs, CRC records, RSVP instances and the tools.
#include <set>

#include "store/counters.h"
#include "store/crc.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/out_segment.h"
#include "store/p2mp.h"
#include "store/ring.h"
#include "store/rsvp.h"
#include "store/srh.h"
#include "store/tools.h"
#include "tests/store/tunnel_fixture.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Drives the small stores through their free functions on the fixture's context, then checks what
// remains: the containers, the pointers returned and the number of live blocks of a memory class.
// Several tests share one path: create a record, repeat the call or offer a key that must be
// refused, delete the owner, and see its block count fall to zero. LSPs come either from NewLsp,
// which registers them in the store, or from a plain local variable where a function needs no more
// than the structure.
class FeatureBlocks : public TunnelFixture {
protected:
    // The kind is taken from the key's type so that the two cannot disagree. IndexMode::Fresh lets
    // the store pick the indexes instead of reading them from the request. The result is
    // dereferenced unchecked, so this is not for tests in which the creation may fail.
    TNQ_LSP_CB_S& NewLsp(const TNQ_LSP_KEY_S& key, NodeRole role = NodeRole::Ingress) {
        TNQ_COMMON_LSP_MSG_S request{};
        request.stLspKey = key;
        request.usLspKind = Raw(key.type);
        request.ucLsrRole = role;
        return *TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
    }

    // {interface, in-segments, out-segments}, as they are shown.
    std::vector<std::array<uint32_t, 3>> InterfaceCounts() {
        std::vector<std::array<uint32_t, 3>> rows;
        for (const auto& node : ctx.counts.interfaceList)
            rows.push_back({node.ifIndex, node.inSegments, node.outSegments});
        return rows;
    }
};

// The expected order matters, as ElementsAre compares by position: interface 9 was counted after 7
// and stands before it, and the second count on 7 does not move it. A row goes only when both of
// its counts are 0, so 7 survives the loss of its in-segment.
TEST_F(FeatureBlocks, AnInterfaceIsCountedWhileItHasSegments) {
    TNQ_IncreaseInterfaceInSegCount(7, 0, ctx);
    TNQ_IncreaseInterfaceOutSegCount(9, 0, ctx);
    TNQ_IncreaseInterfaceOutSegCount(7, 0, ctx);
    EXPECT_THAT(InterfaceCounts(), ElementsAre(ElementsAre(9, 0, 1), ElementsAre(7, 1, 1)));
    TNQ_DegressionInterfaceOutSegCount(9, 0, ctx);
    TNQ_DegressionInterfaceInSegCount(7, 0, ctx);
    EXPECT_THAT(InterfaceCounts(), ElementsAre(ElementsAre(7, 0, 1)));
    TNQ_DegressionInterfaceOutSegCount(7, 0, ctx);
    EXPECT_THAT(InterfaceCounts(), IsEmpty());
}

TEST_F(FeatureBlocks, ASegmentThatWentUncountedDoesNotWrapItsInterfacesCount) {
    // The in-segment of interface 7 is lost with the failed allocation, and the out-segment then
    // makes the row as 0 in, 1 out. Taking the in-segment away must leave 0; a wrapped count would
    // never return to zero and the row would stay for good.
    FailNext(MemClass::Interface);
    TNQ_IncreaseInterfaceInSegCount(7, 0, ctx);
    TNQ_IncreaseInterfaceOutSegCount(7, 0, ctx);
    TNQ_DegressionInterfaceInSegCount(7, 0, ctx);
    TNQ_DegressionInterfaceOutSegCount(7, 0, ctx);
    EXPECT_THAT(InterfaceCounts(), IsEmpty());
}

TEST_F(FeatureBlocks, TheIngressCountTakesNoPartInAChangeOfRole) {
    const ObjectCounters& n = ctx.counts;
    // Reads through the reference n, so every call returns the counts of that moment.
    const auto roles = [&] {
        return std::array{n.IngressLspCount, n.TransitLspCount, n.EgressLspCount, n.BudLspCount};
    };
    TNQ_IncreaseIngressLspCount(0, ctx);
    // Moving away from Ingress adds a transit LSP but leaves the ingress count at 1, so the counts
    // now add up to 2 for one LSP. Changes between the other roles take one off the old role and
    // add one to the new.
    TNQ_ChangeMplsTeLspRoleCount(NodeRole::Ingress, NodeRole::Transit, ctx);
    EXPECT_THAT(roles(), ElementsAre(1, 1, 0, 0));
    TNQ_ChangeMplsTeLspRoleCount(NodeRole::Transit, NodeRole::Bud, ctx);
    EXPECT_THAT(roles(), ElementsAre(1, 0, 0, 1));
    TNQ_ChangeMplsTeLspRoleCount(NodeRole::Bud, NodeRole::Egress, ctx);
    EXPECT_THAT(roles(), ElementsAre(1, 0, 1, 0));
}

TEST_F(FeatureBlocks, AP2mpLspIsUpWhileOneSegmentOfEachSideThatItNeedsIs) {
    TNQ_LSP_CB_S& lsp = NewLsp(MakeLspKey(LspKeyType::P2mp, 1, 1, {5, kIngress, kIngress, 0}));
    TNQ_IN_SEGMENT_CB_S* in = nullptr;
    TNQ_OUT_SEGMENT_CB_S* out = nullptr;
    // After the loop in and out point at the second pair. The first pair keeps its creation state,
    // which is neither ready nor up, so the results below depend on the second pair alone.
    for (uint32_t ifIndex : {1, 2}) {
        in = TNQ_CreateInSegCb({.uiInIfIndex = ifIndex}, lsp, IndexMode::Fresh, ctx);
        out = TNQ_CreateOutSegCb({.uiOutIfIndex = ifIndex}, {}, lsp, IndexMode::Fresh, ctx);
    }
    // As ingress, egress, transit and bud.
    const auto states = [&](InSegState inState, OutSegState outState) {
        in->LabelState = inState;
        out->SegmentState = outState;
        std::vector<int> result;
        for (NodeRole role : {NodeRole::Ingress, NodeRole::Egress, NodeRole::Transit, NodeRole::Bud}) {
            // One LSP is tried in all four roles, since the refresh reads the role anew from the
            // control block.
            lsp.LsrRole = role;
            result.push_back(TNQ_RefreshLspStateForP2mp(lsp, ctx));
        }
        // Gives back the role the LSP was created with; otherwise Bud, the last one tried, would
        // outlast the call.
        lsp.LsrRole = NodeRole::Ingress;
        return result;
    };
    // An ingress needs an out-segment that is up, an egress an in-segment that is ready, transit
    // and bud one of each. An out-segment waiting for bandwidth therefore leaves only the egress
    // up.
    EXPECT_THAT(states(TNQ_INSEG_STATUS_READY, TNQ_OUT_SEG_STATUS_UP), ElementsAre(1, 1, 1, 1));
    EXPECT_THAT(states(TNQ_INSEG_STATUS_READY, TNQ_OUT_SEG_STATUS_WAIT_BW), ElementsAre(0, 1, 0, 0));
    EXPECT_THAT(states(TNQ_INSEG_STATUS_APPLY, TNQ_OUT_SEG_STATUS_UP), ElementsAre(1, 0, 0, 0));
}

TEST_F(FeatureBlocks, AP2mpTunnelsFirstLspIsNeverAnotherTunnels) {
    NewLsp(MakeLspKey(LspKeyType::P2mp, 2, 9, {5, kIngress, kIngress, 0}));
    // Created second but with the lower LSP id, 3 against 9: the lookup goes by key order and not
    // by age.
    TNQ_LSP_CB_S& first = NewLsp(MakeLspKey(LspKeyType::P2mp, 2, 3, {5, kIngress, kIngress, 0}));
    EXPECT_EQ(TNQ_GetLspCbByP2mpTnnlKey(MakeTunnelKey(TunnelKeyType::P2mp, 5, 2, kIngress), ctx), &first);
    // Tunnel 1 has no LSP, and the next key in order belongs to tunnel 2. The lookup must compare
    // the tunnel before it returns what it found.
    EXPECT_EQ(TNQ_GetLspCbByP2mpTnnlKey(MakeTunnelKey(TunnelKeyType::P2mp, 5, 1, kIngress), ctx), nullptr);
    EXPECT_EQ(TNQ_GetLspTypeByXcIndex(first.LspXcIndex, ctx), TNQ_LSP_TYPE_P2MP);
}

TEST_F(FeatureBlocks, ARingKeepsEachSubscriptionOnceForEachDirection) {
    // Ring id 0 is ignored, so only ring 4 is made.
    TNQ_ProcUpdateRingCb(0, 1, ctx);
    TNQ_ProcUpdateRingCb(4, 1, ctx);
    ASSERT_EQ(ctx.tunnels.rings.Size(), 1U);
    const TNQ_LSP_RING_INFO_S east{.EnterRingId = 4, .EnterRingDirect = TNQ_RING_DIRECTION_EAST};
    const TNQ_LSP_RING_INFO_S west{.EnterRingId = 4, .EnterRingDirect = TNQ_RING_DIRECTION_WEST};
    const TNQ_SUBS_LSP_KEY_S user{SubscriptionLspKeyType::Ipv4User, {.user = {7}}};

    // The direction is part of the subscription's key: the second east is a duplicate and is
    // dropped, while west is stored beside the first.
    for (const auto& entry : {east, east, west}) TNQ_AddRingCbSubsNode(entry, user, ctx);
    // Neither of these two calls stores anything: the first has a subscription type that is not
    // kept on a ring, the second names a ring that does not exist. The count stays at one block
    // for east and one for west.
    TNQ_AddRingCbSubsNode(east, {SubscriptionLspKeyType::Forward, {}}, ctx);
    TNQ_AddRingCbSubsNode({.EnterRingId = 5}, user, ctx);
    EXPECT_EQ(Blocks(MemClass::Subscription), 2U);
    TNQ_DeleteRingCbSubsNode(east, user, ctx);
    EXPECT_EQ(ctx.tunnels.rings.Find(4)->subscribers.First()->key.direction, TNQ_RING_DIRECTION_WEST);
    TNQ_DeleteRingCbEntry(4, ctx);
    EXPECT_EQ(Blocks(MemClass::Subscription) + Blocks(MemClass::Ring), 0U);
}

TEST_F(FeatureBlocks, ARingSubscriptionFollowsTheSwitch) {
    const auto lsp = [&](RingLspType type) { return &NewLsp(MakeRingLspKey(4, 2, type)); };
    const auto reported = [&](RingDirection direction) {
        return TNQ_FindRingLspCbBySubsRingKey({4, direction, 2}, ctx);
    };
    TNQ_LSP_CB_S* eastWorking = lsp(RingLspType::EastWorking);
    TNQ_LSP_CB_S* eastProtection = lsp(RingLspType::EastProtection);
    TNQ_ProcUpdateRingCb(4, 1, ctx);
    // The working LSP of the direction asked for comes first. West has none, so the answer is the
    // protection LSP that runs the other way round, EastProtection.
    EXPECT_EQ(reported(TNQ_RING_DIRECTION_EAST), eastWorking);
    EXPECT_EQ(reported(TNQ_RING_DIRECTION_WEST), eastProtection) << "there is no working LSP";
    EXPECT_EQ(reported(TNQ_RING_DIRECTION_NONE), nullptr);

    ctx.tunnels.rings.Find(4)->eastSwitchResult = RingSwitch::Switched;
    // Once east has switched, its working LSP is no longer reported, even while there is no
    // WestProtection to take over. The answer is worked out at each lookup, so the LSP made next
    // is found without any notice to the ring.
    EXPECT_EQ(reported(TNQ_RING_DIRECTION_EAST), nullptr);
    TNQ_LSP_CB_S* westProtection = lsp(RingLspType::WestProtection);
    EXPECT_EQ(reported(TNQ_RING_DIRECTION_EAST), westProtection);
    TNQ_DeleteRingCbEntry(4, ctx);
}

TEST_F(FeatureBlocks, ABackupLabelKeepsOneXcIndexThroughRefreshes) {
    TNQ_LSP_CB_S& lsp = NewLsp(MakeStaticCrLspKey(7));
    TNQ_COMMON_LSP_MSG_S request{};
    request.uiPresentFlags = TNQ_TLV_FLAG_RING_INFO;
    TNQ_CreateLspRingInfo(request, lsp, IndexMode::Fresh, ctx);
    // The flag alone makes no ring record while the ring fields are all zero.
    EXPECT_EQ(lsp.RingInfo, nullptr);

    request.ring = {.EnterRingId = 4, .BackupLabel = TNQ_INVALID_LABEL};
    TNQ_CreateLspRingInfo(request, lsp, IndexMode::Fresh, ctx);
    ASSERT_NE(lsp.RingInfo, nullptr);
    // An invalid backup label still gets the ring record, but no index is spent on it.
    EXPECT_EQ(lsp.BackupLabelLspXcIndex, 0U);

    request.ring.BackupLabel = 500;
    TNQ_CreateLspRingInfo(request, lsp, IndexMode::Fresh, ctx);
    const uint32_t xcIndex = lsp.BackupLabelLspXcIndex;
    TNQ_CreateLspRingInfo(request, lsp, IndexMode::Fresh, ctx);
    EXPECT_EQ(lsp.BackupLabelLspXcIndex, xcIndex);
    EXPECT_NE(ctx.lsps.backupLabels.Find(xcIndex), nullptr);

    // With IndexMode::Given the index comes from the request and replaces the one allocated
    // before. The old entry must leave the table too, or the LSP could still be found under both.
    request.BackupLabelLspXcIndex = TNQ_UPPER_INDEX_RANGE.first;
    TNQ_CreateLspRingInfo(request, lsp, IndexMode::Given, ctx);
    EXPECT_EQ(lsp.BackupLabelLspXcIndex, TNQ_UPPER_INDEX_RANGE.first);
    EXPECT_EQ(ctx.lsps.backupLabels.Size(), 1U);
}

TEST_F(FeatureBlocks, ASidKeepsItsLspsThroughAnUpdateAndTakesThemWithIt) {
    const Ipv6Addr& sid = kEnds.egress;
    const auto key = [](uint16_t lspId) { return MakeIpv6LspKey(LspKeyType::Srh, 1, lspId, kEnds); };
    TNQ_SRH_SID_INFO_S& info = *TNQ_SRH_CreateSidInfo(sid, ctx);
    // A second create for the same SID returns null and not the existing record, so callers have
    // to look it up first.
    EXPECT_EQ(TNQ_SRH_CreateSidInfo(sid, ctx), nullptr);
    for (uint16_t lspId : {1, 2, 2, 3}) TNQ_SRH_CreateSidLspNode(info, key(lspId), ctx);
    TNQ_SRH_DeleteSidLspNode(info, key(1), ctx);
    TNQ_SRH_UpdateSidInfo({.Sid = sid, .IID = 8}, ctx);
    // An update for an unknown SID must change nothing: the IID read below is still 8. The
    // reference info is used after both updates, so an update has to write into the record in
    // place.
    TNQ_SRH_UpdateSidInfo({.Sid = kEnds.ingress, .IID = 9}, ctx);

    EXPECT_EQ(TNQ_SRH_GetSidInfo(sid, ctx)->IID, 8U);
    EXPECT_EQ(TNQ_SRH_GetSidLspNode(info, key(1), ctx), nullptr);
    EXPECT_EQ(Blocks(MemClass::Subscription), 3U);
    TNQ_SRH_DeleteSidInfo(info, ctx);
    EXPECT_EQ(Blocks(MemClass::Subscription), 0U);
}

TEST_F(FeatureBlocks, ReleasingASidStackFreesItsIndexAndTakesTheLspDown) {
    TNQ_LSP_CB_S lsp{};
    lsp.Ipv6SIDLsp = TNQ_New<TNQ_SRH_SID_STACK_S>(MemClass::Subscription, ctx);
    // The release call is given the stack and not the LSP, so this back link is the way from one
    // to the other.
    lsp.Ipv6SIDLsp->lsp = &lsp;
    TNQ_AllocOutsegIndex(lsp.Ipv6SIDLsp->SIDStackIndex, IndexMode::Fresh, ctx);
    TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
    EXPECT_EQ(TNQ_RefreshLspStateForSRH(lsp, ctx), TNQ_LSP_DOWN);
    // The pool is full again only if the index went back; a lost one would leave the number one
    // short.
    EXPECT_EQ(ZOBAN_GetFreeResNum(ctx.lsps.pools.auiSelfPoolId.outSeg), TNQ_LOWER_INDEX_RANGE.last);
}

TEST_F(FeatureBlocks, ACrcRecordPrefersTheRateReceivedAtTheIngress) {
    TNQ_LSP_CB_S lsp{};
    // Without CRC support on the LSP no record is made. With it the first create succeeds, and a
    // second is refused instead of replacing the first.
    EXPECT_EQ(TNQ_CreateLspCrcRateRecord(lsp, ctx), TNQ_ERR);
    lsp.LspSupportCrc = 1;
    ASSERT_EQ(TNQ_CreateLspCrcRateRecord(lsp, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_CreateLspCrcRateRecord(lsp, ctx), TNQ_ERR);
    const auto report = [&](CrcRouters& routers) {
        auto* router = TNQ_New<TNQ_LSP_CRC_ROUTER_S>(MemClass::Crc, ctx);
        router->LsrId = kEgress;
        routers.Insert(*router);
        return router;
    };
    // The order matters. The path list is filled first and answers alone; then the ingress list
    // gets a router of the same LSR id, and the lookup must change over to it. In reverse the
    // second pass would find the earlier router and fail.
    for (CrcRouters* routers : {&lsp.CrcRateRecord->PathReportCrcRate, &lsp.CrcRateRecord->IngressReveiveCrcRate}) {
        const TNQ_LSP_CRC_ROUTER_S* router = report(*routers);
        EXPECT_EQ(TNQ_GetCrcRateRecordByLsrId(lsp, kEgress, ctx), router);
    }
    TNQ_DeleteLspCrcRateRecord(lsp, ctx);
    EXPECT_EQ(Blocks(MemClass::Crc), 0U);
}

TEST_F(FeatureBlocks, ACrcInterfaceIsMadeOnceAndTakesItsLspNodesWithIt) {
    TNQ_CRC_IF_CB_S* crcIf = TNQ_CreateCrcIfCb(7, ctx);
    crcIf->lsps.Insert(*TNQ_New<CrcLspNode>(MemClass::Crc, ctx));
    // A repeated create hands back the existing block, yet counts as a fault, which the next line
    // collects.
    EXPECT_EQ(TNQ_CreateCrcIfCb(7, ctx), crcIf);
    EXPECT_EQ(TakeFaults(), 1U);
    TNQ_DeleteCrcIfCb(*crcIf, ctx);
    EXPECT_EQ(TNQ_GetCrcIfCb(7, ctx), nullptr);
    EXPECT_EQ(Blocks(MemClass::Crc), 0U);
}

TEST_F(FeatureBlocks, SmoothingEndsWhenEveryRsvpInstanceHasFinishedOrGone) {
    TNQ_RSVP_INFO_S& first = *TNQ_CreateRsvpInfo(0x101, ctx);
    TNQ_RSVP_INFO_S& second = *TNQ_CreateRsvpInfo(0x102, ctx);
    EXPECT_EQ(TNQ_GetRsvpInfo(0x101, ctx), &first);
    EXPECT_FALSE(TNQ_IsAvailable(first));

    TNQ_SetTemAndRsvpSmoothState(ctx);
    second.RsvpSmoothFlag = 0;
    // The second instance has finished, but the first still carries the flag set for both.
    EXPECT_FALSE(TNQ_CheckIsAllRsvpInstSmoothFinished(ctx));
    // An instance that goes away must no longer be waited for, or smoothing would never end. Its
    // entry in verifyTurns goes too, leaving one.
    TNQ_FreeRsvpInfo(first, ctx);
    EXPECT_TRUE(TNQ_CheckIsAllRsvpInstSmoothFinished(ctx));
    EXPECT_EQ(TNQ_GetRsvpInfo(0x101, ctx), nullptr);
    EXPECT_EQ(ctx.peers.verifyTurns.Size(), 1U);
}

TEST_F(FeatureBlocks, RandomNumbersSpreadOverTheirRange) {
    std::set<uint32_t> drawn;
    // The bound is exclusive: 4 gives 0 to 3. With an even spread, the chance that 200 draws miss
    // one of the four values is below one in a trillion.
    for (int i = 0; i < 200; ++i) drawn.insert(TNQ_Random(4));
    EXPECT_THAT(drawn, ElementsAre(0, 1, 2, 3));
    // An empty range has to give 0 and must not reach a division by zero.
    EXPECT_EQ(TNQ_Random(0), 0U);
}

}  // namespace
