// The fields of the engines' entries of RSVP's point-to-point LSPs beside their labels, interfaces and next hops:
// the out-segment's detour bits, the entry that an FRR entry protects, and the tunnel that the XC attribute names.
// Each is derived from what RSVP signalled.
//
// A cross-connect is known by its in-label, which the label agent gives to one LSP, or, of an ingress LSP, by its
// out-label, out-interface and next hop where no other ingress LSP has them. The component keeps one LSP for a
// key, whose out-segments its clients' cross-connects share: so only a key that one cross-connect of one client
// alone holds is judged.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

// The detour bits of a main entry, of RSVP's detour flag.
uint8_t DetourBitsOf(uint8_t detourFlag) {
    uint8_t bits = 0;
    if (detourFlag & TNQ_DETOUR_FLAG_PROTECTED) bits |= fesi::kNhlfeDetour;
    if (detourFlag & TNQ_DETOUR_FLAG_DETOUR) bits |= fesi::kNhlfeDetour | fesi::kNhlfeBackup;
    if (detourFlag & TNQ_DETOUR_FLAG_IN_USE) bits |= fesi::kNhlfeInUse;
    return bits;
}

constexpr uint8_t kDetourBits = fesi::kNhlfeDetour | fesi::kNhlfeBackup | fesi::kNhlfeInUse;

using OutSide = std::tuple<uint32_t, uint32_t, Ipv4Addr>;  // out-label, out-interface, next hop

struct Signalled {
    std::map<uint32_t, const Lsp*> byInLabel;        // null where two share one, as special labels may
    std::map<OutSide, const Lsp*> ingressByOutSide;  // null where two share one
};

template <class Key>
void AddUnique(std::map<Key, const Lsp*>& map, const Key& key, const Lsp* lsp) {
    const auto [place, added] = map.emplace(key, lsp);
    if (!added) place->second = nullptr;
}

Signalled SignalledLsps(Router& router) {
    std::map<TNQ_LSP_KEY_S, int, TemClient::ByLspKey> holders;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) ++holders[lsp.key];
    }
    Signalled signalled;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code != AnswerCode::Success || lsp.key.type != LspKeyType::P2p || holders[lsp.key] != 1) continue;
            if (lsp.HasIn()) AddUnique(signalled.byInLabel, lsp.inLabel, &lsp);
            if (lsp.role == NodeRole::Ingress) {
                AddUnique(signalled.ingressByOutSide, OutSide{lsp.outLabel, lsp.outIfIndex, lsp.nextHop}, &lsp);
            }
        }
    }
    return signalled;
}

struct CrossConnect {
    std::vector<fesi::Ilm> ilms;
    std::vector<fesi::Nhlfe> mains, frrs;
};

class XcJudge {
public:
    XcJudge(const ForwardingEngine& engine, std::vector<std::string>& findings)
        : engine_(engine), findings_(findings) {}

    void Run(const Signalled& signalled) {
        std::map<uint32_t, CrossConnect> byXcIndex;
        for (const fesi::Ilm& ilm : engine_.tables.ilms.All()) byXcIndex[ilm.lspXcIndex].ilms.push_back(ilm);
        for (const fesi::Nhlfe& nhlfe : engine_.tables.nhlfes.All()) {
            auto& entries = byXcIndex[nhlfe.lspXcIndex];
            (nhlfe.mainNhlfeId == 0 ? entries.mains : entries.frrs).push_back(nhlfe);
        }
        for (const auto& [xcIndex, entries] : byXcIndex) {
            const Lsp* lsp = LspOf(entries, signalled);
            if (lsp) Judge(xcIndex, entries, *lsp);
        }
    }

private:
    static const Lsp* LspOf(const CrossConnect& entries, const Signalled& signalled) {
        if (!entries.ilms.empty()) {
            const auto found = signalled.byInLabel.find(entries.ilms.front().inLabel);
            return found == signalled.byInLabel.end() ? nullptr : found->second;
        }
        if (entries.mains.size() != 1) return nullptr;
        const fesi::Nhlfe& main = entries.mains.front();
        const auto found = signalled.ingressByOutSide.find({main.outLabel, main.outIfIndex, main.uiNextHop});
        return found == signalled.ingressByOutSide.end() ? nullptr : found->second;
    }

    template <class Held, class Wanted>
    void Expect(const std::string& what, const char* field, const Held& held, const Wanted& wanted) {
        if (held == wanted || listed_++ >= kMostListed) return;
        std::ostringstream line;
        line << engine_.name << ": the " << what << " has " << field << ' ' << held << ", not " << wanted;
        findings_.push_back(line.str());
    }

    void Judge(uint32_t xcIndex, const CrossConnect& entries, const Lsp& lsp) {
        const std::string name = "LSP " + std::to_string(lsp.key.lspId) + " of tunnel " +
                                 std::to_string(lsp.key.tunnelId) + " (XC index " + std::to_string(xcIndex) + ")";
        for (const fesi::Nhlfe& main : entries.mains) {
            if (main.outLabel != lsp.outLabel || main.outIfIndex != lsp.outIfIndex || main.uiNextHop != lsp.nextHop) {
                continue;
            }
            const std::string what = "NHLFE of " + name;
            Expect(what, "detour bits", static_cast<unsigned>(main.ucRsvpFlag & kDetourBits),
                   unsigned{DetourBitsOf(lsp.detourFlag)});
            for (const fesi::Nhlfe& frr : entries.frrs) {
                if (entries.mains.size() == 1) {
                    Expect("FRR NHLFE of " + name, "protected NHLFE", frr.mainNhlfeId.value(), main.nhlfeId.value());
                }
            }
        }
        if (const fesi::XcAttr* attribute = engine_.tables.xcAttrs.Find(xcIndex)) {
            const std::string what = "XC attribute of " + name;
            Expect(what, "tunnel id", attribute->tunnelId.value(), lsp.key.tunnelId);
            Expect(what, "egress", attribute->destAddrOrP2mpId.value(), lsp.key.ipv4.egress);
            Expect(what, "ingress", attribute->tunnelExtId.value(), lsp.key.ipv4.extTunnelId);
        }
    }

    const ForwardingEngine& engine_;
    std::vector<std::string>& findings_;
    size_t listed_ = 0;
};

}  // namespace

void ExamineCrossConnectFields(Router& router, std::vector<std::string>& findings) {
    const Signalled signalled = SignalledLsps(router);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (engine->IsInService()) XcJudge(*engine, findings).Run(signalled);
    }
}

}  // namespace sim
