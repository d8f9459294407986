// What an OAM agent was last told of the branches of a P2MP LSP that it subscribed to, branch by branch: the MTU of
// each, against what RSVP signalled for it.
//
// A branch is known by its out-label, out-interface and next hop where one signalled branch alone has them. One that
// has switched to its bypass is told as the bypass tunnel's out-segment instead, the first of the LSP in the
// tunnel's primary slot, with that out-segment's interface, label, next hop and MTU: it is judged by the one that
// the engines' row of the bypass tunnel leads to; the switch tells the subscriber that the branch's own out-side
// went, so a switched branch that the agent still holds by it is named too. A downstream that the agent holds and no
// signalled branch leaves by, by its own out-side or its bypass's, is one that the traffic has left.
#include <map>
#include <set>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

using Branch = std::tuple<uint32_t, uint32_t, Ipv4Addr>;  // out-interface, out-label, next hop, as the agent keys it

Branch OutSideOf(const Lsp& lsp) { return {lsp.outIfIndex, lsp.outLabel, lsp.nextHop}; }

using BranchesByKey = std::map<TNQ_LSP_KEY_S, std::vector<const Lsp*>, OamClient::ByKey>;

// Every signalled branch of each P2MP LSP.
BranchesByKey AllSignalledBranches(Router& router) {
    BranchesByKey branches;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code == AnswerCode::Success && lsp.key.type == LspKeyType::P2mp && lsp.HasOut()) {
                branches[lsp.key].push_back(&lsp);
            }
        }
    }
    return branches;
}

// The signalled branches of each P2MP LSP, those alone that no other signalled branch shares an out-side with.
BranchesByKey SignalledBranches(Router& router) {
    std::map<Branch, const Lsp*> byOutSide;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code != AnswerCode::Success || lsp.key.type != LspKeyType::P2mp || !lsp.HasOut()) continue;
            const auto [place, added] = byOutSide.emplace(OutSideOf(lsp), &lsp);
            if (!added) place->second = nullptr;  // two alike: neither is judged
        }
    }
    BranchesByKey branches;
    for (const auto& [outSide, lsp] : byOutSide) {
        if (lsp) branches[lsp->key].push_back(lsp);
    }
    return branches;
}

// The out-segment by which a switched branch is told: the main NHLFE first in the component's order of out-segment
// keys (label, interface, next hop) of the cross-connect in the bypass tunnel's primary slot, as the engine holds it.
std::optional<fesi::Nhlfe> BypassOutSegment(const ForwardingEngine& engine, uint32_t ftId) {
    const fesi::Tunnel* row = engine.tables.tunnels.Find(ftId);
    if (!row || row->lspXcIndex == 0) return std::nullopt;
    std::optional<fesi::Nhlfe> first;
    for (const fesi::Nhlfe& nhlfe : engine.tables.NhlfesOfXc(row->lspXcIndex)) {
        if ((nhlfe.ucRsvpFlag & fesi::kNhlfeBackup) != 0 || nhlfe.mainNhlfeId != 0) continue;
        const TNQ_OUT_SEG_KEY_S key{nhlfe.outLabel, nhlfe.outIfIndex, nhlfe.uiNextHop};
        if (!first || TNQ_CompareOutSegmentKey(key, {first->outLabel, first->outIfIndex, first->uiNextHop}) < 0) {
            first = nhlfe;
        }
    }
    return first;
}

class BranchSubscriberJudge {
public:
    BranchSubscriberJudge(Router& router, std::vector<std::string>& findings)
        : findings_(findings),
          agent_(router.sla),
          tem_(router.tem),
          signalled_(SignalledBranches(router)),
          all_(AllSignalledBranches(router)) {
        for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
            if (engine->IsInService()) engines_.push_back(engine);
        }
    }

    void Judge() {
        for (const auto& [key, told] : agent_.branches) {
            JudgeLeft(key, told);
            const auto branches = signalled_.find(key);
            if (branches == signalled_.end()) continue;
            for (const Lsp* lsp : branches->second) {
                if (lsp->bypass && lsp->bypass->inUse) {
                    JudgeSwitched(*lsp, told);
                } else {
                    JudgeOwn(*lsp, told);
                }
            }
        }
    }

private:
    void Find(const std::string& line) {
        if (listed_++ < kMostListed) findings_.push_back(line);
    }

    std::string Named(const Lsp& lsp) const {
        std::ostringstream line;
        line << agent_.name << " was told of the branch of P2MP LSP " << lsp.key.lspId << " of tunnel "
             << lsp.key.tunnelId << " by interface " << lsp.outIfIndex << " with out-label " << lsp.outLabel;
        return line.str();
    }

    void JudgeOwn(const Lsp& lsp, const OamClient::Branches& told) {
        const auto downstream = told.find(OutSideOf(lsp));
        if (downstream == told.end() || downstream->second.mtu == lsp.mtu) return;
        Find(Named(lsp) + " that its MTU is " + std::to_string(downstream->second.mtu) + ", not " +
             std::to_string(lsp.mtu));
    }

    void JudgeSwitched(const Lsp& lsp, const OamClient::Branches& told) {
        if (told.contains(OutSideOf(lsp))) {
            return Find(Named(lsp) + ", switched to bypass FtId " + std::to_string(FtIdOf(lsp)) +
                        ", as if it still left by its own out-segment");
        }
        const uint32_t ftId = FtIdOf(lsp);
        if (ftId == 0) return;
        for (const ForwardingEngine* engine : engines_) {
            const std::optional<fesi::Nhlfe> out = BypassOutSegment(*engine, ftId);
            if (!out) continue;
            std::ostringstream line;
            line << Named(lsp) << ", switched to bypass FtId " << ftId << ",";
            const auto downstream = told.find({out->outIfIndex, out->outLabel, out->uiNextHop});
            if (downstream == told.end()) {
                line << " nothing by the bypass's out-segment, which " << engine->name << " holds by interface "
                     << out->outIfIndex << " with out-label " << out->outLabel;
                return Find(line.str());
            }
            if (downstream->second.mtu != out->mtu) {
                line << " that the bypass's out-label " << out->outLabel << " has MTU " << downstream->second.mtu
                     << ", but " << engine->name << " holds " << out->mtu;
                return Find(line.str());
            }
        }
    }

    // A downstream told that no signalled branch leaves by, its own or, switched, its bypass's: one that the traffic
    // has left. A ring's branch is told by the ring LSP's out-side, which is not judged.
    void JudgeLeft(const TNQ_LSP_KEY_S& key, const OamClient::Branches& told) {
        std::set<Branch> taken;
        if (const auto branches = all_.find(key); branches != all_.end()) {
            for (const Lsp* lsp : branches->second) {
                if (!lsp->bypass || !lsp->bypass->inUse) {
                    taken.insert(OutSideOf(*lsp));
                    continue;
                }
                std::optional<fesi::Nhlfe> out;
                for (const ForwardingEngine* engine : engines_) {
                    if (!out) out = BypassOutSegment(*engine, FtIdOf(*lsp));
                }
                if (!out) return;  // the judge cannot tell which out-side the branch is told by
                taken.insert({out->outIfIndex, out->outLabel, out->uiNextHop});
            }
        }
        for (const auto& [outSide, downstream] : told) {
            if (downstream.ringFlag != 0 || taken.contains(outSide)) continue;
            std::ostringstream line;
            line << agent_.name << " was told of a branch of P2MP LSP " << key.lspId << " of tunnel " << key.tunnelId
                 << " by interface " << std::get<0>(outSide) << " with out-label " << std::get<1>(outSide)
                 << ", by which no branch leaves";
            Find(line.str());
        }
    }

    uint32_t FtIdOf(const Lsp& lsp) const {
        const auto bypass = tem_.Tunnels().find(lsp.bypass->tunnel);
        return bypass == tem_.Tunnels().end() ? 0 : bypass->second.ftId;
    }

    std::vector<std::string>& findings_;
    const OamClient& agent_;
    const TemClient& tem_;
    const BranchesByKey signalled_;
    const BranchesByKey all_;
    std::vector<const ForwardingEngine*> engines_;
    size_t listed_ = 0;
};

}  // namespace

void ExamineBranchSubscriberAnswers(Router& router, std::vector<std::string>& findings) {
    if (router.sla.branches.empty()) return;
    BranchSubscriberJudge(router, findings).Judge();
}

}  // namespace sim
