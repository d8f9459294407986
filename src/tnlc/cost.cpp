// The cost with which a P2P tunnel is announced to the tunnel agent: none, its absolute metric, or the
// cost of the route to its egress, for which it has to wait. Here are the actions of the metric state
// machine, the subscriptions to routes, and the jobs that bring the costs up to date.
#include "channels/route.h"
#include "frame/key_text.h"
#include "lspc/fsm.h"
#include "resource/tunnel_agent.h"
#include "store/subscription.h"
#include "store/tunnel.h"
#include "store/tunnel_subscription.h"
#include "tnlc/metric.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

// Decides which cost a tunnel should have from its inherit flag, its absolute metric and its route
// node; the checks compare that answer with the stored cost or store it. Tunnels with the same
// egress share one route node, which is created for the first of them, carries one subscription,
// and goes with the last. The actions return reports: a known cost leads to UpdateCost, storing it
// to MetricUp, and the action for that sends the tunnel unless this side is standby. The jobs walk
// tunnels in slices, return TNQ_JOB_CONTINUE while any remain, and resume from the cursor kept in
// the job.
constexpr uint32_t kTunnelsPerSlice = 500;
// The tunnels that a walk passes over, which want no cost or are gone, up to this many times its quota a slice.
constexpr uint32_t kPassesPerQuota = 8;
// The full length of an IPv4 address, so a subscription names the egress itself and not a wider
// prefix.
constexpr uint8_t kHostMaskLength = 32;

// This address is the key of the route node, so subscribing, unsubscribing and looking up the cost
// must all derive it in the same way.
Ipv4Addr DestinationOf(const TNQ_TUNNEL_CB_S& tunnel) { return tunnel.TunnelKey.Ipv4().egress; }

// ---- The cost that a tunnel should have ----

// Where a cost comes from, with what is logged when it is asked for, compared and set.
struct CostSource {
    const char* known;
    const char* valid;
    const char* taken;
};

constexpr CostSource kNoMetric = {"The metric enable flag is not configue, need update cost.",
                                  "The metric enable flag is not configue, need update cost.",
                                  "The metric enable flag is not configue, update tnl cost to invalid value."};
constexpr CostSource kAbsoluteMetric = {"The absolute metric is valid, need update cost.",
                                        "The absolute metric is valid, need update cost.",
                                        "The absolute metric is valid, update tnl cost to absolute metric."};
// TNQ_TnlMetricProcTnlAdd compares a target's source with the address of this object to tell a
// route cost from the other two, so targets must point here and not to a copy.
constexpr CostSource kRouteCost = {
    "The cost has been ecieved from RM, need update cost.", "The cost has been recieved from RM, need update cost.",
    "The cost has been ecieved from RM, update tnl cost to the cost of route subscribe node."};

// A cost of 0 is ambiguous: it is the real target when the inherit flag is off, and also what an
// unknown target holds. Test source before relying on cost.
struct Target {
    const CostSource* source;  // null while the cost is not known
    uint32_t cost;
};

// The first match wins: flag off gives 0, then a nonzero absolute metric, then the route's cost
// once its node is in CostKnown. With the flag on, absolute metric 0 and a known route cost of 20,
// the target is 20; with absolute metric 5 it is 5, whatever the route says.
Target TargetOf(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.InheritIgpMetricFlag == 0) return {&kNoMetric, 0};
    if (tunnel.AbsoluteMetric != 0) return {&kAbsoluteMetric, tunnel.AbsoluteMetric};
    const TNQ_ROUTE_SUBS_NODE_S* route = TNQ_GetRouteSubsNode(DestinationOf(tunnel), ctx);
    if (route && route->SubState == RouteSubscriptionState::CostKnown) return {&kRouteCost, route->cost};
    return {};
}

// True whenever a target is known, even if the tunnel already has that cost; only
// TNQ_IsTnlCostValid compares the two.
bool TNQ_IsNeedUpdateCost(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const Target target = TargetOf(tunnel, ctx);
    if (target.source) TNQ_INFO(ctx, "%s", target.source->known);
    return target.source != nullptr;
}

bool TNQ_IsTnlCostValid(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const Target target = TargetOf(tunnel, ctx);
    // Without the test of source, a tunnel with MetricCost 0 that still waits for its route would
    // match the 0 of an unknown target and count as valid.
    if (!target.source || target.cost != tunnel.MetricCost) return false;
    TNQ_INFO(ctx, "%s", target.source->valid);
    return true;
}

// If the target is unknown by now, this stores 0, and the old cost does not survive.
void TNQ_UpdateTnlCost(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const Target target = TargetOf(tunnel, ctx);
    if (target.source) TNQ_INFO(ctx, "%s", target.source->taken);
    TNQ_INFO(ctx, "The old tnl cost is [0x%x],  the new tnl cost is [0x%x].", tunnel.MetricCost, target.cost);
    tunnel.MetricCost = target.cost;
}

// ---- Steps of the actions and the jobs ----

Result SendRouteRequest(Ipv4Addr destination, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return TNQ_SendSubscribeRouteMsgToRm4({.destination = destination, .maskLength = kHostMaskLength}, oper, ctx);
}

// Only the flag decides here, not the absolute metric, so a tunnel with both set is subscribed
// too, although its target stays the absolute metric.
void FollowInheritFlag(const TNQ_TUNNEL_CB_S& tunnel, const char* enabled, const char* disabled, TNQ_LOCAL_S& ctx) {
    if (tunnel.InheritIgpMetricFlag != 0) {
        TNQ_INFO(ctx, "%s", enabled);
        TNQ_ProcTnlCostSubscribe(tunnel, ctx);
    } else {
        TNQ_INFO(ctx, "%s", disabled);
        TNQ_ProcTnlCostUnSubscribe(tunnel, ctx);
    }
}

MetricReport UpdateCostIfKnown(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsNeedUpdateCost(tunnel, ctx)) return MetricReport::None;
    TNQ_INFO(ctx, "When proc add tnl in tnl metric fsm, directly report update cost.");
    return MetricReport::UpdateCost;
}

// The download goes out at once, without the wait for a cost, so None is returned: no cost step
// has to follow.
MetricReport SendWithoutCost(TNQ_TUNNEL_CB_S& tunnel, TnlmDownload download, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "When proc tnl down in tnl metric fsm, directly send update info to TNLM.");
    TNQ_ReliableSendTnlmDownloadTnl(tunnel, download, ctx);
    return MetricReport::None;
}

// Null for a tunnel that needs its route's cost.
const char* ReasonNotToSubscribe(const TNQ_TUNNEL_CB_S& tunnel) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_P2P)) return "No p2p, no need subscribe tnl cost.";
    if (!tunnel.IsUp()) return "No up, no need subscribe tnl cost.";
    if (tunnel.InheritIgpMetricFlag == 0) return "TE metric disable, no need subscribe tnl cost.";
    if (tunnel.AbsoluteMetric != 0) return "The absolute metric is valid,no need subscribe tnl cost.";
    return nullptr;
}

}  // namespace

// A route cost that is already known is taken at once, and the tunnel still follows the route: it may be
// announced up before it is itself, as the original of a group is through its members.
MetricReport TNQ_TnlMetricProcTnlAdd(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const MetricReport report = UpdateCostIfKnown(tunnel, ctx);
    // None means that the cost is unknown and must be asked for. A cost from the flag or the
    // absolute metric needs no route, so such a tunnel is not subscribed here.
    if (report == MetricReport::None || TargetOf(tunnel, ctx).source == &kRouteCost) {
        TNQ_ProcTnlCostSubscribe(tunnel, ctx);
    }
    return report;
}

MetricReport TNQ_TnlMetricProcTnlUp(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    FollowInheritFlag(tunnel, "when proc tnl up, The metric enable flag is enable.",
                      "when proc tnl up, The metric enable flag is disable.", ctx);
    // With a stored cost of 10, a target of 10 reports MetricUp, a target of 20 reports
    // UpdateCost, and an unknown target reports None, which leaves the tunnel waiting for the
    // route's cost.
    if (!TNQ_IsTnlCostValid(tunnel, ctx)) return UpdateCostIfKnown(tunnel, ctx);
    TNQ_INFO(ctx, "When proc tnl up in tnl metric fsm, directly report metric up.");
    return MetricReport::MetricUp;
}

MetricReport TNQ_TnlMetricProcTnlDown(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // While the flag is set, the tunnel keeps its place at the route node when it goes down, so a
    // cost that arrives meanwhile is there when it comes up again.
    FollowInheritFlag(tunnel, "when proc tnl down in tnl metric fsm, The metric enable flag is enable.",
                      "when proc tnl down in tnl metric fsm, The metric enable flag is disable.", ctx);
    return SendWithoutCost(tunnel, TnlmDownload::Update, ctx);
}

MetricReport TNQ_TnlMetricProcTnlDelete(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "when proc tnl delete, proc tnl cost unsubscribe.");
    // The flag is not consulted: unsubscribing a tunnel that holds no subscription returns TNQ_OK
    // and changes nothing.
    TNQ_ProcTnlCostUnSubscribe(tunnel, ctx);
    return SendWithoutCost(tunnel, TnlmDownload::Delete, ctx);
}

// The target is worked out afresh here and not carried over from the report that led to this step,
// so a change in between is taken into account.
MetricReport TNQ_TnlMetricProcUpdateTnlCost(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_UpdateTnlCost(tunnel, ctx);
    TNQ_INFO(ctx, "When proc update tnl cost in tnl metric fsm, directly report metric up.");
    return MetricReport::MetricUp;
}

MetricReport TNQ_TnlMetricProcMetricUp(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // A standby goes through the same steps and keeps its stored cost up to date, but sends
    // nothing to the tunnel agent.
    if (!TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "When proc metric up in tnl metric fsm, directly send tnl up to TNLM.");
        TNQ_ReliableSendTnlmDownloadTnl(tunnel, TnlmDownload::Update, ctx);
    }
    return MetricReport::None;
}

// May be called repeatedly for the same tunnel: an existing route node and tunnel node are reused,
// and a request goes out only while the route's state is None.
Result TNQ_ProcTnlCostSubscribe(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    const Ipv4Addr destination = DestinationOf(tunnel);
    TNQ_INFO(ctx, "TNQ start proc tnl cost subscribe, tunnel key(%s)", TunnelKeyText(key).c_str());

    TNQ_ROUTE_SUBS_NODE_S* route = TNQ_GetRouteSubsNode(destination, ctx);
    if (!route) {
        TNQ_INFO(ctx, "tnq can not find route subs node, create one.");
        route = TNQ_CreateRouteSubsNode(destination, ctx);
    }
    if (!TNQ_EXPECT(route)) {
        TNQ_ERROR(ctx, "Create route subs node failed.");
        return TNQ_ERR_FAILED;
    }
    // Read from the route's state and not from the node's existence, because a node can exist with
    // no request sent: when it was made while not master, or when the send failed.
    const bool subscribed = route->SubState != RouteSubscriptionState::None;
    if (subscribed) TNQ_INFO(ctx, "TNQ has subscribe the ruote cost before, [destination=0x%x]", destination);

    if (!TNQ_GetRouteSubsTnlNode(*route, key, ctx) && !TNQ_EXPECT(TNQ_CreateRouteSubsTnlNode(*route, key, ctx))) {
        TNQ_ERROR(ctx, "Create route subs tnl node failed.");
        // Only its last tunnel would ever remove it.
        if (route->tunnels.Empty()) TNQ_DeleteRouteSubsNode(*route, ctx);
        return TNQ_ERR_FAILED;
    }
    // Without mastership the nodes are still built, but the state stays None, so a later call as
    // master sends the request.
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;

    if (!subscribed) {
        TNQ_INFO(ctx, "TNQ start subscribe the ruote cost, [destination=0x%x]", destination);
        // The state moves on only after a successful send. After a failure it stays None, the
        // function still returns TNQ_OK, and the next subscribe for this destination tries again.
        if (SendRouteRequest(destination, TNQ_RMI_OPER_SUBSCRIBE, ctx) == TNQ_OK)
            route->SubState = RouteSubscriptionState::Sent;
    }
    TNQ_INFO(ctx, "TNQ proc tnl cost subscribe success");
    return TNQ_OK;
}

// A missing route node or tunnel node is no error, so callers need not know whether the tunnel was
// ever subscribed.
Result TNQ_ProcTnlCostUnSubscribe(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    TNQ_INFO(ctx, "TNQ start proc tnl cost unsubscribe, tunnel key(%s)", TunnelKeyText(key).c_str());
    TNQ_ROUTE_SUBS_NODE_S* route = TNQ_GetRouteSubsNode(DestinationOf(tunnel), ctx);
    if (!route) {
        TNQ_INFO(ctx, "when proc tnl cost unsubscribe, can not find route subs node.");
        return TNQ_OK;
    }
    if (!TNQ_GetRouteSubsTnlNode(*route, key, ctx)) {
        TNQ_INFO(ctx, "when proc tnl cost unsubscribe, can not find route subs tnl node.");
        return TNQ_OK;
    }

    TNQ_DeleteRouteSubsTnlNode(*route, key, ctx);
    // Other tunnels to the same egress still need the cost, so the route is given up only with its
    // last tunnel.
    if (route->tunnels.Empty()) {
        if (TNQ_IsMaster(ctx)) {
            TNQ_INFO(ctx, "TNQ start unsubscribe the ruote cost, [destination=0x%x]", route->destination);
            SendRouteRequest(route->destination, TNQ_RMI_OPER_UNSUBSCRIBE, ctx);
        }
        // Must come after the request, which reads the destination from this node.
        TNQ_DeleteRouteSubsNode(*route, ctx);
    }
    TNQ_INFO(ctx, "TNQ proc tnl cost unsubscribe success");
    return TNQ_OK;
}

Result TNQ_ProcUpdateTnlCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const Ipv4Addr destination = job.stJobKey.uiKey1;
    TNQ_INFO(ctx, "TNQ proc update tnl cost job. [destination = 0x%x]", destination);
    // Looked up again in each slice, since the last tunnel may have unsubscribed in between and
    // taken the node with it; then nothing is left to update.
    const TNQ_ROUTE_SUBS_NODE_S* route = TNQ_GetRouteSubsNode(destination, ctx);
    if (!route) {
        TNQ_INFO(ctx, "When proc update tnl cost job, can not find subs node.");
        return TNQ_JOB_DONE;
    }

    // A slice handles at most 500 tunnels and passes over at most 8 * 500 = 4000, so a long run of
    // skipped entries cannot hold it up.
    uint32_t quota = kTunnelsPerSlice, passes = kPassesPerQuota * kTunnelsPerSlice;
    const bool done = TNQ_WalkCountedWithin(
        route->tunnels, job.cursor.tunnel, quota, passes, [&](const TNQ_ROUTE_SUBS_TNL_NODE_S& node) {
            TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(node.key, ctx);
            if (!tunnel) {
                TNQ_INFO(ctx, "can not find tunnel.");
                // False marks the entry as passed over, so it does not use up the quota of tunnels
                // that are really updated.
                return false;
            }
            TNQ_INFO(ctx, "TNQ update tnl cost [tunnel key(%s), oldTnlCost = 0x%x, newTnlCost = 0x%x]",
                     TunnelKeyText(node.key).c_str(), tunnel->MetricCost, route->cost);
            // The cost is not written here: the event lets the state machine choose the action,
            // and a tunnel with an absolute metric keeps that as its target.
            TNQ_ScheduleTnlMetricFsm(ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_COST, *tunnel, ctx);
            return true;
        });
    if (!done) return TNQ_JOB_CONTINUE;
    TNQ_INFO(ctx, "TNQ proc update tnl cost job success. [destination = 0x%x]", destination);
    return TNQ_JOB_DONE;
}

// The route manager has restarted, and all subscriptions are gone.
Result TNQ_ProcSubscribeTnlCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ proc subscribe route cost job.");
    uint32_t quota = kTunnelsPerSlice, passes = kPassesPerQuota * kTunnelsPerSlice;
    const bool done =
        TNQ_WalkCountedWithin(ctx.tunnels.byKey, job.cursor.tunnel, quota, passes, [&](TNQ_TUNNEL_CB_S& tunnel) {
            if (const char* reason = ReasonNotToSubscribe(tunnel)) {
                TNQ_INFO(ctx, "%s", reason);
                // One that is down may still wait for the first cost, which its add asked for: it is announced only
                // once the cost is known, and the manager has forgotten the question.
                if (!tunnel.IsUp() && tunnel.Is(TNQ_TNNL_TYPE_P2P) && tunnel.InheritIgpMetricFlag != 0 &&
                    tunnel.AbsoluteMetric == 0) {
                    TNQ_ProcTnlCostSubscribe(tunnel, ctx);
                }
                return false;
            }
            // Past the reasons above, the tunnel is up and depends on its route. A cost of 0 means
            // that it has none yet, so it goes through the state machine's up event instead of a
            // bare subscription.
            if (tunnel.MetricCost == 0) {
                TNQ_ScheduleTnlMetricFsm(ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_UP, tunnel, ctx);
            } else {
                // It stays announced with its old cost until the answer comes.
                TNQ_INFO(ctx, "The metric is valid, subscribe tnl cost.");
                TNQ_ProcTnlCostSubscribe(tunnel, ctx);
            }
            return true;
        });
    if (!done) return TNQ_JOB_CONTINUE;
    TNQ_INFO(ctx, "TNQ proc subscribe route cost success.");
    return TNQ_JOB_DONE;
}

// Puts every tunnel with the inherit flag at its route node, whatever its type, state or absolute
// metric. Run as master, it also sends the requests for nodes whose state is still None; tunnels
// already listed are not added twice.
Result TNQ_ProcSubscribeRouteCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    uint32_t quota = kTunnelsPerSlice;
    const bool done = TNQ_WalkSlice(ctx.tunnels.byKey, job.cursor.tunnel, quota, [&](const TNQ_TUNNEL_CB_S& tunnel) {
        if (tunnel.InheritIgpMetricFlag != 0) TNQ_ProcTnlCostSubscribe(tunnel, ctx);
    });
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}
