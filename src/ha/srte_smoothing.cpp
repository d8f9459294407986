// What TEM re-sends of segment routing in its smoothing: SR-TE LSPs, stick labels and SRv6 LSPs. Unlike a
// tunnel, such an object is made when TNQ does not hold it, and an SR-TE LSP whose labels differ gets a new
// stack, downloaded again. Each is stamped with TEM's smoothing, so that the aging after it releases only
// what TEM did not re-send.
//
// A stack of more than eleven labels is refused only after the old one is gone from the engines: TEM meant
// the LSP to change, and the old labels are no longer its.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "fes/download.h"
#include "fes/feature_download.h"
#include "frame/health.h"
#include "frame/key_text.h"
#include "ha/active_smoothing.h"
#include "ha/backup_send.h"
#include "ha/feature_smoothing.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "store/index_pool.h"
#include "store/lsp.h"
#include "store/next_hop_index.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnlc/tunnel_control.h"
#include "tnq/memory.h"
#include "zok/dru.h"

namespace {

// The comparison is strict: while HaState is still StartSent nothing goes to the standby, and both
// the create and the update path below ask here before they send.
bool BacksUp(const TNQ_LOCAL_S& ctx) { return ctx.ha.HaState > HaState::StartSent; }

// A new stack takes this number in SmthVerNum, and its LSP takes it through
// TNQ_SetIpv6LspSmoothVerNum, so both carry the number of the same smoothing.
uint32_t TemSmoothNum(const TNQ_LOCAL_S& ctx) { return ctx.peers.tem.uiSmoothNum; }

// Frees what the decoder put into the request, whatever the way out.
struct SmoothedRequest : TNQ_COMMON_LSP_MSG_S {
    // The empty braces value-initialise the base, so the destructor finds defined members even
    // when the decoder gave up before filling them.
    SmoothedRequest() : TNQ_COMMON_LSP_MSG_S{} {}
    ~SmoothedRequest() { TNQ_FreeCommonLspMsg(*this); }
};

// Only these key types have an SR-TE LSP's tunnel.
bool HasSrTeTunnel(LspKeyType type) {
    // Any other key type makes TNQ_ProcSmoothSrTeLspXc act as if the tunnel did not exist, and the
    // message is dropped.
    switch (type) {
        case LspKeyType::P2p:
        case LspKeyType::P2mp:
        case LspKeyType::Gmpls:
        case LspKeyType::Srh:
        case LspKeyType::Ipv6: return true;
        default: return false;
    }
}

// Returns a reference, so that the caller writes the XC index straight into the tunnel. Any role
// other than the three named lands in the secondary MBB slot.
uint32_t& SlotOf(TNQ_TUNNEL_CB_S& tunnel, SlotRole role) {
    switch (role) {
        case IF_TNQI_LSP_ROLE_PRIMARY: return tunnel.PriLspXcIndex;
        case IF_TNQI_LSP_ROLE_SECONDARY: return tunnel.SecLspXcIndex;
        case IF_TNQI_LSP_ROLE_PRIMARY_MBB: return tunnel.PriMbbLspXcIndex;
        default: return tunnel.SecMbbLspXcIndex;
    }
}

void DownloadStack(TNQ_LSP_CB_S& lsp, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    if (lsp.SrteLabeStack) TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, operation, ctx);
}

// Order counts: held labels 100, 200 differ from given labels 200, 100. Compare the counts before
// calling, as the update path does, because first() requires ucLabelNum to lie within
// given.labels.
bool SameLabels(const TNQ_SRTE_STACK_CB_S& held, const TNQ_SRTE_LABEL_STACK_S& given) {
    return std::ranges::equal(held.Labels(), std::span(given.labels).first(given.ucLabelNum));
}

// A missing stack is only reported, in the diagnostic log and the trace. The update then goes on
// and builds a stack from the request.
void ReportNoStack(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const Ipv4LspId ends = lsp.key.Ipv4();
    // Holds the longest text: 66 fixed characters and four numbers of at most ten digits make 106,
    // plus the terminator.
    char text[128];
    snprintf(text, sizeof(text), "The sr te lsp label stack is null[egress:%u-lspId:%u-tunnelId:%u-ExtId:%u]",
             ends.egress, lsp.key.lspId, lsp.key.tunnelId, ends.extTunnelId);
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_SMOOTH_STATE, "%s%s%s%x%s%x%s", "NONE", "NONE", "TNQ", ctx.self.TnqCid, "TEM",
                0, text);
    TNQ_INFO(ctx, "The sr te lsp label stack is NULL.");
}

}  // namespace

Result TNQ_CreateSrTeLabelStackByTemSmoothExt(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp,
                                              TNQ_LOCAL_S& ctx) {
    const TNQ_SRTE_LABEL_STACK_S& given = request.stSrTeLabelStack;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Create SrTeLsp.(ucLabelNum = %u)", given.ucLabelNum);
    // No labels means nothing to replace, not a removal: a stack already held stays as it is, and
    // the call succeeds.
    if (given.ucLabelNum == 0) return TNQ_OK;
    if (lsp.SrteLabeStack) {
        TNQ_ClearTnlLabelDownInfoWhenDelLsp(lsp, ctx);
        // The engines are told to delete while the stack still exists, since the download reads
        // it; the release must come last.
        TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, FESI_OPER_DELETE, ctx);
        TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    }
    // Has to stand before copy_n, which trusts the count.
    if (given.ucLabelNum > TNQ_MAX_SRTE_LABELS) return TNQ_ERR_FAILED;
    auto* stack = TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
    if (!stack) return TNQ_ERR_FAILED;
    stack->lsp = &lsp;
    stack->LabelNum = given.ucLabelNum;
    // Marks an LSP as the owner, matching the lsp pointer set above; a stick label's stack carries
    // TNQ_STACK_OF_STICK_LABEL and a stickLabel pointer instead.
    stack->Flag = TNQ_STACK_OF_LSP;
    std::copy_n(given.labels.begin(), given.ucLabelNum, stack->labels.begin());
    stack->SmthVerNum = TemSmoothNum(ctx);
    // No stack index is set here. TNQ_CreateSrTeLabelStackByTemSmooth allocates one afterwards if
    // LabelStackIndex is zero and the request has an out-segment.
    TNQ_AttachSrTeLspStack(lsp, *stack, ctx);
    TNQ_INFO(ctx, "TNQ create srte lspcb. (ucLabelNum=%u, lsp-info=%s)", stack->LabelNum, LspKeyText(lsp.key).c_str());
    return TNQ_OK;
}

Result TNQ_CreateSrTeLabelStackByTemSmooth(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ create srte label stack by tem smooth.(lsp-info=%s, uiLspXcIndex=0x%x)",
              LspKeyText(lsp.key).c_str(), lsp.LspXcIndex);
    // Labels are touched only if the request carries the label stack TLV; otherwise the held stack
    // goes on to the index step unchanged.
    if (request.Has(TNQ_TLV_FLAG_LABEL_STACK) && TNQ_CreateSrTeLabelStackByTemSmoothExt(request, lsp, ctx) != TNQ_OK) {
        return TNQ_ERR_FAILED;
    }
    // Without an out-segment the request gives neither a reason for an index nor an MTU, so the
    // work ends here with success.
    if (!request.Has(TNQ_TLV_FLAG_OUT_SEG)) return TNQ_OK;
    // Zero means that the stack has no index yet. A stack that has one keeps it, so repeated calls
    // do not use up further indexes.
    if (lsp.SrteLabeStack && lsp.SrteLabeStack->LabelStackIndex == 0) {
        uint32_t index = 0;
        if (TNQ_AllocOutsegIndex(index, IndexMode::Fresh, ctx) != TNQ_INDEX_OK) {
            TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocOutSegIndexFail,
                                         TNQ_FormTavuHealthErrorInfoForAllocOutsegIndexFail(lsp.key), ctx);
            return TNQ_ERR_FAILED;
        }
        lsp.SrteLabeStack->LabelStackIndex = index;
        // Linking is by LabelStackIndex, so the index must be stored first.
        TNQ_LinkByIndex(*lsp.SrteLabeStack, ctx);
    }
    lsp.Mtu = request.out.uiMtu;
    return TNQ_OK;
}

// Runs when the tunnel is known but the LSP is not. The LSP is made first, then entered in the
// tunnel, and only then are the engines, the standby and KOT given the tunnel, so that what they
// receive already names the new LSP.
Result TNQ_ProcSmoothSrTeLspXcForCreate(TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_MSG_S& request,
                                        TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = nullptr;
    TNQ_LSP_CTRL_CB_S* ctrl = nullptr;
    if (TNQ_CreateLocalResSrTeLsp(request, lsp, ctrl, ctx) != TNQ_OK || !lsp) return TNQ_ERR_FAILED;
    TNQ_RefreshLspState(*lsp, ctx);
    // The stack is downloaded ahead of the tunnel, whose update below may refer to this LSP.
    DownloadStack(*lsp, FESI_OPER_UPDATE, ctx);
    // If the LSP that came back has another lspId than the request, the tunnel's slots and working
    // index stay untouched, though the tunnel is still downloaded.
    if (lsp->key.lspId == request.usLspId) {
        SlotOf(tunnel, request.ucSrTeLspRole) = lsp->LspXcIndex;
        // Example with XC index 7 and a working flag of 0: as primary it fills PriLspXcIndex, so
        // the working index is left alone; as primary MBB, with both the primary and secondary
        // slots zero, the working index is reset to 0.
        if (request.ucWorkingFlag == 1) {
            tunnel.WorkingLspXcIndex = lsp->LspXcIndex;
        } else if (tunnel.PriLspXcIndex == 0 && tunnel.SecLspXcIndex == 0) {
            tunnel.WorkingLspXcIndex = 0;
        }
    }
    TNQ_DownloadToAllFESForTnnl(tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
    if (BacksUp(ctx)) {
        // The standby gets the LSP before the tunnel that refers to it by XC index.
        TNQ_SendRBLsp(lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
        TNQ_INFO(ctx, "Send real update tunnel message to standby.");
        TNQ_SendRBTnnl(tunnel, TNQ_RB_UPDATE_TUNNEL, ctx);
    }
    TNQ_SetIpv6LspSmoothVerNum(*lsp, TemSmoothNum(ctx));
    TNQ_COR_KOT_BackupSrLsp(*lsp, false, ctx);
    TNQ_COR_KOT_BackupTunnelCb(tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_ProcSmoothSrTeLspXcForUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_SRTE_STACK_CB_S* held = lsp.SrteLabeStack;
    const TNQ_SRTE_LABEL_STACK_S& given = request.stSrTeLabelStack;
    // Equal labels mean that the engines already have this stack, so the LSP is only refreshed and
    // stamped, without a rebuild. The count is compared first because SameLabels depends on it.
    if (held && held->LabelNum == given.ucLabelNum && SameLabels(*held, given)) {
        TNQ_RefreshLspState(lsp, ctx);
        TNQ_SetIpv6LspSmoothVerNum(lsp, TemSmoothNum(ctx));
        // The standby learns no MTU of an SR-TE LSP, which has no out-segment to carry it: a promoted master
        // holds its tunnel's until TEM's smoothing gives the LSP's own, and the engines get the stack again with it.
        if (request.Has(TNQ_TLV_FLAG_OUT_SEG) && lsp.Mtu != request.out.uiMtu) {
            lsp.Mtu = request.out.uiMtu;
            DownloadStack(lsp, FESI_OPER_UPDATE, ctx);
        }
        return TNQ_OK;
    }
    // The held pointer is read only up to here: the rebuild below can release that stack.
    if (!held) {
        ReportNoStack(lsp, ctx);
    } else if (held->LabelNum != given.ucLabelNum) {
        TNQ_INFO(ctx, "the label num is different.");
    } else {
        TNQ_INFO(ctx, "the label stack is different.");
    }
    // A failure returns before the stamp is set, so the LSP keeps its older smoothing number,
    // which is what the aging goes by.
    if (TNQ_CreateSrTeLabelStackByTemSmooth(request, lsp, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    // Comes after the rebuild, so that the engines get the stack with its index and the LSP's new
    // MTU.
    DownloadStack(lsp, FESI_OPER_UPDATE, ctx);
    if (BacksUp(ctx)) TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_RefreshLspState(lsp, ctx);
    TNQ_COR_KOT_BackupSrLsp(lsp, false, ctx);
    TNQ_SetIpv6LspSmoothVerNum(lsp, TemSmoothNum(ctx));
    return TNQ_OK;
}

void TNQ_ProcSmoothSrTeLspXc(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const KeyText key = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ recv smooth srte lsp msg(%s)", key.c_str());
    // An LSP is never made without its tunnel: a key type that has none, or a tunnel not found,
    // ends the processing with a trace only.
    TNQ_TUNNEL_CB_S* tunnel =
        HasSrTeTunnel(request.stLspKey.type) ? TNQ_FindTnnlCbByLspKey(request.stLspKey, ctx) : nullptr;
    if (!tunnel) {
        TNQ_INFO(ctx, "Can not find the tunnel cb.");
        return;
    }
    if (TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx)) {
        TNQ_INFO(ctx, "Have find the lsp cb, and update the lsp.(%s)", key.c_str());
        TNQ_ProcSmoothSrTeLspXcForUpdate(request, *lsp, ctx);
        return;
    }
    TNQ_INFO(ctx, "Do not find the lsp cb when proc smooth lsp msg.(%s)", key.c_str());
    TNQ_ProcSmoothSrTeLspXcForCreate(*tunnel, request, ctx);
}

// ---- The smoothing TLVs ----

Result TNQ_ProcTemSmoothSrTeLsp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Process TNQI Smooth sr-te lsp message.");
    SmoothedRequest request;
    if (TNQ_DecMsgBatchUpdateSrTeLsp(tlv, request, ctx) != TNQ_OK) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "Decode TNQI Smooth sr-te lsp message failed!");
        return TNQ_ERR_MSG_LENGTH;
    }
    // Only a decoding failure reaches the caller. A missing tunnel or a failed create or update
    // still ends in TNQ_OK.
    TNQ_ProcSmoothSrTeLspXc(request, ctx);
    return TNQ_OK;
}

Result TNQ_ProcTemSmoothStickLabel(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "[STICK-LABEL] Process TNQI Smooth stick label message.");
    SmoothedRequest request;
    // Whatever the decoder returned, the caller sees TNQ_ERR_MSG_LENGTH, as for SR-TE LSPs; the
    // SRv6 handler below passes the decoder's own result on.
    if (TNQ_DecMsgBatchUpdateStickLabel(tlv, request, ctx) != TNQ_OK) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "[STICK-LABEL] Decode TNQI Smooth stick label message failed!");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_ProcUpdStickLabel(request, ctx);
    return TNQ_OK;
}

Result TNQ_ProcTemSmoothSrhLsp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq proc smooth srh lsp message.");
    SmoothedRequest request;
    if (const Result result = TNQ_DecMsgBatchUpdateSrhLsp(tlv, request, ctx); result != TNQ_OK) {
        TNQ_INFO(ctx, "Decode TNQI Smooth srh lsp message failed!");
        return result;
    }
    TNQ_ProcSmoothSrhLsp(request, ctx);
    return TNQ_OK;
}
