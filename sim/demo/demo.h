// The demonstration: a router's day from its start through a failover to its stop, told a line a phase.
#pragma once

#include "sim/router/router.h"

namespace sim {

// Whether the peers agreed before the failover, after it and at the end, and nothing asserted or leaked.
bool RunDemo(Router& router, uint32_t lspCount, uint64_t seed);

}  // namespace sim
