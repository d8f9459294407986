// Which tunnel carries a static LSP, and where the jobs that walk static LSPs begin.
#pragma once

#include "tnq/context.h"
#include "tnq/job.h"

// Replaces a node that names another tunnel.
void TNQ_AddSlspNode(uint32_t lspNameId, uint32_t tnlNameId, TNQ_LOCAL_S& ctx);
void TNQ_DelSlspNode(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
// The tunnel gives its static LSP up. The node goes too, unless another tunnel has taken the LSP over.
void TNQ_UnbindStaticLsp(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
TNQ_SLSP_NODE_S* TNQ_FindSlspNodeByLspKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx);
// The tunnel that the node of a bidirectional static LSP names. TEM's slot of that tunnel may hold the LSP while
// the static LSP manager's binding is gone or leads to another tunnel. Null for any other kind of LSP.
TNQ_TUNNEL_CB_S* TNQ_FindTunnelNamingBiSlsp(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx);

void TNQ_DisplayEventTpoamTtsiInfoForSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx);

// As TNQ_GetJobData.
TNQ_JOB_OPER_TYPE_E TNQ_GetAgingSlspJobData(JobCursor& cursor, const TNQ_LOCAL_S& ctx);
TNQ_JOB_OPER_TYPE_E TNQ_GetSlspPomptJobData(JobCursor& cursor, const TNQ_LOCAL_S& ctx);
TNQ_JOB_OPER_TYPE_E TNQ_GetSlspAlarmJobData(JobCursor& cursor, const TNQ_LOCAL_S& ctx);
