// Making subscriptions and their subscribers, and the destinations whose routes are followed.
#pragma once

#include "tnq/context.h"

// Null without memory, and when the key has a block already.
TNQ_SUBSCRIBE_LSP_CB_S* TNQ_CreateSubscribeLspCb(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);
TNQ_SUBSCRIBE_TNNL_CB_S* TNQ_CreateSubscribeTnnlCb(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);

// Puts the request's subscriber first in the list, without looking whether it is there. Null without memory.
TNQ_SUBS_COMP_INFO_S* TNQ_AddCompInfoToSubsInfoList(SubscriberList& subscribers, const TNQ_SUBSCRIBE_INFO_S& request,
                                                    TNQ_LOCAL_S& ctx);
void TNQ_DelCompInfoFromSubsInfoList(SubscriberList& subscribers, uint32_t pid, TNQ_LOCAL_S& ctx);

// The caller links the record.
TNQ_SUBS_LSP_CRC_INFO_S* TNQ_CreateSubscribeLspCrcInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);

// Null without memory, and when the destination has a node already.
TNQ_ROUTE_SUBS_NODE_S* TNQ_CreateRouteSubsNode(Ipv4Addr destination, TNQ_LOCAL_S& ctx);
TNQ_ROUTE_SUBS_NODE_S* TNQ_GetRouteSubsNode(Ipv4Addr destination, TNQ_LOCAL_S& ctx);
// Tunnel nodes that are left go with it.
void TNQ_DeleteRouteSubsNode(TNQ_ROUTE_SUBS_NODE_S& route, TNQ_LOCAL_S& ctx);
