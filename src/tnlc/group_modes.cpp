// What the peers see of an associated group's members. In load balance every member is downloaded and
// watched by BFD for the tunnel; in active/backup only the active member is downloaded and the members'
// LSPs keep their own BFD. A member that leaves gets back what a join in the group's mode took away.
//
// A mode change rebinds both: what a join in the old mode took away comes back, and what a join in the new
// one takes away goes, so that a member holds the same whichever way it came into the group's present mode.
#include "fes/download.h"
#include "frame/timers.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "liveness/bfd.h"
#include "liveness/gfd.h"
#include "resource/tunnel_agent.h"
#include "store/tunnel.h"
#include "tnlc/associated_group.h"
#include "tnlc/oam.h"
#include "tnlc/slots.h"

namespace {

bool IsOwn(const TNQ_ASSOCI_TNL_GRP_KEY_S& key) { return key.OriginalFtid == key.SplitFtid; }

void BackUpMember(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    if (!ctx.ha.BacksUpChanges()) return;
    TNQ_INFO(ctx, "Send real update associate tunnel group message to standby.");
    TNQ_SendRBAssociTnlGrp(member, TNQ_RB_UPDATE_ASSOCI_TNLGRP, ctx);
}

void TNQ_ProDownloadForwardingTblForLodBal(const AssociTunnelGroupCb& member, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Process download forwanding table for load balance origin[%u], split[%u].", member.key.OriginalFtid,
             member.key.SplitFtid);
    TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByFtid(member.key.OriginalFtid, ctx);
    if (original) TNQ_ReliableSendTnlmUpdateTnl(*original, ctx);
    TNQ_DownloadToAllFesForAssociTnlGrp(member, oper, ctx);
}

void TNQ_ProDownloadForwardingTblForBackup(const AssociTunnelGroupCb& member, bool leaving, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Process download forwarding table for backup type origin[%u], split[%u]", member.key.OriginalFtid,
             member.key.SplitFtid);
    TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx);
    if (!split) return;
    if (OriginalTnlCb* group = TNQ_FindOriginalTnlCb(split->OriginalFtid, ctx)) {
        group->ChangeReason = leaving             ? SwitchReason::MemberLeft
                              : IsOwn(member.key) ? SwitchReason::OriginalJoined
                                                  : SwitchReason::SplitJoined;
        group->ChangedTnlFtid = split->FTunnelId;
    }
    TNQ_ProAssociGroupTnlSwitch(*split, leaving, ctx);
}

template <class Slot>
void ForEachSlot(TNQ_TUNNEL_CB_S& tunnel, Slot slot, TNQ_LOCAL_S& ctx) {
    for (const SlotFields& fields : kSlotFields)
        slot(tunnel, tunnel.*fields.xcIndex, tunnel.*fields.bfdMode, fields.side, ctx);
}

void TNQ_DelBfdForLspWhenTnlJoinGrp(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Del bfd for lsp when tunnel join associate tunnel Group.");
    ForEachSlot(tunnel, TNQ_UndoBfdSessionByBfdMode, ctx);
}

void TNQ_CreateBfdForLspWhenTnlExitGrp(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Create bfd for lsp when tunnel exit associate tunnel Group.");
    ForEachSlot(tunnel, TNQ_CreateBfdSessionByBfdMode, ctx);
}

void TNQ_DelBfdForTnlWhenTnlJoinGrp(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SUBSCRIBE) {
        TNQ_SendGfdiForTnlSubsMsg(tunnel.FTunnelId, TNQ_GFD_UNSUBSCRIBE_TUNNEL, ctx);
        TNQ_INFO(ctx, "The bfd for tunnel send unsubscribe when tunnel join assoTnlGrp, tunnlFTID[%u], originFTID[%u].",
                 tunnel.FTunnelId, tunnel.OriginalFtid);
    }
    if (tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SESSION) {
        TNQ_SendBfdForTunnelSessionMsg(tunnel, TNQ_BFD_DEL_TUNNEL_SESSION, tunnel.Bfd4TunnelReqMode, ctx);
        TNQ_INFO(ctx,
                 "The bfd for tunnel send delete session when tunnel join assoTnlGrp, tunnlFTID[%u], originFTID[%u].",
                 tunnel.FTunnelId, tunnel.OriginalFtid);
    }
}

void TNQ_CreateBfdForTnlWhenTnlExitGrp(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SUBSCRIBE) {
        TNQ_SendGfdiForTnlSubsMsg(tunnel.FTunnelId, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
        TNQ_INFO(ctx, "The bfd for tunnel send subscribe when tunnel exit assoTnlGrp, tunnlFTID[%u], originFTID[%u].",
                 tunnel.FTunnelId, tunnel.OriginalFtid);
    }
    if (tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SESSION) {
        TNQ_SendBfdForTunnelSessionMsg(tunnel, TNQ_BFD_ADD_TUNNEL_SESSION, tunnel.Bfd4TunnelReqMode, ctx);
        TNQ_INFO(ctx,
                 "The bfd for tunnel send create session when tunnel exit assoTnlGrp, tunnlFTID[%u], originFTID[%u].",
                 tunnel.FTunnelId, tunnel.OriginalFtid);
    }
}

void TNQ_DealBfdForLspWhenTraffModeChg(uint32_t ftId, AssociatedGroupBackupType type, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    if (!tunnel) return;
    if (type == AssociatedGroupBackupType::ActiveBackup) {
        TNQ_DelBfdForLspWhenTnlJoinGrp(*tunnel, ctx);
        TNQ_CreateBfdForTnlWhenTnlExitGrp(*tunnel, ctx);
    } else if (type == AssociatedGroupBackupType::LoadBalance) {
        TNQ_CreateBfdForLspWhenTnlExitGrp(*tunnel, ctx);
        TNQ_DelBfdForTnlWhenTnlJoinGrp(*tunnel, ctx);
    }
}

// A board promoted before its batch backup was whole may hold a tunnel that names the group without its membership,
// until TEM's smoothing names the membership or the aging takes the name away. It holds its BFD by the group's mode
// as a member does: a mode that arrives takes what a join takes, one that goes gives it back, and a change rebinds
// it, so that a join or a leave later takes or gives back by the mode of that moment. The tunnels name no group
// that a tree would find them by, so every tunnel is looked at, but only while such a tunnel may be there: a mode
// on any other board costs nothing more.
template <class Visit>
void ForEachTunnelWithoutMembership(uint32_t originalFtId, Visit visit, TNQ_LOCAL_S& ctx) {
    if (!ctx.tunnels.mayNameGroupsWithoutMembership) return;
    for (TNQ_TUNNEL_CB_S& tunnel : ctx.tunnels.byFtId) {
        if (tunnel.OriginalFtid != originalFtId || tunnel.FTunnelId == originalFtId) continue;
        if (TNQ_FindAssociatedGroupCb(originalFtId, tunnel.FTunnelId, ctx)) continue;
        TNQ_INFO(ctx, "Tunnel %u names the associate tunnel group %u without a membership, follow its mode.",
                 tunnel.FTunnelId, originalFtId);
        visit(tunnel);
    }
}

void RebindTunnelsWithoutMembership(uint32_t originalFtId, AssociatedGroupBackupType type, TNQ_LOCAL_S& ctx) {
    ForEachTunnelWithoutMembership(
        originalFtId,
        [&](const TNQ_TUNNEL_CB_S& tunnel) { TNQ_DealBfdForLspWhenTraffModeChg(tunnel.FTunnelId, type, ctx); }, ctx);
}

// What a join in the group's mode takes from the split tunnel.
void TakeBfdOfJoiningTunnel(const OriginalTnlCb& group, TNQ_TUNNEL_CB_S& split, TNQ_LOCAL_S& ctx) {
    if (group.BackupType == AssociatedGroupBackupType::ActiveBackup) {
        TNQ_DelBfdForLspWhenTnlJoinGrp(split, ctx);
    } else if (group.BackupType == AssociatedGroupBackupType::LoadBalance) {
        TNQ_DelBfdForTnlWhenTnlJoinGrp(split, ctx);
    }
}

void TNQ_UpdAssoGrpTnlForSwiToBackup(const OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    TNQ_ForEachAssociMember(
        group.OriginalFtid,
        [&](const AssociTunnelGroupCb& member) {
            if (member.key.SplitFtid != group.ActiveFtid) {
                TNQ_DownloadToAllFesForAssociTnlGrp(member, TNQ_FES_DELETE_ASSOCI_TNLGRP, ctx);
            }
            TNQ_DealBfdForLspWhenTraffModeChg(member.key.SplitFtid, AssociatedGroupBackupType::ActiveBackup, ctx);
        },
        ctx);
    RebindTunnelsWithoutMembership(group.OriginalFtid, AssociatedGroupBackupType::ActiveBackup, ctx);
}

void TNQ_UpdAssoGrpTnlForSwiToLodBalan(uint32_t previousActiveFtId, uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    TNQ_ForEachAssociMember(
        originalFtId,
        [&](const AssociTunnelGroupCb& member) {
            if (member.key.SplitFtid != previousActiveFtId) {
                TNQ_DownloadToAllFesForAssociTnlGrp(member, TNQ_FES_UPDATE_ASSOCI_TNLGRP, ctx);
            }
            TNQ_DealBfdForLspWhenTraffModeChg(member.key.SplitFtid, AssociatedGroupBackupType::LoadBalance, ctx);
        },
        ctx);
    RebindTunnelsWithoutMembership(originalFtId, AssociatedGroupBackupType::LoadBalance, ctx);
}

// Before the group had its state, a resync gave the engines every member, as in load balance. When the state
// comes in active/backup, only the member just selected stays there.
void TNQ_WithdrawInactiveMembers(uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(originalFtId, ctx);
    if (!group || group->BackupType != AssociatedGroupBackupType::ActiveBackup) return;
    const uint32_t active = group->ActiveFtid;
    TNQ_ForEachAssociMember(
        originalFtId,
        [&](const AssociTunnelGroupCb& member) {
            if (member.key.SplitFtid != active) {
                TNQ_DownloadToAllFesForAssociTnlGrp(member, TNQ_FES_DELETE_ASSOCI_TNLGRP, ctx);
            }
        },
        ctx);
}

Result TNQ_RefreshActivestandbyWtrTimer(OriginalTnlCb& group, uint32_t wtr, TNQ_LOCAL_S& ctx) {
    group.Wtr = wtr;
    TNQ_INFO(ctx, "Refresh Timer(%u)", wtr);
    const Result result = TNQ_RefreshTimer(group.SwitchTimer, wtr, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "HOZUN RefreshTimer failed.");
    return result;
}

}  // namespace

void TNQ_ProDownloadForwardingTblUpdAssoTnlGrp(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    const TNQ_ASSOCI_TNL_GRP_KEY_S key = member.key;
    TNQ_INFO(ctx,
             "Download forwarding table for update tunnel group, originalTunnelId[%u], splitTunnelId[%u], "
             "preference[%d].",
             key.OriginalFtid, key.SplitFtid, key.Preference);
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(key.OriginalFtid, ctx);
    if (!group) {
        // The standby must know the member: its tunnel is backed up as one, and after a switchover the tunnel
        // manager deletes the membership by name. Until a mode says otherwise the engines hold every member of a
        // group without its state, as their resynchronisation gives them; a mode in active/backup that arrives
        // later withdraws all but the active one.
        BackUpMember(member, ctx);
        if (!IsOwn(key)) TNQ_DownloadToAllFesForAssociTnlGrp(member, TNQ_FES_UPDATE_ASSOCI_TNLGRP, ctx);
        return;
    }
    if (group->BackupType == AssociatedGroupBackupType::LoadBalance) {
        if (!IsOwn(key) || (key.OriginalFtid != 0 && key.OriginalFtid != TNQ_INVALID_INDEX)) {
            TNQ_ProDownloadForwardingTblForLodBal(member, TNQ_FES_UPDATE_ASSOCI_TNLGRP, ctx);
        }
    } else {
        TNQ_ProDownloadForwardingTblForBackup(member, false, ctx);
        if (IsOwn(key)) TNQ_WithdrawInactiveMembers(key.OriginalFtid, ctx);
    }
    // The selection queues and backs up, but frees no membership.
    if (AssociTunnelGroupCb* joined = TNQ_FindAssociatedGroupCb(key.OriginalFtid, key.SplitFtid, ctx)) {
        BackUpMember(*joined, ctx);
    }
}

void TNQ_ProDownloadForwardingTblDelAssoTnlGrp(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "Download forwarding table for del tunnel group, originalTunnelId[%u], splitTunnelId[%u], "
             "preference[%d].",
             member.key.OriginalFtid, member.key.SplitFtid, member.key.Preference);
    // Without the group's state the member may still be at the engines from before that state went.
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(member.key.OriginalFtid, ctx);
    if (!group || group->BackupType == AssociatedGroupBackupType::LoadBalance) {
        TNQ_ProDownloadForwardingTblForLodBal(member, TNQ_FES_DELETE_ASSOCI_TNLGRP, ctx);
        return;
    }
    const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx);
    if (split && split->OriginalFtid == member.key.OriginalFtid) {
        TNQ_ProDownloadForwardingTblForBackup(member, true, ctx);
    } else {
        // A member whose tunnel has gone, or names no group (a promoted board may hold the membership of a tunnel
        // that a restart in place read back in no group), takes no part in the switching, but an engine's
        // resynchronisation may still have given it the member.
        TNQ_DownloadToAllFesForAssociTnlGrp(member, TNQ_FES_DELETE_ASSOCI_TNLGRP, ctx);
    }
    // The original's own membership takes the group's state with it, and with it the selection.
    if (IsOwn(member.key)) TNQ_ForwardMembersLeftWithoutState(member.key.OriginalFtid, ctx);
}

void TNQ_ForwardMembersLeftWithoutState(uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    OriginalTnlCb* group = TNQ_FindOriginalTnlCb(originalFtId, ctx);
    if (!group || group->BackupType != AssociatedGroupBackupType::ActiveBackup) return;
    const uint32_t active = group->ActiveFtid;
    TNQ_StopTimer(group->SwitchTimer, ctx);
    group->TimerType = SwitchDelay::None;
    group->ActiveFtid = group->NextActiveFtid = TNQ_INVALID_INDEX;
    TNQ_ForEachAssociMember(
        originalFtId,
        [&](const AssociTunnelGroupCb& each) {
            if (!IsOwn(each.key) && each.key.SplitFtid != active) {
                TNQ_DownloadToAllFesForAssociTnlGrp(each, TNQ_FES_UPDATE_ASSOCI_TNLGRP, ctx);
            }
        },
        ctx);
}

void TNQ_ProcessUpdAssociTnlGrpModeChg(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    OriginalTnlCb* group = TNQ_FindOriginalTnlCb(member.key.OriginalFtid, ctx);
    TNQ_TUNNEL_CB_S* original = group ? TNQ_GetTunnelCBByFtid(group->OriginalFtid, ctx) : nullptr;
    if (!original) return;
    if (group->BackupType == AssociatedGroupBackupType::ActiveBackup) {
        TNQ_INFO(ctx, "Associate tunnel group backuptype is switched to activeBackup.");
        TNQ_TUNNEL_CB_S* chosen = nullptr;
        TNQ_GetAssociGroupNextActiveForwardTnl(*original, *group, chosen, false, ctx);
        if (chosen) group->ActiveFtid = chosen->FTunnelId;
        TNQ_ReliableSendTnlmUpdateTnl(*original, ctx);
        TNQ_UpdAssoGrpTnlForSwiToBackup(*group, ctx);
    } else {
        TNQ_INFO(ctx, "Associate tunnel group backuptype is switched to loadBalance.");
        const uint32_t previousActive = group->ActiveFtid;
        TNQ_ClearOriginTnlInfo(*group, ctx);
        TNQ_ReliableSendTnlmUpdateTnl(*original, ctx);
        TNQ_UpdAssoGrpTnlForSwiToLodBalan(previousActive, original->FTunnelId, ctx);
    }
    BackUpMember(member, ctx);
    TNQ_TellAssociGrpSubscribers(group->OriginalFtid, ctx);
}

void TNQ_ProcessUpdAssociTnlGrpWtrChg(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    OriginalTnlCb* group = TNQ_FindOriginalTnlCb(member.key.OriginalFtid, ctx);
    if (!group) return;
    if (group->TimerType == SwitchDelay::WaitToRestore) {
        if (group->Wtr == 0) {
            const uint32_t previous = group->ActiveFtid;
            group->TimerType = SwitchDelay::None;
            TNQ_StopTimer(group->SwitchTimer, ctx);
            TNQ_ProcAssociGrpSwitchToNextActiveTnl(*group, ctx);
            TNQ_RecordAssociGrpTnlSwitch(previous, TNQ_GetTunnelCBByFtid(group->ChangedTnlFtid, ctx), *group,
                                         SwitchDelay::None, ctx);
        } else {
            TNQ_RefreshActivestandbyWtrTimer(*group, group->Wtr, ctx);
        }
    }
    BackUpMember(member, ctx);
}

void TNQ_ProcBfdForUpdAssoTnlGrp(const AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(member.key.OriginalFtid, ctx);
    TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx);
    if (group && split) TakeBfdOfJoiningTunnel(*group, *split, ctx);
}

void TNQ_ProcBfdForAssociatedGroupMode(uint32_t originalFtId, bool arrived, TNQ_LOCAL_S& ctx) {
    // A master that empties its store on the way out leaves the agents to its successor.
    const bool leaving = ctx.work.DoingMaster2Slave || ctx.work.StopWorkState != StopWork::Working;
    if (!TNQ_IsMaster(ctx) || leaving) return;
    TNQ_ForEachAssociMember(
        originalFtId,
        [&](const AssociTunnelGroupCb& member) {
            if (IsOwn(member.key)) return;
            const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx);
            if (!split || split->OriginalFtid != originalFtId) return;
            if (arrived) {
                TNQ_ProcBfdForUpdAssoTnlGrp(member, ctx);
            } else {
                TNQ_ProcBfdForDelAssoTnlGrp(member, ctx);
            }
        },
        ctx);
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(originalFtId, ctx);
    if (!group) return;
    ForEachTunnelWithoutMembership(
        originalFtId,
        [&](TNQ_TUNNEL_CB_S& tunnel) {
            if (arrived) {
                TakeBfdOfJoiningTunnel(*group, tunnel, ctx);
            } else {
                TNQ_ProcBfdForLeavingAssoTnlGrp(originalFtId, tunnel, ctx);
            }
        },
        ctx);
}

void TNQ_ProcBfdForDelAssoTnlGrp(const AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    if (TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx)) {
        TNQ_ProcBfdForLeavingAssoTnlGrp(member.key.OriginalFtid, *split, ctx);
    }
}

void TNQ_ProcBfdForLeavingGoneAssoTnlGrp(TNQ_TUNNEL_CB_S& split, TNQ_LOCAL_S& ctx) {
    TNQ_CreateBfdForLspWhenTnlExitGrp(split, ctx);
    TNQ_CreateBfdForTnlWhenTnlExitGrp(split, ctx);
}

void TNQ_ProcBfdForLeavingAssoTnlGrp(uint32_t originalFtId, TNQ_TUNNEL_CB_S& split, TNQ_LOCAL_S& ctx) {
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(originalFtId, ctx);
    if (!group) return;
    if (group->BackupType == AssociatedGroupBackupType::ActiveBackup) {
        TNQ_CreateBfdForLspWhenTnlExitGrp(split, ctx);
    } else if (group->BackupType == AssociatedGroupBackupType::LoadBalance) {
        TNQ_CreateBfdForTnlWhenTnlExitGrp(split, ctx);
    }
}
