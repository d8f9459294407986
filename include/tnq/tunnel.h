// The tunnel control block: one TE tunnel as the tunnel manager, or on a standby the master, gave it.
//
// A tunnel does not point at its LSPs. Its slots hold their XC indexes, 0 for an empty slot, because
// tunnels and LSPs come from different clients and either may go first. The block's plain values are
// its base, TnnlEntry, so that an update can keep the old ones (`const TnnlEntry old = tunnel;`) and
// a backup image can carry them; the block itself adds its links and what it owns.
#pragma once

#include <span>
#include <utility>

#include "tnq/oam.h"
#include "tnq/requests.h"
#include "tnq/tunnel_log.h"
#include "zok/hozun.h"

enum class TunnelStateChange : uint8_t { None = 0, WentDown = 1, CameUp = 4 };

// The paths that a block has been through. Nothing but diagnostics reads them.
enum TunnelTraceBit : uint32_t {
    TNQ_TUNNEL_TRACE_CREATED = 0x0001,
    TNQ_TUNNEL_TRACE_BFD_SUBSCRIBED = 0x0002,  // an LSP's session was added and its state subscribed
    TNQ_TUNNEL_TRACE_BFD_UNSUBSCRIBED = 0x0004,
    TNQ_TUNNEL_TRACE_STARTED = 0x0008,
    TNQ_TUNNEL_TRACE_SRTE_LSP_ADDED = 0x0010,
    TNQ_TUNNEL_TRACE_UPDATED = 0x0020,
    TNQ_TUNNEL_TRACE_DELETED = 0x0040,
    TNQ_TUNNEL_TRACE_SLAVE_DELETED = 0x0080,
    TNQ_TUNNEL_TRACE_SMOOTHED = 0x0100,
    TNQ_TUNNEL_TRACE_TNLM_UPDATED = 0x0200,
    TNQ_TUNNEL_TRACE_TNLM_DELETED = 0x0400,
    TNQ_TUNNEL_TRACE_DOWNLOADED = 0x0800,
    TNQ_TUNNEL_TRACE_SLAVE_CREATED = 0x1000,
    TNQ_TUNNEL_TRACE_SLAVE_REFRESHED = 0x2000,
    TNQ_TUNNEL_TRACE_SRH_LSP_ADDED = 0x4000,
};

// Bits of a slot's BFD mode and of Bfd4TunnelReqMode. The upper four mirror the flags of BfdParameters.
enum BfdModeBit : uint8_t {
    TNQ_BFD_MODE_SESSION = 0x01,
    TNQ_BFD_MODE_SUBSCRIBE = 0x02,
    TNQ_BFD_MODE_CRC = 0x04,
    TNQ_BFD_MODE_ONE_ARM = 0x10,
    TNQ_BFD_MODE_OPTION = 0x20,
    TNQ_BFD_MODE_SEAMLESS = 0x40,
    TNQ_BFD_MODE_CRC_FLAG = 0x80,
};

enum OamReqModeBit : uint8_t { TNQ_OAM_REQ_SESSION = 0x01, TNQ_OAM_REQ_SUBSCRIBE = 0x02 };

enum TunnelMetricState : uint8_t {
    ENUM_TNQ_TNL_METRIC_FSM_STATE_INIT = 0,  // not announced to the tunnel agent
    ENUM_TNQ_TNL_METRIC_FSM_STATE_WAIT = 1,  // waiting for its cost, or announced as down
    ENUM_TNQ_TNL_METRIC_FSM_STATE_SEND = 2,
};

// The TunnelProtState of a tunnel for which the tunnel manager has reported none yet.
inline constexpr uint8_t TNQ_TUNNEL_PROT_STATE_INITIAL = 2;

// Which LSPs of an SR-TE tunnel had their labels downloaded.
struct TunnelLabelDownInfo {
    uint32_t PriLspXcIndex;
    uint32_t SecLspXcIndex;
    uint32_t WorkingLspXcIndex;
    uint8_t PriLspFlag;
    TunnelState TunnelStatus;
    uint8_t IsLabelDown;

    bool operator==(const TunnelLabelDownInfo&) const = default;
};

// For each slot, whether its LSP runs over a bypass.
struct FrrInUseFlags {
    uint8_t pri;
    uint8_t priMbb;
    uint8_t sec;
    uint8_t secMbb;

    bool operator==(const FrrInUseFlags&) const = default;
};

struct TnnlEntry {
    uint16_t TnnlType;                  // TunnelTypeBit
    NodeRole LsrRole;                   // Ingress, but for the passing block that stands for a P2MP egress
    TunnelState TunnelStatus;           // whatever is not Up counts as down
    TunnelStateChange TunnelStatusChg;  // by the last update
    uint8_t TunnelFlag;                 // TunnelFlagBit
    uint8_t TunnelWeight;
    uint8_t TnlSigProt;
    uint8_t isDegradedDown;
    uint8_t TnlOutLayerFlag;  // 1: TnlIfIndex is a TE link of an upper layer
    uint8_t IfitFlag;
    uint8_t ColorEnable;
    uint32_t Color;
    uint32_t uiAttributeFlag;
    uint32_t TnlIfIndex;
    uint32_t TnnlMtu;
    uint32_t TrafficPeriod;

    // The LSP slots.
    uint32_t PriLspXcIndex;
    uint32_t SecLspXcIndex;
    uint32_t PriMbbLspXcIndex;
    uint32_t SecMbbLspXcIndex;
    uint32_t WorkingLspXcIndex;
    uint32_t PriSLspNameId;  // of a static tunnel's LSP; 0: none
    uint32_t ReverseSlspNameId;
    FrrInUseFlags FrrInUseFlag;
    uint8_t PriLspFlag;

    // Protection.
    uint8_t LspProtectType;
    uint8_t LspProtectStatus;
    uint8_t TrafficLockFlag;
    uint8_t TunnelProtState;
    uint32_t WtrTimeValue;
    uint32_t TnlGrpIndex;   // of the group whose working tunnel this is; 0: none
    uint32_t OriginalFtid;  // of its associated group; TNQ_INVALID_INDEX: none

    // BFD. The modes hold BfdModeBit.
    uint8_t PriLspBfdMode;
    uint8_t SecLspBfdMode;
    uint8_t PriMbbLspBfdMode;
    uint8_t SecMbbLspBfdMode;
    uint8_t Bfd4TunnelReqMode;
    FaultState Bfd4TunnelState;
    uint8_t Bfd4TunnelSubState;
    FaultState Bfd4TeLspStatus;
    BfdParameters LspBfdPara;
    BfdParameters TnlBfdPara;
    P2mpBfdParameters P2mpBfdInfo;

    // CRC errors. A rate is Coe x 10^-Pow.
    uint8_t CrcEnableFlag;
    uint8_t TunnelCrcState;
    uint8_t PriCrcState;
    uint8_t HsbCrcState;
    uint8_t PriTemRvsLspCrcCoe;
    uint8_t PriTemRvsLspCrcPow;
    uint8_t HsbTemRvsLspCrcCoe;
    uint8_t HsbTemRvsLspCrcPow;

    // OAM and self-ping.
    OamParameters OamInfo;
    uint32_t TpoamAlarmType;
    uint32_t AlarmIfIndex;
    uint32_t FeNodeId;
    uint32_t OAMLspXcIndex;
    uint8_t TpoamGfdState;
    uint8_t TnlOamLmTaps;
    uint8_t SelfPingCap;
    uint32_t SelfPingDuration;

    // The metric announced to the tunnel agent.
    uint8_t InheritIgpMetricFlag;
    TunnelMetricState MetricStatus;
    uint32_t MetricCost;
    uint32_t AbsoluteMetric;

    // Segment routing.
    TunnelLabelDownInfo LabelDownInfo;
    uint32_t RemoteLabel;
    uint32_t ReverseLabel;
    uint32_t BindingSid;  // 0: none
    uint32_t ReverseBindingSid;

    // The keys come last, where a search finds them next to the block's links.
    uint8_t GmplsBindIfPhyType;
    uint32_t GmplsBindIfIndex;  // 0 unless GMPLS
    uint32_t StId;              // the name index; 0: none
    uint32_t FTunnelId;
    TNQ_TUNNEL_KEY_S TunnelKey;

    bool IsUp() const { return TunnelStatus == TunnelState::Up; }
    bool IsOutLayer() const { return TnlOutLayerFlag == 1; }
    bool Is(TunnelTypeBit type) const { return (TnnlType & type) != 0; }
};

struct TunnelLeaf {
    ListLink link;
    TNQ_LEAF_KEY_S key;
};

struct TNQ_TUNNEL_CB_S : TnnlEntry {
    TreeLink KeyTreeNode;
    TreeLink FtIdTreeNode;
    TreeLink StIdTreeNode;
    TreeLink BindIfTreeNode;
    TreeLink SelfPingTreeNode;

    uint32_t BackupVerNum;
    uint32_t TnnlSmoothNumber;
    uint32_t TnqTunnelTraceFlag;  // TunnelTraceBit
    uint8_t AgingState;           // 1: marked by the standby's first aging pass
    uint8_t temAgingState;        // 1: marked by the aging after the tunnel manager's smoothing
    bool ownsFtId;                // FTunnelId was taken from a pool and is to be given back
    bool displaced;               // a newer tunnel was given the same FtId and is found by it

    // Owned.
    HOZUN_TIMER DelayUpTimer;
    HOZUN_TIMER WaitBfdStateTimer;
    ReverseLspParameters* ReverseLspInfo;
    std::span<ReverseLspEntry> ReverseLspKeyTbl;
    TNQ_ALARM_MISMATCH_S* AlarmMismatch;  // null while there is no mismatch
    List<&TunnelLeaf::link> P2mpLeafList;
    BfdLog TnlBfdLogList;
    BfdLog PriLspBfdLogList;  // also of the make-before-break LSP, as are the next three
    BfdLog SecLspBfdLogList;
    GfdLog PriLspGfdLogList;
    GfdLog SecLspGfdLogList;
    GfdLog TnlGfdLogList;
    TnlmLog TnlmLogList;
};

using TunnelsByKey = Tree<&TNQ_TUNNEL_CB_S::KeyTreeNode, &TNQ_TUNNEL_CB_S::TunnelKey, TNQ_CompareTunnelKey>;
using TunnelsByFtId = Tree<&TNQ_TUNNEL_CB_S::FtIdTreeNode, &TNQ_TUNNEL_CB_S::FTunnelId>;
using TunnelsByStId = Tree<&TNQ_TUNNEL_CB_S::StIdTreeNode, &TNQ_TUNNEL_CB_S::StId>;
using TunnelsByBindIf = Tree<&TNQ_TUNNEL_CB_S::BindIfTreeNode, &TNQ_TUNNEL_CB_S::GmplsBindIfIndex>;
using SelfPingTunnels = Tree<&TNQ_TUNNEL_CB_S::SelfPingTreeNode, &TNQ_TUNNEL_CB_S::TunnelKey, TNQ_CompareTunnelKey>;

// Several displaced tunnels may share an FtId, so their addresses tell them apart.
inline std::pair<uint32_t, uintptr_t> DisplacedKeyOf(const TNQ_TUNNEL_CB_S& tunnel) {
    return {tunnel.FTunnelId, reinterpret_cast<uintptr_t>(&tunnel)};
}
using DisplacedTunnels = Tree<&TNQ_TUNNEL_CB_S::FtIdTreeNode, DisplacedKeyOf>;

// A tunnel as the master backed it up. What no sub-TLV carried is zero.
struct TNQ_HAI_TNL_INFO_S : TnnlEntry {
    uint8_t presentFlags;  // TunnelPart
    ReverseLspParameters ReverseLspInfo;
    std::span<ReverseLspEntry> ReverseLspKeyTbl;  // the image's own until a block takes it over
    uint32_t slspNameId;                          // these two come with ReverseSlspNameId
    uint16_t slspTnnlType;
    std::array<LspCrcInfo, 2> lspCrcInfo;  // primary, hot standby
    TNQ_ALARM_MISMATCH_S AlarmMismatch;    // its records are the image's own likewise

    bool Has(TunnelPart part) const { return (presentFlags & part) != 0; }
};

// Names the tunnel that carries a static LSP.
struct TNQ_SLSP_NODE_S {
    TreeLink link;
    uint32_t uiLspNameId;
    uint32_t uiTnlNameId;
};
using SlspNodes = Tree<&TNQ_SLSP_NODE_S::link, &TNQ_SLSP_NODE_S::uiLspNameId>;

// A static LSP that has lost its bandwidth, until a job has told the static LSP manager.
struct TNQ_PREEMPT_SLSP_KEY_NODE_S {
    TreeLink link;
    TNQ_LSP_KEY_S key;
};
using PreemptedSlsps = Tree<&TNQ_PREEMPT_SLSP_KEY_NODE_S::link, &TNQ_PREEMPT_SLSP_KEY_NODE_S::key, TNQ_CompareLspKey>;
