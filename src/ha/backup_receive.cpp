// The one receiver of both boards. A request goes to the standby's handler and an answer to the master's,
// but for the report of a gap, which travels the other way.
//
// A TLV that fails does not stop the others of its message, and only the last one's result is counted.
#include "ha/backup_receive.h"

#include "frame/debug.h"
#include "frame/event_log.h"
#include "frame/key_text.h"
#include "ha/backup_channel.h"
#include "ha/backup_gap.h"
#include "ha/backup_send.h"
#include "ha/feature_backup.h"
#include "ha/master.h"
#include "ha/standby.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "selfping/socket.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"

namespace {

using Message = MessageWalk<TNQHAI_MSG_HEADER_S>::Message;

// ---- The TLVs of a message ----

// How the report of a broken tail reads: with the TLV before it, in two spellings, or without.
enum class TailReport { Usual, Batch, Brief };

// Takes a received buffer apart into messages, and each message into TLVs, and hands them to the
// handlers of the board's role. TNQ_RecvTnqHaiMsg checks the channel and the buffer's length, then
// gives each message to Dispatch, which goes by the message type. Where a type has both a request
// and an answer, the answer flag in the header picks the handler. WalkTlvs is the shared loop over
// TLVs, and it reports a message whose last bytes do not form a whole TLV. Each message's result
// is counted for the partner, and the caller gets the last one.
void ReportBrokenTail(const Message& message, const TlvReader& tlvs, const Tlv& previous, TailReport form) {
    const size_t length = message.bytes.size();
    const size_t offset = tlvs.Offset();
    const size_t previousLength = previous.value.size();
    // Two ways to break: a TLV header is there but claims more than is left, or fewer bytes are
    // left than a header takes. In the first case, a TLV claiming 20 bytes at offset 32 of a
    // 40-byte message is logged with 20, 32 and 40.
    if (Holds<TlvHeader>(tlvs.Rest())) {
        const auto cut = Load<TlvHeader>(tlvs.Rest());
        const uint32_t type = cut.usTlvType;
        const uint32_t claimed = cut.usTlvLen;
        if (form == TailReport::Brief) {
            TNQ_REPORT_FAULT("Check Tlv[%u] length failed: %u %zu %zu.", type, claimed, offset, length);
        } else {
            TNQ_REPORT_FAULT("Check Tlv[%u] length failed: %u %zu %zu, prevTlv[%u], prevLen[%zu].", type, claimed,
                             offset, length, previous.type, previousLength);
        }
    } else if (form == TailReport::Brief) {
        TNQ_REPORT_FAULT("Check length failed: %zu %zu.", offset, length);
    } else {
        TNQ_REPORT_FAULT(form == TailReport::Batch ? "Check length failed: %zu %zu, prevTlv[%u], prevLen[%zu]."
                                                   : "Check length failed: %zu %zu. prevTlv[%u], prevLen[%zu]",
                         offset, length, previous.type, previousLength);
    }
}

// The two facts are kept apart because callers treat them differently: the updates return only the
// last result, while releases and their answers turn a broken tail into an error. A message
// without TLVs gives TNQ_OK and whole.
struct Walked {
    Result last = TNQ_OK;
    bool whole = true;
};

// Calls the handler for each TLV in order. If the first of two TLVs fails and the second succeeds,
// the failure is logged but the result is TNQ_OK.
template <class Handler>
Walked WalkTlvs(const Message& message, TailReport form, const char* failure, TNQ_LOCAL_S& ctx, Handler handle) {
    Walked walked;
    Tlv previous;
    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) {
        walked.last = handle(*tlv, ctx);
        if (walked.last != TNQ_OK) TNQ_ERROR(ctx, "%s", failure);
        // Kept for the report, which names the last TLV that could still be read. If the very
        // first one is broken, the report shows a default Tlv.
        previous = *tlv;
    }
    // The loop ends both at the end of the message and at a TLV that cannot be read, and only this
    // test tells them apart. TLVs ahead of the break have been handled by then and are not undone.
    walked.whole = tlvs.AtEnd();
    if (!walked.whole) ReportBrokenTail(message, tlvs, previous, form);
    return walked;
}

// ---- Updates ----

Result TNQ_RecvTnqHaiMsgRBUpd(const Message& message, TNQ_LOCAL_S& ctx) {
    // The number is checked before any TLV is handled, so a message out of sequence changes no
    // object.
    if (TNQ_VerifyTnqHaiSeqMsg(message.header, ctx) != TNQ_OK) return TNQ_ERR_SEQUENCE;
    return WalkTlvs(message, TailReport::Usual, "Process tnqi update tlv failed", ctx, TNQ_RecvTlvRbUpd).last;
}

// Works as the real-time update does, with its own handler and spelling of the report. A refused
// number gives TNQ_ERR_REFUSED here but TNQ_ERR_SEQUENCE there.
Result TNQ_RecvTnqHaiMsgBBUpd(const Message& message, TNQ_LOCAL_S& ctx) {
    if (TNQ_VerifyTnqHaiSeqMsg(message.header, ctx) != TNQ_OK) return TNQ_ERR_REFUSED;
    return WalkTlvs(message, TailReport::Batch, "Process tnqhai bb update tlv failed", ctx, TNQ_SlaveProcBBUpd).last;
}

// ---- The standby's answers to releases ----

Result TNQ_RecvTlvRbRelLspAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_REL_LSP_MSG_S answer{};
    if (TNQ_DecTlvHaiRealDelLspAck(tlv, answer, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode Hai real del Lsp Ack Msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(answer.stLspKey, ctx)) {
        // The index is taken from this board's own LSP and replaces whatever the decoder left in
        // the answer.
        answer.LspXcIndex = lsp->LspXcIndex;
        TNQ_INFO(ctx, "Decode Hai real del Lsp Ack Msg OK, acLspKeyInfo=%s, uiLspXcIndex=%u",
                 LspKeyText(answer.stLspKey).c_str(), answer.LspXcIndex);
    } else {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Decode Hai real del Lsp Ack Msg failed, acLspKeyInfo=%s",
                       LspKeyText(answer.stLspKey).c_str());
    }
    // The answer is handed on even when no LSP was found; it then keeps the index it had after
    // decoding.
    TNQ_ProcHaiRealDelLspRspMsg(answer, ctx);
    return TNQ_OK;
}

// Has no result: a decoding failure ends here, and the caller counts the TLV as handled either
// way.
void TNQ_RecvTlvRbSyncLspAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S lspKey{};
    TNQ_OUT_SEG_KEY_S outSegKey{};
    uint32_t transNum = 0;
    if (TNQ_DecTlvHaiRbSyncLspAck(tlv, lspKey, outSegKey, transNum, ctx) != TNQ_OK) return;
    TNQ_ProcHaiRbSyncLspRspMsg(lspKey, outSegKey, transNum, ctx);
}

// An answer for a binding SID that is no longer there is recorded and dropped, and the TLV still
// counts as handled. Only a decoding failure is returned as an error.
Result TNQ_RecvTlvRbDelBindingSidAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    LabelReleaseRecord answer{};
    if (TNQ_DecTlvHaiRealDelBindingSidAck(tlv, answer, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode Hai real del binding-sid Ack Msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (TNQ_FindBindingSidCbByKey(answer.label, ctx)) {
        TNQ_ProcHaiRealDelBindingSidRspMsg(answer, ctx);
    } else {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                       "Cannot find binding-sid cb when proc release ack msg for Verify, sid=%u", answer.label);
    }
    return TNQ_OK;
}

// Follows the same pattern as the binding SID's answer: an unknown label is logged and gives
// TNQ_OK.
Result TNQ_RecvTlvRbDelStickLabelAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    LabelReleaseRecord answer{};
    if (TNQ_DecTlvHaiRealDelStickLabelAck(tlv, answer, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "[STICK-LABEL] Decode Hai real del stick label Ack Msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (ctx.lsps.stickLabelsByLabel.Find(answer.label)) {
        TNQ_ProcHaiRealDelStickLabelRspMsg(answer, ctx);
    } else {
        TNQ_ERROR(ctx, "[STICK-LABEL] Not find the sr te stick label by uiStickLabel:%u.", answer.label);
    }
    return TNQ_OK;
}

Result TNQ_RecvTnqHaiRBSyncLspAckTlv(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQHAI_REL_LSP_ACK: return TNQ_RecvTlvRbRelLspAck(tlv, ctx);
        // In an answer this type is not an update of an LSP but the reply to a synchronised one,
        // and it carries the transaction number that TNQ_ProcHaiRbSyncLspRspMsg is given.
        case TLV_TNQHAI_LSP_INFO: TNQ_RecvTlvRbSyncLspAck(tlv, ctx); return TNQ_OK;
        case TLV_TNQHAI_DEL_BINDINGSID_ACK: return TNQ_RecvTlvRbDelBindingSidAck(tlv, ctx);
        case TLV_TNQHAI_DEL_STICKLABEL_ACK: return TNQ_RecvTlvRbDelStickLabelAck(tlv, ctx);
        case TLV_TNQHAI_SOCKET_DETACH_ACK: return TNQ_RecvTlvRbSocketDetachAckMsg(tlv, ctx);
        default: TNQ_ERROR(ctx, "tnq pro rb sync-ack msg with unknown TLV type:%u !", tlv.type); return TNQ_ERR;
    }
}

// ---- Releases ----

Result RefuseSyncLength(const char* text, TNQ_LOCAL_S& ctx) {
    // Shared by releases and their answers, which differ only in the text. Its result takes the
    // place of the last TLV's.
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, MSG_TNQHAI_REAL_UPDATE_SYNC, "%s", text);
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_RecvTnqHaiRBSyncLspMsg(const Message& message, TNQ_LOCAL_S& ctx) {
    // These have no sequence check to stop them, and on a master they would take live segments away.
    if (TNQ_IsMaster(ctx)) {
        TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Tnqhai, MSG_TNQHAI_REAL_UPDATE_SYNC,
                       "Primary recv real update sync msg.");
        return TNQ_ERR;
    }
    // The lambda adds the message's number to each TLV, because the answer to a release goes out
    // under the number of its request.
    const Walked walked = WalkTlvs(
        message, TailReport::Usual, "Process tnqi rb rel lsp tlv failed", ctx,
        [&](const Tlv& tlv, TNQ_LOCAL_S&) { return TNQ_RecvTnqHaiRBSyncLspTlv(tlv, message.header.uiMsgSn, ctx); });
    if (walked.whole) return walked.last;
    // The message is reported as too short even if each TLV that could be read succeeded; those
    // releases have already been carried out.
    return RefuseSyncLength("Check msg length failed when decode tnqhai rb rel lsp msg", ctx);
}

Result TNQ_RecvTnqHaiRBSyncLspAckMsg(const Message& message, TNQ_LOCAL_S& ctx) {
    const Walked walked = WalkTlvs(message, TailReport::Brief, "Process tnqi rb rel lsp ack tlv failed", ctx,
                                   TNQ_RecvTnqHaiRBSyncLspAckTlv);
    if (walked.whole) return walked.last;
    return RefuseSyncLength("Check msg length failed when decode tnqhai rb rel lsp ack msg", ctx);
}

Result TNQ_RecvTnqHaiMsgSyncRBLsp(const Message& message, TNQ_LOCAL_S& ctx) {
    const bool answer = message.header.IsAnswer();
    TNQ_INFO(ctx, answer ? "Receive MSG_TNQHAI_REAL_UPDATE_SYNC_ACK message!"
                         : "Slave Receive MSG_TNQHAI_REAL_UPDATE_SYNC message!");
    // A message without TLVs has to be caught here. The walk would find nothing to do, end at the
    // end of the message and return TNQ_OK.
    if (message.Tlvs().AtEnd()) return TNQ_ERR;
    return answer ? TNQ_RecvTnqHaiRBSyncLspAckMsg(message, ctx) : TNQ_RecvTnqHaiRBSyncLspMsg(message, ctx);
}

// ---- The end of one of the master's background tasks ----

// The master tells of each job's end in a message of its own, without saying which job it was.
void ForgetOneInterfaceJob(TNQ_SLSPM_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc BATCHTASK_CLEANUP_IF,clean type:%u.", ifCb.pendingJobs);
    // Only the first pending job in this order is cleared, and then the function returns. With UP
    // and MTU pending, the first message clears UP and the second MTU, so the set is empty once as
    // many messages have come as there were jobs.
    for (SlspmIfJobBit job :
         {TNQ_SLSPM_IF_JOB_UNDO_TE, TNQ_SLSPM_IF_JOB_UP, TNQ_SLSPM_IF_JOB_DOWN, TNQ_SLSPM_IF_JOB_MTU}) {
        if ((ifCb.pendingJobs & job) == 0) continue;
        ifCb.pendingJobs &= ~job;
        return;
    }
}

// Clears the standby's mark for a task that the master has finished. An interface that is not
// found has no mark left to clear, and an unknown task type is only logged.
void ForgetTask(const BatchTask& task, TNQ_LOCAL_S& ctx) {
    ConfigState& config = ctx.config;
    switch (task.type) {
        case BATCHTASK_CLEANUP_IF:
            TNQ_INFO(ctx, "Recv BATCH PROC END ACK msg,proc BATCHTASK_CLEANUP_IF");
            if (auto* ifCb = TNQ_SLSPM_FindIfCb(task.ifIndex, ctx)) ForgetOneInterfaceJob(*ifCb, ctx);
            break;
        case BATCHTASK_CFG_BFD:
            TNQ_INFO(ctx, "Recv BATCH PROC END ACK msg,proc BATCHTASK_CFG_BFD");
            config.uiGlobalBfdDelPending = false;
            break;
        case TNQ_HAI_BATCHTASK_CLEANUP_UNISLSP:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END ACK msg,proc TNQ_HAI_BATCHTASK_CLEANUP_UNISLSP");
            if (auto* ifCb = TNQ_SLSPM_FindIfCb(task.ifIndex, ctx)) ifCb->batchDeletePending = false;
            break;
        case TNQ_HAI_BATCHTASK_CLEANUP_BISLSP:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END ACK msg,proc TNQ_HAI_BATCHTASK_CLEANUP_BISLSP");
            // Several kinds of batch delete share this word, so only the bit of the finished one
            // may be cleared.
            config.slspBatchDeletes &= ~TNQ_BATCH_DELETE_BISLSP;
            break;
        case TNQ_HAI_BATCHTASK_CLEANUP_STATICCRLSP:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END ACK msg,proc TNQ_HAI_BATCHTASK_CLEANUP_STATICCRLSP");
            config.slspBatchDeletes &= ~TNQ_BATCH_DELETE_STATICCRLSP;
            break;
        case TNQ_HAI_BATCHTASK_CLEANUP_MTU_INDEPENDENT:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END ACK msg,proc TNQ_HAI_BATCHTASK_CLEANUP_MTU_INDEPENDENT");
            // Only a pending change becomes applied. An end that arrives twice, or with no change
            // pending, leaves the flag as it was.
            if (config.ucMtuIndependentChgFlag == MtuFlagChange::Pending) {
                config.ucMtuIndependentChgFlag = MtuFlagChange::Applied;
            }
            break;
        default: TNQ_ERROR(ctx, "Unkown batch task type: %d.", task.type);
    }
}

// Two cases are accepted: an answer on the master, which is checked against the task, and a notice
// on the standby, which is answered and applied. Any other pairing of role and flag is logged,
// changes nothing and still returns TNQ_OK.
Result TNQ_RecvTnqHaiMsgBatchTaskEnd(const Message& message, TNQ_LOCAL_S& ctx) {
    BatchTask task{};
    if (Result result = TNQ_DecMsgTnqHaiBatchTaskEnd(message.bytes, task, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Fail to decode BatchTask End message(ErrCode =  %u).", result);
        return result;
    }

    const TNQHAI_MSG_HEADER_S& header = message.header;
    if (TNQ_IsMaster(ctx) && header.IsAnswer()) {
        TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END ACK msg,[ifindex=%u]", task.ifIndex);
        const Result result = TNQ_VerifyBatchTaskEndAckMsg(header, task, TNQ_HAI_BATCH_TASK_END, ctx);
        if (result != TNQ_OK) TNQ_ERROR(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END ACK msg,TNQ_VerifyBBHeaderAckMsg failed!");
        return result;
    }
    if (TNQ_IsStandby(ctx) && !header.IsAnswer()) {
        TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END msg,[ifindex=%u],[uiTransNum=%d].", task.ifIndex,
                 Raw(header.uiMsgSn));
        // The answer repeats the task and the number of the notice, which the master uses to check
        // it. It goes out before the marks are cleared and does not depend on whether there was
        // one to clear.
        TNQ_HA_SendBatchTaskEndMsgTommgr(task, true, header.uiMsgSn, ctx);
        ForgetTask(task, ctx);
    } else {
        TNQ_ERROR(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END/ACK msg,failed![ifindex=%u],[HA_COMP_MODE=%u],[isAckmsg=%u].",
                  task.ifIndex, ctx.work.CompWorkMode, header.IsAnswer());
    }
    return TNQ_OK;
}

// ---- Dispatch ----

Result TNQ_RecvTnqHaiMsgBatchUpdStart(uint32_t sender, const Message& message, TNQ_LOCAL_S& ctx) {
    // This is the one handler that Dispatch gives the sender's id to, because the start of a batch
    // is what gives a standby its channel.
    if (message.header.IsAnswer()) {
        TNQ_INFO(ctx, "TNQ receive MSG_TNQHAI_BATCH_UPDATE_START ACK message!");
        return TNQ_ProcHaBBStartAck(message.bytes, ctx);
    }
    TNQ_INFO(ctx, "TNQ receive MSG_TNQHAI_BATCH_UPDATE_START message!");
    return TNQ_SlaveProcBBStart(sender, message.bytes, ctx);
}

Result TNQ_RecvTnqHaiMsgBatchUpdEnd(const Message& message, TNQ_LOCAL_S& ctx) {
    if (message.header.IsAnswer()) {
        TNQ_INFO(ctx, "TNQ receive MSG_TNQHAI_BATCH_UPDATE_END ACK message!");
        return TNQ_ProcHaBBEndAck(message.bytes, ctx);
    }
    TNQ_INFO(ctx, "TNQ receive MSG_TNQHAI_BATCH_UPDATE_END message!");
    return TNQ_SlaveProcBBEnd(message.bytes, ctx);
}

Result TNQ_RecvTnqHaiNotifyMsg(const Message& message, TNQ_LOCAL_S& ctx) {
    // The answer flag points the other way round from the neighbouring handlers: here the standby
    // takes the answer and the master takes the request.
    if (message.header.IsAnswer()) {
        TNQ_INFO(ctx, "TNQ receive MSG_TNQHAI_NOTIFY_EVENT ACK message!");
        return TNQ_SlaveProcHaNotifyAckMsg(message.bytes, ctx);
    }
    TNQ_INFO(ctx, "TNQ receive MSG_TNQHAI_NOTIFY_EVENT message!");
    return TNQ_PrimaryProcHaNotifyMsg(message.bytes, ctx);
}

Result TNQ_RecvTnqHaiMsgVerifyRequest(const Message& message, TNQ_LOCAL_S& ctx) {
    if (message.header.IsAnswer()) {
        TNQ_INFO(ctx, "TNQ receive MSG_TNQHAI_VERIFICATION_REQUEST ACK message!");
        return TNQ_ProcHaVerifyRequestAck(message.bytes, ctx);
    }
    TNQ_INFO(ctx, "TNQ receive MSG_TNQHAI_VERIFICATION_REQUEST message!");
    return TNQ_SlaveProcVerifyRequest(message.bytes, ctx);
}

// Chooses by message type alone; whether the board's role fits is left to the functions it calls.
// A type without a case, such as MSG_TNQHAI_BATCH_PROC_START, is treated as unknown.
Result Dispatch(uint32_t sender, const Message& message, TNQ_LOCAL_S& ctx) {
    switch (message.header.ucMsgType) {
        case MSG_TNQHAI_REAL_UPDATE:
            TNQ_INFO(ctx, "TNQ_DEBUG Receive MSG_TNQHAI_REAL_UPDATE message!");
            return TNQ_RecvTnqHaiMsgRBUpd(message, ctx);
        case MSG_TNQHAI_BATCH_UPDATE:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_UPDATE msg");
            return TNQ_RecvTnqHaiMsgBBUpd(message, ctx);
        case MSG_TNQHAI_REAL_UPDATE_SYNC:
            TNQ_INFO(ctx, "TNQ_DEBUG Recv MSG_TNQHAI_REAL_UPDATE_SYNC msg");
            return TNQ_RecvTnqHaiMsgSyncRBLsp(message, ctx);
        case MSG_TNQHAI_BATCH_UPDATE_START:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_UPDATE_START msg");
            return TNQ_RecvTnqHaiMsgBatchUpdStart(sender, message, ctx);
        case MSG_TNQHAI_BATCH_UPDATE_END:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_UPDATE_END msg");
            return TNQ_RecvTnqHaiMsgBatchUpdEnd(message, ctx);
        case MSG_TNQHAI_NULL:
            TNQ_INFO(ctx, "Receive MSG_TNQHAI_NULL message!");
            // This message carries nothing to process, but its number is checked like that of an
            // update, so it can show up a gap in the sequence.
            return TNQ_VerifyTnqHaiSeqMsg(message.header, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR_SEQUENCE;
        case MSG_TNQHAI_NOTIFY_EVENT:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_NOTIFY_EVENT msg, Abit: %u.", message.header.IsAnswer());
            return TNQ_RecvTnqHaiNotifyMsg(message, ctx);
        case MSG_TNQHAI_VERIFICATION_REQUEST:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_VERIFICATION_REQUEST msg");
            return TNQ_RecvTnqHaiMsgVerifyRequest(message, ctx);
        case MSG_TNQHAI_BATCH_PROC_END:
            TNQ_INFO(ctx, "Recv MSG_TNQHAI_BATCH_PROC_END/ACK msg");
            return TNQ_RecvTnqHaiMsgBatchTaskEnd(message, ctx);
        default:
            // An unknown type also goes to the event log with its sender. The error ends this
            // message only; the loop in TNQ_RecvTnqHaiMsg goes on to the next one.
            TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, sender, ctx);
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, TNQ_NO_MSG_TYPE,
                           "Receive unknown TNQHAI message. (Type=%d)", message.header.ucMsgType);
            return TNQ_ERR_MSG_LENGTH;
    }
}

Result TNQ_RecvOneTnqHaiMsg(uint32_t sender, const Message& message, TNQ_LOCAL_S& ctx) {
    const Result result = Dispatch(sender, message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "TNQ process HAI msg failed!");
    return result;
}

// A standby gets its channel from the start of a batch.
bool CanDoWithoutChannel(const TNQHAI_MSG_HEADER_S& first, const TNQ_LOCAL_S& ctx) {
    // On a standby the answer depends on the message, on a master it is always no, and a board
    // that is neither may go on without a channel.
    return TNQ_IsStandby(ctx) ? first.ucMsgType == MSG_TNQHAI_BATCH_UPDATE_START : !TNQ_IsMaster(ctx);
}

}  // namespace

// Entry point for a received buffer, which may hold several messages one after another. Checks on
// the buffer as a whole come first, and then each message is handled and counted by itself.
Result TNQ_RecvTnqHaiMsg(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    const auto first = Load<TNQHAI_MSG_HEADER_S>(received.data);
    TNQ_INFO(ctx, "TNQ_HA_MSG_CHECK_BYTEORDER_EQUAL_NET is %u.", (first.ucFlags & TNQHAI_MSG_FLAG_BYTE_ORDER) == 0);
    // Counted ahead of every check, so the number includes buffers that are dropped below. It
    // counts buffers, not the messages in them.
    ++partner.receivedMsgs;
    if (!partner.channel && !CanDoWithoutChannel(first, ctx)) {
        ++ctx.ha.refusals.withoutChannel;
        TNQ_ERROR(ctx, "The tnqhai instance is null");
        // A buffer dropped for want of a channel gives TNQ_OK, so the caller sees no failure; the
        // refusal counter above keeps track of it.
        return TNQ_OK;
    }

    TNQ_INFO(ctx, "recv hai msg, length is %zu", received.data.size());
    if (TNQ_IsStandby(ctx)) TNQ_Slave_CheckLogFlag();
    // The limit applies to the whole buffer, not to each message, and a longer one is refused
    // before any message is handled.
    if (received.data.size() > TNQ_MAX_MSG_LEN) {
        TNQ_ERROR(ctx, "The tnqhai msg length is illegal");
        return TNQ_ERR;
    }

    // A message that is cut short is dropped whole. Its number stays unused, so the loss shows as a gap.
    Result result = TNQ_OK;
    MessageWalk<TNQHAI_MSG_HEADER_S> messages(received.data);
    while (auto message = messages.Next()) {
        result = TNQ_RecvOneTnqHaiMsg(YAX_MsgSendCidGet(received), *message, ctx);
        // A failed message does not stop the ones behind it, so each result is counted here,
        // before the next one overwrites it.
        TNQ_CountMsgResult(partner, result);
        if (result != TNQ_OK) TNQ_ERROR(ctx, "Process TNQHAI message failed! return code = %d", result);
    }
    // The walk also stops at a message that is cut short. With two whole messages and half of a
    // third, the two are handled and counted, and the result is TNQ_ERR_MSG_LENGTH whatever they
    // returned.
    if (messages.AtEnd()) return result;
    TNQ_ERROR(ctx, "The msg length is error(length:%d)", messages.NextLength());
    return TNQ_ERR_MSG_LENGTH;
}
