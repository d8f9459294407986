// How loaded a board is, as its host sets it: `board.Service<CpuLoad>().percent = 80`.
#pragma once

#include <cstdint>
#include <optional>

namespace zok {

struct CpuLoad {
    uint32_t percent = 0;
    uint8_t overloadLevel = 0;

    // What the component has asked for.
    bool subscribed = false;
    std::optional<uint32_t> threshold;
};

}  // namespace zok
