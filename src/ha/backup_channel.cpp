// The channel between the boards. The master's two streams, real-time and batch, are numbered but never
// resent: the standby reports a gap, and the master mends it by running the batch again. Only releases
// and control messages wait for an answer.
#include "ha/backup_channel.h"

#include "ha/backup_pack.h"
#include "ha/backup_send.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kSequenceErrorEvent = 0x09060020;
constexpr uint32_t kTestInfoEvent = 0x0906002E;
constexpr uint32_t kFirstSeqNum = 1;

// ---- Merging ----

struct Supersession {
    uint16_t newer;
    uint16_t older;
};

// An update need not be sent if the object's deletion, or its release, follows.
constexpr Supersession kDeletions[] = {
    {TLV_TNQHAI_DEL_TNL_INFO, TLV_TNQ_HAI_TNL_INFO},
    {TLV_TNQHAI_DEL_TNLGRP_INFO, TLV_TNQHAI_TNLGRP_INFO},
    {TLV_TNQHAI_DEL_EGRESS_OAM, TLV_TNQHAI_EGRESS_OAM},
    {TLV_TNQHAI_DEL_STICKLABEL_INFO, TLV_TNQHAI_SRTE_STICKLABELSTACK},
    {TLV_TNQHAI_DEL_SRH_IID_INFO, TLV_TNQHAI_SRH_IID_INFO},
    {TLV_TNQHAI_DEL_ASSOCI_TNLGRP_INFO, TLV_TNQHAI_ASSOCI_TNLGRP_INFO},
};

constexpr Supersession kReleases[] = {
    {TLV_TNQHAI_REL_LSP_INFO, TLV_TNQHAI_LSP_INFO},
    {TLV_TNQHAI_DEL_BINDINGSID_INFO, TLV_TNQHAI_UPD_BINDINGSID_INFO},
    {TLV_TNQHAI_DEL_STICKLABEL_INFO, TLV_TNQHAI_SRTE_STICKLABELSTACK},
    {TLV_TNQHAI_SOCKET_DETACH, TLV_TNQHAI_SOCKET_ATTACH},
};

// A release that wants no answer also stands in for one that did.
bool TNQ_GetRbRelLspMergeResult(uint32_t oldOper) { return oldOper == TNQ_RB_UPDATE_LSP || oldOper == TNQ_RB_REL_LSP; }

bool Supersedes(uint32_t newOper, uint32_t oldOper) {
    const auto applies = [&](const Supersession& rule) {
        return rule.newer == OperTlvType(newOper) && rule.older == OperTlvType(oldOper);
    };
    if (newOper == TNQ_RB_REL_LSP_NO_REPLY) return TNQ_GetRbRelLspMergeResult(oldOper);
    if (OperMsgType(newOper) == MSG_TNQHAI_REAL_UPDATE) return std::ranges::any_of(kDeletions, applies);
    return OperMsgType(newOper) == MSG_TNQHAI_REAL_UPDATE_SYNC && OperMsgType(oldOper) == MSG_TNQHAI_REAL_UPDATE &&
           std::ranges::any_of(kReleases, applies);
}

// The standby resets a stream when its report about that stream is answered, so neither report may swallow the other.
bool ReportDifferentStreams(uint32_t oper, const HaiEntry& a, const HaiEntry& b) {
    return oper == TNQ_HAI_NOTIFY_EVENT && a.As<HaiNotifyEntry>().stream != b.As<HaiNotifyEntry>().stream;
}

Merge TNQ_MmgrLsiHaiMsgMerge(uint32_t newOper, HaiEntry& newer, uint32_t oldOper, HaiEntry& older, TNQ_LOCAL_S& ctx) {
    if (newOper == oldOper && !ReportDifferentStreams(newOper, newer, older)) {
        TNQ_INFO(ctx, "The tnqhai msg type are the same, merge the prev msg[uiOper = %d]", newOper);
        return Merge::KeepNewer;
    }
    const Merge merge = MergeIf(Supersedes(newOper, oldOper));
    TNQ_INFO(ctx, "The msg need to be %s, [uiRet = %d], [uiCurrOper = 0x%x], [uiPrevOper = 0x%x].",
             merge == Merge::KeepNewer ? "merger" : "unmerged", Raw(merge), newOper, oldOper);
    return merge;
}

bool SharesMessages(uint32_t oper) {
    const uint16_t msgType = OperMsgType(oper);
    const uint16_t tlvType = OperTlvType(oper);
    return (msgType == MSG_TNQHAI_REAL_UPDATE || msgType == MSG_TNQHAI_REAL_UPDATE_SYNC) &&
           tlvType != TLV_TNQHAI_DEL_TNLGRP_INFO && tlvType != TLV_TNQHAI_DEL_ASSOCI_TNLGRP_INFO;
}

Verdict TNQ_MmgrTnqHaiIsNeedPackTlv(uint32_t nextOper, const HaiEntry&, uint32_t firstOper, const HaiEntry&,
                                    TNQ_LOCAL_S&) {
    return YesIf(OperMsgType(nextOper) == OperMsgType(firstOper) && SharesMessages(nextOper) &&
                 SharesMessages(firstOper));
}

// ---- Numbers and resends ----

bool IsAnswered(uint16_t msgType) {
    return msgType >= MSG_TNQHAI_REAL_UPDATE_SYNC && msgType <= MSG_TNQHAI_BATCH_PROC_END && msgType != MSG_TNQHAI_NULL;
}

bool IsRealTime(uint16_t msgType) { return msgType == MSG_TNQHAI_REAL_UPDATE || msgType == MSG_TNQHAI_NULL; }

std::optional<uint16_t> TNQ_MmgrMasterGetSeqType(uint16_t msgType) {
    if (IsRealTime(msgType)) return TNQHAI_SEQ_REAL_TIME_SENT;
    if (msgType == MSG_TNQHAI_BATCH_UPDATE) return TNQHAI_SEQ_BATCH_SENT;
    if (IsAnswered(msgType)) return TNQHAI_SEQ_REQUESTS;
    return std::nullopt;
}

std::optional<uint16_t> TNQ_MmgrSlaveGetSeqType(uint16_t msgType) {
    if (IsRealTime(msgType)) return TNQHAI_SEQ_REAL_TIME_RECEIVED;
    if (msgType == MSG_TNQHAI_BATCH_UPDATE) return TNQHAI_SEQ_BATCH_RECEIVED;
    return std::nullopt;
}

// A message that the standby has received is asked about with the answer bit.
std::optional<uint16_t> TNQ_MmgrTnqHaiGetSeqType(uint32_t oper, const HaiEntry*, TNQ_LOCAL_S& ctx) {
    const uint16_t msgType = OperMsgType(oper);
    const auto space = IsAnswerOper(oper) ? TNQ_MmgrSlaveGetSeqType(msgType) : TNQ_MmgrMasterGetSeqType(msgType);
    if (!space) TNQ_ERROR(ctx, "TNQ unknow [usMsgType = 0x%x]", msgType);
    // No number has been drawn at this point.
    TNQ_INFO(ctx, "TNQ get seq type %s, [uiRet = %d], [uiSeqType = 0x%x], [pbIsNullMsg = %d], [uiMsgSn = %d]",
             space ? "success" : "failed", Raw(YesIf(space.has_value())), space.value_or(0), msgType == MSG_TNQHAI_NULL,
             0);
    return space;
}

std::optional<uint32_t> TNQ_MmgrTnqHaiGetSn(uint32_t oper, const HaiEntry& answer, TNQ_LOCAL_S& ctx) {
    const uint32_t transNum = answer.As<HaiControlEntry>().value;
    TNQ_INFO(ctx, "This msg's [trans_num = 0x%x],[uiOper = 0x%x]", transNum, oper);
    return transNum;
}

Verdict TNQ_MmgrTnqHaiIsRsp(uint32_t oper, const HaiEntry& entry, TNQ_LOCAL_S& ctx) {
    const bool isAnswer =
        entry.kind == HaiKind::Answer || entry.kind == HaiKind::RelLspAnswer || entry.kind == HaiKind::SyncLspAnswer;
    TNQ_INFO(ctx, "This tnqhai msg is %s msg[uiOper = 0x%x], [uiRet = %d]", isAnswer ? "rsp" : "not rsp", oper,
             Raw(YesIf(isAnswer)));
    return YesIf(isAnswer);
}

Resend TNQ_MmgrTnqHaiIsNeedResend(Channel, uint32_t oper, HaiEntry& entry, TNQ_LOCAL_S& ctx) {
    if (IsAnswerOper(oper)) {
        TNQ_INFO(ctx, "This msg is ack msg, no need to be resend");
        return Resend::Never;
    }
    const uint16_t msgType = OperMsgType(oper);
    Resend resend = IsAnswered(msgType) ? Resend::UntilAnswered : Resend::Never;
    if (msgType == MSG_TNQHAI_BATCH_UPDATE && std::exchange(entry.As<HaiBatchEntry>().onGoing, false)) {
        const bool verifying = ctx.peers.partner.ucProcState == SmoothReason::Verification;
        resend = verifying ? Resend::PackAgainVerifying : Resend::PackAgain;
    }
    TNQ_INFO(ctx, "This msg %s need to be resend,[usMsgType = %d], [uiRet = %d]",
             resend == Resend::UntilAnswered ? "" : "do not", msgType, Raw(resend));
    return resend;
}

void TNQ_MmgrTnqHaiSendKeepalive(Channel channel, uint16_t, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send null message to standby.");
    TNQ_SendTnqHaiHeaderMsg(channel, 0, HaiKind::Header, TNQ_HAI_NULL, ctx);
}

void TNQ_MmgrTnqHaiSendSnErr(Channel channel, uint16_t space, uint32_t seqNum, TNQ_LOCAL_S& ctx) {
    uint32_t expected = 0;
    QWIXT_GetCurrSN(channel, space, expected);
    DRU_EventLog(ctx.self.TnqCid, kSequenceErrorEvent, "%u%u%u", expected, seqNum,
                 QWIXT_GetPeerIdFromInstance(channel));
    TNQ_ERROR(ctx, "Slave TNQ detect seq misorder, report fail to dru,uiCurSeq:%u.", expected);

    auto* report = TNQ_NewHaiEntry<HaiNotifyEntry>(channel, HaiKind::Header, ctx);
    if (!report) return;
    report->stream = space == TNQHAI_SEQ_REAL_TIME_RECEIVED ? TNQHAI_STREAM_REAL_TIME : TNQHAI_STREAM_BATCH;
    report->seqNum = seqNum;
    if (QWIXT_Send(channel, TNQ_HAI_NOTIFY_EVENT, report, QWIXT_URGENT) != QWIXT_OK) {
        TNQ_ERROR(ctx, "Qwixt send failed for ha notify msg.");
    }
}

// ---- The two instances ----

void TNQ_MmgrTnqHaiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("TNQ Slave", value, ctx); }

void TNQ_MmgrTnqHaiSlavePrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) {
    DRU_EventLog(ctx.self.TnqCid, kTestInfoEvent, "%s%s%x%s%x%s%u%s", "TNQ slave", "TNQ slave", 0, "TNQ", value,
                 "Mmgr Test info", 0, "NULL");
}

// An entry prints nothing.
void TNQ_MmgrTnqHaiPrintUserData(uint32_t, const HaiEntry&, TNQ_LOCAL_S&) {}

// Resends have no limit and raise no alarm: a release waits until the standby answers or is gone.
void TNQ_HaiMsgExceedResendCountProc(Channel, uint32_t, const HaiEntry&, TNQ_LOCAL_S&) {}

constexpr ChannelCallbacks<HaiEntry> CallbacksWith(void (*printTestInfo)(uint32_t, TNQ_LOCAL_S&)) {
    return {
        .compare = TNQ_MmgrTnqHaiCompare,
        .merge = TNQ_MmgrLsiHaiMsgMerge,
        .getSn = TNQ_MmgrTnqHaiGetSn,
        .packMsg = TNQ_MmgrTnqHaiPackMsg,
        .packTlv = TNQ_MmgrTnqHaiPackTlv,
        .needPackTlv = TNQ_MmgrTnqHaiIsNeedPackTlv,
        .needResend = TNQ_MmgrTnqHaiIsNeedResend,
        .seqType = TNQ_MmgrTnqHaiGetSeqType,
        .keepalive = TNQ_MmgrTnqHaiSendKeepalive,
        .snError = TNQ_MmgrTnqHaiSendSnErr,
        .isResponse = TNQ_MmgrTnqHaiIsRsp,
        .printEntry = TNQ_MmgrTnqHaiPrintUserData,
        .exceedResend = TNQ_HaiMsgExceedResendCountProc,
        .printTestInfo = printTestInfo,
    };
}

constexpr auto kMasterCallbacks = CallbacksWith(TNQ_MmgrTnqHaiPrintTestInfo);
constexpr auto kStandbyCallbacks = CallbacksWith(TNQ_MmgrTnqHaiSlavePrintTestInfo);

// The two instances share a PID, so they know each other by component id.
ChannelSettings SettingsFor(const TNQ_COMP_INFO_S& partner, const TNQ_LOCAL_S& ctx) {
    return {.ownId = ctx.self.TnqCid, .peerId = partner.cid, .interface = Interface::Tnqhai};
}

Result Adopt(Channel channel, TNQ_COMP_INFO_S& partner, const char* failure, TNQ_LOCAL_S& ctx) {
    if (!channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "%s", failure);
        return TNQ_ERR;
    }
    partner.channel = channel;
    QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}

// Orders that come out of turn can leave a board with the channel of the other role. That one lacks the batch's
// sequence space, so every batch would end in a gap and be asked for again.
void DropUnlessItHas(uint16_t space, Channel& channel) {
    uint32_t number = 0;
    if (channel && QWIXT_GetCurrSN(channel, space, number) != QWIXT_OK) QWIXT_DestroyInstance(channel);
}

}  // namespace

Result TNQ_CreateTnqHaiMmgrInst(TNQ_COMP_INFO_S& partner, TNQ_LOCAL_S& ctx) {
    DropUnlessItHas(TNQHAI_SEQ_BATCH_SENT, partner.channel);
    if (partner.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The master tnqhai pMmgr instance exist");
        return TNQ_OK;
    }
    ChannelSettings settings = SettingsFor(partner, ctx);
    settings.peerSilence.type = QWIXT_NO_TIMER;
    settings.spaces = {{
        {TNQHAI_SEQ_REAL_TIME_SENT, QWIXT_SPACE_SENT},
        {TNQHAI_SEQ_BATCH_SENT, QWIXT_SPACE_SENT | QWIXT_SPACE_NO_KEEPALIVE},
        {TNQHAI_SEQ_REQUESTS, QWIXT_SPACE_NO_KEEPALIVE},
    }};
    return Adopt(TNQ_CreateChannel<kMasterCallbacks>(settings, ctx), partner, "Create master hai mmgr instance failed",
                 ctx);
}

Result TNQ_CreateTnqHaiSlaveMmgrInst(TNQ_COMP_INFO_S& partner, TNQ_LOCAL_S& ctx) {
    DropUnlessItHas(TNQHAI_SEQ_BATCH_RECEIVED, partner.channel);
    if (partner.channel) {
        TNQ_HAI_ERROR(ctx, ErrorType::Smooth, "The slave hai pMmgr instance exist");
        return TNQ_OK;
    }
    ChannelSettings settings = SettingsFor(partner, ctx);
    settings.keepalive.type = QWIXT_NO_TIMER;
    settings.spaces = {{
        {TNQHAI_SEQ_REAL_TIME_RECEIVED, QWIXT_SPACE_RECEIVED | QWIXT_SPACE_NO_KEEPALIVE},
        {TNQHAI_SEQ_BATCH_RECEIVED, QWIXT_SPACE_RECEIVED | QWIXT_SPACE_NO_KEEPALIVE},
        {TNQHAI_SEQ_REQUESTS, QWIXT_SPACE_NO_KEEPALIVE},
    }};
    return Adopt(TNQ_CreateChannel<kStandbyCallbacks>(settings, ctx), partner, "Create slave hai mmgr instance failed",
                 ctx);
}

// ---- The standby's sequence checks ----

Result TNQ_VerifyTnqHaiSeqMsg(const TNQHAI_MSG_HEADER_S& header, TNQ_LOCAL_S& ctx) {
    const uint32_t oper = MakeAnswerOper(header.ucMsgType, 1);
    const uint32_t seqNum = header.uiMsgSn;
    // Updates are never resent, so a copy lacks nothing. Taken for a gap, it would have the batch run again,
    // and a link that now and then doubles a message would never let a long batch through. A master that has
    // restarted numbers from 1 again, after a batch start, so only a message taken since that start can come
    // again: else the restarted master's first message would pass for a copy whenever just one had been taken.
    const std::optional<uint16_t> space = TNQ_MmgrSlaveGetSeqType(header.ucMsgType);
    bool& taken = space == TNQHAI_SEQ_BATCH_RECEIVED ? ctx.ha.batchTaken : ctx.ha.realTimeTaken;
    if (taken && TNQ_IsCopyOfTheLastTaken(ctx.peers.partner.channel, space, seqNum)) {
        TNQ_INFO(ctx, "This seq msg is a copy of the last one, [seq_num = 0x%x], [uiOper = 0x%x]", seqNum, oper);
        return TNQ_ERR;
    }
    // The master numbers a stream from 1 again at a batch start, after a gap's report and when its channel is new,
    // as after a restart in place, of which nobody tells the standby. The first of a stream begins it; taken for a
    // gap, it would have the first batch of a restarted master thrown away and run again.
    if (seqNum == kFirstSeqNum && space) QWIXT_ResetSeqType(ctx.peers.partner.channel, *space);
    if (QWIXT_VerifySeqMsg(ctx.peers.partner.channel, oper, nullptr, seqNum) == QWIXT_OK) {
        taken = true;
        TNQ_INFO(ctx, "This seq msg check is %s,[seq_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]", "ok", seqNum, TNQ_OK,
                 oper);
        return TNQ_OK;
    }
    TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqhai, header.ucMsgType,
                   "This seq msg check is %s,[seq_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]", "misorder", seqNum,
                   TNQ_ERR, oper);
    return TNQ_ERR;
}

// The loss of a batch's last messages leaves no gap for a later one to show.
Result TNQ_CheckTnqhaiSeqNumInEndMsg(TNQ_COMP_INFO_S& partner, Bytes message, TNQ_LOCAL_S& ctx) {
    uint32_t sent = 0;
    if (Result result = TNQ_DecMsgTnqHaiBBEnd(message, sent, ctx); result != TNQ_OK) return result;
    if (!partner.channel) return TNQ_OK;

    uint32_t received = 0;
    QWIXT_GetCurrSN(partner.channel, TNQHAI_SEQ_BATCH_RECEIVED, received);
    if (received == sent) return TNQ_OK;

    ++ctx.ha.batchMisorders;
    TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqhai, MSG_TNQHAI_BATCH_UPDATE_END,
                   "The tnqhai seq number misorder, [uiRecvNum = 0x%x],[uiLocalNum = 0x%x],send the notify msg to "
                   "[pid = 0x%x]",
                   sent, received, partner.cid);
    TNQ_MmgrTnqHaiSendSnErr(partner.channel, TNQHAI_SEQ_BATCH_RECEIVED, received, ctx);
    return TNQ_ERR;
}
