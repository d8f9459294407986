// TEM's segment-routed objects in the workload. Their tunnels have ids of their own, above those of the
// RSVP-TE tunnels, and the same key always asks for the same stack.
#include "sim/soak/workload.h"

namespace sim {
namespace {

constexpr uint32_t kFirstSrTunnel = 40'001;
constexpr uint16_t kSrLspsPerTunnel = 3;
constexpr uint32_t kFirstBindingSid = 20'000;
constexpr uint32_t kWithoutBindingSidEvery = 4;
// Of two tunnels that claim one binding SID, the second waits for it. A third claim would take the
// second one's place, as the component keeps one waiting claim a value.
constexpr uint32_t kTunnelsPerBindingSid = 2;
// TEM's own stick labels and the labels of the stacks lie below those that the label agent gives.
constexpr uint32_t kFirstOwnStickLabel = 17'000;
constexpr uint32_t kFirstStackLabel = 18'000;
constexpr uint32_t kPercentOwnStickLabel = 30;

uint32_t SrTunnels(uint32_t mostLsps) { return 6 + mostLsps / 50; }
uint32_t StickLabels(uint32_t mostLsps) { return 6 + mostLsps / 50; }

enum class SrKind { SrTe, SrTeIpv6, Srv6 };

SrKind KindOf(uint32_t n) { return SrKind(n % 3); }

bool HasBindingSid(uint32_t n) {
    return KindOf(n) != SrKind::Srv6 && n % kWithoutBindingSidEvery != kWithoutBindingSidEvery - 1;
}

// Those tunnels that have one take the binding SIDs in turn, each binding SID twice.
uint32_t BindingSidOf(uint32_t n) {
    uint32_t before = 0;
    for (uint32_t other = 0; other < n; ++other) before += HasBindingSid(other);
    return kFirstBindingSid + before / kTunnelsPerBindingSid;
}

Ipv6Ends EndsOf(uint32_t n) {
    Ipv6Ends ends{Ipv6Addr{0x20, 0x01, 0x0d, 0xb8, 1}, Ipv6Addr{0x20, 0x01, 0x0d, 0xb8, 2}};
    ends.egress[15] = static_cast<uint8_t>(n);
    return ends;
}

// The n-th one counts from 0.
Tunnel SrTunnel(uint32_t n) {
    Tunnel tunnel = P2pTunnel(kFirstSrTunnel + n);
    const uint16_t id = tunnel.key.tunnelId;
    switch (KindOf(n)) {
        case SrKind::SrTe: tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE; break;
        case SrKind::SrTeIpv6:
            tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, id, EndsOf(n));
            tunnel.type = TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRTE;
            break;
        case SrKind::Srv6:
            tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, id, EndsOf(n));
            tunnel.type = TNQ_TNNL_TYPE_SRH;
            return tunnel;
    }
    if (!HasBindingSid(n)) return tunnel;
    const uint32_t sid = BindingSidOf(n);
    tunnel.moreTlvs = Compose([&](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_TNL_BINDINGSID_INFO, tnqi::BindingSidInfo{sid, sid + 1'000});
    });
    return tunnel;
}

TNQ_LSP_KEY_S SrLspKeyOf(const TNQ_TUNNEL_KEY_S& tunnel, uint16_t lspId) {
    switch (tunnel.type) {
        case TunnelKeyType::Ipv6: return MakeIpv6LspKey(LspKeyType::Ipv6, tunnel.tunnelId, lspId, tunnel.ipv6);
        case TunnelKeyType::Srh: return MakeIpv6LspKey(LspKeyType::Srh, tunnel.tunnelId, lspId, tunnel.ipv6);
        default:
            return MakeLspKey(LspKeyType::P2p, tunnel.tunnelId, lspId,
                              {tunnel.ipv4.egress, tunnel.ipv4.extTunnelId, tunnel.ipv4.extTunnelId, 0});
    }
}

std::vector<uint32_t> StackOf(uint32_t n, uint32_t count) {
    std::vector<uint32_t> labels;
    for (uint32_t i = 0; i < count; ++i) labels.push_back(kFirstStackLabel + 10 * n + i);
    return labels;
}

template <class Map>
std::optional<typename Map::key_type> PickKey(const Map& map, Random& random,
                                              bool (*fits)(const typename Map::mapped_type&)) {
    std::vector<typename Map::key_type> keys;
    for (const auto& [key, value] : map) {
        if (fits(value)) keys.push_back(key);
    }
    if (keys.empty()) return std::nullopt;
    return keys[random.Below(keys.size())];
}

}  // namespace

std::optional<Tunnel> Workload::PickSrTunnel() {
    std::vector<Tunnel> tunnels;
    for (const auto& [key, tunnel] : tem_.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && IsSegmentRouted(tunnel)) tunnels.push_back(tunnel);
    }
    if (tunnels.empty()) return std::nullopt;
    return tunnels[random_.Below(tunnels.size())];
}

void Workload::AddSrTunnel() {
    const Tunnel tunnel = SrTunnel(random_.Below(SrTunnels(mostLsps_)));
    if (!tem_.Tunnels().contains(tunnel.key)) tem_.AskToAdd(tunnel);
}

void Workload::DeleteSrTunnel() {
    const std::optional<Tunnel> tunnel = PickSrTunnel();
    if (!tunnel) return;
    // TEM may name an SR-TE tunnel's LSPs first, or leave them to go with it.
    if (random_.Percent(50)) {
        for (const auto& [key, lsp] : TemClient::SrLspMap(tem_.SrLsps())) {
            if (IsOfTunnel(key, tunnel->key)) tem_.DeleteSrLsp(key);
        }
    }
    tem_.Delete(*tunnel);
}

void Workload::AddSrLsp() {
    const std::optional<Tunnel> tunnel = PickSrTunnel();
    if (!tunnel) return;
    const uint16_t lspId = 1 + random_.Below(kSrLspsPerTunnel);
    SrLsp lsp{.key = SrLspKeyOf(tunnel->key, lspId)};
    if (tem_.SrLsps().contains(lsp.key)) return;
    const uint32_t n = tunnel->key.tunnelId - kFirstSrTunnel;
    if (lsp.IsSrv6()) {
        lsp.sids = 1 + (n + lspId) % 3;
    } else {
        lsp.labels = StackOf(n * kSrLspsPerTunnel + lspId, 1 + (n + lspId) % 3);
    }
    tem_.AddSrLsp(lsp);
}

void Workload::DeleteSrLsp() {
    const auto key = PickKey(tem_.SrLsps(), random_, [](const SrLsp&) { return true; });
    if (key) tem_.DeleteSrLsp(*key);
}

void Workload::DownSrTeLsp() {
    const auto key = PickKey(tem_.SrLsps(), random_, [](const SrLsp& lsp) {
        return !lsp.IsSrv6() && !lsp.down && lsp.code == AnswerCode::Success;
    });
    if (key) tem_.DownSrTeLsp(*key);
}

void Workload::AddStickLabel() {
    const uint32_t plspId = 1 + random_.Below(StickLabels(mostLsps_));
    if (tem_.StickLabels().contains(plspId)) return;
    StickLabel stick{.plspId = plspId};
    if (random_.Percent(kPercentOwnStickLabel)) stick.label = kFirstOwnStickLabel + plspId;
    stick.labels = StackOf(1000 + plspId, 1 + plspId % 3);
    tem_.AddStickLabel(stick);
}

void Workload::DeleteStickLabel() {
    const auto plspId = PickKey(tem_.StickLabels(), random_, [](const StickLabel&) { return true; });
    if (plspId) tem_.DeleteStickLabel(*plspId, random_.Percent(30));
}

bool Workload::EngineHolds(const SrLsp& lsp) const {
    return std::ranges::any_of(router_.engine.tables.labelStacks.All(), [&](const fesi::SrTeLabelStack& stack) {
        return std::ranges::equal(std::span(stack.labels).first(std::min<size_t>(stack.ucLabelNum, 11)), lsp.labels,
                                  [](be32 label, uint32_t wanted) { return label == wanted; });
    });
}

size_t Workload::RepeatDownSrTeDeletes() {
    // Those named again at the call before join the earlier ones; those of this call are named again here.
    for (SrLsp& lsp : std::exchange(downLetGo_, {})) downLetGoBefore_.insert_or_assign(lsp.key, std::move(lsp));
    size_t stillHeld = 0;
    for (const SrLsp& lsp : tem_.TakeDeletedWhileDown()) {
        downLetGo_.push_back(lsp);
        if (tem_.SrLsps().contains(lsp.key)) continue;
        stillHeld += EngineHolds(lsp);
        tem_.DeleteSrLsp(lsp.key);
    }
    return stillHeld;
}

size_t Workload::RepeatEarlierDownSrTeDeletes() {
    size_t held = 0;
    for (const auto& [key, lsp] : downLetGoBefore_) {
        if (tem_.SrLsps().contains(key) ||
            std::ranges::any_of(downLetGo_, [&](const SrLsp& repeated) { return repeated.key == key; })) {
            continue;
        }
        held += EngineHolds(lsp);
        tem_.DeleteSrLsp(key);
    }
    return held;
}

// What the component refused, or could find no label for, it does not hold.
size_t Workload::ReactToSrRefusals() {
    std::vector<TNQ_LSP_KEY_S> lsps;
    for (const auto& [key, lsp] : tem_.SrLsps()) {
        if (IsRefused(lsp.code)) lsps.push_back(key);
    }
    for (const TNQ_LSP_KEY_S& key : lsps) tem_.ForgetSrLsp(key);
    std::vector<uint32_t> sticks;
    for (const auto& [plspId, stick] : tem_.StickLabels()) {
        if (stick.refused || IsRefused(stick.code)) sticks.push_back(plspId);
    }
    for (uint32_t plspId : sticks) tem_.ForgetStickLabel(plspId);
    return lsps.size() + sticks.size();
}

}  // namespace sim
