// The request records. Whatever asks for a change of a tunnel or a cross-connect is first put into one
// of these: a client's message, the master's backup, a stored record, a static LSP. A record is
// zeroed, lives on its handler's stack for one request, and holds the fields of all those sources, so
// most stay zero in any one use. A key holds its IPv6 form itself.
#pragma once

#include "tnq/request_fields.h"

// The code with which a client's request is answered.
enum class AnswerCode : uint8_t {
    None = 0,
    Success = 1,
    Failed = 2,
    Preempted = 3,
    InvalidData = 4,
    Unavailable = 7,  // a server is missing or has refused, or the backup database is still recovering
    InvalidLsp = 13,
    NoLabel = 14,  // the data link of a GMPLS LSP has none free; the answer suggests one
    NoTunnel = 53,
    OtherInstance = 54,  // the LSP belongs to another RSVP instance
    ColorCheckFailed = 66,
    StyleCheckFailed = 67,
    WrongBindIf = 69,
    ResourceRefused = 70,  // to the static LSP manager, as is the next
    ResourceGranted = 71,
};

// ---- Tunnels ----

// Bits of ucPresentFlags.
enum TunnelPart : uint8_t {
    TNQ_TNNL_FLAG_BFD_INFO = 0x01,
    TNQ_TNNL_FLAG_HSB_LSP_INFO = 0x02,
    TNQ_TNNL_FLAG_REVERSE_LSP_INFO = 0x08,
    TNQ_TNNL_FLAG_OAM_INFO = 0x10,
    TNQ_TNNL_FLAG_P2MP_BFD_INFO = 0x20,
    TNQ_TNNL_FLAG_TUNNEL_BFD_INFO = 0x40,
};

// The ucMsgType of a tunnel record that comes from a smoothing batch.
inline constexpr uint8_t TNQ_TNNL_MSG_SMOOTH = 17;

// What TEM says about the LSP in one slot.
struct TNQ_HSB_LSP_INFO_S {
    uint8_t ucCurBfdMode;
    uint8_t ucInitDown;
    uint8_t ucLspSlotFlag;  // FRR is in use
    uint8_t ucWorkingFlag;
    SlotRole ucLspRole;
    uint16_t usLspId;
};

struct TunnelMetricInfo {
    uint32_t uiAbsoluteMetric;
    uint8_t ucInheritIgpFlag;
};

// Owns pReverseLspEntry and the SRLG ids: see TNQ_FreeCommonLspTunnelMsg.
struct TNQ_COMMON_LSP_TUNNEL_MSG_S {
    uint8_t ucMsgType;
    uint32_t uiTransNum;
    TNQ_TUNNEL_KEY_S stTunnelKey;
    uint32_t uiStId;
    uint32_t uiFtid;  // none unless IsGiven()
    uint32_t uiTnnlMtu;
    uint32_t uiWtrTimeValue;
    uint32_t uiTrafficPeriod;
    uint32_t uiTnlIfIndex;
    uint32_t uiAttributeFlag;
    uint16_t usTunnelType;  // TunnelTypeBit
    TunnelState ucTunnelStatus;
    NodeRole ucLsrRole;
    uint8_t ucPresentFlags;  // TunnelPart
    uint8_t ucTunnelFlag;
    uint8_t ucTunnelWeight;
    uint8_t ucTrafficLock;
    uint8_t ucLspProtectType;
    uint8_t ucTunnelProtState;
    uint8_t ucTnlSigProt;
    uint8_t ucPriLspFlag;
    uint8_t ucIsDegradedDown;
    uint8_t ucTnlOutLayerFlag;
    uint8_t ucIfitFlag;
    TunnelMetricInfo metric;

    // By SlotIndex.
    uint8_t ucHsbLspMask;  // bit k: slot k was given
    std::array<TNQ_HSB_LSP_INFO_S, TNQ_SLOT_COUNT> astHsbLspInfo;
    std::array<TNQ_LSP_KEY_S, TNQ_SLOT_COUNT> astHsbLspKey;
    std::array<TNQ_SRLG_LIST_S, TNQ_SLOT_COUNT> astSrlg;
    std::array<LspCrcInfo, 2> astLspCrcInfo;
    std::array<uint8_t, 2> aucBfdWtr;

    BfdParameters stBfdInfo;
    BfdParameters stTunnelBfdInfo;
    P2mpBfdParameters stP2mpTeBfdInfo;
    OamParameters stOamInfo;
    SelfPingRequest selfPing;
    uint8_t ucBfd4TunnelReqMode;
    uint8_t ucTnlOamLmTaps;
    uint8_t ucTunnelCrcState;
    uint8_t ucCrcEnableFlag;

    ReverseLspParameters reverse;
    ReverseLspEntry* pReverseLspEntry;  // reverse.usReverseLspCount of them, or null

    uint32_t uiSlspNameId;
    uint32_t uiReverseSlspNameId;
    uint16_t usSlspTnnlType;

    uint32_t uiGmplsBindIfIndex;
    uint8_t ucGmplsBindIfPhyType;

    // SR-TE
    uint32_t uiRemoteLabel;
    uint32_t uiCt0Bandwidth;
    uint32_t uiSrTePir;
    uint32_t uiBindingSid;
    uint32_t uiReverseBindingSid;
    uint32_t uiReverseLabel;
    uint32_t uiColor;
    uint8_t ucColorEnable;

    bool Has(TunnelPart part) const { return (ucPresentFlags & part) != 0; }

    // Before an update is decoded, so that a slot which TEM leaves out still names itself.
    void PresetSlotRoles() {
        for (size_t slot = 0; slot < TNQ_SLOT_COUNT; ++slot) astHsbLspInfo[slot].ucLspRole = TNQ_SLOT_ROLES[slot];
    }
};

struct TNQ_DEL_TUNNEL_MSG_S {
    TNQ_TUNNEL_KEY_S stTunnelKey;
};

// What went wrong with a tunnel's update, for TEM.
struct TNQ_TNNL_UPD_ERR_S {
    std::array<uint16_t, TNQ_SLOT_COUNT> lspIds;  // by SlotIndex: the id that named no LSP, or 0
    AnswerCode errorCode;
};
using TNQ_TNL_ERR_INFO_S = TNQ_TNNL_UPD_ERR_S;

// ---- Groups of tunnels ----

struct TNQ_TNLGRP_MSG_S {
    uint8_t ucMsgType;
    uint32_t uiTunnelGroupIndex;
    uint32_t uiApsInstIndex;
    uint32_t uiWorkingFtId;
    uint32_t uiProtectionFtId;
    uint8_t ucSwitchResult;
};

struct TNQ_ASSO_TNLGRP_MSG_S {
    uint8_t ucMsgType;
    uint32_t uiOriginalFtid;
    uint32_t uiSplitFtid;  // the original's own when the record is about that tunnel
    uint8_t ucBackupType;
    uint32_t uiWtr;
};

// ---- Cross-connects ----

// Bits of uiPresentFlags.
enum LspPart : uint32_t {
    TNQ_TLV_FLAG_FRR_INFO = 0x1,
    TNQ_TLV_FLAG_IN_SEG = 0x2,
    TNQ_TLV_FLAG_OUT_SEG = 0x4,
    TNQ_TLV_FLAG_BW_INFO = 0x8,
    TNQ_TLV_FLAG_LSP_KEY = 0x10,
    TNQ_TLV_FLAG_SUB_LSP_KEY = 0x20,
    TNQ_TLV_FLAG_RVS_IN_SEG = 0x40,
    TNQ_TLV_FLAG_RVS_OUT_SEG = 0x80,
    TNQ_TLV_FLAG_LEAF = 0x100,
    TNQ_TLV_FLAG_CRC_ROUTER = 0x200,
    TNQ_TLV_FLAG_RING_INFO = 0x800,
    TNQ_TLV_FLAG_LABEL_STACK = 0x1000,
    TNQ_TLV_FLAG_STICK_LABEL = 0x2000,
    TNQ_TLV_FLAG_SID_STACK = 0x4000,
    TNQ_TLV_FLAG_SELFPING = 0x8000,
};

// The two sides of a bidirectional LSP. Any value but Reverse means forward.
enum class SegDirection : uint8_t { Forward = 0, Reverse = 1 };

// In ucInsegmentFlag.
inline constexpr uint8_t TNQ_INSEG_FLAG_INACTIVE = 0x1;

struct InSegRequest {
    uint32_t uiInIfIndex;
    Ipv4Addr stPrevHopAddr;
    uint32_t uiInLabel;  // TNQ_INVALID_LABEL asks for one
    SegDirection ucInDirection;
    uint8_t ucInsegmentFlag;
    uint8_t FirmDuctEnable;
    uint8_t InLabelVer;
    uint32_t InSegIndex;  // from a backup
    uint32_t teLinkId;    // GMPLS

    TNQ_IN_SEG_KEY_S Key() const { return {uiInLabel, uiInIfIndex, stPrevHopAddr}; }
    bool IsInactive() const { return (ucInsegmentFlag & TNQ_INSEG_FLAG_INACTIVE) != 0; }
};

// An out-segment's affinities are those of the request's bandwidth block.
struct OutSegRequest {
    uint32_t uiOutIfIndex;
    Ipv4Addr stNextHop;
    uint32_t uiOutLabel;
    uint32_t uiMtu;
    SegDirection ucOutDirection;
    uint8_t ucOutSegFlag;  // DetourFlagBit
    uint8_t FirmDuctEnable;
    uint8_t Ttl;
    uint32_t OutSegIndex;  // from a backup
    uint32_t CfgOutSegId;  // static LSPs

    TNQ_OUT_SEG_KEY_S Key() const { return {uiOutLabel, uiOutIfIndex, stNextHop}; }
};

// A backup carries any number of an LSP's segments, each with the state that it has on the master.
struct InSegBackup {
    TreeLink link;
    InSegRequest seg;
    uint8_t ActiveFlag;
    uint8_t RvsFlag;

    static TNQ_IN_SEG_KEY_S KeyOf(const InSegBackup& entry) { return entry.seg.Key(); }
};
using InSegBackupTree = Tree<&InSegBackup::link, &InSegBackup::KeyOf, TNQ_CompareTnqiInSegKey>;

struct OutSegBackup {
    TreeLink link;
    OutSegRequest seg;
    uint8_t RvsFlag;
    uint8_t BwState;
    uint8_t softPreemptFlag;
    uint8_t FrrSwitched;
    uint8_t IsNeedDelayDownLoad;
    uint32_t FRROutSegIndex;  // TNQ_INVALID_INDEX without an FRR part
    uint32_t ByPassTnnlFtId;
    uint32_t MpLabel;

    static TNQ_OUT_SEG_KEY_S KeyOf(const OutSegBackup& entry) { return entry.seg.Key(); }
};
using OutSegBackupTree = Tree<&OutSegBackup::link, &OutSegBackup::KeyOf, TNQ_CompareTnqiOutSegKey>;

struct GmplsRequest {
    uint32_t DataLinkOutIfIndex;
    uint32_t DataLinkInIfIndex;
    TNQ_SRLG_LIST_S srlg;  // from a backup
    uint8_t ucSwitchingType;
    uint32_t uiSuggestedLabel;  // 0 for none
};

// What TEM asks of the static LSP manager when it binds a static LSP to a TE tunnel, or lifts the binding.
struct TNQ_SLSPM_REQ_NODE_IMAGE_S {
    uint32_t tnlNameId;
    uint32_t lspNameId;
    uint32_t requestNumber;  // echoed in the answer to an addition; 0 in a deletion
    uint32_t shutdownState;
};

// The same in TEM's smoothing, which has no request number.
struct TNQ_SLSPM_BATCH_REQ_NODE_IMAGE_S {
    uint32_t tnlNameId;
    uint32_t lspNameId;
    uint32_t shutdownState;
};

// What a client's deletion of P2MP leaves names: the LSP and, in its own tree, the leaves.
struct TNQ_DEL_P2MP_LSP_INFO_S {
    TNQ_LSP_KEY_S stLspKey;
    LeafTree stLeafTree;
};

// Owns what is in its trees, and the SRLG ids: see TNQ_FreeCommonLspMsg.
struct TNQ_COMMON_LSP_MSG_S {
    uint8_t ucMsgType;  // MSG_TNQI_RESERVE_LSP_XC or MSG_TNQI_CONNECT_LSP_XC
    uint32_t uiClientPid;
    uint32_t rsvpInstancePid;  // the LSP's owner as the answer names it, where that is not the client
    uint32_t uiTransNum;
    uint32_t uiPresentFlags;  // LspPart
    uint16_t usLspKind;       // LspTypeBit
    NodeRole ucLsrRole;
    uint8_t ucLspSupportCrc;
    TNQ_LSP_KEY_S stLspKey;
    TNQ_P2MP_SUB_LSP_KEY_S stSubLspKey;
    InSegRequest in;
    OutSegRequest out;
    InSegRequest reverseIn;
    OutSegRequest reverseOut;
    TNQ_LSP_BW_INFO_S stBwInfo;
    uint32_t uiAttributeFlag;
    LeafTree stLeafTree;
    GmplsRequest gmpls;

    // SR-TE and SRv6
    SlotRole ucSrTeLspRole;
    uint8_t ucSrTeBfdMode;
    uint8_t ucWorkingFlag;
    uint8_t ucLocalAllocFlag;
    uint16_t usLspId;
    uint32_t uiStickLabel;
    uint32_t uiPlspId;
    TNQ_SRTE_LABEL_STACK_S stSrTeLabelStack;
    TNQ_SID_STACK_S stSidStack;

    // Static and ring LSPs
    TNQ_LSP_RING_INFO_S ring;
    uint32_t TnlBwCt0;
    uint8_t bypassFlag;

    SelfPingRequest selfPing;
    SelfPingRequest smoothSelfPing;
    TNQ_SELFPING_SESSION_ID_S selfPingSession;
    TNQ_SELFPING_INFO_S selfPingInfo;

    // From a backup only
    uint32_t LspXcIndex;
    uint32_t BackupLabelLspXcIndex;
    uint8_t GfdLspState;
    uint8_t FinalEntropyLabelCap;
    uint8_t initDownFlag;
    InSegBackupTree inSegments;
    OutSegBackupTree outSegments;
    std::array<CrcRouterTree, 2> crcRouters;  // of CRC error types 1 and 2

    bool Has(LspPart part) const { return (uiPresentFlags & part) != 0; }
};

// Bits of ucReleaseFlag.
enum ReleasePart : uint8_t {
    TNQ_REL_FLAG_IN_SEG = 0x01,
    TNQ_REL_FLAG_OUT_SEG = 0x02,
    TNQ_REL_FLAG_RVS_IN_SEG = 0x08,
    TNQ_REL_FLAG_RVS_OUT_SEG = 0x10,
    TNQ_REL_FLAG_BW_ONLY = 0x20,      // of the out-segment, which stays
    TNQ_REL_FLAG_LABEL_STACK = 0x40,  // between the boards only, as is the next
    TNQ_REL_FLAG_SID_STACK = 0x80,
};

struct TNQ_REL_LSP_MSG_S {
    uint32_t uiClientPid;
    uint8_t ucReleaseFlag;  // ReleasePart
    NodeRole ucLsrRole;
    uint16_t usLspKind;  // static and ring LSPs
    TNQ_LSP_KEY_S stLspKey;
    InSegRequest stRelInSeg;
    OutSegRequest stRelOutSeg;
    InSegRequest reverseIn;
    OutSegRequest reverseOut;

    // Between the boards a release names its segments by index, and the standby answers it.
    uint8_t ucMsgType;
    uint32_t uiTransNum;
    AnswerCode retCode;
    uint32_t LspXcIndex;
    uint32_t InSegIndex;
    uint32_t OutSegIndex;

    bool Has(ReleasePart part) const { return (ucReleaseFlag & part) != 0; }
};

enum class FrrAction : uint8_t {
    None = 0,
    Bind = 1,
    Unbind = 2,
    Switch = 3,
    Rebind = 4,  // this and the next are taken as Bind
    Update = 5,
    Switched = 6,  // in smoothing only: the switch took place earlier
};

struct TNQ_FRR_LSP_MSG_S {
    TNQ_LSP_KEY_S stLspKey;
    TNQ_TUNNEL_KEY_S stBypassTunnelKey;
    Ipv4Addr uiProtecetedNexthop;
    uint32_t uiProtecetedIfIndex;
    uint32_t uiProtectedLabel;
    uint32_t uiMpLabel;
    FrrAction ucFrrStatus;

    TNQ_OUT_SEG_KEY_S ProtectedKey() const { return {uiProtectedLabel, uiProtecetedIfIndex, uiProtecetedNexthop}; }
};

// Each frees what the record still owns and touches nothing else, so it may be called twice.
void TNQ_FreeCommonLspTunnelMsg(TNQ_COMMON_LSP_TUNNEL_MSG_S& request);
void TNQ_FreeCommonLspMsg(TNQ_COMMON_LSP_MSG_S& request);
