// Associated groups: the memberships that the tunnel manager names as {original FtId, split FtId}, the
// state of each group behind its original tunnel, and what a group is when one of its tunnels goes.
//
// A membership is ordered by its split tunnel's tunnel id, which is its preference. The tunnel manager
// may name a split tunnel before it exists, and the membership then has preference 0 until its next
// update moves it to its place; so a membership is found by its two FtIds, never by a key built anew.
#include "tnlc/associated_group.h"

#include "fes/download.h"
#include "frame/statistics.h"
#include "frame/timers.h"
#include "ha/backup_send.h"
#include "lspc/lsp_control.h"
#include "resource/tunnel_agent.h"
#include "store/lsp_lookup.h"
#include "store/original_tunnel.h"
#include "store/tunnel.h"
#include "tnlc/tunnel_control.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kDefaultWtrMs = 300'000;
constexpr uint32_t kSwitchHistoryLength = 5;

void LinkMember(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    member.link = {};
    if (ctx.tunnels.associatedMembers.InsertOrFind(member)) {
        TNQ_REPORT_FAULT("associate tunnel group cb (%u %u) exists", member.key.OriginalFtid, member.key.SplitFtid);
    }
}

void FreeSwitches(OriginalTnlCb& group) {
    while (AssociGrpTnlSwitchNode* record = group.switches.PopFirst()) TNQ_Delete(record);
}

// The roles by which a subscriber may name a tunnel's LSP.
constexpr SlotRole kSubscribedRoles[] = {IF_TNQI_LSP_ROLE_PRIMARY,       IF_TNQI_LSP_ROLE_SECONDARY,
                                         IF_TNQI_LSP_ROLE_WORKING,       IF_TNQI_LSP_ROLE_PRIMARY_MBB,
                                         IF_TNQI_LSP_ROLE_SECONDARY_MBB, IF_TNQI_LSP_ROLE_STANDBY};

// Visits the tunnels of a group, the original first, each once.
template <class Visit>
void ForEachTunnelOfGroup(uint32_t originalFtId, Visit visit, TNQ_LOCAL_S& ctx) {
    if (const TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByFtid(originalFtId, ctx)) visit(*original);
    TNQ_ForEachAssociMember(
        originalFtId,
        [&](const AssociTunnelGroupCb& member) {
            if (member.key.SplitFtid == originalFtId) return;
            if (const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx)) visit(*split);
        },
        ctx);
}

// The tunnel manager's delete of a membership and the aging take the split tunnel out of the group.
void LeaveGroup(uint32_t splitFtId, TNQ_LOCAL_S& ctx) {
    TNQ_UpdateTnlCbOriginalFtid(TNQ_INVALID_INDEX, splitFtId, ctx);
}

void DeleteOriginalsMembers(const TNQ_TUNNEL_CB_S& original, TNQ_LOCAL_S& ctx) {
    TNQ_ProcBfdForAssociatedGroupMode(original.FTunnelId, false, ctx);
    TNQ_ForEachAssociMember(
        original.FTunnelId,
        [&](AssociTunnelGroupCb& member) {
            const uint32_t splitFtId = member.key.SplitFtid;
            TNQ_DownloadToAllFesForAssociTnlGrp(member, TNQ_FES_DELETE_ASSOCI_TNLGRP, ctx);
            AssociTunnelGroupCb* gone = &member;
            TNQ_DeleteAssociateTunnelGroupCb(gone, ctx);
            // The FtId will be given to another tunnel, which would find itself in the group.
            if (splitFtId == original.FTunnelId) return;
            LeaveGroup(splitFtId, ctx);
            // The member's FtId names its own LSPs again.
            if (const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(splitFtId, ctx)) {
                TNQ_TellTunnelSubscribersByFtId(*split, ctx);
            }
        },
        ctx);
    TNQ_DeleteOriginalTnlCb(original.FTunnelId, ctx);
}

void DeleteSplitsMember(TNQ_TUNNEL_CB_S& split, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FindAssociatedGroupCb(split.OriginalFtid, split.FTunnelId, ctx)) return;
    TNQ_HandOnFromLeavingAssociMember(split, ctx);
    AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(split.OriginalFtid, split.FTunnelId, ctx);
    if (!member) return;
    TNQ_DownloadToAllFesForAssociTnlGrp(*member, TNQ_FES_DELETE_ASSOCI_TNLGRP, ctx);
    TNQ_DeleteAssociateTunnelGroupCb(member, ctx);
}

}  // namespace

// ---- Records ----

void TNQ_GetAssoTnlGrpKeyByTnlKey(TNQ_ASSOCI_TNL_GRP_KEY_S& key, uint32_t originalFtId, uint32_t splitFtId,
                                  TNQ_LOCAL_S& ctx) {
    key.OriginalFtid = originalFtId;
    key.SplitFtid = splitFtId;
    key.Preference = originalFtId == splitFtId ? 0 : TNQ_GetTunnelIdByFtid(splitFtId, ctx);
}

AssociTunnelGroupCb* TNQ_FindAssociatedGroupCb(uint32_t originalFtId, uint32_t splitFtId, TNQ_LOCAL_S& ctx) {
    TNQ_ASSOCI_TNL_GRP_KEY_S key{};
    TNQ_GetAssoTnlGrpKeyByTnlKey(key, originalFtId, splitFtId, ctx);
    if (AssociTunnelGroupCb* member = ctx.tunnels.associatedMembers.Find(key)) return member;
    for (AssociTunnelGroupCb& member : ctx.tunnels.associatedMembers.From({0, originalFtId, 0})) {
        if (member.key.OriginalFtid != originalFtId) break;
        if (member.key.SplitFtid == splitFtId) return &member;
    }
    return nullptr;
}

AssociTunnelGroupCb* TNQ_CreateAssociTunnelGroupCb(const TNQ_ASSO_TNLGRP_MSG_S& pair, TNQ_LOCAL_S& ctx) {
    auto* member = TNQ_New<AssociTunnelGroupCb>(MemClass::TunnelCompanion, ctx);
    if (!member) {
        ++ctx.tunnels.groupAllocFailures;
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Donot alloc the associate tunnel group cb(%d %d)",
                       pair.uiOriginalFtid, pair.uiSplitFtid);
        return nullptr;
    }
    TNQ_GetAssoTnlGrpKeyByTnlKey(member->key, pair.uiOriginalFtid, pair.uiSplitFtid, ctx);
    TNQ_INFO(ctx, "Create associate tunnel group cb(%d %d %d)", member->key.OriginalFtid, member->key.SplitFtid,
             member->key.Preference);
    member->uiSmoothNumber = ctx.peers.tem.uiSmoothNum;
    if (ctx.tunnels.associatedMembers.InsertOrFind(*member)) {
        TNQ_REPORT_FAULT("associate tunnel group cb (%u %u) exists", pair.uiOriginalFtid, pair.uiSplitFtid);
        TNQ_Delete(member);
        return nullptr;
    }
    return member;
}

void TNQ_DeleteAssociateTunnelGroupCb(AssociTunnelGroupCb*& member, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(member)) return;
    ctx.tunnels.associatedMembers.Erase(*member);
    TNQ_Delete(std::exchange(member, nullptr));
}

OriginalTnlCb* TNQ_FindOriginalTnlCb(uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    return ctx.tunnels.originals.Find(originalFtId);
}

OriginalTnlCb* TNQ_CreateOriginalTnlCb(const TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    auto* group = TNQ_New<OriginalTnlCb>(MemClass::TunnelCompanion, ctx);
    if (!group) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Donot alloc the original tunnel cb(%d)", request.uiOriginalFtid);
        return nullptr;
    }
    group->OriginalFtid = request.uiOriginalFtid;
    group->BackupType = AssociatedGroupBackupType{request.ucBackupType};
    group->Wtr = request.uiWtr;
    group->ActiveFtid = group->NextActiveFtid = TNQ_INVALID_INDEX;
    if (!ctx.tunnels.originals.Insert(*group)) {
        TNQ_REPORT_FAULT("original tunnel cb (%u) exists", request.uiOriginalFtid);
        TNQ_Delete(group);
        return nullptr;
    }
    TNQ_INFO(ctx, "Create original tnl: %u %u %u", group->OriginalFtid, Raw(group->BackupType), group->Wtr);
    return group;
}

uint32_t TNQ_UpdateOriginalTnlCb(OriginalTnlCb& group, const TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const AssociatedGroupBackupType type{request.ucBackupType};
    uint32_t changes = 0;
    if (group.BackupType != type) changes |= TNQ_ASSOCI_BACKUP_TYPE_CHANGED;
    if (group.Wtr != request.uiWtr) changes |= TNQ_ASSOCI_WTR_CHANGED;
    group.BackupType = type;
    group.Wtr = request.uiWtr;
    TNQ_INFO(ctx, "Update original tnl info: %u %u %u", group.OriginalFtid, Raw(group.BackupType), group.Wtr);
    return changes;
}

uint32_t TNQ_ProcAssocTnlGrpOriginalTnlUpdate(const TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (OriginalTnlCb* group = TNQ_FindOriginalTnlCb(request.uiOriginalFtid, ctx)) {
        return TNQ_UpdateOriginalTnlCb(*group, request, ctx);
    }
    TNQ_CreateOriginalTnlCb(request, ctx);
    return 0;
}

void TNQ_DeleteOriginalTnlCb(uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    OriginalTnlCb* group = TNQ_FindOriginalTnlCb(originalFtId, ctx);
    if (!group) {
        TNQ_INFO(ctx, "Orignal tunnel cb not exist: %u", originalFtId);
        return;
    }
    TNQ_StopTimer(group->SwitchTimer, ctx);
    FreeSwitches(*group);
    TNQ_INFO(ctx, "delete original tnl: %u %u", group->OriginalFtid, Raw(group->BackupType));
    ctx.tunnels.originals.Erase(*group);
    TNQ_Delete(group);
}

void TNQ_ClearOriginTnlInfo(OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    group.ActiveFtid = group.NextActiveFtid = TNQ_INVALID_INDEX;
    group.Wtr = kDefaultWtrMs;
    group.TimerType = SwitchDelay::None;
    TNQ_StopTimer(group.SwitchTimer, ctx);
}

// ---- Memberships ----

void TNQ_UpdateTnlCbOriginalFtid(uint32_t originalFtId, uint32_t ftId, TNQ_LOCAL_S& ctx) {
    if (ftId == TNQ_INVALID_INDEX) return;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    if (!tunnel) return;
    if (tunnel->OriginalFtid == originalFtId) {
        TNQ_INFO(ctx, "Original tunnel not change.");
        return;
    }
    tunnel->OriginalFtid = originalFtId;
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update tunnel message to standby.");
        TNQ_SendRBTnnl(*tunnel, TNQ_RB_UPDATE_TUNNEL, ctx);
    }
}

bool TNQ_IsTunnelInBackupModeAssoTnlGrp(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.OriginalFtid == TNQ_INVALID_INDEX) return false;
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(tunnel.OriginalFtid, ctx);
    return group && group->BackupType == AssociatedGroupBackupType::ActiveBackup;
}

bool TNQ_IsTunnelInLoadBalanceAssoTnlGrp(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.OriginalFtid == TNQ_INVALID_INDEX) return false;
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(tunnel.OriginalFtid, ctx);
    return group && group->BackupType == AssociatedGroupBackupType::LoadBalance;
}

namespace {

// A group whose mode arrives after some of its members: in load balance those are forwarded now, as if they joined
// anew. The own membership's join has done the rest.
void ForwardEarlierMembers(uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(originalFtId, ctx);
    if (!group || group->BackupType != AssociatedGroupBackupType::LoadBalance) return;
    TNQ_ForEachAssociMember(
        originalFtId,
        [&](const AssociTunnelGroupCb& member) {
            if (member.key.SplitFtid == originalFtId) return;
            TNQ_DownloadToAllFesForAssociTnlGrp(member, TNQ_FES_UPDATE_ASSOCI_TNLGRP, ctx);
        },
        ctx);
}

}  // namespace

Result TNQ_ProcessCreateAssoTnlGrp(const TNQ_ASSO_TNLGRP_MSG_S& request, const TNQ_ASSOCI_TNL_GRP_KEY_S& key,
                                   bool smoothing, TNQ_LOCAL_S& ctx) {
    TNQ_ASSO_TNLGRP_MSG_S pair = request;
    pair.uiOriginalFtid = key.OriginalFtid;
    pair.uiSplitFtid = key.SplitFtid;
    AssociTunnelGroupCb* member = TNQ_CreateAssociTunnelGroupCb(pair, ctx);
    if (!member) {
        TNQ_ERROR(ctx, "creat associate tunnel group cb failed");
        return TNQ_ERR;
    }
    const bool own = key.OriginalFtid == key.SplitFtid;
    const bool modeArrives = own && !TNQ_FindOriginalTnlCb(key.OriginalFtid, ctx);
    if (own) TNQ_ProcAssocTnlGrpOriginalTnlUpdate(pair, ctx);
    TNQ_UpdateTnlCbOriginalFtid(key.OriginalFtid, key.SplitFtid, ctx);
    if (modeArrives) TNQ_ProcBfdForAssociatedGroupMode(key.OriginalFtid, true, ctx);
    TNQ_ProDownloadForwardingTblUpdAssoTnlGrp(*member, ctx);
    if (modeArrives) ForwardEarlierMembers(key.OriginalFtid, ctx);
    // The joining tunnel's selection may have moved or freed nothing of the membership, but look again.
    if (AssociTunnelGroupCb* joined = TNQ_FindAssociatedGroupCb(key.OriginalFtid, key.SplitFtid, ctx)) {
        TNQ_ProcBfdForUpdAssoTnlGrp(*joined, ctx);
    }
    TNQ_TellAssociGrpSubscribers(key.OriginalFtid, ctx);
    if (smoothing) TNQ_UpdAssoGrpSmoothStatics(TNQ_ASSOCI_SMOOTH_CREATED | TNQ_ASSOCI_SMOOTH_CHANGED, ctx);
    return TNQ_OK;
}

// A membership made before its split tunnel keeps preference 0 until the tunnel exists: then it takes its
// place in the group, and the tunnel learns that it is a member, as if the membership were new. Then it joins as a
// new member does: an active/backup group chooses again, and the tunnel gives up what a join takes. The new order
// may also give a load-balance group another carrier, whose LSP the FtIds of the group name then.
void TNQ_PlaceAssociatedGroupMember(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    TNQ_ASSOCI_TNL_GRP_KEY_S key{};
    TNQ_GetAssoTnlGrpKeyByTnlKey(key, member.key.OriginalFtid, member.key.SplitFtid, ctx);
    if (key.Preference == member.key.Preference) return;
    TNQ_INFO(ctx, "Associate tunnel group cb(%u %u) preference %u to %u", key.OriginalFtid, key.SplitFtid,
             member.key.Preference, key.Preference);
    ctx.tunnels.associatedMembers.Erase(member);
    member.key = key;
    LinkMember(member, ctx);
    const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(key.SplitFtid, ctx);
    const bool joins = split && split->OriginalFtid != key.OriginalFtid;
    TNQ_UpdateTnlCbOriginalFtid(key.OriginalFtid, key.SplitFtid, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBAssociTnlGrp(member, TNQ_RB_UPDATE_ASSOCI_TNLGRP, ctx);
    if (!TNQ_IsMaster(ctx)) return;
    if (joins) {
        if (TNQ_IsTunnelInBackupModeAssoTnlGrp(*split, ctx)) TNQ_ProDownloadForwardingTblUpdAssoTnlGrp(member, ctx);
        TNQ_ProcBfdForUpdAssoTnlGrp(member, ctx);
    }
    TNQ_TellAssociGrpSubscribers(key.OriginalFtid, ctx);
}

Result TNQ_ProcessDelAssociTnlGrp(const TNQ_ASSOCI_TNL_GRP_KEY_S& pair, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ_DEBUG TNQ recv del associate tunnel group msg");
    AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(pair.OriginalFtid, pair.SplitFtid, ctx);
    if (!member) {
        ++ctx.tnlc.deletesOfAbsent;
        return TNQ_ERR_NO_SUCH_OBJECT;
    }
    TNQ_ProDownloadForwardingTblDelAssoTnlGrp(*member, ctx);
    // A switch away from the leaving member does not free it, but it may have been moved.
    member = TNQ_FindAssociatedGroupCb(pair.OriginalFtid, pair.SplitFtid, ctx);
    if (!TNQ_EXPECT(member)) return TNQ_ERR;
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update tunnel group message to standby.");
        TNQ_SendRBAssociTnlGrp(*member, TNQ_RB_DEL_ASSOCI_TNLGRP, ctx);
    }
    LeaveGroup(pair.SplitFtid, ctx);
    TNQ_ProcBfdForDelAssoTnlGrp(*member, ctx);
    if (pair.OriginalFtid == pair.SplitFtid) {
        TNQ_ProcBfdForAssociatedGroupMode(pair.OriginalFtid, false, ctx);
        TNQ_DeleteOriginalTnlCb(pair.OriginalFtid, ctx);
    }
    TNQ_DeleteAssociateTunnelGroupCb(member, ctx);
    TNQ_TellAssociGrpSubscribers(pair.OriginalFtid, ctx);
    if (pair.OriginalFtid == pair.SplitFtid) return TNQ_OK;
    if (const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(pair.SplitFtid, ctx))
        TNQ_TellTunnelSubscribersByFtId(*split, ctx);
    return TNQ_OK;
}

// A board promoted before its batch backup was whole can hold a tunnel that names its group without the
// membership. TEM's smoothing names only the memberships that it holds, so none would take the name away, and
// the tunnel would go on giving up its BFD to the group.
//
// The aging may have taken the group's state already, with its original tunnel or its own membership. That gave
// back what the mode had taken only to the members it found, and the tunnel knows no longer what it gave up: so
// it is given all that a tunnel in no group holds. An add of a session or a subscription that it still holds
// only says it again, as the add after a change of its parameters does.
void TNQ_LeaveAssociatedGroupWithoutMembership(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const uint32_t originalFtId = tunnel.OriginalFtid;
    if (originalFtId == TNQ_INVALID_INDEX || TNQ_FindAssociatedGroupCb(originalFtId, tunnel.FTunnelId, ctx)) return;
    TNQ_INFO(ctx, "Tunnel %u names the associate tunnel group %u without a membership, leave it.", tunnel.FTunnelId,
             originalFtId);
    LeaveGroup(tunnel.FTunnelId, ctx);
    if (!TNQ_IsMaster(ctx)) return;
    if (TNQ_FindOriginalTnlCb(originalFtId, ctx)) {
        TNQ_ProcBfdForLeavingAssoTnlGrp(originalFtId, tunnel, ctx);
    } else {
        TNQ_ProcBfdForLeavingGoneAssoTnlGrp(tunnel, ctx);
    }
    // Its FtId named the LSP of the member that carried the group, and names its own LSP now.
    TNQ_TellTunnelSubscribersByFtId(tunnel, ctx);
}

// And the other way round: a board promoted after it lost the backup in which the split tunnel took its group's
// name holds the membership while the tunnel names no group. Neither a renewal nor a smoothing of the agent would
// then leave out what the tunnel gave up to the group. TEM names the membership again, as in its smoothing: the
// tunnel joins, and gives up what a join takes.
void TNQ_JoinAssociGrpOfMembership(const AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx);
    if (!split || split->OriginalFtid != TNQ_INVALID_INDEX) return;
    TNQ_INFO(ctx, "Tunnel %u has a membership of the associate tunnel group %u without naming it, join it.",
             split->FTunnelId, member.key.OriginalFtid);
    TNQ_UpdateTnlCbOriginalFtid(member.key.OriginalFtid, member.key.SplitFtid, ctx);
    TNQ_ProcBfdForUpdAssoTnlGrp(member, ctx);
    // Its FtId named its own LSP, and names that of the member that carries the group now.
    if (TNQ_IsMaster(ctx)) TNQ_TellTunnelSubscribersByFtId(*split, ctx);
}

void TNQ_HandOnFromLeavingAssociMember(TNQ_TUNNEL_CB_S& split, TNQ_LOCAL_S& ctx) {
    OriginalTnlCb* group = TNQ_FindOriginalTnlCb(split.OriginalFtid, ctx);
    if (!group || group->BackupType != AssociatedGroupBackupType::ActiveBackup || !TNQ_IsMaster(ctx)) return;
    group->ChangeReason = SwitchReason::MemberLeft;
    group->ChangedTnlFtid = split.FTunnelId;
    TNQ_ProAssociGroupTnlSwitch(split, true, ctx);
}

void TNQ_ProcAssociMemberLeavingWithoutTem(const TNQ_ASSOCI_TNL_GRP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || key.OriginalFtid == key.SplitFtid) return;
    if (TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(key.SplitFtid, ctx);
        split && split->OriginalFtid == key.OriginalFtid && TNQ_IsTunnelInBackupModeAssoTnlGrp(*split, ctx)) {
        TNQ_HandOnFromLeavingAssociMember(*split, ctx);
        return;
    }
    // An active/backup group is announced through its active member, which a member that names no group is not.
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(key.OriginalFtid, ctx);
    if (group && group->BackupType == AssociatedGroupBackupType::ActiveBackup) return;
    if (TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByFtid(key.OriginalFtid, ctx)) {
        TNQ_ReliableSendTnlmUpdateTnl(*original, ctx);
    }
}

void TNQ_ProcDeleteTnlAssociGrpInfo(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.TunnelFlag & TNQ_TUNNEL_FLAG_ORIGINAL) {
        DeleteOriginalsMembers(tunnel, ctx);
    } else if (tunnel.TunnelFlag & TNQ_TUNNEL_FLAG_SPLIT) {
        DeleteSplitsMember(tunnel, ctx);
    }
}

void TNQ_UpdAssoGrpSmoothStatics(uint32_t bits, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    if (TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(tem)) {
        VerifyCounts& counts = record->associatedGroups;
        ++counts.verified;
        if (bits & TNQ_ASSOCI_SMOOTH_CREATED) ++counts.added;
        if (bits & TNQ_ASSOCI_SMOOTH_CHANGED) ++counts.modified;
        if (bits & 0x4) ++counts.deleted;
    }
    TNQ_DSYNC_UpdateTunnelGroupStatistics(SyncObject::AssociatedGroup, tem, bits, ctx);
}

// ---- Lookups ----

TNQ_TUNNEL_CB_S* TNQ_GetUpTunnelFromAssociGrp(uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    for (const AssociTunnelGroupCb& member : ctx.tunnels.associatedMembers.From({0, originalFtId, 0})) {
        if (member.key.OriginalFtid != originalFtId) {
            TNQ_INFO(ctx, "OriginalFid not match: %u %u", member.key.OriginalFtid, originalFtId);
            break;
        }
        TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx);
        if (tunnel && tunnel->IsUp()) return tunnel;
    }
    return nullptr;
}

TNQ_TUNNEL_CB_S* TNQ_GetValidTunnelCbByFWDFtid(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    if (!tunnel) return nullptr;
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(tunnel->OriginalFtid, ctx);
    if (!group) return tunnel;
    if (group->BackupType == AssociatedGroupBackupType::ActiveBackup)
        return TNQ_GetTunnelCBByFtid(group->ActiveFtid, ctx);
    return TNQ_GetUpTunnelFromAssociGrp(group->OriginalFtid, ctx);
}

void TNQ_TellTunnelSubscribersByFtId(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    for (const SlotRole role : kSubscribedRoles) TNQ_TellSlotSubscribersByFtId(tunnel, role, ctx);
}

void TNQ_TellAssociGrpPeersOfSlot(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.lspSubscriptions.Empty() || tunnel.OriginalFtid == TNQ_INVALID_INDEX ||
        !TNQ_FindOriginalTnlCb(tunnel.OriginalFtid, ctx)) {
        return;
    }
    ForEachTunnelOfGroup(
        tunnel.OriginalFtid,
        [&](const TNQ_TUNNEL_CB_S& peer) {
            if (&peer != &tunnel) TNQ_TellSlotSubscribersByFtId(peer, role, ctx);
        },
        ctx);
}

void TNQ_TellAssociGrpSubscribers(uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.lspSubscriptions.Empty() || originalFtId == TNQ_INVALID_INDEX) return;
    TNQ_INFO(ctx, "Notify the subscribers of associate tunnel group %u.", originalFtId);
    ForEachTunnelOfGroup(
        originalFtId, [&](const TNQ_TUNNEL_CB_S& tunnel) { TNQ_TellTunnelSubscribersByFtId(tunnel, ctx); }, ctx);
}

uint32_t TNQ_GetLspBw(OriginalTunnelInfo& info, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel.WorkingLspXcIndex, ctx);
    if (!lsp) return 0;
    info.ucBwBitmap = lsp->bandwidth.ucBwBitmap;
    for (uint32_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        if (!lsp->bandwidth.HasClassType(classType)) continue;
        info.bandwidth[classType] = lsp->bandwidth.auiBwStart[classType];
        TNQ_INFO(ctx, "Lsp bandiwth: %u %u", classType, lsp->bandwidth.auiBwStart[classType]);
    }
    return 1;
}

bool TNQ_GetOriginalTunnelFinalInfoForBackup(const OriginalTnlCb& group, OriginalTunnelInfo& info, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* active = TNQ_GetTunnelCBByFtid(group.ActiveFtid, ctx);
    if (!active) {
        info.status = TunnelState::Down;
        TNQ_INFO(ctx, "Active forward tunnel not exist: active tnl ftid %u", group.ActiveFtid);
        return false;
    }
    info.status = active->TunnelStatus;
    info.mtu = active->TnnlMtu;
    const uint32_t found = TNQ_GetLspBw(info, *active, ctx);
    TNQ_INFO(ctx, "Original tnl status [%u] mtu [%u]", Raw(info.status), info.mtu);
    return found == 1;
}

// ---- Switch history ----

AssociGrpTnlSwitchNode* TNQ_AllocAssociGrpTnlSwitchNode(TNQ_LOCAL_S& ctx) {
    auto* record = TNQ_New<AssociGrpTnlSwitchNode>(MemClass::TunnelCompanion, ctx);
    if (!record) TNQ_ERROR(ctx, "TAVU DIAG ASSOCI GRP TUNNEL: tunnel path malloc failed");
    return record;
}

Result TNQ_InsertAssociGrpPathChangeList(OriginalTnlCb& group, AssociGrpTnlSwitchNode& record, TNQ_LOCAL_S&) {
    if (group.switches.Size() >= kSwitchHistoryLength) {
        AssociGrpTnlSwitchNode* oldest = group.switches.Last();
        group.switches.Erase(*oldest);
        TNQ_Delete(oldest);
    }
    group.switches.PushFront(record);
    return TNQ_OK;
}

MemberState TNQ_GetAssociGrpTnlLastStatusForBackup(TunnelState status, bool frrInUse, TNQ_LOCAL_S& ctx) {
    MemberState state = MemberState::Other;
    if (frrInUse) {
        state = MemberState::FrrInUse;
    } else if (status == TunnelState::Up) {
        state = MemberState::Up;
    } else if (status == TunnelState::Down) {
        state = MemberState::Down;
    }
    TNQ_INFO(ctx, "Tnq get associ grp tunnel last status %u", Raw(state));
    return state;
}
