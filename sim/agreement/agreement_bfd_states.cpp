// The BFD state of each TE LSP that TEM is told: the component tells TEM the state of a slot's LSP with every answer
// to its subscription and every notice of the BFD agent, and unknown when the subscription ends. So what TEM heard
// last of the LSP in a slot whose state the agent holds subscribed is the state that the agent told last.
//
// The same for the state of a tunnel's own BFD, which the component tells TEM when it changes. GTPOAM reports a
// tunnel's TP-OAM state in the same TLV, and the component takes any report of a tunnel that asks for the state of
// its BFD for that state, so GTPOAM's notice may stand in the BFD agent's place.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "sim/peers/client_keys.h"

namespace sim {
namespace {

uint8_t Kept(gfdi::WireState state) {
    switch (state) {
        case gfdi::WireState::Up: return 1;
        case gfdi::WireState::Down: return 2;
        default: return 0;
    }
}

struct Heard {
    uint8_t state;
    uint64_t at;
};

using LspId = std::tuple<Ipv4Addr, uint16_t, uint16_t, Ipv4Addr>;  // egress, tunnel id, LSP id, ingress

std::map<LspId, Heard> LastToldOfLsps(const TemClient& tem) {
    std::map<LspId, Heard> told;
    for (const ReceivedTlv& notification : tem.notifications) {
        if (notification.type != TLV_TNQI_NOTIFY_LSP_STATE || notification.value.size() < sizeof(tnqi::LspState)) {
            continue;
        }
        const auto state = Load<tnqi::LspState>(notification.value);
        told[{state.key.egress, state.key.tunnelId, state.key.lspId, state.key.extTunnelId}] = {state.state,
                                                                                                notification.at};
    }
    return told;
}

// What TEM heard last of each tunnel's own BFD: the status of the notice, and when it came.
std::map<TNQ_TUNNEL_KEY_S, Heard, TemClient::ByKey> LastToldOfTunnels(const TemClient& tem) {
    std::map<TNQ_TUNNEL_KEY_S, Heard, TemClient::ByKey> told;
    for (const ReceivedTlv& notification : tem.notifications) {
        if (notification.type != TLV_TNQI_NOTIFY_TUNNEL_BFD) continue;
        TNQ_TUNNEL_KEY_S key{};
        std::optional<uint8_t> status;
        TlvReader tlvs(notification.value);
        while (const auto tlv = tlvs.Next()) {
            ReadKey(*tlv, key);
            if (tlv->type == TLV_TNQI_NOTIFY_TUNNEL_BFD_STATUS && !tlv->value.empty()) {
                status = tlv->As<tnqi::OneByte>().value;
            }
        }
        if (status && key.tunnelId != 0) told[key] = {*status, notification.at};
    }
    return told;
}

// Whether GTPOAM told the state of the tunnel's FtId in a notice after `since`, while TEM may have asked for the state
// of its BFD: the component takes a report of a tunnel that asks for that state for it, whichever agent sends it,
// though it takes GTPOAM's answers for the TP-OAM state. It finds the tunnel by the FtId that the notice carries. A
// notice sent before the BFD agent's last word may reach TNQ after it, so its answer counts as a notice.
bool GtpoamNoticedSince(const Router& router, const TNQ_TUNNEL_KEY_S& session, const Tunnel& tunnel, uint64_t since) {
    const uint16_t type = session.IsIpv6() ? gfdi::TLV_GFDI_TYPE_TUNNEL_IPV6 : gfdi::TLV_GFDI_TYPE_TUNNEL;
    const auto& noticed = router.tpOamAgent.tunnelNoticedAt;
    const auto last = noticed.find({type, tunnel.ftId});
    return last != noticed.end() && last->second > since && tunnel.MayHaveAskedForBfdStateAt(last->second);
}

void ExamineTunnelBfdStates(Router& router, std::vector<std::string>& findings) {
    const BfdAgent& bfd = router.bfdAgent;
    const TemClient& tem = router.tem;
    const auto heard = LastToldOfTunnels(tem);
    size_t listed = 0;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || !tunnel.AsksForBfdState()) continue;
        if (key.type != TunnelKeyType::P2p && key.type != TunnelKeyType::Ipv6) continue;
        FaultAgent::SubscriptionKey subscription = FaultAgent::TunnelSubscription(tunnel.ftId);
        if (key.IsIpv6()) subscription.first = gfdi::TLV_GFDI_TYPE_TUNNEL_IPV6;
        if (!bfd.subscriptions.contains(subscription)) continue;
        const auto told = bfd.toldAt.find(subscription);
        const uint64_t toldAt = told == bfd.toldAt.end() ? 0 : told->second;
        if (GtpoamNoticedSince(router, key, tunnel, toldAt)) continue;
        // As of an LSP, TEM may have heard nothing since the agent began to tell the state it holds, if it has
        // registered anew since. Nor need it hear of the agent's answer to the new master's renewal: the component
        // tells only a change, and the new master may already hold the state that the old one told in a notice that
        // was lost. A notice that repeats that state changes nothing either.
        const auto last = heard.find(key);
        const bool heardSince = last != heard.end() && last->second.at > tem.RegisteredAt();
        const auto unchanged = bfd.toldUnchangedSince.find(subscription);
        const uint64_t unchangedSince = unchanged == bfd.toldUnchangedSince.end() ? toldAt : unchanged->second;
        if (!heardSince && told != bfd.toldAt.end() &&
            (unchangedSince < tem.RegisteredAt() || bfd.answeredUnchanged.contains(subscription))) {
            continue;
        }
        const uint8_t wanted = Kept(bfd.StateOf(subscription));
        const bool heardAny = last != heard.end();
        const uint8_t found = heardAny ? last->second.state : Kept(gfdi::WireState::Unknown);
        if (heardAny && found == wanted) continue;
        // The component tells only a change, and keeps a down tunnel down when told unknown.
        if (wanted == Kept(gfdi::WireState::Unknown) && (!heardAny || found == Kept(gfdi::WireState::Down))) continue;
        if (listed++ >= kMostListed) continue;
        std::ostringstream line;
        line << tem.name << " heard the state of the BFD of tunnel " << key.tunnelId << " as ";
        if (heardAny) {
            line << unsigned{found};
        } else {
            line << "nothing";
        }
        line << ", but " << bfd.name << " told " << unsigned{wanted};
        findings.push_back(line.str());
    }
}

}  // namespace

void ExamineBfdStates(Router& router, std::vector<std::string>& findings) {
    const BfdAgent& bfd = router.bfdAgent;
    const TemClient& tem = router.tem;
    if (!router.IsStarted(bfd) || !tem.IsRegistered() || tem.IsSmoothing()) return;
    ExamineTunnelBfdStates(router, findings);
    const auto heard = LastToldOfLsps(tem);
    size_t listed = 0;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || key.type != TunnelKeyType::P2p) continue;
        for (const SlotIndex slot : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY}) {
            // The LSP that TEM last named in the slot: the secondary of a tunnel led by a static LSP keeps its LSP.
            const uint16_t lspId = tunnel.sentLspIds[slot];
            if (lspId == 0 || tunnel.namedNoLsp[slot] || (slot == TNQ_SLOT_PRIMARY && tunnel.staticLspNameId != 0)) {
                continue;
            }
            const auto subscription = FaultAgent::TeLspSubscription(tunnel.ftId, static_cast<uint8_t>(slot));
            if (!bfd.subscriptions.contains(subscription)) continue;
            // A notification that TEM had not answered when it registered anew is lost, as a new master has TEM
            // register anew: TEM may then have heard nothing since the agent last told.
            const auto told = bfd.toldAt.find(subscription);
            const auto last = heard.find({key.ipv4.egress, key.tunnelId, lspId, key.ipv4.extTunnelId});
            const bool heardSince = last != heard.end() && last->second.at > tem.RegisteredAt();
            if (!heardSince && told != bfd.toldAt.end() && told->second < tem.RegisteredAt()) continue;
            const uint8_t wanted = Kept(bfd.StateOf(subscription));
            if (last != heard.end() && last->second.state == wanted) continue;
            // TNQ takes a down only of an LSP that it holds up (or marks init-down), and it holds none up after an
            // unknown, nor an LSP new to it, as one is whenever its slot is subscribed anew: a down with no up since
            // the subscription's answer or the last unknown may reach TEM or not.
            if (wanted == Kept(gfdi::WireState::Down) && !bfd.toldUpBeforeDowns.contains(subscription)) continue;
            if (listed++ >= kMostListed) continue;
            std::ostringstream line;
            line << tem.name << " heard the BFD state of LSP " << lspId << " of tunnel " << key.tunnelId << " as ";
            if (last == heard.end()) {
                line << "nothing";
            } else {
                line << unsigned{last->second.state};
            }
            line << ", but " << bfd.name << " told " << unsigned{wanted};
            findings.push_back(line.str());
        }
    }
}

}  // namespace sim
