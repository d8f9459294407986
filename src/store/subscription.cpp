// The blocks behind subscriptions. What to tell a subscriber, and when, is LSP control's business.
#include "store/subscription.h"

#include "store/lsp_subscription.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/tnqi.h"

// Makes the blocks that record who follows which LSP, tunnel or route, and removes subscribers and
// route nodes again. The blocks for LSPs, tunnels and routes stay in an Owned until their tree has
// accepted them, so a failure returns null and leaves nothing behind. Subscribers are blocks of
// their own in a SubscriberList, each with its user data in the same allocation. The CRC record
// alone is handed out without being linked anywhere.
TNQ_SUBSCRIBE_LSP_CB_S* TNQ_CreateSubscribeLspCb(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_SUBSCRIBE_LSP_CB_S> subscription(TNQ_New<TNQ_SUBSCRIBE_LSP_CB_S>(MemClass::InSegment, ctx));
    if (!subscription) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for sla lsp cb failed");
        return nullptr;
    }
    subscription->key = request.stSubsLspKey;
    TNQ_PrintSubsLspKey(subscription->key, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG Create subscribe lsp cb");
    return TNQ_EXPECT(ctx.lsps.lspSubscriptions.Insert(*subscription)) ? subscription.release() : nullptr;
}

// Only the key is filled in. Nothing here looks for the tunnel or sets the block's pointer to it.
TNQ_SUBSCRIBE_TNNL_CB_S* TNQ_CreateSubscribeTnnlCb(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_SUBSCRIBE_TNNL_CB_S> subscription(TNQ_New<TNQ_SUBSCRIBE_TNNL_CB_S>(MemClass::Subscription, ctx));
    if (!subscription) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqi, MSG_TNQI_SUBSRIBE,
                       "Alloc memory for sla lsp cb failed");
        return nullptr;
    }
    subscription->key = request.stSubsTnnlKey;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG Create subscribe lsp cb");
    // Ownership passes to the tree only after a successful insertion; otherwise Owned frees the
    // block on return.
    return TNQ_EXPECT(ctx.lsps.tunnelSubscriptions.Insert(*subscription)) ? subscription.release() : nullptr;
}

TNQ_SUBS_COMP_INFO_S* TNQ_AddCompInfoToSubsInfoList(SubscriberList& subscribers, const TNQ_SUBSCRIBE_INFO_S& request,
                                                    TNQ_LOCAL_S& ctx) {
    const Bytes userData = request.pstUserData;
    // One allocation for the record and the user data behind it, so that a single TNQ_Delete frees
    // both. If the record took 64 bytes, 10 bytes of user data would make a block of 74, with the
    // data from offset 64.
    const Buffer block =
        TNQ_NewArray<uint8_t>(sizeof(TNQ_SUBS_COMP_INFO_S) + userData.size(), MemClass::Subscription, ctx);
    if (block.empty()) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for sla lsp cb list info failed");
        return nullptr;
    }
    // Built in place at the start of the block. Its userData is a view of the block's own tail, so
    // the record must not be copied elsewhere and outlive the block.
    auto* subscriber = new (block.data()) TNQ_SUBS_COMP_INFO_S{
        .pid = request.uiSubsPid,
        .options = request.uiSubsFlag,
        .optionValue = request.uiFilterEgressAddr,
        .userData = block.last(userData.size()),
    };
    // The request only lends its bytes, and the subscriber stays after the request is gone.
    std::ranges::copy(userData, subscriber->userData.begin());
    subscribers.PushFront(*subscriber);
    return subscriber;
}

void TNQ_DelCompInfoFromSubsInfoList(SubscriberList& subscribers, uint32_t pid, TNQ_LOCAL_S& ctx) {
    for (TNQ_SUBS_COMP_INFO_S& subscriber : subscribers) {
        // Adding does not look for duplicates, so a pid may occur several times; the search goes
        // on after a match.
        if (subscriber.pid != pid) continue;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Remove the comp info from the subscribe lsp cb");
        subscribers.Erase(subscriber);
        TNQ_Delete(&subscriber);
    }
}

TNQ_SUBS_LSP_CRC_INFO_S* TNQ_CreateSubscribeLspCrcInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    auto* subscriber = TNQ_New<TNQ_SUBS_LSP_CRC_INFO_S>(MemClass::Subscription, ctx);
    if (!subscriber) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for lsp crc subscribe cb failed");
        return nullptr;
    }
    subscriber->pid = request.uiSubsPid;
    return subscriber;
}

// ---- Routes ----

TNQ_ROUTE_SUBS_NODE_S* TNQ_CreateRouteSubsNode(Ipv4Addr destination, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_ROUTE_SUBS_NODE_S> route(TNQ_New<TNQ_ROUTE_SUBS_NODE_S>(MemClass::Subscription, ctx));
    if (!TNQ_EXPECT(route)) {
        TNQ_ERROR(ctx, "Allocate route subscribe info memory failed. [Destination = 0x%x]", destination);
        return nullptr;
    }
    route->destination = destination;
    // For a destination that has a node already, the new one is dropped and the old one is not
    // returned; TNQ_GetRouteSubsNode finds that.
    if (!TNQ_EXPECT(ctx.lsps.routeSubscriptions.Insert(*route))) return nullptr;
    TNQ_INFO(ctx, "Create route subscribe node success! [Destination = 0x%x]", destination);
    return route.release();
}

TNQ_ROUTE_SUBS_NODE_S* TNQ_GetRouteSubsNode(Ipv4Addr destination, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get route subscribe node. [destination = 0x%x]", destination);
    TNQ_ROUTE_SUBS_NODE_S* route = ctx.lsps.routeSubscriptions.Find(destination);
    if (!route) TNQ_INFO(ctx, "Get route subscribe node failed.");
    return route;
}

void TNQ_DeleteRouteSubsNode(TNQ_ROUTE_SUBS_NODE_S& route, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Delete route subscribe node. [Destination = 0x%x]", route.destination);
    // Only logged: the node and its tunnel nodes are freed all the same.
    if (!route.link.IsLinked()) TNQ_ERROR(ctx, "Route subscribe node can't be found in route subscribe tree.");
    ctx.lsps.routeSubscriptions.Erase(route);
    while (auto* tunnel = route.tunnels.PopFirst()) TNQ_Delete(tunnel);
    // Comes last, since the list of tunnel nodes emptied above is part of the route node.
    TNQ_Delete(&route);
}
