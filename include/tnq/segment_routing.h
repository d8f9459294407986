// The blocks of segment routing: the stacks that stand in for an LSP's segments, the labels that stand
// for a whole LSP (stick labels) or tunnel (binding SIDs), and the two halves of a bidirectional SR-TP tunnel.
#pragma once

#include <span>

#include "tnq/request_fields.h"
#include "zok/avl.h"
#include "zok/hozun.h"

struct TNQ_STICK_LABEL_CB_S;

// ---- Stacks ----

// Bits of a stack's Flag.
enum StackOwnerBit : uint8_t { TNQ_STACK_OF_LSP = 0x1, TNQ_STACK_OF_STICK_LABEL = 0x2 };

struct TNQ_SRTE_STACK_CB_S {
    uint32_t LabelStackIndex;  // an out-segment index
    TNQ_LSP_CB_S* lsp;         // the owner is one of these two
    TNQ_STICK_LABEL_CB_S* stickLabel;
    uint8_t LabelNum;
    uint8_t Flag;               // StackOwnerBit
    bool IsWaitintSlaveDelRsp;  // its release waits for the standby
    bool IsLabelDown;           // TEM reported the LSP down
    uint8_t AgingState;
    uint32_t SmthVerNum;
    uint32_t BackupVerNum;
    std::array<SrTeLabel, TNQ_MAX_SRTE_LABELS> labels;
    TreeLink byIndex;  // once it has its index

    std::span<const SrTeLabel> Labels() const { return {labels.data(), LabelNum}; }
};

struct TNQ_SRH_SID_STACK_S {
    uint32_t SIDStackIndex;  // an out-segment index
    TNQ_LSP_CB_S* lsp;       // the owner is one of these two
    TNQ_STICK_LABEL_CB_S* stickSid;
    uint8_t SIDNum;
    uint8_t Flag;  // StackOwnerBit
    bool IsWaitintSlaveDelRsp;
    std::array<Srv6Sid, TNQ_MAX_SIDS> sids;
    TreeLink byIndex;  // once it has its index

    std::span<const Srv6Sid> Sids() const { return {sids.data(), SIDNum}; }
};

using LabelStacksByIndex = Tree<&TNQ_SRTE_STACK_CB_S::byIndex, &TNQ_SRTE_STACK_CB_S::LabelStackIndex>;
using SidStacksByIndex = Tree<&TNQ_SRH_SID_STACK_S::byIndex, &TNQ_SRH_SID_STACK_S::SIDStackIndex>;

// ---- Stick labels and binding SIDs ----

// Not the states of an in-segment's label, which are numbered differently.
enum LabelStatus : uint8_t {
    TNQ_LABEL_STATUS_INIT = 0,
    TNQ_LABEL_STATUS_APPLY = 1,     // asked of the label agent
    TNQ_LABEL_STATUS_REP_SENT = 2,  // its release waits for the standby
    TNQ_LABEL_STATUS_READY = 3,
};

inline constexpr uint8_t TNQ_XC_TYPE_SRTE = 0x11;

// A label that stays bound to the SR-TE LSP of a PLSP id. It is a cross-connect of its own.
struct TNQ_STICK_LABEL_CB_S {
    TreeLink byLabel;  // unless the label is 0
    TreeLink byXcIndex;
    TreeLink byPlspId;    // of several blocks with one PLSP id, only the newest
    uint32_t StickLabel;  // 0 until the label agent has answered
    uint32_t LspXcIndex;
    uint32_t PLspId;
    uint32_t Mtu;
    TNQ_LSP_BW_INFO_S bandwidth;
    uint8_t LabelNum;
    uint8_t LspXcType;
    NodeRole LspXcRole;
    bool LocalAllocFlag;  // the label is the label agent's, not TEM's
    LabelStatus StickLabelStatus;
    uint8_t ReturnCode;  // 1 after a failed allocation
    bool IsBackup;
    uint8_t AgingState;                  // on a standby
    uint32_t BackupVerNum;               // on a standby
    TNQ_SRTE_STACK_CB_S* SrteLabeStack;  // owned
};

using StickLabelsByLabel = Tree<&TNQ_STICK_LABEL_CB_S::byLabel, &TNQ_STICK_LABEL_CB_S::StickLabel>;
using StickLabelsByXcIndex = Tree<&TNQ_STICK_LABEL_CB_S::byXcIndex, &TNQ_STICK_LABEL_CB_S::LspXcIndex>;
using StickLabelsByPlspId = Tree<&TNQ_STICK_LABEL_CB_S::byPlspId, &TNQ_STICK_LABEL_CB_S::PLspId>;

struct TNQ_BINDING_SID_CB_S {
    TreeLink link;
    uint32_t BindingSid;
    uint32_t TunnelNameIndex;
    LabelStatus LabelState;
    uint8_t AgingState;
    uint8_t retryCount;  // of reservations that the label agent refused
    uint32_t BackupVerNum;
    HOZUN_TIMER retryTimer;
};

using BindingSidTree = Tree<&TNQ_BINDING_SID_CB_S::link, &TNQ_BINDING_SID_CB_S::BindingSid>;

// A tunnel's claim on a binding SID that another tunnel still has or is still releasing.
struct BindingSidRequest {
    TreeLink link;
    uint32_t BindingSid;
    uint32_t TunnelNameIndex;
};

// The claims of several tunnels on one binding SID wait side by side, in the order of their tunnel name indexes.
inline uint64_t TNQ_BindingSidClaimKey(uint32_t bindingSid, uint32_t tunnelNameIndex) {
    return uint64_t{bindingSid} << 32 | tunnelNameIndex;
}
inline uint64_t TNQ_BindingSidClaimKeyOf(const BindingSidRequest& request) {
    return TNQ_BindingSidClaimKey(request.BindingSid, request.TunnelNameIndex);
}

using BindingSidRequestTree = Tree<&BindingSidRequest::link, TNQ_BindingSidClaimKeyOf>;

// ---- SR-TP ----

// The operator's statement of which label the far end uses for one of its tunnels.
struct SrTpRemoteLabelConfiguration {
    uint32_t RemoteLabel;
    TNQ_SRTP_REMOTE_TUNNEL_KEY_S remote;
};

struct TNQ_SRTP_REMOTE_LABEL_CB_S {
    TreeLink byLabel;
    TreeLink byTunnel;
    uint32_t RemoteLabel;
    TNQ_SRTP_REMOTE_TUNNEL_KEY_S remote;
};

using RemoteLabelsByLabel = Tree<&TNQ_SRTP_REMOTE_LABEL_CB_S::byLabel, &TNQ_SRTP_REMOTE_LABEL_CB_S::RemoteLabel>;
using RemoteLabelsByTunnel =
    Tree<&TNQ_SRTP_REMOTE_LABEL_CB_S::byTunnel, &TNQ_SRTP_REMOTE_LABEL_CB_S::remote, TNQ_CompareSrTpRemoteTunnelKey>;

// Leads from the far end's tunnel to the forward tunnel here.
struct TNQ_SRTP_REVERSE_ASSOC_S {
    TreeLink link;
    TNQ_SRTP_REMOTE_TUNNEL_KEY_S remote;
    uint32_t FTunnelId;
};

using SrTpReverseAssociationTree =
    Tree<&TNQ_SRTP_REVERSE_ASSOC_S::link, &TNQ_SRTP_REVERSE_ASSOC_S::remote, TNQ_CompareSrTpReverseLspKey>;
