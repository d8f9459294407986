// Smoothing with the label agent. Its two pools are smoothed independently of each other.
#pragma once

#include "tnq/context.h"

// The agent's messages, decoded and matched with what they answer.
Result TNQ_ProcZobanSmoothReq(LabelPool pool, TNQ_LOCAL_S& ctx);
Result TNQ_ProcZobanBatchUpdBeginAck(LabelPool pool, uint32_t beginResult, TNQ_LOCAL_S& ctx);
Result TNQ_ProcZobanBatchUpdEndAck(LabelPool pool, TNQ_LOCAL_S& ctx);

// Starts the smoothing of the other pool that the agent asked for while the master waited for TEM's smoothing
// or the engines', once neither is awaited any more.
void TNQ_ResumeZobanSmoothing(TNQ_LOCAL_S& ctx);

// From the agent's request until it has answered the end.
bool TNQ_IsZobanSmoothing(LabelPool pool, TNQ_LOCAL_S& ctx);

// Logs the change and makes it.
void TNQ_ChangeZobanSmoothState(LabelPool pool, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx);
