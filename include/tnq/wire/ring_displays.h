// The records of the displays of the static LSP manager's protection rings, as the configuration framework
// reads them: one record a ring for its basic data, its APS protection and its bandwidth, their count, and the
// members of one ring (its map's nodes, its virtual nodes and its sink nodes). The cursor of a page that goes on
// is the big-endian key of the ring or member at which the next page begins: a ring id or a map or virtual
// node's index in 4 bytes, a sink node's id in 1.
#pragma once

#include "zok/bytes.h"

namespace ted::rings {

// The one condition that every ring class reads: a ring id. The three ring classes list every ring without it
// (or with another field); the member classes need it.
inline constexpr uint8_t kRingIdField = 1;

inline constexpr size_t kRingNameSize = 65;  // with its NUL

// CLASSID_DIMDYN_RINGBASICSTU.
struct RingBasicRecord {
    be16 ringId;
    char name[kRingNameSize];
    uint8_t localNodeId;
    uint8_t ready;
    be32 protectMode;
    uint8_t mapState;
    uint8_t zero1[2];
    uint8_t eastNextNode;
    uint8_t westNextNode;
    be32 eastOutIfIndex;
    uint8_t zero2[64];
    be32 westOutIfIndex;
    uint8_t zero3[64];
    be32 eastNextHop;
    be32 westNextHop;
    be32 eastOamState;
    be32 westOamState;
    be32 mapHasNode;
};
static_assert(sizeof(RingBasicRecord) == 234);

// CLASSID_DIMDYN_RINGPROTINFO.
struct RingProtRecord {
    be16 ringId;
    be32 eastApsState;
    uint8_t eastSwitchResult;
    uint8_t zero1[4];
    be32 westApsState;
    uint8_t westSwitchResult;
    uint8_t zero2[4];
};
static_assert(sizeof(RingProtRecord) == 20);

// CLASSID_DIMDYN_RINGBWINFO. Used bandwidth is half the ring's less what is available.
struct RingBwRecord {
    be16 ringId;
    be32 zero1;
    be32 eastUsed;
    be32 eastAvailable;
    be32 eastPir;
    be32 zero2;
    be32 westUsed;
    be32 westAvailable;
    be32 westPir;
};
static_assert(sizeof(RingBwRecord) == 34);

// CLASSID_DIMDYN_RINGSTATISTIC: one record, without conditions.
struct RingStatisticRecord {
    be32 rings;
    be32 ready;
    be32 other;
};
static_assert(sizeof(RingStatisticRecord) == 12);

// CLASSID_DIMDYN_RINGMAPINFO. Each record carries its own node's LSR id.
struct RingMapRecord {
    be16 ringId;
    uint8_t nodeId;
    be32 lsrId;
};
static_assert(sizeof(RingMapRecord) == 7);

// CLASSID_DIMDYN_RINGVITUALINFO.
struct RingVirtualRecord {
    be16 ringId;
    be16 virtualNodeId;
    uint8_t jointNodeId1;
    uint8_t jointNodeId2;
    be16 destRingId;
};
static_assert(sizeof(RingVirtualRecord) == 8);

struct RingLspColumns {
    be32 inLabel;
    be32 outLabel;
    be32 xcIndex;
};
static_assert(sizeof(RingLspColumns) == 12);

// CLASSID_DIMDYN_RINGSINKINFO.
struct RingSinkRecord {
    be16 ringId;
    uint8_t sinkNodeId;
    uint8_t state;
    be32 refCount;
    be16 mtu;
    uint8_t eastTtl;
    uint8_t westTtl;
    RingLspColumns lsps[4];  // east working, east protection, west working, west protection
};
static_assert(sizeof(RingSinkRecord) == 60);

}  // namespace ted::rings
