// The records of protection rings and the small questions asked of them. A ring owns its sink nodes, map and
// virtual nodes and the mismatch records of its spans, and frees them with itself; its APS entry, bandwidth
// and OAM entries are deleted by whoever deletes the configuration that made them.
//
// Virtual nodes are numbered by their place in the list, from 1, so that the paged display can resume at a
// number; a delete closes the gap.
#include "slspm/ring_data.h"

#include <algorithm>
#include <cstring>

#include "frame/timers.h"
#include "slspm/ring.h"
#include "slspm/slsp_data.h"
#include "store/oam.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

bool IsSet(uint32_t label) { return label != TNQ_SLSP_UNSET; }

// Ring and node ids use 0 for "none" while a label has its own unset marker, so the two are tested
// differently. An LSP enters a ring only with all three: the ring, the sink node where it leaves
// again, and an out label.
bool EntersRing(const TNQ_SLSPM_UNISTATICLSP_S& side) {
    return side.EnterRingId != 0 && side.EnterSinkNodeId != 0 && IsSet(side.OutLabel);
}

// Clears the target first, so that nothing of a longer old text stays behind the new one, then
// copies at most N - 1 characters, which keeps the last byte a terminator. With N = 4 a source of
// "abcd" arrives as "abc". The two arrays must be different ones, as the fill would wipe the
// source.
template <size_t N>
void CopyText(std::array<char, N>& to, const std::array<char, N>& from) {
    to.fill('\0');
    std::memcpy(to.data(), from.data(), strnlen(from.data(), N - 1));
}

// Puts a filled record into its tree but leaves the ownership with the caller's handle. On TNQ_OK
// the caller must release() the handle, or the tree would point at a freed record; on a duplicate
// key the handle still owns the record and drops it on return. The key must be set before the
// call.
template <class T, class TreeType>
Result InsertNew(TreeType& tree, Owned<T>& created, const char* what, TNQ_LOCAL_S& ctx) {
    if (tree.Insert(*created)) return TNQ_OK;
    TNQ_REPORT_FAULT("%s is in its tree already", what);
    TNQ_ERROR(ctx, "Insert %s failed.", what);
    return TNQ_ERR_FAILED;
}

}  // namespace

// ---- Rings ----

void TNQ_SLSPM_InitRingDirectionInfo(RingDirectionInfo& direction) {
    // The whole struct is reset before the unset marker goes in; the other way round the marker
    // would be wiped.
    direction = {};
    direction.OutIfIndex = TNQ_RING_UNSET;
}

void TNQ_SLSPM_InitRingMapInfo(TNQ_SLSPM_RING_ENTRY_S& ring) {
    ring.RingMapState = 0;
    TNQ_SLSPM_InitRingDirectionInfo(ring.east);
    TNQ_SLSPM_InitRingDirectionInfo(ring.west);
}

// Gives the fields their creation values but leaves RingId, the sink nodes and the node lists as
// they are. The timer handle is overwritten and not stopped, so this is for a ring without a
// running delayed delete.
void TNQ_SLSPM_InitRingEntry(TNQ_SLSPM_RING_ENTRY_S& ring) {
    ring.ApsIndex = 0;
    ring.LocalNodeID = 0;
    // A new ring has no bandwidth yet still starts as IDLE. Once RConfigState is 1, the ring walk
    // chooses between IDLE and IDLE_NO_BW from RingBandwidth before it feeds the machine.
    ring.ucBwState = TNQ_RING_BW_STATUS_IDLE;
    ring.RConfigState = 0;
    ring.ProtectMode = 0;
    ring.WorkingExp = TNQ_RING_EXP_UNSET;
    ring.ProtectionExp = TNQ_RING_EXP_UNSET;
    ring.ucResAlarmFlag = 0;
    ring.RingBandwidth = ring.EastBwAvailable = ring.WestBwAvailable = 0;
    ring.RingPir = ring.RingCbs = ring.RingPbs = ring.RingMtu = 0;
    ring.acRingName.fill('\0');
    ring.ringDesc.fill('\0');
    ring.delayDelTimer = 0;
    TNQ_SLSPM_InitRingMapInfo(ring);
}

// Creates a ring with default values under its id. The output pointer is set only on success, so a
// caller must not read it after a failure.
Result TNQ_SLSPM_CreateRingEntry(uint32_t ringId, TNQ_SLSPM_RING_ENTRY_S*& created, TNQ_LOCAL_S& ctx) {
    if (ringId == 0) {
        TNQ_ERROR(ctx, "CreateOrSet Ring: uiRingId[%d] is invalid.\r\n", ringId);
        return TNQ_ERR_FAILED;
    }
    // A second creation is refused, not merged: the ring already there keeps its settings and its
    // nodes.
    if (TNQ_SLSPM_FindRing(ringId, ctx)) {
        TNQ_REPORT_FAULT("ring %u exists already", ringId);
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Create Ring: create RingEntry uiRingId[%d].\r\n", ringId);
    Owned<TNQ_SLSPM_RING_ENTRY_S> ring(TNQ_New<TNQ_SLSPM_RING_ENTRY_S>(MemClass::RingEntry, ctx));
    if (!ring) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring item.\r\n");
        return TNQ_ERR_FAILED;
    }
    // The id is the tree key and has to be in place before the insert; the initialisation after it
    // does not touch it.
    ring->RingId = ringId;
    TNQ_SLSPM_InitRingEntry(*ring);
    if (Result result = InsertNew(ctx.slspm.ring.rings, ring, "ring", ctx); result != TNQ_OK) return result;
    // The tree refers to the record from here on, so the handle gives it up; the record then lives
    // until TNQ_SLSPM_DeleteRingEntry.
    created = ring.release();
    return TNQ_OK;
}

// Does nothing for an unknown id. The ring LSPs are not released here, and their release requests
// are filled from the ring and its sink nodes, so they have to be released before this call.
// Reference counts are keyed by ids and stay too.
void TNQ_SLSPM_DeleteRingEntry(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return;
    // Out of the tree first: from here a lookup by id no longer finds the half-dismantled ring,
    // while the local pointer stays good until the last line.
    ctx.slspm.ring.rings.Erase(*ring);
    TNQ_SLSPM_DestroySinkNodeTree(ring->sinkNodes, ctx);
    TNQ_SLSPM_DeleteAllRealNodeEntry(ring->realNodes, ctx);
    while (TNQ_SLSPM_RING_VIRTUAL_NODE_S* node = ring->virtualNodes.PopFirst()) TNQ_Delete(node);
    // The handle is kept in the ring, so the timer has to be stopped before the ring is freed. It
    // is 0 on a ring whose delayed delete was never set.
    TNQ_DeleteTimer(ring->delayDelTimer, ctx);
    TNQ_FreeAlarmMismatchMem(ring->mismatch.east);
    TNQ_FreeAlarmMismatchMem(ring->mismatch.west);
    TNQ_Delete(ring);
}

TNQ_SLSPM_RING_ENTRY_S* TNQ_SLSPM_FindRing(uint32_t ringId, const TNQ_LOCAL_S& ctx) {
    return ctx.slspm.ring.rings.Find(ringId);
}

bool TNQ_SLSPM_HasRing(uint32_t ringId, const TNQ_LOCAL_S& ctx) { return TNQ_SLSPM_FindRing(ringId, ctx) != nullptr; }

// Tells a missing ring (nullopt) from a ring without a name (an empty view). The view points into
// the ring record, so it must not be kept past a rename or the ring's deletion.
std::optional<std::string_view> TNQ_SLSPM_GetRingName(uint32_t ringId, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return std::nullopt;
    return std::string_view(ring->acRingName.data(), strnlen(ring->acRingName.data(), TNQ_RING_TEXT_SIZE - 1));
}

// Ring ids begin at 1, as creation refuses 0, so a search from 0 gives the lowest ring.
std::optional<uint32_t> TNQ_SLSPM_FirstRing(const TNQ_LOCAL_S& ctx) { return TNQ_SLSPM_RingFrom(0, ctx); }

// The search includes the id given: with rings 3 and 7, 3 gives 3, 4 gives 7 and 8 gives nothing.
// To step on, a caller passes the last id plus one.
std::optional<uint32_t> TNQ_SLSPM_RingFrom(uint32_t ringId, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = ctx.slspm.ring.rings.FindOrNext(ringId);
    if (!ring) return std::nullopt;
    return ring->RingId;
}

bool TNQ_SLSPM_HasRingAps(const TNQ_LOCAL_S& ctx) { return !ctx.slspm.ring.aps.Empty(); }

// ---- APS entries ----

void TNQ_SLSPM_InitRingApsEntry(TNQ_SLSPM_RING_APS_S& aps) {
    aps.RingId = 0;
    aps.EastSwitchResult = aps.WestSwitchResult = 0;
    aps.EastApsState = aps.WestApsState = TNQ_RING_APS_STATE_UNSET;
    aps.EastAlarmEvent = aps.WestAlarmEvent = 0;
}

// Unlike the ring's creator this one makes no lookup of its own; an index in use shows only when
// the insert fails, and the new record is then dropped while the old one stays.
Result TNQ_SLSPM_CreateRingApsEntry(uint32_t apsIndex, TNQ_SLSPM_RING_APS_S*& created, TNQ_LOCAL_S& ctx) {
    if (apsIndex == 0) {
        TNQ_ERROR(ctx, "CreateOrSet Ring aps: uiApsIndex[%d] is invalid.\r\n", apsIndex);
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Create Ring Aps: create RingApsEntry uiApsIndex[%d].\r\n", apsIndex);
    Owned<TNQ_SLSPM_RING_APS_S> aps(TNQ_New<TNQ_SLSPM_RING_APS_S>(MemClass::RingEntry, ctx));
    if (!aps) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring aps item.\r\n");
        return TNQ_ERR_FAILED;
    }
    aps->ApsIndex = apsIndex;
    TNQ_SLSPM_InitRingApsEntry(*aps);
    if (Result result = InsertNew(ctx.slspm.ring.aps, aps, "ring aps", ctx); result != TNQ_OK) return result;
    created = aps.release();
    return TNQ_OK;
}

// Does not look for rings that still carry this index. For such a ring the role lookup of its ring
// LSPs fails afterwards.
void TNQ_SLSPM_DeleteRingApsEntry(uint32_t apsIndex, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) return;
    ctx.slspm.ring.aps.Erase(*aps);
    TNQ_Delete(aps);
}

TNQ_SLSPM_RING_APS_S* TNQ_SLSPM_FindRingAps(uint32_t apsIndex, const TNQ_LOCAL_S& ctx) {
    return ctx.slspm.ring.aps.Find(apsIndex);
}

// ---- Sink nodes ----

void TNQ_SLSPM_InitRingSinkNodeEntry(TNQ_SLSPM_RING_SINK_NODE_S& node) {
    // State 0 is not ready: the walks that connect, update and release ring LSPs take only sink
    // nodes in state 1.
    node.sinkNodeState = 0;
    node.EastTtl = node.WestTtl = TNQ_RING_TTL_UNSET;
    // Eight labels, an in and an out label for the working and the protection LSP of each
    // direction. They stay unset until the configuration record is copied in.
    node.labels = {TNQ_RING_UNSET, TNQ_RING_UNSET, TNQ_RING_UNSET, TNQ_RING_UNSET,
                   TNQ_RING_UNSET, TNQ_RING_UNSET, TNQ_RING_UNSET, TNQ_RING_UNSET};
}

// The tree is passed in, so the id has to be unique only within that tree; two rings may each have
// a sink node 5.
Result TNQ_SLSPM_CreateRingSinkNodeEntry(uint8_t sinkNodeId, RingSinkNodeTree& tree,
                                         TNQ_SLSPM_RING_SINK_NODE_S*& created, TNQ_LOCAL_S& ctx) {
    if (sinkNodeId == 0) {
        TNQ_ERROR(ctx, "Create sink node: ucNodeId[%u] is invalid.\r\n", sinkNodeId);
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Create sink node: create RingSinkNodeEntry ucNodeId[%u].\r\n", sinkNodeId);
    Owned<TNQ_SLSPM_RING_SINK_NODE_S> node(TNQ_New<TNQ_SLSPM_RING_SINK_NODE_S>(MemClass::RingEntry, ctx));
    if (!node) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring sink node item.\r\n");
        return TNQ_ERR_FAILED;
    }
    node->SinkNodeId = sinkNodeId;
    TNQ_SLSPM_InitRingSinkNodeEntry(*node);
    if (Result result = InsertNew(tree, node, "ring sink node", ctx); result != TNQ_OK) return result;
    created = node.release();
    return TNQ_OK;
}

// The node must be in this tree, and the reference is dead after the call. Release its ring LSPs
// first: the release looks the sink node up for its labels and fails once the node has gone.
void TNQ_SLSPM_DeleteRingSinkNodeEntry(RingSinkNodeTree& tree, TNQ_SLSPM_RING_SINK_NODE_S& node, TNQ_LOCAL_S&) {
    tree.Erase(node);
    TNQ_Delete(&node);
}

// Each node is taken out before it is freed, so the tree never refers to freed memory and is
// empty, and usable again, at the end.
void TNQ_SLSPM_DestroySinkNodeTree(RingSinkNodeTree& tree, TNQ_LOCAL_S&) {
    while (TNQ_SLSPM_RING_SINK_NODE_S* node = tree.PopFirst()) TNQ_Delete(node);
}

// ---- Map hops and virtual nodes ----

Result TNQ_SLSPM_CreateRingRealNodeEntry(RingRealNodeList& list, TNQ_SLSPM_RING_REAL_NODE_S*& created,
                                         TNQ_LOCAL_S& ctx) {
    // A plain pointer is enough here, as nothing between the allocation and the append can return
    // early. The hop's place and contents are left to the caller.
    auto* node = TNQ_New<TNQ_SLSPM_RING_REAL_NODE_S>(MemClass::RingEntry, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring real node item.\r\n");
        return TNQ_ERR_FAILED;
    }
    list.PushBack(*node);
    created = node;
    return TNQ_OK;
}

void TNQ_SLSPM_DeleteAllRealNodeEntry(RingRealNodeList& list, TNQ_LOCAL_S&) {
    while (TNQ_SLSPM_RING_REAL_NODE_S* node = list.PopFirst()) TNQ_Delete(node);
}

// The same for the hops that hang on a ring map's configuration node. A node without data has no
// hop list to empty, and its data must not be read.
void TNQ_SLSPM_DeleteAllRealNodeEntry(TNQ_CFG_INFO_NODE_S& ringMap, TNQ_LOCAL_S& ctx) {
    if (ringMap.data) TNQ_SLSPM_DeleteAllRealNodeEntry(ringMap.Data<TNQ_CFG_RING_MAP_S>().hops, ctx);
}

void TNQ_SLSPM_InitRingVirtualNodeEntry(TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) {
    node.VirtualNodeIndex = node.DestRingId = 0;
    node.VirtualNodeId = node.ucJointNodeId1 = node.ucJointNodeId2 = 0;
}

Result TNQ_SLSPM_CreateRingVirtualNodeEntry(RingVirtualNodeList& list, TNQ_SLSPM_RING_VIRTUAL_NODE_S*& created,
                                            TNQ_LOCAL_S& ctx) {
    auto* node = TNQ_New<TNQ_SLSPM_RING_VIRTUAL_NODE_S>(MemClass::RingEntry, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring virtual node item.\r\n");
        return TNQ_ERR_FAILED;
    }
    TNQ_SLSPM_InitRingVirtualNodeEntry(*node);
    list.PushBack(*node);
    // The index is read after the append, plus one: the first virtual node is numbered 2.
    node->VirtualNodeIndex = list.Size() + 1;
    created = node;
    return TNQ_OK;
}

// The node must be in this list, and the reference is dead after the call. Places held elsewhere,
// such as a display cursor, are not adjusted.
void TNQ_SLSPM_DeleteRingVirtualNodeEntry(RingVirtualNodeList& list, TNQ_SLSPM_RING_VIRTUAL_NODE_S& node,
                                          TNQ_LOCAL_S&) {
    // Renumbers before the erase, as the walk starts from the node's own link. Deleting place 4 of
    // 3, 4, 5, 6 turns 5 and 6 into 4 and 5.
    for (TNQ_SLSPM_RING_VIRTUAL_NODE_S* behind = list.Next(node); behind; behind = list.Next(*behind)) {
        --behind->VirtualNodeIndex;
    }
    list.Erase(node);
    TNQ_Delete(&node);
}

// Searches by the configured node id, not by the place in the list that the paged display uses.
// Gives the first match, or null.
TNQ_SLSPM_RING_VIRTUAL_NODE_S* TNQ_SLSPM_FindRingVirtualNodeEntry(const RingVirtualNodeList& list,
                                                                  uint8_t virtualNodeId) {
    return list.FindIf([&](const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) { return node.VirtualNodeId == virtualNodeId; });
}

int TNQ_SLSPM_CmpRingRealNode(uint32_t cursor, const TNQ_SLSPM_RING_REAL_NODE_S& node) {
    return CompareInOrder(cursor, node.HopIndex);
}

int TNQ_SLSPM_CmpRingVirtualNode(uint32_t cursor, const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) {
    return CompareInOrder(cursor, node.VirtualNodeIndex);
}

// The first hop with cursor <= HopIndex: with hops 1, 3 and 4 a cursor of 2 gives hop 3, and 5
// gives null. This pages correctly only while the list is in ascending order of HopIndex.
const TNQ_SLSPM_RING_REAL_NODE_S* TNQ_SLSPM_DLLFindOrFindNext(const RingRealNodeList& list, uint32_t cursor) {
    return list.FindIf(
        [&](const TNQ_SLSPM_RING_REAL_NODE_S& node) { return TNQ_SLSPM_CmpRingRealNode(cursor, node) <= 0; });
}

// The same search over the places of the virtual nodes. Since a delete closes the gap, a cursor
// taken before it may pass over the node that moved up.
const TNQ_SLSPM_RING_VIRTUAL_NODE_S* TNQ_SLSPM_SLLFindOrFindNext(const RingVirtualNodeList& list, uint32_t cursor) {
    return list.FindIf(
        [&](const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) { return TNQ_SLSPM_CmpRingVirtualNode(cursor, node) <= 0; });
}

// ---- OAM and bandwidth entries ----

Result TNQ_SLSPM_CreateRingOamEntry(const RingDirectionKey& key, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Create RingOam node: create RingOamNodeEntry [uiRingId:%u][ucRingDirect:%u].\r\n", key.RingId,
             key.ucRingDirect);
    Owned<TNQ_SLSPM_RING_OAM_S> oam(TNQ_New<TNQ_SLSPM_RING_OAM_S>(MemClass::RingEntry, ctx));
    if (!oam) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring oam item.\r\n");
        return TNQ_ERR_FAILED;
    }
    oam->key = key;
    // A key already present fails without a log line or a fault report, and the entry there stays
    // as it was.
    if (!ctx.slspm.ring.oam.Insert(*oam)) return TNQ_ERR_FAILED;
    oam.release();
    return TNQ_OK;
}

void TNQ_SLSPM_DeleteRingOamEntry(const RingDirectionKey& key, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_OAM_S* oam = ctx.slspm.ring.oam.Find(key);
    if (!oam) return;
    ctx.slspm.ring.oam.Erase(*oam);
    TNQ_Delete(oam);
}

Result TNQ_SLSPM_CreateRingBwEntry(const RingDirectionKey& key, TNQ_SLSPM_RING_BW_S*& created, TNQ_LOCAL_S& ctx) {
    // The old entry goes before the new one is allocated, so a failure below leaves the key with
    // no entry at all. Pointers to the old entry are dead from here, and the key passed in must
    // not be the old entry's own, as it is read again.
    TNQ_SLSPM_DeleteRingBwEntry(key, ctx);
    TNQ_INFO(ctx, "Create RingBw node: create RingBwNodeEntry [uiRingId:%u][ucRingDirect:%u].\r\n", key.RingId,
             key.ucRingDirect);
    Owned<TNQ_SLSPM_RING_BW_S> bandwidth(TNQ_New<TNQ_SLSPM_RING_BW_S>(MemClass::RingEntry, ctx));
    if (!bandwidth) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring bw item.\r\n");
        return TNQ_ERR_FAILED;
    }
    bandwidth->key = key;
    // No interface is chosen yet; the caller fills in the rest through the output pointer.
    bandwidth->OutIfIndex = TNQ_RING_UNSET;
    if (Result result = InsertNew(ctx.slspm.ring.bandwidth, bandwidth, "ring bw", ctx); result != TNQ_OK) {
        return result;
    }
    created = bandwidth.release();
    return TNQ_OK;
}

// Removes only the record and does nothing for an unknown key, which lets the creator call it
// without looking first.
void TNQ_SLSPM_DeleteRingBwEntry(const RingDirectionKey& key, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_BW_S* bandwidth = TNQ_SLSPM_FindRingBw(key, ctx);
    if (!bandwidth) return;
    ctx.slspm.ring.bandwidth.Erase(*bandwidth);
    TNQ_Delete(bandwidth);
}

TNQ_SLSPM_RING_BW_S* TNQ_SLSPM_FindRingBw(const RingDirectionKey& key, const TNQ_LOCAL_S& ctx) {
    return ctx.slspm.ring.bandwidth.Find(key);
}

// ---- Configuration records ----

void TNQ_SLSPM_ConvertRingBasicCfg2Data(TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_CFG_RING_BASIC_S& basic) {
    ring.ApsIndex = basic.ApsIndex;
    ring.LocalNodeID = basic.LocalNodeID;
    ring.ProtectMode = basic.ProtectMode;
    ring.WorkingExp = basic.WorkingExp;
    ring.ProtectionExp = basic.ProtectionExp;
    ring.RingBandwidth = basic.RingBandwidth;
    ring.EastBwAvailable = basic.EastBwAvailable;
    ring.WestBwAvailable = basic.WestBwAvailable;
    ring.RingPir = basic.RingPir;
    ring.RingCbs = basic.RingCbs;
    ring.RingPbs = basic.RingPbs;
    ring.RingMtu = basic.RingMtu;
    // Only the interface and next hop of each direction come from the configuration; the direction
    // records are not replaced as a whole.
    ring.east.OutIfIndex = basic.EastOutIfIndex;
    ring.east.NextHop = basic.EastIp;
    ring.west.OutIfIndex = basic.WestOutIfIndex;
    ring.west.NextHop = basic.WestIp;
    CopyText(ring.acRingName, basic.acRingName);
    CopyText(ring.ringDesc, basic.ringDesc);
}

// The reverse copy, which also carries RingId. A setting added to one of the two functions has to
// be added to the other, or it is lost on the way back.
void TNQ_SLSPM_ConvertRingBasicData2Cfg(TNQ_CFG_RING_BASIC_S& basic, const TNQ_SLSPM_RING_ENTRY_S& ring) {
    basic.RingId = ring.RingId;
    basic.ApsIndex = ring.ApsIndex;
    basic.LocalNodeID = ring.LocalNodeID;
    basic.ProtectMode = ring.ProtectMode;
    basic.WorkingExp = ring.WorkingExp;
    basic.ProtectionExp = ring.ProtectionExp;
    basic.RingBandwidth = ring.RingBandwidth;
    basic.EastBwAvailable = ring.EastBwAvailable;
    basic.WestBwAvailable = ring.WestBwAvailable;
    basic.RingPir = ring.RingPir;
    basic.RingCbs = ring.RingCbs;
    basic.RingPbs = ring.RingPbs;
    basic.RingMtu = ring.RingMtu;
    basic.EastOutIfIndex = ring.east.OutIfIndex;
    basic.EastIp = ring.east.NextHop;
    basic.WestOutIfIndex = ring.west.OutIfIndex;
    basic.WestIp = ring.west.NextHop;
    CopyText(basic.acRingName, ring.acRingName);
    CopyText(basic.ringDesc, ring.ringDesc);
}

// Takes the labels only; the node's id, TTLs and ready state are kept.
void TNQ_SLSPM_ConvertRingSinkNodeCfg2Data(TNQ_SLSPM_RING_SINK_NODE_S& node, const TNQ_CFG_RING_SINK_NODE_S& data) {
    node.labels = data.labels;
}

void TNQ_SLSPM_ConvertRingVirtualNodeCfg2Data(TNQ_SLSPM_RING_VIRTUAL_NODE_S& node,
                                              const TNQ_CFG_RING_VIRTUAL_NODE_S& data) {
    // VirtualNodeIndex is left out on purpose of the list: it follows from the node's place there,
    // not from the configuration.
    node.VirtualNodeId = data.VirtualNodeId;
    node.DestRingId = data.DestRingId;
    node.ucJointNodeId1 = data.ucJointNodeId1;
    node.ucJointNodeId2 = data.ucJointNodeId2;
}

// ---- Reference counts and lookups ----

Result TNQ_SLSPM_RingNodeRefCountAdd(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx) {
    // Counts are kept per pair of ring and sink node and do not ask whether either exists, so a
    // count can come before its ring and outlast it.
    SlspmRingRefTree& counts = ctx.slspm.ring.refCounts;
    TNQ_SLSPM_RING_NODE_REF_S* count = counts.Find({ringId, sinkNodeId});
    if (count) {
        ++count->RefCount;
    } else {
        Owned<TNQ_SLSPM_RING_NODE_REF_S> created(TNQ_New<TNQ_SLSPM_RING_NODE_REF_S>(MemClass::RingEntry, ctx));
        if (!created) {
            TNQ_ERROR(ctx, "Memory alloc failed for ring node reference count.\r\n");
            return TNQ_ERR_FAILED;
        }
        created->key = {ringId, sinkNodeId};
        // The first LSP creates the record with a count of 1, a second one raises it to 2. If the
        // allocation or the insert fails, nothing has been counted.
        created->RefCount = 1;
        if (Result result = InsertNew(counts, created, "ring node reference count", ctx); result != TNQ_OK) {
            return result;
        }
        count = created.release();
    }
    TNQ_INFO(ctx, "Ring Node Ref Count Add: [RingId:%d,SinkNodeId:%u,RefCount:%d].", ringId, sinkNodeId,
             count->RefCount);
    return TNQ_OK;
}

// Undoes one successful add. The record goes with its last reference, so a stored count is at
// least 1 between calls, and one subtraction too many ends as a failed lookup instead of wrapping
// below 0.
Result TNQ_SLSPM_RingNodeRefCountSub(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx) {
    SlspmRingRefTree& counts = ctx.slspm.ring.refCounts;
    TNQ_SLSPM_RING_NODE_REF_S* count = counts.Find({ringId, sinkNodeId});
    if (!count) {
        TNQ_ERROR(ctx, "Failed to find ring reference count node.\r\n");
        return TNQ_ERR_FAILED;
    }
    --count->RefCount;
    TNQ_INFO(ctx, "Ring Node Ref Count Sub: [RingId:%d,SinkNodeId:%u,RefCount:%d].", ringId, sinkNodeId,
             count->RefCount);
    // Freed only after the log line, which still reads the count.
    if (count->RefCount == 0) {
        counts.Erase(*count);
        TNQ_Delete(count);
    }
    return TNQ_OK;
}

uint32_t TNQ_SLSPM_GetRingNodeRefCount(uint32_t ringId, uint8_t sinkNodeId, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_NODE_REF_S* count = ctx.slspm.ring.refCounts.Find({ringId, sinkNodeId});
    return count ? count->RefCount : 0;
}

// On failure nodeId is left as it was. Success may still give 0, the creation value, while no
// local node id is configured.
Result TNQ_SLSPM_GetRingNodeId(uint32_t ringId, uint8_t& nodeId, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    nodeId = ring->LocalNodeID;
    return TNQ_OK;
}

// ---- Static LSPs that enter a ring ----

bool TNQ_SLSPM_CheckIsUniSlspEntryRingFwd(const TNQ_SLSPM_BISTATICLSP_S& entry) {
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.forward;
    switch (entry.LsrRole) {
        case NodeRole::Ingress: return EntersRing(side);
        case NodeRole::Transit: return EntersRing(side) && IsSet(side.InLabel);
        default: return false;
    }
}

// The mirror image: the backward direction starts at the egress and ends at the ingress, so here
// the egress needs no in label and the ingress gives false.
bool TNQ_SLSPM_CheckIsUniSlspEntryRingBwd(const TNQ_SLSPM_BISTATICLSP_S& entry) {
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.backward;
    switch (entry.LsrRole) {
        case NodeRole::Transit: return EntersRing(side) && IsSet(side.InLabel);
        case NodeRole::Egress: return EntersRing(side);
        default: return false;
    }
}

bool TNQ_SLSPM_CheckIsUniSlspEntryRing(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S&) {
    switch (direction) {
        case SlspDirection::Forward: return TNQ_SLSPM_CheckIsUniSlspEntryRingFwd(entry);
        case SlspDirection::Backward: return TNQ_SLSPM_CheckIsUniSlspEntryRingBwd(entry);
        default: return false;
    }
}

// Whether a bidirectional LSP has what it needs with at least one direction going through a ring.
// The direction that does not enter must be complete as an ordinary LSP.
bool TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const bool forwardEnters = TNQ_SLSPM_CheckIsUniSlspEntryRingFwd(entry);
    const bool backwardEnters = TNQ_SLSPM_CheckIsUniSlspEntryRingBwd(entry);
    const bool forwardComplete = TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Forward, ctx);
    const bool backwardComplete = TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Backward, ctx);
    switch (entry.LsrRole) {
        case NodeRole::Ingress: return forwardEnters && backwardComplete;
        case NodeRole::Transit:
            // At a transit node either direction or both may enter. Two complete directions of
            // which neither enters give false, as does one that enters beside one that is neither
            // entering nor complete.
            return (forwardEnters && backwardEnters) || (forwardEnters && backwardComplete) ||
                   (forwardComplete && backwardEnters);
        case NodeRole::Egress: return forwardComplete && backwardEnters;
        default: return false;
    }
}

// A CR-LSP has one direction, and here leaving a ring counts as well: entering needs the out
// label, quitting the in label. The ingress can only enter and the egress only quit.
bool TNQ_SLSPM_CheckIsStaticCrLspEntryRing(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S&) {
    const bool enters = crLsp.EnterRingId != 0 && crLsp.EnterSinkNodeId != 0 && IsSet(crLsp.uiOutLabel);
    const bool quits = crLsp.QuitRingId != 0 && crLsp.QuitSrcNodeId != 0 && IsSet(crLsp.uiInLabel);
    switch (crLsp.LsrRole) {
        case NodeRole::Ingress: return enters;
        case NodeRole::Egress: return quits;
        // Each half adds the label that its own test left out, so a transit CR-LSP needs both
        // labels whichever way it uses the ring.
        case NodeRole::Transit: return (enters && IsSet(crLsp.uiInLabel)) || (quits && IsSet(crLsp.uiOutLabel));
        default: return false;
    }
}

// Rings go through their own delete, as they own nodes, mismatch records and a timer; that delete
// takes the ring out of the tree, which is what ends the loop. The other records are simply popped
// and freed. No ring LSP is released and no engine is told.
void TNQ_SLSPM_FreeAllRings(TNQ_LOCAL_S& ctx) {
    SlspmRingState& state = ctx.slspm.ring;
    while (const TNQ_SLSPM_RING_ENTRY_S* ring = state.rings.First()) TNQ_SLSPM_DeleteRingEntry(ring->RingId, ctx);
    while (TNQ_SLSPM_RING_APS_S* aps = state.aps.PopFirst()) TNQ_Delete(aps);
    while (TNQ_SLSPM_RING_OAM_S* oam = state.oam.PopFirst()) TNQ_Delete(oam);
    while (TNQ_SLSPM_RING_BW_S* bandwidth = state.bandwidth.PopFirst()) TNQ_Delete(bandwidth);
    while (TNQ_SLSPM_RING_NODE_REF_S* count = state.refCounts.PopFirst()) TNQ_Delete(count);
}
