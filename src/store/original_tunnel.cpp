// A load-sharing group is up while any of its tunnels is, carries what all their working LSPs carry
// together, and takes only packets that fit every one of them.
#include "store/original_tunnel.h"

#include "liveness/bfd.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnlc/group.h"
#include "tnq/log.h"

namespace {

bool IsDownByBfd(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return tunnel.Is(TNQ_TNNL_TYPE_SRTE) && TNQ_GetSrTeBfdStateForTunnel(tunnel, ctx) == FaultState::Down;
}

void AddBandwidth(const TNQ_LSP_BW_INFO_S& lsp, OriginalTunnelInfo& info, TNQ_LOCAL_S& ctx) {
    info.ucBwBitmap |= lsp.ucBwBitmap;
    for (uint32_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        if (!lsp.HasClassType(classType)) continue;
        info.bandwidth[classType] += lsp.auiBwStart[classType];
        TNQ_INFO(ctx, "Lsp bandiwth: %u %u", classType, lsp.auiBwStart[classType]);
    }
}

void AddMembers(uint32_t originalFtId, OriginalTunnelInfo& info, TNQ_LOCAL_S& ctx) {
    for (const AssociTunnelGroupCb& membership : ctx.tunnels.associatedMembers.From({0, originalFtId, 0})) {
        if (membership.key.OriginalFtid != originalFtId) {
            TNQ_INFO(ctx, "OriginalFid not match: %u %u", membership.key.OriginalFtid, originalFtId);
            return;
        }
        const TNQ_TUNNEL_CB_S* member = TNQ_GetTunnelCBByFtid(membership.key.SplitFtid, ctx);
        if (!member || !member->IsUp()) continue;
        if (!IsDownByBfd(*member, ctx)) info.status = TunnelState::Up;
        if (const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(member->WorkingLspXcIndex, ctx)) {
            AddBandwidth(lsp->bandwidth, info, ctx);
        }
        info.mtu = info.mtu == 0 ? member->TnnlMtu : std::min(info.mtu, member->TnnlMtu);
    }
}

}  // namespace

bool TNQ_GetOriginalTunnelFinalInfo(const TNQ_TUNNEL_CB_S& tunnel, OriginalTunnelInfo& info, TNQ_LOCAL_S& ctx) {
    info.status = TunnelState::Down;
    if ((tunnel.TunnelFlag & (TNQ_TUNNEL_FLAG_ORIGINAL | TNQ_TUNNEL_FLAG_SHUT_DOWN)) != TNQ_TUNNEL_FLAG_ORIGINAL) {
        return false;
    }
    if (TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx)) {
        const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(tunnel.FTunnelId, ctx);
        return group && TNQ_GetOriginalTunnelFinalInfoForBackup(*group, info, ctx);
    }

    if (tunnel.IsUp()) {
        if (!IsDownByBfd(tunnel, ctx)) info.status = TunnelState::Up;
        info.mtu = tunnel.TnnlMtu;
    }
    AddMembers(tunnel.FTunnelId, info, ctx);
    TNQ_INFO(ctx, "Get original tunnel status and mtu: %u %u.", Raw(info.status), info.mtu);
    return true;
}
