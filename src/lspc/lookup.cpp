// The two lookups that every path of LSP control shares: from a client's key to the LSP, and from the LSP
// to its tunnel.
#include "lspc/lsp_control.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"

TNQ_LSP_CB_S* TNQ_FindLspCbForFrr(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    if (TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx)) return lsp;

    const bool signalled = key.type == LspKeyType::P2p || key.type == LspKeyType::P2mp || key.type == LspKeyType::Gmpls;
    if (!signalled || key.ipv4.sender == key.ipv4.extTunnelId) return nullptr;
    TNQ_LSP_KEY_S fromIngress = key;
    fromIngress.ipv4.sender = key.ipv4.extTunnelId;
    return TNQ_GetLspCbByKey(fromIngress, ctx);
}

TNQ_TUNNEL_CB_S* TNQ_FindTunnelNamedByLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    return lsp.key.IsStatic() ? nullptr : TNQ_FindTnnlCbByLspKey(lsp.key, ctx);
}
