#include "sim/soak/tunnel_change_workload.h"

#include <algorithm>
#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which TEM changes each of these: ten times or so in a run of 300 LSPs.
constexpr uint32_t kPerMilleBfdKind = 12;
constexpr uint32_t kPerMilleOamServiceType = 12;
constexpr uint32_t kPerMilleReverse = 12;
constexpr uint32_t kPerMilleStId = 10;
// Of every thousand, those beside which TEM brings a GMPLS tunnel up over the LSP that RSVP connected for it, so
// that its UNI binding tells the LSP's bandwidth: the other actions take a tunnel down about as often.
constexpr uint32_t kPerMilleGmplsUp = 30;
// Of the StIds that move, those that another tunnel takes, which gives its own to the first.
constexpr uint32_t kPercentSwapped = 50;
// Of the changes of a reverse tunnel, those that name another one, and those that name none.
constexpr uint32_t kPercentOtherReverse = 60;
constexpr uint32_t kPercentNoReverse = 15;
// The far end's tunnels end here: the ingress of the workload's egress LSPs, whose ids they take.
constexpr Ipv4Addr kFarIngress = 0x02020202;
constexpr uint32_t kKeysPerTunnel = 6;

bool IsPlain(const Tunnel& tunnel) {
    return tunnel.code == AnswerCode::Success && tunnel.key.type == TunnelKeyType::P2p && !IsSegmentRouted(tunnel);
}
bool IsSrTe(const Tunnel& tunnel) {
    return tunnel.code == AnswerCode::Success && (tunnel.type & TNQ_TNNL_TYPE_SRTE) != 0;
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
    if (bfd_.Below(1000) < kPerMilleBfdKind) ChangeBfdKind();
    if (oam_.Below(1000) < kPerMilleOamServiceType) ChangeOamServiceType();
    if (reverse_.Below(1000) < kPerMilleReverse) ChangeReverseTunnel();
    if (stIds_.Below(1000) < kPerMilleStId) MoveStId();
    if (gmpls_.Below(1000) < kPerMilleGmplsUp) BringGmplsTunnelUp();
}

// An SR-TE tunnel's one-arm session takes its reverse binding SID.
void TunnelChangeWorkload::ChangeBfdKind() {
    std::vector<Tunnel> tunnels = TunnelsOf(router_.tem, IsPlain);
    for (Tunnel& tunnel : TunnelsOf(router_.tem, IsSrTe)) tunnels.push_back(std::move(tunnel));
    if (tunnels.empty()) return;
    Tunnel tunnel = tunnels[bfd_.Below(tunnels.size())];
    constexpr std::pair<uint8_t, uint8_t> kKinds[] = {{0, 0}, {1, 0}, {0, 1}};  // {one-arm, seamless}
    const auto [oneArm, sem] = kKinds[bfd_.Below(std::size(kKinds))];
    BfdTimers timers{.oneArm = oneArm, .sem = sem};
    tunnel.tunnelBfd = timers;
    tunnel.bfdForTunnel = bfd_.Percent(50) ? kBfdSession : kBfdSession | kBfdSubscription;
    Note("the BFD of tunnel " + std::to_string(tunnel.stId) + " to " +
         (oneArm ? "one-arm"
          : sem  ? "seamless"
                 : "ordinary"));
    router_.tem.Update(tunnel);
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

// The reverse tunnel is one whose LSPs end here, as the workload's egress LSPs do; it may name one or both of
// them, or none.
void TunnelChangeWorkload::ChangeReverseTunnel() {
    const std::vector<Tunnel> tunnels =
        TunnelsOf(router_.tem, [](const Tunnel& tunnel) { return IsPlain(tunnel) && !tunnel.outLayer; });
    if (tunnels.empty()) return;
    Tunnel tunnel = tunnels[reverse_.Below(tunnels.size())];
    Tunnel::Reverse reverse = tunnel.reverse.value_or(Tunnel::Reverse{});
    const uint32_t draw = reverse_.Below(100);
    if (!tunnel.reverse || draw < kPercentOtherReverse) {
        const uint32_t id = 1 + reverse_.Below(1 + mostLsps_ / kKeysPerTunnel);
        reverse.key =
            MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, static_cast<uint16_t>(id), kFarIngress + (id >> 16));
    }
    // A reverse tunnel pairs with one tunnel only: TEM names none that another tunnel of its has.
    const bool taken = std::ranges::any_of(router_.tem.Tunnels(), [&](const auto& other) {
        return !(other.first == tunnel.key) && other.second.reverse && other.second.reverse->key == reverse.key;
    });
    if (taken) return;
    reverse.lsps.clear();
    if (draw >= kPercentOtherReverse + kPercentNoReverse || draw < kPercentOtherReverse) {
        reverse.lsps.emplace_back(1, ReverseLspRole::Primary);
        if (reverse_.Percent(50)) reverse.lsps.emplace_back(2, ReverseLspRole::HotStandby);
    }
    Note("the reverse tunnel of tunnel " + std::to_string(tunnel.stId) + " to " + std::to_string(reverse.key.tunnelId) +
         " with " + std::to_string(reverse.lsps.size()) + " LSPs");
    tunnel.reverse = std::move(reverse);
    router_.tem.Update(tunnel);
}

// Only tunnels that nothing else names by their StId: no static LSP bound or named in a slot, no egress OAM's
// backward tunnel. The directions that leave by a tunnel of an outer layer name it by its StId, and keep the old one.
void TunnelChangeWorkload::MoveStId() {
    TemClient& tem = router_.tem;
    std::set<uint32_t> named;
    for (const auto& [lspNameId, binding] : tem.SlspBindings()) named.insert(binding.tnlNameId);
    for (const auto& [key, egress] : tem.EgressOams()) named.insert(egress.oam.backwardStId);
    std::vector<Tunnel> tunnels;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (IsPlain(tunnel) && tunnel.staticLspNameId == 0 && tunnel.stId != 0 && !named.contains(tunnel.stId)) {
            tunnels.push_back(tunnel);
        }
    }
    if (tunnels.empty()) return;
    Tunnel tunnel = tunnels[stIds_.Below(tunnels.size())];
    const uint32_t stId = tunnel.stId;
    if (tunnels.size() < 2 || !stIds_.Percent(kPercentSwapped)) {
        tunnel.stId = tem.NewStId();
        Note("the StId of tunnel " + std::to_string(stId) + " to " + std::to_string(tunnel.stId));
        return tem.Update(tunnel);
    }
    // The other takes the StId first, as when TEM gives it to a tunnel before it renames the one that had it.
    Tunnel other = tunnels[stIds_.Below(tunnels.size())];
    if (other.key == tunnel.key) return;
    tunnel.stId = other.stId;
    other.stId = stId;
    Note("the StIds of tunnels " + std::to_string(stId) + " and " + std::to_string(tunnel.stId) + " over");
    tem.Update(other);
    tem.Update(tunnel);
}

// A tunnel that is down, or up over another LSP, and an LSP of it that RSVP has reserved and connected.
void TunnelChangeWorkload::BringGmplsTunnelUp() {
    std::vector<std::pair<Tunnel, uint16_t>> fits;
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        for (const auto& [key, lsp] : rsvp->GmplsLsps()) {
            if (lsp.reserveCode != AnswerCode::Success || lsp.connectCode != AnswerCode::Success) continue;
            const auto listed = router_.tem.Tunnels().find(GmplsTunnel(key.tunnelId).key);
            if (listed == router_.tem.Tunnels().end() || listed->second.code != AnswerCode::Success) continue;
            const Tunnel& tunnel = listed->second;
            if (!tunnel.up || tunnel.lspIds[TNQ_SLOT_PRIMARY] != key.lspId) fits.emplace_back(tunnel, key.lspId);
        }
    }
    if (fits.empty()) return;
    const auto& [tunnel, lspId] = fits[gmpls_.Below(fits.size())];
    Note("the GMPLS tunnel " + std::to_string(tunnel.key.tunnelId) + " to up over its LSP " + std::to_string(lspId));
    router_.tem.Update(tunnel.Up(lspId));
}

}  // namespace sim
