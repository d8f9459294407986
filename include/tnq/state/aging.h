// How far the clients' smoothings have disagreed with what is held here.
#pragma once

#include <cstdint>

struct SmoothingMismatches {
    // Re-sent by a client, and not to be confirmed.
    uint32_t missingTunnels;
    uint32_t missingLsps;
    uint32_t lspsNotUp;
    uint32_t missingInSegments;
    uint32_t missingOutSegments;

    // Not re-sent, for the first time.
    uint32_t markedInSegments;
    uint32_t markedOutSegments;
};
