/*
 * One draw per action decides whether an agent subscribes, cancels or does nothing. Both paths
 * rebuild the set of grouped FtIds from TEM's current memberships, so no list is kept between
 * actions. They return without sending when there is nothing to choose from.
 */
#include "sim/soak/group_subscription_workload.h"

#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which an agent subscribes, and those beside which it cancels.
constexpr uint32_t kPerMilleSubscribed = 15;
constexpr uint32_t kPerMilleUnsubscribed = 5;

}  // namespace

// GFD's 30 percent is drawn only once it has started; until then no draw is spent and SLA is
// picked.
OamClient& GroupSubscriptionWorkload::PickAgent() {
    return router_.IsStarted(router_.gfd) && random_.Percent(30) ? router_.gfd : router_.sla;
}

// Being a set, it counts an original shared by several memberships once.
std::set<uint32_t> GroupSubscriptionWorkload::GroupedFtIds() const {
    std::set<uint32_t> ftIds;
    for (const auto& [pair, member] : router_.tem.Members()) {
        ftIds.insert(member.originalFtId);
        ftIds.insert(member.splitFtId);
    }
    return ftIds;
}

void GroupSubscriptionWorkload::Act() {
    // 0 to 14 subscribes, 15 to 19 cancels, 20 to 999 does nothing.
    const uint32_t draw = random_.Below(1000);
    if (draw < kPerMilleSubscribed) return Subscribe();
    if (draw < kPerMilleSubscribed + kPerMilleUnsubscribed) Unsubscribe();
}

void GroupSubscriptionWorkload::Subscribe() {
    const std::set<uint32_t> grouped = GroupedFtIds();
    if (grouped.empty()) return;
    // The agent may already be subscribed to this FtId.
    const uint32_t ftId = *std::next(grouped.begin(), random_.Below(grouped.size()));
    OamClient& agent = PickAgent();
    if (trace_) *trace_ << "   " << agent.name << " subscribes to the LSP of grouped FtId " << ftId << '\n';
    agent.SubscribeByFtId(ftId);
}

void GroupSubscriptionWorkload::Unsubscribe() {
    OamClient& agent = PickAgent();
    const std::set<uint32_t> grouped = GroupedFtIds();
    std::vector<uint32_t> subscribed;
    for (const auto& [ftId, view] : agent.byFtId) {
        // Subscriptions whose FtId has left every membership are passed over.
        if (grouped.contains(ftId)) subscribed.push_back(ftId);
    }
    if (subscribed.empty()) return;
    const uint32_t ftId = subscribed[random_.Below(subscribed.size())];
    if (trace_) *trace_ << "   " << agent.name << " cancels its subscription to FtId " << ftId << '\n';
    agent.UnsubscribeByFtId(ftId);
}

}  // namespace sim
