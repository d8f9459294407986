// The messages of smoothing and verification. Both run as request, begin, data, end, and in both
// directions: any client re-sends its objects to TNQ (the passive state), and TNQ its own to TEM (the active one).
// A begin and an end are answered before any check, so that the client stops repeating them.
#include "client/channel.h"
#include "client/decode.h"
#include "client/handlers.h"
#include "client/send.h"
#include "frame/peers.h"
#include "ha/client_smoothing.h"
#include "liveness/bfd.h"
#include "store/smoothing.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kDiagSmoothBegin = 0x0906105D;

void Answer(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_SendTnqiHeaderMsg(client.channel, TnqiGroup::Answer, message.header.uiTransNum,
                          MakeAnswerOper(message.header.ucMsgType), ctx);
}

TnqiEntry* NewControlProbe(const TNQ_COMP_INFO_S& client, const TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_AllocSendEntry<TnqiEntry>(client.channel, ctx);
    if (probe) probe->uiMsgGroup = TnqiGroup::Control;
    return probe;
}

Result GrantDataRequest(const TnqiMessage& message, TNQ_COMP_INFO_S& tem, SmoothReason reason, TNQ_LOCAL_S& ctx) {
    Answer(message, tem, ctx);
    TNQ_INFO(ctx, "Send smooth begin message to tem.");
    TNQ_BeginSmoothWithTem(tem, reason, ctx);
    return TNQ_OK;
}

Result TNQ_ProcTnqiSmoothReqMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (client.type != CompType::Tem) {
        TNQ_ERROR(ctx, "The smooth request msg is not from TEM.");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Send smooth request ack message to tem.");
    return GrantDataRequest(message, client, SmoothReason::Smooth, ctx);
}

// Whether TNQ's own begin or end waits for this answer.
bool CompletesBatchMark(TNQI_MSG_TYPE_E type, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TnqiEntry* probe = NewControlProbe(client, ctx);
    if (!probe) {
        TNQ_ERROR(ctx, "Alloc use data failed for tnqi service msg.");
        return false;
    }
    const bool begin = type == MSG_TNQI_BATCH_UPDATE_BEGIN;
    const uint32_t oper = MakeOper(type);
    const bool verified = QWIXT_VerifyMsg(client.channel, oper, probe) == QWIXT_OK;
    TNQ_INFO(ctx,
             begin ? "This MSG_TNQI_BATCH_UPDATE_BEGIN ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]"
                   : "This MSG_TNQI_BATCH_UPDATE_END ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]",
             verified ? "ok" : "error", verified ? TNQ_OK : TNQ_ERR, oper);
    if (verified) return true;
    TNQI_ERROR(ctx, ErrorType::Verify,
               begin ? "This MSG_TNQI_BATCH_UPDATE_BEGIN ack msg check is error,[uiRet = %d], [uiOper = 0x%x]"
                     : "This MSG_TNQI_BATCH_UPDATE_END ack msg check is error,[uiRet = %d], [uiOper = 0x%x]",
               TNQ_ERR, oper);
    return false;
}

}  // namespace

// ---- A client re-sends ----

Result TNQ_RecvTnqiSmoothReqMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (!message.header.IsAnswer()) return TNQ_ProcTnqiSmoothReqMsg(message, client, ctx);
    TNQ_INFO(ctx, "receive MSG_TNQI_SMOOTH REQ ACK msg[PID=0x%x]!", client.pid);
    return TNQ_RecvTnqiSmoothOrVerifyReqAck(message, client, ctx);
}

Result TNQ_RecvTnqiSmoothOrVerifyReqAck(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TnqiEntry* probe = NewControlProbe(client, ctx);
    if (!probe) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocEntry, "Alloc send entry failed");
        return TNQ_ERR;
    }
    const uint32_t oper = MakeOper(message.header.ucMsgType);
    const uint32_t transNum = message.header.uiTransNum;
    if (QWIXT_VerifyTransMsg(client.channel, oper, transNum, probe) != QWIXT_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::Verify,
                       "This tnqi ack msg check is error,[trans_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]", transNum,
                       TNQ_ERR, oper);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "This tnqi ack msg check is %s,[trans_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]", "ok", transNum,
             TNQ_OK, oper);

    if (client.ucPassiveSmoothState == PASSIVE_SMOOTH_STATE_REQUEST) {
        QWIXT_ResetSeqType(client.channel, tnqi::SPACE_CLIENT_BATCH);
        TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_START, ctx);
    }
    return TNQ_OK;
}

namespace {

// A client begins only once it has TNQ's request. A begin that finds the request still waiting for its answer
// tells that the answer was lost: the begin then completes the request as the answer would have. Were it only
// counted, the end would age this cycle's objects against the last cycle's number and age nothing, and the
// request, repeated, would find the cycle over.
void TakeBeginAsLostAnswer(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (client.ucPassiveSmoothState != PASSIVE_SMOOTH_STATE_REQUEST) return;
    TnqiEntry* probe = NewControlProbe(client, ctx);
    if (!probe) return;
    const auto request =
        client.ucProcState == SmoothReason::Verification ? MSG_TNQI_VERIFICATION_REQUEST : MSG_TNQI_SMOOTH_REQUEST;
    if (QWIXT_VerifyMsg(client.channel, MakeOper(request), probe) != QWIXT_OK) return;
    TNQ_INFO(ctx, "The smooth begin completes the request whose ack was lost[PID=0x%x].", client.pid);
    QWIXT_ResetSeqType(client.channel, tnqi::SPACE_CLIENT_BATCH);
    TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_START, ctx);
}

}  // namespace

Result TNQ_RecvTnqiSmoothBegin(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_ProcTnqiSmthBeginMsg(client, message.header.uiTransNum, ctx);
    TakeBeginAsLostAnswer(client, ctx);
    if (client.ucPassiveSmoothState != PASSIVE_SMOOTH_STATE_START) {
        ++ctx.client.misplacedBegins;
        return TNQ_OK;
    }
    TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_DOING, ctx);
    TNQ_INFO(ctx, "tnqi smooth status change to %d!", PASSIVE_SMOOTH_STATE_DOING);

    ++client.uiSmoothNum;
    if (!TNQ_IsTemOrRsvp(client)) {
        DRU_DiagLog(ctx.self.TnqCid, kDiagSmoothBegin, "%s%s%x%s%x%s%u%s%s", "TNQ", "TNQ", ctx.self.TnqCid,
                    TNQ_GetCompTypeString(client.type), client.pid, "TNQ", client.uiSmoothNum,
                    TNQ_GetPassiveSmthStateString(client.ucPassiveSmoothState), TNQ_P2pReasonText(client.ucProcState));
    }
    TNQ_SetVeriBeginTime(client, ctx);
    if (TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(client)) {
        *record = {};
        ZOK_GMT_SystimeGet(record->begin);
    }
    return TNQ_OK;
}

Result TNQ_RecvTnqiBatchUpdMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (TNQ_VerifyTnqiSeqMsg(message.header, nullptr, MakeOper(MSG_TNQI_BATCH_UPDATE), client, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "The seq num misorder or the smooth status error");
        return TNQ_ERR;
    }
    Result result = TNQ_OK;
    TlvReader tlvs = message.Tlvs();
    // The result is that of the last TLV: one that fails spoils it only until the next one is taken.
    while (auto tlv = tlvs.Next()) {
        result = TNQ_OK;
        if (TNQ_ProcTnqiSmoothDataMsg(*tlv, client, ctx) == TNQ_OK) continue;
        TNQ_ERROR(ctx, "Process batch update tlv fail");
        result = TNQ_ERR_MSG_LENGTH;
    }
    if (tlvs.AtEnd()) return result;
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "check msg length failed when batch update msg");
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_RecvTnqiSmoothEnd(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    Answer(message, client, ctx);
    if (Result result = TNQ_CheckTnqiSeqNumInEndMsg(client, message.bytes, ctx); result != TNQ_OK) {
        ++ctx.client.failedEnds;
        return result;
    }
    TNQ_ProcTnqiSmthEndMsg(client, ctx);
    return TNQ_OK;
}

// ---- TNQ re-sends to TEM ----

Result TNQ_RecvTnqiVerifyReqMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (client.type != CompType::Tem) {
        TNQ_ERROR(ctx, "The verifyReqMsg is not from TEM.");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Send verification request ack message to tem.");
    return GrantDataRequest(message, client, SmoothReason::Verification, ctx);
}

Result TNQ_RecvTnqiSmoothBeginAck(const TnqiMessage&, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (!CompletesBatchMark(MSG_TNQI_BATCH_UPDATE_BEGIN, client, ctx)) return TNQ_ERR;
    TNQ_ChangeTemActiveSmoothState(client, ACTIVE_SMOOTH_STATE_DOING, ctx);
    TNQ_SmoothWithTem(client, ctx);
    return TNQ_OK;
}

Result TNQ_RecvTnqiSmoothEndAck(const TnqiMessage&, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (client.type != CompType::Tem) TNQ_INFO(ctx, "TNQ proc active smooth end ack, compType=%u", Raw(client.type));
    if (!CompletesBatchMark(MSG_TNQI_BATCH_UPDATE_END, client, ctx)) return TNQ_ERR;
    TNQ_ChangeTemActiveSmoothState(client, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    client.ucActiveProcState = SmoothReason::None;
    return TNQ_OK;
}
