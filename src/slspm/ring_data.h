// Protection rings as records: creation, lookup and deletion of rings, their sink nodes, map hops and virtual
// nodes, of APS, OAM and bandwidth entries and of the reference counts that static LSPs hold on sink nodes;
// the copies between configuration records and rings; whether a static LSP enters a ring.
//
// Creators are called after a failed lookup and give TNQ_ERR_FAILED, with nothing inserted, for a key of 0 or a
// failed allocation. Only the bandwidth entry is replaced by its creator.
#pragma once

#include "config/ring_views.h"
#include "tnq/context.h"

// ---- Rings ----

void TNQ_SLSPM_InitRingEntry(TNQ_SLSPM_RING_ENTRY_S& ring);
void TNQ_SLSPM_InitRingMapInfo(TNQ_SLSPM_RING_ENTRY_S& ring);
void TNQ_SLSPM_InitRingDirectionInfo(RingDirectionInfo& direction);
Result TNQ_SLSPM_CreateRingEntry(uint32_t ringId, TNQ_SLSPM_RING_ENTRY_S*& created, TNQ_LOCAL_S& ctx);
// Frees the ring with its sink nodes, map, virtual nodes and mismatch records and stops its delayed delete.
// Its APS, bandwidth and OAM entries stay.
void TNQ_SLSPM_DeleteRingEntry(uint32_t ringId, TNQ_LOCAL_S& ctx);
TNQ_SLSPM_RING_ENTRY_S* TNQ_SLSPM_FindRing(uint32_t ringId, const TNQ_LOCAL_S& ctx);
// Every ring record, when the component goes.
void TNQ_SLSPM_FreeAllRings(TNQ_LOCAL_S& ctx);

// ---- APS entries ----

void TNQ_SLSPM_InitRingApsEntry(TNQ_SLSPM_RING_APS_S& aps);
Result TNQ_SLSPM_CreateRingApsEntry(uint32_t apsIndex, TNQ_SLSPM_RING_APS_S*& created, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_DeleteRingApsEntry(uint32_t apsIndex, TNQ_LOCAL_S& ctx);
TNQ_SLSPM_RING_APS_S* TNQ_SLSPM_FindRingAps(uint32_t apsIndex, const TNQ_LOCAL_S& ctx);

// ---- Sink nodes ----

void TNQ_SLSPM_InitRingSinkNodeEntry(TNQ_SLSPM_RING_SINK_NODE_S& node);
Result TNQ_SLSPM_CreateRingSinkNodeEntry(uint8_t sinkNodeId, RingSinkNodeTree& tree,
                                         TNQ_SLSPM_RING_SINK_NODE_S*& created, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_DeleteRingSinkNodeEntry(RingSinkNodeTree& tree, TNQ_SLSPM_RING_SINK_NODE_S& node, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_DestroySinkNodeTree(RingSinkNodeTree& tree, TNQ_LOCAL_S& ctx);

// ---- Map hops and virtual nodes ----

// Appends a zeroed node.
Result TNQ_SLSPM_CreateRingRealNodeEntry(RingRealNodeList& list, TNQ_SLSPM_RING_REAL_NODE_S*& created,
                                         TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_DeleteAllRealNodeEntry(RingRealNodeList& list, TNQ_LOCAL_S& ctx);

void TNQ_SLSPM_InitRingVirtualNodeEntry(TNQ_SLSPM_RING_VIRTUAL_NODE_S& node);
// Appends a zeroed node numbered after the others.
Result TNQ_SLSPM_CreateRingVirtualNodeEntry(RingVirtualNodeList& list, TNQ_SLSPM_RING_VIRTUAL_NODE_S*& created,
                                            TNQ_LOCAL_S& ctx);
// The nodes behind it move up one place.
void TNQ_SLSPM_DeleteRingVirtualNodeEntry(RingVirtualNodeList& list, TNQ_SLSPM_RING_VIRTUAL_NODE_S& node,
                                          TNQ_LOCAL_S& ctx);
TNQ_SLSPM_RING_VIRTUAL_NODE_S* TNQ_SLSPM_FindRingVirtualNodeEntry(const RingVirtualNodeList& list,
                                                                  uint8_t virtualNodeId);

// The paged displays' cursors: the first node whose place is not below the cursor, or null.
int TNQ_SLSPM_CmpRingRealNode(uint32_t cursor, const TNQ_SLSPM_RING_REAL_NODE_S& node);
int TNQ_SLSPM_CmpRingVirtualNode(uint32_t cursor, const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node);
const TNQ_SLSPM_RING_REAL_NODE_S* TNQ_SLSPM_DLLFindOrFindNext(const RingRealNodeList& list, uint32_t cursor);
const TNQ_SLSPM_RING_VIRTUAL_NODE_S* TNQ_SLSPM_SLLFindOrFindNext(const RingVirtualNodeList& list, uint32_t cursor);

// ---- OAM and bandwidth entries ----

Result TNQ_SLSPM_CreateRingOamEntry(const RingDirectionKey& key, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_DeleteRingOamEntry(const RingDirectionKey& key, TNQ_LOCAL_S& ctx);
// Replaces an entry of the key by one with the creation values.
Result TNQ_SLSPM_CreateRingBwEntry(const RingDirectionKey& key, TNQ_SLSPM_RING_BW_S*& created, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_DeleteRingBwEntry(const RingDirectionKey& key, TNQ_LOCAL_S& ctx);
TNQ_SLSPM_RING_BW_S* TNQ_SLSPM_FindRingBw(const RingDirectionKey& key, const TNQ_LOCAL_S& ctx);

// ---- Configuration records ----

void TNQ_SLSPM_ConvertRingBasicCfg2Data(TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_CFG_RING_BASIC_S& basic);
void TNQ_SLSPM_ConvertRingBasicData2Cfg(TNQ_CFG_RING_BASIC_S& basic, const TNQ_SLSPM_RING_ENTRY_S& ring);
void TNQ_SLSPM_ConvertRingSinkNodeCfg2Data(TNQ_SLSPM_RING_SINK_NODE_S& node, const TNQ_CFG_RING_SINK_NODE_S& data);
void TNQ_SLSPM_ConvertRingVirtualNodeCfg2Data(TNQ_SLSPM_RING_VIRTUAL_NODE_S& node,
                                              const TNQ_CFG_RING_VIRTUAL_NODE_S& data);

// ---- Reference counts and lookups ----

// The count of static LSPs entering the ring at the sink node, 0 when none.
uint32_t TNQ_SLSPM_GetRingNodeRefCount(uint32_t ringId, uint8_t sinkNodeId, const TNQ_LOCAL_S& ctx);
// The ring's own node id; TNQ_ERR_FAILED for a missing ring.
Result TNQ_SLSPM_GetRingNodeId(uint32_t ringId, uint8_t& nodeId, const TNQ_LOCAL_S& ctx);

bool TNQ_SLSPM_CheckIsUniSlspEntryRingFwd(const TNQ_SLSPM_BISTATICLSP_S& entry);
bool TNQ_SLSPM_CheckIsUniSlspEntryRingBwd(const TNQ_SLSPM_BISTATICLSP_S& entry);
