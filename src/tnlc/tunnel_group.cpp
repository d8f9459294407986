// The tunnel manager's tunnel groups and its updates of associated-group memberships, the tunnel agent's
// view of a split tunnel as its original, out-layer tunnels' interfaces and the delay-up timer.
//
// A tunnel group marks its working tunnel only, and the forwarding engines switch between the two. The
// delay-up timer is started by nothing yet: its expiry announces the tunnel again, and a delete stops it.
#include "store/tunnel_group.h"

#include "channels/ifm.h"
#include "config/views.h"
#include "fes/download.h"
#include "frame/statistics.h"
#include "frame/timers.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "ha/config_restore.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "resource/tunnel_agent.h"
#include "store/interface.h"
#include "store/tunnel.h"
#include "tnlc/associated_group.h"
#include "tnlc/redownload.h"
#include "tnlc/tunnel_control.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kTunnelGroupUpdate = MakeOper(FESI_OBJ_TUNNEL_GROUP, FESI_OPER_UPDATE);
constexpr uint32_t kTunnelGroupDelete = MakeOper(FESI_OBJ_TUNNEL_GROUP, FESI_OPER_DELETE);
constexpr uint32_t kTunnelUpdate = MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE);
constexpr uint32_t kDelayUpMs = 5'000;
constexpr uint32_t kOutLayerTeLinkMtu = 1'500;

// Bits of TNQ_ProcUpdTnlGrpStatistics.
constexpr uint32_t kGroupCreated = 0x1;
constexpr uint32_t kGroupDownloaded = 0x2;

void Mark(TNQ_TUNNEL_CB_S& tunnel, uint32_t groupIndex, TNQ_LOCAL_S& ctx) {
    const bool leaves = tunnel.TnlGrpIndex != 0 && groupIndex == 0;
    tunnel.TnlGrpIndex = groupIndex;
    TNQ_DownloadToAllFESForTnnl(tunnel, kTunnelUpdate, ctx);
    TNQ_BackupTunnel(tunnel, ctx);
    // Out of the group, the tunnel looks up its working and standby LSPs among its own again. The group's update
    // tells those of the tunnel that it marks.
    if (leaves && TNQ_IsMaster(ctx)) {
        TNQ_ProcLspChangeByRole(tunnel, IF_TNQI_LSP_ROLE_WORKING, ctx);
        TNQ_ProcLspChangeByRole(tunnel, IF_TNQI_LSP_ROLE_STANDBY, ctx);
    }
}

void TNQ_ProcUpdTnlGrpStatistics(bool smoothing, const TNQ_COMP_INFO_S& tem, uint32_t bits, TNQ_LOCAL_S& ctx) {
    if (!smoothing) return;
    if (TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(tem)) {
        VerifyCounts& counts = record->tunnelGroups;
        ++counts.verified;
        if (bits & kGroupCreated) ++counts.added;
        if (bits & kGroupDownloaded) ++counts.modified;
        if (bits & 0x4) ++counts.deleted;
    }
    TNQ_DSYNC_UpdateTunnelGroupStatistics(SyncObject::TunnelGroup, tem, bits, ctx);
}

void BackUpGroup(TNQ_TUNNEL_GROUP_CB_S& group, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!ctx.ha.BacksUpChanges()) return;
    TNQ_INFO(ctx, "Send real update tunnel group message to standby.");
    TNQ_SendRBTnlGrp(group, oper, ctx);
}

Result TNQ_ProcUpdTnlGrpNotify(TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx) {
    if (const TNQ_TUNNEL_CB_S* working = TNQ_GetTunnelCBByFtid(group.uiWorkingFTunnelId, ctx)) {
        TNQ_ProcLspChangeByRole(*working, IF_TNQI_LSP_ROLE_WORKING, ctx);
        // The tunnel that the group marks looks up its standby in the tunnel that does not carry the traffic, so
        // a switch moves it too.
        if (working->TnlGrpIndex == group.uiTunnelGroupIndex) {
            TNQ_ProcLspChangeByRole(*working, IF_TNQI_LSP_ROLE_STANDBY, ctx);
        }
    }
    if (const TNQ_TUNNEL_CB_S* protection = TNQ_GetTunnelCBByFtid(group.uiProtectionFTunnelId, ctx)) {
        TNQ_ProcLspChangeByRole(*protection, IF_TNQI_LSP_ROLE_STANDBY, ctx);
    }
    BackUpGroup(group, TNQ_RB_UPDATE_TNLGRP, ctx);
    return TNQ_COR_KOT_BackupTnlGrp(group, 0, ctx);
}

}  // namespace

// ---- Tunnel groups ----

Result TNQ_ProcessUpdTnlGrp(const TNQ_TNLGRP_MSG_S& request, bool smoothing, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(request.uiTunnelGroupIndex);
    uint32_t bits = 0;
    if (group) {
        if (group->TnlGrpSmoothNumber != tem.uiSmoothNum) {
            TNQ_INFO(ctx, "smooth number(%u) not equal to tunnel group smooth number(%u).", tem.uiSmoothNum,
                     group->TnlGrpSmoothNumber);
            smoothing = true;
        }
        group->TnlGrpSmoothNumber = tem.uiSmoothNum;
        group->AgingState = 0;
    } else {
        group = TNQ_CreateTunnelGroupCb(request.uiTunnelGroupIndex, ctx);
        if (!group) {
            TNQ_ERROR(ctx, "creat tunnel group cb failed");
            return TNQ_ERR;
        }
        bits = kGroupCreated;
    }

    TNQ_UpdateTnlCbGrpIndex(group->uiWorkingFTunnelId, request.uiWorkingFtId, request.uiTunnelGroupIndex, ctx);
    const bool download = TNQ_IsNeedDownloadFesForTnlGrp(*group, request, smoothing, ctx);
    group->uiApsInstIndex = request.uiApsInstIndex;
    group->uiWorkingFTunnelId = request.uiWorkingFtId;
    group->uiProtectionFTunnelId = request.uiProtectionFtId;
    group->ucSwitchResult = GroupPath{request.ucSwitchResult};
    if (download) {
        bits |= kGroupDownloaded;
        TNQ_DownloadToAllFesForTnlGrp(*group, kTunnelGroupUpdate, ctx);
    }
    TNQ_ProcUpdTnlGrpStatistics(smoothing, tem, bits, ctx);
    TNQ_ProcUpdTnlGrpNotify(*group, ctx);
    return TNQ_OK;
}

void TNQ_UpdateTnlCbGrpIndex(uint32_t oldWorkingFtId, uint32_t newWorkingFtId, uint32_t groupIndex, TNQ_LOCAL_S& ctx) {
    if (oldWorkingFtId == newWorkingFtId) return;
    if (oldWorkingFtId != TNQ_INVALID_INDEX) {
        TNQ_TUNNEL_CB_S* old = TNQ_GetTunnelCBByFtid(oldWorkingFtId, ctx);
        // Another group may have made the tunnel its working tunnel since.
        if (old && old->TnlGrpIndex == groupIndex) Mark(*old, 0, ctx);
    }
    if (newWorkingFtId == TNQ_INVALID_INDEX) return;
    if (TNQ_TUNNEL_CB_S* working = TNQ_GetTunnelCBByFtid(newWorkingFtId, ctx)) Mark(*working, groupIndex, ctx);
}

// A board promoted before its batch backup was whole, or one that read its tunnels back from a database that had
// not yet been given their groups again, can hold a tunnel marked as the working tunnel of a group that it does
// not hold. Only a group's update or delete moves the mark, and TEM's smoothing names only the groups it holds:
// so the engines would go on being told of a group that none of them has.
void TNQ_LeaveTunnelGroupThatIsGone(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.TnlGrpIndex == 0) return;
    const TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(tunnel.TnlGrpIndex);
    if (group && group->uiWorkingFTunnelId == tunnel.FTunnelId) return;
    TNQ_INFO(ctx, "Tunnel %u names the tunnel group %u, whose working tunnel it is not, leave it.", tunnel.FTunnelId,
             tunnel.TnlGrpIndex);
    Mark(tunnel, 0, ctx);
}

Result TNQ_ProcessDelTnlGrp(uint32_t groupIndex, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ_DEBUG TNQ recv del tunnel group msg[total tnlgrp 0x%x]", groupIndex);
    TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(groupIndex);
    if (!group) {
        ++ctx.tnlc.deletesOfAbsent;
        TNQ_INFO(ctx, "delete tunnel group index %d\n", groupIndex);
        return TNQ_ERR_NO_SUCH_OBJECT;
    }
    TNQ_UpdateTnlCbGrpIndex(group->uiWorkingFTunnelId, TNQ_INVALID_INDEX, group->uiTunnelGroupIndex, ctx);
    TNQ_DownloadToAllFesForTnlGrp(*group, kTunnelGroupDelete, ctx);
    BackUpGroup(*group, TNQ_RB_DEL_TNLGRP, ctx);
    TNQ_COR_KOT_DeleteTnlGrp(*group, ctx);
    TNQ_DeleteTunnelGroupCb(group, ctx);
    return TNQ_OK;
}

// ---- Memberships of associated groups ----

Result TNQ_ProcessUpdOrCreateAssoTnlGrp(const TNQ_ASSO_TNLGRP_MSG_S& request, bool smoothing, TNQ_LOCAL_S& ctx) {
    const uint32_t smoothNumber = ctx.peers.tem.uiSmoothNum;
    AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(request.uiOriginalFtid, request.uiSplitFtid, ctx);
    if (!member) {
        TNQ_ASSOCI_TNL_GRP_KEY_S key{};
        TNQ_GetAssoTnlGrpKeyByTnlKey(key, request.uiOriginalFtid, request.uiSplitFtid, ctx);
        return TNQ_ProcessCreateAssoTnlGrp(request, key, false, ctx);
    }
    if (member->uiSmoothNumber != smoothNumber) {
        TNQ_INFO(ctx, "smooth number(%u) not equal to associate tunnel group smooth number(%u).", smoothNumber,
                 member->uiSmoothNumber);
        smoothing = true;
    }
    member->uiSmoothNumber = smoothNumber;
    member->AgingState = 0;
    TNQ_PlaceAssociatedGroupMember(*member, ctx);
    TNQ_JoinAssociGrpOfMembership(*member, ctx);

    uint32_t bits = 0;
    if (request.uiOriginalFtid == request.uiSplitFtid) {
        const uint32_t changes = TNQ_ProcAssocTnlGrpOriginalTnlUpdate(request, ctx);
        if (changes & TNQ_ASSOCI_BACKUP_TYPE_CHANGED) {
            TNQ_ProcessUpdAssociTnlGrpModeChg(*member, ctx);
            if (smoothing) TNQ_UpdAssoGrpSmoothStatics(TNQ_ASSOCI_SMOOTH_CHANGED, ctx);
            return TNQ_OK;
        }
        if (changes & TNQ_ASSOCI_WTR_CHANGED) {
            TNQ_ProcessUpdAssociTnlGrpWtrChg(*member, ctx);
            bits = TNQ_ASSOCI_SMOOTH_CHANGED;
        }
    }
    if (smoothing) TNQ_UpdAssoGrpSmoothStatics(bits, ctx);
    return TNQ_OK;
}

// ---- The tunnel agent ----

Result TNQ_SendTnlmOriginalTnlChangeForSplitTnl(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!(tunnel.TunnelFlag & TNQ_TUNNEL_FLAG_SPLIT) || tunnel.OriginalFtid == TNQ_INVALID_INDEX) return TNQ_OK;
    TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByFtid(tunnel.OriginalFtid, ctx);
    if (!original) {
        TNQ_INFO(ctx, "Original tunnel cb not exist.");
        return TNQ_OK;
    }
    // The manager may name a split tunnel as an original, even as its own: announcing that one would come
    // back here, without end. It is announced by its own changes.
    if (original->TunnelFlag & TNQ_TUNNEL_FLAG_SPLIT) return TNQ_OK;
    return TNQ_ReliableSendTnlmUpdateTnl(*original, ctx);
}

// ---- Out-layer tunnels ----
//
// The interface of such a tunnel is a TE link that the operator may hold as well. A TE link that both hold stays
// while either does, with its subscriptions; the tunnel's settings are taken only where the operator has none.

namespace {

TNQ_CFG_TELINK_S OutLayerTeLink(uint32_t ifIndex) {
    return {.uiIfIndex = ifIndex, .uiMainIfIndex = ifIndex, .uiMplsMtu = kOutLayerTeLinkMtu, .ucMplsTeEnable = 1};
}

// The operator's TE link is the interface's alone again: it has the interface manager's state and address, and
// ARP hears of its next hops. What left by the tunnel's interface loses its way out with the tunnel, as when the
// link goes. A standby takes the state and address that its master last backed up, and tells nobody.
void LeaveToOperator(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "The te link stays configured after its out layer tunnel.[uiIfIndex = 0x%x].", ifIndex);
    TNQ_IfmRunCallBackFun(ifIndex, IfmNotice::TeLinkDelete, ctx);
    TNQ_IF_CB_S* kept = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!kept) return;
    TNQ_IF_CB_S& interface = *kept;
    interface.TunnelNameIndex = 0;
    interface.OutLayerFlag = 0;
    interface.OutLayerEgress = 0;
    interface.OutLayerFtId = 0;
    const uint8_t state = interface.IfState;
    const Ipv4Addr address = interface.IP4Addr;
    interface.IfState = interface.IfmIfState;
    interface.IP4Addr = interface.IfmIP4Addr;
    if (!TNQ_IsStandby(ctx)) {
        if (ctx.ha.BacksUpChanges()) TNQ_SendRBIfCb(interface, TNQ_RB_UPDATE_IFCB, ctx);
        TNQ_COR_KOT_BackupIfcb(interface, 0, ctx);
        if (TNQ_IsMaster(ctx)) TNQ_CheckAndSendNhpToArp(interface, ctx);
    }
    // The callbacks may free what uses the interface: the block is not read after them.
    const bool stateChanged = interface.IfState != state;
    const bool addressChanged = interface.IP4Addr != address;
    if (stateChanged) TNQ_IfmRunCallBackFun(ifIndex, IfmNotice::State, ctx);
    if (addressChanged) TNQ_IfmRunCallBackFun(ifIndex, IfmNotice::Address, ctx);
}

}  // namespace

void TNQ_CreateIfCbForOutLayerTunnel(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = tunnel.TnlIfIndex;
    TNQ_INFO(ctx, "Create If CB for out layer tunnel.[uiIfIndex = 0x%x].", ifIndex);
    // The operator's TE link of the interface may still be unread in the restore's job: read later, it would
    // take the block from the tunnel's settings without a word to those that use them.
    TNQ_RestoreTeLinkAhead(ifIndex, ctx);
    TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    // A TE link that a batch delete has yet to reach is the operator's no longer: it goes now, so that the batch
    // does not take the tunnel's.
    if (interface && interface->IsDeleting) {
        TNQ_ProcCfgDeleteTelink({.uiIfIndex = ifIndex, .uiMainIfIndex = interface->MainIfIndex}, ctx);
        interface = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    }
    // A TE link that the operator holds keeps the operator's settings and the subscriptions they give.
    if (!interface || interface->ConfiguredTeLinkFlag == 0) {
        TNQ_ProcEnableIfMplsTe(OutLayerTeLink(ifIndex), ctx);
        interface = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    }
    if (!TNQ_EXPECT(interface)) return;
    // There is no ARP on a tunnel: next hops that the operator's TE link announced go.
    if (interface->OutLayerFlag == 0 && TNQ_IsMaster(ctx)) TNQ_WithdrawNhpFromArp(*interface, ctx);
    // The interface stands for the tunnel: it is up, and its address is the tunnel's far end. The interface
    // manager's state and address of it are not taken from now on, so a block made anew when the tunnel comes
    // back has these or nothing. The tunnel is known by its FtId, which it keeps while TEM moves its StId.
    interface->TunnelNameIndex = tunnel.StId;
    interface->OutLayerFtId = tunnel.FTunnelId;
    interface->OutLayerFlag = 1;
    interface->OutLayerEgress = tunnel.TunnelKey.Ipv4().egress;
    interface->IfState = TNQ_IF_STATE_UP;
    interface->IP4Addr = interface->OutLayerEgress;
}

void TNQ_FollowOutLayerTunnelStId(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!tunnel.IsOutLayer()) return;
    TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(tunnel.TnlIfIndex, ctx);
    if (!interface || interface->OutLayerFlag == 0 || interface->OutLayerFtId != tunnel.FTunnelId) return;
    if (interface->TunnelNameIndex == tunnel.StId) return;
    TNQ_INFO(ctx, "The out layer tunnel's interface follows its StId.[uiIfIndex = 0x%x, oldStId = %u, newStId = %u]",
             interface->IfIndex, interface->TunnelNameIndex, tunnel.StId);
    interface->TunnelNameIndex = tunnel.StId;
}

Result TNQ_DeleteIfCbForOutLayerTunnel(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (interface && interface->ConfiguredTeLinkFlag != 0) {
        LeaveToOperator(ifIndex, ctx);
        return TNQ_OK;
    }
    // The tunnel was the last to hold the TE link, which goes whole.
    if (interface) interface->OutLayerFlag = 0;
    return TNQ_ProcCfgDeleteTelink(TNQ_CFG_TELINK_S{.uiIfIndex = ifIndex}, ctx);
}

void TNQ_KeepIfCbForOutLayerTunnel(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_ProcEnableIfMplsTe(OutLayerTeLink(ifIndex), ctx);
}

// ---- Delay-up timer ----

Result TNQ_StartDelayUpTimer(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.DelayUpTimer != 0) {
        TNQ_INFO(ctx, "Deley up timer already exists. TnlId=%u ", tunnel.TunnelKey.tunnelId);
        TNQ_DeleteTimer(tunnel.DelayUpTimer, ctx);
    }
    TNQ_TIMER_PARA_S parameter{};
    parameter.tunnel = tunnel.TunnelKey;
    switch (TNQ_StartOnceTimer(tunnel.DelayUpTimer, TimerType::TnlmDelay, kDelayUpMs, parameter, ctx)) {
        case TimerStart::Started: return TNQ_OK;
        case TimerStart::NoMemory:
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for leaf failed! ");
            return TNQ_ERR;
        default: TNQ_ERROR(ctx, "Start delay up timer failed."); return TNQ_ERR;
    }
}

Result TNQ_ProcTnlmDelayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(parameter.tunnel, ctx);
    if (!tunnel) return TNQ_OK;
    tunnel->DelayUpTimer = 0;
    TNQ_ReliableSendTnlmDownloadTnl(*tunnel, TnlmDownload::Update, ctx);
    return TNQ_OK;
}
