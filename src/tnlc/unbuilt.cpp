// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "tnlc/association.h"
#include "tnlc/gmpls.h"
#include "tnlc/group.h"
#include "tnlc/oam.h"

// association.h
Result TNQ_ProcessReverseAssociation(const TNQ_COMMON_LSP_TUNNEL_MSG_S&, TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
void TNQ_SlaveProcTunnelCbReverseLspInfo(TNQ_TUNNEL_CB_S&, const TNQ_HAI_TNL_INFO_S&, TNQ_LOCAL_S&) {}

// group.h
void TNQ_ProcDeleteTnlAssociGrpInfo(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_CreateIfCbForOutLayerTunnel(const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
Result TNQ_DeleteIfCbForOutLayerTunnel(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SendTnlmOriginalTnlChangeForSplitTnl(const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTnlmDelayTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcAssociGrpTnlSwitchTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// oam.h
Result TNQ_CreateDeleteSubscribeDataJob(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcDeleteSubscribeDataJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

bool TNQ_IsTunnelInBackupModeAssoTnlGrp(const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return false; }
OriginalTnlCb* TNQ_FindOriginalTnlCb(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
bool TNQ_GetOriginalTunnelFinalInfoForBackup(const OriginalTnlCb&, OriginalTunnelInfo&, TNQ_LOCAL_S&) { return false; }
TNQ_TUNNEL_CB_S* TNQ_GetValidTunnelCbByFWDFtid(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    return ctx.tunnels.byFtId.Find(ftId);
}

SavedReverseLspInfo TNQ_SaveOldTnlcbReverseLspInfo(const TNQ_TUNNEL_CB_S&) { return std::nullopt; }
bool TNQ_IsTnlReverseLspKeyChanged(const TNQ_TUNNEL_CB_S&, const SavedReverseLspInfo&) { return false; }
void TNQ_ProcTunnelCbReverseLspInfo(TNQ_TUNNEL_CB_S&, const TNQ_COMMON_LSP_TUNNEL_MSG_S&, TNQ_LOCAL_S&) {}


void TNQ_ProcAddTnlGmplsBindIf(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_ProcDelTnlGmplsBindIf(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_UpdateGmplsTunnelInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S&, TNQ_TUNNEL_CB_S&, TunnelStateChange, TNQ_LOCAL_S&) {}
Result TNQ_GMPLS_ProcLspSrlg(TNQ_TUNNEL_CB_S&, const TNQ_LSP_KEY_S*, const TNQ_SRLG_LIST_S*, TNQ_LOCAL_S&) {
    return TNQ_OK;
}

Result TNQ_ProcessUpdTnlGrp(const TNQ_TNLGRP_MSG_S&, bool, TNQ_LOCAL_S&) { return TNQ_ERR; }
Result TNQ_ProcessUpdOrCreateAssoTnlGrp(const TNQ_ASSO_TNLGRP_MSG_S&, bool, TNQ_LOCAL_S&) { return TNQ_ERR; }
void TNQ_ProcAssociGrpTnlStatusChg(const TNQ_COMMON_LSP_TUNNEL_MSG_S&, TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_UpdateTnlCbGrpIndex(uint32_t, uint32_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_UpdateTnlCbOriginalFtid(uint32_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_DeleteOriginalTnlCb(uint32_t, TNQ_LOCAL_S&) {}
void TNQ_DeleteAssociateTunnelGroupCb(AssociTunnelGroupCb*&, TNQ_LOCAL_S&) {}
void TNQ_GetAssoTnlGrpKeyByTnlKey(TNQ_ASSOCI_TNL_GRP_KEY_S& key, uint32_t originalFtId, uint32_t splitFtId,
                                  TNQ_LOCAL_S&) {
    key = {0, originalFtId, splitFtId};
}

Result TNQ_ProcessDelTnlGrp(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcessDelAssociTnlGrp(const TNQ_ASSOCI_TNL_GRP_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// group.h
AssociTunnelGroupCb* TNQ_CreateAssociTunnelGroupCb(const TNQ_ASSO_TNLGRP_MSG_S&, TNQ_LOCAL_S&) { return nullptr; }
OriginalTnlCb* TNQ_CreateOriginalTnlCb(const TNQ_ASSO_TNLGRP_MSG_S&, TNQ_LOCAL_S&) { return nullptr; }
uint32_t TNQ_UpdateOriginalTnlCb(OriginalTnlCb&, const TNQ_ASSO_TNLGRP_MSG_S&, TNQ_LOCAL_S&) { return 0; }
void TNQ_ProAssociGroupTnlSwitch(TNQ_TUNNEL_CB_S&, bool, TNQ_LOCAL_S&) {}
