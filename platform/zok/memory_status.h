// The support service's report on memory: how short it is, and who uses most.
#pragma once

#include <array>

#include "zok/yax.h"

inline constexpr uint32_t DRU_MEM_LEVEL_HIGHEST = 3;
inline constexpr uint32_t DRU_MEM_LEVEL_NONE = 4;

struct DRU_MEM_USER_S {
    be32 componentId;
    be64 bytes;
};

struct DRU_MEMRELI_INFO_S {
    be32 level;
    std::array<DRU_MEM_USER_S, 3> top;
};

struct DRU_MEMRELI_MSG_S {
    ZOK_CTRL_HEADER_S header;
    DRU_MEMRELI_INFO_S info;
};
static_assert(sizeof(DRU_MEMRELI_MSG_S) == 44);

// Fails, and writes nothing, when the message is cut short.
ZOK_RESULT DRU_GetMemReliInfo(const YAX_MSG_S& message, DRU_MEMRELI_INFO_S& info);
