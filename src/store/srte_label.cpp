// Label stacks, stick labels and binding SIDs. The label state machine of LSP control drives the last two.
//
// A PLSP id names one stick label, but while the old label's release waits for the standby a new one may
// come for the same id. The old block then gives up its place under the id and is found by label alone.
#include <utility>

#include "frame/key_text.h"
#include "lspc/srte.h"
#include "resource/label.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/next_hop_index.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

bool LinkGivenLabel(TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    // The standby takes these from the backup.
    if (TNQ_IsMaster(ctx)) {
        stick.LocalAllocFlag = false;
        stick.StickLabelStatus = TNQ_LABEL_STATUS_READY;
        stick.ReturnCode = 0;
    }
    if (ctx.lsps.stickLabelsByLabel.Insert(stick)) return true;
    TNQ_ERROR(ctx, "[STICK-LABEL] Failed to add sr te stick label to SrTeStickLabelTree.[uiPLspId=%u,uiStickLabel=%u].",
              stick.PLspId, stick.StickLabel);
    return false;
}

void DisplaceReleasedLabel(uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_STICK_LABEL_CB_S* old = ctx.lsps.stickLabelsByPlspId.Find(plspId);
    if (old && (old->StickLabelStatus == TNQ_LABEL_STATUS_REP_SENT || TNQ_IsStandby(ctx))) {
        ctx.lsps.stickLabelsByPlspId.Erase(*old);
    }
}

}  // namespace

void TNQ_AttachSrTeLspStack(TNQ_LSP_CB_S& lsp, TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(!lsp.SrteLabeStack)) return;
    lsp.SrteLabeStack = &stack;
    ++ctx.lsps.labelStacks;
}

void TNQ_ReleaseSrTeLspCb(TNQ_LSP_CB_S* lsp, TNQ_STICK_LABEL_CB_S* stickLabel, TNQ_SRTE_STACK_CB_S& stack,
                          TNQ_LOCAL_S& ctx) {
    if (lsp) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "TNQ_DEBUG TNQ delete srte from lspcb. (uiLabelStackIndex=%u, ucLabelNum=%u, lsp-info=%s)",
                  stack.LabelStackIndex, stack.LabelNum, LspKeyText(lsp->key).c_str());
        if (std::exchange(lsp->SrteLabeStack, nullptr) && TNQ_EXPECT(ctx.lsps.labelStacks > 0)) --ctx.lsps.labelStacks;
        lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_STACK_RELEASED;
    }
    if (stickLabel) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG TNQ delete srte from StickLabel. (uiStickLabel=%u)",
                  stickLabel->StickLabel);
        stickLabel->SrteLabeStack = nullptr;
    }
    TNQ_UnlinkByIndex(stack, ctx);
    if (stack.LabelStackIndex != 0) TNQ_FreeIndex(stack.LabelStackIndex, IndexType::OutSeg, ctx);
    TNQ_Delete(&stack);
}

// ---- Stick labels ----

TNQ_STICK_LABEL_CB_S* TNQ_CreateSrTeStickLabelCb(const TNQ_COMMON_LSP_MSG_S& request, IndexMode mode,
                                                 TNQ_LOCAL_S& ctx) {
    uint32_t xcIndex = request.LspXcIndex;
    if (!TNQ_AllocXcIndexFor(request, xcIndex, mode, ctx)) return nullptr;

    auto* stick = TNQ_New<TNQ_STICK_LABEL_CB_S>(MemClass::InSegment, ctx);
    if (!stick) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for sr te stick label cb failed");
        TNQ_FreeIndex(xcIndex, IndexType::LspXc, ctx);
        return nullptr;
    }
    stick->LspXcType = TNQ_XC_TYPE_SRTE;
    stick->LspXcRole = NodeRole::Transit;
    stick->LspXcIndex = xcIndex;
    stick->StickLabel = request.uiStickLabel;
    stick->PLspId = request.uiPlspId;
    if (TNQ_EXPECT(ctx.lsps.stickLabelsByXcIndex.Insert(*stick)) &&
        TNQ_AddStickLabelToTreeAndFillStickLabel(*stick, ctx)) {
        // TEM gives back a label that it learnt from us, as its smoothing does for a block that a
        // switchover lost: the label stays ours, so that the label agent's smoothing keeps it and its
        // release gives it back.
        if (TNQ_IsMaster(ctx) && stick->StickLabel != 0 && request.ucLocalAllocFlag == 1) stick->LocalAllocFlag = true;
        return stick;
    }
    TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
    return nullptr;
}

bool TNQ_AddStickLabelToTreeAndFillStickLabel(TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    if (stick.StickLabel == 0) {
        stick.LocalAllocFlag = true;
        stick.StickLabelStatus = TNQ_LABEL_STATUS_INIT;
    } else {
        if (!LinkGivenLabel(stick, ctx)) return false;
        if (stick.PLspId == 0) {
            TNQ_INFO(
                ctx,
                "[STICK-LABEL] PLspId is zero,failed to add sr te stick label to SrTeStickLabelByPLspIdTree.[uiPLspId=%u,uiStickLabel=%u].",
                stick.PLspId, stick.StickLabel);
            return true;
        }
        DisplaceReleasedLabel(stick.PLspId, ctx);
    }
    if (ctx.lsps.stickLabelsByPlspId.Insert(stick)) return true;
    TNQ_ERROR(
        ctx,
        "[STICK-LABEL] Failed to add sr te stick label to SrTeStickLabelByPLspIdTree.[uiPLspId=%u,uiStickLabel=%u].",
        stick.PLspId, stick.StickLabel);
    return false;
}

void TNQ_DeleteLocalResSrTeStickLabel(TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "delete sr te stick label cb. (label:%u)", stick.StickLabel);
    if (stick.SrteLabeStack) TNQ_ReleaseSrTeLspCb(nullptr, &stick, *stick.SrteLabeStack, ctx);
    ctx.lsps.stickLabelsByXcIndex.Erase(stick);
    ctx.lsps.stickLabelsByLabel.Erase(stick);
    ctx.lsps.stickLabelsByPlspId.Erase(stick);
    TNQ_FreeIndex(stick.LspXcIndex, IndexType::LspXc, ctx);
    TNQ_Delete(&stick);
}

TNQ_STICK_LABEL_CB_S* TNQ_GetSrTeStickLabelCb(uint32_t label, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Get sr te stick label cb. (label=%u)", label);
    return ctx.lsps.stickLabelsByLabel.Find(label);
}

TNQ_STICK_LABEL_CB_S* TNQ_GetSrTeStickLabelCbByXcIndex(uint32_t xcIndex, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.stickLabelsByXcIndex.Find(xcIndex);
}

// ---- Binding SIDs ----

TNQ_BINDING_SID_CB_S* TNQ_CreateBindingSidCb(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_BINDING_SID_CB_S> sid(TNQ_New<TNQ_BINDING_SID_CB_S>(MemClass::TunnelCompanion, ctx));
    if (!sid) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Donot alloc the binding-sid cb(%u %u)", bindingSid, tunnelNameIndex);
        return nullptr;
    }
    sid->BindingSid = bindingSid;
    sid->TunnelNameIndex = tunnelNameIndex;
    if (!ctx.lsps.bindingSids.Insert(*sid)) return nullptr;
    TNQ_INFO(ctx, "Create binding-sid cb success:[binding-sid=%u, TunnelNameIndex=%u].", bindingSid, tunnelNameIndex);
    return sid.release();
}

TNQ_BINDING_SID_CB_S* TNQ_FindBindingSidCbByKey(uint32_t bindingSid, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.bindingSids.Find(bindingSid);
}

TNQ_LSP_CB_S* TNQ_GetLspCbByBindingSid(uint32_t bindingSid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq get binding-sid cb start by binding-sid, BindingSid=%u", bindingSid);
    const TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(bindingSid, ctx);
    if (!sid) {
        TNQ_ERROR(ctx, "Tnq get binding-sid cb failed, bindingSid=%u.", bindingSid);
        return nullptr;
    }
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(sid->TunnelNameIndex, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Tnq tunnel cb failed, TunnelNameIndex=%u.", sid->TunnelNameIndex);
        return nullptr;
    }
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel->WorkingLspXcIndex, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "Tnq get lsp cb failed by workingLspXcIndex, WorkingLspXcIndex=%u.", tunnel->WorkingLspXcIndex);
        return nullptr;
    }
    TNQ_INFO(ctx, "Tnq get lsp cb success, WorkingLspXcIndex=%u", tunnel->WorkingLspXcIndex);
    return lsp;
}

Result TNQ_ProcBindingSidLabelRetryTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "start Proc binding-sid label retry timer.");
    TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(parameter.id, ctx);
    if (!sid) return TNQ_ERR;
    sid->retryTimer = 0;
    if (TNQ_SendZobaniAllocSpecifyLabelMsg(sid->BindingSid, sid->TunnelNameIndex, LabelUse::BindingSid, ctx) !=
        TNQ_OK) {
        TNQ_ProcBindingSidAllocFail(sid->BindingSid, sid->TunnelNameIndex, ctx);
    }
    TNQ_INFO(ctx, "Proc label retry timer success.");
    return TNQ_OK;
}
