// The control messages to a client: those that are only a header, and the two about a sequence error.
#include "client/encode.h"

namespace {

// The misorder message as it lies on the wire. Its size is both the room that the packer asks for
// and the length that an echoed entry must have.
struct MisorderMsg {
    TNQI_MSG_HEADER_S header;
    TlvHeader tlv;
    tnqi::Misorder value;
};

// The value for msgType travels in the entry's transaction number, of which the low 16 bits are
// kept. The number in the message's header comes from pack.uiMsgSn instead.
void TNQ_EncodeTlvTnqiMisorder(const TNQI_CODE_ENTRY_S& entry, TlvWriter& out) {
    out.AddTlv<tnqi::Misorder>(TLV_TNQI_NOTIFY_MISORDER).msgType = static_cast<uint16_t>(entry.uiTransNum);
}

// Works on a copy, so the entry stays as it was. Only the answer flag changes; the number and the
// value go back as the client sent them.
void EchoAsAnswer(const TnqiMessageEntry& entry, TlvWriter& out) {
    TNQ_EXPECT(entry.length == sizeof(MisorderMsg));
    auto message = Load<MisorderMsg>(entry.Message());
    message.header.ucFlags |= TNQ_MSG_FLAG_ANSWER;
    out.Add(message);
}

}  // namespace

Result TNQ_PackTnqiHeaderMsg(const TNQ_PACK_MSG_PARA_S& pack, bool isAnswer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() < sizeof(TNQI_MSG_HEADER_S)) {
        TNQI_PACK_ERROR(ctx,
                        "The buffer is not enough to pack tnqi header msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]",
                        sizeof(TNQI_MSG_HEADER_S), out.Room());
        return TNQ_ERR_NO_ROOM;
    }
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, isAnswer);

    // By these two TEM knows whether it has missed any of the data between them.
    if (!isAnswer && (pack.usMsgType == MSG_TNQI_BATCH_UPDATE_BEGIN || pack.usMsgType == MSG_TNQI_BATCH_UPDATE_END)) {
        uint32_t nextData = 0;
        // The number is read from TEM's own channel, not from pack, and then cut to 16 bits:
        // 0x10005 goes out as 5.
        QWIXT_GetCurrSN(ctx.peers.tem.channel, tnqi::SPACE_TEM_BATCH, nextData);
        message.Header().usSeqNum = static_cast<uint16_t>(nextData);
    }
    return TNQ_OK;
}

Result TNQ_PackTnqiNotifyMisorderOrResetRsvpMsg(const TNQ_PACK_MSG_PARA_S& pack, const TnqiEntry& entry, TlvWriter& out,
                                                TNQ_LOCAL_S& ctx) {
    if (out.Room() < sizeof(MisorderMsg)) {
        TNQI_PACK_ERROR(ctx,
                        "The buffer is not enough to pack tnqi notify msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]",
                        sizeof(MisorderMsg), out.Room());
        return TNQ_ERR_NO_ROOM;
    }
    if (pack.ucRspFlag) {
        EchoAsAnswer(entry.As<TnqiMessageEntry>(), out);
    } else {
        // Declared in this block so that its destructor runs after the TLV is added and the
        // header's length covers both.
        const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, false);
        TNQ_EncodeTlvTnqiMisorder(entry, out);
    }
    return TNQ_OK;
}
