// Smoothing with the TP OAM agent GTPOAM. After it restarts or loses its state it asks for its sessions again:
// TNQ answers, sends BATCH_UPDATE_BEGIN, then every registered tunnel and egress OAM in batch updates, then
// BATCH_UPDATE_END. GTPOAM answers the begin and the end; each answer must match what is outstanding.
//
// A begin answered with a code other than 0 says that GTPOAM is smoothing already: the round ends there, in
// INIT, though the log names FINISHED, and waits for GTPOAM's next request.
#include "channels/gtpoami_codec.h"
#include "ha/active_smoothing.h"
#include "ha/server_smoothing.h"
#include "liveness/bfd.h"

using namespace gtpoami;

namespace {

// Stands in the code until the answer is decoded. It must differ from 0, which means acceptance.
constexpr uint32_t kCodeUnset = 11;

void Change(GtpoamPeer& gtpoam, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx) {
    TNQ_ChangeActiveSmoothState(gtpoam, SmoothSide::P2p, state, ctx);
}

// Gives three outcomes: TNQ_OK for code 0, TNQ_ERR_MSG_LENGTH for an answer that cannot be
// decoded, which leaves the state alone, and TNQ_ERR for any other code, which also puts the peer
// back to INIT.
Result TNQ_CheckGtpoamSmoothReturnCode(Bytes message, TNQ_LOCAL_S& ctx) {
    uint32_t code = kCodeUnset;
    if (TNQ_DecMsgGtpoamSmoothAck(message, code, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "decode tpoam smooth begin ack msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (code == 0) return TNQ_OK;
    GtpoamPeer& gtpoam = ctx.peers.gtpoam;
    TNQ_GTPOAMI_ERROR(ctx, ErrorType::Smooth, MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN,
                      "tpoam is doing smooth,no need smth with bfd");
    // Must come before the state is set, since it reads ucSmoothState as the state being left.
    TNQ_LogActiveSmoothChange(gtpoam, gtpoam.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED, gtpoam.ucProcState,
                              TNQ_P2pReasonText(gtpoam.ucProcState), ctx);
    TNQ_SetSmoothState(gtpoam, ACTIVE_SMOOTH_STATE_INIT);
    TNQ_INFO(ctx, "tpoam smooth status change to %d", ACTIVE_SMOOTH_STATE_INIT);
    return TNQ_ERR;
}

}  // namespace

// Takes back what an earlier round still has queued: begin, data and end. Each cancel is tried
// even if the one before failed, and each failure has its own counter. Without a channel there is
// nothing to cancel.
void TNQ_ClearGtpoamSmthMsgAndTimer(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx) {
    const Channel channel = gtpoam.gtpoami;
    if (!channel) return;
    auto& failed = ctx.peers.gtpoamFailedCancels;
    // The pattern matches the begin as TNQ_ProcGtpoamSmoothReq sends it, kind Control and number
    // 0; if one changes, the other must too.
    if (!TNQ_CancelLike(channel, kOperBatchBegin, GtpoamiEntry{EntryKind::Control, 0}, ctx)) {
        ++failed.begin;
        TNQ_ERROR(ctx, "Qwixt cancel GTPOAM smth begin msg fail");
    }
    TNQ_GTPOAM_SMOOTH_ENTRY_S batch{};
    batch.uiKind = EntryKind::Batch;
    if (!TNQ_CancelLike(channel, kOperBatch, batch, ctx)) {
        ++failed.data;
        TNQ_ERROR(ctx, "Qwixt cancel GTPOAM smth data msg fail");
    }
    if (!TNQ_CancelLike(channel, kOperBatchEnd, GtpoamiEntry{EntryKind::Control, 0}, ctx)) {
        ++failed.end;
        TNQ_ERROR(ctx, "Qwixt cancel GTPOAM smth end msg fail");
    }
}

Result TNQ_ProcGtpoamCollect(Bytes message, TNQ_LOCAL_S& ctx) {
    Change(ctx.peers.gtpoam, ACTIVE_SMOOTH_STATE_INIT, ctx);
    TNQ_INFO(ctx, "Send collect producer ack message to gtpoam.");
    // The answer repeats the request's transaction number, so that GTPOAM can pair the two.
    TNQ_SendGtpoamHeaderMsg(kOperCollectAnswer, EntryKind::Answer, Load<GTPOAMI_MSG_HEADER_S>(message).uiTransNum, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGtpoamSmoothReq(Bytes message, TNQ_LOCAL_S& ctx) {
    GtpoamPeer& gtpoam = ctx.peers.gtpoam;
    TNQ_SendGtpoamHeaderMsg(kOperSmoothAnswer, EntryKind::Answer, Load<GTPOAMI_MSG_HEADER_S>(message).uiTransNum, ctx);
    // Has to run before the new begin is sent: the cancel matches on operation and kind, and would
    // take the new begin along with the old one.
    TNQ_ClearGtpoamSmthMsgAndTimer(gtpoam, ctx);
    TNQ_INFO(ctx, "Send smooth begin message to tpoam.");
    TNQ_SendGtpoamHeaderMsg(kOperBatchBegin, EntryKind::Control, 0, ctx);
    // Moves the peer into START, the one state in which TNQ_ProcGtpoamSmoothBgnAck accepts an
    // answer.
    TNQ_StartActiveSmoothing(gtpoam, SmoothSide::P2p, SmoothReason::Smooth, ctx);
    TNQ_INFO(ctx, "tpoam smooth status change to %d", ACTIVE_SMOOTH_STATE_START);
    return TNQ_OK;
}

Result TNQ_ProcGtpoamSmoothBgnAck(Bytes message, TNQ_LOCAL_S& ctx) {
    GtpoamPeer& gtpoam = ctx.peers.gtpoam;
    if (gtpoam.ucSmoothState != ACTIVE_SMOOTH_STATE_START) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::WrongHaState, MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN,
                          "Smth state(%d) is err while proc tpoam Smth begin ack.", Raw(gtpoam.ucSmoothState));
        return TNQ_ERR;
    }
    if (TNQ_VerifyGtpoamiSmoothMsg(kOperBatchBegin, ctx) != TNQ_OK) return TNQ_ERR;
    if (Result result = TNQ_CheckGtpoamSmoothReturnCode(message, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Can not start smooth with tpoam");
        return result;
    }
    TNQ_INFO(ctx, "tpoam smooth status change to %d", ACTIVE_SMOOTH_STATE_DOING);
    // Entering DOING before the data is sent means that a repeated begin answer fails the state
    // check above and does not start the data twice.
    Change(gtpoam, ACTIVE_SMOOTH_STATE_DOING, ctx);
    TNQ_SetVeriBeginTime(gtpoam, ctx);
    TNQ_SmoothDataWithGtpoam(gtpoam, ctx);
    return TNQ_OK;
}

// Closes the round. An answer in a state other than END, one that cannot be decoded, or one that
// fails verification returns early and leaves the state as it was.
Result TNQ_ProcGtpoamSmoothEndAck(Bytes message, TNQ_LOCAL_S& ctx) {
    GtpoamPeer& gtpoam = ctx.peers.gtpoam;
    if (gtpoam.ucSmoothState != ACTIVE_SMOOTH_STATE_END) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::WrongHaState, MSG_GTPOAMI_TYPE_BATCH_UPDATE_END,
                          "smooth state is err while processing tpoam smooth end ack.");
        return TNQ_ERR;
    }
    uint32_t code = kCodeUnset;
    if (TNQ_DecMsgGtpoamSmoothAck(message, code, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "decode tpoami smooth end ack msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (TNQ_VerifyGtpoamiSmoothMsg(kOperBatchEnd, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_SetVeriEndTime(gtpoam, ctx);
    Change(gtpoam, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    // Cleared after the change of state, so the reason for the round is still in place while
    // Change runs.
    gtpoam.ucProcState = SmoothReason::None;
    TNQ_INFO(ctx, "Gtpoam smooth status change to %d", ACTIVE_SMOOTH_STATE_FINISHED);
    return TNQ_OK;
}
