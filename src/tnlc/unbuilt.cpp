// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "tnlc/association.h"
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
Result TNQ_ProcTnlmDelayTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcAssociGrpTnlSwitchTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// oam.h
Result TNQ_CreateDeleteSubscribeDataJob(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcDeleteSubscribeDataJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

void TNQ_IngressDeleteCBfdSessionByBfdMode(TNQ_TUNNEL_CB_S&, uint32_t, uint8_t, TNQ_LOCAL_S&) {}
bool TNQ_IsTunnelInBackupModeAssoTnlGrp(const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return false; }
OriginalTnlCb* TNQ_FindOriginalTnlCb(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
bool TNQ_GetOriginalTunnelFinalInfoForBackup(const OriginalTnlCb&, OriginalTunnelInfo&, TNQ_LOCAL_S&) { return false; }
TNQ_TUNNEL_CB_S* TNQ_GetValidTunnelCbByFWDFtid(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    return ctx.tunnels.byFtId.Find(ftId);
}
