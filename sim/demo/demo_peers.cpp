#include "sim/demo/demo_peers.h"

#include <set>

#include "host/backup_db.h"
#include "tnq/wire/tnqhai.h"

namespace sim {
namespace {

// Whether a ring APS record holds a direction's state that the forwarding engines reported. The master writes one
// as the report comes; a new master's backup of all its objects writes both directions of each ring's APS entry,
// reported or not.
bool HoldsApsState(const std::vector<uint8_t>& value) {
    constexpr uint8_t kUnsetApsState = 255;
    const std::optional<Tlv> info = TlvReader(value).Next();
    TlvReader fields(info ? info->value : std::span<const uint8_t>{});
    while (const auto field = fields.Next()) {
        if (field->type == TLV_TNQHAI_RING_APS_STATE && field->value.size() >= sizeof(tnqhai::RingApsState))
            return field->As<tnqhai::RingApsState>().ApsState != kUnsetApsState;
    }
    return true;
}

// A tunnel's record without its MTU. A tunnel takes TEM's MTU from an update, not from its add, and TEM's
// smoothing with a new master sends each tunnel as an update: a tunnel that TEM had only added gets its MTU then.
std::vector<uint8_t> WithoutMtu(std::vector<uint8_t> value) {
    constexpr size_t kAt = sizeof(TlvHeader) + offsetof(TLV_TNQHAI_TNL_INFO_S, TnnlMtu);
    const std::optional<Tlv> info = TlvReader(value).Next();
    if (info && info->type == TLV_TNQ_HAI_TNL_INFO && info->value.size() >= sizeof(TLV_TNQHAI_TNL_INFO_S))
        std::fill_n(value.begin() + kAt, sizeof(be32), 0);
    return value;
}

}  // namespace

template <class Value>
void PeerTables::Whole(const std::string& peer, const char* name, const Value& value, size_t records) {
    auto rows = std::make_shared<const Value>(value);
    tables_.push_back(
        {peer, name, records, rows, [rows](const void* other) { return *rows == *static_cast<const Value*>(other); }});
}

template <class Map, class Project>
void PeerTables::Keyed(const std::string& peer, const char* name, const Map& map, Project project) {
    using Row = std::pair<typename Map::key_type, decltype(project(map.begin()->second))>;
    auto rows = std::make_shared<std::vector<Row>>();
    for (const auto& [key, value] : map) rows->emplace_back(key, project(value));
    tables_.push_back({peer, name, rows->size(), rows, [rows, less = map.key_comp()](const void* other) {
                           return std::ranges::equal(
                               *rows, *static_cast<const std::vector<Row>*>(other), [&](const Row& a, const Row& b) {
                                   return !less(a.first, b.first) && !less(b.first, a.first) && a.second == b.second;
                               });
                       }});
}

PeerTables::PeerTables(Router& router) {
    // Left out: the HA agent, whose view of which board is master and whose subscriptions are the boards' own,
    // and the configuration peer, which holds what the operator configured and did, which the component only
    // reads.
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) TakeEngine(*engine);
    TakeServers(router);
    TakeAgents(router);
    TakeClients(router);

    // The master's backup database: the standby's, once it has taken over.
    const zok::BackupDatabase::Database* db = router.Master().Platform().Service<zok::BackupDatabase>().Open();
    std::map<std::string, std::map<std::vector<uint8_t>, std::vector<uint8_t>>> stored;
    size_t records = 0;
    if (db) {
        for (const auto& [id, table] : db->tables) {
            auto& kept = stored[table.name];
            for (const auto& [key, value] : table.records) {
                if (table.name == "TNQ_RINGAPS" && !HoldsApsState(value)) continue;
                kept.emplace(key, table.name == "TNQ_TUNNEL" ? WithoutMtu(value) : value);
                ++records;
            }
        }
    }
    Whole("the database", "records", stored, records);
}

void PeerTables::TakeEngine(const ForwardingEngine& engine) {
    size_t entries = 0;
    engine.tables.ForEachTable([&](const auto& table) { entries += table.size(); });
    Whole(engine.name, "tables", engine.tables, entries);
    Whole(engine.name, "table states", engine.tableStates, engine.tableStates.size());
}

void PeerTables::TakeServers(const Router& router) {
    const std::map<uint32_t, std::pair<LabelPool, uint8_t>> grants = router.labelAgent.Grants();
    Whole(router.labelAgent.name, "labels", grants, grants.size());
    // A reservation's pass is the last smoothing that had begun when it was told, and a new master smooths anew.
    Keyed(router.resm.name, "reservations", router.resm.Reservations(), [](const ResourceManager::Reservation& r) {
        return std::tuple(r.style, r.setupPriority, r.holdingPriority, r.classTypes, r.bandwidth);
    });
    // An entry's stamp is when the agent was last told of it, and a new master's smoothing tells it again.
    Keyed(router.tunnelAgent.name, "tunnels", router.tunnelAgent.Tunnels(), [](const TunnelAgent::Entry& e) {
        return std::tuple(e.classId, e.family, e.type, e.role, e.up, e.stId, e.mtu, e.metric, e.ifIndex, e.egress,
                          e.bandwidth, e.leaves);
    });
}

void PeerTables::TakeAgents(Router& router) {
    for (const RouteManager* manager : {&router.rm4, &router.rm6}) {
        const std::set<RouteManager::Address> subscribed = manager->Subscriptions();
        Whole(manager->name, "subscriptions", subscribed, subscribed.size());
    }
    Whole(router.arpAgent.name, "next hops", router.arpAgent.Table(), router.arpAgent.Table().size());

    std::map<uint32_t, std::set<uint16_t>> interfaces;
    for (uint32_t ifIndex : router.ifm.SubscribedInterfaces()) interfaces[ifIndex] = router.ifm.Subscribed(ifIndex);
    Whole(router.ifm.name, "subscriptions", interfaces, interfaces.size());
    Whole(router.ifm.name, "TE links subscribed", router.ifm.SubscribesTeLinks(), 1);

    Whole(router.fei.name, "APS states", router.fei.aps, router.fei.aps.size());

    const BfdAgent& bfd = router.bfdAgent;
    Whole(bfd.name, "sessions", bfd.sessions, bfd.sessions.size());
    Whole(bfd.name, "subscriptions", bfd.subscriptions, bfd.subscriptions.size());
    const TpOamAgent& oam = router.tpOamAgent;
    Whole(oam.name, "sessions", oam.sessions, oam.sessions.size());
    Whole(oam.name, "subscriptions", oam.subscriptions, oam.subscriptions.size());

    // Which board made a socket, which boards attached to it and the pipes towards them are the boards' own: the
    // dead board's go with it, and a socket that it made passes to the board that had attached to it.
    Keyed(router.socketService.name, "sockets", router.socketService.sockets, [](const SocketService::Socket& s) {
        return std::tuple(s.handle, s.type, s.sessions, s.sessionRates, s.localAddr, s.localPort, s.remotePort,
                          s.protocol, s.options, s.lastOptions, s.registration);
    });
}

// Of a client, what the component told it; what it asked for is its own.
void PeerTables::TakeClients(const Router& router) {
    const TemClient& tem = router.tem;
    Keyed(tem.name, "tunnels", tem.Tunnels(), [](const Tunnel& t) { return std::tuple(t.code, t.ftId, t.namedNoLsp); });
    Keyed(tem.name, "tunnel groups", tem.Groups(), [](const TunnelGroupRecord& g) {
        return std::tuple(g.apsInstance, g.workingFtId, g.protectionFtId, g.switchResult);
    });
    Keyed(tem.name, "SR LSPs", tem.SrLsps(), [](const SrLsp& lsp) { return lsp.code; });
    Keyed(tem.name, "stick labels", tem.StickLabels(),
          [](const StickLabel& s) { return std::tuple(s.label, s.labels, s.code, s.refused, s.learned); });
    Keyed(tem.name, "static LSP reports", tem.slspReports,
          [](const SlspReport& r) { return std::tuple(r.tnlNameId, r.mtu, r.outIfIndex, r.status, r.downIfAddress); });
    Keyed(tem.name, "self-ping results", tem.SelfPings(),
          [](const TemClient::SelfPingView& v) { return std::tuple(v.capability, v.status, v.duration); });
    Keyed(tem.name, "CRC rates", tem.CrcHeard(), [](const TemClient::CrcRates& rates) { return rates; });

    const RsvpClient& rsvp = router.rsvp;
    Keyed(rsvp.name, "LSPs", rsvp.Lsps(), [](const Lsp& lsp) { return std::tuple(lsp.code, lsp.inLabel); });
    Keyed(rsvp.name, "GMPLS LSPs", rsvp.GmplsLsps(), [](const GmplsLsp& lsp) {
        return std::tuple(lsp.reserveCode, lsp.connectCode, lsp.inLabel, lsp.rvsInLabel);
    });

    for (const OamClient* client : {&router.sla, &router.gfd}) {
        Keyed(client->name, "LSPs", client->lsps, [](const std::optional<OamLspView>& view) {
            return view ? std::tuple(view->found, view->xcIndex, view->inLabel, view->downstreams.size())
                        : std::tuple(false, UINT32_MAX, UINT32_MAX, size_t{0});
        });
        Keyed(client->name, "tunnels", client->tunnels, [](const std::optional<OamTunnelView>& view) {
            return view ? std::pair(view->found, view->stId) : std::pair(false, UINT32_MAX);
        });
    }
}

std::vector<std::string> PeerTables::ChangedSince(const PeerTables& before) const {
    std::vector<std::string> changed;
    for (size_t at = 0; at < tables_.size(); ++at) {
        const Table& now = tables_[at];
        const Table& then = before.tables_.at(at);
        if (now.same(then.rows.get())) continue;
        changed.push_back(now.peer + "'s " + now.name + " changed: " + std::to_string(then.records) + " before, " +
                          std::to_string(now.records) + " now");
    }
    return changed;
}

size_t PeerTables::Peers() const {
    std::set<std::string> peers;
    for (const Table& table : tables_) peers.insert(table.peer);
    return peers.size();
}

}  // namespace sim
