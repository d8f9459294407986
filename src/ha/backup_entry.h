// What waits on the channel between the boards. An entry holds the key of an object and never its state,
// which is looked up when the entry is packed; so a burst of changes to one object is sent once.
#pragma once

#include "ha/backup_codec.h"
#include "tnq/channel.h"

// ---- Operation words ----

constexpr uint32_t RealTimeOper(uint16_t tlvType) { return MakeOper(MSG_TNQHAI_REAL_UPDATE, tlvType); }
constexpr uint32_t SyncOper(uint16_t tlvType) { return MakeOper(MSG_TNQHAI_REAL_UPDATE_SYNC, tlvType); }
constexpr uint32_t SyncAnswerOper(uint16_t tlvType) { return MakeAnswerOper(MSG_TNQHAI_REAL_UPDATE_SYNC, tlvType); }

enum BackupOper : uint32_t {
    // Sent once and not answered.
    TNQ_RB_UPDATE_TUNNEL = RealTimeOper(TLV_TNQ_HAI_TNL_INFO),
    TNQ_RB_DEL_TUNNEL = RealTimeOper(TLV_TNQHAI_DEL_TNL_INFO),
    TNQ_RB_UPDATE_LSP = RealTimeOper(TLV_TNQHAI_LSP_INFO),
    TNQ_RB_REL_LSP_NO_REPLY = RealTimeOper(TLV_TNQHAI_REL_LSP_INFO),
    TNQ_RB_DEL_LEAF = RealTimeOper(TLV_TNQHAI_DEL_LEAF_INFO),
    TNQ_RB_SRTE_LSP_DOWN = RealTimeOper(TLV_TNQHAI_SRTE_LSP_DOWN),
    TNQ_RB_UPDATE_IFCB = RealTimeOper(TLV_TNQHAI_IFCB_INFO),
    TNQ_RB_UPDATE_TNLGRP = RealTimeOper(TLV_TNQHAI_TNLGRP_INFO),
    TNQ_RB_DEL_TNLGRP = RealTimeOper(TLV_TNQHAI_DEL_TNLGRP_INFO),
    TNQ_RB_UPDATE_ASSOCI_TNLGRP = RealTimeOper(TLV_TNQHAI_ASSOCI_TNLGRP_INFO),
    TNQ_RB_DEL_ASSOCI_TNLGRP = RealTimeOper(TLV_TNQHAI_DEL_ASSOCI_TNLGRP_INFO),
    TNQ_RB_UPDATE_BISLSP_REQ = RealTimeOper(TLV_TNQHAI_BISLSP_REQ_NODE),
    TNQ_RB_DEL_BISLSP_REQ = RealTimeOper(TLV_TNQHAI_DEL_BISLSP_REQ_NODE),
    TNQ_RB_UPDATE_BISLSP = RealTimeOper(TLV_TNQHAI_BISLSP_INFO),
    TNQ_RB_UPDATE_STATIC_CRLSP = RealTimeOper(TLV_TNQHAI_STATICCRLSP_INFO),
    TNQ_RB_UPDATE_RING_APS = RealTimeOper(ENUM_TLV_T_TNQ_HAI_RING_APS_INFO),
    TNQ_RB_UPDATE_RING_OAM = RealTimeOper(ENUM_TLV_T_TNQ_HAI_RING_OAM_INFO),
    TNQ_RB_UPDATE_RING_BW = RealTimeOper(TLV_TNQHAI_RING_BW_INFO),
    TNQ_RB_UPDATE_EGRESS_OAM = RealTimeOper(TLV_TNQHAI_EGRESS_OAM),
    TNQ_RB_DEL_EGRESS_OAM = RealTimeOper(TLV_TNQHAI_DEL_EGRESS_OAM),
    TNQ_RB_UPDATE_DATALINK_RES = RealTimeOper(TLV_TNQHAI_DATALINK_RES),
    TNQ_RB_DEL_DATALINK_RES = RealTimeOper(TLV_TNQHAI_DEL_DATALINK_RES),
    TNQ_RB_UPDATE_STICK_LABEL = RealTimeOper(TLV_TNQHAI_SRTE_STICKLABELSTACK),
    TNQ_RB_UPDATE_SRH_IID = RealTimeOper(TLV_TNQHAI_SRH_IID_INFO),
    TNQ_RB_DEL_SRH_IID = RealTimeOper(TLV_TNQHAI_DEL_SRH_IID_INFO),
    TNQ_RB_UPDATE_BINDING_SID = RealTimeOper(TLV_TNQHAI_UPD_BINDINGSID_INFO),
    TNQ_RB_ATTACH_SOCKET = RealTimeOper(TLV_TNQHAI_SOCKET_ATTACH),

    // Releases, resent until the standby answers.
    TNQ_RB_REL_BANDWIDTH = SyncOper(TLV_TNQHAI_LSP_INFO),
    TNQ_RB_REL_LSP = SyncOper(TLV_TNQHAI_REL_LSP_INFO),
    TNQ_RB_REL_BINDING_SID = SyncOper(TLV_TNQHAI_DEL_BINDINGSID_INFO),
    TNQ_RB_REL_STICK_LABEL = SyncOper(TLV_TNQHAI_DEL_STICKLABEL_INFO),
    TNQ_RB_DETACH_SOCKET = SyncOper(TLV_TNQHAI_SOCKET_DETACH),

    // The batch and what steers it. The answer to one of these is its word with QWIXT_OPER_ANSWER.
    TNQ_BB_UPDATE = MakeOper(MSG_TNQHAI_BATCH_UPDATE),
    TNQ_BB_START = MakeOper(MSG_TNQHAI_BATCH_UPDATE_START),
    TNQ_BB_END = MakeOper(MSG_TNQHAI_BATCH_UPDATE_END),
    TNQ_HAI_NULL = MakeOper(MSG_TNQHAI_NULL),
    TNQ_HAI_NOTIFY_EVENT = MakeOper(MSG_TNQHAI_NOTIFY_EVENT, TLV_TNQHAI_NOTIFY_EVENT),
    TNQ_HAI_VERIFY_REQUEST = MakeOper(MSG_TNQHAI_VERIFICATION_REQUEST),
    TNQ_HAI_BATCH_TASK_END = MakeOper(MSG_TNQHAI_BATCH_PROC_END),
};

constexpr uint32_t AnswerTo(BackupOper oper) { return oper | QWIXT_OPER_ANSWER; }

// ---- Entries ----

// The comments name each kind's type.
enum class TNQHAI_SEND_ENTRY_KIND_E : uint8_t {
    None = 0,
    Tunnel = 1,              // HaiTunnelEntry
    Lsp = 2,                 // HaiLspEntry
    Batch = 3,               // HaiBatchEntry
    Header = 4,              // HaiControlEntry, HaiNotifyEntry
    Answer = 5,              // HaiControlEntry and what derives from it
    Leaf = 6,                // HaiLspEntry
    CrcRouter = 7,           // HaiLspEntry
    Interface = 8,           // HaiIdEntry
    BatchTaskEnd = 9,        // HaiBatchTaskEntry
    TunnelGroup = 10,        // HaiIdEntry
    BiSlspReqNode = 11,      // HaiPairEntry: LSP name id, tunnel name id
    BiSlsp = 12,             // HaiIdEntry
    StaticCrLsp = 13,        // HaiIdEntry
    RingAps = 14,            // HaiPairEntry
    RingOam = 15,            // HaiPairEntry
    RingBw = 16,             // HaiIdEntry
    Session = 17,            // HaiTunnelEntry
    EgressOam = 18,          // HaiLspKeyEntry
    DataLink = 19,           // HaiIdEntry
    StickLabel = 20,         // HaiIdEntry
    SrTeLsp = 21,            // HaiSrTeLspEntry
    SrhIid = 22,             // HaiKeyEntry<Ipv6Addr>
    AssociatedGroup = 23,    // HaiKeyEntry<TNQ_ASSOCI_TNL_GRP_KEY_S>
    BindingSid = 24,         // HaiIdEntry
    RelLspAnswer = 25,       // HaiRelLspAnswerEntry
    SyncLspAnswer = 26,      // HaiSyncLspAnswerEntry
    Socket = 27,             // HaiSocketEntry
    SelfPingCap = 28,        // HaiLspKeyEntry
    SelfPingResult = 29,     // HaiLspKeyEntry
    SelfPingWhiteList = 30,  // HaiKeyEntry<SelfPingWhiteListKey>
};
using HaiKind = TNQHAI_SEND_ENTRY_KIND_E;

struct HaiEntry {
    HaiKind kind;

    template <class Entry>
    const Entry& As() const {
        return static_cast<const Entry&>(*this);
    }
    template <class Entry>
    Entry& As() {
        return static_cast<Entry&>(*this);
    }
};

template <class Key>
struct HaiKeyEntry : HaiEntry {
    Key key;
};
using HaiIdEntry = HaiKeyEntry<uint32_t>;
using HaiTunnelEntry = HaiKeyEntry<TNQ_TUNNEL_KEY_S>;
using HaiLspKeyEntry = HaiKeyEntry<TNQ_LSP_KEY_S>;

struct HaiPairEntry : HaiIdEntry {
    uint32_t second;
};

struct HaiSocketEntry : HaiEntry {
    uint32_t handle;
    int32_t socketId;
};

// A leaf is named only by kind Leaf.
struct HaiLspEntry : HaiEntry {
    CrcErrorSource crcErrType;
    LspKeyType keyType;
    uint32_t xcIndex;
    uint32_t outSegIndex;  // TNQ_INVALID_INDEX when the change is not about one, as is the next
    uint32_t inSegIndex;
    TNQ_LEAF_KEY_S leaf;
    Ipv4Addr crcRouter;  // 0 for none
    // Of a leaf: its LSP, which the deletion of its last leaf releases before the deletion is packed.
    std::optional<TNQ_LSP_KEY_S> leafOwner;
    // Of a release that waits for its answer: the LSP it was made for. The indexes that name it may have gone
    // to another LSP by the time it is packed, or packed again.
    std::optional<TNQ_LSP_KEY_S> releasedLsp;
};

// An SR-TE LSP that ages out is gone before its release is packed, so this entry keeps what that needs.
struct HaiSrTeLspEntry : HaiLspEntry {
    uint32_t stackIndex;
    uint16_t LspType;
    ReleasedLsp lsp;
};

// `value` is an answer's transaction number, and in the start of a batch the master's IndexHalf.
struct HaiControlEntry : HaiEntry {
    uint32_t value;
};

struct HaiNotifyEntry : HaiControlEntry {
    uint32_t stream;
    uint32_t seqNum;
};

struct HaiVerifyAnswerEntry : HaiControlEntry {
    TNQHAI_VERIFY_RESULT_E result;
};

struct HaiBatchTaskEntry : HaiControlEntry {
    BatchTask task;
};

struct HaiRelLspAnswerEntry : HaiControlEntry {
    LspReleaseAnswer answer;
};

struct HaiSyncLspAnswerEntry : HaiControlEntry {
    TNQ_LSP_KEY_S key;
    TNQ_OUT_SEG_KEY_S outSeg;
};

template <class Record>
struct HaiEchoEntry : HaiControlEntry {
    Record record;
};

// In the order in which a batch goes through them, so that an object comes after what it refers to.
enum class TNQHAI_BB_STAGE_E : uint8_t {
    Interfaces = 1,
    DataLinks = 2,
    Tunnels = 3,
    Lsps = 4,
    TunnelGroups = 9,
    BiSlspReqNodes = 7,
    BiSlsps = 8,
    StaticCrLsps = 10,
    Rings = 11,
    EgressOam = 15,
    StickLabels = 19,
    SrhIids = 21,
    AssociatedGroups = 22,
    BindingSids = 24,
    Sockets = 32,
    Done = 0,
};
using BatchStage = TNQHAI_BB_STAGE_E;

// The one entry of a batch, packed again and again. Each stage has a cursor of its own: the key of the
// next object to be sent, which at zero lies before the first.
struct HaiBatchEntry : HaiEntry {
    BatchStage stage;
    bool onGoing;
    uint32_t ifIndex;
    uint32_t dataLinkIfIndex;
    TNQ_TUNNEL_KEY_S tunnel;
    TNQ_LSP_KEY_S lsp;
    LspResumePoint withinLsp;
    uint32_t reqNodeNameId;
    uint32_t biSlspNameId;
    uint32_t crLspNameId;
    uint32_t ringId;
    uint32_t tnlGrpIndex;
    TNQ_ASSOCI_TNL_GRP_KEY_S associatedGroup;  // whole, for a membership made before its split tunnel has preference 0
    uint32_t stickLabel;
    Ipv6Addr srhSid;
    uint32_t bindingSid;
    uint32_t socketHandle;
};

// A zeroed entry or probe of the given kind; null without memory or without a channel.
template <class Entry>
Entry* TNQ_NewHaiEntry(Channel channel, HaiKind kind, const TNQ_LOCAL_S& ctx) {
    Entry* entry = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (entry) entry->kind = kind;
    return entry;
}

// These record a failure as a last error.
HaiLspEntry* TNQ_CreateRbLspUserData(Channel channel, uint32_t xcIndex, uint32_t inSegIndex, uint32_t outSegIndex,
                                     const TNQ_LEAF_KEY_S* leaf, const TNQ_CRC_ROUTER_INFO_S* router,
                                     LspKeyType keyType, TNQ_LOCAL_S& ctx);
HaiControlEntry* TNQ_CreateTnqHaiHeaderUserData(Channel channel, uint32_t value, HaiKind kind, TNQ_LOCAL_S& ctx);
HaiBatchTaskEntry* TNQ_CreateBatchTaskEndUserData(Channel channel, const BatchTask& task, TNQ_LOCAL_S& ctx);
HaiIdEntry* TNQ_CreateRbIfCbUserData(Channel channel, uint32_t ifIndex, TNQ_LOCAL_S& ctx);
HaiIdEntry* TNQ_CreateRbBindingSidUserData(Channel channel, uint32_t bindingSid, TNQ_LOCAL_S& ctx);
HaiIdEntry* TNQ_CreateRbStaticCrLspInfoUserData(Channel channel, uint32_t lspNameId, TNQ_LOCAL_S& ctx);
HaiIdEntry* TNQ_CreateRbBiSLspInfoUserData(Channel channel, uint32_t lspNameId, TNQ_LOCAL_S& ctx);
struct TNQ_SLSPM_REQ_NODE_S;
HaiPairEntry* TNQ_CreateRbBiSLspReqUserData(Channel channel, const TNQ_SLSPM_REQ_NODE_S& node, TNQ_LOCAL_S& ctx);

void TNQ_SaveSrTeLspKeyOnUserData(ReleasedLsp& saved, const TNQ_LSP_CB_S& lsp);

int TNQ_MmgrTnqHaiCompare(const HaiEntry& a, const HaiEntry& b);
