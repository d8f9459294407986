// SRv6 LSPs: TEM computes a stack of IPv6 SIDs, which the LSP holds with an out-segment index. The IPv6
// route manager resolves the stack's first SID; the engines get the whole stack.
//
// A stack that is replaced goes at once, also with a standby: the LSP's backup that follows carries the
// new one, and a release sent for the old would take the LSP with it.
#include <algorithm>

#include "channels/route.h"
#include "client/send.h"
#include "fes/feature_download.h"
#include "frame/health.h"
#include "frame/key_text.h"
#include "ha/aging.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "lspc/ctrl_block.h"
#include "lspc/lsp_control.h"
#include "lspc/srh.h"
#include "lspc/srte.h"
#include "store/index_pool.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/next_hop_index.h"
#include "store/srh.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Skips an empty stack, which holds no subscription: the route call has no first SID to name
// there, and its own check would reject it.
void Unsubscribe(TNQ_SRH_SID_STACK_S& stack, TNQ_LOCAL_S& ctx) {
    if (stack.SIDNum != 0) TNQ_ProcIpv6SIDSubOrUnsub(stack, false, ctx);
}

// Runs once the LSP has its stack. A request without the out-segment flag counts as success and
// changes nothing, so a new stack then keeps index 0 and the LSP its old MTU.
Result AllocStackIndex(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!request.Has(TNQ_TLV_FLAG_OUT_SEG)) return TNQ_OK;
    if (lsp.Ipv6SIDLsp) {
        if (!TNQ_AllocStackIndex(lsp.Ipv6SIDLsp->SIDStackIndex, request.stLspKey, ctx)) return TNQ_ERR_FAILED;
        // Follows the allocation because the link is made by the index, which a new stack does not
        // have until then.
        TNQ_LinkByIndex(*lsp.Ipv6SIDLsp, ctx);
    }
    lsp.Mtu = request.out.uiMtu;
    return TNQ_OK;
}

}  // namespace

// The caller must have checked `count` against TNQ_MAX_SIDS, since the copy is not bounded here,
// and must have released any earlier stack, since the LSP's pointer is simply overwritten. A count
// of 0 gives an empty stack.
Result TNQ_CreateIpv6SIDStack(TNQ_LSP_CB_S& lsp, const TNQ_SID_STACK_S& sids, uint8_t count, TNQ_LOCAL_S& ctx) {
    auto* stack = TNQ_New<TNQ_SRH_SID_STACK_S>(MemClass::OutSegment, ctx);
    if (!TNQ_EXPECT(stack)) return TNQ_ERR_FAILED;
    stack->SIDNum = count;
    std::copy_n(sids.sids.begin(), count, stack->sids.begin());
    stack->lsp = &lsp;
    // 0 stands for no index yet, which is what makes AllocStackIndex give this stack one of its
    // own.
    stack->SIDStackIndex = 0;
    stack->Flag = TNQ_STACK_OF_LSP;
    lsp.Ipv6SIDLsp = stack;
    return TNQ_OK;
}

// Replaces the whole stack, never single SIDs. With no old stack, a count of 0 succeeds and makes
// an empty one; with an old stack, the same count removes it and returns failure. The new stack
// has neither index nor subscription: callers add those.
Result TNQ_CreateIpv6SIDLSP(TNQ_LSP_CB_S& lsp, const TNQ_SID_STACK_S& sids, TNQ_LOCAL_S& ctx) {
    const uint8_t count = sids.ucSidNum;
    TNQ_INFO(ctx, "Create ipv6 sid lsp cb.(ucSIDNum = %u)", count);
    // Comes before the old stack is touched, so a request with too many SIDs leaves the LSP as it
    // was.
    if (!TNQ_EXPECT(count <= TNQ_MAX_SIDS)) return TNQ_ERR_FAILED;
    if (TNQ_SRH_SID_STACK_S* old = lsp.Ipv6SIDLsp) {
        TNQ_INFO(ctx, "%s", count == 0 ? "TNQ receive null SID stack." : "TNQ receive SID stack update.");
        // The unsubscribe reads the old stack's first SID and the engines' delete reads the stack
        // itself, so both must come before the release.
        Unsubscribe(*old, ctx);
        TNQ_DownloadToAllFESForSrhSidStack(*old, FESI_OPER_DELETE, ctx);
        TNQ_ReleaseIpv6SIDLspCb(old, ctx);
        if (count == 0) return TNQ_ERR_FAILED;
    }
    return TNQ_CreateIpv6SIDStack(lsp, sids, count, ctx);
}

Result TNQ_CreateLocalResIpv6SIDLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, TNQ_LSP_CTRL_CB_S*& ctrl,
                                    TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive ipv6 sid lsp msg create lsp cb from TEM.");
    // Must be read before `lsp` is assigned: it decides at the end whether a failure may release
    // the LSP or has to leave the caller's own in place.
    const bool createdHere = !lsp;
    if (createdHere) {
        lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
        if (!lsp) {
            TNQ_ERROR(ctx, "Receive ipv6 sid lsp msg create lsp cb failed.");
            return TNQ_ERR_FAILED;
        }
    }
    // Takes the LSP out of aging and stamps it with TEM's current smoothing number, whether it was
    // just made or handed in.
    lsp->AgingState = 0;
    lsp->SmoothVerNum = ctx.peers.tem.uiSmoothNum;
    TNQ_INFO(ctx, "TNQ create or update ipv6 sid lsp cb . (uiLspXcIndex=0x%x, uiSmoothVerNum=0x%x)", lsp->LspXcIndex,
             lsp->SmoothVerNum);

    bool made = true;
    // A request without a SID stack is no failure here: the LSP then goes on with whatever stack
    // it has, or none.
    if (request.Has(TNQ_TLV_FLAG_SID_STACK) && TNQ_CreateIpv6SIDLSP(*lsp, request.stSidStack, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Create ipv6 sid lsp failed.");
        made = false;
    }
    TNQ_LSP_CTRL_CB_S* block = nullptr;
    // The order matters: the index goes into the stack made above, and the ctrl block comes last.
    // `ctrl` is set only when all of it worked, so on failure the caller's pointer is unchanged.
    if (made && AllocStackIndex(request, *lsp, ctx) == TNQ_OK &&
        (block = TNQ_CreateOrUpdateCtrlCb(*lsp, TNQ_CTRL_CB_KEY_S{}, request, nullptr, nullptr, ctx))) {
        ctrl = block;
        return TNQ_OK;
    }
    if (createdHere) {
        // The LSP cannot be released while it holds a stack.
        TNQ_ReleaseIpv6SIDLspCb(lsp->Ipv6SIDLsp, ctx);
        TNQ_ReleaseXC(*lsp, ctx);
        // Cleared so that the caller, which passes this pointer on in its answer to TEM, does not
        // use a released LSP.
        lsp = nullptr;
    }
    return TNQ_ERR_FAILED;
}

// Changes only the LSP's stack, index and MTU. Unlike TakeNewSids, which runs the same two steps,
// it neither subscribes the new first SID nor sends the stack to the engines or the standby.
Result TNQ_CreateSrhSIDStackByTemSmooth(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ create srh sid stack by tem smooth.(lsp-info=%s, uiLspXcIndex=0x%x)",
             LspKeyText(lsp.key).c_str(), lsp.LspXcIndex);
    if (request.Has(TNQ_TLV_FLAG_SID_STACK)) {
        if (const Result result = TNQ_CreateIpv6SIDLSP(lsp, request.stSidStack, ctx); result != TNQ_OK) {
            TNQ_ERROR(ctx, "when smooth srh sid stack, Create ipv6 sid lsp failed.");
            return result;
        }
    }
    return AllocStackIndex(request, lsp, ctx);
}

// Only the first SID is resolved: for a stack A, B, C the route of A is asked for under the LSP's
// key. An unsubscribe must therefore run while the stack still holds the SIDs it was subscribed
// with.
Result TNQ_ProcIpv6SIDSubOrUnsub(TNQ_SRH_SID_STACK_S& stack, bool subscribe, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(stack.lsp && stack.SIDNum != 0)) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "TNQ proc ipv6 sid subscribe or unsubscribe: IsSubscribe = %u, SIDNum = %u", subscribe, stack.SIDNum);
    const Ipv6Addr& first = stack.sids[0].sid;
    return subscribe ? TNQ_ProcRm6SubscribeRoute(stack.lsp->key, first, ctx)
                     : TNQ_ProcRm6UnsubscribeRoute(stack.lsp->key, first, ctx);
}

namespace {

bool HoldsSids(const TNQ_SRH_SID_STACK_S& stack, const TNQ_SID_STACK_S& sids) {
    // The count comes straight from the message, so it is capped before the span is built over the
    // SID array. Length and order both count: A, B differs from B, A and from A, B, C.
    const size_t count = std::min<size_t>(sids.ucSidNum, TNQ_MAX_SIDS);
    return std::ranges::equal(stack.Sids(), std::span(sids.sids.data(), count));
}

// TEM adds an LSP that is here again when it has computed another segment list for it: the LSP takes the new
// list, as TEM's smoothing would give it, and the engines and the standby get it. The list that the LSP holds,
// or none, changes nothing.
Result TakeNewSids(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_SID_STACK_S& sids = request.stSidStack;
    // An empty list has to stop here, because TNQ_CreateIpv6SIDLSP would take it as an order to
    // drop the stack.
    if (!request.Has(TNQ_TLV_FLAG_SID_STACK) || sids.ucSidNum == 0) return TNQ_OK;
    if (lsp.Ipv6SIDLsp && HoldsSids(*lsp.Ipv6SIDLsp, sids)) return TNQ_OK;
    if (TNQ_CreateIpv6SIDLSP(lsp, sids, ctx) != TNQ_OK || AllocStackIndex(request, lsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Update the sid stack of the ipv6 sid lsp failed (%s).", LspKeyText(lsp.key).c_str());
        return TNQ_ERR_FAILED;
    }
    // Cannot be null: the creation succeeded with a count above 0. That count also lets the
    // subscribe below go without a check for an empty stack.
    TNQ_SRH_SID_STACK_S& stack = *lsp.Ipv6SIDLsp;
    TNQ_ProcIpv6SIDSubOrUnsub(stack, true, ctx);
    TNQ_DownloadToAllFESForSrhSidStack(stack, FESI_OPER_UPDATE, ctx);
    TNQ_RefreshLspState(lsp, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    return TNQ_OK;
}

}  // namespace

// Each path ends in one answer to TEM. The outcome of the add travels in the answer code, while
// the returned Result is that of sending the answer.
Result TNQ_ProcessAddIpv6SIDLsp(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const KeyText key = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ recv common ipv6 sid lsp msg(%s), transNum is %u.", key.c_str(), request.uiTransNum);
    const TNQ_LSP_KEY_S& lspKey = request.stLspKey;
    TNQ_TUNNEL_CB_S* tunnel =
        ctx.tunnels.byIpv6Key.Find(MakeIpv6TunnelKey(TunnelKeyType::Srh, lspKey.tunnelId, lspKey.ipv6));
    if (!tunnel) {
        TNQ_REPORT_FAULT("SRv6 LSP %s without its tunnel", key.c_str());
        return TNQ_RspTemIpv6SIDLspMsg(nullptr, request, AnswerCode::Failed, request.uiTransNum, ctx);
    }
    tunnel->TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_SRH_LSP_ADDED;

    AnswerCode code = AnswerCode::Success;
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(lspKey, ctx);
    if (lsp) {
        lsp->SmoothVerNum = ctx.peers.tem.uiSmoothNum;
        TNQ_INFO(ctx, "The ipv6 sid lsp cb existed (%s) in process add ipv6 sid lsp, transNum is %u.", key.c_str(),
                 request.uiTransNum);
        // The standby's answer to its delete frees it, as it does an SR-TE LSP's.
        if (lsp->Ipv6SIDLsp && lsp->Ipv6SIDLsp->IsWaitintSlaveDelRsp) {
            // The LSP is on its way out, so TEM must not be told that its add succeeded.
            code = AnswerCode::Failed;
            TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                           "TNQ find wait slave delete lspCb when process add ipv6 sid lsp. (usLspId:%u, TnnID:%u)",
                           lspKey.lspId, lspKey.tunnelId);
        } else if (TakeNewSids(request, *lsp, ctx) != TNQ_OK) {
            code = AnswerCode::Failed;
        }
    } else if (TNQ_LSP_CTRL_CB_S* ctrl = nullptr; TNQ_CreateLocalResIpv6SIDLsp(request, lsp, ctrl, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Create local resource for ipv6 sid lsp failed (%s), transNum is %u.", key.c_str(),
                  request.uiTransNum);
        code = AnswerCode::Failed;
    } else if (TNQ_SRH_SID_STACK_S* stack = lsp->Ipv6SIDLsp) {
        // A new LSP may have been given an empty stack, which has no first SID to subscribe.
        if (stack->SIDNum != 0) TNQ_ProcIpv6SIDSubOrUnsub(*stack, true, ctx);
        TNQ_DownloadToAllFESForSrhSidStack(*stack, FESI_OPER_UPDATE, ctx);
        lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_SRH_ADDED;
        TNQ_RefreshLspState(*lsp, ctx);
        if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    } else {
        TNQ_REPORT_FAULT("SRv6 LSP %s without a SID stack", key.c_str());
    }
    return TNQ_RspTemIpv6SIDLspMsg(lsp, request, code, request.uiTransNum, ctx);
}

// Reads only the request's key, which lets aging call it with an otherwise blank request. The
// route subscription and the engines' entries go at once; the stack and the LSP may have to wait
// for the standby.
void TNQ_ProcessDelIpv6SIDLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const KeyText key = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ recv delete ipv6 sid lsp info msg(%s)", key.c_str());
    TNQ_LSP_CB_S* lsp = ctx.lsps.ipv6ByKey.Find(request.stLspKey);
    if (!lsp) return TNQ_ERROR(ctx, "Can't find the lspcb when recv msg of delete ipv6 sid lsp.");
    lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_SRH_DELETED;
    if (TNQ_SRH_SID_STACK_S* stack = lsp->Ipv6SIDLsp) {
        Unsubscribe(*stack, ctx);
        TNQ_DownloadToAllFESForSrhSidStack(*stack, FESI_OPER_DELETE, ctx);
    } else {
        TNQ_ERROR(ctx, "In delete ipv6 sid lsp, the ipv6 sid stack is NULL.");
    }
    if (ctx.ha.ReleasesWait()) {
        TNQ_INFO(ctx, "Has slave, Send delete the ipv6 sid stack for (%s)", key.c_str());
        // The standby's answer frees the stack and the LSP.
        if (TNQ_SendRBLsp(lsp, nullptr, nullptr, nullptr, TNQ_RB_REL_LSP, ctx) == TNQ_OK) return;
    }
    TNQ_INFO(ctx, "No slave, delete the ipv6 sid stack for (%s)", key.c_str());
    TNQ_ReleaseIpv6SIDLspCb(lsp->Ipv6SIDLsp, ctx);
    TNQ_ReleaseXC(*lsp, ctx);
}

// Only marks the LSP's trace here and leaves the removal to the SR-TE handling of stale LSPs.
void TNQ_ProcStalingIpv6SrTeLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv delete ipv6 srte lsp info msg(%s)", LspKeyText(request.stLspKey).c_str());
    TNQ_LSP_CB_S* lsp = ctx.lsps.ipv6ByKey.Find(request.stLspKey);
    if (!lsp) return TNQ_ERROR(ctx, "Can't find the lspcb when recv msg of delete ipv6 srte lsp.");
    lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_SRTE_DELETED;
    TNQ_ProcSmoothStaleTnnlJobForSrTe(*lsp, ctx.peers.tem, ctx);
}

void TNQ_ProcStalingIpv6Lsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_COMMON_LSP_MSG_S request{};
    // The key is copied, so the request stays valid even when the delete releases the LSP it came
    // from.
    request.stLspKey = lsp.key;
    switch (lsp.key.type) {
        case LspKeyType::Srh:
            TNQ_INFO(ctx, "Tnq proc aging srh lsp. (lsp-info=%s)", LspKeyText(lsp.key).c_str());
            return TNQ_ProcessDelIpv6SIDLsp(request, ctx);
        case LspKeyType::Ipv6:
            TNQ_INFO(ctx, "Tnq proc aging ipv6 lsp. (lsp-info=%s)", LspKeyText(lsp.key).c_str());
            return TNQ_ProcStalingIpv6SrTeLsp(request, ctx);
        // LSPs with other key types are left untouched.
        default: return;
    }
}
