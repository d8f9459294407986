// The answers and control messages to clients. The answers to RSVP's cross-connects are in rsvp_answer.cpp.
#include "client/send.h"

#include "client/encode.h"
#include "client/preempt.h"
#include "client/queue.h"
#include "ha/client_smoothing.h"
#include "store/rsvp.h"
#include "tnq/wire/tebwi.h"

namespace {

constexpr TnqiSendTexts kControl{"Alloc use data failed for tnqi control msg.",
                                 "Qwixt send failed for tnqi control msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kNsrState{"Alloc use data failed for tnqi rsp nsr state msg.",
                                  "Qwixt send failed for tnqi rsp nsr state msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kTunnel{"Alloc use data failed for tunnel response msg.",
                                "Qwixt send failed for tunnel response msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kSidLsp{"Alloc use data failed for ipv6 sid lsp response msg.",
                                "Qwixt send failed for ipv6 sid lsp response msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kMisorder{"Alloc use data failed for misorder response msg.",
                                  "Qwixt send failed for misorder response msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kTrackSourceAnswer{"Alloc use data failed for misorder response msg.",
                                           "Qwixt send failed for misorder response msg, [ret = 0x%x]"};
constexpr TnqiSendTexts kPreempt{"Alloc use data failed for preempt lsp msg.",
                                 "Qwixt send failed for preempt lsp msg, [uiRet = 0x%x]"};

// The message is the send's tail.
Result QueueWholeMessage(Channel channel, const TnqiSend& send, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TnqiMessageEntry& entry) {
        entry.uiTransNum = transNum;
        entry.length = static_cast<uint16_t>(send.tail.size());
    };
    return TNQ_QueueTnqiEntry<TnqiMessageEntry>(channel, send, fill, ctx);
}

bool MayVerify(const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (client.pid == 0) {
        TNQ_INFO(ctx, "Trigger verification fail as pid is zero [CompType=0x%x]!", Raw(client.type));
        return false;
    }
    if (client.ucProcState != SmoothReason::None) {
        TNQ_INFO(ctx, "Trigger verification fail as smoothing is going on for [Pid=0x%x]!", client.pid);
        return false;
    }
    if (client.type == CompType::Tem && client.ucActiveProcState != SmoothReason::None) {
        TNQ_INFO(ctx, "Trigger verification fail as active smoothing is going on for [Pid=0x%x]!", client.pid);
        return false;
    }
    return true;
}

}  // namespace

// The format was checked where its table was built.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void TNQ_RecordTnqiRefusal(const RefusalFormat& refused, QWIXT_RESULT result, TNQ_LOCAL_S& ctx) {
    TNQI_ERROR(ctx, ErrorType::Send, refused.text, static_cast<unsigned>(result));
}
#pragma GCC diagnostic pop

Result TNQ_SendTnqiHeaderMsg(Channel channel, TnqiGroup group, uint32_t transNum, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TnqiEntry& entry) { entry.uiTransNum = transNum; };
    return TNQ_QueueTnqiEntry<TnqiEntry>(channel, {oper, group, kControl, QWIXT_URGENT}, fill, ctx);
}

Result TNQ_SendTnqiRspNsrStateMsg(Channel channel, tnqi::NsrState state, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TnqiNsrStateEntry& entry) {
        entry.uiTransNum = transNum;
        entry.state = state;
    };
    const uint32_t oper = MakeAnswerOper(MSG_TNQI_REGISTER, TLV_TNQI_NSR_STATE);
    return TNQ_QueueTnqiEntry<TnqiNsrStateEntry>(channel, {oper, TnqiGroup::Answer, kNsrState, QWIXT_URGENT}, fill,
                                                 ctx);
}

Result TNQ_RspTemTunnelMsg(const TNQ_TUNNEL_CB_S* tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, AnswerCode result,
                           TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TNQ_RSP_TEM_DATA_S& answer) {
        answer.uiTransNum = request.uiTransNum;
        TNQ_FillRspTemData(answer, tunnel, &request, result, ctx);
    };
    const uint32_t oper = MakeAnswerOper(MSG_TNQI_ADD, TLV_TNQI_ADD_LSP_TUNNEL_RSP);
    return TNQ_QueueTnqiEntry<TNQ_RSP_TEM_DATA_S>(tem.channel, {oper, TnqiGroup::Answer, kTunnel}, fill, ctx);
}

Result TNQ_RspTemIpv6SIDLspMsg(const TNQ_LSP_CB_S* lsp, const TNQ_COMMON_LSP_MSG_S& request, AnswerCode result,
                               uint32_t transNum, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send ipv6 sid lsp response msg.");
    const auto fill = [&](TNQ_RSP_TEM_DATA_S& answer) {
        answer.uiTransNum = transNum;
        TNQ_FillRspTemIpv6SIDLspData(answer, lsp, &request, result);
    };
    const uint32_t oper = MakeAnswerOper(MSG_TNQI_ADD, TLV_TNQI_ADD_IPV6_SID_LSP_RSP);
    return TNQ_QueueTnqiEntry<TNQ_RSP_TEM_DATA_S>(ctx.peers.tem.channel, {oper, TnqiGroup::Answer, kSidLsp}, fill, ctx);
}

Result TNQ_RspTnqiMisorderMsg(Bytes message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const uint32_t oper = MakeAnswerOper(MSG_TNQI_NOTIFY_EVENT, TLV_TNQI_NOTIFY_MISORDER);
    return QueueWholeMessage(client.channel, {oper, TnqiGroup::Answer, kMisorder, QWIXT_URGENT, message},
                             Load<TNQI_MSG_HEADER_S>(message).uiTransNum, ctx);
}

Result TNQ_RspTnqiTrackSourceMsg(Bytes message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const uint32_t oper = MakeAnswerOper(MSG_TNQI_NOTIFY_EVENT, TLV_TNQI_TRACK_SOURCE);
    return QueueWholeMessage(client.channel, {oper, TnqiGroup::Answer, kTrackSourceAnswer, QWIXT_URGENT, message},
                             Load<TNQI_MSG_HEADER_S>(message).uiTransNum, ctx);
}

void TNQ_SendTnqiPreemptlspMsg(const TNQ_PREEMPT_SEND_CB_S& send, TNQ_LOCAL_S& ctx) {
    const TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(send.clientPid, ctx);
    if (!rsvp) {
        return TNQ_PEER_ERROR(ctx, ErrorType::UnknownPeer, Interface::Tebwi, MSG_TEBWI_PREEMTP_LSP_IND,
                              "Not found the rsvp info by [pid = 0x%x]", send.clientPid);
    }
    if (send.buffer.empty()) return;

    const uint16_t tlvType = send.kind == LspKeyType::P2mp ? TLV_TNQI_PREEMPT_P2MP_LSP_XC : TLV_TNQI_PREEMPT_LSP_XC;
    const uint32_t oper = MakeOper(MSG_TNQI_PREEMPT_LSP_XC, tlvType);
    QueueWholeMessage(rsvp->channel, {oper, TnqiGroup::Preempt, kPreempt, QWIXT_NORMAL, send.Message()}, 0, ctx);
}

Result TNQ_SendTnqiVerifyReqMsg(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (!MayVerify(client, ctx)) return TNQI_DECLINED;

    TNQ_StopClientAging(client, ctx);
    client.ucProcState = SmoothReason::Verification;
    TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_REQUEST, ctx);
    TNQ_INFO(ctx, "Proc state change to VERIFY_DOING[Pid=0x%x]!", client.pid);

    TNQ_SendTnqiHeaderMsg(client.channel, TnqiGroup::Control, 0, MakeOper(MSG_TNQI_VERIFICATION_REQUEST), ctx);
    TNQ_INFO(ctx, "Send Tnqi verify req msg to comp[Pid=0x%x]!", client.pid);
    return TNQ_OK;
}

Result TNQ_SendTnqiBatchUpdateCtrlMsg(TNQ_COMP_INFO_S& tem, uint16_t msgType, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(msgType == MSG_TNQI_BATCH_UPDATE_BEGIN || msgType == MSG_TNQI_BATCH_UPDATE_END)) {
        return TNQ_ERR_FAILED;
    }
    auto* entry = TNQ_AllocSendEntry<TnqiEntry>(tem.channel, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "alloc batch update msg type %u failed.", msgType);
        return TNQ_ERR_FAILED;
    }
    entry->uiMsgGroup = TnqiGroup::Control;
    QWIXT_Send(tem.channel, MakeOper(msgType), entry, QWIXT_URGENT);
    TNQ_INFO(ctx, "Send batch update msg type %u to tem.", msgType);
    return TNQ_OK;
}
