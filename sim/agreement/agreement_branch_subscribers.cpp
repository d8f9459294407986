// What an OAM agent was last told of the branches of a P2MP LSP that it subscribed to, branch by branch: the MTU of
// each, against what RSVP signalled for it.
//
// A branch is known by its out-label, out-interface and next hop where one signalled branch alone has them. A
// branch that RSVP protects by a bypass is not judged: once switched it is told by its bypass's path, under another
// key, and the agent keeps what it was told before under the branch's own.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

using Branch = std::tuple<uint32_t, uint32_t, Ipv4Addr>;  // out-interface, out-label, next hop, as the agent keys it

std::map<Branch, const Lsp*> SignalledBranches(Router& router) {
    std::map<Branch, const Lsp*> branches;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code != AnswerCode::Success || lsp.key.type != LspKeyType::P2mp || !lsp.HasOut()) continue;
            const auto [place, added] = branches.emplace(Branch{lsp.outIfIndex, lsp.outLabel, lsp.nextHop}, &lsp);
            if (!added) place->second = nullptr;  // two alike: neither is judged
        }
    }
    return branches;
}

}  // namespace

void ExamineBranchSubscriberAnswers(Router& router, std::vector<std::string>& findings) {
    const OamClient& agent = router.sla;
    if (agent.branches.empty()) return;
    const std::map<Branch, const Lsp*> signalled = SignalledBranches(router);
    size_t listed = 0;
    for (const auto& [key, told] : agent.branches) {
        for (const auto& [branch, downstream] : told) {
            const auto found = signalled.find(branch);
            if (found == signalled.end() || !found->second) continue;
            const Lsp& lsp = *found->second;
            if (TNQ_CompareLspKey(lsp.key, key) != 0 || lsp.bypass || downstream.mtu == lsp.mtu) continue;
            if (listed++ == kMostListed) return;
            std::ostringstream line;
            line << agent.name << " was told of the branch of P2MP LSP " << key.lspId << " of tunnel " << key.tunnelId
                 << " by interface " << lsp.outIfIndex << " with out-label " << lsp.outLabel << " that its MTU is "
                 << downstream.mtu << ", not " << lsp.mtu;
            findings.push_back(line.str());
        }
    }
}

}  // namespace sim
