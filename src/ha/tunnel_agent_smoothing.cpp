// Smoothing with the tunnel agent, which drives all of it. It has the component announce itself as a producer,
// and asks for the tunnels of one class and address family at a time. A new request abandons the pass that is under
// way. A report of misorder only ends it: the agent asks again when it wants to.
#include "ha/tunnel_agent_smoothing.h"

#include "display/black_box.h"
#include "frame/verification.h"
#include "ha/active_smoothing.h"
#include "resource/tunnel_agent_codec.h"

using namespace tnlmi;

// Reports an error on the agent's interface with the type of the message that caused it. The
// format string and its values are passed on as they are.
#define MESSAGE_ERROR(ctx, type, message, ...) \
    TNQ_PEER_ERROR(ctx, type, Interface::Tnlmi, (message).header.ucMsgType, __VA_ARGS__)

namespace {

constexpr Result kProducerEndFailed = 1;

// The half of the agent's record that a class goes by.
struct Side {
    // SideOf fills this with references into the agent's record, so writing state or reason
    // through a Side changes the record itself. A Side must not outlive the record it was made
    // from.
    SmoothSide which;
    ACTIVE_SMOOTH_STATE_E& state;
    SmoothReason& reason;
};

// Only TNLMI_CLASS_P2MP leads to the P2MP half; every other class falls to the P2P half. Callers
// that must turn away other classes check them before they come here.
Side SideOf(uint16_t classId, TNQ_COMP_INFO_S& tnlm) {
    if (classId == TNLMI_CLASS_P2MP) return {SmoothSide::P2mp, tnlm.ucP2mpSmoothState, tnlm.ucProcP2mpState};
    return {SmoothSide::P2p, tnlm.ucSmoothState, tnlm.ucProcState};
}

// A verification is logged from the begin of the P2P pass to the end of the P2MP pass.

void TNQ_SetTnlmVeriBeginTime(TNQ_COMP_INFO_S& tnlm) {
    // The P2P reason has to be Verification, and a begin that is already marked is kept. The begin
    // answer of the later P2MP pass therefore does not overwrite the time at which the P2P pass
    // began.
    if (tnlm.ucProcState != SmoothReason::Verification || tnlm.ucVeriBeginMarked) return;
    if (tnlm.ucVeriSlot >= tnlm.astVeriBeginTime.size()) return;
    ZOK_GMT_SystimeGet(tnlm.astVeriBeginTime[tnlm.ucVeriSlot]);
    tnlm.ucVeriBeginMarked = true;
}

// Closes the log entry that TNQ_SetTnlmVeriBeginTime opened, and does nothing if none is open. It
// looks at the P2MP reason, so it must run before that reason is cleared.
void TNQ_SetTnlmVeriEndTime(TNQ_COMP_INFO_S& tnlm) {
    if (tnlm.ucProcP2mpState != SmoothReason::Verification || !tnlm.ucVeriBeginMarked) return;
    if (tnlm.ucVeriSlot >= tnlm.astVeriEndTime.size()) return;
    ZOK_GMT_SystimeGet(tnlm.astVeriEndTime[tnlm.ucVeriSlot]);
    // The slot flips between 0 and 1, so the last two verifications are kept. One logged in slot 0
    // leaves 0 ^ 1 = 1 for the next, and the one after that overwrites slot 0.
    tnlm.ucVeriSlot ^= 1;
    tnlm.ucVeriBeginMarked = false;
}

// False if the channel refused. Without a probe nothing is tried.
bool Cancel(uint32_t oper, Kind kind, const TnlmPass& pass, TNQ_LOCAL_S& ctx) {
    // The probe carries the pass, class and family included, next to the kind of entry.
    return TNQ_CancelLike(TNQ_CurrentTnlmChannel(ctx), oper, PassEntry{{kind}, pass}, ctx);
}

void TNQ_CancelClearTnlmSmthBeginMsg(const TnlmPass& pass, TNQ_LOCAL_S& ctx) {
    if (Cancel(kOperBatchBegin, Kind::Control, pass, ctx)) return;
    ++ctx.tunnelAgent.beginCancelFailures;
    TNQ_ERROR(ctx, "Qwixt cancel %s smth begin msg fail", "tnlm");
}

void TNQ_CancelClearTnlmSmthMsg(const TnlmPass& pass, TNQ_LOCAL_S& ctx) {
    // The data operation depends on the class, so it is worked out from the pass, as
    // TNQ_SmoothWithTnlm does when it sends. Begin and end have one operation for all classes.
    if (Cancel(BatchOper(pass.classId), Kind::Smoothing, pass, ctx)) return;
    ++ctx.tunnelAgent.dataCancelFailures;
    TNQ_ERROR(ctx, "Qwixt cancel %s smth data msg fail", "tnlm");
}

void TNQ_CancelClearTnlmSmthEndMsg(const TnlmPass& pass, TNQ_LOCAL_S& ctx) {
    if (!Cancel(kOperBatchEnd, Kind::Control, pass, ctx)) TNQ_ERROR(ctx, "Qwixt cancel %s smth end msg fail", "tnlm");
}

// Each of the three cancels reports its own failure and none stops the others, so a refused begin
// still lets data and end be tried.
void TNQ_ClearTnlmSmthMsgAndTimer(const TnlmPass& pass, TNQ_LOCAL_S& ctx) {
    TNQ_CancelClearTnlmSmthBeginMsg(pass, ctx);
    TNQ_CancelClearTnlmSmthMsg(pass, ctx);
    TNQ_CancelClearTnlmSmthEndMsg(pass, ctx);
}

// Queues the whole pass as one entry that starts at the tunnel stage. It is called once the agent
// has accepted the begin.
void TNQ_SmoothWithTnlm(const TnlmPass& pass, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send batch update message to %s.", "tnlm");
    // The start tick is taken only if the agent is of type Tnlm; for another type the old tick
    // stays.
    if (ctx.tunnelAgent.type == CompType::Tnlm) ctx.tunnelAgent.batchStartTick = KEW_GetCpuTick();
    const SmoothEntry batch{{{Kind::Smoothing}, pass}, {}, kStageTunnels};
    TNQ_ReliableSendTnlmiMsg(BatchOper(pass.classId), batch, QWIXT_NORMAL, ctx);
}

// One slot for each side: the comparison gives index 1 for P2MP and 0 for P2P. The slot comes back
// by reference, so callers set or empty it in place. It holds only the family, because the side
// already tells the class.
std::optional<Family>& DeferredVerification(SmoothSide side, TNQ_LOCAL_S& ctx) {
    return ctx.tunnelAgent.deferredVerifications[side == SmoothSide::P2mp];
}

// Starts a verification pass at once, whether it was just asked for or had been put off. The slot
// is emptied first, so the same request cannot start a second pass when this one ends.
Result StartVerification(const TnlmPass& pass, SmoothSide side, TNQ_LOCAL_S& ctx) {
    DeferredVerification(side, ctx).reset();
    // The old messages go before the new begin is sent. The begin has the same operation and pass
    // as the probe, so a cancel after the send could take it away.
    TNQ_ClearTnlmSmthMsgAndTimer(pass, ctx);
    TNQ_StartActiveSmoothing(ctx.peers.tnlm, side, SmoothReason::Verification, ctx);
    return TNQ_ReliableSendTnlmBatchUpdateBegin(pass, ctx);
}

void StartDeferredVerification(SmoothSide side, TNQ_LOCAL_S& ctx) {
    // The family is copied out, since StartVerification empties the slot. Without a waiting
    // request there is nothing to start.
    const std::optional<Family> family = DeferredVerification(side, ctx);
    if (!family) return;
    const uint16_t classId = side == SmoothSide::P2mp ? TNLMI_CLASS_P2MP : TNLMI_CLASS_P2P;
    TNQ_INFO(ctx, "Start the verification that %s asked for during the smooth, Classid(%d)", "tnlm", classId);
    StartVerification({classId, *family}, side, ctx);
}

// Sends one step of the producer exchange. The message has no data beyond its class, and the
// result is TNQ_OK once it has been handed over.
Result SendProducerMessage(uint32_t oper, uint16_t classId, TNQ_LOCAL_S& ctx) {
    TNQ_ReliableSendTnlmiMsg(oper, PassEntry{{Kind::Control}, {classId}}, QWIXT_URGENT, ctx);
    return TNQ_OK;
}

Result TNQ_ProcTnlmSeqMisOrder(const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    // The header names the producer, and the event the class of tunnels.
    if (!IsProducerClass(message.header.usClassId)) {
        ++ctx.tunnelAgent.badMisorderEvents;
        MESSAGE_ERROR(ctx, ErrorType::Smooth, message, "Classid(%d) is wrong when TNQ Proc TnlmSeqMisOrder msg",
                      Raw(message.header.usClassId));
        return TNQ_ERR;
    }
    MESSAGE_ERROR(ctx, ErrorType::Smooth, message, "Receive tnlm sequence misorder, [ClassID=%u],[SeqType=%u].",
                  Raw(message.header.usClassId), 0);
    const auto event = TNQ_DecMsgTnlmNotifyEventMsg(message, ctx);
    // The event tells which pass to cancel, so a message that cannot be decoded is not
    // acknowledged and leaves messages and state untouched.
    if (!event) {
        TNQ_ERROR(ctx, "Decode tnlm notify event message failed.");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_ClearTnlmSmthMsgAndTimer(event->pass, ctx);
    TNQ_ReliableSendTnlmNotifyEventAck(message.header.uiTransNum, *event, ctx);

    TNQ_COMP_INFO_S& tnlm = ctx.peers.tnlm;
    TNQ_LogActiveSmoothChange(tnlm, tnlm.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED, tnlm.ucProcState,
                              TNQ_P2pReasonText(tnlm.ucProcState), ctx);
    const Side side = SideOf(event->pass.classId, tnlm);
    // A waiting verification is dropped, not started, unlike at the regular end of a pass. With
    // the reason at None, the next verification request no longer counts as arriving during a
    // smooth.
    DeferredVerification(side.which, ctx).reset();
    side.reason = SmoothReason::None;
    side.state = ACTIVE_SMOOTH_STATE_FINISHED;
    if (side.which == SmoothSide::P2p) tnlm.lastChangeTick = KEW_GetCpuTick();
    return TNQ_OK;
}

}  // namespace

// ---- Producers ----

Result TNQ_ProcTnlmCollectProd(uint32_t sender, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    const uint16_t classId = message.header.usClassId;
    TNQ_INFO(ctx, "TNQ receive %s collect producer message!", "TNLM");
    TNQ_INFO(ctx, "%s PID=0x%x", "TNLM", sender);
    TNQ_TnlmProdMsgRecoredBlackBox(BlackBoxDirection::Receive, BlackBoxEvent::Subscribe, classId, ctx);
    TNQ_COMP_INFO_S* tnlm = TNQ_GetTnlmCommInfo(ctx);
    if (!tnlm) return TNQ_ERR;

    // The sender's pid is taken before the class is checked, so it is also updated by a request
    // that is then turned away.
    tnlm->pid = sender;
    if (classId > TNLMI_CLASS_PRODUCER_2) {
        TNQ_ERROR(ctx, "Classid(%d) is wrong when ProcTnlmCollectProd", classId);
        return TNQ_OK;
    }
    TNQ_ReliableSendTnlmCollectProdAck(message.header, ctx);
    // A class below TNLMI_CLASS_PRODUCER_1 is raised to it, and TNLMI_CLASS_PRODUCER_2 stays as it
    // is. The begin sent here opens the exchange; the producer and its end each wait for the
    // agent's answer to the step before.
    return TNQ_ReliableSendTnlmBatchAddProdBgn(std::max<uint16_t>(classId, TNLMI_CLASS_PRODUCER_1), ctx);
}

// Second step of the exchange: the answer to the begin releases the producer message itself, for
// the class that the answer names.
Result TNQ_ProcTnlmBUProdBgnAck(uint32_t, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ receive %s batch add producer begin ACK message!", "TNLM");
    if (!IsProducerClass(message.header.usClassId)) {
        ++ctx.tunnelAgent.badProducerBeginAnswers;
        MESSAGE_ERROR(ctx, ErrorType::Smooth, message,
                      "Classid(%d) is wrong when proc %s batch add producer begin ack msg",
                      Raw(message.header.usClassId), "TNLM");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Send batch add producer message to %s.", "TNLM");
    return SendProducerMessage(kOperProducer, message.header.usClassId, ctx);
}

// Third step: once the agent has answered the producer message, the end is sent for the same
// class.
Result TNQ_ProcTnlmUpdProducerAckMsg(uint32_t, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ receive %s batch add producer ACK message!", "TNLM");
    if (!IsProducerClass(message.header.usClassId)) {
        ++ctx.tunnelAgent.badProducerAnswers;
        MESSAGE_ERROR(ctx, ErrorType::Smooth, message, "Classid(%d) is wrong when proc %s batch add producer ack msg",
                      Raw(message.header.usClassId), "tnlm");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Send batch add producer end message to %s.", "tnlm");
    return SendProducerMessage(kOperProducerEnd, message.header.usClassId, ctx);
}

// Last step, with nothing more to send. The producer's reason is cleared whatever the result, so a
// failed end does not leave it under verification; the failure shows in the return value.
Result TNQ_ProcTnlmBUProdEndAck(uint32_t, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ receive %s batch add producer end ACK message!", "TNLM");
    if (const uint16_t classId = message.header.usClassId; IsProducerClass(classId)) {
        // The array is counted from the first producer class, so TNLMI_CLASS_PRODUCER_1 is index
        // 0. The class check above keeps other classes from being used as an index.
        ctx.peers.tnlm.aucProducerProcState[classId - TNLMI_CLASS_PRODUCER_1] = SmoothReason::None;
    }
    if (message.header.usResult == kSuccess) return TNQ_OK;
    TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "Update producer end ack message returns failure.");
    return kProducerEndFailed;
}

// ---- Tunnels ----

Result TNQ_ProcTnlmSmoothReq(uint32_t, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ receive %s smooth request message!", "TNLM");
    if (!IsTunnelClass(message.header.usClassId)) {
        ++ctx.tunnelAgent.badSmoothRequests;
        MESSAGE_ERROR(ctx, ErrorType::Smooth, message, "Classid(%d) is wrong when proc tnlm smooth Req msg",
                      Raw(message.header.usClassId));
        return TNQ_ERR;
    }
    const auto request = TNQ_DecodeTnlmCtrlMsg(message, ctx);
    if (!request) {
        TNQ_ERROR(ctx, "Decode %s smooth request msg failed.", "tnlm");
        return TNQ_ERR;
    }
    // A failed acknowledgement is only logged. The smoothing starts all the same, and the result
    // returned is that of sending the begin.
    if (TNQ_ReliableSendTnlmSmoothOrVerifyReqAck(*request, MSG_TNLMI_SMOOTH_REQUEST, kSuccess, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Send %s smooth request ack failed.", "tnlm");
    }
    ctx.peers.tnlm.aucProducerProcState.fill(SmoothReason::None);
    // The pass under way is cancelled before the state is set and the new begin is sent, so that
    // its begin, data or end cannot mix with the new pass.
    TNQ_ClearTnlmSmthMsgAndTimer(request->pass, ctx);
    TNQ_SetCompSmthState(request->pass.classId, ctx.peers.tnlm, ctx);
    // The smoothing sends all that a verification would, and the agent has abandoned the one it asked for.
    DeferredVerification(SideOf(request->pass.classId, ctx.peers.tnlm).which, ctx).reset();
    return TNQ_ReliableSendTnlmBatchUpdateBegin(request->pass, ctx);
}

// The request is answered first, and then one of four things happens: nothing if it is not
// permitted, a mark on the producers, a note for later while a smooth is running, or a new pass.
Result TNQ_ProcTnlmVerifyReq(uint32_t, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    const uint16_t classId = message.header.usClassId;
    TNQ_INFO(ctx, "TNQ receive %s Verify request message!", "TNLM");
    if (!IsTunnelClass(classId) && classId != TNLMI_CLASS_PRODUCERS) {
        ++ctx.tunnelAgent.badVerifyRequests;
        MESSAGE_ERROR(ctx, ErrorType::Smooth, message, "Classid(%d) is wrong when proc tnlm Verify Req msg",
                      Raw(message.header.usClassId));
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Receive tnlm Verify Req msg, Classid(%d)", classId);
    const auto request = TNQ_DecodeTnlmCtrlMsg(message, ctx);
    if (!request) {
        TNQ_ERROR(ctx, "Decode %s verification request msg failed.", "tnlm");
        return TNQ_ERR;
    }

    // A repeated request may be the very one that started what now forbids it.
    TNQ_COMP_INFO_S& tnlm = ctx.peers.tnlm;
    // The exchange stores the new number and compares it with the one before. If request 7 starts
    // a verification and 7 comes again, the old value is 7 and the request counts as repeated; a
    // following 8 does not.
    const bool repeated = std::exchange(tnlm.uiLastVerifyTransNum, request->transNum) == request->transNum;
    const bool permitted = TNQ_bIsPermitVerify(tnlm, classId);
    const Result answered = TNQ_ReliableSendTnlmSmoothOrVerifyReqAck(*request, MSG_TNLMI_VERIFICATION_REQUEST,
                                                                     permitted || repeated ? kSuccess : kBusy, ctx);
    // A repeated request that is not permitted has been answered with success, not busy, but it
    // ends here too, so the pass it started is not begun anew.
    if (!permitted) return answered;
    if (answered != TNQ_OK) TNQ_ERROR(ctx, "Send tnlm verification request ack failed.");

    if (classId == TNLMI_CLASS_PRODUCERS) {
        // The producers are only marked and no tunnel pass is begun. TNQ_ProcTnlmBUProdEndAck
        // takes the mark off one by one, and a smooth request takes off all of them.
        tnlm.aucProducerProcState.fill(SmoothReason::Verification);
        return TNQ_OK;
    }
    const Side side = SideOf(classId, tnlm);
    if (side.reason == SmoothReason::Smooth) {
        ++ctx.tunnelAgent.refusedVerifications;
        TNQ_ERROR(ctx, "Now is dong smooth with tnlm, can not start verify");
        // The agent has been told that it started, and waits for its pass.
        DeferredVerification(side.which, ctx) = request->pass.family;
        return answered;
    }
    return StartVerification(request->pass, side.which, ctx);
}

// The agent's consent to a begin, on which the data of the pass is sent. The side and the pass
// come from the decoded answer, the class check from the header.
Result TNQ_ProcTnlmSmoothBgnAck(uint32_t, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ receive %s batch update begin ACK message!", "TNLM");
    if (!IsTunnelClass(message.header.usClassId)) {
        ++ctx.tunnelAgent.badBeginAnswers;
        MESSAGE_ERROR(ctx, ErrorType::Smooth, message, "Classid(%d) is wrong when proc tnlm smooth begin ack msg",
                      Raw(message.header.usClassId));
        return TNQ_ERR;
    }
    const auto answer = TNQ_DecodeTnlmCtrlMsg(message, ctx);
    if (!answer) {
        TNQ_ERROR(ctx, "Decode %s smooth begin ack msg failed.", "tnlm");
        return TNQ_ERR;
    }
    TNQ_COMP_INFO_S* tnlm = TNQ_GetTnlmCommInfo(ctx);
    if (!tnlm) return TNQ_ERR;
    const Side side = SideOf(answer->pass.classId, *tnlm);
    // In the initial state no begin is waiting for an answer, so the answer is counted and dropped
    // before it can move the state or send data.
    if (side.state == ACTIVE_SMOOTH_STATE_INIT) {
        ++ctx.tunnelAgent.untimelyBeginAnswers;
        TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState,
                       "smooth state is err while processing %s batch update tunnel begin ack message.", "tnlm");
        return TNQ_ERR;
    }

    if (answer->result == kSuccess) {
        TNQ_ChangeActiveSmoothState(*tnlm, side.which, ACTIVE_SMOOTH_STATE_DOING, ctx);
        // Takes effect only for a verification, and only if its begin is not marked yet.
        TNQ_SetTnlmVeriBeginTime(*tnlm);
        TNQ_SmoothWithTnlm(answer->pass, ctx);
    } else {
        // On a refusal no data is sent and the state stays as it was. The message still counts as
        // handled, so the result is TNQ_OK.
        ++ctx.tunnelAgent.failedBeginAnswers;
        MESSAGE_ERROR(ctx, ErrorType::Smooth, message, "%s smooth begin ack message returns failure.", "tnlm");
    }
    TNQ_INFO(ctx, "%s smooth status change to %d", "TNLM", tnlm->ucSmoothState);
    return TNQ_OK;
}

// Finishes the pass of one side and then starts the verification that had to wait for it, if there
// is one.
Result TNQ_ProcTnlmSmoothEndAck(uint32_t, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ receive %s batch update end ACK message!", "TNLM");
    TNQ_COMP_INFO_S* tnlm = TNQ_GetTnlmCommInfo(ctx);
    if (!tnlm) return TNQ_ERR;
    const Side side = SideOf(message.header.usClassId, *tnlm);
    if (side.state == ACTIVE_SMOOTH_STATE_INIT) {
        ++ctx.tunnelAgent.untimelyEndAnswers;
        TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState,
                       "smooth state is err while processing %s batch update tunnel end ack message.", "tnlm");
        return TNQ_ERR;
    }

    // A failed end leaves state and reason as they are, and a waiting verification stays in its
    // slot.
    if (message.header.usResult != kSuccess) {
        ++ctx.tunnelAgent.failedEndAnswers;
        MESSAGE_ERROR(ctx, ErrorType::Smooth, message, "%s smooth end ack message returns failure.", "TNLM");
        return TNQ_OK;
    }
    // This comes before the reason is cleared, because the end time is taken only while the P2MP
    // reason is still Verification.
    TNQ_SetTnlmVeriEndTime(*tnlm);
    TNQ_ChangeActiveSmoothState(*tnlm, side.which, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    side.reason = SmoothReason::None;
    TNQ_INFO(ctx, "%s smooth status change to %d", "TNLM", side.state);
    // This has to come last: it sets state and reason for the new pass, which the lines above
    // would otherwise overwrite.
    StartDeferredVerification(side.which, ctx);
    return TNQ_OK;
}

// Only the type of the first TLV decides here. A sequence event is handed on whole and decoded
// there; an unknown type is reported but still returns TNQ_OK.
Result TNQ_ProcTnlmNotifyEvent(uint32_t, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ receive %s notify event message!", "TNLM");
    const Bytes tlvs = message.Tlvs().Rest();
    // The type is read from the first TLV, so an empty message has to be turned away before the
    // load.
    if (tlvs.empty()) {
        MESSAGE_ERROR(ctx, ErrorType::Decode, message, "there is no content when decode TNLM notify event msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    const uint16_t type = Load<TlvHeader>(tlvs).usTlvType;
    if (type == TLV_TNLMI_SEQ_EVENT) return TNQ_ProcTnlmSeqMisOrder(message, ctx);
    MESSAGE_ERROR(ctx, ErrorType::Decode, message, "Get unknown [tlv_type = 0x%x]", type);
    return TNQ_OK;
}
