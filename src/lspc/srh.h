// LSPs whose path is a stack of SRv6 SIDs.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcIpv6SIDSubOrUnsub(TNQ_SRH_SID_STACK_S& stack, bool subscribe, TNQ_LOCAL_S& ctx);
void TNQ_ProcStalingIpv6Lsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

Result TNQ_ProcessAddIpv6SIDLsp(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcessDelIpv6SIDLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// Makes the LSP (if `lsp` is null) with its SID stack, index and ctrl block. A failure undoes what it made.
Result TNQ_CreateLocalResIpv6SIDLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, TNQ_LSP_CTRL_CB_S*& ctrl,
                                    TNQ_LOCAL_S& ctx);
// Gives the LSP the request's SID stack in place of the one it has.
Result TNQ_CreateSrhSIDStackByTemSmooth(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
