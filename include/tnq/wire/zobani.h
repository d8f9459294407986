// ZOBANI, the interface to the label agent. The platform's library (zok/zoban.h) owns the bytes of its
// messages; here is what TNQ puts into them.
#pragma once

#include "tnq/wire.h"
#include "zok/zoban.h"

// A dynamic label is given back as an extended label, a static one plainly. The two are smoothed apart.
enum class LabelPool : uint16_t { Dynamic = 0, Static = 4 };
inline constexpr LabelPool TNQ_ZOBAN_POOL_OTHER = LabelPool::Dynamic;
inline constexpr LabelPool TNQ_ZOBAN_POOL_STATIC = LabelPool::Static;

// What a label is for, and so what kind of index leads to its owner.
enum class LabelUse : uint32_t {
    InSegment = 0,   // the in-segment's index
    RingBackup = 1,  // the index of the ring LSP's out-segment
    BindingSid = 2,  // the tunnel's name index
    StickLabel = 3,  // the PLSP id
};

namespace zobani {

// Stands for the pool in a keepalive.
inline constexpr LabelPool kNoPool{18};

// The value of ZOBAN_EXT_ALLOC_FLAG.
inline constexpr uint32_t kAllocFlag = 1;

// The transaction number of every message of smoothing data.
inline constexpr uint32_t kDataTransNum = 10;

// The user data of a request, which the agent hands back in its answer.
struct AnyLabelUserData {
    be32 segmentIndex;
    be32 labelType;
};
static_assert(sizeof(AnyLabelUserData) == 8);

struct SpecifiedLabelUserData {
    be32 labelType;
    be32 segmentIndex;
    be32 label;
};
static_assert(sizeof(SpecifiedLabelUserData) == 12);

// The kind of object that a walk over a pool has in hand. It travels as a location's progress mask.
enum class Phase : uint8_t {
    Done = 0,
    OtherLabels = 4,
    StaticLabels = 8,
    RingBackupLabels = 11,
    StickLabels = 19,
    BindingSids = 24,
};

}  // namespace zobani
