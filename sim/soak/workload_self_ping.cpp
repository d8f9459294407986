// TEM's checks of its LSPs' data plane: it starts self-ping on an ingress LSP that is up, mostly for a few
// seconds, and stops it again now and then.
#include "sim/soak/workload.h"

namespace sim {
namespace {

constexpr uint32_t kLongestCheck = 10;  // seconds

bool IsPointToPointIngress(const Lsp& lsp) { return lsp.key.type == LspKeyType::P2p && lsp.role == NodeRole::Ingress; }

}  // namespace

void Workload::StartSelfPing() {
    const std::optional<Lsp> lsp = PickLsp(IsPointToPointIngress);
    // TEM asks again only after a stop: a repeated start does nothing.
    const auto& views = tem_.SelfPings();
    if (!lsp || (views.contains(lsp->key) && views.at(lsp->key).capability == 1)) return;
    const uint32_t duration = random_.Percent(5) ? 0 : 1 + random_.Below(kLongestCheck);
    tem_.SelfPing(lsp->key, 1, duration);
}

void Workload::StopSelfPing() {
    std::vector<TNQ_LSP_KEY_S> checked;
    for (const auto& [key, view] : tem_.SelfPings()) {
        if (view.capability == 1) checked.push_back(key);
    }
    if (checked.empty()) return;
    tem_.SelfPing(checked[random_.Below(checked.size())], 0);
}

}  // namespace sim
