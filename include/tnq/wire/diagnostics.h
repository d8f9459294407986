// The records of the displays of debug switches, health exceptions, last errors and raw counters, of the black
// box and of the peers' communication, and the parameters of the debug queries.
#pragma once

#include <array>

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

// The black box (CLASSID_DIMDYN_TETNQBLACKBOX): its ring's records of one kind of peer, each a page of text from the
// oldest to the newest, or the logs that each tunnel keeps of BFD, fault detection and the tunnel agent, one tunnel
// a response. Field kMsgType names the kind, and the others filter the ring's records. A page of the ring
// that goes on leaves the slot of its next record as a be32 cursor; a tunnel's log, the name index of the tunnel
// that it showed.
namespace blackbox {

enum BlackBoxField : uint8_t {
    kMsgType = 1,
    kEventType = 2,
    kIngressLsrId = 4,
    kTunnelId = 5,
    kLspId = 6,
    kInLabel = 7,
    kInIfIndex = 8,
    kXcIndex = 10,
    kLspNameIndex = 11,
    kTnlNameIndex = 12,
    kRingSelector = 13,
};

// The kinds of records, the values of kMsgType.
enum BlackBoxKind : uint8_t { kBfd = 1, kGfd, kTnlm, kFes, kOam, kSock };

// With BFD or fault detection, this ring selector shows the ring's records in place of the tunnels' logs.
inline constexpr uint8_t kShowRing = 1;

inline constexpr size_t kPageTextSize = 8196;

struct TNQ_BLACKBOX_PAGE_S {
    uint8_t msgType;
    uint8_t reserved1;
    be16 year;
    uint8_t month, day, hour, minute, second;
    uint8_t reserved2[16];
    std::array<char, kPageTextSize> text;
    uint8_t reserved3[8];
    be32 tnlNameIndex;
    uint8_t reserved4;
};
static_assert(sizeof(TNQ_BLACKBOX_PAGE_S) == 8234);

}  // namespace blackbox

// The communication display (CLASSID_DIMDYN_TECOMMINFO): a record for each peer, and one for the socket service,
// in one response. It takes exactly one condition, of any field id, whose value must be kCommQuery; else the
// list is empty.
inline constexpr uint32_t kCommQuery = 2;
inline constexpr uint32_t kCommRecordKind = 2;

struct TNQ_TECOMMINFO_REC_S {
    be32 kind;  // always kCommRecordKind
    std::array<char, 32> role;
    be32 pid;
    be32 commState;
    be32 activeState;
    be32 reserved1;
    be32 passiveState;
    be32 smoothNumber;
    be32 reserved2;
    std::array<be32, 7> channel1;  // the channel's flow control and queues
    be32 decodeErrors;
    be32 sequenceErrors;
    be32 refusals;
    be32 unknownTlvs;
    std::array<be32, 9> channel2;  // the channel's entries and messages
    be32 batchMsgsSent;
    be32 batchTlvsReceived;
    Time lastBegin;  // of the verifications with the peer
    Time lastEnd;
    Time currentBegin;
    Time currentEnd;
};
static_assert(sizeof(TNQ_TECOMMINFO_REC_S) == 180);

}  // namespace diag
