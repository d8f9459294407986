// Two pieces of static-LSP bookkeeping. After a switchover the static LSP manager re-sends each cross-connect
// it holds: each confirmation stamps the segments with the manager's smoothing number, and what stays
// unstamped is aged afterwards. And when the resource manager preempts static LSPs, their keys wait in a tree
// until a job has released them and told the manager.
#include "client/feature_codec.h"
#include "fes/download.h"
#include "frame/key_text.h"
#include "ha/aging.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/static_lsp.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/out_segment.h"
#include "tnq/log.h"

namespace {

// Of the preempted keys, at most this many are handled in one slice.
constexpr uint32_t kPromptKeysPerSlice = 100;

void BackUpChanged(TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_DownloadToAllFESForLsp(outSeg, inSeg, FESI_OPER_UPDATE, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, inSeg, outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(lsp, ctx);
}

}  // namespace

bool TNQ_IsOutSegUpWithoutBandwidth(const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    return outSeg.SegmentState == TNQ_OUT_SEG_STATUS_UP && outSeg.BwState == TNQ_OUT_BW_STATUS_INIT;
}

Result TNQ_ProcSmoothSlspInfo(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.LspState == TNQ_LSP_UP) return TNQ_OK;
    ++ctx.lspc.counts.staticSmoothingOfDownLsp;
    TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "Lsp is not up when slspm smooth!");
    return TNQ_ERR_FAILED;
}

Result TNQ_ProcSmoothSlspOutSegInfo(TNQ_LSP_CB_S& lsp, const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.out;
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(lsp, out.Key());
    if (!outSeg) {
        ++ctx.lspc.counts.staticSmoothing.outSeg;
        TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                       "Cannot find out segment when proc slspm smooth lsp xc![uiOutIfIndex = 0x%x], [uiIP4Addr = "
                       "0x%x], [uiLabel= 0x%x]",
                       out.uiOutIfIndex, out.stNextHop, out.uiOutLabel);
        return TNQ_ERR_FAILED;
    }
    // Its bandwidth was released before this board took the LSP over, and the resource manager's smoothing takes
    // back what it may still hold. Left unconfirmed, the LSP is aged with the smoothing and the walk connects it
    // again once its interfaces allow.
    if (TNQ_IsOutSegUpWithoutBandwidth(*outSeg)) {
        TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                       "Out segment holds no bandwidth when proc slspm smooth lsp xc![uiOutIfIndex = 0x%x], "
                       "[uiIP4Addr = 0x%x], [uiLabel= 0x%x]",
                       out.uiOutIfIndex, out.stNextHop, out.uiOutLabel);
        return TNQ_ERR_FAILED;
    }
    const bool mtuChanged = outSeg->Mtu != out.uiMtu;
    if (mtuChanged) {
        outSeg->Mtu = out.uiMtu;
        lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
    }
    const bool firmDuctChanged = outSeg->FirmDuctEnable != out.FirmDuctEnable;
    outSeg->FirmDuctEnable = out.FirmDuctEnable;
    outSeg->SmoothVerNum = ctx.peers.slspm.uiSmoothNum;
    if (mtuChanged || firmDuctChanged) BackUpChanged(nullptr, outSeg, lsp, ctx);
    return TNQ_OK;
}

Result TNQ_ProcSmoothSlspInSegInfo(TNQ_LSP_CB_S& lsp, const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByKey(lsp, request.in.Key());
    if (!inSeg) {
        ++ctx.lspc.counts.staticSmoothing.inSeg;
        TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                       "Cannot find the in segment while proc slspm smooth lsp xc msg!");
        return TNQ_ERR_FAILED;
    }
    inSeg->ActiveFlag = true;
    inSeg->SmoothVerNum = ctx.peers.slspm.uiSmoothNum;
    if (inSeg->FirmDuctEnable != request.in.FirmDuctEnable) {
        inSeg->FirmDuctEnable = request.in.FirmDuctEnable;
        BackUpChanged(inSeg, nullptr, lsp, ctx);
    }
    return TNQ_OK;
}

void TNQ_ProcSmoothSlspLspXc(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // After a soft reset the stored cross-connect rebuilds the LSP under its old indexes first.
    TNQ_KOT_PreProcLspXcRecoverForSoftReset(request, ctx);
    const KeyText keyText = LspKeyText(request.stLspKey);
    Result result = TNQ_ERR_FAILED;
    if (TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx); !lsp) {
        ++ctx.lspc.counts.staticSmoothing.lsp;
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                       "Do not find the lsp cb when proc smooth Slsp msg(%s)", keyText.c_str());
    } else {
        TNQ_INFO(ctx, "TNQ process smooth lsp xc msg(%s), geted lspCb.", keyText.c_str());
        result = TNQ_ProcSmoothSlspInfo(*lsp, ctx);
        if (result == TNQ_OK && request.Has(TNQ_TLV_FLAG_OUT_SEG))
            result = TNQ_ProcSmoothSlspOutSegInfo(*lsp, request, ctx);
        if (result == TNQ_OK && request.Has(TNQ_TLV_FLAG_IN_SEG))
            result = TNQ_ProcSmoothSlspInSegInfo(*lsp, request, ctx);
    }
    if (result == TNQ_OK) return;
    TNQ_RspSlspmLspMsgWithCommonLspXc(request, AnswerCode::Failed, ctx);
    TNQ_ERROR(ctx, "Failed process slspm smooth lsp xc msg(%s).", keyText.c_str());
}

Result TNQ_ProcRelSlspBw(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S key = lsp.key;
    TNQ_INFO(ctx, "TNQ_DEBUG RelSlsp BW. (lsp-info=%s, uiLspXcIndex=%u)", LspKeyText(key).c_str(), lsp.LspXcIndex);
    TNQ_ProcDelPidStaleLsp(lsp, ctx);
    return TNQ_RspSlspmLspMsgWithLspKey(key, ctx);
}

void TNQ_ProcSlspPromptLspCB(const TNQ_PREEMPT_SLSP_KEY_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = node.key;
    if (key.type == LspKeyType::StaticCr) {
        if (TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.Find(key)) TNQ_ProcRelSlspBw(*lsp, ctx);
        return;
    }
    if (key.type != LspKeyType::BiStatic && key.type != LspKeyType::Ring) return;

    // Both directions of a bidirectional LSP, or every LSP of a ring, share the key's first word.
    TNQ_LSP_KEY_S from{key.type, 0, 0, {}};
    const uint32_t firstWord = key.type == LspKeyType::Ring ? key.ring.RingId : key.slsp.LspNameId;
    if (key.type == LspKeyType::Ring) {
        from.ring.RingId = firstWord;
    } else {
        from.slsp.LspNameId = firstWord;
    }
    for (TNQ_LSP_CB_S& lsp : ctx.lsps.byKey.From(from)) {
        const uint32_t word = lsp.key.type == LspKeyType::Ring ? lsp.key.ring.RingId : lsp.key.slsp.LspNameId;
        if (lsp.key.type != key.type || word != firstWord) break;
        TNQ_ProcRelSlspBw(lsp, ctx);
    }
}

Result TNQ_ProcSlspPromptJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S& ctx) {
    PreemptedSlsps& keys = ctx.tunnels.preemptedSlsps;
    for (uint32_t handled = 0; handled < kPromptKeysPerSlice; ++handled) {
        TNQ_PREEMPT_SLSP_KEY_NODE_S* node = keys.First();
        if (!node) return TNQ_JOB_DONE;
        TNQ_ProcSlspPromptLspCB(*node, ctx);
        TNQ_DelOneStaticLspKey(*node, ctx);
    }
    return keys.Empty() ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}
