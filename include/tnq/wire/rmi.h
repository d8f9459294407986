// RMI, the interface to the IPv4 and IPv6 route managers. TNQ asks a manager for service, subscribes single
// destinations and answers the updates that the manager pushes for them. One platform message holds one
// message; every message that TNQ sends carries the extended head first.
#pragma once

#include "tnq/wire.h"

enum RMI_MSG_TYPE_E : uint8_t {
    MSG_RMI_APPLY_SERVICE = 12,
    MSG_RMI_SUBSCRIBE = 14,
    MSG_RMI_UNSUBSCRIBE = 15,
    MSG_RMI_UPDATE = 19,
};

enum RMI_TLV_TYPE_E : uint16_t {
    TLV_RMI_INSTANCE_EXT_HEAD = 1,
    TLV_RMI_APPLY_SERVICE = 4,
    TLV_RMI_COMP_ACTIVE_ROUTE = 9,
    TLV_RMI_NEXT_HOP = 17,
    TLV_RMI_SUBSCRIBE_ROUTE = 0x20,
    TLV_RMI_SUBSCRIBE_RESULT = 0x21,
    TLV_RMI_IID = 0x28,
    TLV_RMI_IIDG = 0x46,
    TLV_RMI_IID_EXT = 0x49,
    TLV_RMI_IID_TLFA = 66,
};

struct RMI_MSG_HEADER_S {
    be16 usMsgLen;
    uint8_t ucFlags;  // TNQ_MSG_FLAG_ANSWER in an update response
    uint8_t ucMsgType;
    be32 uiMsgSn;
    be16 usVersion;  // RMI_VERSION, but 0 in an apply service
    be16 usResult;   // of an apply-service answer: 0 grants
    be32 reserved;
    be32 uiInstance;  // RMI_ONE_INSTANCE
};
static_assert(sizeof(RMI_MSG_HEADER_S) == 20);

inline constexpr uint16_t RMI_VERSION = 9;
inline constexpr uint32_t RMI_ONE_INSTANCE = 1;

enum RMI_ADDR_FAMILY_E : uint32_t { RMI_AF_IPV4 = 4, RMI_AF_IPV6 = 6 };

struct RMI_INSTANCE_EXT_HEAD_S {
    be32 VPID;
    be32 VrfIndex;
    be32 AddrFamily;
    be32 TopoID;
    be32 TableID;  // RMI_UNICAST_TABLE
};
static_assert(sizeof(RMI_INSTANCE_EXT_HEAD_S) == 20);

inline constexpr uint32_t RMI_UNICAST_TABLE = 1;

struct RMI_APPLY_SERVICE_S {
    be32 ConsumerFlags;   // RMI_CONSUMER
    be32 ReceiveQueueID;  // RMI_RECEIVE_QUEUE
};
static_assert(sizeof(RMI_APPLY_SERVICE_S) == 8);

inline constexpr uint32_t RMI_CONSUMER = 1;
inline constexpr uint32_t RMI_RECEIVE_QUEUE = 6;

// The value of TLV_RMI_SUBSCRIBE_ROUTE, of which the IPv6 form has a longer address.
template <class Address>
struct RmiSubscribeRoute {
    uint8_t ProtocolID;  // RMI_PROTOCOL_DIRECT asks for, or reports, a direct route
    uint8_t SubProtocolID;
    be16 reserved1;
    be32 ProcessID;
    be32 SubscribeMode;
    uint8_t ucMaskLen;
    std::array<uint8_t, 3> reserved2;
    Address DestAddr;
};
using RMI_SUBSCRIBE_ROUTE_S = RmiSubscribeRoute<be32>;
using RMI_SUBSCRIBE_ROUTE6_S = RmiSubscribeRoute<std::array<uint8_t, 16>>;
static_assert(sizeof(RMI_SUBSCRIBE_ROUTE_S) == 20);
static_assert(sizeof(RMI_SUBSCRIBE_ROUTE6_S) == 32);

inline constexpr uint8_t RMI_PROTOCOL_DIRECT = 1;
inline constexpr uint32_t RMI_SUBSCRIBE_MODE_IPV4 = 0x0A;
inline constexpr uint32_t RMI_SUBSCRIBE_MODE_IPV6 = 0x20A;

// The fixed offsets at which the second-level TLVs of a subscribe result hold what TNQ reads.
inline constexpr size_t RMI_ACTIVE_ROUTE_COST_OFFSET = 20;    // of the value: the cost lies at 24 of the TLV
inline constexpr size_t RMI_IID_OFFSET = 0;                   // at 4 of the TLV
inline constexpr size_t RMI_IID_NESTED_OFFSET = 28;           // the nested TLVs begin at 32 of the TLV
inline constexpr size_t RMI_ACTIVE_ROUTE_NESTED_OFFSET = 44;  // a nested TLV at 48 of the TLV

struct RMI_NEXT_HOP_S {
    be32 OutIfIndex;
    be32 NextHop;
};
struct RMI_NEXT_HOP6_S {
    be32 OutIfIndex;
    std::array<uint8_t, 16> NextHop;
};
static_assert(sizeof(RMI_NEXT_HOP_S) == 8);
static_assert(sizeof(RMI_NEXT_HOP6_S) == 20);
