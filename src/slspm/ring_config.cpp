// The configuration of rings in five views: ring basic, sink node, virtual node, map and the OAM of a span.
// Each handler keeps the records and hands what follows to the ring's state, its bandwidth machine, its ring
// LSPs and its OAM subscriptions. A view that names a ring not yet configured makes the ring, which then waits
// for its basic view to become ready.
//
// A change that comes while the ring views are still being restored at start first has the rest of them read.
// A handler never undoes what it did before a failure. Whatever acts towards a peer does so on the master only;
// the standby keeps the same records.
#include "fes/feature_download.h"
#include "fes/fei.h"
#include "ha/config_restore.h"
#include "kot/kot.h"
#include "liveness/gfd.h"
#include "slspm/alarm.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "tnq/log.h"

namespace {

// The codes tell the engines what a download means. Of the three kinds sent from here, only
// virtual nodes also have a delete code; the ring and its next nodes are sent as updates.
constexpr uint32_t kOperUpdateRing = 0x006A0300;
constexpr uint32_t kOperUpdateNextNode = 0x006D0300;
constexpr uint32_t kOperUpdateVirtualNode = 0x006C0300;
constexpr uint32_t kOperDeleteVirtualNode = 0x006C0500;
// Returned by the dispatchers at the end for an operation the view does not take. By then the
// restore and release steps have already run, so even a refused operation may have had those
// effects.
constexpr Result kUnknownOperation = 1;

// Cleanup of alarms and stored switches walks both directions, because each is kept per direction
// under one index or ring id.
constexpr RingDirection kDirections[] = {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST};

// The ring of the id, made when it is missing; null when it cannot be made.
TNQ_SLSPM_RING_ENTRY_S* FindOrCreateRing(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    // An existing ring is returned as it stands, which lets the views of one ring arrive in any
    // order and fill in the same record.
    if (TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx)) return ring;
    TNQ_INFO(ctx, "Can not find ring Entry, create a new one. [uiRingId:%d]", ringId);
    TNQ_SLSPM_RING_ENTRY_S* ring = nullptr;
    return TNQ_SLSPM_CreateRingEntry(ringId, ring, ctx) == TNQ_OK ? ring : nullptr;
}

// For operations that must not make a ring. The caller decides what a missing ring means: setting
// the basic view and the deletes take it as done, setting a sink node takes it as a failure.
TNQ_SLSPM_RING_ENTRY_S* FindRingOrLog(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) TNQ_INFO(ctx, "Can not find ring Entry. [uiRingId:%d]", ringId);
    return ring;
}

// The ring's APS entry of this index, made when it is missing; null when it cannot be made.
TNQ_SLSPM_RING_APS_S* FindOrCreateRingAps(uint32_t ringId, uint32_t apsIndex, Result& result, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) {
        TNQ_INFO(ctx, "Can not find ring aps Entry, create a new one. [uiApsIndex:%d]", apsIndex);
        // The result is written on this path alone, so callers start it at TNQ_OK.
        result = TNQ_SLSPM_CreateRingApsEntry(apsIndex, aps, ctx);
        if (result != TNQ_OK) return nullptr;
        // The owner is entered before the instances are asked, so that whatever their answer
        // touches already finds the entry tied to its ring.
        aps->RingId = ringId;
        // The instances may have switched the index before a ring held it.
        TNQ_AskFeisForApsState(ctx);
        // Looked up afresh rather than returning the pointer from before the call, so that the
        // caller gets the entry as it now is, or null if it is gone.
        return TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    }
    // An entry that already exists passes to this ring, whichever ring held it before. MoveRingAps
    // relies on the id written here to tell whether an old entry is still its own.
    aps->RingId = ringId;
    return aps;
}

// A ring given another APS index gives up the entry of the old one, with its alarms and stored switches, and
// takes the entry of the new one: the engines report the ring's switches under the new index from now on.
void MoveRingAps(uint32_t ringId, uint32_t oldIndex, uint32_t newIndex, TNQ_LOCAL_S& ctx) {
    // The owner check protects an index that another ring has taken over. Say ring 1 holds index 5
    // and ring 2 index 6. Ring 1 moves to 6: entry 5 goes, entry 6 now names ring 1. When ring 2
    // then moves to 5, entry 6 no longer names ring 2 and is left alone, and a new entry 5 is
    // made.
    if (const TNQ_SLSPM_RING_APS_S* old = TNQ_SLSPM_FindRingAps(oldIndex, ctx); old && old->RingId == ringId) {
        if (TNQ_IsMaster(ctx)) {
            // Alarms are cleared while the entry still exists, because the call is given just the
            // index and the direction.
            for (RingDirection direction : kDirections) TNQ_SLSPM_ProcRingApsAlarm(oldIndex, direction, 0, 0, ctx);
        }
        // The stored switches go on the master and the standby alike, unlike the alarms above.
        for (RingDirection direction : kDirections) TNQ_COR_KOT_DeleteRingAps(oldIndex, direction, ctx);
        TNQ_SLSPM_DeleteRingApsEntry(oldIndex, ctx);
    }
    Result result = TNQ_OK;
    FindOrCreateRingAps(ringId, newIndex, result, ctx);
}

// Ready to not ready, and not ready to ready; ready staying ready asks for nothing here.
Result ProcStateChange(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    // This form is not given the old configuration. SetRingBasic calls the other form directly,
    // with the basic view from before the change.
    return TNQ_SLSPM_ProcRingStateChange(ring, ctx);
}

}  // namespace

// ---- Ring basic ----

Result TNQ_SLSPM_CreateRingBasic(const TNQ_CFG_RING_BASIC_S& basic, TNQ_LOCAL_S& ctx) {
    // The ring may already be here, made by its sink nodes, virtual nodes or map; this view then
    // completes that record. A repeated add overwrites the basic fields in the same way.
    TNQ_SLSPM_RING_ENTRY_S* ring = FindOrCreateRing(basic.RingId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    TNQ_SLSPM_ConvertRingBasicCfg2Data(*ring, basic);

    Result result = TNQ_OK;
    // The APS entry has to be in place before the state is worked out, so that a ring turning
    // ready below already has one.
    if (!FindOrCreateRingAps(basic.RingId, basic.ApsIndex, result, ctx)) return result;

    // Only the step into ready starts work here. For a ring that was ready before, a repeated add
    // leaves its LSPs and reservation to the set operation.
    if (TNQ_SLSPM_UpdateRingConfigState(*ring, ctx) == TNQ_RING_STATE_NOT_READY_TO_READY) {
        result = TNQ_SLSPM_ProcessRingStateNotReadyToReady(*ring, ctx);
    }
    // Bringing the ring up may change the ring table, so the old pointer is not used again. The
    // result of that step is kept and returned even though the steps below still run.
    ring = TNQ_SLSPM_FindRing(basic.RingId, ctx);
    if (!ring) return result;
    TNQ_LSPCI_ProcUpdateRingCb(basic.RingId, ring->LocalNodeID, ctx);
    // An OAM record made before its ring existed sent no subscription in CreateRingOam; the ring
    // subscribes here, once it exists.
    TNQ_SLSPM_SendRingGfdiSubsMsg(basic.RingId, TNQ_GFD_SUBSCRIBE_RING, ctx);
    return result;
}

Result TNQ_SLSPM_SetRingBasic(const TNQ_CFG_RING_BASIC_S& basic, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc ring basic: [uiRingId:%d]", basic.RingId);
    TNQ_SLSPM_RING_ENTRY_S* ring = FindRingOrLog(basic.RingId, ctx);
    if (!ring) return TNQ_OK;
    // The old view must be taken before the new one overwrites the record: the protect mode, the
    // APS index and the state change below are all judged against it.
    TNQ_CFG_RING_BASIC_S old{};
    TNQ_SLSPM_ConvertRingBasicData2Cfg(old, *ring);
    TNQ_SLSPM_ConvertRingBasicCfg2Data(*ring, basic);
    // The TTLs follow the protect mode. They are renewed before the state change, so that LSPs
    // handled there find the new values in the records.
    if (ring->ProtectMode != old.ProtectMode) TNQ_SLSPM_UpdateRingAllSinkNodeTtl(*ring);
    // Kept for the second half of the method, since the engines can be told of the new index only
    // after the state change has settled whether the ring is still in service.
    const bool apsMoved = ring->ApsIndex != old.ApsIndex;
    if (apsMoved) MoveRingAps(basic.RingId, old.ApsIndex, ring->ApsIndex, ctx);
    const Result result = TNQ_SLSPM_ProcRingStateChange(old, *ring, ctx);
    // The state change can end with the ring gone. There is then nothing left to send, but its
    // result still goes back to the caller.
    TNQ_SLSPM_RING_ENTRY_S* now = TNQ_SLSPM_FindRing(basic.RingId, ctx);
    if (!now) return result;
    // The master reserves each span where the views put it, and smooths the manager so once promoted; the
    // standby, which may not hear of the reservation's success, keeps its spans where the views have them.
    if (!TNQ_IsMaster(ctx) && now->ucBwState == TNQ_RING_BW_STATUS_RESERVED && now->RingBandwidth != 0) {
        TNQ_SlaveCreateRingBwNode(*now, ctx);
    }
    // The engines hold the index with the ring, and the protection LSPs end here by the new entry's switches.
    if (apsMoved && TNQ_IsMaster(ctx) && TNQ_SLSPM_IsRingInService(*now)) {
        // The ring goes out before its LSPs, so that the engines know the new index when the LSPs
        // that depend on it are rewritten.
        TNQ_DownloadToAllFesForRing(*now, kOperUpdateRing, ctx);
        TNQ_SLSPM_UpdateAllRingLspXc(basic.RingId, ctx);
        // Looked up once more because the local node id is read from the ring below, after the LSP
        // update.
        now = TNQ_SLSPM_FindRing(basic.RingId, ctx);
        if (!now) return result;
    }
    TNQ_LSPCI_ProcUpdateRingCb(basic.RingId, now->LocalNodeID, ctx);
    return result;
}

// There are two ways out. On the master, a ring whose RConfigState is not zero goes through the
// bandwidth machine, which may finish later. Any other ring, and every ring on the standby, has
// the machine's delete step called directly. Deleting a missing ring succeeds, so a repeated
// delete does no harm.
Result TNQ_SLSPM_DeleteRingBasic(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_INFO(ctx, "Ring has been deleted. [uiRingId:%d]", ringId);
        return TNQ_OK;
    }
    if (ring->RConfigState != 0 && TNQ_IsMaster(ctx)) {
        TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_DELETE, ctx);
        return TNQ_OK;
    }
    // This needs the ring record itself and so comes before the delete step, which is given just
    // the id and may take the record away.
    TNQ_DeleteRingBwNode(*ring, ctx);
    TNQ_SLSPM_RingBwFsmProcDelete(ringId, ctx);
    return TNQ_OK;
}

// ---- Sink nodes ----

Result TNQ_SLSPM_CreateRingSinkNode(const TNQ_CFG_RING_SINK_NODE_S& data, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = FindOrCreateRing(data.RingId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Create ring(%d) fail.", data.RingId);
        return TNQ_ERR_FAILED;
    }
    TNQ_SLSPM_RING_SINK_NODE_S* sink = ring->sinkNodes.Find(data.SinkNodeId);
    // An add for a node already present is not an error: the entry is kept and overwritten with
    // the new values.
    if (sink) {
        TNQ_INFO(ctx, "Ring sink node already exist. [uiRingId:%d][ucSinkNodeId:%u]", data.RingId, data.SinkNodeId);
    } else if (TNQ_SLSPM_CreateRingSinkNodeEntry(data.SinkNodeId, ring->sinkNodes, sink, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Create ring sink node failed. [uiRingId:%d][ucSinkNodeId:%u]", data.RingId, data.SinkNodeId);
        return TNQ_ERR_FAILED;
    }
    TNQ_SLSPM_ConvertRingSinkNodeCfg2Data(*sink, data);
    sink->sinkNodeState = TNQ_SLSPM_GetRingCfgSinkNodeState(data);
    // The TTL depends on the ring as well as on the node. It has to be set before the LSPs are
    // made below, because those calls take just ids and work from the record.
    TNQ_SLSPM_UpdateRingSinkNodeTtl(*ring, *sink);

    // A ring that turns ready is brought up as a whole, this node included. If it was ready
    // already, just this node's LSP is added. If it is not ready, the record waits.
    switch (TNQ_SLSPM_UpdateRingConfigState(*ring, ctx)) {
        case TNQ_RING_STATE_NOT_READY_TO_READY: return TNQ_SLSPM_ProcessRingStateNotReadyToReady(*ring, ctx);
        case TNQ_RING_STATE_READY_TO_READY:
            if (sink->sinkNodeState == 1 && TNQ_SLSPM_IsRingInService(*ring)) {
                return TNQ_SLSPM_CreateRingSinkNodeLsp(data.RingId, data.SinkNodeId, ctx);
            }
            return TNQ_OK;
        default: return TNQ_OK;
    }
}

// Unlike a delete, a set needs both the ring and the sink node to exist and fails without them.
Result TNQ_SLSPM_SetRingSinkNode(const TNQ_CFG_RING_SINK_NODE_S& data, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = FindRingOrLog(data.RingId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    TNQ_SLSPM_RING_SINK_NODE_S* sink = ring->sinkNodes.Find(data.SinkNodeId);
    if (!sink) {
        TNQ_INFO(ctx, "Can not find ring sink node Entry. [uiRingId:%d][ucSinkNodeId:%u]", data.RingId,
                 data.SinkNodeId);
        return TNQ_ERR_FAILED;
    }
    // The new state comes from the incoming data and the old one from the record, both read before
    // anything is overwritten. On a downloaded ring, old 1 and new 1 updates the LSPs, 0 to 1
    // creates them, 1 to 0 deletes them, and 0 to 0 touches none.
    const uint8_t state = TNQ_SLSPM_GetRingCfgSinkNodeState(data);
    const bool wasReady = sink->sinkNodeState == 1;
    // With nothing in the engines there are no LSPs to adjust, so the record alone changes.
    if (!TNQ_SLSPM_IsRingDownloaded(*ring)) {
        TNQ_SLSPM_ConvertRingSinkNodeCfg2Data(*sink, data);
    } else if (state == 1) {
        // The LSP calls below get just the ids, so the record must hold the new values before they
        // run.
        TNQ_SLSPM_ConvertRingSinkNodeCfg2Data(*sink, data);
        sink->sinkNodeState = 1;
        wasReady ? TNQ_SLSPM_UpdateRingSinkNodeLsp(data.RingId, data.SinkNodeId, ctx)
                 : TNQ_SLSPM_CreateRingSinkNodeLsp(data.RingId, data.SinkNodeId, ctx);
    } else {
        // The LSPs are released by the labels they were made with.
        if (wasReady) TNQ_SLSPM_DeleteRingSinkNodeLsp(data.RingId, data.SinkNodeId, ctx);
    }

    // The LSP calls may have changed the tables, so both pointers are fetched again before the
    // record is written.
    ring = TNQ_SLSPM_FindRing(data.RingId, ctx);
    sink = ring ? ring->sinkNodes.Find(data.SinkNodeId) : nullptr;
    if (!sink) return TNQ_OK;
    // For a node that stops being ready, the new values first reach the record here, after its
    // LSPs are gone. For the other cases this writes the same values again.
    TNQ_SLSPM_ConvertRingSinkNodeCfg2Data(*sink, data);
    sink->sinkNodeState = state;
    // The ring's state is worked out last, when the sink node's new state is already stored.
    ProcStateChange(*ring, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_DeleteRingSinkNode(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = FindRingOrLog(ringId, ctx);
    if (!ring) return TNQ_OK;
    TNQ_SLSPM_RING_SINK_NODE_S* sink = ring->sinkNodes.Find(sinkNodeId);
    if (!sink) {
        TNQ_INFO(ctx, "Can not find ring sink node Entry. [uiRingId:%d][ucSinkNodeId:%u]", ringId, sinkNodeId);
        return TNQ_OK;
    }
    // The LSPs are withdrawn while the entry still exists, since the call finds the node by its
    // id. If the entry has gone by the time the call returns, there is nothing left to delete.
    if (sink->sinkNodeState == 1 && TNQ_SLSPM_IsRingDownloaded(*ring)) {
        TNQ_SLSPM_DeleteRingSinkNodeLsp(ringId, sinkNodeId, ctx);
        ring = TNQ_SLSPM_FindRing(ringId, ctx);
        sink = ring ? ring->sinkNodes.Find(sinkNodeId) : nullptr;
        if (!sink) return TNQ_OK;
    }
    TNQ_SLSPM_DeleteRingSinkNodeEntry(ring->sinkNodes, *sink, ctx);
    // Losing a sink node can cost the ring its readiness, so that is the one change looked for
    // here.
    if (TNQ_SLSPM_UpdateRingConfigState(*ring, ctx) == TNQ_RING_STATE_READY_TO_NOT_READY) {
        return TNQ_SLSPM_ProcessRingStateReadyToNotReady(*ring, ctx);
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_BatchDeleteRingAllSinkNode(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = FindRingOrLog(ringId, ctx);
    if (!ring) return TNQ_OK;
    // The first entry is fetched anew on each pass because the pass before removed it; the loop
    // ends when the list is empty.
    while (TNQ_SLSPM_RING_SINK_NODE_S* sink = ring->sinkNodes.First()) {
        // The id is copied because the entry may not outlive the LSP deletion, after which it is
        // needed for the new lookup.
        const uint8_t sinkNodeId = sink->SinkNodeId;
        if (sink->sinkNodeState == 1 && TNQ_SLSPM_IsRingDownloaded(*ring)) {
            // Cleared before the call, so that nothing run from it still takes the node for ready.
            sink->sinkNodeState = 0;
            TNQ_SLSPM_DeleteRingSinkNodeLsp(ringId, sinkNodeId, ctx);
            ring = TNQ_SLSPM_FindRing(ringId, ctx);
            if (!ring) return TNQ_OK;
            sink = ring->sinkNodes.Find(sinkNodeId);
            // The call already removed this entry, so the loop goes on with the next first one.
            if (!sink) continue;
        }
        TNQ_SLSPM_DeleteRingSinkNodeEntry(ring->sinkNodes, *sink, ctx);
    }
    // The state is worked out once, after the last node is gone. The ring thus goes down at most
    // once, not after each node.
    if (TNQ_SLSPM_UpdateRingConfigState(*ring, ctx) == TNQ_RING_STATE_READY_TO_NOT_READY) {
        return TNQ_SLSPM_ProcessRingStateReadyToNotReady(*ring, ctx);
    }
    return TNQ_OK;
}

// ---- Virtual nodes ----

Result TNQ_SLSPM_CreateOrSetRingVirtualNode(const TNQ_CFG_RING_VIRTUAL_NODE_S& data, TNQ_LOCAL_S& ctx) {
    // Add and set share this method. Virtual nodes play no part in the ring's readiness here: no
    // state is recomputed after they change.
    TNQ_SLSPM_RING_ENTRY_S* ring = FindOrCreateRing(data.RingId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Create ring failed. [uiRingId:%d]", data.RingId);
        return TNQ_ERR_FAILED;
    }
    TNQ_SLSPM_RING_VIRTUAL_NODE_S* node = TNQ_SLSPM_FindRingVirtualNodeEntry(ring->virtualNodes, data.VirtualNodeId);
    // A new entry is made without an id. The conversion that follows writes it, and until then the
    // entry cannot be found by id.
    if (!node && TNQ_SLSPM_CreateRingVirtualNodeEntry(ring->virtualNodes, node, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Create virtual node failed. [uiRingId:%d][uiVirtualNodeId:%d]", data.RingId,
                  data.VirtualNodeId);
        return TNQ_ERR_FAILED;
    }
    TNQ_SLSPM_ConvertRingVirtualNodeCfg2Data(*node, data);
    // The engines hold the ring's tables also while its reservation changes, whose success re-sends only the
    // ring and its next nodes.
    if (TNQ_SLSPM_IsRingDownloaded(*ring))
        TNQ_DownloadToAllFesForRingVirtualNode(*ring, *node, kOperUpdateVirtualNode, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_DeleteRingVirtualNode(uint32_t ringId, uint8_t virtualNodeId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = FindRingOrLog(ringId, ctx);
    if (!ring) return TNQ_OK;
    TNQ_SLSPM_RING_VIRTUAL_NODE_S* node = TNQ_SLSPM_FindRingVirtualNodeEntry(ring->virtualNodes, virtualNodeId);
    if (!node) {
        TNQ_INFO(ctx, "Can not find ring virtual node. [uiRingId:%d][ucVirtualNodeId:%d]", ringId, virtualNodeId);
        return TNQ_OK;
    }
    // The engines are told first, because the message is built from the entry that the next step
    // removes.
    if (TNQ_SLSPM_IsRingDownloaded(*ring))
        TNQ_DownloadToAllFesForRingVirtualNode(*ring, *node, kOperDeleteVirtualNode, ctx);
    TNQ_SLSPM_DeleteRingVirtualNodeEntry(ring->virtualNodes, *node, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_BatchDeleteRingAllVirtualNode(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = FindRingOrLog(ringId, ctx);
    if (!ring) return TNQ_OK;
    // Each node is withdrawn from the engines with a delete of its own before its entry goes, just
    // as in the single delete.
    while (TNQ_SLSPM_RING_VIRTUAL_NODE_S* node = ring->virtualNodes.First()) {
        if (TNQ_SLSPM_IsRingDownloaded(*ring))
            TNQ_DownloadToAllFesForRingVirtualNode(*ring, *node, kOperDeleteVirtualNode, ctx);
        TNQ_SLSPM_DeleteRingVirtualNodeEntry(ring->virtualNodes, *node, ctx);
    }
    return TNQ_OK;
}

// ---- The map ----

Result TNQ_SLSPM_CreateOrSetRingMap(const TNQ_CFG_RING_MAP_S& map, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = FindOrCreateRing(map.RingId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Create ring failed. [uiRingId:%d]", map.RingId);
        return TNQ_ERR_FAILED;
    }
    // Both neighbours are noted before the hops are rebuilt, as the map update below may replace
    // them.
    const uint8_t eastBefore = ring->east.NextNodeId;
    const uint8_t westBefore = ring->west.NextNodeId;
    // A new map replaces the old one whole: a hop missing from it is gone, and none are merged.
    TNQ_SLSPM_DeleteAllRealNodeEntry(ring->realNodes, ctx);
    for (const TNQ_SLSPM_RING_REAL_NODE_S& hop : map.hops) {
        TNQ_SLSPM_RING_REAL_NODE_S* node = nullptr;
        if (TNQ_SLSPM_CreateRingRealNodeEntry(ring->realNodes, node, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Create ring real node failed. [uiRingId:%d]", map.RingId);
            return TNQ_ERR_FAILED;
        }
        node->NodeId = hop.NodeId;
        node->NodeLsrId = hop.NodeLsrId;
        node->HopIndex = hop.HopIndex;
    }
    // Must follow the last hop and precede the state check, since both the neighbours compared
    // below and the ring's readiness rest on the rebuilt map.
    TNQ_SLSPM_UpdateRingRingMapState(*ring);

    switch (TNQ_SLSPM_UpdateRingConfigState(*ring, ctx)) {
        case TNQ_RING_STATE_NOT_READY_TO_READY: TNQ_SLSPM_ProcessRingStateNotReadyToReady(*ring, ctx); break;
        case TNQ_RING_STATE_READY_TO_NOT_READY: TNQ_SLSPM_ProcessRingStateReadyToNotReady(*ring, ctx); break;
        case TNQ_RING_STATE_READY_TO_READY:
            // The ring itself is sent again after any map change, but the next nodes only when a
            // neighbour differs. With east 2 and west 5 before, a map giving east 4 and west 5
            // sends both messages; one that changes just a node further round the ring sends the
            // first alone.
            if (TNQ_SLSPM_IsRingInService(*ring)) {
                TNQ_DownloadToAllFesForRing(*ring, kOperUpdateRing, ctx);
                if (ring->east.NextNodeId != eastBefore || ring->west.NextNodeId != westBefore) {
                    TNQ_DownloadToAllFesForRingNextNode(*ring, kOperUpdateNextNode, ctx);
                }
            }
            // Another map counts other hops to the sink nodes: the ring LSPs, in the engines also while a
            // reservation change is under way, leave with the new TTLs.
            if (TNQ_SLSPM_IsRingDownloaded(*ring)) TNQ_SLSPM_UpdateAllRingLspXc(map.RingId, ctx);
            break;
        default: break;
    }
    return TNQ_OK;
}

// Also reached from the dispatcher when a map comes with no hops. The ring stays, along with its
// sink nodes and virtual nodes.
Result TNQ_SLSPM_DeleteRingMap(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = FindRingOrLog(ringId, ctx);
    if (!ring) return TNQ_OK;
    TNQ_SLSPM_DeleteAllRealNodeEntry(ring->realNodes, ctx);
    // Run on the emptied list, so that the state check below sees a ring without a map.
    TNQ_SLSPM_UpdateRingRingMapState(*ring);
    if (TNQ_SLSPM_UpdateRingConfigState(*ring, ctx) == TNQ_RING_STATE_READY_TO_NOT_READY) {
        TNQ_SLSPM_ProcessRingStateReadyToNotReady(*ring, ctx);
    }
    return TNQ_OK;
}

// ---- The OAM of a span ----

Result TNQ_SLSPM_CreateRingOam(const TNQ_CFG_RING_OAM_S& data, TNQ_LOCAL_S& ctx) {
    // There is one record for each ring and direction. A second add for the same pair is refused,
    // where the other views would take it as an update.
    const RingDirectionKey key{data.RingId, data.ucRingDirect};
    if (ctx.slspm.ring.oam.Find(key)) {
        TNQ_ERROR(ctx, "oam already exist. [uiRingId:%u][ucRingDirect:%u]", data.RingId, data.ucRingDirect);
        return TNQ_ERR_FAILED;
    }
    // The record is made even when the ring is unknown, and no ring is made for it. The
    // subscription is sent now only if the ring exists; otherwise it waits for the ring's basic
    // view.
    if (TNQ_SLSPM_CreateRingOamEntry(key, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    if (TNQ_IsMaster(ctx) && TNQ_SLSPM_HasRing(data.RingId, ctx)) {
        TNQ_SendGfdiRingSubsMsg(data.RingId, data.ucRingDirect, TNQ_GFD_SUBSCRIBE_RING, ctx);
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_DeleteRingOam(const TNQ_CFG_RING_OAM_S& data, TNQ_LOCAL_S& ctx) {
    const RingDirectionKey key{data.RingId, data.ucRingDirect};
    if (TNQ_IsMaster(ctx)) {
        const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(data.RingId, ctx);
        // Unsubscribing comes before the alarms are cleared, so that no further report is being
        // asked for while they are.
        if (ring) TNQ_SendGfdiRingSubsMsg(data.RingId, data.ucRingDirect, TNQ_GFD_UNSUBSCRIBE_RING, ctx);
        for (RingDirection direction : kDirections) TNQ_SLSPM_ProcRingOamAlarm(data.RingId, direction, 0, 0, ctx);
        // The APS alarms are filed under an index that only the ring knows, so they are cleared
        // only if the ring is still here after the calls above.
        ring = TNQ_SLSPM_FindRing(data.RingId, ctx);
        if (ring) {
            const uint32_t apsIndex = ring->ApsIndex;
            for (RingDirection direction : kDirections) TNQ_SLSPM_ProcRingApsAlarm(apsIndex, direction, 0, 0, ctx);
        }
    }
    // These two steps need just the key, so they run on the standby as well and also when the ring
    // no longer exists.
    TNQ_COR_KOT_DeleteRingOam(key, ctx);
    TNQ_SLSPM_DeleteRingOamEntry(key, ctx);
    return TNQ_OK;
}

// ---- Dispatch by operation ----

Result TNQ_SLSPM_ProcCfgRingBasic(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& basic = node.Data<TNQ_CFG_RING_BASIC_S>();
    // The order of these two calls holds for all five dispatchers: first the rest of the ring
    // views is read, then a release of this ring still under way is completed. If ring 5 is
    // deleted through the bandwidth machine and added again at once, the add must not work on the
    // ring that is on its way out.
    TNQ_FinishRingViewRestore(ctx);
    TNQ_SLSPM_FinishRingRelease(basic.RingId, ctx);
    switch (node.usOpCode) {
        case QOB_OP_ADD: return TNQ_SLSPM_CreateRingBasic(basic, ctx);
        case QOB_OP_SET: return TNQ_SLSPM_SetRingBasic(basic, ctx);
        case QOB_OP_DELETE: return TNQ_SLSPM_DeleteRingBasic(basic.RingId, ctx);
        default: return kUnknownOperation;
    }
}

Result TNQ_SLSPM_ProcCfgRingSinkNode(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& data = node.Data<TNQ_CFG_RING_SINK_NODE_S>();
    TNQ_FinishRingViewRestore(ctx);
    TNQ_SLSPM_FinishRingRelease(data.RingId, ctx);
    switch (node.usOpCode) {
        case QOB_OP_ADD: return TNQ_SLSPM_CreateRingSinkNode(data, ctx);
        case QOB_OP_SET: return TNQ_SLSPM_SetRingSinkNode(data, ctx);
        case QOB_OP_DELETE: return TNQ_SLSPM_DeleteRingSinkNode(data.RingId, data.SinkNodeId, ctx);
        // A batch delete uses just the ring id from the data; the sink node id in it is ignored.
        case QOB_OP_BATCH_DELETE: return TNQ_SLSPM_BatchDeleteRingAllSinkNode(data.RingId, ctx);
        default: return kUnknownOperation;
    }
}

Result TNQ_SLSPM_ProcCfgRingVirtualNode(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& data = node.Data<TNQ_CFG_RING_VIRTUAL_NODE_S>();
    TNQ_FinishRingViewRestore(ctx);
    TNQ_SLSPM_FinishRingRelease(data.RingId, ctx);
    switch (node.usOpCode) {
        // Both lead to the same method, which makes the node if it is missing and overwrites it if
        // not.
        case QOB_OP_ADD:
        case QOB_OP_SET: return TNQ_SLSPM_CreateOrSetRingVirtualNode(data, ctx);
        case QOB_OP_DELETE: return TNQ_SLSPM_DeleteRingVirtualNode(data.RingId, data.VirtualNodeId, ctx);
        case QOB_OP_BATCH_DELETE: return TNQ_SLSPM_BatchDeleteRingAllVirtualNode(data.RingId, ctx);
        default: return kUnknownOperation;
    }
}

Result TNQ_SLSPM_ProcCfgRingMap(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& map = node.Data<TNQ_CFG_RING_MAP_S>();
    TNQ_FinishRingViewRestore(ctx);
    TNQ_SLSPM_FinishRingRelease(map.RingId, ctx);
    switch (node.usOpCode) {
        case QOB_OP_ADD:
        case QOB_OP_SET:
        case QOB_OP_UPDATE:
            // A map without hops counts as a deletion. Passed on as a map, it would make a ring
            // that is not yet there; the delete leaves a missing ring missing.
            return map.hops.Empty() ? TNQ_SLSPM_DeleteRingMap(map.RingId, ctx) : TNQ_SLSPM_CreateOrSetRingMap(map, ctx);
        case QOB_OP_DELETE: return TNQ_SLSPM_DeleteRingMap(map.RingId, ctx);
        default: return kUnknownOperation;
    }
}

Result TNQ_SLSPM_ProcCfgRingOam(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& data = node.Data<TNQ_CFG_RING_OAM_S>();
    TNQ_FinishRingViewRestore(ctx);
    TNQ_SLSPM_FinishRingRelease(data.RingId, ctx);
    switch (node.usOpCode) {
        case QOB_OP_ADD: return TNQ_SLSPM_CreateRingOam(data, ctx);
        // A set has nothing to change: the record is made from the ring id and the direction
        // alone, and these are its key.
        case QOB_OP_SET: return TNQ_OK;
        case QOB_OP_DELETE: return TNQ_SLSPM_DeleteRingOam(data, ctx);
        default: return kUnknownOperation;
    }
}
