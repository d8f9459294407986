// An agent that has lost or doubts its tables asks for them again, and reports a gap in TNQ's numbers. The
// requests and answers of a resynchronisation are only decoded here; ha/fes_smoothing.h runs it.
#include "fes/download.h"
#include "fes/encode.h"
#include "fes/handlers.h"
#include "ha/fes_smoothing.h"

namespace {

using Decoded = std::optional<TNQ_FES_REQ_INFO_S>;

// Decoders turn a message into a request record or into nothing, and one helper passes the record
// to the resynchronisation step or reports a length error. The receive functions therefore differ
// mainly in which decoder and which step they pair. The sequence error is the exception: it is
// carried out here, by dropping timers and queued entries, resetting the agent's state and only
// then answering.
constexpr size_t kSequenceFieldsRead = offsetof(fesi::Sequence, reserved);

// A request whose TLV is not the all-tables one is still carried out; only its answer says "refused".
Decoded TNQ_DecTlvVrfTableAll(const FesMessage& message, TNQ_LOCAL_S& ctx) {
    // Only the fields ahead of the reserved part are required, so a TLV that ends right before it
    // is accepted.
    const auto tlv = message.FirstTlv(kSequenceFieldsRead);
    if (!tlv) return std::nullopt;

    const auto fields = tlv->As<fesi::Sequence>();
    // The table id is the type of the TLV itself, whereas the begin and end answers below carry
    // theirs in the value.
    const TNQ_FES_REQ_INFO_S request{
        .usTableId = tlv->type,
        .usMsgType = fields.usMsgType,
        .uiSeqNum = message.header.uiSeqNum,
        .uiReturnCode = tlv->type == TLV_FESI_SUBSCRIBE_TABLE_ALL ? fesi::kAccepted : fesi::kRefused,
        .uiSequenceNo = fields.uiSequenceNo,
    };
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Receive FES smooth requeset message,[usTableId = 0x%x], [uiSequenceNo = 0x%x],[usMsgType = 0x%x], "
              "[uiReturnCode = 0x%x],",
              request.usTableId, request.uiSequenceNo, request.usMsgType, request.uiReturnCode);
    return request;
}

Decoded TNQ_TlvDecodeSmoothVrfTable(const FesMessage& message, TNQ_LOCAL_S& ctx) {
    const auto tlv = message.FirstTlv();
    if (!tlv) return std::nullopt;

    // Only the table and the sequence number come from the message. The other fields that the log
    // line prints keep their initial values.
    const TNQ_FES_REQ_INFO_S answer{.usTableId = tlv->As<fesi::SmoothTable>().usTableId,
                                    .uiSeqNum = message.header.uiSeqNum};
    TNQ_INFO(ctx,
             "Receive FES smooth begin/end ack message,[usTableId = 0x%x], [uiSequenceNo = 0x%x],[usMsgType = 0x%x], "
             "[uiReturnCode = 0x%x],",
             answer.usTableId, answer.uiSequenceNo, answer.usMsgType, answer.uiReturnCode);
    return answer;
}

// The result tells only whether decoding worked; what the step does with the request does not show
// in it.
Result HandOver(const Decoded& decoded, FesSmoothingStep* step, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (!decoded) return TNQ_ERR_MSG_LENGTH;
    step(*decoded, fes, ctx);
    return TNQ_OK;
}

}  // namespace

Result TNQ_RecvFesSmoothReq(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // Counted before decoding, so requests that turn out to be malformed are included.
    ++ctx.fes.uiFesSmoothReqNum;
    return HandOver(TNQ_DecTlvVrfTableAll(message, ctx), TNQ_ProcFesSmoothReq, fes, ctx);
}

// Shares the decoder with the smooth request, so its debug line speaks of a smooth request here
// too. The request counter is left alone.
Result TNQ_RecvFesVerifyReq(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    return HandOver(TNQ_DecTlvVrfTableAll(message, ctx), TNQ_ProcFesVerifyReq, fes, ctx);
}

Result TNQ_RecvFesSmoothBgnAck(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    return HandOver(TNQ_TlvDecodeSmoothVrfTable(message, ctx), TNQ_ProcFesSmoothBgnAck, fes, ctx);
}

Result TNQ_RecvFesSmoothEndAck(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    return HandOver(TNQ_TlvDecodeSmoothVrfTable(message, ctx), TNQ_ProcFesSmoothEndAck, fes, ctx);
}

Result TNQ_RecvFesVerificationStopReq(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // Request() always yields a record, so this call and the next one never end in a length error.
    return HandOver(message.Request(), TNQ_ProcFesVerifyStopReq, fes, ctx);
}

Result TNQ_RecvFesVerificationDataStopAck(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    return HandOver(message.Request(), TNQ_ProcFesVerificationDataStopAck, fes, ctx);
}

// What was queued behind the gap is of no use: the agent will ask for everything again.
Result TNQ_RecvFesSeqErr(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const auto tlv = message.FirstTlv(kSequenceFieldsRead);
    if (!tlv) return TNQ_ERR_MSG_LENGTH;
    TNQ_FES_REQ_INFO_S request = message.Request();
    // The type in the TLV names the numbered stream that has the gap. It replaces the one taken
    // from the message, because it selects the queue to clear and goes back in the answer.
    request.usMsgType = tlv->As<fesi::Sequence>().usMsgType;
    TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Fesi, MSG_FESI_NOTIFY_SEQUENCE_ERROR,
                   "Receive fes sequence misorder, [SeqType=%u].", request.usMsgType);

    // Both tables are cleared, whichever stream the gap was in.
    TNQ_ClearFesSmthMsgAndTimer(fes, FESI_TABLE_P2P, ctx);
    TNQ_ClearFesSmthMsgAndTimer(fes, FESI_TABLE_P2MP, ctx);
    // A type that is not a data message has no sequence space. Then no queued entry is removed,
    // but the reset and the answer still follow.
    if (const auto space = TNQ_FesiSpaceOfDataMsg(request.usMsgType)) {
        QWIXT_ClearSendEntryBySeqType(fes.channel, *space);
    }

    // Left at another value, this would make a late fast-delete end believe that a
    // resynchronisation is in progress and skip its own.
    fes.ucProcState = SmoothReason::None;
    TNQ_ChangeActiveSmoothState(fes, SmoothSide::P2p, ACTIVE_SMOOTH_STATE_FINISHED, ctx);

    TNQ_ERROR(ctx, "Send sequence notify error ack message to fes.");
    // Sent after the queue has been cleared, so the clearing cannot take this answer with it.
    TNQ_SendFesAckMsg(fes.channel, request, fesi::kAnswerSequenceError, ctx);
    return TNQ_OK;
}
