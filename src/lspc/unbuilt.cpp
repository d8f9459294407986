// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "lspc/oam.h"
#include "lspc/static_lsp.h"

// static_lsp.h
void TNQ_ProcRingCbSwitchResultChange(uint32_t, RingDirection, uint8_t, TNQ_LOCAL_S&) {}
void TNQ_ProcSpecifyRingBackupLabelRspMsg(const TNQ_LABEL_RSP_S&, TNQ_LOCAL_S&) {}
void TNQ_ProcUpdateEnterRingInfo(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_ProcessUpdRingLsp(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_ProcessSendAllocSpecifyRingBackupLabelMsg(const TNQ_COMMON_LSP_MSG_S&, uint32_t, TNQ_LOCAL_S&) {}
