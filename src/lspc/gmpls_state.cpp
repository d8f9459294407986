// Whether a GMPLS LSP is up: only the presence of the segments that its role needs counts, in both
// directions, not their labels or the state of their machines.
#include "lspc/gmpls.h"
#include "store/counters.h"
#include "tnq/log.h"

LspStatus TNQ_CalcGmplsLspState(const TNQ_LSP_CB_S& lsp, bool forwardIn, bool forwardOut, bool reverseIn,
                                bool reverseOut) {
    switch (lsp.LsrRole) {
        case NodeRole::Ingress: return forwardOut && reverseIn ? TNQ_LSP_UP : TNQ_LSP_DOWN;
        case NodeRole::Egress: return forwardIn && reverseOut ? TNQ_LSP_UP : TNQ_LSP_DOWN;
        case NodeRole::Transit: return forwardIn && forwardOut && reverseIn && reverseOut ? TNQ_LSP_UP : TNQ_LSP_DOWN;
        default: return TNQ_LSP_DOWN;
    }
}

void TNQ_UpdateGmplsLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    bool forwardIn = false;
    bool reverseIn = false;
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) (inSeg.RvsFlag ? reverseIn : forwardIn) = true;
    bool forwardOut = false;
    bool reverseOut = false;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) (outSeg.RvsFlag ? reverseOut : forwardOut) = true;

    const LspStatus state = TNQ_CalcGmplsLspState(lsp, forwardIn, forwardOut, reverseIn, reverseOut);
    TNQ_INFO(ctx, "Gmpls lsp state change.(oldState=%u, newState=%u).", lsp.LspState, state);
    const LspStatus before = std::exchange(lsp.LspState, state);
    TNQ_FollowGmplsLspState(lsp, before, ctx);
    TNQ_RecountLspForDisplays(lsp, ctx);
}
