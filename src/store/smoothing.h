// Small questions and steps that the smoothing with the various peers has in common.
#pragma once

#include "tnq/context.h"

const char* TNQ_GetActiveSmthStateString(ACTIVE_SMOOTH_STATE_E state);
const char* TNQ_GetPassiveSmthStateString(PASSIVE_SMOOTH_STATE_E state);

// TNQ_ERR while TEM or an RSVP instance is re-sending its objects; a verification does not count.
Result TNQ_CheckTnqiSmthStatus(const TNQ_LOCAL_S& ctx);

// The length of the TLV in which the segment's reservation is re-sent to the bandwidth manager.
uint32_t TNQ_CalcNextSmoothBwTlvLen(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);

// Begins the update of the table state at every forwarding agent that is still waiting for it.
void TNQ_SendTableStateBatchUpdateBeginToFES(TNQ_LOCAL_S& ctx);
// The same at one agent, waiting or not.
void TNQ_BeginSubscribedTableStates(const TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);
