// The records of the static LSP manager: bidirectional static LSPs with their two configured directions,
// the nodes that index a direction by interface, TEM's bindings of static LSPs to tunnels, static CR-LSPs,
// and the interfaces that static LSPs use.
//
// A direction is indexed by a uni node rather than by itself, so that an interface's sub-tree holds the
// directions of many entries without each entry carrying two interface links. A static CR-LSP carries its
// own links. Unconfigured labels and ifindexes hold all ones, an unconfigured next hop 0.
#pragma once

#include <array>
#include <bitset>

#include "tnq/keys.h"
#include "tnq/mpls.h"
#include "tnq/text.h"
#include "zok/avl.h"
#include "zok/hozun.h"
#include "zok/zok.h"

inline constexpr uint32_t TNQ_SLSP_UNSET = 0xFFFFFFFF;  // a label or ifindex that is not configured
inline constexpr size_t TNQ_SLSP_NAME_SIZE = 36;        // of a static LSP's name with its NUL
inline constexpr size_t TNQ_SLSP_CLASS_TYPES = 8;

// Orders the configuration's changes; see TNQ_SLSPM_IsCfgSeqNewer.
struct SlspConfigurationStamp {
    uint32_t high;
    uint32_t low;
};

// The stored names of static LSPs, found by the low 16 bits of their LspNameId: a block holds those of
// 1,024 name ids that share their high bits, in the order of the low ones.
struct SlspStoredNames {
    static constexpr size_t kCount = 1024;
    static constexpr size_t kBlocks = 0x10000 / kCount;
    std::bitset<kCount> present;
    std::array<std::array<char, TNQ_SLSP_NAME_SIZE>, kCount> names;
};

// One configured direction of a bidirectional static LSP.
struct TNQ_SLSPM_UNISTATICLSP_S {
    uint32_t InLabel;
    uint32_t OutIfIndex;
    Ipv4Addr NextHopIpAddr;
    uint32_t OutLabel;
    uint8_t OutIfCfgFlg;  // 1: OutIfIndex is configured
    uint8_t NHopCfgFlg;   // 1: NextHopIpAddr is configured
    uint8_t BwBitmap;     // bit i: class type i has bandwidth
    uint8_t EnterSinkNodeId;
    std::array<uint32_t, TNQ_SLSP_CLASS_TYPES> Bandwidth;  // configuration sets CT0 only
    uint32_t Mtu;                                          // the entry's configured MTU, later the computed one
    Ipv4Addr TnlIngressLsrId;                              // of the TE tunnel used as out-interface
    Ipv4Addr TnlEgressLsrId;
    uint32_t Cbs;
    uint32_t Pir;
    uint32_t Pbs;
    uint32_t BackupLabel;  // of the ring the direction enters
    uint32_t RingBwCt0;
    uint32_t EnterRingId;  // 0: none
    uint32_t EnterRingDirect;
    uint16_t TunnelId;   // of the out tunnel
    uint8_t ucLspState;  // 1 while LSP control reports the direction's cross-connect ready
    uint32_t uiCfgOutSegId;
    uint32_t TnlNameId;
    uint32_t TnlIfIndex;
    uint32_t TnlBwCt0;
    uint8_t OutIfIsTunnel;  // 1: the out-interface is a TE tunnel
    uint8_t bypassFlag;
    uint8_t OutIfType;  // 1: the direction is complete without a next hop
    // The far end's trail trace held with this direction.
    Ipv4Addr RemoteLsrId;
    uint32_t RemoteTunnelId;
    // Where the direction is in the store's next-hop tree. A resolution may rewrite the out-interface and
    // the next hop since, so the direction leaves the tree by this key.
    bool inNhpTree;
    TNQ_NHP_KEY_S nhpKey;

    bool IsConfigured() const { return InLabel != TNQ_SLSP_UNSET || OutLabel != TNQ_SLSP_UNSET; }
};

enum SlspResAlarmBit : uint8_t { TNQ_SLSP_RES_ALARM_LABEL = 0x1, TNQ_SLSP_RES_ALARM_BW = 0x2 };

using SlspDownReason = FixedText<64>;

// A bidirectional static LSP. LsrRole is the role on the forward direction; the backward one runs the other way.
struct TNQ_SLSPM_BISTATICLSP_S {
    TreeLink link;
    uint32_t LspNameId;
    NodeRole LsrRole;
    Ipv4Addr IngressLsrId;
    Ipv4Addr EgressLsrId;
    uint32_t Mtu;  // configured
    uint16_t TunnelId;
    uint8_t ucLspState;  // 1 up
    uint8_t ucLoopbackFlag;
    TNQ_SLSPM_UNISTATICLSP_S forward;
    TNQ_SLSPM_UNISTATICLSP_S backward;
    ZOK_SYSTIME_S upTime;          // zero while down
    SlspConfigurationStamp stamp;  // when created or last set
    uint32_t bShutdownState;
    HOZUN_TIMER loopbackAlarmTimer;
    uint8_t ucFirmDuctEnable;
    uint8_t ResAlarmFlag;            // SlspResAlarmBit
    uint32_t loopbackStartTime;      // seconds
    uint32_t loopbackAutoClearTime;  // minutes
    SlspDownReason downReason;       // "--" while no reason is known

    TNQ_SLSPM_UNISTATICLSP_S& Side(SlspDirection direction) {
        return direction == SlspDirection::Forward ? forward : backward;
    }
    const TNQ_SLSPM_UNISTATICLSP_S& Side(SlspDirection direction) const {
        return direction == SlspDirection::Forward ? forward : backward;
    }
};

using BiSlspTree = Tree<&TNQ_SLSPM_BISTATICLSP_S::link, &TNQ_SLSPM_BISTATICLSP_S::LspNameId>;

inline int TNQ_SLSPM_CompareBiSLspKey(const StaticLspId& a, const StaticLspId& b) { return CompareStaticLspId(a, b); }

// One configured direction, in the context's tree and in the sub-tree of the interface it leaves by. The
// route manager's side keeps its own record of the directions that follow a next hop.
struct TNQ_SLSPM_UNI_NODE_S {
    TreeLink link;
    TreeLink ifLink;
    StaticLspId key;
    SlspConfigurationStamp stamp;
};

using UniSlspTree = Tree<&TNQ_SLSPM_UNI_NODE_S::link, &TNQ_SLSPM_UNI_NODE_S::key, TNQ_SLSPM_CompareBiSLspKey>;
using UniSlspIfTree = Tree<&TNQ_SLSPM_UNI_NODE_S::ifLink, &TNQ_SLSPM_UNI_NODE_S::key, TNQ_SLSPM_CompareBiSLspKey>;

// TEM's binding of a static LSP to a tunnel.
struct TNQ_SLSPM_REQ_NODE_S {
    TreeLink link;
    uint32_t LspNameId;
    uint32_t TnlNameId;     // the tunnel's StId
    uint32_t smoothNum;     // TEM's smoothing version when added or last confirmed
    uint32_t BackupVerNum;  // on the standby: the master's backup version that last named it
    // The tunnel's shutdown state as TEM last gave it, which a static LSP configured after the binding takes.
    uint32_t tunnelShutdown;
};

using SlspReqNodeTree = Tree<&TNQ_SLSPM_REQ_NODE_S::link, &TNQ_SLSPM_REQ_NODE_S::LspNameId>;

// Why a static CR-LSP last went down.
enum class CrLspDownReason : uint8_t {
    None = 0,
    Up = 1,  // told with the clear of its down alarm
    TeLinkDeleted = 3,
    ReqNodeDeleted = 5,
    Deleted = 6,
    InIfDown = 7,
    OutIfDown = 8,
    TunnelShutdown = 9,
    Changed = 10,
};

// A unidirectional static LSP that carries a TE tunnel.
struct TNQ_SLSPM_STATIC_CRLSP_S {
    TreeLink link;               // by name
    TreeLink outIfLink;          // in its out-interface's sub-tree
    TreeLink tunnelLink;         // by tunnel, egress CR-LSPs only
    TreeLink inIfLink;           // in its in-interface's sub-tree
    uint32_t uiLspNameId;        // the low 16 bits are the name's index
    TNQ_TUNNEL_KEY_S tunnelKey;  // type P2p while in the tunnel tree; extTunnelId is the ingress LSR id
    NodeRole LsrRole;
    uint32_t uiInIfIndex;
    uint32_t uiOutIfIndex;
    Ipv4Addr uiIPv4Addr;  // next hop; 0 when not configured
    uint32_t Cbs;
    uint32_t Pir;
    uint32_t Pbs;
    uint32_t uiInLabel;
    uint32_t uiOutLabel;
    uint32_t uiMtu;  // effective
    uint8_t EnterSinkNodeId;
    uint8_t QuitSrcNodeId;
    CrLspDownReason downReason;
    uint32_t QuitRingDirect;
    uint32_t EnterRingDirect;
    uint32_t QuitRingId;
    uint32_t EnterRingId;
    uint32_t BackupLabel;
    uint32_t RingBwCt0;
    uint8_t ucLspState;  // 1 up
    uint8_t ucOutIfCfgFlg;
    uint8_t ucNHopCfgFlg;
    uint8_t BwBitmap;
    std::array<uint32_t, TNQ_SLSP_CLASS_TYPES> Bandwidth;
    uint8_t preempted;
    uint8_t ResAlarmFlag;  // SlspResAlarmBit
    uint8_t bypassFlag;
    ZOK_SYSTIME_S upTime;  // zero while down
    uint32_t bShutdownState;
    uint32_t configuredMtu;        // 0 when not configured
    SlspConfigurationStamp stamp;  // when created or last set
    char* name;                    // owned, NUL-terminated; null without a name
    Ipv4Addr RemoteLsrId;          // of the far end, for its OAM trail trace
};

using CrLspTree = Tree<&TNQ_SLSPM_STATIC_CRLSP_S::link, &TNQ_SLSPM_STATIC_CRLSP_S::uiLspNameId>;
using CrLspOutIfTree = Tree<&TNQ_SLSPM_STATIC_CRLSP_S::outIfLink, &TNQ_SLSPM_STATIC_CRLSP_S::uiLspNameId>;
using CrLspInIfTree = Tree<&TNQ_SLSPM_STATIC_CRLSP_S::inIfLink, &TNQ_SLSPM_STATIC_CRLSP_S::uiLspNameId>;
using CrLspTunnelTree =
    Tree<&TNQ_SLSPM_STATIC_CRLSP_S::tunnelLink, &TNQ_SLSPM_STATIC_CRLSP_S::tunnelKey, TNQ_CompareTunnelKey>;

// The jobs that an interface's static LSPs wait for.
enum SlspmIfJobBit : uint8_t {
    TNQ_SLSPM_IF_JOB_DOWN = 0x01,
    TNQ_SLSPM_IF_JOB_UNDO_TE = 0x02,
    TNQ_SLSPM_IF_JOB_IP_CHANGE = 0x04,
    TNQ_SLSPM_IF_JOB_UP = 0x08,
    TNQ_SLSPM_IF_JOB_MTU = 0x10,
};

// An interface that static LSPs use. It lives while one of its sub-trees holds something.
struct TNQ_SLSPM_IF_CB_S {
    TreeLink link;
    UniSlspIfTree directions;  // that leave by it
    CrLspOutIfTree crLspsOut;
    uint32_t uiIfIndex;
    uint8_t pendingJobs;      // SlspmIfJobBit
    bool batchDeletePending;  // of all the directions that leave by it
    bool mtuEndOwed;          // the master has yet to tell the standby that an MTU job ended
    uint8_t endsOwed;         // the ends of jobs that the master could not tell its standby yet
    CrLspInIfTree crLspsIn;

    bool Unused() const { return directions.Empty() && crLspsOut.Empty() && crLspsIn.Empty(); }
};

using SlspmIfTree = Tree<&TNQ_SLSPM_IF_CB_S::link, &TNQ_SLSPM_IF_CB_S::uiIfIndex>;

// An interface configured with the section AIS protocol: its static LSPs do not follow its down state.
struct TNQ_SLSPM_SECTION_AIS_NODE_S {
    TreeLink link;
    uint32_t ifIndex;
};

using SectionAisTree = Tree<&TNQ_SLSPM_SECTION_AIS_NODE_S::link, &TNQ_SLSPM_SECTION_AIS_NODE_S::ifIndex>;
