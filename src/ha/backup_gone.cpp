// The standby has gone. A release waits for its answer without any time-out, so three jobs now give
// every waiting state machine the answer that will never come.
#include "fes/feature_download.h"
#include "frame/jobs.h"
#include "frame/peers.h"
#include "ha/master.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "selfping/socket.h"
#include "store/counters.h"
#include "store/lsp_lookup.h"
#include "store/srh.h"
#include "store/srte.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

// Ends the waits that a departed standby leaves behind. TNQ_ProcHaBackupGone acknowledges the
// message, and on a master that had a backup it starts three jobs: one for LSPs, one for binding
// SIDs and one for stick labels. Each job walks its table in slices, bounded by a quota, and keeps
// its place in its own cursor. There is no list of waiting objects: each object's own state or
// flag shows whether it waits, so the jobs can start again at any point and pass over what is
// already finished.
void FinishInSeg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (inSeg.LabelState != TNQ_INSEG_STATUS_REP_SENT) return;
    TNQ_InFsm(TNQ_LABEL_INPUT_BACKUP_ACK, inSeg, ctx);
    DecreaseToZero(ctx.ha.staledBlockNum);
}

// An out-segment can wait with the whole segment or with its bandwidth alone. The segment's
// release is tested first, and a single call gives at most one of the two events.
void FinishOutSeg(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (outSeg.SegmentState == TNQ_OUT_SEG_STATUS_REP_SENT) {
        TNQ_INFO(ctx, "TNQ process BackupGone job to release out-segment.");
        TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BKUP_ACK, outSeg, ctx);
        DecreaseToZero(ctx.ha.staledBlockNum);
    } else if (outSeg.BwState == TNQ_OUT_BW_STATUS_REP_SENT) {
        TNQ_INFO(ctx, "TNQ process BackupGone job to release out-segment bw.");
        TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BW_BKUP_ACK, outSeg, ctx);
    }
}

void FinishStack(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // Both flags are read before anything is released, because the work on the label stack comes
    // before the second test. A missing stack counts as not waiting.
    const bool labelsWait = lsp.SrteLabeStack && lsp.SrteLabeStack->IsWaitintSlaveDelRsp;
    const bool sidsWait = lsp.Ipv6SIDLsp && lsp.Ipv6SIDLsp->IsWaitintSlaveDelRsp;
    if (!labelsWait && !sidsWait) return;

    TNQ_INFO(ctx, "TNQ Proc Bk Gone Rel Lsp Job del lsp(usKeyType=%u, usLspType=%u, ucLsrRole=%u, uiLspXcIndex=%u)",
             Raw(lsp.key.type), lsp.LspType, Raw(lsp.LsrRole), lsp.LspXcIndex);
    TNQ_COR_KOT_DeleteSrLsp(lsp.key, ctx);
    if (labelsWait) {
        TNQ_ClearTnlLabelDownInfoWhenDelLsp(lsp, ctx);
        // The delete is built from the stack, so it has to go out before the next call releases
        // that stack.
        TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, FESI_OPER_DELETE, ctx);
        TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
        DecreaseToZero(ctx.ha.staledBlockNum);
    }
    if (sidsWait) {
        TNQ_DownloadToAllFESForSrhSidStack(*lsp.Ipv6SIDLsp, FESI_OPER_DELETE, ctx);
        TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
    }
}

void FinishLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The static LSP manager hears of a result at once, and may answer it by releasing the LSP.
    const auto tracked = ctx.lsps.byXcIndex.Track(lsp);
    for (TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        FinishInSeg(inSeg, ctx);
        // The segment lists belong to the LSP. Once it is gone, neither the next round of the loop
        // nor the steps after it may touch it, so this is asked after every segment.
        if (!tracked.Get()) return;
    }
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        FinishOutSeg(outSeg, ctx);
        if (!tracked.Get()) return;
    }
    FinishStack(lsp, ctx);
    // This comes last because the steps above may have taken away the LSP's last segment or stack.
    TNQ_ReleaseXcIfEmpty(&lsp, ctx);
}

}  // namespace

void TNQ_ProcHaBackupGone(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    // The acknowledgement goes out before the checks, so the sender gets one even when the message
    // is refused below.
    BEQ_SendBackupGoneAck(message);
    if (TNQ_IsStandby(ctx)) {
        ++ctx.ha.refusals.backupGoneOnStandby;
        TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState, "I'm slave, donot process backup gone msg");
        return;
    }
    if (ctx.ha.HaState == HaState::None) {
        ++ctx.ha.refusals.backupGoneWithoutBackup;
        TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState, "There is no backup when proc backup gone msg");
        return;
    }

    TNQ_ClearPartnerTnqInfo(ctx);
    for (TNQ_JOB_TYPE_E job : {TNQ_JOB_TYPE_AGING_LSP_AFTER_BACKUPGONE, TNQ_JOB_TYPE_AGING_BINDINGSID_AFTER_BACKUPGONE,
                               TNQ_JOB_TYPE_AGING_STICKLABEL_AFTER_BACKUPGONE}) {
        // One that still runs for an earlier standby has passed objects that have begun to wait since.
        const TNQ_JOB_KEY_S key = TNQ_OwnJobKey(job, ctx);
        if (TNQ_JOB_CB_S* running = TNQ_FindJobCb(key, ctx)) running->cursor = {};
        TNQ_StartJob(key, ctx);
    }
    TNQ_ProcBackupGoneForSocket(ctx);
}

// The quota is spent by weight: an LSP costs one plus its segments. With a quota of 10 and LSPs of
// two in-segments and one out-segment, the count goes 4, 8, 12, so three are finished and the
// fourth ends the slice.
Result TNQ_ProcBkGoneRelLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    uint32_t count = 0;
    const bool done = TNQ_WalkBothWhile(ctx.lsps.byKey, ctx.lsps.ipv6ByKey, job.cursor.lsp, [&](TNQ_LSP_CB_S& lsp) {
        if (count >= TNQ_JobQuota(JobQuota::General, ctx)) return false;
        // The cost is added first, since FinishLsp may release the LSP and its lists with it.
        count += lsp.inSegs.Size() + lsp.outSegs.Size() + 1;
        FinishLsp(lsp, ctx);
        return true;
    });
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

Result TNQ_ProcBkGoneRelBindingSidJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    uint32_t quota = TNQ_JobQuota(JobQuota::General, ctx);
    const bool done = TNQ_WalkSlice(ctx.lsps.bindingSids, job.cursor.bindingSid, quota, [&](TNQ_BINDING_SID_CB_S& sid) {
        if (sid.LabelState != TNQ_LABEL_STATUS_REP_SENT) return;
        TNQ_ScheduleLabelFsm(TNQ_LABEL_INPUT_BACKUP_ACK, sid.BindingSid, sid.TunnelNameIndex, sid.LabelState,
                             SrLabelType::BindingSid, ctx);
    });
    // An unfinished walk leaves its place in the job's cursor, and TNQ_JOB_CONTINUE asks for
    // another slice.
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

Result TNQ_ProcBkGoneRelStickLabelJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] TNQ start release stick label job.");
    uint32_t quota = TNQ_JobQuota(JobQuota::General, ctx);
    const bool done = TNQ_WalkSlice(ctx.lsps.stickLabelsByLabel, job.cursor.uiStickLabelCursor, quota,
                                    [&](TNQ_STICK_LABEL_CB_S& stick) {
                                        if (stick.StickLabelStatus != TNQ_LABEL_STATUS_REP_SENT) return;
                                        TNQ_ScheduleLabelFsm(TNQ_LABEL_INPUT_BACKUP_ACK, stick.StickLabel, stick.PLspId,
                                                             stick.StickLabelStatus, SrLabelType::StickLabel, ctx);
                                    });
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}
