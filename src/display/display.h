// The displays of tunnels, LSPs and statistics.
#pragma once

#include "tnq/context.h"

void TNQ_InitFlowStat(TNQ_LOCAL_S& ctx);

// The static LSPs that are up, by their role here. TNQ_GetMplsLspStatis adds to what it is given.
struct StaticLspStatistics {
    struct Counts {
        uint32_t total;
        uint32_t ingress;
        uint32_t transit;
        uint32_t egress;
    };
    Counts bidirectional;
    Counts constrained;
};
Result TNQ_GetMplsLspStatis(StaticLspStatistics& statistics, TNQ_LOCAL_S& ctx);
