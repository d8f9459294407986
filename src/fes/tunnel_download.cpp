// A change of a tunnel, of a group of tunnels or of a tunnel's reverse LSP, queued for every forwarding engine
// that is in service and has subscribed to its table.
#include "display/black_box.h"
#include "fes/download.h"
#include "fes/encode.h"
#include "fes/queue.h"
#include "frame/debug.h"
#include "frame/key_text.h"
#include "store/lsp_lookup.h"

namespace {

Result TNQ_SendFesiTnnlMsg(Channel channel, const TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiTunnelEntry>(
        channel, tunnel.Is(TNQ_TNNL_TYPE_P2MP) ? FESI_TABLE_P2MP : FESI_TABLE_P2P, ctx);
    if (!entry) return TNQ_ERR;
    entry->tunnelID = tunnel.FTunnelId;
    entry->tunnelType = tunnel.TnnlType;
    if (!TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx))
        TNQ_NotifyFesFlowCtrlRecoredBlackBox(channel, ctx);
    return TNQ_OK;
}

Result TNQ_SendFesiTnlGrpMsg(Channel channel, const TNQ_TUNNEL_GROUP_CB_S& group, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiTunnelGroupEntry>(channel, FESI_TABLE_P2P, ctx);
    if (!entry) return TNQ_ERR;
    entry->groupIndex = group.uiTunnelGroupIndex;
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

Result TNQ_SendFesiAssociTnlGrpMsg(Channel channel, const AssociTunnelGroupCb& member, uint32_t oper,
                                   TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiAssociatedGroupEntry>(channel, FESI_TABLE_P2P, ctx);
    if (!entry) return TNQ_ERR;
    entry->key = member.key;
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

bool TakesGroups(const TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    return TNQ_FesIsInService(fes, ctx) && TNQ_FesWantsTunnelTable(fes, FESI_TABLE_P2P, ctx);
}

}  // namespace

void TNQ_DownloadToAllFESForTnnl(TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    if (key.type == TunnelKeyType::Gmpls) return;

    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ_DEBUG Download tunnel data to FES(%s).", TunnelKeyText(key).c_str());
    if (ctx.config.TnqPerfFlag) {
        TNQ_LogPerfTest(
            ctx,
            "TNQ download tunnel data to fes: ucTunnelStatus: %u, IngressAddr: 0x%x, EgressAddr: 0x%x, TunnelID: %u",
            Raw(tunnel.TunnelStatus), key.Ipv4().extTunnelId, key.Ipv4().egress, key.tunnelId);
    }

    const std::optional<FESI_TABLE_ID_E> table = TNQ_FesiTableOfTunnelKey(key);
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesIsInService(fes, ctx) || (table && !TNQ_FesWantsTunnelTable(fes, *table, ctx))) continue;
        tunnel.TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_DOWNLOADED;
        TNQ_SendFesiTnnlMsg(fes.channel, tunnel, oper, ctx);
    }
    // The tunnel may have moved to an LSP of other bandwidth.
    const bool deleted = (oper & 0xFFFF) == FESI_OPER_DELETE;
    if (key.type == TunnelKeyType::P2p && !deleted && !ctx.lsps.frrPartsByIndex.Empty()) {
        TNQ_DownloadFrrEntriesOfBypass(tunnel.FTunnelId, ctx);
    }
}

void TNQ_DownloadToAllFesForTnlGrp(const TNQ_TUNNEL_GROUP_CB_S& group, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(oper != 0)) return;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Download tunnel group data to FES.");
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (TakesGroups(fes, ctx)) TNQ_SendFesiTnlGrpMsg(fes.channel, group, oper, ctx);
    }
}

// A demoted master empties its store, memberships too, and the engines keep them for its successor.
void TNQ_DownloadToAllFesForAssociTnlGrp(const AssociTunnelGroupCb& member, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_INFO(ctx, "Backup board,can not notify fes,return.");
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Download associate tunnel group data to FES.");
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (TakesGroups(fes, ctx)) TNQ_SendFesiAssociTnlGrpMsg(fes.channel, member, oper, ctx);
    }
}

Result TNQ_SendFesiReverseAssociateMsg(Channel channel, uint32_t reverseXcIndex, uint32_t forwardFtId, uint32_t oper,
                                       TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ send reverse msg to FES.");
    auto* entry = TNQ_AllocFesiEntry<FesiReverseLspEntry>(channel, FESI_TABLE_P2P, ctx);
    if (!entry) return TNQ_ERR;
    entry->uiRvsLspXcIndex = reverseXcIndex;
    entry->uiFTunnelId = forwardFtId;
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

void TNQ_BatchSendFesRvsAssociateMsg(const TNQ_LSP_CB_S& reverseLsp, FESI_OPER_E operation, uint32_t forwardFtId,
                                     TNQ_LOCAL_S& ctx) {
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesWantsTunnelTable(fes, FESI_TABLE_P2P, ctx) || !TNQ_FesIsInService(fes, ctx)) continue;
        TNQ_SendFesiReverseAssociateMsg(fes.channel, reverseLsp.LspXcIndex, forwardFtId,
                                        MakeOper(FESI_OBJ_REVERSE_LSP, operation), ctx);
    }
}

void TNQ_DownloadReverseAssocToFES(const TNQ_LSP_KEY_S& reverseLsp, const TNQ_TUNNEL_CB_S&, FESI_OPER_E operation,
                                   TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_INFO(ctx, "Backup board,can not notify fes,return.");
    TNQ_INFO(ctx, "TNQ prepare download reverse to fes(%s)", LspKeyText(reverseLsp).c_str());

    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(reverseLsp, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Can not find reverse Lspcb by reverse lsp key, return");
    if (operation == FESI_OPER_UPDATE && lsp->LspState != TNQ_LSP_UP) {
        return TNQ_INFO(ctx, "The reverse lsp is not up, return");
    }

    TNQ_INFO(ctx, "Download reverse association info data to FES.");
    const TNQ_REVERSE_ASSOC_NODE_S* association = ctx.lsps.reverseAssociations.Find(reverseLsp);
    if (association) {
        TNQ_INFO(ctx, "find Reverse Node and Tunnelcb by reverse lsp key");
    } else {
        TNQ_INFO(ctx, "Can not find Reverse Node or Tunnelcb by reverse lsp key");
    }
    TNQ_BatchSendFesRvsAssociateMsg(*lsp, operation, association ? association->FTunnelId : 0, ctx);
}
