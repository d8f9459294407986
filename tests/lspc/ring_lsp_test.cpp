// A ring LSP's update in place, on the store: the old segments go without a word to the resource manager, at
// once or once the standby has acknowledged, and an update that cannot make its new in-segment fails.
#include "lspc/static_lsp.h"
#include "slspm/lspci.h"
#include "tests/store/lsp_store_test.h"

namespace {

std::vector<TNQ_NOTIFY_SLSP_INFO_S> g_heard;

Result Hear(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S&) {
    g_heard.push_back(notify);
    return TNQ_OK;
}

const TNQ_LSP_KEY_S kKey = MakeRingLspKey(1, 3, RingLspType::EastWorking);

// In on no interface with `inLabel`, out on 11 with `outLabel`.
struct Update : LspRequest {
    Update(uint32_t inLabel, uint32_t outLabel) : LspRequest(kKey, NodeRole::Transit) {
        uiPresentFlags = TNQ_TLV_FLAG_LSP_KEY | TNQ_TLV_FLAG_IN_SEG | TNQ_TLV_FLAG_OUT_SEG;
        in = InSegOf(0, 0, inLabel);
        out = OutSegOf(11, outLabel);
    }
};

class RingLspUpdate : public LspStoreTest {
protected:
    RingLspUpdate() {
        g_heard.clear();
        TNQ_LSPCI_RegNotifyLsp(Hear, ctx);
        lsp = &AddLsp(kKey, NodeRole::Transit);
        TNQ_IN_SEGMENT_CB_S& inSeg = AddInSeg(*lsp, 0, 0, 4030);
        inSeg.LabelState = TNQ_INSEG_STATUS_READY;
        TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(*lsp, 11, 4031);
        outSeg.SegmentState = TNQ_OUT_SEG_STATUS_UP;
        outSeg.BwState = TNQ_OUT_BW_STATUS_RESERVED;
    }

    TNQ_LSP_CB_S* lsp = nullptr;
};

TEST_F(RingLspUpdate, ANewOutSegmentIsUpAtOnceAndTheOldOneGoesAtOnceOrAfterTheStandby) {
    for (const bool standby : {false, true}) {
        SCOPED_TRACE(standby);
        ctx.ha.HaState = standby ? HaState::RealTime : HaState::None;
        const uint32_t oldLabel = lsp->outSegs.First()->key.OutLabel;
        const uint32_t newLabel = oldLabel + 100;
        TNQ_ProcessUpdSlsp(Update(4030, newLabel), ctx);
        const TNQ_OUT_SEGMENT_CB_S* made = TNQ_FindOutSegCbByKey(*lsp, OutSegOf(11, newLabel).Key());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->SegmentState, TNQ_OUT_SEG_STATUS_UP);
        EXPECT_EQ(made->BwState, TNQ_OUT_BW_STATUS_RESERVED);
        const TNQ_OUT_SEGMENT_CB_S* old = TNQ_FindOutSegCbByKey(*lsp, OutSegOf(11, oldLabel).Key());
        if (standby) {
            ASSERT_NE(old, nullptr) << "it waits for the standby";
            EXPECT_EQ(old->SegmentState, TNQ_OUT_SEG_STATUS_REP_SENT);
            TNQ_ReleaseOutSeg(*TNQ_FindOutSegCbByKey(*lsp, OutSegOf(11, oldLabel).Key()), ctx);
        } else {
            EXPECT_EQ(old, nullptr);
        }
        EXPECT_EQ(lsp->outSegs.Size(), 1U);
        EXPECT_TRUE(g_heard.empty());
    }
}

// The old in-segment is gone by then, so the LSP would forward nothing: the manager hears of the failure.
TEST_F(RingLspUpdate, AnInSegmentThatCannotBeMadeFailsTheUpdate) {
    FailNextAllocation(MemClass::InSegment);
    TNQ_ProcessUpdSlsp(Update(5030, 4031), ctx);
    ASSERT_EQ(g_heard.size(), 1U);
    EXPECT_EQ(g_heard[0].ucMsgType, SlspNotifyType::Ignored);
    EXPECT_EQ(g_heard[0].RetCode, AnswerCode::Failed);
    EXPECT_TRUE(lsp->inSegs.Empty());
    EXPECT_EQ(ctx.lspc.counts.ringMissingInSegs, 1U);
}

}  // namespace
