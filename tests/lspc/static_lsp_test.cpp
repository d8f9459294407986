// LSP control's side of static LSPs: the state queries, the smoothing confirmations, the preemption job and
// the outcomes that reach the static LSP manager's callback.
#include "lspc/static_lsp.h"

#include <algorithm>
#include <vector>

#include "client/feature_codec.h"
#include "lspc/lsp_control.h"
#include "slspm/lspci.h"
#include "tests/store/lsp_store_test.h"
#include "tnq/memory.h"

namespace {

constexpr Ipv4Addr kHop = 0x0A000001;

std::vector<TNQ_NOTIFY_SLSP_INFO_S> g_heard;
// What Hear returns to LSP control; a test sets it to play a manager that refuses.
Result g_answer = TNQ_OK;

Result Hear(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S&) {
    g_heard.push_back(notify);
    return g_answer;
}

// Of a transit LSP in on interface 1 with label 1000, out on 5 with label 100.
struct RequestFor : LspRequest {
    // With an LSP given, the request takes over the FirmDuctEnable of its first out-segment, so
    // that segment has to be added before the request is built. Null leaves the field as OutSegOf
    // made it.
    RequestFor(const TNQ_LSP_KEY_S& key, const TNQ_LSP_CB_S* lsp) : LspRequest(key, NodeRole::Transit) {
        uiPresentFlags = TNQ_TLV_FLAG_IN_SEG | TNQ_TLV_FLAG_OUT_SEG;
        in = InSegOf(1, kHop, 1000);
        out = OutSegOf(5, 100);
        if (lsp) out.FirmDuctEnable = lsp->outSegs.First()->FirmDuctEnable;
    }
};

class StaticLspControlTest : public LspStoreTest {
protected:
    StaticLspControlTest() {
        // The record and the answer are at file scope and outlive a test, so each test has to
        // start by resetting them.
        g_heard.clear();
        g_answer = TNQ_OK;
        TNQ_LSPCI_RegNotifyLsp(Hear, ctx);
    }

    TNQ_LSP_CB_S& UpLsp(const TNQ_LSP_KEY_S& key, NodeRole role) {
        TNQ_LSP_CB_S& lsp = AddLsp(key, role);
        lsp.LspState = TNQ_LSP_UP;
        return lsp;
    }

    // Up, without bandwidth: with no standby its release frees it at once.
    void AddUpOutSeg(const TNQ_LSP_KEY_S& key) {
        TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(AddLsp(key, NodeRole::Ingress), 5);
        outSeg.SegmentState = TNQ_OUT_SEG_STATUS_UP;
        outSeg.BwState = TNQ_OUT_BW_STATUS_NO_NEED_BW;
    }

    // The node belongs to the preemption tree from here on; the job that works through the tree
    // has to take it out again.
    void Preempt(const TNQ_LSP_KEY_S& key) {
        auto& node = Made(TNQ_New<TNQ_PREEMPT_SLSP_KEY_NODE_S>(MemClass::StaticLsp, ctx));
        node.key = key;
        ctx.tunnels.preemptedSlsps.Insert(node);
    }
};

TEST_F(StaticLspControlTest, TheStateQueryAsksOfEachRoleTheSidesItNeeds) {
    struct Case {
        NodeRole role;
        bool inReady;
        bool outUp;
        uint8_t ready;
    };
    // An egress is ready by its in-segment alone, an ingress by its out-segment alone, and a
    // transit needs both. The cases with a 0 have the side that does not count in order, or one of
    // two, to show that it does not make up for the other.
    const Case cases[] = {
        {NodeRole::Egress, true, false, 1},  {NodeRole::Egress, false, true, 0}, {NodeRole::Ingress, false, true, 1},
        {NodeRole::Ingress, true, false, 0}, {NodeRole::Transit, true, true, 1}, {NodeRole::Transit, true, false, 0},
    };
    uint32_t nameId = 1;
    for (const Case& c : cases) {
        // A new name for each case keeps the LSPs apart in the store. After six cases nameId is 7,
        // which the next LSP below takes.
        const TNQ_LSP_KEY_S key = MakeStaticCrLspKey(nameId++);
        TNQ_LSP_CB_S& lsp = AddLsp(key, c.role);
        lsp.bandwidth.auiBwStart[0] = 300;
        AddInSeg(lsp, 1, kHop, 1000).LabelState = c.inReady ? TNQ_INSEG_STATUS_READY : TNQ_INSEG_STATUS_APPLY;
        TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 5);
        outSeg.SegmentState = c.outUp ? TNQ_OUT_SEG_STATUS_UP : TNQ_OUT_SEG_STATUS_WAIT_BW;
        outSeg.BwState = c.outUp ? TNQ_OUT_BW_STATUS_RESERVED : TNQ_OUT_BW_STATUS_RESERVING;

        // Neither 0 nor 1, so a query that leaves the result unwritten fails in every case.
        uint8_t ready = 9;
        uint32_t bandwidth = 0;
        uint32_t inLabel = 0;
        TNQ_ProcessGetSlspXcInfo(RequestFor(key, nullptr), &ready, &bandwidth, &inLabel, ctx);
        EXPECT_EQ(ready, c.ready) << "role " << Raw(c.role);
        EXPECT_EQ(bandwidth, 300U);
        EXPECT_EQ(inLabel, 1000U);
    }

    // Up, but with its bandwidth released.
    const TNQ_LSP_KEY_S released = MakeStaticCrLspKey(nameId);
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(AddLsp(released, NodeRole::Ingress), 5);
    outSeg.SegmentState = TNQ_OUT_SEG_STATUS_UP;
    // The segment's state alone does not make it ready: its bandwidth state counts too.
    outSeg.BwState = TNQ_OUT_BW_STATUS_INIT;
    uint8_t ready = 1;
    // A caller that wants the readiness alone may pass null for the bandwidth and the label.
    TNQ_ProcessGetSlspXcInfo(RequestFor(released, nullptr), &ready, nullptr, nullptr, ctx);
    EXPECT_EQ(ready, 0);

    ready = 1;
    uint32_t bandwidth = 7;
    uint32_t inLabel = 0;
    // No LSP has this key. The results are still written: the 1 and the 7 set above must be
    // replaced by 0, and the label by the invalid one.
    TNQ_ProcessGetSlspXcInfo(RequestFor(MakeStaticCrLspKey(99), nullptr), &ready, &bandwidth, &inLabel, ctx);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(bandwidth, 0U);
    EXPECT_EQ(inLabel, TNQ_INVALID_LABEL);
}

TEST_F(StaticLspControlTest, SmoothingStampsAnUpLspAndRefusesADownOne) {
    const TNQ_LSP_KEY_S key = MakeStaticCrLspKey(7);
    TNQ_LSP_CB_S& lsp = UpLsp(key, NodeRole::Transit);
    TNQ_IN_SEGMENT_CB_S& inSeg = AddInSeg(lsp, 1, kHop, 1000);
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 5);
    // A confirmation stamps both segments with the number of the current smoothing round, by which
    // confirmed segments can be told from others.
    ctx.peers.slspm.uiSmoothNum = 4;

    TNQ_ProcSmoothSlspLspXc(RequestFor(key, &lsp), ctx);
    EXPECT_EQ(inSeg.SmoothVerNum, 4U);
    EXPECT_EQ(outSeg.SmoothVerNum, 4U);
    EXPECT_TRUE(inSeg.ActiveFlag);
    EXPECT_TRUE(g_heard.empty());

    // The round moves on to 5, so a stamp still at 4 shows that the down LSP was not confirmed.
    ctx.peers.slspm.uiSmoothNum = 5;
    lsp.LspState = TNQ_LSP_DOWN;
    TNQ_ProcSmoothSlspLspXc(RequestFor(key, &lsp), ctx);
    EXPECT_EQ(outSeg.SmoothVerNum, 4U);
    ASSERT_EQ(g_heard.size(), 1U);
    EXPECT_EQ(g_heard[0].RetCode, AnswerCode::Failed);
    EXPECT_EQ(ctx.lspc.counts.staticSmoothingOfDownLsp, 1U);
    firstBoard.TakeFaults();
}

TEST_F(StaticLspControlTest, ThePreemptionJobTakesAHundredKeysASliceAndWithOneKeyBothDirectionsOfABidirectionalLsp) {
    for (uint32_t nameId = 1; nameId <= 249; ++nameId) {
        const TNQ_LSP_KEY_S key = MakeStaticCrLspKey(nameId);
        AddUpOutSeg(key);
        Preempt(key);
    }
    for (SlspDirection direction : {SlspDirection::Forward, SlspDirection::Backward}) {
        AddUpOutSeg(MakeBiStaticLspKey(500, direction));
    }
    // One key stands for both directions: with the 249 above there are 250 keys for 251 LSPs.
    Preempt(MakeBiStaticLspKey(500, SlspDirection::Forward));

    TNQ_JOB_CB_S job{};
    // The 250 keys go down to 150, then 50, then none, so the third slice is the one that reports
    // the job done.
    EXPECT_EQ(TNQ_ProcSlspPromptJob(job, ctx), TNQ_JOB_CONTINUE);
    EXPECT_EQ(ctx.tunnels.preemptedSlsps.Size(), 150U);
    EXPECT_EQ(TNQ_ProcSlspPromptJob(job, ctx), TNQ_JOB_CONTINUE);
    EXPECT_EQ(TNQ_ProcSlspPromptJob(job, ctx), TNQ_JOB_DONE);
    EXPECT_TRUE(ctx.tunnels.preemptedSlsps.Empty());
    // Each LSP had just the one out-segment, and releasing it frees the LSP as well.
    EXPECT_TRUE(ctx.lsps.byKey.Empty());

    // Each freed LSP is also reported as gone from the engines; the preemptions come one an LSP.
    std::vector<TNQ_LSP_KEY_S> preempted;
    for (const TNQ_NOTIFY_SLSP_INFO_S& notify : g_heard) {
        // The reports of the LSPs' removal from the engines are in the same record and have to be
        // passed over.
        if (notify.ucMsgType != SlspNotifyType::Released) continue;
        EXPECT_EQ(notify.RetCode, AnswerCode::Preempted);
        preempted.push_back(notify.stLspKey);
    }
    ASSERT_EQ(preempted.size(), 251U);
    // The bidirectional key was inserted last and is handled first, so the job follows the order
    // of the tree, not of insertion. The other direction is reported straight after it, not at the
    // end.
    EXPECT_EQ(preempted[0].type, LspKeyType::BiStatic);
    EXPECT_EQ(preempted[1].slsp.direction, SlspDirection::Backward);
}

TEST_F(StaticLspControlTest, AnOutcomeNamesTheSidesItHasAndTheManagersRefusalIsKept) {
    const TNQ_LSP_KEY_S key = MakeStaticCrLspKey(7);
    TNQ_LSP_CB_S& lsp = AddLsp(key, NodeRole::Ingress);
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 5, 100);
    // Everything not set below is null, the in-segment among it, so the notification has to fill
    // that side with invalid values.
    TNQ_LSP_CTRL_CB_S ctrl{};
    ctrl.lsp = &lsp;
    ctrl.outSeg = &outSeg;
    g_answer = 7;

    // The callback's 7 comes back unchanged as the result of the call.
    EXPECT_EQ(TNQ_RspSlspmLspMsgWithCtrlCb(ctrl, SlspResource::OutSegment, AnswerCode::Success, ctx), 7);
    ASSERT_EQ(g_heard.size(), 1U);
    EXPECT_EQ(g_heard[0].outSeg.OutLabel, 100U);
    EXPECT_EQ(g_heard[0].outSeg.OutIfIndex, 5U);
    EXPECT_EQ(g_heard[0].inSeg.InLabel, TNQ_INVALID_LABEL);
    EXPECT_EQ(g_heard[0].inSeg.InIfIndex, TNQ_INVALID_IFINDEX);
    EXPECT_EQ(g_heard[0].inSeg.PrevHopAddr, 0U);
    // An entry with a line number of 0 is an unused place, so this counts the errors kept.
    const auto kept =
        std::ranges::count_if(ctx.diag.lastErrors, [](const LastError& error) { return error.line != 0; });
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(ctx.diag.lastErrors[0].type, ErrorType::Send);

    // The callback would still answer 7, so the OK here shows, with the unchanged count, that it
    // was not called.
    EXPECT_EQ(TNQ_RspSlspmLspMsgWithResetLsp(AddLsp(P2pKeyOf(1)), ctx), TNQ_OK);
    EXPECT_EQ(g_heard.size(), 1U) << "a signalled LSP is not the manager's";
}

}  // namespace
