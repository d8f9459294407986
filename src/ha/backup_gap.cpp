// Updates are never resent. A standby that misses one says so and takes no more of that stream; both
// boards then number it from 1 again, and a whole batch makes up for whatever was lost.
//
// The answer is queued before anything else, so it reaches the standby ahead of the renumbered messages.
#include "ha/backup_gap.h"

#include "frame/jobs.h"
#include "frame/timers.h"
#include "ha/backup_channel.h"
#include "ha/backup_send.h"
#include "ha/master.h"

namespace {

struct Gap {
    uint32_t transNum;
    uint32_t stream;
    uint32_t seqNum;

    // The batch is run again in either case, so its numbers always start anew.
    bool IsInRealTimeStream() const { return stream != TNQHAI_STREAM_BATCH; }
};

Result Decode(Bytes message, Gap& gap, TNQ_LOCAL_S& ctx) {
    TlvReader tlvs(message, sizeof(TNQHAI_MSG_HEADER_S));
    const Bytes body = tlvs.Rest();
    if (body.size() <= sizeof(TlvHeader)) {
        TNQ_ERROR(ctx, "there is no content when decode TNQ notify event msg");
        return TNQ_ERR_FAILED;
    }
    const std::optional<Tlv> tlv = tlvs.Next();
    if (!tlv) {
        TNQ_ERROR(ctx, "TNQ master TNQ HAI TLV wrong tlv length. [Tlv Type = %d, Length = %d remain Len = %zu", 0,
                  Raw(Load<TlvHeader>(body).usTlvLen), body.size());
        return TNQ_ERR_FAILED;
    }
    if (tlv->type != TLV_TNQHAI_NOTIFY_EVENT) {
        TNQ_ERROR(ctx, "TNQ master receive unknown TNQ HAI TLV. [TlvType = %d]", tlv->type);
        return TNQ_ERR_FAILED;
    }
    gap.transNum = Load<TNQHAI_MSG_HEADER_S>(message).uiMsgSn;
    return TNQ_DecTlvHaiNotifyEvent(*tlv, gap.stream, gap.seqNum, ctx);
}

HaiNotifyEntry* NewEntry(HaiKind kind, const Gap& gap, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_NewHaiEntry<HaiNotifyEntry>(ctx.peers.partner.channel, kind, ctx);
    if (!entry) return nullptr;
    entry->stream = gap.stream;
    entry->seqNum = gap.seqNum;
    return entry;
}

// ---- The master ----

Result TNQ_SendHaiNotifyEventAck(const Gap& gap, TNQ_LOCAL_S& ctx) {
    HaiNotifyEntry* entry = NewEntry(HaiKind::Answer, gap, ctx);
    if (!entry) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Tnqhai, MSG_TNQHAI_NOTIFY_EVENT,
                       "Alloc use data failed for notify event ack msg.");
        return TNQ_ERR_FAILED;
    }
    entry->value = gap.transNum;

    const Channel channel = ctx.peers.partner.channel;
    QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_UNSIZED);
    if (Result sent = QWIXT_Send(channel, AnswerTo(TNQ_HAI_NOTIFY_EVENT), entry, QWIXT_URGENT); sent != QWIXT_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Send, Interface::Tnqhai, TNQ_NO_MSG_TYPE,
                       "Qwixt send failed for notify event ack msg, [uiRet = 0x%x]", sent);
    }
    return TNQ_OK;
}

// False when there is no probe to be had. A cancel that the channel refuses is only logged.
template <class Entry>
bool Cancel(Channel channel, BackupOper oper, HaiKind kind, const char* noProbe, const char* refused,
            TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_NewHaiEntry<Entry>(channel, kind, ctx);
    if (!probe) {
        TNQ_ERROR(ctx, "%s", noProbe);
        return false;
    }
    if (QWIXT_CancelMsg(channel, oper, probe) != QWIXT_OK) TNQ_ERROR(ctx, "%s", refused);
    return true;
}

Result TNQ_HA_MmgrHaiCancelBatchUpdateMsg(Channel channel, TNQ_LOCAL_S& ctx) {
    const bool done =
        Cancel<HaiNotifyEntry>(channel, TNQ_BB_START, HaiKind::Header,
                               "Alloc sendentry for hai batch update begin user data fail.",
                               "Qwixt cancel hai batch update begin msg fail.", ctx) &&
        Cancel<HaiNotifyEntry>(channel, TNQ_BB_END, HaiKind::Header,
                               "Alloc sendentry for hai batch update end user data fail.",
                               "Qwixt cancel hai batch update end msg fail.", ctx) &&
        Cancel<HaiBatchEntry>(channel, TNQ_BB_UPDATE, HaiKind::Batch, "Alloc sendentry for hai user data fail.",
                              "Qwixt cancel hai batch update msg fail.", ctx);
    return done ? TNQ_OK : TNQ_ERR_FAILED;
}

Result TNQ_PrimaryProcHaiTlvNotifyEvent(const Gap& gap, TNQ_LOCAL_S& ctx) {
    if (TNQ_SendHaiNotifyEventAck(gap, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ send notify event ack failed for msgType %u seqNum %u", gap.stream, gap.seqNum);
        return TNQ_ERR_FAILED;
    }

    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    TNQ_HA_MmgrHaiCancelBatchUpdateMsg(partner.channel, ctx);
    if (gap.IsInRealTimeStream()) QWIXT_ResetSeqType(partner.channel, TNQHAI_SEQ_REAL_TIME_SENT);
    QWIXT_ResetSeqType(partner.channel, TNQHAI_SEQ_BATCH_SENT);
    TNQ_StopTimer(ctx.timers.batchBackup, ctx);

    switch (ctx.ha.HaState) {
        // The batch that was just cancelled starts again as what it was, so a first one still ends in "ready".
        case HaState::StartSent:
        case HaState::BatchRunning:
        case HaState::EndSent: TNQ_StartBatchBackup(ctx); break;
        case HaState::VerifySent: ctx.ha.standbyHasGap = true; [[fallthrough]];
        default: TNQ_SendHaiVerifyReqMsg(partner, ctx);
    }
    return TNQ_OK;
}

// ---- The standby ----

Result TNQ_BackupProcHaiTlvNotifyEventAck(const Gap& gap, TNQ_LOCAL_S& ctx) {
    HaiNotifyEntry* probe = NewEntry(HaiKind::Header, gap, ctx);
    if (!probe) return TNQ_ERR_FAILED;
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    if (QWIXT_VerifyTransMsg(partner.channel, TNQ_HAI_NOTIFY_EVENT, gap.transNum, probe) != QWIXT_OK) {
        TNQ_ERROR(ctx, "Verify Trans Msg fail[uiOper = 0x%x], [uiMsgSn = 0x%x]", TNQ_HAI_NOTIFY_EVENT, gap.transNum);
        return TNQ_ERR_FAILED;
    }

    // While it aged, the standby would refuse the verification that comes next.
    TNQ_DelJobByKey(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_UPDATE_STALE, ctx), ctx);
    if (partner.ucProcState != SmoothReason::None)
        TNQ_ChangeHaSmoothState(partner.ucProcState, SmoothReason::None, ctx);
    if (gap.IsInRealTimeStream()) QWIXT_ResetSeqType(partner.channel, TNQHAI_SEQ_REAL_TIME_RECEIVED);
    QWIXT_ResetSeqType(partner.channel, TNQHAI_SEQ_BATCH_RECEIVED);
    return TNQ_OK;
}

}  // namespace

Result TNQ_PrimaryProcHaNotifyMsg(Bytes message, TNQ_LOCAL_S& ctx) {
    Gap gap{};
    if (Result result = Decode(message, gap, ctx); result != TNQ_OK) return result;
    return TNQ_PrimaryProcHaiTlvNotifyEvent(gap, ctx);
}

Result TNQ_SlaveProcHaNotifyAckMsg(Bytes message, TNQ_LOCAL_S& ctx) {
    if (!Load<TNQHAI_MSG_HEADER_S>(message).IsAnswer()) {
        TNQ_ERROR(ctx, "TNQHAI Notify msg not set ack flag.");
        return TNQ_ERR_FAILED;
    }
    Gap gap{};
    if (Result result = Decode(message, gap, ctx); result != TNQ_OK) return result;
    return TNQ_BackupProcHaiTlvNotifyEventAck(gap, ctx);
}
