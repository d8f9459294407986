// An LSP has come up or gone down. Besides its subscribers, that concerns CRC detection, the tunnel agent
// if the LSP is the first or last of a P2MP tunnel that ends here, and the tunnel that runs the other way.
#include "fes/download.h"
#include "liveness/crc.h"
#include "lspc/gmpls.h"
#include "lspc/lsp_control.h"
#include "resource/tunnel_agent.h"
#include "store/session.h"
#include "store/tunnel.h"
#include "tnlc/gmpls.h"
#include "tnq/log.h"

namespace {

bool AnotherLspOfTunnelIsUp(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    const auto first = MakeLspKey(key.type, key.tunnelId, 0, {key.ipv4.egress, key.ipv4.extTunnelId, 0, 0});
    for (const TNQ_LSP_CB_S& other : ctx.lsps.byKey.From(first)) {
        if (other.key.type != key.type || !IsOfSameTunnel(other.key, key)) break;
        if (&other != &lsp && other.LspState == TNQ_LSP_UP) return true;
    }
    return false;
}

// A CRC-aware LSP that goes down gives up its awareness, so that its session goes. Its client still asks for it,
// as when RSVP moves the LSP to a new path and the old out-segment goes before the new one is up, and says nothing
// more: the awareness comes back with the LSP, as a new master, which knows only what was asked, would give it.
void FollowWithCrc(TNQ_LSP_CB_S& lsp, LspStateChange change, TNQ_LOCAL_S& ctx) {
    if (change == LspStateChange::WentUp && lsp.CrcAwaitsUp) lsp.LspSupportCrc = TNQ_LSP_SUPPORTS_CRC;
    lsp.CrcAwaitsUp = false;
    if (lsp.LspSupportCrc != TNQ_LSP_SUPPORTS_CRC) return;
    CrcLspChange crcChange = CrcLspChange::None;
    if (change == LspStateChange::WentUp) crcChange = CrcLspChange::Starts;
    if (change == LspStateChange::WentDown) {
        crcChange = CrcLspChange::Stops;
        lsp.LspSupportCrc = 0;
        lsp.CrcAwaitsUp = true;
    }
    TNQ_INFO(ctx, "TNQ recv update crc msg,[uiLspXcIndex = 0x%x, ucCrcLspChange = 0x%x]", lsp.LspXcIndex,
             Raw(crcChange));
    TNQ_ProCrcLspChange(lsp, crcChange, ctx);
}

// A transit LSP that goes down may have been a bud, so it withdraws the tunnel too.
void TNQ_ProcLspChangeForSessionCb(TNQ_LSP_CB_S& lsp, LspStateChange change, TNQ_LOCAL_S& ctx) {
    const bool endsHere = lsp.LsrRole == NodeRole::Egress || lsp.LsrRole == NodeRole::Bud;
    if (lsp.key.type != LspKeyType::P2mp || (!endsHere && lsp.LsrRole != NodeRole::Transit)) return;

    if (change == LspStateChange::WentDown) return TNQ_ProcLspChangeDownForEgressSession(lsp, ctx);
    if (change == LspStateChange::WentUp && endsHere) return TNQ_ProcLspChangeUpForEgressSesion(lsp, ctx);
    TNQ_INFO(ctx, "Unknown lsp change %u when process lsp state change for egress tunnel state.", Raw(change));
}

void TNQ_ProcRvsAssociationForLspChange(const TNQ_LSP_CB_S& lsp, LspStateChange change, TNQ_LOCAL_S& ctx) {
    if (lsp.LsrRole != NodeRole::Egress) return TNQ_INFO(ctx, "Non-egress LSP no need download reverse association.");

    const TNQ_REVERSE_ASSOC_NODE_S* association = ctx.lsps.reverseAssociations.Find(lsp.key);
    if (!association) return TNQ_INFO(ctx, "Not found reverse association node, no need downloading.");
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(association->FTunnelId, ctx);
    if (!tunnel) return TNQ_INFO(ctx, "Not found tunnel associated with this lsp, no need downloading.");

    if (change == LspStateChange::None) return TNQ_ERROR(ctx, "Unkown LSP change state.");
    const FESI_OPER_E operation = change == LspStateChange::WentUp ? FESI_OPER_UPDATE : FESI_OPER_DELETE;
    TNQ_DownloadReverseAssocToFES(lsp.key, *tunnel, operation, ctx);
}

void TNQ_ProcLspChangeForAutoPriTnl(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelNamedByLsp(lsp, ctx);
    if (tunnel && tunnel->Is(TNQ_TNNL_TYPE_AUTO_PRIMARY) && tunnel->PriLspXcIndex == lsp.LspXcIndex) {
        TNQ_ProcLspChangeByRole(*tunnel, IF_TNQI_LSP_ROLE_PRIMARY, ctx);
    }
}

}  // namespace

void TNQ_RefreshAndAnnounceLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.LspType == TNQ_LSP_TYPE_GMPLS) {
        const LspStatus before = lsp.LspState;
        TNQ_UpdateGmplsLspState(lsp, ctx);
        if (lsp.LspState != before) TNQ_FollowGmplsWorkingLspState(lsp, ctx);
        return;
    }
    const LspStateChange change = TNQ_RefreshLspState(lsp, ctx);
    if (change != LspStateChange::None) TNQ_ProcLspStateChange(lsp, change, ctx);
}

void TNQ_ProcLspStateChange(TNQ_LSP_CB_S& lsp, LspStateChange change, TNQ_LOCAL_S& ctx) {
    TNQ_ProcLspChangeByProtKey(lsp, ctx);
    FollowWithCrc(lsp, change, ctx);
    TNQ_ProcLspChangeForSessionCb(lsp, change, ctx);
    TNQ_ProcRvsAssociationForLspChange(lsp, change, ctx);
    TNQ_ProcLspChangeForAutoPriTnl(lsp, ctx);
}

void TNQ_ProcLspChangeUpForEgressSesion(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    if (AnotherLspOfTunnelIsUp(lsp, ctx)) {
        return TNQ_INFO(ctx,
                        "Do not to Send p2mp egress tunnel to TNLM by lsp[SendAddr=%x, extid=%x, tunnelid=%u, lspid=%u",
                        key.ipv4.sender, key.ipv4.extTunnelId, key.tunnelId, key.lspId);
    }
    if (TNQ_GetSessionCbByLspKey(key, ctx)) TNQ_ReliableSendTnlmDownloadTnlByLsp(lsp, TnlmDownload::Update, ctx);
}

void TNQ_ProcLspChangeDownForEgressSession(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!AnotherLspOfTunnelIsUp(lsp, ctx)) TNQ_ReliableSendTnlmDownloadTnlByLsp(lsp, TnlmDownload::Delete, ctx);
}
