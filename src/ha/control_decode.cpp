// The control messages of the backup, each of which is a header and one TLV.
#include "ha/backup_tlvs.h"

namespace {

// A message's first TLV starts at this offset, and a message no longer than this carries no
// content.
constexpr size_t kHeaderSize = sizeof(TNQHAI_MSG_HEADER_S);

// The bytes that both the header and the buffer vouch for.
Bytes Claimed(Bytes message) { return Slice(message, 0, Load<TNQHAI_MSG_HEADER_S>(message).usMsgLen); }

// The message's TLV, if it has the expected type and fills the message exactly.
std::optional<Tlv> OnlyTlv(Bytes message, uint16_t type, TNQHAI_MSG_TYPE_E msgType, const char* badLength,
                           TNQ_LOCAL_S& ctx) {
    // The type is judged before the length, so a foreign TLV is reported by its type number. Where
    // the bytes cannot hold a TLV header, `found` is not judged and the length error below answers
    // instead.
    const uint16_t found = Load<TlvHeader>(message, kHeaderSize).usTlvType;
    if (Holds<TlvHeader>(message, kHeaderSize) && found != type) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, msgType,
                       "TNQ receive unknown TNQ HAI TLV. [usTlvType = %d]", found);
        return std::nullopt;
    }
    const auto tlv = TlvReader(message, kHeaderSize).Next();
    // The sum is held against the header's own usMsgLen, not the size of the slice. One byte
    // claimed beyond the TLV is therefore refused, and so is a buffer cut shorter than its header
    // claims.
    if (tlv && kHeaderSize + tlv->Size() == Load<TNQHAI_MSG_HEADER_S>(message).usMsgLen) return tlv;
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, msgType, "%s", badLength);
    return std::nullopt;
}

IndexHalf TNQ_DecTlvTnqHaiBBStart(const Tlv& tlv) { return IndexHalf{tlv.As<tnqhai::PaddedByte>().value}; }

uint32_t TNQ_DecTlvTnqHaiBBEnd(const Tlv& tlv) { return tlv.As<be32>(); }

BatchTask TNQ_DecTlvTnqHaiBatchTaskEnd(const Tlv& tlv) {
    const auto value = tlv.As<tnqhai::BatchTaskInfo>();
    return {BatchTaskType{Raw(value.type)}, value.ifIndex};
}

}  // namespace

// `masterHalf` is written only on success. A message with a header alone gets no error of its own
// here, as it does in the two decoders below, but ends in OnlyTlv's length error.
Result TNQ_DecMsgTnqHaiBBStart(Bytes message, IndexHalf& masterHalf, TNQ_LOCAL_S& ctx) {
    const auto tlv = OnlyTlv(Claimed(message), TLV_TNQHAI_BB_START_INFO, MSG_TNQHAI_BATCH_UPDATE_START,
                             "check BB Start msg length failed", ctx);
    if (!tlv) return TNQ_ERR;
    masterHalf = TNQ_DecTlvTnqHaiBBStart(*tlv);
    return TNQ_OK;
}

Result TNQ_DecMsgTnqHaiBBEnd(Bytes message, uint32_t& seqNum, TNQ_LOCAL_S& ctx) {
    // Cut before the size test, so that a header claiming only itself counts as empty even if more
    // bytes follow in the buffer.
    message = Claimed(message);
    if (message.size() <= kHeaderSize) {
        return TNQ_HAI_MALFORMED(ctx, MSG_TNQHAI_BATCH_UPDATE_END,
                                 "there is no content when decode tnq hai bb end msg");
    }
    const auto tlv =
        OnlyTlv(message, TLV_TNQHAI_BB_END_INFO, MSG_TNQHAI_BATCH_UPDATE_END, "check BB End msg length failed", ctx);
    if (!tlv) return TNQ_ERR;
    seqNum = TNQ_DecTlvTnqHaiBBEnd(*tlv);
    return TNQ_OK;
}

// `task` keeps the caller's value unless TNQ_OK is returned.
Result TNQ_DecMsgTnqHaiBatchTaskEnd(Bytes message, BatchTask& task, TNQ_LOCAL_S& ctx) {
    message = Claimed(message);
    if (message.size() <= kHeaderSize) {
        return TNQ_HAI_MALFORMED(ctx, MSG_TNQHAI_BATCH_PROC_END,
                                 "there is no content when decode tnq hai BatchTast end msg");
    }
    const auto tlv = OnlyTlv(message, TLV_TNQHAI_BATCH_TASK_INFO, MSG_TNQHAI_BATCH_PROC_END,
                             "check BatchTast End msg length failed", ctx);
    if (!tlv) return TNQ_ERR;
    task = TNQ_DecTlvTnqHaiBatchTaskEnd(*tlv);
    return TNQ_OK;
}

// Looser than OnlyTlv: the first TLV decides, and whatever follows it is ignored. A malformed
// answer and a refusal both give TNQ_ERR, so only the log tells them apart.
Result TNQ_DecHaiVerifyRequestAck(Bytes message, TNQ_LOCAL_S& ctx) {
    const auto tlv = TlvReader(Claimed(message), kHeaderSize).Next();
    if (!tlv || tlv->type != TLV_TNQHAI_VERIFY_ACK_INFO) {
        TNQ_ERROR(ctx, "Unknown tlv when MASTER decode MSG_TNQHAI_VERIFICATION_REQUEST");
        return TNQ_ERR;
    }
    if (tlv->As<tnqhai::VerifyAnswer>().result != TNQHAI_VERIFY_ACCEPTED) {
        TNQ_ERROR(ctx, "Slave do not support Verification!");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

// Works on a TLV that the caller has already taken from its message, and sets both outputs on
// every call.
Result TNQ_DecTlvHaiNotifyEvent(const Tlv& tlv, uint32_t& stream, uint32_t& seqNum, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::NotifyEvent>();
    stream = value.stream;
    seqNum = value.seqNum;
    TNQ_INFO(ctx, "TNQ dec Hai NotifyEvent TLV. [msgType %u, seqNum %u]", stream, seqNum);
    return TNQ_OK;
}
