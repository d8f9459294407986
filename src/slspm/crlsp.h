// Static CR-LSPs from their configuration to one cross-connect: its reservation, change and release, and the
// state that LSP control's answers give it.
#pragma once

#include "slspm/bi_xc.h"

// Whether the cross-connect is ready, with its CT0 bandwidth and in-label.
Result TNQ_SLSPM_StaticCrLspGetSlspXcInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, SlspXcInfo& info, TNQ_LOCAL_S& ctx);
// Sets the state from the cross-connect's readiness.
void TNQ_SLSPM_ProcStaticCrLspState(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint8_t xcState, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StaticCrLspUpdateXc(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StaticCrLspReleaseXc(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// Recomputes the effective MTU from the configured one and the out-interface's.
void TNQ_SLSPM_ProcStaticCrLspMtu(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// Deletes every static CR-LSP that was configured before it was asked for.
Result TNQ_SLSPM_CreateBatchDelStaticCrLspJob(TNQ_LOCAL_S& ctx);
