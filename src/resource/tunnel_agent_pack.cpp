// Entries for the tunnel agent become bytes. An update looks its tunnel up again and is dropped if that has
// gone; a delete carries all that it says.
#include "display/black_box.h"
#include "frame/key_text.h"
#include "frame/verification.h"
#include "resource/tunnel_agent_codec.h"
#include "store/session.h"
#include "store/tunnel.h"

using namespace tnlmi;

namespace {

// A message that is being written. It begins as a control message, and its length is closed with its scope.
class Message {
public:
    // The header is reserved before anything else is added, so every TLV lands behind it, and
    // `header` refers to that place in the writer's output. The channel's number goes into
    // uiTransNum at first; encoders of stream messages and keepalives rearrange it afterwards.
    Message(uint32_t oper, uint32_t number, TlvWriter& out) : header(out.Add<TNLMI_MSG_HEADER_S>()), out(out) {
        header = {.ucFlag = IsAnswerOper(oper) ? TNQ_MSG_FLAG_ANSWER : uint8_t{0},
                  .ucMsgType = static_cast<uint8_t>(OperMsgType(oper)),
                  .uiTransNum = number,
                  .uiSeqNum = kControlSeqNum};
    }
    // A copy would write the length a second time through the same header reference.
    Message(const Message&) = delete;
    // The total is known only once the last TLV has been added, so the encoders leave usMsgLen
    // alone.
    ~Message() { header.usMsgLen = static_cast<uint16_t>(out.Length()); }

    TNLMI_MSG_HEADER_S& header;
    TlvWriter& out;
};

// usExtHdrFlag announces the TLV that follows, so the two are set together. The encoders here call
// this before they add any other TLV.
void TNQ_EncTnlmiTlvExtendHdr(Message& message, const TnlmPass& pass) {
    message.header.usClassId = pass.classId;
    message.header.usExtHdrFlag = 1;
    message.out.AddTlv<Scope>(TLV_TNLMI_EXT_HEADER).family = FamilyOf(pass.family);
}

// Of a message that is numbered in a stream.
void TNQ_EncodeTnlmiHeader(Message& message, const TnlmPass& pass) {
    // The constructor has put the channel's number in uiTransNum. The exchange moves it to
    // uiSeqNum and leaves the fixed data value behind: number 7 gives uiSeqNum 7 and uiTransNum
    // kDataTransNum. Control messages skip this and keep kControlSeqNum.
    message.header.uiSeqNum = std::exchange(message.header.uiTransNum, kDataTransNum);
    TNQ_EncTnlmiTlvExtendHdr(message, pass);
}

void TNQ_EncTnlmiTlvBatchReason(TlvWriter& out, uint16_t classId, const TNQ_LOCAL_S& ctx) {
    // The state of the agent's record counts only if the agent spoke last on this interface;
    // otherwise the reason given is smoothing.
    const bool verifying = ctx.tunnelAgent.type == CompType::Tnlm && TNQ_bIsTnlmiVerifing(ctx.peers.tnlm, classId);
    out.AddTlv<be32>(TLV_TNLMI_BATCH_REASON, verifying ? kVerification : kSmoothing);
}

void TNQ_EncTnlmiTlvSmthPhase(TlvWriter& out) { out.AddTlv<Phase>(TLV_TNLMI_SMOOTH_PHASE); }

// ---- Tunnels ----

Result TNQ_EncodeSendTnlmUpdateTnlTlv(const UpdateEntry& update, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The tunnel's block is read when the message is packed, so the agent gets its state of that
    // moment and not of the time it was queued.
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(update.key, ctx);
    if (!tunnel && TNQ_GetSessionCb(update.key, ctx)) tunnel = update.egressTunnel;
    if (!tunnel) {
        TNQ_TNLMI_ERROR(ctx, ErrorType::NotFound, "Can not find the tunnel(%s)", TunnelKeyText(update.key).c_str());
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_EncodeTlvSmoothTnlm(out, *tunnel, ctx);
    return TNQ_OK;
}

// No lookup is made: the key and FTunnelId were copied into the entry when it was queued, so this
// works after the tunnel's block has gone.
Result TNQ_EncodeSendTnlmDelTnlTlv(const DeleteEntry& deleted, TlvWriter& out) {
    TNQ_EncodeTlvTnlmiDelTnnl(out, deleted);
    return TNQ_OK;
}

// The class follows from the kind, and whatever is not P2MP counts as P2P. An SrhTunnel entry with
// an IPv6 key therefore gives TNLMI_CLASS_P2P and kIpv6.
TnlmPass PassOf(const TunnelEntry& entry) { return {ClassOf(entry.kind), entry.key.IsIpv6() ? kIpv6 : kIpv4}; }

Result TNQ_EncodeSendTnlmUpdateTnl(const UpdateEntry& update, Message& message, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTnlmiHeader(message, PassOf(update));
    // The header is already written when the lookup may fail, so this result has to reach the
    // channel callback unchanged.
    return TNQ_EncodeSendTnlmUpdateTnlTlv(update, message.out, ctx);
}

Result TNQ_EncodeSendTnlmDelTnl(const DeleteEntry& deleted, Message& message, TNQ_LOCAL_S&) {
    TNQ_EncodeTnlmiHeader(message, PassOf(deleted));
    return TNQ_EncodeSendTnlmDelTnlTlv(deleted, message.out);
}

Result TNQ_EncodeSendTnlmNullMsg(const Entry& entry, Message& message, TNQ_LOCAL_S&) {
    // A keepalive shows the channel's number in both fields: number 9 gives uiSeqNum 9 and
    // uiTransNum 9. A tunnel's message would have kDataTransNum in the second.
    message.header.uiSeqNum = message.header.uiTransNum;
    // A bare Entry holds no key and so no family; IPv4 is written for both classes.
    TNQ_EncTnlmiTlvExtendHdr(message, {ClassOf(entry.kind), kIpv4});
    message.out.Add<TlvHeader>({TLV_TNLMI_NULL});
    return TNQ_OK;
}

// ---- Producers ----

Result TNQ_EncodeSendTnlmCollectProdAck(const AnswerEntry& answer, Message& message, TNQ_LOCAL_S&) {
    message.header.usClassId = answer.pass.classId;
    return TNQ_OK;
}

// Begin and end have the same body. They differ only in the message type, which the constructor
// took from the operation word.
Result TNQ_EncodeSendTnlmBUProdBgnOrEnd(const PassEntry& entry, Message& message, TNQ_LOCAL_S& ctx) {
    message.header.usClassId = entry.pass.classId;
    TNQ_EncTnlmiTlvBatchReason(message.out, entry.pass.classId, ctx);
    return TNQ_OK;
}

void TNQ_EncodeBUProdTlv(TlvWriter& out, Family family) {
    out.AddTlv<Producer>(TLV_TNLMI_PRODUCER).scope.family = family;
}

Result TNQ_EncodeSendTnlmBUProd(const PassEntry& entry, Message& message, TNQ_LOCAL_S& ctx) {
    TNQ_TnlmProdMsgRecoredBlackBox(BlackBoxDirection::Notify, BlackBoxEvent::Encode, entry.pass.classId, ctx);
    message.header.usClassId = entry.pass.classId;
    // One message offers both families, which is why a producer's PassEntry needs none of its own.
    for (const Family family : {kIpv4, kIpv6}) TNQ_EncodeBUProdTlv(message.out, family);
    return TNQ_OK;
}

// ---- Passes ----

uint32_t NextNumber(TNLMI_SEQ_TYPE_E space, const TNQ_LOCAL_S& ctx) {
    uint32_t number = 0;
    QWIXT_GetCurrSN(ctx.peers.tnlm.channel, space, number);
    return number;
}

Result TNQ_EncodeSendTnlmSmoothReqAck(const AnswerEntry& answer, Message& message, TNQ_LOCAL_S&) {
    TNQ_EncTnlmiTlvExtendHdr(message, answer.pass);
    TNQ_EncTnlmiTlvSmthPhase(message.out);
    return TNQ_OK;
}

Result TNQ_EncodeSendTnlmVerifyReqAck(const AnswerEntry& answer, Message& message, TNQ_LOCAL_S&) {
    message.header.usResult = answer.result;
    TNQ_EncTnlmiTlvExtendHdr(message, answer.pass);
    return TNQ_OK;
}

Result TNQ_EncodeSendTnlmSmoothBgn(const PassEntry& entry, Message& message, TNQ_LOCAL_S& ctx) {
    TNQ_EncTnlmiTlvExtendHdr(message, entry.pass);
    TNQ_EncTnlmiTlvBatchReason(message.out, entry.pass.classId, ctx);
    TNQ_EncTnlmiTlvSmthPhase(message.out);
    return TNQ_OK;
}

// The entry is passed on writable, unlike those of the other encoders: its cursor, stage and
// ongoing flag hold the position of the walk over the tunnels.
Result EncodeSmoothData(SmoothEntry& batch, Message& message, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTnlmiHeader(message, batch.pass);
    return TNQ_PackTnlmiMsgSmthData(batch, message.out, ctx);
}

Result TNQ_EncodeSendTnlmSmoothEnd(const PassEntry& entry, Message& message, TNQ_LOCAL_S& ctx) {
    // The end repeats the TLVs of the begin and adds the last number of the batch.
    TNQ_EncodeSendTnlmSmoothBgn(entry, message, ctx);
    const uint32_t next = NextNumber(BatchSpace(entry.pass.classId), ctx);
    TNQ_INFO(ctx, "Get end sequence number %u.", next);
    // The agent is told the last number used, one below the next. With next at 12 it gets 11.
    // Without the test, a next of 0 would wrap round to 0xFFFFFFFF; it is sent as 0 instead.
    message.out.AddTlv<be32>(TLV_TNLMI_BATCH_END, next == 0 ? 0 : next - 1);
    return TNQ_OK;
}

// It tells the agent at which number the stream goes on.
Result TNQ_EncodeSendTnlmNotifyEventAck(const NotifyEntry& answer, Message& message, TNQ_LOCAL_S& ctx) {
    const uint16_t classId = answer.pass.classId;
    // Updates and batches are numbered apart for each class. MSG_TNLMI_UPDATE selects the update
    // stream and every other type the batch stream, so a misordered MSG_TNLMI_BATCH_UPDATE of
    // class P2MP is answered from TNLMI_SEQ_P2MP_BATCH. The sender admits no types but those of
    // the two streams.
    const TNLMI_SEQ_TYPE_E space = answer.msgType == MSG_TNLMI_UPDATE ? UpdateSpace(classId) : BatchSpace(classId);
    message.header.usClassId = classId;
    // Both the event and the family TLV are written while this TLV is open. The family travels
    // here because this message has no extended header.
    auto tlv = message.out.Open(TLV_TNLMI_SEQ_EVENT);
    message.out.Add<SeqEvent>({classId, answer.msgType, sizeof(SeqEvent), NextNumber(space, ctx)});
    message.out.AddTlv<Scope>(TLV_TNLMI_ADDR_FAMILY).family = FamilyOf(answer.pass.family);
    return TNQ_OK;
}

Result ReportUnknown(uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_TNLMI_ERROR(ctx, ErrorType::Encode, "Unknown oper type %u", oper);
    return TNQ_ERR_CANNOT_PACK;
}

// The message is taken by value, so that its destructor closes the length however the switch
// returns.
Result PackMessage(uint32_t oper, Entry& entry, Message message, TNQ_LOCAL_S& ctx) {
    // E is deduced from the encoder's own parameter, and the cast to it is unchecked. An operation
    // word must therefore always be queued with the struct that its encoder takes; a new case here
    // needs a sender that keeps to the same pair.
    const auto with = [&]<class E>(Result (*encode)(E&, Message&, TNQ_LOCAL_S&)) {
        return encode(static_cast<E&>(entry), message, ctx);
    };
    switch (oper) {
        case kOperUpdateP2p:
        case kOperUpdateP2mp: return with(TNQ_EncodeSendTnlmUpdateTnl);
        case kOperDelete: return with(TNQ_EncodeSendTnlmDelTnl);
        case kOperKeepalive: return with(TNQ_EncodeSendTnlmNullMsg);
        case kOperCollectAnswer: return with(TNQ_EncodeSendTnlmCollectProdAck);
        case kOperProducerBegin:
        case kOperProducerEnd: return with(TNQ_EncodeSendTnlmBUProdBgnOrEnd);
        case kOperProducer: return with(TNQ_EncodeSendTnlmBUProd);
        case kOperSmoothAnswer: return with(TNQ_EncodeSendTnlmSmoothReqAck);
        case kOperVerifyAnswer: return with(TNQ_EncodeSendTnlmVerifyReqAck);
        case kOperBatchBegin: return with(TNQ_EncodeSendTnlmSmoothBgn);
        case kOperBatchP2p:
        case kOperBatchP2mp: return with(EncodeSmoothData);
        case kOperBatchEnd: return with(TNQ_EncodeSendTnlmSmoothEnd);
        case kOperNotifyAnswer: return with(TNQ_EncodeSendTnlmNotifyEventAck);
        default: return ReportUnknown(oper, ctx);
    }
}

// Writes the tunnel's TLV alone, without a message header, so only updates and deletes can be
// packed this way. Any other operation is reported and refused.
Result PackTlv(uint32_t oper, const Entry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (IsUpdateOper(oper)) return TNQ_EncodeSendTnlmUpdateTnlTlv(static_cast<const UpdateEntry&>(entry), out, ctx);
    if (oper == kOperDelete) return TNQ_EncodeSendTnlmDelTnlTlv(static_cast<const DeleteEntry&>(entry), out);
    return ReportUnknown(oper, ctx);
}

}  // namespace

Result TNQ_TnlmPackMsgCallBack(Channel, uint32_t oper, Entry& entry, uint32_t number, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    // The temporary message is gone by the end of this statement, so usMsgLen is filled in before
    // the next line judges whether the output fitted.
    const Result result = PackMessage(oper, entry, {oper, number, out}, ctx);
    return TNQ_IfItFitted(result, out, ctx);
}

Result TNQ_TnlmPackTlvCallBack(Channel, uint32_t oper, Entry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_IfItFitted(PackTlv(oper, entry, out, ctx), out, ctx);
}
