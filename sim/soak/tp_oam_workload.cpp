#include "sim/soak/tp_oam_workload.h"

#include <iterator>
#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which a state changes, and those beside which GTPOAM collects.
constexpr uint32_t kPerMilleChanged = 30;
constexpr uint32_t kPerMilleCollected = 5;
// Of every thousand actions, those beside which a tunnel's link alarm changes; of those, the alarms cleared.
constexpr uint32_t kPerMilleAlarmed = 25;
constexpr uint32_t kPercentCleared = 30;
// The alarm bits that a tunnel's far end raises, RDI among them, which TNQ keeps only when it may be sent.
constexpr uint32_t kAlarmBits[] = {
    gfdi::ALARM_MISMATCH_2,     gfdi::ALARM_MISMATCH_4,     gfdi::ALARM_RDI,
    gfdi::ALARM_MISMATCH_20000, gfdi::ALARM_MISMATCH_40000, gfdi::ALARM_RDI | gfdi::ALARM_MISMATCH_2};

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
    if (alarms_.Below(1000) < kPerMilleAlarmed) ChangeTunnelAlarm();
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

// A raised alarm comes with the tunnel down, a cleared one with it up.
void TpOamWorkload::ChangeTunnelAlarm() {
    TpOamAgent& agent = router_.tpOamAgent;
    std::vector<FaultAgent::SubscriptionKey> tunnels;
    for (const auto& [key, value] : agent.subscriptions) {
        if (key.first == gfdi::TLV_GFDI_TYPE_TUNNEL || key.first == gfdi::TLV_GFDI_TYPE_TUNNEL_IPV6) {
            tunnels.push_back(key);
        }
    }
    if (tunnels.empty()) return;
    const FaultAgent::SubscriptionKey& key = tunnels[alarms_.Below(tunnels.size())];
    FaultAgent::LinkAlarm alarm;
    const bool cleared = alarms_.Percent(kPercentCleared);
    if (!cleared) {
        alarm = {.alarmType = kAlarmBits[alarms_.Below(std::size(kAlarmBits))],
                 .rdiEnable = static_cast<uint8_t>(alarms_.Percent(50)),
                 .feNodeId = 1 + alarms_.Below(0xFFFF)};
    }
    if (trace_) {
        *trace_ << "   GTPOAM tells TLV " << key.first << " of";
        for (const uint8_t byte : key.second) *trace_ << ' ' << std::hex << unsigned{byte} << std::dec;
        if (cleared) {
            *trace_ << " up, its link alarm cleared\n";
        } else {
            *trace_ << " down, link alarm 0x" << std::hex << alarm.alarmType << std::dec << " from node "
                    << alarm.feNodeId << (alarm.rdiEnable ? ", RDI enabled\n" : "\n");
        }
    }
    agent.NotifyTunnelAlarm(key, cleared ? gfdi::WireState::Up : gfdi::WireState::Down, alarm);
}

}  // namespace sim
