// Tunnel groups, associated groups and the choice of their active tunnel.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcTnlmDelayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcAssociGrpTnlSwitchTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

struct OriginalTunnelInfo;

bool TNQ_IsTunnelInBackupModeAssoTnlGrp(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
OriginalTnlCb* TNQ_FindOriginalTnlCb(uint32_t originalFtId, TNQ_LOCAL_S& ctx);
// The group as its active tunnel shows it. Says whether that has a working LSP.
bool TNQ_GetOriginalTunnelFinalInfoForBackup(const OriginalTnlCb& group, OriginalTunnelInfo& info, TNQ_LOCAL_S& ctx);
// The tunnel that really carries the traffic of an FtId: in an associated group that may be another.
TNQ_TUNNEL_CB_S* TNQ_GetValidTunnelCbByFWDFtid(uint32_t ftId, TNQ_LOCAL_S& ctx);

// Takes a tunnel that is being deleted out of its associated group; an original tunnel takes the group with it.
void TNQ_ProcDeleteTnlAssociGrpInfo(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// The interface of an out-layer tunnel is a TE link for as long as the tunnel has that flag.
void TNQ_CreateIfCbForOutLayerTunnel(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_DeleteIfCbForOutLayerTunnel(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
