// Debug switches and conditions, the object in hand, and the buffers of the debug output.
#pragma once

#include <cstdint>

struct DebugState {
    uint32_t TnqDbgSwitch;
};
