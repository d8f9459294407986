// Tunnel groups. The forwarding engines do the switching; a group only records which way it stands.
#include "store/tunnel_group.h"

#include "store/counters.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Keeps tunnel groups in ctx.tunnels.groups and finds the member tunnel that a group's switch
// result points to. Creation, local or from a backup, ends in LinkOrFree, which counts a group
// only once the tree has accepted it and frees it otherwise; deletion undoes both steps. On the
// standby a refresh must follow creation to bring the two tunnels and the switch result. The
// finders read that result first and then look the tunnel up by FtId.
TNQ_TUNNEL_GROUP_CB_S* LinkOrFree(TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(ctx.tunnels.groups.Insert(group))) {
        TNQ_Delete(&group);
        return nullptr;
    }
    TNQ_IncreaseTunnelGroupCount(ctx);
    return &group;
}

// Null also for a group that stands on neither path.
const TNQ_TUNNEL_GROUP_CB_S* FindSwitchedGroup(uint32_t groupIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(groupIndex);
    if (!group) {
        TNQ_INFO(ctx, "not find tunnel group [groupindex = %u]", groupIndex);
        return nullptr;
    }
    // A non-null result therefore stands on Working or Protection and nothing else, which lets the
    // callers test for Protection alone.
    switch (group->ucSwitchResult) {
        case GroupPath::Working: TNQ_INFO(ctx, "tunnel group is switch on working path"); return group;
        case GroupPath::Protection: TNQ_INFO(ctx, "tunnel group is switch on protection path"); return group;
        default: return nullptr;
    }
}

bool HasStaticPrimary(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // Index 0 means that there is no primary LSP, so it is not looked up. An index that finds no
    // LSP counts as not static.
    const TNQ_LSP_CB_S* primary =
        tunnel.PriLspXcIndex != 0 ? TNQ_GetLspCbByXcIndex(tunnel.PriLspXcIndex, ctx) : nullptr;
    return primary && primary->key.IsStatic();
}

}  // namespace

TNQ_TUNNEL_GROUP_CB_S* TNQ_CreateTunnelGroupCb(uint32_t groupIndex, TNQ_LOCAL_S& ctx) {
    auto* group = TNQ_New<TNQ_TUNNEL_GROUP_CB_S>(MemClass::TunnelCompanion, ctx);
    if (!group) {
        ++ctx.tunnels.groupAllocFailures;
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Donot alloc the tunnel group cb(%d)", groupIndex);
        return nullptr;
    }
    // The tree finds groups by this index, so it has to be set before LinkOrFree inserts the
    // group.
    group->uiTunnelGroupIndex = groupIndex;
    group->uiWorkingFTunnelId = TNQ_INVALID_INDEX;
    group->uiProtectionFTunnelId = TNQ_INVALID_INDEX;
    group->TnlGrpSmoothNumber = ctx.peers.tem.uiSmoothNum;
    return LinkOrFree(*group, ctx);
}

TNQ_TUNNEL_GROUP_CB_S* TNQ_SlaveCreateTnlGrpCb(const TunnelGroupInfo& backup, TNQ_LOCAL_S& ctx) {
    auto* group = TNQ_New<TNQ_TUNNEL_GROUP_CB_S>(MemClass::TunnelCompanion, ctx);
    if (!group) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocBlock, Interface::Tnqhai, TNQ_NO_MSG_TYPE,
                       "Aloc memory for backup tunnel cb failed! ");
        TNQ_ERROR(ctx, "Slave Create TnlGrp Cb: creat failed");
        return nullptr;
    }
    // Only the key is taken from the backup here; TNQ_SlaveRefreshTnlGrpCb copies the rest.
    group->uiTunnelGroupIndex = backup.uiTunnelGroupIndex;
    return LinkOrFree(*group, ctx);
}

void TNQ_SlaveRefreshTnlGrpCb(const TunnelGroupInfo& backup, TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slave refresh tunnel group cb");
    group.uiApsInstIndex = backup.uiApsInstIndex;
    group.uiWorkingFTunnelId = backup.uiWorkingFTunnelId;
    group.uiProtectionFTunnelId = backup.uiProtectionFTunnelId;
    group.ucSwitchResult = backup.ucSwitchResult;
    group.BackupVerNum = ctx.ha.backupVersion;
}

void TNQ_DeleteTunnelGroupCb(TNQ_TUNNEL_GROUP_CB_S*& group, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(group)) return;
    // The group leaves the tree before its memory goes, and the caller's pointer is cleared along
    // with it. The count drops by the one that LinkOrFree added.
    ctx.tunnels.groups.Erase(*group);
    TNQ_Delete(std::exchange(group, nullptr));
    TNQ_DegressionTunnelGroupCount(ctx);
}

TNQ_TUNNEL_CB_S* TNQ_FindWorkingTunnel(uint32_t groupIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_GROUP_CB_S* group = FindSwitchedGroup(groupIndex, ctx);
    if (!group) return nullptr;
    const bool switched = group->ucSwitchResult == GroupPath::Protection;
    return TNQ_GetTunnelCBByFtid(switched ? group->uiProtectionFTunnelId : group->uiWorkingFTunnelId, ctx);
}

TNQ_TUNNEL_CB_S* TNQ_FindNotWorkingTunnelInTnlGrp(uint32_t groupIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_GROUP_CB_S* group = FindSwitchedGroup(groupIndex, ctx);
    if (!group) return nullptr;
    // With working tunnel 7 and protection tunnel 9, a group on protection yields 7. If the
    // primary LSP of 7 is static it yields 9, the same tunnel that TNQ_FindWorkingTunnel gives.
    // When 7 no longer exists the result is null, not 9.
    if (group->ucSwitchResult == GroupPath::Protection) {
        TNQ_TUNNEL_CB_S* working = TNQ_GetTunnelCBByFtid(group->uiWorkingFTunnelId, ctx);
        if (!working || !HasStaticPrimary(*working, ctx)) return working;
        TNQ_INFO(ctx, "Static tunnel group, return protect tunnel");
    }
    return TNQ_GetTunnelCBByFtid(group->uiProtectionFTunnelId, ctx);
}
