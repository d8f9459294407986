// The walk timers of static LSPs, which install what is complete and retry what LSP control did not do.
#pragma once

#include "slspm/slsp_data.h"

// One pass of the bidirectional walk over a single entry.
Result TNQ_SLSPM_TimerRefreshBiSlsp(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_TimerRefreshStaticCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
