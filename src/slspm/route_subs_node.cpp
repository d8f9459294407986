// The nodes of the next hops whose direct route RM4 is asked for. The static LSP manager makes them and
// reads their out-interface; the route channel hangs the LSPs under them and fills in what RM4 reports.
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/memory.h"

Result TNQ_SLSPM_CreateRouteSubsNode(const std::pair<Ipv4Addr, uint8_t>& key, TNQ_LOCAL_S& ctx) {
    constexpr Result kNotMade = 1;
    Owned<TNQ_SLSPM_ROUTE_SUBS_NODE_S> node(TNQ_New<TNQ_SLSPM_ROUTE_SUBS_NODE_S>(MemClass::Subscription, ctx));
    if (!node) {
        TNQ_ERROR(ctx, "Alloc memory for slsp route subs node failed");
        return kNotMade;
    }
    node->key = key;
    node->outIfIndex = 0xFFFFFFFF;
    if (!ctx.lsps.slspRouteSubscriptions.Insert(*node)) {
        TNQ_REPORT_FAULT("the route of 0x%x is subscribed already", key.first);
        return kNotMade;
    }
    node.release();
    return TNQ_OK;
}
