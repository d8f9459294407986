// Empties the store of a master that is demoted or stopped, one kind of object after the other.
//
// No peer hears of it. The entries, labels and reservations stay in force for whoever takes over.
#include "frame/jobs.h"
#include "ha/aging.h"
#include "liveness/crc.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_subscription.h"
#include "store/out_segment.h"
#include "store/reverse_association.h"
#include "store/srh.h"
#include "store/srte.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "store/tunnel_subscription.h"
#include "tnlc/tunnel_control.h"
#include "tnq/memory.h"
#include "tnq/walk.h"

namespace {

constexpr uint8_t kSupportsCrc = 1;

void TNQ_ProcStopPriStaleInseg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (inSeg.lsp->LspSupportCrc == kSupportsCrc) TNQ_ProCrcLspChange(*inSeg.lsp, CrcLspChange::Stops, ctx);
    TNQ_ReleaseInSeg(inSeg, ctx);
}

void TNQ_ProcStopPriStaleOutseg(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) { TNQ_ReleaseOutSeg(outSeg, ctx); }

// The LSPs of IPv6 keys go as those of IPv4 keys do. An SR-TE LSP whose release waited for the standby would
// keep its stack marked so, and the new master's backup of the LSP added again would leave it at that: once
// promoted again, the board would hold the stack that the engines were told to delete, and give it them no more.
//
// An LSP is freed only once it is empty, and one that stayed would keep the job going for ever.
void TNQ_ProcStopPriStaleLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    while (TNQ_LSP_CTRL_CB_S* ctrl = lsp.ctrlCbs.First()) TNQ_ReleaseCtrlCb(*ctrl, ctx);
    if (lsp.SrteLabeStack) TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    if (lsp.Ipv6SIDLsp) TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
    if (!lsp.leaves.Empty()) TNQ_ReleaseLeafNode(lsp, ctx);
    TNQ_ReleaseXC(lsp, ctx);
}

// A tunnel takes the associations of its reverse LSPs with it. Were they left, a tunnel that went before the new
// master's batch brought it back would keep them here for good, and once promoted again the board would lead its
// reverse LSPs into a tunnel that the engines no longer hold.
void TNQ_ProcStopPriStaleTnnl(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_UnbindStaticLsp(tunnel, ctx);
    TNQ_ForgetReverseAssociations(tunnel, ctx);
    TNQ_TUNNEL_CB_S* gone = &tunnel;
    TNQ_DeleteTunnelCb(gone, ctx);
}

void TNQ_ProcStopPriStaleSubsLsp(TNQ_SUBSCRIBE_LSP_CB_S& subscription, TNQ_LOCAL_S& ctx) {
    TNQ_SUBSCRIBE_LSP_CB_S* gone = &subscription;
    TNQ_DeleteSubsLspCb(gone, ctx);
}

void TNQ_ProcStopPriStaleSubsTnnl(TNQ_SUBSCRIBE_TNNL_CB_S& subscription, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteSubsTnnlCb(subscription, ctx);
}

// Stick labels and binding SIDs go too. One whose release waited for the standby would wait for good: the
// answer goes to the new master, and the batch that fills this board again passes over what is released. Were
// it promoted once more, it would keep the stack at the engines and park every new claim of the binding SID.
void TNQ_ProcStopPriStaleStickLabel(TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteLocalResSrTeStickLabel(stickLabel, ctx);
}

void TNQ_ProcStopPriStaleBindingSid(TNQ_BINDING_SID_CB_S& sid, TNQ_LOCAL_S& ctx) {
    ctx.lsps.bindingSids.Erase(sid);
    TNQ_Delete(&sid);
}

}  // namespace

Result TNQ_StopPriStaleData(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const auto drain = [&](const auto& tree, auto remove) {
        uint32_t quota = TNQ_JobQuota(JobQuota::StopPrimary, ctx);
        return TNQ_DrainSlice(tree, quota, [&](auto& object) { remove(object, ctx); }) ? TNQ_JOB_DONE
                                                                                       : TNQ_JOB_CONTINUE;
    };
    const LspStore& lsps = ctx.lsps;
    switch (job.ucPhase) {
        case TNQ_JOB_OPER_INSEG: return drain(lsps.inSegsByIndex, TNQ_ProcStopPriStaleInseg);
        case TNQ_JOB_OPER_OUTSEG: return drain(lsps.outSegsByIndex, TNQ_ProcStopPriStaleOutseg);
        case TNQ_JOB_OPER_LSP: return drain(lsps.byKey, TNQ_ProcStopPriStaleLsp);
        case TNQ_JOB_OPER_IPV6_LSP: return drain(lsps.ipv6ByKey, TNQ_ProcStopPriStaleLsp);
        case TNQ_JOB_OPER_TUNNEL: return drain(ctx.tunnels.byKey, TNQ_ProcStopPriStaleTnnl);
        case TNQ_JOB_OPER_SUBS_LSP: return drain(lsps.lspSubscriptions, TNQ_ProcStopPriStaleSubsLsp);
        case TNQ_JOB_OPER_SUBS_TNNL: return drain(lsps.tunnelSubscriptions, TNQ_ProcStopPriStaleSubsTnnl);
        case TNQ_JOB_OPER_STICK_LABEL_PLSPID: return drain(lsps.stickLabelsByPlspId, TNQ_ProcStopPriStaleStickLabel);
        case TNQ_JOB_OPER_STICK_LABEL: return drain(lsps.stickLabelsByLabel, TNQ_ProcStopPriStaleStickLabel);
        case TNQ_JOB_OPER_BINDING_SID: return drain(lsps.bindingSids, TNQ_ProcStopPriStaleBindingSid);
        default: return TNQ_JOB_DONE;
    }
}
