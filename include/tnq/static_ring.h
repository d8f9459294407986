// The static LSP manager's protection rings: the ring itself with its sink nodes, its map of real nodes and
// its virtual nodes; the APS instance that a ring uses; the configured OAM and the reserved bandwidth of each
// span (a ring direction); and the count of static LSPs that enter a ring at a sink node.
//
// A ring is east (1) and west (2) everywhere. The ring owns what hangs from it, its spans' mismatch records
// too; its APS entry, bandwidth entries and OAM entries live in trees of their own and outlive it or not as
// the configuration says. LSP control keeps its own small view of each ring in tnq/ring.h.
#pragma once

#include <array>

#include "tnq/keys.h"
#include "tnq/mpls.h"
#include "tnq/ring.h"
#include "zok/avl.h"
#include "zok/hozun.h"
#include "zok/list.h"

inline constexpr uint32_t TNQ_RING_UNSET = 0xFFFFFFFF;  // a label or out-interface that is not configured
inline constexpr size_t TNQ_RING_TEXT_SIZE = 65;        // a ring's name or description with its NUL
inline constexpr uint8_t TNQ_RING_EXP_UNSET = 8;
inline constexpr uint32_t TNQ_RING_TTL_UNSET = 255;
inline constexpr uint8_t TNQ_RING_LAST_REAL_NODE = 127;  // sink nodes above it are virtual nodes

// A span: the bandwidth and OAM trees are keyed by it.
struct RingDirectionKey {
    uint32_t RingId;
    RingDirection ucRingDirect;
};

inline int TNQ_SLSPM_CompareRingKey(const RingDirectionKey& a, const RingDirectionKey& b) {
    return CompareInOrder(a.RingId, b.RingId, a.ucRingDirect, b.ucRingDirect);
}

struct RingNodeKey {
    uint32_t RingId;
    uint8_t SinkNodeId;
};

inline int TNQ_SLSPM_CompareRingNodeRefCountKey(const RingNodeKey& a, const RingNodeKey& b) {
    return CompareInOrder(a.RingId, b.RingId, a.SinkNodeId, b.SinkNodeId);
}

// The eight labels of a sink node, in the order in which the configuration gives them.
struct RingSinkLabels {
    uint32_t EastWorkInLabel;
    uint32_t EastWorkOutLabel;
    uint32_t EastProtInLabel;
    uint32_t EastProtOutLabel;
    uint32_t WestWorkInLabel;
    uint32_t WestWorkOutLabel;
    uint32_t WestProtInLabel;
    uint32_t WestProtOutLabel;

    bool AllSet() const {
        for (uint32_t label : {EastWorkInLabel, EastWorkOutLabel, EastProtInLabel, EastProtOutLabel, WestWorkInLabel,
                               WestWorkOutLabel, WestProtInLabel, WestProtOutLabel}) {
            if (label == TNQ_RING_UNSET) return false;
        }
        return true;
    }
};

// A ring node at which ring LSPs end: 1 to 127 a real node of the ring, 128 to 255 a virtual node.
struct TNQ_SLSPM_RING_SINK_NODE_S {
    TreeLink link;
    uint8_t SinkNodeId;
    uint8_t sinkNodeState;  // 1 when all eight labels are set
    uint32_t EastTtl;
    uint32_t WestTtl;
    RingSinkLabels labels;
};

using RingSinkNodeTree = Tree<&TNQ_SLSPM_RING_SINK_NODE_S::link, &TNQ_SLSPM_RING_SINK_NODE_S::SinkNodeId>;

// One hop of the ring map. The local node comes first with index 0, then the hops going east.
struct TNQ_SLSPM_RING_REAL_NODE_S {
    ListLink link;
    uint32_t HopIndex;  // also the cursor of the paged map display
    uint8_t NodeId;
    Ipv4Addr NodeLsrId;
};

using RingRealNodeList = List<&TNQ_SLSPM_RING_REAL_NODE_S::link>;

// An interconnection with another ring through two real nodes of this one.
struct TNQ_SLSPM_RING_VIRTUAL_NODE_S {
    ListLink link;
    uint32_t VirtualNodeIndex;  // its place in the list from 1, the cursor of the paged display
    uint32_t DestRingId;
    uint8_t VirtualNodeId;  // 128 to 255
    uint8_t ucJointNodeId1;
    uint8_t ucJointNodeId2;
};

using RingVirtualNodeList = List<&TNQ_SLSPM_RING_VIRTUAL_NODE_S::link>;

// One span of the ring as this router sees it.
struct RingDirectionInfo {
    uint8_t OamState;       // from fault detection
    uint8_t NextNodeId;     // the neighbour's node id, from the map
    uint32_t OamAlarmType;  // OAM alarm bits from fault detection
    uint32_t OutIfIndex;    // towards the neighbour; TNQ_RING_UNSET when none
    Ipv4Addr NextHop;       // 0 when none

    bool Usable() const { return NextHop != 0 && OutIfIndex != TNQ_RING_UNSET; }
};

// The states of a ring's bandwidth machine.
enum RingBwState : uint8_t {
    TNQ_RING_BW_STATUS_IDLE_NO_BW = 0,
    TNQ_RING_BW_STATUS_IDLE = 1,
    TNQ_RING_BW_STATUS_RESERVED = 2,
    TNQ_RING_BW_STATUS_RESERVING = 3,
    TNQ_RING_BW_STATUS_UPDATING = 4,
};

enum RingResAlarmBit : uint8_t { TNQ_RING_RES_ALARM_LABEL = 0x1, TNQ_RING_RES_ALARM_BW = 0x2 };

struct TNQ_SLSPM_RING_ENTRY_S {
    TreeLink link;
    uint32_t RingId;  // 1 or more
    uint32_t ApsIndex;
    uint8_t LocalNodeID;     // 0 while not configured
    uint8_t ucBwState;       // RingBwState
    uint8_t RConfigState;    // 1 ready
    uint8_t ProtectMode;     // 0 no protection
    uint8_t WorkingExp;      // TNQ_RING_EXP_UNSET while not configured
    uint8_t ProtectionExp;   // likewise
    uint8_t ucResAlarmFlag;  // RingResAlarmBit
    uint32_t RingBandwidth;  // 0: nothing to reserve
    uint32_t EastBwAvailable;
    uint32_t WestBwAvailable;
    uint32_t RingPir;
    uint32_t RingCbs;
    uint32_t RingPbs;
    uint32_t RingMtu;
    RingSinkNodeTree sinkNodes;  // owned
    RingDirectionInfo east;
    RingDirectionInfo west;
    uint8_t RingMapState;              // 1 when the map holds two nodes or more
    RingRealNodeList realNodes;        // owned, in map order
    RingVirtualNodeList virtualNodes;  // owned, in creation order
    std::array<char, TNQ_RING_TEXT_SIZE> acRingName;
    std::array<char, TNQ_RING_TEXT_SIZE> ringDesc;
    HOZUN_TIMER delayDelTimer;   // 0 while no delayed delete runs
    RingAlarmMismatch mismatch;  // owned: what fault detection last reported for each span
    // A release of the ring LSPs in slices: the next sink node that it still owes (0 when none), and whether the
    // ring goes once it is done.
    uint8_t releaseFrom;
    bool deleteAfterRelease;

    RingDirectionInfo& Side(RingDirection direction) { return direction == TNQ_RING_DIRECTION_WEST ? west : east; }
    const RingDirectionInfo& Side(RingDirection direction) const {
        return direction == TNQ_RING_DIRECTION_WEST ? west : east;
    }
};

using SlspmRingTree = Tree<&TNQ_SLSPM_RING_ENTRY_S::link, &TNQ_SLSPM_RING_ENTRY_S::RingId>;

inline constexpr uint8_t TNQ_RING_APS_STATE_UNSET = 255;

// An APS instance as the forwarding engines report it.
struct TNQ_SLSPM_RING_APS_S {
    TreeLink link;
    uint32_t ApsIndex;  // 1 or more
    uint32_t RingId;    // of the ring that uses it; 0 until a ring basic names it
    uint8_t EastSwitchResult;
    uint8_t EastApsState;
    uint8_t WestSwitchResult;
    uint8_t WestApsState;
    uint16_t EastAlarmEvent;  // bit set
    uint16_t WestAlarmEvent;

    uint8_t& SwitchResult(RingDirection direction) {
        return direction == TNQ_RING_DIRECTION_WEST ? WestSwitchResult : EastSwitchResult;
    }
    uint8_t& ApsState(RingDirection direction) {
        return direction == TNQ_RING_DIRECTION_WEST ? WestApsState : EastApsState;
    }
    uint16_t& AlarmEvent(RingDirection direction) {
        return direction == TNQ_RING_DIRECTION_WEST ? WestAlarmEvent : EastAlarmEvent;
    }
};

using SlspmRingApsTree = Tree<&TNQ_SLSPM_RING_APS_S::link, &TNQ_SLSPM_RING_APS_S::ApsIndex>;

// Its presence says that the span's OAM is configured.
struct TNQ_SLSPM_RING_OAM_S {
    TreeLink link;
    RingDirectionKey key;
};

using SlspmRingOamTree = Tree<&TNQ_SLSPM_RING_OAM_S::link, &TNQ_SLSPM_RING_OAM_S::key, TNQ_SLSPM_CompareRingKey>;

// The bandwidth reserved, or asked for, on one span.
struct TNQ_SLSPM_RING_BW_S {
    TreeLink link;
    RingDirectionKey key;
    uint32_t OutIfIndex;  // TNQ_RING_UNSET: nothing to reserve
    uint32_t Bandwidth;
    uint8_t ResvFlag;  // 1 when reserved, or when there is nothing to reserve
};

using SlspmRingBwTree = Tree<&TNQ_SLSPM_RING_BW_S::link, &TNQ_SLSPM_RING_BW_S::key, TNQ_SLSPM_CompareRingKey>;

// The static LSP directions and static CR-LSPs that enter a ring at a sink node. Only counts above 0 exist.
struct TNQ_SLSPM_RING_NODE_REF_S {
    TreeLink link;
    RingNodeKey key;
    uint32_t RefCount;
};

using SlspmRingRefTree =
    Tree<&TNQ_SLSPM_RING_NODE_REF_S::link, &TNQ_SLSPM_RING_NODE_REF_S::key, TNQ_SLSPM_CompareRingNodeRefCountKey>;

struct SlspmRingState {
    SlspmRingTree rings;
    SlspmRingApsTree aps;
    SlspmRingOamTree oam;
    SlspmRingBwTree bandwidth;
    SlspmRingRefTree refCounts;
    uint32_t sinkNodesPerReleaseSlice;  // 0: the usual number
};
