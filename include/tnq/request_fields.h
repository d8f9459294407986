// The blocks that a request record and a control block have in common. A decoder fills them, and
// tunnel or LSP control copies them whole or takes them over.
#pragma once

#include "tnq/keys.h"
#include "zok/avl.h"
#include "zok/zok.h"

// ---- Of an LSP ----

inline constexpr size_t TNQ_CLASS_TYPE_COUNT = 8;

// The option vectors of RSVP's STYLE object.
enum class ResvStyle : uint8_t { None = 0, FixedFilter = 10, SharedExplicit = 18 };

struct TNQ_LSP_BW_INFO_S {
    ResvStyle ucResvStyle;
    uint8_t ucLspSetupPriority;
    uint8_t ucLspHoldingPriority;
    uint8_t ucBwBitmap;  // bit k: class type k has a bandwidth
    std::array<uint32_t, TNQ_CLASS_TYPE_COUNT> auiBwStart;
    uint32_t uiExcludeAny;
    uint32_t uiIncludeAny;
    uint32_t uiIncludeAll;
    uint32_t uiPir;
    uint32_t uiCbs;
    uint32_t uiPbs;

    bool HasClassType(size_t classType) const { return (ucBwBitmap >> classType & 1) != 0; }
};

inline bool TNQ_NeedCheckColor(const TNQ_LSP_BW_INFO_S& bw) {
    return (bw.uiExcludeAny | bw.uiIncludeAny | bw.uiIncludeAll) != 0;
}

inline bool TNQ_NeedApplyBw(const TNQ_LSP_BW_INFO_S& bw) {
    for (size_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        if (bw.HasClassType(classType) && bw.auiBwStart[classType] != 0) return true;
    }
    return false;
}

// An extended label is a label with the label agent's version of it in the top byte.
constexpr uint32_t TNQ_GetLabelValue(uint32_t extLabel) { return extLabel & 0xFFFFFF; }
constexpr uint32_t TNQ_GetLabelVer(uint32_t extLabel) { return extLabel >> 24; }
constexpr uint32_t TNQ_GetExtLabel(uint32_t label, uint32_t version) { return (version << 24) + label; }

// Bits of an out-segment's detour flag (one-to-one protection).
enum DetourFlagBit : uint8_t {
    TNQ_DETOUR_FLAG_PROTECTED = 0x1,
    TNQ_DETOUR_FLAG_DETOUR = 0x2,
    TNQ_DETOUR_FLAG_IN_USE = 0x4
};

inline constexpr size_t TNQ_MAX_SRTE_LABELS = 11;

struct SrTeLabel {
    uint32_t uiLabel;
    uint8_t ucLabelType;

    bool operator==(const SrTeLabel&) const = default;
};

struct TNQ_SRTE_LABEL_STACK_S {
    uint8_t ucLabelNum;
    uint8_t isLabelDown;  // from a backup only, as is the index
    uint32_t stackIndex;
    std::array<SrTeLabel, TNQ_MAX_SRTE_LABELS> labels;
};

inline constexpr size_t TNQ_MAX_SIDS = 10;

struct Srv6Sid {
    Ipv6Addr sid;
    uint8_t ucSidType;

    bool operator==(const Srv6Sid&) const = default;
};

struct TNQ_SID_STACK_S {
    uint8_t ucSidNum;
    uint32_t stackIndex;  // from a backup only
    std::array<Srv6Sid, TNQ_MAX_SIDS> sids;
};

enum class RingBackupLabelState : uint8_t { None = 0, Granted = 1, Requested = 2 };

// Where an LSP enters and leaves a protection ring.
struct TNQ_LSP_RING_INFO_S {
    uint32_t EnterRingId;
    uint8_t EnterSinkNodeId;
    RingBackupLabelState BackupLabelState;
    uint8_t QuitSrcNodeId;
    uint32_t EnterRingDirect;
    uint32_t BackupLabel;  // none unless IsGiven()
    uint32_t RingBwCt0;
    uint32_t QuitRingId;
    uint32_t QuitRingDirect;
};

// The list owns its ids.
struct TNQ_SRLG_LIST_S {
    uint8_t ucSrlgNum;
    uint32_t* ids;
};

struct TNQ_LSP_CB_S;

// A leaf of a P2MP LSP. It is born in a request's leaf tree and moves from there into the LSP's.
struct TNQ_LEAF_CB_S {
    TreeLink link;
    TNQ_LEAF_KEY_S key;
    TNQ_LSP_CB_S* owner;  // null while it is the request's
    uint32_t BackupVerNum;
    uint32_t SmoothVerNum;
    uint32_t LeafUpTime;  // seconds of the system clock
    uint8_t AgingState;
};
using LeafTree = Tree<&TNQ_LEAF_CB_S::link, &TNQ_LEAF_CB_S::key, TNQ_CompareLeafKey>;

// The CRC error rate, Coefficient * 10^-Power, that one router of an LSP's path has reported.
struct CrcRouterEntry {
    TreeLink link;
    uint32_t uiLsrId;
    uint8_t Coefficient;
    uint8_t Power;
    uint8_t ucCrcErrType;
    uint8_t stateFlag;
};
using CrcRouterTree = Tree<&CrcRouterEntry::link, &CrcRouterEntry::uiLsrId>;

enum TNQ_SELFPING_STATUS_E : uint8_t {
    TNQ_SELFPING_STATUS_NONE = 0,
    TNQ_SELFPING_STATUS_CHECKING = 1,
    TNQ_SELFPING_STATUS_SUCCESS = 2,
    TNQ_SELFPING_STATUS_TIMEOUT = 3,
    TNQ_SELFPING_STATUS_FAILED = 4,
};

struct TNQ_SELFPING_SESSION_ID_S {
    uint16_t lspId;
    uint16_t tunnelId;
    uint32_t random;
};

struct TNQ_SELFPING_INFO_S {
    TNQ_SELFPING_STATUS_E status;
    uint32_t duration;  // seconds
    ZOK_SYSTIME_S startTime;
    ZOK_SYSTIME_S endTime;
    uint32_t receiveCount;
    uint32_t sendCount;
};

// ---- Of a tunnel ----

struct SelfPingRequest {
    uint8_t ucSelfPingCap;
    uint32_t uiSelfPingDuration;
};

// For a tunnel's LSPs, or for the tunnel itself, which has no option and no CRC flag.
struct BfdParameters {
    uint32_t uiTx;
    uint32_t uiRx;
    uint32_t uiDetectMulti;
    uint32_t uiDetectMode;
    uint8_t OneArm;
    uint8_t BFDOption;
    uint8_t Sem;  // seamless BFD
    uint8_t Crcflag;

    bool operator==(const BfdParameters&) const = default;
};

inline constexpr uint8_t TNQ_P2MP_BFD_ENABLED = 0x01;

struct P2mpBfdParameters {
    uint8_t ucType;
    uint8_t flags;
    uint32_t uiTx;
    uint32_t uiRx;
    uint32_t uiDetectMulti;
    uint32_t uiDetectMode;

    bool operator==(const P2mpBfdParameters&) const = default;
};

struct OamParameters {
    uint8_t OamType;
    uint8_t OamReqMode;
    uint8_t OamAisEnable;
    uint8_t OamServiceType;
    uint32_t OamBackwardTnlNameID;

    bool operator==(const OamParameters&) const = default;
};

// The tunnel that runs the other way; its LSPs are a separate array of ReverseLspEntry.
struct ReverseLspParameters {
    TNQ_TUNNEL_KEY_S stReverseTunnelKey;
    uint16_t usReverseLspCount;
    uint8_t ucReverseLspIpv4Flag;
};

struct ReverseLspEntry {
    uint16_t LspId;
    ReverseLspRole LspRole;
};

struct LspCrcInfo {
    SlotRole LspRole;
    uint8_t LspCrcState;
    uint8_t ReverseLspCrcCoe;
    uint8_t ReverseLspCrcPow;
};

enum class TunnelState : uint8_t { None = 0, Up = 1, Down = 2 };

// A tunnel's slots in the order of every array of them.
enum SlotIndex : uint8_t { TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY, TNQ_SLOT_PRIMARY_MBB, TNQ_SLOT_SECONDARY_MBB };
inline constexpr size_t TNQ_SLOT_COUNT = 4;
inline constexpr std::array<SlotRole, TNQ_SLOT_COUNT> TNQ_SLOT_ROLES = {
    IF_TNQI_LSP_ROLE_PRIMARY, IF_TNQI_LSP_ROLE_SECONDARY, IF_TNQI_LSP_ROLE_PRIMARY_MBB, IF_TNQI_LSP_ROLE_SECONDARY_MBB};

// A role that names no slot falls into the last one.
constexpr SlotIndex SlotOfRole(SlotRole role) {
    switch (role) {
        case IF_TNQI_LSP_ROLE_PRIMARY: return TNQ_SLOT_PRIMARY;
        case IF_TNQI_LSP_ROLE_SECONDARY: return TNQ_SLOT_SECONDARY;
        case IF_TNQI_LSP_ROLE_PRIMARY_MBB: return TNQ_SLOT_PRIMARY_MBB;
        default: return TNQ_SLOT_SECONDARY_MBB;
    }
}
