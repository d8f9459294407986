// Entries for the resource manager become bytes. A request looks its out-segment up again, so it asks for what
// the LSP needs now and is not sent at all if the segment has gone. A release carries all that it says.
#include "frame/key_text.h"
#include "resource/bandwidth_codec.h"
#include "store/out_segment.h"

using namespace tebwi;

namespace {

// What the requests behind a message's first carry, and are answered with.
constexpr uint32_t kJoinedTransNum = 0;

// Finds the segment at packing time, because the entry holds only its keys and may have waited in
// the queue while the segment changed. With no segment it writes nothing and returns
// TNQ_ERR_CANNOT_PACK.
Result TNQ_EncodeSendLspBWCommTlv(uint32_t oper, const LspEntry& entry, uint32_t transNum, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegByUserData(entry.lspKey, entry.outSegKey, ctx);
    if (!outSeg) {
        TNQ_ERROR(ctx, "Can not find the outsegment cb");
        return TNQ_ERR_CANNOT_PACK;
    }
    // The TLV type is taken out of the operation word, so this one encoder serves reserve, check
    // and update alike.
    if (!TNQ_EncResmiTlvBwComm(out, *outSeg, OperTlvType(oper), transNum, ctx)) return TNQ_ERR_CANNOT_PACK;
    TNQ_INFO(ctx, "TNQ send reserve bandwidth to RESM(%s)", LspKeyText(entry.lspKey).c_str());
    return TNQ_OK;
}

// Needs no lookup, unlike the LSP case: interface and bandwidth were copied into the entry when it
// was queued, so what goes out is the value of that moment.
Result TNQ_EncodeSendRingBWCommTlv(const RingEntry& ring, uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncResmiTlvRingBwComm(out, ring, transNum, ctx);
    TNQ_INFO(ctx, "TNQ send reserve ring bandwidth to RESM.[uiRingId:%d, ucRingDirect:%d]", ring.key.RingId,
             ring.key.direction);
    return TNQ_OK;
}

// The cast rests on the kind alone. Ring is read as RingEntry and every other kind as LspEntry, so
// a sender must never queue one struct under the kind of the other.
Result TNQ_EncodeSendBWCommTlv(uint32_t oper, const Entry& entry, uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return entry.kind == Kind::Ring
               ? TNQ_EncodeSendRingBWCommTlv(static_cast<const RingEntry&>(entry), transNum, out, ctx)
               : TNQ_EncodeSendLspBWCommTlv(oper, static_cast<const LspEntry&>(entry), transNum, out, ctx);
}

// Used for the first request of a message. Its number goes into the TLV as well, because bandwidth
// answers are matched by the number in each answer TLV and not by the header.
Result TNQ_EncodeSendBWCommMsg(uint32_t oper, const Entry& entry, uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_EncodeSendBWCommTlv(oper, entry, transNum, out, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Send bw reserve msg to RESM fail.");
    return result;
}

// Works from the entry alone and looks nothing up, so a release can still be packed after its
// out-segment is gone. It also takes no transaction number.
Result TNQ_EncodeSendBWReleaseTlv(const Entry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (entry.kind == Kind::Ring) {
        TNQ_EncResmiTlvReleaseRingBw(out, static_cast<const RingEntry&>(entry), ctx);
    } else {
        TNQ_EncResmiTlvReleaseBw(out, static_cast<const LspEntry&>(entry), ctx);
    }
    return TNQ_OK;
}

// By this number the manager tells whether it has had all the data.
Result TNQ_EncodeTeBwiSmoothEndMsg(Channel channel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The number is read when the end message is packed, not when it is queued, so batch data
    // numbered in between is taken into account.
    uint32_t next = 0;
    if (QWIXT_GetCurrSN(channel, TEBWI_SEQ_BATCH, next) != QWIXT_OK) {
        TNQ_ERROR(ctx, "Get end sequence number fail.");
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_INFO(ctx, "Get end sequence number %u.", next);
    out.AddTlv<be32>(TLV_TEBWI_BATCH_END, next);
    return TNQ_OK;
}

Result TNQ_EncodeTeBwiNotifyEventMsg(const NotifyEntry& notice, TlvWriter& out) {
    out.AddTlv<Event>(TLV_TEBWI_NOTIFY_EVENT, {.msgType = notice.event, .value = notice.value});
    return TNQ_OK;
}

// Smoothing and verification requests are answered with the same body. Only the message type in
// the header tells which of them is meant.
Result TNQ_EncodeTeBwiSmthOrVerifyReqAck(TlvWriter& out) {
    out.AddTlv<be32>(TLV_TEBWI_BATCH_REQUEST_ACK);
    return TNQ_OK;
}

// What follows the header; none for a word that is not this channel's.
std::optional<Result> PackBody(Channel channel, uint32_t oper, Entry& entry, uint32_t number, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    switch (oper) {
        case kOperReserve:
        case kOperCheck:
        case kOperUpdate: return TNQ_EncodeSendBWCommMsg(oper, entry, number, out, ctx);
        case kOperRelease: return TNQ_EncodeSendBWReleaseTlv(entry, out, ctx);
        case kOperRegister:
        case kOperBatchBegin:
        // These three consist of the header alone, so success with nothing added is their normal
        // result.
        case kOperKeepalive: return TNQ_OK;
        // The cursor is handed over as a mutable entry, since its stage and indexes record how far
        // the pass has come.
        case kOperBatchData: return TNQ_PackResmiSmthMsgData(static_cast<SmoothEntry&>(entry), out, ctx);
        case kOperBatchEnd: return TNQ_EncodeTeBwiSmoothEndMsg(channel, out, ctx);
        case kOperNotify:
        case kOperNotifyAnswer: return TNQ_EncodeTeBwiNotifyEventMsg(static_cast<NotifyEntry&>(entry), out);
        case kOperSmoothAnswer:
        case kOperVerifyAnswer: return TNQ_EncodeTeBwiSmthOrVerifyReqAck(out);
        // Kept apart from a failed Result, so that the caller can drop the header for an unknown
        // word instead of reporting a packing error.
        default: return std::nullopt;
    }
}

// A message that did not fit is reported in the words of its kind.
Result IfItFitted(uint32_t oper, Result packed, const TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // An earlier packing error goes before the overflow test, and a message that fitted needs no
    // words of its own; both go through the common check.
    if (packed != TNQ_OK || !out.Overflowed()) return TNQ_IfItFitted(packed, out, ctx);
    switch (oper) {
        case kOperRegister:
        case kOperBatchBegin: TNQ_ERROR(ctx, "The buffer is no enough."); break;
        case kOperBatchEnd: TNQ_ERROR(ctx, "The buffer is not enough."); break;
        case kOperKeepalive:
        case kOperNotify:
        case kOperNotifyAnswer: TNQ_TEBWI_ERROR(ctx, ErrorType::Encode, "Buffer length not enough"); break;
        default: return TNQ_IfItFitted(packed, out, ctx);
    }
    return TNQ_ERR_NO_ROOM;
}

}  // namespace

Result TNQ_ResmPackMsgCallBack(Channel channel, uint32_t oper, Entry& entry, uint32_t number, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    const TNQ_PACK_MSG_PARA_S pack = TNQ_MmgrFillPackMsgPara(oper, number, out, ctx);
    // Space for the header is taken first so that the body lands behind it. The fields are filled
    // in only after PackBody, when the total length is known.
    auto& header = out.Add<TEBWI_MSG_HEADER_S>();
    const std::optional<Result> packed = PackBody(channel, oper, entry, number, out, ctx);
    if (!packed) {
        TNQ_TEBWI_ERROR(ctx, ErrorType::Encode, "Unknown [uiOper = 0x%x]", oper);
        // Takes back the header already added, so an unknown operation leaves the buffer empty and
        // still returns TNQ_OK.
        out.Rewind(0);
        return TNQ_OK;
    }
    header = {.usMsgLen = static_cast<uint16_t>(out.Length()),
              .ucFlag = IsAnswerOper(oper) ? TNQ_MSG_FLAG_ANSWER : uint8_t{0},
              .ucMsgType = static_cast<uint8_t>(pack.usMsgType),
              .uiTransNum = pack.uiMsgSn};

    const Result result = IfItFitted(oper, *packed, out, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "TNQ pack tebwi msg failed, [uiRet = %d].", result);
    return result;
}

// Packs a request that joins a message already begun, so it writes a TLV and no header. Only
// reserve, check, update and release can join; another word is reported and adds nothing.
Result TNQ_ResmPackTlvCallBack(Channel, uint32_t oper, Entry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    Result result;
    switch (oper) {
        case kOperReserve:
        case kOperCheck:
        case kOperUpdate: result = TNQ_EncodeSendBWCommTlv(oper, entry, kJoinedTransNum, out, ctx); break;
        case kOperRelease: result = TNQ_EncodeSendBWReleaseTlv(entry, out, ctx); break;
        default: TNQ_TEBWI_ERROR(ctx, ErrorType::Encode, "Unknown oper type %u", oper); return TNQ_OK;
    }
    result = TNQ_IfItFitted(result, out, ctx);
    TNQ_INFO(ctx, "TNQ pack tebwi tlv %s, [uiRet = %d].", result == TNQ_OK ? "success" : "failed", result);
    return result;
}
