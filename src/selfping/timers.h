// The timers of a self-ping run.
#pragma once

#include "selfping/self_ping.h"

// The timer's handle, or the failure path's result when it could not be started.
Result TNQ_CreateSelfPingDiscreteTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// TNQ_OK, or TNQ_SELFPING_DECLINED when it could not be started.
Result TNQ_CreateSelfPingDurationTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_CreateSelfPingSndPktTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_RefreshSelfPingDurationTimer(TNQ_LSP_CB_S& lsp, uint32_t duration, TNQ_LOCAL_S& ctx);
// The period after the probe of that count.
uint32_t TNQ_ComputeTimerInterval(uint32_t sendCount, TNQ_LOCAL_S& ctx);
// TNQ_OK when it runs, also from before; else the caller releases the node itself.
Result TNQ_StartDelayReleaseSelfPingNodeTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Stops the node's three timers and frees its probe.
void TNQ_ReleaseSelfpingTimerAndResource(TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx);
