// How loaded a board is, as its host sets it: `board.Service<CpuLoad>().percent = 80`.
#pragma once

#include <cstdint>
#include <optional>

#include "host/service_slot.h"

namespace zok {

struct CpuLoad {
    static constexpr ServiceSlot kSlot = ServiceSlot::CpuLoad;

    uint32_t percent = 0;
    uint8_t overloadLevel = 0;

    // What the component has asked for.
    bool subscribed = false;
    std::optional<uint32_t> threshold;
};

}  // namespace zok
