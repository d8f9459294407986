// TEBWI, the interface to the resource manager.
#pragma once

#include "tnq/wire.h"

enum TEBWI_MSG_TYPE_E : uint8_t {
    MSG_TEBWI_PREEMTP_LSP_IND = 5,
};

enum TEBWI_TLV_TYPE_E : uint16_t {
    TLV_TEBWI_P2P_LSP_KEY = 13,
    TLV_TEBWI_P2MP_LSP_KEY = 14,
    TLV_TEBWI_STATIC_CRLSP_KEY = 15,
    ENUM_TLV_TEBWI_PREEMPT_LSP_IND = 16,
    TLV_TEBWI_OUT_IFINDEX = 19,  // of the P2MP keys that follow
    TLV_TEBWI_BI_SLSP_KEY = 20,
    TLV_TEBWI_RING_KEY = 21,
};
