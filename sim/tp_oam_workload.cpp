#include "sim/tp_oam_workload.h"

#include <iterator>
#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which a state changes, and those beside which GTPOAM collects.
constexpr uint32_t kPerMilleChanged = 30;
constexpr uint32_t kPerMilleCollected = 5;

// The objects whose OAM state GTPOAM tells: tunnels by their name index, egress OAMs by their trail trace or their
// static CR-LSP's name. A ring's span has its alarms drawn with the rings.
bool IsWatchedObject(uint16_t tlvType) {
    return tlvType == gfdi::TLV_GFDI_TYPE_TUNNEL || tlvType == gfdi::TLV_GFDI_TYPE_TUNNEL_IPV6 ||
           tlvType == gfdi::TLV_GFDI_TYPE_TELSP_EGRESS || tlvType == gfdi::TLV_GFDI_TYPE_TELSP_EGRESS_IPV6 ||
           tlvType == gfdi::TLV_GFDI_TYPE_SLSP;
}

const char* StateName(gfdi::WireState state) {
    switch (state) {
        case gfdi::WireState::Up: return "up";
        case gfdi::WireState::Down: return "down";
        default: return "unknown";
    }
}

}  // namespace

void TpOamWorkload::Act() {
    const uint32_t draw = random_.Below(1000);
    if (draw < kPerMilleChanged) return ChangeState();
    if (draw < kPerMilleChanged + kPerMilleCollected) {
        if (trace_) *trace_ << "   GTPOAM collects\n";
        router_.tpOamAgent.Collect();
    }
}

void TpOamWorkload::ChangeState() {
    TpOamAgent& agent = router_.tpOamAgent;
    std::vector<FaultAgent::SubscriptionKey> watched;
    for (const auto& [key, value] : agent.subscriptions) {
        if (IsWatchedObject(key.first)) watched.push_back(key);
    }
    if (watched.empty()) return;
    const FaultAgent::SubscriptionKey& key = watched[random_.Below(watched.size())];
    constexpr gfdi::WireState kStates[] = {gfdi::WireState::Up, gfdi::WireState::Down, gfdi::WireState::Unknown};
    const gfdi::WireState state = kStates[random_.Below(std::size(kStates))];
    if (trace_) {
        *trace_ << "   GTPOAM tells TLV " << key.first << " of";
        for (const uint8_t byte : key.second) *trace_ << ' ' << std::hex << unsigned{byte} << std::dec;
        *trace_ << ' ' << StateName(state) << '\n';
    }
    agent.NotifyLatestState(key, state);
}

}  // namespace sim
