// An agent's service state, the fast delete and the end of a blackout period.
//
// A TNQ that starts with nothing has no tables to confirm, so it tells each agent once to throw away what an
// earlier one left there. If the agent takes too long over it, what was downloaded meanwhile may have gone
// too, and both tables are sent again.
#include "client/send.h"
#include "display/black_box.h"
#include "fes/download.h"
#include "fes/handlers.h"
#include "frame/peer_timers.h"
#include "frame/timers.h"
#include "ha/fes_smoothing.h"
#include "kot/kot.h"

namespace {

// Fast delete is a small state machine kept in each agent's ucFastDelState. An in-service report
// moves it from None to Running and starts a timer; an out-of-service report or the agent's end
// message moves it to Finished and removes the timer. An end message that finds it TimedOut starts
// a resynchronisation of both tables instead. No handler here sets it back to None, so repeated
// in-service reports do not repeat the delete. The end of a blackout period is separate and works
// on the shared configuration, not on the agent's state.
constexpr Result kWrongServiceTlv = 1;

// An empty result means a TLV of another type. The caller reports that with its own code, apart
// from the length error it gives when there is no usable TLV.
std::optional<uint8_t> TNQ_TlvDecodeFesServiceState(const Tlv& tlv) {
    if (tlv.type != TLV_FESI_SERVICE_STATE) return std::nullopt;
    return tlv.As<fesi::Service>().state;
}

void StartFastDeleteIfFresh(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // Recovered data or a set PromptPrimary rules the delete out, because the agent's entries may
    // then still be wanted.
    if (TNQ_COR_KOT_HasRecoveredAnything(ctx) || ctx.work.PromptPrimary) return;
    // Finished and TimedOut block a new delete just as Running does.
    if (fes.ucFastDelState != FastDelState::None || !ctx.config.uiFesFastDelFlag) return;

    TNQ_SendFesiFastDelMsg(fes.channel, ctx);
    fes.ucFastDelState = FastDelState::Running;
    TNQ_CreateFesFastDelTimer(fes, ctx);
    TNQ_ERROR(ctx, "[FesFastDel]Proc fes fast del.");
}

void AbandonFastDelete(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // TimedOut is left as it is, so that a late end message still leads to the tables being sent
    // again.
    if (fes.ucFastDelState != FastDelState::Running) return;
    fes.ucFastDelState = FastDelState::Finished;
    TNQ_DelFesFastDelTimer(fes, ctx);
    TNQ_ERROR(ctx, "[FesFastDel]Recv fes unavailable, finish fes fast del.");
}

void TNQ_RecvFastDelAfterTimeout(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // A resynchronisation that is already in progress sends the tables anyway. The test is made
    // once, ahead of the loop, and so decides for both tables together.
    if (fes.ucProcState != SmoothReason::None) {
        TNQ_ERROR(ctx, "[FesFastDel]No need to begin smooth.");
        return;
    }
    TNQ_ERROR(ctx, "[FesFastDel]Recv fast del after timeout, send smooth begin message to fes.");
    for (const uint16_t tableId : {FESI_TABLE_P2P, FESI_TABLE_P2MP}) {
        // The begin message is sent before the smoothing starts, the same order as for a table
        // subscription.
        TNQ_SendFesiMsg(fes.channel, fesi::kOperSmoothBegin, tableId, ctx);
        TNQ_StartActiveSmoothing(fes, TNQ_SideOfFesTable(tableId), SmoothReason::Smooth, ctx);
    }
    TNQ_INFO(ctx, "[FesFastDel]FES smooth state change to %d, proc state change to %d.", fes.ucSmoothState,
             Raw(fes.ucProcState));
}

void TNQ_ReceiveBlackoutOverRecordBlackBox(TNQ_LOCAL_S& ctx) {
    BlackBoxText text;
    text.Append("Type: %s, Event: %s\r\n", "TNQ BLACKOUT END", "RECEIVE");
    TNQ_RecoredBlackBox({BlackBoxMsgType::Fes, BlackBoxDirection::Receive}, BlackBoxEvent::Update, text, ctx);
}

}  // namespace

Result TNQ_RecvFesServiceState(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const auto tlv = message.FirstTlv(sizeof(fesi::Service::state));
    if (!tlv) return TNQ_ERR_MSG_LENGTH;
    const auto state = TNQ_TlvDecodeFesServiceState(*tlv);
    if (!state) {
        TNQ_ERROR(ctx, "FES service state notify msg tlv error");
        return kWrongServiceTlv;
    }

    TNQ_INFO(ctx, "FES notify service state:%d", *state);
    // Runs for every decoded value, even one that the switch below rejects, and before any fast
    // delete is sent. An invalid value is only logged there, and the message still counts as
    // processed.
    TNQ_ProcFesServiceState(message.Request(), *state, fes, ctx);
    switch (*state) {
        case fesi::kInService: StartFastDeleteIfFresh(fes, ctx); break;
        case fesi::kOutOfService: AbandonFastDelete(fes, ctx); break;
        default: TNQ_ERROR(ctx, "[FesFastDel]Invalid FES service state type.");
    }
    return TNQ_OK;
}

Result TNQ_RecvFesFastDelAck(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const TNQ_FES_REQ_INFO_S answer = message.Request();
    // A mismatch is logged and nothing more. The acknowledgement does not touch ucFastDelState
    // either way; only the end message completes the delete.
    if (Result result = TNQ_VerifyFesiTransNum(fes.channel, answer, fesi::kOperQuickDelete, ctx); result != TNQ_OK) {
        TNQ_FESI_ERROR(ctx, ErrorType::Smooth,
                       "Verify fes fast del ack msg TransNum failed,[uiRet = 0x%x, table_id = 0x%x]", result,
                       answer.usTableId);
    }
    return TNQ_OK;
}

Result TNQ_RecvFesFastDelEnd(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // Answered first and in every state, so the agent gets its acknowledgement even if the end was
    // late or not expected.
    TNQ_SendFesiFastDelEndAckMsg(message.header, fes.channel, ctx);
    if (fes.ucFastDelState == FastDelState::TimedOut) {
        TNQ_RecvFastDelAfterTimeout(fes, ctx);
    } else {
        fes.ucFastDelState = FastDelState::Finished;
    }
    TNQ_DelFesFastDelTimer(fes, ctx);
    return TNQ_OK;
}

// The first agent to say so ends the period for all.
Result TNQ_RecvFesBlackoutPeriodOverNotify(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // Reads and clears the flag in one step, so the notice on the TEM channel goes out once. A
    // second agent reporting the end finds false and skips this block, but is still recorded and
    // answered below.
    if (std::exchange(ctx.config.fesPatchLoading, false)) {
        TNQ_DEBUG(ctx, DebugLevel::Timer, "FES patch load state end, FES is available.");
        TNQ_SendTnqiNotifyPatchLoadMsg(ctx.peers.tem.channel, ctx);
    }
    TNQ_DeleteTimer(ctx.config.patchLoadTimer, ctx);
    TNQ_ReceiveBlackoutOverRecordBlackBox(ctx);
    TNQ_SendFesAckMsg(fes.channel, message.Request(), fesi::kAnswerBlackout, ctx);
    return TNQ_OK;
}
