// The records of the displays of debug switches, health exceptions, last errors and raw counters, and
// the parameters of the debug queries.
#pragma once

#include "zok/bytes.h"
#include "zok/zok.h"

namespace diag {

// The value of the condition by which each display is asked for this component's data.
inline constexpr uint32_t kHealthComponent = 66;
inline constexpr uint32_t kCheckComponent = 2;
inline constexpr uint8_t kComponentField = 1;

struct Time {
    be16 year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
static_assert(sizeof(Time) == 7);

inline Time TimeOf(const ZOK_SYSTIME_S& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second};
}

struct TunnelConditionRecord {
    be32 ingress;
    be32 egress;
    be16 session;
    be16 lspId;
};
static_assert(sizeof(TunnelConditionRecord) == 12);

struct HealthRecord {
    be32 component;
    be32 code;
    char text[512];
    Time time;
    uint8_t weekday;
    be32 millisecond;
};
static_assert(sizeof(HealthRecord) == 532);

struct LastErrorRecord {
    Time time;
    be32 type;
    be16 line;
    char file[50];
    char text[256];
    be32 position;  // in the ring, from its last slot on
};
static_assert(sizeof(LastErrorRecord) == 323);

struct CheckRecord {
    be32 component;
    char text[1024];
};
static_assert(sizeof(CheckRecord) == 1028);

enum StructId : uint32_t {
    kTunnel = 1,
    kLsp = 2,
    kInSegment = 3,
    kOutSegment = 4,
    kCtrlCb = 5,
    kLspSubscription = 6,
    kTunnelSubscription = 7,
    kChannelInfo = 8,
    kContext = 100,
};

struct TunnelParameters {
    be32 DestAddr;
    be16 TunnelId;
    be16 reserved;
    be32 SrcAddr;
};

struct LspParameters {
    TunnelParameters tunnel;
    be16 LspId;
};
static_assert(sizeof(LspParameters) == 14);

// The parameter of kChannelInfo.
enum ChannelType : uint32_t { kPartnerChannel = 1, kTemChannel = 2, kResmChannel = 3 };

}  // namespace diag
