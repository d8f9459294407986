// Between the interface manager's messages and what TNQ keeps of them: the send entries, the senders and
// probes of the channel, the subscription slots, and the encoders and decoders. The interface manager's
// own byte layouts are its library's (zok/ifm.h).
#pragma once

#include "channels/ifm.h"
#include "tnq/channel.h"
#include "tnq/interface.h"
#include "tnq/keys.h"
#include "zok/ifm.h"

// The operations, queued as they are: no message type is shifted into the upper half.
enum IfmOper : uint32_t {
    TNQ_IFM_OPER_REGISTER = 1,
    TNQ_IFM_OPER_SUBSCRIBE = 2,
    TNQ_IFM_OPER_UNSUBSCRIBE = 3,
    TNQ_IFM_OPER_ADD_SERVICE = 4,
    TNQ_IFM_OPER_ADD_DATA = 5,
    TNQ_IFM_OPER_CHANGE_SERVICE = 6,
    TNQ_IFM_OPER_REAL_UPDATE = 7,
    TNQ_IFM_OPER_QUERY_RSP = 8,
};

inline constexpr uint16_t TLV_IFM_KEY_IFINDEX = IFM_KEY_IFINDEX;
inline constexpr uint16_t TLV_IFM_KEY_PHYTYPE = IFM_KEY_PHYTYPE;

// The information TLVs: what TNQ subscribes, and the service data that it publishes.
enum IfmTlvType : uint16_t {
    TLV_IFM_MTU = 5,
    TLV_IFM_STATE = 6,
    TLV_IFM_IPV4_ADDR = 10,
    TLV_IFM_GROUP_ID = 28,
    TLV_IFM_CRC = 1060,
    TLV_IFM_BANDWIDTH = 1004,
    TLV_IFM_GMPLS_TELINK = 1115,
    TLV_IFM_IFSTATE = 1116,
    TLV_IFM_SRLG = 1117,
    TLV_IFM_PHY_IF = 1118,
    TLV_IFM_PHY_STATE = 2001,
};

// The kinds of service data, as change service, real update and query response carry them.
enum IfmUpdateType : uint8_t {
    TNQ_IFM_UPDATE_NONE = 0,
    TNQ_IFM_UPDATE_IFSTATE = 1,
    TNQ_IFM_UPDATE_PHY_STATE = 2,
    TNQ_IFM_UPDATE_SRLG = 3,
    TNQ_IFM_UPDATE_PHY_IF = 4,
    TNQ_IFM_UPDATE_BANDWIDTH = 5,
};

enum IfmServiceAction : uint8_t { TNQ_IFM_SERVICE_DELETE = 0, TNQ_IFM_SERVICE_ADD = 1 };

// The physical type of a GMPLS UNI interface, whose services are the physical ones.
inline constexpr uint8_t TNQ_IFM_PHY_TYPE_UNI = 63;
// What the register call passes for the kind of client.
inline constexpr uint32_t TNQ_IFM_CLIENT_KIND = 6;
inline constexpr uint16_t TNQ_IFM_SEQ_SPACE = 0x0901;

// One layout serves every operation, so that the compare reads the same fields whatever the entry: a
// register probe is a plain entry too. Fields that an operation does not name stay 0.
struct TNQ_IFM_USER_DATA_S {
    uint32_t uiOper;
    uint32_t uiIfIndex;  // TNQ_IFM_ALL_INTERFACES in a subscription by physical type
    uint32_t uiPhyType;
    uint32_t uiKeyType;  // TLV_IFM_KEY_IFINDEX or TLV_IFM_KEY_PHYTYPE
    uint8_t ucActionType;
    uint8_t ucUpdateType;
    uint32_t uiGmplsStId;
    TNQ_LSP_KEY_S stLspKey;
    uint32_t uiQuerySn;

    // Register: its number when it answers the manager's own, and whether it does.
    uint32_t uiMsgSn;
    uint32_t uiRspFlag;

    // Add service and add data, which answer over several messages: where the next resumes.
    uint32_t uiNextIfIndex;
    uint32_t uiMsgCount;
    uint8_t ucProgress;
};
using TNQ_IFM_REGISTER_USER_DATA_S = TNQ_IFM_USER_DATA_S;
using TNQ_IFM_COLLECT_USER_DATA_S = TNQ_IFM_USER_DATA_S;

// ---- The channel (ifm_channel.cpp) ----

// What a sender, a handler or the instance's creation answers when the manager's state or the
// memory does not let it go on.
inline constexpr Result TNQ_IFM_REFUSED = 1;

inline bool TNQ_IfmIsAvailable(const TNQ_LOCAL_S& ctx) { return (ctx.peers.ifm.state & IFM_STATE_AVAILABLE) != 0; }
inline bool TNQ_IfmIsRegistered(const TNQ_LOCAL_S& ctx) { return (ctx.peers.ifm.state & IFM_STATE_REGISTERED) != 0; }

Result TNQ_IfmSendSubscribeMsg(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_IfmSendUnSubscribeMsg(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_IfmSendSubscribeMsgByPhyType(uint32_t physicalType, TNQ_LOCAL_S& ctx);
Result TNQ_SendIfmiAddService(uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_SendIfmiAddData(uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_SendIfmiQueryRspMsg(uint32_t transNum, uint32_t ifIndex, uint16_t infoType, TNQ_LOCAL_S& ctx);

Result TNQ_IfmVerificationMsg(uint32_t ifIndex, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_IfmVerificationMsgByPhyType(uint32_t physicalType, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_IfmVerificationTransMsg(uint32_t ifIndex, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx);
void TNQ_IfmCancelSendMsg(uint32_t ifIndex, uint32_t oper, TNQ_LOCAL_S& ctx);
// Whether a message of the operation for the interface waits to be sent or answered.
bool TNQ_IfmHoldsSendMsg(uint32_t ifIndex, uint32_t oper, TNQ_LOCAL_S& ctx);

// Null for a block whose TE link is being deleted.
TNQ_IF_CB_S* TNQ_IfmGetIfCbByIfIndex(uint32_t ifIndex, TNQ_LOCAL_S& ctx);

// ---- Subscription slots (ifm_subscription.cpp) ----

enum IfmSlot : uint8_t {
    TNQ_IFM_SLOT_CRC = 0,
    TNQ_IFM_SLOT_MTU = 1,
    TNQ_IFM_SLOT_IPV4 = 2,
    TNQ_IFM_SLOT_STATE = 3,
    TNQ_IFM_SLOT_GROUP_ID = 4,
    TNQ_IFM_NO_SLOT = 5,
};
inline constexpr size_t TNQ_IFM_SLOT_COUNT = 5;
inline constexpr std::array<uint16_t, TNQ_IFM_SLOT_COUNT> kIfmSlotTlvs{TLV_IFM_CRC, TLV_IFM_MTU, TLV_IFM_IPV4_ADDR,
                                                                       TLV_IFM_STATE, TLV_IFM_GROUP_ID};

enum IfmFsmInput : uint8_t {
    TNQ_IFM_INPUT_SUBSCRIBE = 0,
    TNQ_IFM_INPUT_UNSUBSCRIBE = 1,
    TNQ_IFM_INPUT_DATA = 2,
    TNQ_IFM_INPUT_UNSUBSCRIBED = 3,
};

IfmSubscriptionState& TNQ_IfmSlotState(TNQ_IF_CB_S& ifCb, size_t slot);
IfmSubscriptionState TNQ_IfmSlotState(const TNQ_IF_CB_S& ifCb, size_t slot);
void TNQ_IfmRunFsm(IfmFsmInput input, IfmSubscriptionState& slot, TNQ_LOCAL_S& ctx);
IfmSlot TNQ_IfmChange2TnqTlv(uint16_t tlvType, TNQ_LOCAL_S& ctx);
void TNQ_IfmCheckFsmStateSendMsg(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
void TNQ_IfmRecvMsgUpdateFsmState(uint32_t ifIndex, uint16_t tlvType, IfmFsmInput input, TNQ_LOCAL_S& ctx);
void TNQ_IfmDeleteIfCbProc(uint32_t ifIndex, TNQ_LOCAL_S& ctx);

// ---- Interface data (ifm_data.cpp) ----

// An information TLV of a received message, its value inside the message.
struct IfmInfo {
    uint16_t type;
    Bytes value;
};

Result TNQ_DecIfmSubMsgUpdateIfCb(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_IfmCheckIPChange(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_DecIfmUnSubMsgUpdateIfCb(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcIfmSubscribeMsgByPhyType(uint32_t ifIndex, uint16_t keyType, const IfmInfo& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcIfmSubscribeTELinkByPhyType(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx);
void TNQ_ProcIfmSubscribeDelDateLink(uint32_t teLinkIfIndex, uint32_t dataLinkIfIndex, TNQ_LOCAL_S& ctx);
void TNQ_ProcIfmBatchUpdateAge(TNQ_LOCAL_S& ctx);
// The start of a batch of TE links: each that it names is marked again, and the age takes those it did not.
void TNQ_IfmMarkTeLinksUnnamed(TNQ_LOCAL_S& ctx);
Result TNQ_ProcIfmUnSubscribeMsgByPhyType(uint32_t ifIndex, Bytes keyValue, TNQ_LOCAL_S& ctx);
Result TNQ_ProcIfmUnSubscribeTELinkByPhyType(uint32_t ifIndex, TNQ_LOCAL_S& ctx);

// The physical type that a key by physical type names: its last word.
uint32_t TNQ_IfmKeyPhyType(Bytes keyValue);

// ---- Loss of the manager (ifm_job.cpp) ----

void TNQ_ProcIfmCompStateUnavail(TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx);

// ---- Encoders (ifm_encode.cpp, ifm_bodies.cpp). They answer with the results below. ----

inline constexpr Result TNQ_IFM_ENC_NO_ROOM = 6;
inline constexpr Result TNQ_IFM_ENC_NOT_BUILT = 9;

// (sequence number, the room, the entry): the length of what was written goes into `length`.
using IfmEncoder = Result(uint32_t sequence, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry,
                          TNQ_LOCAL_S& ctx);
IfmEncoder TNQ_IfmEncRegisterMsg, TNQ_IfmEncSubscribeMsg, TNQ_IfmEncUnSubscribeMsg, TNQ_IfmEncAddServiceMsg,
    TNQ_IfmEncAddDataMsg, TNQ_IfmEncChangeServiceMsg, TNQ_IfmEncRealUpdateMsg, TNQ_IfmEncQueryRspMsg;

// Append a key to a message being merged: its first two bytes hold its length, `room` is what follows.
using IfmTlvEncoder = Result(Buffer message, size_t room, uint16_t& added, const TNQ_IFM_USER_DATA_S& entry,
                             TNQ_LOCAL_S& ctx);
IfmTlvEncoder TNQ_IfmEncSubscribeMsgTlv, TNQ_IfmEncUnSubscribeMsgTlv;

// The service-data bodies. Each answers with the library's result (IFM_OK, IFM_NO_ROOM, another), or
// TNQ_ERR_FAILED.
Result TNQ_IfmEncChangeServiceBody(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_IfmEncRealUpdateMsgBody(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_IfmEncQueryRspBody(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_BuildAddDataMsgBody(Buffer buffer, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
