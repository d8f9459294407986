// TNQHAI, the interface between the master and its standby. Its TLVs are also the records of the
// backup database, so a layout may only ever grow at its end: readers take a short value as zero-padded,
// ignore what lies beyond the fields they know, and skip sub-TLVs that they do not know.
#pragma once

#include <array>

#include "tnq/wire.h"

enum TNQHAI_MSG_TYPE_E : uint8_t {
    MSG_TNQHAI_REAL_UPDATE = 1,       // never answered or resent; a gap is mended by a new batch
    MSG_TNQHAI_BATCH_UPDATE = 2,      // likewise
    MSG_TNQHAI_REAL_UPDATE_SYNC = 3,  // a release, which the master carries out once it is answered
    MSG_TNQHAI_BATCH_UPDATE_START = 4,
    MSG_TNQHAI_BATCH_UPDATE_END = 5,
    MSG_TNQHAI_NULL = 6,          // keeps the real-time stream alive, and shows a loss at its end
    MSG_TNQHAI_NOTIFY_EVENT = 7,  // the standby's only request: it has seen a gap
    MSG_TNQHAI_VERIFICATION_REQUEST = 8,
    MSG_TNQHAI_BATCH_PROC_START = 9,  // never sent
    MSG_TNQHAI_BATCH_PROC_END = 10,
};

// In the flags byte, beside TNQ_MSG_FLAG_ANSWER. It is always clear, which means network byte order.
inline constexpr uint8_t TNQHAI_MSG_FLAG_BYTE_ORDER = 0x04;

struct TNQHAI_MSG_HEADER_S {
    be16 usMsgLen;  // header included
    uint8_t ucFlags;
    uint8_t ucMsgType;
    be32 uiMsgSn;  // in an answer, that of the request
    be32 reserved;

    bool IsAnswer() const { return (ucFlags & TNQ_MSG_FLAG_ANSWER) != 0; }
};
static_assert(sizeof(TNQHAI_MSG_HEADER_S) == 12);

// TLVs and sub-TLVs share one number space.
enum TNQHAI_TLV_TYPE_E : uint16_t {
    // Control
    TLV_TNQHAI_BB_START_INFO = 15,
    TLV_TNQHAI_BB_END_INFO = 18,
    TLV_TNQHAI_VERIFY_ACK_INFO = 20,
    TLV_TNQHAI_BATCH_TASK_INFO = 32,
    TLV_TNQHAI_NOTIFY_EVENT = 126,

    // Objects
    TLV_TNQ_HAI_TNL_INFO = 2,
    TLV_TNQHAI_LSP_INFO = 3,
    TLV_TNQHAI_REL_LSP_INFO = 4,
    TLV_TNQHAI_REL_LSP_ACK = 5,
    TLV_TNQHAI_DEL_TNL_INFO = 6,
    TLV_TNQHAI_DEL_LEAF_INFO = 22,
    TLV_TNQHAI_IFCB_INFO = 31,
    TLV_TNQHAI_TNLGRP_INFO = 33,
    TLV_TNQHAI_DEL_TNLGRP_INFO = 34,
    TLV_TNQHAI_BISLSP_REQ_NODE = 35,
    TLV_TNQHAI_DEL_BISLSP_REQ_NODE = 36,
    TLV_TNQHAI_BISLSP_INFO = 38,
    TLV_TNQHAI_STATICCRLSP_INFO = 44,
    ENUM_TLV_T_TNQ_HAI_RING_APS_INFO = 45,
    ENUM_TLV_T_TNQ_HAI_RING_OAM_INFO = 49,
    TLV_TNQHAI_RING_BW_INFO = 52,
    TLV_TNQHAI_EGRESS_OAM = 62,
    TLV_TNQHAI_DEL_EGRESS_OAM = 63,
    TLV_TNQHAI_DATALINK_RES = 72,
    TLV_TNQHAI_DEL_DATALINK_RES = 73,
    TLV_TNQHAI_SRTE_STICKLABELSTACK = 89,
    TLV_TNQHAI_SRH_IID_INFO = 103,
    TLV_TNQHAI_DEL_SRH_IID_INFO = 104,
    TLV_TNQHAI_ASSOCI_TNLGRP_INFO = 105,
    TLV_TNQHAI_DEL_ASSOCI_TNLGRP_INFO = 106,
    TLV_TNQHAI_ORIGIN_ASSOCI_TNLGRP_INFO = 127,  // inside 105
    TLV_TNQHAI_SRTE_LSP_DOWN = 107,
    TLV_TNQHAI_UPD_BINDINGSID_INFO = 110,
    TLV_TNQHAI_DEL_BINDINGSID_INFO = 111,
    TLV_TNQHAI_DEL_BINDINGSID_ACK = 112,
    TLV_TNQHAI_DEL_STICKLABEL_INFO = 113,
    TLV_TNQHAI_DEL_STICKLABEL_ACK = 114,
    TLV_TNQHAI_SOCKET_ATTACH = 121,
    TLV_TNQHAI_SOCKET_DETACH = 122,
    TLV_TNQHAI_SOCKET_DETACH_ACK = 123,
    TLV_TNQHAI_SELFPING_CAP = 125,
    TLV_TNQHAI_SELFPING_RESULT = 130,
    TLV_TNQHAI_SELFPING_DEL_WL = 133,

    // Keys
    TLV_TNQHAI_P2P_SESSION = 9,
    TLV_TNQHAI_P2MP_SESSION = 11,
    TLV_TNQHAI_GMPLS_SESSION = 66,
    TLV_TNQHAI_IPV6_SESSION = 99,
    TLV_TNQHAI_TNL_KEY_TYPE = 118,
    TLV_TNQHAI_P2P_LSP_KEY = 10,
    TLV_TNQHAI_P2MP_LSP_KEY = 12,
    TLV_TNQHAI_BISLSP_UNI_LSP_KEY = 42,
    TLV_TNQHAI_RING_LSP_KEY = 54,
    TLV_TNQHAI_STATICCRLSP_KEY = 56,
    TLV_TNQHAI_GMPLS_LSP_KEY = 67,
    TLV_TNQHAI_IPV6_LSP_KEY = 100,
    TLV_TNQHAI_LSP_KEY_TYPE = 119,
    TLV_TNQHAI_OUTSEG_KEY = 23,

    // Within an LSP
    TLV_TNQHAI_INSEG_INFO = 7,
    TLV_TNQHAI_OUTSEG_INFO = 8,
    TLV_TNQHAI_BW_INFO = 13,
    TLV_TNQHAI_BW_VALUE = 19,
    TLV_TNQHAI_LEAF_INFO = 21,
    TLV_TNQHAI_LSP_CRC_RATE_INFO = 26,
    TLV_TNQHAI_LSP_CRC_ROUTER = 27,  // within TLV_TNQHAI_LSP_CRC_RATE_INFO
    TLV_TNQHAI_UNI_SLSP_INFO = 41,
    TLV_TNQHAI_RING_PROTECTION_INFO = 53,
    TLV_TNQHAI_SESSION_DATA = 57,
    TLV_TNQHAI_EXTEND_LSP_INFO = 59,
    TLV_TNQHAI_BW_EXT_INFO = 61,
    TLV_TNQHAI_GMPLS_LSP_SRLG = 69,
    TLV_TNQHAI_GMPLS_LSP_DATALINK = 70,
    TLV_TNQHAI_GMPLS_LABEL_REQUEST = 71,
    TLV_TNQHAI_SRTE_LABELSTACK_S = 88,
    TLV_TNQHAI_SRH_SIDSTACK_S = 102,

    // Within a ring's backup
    TLV_TNQHAI_RING_APS_KEY = 46,
    TLV_TNQHAI_RING_APS_STATE = 47,
    TLV_TNQHAI_RING_APS_ALARM = 48,
    TLV_TNQHAI_RING_KEY = 50,
    TLV_TNQHAI_RING_OAM_STATE = 51,

    // Within a static LSP's backup
    TLV_TNQHAI_BISLSP_REQNODE_KEY = 37,
    TLV_TNQHAI_BISLSP_STATE = 39,
    TLV_TNQHAI_BISLSP_KEY = 40,
    TLV_TNQHAI_STATICCRLSP_DATA = 55,

    // Within a stack
    TLV_TNQHAI_SRTE_LABEL = 87,
    TLV_TNQHAI_SRH_SID = 101,

    // Within a tunnel
    TLV_TNQHAI_BFD_INFO = 14,
    TLV_TNQHAI_TNL_CRC_INFO = 28,
    TLV_TNQHAI_INGRESS_LSP_CRC_INFO = 29,
    TLV_TNQHAI_REVERSE_LSP_INFO = 30,
    TLV_TNQHAI_OAM_INFO = 43,
    TLV_TNQHAI_P2MP_BFD_INFO = 58,
    TLV_TNQHAI_TNL_EXT_INFO = 60,
    TLV_TNQHAI_REVERSE_SLSP_INFO = 64,
    TLV_TNQHAI_TNL_IFINDEX = 65,
    TLV_TNQHAI_GMPLS_TNL_BIND_INFO = 68,
    TLV_TNQHAI_OAM_EXT_INFO_S = 74,
    TLV_TNQHAI_TNL_BFD_INFO = 76,
    TLV_TNQHAI_TNL_BFD_STATE = 85,
    TLV_TNQHAI_BFD_FOR_TNL_REQ = 92,
    TLV_TNQHAI_BDI_MISMATCH = 93,
    TLV_TNQHAI_FDI_MISMATCH = 94,
    TLV_TNQHAI_1711CV_MISMATCH = 95,
    TLV_TNQHAI_1731CC_MISMATCH = 96,
    TLV_TNQHAI_TNL_LABEL_DOWN_INFO = 108,
    TLV_TNQHAI_TNL_BINDINGSID_INFO = 109,
    TLV_TNQHAI_REVERSE_LSP6_INFO = 120,
    TLV_TNQHAI_FRR_IN_USE = 128,
    TLV_TNQHAI_TNL_SELFPING_INFO = 132,
    TLV_TNQHAI_TNL_REVERSE_LABEL = 134,
    TLV_TNQHAI_TNL_COLOR_INFO = 135,
    TLV_TNQHAI_TNL_IFIT = 136,
};

// The master's background tasks. Until it hears of a task's end, a standby would run it again after a switchover.
enum BatchTaskType : uint32_t {
    BATCHTASK_CLEANUP_IF = 1,
    BATCHTASK_CFG_BFD = 2,
    TNQ_HAI_BATCHTASK_CLEANUP_UNISLSP = 3,
    TNQ_HAI_BATCHTASK_CLEANUP_BISLSP = 4,
    TNQ_HAI_BATCHTASK_CLEANUP_STATICCRLSP = 5,
    TNQ_HAI_BATCHTASK_CLEANUP_MTU_INDEPENDENT = 6,
};

// How a gap report names the stream.
inline constexpr uint32_t TNQHAI_STREAM_REAL_TIME = MSG_TNQHAI_NULL;
inline constexpr uint32_t TNQHAI_STREAM_BATCH = MSG_TNQHAI_BATCH_UPDATE;

enum TNQHAI_VERIFY_RESULT_E : uint16_t { TNQHAI_VERIFY_ACCEPTED = 0, TNQHAI_VERIFY_REFUSED = 1 };

// The fixed part of TLV_TNQ_HAI_TNL_INFO.
struct TLV_TNQHAI_TNL_INFO_S {
    be16 TnnlType;
    uint8_t LsrRole;
    uint8_t LspProtectStatus;
    uint8_t LspProtectType;
    uint8_t TunnelStatus;
    uint8_t PriLspBfdMode;
    uint8_t SecLspBfdMode;
    be32 FTunnelId;
    be32 StId;
    be32 PriLspXcIndex;
    be32 SecLspXcIndex;
    be32 WorkingLspXcIndex;
    be32 TnnlMtu;
    be32 WtrTimeValue;
    uint8_t TunnelFlag;
    uint8_t TunnelWeight;
    uint8_t TunnelProtState;
    uint8_t PriLspFlag;
    be32 TrafficPeriod;
    uint8_t PriMbbLspBfdMode;
    uint8_t SecMbbLspBfdMode;
    uint8_t TnlOutLayerFlag;
    uint8_t TnlOamLmTaps;
    be32 PriMbbLspXcIndex;
    be32 SecMbbLspXcIndex;
    be32 PriSLspNameId;
};
static_assert(sizeof(TLV_TNQHAI_TNL_INFO_S) == 60);

namespace tnqhai {

using Ipv6Bytes = std::array<uint8_t, 16>;

// The value of every TLV that carries a single byte.
struct PaddedByte {
    uint8_t value;
    uint8_t reserved[3];
};
static_assert(sizeof(PaddedByte) == 4);

// ---- Control ----

struct VerifyAnswer {
    be16 result;
    be16 reserved;
};
static_assert(sizeof(VerifyAnswer) == 4);

struct BatchTaskInfo {
    be32 type;
    be32 ifIndex;
};
static_assert(sizeof(BatchTaskInfo) == 8);

struct NotifyEvent {
    be32 stream;
    be32 seqNum;
};
static_assert(sizeof(NotifyEvent) == 8);

// ---- Keys ----

struct Session {
    be32 egress;  // or the P2MP id
    be16 reserved;
    be16 tunnelId;
    be32 extTunnelId;
};
static_assert(sizeof(Session) == 12);

struct Ipv6Session {
    Ipv6Bytes egress;
    be16 reserved;
    be16 tunnelId;
    Ipv6Bytes ingress;
};
static_assert(sizeof(Ipv6Session) == 36);

// The whole of a P2MP key. A P2P or GMPLS key goes on with the RSVP XC index.
struct LspKey {
    be32 egress;  // or the P2MP id
    be16 lspId;
    be16 tunnelId;
    be32 extTunnelId;
    be32 sender;
};
static_assert(sizeof(LspKey) == 16);

struct P2pLspKey {
    LspKey lsp;
    be32 rsvpXcIndex;
};
static_assert(sizeof(P2pLspKey) == 20);

struct Ipv6LspKey {
    Ipv6Bytes egress;
    be16 lspId;
    be16 tunnelId;
    Ipv6Bytes ingress;
};
static_assert(sizeof(Ipv6LspKey) == 36);

struct OutSegKey {
    be32 OutIfIndex;
    be32 NextHopAddr;
    be32 OutLabel;
};
static_assert(sizeof(OutSegKey) == 12);

// ---- LSPs ----

struct LspHead {
    be32 LspXcIndex;
    be32 reserved1;
    be32 RsvpInstanceID;
    be16 LspType;
    uint8_t LsrRole;
    uint8_t reserved2[3];
    uint8_t BfdState;
    uint8_t LspSupportCrc;
};
static_assert(sizeof(LspHead) == 20);

struct InSeg {
    be32 InSegIndex;
    be32 InIfIndex;
    be32 extInLabel;
    be32 PrevHopAddr;
    uint8_t reserved;
    uint8_t ActiveFlag;
    uint8_t RvsFlag;
    uint8_t FirmDuctEnable;
};
static_assert(sizeof(InSeg) == 20);

struct OutSeg {
    be32 OutSegIndex;
    be32 OutIfIndex;
    be32 NextHopAddr;
    be32 OutLabel;
    be32 Mtu;
    uint8_t RvsFlag;
    uint8_t FrrSwitched;
    uint8_t BwState;
    uint8_t reserved1;
    be32 ByPassTnnlFtId;
    be32 FRROutSegIndex;  // all ones without protection
    be32 reserved2;
    be32 MpLabel;
    be32 reserved3;
    uint8_t Ttl;
    uint8_t FirmDuctEnable;
    uint8_t DetourFlag;
    uint8_t softPreemptFlag;
    uint8_t bandwidthArea[32];  // always zero: the bandwidth is the LSP's
    be32 CfgOutSegId;
    uint8_t reserved4[7];
    uint8_t IsNeedDelayDownLoad;
};
static_assert(sizeof(OutSeg) == 92);

struct Leaf {
    uint8_t LsrRole;
    uint8_t reserved[7];
    be32 address;
    be32 upTime;
};
static_assert(sizeof(Leaf) == 16);

// Followed by TLV_TNQHAI_BW_EXT_INFO, and by TLV_TNQHAI_BW_VALUE unless no class type has a bandwidth.
// The latter is the bitmap as a PaddedByte, then a word for each of its bits.
struct BwHead {
    uint8_t LspSetupPriority;
    uint8_t LspHoldingPriority;
    uint8_t ResvStyle;
    uint8_t reserved;
    be32 ExcludeAny;
    be32 IncludeAny;
    be32 IncludeAll;
};
static_assert(sizeof(BwHead) == 16);

struct BwExt {
    be32 Pir;
    be32 Cbs;
    be32 Pbs;
};
static_assert(sizeof(BwExt) == 12);

struct LspExt {
    be32 BackupLabelLspXcIndex;
    be32 AttributeFlag;
    uint8_t FinalEntropyLabelCap;
    uint8_t bypassFlag;
    uint8_t initDownParam;
    uint8_t reserved;
    be32 TnlBwCt0;
};
static_assert(sizeof(LspExt) == 16);

struct UniSlsp {
    PaddedByte direction;
    be32 OutIfIndex;
    be32 NextHopIpAddr;
    be32 Mtu;
};
static_assert(sizeof(UniSlsp) == 16);

// ---- Static LSPs ----

// A time of day as the platform's clock gives it.
struct GmtTime {
    be16 year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t weekday;
    be32 millisecond;
};
static_assert(sizeof(GmtTime) == 12);

struct BiSlspReqKey {
    be32 LspNameId;
    be32 TnlNameId;  // of the tunnel that TEM binds the LSP to
};
static_assert(sizeof(BiSlspReqKey) == 8);

// TLVs 35 and 36 whole: the update or delete of a request node, with its key in sub-TLV 37.
struct TLV_TNQHAI_BI_SLSP_REQNODE_KEY_S {
    TlvHeader head;
    TlvHeader keyHead;
    BiSlspReqKey key;
};
static_assert(sizeof(TLV_TNQHAI_BI_SLSP_REQNODE_KEY_S) == 16);

struct BiSlspState {
    GmtTime upTime;
    uint8_t LspState;
    uint8_t LoopbackFlag;
    uint8_t ResAlarmFlag;
    uint8_t reserved[5];
    be32 TnlShutdownState;
};
static_assert(sizeof(BiSlspState) == 24);

// The key of one direction: 1 forward, anything else backward.
struct BiSlspUniKey {
    be32 LspNameId;
    PaddedByte direction;
};
static_assert(sizeof(BiSlspUniKey) == 8);

struct StaticCrLspInfo {
    be32 reserved1;
    be32 uiOutIfIndex;
    be32 uiIP4Addr;
    be32 uiMtu;
    uint8_t ucLspState;
    uint8_t ResAlarmFlag;
    uint8_t downReason;
    uint8_t reserved2;
    GmtTime upTime;
    be32 bShutdownState;
};
static_assert(sizeof(StaticCrLspInfo) == 36);

struct ReverseSlsp {
    be32 SlspNameId;
    be32 ReverseSlspNameId;
    be16 TnnlType;
    be16 reserved;
};
static_assert(sizeof(ReverseSlsp) == 12);

// This and its answer are followed by the LSP's key.
struct RelLspHead {
    be32 seqNum;  // not read
    uint8_t flags;
    uint8_t LsrRole;
    be16 reserved;
    be32 OutSegIndex;  // 0 for none, as is the next
    be32 InSegIndex;
};
static_assert(sizeof(RelLspHead) == 16);

struct RelLspAnswerHead {
    be32 transNum;
    be32 retCode;
    PaddedByte flags;
    be32 OutSegIndex;
    be32 InSegIndex;
};
static_assert(sizeof(RelLspAnswerHead) == 20);

// ---- Tunnels ----

struct TunnelExt {
    be32 TnlGrpIndex;
    be32 attributeFlags;
    be32 OriginalFtid;
    uint8_t InheritIgpMetricFlag;
    uint8_t MetricStatus;
    uint8_t isDegradedDown;
    uint8_t reserved;
    be32 MetricCost;
    be32 AbsoluteMetric;
    be32 RemoteLabel;
};
static_assert(sizeof(TunnelExt) == 28);

struct FrrInUse {
    uint8_t pri;
    uint8_t priMbb;
    uint8_t sec;
    uint8_t secMbb;
};
static_assert(sizeof(FrrInUse) == 4);

struct Bfd {
    be32 tx;
    be32 rx;
    be32 detectMulti;
    be32 detectMode;
    uint8_t OneArm;
    uint8_t BFDOption;
    uint8_t Sem;
    uint8_t Crcflag;
};
static_assert(sizeof(Bfd) == 20);

// Of a tunnel or of an egress OAM node, which has no service type.
struct OamInfo {
    uint8_t OamType;
    uint8_t OamReqMode;
    uint8_t AisEnable;
    uint8_t OamState;
    be32 AlarmType;
    be32 FeNodeId;
    uint8_t OamServiceType;
    uint8_t reserved[3];
    be32 IfIndex;
    be32 OAMLspXcIndex;
};
static_assert(sizeof(OamInfo) == 24);

struct P2mpBfd {
    be32 tx;
    be32 rx;
    be32 detectMulti;
    be32 detectMode;
    uint8_t P2mpFlag;
    uint8_t flags;
    uint8_t reserved[2];
};
static_assert(sizeof(P2mpBfd) == 20);

struct Y1711Mismatch {
    be32 AlarmType;
    be32 TtsiType;
    be32 LsrId;
    be32 SrvId;
};
static_assert(sizeof(Y1711Mismatch) == 16);

struct Y1731Mismatch {
    be32 AlarmType;
    be32 MepId;
    std::array<char, 48> MegId;  // not terminated when full
};
static_assert(sizeof(Y1731Mismatch) == 56);

struct TunnelCrc {
    uint8_t TunnelCrcState;
    uint8_t CrcEnableFlag;
    be16 reserved;
};
static_assert(sizeof(TunnelCrc) == 4);

struct IngressLspCrc {
    uint8_t slot;
    uint8_t state;
    uint8_t reverseCoefficient;
    uint8_t reversePower;
};
static_assert(sizeof(IngressLspCrc) == 4);

// This and its IPv6 form are followed by `count` of ReverseLsp.
struct ReverseHead {
    Session session;
    be16 count;
    be16 reserved;
};
static_assert(sizeof(ReverseHead) == 16);

struct Reverse6Head {
    Ipv6Bytes ingress;
    Ipv6Bytes egress;
    be16 tunnelId;
    be16 reserved1;
    be16 count;
    be16 reserved2;
};
static_assert(sizeof(Reverse6Head) == 40);

struct ReverseLsp {
    be16 lspId;
    uint8_t role;
    uint8_t reserved;
};
static_assert(sizeof(ReverseLsp) == 4);
inline constexpr size_t kMaxReverseLsps = 255;

struct GmplsBind {
    be32 ifIndex;
    PaddedByte phyType;
};
static_assert(sizeof(GmplsBind) == 8);

// ---- GMPLS ----

// TLV_TNQHAI_GMPLS_LSP_SRLG is the count as a PaddedByte, then a word for each id.
inline constexpr size_t kMaxSrlgs = 255;

struct GmplsDataLinks {
    be32 DataLinkOutIfIndex;
    be32 DataLinkInIfIndex;
};
static_assert(sizeof(GmplsDataLinks) == 8);

// Of a deleted resource only the key is known.
struct DataLinkRes {
    be32 IfIndex;
    be32 TeLinkIfIndex;
    uint8_t ActiveFlag;
    uint8_t reserved[3];
};
static_assert(sizeof(DataLinkRes) == 12);

// ---- CRC error rates ----

struct CrcRouter {
    be32 LsrId;
    uint8_t CrcErrType;
    uint8_t Coefficient;
    uint8_t Power;
    uint8_t StateFlag;
};
static_assert(sizeof(CrcRouter) == 8);

// A label of a backed-up stack, shorter than a client's.
struct SrTeLabel {
    be32 label;
    uint8_t type;
    uint8_t reserved[3];
};
static_assert(sizeof(SrTeLabel) == 8);

struct LabelDown {
    be32 PriLspXcIndex;
    be32 SecLspXcIndex;
    be32 WorkingLspXcIndex;
    uint8_t PriLspFlag;
    uint8_t TunnelStatus;
    uint8_t IsLabelDown;
    uint8_t reserved;
};
static_assert(sizeof(LabelDown) == 16);

struct BindingSids {
    be32 BindingSid;
    be32 ReverseBindingSid;
};
static_assert(sizeof(BindingSids) == 8);

// ---- Segment routing: label stacks, stick labels, binding SIDs and SRv6 ----

struct LabelStackHead {
    uint8_t LabelNum;
    uint8_t IsLabelDown;
    uint8_t reserved[2];
    be32 stackIndex;
};
static_assert(sizeof(LabelStackHead) == 8);

struct StickLabelHead {
    be32 StickLabel;
    uint8_t LabelNum;
    uint8_t reserved1[3];
    be32 stackIndex;
    be32 LspXcIndex;
    be32 PLspId;
    uint8_t LocalAllocFlag;
    uint8_t StickLabelStatus;
    uint8_t ReturnCode;
    uint8_t reserved2;
};
static_assert(sizeof(StickLabelHead) == 24);

// The standby's answer to the release of a stick label or a binding SID.
struct LabelReleaseAnswer {
    be32 transNum;
    be32 retCode;
    be32 label;
};
static_assert(sizeof(LabelReleaseAnswer) == 12);

// A socket of the master's, by its handle and the socket service's descriptor.
struct SocketInfo {
    be32 handle;
    be32 socketId;
};
static_assert(sizeof(SocketInfo) == 8);

struct SocketDetachAnswer {
    be32 transNum;
    be32 retCode;
    be32 handle;
    be32 socketId;
};
static_assert(sizeof(SocketDetachAnswer) == 16);

struct BindingSidCb {
    be32 BindingSid;
    be32 TunnelNameIndex;
};
static_assert(sizeof(BindingSidCb) == 8);

struct SidStackHead {
    uint8_t SidNum;
    uint8_t reserved[3];
    be32 stackIndex;
};
static_assert(sizeof(SidStackHead) == 8);

struct StackedSid {
    Ipv6Bytes sid;
    uint8_t type;
    uint8_t reserved[3];
};
static_assert(sizeof(StackedSid) == 20);

struct SrhIid {
    Ipv6Bytes Sid;
    be32 IID;
    be32 IIDG;
    uint8_t Flag;
    uint8_t SubState;
    uint8_t MaskLen;
    uint8_t reserved;
    be32 OutIfIndex;
};
static_assert(sizeof(SrhIid) == 32);

struct Color {
    PaddedByte enable;
    be32 color;
};
static_assert(sizeof(Color) == 8);

// ---- Tunnel groups and associated groups ----

struct TunnelGroup {
    be32 TunnelGroupIndex;
    be32 ApsInstIndex;
    be32 WorkingFTunnelId;
    be32 ProtectionFTunnelId;
    uint8_t SwitchResult;
    uint8_t reserved[3];
};
static_assert(sizeof(TunnelGroup) == 20);

// The original tunnel's own is followed by a sub-TLV that holds an AssociatedGroupOrigin.
struct AssociatedGroupMember {
    be32 OriginalFtid;
    be32 SplitFtid;
};
static_assert(sizeof(AssociatedGroupMember) == 8);

struct AssociatedGroupOrigin {
    PaddedByte BackupType;
    be32 ActiveFtid;
    be32 Wtr;
};
static_assert(sizeof(AssociatedGroupOrigin) == 12);

// ---- Interfaces ----

struct IfCb {
    be32 IfIndex;
    be32 MainIfIndex;
    uint8_t CrcErrFlag;
    uint8_t Coefficient;
    uint8_t Power;
    uint8_t IfState;
    be32 Mtu;
    be32 MplsMtu;
    be32 IP4Addr;
    be32 IfGroupId;
};
static_assert(sizeof(IfCb) == 28);

// ---- Rings ----

struct RingApsKey {
    be32 ApsIndex;
    uint8_t Direction;
    uint8_t reserved[3];
};
static_assert(sizeof(RingApsKey) == 8);

struct RingApsState {
    uint8_t SwitchResult;
    uint8_t ApsState;
    uint8_t reserved[2];
};
static_assert(sizeof(RingApsState) == 4);

struct RingApsAlarm {
    be16 AlarmEvent;
    be16 zero;
};
static_assert(sizeof(RingApsAlarm) == 4);

struct RingKey {
    be32 RingId;
    uint8_t Direction;
    uint8_t reserved[3];
};
static_assert(sizeof(RingKey) == 8);

struct RingOamState {
    be32 AlarmType;
    uint8_t OamState;
    uint8_t reserved[3];
};
static_assert(sizeof(RingOamState) == 8);

struct RingBw {
    be32 RingId;
    uint8_t BwState;
    uint8_t ResAlarmFlag;
    uint8_t reserved[2];
};
static_assert(sizeof(RingBw) == 8);

struct RingProtection {
    be32 EnterRingId;
    uint8_t EnterSinkNodeId;
    uint8_t BackupLabelState;
    uint8_t QuitSrcNodeId;
    uint8_t reserved;
    be32 EnterRingDirect;
    be32 BackupLabel;
    be32 RingBwCt0;
    be32 QuitRingId;
    be32 QuitRingDirect;
};
static_assert(sizeof(RingProtection) == 28);

struct RingLspKey {
    be32 RingId;
    uint8_t SinkNodeId;
    uint8_t reserved[3];
    be32 LspType;
};
static_assert(sizeof(RingLspKey) == 12);

}  // namespace tnqhai
