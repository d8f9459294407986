// GFDI, the fault-detection interface. TNQ subscribes to the state of its objects at the BFD agent and at
// the TP OAM agent, and each tells it of changes. The layout is the same towards both.
//
// A state on this wire counts 0 unknown, 1 down, 2 up, which is not how TNQ stores it.
#pragma once

#include "tnq/mpls.h"
#include "tnq/wire.h"

namespace gfdi {

enum MsgType : uint8_t {
    MSG_GFDI_TYPE_REGISTER = 1,
    MSG_GFDI_TYPE_SUBSCRIBE = 2,
    MSG_GFDI_TYPE_UNSUBSCRIBE = 3,
    MSG_GFDI_TYPE_NOTIFY = 4,
    MSG_GFDI_TYPE_INFO_COMPLETE = 6,
};

enum TlvType : uint16_t {
    TLV_GFDI_TYPE_REGISTER = 1,
    TLV_GFDI_TYPE_SLSP = 5,
    TLV_GFDI_TYPE_TELSP = 8,
    TLV_GFDI_TYPE_TUNNEL = 9,
    TLV_GFDI_TYPE_TUNNEL_IPV6 = 10,
    TLV_GFDI_TYPE_ALARM = 14,
    TLV_GFDI_TYPE_CRC = 15,
    TLV_GFDI_LINKTYPE_RING_S = 17,
    TLV_GFDI_TYPE_TELSP_EGRESS = 21,
    TLV_GFDI_TYPE_1711_MISMATCH = 24,
    TLV_GFDI_TYPE_1711_MISMATCH_OTHER = 25,
    TLV_GFDI_TYPE_1711_CV_MISMATCH = 26,
    TLV_GFDI_TYPE_1731_CC_MISMATCH = 27,
    TLV_GFDI_TYPE_IF_INFO = 30,
    TLV_GFDI_TYPE_TPOAM_XC_INFO = 32,
    TLV_GFDI_TYPE_TELSP_EGRESS_IPV6 = 33,
};

enum class WireState : uint32_t { Unknown = 0, Down = 1, Up = 2 };

struct GFDI_MSG_HEADER_S {
    be16 usMsgLen;    // header included
    uint8_t ucFlags;  // TNQ_MSG_FLAG_ANSWER; GFDI_FLAG_HOST_ORDER
    uint8_t ucMsgType;
    be32 uiTransNum;  // of the request, in its answer too
};
static_assert(sizeof(GFDI_MSG_HEADER_S) == 8);

// Set by a sender that did not write in network order. TNQ never sets it, and only logs it.
inline constexpr uint8_t GFDI_FLAG_HOST_ORDER = 0x04;

// TNQ registers with three of these.
struct RegisterValue {
    be16 first;   // 2, 3, 4
    be16 second;  // 6
    be32 reserved;
};
static_assert(sizeof(RegisterValue) == 8);
inline constexpr uint16_t kRegisterFirsts[] = {2, 3, 4};
inline constexpr uint16_t kRegisterSecond = 6;
inline constexpr size_t kRegisterLength = sizeof(GFDI_MSG_HEADER_S) + 3 * (sizeof(TlvHeader) + sizeof(RegisterValue));
static_assert(kRegisterLength == 44);

// TLV 8: the BFD state of one TE LSP.
struct TeLspValue {
    be32 RtnCode;
    be32 TunnelNameIndex;
    be32 FTID;
    be32 ProtocolType;  // 3
    be32 VrfIndex;
    be32 VrId;
    be32 XcIndex;
    uint8_t PrimaryFlag;  // 0 primary slot, 1 secondary, 0xFF neither
    uint8_t reserved1[3];
    be32 State;     // WireState
    be16 TransNum;  // the agent's count of the session's changes
    be16 SubState;
    be32 reserved2;
    be32 reserved3;
};
static_assert(sizeof(TeLspValue) == 48);

// TLV 9: the TP-OAM state of an IPv4 tunnel at GTPOAM, its BFD state at the BFD agent. Sub-TLVs follow.
struct TunnelValue {
    be32 RtnCode;
    be32 TunnelNameIndex;  // 0 towards the BFD agent
    be32 FTID;
    be32 ProtocolType;
    be32 VrfIndex;
    be32 DstAddr;  // 0 in requests
    uint8_t reserved1;
    uint8_t OamServiceType;
    uint8_t reserved2[2];
    be32 VrId;
    be32 State;
    be16 reserved3;
    be16 SubState;
    uint8_t reserved4[8];
};
static_assert(sizeof(TunnelValue) == 48);

// TLV 10: the same for IPv6 and SRH tunnels.
struct TunnelIpv6Value {
    be32 RtnCode;
    be32 TunnelNameIndex;
    be32 FTID;
    be32 ProtocolType;
    be32 VrfIndex;
    Ipv6Addr DstAddr;
    uint8_t reserved1;
    uint8_t OamServiceType;
    uint8_t reserved2[2];
    be32 VrId;
    be32 State;
    be16 reserved3;
    be16 SubState;
    be32 reserved4;
};
static_assert(sizeof(TunnelIpv6Value) == 56);

// The protocol types of a TP-OAM tunnel request.
inline constexpr uint32_t kProtocolTe = 3;
inline constexpr uint32_t kProtocolSrTe = 47;
inline constexpr uint32_t kProtocolIpv6 = 53;

// TLV 5: egress OAM of a static LSP.
struct SlspValue {
    be32 RtnCode;
    be32 SLspNameIndex;
    be32 FTID;
    be32 ProtocolType;
    be32 VrfIndex;
    be32 VrIndex;
    be32 XCID;
    be32 State;
    be32 SubState;
    be32 Handle;
};
static_assert(sizeof(SlspValue) == 40);

// TLV 21: egress OAM of a TE LSP, IPv4 trail trace.
struct TeLspEgressValue {
    be32 RtnCode;
    be32 RemoteLsrId;  // the ingress
    be32 RemoteTunnelId;
    be32 VrIndex;
    be32 State;
    be32 reserved;
    be32 Handle;
};
static_assert(sizeof(TeLspEgressValue) == 28);

// TLV 33: the same, IPv6 trail trace.
struct TeLspEgressIpv6Value {
    be32 RtnCode;
    Ipv6Addr RemoteLsrId;
    be32 RemoteTnlId;
    be32 VrIndex;
    be32 State;
    be32 reserved;
    be32 Handle;
};
static_assert(sizeof(TeLspEgressIpv6Value) == 40);

// TLV 17: one direction of a ring.
struct RingValue {
    be32 RtnCode;
    be32 RingID;
    uint8_t Direction;  // 0 east, 1 west
    uint8_t reserved[3];
    be32 VrIndex;
    be32 State;
    be32 SubState;
    be32 Handle;
};
static_assert(sizeof(RingValue) == 28);

// TLV 15: the CRC-error state of an in-segment, followed by CrcRecords.
struct CrcValue {
    be32 RtnCode;
    be32 InIfIndex;
    be32 InLabel;
};
static_assert(sizeof(CrcValue) == 12);

struct CrcRecord {
    be32 LsrId;
    uint8_t CrcerrFlag;
    uint8_t Coefficient;
    uint8_t Power;
    uint8_t CrcerrType;
};
static_assert(sizeof(CrcRecord) == 8);

// Sub-TLV 14. TNQ's TP-OAM tunnel requests carry one with DetectType kDetectTypeRequest and zeros.
struct LinkAlarmValue {
    be32 AlarmType;  // AlarmBit
    uint8_t DetectType;
    uint8_t RdiEnable;
    uint8_t reserved1[2];
    be32 uiFeNodeId;
    be32 reserved2;
};
static_assert(sizeof(LinkAlarmValue) == 16);
inline constexpr uint8_t kDetectTypeRequest = 2;

enum AlarmBit : uint32_t {
    ALARM_MISMATCH_2 = 0x2,
    ALARM_MISMATCH_4 = 0x4,
    ALARM_RDI = 0x20,
    ALARM_MISMATCH_20000 = 0x20000,
    ALARM_MISMATCH_40000 = 0x40000,
    ALARM_1711_OTHER = 0x100000,
    ALARM_1711 = 0x200000,
};
// What a CV or CC mismatch copy is kept for.
inline constexpr uint32_t kMismatchAlarms = 0x60006;

// Sub-TLVs 24, 25 and 26.
struct Y1711MismatchValue {
    be32 TtsiType;
    be32 LsrId;
    be32 SrvId;
};
static_assert(sizeof(Y1711MismatchValue) == 12);

// Sub-TLV 27.
struct Y1731MismatchValue {
    be32 MepId;
    char MegId[48];
};
static_assert(sizeof(Y1731MismatchValue) == 52);

// Sub-TLV 30: the interface of the alarm. Sub-TLV 32: the cross-connect of the OAM LSP.
struct IfInfoValue {
    be32 uiIfIndex;
};
struct TpOamXcInfoValue {
    be32 xcIndex;
    be32 reserved;
};
static_assert(sizeof(TpOamXcInfoValue) == 8);

}  // namespace gfdi
