// What follows from an LSP's segments, leaves and stack: whether it is up, its role, its MTU, its counts.
//
// Of a P2P LSP only the first segment on each side decides the state, in the order of their keys,
// whichever of them is active.
#include "store/counters.h"
#include "store/lsp.h"
#include "store/p2mp.h"
#include "store/srh.h"
#include "tnq/log.h"

namespace {

constexpr uint32_t kNoMtu = 0xFFFFFFFF;

LspStatus StatusOf(bool up) { return up ? TNQ_LSP_UP : TNQ_LSP_DOWN; }

void RefreshBySegments(TNQ_LSP_CB_S& lsp) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First();
    const bool inReady = inSeg && inSeg->LabelState == TNQ_INSEG_STATUS_READY;
    const bool outUp = outSeg && outSeg->SegmentState == TNQ_OUT_SEG_STATUS_UP;
    switch (lsp.LsrRole) {
        case NodeRole::Ingress: lsp.LspState = StatusOf(outUp); break;
        case NodeRole::Egress: lsp.LspState = StatusOf(inReady); break;
        case NodeRole::Transit:
        case NodeRole::Bud: lsp.LspState = StatusOf(inReady && outUp); break;
        default: TNQ_REPORT_FAULT();
    }
}

bool HasLeaf(const TNQ_LSP_CB_S& lsp, NodeRole role) {
    const TNQ_LEAF_CB_S* leaf = lsp.leaves.FindOrNext({role, 0});
    return leaf && leaf->key.role == role;
}

}  // namespace

LspStateChange TNQ_RefreshLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const LspStatus before = lsp.LspState;
    if (lsp.Is(TNQ_LSP_TYPE_SRTE)) {
        TNQ_RefreshLspStateForSRTE(lsp, ctx);
    } else if (lsp.LspType == TNQ_LSP_TYPE_SRH) {
        lsp.LspState = TNQ_RefreshLspStateForSRH(lsp, ctx);
    } else if (lsp.LspType == TNQ_LSP_TYPE_P2MP) {
        TNQ_RefreshLspStateForP2mp(lsp, ctx);
    } else {
        RefreshBySegments(lsp);
    }

    TNQ_FollowGmplsLspState(lsp, before, ctx);
    // Its role may have changed since too.
    TNQ_RecountLspForDisplays(lsp, ctx);
    if (lsp.LspState == before) return LspStateChange::None;
    if (lsp.LspState == TNQ_LSP_DOWN) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG Lsp state change to down");
        return LspStateChange::WentDown;
    }
    lsp.LspCbCreateTime = KEW_SecondNow();
    if (lsp.createTimeStamp) ZOK_GMT_SystimeGet(*lsp.createTimeStamp);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG Lsp state change to up");
    return LspStateChange::WentUp;
}

void TNQ_RefreshLspStateForSRTE(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    lsp.LspState = StatusOf(lsp.SrteLabeStack && !lsp.SrteLabeStack->IsLabelDown);
    TNQ_INFO(ctx, "refresh lsp state for srte.(LspState=%u)", lsp.LspState);
}

NodeRole TNQ_GetLspLsrRole(const TNQ_LSP_CB_S& lsp) {
    const bool endsHere = HasLeaf(lsp, NodeRole::Egress);
    if (HasLeaf(lsp, NodeRole::Transit)) return endsHere ? NodeRole::Bud : NodeRole::Transit;
    return endsHere ? NodeRole::Egress : NodeRole::Ingress;
}

uint32_t TNQ_GetLspMtu(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    uint32_t mtu = kNoMtu;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) mtu = std::min(mtu, outSeg.Mtu);
    if (mtu == kNoMtu) mtu = 0;
    TNQ_INFO(ctx, "Get lsp mtu [%u]", mtu);
    return mtu;
}

bool TNQ_SegmentTreeIsEmptyInLspTree(const TNQ_LSP_CB_S& lsp) {
    if (lsp.Is(TNQ_LSP_TYPE_SRTE)) return !lsp.SrteLabeStack;
    if (lsp.Is(TNQ_LSP_TYPE_SRH)) return !lsp.Ipv6SIDLsp;
    return lsp.inSegs.Empty() && lsp.outSegs.Empty() && lsp.leaves.Empty();
}

uint16_t TNQ_CalcOutSegNum(const TNQ_LSP_CB_S& lsp) { return static_cast<uint16_t>(lsp.outSegs.Size()); }

uint16_t TNQ_CalcOutSegNumForFragPack(const TNQ_OUT_SEG_KEY_S* cursor, const TNQ_LSP_CB_S& lsp) {
    if (!cursor) return TNQ_CalcOutSegNum(lsp);
    uint16_t count = 0;
    for ([[maybe_unused]] const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs.From(*cursor)) ++count;
    return count;
}

uint16_t TNQ_CalcLspLeaf(const TNQ_LSP_CB_S& lsp) { return static_cast<uint16_t>(lsp.leaves.Size()); }

uint16_t TNQ_CalcLspLocalLeaf(const TNQ_LSP_CB_S& lsp) {
    uint16_t count = 0;
    for (const TNQ_LEAF_CB_S& leaf : lsp.leaves.From({NodeRole::Egress, 0})) {
        if (leaf.key.role == NodeRole::Egress) ++count;
    }
    return count;
}
