// The reception of the tunnel agent's messages. All of them belong to its smoothing, so this only checks them,
// matches the answers with what the channel waits for, and hands them to ha/tunnel_agent_smoothing.cpp.
#include "frame/event_log.h"
#include "frame/peers.h"
#include "ha/tunnel_agent_smoothing.h"
#include "resource/tunnel_agent_codec.h"

using namespace tnlmi;

namespace {

// The row is found by message type alone. Requests from the agent and its answers to this side are
// told apart by which types they have, not by the answer flag.
struct Reception {
    TNLMI_MSG_TYPE_E type;
    TnlmHandler* handler;
};

constexpr Reception g_TnqTnlmMsgFuncTable[] = {
    {MSG_TNLMI_COLLECT_PRODUCER, TNQ_ProcTnlmCollectProd},
    {MSG_TNLMI_BATCH_ADD_PRODUCER_BEGIN, TNQ_ProcTnlmBUProdBgnAck},
    {MSG_TNLMI_BATCH_ADD_PRODUCER, TNQ_ProcTnlmUpdProducerAckMsg},
    {MSG_TNLMI_BATCH_ADD_PRODUCER_END, TNQ_ProcTnlmBUProdEndAck},
    {MSG_TNLMI_SMOOTH_REQUEST, TNQ_ProcTnlmSmoothReq},
    {MSG_TNLMI_VERIFICATION_REQUEST, TNQ_ProcTnlmVerifyReq},
    {MSG_TNLMI_BATCH_UPDATE_BEGIN, TNQ_ProcTnlmSmoothBgnAck},
    {MSG_TNLMI_BATCH_UPDATE_END, TNQ_ProcTnlmSmoothEndAck},
    {MSG_TNLMI_NOTIFY_EVENT, TNQ_ProcTnlmNotifyEvent},
};

Result TNQ_PreCheckTnlmCompStatus(TNQ_COMP_INFO_S& peer, uint8_t firstType, uint32_t sender, TNQ_LOCAL_S& ctx) {
    // The record takes over the sender's id even if the message is dropped just below.
    if (peer.pid != sender) {
        TNQ_INFO(ctx, "pid is not same as local saved, local saved peer pid 0x%x, hSendId 0x%x", peer.pid, sender);
        peer.pid = sender;
    }
    // Counted before the test of availability, so dropped messages are included in receivedMsgs.
    ++peer.receivedMsgs;
    if (TNQ_IsAvailable(peer)) return TNQ_OK;
    ++ctx.tunnelAgent.droppedWhileUnavailable;
    TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Tnlmi, firstType,
                   "Receiving message from %s while target component status unavailable, message dropped.", "TNLM");
    return TNQ_ERR;
}

// Only answers to this side's own control messages are matched with the channel. Everything else,
// the agent's requests included, passes with TNQ_OK.
Result TNQ_VerifyTransNumForTnlmiMsg(const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    // The channel knows these requests by words made with kNoTlv, so the word is rebuilt the same
    // way, whatever TLV comes first in the answer. An answer of type MSG_TNLMI_BATCH_UPDATE_END
    // gives kOperBatchEnd.
    const uint32_t oper = MakeOper(message.header.ucMsgType, kNoTlv);
    if ((message.header.ucFlag & TNQ_MSG_FLAG_ANSWER) == 0 || !IsRequestOper(oper)) return TNQ_OK;
    const TNQ_COMP_INFO_S* tnlm = TNQ_GetTnlmCommInfo(ctx);
    if (!tnlm) return TNQ_ERR;

    TNQ_INFO(ctx, "Verify trans num for tnlmi msg, msg type: %u, first tlv type: %u, trans num: %u", OperMsgType(oper),
             OperTlvType(oper), Raw(message.header.uiTransNum));
    const auto answer = TNQ_DecodeTnlmCtrlMsg(message, ctx);
    if (!answer) {
        TNQ_ERROR(ctx, "Decode %s smooth begin ack msg failed.", "tnlm");
        return TNQ_ERR;
    }
    // The probe has the kind and pass of the request that was queued, so that the channel can find
    // the waiting entry that this answer belongs to.
    auto* probe = TNQ_AllocSendEntry<PassEntry>(tnlm->channel, ctx);
    if (!probe) {
        TNQ_TNLMI_ERROR(ctx, ErrorType::AllocEntry, "Alloc send entry failed.");
        return TNQ_ERR_NO_PROBE;
    }
    *probe = {{Kind::Control}, answer->pass};
    // A wrong number and an answer nobody waits for both give TNQ_ERR, and the caller then keeps
    // the message from its handler. Any other result lets it through.
    switch (QWIXT_VerifyTransMsg(tnlm->channel, oper, answer->transNum, probe)) {
        case QWIXT_WRONG_NUMBER:
            TNQ_TNLMI_ERROR(ctx, ErrorType::Verify, "Ack msg failed, [uiTransNum = 0x%x], [uiOper = 0x%x]",
                            answer->transNum, oper);
            return TNQ_ERR;
        case QWIXT_NO: TNQ_TNLMI_ERROR(ctx, ErrorType::Verify, "Can not find resend cb for ack msg."); return TNQ_ERR;
        default: return TNQ_OK;
    }
}

void TNQ_ProcTnlmUnknownMsg(uint32_t sender, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, sender, ctx);
    TNQ_TNLMI_ERROR(ctx, ErrorType::Decode, "Receive unknown %s message. (Type=%d)", "TNLM", message.header.ucMsgType);
}

Result TNQ_RecvTnlmMsg(uint32_t sender, const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    const Reception* row = std::ranges::find(g_TnqTnlmMsgFuncTable, message.header.ucMsgType, &Reception::type);
    // A handler's result goes back as it is. An unknown type is reported here and gives TNQ_OK, so
    // the caller does not log it again as a failure.
    if (row != std::end(g_TnqTnlmMsgFuncTable)) return row->handler(sender, message, ctx);
    TNQ_ProcTnlmUnknownMsg(sender, message, ctx);
    return TNQ_OK;
}

}  // namespace

// The record belongs to `ctx`. Callers must test for null, which means that the last known speaker
// was some other component.
TNQ_COMP_INFO_S* TNQ_GetTnlmCommInfo(TNQ_LOCAL_S& ctx) {
    if (ctx.tunnelAgent.type == CompType::Tnlm) return &ctx.peers.tnlm;
    TNQ_ERROR(ctx, "Msg from unknown comp type, uiCompType 0x%x", Raw(ctx.tunnelAgent.type));
    return nullptr;
}

// Gives TNQ_OK on every path; failures show only in the counters and logs. One received buffer may
// hold several messages, which are handled in their order.
Result TNQ_ProcRecvTnlmMsg(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    const uint32_t sender = YAX_MsgSendCidGet(received);
    TNQ_INFO(ctx, "Tnq recv tnlmi msg, length %zu, hSendId 0x%x", received.data.size(), sender);
    TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(sender, ctx);
    if (!peer) {
        TNQ_ERROR(ctx, "hSendId is unknown, hSendId 0x%x, ", sender);
        return TNQ_OK;
    }
    // The first message's type stands for the whole buffer in the report of a drop.
    const uint8_t firstType = Load<TNLMI_MSG_HEADER_S>(received.data).ucMsgType;
    if (TNQ_PreCheckTnlmCompStatus(*peer, firstType, sender, ctx) != TNQ_OK) return TNQ_OK;
    // Set before the loop, because the number check and the senders of answers both read it: with
    // another type there, TNQ_CurrentTnlmChannel gives no channel. It is set after the check of
    // the peer, so a dropped buffer does not change who spoke last.
    ctx.tunnelAgent.type = peer->type;

    MessageWalk<TNLMI_MSG_HEADER_S> messages(received.data);
    while (auto message = messages.Next()) {
        TNQ_INFO(ctx, "Tnq receive tnlmi msg type %u, length %zu, from %s.", message->header.ucMsgType,
                 message->bytes.size(), "TNLM");
        if (TNQ_VerifyTransNumForTnlmiMsg(*message, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Verify trans num for tnlmi msg fail.");
            // Only this message is skipped, without being counted as a result; the walk goes on
            // with the next one.
            continue;
        }
        const Result result = TNQ_RecvTnlmMsg(sender, *message, ctx);
        TNQ_CountMsgResult(*peer, result);
        if (result != TNQ_OK) TNQ_ERROR(ctx, "Process tnlmi msg fail.");
    }
    // The walk stopped at bytes that do not form a whole message. Those before them have already
    // been handled and stay so.
    if (!messages.AtEnd()) {
        TNQ_TNLMI_ERROR(ctx, ErrorType::Decode, "Tnlmi msg len error: msg type:%u, msg len: %zu",
                        Load<TNLMI_MSG_HEADER_S>(messages.Rest()).ucMsgType, messages.Rest().size());
    }
    return TNQ_OK;
}
