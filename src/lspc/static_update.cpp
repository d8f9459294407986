// The update of an installed static cross-connect in place: the ring it enters, the MTU, bandwidth and
// FirmDuct flags of its out-segment, the FirmDuct flag of its in-segment. It makes no segment. A new
// non-zero bandwidth goes to the resource manager and is taken when granted; its answer is reported then.
#include "fes/download.h"
#include "fes/feature_download.h"
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/static_lsp.h"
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

// What the end of an update has to do.
struct UpdateFlags {
    bool ringChanged = false;
    bool outDownload = false;
    bool inDownload = false;
    bool tunnel = false;
    bool backup = false;
};

bool EnterRingDiffers(const TNQ_LSP_RING_INFO_S& held, const TNQ_LSP_RING_INFO_S& asked) {
    return held.EnterRingDirect != asked.EnterRingDirect || held.EnterRingId != asked.EnterRingId ||
           held.EnterSinkNodeId != asked.EnterSinkNodeId || held.BackupLabel != asked.BackupLabel ||
           held.RingBwCt0 != asked.RingBwCt0;
}

// False when the ring part could not be made; the update then stops.
bool UpdateEnterRing(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, UpdateFlags& flags, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_RING_INFO_S& asked = request.ring;
    if (!lsp.RingInfo) {
        if (asked.EnterRingId == 0) return true;
        lsp.RingInfo = TNQ_New<TNQ_LSP_RING_INFO_S>(MemClass::Ring, ctx);
        if (!lsp.RingInfo) {
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for lsp-ring cb failed");
            return false;
        }
        lsp.RingInfo->BackupLabel = TNQ_INVALID_LABEL;
    }
    TNQ_LSP_RING_INFO_S& held = *lsp.RingInfo;
    if (!EnterRingDiffers(held, asked)) return true;
    held.EnterRingDirect = asked.EnterRingDirect;
    held.EnterRingId = asked.EnterRingId;
    held.EnterSinkNodeId = asked.EnterSinkNodeId;
    held.BackupLabel = asked.BackupLabel;
    held.RingBwCt0 = asked.RingBwCt0;
    TNQ_INFO(ctx,
             "Slsp Enter ring cfg change.[enEnterRingDirect:%u,uiEnterRingId:%u,ucEnterSinkNodeId:%u,uiBackupLabel:%u,"
             "uiRingBwCt0:%u]",
             held.EnterRingDirect, held.EnterRingId, held.EnterSinkNodeId, held.BackupLabel, held.RingBwCt0);
    flags.ringChanged = true;
    return true;
}

void UpdateBandwidth(const TNQ_COMMON_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S& outSeg, UpdateFlags& flags,
                     TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    TNQ_LSP_BW_INFO_S& held = lsp.bandwidth;
    const TNQ_LSP_BW_INFO_S& asked = request.stBwInfo;
    if (held.auiBwStart == asked.auiBwStart &&
        (held.uiCbs != asked.uiCbs || held.uiPir != asked.uiPir || held.uiPbs != asked.uiPbs)) {
        flags.outDownload = true;
    }
    held.uiCbs = asked.uiCbs;
    held.uiPir = asked.uiPir;
    held.uiPbs = asked.uiPbs;

    TNQ_INFO(ctx, "before TnlBwCt0 = %x, after TnlBwCt0 = %x", lsp.TnlBwCt0, request.TnlBwCt0);
    if (lsp.TnlBwCt0 != request.TnlBwCt0) flags.outDownload = true;
    lsp.TnlBwCt0 = request.TnlBwCt0;
    if (lsp.StaticBypassFlag != request.bypassFlag) {
        TNQ_INFO(ctx, "before bypassFlag = %u, after bypassFlag = %u", lsp.StaticBypassFlag, request.bypassFlag);
        flags.outDownload = true;
    }
    lsp.StaticBypassFlag = request.bypassFlag;

    const uint32_t ct0 = asked.auiBwStart[0];
    if (ct0 == held.auiBwStart[0]) {
        TNQ_INFO(ctx, "Recovery for update bw to before.");
        TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::ResourceGranted, SlspResource::OutSegment, ctx);
        flags.backup = flags.outDownload;
    } else if (ct0 == 0) {
        held.auiBwStart[0] = 0;
        TNQ_ReliableSendBWReleaseMsg(outSeg, ctx);
        TNQ_INFO(ctx, "Recovery for update bw to 0.");
        TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::ResourceGranted, SlspResource::OutSegment, ctx);
        flags.tunnel = flags.outDownload = flags.backup = true;
    } else {
        TNQ_INFO(ctx, "Send bandwidth update message to resm.");
        TNQ_ReliableSendBWReserveMsg(outSeg, ctx);
        flags.backup = true;
    }
}

// A backup label of 0 is none, as is TNQ_INVALID_LABEL: neither has an entry to delete or a label to free.
void UpdateBackupLabel(const TNQ_COMMON_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S& outSeg, uint32_t oldLabel,
                       UpdateFlags& flags, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    TNQ_LSP_RING_INFO_S* ring = lsp.RingInfo;
    if (!ring || ring->BackupLabel == oldLabel) return;
    if (IsGiven(oldLabel)) {
        TNQ_SendFesIlmMsgForBackupLabel(MakeOper(FESI_OBJ_ILM, FESI_OPER_DELETE), oldLabel, lsp.BackupLabelLspXcIndex,
                                        ctx);
        TNQ_SendZobaniFreeLabelMsg(oldLabel, LabelPool::Static, ctx);
        ring->BackupLabelState = RingBackupLabelState::None;
        flags.outDownload = flags.backup = true;
    }
    if (!IsGiven(ring->BackupLabel)) return;
    if (lsp.BackupLabelLspXcIndex == 0) {
        uint32_t index = 0;
        const IndexResult result = TNQ_AllocLspXcIndex(index, IndexMode::Fresh, ctx);
        if (result == TNQ_INDEX_OK) {
            lsp.BackupLabelLspXcIndex = index;
            TNQ_CreateBackupLabelNodeByLspCb(lsp, ctx);
            flags.backup = true;
        } else {
            TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                           "Fail to allocate ring_backup_label_lspxcindex, [[uiAllocRet = 0x%x]", Raw(result));
            TNQ_TAVU_AllocXcindexFail(request.stLspKey, &request.stSubLspKey, ctx);
        }
    }
    if (ring->EnterRingId != 0 && ring->EnterSinkNodeId != 0 && ring->BackupLabelState == RingBackupLabelState::None) {
        TNQ_SendZobaniAllocSpecifyRingBackupLabelMsg(outSeg, ctx);
    }
}

// False when the update stops here.
bool UpdateOutSeg(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_OUT_SEGMENT_CB_S*& found,
                  uint32_t oldLabel, UpdateFlags& flags, TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.out;
    found = TNQ_FindOutSegCbByKey(lsp, out.Key());
    if (!found) {
        TNQ_ERROR(ctx, "Can not find out segment info![uiOutIfIndex = 0x%x], [uiIP4Addr = 0x%x], [uiOutLabel = 0x%x]",
                  out.uiOutIfIndex, out.stNextHop, out.uiOutLabel);
        return false;
    }
    TNQ_OUT_SEGMENT_CB_S& outSeg = *found;
    if (outSeg.SegmentState != TNQ_OUT_SEG_STATUS_UP) {
        TNQ_INFO(ctx, "The out is not up when process upd mtu msg");
        TNQ_NOTIFY_SLSP_INFO_S notice{};
        notice.stLspKey = request.stLspKey;
        notice.ucMsgType = SlspNotifyType::Ignored;
        notice.RetCode = AnswerCode::Failed;
        TNQ_LSPCI_Notify(notice, ctx);
        if (flags.ringChanged) TNQ_COR_KOT_BackupLspXc(lsp, ctx);
        return false;
    }
    flags.outDownload = flags.ringChanged;
    if (outSeg.Mtu != out.uiMtu) {
        outSeg.Mtu = out.uiMtu;
        lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
        flags.outDownload = true;
    }
    if (outSeg.FirmDuctEnable != out.FirmDuctEnable) {
        outSeg.FirmDuctEnable = out.FirmDuctEnable;
        flags.outDownload = flags.ringChanged = flags.tunnel = true;
    }
    UpdateBandwidth(request, outSeg, flags, ctx);
    UpdateBackupLabel(request, outSeg, oldLabel, flags, ctx);
    return true;
}

void RegisterTunnelAgain(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    TNQ_TUNNEL_CB_S* tunnel = binding ? TNQ_GetTunnelCBByStid(binding->TnlNameId, ctx) : nullptr;
    if (tunnel) TNQ_ReliableSendTnlmDownloadTnl(*tunnel, TnlmDownload::Update, ctx);
}

}  // namespace

void TNQ_ProcessUpdSlsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const KeyText keyText = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ recv Update Slsp info msg(%s)", keyText.c_str());
    if (!TNQ_IsStaticlsp(request.stLspKey)) return;

    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) {
        ++ctx.lspc.counts.update.lsp;
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Tnqi, MSG_TNQI_UPDATE,
                       "Donot find lsp when update lsp(%s).", keyText.c_str());
        return;
    }
    if (lsp->key.type == LspKeyType::Ring) return TNQ_ProcessUpdRingLsp(request, *lsp, ctx);

    const uint32_t oldLabel = lsp->RingInfo ? lsp->RingInfo->BackupLabel : TNQ_INVALID_LABEL;
    UpdateFlags flags;
    if (!UpdateEnterRing(request, *lsp, flags, ctx)) return;

    TNQ_OUT_SEGMENT_CB_S* outSeg = nullptr;
    if (!request.Has(TNQ_TLV_FLAG_OUT_SEG)) {
        flags.outDownload = flags.backup = flags.ringChanged;
    } else if (!UpdateOutSeg(request, *lsp, outSeg, oldLabel, flags, ctx)) {
        return;
    }

    TNQ_IN_SEGMENT_CB_S* inSeg =
        request.Has(TNQ_TLV_FLAG_IN_SEG) ? TNQ_FindInSegCbByKey(*lsp, request.in.Key()) : nullptr;
    if (inSeg && inSeg->FirmDuctEnable != request.in.FirmDuctEnable) {
        inSeg->FirmDuctEnable = request.in.FirmDuctEnable;
        flags.inDownload = flags.tunnel = flags.backup = true;
    }

    TNQ_IN_SEGMENT_CB_S* reverseIn = nullptr;
    if (flags.ringChanged) {
        TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(request.stLspKey, ctx);
        reverseIn = reverse ? reverse->inSegs.First() : nullptr;
        if (reverseIn) {
            TNQ_INFO(ctx, "Enter ring info change, need update rvs ilm.[InLabel:%u,InIfIndex:%u,,LspXcIndex:%u]",
                     reverseIn->key.InLabel, reverseIn->key.InIfIndex, reverse->LspXcIndex);
            reverseIn->FirmDuctEnable = request.out.FirmDuctEnable;
        }
    }
    if (flags.tunnel && lsp->key.IsStatic()) RegisterTunnelAgain(lsp->key.slsp.LspNameId, ctx);

    if (flags.outDownload && outSeg) {
        TNQ_DownloadToAllFESForLsp(outSeg, nullptr, FESI_OPER_UPDATE, ctx);
        // A point-to-point LSP's answer tells its out-segments' MTU and ring, which its subscribers would
        // otherwise not hear of until something else about the LSP changed.
        if (lsp->Is(TNQ_LSP_TYPE_P2P)) TNQ_TellLspSubscribers(*lsp, ctx);
    }
    if (reverseIn) TNQ_DownloadToAllFESForLsp(nullptr, reverseIn, FESI_OPER_UPDATE, ctx);
    if (flags.inDownload) TNQ_DownloadToAllFESForLsp(nullptr, inSeg, FESI_OPER_UPDATE, ctx);

    if (!flags.backup) return;
    if (ctx.ha.BacksUpChanges()) {
        if (outSeg) TNQ_SendRBLsp(nullptr, nullptr, outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
        if (inSeg) TNQ_SendRBLsp(nullptr, inSeg, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    }
    TNQ_COR_KOT_BackupLspXc(*lsp, ctx);
}
