// What is queued on the label agent's channel: the send entries and their operation words.
#pragma once

#include "tnq/channel.h"
#include "tnq/wire/zobani.h"

namespace zobani {

inline constexpr uint32_t kOperAnyLabel = MakeOper(ENUM_MSG_ZOBANI_APPLY_RESOURCE, 0);
inline constexpr uint32_t kOperSpecifiedLabel = MakeOper(ENUM_MSG_ZOBANI_APPLY_RESOURCE, 1);
inline constexpr uint32_t kOperRelease = MakeOper(ENUM_MSG_ZOBANI_RELEASE_RESOURCE, 2);
inline constexpr uint32_t kOperWithdrawAnswer = MakeAnswerOper(ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE, 4);
inline constexpr uint32_t kOperBegin = MakeOper(ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN, 5);
inline constexpr uint32_t kOperData = MakeOper(ENUM_MSG_ZOBANI_BATCH_UPDATE, 9);
inline constexpr uint32_t kOperEnd = MakeOper(ENUM_MSG_ZOBANI_BATCH_UPDATE_END, 6);
inline constexpr uint32_t kOperVerifyAnswer = MakeAnswerOper(ENUM_MSG_ZOBANI_VERIFICATION_REQUEST, 7);
inline constexpr uint32_t kOperNotifyAnswer = MakeAnswerOper(ENUM_MSG_ZOBANI_NOTIFY_STATE, 18);
inline constexpr uint32_t kOperKeepalive = MakeOper(ENUM_MSG_ZOBANI_NULL);

inline constexpr uint16_t kReleaseSpace = 0x0A01;  // and keepalives
inline constexpr uint16_t kDataSpace = 0x0A02;
inline constexpr uint16_t kRequestSpace = 0x0A03;  // all that is answered

}  // namespace zobani

enum ZOBANI_SEND_ENTRY_KIND_E : uint16_t {
    ZOBANI_ENTRY_CTRL = 1,         // a bare ZobaniEntry: the begin or end of a smoothing, or a keepalive
    ZOBANI_ENTRY_ANSWER = 2,       // ZobaniAnswerEntry, or ZobaniWalkEntry for a verification
    ZOBANI_ENTRY_LABEL_REQ = 3,    // ZobaniLabelEntry
    ZOBANI_ENTRY_LABEL_FREE = 4,   // ZobaniLabelEntry
    ZOBANI_ENTRY_SMOOTH_DATA = 5,  // ZobaniWalkEntry
};

struct ZobaniEntry {
    ZOBANI_SEND_ENTRY_KIND_E kind;
    LabelPool pool;  // a request to the static pool is one for a specified label
};

// A release has only the label.
struct ZobaniLabelEntry : ZobaniEntry {
    uint32_t label;  // TNQ_INVALID_LABEL asks for any
    uint32_t segmentIndex;
    LabelUse use;
};

struct ZobaniAnswerEntry : ZobaniEntry {
    uint32_t transNum;
    uint16_t echoLength;  // of the notification that lies behind the entry
};

// A walk over a pool's labels: all of it for a smoothing, one message's worth for a verification.
struct ZobaniWalkEntry : ZobaniAnswerEntry {
    zobani::Phase phase;
    bool passOnGoing;
    uint16_t maxLabels;  // in each phase of one message
    uint32_t cursor;     // the key of the object at which the phase goes on
};

// A last error about no message type in particular.
#define TNQ_ZOBANI_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Zobani, TNQ_NO_MSG_TYPE, __VA_ARGS__)

// A release entry set aside while one answer of the agent is taken, for a release that finds no memory of its
// own. An answer that matches its request ends that request, and a grant that could then not go back would stay
// with the agent for good: an answer that finds no spare is not matched, and its request is answered again. The
// channel frees an entry that was never queued at its next slice, so the spare goes with the call.
class ZobaniSpareRelease {
public:
    explicit ZobaniSpareRelease(TNQ_LOCAL_S& ctx);
    ~ZobaniSpareRelease();
    ZobaniSpareRelease(const ZobaniSpareRelease&) = delete;
    ZobaniSpareRelease& operator=(const ZobaniSpareRelease&) = delete;

private:
    TNQ_LOCAL_S& ctx_;
};

// ---- The entries of the exchanges that the agent starts (label_send.cpp) ----

// The entry, or the probe, of the begin or end of a pool's smoothing. Null is recorded.
ZobaniEntry* TNQ_CreateZobaniSmoothUserData(LabelPool pool, TNQ_LOCAL_S& ctx);

// `oper` is zobani::kOperBegin or zobani::kOperEnd.
Result TNQ_SendZobaniSmoothMsg(LabelPool pool, uint32_t oper, TNQ_LOCAL_S& ctx);
// The answer must carry the transaction number of the begin or end in flight: an answer to one that a new
// request of the agent cancelled would otherwise start the pass, numbered from a begin the agent never saw.
Result TNQ_VerifyZobaniSmoothMsg(LabelPool pool, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx);

Result TNQ_SendWithdrawRspMsg(uint32_t transNum, LabelPool pool, TNQ_LOCAL_S& ctx);
// Echoes the notification, as an answer.
Result TNQ_SendZobaniMsgNotifyStateAck(Bytes notification, uint32_t transNum, TNQ_LOCAL_S& ctx);
