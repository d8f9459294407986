// What is queued on the tunnel agent's channel, and the senders of its control messages. An entry's kind says
// how it is compared; that and its operation word say which struct it is.
#pragma once

#include "resource/tunnel_agent.h"
#include "tnq/channel.h"

enum TNLMI_SEQ_TYPE_E : uint16_t {
    TNLMI_SEQ_CONTROL = 1,
    TNLMI_SEQ_P2P_BATCH = 2,
    TNLMI_SEQ_P2P_UPDATE = 3,
    TNLMI_SEQ_P2MP_BATCH = 4,
    TNLMI_SEQ_P2MP_UPDATE = 5,
};

enum class TNLMI_SEND_ENTRY_KIND_E : uint32_t {
    Control = 0,
    NotifyAnswer = 1,
    P2pNull = 2,
    P2mpNull = 3,
    P2pTunnel = 4,  // IPv6 too
    P2mpTunnel = 5,
    Smoothing = 6,
    SrhTunnel = 7,
};

using TnlmiMessage = MessageWalk<TNLMI_MSG_HEADER_S>::Message;

namespace tnlmi {

// In the word of a message that has no TLV of its own.
inline constexpr uint16_t kNoTlv = 0x52;

inline constexpr uint32_t kOperProducerBegin = MakeOper(MSG_TNLMI_BATCH_ADD_PRODUCER_BEGIN, kNoTlv);
inline constexpr uint32_t kOperProducer = MakeOper(MSG_TNLMI_BATCH_ADD_PRODUCER, kNoTlv);
inline constexpr uint32_t kOperProducerEnd = MakeOper(MSG_TNLMI_BATCH_ADD_PRODUCER_END, kNoTlv);
inline constexpr uint32_t kOperUpdateP2p = MakeOper(MSG_TNLMI_UPDATE, TLV_TNLMI_P2P_TUNNEL);
inline constexpr uint32_t kOperUpdateP2mp = MakeOper(MSG_TNLMI_UPDATE, TLV_TNLMI_P2MP_TUNNEL);
inline constexpr uint32_t kOperDelete = MakeOper(MSG_TNLMI_UPDATE, TLV_TNLMI_DEL_TUNNEL);
inline constexpr uint32_t kOperKeepalive = MakeOper(MSG_TNLMI_UPDATE, TLV_TNLMI_NULL);
inline constexpr uint32_t kOperBatchBegin = MakeOper(MSG_TNLMI_BATCH_UPDATE_BEGIN, kNoTlv);
inline constexpr uint32_t kOperBatchP2p = MakeOper(MSG_TNLMI_BATCH_UPDATE, TLV_TNLMI_P2P_TUNNEL);
inline constexpr uint32_t kOperBatchP2mp = MakeOper(MSG_TNLMI_BATCH_UPDATE, TLV_TNLMI_P2MP_TUNNEL);
inline constexpr uint32_t kOperBatchEnd = MakeOper(MSG_TNLMI_BATCH_UPDATE_END, kNoTlv);
inline constexpr uint32_t kOperCollectAnswer = MakeAnswerOper(MSG_TNLMI_COLLECT_PRODUCER, kNoTlv);
inline constexpr uint32_t kOperSmoothAnswer = MakeAnswerOper(MSG_TNLMI_SMOOTH_REQUEST, kNoTlv);
inline constexpr uint32_t kOperVerifyAnswer = MakeAnswerOper(MSG_TNLMI_VERIFICATION_REQUEST, kNoTlv);
inline constexpr uint32_t kOperNotifyAnswer = MakeAnswerOper(MSG_TNLMI_NOTIFY_EVENT, TLV_TNLMI_SEQ_EVENT);

constexpr bool IsProducerClass(uint16_t id) { return id == TNLMI_CLASS_PRODUCER_1 || id == TNLMI_CLASS_PRODUCER_2; }
constexpr bool IsTunnelClass(uint16_t id) { return id == TNLMI_CLASS_P2P || id == TNLMI_CLASS_P2MP; }

constexpr bool IsUpdateOper(uint32_t oper) { return oper == kOperUpdateP2p || oper == kOperUpdateP2mp; }
constexpr bool IsProducerOper(uint32_t oper) {
    return oper == kOperProducerBegin || oper == kOperProducer || oper == kOperProducerEnd;
}
// The control messages that the agent answers.
constexpr bool IsRequestOper(uint32_t oper) {
    return IsProducerOper(oper) || oper == kOperBatchBegin || oper == kOperBatchEnd;
}

constexpr uint32_t BatchOper(uint16_t classId) { return classId == TNLMI_CLASS_P2P ? kOperBatchP2p : kOperBatchP2mp; }
constexpr TNLMI_SEQ_TYPE_E BatchSpace(uint16_t classId) {
    return classId == TNLMI_CLASS_P2P ? TNLMI_SEQ_P2P_BATCH : TNLMI_SEQ_P2MP_BATCH;
}
constexpr TNLMI_SEQ_TYPE_E UpdateSpace(uint16_t classId) {
    return classId == TNLMI_CLASS_P2P ? TNLMI_SEQ_P2P_UPDATE : TNLMI_SEQ_P2MP_UPDATE;
}

using Kind = TNLMI_SEND_ENTRY_KIND_E;

// Of a tunnel's entry or a keepalive.
constexpr uint16_t ClassOf(Kind kind) {
    return kind == Kind::P2mpTunnel || kind == Kind::P2mpNull ? TNLMI_CLASS_P2MP : TNLMI_CLASS_P2P;
}

// By itself, a keepalive.
struct Entry {
    Kind kind;
};

// By itself, a control request or a probe. The producers' messages have no family.
struct PassEntry : Entry {
    TnlmPass pass;
};

struct AnswerEntry : PassEntry {
    uint32_t transNum;  // of the agent's request
    uint16_t result;
};

struct NotifyEntry : AnswerEntry {
    uint8_t msgType;  // of the messages that came out of order
};

enum Stage : uint8_t { kStageDone = 0, kStageTunnels = 3, kStageSessions = 13 };

struct SmoothEntry : PassEntry {
    TNQ_TUNNEL_KEY_S cursor;
    Stage stage;
    bool ongoing;
};

struct TunnelEntry : Entry {
    TNQ_TUNNEL_KEY_S key;
};

// A tunnel is looked up by its key when it is sent. A P2MP session has no block, so its stand-in waits here.
struct UpdateEntry : TunnelEntry {
    TNQ_TUNNEL_CB_S* egressTunnel;  // owned; null for a real tunnel
};

struct DeleteEntry : TunnelEntry {
    uint32_t FTunnelId;
};

// What is read of any of the agent's control messages.
struct Control {
    TnlmPass pass;  // kNoFamily without an extended header
    uint32_t transNum;
    uint16_t result;
};

// The agent's report that messages have come out of order.
struct Misorder {
    TnlmPass pass{0, kIpv4};
    uint8_t msgType = 0;
};

}  // namespace tnlmi

#define TNQ_TNLMI_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Tnlmi, TNQ_NO_MSG_TYPE, __VA_ARGS__)

// Queues a copy of `entry`. TNQ_ERR without memory or a channel; a refusal by the channel is only reported.
template <std::derived_from<tnlmi::Entry> E>
Result TNQ_QueueForTnlm(Channel channel, uint32_t oper, const E& entry, QWIXT_URGENCY_E urgency, const char* what,
                        TNQ_LOCAL_S& ctx) {
    E* queued = TNQ_AllocSendEntry<E>(channel, ctx);
    if (!queued) {
        TNQ_TNLMI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for %s msg.", what);
        return TNQ_ERR;
    }
    *queued = entry;
    if (const QWIXT_RESULT result = QWIXT_Send(channel, oper, queued, urgency); result != QWIXT_OK) {
        TNQ_TNLMI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for %s msg, [uiRet = 0x%x]", what, result);
    }
    return TNQ_OK;
}

// The agent's record, if it is the agent that spoke last on this interface.
TNQ_COMP_INFO_S* TNQ_GetTnlmCommInfo(TNQ_LOCAL_S& ctx);

// The channel of whoever spoke last on this interface: none unless that was the tunnel agent.
inline Channel TNQ_CurrentTnlmChannel(const TNQ_LOCAL_S& ctx) {
    return ctx.tunnelAgent.type == CompType::Tnlm ? ctx.peers.tnlm.channel : nullptr;
}

template <class E>
Result TNQ_ReliableSendTnlmMsg(uint32_t oper, const E& entry, QWIXT_URGENCY_E urgency, TNQ_LOCAL_S& ctx) {
    return TNQ_QueueForTnlm(ctx.peers.tnlm.channel, oper, entry, urgency, "tnlm", ctx);
}

template <class E>
Result TNQ_ReliableSendTnlmiMsg(uint32_t oper, const E& entry, QWIXT_URGENCY_E urgency, TNQ_LOCAL_S& ctx) {
    return TNQ_QueueForTnlm(TNQ_CurrentTnlmChannel(ctx), oper, entry, urgency, "TNLM", ctx);
}

// These give TNQ_ERR only for a class or a message type that does not belong in their message.
Result TNQ_ReliableSendTnlmCollectProdAck(const TNLMI_MSG_HEADER_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendTnlmBatchAddProdBgn(uint16_t classId, TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendTnlmBatchUpdateBegin(const TnlmPass& pass, TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendTnlmSmoothOrVerifyReqAck(const tnlmi::Control& request, TNLMI_MSG_TYPE_E type,
                                                tnlmi::Outcome result, TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendTnlmNotifyEventAck(uint32_t transNum, const tnlmi::Misorder& event, TNQ_LOCAL_S& ctx);
