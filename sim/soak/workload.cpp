#include "sim/soak/workload.h"

#include <set>

#include "tnq/mpls.h"

namespace sim {
namespace {

// The keys go round the roles, and each role has two LSPs to a tunnel.
constexpr decltype(&Transit) kRoles[] = {Transit, Ingress, Egress};
constexpr uint16_t kLspsPerTunnel = 2;
constexpr uint32_t kKeysPerTunnel = std::size(kRoles) * kLspsPerTunnel;

constexpr uint32_t kImplicitNull = 3;
constexpr uint32_t kMostInBurst = 8;
constexpr uint32_t kFirstMergeLabel = 500;
constexpr uint32_t kPercentForgotten = 20;
constexpr uint32_t kDetourIfIndex = 13;
constexpr uint32_t kDetourLabelOffset = 300'000;
// Every third tunnel takes the cost of the route to its egress for its metric.
constexpr uint32_t kInheritingEvery = 3;
constexpr uint32_t kGroupEvery = 4;  // an original and its three split tunnels
constexpr uint32_t kTunnelGroups = 8;
constexpr uint32_t kOamEvery = 4;
constexpr uint32_t kCrcEvery = 2;
// Those of the LSPs among them.
constexpr uint32_t kTeLinks[] = {11, 12, 13, 21, 22, 23};
// The GMPLS LSPs' TE links, upstream and downstream, with the data links behind them.
constexpr std::pair<uint32_t, uint32_t> kGmplsTeLinks[] = {{51, 61}, {52, 62}};
constexpr decltype(&GmplsTransit) kGmplsRoles[] = {GmplsTransit, GmplsIngress, GmplsEgress};
// GMPLS tunnels have numbers, StIds and interfaces of their own, apart from those of the other tunnels.
constexpr uint32_t kFirstGmpls = 1000;
constexpr uint32_t kFirstUniIf = 3000;
constexpr uint32_t kMostBranches = 3;
// Of class type 0, in kbit/s; none is asked for with 0. The last is more than a 32-bit count of bit/s holds.
constexpr uint32_t kGmplsBandwidths[] = {0, 64, 100'000, 2'500'000, 10'000'000};

// The same key always asks for the same. Transit and egress LSPs of every other tunnel check CRC errors.
Lsp NthLsp(uint32_t n) {
    Lsp lsp = kRoles[n % std::size(kRoles)](1 + n / kKeysPerTunnel, 1 + n / std::size(kRoles) % kLspsPerTunnel);
    lsp.bandwidth = n % 5 == 4 ? 0 : 1000 + n;
    if (lsp.role == NodeRole::Egress && lsp.key.lspId == kLspsPerTunnel) lsp.inLabel = kImplicitNull;
    if (lsp.HasIn() && lsp.key.tunnelId % kCrcEvery == 0) lsp.moreTlvs = SupportsCrc();
    return lsp;
}

// The branches of P2MP LSPs hold no bandwidth, are not protected and share their in-segment, so the
// point-to-point LSPs' work leaves them alone.
bool IsP2p(const Lsp& lsp) { return lsp.key.type == LspKeyType::P2p; }
bool IsP2mp(const Lsp& lsp) { return lsp.key.type == LspKeyType::P2mp; }
bool HasOut(const Lsp& lsp) { return IsP2p(lsp) && lsp.HasOut(); }
bool HasBypass(const Lsp& lsp) { return lsp.bypass.has_value(); }
bool IsTransit(const Lsp& lsp) { return IsP2p(lsp) && lsp.HasIn() && lsp.HasOut(); }
// The bandwidth is the LSP's, so a detour is only added where it is whole.
bool IsMainPath(const Lsp& lsp) { return HasOut(lsp) && lsp.detourFlag == 0 && !lsp.gaveBandwidthBack; }

// The point-to-point tunnels are numbered from 1 to 1 + mostLsps / kKeysPerTunnel; the GMPLS ones from
// kFirstGmpls, or just after the point-to-point ones where those reach it. TEM never gives one StId to two
// tunnels: a tunnel added with the StId of another takes it from that one.
uint32_t FirstGmpls(uint32_t mostLsps) { return std::max(kFirstGmpls, 2 + mostLsps / kKeysPerTunnel); }

// The same number always asks for the same. `n` is its tunnel's, from FirstGmpls.
GmplsLsp NthGmpls(uint32_t n) {
    GmplsLsp lsp = kGmplsRoles[n % std::size(kGmplsRoles)](n);
    if (lsp.HasUpstream()) lsp.upIf = kGmplsTeLinks[0].first;
    if (lsp.HasDownstream()) lsp.downIf = kGmplsTeLinks[1].first;
    return lsp;
}
bool IsIdleDetour(const Lsp& lsp) { return lsp.HasOut() && lsp.detourFlag == TNQ_DETOUR_FLAG_DETOUR; }

template <class T>
std::optional<T> Pick(const std::vector<T>& items, Random& random) {
    if (items.empty()) return std::nullopt;
    return items[random.Below(items.size())];
}

uint32_t DrawMtu(Random& random) { return 1400 + 50 * random.Below(4); }

// What TEM asks of the liveness of a tunnel: for each main slot a session of its LSP, a subscription of its
// state, both or neither, and the same of the tunnel's own BFD. Half the tunnels ask for none.
void DrawLiveness(Tunnel& tunnel, Random& random) {
    constexpr uint8_t kModes[] = {kBfdSession, kBfdSubscription, kBfdSession | kBfdSubscription};
    const auto draw = [&]() -> uint8_t { return random.Percent(50) ? 0 : kModes[random.Below(std::size(kModes))]; };
    for (const SlotIndex slot : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY}) tunnel.bfdModes[slot] = draw();
    tunnel.lspBfd = BfdTimers{};
    const uint8_t forTunnel = draw();
    tunnel.tunnelBfd = BfdTimers{};
    tunnel.bfdForTunnel = forTunnel;
}

}  // namespace

Workload::Workload(Router& router, Random& random, uint32_t mostLsps)
    : router_(router), tem_(router.tem), random_(random), mostLsps_(mostLsps) {}

// ---- Choosing ----

RsvpClient& Workload::OwnerOf(const Lsp& lsp) const {
    const std::vector<RsvpClient*> instances = router_.RsvpInstances();
    return *instances[lsp.key.tunnelId % instances.size()];
}

std::vector<Lsp> Workload::Listed() const {
    std::vector<Lsp> lsps;
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) lsps.push_back(lsp);
    }
    return lsps;
}

// Draws among those that `fit` without copying the list: the list is long, and one is drawn after most actions.
std::optional<Lsp> Workload::PickListed(const std::function<bool(const Lsp&)>& fits) {
    const std::vector<RsvpClient*> instances = router_.RsvpInstances();
    size_t fitting = 0;
    for (const RsvpClient* rsvp : instances) {
        for (const auto& [id, lsp] : rsvp->Lsps()) fitting += fits(lsp) ? 1 : 0;
    }
    if (fitting == 0) return std::nullopt;
    size_t left = random_.Below(fitting);
    for (const RsvpClient* rsvp : instances) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (fits(lsp) && left-- == 0) return lsp;
        }
    }
    return std::nullopt;
}

std::optional<Lsp> Workload::PickLsp(bool (*fits)(const Lsp&)) {
    return PickListed([fits](const Lsp& lsp) { return lsp.code == AnswerCode::Success && fits(lsp); });
}

// A client has one set of traffic parameters for an LSP, so a cross-connect that joins an LSP that it lists is
// signalled with the LSP's. The component keeps an LSP's rates when a cross-connect joins it, and would take the
// drawn ones from the next smoothing. An LSP listed by in-segments alone, as one whose paths gave up their
// out-segments, keeps its rates too; those entries' own rates may be ones that the component never took, so the
// client's record of what the component holds gives them.
std::optional<Lsp> Workload::DrawUnusedLsp() {
    Lsp lsp = NthLsp(random_.Below(mostLsps_));
    const RsvpClient& owner = OwnerOf(lsp);
    const auto& listed = owner.Lsps();
    if (listed.contains(lsp) || reserving_.contains(lsp)) return std::nullopt;
    Lsp first;
    first.key = lsp.key;
    bool keyListed = false;
    for (auto at = listed.lower_bound(first); at != listed.end() && at->second.key == lsp.key; ++at) {
        keyListed = true;
        if (!HasOut(at->second)) continue;
        std::tie(lsp.pir, lsp.cbs, lsp.pbs) = std::tie(at->second.pir, at->second.cbs, at->second.pbs);
        return lsp;
    }
    if (const auto policing = owner.PolicingOf(lsp.key); keyListed && policing) {
        std::tie(lsp.pir, lsp.cbs, lsp.pbs) = std::tie((*policing)[0], (*policing)[1], (*policing)[2]);
    }
    return lsp;
}

// The tunnels of an outer layer are the static LSPs' workload's, which draws for them on its own.
std::optional<Tunnel> Workload::PickTunnel() {
    std::vector<Tunnel> tunnels;
    for (const auto& [key, tunnel] : tem_.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && key.type != TunnelKeyType::Gmpls && !IsSegmentRouted(tunnel) &&
            !tunnel.outLayer)
            tunnels.push_back(tunnel);
    }
    return Pick(tunnels, random_);
}

std::optional<Tunnel> Workload::PickGmplsTunnel() {
    std::vector<Tunnel> tunnels;
    for (const auto& [key, tunnel] : tem_.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && key.type == TunnelKeyType::Gmpls) tunnels.push_back(tunnel);
    }
    return Pick(tunnels, random_);
}

// ---- The OAM agent ----

// SLA, or GFD once it has joined.
OamClient& Workload::PickOamAgent() {
    return router_.IsStarted(router_.gfd) && random_.Percent(30) ? router_.gfd : router_.sla;
}

void Workload::Subscribe() {
    OamClient& sla = PickOamAgent();
    if (random_.Percent(20)) {
        if (const auto tunnel = PickTunnel()) sla.SubscribeTunnel(tunnel->ftId);
        return;
    }
    const std::optional<Lsp> lsp =
        random_.Percent(70) ? PickLsp([](const Lsp&) { return true; }) : NthLsp(random_.Below(mostLsps_));
    if (lsp && lsp->key.type == LspKeyType::P2p) sla.Subscribe(lsp->key);
}

void Workload::Query() {
    if (const auto lsp = PickLsp([](const Lsp& each) { return each.key.type == LspKeyType::P2p; })) {
        PickOamAgent().Query(lsp->key);
    }
}

void Workload::Unsubscribe() {
    OamClient& sla = PickOamAgent();
    if (!sla.tunnels.empty() && random_.Percent(20)) {
        return sla.UnsubscribeTunnel(std::next(sla.tunnels.begin(), random_.Below(sla.tunnels.size()))->first);
    }
    if (!sla.lsps.empty()) sla.Unsubscribe(std::next(sla.lsps.begin(), random_.Below(sla.lsps.size()))->first);
}

// ---- Tunnels ----

void Workload::AddTunnel() {
    const uint32_t n = 1 + random_.Below(1 + mostLsps_ / kKeysPerTunnel);
    Tunnel tunnel = P2pTunnel(n);
    tunnel.inheritsIgpMetric = n % kInheritingEvery == 0;
    tunnel.flags = n % kGroupEvery == 1 ? TNQ_TUNNEL_FLAG_ORIGINAL : TNQ_TUNNEL_FLAG_SPLIT;
    // Some have TP OAM: a session at GTPOAM, the subscription of its state, or both, for good.
    if (n % kOamEvery != 0) {
        const auto reqMode = static_cast<uint8_t>(1 + n % 3);
        tunnel.oam = OamSettings{.reqMode = reqMode, .serviceType = static_cast<uint8_t>(n % 2)};
    }
    DrawLiveness(tunnel, random_);
    if (!tem_.Tunnels().contains(tunnel.key)) tem_.AskToAdd(tunnel);
}

// It comes up over those of its LSPs that are up, or goes down if none is.
void Workload::UpdateTunnel() {
    std::optional<Tunnel> tunnel = PickTunnel();
    if (!tunnel) return;
    std::vector<uint16_t> lspIds;
    for (uint16_t lspId = 1; lspId <= kLspsPerTunnel; ++lspId) {
        const Lsp lsp = Ingress(tunnel->key.tunnelId, lspId);
        if (OwnerOf(lsp).Current(lsp).code == AnswerCode::Success) lspIds.push_back(lspId);
    }
    random_.Shuffle(lspIds);
    lspIds.resize(kLspsPerTunnel);
    tunnel->mtu = DrawMtu(random_);
    if (random_.Percent(25)) DrawLiveness(*tunnel, random_);
    tunnel->working = lspIds[1] != 0 && random_.Percent(30) ? TNQ_SLOT_SECONDARY : TNQ_SLOT_PRIMARY;
    tem_.Update(lspIds[0] == 0 ? tunnel->Down() : tunnel->Up(lspIds[0], lspIds[1]));
}

void Workload::DeleteTunnel() {
    const Tunnel tunnel = P2pTunnel(1 + random_.Below(1 + mostLsps_ / kKeysPerTunnel));
    if (!tem_.Tunnels().contains(tunnel.key)) return;
    Unprotect(tunnel);
    tem_.Delete(tunnel);
}

// The original of a split tunnel is the one that opens its run of kGroupEvery.
std::optional<std::pair<Tunnel, Tunnel>> Workload::PickPair() {
    const std::optional<Tunnel> split = PickTunnel();
    if (!split) return std::nullopt;
    const uint32_t n = split->key.tunnelId;
    const auto original = tem_.Tunnels().find(P2pTunnel(n - (n - 1) % kGroupEvery).key);
    if (original == tem_.Tunnels().end() || original->second.code != AnswerCode::Success) return std::nullopt;
    return std::pair(original->second, *split);
}

void Workload::UpdateMembership() {
    const auto pair = PickPair();
    if (!pair) return;
    const auto& [original, split] = *pair;
    Membership member{original.ftId, split.ftId};
    if (member.IsOwn()) {
        member.hasMode = true;
        member.backupType = random_.Percent(60) ? 1 : 0;
        constexpr uint32_t kWtrs[] = {0, 1'000, 10'000};
        member.wtrMs = kWtrs[random_.Below(std::size(kWtrs))];
    }
    tem_.UpdateMember(member);
}

void Workload::DeleteMembership() {
    if (const auto pair = PickPair()) tem_.DeleteMember(pair->first.ftId, pair->second.ftId);
}

void Workload::UpdateTunnelGroup() {
    const std::optional<Tunnel> working = PickTunnel();
    const std::optional<Tunnel> protection = PickTunnel();
    if (!working || !protection || working->ftId == protection->ftId) return;
    const uint32_t index = 1 + random_.Below(kTunnelGroups);
    tem_.UpdateGroup({index, index, working->ftId, protection->ftId, static_cast<uint8_t>(random_.Below(2))});
}

void Workload::DeleteTunnelGroup() {
    const uint32_t index = 1 + random_.Below(kTunnelGroups);
    if (tem_.Groups().contains(index)) tem_.DeleteGroup(index);
}

void Workload::ForgetSomeTunnels() {
    for (const auto& [key, tunnel] : TemClient::TunnelMap(tem_.Tunnels())) {
        if (tunnel.outLayer || !random_.Percent(kPercentForgotten)) continue;
        Unprotect(tunnel);
        tem_.Forget(tunnel);
    }
}

// The tunnel is about to go. An LSP that has switched to it goes with it. A switch to it that is still on its
// way finds it gone and is refused without a word to the client, which thinks the bandwidth given back: so the
// bandwidth of every LSP that was switched to it, and is still there, is given back again.
void Workload::Unprotect(const Tunnel& bypass) {
    std::vector<Lsp> protectedByIt;
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.bypass && lsp.bypass->tunnel == bypass.key) protectedByIt.push_back(lsp);
        }
    }
    for (const Lsp& lsp : protectedByIt) lsp.bypass->inUse ? OwnerOf(lsp).Release(lsp) : OwnerOf(lsp).Unbind(lsp);
    const auto gone = std::ranges::partition(switched_, [&](const auto& each) { return !(each.first == bypass.key); });
    for (const auto& [tunnel, lsp] : gone) {
        RsvpClient& rsvp = OwnerOf(lsp);
        if (!rsvp.Lsps().contains(lsp)) continue;
        const Lsp current = rsvp.Current(lsp);
        if (current.code == AnswerCode::Success && current.gaveBandwidthBack) {
            rsvp.Release(current, RsvpClient::Part::Bandwidth);
        }
    }
    switched_.erase(gone.begin(), gone.end());
}

// ---- LSPs ----

void Workload::Connect() {
    if (const auto lsp = DrawUnusedLsp()) OwnerOf(*lsp).AskToConnect(*lsp);
}

void Workload::ConnectMany() {
    RsvpClient& rsvp = **Pick(router_.RsvpInstances(), random_);
    std::vector<Lsp> lsps;
    for (uint32_t left = std::max(kMostInBurst, mostLsps_ / 4); left != 0; --left) {
        const auto lsp = DrawUnusedLsp();
        if (!lsp || &OwnerOf(*lsp) != &rsvp) continue;
        rsvp.Remember(*lsp);
        lsps.push_back(*lsp);
    }
    rsvp.AskToConnect(lsps);
}

void Workload::Reserve() {
    const auto lsp = DrawUnusedLsp();
    if (!lsp || !lsp->HasOut()) return;
    reserving_.emplace(*lsp, *lsp);
    OwnerOf(*lsp).AskToReserve(*lsp);
}

void Workload::UpdateLsp() {
    std::optional<Lsp> lsp = PickLsp(IsP2p);
    if (!lsp) return;
    lsp->mtu = DrawMtu(random_);
    lsp->pir = random_.Below(3);
    OwnerOf(*lsp).Update(*lsp);
}

void Workload::GiveUpBandwidth() {
    if (const auto lsp = PickLsp(HasOut)) OwnerOf(*lsp).GiveUpBandwidth(*lsp);
}

void Workload::ReleaseBandwidth() {
    if (const auto lsp = PickLsp(HasOut)) OwnerOf(*lsp).Release(*lsp, RsvpClient::Part::Bandwidth);
}

// Also one that is not answered yet.
void Workload::Release() {
    if (const auto lsp = PickListed([](const Lsp&) { return true; })) OwnerOf(*lsp).Release(*lsp);
}

void Workload::ReleaseMany() {
    RsvpClient& rsvp = **Pick(router_.RsvpInstances(), random_);
    std::vector<Lsp> lsps;
    for (const auto& [id, lsp] : rsvp.Lsps()) {
        if (random_.Percent(40)) lsps.push_back(lsp);
    }
    rsvp.Release(lsps);
}

void Workload::ReleaseSide() {
    const auto lsp = PickLsp(IsTransit);
    if (lsp)
        OwnerOf(*lsp).Release(*lsp, random_.Percent(50) ? RsvpClient::Part::InSegment : RsvpClient::Part::OutSegment);
}

void Workload::ForgetSomeLsps(RsvpClient& rsvp) {
    for (const Lsp& lsp : Listed()) {
        if (random_.Percent(kPercentForgotten)) rsvp.Forget(lsp);
    }
}

void Workload::RepeatBandwidthReleases() {
    for (const Lsp& lsp : Listed()) {
        if (lsp.gaveBandwidthBack) OwnerOf(lsp).Release(lsp, RsvpClient::Part::Bandwidth);
    }
    for (const Lsp& lsp : std::exchange(givingBack_, {})) {
        if (OwnerOf(lsp).Current(lsp).code == AnswerCode::Success)
            OwnerOf(lsp).Release(lsp, RsvpClient::Part::Bandwidth);
    }
}

// Whether every engine forwards by the path, in the given cross-connect if one is given: what a new master never
// heard of, the engines no longer hold once it has swept them.
bool Workload::Forwarded(const Lsp& lsp, std::optional<uint32_t> xcIndex) const {
    return std::ranges::all_of(router_.Engines(), [&](const ForwardingEngine* engine) {
        return std::ranges::any_of(engine->tables.nhlfes.All(), [&](const fesi::Nhlfe& nhlfe) {
            return nhlfe.mainNhlfeId == 0 && nhlfe.outLabel == lsp.outLabel && nhlfe.outIfIndex == lsp.outIfIndex &&
                   nhlfe.uiNextHop == lsp.nextHop && (!xcIndex || nhlfe.lspXcIndex == *xcIndex);
        });
    });
}

// One that had given its bandwidth back gives it back again once it is up. One that was softly preempted is asked
// for only where the new master never heard of it: asked for, it would reserve its bandwidth anew, and no release
// gives it back as the preemption did, so that it would forward with the LSP's bandwidth after the calm where it
// forwarded without before the event. Where another LSP leaves by the same label, interface and next hop, the
// engines' entry may be that LSP's alone: the path is then taken as forwarded only by an entry in the LSP's own
// cross-connect, which the LSP's in-label shows, or a path of the LSP that no other LSP leaves alike, or for an LSP
// with no in-side the in-labels of those that leave alike, and asked for all the same where none shows it.
void Workload::RepeatDetours() {
    const std::vector<Lsp> lsps = Listed();
    std::map<TNQ_LSP_KEY_S, size_t, RsvpClient::ByLspKey> paths;
    for (const Lsp& lsp : lsps) paths[lsp.key] += HasOut(lsp) ? 1 : 0;
    const auto leavesAlike = [&](const Lsp& lsp) {
        return std::ranges::any_of(lsps, [&](const Lsp& other) {
            return !(other.key == lsp.key) && other.HasOut() && other.outLabel == lsp.outLabel &&
                   other.outIfIndex == lsp.outIfIndex && other.nextHop == lsp.nextHop;
        });
    };
    const auto leavesBy = [](const fesi::Nhlfe& nhlfe, const Lsp& path) {
        return nhlfe.mainNhlfeId == 0 && nhlfe.outLabel == path.outLabel && nhlfe.outIfIndex == path.outIfIndex &&
               nhlfe.uiNextHop == path.nextHop;
    };
    // An in-label is the LSP's alone.
    const auto crossConnectByInLabel = [&](const TNQ_LSP_KEY_S& key,
                                           const ForwardingTables& tables) -> std::optional<uint32_t> {
        for (const Lsp& path : lsps) {
            if (!(path.key == key) || !path.HasIn() || path.inLabel == TNQ_INVALID_LABEL) continue;
            for (const fesi::Ilm& ilm : tables.IlmsOfLabel(path.inLabel)) {
                if (ilm.inIfIndex == path.inIfIndex) return ilm.lspXcIndex;
            }
        }
        return std::nullopt;
    };
    // An LSP with no in-side whose every path leaves alike: its cross-connect is the one that holds a path of it and
    // that no in-label leads to, where each LSP that leaves alike shows its own by its in-label.
    const auto crossConnectOfAnIngress = [&](const Lsp& lsp,
                                             const ForwardingTables& tables) -> std::optional<uint32_t> {
        std::set<uint32_t> others;
        for (const Lsp& path : lsps) {
            if (!(path.key == lsp.key)) continue;
            if (path.HasIn()) return std::nullopt;
            for (const Lsp& other : lsps) {
                if (other.key == lsp.key || !other.HasOut() || other.outLabel != path.outLabel ||
                    other.outIfIndex != path.outIfIndex || other.nextHop != path.nextHop) {
                    continue;
                }
                const std::optional<uint32_t> xcIndex = crossConnectByInLabel(other.key, tables);
                if (!xcIndex) return std::nullopt;
                others.insert(*xcIndex);
            }
        }
        const auto anIlmLeadsTo = [&](uint32_t xcIndex) {
            return std::ranges::any_of(tables.ilms.All(),
                                       [&](const fesi::Ilm& ilm) { return ilm.lspXcIndex == xcIndex; });
        };
        std::optional<uint32_t> found;
        for (const Lsp& path : lsps) {
            if (!(path.key == lsp.key)) continue;
            for (const fesi::Nhlfe& nhlfe : tables.nhlfes.All()) {
                if (!leavesBy(nhlfe, path) || others.contains(nhlfe.lspXcIndex) || anIlmLeadsTo(nhlfe.lspXcIndex)) {
                    continue;
                }
                if (found && *found != nhlfe.lspXcIndex) return std::nullopt;
                found = nhlfe.lspXcIndex;
            }
        }
        return found;
    };
    const auto crossConnectOf = [&](const Lsp& lsp) -> std::optional<uint32_t> {
        if (router_.Engines().empty()) return std::nullopt;
        const ForwardingTables& tables = router_.Engines().front()->tables;
        if (const std::optional<uint32_t> xcIndex = crossConnectByInLabel(lsp.key, tables)) return xcIndex;
        for (const Lsp& path : lsps) {
            if (!(path.key == lsp.key) || !HasOut(path) || leavesAlike(path)) continue;
            for (const fesi::Nhlfe& nhlfe : tables.nhlfes.All()) {
                if (leavesBy(nhlfe, path)) return nhlfe.lspXcIndex;
            }
        }
        return crossConnectOfAnIngress(lsp, tables);
    };
    const auto forwardedAsItsOwn = [&](const Lsp& lsp) {
        if (!leavesAlike(lsp)) return Forwarded(lsp);
        const std::optional<uint32_t> xcIndex = crossConnectOf(lsp);
        return xcIndex && Forwarded(lsp, xcIndex);
    };
    for (const Lsp& lsp : lsps) {
        if (!HasOut(lsp) || lsp.code != AnswerCode::Success || paths.at(lsp.key) < 2) continue;
        if (lsp.softlyPreempted && forwardedAsItsOwn(lsp)) continue;
        OwnerOf(lsp).AskToConnect(lsp);
        if (lsp.gaveBandwidthBack) givingBack_.push_back(lsp);
    }
}

void Workload::ForgetComeUp() {
    for (RsvpClient* rsvp : router_.RsvpInstances()) rsvp->TakeComeUp();
}

// An answer that is under way may still come from the master that goes.
void Workload::NoteHandover() {
    for (RsvpClient* rsvp : router_.RsvpInstances()) {
        std::vector<RsvpClient::XcId> ids = rsvp->TakeComeUp();
        std::ranges::copy(rsvp->Opening(), std::back_inserter(ids));
        for (const RsvpClient::XcId& id : ids) {
            if (const auto listed = rsvp->Lsps().find(id); listed != rsvp->Lsps().end()) {
                handedOver_.push_back(listed->second);
            }
        }
    }
}

void Workload::RepeatHandedOver() {
    for (const Lsp& lsp : std::exchange(handedOver_, {})) {
        RsvpClient& rsvp = OwnerOf(lsp);
        if (!rsvp.Lsps().contains(lsp)) continue;
        const Lsp current = rsvp.Current(lsp);
        if (current.code == AnswerCode::Success && current.HoldsBandwidth()) rsvp.AskToConnect(current);
    }
}

void Workload::ReleaseAll() {
    for (const Lsp& lsp : Listed()) OwnerOf(lsp).Release(lsp);
    for (RsvpClient* rsvp : router_.RsvpInstances()) {
        for (const auto& [key, lsp] : std::map(rsvp->GmplsLsps())) rsvp->ReleaseGmpls(lsp);
    }
    for (const auto& [key, tunnel] : TemClient::TunnelMap(tem_.Tunnels())) tem_.Delete(tunnel);
    for (const auto& [plspId, stick] : std::map(tem_.StickLabels())) tem_.DeleteStickLabel(plspId);
}

// ---- GMPLS LSPs ----

void Workload::ReportDataLinks() {
    for (const auto& [teLink, dataLink] : kGmplsTeLinks) router_.ifm.ReportTeLink(teLink, {dataLink, teLink, dataLink});
}

void Workload::ChangeDataLink() {
    const auto& [teLink, dataLink] = kGmplsTeLinks[random_.Below(std::size(kGmplsTeLinks))];
    router_.ifm.TeLinks().contains(teLink) ? router_.ifm.WithdrawTeLink(teLink)
                                           : router_.ifm.ReportTeLink(teLink, {dataLink, teLink, dataLink});
}

// An LSP of any role is refused without its tunnel.
void Workload::AddGmplsTunnel() {
    const uint32_t n = FirstGmpls(mostLsps_) + random_.Below(1 + mostLsps_ / 10);
    const Tunnel tunnel = GmplsTunnel(n, kFirstUniIf + n);
    if (!tem_.Tunnels().contains(tunnel.key)) tem_.AskToAdd(tunnel);
}

void Workload::UpdateGmplsTunnel() {
    const std::optional<Tunnel> tunnel = PickGmplsTunnel();
    if (!tunnel) return;
    const GmplsLsp lsp = NthGmpls(tunnel->key.tunnelId);
    const GmplsLsp current = OwnerOf(Ingress(lsp.key.tunnelId)).CurrentGmpls(lsp);
    const bool up = current.reserveCode == AnswerCode::Success && current.connectCode == AnswerCode::Success;
    tem_.Update(up && random_.Percent(80) ? tunnel->Up(lsp.key.lspId) : tunnel->Down());
}

// Also again, for one whose reservation was not answered: with the bandwidth that it asked for then.
void Workload::ReserveGmpls() {
    GmplsLsp lsp = NthGmpls(FirstGmpls(mostLsps_) + random_.Below(1 + mostLsps_ / 10));
    RsvpClient& rsvp = OwnerOf(Ingress(lsp.key.tunnelId));
    const auto listed = rsvp.GmplsLsps().find(lsp.key);
    if (listed != rsvp.GmplsLsps().end() && listed->second.reserveCode != AnswerCode::None) return;
    if (listed != rsvp.GmplsLsps().end()) {
        lsp.bandwidth = listed->second.bandwidth;
    } else if (gmplsBandwidths_) {
        lsp.bandwidth = kGmplsBandwidths[gmplsBandwidths_->Below(std::size(kGmplsBandwidths))];
    }
    rsvp.AskToReserveGmpls(lsp);
}

// Now and then a direction alone.
void Workload::ReleaseGmpls() {
    for (RsvpClient* rsvp : router_.RsvpInstances()) {
        std::vector<GmplsLsp> lsps;
        for (const auto& [key, lsp] : rsvp->GmplsLsps()) lsps.push_back(lsp);
        const auto lsp = Pick(lsps, random_);
        if (!lsp) continue;
        constexpr uint8_t kForward = TNQ_REL_FLAG_IN_SEG | TNQ_REL_FLAG_OUT_SEG;
        constexpr uint8_t kReverse = TNQ_REL_FLAG_RVS_IN_SEG | TNQ_REL_FLAG_RVS_OUT_SEG;
        const uint32_t draw = random_.Below(10);
        rsvp->ReleaseGmpls(*lsp, draw == 0 ? kForward : draw == 1 ? kReverse : RsvpClient::kAllGmplsSegments);
        return;
    }
}

// ---- P2MP LSPs ----

void Workload::ConnectP2mp() {
    const uint32_t n = 1 + random_.Below(1 + mostLsps_ / 30);
    RsvpClient& rsvp = OwnerOf(P2mpBranch(n, 1));
    const TNQ_LSP_KEY_S key = P2mpBranch(n, 1).key;
    if (std::ranges::any_of(rsvp.Lsps(), [&](const auto& each) { return each.second.key == key; })) return;
    rsvp.DeleteAllLeaves(key);
    std::vector<Lsp> branches;
    for (uint32_t b = 1 + random_.Below(kMostBranches); b != 0; --b) branches.push_back(P2mpBranch(n, b));
    rsvp.AskToConnect(branches);
}

void Workload::UpdateLeaves() {
    const std::optional<Lsp> branch = PickLsp(IsP2mp);
    if (!branch) return;
    RsvpClient& rsvp = OwnerOf(*branch);
    const uint32_t n = branch->key.tunnelId;
    // An update tells leaves, and only a deletion takes them away.
    const auto told = rsvp.Leaves().find(branch->key);
    std::vector<tnqi::Leaf> leaves = told == rsvp.Leaves().end() ? std::vector<tnqi::Leaf>{} : told->second;
    const auto add = [&](const tnqi::Leaf& leaf) {
        const bool known = std::ranges::any_of(
            leaves, [&](const tnqi::Leaf& each) { return each.role == leaf.role && each.address == leaf.address; });
        if (!known) leaves.push_back(leaf);
    };
    if (random_.Percent(60)) add(P2mpLocalLeaf(n));
    for (uint32_t b = 1; b <= kMostBranches; ++b) {
        const auto listed = rsvp.Lsps().find(P2mpBranch(n, b));
        if (listed != rsvp.Lsps().end() && listed->second.code == AnswerCode::Success) add(P2mpLeaf(n, b));
    }
    rsvp.UpdateLeaves(*branch, std::move(leaves));
}

void Workload::DeleteLeaf() {
    for (RsvpClient* rsvp : router_.RsvpInstances()) {
        std::vector<std::pair<TNQ_LSP_KEY_S, tnqi::Leaf>> leaves;
        for (const auto& [key, each] : rsvp->Leaves()) {
            for (const tnqi::Leaf& leaf : each) leaves.emplace_back(key, leaf);
        }
        if (const auto leaf = Pick(leaves, random_)) return rsvp->DeleteLeaves(leaf->first, std::vector{leaf->second});
    }
}

// ---- Interfaces and routes ----

void Workload::EnableTeLink() {
    const uint32_t ifIndex = kTeLinks[random_.Below(std::size(kTeLinks))];
    if (router_.config.TeLinks().contains(ifIndex)) return;
    router_.config.ChangeTeLink(ifIndex, QOB_OP_ADD);
}

// A threshold of 0 and 0 stops the CRC-error detection.
void Workload::UpdateTeLink() {
    const auto links = router_.config.TeLinks();
    if (links.empty()) return;
    const uint32_t ifIndex = std::next(links.begin(), random_.Below(links.size()))->first;
    const bool stops = random_.Percent(30);
    const uint8_t coefficient = stops ? 0 : 1 + random_.Below(9);
    const uint8_t power = stops ? 0 : 1 + random_.Below(9);
    router_.config.ChangeTeLink(ifIndex, QOB_OP_SET, coefficient, power);
}

void Workload::DeleteTeLink() {
    const auto links = router_.config.TeLinks();
    if (links.empty()) return;
    const uint32_t ifIndex = std::next(links.begin(), random_.Below(links.size()))->first;
    router_.config.ChangeTeLink(ifIndex, QOB_OP_DELETE);
}

void Workload::ChangeInterface() {
    const auto links = router_.config.TeLinks();
    if (links.empty()) return;
    const uint32_t ifIndex = std::next(links.begin(), random_.Below(links.size()))->first;
    Ifm::Port port = router_.ifm.At(ifIndex);
    port.mtu = DrawMtu(random_);
    port.state = random_.Percent(30) ? 2 : 1;
    router_.ifm.Change(ifIndex, port);
}

void Workload::ReportCrcErrors() {
    const uint32_t ifIndex = kTeLinks[random_.Below(std::size(kTeLinks))];
    Ifm::Port port = router_.ifm.At(ifIndex);
    port.crc[0] = port.crc[0] == 0 ? 1 : 0;
    router_.ifm.Change(ifIndex, port);
}

void Workload::ChangeRouteCost() {
    router_.rm4.SetRoute(P2pTunnel().key.ipv4.egress, {.cost = 10 * (1 + random_.Below(6))});
}

// ---- Fast reroute ----

void Workload::Bind() {
    const auto lsp = PickLsp(HasOut);
    const auto bypass = PickTunnel();
    if (lsp && bypass) OwnerOf(*lsp).Bind(*lsp, *bypass, kFirstMergeLabel + random_.Below(4));
}

void Workload::Switch() {
    const auto lsp = PickLsp(HasBypass);
    if (!lsp) return;
    OwnerOf(*lsp).Switch(*lsp);
    switched_.emplace_back(lsp->bypass->tunnel, *lsp);
}

void Workload::Unbind() {
    if (const auto lsp = PickLsp(HasBypass)) OwnerOf(*lsp).Unbind(*lsp);
}

// The detour leaves by another interface, and shares the LSP's in-segment.
void Workload::AddDetour() {
    std::optional<Lsp> detour = PickLsp(IsMainPath);
    if (!detour) return;
    if (detour->HasIn()) detour->inLabel = TNQ_INVALID_LABEL;
    detour->outIfIndex = kDetourIfIndex;
    detour->outLabel += kDetourLabelOffset;
    detour->detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    detour->bypass.reset();
    if (!OwnerOf(*detour).Lsps().contains(*detour)) OwnerOf(*detour).AskToConnect(*detour);
}

void Workload::UseDetour() {
    std::optional<Lsp> detour = PickLsp(IsIdleDetour);
    if (!detour) return;
    detour->detourFlag |= TNQ_DETOUR_FLAG_IN_USE;
    OwnerOf(*detour).Update(*detour);
}

// ---- Reacting ----

size_t Workload::React() {
    size_t givenUp = ReactAsTem();
    for (RsvpClient* rsvp : router_.RsvpInstances()) givenUp += ReactAsRsvp(*rsvp);
    return givenUp;
}

// A tunnel whose slots named no LSP is merely down.
size_t Workload::ReactAsTem() {
    const std::vector<TunnelError> errors = std::exchange(tem_.errors, {});
    std::vector<Tunnel> bad;
    for (const auto& [key, tunnel] : tem_.Tunnels()) {
        const auto isLost = [&](const TunnelError& error) {
            return error.key == key && error.code == AnswerCode::NoTunnel;
        };
        if (IsRefused(tunnel.code) || std::ranges::any_of(errors, isLost)) bad.push_back(tunnel);
    }
    for (const Tunnel& tunnel : bad) Unprotect(tunnel);
    if (!bad.empty()) tem_.Delete(bad);
    return bad.size() + FollowLsps() + FollowGmplsLsps() + FollowStaticLsps() + ReactToSrRefusals();
}

// RSVP-TE tells TEM when an LSP of a tunnel is set up or goes. The component keeps a tunnel on the
// cross-connects that TEM last named, and an LSP that is set up again has a cross-connect of its own: so
// TEM names the LSPs that are up anew, and a tunnel whose LSPs have all gone goes down.
size_t Workload::FollowLsps() {
    std::vector<TNQ_LSP_KEY_S> setUp;
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        for (const LspAnswer& answer : rsvp->answers) {
            if (answer.msgType == MSG_TNQI_CONNECT_LSP_XC && answer.code == AnswerCode::Success)
                setUp.push_back(answer.key);
        }
    }
    std::vector<Tunnel> followed;
    for (const auto& [key, tunnel] : tem_.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || !tunnel.up || key.type == TunnelKeyType::Gmpls) continue;
        bool changed = false;
        std::array<uint16_t, kLspsPerTunnel> kept{};
        size_t keptCount = 0;
        bool keepsWorking = false;
        for (const SlotIndex slot : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY}) {
            if (tunnel.lspIds[slot] == 0) continue;
            const Lsp lsp = Ingress(key.tunnelId, tunnel.lspIds[slot]);
            if (OwnerOf(lsp).Current(lsp).code != AnswerCode::Success) {
                changed = true;
                continue;
            }
            changed |= std::ranges::count(setUp, lsp.key) != 0;
            keepsWorking |= slot == tunnel.working && keptCount == slot;
            kept[keptCount++] = tunnel.lspIds[slot];
        }
        if (!changed) continue;
        Tunnel next = keptCount == 0 ? tunnel.Down() : tunnel.Up(kept[0], kept[1]);
        next.working = keepsWorking ? tunnel.working : TNQ_SLOT_PRIMARY;
        followed.push_back(std::move(next));
    }
    if (!followed.empty()) tem_.Update(followed);
    return followed.size();
}

// So it does of the one LSP that a GMPLS tunnel is up over: once that LSP has gone, lost a direction or been set
// up anew, TEM names it again if it is reserved and connected, and takes the tunnel down if not.
size_t Workload::FollowGmplsLsps() {
    std::vector<Tunnel> followed;
    for (const auto& [key, tunnel] : tem_.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || !tunnel.up || key.type != TunnelKeyType::Gmpls) continue;
        const uint16_t lspId = tunnel.lspIds[TNQ_SLOT_PRIMARY];
        TNQ_LSP_KEY_S lspKey = NthGmpls(key.tunnelId).key;
        lspKey.lspId = lspId;
        const bool connected = std::ranges::any_of(router_.RsvpInstances(), [&](const RsvpClient* rsvp) {
            const auto listed = rsvp->GmplsLsps().find(lspKey);
            return listed != rsvp->GmplsLsps().end() && listed->second.reserveCode == AnswerCode::Success &&
                   listed->second.connectCode == AnswerCode::Success;
        });
        if (connected && !tunnel.gmplsLspChanged) continue;
        followed.push_back(connected ? tunnel.Up(lspId) : tunnel.Down());
    }
    if (!followed.empty()) tem_.Update(followed);
    return followed.size();
}

// The component leaves a tunnel on the cross-connect that its primary slot led to when TEM last named a static
// LSP there. So TEM names the LSP anew whenever it hears that it is up, or that it went down.
size_t Workload::FollowStaticLsps() {
    const std::set<uint32_t> reported = std::exchange(tem_.slspReported, {});
    std::vector<Tunnel> followed;
    for (const auto& [key, tunnel] : tem_.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && reported.contains(tunnel.staticLspNameId)) {
            followed.push_back(tunnel);
        }
    }
    if (!followed.empty()) tem_.Update(followed);
    return followed.size();
}

size_t Workload::ReactAsRsvp(RsvpClient& rsvp) {
    std::vector<TNQ_LSP_KEY_S> reported = std::exchange(rsvp.errors, {});
    for (const Preemption& preemption : std::exchange(rsvp.preemptions, {})) reported.push_back(preemption.key);

    // Those refused and those of a reported key, in the order of the list, found without walking all of it.
    std::set<RsvpClient::XcId> badIds = rsvp.Refused();
    for (const TNQ_LSP_KEY_S& key : reported) {
        Lsp first;
        first.key = key;
        for (auto at = rsvp.Lsps().lower_bound(first); at != rsvp.Lsps().end() && at->second.key == key; ++at) {
            badIds.insert(at->first);
        }
    }
    std::vector<Lsp> bad;
    std::vector<Lsp> badReserved;  // refused reservations, which hold no in-segment
    for (const RsvpClient::XcId& id : badIds) bad.push_back(rsvp.Lsps().at(id));
    std::vector<GmplsLsp> badGmpls;
    for (const auto& [key, lsp] : rsvp.GmplsLsps()) {
        if (IsRefused(lsp.reserveCode) || IsRefused(lsp.connectCode) || std::ranges::count(reported, key) != 0) {
            badGmpls.push_back(lsp);
        }
    }
    for (const LspAnswer& answer : std::exchange(rsvp.answers, {})) {
        if (answer.msgType != MSG_TNQI_RESERVE_LSP_XC) continue;
        if (answer.key.type == LspKeyType::Gmpls) {
            const GmplsLsp lsp = rsvp.CurrentGmpls(NthGmpls(answer.key.tunnelId));
            const bool connects = answer.code == AnswerCode::Success && lsp.reserveCode == AnswerCode::Success &&
                                  lsp.connectCode == AnswerCode::None && rsvp.GmplsLsps().contains(lsp.key);
            if (connects) rsvp.AskToConnectGmpls(lsp);
            continue;
        }
        const auto asked = std::ranges::find_if(reserving_, [&](auto& each) { return each.first.key == answer.key; });
        if (asked == reserving_.end()) continue;
        answer.code == AnswerCode::Success ? rsvp.AskToConnect(asked->second) : badReserved.push_back(asked->second);
        reserving_.erase(asked);
    }
    if (!bad.empty()) rsvp.Release(bad);
    if (!badReserved.empty()) rsvp.Release(badReserved, RsvpClient::Part::OutSegment);
    for (const GmplsLsp& lsp : badGmpls) rsvp.ReleaseGmpls(lsp);
    return bad.size() + badReserved.size() + badGmpls.size();
}

// A reservation holds no in-segment, so its release names the out-segment alone: the component releases every
// in-segment of the interface and previous hop that a release names, which other cross-connects of the LSP may use.
void Workload::StopWaiting() {
    for (const auto& [id, lsp] : std::exchange(reserving_, {})) OwnerOf(lsp).Release(lsp, RsvpClient::Part::OutSegment);
    for (RsvpClient* rsvp : router_.RsvpInstances()) {
        for (const auto& [key, lsp] : std::map(rsvp->GmplsLsps())) {
            if (lsp.reserveCode == AnswerCode::None) rsvp->ReleaseGmpls(lsp);
        }
    }
}

}  // namespace sim
