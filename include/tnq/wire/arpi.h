// ARPI, the interface to the ARP agents, which resolve the next hops of static LSPs.
#pragma once

#include "tnq/wire.h"

enum ARPI_MSG_TYPE_E : uint8_t {
    MSG_ARPPI_REGISTER = 9,
    MSG_ARPPI_UNNAMED = 10,  // never sent; ignored when received
    MSG_ARPPI_PUSH_DATA_BEGIN = 11,
    MSG_ARPPI_PUSH_DATA_END = 12,
    MSG_ARPPI_PUSH_DATA = 13,
    MSG_ARPPI_REAL_PUSH_DATA = 14,
    MSG_ARPPI_PUSH_DATA_ERROR = 15,  // the agent lost a push-data message
};

enum ARPI_TLV_TYPE_E : uint16_t { TLV_ARPI_NEXT_HOP = 27, TLV_ARPI_DEL_NEXT_HOP = 28 };
inline constexpr uint16_t TLV_ARPPI_ADD_NHP = TLV_ARPI_NEXT_HOP;
inline constexpr uint16_t TLV_ARPPI_DEL_NHP = TLV_ARPI_DEL_NEXT_HOP;

struct ARPI_MSG_HEADER_S {
    be16 usMsgLen;
    uint8_t ucFlags;  // TNQ_MSG_FLAG_ANSWER: an acknowledgement
    uint8_t ucMsgType;
    be32 uiMsgSn;  // ARPI_PUSH_DATA_SN in push data
    be16 reserved1;
    be16 reserved2;
    be32 uiBatchSn;
    be32 reserved3;
};
static_assert(sizeof(ARPI_MSG_HEADER_S) == 20);

inline constexpr uint32_t ARPI_PUSH_DATA_SN = 10;

// The value of a next-hop TLV.
struct ARPI_NHP_S {
    be32 reserved1;
    be32 uiVrId;
    be32 reserved2;
    be32 uiOutIfIndex;
    be32 uiIP4Addr;
    be32 reserved3;
};
static_assert(sizeof(ARPI_NHP_S) == 24);

struct ARPI_NHP_TLV_S {
    TlvHeader header;
    ARPI_NHP_S value;
};
static_assert(sizeof(ARPI_NHP_TLV_S) == 28);
