#include "sim/soak/static_workload.h"

#include <algorithm>
#include <set>

namespace sim {
namespace {

constexpr uint32_t kUnset = 0xFFFFFFFF;
// Each LSP's role follows from its name id: ingress, transit, egress, ingress, and so on. The CR-LSPs' ids are
// apart from the bidirectional ones', since TEM binds both kinds by the one id.
constexpr uint32_t kBiLsps = 6;
constexpr uint32_t kFirstCrLsp = 11;
constexpr uint32_t kCrLsps = 6;
constexpr uint32_t kInterfaces[] = {81, 82, 83};
constexpr uint32_t kBandwidths[] = {0, 100, 200};
constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute
constexpr uint8_t kDown = 0;             // the state that takes static LSPs down
constexpr uint8_t kUp = 1;
// Static labels, below the label agent's dynamic pool and apart from the rings' own.
constexpr uint32_t kFirstBiLabel = 16'100;
constexpr uint32_t kFirstCrLabel = 16'600;
constexpr uint32_t kFirstOutLabel = 2'000;
// Next hops that some directions name without an interface: RM4 routes each by one of the interfaces.
constexpr Ipv4Addr kRoutedHops[] = {0x0A00F001, 0x0A00F002};
constexpr uint8_t kLoopbackOn = 1;
// Tunnels of an outer layer that directions may leave by, apart from the workload's tunnels.
constexpr uint32_t kFirstOuterTunnel = 30'001;

cfgi::ConfigurationLsrRole RoleOf(uint32_t lspNameId) {
    constexpr cfgi::ConfigurationLsrRole kRoles[] = {
        cfgi::ConfigurationLsrRole::Ingress, cfgi::ConfigurationLsrRole::Transit, cfgi::ConfigurationLsrRole::Egress};
    return kRoles[lspNameId % 3];
}

Ipv4Addr AddressOf(uint32_t ifIndex) { return 0x0A000001 + (ifIndex << 8); }
// Mostly the neighbour's address, now and then another behind the same interface.
Ipv4Addr NextHopOf(uint32_t ifIndex, bool other) { return AddressOf(ifIndex) + (other ? 2 : 1); }

// Two sets of in-labels, so that a set may move an LSP to the other.
uint32_t BiInLabel(uint32_t lspNameId, uint32_t direction, bool other) {
    return kFirstBiLabel + lspNameId * 10 + direction * 2 + (other ? 1 : 0);
}
uint32_t CrInLabel(uint32_t lspNameId, bool other) { return kFirstCrLabel + lspNameId * 10 + (other ? 1 : 0); }

template <class Record, class Key>
std::optional<Record> Find(const std::vector<Record>& records, Key key) {
    const auto found = std::ranges::find_if(records, key);
    return found == records.end() ? std::nullopt : std::optional<Record>(*found);
}

}  // namespace

std::vector<uint32_t> EgressCrLspNameIds() {
    std::vector<uint32_t> ids;
    for (uint32_t id = kFirstCrLsp; id < kFirstCrLsp + kCrLsps; ++id) {
        if (RoleOf(id) == cfgi::ConfigurationLsrRole::Egress) ids.push_back(id);
    }
    return ids;
}

void StaticWorkload::Note(const std::string& what) const {
    if (trace_) *trace_ << "   static: " << what << '\n';
}

void StaticWorkload::Start(uint32_t arpGroup) {
    arpGroup_ = arpGroup;
    for (const uint32_t ifIndex : kInterfaces) {
        Ifm::Port& port = router_.ifm.At(ifIndex);
        port.groupId = arpGroup;
        port.address = AddressOf(ifIndex);
        router_.config.ChangeTeLink(ifIndex, QOB_OP_ADD);
    }
    for (size_t hop = 0; hop < std::size(kRoutedHops); ++hop) {
        router_.rm4.SetRoute(kRoutedHops[hop], {.cost = 1, .outIfIndex = kInterfaces[hop]});
    }
    ChangeDownloadType();
}

// ---- Bidirectional static LSPs ----

void StaticWorkload::ConfigureBiLsp() {
    if (later_.Percent(15)) Loopback();
    const uint32_t lspNameId = 1 + random_.Below(kBiLsps);
    const auto stored = router_.config.StoredOf<cfgi::BiSlspRecord>();
    const bool exists = std::ranges::any_of(stored, [&](const auto& lsp) { return lsp.lspNameIndex == lspNameId; });
    if (!exists) return AddBiLsp(lspNameId);
    const uint32_t draw = random_.Below(10);
    if (draw < 6) return SetDirection(lspNameId, 1 + draw % 2);
    if (draw < 8) {
        const uint32_t direction = 1 + random_.Below(2);
        Note("LSP " + std::to_string(lspNameId) + " loses direction " + std::to_string(direction));
        router_.config.ChangeUniSlsp({.lspNameIndex = lspNameId, .direction = direction}, QOB_OP_DELETE);
        router_.config.routedInDoubt.erase({lspNameId, direction});
        return;
    }
    if (draw == 8) {
        Note("LSP " + std::to_string(lspNameId) + " set");
        cfgi::BiSlspRecord record = *Find(stored, [&](const auto& lsp) { return lsp.lspNameIndex == lspNameId; });
        router_.config.ChangeBiSlsp(record, QOB_OP_SET);
        return;
    }
    DeleteBiLsp(lspNameId);
}

// The LSP comes first, then its directions, mostly in one go and now and then with one missing.
void StaticWorkload::AddBiLsp(uint32_t lspNameId) {
    const cfgi::ConfigurationLsrRole role = RoleOf(lspNameId);
    Note("LSP " + std::to_string(lspNameId) + " added as role " + std::to_string(Raw(role)));
    router_.config.ChangeBiSlsp({.lspNameIndex = lspNameId,
                                 .lsrRole = Raw(role),
                                 .tunnelId = static_cast<uint16_t>(lspNameId),
                                 .ingressLsrId = role == cfgi::ConfigurationLsrRole::Ingress ? kLocalLsrId : 0x02020202,
                                 .egressLsrId = role == cfgi::ConfigurationLsrRole::Egress ? kLocalLsrId : 0x03030303});
    for (uint32_t direction = 1; direction <= 2; ++direction) {
        if (!random_.Percent(10)) SetDirection(lspNameId, direction);
    }
}

// A direction leaves by one interface or another; one that leaves nowhere has only its in-label. Now and then a
// transit direction lacks its out-label, and the LSP is not complete.
void StaticWorkload::SetDirection(uint32_t lspNameId, uint32_t direction) {
    const cfgi::ConfigurationLsrRole role = RoleOf(lspNameId);
    const bool forward = direction == 1;
    const bool hasIn =
        role == cfgi::ConfigurationLsrRole::Transit || (role == cfgi::ConfigurationLsrRole::Ingress) != forward;
    const bool hasOut =
        role == cfgi::ConfigurationLsrRole::Transit || (role == cfgi::ConfigurationLsrRole::Ingress) == forward;
    const uint32_t ifIndex = kInterfaces[random_.Below(std::size(kInterfaces))];
    const bool otherHop = random_.Percent(20);
    const bool otherLabel = random_.Percent(50);
    // Only a direction with both labels lacks its out-label: one without any label would be no direction at all.
    const bool incomplete = hasIn && hasOut && random_.Percent(10);
    cfgi::UniSlspRecord record{.lspNameIndex = lspNameId,
                               .direction = direction,
                               .outIfIndex = hasOut ? ifIndex : kUnset,
                               .nextHop = hasOut ? NextHopOf(ifIndex, otherHop) : 0,
                               .bandwidth = kBandwidths[random_.Below(std::size(kBandwidths))],
                               .inLabel = hasIn ? BiInLabel(lspNameId, direction, otherLabel) : kUnset,
                               .outLabel = hasOut && !incomplete ? kFirstOutLabel + lspNameId * 10 + direction : kUnset,
                               .tnlIfIndex = kUnset};
    uint32_t outIfIndex = record.outIfIndex;
    uint32_t nextHop = record.nextHop;
    std::string leaves = hasOut ? LeaveOtherwise(outIfIndex, nextHop) : "";
    record.outIfIndex = outIfIndex;
    record.nextHop = nextHop;
    if (hasOut && leaves.empty()) leaves = LeaveByTunnel(record);
    const auto stored = router_.config.StoredOf<cfgi::UniSlspRecord>();
    const bool exists = std::ranges::any_of(
        stored, [&](const auto& each) { return each.lspNameIndex == lspNameId && each.direction == direction; });
    Note("LSP " + std::to_string(lspNameId) + " direction " + std::to_string(direction) + (exists ? " set" : " added") +
         (hasOut
              ? leaves.empty() ? " out of " + std::to_string(ifIndex) + (otherHop ? " by the other hop" : "") : leaves
              : "") +
         (hasIn ? " in-label " + std::to_string(record.inLabel.value()) : "") + (incomplete ? ", incomplete" : ""));
    router_.config.ChangeUniSlsp(record, exists ? QOB_OP_SET : QOB_OP_ADD);
}

// The directions go first, as the operator's framework takes them with their LSP.
void StaticWorkload::DeleteBiLsp(uint32_t lspNameId) {
    Note("LSP " + std::to_string(lspNameId) + " deleted");
    for (const cfgi::UniSlspRecord& direction : router_.config.StoredOf<cfgi::UniSlspRecord>()) {
        if (direction.lspNameIndex != lspNameId) continue;
        router_.config.ChangeUniSlsp(direction, QOB_OP_DELETE);
        router_.config.routedInDoubt.erase({lspNameId, direction.direction});
    }
    router_.config.ChangeBiSlsp({.lspNameIndex = lspNameId}, QOB_OP_DELETE);
}

// ---- Static CR-LSPs ----

void StaticWorkload::ConfigureCrLsp() {
    const uint32_t lspNameId = kFirstCrLsp + random_.Below(kCrLsps);
    const auto stored = router_.config.StoredOf<cfgi::StaticCrLspRecord>();
    const bool exists = std::ranges::any_of(stored, [&](const auto& lsp) { return lsp.lspNameIndex == lspNameId; });
    if (exists && random_.Percent(25)) {
        Note("CR-LSP " + std::to_string(lspNameId) + " deleted");
        router_.config.ChangeStaticCrLsp({.lspNameIndex = lspNameId}, QOB_OP_DELETE);
        return;
    }
    if (exists && random_.Percent(15)) {
        cfgi::StaticLspNameRecord name{.lspNameId = lspNameId};
        const std::string text = "static-" + std::to_string(lspNameId) + (random_.Percent(50) ? "-b" : "");
        std::ranges::copy(text, name.name.begin());
        Note("CR-LSP " + std::to_string(lspNameId) + " named " + text);
        router_.config.ChangeStaticLspName(name, QOB_OP_SET);
        return;
    }
    const cfgi::ConfigurationLsrRole role = RoleOf(lspNameId);
    const bool hasIn = role != cfgi::ConfigurationLsrRole::Ingress;
    const bool hasOut = role != cfgi::ConfigurationLsrRole::Egress;
    const uint32_t outIf = kInterfaces[random_.Below(std::size(kInterfaces))];
    const uint32_t inIf = kInterfaces[random_.Below(std::size(kInterfaces))];
    const bool otherHop = random_.Percent(20);
    const bool otherLabel = random_.Percent(50);
    cfgi::StaticCrLspRecord record{};
    record.lspNameIndex = lspNameId;
    record.lsrRole = Raw(role);
    record.ingressLsrId = role == cfgi::ConfigurationLsrRole::Ingress ? kLocalLsrId : 0x02020202;
    // An ingress one names no egress, which would have to be its tunnel's.
    record.egressLsrId = role == cfgi::ConfigurationLsrRole::Egress    ? kLocalLsrId
                         : role == cfgi::ConfigurationLsrRole::Ingress ? 0
                                                                       : 0x03030303;
    record.tunnelId = static_cast<uint16_t>(lspNameId);
    record.inIfIndex = hasIn ? inIf : kUnset;
    record.inLabel = hasIn ? CrInLabel(lspNameId, otherLabel) : kUnset;
    record.outIfIndex = hasOut ? outIf : kUnset;
    record.nextHop = hasOut ? NextHopOf(outIf, otherHop) : 0;
    record.outLabel = hasOut ? kFirstOutLabel + lspNameId * 10 : kUnset;
    record.bandwidth = kBandwidths[random_.Below(std::size(kBandwidths))];
    uint32_t outIfIndex = record.outIfIndex;
    uint32_t nextHop = record.nextHop;
    const std::string leaves = hasOut ? LeaveOtherwise(outIfIndex, nextHop) : "";
    record.outIfIndex = outIfIndex;
    record.nextHop = nextHop;
    Note("CR-LSP " + std::to_string(lspNameId) + (exists ? " set" : " added") + " as role " +
         std::to_string(Raw(role)) + (hasIn ? " in-label " + std::to_string(record.inLabel.value()) : "") +
         (hasOut ? leaves.empty() ? " out of " + std::to_string(outIf) : leaves : ""));
    router_.config.ChangeStaticCrLsp(record, exists ? QOB_OP_SET : QOB_OP_ADD);
}

// Now and then a direction names only its next hop, which RM4 routes. Gives how it leaves then, nothing when it
// keeps its interface.
std::string StaticWorkload::LeaveOtherwise(uint32_t& outIfIndex, uint32_t& nextHop) {
    if (!later_.Percent(20)) return "";
    outIfIndex = kUnset;
    nextHop = kRoutedHops[later_.Below(std::size(kRoutedHops))];
    router_.config.routedNextHops.insert(nextHop);
    return " by the route to " + std::to_string(nextHop);
}

// Now and then a direction leaves by a tunnel of an outer layer that TEM has, which needs no next hop. When TEM
// has none, it is asked to add one, whose interface is in the ARP agent's group, and the direction keeps its
// interface this time. Gives how the direction leaves, nothing when it keeps its interface.
std::string StaticWorkload::LeaveByTunnel(cfgi::UniSlspRecord& direction) {
    if (!tunnels_.Percent(15)) return "";
    std::vector<const Tunnel*> outer;
    std::set<uint32_t> listedIfs;
    for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
        if (!tunnel.outLayer) continue;
        listedIfs.insert(tunnel.ifIndex);
        if (tunnel.code == AnswerCode::Success) outer.push_back(&tunnel);
    }
    if (outer.empty() || tunnels_.Percent(10)) {
        const uint32_t slot = tunnels_.Below(std::size(kOuterTunnelIfs));
        const uint32_t ifIndex = kOuterTunnelIfs[slot];
        if (!listedIfs.contains(ifIndex)) {
            Ifm::Port port = router_.ifm.At(ifIndex);
            port.groupId = arpGroup_;
            port.address = AddressOf(ifIndex);
            router_.ifm.Change(ifIndex, port);
            Tunnel tunnel = P2pTunnel(kFirstOuterTunnel + slot);
            tunnel.outLayer = true;
            tunnel.ifIndex = ifIndex;
            Note("TEM adds the outer tunnel " + std::to_string(tunnel.stId) + " on " + std::to_string(ifIndex));
            router_.tem.AskToAdd(tunnel);
        }
        if (outer.empty()) return "";
    }
    const Tunnel& tunnel = *outer[tunnels_.Below(outer.size())];
    direction.outIfIndex = tunnel.ifIndex;
    direction.nextHop = 0;
    direction.outIfIsTunnel = 1;
    direction.tnlNameId = tunnel.stId;
    direction.tnlIfIndex = tunnel.ifIndex;
    return " by tunnel " + std::to_string(tunnel.stId) + " on " + std::to_string(tunnel.ifIndex);
}

// The directions that leave by the tunnel lose their way out with its interface.
void StaticWorkload::DeleteOuterTunnel() {
    std::vector<Tunnel> outer;
    for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
        if (tunnel.outLayer) outer.push_back(tunnel);
    }
    if (outer.empty()) return;
    const Tunnel tunnel = outer[tunnels_.Below(outer.size())];
    Note("TEM deletes the outer tunnel " + std::to_string(tunnel.stId));
    router_.tem.Delete(tunnel);
}

void StaticWorkload::MoveRoute() {
    const Ipv4Addr hop = kRoutedHops[later_.Below(std::size(kRoutedHops))];
    const uint32_t ifIndex = kInterfaces[later_.Below(std::size(kInterfaces))];
    Note("the route to " + std::to_string(hop) + " now out of " + std::to_string(ifIndex));
    router_.rm4.SetRoute(hop, {.cost = 1, .outIfIndex = ifIndex});
}

// Either kind of clear: 0, or any value but 1.
void StaticWorkload::Loopback() {
    const auto stored = router_.config.StoredOf<cfgi::BiSlspRecord>();
    if (stored.empty()) return;
    const uint32_t lspNameId = stored[later_.Below(stored.size())].lspNameIndex;
    const bool on = later_.Percent(60);
    const uint8_t value = on ? kLoopbackOn : later_.Percent(50) ? 0 : 2;
    Note("LSP " + std::to_string(lspNameId) + (on ? " looped back" : " no longer looped back"));
    if (on) {
        constexpr uint64_t kMsPerMinute = 60'000;
        router_.config.loopedBack.insert(lspNameId);
        router_.config.loopbackEndsBy[lspNameId] =
            router_.bus.clock.NowMs() + uint64_t{router_.config.loopbackClearMinutes} * kMsPerMinute;
    }
    router_.config.loopbackCommanded.insert(lspNameId);
    router_.config.Act(cfgi::LoopbackAction{.LspNameIndex = lspNameId, .loopback = value});
}

// ---- Many at once ----

template <class Record>
std::vector<Record> StaticWorkload::AddedAgain(std::vector<Record> stored) {
    std::vector<Record> again;
    if (stored.empty() || !addedAgain_.Percent(30)) return again;
    const uint32_t count = 1 + addedAgain_.Below(2);
    for (uint32_t n = 0; n < count && !stored.empty(); ++n) {
        const size_t at = addedAgain_.Below(stored.size());
        again.push_back(stored[at]);
        stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return again;
}

void StaticWorkload::DeleteMany() {
    const uint32_t draw = random_.Below(5);
    if (draw < 2) {
        const auto again = AddedAgain(router_.config.StoredOf<cfgi::BiSlspRecord>());
        Note("every bidirectional LSP deleted, " + std::to_string(again.size()) + " added again");
        router_.config.DeleteAllBiSlsps(again);
    } else if (draw < 4) {
        const auto again = AddedAgain(router_.config.StoredOf<cfgi::StaticCrLspRecord>());
        Note("every CR-LSP deleted, " + std::to_string(again.size()) + " added again");
        router_.config.DeleteAllStaticCrLsps(again);
    } else {
        const uint32_t ifIndex = kInterfaces[random_.Below(std::size(kInterfaces))];
        Note("every direction out of " + std::to_string(ifIndex) + " deleted");
        router_.config.DeleteAllUniSlspsOn(ifIndex);
    }
}

void StaticWorkload::DeleteAll() {
    for (const cfgi::BiSlspRecord& lsp : router_.config.StoredOf<cfgi::BiSlspRecord>()) DeleteBiLsp(lsp.lspNameIndex);
    for (const cfgi::StaticCrLspRecord& lsp : router_.config.StoredOf<cfgi::StaticCrLspRecord>()) {
        router_.config.ChangeStaticCrLsp(lsp, QOB_OP_DELETE);
    }
    const auto bindings = router_.tem.SlspBindings();
    for (const auto& [lspNameId, binding] : bindings) {
        router_.tem.UnbindStaticLsp(binding.tnlNameId, lspNameId);
        ClearSlotsNaming(lspNameId, 0);
    }
}

// ---- TEM and the interfaces ----

// Ingress LSPs and bidirectional egress ones are bound, whether they are configured or not, to TE tunnels that
// are not segment-routed, nor of an outer layer. Now and then the tunnel names a bidirectional LSP it is bound to
// in its primary slot, or one that named an LSP there clears the slot again.
void StaticWorkload::Bind() {
    std::vector<uint32_t> bindable;
    for (uint32_t lspNameId = 1; lspNameId <= kBiLsps; ++lspNameId) bindable.push_back(lspNameId);
    for (uint32_t lspNameId = kFirstCrLsp; lspNameId < kFirstCrLsp + kCrLsps; ++lspNameId) {
        bindable.push_back(lspNameId);
    }
    std::erase_if(bindable, [](uint32_t lspNameId) {
        const cfgi::ConfigurationLsrRole role = RoleOf(lspNameId);
        return role == cfgi::ConfigurationLsrRole::Transit ||
               (role == cfgi::ConfigurationLsrRole::Egress && lspNameId >= kFirstCrLsp);
    });
    const uint32_t lspNameId = bindable[random_.Below(bindable.size())];
    if (tunnels_.Percent(10)) ClearPrimarySlot();
    TemClient& tem = router_.tem;
    const auto bound = tem.SlspBindings().find(lspNameId);
    if (bound != tem.SlspBindings().end() && random_.Percent(30)) {
        Note("TEM unbinds " + std::to_string(lspNameId));
        tem.UnbindStaticLsp(bound->second.tnlNameId, lspNameId);
        return ClearSlotsNaming(lspNameId, 0);
    }
    std::vector<uint32_t> stIds;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && key.type == TunnelKeyType::P2p && !IsSegmentRouted(tunnel) &&
            !tunnel.outLayer) {
            stIds.push_back(tunnel.stId);
        }
    }
    if (stIds.empty()) return;
    const uint32_t stId = stIds[random_.Below(stIds.size())];
    const bool shutdown = random_.Percent(20);
    Note("TEM binds " + std::to_string(lspNameId) + " to " + std::to_string(stId) + (shutdown ? ", shut down" : ""));
    tem.BindStaticLsp(stId, lspNameId, shutdown);
    ClearSlotsNaming(lspNameId, stId);
    if (lspNameId <= kBiLsps && tunnels_.Percent(20)) NameInPrimarySlot(stId, lspNameId);
}

// A tunnel that names a bidirectional LSP in its primary slot is itself bidirectional.
void StaticWorkload::NameInPrimarySlot(uint32_t stId, uint32_t lspNameId) {
    for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
        if (tunnel.stId != stId) continue;
        Note("tunnel " + std::to_string(stId) + " names " + std::to_string(lspNameId) + " in its primary slot");
        Tunnel named = tunnel;
        named.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
        named.staticLspNameId = lspNameId;
        return router_.tem.Update(named);
    }
}

// A tunnel that named a static LSP in its primary slot names it no more, and is no longer bidirectional.
void StaticWorkload::ClearPrimarySlot(Tunnel tunnel) {
    Note("tunnel " + std::to_string(tunnel.stId) + " no longer names " + std::to_string(tunnel.staticLspNameId) +
         " in its primary slot");
    tunnel.type &= static_cast<uint16_t>(~TNQ_TNNL_TYPE_BIDIRECTIONAL);
    tunnel.staticLspNameId = 0;
    router_.tem.Update(tunnel);
}

void StaticWorkload::ClearPrimarySlot() {
    std::vector<Tunnel> naming;
    for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
        if (tunnel.staticLspNameId != 0) naming.push_back(tunnel);
    }
    if (!naming.empty()) ClearPrimarySlot(naming[tunnels_.Below(naming.size())]);
}

// TEM names an LSP only in the slot of the tunnel it is bound to, `stId`; 0 when it is bound to none.
void StaticWorkload::ClearSlotsNaming(uint32_t lspNameId, uint32_t stId) {
    std::vector<Tunnel> naming;
    for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
        if (tunnel.staticLspNameId == lspNameId && tunnel.stId != stId) naming.push_back(tunnel);
    }
    for (const Tunnel& tunnel : naming) ClearPrimarySlot(tunnel);
}

void StaticWorkload::ChangeInterface() {
    if (later_.Percent(30)) MoveRoute();
    if (tunnels_.Percent(10)) DeleteOuterTunnel();
    const uint32_t ifIndex = kInterfaces[random_.Below(std::size(kInterfaces))];
    Ifm::Port port = router_.ifm.At(ifIndex);
    port.state = port.state == kDown ? kUp : kDown;
    Note("interface " + std::to_string(ifIndex) + (port.state == kDown ? " down" : " up"));
    router_.ifm.Change(ifIndex, port);
}

void StaticWorkload::ChangeDownloadType() {
    const uint32_t type = random_.Percent(70) ? 1 : 0;
    Note(type == 1 ? "connected at once" : "connected by the walks");
    const bool exists = std::ranges::any_of(router_.config.StoredOf<cfgi::MplsDefaultRecord>(),
                                            [](const auto& each) { return each.enAttribute == kDownloadXcType; });
    router_.config.ChangeMplsDefault({kDownloadXcType, type}, exists ? QOB_OP_SET : QOB_OP_ADD);
}

bool StaticWorkload::Heal() {
    const auto links = router_.config.TeLinks();
    bool teLinksBack = false;
    for (const uint32_t ifIndex : kInterfaces) {
        if (!links.contains(ifIndex)) {
            router_.config.ChangeTeLink(ifIndex, QOB_OP_ADD);
            teLinksBack = true;
        }
        Ifm::Port port = router_.ifm.At(ifIndex);
        if (port.state == kUp) continue;
        port.state = kUp;
        router_.ifm.Change(ifIndex, port);
    }
    return teLinksBack;
}

}  // namespace sim
