// The high-availability framework. Its agent tells a component its role, its standby's coming and
// going, and the status of the peers it has subscribed to. The calls here read the agent's messages
// and send the component's; a send fails while the way to the agent is congested.
#pragma once

#include <optional>
#include <span>

#include "zok/yax.h"

// Where a component reaches the agent, whichever board it is on; the sender's id tells the agent which.
inline constexpr uint32_t BEQ_AGENT_ID = 0x00030001;
inline constexpr uint16_t BEQ_MSG_KEY = 32;

// An answer has its request's type and ZOK_MSG_FLAG_ACK.
enum BEQ_MSG_TYPE_E : uint8_t {
    MSG_HA_START_WORK = 8,               // BEQ_START_WORK_MSG_S; answered with a BEQ_RESULT_MSG_S
    MSG_HA_PROMPT_PRIMARY = 9,           // the header alone; answered with a BEQ_RESULT_MSG_S
    MSG_HA_STOP_PRIMARY = 10,            // the same
    MSG_HA_NEW_BACKUP = 11,              // BEQ_NEW_BACKUP_MSG_S; acknowledged with a BEQ_RESULT_MSG_S
    MSG_HA_BACKUP_READY = 12,            // from the component: BEQ_RESULT_MSG_S
    MSG_HA_BACKUP_GONE = 13,             // the header alone; acknowledged with a BEQ_RESULT_MSG_S
    MSG_HA_SUBSCRIBE = 14,               // from the component: BEQ_SUBSCRIBE_MSG_S
    MSG_HA_UNSUBSCRIBE = 15,             // the same
    MSG_HA_PARTNER_STATUS = 16,          // BEQ_PARTNER_STATUS_MSG_S; acknowledged with the same
    MSG_HA_STOP_WORK = 22,               // the header alone; answered with a BEQ_RESULT_MSG_S
    MSG_HA_SUBSCRIBE_OVLOAD = 35,        // from the component: BEQ_OVLOAD_MSG_S and BEQ_OVLOAD_SUBS_S records
    MSG_HA_UNSUBSCRIBE_OVLOAD = 36,      // the same
    MSG_HA_NOTIFYOVLOAD = 37,            // BEQ_OVLOAD_MSG_S and BEQ_OVLOAD_INFO_S records
    MSG_HA_OBJECT_FAILURE = 38,          // from the component: BEQ_FAILURE_MSG_S and a text
    MSG_HA_MEMRELI_NOTIFY_STATUS = 163,  // DRU_MEMRELI_MSG_S
};

enum HA_PARTNER_STATE_E : uint32_t { HA_PARTNER_STATE_AVAILABLE = 0, HA_PARTNER_STATE_UNAVAILABLE = 1 };

struct BEQ_START_WORK_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 role;  // 0 master, 1 standby
};
static_assert(sizeof(BEQ_START_WORK_MSG_S) == 8);

struct BEQ_NEW_BACKUP_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 backupCid;
    be32 cause;
};
static_assert(sizeof(BEQ_NEW_BACKUP_MSG_S) == 12);

struct BEQ_RESULT_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 componentId;
    be32 result;  // 0, or all ones for a failure
};
static_assert(sizeof(BEQ_RESULT_MSG_S) == 12);

// One message for each kind of status asked for.
struct BEQ_SUBSCRIBE_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 componentId;
    be32 targetPid;
    be16 statusKind;
    be16 reserved;
};
static_assert(sizeof(BEQ_SUBSCRIBE_MSG_S) == 16);
inline constexpr uint16_t BEQ_STATUS_COMPONENT = 2;

struct BEQ_PARTNER_STATUS_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 pid;
    be32 state;  // HA_PARTNER_STATE_E
};
static_assert(sizeof(BEQ_PARTNER_STATUS_MSG_S) == 12);

struct BEQ_OVLOAD_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 componentId;
    be32 count;  // of the records that follow
};
static_assert(sizeof(BEQ_OVLOAD_MSG_S) == 12);

inline constexpr uint32_t BEQ_OVLOAD_MEMORY = 2;
enum BEQ_OVLOAD_STATE_E : uint32_t { BEQ_OVLOAD_BEGUN = 1, BEQ_OVLOAD_ENDED = 2 };

struct BEQ_OVLOAD_SUBS_S {
    be32 subscriber;  // comes back in the notifications
    be32 kind;
    be32 reserved;
};
static_assert(sizeof(BEQ_OVLOAD_SUBS_S) == 12);

struct BEQ_OVLOAD_INFO_S {
    be32 subscriber;
    be32 kind;
    be32 osNodeId;
    be32 state;  // BEQ_OVLOAD_STATE_E
};
static_assert(sizeof(BEQ_OVLOAD_INFO_S) == 16);

struct BEQ_FAILURE_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 componentId;
    be32 partnerCid;
    be32 kind;
    be32 detail;
};
static_assert(sizeof(BEQ_FAILURE_MSG_S) == 20);
inline constexpr uint32_t BEQ_FAILURE_MEMORY = 6;

// Reading. Each fails, and writes nothing, when the message ends before what it is asked for.

ZOK_RESULT BEQ_GetHaRole(const YAX_MSG_S& message, uint16_t& role);
ZOK_RESULT BEQ_GetBackupCompCid(const YAX_MSG_S& message, uint32_t& componentId);
ZOK_RESULT BEQ_GetNewBackupCause(const YAX_MSG_S& message, uint32_t& cause);

struct BEQ_PARTNER_INFO_S {
    uint32_t pid;
    HA_PARTNER_STATE_E state;
    uint32_t subState;  // these two are only logged; this agent gives neither
    uint32_t cause;
};
ZOK_RESULT BEQ_GetPartnerInfo(const YAX_MSG_S& message, BEQ_PARTNER_INFO_S& partner);

// The records of an overload notification, valid as long as the message.
struct BEQ_OVLOAD_HANDLE {
    Bytes records;
    explicit operator bool() const { return !records.empty(); }
};
// False when the message has no records, or fewer than it says.
BEQ_OVLOAD_HANDLE BEQ_CreateOvLoadSubsHandle(const YAX_MSG_S& message);
uint32_t BEQ_GetOvLoadSubsCount(BEQ_OVLOAD_HANDLE handle);
std::optional<BEQ_OVLOAD_INFO_S> BEQ_GetOvLoadSubsInfo(BEQ_OVLOAD_HANDLE handle, uint32_t index);
void BEQ_DeleteOvLoadSubsHandle(BEQ_OVLOAD_HANDLE& handle);

// Sending, all to BEQ_AGENT_ID.

ZOK_RESULT BEQ_SendNewBackupAck(const YAX_MSG_S& message);
ZOK_RESULT BEQ_SendBackupGoneAck(const YAX_MSG_S& message);
ZOK_RESULT BEQ_PartnerStatusAck(const YAX_MSG_S& message);

ZOK_RESULT BEQ_SendStartWorkRsp(uint32_t componentId, uint32_t result);
ZOK_RESULT BEQ_SendPromptPrimaryRsp(uint32_t componentId, uint32_t result);
ZOK_RESULT BEQ_SendStopPrimaryRsp(uint32_t componentId, uint32_t result);
ZOK_RESULT BEQ_SendStopWorkRsp(uint32_t componentId, uint32_t result);
ZOK_RESULT BEQ_SendBackupReady(uint32_t componentId, uint32_t result);

ZOK_RESULT BEQ_Subscribe(uint32_t componentId, std::span<const uint16_t> statusKinds, uint32_t targetPid);
ZOK_RESULT BEQ_UnSubscribe(uint32_t componentId, std::span<const uint16_t> statusKinds, uint32_t targetPid);

ZOK_RESULT BEQ_SubscribeOvLoad(uint32_t componentId, std::span<const BEQ_OVLOAD_SUBS_S> subscriptions);
ZOK_RESULT BEQ_UnSubscribeOvLoad(uint32_t componentId, std::span<const BEQ_OVLOAD_SUBS_S> subscriptions);

// The agent decides what becomes of the component.
ZOK_RESULT BEQ_ReportObjFailureWithLog(uint32_t componentId, uint32_t partnerCid, uint32_t kind, uint32_t detail,
                                       const char* text);
