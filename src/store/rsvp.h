// The records of the RSVP-TE instances, of which any number may be clients at once.
#pragma once

#include "tnq/context.h"

// Null without memory.
TNQ_RSVP_INFO_S* TNQ_CreateRsvpInfo(uint32_t pid, TNQ_LOCAL_S& ctx);

// A miss is counted.
TNQ_RSVP_INFO_S* TNQ_GetRsvpInfo(uint32_t pid, TNQ_LOCAL_S& ctx);

// Back to unavailable; the record keeps its PID and its channel, which is reset.
void TNQ_ClearRsvpInfo(TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx);
void TNQ_FreeRsvpInfo(TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx);

// After a switchover every instance has to re-send its LSPs. Each one's aging clears its mark.
void TNQ_SetSmoothStateForAllRsvpInst(TNQ_LOCAL_S& ctx);
void TNQ_SetTemAndRsvpSmoothState(TNQ_LOCAL_S& ctx);
bool TNQ_CheckIsAllRsvpInstSmoothFinished(TNQ_LOCAL_S& ctx);
