// The jobs that follow a change of role. A master that is demoted or stopped empties its store. A standby
// that is promoted holds some objects in a passive form, and gives them what only a master keeps.
#include "fes/download.h"
#include "frame/jobs.h"
#include "frame/support_channel.h"
#include "frame/verification.h"
#include "ha/aging.h"
#include "ha/master.h"
#include "lspc/p2mp.h"
#include "lspc/srte.h"
#include "resource/tunnel_agent.h"
#include "store/aging_log.h"
#include "store/session.h"
#include "store/tunnel.h"
#include "tnlc/group.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

void JoinSession(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_P2MP) || lsp.LsrRole == NodeRole::Ingress) return;
    // Has to be looked up before the call below, which may create the session. Only an LSP whose
    // session was missing goes on to the downloads; one that finds it present just joins.
    const bool hadSession = TNQ_GetSessionCbByLspKey(lsp.key, ctx) != nullptr;
    TNQ_ProcSessionCbWhenCreateLsp(lsp, ctx);
    if (hadSession) return;
    TNQ_ReliableSendTnlmDownloadTnlByLsp(lsp, TnlmDownload::Update, ctx);
    TNQ_ProcFesUpdateForSession(lsp, ctx);
}

// A tunnel and its binding SID are backed up apart, so the master may have died between the two.
void MatchTunnel(const TNQ_BINDING_SID_CB_S& sid, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(sid.TunnelNameIndex, ctx);
    // The tunnel decides. If the SID entry says 100 and the tunnel 200, then 100 is deleted and
    // 200 created; if the tunnel has none or is gone, 100 is just deleted.
    if (tunnel && tunnel->BindingSid == sid.BindingSid) return;
    TNQ_ProcDeleteBindingSidCb(sid.BindingSid, ctx);
    // Reads from the tunnel alone, because the entry behind sid may no longer exist after the
    // delete.
    if (tunnel && tunnel->BindingSid != 0) TNQ_ProcCreateBindingSidCb(tunnel->BindingSid, tunnel->StId, ctx);
}

void SelectActiveTunnel(OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    if (group.BackupType != AssociatedGroupBackupType::ActiveBackup) return;
    TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByFtid(group.OriginalFtid, ctx);
    if (!original) return;
    // The switch is handed the tunnel and not the group, so the reason and the cleared choice must
    // be in the group before the call.
    group.ChangeReason = SwitchReason::InnerSmoothing;
    group.ChangedTnlFtid = TNQ_INVALID_INDEX;
    TNQ_ProAssociGroupTnlSwitch(*original, false, ctx);
}

// Visits at most a quota of elements per run. The cursor lives in the job, so after
// TNQ_JOB_CONTINUE the next run picks up where this one stopped.
template <class Tree, class Visit>
Result RunSlice(const Tree& tree, uint32_t quota, typename Tree::Key& cursor, Visit visit, TNQ_LOCAL_S& ctx) {
    const bool done = TNQ_WalkSlice(tree, cursor, quota, [&](auto& element) { visit(element, ctx); });
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

}  // namespace

void TNQ_StartInnerSmoothSession(TNQ_LOCAL_S& ctx) {
    TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_INNER_SMOOTH_SESSION, ctx), ctx);
    TNQ_INFO(ctx, "tnq start inner smooth session job");
}

void TNQ_StartInnerSmoothBindingSid(TNQ_LOCAL_S& ctx) {
    TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_INNER_SMOOTH_BINDINGSID, ctx), ctx);
    TNQ_INFO(ctx, "tnq start inner smooth binding-sid job");
}

void TNQ_StartInnerSmoothAssociGrp(TNQ_LOCAL_S& ctx) {
    TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_INNER_SMOOTH_ASSOCI_GRP, ctx), ctx);
    TNQ_INFO(ctx, "tnq start inner smooth associ group job");
}

Result TNQ_ProcInnerSmoothSession(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq proc inner smooth sesion job");
    const Result result =
        RunSlice(ctx.lsps.byKey, TNQ_JobQuota(JobQuota::General, ctx), job.cursor.lsp, JoinSession, ctx);
    if (result == TNQ_JOB_DONE) TNQ_INFO(ctx, "Tnq finish inner smooth sesion job");
    return result;
}

Result TNQ_ProcInnerSmoothBindingSidJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    return RunSlice(ctx.lsps.bindingSids, TNQ_JobQuota(JobQuota::General, ctx), job.cursor.bindingSid, MatchTunnel,
                    ctx);
}

Result TNQ_ProcInnerSmoothAssociGrpJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    // Works like the other two smoothing jobs, but with a quota of its own for associated groups.
    return RunSlice(ctx.tunnels.originals, TNQ_JobQuota(JobQuota::AssociatedGroup, ctx), job.cursor.originalFtid,
                    SelectActiveTunnel, ctx);
}

Result TNQ_ProcStopPrimaryJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    if (TNQ_StopPriStaleData(job, ctx) == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
    // Data may turn up behind the walk while it runs in slices, so the store is searched again
    // before the job may end. A find keeps the job going.
    if (TNQ_FindStopPriDataStaled(job, ctx) == TNQ_OK) {
        TNQ_INFO(ctx, "Have data need to be staled again when stop primary");
        return TNQ_JOB_CONTINUE;
    }

    TNQ_INFO(ctx, "Free stop primary job cb, and refresh the tnq comp state");
    ctx.work.DoingMaster2Slave = false;
    // A demotion without a pending stop request ends with the flag above. With one, the answer is
    // sent and the state moves to Stopped, so it is not answered twice.
    if (ctx.work.StopWorkState == StopWork::Stopping) {
        TNQ_ReliableSendCtrlMsgToDru(MSG_HA_STOP_WORK, TNQ_DRU_ANSWER, TNQ_OK, ctx.self.TnqCid, 0, ctx);
        ctx.work.StopWorkState = StopWork::Stopped;
    }
    return TNQ_JOB_DONE;
}

void TNQ_ProcSidWhenCreateJobFail(TNQ_COMP_INFO_S& client, TNQ_JOB_TYPE_E jobType, TNQ_LOCAL_S& ctx) {
    const bool afterTem = jobType == TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM;
    // Concerns only the two aging jobs that follow smoothing with TEM or RSVP; other job types
    // leave without effect. For these, the delayed verification timer is started if periodic
    // verification is on, and the log record is chosen by the peer.
    if (!afterTem && jobType != TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_RSVP) return;
    if (ctx.config.ucPeriodVerifyEnable == TNQ_SUB_VERIFY_ON) TNQ_StartDelayVerifyTimer(ctx);
    if (afterTem) {
        TNQ_RecordTemCommVfyLog(client, ctx);
    } else {
        TNQ_RecordRsvpCommVfyLog(client, ctx);
    }
}
