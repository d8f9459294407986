// The displays of tunnels, LSPs and statistics.
#pragma once

#include "tnq/context.h"

void TNQ_InitFlowStat(TNQ_LOCAL_S& ctx);
