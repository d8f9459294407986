// The reception of the resource manager's messages. An answer acts only if the channel still waits for it, so
// one that comes twice, or after its request was withdrawn, changes nothing. Control answers are matched message
// by message, and bandwidth answers TLV by TLV.
#include "frame/event_log.h"
#include "ha/active_smoothing.h"
#include "ha/client_smoothing.h"
#include "ha/server_smoothing.h"
#include "lspc/lsp_control.h"
#include "resource/bandwidth_codec.h"
#include "slspm/ring.h"

using namespace tebwi;

// Reports with the message type from the header, where TNQ_TEBWI_ERROR has none to give. Use it
// wherever a message is at hand.
#define MESSAGE_ERROR(ctx, type, message, ...) \
    TNQ_PEER_ERROR(ctx, type, Interface::Tebwi, (message).header.ucMsgType, __VA_ARGS__)

namespace {

bool IsAnswer(const TebwiMessage& message) { return (message.header.ucFlag & TNQ_MSG_FLAG_ANSWER) != 0; }

// ---- Checks and reservations ----

Entry* TNQ_GetUserDataByLspKey(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    // The probe is never queued. It is filled like the entry that was sent, so that the channel
    // can compare the two, and nothing here touches it once it has been passed to
    // QWIXT_VerifyTransMsg.
    auto* probe = TNQ_AllocSendEntry<LspEntry>(ctx.peers.resm.channel, ctx);
    if (!probe) {
        TNQ_TEBWI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed.");
        return nullptr;
    }
    *probe = {{KindOf(answer.lspKey.type)}, answer.lspKey, answer.outSegKey};
    // The kind comes from the key type, just as SendReservation derives it. Were the two to
    // differ, an answer would no longer match its waiting request.
    return probe;
}

// Rings and LSPs are queued as different structs, so the probe must be built as the same struct as
// the request that it is compared with.
Entry* TNQ_GetUserDataByKeyType(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    if (answer.keyType == TLV_TEBWI_RING_KEY) return TNQ_GetUserDataByRingKey(answer, ctx);
    return TNQ_GetUserDataByLspKey(answer, ctx);
}

// Lets an answer through only if operation, number and probe together match a waiting request.
// Without memory for the probe the answer is refused too, because it cannot be matched.
Result TNQ_VerifyTransMsgForBWRspMsg(uint32_t oper, const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    Entry* probe = TNQ_GetUserDataByKeyType(answer, ctx);
    if (!probe) return TNQ_ERR;
    const QWIXT_RESULT result = QWIXT_VerifyTransMsg(ctx.peers.resm.channel, oper, answer.transNum, probe);
    if (result == QWIXT_OK) return TNQ_OK;
    TNQ_LAST_ERROR(ctx, ErrorType::Verify, "Check tebwi ack msg fail[uiTansNum = 0x%x], [uiRet = %d], [uiOper = 0x%x]",
                   answer.transNum, result, oper);
    return TNQ_ERR;
}

void ProcessAnswer(TEBWI_MSG_TYPE_E msgType, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    BandwidthAnswer answer{.msgType = msgType};
    // Decoding has to come first: the keys and the transaction number needed for the match are
    // inside the TLV.
    if (TNQ_DecMsgResmRsp(tlv, answer, ctx) != TNQ_OK) {
        return TNQ_ERROR(ctx, "Decode resm tlv fail(TlvType:%d,length:%zu)", tlv.type, tlv.value.size());
    }
    // A TLV that decodes but is not an answer is passed over without an error, and before it could
    // be held against a waiting request.
    if (!TNQ_IsTebwiAnswerTlv(tlv.type)) return;
    // Rebuilds the word the request was sent with, since the channel matches by that. An answer in
    // a MSG_TEBWI_RESERVE_BANDWIDTH message is therefore looked for under kOperReserve, whose TLV
    // type is that of the request and not that of the answer.
    const uint32_t oper = msgType == MSG_TEBWI_RESERVE_BANDWIDTH ? kOperReserve : kOperCheck;
    if (TNQ_VerifyTransMsgForBWRspMsg(oper, answer, ctx) != TNQ_OK) {
        return TNQ_ERROR(ctx, "Verify transnum for bw rsponse msg fail.");
    }

    // Acting comes last, after the match, so a repeated answer never reaches these handlers. The
    // key type matters only for reservations, where rings have a handler of their own.
    if (tlv.type == TLV_TEBWI_CHECK_BANDWIDTH_RSP) {
        TNQ_ProcCheckBwRspMsg(answer, ctx);
    } else if (answer.keyType == TLV_TEBWI_RING_KEY) {
        TNQ_SLSPM_ProcReserveRingBwRspMsg(answer, ctx);
    } else {
        TNQ_ProcReserveBwRspMsg(answer, ctx);
    }
}

// The answers in front of a malformed one keep their effect.
Result TNQ_ProcessResmRspMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    const auto refuse = [&](const char* text) {
        MESSAGE_ERROR(ctx, ErrorType::Decode, message, "%s", text);
        return TNQ_ERR_MSG_LENGTH;
    };
    TlvReader tlvs = message.Tlvs();
    // A message with a header and no TLV is an error here, although the loop below would simply
    // run zero times.
    if (tlvs.AtEnd()) return refuse("there is no content when decode check/reserve bw rsp msg");
    while (auto tlv = tlvs.Next()) {
        if (tlv->type == 0 || tlv->value.empty()) {
            return refuse("get wrong TLV type or length when decode check/reserve bw rsp msg");
        }
        // Returns no result, so an answer that cannot be decoded or matched is logged and the walk
        // goes on. Only a fault in the TLV framing fails the message as a whole.
        ProcessAnswer(TEBWI_MSG_TYPE_E{message.header.ucMsgType}, *tlv, ctx);
    }
    // Next() yields nothing both at the proper end and when the remaining bytes do not form a TLV.
    // AtEnd() tells the two apart: with two good TLVs and a cut-off third, both answers have acted
    // and the message is still refused.
    return tlvs.AtEnd() ? TNQ_OK : refuse("check msg length failed when decode check/reserve bw rsp msg");
}

Result TNQ_RecvCheckBwRspMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_ProcessResmRspMsg(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "decode TEBWI check BW response message failed.");
    return result;
}

Result TNQ_RecvReserveBwRspMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_ProcessResmRspMsg(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Decode TEBWI reserve BW response message failed.");
    return result;
}

Result TNQ_RecvPreemptLspIndMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_ProcPreemptLspIndMsg(message.bytes, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process preempt lsp msg fail [return = %d]", result);
    return result;
}

// ---- Registration and smoothing ----

Result TNQ_RecvResmRegisterAckMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    // An acknowledgement that does not decode must not reach the state machine, or the manager
    // could count as registered on the strength of a broken message.
    if (TNQ_DecMsgResmRegisterAck(message, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode Resm Register Ack Msg failed %d", TNQ_ERR_MSG_LENGTH);
        return TNQ_ERR_MSG_LENGTH;
    }
    // The component passed here holds the commState that both IsAdmitted and
    // TNQ_ReliableSendResmMsg consult before letting other traffic through.
    TNQ_HA_RunResmCompFsm(ctx.peers.resm, TNQ_COMP_INPUT_REGISTER, ctx);
    return TNQ_OK;
}

// Whatever pass is under way is abandoned.
Result StartPass(SmoothReason reason, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    // The old pass is withdrawn before anything new is set up. Otherwise its queued begin, data or
    // end could go out in the middle of the new pass.
    TNQ_ClearResmSmthMsgAndTimer(resm, ctx);
    // Batch numbering starts afresh with each pass, because the end message reports the current
    // number of this sequence and the manager judges completeness by it.
    QWIXT_ResetSeqType(resm.channel, TEBWI_SEQ_BATCH);
    TNQ_INFO(ctx, "Resm Smooth state change to START!");
    // Must come before the begin message is queued: the answer to that message is accepted only in
    // ACTIVE_SMOOTH_STATE_START.
    TNQ_StartActiveSmoothing(resm, SmoothSide::P2p, reason, ctx);

    const Result result = TNQ_ReliableSendResmSmoothBeginMsg(ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Send RESM smooth begin failed.");
    return result;
}

Result TNQ_RecvResmSmoothReq(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    // The acknowledgement is queued ahead of the begin message of the pass that it announces. A
    // failure to send it is logged and does not keep the pass from starting.
    if (TNQ_ReliableSendResmSmoothReqAckMsg(message.header.uiTransNum, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Send RESM smooth request ack failed.");
    }
    return StartPass(SmoothReason::Smooth, ctx);
}

Result TNQ_RecvResmVerifyReq(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    // The request is acknowledged whether or not a verification follows, so the manager is not
    // left waiting while a smoothing is running.
    const Result answered = TNQ_ReliableSendResmVerifyReqAckMsg(message.header.uiTransNum, ctx);
    if (answered != TNQ_OK) TNQ_ERROR(ctx, "Send RESM verify request ack failed.");
    // Smoothing has precedence. A verification request starts a pass when nothing is running and
    // restarts one when a verification is running, but it does not interrupt a smoothing.
    if (ctx.peers.resm.ucProcState != SmoothReason::Smooth) return StartPass(SmoothReason::Verification, ctx);

    ++ctx.bandwidth.refusedVerifications;
    TNQ_ERROR(ctx, "Now is dong smooth with resm, can not start verify");
    // Hands back the result of the acknowledgement, so a refused verification is counted and
    // logged but does not by itself make the message a failed one.
    return answered;
}

Result TNQ_RecvTeBwiSmoothBeginAckMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    // Only a pass that has sent its begin and not yet moved on may take this answer. A late one
    // would otherwise set the data going a second time.
    if (resm.ucSmoothState != ACTIVE_SMOOTH_STATE_START) {
        ++ctx.bandwidth.untimelyBeginAnswers;
        MESSAGE_ERROR(ctx, ErrorType::WrongHaState, message,
                      "smooth state is invaild when recv smooth begin ack msg from RESM");
        return TNQ_ERR;
    }
    // If decoding fails the state stays at START and no data is sent.
    if (TNQ_DecMsgResmSmoothBeginAck(message, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode RESM smooth begin ack MSG failed.");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_INFO(ctx, "Resm smooth state change to DOING!");
    // The state changes before TNQ_SmoothWithResm is called, so the sending of data already finds
    // the pass in DOING.
    TNQ_ChangeActiveSmoothState(resm, SmoothSide::P2p, ACTIVE_SMOOTH_STATE_DOING, ctx);
    TNQ_SmoothWithResm(ctx);
    return TNQ_OK;
}

Result TNQ_RecvTeBwiSmoothEndAckMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    // The counterpart of the check on the begin answer: the pass is closed only from END, so an
    // answer arriving during START or DOING cannot cut it short.
    if (resm.ucSmoothState != ACTIVE_SMOOTH_STATE_END) {
        ++ctx.bandwidth.untimelyEndAnswers;
        MESSAGE_ERROR(ctx, ErrorType::WrongHaState, message,
                      "smooth state is invaild when proc smooth end ack msg from RESM");
        return TNQ_ERR;
    }
    if (TNQ_DecMsgResmSmoothEndAck(message, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode RESM smooth end ack message failed!");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_INFO(ctx, "Resm smooth state change to FINISHED!");
    TNQ_ChangeActiveSmoothState(resm, SmoothSide::P2p, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    // Clearing the reason is what lets TNQ_RecvResmVerifyReq start a verification again. While it
    // stays at Smooth, every such request is refused.
    resm.ucProcState = SmoothReason::None;
    return TNQ_OK;
}

Result TNQ_RecvResmNotifyMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    // The answer to a notification of our own calls for nothing more. Only the manager's own
    // notifications are decoded.
    if (IsAnswer(message)) return TNQ_OK;
    Event event{};
    uint16_t tlvType = 0;
    if (TNQ_DecMsgResmNotifyEvent(message, event, tlvType, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode Resm Notify Event msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    // The TLV type is judged after decoding, since the decoder supplies it. An unexpected type is
    // counted under this message type and its event is not acted on.
    if (tlvType != TLV_TEBWI_NOTIFY_EVENT) {
        MESSAGE_ERROR(ctx, ErrorType::Decode, message, "Unkown notify [usTlvType = 0x%x]", tlvType);
        ++ctx.bandwidth.unknownTlvs[MSG_TEBWI_NOTIFY_EVENT];
        return TNQ_ERR;
    }
    return TNQ_ProcResmNotifySmoothMisorder(message.header.uiTransNum, event.value, event.msgType, tlvType, ctx);
}

// ---- Matching and dispatch ----

Result TNQ_VerifyTransNumForResmMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    // The word is made from the message type alone, so it can equal only operations that have no
    // TLV type. A reservation answer gives a word unlike kOperReserve, passes here unmatched and
    // is matched later in ProcessAnswer, TLV by TLV.
    const uint32_t oper = MakeOper(message.header.ucMsgType);
    if (oper != kOperRegister && oper != kOperBatchBegin && oper != kOperBatchEnd) return TNQ_OK;

    const uint32_t transNum = message.header.uiTransNum;
    TNQ_INFO(ctx, "Verify trans num for resm msg, msg type: %u, first tlv type: %u, trans num: %u", OperMsgType(oper),
             OperTlvType(oper), transNum);
    // Register, begin and end are queued as plain control entries, so a probe of the base type is
    // enough to compare with.
    auto* probe = TNQ_AllocSendEntry<Entry>(ctx.peers.resm.channel, ctx);
    if (!probe) {
        MESSAGE_ERROR(ctx, ErrorType::AllocEntry, message, "Alloc send entry failed.");
        return TNQ_ERR_NO_PROBE;
    }
    switch (QWIXT_VerifyTransMsg(ctx.peers.resm.channel, oper, transNum, probe)) {
        case QWIXT_WRONG_NUMBER:
            MESSAGE_ERROR(ctx, ErrorType::Verify, message, "Ack msg failed,[uiTransNum = 0x%x], [uiOper = 0x%x]",
                          transNum, oper);
            return TNQ_ERR;
        case QWIXT_NO:
            MESSAGE_ERROR(ctx, ErrorType::Verify, message, "Can not find resend cb for ack msg.");
            return TNQ_ERR;
        default: return TNQ_OK;
    }
}

// A message without the answer flag is the manager's own request. Its number is the manager's, and
// nothing waits for it in our channel.
Result TNQ_VerifyNumForTebwiMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    return IsAnswer(message) ? TNQ_VerifyTransNumForResmMsg(message, ctx) : TNQ_OK;
}

// Keepalives and update answers need no action but must have a row in the table, or they would be
// logged and counted as unknown messages.
Result Ignore(const TebwiMessage&, TNQ_LOCAL_S&) { return TNQ_OK; }

// One row for each message type that is understood. A new type needs a row here, and a control
// answer that must be matched also needs its operation in TNQ_VerifyTransNumForResmMsg.
struct Reception {
    TEBWI_MSG_TYPE_E type;
    Result (*handler)(const TebwiMessage& message, TNQ_LOCAL_S& ctx);
    const char* text;
};

// clang-format off
constexpr Reception kReceptions[] = {
    {MSG_TEBWI_REGISTER,             TNQ_RecvResmRegisterAckMsg,     "receive TEBWI MSG_TEBWI_REGISTER message!"},
    {MSG_TEBWI_RESERVE_BANDWIDTH,    TNQ_RecvReserveBwRspMsg,        "receive TEBWI MSG_TEBWI_RESERVE_BANDWIDTH ACK message! "},
    {MSG_TEBWI_CHECK_BANDWIDTH,      TNQ_RecvCheckBwRspMsg,          "receive TEBWI MSG_TEBWI_CHECK_BANDWIDTH ACK message! "},
    {MSG_TEBWI_PREEMTP_LSP_IND,      TNQ_RecvPreemptLspIndMsg,       "receive TEBWI MSG_TEBWI_PREEMTP_LSP_IND message! "},
    {MSG_TEBWI_BATCH_UPDATE_REQUEST, TNQ_RecvResmSmoothReq,          "receive TEBWI MSG_TEBWI_BATCH_UPDATE_REQUEST message! "},
    {MSG_TEBWI_BATCH_UPDATE_BEGIN,   TNQ_RecvTeBwiSmoothBeginAckMsg, "receive TEBWI MSG_TEBWI_BATCH_UPDATE_BEGIN_ACK message! "},
    {MSG_TEBWI_BATCH_UPDATE_END,     TNQ_RecvTeBwiSmoothEndAckMsg,   "receive TEBWI MSG_TEBWI_BATCH_UPDATE_END_ACK message! "},
    {MSG_TEBWI_NULL,                 Ignore,                         "receive TEBWI MSG_TEBWI_NULL message! "},
    {MSG_TEBWI_NOTIFY_EVENT,         TNQ_RecvResmNotifyMsg,          "receive TEBWI MSG_TEBWI_NOTIFY_EVENT message! "},
    {MSG_TEBWI_VERIFICATION_REQUEST, TNQ_RecvResmVerifyReq,          "receive TEBWI MSG_TEBWI_VERIFICATION_REQ message! "},
    {MSG_TEBWI_UPDATE_BANDWIDTH,     Ignore,                         "receive TEBWI MSG_TEBWI_UPDATE_BANDWIDTH ACK message! "},
};
// clang-format on

Result TNQ_RecvTebwiMsg(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    const uint8_t type = message.header.ucMsgType;
    // Stands unless a row is found, so an unknown type counts as a failed message.
    Result result = TNQ_ERR_MSG_LENGTH;
    if (const Reception* row = std::ranges::find(kReceptions, type, &Reception::type); row != std::end(kReceptions)) {
        TNQ_INFO(ctx, "%s", row->text);
        result = row->handler(message, ctx);
    } else {
        TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, ctx.peers.resm.pid, ctx);
        MESSAGE_ERROR(ctx, ErrorType::Decode, message, "Receive unknown TEBWI message. (Type=%d)", type);
    }
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process TEBWI message failed! return code = %d", result);
    return result;
}

// The first message decides for all that came with it.
bool IsAdmitted(uint8_t firstType, TNQ_LOCAL_S& ctx) {
    const CommState state = ctx.peers.resm.commState;
    // This check comes before the exception for registration, so while the manager is unavailable
    // even a register message is dropped.
    if (state == CommState::TNQ_COMP_STATE_UNAVAILABLE) {
        ++ctx.bandwidth.droppedWhileUnavailable;
        TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Tebwi, firstType,
                       "Receive tebwi msg but tebwi comp status unavailable[CompState=%d] ", Raw(state));
        return false;
    }
    // Before registration only a reception that starts with a register message gets in. One that
    // starts with a keepalive is dropped whole, even if a register message follows it.
    if (state == CommState::TNQ_COMP_STATE_NORMAL || firstType == MSG_TEBWI_REGISTER) return true;
    ++ctx.bandwidth.droppedBeforeRegistration;
    return false;
}

}  // namespace

Result TNQ_ProcRecvTebwiMsg(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    // Counts receptions and not messages, and does so before admission, so dropped ones are
    // included.
    ++resm.receivedMsgs;
    // A reception that is not admitted is no error to the caller; IsAdmitted has already counted
    // it.
    if (!IsAdmitted(Load<TEBWI_MSG_HEADER_S>(received.data).ucMsgType, ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "Tnq receive resm msg, length %zu", received.data.size());

    MessageWalk<TEBWI_MSG_HEADER_S> messages(received.data);
    while (auto message = messages.Next()) {
        TNQ_INFO(ctx, "Receive resm msg type %u, length %zu", message->header.ucMsgType, message->bytes.size());
        if (TNQ_VerifyNumForTebwiMsg(*message, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Verify num for resm msg fail.");
            // Only this message is skipped, and TNQ_CountMsgResult does not see it. The others in
            // the same reception are still handled.
            continue;
        }
        const Result result = TNQ_RecvTebwiMsg(*message, ctx);
        TNQ_CountMsgResult(resm, result);
        if (result != TNQ_OK) TNQ_ERROR(ctx, "Process resm tebwi msg fail.");
    }
    // The return value speaks of the framing alone. Messages that failed in their handlers have
    // been counted and logged, and do not turn it into an error.
    if (messages.AtEnd()) return TNQ_OK;

    // Bytes are left over that do not make a whole message. The messages in front of them have
    // already taken effect and are not undone.
    const uint8_t type = Load<TEBWI_MSG_HEADER_S>(messages.Rest()).ucMsgType;
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tebwi, type, "Resm msg len error: msg type:%u, msg len: %zu",
                   type, messages.Rest().size());
    return TNQ_ERR;
}
