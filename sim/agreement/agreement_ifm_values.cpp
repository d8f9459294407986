// The values of the services that the component publishes to IFM over the interface that a GMPLS tunnel is bound
// to: of a UNI interface, the bandwidth that its tunnel's LSP reserved, derived from what TEM and RSVP asked for.
//
// Its physical state is up while TEM has the tunnel up, whatever its LSP, as the component takes it. It is judged
// only where the present master told it: the simulated IFM never asks a new master for its services' data, so a
// state that the old master's lost message did not bring stays until the tunnel's state changes again.
//
// A value is judged only where IFM was told one since it last came up, as the simulated IFM does not collect the
// services' data when it comes back; and only of a tunnel that is down, or up over an LSP that RSVP has reserved
// and connected, since the component takes a tunnel up over an LSP it does not have for up without a bandwidth.
// The component tells IFM of the LSP when TEM adds or updates the tunnel, so a value is judged only where the
// tunnel's LSP neither came into RSVP's list nor left it since: RSVP may release the LSP and reserve it anew under
// the same key with another bandwidth, which the simulated TEM does not update the tunnel for.
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

constexpr uint64_t kBitsPerKbit = 1000;

// The bandwidth of class type 0 that RSVP reserved for the tunnel's LSP, if RSVP has it reserved and connected.
std::optional<uint32_t> ReservedBandwidth(Router& router, const TNQ_TUNNEL_KEY_S& tunnel, uint16_t lspId) {
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [key, lsp] : rsvp->GmplsLsps()) {
            if (key.tunnelId != tunnel.tunnelId || key.lspId != lspId) continue;
            if (lsp.reserveCode != AnswerCode::Success || lsp.connectCode != AnswerCode::Success) return std::nullopt;
            return lsp.bandwidth;
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> WantedBandwidth(Router& router, const TNQ_TUNNEL_KEY_S& key, const Tunnel& tunnel) {
    if (!tunnel.up) return 0;
    const std::optional<uint32_t> bandwidth = ReservedBandwidth(router, key, tunnel.lspIds[TNQ_SLOT_PRIMARY]);
    if (!bandwidth) return std::nullopt;
    return uint64_t{*bandwidth} * kBitsPerKbit;
}

void ExaminePhyState(const Ifm& ifm, uint32_t ifIndex, const Tunnel& tunnel, size_t& listed,
                     std::vector<std::string>& findings) {
    if (!ifm.ToldSinceRegistration(ifIndex, Ifm::kServicePhyState)) return;
    const std::optional<uint32_t> held = ifm.PhyStateOf(ifIndex);
    const uint32_t wanted = tunnel.up ? 1 : 0;
    if (!held || *held == wanted || listed++ >= kMostListed) return;
    std::ostringstream line;
    line << ifm.name << " was told the physical state " << *held << " of interface " << ifIndex << ", not " << wanted;
    findings.push_back(line.str());
}

}  // namespace

void ExamineIfmValues(Router& router, std::vector<std::string>& findings) {
    const Ifm& ifm = router.ifm;
    if (!router.IfmStarted()) return;
    size_t listed = 0;
    for (const auto& [key, tunnel] : router.tem.Tunnels()) {
        if (key.type != TunnelKeyType::Gmpls || tunnel.code != AnswerCode::Success) continue;
        const auto binding = BindingOf(tunnel);
        if (!binding || binding->phyType != kAnyTeLinkPhyType) continue;
        ExaminePhyState(ifm, binding->ifIndex, tunnel, listed, findings);
        if (tunnel.gmplsLspChanged) continue;
        const std::optional<uint64_t> wanted = WantedBandwidth(router, key, tunnel);
        const std::optional<uint64_t> held = ifm.BandwidthOf(binding->ifIndex);
        if (!wanted || !held || *held == *wanted || listed++ >= kMostListed) continue;
        std::ostringstream line;
        line << ifm.name << " was told the bandwidth " << *held << " of interface " << binding->ifIndex << ", not "
             << *wanted;
        findings.push_back(line.str());
    }
}

}  // namespace sim
