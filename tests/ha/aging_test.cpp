// The aging of objects that the simulated clients do not make, and after a verification.
#include "ha/aging.h"

#include "client/send.h"
#include "frame/jobs.h"
#include "store/index_pool.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/oam.h"
#include "store/srte.h"
#include "store/tunnel_group.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

namespace {

// Tests how objects that were not confirmed again are removed after a client restarts, a
// verification, a withdrawal, a stop or a demotion. The fixture makes by hand the stacks and
// leaves that the simulated clients do not, and stamps a stack with TEM's current smoothing
// number. A restart or verification opens the next cycle, in which anything with an older number
// counts as unconfirmed. The tests then advance the clock so that the aging can finish, and look
// at what the store still holds.
class AgingOfFeatures : public WorkingComponentTest {
protected:
    void RestartTem() {
        RestartClient(tem);
        // Gives the restarted client time to smooth and the aging time to finish before the caller
        // looks at the store.
        Advance(10s);
    }

    // Of the n-th tunnel, and confirmed in TEM's present cycle.
    TNQ_LSP_CB_S& SrTeLsp(uint32_t n, uint16_t lspId = 1) {
        TNQ_COMMON_LSP_MSG_S request{.usLspKind = TNQ_LSP_TYPE_P2P | TNQ_LSP_TYPE_SRTE,
                                     .ucLsrRole = NodeRole::Ingress,
                                     .stLspKey = sim::Ingress(n, lspId).key};
        TNQ_LSP_CB_S& lsp = *TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
        TNQ_AttachSrTeLspStack(lsp, *TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx), ctx);
        *lsp.SrteLabeStack = {.lsp = &lsp, .Flag = TNQ_STACK_OF_LSP, .SmthVerNum = ctx.peers.tem.uiSmoothNum};
        // The index has to be allocated after the assignment above, which overwrites the whole
        // stack and would reset it.
        TNQ_AllocOutsegIndex(lsp.SrteLabeStack->LabelStackIndex, IndexMode::Fresh, ctx);
        return lsp;
    }

    // The LSP must be in the store already, because the result of the lookup is dereferenced
    // unchecked.
    void AddLeaf(const sim::Lsp& to) { AddLeaf(*TNQ_GetLspCbByKey(to.key, ctx)); }

    TNQ_LEAF_CB_S& AddLeaf(TNQ_LSP_CB_S& lsp) {
        auto* leaf = TNQ_New<TNQ_LEAF_CB_S>(MemClass::InSegment, ctx);
        leaf->owner = &lsp;
        lsp.leaves.Insert(*leaf);
        return *leaf;
    }
};

TEST_F(AgingOfFeatures, ATunnelSurvivesOneVerificationThatOmitsIt) {
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel());
    // Remember and Forget change what TEM will send when asked and delete nothing by themselves,
    // so a tunnel can disappear here by aging alone.
    const auto verify = [&](bool resent) {
        resent ? tem.Remember(tunnel) : tem.Forget(tunnel);
        EXPECT_EQ(TNQ_SendTnqiVerifyReqMsg(ctx.peers.tem, ctx), TNQ_OK);
        Advance(10s);
        return tunnelAgent.Knows(tunnel);
    };
    // One omission is forgiven and the resend wipes it out, so the third verification counts as a
    // first omission again. It takes two in a row, the third and fourth, to remove the tunnel.
    EXPECT_TRUE(verify(false));
    EXPECT_TRUE(verify(true));
    EXPECT_TRUE(verify(false));
    EXPECT_FALSE(verify(false));
    EXPECT_EQ(tem.verifications, 4);
}

TEST_F(AgingOfFeatures, GroupsOamAndStacksGoInTheSecondCycleExceptAStackThatIsDown) {
    // TEM keeps sending this tunnel. An SR-TE LSP without a tunnel goes in the first cycle, as the
    // next test shows, which would hide the two-cycle rule for stacks.
    tem.Add(sim::P2pTunnel());
    SrTeLsp(1, 1);
    TNQ_LSP_CB_S& down = SrTeLsp(1, 2);
    down.SrteLabeStack->IsLabelDown = true;
    for (uint32_t index = 1; index <= 700; ++index) TNQ_CreateTunnelGroupCb(index, ctx);
    TNQ_EGRESS_OAM_NODE_S oam{.key = sim::Egress().key};
    TNQ_AddNodeToEgressOamTree(oam, ctx);

    const auto held = [&] {
        return std::tuple(ctx.tunnels.groups.Size(), ctx.lsps.egressOam.Size(), ctx.lsps.byKey.Size());
    };
    RestartTem();
    // After one restart nothing has gone yet: 700 groups, one OAM node and both LSPs. The second
    // takes all but the LSP whose stack is marked as down.
    EXPECT_EQ(held(), std::tuple(700, 1, 2));
    RestartTem();
    ASSERT_EQ(held(), std::tuple(0, 0, 1));
    EXPECT_EQ(ctx.lsps.byKey.First(), &down);
    EXPECT_EQ(ctx.peers.tem.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_END);
}

TEST_F(AgingOfFeatures, SegmentRoutedLspsGoWithTheirTunnelOrForLackOfOne) {
    sim::Tunnel gone = sim::P2pTunnel(1);
    gone.type |= TNQ_TNNL_TYPE_SRTE;
    // The tunnel stays in the component but TEM will not send it again, so its two LSPs have to go
    // with it.
    tem.Forget(tem.Add(gone));
    tem.Add(sim::P2pTunnel(2));
    SrTeLsp(1, 1);
    SrTeLsp(1, 2);
    const TNQ_LSP_CB_S& kept = SrTeLsp(2);
    // No tunnel was added for this LSP, so it has to go as well.
    SrTeLsp(3);

    RestartTem();
    ASSERT_EQ(ctx.lsps.byKey.Size(), 1);
    EXPECT_EQ(ctx.lsps.byKey.First(), &kept);
}

TEST_F(AgingOfFeatures, TheStaticManagersAgingTakesOnlyUnconfirmedStaticLspsAndAtOnce) {
    // Raising the number opens a new cycle without any message, so a leaf stamped current - 1 is
    // unconfirmed and one stamped current is confirmed.
    const uint32_t current = ++ctx.peers.slspm.uiSmoothNum;
    const auto add = [&](LspKeyType type, uint32_t nameId, uint32_t version) {
        TNQ_COMMON_LSP_MSG_S request{.usLspKind = TNQ_LSP_TYPE_P2P | TNQ_LSP_TYPE_STATIC,
                                     .ucLsrRole = NodeRole::Egress};
        request.stLspKey.type = type;
        request.stLspKey.slsp.LspNameId = nameId;
        TNQ_LSP_CB_S& lsp = *TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
        AddLeaf(lsp).SmoothVerNum = version;
        // The key is returned by value, because the LSP itself may be deleted before the key is
        // looked up again.
        return lsp.key;
    };
    const TNQ_LSP_KEY_S unconfirmed = add(LspKeyType::BiStatic, 1, current - 1);
    const TNQ_LSP_KEY_S confirmed = add(LspKeyType::BiStatic, 2, current);
    const TNQ_LSP_KEY_S crLsp = add(LspKeyType::StaticCr, 3, current - 1);
    // It is as old as the removed ones and has the same static usLspKind. Its survival shows that
    // the key's type decides what this job may take.
    const TNQ_LSP_KEY_S otherKind = add(LspKeyType::P2p, 4, current - 1);

    TNQ_JOB_CB_S job{};
    // A single direct call has to be enough, unlike the two cycles that TEM's objects get.
    EXPECT_EQ(TNQ_ProcSlspmSmoothAgingJob(job, ctx), TNQ_JOB_DONE);
    EXPECT_FALSE(TNQ_GetLspCbByKey(unconfirmed, ctx));
    EXPECT_TRUE(TNQ_GetLspCbByKey(confirmed, ctx));
    EXPECT_FALSE(TNQ_GetLspCbByKey(crLsp, ctx));
    EXPECT_TRUE(TNQ_GetLspCbByKey(otherKind, ctx));
    EXPECT_EQ(ctx.peers.slspm.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_END);
}

TEST_F(AgingOfFeatures, LeavesDoNotKeepTheLspOfARemovedInstance) {
    // The leaf is put in by hand, so no client will ever ask for its deletion and the aging must
    // remove it along with the LSP.
    AddLeaf(rsvp.Connect(sim::Transit()));
    rsvp.Stop();
    config.Withdraw(cfgi::kRsvp, rsvp.id);
    Advance(10s);
    EXPECT_TRUE(ctx.lsps.byKey.Empty());
}

TEST_F(AgingOfFeatures, AStopIsAnsweredWhenEverythingIsGoneStacksAndLeavesToo) {
    rsvp.AskToConnect(sim::Many(sim::Transit, 2000));
    for (uint32_t n = 1; n <= 600; ++n) tem.Add(sim::P2pTunnel(n));
    SrTeLsp(1);
    AddLeaf(sim::Transit());

    std::vector<uint32_t> heldAtTheAnswer;
    // The sizes are taken at the moment the answer passes over the bus. Checked after the wait,
    // the store would be empty even if the answer had been sent too early.
    bus.observers.push_back([&](const sim::Envelope& message) {
        if (message.to != haAgent.id || message.Type() != MSG_HA_STOP_WORK) return;
        heldAtTheAnswer.push_back(ctx.lsps.byKey.Size() + ctx.lsps.inSegsByIndex.Size() +
                                  ctx.lsps.outSegsByIndex.Size() + ctx.tunnels.byKey.Size());
    });
    haAgent.StopWork(Master());
    Advance(10s);
    // The observer refers to local variables, so it must be gone before the test body returns.
    bus.observers.clear();
    // A single element also proves that the stop was answered exactly once.
    EXPECT_THAT(heldAtTheAnswer, testing::ElementsAre(0));
}

TEST_F(AgingOfFeatures, ADemotionEndsWithAnEmptyStore) {
    tem.Add(sim::P2pTunnel());
    rsvp.Connect(sim::Transit());
    EXPECT_EQ(haAgent.Demote(Master()), 0);
    Advance(10s);
    EXPECT_FALSE(ctx.work.DoingMaster2Slave);
    EXPECT_EQ(ctx.lsps.byKey.Size() + ctx.tunnels.byKey.Size(), 0);
    // The store is emptied without any deletion reaching the engine's tables.
    EXPECT_EQ(engine.tables.Deletes(), 0);
}

}  // namespace
