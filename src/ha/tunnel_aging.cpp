// Ages the tunnel manager's objects: after its smoothing those that it did not confirm, kind by kind,
// and after the removal of its PID all tunnels.
//
// After a switchover whatever is unconfirmed goes at once. Otherwise it is first only marked, and goes
// with the next aging; but a tunnel has that second chance only after a verification.
#include "frame/jobs.h"
#include "frame/key_text.h"
#include "frame/statistics.h"
#include "frame/verification.h"
#include "ha/aging.h"
#include "ha/client_smoothing.h"
#include "ha/label_smoothing.h"
#include "ha/master.h"
#include "ha/staling.h"
#include "lspc/srh.h"
#include "slspm/static_lsp.h"
#include "store/aging_log.h"
#include "store/srte.h"
#include "tnlc/group.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

using History = TNQ_PEER_SMOOTH_RECORD_S;
using AgedText = FixedText<128>;

bool AfterSwitchover(const TNQ_LOCAL_S& ctx) { return (ctx.ha.DateSmoothState & TNQ_SMOOTH_AFTER_SWITCHOVER) != 0; }

bool IsConfirmed(uint32_t version, const TNQ_LOCAL_S& ctx) { return version == ctx.peers.tem.uiSmoothNum; }

// Whether an object that was not confirmed is to go now, in which case it is counted. If not, it is marked.
bool MustGo(uint32_t version, uint8_t& mark, TNQ_LOCAL_S& ctx, bool secondChance = true) {
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    if (TNQ_JudgeAging(version, mark, tem, secondChance && !AfterSwitchover(ctx)) != AgingVerdict::Stale) return false;
    ++tem.counters.agedObjects;
    return true;
}

void LogAged(AgedKind kind, uint32_t version, const char* text, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_RecordObjAgingLog(kind, tem.uiSmoothNum, version, text, TNQ_ParseHaSmoothReasonString(tem.ucProcState), ctx);
}

void CountDeleted(SyncObject object, VerifyCounts History::*kind, TNQ_LOCAL_S& ctx) {
    if (History* record = TNQ_CurrentSmoothRecord(ctx.peers.tem)) ++(record->*kind).deleted;
    TNQ_DSYNC_AddDataStatistics(ctx.peers.tem, {object}, SyncChange::Deleted, 1, ctx);
}

// ---- One object ----

void TNQ_ProcessAgingTunnelCb(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    const uint32_t version = tunnel.TnnlSmoothNumber;
    TNQ_INFO(ctx, "TNQ: The [pstTnnlCb->uiTnnlSmoothNumber]=0x%x,[pstTemInfo->uiSmoothNum]=0x%x", version,
             tem.uiSmoothNum);
    if (IsConfirmed(version, ctx)) {
        // The groups come after the tunnels: any that TEM named is here, and any other goes with its mark.
        TNQ_LeaveTunnelGroupThatIsGone(tunnel, ctx);
        return TNQ_LeaveAssociatedGroupWithoutMembership(tunnel, ctx);
    }
    TNQ_INFO(ctx, "the tunnel verion after smooth with tem, agingState=%u", tunnel.temAgingState);
    if (!MustGo(version, tunnel.temAgingState, ctx, tem.ucProcState == SmoothReason::Verification)) return;

    LogAged(AgedKind::Tunnel, version, TunnelKeyText(tunnel.TunnelKey).c_str(), ctx);
    ++ctx.counts.TunnelAgingCount;
    CountDeleted(SyncObject::Tunnel, &History::tunnels, ctx);
    TNQ_ProcStalingTnnlCb(tunnel, ctx);
}

void TNQ_ProcessAgingTnlGrpCb(TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx) {
    const uint32_t version = group.TnlGrpSmoothNumber;
    TNQ_INFO(ctx, "TNQ: The [pstTnlGrpCb->uiTnlGrpSmoothNumber]=0x%x [pstTemInfo->uiSmoothNum]=0x%x", version,
             ctx.peers.tem.uiSmoothNum);
    if (IsConfirmed(version, ctx)) return;
    TNQ_INFO(ctx, "The tnlgrp verion after smooth with tem, agingState=%u", group.AgingState);
    if (!MustGo(version, group.AgingState, ctx)) return;

    AgedText text;
    text.Append("TunnelGroupCb: TunnelGroupIndex:%u, WorkingFTunnelId:%u, ProtectionFTunnelId:%u;",
                group.uiTunnelGroupIndex, group.uiWorkingFTunnelId, group.uiProtectionFTunnelId);
    LogAged(AgedKind::TunnelGroup, version, text.c_str(), ctx);
    ++ctx.counts.TnlGrpAgingCount;
    CountDeleted(SyncObject::TunnelGroup, &History::tunnelGroups, ctx);
    TNQ_ProcStalingTnlGrpCb(group, ctx);
}

void TNQ_ProcessAgingEgressOam(TNQ_EGRESS_OAM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const uint32_t version = node.SmthVerNum;
    TNQ_INFO(ctx, "TNQ: The [pstEgressOam->uiSmthVerNum]=0x%x[pstTemInfo->uiSmoothNum]=0x%x", version,
             ctx.peers.tem.uiSmoothNum);
    if (IsConfirmed(version, ctx)) return;
    TNQ_INFO(ctx, "The egressOam verion after smooth with tem, agingState=%u", node.AgingState);
    if (!MustGo(version, node.AgingState, ctx)) return;

    LogAged(AgedKind::EgressOam, version, LspKeyText(node.key).c_str(), ctx);
    ++ctx.counts.EgressOamAgingCount;
    CountDeleted(SyncObject::EgressOam, &History::egressOam, ctx);
    TNQ_ProcStalingEgressOam(node, ctx);
}

void TNQ_ProcessAgingIpv6Lsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ: The [pstIpv6Lsp->uiSmoothVerNum]=0x%x [pstTemInfo->uiSmoothNum]=0x%x", lsp.SmoothVerNum,
             ctx.peers.tem.uiSmoothNum);
    if (IsConfirmed(lsp.SmoothVerNum, ctx)) return;
    TNQ_INFO(ctx, "The ipv6 lsp after smooth with tem, agingState=%u", lsp.AgingState);
    if (MustGo(lsp.SmoothVerNum, lsp.AgingState, ctx)) TNQ_ProcStalingIpv6Lsp(lsp, ctx);
}

void TNQ_ProcessAgingAssociTnlGrpCb(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    const uint32_t version = member.uiSmoothNumber;
    TNQ_INFO(ctx, "TNQ: The [pstAssociTnlGrpCb->uiSmoothNumber]=0x%x [pstTemInfo->uiSmoothNum]=0x%x", version,
             ctx.peers.tem.uiSmoothNum);
    if (IsConfirmed(version, ctx)) return;
    TNQ_INFO(ctx, "the AssociTnlGrp verion after smooth with tem, agingState=%u", member.AgingState);
    if (!MustGo(version, member.AgingState, ctx)) return;

    AgedText text;
    text.Append("AssociTnlGrpCb: OriginalFTunnelId:%u, SplitFTunnelId:%u;", member.key.OriginalFtid,
                member.key.SplitFtid);
    LogAged(AgedKind::AssociatedGroup, version, text.c_str(), ctx);
    CountDeleted(SyncObject::AssociatedGroup, &History::associatedGroups, ctx);
    TNQ_ProcStalingAssociTnlGrpCb(member, ctx);
}

// A stick label is judged by its stack.
void TNQ_ProcSmoothStaleTnnlJobForStickLabel(TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_JOB_OPER_TYPE_E phase,
                                             TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_SRTE_STACK_CB_S& stack = *stickLabel.SrteLabeStack;
    TNQ_INFO(ctx,
             "[STICK-LABEL] TNQ: The [pstStickLabelCb->pstSrTeLsp->uiSmthVerNum]=0x%x[pstTemInfo->uiSmoothNum]=0x%x",
             stack.SmthVerNum, tem.uiSmoothNum);
    if (stack.SmthVerNum == tem.uiSmoothNum) return;
    TNQ_INFO(ctx,
             "[STICK-LABEL] The SticklabelCb after smooth with tem, agingState=%u, uiSmthVerNum=%u, TemSmoothNum=%u",
             stack.AgingState, stack.SmthVerNum, tem.uiSmoothNum);

    if (AfterSwitchover(ctx)) {
        TNQ_INFO(
            ctx,
            "[STICK-LABEL] Stale sticklabel when smooth, ucAgingState=%u, uiSmthVerNum=%u,TemSmoothNum=%u, PLspId=%u Label=%u, ",
            stack.AgingState, stack.SmthVerNum, tem.uiSmoothNum, stickLabel.PLspId, stickLabel.StickLabel);
    } else if (stack.AgingState == 0) {
        // A mark set now would make the walk by label take the next phase for a second aging.
        const bool metAgain = phase == TNQ_JOB_OPER_STICK_LABEL_PLSPID && stickLabel.StickLabel != 0 &&
                              TNQ_GetSrTeStickLabelCb(stickLabel.StickLabel, ctx);
        if (!metAgain) stack.AgingState = 1;
        return;
    }
    ++tem.counters.agedObjects;
    TNQ_ProcStalingStickLabel(stickLabel, ctx);
}

// ---- The job ----

// The SR-TE LSPs are found in the tree of every LSP, among RSVP's and the static ones, which a slice passes
// over up to this many times its quota.
constexpr uint32_t kPassesPerQuota = 8;

// Says whether the end of the phase's tree was reached.
bool WalkPhase(TNQ_JOB_CB_S& job, uint32_t& quota, uint32_t& passes, TNQ_LOCAL_S& ctx) {
    const auto each = [&](const auto& tree, auto& cursor, auto age) {
        return TNQ_WalkSlice(tree, cursor, quota, [&](auto& object) { age(object, ctx); });
    };
    const auto eachWithStack = [&](const auto& tree, auto& cursor, auto age) {
        return TNQ_WalkCountedWithin(tree, cursor, quota, passes, [&](auto& object) {
            if (!object.SrteLabeStack) return false;
            age(object);
            return true;
        });
    };
    const auto srTeLsp = [&](TNQ_LSP_CB_S& lsp) { TNQ_ProcSmoothStaleTnnlJobForSrTe(lsp, ctx.peers.tem, ctx); };
    const auto stickLabel = [&](TNQ_STICK_LABEL_CB_S& label) {
        TNQ_ProcSmoothStaleTnnlJobForStickLabel(label, job.ucPhase, ctx);
    };

    JobCursor& at = job.cursor;
    const TunnelStore& tunnels = ctx.tunnels;
    const LspStore& lsps = ctx.lsps;
    switch (job.ucPhase) {
        case TNQ_JOB_OPER_TUNNEL: return each(tunnels.TreeOf(at.tunnel), at.tunnel, TNQ_ProcessAgingTunnelCb);
        case TNQ_JOB_OPER_TNLGRP: return each(tunnels.groups, at.uiTnlGrpCursor, TNQ_ProcessAgingTnlGrpCb);
        case TNQ_JOB_OPER_EGRESS_OAM: return each(lsps.egressOam, at.lsp, TNQ_ProcessAgingEgressOam);
        case TNQ_JOB_OPER_IPV6_LSP: return each(lsps.ipv6ByKey, at.lsp, TNQ_ProcessAgingIpv6Lsp);
        case TNQ_JOB_OPER_ASSOCI_TNLGRP:
            return each(tunnels.associatedMembers, at.associatedGroup, TNQ_ProcessAgingAssociTnlGrpCb);
        // With quota left, a walk that meets no stack would pass over the whole tree.
        case TNQ_JOB_OPER_SRTE_LSP:
            return (lsps.labelStacks == 0 && quota != 0) || eachWithStack(lsps.byKey, at.lsp, srTeLsp);
        case TNQ_JOB_OPER_STICK_LABEL_PLSPID:
            return eachWithStack(lsps.stickLabelsByPlspId, at.uiPlspIdCursor, stickLabel);
        case TNQ_JOB_OPER_STICK_LABEL: return eachWithStack(lsps.stickLabelsByLabel, at.uiStickLabelCursor, stickLabel);
        case TNQ_JOB_OPER_SRTE_LSP_NO_TUNNEL: return TNQ_ProcSmthStaleSRTELspWhenStaleTnlFinished(at.lsp, quota, ctx);
        default: return true;
    }
}

void ReportEndOfPhase(TNQ_JOB_OPER_TYPE_E phase, TNQ_LOCAL_S& ctx) {
    switch (phase) {
        case TNQ_JOB_OPER_ASSOCI_TNLGRP: return TNQ_INFO(ctx, "TNQ:smooth associate tunnel group finished !");
        case TNQ_JOB_OPER_SRTE_LSP: return TNQ_INFO(ctx, "TNQ:smooth srte lsp finished!");
        case TNQ_JOB_OPER_STICK_LABEL_PLSPID:
            return TNQ_INFO(ctx, "[STICK-LABEL]TNQ:smooth sticklabel by plspid finished!");
        case TNQ_JOB_OPER_STICK_LABEL: return TNQ_INFO(ctx, "[STICK-LABEL]TNQ:smooth sticklabel finished!");
        default: return;
    }
}

void TNQ_RecordAgingTnqTnlLog(const TNQ_LOCAL_S& ctx) {
    const auto log = [&](const char* kind, uint32_t count) {
        TNQ_LogAgedCount("TNQ", ctx.self.TnqCid, "TEM", ctx.peers.tem.pid, kind, count, ctx);
    };
    log("TUNNEL", ctx.counts.TunnelAgingCount);
    log("TUNNEL GROUP", ctx.counts.TnlGrpAgingCount);
    log("EGRESS OAM", ctx.counts.EgressOamAgingCount);
}

// Once TEM's objects are judged, before the walk that removes the SR-TE LSPs left without a tunnel.
void TNQ_RecordStaleTunnelJobLogs(TNQ_LOCAL_S& ctx) {
    TNQ_RecordAgingTnqTnlLog(ctx);
    TNQ_RecordTemCommVfyLog(ctx.peers.tem, ctx);
}

// After that walk.
void TNQ_UpdataSmthStateWhenStaleTnnlJobFinished(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_SLSPM_AgeSlspReqNodes(ctx);
    TNQ_SendTableStateBatchUpdateBeginWhenAgingJobFailed(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM, tem, ctx);
    TNQ_ResumeZobanSmoothing(ctx);

    TNQ_ChangePassiveSmoothState(tem, PASSIVE_SMOOTH_STATE_END, ctx);
    tem.ucProcState = SmoothReason::None;
    TNQ_StartBatchBackupAfterAging(ctx);
    TNQ_INFO(ctx, "Tem status change to [smth_staus = %d], [proc_status = %d]", tem.ucPassiveSmoothState,
             Raw(tem.ucProcState));
    TNQ_ScheduleVerificationAfterAging(ctx);
}

}  // namespace

void TNQ_ProcSmoothStaleTnnlJobForSrTe(TNQ_LSP_CB_S& lsp, TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx) {
    if (!lsp.SrteLabeStack) return;
    TNQ_SRTE_STACK_CB_S& stack = *lsp.SrteLabeStack;
    // An IPv6 LSP is stamped and unmarked in its control block, and its stack keeps the version it was made
    // with: judged by that, an LSP that the walk of IPv6 LSPs found marked already was only marked again here.
    // That walk comes here only with an LSP that it judged to go, and counted.
    const bool inBlock = lsp.key.IsIpv6();
    const uint32_t version = inBlock ? lsp.SmoothVerNum : stack.SmthVerNum;
    uint8_t& mark = inBlock ? lsp.AgingState : stack.AgingState;
    TNQ_INFO(ctx, "TNQ: The [pstSrTeLsp->uiSmthVerNum]=0x%x, [pstTemInfo->uiSmoothNum]=0x%x.", version,
             tem.uiSmoothNum);
    if (version == tem.uiSmoothNum) {
        mark = 0;
        return;
    }
    TNQ_INFO(ctx, "The srte lsp after smooth with tem, agingState=%u", mark);
    if (stack.IsLabelDown) {
        TNQ_INFO(ctx, "The srte lsp is label down, so no need stale the lsp.");
    } else if (inBlock || MustGo(version, mark, ctx)) {
        KeyText text;
        TNQ_FormLspCbString(text.chars, lsp);
        LogAged(AgedKind::SrTeLsp, version, text.c_str(), ctx);
        TNQ_ProcStalingSrTeLsp(lsp, ctx);
    }
}

Result TNQ_ProcSmoothStaleTnnlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Smooth Stale Tnnl Job");
    uint32_t quota = TNQ_JobQuota(JobQuota::TemAging, ctx);
    uint32_t passes = kPassesPerQuota * quota;
    while (WalkPhase(job, quota, passes, ctx)) {
        const TNQ_JOB_OPER_TYPE_E ended = job.ucPhase;
        ReportEndOfPhase(ended, ctx);
        if (TNQ_UpdateTemSmoothAgingJobData(job, false, ctx) == TNQ_JOB_DONE) {
            // A tunnel that TEM's smoothing confirmed has left the group that it named without a membership, and
            // one that it did not has gone; a verification's aging gives a second chance, and so may keep one.
            if (ctx.peers.tem.ucProcState != SmoothReason::Verification) {
                ctx.tunnels.mayNameGroupsWithoutMembership = false;
            }
            TNQ_UpdataSmthStateWhenStaleTnnlJobFinished(ctx);
            return TNQ_JOB_DONE;
        }
        if (ended == TNQ_JOB_OPER_STICK_LABEL) TNQ_RecordStaleTunnelJobLogs(ctx);
    }
    return TNQ_UpdateTemSmoothAgingJobData(job, true, ctx);
}

Result TNQ_ProcPidDelStaleTnnlJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S& ctx) {
    uint32_t quota = TNQ_JobQuota(JobQuota::TemPidDelete, ctx);
    const auto stale = [&](TNQ_TUNNEL_CB_S& tunnel) { TNQ_ProcStalingTnnlCb(tunnel, ctx); };
    if (!TNQ_DrainSlice(ctx.tunnels.byKey, quota, stale) || !TNQ_DrainSlice(ctx.tunnels.byIpv6Key, quota, stale)) {
        return TNQ_JOB_CONTINUE;
    }
    ctx.tunnels.mayNameGroupsWithoutMembership = false;
    TNQ_INFO(ctx, "The pid del stale tunnel job finished");
    return TNQ_JOB_DONE;
}
