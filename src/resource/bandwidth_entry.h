// What is queued on the resource manager's channel. An entry's kind says how it is compared; which struct
// it is follows from its operation word, and for a request from whether its kind is Ring.
#pragma once

#include "tnq/channel.h"
#include "tnq/wire/tebwi.h"

enum TEBWI_SEQ_TYPE_E : uint16_t {
    TEBWI_SEQ_REQUEST = 1,  // and control messages
    TEBWI_SEQ_BATCH = 2,
    TEBWI_SEQ_RELEASE = 3,  // and keepalives
    TEBWI_SEQ_PREEMPT = 4,
};

enum class TEBWI_SEND_ENTRY_KIND_E : uint32_t {
    Control = 0,
    Notification = 1,
    P2pLsp = 2,
    P2mpLsp = 3,
    Smoothing = 4,
    BiStaticLsp = 6,
    Ring = 7,
    StaticCrLsp = 8,
};

namespace tebwi {

inline constexpr uint32_t kOperRegister = MakeOper(MSG_TEBWI_REGISTER);
inline constexpr uint32_t kOperReserve = MakeOper(MSG_TEBWI_RESERVE_BANDWIDTH, TLV_TEBWI_RESERVE_BANDWIDTH);
inline constexpr uint32_t kOperCheck = MakeOper(MSG_TEBWI_CHECK_BANDWIDTH, TLV_TEBWI_CHECK_BANDWIDTH);
inline constexpr uint32_t kOperRelease = MakeOper(MSG_TEBWI_RELEASE_BANDWIDTH, TLV_TEBWI_RELEASE_BANDWIDTH);
inline constexpr uint32_t kOperUpdate = MakeOper(MSG_TEBWI_UPDATE_BANDWIDTH, TLV_TEBWI_UPDATE_BANDWIDTH);
inline constexpr uint32_t kOperPreempt = MakeOper(MSG_TEBWI_PREEMTP_LSP_IND, ENUM_TLV_TEBWI_PREEMPT_LSP_IND);
inline constexpr uint32_t kOperBatchBegin = MakeOper(MSG_TEBWI_BATCH_UPDATE_BEGIN);
inline constexpr uint32_t kOperBatchData = MakeOper(MSG_TEBWI_BATCH_UPDATE, TLV_TEBWI_BATCH_UPDATE);
inline constexpr uint32_t kOperBatchEnd = MakeOper(MSG_TEBWI_BATCH_UPDATE_END);
inline constexpr uint32_t kOperKeepalive = MakeOper(MSG_TEBWI_NULL);
inline constexpr uint32_t kOperNotify = MakeOper(MSG_TEBWI_NOTIFY_EVENT, TLV_TEBWI_NOTIFY_EVENT);
inline constexpr uint32_t kOperNotifyAnswer = MakeAnswerOper(MSG_TEBWI_NOTIFY_EVENT, TLV_TEBWI_NOTIFY_EVENT);
inline constexpr uint32_t kOperSmoothAnswer = MakeAnswerOper(MSG_TEBWI_BATCH_UPDATE_REQUEST);
inline constexpr uint32_t kOperVerifyAnswer = MakeAnswerOper(MSG_TEBWI_VERIFICATION_REQUEST);

using Kind = TEBWI_SEND_ENTRY_KIND_E;

// By itself, a control message.
struct Entry {
    Kind kind;
};

struct AnswerEntry : Entry {
    uint32_t transNum;  // of the manager's request
};

struct NotifyEntry : AnswerEntry {
    uint16_t event;
    uint32_t value;
};

struct LspEntry : Entry {
    TNQ_LSP_KEY_S lspKey;
    TNQ_OUT_SEG_KEY_S outSegKey;
    ResvStyle style;  // of a release
};

struct RingEntry : Entry {
    TNQ_SUBS_RING_KEY_S key;
    uint32_t outIfIndex;
    uint32_t bandwidth;
};

enum Stage : uint8_t { kStageDone = 0, kStageOutSegments = 4, kStageRings = 11 };

// The cursor of a pass. Its kind is Smoothing.
struct SmoothEntry : Entry {
    uint32_t outSegIndex;
    uint32_t ringId;
    Stage stage;
    bool ongoing;
};

constexpr Kind KindOf(LspKeyType type) {
    switch (type) {
        case LspKeyType::P2p: return Kind::P2pLsp;
        case LspKeyType::P2mp: return Kind::P2mpLsp;
        case LspKeyType::BiStatic: return Kind::BiStaticLsp;
        case LspKeyType::StaticCr: return Kind::StaticCrLsp;
        default: return Kind::Control;
    }
}

}  // namespace tebwi

#define TNQ_TEBWI_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Tebwi, TNQ_NO_MSG_TYPE, __VA_ARGS__)

// Queues a copy of `entry`. TNQ_ERR while the manager is not registered, and without memory; a refusal by
// the channel is only reported.
template <std::derived_from<tebwi::Entry> E>
Result TNQ_ReliableSendResmMsg(uint32_t oper, const E& entry, QWIXT_URGENCY_E urgency, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    if (resm.commState != CommState::TNQ_COMP_STATE_NORMAL && OperMsgType(oper) != MSG_TEBWI_REGISTER) {
        ++ctx.bandwidth.sendsBeforeRegistration;
        return TNQ_ERR;
    }
    E* queued = TNQ_AllocSendEntry<E>(resm.channel, ctx);
    if (!queued) {
        TNQ_TEBWI_ERROR(ctx, ErrorType::AllocEntry, "Alloc user data failed for resm msg.");
        return TNQ_ERR;
    }
    *queued = entry;
    if (const QWIXT_RESULT result = QWIXT_Send(resm.channel, oper, queued, urgency); result != QWIXT_OK) {
        TNQ_TEBWI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for resm msg, [uiRet = 0x%x]", result);
    }
    return TNQ_OK;
}
