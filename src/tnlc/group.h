// Tunnel groups, associated groups and the choice of their active tunnel.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcTnlmDelayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcAssociGrpTnlSwitchTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
