// A static LSP asks for a configured label, so its old and its new segments compete for the same one.
// These checks find out whether a label is already held, or is still on its way back by the standby.
#include "client/feature_codec.h"
#include "lspc/fsm_step.h"
#include "lspc/static_lsp.h"

namespace {

bool HasInSegAwaitingStandby(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        TNQ_INFO(ctx,
                 "Proc Check InSeg Is Releasing By Slave:[IlmID = 0x%x][LspXcIndex = 0x%x][LabelState = %u]"
                 "[uiInIfIndex = %d][stPrevHopAddr = 0x%x][uiInLabel = %d]",
                 inSeg.InSegIndex, lsp.LspXcIndex, inSeg.LabelState, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr,
                 inSeg.key.InLabel);
        if (inSeg.LabelState == TNQ_INSEG_STATUS_REP_SENT) return true;
    }
    return false;
}

// A label handed on can be handed on once. When the one that took it over is on its way out too, and gives the
// label back to the agent, whatever the first one handed on goes with it.
bool IsLabelOnItsWayBack(const TNQ_LSP_CB_S& lsp, uint32_t inLabel) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (inSeg.key.InLabel == inLabel && inSeg.LabelState == TNQ_INSEG_STATUS_REP_SENT && !inSeg.NoNeedRelLabel)
            return true;
    }
    return false;
}

}  // namespace

bool TNQ_ProcCheckIsNeedApplyLabel(const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEGMENT_CB_S& asking, uint32_t inLabel,
                                   LabelInput& input, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsStaticlsp(lsp)) return true;

    const bool givenBack = IsLabelOnItsWayBack(lsp, inLabel);
    uint32_t claims = 0;
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        TNQ_INFO(ctx,
                 "Proc check is need apply label, [IlmID = 0x%x][LspXcIndex = 0x%x][NoNeedRelLabel = %u]"
                 "[uiInIfIndex = %d][stPrevHopAddr = 0x%x][inLabel = %d]",
                 inSeg.InSegIndex, lsp.LspXcIndex, inSeg.NoNeedRelLabel, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr,
                 inSeg.key.InLabel);
        if (inSeg.key.InLabel != inLabel) continue;
        // One that waits for the standby to confirm its release is on its way out. When it hands its label on,
        // the label stays applied as for a ready one; otherwise it claims the label no more, and the new one
        // asks for it once that release is through.
        const bool leaving = inSeg.LabelState == TNQ_INSEG_STATUS_REP_SENT;
        if (leaving && (!inSeg.NoNeedRelLabel || givenBack)) continue;
        if (inSeg.LabelState == TNQ_INSEG_STATUS_READY || leaving) {
            TNQ_INFO(ctx, "Not need apply label!");
            return false;
        }
        // Another one that has neither asked for the label nor holds it claims nothing: one made for a
        // request that was turned away while the standby still released, and kept for the next one, stays
        // so when the configuration moves the LSP to another in-interface before that request comes.
        // Counted, it would refuse the label to the in-segment that replaces it, and that one in turn to the
        // next, so the LSP would never come up again.
        if (&inSeg != &asking && inSeg.LabelState == TNQ_INSEG_STATUS_INIT) continue;
        ++claims;
    }
    if (claims > 1) {
        input = TNQ_LABEL_INPUT_LABEL_FAIL;
        return false;
    }
    TNQ_INFO(ctx, "Need apply label!");
    return true;
}

bool TNQ_ProcCheckInsegIsReleasingBySlave(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsStaticlsp(lsp)) return false;
    const bool releasing = HasInSegAwaitingStandby(lsp, ctx);
    TNQ_INFO(ctx, "%s", releasing ? "Wait for backup release!" : "No need wait for backup release!");
    return releasing;
}

bool TNQ_ProcCheckOutsegIsReleasingBySlave(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsStaticlsp(lsp)) return false;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        TNQ_INFO(ctx,
                 "Proc Check OutSeg Is Releasing By Slave:[NHLFEID = 0x%x][LspXcIndex = 0x%x][BwState = %u]"
                 "[uiOutIfIndex = %d][stNextHopAddr = 0x%x][OutLabel = %d]",
                 outSeg.OutSegIndex, lsp.LspXcIndex, outSeg.BwState, outSeg.key.OutIfIndex, outSeg.key.NextHopAddr,
                 outSeg.key.OutLabel);
        if (outSeg.SegmentState == TNQ_OUT_SEG_STATUS_REP_SENT) return true;
    }
    return false;
}

void TNQ_CheckAndRecordInsegIsReleasingBySlave(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (HasInSegAwaitingStandby(lsp, ctx)) {
        return TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState, "Insegment proc in wrong state.");
    }
    TNQ_INFO(ctx, "Need apply label!");
}

void TNQ_ResumeDeferredStaticLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsStaticlsp(lsp) || !lsp.ResetFlag) return;
    TNQ_INFO(ctx, "[PTN-RING]lspcb flag is true, reset up lsp,lspindex is %u", lsp.LspXcIndex);
    lsp.ResetFlag = false;
    TNQ_RspSlspmLspMsgWithResetLsp(lsp, ctx);
}
