// Egress OAM nodes and trail-trace records. A node's key under its backward tunnel includes its LSP, so
// no two nodes can meet there, and moving one never disturbs another.
#include "store/oam.h"

#include "frame/key_text.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

template <class Address>
bool RecordTtsi(TtsiEventTree<Address>& events, const TtsiEvent<Address>& latest, TNQ_LOCAL_S& ctx) {
    TtsiEvent<Address>* event = events.Find(latest.TnlNameId);
    if (!event) event = TNQ_New<TtsiEvent<Address>>(MemClass::Oam, ctx);
    if (!event) return false;
    *event = latest;
    if (!event->link.IsLinked()) events.Insert(*event);
    return true;
}

template <class Address>
Owned<TtsiEvent<Address>> TakeTtsi(TtsiEventTree<Address>& events, uint32_t tnlNameId) {
    TtsiEvent<Address>* event = events.Find(tnlNameId);
    if (event) events.Erase(*event);
    return Owned<TtsiEvent<Address>>(event);
}

}  // namespace

// ---- Egress nodes ----

Result TNQ_AddNodeToEgressOamTree(TNQ_EGRESS_OAM_NODE_S& record, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.egressOam.Find(record.key)) return TNQ_OK;
    auto* node = TNQ_New<TNQ_EGRESS_OAM_NODE_S>(MemClass::Oam, ctx);
    if (!TNQ_EXPECT(node)) return TNQ_EGRESS_OAM_NOT_DONE;

    node->key = record.key;
    node->OamInfo = record.OamInfo;
    node->OamState = record.OamState;
    node->SmthVerNum = ctx.peers.tem.uiSmoothNum;
    node->BackupVerNum = ctx.ha.backupVersion;
    ctx.lsps.egressOam.Insert(*node);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "create Egress Oam Node, lspkey is(%s)", LspKeyText(node->key).c_str());

    TNQ_ProcEgressOamBackwardTnlNameID(record, *node, ctx);
    TNQ_ProcEgressOamAlarmMismatch(*node, record.mismatch);
    return TNQ_OK;
}

Result TNQ_UpdateEgressOamValue(const TNQ_EGRESS_OAM_NODE_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(record.key);
    if (!node) {
        TNQ_INFO(ctx, "Slave add node to egress oam tree! ");
        return TNQ_EGRESS_OAM_NOT_DONE;
    }
    if (node->BackwardTnlNameID != record.OamInfo.OamBackwardTnlNameID) {
        TNQ_ProcEgressOamBackwardTnlNameID(record, *node, ctx);
    }
    node->OamInfo = record.OamInfo;
    node->OamState = record.OamState;
    TNQ_INFO(ctx, "Slave update egress oam node successful! ");
    return TNQ_OK;
}

void TNQ_DelNodeFromEgressOamTree(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(key);
    if (!node) return;
    ctx.lsps.egressOam.Erase(*node);
    ctx.lsps.egressOamByBackwardTunnel.Erase(*node);
    TNQ_FreeAlarmMismatchMem(node->mismatch);
    TNQ_Delete(node);
}

void TNQ_ProcEgressOamBackwardTnlNameID(const TNQ_EGRESS_OAM_NODE_S& record, TNQ_EGRESS_OAM_NODE_S& node,
                                        TNQ_LOCAL_S& ctx) {
    const uint32_t backward = record.OamInfo.OamBackwardTnlNameID;
    TNQ_UpdEgressOamValDeleteBackWardStidNode(node, ctx);
    if (backward == 0) return;
    node.BackwardTnlNameID = node.OamInfo.OamBackwardTnlNameID = backward;
    ctx.lsps.egressOamByBackwardTunnel.Insert(node);
}

void TNQ_UpdEgressOamValDeleteBackWardStidNode(TNQ_EGRESS_OAM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    ctx.lsps.egressOamByBackwardTunnel.Erase(node);
    node.BackwardTnlNameID = node.OamInfo.OamBackwardTnlNameID = 0;
}

void TNQ_ProcEgressOamAlarmMismatch(TNQ_EGRESS_OAM_NODE_S& node, TNQ_ALARM_MISMATCH_S& mismatch) {
    TNQ_FreeAlarmMismatchMem(node.mismatch);
    std::swap(node.mismatch, mismatch);
}

void TNQ_FreeAlarmMismatchMem(TNQ_ALARM_MISMATCH_S& mismatch) {
    for (Y1711Mismatch* record : mismatch.y1711) TNQ_Delete(record);
    TNQ_Delete(mismatch.y1731);
    mismatch = {};
}

// ---- Trail traces ----

Result TNQ_RecordEventTpoamTtsiInfo(uint32_t tnlNameId, uint32_t slspNameId, Ipv4Addr remoteLsrId,
                                    uint32_t remoteTunnelId, TNQ_LOCAL_S& ctx) {
    if (tnlNameId == 0) return TNQ_ERR;
    if (!RecordTtsi<Ipv4Addr>(ctx.lsps.ttsiEvents, {{}, tnlNameId, slspNameId, remoteLsrId, remoteTunnelId}, ctx)) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for Event tpoam ttsi failed");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Record EventTpoamTtsiInfo ok,[TnlNameId = %d,SlspNameId = %d,RemoteLsrId = 0%x,RemoteTunnelId = %d]",
             tnlNameId, slspNameId, remoteLsrId, remoteTunnelId);
    return TNQ_OK;
}

Result TNQ_RecordEventTpoamTtsiV6Info(uint32_t tnlNameId, uint32_t slspNameId, const Ipv6Addr& remoteLsrId,
                                      uint32_t remoteTunnelId, TNQ_LOCAL_S& ctx) {
    if (tnlNameId == 0) return TNQ_ERR;
    if (!RecordTtsi<Ipv6Addr>(ctx.lsps.ipv6TtsiEvents, {{}, tnlNameId, slspNameId, remoteLsrId, remoteTunnelId}, ctx)) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for Event tpoam ttsiv6 failed");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Record EventTpoamTtsiInfo ok,[TnlNameId = %d,SlspNameId = %d,RemoteLsrId = %s,RemoteTunnelId = %d]",
             tnlNameId, slspNameId, Ipv6Text(remoteLsrId).c_str(), remoteTunnelId);
    return TNQ_OK;
}

void TNQ_DeleteEventTpoamTtsiInfo(uint32_t tnlNameId, TNQ_LOCAL_S& ctx) {
    const auto event = TakeTtsi<Ipv4Addr>(ctx.lsps.ttsiEvents, tnlNameId);
    if (!event) return;
    TNQ_INFO(ctx, "Delete EventTpoamTtsiInfo ok,[TnlNameId = %d,SlspNameId = %d,RemoteLsrId = 0%x,RemoteTunnelId = %d]",
             tnlNameId, event->SlspNameId, event->RemoteLsrId, event->RemoteTunnelId);
}

void TNQ_DeleteEventTpoamTtsiV6Info(uint32_t tnlNameId, TNQ_LOCAL_S& ctx) {
    const auto event = TakeTtsi<Ipv6Addr>(ctx.lsps.ipv6TtsiEvents, tnlNameId);
    if (!event) return;
    TNQ_INFO(ctx,
             "Delete EventTpoamTtsiV6Info ok,[TnlNameId = %d,SlspNameId = %d,RemoteLsrId = %s,RemoteTunnelId = %d]",
             tnlNameId, event->SlspNameId, Ipv6Text(event->RemoteLsrId).c_str(), event->RemoteTunnelId);
}

void TNQ_DisplayEventTpoamTtsiInfo(TNQ_LOCAL_S& ctx) {
    for (const TNQ_TPOAM_TTSI_EVENT_S& event : ctx.lsps.ttsiEvents) {
        TNQ_INFO(ctx,
                 "Display EventTpoamTtsiInfo:,[TnlNameId = %d,SlspNameId = %d,RemoteLsrId = 0%x,RemoteTunnelId = %d]",
                 event.TnlNameId, event.SlspNameId, event.RemoteLsrId, event.RemoteTunnelId);
    }
}
