// The fields of the engines' P2MP NHLFEs beside their labels, interfaces and next hops: a branch's MTU, and of its
// FRR entry the bypass tunnel, the backup and in-use bits and the tie to the entry that it protects. Each is
// derived from what RSVP signalled.
//
// A branch is known by its out-label, out-interface and next hop where one signalled branch alone has them; what
// the engines lack or hold beyond the branches, the cross-connects' judge tells.
#include <map>
#include <optional>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

using Branch = std::tuple<uint32_t, uint32_t, Ipv4Addr>;  // out-label, out-interface, next hop

constexpr uint8_t kFrrBits = fesi::kNhlfeBackup | fesi::kNhlfeInUse;

std::map<Branch, const Lsp*> SignalledBranches(Router& router) {
    std::map<Branch, const Lsp*> branches;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code != AnswerCode::Success || lsp.key.type != LspKeyType::P2mp || !lsp.HasOut()) continue;
            const auto [place, added] = branches.emplace(Branch{lsp.outLabel, lsp.outIfIndex, lsp.nextHop}, &lsp);
            if (!added) place->second = nullptr;  // two alike: neither is judged
        }
    }
    return branches;
}

std::string Named(const Lsp& lsp) {
    std::ostringstream text;
    text << "the branch of P2MP LSP " << lsp.key.lspId << " of tunnel " << lsp.key.tunnelId << " out-label "
         << lsp.outLabel;
    return text.str();
}

void Examine(const ForwardingEngine& engine, const TemClient& tem, const std::map<Branch, const Lsp*>& branches,
             std::vector<std::string>& findings) {
    std::map<uint32_t, fesi::P2mpNhlfe> byId;
    for (const fesi::P2mpNhlfe& nhlfe : engine.tables.p2mpNhlfes.All()) byId[nhlfe.nhlfeId] = nhlfe;
    std::vector<std::string> wrong;
    for (const auto& [id, nhlfe] : byId) {
        if (nhlfe.mainNhlfeId != 0) continue;
        const auto branch = branches.find({nhlfe.outLabel, nhlfe.outIfIndex, nhlfe.uiNextHop});
        if (branch == branches.end() || !branch->second) continue;
        const Lsp& lsp = *branch->second;
        std::ostringstream line;
        if (nhlfe.mtu != static_cast<uint16_t>(lsp.mtu)) line << " with MTU " << nhlfe.mtu << ", not " << lsp.mtu;
        const auto frr = nhlfe.frrNhlfeId == 0 ? byId.end() : byId.find(nhlfe.frrNhlfeId);
        if (!lsp.bypass) {
            if (nhlfe.frrNhlfeId != 0) line << " with the FRR entry " << nhlfe.frrNhlfeId << ", but no bypass";
        } else if (frr == byId.end()) {
            line << " without its FRR entry";
        } else {
            const fesi::P2mpNhlfe& entry = frr->second;
            const auto& [tunnel, mergeLabel, inUse] = *lsp.bypass;
            const auto bypass = tem.Tunnels().find(tunnel);
            const uint8_t bits = fesi::kNhlfeBackup | (inUse ? fesi::kNhlfeInUse : 0);
            if ((entry.ucRsvpFlag & kFrrBits) != bits) {
                line << " with an FRR entry of bits 0x" << std::hex << unsigned{entry.ucRsvpFlag} << ", not 0x"
                     << unsigned{bits} << std::dec;
            }
            if (entry.mainNhlfeId != nhlfe.nhlfeId) line << " protected by an entry of " << entry.mainNhlfeId;
            if (bypass != tem.Tunnels().end() && entry.bypassTunnelId != bypass->second.ftId) {
                line << " with an FRR entry over FtId " << entry.bypassTunnelId << ", not " << bypass->second.ftId;
            }
        }
        if (line.tellp() != 0) wrong.push_back(Named(lsp) + line.str());
    }
    for (size_t i = 0; i < std::min(wrong.size(), kMostListed); ++i) {
        findings.push_back(engine.name + " holds " + wrong[i]);
    }
}

}  // namespace

void ExamineP2mpFields(Router& router, std::vector<std::string>& findings) {
    const auto branches = SignalledBranches(router);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (engine->IsInService()) Examine(*engine, router.tem, branches, findings);
    }
}

}  // namespace sim
