// From a tunnel to the subscriptions that name it and back, and the tunnels under a route subscription.
#pragma once

#include "tnq/context.h"

enum class SubscriptionTunnelKind : uint8_t { ByStId = 1, ByFtId = 2 };

TNQ_SUBSCRIBE_TNNL_CB_S* TNQ_FindSubsTnnlByStid(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LOCAL_S& ctx);
TNQ_SUBSCRIBE_TNNL_CB_S* TNQ_FindSubsTnnlByFtid(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LOCAL_S& ctx);
TNQ_SUBSCRIBE_TNNL_CB_S* TNQ_FindSubsTnnlInLocalTree(const TNQ_TUNNEL_CB_S& tunnel, SubscriptionTunnelKind kind,
                                                     TNQ_LOCAL_S& ctx);
TNQ_TUNNEL_CB_S* TNQ_FindTnnlInLocalTree(const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx);

// With all its subscribers.
void TNQ_DeleteSubsTnnlCb(TNQ_SUBSCRIBE_TNNL_CB_S& subscription, TNQ_LOCAL_S& ctx);

// Null without memory, and when the tunnel is there already.
TNQ_ROUTE_SUBS_TNL_NODE_S* TNQ_CreateRouteSubsTnlNode(TNQ_ROUTE_SUBS_NODE_S& route, const TNQ_TUNNEL_KEY_S& key,
                                                      TNQ_LOCAL_S& ctx);
TNQ_ROUTE_SUBS_TNL_NODE_S* TNQ_GetRouteSubsTnlNode(const TNQ_ROUTE_SUBS_NODE_S& route, const TNQ_TUNNEL_KEY_S& key,
                                                   TNQ_LOCAL_S& ctx);
void TNQ_DeleteRouteSubsTnlNode(TNQ_ROUTE_SUBS_NODE_S& route, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
