// What the platform last said about its memory.
#pragma once

#include <cstdint>

struct OverloadState {
    bool SubMemOvldState;  // subscribed to the HA framework's notices
    bool MemOvldState;     // as the last of those said
    uint8_t MemLevel;
    uint8_t LastMemLevel;
    bool TopN;             // this component is one of the three largest users
    bool TnqMemOvldState;  // and the level is the highest
};
