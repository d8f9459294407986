/*
 * Follows LSPs from creation through state changes to release, together with the sessions that
 * P2MP LSPs of one tunnel share. Many tests take Holdings before and after, so that a refused
 * creation or a finished release is checked for leftover indexes, blocks and counts and not just
 * for its return value. Segment states, roles and LSP states are often written directly, after
 * which TNQ_RefreshLspState or a lookup has to draw the conclusion. An LSP can be released only
 * after its segments, leaves or stack are gone, which sets the order of the cleanup steps.
 */
#include "frame/alarm.h"
#include "store/session.h"
#include "store/srte.h"
#include "tests/store/lsp_store_test.h"

namespace {

using LspTest = LspStoreTest;
using enum NodeRole;

TEST_F(LspTest, ASecondLspOfTheSameKeyIsRefusedAndLeavesTheFirstAlone) {
    // Both LSPs have number 7 and differ in direction, so they are two keys. Creating the second
    // one links the pair: each RvsXcIndex holds the XC index of the other.
    TNQ_LSP_CB_S& forward = AddLsp(MakeBiStaticLspKey(7, SlspDirection::Forward));
    TNQ_LSP_CB_S& backward = AddLsp(MakeBiStaticLspKey(7, SlspDirection::Backward));
    const auto before = Holdings();

    // The refusal must report an assertion and also give back whatever index, block and count it
    // had taken by then, as the equal Holdings show.
    EXPECT_EQ(TNQ_CreateLspCb(LspRequest(backward.key, Transit), IndexMode::Fresh, ctx), nullptr);
    EXPECT_TRUE(Asserted());
    EXPECT_EQ(Holdings(), before);
    EXPECT_EQ(forward.RvsXcIndex, backward.LspXcIndex);
    EXPECT_EQ(backward.RvsXcIndex, forward.LspXcIndex);
}

TEST_F(LspTest, AMasterRestoresThePartnersIndexWithoutReservingItButOnlyOnce) {
    LspRequest request(P2pKeyOf(1), Transit);
    // The index is from the upper half, while this master was started on the lower one. It is used
    // as given, and neither pool counts it as taken.
    request.LspXcIndex = TNQ_UPPER_INDEX_RANGE.first;
    EXPECT_EQ(Made(TNQ_CreateLspCb(request, IndexMode::Given, ctx)).LspXcIndex, request.LspXcIndex);
    EXPECT_EQ(Taken(IndexType::LspXc), 0U);

    // The key is new, but the request still carries the same XC index, so this time the index is
    // the reason for the refusal.
    request.stLspKey = P2pKeyOf(2);
    EXPECT_EQ(TNQ_CreateLspCb(request, IndexMode::Given, ctx), nullptr);
}

TEST_F(LspTest, AStaticLspKeepsItsConstraintsButStartsWithoutBandwidth) {
    for (const TNQ_LSP_KEY_S& key : {P2pKeyOf(1), MakeStaticCrLspKey(1)}) {
        LspRequest request(key, Transit);
        // Marks the bandwidth part of the message as present.
        request.uiPresentFlags = TNQ_TLV_FLAG_BW_INFO;
        request.stBwInfo = {.ucLspSetupPriority = 3, .ucBwBitmap = 1, .auiBwStart = {500}, .uiPir = 900};
        const TNQ_LSP_BW_INFO_S& kept = Made(TNQ_CreateLspCb(request, IndexMode::Fresh, ctx)).bandwidth;
        EXPECT_EQ(kept.ucLspSetupPriority, 3);
        EXPECT_EQ(kept.uiPir, 900U);
        // With the static key, the 500 and the class type bitmap are reset to 0, while priority 3
        // and the peak rate of 900 are kept as for the dynamic one.
        EXPECT_EQ(kept.auiBwStart[0], key.IsStatic() ? 0U : 500U);
        EXPECT_EQ(kept.ucBwBitmap, key.IsStatic() ? 0 : 1);
    }
}

TEST_F(LspTest, EntropyLabelsNeedBothTheLspAndItsTunnel) {
    AddTunnel(1).uiAttributeFlag = TNQ_ATTRIBUTE_ENTROPY_LABEL;
    AddTunnel(2);
    for (uint16_t tunnelId : {1, 2}) {
        LspRequest request(P2pKeyOf(tunnelId), Ingress);
        // The additional low bit must not get into the LSP's flags, which are expected to hold the
        // entropy label bit alone.
        request.uiAttributeFlag = TNQ_ATTRIBUTE_ENTROPY_LABEL | 1;
        TNQ_LSP_CB_S& lsp = Made(TNQ_CreateLspCb(request, IndexMode::Fresh, ctx));
        EXPECT_EQ(lsp.AtrributeFlags, TNQ_ATTRIBUTE_ENTROPY_LABEL);
        EXPECT_EQ(lsp.FinalEntropyLabelCap, tunnelId == 1);

        // Applying the attributes again works the capability out afresh. It goes back to false
        // even for tunnel 1, which still has the attribute itself.
        request.uiAttributeFlag = 0;
        TNQ_CreateLspAttributeTlvInfo(request, lsp, ctx);
        EXPECT_FALSE(lsp.FinalEntropyLabelCap);
    }
}

// Each of the three LSPs is held by something else: an out-segment, a leaf, a label stack. A
// refused release returns false and leaves the LSP intact, so the same references are used again
// below.
TEST_F(LspTest, OnlyAnEmptyLspIsReleased) {
    const auto empty = Holdings();
    TNQ_LSP_CB_S& withSegment = AddLsp(P2pKeyOf(1));
    AddOutSeg(withSegment, 1);
    TNQ_LSP_CB_S& withLeaf = AddLsp(LspKeyOf(LspKeyType::P2mp, 2));
    AddLeaf(withLeaf, Egress, 1);
    TNQ_LSP_CB_S& withStack = AddLsp(LspKeyOf(LspKeyType::SrTe, 3), Ingress);
    TNQ_AttachSrTeLspStack(withStack, NewStack(), ctx);
    AddOutSeg(withStack, 1);  // does not hold it, and must not outlive it
    for (TNQ_LSP_CB_S* lsp : {&withSegment, &withLeaf, &withStack}) EXPECT_FALSE(TNQ_ReleaseXC(*lsp, ctx));

    TNQ_ReleaseOutSeg(*withSegment.outSegs.First(), ctx);
    TNQ_ReleaseLeafNode(withLeaf, ctx);
    TNQ_ReleaseSrTeLspCb(&withStack, nullptr, *withStack.SrteLabeStack, ctx);
    // After a successful release the pointers are dangling; nothing but Holdings may be looked at
    // from here on.
    for (TNQ_LSP_CB_S* lsp : {&withSegment, &withLeaf, &withStack}) EXPECT_TRUE(TNQ_ReleaseXC(*lsp, ctx));
    EXPECT_EQ(Holdings(), empty);
}

TEST_F(LspTest, AP2pEgressLspThatGoesClearsTheLimitsAlarmAndLowersItsCount) {
    // Count and limit are both set by hand to 1, as if one P2P egress LSP had reached the limit.
    // Releasing the P2MP egress LSP must change neither the count nor the alarm.
    ctx.lsps.p2pEgressLspCount = ctx.config.uiEgressLspUpLimit = 1;
    TNQ_AddAlarm(TNQ_EGRESS_LSP_LIMIT_ALARM, ctx);
    TNQ_ReleaseXC(AddLsp(LspKeyOf(LspKeyType::P2mp, 1), Egress), ctx);
    EXPECT_EQ(ctx.lsps.p2pEgressLspCount, 1U);
    EXPECT_FALSE(ctx.diag.alarms.raised.Empty());
    // In the second round the count is already 0. It has to stay there, since lowering an unsigned
    // 0 would wrap to the largest value.
    for (int twice = 0; twice < 2; ++twice) {
        TNQ_ReleaseXC(AddLsp(P2pKeyOf(1), Egress), ctx);
        EXPECT_EQ(ctx.lsps.p2pEgressLspCount, 0U);
        EXPECT_TRUE(ctx.diag.alarms.raised.Empty());
    }
}

TEST_F(LspTest, TheStateFollowsTheSidesThatTheRoleHas) {
    struct Case {
        NodeRole role;
        bool inReady, outUp, up;
    };
    uint16_t id = 0;
    // An ingress is judged by its out-segment alone and an egress by its in-segment alone. Transit
    // needs both, and a bud isn't up with a ready out side if its in side is not ready.
    for (const Case& c : std::initializer_list<Case>{{Ingress, false, true, true},
                                                     {Ingress, true, false, false},
                                                     {Egress, true, false, true},
                                                     {Egress, false, true, false},
                                                     {Transit, true, true, true},
                                                     {Transit, true, false, false},
                                                     {Bud, false, true, false}}) {
        TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(++id), c.role);
        // Without any segment the LSP counts as down, which it was from the start, so no change is
        // reported.
        EXPECT_EQ(TNQ_RefreshLspState(lsp, ctx), LspStateChange::None);
        AddInSeg(lsp, 1, 1, 3).LabelState = c.inReady ? TNQ_INSEG_STATUS_READY : TNQ_INSEG_STATUS_REP_SENT;
        AddOutSeg(lsp, 1).SegmentState = c.outUp ? TNQ_OUT_SEG_STATUS_UP : TNQ_OUT_SEG_STATUS_WAIT_BW;
        EXPECT_EQ(TNQ_RefreshLspState(lsp, ctx), c.up ? LspStateChange::WentUp : LspStateChange::None) << id;
    }
}

TEST_F(LspTest, OnlyTheFirstOutSegmentDecidesAndOnlyComingUpIsStamped) {
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1), Ingress);
    const uint32_t created = lsp.LspCbCreateTime;
    AddOutSeg(lsp, 2).SegmentState = TNQ_OUT_SEG_STATUS_UP;
    Advance(5s);
    EXPECT_EQ(TNQ_RefreshLspState(lsp, ctx), LspStateChange::WentUp);
    Advance(5s);
    EXPECT_EQ(TNQ_RefreshLspState(lsp, ctx), LspStateChange::None);
    // Interface 1 sorts before interface 2, so the segment added last becomes the first. It isn't
    // up, and this takes the LSP down although the other segment still is.
    AddOutSeg(lsp, 1);
    EXPECT_EQ(TNQ_RefreshLspState(lsp, ctx), LspStateChange::WentDown);
    // The LSP came up after 5 seconds. Neither the refresh at 10 seconds nor going down may move
    // the stamp.
    EXPECT_EQ(lsp.LspCbCreateTime, created + 5);
}

TEST_F(LspTest, AnSrTeLspIsUpWhileItsStackIsNotMarkedDown) {
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::SrTe, 1), Ingress);
    // There is no out-segment at all; the attached stack alone decides about the state.
    TNQ_AttachSrTeLspStack(lsp, NewStack(), ctx);
    EXPECT_EQ(TNQ_RefreshLspState(lsp, ctx), LspStateChange::WentUp);
    lsp.SrteLabeStack->IsLabelDown = true;
    EXPECT_EQ(TNQ_RefreshLspState(lsp, ctx), LspStateChange::WentDown);
}

TEST_F(LspTest, LeavesGiveTheRoleAndTheCounts) {
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, 1));
    // The LSP was created as transit, but its role is worked out from the leaves, and without any
    // it counts as ingress. An egress leaf alone gives egress, and transit leaves beside it make
    // it a bud.
    EXPECT_EQ(TNQ_GetLspLsrRole(lsp), Ingress);
    AddLeaf(lsp, Egress, 1);
    EXPECT_EQ(TNQ_GetLspLsrRole(lsp), Egress);
    AddLeaf(lsp, Transit, 2);
    AddLeaf(lsp, Transit, 3);
    EXPECT_EQ(TNQ_GetLspLsrRole(lsp), Bud);
    EXPECT_EQ(TNQ_CalcLspLeaf(lsp), 3);
    // Of the three leaves only the egress one is local.
    EXPECT_EQ(TNQ_CalcLspLocalLeaf(lsp), 1);

    AddOutSeg(lsp, 1);
    const TNQ_OUT_SEG_KEY_S last = AddOutSeg(lsp, 2).key;
    EXPECT_EQ(TNQ_CalcOutSegNumForFragPack(nullptr, lsp), 2);
    // Counting includes the segment whose key is passed: starting at the last of two gives 1, and
    // a null key starts at the first and gives 2.
    EXPECT_EQ(TNQ_CalcOutSegNumForFragPack(&last, lsp), 1);
}

// ---- Sessions ----

TEST_F(LspTest, ASessionAndItsFtIdLastUntilTheLastOfAnyNumberOfLsps) {
    const auto empty = Holdings();
    std::vector<TNQ_LSP_CB_S*> lsps;
    for (uint16_t lspId = 1; lspId <= 6; ++lspId) {
        lsps.push_back(&AddLsp(LspKeyOf(LspKeyType::P2mp, 1, lspId), Egress));
        TNQ_ProcSessionCbWhenCreateLsp(*lsps.back(), ctx);
        // The second call for the same LSP must not register it twice, or the session would
        // outlive its LSPs.
        TNQ_ProcSessionCbWhenCreateLsp(*lsps.back(), ctx);
    }
    const TNQ_LSP_KEY_S key = lsps.front()->key;
    const uint32_t ftId = TNQ_GetFtIdForEgressTunnelByLspKey(key, ctx);
    EXPECT_EQ(Taken(IndexType::FtId), 1U);

    lsps.back()->LsrRole = Ingress;  // as its leaves would have it once they are gone
    // Moves the LSP between the role counters to match the role just written, so that the counts
    // come out even when it is released.
    ++ctx.counts.IngressLspCount, --ctx.counts.EgressLspCount;
    for (TNQ_LSP_CB_S* lsp : lsps) {
        // Asked before each release, including the last, where the only LSP left is the one that
        // has become an ingress. The FT id must still be the same.
        EXPECT_EQ(TNQ_GetFtIdForEgressTunnelByLspKey(key, ctx), ftId);
        TNQ_ReleaseXC(*lsp, ctx);
    }
    EXPECT_EQ(TNQ_GetFtIdForEgressTunnelByLspKey(key, ctx), TNQ_INVALID_INDEX);
    EXPECT_EQ(Holdings(), empty);
}

TEST_F(LspTest, AnLspThatIsOlderThanItsSessionKeepsItToo) {
    const auto before = Holdings();
    TNQ_LSP_CB_S& older = AddLsp(LspKeyOf(LspKeyType::P2mp, 1, 1));
    // The older LSP ends up without a session because the allocation fails. The newer one creates
    // it later, and the older one must then keep it alive although its own attempt came to
    // nothing.
    FailNextAllocation(MemClass::Session);
    TNQ_ProcSessionCbWhenCreateLsp(older, ctx);
    ASSERT_EQ(TNQ_GetSessionCbByLspKey(older.key, ctx), nullptr);

    TNQ_LSP_CB_S& newer = AddLsp(LspKeyOf(LspKeyType::P2mp, 1, 2));
    TNQ_ProcSessionCbWhenCreateLsp(newer, ctx);
    const uint32_t ftId = Made(TNQ_GetSessionCbByLspKey(older.key, ctx)).egressFtId;
    ASSERT_TRUE(TNQ_ReleaseXC(newer, ctx));
    EXPECT_EQ(TNQ_GetFtIdForEgressTunnelByLspKey(older.key, ctx), ftId);

    ASSERT_TRUE(TNQ_ReleaseXC(older, ctx));
    EXPECT_EQ(Holdings(), before);
}

TEST_F(LspTest, ASessionShowsItsFirstUpLspAndPassesForAnEgressTunnel) {
    TNQ_LSP_CB_S& down = AddLsp(LspKeyOf(LspKeyType::P2mp, 1, 1), Egress);
    TNQ_ProcSessionCbWhenCreateLsp(down, ctx);
    // This LSP is up but belongs to tunnel 2, so the session of tunnel 1 must not return it.
    AddLsp(LspKeyOf(LspKeyType::P2mp, 2, 1), Egress).LspState = TNQ_LSP_UP;
    const TNQ_SESSION_CB_S& session = Made(TNQ_GetSessionCbByLspKey(down.key, ctx));
    EXPECT_EQ(TNQ_GetFirstUpLspInSession(session.key, ctx), nullptr);

    TNQ_LSP_CB_S& up = AddLsp(LspKeyOf(LspKeyType::P2mp, 1, 2), Egress);
    up.LspState = TNQ_LSP_UP;
    EXPECT_EQ(TNQ_GetFirstUpLspInSession(session.key, ctx), &up);

    // The tunnel is built from the LSP and its session, and the caller owns it, hence the Owned
    // wrapper. Its FT id is the session's, not a new one.
    const Owned<TNQ_TUNNEL_CB_S> tunnel(TNQ_CreateEgressTunnelCbByLspCb(up, ctx));
    EXPECT_EQ(tunnel->TunnelKey, session.key);
    EXPECT_EQ(tunnel->FTunnelId, session.egressFtId);
    EXPECT_TRUE(tunnel->IsUp() && tunnel->Is(TNQ_TNNL_TYPE_P2MP));
}

TEST_F(LspTest, AStandbysSessionDoesNotFreeAnFtIdThatItHasGivenUp) {
    StartAs(TNQ_HA_ROLE_STANDBY, IndexHalf::Upper);
    const TNQ_LSP_KEY_S key = LspKeyOf(LspKeyType::P2mp, 1);
    ASSERT_EQ(TNQ_SlaveCreateSessionCbByLspCb(key, 5, ctx), TNQ_OK);
    TNQ_SESSION_CB_S& session = Made(TNQ_GetSessionCbByLspKey(key, ctx));
    EXPECT_EQ(TNQ_SlaveSetSessionCbId(session, 5, ctx), TNQ_OK);
    // The refused change also makes the session give up id 5, which is why the next step can
    // reserve 5 for somebody else.
    EXPECT_EQ(TNQ_SlaveSetSessionCbId(session, 3'000'000, ctx), TNQ_ERR);

    EXPECT_EQ(TNQ_SetSpecialIndex(5, IndexType::FtId, ctx), TNQ_INDEX_OK);
    TNQ_DeleteSessionCbByLspKey(key, ctx);
    // The reservation made outside the session survives its deletion. If the session still thought
    // that it owned 5, this would be 0.
    EXPECT_EQ(Taken(IndexType::FtId), 1U);

    EXPECT_EQ(TNQ_SlaveCreateSessionCbByLspCb(key, 3'000'000, ctx), TNQ_ERR);
    // A creation that fails over its FT id leaves no half-made session behind.
    EXPECT_TRUE(ctx.lsps.sessions.Empty());
}

}  // namespace
