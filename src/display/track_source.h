// Tracking down the source of dropped labelled packets.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/config.h"

struct TnqiEntry;

// An agent's channel has entered or left flow control. The times are in seconds.
void TNQ_RecordFesFlowCtrl(bool on, uint32_t beginTime, uint32_t totalTime, uint32_t pid, TNQ_LOCAL_S& ctx);

void TNQ_EncodeTlvTnqiTrackSource(const TnqiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_ProcDelayTrackSourceTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

Result TNQ_TrackDropSourceInfo(const cfgi::TrackDropSourceAction& action, TNQ_LOCAL_S& ctx);
