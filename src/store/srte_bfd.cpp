// The one BFD status of an SR-TE tunnel's two LSPs, which the forwarding engines get with the tunnel's entry.
#include "fes/download.h"
#include "fes/send_entry.h"
#include "resource/tunnel_agent.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/log.h"

namespace {

FaultState StatusOfSlot(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx) {
    const bool primary = role == IF_TNQI_LSP_ROLE_PRIMARY;
    if (((primary ? tunnel.PriLspBfdMode : tunnel.SecLspBfdMode) & TNQ_BFD_MODE_SUBSCRIBE) == 0) {
        TNQ_INFO(ctx, primary ? "The pri lsp bfd is not config!" : "The sec lsp bfd is not config!");
        return FaultState::Up;
    }
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(primary ? tunnel.PriLspXcIndex : tunnel.SecLspXcIndex, ctx);
    if (!lsp) return FaultState::Up;
    if (lsp->GfdLspState != FaultState::Unknown) {
        TNQ_INFO(ctx, primary ? "The Pri LSP bfd states is %u." : "The sec LSP bfd states is %u.",
                 Raw(lsp->GfdLspState));
        return lsp->GfdLspState;
    }
    if (lsp->GfdLspSubState == TNQ_GFD_SUB_STATE_TIMEOUT) {
        TNQ_INFO(ctx, "The bfd session timeout.");
        return FaultState::Down;
    }
    TNQ_INFO(ctx, "The OldBfd4TeLspStatus is %u.", Raw(tunnel.Bfd4TeLspStatus));
    return tunnel.Bfd4TeLspStatus;
}

}  // namespace

FaultState TNQ_GetSrTeBfd4TeLspStatusWhenLspIsMain(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return StatusOfSlot(tunnel, IF_TNQI_LSP_ROLE_PRIMARY, ctx);
}

FaultState TNQ_GetSrTeBfd4TeLspStatusWhenLspIsBackup(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return StatusOfSlot(tunnel, IF_TNQI_LSP_ROLE_SECONDARY, ctx);
}

FaultState TNQ_GetSrTeBfd4TeLspStatus(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx) {
    if (role == IF_TNQI_LSP_ROLE_PRIMARY) return TNQ_GetSrTeBfd4TeLspStatusWhenLspIsMain(tunnel, ctx);
    if (role == IF_TNQI_LSP_ROLE_SECONDARY) return TNQ_GetSrTeBfd4TeLspStatusWhenLspIsBackup(tunnel, ctx);
    TNQ_ERROR(ctx, "The lsp role is wrong!");
    return FaultState::Unknown;
}

FaultState TNQ_GetAllSrTeLspBfdStatus(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "The LSP is not a segment routing LSP.");
        return FaultState::Up;
    }
    if (tunnel.PriLspXcIndex == 0 && tunnel.SecLspXcIndex == 0) return FaultState::Up;
    const auto carries = [&](uint32_t xcIndex, SlotRole role) {
        return xcIndex != 0 && TNQ_GetSrTeBfd4TeLspStatus(tunnel, role, ctx) != FaultState::Down;
    };
    const bool up = carries(tunnel.PriLspXcIndex, IF_TNQI_LSP_ROLE_PRIMARY) ||
                    carries(tunnel.SecLspXcIndex, IF_TNQI_LSP_ROLE_SECONDARY);
    return up ? FaultState::Up : FaultState::Down;
}

void TNQ_ProcessSrTeBfdUpOrDownFreshFes(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_SRTE)) {
        TNQ_INFO(ctx, "The LSP is not a segment routing LSP.");
        return;
    }
    const Ipv4LspId id = lsp.key.Ipv4();
    TNQ_INFO(
        ctx,
        "TNQ_DEBUG TNQ Process SrTe Bfd Up or Down.(uiLspXcIndex=%u, uiTunnP2pExtID=%u, usTunnP2pTnnID=%u, uiTunnP2pEgress=%u)",
        lsp.LspXcIndex, id.extTunnelId, lsp.key.tunnelId, id.egress);
    TNQ_TUNNEL_CB_S* tunnel =
        lsp.key.IsIpv6() ? TNQ_FindTnnlCbByLspKey(lsp.key, ctx)
                         : TNQ_GetTunnelCBByTnlKey(
                               MakeTunnelKey(TunnelKeyType::P2p, id.egress, lsp.key.tunnelId, id.extTunnelId), ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "get TunnelCb failed");
        return;
    }
    TNQ_INFO(ctx, "SR TE Lsp bfd status is change,fresh Fes 38 teFlag1! Now the bfd status is %u.",
             Raw(TNQ_GetAllSrTeLspBfdStatus(*tunnel, ctx)));
    TNQ_DownloadToAllFESForTnnl(*tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
    TNQ_INFO(ctx, "SR TE Lsp bfd status is change, notify tnlm!");
    TNQ_ReliableSendTnlmUpdateTnl(*tunnel, ctx);
}
