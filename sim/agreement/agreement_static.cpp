// What TEM and the TP-OAM agent hear of static LSPs: TEM the state of each LSP that it has bound, the TP-OAM
// agent the trail trace in the session of each tunnel whose OAM asks for one.
#include <algorithm>
#include <map>
#include <set>

#include "sim/agreement/agreement.h"
#include "tnq/wire/config.h"
#include "tnq/wire/gtpoami.h"

namespace sim {
namespace {

constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr uint8_t kReportedUp = 1;

bool IsSet(uint32_t value) { return value != kUnset; }

// A direction leaves by an interface with a next hop, by a tunnel of an outer layer, which needs none, or by the
// route to its next hop.
bool Leaves(const cfgi::UniSlspRecord& side) {
    return IsSet(side.outLabel) && (side.nextHop != 0 || (IsSet(side.outIfIndex) && side.outIfIsTunnel == 1));
}

// The bound LSPs that TEM must last have heard to be up, each with the interface by which it leaves. The
// component reports an LSP's state whenever it changes, and again when TEM smooths its bindings, as it does
// once all is at rest when a message may have been lost, so TEM's last word is the LSP's state now. Where the
// protocol does not give that, the LSP is left out:
// - an LSP whose configuration is not whole, which is not up: ReportedDown holds TEM to have heard so;
// - a tunnel that is shut down, or that TEM no longer has: no report is sent of a bidirectional LSP whose
//   tunnel is shut down, and a binding to a tunnel TEM has deleted asks for none;
// - an LSP that leaves by the route to its next hop, which is up only while there is one, or by a tunnel of an
//   outer layer, whose interface is up only while the tunnel and its TE link are there;
// - an LSP that leaves by an interface that is no TE link, which is down until the TE link is back.
std::map<uint32_t, uint32_t> ReportedUp(const Router& router) {
    const ConfigPeer& config = router.config;
    const TemClient& tem = router.tem;
    std::set<uint32_t> stIds, bidirectional;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success) continue;
        stIds.insert(tunnel.stId);
        if (tunnel.type & TNQ_TNNL_TYPE_BIDIRECTIONAL) bidirectional.insert(tunnel.stId);
    }
    // Whether it is known by which interface a direction leaves, and that the interface is up.
    const std::set<uint32_t> teLinks = HeldTeLinks(config, tem);
    const auto known = [&](const cfgi::UniSlspRecord& side) {
        return IsSet(side.outIfIndex) && side.outIfIsTunnel != 1 && teLinks.contains(side.outIfIndex);
    };
    const auto carried = [&](uint32_t lspNameId) {
        const auto bound = tem.SlspBindings().find(lspNameId);
        return bound != tem.SlspBindings().end() && !bound->second.shutdown && stIds.contains(bound->second.tnlNameId);
    };

    std::map<uint32_t, uint32_t> up;
    std::map<std::pair<uint32_t, uint32_t>, cfgi::UniSlspRecord> directions;
    for (const cfgi::UniSlspRecord& direction : config.StoredOf<cfgi::UniSlspRecord>()) {
        directions[{direction.lspNameIndex, direction.direction}] = direction;
    }
    const auto side = [&](uint32_t lspNameId, uint32_t direction) -> std::optional<cfgi::UniSlspRecord> {
        const auto found = directions.find({lspNameId, direction});
        return found == directions.end() ? std::nullopt : std::optional(found->second);
    };
    for (const cfgi::BiSlspRecord& lsp : config.StoredOf<cfgi::BiSlspRecord>()) {
        const bool ingress = lsp.lsrRole == Raw(cfgi::ConfigurationLsrRole::Ingress);
        const bool egress = lsp.lsrRole == Raw(cfgi::ConfigurationLsrRole::Egress);
        if ((!ingress && !egress) || !carried(lsp.lspNameIndex)) continue;
        // The direction that leaves this node, and the one that comes in.
        const auto out = side(lsp.lspNameIndex, ingress ? 1 : 2);
        const auto in = side(lsp.lspNameIndex, ingress ? 2 : 1);
        if (out && in && Leaves(*out) && IsSet(in->inLabel) && known(*out)) up[lsp.lspNameIndex] = out->outIfIndex;
    }
    // A bidirectional tunnel carries no static CR-LSP.
    for (const cfgi::StaticCrLspRecord& lsp : config.StoredOf<cfgi::StaticCrLspRecord>()) {
        if (lsp.lsrRole != Raw(cfgi::ConfigurationLsrRole::Ingress) || !carried(lsp.lspNameIndex)) continue;
        if (bidirectional.contains(tem.SlspBindings().at(lsp.lspNameIndex).tnlNameId)) continue;
        if (IsSet(lsp.outLabel) && lsp.nextHop != 0 && IsSet(lsp.outIfIndex) && teLinks.contains(lsp.outIfIndex)) {
            up[lsp.lspNameIndex] = lsp.outIfIndex;
        }
    }
    return up;
}

// The bound LSPs that cannot be up, by what they lack: a deleted one is reported down, as is one that loses a
// direction. TEM's last word of such an LSP must not be that it is up: a report lost, or held back while the
// tunnel was shut down, is given again by TEM's smoothing of its bindings, by the tunnel's coming out of its
// shutdown and by a binding to another tunnel, which tell of a bound LSP that is not configured too. A direction
// that enters a ring may be up without the other one; it is left out.
std::map<uint32_t, std::string> ReportedDown(const Router& router) {
    const ConfigPeer& config = router.config;
    const TemClient& tem = router.tem;
    std::set<uint32_t> stIds;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success) stIds.insert(tunnel.stId);
    }
    std::map<uint32_t, std::string> down;
    for (const auto& [lspNameId, binding] : tem.SlspBindings()) {
        if (!binding.shutdown && stIds.contains(binding.tnlNameId)) down[lspNameId] = "is deleted";
    }
    for (const cfgi::StaticCrLspRecord& lsp : config.StoredOf<cfgi::StaticCrLspRecord>()) down.erase(lsp.lspNameIndex);
    std::map<uint32_t, std::set<uint32_t>> directions;
    std::set<uint32_t> entersRing;
    for (const cfgi::UniSlspRecord& direction : config.StoredOf<cfgi::UniSlspRecord>()) {
        directions[direction.lspNameIndex].insert(direction.direction);
        if (direction.enterRingId != 0) entersRing.insert(direction.lspNameIndex);
    }
    for (const cfgi::BiSlspRecord& lsp : config.StoredOf<cfgi::BiSlspRecord>()) {
        const auto named = down.find(lsp.lspNameIndex);
        if (named == down.end()) continue;
        const std::set<uint32_t>& has = directions[lsp.lspNameIndex];
        const bool reported = lsp.lsrRole == Raw(cfgi::ConfigurationLsrRole::Ingress) ||
                              lsp.lsrRole == Raw(cfgi::ConfigurationLsrRole::Egress);
        if (!reported || entersRing.contains(lsp.lspNameIndex) || (has.contains(1) && has.contains(2))) {
            down.erase(named);
        } else {
            named->second = "has no direction " + std::to_string(has.contains(1) ? 2 : 1);
        }
    }
    return down;
}

// Reports of LSPs that TEM has not bound are not looked at: after a soft reset or a switchover the component may
// hold a binding that TEM has given up, and report the LSP, until TEM's smoothing deletes the binding.
void ExamineTemReports(const Router& router, std::vector<std::string>& findings) {
    const TemClient& tem = router.tem;
    for (const auto& [lspNameId, outIfIndex] : ReportedUp(router)) {
        const std::string lsp = tem.name + ": the static LSP " + std::to_string(lspNameId);
        const auto report = tem.slspReports.find(lspNameId);
        if (report == tem.slspReports.end()) {
            findings.push_back(lsp + " is up but not reported");
        } else if (report->second.status != kReportedUp) {
            findings.push_back(lsp + " is up but reported in state " + std::to_string(report->second.status));
        } else if (report->second.outIfIndex != outIfIndex) {
            findings.push_back(lsp + " is reported out of " + std::to_string(report->second.outIfIndex) + ", not " +
                               std::to_string(outIfIndex));
        }
    }
    for (const auto& [lspNameId, lacks] : ReportedDown(router)) {
        const auto report = tem.slspReports.find(lspNameId);
        if (report != tem.slspReports.end() && report->second.status == kReportedUp) {
            findings.push_back(tem.name + ": the static LSP " + std::to_string(lspNameId) + " " + lacks +
                               " but reported up");
        }
    }
}

// The session of a point-to-point tunnel whose OAM asks for one carries the tunnel's trail trace, which the
// component sends again with each static LSP that TEM binds to the tunnel: one, whose local half names the
// tunnel.
void ExamineTrailTraces(const Router& router, std::vector<std::string>& findings) {
    const TpOamAgent& tpOam = router.tpOamAgent;
    if (!router.IsStarted(tpOam)) return;
    for (const auto& [key, tunnel] : router.tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || key.type != TunnelKeyType::P2p || !tunnel.oam ||
            (tunnel.oam->reqMode & kBfdSession) == 0 || tunnel.stId == 0) {
            continue;
        }
        const auto session = tpOam.sessions.find(TpOamAgent::TunnelSession(tunnel.stId));
        if (session == tpOam.sessions.end()) continue;  // its absence is another finding
        std::vector<gtpoami::Ttsi> traces;
        TlvReader tlvs(session->second, sizeof(gtpoami::TunnelBody));
        while (const std::optional<Tlv> tlv = tlvs.Next()) {
            if (tlv->type == gtpoami::TLV_GTPOAMI_TYPE_TUNNEL_TTSI) traces.push_back(tlv->As<gtpoami::Ttsi>());
        }
        const std::string named = tpOam.name + ": the session of the tunnel with StId " + std::to_string(tunnel.stId);
        if (traces.size() != 1) {
            findings.push_back(named + " has " + std::to_string(traces.size()) + " trail traces");
        } else if (traces[0].LocalTtsiLsrId != key.Ipv4().extTunnelId ||
                   traces[0].LocalTtsiTunnelId != uint32_t{key.tunnelId}) {
            findings.push_back(named + " has the trail trace of another tunnel");
        }
    }
}

}  // namespace

void ExamineStaticReports(Router& router, std::vector<std::string>& findings) {
    ExamineTemReports(router, findings);
    ExamineTrailTraces(router, findings);
}

}  // namespace sim
