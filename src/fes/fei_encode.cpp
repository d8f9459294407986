// The four messages that TNQ writes on FEII. Each is the header and one TLV, 32 bytes in all; the buffer
// is measured before the first byte is written, so a short one is left as the channel zeroed it.
#include "config/msg_names.h"
#include "fes/fei_codec.h"

using namespace feii;

namespace {

constexpr uint16_t kControlMsgLength = sizeof(FEII_MSG_HEADER_S) + sizeof(TlvHeader) + sizeof(SmoothInfo);
// One length serves both kinds of message because their TLV bodies are equally long. A change to
// either wire structure stops the build here, before the length checks and MsgLength can go wrong.
static_assert(kControlMsgLength == 32 && sizeof(SequenceError) == sizeof(SmoothInfo));

// Must run before the TLV is added, since the writer appends in order. The length covers the whole
// message, header included. TransNum takes the channel's number; SeqNum is not set, as that field
// carries the instance's numbering.
void WriteHeader(const TNQ_FEII_PACK_INFO_S& pack, TlvWriter& out, uint16_t length, uint32_t answerFlag) {
    auto& header = out.Add<FEII_MSG_HEADER_S>();
    header.MsgLength = length;
    header.TransNum = pack.uiMsgSn;
    // The test also keeps the shift defined, as a 32-bit value must not be shifted by 32 or more.
    // Bit 7 gives 0x80 and bit 0 gives 0x01; a position from 8 to 31 would be cut away by the cast
    // and leave no flag.
    if (answerFlag < 32) header.flags = static_cast<uint8_t>(1U << answerFlag);
    header.MsgType = static_cast<uint8_t>(pack.usMsgType);
    header.fixedOne = kHeaderFixedOne;
}

}  // namespace

Result TNQ_CalcMsgFeiSmthCtrlMsgLen(uint16_t tlvType, uint16_t& length, TNQ_LOCAL_S& ctx) {
    // A control message carries this TLV and no other. On refusal the length is left as the caller
    // set it.
    if (tlvType != TLV_FEII_SMOOTH_INFO) {
        TNQ_ERROR(ctx, "Unknown tlv, tlv:%u", tlvType);
        return TNQ_ERR_FAILED;
    }
    length = kControlMsgLength;
    return TNQ_OK;
}

void TNQ_EncodeTlvFeiSmoothInfo(TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& info = out.AddTlv<SmoothInfo>(TLV_FEII_SMOOTH_INFO);
    info.SmoothType = kSmoothType;
    info.SmoothId = kSmoothId;
    TNQ_INFO(ctx, "Tnq encode level-1 TLV_FEII_SMOOTH_INFO to fei[SmoothType=%u, SmoothId=%u]", kSmoothType, kSmoothId);
}

// Shared by the smooth and verification requests and by the answers to a begin and an end: they
// differ only in type, number and flag, all of which go into the header.
Result TNQ_PackMsgFeiSmthCtrlMsg(const TNQ_FEII_PACK_INFO_S& pack, TlvWriter& out, const TNQ_FEII_USER_DATA_S&,
                                 uint32_t answerFlag, TNQ_LOCAL_S& ctx) {
    uint16_t length = 0;
    if (TNQ_CalcMsgFeiSmthCtrlMsgLen(pack.usTlvType, length, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Calc notify smooth msg len failed. ucMsgType:%u", pack.usTlvType);
        return TNQ_ERR_CANNOT_PACK;
    }
    // A buffer of 32 bytes is just enough, one of 31 is refused. This has its own result, so that
    // lack of room can be told from an operation that cannot be packed at all.
    if (pack.usBufferLen < length) {
        TNQ_PEER_ERROR(ctx, ErrorType::Encode, Interface::Feii, TNQ_NO_MSG_TYPE,
                       "The buffer is not enough to pack fei smooth msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]", length,
                       pack.usBufferLen);
        return TNQ_ERR_NO_ROOM;
    }
    WriteHeader(pack, out, length, answerFlag);
    TNQ_INFO(ctx, "tnq encode control msg to fei[MsgType=%u, MsgSn=%u, MsgLength=%u, uiAckFlag=%u]", pack.usMsgType,
             pack.uiMsgSn, length, answerFlag);
    TNQ_EncodeTlvFeiSmoothInfo(out, ctx);
    return TNQ_OK;
}

Result TNQ_CalcMsgFeiNotifyError(uint16_t tlvType, uint16_t& length, TNQ_LOCAL_S& ctx) {
    if (tlvType != TLV_FEII_SEQUENCE_ERROR) {
        TNQ_ERROR(ctx, "Unknown tlv, tlv:%u", tlvType);
        return TNQ_ERR_FAILED;
    }
    length = kControlMsgLength;
    return TNQ_OK;
}

void TNQ_EncodeTlvFeiNotifyError(TlvWriter& out, const TNQ_FEII_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    auto& error = out.AddTlv<SequenceError>(TLV_FEII_SEQUENCE_ERROR);
    error.SequenceNo = entry.uiSequenceNo;
    // The wire field has 16 bits, so the upper half of the entry's value is dropped. The log line
    // masks the value in the same way and shows what was really written.
    error.MsgType = static_cast<uint16_t>(entry.uiMsgType);
    TNQ_INFO(ctx, "tnq encode level-1 TLV_FEII_SEQUENCE_ERROR to fei[MsgType=%u, SequenceNo=%u]",
             entry.uiMsgType & 0xFFFF, entry.uiSequenceNo);
}

Result TNQ_PackMsgFeiNotifyError(const TNQ_FEII_PACK_INFO_S& pack, TlvWriter& out, const TNQ_FEII_USER_DATA_S& entry,
                                 uint32_t answerFlag, TNQ_LOCAL_S& ctx) {
    uint16_t length = 0;
    if (TNQ_CalcMsgFeiNotifyError(pack.usTlvType, length, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Calc notify err msg len fail.MsgType:%u", pack.usTlvType);
        return TNQ_ERR_CANNOT_PACK;
    }
    // Comes before WriteHeader for the reason that holds for control messages: no half-written
    // message may be left behind.
    if (pack.usBufferLen < length) {
        TNQ_PEER_ERROR(ctx, ErrorType::Encode, Interface::Feii, TNQ_NO_MSG_TYPE,
                       "The buffer is not enough to pack fei error msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]", length,
                       pack.usBufferLen);
        return TNQ_ERR_NO_ROOM;
    }
    WriteHeader(pack, out, length, answerFlag);
    TNQ_INFO(ctx, "tnq encode control msg to fei[MsgType=%u, MsgSn=%u, MsgLength=%u, isAckFlag=%u]", pack.usMsgType,
             pack.uiMsgSn, length, answerFlag);
    // Unlike a control message, this one takes its body from the entry that TNQ_MmgrFeiiSendSnErr
    // filled in.
    TNQ_EncodeTlvFeiNotifyError(out, entry, ctx);
    return TNQ_OK;
}

Result TNQ_PackMsgFeiReportInfoAck(const TNQ_FEII_PACK_INFO_S&, TlvWriter&, const TNQ_FEII_USER_DATA_S&, TNQ_LOCAL_S&) {
    // Success with an empty buffer, so TNQ_MmgrFeiiPackMsg logs no failure for it.
    return TNQ_OK;
}
