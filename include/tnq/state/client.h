// The state of the client interface that belongs to no single client.
#pragma once

#include "tnq/peer.h"
#include "tnq/wire/tnqi.h"

// What the clients have re-sent since the last of them began.
struct SmoothCycleCounts {
    uint32_t tunnels;
    uint32_t tunnelGroups;  // of both kinds
    uint32_t egressOam;
    uint32_t lsps;
    uint32_t inSegments;
    uint32_t outSegments;
    uint32_t leaves;
};

struct ClientState {
    CompType lastSender;
    SmoothCycleCounts smoothed;
    uint64_t temBatchStartTick;
    uint64_t arpBatchStartTick;

    uint32_t msgsOfUnavailable;
    uint32_t msgsOfUnregistered;
    uint32_t misplacedBegins;
    uint32_t misplacedEnds;
    uint32_t failedEnds;  // of a wrong length or number
    uint32_t unknownSmoothTlvs;
    uint32_t leafBatchesWithoutLsp;
    uint32_t failedCancels;
    std::array<uint32_t, TNQI_MSG_TYPE_COUNT> unknownTlvs;  // of level 1, by the type of their message
};
