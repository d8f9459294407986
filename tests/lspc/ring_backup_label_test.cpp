// The backup label of a static LSP that enters a ring: asked of the label agent as exactly that label,
// taken with its forwarding entry when granted, and given straight back when nobody here holds it any more.
#include "lspc/static_lsp.h"
#include "store/lsp.h"
#include "store/out_segment.h"
#include "tests/support/component_test.h"

namespace {

constexpr uint32_t kBackupLabel = 7000;

class RingBackupLabel : public WorkingComponentTest {
protected:
    RingBackupLabel() {
        request.stLspKey = MakeStaticCrLspKey(5);
        request.usLspKind = Raw(request.stLspKey.type);
        request.ucLsrRole = NodeRole::Ingress;
        request.uiPresentFlags = TNQ_TLV_FLAG_OUT_SEG | TNQ_TLV_FLAG_RING_INFO;
        request.out = {.uiOutIfIndex = 5, .stNextHop = 0x0A000002, .uiOutLabel = 100, .uiMtu = 1500};
        request.ring = {.EnterRingId = 1, .EnterSinkNodeId = 3, .EnterRingDirect = 1, .BackupLabel = kBackupLabel};
        lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
        if (!lsp || !TNQ_CreateOutSegCb(request.out, {}, *lsp, IndexMode::Fresh, ctx))
            throw std::runtime_error("store");
        TNQ_ProcUpdateEnterRingInfo(request, *lsp, ctx);
    }

    TNQ_COMMON_LSP_MSG_S request{};
    TNQ_LSP_CB_S* lsp = nullptr;
};

TEST_F(RingBackupLabel, AGrantedLabelIsTakenWithItsEntryUnderAnIndexOfItsOwn) {
    ASSERT_NE(lsp->BackupLabelLspXcIndex, 0U);
    EXPECT_NE(lsp->BackupLabelLspXcIndex, lsp->LspXcIndex);
    TNQ_ProcessSendAllocSpecifyRingBackupLabelMsg(request, kBackupLabel, ctx);
    EXPECT_EQ(lsp->RingInfo->BackupLabelState, RingBackupLabelState::Requested);
    Settle();
    EXPECT_EQ(lsp->RingInfo->BackupLabelState, RingBackupLabelState::Granted);
    EXPECT_TRUE(labelAgent.Holds(kBackupLabel));
    const std::vector<fesi::Ilm> ilms = engine.tables.IlmsOfLabel(kBackupLabel);
    ASSERT_EQ(ilms.size(), 1U);
    EXPECT_EQ(Raw(ilms[0].lspXcIndex), lsp->BackupLabelLspXcIndex);

    // A new label withdraws the old one from the engines and from the agent.
    request.ring.BackupLabel = kBackupLabel + 1;
    TNQ_ProcUpdateEnterRingInfo(request, *lsp, ctx);
    Settle();
    EXPECT_EQ(lsp->RingInfo->BackupLabelState, RingBackupLabelState::None);
    EXPECT_FALSE(labelAgent.Holds(kBackupLabel));
    EXPECT_THAT(engine.tables.IlmsOfLabel(kBackupLabel), testing::IsEmpty());
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

TEST_F(RingBackupLabel, AGrantForAnOutSegmentThatHasGoneGoesBackToTheAgent) {
    TNQ_ProcessSendAllocSpecifyRingBackupLabelMsg(request, kBackupLabel, ctx);
    TNQ_ReleaseOutSeg(*lsp->outSegs.First(), ctx);
    Settle();
    EXPECT_EQ(labelAgent.frees, 1U);
    EXPECT_FALSE(labelAgent.Holds(kBackupLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_THAT(engine.tables.IlmsOfLabel(kBackupLabel), testing::IsEmpty());
}

}  // namespace
