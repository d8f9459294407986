// The engines' feature tables that the cross-connects do not lead to: reverse LSPs, SR-TE remote labels, P2MP
// tunnels and the IIDs of SRv6 SIDs, with the SIDs that RM6 was asked to tell.
#include <set>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "sim/router/address_text.h"

namespace sim {
namespace {

std::string SidText(const Ipv6Addr& sid) {
    std::ostringstream text;
    text << std::hex;
    for (size_t i = 0; i < sid.size(); i += 2) text << (i == 0 ? "" : ":") << (sid[i] << 8 | sid[i + 1]);
    return text.str();
}

// Each SRv6 LSP that TEM was told is up has its first SID subscribed at RM6, whose answer gives the SID's IID
// to the engines; the SIDs of no LSP are neither. This holds across RM6's restarts, soft resets and switchovers.
std::set<Ipv6Addr> FirstSids(const TemClient& tem) {
    std::set<Ipv6Addr> sids;
    for (const auto& [key, lsp] : tem.SrLsps()) {
        if (lsp.code == AnswerCode::Success && lsp.IsSrv6() && lsp.sids != 0) sids.insert(lsp.Sid(1));
    }
    return sids;
}

std::string RemoteLabelText(uint32_t label, bool ipv6, uint32_t ingress, const Ipv6Addr& ipv6Ingress,
                            uint32_t tunnelId) {
    return std::to_string(label) + " of tunnel " + std::to_string(tunnelId) + " from " +
           (ipv6 ? SidText(ipv6Ingress) : Ipv4Text(ingress));
}

// The SR-TP egress remote labels that the operator configured, each with its remote tunnel. A record is stored by
// its label, so that each label has one remote tunnel; what the component refuses in its answer is not stored.
std::set<std::string> ConfiguredRemoteLabels(const ConfigPeer& config) {
    std::set<std::string> labels;
    for (const cfgi::SrTpRemoteLabelRecord& record : config.StoredOf<cfgi::SrTpRemoteLabelRecord>()) {
        labels.insert(RemoteLabelText(record.RemoteLabel, record.tnltype == 1, record.ingressLsrId,
                                      record.ipv6IngressLsrId, record.RemoteTnlId));
    }
    return labels;
}

}  // namespace

// Each engine holds the SR-TP remote labels that the operator configured, of the remote tunnels they were
// configured for. A tunnel's update may name the LSPs of its reverse tunnel (the soak's TEM does now and then): the
// engines may hold a reverse LSP only while they hold its tunnel and the reverse LSP's own in-label entry. They
// hold the P2MP tunnel row of each P2MP tunnel that TEM was told is there, when they take the P2MP table.
void ExamineFeatureTables(Router& router, std::vector<std::string>& findings) {
    const std::set<Ipv6Addr> sids = FirstSids(router.tem);
    // Without the route managers, nothing is subscribed and no IID known.
    const std::set<Ipv6Addr> known = router.RouteManagersStarted() ? sids : std::set<Ipv6Addr>{};
    std::set<uint32_t> p2mpTunnels;
    for (const auto& [key, tunnel] : router.tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && key.type == TunnelKeyType::P2mp) p2mpTunnels.insert(tunnel.ftId);
    }
    const std::set<std::string> remoteLabels = ConfiguredRemoteLabels(router.config);
    const auto number = [](uint32_t each) { return std::to_string(each); };
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (!engine->IsInService()) continue;
        const ForwardingTables& tables = engine->tables;
        std::set<uint32_t> reverse, p2mp;
        std::set<uint32_t> ilmXcIndexes;
        for (const fesi::Ilm& ilm : tables.ilms.All()) ilmXcIndexes.insert(ilm.lspXcIndex);
        for (const fesi::ReverseLsp& lsp : tables.reverseLsps.All()) {
            const bool mayHold = ilmXcIndexes.contains(lsp.uiRvsLspXcIndex) && tables.tunnels.Find(lsp.uiFTunnelId);
            if (!mayHold) reverse.insert(lsp.uiRvsLspXcIndex);
        }
        std::set<std::string> remote;
        for (const fesi::RemoteLabel& label : tables.remoteLabels.All()) {
            const bool ipv6 = label.tunnelType == 1;
            remote.insert(label.labelType == fesi::kXcSrTe
                              ? RemoteLabelText(label.remoteLabel, ipv6, label.ingressLsrId, label.ingressLsrIdIpv6,
                                                label.tunnelId)
                              : std::to_string(label.remoteLabel) + " of label type " +
                                    std::to_string(label.labelType));
        }
        for (const fesi::P2mpTunnel& tunnel : tables.p2mpTunnels.All()) p2mp.insert(tunnel.tunnelId);
        Compare(engine->name, "reverse LSP of XC index ", {}, reverse, number, findings);
        Compare(
            engine->name, "remote label ", remoteLabels, remote, [](const std::string& text) { return text; },
            findings);
        const bool takesP2mp = std::ranges::count(engine->subscriptions, uint16_t{FESI_TABLE_P2MP}) != 0;
        Compare(engine->name, "P2MP tunnel of FtId ", takesP2mp ? p2mpTunnels : std::set<uint32_t>{}, p2mp, number,
                findings);
        std::set<Ipv6Addr> iids;
        for (const fesi::SrhIid& iid : tables.iids.All()) iids.insert(iid.srhLabel);
        Compare(engine->name, "IID of SID ", known, iids, SidText, findings);
    }
    if (!router.RouteManagersStarted()) return;
    std::set<Ipv6Addr> subscribed;
    for (const RouteManager::Address& sid : router.rm6.Subscriptions()) subscribed.insert(sid);
    Compare(router.rm6.name, "subscription of SID ", sids, subscribed, SidText, findings);
}

}  // namespace sim
