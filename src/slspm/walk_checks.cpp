// The checks that a bidirectional static LSP passes before it is installed: TEM's binding of it to a
// tunnel, and the labels that its role needs.
#include "slspm/walk.h"
#include "store/tunnel.h"
#include "tnq/log.h"

namespace {

bool IsSet(uint32_t value) { return value != TNQ_SLSP_UNSET; }

const char* RoleText(NodeRole role) {
    switch (role) {
        case NodeRole::Ingress: return "Ingress";
        case NodeRole::Transit: return "Transit";
        case NodeRole::Egress: return "Egress";
        default: return "Unkown";
    }
}

void SetDownReason(TNQ_SLSPM_BISTATICLSP_S& entry, const char* reason) {
    entry.downReason.Clear();
    entry.downReason.Append("%s", reason);
}

}  // namespace

Result TNQ_SLSPM_CheckRequestNode(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (entry.LsrRole != NodeRole::Ingress && entry.LsrRole != NodeRole::Egress) return TNQ_OK;
    const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(entry.LspNameId, ctx);
    if (!node) return TNQ_ERR_FAILED;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(node->TnlNameId, ctx);
    if (!tunnel) {
        TNQ_INFO(ctx, "Tunnel cb not found(StId: 0x%x).", node->TnlNameId);
        return TNQ_ERR_FAILED;
    }
    const Ipv4Addr destination = tunnel->TunnelKey.Ipv4().egress;
    if (entry.LsrRole == NodeRole::Egress) {
        const TNQ_SLSPM_UNISTATICLSP_S& forward = entry.forward;
        if (forward.TnlIngressLsrId != 0 && forward.TnlIngressLsrId != destination) {
            TNQ_INFO(ctx,
                     "LSR-ID(0x%x) TnnID: %d is inconsistent with tunnel destination(StId: 0x%x, Dest: 0x%x,TnnID: "
                     "%d).",
                     forward.TnlIngressLsrId, forward.TunnelId, node->TnlNameId, destination, tunnel->TunnelKey.tunnelId);
            SetDownReason(entry, "Forward lsrid is not same with tunnel destination");
            return TNQ_ERR_FAILED;
        }
        return TNQ_OK;
    }
    if (ctx.config.uiDownloadXcType != 1 || !TNQ_SLSPM_IsBiSlspComplete(entry, ctx)) return TNQ_OK;
    const TNQ_SLSPM_UNISTATICLSP_S& backward = entry.backward;
    if (backward.TnlEgressLsrId != 0 && backward.TnlEgressLsrId != destination) {
        TNQ_INFO(ctx,
                 "PTN Ingress:LSR-ID(0x%x) TnnID: %d is inconsistent with tunnel destination(StId: 0x%x, Dest: "
                 "0x%x,TnnID: %d).",
                 backward.TnlEgressLsrId, backward.TunnelId, node->TnlNameId, destination, tunnel->TunnelKey.tunnelId);
        SetDownReason(entry, "Backward lsrid is not same with tunnel destinaion");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_CheckUniSlspConfig(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    const bool forward = direction == SlspDirection::Forward;
    const TNQ_SLSPM_UNISTATICLSP_S& side = forward ? entry.forward : entry.backward;
    bool passes = false;
    switch (entry.LsrRole) {
        case NodeRole::Ingress: passes = forward ? IsSet(side.OutLabel) : IsSet(side.InLabel); break;
        case NodeRole::Transit: passes = IsSet(side.InLabel) && IsSet(side.OutLabel); break;
        case NodeRole::Egress: passes = forward ? IsSet(side.InLabel) : IsSet(side.OutLabel); break;
        default: break;
    }
    if (passes) return TNQ_OK;
    TNQ_INFO(ctx,
             "Checking uni-slsp config failure(LspNameId: 0x%x, Direct: %s, LsrRole: %s, InLabel: %u, OutLabel: %u).",
             entry.LspNameId, forward ? "Forward" : "Backward", RoleText(entry.LsrRole), side.InLabel, side.OutLabel);
    return TNQ_ERR_FAILED;
}
