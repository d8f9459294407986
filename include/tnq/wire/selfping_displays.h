// The records of the displays of self-ping and of the component's sockets, as the configuration framework reads
// them: each LSP's last self-ping, the two socket blocks and the socket counters.
#pragma once

#include "tnq/wire/tnqhai.h"
#include "zok/bytes.h"

namespace ted::selfping {

// CLASSID_DIMDYN_SELFPINGINFO. Without conditions, a page at a time of every point-to-point LSP in key order: the
// page counts the LSPs that it passes, with a result or not, and its cursor is the key of the last one
// (LspKeyCursor, te_displays.h). With conditions, every LSP with a result that they match, in one response; with
// an LSP id, the one LSP of the ids given. Another field id fails the query.
enum SelfPingField : uint8_t { kIngressField = 1, kEgressField = 2, kTunnelIdField = 3, kLspIdField = 4 };

struct SelfPingRecord {
    be32 ingress;
    be32 egress;
    be32 tunnelId;
    be32 lspId;
    uint8_t selfPingCap;
    be16 duration;
    tnqhai::GmtTime startTime;
    tnqhai::GmtTime endTime;
    be32 sendCount;
    be32 receiveCount;
    uint8_t status;
};
static_assert(sizeof(SelfPingRecord) == 52);

// CLASSID_DIMDYN_TNQSOCKINFO: the sending socket's record, then the receiving one's; the query number must be at
// least kSocketRecords.
inline constexpr uint32_t kSocketRecords = 2;

struct SocketRecord {
    be32 handle;
    be32 type;
    be32 state;  // a standby's are shown past kStandbyStateBase
    be32 socketId;
    be32 pipeId;
    be32 receivePipeId;
    be32 congested;
    be32 congestionCount;
    be32 backupVersion;
};
static_assert(sizeof(SocketRecord) == 36);

inline constexpr uint32_t kStandbyStateBase = 6;

// CLASSID_DIMDYN_TNQSOCKSTAT: one record; the query number must not be 0.
struct SocketStatisticsRecord {
    be32 counters[10];  // messages sent, failed to send, received, failed to receive; pipe data sent, received,
                        // dropped, on an unknown pipe; buffers that could not be had, or copied
};
static_assert(sizeof(SocketStatisticsRecord) == 40);

}  // namespace ted::selfping
