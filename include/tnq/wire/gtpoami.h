// GTPOAMI, the interface to the TP OAM agent GTPOAM. TNQ registers sessions there: a tunnel with the trail
// traces of its two ends, or the OAM end of an LSP at its egress with the backward tunnel over which it
// answers. GTPOAM asks to collect, to be smoothed, and notifies a restart of its numbering. Every field is in
// network order, and no message carries a flag saying otherwise.
#pragma once

#include "tnq/mpls.h"
#include "tnq/wire.h"

namespace gtpoami {

enum MsgType : uint8_t {
    MSG_GTPOAMI_TYPE_COLLECT = 1,
    MSG_GTPOAMI_TYPE_ADD = 2,
    MSG_GTPOAMI_TYPE_DELETE = 3,
    MSG_GTPOAMI_TYPE_NOTIFY = 4,
    MSG_GTPOAMI_TYPE_SMOOTH_REQUEST = 5,
    MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN = 6,
    MSG_GTPOAMI_TYPE_BATCH_UPDATE = 7,
    MSG_GTPOAMI_TYPE_BATCH_UPDATE_END = 8,
};

enum TlvType : uint16_t {
    TLV_GTPOAMI_TYPE_NOTIFY_SEQ = 1,
    TLV_GTPOAMI_TYPE_TUNNEL = 4,
    TLV_GTPOAMI_TYPE_SMOOTH_CODE = 5,
    TLV_GTPOAMI_TYPE_OAM_TUNNEL = 6,  // a tunnel that has an OAM service type; its body is that of 4
    TLV_GTPOAMI_TYPE_TTSI = 7,        // egress OAM of an LSP with an IPv4 trail trace
    TLV_GTPOAMI_TYPE_TELSP = 8,       // egress OAM of a static CR-LSP
    TLV_GTPOAMI_TYPE_TUNNEL_TTSI = 10,
    TLV_GTPOAMI_TYPE_TUNNEL_XC = 11,
    TLV_GTPOAMI_TYPE_TUNNEL_TTSI_V6 = 12,
    TLV_GTPOAMI_TYPE_TTSI_V6 = 13,  // egress OAM of an LSP with an IPv6 trail trace
};

struct GTPOAMI_MSG_HEADER_S {
    be16 usMsgLen;    // header included
    uint8_t ucFlags;  // TNQ_MSG_FLAG_ANSWER
    uint8_t ucMsgType;
    be32 uiTransNum;
    be32 uiSeqNum;
    be16 fixedOne;  // kHeaderFixedOne in all that TNQ sends
    be16 reserved1;
    be32 reserved2;
};
static_assert(sizeof(GTPOAMI_MSG_HEADER_S) == 20);
inline constexpr uint16_t kHeaderFixedOne = 1;

// What a tunnel is called in TunnelType.
enum WireTunnelType : uint8_t { kWireTunnelTe = 3, kWireTunnelSrTe = 47, kWireTunnelIpv6 = 53 };

// The body of TLVs 4 and 6, and of the TLV 4 nested in an egress OAM; sub-TLVs follow it. The delete form
// carries only the name index and VrId.
struct TunnelBody {
    be32 TunnelNameIndex;
    be32 VrId;
    be32 VRFIndex;
    be32 reserved1;
    uint8_t TunnelType;  // WireTunnelType
    uint8_t reserved2[3];
    be32 FTID;
};
static_assert(sizeof(TunnelBody) == 24);

// Sub-TLV 10, and the value of TLV 7, whose local half is 0.
struct Ttsi {
    be32 LocalTtsiLsrId;
    be32 LocalTtsiTunnelId;
    be32 RemoteTtsiLsrId;
    be32 RemoteTtsiTunnelId;
};
static_assert(sizeof(Ttsi) == 16);

// Sub-TLV 12, and the value of TLV 13.
struct TtsiV6 {
    Ipv6Addr LocalTtsiLsrId;
    be32 LocalTtsiTunnelId;
    Ipv6Addr RemoteTtsiLsrId;
    be32 RemoteTtsiTunnelId;
};
static_assert(sizeof(TtsiV6) == 40);

// The value of TLV 8.
struct Telsp {
    be32 LspNameIndex;
    be32 VrId;
};
static_assert(sizeof(Telsp) == 8);

}  // namespace gtpoami
