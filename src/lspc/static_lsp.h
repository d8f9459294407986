// The cross-connects of static LSPs.
#pragma once

#include "resource/label.h"
#include "tnq/context.h"

Result TNQ_ProcSlspPromptJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// Ring LSPs are static too.
inline bool TNQ_IsStaticlsp(const TNQ_LSP_KEY_S& key) { return key.IsStatic() || key.type == LspKeyType::Ring; }
inline bool TNQ_IsStaticlsp(const TNQ_LSP_CB_S& lsp) { return TNQ_IsStaticlsp(lsp.key); }

void TNQ_ProcSpecifyRingBackupLabelRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRelSlspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
