// The SRv6 LSPs of SRH tunnels, as the tunnel manager re-sends them after a switchover.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

// Confirms the LSP in the present smoothing, or makes it under its tunnel. TNQ_ERR_FAILED when that is missing.
Result TNQ_ProcSmoothSrhLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSmoothSrhLspForCreate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// The stack is rebuilt only where it differs from the request's.
Result TNQ_ProcSmoothSrhLspForUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
