/*
 * Turns one draw per action into at most one request. Subscriptions and MTU changes start from a
 * fresh list of connected branches gathered from every RSVP instance, while cancellations start
 * from the subscriptions that the SLA client itself holds. Between actions the workload keeps
 * nothing but its random stream, so it needs no update when LSPs come or go.
 */
#include "sim/soak/branch_subscription_workload.h"

#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which each of these comes: some ten subscriptions in a run of 300 LSPs,
// and a dozen new MTUs.
constexpr uint32_t kPerMilleSubscribed = 15;
constexpr uint32_t kPerMilleUnsubscribed = 4;
constexpr uint32_t kPerMilleMtu = 20;

bool IsConnectedBranch(const Lsp& lsp) {
    return lsp.key.type == LspKeyType::P2mp && lsp.code == AnswerCode::Success && lsp.HasOut();
}

std::vector<std::pair<RsvpClient*, Lsp>> ConnectedBranches(Router& router) {
    std::vector<std::pair<RsvpClient*, Lsp>> branches;
    for (RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (IsConnectedBranch(lsp)) branches.emplace_back(rsvp, lsp);
        }
    }
    return branches;
}

}  // namespace

// The shares are stacked on one draw: 0 to 14 subscribes, 15 to 18 cancels, 19 to 38 changes an
// MTU, and from 39 nothing happens.
void BranchSubscriptionWorkload::Act() {
    const uint32_t draw = random_.Below(1000);
    if (draw < kPerMilleSubscribed) return Subscribe();
    if (draw < kPerMilleSubscribed + kPerMilleUnsubscribed) return Unsubscribe();
    if (draw < kPerMilleSubscribed + kPerMilleUnsubscribed + kPerMilleMtu) ChangeMtu();
}

void BranchSubscriptionWorkload::Subscribe() {
    const auto branches = ConnectedBranches(router_);
    if (branches.empty()) return;
    // LSPs that share a key are listed separately, so such a key is drawn more often, and it may
    // be subscribed already.
    const TNQ_LSP_KEY_S& key = branches[random_.Below(branches.size())].second.key;
    if (trace_) *trace_ << "   sla subscribes to the branches of P2MP LSP " << key.tunnelId << '/' << key.lspId << '\n';
    router_.sla.SubscribeBranches(key);
}

void BranchSubscriptionWorkload::Unsubscribe() {
    OamClient& agent = router_.sla;
    if (agent.branches.empty()) return;
    // A copy of the key, which stays valid whatever the call does to the map.
    const TNQ_LSP_KEY_S key = std::next(agent.branches.begin(), random_.Below(agent.branches.size()))->first;
    if (trace_) *trace_ << "   sla cancels its subscription to P2MP LSP " << key.tunnelId << '/' << key.lspId << '\n';
    agent.UnsubscribeBranches(key);
}

void BranchSubscriptionWorkload::ChangeMtu() {
    const auto branches = ConnectedBranches(router_);
    if (branches.empty()) return;
    auto [rsvp, lsp] = branches[random_.Below(branches.size())];
    // 1400, 1450 or 1500, possibly the value it already has. This alters a copy; only Update hands
    // it to the client.
    lsp.mtu = 1400 + 50 * random_.Below(3);
    if (trace_) {
        *trace_ << "   " << rsvp->name << " gives the branch of P2MP LSP " << lsp.key.tunnelId << '/' << lsp.key.lspId
                << " by interface " << lsp.outIfIndex << " the MTU " << lsp.mtu << '\n';
    }
    rsvp->Update(lsp);
}

}  // namespace sim
