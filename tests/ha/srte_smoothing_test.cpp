// TEM's re-sent SR-TE LSPs: a stack that TEM confirms stays as it is, one that differs is rebuilt.
#include "ha/feature_smoothing.h"
#include "store/srte.h"
#include "tests/ha/backup_test.h"

namespace {

// Carries a message of TEM's in a form that one expression can build. The base is
// value-initialised, so each field not set here is zero, and `flags` decides which parts count as
// present.
struct SmoothedLsp : TNQ_COMMON_LSP_MSG_S {
    SmoothedLsp(const TNQ_LSP_KEY_S& key, std::vector<SrTeLabel> labels, uint32_t flags = TNQ_TLV_FLAG_LABEL_STACK)
        : TNQ_COMMON_LSP_MSG_S{} {
        stLspKey = key;
        usLspKind = TNQ_LSP_TYPE_SRTE;
        uiPresentFlags = flags;
        // The count is the number asked for, while the copy stops at TNQ_MAX_SRTE_LABELS. A case
        // can thus announce more labels than the array holds without writing past it.
        stSrTeLabelStack.ucLabelNum = static_cast<uint8_t>(labels.size());
        std::copy_n(labels.begin(), std::min(labels.size(), TNQ_MAX_SRTE_LABELS), stSrTeLabelStack.labels.begin());
    }
};

class SrTeSmoothing : public BackupTest {
protected:
    // The members are initialised in the order of their declaration, so tunnel 7 exists before the
    // LSP of its key is added.
    SrTeSmoothing() : tunnel(AddTunnel(7)), lsp(AddLsp(P2pKeyOf(7), NodeRole::Ingress)) {
        lsp.LspType = TNQ_LSP_TYPE_SRTE;
        auto* stack = TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
        stack->lsp = &lsp;
        stack->LabelNum = 2;
        stack->labels[0] = {16001, 1};
        stack->labels[1] = {16002, 1};
        stack->Flag = TNQ_STACK_OF_LSP;
        EXPECT_EQ(TNQ_AllocOutsegIndex(stack->LabelStackIndex, IndexMode::Fresh, ctx), TNQ_INDEX_OK);
        TNQ_AttachSrTeLspStack(lsp, *stack, ctx);
    }
    TNQ_TUNNEL_CB_S& tunnel;
    TNQ_LSP_CB_S& lsp;
};

TEST_F(SrTeSmoothing, AConfirmedStackStaysAndADifferentOneIsRebuilt) {
    // Both the address and the index are kept, because a rebuild with equal labels would pass a
    // comparison of the labels alone.
    const TNQ_SRTE_STACK_CB_S* held = lsp.SrteLabeStack;
    const uint32_t index = held->LabelStackIndex;
    TNQ_ProcSmoothSrTeLspXc(SmoothedLsp(lsp.key, {{16001, 1}, {16002, 1}}), ctx);
    EXPECT_EQ(lsp.SrteLabeStack, held);
    EXPECT_EQ(lsp.SrteLabeStack->LabelStackIndex, index);

    // One label differs: a new stack, which gets a new index since the record has an out-segment.
    ASSERT_EQ(
        TNQ_ProcSmoothSrTeLspXcForUpdate(
            SmoothedLsp(lsp.key, {{16001, 1}, {16003, 1}}, TNQ_TLV_FLAG_LABEL_STACK | TNQ_TLV_FLAG_OUT_SEG), lsp, ctx),
        TNQ_OK);
    // The earlier `held` may point to a released stack by now, so the new one is judged by its
    // contents and `held` is set again before its next use.
    ASSERT_NE(lsp.SrteLabeStack, nullptr);
    EXPECT_EQ(lsp.SrteLabeStack->Labels().back(), (SrTeLabel{16003, 1}));
    EXPECT_NE(lsp.SrteLabeStack->LabelStackIndex, 0u);
    EXPECT_EQ(lsp.SrteLabeStack->Flag, TNQ_STACK_OF_LSP);

    // No labels keep the stack; twelve leave the LSP without one.
    held = lsp.SrteLabeStack;
    EXPECT_EQ(TNQ_ProcSmoothSrTeLspXcForUpdate(SmoothedLsp(lsp.key, {}), lsp, ctx), TNQ_OK);
    EXPECT_EQ(lsp.SrteLabeStack, held);
    EXPECT_EQ(TNQ_ProcSmoothSrTeLspXcForUpdate(SmoothedLsp(lsp.key, std::vector<SrTeLabel>(12, {16001, 1})), lsp, ctx),
              TNQ_ERR_FAILED);
    EXPECT_EQ(lsp.SrteLabeStack, nullptr);
}

TEST_F(SrTeSmoothing, AnLspOfAKeyWithoutATunnelIsLeftAlone) {
    const TNQ_SRTE_STACK_CB_S* held = lsp.SrteLabeStack;
    TNQ_LSP_KEY_S key = lsp.key;
    // The key differs from that of the held LSP in its type alone, and the second message names
    // tunnel 8, which the fixture never adds. Neither may change the stack or create an LSP.
    key.type = LspKeyType::StaticCr;
    TNQ_ProcSmoothSrTeLspXc(SmoothedLsp(key, {{16009, 1}}), ctx);
    TNQ_ProcSmoothSrTeLspXc(SmoothedLsp(P2pKeyOf(8), {{16009, 1}}), ctx);
    EXPECT_EQ(lsp.SrteLabeStack, held);
    EXPECT_EQ(ctx.lsps.byKey.Size(), 1u);
}

}  // namespace
