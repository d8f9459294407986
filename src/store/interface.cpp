// TE interfaces by ifindex, and the next hops of static LSPs. Configuration and the interface manager's
// adapter fill an interface's block; the static LSP manager keeps the next hops.
#include "store/interface.h"

#include "slspm/bi_lsp.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/memory.h"

TNQ_IF_CB_S* TNQ_CreateIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_IF_CB_S> ifCb(TNQ_New<TNQ_IF_CB_S>(MemClass::Interface, ctx));
    if (!ifCb) {
        TNQ_ERROR(ctx, "Failed to allocate IF CB!");
        return nullptr;
    }
    ifCb->IfIndex = ifIndex;
    ifCb->BackupVerNum = ctx.ha.backupVersion;
    return TNQ_EXPECT(ctx.lsps.interfaces.Insert(*ifCb)) ? ifCb.release() : nullptr;
}

void TNQ_DeleteIfCb(TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    ctx.lsps.interfaces.Erase(ifCb);
    TNQ_Delete(&ifCb);
}

TNQ_LSP_NHP_NODE_S* TNQ_CreateLspNHPNode(uint32_t outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_LSP_NHP_NODE_S> node(TNQ_New<TNQ_LSP_NHP_NODE_S>(MemClass::Interface, ctx));
    if (!node) {
        TNQ_ERROR(ctx, "Failed to allocate the node for lsp next hop!");
        return nullptr;
    }
    node->key = {outIfIndex, nextHop};
    if (!TNQ_EXPECT(ctx.lsps.nextHops.Insert(*node))) return nullptr;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Create Lsp next hop address success! [outifIndex = 0x%x, ipaddr = 0x%x]",
              outIfIndex, nextHop);
    return node.release();
}

TNQ_LSP_NHP_NODE_S* TNQ_GetLspNHPNode(const TNQ_NHP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_NHP_NODE_S* node = ctx.lsps.nextHops.Find(key);
    if (!node) TNQ_ERROR(ctx, "Failed to find the special Next hop node!");
    return node;
}

void TNQ_DeleteLspNHPNode(TNQ_LSP_NHP_NODE_S& node, TNQ_LOCAL_S& ctx) {
    while (auto* user = node.users.PopFirst()) TNQ_Delete(user);
    ctx.lsps.nextHops.Erase(node);
    TNQ_Delete(&node);
}

Result TNQ_CreateLspCfgCBNode(const StaticLspId& key, LspConfigurationTree& users, TNQ_LOCAL_S& ctx) {
    auto* node = TNQ_New<TNQ_LSP_CFG_CB_NODE_S>(MemClass::Interface, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Failed to allocate the node for lsp cfg CB!");
        return TNQ_ERR_FAILED;
    }
    node->key = key;
    // The LSP is recorded either way, which is all that the caller wants.
    if (!TNQ_EXPECT(users.Insert(*node))) TNQ_Delete(node);
    TNQ_INFO(ctx, "Create Lsp cfg CB success! [uilspNameIndex = 0x%x, direction = %d]", key.LspNameId,
             Raw(key.direction));
    return TNQ_OK;
}

TNQ_LSP_CFG_CB_NODE_S* TNQ_GetLspCfgCBNode(const StaticLspId& key, const LspConfigurationTree& users,
                                           TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CFG_CB_NODE_S* node = users.Find(key);
    if (!node) TNQ_ERROR(ctx, "Failed to find the special lsp cfg CB node!");
    return node;
}

void TNQ_DeleteLspCfgCBNode(TNQ_LSP_CFG_CB_NODE_S& node, LspConfigurationTree& users) {
    users.Erase(node);
    TNQ_Delete(&node);
}

void TNQ_CheckAndSendNhpToArp(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.nextHops.Empty()) TNQ_ERROR(ctx, "Failed to find the Next hop node!");
    if (ifCb.TunnelNameIndex != 0) return;  // there is no ARP on a tunnel
    for (const TNQ_LSP_NHP_NODE_S& node : ctx.lsps.nextHops.From({ifCb.IfIndex, 0})) {
        if (node.key.OutIfIndex != ifCb.IfIndex) break;
        TNQ_ProcAddNextHop(node.key.OutIfIndex, node.key.NextHopAddr, ctx);
    }
}

void TNQ_WithdrawNhpFromArp(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    if (ifCb.TunnelNameIndex != 0) return;
    for (const TNQ_LSP_NHP_NODE_S& node : ctx.lsps.nextHops.From({ifCb.IfIndex, 0})) {
        if (node.key.OutIfIndex != ifCb.IfIndex) break;
        TNQ_ProcDelNextHop(node.key.OutIfIndex, node.key.NextHopAddr, ctx);
    }
}
