// The reception of FEII messages. Each platform message holds one. An instance's reports, its batch
// updates and its batch end are numbered in one space, which the channel checks; its answers are matched
// against TNQ's requests. A message is measured against what arrived before any of that, so that a
// message whose length lies moves no number.
#include "fes/fei_codec.h"

using namespace feii;

namespace {

constexpr size_t kHeaderLength = sizeof(FEII_MSG_HEADER_S);
// An answer to a sequence-error notification is read up to the type that its TLV repeats.
constexpr size_t kNotifyErrorAnswerLength = kHeaderLength + sizeof(TlvHeader) + offsetof(SequenceError, reserved);

// The header alone is enough for every message but one, so a batch end without a body passes. The
// answer to a sequence-error notification must reach past the repeated type, or reading that type
// would run beyond the message.
size_t LeastLength(const FEII_MSG_HEADER_S& header) {
    const bool answersNotify = header.MsgType == MSG_FEII_NOTIFY_ERROR && (header.flags & FEII_FLAG_ANSWER);
    return answersNotify ? kNotifyErrorAnswerLength : kHeaderLength;
}

std::optional<FeiMessage> Measure(Bytes received, uint32_t sender, TNQ_LOCAL_S& ctx) {
    const auto header = Load<FEII_MSG_HEADER_S>(received);
    // MsgLength counts the header too. With 40 bytes received, a MsgLength of 32 passes and 48 is
    // refused.
    if (header.MsgLength < LeastLength(header) || header.MsgLength > received.size()) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Feii, header.MsgType,
                       "Receive fei msg of a wrong length[MsgType=%u, MsgLen=%u, Received=%zu]", header.MsgType,
                       Raw(header.MsgLength), received.size());
        return std::nullopt;
    }
    // Bytes after MsgLength are cut off here, so later readers can take the size of the view as
    // the message's own length.
    return FeiMessage{header, received.first(header.MsgLength), sender};
}

// Puts the instance's number to the channel. The operation word matters, because it decides the
// space in which the number is looked for. A number that cannot be verified and one out of order
// both fail, so the message never reaches its handler.
Result VerifySeqMsg(QWIXT_INSTANCE channel, uint32_t oper, uint32_t seqNum, TNQ_LOCAL_S& ctx) {
    const QWIXT_RESULT result = QWIXT_VerifySeqMsg(channel, oper, nullptr, seqNum);
    if (result == QWIXT_NO) {
        TNQ_ERROR(ctx, "verify sequence number fail [uiRet = %u].", result);
        return TNQ_ERR_FAILED;
    }
    if (result == QWIXT_OUT_OF_ORDER) {
        uint32_t local = 0;
        // Read only for the log. The notice to the instance about the gap is the work of
        // TNQ_MmgrFeiiSendSnErr, not of this function.
        QWIXT_GetCurrSN(channel, FEII_SEQ_DATA, local);
        if (oper == TNQ_FEII_OPER_SMOOTH_END_SEQ) {
            TNQ_ERROR(ctx, "End seq message disorder. Local Seq num is %u", local);
        } else {
            TNQ_ERROR(ctx, "Seq message disorder, local seq num: %u", local);
        }
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// Reached only after the numbers have been verified, so a handler need not check them again.
Result Dispatch(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    const uint32_t pid = message.sender;
    switch (message.header.MsgType) {
        case MSG_FEII_IGNORED: return TNQ_OK;
        case MSG_FEII_SMOOTH_REQUEST:
            TNQ_INFO(ctx, "Received smooth request ack message, fei pid: 0x%x", pid);
            return TNQ_ProcFeiSmoothRequestAckMsg(message, ctx);
        case MSG_FEII_SMOOTH_BEGIN:
            TNQ_INFO(ctx, "Received batch begin message, fei pid: 0x%x", pid);
            return TNQ_ProcFeiSmoothBeginMsg(message, ctx);
        case MSG_FEII_SMOOTH_END:
            TNQ_INFO(ctx, "Received batch end message, fei pid: 0x%x", pid);
            return TNQ_ProcFeiSmoothEndMsg(message, ctx);
        case MSG_FEII_NOTIFY_ERROR:
            TNQ_INFO(ctx, "Received notify error ack message, fei pid: 0x%x", pid);
            return TNQ_ProcFeiNotifyErrorMsg(message, ctx);
        case MSG_FEII_FWD_REPORT_INFO:
            TNQ_INFO(ctx, "Receive MSG_FEII_FWD_REPORT_INFO message, fei pid: 0x%x", pid);
            return TNQ_RecvFEIReport(message, ctx);
        case MSG_FEII_BATCH_UPDATE:
            TNQ_INFO(ctx, "Received batch update message, fei pid: 0x%x", pid);
            return TNQ_ProcFeiBatchUpdateMsg(message, ctx);
        case MSG_FEII_VERIFY_REQUEST:
            TNQ_INFO(ctx, "Received verification request ack message, fei pid: 0x%x", pid);
            // Nothing is left to do: if it was an answer, TNQ_VerifyTransNumForFeiMsg has already
            // matched it to its request.
            return TNQ_OK;
        default:
            TNQ_ERROR(ctx, "Receive unknown FEI message. (Type=%d)", message.header.MsgType);
            // An unknown type gets this far because TNQ_VerifyMmgrForFeiMsg lets it through
            // without touching any number.
            return TNQ_ERR_MSG_LENGTH;
    }
}

}  // namespace

Result TNQ_VerifySeqNumForFeiMsg(const FeiMessage& message, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx) {
    const FEII_MSG_HEADER_S& header = message.header;
    // Guards the numbering: only these two types carry a number that may move the counters below.
    if (header.MsgType != MSG_FEII_FWD_REPORT_INFO && header.MsgType != MSG_FEII_BATCH_UPDATE) {
        TNQ_ERROR(ctx, "TNQ verify FEI seq-number have error.");
        return TNQ_ERR_FAILED;
    }
    // Set before the channel gives its verdict and whatever that is: after number 41 both expect
    // 42, even if 41 left a gap. The record thus follows what has arrived, while the channel keeps
    // to what arrived in order.
    fei.uiExpReportSn = fei.uiExpBatchSn = header.SeqNum + 1;
    TNQ_INFO(ctx, "Verify sequence num for fei msg, [MsgType=%u, MsgLength=%u, SeqNum=%u]", header.MsgType,
             Raw(header.MsgLength), Raw(header.SeqNum));
    return VerifySeqMsg(fei.channel, MakeOper(header.MsgType, TLV_FEII_RING_APS_REPORT_STATE), header.SeqNum, ctx);
}

Result TNQ_VerifyTransNumForFeiMsg(const FeiMessage& message, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx) {
    const FEII_MSG_HEADER_S& header = message.header;
    // What is not an answer has no request of TNQ's to be matched with, and passes.
    if (!message.IsAnswer()) return TNQ_OK;
    const uint8_t type = header.MsgType;
    // The types whose requests TNQ resends until answered, as in IsAnsweredRequest.
    if (type != MSG_FEII_SMOOTH_REQUEST && type != MSG_FEII_NOTIFY_ERROR && type != MSG_FEII_VERIFY_REQUEST) {
        TNQ_INFO(ctx, "Not need verify trans num for fei msg, [MsgType=%u, MsgLength=%u].", type,
                 Raw(header.MsgLength));
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Verify trans num for fei msg, [MsgType=%u, MsgLength=%u, TransNum=%u].", type, Raw(header.MsgLength),
             Raw(header.TransNum));
    // The channel wants an entry to compare with the queued ones. As all entries compare equal,
    // its contents need no filling in, and the match rests on the operation word and the number.
    auto* probe = TNQ_AllocSendEntry<TNQ_FEII_USER_DATA_S>(fei.channel, ctx);
    if (!probe) {
        TNQ_ERROR(ctx, "Alloc send entry failed.");
        return TNQ_ERR_FAILED;
    }
    // The TLV type is part of the operation word, so it must be the one with which the request was
    // queued. MakeOper leaves out the answer mark for the same reason: the answer to a
    // notification is looked up as 0x000E0003.
    const uint16_t tlvType = type == MSG_FEII_NOTIFY_ERROR ? TLV_FEII_SEQUENCE_ERROR : TLV_FEII_SMOOTH_INFO;
    const QWIXT_RESULT result = QWIXT_VerifyTransMsg(fei.channel, MakeOper(type, tlvType), header.TransNum, probe);
    // This result and the next fail alike and differ only in the log. Either way an answer that
    // fits no outstanding request is stopped before Dispatch.
    if (result == QWIXT_WRONG_NUMBER) {
        TNQ_ERROR(ctx, "Ack msg failed.");
        return TNQ_ERR_FAILED;
    }
    if (result == QWIXT_NO) {
        TNQ_ERROR(ctx, "Can not find resend cb for ack msg.");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

Result TNQ_ParseFeiBatchEndMsg(const FeiMessage& message, uint32_t& seqNum, TNQ_LOCAL_S& ctx) {
    const FEII_MSG_HEADER_S& header = message.header;
    // Cannot wrap below zero, because Measure has refused anything shorter than a header.
    const size_t bodyLength = message.bytes.size() - kHeaderLength;
    TNQ_INFO(ctx, "TNQ process fei end mesage.[TransNumber=%u, SeqNuber=%u, MsgLength=%zu]", Raw(header.TransNum),
             Raw(header.SeqNum), bodyLength);
    seqNum = header.SeqNum;
    // A bare header is a valid batch end. A body that is there but too short for a whole
    // SmoothInfo is refused, so the read below stays within the message.
    if (bodyLength == 0) return TNQ_OK;
    if (bodyLength < sizeof(TlvHeader) + sizeof(SmoothInfo)) {
        TNQ_ERROR(ctx, "The batch update end msg length is error.");
        return TNQ_ERR_FAILED;
    }
    // The two values are only logged; neither is compared with what TNQ asked for.
    const auto info = Load<SmoothInfo>(message.bytes, kHeaderLength + sizeof(TlvHeader));
    TNQ_INFO(ctx, "TNQ decode fei batch end message.[SmoothId=%u, SmoothType=%u]", Raw(info.SmoothId),
             Raw(info.SmoothType));
    return TNQ_OK;
}

Result TNQ_VerifySeqNumForFeiBatchEndMsg(const FeiMessage& message, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx) {
    uint32_t seqNum = 0;
    // Parsing comes first so that a malformed end moves neither the record's counters nor the
    // channel's.
    if (TNQ_ParseFeiBatchEndMsg(message, seqNum, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Parse Batch Update End Msg fail.");
        return TNQ_ERR_FAILED;
    }
    // As with a report, both counters move together: an end numbered 50 makes both expect 51.
    fei.uiExpBatchSn = fei.uiExpReportSn = seqNum + 1;
    TNQ_INFO(ctx, "Verify seq num for Batch End Msg. Recv seq num is %u", seqNum);
    return VerifySeqMsg(fei.channel, TNQ_FEII_OPER_SMOOTH_END_SEQ, seqNum, ctx);
}

// Runs before any handler and does the number keeping that each type calls for: instance numbers
// for reports, batch updates and the batch end, TNQ's own numbers for answers.
Result TNQ_VerifyMmgrForFeiMsg(const FeiMessage& message, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx) {
    switch (message.header.MsgType) {
        case MSG_FEII_SMOOTH_BEGIN: {
            // The begin takes a number of the instance's own, which it does not carry. The record counts it
            // too: the answer to a gap's notice may come after the begin, and the space that it takes up again
            // must then expect the number after the begin's, or the batch's end is a gap once more and the
            // smoothing that it asks for starts over for ever.
            uint32_t current = 0;
            QWIXT_GetCurrSN(fei.channel, FEII_SEQ_DATA, current);
            // If 8 was expected when the begin came, the begin itself uses up 8 and the next
            // report or batch update must carry 9.
            QWIXT_SetSeqEntryNum(fei.channel, FEII_SEQ_DATA, current + 1);
            ++fei.uiExpReportSn;
            ++fei.uiExpBatchSn;
            // A begin is not among the types matched there, so this lets it through.
            return TNQ_VerifyTransNumForFeiMsg(message, fei, ctx);
        }
        case MSG_FEII_SMOOTH_REQUEST:
        case MSG_FEII_NOTIFY_ERROR:
        case MSG_FEII_VERIFY_REQUEST: return TNQ_VerifyTransNumForFeiMsg(message, fei, ctx);
        case MSG_FEII_SMOOTH_END: return TNQ_VerifySeqNumForFeiBatchEndMsg(message, fei, ctx);
        case MSG_FEII_FWD_REPORT_INFO:
        case MSG_FEII_BATCH_UPDATE: return TNQ_VerifySeqNumForFeiMsg(message, fei, ctx);
        default: return TNQ_OK;
    }
}

Result TNQ_ProcFEIIMsg(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_FEI_MSG_CHECK_BYTEORDER_EQUAL_NET is %u.", 1U);
    const uint32_t sender = YAX_MsgSendCidGet(received);
    // Read ahead of the length check because the message about a dropped one names the type.
    // Handlers get the copy that Measure makes.
    const auto header = Load<FEII_MSG_HEADER_S>(received.data);
    Result result = TNQ_ERR_NO_PROBE;
    TNQ_FEI_COMP_NODE_S* fei = ctx.peers.fei.Find(sender);
    if (!fei) {
        TNQ_ERROR(ctx, "Get fei node fail for pid 0x%x .", sender);
        result = 1;
    } else if (++fei->receivedMsgs; !TNQ_IsAvailable(*fei)) {
        // An unavailable instance's message is dropped before its number is looked at, so the drop
        // changes no expected number. It is still counted as received on the record.
        ++ctx.peers.feiiDrops;
        TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Feii, header.MsgType,
                       "Receiving message from FEI while target component status unavailable, message dropped.");
        result = 1;
    } else if (const auto message = Measure(received.data, sender, ctx); !message) {
        result = TNQ_ERR_MSG_LENGTH;
    } else {
        TNQ_INFO(ctx, "TNQ receive message from FEI:[MsgType=%u, MsgLen=%u,fei pid: 0x%x]", header.MsgType,
                 Raw(header.MsgLength), sender);
        // Must come after Measure and before Dispatch: the number may only be taken from a message
        // of sound length, and a handler may only act on a number that was accepted.
        if (TNQ_VerifyMmgrForFeiMsg(*message, *fei, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Verify num for fei msg fail.");
            result = 1;
        } else {
            result = Dispatch(*message, ctx);
        }
    }
    // A handler may have had the record withdrawn: look it up again to count.
    if (TNQ_FEI_COMP_NODE_S* counted = ctx.peers.fei.Find(sender)) TNQ_CountMsgResult(*counted, result);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process FEI message failed! return code = %d", result);
    return result;
}
