// The configuration of protection rings as the static LSP manager receives it: one record for each of the
// five ring views, filled from a record of a configuration update or of the database.
#pragma once

#include <array>

#include "config/update.h"
#include "tnq/static_ring.h"

// Ring basic (node type 6).
struct TNQ_CFG_RING_BASIC_S {
    uint32_t RingId;
    uint32_t ApsIndex;
    std::array<char, TNQ_RING_TEXT_SIZE> acRingName;
    uint8_t LocalNodeID;
    uint8_t ProtectMode;
    std::array<char, TNQ_RING_TEXT_SIZE> ringDesc;
    uint8_t WorkingExp;
    uint8_t ProtectionExp;
    uint32_t RingBandwidth;
    uint32_t EastBwAvailable;
    uint32_t WestBwAvailable;
    uint32_t RingPir;
    uint32_t RingCbs;
    uint32_t RingPbs;
    uint32_t RingMtu;
    uint32_t EastOutIfIndex;
    Ipv4Addr EastIp;
    uint32_t WestOutIfIndex;
    Ipv4Addr WestIp;
};

// Ring map (node type 9): the local node, then the stored hops; empty for a map that is undone. The record
// owns its hops (TNQ_SLSPM_DeleteAllRealNodeEntry).
struct TNQ_CFG_RING_MAP_S {
    uint32_t RingId;
    RingRealNodeList hops;
};

// Sink node (node type 7).
struct TNQ_CFG_RING_SINK_NODE_S {
    uint32_t RingId;
    uint8_t SinkNodeId;
    RingSinkLabels labels;
};

// Virtual node (node type 8).
struct TNQ_CFG_RING_VIRTUAL_NODE_S {
    uint32_t RingId;
    uint32_t DestRingId;
    uint8_t VirtualNodeId;
    uint8_t ucJointNodeId1;
    uint8_t ucJointNodeId2;
};

// Ring OAM (node type 11); direction none for a view that names neither span.
struct TNQ_CFG_RING_OAM_S {
    uint32_t RingId;
    RingDirection ucRingDirect;
};
