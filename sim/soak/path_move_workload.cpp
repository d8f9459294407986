#include "sim/soak/path_move_workload.h"

#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which RSVP moves an LSP: a dozen times or so in a run of 300 LSPs.
constexpr uint32_t kPerMilleMoved = 15;
// The TE links that a path may move to, with the next hop behind each.
constexpr std::pair<uint32_t, Ipv4Addr> kPaths[] = {{12, 0x0A000C02}, {21, 0x0A001502}, {22, 0x0A001602}};
// The moved path's out-label lies apart from those of the first paths and of the detours.
constexpr uint32_t kMovedLabelOffset = 600'000;

// A point-to-point LSP's whole main path: no detour, no bypass, its bandwidth its own.
bool IsMovable(const Lsp& lsp) {
    return lsp.key.type == LspKeyType::P2p && lsp.code == AnswerCode::Success && lsp.HasOut() && lsp.detourFlag == 0 &&
           !lsp.bypass && !lsp.gaveBandwidthBack;
}

}  // namespace

void PathMoveWorkload::Act() {
    if (random_.Below(1000) < kPerMilleMoved) MoveLsp();
}

// Of a transit LSP the new cross-connect shares the in-segment, and only the old out-segment goes.
void PathMoveWorkload::MoveLsp() {
    std::vector<std::pair<RsvpClient*, Lsp>> movable;
    for (RsvpClient* rsvp : router_.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            if (IsMovable(lsp)) movable.emplace_back(rsvp, lsp);
        }
    }
    if (movable.empty()) return;
    const auto& [rsvp, lsp] = movable[random_.Below(movable.size())];
    std::vector<std::pair<uint32_t, Ipv4Addr>> others;
    for (const auto& path : kPaths) {
        if (path.first != lsp.outIfIndex) others.push_back(path);
    }
    const auto [outIfIndex, nextHop] = others[random_.Below(others.size())];
    Lsp moved = lsp;
    moved.outIfIndex = outIfIndex;
    moved.nextHop = nextHop;
    moved.outLabel = lsp.outLabel + kMovedLabelOffset;
    if (moved.HasIn()) moved.inLabel = TNQ_INVALID_LABEL;
    // RSVP holds one cross-connect of an LSP over an interface and next hop. A reservation of the same sides that
    // waits for its answer is connected once it comes, with a label of its own, and the component would then hold
    // both out-segments while RSVP names only the later one.
    if (rsvp->Lsps().contains(moved) || workload_.Reserving(moved)) return;
    if (trace_) {
        *trace_ << "   " << rsvp->name << " moves LSP " << lsp.key.tunnelId << '/' << lsp.key.lspId << " from "
                << lsp.outIfIndex << " to " << outIfIndex << '\n';
    }
    rsvp->AskToConnect(moved);
    rsvp->Release(lsp, lsp.HasIn() ? RsvpClient::Part::OutSegment : RsvpClient::Part::Whole);
}

}  // namespace sim
