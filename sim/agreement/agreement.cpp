// Clients never learn the indexes under which an engine keeps their LSPs. So both sides are brought into
// a form without indexes, in which a cross-connect is the sorted list of its entries, and are compared
// as multisets. Two LSPs that share an XC index then show as one cross-connect that nobody asked for.
#include "sim/agreement/agreement.h"

#include <set>
#include <sstream>

#include "sim/agreement/agreement_lists.h"
#include "sim/agreement/label_lists.h"
#include "sim/agreement/stored_tables.h"
#include "sim/router/address_text.h"

namespace sim {
namespace {

// Sink nodes above it are virtual nodes, joining another ring.
constexpr uint8_t kLastRealRingNode = 127;
// A ring's span without its out-interface.
constexpr uint32_t kUnsetIfIndex = 0xFFFFFFFF;
// How long past its auto-clear time a loopback may still show at the engines: a switchover's smoothing, or the
// engines' resynchronisation with a new master, ends it a little later.
constexpr uint64_t kLoopbackClearMarginMs = 60'000;

struct Entry {
    enum Kind { Ilm, Nhlfe, BypassNhlfe } kind;
    uint32_t label;
    uint32_t way;  // an interface, or the bypass tunnel's FtId
    Ipv4Addr nextHop = 0;
    Ipv4Addr egress = 0;
    bool inUse = false;

    auto operator<=>(const Entry&) const = default;
};

using CrossConnect = std::vector<Entry>;

struct TunnelRow {
    uint32_t ftId;
    uint16_t tunnelId;
    Ipv4Addr egress;

    auto operator<=>(const TunnelRow&) const = default;
};

struct Reservation {
    ResourceManager::Holder holder;
    uint64_t bandwidth;

    bool operator<(const Reservation& other) const {
        return std::tie(holder, bandwidth) < std::tie(other.holder, other.bandwidth);
    }
};

std::ostream& operator<<(std::ostream& out, const CrossConnect& entries) {
    for (const Entry& entry : entries) {
        constexpr const char* kKinds[] = {"ILM", "NHLFE", "bypass NHLFE"};
        out << '[' << kKinds[entry.kind] << " label " << entry.label << " over " << entry.way
            << (entry.inUse ? " in use]" : "]");
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const std::pair<uint32_t, uint64_t>& reservation) {
    return out << reservation.first << " of " << reservation.second;
}

std::ostream& operator<<(std::ostream& out, const TunnelRow& tunnel) {
    return out << tunnel.tunnelId << " with FtId " << tunnel.ftId;
}

std::ostream& operator<<(std::ostream& out, const Reservation& reservation) {
    return out << reservation.bandwidth << " for out-label " << Raw(reservation.holder.outSegment.outLabel);
}

// An information TLV of an interface that IFM is to tell.
struct InterfaceTlv {
    uint32_t ifIndex;
    uint16_t tlvType;

    auto operator<=>(const InterfaceTlv&) const = default;
};

std::ostream& operator<<(std::ostream& out, const InterfaceTlv& tlv) {
    return out << tlv.tlvType << " of interface " << tlv.ifIndex;
}

struct Address {
    Ipv4Addr value;

    auto operator<=>(const Address&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Address& address) { return out << Ipv4Text(address.value); }

std::ostream& operator<<(std::ostream& out, const ArpAgent::NextHop& nextHop) {
    return out << Address{nextHop.second} << " over " << nextHop.first;
}

// A label stack as the engines hold it: a stick label's, with its in-label, or an SR-TE LSP's, with 0.
struct StackRow {
    uint32_t inLabel;
    std::vector<uint32_t> labels;

    std::strong_ordering operator<=>(const StackRow& other) const {
        if (const auto order = inLabel <=> other.inLabel; order != 0) return order;
        return CompareLabels(labels, other.labels);
    }
    bool operator==(const StackRow& other) const { return (*this <=> other) == 0; }
};

std::ostream& operator<<(std::ostream& out, const StackRow& row) {
    out << (row.inLabel == 0 ? "of an LSP" : "of stick label " + std::to_string(row.inLabel)) << ':';
    for (const uint32_t label : row.labels) out << ' ' << label;
    return out;
}

// An ingress LSP, by its tunnel's key and its own id.
using IngressKey = std::tuple<uint16_t, Ipv4Addr, Ipv4Addr, uint16_t>;

// A member of a ring in an engine: the ring id and what tells the member apart. Signed, since the standard
// library of a big-endian cross toolchain compares vectors of unsigned numbers wrongly: {1, 1} < {1, 3} is false.
using RingMember = std::vector<int64_t>;

std::ostream& operator<<(std::ostream& out, const RingMember& member) {
    for (size_t i = 0; i < member.size(); ++i) out << (i == 0 ? "" : " ") << member[i];
    return out;
}

// A ring's span, with the bandwidth reserved on it.
using RingSpan = std::tuple<uint32_t, uint32_t, uint64_t>;

std::ostream& operator<<(std::ostream& out, const RingSpan& span) {
    return out << std::get<0>(span) << ' ' << std::get<1>(span) << ' ' << std::get<2>(span);
}

// A protection ring as the configuration has it: the map from the local node going east, and the sink nodes
// whose eight labels are all set.
struct RingConfig {
    cfgi::RingBasicRecord basic{};
    std::vector<uint8_t> map;
    std::map<uint8_t, cfgi::RingSinkNodeRecord> readySinks;
    std::vector<std::tuple<uint8_t, uint32_t, uint8_t, uint8_t>> virtualNodes;  // id, ring, joints
};

// All that the clients were told is up.
struct Wanted {
    std::vector<TunnelRow> tunnels;
    // By FtId, the ingress LSP that works for a tunnel that is up.
    std::map<uint32_t, IngressKey> tunnelPaths;
    std::map<IngressKey, size_t> ingressXcs;  // into crossConnects, until they are sorted
    std::map<IngressKey, CrossConnect> ingressPaths;
    std::vector<uint32_t> announcedFtIds;
    std::vector<CrossConnect> crossConnects;
    // Of P2MP LSPs, at the engines that take table 69: an ILM without its interface, and an NHLFE a branch.
    std::vector<CrossConnect> p2mpCrossConnects;
    // The P2MP ids of the LSPs that are up with a leaf on this router, whose egress tunnels the tunnel agent
    // holds, and of all P2MP LSPs: a smoothing of the P2MP class tells the agent of every session with an LSP that is
    // up.
    std::vector<uint32_t> p2mpEgressIds;
    std::vector<uint32_t> p2mpSessionIds;
    // The interfaces of the UNI bindings of GMPLS tunnels that are up: the engines may hold their entries.
    std::vector<uint32_t> uniInterfaces;
    std::vector<uint32_t> labels;
    std::vector<Reservation> reservations;
    // Of segment routing: each binding SID with the FtIds of the tunnels that claim it, and the label stacks
    // (the SID stacks are judged in full elsewhere). The component keeps an SR-TE LSP that is down until TEM deletes it
    // or its tunnel, or adds another to an IPv4 tunnel, and TEM does not smooth it: so one whose down was lost
    // is aged as one not smoothed.
    std::map<uint32_t, std::vector<uint32_t>> bindingSids;
    std::vector<StackRow> stacks;
    std::vector<StackRow> downStacks;  // may be held or not
    // Of the static LSPs: the next hops of their configured directions, by out-interface the bandwidth that
    // each installed out-segment reserves, and by name id those whose object the engines hold.
    std::vector<ArpAgent::NextHop> nextHops;
    std::vector<std::pair<uint32_t, uint64_t>> staticReservations;
    std::vector<uint32_t> staticLsps;
    InstalledStaticLsps installedStatics;
    // By name id, the cross-connects by which a bidirectional LSP that may be installed leaves from here, which a
    // tunnel that names it in its primary slot leads into; and whether it is surely installed by one of them.
    std::map<uint32_t, std::pair<bool, std::vector<CrossConnect>>> staticWays;
    // By FtId, of a tunnel that names a bidirectional LSP in its primary slot: that LSP, and whether the tunnel
    // must lead into it.
    struct StaticPath {
        uint32_t lspNameId;
        bool must;
    };
    std::map<uint32_t, StaticPath> staticPaths;
    // The next hops that directions name without an interface, which RM4 may hold subscribed: the component
    // sends no unsubscription when such a direction goes.
    std::vector<Address> routedHopsAllowed;
    // Those of the LSPs installed by their route, which RM4 must hold: the walk subscribes them again when a
    // grant has dropped them.
    std::vector<Address> routedHopsNeeded;
    // Of the rings in service: what the configuration asks of each, and the reservations of their spans.
    std::map<uint32_t, RingConfig> rings;
    std::set<uint32_t> ringsInService;
    std::vector<RingSpan> ringSpans;
};

// What the peers may hold or not: of static LSPs, and the labels of stick labels read back from older records.
struct MayHold {
    std::vector<CrossConnect> crossConnects;
    std::vector<uint32_t> labels;
    std::vector<std::pair<uint32_t, uint64_t>> reservations;
    std::vector<uint32_t> staticLsps;
};

// Binding SIDs are taken from the label agent as they stand, and stick labels that TEM left to the component
// from its dynamic pool; TEM's own stick labels are not the agent's. A stick label that a soft reset read back
// from an older record may hold a label that the agent has given to another object since, or has let go of.
void WantSegmentRouting(const TemClient& tem, Wanted& wanted, MayHold& mayHold) {
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success) continue;
        TlvReader tlvs(tunnel.moreTlvs);
        while (auto tlv = tlvs.Next()) {
            if (tlv->type != TLV_TNQI_TNL_BINDINGSID_INFO) continue;
            const uint32_t sid = tlv->As<tnqi::BindingSidInfo>().bindingSid;
            if (sid != 0) wanted.bindingSids[sid].push_back(tunnel.ftId);
        }
    }
    for (const auto& [sid, ftIds] : wanted.bindingSids) wanted.labels.push_back(sid);
    for (const auto& [key, lsp] : tem.SrLsps()) {
        if (lsp.code != AnswerCode::Success) continue;
        if (!lsp.IsSrv6()) (lsp.down ? wanted.downStacks : wanted.stacks).push_back({0, lsp.labels});
    }
    for (const auto& [plspId, stick] : tem.StickLabels()) {
        if (stick.code != AnswerCode::Success || stick.label == 0) continue;
        wanted.stacks.push_back({stick.label, stick.labels});
        if (!stick.learned) continue;
        const bool readBack = tem.readBackStickLabels.contains({plspId, stick.label});
        (readBack ? mayHold.labels : wanted.labels).push_back(stick.label);
    }
    std::ranges::sort(wanted.stacks);
}

}  // namespace

std::optional<tnqi::GmplsBindingInfo> BindingOf(const Tunnel& tunnel) {
    TlvReader tlvs(tunnel.moreTlvs);
    while (auto tlv = tlvs.Next()) {
        if (tlv->type == TLV_TNQI_GMPLS_BINDING_INFO) return tlv->As<tnqi::GmplsBindingInfo>();
    }
    return std::nullopt;
}

std::set<uint32_t> HeldTeLinks(const ConfigPeer& config, const TemClient& tem) {
    std::set<uint32_t> links = tem.OuterLayerInterfaces();
    for (const auto& [ifIndex, link] : config.TeLinks()) links.insert(ifIndex);
    return links;
}

namespace {

// A tunnel that inherits the IGP metric is announced once RM4 has given the cost of its egress. A GMPLS
// tunnel is neither downloaded nor announced: the engines hold the UNI entry of its binding instead, which
// follows TEM's updates rather than the LSP.
void WantTunnels(const TemClient& tem, const RouteManager& rm4, Wanted& wanted) {
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success) continue;
        if (key.type == TunnelKeyType::Gmpls) {
            const auto binding = BindingOf(tunnel);
            if (tunnel.up && binding && binding->phyType == kAnyTeLinkPhyType) {
                wanted.uniInterfaces.push_back(binding->ifIndex);
            }
            continue;
        }
        // The engines learn an IPv6 tunnel's session from a record of its own.
        wanted.tunnels.push_back({tunnel.ftId, key.IsIpv6() ? uint16_t{0} : key.tunnelId, key.Ipv4().egress});
        const bool waitsForItsMetric =
            tunnel.inheritsIgpMetric && tunnel.absoluteMetric == 0 && !rm4.Serves(key.Ipv4().egress);
        if (!waitsForItsMetric) wanted.announcedFtIds.push_back(tunnel.ftId);
        // The make-before-break slots hand over by rules of their own. A primary slot that names a static LSP
        // leads by it instead.
        const bool plainSlot = tunnel.working == TNQ_SLOT_PRIMARY || tunnel.working == TNQ_SLOT_SECONDARY;
        const bool namesStatic = tunnel.staticLspNameId != 0;
        const bool named = tunnel.lspIds[tunnel.working] != 0 && !tunnel.namedNoLsp[tunnel.working] && !namesStatic;
        if (tunnel.up && plainSlot && named && !key.IsIpv6()) {
            wanted.tunnelPaths[tunnel.ftId] = {key.tunnelId, key.ipv4.egress, key.ipv4.extTunnelId,
                                               tunnel.lspIds[tunnel.working]};
        }
    }
}

// A tunnel's primary slot that names a bidirectional LSP leads into the cross-connect by which the LSP leaves from
// here, of its ingress LSP, when TEM last sent the slot: into none while the LSP is not installed, nor while the
// tunnel is down unless the LSP is connected at once. TEM sends the slot again whenever it hears of the LSP. So a
// tunnel that is up must lead into it while the LSP is surely installed and TEM last heard it up, and otherwise
// into it or into no cross-connect. A slot that names a static CR-LSP is not judged. Nor is the secondary slot
// of such a tunnel, which keeps what it held before: an update that names a static LSP changes only that slot.
// The install of a bidirectional LSP fills the primary slot of the tunnel it is bound to only as TEM's update would,
// so a tunnel leads into no LSP but the one it names, though another be bound to it.
bool NamesBiLsp(const Tunnel& tunnel) {
    return tunnel.staticLspNameId != 0 && (tunnel.type & TNQ_TNNL_TYPE_BIDIRECTIONAL) != 0;
}

bool MustLeadByStaticLsp(const Tunnel& tunnel, const TemClient& tem, const Wanted& wanted) {
    if (!NamesBiLsp(tunnel) || !tunnel.up) return false;
    const auto ways = wanted.staticWays.find(tunnel.staticLspNameId);
    const auto report = tem.slspReports.find(tunnel.staticLspNameId);
    return ways != wanted.staticWays.end() && ways->second.first && report != tem.slspReports.end() &&
           report->second.status == 1;
}

void WantStaticPaths(const TemClient& tem, Wanted& wanted) {
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || key.type == TunnelKeyType::Gmpls || key.IsIpv6()) continue;
        if (!NamesBiLsp(tunnel)) continue;
        Wanted::StaticPath& path = wanted.staticPaths[tunnel.ftId];
        path = {tunnel.staticLspNameId, MustLeadByStaticLsp(tunnel, tem, wanted)};
    }
}

uint32_t FtIdOf(const TNQ_TUNNEL_KEY_S& key, const TemClient& tem) {
    const auto tunnel = tem.Tunnels().find(key);
    return tunnel == tem.Tunnels().end() ? TNQ_INVALID_INDEX : tunnel->second.ftId;
}

// Several of a client's cross-connects may share a segment, which then counts once.
bool AddOnce(CrossConnect& entries, const Entry& entry) {
    const auto place = std::ranges::lower_bound(entries, entry);
    if (place != entries.end() && *place == entry) return false;
    entries.insert(place, entry);
    return true;
}

// The branches of a P2MP LSP share its in-segment. A branch's FRR entry leaves by the branch's interface and next
// hop with the merge label.
void WantBranch(const Lsp& lsp, CrossConnect& entries, Wanted& wanted) {
    if (lsp.HasIn() && AddOnce(entries, {Entry::Ilm, lsp.inLabel, 0}) && !IsSpecialLabel(lsp.inLabel)) {
        wanted.labels.push_back(lsp.inLabel);
    }
    if (!lsp.HasOut() || !AddOnce(entries, {Entry::Nhlfe, lsp.outLabel, lsp.outIfIndex, lsp.nextHop})) return;
    if (lsp.bypass) AddOnce(entries, {Entry::BypassNhlfe, lsp.bypass->mergeLabel, lsp.outIfIndex, lsp.nextHop});
}

// A static LSP's segments, as the engines hold them: they name no egress.
constexpr Ipv4Addr kNoEgress = 0xFFFFFFFF;
constexpr uint32_t kUnsetStatic = 0xFFFFFFFF;
bool IsSetStatic(uint32_t value) { return value != kUnsetStatic; }

// One direction of a static LSP: the in-segment where it has its in-label, the out-segment where it leaves by an
// interface. The in-segment takes its label, the out-segment reserves its bandwidth on its interface.
void WantStaticXc(std::optional<std::pair<uint32_t, uint32_t>> in, std::optional<cfgi::UniSlspRecord> out,
                  std::vector<CrossConnect>& crossConnects, std::vector<uint32_t>& labels,
                  std::vector<std::pair<uint32_t, uint64_t>>& reservations) {
    CrossConnect entries;
    if (in) {
        entries.push_back({Entry::Ilm, in->first, in->second, 0, kNoEgress});
        labels.push_back(in->first);
    }
    if (out) {
        entries.push_back({Entry::Nhlfe, out->outLabel, out->outIfIndex, out->nextHop, kNoEgress});
        if (out->bandwidth != 0) reservations.push_back({out->outIfIndex, out->bandwidth});
    }
    std::ranges::sort(entries);
    crossConnects.push_back(std::move(entries));
}

// The interfaces of static LSPs are TE links and up once the faults stop. An LSP whose configuration is whole is
// installed, but not while TEM has bound it to a tunnel that is shut down, nor while it leaves by an interface
// that is no TE link. When the component connects at once,
// that is all. When the walks connect, an ingress LSP, and a bidirectional egress one, is connected only while TEM
// has bound it to a tunnel that TEM has; but nothing takes one down that was up before the walks took over, or
// whose tunnel went since, so the peers may hold it or not. Each direction of a bidirectional LSP comes in by
// the interface the other leaves by. The engines hold a static CR-LSP's object once it is installed, a
// bidirectional one's once it is up, which an ingress one is only when bound. ARP has the next hop of every
// configured direction with a label, whole or not; CR-LSPs tell it nothing.
// A direction that names only its next hop leaves by the interface of RM4's route to it, and one that names a
// tunnel by the tunnel's interface: of those the peers may hold the cross-connects or not.
void WantStaticLsps(const ConfigPeer& config, const TemClient& tem, const RouteManager& rm4, Wanted& wanted,
                    MayHold& mayHold) {
    constexpr uint32_t kDownloadXcType = 2;
    const auto defaults = config.StoredOf<cfgi::MplsDefaultRecord>();
    const bool direct = std::ranges::any_of(defaults, [](const cfgi::MplsDefaultRecord& each) {
        return each.enAttribute == kDownloadXcType && each.uiDefaultValue == 1;
    });
    std::map<uint32_t, uint16_t> typeByStId;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success) typeByStId[tunnel.stId] = tunnel.type;
    }
    const auto binding = [&](uint32_t lspNameId) -> const SlspBinding* {
        const auto bound = tem.SlspBindings().find(lspNameId);
        return bound == tem.SlspBindings().end() ? nullptr : &bound->second;
    };
    // The walks do not carry a static CR-LSP by a bidirectional tunnel.
    const auto carried = [&](uint32_t lspNameId, bool crLsp) {
        const SlspBinding* each = binding(lspNameId);
        if (!each || each->shutdown) return false;
        const auto tunnel = typeByStId.find(each->tnlNameId);
        return tunnel != typeByStId.end() && !(crLsp && (tunnel->second & TNQ_TNNL_TYPE_BIDIRECTIONAL));
    };
    enum class Installed { No, Yes, Maybe };
    // Of an LSP whose configuration is whole. One that follows the route to its next hop is never whole enough to
    // be connected at once: the walks connect it in either mode.
    const auto installed = [&](uint32_t lspNameId, bool needsBinding, bool walked, bool crLsp) {
        const SlspBinding* each = binding(lspNameId);
        if (each && each->shutdown) return Installed::No;
        if ((direct && !walked) || !needsBinding || carried(lspNameId, crLsp)) return Installed::Yes;
        return Installed::Maybe;
    };
    const auto routed = [](const cfgi::UniSlspRecord& side) {
        return !IsSetStatic(side.outIfIndex) && side.nextHop != 0 && side.outIfIsTunnel != 1;
    };
    const auto byTunnel = [](const cfgi::UniSlspRecord& side) { return side.outIfIsTunnel == 1; };
    // The far end of the tunnel of an outer layer whose interface a direction leaves by, while TEM has it.
    const auto farEnd = [&](const cfgi::UniSlspRecord& side) -> std::optional<Ipv4Addr> {
        for (const auto& [key, tunnel] : tem.Tunnels()) {
            if (tunnel.outLayer && tunnel.code == AnswerCode::Success && tunnel.ifIndex == side.outIfIndex) {
                return key.Ipv4().egress;
            }
        }
        return std::nullopt;
    };
    // A direction that leaves by a tunnel names no next hop, and the component keeps the one it had before, if
    // any, which connecting at once sends. The walks send the far end of the tunnel instead, the address of its
    // interface, and keep it. The mode may change under a connected LSP, so any of these may be held.
    // Of an out-segment without an in-segment, the cross-connects that it may be are gathered in `ways`.
    const auto want = [&](Installed state, std::optional<std::pair<uint32_t, uint32_t>> in,
                          std::optional<cfgi::UniSlspRecord> out, std::vector<CrossConnect>* ways = nullptr) {
        if (state == Installed::Yes) {
            WantStaticXc(in, out, wanted.crossConnects, wanted.labels, wanted.staticReservations);
            if (ways) ways->push_back(wanted.crossConnects.back());
        } else if (state == Installed::Maybe) {
            WantStaticXc(in, out, mayHold.crossConnects, mayHold.labels, mayHold.reservations);
            if (ways) ways->push_back(mayHold.crossConnects.back());
        }
        if (state == Installed::No || !out || !byTunnel(*out)) return;
        std::set<uint32_t> nextHops;
        if (const auto named = config.namedNextHops.find({out->lspNameIndex, out->direction});
            named != config.namedNextHops.end()) {
            nextHops = named->second;
        }
        if (const std::optional<Ipv4Addr> end = farEnd(*out)) nextHops.insert(*end);
        nextHops.erase(out->nextHop);
        for (const uint32_t nextHop : nextHops) {
            cfgi::UniSlspRecord kept = *out;
            kept.nextHop = nextHop;
            std::vector<uint32_t> labels;
            std::vector<std::pair<uint32_t, uint64_t>> reservations;
            WantStaticXc(in, kept, mayHold.crossConnects, labels, reservations);
            if (ways) ways->push_back(mayHold.crossConnects.back());
        }
    };
    const auto leaves = [&](const cfgi::UniSlspRecord& side) {
        return IsSetStatic(side.outLabel) &&
               ((IsSetStatic(side.outIfIndex) && side.nextHop != 0) || routed(side) || byTunnel(side));
    };
    const auto addOnce = [](std::vector<Address>& addresses, Ipv4Addr address) {
        if (std::ranges::count(addresses, Address{address}) == 0) addresses.push_back({address});
    };
    // The interface by which a direction leaves, as the component finds it: that of RM4's route to its next hop
    // when it names none. The cross-connects of one that leaves by a tunnel, or by a route that RM4 does not
    // serve, may be held or not.
    const auto resolved = [&](cfgi::UniSlspRecord side) {
        if (routed(side)) {
            addOnce(wanted.routedHopsAllowed, side.nextHop);
            side.outIfIndex = rm4.Serves(side.nextHop) ? rm4.OutIfIndexOf(side.nextHop) : kUnsetStatic;
        }
        return side;
    };
    const auto certain = [&](const cfgi::UniSlspRecord& side) {
        return !byTunnel(side) && (!routed(side) || rm4.Serves(side.nextHop));
    };
    // RM4 holds the next hop of an installed LSP that follows its route.
    const auto needRoute = [&](const cfgi::UniSlspRecord& side) {
        if (routed(side)) addOnce(wanted.routedHopsNeeded, side.nextHop);
    };
    const auto enters = [](const cfgi::UniSlspRecord& side) { return IsSetStatic(side.inLabel); };

    std::map<std::pair<uint32_t, uint32_t>, cfgi::UniSlspRecord> directions;
    for (const cfgi::UniSlspRecord& direction : config.StoredOf<cfgi::UniSlspRecord>()) {
        directions[{direction.lspNameIndex, direction.direction}] = direction;
    }
    std::set<uint32_t> biLsps;
    for (const cfgi::BiSlspRecord& lsp : config.StoredOf<cfgi::BiSlspRecord>()) biLsps.insert(lsp.lspNameIndex);
    // ARP is told of a next hop by the peer of its interface, which the component knows of TE links only.
    const std::set<uint32_t> teLinks = HeldTeLinks(config, tem);
    // A direction leaves by a TE link or not at all: none is connected over an interface that is no TE link, and
    // a TE link that goes releases the LSPs that leave by it. One that enters a ring is not asked, nor is one that
    // leaves by a tunnel, whose interface the tunnel makes a TE link of. One that follows the route to its next
    // hop may keep what it held over the interface of the route before, as the walks pass over an LSP while one
    // of its interfaces is no TE link.
    const auto offTeLinks = [&](const cfgi::UniSlspRecord& side, const cfgi::UniSlspRecord& resolvedSide) {
        const bool entersRing = side.enterRingId != 0 && side.enterSinkNodeId != 0 && IsSetStatic(side.outLabel);
        return !entersRing && !byTunnel(side) && !teLinks.contains(resolvedSide.outIfIndex.value());
    };
    for (const auto& [key, direction] : directions) {
        if (routed(direction)) addOnce(wanted.routedHopsAllowed, direction.nextHop);
        // A direction without labels is no direction.
        const bool labelled = IsSetStatic(direction.inLabel) || IsSetStatic(direction.outLabel);
        if (biLsps.contains(key.first) && labelled && IsSetStatic(direction.outIfIndex) && direction.nextHop != 0 &&
            teLinks.contains(direction.outIfIndex)) {
            wanted.nextHops.push_back({direction.outIfIndex, direction.nextHop});
        }
    }
    for (const cfgi::BiSlspRecord& lsp : config.StoredOf<cfgi::BiSlspRecord>()) {
        const auto forward = directions.find({lsp.lspNameIndex, 1});
        const auto backward = directions.find({lsp.lspNameIndex, 2});
        if (forward == directions.end() || backward == directions.end()) continue;
        const cfgi::UniSlspRecord f = resolved(forward->second);
        const cfgi::UniSlspRecord b = resolved(backward->second);
        const uint32_t role = lsp.lsrRole;
        const bool transit = role == Raw(cfgi::ConfigurationLsrRole::Transit);
        const bool ingress = role == Raw(cfgi::ConfigurationLsrRole::Ingress);
        const bool whole = transit   ? enters(f) && leaves(f) && enters(b) && leaves(b)
                           : ingress ? leaves(f) && enters(b)
                                     : enters(f) && leaves(b);
        if (!whole) continue;
        const bool walked = routed(forward->second) || routed(backward->second);
        const Installed configured = installed(lsp.lspNameIndex, !transit, walked, false);
        const bool known = certain(forward->second) && certain(backward->second) &&
                           !config.routedInDoubt.contains({lsp.lspNameIndex, 1}) &&
                           !config.routedInDoubt.contains({lsp.lspNameIndex, 2});
        Installed state = configured == Installed::Yes && !known ? Installed::Maybe : configured;
        // A direction created anew for its in-label is connected after the check of its own interface alone, but
        // the walk releases it while the other's interface is no TE link.
        const bool forwardOff = (transit || ingress) && offTeLinks(forward->second, f);
        const bool backwardOff = !ingress && offTeLinks(backward->second, b);
        if (forwardOff || backwardOff) {
            const bool byRoute = (forwardOff && routed(forward->second)) || (backwardOff && routed(backward->second));
            const Installed either = state == Installed::No ? Installed::No : Installed::Maybe;
            state = byRoute ? either : Installed::No;
        }
        if (state == Installed::Yes) {
            needRoute(forward->second);
            needRoute(backward->second);
            wanted.installedStatics.biLsps.insert(lsp.lspNameIndex);
        }
        if (transit) {
            want(state, std::pair{f.inLabel.value(), b.outIfIndex.value()}, f);
            want(state, std::pair{b.inLabel.value(), f.outIfIndex.value()}, b);
        } else {
            // The direction that starts here leaves by its out-segment alone.
            std::vector<CrossConnect> ways;
            if (ingress) {
                want(state, std::nullopt, f, &ways);
                want(state, std::pair{b.inLabel.value(), f.outIfIndex.value()}, std::nullopt);
            } else {
                want(state, std::pair{f.inLabel.value(), b.outIfIndex.value()}, std::nullopt);
                want(state, std::nullopt, b, &ways);
            }
            if (!ways.empty()) wanted.staticWays[lsp.lspNameIndex] = {state == Installed::Yes, std::move(ways)};
        }
        // TEM's binding downloads an ingress LSP's object, and an LSP installed again after it downloads one only
        // while its tunnel is there: so of one whose tunnel TEM has deleted since it bound it, the engines may
        // hold the object or not.
        const SlspBinding* each = binding(lsp.lspNameIndex);
        const bool boundUp = each && !each->shutdown;
        if (state == Installed::Yes && (!ingress || carried(lsp.lspNameIndex, false))) {
            wanted.staticLsps.push_back(lsp.lspNameIndex);
        } else if (state == Installed::Maybe || (state == Installed::Yes && boundUp) ||
                   (state == Installed::Yes && config.loopbackCommanded.contains(lsp.lspNameIndex))) {
            // A loopback command, setting or clearing, downloads the object of an LSP whose cross-connects are
            // there, up or not.
            mayHold.staticLsps.push_back(lsp.lspNameIndex);
        }
    }
    for (const cfgi::StaticCrLspRecord& lsp : config.StoredOf<cfgi::StaticCrLspRecord>()) {
        const uint32_t role = lsp.lsrRole;
        const bool hasIn = role != Raw(cfgi::ConfigurationLsrRole::Ingress);
        const bool hasOut = role != Raw(cfgi::ConfigurationLsrRole::Egress);
        const bool in = IsSetStatic(lsp.inLabel) && IsSetStatic(lsp.inIfIndex);
        const cfgi::UniSlspRecord configuredSide{
            .outIfIndex = lsp.outIfIndex, .nextHop = lsp.nextHop, .bandwidth = lsp.bandwidth, .outLabel = lsp.outLabel};
        if (hasOut && routed(configuredSide)) addOnce(wanted.routedHopsAllowed, lsp.nextHop);
        const bool out = leaves(configuredSide);
        if ((hasIn && !in) || (hasOut && !out)) continue;
        const cfgi::UniSlspRecord side = resolved(configuredSide);
        const bool walked = hasOut && routed(configuredSide);
        const Installed configured = installed(lsp.lspNameIndex, !hasIn, walked, true);
        const bool known = !hasOut || certain(configuredSide);
        Installed state = configured == Installed::Yes && !known ? Installed::Maybe : configured;
        // Its interfaces are TE links, or it is released and waits for them.
        const bool outOff = hasOut && offTeLinks(configuredSide, side);
        if (outOff || (hasIn && !teLinks.contains(lsp.inIfIndex.value()))) {
            const bool byRoute = outOff && routed(configuredSide);
            state = byRoute && state != Installed::No ? Installed::Maybe : Installed::No;
        }
        if (state == Installed::Yes && hasOut) needRoute(configuredSide);
        want(state, hasIn ? std::optional(std::pair{lsp.inLabel.value(), lsp.inIfIndex.value()}) : std::nullopt,
             hasOut ? std::optional(side) : std::nullopt);
        if (state == Installed::Yes) {
            wanted.staticLsps.push_back(lsp.lspNameIndex);
            wanted.installedStatics.crLsps.insert(lsp.lspNameIndex);
        }
        if (state == Installed::Maybe) mayHold.staticLsps.push_back(lsp.lspNameIndex);
    }
    std::ranges::sort(wanted.nextHops);
    wanted.nextHops.erase(std::ranges::unique(wanted.nextHops).begin(), wanted.nextHops.end());
    std::ranges::sort(wanted.staticReservations);
    std::ranges::sort(wanted.staticLsps);
}

// Takes out of `held` one of each that may be held, when it is there beyond what is wanted.
template <class T>
void TakeOutMayHold(std::vector<T>& held, const std::vector<T>& wanted, const std::vector<T>& mayHold) {
    for (const T& each : mayHold) {
        if (std::ranges::count(held, each) <= std::ranges::count(wanted, each)) continue;
        held.erase(std::ranges::find(held, each));
    }
}

void WantLsps(const RsvpClient& rsvp, const TemClient& tem, Wanted& wanted,
              const std::function<bool(const Lsp&)>& judged = nullptr) {
    const TNQ_LSP_KEY_S* inHand = nullptr;
    for (const auto& [id, lsp] : rsvp.Lsps()) {
        if (lsp.code != AnswerCode::Success || (judged && !judged(lsp))) continue;
        const bool p2mp = lsp.key.type == LspKeyType::P2mp;
        std::vector<CrossConnect>& all = p2mp ? wanted.p2mpCrossConnects : wanted.crossConnects;
        if (!inHand || !(*inHand == lsp.key)) {
            all.emplace_back();
            if (p2mp) wanted.p2mpSessionIds.push_back(lsp.key.ipv4.egress);
        }
        // Of another ingress, an LSP is up while its branches' shared in-segment is there.
        std::vector<uint32_t>& buds = wanted.p2mpEgressIds;
        const bool isBud = p2mp && lsp.HasIn() && rsvp.HasLocalLeaf(lsp.key);
        if (isBud && (buds.empty() || buds.back() != lsp.key.ipv4.egress)) buds.push_back(lsp.key.ipv4.egress);
        inHand = &lsp.key;

        CrossConnect& entries = all.back();
        if (p2mp) {
            WantBranch(lsp, entries, wanted);
            continue;
        }
        const Ipv4Addr egress = lsp.key.Ipv4().egress;
        if (lsp.role == NodeRole::Ingress && lsp.key.type == LspKeyType::P2p) {
            const IngressKey ingressKey{lsp.key.tunnelId, egress, lsp.key.ipv4.extTunnelId, lsp.key.lspId};
            wanted.ingressXcs[ingressKey] = wanted.crossConnects.size() - 1;
        }
        if (lsp.HasIn()) {
            const bool isNew = std::ranges::none_of(
                entries, [&](const Entry& other) { return other.kind == Entry::Ilm && other.label == lsp.inLabel; });
            if (isNew) AddOnce(entries, {Entry::Ilm, lsp.inLabel, lsp.inIfIndex, 0, egress});
            if (isNew && !IsSpecialLabel(lsp.inLabel)) wanted.labels.push_back(lsp.inLabel);
        }
        if (!lsp.HasOut() || !AddOnce(entries, {Entry::Nhlfe, lsp.outLabel, lsp.outIfIndex, lsp.nextHop, egress})) {
            continue;
        }
        // Each out-segment has a bypass NHLFE of its own, even where two are alike.
        if (lsp.bypass) {
            const auto& [tunnel, mergeLabel, inUse] = *lsp.bypass;
            const Entry bypass{
                .kind = Entry::BypassNhlfe, .label = mergeLabel, .way = FtIdOf(tunnel, tem), .inUse = inUse};
            entries.insert(std::ranges::lower_bound(entries, bypass), bypass);
        }
        if (lsp.HoldsBandwidth()) wanted.reservations.push_back({lsp, lsp.bandwidth});
    }
}

std::map<uint32_t, RingConfig> RingsOf(const ConfigPeer& config) {
    constexpr uint32_t kUnset = 0xFFFFFFFF;
    std::map<uint32_t, RingConfig> rings;
    for (const cfgi::RingBasicRecord& basic : config.StoredOf<cfgi::RingBasicRecord>())
        rings[basic.ringId].basic = basic;
    for (const cfgi::RingMapRecord& map : config.StoredOf<cfgi::RingMapRecord>()) {
        if (const auto ring = rings.find(map.ringId); ring != rings.end()) ring->second.map = {map.localNodeId};
    }
    std::map<std::pair<uint32_t, uint32_t>, uint8_t> hops;
    for (const cfgi::RingMapHopRecord& hop : config.StoredOf<cfgi::RingMapHopRecord>()) {
        hops[{hop.ringId, hop.hopIndex}] = hop.nodeId;
    }
    for (const auto& [key, nodeId] : hops) {
        if (const auto ring = rings.find(key.first); ring != rings.end() && !ring->second.map.empty()) {
            ring->second.map.push_back(nodeId);
        }
    }
    for (const cfgi::RingSinkNodeRecord& sink : config.StoredOf<cfgi::RingSinkNodeRecord>()) {
        const auto ring = rings.find(sink.ringId);
        if (ring == rings.end()) continue;
        if (std::ranges::none_of(sink.labels, [](const be32& label) { return label == kUnset; })) {
            ring->second.readySinks[sink.sinkNodeId] = sink;
        }
    }
    for (const cfgi::RingVirtualHopRecord& node : config.StoredOf<cfgi::RingVirtualHopRecord>()) {
        if (const auto ring = rings.find(node.ringId); ring != rings.end()) {
            ring->second.virtualNodes.push_back(
                {node.virtualNodeId, node.destRingId, node.jointNodeId1, node.jointNodeId2});
        }
    }
    for (auto& [ringId, ring] : rings) std::ranges::sort(ring.virtualNodes);
    return rings;
}

// The rings that the engines in service hold, and those whose two spans the resource manager has reserved.
std::set<uint32_t> RingsInService(Router& router) {
    std::set<uint32_t> rings;
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (!engine->IsInService()) continue;
        for (const fesi::Ring& ring : engine->tables.rings.All()) rings.insert(ring.RingID);
    }
    std::map<uint32_t, int> spans;
    for (const auto& [holder, reservation] : router.resm.Reservations()) {
        if (Raw(holder.keyType) == TLV_TEBWI_RING_KEY && reservation.bandwidth != 0) {
            ++spans[Load<tebwi::NamedKey>(holder.key).id];
        }
    }
    for (const auto& [ringId, count] : spans) {
        if (count == 2) rings.insert(ringId);
    }
    return rings;
}

class Judge {
public:
    explicit Judge(Router& router) {
        WantTunnels(router.tem, router.rm4, wanted_);
        for (const RsvpClient* rsvp : router.RsvpInstances()) WantLsps(*rsvp, router.tem, wanted_);
        WantSegmentRouting(router.tem, wanted_, mayHold_);
        WantStaticLsps(router.config, router.tem, router.rm4, wanted_, mayHold_);
        WantStaticPaths(router.tem, wanted_);
        loopedBack_ = router.config.loopedBack;
        for (const auto& [lspNameId, endsBy] : router.config.loopbackEndsBy) {
            if (router.bus.clock.NowMs() > endsBy + kLoopbackClearMarginMs) overdueLoopbacks_.insert(lspNameId);
        }
        WantRings(router);
        Sort();
    }

    // Of one client's LSPs, only what the peers lack.
    Judge(Router& router, const RsvpClient& client, const std::function<bool(const Lsp&)>& judged)
        : onlyLacking_(true) {
        WantLsps(client, router.tem, wanted_, judged);
        Sort();
    }

    void Sort() {
        for (const auto& [key, index] : wanted_.ingressXcs) wanted_.ingressPaths[key] = wanted_.crossConnects[index];
        std::ranges::sort(wanted_.tunnels);
        std::ranges::sort(wanted_.announcedFtIds);
        std::ranges::sort(wanted_.crossConnects);
        std::ranges::sort(wanted_.p2mpCrossConnects);
        std::ranges::sort(wanted_.p2mpEgressIds);
        std::ranges::sort(wanted_.p2mpSessionIds);
        std::ranges::sort(wanted_.uniInterfaces);
        std::sort(wanted_.reservations.begin(), wanted_.reservations.end());
        ExpectDistinct("the clients", "in-label", wanted_.labels);
        std::vector<uint32_t> ftIds;
        for (const TunnelRow& tunnel : wanted_.tunnels) ftIds.push_back(tunnel.ftId);
        ExpectDistinct("the clients", "FtId", ftIds);
    }

    void Examine(const ForwardingEngine& engine) {
        std::vector<TunnelRow> tunnels;
        for (const fesi::Tunnel& tunnel : engine.tables.tunnels.All()) {
            tunnels.push_back({tunnel.tunnelId, tunnel.sessionId, tunnel.egress});
        }
        ExpectSame(engine.name, "tunnel", wanted_.tunnels, std::move(tunnels));

        std::map<uint32_t, CrossConnect> byXcIndex;
        for (const fesi::Ilm& ilm : engine.tables.ilms.All()) {
            byXcIndex[ilm.lspXcIndex].push_back({Entry::Ilm, ilm.inLabel, ilm.inIfIndex, 0, ilm.uiEgressAddress});
        }
        std::vector<uint32_t> nhlfeIds;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            byXcIndex[nhlfe.lspXcIndex].push_back(EntryOf(nhlfe));
            nhlfeIds.push_back(nhlfe.nhlfeId);
        }
        const std::map<uint32_t, CrossConnect> p2mpByXcIndex = P2mpCrossConnects(engine);
        if (!onlyLacking_) ExamineRings(engine, byXcIndex);
        if (!onlyLacking_) {
            ExpectDistinct(engine.name, "NHLFE id", nhlfeIds);
            std::vector<uint32_t> strayAttributes;
            for (const fesi::XcAttr& attribute : engine.tables.xcAttrs.All()) {
                const uint32_t xcIndex = attribute.uiLspXcIndex;
                if (!byXcIndex.contains(xcIndex) && !p2mpByXcIndex.contains(xcIndex))
                    strayAttributes.push_back(xcIndex);
            }
            List(engine.name + " holds the attribute of the unused XC index ", strayAttributes);
            std::vector<uint32_t> strayUnis;
            for (const fesi::GmplsUni& uni : engine.tables.gmplsUnis.All()) {
                if (!std::ranges::binary_search(wanted_.uniInterfaces, uint32_t{uni.uiGmplsUniIf})) {
                    strayUnis.push_back(uni.uiGmplsUniIf);
                }
            }
            List(engine.name + " holds the GMPLS UNI entry of the interface without a tunnel that is up ", strayUnis);
        }
        std::vector<CrossConnect> p2mpCrossConnects;
        for (const auto& [xcIndex, entries] : p2mpByXcIndex) p2mpCrossConnects.push_back(entries);
        const bool takesP2mp = std::ranges::count(engine.subscriptions, uint16_t{FESI_TABLE_P2MP}) != 0;
        ExpectSame(engine.name, "P2MP cross-connect",
                   takesP2mp ? wanted_.p2mpCrossConnects : std::vector<CrossConnect>{}, std::move(p2mpCrossConnects));

        std::vector<CrossConnect> crossConnects;
        for (auto& [xcIndex, entries] : byXcIndex) {
            std::ranges::sort(entries);
            crossConnects.push_back(entries);
        }
        TakeOutMayHold(crossConnects, wanted_.crossConnects, mayHold_.crossConnects);
        ExpectSame(engine.name, "cross-connect", wanted_.crossConnects, std::move(crossConnects));
        ExpectPaths(engine, byXcIndex);
        if (!onlyLacking_) ExamineStaticLsps(engine, byXcIndex, loopedBack_);
    }

    // The ring LSPs' cross-connects are judged here, against the sink nodes that lead to them, and leave the rest.
    void ExamineRings(const ForwardingEngine& engine, std::map<uint32_t, CrossConnect>& byXcIndex) {
        const ForwardingTables& tables = engine.tables;
        std::vector<std::string> wrong;
        std::vector<uint32_t> rings;
        for (const fesi::Ring& held : tables.rings.All()) {
            rings.push_back(held.RingID);
            const auto configured = wanted_.rings.find(held.RingID);
            if (configured == wanted_.rings.end()) continue;
            const RingConfig& ring = configured->second;
            const bool sameBasic = held.ApsIndex == ring.basic.apsIndex && held.LocalNodeID == ring.basic.localNodeId &&
                                   held.EastOutIfIndex == ring.basic.eastOutIfIndex &&
                                   held.EastNextHop == ring.basic.eastIp &&
                                   held.WestOutIfIndex == ring.basic.westOutIfIndex &&
                                   held.WestNextHop == ring.basic.westIp && held.ProtectMode == ring.basic.protectMode;
            if (!sameBasic) wrong.push_back(std::to_string(held.RingID) + " with other basic data");
            const std::vector<uint8_t> map(held.RingMap,
                                           held.RingMap + std::min<size_t>(held.ucRealNodeNumber, fesi::kRingMapSize));
            if (map != ring.map) wrong.push_back(std::to_string(held.RingID) + " with another map");
        }
        ExpectSame(engine.name, "ring",
                   std::vector<uint32_t>(wanted_.ringsInService.begin(), wanted_.ringsInService.end()),
                   std::move(rings));
        List(engine.name + " holds the ring ", wrong);

        std::vector<RingMember> sinks, nextNodes, virtualNodes;
        std::vector<RingMember> wantedSinks, wantedNextNodes, wantedVirtualNodes;
        for (const uint32_t ringId : wanted_.ringsInService) {
            const auto configured = wanted_.rings.find(ringId);
            if (configured == wanted_.rings.end()) continue;
            const RingConfig& ring = configured->second;
            for (const auto& [sinkId, sink] : ring.readySinks) wantedSinks.push_back({ringId, sinkId});
            if (ring.map.size() >= 2) {
                wantedNextNodes.push_back({ringId, TNQ_RING_DIRECTION_EAST, ring.map[1]});
                wantedNextNodes.push_back({ringId, TNQ_RING_DIRECTION_WEST, ring.map.back()});
            }
            for (const auto& [id, dest, joint1, joint2] : ring.virtualNodes) {
                wantedVirtualNodes.push_back({ringId, id, dest, joint1, joint2});
            }
        }
        for (const fesi::RingNextNode& node : tables.ringNextNodes.All()) {
            nextNodes.push_back({node.RingID, node.RingDirect, node.NextNodeID});
        }
        for (const fesi::RingVirtualNode& node : tables.ringVirtualNodes.All()) {
            virtualNodes.push_back(
                {node.RingID, node.VirtualNodeID, node.uiDestRingID, node.JointNodeID1, node.JointNodeID2});
        }
        std::vector<std::string> astray;
        for (const fesi::RingLsp& sink : tables.ringLsps.All()) {
            sinks.push_back({sink.RingID, sink.RingSinkNodeID});
            const auto configured = wanted_.rings.find(sink.RingID);
            if (configured == wanted_.rings.end()) continue;
            const auto labels = configured->second.readySinks.find(sink.RingSinkNodeID);
            if (labels == configured->second.readySinks.end()) continue;
            const uint32_t xcIndexes[] = {sink.EastWorkLspXcIndex, sink.EastProtLspXcIndex, sink.WestWorkLspXcIndex,
                                          sink.WestProtLspXcIndex};
            for (uint32_t type = 0; type < 4; ++type) {
                const auto held = byXcIndex.find(xcIndexes[type]);
                const std::string what = std::to_string(sink.RingID) + " sink node " +
                                         std::to_string(sink.RingSinkNodeID) + " type " + std::to_string(type + 1);
                if (held == byXcIndex.end()) {
                    astray.push_back(what + " to XC index " + std::to_string(xcIndexes[type]) + ", which it lacks");
                    continue;
                }
                if (!IsRingLsp(held->second, configured->second, labels->second, type)) {
                    std::ostringstream line;
                    line << what << " to " << held->second;
                    astray.push_back(line.str());
                }
                byXcIndex.erase(held);
            }
        }
        std::ranges::sort(wantedSinks);
        std::ranges::sort(wantedNextNodes);
        std::ranges::sort(wantedVirtualNodes);
        ExpectSame(engine.name, "ring sink node", wantedSinks, std::move(sinks));
        ExpectSame(engine.name, "ring next node", wantedNextNodes, std::move(nextNodes));
        ExpectSame(engine.name, "ring virtual node", wantedVirtualNodes, std::move(virtualNodes));
        List(engine.name + " leads the ring ", astray);
    }

    // A static LSP's object leads to cross-connects that the engine holds.
    // Only an LSP that the operator has put into loopback may loop, and only until its auto-clear time.
    void ExamineStaticLsps(const ForwardingEngine& engine, const std::map<uint32_t, CrossConnect>& byXcIndex,
                           const std::set<uint32_t>& loopedBack) {
        std::vector<uint32_t> held;
        std::vector<std::string> astray;
        std::vector<uint32_t> looping;
        std::vector<uint32_t> overdue;
        for (const fesi::StaticLsp& lsp : engine.tables.staticLsps.All()) {
            held.push_back(lsp.uiLspNameId);
            if (lsp.ucLoopback != 0 && !loopedBack.contains(lsp.uiLspNameId)) looping.push_back(lsp.uiLspNameId);
            if (lsp.ucLoopback != 0 && overdueLoopbacks_.contains(lsp.uiLspNameId)) overdue.push_back(lsp.uiLspNameId);
            for (const uint32_t xcIndex : {uint32_t{lsp.uiXcIndex}, uint32_t{lsp.uiRvsXcindex}}) {
                if (xcIndex != 0 && !byXcIndex.contains(xcIndex)) {
                    astray.push_back(std::to_string(lsp.uiLspNameId) + " to XC index " + std::to_string(xcIndex));
                }
            }
        }
        TakeOutMayHold(held, wanted_.staticLsps, mayHold_.staticLsps);
        ExpectSame(engine.name, "object of static LSP", wanted_.staticLsps, std::move(held));
        List(engine.name + " leads the static LSP ", astray);
        List(engine.name + " loops the static LSP that was never put into loopback ", looping);
        List(engine.name + " still loops, after its auto-clear time, the static LSP ", overdue);
    }

    // A tunnel that is up over an LSP that is up leads into that LSP's cross-connect.
    void ExpectPaths(const ForwardingEngine& engine, const std::map<uint32_t, CrossConnect>& byXcIndex) {
        std::vector<std::string> astray;
        for (const auto& [ftId, ingressKey] : wanted_.tunnelPaths) {
            const auto path = wanted_.ingressPaths.find(ingressKey);
            const fesi::Tunnel* tunnel = engine.tables.tunnels.Find(ftId);
            if (path == wanted_.ingressPaths.end() || !tunnel) continue;
            const uint32_t xcIndex =
                tunnel->ucWorkLspFlag == fesi::kWorkBackup ? tunnel->backLspXcIndex : tunnel->lspXcIndex;
            const auto held = byXcIndex.find(xcIndex);
            if (held != byXcIndex.end() && held->second == path->second) continue;
            std::ostringstream line;
            line << ftId << " to XC index " << xcIndex << ", not to " << path->second;
            astray.push_back(line.str());
        }
        for (const auto& [ftId, path] : wanted_.staticPaths) {
            const auto& [lspNameId, must] = path;
            const fesi::Tunnel* tunnel = engine.tables.tunnels.Find(ftId);
            if (!tunnel) continue;
            const uint32_t xcIndex =
                tunnel->ucWorkLspFlag == fesi::kWorkBackup ? tunnel->backLspXcIndex : tunnel->lspXcIndex;
            const auto held = byXcIndex.find(xcIndex);
            const auto intoWayOf = [&](uint32_t each) {
                const auto ways = wanted_.staticWays.find(each);
                return held != byXcIndex.end() && ways != wanted_.staticWays.end() &&
                       std::ranges::count(ways->second.second, held->second) != 0;
            };
            if (intoWayOf(lspNameId) || (!must && held == byXcIndex.end())) continue;
            const auto ways = wanted_.staticWays.find(lspNameId);
            std::ostringstream line;
            line << ftId << " to XC index " << xcIndex;
            if (held != byXcIndex.end()) line << ' ' << held->second;
            line << ", not to the static LSP " << lspNameId;
            if (ways != wanted_.staticWays.end()) line << ' ' << ways->second.second.front();
            astray.push_back(line.str());
        }
        List(engine.name + " leads the tunnel with FtId ", astray);
    }

    const Wanted& Wants() const { return wanted_; }

    // Each binding SID is at the engines with one of the tunnels that claim it.
    void ExamineSegmentRouting(const ForwardingEngine& engine) {
        const ForwardingTables& tables = engine.tables;
        std::vector<uint32_t> sids;
        std::vector<std::string> astray;
        for (const fesi::BindingSid& held : tables.bindingSids.All()) {
            sids.push_back(held.uiBindingSid);
            const auto claims = wanted_.bindingSids.find(held.uiBindingSid);
            if (claims == wanted_.bindingSids.end() ||
                std::ranges::count(claims->second, uint32_t{held.uiTunnelId}) != 0) {
                continue;
            }
            astray.push_back(std::to_string(held.uiBindingSid) + " to FtId " + std::to_string(held.uiTunnelId));
        }
        std::vector<uint32_t> wantedSids;
        for (const auto& [sid, ftIds] : wanted_.bindingSids) wantedSids.push_back(sid);
        ExpectSame(engine.name, "binding SID", wantedSids, std::move(sids));
        List(engine.name + " leads the binding SID ", astray);

        std::map<uint32_t, uint32_t> inLabels;  // by XC index
        for (const fesi::SrTeIlm& ilm : tables.srTeIlms.All()) inLabels[ilm.uiLspXcIndex] = ilm.uiInLabel;
        std::vector<StackRow> stacks;
        for (const fesi::SrTeLabelStack& stack : tables.labelStacks.All()) {
            StackRow row{0, {}};
            if (const auto ilm = inLabels.find(stack.uiLspXcIndex); ilm != inLabels.end()) {
                row.inLabel = ilm->second;
                inLabels.erase(ilm);
            }
            const size_t count = std::min<size_t>(stack.ucLabelNum, stack.labels.size());
            for (size_t i = 0; i < count; ++i) row.labels.push_back(stack.labels[i]);
            stacks.push_back(std::move(row));
        }
        for (const auto& [xcIndex, inLabel] : inLabels) stacks.push_back({inLabel, {}});
        for (const StackRow& down : wanted_.downStacks) {
            if (const auto held = std::ranges::find(stacks, down); held != stacks.end()) stacks.erase(held);
        }
        ExpectSame(engine.name, "label stack", wanted_.stacks, std::move(stacks));
    }

    void Examine(const LabelAgent& agent) {
        std::vector<uint32_t> held = agent.Labels();
        TakeOutMayHold(held, wanted_.labels, mayHold_.labels);
        ExpectSame(agent.name, "label", wanted_.labels, std::move(held));
    }

    void Examine(const ResourceManager& resm) {
        std::vector<Reservation> held;
        std::vector<std::pair<uint32_t, uint64_t>> heldStatic;
        std::vector<RingSpan> heldRing;
        for (const auto& [holder, reservation] : resm.Reservations()) {
            if (reservation.bandwidth == 0) continue;
            const uint16_t keyType = Raw(holder.keyType);
            if (keyType == TLV_TEBWI_STATIC_CRLSP_KEY || keyType == TLV_TEBWI_BI_SLSP_KEY) {
                heldStatic.push_back({Raw(holder.outSegment.outIfIndex), reservation.bandwidth});
            } else if (keyType == TLV_TEBWI_RING_KEY) {
                const auto key = Load<tebwi::NamedKey>(holder.key);
                heldRing.push_back({key.id, key.direction, reservation.bandwidth});
            } else {
                held.push_back({holder, reservation.bandwidth});
            }
        }
        ExpectSame(resm.name, "reservation", wanted_.reservations, std::move(held));
        TakeOutMayHold(heldStatic, wanted_.staticReservations, mayHold_.reservations);
        ExpectSame(resm.name, "static reservation for out-interface and bandwidth", wanted_.staticReservations,
                   std::move(heldStatic));
        ExpectSame(resm.name, "reservation of ring, direction and bandwidth", wanted_.ringSpans, std::move(heldRing));
    }

    void Examine(const TunnelAgent& agent) {
        std::vector<uint32_t> ftIds, p2mpIds;
        for (const auto& [ftId, tunnel] : agent.Tunnels()) {
            tunnel.classId == TNLMI_CLASS_P2MP ? p2mpIds.push_back(tunnel.egress) : ftIds.push_back(ftId);
        }
        ExpectSame(agent.name, "FtId", wanted_.announcedFtIds, std::move(ftIds));
        std::erase_if(p2mpIds, [&](uint32_t id) {
            return std::ranges::binary_search(wanted_.p2mpSessionIds, id) &&
                   !std::ranges::binary_search(wanted_.p2mpEgressIds, id);
        });
        ExpectSame(agent.name, "P2MP egress tunnel of P2MP id", wanted_.p2mpEgressIds, std::move(p2mpIds));
    }

    // Each TE link that is configured has its data subscribed, and its CRC-error data where it has a
    // threshold; so has the interface of each tunnel of an outer layer, which the tunnel makes a TE link of,
    // without a threshold. Nothing else is. An interface that both have made a TE link keeps its data
    // subscribed while either holds it.
    void Examine(const Ifm& ifm, const ConfigPeer& config, const TemClient& tem) {
        if (!ifm.IsRegistered()) findings.push_back(ifm.name + ": the component is not registered");
        if (!ifm.SubscribesTeLinks()) findings.push_back(ifm.name + ": the TE links are not subscribed");
        std::vector<InterfaceTlv> wanted, held;
        const auto links = config.TeLinks();
        const std::set<uint32_t> outerLayer = tem.OuterLayerInterfaces();
        const auto wantData = [&](uint32_t ifIndex) {
            for (uint16_t tlvType : {Ifm::kMtu, Ifm::kAddress, Ifm::kState, Ifm::kGroupId}) {
                wanted.push_back({ifIndex, tlvType});
            }
        };
        for (const auto& [ifIndex, link] : links) {
            wantData(ifIndex);
            if (link.crcCoefficient != 0 || link.crcPower != 0) wanted.push_back({ifIndex, Ifm::kCrc});
        }
        for (const uint32_t ifIndex : outerLayer) {
            if (!links.contains(ifIndex)) wantData(ifIndex);
        }
        for (uint32_t ifIndex : ifm.SubscribedInterfaces()) {
            for (uint16_t tlvType : ifm.Subscribed(ifIndex)) held.push_back({ifIndex, tlvType});
        }
        std::ranges::sort(wanted);
        ExpectSame(ifm.name, "subscription of TLV", wanted, std::move(held));
    }

    // One subscription for each egress of the tunnels that take the cost of its route and are up, and the
    // tunnel agent has that cost for each of them. A tunnel that is down may keep its egress subscribed, but
    // needs it only once it comes up: a restarted RM4 is asked again for the costs of the tunnels that are up.
    void Examine(const RouteManager& rm4, const TemClient& tem, const TunnelAgent& agent, const ConfigPeer& config) {
        std::vector<Address> wanted, allowed;
        std::vector<std::string> wrongCosts;
        const auto addOnce = [](std::vector<Address>& addresses, Ipv4Addr address) {
            if (std::ranges::count(addresses, Address{address}) == 0) addresses.push_back({address});
        };
        for (const Address& hop : wanted_.routedHopsAllowed) addOnce(allowed, hop.value);
        for (const uint32_t hop : config.routedNextHops) addOnce(allowed, hop);
        for (const Address& hop : wanted_.routedHopsNeeded) addOnce(wanted, hop.value);
        for (const auto& [key, tunnel] : tem.Tunnels()) {
            if (tunnel.code != AnswerCode::Success || !tunnel.inheritsIgpMetric) continue;
            const Ipv4Addr egress = key.Ipv4().egress;
            addOnce(allowed, egress);
            const auto announced = agent.Tunnels().find(tunnel.ftId);
            if (announced == agent.Tunnels().end() || !announced->second.up) continue;
            addOnce(wanted, egress);
            if (!rm4.Serves(egress) || announced->second.metric == rm4.CostOf(egress)) continue;
            std::ostringstream line;
            line << tunnel.ftId << " is " << announced->second.metric << ", not " << rm4.CostOf(egress);
            wrongCosts.push_back(line.str());
        }
        std::vector<Address> held;
        for (const RouteManager::Address& destination : rm4.Subscriptions()) {
            const Ipv4Addr address = Load<be32>(destination);
            if (std::ranges::count(allowed, Address{address}) == 0) {
                findings.push_back(rm4.name + " holds the unwanted route subscription to " +
                                   (std::ostringstream() << Address{address}).str());
            }
            if (std::ranges::count(wanted, Address{address}) != 0) held.push_back({address});
        }
        std::ranges::sort(wanted);
        ExpectSame(rm4.name, "route subscription to", wanted, std::move(held));
        List(agent.name + ": the cost of the tunnel with FtId ", wrongCosts);
    }

    // The next hops come with static LSPs.
    void Examine(const ArpAgent& agent) {
        if (!agent.IsRegistered()) findings.push_back(agent.name + ": the component is not registered");
        if (agent.IsPushing()) findings.push_back(agent.name + ": the full push has not ended");
        if (agent.duplicates != 0) findings.push_back(agent.name + ": a full push named a next hop twice");
        ExpectSame(agent.name, "next hop", wanted_.nextHops, {agent.Table().begin(), agent.Table().end()});
    }

    std::vector<std::string> findings;

    // `wanted` is sorted.
    template <class T>
    void ExpectSame(const std::string& peer, const std::string& what, const std::vector<T>& wanted,
                    std::vector<T> held) {
        std::sort(held.begin(), held.end());
        std::vector<T> lacking, surplus;
        std::set_difference(wanted.begin(), wanted.end(), held.begin(), held.end(), std::back_inserter(lacking));
        std::set_difference(held.begin(), held.end(), wanted.begin(), wanted.end(), std::back_inserter(surplus));
        List(peer + " lacks the " + what + " ", lacking);
        if (!onlyLacking_) List(peer + " holds the unwanted " + what + " ", surplus);
    }

private:
    // The rings in service take the in-labels of their ready sink nodes' ring LSPs, and reserve each span that
    // has its out-interface: one that has lost it has given its bandwidth back.
    void WantRings(Router& router) {
        wanted_.rings = RingsOf(router.config);
        wanted_.ringsInService = RingsInService(router);
        for (const uint32_t ringId : wanted_.ringsInService) {
            const auto ring = wanted_.rings.find(ringId);
            if (ring == wanted_.rings.end()) continue;
            for (const auto& [sinkId, sink] : ring->second.readySinks) {
                for (uint32_t type = 0; type < 4; ++type) wanted_.labels.push_back(sink.labels[2 * type]);
            }
            const cfgi::RingBasicRecord& basic = ring->second.basic;
            if (basic.ringBandwidth == 0) continue;
            if (basic.eastOutIfIndex != kUnsetIfIndex) {
                wanted_.ringSpans.push_back({ringId, TNQ_RING_DIRECTION_EAST, basic.ringBandwidth});
            }
            if (basic.westOutIfIndex != kUnsetIfIndex) {
                wanted_.ringSpans.push_back({ringId, TNQ_RING_DIRECTION_WEST, basic.ringBandwidth});
            }
        }
        std::ranges::sort(wanted_.ringSpans);
    }

    // Ring LSP types 1 and 2 leave east, 3 and 4 west. One that ends here has no NHLFE.
    static bool IsRingLsp(const CrossConnect& entries, const RingConfig& ring, const cfgi::RingSinkNodeRecord& sink,
                          uint32_t type) {
        const bool east = type < 2;
        const uint32_t outIf = east ? ring.basic.eastOutIfIndex : ring.basic.westOutIfIndex;
        const Ipv4Addr nextHop = east ? ring.basic.eastIp : ring.basic.westIp;
        size_t ilms = 0;
        size_t nhlfes = 0;
        for (const Entry& entry : entries) {
            if (entry.kind == Entry::Ilm && entry.label == sink.labels[2 * type]) {
                ++ilms;
            } else if (entry.kind == Entry::Nhlfe && entry.label == sink.labels[2 * type + 1] && entry.way == outIf &&
                       entry.nextHop == nextHop) {
                ++nhlfes;
            } else {
                return false;
            }
        }
        const bool mayEnd = sink.sinkNodeId == ring.basic.localNodeId || sink.sinkNodeId > kLastRealRingNode;
        return ilms == 1 && (nhlfes == 1 || (nhlfes == 0 && mayEnd));
    }

    // Each sorted.
    static std::map<uint32_t, CrossConnect> P2mpCrossConnects(const ForwardingEngine& engine) {
        std::map<uint32_t, CrossConnect> byXcIndex;
        for (const fesi::P2mpIlm& ilm : engine.tables.p2mpIlms.All()) {
            byXcIndex[ilm.lspXcIndex].push_back({Entry::Ilm, ilm.inLabel, 0});
        }
        for (const fesi::P2mpNhlfe& nhlfe : engine.tables.p2mpNhlfes.All()) {
            const Entry::Kind kind = nhlfe.mainNhlfeId == 0 ? Entry::Nhlfe : Entry::BypassNhlfe;
            byXcIndex[nhlfe.lspXcIndex].push_back({kind, nhlfe.outLabel, nhlfe.outIfIndex, nhlfe.uiNextHop});
        }
        for (auto& [xcIndex, entries] : byXcIndex) std::ranges::sort(entries);
        return byXcIndex;
    }

    static Entry EntryOf(const fesi::Nhlfe& nhlfe) {
        if (nhlfe.mainNhlfeId == 0) {
            return {Entry::Nhlfe, nhlfe.outLabel, nhlfe.outIfIndex, nhlfe.uiNextHop, nhlfe.uiEgressAddress};
        }
        const bool inUse = nhlfe.ucRsvpFlag & fesi::kNhlfeInUse;
        return {.kind = Entry::BypassNhlfe, .label = nhlfe.outLabel, .way = nhlfe.tunnelId, .inUse = inUse};
    }

    template <class T>
    void List(const std::string& complaint, const std::vector<T>& items) {
        for (size_t i = 0; i < std::min(items.size(), kMostListed); ++i) {
            std::ostringstream line;
            line << complaint << items[i];
            if (i + 1 == kMostListed && items.size() > kMostListed)
                line << " and " << items.size() - kMostListed << " more";
            findings.push_back(line.str());
        }
    }

    // Leaves the numbers sorted.
    void ExpectDistinct(const std::string& holder, const std::string& what, std::vector<uint32_t>& numbers) {
        std::ranges::sort(numbers);
        std::vector<uint32_t> repeated;
        for (size_t i = 1; i < numbers.size(); ++i) {
            if (numbers[i] == numbers[i - 1]) repeated.push_back(numbers[i]);
        }
        List(holder + ": two objects share the " + what + " ", repeated);
    }

    Wanted wanted_;
    MayHold mayHold_;
    std::set<uint32_t> loopedBack_;
    // Put into loopback and still looped longer than the auto-clear time allows.
    std::set<uint32_t> overdueLoopbacks_;
    bool onlyLacking_ = false;
};

}  // namespace

namespace {

// What an OAM agent was last told of each LSP and tunnel it subscribed to is what RSVP and TEM hold. The
// null TLV of a not-found LSP or tunnel is empty, but in GFD's tunnel updates, where it holds what the BFD
// session must do; answers name no subscriber, and GFD is known from the start.
void ExamineOamAgent(Router& router, const OamClient& sla, std::vector<std::string>& findings) {
    for (const auto& [level1, lengths] : sla.nullLengths) {
        const size_t expected = level1 == TLV_TNQI_SUBS_TUNNEL_UPDATE && &sla == &router.gfd ? 4 : 0;
        for (const size_t length : lengths) {
            if (length == expected) continue;
            findings.push_back(sla.name + " got a null TLV of " + std::to_string(length) + " bytes in TLV " +
                               std::to_string(level1));
        }
    }
    std::map<TNQ_LSP_KEY_S, std::vector<Lsp>, OamClient::ByKey> held;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) held[lsp.key].push_back(lsp);
    }
    for (const auto& [key, view] : sla.lsps) {
        if (!view) continue;
        const auto lsps = held.find(key);
        const std::string name =
            sla.name + " was told that LSP " + std::to_string(key.lspId) + " of tunnel " + std::to_string(key.tunnelId);
        if (view->found != (lsps != held.end())) {
            findings.push_back(name + (view->found ? " is there" : " is not there"));
            continue;
        }
        if (!view->found) continue;
        const bool labelHeld = std::ranges::any_of(lsps->second, [&](const Lsp& lsp) {
            return lsp.HasIn() ? lsp.inLabel == view->inLabel : view->inLabel == 0;
        });
        if (!labelHeld) findings.push_back(name + " has in-label " + std::to_string(view->inLabel));
    }
    // A tunnel that goes down is no longer shown to its subscribers, so one that is down may be either. They
    // never hear of GMPLS tunnels.
    std::map<uint32_t, const Tunnel*> tunnels;
    for (const auto& [key, tunnel] : router.tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && key.type != TunnelKeyType::Gmpls) tunnels[tunnel.ftId] = &tunnel;
    }
    for (const auto& [ftId, view] : sla.tunnels) {
        if (!view) continue;
        const auto tunnel = tunnels.find(ftId);
        const bool held = tunnel != tunnels.end();
        const std::string name = sla.name + " was told that the tunnel of FtId " + std::to_string(ftId);
        if (view->found ? !held : held && tunnel->second->up) {
            findings.push_back(name + (view->found ? " is there" : " is not there"));
        } else if (view->found && view->stId != tunnel->second->stId) {
            findings.push_back(name + " has StId " + std::to_string(view->stId));
        }
    }
}

// A session or subscription as an agent keys it.
struct AgentKey {
    std::pair<uint16_t, std::vector<uint8_t>> key;

    auto operator<=>(const AgentKey&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AgentKey& key) {
    out << "TLV " << key.key.first << " of";
    for (const uint8_t byte : key.key.second) out << ' ' << std::hex << unsigned{byte} << std::dec;
    return out;
}

template <class Map>
std::vector<AgentKey> KeysOf(const Map& table) {
    std::vector<AgentKey> keys;
    for (const auto& [key, value] : table) keys.push_back({key});
    return keys;
}

// A CRC session is known to the judge by the LSP it is for: its ingress LSR id, tunnel id and LSP id.
AgentKey CrcSessionOf(Ipv4Addr ingress, uint32_t tunnelId, uint32_t lspId) {
    std::vector<uint8_t> bytes;
    for (const uint32_t word : {ingress, tunnelId, lspId}) {
        const Payload part = PayloadOf(be32{word});
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return {{bfdi::TLV_BFDI_TYPE_CRC_KEY, std::move(bytes)}};
}

// The CRC sessions and subscriptions that the BFD agent may hold, since the component does not always have them:
// an LSP that goes down forgets that it checks CRC errors until its client says so again, and a transit LSP whose
// out-segment goes is no longer one. None may be held for an LSP that is gone or does not check CRC errors, nor
// a session for an LSP whose TE link has no threshold or is gone: its sessions go with the threshold. Sessions
// are made for transit LSPs alone, and one goes when its LSP gives back its out-segment.
struct CrcAllowed {
    std::vector<AgentKey> sessions, subscriptions;
    std::vector<AgentKey> required;  // the sessions that the agent must hold
};

// A transit LSP may have a CRC session while its TE link has a threshold, the operator's setting of which starts
// the detection whatever the interface manager said last; an egress LSP with a label of its own may subscribe
// to what the agent learns of its path, keyed by its in-label.
//
// It must have the session while the global BFD switch is on and the interface manager's last report of the link
// has errors: the report is taken while the link has its threshold, and the threshold's setting subscribes the
// link again, which brings the report anew. By a quiet check the switch's delete job has ended, so no create waits
// behind it, and an agent that was full has room again and has been given what waited: it has said so, also after
// a restart, since a board takes the table as full until it hears otherwise. An LSP need not have one while the
// component may have stopped its CRC checking since the reservation that made it or the last smoothing: an update
// that does not say that the LSP checks CRC errors ends them, and an LSP that goes down, as one may when it gains or
// loses a cross-connect or is preempted, stops checking them until a smoothing finds it up. Nor need one whose LSP a
// cross-connect of another role made: the LSP keeps the role that it was made with.
//
// The component keeps one LSP for a key, whose role its segments give: the in-side of one cross-connect and the
// out-side of another make it transit, though the client lists neither cross-connect as transit.
CrcAllowed AllowedCrc(Router& router) {
    CrcAllowed allowed;
    const auto links = router.config.TeLinks();
    const bool bfdOn = std::ranges::any_of(router.config.StoredOf<cfgi::GlobalBfdRecord>(),
                                           [](const auto& record) { return record.GlobalBfdEnable == 1; });
    for (RsvpClient* rsvp : router.RsvpInstances()) {
        std::vector<TNQ_LSP_KEY_S> withOutSide;
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code == AnswerCode::Success && lsp.HasOut()) withOutSide.push_back(lsp.key);
        }
        const auto isTransit = [&](const Lsp& lsp) {
            return lsp.role == NodeRole::Transit || std::ranges::count(withOutSide, lsp.key) != 0;
        };
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code != AnswerCode::Success || !ChecksCrc(lsp) || !lsp.HasIn()) continue;
            if (!IsSpecialLabel(lsp.inLabel) && lsp.inLabel != TNQ_INVALID_LABEL) {
                const Payload label = PayloadOf(be32{lsp.inLabel});
                allowed.subscriptions.push_back({{gfdi::TLV_GFDI_TYPE_CRC, {label.begin(), label.end()}}});
            }
            const auto link = links.find(lsp.inIfIndex);
            if (isTransit(lsp) && link != links.end() &&
                (link->second.crcCoefficient != 0 || link->second.crcPower != 0)) {
                const AgentKey session = CrcSessionOf(lsp.key.ipv4.extTunnelId, lsp.key.tunnelId, lsp.key.lspId);
                allowed.sessions.push_back(session);
                if (bfdOn && router.ifm.At(lsp.inIfIndex).crc[0] == 1 && !rsvp->MayHaveStoppedCrc(lsp.key) &&
                    rsvp->MadeAsTransit(lsp.key)) {
                    allowed.required.push_back(session);
                }
            }
        }
    }
    return allowed;
}

// The tunnel that an egress OAM's session carries after its trail trace, which is the backward tunnel that the
// component found by its StId when it sent the session.
std::optional<uint32_t> NestedBackwardStId(const TpOamAgent::SessionKey& key, const Payload& value) {
    const size_t trailTrace = key.first == gtpoami::TLV_GTPOAMI_TYPE_TTSI_V6 ? sizeof(gtpoami::TtsiV6)
                              : key.first == gtpoami::TLV_GTPOAMI_TYPE_TELSP ? sizeof(gtpoami::Telsp)
                                                                             : sizeof(gtpoami::Ttsi);
    if (value.size() < trailTrace) return std::nullopt;
    TlvReader tlvs(value, trailTrace);
    while (const auto tlv = tlvs.Next()) {
        if (tlv->type == gtpoami::TLV_GTPOAMI_TYPE_TUNNEL && tlv->value.size() >= sizeof(gtpoami::TunnelBody)) {
            return tlv->As<gtpoami::TunnelBody>().TunnelNameIndex.value();
        }
    }
    return std::nullopt;
}

// An egress OAM's session carries no other backward tunnel than the one TEM gave it: a change of the backward tunnel
// sends the session anew, and so does the add of the tunnel, so it carries that tunnel once TEM has it. It may carry
// a tunnel that TEM has since deleted, as a tunnel's going does not send them again.
void JudgeBackwardTunnels(const TpOamAgent& tpOam, const std::map<TpOamAgent::SessionKey, uint32_t>& backwards,
                          const std::set<uint32_t>& stIds, Judge& judge) {
    for (const auto& [session, stId] : backwards) {
        const auto held = tpOam.sessions.find(session);
        if (held == tpOam.sessions.end()) continue;
        const std::optional<uint32_t> nested = NestedBackwardStId(session, held->second);
        if (nested ? *nested == stId : !stIds.contains(stId)) continue;
        std::ostringstream finding;
        finding << tpOam.name << ": the egress OAM session " << AgentKey{session};
        if (nested) {
            finding << " carries backward tunnel " << *nested << ", not " << stId;
        } else {
            finding << " lacks its backward tunnel " << stId;
        }
        judge.findings.push_back(finding.str());
    }
}

}  // namespace

FaultAgent::SubscriptionKey EgressOamSubscription(const EgressOam& egress) {
    if (egress.IsStaticCr()) {
        const Payload nameId = PayloadOf(be32{egress.staticCrLspNameId});
        return {gfdi::TLV_GFDI_TYPE_SLSP, {nameId.begin(), nameId.end()}};
    }
    const TNQ_TUNNEL_KEY_S& session = egress.session;
    std::vector<uint8_t> trailTrace;
    if (session.IsIpv6()) {
        trailTrace.assign(session.ipv6.ingress.begin(), session.ipv6.ingress.end());
    } else {
        const Payload ingress = PayloadOf(be32{session.ipv4.extTunnelId});
        trailTrace.assign(ingress.begin(), ingress.end());
    }
    const Payload tunnelId = PayloadOf(be32{session.tunnelId});
    trailTrace.insert(trailTrace.end(), tunnelId.begin(), tunnelId.end());
    return {session.IsIpv6() ? gfdi::TLV_GFDI_TYPE_TELSP_EGRESS_IPV6 : gfdi::TLV_GFDI_TYPE_TELSP_EGRESS, trailTrace};
}

namespace {

// What TEM asked of the liveness of its tunnels. An LSP slot that is filled has a session at the BFD agent when
// its mode asks for one, and its state is subscribed there when the mode asks for the state; the tunnel's own BFD
// likewise. A slot whose mode asks for the session alone may be subscribed or not: an accepted add subscribes its
// LSP, but a mode that drops the state unsubscribes it, and a renewal after the agent's restart passes it over.
// A slot that an error said named no LSP has none.
// A member of an associated group whose group has its mode gives up its own BFD in a load-balance group and
// its LSPs' BFD in an active/backup one.
// GTPOAM holds the session of each tunnel whose OAM asks for one, and the subscription of each whose OAM asks for
// its state; one that asks for the session alone may be subscribed or not, as GTPOAM's answer to the session and
// the renewal subscribe it but a mode that drops the state unsubscribes it. An egress OAM, keyed by its trail trace,
// or a static CR-LSP's by its name id whether or not the CR-LSP is configured, since nothing of the egress OAM asks
// for the LSP, is subscribed exactly while it asks for its state: its session's answer subscribes nothing, and the
// renewal passes over one that does not ask. The configured OAM of each span of a configured ring is subscribed.
void ExamineFaultAgents(Router& router, Judge& judge) {
    std::vector<AgentKey> sessions, bfdSubscriptions, oamSubscriptions, mayBeSubscribed, mayBeHeld, oamSessions;
    // Apart from the BFD agent's: GTPOAM keys a tunnel by its StId, which may be another tunnel's FtId.
    std::vector<AgentKey> oamMayBeSubscribed;
    std::map<TpOamAgent::SessionKey, uint32_t> backwards;  // of the egress OAMs' sessions
    std::set<uint32_t> stIds;                              // of TEM's tunnels
    std::map<uint32_t, uint8_t> groupModes;                // of the members whose group has its mode, by member
    for (const auto& [pair, member] : router.tem.Members()) {
        const auto own = router.tem.Members().find({member.originalFtId, member.originalFtId});
        if (own != router.tem.Members().end()) groupModes[member.splitFtId] = own->second.backupType;
    }
    for (const auto& [key, tunnel] : router.tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success) continue;
        if (tunnel.stId != 0) stIds.insert(tunnel.stId);
        const auto group = groupModes.find(tunnel.ftId);
        const bool keepsLspBfd = group == groupModes.end() || group->second != 1;
        const bool keepsTunnelBfd = group == groupModes.end() || group->second == 1;
        for (const SlotIndex slot : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY}) {
            const uint8_t mode = keepsLspBfd ? tunnel.bfdModes[slot] : 0;
            // A slot that names a static LSP has its LSP's sessions while it leads into the LSP. The secondary
            // slot of such a tunnel keeps those of the LSP it had before, if any.
            const bool namesStatic = slot == TNQ_SLOT_PRIMARY && tunnel.staticLspNameId != 0;
            const auto primaryFlag = static_cast<uint8_t>(slot);
            if (slot == TNQ_SLOT_SECONDARY && tunnel.staticLspNameId != 0) {
                mayBeHeld.push_back({BfdAgent::TeLspSession(tunnel.ftId, primaryFlag)});
                mayBeSubscribed.push_back({FaultAgent::TeLspSubscription(tunnel.ftId, primaryFlag)});
                continue;
            }
            if (!namesStatic && (!tunnel.up || tunnel.lspIds[slot] == 0 || tunnel.namedNoLsp[slot])) continue;
            const bool unsure = namesStatic && !MustLeadByStaticLsp(tunnel, router.tem, judge.Wants());
            if (mode & kBfdSession) {
                (unsure ? mayBeHeld : sessions).push_back({BfdAgent::TeLspSession(tunnel.ftId, primaryFlag)});
            }
            const AgentKey subscription{FaultAgent::TeLspSubscription(tunnel.ftId, primaryFlag)};
            if (mode & kBfdSubscription) {
                (unsure ? mayBeSubscribed : bfdSubscriptions).push_back(subscription);
            } else if (mode & kBfdSession) {
                mayBeSubscribed.push_back(subscription);
            }
        }
        const uint8_t forTunnel = keepsTunnelBfd ? tunnel.bfdForTunnel.value_or(0) : 0;
        if (forTunnel & kBfdSession) sessions.push_back({BfdAgent::TunnelSession(tunnel.ftId)});
        if (forTunnel & kBfdSubscription) bfdSubscriptions.push_back({FaultAgent::TunnelSubscription(tunnel.ftId)});
        if (tunnel.oam && tunnel.stId != 0) {
            const AgentKey subscription{FaultAgent::TunnelSubscription(tunnel.stId)};
            if (tunnel.oam->reqMode & kBfdSubscription) {
                oamSubscriptions.push_back(subscription);
            } else if (tunnel.oam->reqMode & kBfdSession) {
                oamMayBeSubscribed.push_back(subscription);
            }
            if (tunnel.oam->reqMode & kBfdSession) oamSessions.push_back({TpOamAgent::TunnelSession(tunnel.stId)});
        }
    }
    for (const auto& [key, egress] : router.tem.EgressOams()) {
        const AgentKey subscription{EgressOamSubscription(egress)};
        if (egress.oam.reqMode & kBfdSubscription) oamSubscriptions.push_back(subscription);
        const AgentKey oamSession{TpOamAgent::EgressOamSession(key)};
        backwards[oamSession.key] = egress.oam.backwardStId;
        if (egress.oam.reqMode & kBfdSession) oamSessions.push_back(oamSession);
    }
    // Each configured OAM direction of a configured ring.
    const auto basics = router.config.StoredOf<cfgi::RingBasicRecord>();
    for (const cfgi::RingOamRecord& oam : router.config.StoredOf<cfgi::RingOamRecord>()) {
        if (std::ranges::none_of(basics, [&](const auto& basic) { return basic.ringId == oam.ringId; })) continue;
        oamSubscriptions.push_back({FaultAgent::RingSubscription(oam.ringId, oam.direction == 0 ? 1 : 2)});
    }
    const CrcAllowed crc = AllowedCrc(router);
    std::ranges::copy(crc.subscriptions, std::back_inserter(mayBeSubscribed));
    for (auto* wanted : {&sessions, &bfdSubscriptions, &oamSubscriptions, &oamSessions}) std::ranges::sort(*wanted);
    const BfdAgent& bfd = router.bfdAgent;
    const TpOamAgent& tpOam = router.tpOamAgent;
    const auto heldBut = [](const auto& table, const std::vector<AgentKey>& optional) {
        std::vector<AgentKey> held = KeysOf(table);
        std::erase_if(held, [&](const AgentKey& key) { return std::ranges::count(optional, key) != 0; });
        return held;
    };
    if (router.IsStarted(bfd)) {
        std::vector<AgentKey> held = heldBut(bfd.sessions, mayBeHeld), crcHeld;
        std::vector<AgentKey> crcRequired = crc.required;
        for (const auto& [key, value] : bfd.sessions) {
            if (key.first != bfdi::TLV_BFDI_TYPE_ADD_CRC || value.size() < sizeof(bfdi::AddCrc)) continue;
            const auto add = Load<bfdi::AddCrc>(value);
            const AgentKey session = CrcSessionOf(add.key.IngressLsrId, add.key.TunnelId, add.key.LSPID);
            if (std::ranges::count(crc.required, session) != 0 || std::ranges::count(crc.sessions, session) == 0) {
                crcHeld.push_back(session);
            }
        }
        std::erase_if(held, [](const AgentKey& key) { return key.key.first == bfdi::TLV_BFDI_TYPE_ADD_CRC; });
        std::ranges::sort(crcHeld);
        std::ranges::sort(crcRequired);
        // The component keeps one LSP for a key, whichever of its clients' cross-connects gave it.
        crcRequired.erase(std::unique(crcRequired.begin(), crcRequired.end()), crcRequired.end());
        judge.ExpectSame(bfd.name, "session", sessions, std::move(held));
        judge.ExpectSame(bfd.name, "CRC session", std::move(crcRequired), std::move(crcHeld));
        judge.ExpectSame(bfd.name, "subscription", bfdSubscriptions, heldBut(bfd.subscriptions, mayBeSubscribed));
    }
    if (router.IsStarted(tpOam)) {
        judge.ExpectSame(tpOam.name, "subscription", oamSubscriptions,
                         heldBut(tpOam.subscriptions, oamMayBeSubscribed));
        judge.ExpectSame(tpOam.name, "session", oamSessions, KeysOf(tpOam.sessions));
        JudgeBackwardTunnels(tpOam, backwards, stIds, judge);
    }
    for (const FaultAgent* agent : std::initializer_list<const FaultAgent*>{&bfd, &tpOam}) {
        if (router.IsStarted(*agent) && agent->registrations == 0) {
            judge.findings.push_back(agent->name + ": the component never registered");
        }
    }
}

}  // namespace

// The engines hold each protection pair that TEM has named and no other, no membership that TEM has not
// named, and of an active/backup group at most the one active member.
void ExamineGroups(const ForwardingEngine& engine, const TemClient& tem, std::vector<std::string>& findings) {
    std::map<uint32_t, size_t> forwarded;  // members, by original
    for (const fesi::AssociatedTunnel& member : engine.tables.associatedMembers.All()) {
        const std::pair<uint32_t, uint32_t> pair{member.key.uiOriginalFtid, member.key.uiSplitFtid};
        ++forwarded[pair.first];
        if (tem.Members().contains(pair)) continue;
        findings.push_back(engine.name + " holds the membership of " + std::to_string(pair.second) + " in " +
                           std::to_string(pair.first) + ", which TEM has not named");
    }
    for (const auto& [original, count] : forwarded) {
        const auto own = tem.Members().find({original, original});
        if (own == tem.Members().end() || own->second.backupType != 1 || count <= 1) continue;
        findings.push_back(engine.name + " holds " + std::to_string(count) + " members of the active/backup group " +
                           std::to_string(original));
    }
    for (const fesi::TunnelGroup& group : engine.tables.tunnelGroups.All()) {
        const auto named = tem.Groups().find(group.uiTunnelGroupIndex);
        const bool same = named != tem.Groups().end() && named->second.workingFtId == group.workingFTunnelId &&
                          named->second.protectionFtId == group.protectionFTunnelId;
        if (!same)
            findings.push_back(engine.name + " holds the tunnel group " + std::to_string(group.uiTunnelGroupIndex) +
                               " as TEM has not named it");
    }
    for (const auto& [index, group] : tem.Groups()) {
        if (!engine.tables.tunnelGroups.Find(index))
            findings.push_back(engine.name + " lacks the tunnel group " + std::to_string(index));
    }
}

std::vector<std::string> Disagreements(Router& router) {
    std::vector<std::string> crc;
    ExamineCrcHeard(router, crc);
    Judge judge(router);
    judge.findings.insert(judge.findings.end(), crc.begin(), crc.end());
    for (const OamClient* agent : {&router.sla, &router.gfd}) ExamineOamAgent(router, *agent, judge.findings);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (!engine->IsInService()) continue;
        judge.Examine(*engine);
        judge.ExamineSegmentRouting(*engine);
        ExamineGroups(*engine, router.tem, judge.findings);
    }
    judge.Examine(router.labelAgent);
    judge.Examine(router.resm);
    judge.Examine(router.tunnelAgent);
    if (router.IfmStarted()) judge.Examine(router.ifm, router.config, router.tem);
    if (router.RouteManagersStarted()) judge.Examine(router.rm4, router.tem, router.tunnelAgent, router.config);
    for (const ArpAgent* agent : router.ArpAgents()) judge.Examine(*agent);
    ExamineFaultAgents(router, judge);
    std::ranges::move(StoredDisagreements(router), std::back_inserter(judge.findings));
    ExamineHaSubscriptions(router, judge.findings);
    ExamineSelfPing(router, judge.findings);
    ExamineStaticReports(router, judge.findings);
    ExamineFeatureTables(router, judge.findings);
    ExamineProtectionStates(router, judge.findings);
    ExamineStaticFields(router, judge.findings);
    ExamineP2mpFields(router, judge.findings);
    ExamineSegmentFields(router, judge.findings);
    ExamineSessionFields(router, judge.findings);
    ExamineCrossConnectFields(router, judge.findings);
    ExamineIfmValues(router, judge.findings);
    ExamineLabelVersions(router, judge.findings);
    ExamineBfdStates(router, judge.findings);
    ExamineTpOamStates(router, judge.findings);
    ExamineRsvpLspFields(router, judge.findings);
    ExamineSubscriberAnswers(router, judge.findings);
    ExamineSlotSubscriberAnswers(router, judge.findings);
    ExamineBranchSubscriberAnswers(router, judge.findings);
    // The judge runs at rest, when the component has what TEM last sent.
    router.tem.NoteAtRest();
    return std::move(judge.findings);
}

InstalledStaticLsps InstalledStatics(Router& router) {
    Wanted wanted;
    MayHold mayHold;
    WantStaticLsps(router.config, router.tem, router.rm4, wanted, mayHold);
    return wanted.installedStatics;
}

std::vector<std::string> Lacking(Router& router, const RsvpClient& client,
                                 const std::function<bool(const Lsp&)>& judged) {
    Judge judge(router, client, judged);
    // The groups are TEM's, not the client's.
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (engine->IsInService()) judge.Examine(*engine);
    }
    judge.Examine(router.labelAgent);
    judge.Examine(router.resm);
    return std::move(judge.findings);
}

}  // namespace sim
