// The release of a GMPLS LSP. One record names the segments of either direction or both; a segment goes
// when its direction's part is named and its interface and hop match, whatever its label. Every segment
// of the LSP is offered, so that none that matches is left behind; the LSP goes at the end, when empty.
#include "frame/key_text.h"
#include "lspc/gmpls.h"
#include "lspc/lsp_control.h"
#include "tnq/log.h"

bool TNQ_GMPLS_DelOutSegMent(const TNQ_REL_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEG_KEY_S& key = outSeg.key;
    if (outSeg.lsp) {
        TNQ_INFO(ctx,
                 "RSVP->TNQ release lsp, [NhlfeID = 0x%x][LspXcIndex = 0x%x] [OutLable = 0x%x] [NextHop=0x%x] "
                 "[OutIfIndex=0x%x] [RvsFlag=0x%x]",
                 outSeg.OutSegIndex, outSeg.lsp->LspXcIndex, key.OutLabel, key.NextHopAddr, key.OutIfIndex,
                 outSeg.RvsFlag);
    }
    const OutSegRequest& named = outSeg.RvsFlag ? request.reverseOut : request.stRelOutSeg;
    const ReleasePart part = outSeg.RvsFlag ? TNQ_REL_FLAG_RVS_OUT_SEG : TNQ_REL_FLAG_OUT_SEG;
    if (!request.Has(part) || key.NextHopAddr != named.stNextHop || key.OutIfIndex != named.uiOutIfIndex) return false;
    TNQ_ProcRelOutseg(outSeg, ctx);
    return true;
}

bool TNQ_GMPLS_DelInSegMent(const TNQ_REL_LSP_MSG_S& request, TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEG_KEY_S& key = inSeg.key;
    TNQ_INFO(ctx, "TNQ recv release xc msg:[uiInIfIndex=0x%x, stPrevHop=0x%x, uiInLabel = 0x%x, ucRvsFlag = 0x%x]",
             key.InIfIndex, key.PrevHopAddr, key.InLabel, inSeg.RvsFlag);
    const InSegRequest& named = inSeg.RvsFlag ? request.reverseIn : request.stRelInSeg;
    const ReleasePart part = inSeg.RvsFlag ? TNQ_REL_FLAG_RVS_IN_SEG : TNQ_REL_FLAG_IN_SEG;
    if (!request.Has(part) || key.PrevHopAddr != named.stPrevHopAddr || key.InIfIndex != named.uiInIfIndex) {
        return false;
    }
    TNQ_ProcRelInseg(inSeg, ctx);
    return true;
}

bool TNQ_GMPLS_DelSegmentInfo(const TNQ_REL_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    bool released = false;
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) released |= TNQ_GMPLS_DelOutSegMent(request, outSeg, ctx);
    for (TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) released |= TNQ_GMPLS_DelInSegMent(request, inSeg, ctx);
    if (released) return true;
    TNQ_ERROR(ctx, "Corresponding segment cb not found.");
    ++ctx.lspc.counts.releasesOfNothing;
    return false;
}

Result TNQ_ProcRelGmplsLspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.stRelOutSeg;
    const InSegRequest& in = request.stRelInSeg;
    const OutSegRequest& reverseOut = request.reverseOut;
    const InSegRequest& reverseIn = request.reverseIn;
    TNQ_INFO(ctx,
             "TNQ recv release xc msg(%s),[uiOutIfIndex=0x%x, stNextHop=0x%x, uiOutLabel = 0x%x][uiInIfIndex=0x%x, "
             "stPrevHop=0x%x, uiInLabel = 0x%x]Rvs [uiOutIfIndex=0x%x, stNextHop=0x%x, uiOutLabel = 0x%x]"
             "[uiInIfIndex=0x%x, stPrevHop=0x%x, uiInLabel = 0x%x], [ucReleaseFlag = 0x%x]",
             LspKeyText(request.stLspKey).c_str(), out.uiOutIfIndex, out.stNextHop, out.uiOutLabel, in.uiInIfIndex,
             in.stPrevHopAddr, in.uiInLabel, reverseOut.uiOutIfIndex, reverseOut.stNextHop, reverseOut.uiOutLabel,
             reverseIn.uiInIfIndex, reverseIn.stPrevHopAddr, reverseIn.uiInLabel, request.ucReleaseFlag);

    TNQ_LSP_CB_S* lsp = TNQ_FindReleasedLsp(request, ctx);
    if (!lsp) return TNQ_OK;
    // A GMPLS LSP holds no bandwidth of its own to give back.
    TNQ_EXPECT(!request.Has(TNQ_REL_FLAG_BW_ONLY));

    const auto tracked = ctx.lsps.byXcIndex.Track(*lsp);
    TNQ_GMPLS_DelSegmentInfo(request, *lsp, ctx);
    TNQ_ReleaseXcIfEmpty(tracked.Get(), ctx);
    return TNQ_OK;
}
