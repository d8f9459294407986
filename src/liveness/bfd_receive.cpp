// Receives BFDI from the BFD agent: its answers to session requests and batch updates, its notices and its
// requests to be smoothed or verified. A platform message holds one message, and the agent is the only sender.
//
// The length that a message claims must be what arrived: the walks follow it, and a notice of sessions that
// failed is answered by sending it back whole.
#include "display/tunnel_log.h"
#include "frame/event_log.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "liveness/crc.h"

using namespace bfdi;

namespace {

// Length errors name no message type, whatever was received.
Result ReportDecode(const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "%s", text);
    return TNQ_ERR_MSG_LENGTH;
}

// Only the TE LSP and tunnel rows of the tables below lead here, so whatever is not a tunnel key
// is read as a TE LSP key.
BfdLogSession AnsweredSession(const TNQ_BFD_ANSWER_S& answer) {
    return answer.tlvType == TLV_BFDI_TYPE_TUNNEL_KEY ? TNQ_BfdLogSessionOf(answer.tunnel)
                                                      : TNQ_BfdLogSessionOf(answer.teLsp);
}

using AnswerHandler = Result (*)(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx);

Result ProcLspOrTunnelAnswer(const Tlv& tlv, uint32_t transNum, uint8_t msgType, AnswerHandler handler,
                             TNQ_LOCAL_S& ctx) {
    // Zeroed because the log line below reads the key even when the decoding failed.
    TNQ_BFD_ANSWER_S answer{};
    const Result result = TNQ_DecTlvBfdAddAck(tlv, answer, ctx);
    TNQ_LOG_FillBfdAckMsgType(AnsweredSession(answer), msgType, ctx);
    // The answer is logged first, so one that could not be decoded still leaves a trace. The
    // handler's own result is not passed on; the caller learns only how the decoding went.
    if (result == TNQ_OK) handler(answer, transNum, ctx);
    return result;
}

Result TNQ_ProcLspOrTnlBfdAddAckTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return ProcLspOrTunnelAnswer(tlv, transNum, MSG_BFDI_TYPE_ADD, TNQ_ProcBfdAddAck, ctx);
}

Result TNQ_ProcLspOrTnlBfdDelAckTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return ProcLspOrTunnelAnswer(tlv, transNum, MSG_BFDI_TYPE_DELETE, TNQ_ProcBfdDelAck, ctx);
}

struct AnswerTlvRow {
    uint16_t tlvType;
    Result (*handler)(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx);
};

// LSP and tunnel keys share a handler because they share a decoder; TNQ_ProcBfdAddAck separates
// them again by keyKind.
constexpr AnswerTlvRow g_TnqProcBfdAddAckTlvFuncTable[] = {
    {TLV_BFDI_TYPE_TE_LSP_KEY, TNQ_ProcLspOrTnlBfdAddAckTlv},
    {TLV_BFDI_TYPE_TUNNEL_KEY, TNQ_ProcLspOrTnlBfdAddAckTlv},
    {TLV_BFDI_TYPE_CRC_KEY, TNQ_ProcCrcBfdAddAckTlv},
    {TLV_BFDI_TYPE_P2MP_TE_KEY, TNQ_ProcP2mpTeBfdAddAckTlv},
};

// Has to list the same key types as the add table: a type with a row in only one of them is logged
// as unknown and skipped in the other kind of answer.
constexpr AnswerTlvRow g_TnqProcBfdDelAckTlvFuncTable[] = {
    {TLV_BFDI_TYPE_TE_LSP_KEY, TNQ_ProcLspOrTnlBfdDelAckTlv},
    {TLV_BFDI_TYPE_TUNNEL_KEY, TNQ_ProcLspOrTnlBfdDelAckTlv},
    {TLV_BFDI_TYPE_CRC_KEY, TNQ_ProcCrcBfdDelAckTlv},
    {TLV_BFDI_TYPE_P2MP_TE_KEY, TNQ_ProcP2mpTeBfdDelAckTlv},
};

// Hands each TLV to its row's handler as it is read. When a later TLV turns out to be broken, the
// ones before it have already taken effect and are not undone.
template <size_t N>
Result WalkAnswer(Bytes message, const AnswerTlvRow (&table)[N], TNQ_LOCAL_S& ctx) {
    const auto header = Load<BFDI_MSG_HEADER_S>(message);
    TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
    Result result = TNQ_OK;
    while (auto tlv = tlvs.Next()) {
        const auto row = std::ranges::find(table, tlv->type, &AnswerTlvRow::tlvType);
        if (row == std::end(table)) {
            // An unknown type leaves the result as it was, so a message holding nothing but
            // unknown TLVs still returns TNQ_OK if its lengths add up.
            TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType = 0x%x]", tlv->type);
            continue;
        }
        // The transaction number stands once in the header and applies to every TLV of the
        // message.
        result = row->handler(*tlv, header.uiTransNum, ctx);
    }
    // The walk stops both at the end of the message and at a TLV that cannot be read; AtEnd tells
    // the two apart, and the second overrides what the handlers returned.
    return tlvs.AtEnd() ? result : TNQ_ERR_MSG_LENGTH;
}

Result TNQ_RecvBfdAddAck(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_BFDI_TYPE_ADD ack message!");
    // A bare header is refused here, since the walk would find no TLV, end at once and return
    // TNQ_OK.
    if (message.size() <= sizeof(BFDI_MSG_HEADER_S)) {
        return ReportDecode("there is no content when decode bfdi add ack msg", ctx);
    }
    const Result result = WalkAnswer(message, g_TnqProcBfdAddAckTlvFuncTable, ctx);
    // Tested by code and not by source, so a handler that returns the length error is reported
    // here as well.
    if (result == TNQ_ERR_MSG_LENGTH) return ReportDecode("Check BFDI add ack msg length error! ", ctx);
    return result;
}

Result TNQ_RecvBfdDelAck(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_BFDI_TYPE_DELETE ack message!");
    if (message.size() <= sizeof(BFDI_MSG_HEADER_S)) {
        return ReportDecode("there is no content when decode bfdi del ack msg", ctx);
    }
    // Differs from the add path in its table, and so in the handlers, which act on the end of a
    // session.
    const Result result = WalkAnswer(message, g_TnqProcBfdDelAckTlvFuncTable, ctx);
    if (result == TNQ_ERR_MSG_LENGTH) return ReportDecode("Check BFDI del ack msg length error! ", ctx);
    return result;
}

// A notice carries exactly one TLV.
Result TNQ_RecvBfdNotify(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_BFDI_TYPE_NOTIFY message!");
    TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
    // The first test refuses a header without a readable TLV, the second anything left after the
    // first TLV. This reader serves the check alone; TNQ_ProcBfdNotify reads the message again
    // from its header.
    if (!tlvs.Next() || !tlvs.AtEnd()) {
        return ReportDecode("Check BFD nodify message length failed!", ctx);
    }
    if (Result result = TNQ_ProcBfdNotify(message, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Process BFD nodify message failed!");
        return result;
    }
    return TNQ_OK;
}

struct MsgRow {
    uint8_t msgType;
    Result (*handler)(Bytes message, TNQ_LOCAL_S& ctx);
};

// Receive looks the type up here; one without a row is logged as erroneous and returned as a
// length error.
constexpr MsgRow g_TnqBfdMsgFuncTable[] = {
    {MSG_BFDI_TYPE_COLLECT, TNQ_ProcBfdCollect},
    {MSG_BFDI_TYPE_SMOOTH_REQUEST, TNQ_ProcBfdSmoothReq},
    {MSG_BFDI_TYPE_VERIFICATION_REQUEST, TNQ_ProcBfdVerifyReq},
    {MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN, TNQ_ProcBfdSmoothBeginAck},
    {MSG_BFDI_TYPE_BATCH_UPDATE_END, TNQ_ProcBfdSmoothEndAck},
    {MSG_BFDI_TYPE_ADD, TNQ_RecvBfdAddAck},
    {MSG_BFDI_TYPE_DELETE, TNQ_RecvBfdDelAck},
    {MSG_BFDI_TYPE_NOTIFY, TNQ_RecvBfdNotify},
};

Result Receive(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    const auto header = Load<BFDI_MSG_HEADER_S>(received.data);
    // Prints 1 when the host order flag is clear and 0 when it is set; the flag is only logged
    // here and converts nothing.
    TNQ_INFO(ctx, "TNQ_BFD_MSG_CHECK_BYTEORDER_EQUAL_NET is %u.",
             (header.ucFlags & BFDI_FLAG_HOST_ORDER) == 0 ? 1u : 0u);
    GfdPeer& bfd = ctx.peers.gfd;
    // Counted before any check, so dropped and malformed messages are included, while
    // TNQ_CountMsgResult sees only those that pass the availability test.
    ++bfd.receivedMsgs;
    if (!TNQ_IsAvailable(bfd)) {
        ++ctx.peers.bfdiDrops;
        TNQ_BFDI_ERROR(ctx, ErrorType::PeerUnavailable, header.ucMsgType,
                       "Receiving message from bfd while target component status unavailable, message dropped.");
        // A drop is no failure to the caller: TNQ_OK keeps TNQ_RecvBfdMsg from logging an error.
        return TNQ_OK;
    }
    const size_t length = header.usMsgLen;
    // The claimed length may be shorter than what arrived but never longer: with 100 bytes
    // received, 80 passes if it covers the header and 120 is refused. The call to first(length)
    // below relies on this.
    if (!Holds<BFDI_MSG_HEADER_S>(received.data) || length < sizeof(BFDI_MSG_HEADER_S) ||
        length > received.data.size()) {
        const Result result = ReportDecode("Check bfd message length failed!", ctx);
        TNQ_CountMsgResult(bfd, result);
        return result;
    }
    const auto row = std::ranges::find(g_TnqBfdMsgFuncTable, header.ucMsgType, &MsgRow::msgType);
    if (row == std::end(g_TnqBfdMsgFuncTable)) {
        TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, YAX_MsgSendCidGet(received), ctx);
        TNQ_BFDI_ERROR(ctx, ErrorType::Decode, header.ucMsgType, "Receive unknown BFD message. (Type=%d)",
                       header.ucMsgType);
        TNQ_CountMsgResult(bfd, TNQ_ERR_MSG_LENGTH);
        return TNQ_ERR_MSG_LENGTH;
    }
    // Handlers get only the claimed bytes, so the end that their walks test for is the claimed
    // one, and surplus bytes are never read as TLVs.
    const Result result = row->handler(received.data.first(length), ctx);
    TNQ_CountMsgResult(bfd, result);
    return result;
}

}  // namespace

// The one place where each failing path of Receive is logged with its code, which the caller then
// gets unchanged.
Result TNQ_RecvBfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const Result result = Receive(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process BFD message failed! return code = %d", result);
    return result;
}
