// The counters whose moves take more than a line: a tunnel's by its status, an LSP's by its role, and
// the segments of each interface.
#include "store/counters.h"

#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

uint32_t& GmplsStatusCount(const TnnlEntry& tunnel, ObjectCounters& counts) {
    return tunnel.IsUp() ? counts.UpGmplsTunnelCount : counts.DownGmplsTunnelCount;
}

// Null for the ingress, which an LSP neither becomes nor stops being.
uint32_t* ChangeableRoleCount(NodeRole role, ObjectCounters& counts) {
    switch (role) {
        case NodeRole::Transit: return &counts.TransitLspCount;
        case NodeRole::Egress: return &counts.EgressLspCount;
        case NodeRole::Bud: return &counts.BudLspCount;
        default: return nullptr;
    }
}

uint32_t* UpGmplsRoleCount(NodeRole role, ObjectCounters& counts) {
    switch (role) {
        case NodeRole::Ingress: return &counts.UpGmplsIngressLspCount;
        case NodeRole::Transit: return &counts.UpGmplsTransitLspCount;
        case NodeRole::Egress: return &counts.UpGmplsEgressLspCount;
        default: return nullptr;
    }
}

using SegmentSide = uint32_t TNQ_IF_SEG_STAT_NODE_S::*;

void CountOnInterface(uint32_t ifIndex, SegmentSide side, TNQ_LOCAL_S& ctx) {
    TNQ_IF_SEG_STAT_NODE_S* node = ctx.counts.interfaces.Find(ifIndex);
    if (!node) {
        node = TNQ_New<TNQ_IF_SEG_STAT_NODE_S>(MemClass::Interface, ctx);
        if (!node) {
            TNQ_ERROR(ctx, "interface in/out segment stat node alloc failed");
            return;
        }
        node->ifIndex = ifIndex;
        ctx.counts.interfaces.Insert(*node);
        ctx.counts.interfaceList.PushFront(*node);
    }
    ++(node->*side);
}

void UncountOnInterface(uint32_t ifIndex, SegmentSide side, TNQ_LOCAL_S& ctx) {
    TNQ_IF_SEG_STAT_NODE_S* node = ctx.counts.interfaces.Find(ifIndex);
    if (!node) return;
    // This segment may have gone uncounted for want of memory, before another one made the node.
    DecreaseToZero(node->*side);
    if (node->inSegments != 0 || node->outSegments != 0) return;
    ctx.counts.interfaces.Erase(*node);
    ctx.counts.interfaceList.Erase(*node);
    TNQ_Delete(node);
}

}  // namespace

void TNQ_IncreseTunnelCount(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.IsUp()) {
        TNQ_IncreaseUpTnlCount(tunnel.TnnlType, ctx);
    } else {
        TNQ_IncreaseDownTnlCount(tunnel.TnnlType, ctx);
    }
}

void TNQ_CountTunnel(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_IncreaseTunnelCount(tunnel.TnnlType, ctx);
    TNQ_IncreseTunnelCount(tunnel, ctx);
    if (!tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) return;
    ++ctx.counts.GmplsTunnelCount;
    ++GmplsStatusCount(tunnel, ctx.counts);
}

void TNQ_UncountTunnel(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_DegressionTunnelCount(tunnel.TnnlType, ctx);
    if (tunnel.IsUp()) {
        TNQ_DecreaseUpTnlCount(tunnel.TnnlType, ctx);
    } else {
        TNQ_DecreaseDownTnlCount(tunnel.TnnlType, ctx);
    }
    if (!tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) return;
    DecreaseToZero(ctx.counts.GmplsTunnelCount);
    DecreaseToZero(GmplsStatusCount(tunnel, ctx.counts));
}

void TNQ_DegressionLspCountByLsrRole(NodeRole role, uint16_t lspType, TNQ_LOCAL_S& ctx) {
    const bool gmpls = (lspType & TNQ_LSP_TYPE_GMPLS) != 0;
    switch (role) {
        case NodeRole::Ingress:
            TNQ_DegressionIngressLspCount(lspType, ctx);
            if (gmpls) DecreaseToZero(ctx.counts.GmplsIngressLspCount);
            break;
        case NodeRole::Transit:
            TNQ_DegressionTransitLspCount(lspType, ctx);
            if (gmpls) DecreaseToZero(ctx.counts.GmplsTransitLspCouint);
            break;
        case NodeRole::Egress:
            TNQ_DegressionEgressLspCount(lspType, ctx);
            if (gmpls) DecreaseToZero(ctx.counts.GmplsEgressLspCount);
            break;
        case NodeRole::Bud: --ctx.counts.BudLspCount; break;
        default: break;
    }
}

void TNQ_ChangeLspRoleCount(const TNQ_LSP_CB_S& lsp, NodeRole newRole, TNQ_LOCAL_S& ctx) {
    TNQ_ChangeMplsTeLspRoleCount(lsp.LsrRole, newRole, ctx);
    if (!lsp.Is(TNQ_LSP_TYPE_GMPLS) || lsp.LspState != TNQ_LSP_UP) return;
    if (uint32_t* count = UpGmplsRoleCount(lsp.LsrRole, ctx.counts)) DecreaseToZero(*count);
    if (uint32_t* count = UpGmplsRoleCount(newRole, ctx.counts)) ++*count;
}

void TNQ_FollowGmplsLspState(const TNQ_LSP_CB_S& lsp, LspStatus before, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_GMPLS) || lsp.LspState == before) return;
    uint32_t* count = UpGmplsRoleCount(lsp.LsrRole, ctx.counts);
    if (!count) {
        TNQ_INFO(ctx, "GetGmplsLspStatis unknwon lsrRole, lspNameId is %u", lsp.key.tunnelId);
        return;
    }
    if (lsp.LspState == TNQ_LSP_UP) {
        ++*count;
    } else if (before == TNQ_LSP_UP) {
        DecreaseToZero(*count);
    }
}

void TNQ_UncountUpGmplsLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_GMPLS) || lsp.LspState != TNQ_LSP_UP) return;
    if (uint32_t* count = UpGmplsRoleCount(lsp.LsrRole, ctx.counts)) DecreaseToZero(*count);
}

void TNQ_ChangeMplsTeLspRoleCount(NodeRole oldRole, NodeRole newRole, TNQ_LOCAL_S& ctx) {
    if (uint32_t* count = ChangeableRoleCount(oldRole, ctx.counts)) --*count;
    if (uint32_t* count = ChangeableRoleCount(newRole, ctx.counts)) ++*count;
}

void TNQ_IncreaseInterfaceInSegCount(uint32_t ifIndex, uint16_t, TNQ_LOCAL_S& ctx) {
    CountOnInterface(ifIndex, &TNQ_IF_SEG_STAT_NODE_S::inSegments, ctx);
}

void TNQ_DegressionInterfaceInSegCount(uint32_t ifIndex, uint16_t, TNQ_LOCAL_S& ctx) {
    UncountOnInterface(ifIndex, &TNQ_IF_SEG_STAT_NODE_S::inSegments, ctx);
}

void TNQ_IncreaseInterfaceOutSegCount(uint32_t ifIndex, uint16_t, TNQ_LOCAL_S& ctx) {
    CountOnInterface(ifIndex, &TNQ_IF_SEG_STAT_NODE_S::outSegments, ctx);
}

void TNQ_DegressionInterfaceOutSegCount(uint32_t ifIndex, uint16_t, TNQ_LOCAL_S& ctx) {
    UncountOnInterface(ifIndex, &TNQ_IF_SEG_STAT_NODE_S::outSegments, ctx);
}
