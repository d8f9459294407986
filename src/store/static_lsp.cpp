// Which tunnel carries a static LSP. Its key does not say, as the key of a signalled LSP does.
#include "store/static_lsp.h"

#include "slspm/alarm.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/memory.h"

// Keeps, for each static LSP, a node with the name id of the tunnel that carries it, and finds
// tunnels through these nodes. A node holds ids and no pointers, so the way to the tunnel leads on
// through byStId and may end in null when no tunnel has that name. Adding renames an existing node
// in place, which keeps one node per LSP; unbinding drops the node unless the tunnel it names
// still claims the LSP. The job functions at the end only set a cursor to the first entry, and
// leave it alone when there is none.
void TNQ_AddSlspNode(uint32_t lspNameId, uint32_t tnlNameId, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSP_NODE_S* old = ctx.tunnels.slspNodes.Find(lspNameId)) {
        if (old->uiTnlNameId == tnlNameId) return;
        TNQ_INFO(ctx, "TNQ Add Slsp Node delete old node(lspNameId = 0x%x, tnlNameId = 0x%x)", lspNameId,
                 old->uiTnlNameId);
        old->uiTnlNameId = tnlNameId;
        return;
    }
    auto* node = TNQ_New<TNQ_SLSP_NODE_S>(MemClass::StaticLsp, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Failed alloc slsp node(lspNameId = 0x%x, tnlNameId = 0x%x)", lspNameId, tnlNameId);
        return;
    }
    node->uiLspNameId = lspNameId;
    node->uiTnlNameId = tnlNameId;
    ctx.tunnels.slspNodes.Insert(*node);
}

void TNQ_DelSlspNode(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSP_NODE_S* node = ctx.tunnels.slspNodes.Find(lspNameId);
    if (!node) return;
    ctx.tunnels.slspNodes.Erase(*node);
    TNQ_Delete(node);
}

void TNQ_UnbindStaticLsp(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // Cleared first, so that this tunnel no longer counts as carrier below. If node 30 names this
    // tunnel, the carrier found now has 0 instead of 30, and the node goes. If the node already
    // names another tunnel whose PriSLspNameId is 30, it stays.
    const uint32_t lspNameId = std::exchange(tunnel.PriSLspNameId, 0);
    const TNQ_SLSP_NODE_S* node = lspNameId != 0 ? ctx.tunnels.slspNodes.Find(lspNameId) : nullptr;
    if (!node) return;
    // When an LSP moves, its new tunnel may be updated before the old one, and would not make the node again.
    const TNQ_TUNNEL_CB_S* carrier = ctx.tunnels.byStId.Find(node->uiTnlNameId);
    if (!carrier || carrier->PriSLspNameId != lspNameId) TNQ_DelSlspNode(lspNameId, ctx);
}

TNQ_SLSP_NODE_S* TNQ_FindSlspNodeByLspKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    // Any other key looks for 0, which TNQ_UnbindStaticLsp treats as no LSP.
    return ctx.tunnels.slspNodes.Find(key.IsStatic() ? key.slsp.LspNameId : 0);
}

TNQ_TUNNEL_CB_S* TNQ_FindTunnelNamingBiSlsp(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::BiStatic) return nullptr;
    const TNQ_SLSP_NODE_S* node = TNQ_FindSlspNodeByLspKey(lsp.key, ctx);
    return node ? ctx.tunnels.byStId.Find(node->uiTnlNameId) : nullptr;
}

void TNQ_DisplayEventTpoamTtsiInfoForSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    if (!binding) {
        TNQ_INFO(ctx, "Can not find pstReqNode, no need process.[LspNameId:%d]", lspNameId);
        return;
    }
    // Events are found by the tunnel's name id, so the LSP's binding has to be looked up first.
    const TNQ_TPOAM_TTSI_EVENT_S* event = ctx.lsps.ttsiEvents.Find(binding->TnlNameId);
    if (!event) return;
    TNQ_INFO(
        ctx,
        "Display Event Tpoam TtsiInfo for slsp:,[TnlNameId = %d,SlspNameId = %d,RemoteLsrId = 0%x,RemoteTunnelId = %d]",
        event->TnlNameId, event->SlspNameId, event->RemoteLsrId, event->RemoteTunnelId);
}

TNQ_JOB_OPER_TYPE_E TNQ_GetAgingSlspJobData(JobCursor& cursor, const TNQ_LOCAL_S& ctx) {
    // Begins with the first LSP of whatever kind; static ones are not picked out here.
    const TNQ_LSP_CB_S* first = ctx.lsps.byKey.First();
    if (!first) return TNQ_JOB_OPER_NONE;
    cursor.lsp = first->key;
    return TNQ_JOB_OPER_LSP;
}

TNQ_JOB_OPER_TYPE_E TNQ_GetSlspPomptJobData(JobCursor& cursor, const TNQ_LOCAL_S& ctx) {
    const TNQ_PREEMPT_SLSP_KEY_NODE_S* first = ctx.tunnels.preemptedSlsps.First();
    if (!first) return TNQ_JOB_OPER_NONE;
    // The cursor takes the key, not the node's address, so it does not depend on the node staying
    // in the tree.
    cursor.lsp = first->key;
    return TNQ_JOB_OPER_SLSP_REQUEST;
}

TNQ_JOB_OPER_TYPE_E TNQ_GetSlspAlarmJobData(JobCursor& cursor, const TNQ_LOCAL_S& ctx) {
    const std::optional<uint32_t> first = TNQ_SLSPM_FirstAlarm(ctx);
    // The optional tells an alarm numbered 0 from no alarm.
    if (!first) return TNQ_JOB_OPER_NONE;
    cursor.uiAlarmCursor = *first;
    return TNQ_JOB_OPER_SLSPM_ALARM;
}
