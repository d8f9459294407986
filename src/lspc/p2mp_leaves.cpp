// The leaves of a P2MP LSP, and the role that follows from them: transit with only leaves behind other
// routers, egress with only leaves on this one, a bud with both. A client deletes leaves by name; the role
// changes only while the LSP has its active in-segment, and never to ingress, so that an LSP that loses its
// last leaf keeps the role it had until its segments go.
#include "client/decode.h"
#include "fes/download.h"
#include "frame/key_text.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "store/counters.h"
#include "store/in_segment.h"
#include "store/lsp_lookup.h"
#include "store/session.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

std::optional<TunnelKeyType> TunnelKeyTypeOf(LspKeyType type) {
    switch (type) {
        case LspKeyType::P2p: return TunnelKeyType::P2p;
        case LspKeyType::P2mp: return TunnelKeyType::P2mp;
        case LspKeyType::Gmpls: return TunnelKeyType::Gmpls;
        default: return std::nullopt;
    }
}

TNQ_TUNNEL_CB_S* TunnelOf(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const std::optional<TunnelKeyType> type = TunnelKeyTypeOf(lsp.key.type);
    if (!type) return nullptr;
    const Ipv4LspId& id = lsp.key.ipv4;
    return TNQ_GetTunnelCBByTnlKey(MakeTunnelKey(*type, id.egress, lsp.key.tunnelId, id.extTunnelId), ctx);
}

// Gives whether any leaf went.
bool DeleteNamedLeaves(const LeafTree& named, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    bool deleted = false;
    for (const TNQ_LEAF_CB_S& wanted : named) {
        TNQ_LEAF_CB_S* leaf = lsp.leaves.Find(wanted.key);
        if (!leaf) {
            TNQ_ERROR(ctx, "can't find leaf when del leaf: %u .", wanted.key.address);
            continue;
        }
        lsp.leaves.Erase(*leaf);
        if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, nullptr, nullptr, leaf, TNQ_RB_DEL_LEAF, ctx);
        TNQ_Delete(leaf);
        deleted = true;
    }
    return deleted;
}

// The standby hears of deleted leaves one at a time and takes the role from those left after each; a bud whose
// transit leaves go before its local one passes there for an egress, and keeps that when the last leaf goes,
// where this board keeps the bud that it was. Backed up with its in-segment, the LSP gives the standby the role
// kept; not while the in-segment's release waits for the standby, which would take it up again.
void BackUpKeptRole(TNQ_IN_SEGMENT_CB_S& active, TNQ_LOCAL_S& ctx) {
    const bool held =
        active.LabelState == TNQ_INSEG_STATUS_READY || active.LabelState == TNQ_INSEG_STATUS_NO_NEED_LABEL;
    if (held && ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, &active, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
}

void FreeLeaves(LeafTree& leaves) {
    while (TNQ_LEAF_CB_S* leaf = leaves.First()) {
        leaves.Erase(*leaf);
        TNQ_Delete(leaf);
    }
}

}  // namespace

Result TNQ_RecvMsgDelP2MPLspInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_DEL_P2MP_LSP_INFO_S record{};
    Result result = TNQ_OK;
    if (TNQ_DecTlvDelP2MPLspInfo(tlv, record, ctx) == TNQ_OK) {
        TNQ_ProcessDelP2MPLspInfo(record, ctx);
    } else {
        TNQ_ERROR(ctx, "Decode the del p2mp lsp info msg failed.");
        result = TNQ_ERR_MSG_LENGTH;
    }
    FreeLeaves(record.stLeafTree);
    return result;
}

void TNQ_ProcessDelP2MPLspInfo(const TNQ_DEL_P2MP_LSP_INFO_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_EXPECT(record.stLspKey.type == LspKeyType::P2mp);
    TNQ_INFO(ctx, "TNQ recv delete p2mp lsp info msg(%s)", LspKeyText(record.stLspKey).c_str());
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(record.stLspKey, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Can't find the lspcb when recv msg of del leaf.");

    const bool deleted = DeleteNamedLeaves(record.stLeafTree, *lsp, ctx);
    lsp->OldLsrRole = lsp->LsrRole;
    // The role change may take the egress side down and tell subscribers, so look the LSP up again.
    if (deleted) {
        TNQ_ProcLeafChg4DelP2MPLsp(*lsp, ctx);
        lsp = TNQ_GetLspCbByKey(record.stLspKey, ctx);
    }
    TNQ_ReleaseXcIfEmpty(lsp, ctx);
}

void TNQ_ProcLeafChg4DelP2MPLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S key = lsp.key;
    TNQ_ProcLspLeafChange(lsp, ctx);
    TNQ_LSP_CB_S* again = TNQ_GetLspCbByKey(key, ctx);
    if (!again) return;

    TNQ_IN_SEGMENT_CB_S* active = TNQ_FindInSegCbByKey(*again, again->activeInSeg);
    const NodeRole role = TNQ_GetLspLsrRole(*again);
    if (role == NodeRole::Ingress && active) BackUpKeptRole(*active, ctx);
    if (role == again->LsrRole || role == NodeRole::Ingress || !active) return;

    TNQ_ChangeLspRoleCount(*again, role, ctx);
    const Ipv4LspId& id = key.ipv4;
    TNQ_INFO(ctx,
             "Lsr role change! Former LsrRole = %u, New LsrRole = %u, TunnelID = %u, LspID = %u, SendAddr = 0x%x, "
             "P2mpID = 0x%x, ExtID = 0x%x",
             Raw(again->LsrRole), Raw(role), key.tunnelId, key.lspId, id.sender, id.egress, id.extTunnelId);
    const TNQ_IN_SEG_KEY_S activeKey = active->key;
    if (again->LsrRole == NodeRole::Bud && role == NodeRole::Transit) {
        again->LsrRole = NodeRole::Transit;
        TNQ_ProcLspChangeDownForEgressSession(*again, ctx);
        again = TNQ_GetLspCbByKey(key, ctx);
        if (!again) return;
        active = TNQ_FindInSegCbByKey(*again, activeKey);
    }
    again->LsrRole = role;
    if (active) TNQ_DownloadToAllFESForLsp(nullptr, active, FESI_OPER_UPDATE, ctx);
}

void TNQ_FollowSmoothedLeaves(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S key = lsp.key;
    const NodeRole former = lsp.LsrRole;
    TNQ_ProcLeafChg4DelP2MPLsp(lsp, ctx);
    TNQ_LSP_CB_S* again = TNQ_GetLspCbByKey(key, ctx);
    // The smoothing gives the leaves one by one, so a transit LSP may turn egress on its way to a bud: it ends
    // here from its first local leaf.
    const bool endsHere = again && (again->LsrRole == NodeRole::Bud || again->LsrRole == NodeRole::Egress);
    if (endsHere && former == NodeRole::Transit && again->LspState == TNQ_LSP_UP) {
        TNQ_ProcLspChangeUpForEgressSesion(*again, ctx);
    }
}

void TNQ_ProcLspLeafChange(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_ProcLspChangeByProtKey(lsp, ctx);
    const TNQ_TUNNEL_CB_S* tunnel = TunnelOf(lsp, ctx);
    if (!tunnel) return;
    if (tunnel->PriLspXcIndex == lsp.LspXcIndex) return TNQ_ProcLspChangeByRole(*tunnel, IF_TNQI_LSP_ROLE_WORKING, ctx);
    if (tunnel->SecLspXcIndex != lsp.LspXcIndex) return;
    TNQ_ProcLspChangeByRole(*tunnel, IF_TNQI_LSP_ROLE_SECONDARY, ctx);
    TNQ_ProcLspChangeByRole(*tunnel, IF_TNQI_LSP_ROLE_STANDBY, ctx);
}

void TNQ_CheckSegmentValid(const TNQ_LSP_CB_S& lsp, const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Check if the segment of the lsp(transit) is valid.");
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Proc Check LspCb:[LspType = %d][OldLsrRole = %d][NewLsrRole = %d][ReleaseFlag = %d]"
              "[P2mpInSegCbCount = %u][P2mpOutSegCbCount = %u]",
              Raw(lsp.key.type), Raw(lsp.OldLsrRole), Raw(lsp.LsrRole), answer.ucReleaseFlag, lsp.P2mpInSegCbCount,
              lsp.P2mpOutSegCbCount);
    const bool leftTransit = lsp.key.type == LspKeyType::P2mp && lsp.OldLsrRole == NodeRole::Bud &&
                             lsp.LsrRole == NodeRole::Transit && answer.Has(TNQ_REL_FLAG_IN_SEG);
    if (!leftTransit || lsp.P2mpInSegCbCount != 0 || lsp.P2mpOutSegCbCount == 0) return;

    bool anyUp = false;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        const TNQ_OUT_SEG_KEY_S& key = outSeg.key;
        if (!outSeg.lsp) {
            TNQ_ERROR(ctx, "Label=%u, IfIdx=%u, Hop=0x%x, lsp key:%s", key.OutLabel, key.OutIfIndex, key.NextHopAddr,
                      LspKeyText(lsp.key).c_str());
            TNQ_REPORT_FAULT("out-segment without its LSP");
            continue;
        }
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "Proc Check OutSeg:[NHLFEID = 0x%x][LspXcIndex = 0x%x][BwState = %u][uiOutIfIndex = %d]"
                  "[stNextHopAddr = 0x%x][OutLabel = %d]",
                  outSeg.OutSegIndex, lsp.LspXcIndex, outSeg.BwState, static_cast<int>(key.OutIfIndex), key.NextHopAddr,
                  static_cast<int>(key.OutLabel));
        if (outSeg.SegmentState != TNQ_OUT_SEG_STATUS_UP) continue;
        TNQ_ERROR(ctx, "For transit lsp, insegment has been deleted, but outSegment up, invalid!");
        anyUp = true;
    }
    if (anyUp) TNQ_SendNotifyRsvpLspErrorMsg(lsp, ctx);
}

void TNQ_ProcFesUpdateForSession(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq update all fes for session add in smooth!");
    for (auto& inSeg : lsp.inSegs) TNQ_DownloadToAllFESForLsp(nullptr, &inSeg, FESI_OPER_UPDATE, ctx);
    for (auto& outSeg : lsp.outSegs) TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
}

void TNQ_TakeP2mpRole(TNQ_LSP_CB_S& lsp, NodeRole role, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_P2MP) || role == lsp.LsrRole || role == NodeRole::Ingress) return;
    TNQ_INFO(ctx, "Lsr role taken! Former LsrRole = %u, New LsrRole = %u, lsp(%s)", Raw(lsp.LsrRole), Raw(role),
             LspKeyText(lsp.key).c_str());
    TNQ_ChangeLspRoleCount(lsp, role, ctx);
    const NodeRole former = std::exchange(lsp.LsrRole, role);
    if (former == NodeRole::Ingress) {
        TNQ_ProcSessionCbWhenCreateLsp(lsp, ctx);
        TNQ_ProcFesUpdateForSession(lsp, ctx);
    }
    if (lsp.LspState == TNQ_LSP_UP) TNQ_ProcLspChangeUpForEgressSesion(lsp, ctx);
}
