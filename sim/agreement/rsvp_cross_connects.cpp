/*
 * Indexes the signalled LSPs by in-label and by out side, groups an engine's ILMs and NHLFEs by XC
 * index, and looks a group up in those indexes. SignalledLsps holds pointers to the clients' LSPs,
 * so it serves only while those stay in place.
 */
#include "sim/agreement/rsvp_cross_connects.h"

namespace sim {
namespace {

template <class Key>
void AddUnique(std::map<Key, const Lsp*>& map, const Key& key, const Lsp* lsp) {
    const auto [place, added] = map.emplace(key, lsp);
    // The key stays, with null, so a third LSP of the same key cannot claim it.
    if (!added) place->second = nullptr;
}

}  // namespace

SignalledLsps::SignalledLsps(Router& router) {
    // Counted in a pass of its own, failed LSPs included, since a later client may hold the same
    // key.
    std::map<TNQ_LSP_KEY_S, int, TemClient::ByLspKey> holders;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) ++holders[lsp.key];
    }
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (lsp.code != AnswerCode::Success || lsp.key.type != LspKeyType::P2p || holders[lsp.key] != 1) continue;
            clientOf[&lsp] = rsvp;
            if (lsp.HasIn()) AddUnique(byInLabel, lsp.inLabel, &lsp);
            if (lsp.role == NodeRole::Ingress) {
                AddUnique(ingressByOutSide, OutSide{lsp.outLabel, lsp.outIfIndex, lsp.nextHop}, &lsp);
            }
        }
    }
}

std::map<uint32_t, RsvpCrossConnect> CrossConnectsOf(const ForwardingEngine& engine) {
    std::map<uint32_t, RsvpCrossConnect> byXcIndex;
    for (const fesi::Ilm& ilm : engine.tables.ilms.All()) byXcIndex[ilm.lspXcIndex].ilms.push_back(ilm);
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
        // An NHLFE whose index has no ILM still gets an entry, which LspOf then looks up as an
        // ingress.
        auto& entries = byXcIndex[nhlfe.lspXcIndex];
        (nhlfe.mainNhlfeId == 0 ? entries.mains : entries.frrs).push_back(nhlfe);
    }
    return byXcIndex;
}

const Lsp* LspOf(const RsvpCrossConnect& entries, const SignalledLsps& signalled) {
    // With an ILM the in-label alone decides: unknown or shared, it gives null without trying the
    // out side.
    if (!entries.ilms.empty()) {
        const auto found = signalled.byInLabel.find(entries.ilms.front().inLabel);
        return found == signalled.byInLabel.end() ? nullptr : found->second;
    }
    if (entries.mains.size() != 1) return nullptr;
    const fesi::Nhlfe& main = entries.mains.front();
    const auto found = signalled.ingressByOutSide.find({main.outLabel, main.outIfIndex, main.uiNextHop});
    return found == signalled.ingressByOutSide.end() ? nullptr : found->second;
}

}  // namespace sim
