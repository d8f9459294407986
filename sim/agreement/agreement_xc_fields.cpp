// The fields of the engines' entries of RSVP's point-to-point LSPs beside their labels, interfaces and next hops:
// the out-segment's detour bits, the entry that an FRR entry protects, and the tunnel that the XC attribute names.
// Each is derived from what RSVP signalled.
//
// The cross-connects are matched with RSVP's LSPs as rsvp_cross_connects.h says.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "sim/agreement/rsvp_cross_connects.h"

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

class XcJudge {
public:
    XcJudge(const ForwardingEngine& engine, std::vector<std::string>& findings)
        : engine_(engine), findings_(findings) {}

    void Run(const SignalledLsps& signalled) {
        for (const auto& [xcIndex, entries] : CrossConnectsOf(engine_)) {
            const Lsp* lsp = LspOf(entries, signalled);
            if (lsp) Judge(xcIndex, entries, *lsp);
        }
    }

private:
    template <class Held, class Wanted>
    void Expect(const std::string& what, const char* field, const Held& held, const Wanted& wanted) {
        if (held == wanted || listed_++ >= kMostListed) return;
        std::ostringstream line;
        line << engine_.name << ": the " << what << " has " << field << ' ' << held << ", not " << wanted;
        findings_.push_back(line.str());
    }

    void Judge(uint32_t xcIndex, const RsvpCrossConnect& entries, const Lsp& lsp) {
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
    const SignalledLsps signalled(router);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (engine->IsInService()) XcJudge(*engine, findings).Run(signalled);
    }
}

}  // namespace sim
