// Reverse associations. Tunnel control adds them as a tunnel's reverse LSPs are configured; they are all
// deleted here when the tunnel goes, is aged out, or is made anew on the standby. A reverse LSP that two tunnels
// name leads back to the one that named it last, and only that one's letting go deletes it.
#include "store/reverse_association.h"

#include "fes/download.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Keeps a tree that leads from the key of a reverse LSP to the FTunnelId of the tunnel that named
// it, and takes a tunnel's entries out again. Deleting goes through the dynamic LSPs and then the
// static one; for each it checks whom the node leads to, removes it and tells the forwarding
// engines. Forgetting walks the same keys but touches the tree alone. Both build the keys from the
// tunnel's own reverse LSP fields, so they must run while these still hold what was added.
void DeleteDynamic(const ReverseLspParameters& reverse, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const Ipv4Session session = reverse.stReverseTunnelKey.Ipv4();
    const uint16_t tunnelId = reverse.stReverseTunnelKey.tunnelId;
    TNQ_INFO(ctx,
             "ReverselspInfo: OldEgressAddr is %u, OldTunnelID is %u, OldTunnelExtId is %u, OldReverseLspCount is %u.",
             session.egress, tunnelId, session.extTunnelId, reverse.usReverseLspCount);
    // The key counts as unset when all three parts are zero; tunnel id 0 with an egress address is
    // still processed.
    if (session.egress == 0 && session.extTunnelId == 0 && tunnelId == 0) {
        TNQ_INFO(ctx, "ReverselspInfo: Dynamic lsp key is invalid,no need proc.");
        return;
    }
    TNQ_INFO(ctx, "ReverselspInfo: delete ReverseAssociation from tree.");
    for (const ReverseLspEntry& entry : tunnel.ReverseLspKeyTbl) {
        // An entry with LSP id 0 names no LSP. It is skipped alone, and the entries after it are
        // still deleted.
        if (entry.LspId == 0) {
            TNQ_INFO(ctx, "ReverselspInfo: Dynamic lsp id is invalid,can not process it.");
        } else {
            TNQ_DelValidReverseAssociation(LspKeyType::P2p, reverse, entry.LspId, tunnel, ctx);
        }
    }
}

void DeleteStatic(const ReverseLspParameters& reverse, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "ReverselspInfo: OldReverseSlspNameId is %u.", tunnel.ReverseSlspNameId);
    if (tunnel.ReverseSlspNameId == 0) {
        TNQ_INFO(ctx, "ReverselspInfo:static lsp key is zero,can not process it.");
        return;
    }
    TNQ_INFO(ctx, "ReverselspInfo: delete ReverseAssociation from tree.");
    // The key of a static LSP is built from ReverseSlspNameId, so the LSP id passed here is not
    // used.
    TNQ_DelValidReverseAssociation(LspKeyType::StaticCr, reverse, 0, tunnel, ctx);
}

}  // namespace

TNQ_LSP_KEY_S TNQ_ReverseLspKey(const ReverseLspParameters& reverse, uint16_t lspId) {
    const Ipv4Session session = reverse.stReverseTunnelKey.Ipv4();
    return MakeLspKey(LspKeyType::P2p, reverse.stReverseTunnelKey.tunnelId, lspId,
                      {session.egress, session.extTunnelId, session.extTunnelId, 0});
}

void TNQ_AddReverseAssociationNode(const TNQ_LSP_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_REVERSE_ASSOC_NODE_S* node = ctx.lsps.reverseAssociations.Find(key);
    if (node) {
        TNQ_INFO(ctx, "Add Reverse node,but find one.");
    } else {
        node = TNQ_New<TNQ_REVERSE_ASSOC_NODE_S>(MemClass::InSegment, ctx);
        if (!node) {
            TNQ_ERROR(ctx, "Failed alloc reverse associate node.");
            return;
        }
        node->key = key;
        ctx.lsps.reverseAssociations.Insert(*node);
    }
    // Done for a node that was found as well as for a new one, so the last tunnel wins: a key
    // added by ftid 7 and then by ftid 9 leads to 9, and 7 letting it go later changes nothing.
    node->FTunnelId = tunnel.FTunnelId;
}

void TNQ_DelReverseAssociationNode(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_REVERSE_ASSOC_NODE_S* node = ctx.lsps.reverseAssociations.Find(key);
    if (!node) {
        TNQ_ERROR(ctx, "ReverselspInfo: del node, can not find node.\r\n");
        return;
    }
    // Erase works on the node itself, so it has to come before the node is freed.
    ctx.lsps.reverseAssociations.Erase(*node);
    TNQ_Delete(node);
}

bool TNQ_ReverseLspLeadsToAnotherTunnel(const TNQ_LSP_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_REVERSE_ASSOC_NODE_S* node = ctx.lsps.reverseAssociations.Find(key);
    // A missing node gives false, not true: the caller then goes on, and the engines are still
    // told to delete an entry that this board no longer knows.
    if (!node || node->FTunnelId == tunnel.FTunnelId) return false;
    TNQ_INFO(ctx, "The reverse node leads to another tunnel, ftid %u, not to ftid %u; keep it.", node->FTunnelId,
             tunnel.FTunnelId);
    return true;
}

void TNQ_DelValidReverseAssociation(LspKeyType type, const ReverseLspParameters& reverse, uint16_t lspId,
                                    TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S key =
        type == LspKeyType::P2p ? TNQ_ReverseLspKey(reverse, lspId) : MakeStaticCrLspKey(tunnel.ReverseSlspNameId);
    if (TNQ_ReverseLspLeadsToAnotherTunnel(key, tunnel, ctx)) return;
    TNQ_DelReverseAssociationNode(key, ctx);
    TNQ_DownloadReverseAssocToFES(key, tunnel, FESI_OPER_DELETE, ctx);
}

void TNQ_ForgetReverseAssociations(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_SRTE) || !tunnel.ReverseLspInfo) return;
    const ReverseLspParameters& reverse = *tunnel.ReverseLspInfo;
    const auto forget = [&](const TNQ_LSP_KEY_S& key) {
        // A node that is already gone is no error here: two tunnels that named the same LSP share
        // one node, and the first of them to be forgotten takes it along.
        if (TNQ_REVERSE_ASSOC_NODE_S* node = ctx.lsps.reverseAssociations.Find(key)) {
            ctx.lsps.reverseAssociations.Erase(*node);
            TNQ_Delete(node);
        }
    };
    for (const ReverseLspEntry& entry : tunnel.ReverseLspKeyTbl) {
        if (entry.LspId != 0) forget(TNQ_ReverseLspKey(reverse, entry.LspId));
    }
    if (tunnel.ReverseSlspNameId != 0) forget(MakeStaticCrLspKey(tunnel.ReverseSlspNameId));
}

void TNQ_ProcessDelReverseAssociation(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "The TnnlType is SR-TE, no need proc reverse assoc.");
    } else if (!tunnel.ReverseLspInfo) {
        TNQ_INFO(ctx, "No reverse LSP is configured on the tunnel.");
    } else {
        // Each step checks its own part of the configuration and returns if that is unset, so a
        // tunnel may have dynamic reverse LSPs, a static one, or both.
        DeleteDynamic(*tunnel.ReverseLspInfo, tunnel, ctx);
        DeleteStatic(*tunnel.ReverseLspInfo, tunnel, ctx);
    }
}
