// The BFD state of each TE LSP that TEM is told: the component tells TEM the state of a slot's LSP with every answer
// to its subscription and every notice of the BFD agent, and unknown when the subscription ends. So what TEM heard
// last of the LSP in a slot whose state the agent holds subscribed is the state that the agent told last.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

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

}  // namespace

void ExamineBfdStates(Router& router, std::vector<std::string>& findings) {
    const BfdAgent& bfd = router.bfdAgent;
    const TemClient& tem = router.tem;
    if (!router.IsStarted(bfd) || !tem.IsRegistered() || tem.IsSmoothing()) return;
    const auto heard = LastToldOfLsps(tem);
    size_t listed = 0;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || key.type != TunnelKeyType::P2p) continue;
        for (const SlotIndex slot : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY}) {
            const uint16_t lspId = tunnel.lspIds[slot];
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
            // TNQ takes a down only of an LSP that has come up (or is marked init-down), and an LSP is new to it
            // whenever its slot is subscribed anew: a down answered, with no up since, may reach TEM or not.
            if (wanted == Kept(gfdi::WireState::Down) && !bfd.toldUpSinceAnswer.contains(subscription)) continue;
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
