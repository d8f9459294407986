// Whether a ring can carry ring LSPs, and what follows from its map: the neighbours in each direction and the
// TTLs towards each sink node. A ring becomes ready only when it is whole, but stays ready on one direction
// for 30 seconds, the span's chance to come back, before its delayed delete takes it down.
//
// The transitions hand their work to the bandwidth machine, which may free the ring: callers look it up again.
// On the standby they do nothing; there the bandwidth state comes from the master.
#include "fes/feature_download.h"
#include "frame/jobs.h"
#include "frame/timers.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "tnq/log.h"

namespace {

constexpr uint32_t kDelayDelRingMs = 30000;
constexpr uint32_t kRingsPerCheckSlice = 100;
constexpr uint32_t kOperUpdateRing = 0x006A0300;

bool IsRealNode(uint8_t nodeId) { return nodeId >= 1 && nodeId <= TNQ_RING_LAST_REAL_NODE; }

bool AttributesChanged(const TNQ_CFG_RING_BASIC_S& old, const TNQ_SLSPM_RING_ENTRY_S& ring) {
    return old.ProtectMode != ring.ProtectMode || old.RingMtu != ring.RingMtu ||
           TNQ_SLSPM_IsRingOutIfNhpChanged(ring, old);
}

bool OnOneDirectionOnly(const TNQ_SLSPM_RING_ENTRY_S& ring) {
    return ring.RConfigState == 1 && !TNQ_SLSPM_IsRingReady(ring) && TNQ_SLSPM_IsRingOneDirectionReady(ring);
}

}  // namespace

// ---- Readiness ----

bool TNQ_SLSPM_IsOneSinkNodeReady(const RingSinkNodeTree& sinkNodes) {
    for (const TNQ_SLSPM_RING_SINK_NODE_S& sink : sinkNodes) {
        if (sink.sinkNodeState == 1) return true;
    }
    return false;
}

bool TNQ_SLSPM_IsRingReady(const TNQ_SLSPM_RING_ENTRY_S& ring) {
    return ring.LocalNodeID != 0 && ring.RingMapState == 1 && ring.east.Usable() && ring.west.Usable() &&
           TNQ_SLSPM_IsOneSinkNodeReady(ring.sinkNodes);
}

bool TNQ_SLSPM_IsRingOneDirectionReady(const TNQ_SLSPM_RING_ENTRY_S& ring) {
    return ring.LocalNodeID != 0 && ring.RingMapState == 1 && (ring.east.Usable() || ring.west.Usable()) &&
           TNQ_SLSPM_IsOneSinkNodeReady(ring.sinkNodes);
}

uint8_t TNQ_SLSPM_GetRingCfgSinkNodeState(const TNQ_CFG_RING_SINK_NODE_S& data) { return data.labels.AllSet() ? 1 : 0; }

bool TNQ_SLSPM_IsRingOutIfNhpChanged(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_CFG_RING_BASIC_S& old) {
    return ring.east.OutIfIndex != old.EastOutIfIndex || ring.east.NextHop != old.EastIp ||
           ring.west.OutIfIndex != old.WestOutIfIndex || ring.west.NextHop != old.WestIp;
}

bool TNQ_SLSPM_IsRingBandWidthChanged(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_CFG_RING_BASIC_S& old) {
    if (ring.RingBandwidth != old.RingBandwidth) return true;
    return ring.RingBandwidth != 0 &&
           (ring.east.OutIfIndex != old.EastOutIfIndex || ring.west.OutIfIndex != old.WestOutIfIndex);
}

bool TNQ_SLSPM_IsRingBasicChanged(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_CFG_RING_BASIC_S& old) {
    return ring.RingCbs != old.RingCbs || ring.RingPir != old.RingPir || ring.RingPbs != old.RingPbs ||
           ring.WorkingExp != old.WorkingExp || ring.ProtectionExp != old.ProtectionExp ||
           TNQ_SLSPM_IsRingOutIfNhpChanged(ring, old) || ring.ProtectMode != old.ProtectMode;
}

RingStateChange TNQ_SLSPM_UpdateRingConfigState(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    RingStateChange change;
    if (ring.RConfigState == 0) {
        change =
            TNQ_SLSPM_IsRingReady(ring) ? TNQ_RING_STATE_NOT_READY_TO_READY : TNQ_RING_STATE_NOT_READY_TO_NOT_READY;
    } else if (TNQ_SLSPM_IsRingReady(ring) || TNQ_SLSPM_IsRingOneDirectionReady(ring)) {
        change = TNQ_RING_STATE_READY_TO_READY;
    } else {
        change = TNQ_RING_STATE_READY_TO_NOT_READY;
    }
    ring.RConfigState = change == TNQ_RING_STATE_NOT_READY_TO_READY || change == TNQ_RING_STATE_READY_TO_READY;
    TNQ_INFO(ctx, "Ring state change is %d.", change);
    return change;
}

// ---- Transitions ----

Result TNQ_SLSPM_ProcessRingStateNotReadyToReady(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    if (ring.RConfigState == 0) {
        TNQ_REPORT_FAULT("ring %u is not ready", ring.RingId);
        return TNQ_ERR_FAILED;
    }
    ring.ucBwState = ring.RingBandwidth != 0 ? TNQ_RING_BW_STATUS_IDLE : TNQ_RING_BW_STATUS_IDLE_NO_BW;
    TNQ_SLSPM_RingBwFsm(ring.RingId, TNQ_RING_BW_INPUT_CHECK, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcessRingStateReadyToNotReady(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    // The master's machine leaves a ring that is not ready idle, with nothing reserved. The standby does the same
    // at once, lest a switchover that loses the master's backup leave it holding, and smoothing, the spans.
    if (!TNQ_IsMaster(ctx)) {
        ring.ucBwState = ring.RingBandwidth != 0 ? TNQ_RING_BW_STATUS_IDLE : TNQ_RING_BW_STATUS_IDLE_NO_BW;
        TNQ_DeleteRingBwNode(ring, ctx);
        return TNQ_OK;
    }
    if (ring.RConfigState == 1) {
        TNQ_REPORT_FAULT("ring %u is ready", ring.RingId);
        return TNQ_ERR_FAILED;
    }
    TNQ_DeleteTimer(ring.delayDelTimer, ctx);
    TNQ_SLSPM_RingBwFsm(ring.RingId, TNQ_RING_BW_INPUT_NOT_READY, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcessRingStateReadyToReady(const TNQ_CFG_RING_BASIC_S& old, TNQ_SLSPM_RING_ENTRY_S& ring,
                                              TNQ_LOCAL_S& ctx) {
    const uint32_t ringId = ring.RingId;
    const bool pathsChanged = TNQ_SLSPM_IsRingOutIfNhpChanged(ring, old);
    // While a reservation change is under way the ring LSPs are in the engines too, and its success re-sends
    // only the ring and its next nodes.
    if (AttributesChanged(old, ring) && TNQ_SLSPM_IsRingDownloaded(ring)) TNQ_SLSPM_UpdateAllRingLspXc(ringId, ctx);

    TNQ_SLSPM_RING_ENTRY_S* now = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!now) return TNQ_OK;
    if (TNQ_SLSPM_IsRingBandWidthChanged(*now, old)) {
        TNQ_SLSPM_ProcessRingBandwidthChanged(*now, ctx);
    } else if (TNQ_SLSPM_IsRingBasicChanged(*now, old) && TNQ_SLSPM_IsRingInService(*now)) {
        TNQ_DownloadToAllFesForRing(*now, kOperUpdateRing, ctx);
    }

    now = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!now || !TNQ_IsMaster(ctx) || !pathsChanged) return TNQ_OK;
    if (TNQ_SLSPM_IsRingReady(*now)) {
        TNQ_DeleteTimer(now->delayDelTimer, ctx);
    } else if (TNQ_SLSPM_IsRingOneDirectionReady(*now)) {
        TNQ_StartDelayDelRingTimer(*now, ctx);
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcRingStateChange(const TNQ_CFG_RING_BASIC_S& old, TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    switch (TNQ_SLSPM_UpdateRingConfigState(ring, ctx)) {
        case TNQ_RING_STATE_NOT_READY_TO_READY: return TNQ_SLSPM_ProcessRingStateNotReadyToReady(ring, ctx);
        case TNQ_RING_STATE_READY_TO_NOT_READY: return TNQ_SLSPM_ProcessRingStateReadyToNotReady(ring, ctx);
        case TNQ_RING_STATE_READY_TO_READY: return TNQ_SLSPM_ProcessRingStateReadyToReady(old, ring, ctx);
        default: return TNQ_OK;
    }
}

Result TNQ_SLSPM_ProcRingStateChange(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    switch (TNQ_SLSPM_UpdateRingConfigState(ring, ctx)) {
        case TNQ_RING_STATE_NOT_READY_TO_READY: return TNQ_SLSPM_ProcessRingStateNotReadyToReady(ring, ctx);
        case TNQ_RING_STATE_READY_TO_NOT_READY: return TNQ_SLSPM_ProcessRingStateReadyToNotReady(ring, ctx);
        default: return TNQ_OK;
    }
}

// ---- The map ----

void TNQ_SLSPM_UpdateRingNextNodeId(TNQ_SLSPM_RING_ENTRY_S& ring) {
    if (ring.realNodes.Size() < 2) {
        ring.east.NextNodeId = ring.west.NextNodeId = 0;
        return;
    }
    ring.east.NextNodeId = ring.realNodes.Next(*ring.realNodes.First())->NodeId;
    ring.west.NextNodeId = ring.realNodes.Last()->NodeId;
}

// From the first node on, nothing counts until the local node or the sink node is met; from the node after
// it, each node counts until the other one is met, that one too.
void TNQ_SLSPM_CalcRingSinkRealNodeTtl(const TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_SLSPM_RING_SINK_NODE_S& sink,
                                       const RingRealNodeList& nodes, uint32_t count) {
    enum class First { None, Local, Sink } first = First::None;
    uint32_t distance = 0;
    for (const TNQ_SLSPM_RING_REAL_NODE_S& node : nodes) {
        if (first == First::None) {
            if (node.NodeId == ring.LocalNodeID)
                first = First::Local;
            else if (node.NodeId == sink.SinkNodeId)
                first = First::Sink;
            continue;
        }
        ++distance;
        const uint8_t other = first == First::Local ? sink.SinkNodeId : ring.LocalNodeID;
        if (node.NodeId == other) break;
    }
    switch (first) {
        case First::Local:
            sink.EastTtl = count + distance;
            sink.WestTtl = 2 * count - distance;
            break;
        case First::Sink:
            sink.EastTtl = 2 * count - distance;
            sink.WestTtl = count + distance;
            break;
        case First::None:
            sink.EastTtl = 2 * count;
            sink.WestTtl = count;
            break;
    }
}

void TNQ_SLSPM_UpdateRingSinkNodeTtl(const TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_SLSPM_RING_SINK_NODE_S& sink) {
    const uint32_t count = ring.realNodes.Size();
    if (ring.RingMapState != 1 || ring.ProtectMode == 0) {
        sink.EastTtl = sink.WestTtl = TNQ_RING_TTL_UNSET;
    } else if (sink.SinkNodeId == ring.LocalNodeID || !IsRealNode(sink.SinkNodeId)) {
        sink.EastTtl = sink.WestTtl = 2 * count;
    } else {
        TNQ_SLSPM_CalcRingSinkRealNodeTtl(ring, sink, ring.realNodes, count);
    }
}

void TNQ_SLSPM_UpdateRingAllSinkNodeTtl(TNQ_SLSPM_RING_ENTRY_S& ring) {
    for (TNQ_SLSPM_RING_SINK_NODE_S& sink : ring.sinkNodes) TNQ_SLSPM_UpdateRingSinkNodeTtl(ring, sink);
}

void TNQ_SLSPM_UpdateRingRingMapState(TNQ_SLSPM_RING_ENTRY_S& ring) {
    ring.RingMapState = ring.realNodes.Size() >= 2 ? 1 : 0;
    TNQ_SLSPM_UpdateRingAllSinkNodeTtl(ring);
    TNQ_SLSPM_UpdateRingNextNodeId(ring);
}

// ---- Delayed delete ----

void TNQ_StartDelayDelRingTimer(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    if (ring.delayDelTimer != 0) return;
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = ring.RingId;
    if (TNQ_StartOnceTimer(ring.delayDelTimer, TimerType::DelayDelRing, kDelayDelRingMs, parameter, ctx) ==
        TimerStart::Started) {
        TNQ_INFO(ctx, "Success to create delay del ring timer for ring(%u)\n", ring.RingId);
    } else {
        TNQ_ERROR(ctx, "Fail to create deley del ring timer\r\n");
    }
}

Result TNQ_SLSPM_ProcDelayDelRingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(parameter.id, ctx);
    if (!ring) return TNQ_OK;
    ring->delayDelTimer = 0;
    // A demoted board's delays still expire: there they leave the ring to the master's backups.
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    const uint32_t ringId = ring->RingId;
    if (OnOneDirectionOnly(*ring)) {
        ring->RConfigState = 0;
        TNQ_SLSPM_ProcessRingStateReadyToNotReady(*ring, ctx);
    }
    ring = TNQ_SLSPM_FindRing(ringId, ctx);
    // A reservation change that failed ends here.
    if (ring && ring->RConfigState == 1 && ring->ucBwState == TNQ_RING_BW_STATUS_UPDATING) {
        TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_NOT_READY, ctx);
    }
    return TNQ_OK;
}

// ---- The check after a switchover ----

void TNQ_StartCheckRingReadyJob(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_StartJob({TNQ_JOB_TYPE_CHECK_RING_READY, 0xFFFFFFFF, ctx.self.TnqCid}, ctx);
}

Result TNQ_ProcCheckRingReadyJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "process check ring ready job.");
    const SlspmRingTree& rings = ctx.slspm.ring.rings;
    TNQ_SLSPM_RING_ENTRY_S* ring = rings.FindOrNext(job.cursor.uiRingCursor);
    for (uint32_t done = 0; ring; ++done) {
        if (done == kRingsPerCheckSlice) {
            job.cursor.uiRingCursor = ring->RingId;
            return TNQ_JOB_CONTINUE;
        }
        // Off the master the delays are not kept.
        if (TNQ_IsMaster(ctx) && OnOneDirectionOnly(*ring)) TNQ_StartDelayDelRingTimer(*ring, ctx);
        ring = rings.Next(*ring);
    }
    return TNQ_JOB_DONE;
}
