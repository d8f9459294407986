// Tracking down the source of dropped labelled packets.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/config.h"

Result TNQ_ProcDelayTrackSourceTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

Result TNQ_TrackDropSourceInfo(const cfgi::TrackDropSourceAction& action, TNQ_LOCAL_S& ctx);
