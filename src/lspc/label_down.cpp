// An SR-TE LSP that TEM has reported down keeps its labels in the forwarding engines, so that traffic has
// somewhere to go, until the tunnel gets a new LSP or TEM adds this one again. Then it is removed here, without
// waiting for a standby, unless its delete from TEM already waits for the standby's answer.
//
// The master tells the standby of each LSP that it removes, with a release that wants no answer. The standby
// removes none on its own when the new LSP's backup comes: that backup never comes if the new LSP is released
// before it goes out, and a batch brings a down LSP beside LSPs that came before it went down.
#include "fes/feature_download.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "store/srte.h"
#include "tnq/log.h"

bool TNQ_IsLabelDownLsp(const TNQ_LSP_CB_S& lsp) {
    return lsp.SrteLabeStack && lsp.SrteLabeStack->IsLabelDown && lsp.LspState == TNQ_LSP_DOWN;
}

void TNQ_DelHistoryLabelDownLsp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.IsIpv6()) return;
    const Ipv4LspId& id = key.ipv4;
    const auto first = MakeLspKey(LspKeyType::P2p, key.tunnelId, 0, {id.egress, id.extTunnelId, id.sender, 0});
    for (TNQ_LSP_CB_S& lsp : ctx.lsps.byKey.From(first)) {
        if (!IsOfSameTunnel(lsp.key, key)) break;
        if (!TNQ_IsLabelDownLsp(lsp)) continue;
        // Its release is queued for the standby, which must find it when the release is packed; the
        // standby's answer finishes the delete.
        if (lsp.SrteLabeStack->IsWaitintSlaveDelRsp) {
            TNQ_INFO(ctx, "Wait the slave ack, no need to delete the srte lsp again.");
            continue;
        }
        TNQ_DelLabelDownLsp(lsp, ctx);
    }
}

void TNQ_DelLabelDownLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const Ipv4LspId id = lsp.key.Ipv4();
    TNQ_INFO(ctx, "Del label down lsp.(P2pExtID=%u, P2pTnnID=%u, P2pEgress=%u, P2pLspID=%u)", id.extTunnelId,
             lsp.key.tunnelId, id.egress, lsp.key.lspId);
    TNQ_ClearTnlLabelDownInfoWhenDelLsp(lsp, ctx);

    TNQ_SRTE_STACK_CB_S* stack = lsp.SrteLabeStack;
    if (!stack) {
        TNQ_ERROR(ctx, "In del srte lsp, the sr te lsp label stack is NULL.");
    } else if (TNQ_IsMaster(ctx)) {
        TNQ_DownloadToAllFESForSrTeLsp(*stack, FESI_OPER_DELETE, ctx);
        if (ctx.ha.BacksUpChanges()) TNQ_SendRBRelSrTeLspNoReply(lsp, TNQ_RB_REL_LSP_NO_REPLY, ctx);
    }
    TNQ_COR_KOT_DeleteSrLsp(lsp.key, ctx);

    if (stack) {
        TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *stack, ctx);
    } else {
        TNQ_ERROR(ctx, "Release NULL lsp SrTeLsp.");
    }
    TNQ_ReleaseXC(lsp, ctx);
}

void TNQ_ClearTnlLabelDownInfoWhenDelLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelNamedByLsp(lsp, ctx);
    if (!tunnel) return;
    TunnelLabelDownInfo& info = tunnel->LabelDownInfo;
    if (!info.IsLabelDown || (lsp.LspXcIndex != info.PriLspXcIndex && lsp.LspXcIndex != info.SecLspXcIndex)) return;
    info = {};
    TNQ_INFO(ctx, "The label down lsp is deleted, clear tunnel label down info.");
}
