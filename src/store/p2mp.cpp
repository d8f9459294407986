// P2MP LSPs and tunnels in the store. A P2MP LSP has many segments, and is up while any branch is.
#include "store/p2mp.h"

#include "tnq/log.h"

// Derives the state of a P2MP LSP from its segments, and looks such an LSP up by its tunnel. The
// refresh picks the side or sides that the node's role depends on, asks the scan of each and
// stores the answer in the LSP, so it has to run again after a segment changes state.
LspStatus TNQ_GetP2mpInSegmentsState(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (inSeg.LabelState == TNQ_INSEG_STATUS_READY) return TNQ_LSP_UP;
    }
    return TNQ_LSP_DOWN;
}

LspStatus TNQ_GetP2mpOutSegmentsState(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) {
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.SegmentState == TNQ_OUT_SEG_STATUS_UP) return TNQ_LSP_UP;
    }
    return TNQ_LSP_DOWN;
}

LspStatus TNQ_RefreshLspStateForP2mp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    switch (lsp.LsrRole) {
        case NodeRole::Egress: lsp.LspState = TNQ_GetP2mpInSegmentsState(lsp, ctx); break;
        case NodeRole::Ingress: lsp.LspState = TNQ_GetP2mpOutSegmentsState(lsp, ctx); break;
        // Here both sides count: with a ready in-segment but no out-segment up, the LSP is down.
        case NodeRole::Transit:
        case NodeRole::Bud:
            lsp.LspState = TNQ_GetP2mpInSegmentsState(lsp, ctx) == TNQ_LSP_UP ? TNQ_GetP2mpOutSegmentsState(lsp, ctx)
                                                                              : TNQ_LSP_DOWN;
            break;
        default: TNQ_REPORT_FAULT();
    }
    return lsp.LspState;
}

TNQ_LSP_CB_S* TNQ_GetLspCbByP2mpTnnlKey(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto [p2mpId, extTunnelId] = key.ipv4;
    const TNQ_LSP_KEY_S lowest = MakeLspKey(LspKeyType::P2mp, key.tunnelId, 0, {p2mpId, extTunnelId, 0, 0});
    // The key has LSP id 0, so this gives the tunnel's first LSP or, if it has none, whatever
    // follows in the tree; hence the check of type and tunnel below.
    TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.FindOrNext(lowest);
    if (lsp && lsp->key.type == LspKeyType::P2mp && IsOfSameTunnel(lsp->key, lowest)) return lsp;
    TNQ_INFO(ctx, "cann't find the TunnelCb, the p2mp lsp key:\r\n[P2mpExtID = 0x%x, P2mpTnnID = 0x%x, P2mpID = 0x%x]",
             extTunnelId, key.tunnelId, p2mpId);
    return nullptr;
}

void TNQ_SlaveRefreshP2mpBfdInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S&) {
    // An image without the flag leaves the tunnel's BFD information as it was.
    if (image.Has(TNQ_TNNL_FLAG_P2MP_BFD_INFO)) tunnel.P2mpBfdInfo = image.P2mpBfdInfo;
}
