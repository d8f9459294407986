// The downloads of static, ring, P2MP, GMPLS and segment-routed entries.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/fesi.h"

void TNQ_DownloadToAllFESForSlsp(TNQ_LSP_CB_S& lsp, FESI_OPER_E operation, TNQ_LOCAL_S& ctx);
void TNQ_SendFesIlmMsgForBackupLabel(uint32_t oper, uint32_t label, uint32_t xcIndex, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFESForSrTpRemoteLabel(const TNQ_SRTP_REMOTE_LABEL_CB_S& label, FESI_OPER_E operation,
                                            TNQ_LOCAL_S& ctx);
