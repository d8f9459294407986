/*
 * Each call of Act sends at most one request: a subscription drawn from TEM's present tunnels, or
 * a cancellation drawn from the picked agent's own byFtId.
 */
#include "sim/soak/static_subscription_workload.h"

#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which an agent subscribes, and those beside which it cancels.
constexpr uint32_t kPerMilleSubscribed = 15;
constexpr uint32_t kPerMilleUnsubscribed = 5;

}  // namespace

// Until GFD has started, the 30 percent draw is not made at all, so its start shifts this stream's
// later draws.
OamClient& StaticSubscriptionWorkload::PickAgent() {
    return router_.IsStarted(router_.gfd) && random_.Percent(30) ? router_.gfd : router_.sla;
}

// One draw decides: 0 to 14 subscribes, 15 to 19 cancels, 20 to 999 does nothing.
void StaticSubscriptionWorkload::Act() {
    const uint32_t draw = random_.Below(1000);
    if (draw < kPerMilleSubscribed) return Subscribe();
    if (draw < kPerMilleSubscribed + kPerMilleUnsubscribed) Unsubscribe();
}

void StaticSubscriptionWorkload::Subscribe() {
    std::vector<uint32_t> ftIds;
    for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
        // FtIds already subscribed to are not left out, so an agent may subscribe to one again.
        if (tunnel.code == AnswerCode::Success && tunnel.staticLspNameId != 0) ftIds.push_back(tunnel.ftId);
    }
    if (ftIds.empty()) return;
    const uint32_t ftId = ftIds[random_.Below(ftIds.size())];
    OamClient& agent = PickAgent();
    if (trace_) *trace_ << "   " << agent.name << " subscribes to the static LSP of FtId " << ftId << '\n';
    agent.SubscribeByFtId(ftId);
}

void StaticSubscriptionWorkload::Unsubscribe() {
    OamClient& agent = PickAgent();
    // The other agent is not tried instead.
    if (agent.byFtId.empty()) return;
    const uint32_t ftId = std::next(agent.byFtId.begin(), random_.Below(agent.byFtId.size()))->first;
    if (trace_) *trace_ << "   " << agent.name << " cancels its subscription to FtId " << ftId << '\n';
    agent.UnsubscribeByFtId(ftId);
}

}  // namespace sim
