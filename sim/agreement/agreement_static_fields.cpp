// The tunnel that the engines' NHLFE of a bidirectional static LSP's direction leads into: the tunnel of an outer
// layer whose interface the direction leaves by, known by its FtId whatever becomes of its StId, and none for a
// direction that leaves by any other interface.
//
// An NHLFE of a static LSP names no egress. It is known by its out-label and out-interface where one configured
// out-side alone has them; whether it should be there at all, the cross-connects' judge tells. A static CR-LSP's
// NHLFE names no tunnel, whatever its interface.
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr Ipv4Addr kNoEgress = 0xFFFFFFFF;

struct OutSide {
    std::string name;
    uint32_t tunnelId = 0;  // the FtId of the outer tunnel it leads into, or 0
};

using SideKey = std::pair<uint32_t, uint32_t>;  // out-label, out-interface

std::map<SideKey, std::optional<OutSide>> WantedSides(const Router& router) {
    std::map<uint32_t, uint32_t> outerTunnels;  // FtIds, by interface
    for (const auto& [key, tunnel] : router.tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && tunnel.outLayer) outerTunnels[tunnel.ifIndex] = tunnel.ftId;
    }
    std::map<SideKey, std::optional<OutSide>> sides;
    const auto add = [&](uint32_t outLabel, uint32_t outIfIndex, OutSide side) {
        const auto [place, added] = sides.emplace(SideKey{outLabel, outIfIndex}, std::move(side));
        if (!added) place->second.reset();  // two out-sides alike: neither is judged
    };
    std::set<uint32_t> biLsps;
    for (const cfgi::BiSlspRecord& lsp : router.config.StoredOf<cfgi::BiSlspRecord>()) biLsps.insert(lsp.lspNameIndex);
    for (const cfgi::UniSlspRecord& side : router.config.StoredOf<cfgi::UniSlspRecord>()) {
        if (!biLsps.contains(side.lspNameIndex) || side.outLabel == kUnset || side.outIfIndex == kUnset) continue;
        OutSide wanted{.name = "direction " + std::to_string(side.direction) + " of the static LSP " +
                               std::to_string(side.lspNameIndex)};
        if (const auto outer = outerTunnels.find(side.outIfIndex); outer != outerTunnels.end()) {
            wanted.tunnelId = outer->second;
        }
        add(side.outLabel, side.outIfIndex, std::move(wanted));
    }
    for (const cfgi::StaticCrLspRecord& lsp : router.config.StoredOf<cfgi::StaticCrLspRecord>()) {
        if (lsp.outLabel == kUnset || lsp.outIfIndex == kUnset) continue;
        add(lsp.outLabel, lsp.outIfIndex, {.name = "the static CR-LSP " + std::to_string(lsp.lspNameIndex)});
    }
    return sides;
}

void Examine(const ForwardingEngine& engine, const std::map<SideKey, std::optional<OutSide>>& sides,
             std::vector<std::string>& findings) {
    size_t listed = 0;
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
        if (nhlfe.uiEgressAddress != kNoEgress || nhlfe.mainNhlfeId != 0) continue;
        const auto side = sides.find({nhlfe.outLabel, nhlfe.outIfIndex});
        if (side == sides.end() || !side->second) continue;
        const OutSide& wanted = *side->second;
        const bool overTunnel = (nhlfe.ucRsvpFlag & fesi::kNhlfeOverTunnel) != 0;
        if (nhlfe.tunnelId == wanted.tunnelId && overTunnel == (wanted.tunnelId != 0)) continue;
        if (listed++ >= kMostListed) continue;
        std::ostringstream line;
        line << engine.name << " holds the NHLFE of " << wanted.name << " into the tunnel with FtId " << nhlfe.tunnelId
             << (overTunnel ? " (over a tunnel)" : "") << ", not " << wanted.tunnelId;
        findings.push_back(line.str());
    }
}

}  // namespace

void ExamineStaticFields(Router& router, std::vector<std::string>& findings) {
    const auto sides = WantedSides(router);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (engine->IsInService()) Examine(*engine, sides, findings);
    }
}

}  // namespace sim
