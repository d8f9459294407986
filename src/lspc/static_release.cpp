// The static LSP manager's releases. Unlike a client's, a full release asks no owner and takes every
// segment that is not going already, whatever the record names. The release for an update keeps the
// segments the record names and takes the others: an old out-segment on the same interface leaves
// its bandwidth to the new one when that asks for bandwidth, an old in-segment with the same label leaves
// the label.
#include "frame/key_text.h"
#include "lspc/lsp_control.h"
#include "lspc/static_lsp.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/out_segment.h"
#include "tnq/log.h"

namespace {

void LogRelease(const char* what, const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.stRelOutSeg;
    const InSegRequest& in = request.stRelInSeg;
    TNQ_INFO(ctx,
             "%s(%s),[uiOutIfIndex=0x%x, stNextHop=0x%x, uiOutLabel = 0x%x][uiInIfIndex=0x%x, stPrevHop=0x%x, "
             "uiInLabel = 0x%x], [ucReleaseFlag = 0x%x]",
             what, LspKeyText(request.stLspKey).c_str(), out.uiOutIfIndex, out.stNextHop, out.uiOutLabel,
             in.uiInIfIndex, in.stPrevHopAddr, in.uiInLabel, request.ucReleaseFlag);
}

TNQ_LSP_CB_S* FindReleased(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (lsp) return lsp;
    ++ctx.lspc.counts.release.lsp;
    TNQ_ERROR(ctx, "No lsp cb found with key [%s]", LspKeyText(request.stLspKey).c_str());
    return nullptr;
}

bool OutSegReleasing(const TNQ_OUT_SEGMENT_CB_S& outSeg) { return (outSeg.RelFlag & TNQ_OUT_SEG_REL_FREE) != 0; }

// A segment's release leaves the LSP, even when it was the last.
void ReleaseAllSegments(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        TNQ_INFO(ctx,
                 "Slspm->TNQ release lsp, [uiOutSegIndex = 0x%x,uiLspXcIndex = 0x%x,uiOutIfIndex=0x%x,uiOutLabel = "
                 "%d,stNextHopAddr = 0x%x,ucRelFlag = %u]",
                 outSeg.OutSegIndex, lsp.LspXcIndex, outSeg.key.OutIfIndex, outSeg.key.OutLabel, outSeg.key.NextHopAddr,
                 outSeg.RelFlag);
        if (!OutSegReleasing(outSeg)) TNQ_ProcRelOutseg(outSeg, ctx);
    }
    for (TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        TNQ_INFO(
            ctx,
            "Slspm->TNQ release lsp, [uiIlmID = 0x%x,uiLspXcIndex = 0x%x,uiInIfIndex=0x%x,uiInLabel = %d,ucRelFlag "
            "= %u]",
            inSeg.InSegIndex, lsp.LspXcIndex, inSeg.key.InIfIndex, inSeg.key.InLabel, inSeg.RelFlag);
        if (!inSeg.RelFlag) TNQ_ProcRelInseg(inSeg, ctx);
    }
}

}  // namespace

Result TNQ_ProcRelSlspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsStaticlsp(request.stLspKey)) return TNQ_OK;
    LogRelease("TNQ recv release xc msg", request, ctx);
    TNQ_LSP_CB_S* lsp = FindReleased(request, ctx);
    if (!lsp) return TNQ_OK;
    const auto tracked = ctx.lsps.byXcIndex.Track(*lsp);
    ReleaseAllSegments(*lsp, ctx);
    TNQ_ReleaseXcIfEmpty(tracked.Get(), ctx);
    return TNQ_OK;
}

Result TNQ_ProcRelRvsSlspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsStaticlsp(request.stLspKey)) return TNQ_OK;
    LogRelease("TNQ recv release xc msg", request, ctx);
    if (const TNQ_LSP_CB_S* lsp = FindReleased(request, ctx)) TNQ_ProcReleaseRvsLspXc(*lsp, ctx);
    return TNQ_OK;
}

void TNQ_ProcRelSlspMsgForUpdateOutSeg(TNQ_LSP_CB_S& lsp, const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEGMENT_CB_S* kept = TNQ_FindOutSegCbByKey(lsp, request.stRelOutSeg.Key());
    if (!kept) return;
    const TNQ_OUT_SEG_KEY_S keptKey = kept->key;
    TNQ_INFO(ctx, "Slspm->TNQ release lsp,find new outseg: [OutIfIndex = %d][NextHopAddr = 0x%x][OutLabel = %d]",
             keptKey.OutIfIndex, keptKey.NextHopAddr, keptKey.OutLabel);
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (&outSeg == kept || OutSegReleasing(outSeg)) continue;
        TNQ_INFO(ctx,
                 "Slspm->TNQ release old outseg, [uiNhlfeID = 0x%x][uiLspXcIndex = 0x%x][Bw = %d][OutIfIndex = %d]"
                 "[NextHopAddr = 0x%x][OutLabel = %d]",
                 outSeg.OutSegIndex, lsp.LspXcIndex, lsp.bandwidth.auiBwStart[0], outSeg.key.OutIfIndex,
                 outSeg.key.NextHopAddr, outSeg.key.OutLabel);
        // The reservation on the same interface is the new out-segment's now, unless it asks for no bandwidth:
        // then the old one's must go with it.
        if (outSeg.key.OutIfIndex != keptKey.OutIfIndex || !TNQ_NeedApplyBw(lsp.bandwidth)) {
            TNQ_ProcRelOutseg(outSeg, ctx);
            continue;
        }
        outSeg.SegmentState = TNQ_OUT_SEG_STATUS_WAIT_BW;
        TNQ_OutSegmentFsm(TNQ_OUT_SEG_INPUT_BW_DOWN, &outSeg, ctx);
        TNQ_RunOutFsm(ctx);
    }
}

void TNQ_ProcRelSlspMsgForUpdateInSeg(TNQ_LSP_CB_S& lsp, const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* kept = TNQ_FindInSegCbByKey(lsp, request.stRelInSeg.Key());
    if (!kept) return;
    const uint32_t keptLabel = kept->key.InLabel;
    TNQ_INFO(ctx, "Slspm->TNQ release lsp,find new inseg: [uiInIfIndex = %d][stPrevHopAddr = 0x%x][uiInLabel = %d]",
             kept->key.InIfIndex, kept->key.PrevHopAddr, keptLabel);
    for (TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (&inSeg == kept || inSeg.RelFlag) continue;
        inSeg.NoNeedRelLabel = inSeg.key.InLabel == keptLabel;
        TNQ_INFO(ctx,
                 "Slspm->TNQ release old inseg, [IlmID = 0x%x][LspXcIndex = 0x%x][NoNeedRelLabel = %u]"
                 "[uiInIfIndex = %d][stPrevHopAddr = 0x%x][uiInLabel = %d]",
                 inSeg.InSegIndex, lsp.LspXcIndex, inSeg.NoNeedRelLabel, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr,
                 inSeg.key.InLabel);
        TNQ_ProcRelInseg(inSeg, ctx);
    }
}

Result TNQ_ProcRelSlspMsgForUpdate(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (!request.stLspKey.IsStatic()) return TNQ_OK;
    LogRelease("TNQ recv release xc msg for others", request, ctx);
    TNQ_LSP_CB_S* lsp = FindReleased(request, ctx);
    if (!lsp) return TNQ_OK;
    // The LSP stays even when it is left without segments: the new configuration is on its way.
    const auto tracked = ctx.lsps.byXcIndex.Track(*lsp);
    if (request.Has(TNQ_REL_FLAG_OUT_SEG)) TNQ_ProcRelSlspMsgForUpdateOutSeg(*lsp, request, ctx);
    if (request.Has(TNQ_REL_FLAG_IN_SEG) && tracked.Get())
        TNQ_ProcRelSlspMsgForUpdateInSeg(*tracked.Get(), request, ctx);
    TNQ_INFO(ctx, "TNQ recv release xc msg for others,proc ok!");
    return TNQ_OK;
}
