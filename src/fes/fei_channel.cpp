// The forwarding-engine instances: a record for each, in a tree by PID, with the reliable channel over
// which TNQ asks for and answers their smoothing. An instance numbers its reports and its batch in one
// space; TNQ's own requests and answers travel in another. Only the requests are resent, and every entry
// is of one kind, so a request already queued takes in an equal one.
#include <cstring>

#include "fes/fei_codec.h"
#include "tnq/memory.h"

using namespace feii;

namespace {

constexpr uint32_t kPriority = 4;
// The one send result that gets a log line of its own. Neither sender in this file retries on it.
constexpr QWIXT_RESULT kFlowControlled = 6;

// Only the kind is compared, never the transaction number or the type, so two entries with
// different contents still count as equal. Keeping unlike messages apart is therefore left to
// TNQ_MmgrFeiiMsgMerge, which looks at the operation words.
int TNQ_MmgrFeiiCompare(const TNQ_FEII_USER_DATA_S& a, const TNQ_FEII_USER_DATA_S& b) {
    return CompareValues(a.uiKind, b.uiKind);
}

// Two answers are two messages, each with the number of what it answers.
Merge TNQ_MmgrFeiiMsgMerge(uint32_t newOper, TNQ_FEII_USER_DATA_S&, uint32_t oldOper, TNQ_FEII_USER_DATA_S&,
                           TNQ_LOCAL_S& ctx) {
    // Two smooth requests, both 0x000B0004, become one. Two answers to a begin, both 0x800C0004,
    // stay two, because merging them would leave one of the begins without its answer.
    const bool merges = newOper == oldOper && !IsAnswerOper(newOper);
    const Merge merge = MergeIf(merges);
    TNQ_INFO(ctx, "The feii msg need to be %s,[uiRet = %d], [uiCurrOper = 0x%x], [uiPrevOper = 0x%x]",
             merges ? "merger" : "unmerged", Raw(merge), newOper, oldOper);
    return merge;
}

// An answer goes out under the number of the message it answers, which TNQ_SendFeiSmoothAck stored
// in the entry. Any other operation has no number of its own to offer here and yields none.
std::optional<uint32_t> TNQ_MmgrFeiiGetSn(uint32_t oper, const TNQ_FEII_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    if (oper != TNQ_FEII_OPER_SMOOTH_BEGIN_ACK && oper != TNQ_FEII_OPER_SMOOTH_END_ACK) {
        TNQ_ERROR(ctx, "This msg's oper type is defect");
        return std::nullopt;
    }
    TNQ_INFO(ctx, "This msg's [trans_num = 0x%x],[uiOper = 0x%x]", entry.uiTransNum, oper);
    return entry.uiTransNum;
}

// The operation word decides everything: its message type picks the encoder, its TLV type is
// checked by that encoder, and its answer mark picks the flag bit. A new message type needs a case
// here as well as in TNQ_MmgrFeiiGetSeqType, and in IsAnsweredRequest if the instance answers it.
Result TNQ_MmgrFeiiPackMsg(Channel, uint32_t oper, TNQ_FEII_USER_DATA_S& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    const TNQ_FEII_PACK_INFO_S pack = PackParameters(oper, number, out);
    TNQ_INFO(ctx, "TNQ pack msg to fei. [msg_type = 0x%x]", pack.usMsgType);
    // These are bit positions, not masks: 7 makes the flags byte 0x80 for an answer, 0 makes it
    // 0x01 for a request.
    const uint32_t answerFlag = pack.ucRspFlag ? kFeiiAnswerBit : kFeiiRequestBit;
    // Stands for a type that no case knows, so such a message is reported as impossible to pack.
    Result result = TNQ_ERR_CANNOT_PACK;
    switch (pack.usMsgType) {
        case MSG_FEII_SMOOTH_REQUEST:
        case MSG_FEII_SMOOTH_BEGIN:
        case MSG_FEII_SMOOTH_END:
        case MSG_FEII_VERIFY_REQUEST: result = TNQ_PackMsgFeiSmthCtrlMsg(pack, out, entry, answerFlag, ctx); break;
        case MSG_FEII_NOTIFY_ERROR: result = TNQ_PackMsgFeiNotifyError(pack, out, entry, answerFlag, ctx); break;
        case MSG_FEII_FWD_REPORT_INFO: result = TNQ_PackMsgFeiReportInfoAck(pack, out, entry, ctx); break;
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Encode, Interface::Feii, TNQ_NO_MSG_TYPE, "Unknow [msg_type = 0x%x]",
                           pack.usMsgType);
            break;
    }
    if (result != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ pack feii msg failed, [uiRet = %d], [pusEncBufLen = 0x%zx]", result, out.Length());
    }
    return result;
}

// FEII messages are packed whole.
Verdict TNQ_MmgrFeiiIsNeedPackTlv(uint32_t, const TNQ_FEII_USER_DATA_S&, uint32_t, const TNQ_FEII_USER_DATA_S&,
                                  TNQ_LOCAL_S&) {
    return Verdict::No;
}

// The types that TNQ sends as requests and the instance answers. Resending and the recognition of
// answers both rest on this list and must agree: a type resent until answered, whose answer is not
// recognised, would have nothing to end its resending. TNQ_VerifyTransNumForFeiMsg tests for the
// same three types and has to change along with it.
bool IsAnsweredRequest(uint16_t type) {
    return type == MSG_FEII_SMOOTH_REQUEST || type == MSG_FEII_NOTIFY_ERROR || type == MSG_FEII_VERIFY_REQUEST;
}

Resend TNQ_MmgrFeiiIsNeedResend(Channel, uint32_t oper, TNQ_FEII_USER_DATA_S&, TNQ_LOCAL_S& ctx) {
    // Only the low byte of the type is compared, which is also all that the header's MsgType field
    // can carry.
    const uint16_t type = OperMsgType(oper) & 0xFF;
    // The answers to a begin and an end fall under Never: nothing received here acknowledges them,
    // so nothing could stop a resend.
    const Resend resend = IsAnsweredRequest(type) ? Resend::UntilAnswered : Resend::Never;
    TNQ_INFO(ctx, "This feii msg %s need to be resend,[usMsgType = %d], [uiRet = %d]",
             resend == Resend::UntilAnswered ? "" : "do not", type, Raw(resend));
    return resend;
}

// Names the numbering space of an operation, for messages sent and received alike. What TNQ sends
// under its own numbers is control; what the instance numbers is data.
std::optional<uint16_t> TNQ_MmgrFeiiGetSeqType(uint32_t oper, const TNQ_FEII_USER_DATA_S*, TNQ_LOCAL_S&) {
    switch (OperMsgType(oper) & 0xFF) {
        case MSG_FEII_SMOOTH_REQUEST:
        case MSG_FEII_SMOOTH_BEGIN:
        case MSG_FEII_SMOOTH_END:
        case MSG_FEII_NOTIFY_ERROR:
        case MSG_FEII_VERIFY_REQUEST: return FEII_SEQ_CONTROL;
        // The batch end also lands here when its number is checked: it is verified as
        // TNQ_FEII_OPER_SMOOTH_END_SEQ, 0x000F0004, which is built on the report type. Under its
        // real type it would be looked for in the control space.
        case MSG_FEII_FWD_REPORT_INFO:
        case MSG_FEII_BATCH_UPDATE: return FEII_SEQ_DATA;
        default: return std::nullopt;
    }
}

// The last number taken in order is told, and the type by the space in which the gap was found.
void TNQ_MmgrFeiiSendSnErr(Channel channel, uint16_t space, uint32_t received, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ send fei notify error msg. ");
    auto* entry = TNQ_AllocSendEntry<TNQ_FEII_USER_DATA_S>(channel, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Alloc send entry for send fei notify event msg fail.");
        return;
    }
    uint32_t current = 0;
    QWIXT_GetCurrSN(channel, space, current);
    TNQ_INFO(ctx, "TNQ send fei notify error msg. [uiMsgSn:%u,uiCurSeq:%u]", received, current);
    // The tag stays in the entry. The number on the wire is the one that the channel hands to
    // TNQ_MmgrFeiiPackMsg, since TNQ_MmgrFeiiGetSn gives none for this operation.
    entry->uiTransNum = kNotifyErrorTag;
    // The channel holds the number it expects next, so the last one taken is one less. If 6 was
    // taken and 9 arrives, current is 7 and the instance is told 6; the 9 only goes to the log.
    entry->uiSequenceNo = current - 1;
    // TNQ_MmgrFeiiGetSeqType puts reports and batch updates into the same data space, so a gap
    // found there is told with the report type, whichever of the two was missed.
    entry->uiMsgType = space == FEII_SEQ_BATCH ? MSG_FEII_BATCH_UPDATE : MSG_FEII_FWD_REPORT_INFO;
    const QWIXT_RESULT result = QWIXT_Send(channel, TNQ_FEII_OPER_NOTIFY_ERROR, entry, QWIXT_URGENT);
    if (result == kFlowControlled) {
        TNQ_ERROR(ctx, "feimmgr is in flow control state.");
    } else if (result != QWIXT_OK) {
        TNQ_ERROR(ctx, "fei mmgr send msg fail");
    }
}

// For the three answered types the answer mark decides: 0x000B0004 is a request, the same word
// with the mark is a response. A begin or an end counts as a response even without the mark,
// because TNQ queues those types only as answers. Everything else is not a response.
Verdict TNQ_MmgrFeiiIsRsp(uint32_t oper, const TNQ_FEII_USER_DATA_S&, TNQ_LOCAL_S&) {
    const uint16_t type = OperMsgType(oper) & 0xFF;
    if (IsAnsweredRequest(type)) return YesIf(IsAnswerOper(oper));
    return YesIf(type == MSG_FEII_SMOOTH_BEGIN || type == MSG_FEII_SMOOTH_END);
}

void TNQ_MmgrFeiiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("FEI", value, ctx); }

// There is no keepalive on FEII, and a message resent however often is left to the channel.
constexpr ChannelCallbacks<TNQ_FEII_USER_DATA_S> kCallbacks{
    .compare = TNQ_MmgrFeiiCompare,
    .merge = TNQ_MmgrFeiiMsgMerge,
    .getSn = TNQ_MmgrFeiiGetSn,
    .packMsg = TNQ_MmgrFeiiPackMsg,
    .needPackTlv = TNQ_MmgrFeiiIsNeedPackTlv,
    .needResend = TNQ_MmgrFeiiIsNeedResend,
    .seqType = TNQ_MmgrFeiiGetSeqType,
    .snError = TNQ_MmgrFeiiSendSnErr,
    .isResponse = TNQ_MmgrFeiiIsRsp,
    .printTestInfo = TNQ_MmgrFeiiPrintTestInfo,
};

// The PID identifies the peer. Every space that TNQ_MmgrFeiiGetSeqType can return is opened here;
// a new one has to be added in both places.
ChannelSettings TNQ_SetFeiiMMgrInstParam(const TNQ_FEI_COMP_NODE_S& fei) {
    return {
        .peerId = fei.pid,
        .interface = Interface::Feii,
        .priority = kPriority,
        .spaces = {{{FEII_SEQ_DATA, QWIXT_SPACE_NO_KEEPALIVE},
                    {FEII_SEQ_BATCH, QWIXT_SPACE_NO_KEEPALIVE},
                    {FEII_SEQ_CONTROL, QWIXT_SPACE_NO_KEEPALIVE}}},
    };
}

}  // namespace

TNQ_FEI_COMP_NODE_S* TNQ_CreateFeiCompNode(uint32_t pid, TNQ_LOCAL_S& ctx) {
    if (pid == 0) {
        TNQ_ERROR(ctx, "The fei pid is invalid, pid: 0x%x", pid);
        return nullptr;
    }
    if (TNQ_FEI_COMP_NODE_S* fei = ctx.peers.fei.Find(pid)) {
        TNQ_ERROR(ctx, "The fei comp node is already exist for pid: 0x%x", pid);
        // A repeated call gives back the record as it stands, with its channel and its expected
        // numbers untouched, in spite of the error in the log.
        return fei;
    }
    // Held by the owner until the tree has taken the record, so that a failed insertion frees it
    // on return.
    Owned<TNQ_FEI_COMP_NODE_S> fei(TNQ_New<TNQ_FEI_COMP_NODE_S>(MemClass::Peer, ctx));
    if (!fei) {
        TNQ_ERROR(ctx, "Malloc for fei comp node fail.(PID = 0x%x)", pid);
        return nullptr;
    }
    // The tree is ordered by PID, so the key must be set before Insert and must not change while
    // the record is in the tree.
    fei->pid = pid;
    fei->partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    fei->type = CompType::Fei;
    fei->lastChangeTick = KEW_GetCpuTick();
    // Both counters start at 1 and move together from then on, as they follow one numbering.
    fei->uiExpReportSn = 1;
    fei->uiExpBatchSn = 1;
    if (!ctx.peers.fei.Insert(*fei)) {
        TNQ_ERROR(ctx, "insert fei comp node fail.(PID = 0x%x)", pid);
        return nullptr;
    }
    TNQ_INFO(ctx, "Create fei comp node success.(PID = 0x%x)", pid);
    // From here on the tree refers to the record, so the owner must let go without freeing it.
    return fei.release();
}

Result TNQ_CreateFeiiMmgrInst(TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx) {
    // An existing channel is kept, along with whatever it has queued and counted.
    if (fei.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The feii pMmgr instance exist");
        return TNQ_OK;
    }
    fei.channel = TNQ_CreateChannel<kCallbacks>(TNQ_SetFeiiMMgrInstParam(fei), ctx);
    if (!fei.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Create feii mmgr instance failed");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Create feii mmgr instance success");
    QWIXT_SetPeerStatus(fei.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}

Result TNQ_ReliableSendFeiMsg(uint32_t oper, const void* payload, size_t length, TNQ_FEI_COMP_NODE_S& fei,
                              TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send fei msg %u, the tlv type %u, the msg ack flag %u.", OperMsgType(oper), OperTlvType(oper),
             IsAnswerOper(oper) ? kFeiiAnswerBit : kFeiiRequestBit);
    auto* entry = TNQ_AllocSendEntry<TNQ_FEII_USER_DATA_S>(fei.channel, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Alloc user data mem for fei msg fail.");
        return TNQ_ERR_FAILED;
    }
    // The copy overwrites the entry from its first byte, the kind included, so a payload should be
    // a whole TNQ_FEII_USER_DATA_S with its default kind. A longer one is cut to the entry's size;
    // a null one leaves the entry as it was allocated.
    if (payload) std::memcpy(entry, payload, std::min(length, sizeof(*entry)));
    const QWIXT_RESULT result = QWIXT_Send(fei.channel, oper, entry, QWIXT_URGENT);
    if (result == kFlowControlled) {
        TNQ_ERROR(ctx, "FEII-Mmgr is in flow control state.");
    } else if (result != QWIXT_OK) {
        TNQ_ERROR(ctx, "Qwixt send msg %u fail, error code : %u.", OperMsgType(oper), result);
    }
    return TNQ_OK;
}

Result TNQ_SendFeiSmoothRequest(uint32_t oper, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx) {
    // Nothing in the entry reaches the wire, for the encoder of control messages ignores it and
    // writes constants. Merging two equal requests therefore loses nothing.
    const TNQ_FEII_USER_DATA_S request{};
    return TNQ_ReliableSendFeiMsg(oper, &request, sizeof(request), fei, ctx);
}

// transNum must be the number of the message being answered, and oper one of the two answer words,
// since TNQ_MmgrFeiiGetSn hands out the number for those alone. msgType is merely kept in the
// entry; the type that is sent comes from oper.
Result TNQ_SendFeiSmoothAck(uint32_t oper, TNQ_FEI_COMP_NODE_S& fei, uint32_t transNum, uint32_t msgType,
                            TNQ_LOCAL_S& ctx) {
    TNQ_FEII_USER_DATA_S answer{};
    answer.uiTransNum = transNum;
    answer.uiMsgType = msgType;
    return TNQ_ReliableSendFeiMsg(oper, &answer, sizeof(answer), fei, ctx);
}
