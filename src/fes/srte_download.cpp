// The objects of segment routing, queued for every forwarding engine that is in service: label stacks of SR-TE
// LSPs and stick labels with the ILMs of stick labels, remote labels of SR-TP tunnels, binding SIDs, and the SID
// stacks and IIDs of SRv6. An entry holds what its delete must say; an update is looked up again when it is packed.
//
// A delete always goes out, also for a stack that its LSP no longer holds: that is how a replaced stack leaves.
#include "display/black_box.h"
#include "fes/feature_download.h"
#include "fes/queue.h"
#include "frame/jobs.h"
#include "frame/key_text.h"
#include "store/srh.h"
#include "tnq/walk.h"

namespace {

// Queues segment-routing objects on the channels of the forwarding engines. The public functions
// walk ctx.peers.fes, pass over engines that are out of service or lack a needed subscription, and
// call one sender for each object. The sender allocates an entry on that engine's channel, copies
// the identifying fields into it and queues it with normal urgency, behind control messages. A
// failure at one engine does not stop the walk to the next. A job can also send the label stacks
// of all LSPs again in slices, keeping its place in its cursor.
constexpr uint32_t kPassesPerQuota = 8;

// Callers ask this after TNQ_FesIsInService, so the counter covers only engines that are in
// service but have not subscribed.
bool TakesLsps(const TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (fes.ucP2pSubState) return true;
    ++ctx.fes.uiFesLspNotSubsNum;
    return false;
}

// A refused entry is the channel's; it is kept only as a last error, with the channel's flow-control state.
void QueueRecorded(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    if (!TNQ_QueueFesiEntry(channel, oper, entry, QWIXT_NORMAL, ctx))
        TNQ_NotifyFesFlowCtrlRecoredBlackBox(channel, ctx);
}

void TNQ_SendFesSrTeLabelStackMsg(Channel channel, const TNQ_SRTE_STACK_CB_S& stack, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiLabelStackEntry>(channel, FESI_TABLE_P2P, ctx);
    if (!entry) return;
    // The flag is copied because it tells the reader of the entry which owner the indexes belong
    // to, and the stack may be gone by then.
    entry->ucFlag = stack.Flag;
    entry->uiLabelStackIndex = stack.LabelStackIndex;
    if (stack.Flag & TNQ_STACK_OF_LSP) {
        // A stack marked as an LSP's but without one gets index 0 instead of a read through a null
        // pointer.
        entry->uiLspXcIndex = stack.lsp ? stack.lsp->LspXcIndex : 0;
    } else if (TNQ_EXPECT(stack.Flag & TNQ_STACK_OF_STICK_LABEL) && stack.stickLabel) {
        entry->uiLspXcIndex = stack.stickLabel->LspXcIndex;
        entry->uiStickLabel = stack.stickLabel->StickLabel;
    }
    // Logged before the entry is queued, since it belongs to the channel afterwards and must not
    // be read.
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ_DEBUG TNQ Send Fes SrTe Label Stack Msg.(uiLspXcIndex=%u, ucFlag=%u, uiLabelStackIndex=%u, "
              "ucLabelNum=%u)",
              entry->uiLspXcIndex, stack.Flag, stack.LabelStackIndex, stack.LabelNum);
    QueueRecorded(channel, oper, *entry, ctx);
}

void TNQ_SendFesSrTeIlmMsg(Channel channel, const TNQ_STICK_LABEL_CB_S& stickLabel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiSrTeIlmEntry>(channel, FESI_TABLE_P2P, ctx);
    if (!entry) return;
    // This is also the XC index that the entry of the stick label's own stack carries, which ties
    // the two objects together.
    entry->uiLspXcIndex = stickLabel.LspXcIndex;
    entry->uiStickLabel = stickLabel.StickLabel;
    QueueRecorded(channel, oper, *entry, ctx);
}

void TNQ_SendFesSrTpRemoteLabelMsg(Channel channel, const TNQ_SRTP_REMOTE_LABEL_CB_S& label, uint32_t oper,
                                   TNQ_LOCAL_S& ctx) {
    // This allocator is given no table, so the table ID is set by hand below, and a failure is
    // recorded here with a text of its own.
    auto* entry = TNQ_AllocSendEntry<FesiRemoteLabelEntry>(channel, ctx);
    if (!entry)
        return TNQ_FESI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for sr-tp remote label fes msg.");
    entry->usTableId = FESI_TABLE_P2P;
    entry->uiRemoteLabel = label.RemoteLabel;
    if (const QWIXT_RESULT result = QWIXT_Send(channel, oper, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_FESI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for sr-tp remote label fes msg, [uiRet = 0x%x]",
                       result);
        TNQ_NotifyFesFlowCtrlRecoredBlackBox(channel, ctx);
    }
}

void TNQ_SendFesSrhIidMsg(Channel channel, const SidRoute& route, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<FesiSrhIidEntry>(channel, ctx);
    if (!entry) return TNQ_FESI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for srh iid fes msg.");
    entry->usTableId = FESI_TABLE_P2P;
    // Only the SID is kept. An update finds the IID when it is packed, so a change made while the
    // entry waits is sent with it; a delete needs no more than the SID.
    entry->sid = route.Sid;
    if (const QWIXT_RESULT result = QWIXT_Send(channel, oper, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_FESI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for srh iid fes msg, [uiRet = 0x%x]", result);
        TNQ_NotifyFesFlowCtrlRecoredBlackBox(channel, ctx);
    }
}

void TNQ_SendFesSrhSidStackMsg(Channel channel, const TNQ_SRH_SID_STACK_S& stack, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<FesiSidStackEntry>(channel, ctx);
    if (!entry) return TNQ_FESI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for srh sid stack fes msg.");
    entry->usTableId = FESI_TABLE_P2P;
    entry->ucFlag = stack.Flag;
    entry->uiSidStackIndex = stack.SIDStackIndex;
    // The same choice by owner as for label stacks: an LSP gives its XC index, a stick SID its XC
    // index and its key.
    if (stack.Flag & TNQ_STACK_OF_LSP) {
        entry->uiLspXcIndex = stack.lsp ? stack.lsp->LspXcIndex : 0;
    } else if (TNQ_EXPECT(stack.Flag & TNQ_STACK_OF_STICK_LABEL) && stack.stickSid) {
        entry->uiLspXcIndex = stack.stickSid->LspXcIndex;
        entry->stickSidKey = stack.stickSid->StickLabel;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ_DEBUG TNQ Send Fes srh sid stack Msg.(uiLspXcIndex=%u, ucFlag=%u, uiSidStackIndex=%u, ucSidNum=%u)",
              entry->uiLspXcIndex, stack.Flag, stack.SIDStackIndex, stack.SIDNum);
    if (const QWIXT_RESULT result = QWIXT_Send(channel, oper, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_FESI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for srh sid stack fes msg, [uiRet = 0x%x]", result);
        TNQ_NotifyFesFlowCtrlRecoredBlackBox(channel, ctx);
    }
}

// TNQ_ERR means that no entry could be allocated. A refused send is kept as a last error by
// TNQ_QueueFesiEntry and gives TNQ_OK.
Result TNQ_SendFesiBindingSidMsg(Channel channel, const TNQ_BINDING_SID_CB_S& bindingSid, uint32_t oper,
                                 TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiBindingSidEntry>(channel, FESI_TABLE_P2P, ctx);
    if (!entry) return TNQ_ERR;
    entry->uiBindingSid = bindingSid.BindingSid;
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

}  // namespace

void TNQ_DownloadToAllFESForSrTeLsp(TNQ_SRTE_STACK_CB_S& stack, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Download srte lsp label stack to fes.");
    // The LSP decides below which engines are asked, so a stack must still point to its LSP here,
    // even for a delete.
    if (!TNQ_EXPECT(stack.lsp)) return;
    TNQ_LSP_CB_S& lsp = *stack.lsp;
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesIsInService(fes, ctx)) continue;
        // Only an LSP of the SRTE type depends on the subscription; a stack of another type goes
        // to every engine in service.
        if (lsp.Is(TNQ_LSP_TYPE_SRTE) && !TakesLsps(fes, ctx)) continue;
        // An update makes no sense once the LSP holds no stack. A delete passes, because its entry
        // takes the index from the stack given here, not from the one that the LSP holds.
        if (!lsp.SrteLabeStack && operation != FESI_OPER_DELETE) continue;
        TNQ_SendFesSrTeLabelStackMsg(fes.channel, stack, MakeOper(FESI_OBJ_SRTE_LABEL_STACK, operation), ctx);
        // Set after the sender was called, whatever became of the entry, since the sender returns
        // no result.
        lsp.TnqLspTraceFlag |= TNQ_LSP_TRACE_STACK_QUEUED;
    }
}

// Gives the stack only if the LSP is of the SRTE type, the stack has at least one label and
// IsWaitintSlaveDelRsp is not set. Otherwise it gives null, which the resend job takes as nothing
// to send.
TNQ_SRTE_STACK_CB_S* TNQ_SrTeStackAtEngines(const TNQ_LSP_CB_S& lsp) {
    TNQ_SRTE_STACK_CB_S* stack = lsp.Is(TNQ_LSP_TYPE_SRTE) ? lsp.SrteLabeStack : nullptr;
    return stack && stack->LabelNum > 0 && !stack->IsWaitintSlaveDelRsp ? stack : nullptr;
}

void TNQ_StartResendSrTeStacks(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || ctx.lsps.labelStacks == 0) return;
    // The stacks that it has passed went out as they were.
    const TNQ_JOB_KEY_S key = TNQ_OwnJobKey(TNQ_JOB_TYPE_RESEND_SRTE_STACKS, ctx);
    // An empty cursor sends a job that is already running back to the first LSP, so that the
    // stacks it has passed are sent again as they are now.
    if (TNQ_JOB_CB_S* running = TNQ_FindJobCb(key, ctx)) running->cursor = {};
    TNQ_StartJob(key, ctx);
}

// Most LSPs have no stack. So that a slice among them still ends, it passes over at most so many of them for each
// stack of its quota.
Result TNQ_ProcResendSrTeStacksJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    uint32_t quota = TNQ_JobQuota(JobQuota::General, ctx);
    // With a quota of 50 this allows 400 passes: the slice ends after 50 stacks sent or 400 LSPs
    // without one, whichever comes first.
    uint32_t passes = kPassesPerQuota * quota;
    const bool done = TNQ_WalkBothWhile(ctx.lsps.byKey, ctx.lsps.ipv6ByKey, job.cursor.lsp, [&](TNQ_LSP_CB_S& lsp) {
        // Tested before the LSP is dealt with, so the one at which a slice stops has been neither
        // sent nor counted and is left for the next slice.
        if (quota == 0 || passes == 0) return false;
        TNQ_SRTE_STACK_CB_S* stack = TNQ_SrTeStackAtEngines(lsp);
        if (!stack) {
            // An LSP whose stack is held back by TNQ_SrTeStackAtEngines costs a pass too, just
            // like one without a stack.
            --passes;
            return true;
        }
        // Counts stacks, not entries: one unit is used however many engines the stack is queued
        // for.
        --quota;
        TNQ_DownloadToAllFESForSrTeLsp(*stack, FESI_OPER_UPDATE, ctx);
        return true;
    });
    // False from the walk means that it was stopped early; the job then runs again from its
    // cursor.
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

void TNQ_DownloadToAllFESForSrTeStickLabel(const TNQ_STICK_LABEL_CB_S& stickLabel, FESI_OPER_E operation,
                                           TNQ_LOCAL_S& ctx) {
    const TNQ_SRTE_STACK_CB_S* stack = stickLabel.SrteLabeStack;
    // A stick label may be given no labels; it then has nothing to forward by.
    if (!stack || stack->LabelNum == 0) {
        return TNQ_INFO(ctx, "The sr te stick label has no label stack to download. (label=%u)", stickLabel.StickLabel);
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ_DEBUG Download sr te stick label to fes. (label=%u, uiLspXcIndex=%u, ucLabelNum=%u)",
              stickLabel.StickLabel, stickLabel.LspXcIndex, stack->LabelNum);
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesIsInService(fes, ctx) || !TakesLsps(fes, ctx)) continue;
        // Two entries go out for each engine, the stack first and its ILM second, both with the
        // same operation.
        TNQ_SendFesSrTeLabelStackMsg(fes.channel, *stack, MakeOper(FESI_OBJ_SRTE_LABEL_STACK, operation), ctx);
        TNQ_SendFesSrTeIlmMsg(fes.channel, stickLabel, MakeOper(FESI_OBJ_SRTE_ILM, operation), ctx);
        // A stack of a stick label need not have an LSP, so the trace is left only where there is
        // one.
        if (stack->lsp) stack->lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_STICK_STACK_QUEUED;
    }
}

void TNQ_DownloadToAllFESForSrTpRemoteLabel(const TNQ_SRTP_REMOTE_LABEL_CB_S& label, FESI_OPER_E operation,
                                            TNQ_LOCAL_S& ctx) {
    const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& remote = label.remote;
    TNQ_DEBUG(
        ctx, DebugLevel::Lsp,
        "TNQ_DEBUG Download sr-tp remote label to fes [RemoteLabel=%u, RemoteIngressLsrId=%s, RemoteTunnelId=%u].",
        label.RemoteLabel,
        remote.isIpv6 ? TNQ_Ipv6ToStr(remote.ipv6Ingress, ctx) : TNQ_Ipv4ToStr(remote.ipv4Ingress, ctx),
        remote.tunnelId);
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        // The service state is asked first, so an engine that is down is not also counted as
        // unsubscribed. Here the subscription is needed in every case, with no test of an LSP
        // type.
        if (!TNQ_FesIsInService(fes, ctx) || !TakesLsps(fes, ctx)) continue;
        TNQ_SendFesSrTpRemoteLabelMsg(fes.channel, label, MakeOper(FESI_OBJ_SRTP_REMOTE_LABEL, operation), ctx);
    }
}

// Takes a finished operation word, not a FESI_OPER_E as its neighbours do, and passes it on
// unchanged; the caller must build it with the object kind. The subscription is that of the P2P
// tunnel table, so a refusal goes to the tunnel counter.
void TNQ_DownloadToAllFESForBindingSid(const TNQ_BINDING_SID_CB_S& bindingSid, uint32_t oper, TNQ_LOCAL_S& ctx) {
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesIsInService(fes, ctx) || !TNQ_FesWantsTunnelTable(fes, FESI_TABLE_P2P, ctx)) continue;
        TNQ_SendFesiBindingSidMsg(fes.channel, bindingSid, oper, ctx);
    }
}

void TNQ_DownloadToAllFESForSrhSidStack(TNQ_SRH_SID_STACK_S& stack, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Download srh lsp sid stack to fes.");
    if (!TNQ_EXPECT(stack.lsp)) return;
    const TNQ_LSP_CB_S& lsp = *stack.lsp;
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesIsInService(fes, ctx)) continue;
        // Only an SRH LSP depends on the subscription, as with SRTE for label stacks.
        if (lsp.LspType == TNQ_LSP_TYPE_SRH && !TakesLsps(fes, ctx)) continue;
        // An update is packed from lsp.Ipv6SIDLsp, so without it there would be nothing to write.
        // A delete carries the index of the stack passed in and goes out regardless.
        if (!lsp.Ipv6SIDLsp && operation != FESI_OPER_DELETE) continue;
        TNQ_SendFesSrhSidStackMsg(fes.channel, stack, MakeOper(FESI_OBJ_SRH_SID_STACK, operation), ctx);
    }
}

// The route's IID, IIDG and flag are only logged here; the entry takes the SID alone. New values
// must therefore be in the stored SID record by the time an update is packed, or the engines get
// the old ones.
void TNQ_DownloadToAllFESForSrhIid(const SidRoute& route, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    const auto words = TNQ_SidWords(route.Sid);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ_DEBUG Download srh iid to fes. (SID=0x%08x %08x %08x %08x, IID=0x%x, IIDGIndex=0x%x, IIDGFlag=%u)",
              words[0], words[1], words[2], words[3], route.IID, route.IIDG, route.Flag);
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesIsInService(fes, ctx) || !TakesLsps(fes, ctx)) continue;
        TNQ_SendFesSrhIidMsg(fes.channel, route, MakeOper(FESI_OBJ_SRH_IID, operation), ctx);
    }
}
