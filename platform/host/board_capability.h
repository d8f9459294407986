// What a board tells of itself: `board.Service<BoardCapability>()`. A platform without the soft-reset
// question leaves the component to decide by its own configuration.
#pragma once

#include <cstdint>

#include "host/service_slot.h"

namespace zok {

struct BoardCapability {
    static constexpr ServiceSlot kSlot = ServiceSlot::BoardCapability;

    bool hasSoftResetQuery = false;
    bool hardInfoFails = false;
    uint32_t boardType = 0;  // the third word of the hardware information
    bool supportsSoftReset = false;
};

}  // namespace zok
