// The fields of the engines' entries of RSVP's point-to-point LSPs that forwarding acts on beside the labels,
// interfaces and next hops: the MTU and the policing rates of an out-segment's NHLFE, and the role of the LSP in its
// ILM and NHLFEs. Each is derived from what RSVP signalled last, and each engine's entry is compared with the other
// engine's.
//
// The cross-connects are matched with RSVP's LSPs as rsvp_cross_connects.h says; the component's LSP of a key
// shares its policing rates among its clients' cross-connects, and keeps the role the first of them gave.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "sim/agreement/rsvp_cross_connects.h"

namespace sim {
namespace {

// What the component holds of a cross-connect's LSP, where its client can tell.
struct Known {
    std::optional<NodeRole> role;
    std::optional<RsvpClient::Policing> policing;
};

// The role as the engines are told it.
unsigned RoleOf(NodeRole role) {
    switch (role) {
        case NodeRole::Ingress: return fesi::kIngress;
        case NodeRole::Transit: return fesi::kTransit;
        case NodeRole::Egress: return fesi::kEgress;
        case NodeRole::Bud: return fesi::kBud;
        default: return 0;
    }
}

std::string NameOf(const Lsp& lsp, uint32_t xcIndex) {
    return "LSP " + std::to_string(lsp.key.lspId) + " of tunnel " + std::to_string(lsp.key.tunnelId) + " (XC index " +
           std::to_string(xcIndex) + ")";
}

class FieldJudge {
public:
    explicit FieldJudge(std::vector<std::string>& findings) : findings_(findings) {}

    template <class Held, class Wanted>
    void Expect(const std::string& where, const char* field, const Held& held, const Wanted& wanted) {
        if (held == wanted || listed_++ >= kMostListed) return;
        std::ostringstream line;
        line << where << " has " << field << ' ' << held << ", not " << wanted;
        findings_.push_back(line.str());
    }

    // The MTU is the path's own, as RSVP signalled it last; the role and the policing rates are the LSP's, where its
    // client can tell them.
    void Judge(const ForwardingEngine& engine, uint32_t xcIndex, const RsvpCrossConnect& entries, const Lsp& lsp,
               const Known& known) {
        const std::string name = NameOf(lsp, xcIndex);
        const auto expectRole = [&](const std::string& what, uint8_t held) {
            if (known.role) Expect(what, "role", unsigned{held}, RoleOf(*known.role));
        };
        for (const fesi::Ilm& ilm : entries.ilms) expectRole(engine.name + ": the ILM of " + name, ilm.role);
        for (const fesi::Nhlfe& main : entries.mains) {
            if (main.outLabel != lsp.outLabel || main.outIfIndex != lsp.outIfIndex || main.uiNextHop != lsp.nextHop) {
                continue;
            }
            const std::string what = engine.name + ": the NHLFE of " + name;
            expectRole(what, main.role);
            Expect(what, "MTU", main.mtu.value(), lsp.mtu & 0xFFFF);
            if (const auto& policing = known.policing) {
                Expect(what, "PIR", main.pir.value(), (*policing)[0]);
                Expect(what, "CBS", main.cbs.value(), (*policing)[1]);
                Expect(what, "PBS", main.pbs.value(), (*policing)[2]);
            }
            for (const fesi::Nhlfe& frr : entries.frrs) {
                if (frr.mainNhlfeId != main.nhlfeId) continue;
                const std::string frrWhat = engine.name + ": the FRR NHLFE of " + name;
                expectRole(frrWhat, frr.role);
                Expect(frrWhat, "MTU", frr.mtu.value(), lsp.mtu & 0xFFFF);
            }
        }
    }

    // The same entry at the two engines, field by field, whoever made it.
    void JudgeAlike(const ForwardingEngine& one, const ForwardingEngine& other) {
        const auto where = [&](const char* kind, uint32_t xcIndex) {
            return one.name + " and " + other.name + ": the " + kind + " of XC index " + std::to_string(xcIndex);
        };
        for (const fesi::Ilm& ilm : one.tables.ilms.All()) {
            const fesi::Ilm* twin = other.tables.ilms.Find({ilm.inLabel, ilm.lspXcIndex});
            if (!twin || !IsRsvpP2p(ilm.xcType)) continue;
            Expect(where("ILM", ilm.lspXcIndex), "roles", unsigned{ilm.role}, unsigned{twin->role});
        }
        for (const fesi::Nhlfe& nhlfe : one.tables.nhlfes.All()) {
            const fesi::Nhlfe* twin = other.tables.nhlfes.Find({nhlfe.lspXcIndex, nhlfe.nhlfeId});
            if (!twin || !IsRsvpP2p(nhlfe.xcType)) continue;
            const std::string what = where(nhlfe.mainNhlfeId == 0 ? "NHLFE" : "FRR NHLFE", nhlfe.lspXcIndex);
            Expect(what, "roles", unsigned{nhlfe.role}, unsigned{twin->role});
            Expect(what, "MTUs", nhlfe.mtu.value(), twin->mtu.value());
            Expect(what, "PIRs", nhlfe.pir.value(), twin->pir.value());
            Expect(what, "CBSs", nhlfe.cbs.value(), twin->cbs.value());
            Expect(what, "PBSs", nhlfe.pbs.value(), twin->pbs.value());
        }
    }

private:
    static bool IsRsvpP2p(uint8_t xcType) { return xcType == fesi::kXcP2p; }

    std::vector<std::string>& findings_;
    size_t listed_ = 0;
};

}  // namespace

void ExamineRsvpLspFields(Router& router, std::vector<std::string>& findings) {
    const SignalledLsps signalled(router);
    FieldJudge judge(findings);
    std::vector<const ForwardingEngine*> inService;
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (!engine->IsInService()) continue;
        inService.push_back(engine);
        for (const auto& [xcIndex, entries] : CrossConnectsOf(*engine)) {
            const Lsp* lsp = LspOf(entries, signalled);
            if (!lsp) continue;
            const RsvpClient& rsvp = *signalled.clientOf.at(lsp);
            judge.Judge(*engine, xcIndex, entries, *lsp, Known{rsvp.MadeAs(lsp->key), rsvp.PolicingOf(lsp->key)});
        }
    }
    if (inService.size() == 2) judge.JudgeAlike(*inService[0], *inService[1]);
}

}  // namespace sim
