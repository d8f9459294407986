// Fast reroute: an out-segment's protection by a bypass tunnel or by a detour.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

Result TNQ_ProcFrrLspXcMsg(const TNQ_FRR_LSP_MSG_S& request, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

Result TNQ_ProcFrrBind(TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ProcFrrUnbind(TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// The caller releases the bandwidth of the protected path.
Result TNQ_ProcFrrSwitch(TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// After an update has changed an out-segment's detour flag.
void TNQ_ProcessDetourFrrSwitch(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
