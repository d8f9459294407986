// The OAM states that GTPOAM tells of what it watches for the component: the ingress of a tunnel, by its name index,
// and the egress of an LSP that TEM watches with egress OAM, by its trail trace or its static LSP's name. What GTPOAM
// last told of each that TEM asks to be told of is what TEM heard last, and the state of the egress OAM's stored
// record.
#include <sstream>

#include "host/backup_db.h"
#include "sim/agreement/agreement.h"
#include "sim/peers/client_keys.h"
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

std::optional<tnqi::OamInfo> OamInfoIn(Bytes subTlvs) {
    TlvReader tlvs(subTlvs);
    while (const auto tlv = tlvs.Next()) {
        if (tlv->type == TLV_TNQI_NOTIFY_OAM_INFO && tlv->value.size() >= sizeof(tnqi::OamInfo)) {
            return tlv->As<tnqi::OamInfo>();
        }
    }
    return std::nullopt;
}

std::optional<uint8_t> OamStateIn(Bytes subTlvs) {
    const std::optional<tnqi::OamInfo> info = OamInfoIn(subTlvs);
    return info ? std::optional(info->state) : std::nullopt;
}

// A tunnel's link alarm as the component keeps it: the bits GTPOAM told, but RDI only where it may be sent, and the
// node of the far end.
struct KeptAlarm {
    uint32_t alarmType = 0;
    uint32_t feNodeId = 0;
    bool operator==(const KeptAlarm&) const = default;
};

KeptAlarm Kept(const FaultAgent::LinkAlarm& alarm) {
    const uint32_t bits = alarm.rdiEnable != 0 ? alarm.alarmType : alarm.alarmType & ~uint32_t{gfdi::ALARM_RDI};
    return {bits, alarm.feNodeId};
}

std::string Text(const KeptAlarm& alarm) {
    std::ostringstream text;
    text << "alarm 0x" << std::hex << alarm.alarmType << std::dec << " from node " << alarm.feNodeId;
    return text.str();
}

// The egress OAM that a notification names, under the key that TEM keeps it by: a tunnel's session, whose egress
// the notification leaves out, or a static CR-LSP's name.
std::optional<TNQ_LSP_KEY_S> EgressOamNamed(Bytes subTlvs) {
    TNQ_TUNNEL_KEY_S session{};
    uint32_t lspNameId = 0;
    TlvReader tlvs(subTlvs);
    while (const auto tlv = tlvs.Next()) {
        ReadKey(*tlv, session);
        if (tlv->type == TLV_TNQI_P2P_IPV4_SLSP_KEY && tlv->value.size() >= sizeof(be32)) {
            lspNameId = tlv->As<be32>().value();
        }
    }
    if (lspNameId != 0) return EgressOam{.staticCrLspNameId = lspNameId}.Key();
    if (session.tunnelId == 0) return std::nullopt;
    return EgressOam{.session = session}.Key();
}

// The OAM state in TEM's last notification of an object, and when that came; of a tunnel, its link alarm too.
struct Heard {
    uint8_t state;
    uint64_t at;
    KeptAlarm alarm{};
};

// What TEM heard last of each egress OAM, and of each tunnel.
std::map<TNQ_LSP_KEY_S, Heard, TemClient::ByLspKey> LastToldOfEgressOams(const TemClient& tem) {
    std::map<TNQ_LSP_KEY_S, Heard, TemClient::ByLspKey> told;
    for (const ReceivedTlv& notification : tem.notifications) {
        if (notification.type != TLV_TNQI_NOTIFY_EGRESS_OAM) continue;
        const std::optional<TNQ_LSP_KEY_S> key = EgressOamNamed(notification.value);
        const std::optional<uint8_t> state = OamStateIn(notification.value);
        if (key && state) told[*key] = {*state, notification.at};
    }
    return told;
}

std::map<TNQ_TUNNEL_KEY_S, Heard, TemClient::ByKey> LastToldOfTunnels(const TemClient& tem) {
    std::map<TNQ_TUNNEL_KEY_S, Heard, TemClient::ByKey> told;
    for (const ReceivedTlv& notification : tem.notifications) {
        if (notification.type != TLV_TNQI_NOTIFY_TUNNEL) continue;
        TNQ_TUNNEL_KEY_S key{};
        TlvReader tlvs(notification.value);
        while (const auto tlv = tlvs.Next()) ReadKey(*tlv, key);
        const std::optional<tnqi::OamInfo> info = OamInfoIn(notification.value);
        if (info && key.tunnelId != 0) {
            told[key] = {info->state, notification.at, {info->alarmType.value(), info->feNodeId.value()}};
        }
    }
    return told;
}

std::string Named(const TNQ_TUNNEL_KEY_S& session) {
    std::ostringstream text;
    text << "tunnel " << session.tunnelId << " from ";
    if (session.IsIpv6()) {
        text << "an IPv6 ingress ending " << std::hex << unsigned{session.ipv6.ingress[15]};
    } else {
        text << std::hex << session.ipv4.extTunnelId;
    }
    return text.str();
}

std::string Named(const EgressOam& egress) {
    if (egress.IsStaticCr()) return "CR-LSP " + std::to_string(egress.staticCrLspNameId);
    return Named(egress.session);
}

// The OAM state of the stored record of each egress OAM of an IPv4 tunnel or of a static CR-LSP, under the key that
// TEM keeps it by.
std::map<TNQ_LSP_KEY_S, uint8_t, TemClient::ByLspKey> StoredEgressStates(Router& router) {
    std::map<TNQ_LSP_KEY_S, uint8_t, TemClient::ByLspKey> states;
    const zok::BackupDatabase::Database* db = router.Master().Platform().Service<zok::BackupDatabase>().Open();
    if (!db) return states;
    const auto table =
        std::ranges::find_if(db->tables, [](const auto& each) { return each.second.name == "TNQ_EGRESSOAM"; });
    if (table == db->tables.end()) return states;
    for (const auto& [keyBytes, valueBytes] : table->second.records) {
        const std::optional<Tlv> key = TlvReader(keyBytes).Next();
        const std::optional<Tlv> value = TlvReader(valueBytes).Next();
        if (!key || !value || value->type != TLV_TNQHAI_EGRESS_OAM) continue;
        EgressOam egress;
        if (key->type == TLV_TNQHAI_STATICCRLSP_KEY && key->value.size() >= sizeof(be32)) {
            egress.staticCrLspNameId = key->As<be32>().value();
        } else if (key->type == TLV_TNQHAI_P2P_LSP_KEY && key->value.size() >= sizeof(tnqhai::P2pLspKey)) {
            const auto lsp = key->As<tnqhai::P2pLspKey>().lsp;
            egress.session = MakeTunnelKey(TunnelKeyType::P2p, 0, lsp.tunnelId, lsp.extTunnelId);
        } else {
            continue;
        }
        TlvReader subTlvs = value->SubTlvs();
        while (const auto sub = subTlvs.Next()) {
            if (sub->type == TLV_TNQHAI_OAM_INFO && sub->value.size() >= sizeof(tnqhai::OamInfo)) {
                states[egress.Key()] = sub->As<tnqhai::OamInfo>().OamState;
            }
        }
    }
    return states;
}

// What the stored record of each IPv4 tunnel with a TP-OAM session holds of its OAM: the state and the link alarm.
struct StoredOam {
    uint8_t state;
    KeptAlarm alarm;
};

std::map<TNQ_TUNNEL_KEY_S, StoredOam, TemClient::ByKey> StoredTunnelOams(Router& router) {
    std::map<TNQ_TUNNEL_KEY_S, StoredOam, TemClient::ByKey> oams;
    const zok::BackupDatabase::Database* db = router.Master().Platform().Service<zok::BackupDatabase>().Open();
    if (!db) return oams;
    const auto table =
        std::ranges::find_if(db->tables, [](const auto& each) { return each.second.name == "TNQ_TUNNEL"; });
    if (table == db->tables.end()) return oams;
    for (const auto& [keyBytes, valueBytes] : table->second.records) {
        const std::optional<Tlv> key = TlvReader(keyBytes).Next();
        const std::optional<Tlv> value = TlvReader(valueBytes).Next();
        if (!key || key->type != TLV_TNQHAI_P2P_SESSION || key->value.size() < sizeof(tnqhai::Session)) continue;
        if (!value || value->type != TLV_TNQ_HAI_TNL_INFO) continue;
        const auto session = key->As<tnqhai::Session>();
        const TNQ_TUNNEL_KEY_S tunnel =
            MakeTunnelKey(TunnelKeyType::P2p, session.egress, session.tunnelId, session.extTunnelId);
        TlvReader subTlvs = value->SubTlvs(sizeof(TLV_TNQHAI_TNL_INFO_S));
        while (const auto sub = subTlvs.Next()) {
            if (sub->type != TLV_TNQHAI_OAM_INFO || sub->value.size() < sizeof(tnqhai::OamInfo)) continue;
            const auto oam = sub->As<tnqhai::OamInfo>();
            oams[tunnel] = {oam.OamState, {oam.AlarmType.value(), oam.FeNodeId.value()}};
        }
    }
    return oams;
}

}  // namespace

// Each report of GTPOAM, and each answer to a subscription, rewrites an egress OAM's record with the state and tells
// TEM of it, as it tells TEM of a tunnel's TP-OAM state, and TEM's answer ends the telling. The component keeps no IPv6
// egress OAM in its database, and the record itself may be missing for a while, which the stored tables' judge allows
// for.
void ExamineTpOamStates(Router& router, std::vector<std::string>& findings) {
    const TpOamAgent& agent = router.tpOamAgent;
    if (!router.IsStarted(agent)) return;
    const TemClient& tem = router.tem;
    const BfdAgent& bfd = router.bfdAgent;
    const auto expect = [&](std::optional<uint8_t> found, uint8_t wanted, const std::string& where) {
        if (found == wanted) return;
        std::ostringstream text;
        text << where << (found ? " in state " + std::to_string(*found) : std::string(" with no state")) << ", but "
             << agent.name << " told " << unsigned{wanted};
        findings.push_back(text.str());
    };
    // A notification that TEM had not answered when it registered anew is lost, and nothing tells it again until
    // GTPOAM tells the next state; a new master has TEM register anew as well. So TEM may have heard nothing since
    // GTPOAM last told, if it has registered since. Nor does a notification heard before that registration show it:
    // the component tells TEM one notification at a time, so one of an older state may come after GTPOAM told anew.
    const auto expectHeard = [&](const auto& heard, const auto& object, const FaultAgent::SubscriptionKey& key,
                                 const std::string& where) {
        const auto last = heard.find(object);
        const auto told = agent.toldAt.find(key);
        const bool heardSince = last != heard.end() && last->second.at > tem.RegisteredAt();
        if (!heardSince && told != agent.toldAt.end() && told->second < tem.RegisteredAt()) return;
        expect(last == heard.end() ? std::nullopt : std::optional(last->second.state), Kept(agent.StateOf(key)), where);
    };
    const auto found = [](const auto& map, const auto& key) {
        const auto entry = map.find(key);
        return entry == map.end() ? std::nullopt : std::optional<uint8_t>(entry->second);
    };

    const auto stored = StoredEgressStates(router);
    const auto toldOfEgressOams = LastToldOfEgressOams(tem);
    for (const auto& [lspKey, egress] : tem.EgressOams()) {
        if ((egress.oam.reqMode & kBfdSubscription) == 0) continue;
        const FaultAgent::SubscriptionKey key = EgressOamSubscription(egress);
        if (!agent.subscriptions.contains(key)) continue;
        expectHeard(toldOfEgressOams, lspKey, key, "TEM heard the egress OAM of " + Named(egress));
        if (egress.session.IsIpv6()) continue;
        if (const std::optional<uint8_t> record = found(stored, lspKey)) {
            expect(record, Kept(agent.StateOf(key)), "TNQ_EGRESSOAM holds the egress OAM of " + Named(egress));
        }
    }

    const auto toldOfTunnels = LastToldOfTunnels(tem);
    const auto storedTunnels = StoredTunnelOams(router);
    for (const auto& [session, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || !tunnel.oam || tunnel.stId == 0) continue;
        if ((tunnel.oam->reqMode & kBfdSubscription) == 0) continue;
        if (session.type != TunnelKeyType::P2p && session.type != TunnelKeyType::Ipv6) continue;
        FaultAgent::SubscriptionKey key = FaultAgent::TunnelSubscription(tunnel.stId);
        if (session.IsIpv6()) key.first = gfdi::TLV_GFDI_TYPE_TUNNEL_IPV6;
        const auto subscription = agent.subscriptions.find(key);
        if (subscription == agent.subscriptions.end()) continue;
        // The component finds the tunnel of a report by the FtId that it subscribed with.
        const Payload& value = subscription->second;
        if (value.size() < sizeof(gfdi::TunnelValue) || Load<gfdi::TunnelValue>(value).FTID.value() != tunnel.ftId) {
            continue;
        }
        // The component takes a tunnel's report for its BFD state when the tunnel asks for the state of its BFD,
        // whichever agent sends it: GTPOAM's report is then no TP-OAM state, and one told meanwhile is not told
        // again once it stops. GTPOAM's answer to a subscription is its TP-OAM state all the same.
        const auto told = agent.toldAt.find(key);
        // It subscribes that state at the BFD agent while the tunnel asks for it. A notice that the BFD agent sent
        // then may reach the component once the tunnel no longer asks, and tells nothing of TP OAM.
        FaultAgent::SubscriptionKey ofBfd = FaultAgent::TunnelSubscription(tunnel.ftId);
        ofBfd.first = key.first;
        if (!agent.toldInAnswer.contains(key)) {
            if (tunnel.AsksForBfdState() || bfd.subscriptions.contains(ofBfd)) continue;
            // A notice told before the BFD agent's subscription last ended may have been taken for the BFD state.
            // TEM's record of when it asked does not tell: it forgets that with a delete, which may be lost, and
            // TNQ then keeps the tunnel that TEM adds anew.
            const auto bfdEnded = bfd.endedAt.find(ofBfd);
            if (told != agent.toldAt.end() && bfdEnded != bfd.endedAt.end() && bfdEnded->second > told->second)
                continue;
            // A member of a load-balance group gives its own BFD up, and so its subscription, but may still ask:
            // when TEM asked tells then.
            if (told != agent.toldAt.end() && tunnel.MayHaveAskedForBfdStateAt(told->second)) continue;
        }
        expectHeard(toldOfTunnels, session, key, "TEM heard the OAM of " + Named(session));

        // With the state goes the link alarm, and the node of the far end that raised it: what TEM heard last, and
        // the tunnel's stored record, which holds its OAM when it runs a session. TEM may have heard nothing since it
        // registered, as above.
        const KeptAlarm alarm = Kept(agent.TunnelAlarmOf(key));
        const auto expectAlarm = [&](const KeptAlarm& found, const std::string& where) {
            if (found != alarm)
                findings.push_back(where + " " + Text(found) + ", but " + agent.name + " told " + Text(alarm));
        };
        if (const auto last = toldOfTunnels.find(session);
            last != toldOfTunnels.end() && (told == agent.toldAt.end() || last->second.at > tem.RegisteredAt() ||
                                            told->second >= tem.RegisteredAt())) {
            expectAlarm(last->second.alarm, "TEM heard of " + Named(session));
        }
        if (session.IsIpv6() || (tunnel.oam->reqMode & kBfdSession) == 0) continue;
        if (const auto record = storedTunnels.find(session); record != storedTunnels.end()) {
            expect(record->second.state, Kept(agent.StateOf(key)), "TNQ_TUNNEL holds the OAM of " + Named(session));
            expectAlarm(record->second.alarm, "TNQ_TUNNEL holds of " + Named(session));
        }
    }
}

}  // namespace sim
