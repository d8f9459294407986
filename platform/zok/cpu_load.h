// The support service's watch on the CPU, and its overload notices. The host says how loaded a board
// is (host/cpu_load.h).
#pragma once

#include "zok/yax.h"

inline constexpr uint16_t DRU_MSG_KEY = 36;
inline constexpr uint32_t DRU_MSG_PRIORITY = 16;

// Both are acknowledged by sending them back with ZOK_MSG_FLAG_ACK.
enum DRU_MSG_TYPE_E : uint8_t {
    MSG_HA_OVERLOAD = 23,       // DRU_OVERLOAD_MSG_S
    MSG_DRU_CPU_OVERLOAD = 150  // DRU_CPU_OVERLOAD_MSG_S and TLVs
};

struct DRU_OVERLOAD_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 type;
    be32 state;
};
static_assert(sizeof(DRU_OVERLOAD_MSG_S) == 12);
inline constexpr uint32_t DRU_OVERLOAD_COMPONENT = 1;

struct DRU_CPU_OVERLOAD_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 reserved;
};
static_assert(sizeof(DRU_CPU_OVERLOAD_MSG_S) == 8);

inline constexpr uint16_t DRU_TLV_CPU_LEVEL = 6;
struct DRU_CPU_LEVEL_S {
    uint8_t reserved[3];
    uint8_t level;
    be32 componentId;
};
static_assert(sizeof(DRU_CPU_LEVEL_S) == 8);

inline constexpr uint8_t DRU_CPU_LEVEL_MAX = 5;
inline constexpr uint32_t DRU_CPU_REGION_DEFAULT = 1;

ZOK_RESULT DRU_SubscribeCpuReliOvLoad(uint32_t componentId, uint32_t region);
ZOK_RESULT DRU_SetThreshold(uint32_t componentId, uint32_t percent, uint32_t region);
// Non-zero while the load is above the threshold that was set.
int32_t DRU_JudgeInThreshold(uint32_t componentId, uint32_t region);
// Only a subscriber is told; for anyone else the level is left as it is.
ZOK_RESULT DRU_CpuReliOverLoadLevel(uint32_t componentId, uint8_t& level);

ZOK_RESULT DRU_OverLoadAck(const YAX_MSG_S& message);
// Fails when the message ends before them.
ZOK_RESULT DRU_OverLoadGetType(const YAX_MSG_S& message, uint32_t& type, uint32_t& state);
