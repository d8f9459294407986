// What depends on routes that only the route managers know, and what their answers change: the next hops
// of static LSPs without an out-interface and the costs of tunnels that inherit the IGP metric, at RM4; the
// SIDs of SRv6 LSPs, at RM6. The first user of a destination subscribes it, the last one lets it go.
//
// RM4's subscriptions of static-LSP next hops are never withdrawn from here; they are dropped whole when
// RM4 grants service again, and the static LSP manager subscribes them anew as it resolves its LSPs.
#include "channels/route.h"
#include "fes/feature_download.h"
#include "frame/jobs.h"
#include "ha/backup_send.h"
#include "lspc/srh.h"
#include "slspm/static_lsp.h"
#include "store/srh.h"
#include "store/subscription.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/rmi.h"

namespace {

constexpr uint8_t kHostMask = 32;
constexpr uint8_t kSidMask = 128;
constexpr uint32_t kDroppedNodesPerSlice = 2000;

using RouteSubscriptionKey = std::pair<Ipv4Addr, uint8_t>;

uint32_t Word(const Ipv6Addr& address, size_t index) { return Load<be32>(address, 4 * index); }

#define WORDS(address) Word(address, 0), Word(address, 1), Word(address, 2), Word(address, 3)

TNQ_SLSPM_ROUTE_SUBS_NODE_S* FindNode(Ipv4Addr address, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.slspRouteSubscriptions.Find(RouteSubscriptionKey{address, kHostMask});
}

void FreeNode(SlspRouteSubscriptionTree& tree, TNQ_SLSPM_ROUTE_SUBS_NODE_S& node) {
    while (SlspRouteUser* user = node.directions.PopFirst()) TNQ_Delete(user);
    while (SlspRouteUser* user = node.crLsps.PopFirst()) TNQ_Delete(user);
    tree.Erase(node);
    TNQ_Delete(&node);
}

void FreeNode(TNQ_SLSPM_ROUTE_SUBS_NODE_S& node, TNQ_LOCAL_S& ctx) { FreeNode(ctx.lsps.slspRouteSubscriptions, node); }

SlspRouteUsers& UsersOf(TNQ_SLSPM_ROUTE_SUBS_NODE_S& node, const TNQ_SLSPM_ROUTE_USER_KEY_S& user) {
    return user.type == RouteUserType::BiSlspDirection ? node.directions : node.crLsps;
}

std::pair<uint32_t, uint32_t> UserKey(const TNQ_SLSPM_ROUTE_USER_KEY_S& user) {
    return {user.lspNameId, user.type == RouteUserType::BiSlspDirection ? user.direction : 0};
}

bool UserExists(const TNQ_SLSPM_ROUTE_USER_KEY_S& user, TNQ_LOCAL_S& ctx) {
    if (user.type == RouteUserType::BiSlspDirection) return TNQ_SLSPM_GetBiSlspCb(user.lspNameId, ctx) != nullptr;
    return TNQ_SLSPM_GetCrSlspCb(user.lspNameId, ctx) != nullptr;
}

// TNQ_OK, or TNQ_ERR_FAILED when the user is refused. A CR-LSP that cannot be hung under the node is
// taken as added all the same.
Result AddUser(TNQ_SLSPM_ROUTE_SUBS_NODE_S& node, const TNQ_SLSPM_ROUTE_USER_KEY_S& user, TNQ_LOCAL_S& ctx) {
    if (!UserExists(user, ctx)) return TNQ_ERR_FAILED;
    const bool isDirection = user.type == RouteUserType::BiSlspDirection;
    Owned<SlspRouteUser> entry(TNQ_New<SlspRouteUser>(MemClass::Subscription, ctx));
    if (!entry) return isDirection ? TNQ_ERR_FAILED : TNQ_OK;
    entry->key = UserKey(user);
    if (!UsersOf(node, user).Insert(*entry)) return isDirection ? TNQ_ERR_FAILED : TNQ_OK;
    entry.release();
    return TNQ_OK;
}

bool IsKnownUser(RouteUserType type) {
    return type == RouteUserType::BiSlspDirection || type == RouteUserType::StaticCrLsp;
}

// The SID's last LSP has gone: the master unsubscribes it, takes its IID from the engines and from the
// standby; on either side the record goes.
Result LetSidGo(TNQ_SRH_SID_INFO_S& info, TNQ_LOCAL_S& ctx) {
    const Ipv6Addr sid = info.Sid;
    Result result = TNQ_OK;
    if (TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "Unsub rm6 IID/IIDG by srh label [Sid: 0x%08x %08x %08x %08x].", WORDS(sid));
        result =
            TNQ_SendSubscribeRouteMsgToRm6({.destination = sid, .maskLength = kSidMask}, TNQ_RMI_OPER_UNSUBSCRIBE, ctx);
        TNQ_DownloadToAllFESForSrhIid(info, FESI_OPER_DELETE, ctx);
        if (ctx.ha.BacksUpChanges()) TNQ_SendRBSrhIidInfo(sid, TNQ_RB_DEL_SRH_IID, ctx);
    }
    TNQ_SRH_DeleteSidInfo(info, ctx);
    return result;
}

}  // namespace

Result TNQ_ProcRm4SubscribeRoute(const TNQ_SLSPM_ROUTE_USER_KEY_S& user, const Ipv4Addr& nextHop, TNQ_LOCAL_S& ctx) {
    if (nextHop == 0) {
        TNQ_INFO(ctx, "Invalid subs ip-addr!");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Get subs route destaddr:(addr:0x%x, masklen:%d).\r\n", nextHop, kHostMask);
    TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = FindNode(nextHop, ctx);
    const bool isNew = node == nullptr;
    if (isNew) {
        TNQ_INFO(ctx, "Can not find same route subs node, create one\r\n");
        if (Result result = TNQ_SLSPM_CreateRouteSubsNode({nextHop, kHostMask}, ctx); result != TNQ_OK) {
            TNQ_ERROR(ctx, "Create route subs node failed.\r\n");
            return result;
        }
        node = FindNode(nextHop, ctx);
        if (!node) return TNQ_ERR_FAILED;
    }

    // A node made for a user that is then refused would stay without users and without a subscription,
    // and every later user would join it and never subscribe.
    if (!IsKnownUser(user.type)) {
        if (isNew) FreeNode(*node, ctx);
        return TNQ_OK;
    }
    if (UsersOf(*node, user).Find(UserKey(user))) {
        TNQ_INFO(ctx, "Slsp already in route subs slsp tree, no need process.\r\n");
        return TNQ_OK;
    }
    if (Result result = AddUser(*node, user, ctx); result != TNQ_OK) {
        if (isNew) FreeNode(*node, ctx);
        return result;
    }
    if (isNew && TNQ_IsMaster(ctx)) {
        TNQ_SendSubscribeRouteMsgToRm4({.destination = nextHop, .maskLength = kHostMask, .directOnly = 1},
                                       TNQ_RMI_OPER_SUBSCRIBE, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcRm4UnsubscribeRoute(const TNQ_SLSPM_ROUTE_USER_KEY_S& user, const Ipv4Addr& nextHop, TNQ_LOCAL_S& ctx) {
    if (nextHop == 0) {
        TNQ_INFO(ctx, "Invalid subs ip-addr!");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Get subs route destaddr:(addr:%x, masklen:%d).\r\n", nextHop, kHostMask);
    TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = FindNode(nextHop, ctx);
    if (!node) {
        TNQ_INFO(ctx, "Can not find route subs node\r\n");
        return TNQ_OK;
    }
    if (IsKnownUser(user.type)) {
        if (SlspRouteUser* entry = UsersOf(*node, user).Find(UserKey(user))) {
            TNQ_INFO(ctx, user.type == RouteUserType::BiSlspDirection
                              ? "Unsubscribe Route:Find bistaticlsp node in route subs tree\r\n"
                              : "Unsubscribe Route:Find static cr-lsp node in route subs tree\r\n");
            UsersOf(*node, user).Erase(*entry);
            TNQ_Delete(entry);
        }
    }
    if (node->directions.Empty() && node->crLsps.Empty()) FreeNode(*node, ctx);
    return TNQ_OK;
}

// The tree leaves at once, so that the next hops that are subscribed anew from now on find no node of
// before; a job frees the old nodes a slice at a time. Should an earlier drop still be freeing, this one
// is freed at once, which is the rare case.
void TNQ_DestroyRouteSubsTree(TNQ_LOCAL_S& ctx) {
    SlspRouteSubscriptionTree& live = ctx.lsps.slspRouteSubscriptions;
    SlspRouteSubscriptionTree& dropped = ctx.lsps.droppedRouteSubscriptions;
    if (dropped.Empty()) {
        live.Swap(dropped);
    } else {
        while (TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = live.First()) FreeNode(live, *node);
    }
    const TNQ_JOB_KEY_S key{TNQ_JOB_TYPE_FREE_DROPPED_ROUTE_SUBS, TNQ_JOB_KEY_ANY, ctx.self.TnqCid};
    if (dropped.Empty() || TNQ_FindJobCb(key, ctx)) return;
    if (TNQ_StartJob(key, ctx) != TNQ_OK) {
        while (TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = dropped.First()) FreeNode(dropped, *node);
    }
}

void TNQ_FreeAllRouteSubs(TNQ_LOCAL_S& ctx) {
    for (SlspRouteSubscriptionTree* tree : {&ctx.lsps.slspRouteSubscriptions, &ctx.lsps.droppedRouteSubscriptions}) {
        while (TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = tree->First()) FreeNode(*tree, *node);
    }
}

Result TNQ_ProcFreeDroppedRouteSubsJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S& ctx) {
    SlspRouteSubscriptionTree& dropped = ctx.lsps.droppedRouteSubscriptions;
    for (uint32_t quota = kDroppedNodesPerSlice; quota != 0; --quota) {
        TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = dropped.First();
        if (!node) return TNQ_JOB_DONE;
        FreeNode(dropped, *node);
    }
    return dropped.Empty() ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

uint32_t TNQ_GetRouteSubsOutIfIndex(Ipv4Addr nextHop, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = FindNode(nextHop, ctx);
    return node ? node->outIfIndex : 0xFFFFFFFF;
}

void TNQ_ProcRouteFromRm4(const TNQ_RM4_ROUTE_INFO_S& route, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "TNQ start proc route subs reply. [destination = 0x%x, cost = 0x%x, MaskLen = 0x%x, outIfIndex = 0x%x]",
             route.destination, route.cost, route.maskLength, route.outIfIndex);
    // The static LSP manager reads the out-interface when it next resolves its LSPs.
    TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = FindNode(route.destination, ctx);
    if (node && route.ProtocolID == RMI_PROTOCOL_DIRECT) node->outIfIndex = route.outIfIndex;

    TNQ_ROUTE_SUBS_NODE_S* tunnels = TNQ_GetRouteSubsNode(route.destination, ctx);
    if (!tunnels) {
        TNQ_INFO(ctx, "When proc route subs reply, can not find route subs node.");
        return;
    }
    // Tunnels that came while the cost was asked for again have none yet, even if it has not changed.
    if (route.cost != tunnels->cost || tunnels->SubState != RouteSubscriptionState::CostKnown) {
        TNQ_INFO(ctx, "The route cost reply is not same as before, so create update tnl cost job.");
        TNQ_CreateUpdateTnlCostJOB(route, ctx);
    }
    tunnels->maskLength = route.maskLength;
    tunnels->SubState = RouteSubscriptionState::CostKnown;
    tunnels->cost = route.cost;
    TNQ_INFO(ctx, "TNQ update route subs node info success.");
}

Result TNQ_CreateUpdateTnlCostJOB(const TNQ_RM4_ROUTE_INFO_S& route, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start create update tnl cost job, [destination = 0x%x, cost = 0x%x]", route.destination,
             route.cost);
    // A walk of the destination that is running starts over with the new cost.
    const TNQ_JOB_KEY_S key{TNQ_JOB_TYPE_UPDATE_TNL_COST, route.destination, ctx.self.TnqCid};
    TNQ_DelJobByKey(key, ctx);
    return TNQ_StartJob(key, ctx);
}

Result TNQ_CreateSubscribeTnlCostJob(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) return TNQ_OK;
    const TNQ_JOB_KEY_S running{TNQ_JOB_TYPE_SUBSCRIBLE_TNL_COST, 0xFFFFFFFF, ctx.self.TnqCid};
    if (TNQ_FindJobCb(running, ctx)) TNQ_DelJobByKey(running, ctx);
    TNQ_StartJob(key, ctx);
    return TNQ_OK;
}

Result TNQ_ProcRm6SubscribeRoute(const TNQ_IPV6_LSP_KEY_S& lsp, const Ipv6Addr& sid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "Add or upate a lsp node by srh label [Sid:0x%08x %08x %08x %08x][Ingress:0x%08x %08x %08x %08x, "
             "Egress:0x%08x %08x %08x %08x, TunnelId:%u, LspId:%u].",
             WORDS(sid), WORDS(lsp.ipv6.ingress), WORDS(lsp.ipv6.egress), lsp.tunnelId, lsp.lspId);
    TNQ_SRH_SID_INFO_S* info = TNQ_SRH_GetSidInfo(sid, ctx);
    bool due = true;
    if (info) {
        due = info->SubState == 0;
        if (due) TNQ_INFO(ctx, "Need to sub rm6 iid for an existed subs node.");
    } else {
        TNQ_INFO(ctx, "Can not find rm6 iid subs node, create one.");
        info = TNQ_SRH_CreateSidInfo(sid, ctx);
        if (!info) {
            TNQ_ERROR(ctx, "Create IID subs node failed.");
            return TNQ_ERR_FAILED;
        }
    }
    if (!TNQ_SRH_GetSidLspNode(*info, lsp, ctx)) {
        TNQ_INFO(ctx, "Can not find rm6 lsp node using this sid, create one.");
        if (!TNQ_SRH_CreateSidLspNode(*info, lsp, ctx)) {
            TNQ_ERROR(ctx, "Create rm6 lsp node failed.");
            return TNQ_ERR_FAILED;
        }
    }
    if (!due || !TNQ_IsMaster(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "Sub rm6 IID/IIDG by srh label [Sid:0x%08x %08x %08x %08x].", WORDS(sid));
    const Result result =
        TNQ_SendSubscribeRouteMsgToRm6({.destination = sid, .maskLength = kSidMask}, TNQ_RMI_OPER_SUBSCRIBE, ctx);
    // Not queued, it stays unsubscribed, and the next LSP on the SID tries again.
    if (result == TNQ_OK) info->SubState = 1;
    return result;
}

Result TNQ_ProcRm6UnsubscribeRoute(const TNQ_IPV6_LSP_KEY_S& lsp, const Ipv6Addr& sid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "Delete a lsp node by srh label [Sid:0x%08x %08x %08x %08x][Ingress:%8x %8x %8x %8x , Egress:0x%08x %08x "
             "%08x %08x , TunnelId:%u, LspId:%u].",
             WORDS(sid), WORDS(lsp.ipv6.ingress), WORDS(lsp.ipv6.egress), lsp.tunnelId, lsp.lspId);
    TNQ_SRH_SID_INFO_S* info = TNQ_SRH_GetSidInfo(sid, ctx);
    if (!info) {
        TNQ_INFO(ctx, "Can not find rm6 iid subs node, return.");
        return TNQ_OK;
    }
    if (!TNQ_SRH_GetSidLspNode(*info, lsp, ctx)) {
        TNQ_INFO(ctx, "Can not find rm6 lsp node using this sid, return.");
        return TNQ_OK;
    }
    TNQ_SRH_DeleteSidLspNode(*info, lsp, ctx);
    if (!info->lsps.Empty()) return TNQ_OK;
    return LetSidGo(*info, ctx);
}

void TNQ_ProcRouteFromRm6(const SidRoute& route, TNQ_LOCAL_S& ctx) {
    const TNQ_SRH_SID_INFO_S* info = TNQ_SRH_GetSidInfo(route.Sid, ctx);
    if (!info) {
        TNQ_INFO(ctx,
                 "Can not find sid sub info when receive sub iid rsp msg from RM6. [IID:0x%x, IIDG=0x%x, Flag:%d, "
                 "MaskLen:%d]",
                 route.IID, route.IIDG, route.Flag, route.MaskLen);
        // RM6 still holds a subscription that no LSP wants: one let go while RM6 was away, when the unsubscribe
        // could not be sent, or one of a master before a soft reset, which left no record of it. RM6 tells its
        // routes again when it grants service, and is asked to drop this one; the standby may still hold its
        // record, of a time before the soft reset.
        if (TNQ_IsMaster(ctx)) {
            TNQ_SendSubscribeRouteMsgToRm6({.destination = route.Sid, .maskLength = kSidMask}, TNQ_RMI_OPER_UNSUBSCRIBE,
                                           ctx);
            if (ctx.ha.BacksUpChanges()) TNQ_SendRBSrhIidInfo(route.Sid, TNQ_RB_DEL_SRH_IID, ctx);
        }
        return;
    }
    TNQ_INFO(ctx,
             "Update rm6 sid sub IID/IIDG info successful. [Old IID:0x%x, IIDG=0x%x, Flag:%d, MaskLen:%d, "
             "SubState:%d][New IID:0x%x, IIDG=0x%x, Flag:%d, MaskLen:%d]",
             info->IID, info->IIDG, info->Flag, info->MaskLen, info->SubState, route.IID, route.IIDG, route.Flag,
             route.MaskLen);
    // The first answer reaches the engines whatever it holds: a record is made with an IID of 0, which an answer
    // may hold as well, and an engine's resynchronisation sends every SID that RM6 has answered for.
    const bool changed =
        !TNQ_SRH_HasRm6Answer(*info) || info->IID != route.IID || info->IIDG != route.IIDG || info->Flag != route.Flag;
    TNQ_SRH_UpdateSidInfo(route, ctx);
    if (changed) TNQ_DownloadToAllFESForSrhIid(route, FESI_OPER_UPDATE, ctx);
    if (TNQ_IsMaster(ctx) && ctx.ha.BacksUpChanges()) TNQ_SendRBSrhIidInfo(route.Sid, TNQ_RB_UPDATE_SRH_IID, ctx);
}

// A promoted standby holds the SID records that the master backed up, but not which LSPs use them; those
// that it knew when it was master last may be gone. It may also keep the record of a SID that no LSP uses any
// more (the master lost it in a soft reset and never sent its delete), or lack one that an LSP uses, whose IID
// had not come yet: that SID is subscribed when RM6 grants service. Each SRv6 LSP is hung under the record of
// its first SID; a record that no LSP uses is let go as its last LSP would let it go.
//
// Nor does a record say whether RM6 still holds the SID: one kept from this board's own time as master, or
// backed up since, is of a SID that the master after it may have let go at RM6 while it had no standby to tell,
// as a master does with a route that it has no record of after a soft reset. Each SID that is kept is asked for
// again with RM6's grant, as a record that came from the backup is.
void TNQ_RelinkSrhSidsOfNewMaster(TNQ_LOCAL_S& ctx) {
    for (TNQ_SRH_SID_INFO_S& info : ctx.tunnels.sids) TNQ_SRH_DeleteSidLspTree(info, ctx);
    for (TNQ_LSP_CB_S& lsp : ctx.lsps.ipv6ByKey) {
        const TNQ_SRH_SID_STACK_S* stack = lsp.Ipv6SIDLsp;
        if (lsp.key.type != LspKeyType::Srh || !stack || stack->SIDNum == 0 || stack->IsWaitintSlaveDelRsp) continue;
        if (TNQ_SRH_SID_INFO_S* info = TNQ_SRH_GetSidInfo(stack->sids[0].sid, ctx)) {
            TNQ_SRH_CreateSidLspNode(*info, lsp.key, ctx);
        }
    }
    for (TNQ_SRH_SID_INFO_S& info : ctx.tunnels.sids) {
        if (info.lsps.Empty()) {
            LetSidGo(info, ctx);
        } else {
            info.SubState = 0;
        }
    }
}

// RM6 keeps its subscriptions, but those asked for while it was away were refused, those still unanswered when
// it went were lost with the channel's queue, and a new master never asked for the SIDs whose records came from
// the standby, nor for one whose record the standby lacked. Each SID that an LSP uses and of which RM6 has not
// answered is asked for once RM6 grants service, rather than left to wait for the SID's next LSP. Each LSP that
// is not yet under its SID's record is hung there: the record may have been made here for another LSP of the
// SID, and without the LSP the SID would go with that other LSP.
void TNQ_SubscribeUnsubscribedSrhSids(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    for (TNQ_SRH_SID_INFO_S& info : ctx.tunnels.sids) {
        if (info.SubState == 2 || info.lsps.Empty()) continue;
        TNQ_INFO(ctx, "Sub rm6 IID/IIDG by srh label [Sid:0x%08x %08x %08x %08x].", WORDS(info.Sid));
        if (TNQ_SendSubscribeRouteMsgToRm6({.destination = info.Sid, .maskLength = kSidMask}, TNQ_RMI_OPER_SUBSCRIBE,
                                           ctx) == TNQ_OK) {
            info.SubState = 1;
        }
    }
    for (TNQ_LSP_CB_S& lsp : ctx.lsps.ipv6ByKey) {
        TNQ_SRH_SID_STACK_S* stack = lsp.Ipv6SIDLsp;
        // An LSP whose delete waits for the standby's answer has let its SID go already.
        if (lsp.key.type != LspKeyType::Srh || !stack || stack->SIDNum == 0 || stack->IsWaitintSlaveDelRsp) continue;
        TNQ_SRH_SID_INFO_S* info = TNQ_SRH_GetSidInfo(stack->sids[0].sid, ctx);
        if (!info || !TNQ_SRH_GetSidLspNode(*info, lsp.key, ctx)) TNQ_ProcIpv6SIDSubOrUnsub(*stack, true, ctx);
    }
}
