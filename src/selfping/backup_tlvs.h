// The self-ping TLVs of the backup. Their types share the backup's one type space.
#pragma once

#include "tnq/wire/tnqhai.h"

enum : uint16_t {
    TLV_TNQHAI_SELFPING = 124,  // in the LSP-info TLV of a batch, for every P2P LSP
    TLV_TNQHAI_SELFPING_CAP_INFO = 0x81,
    TLV_TNQHAI_SELFPING_RESULT_INFO = 0x83,
};

namespace tnqhai {

struct SelfPingLspKey {
    be32 egress;
    be16 lspId;
    be16 tunnelId;
    be32 extTunnelId;
    be32 sender;
    be32 rsvpXcIndex;
};
static_assert(sizeof(SelfPingLspKey) == 20);

struct SelfPingCapInfo {
    uint8_t selfPingCap;
    uint8_t reserved[3];
    be32 duration;  // of the info, when the LSP has one
    be16 lspId;     // the session id of the node, when it has one
    be16 tunnelId;
    be32 random;
};
static_assert(sizeof(SelfPingCapInfo) == 16);

// The LSP's info as it is; only the status, 4, for an LSP without one.
struct SelfPingResultInfo {
    uint8_t status;
    uint8_t reserved[3];
    be32 duration;
    GmtTime startTime;
    GmtTime endTime;
    be32 receiveCount;
    be32 sendCount;
};
static_assert(sizeof(SelfPingResultInfo) == 40);

struct SelfPingWlKey {
    be32 localAddr;
    be32 remoteAddr;
    be16 localPort;
    be16 remotePort;
};
static_assert(sizeof(SelfPingWlKey) == 12);

}  // namespace tnqhai
