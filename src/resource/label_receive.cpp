// Receives from the label agent: its answers to requests, and the exchanges that it starts itself, which
// are withdrawal, smoothing, verification and the notice of its state. A platform message holds one message.
#include "frame/event_log.h"
#include "frame/health.h"
#include "ha/label_smoothing.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "lspc/static_lsp.h"
#include "resource/label_codec.h"

using namespace zobani;

namespace {

// Of an answer and of a withdrawal.
constexpr uint16_t kMaxExtHeads = 1;

// The text goes in as an argument of "%s" and not as the format, so a percent sign in it does no
// harm. The error is filed under the message's own type, unlike with TNQ_ZOBANI_ERROR, which names
// none.
void ReportDecodeError(const ZobaniMessage& message, const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Zobani, message.head.type, "%s", text);
}

// Takes one TLV of an answer, which stands for one label request. Only a TLV that cannot be
// decoded is a failure here: what the handlers make of the answer is not handed back, and a
// tlvType that is neither of the two is passed over with TNQ_OK.
Result TNQ_RecvOneLabelRspMsg(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    // The transaction number comes from the message head, so the TLVs of one message all carry the
    // same one.
    TNQ_LABEL_RSP_S answer{.transNum = transNum};
    if (TNQ_TlvDecodeLabelRspMsg(tlv, answer, ctx) != TNQ_OK) return TNQ_ERR_MSG_LENGTH;

    // Must come before the handlers and live until they return: VerifyRequest finds the spare
    // through ctx.labelAgent and gives TNQ_ERR_NO_PROBE without it. Each TLV gets a spare of its
    // own, since a release may use one up.
    const ZobaniSpareRelease spare(ctx);

    if (answer.tlvType == ZOBAN_TLV_SPECIFY_ALLOC) {
        switch (answer.LabelType) {
            case LabelUse::RingBackup: TNQ_ProcSpecifyRingBackupLabelRspMsg(answer, ctx); break;
            case LabelUse::BindingSid: TNQ_ProcSpecifyBindingSidRspMsg(answer, ctx); break;
            default: TNQ_ProcSpecifyLabelRspMsg(answer, ctx); break;
        }
    } else if (answer.tlvType == ZOBAN_TLV_ALLOC) {
        switch (answer.LabelType) {
            case LabelUse::StickLabel: TNQ_ProcSrTeStickLspRspMsg(answer, ctx); break;
            default: TNQ_ProcLabelRspMsg(answer, ctx); break;
        }
    }
    return TNQ_OK;
}

Result TNQ_RecvLabelRspMsg(const ZobaniMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[TNQ_RecvLabelRspMsg]the count of extheader is %u", message.head.extHeadCount);
    // Refused before any TLV is read, so nothing in such a message is granted.
    if (message.head.extHeadCount > kMaxExtHeads) {
        TNQ_ERROR(ctx, "Currently,the count of extheader is not more than 1");
        return TNQ_ERR;
    }
    auto tlvs = TNQ_ParseZobanExtMsgHead(message, ctx);
    if (!tlvs) {
        TNQ_ERROR(ctx, "Parse ext Header fail,[uiRet = %u]", TNQ_ERR);
        return TNQ_ERR;
    }
    if (TNQ_CheckZobanMsgLen(message, *tlvs) != TNQ_OK) {
        ReportDecodeError(message, "check msg length failed when decode Label Rsp msg", ctx);
        return TNQ_ERR_MSG_LENGTH;
    }

    Result result = TNQ_OK;
    // A TLV that fails does not end the loop, so the grants behind it are still taken.
    while (auto tlv = ZOBAN_ParseMsgTLV(*tlvs)) {
        result = TNQ_RecvOneLabelRspMsg(*tlv, message.head.transNum, ctx);
        if (result != TNQ_OK) TNQ_ERROR(ctx, "Decode label rsp tlv fail");
    }
    // Tested last: the labels are granted whatever the flag says, and would be lost.
    if (!message.head.isAnswer) {
        ReportDecodeError(message, "Not response message !", ctx);
        return TNQ_ERR;
    }
    return result;
}

// Each listed word holds a label and its version, which are taken apart here and withdrawn
// together. A body that does not parse, or that lists no label, is a failure that the caller only
// logs.
Result TNQ_RecvOneResWithdrawMsg(const Tlv& tlv, LabelPool pool, TNQ_LOCAL_S& ctx) {
    const auto body = ZOBAN_ParseResWithdrawMsgBody(tlv.value);
    if (!body || body->LabelCount() == 0) return TNQ_ERR_FAILED;
    for (size_t i = 0; i < body->LabelCount(); ++i) {
        const uint32_t label = TNQ_GetLabelValue(body->Label(i));
        TNQ_WithdrawOneLabel(label, static_cast<uint8_t>(TNQ_GetLabelVer(body->Label(i))), pool, ctx);
        TNQ_StoreTavuHealthErrorInfo(HealthCode::VerifyLabelFail,
                                     HealthText().Append("ZOBNA cannot verify the label. (Label=%u", label), ctx);
    }
    return TNQ_OK;
}

// Gives no result, because the withdrawal is answered whatever happens here. The early exits leave
// every label as it was; past them, a bad TLV costs only its own labels.
void WithdrawListedLabels(const ZobaniMessage& message, TNQ_LOCAL_S& ctx) {
    if (message.head.extHeadCount > kMaxExtHeads) {
        return TNQ_ERROR(ctx, "Currently,the count of extheader is not more than 1,[uiRet = %u]", TNQ_OK);
    }
    auto tlvs = TNQ_ParseZobanExtMsgHead(message, ctx);
    if (!tlvs) return TNQ_ERROR(ctx, "Parse ext Header fail,[uiRet = %u]", TNQ_ERR);
    if (TNQ_CheckZobanMsgLen(message, *tlvs) != TNQ_OK) {
        return ReportDecodeError(message, "check msg length failed when decode widthdraw msg", ctx);
    }
    while (auto tlv = ZOBAN_ParseMsgTLV(*tlvs)) {
        if (TNQ_RecvOneResWithdrawMsg(*tlv, message.Pool(), ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Decode label withdraw tlv fail");
        }
    }
}

// Even a malformed withdrawal is answered, or the agent would send it for ever.
Result TNQ_RecvWithdrawResourceMsg(const ZobaniMessage& message, uint32_t sender, TNQ_LOCAL_S& ctx) {
    TNQ_EventLogRcvErrMsg(BadMessage::Withdraw, sender, ctx);
    WithdrawListedLabels(message, ctx);
    // The labels are dealt with before the answer is queued. The result tells only whether the
    // answer could be queued, not whether the list was understood.
    return TNQ_SendWithdrawRspMsg(message.head.transNum, message.Pool(), ctx);
}

Result TNQ_RecvZobanSmoothReq(const ZobaniControl& request, TNQ_LOCAL_S& ctx) {
    return TNQ_ProcZobanSmoothReq(request.ResPooID, ctx);
}

Result TNQ_RecvZobanBatchUpdBeginAck(const ZobaniControl& answer, TNQ_LOCAL_S& ctx) {
    // An answer that does not match the begin in flight, or for which no probe can be allocated,
    // stops here and leaves the smoothing where it is.
    if (Result result = TNQ_VerifyZobaniSmoothMsg(answer.ResPooID, kOperBegin, answer.TransNum, ctx); result != TNQ_OK)
        return result;
    return TNQ_ProcZobanBatchUpdBeginAck(answer.ResPooID, answer.result, ctx);
}

Result TNQ_RecvZobanBatchUpdEndAck(const ZobaniControl& answer, TNQ_LOCAL_S& ctx) {
    if (Result result = TNQ_VerifyZobaniSmoothMsg(answer.ResPooID, kOperEnd, answer.TransNum, ctx); result != TNQ_OK)
        return result;
    return TNQ_ProcZobanBatchUpdEndAck(answer.ResPooID, ctx);
}

// A mask that names none of the pool's later phases means its first.
Phase StartPhase(LabelPool pool, Phase asked) {
    // ListPhases picks its row by phase alone and not by pool, so a phase of the other pool would
    // list the wrong objects. Binding SIDs asked of the dynamic pool therefore become OtherLabels,
    // and stick labels asked of the static pool become StaticLabels.
    if (pool != LabelPool::Static) return asked == Phase::StickLabels ? asked : Phase::OtherLabels;
    return asked == Phase::RingBackupLabels || asked == Phase::BindingSids ? asked : Phase::StaticLabels;
}

Result TNQ_RecvZobanVerifyReq(const ZobaniControl& request, TNQ_LOCAL_S& ctx) {
    // Whatever is not the static pool is walked as the dynamic one.
    const LabelPool pool = request.ResPooID == LabelPool::Static ? LabelPool::Static : LabelPool::Dynamic;
    // The request is dropped without an answer and only counted. TNQ_OK keeps it from being logged
    // as a failed message.
    if (TNQ_IsZobanSmoothing(pool, ctx)) {
        ++ctx.labelAgent.refusedVerifications;
        TNQ_INFO(ctx, "Now is dong smooth with zoban, can not start verify");
        return TNQ_OK;
    }

    TNQ_INFO(ctx, "Send verify request ack message to zoban.[ResPooID:%u].", Raw(request.ResPooID));
    const Channel channel = ctx.peers.zoban.channel;
    // No label is packed here. The entry only notes where the walk goes on, and
    // TNQ_PackZobaniMsgVerifyLabel later fills a message from it and writes the next place into
    // that message.
    auto* walk = TNQ_AllocSendEntry<ZobaniWalkEntry>(channel, ctx);
    if (!walk) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed(0x%x)", kOperVerifyAnswer);
        return TNQ_OK;
    }
    walk->kind = ZOBANI_ENTRY_ANSWER;
    walk->pool = pool;
    walk->transNum = request.TransNum;
    // The phase and the cursor are the place that the previous answer gave the agent, so no state
    // of a verification is kept here between requests.
    walk->phase = StartPhase(pool, request.BbOnGoingMask);
    walk->cursor = request.SegmentIndex;
    // The limit holds for each phase, not for the message. With 100, a static pool's three phases
    // may share one message and count up to 300 objects, if there is room; in the dynamic pool the
    // second phase waits for the next message.
    walk->maxLabels = static_cast<uint16_t>(request.verifyCount);
    if (Result result = QWIXT_Send(channel, kOperVerifyAnswer, walk, QWIXT_URGENT); result != QWIXT_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Send, "Qwixt send failed(uiOper:0x%x, uiRet:%d)", kOperVerifyAnswer, result);
    }
    return TNQ_OK;
}

// Decodes the control body shared by the smoothing and verification messages, then runs the
// handler. The handler does not run on a body that failed to decode.
Result ReceiveControl(const ZobaniMessage& message, Result (&handle)(const ZobaniControl&, TNQ_LOCAL_S&),
                      TNQ_LOCAL_S& ctx) {
    ZobaniControl control{};
    if (TNQ_TlvDecodeZobanSmoothOrCheckMsg(message, control, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode Zoban smooth message failed!");
        return TNQ_ERR_MSG_LENGTH;
    }
    return handle(control, ctx);
}

Result TNQ_RecvZobanNotifyState(const ZobaniMessage& message, TNQ_LOCAL_S& ctx) {
    // Cut to the length that the message states, since these bytes are echoed whole and anything
    // behind them would go back too.
    const Bytes stated = Slice(message.bytes, 0, ZOBAN_GetMsgLength(message.bytes));
    // The TLV type is read directly behind the fixed head, in network byte order, and only once
    // the message is known to be whole.
    if (!message.IsWhole() || Load<be16>(stated, ZOBAN_HEAD_LENGTH) != ZOBAN_TLV_RESOURCE_STATE) {
        ReportDecodeError(message, "Zoban Notify resource Message error!", ctx);
        return TNQ_ERR_MSG_LENGTH;
    }
    // The state itself is not acted on here. If the echo cannot be queued, that shows only in the
    // recorded error, not in the result.
    TNQ_SendZobaniMsgNotifyStateAck(stated, message.head.transNum, ctx);
    return TNQ_OK;
}

// None for a type that the agent does not send.
std::optional<Result> Dispatch(const ZobaniMessage& message, uint32_t sender, TNQ_LOCAL_S& ctx) {
    switch (message.head.type) {
        case ENUM_MSG_ZOBANI_APPLY_RESOURCE:
            TNQ_INFO(ctx, "Receive zoban LABEL response message!");
            return TNQ_RecvLabelRspMsg(message, ctx);
        case ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE:
            TNQ_INFO(ctx, "Receive zoban LABEL withdraw message!");
            return TNQ_RecvWithdrawResourceMsg(message, sender, ctx);
        case ENUM_MSG_ZOBANI_SMOOTH_REQUEST:
            TNQ_INFO(ctx, "Receive zoban smooth request message!");
            return ReceiveControl(message, TNQ_RecvZobanSmoothReq, ctx);
        case ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN:
            TNQ_INFO(ctx, "Receive zoban batch update begin ack message!");
            return ReceiveControl(message, TNQ_RecvZobanBatchUpdBeginAck, ctx);
        case ENUM_MSG_ZOBANI_BATCH_UPDATE_END:
            TNQ_INFO(ctx, "Receive zoban batch update end ack message!");
            return ReceiveControl(message, TNQ_RecvZobanBatchUpdEndAck, ctx);
        case ENUM_MSG_ZOBANI_VERIFICATION_REQUEST:
            TNQ_INFO(ctx, "Receive ZOBAN verification message!");
            return ReceiveControl(message, TNQ_RecvZobanVerifyReq, ctx);
        case ENUM_MSG_ZOBANI_NOTIFY_STATE:
            TNQ_INFO(ctx, "Receive ZOBAN resource state notify message!");
            return TNQ_RecvZobanNotifyState(message, ctx);
        // Keepalives, releases and batch data end here as well: TNQ sends those types but takes
        // none of them in.
        default: return std::nullopt;
    }
}

}  // namespace

Result TNQ_RecvZobaniMsg(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& zoban = ctx.peers.zoban;
    // Read from the platform's control header, so that the errors below can name a type even when
    // the ZOBANI head does not parse.
    const uint8_t type = Load<ZOK_CTRL_HEADER_S>(received.data).ucMsgType;
    // Counted before the availability check, so dropped messages are included.
    ++zoban.receivedMsgs;
    if (!TNQ_IsAvailable(zoban)) {
        ++ctx.labelAgent.droppedWhileUnavailable;
        TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Zobani, type,
                       "Receive zoban msg but zoban comp status unavailable[CompState=%d] ", zoban.partnerState);
        return TNQ_OK;
    }

    // A message without a whole head is as little understood as one of an unknown type.
    const uint32_t sender = YAX_MsgSendCidGet(received);
    const auto head = ZOBAN_ParseZobanMsgHead(received.data);
    const auto result = head ? Dispatch({*head, received.data}, sender, ctx) : std::nullopt;
    // Tests whether there is a result at all, not whether it is TNQ_OK. A known message that
    // failed goes on to the lines below, while this branch counts its own decode error and returns
    // before TNQ_CountMsgResult.
    if (!result) {
        TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, sender, ctx);
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Decode, "Receive unknown ZOBANI message. (Type=%d)", type);
        ++zoban.counters.decodeErrors;
        return TNQ_ERR_MSG_LENGTH;
    }
    if (*result != TNQ_OK) TNQ_ERROR(ctx, "Process Zoban message failed!");
    TNQ_CountMsgResult(zoban, *result);
    return *result;
}
