// TNLMI, the interface to the tunnel agent, which offers tunnels to the services that run over them.
//
// The agent knows a tunnel by its FtId. Control messages are numbered in `uiTransNum` and data messages in
// `uiSeqNum`; the other of the two fields then holds a constant.
#pragma once

#include "tnq/wire.h"

enum TNLMI_MSG_TYPE_E : uint8_t {
    MSG_TNLMI_ADD_PRODUCER = 1,
    MSG_TNLMI_DELETE_PRODUCER = 2,
    MSG_TNLMI_COLLECT_PRODUCER = 3,
    MSG_TNLMI_BATCH_ADD_PRODUCER_BEGIN = 4,
    MSG_TNLMI_BATCH_ADD_PRODUCER = 5,
    MSG_TNLMI_BATCH_ADD_PRODUCER_END = 6,
    MSG_TNLMI_UPDATE = 7,  // updates, deletes and keepalives; never answered
    MSG_TNLMI_SMOOTH_REQUEST = 8,
    MSG_TNLMI_BATCH_UPDATE_BEGIN = 9,
    MSG_TNLMI_BATCH_UPDATE = 10,
    MSG_TNLMI_BATCH_UPDATE_END = 11,
    MSG_TNLMI_NOTIFY_EVENT = 22,
    MSG_TNLMI_VERIFICATION_REQUEST = 23,
};

enum TNLMI_CLASS_E : uint16_t {
    TNLMI_CLASS_PRODUCER_1 = 1,
    TNLMI_CLASS_PRODUCER_2 = 2,
    TNLMI_CLASS_P2P = 3,  // IPv6 and SRH tunnels too
    TNLMI_CLASS_P2MP = 4,
    TNLMI_CLASS_PRODUCERS = 5,  // only in a verification
};

enum TNLMI_TLV_TYPE_E : uint16_t {
    TLV_TNLMI_EXT_HEADER = 1,  // Scope
    TLV_TNLMI_SMOOTH_PHASE = 3,
    TLV_TNLMI_ADDR_FAMILY = 5,  // Scope, behind a SeqEvent
    TLV_TNLMI_SEQ_EVENT = 6,
    TLV_TNLMI_BATCH_END = 7,  // the number of the last data message
    TLV_TNLMI_PRODUCER = 9,
    TLV_TNLMI_BATCH_REASON = 11,
    TLV_TNLMI_P2P_TUNNEL = 12,
    TLV_TNLMI_P2MP_TUNNEL = 13,
    TLV_TNLMI_DEL_TUNNEL = 14,
    TLV_TNLMI_BANDWIDTH = 15,  // the class types' bitmap in 32 bits, then a bandwidth in 64 for each of them
    TLV_TNLMI_LEAF = 16,
    TLV_TNLMI_NULL = 17,
    TLV_TNLMI_CRC_STATE = 37,
    TLV_TNLMI_EXT_INFO = 38,
    TLV_TNLMI_SESSION_KEY = 42,
    TLV_TNLMI_TUNNEL_IF_STATE = 44,
    TLV_TNLMI_TUNNEL_IF_INDEX = 46,
    TLV_TNLMI_TUNNEL_SUB_TYPE = 65,
    TLV_TNLMI_COLOR = 70,
};

struct TNLMI_MSG_HEADER_S {
    be16 usMsgLen;
    uint8_t ucFlag;
    uint8_t ucMsgType;
    be32 uiTransNum;
    be16 usClassId;
    be16 usResult;
    be32 uiSeqNum;
    be16 usReserved;
    be16 usExtHdrFlag;  // 1: TLV_TNLMI_EXT_HEADER follows
};
static_assert(sizeof(TNLMI_MSG_HEADER_S) == 20);

namespace tnlmi {

inline constexpr uint32_t kDataTransNum = 10;
inline constexpr uint32_t kControlSeqNum = 20;

enum Family : uint32_t { kNoFamily = 0, kIpv4 = 1, kIpv6 = 2 };

// On the wire, whatever is not IPv6 is IPv4.
constexpr Family FamilyOf(uint32_t word) { return word == kIpv6 ? kIpv6 : kIpv4; }

enum Outcome : uint16_t { kSuccess = 0, kBusy = 2 };
enum BatchReason : uint32_t { kSmoothing = 1, kVerification = 2 };

struct Scope {
    be32 reserved1[2];
    be32 family;
    be32 reserved2[2];
};
static_assert(sizeof(Scope) == 20);

struct Phase {
    be16 phase = 1;
    be16 reserved;
};

struct Producer {
    Scope scope;
    be16 kind = 1;
    be16 reserved;
};
static_assert(sizeof(Producer) == 24);

// Messages of one type and class have come out of order.
struct SeqEvent {
    be16 classId;
    uint8_t msgType;
    uint8_t familyOffset;  // of TLV_TNLMI_ADDR_FAMILY within the value
    be32 number;
};
static_assert(sizeof(SeqEvent) == 8);

// ---- Tunnels ----

enum TunnelType : uint8_t { kTe = 3, kGmpls = 6, kP2mpTe = 32, kSrh = 43, kIpv6Te = 53 };
enum SubType : uint8_t { kSrTe = 47, kIpv6SrTe = 53, kColoredSrTe = 148 };
enum Role : uint8_t { kIngress = 1, kNotIngress = 2 };
enum Status : uint8_t { kUp = 1, kDown = 2, kImperfect = 4 };
enum BypassKind : uint8_t { kNoBypass = 0, kBypass = 1, kReserved = 3 };

// The agent's unit of bandwidth is this much smaller than the clients'.
inline constexpr uint64_t kBandwidthScale = 1000;

// The egress address follows, of either family, and then the sub-TLVs.
struct P2pTunnel {
    be32 ftId;
    be32 stId;
    TunnelType type;
    Role role;
    Status status;
    uint8_t maskLength = 32;
    uint8_t fixedSize;  // with the address
    BypassKind bypass;
    be16 one = 1;
    be32 metric;
    be32 mtu;
};
static_assert(sizeof(P2pTunnel) == 24);

struct P2mpTunnel {
    be32 ftId;
    be32 stId;
    TunnelType type = kP2mpTe;
    Role role;
    Status status;
    BypassKind bypass;
    be32 reserved;
    be32 mtu;
};
static_assert(sizeof(P2mpTunnel) == 20);

struct DeletedTunnel {
    be32 ftId;
    be32 reserved1;
    TunnelType type;
    uint8_t reserved2[3];
};
static_assert(sizeof(DeletedTunnel) == 12);

struct LeafList {
    be16 total;
    be16 count;
    uint8_t size = 8;
    uint8_t reserved[3];
};
static_assert(sizeof(LeafList) == 8);

struct Leaf {
    uint8_t reserved1;
    uint8_t role;
    uint8_t size = 12;
    uint8_t reserved2;
    be32 family = kIpv4;
    be32 address;
};
static_assert(sizeof(Leaf) == 12);

struct SessionKey {
    be32 p2mpId;
    be16 reserved;
    be16 tunnelId;
    be32 extTunnelId;
};
static_assert(sizeof(SessionKey) == 12);

struct ExtInfo {
    uint8_t aisEnabled;
    uint8_t hardPipe;
    uint8_t reserved[2];
};

struct IfIndex {
    be32 ifIndex;
    be32 reserved;
};

// The CRC state, the interface's state and the sub-type.
struct OneByte {
    uint8_t value;
    uint8_t reserved[3];
};

}  // namespace tnlmi
