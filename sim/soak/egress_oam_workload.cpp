#include "sim/soak/egress_oam_workload.h"

#include <iterator>
#include <vector>

#include "sim/soak/static_workload.h"

namespace sim {
namespace {

// Of every hundred actions, those beside which TEM names an egress OAM, and those beside which it deletes one.
constexpr uint32_t kPercentUpdated = 3;
constexpr uint32_t kPercentDeleted = 1;
constexpr uint32_t kPercentForgotten = 30;
// The tunnels are those of the RSVP LSPs that end here, and a few of IPv6 ingresses.
constexpr uint16_t kTunnels = 8;
constexpr Ipv4Addr kIngress = 0x02020202;
constexpr uint16_t kIpv6Tunnels = 3;
// The backward tunnels that TEM may yet add are among its first ones.
constexpr uint32_t kBackwardTunnels = 8;
// Of the egress OAMs drawn, those of static CR-LSPs; of those, the ones that name a CR-LSP that the static workload
// does not configure as ending here, which it may configure in another role or not at all.
constexpr uint32_t kPercentStatic = 25;
constexpr uint32_t kPercentNotEgress = 25;
constexpr uint32_t kNotEgressCrLsps[] = {12, 13, 21, 22};

Ipv6Ends Ipv6EndsOf(uint16_t tunnelId) {
    Ipv6Ends ends{Ipv6Addr{0x20, 0x01, 0x0d, 0xb8, 3}, Ipv6Addr{0x20, 0x01, 0x0d, 0xb8, 1}};
    ends.ingress[15] = static_cast<uint8_t>(tunnelId);
    return ends;
}

}  // namespace

void EgressOamWorkload::Note(const std::string& what, const EgressOam& egress) const {
    if (!trace_) return;
    const TNQ_TUNNEL_KEY_S& session = egress.session;
    *trace_ << "   egress OAM: " << what;
    if (egress.IsStaticCr()) {
        *trace_ << " CR-LSP " << egress.staticCrLspNameId;
    } else {
        *trace_ << (session.IsIpv6() ? " IPv6 tunnel " : " tunnel ") << session.tunnelId;
    }
    *trace_ << " mode " << unsigned{egress.oam.reqMode} << " service " << unsigned{egress.oam.serviceType}
            << " backward " << egress.oam.backwardStId << '\n';
}

void EgressOamWorkload::Act() {
    const uint32_t draw = random_.Below(100);
    if (draw < kPercentUpdated) return Update();
    if (draw < kPercentUpdated + kPercentDeleted) return Delete();
}

EgressOam EgressOamWorkload::DrawWatched() {
    if (random_.Percent(kPercentStatic)) {
        if (random_.Percent(kPercentNotEgress)) {
            return {.staticCrLspNameId = kNotEgressCrLsps[random_.Below(std::size(kNotEgressCrLsps))]};
        }
        const std::vector<uint32_t> egress = EgressCrLspNameIds();
        return {.staticCrLspNameId = egress[random_.Below(egress.size())]};
    }
    if (random_.Percent(20)) {
        const auto tunnelId = static_cast<uint16_t>(1 + random_.Below(kIpv6Tunnels));
        return {.session = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, tunnelId, Ipv6EndsOf(tunnelId))};
    }
    return {.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId,
                                     static_cast<uint16_t>(1 + random_.Below(kTunnels)), kIngress)};
}

// None, one of TEM's tunnels, or one of its first tunnels, which it may not have.
uint32_t EgressOamWorkload::DrawBackwardStId() {
    if (random_.Percent(30)) return 0;
    std::vector<uint32_t> stIds;
    for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
        if (tunnel.stId != 0) stIds.push_back(tunnel.stId);
    }
    if (stIds.empty() || random_.Percent(30)) return P2pTunnel(1 + random_.Below(kBackwardTunnels)).stId;
    return stIds[random_.Below(stIds.size())];
}

void EgressOamWorkload::Update() {
    const auto& held = router_.tem.EgressOams();
    EgressOam egress = DrawWatched();
    if (const auto listed = held.find(egress.Key()); listed != held.end() && random_.Percent(20)) {
        Note("TEM names again", listed->second);
        return router_.tem.Update(listed->second);
    }
    egress.oam = {.type = 1,
                  .reqMode = static_cast<uint8_t>(random_.Below(4)),
                  .aisEnable = static_cast<uint8_t>(random_.Below(2)),
                  .serviceType = static_cast<uint8_t>(random_.Below(2)),
                  .backwardStId = DrawBackwardStId()};
    Note(held.contains(egress.Key()) ? "TEM changes" : "TEM adds", egress);
    router_.tem.Update(egress);
}

// Mostly one that TEM named; now and then one that it has not, which the component does not have either.
void EgressOamWorkload::Delete() {
    const auto& held = router_.tem.EgressOams();
    if (held.empty() || random_.Percent(10)) {
        const EgressOam egress = DrawWatched();
        if (held.contains(egress.Key())) return;
        Note("TEM deletes one it never named", egress);
        return router_.tem.Delete(egress);
    }
    const EgressOam egress = std::next(held.begin(), random_.Below(held.size()))->second;
    Note("TEM deletes", egress);
    router_.tem.Delete(egress);
}

void EgressOamWorkload::ForgetSome() {
    std::vector<TNQ_LSP_KEY_S> forgotten;
    for (const auto& [key, egress] : router_.tem.EgressOams()) {
        if (random_.Percent(kPercentForgotten)) forgotten.push_back(key);
    }
    for (const TNQ_LSP_KEY_S& key : forgotten) router_.tem.ForgetEgressOam(key);
}

void EgressOamWorkload::DeleteAll() {
    std::vector<EgressOam> all;
    for (const auto& [key, egress] : router_.tem.EgressOams()) all.push_back(egress);
    for (const EgressOam& egress : all) router_.tem.Delete(egress);
}

}  // namespace sim
