// The look before the clients smooth: after a switchover or a soft reset, with the clients held back, the engines
// and the BFD agent hold what the component sent from what it kept, and nothing is aged or smoothed yet. Only the
// fields of what they hold are judged then, never whether something is there.
//
// An SR-TE LSP read back by a soft reset, or learnt by a standby, has no MTU of its own until TEM's smoothing gives
// it one, and takes its tunnel's meanwhile: its stack may carry either, but nothing else. A tunnel has an MTU only
// from TEM's updates and smoothings, not from its add, so that of a tunnel TEM has not told one is none.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "sim/agreement/label_lists.h"

namespace sim {
namespace {

using StackMtus = ByLabels<std::set<uint32_t>>;

// The MTUs that the stack of each SR-TE LSP that is up may carry, by its labels: the LSP's and its tunnel's. A down
// LSP is kept as it was, and labels that two LSPs share tell neither.
StackMtus AllowedStackMtus(const TemClient& tem) {
    StackMtus allowed;
    LabelLists unsure;
    for (const auto& [key, lsp] : tem.SrLsps()) {
        if (lsp.IsSrv6() || lsp.code != AnswerCode::Success || lsp.labels.empty()) continue;
        const Tunnel* tunnel = nullptr;
        for (const auto& [tunnelKey, each] : tem.Tunnels()) {
            if (each.code == AnswerCode::Success && IsOfTunnel(key, tunnelKey)) tunnel = &each;
        }
        if (lsp.down || !tunnel || allowed.contains(lsp.labels)) {
            unsure.insert(lsp.labels);
            continue;
        }
        allowed[lsp.labels] = {lsp.mtu, tunnel->mtuSent ? tunnel->mtu : 0};
    }
    for (const auto& labels : unsure) allowed.erase(labels);
    return allowed;
}

void ExamineEarlyStackMtus(Router& router, std::vector<std::string>& findings) {
    const auto allowed = AllowedStackMtus(router.tem);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (!engine->IsInService()) continue;
        size_t listed = 0;
        for (const fesi::SrTeLabelStack& stack : engine->tables.labelStacks.All()) {
            std::vector<uint32_t> labels;
            const size_t count = std::min<size_t>(stack.ucLabelNum, stack.labels.size());
            for (size_t i = 0; i < count; ++i) labels.push_back(stack.labels[i]);
            const auto mtus = allowed.find(labels);
            if (mtus == allowed.end() || mtus->second.contains(stack.uiMtu) || listed++ >= kMostListed) continue;
            std::ostringstream line;
            line << engine->name << " holds the label stack " << LabelsText(labels) << " with MTU " << stack.uiMtu
                 << ", not " << *mtus->second.begin();
            if (mtus->second.size() > 1) line << " or " << *mtus->second.rbegin();
            findings.push_back(line.str());
        }
    }
}

// The kind of a tunnel's own session, which a new master builds from what it kept of TEM's one-arm and seamless flags.
void ExamineEarlySessionKinds(Router& router, std::vector<std::string>& findings) {
    const BfdAgent& bfd = router.bfdAgent;
    if (!router.IsStarted(bfd)) return;
    size_t listed = 0;
    for (const auto& [key, tunnel] : router.tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || !tunnel.tunnelBfd) continue;
        const auto held = bfd.sessions.find(BfdAgent::TunnelSession(tunnel.ftId));
        if (held == bfd.sessions.end() || held->second.size() < sizeof(bfdi::AddTunnel)) continue;
        const uint8_t wanted = (tunnel.tunnelBfd->oneArm == 1 ? uint8_t{bfdi::BFDI_SESSION_ONE_ARM} : uint8_t{0}) |
                               (tunnel.tunnelBfd->sem == 1 ? uint8_t{bfdi::BFDI_SESSION_SEAMLESS} : uint8_t{0});
        const uint8_t type = Load<bfdi::AddTunnel>(held->second).detect.sessionType;
        if (type == wanted || listed++ >= kMostListed) continue;
        std::ostringstream line;
        line << bfd.name << " holds the session of the tunnel with FtId " << tunnel.ftId << " with type 0x" << std::hex
             << unsigned{type} << ", not 0x" << unsigned{wanted};
        findings.push_back(line.str());
    }
}

}  // namespace

std::vector<std::string> EarlyDisagreements(Router& router) {
    std::vector<std::string> findings;
    ExamineEarlyStackMtus(router, findings);
    ExamineEarlySessionKinds(router, findings);
    return findings;
}

}  // namespace sim
