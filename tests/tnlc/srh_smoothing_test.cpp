// TEM's SRv6 LSPs as it re-sends them when it smooths.
#include "fes/pack.h"
#include "tests/fes/engine_test.h"
#include "tnlc/tunnel_control.h"
#include "tnq/memory.h"

namespace {

// Checks how a re-sent SRv6 LSP is handled when its SID stack equals the stored one, differs from
// it, or has no stored LSP. The fixture holds a request with two SIDs and sets TEM's smoothing
// number to 5, while AddSrhLsp builds a matching stored LSP by hand. An LSP counts as confirmed
// once its SmoothVerNum is 5.
constexpr Srv6Sid kFirst{{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1};
constexpr Srv6Sid kSecond{{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 2};

class SrhSmoothing : public EngineTest {
protected:
    SrhSmoothing() {
        ctx.peers.tem.uiSmoothNum = 5;
        request.uiPresentFlags = TNQ_TLV_FLAG_SID_STACK;
        request.stSidStack.ucSidNum = 2;
        request.stSidStack.sids = {kFirst, kSecond};
    }

    TNQ_LSP_CB_S& AddSrhLsp() {
        auto& lsp = AddLsp(key, NodeRole::Ingress);
        lsp.LspType = TNQ_LSP_TYPE_SRH;
        auto& stack = Made(TNQ_New<TNQ_SRH_SID_STACK_S>(MemClass::OutSegment, ctx));
        TNQ_AllocOutsegIndex(stack.SIDStackIndex, IndexMode::Fresh, ctx);
        // This overwrites the whole structure, so the index allocated just above is passed back in
        // and the SIDs are set afterwards.
        stack = {stack.SIDStackIndex, &lsp, nullptr, 2, TNQ_STACK_OF_LSP};
        stack.sids = {kFirst, kSecond};
        lsp.Ipv6SIDLsp = &stack;
        return lsp;
    }

    uint32_t Queued() const { return QWIXT_GetInstanceInfo(fes.channel).queuedEntries; }

    // Must be declared before the request, whose initializer reads it.
    const TNQ_LSP_KEY_S key = LspKeyOf(LspKeyType::Srh, 7);
    LspRequest request{key, NodeRole::Ingress};
};

TEST_F(SrhSmoothing, AnLspWhoseStackIsUnchangedIsOnlyConfirmed) {
    TNQ_LSP_CB_S& lsp = AddSrhLsp();
    // Taken after the LSP is built, so entries queued by the setup do not count.
    const uint32_t queued = Queued();
    EXPECT_EQ(TNQ_ProcSmoothSrhLsp(request, ctx), TNQ_OK);
    EXPECT_EQ(lsp.SmoothVerNum, 5U);
    EXPECT_EQ(Queued(), queued) << "nothing for the engines";
    EXPECT_EQ(lsp.Ipv6SIDLsp->SIDNum, 2U);
}

TEST_F(SrhSmoothing, AnLspWhoseStackDiffersIsConfirmedWhateverBecomesOfItsStack) {
    TNQ_LSP_CB_S& lsp = AddSrhLsp();
    request.stSidStack.ucSidNum = 3;
    // The stored stack has two SIDs and this one three. The handler's result is left unchecked.
    request.stSidStack.sids[2] = kFirst;
    TNQ_ProcSmoothSrhLsp(request, ctx);
    EXPECT_EQ(lsp.SmoothVerNum, 5U);
}

TEST_F(SrhSmoothing, AnLspWithoutItsTunnelIsNotMade) {
    EXPECT_EQ(TNQ_ProcSmoothSrhLsp(request, ctx), TNQ_ERR_FAILED);
    EXPECT_TRUE(ctx.lsps.ipv6ByKey.Empty());
}

}  // namespace
