// The OAM states that GTPOAM tells of the egress OAMs that it watches for the component, by their trail trace: what
// it last told of each that TEM asks to be told of is the state of the egress OAM's stored record.
#include <sstream>

#include "host/backup_db.h"
#include "sim/agreement.h"
#include "tnq/wire/tnqhai.h"

namespace sim {
namespace {

// The state that the component keeps of a state on the wire: 0 unknown, 1 up, 2 down.
uint8_t Kept(gfdi::WireState state) {
    switch (state) {
        case gfdi::WireState::Up: return 1;
        case gfdi::WireState::Down: return 2;
        default: return 0;
    }
}

// The OAM state of the stored record of each egress OAM of an IPv4 tunnel, by tunnel id and ingress.
std::map<std::pair<uint16_t, uint32_t>, uint8_t> StoredEgressStates(Router& router) {
    std::map<std::pair<uint16_t, uint32_t>, uint8_t> states;
    const zok::BackupDatabase::Database* db = router.Master().Platform().Service<zok::BackupDatabase>().Open();
    if (!db) return states;
    const auto table =
        std::ranges::find_if(db->tables, [](const auto& each) { return each.second.name == "TNQ_EGRESSOAM"; });
    if (table == db->tables.end()) return states;
    for (const auto& [keyBytes, valueBytes] : table->second.records) {
        const std::optional<Tlv> key = TlvReader(keyBytes).Next();
        const std::optional<Tlv> value = TlvReader(valueBytes).Next();
        if (!key || key->type != TLV_TNQHAI_P2P_LSP_KEY || key->value.size() < sizeof(tnqhai::P2pLspKey)) continue;
        if (!value || value->type != TLV_TNQHAI_EGRESS_OAM) continue;
        const auto lsp = key->As<tnqhai::P2pLspKey>().lsp;
        TlvReader subTlvs = value->SubTlvs();
        while (const auto sub = subTlvs.Next()) {
            if (sub->type == TLV_TNQHAI_OAM_INFO && sub->value.size() >= sizeof(tnqhai::OamInfo)) {
                states[{lsp.tunnelId, lsp.extTunnelId}] = sub->As<tnqhai::OamInfo>().OamState;
            }
        }
    }
    return states;
}

}  // namespace

// Each report of GTPOAM, and each answer to a subscription, rewrites the record with the state. The component keeps
// no IPv6 egress OAM in its database, the state of a static CR-LSP's egress OAM is not judged here, and the record
// itself may be missing for a while, which the stored tables' judge allows for.
void ExamineTpOamStates(Router& router, std::vector<std::string>& findings) {
    const TpOamAgent& agent = router.tpOamAgent;
    if (!router.IsStarted(agent)) return;
    const auto stored = StoredEgressStates(router);
    for (const auto& [lspKey, egress] : router.tem.EgressOams()) {
        const TNQ_TUNNEL_KEY_S& session = egress.session;
        if ((egress.oam.reqMode & kBfdSubscription) == 0 || egress.IsStaticCr() || session.IsIpv6()) continue;
        const FaultAgent::SubscriptionKey key = EgressOamSubscription(egress);
        if (!agent.subscriptions.contains(key)) continue;
        const auto record = stored.find({session.tunnelId, session.ipv4.extTunnelId});
        if (record == stored.end()) continue;
        const uint8_t told = Kept(agent.StateOf(key));
        if (record->second == told) continue;
        std::ostringstream text;
        text << "TNQ_EGRESSOAM holds the egress OAM of tunnel " << session.tunnelId << " from " << std::hex
             << session.ipv4.extTunnelId << std::dec << " in state " << unsigned{record->second} << ", but "
             << agent.name << " told " << unsigned{told};
        findings.push_back(text.str());
    }
}

}  // namespace sim
