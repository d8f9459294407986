// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "lspc/oam.h"
#include "lspc/srh.h"
#include "lspc/srte.h"
#include "lspc/static_lsp.h"

// static_lsp.h
void TNQ_ProcSpecifyRingBackupLabelRspMsg(const TNQ_LABEL_RSP_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProcSlspPromptJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

// srte.h

Result TNQ_ProcIpv6SIDSubOrUnsub(TNQ_SRH_SID_STACK_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_ProcStalingIpv6Lsp(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}



Result TNQ_ProcessAddIpv6SIDLsp(TNQ_COMMON_LSP_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_ProcessDelIpv6SIDLsp(const TNQ_COMMON_LSP_MSG_S&, TNQ_LOCAL_S&) {}
Result TNQ_CreateLocalResIpv6SIDLsp(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S*&, TNQ_LSP_CTRL_CB_S*&, TNQ_LOCAL_S&) {
    return TNQ_ERR_FAILED;
}
Result TNQ_CreateSrhSIDStackByTemSmooth(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {
    return TNQ_ERR_FAILED;
}

Result TNQ_ProcRelSlspMsg(const TNQ_REL_LSP_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// srte.h
