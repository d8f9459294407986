// Tunnel groups, associated groups and the choice of their active tunnel.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

Result TNQ_ProcTnlmDelayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcAssociGrpTnlSwitchTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

struct OriginalTunnelInfo;

bool TNQ_IsTunnelInBackupModeAssoTnlGrp(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// A member of a load-balance group, which has given its own BFD up to the group.
bool TNQ_IsTunnelInLoadBalanceAssoTnlGrp(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
OriginalTnlCb* TNQ_FindOriginalTnlCb(uint32_t originalFtId, TNQ_LOCAL_S& ctx);
// The group as its active tunnel shows it. Says whether that has a working LSP.
bool TNQ_GetOriginalTunnelFinalInfoForBackup(const OriginalTnlCb& group, OriginalTunnelInfo& info, TNQ_LOCAL_S& ctx);
// The tunnel that really carries the traffic of an FtId: in an associated group that may be another.
TNQ_TUNNEL_CB_S* TNQ_GetValidTunnelCbByFWDFtid(uint32_t ftId, TNQ_LOCAL_S& ctx);

// The FtId of any tunnel of an associated group names the slots of the member that carries the group's traffic, so
// the subscribers by FtId of the group's other tunnels hear of a change of a member's slot too.
void TNQ_TellAssociGrpPeersOfSlot(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx);
// Another member may carry the group's traffic now: every slot of every tunnel of the group, to its subscribers by
// FtId.
void TNQ_TellAssociGrpSubscribers(uint32_t originalFtId, TNQ_LOCAL_S& ctx);
// Every slot of the tunnel, to its subscribers by FtId: as when it leaves its group.
void TNQ_TellTunnelSubscribersByFtId(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// Whether the working LSP runs over its bypass, by the flag of the slot that holds it.
bool TNQ_GetWorkingLspFrrInUseFlag(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// Takes a tunnel that is being deleted out of its associated group; an original tunnel takes the group with it.
void TNQ_ProcDeleteTnlAssociGrpInfo(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// A tunnel that names a group in which it has no membership leaves it, as a member whose membership goes does.
void TNQ_LeaveAssociatedGroupWithoutMembership(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// A split tunnel that names no group joins that of a membership that TEM names again.
void TNQ_JoinAssociGrpOfMembership(const AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);

// The interface of an out-layer tunnel is a TE link for as long as the tunnel has that flag, or the operator
// holds it too.
void TNQ_CreateIfCbForOutLayerTunnel(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_DeleteIfCbForOutLayerTunnel(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
// The tunnel's StId has moved: its interface names it by the new one, or by none.
void TNQ_FollowOutLayerTunnelStId(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// The operator has let go of such an interface's TE link, which takes the tunnel's settings again.
void TNQ_KeepIfCbForOutLayerTunnel(uint32_t ifIndex, TNQ_LOCAL_S& ctx);

Result TNQ_ProcessUpdTnlGrp(const TNQ_TNLGRP_MSG_S& request, bool smoothing, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessUpdOrCreateAssoTnlGrp(const TNQ_ASSO_TNLGRP_MSG_S& request, bool smoothing, TNQ_LOCAL_S& ctx);
void TNQ_ProcAssociGrpTnlStatusChg(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                   TNQ_LOCAL_S& ctx);
void TNQ_UpdateTnlCbGrpIndex(uint32_t oldWorkingFtId, uint32_t newWorkingFtId, uint32_t groupIndex, TNQ_LOCAL_S& ctx);
// A tunnel marked as the working tunnel of a group that is gone, or that has another, loses the mark.
void TNQ_LeaveTunnelGroupThatIsGone(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_UpdateTnlCbOriginalFtid(uint32_t originalFtId, uint32_t ftId, TNQ_LOCAL_S& ctx);
void TNQ_DeleteOriginalTnlCb(uint32_t originalFtId, TNQ_LOCAL_S& ctx);
void TNQ_DeleteAssociateTunnelGroupCb(AssociTunnelGroupCb*& member, TNQ_LOCAL_S& ctx);
// The key under which a membership would be made now: its preference is the split tunnel's tunnel id.
void TNQ_GetAssoTnlGrpKeyByTnlKey(TNQ_ASSOCI_TNL_GRP_KEY_S& key, uint32_t originalFtId, uint32_t splitFtId,
                                  TNQ_LOCAL_S& ctx);
// A membership by its two FtIds, whatever preference it was made with.
AssociTunnelGroupCb* TNQ_FindAssociatedGroupCb(uint32_t originalFtId, uint32_t splitFtId, TNQ_LOCAL_S& ctx);
// Moves a membership that was made before its split tunnel to the place that tunnel gives it.
void TNQ_PlaceAssociatedGroupMember(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);

Result TNQ_ProcessDelTnlGrp(uint32_t groupIndex, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessDelAssociTnlGrp(const TNQ_ASSOCI_TNL_GRP_KEY_S& member, TNQ_LOCAL_S& ctx);

AssociTunnelGroupCb* TNQ_CreateAssociTunnelGroupCb(const TNQ_ASSO_TNLGRP_MSG_S& pair, TNQ_LOCAL_S& ctx);
OriginalTnlCb* TNQ_CreateOriginalTnlCb(const TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx);
// Bit 0 of the answer says that the backup type has changed, bit 1 that the time to restore has.
uint32_t TNQ_UpdateOriginalTnlCb(OriginalTnlCb& group, const TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProAssociGroupTnlSwitch(TNQ_TUNNEL_CB_S& changed, bool leaving, TNQ_LOCAL_S& ctx);

// Announces the tunnel to the tunnel agent again after 5 s. Nothing starts it yet.
Result TNQ_StartDelayUpTimer(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// The tunnel agent sees a group as its original tunnel, so a change of a split tunnel is one of that too.
Result TNQ_SendTnlmOriginalTnlChangeForSplitTnl(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
