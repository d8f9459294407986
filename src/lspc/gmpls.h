// GMPLS LSPs and their data-link resources.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcGmplsDelDataLinkResJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// Up only with the segments that its role needs, in both directions.
void TNQ_UpdateGmplsLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

void TNQ_ProcCommonGmplsLspMsg(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRelGmplsLspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
