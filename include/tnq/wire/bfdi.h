// BFDI, the interface to the BFD agent. So far only the key of a P2MP tunnel's session is read.
#pragma once

#include "zok/bytes.h"

namespace bfdi {

// The value of TLV 42, and the end of TLV 41.
struct P2mpTeSessionKey {
    be32 ReturnCode;  // 0 in a request
    be32 StId;
    be32 FTID;
    be32 ProtocolType;
    be32 VrfIndex;
    be32 VrId;
    be32 P2mpId;
    be32 TunnelId;
    be32 extTunnelId;
    be32 ingressLsrId;
    uint8_t P2mpFlag;
    uint8_t reserved[3];
};
static_assert(sizeof(P2mpTeSessionKey) == 44);

}  // namespace bfdi
