// The cross-connects of static LSPs, which the static LSP manager hands over by direct call. They take the
// road of a client's connection, but their labels are the configured ones, their outcomes go to the
// manager's callback, and a bidirectional LSP reaches the engines as one entry once both directions are in.
//
// The manager acts on an outcome at once and may release what the call is still working on, so after
// each step that can answer, the blocks are looked up again by key.
#include "fes/download.h"
#include "fes/feature_download.h"
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/static_lsp.h"
#include "resource/bandwidth.h"
#include "resource/tunnel_agent.h"
#include "slspm/lspci.h"
#include "slspm/static_lsp.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

bool IsStaticKey(const TNQ_LSP_KEY_S& key) { return TNQ_IsStaticlsp(key); }

void LogRequest(const char* what, const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.out;
    const InSegRequest& in = request.in;
    TNQ_INFO(ctx,
             "%s(%s)[uiOutIfIndex=0x%x, stNextHop=0x%x, uiOutLabel = 0x%x][uiInIfIndex=0x%x, stPrevHop=0x%x, "
             "uiInLabel = 0x%x]",
             what, LspKeyText(request.stLspKey).c_str(), out.uiOutIfIndex, out.stNextHop, out.uiOutLabel,
             in.uiInIfIndex, in.stPrevHopAddr, in.uiInLabel);
}

bool QuitRingDiffers(const TNQ_LSP_RING_INFO_S* held, const TNQ_LSP_RING_INFO_S& asked) {
    return held && (held->QuitRingDirect != asked.QuitRingDirect || held->QuitRingId != asked.QuitRingId ||
                    held->QuitSrcNodeId != asked.QuitSrcNodeId);
}

// The update that follows a request which drops the bandwidth finds it as asked and neither releases nor
// downloads anything, so an out-segment that the request keeps gives back its reservation here, and the engines,
// whose entry still carries the old bandwidth, are given it anew. One that the request moves keeps its
// reservation until it is released for the update.
void ReleaseKeptBandwidth(const TNQ_COMMON_LSP_MSG_S& request, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!request.Has(TNQ_TLV_FLAG_OUT_SEG)) return;
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(lsp, request.out.Key());
    if (!outSeg || outSeg->SegmentState != TNQ_OUT_SEG_STATUS_UP) return;
    if (outSeg->BwState == TNQ_OUT_BW_STATUS_RESERVED) {
        TNQ_INFO(ctx, "The kept out-segment gives its bandwidth back.");
        TNQ_ReliableSendBWReleaseMsg(*outSeg, ctx);
    }
    TNQ_DownloadToAllFESForLsp(outSeg, nullptr, FESI_OPER_UPDATE, ctx);
}

// An existing LSP takes what the request changes before anything is made for it. A new non-zero
// bandwidth is the update's business. Gives whether the ring the LSP leaves has changed.
bool AlignExistingLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "The slsp cb existed.");
    TNQ_LSP_BW_INFO_S& held = lsp.bandwidth;
    const TNQ_LSP_BW_INFO_S& asked = request.stBwInfo;
    if (asked.auiBwStart[0] == 0 && held.auiBwStart[0] != 0) {
        held.auiBwStart[0] = 0;
        ReleaseKeptBandwidth(request, lsp, ctx);
    }
    if (held.uiCbs != asked.uiCbs || held.uiPir != asked.uiPir || held.uiPbs != asked.uiPbs) {
        held.uiCbs = asked.uiCbs;
        held.uiPir = asked.uiPir;
        held.uiPbs = asked.uiPbs;
    }
    bool quitRingChanged = false;
    if (request.Has(TNQ_TLV_FLAG_RING_INFO)) {
        quitRingChanged = QuitRingDiffers(lsp.RingInfo, request.ring);
        TNQ_ProcUpdateEnterRingInfo(request, lsp, ctx);
    }
    if (lsp.TnlBwCt0 != request.TnlBwCt0) lsp.TnlBwCt0 = request.TnlBwCt0;
    return quitRingChanged;
}

void BackUpInSeg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_DownloadToAllFESForLsp(nullptr, &inSeg, FESI_OPER_UPDATE, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, &inSeg, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(*inSeg.lsp, ctx);
}

// Nothing for the machines to do: the request is answered as the judgement says.
void AnswerUnchanged(TNQ_LSP_CTRL_CB_S& ctrl, bool quitRingChanged, AnswerCode code, TNQ_LOCAL_S& ctx) {
    if (quitRingChanged && ctrl.inSeg && ctrl.inSeg->LabelState == TNQ_INSEG_STATUS_READY) {
        BackUpInSeg(*ctrl.inSeg, ctx);
    }
    const auto lsp = ctx.lsps.byXcIndex.Track(*ctrl.lsp);
    const TNQ_CTRL_CB_KEY_S key = ctrl.key;
    TNQ_RspSlspmLspMsgWithCtrlCb(ctrl, SlspResource::None, code, ctx);
    if (auto* left = lsp.Get() ? TNQ_FindCtrlCb(*lsp.Get(), key) : nullptr) TNQ_ReleaseCtrlCb(*left, ctx);
}

void RunInSide(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, const TNQ_CTRL_CB_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CTRL_CB_S* ctrl = TNQ_FindCtrlCb(lsp, key);
    if (!ctrl || !ctrl->inSeg) return;
    TNQ_EXPECT(request.ucMsgType == MSG_TNQI_CONNECT_LSP_XC);
    TNQ_IN_SEGMENT_CB_S& inSeg = *ctrl->inSeg;
    LabelInput input = TNQ_LABEL_INPUT_LABEL_ADD;
    // Of two in-segments that claim the label, one that has asked for it already keeps waiting for the
    // agent's answer: were it set back, the grant would find it asking for nothing, and neither would ever
    // have the label.
    if (!TNQ_ProcCheckIsNeedApplyLabel(lsp, inSeg, request.in.uiInLabel, input, ctx)) {
        const bool asked = inSeg.LabelState == TNQ_INSEG_STATUS_APPLY && input == TNQ_LABEL_INPUT_LABEL_FAIL;
        if (asked) {
            input = TNQ_LABEL_INPUT_LABEL_ADD;
        } else {
            inSeg.LabelState = TNQ_INSEG_STATUS_NO_NEED_LABEL;
        }
    }
    TNQ_InFsm(input, inSeg, ctx);
}

void RequestRingBackupLabel(const TNQ_COMMON_LSP_MSG_S& request, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_RING_INFO_S* ring = lsp.RingInfo;
    if (!ring || !IsGiven(ring->BackupLabel) || ring->EnterRingId == 0 || ring->EnterSinkNodeId == 0) return;
    if (ring->BackupLabelState != RingBackupLabelState::None) return;
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(lsp, request.out.Key())) {
        TNQ_SendZobaniAllocSpecifyRingBackupLabelMsg(*outSeg, ctx);
    }
}

// A new LSP reaches the engines as a static-LSP entry: a bidirectional one only when both directions are
// there, and at an ingress that no tunnel carries yet, only as the tunnel's update.
void DownloadNewLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type == LspKeyType::StaticCr) return TNQ_DownloadToAllFESForSlsp(lsp, FESI_OPER_UPDATE, ctx);
    if (lsp.key.type != LspKeyType::BiStatic || !TNQ_GetBiSlspRvsLspCb(lsp.key, ctx)) return;
    if (!TNQ_IsUncarriedStaticIngress(lsp, ctx)) TNQ_DownloadToAllFESForSlsp(lsp, FESI_OPER_UPDATE, ctx);
    TNQ_SendFesiTnnlMsgForBiSlspXc(lsp, ctx);
}

}  // namespace

void TNQ_ProcCommonSlspMsg(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    LogRequest("TNQ recv common xc msg for slsp", request, ctx);
    if (!IsStaticKey(request.stLspKey)) return;

    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    const bool isNew = lsp == nullptr;
    const bool quitRingChanged = lsp && AlignExistingLsp(request, *lsp, ctx);

    TNQ_LSP_CTRL_CB_S* ctrl = nullptr;
    if (TNQ_CreateLocalRes(request, lsp, ctrl, ctx) != TNQ_OK) {
        TNQ_RspSlspmLspMsgWithCommonLspXc(request, AnswerCode::Failed, ctx);
    } else {
        const TNQ_CTRL_CB_KEY_S key = ctrl->key;
        const auto tracked = ctx.lsps.byXcIndex.Track(*lsp);
        const Judgement judgement = TNQ_JudgeProcCommon(*ctrl, ctx);
        // A label that came when no request waited for it is installed by the first request that finds it held.
        const bool labelIsHeld = judgement.code == AnswerCode::Success && ctrl->inSeg && !judgement.runIn;
        if (labelIsHeld && ctrl->inSeg->awaitsDownload) TNQ_ActiveInSegmentUpdate(*ctrl->inSeg, ctx);
        if (!judgement.runOut && !judgement.runIn) {
            AnswerUnchanged(*ctrl, quitRingChanged, judgement.code, ctx);
        } else {
            if (judgement.runOut && ctrl->outSeg) {
                const OutEvent event = request.ucMsgType == MSG_TNQI_RESERVE_LSP_XC ? TNQ_OUT_SEG_EVENT_CHECK_REQ
                                                                                    : TNQ_OUT_SEG_EVENT_RESERVE_REQ;
                TNQ_INFO(ctx, "TNQ process common lsp msg and call out-segment fsm, event: %u.", event);
                TNQ_TriggerOutEvent(event, *ctrl->outSeg, ctx);
            }
            if (judgement.runIn && tracked.Get()) RunInSide(request, *tracked.Get(), key, ctx);
            if (TNQ_LSP_CB_S* still = tracked.Get()) {
                RequestRingBackupLabel(request, *still, ctx);
                if (isNew) DownloadNewLsp(*still, ctx);
            }
        }
        lsp = tracked.Get();
    }
    TNQ_ReleaseXcIfEmpty(lsp, ctx);
}

void TNQ_ProcDownloadSlspToAllFESMsg(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    LogRequest("TNQ recv Download Slsp To All FES Msg", request, ctx);
    if (!IsStaticKey(request.stLspKey)) return;
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Can not find slsp cb.");
    if (lsp->key.type == LspKeyType::BiStatic && TNQ_GetBiSlspRvsLspCb(lsp->key, ctx)) {
        TNQ_DownloadToAllFESForSlsp(*lsp, FESI_OPER_UPDATE, ctx);
    }
    TNQ_ReleaseXcIfEmpty(lsp, ctx);
}

void TNQ_ProcessGetSlspXcInfo(const TNQ_COMMON_LSP_MSG_S& request, uint8_t* ready, uint32_t* ct0Bandwidth,
                              uint32_t* inLabel, TNQ_LOCAL_S& ctx) {
    const auto give = [&](bool up, uint32_t bandwidth, uint32_t label) {
        if (ready) *ready = up ? 1 : 0;
        if (ct0Bandwidth) *ct0Bandwidth = bandwidth;
        if (inLabel) *inLabel = label;
    };
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "Donot find lsp when update slsp(%s).", LspKeyText(request.stLspKey).c_str());
        return give(false, 0, TNQ_INVALID_LABEL);
    }
    const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(*lsp, request.out.Key());
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByKey(*lsp, request.in.Key());
    // The walk connects an out-segment that is up without bandwidth again, which asks for the bandwidth anew.
    const bool outUp =
        outSeg && outSeg->SegmentState == TNQ_OUT_SEG_STATUS_UP && !TNQ_IsOutSegUpWithoutBandwidth(*outSeg);
    const bool inReady = inSeg && inSeg->LabelState == TNQ_INSEG_STATUS_READY;
    bool up = false;
    switch (lsp->LsrRole) {
        case NodeRole::Transit: up = outUp && inReady; break;
        case NodeRole::Egress: up = inReady; break;
        case NodeRole::Ingress: up = outUp; break;
        default: TNQ_REPORT_FAULT("role %u", Raw(lsp->LsrRole)); break;
    }
    give(up, lsp->bandwidth.auiBwStart[0], inSeg ? inSeg->key.InLabel : TNQ_INVALID_LABEL);
}

void TNQ_ProcessGetSlspXcBackupLabelInfo(const TNQ_COMMON_LSP_MSG_S& request, RingBackupLabelState& state,
                                         uint32_t& backupLabel, TNQ_LOCAL_S& ctx) {
    const KeyText keyText = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ recv Get Slsp lspxc backup label state info msg(%s)", keyText.c_str());
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Donot find lsp when update slsp(%s).", keyText.c_str());
    if (!lsp->RingInfo) return TNQ_ERROR(ctx, "Donot find lsp RingInfo when update slsp(%s).", keyText.c_str());
    state = lsp->RingInfo->BackupLabelState;
    backupLabel = lsp->RingInfo->BackupLabel;
}
