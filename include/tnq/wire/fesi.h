// FESI, the interface to the forwarding agents. One platform message carries one FESI message: the
// header, and then either one control TLV, or the instance TLV and any number of object TLVs.
//
// An object TLV has two levels. The outer type names the object; its value is again shaped like a TLV,
// whose "type" is the operation and whose value is one of the layouts below.
#pragma once

#include <array>

#include "tnq/wire.h"

struct FESI_MSG_HEADER_S {
    be16 usMsgLen;
    uint8_t ucFlag;
    uint8_t ucMsgType;
    be32 uiSeqNum;
    be16 usTableId;
    be16 usReserved;
    be32 uiTransNum;  // uiSeqNum again, except in the begin, end and data-stop messages of a batch
};
static_assert(sizeof(FESI_MSG_HEADER_S) == 16);

// The two headers in front of an object's fields.
struct FESI_L2_BODY_S {
    be16 usTlvType;
    be16 usTlvLen;
    be16 usOper;
    be16 usLength;
};
static_assert(sizeof(FESI_L2_BODY_S) == 8);

enum FESI_MSG_TYPE_E : uint8_t {
    MSG_FESI_SUBSCRIBE_TABLE_STATE = 1,
    MSG_FESI_SUBSCRIBE_TABLE = 2,
    MSG_FESI_UNSUBSCRIBE_TABLE = 3,
    MSG_FESI_UPDATE_TABLE_STATE = 4,
    MSG_FESI_BATCH_UPDATE_TABLE_STATE = 5,
    MSG_FESI_UPDATE_TABLE = 6,        // downloads; without TLVs, the keepalive
    MSG_FESI_BATCH_UPDATE_TABLE = 7,  // resynchronisation data
    MSG_FESI_SMOOTH_TABLE_STATE_REQUEST = 11,
    MSG_FESI_BATCH_UPDATE_TABLE_STATE_BEGIN = 12,
    MSG_FESI_BATCH_UPDATE_TABLE_STATE_END = 13,
    MSG_FESI_VERIFICATION_REQUEST = 14,
    MSG_FESI_SMOOTH_REQUEST = 17,
    MSG_FESI_BATCH_UPDATE_BEGIN = 18,
    MSG_FESI_BATCH_UPDATE_END = 19,
    MSG_FESI_NOTIFY_SEQUENCE_ERROR = 22,
    MSG_FESI_SERVICE_STATE_NOTIFY_ERROR = 35,
    MSG_FESI_RES_OVERRUN_NOTIFY = 40,
    MSG_FESI_VERIFICATION_STOP_REQUEST = 41,
    MSG_FESI_VERIFICATION_DATA_STOP = 42,
    MSG_FESI_TABLE_QUICK_DEL = 43,
    MSG_FESI_QUICK_DEL_END = 44,
    MSG_FESI_BLACKOUT_PERIOD = 51,
};

enum FESI_TLV_TYPE_E : uint16_t {
    // Control TLVs.
    TLV_FESI_SUBSCRIBE_TABLE_STATE = 0x0001,
    TLV_FESI_BATCH_TABLE_STATE = 0x0002,
    TLV_FESI_SUBSCRIBE_TABLE = 0x0004,
    TLV_FESI_SMOOTH_TABLE = 0x0012,
    TLV_FESI_NOTIFY_SEQUENCE_ERROR = 0x0018,
    TLV_FESI_SUBSCRIBE_TABLE_ALL = 0x0019,
    TLV_FESI_SERVICE_STATE = 0x0025,
    TLV_FESI_TABLE_QUICK_DEL = 0x0027,

    // In a resource-overrun notice the type names the engine's table that is full.
    TLV_FESI_OVERRUN_RSVP_NHLFE = 0x0023,
    TLV_FESI_OVERRUN_P2MP_NHLFE = 0x0336,

    // Shares its number with the batch table state; the message type tells them apart.
    TLV_FESI_INST_VRF = 0x0002,

    // Object TLVs.
    TLV_FESI_ILM = 0x000D,
    TLV_FESI_NHLFE = 0x000E,
    TLV_FESI_TUNNEL = 0x0011,
    TLV_FESI_P2MP_ILM = 0x003E,
    TLV_FESI_P2MP_NHLFE = 0x003F,
    TLV_FESI_P2MP_TUNNEL = 0x0040,
    TLV_FESI_TUNNEL_GROUP = 0x0145,
    TLV_FESI_RING = 0x01A3,
    TLV_FESI_RING_LSP = 0x01A4,
    TLV_FESI_RING_VIRTUAL_NODE = 0x01A5,
    TLV_FESI_RING_NEXT_NODE = 0x01A6,
    TLV_FESI_STATIC_LSP = 0x01A7,
    TLV_FESI_XC_ATTR = 0x0256,
    TLV_FESI_REVERSE_LSP = 0x02E6,
    TLV_FESI_GMPLS_UNI = 0x0329,
    TLV_FESI_SRTE_LABEL_STACK = 0x046B,
    TLV_FESI_SRTE_ILM = 0x0470,
    TLV_FESI_SRH_SID_STACK = 0x062D,
    TLV_FESI_SRH_IID = 0x062E,
    TLV_FESI_SRTP_REMOTE_LABEL = 0x0642,
    TLV_FESI_ASSOCI_TNL_GRP = 0x065B,
    TLV_FESI_BINDING_SID = 0x0762,
    TLV_FESI_IPV6_TUNNEL = 0x07E2,
};

enum FESI_TABLE_ID_E : uint16_t {
    FESI_TABLE_P2P = 10,
    FESI_TABLE_ALL = 25,  // in requests and their answers; it is the type of the all-tables TLV
    FESI_TABLE_P2MP = 69,
};

enum FESI_OPER_E : uint16_t {
    FESI_OPER_CREATE = 0x0100,
    FESI_OPER_UPDATE = 0x0300,
    FESI_OPER_SMOOTH = 0x0400,  // an update sent while the engine is resynchronised
    FESI_OPER_DELETE = 0x0500,
};

namespace fesi {

// Set in ucFlag by a sender whose byte order is not the network's.
inline constexpr uint8_t kFlagByteOrder = 0x04;

inline constexpr uint32_t kNone = 0xFFFFFFFF;

constexpr bool IsTable(uint32_t tableId) { return tableId == FESI_TABLE_P2P || tableId == FESI_TABLE_P2MP; }

enum ReturnCode : uint32_t { kAccepted = 0, kRefused = 2 };
enum ServiceState : uint8_t { kInService = 0, kOutOfService = 1 };
enum TableState : uint8_t { kTableSmoothing = 2, kTableComplete = 3 };
enum Role : uint8_t { kIngress = 1, kTransit = 2, kEgress = 4, kBud = 6 };
enum XcType : uint8_t { kXcP2p = 3, kXcSrTe = 17, kXcSrv6 = 22, kXcP2mp = 32, kXcRing = 0x80 };
enum TunnelType : uint8_t { kTunnelNone = 0, kTunnelTe = 3, kTunnelP2mp = 32, kTunnelSrv6 = 43, kTunnelIpv6 = 53 };

using Ipv6Bytes = std::array<uint8_t, 16>;

// Values of the control TLVs.

struct Instance {
    be32 vrIndex;
    be32 reserved;
};
static_assert(sizeof(Instance) == 8);

struct TableId {
    be16 usTableId;
    be16 reserved;
};
static_assert(sizeof(TableId) == 4);

struct BatchTableState {
    be16 usTableId;
    be16 reserved1;
    be32 vrIndex;
    be32 reserved2[2];
    be32 state;  // TableState
};
static_assert(sizeof(BatchTableState) == 20);

// A request may hold several of these in one TLV.
struct Subscription {
    be32 vrIndex;
    be32 reserved1[2];
    be16 usTableId;
    be16 reserved2;
    be32 uiReturnCode;
};
static_assert(sizeof(Subscription) == 20);

struct SmoothTable {
    be32 vrIndex;
    be32 reserved1[2];
    be16 usTableId;
    be16 reserved2;
};
static_assert(sizeof(SmoothTable) == 16);

// Of the sequence-error TLV and of the all-tables TLV.
struct Sequence {
    be32 uiSequenceNo;
    be16 usMsgType;
    be16 reserved;
};
static_assert(sizeof(Sequence) == 8);

struct Service {
    uint8_t state;  // ServiceState
    uint8_t reserved[3];
};
static_assert(sizeof(Service) == 4);

struct QuickDelete {
    std::array<be32, 21> tableIds;
};
static_assert(sizeof(QuickDelete) == 84);

// The first of the two sub-TLVs of a resource-overrun TLV.
struct Overrun {
    be32 uiVrIndex;
    be32 uiVrfIndex;
    be32 uiNhlfeID;
    be32 uiLspXcIndex;
    uint8_t ucLspXcType;
    uint8_t reserved[3];
};
static_assert(sizeof(Overrun) == 20);

// Fields of the objects. A delete carries only the key.

enum TeFlag : uint8_t {
    kTeTrafficLocked = 0x02,
    kTeAlways = 0x04,
    kTeProtocolUp = 0x08,
    kTeType100 = 0x10,  // mirrors bit 0x100 of the tunnel's type
    kTeType80 = 0x20,   // mirrors bit 0x80
    kTeStatistics = 0x40,
    kTeTunnelFlag1 = 0x80,  // mirrors bit 0x01 of the tunnel's flags
};

enum TeFlag1 : uint8_t {
    kTeServiceUp = 0x01,
    kTeSrTe = 0x02,
    kTeTunnelFlag4 = 0x04,  // mirrors bit 0x04 of the tunnel's flags
    kTeSrv6 = 0x08,
    kTeOutLayer = 0x10,
    kTeOriginal = 0x20,
    kTeSplit = 0x40,
};

inline constexpr uint32_t kTeExtendIfit = 0x01;

enum WorkLsp : uint8_t { kWorkPrimary = 0, kWorkBackup = 1, kWorkBoth = 2 };

struct Tunnel {
    be32 tunnelId;
    uint8_t tunnelType;
    uint8_t teFlag;
    uint8_t workToggle;  // always 0
    uint8_t ucWorkLspFlag;
    be32 lspXcIndex;
    be32 backLspXcIndex;
    be32 reverseXcIndex;
    be32 reserved1;
    be32 trafficPid;
    be32 trafficPeriod;
    be32 wtrTime;
    be32 tnlGrpIndex;
    uint8_t ucTunnelWeight;
    uint8_t reverseFlag;
    uint8_t teFlag1;
    uint8_t priLspFlag;
    be32 reverseSlspNameId;
    be32 reverseIngress;
    be16 reverseTunnelId;
    uint8_t ucTnlOamLmTaps;
    uint8_t reserved2;
    be16 sessionId;
    be16 reserved3;
    be32 ingress;
    be32 egress;
    be32 extendTeFlag;
};
static_assert(sizeof(Tunnel) == 72);

struct TunnelKey {
    be32 tunnelId;
    uint8_t tunnelType;
    uint8_t reserved[3];
};
static_assert(sizeof(TunnelKey) == 8);

struct Ipv6Tunnel {
    be32 tunnelId;
    Ipv6Bytes ingress;
    Ipv6Bytes egress;
    be16 sessionId;
    be16 reverseTunnelId;
    Ipv6Bytes reverseIngress;
};
static_assert(sizeof(Ipv6Tunnel) == 56);

struct ReverseLsp {
    be32 uiRvsLspXcIndex;  // the key
    be32 uiFTunnelId;
};
static_assert(sizeof(ReverseLsp) == 8);

enum IlmFlag : uint8_t { kIlmBidirectional = 0x01, kIlmInactive = 0x02, kIlmStatic = 0x04, kIlmFirmDuct = 0x10 };

struct Ilm {
    be32 lspXcIndex;
    uint8_t xcType;
    uint8_t role;
    uint8_t flags;
    uint8_t reserved1;
    be32 inLabel;
    be32 inIfIndex;
    be32 ringId;
    uint8_t ringDirection;
    uint8_t ringSinkNodeId;
    be16 reserved2;
    be32 uiEgressAddress;
    uint8_t ucInLabelVer;
    uint8_t reserved3[3];
};
static_assert(sizeof(Ilm) == 32);

struct IlmKey {
    be32 lspXcIndex;
    uint8_t xcType;
    uint8_t role;
    be16 reserved;
    be32 inLabel;
};
static_assert(sizeof(IlmKey) == 12);

struct XcAttr {
    be32 uiLspXcIndex;
    uint8_t ucLspXcType;
    uint8_t reserved;
    be16 tunnelId;
    be32 destAddrOrP2mpId;
    be32 tunnelExtId;
};
static_assert(sizeof(XcAttr) == 16);

struct XcAttrKey {
    be32 uiLspXcIndex;
    uint8_t ucLspXcType;
    uint8_t reserved[3];
};
static_assert(sizeof(XcAttrKey) == 8);

enum NhlfeFlag : uint8_t {
    kNhlfeBidirectional = 0x01,
    kNhlfeBackup = 0x02,  // the FRR entry, or a backup detour
    kNhlfeInUse = 0x04,   // traffic has switched to it
    kNhlfeFirmDuct = 0x10,
    kNhlfeDetour = 0x20,
    kNhlfeOverTunnel = 0x40,
    kNhlfeBypass = 0x80,
};

using ClassBandwidths = std::array<be32, 8>;

// The main entry and the FRR entry of an out-segment have the same layout.
struct Nhlfe {
    be32 nhlfeId;
    be32 lspXcIndex;
    uint8_t xcType;
    uint8_t role;
    uint8_t ucRsvpFlag;
    uint8_t tunnelType;
    be32 tunnelId;  // the bypass tunnel, or the one that a static LSP runs over
    be32 outIfIndex;
    be32 outLabel;
    be32 uiNextHop;
    be32 reserved1;
    be32 mainNhlfeId;  // in the FRR entry: the entry that it protects
    be16 mtu;
    be16 reserved2;
    ClassBandwidths bandwidth;
    be32 reserved3[2];
    be32 unusedIndex;  // always kNone
    be32 pir;
    be32 cbs;
    be32 pbs;
    be32 uiRingID;
    be32 uiBackupLabel;
    be32 reserved4;
    uint8_t ucRingDirtFlag;
    uint8_t ucRingSkNodeId;
    uint8_t ttl;
    uint8_t reserved5;
    be32 uiEgressAddress;
    uint8_t ucEntropyLabelCap;
    uint8_t reserved6[3];
};
static_assert(sizeof(Nhlfe) == 120);

// Also the key of an SR-TE label stack. One NHLFE TLV may hold two of these deletes.
struct NhlfeKey {
    be32 nhlfeId;
    be32 lspXcIndex;
    uint8_t xcType;
    uint8_t reserved[3];
};
static_assert(sizeof(NhlfeKey) == 12);

enum LabelFlag : uint16_t {
    kFirstLabelOther = 0x02,  // bits 0 and 1 hold the first label's type: 0, 1, or this
    kLabelIpv6Lsp = 0x04,
    kLabelFastSwitch = 0x08,
};

struct SrTeLabelStack {
    be32 uiNhlfeID;
    be32 uiLspXcIndex;
    uint8_t ucLspXcType;
    uint8_t ucLabelNum;
    be16 usLabelFlag;
    be32 uiCT0;
    be32 uiMtu;
    std::array<be32, 11> labels;
    be32 uiRemoteLabel;
    be32 uiPir;
};
static_assert(sizeof(SrTeLabelStack) == 72);

struct SrTeIlm {
    be32 uiLspXcIndex;
    uint8_t ucLspXcType;
    uint8_t ucLspXcRole;
    be16 reserved1;
    be32 uiInLabel;
    be32 reserved2;
};
static_assert(sizeof(SrTeIlm) == 16);

struct RemoteLabel {
    be32 remoteLabel;
    uint8_t labelType;
    uint8_t reserved1;
    be16 tunnelId;
    be32 ingressLsrId;
    be16 tunnelType;
    be16 reserved2;
    Ipv6Bytes ingressLsrIdIpv6;
};
static_assert(sizeof(RemoteLabel) == 32);

struct RemoteLabelKey {
    be32 remoteLabel;
    uint8_t labelType;
    uint8_t reserved[3];
};
static_assert(sizeof(RemoteLabelKey) == 8);

struct BindingSid {
    be32 uiBindingSid;  // the key
    be32 uiTunnelId;
    uint8_t ucTunnelType;
    uint8_t reserved[3];
};
static_assert(sizeof(BindingSid) == 12);

// The SRv6 twin of the SR-TE label stack.
struct SrhSidStack {
    be32 uiNhlfeID;
    be32 uiLspXcIndex;
    uint8_t ucLspXcType;
    uint8_t ucLabelNum;
    be16 usLabelFlag;  // 1 when the first SID is of type 1
    be32 uiCT0;
    be32 uiMtu;
    std::array<Ipv6Bytes, 10> sids;
};
static_assert(sizeof(SrhSidStack) == 180);

struct SrhIid {
    Ipv6Bytes srhLabel;  // the SID, and the key
    be32 iid;            // the IIDG index where the flag is 1
    uint8_t iidgFlag;
    uint8_t reserved[3];
};
static_assert(sizeof(SrhIid) == 24);

struct SrhIidKey {
    Ipv6Bytes srhLabel;
    be32 reserved;
};
static_assert(sizeof(SrhIidKey) == 20);

struct TunnelGroup {
    be32 uiTunnelGroupIndex;  // the key
    be32 workingFTunnelId;
    be32 protectionFTunnelId;
    be32 uiApsInstIndex;
    uint8_t workingTunnelType;
    uint8_t protectionTunnelType;
    uint8_t workTnlFlag;  // 1: the protection tunnel carries the traffic
    uint8_t reserved;
};
static_assert(sizeof(TunnelGroup) == 20);

struct AssociatedTunnelKey {
    be32 uiOriginalFtid;
    be32 uiSplitFtid;
};
static_assert(sizeof(AssociatedTunnelKey) == 8);

struct AssociatedTunnel {
    AssociatedTunnelKey key;
    uint8_t isOriginal;
    uint8_t reserved[3];
};
static_assert(sizeof(AssociatedTunnel) == 12);

// The P2MP table's objects. Every one names the tree that the engine replicates on by its PMO id.

struct P2mpTunnel {
    be32 tunnelId;
    uint8_t tunnelType;
    uint8_t teFlag;
    uint8_t workToggle;  // always 0
    uint8_t ucWorkLspFlag;
    be32 lspXcIndex;
    be32 backLspXcIndex;
    uint8_t reserved[12];
};
static_assert(sizeof(P2mpTunnel) == 28);

enum P2mpIlmFlag : uint8_t { kP2mpIlmBidirectional = 0x01, kP2mpIlmInactive = 0x02 };

struct P2mpIlm {
    be32 lspXcIndex;
    uint8_t xcType;
    uint8_t role;
    uint8_t ucRsvpFlag;
    uint8_t budFlag;  // 1 when this node is a bud
    be32 inLabel;
    std::array<be32, 3> pmoIds;  // the first names the tree; the others are always kNone
    be16 reserved1;
    uint8_t ucInLabelVer;
    uint8_t reserved2;
};
static_assert(sizeof(P2mpIlm) == 28);

// The main entry and the FRR entry of a branch have the same layout.
struct P2mpNhlfe {
    be32 nhlfeId;
    be32 lspXcIndex;
    be32 frrNhlfeId;  // in the main entry: its FRR entry, if any
    uint8_t xcType;
    uint8_t role;  // egress and bud go as transit
    uint8_t ucRsvpFlag;
    uint8_t tunnelType;
    be32 bypassTunnelId;
    be32 outIfIndex;
    be32 outLabel;
    be32 uiNextHop;
    be32 reserved1;
    be32 mainNhlfeId;  // in the FRR entry: the entry that it protects
    be16 mtu;
    be16 reserved2;
    ClassBandwidths bandwidth;
    be32 pmoId;
    be32 unusedIndex;  // always kNone
    uint8_t reserved3[8];
};
static_assert(sizeof(P2mpNhlfe) == 92);

// The P2MP FRR entry's tunnel type.
inline constexpr uint8_t kP2mpFrrTunnelType = 3;

struct GmplsUni {
    be32 uiGmplsUniIf;  // the key
    be32 uiPhyIfIndex;
    be32 uiSwtichType;
    be32 uiLabel;
};
static_assert(sizeof(GmplsUni) == 16);

struct StaticLsp {
    be32 uiLspNameId;  // the key
    be32 uiXcIndex;
    be32 uiRvsXcindex;
    uint8_t ucLoopback;
    uint8_t reserved;
    be16 sessionId;
    be32 ingress;
    be32 egress;
};
static_assert(sizeof(StaticLsp) == 24);

// A protection ring, with the node ids of its map in order.
inline constexpr size_t kRingMapSize = 32;
struct Ring {
    be32 RingID;  // the key
    be32 ApsIndex;
    be32 EastOutIfIndex;
    be32 EastNextHop;
    be32 WestOutIfIndex;
    be32 WestNextHop;
    be32 RingCir;
    be32 RingPir;
    be32 RingCbs;
    be32 RingPbs;
    uint8_t EastSwitchResult;
    uint8_t WestSwitchResult;
    uint8_t LocalNodeID;
    uint8_t ProtectMode;
    uint8_t WorkingExp;
    uint8_t ProtectionExp;
    uint8_t reserved[5];
    uint8_t ucRealNodeNumber;
    uint8_t RingMap[kRingMapSize];
};
static_assert(sizeof(Ring) == 84);

// The cross-connects of the four ring LSPs that end at one sink node.
struct RingLsp {
    be32 RingID;  // with the sink node, the key
    uint8_t RingSinkNodeID;
    uint8_t reserved[3];
    be32 EastWorkLspXcIndex;
    be32 EastProtLspXcIndex;
    be32 WestWorkLspXcIndex;
    be32 WestProtLspXcIndex;
};
static_assert(sizeof(RingLsp) == 24);

struct RingVirtualNode {
    be32 RingID;  // with the virtual node, the key
    be32 uiDestRingID;
    uint8_t VirtualNodeID;
    uint8_t JointNodeID1;
    uint8_t JointNodeID2;
    uint8_t ucLocalNodeID;
};
static_assert(sizeof(RingVirtualNode) == 12);

struct RingNextNode {
    be32 RingID;  // with the direction, the key
    uint8_t RingDirect;
    uint8_t NextNodeID;
    be16 reserved;
};
static_assert(sizeof(RingNextNode) == 8);

// The deletes of the sink node, virtual node and next node name the ring and one byte; that of the ring its id.
struct RingMemberKey {
    be32 RingID;
    uint8_t member;  // the sink node, the virtual node or the direction
    uint8_t reserved[3];
};
static_assert(sizeof(RingMemberKey) == 8);

// Sizes, for the packers' checks of their room.

template <class Value>
inline constexpr size_t kControlMsgSize = sizeof(FESI_MSG_HEADER_S) + sizeof(TlvHeader) + sizeof(Value);

// The header and the instance TLV, behind which the objects begin.
inline constexpr size_t kObjectsOffset = kControlMsgSize<Instance>;

template <class Fields>
inline constexpr size_t kObjectTlvSize = sizeof(FESI_L2_BODY_S) + sizeof(Fields);

template <class Fields>
inline constexpr size_t kObjectMsgSize = kObjectsOffset + kObjectTlvSize<Fields>;

// An NHLFE with its FRR NHLFE.
inline constexpr size_t kProtectedNhlfeSize = 2 * kObjectTlvSize<Nhlfe>;

inline constexpr size_t kGmplsUniTlvSize = 24;
inline constexpr size_t kP2mpTunnelTlvSize = 36;
inline constexpr size_t kP2mpIlmTlvSize = 36;

}  // namespace fesi
