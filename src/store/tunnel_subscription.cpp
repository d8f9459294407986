// Subscriptions to tunnels, and the tunnels under the subscription to a route. A tunnel can be subscribed
// to twice over, by its FtId and by its name index.
#include "store/tunnel_subscription.h"

#include "frame/key_text.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

// Connects tunnels with the subscriptions that name them and manages the tunnel nodes under a
// route subscription. Tunnel subscriptions share one tree whose key holds a type and the matching
// index, so a tunnel may have one entry by StId and another by FtId, and each lookup sees just one
// of them. Route nodes live in the tree of their own route, which owns them from a successful
// insert until the delete call.
TNQ_SUBSCRIBE_TNNL_CB_S* TNQ_FindSubsTnnlByStid(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.tunnelSubscriptions.Find({.usTnnlKeyType = SubscriptionTunnelKeyType::StId, .StId = tunnel.StId});
}

TNQ_SUBSCRIBE_TNNL_CB_S* TNQ_FindSubsTnnlByFtid(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.tunnelSubscriptions.Find(
        {.usTnnlKeyType = SubscriptionTunnelKeyType::FtId, .uiFTunnelId = tunnel.FTunnelId});
}

TNQ_SUBSCRIBE_TNNL_CB_S* TNQ_FindSubsTnnlInLocalTree(const TNQ_TUNNEL_CB_S& tunnel, SubscriptionTunnelKind kind,
                                                     TNQ_LOCAL_S& ctx) {
    // A kind outside the two enumerators matches no case and falls through to the error below.
    switch (kind) {
        case SubscriptionTunnelKind::ByStId: return TNQ_FindSubsTnnlByStid(tunnel, ctx);
        case SubscriptionTunnelKind::ByFtId: return TNQ_FindSubsTnnlByFtid(tunnel, ctx);
    }
    TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "TNQ unknow subs tunnel key type");
    return nullptr;
}

TNQ_TUNNEL_CB_S* TNQ_FindTnnlInLocalTree(const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The reverse of TNQ_FindSubsTnnlInLocalTree: the key's type decides which index is read, and
    // the other field is ignored.
    switch (key.usTnnlKeyType) {
        case SubscriptionTunnelKeyType::FtId: return TNQ_GetTunnelCBByFtid(key.uiFTunnelId, ctx);
        case SubscriptionTunnelKeyType::StId: return TNQ_GetTunnelCBByStid(key.StId, ctx);
        default:
            TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "TNQ:Unknow subs tnnl key type(%d)", Raw(key.usTnnlKeyType));
            return nullptr;
    }
}

void TNQ_DeleteSubsTnnlCb(TNQ_SUBSCRIBE_TNNL_CB_S& subscription, TNQ_LOCAL_S& ctx) {
    while (auto* subscriber = subscription.subscribers.PopFirst()) TNQ_Delete(subscriber);
    // The subscribers were popped and freed first, since they hang on this block. It then leaves
    // the tree before it is freed, and the caller's reference is dead on return.
    ctx.lsps.tunnelSubscriptions.Erase(subscription);
    TNQ_Delete(&subscription);
}

TNQ_ROUTE_SUBS_TNL_NODE_S* TNQ_CreateRouteSubsTnlNode(TNQ_ROUTE_SUBS_NODE_S& route, const TNQ_TUNNEL_KEY_S& key,
                                                      TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Create route subscribe tnl node, [destination = 0x%x, tunnel key(%s)]", route.destination,
             TunnelKeyText(key).c_str());
    // Owned frees the node on each early return, so a refused insert leaks nothing.
    Owned<TNQ_ROUTE_SUBS_TNL_NODE_S> node(TNQ_New<TNQ_ROUTE_SUBS_TNL_NODE_S>(MemClass::Subscription, ctx));
    if (!TNQ_EXPECT(node)) {
        TNQ_ERROR(ctx, "Allocate route subscribe tnl node memory failed.");
        return nullptr;
    }
    // The key goes in before the insert because the tree places and finds nodes by it.
    node->key = key;
    if (!TNQ_EXPECT(route.tunnels.Insert(*node))) {
        TNQ_ERROR(ctx, "Insert route subscribe tnl tree failed.");
        return nullptr;
    }
    TNQ_INFO(ctx, "Create route subscribe tnl node success.");
    // From here the route's tree holds the node, so the guard has to let go of it; otherwise it
    // would free a linked node.
    return node.release();
}

TNQ_ROUTE_SUBS_TNL_NODE_S* TNQ_GetRouteSubsTnlNode(const TNQ_ROUTE_SUBS_NODE_S& route, const TNQ_TUNNEL_KEY_S& key,
                                                   TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get route subscribe tnl node, [destination = 0x%x, tunnel key(%s)]", route.destination,
             TunnelKeyText(key).c_str());
    TNQ_ROUTE_SUBS_TNL_NODE_S* node = route.tunnels.Find(key);
    if (!node) TNQ_INFO(ctx, "Get route subscribe node failed.");
    return node;
}

void TNQ_DeleteRouteSubsTnlNode(TNQ_ROUTE_SUBS_NODE_S& route, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Delete route subscribe tnl node, [destination = 0x%x, tunnel key(%s)]", route.destination,
             TunnelKeyText(key).c_str());
    TNQ_ROUTE_SUBS_TNL_NODE_S* node = route.tunnels.Find(key);
    // Deleting a tunnel that is not under the route is no error: it is logged and nothing changes.
    if (!node) {
        TNQ_INFO(ctx, "Route subscribe tnl node can't be found in route subscribe tnl tree.");
        return;
    }
    // Unlinked before it is freed, so that the tree never points at released memory.
    route.tunnels.Erase(*node);
    TNQ_Delete(node);
    TNQ_INFO(ctx, "Delete subscribe tnl node success. ");
}
