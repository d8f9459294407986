// How the master fills a standby. HaState goes round as the standby answers:
//
//     None -> NewBackup -> StartSent -> BatchRunning -> EndSent -> RealTime
//                              ^                                      |
//                              +------------- VerifySent <------------+
//
// A verification is nothing but the same batch again. The partner record's ucProcState says which of the
// two a batch is, for only the first ends with the word to the platform that the standby is ready.
#include "frame/dispatch.h"
#include "frame/timers.h"
#include "ha/active_smoothing.h"
#include "ha/backup_channel.h"
#include "ha/backup_send.h"
#include "ha/master.h"
#include "liveness/bfd.h"
#include "selfping/socket.h"
#include "slspm/static_lsp.h"
#include "store/index_pool.h"
#include "store/smoothing.h"
#include "zok/dru.h"

namespace {

// The causes 0, 1 and 2 are accepted; PrepareForStandby refuses an announcement from 3 upwards.
constexpr uint32_t kLastBackupCause = 2;

// The longest that a batch waits for the clients' smoothing.
constexpr uint32_t kBatchDelayMs = 120'000;

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added one. A value outside the enumeration falls through to INVALIDSTATE.
const char* SmoothStateText(TNQ_HA_SMOOTH_STATE_E state) {
    switch (state) {
        case SmoothReason::None: return "NORMAL";
        case SmoothReason::Smooth: return "BATCHBACKUP_DOING";
        case SmoothReason::Verification: return "VERIFY_DOING";
        case SmoothReason::Aging: return "AGING_DOING";
    }
    return "INVALIDSTATE";
}

// Everything that can fail about an announcement. The standby is taken on only after this.
Result PrepareForStandby(const YAX_MSG_S& message, uint32_t& cid, TNQ_LOCAL_S& ctx) {
    // The steps run from cheap to lasting: both fields of the message are read and checked before
    // the pool is made, so a message that is refused for its contents creates no pool.
    if (ZOK_RESULT result = BEQ_GetBackupCompCid(message, cid); result != ZOK_OK) {
        ++ctx.ha.refusals.unreadableCid;
        TNQ_LAST_ERROR(ctx, ErrorType::Platform, "Get backup component CID failed, [uiDruRet = 0x%x]", result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Get backup component CID =0x%x!", cid);

    uint32_t cause = 0;
    if (ZOK_RESULT result = BEQ_GetNewBackupCause(message, cause); result != ZOK_OK) {
        ++ctx.ha.refusals.unreadableCause;
        TNQ_LAST_ERROR(ctx, ErrorType::Platform, "Get new backup cause failed,[uiDruRet = 0x%x]", result);
        return TNQ_ERR;
    }
    if (cause > kLastBackupCause) {
        TNQ_LAST_ERROR(ctx, ErrorType::Platform, "Invalid BackupCause: %u", cause);
        return TNQ_ERR;
    }

    const Result result = TNQ_CreateIndexPool(TNQ_GetHapResPoolRange(ctx), ctx.lsps.pools.auiHapPoolId, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Master create index pool failed! ");
    return result;
}

// The end of the last client's aging starts the batch; the timer is for a client that never gets there.
void DelayBatch(TNQ_LOCAL_S& ctx) {
    // A timer that already runs serves as well as a new one. When none can be started, that is
    // counted and logged but not reported to the caller, so the standby stays accepted and the
    // batch then hangs on the end of aging alone.
    const TimerStart start = TNQ_StartOnceTimer(ctx.timers.batchBackup, TimerType::BatchBackup, kBatchDelayMs, ctx);
    if (start == TimerStart::Started || start == TimerStart::AlreadyRunning) return;
    ++ctx.ha.refusals.noDelayTimer;
    TNQ_LAST_ERROR(ctx, ErrorType::TimerInstance, "Create once end Timer Failed when proc new backup");
}

// The result is TNQ_OK because a late or repeated answer is no failure of the exchange: it is
// counted and logged, and HaState stays as it is.
Result IgnoreAnswer(TNQHAI_MSG_TYPE_E type, uint32_t& count, const char* text, TNQ_LOCAL_S& ctx) {
    ++count;
    TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Tnqhai, type, "%s", text);
    return TNQ_OK;
}

// Only the header is compared. The value must be the one that belongs to the request: the start
// answer is checked against this board's own index range, the end and verification answers against
// 0.
bool Answers(Bytes message, BackupOper request, uint32_t value, TNQ_LOCAL_S& ctx) {
    return TNQ_VerifyBBHeaderAckMsg(Load<TNQHAI_MSG_HEADER_S>(message), value, HaiKind::Header, request, ctx) == TNQ_OK;
}

}  // namespace

// Aging has no word of its own here and reads "NONE", unlike in SmoothStateText, which tells it
// apart.
const char* TNQ_ParseHaSmoothReasonString(SmoothReason reason) {
    if (reason == SmoothReason::Smooth) return "smooth";
    return reason == SmoothReason::Verification ? "verification" : "NONE";
}

// The old state is taken on trust from the caller and serves the log only. It is passed by value,
// so a caller may hand in partner.ucProcState itself, although that field is overwritten first.
void TNQ_ChangeHaSmoothState(TNQ_HA_SMOOTH_STATE_E from, TNQ_HA_SMOOTH_STATE_E to, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    partner.ucProcState = to;
    partner.lastChangeTick = KEW_GetCpuTick();

    // Both names follow from this board's role, so the same change is logged with the names
    // swapped on the other board.
    const char* ownName = TNQ_IsMaster(ctx) ? "MASTER_TNQ" : "SLAVE_TNQ";
    const char* partnerName = TNQ_IsMaster(ctx) ? "SLAVE_TNQ" : "MASTER_TNQ";
    const char* reason = TNQ_ParseHaSmoothReasonString(to);
    TNQ_INFO(ctx, "The smooth state was changed from %s to %s. (DesCompName=%s,SmoothReason=%s)", SmoothStateText(from),
             SmoothStateText(to), partnerName, reason);
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_SMOOTH_STATE, "%s%s%s%x%s%x%s", SmoothStateText(from), SmoothStateText(to),
                ownName, ctx.self.TnqCid, partnerName, partner.cid, reason);
}

Result TNQ_ProcHaNewBackup(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    // The acknowledgement goes out before any check, so an announcement that is refused or ignored
    // below has been acknowledged too.
    BEQ_SendNewBackupAck(message);
    if (TNQ_IsStandby(ctx)) {
        ++ctx.ha.refusals.newBackupOnStandby;
        TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState, "I'm slave, donot process new backup msg");
        return TNQ_ERR;
    }
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    // Both conditions are needed to call the announcement a repeat; with no partner CID it is
    // handled as a new standby. In RealTime the batch is over, so the word that the standby is
    // ready is given again. During a first batch nothing is sent here, since TNQ_ProcHaBBEndAck
    // does it at the end.
    if (ctx.ha.HaState != HaState::None && partner.cid != 0) {
        if (ctx.ha.HaState == HaState::RealTime) TNQ_SendBackupReadyToSEM(TNQ_OK, ctx);
        TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState,
                       "Slave TNQ is exist, and no need to process MSG_HA_NEW_BACKUP msg.");
        return TNQ_OK;
    }

    uint32_t cid = 0;
    const Result result = PrepareForStandby(message, cid, ctx);
    const bool accepted = result == TNQ_OK;
    // The CID goes through a local variable because preparation can still fail after reading it,
    // for instance on cause 3. A failure clears the CID and puts HaState back to None, so the next
    // announcement is not mistaken for a repeat.
    partner.cid = accepted ? cid : 0;
    partner.partnerState = accepted ? HA_PARTNER_STATE_AVAILABLE : HA_PARTNER_STATE_UNAVAILABLE;
    TNQ_SetHaState(accepted ? HaState::NewBackup : HaState::None, ctx);
    if (!accepted) return result;
    // What was owed before this standby was taken on is dropped here, ahead of any batch, because
    // TNQ_ProcHaBBStartAck sends whatever is still owed.
    TNQ_SLSPM_ForgetIfJobEndsOwed(ctx);
    TNQ_HA_ForgetBatchTaskEndsOwed(ctx);

    TNQ_RunSockCmptFsm(SockCompInput::NewBackup, ctx);
    // DelayBatch leaves HaState at NewBackup and limits the wait to 120000 ms, two minutes.
    if (TNQ_CheckTnqiSmthStatus(ctx) != TNQ_OK) {
        DelayBatch(ctx);
    } else {
        TNQ_StartBatchBackup(ctx);
    }
    TNQ_INFO(ctx, "proc MSG_HA_NEW_BACKUP message success!");
    return TNQ_OK;
}

Result TNQ_ProcHaBBStartAck(Bytes message, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.HaState != HaState::StartSent) {
        return IgnoreAnswer(MSG_TNQHAI_BATCH_UPDATE_START, ctx.ha.refusals.untimelyStartAnswers,
                            "HA state isnot waiting for BB Start ACK, no need to process.", ctx);
    }
    // An answer that does not fit returns before anything is changed, so HaState stays StartSent
    // and a fitting answer can still be taken.
    if (!Answers(message, TNQ_BB_START, Raw(ctx.lsps.pools.ucSelfIndexRange), ctx)) return TNQ_ERR;

    TNQ_SetHaState(HaState::BatchRunning, ctx);
    ctx.ha.batchStartTick = ctx.ha.haStateTick;
    // The batch carries the data again, so a gap noted earlier no longer counts. Left set, it
    // would make TNQ_ProcHaVerifyRequestAck ask for one more verification.
    ctx.ha.standbyHasGap = false;
    // A reason that is already set, such as Verification, is kept. With None this is the first
    // batch and it becomes Smooth, which is what TNQ_ProcHaBBEndAck later looks for.
    const SmoothReason reason = ctx.peers.partner.ucProcState;
    TNQ_ChangeHaSmoothState(SmoothReason::None, reason == SmoothReason::None ? SmoothReason::Smooth : reason, ctx);

    // The ends that are owed go out once the standby has agreed to the start, and ahead of the
    // first batch message.
    TNQ_SLSPM_SendIfJobEndsOwed(ctx);
    TNQ_HA_SendBatchTaskEndsOwed(ctx);
    TNQ_INFO(ctx, "Send batch backup message to standby.");
    TNQ_SendTnqhaiBBMsg(ctx);
    return TNQ_OK;
}

Result TNQ_ProcHaBBEndAck(Bytes message, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.HaState != HaState::EndSent) {
        return IgnoreAnswer(MSG_TNQHAI_BATCH_UPDATE_END, ctx.ha.refusals.untimelyEndAnswers,
                            "HA state isnot waiting for BB End ACK, no need to process!", ctx);
    }
    if (!Answers(message, TNQ_BB_END, 0, ctx)) return TNQ_ERR;

    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    // This has to be read before the state is reset to None below. After a verification the
    // platform is told nothing, as it heard of this standby at the end of the first batch.
    if (partner.ucProcState == SmoothReason::Smooth) {
        TNQ_SendBackupReadyToSEM(TNQ_OK, ctx);
        TNQ_DeleteTimer(ctx.timers.healthBatchBackup, ctx);
    }
    TNQ_SetVeriEndTime(partner, ctx);
    TNQ_SetHaState(HaState::RealTime, ctx);
    ctx.ha.batchStage = Raw(BatchStage::Done);
    TNQ_ChangeHaSmoothState(partner.ucProcState, SmoothReason::None, ctx);
    return TNQ_OK;
}

Result TNQ_ProcHaVerifyRequestAck(Bytes message, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.HaState != HaState::VerifySent) {
        return IgnoreAnswer(MSG_TNQHAI_VERIFICATION_REQUEST, ctx.ha.refusals.untimelyVerifyAnswers,
                            "HA state is not waiting for verify request ACK, no need to process!", ctx);
    }
    if (!Answers(message, TNQ_HAI_VERIFY_REQUEST, 0, ctx)) return TNQ_ERR;

    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    // An answer that fits the request may still decline it. Only TNQ_OK starts the batch; with
    // another result the master goes back to RealTime instead of waiting in VerifySent.
    const Result result = TNQ_DecHaiVerifyRequestAck(message, ctx);
    if (result == TNQ_OK) {
        // The sequence of sent batch messages is reset before the batch starts, so that the
        // repeated batch does not carry on the count of the one before.
        QWIXT_ResetSeqType(partner.channel, TNQHAI_SEQ_BATCH_SENT);
        TNQ_StartBatchBackup(ctx);
        return TNQ_OK;
    }

    TNQ_SetHaState(HaState::RealTime, ctx);
    // No batch follows, so the reason is withdrawn; otherwise the next start answer would find it
    // and keep it. The gap flag below is cleared as it is read, so one noted gap leads to one new
    // request at most.
    partner.ucProcState = SmoothReason::None;
    // The report of a gap crossed the request. The answer to it has made the standby willing since.
    if (std::exchange(ctx.ha.standbyHasGap, false)) TNQ_SendHaiVerifyReqMsg(partner, ctx);
    // The caller gets the result of the declined request even when a new request has just been
    // sent.
    return result;
}
