// The deletion of a P2MP LSP's leaves on a client's request, and the role that follows from those left.
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "store/rsvp.h"
#include "tests/store/lsp_store_test.h"
#include "tnq/wire/tnqi.h"

namespace {

constexpr uint32_t kClient = 0x77;
constexpr Ipv4Addr kHop = 0x0A000001;
constexpr Ipv4Addr kBranch = 8;  // a leaf behind another router
constexpr Ipv4Addr kLocal = 9;   // a leaf on this one

class P2mpLeaves : public LspStoreTest {
protected:
    // Makes the RSVP info under the same pid that Bud() puts into uiClientPid of both its
    // requests.
    P2mpLeaves() { Made(TNQ_CreateRsvpInfo(kClient, ctx)); }

    // A bud: one in-segment with a special label, one branch, and a leaf of each kind.
    TNQ_LSP_CB_S& Bud() {
        LspRequest request(key, NodeRole::Transit);
        request.ucMsgType = MSG_TNQI_CONNECT_LSP_XC;
        request.uiClientPid = kClient;
        request.uiPresentFlags = TNQ_TLV_FLAG_IN_SEG | TNQ_TLV_FLAG_OUT_SEG;
        request.in = InSegOf(1, kHop, TNQ_EXPLICIT_NULL_LABEL);
        request.out = OutSegOf(5, 100);
        TNQ_ProcCommonLspMsg(request, ctx);
        TNQ_LSP_CB_S& lsp = Made(TNQ_GetLspCbByKey(key, ctx));

        // The branch leaf is in the store before the update names it again, so the update brings
        // one known leaf and one new one. The LSP must end with two leaves, not three.
        AddLeaf(lsp, NodeRole::Transit, kBranch);
        LspRequest update(key, NodeRole::Transit);
        update.ucMsgType = MSG_TNQI_UPDATE;
        update.uiClientPid = kClient;
        for (const TNQ_LEAF_KEY_S leaf : {TNQ_LEAF_KEY_S{NodeRole::Transit, kBranch}, {NodeRole::Egress, kLocal}}) {
            // The tree links the nodes it is given, so each leaf needs an allocation of its own
            // that outlives this pass of the loop.
            auto& node = Made(TNQ_New<TNQ_LEAF_CB_S>(MemClass::InSegment, ctx));
            node.key = leaf;
            update.stLeafTree.Insert(node);
        }
        TNQ_ProcessUpdLsp(update, ctx);
        TNQ_FreeCommonLspMsg(update);
        return lsp;
    }

    // Hands a record built here straight to the processing, without decoding. Its leaf nodes are
    // separate from the LSP's own, so whatever is in the record's tree afterwards is popped and
    // freed here.
    void Delete(std::initializer_list<TNQ_LEAF_KEY_S> leaves) {
        TNQ_DEL_P2MP_LSP_INFO_S record{};
        record.stLspKey = key;
        for (const TNQ_LEAF_KEY_S& leaf : leaves) AddLeafTo(record.stLeafTree, leaf);
        TNQ_ProcessDelP2MPLspInfo(record, ctx);
        while (TNQ_LEAF_CB_S* leaf = record.stLeafTree.PopFirst()) TNQ_Delete(leaf);
    }

    // The parameter hides the fixture's key: here it is the leaf's, not the LSP's.
    void AddLeafTo(LeafTree& tree, const TNQ_LEAF_KEY_S& key) {
        auto& leaf = Made(TNQ_New<TNQ_LEAF_CB_S>(MemClass::InSegment, ctx));
        leaf.key = key;
        tree.Insert(leaf);
    }

    const TNQ_LSP_KEY_S key = LspKeyOf(LspKeyType::P2mp, 1);
};

TEST_F(P2mpLeaves, LosingTheLocalLeafMakesABudTransit) {
    TNQ_LSP_CB_S& lsp = Bud();
    ASSERT_EQ(lsp.LsrRole, NodeRole::Bud);
    ASSERT_EQ(ctx.counts.BudLspCount, 1U);

    // What is left is the transit leaf kBranch, so the role becomes transit. The former role is
    // kept in OldLsrRole, and the LSP moves from one role's counter to the other's.
    Delete({{NodeRole::Egress, kLocal}});
    EXPECT_EQ(lsp.LsrRole, NodeRole::Transit);
    EXPECT_EQ(lsp.OldLsrRole, NodeRole::Bud);
    EXPECT_EQ(lsp.leaves.Size(), 1U);
    EXPECT_EQ(ctx.counts.BudLspCount, 0U);
    EXPECT_EQ(ctx.counts.TransitLspCount, 1U);
}

TEST_F(P2mpLeaves, WithoutLeavesTheRoleStaysAndAnUnknownLeafChangesNothing) {
    TNQ_LSP_CB_S& lsp = Bud();
    Delete({{NodeRole::Egress, 77}});
    EXPECT_EQ(lsp.leaves.Size(), 2U);
    EXPECT_EQ(lsp.LsrRole, NodeRole::Bud);

    Delete({{NodeRole::Egress, kLocal}, {NodeRole::Transit, kBranch}});
    EXPECT_TRUE(lsp.leaves.Empty());
    EXPECT_EQ(lsp.LsrRole, NodeRole::Bud) << "a role without leaves would be ingress, and is not taken";
    EXPECT_EQ(TNQ_GetLspCbByKey(key, ctx), &lsp) << "it still has its segments";
}

TEST_F(P2mpLeaves, AnEmptyLspGoesEvenWhenNoLeafMatches) {
    // This LSP has neither segments nor leaves, so even a deletion that matches nothing frees it.
    // In the test above, the segments kept the LSP.
    AddLsp(key);
    Delete({{NodeRole::Egress, 77}});
    EXPECT_EQ(TNQ_GetLspCbByKey(key, ctx), nullptr);
}

TEST_F(P2mpLeaves, AnUndecodableDeletionIsRefusedAndLeavesNothingBehind) {
    TNQ_LSP_CB_S& lsp = Bud();
    // The outer length 0x18 is 24: two inner records of 12 bytes. In the cut one 0x11 is 17: a
    // whole record and 5 bytes of the next, which promises 8 bytes of value and has 1.
    const std::vector<uint8_t> good = Hex("0042 0018  0024 0008 04 000000 00000009  0024 0008 02 000000 00000008");
    const std::vector<uint8_t> cut = Hex("0042 0011  0024 0008 04 000000 00000009  0024 0008 02");
    const auto receive = [&](const std::vector<uint8_t>& bytes) {
        return TNQ_RecvMsgDelP2MPLspInfo(TlvReader(bytes).Next().value(), ctx);
    };
    EXPECT_EQ(receive(cut), TNQ_ERR_MSG_LENGTH);
    // The first leaf of the cut message came whole, yet it must not be deleted either.
    EXPECT_EQ(lsp.leaves.Size(), 2U);
    // Without a key sub-TLV the deletion names no LSP.
    EXPECT_EQ(receive(good), TNQ_OK);
    EXPECT_EQ(firstBoard.TakeFaults().size(), 1U) << "the key's type is not P2MP";
    EXPECT_EQ(lsp.leaves.Size(), 2U);
}

}  // namespace
