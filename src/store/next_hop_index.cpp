// The trees by index of the blocks other than out-segments that hold a next-hop index.
//
// No two blocks of a board hold one index: the pool hands each out once, and a master reading back its records,
// which takes an index of the other board's half without the pool, asks these trees first. So a link that finds
// its index taken is reported, and the block is left unlinked rather than standing in for the other.
#include "store/next_hop_index.h"

#include "store/index_pool.h"
#include "store/out_segment.h"
#include "tnq/log.h"

namespace {

template <class TreeType, class Block>
void Link(TreeType& tree, Block& block, uint32_t index) {
    if (index == 0 || block.byIndex.IsLinked()) return;
    if (tree.InsertOrFind(block)) TNQ_REPORT_FAULT("index %u is held twice", index);
}

template <class TreeType, class Block>
void Unlink(TreeType& tree, Block& block) {
    if (block.byIndex.IsLinked()) tree.Erase(block);
}

}  // namespace

void TNQ_LinkByIndex(TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx) {
    Link(ctx.lsps.frrPartsByIndex, frr, frr.FRROutSegIndex);
}
void TNQ_LinkByIndex(TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx) {
    Link(ctx.lsps.labelStacksByIndex, stack, stack.LabelStackIndex);
}
void TNQ_LinkByIndex(TNQ_SRH_SID_STACK_S& stack, TNQ_LOCAL_S& ctx) {
    Link(ctx.lsps.sidStacksByIndex, stack, stack.SIDStackIndex);
}
void TNQ_UnlinkByIndex(TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx) { Unlink(ctx.lsps.frrPartsByIndex, frr); }
void TNQ_UnlinkByIndex(TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx) { Unlink(ctx.lsps.labelStacksByIndex, stack); }
void TNQ_UnlinkByIndex(TNQ_SRH_SID_STACK_S& stack, TNQ_LOCAL_S& ctx) { Unlink(ctx.lsps.sidStacksByIndex, stack); }

NextHopHolder TNQ_FindNextHopHolder(uint32_t index, const TNQ_LOCAL_S& ctx) {
    using enum NextHopHolderKind;
    if (TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(index, ctx))
        return {.kind = OutSegment, .outSeg = outSeg};
    if (const TNQ_FRR_OUT_SEG_S* frr = ctx.lsps.frrPartsByIndex.Find(index)) {
        TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(frr->MainOutSegIndex, ctx);
        if (TNQ_EXPECT(outSeg && outSeg->frr == frr)) return {.kind = FrrPart, .outSeg = outSeg};
    }
    if (TNQ_SRTE_STACK_CB_S* stack = ctx.lsps.labelStacksByIndex.Find(index)) {
        return {.kind = LabelStack, .labelStack = stack};
    }
    if (TNQ_SRH_SID_STACK_S* stack = ctx.lsps.sidStacksByIndex.Find(index))
        return {.kind = SidStack, .sidStack = stack};
    return {.kind = None};
}

bool TNQ_IsHeldRestoredPartnerIndex(uint32_t index, const TNQ_LOCAL_S& ctx) {
    return TNQ_IsRestoredPartnerIndex(index, IndexMode::Given, ctx) &&
           TNQ_FindNextHopHolder(index, ctx).kind != NextHopHolderKind::None;
}

const char* TNQ_NextHopHolderName(NextHopHolderKind kind) {
    constexpr std::array kNames{"nothing", "out-segment", "FRR part", "label stack", "SID stack"};
    return kNames[static_cast<size_t>(kind)];
}
