// Tracking down the source of dropped labelled packets.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcDelayTrackSourceTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
