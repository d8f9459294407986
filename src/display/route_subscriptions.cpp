// The route costs that tunnel control follows: one record per destination, and one per tunnel that
// inherits a destination's cost. Both page by cursor, and a page counts only the records it took.
//
// A response holds fewer records than a large page may ask for. Once a page holds a record, a record that does
// not fit ends it, and the next page begins with that node: passed over, it would never be shown, and every
// record after it would fail too, so that the page would end with no cursor. A record refused on an empty
// page is passed over, as any other.
//
// A page of size 0 is refused: it would hold no record and hand the client back the cursor it gave, for ever.
#include "display/display.h"
#include "store/subscription.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::routes;

using RouteTunnel = TNQ_ROUTE_SUBS_TNL_NODE_S;

Result TNQ_GetRouteInfoQueryCond(const QOB_ATOM_S& atom, Ipv4Addr& destination, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start get route query cond ");
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR;
    }
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR;
        }
        if (condition.fieldId == kDestinationField) {
            destination = condition.Number();
        } else {
            TNQ_ERROR(ctx, "Unkown Query Condition Item, Fid: %u.\n", condition.fieldId);
        }
    }
    return TNQ_OK;
}

// Opens the list and reads the destination; 4396 where either fails.
Result OpenQuery(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, Ipv4Addr& destination, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    if (const Result result = TNQ_GetRouteInfoQueryCond(atom, destination, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Get route info query condition Error, ErrCode: %u.", result);
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Get route info query condition success. (DestAddr = 0x%x)", destination);
    return TNQ_OK;
}

// The cursor that the request brings back, if any. 4396 where its size cannot be read.
template <WireLayout Cursor>
Result ReadCursor(const YAX_MSG_S& request, std::optional<Cursor>& cursor, TNQ_LOCAL_S& ctx) {
    const uint16_t size = QOB_GetOptionSize(request);
    if (size == QOB_OPTION_UNREADABLE) {
        TNQ_ERROR(ctx, "QOB_GetOptionSize failed\n");
        return TNQ_ERR_FAILED;
    }
    if (size == 0) return TNQ_OK;
    Cursor value{};
    if (const ZOK_RESULT result = QOB_GetOptionData(request, value); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetOptionData failed, ErrCode: %u.", result);
        return result;
    }
    cursor = value;
    return TNQ_OK;
}

Result LeaveCursor(QOB_RESPONSE_S& response, Bytes cursor, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddOptionData(response, cursor); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddOptionData failed, ErrCode: %u.", result);
        return result;
    }
    if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_SetRetCode failed, ErrCode: %u", result);
        return result;
    }
    return TNQ_OK;
}

Result TNQ_QueryOneRouteSubsNodeInfo(QOB_RESPONSE_S& response, Ipv4Addr destination, TNQ_LOCAL_S& ctx) {
    const TNQ_ROUTE_SUBS_NODE_S* route = ctx.lsps.routeSubscriptions.Find(destination);
    if (!route) {
        TNQ_ERROR(ctx, "Cannot find route subs node.(DestAddr = 0x%x)", destination);
        return TNQ_ERR_FAILED;
    }
    const RouteSubscriptionRecord record{route->destination, Raw(route->SubState), route->cost, 0};
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_DTEROUTEINFO); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add rec for query route subs node info, return code is: 0x%x", result);
        return result;
    }
    TNQ_INFO(ctx, "Query route subscribe node success! [Destination = 0x%x, SubState = 0x%x, Cost = 0x%x]",
             route->destination, Raw(route->SubState), route->cost);
    return TNQ_OK;
}

Result TNQ_GetFirstRouteSubsNodeInQuery(const YAX_MSG_S& request, const TNQ_ROUTE_SUBS_NODE_S*& route,
                                        TNQ_LOCAL_S& ctx) {
    std::optional<be32> cursor;
    if (const Result result = ReadCursor(request, cursor, ctx); result != TNQ_OK) return result;
    const RouteSubscriptionTree& routes = ctx.lsps.routeSubscriptions;
    route = cursor ? routes.FindOrNext(Ipv4Addr{*cursor}) : routes.First();
    TNQ_INFO(ctx, "TNQ get first route subs node success.");
    return TNQ_OK;
}

Result TNQ_QueryAllRouteSubsInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                 TNQ_LOCAL_S& ctx) {
    uint32_t pageSize = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, pageSize); result != ZOK_OK || pageSize == 0) {
        TNQ_ERROR(ctx, "QOB_GetQueryNum Failed, ErrCode: %u.", result);
        return result != ZOK_OK ? result : TNQ_ERR;
    }
    const TNQ_ROUTE_SUBS_NODE_S* route = nullptr;
    if (const Result result = TNQ_GetFirstRouteSubsNodeInQuery(request, route, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ get first route subs node failed, ErrCode: %u.", result);
        return result;
    }
    uint32_t count = 0;
    for (; route && count < pageSize; route = ctx.lsps.routeSubscriptions.Next(*route)) {
        if (TNQ_QueryOneRouteSubsNodeInfo(response, route->destination, ctx) == TNQ_OK) {
            ++count;
        } else if (count != 0) {
            break;
        }
    }
    if (route) {
        if (const Result result = LeaveCursor(response, BytesOf(be32{route->destination}), ctx); result != TNQ_OK) {
            return result;
        }
    }
    TNQ_INFO(ctx, "TNQ query route suscribe node info success, RecCnt: %u.", count);
    return TNQ_OK;
}

TunnelCursor CursorOf(const TNQ_TUNNEL_KEY_S& key) {
    const Ipv4Session session = key.Ipv4();
    return {Raw(key.type), key.tunnelId, session.egress, session.extTunnelId, 0};
}

Result TNQ_GetFirstRouteSubsTnlInQuery(const YAX_MSG_S& request, const TNQ_ROUTE_SUBS_NODE_S& route,
                                       const RouteTunnel*& tunnel, TNQ_LOCAL_S& ctx) {
    std::optional<TunnelCursor> cursor;
    if (const Result result = ReadCursor(request, cursor, ctx); result != TNQ_OK) return result;
    if (cursor) {
        const auto type = static_cast<TunnelKeyType>(uint16_t{cursor->type});
        tunnel = route.tunnels.FindOrNext(MakeTunnelKey(type, cursor->egress, cursor->tunnelId, cursor->extTunnelId));
    } else {
        tunnel = route.tunnels.First();
    }
    TNQ_INFO(ctx, "TNQ get first route subs tnl node success.");
    return TNQ_OK;
}

Result TNQ_FillOneRouteSubsTnlInfo(QOB_RESPONSE_S& response, const TNQ_ROUTE_SUBS_NODE_S& route,
                                   const RouteTunnel& tunnel, TNQ_LOCAL_S& ctx) {
    const Ipv4Session session = tunnel.key.Ipv4();
    const RouteSubscriptionTunnelRecord record{route.destination, session.extTunnelId, session.egress,
                                               tunnel.key.tunnelId, 0};
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_DTEROUTETNLINFO); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add rec for query route subs tnl info, return code is: 0x%x", result);
        return result;
    }
    TNQ_INFO(ctx,
             "Query route subscribe tnl info success! [Destination = 0x%x, IngressLsrId = 0x%x, EngressLsrId = 0x%x, "
             "SessionTunnelId = 0x%x]",
             route.destination, session.extTunnelId, session.egress, tunnel.key.tunnelId);
    return TNQ_OK;
}

Result TNQ_QueryAllRouteSubsTnlInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                    const TNQ_ROUTE_SUBS_NODE_S& route, TNQ_LOCAL_S& ctx) {
    uint32_t pageSize = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, pageSize); result != ZOK_OK || pageSize == 0) {
        TNQ_ERROR(ctx, "QOB_GetQueryNum Failed, ErrCode: %u.", result);
        return result != ZOK_OK ? result : TNQ_ERR;
    }
    const RouteTunnel* tunnel = nullptr;
    if (const Result result = TNQ_GetFirstRouteSubsTnlInQuery(request, route, tunnel, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ get first route subs node failed, ErrCode: %u.", result);
        return result;
    }
    uint32_t count = 0;
    for (; tunnel && count < pageSize; tunnel = route.tunnels.Next(*tunnel)) {
        if (TNQ_FillOneRouteSubsTnlInfo(response, route, *tunnel, ctx) == TNQ_OK) {
            ++count;
        } else if (count != 0) {
            break;
        }
    }
    if (tunnel) {
        if (const Result result = LeaveCursor(response, BytesOf(CursorOf(tunnel->key)), ctx); result != TNQ_OK) {
            return result;
        }
    }
    TNQ_INFO(ctx, "TNQ query route suscribe tnl info success, RecCnt: %u.", count);
    return TNQ_OK;
}

}  // namespace

Result TNQ_ProcQueryRouteSubsInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    Ipv4Addr destination = 0;
    if (const Result result = OpenQuery(atom, response, destination, ctx); result != TNQ_OK) return result;
    if (destination != 0) return TNQ_QueryOneRouteSubsNodeInfo(response, destination, ctx);
    return TNQ_QueryAllRouteSubsInfo(response, atom, request, ctx);
}

Result TNQ_ProcQueryRouteSubsTnlInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                     TNQ_LOCAL_S& ctx) {
    Ipv4Addr destination = 0;
    if (const Result result = OpenQuery(atom, response, destination, ctx); result != TNQ_OK) return result;
    TNQ_INFO(ctx, "Get route subs tnl info query condition success. (DestAddr = 0x%x)", destination);
    const TNQ_ROUTE_SUBS_NODE_S* route = TNQ_GetRouteSubsNode(destination, ctx);
    if (!route) {
        TNQ_ERROR(ctx, "TNQ can not get route subs node. (DestAddr = 0x%x)", destination);
        return TNQ_OK;
    }
    const Result result = TNQ_QueryAllRouteSubsTnlInfo(response, atom, request, *route, ctx);
    TNQ_INFO(ctx, "TNQ query route subs tnl info. (uiRet = 0x%x)", result);
    return result;
}
