/*
 * Tests in-segments and out-segments under an LSP: how they are keyed and indexed, how labels are
 * counted, which in-segment is active, and what happens to everything that refers to a segment
 * when it goes. A segment sits in its LSP's own container by key and in a store-wide one by index,
 * and pending requests point to it, so a release has to clean up in several places. The two kinds
 * treat a used index differently: an in-segment is refused, while an out-segment pushes the old
 * holder out. The later tests cover the standby's refresh, delayed FRR and smoothing lengths.
 */
#include "frame/peer_timers.h"
#include "store/smoothing.h"
#include "tests/store/lsp_store_test.h"

namespace {

class SegmentTest : public LspStoreTest {
protected:
    // Builds a pending request that points to both segments and belongs to the LSP's container.
    // Its key is a copy of their values, without the in-label, and doesn't follow when a segment
    // is relabelled.
    TNQ_LSP_CTRL_CB_S& AddRequest(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_OUT_SEGMENT_CB_S& outSeg) {
        auto& ctrl = Made(TNQ_New<TNQ_LSP_CTRL_CB_S>(MemClass::OutSegment, ctx));
        const TNQ_OUT_SEG_KEY_S& out = outSeg.key;
        ctrl.key = {out.OutIfIndex, out.NextHopAddr, out.OutLabel, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr};
        ctrl.lsp = &lsp;
        ctrl.inSeg = &inSeg;
        ctrl.outSeg = &outSeg;
        lsp.ctrlCbs.Insert(ctrl);
        return ctrl;
    }

    // Created after the base class has set up the pools, and part of every Holdings snapshot taken
    // in these tests.
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1), NodeRole::Ingress);
};

TEST_F(SegmentTest, ADuplicateKeyOrIndexGivesNoSegment) {
    const uint32_t partners = TNQ_UPPER_INDEX_RANGE.first;
    ASSERT_NE(TNQ_CreateInSegCb(InSegOf(1, 1, 20, partners), lsp, IndexMode::Given, ctx), nullptr);
    AddOutSeg(lsp, 1, 30);
    const auto before = Holdings();

    // A used index is refused quietly, whereas the duplicate keys below also report an assertion.
    EXPECT_EQ(TNQ_CreateInSegCb(InSegOf(2, 2, 21, partners), lsp, IndexMode::Given, ctx), nullptr);
    EXPECT_FALSE(Asserted());
    EXPECT_EQ(TNQ_CreateInSegCb(InSegOf(1, 1, 20), lsp, IndexMode::Fresh, ctx), nullptr);
    EXPECT_TRUE(Asserted());
    EXPECT_EQ(TNQ_CreateOutSegCb(OutSegOf(1, 30), {}, lsp, IndexMode::Fresh, ctx), nullptr);
    EXPECT_TRUE(Asserted());
    EXPECT_EQ(Holdings(), before);
}

TEST_F(SegmentTest, OnlyACountedLabelLowersTheLabelCount) {
    TNQ_IN_SEGMENT_CB_S& counted = AddInSeg(lsp, 1, 1, 16);
    TNQ_CountInSegLabel(counted, ctx);
    // Counting the same segment again must not raise the count.
    TNQ_CountInSegLabel(counted, ctx);
    // MPLS reserves the labels 0 to 15, so 3 and 15 are not counted, and neither is the invalid
    // label. Releasing such a segment must therefore not lower the count either.
    for (uint32_t label : {3U, 15U, TNQ_INVALID_LABEL}) {
        TNQ_IN_SEGMENT_CB_S& inSeg = AddInSeg(lsp, 2, 2, label);
        TNQ_CountInSegLabel(inSeg, ctx);
        TNQ_ReleaseInSeg(inSeg, ctx);
    }
    // This segment has the counted label 16 but was never counted itself, so its release leaves
    // the count at 1.
    TNQ_ReleaseInSeg(AddInSeg(lsp, 2, 2, 16), ctx);  // shares the label
    EXPECT_EQ(ctx.counts.LabelCount, 1U);
    TNQ_ReleaseInSeg(counted, ctx);
    EXPECT_EQ(ctx.counts.LabelCount, 0U);
}

TEST_F(SegmentTest, ALabelThatArrivesIsFoundEverywhere) {
    TNQ_IN_SEGMENT_CB_S& first = AddInSeg(lsp, 1, 1, TNQ_INVALID_LABEL);
    TNQ_IN_SEGMENT_CB_S& sharing = AddInSeg(lsp, 2, 2, 40);
    AddInSeg(lsp, 1, 1, 50);
    lsp.activeInSeg = first.key;

    // Label 50 would give the first segment the same key as the one just added on interface 1 and
    // hop 1. Label 40 is free for it, as the segment sharing that label has another interface and
    // hop.
    EXPECT_FALSE(TNQ_SetInSegLabel(first, 50, ctx));
    ASSERT_TRUE(TNQ_SetInSegLabel(first, 40, ctx));
    EXPECT_EQ(TNQ_FindInSegCbByKey(lsp, {40, 1, 1}), &first);
    // The LSP keeps a copy of the active segment's key, which has to change along with the label
    // or it would point nowhere.
    EXPECT_EQ(lsp.activeInSeg, first.key);
    EXPECT_EQ(TNQ_FindInSegCbByLabel(40, ctx), &first);
    EXPECT_EQ(TNQ_FindInSegCbByLabel(39, ctx), nullptr);

    TNQ_ReleaseInSeg(first, ctx);
    // The label leads to the remaining segment with label 40 after the first has gone, and the
    // active key is cleared because it named the released one.
    EXPECT_EQ(TNQ_FindInSegCbByLabel(40, ctx), &sharing);
    EXPECT_EQ(lsp.activeInSeg, TNQ_IN_SEG_KEY_S{});
}

TEST_F(SegmentTest, ARequestWithoutALabelMatchesThePreviousHopOrTheInterface) {
    TNQ_IN_SEGMENT_CB_S& inSeg = AddInSeg(lsp, 5, 50, 20);
    EXPECT_EQ(TNQ_FindInSegCbWithNonNullLabelByKey(lsp, 5, 50), &inSeg);
    // The segment is on interface 5 with hop 50. On the same interface a lower hop such as 40
    // still finds it but a higher one such as 60 doesn't; on interface 4 the hop has to be equal.
    EXPECT_EQ(TNQ_FindInSegCbWithNonNullLabelByKey(lsp, 5, 40), &inSeg);
    EXPECT_EQ(TNQ_FindInSegCbWithNonNullLabelByKey(lsp, 4, 50), &inSeg);
    EXPECT_EQ(TNQ_FindInSegCbWithNonNullLabelByKey(lsp, 4, 40), nullptr);
    EXPECT_EQ(TNQ_FindInSegCbWithNonNullLabelByKey(lsp, 5, 60), nullptr);
}

TEST_F(SegmentTest, OnlyAReadyInSegmentTakesOverAsTheActiveOne) {
    TNQ_IN_SEGMENT_CB_S& active = AddInSeg(lsp, 1, 1, 20);
    active.LabelState = TNQ_INSEG_STATUS_READY;
    lsp.activeInSeg = active.key;
    InSegRequest request = InSegOf(2, 2, 21);
    request.ucInsegmentFlag = TNQ_INSEG_FLAG_INACTIVE;
    TNQ_IN_SEGMENT_CB_S& spare = Made(TNQ_CreateInSegCb(request, lsp, IndexMode::Fresh, ctx));

    // The spare has no ready label, so there is nothing to switch to and the active segment keeps
    // its place.
    EXPECT_EQ(TNQ_SetAnotherActiveInSeg(active, ctx), nullptr);
    EXPECT_EQ(lsp.activeInSeg, active.key);
    spare.LabelState = TNQ_INSEG_STATUS_READY;
    EXPECT_EQ(TNQ_SetAnotherActiveInSeg(active, ctx), &spare);
    EXPECT_EQ(lsp.activeInSeg, spare.key);

    // Switches back and has to update three things together: both flags and the key in the LSP.
    TNQ_ReplaceActiveInSeg(lsp, active, ctx);
    EXPECT_TRUE(active.ActiveFlag && !spare.ActiveFlag);
    EXPECT_EQ(lsp.activeInSeg, active.key);
}

TEST_F(SegmentTest, APendingRequestLosesOnlyTheSegmentsThatGo) {
    TNQ_IN_SEGMENT_CB_S& inSeg = AddInSeg(lsp, 1, 1, 20);
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 2);
    TNQ_LSP_CTRL_CB_S& ctrl = AddRequest(inSeg, outSeg);
    // This segment has the same interface and previous hop as the one in the request and differs
    // in its label alone, which the request's key doesn't contain. Its release must leave the
    // request's pointer in place.
    TNQ_ReleaseInSeg(AddInSeg(lsp, 1, 1, 21), ctx);
    TNQ_ReleaseOutSeg(AddOutSeg(lsp, 3), ctx);
    EXPECT_TRUE(ctrl.inSeg == &inSeg && ctrl.outSeg == &outSeg);

    // The request's key still has the old label, so a search by key would miss it and leave a
    // dangling pointer. This is the only out-segment left in the container, so changing its key in
    // place upsets no order.
    ++outSeg.key.OutLabel;  // relabelled while the request was pending
    TNQ_ReleaseInSeg(inSeg, ctx);
    TNQ_ReleaseOutSeg(outSeg, ctx);
    EXPECT_TRUE(!ctrl.inSeg && !ctrl.outSeg);
}

TEST_F(SegmentTest, AnOutSegmentEvictsTheStaleHolderOfItsIndex) {
    TNQ_LSP_CB_S& other = AddLsp(P2pKeyOf(2));
    const uint32_t index = AddOutSeg(other, 1).OutSegIndex;
    // Another LSP's segment holds this index. It is removed, and the new segment gets the index.
    const auto* rebuilt = TNQ_CreateOutSegCb(OutSegOf(2, 30, 1500, index), {}, lsp, IndexMode::Given, ctx);
    EXPECT_EQ(TNQ_FindOutSegCbByIndex(index, ctx), &Made(rebuilt));
    EXPECT_TRUE(other.outSegs.Empty());

    // The pool has lost track of the next index that it will hand out.
    Made(TNQ_CreateOutSegCb(OutSegOf(1, 30, 1500, index + 1), {}, other, IndexMode::Given, ctx));
    // Frees the index in the pool while a segment still uses it, so the next fresh allocation
    // hands it out again. That segment is evicted too, and two indexes remain taken for two
    // segments.
    TNQ_FreeIndex(index + 1, IndexType::OutSeg, ctx);
    EXPECT_EQ(AddOutSeg(lsp, 3).OutSegIndex, index + 1);
    EXPECT_TRUE(other.outSegs.Empty());
    EXPECT_EQ(Taken(IndexType::OutSeg), 2U);
}

TEST_F(SegmentTest, TheLspsMtuIsThatOfTheOutSegmentsThatAreLeft) {
    TNQ_OUT_SEGMENT_CB_S& wide = AddOutSeg(lsp, 1, 100, 9000);
    TNQ_OUT_SEGMENT_CB_S& narrow = AddOutSeg(lsp, 2, 100, 1400);
    // The lowest MTU counts. Releasing the narrow segment has to work it out again from the rest,
    // which gives 9000, and with no segment left it is 0.
    EXPECT_EQ(TNQ_GetLspMtu(lsp, ctx), 1400U);
    TNQ_ReleaseOutSeg(narrow, ctx);
    EXPECT_EQ(lsp.Mtu, 9000U);
    TNQ_ReleaseOutSeg(wide, ctx);
    EXPECT_EQ(lsp.Mtu, 0U);
}

TEST_F(SegmentTest, TheStandbysOutSegmentFollowsTheBackup) {
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 1);
    OutSegBackup backup{
        .seg = OutSegOf(1, 100, 1400), .BwState = TNQ_OUT_BW_STATUS_RESERVED, .FRROutSegIndex = 77, .MpLabel = 33};
    // Applying the same backup twice must not create a second FRR part or take another index: the
    // segment's own and 77 make two.
    for (int twice = 0; twice < 2; ++twice) TNQ_SlaveRefreshOutCb(backup, outSeg, ctx);
    EXPECT_EQ(Made(outSeg.frr).MpLabel, 33U);
    EXPECT_EQ(outSeg.BwState, TNQ_OUT_BW_STATUS_RESERVED);
    EXPECT_EQ(outSeg.SegmentState, TNQ_OUT_SEG_STATUS_UP);
    EXPECT_EQ(Taken(IndexType::OutSeg), 2U);

    // An invalid FRR index in the backup means that there is no FRR part any more, so the existing
    // one is removed and its index returned.
    backup.FRROutSegIndex = TNQ_INVALID_INDEX;
    // A reservation that was requested but not answered is not taken over as such; it becomes INIT
    // on the standby.
    backup.BwState = TNQ_OUT_BW_STATUS_REP_SENT;
    TNQ_SlaveRefreshOutCb(backup, outSeg, ctx);
    EXPECT_EQ(outSeg.frr, nullptr);
    EXPECT_EQ(outSeg.BwState, TNQ_OUT_BW_STATUS_INIT);
    EXPECT_EQ(Taken(IndexType::OutSeg), 1U);
}

TEST_F(SegmentTest, ASwitchIsDelayedOnlyAtAnIngressWithASecondaryLsp) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1);
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 1);
    // Belongs to the same tunnel as the ingress LSP, so the role is the only thing that can
    // explain the different answer below.
    TNQ_OUT_SEGMENT_CB_S& inTransit = AddOutSeg(AddLsp(P2pKeyOf(1, 2), NodeRole::Transit), 1);
    TNQ_CreateFrrOutSegCb(outSeg, ctx);
    TNQ_CreateFrrOutSegCb(inTransit, ctx);
    ctx.config.ucFrrDelayFlag = true;
    EXPECT_FALSE(TNQ_IsNeedDelayDownLoadFrr(outSeg, ctx));
    // No LSP has this index; a secondary slot that is filled is enough.
    tunnel.SecLspXcIndex = 99;
    EXPECT_TRUE(TNQ_IsNeedDelayDownLoadFrr(outSeg, ctx));
    EXPECT_FALSE(TNQ_IsNeedDelayDownLoadFrr(inTransit, ctx));
    ctx.config.ucFrrDelayFlag = false;
    EXPECT_FALSE(TNQ_IsNeedDelayDownLoadFrr(outSeg, ctx));
}

TEST_F(SegmentTest, TheDelayEndsOnTheClockAndNotForASegmentThatIsGone) {
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 1);
    TNQ_FRR_OUT_SEG_S& frr = Made(TNQ_CreateFrrOutSegCb(outSeg, ctx));
    // Keeps the index by value, because the segment it is read from is gone when the handler is
    // called again at the end.
    const TNQ_TIMER_PARA_S parameter{.id = outSeg.OutSegIndex};
    ctx.config.uiFrrSwitchDelayTime = 100;
    TNQ_CreateFRRDelayDownLoadTimer(outSeg, ctx);
    EXPECT_TRUE(frr.IsNeedDelayDownLoad);
    Advance(100ms);
    EXPECT_FALSE(frr.IsNeedDelayDownLoad);
    // The timer's handle is cleared once it has fired, so nothing refers to it afterwards.
    EXPECT_EQ(frr.delayTimer, 0U);

    TNQ_ReleaseOutSeg(outSeg, ctx);
    // The timer knows the segment by its index and not by a pointer, so a late call finds nothing
    // and returns an error.
    EXPECT_EQ(TNQ_ProcFRRDelayDownLoadTimer(parameter, ctx), TNQ_ERR);
}

TEST_F(SegmentTest, TheSmoothingTlvGrowsWithTheClassTypes) {
    // Two class types are set for this P2P LSP. The LSPs in the loop have none, so each of their
    // lengths is what the kind of LSP needs without any.
    lsp.bandwidth.ucBwBitmap = 0b1001;
    EXPECT_EQ(TNQ_CalcNextSmoothBwTlvLen(AddOutSeg(lsp, 1), ctx), 64U);
    for (auto [key, length] : {std::pair{LspKeyOf(LspKeyType::P2mp, 1), 52U}, std::pair{MakeStaticCrLspKey(1), 44U},
                               std::pair{LspKeyOf(LspKeyType::SrTe, 1), 32U}}) {
        EXPECT_EQ(TNQ_CalcNextSmoothBwTlvLen(AddOutSeg(AddLsp(key), 1), ctx), length);
    }
}

}  // namespace
