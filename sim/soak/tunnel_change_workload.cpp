#include "sim/soak/tunnel_change_workload.h"

#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which TEM changes each of these: ten times or so in a run of 300 LSPs.
constexpr uint32_t kPerMilleOamServiceType = 12;

bool IsPlain(const Tunnel& tunnel) {
    return tunnel.code == AnswerCode::Success && tunnel.key.type == TunnelKeyType::P2p && !IsSegmentRouted(tunnel);
}

std::vector<Tunnel> TunnelsOf(const TemClient& tem, bool (*fits)(const Tunnel&)) {
    std::vector<Tunnel> tunnels;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (fits(tunnel)) tunnels.push_back(tunnel);
    }
    return tunnels;
}

}  // namespace

void TunnelChangeWorkload::Note(const std::string& what) const {
    if (trace_) *trace_ << "   TEM changes " << what << '\n';
}

void TunnelChangeWorkload::Act() {
    if (oam_.Below(1000) < kPerMilleOamServiceType) ChangeOamServiceType();
}

void TunnelChangeWorkload::ChangeOamServiceType() {
    const std::vector<Tunnel> tunnels =
        TunnelsOf(router_.tem, [](const Tunnel& tunnel) { return IsPlain(tunnel) && tunnel.oam.has_value(); });
    if (tunnels.empty()) return;
    Tunnel tunnel = tunnels[oam_.Below(tunnels.size())];
    tunnel.oam->serviceType = static_cast<uint8_t>(oam_.Below(3));
    Note("the OAM service type of tunnel " + std::to_string(tunnel.stId) + " to " +
         std::to_string(tunnel.oam->serviceType));
    router_.tem.Update(tunnel);
}

}  // namespace sim
