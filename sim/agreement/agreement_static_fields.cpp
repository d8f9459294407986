// The fields of the engines' NHLFEs of static LSPs beside their labels, interfaces and next hops: the MTU, and the
// tunnel that a direction leads into when it leaves by the interface of a tunnel of an outer layer. Each is derived
// from the configuration, the interface manager and TEM.
//
// An NHLFE of a static LSP names no egress. It is known by its out-label and out-interface where one configured
// out-side alone has them; what it leaves out, and whether it should be there at all, the cross-connects' judge
// tells.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr Ipv4Addr kNoEgress = 0xFFFFFFFF;
constexpr uint32_t kDefaultMtu = 1500;
// The MPLS MTU of an interface that only a tunnel of an outer layer has made a TE link.
constexpr uint32_t kOuterLayerMplsMtu = 1500;

// What an NHLFE of a static out-side must carry.
struct OutSide {
    std::string name;
    std::set<uint32_t> mtus;  // any of these
    uint32_t tunnelId = 0;    // the FtId of the outer tunnel it leads into, or 0
};

using SideKey = std::pair<uint32_t, uint32_t>;  // out-label, out-interface

class StaticFieldJudge {
public:
    explicit StaticFieldJudge(Router& router) : router_(router) {
        for (const auto& [key, tunnel] : router.tem.Tunnels()) {
            if (tunnel.code == AnswerCode::Success && tunnel.outLayer) outerTunnels_[tunnel.ifIndex] = tunnel.ftId;
        }
        teLinks_ = router.config.TeLinks();
        WantBiLsps();
        WantCrLsps();
    }

    void Examine(const ForwardingEngine& engine, std::vector<std::string>& findings) {
        std::vector<std::string> wrong;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            if (nhlfe.uiEgressAddress != kNoEgress || nhlfe.mainNhlfeId != 0) continue;
            const auto side = sides_.find({nhlfe.outLabel, nhlfe.outIfIndex});
            if (side == sides_.end() || !side->second) continue;
            const OutSide& wanted = *side->second;
            std::ostringstream line;
            if (!wanted.mtus.contains(nhlfe.mtu)) {
                line << wanted.name << " with MTU " << nhlfe.mtu << ", not";
                for (const uint32_t mtu : wanted.mtus) line << ' ' << mtu;
            }
            const bool overTunnel = (nhlfe.ucRsvpFlag & fesi::kNhlfeOverTunnel) != 0;
            if (nhlfe.tunnelId != wanted.tunnelId || overTunnel != (wanted.tunnelId != 0)) {
                line << (line.tellp() == 0 ? wanted.name : std::string{","}) << " into the tunnel with FtId "
                     << nhlfe.tunnelId << (overTunnel ? " (over a tunnel)" : "") << ", not " << wanted.tunnelId;
            }
            if (line.tellp() != 0) wrong.push_back(line.str());
        }
        for (size_t i = 0; i < std::min(wrong.size(), kMostListed); ++i) {
            findings.push_back(engine.name + " holds the NHLFE of " + wrong[i]);
        }
    }

private:
    // The MTU of an interface, as the component finds it for what leaves by it: the interface manager's, lowered
    // to the MPLS MTU that the interface's TE link has taken, which the operator's stored configuration gives, or
    // a tunnel of an outer layer where the operator has no TE link on it.
    std::set<uint32_t> InterfaceMtus(uint32_t ifIndex) {
        const uint32_t ifMtu = router_.ifm.At(ifIndex).mtu;
        std::vector<std::optional<uint32_t>> mplsMtus;
        if (teLinks_.contains(ifIndex)) {
            const auto since = router_.config.mplsMtusSinceTeLinkSet.find(ifIndex);
            if (since != router_.config.mplsMtusSinceTeLinkSet.end()) mplsMtus = since->second;
            const auto stored = router_.config.MplsMtus();
            const auto now = stored.find(ifIndex);
            mplsMtus.push_back(now == stored.end() ? std::nullopt : std::optional(now->second));
        } else {
            mplsMtus.push_back(kOuterLayerMplsMtu);
        }
        std::set<uint32_t> mtus;
        for (const std::optional<uint32_t>& mplsMtu : mplsMtus) {
            uint32_t mtu = ifMtu;
            if (mplsMtu && *mplsMtu != 0 && *mplsMtu != kUnset && *mplsMtu < mtu) mtu = *mplsMtu;
            mtus.insert(mtu == 0 || mtu == kUnset ? kDefaultMtu : mtu);
        }
        return mtus;
    }

    void Add(uint32_t outLabel, uint32_t outIfIndex, OutSide side) {
        const auto [place, added] = sides_.emplace(SideKey{outLabel, outIfIndex}, std::move(side));
        if (!added) place->second.reset();  // two out-sides alike: neither is judged
    }

    // A bidirectional LSP's direction takes the LSP's own MTU where it has one; one that enters a ring has none.
    void WantBiLsps() {
        std::map<uint32_t, uint32_t> lspMtus;
        for (const cfgi::BiSlspRecord& lsp : router_.config.StoredOf<cfgi::BiSlspRecord>()) {
            lspMtus[lsp.lspNameIndex] = lsp.mtu;
        }
        for (const cfgi::UniSlspRecord& side : router_.config.StoredOf<cfgi::UniSlspRecord>()) {
            const auto lsp = lspMtus.find(side.lspNameIndex);
            if (lsp == lspMtus.end() || side.outLabel == kUnset || side.outIfIndex == kUnset) continue;
            OutSide wanted{.name = "direction " + std::to_string(side.direction) + " of the static LSP " +
                                   std::to_string(side.lspNameIndex)};
            const bool entersRing = side.enterRingId != 0 && side.enterSinkNodeId != 0;
            if (lsp->second != 0) {
                wanted.mtus = {lsp->second};
            } else if (entersRing) {
                wanted.mtus = {0};
            } else {
                wanted.mtus = InterfaceMtus(side.outIfIndex);
            }
            if (const auto outer = outerTunnels_.find(side.outIfIndex); outer != outerTunnels_.end()) {
                wanted.tunnelId = outer->second;
            }
            Add(side.outLabel, side.outIfIndex, std::move(wanted));
        }
    }

    // A static CR-LSP takes the lower of its own MTU and its interface's.
    void WantCrLsps() {
        for (const cfgi::StaticCrLspRecord& lsp : router_.config.StoredOf<cfgi::StaticCrLspRecord>()) {
            if (lsp.outLabel == kUnset || lsp.outIfIndex == kUnset) continue;
            OutSide wanted{.name = "the static CR-LSP " + std::to_string(lsp.lspNameIndex)};
            for (const uint32_t mtu : InterfaceMtus(lsp.outIfIndex)) {
                wanted.mtus.insert(lsp.mtu != 0 ? std::min<uint32_t>(lsp.mtu, mtu) : mtu);
            }
            Add(lsp.outLabel, lsp.outIfIndex, std::move(wanted));
        }
    }

    Router& router_;
    std::map<uint32_t, uint32_t> outerTunnels_;  // FtIds, by interface
    std::map<uint32_t, cfgi::TeLinkRecord> teLinks_;
    std::map<SideKey, std::optional<OutSide>> sides_;
};

}  // namespace

void ExamineStaticFields(Router& router, std::vector<std::string>& findings) {
    StaticFieldJudge judge(router);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (engine->IsInService()) judge.Examine(*engine, findings);
    }
}

}  // namespace sim
