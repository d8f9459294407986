// Adding, updating and deleting tunnels.
#pragma once

#include "tnq/context.h"

void TNQ_RecordTunnelAndLspTraceInfoToDebug(TNQ_LOCAL_S& ctx);
