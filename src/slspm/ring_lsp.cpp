// The ring LSPs: four for each ready sink node of a ring in service, a working and a protection LSP leaving
// each way. LSP control builds them from the requests filled here. Besides them the engines get the ring, its
// next nodes and virtual nodes, and per sink node the cross-connects of its ring LSPs. A walk every two seconds
// puts back what is missing and retries what the bandwidth machine could not do. A release of a ring's LSPs
// goes on in slices of whole sink nodes; whatever else comes for the ring first finishes it.
//
// A protection LSP carries the other direction's TTL, and ends at its sink node only while its direction is
// switched. LSP control may notify before a call returns, so the ring and sink node are looked up again after
// each.
#include "fes/feature_download.h"
#include "frame/jobs.h"
#include "frame/timers.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "zok/kew.h"

namespace {

constexpr uint16_t kRingLspKind = 0x111;
constexpr uint32_t kRingWalkQuota = 64;
constexpr uint16_t kOperUpdate = 0x0300;
constexpr uint32_t kObjectRing = 0x006A0000;
constexpr uint32_t kObjectSinkNode = 0x006B0000;
constexpr uint32_t kObjectVirtualNode = 0x006C0000;
constexpr uint32_t kObjectNextNode = 0x006D0000;
constexpr RingLspType kTypes[] = {RingLspType::EastWorking, RingLspType::EastProtection, RingLspType::WestWorking,
                                  RingLspType::WestProtection};

struct RingLspPath {
    uint32_t inLabel;
    uint32_t outLabel;
    const RingDirectionInfo& side;
    uint32_t ttl;
};

RingLspPath PathOf(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_SLSPM_RING_SINK_NODE_S& sink, RingLspType type) {
    const RingSinkLabels& labels = sink.labels;
    switch (type) {
        case RingLspType::EastWorking:
            return {labels.EastWorkInLabel, labels.EastWorkOutLabel, ring.east, sink.EastTtl};
        case RingLspType::EastProtection:
            return {labels.EastProtInLabel, labels.EastProtOutLabel, ring.east, sink.WestTtl};
        case RingLspType::WestWorking:
            return {labels.WestWorkInLabel, labels.WestWorkOutLabel, ring.west, sink.WestTtl};
        default: return {labels.WestProtInLabel, labels.WestProtOutLabel, ring.west, sink.EastTtl};
    }
}

using RingLspCall = Result(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, TNQ_LOCAL_S& ctx);

// The ring and sink node of a call, or nothing when either has gone.
struct RingAndSink {
    TNQ_SLSPM_RING_ENTRY_S* ring;
    TNQ_SLSPM_RING_SINK_NODE_S* sink;
};

RingAndSink Find(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    return {ring, ring ? ring->sinkNodes.Find(sinkNodeId) : nullptr};
}

void DownloadSinkNode(uint32_t ringId, uint8_t sinkNodeId, uint16_t oper, TNQ_LOCAL_S& ctx) {
    if (const RingAndSink found = Find(ringId, sinkNodeId, ctx); found.sink) {
        TNQ_DownloadToAllFesForRingSinkNode(*found.ring, *found.sink, kObjectSinkNode | oper, ctx);
    }
}

// An in-segment still in its first state has never asked for its label: one made while an out-segment of its
// LSP waited for the standby to confirm a release is left so, and only another connection drives it.
bool HasLiveInSeg(const TNQ_LSP_CB_S& lsp) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (inSeg.LabelState != TNQ_INSEG_STATUS_INIT) return true;
    }
    return false;
}

bool HasBothSegments(const TNQ_LSP_CB_S* lsp) { return lsp && HasLiveInSeg(*lsp) && !lsp->outSegs.Empty(); }

}  // namespace

// ---- Roles and records ----
// The request comes value-initialised.

bool TNQ_SLSPM_IsRingLocalNodeId(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t nodeId) {
    if (nodeId == 0) {
        TNQ_REPORT_FAULT("node id 0 on ring %u", ring.RingId);
        return false;
    }
    if (nodeId <= TNQ_RING_LAST_REAL_NODE) return nodeId == ring.LocalNodeID;
    const TNQ_SLSPM_RING_VIRTUAL_NODE_S* node = TNQ_SLSPM_FindRingVirtualNodeEntry(ring.virtualNodes, nodeId);
    return node && (node->ucJointNodeId1 == ring.LocalNodeID || node->ucJointNodeId2 == ring.LocalNodeID);
}

Result TNQ_SLSPM_GetRingLspLsrRole(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_SLSPM_RING_SINK_NODE_S& sink,
                                   RingLspType type, NodeRole& role, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(ring.ApsIndex, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "Can not find ring aps Entry. [uiApsIndex:%d]", ring.ApsIndex);
        return TNQ_ERR_FAILED;
    }
    if (!TNQ_SLSPM_IsRingLocalNodeId(ring, sink.SinkNodeId)) {
        role = NodeRole::Transit;
        return TNQ_OK;
    }
    bool egress = true;
    if (ring.ProtectMode != 0 && type == RingLspType::EastProtection) egress = aps->EastSwitchResult == 1;
    if (ring.ProtectMode != 0 && type == RingLspType::WestProtection) egress = aps->WestSwitchResult == 1;
    role = egress ? NodeRole::Egress : NodeRole::Transit;
    return TNQ_OK;
}

void TNQ_SLSPM_FillCommonRingLspXc(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                   const TNQ_SLSPM_RING_SINK_NODE_S& sink, RingLspType type, TNQ_LOCAL_S& ctx) {
    request.ucMsgType = MSG_TNQI_CONNECT_LSP_XC;
    request.uiTransNum = 0;
    request.uiPresentFlags = TNQ_TLV_FLAG_LSP_KEY | TNQ_TLV_FLAG_IN_SEG | TNQ_TLV_FLAG_OUT_SEG;
    request.usLspKind = kRingLspKind;
    request.stLspKey = MakeRingLspKey(ring.RingId, sink.SinkNodeId, type);
    request.out.uiMtu = ring.RingMtu;
    request.ucLsrRole = NodeRole::None;
    TNQ_SLSPM_GetRingLspLsrRole(ring, sink, type, request.ucLsrRole, ctx);
    const RingLspPath path = PathOf(ring, sink, type);
    request.in.uiInLabel = path.inLabel;
    request.out.uiOutLabel = path.outLabel;
    request.out.uiOutIfIndex = path.side.OutIfIndex;
    request.out.stNextHop = path.side.NextHop;
    request.out.Ttl = static_cast<uint8_t>(path.ttl);
}

void TNQ_SLSPM_FillReleaseRingLspXc(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                    const TNQ_SLSPM_RING_SINK_NODE_S& sink, RingLspType type, TNQ_LOCAL_S& ctx) {
    release = {};
    release.ucReleaseFlag = TNQ_REL_FLAG_IN_SEG | TNQ_REL_FLAG_OUT_SEG;
    release.usLspKind = kRingLspKind;
    release.stLspKey = MakeRingLspKey(ring.RingId, sink.SinkNodeId, type);
    release.ucLsrRole = NodeRole::None;
    TNQ_SLSPM_GetRingLspLsrRole(ring, sink, type, release.ucLsrRole, ctx);
    const RingLspPath path = PathOf(ring, sink, type);
    release.stRelInSeg.uiInLabel = path.inLabel;
    release.stRelOutSeg.uiOutIfIndex = path.side.OutIfIndex;
    release.stRelOutSeg.uiMtu = ring.RingMtu;
    release.stRelOutSeg.uiOutLabel = path.outLabel;
    release.stRelOutSeg.stNextHop = path.side.NextHop;
    release.stRelOutSeg.Ttl = static_cast<uint8_t>(path.ttl);
}

// ---- One ring LSP ----

Result TNQ_SLSPM_RingLspConnectXc(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, TNQ_LOCAL_S& ctx) {
    const RingAndSink found = Find(ringId, sinkNodeId, ctx);
    if (!found.sink) return TNQ_ERR_FAILED;
    TNQ_COMMON_LSP_MSG_S request{};
    TNQ_SLSPM_FillCommonRingLspXc(request, *found.ring, *found.sink, type, ctx);
    return TNQ_LSPCI_ProcCommonLspXcResv(request, ctx);
}

Result TNQ_SLSPM_UpdateRingLspXc(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, TNQ_LOCAL_S& ctx) {
    const RingAndSink found = Find(ringId, sinkNodeId, ctx);
    if (!found.sink) return TNQ_ERR_FAILED;
    TNQ_COMMON_LSP_MSG_S request{};
    TNQ_SLSPM_FillCommonRingLspXc(request, *found.ring, *found.sink, type, ctx);
    return TNQ_LSPCI_ProcCommonLspXcUpdate(request, ctx);
}

Result TNQ_SLSPM_RingLspReleaseXc(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, TNQ_LOCAL_S& ctx) {
    const RingAndSink found = Find(ringId, sinkNodeId, ctx);
    if (!found.sink) return TNQ_ERR_FAILED;
    TNQ_REL_LSP_MSG_S release;
    TNQ_SLSPM_FillReleaseRingLspXc(release, *found.ring, *found.sink, type, ctx);
    return TNQ_LSPCI_ProcCommonLspXcRelease(release, ctx);
}

// ---- The four ring LSPs of a sink node ----

Result TNQ_SLSPM_CreateRingSinkNodeLsp(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    Result sum = TNQ_OK;
    for (RingLspType type : kTypes) sum += TNQ_SLSPM_RingLspConnectXc(ringId, sinkNodeId, type, ctx);
    if (sum != TNQ_OK) {
        TNQ_ERROR(ctx, "create ring lsp failed: [uiRingId:%d], [ucSinkNodeId:%u]", ringId, sinkNodeId);
        return sum;
    }
    DownloadSinkNode(ringId, sinkNodeId, kOperUpdate, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ReCreateRingSinkNodeLsp(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    bool connected = false;
    for (RingLspType type : kTypes) {
        if (HasBothSegments(TNQ_GetLspCbByKey(MakeRingLspKey(ringId, sinkNodeId, type), ctx))) continue;
        if (Result result = TNQ_SLSPM_RingLspConnectXc(ringId, sinkNodeId, type, ctx); result != TNQ_OK) {
            TNQ_ERROR(ctx, "create ring lsp failed: [uiRingId:%d], [ucSinkNodeId:%u]", ringId, sinkNodeId);
            return result;
        }
        connected = true;
    }
    if (connected) DownloadSinkNode(ringId, sinkNodeId, kOperUpdate, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_UpdateRingSinkNodeLsp(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    Result result = TNQ_OK;
    for (RingLspType type : kTypes) result = TNQ_SLSPM_UpdateRingLspXc(ringId, sinkNodeId, type, ctx);
    return result;
}

Result TNQ_SLSPM_DeleteRingSinkNodeLsp(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    Result sum = TNQ_OK;
    for (RingLspType type : kTypes) sum += TNQ_SLSPM_RingLspReleaseXc(ringId, sinkNodeId, type, ctx);
    if (sum != TNQ_OK) {
        TNQ_ERROR(ctx, "release ring lsp failed: [uiRingId:%d], [ucSinkNodeId:%u]", ringId, sinkNodeId);
        return sum;
    }
    DownloadSinkNode(ringId, sinkNodeId, FESI_OPER_DELETE, ctx);
    return TNQ_OK;
}

// The ready sink nodes from `from` in key order, for as long as `visit` says true; the walk resumes by key, as
// the call may change the tree. Gives the sink node that was refused, or 0 once none is left.
template <class Visit>
uint8_t WalkReadySinkNodes(uint32_t ringId, uint32_t from, Visit visit, TNQ_LOCAL_S& ctx) {
    for (uint32_t next = from; next <= UINT8_MAX;) {
        const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
        const TNQ_SLSPM_RING_SINK_NODE_S* sink =
            ring ? ring->sinkNodes.FindOrNext(static_cast<uint8_t>(next)) : nullptr;
        if (!sink) return 0;
        const uint8_t sinkNodeId = sink->SinkNodeId;
        if (sink->sinkNodeState == 1 && !visit(sinkNodeId)) return sinkNodeId;
        next = sinkNodeId + 1u;
    }
    return 0;
}

template <class Visit>
void ForEachReadySinkNode(uint32_t ringId, Visit visit, TNQ_LOCAL_S& ctx) {
    WalkReadySinkNodes(
        ringId, 1,
        [&](uint8_t sinkNodeId) {
            visit(sinkNodeId);
            return true;
        },
        ctx);
}

void TNQ_SLSPM_UpdateAllRingLspXc(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    ForEachReadySinkNode(
        ringId, [&](uint8_t sink) { TNQ_SLSPM_UpdateRingSinkNodeLsp(ringId, sink, ctx); }, ctx);
}

// ---- A release in slices ----

namespace {

// Four ring LSPs each: a slice of 32 sink nodes stays well within a few milliseconds.
constexpr uint32_t kSinkNodesPerReleaseSlice = 32;

uint32_t SinkNodesPerReleaseSlice(const TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return 0;  // off the master a release does nothing, and is not sliced
    const uint32_t configured = ctx.slspm.ring.sinkNodesPerReleaseSlice;
    return configured != 0 ? configured : kSinkNodesPerReleaseSlice;
}

// Releases the ready sink nodes from `from` in key order, at most `quota` of them (0: all). Gives the sink node
// where the next slice begins, or 0 when none is left.
uint8_t ReleaseSinkNodesFrom(uint32_t ringId, uint32_t from, uint32_t quota, TNQ_LOCAL_S& ctx) {
    uint32_t released = 0;
    return WalkReadySinkNodes(
        ringId, from,
        [&](uint8_t sinkNodeId) {
            if (quota != 0 && released == quota) return false;
            TNQ_SLSPM_DeleteRingSinkNodeLsp(ringId, sinkNodeId, ctx);
            ++released;
            return true;
        },
        ctx);
}

TNQ_JOB_KEY_S RingReleaseJobKey(uint32_t ringId, const TNQ_LOCAL_S& ctx) {
    return {TNQ_JOB_TYPE_RING_RELEASE, ringId, ctx.self.TnqCid};
}

void EndRingRelease(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return;
    ring->releaseFrom = 0;
    if (std::exchange(ring->deleteAfterRelease, false)) TNQ_SLSPM_RingBwFsmProcDelete(ringId, ctx);
}

// While a slice runs nothing is owed, so that what it sets off cannot release the same sink nodes again.
uint8_t RunReleaseSlice(TNQ_SLSPM_RING_ENTRY_S& ring, uint32_t quota, TNQ_LOCAL_S& ctx) {
    const uint32_t ringId = ring.RingId;
    const uint8_t from = std::exchange(ring.releaseFrom, 0);
    const uint8_t owed = ReleaseSinkNodesFrom(ringId, from, quota, ctx);
    if (owed == 0) {
        EndRingRelease(ringId, ctx);
    } else if (TNQ_SLSPM_RING_ENTRY_S* still = TNQ_SLSPM_FindRing(ringId, ctx)) {
        still->releaseFrom = owed;
    }
    return owed;
}

// The ring LSPs of the ready sink nodes, the first slice of them now.
void ReleaseAllSinkNodes(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return;
    ring->releaseFrom = 1;
    if (RunReleaseSlice(*ring, SinkNodesPerReleaseSlice(ctx), ctx) == 0) return;
    if (TNQ_StartJob(RingReleaseJobKey(ringId, ctx), ctx) == TNQ_OK) return;
    TNQ_ERROR(ctx, "Failed to start the release job of ring %u; the release ends now.", ringId);
    TNQ_SLSPM_FinishRingRelease(ringId, ctx);
}

}  // namespace

bool TNQ_SLSPM_IsRingReleasing(uint32_t ringId, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    return ring && ring->releaseFrom != 0;
}

bool TNQ_SLSPM_IsRingGoing(uint32_t ringId, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    return ring && ring->releaseFrom != 0 && ring->deleteAfterRelease;
}

void TNQ_SLSPM_FinishRingRelease(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring || ring->releaseFrom == 0) return;
    RunReleaseSlice(*ring, 0, ctx);
    TNQ_DelJobByKey(RingReleaseJobKey(ringId, ctx), ctx);
}

void TNQ_SLSPM_FinishAllRingReleases(TNQ_LOCAL_S& ctx) {
    for (uint32_t next = 0;;) {
        const TNQ_SLSPM_RING_ENTRY_S* ring = ctx.slspm.ring.rings.FindOrNext(next);
        if (!ring) return;
        const uint32_t ringId = ring->RingId;
        TNQ_SLSPM_FinishRingRelease(ringId, ctx);
        if (ringId == UINT32_MAX) return;
        next = ringId + 1;
    }
}

void TNQ_SLSPM_DeleteRingAfterRelease(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return;
    if (ring->releaseFrom != 0) {
        ring->deleteAfterRelease = true;
        return;
    }
    TNQ_SLSPM_RingBwFsmProcDelete(ringId, ctx);
}

Result TNQ_SLSPM_ProcRingReleaseJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(job.stJobKey.uiKey1, ctx);
    if (!ring || ring->releaseFrom == 0) return TNQ_JOB_DONE;
    return RunReleaseSlice(*ring, SinkNodesPerReleaseSlice(ctx), ctx) == 0 ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

// ---- All ring tables ----

Result TNQ_SLSPM_DownloadAllRingTableToFes(uint32_t ringId, uint16_t oper, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return TNQ_OK;
    TNQ_DownloadToAllFesForRing(*ring, kObjectRing | oper, ctx);
    TNQ_DownloadToAllFesForRingNextNode(*ring, kObjectNextNode | oper, ctx);
    for (const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node : ring->virtualNodes) {
        TNQ_DownloadToAllFesForRingVirtualNode(*ring, node, kObjectVirtualNode | oper, ctx);
    }
    if (oper != kOperUpdate) {
        ReleaseAllSinkNodes(ringId, ctx);
        return TNQ_OK;
    }
    ForEachReadySinkNode(
        ringId, [&](uint8_t sink) { TNQ_SLSPM_CreateRingSinkNodeLsp(ringId, sink, ctx); }, ctx);
    return TNQ_OK;
}

// ---- The walk ----

namespace {

bool IsSpanGranted(uint32_t ringId, RingDirection direction, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_BW_S* span = TNQ_SLSPM_FindRingBw({ringId, direction}, ctx);
    return span && span->ResvFlag == 1;
}

bool HoldsASpan(uint32_t ringId, const TNQ_LOCAL_S& ctx) {
    return TNQ_SLSPM_FindRingBw({ringId, TNQ_RING_DIRECTION_EAST}, ctx) ||
           TNQ_SLSPM_FindRingBw({ringId, TNQ_RING_DIRECTION_WEST}, ctx);
}

}  // namespace

// The inputs that the machine drops while the label agent or the resource manager is away are fed again here,
// as none of the peers would: a readiness, a change of bandwidth, and the grant that completed a reservation.
// A change to no bandwidth may leave a ring reserving, updating, or reserved on the spans that its grants
// brought in afterwards.
uint32_t TNQ_SLSPM_ProcRingByState(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring || ring->RConfigState != 1) return 0;
    const bool noBandwidth = ring->RingBandwidth == 0;
    switch (ring->ucBwState) {
        case TNQ_RING_BW_STATUS_IDLE_NO_BW:
        case TNQ_RING_BW_STATUS_IDLE:
            ring->ucBwState = ring->RingBandwidth != 0 ? TNQ_RING_BW_STATUS_IDLE : TNQ_RING_BW_STATUS_IDLE_NO_BW;
            TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_CHECK, ctx);
            return 1;
        // An update has nothing to reserve without bandwidth.
        case TNQ_RING_BW_STATUS_UPDATING: TNQ_SLSPM_ProcessRingBandwidthChanged(*ring, ctx); return 1;
        case TNQ_RING_BW_STATUS_RESERVING:
            if (noBandwidth) {
                TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_BW_ZERO, ctx);
                return 1;
            }
            if (!IsSpanGranted(ringId, TNQ_RING_DIRECTION_EAST, ctx) ||
                !IsSpanGranted(ringId, TNQ_RING_DIRECTION_WEST, ctx)) {
                return 0;
            }
            TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_RSV_OK, ctx);
            return 1;
        case TNQ_RING_BW_STATUS_RESERVED: {
            if (noBandwidth && HoldsASpan(ringId, ctx)) {
                TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_BW_ZERO, ctx);
                return 1;
            }
            uint32_t count = 0;
            ForEachReadySinkNode(
                ringId,
                [&](uint8_t sink) {
                    TNQ_SLSPM_ReCreateRingSinkNodeLsp(ringId, sink, ctx);
                    ++count;
                },
                ctx);
            return count;
        }
        default: return 0;
    }
}

// The cursor lives in the context: a timer's parameter is a copy. A demoted board's timer runs on, doing nothing.
Result TNQ_SLSPM_ProcRingTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    const SlspmRingTree& rings = ctx.slspm.ring.rings;
    const TNQ_SLSPM_RING_ENTRY_S* ring = rings.FindOrNext(ctx.slspm.ringWalkCursor);
    if (!ring) ring = rings.First();
    if (!ring) return TNQ_OK;
    const uint32_t start = ring->RingId;
    uint32_t at = start;
    uint32_t sum = 0;
    while (true) {
        sum += TNQ_SLSPM_ProcRingByState(at, ctx);
        const TNQ_SLSPM_RING_ENTRY_S* next = rings.FindNext(at);
        if (!next) next = rings.First();
        if (!next || next->RingId == start) return TNQ_OK;
        if (sum >= kRingWalkQuota) {
            ctx.slspm.ringWalkCursor = next->RingId;
            return TNQ_OK;
        }
        at = next->RingId;
    }
}

// ---- Smoothing with LSP control ----

// The ring LSPs that the ring would ask for now: those of its ready sink nodes, while its tables are in the
// engines. LSP control ages the others, such as those whose release a promoted standby never heard of.
Result TNQ_SLSPM_SmoothRingLsp(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    if (!TNQ_SLSPM_IsRingDownloaded(*ring)) return TNQ_OK;
    ForEachReadySinkNode(
        ringId,
        [&](uint8_t sinkNodeId) {
            for (RingLspType type : kTypes) {
                const TNQ_SLSPM_RING_ENTRY_S* now = TNQ_SLSPM_FindRing(ringId, ctx);
                const TNQ_SLSPM_RING_SINK_NODE_S* sink = now ? now->sinkNodes.Find(sinkNodeId) : nullptr;
                if (!sink) return;
                TNQ_COMMON_LSP_MSG_S request{};
                TNQ_SLSPM_FillCommonRingLspXc(request, *now, *sink, type, ctx);
                TNQ_LSPCI_SmoothUpdateLspXc(request, ctx);
            }
        },
        ctx);
    return TNQ_OK;
}

// ---- LSP control's request to set a ring LSP up again ----

Result TNQ_SLSPM_ReSetupRing(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[PTN-RING]reset up ring lsp.");
    const uint64_t now = KEW_GetCpuTick() / KEW_TICKS_PER_MS;
    TNQ_INFO(ctx, "[PTN-RING]time is %u, %u", static_cast<uint32_t>(now >> 32), static_cast<uint32_t>(now));
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    const RingLspId& key = notify.stLspKey.ring;
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(key.RingId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Can not find ring entry by id(%u).", key.RingId);
        return TNQ_OK;
    }
    const TNQ_SLSPM_RING_SINK_NODE_S* sink = ring->sinkNodes.Find(key.SinkNodeId);
    if (!sink) {
        TNQ_ERROR(ctx, "Can not find sinknode by nodeid(%u).", key.SinkNodeId);
        return TNQ_OK;
    }
    if (TNQ_SLSPM_IsRingInService(*ring) && sink->sinkNodeState == 1) {
        TNQ_INFO(ctx, "RING is ok, connect xc.");
        return TNQ_SLSPM_RingLspConnectXc(key.RingId, key.SinkNodeId, key.lspType, ctx);
    }
    TNQ_INFO(ctx, "Can not reset, RConfigState is %u, BWState is %u, sinkNodeState is %u", ring->RConfigState,
             ring->ucBwState, sink->sinkNodeState);
    return TNQ_OK;
}
