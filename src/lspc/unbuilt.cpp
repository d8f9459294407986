// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "lspc/oam.h"
#include "lspc/static_lsp.h"

// static_lsp.h
void TNQ_ProcSpecifyRingBackupLabelRspMsg(const TNQ_LABEL_RSP_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProcSlspPromptJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

Result TNQ_ProcRelSlspMsg(const TNQ_REL_LSP_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
