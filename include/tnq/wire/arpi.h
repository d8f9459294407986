// ARPI, the interface to the ARP agents, which resolve the next hops of static LSPs.
#pragma once

#include "tnq/wire.h"

enum ARPI_MSG_TYPE_E : uint8_t {
    MSG_ARPPI_REGISTER = 9,
    MSG_ARPPI_PUSH_DATA_BEGIN = 11,
    MSG_ARPPI_PUSH_DATA_END = 12,
    MSG_ARPPI_PUSH_DATA = 13,
    MSG_ARPPI_REAL_PUSH_DATA = 14,
};

enum ARPI_TLV_TYPE_E : uint16_t { TLV_ARPI_NEXT_HOP = 27 };
