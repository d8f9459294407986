// RSVP's P2MP LSPs that pass here: branches that share the LSP's in-segment, each connected with the
// sub-LSP key of its leaf, and the leaves that its updates tell and its deletions take away.
#include "sim/peers/client_keys.h"
#include "sim/peers/rsvp/rsvp.h"

namespace sim {
namespace {

constexpr Ipv4Addr kIngress = 0x04040404;
constexpr Ipv4Addr kFirstP2mpId = 0x00050000;
constexpr Ipv4Addr kFirstLeaf = 0x06060000;
constexpr uint32_t kFirstBranchIf = 31;
// Bounds the branch number too: LSP n takes the addresses from kFirstLeaf + n * 256, so branch 256
// of LSP 0 would be branch 0 of LSP 1.
constexpr uint32_t kLeavesPerLsp = 256;

void WriteSubLspKey(TlvWriter& out, const tnqi::Leaf& leaf) {
    out.AddTlv(TLV_TNQI_P2MP_SUB_LSPKEY, tnqi::SubLspKey{leaf.role, 0, 0, kIngress, leaf.address});
}

}  // namespace

// Leaf 3 of LSP 2 is 0x06060000 + 2 * 256 + 3 = 0x06060203.
tnqi::Leaf P2mpLeaf(uint32_t n, uint32_t branch) {
    return {NodeRole::Transit, {}, kFirstLeaf + n * kLeavesPerLsp + branch};
}

tnqi::Leaf P2mpLocalLeaf(uint32_t n) { return {NodeRole::Egress, {}, kLocalLsrId + n}; }

Lsp P2mpBranch(uint32_t n, uint32_t branch) {
    Lsp lsp = Transit(n);
    // The branch number is not part of the key, so all branches of LSP n share one key, and with
    // it one entry in leaves_ and goneLeaves_.
    lsp.key = MakeLspKey(LspKeyType::P2mp, static_cast<uint16_t>(n), 1, {kFirstP2mpId + n, kIngress, kIngress, 0});
    // Branches count from 1: branch 1 leaves by interface 31, branch 2 by 32.
    lsp.outIfIndex = kFirstBranchIf + branch - 1;
    lsp.bandwidth = 0;
    lsp.moreTlvs = Compose([&](TlvWriter& out) { WriteSubLspKey(out, P2mpLeaf(n, branch)); });
    return lsp;
}

// Tells the component the leaves and takes them as the whole new list of the LSP: leaves told
// earlier but not named here are dropped from leaves_, without a deletion being sent for them.
void RsvpClient::UpdateLeaves(const Lsp& branch, std::vector<tnqi::Leaf> leaves) {
    const Lsp lsp = Current(branch);
    Batch(*this, MSG_TNQI_UPDATE).Add([&](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNQI_UPDATE_LSP_XC);
        WriteKey(out, lsp.key);
        for (const tnqi::Leaf& leaf : leaves) out.AddTlv(TLV_TNQI_P2MP_LEAF, leaf);
    });
    // A leaf told again is no longer gone, so WithoutGoneSubLsp lets its sub-LSP key through once
    // more.
    if (const auto gone = goneLeaves_.find(lsp.key); gone != goneLeaves_.end()) {
        for (const tnqi::Leaf& leaf : leaves) gone->second.erase(leaf.address);
    }
    leaves_[lsp.key] = std::move(leaves);
}

void RsvpClient::DeleteLeaves(const TNQ_LSP_KEY_S& key, std::span<const tnqi::Leaf> leaves) {
    Batch(*this, MSG_TNQI_DELETE).Add([&](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNQI_DEL_P2MP_LSP_INFO);
        WriteKey(out, key);
        for (const tnqi::Leaf& leaf : leaves) out.AddTlv(TLV_TNQI_P2MP_LEAF, leaf);
    });
    // Only transit leaves are remembered as gone, because WithoutGoneSubLsp goes by the address
    // alone and looks for the leaves of branches.
    for (const tnqi::Leaf& leaf : leaves) {
        if (leaf.role == NodeRole::Transit) goneLeaves_[key].insert(leaf.address);
    }
    const auto held = leaves_.find(key);
    if (held == leaves_.end()) return;
    // Role and address must both match, so deleting a transit leaf spares an egress leaf of the
    // same address.
    std::erase_if(held->second, [&](const tnqi::Leaf& leaf) {
        return std::ranges::any_of(
            leaves, [&](const tnqi::Leaf& gone) { return gone.role == leaf.role && gone.address == leaf.address; });
    });
}

void RsvpClient::DeleteAllLeaves(const TNQ_LSP_KEY_S& key) {
    if (const auto told = leaves_.find(key); told != leaves_.end() && !told->second.empty()) {
        // Passes a copy, since DeleteLeaves erases from the held list while it still reads the
        // span it was given.
        DeleteLeaves(key, std::vector(told->second));
    }
    leaves_.erase(key);
    // Has to follow DeleteLeaves, which has just entered the transit leaves here. If they stayed,
    // an LSP set up again under this key would lose its sub-LSP keys.
    goneLeaves_.erase(key);
}

// Copies the branch's TLVs one by one in their order and leaves out the sub-LSP keys whose
// destination is a gone leaf. With nothing gone, the TLVs are returned as they are.
Payload RsvpClient::WithoutGoneSubLsp(const Lsp& branch) const {
    const auto gone = goneLeaves_.find(branch.key);
    if (gone == goneLeaves_.end() || gone->second.empty()) return branch.moreTlvs;
    return Compose([&](TlvWriter& out) {
        TlvReader tlvs(branch.moreTlvs);
        while (const auto tlv = tlvs.Next()) {
            if (tlv->type == TLV_TNQI_P2MP_SUB_LSPKEY &&
                gone->second.contains(tlv->As<tnqi::SubLspKey>().s2lDestination)) {
                continue;
            }
            auto kept = out.Open(tlv->type);
            out.AddBytes(tlv->value);
        }
    });
}

// Enters the leaf of each sub-LSP key that the branch carries, so that DeleteAllLeaves and
// HasLocalLeaf count it although no UpdateLeaves told it. A leaf already held is not entered
// twice.
void RsvpClient::HoldLeafOfSmoothedBranch(const Lsp& branch) {
    TlvReader tlvs(branch.moreTlvs);
    while (const auto tlv = tlvs.Next()) {
        if (tlv->type != TLV_TNQI_P2MP_SUB_LSPKEY) continue;
        const auto subLsp = tlv->As<tnqi::SubLspKey>();
        std::vector<tnqi::Leaf>& held = leaves_[branch.key];
        const bool known = std::ranges::any_of(held, [&](const tnqi::Leaf& leaf) {
            return leaf.role == subLsp.role && leaf.address == subLsp.s2lDestination;
        });
        if (!known) held.push_back({subLsp.role, {}, subLsp.s2lDestination});
    }
}

bool RsvpClient::HasLocalLeaf(const TNQ_LSP_KEY_S& key) const {
    const auto held = leaves_.find(key);
    return held != leaves_.end() &&
           std::ranges::any_of(held->second, [](const tnqi::Leaf& leaf) { return leaf.role == NodeRole::Egress; });
}

}  // namespace sim
