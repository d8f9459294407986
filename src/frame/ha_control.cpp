// The changes of role and of working state that the platform's HA agent orders. Each order is answered
// on the support channel. The long part of a demotion or a stop, releasing every object, is a job.
#include "frame/ha_control.h"

#include "channels/route.h"
#include "config/database.h"
#include "config/views.h"
#include "display/track_source.h"
#include "frame/alarm.h"
#include "frame/dispatch.h"
#include "frame/flow_release.h"
#include "frame/health_timers.h"
#include "frame/jobs.h"
#include "frame/peer_timers.h"
#include "frame/peers.h"
#include "frame/pipe.h"
#include "frame/support_channel.h"
#include "frame/timers.h"
#include "ha/config_restore.h"
#include "ha/master.h"
#include "ha/standby.h"
#include "kot/kot.h"
#include "selfping/self_ping.h"
#include "selfping/socket.h"
#include "selfping/white_list.h"
#include "slspm/alarm.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/index_pool.h"
#include "store/rsvp.h"
#include "tnq/log.h"
#include "zok/dru.h"
#include "zok/pm.h"
#include "zok/qwixt.h"

namespace {

constexpr uint32_t kPromotionRefusedLogId = 0x906002B;

// The return value tells whether the answer could be sent. The outcome of the order itself travels
// inside the message as `result`.
Result Answer(BEQ_MSG_TYPE_E order, Result result, TNQ_LOCAL_S& ctx) {
    return TNQ_ReliableSendCtrlMsgToDru(order, TNQ_DRU_ANSWER, result, ctx.self.TnqCid, 0, ctx);
}

// Both callers set ucSelfIndexRange just before this call, so that the choice of half is settled
// when the range is asked for.
Result CreateOwnPools(TNQ_LOCAL_S& ctx) {
    return TNQ_CreateIndexPool(TNQ_GetSelfResPoolRange(ctx), ctx.lsps.pools.auiSelfPoolId, ctx);
}

Result CreatePartnerPools(TNQ_LOCAL_S& ctx) {
    return TNQ_CreateIndexPool(TNQ_GetHapResPoolRange(ctx), ctx.lsps.pools.auiHapPoolId, ctx);
}

// The database is named first and then opened. Both callers ask TNQ_BAS_KOT_IsSupportSoftreset
// before they come here.
void OpenBackupDb(TNQ_LOCAL_S& ctx) {
    TNQ_BAS_KOT_ServiceDBName(ctx);
    TNQ_BAS_KOT_OpenDB(ctx);
}

// What both changes of role begin with.
void ForgetBackupState(TNQ_LOCAL_S& ctx) {
    ctx.ha.HaState = HaState::None;
    // One reading of the clock serves both fields, so the start of the new role and the start of
    // its HA state carry the same tick.
    ctx.self.startTick = ctx.ha.haStateTick = KEW_GetCpuTick();
    ctx.peers.partner.ucProcState = SmoothReason::None;
}

// ---- Start of work ----

void TNQ_InitHaPartnerInfo(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    if (TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, " Initialize the HA partner(SLAVE) info! ");
        partner.pid = 0;
        partner.type = CompType::BackupTnq;
    } else {
        // A role that is neither master nor standby is reported, but work goes on and the partner
        // is then set up as for a standby.
        if (!TNQ_IsStandby(ctx)) TNQ_REPORT_FAULT();
        TNQ_INFO(ctx, " Initialize the HA partner(MASTER) info! ");
        partner.pid = ctx.self.TnqPid;
        partner.type = CompType::MasterTnq;
    }
    partner.cid = 0;
    partner.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    partner.ucProcState = SmoothReason::None;
}

// A standby makes its pools when its master tells it which half is whose.
Result TNQ_ProcPoolAlloc(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    // The master's own pools take the lower half. A standby promoted without pools takes the upper
    // one in TNQ_ReInitResPoolForPromptPrimary, which keeps the indexes of the two boards apart.
    ctx.lsps.pools.ucSelfIndexRange = IndexHalf::Lower;
    Result result = TNQ_OK;
    // A failure here does not end the function: the partner's pools are still tried, both failures
    // get their own log, and either one makes the result TNQ_ERR.
    if (CreateOwnPools(ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Master create self index pool failed! ");
        result = TNQ_ERR;
    }
    if (CreatePartnerPools(ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Master create ha partner index pool failed! ");
        result = TNQ_ERR;
    }
    return result;
}

// Reads the role out of the order and, for a master, marks the data it has to smooth. If the role
// can't be read, CompWorkMode keeps its old value and StartWork gives up before it touches the
// support channel.
Result TakeRole(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    uint16_t role = TNQ_HA_ROLE_UNKNOWN;
    if (ZOK_RESULT result = BEQ_GetHaRole(message, role); result != ZOK_OK) {
        ++ctx.work.haRoleFailures;
        TNQ_PEER_ERROR(ctx, ErrorType::Platform, Interface::HaControl, MSG_HA_START_WORK,
                       "Get HA role failed. (return code=%d)", result);
        return TNQ_ERR;
    }
    ctx.work.CompWorkMode = static_cast<TNQ_HA_ROLE_E>(role);
    if (TNQ_IsMaster(ctx)) {
        ctx.fes.FesTableState = fesi::kTableSmoothing;
        // The bit is added with an OR, so smoothing that is already under way with other peers
        // stays marked.
        ctx.ha.DateSmoothState |= TNQ_SMOOTH_WITH_TEM;
        ctx.labelAgent.awaitedTem |= TNQ_SMOOTH_WITH_TEM;
        TNQ_INFO(ctx, "set date smooth state TNQ_SMOOTH_WITH_TEM.");
        TNQ_CreateProducersCompStateTimer(ctx);
    }
    return TNQ_OK;
}

// After a failure the order can be given again.
Result StartWork(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    // HadStartWork is set when a run got through to the end with its pools made. A repeated order
    // then does nothing but still gets a positive answer.
    if (ctx.work.HadStartWork) {
        ++ctx.work.repeatedStartWorks;
        TNQ_INFO(ctx, "TNQ had start work,no need start again");
        return TNQ_OK;
    }
    ctx.self.SemAgentPid = YAX_MsgSendCidGet(message);
    if (TakeRole(message, ctx) != TNQ_OK) return TNQ_ERR;

    // The answer to this order goes out on the support channel after StartWork has returned, so
    // the channel is reset and marked available here.
    QWIXT_ResetInstance(ctx.peers.supportChannel);
    QWIXT_SetPeerBuffFlag(ctx.peers.supportChannel, QWIXT_BUFF_SUPPORT);
    QWIXT_SetPeerStatus(ctx.peers.supportChannel, QWIXT_PEER_AVAILABLE);
    if (TNQ_InitPipe(ctx) != TNQ_OK) return TNQ_ERR;

    TNQ_RestoreQEBFromDB(ctx);
    TNQ_HA_SetCpuOverLoadStart(ctx);
    // Must come before the question on the next line, which also decides whether the backup
    // database is opened ahead of the restore.
    TNQ_BAS_KOT_SetSupportSoftresetFlag(ctx);
    if (TNQ_BAS_KOT_IsSupportSoftreset(ctx)) OpenBackupDb(ctx);
    // This return leaves HadStartWork false and starts none of the timers below, so a new order
    // runs through the whole sequence again.
    if (Result result = TNQ_ConfRestore(ctx); result != TNQ_OK) {
        ++ctx.work.configRestoreFailures;
        TNQ_ERROR(ctx, "Failed to restore config, [uiRet = 0x%x]", result);
        return TNQ_ERR;
    }

    if (!TNQ_IsMaster(ctx) && !TNQ_IsStandby(ctx)) TNQ_REPORT_FAULT();
    TNQ_INFO(ctx, "TNQ Current Role is %d", ctx.work.CompWorkMode);
    TNQ_InitHaPartnerInfo(ctx);
    const Result result = TNQ_ProcPoolAlloc(ctx);

    // The timers start even if the pools failed. As the order can then be repeated,
    // TNQ_StartFlowReleaseTimer may meet its own timer still running, which it only logs.
    TNQ_StartFlowReleaseTimer(ctx);
    TNQ_StartLogStatisticTimer(ctx);
    TNQ_SLSPM_StartAllStaticWalkTimer(ctx);
    ctx.work.HadStartWork = result == TNQ_OK;
    return result;
}

// ---- Promotion ----

// A standby that never had a batch backup has no pools, and takes the half that no first master uses.
void TNQ_ReInitResPoolForPromptPrimary(TNQ_LOCAL_S& ctx) {
    // The pool for cross-connects stands for the whole set: a nonzero id means that a batch backup
    // has made the pools and settled the halves, and they must not be made again.
    if (ctx.lsps.pools.auiSelfPoolId.lspXc != 0) {
        TNQ_INFO(ctx, "The pool had created");
        return;
    }
    ctx.lsps.pools.ucSelfIndexRange = IndexHalf::Upper;
    // Here the partner's pools are tried only after the own ones succeed, unlike at the start of
    // work. The function returns nothing, so a failure shows only in the log.
    if (CreateOwnPools(ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave Create self index pool failed! ");
    } else if (CreatePartnerPools(ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave Create ha partner index pool failed! ");
    }
}

void StartInnerSmoothing(TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_HA_StartTnqInternalSmoothJob(ctx);
    TNQ_SLSPM_HA_StartSmoothWithTnq(ctx);
    TNQ_SLPPM_HA_StartRecoverAlarmJob(ctx);
    TNQ_StartInnerSmoothSession(ctx);
    TNQ_StartInnerSmoothBindingSid(ctx);
    TNQ_StartInnerSmoothAssociGrp(ctx);
}

// Only a master sends alarms, so these timers wait for the new role.
void ResumeAlarms(TNQ_LOCAL_S& ctx) {
    // The static LSP alarms and the general ones have separate stores and separate timers. Each
    // timer is created only if its store holds something to send.
    if (TNQ_SLSPM_HasAlarms(ctx)) {
        TNQ_INFO(ctx, "Create alarm timer.");
        TNQ_SLSPM_CreateAlarmTimer(ctx);
    }
    if (!ctx.diag.alarms.raised.Empty()) {
        TNQ_INFO(ctx, "Create alarm timer.");
        TNQ_CreateAlarmTimer(ctx);
    }
}

// Turns a standby into a master, step by step. A step that fails ends the function without undoing
// the earlier ones: subscriptions, deleted jobs and started timers stay as they are, and
// TNQ_HA_ProcPromptPrimaryMsg sets the master role all the same.
Result TakeOver(TNQ_LOCAL_S& ctx) {
    TNQ_ClearPartnerTnqInfo(ctx);
    TNQ_SubscribeAllComp(ctx);
    ForgetBackupState(ctx);
    // Matches what TNQ_InitHaPartnerInfo gives a board that starts as master: its partner is now
    // the backup.
    ctx.peers.partner.type = CompType::BackupTnq;
    TNQ_RunSockCmptFsm(SockCompInput::Promoted, ctx);
    TNQ_DelJobByKey(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_UPDATE_STALE, ctx), ctx);
    TNQ_SlaveStartGiveUpMarkedInSegs(ctx);
    ctx.tunnels.mayNameGroupsWithoutMembership = true;

    TNQ_ReInitResPoolForPromptPrimary(ctx);
    if (Result result = CreatePartnerPools(ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave Create ha partner index pool failed! ");
        return result;
    }

    // The pending mark is cleared together with the start of the job, so a later promotion does
    // not start the same deletion again.
    if (ctx.config.uiGlobalBfdDelPending) {
        TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_DELETE_CRC_BFD, ctx), ctx);
        ctx.config.uiGlobalBfdDelPending = false;
    }
    TNQ_SLSPM_StartBiSlspWalkTimer(ctx);
    TNQ_SLSPM_StartStaticCrLspWalkTimer(ctx);
    TNQ_SLSPM_StartRingWalkTimer(ctx);
    StartInnerSmoothing(ctx);

    // The role must change before ResumeAlarms below, since the alarm timers belong to a master.
    // The inner smoothing above is still started under the old role.
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    TNQ_RelinkSrhSidsOfNewMaster(ctx);
    ResumeAlarms(ctx);
    if (TNQ_BAS_KOT_IsSupportSoftreset(ctx)) {
        OpenBackupDb(ctx);
        TNQ_BAS_KOT_ResetTableRecoveryState(ctx);
    }
    // If the performance library can't be told of the new role, the three jobs below are not
    // started and the promotion returns TNQ_ERR.
    if (PM_HAStateNotify(PM_HA_MASTER, ctx.peers.performanceLib) != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to notify pm with the component ha state when prompting primary.");
        return TNQ_ERR;
    }
    TNQ_StartSelfPingDelWlJob(ctx);
    TNQ_StartSelfPingPktSendJob(ctx);
    TNQ_StartCheckRingReadyJob(ctx);
    return TNQ_OK;
}

Result TNQ_ProcPromptPrimaryMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    ctx.self.SemAgentPid = YAX_MsgSendCidGet(message);
    // An order to a board that is not a standby is answered with success and changes nothing here,
    // so the platform can repeat it.
    if (!TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "TNQ HA state primary while receiving PROMPT_PRIMARY msg.");
        return Answer(MSG_HA_PROMPT_PRIMARY, TNQ_OK, ctx);
    }
    // The answer goes out before the takeover begins. It says that the order was accepted, and a
    // failure inside TakeOver shows only in the return value and the logs.
    if (Result sent = Answer(MSG_HA_PROMPT_PRIMARY, TNQ_OK, ctx); sent != TNQ_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::Platform, "TNQ send PROMPT_PRIMARY response msg failed[uiRet 0x%x]", sent);
        return sent;
    }
    return TakeOver(ctx);
}

// Used while a demotion is still releasing objects. The order fails whether or not the refusal
// could be sent, so the result is TNQ_ERR in both cases.
Result RefusePromotion(TNQ_LOCAL_S& ctx) {
    DRU_EventLog(ctx.self.TnqCid, kPromotionRefusedLogId, "%s%x", "TNQ", ctx.self.TnqCid);
    TNQ_ERROR(ctx, "TNQ can not process the prompt because this master change to slave");
    if (Result sent = Answer(MSG_HA_PROMPT_PRIMARY, TNQ_ERR, ctx); sent != TNQ_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::Platform, "TNQ send PROMPT_PRIMARY response msg failed,[uiRet = 0x%x]", sent);
    }
    return TNQ_ERR;
}

// ---- Demotion and stop ----

enum class Verification { Stop, Keep };
// A demoted board still reads its configuration to the end; one that stops work does not.
enum class ConfigRestore { Stop, Keep };

// Clears timers and jobs ahead of the job that releases the objects. A demotion keeps the verify
// timer and the configuration restore, a stop of work ends both. The batch backup timer is stopped
// in either case.
void TNQ_RelAllResource(Verification verification, ConfigRestore restore, TNQ_LOCAL_S& ctx) {
    if (verification == Verification::Stop) TNQ_StopTimer(ctx.timers.verify, ctx);
    TNQ_StopTimer(ctx.timers.batchBackup, ctx);
    if (restore == ConfigRestore::Keep) {
        TNQ_DelAllJobCbButConfigRestore(ctx);
    } else {
        TNQ_DelAllJobCb(ctx);
    }
    // The TE links that a batch delete has marked must still go, whatever becomes of the board.
    TNQ_ResumeBatchDeleteTelink(ctx);
}

Result TNQ_Master2Slave(TNQ_LOCAL_S& ctx) {
    // While still the master: a release in slices ends with its board's role.
    TNQ_SLSPM_FinishAllRingReleases(ctx);
    // While this is set, TNQ_HA_ProcPromptPrimaryMsg refuses a promotion, so no takeover can start
    // on objects that are being released.
    ctx.work.DoingMaster2Slave = true;
    ForgetBackupState(ctx);
    TNQ_EndTrackSource(ctx);
    TNQ_UnSubscribeAllComp(ctx);
    TNQ_ClearAllCompInfo(ctx);
    TNQ_RelAllResource(Verification::Keep, ConfigRestore::Keep, ctx);
    // Has to follow TNQ_RelAllResource, which deletes the existing jobs and would take this one
    // along.
    const Result started = TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_STOP_PRIMARY, ctx), ctx);
    // The mark outlives this function if the job was started. If it was not, no release is running
    // and a promotion need not be refused.
    ctx.work.DoingMaster2Slave = started == TNQ_OK;
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    return started == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

Result TNQ_ProcStopPrimaryMsg(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Process stop primary msg from SEM.");
    Result result = TNQ_OK;
    // A board that is already a standby logs the order as an error but answers it with success,
    // since the wanted state is reached.
    if (TNQ_IsStandby(ctx)) {
        TNQ_LAST_ERROR(ctx, ErrorType::Platform, "I am slave already now");
    } else {
        result = TNQ_Master2Slave(ctx);
    }
    // This answer waits only for the start of the release job, not for its end. Stop of work
    // differs: there the job itself sends the answer.
    Answer(MSG_HA_STOP_PRIMARY, result, ctx);
    return result;
}

}  // namespace

// StartWork runs to its end before the answer is sent, as its result is an argument of the call.
// What is returned is the outcome of the sending: a failed start whose answer got through returns
// TNQ_OK.
Result TNQ_ProcHaStartWorkMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const Result sent = Answer(MSG_HA_START_WORK, StartWork(message, ctx), ctx);
    if (sent != TNQ_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Platform, Interface::HaControl, MSG_HA_START_WORK,
                       "Send start work response msg failed.[uiRet = 0x%x]", sent);
    }
    return sent;
}

Result TNQ_HA_ProcPromptPrimaryMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_LogHaEvent("prompt primary", ctx);
    TNQ_INFO(ctx, "TNQ process MSG_HA_PROMPT_PRIMARY msg from SEM!");
    // Tested before any state is touched, so a refused promotion leaves the demotion undisturbed.
    if (ctx.work.DoingMaster2Slave) return RefusePromotion(ctx);

    ctx.work.PromptPrimary = true;
    ctx.fes.FesTableState = fesi::kTableSmoothing;
    const Result result = TNQ_ProcPromptPrimaryMsg(message, ctx);
    // The platform counts this instance as the master even if a step failed.
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    // Marks the smoothing and starts the timer for the producers' state, as TakeRole does for a
    // board that begins as master. It is done after a failed takeover too, because the role is
    // master by then.
    TNQ_SetTemAndRsvpSmoothState(ctx);
    TNQ_CreateProducersCompStateTimer(ctx);
    return result;
}

Result TNQ_HA_ProcStopPrimaryMsg(const YAX_MSG_S&, TNQ_LOCAL_S& ctx) {
    TNQ_LogHaEvent("stop primary", ctx);
    TNQ_INFO(ctx, "TNQ process MSG_HA_STOP_PRIMARY msg from SEM!");
    return TNQ_ProcStopPrimaryMsg(ctx);
}

Result TNQ_ProcStopWorkMsg(const YAX_MSG_S&, TNQ_LOCAL_S& ctx) {
    // A repeat during the release gets no answer of its own, because the running job will send
    // one. Once the state is Stopped no job is left to do so, and the repeat is answered at once.
    if (ctx.work.StopWorkState == StopWork::Stopping) return TNQ_OK;
    if (ctx.work.StopWorkState == StopWork::Stopped) {
        Answer(MSG_HA_STOP_WORK, TNQ_OK, ctx);
        return TNQ_OK;
    }

    ctx.work.StopWorkState = StopWork::Stopping;
    TNQ_EndTrackSource(ctx);
    TNQ_DestroyZobanResPool(ctx);
    // Comes before the start of the job below, which would otherwise be deleted with the rest.
    TNQ_RelAllResource(Verification::Stop, ConfigRestore::Stop, ctx);
    // The job answers once it has released everything.
    const Result started = TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_STOP_WORK, ctx), ctx);
    // With no job running, nobody else would answer, so the failure is reported from here.
    if (started != TNQ_OK) {
        Answer(MSG_HA_STOP_WORK, TNQ_ERR, ctx);
        ctx.work.StopWorkState = StopWork::Stopped;
    }
    return started;
}
