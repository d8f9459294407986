// Static protection rings.
#pragma once

#include <optional>
#include <string_view>

#include "config/update.h"
#include "tnq/context.h"

bool TNQ_SLSPM_HasRing(uint32_t ringId, const TNQ_LOCAL_S& ctx);
// The configured ring's name, at most 64 characters; none for a ring that is not configured.
std::optional<std::string_view> TNQ_SLSPM_GetRingName(uint32_t ringId, const TNQ_LOCAL_S& ctx);
void TNQ_StartCheckRingReadyJob(TNQ_LOCAL_S& ctx);
Result TNQ_ProcCheckRingReadyJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// A release of a large ring's LSPs goes on in slices of whole sink nodes, and what was to follow it waits for its
// end. Anything else that comes for the ring first finishes it, so that the messages keep their order.
bool TNQ_SLSPM_IsRingReleasing(uint32_t ringId, const TNQ_LOCAL_S& ctx);
// Whether the ring goes once the release under way ends.
bool TNQ_SLSPM_IsRingGoing(uint32_t ringId, const TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FinishRingRelease(uint32_t ringId, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FinishAllRingReleases(TNQ_LOCAL_S& ctx);
// The ring goes at once, or after the release under way.
void TNQ_SLSPM_DeleteRingAfterRelease(uint32_t ringId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcRingReleaseJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcRingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDelayDelRingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

bool TNQ_SLSPM_HasRingAps(const TNQ_LOCAL_S& ctx);

// A ring LSP that LSP control has reset is set up again: the connect's result, TNQ_OK when there is nothing to
// set up. One that lost its bandwidth is the ring's failure.
struct TNQ_NOTIFY_SLSP_INFO_S;
Result TNQ_SLSPM_ReSetupRing(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx);
enum RingBwInput : uint8_t {
    TNQ_RING_BW_INPUT_CHECK = 0,
    TNQ_RING_BW_INPUT_RSV_OK = 1,
    TNQ_RING_BW_INPUT_BW_CHANGE = 2,
    TNQ_RING_BW_INPUT_BW_ZERO = 3,
    TNQ_RING_BW_INPUT_NOT_READY = 4,
    TNQ_RING_BW_INPUT_DELETE = 5,
    TNQ_RING_BW_INPUT_FAIL = 6,
};
// The ring's bandwidth machine takes one input. Its actions may free the ring.
void TNQ_SLSPM_RingBwFsm(uint32_t ringId, RingBwInput input, TNQ_LOCAL_S& ctx);

ConfigurationInfoHandler TNQ_SLSPM_ProcCfgRingBasic;
ConfigurationInfoHandler TNQ_SLSPM_ProcCfgRingSinkNode;
ConfigurationInfoHandler TNQ_SLSPM_ProcCfgRingVirtualNode;
ConfigurationInfoHandler TNQ_SLSPM_ProcCfgRingMap;
ConfigurationInfoHandler TNQ_SLSPM_ProcCfgRingOam;

ViewDecoder TNQ_DecodeCfgRingBasic;
ViewDecoder TNQ_DecodeCfgRingSinkNode;
ViewDecoder TNQ_DecodeCfgRingVirtualNode;
ViewDecoder TNQ_DecodeCfgRingMap;
ViewDecoder TNQ_DecodeCfgRingOam;
Result TNQ_ProcRestoreRingBasic(Bytes record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreRingSinkNode(Bytes record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreRingVirtualNode(Bytes record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreRingMap(Bytes record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreRingOam(Bytes record, TNQ_LOCAL_S& ctx);

// The ring phase of the renewal of subscriptions at a fault-detection peer: TNQ_JOB_CONTINUE or TNQ_JOB_DONE.
Result TNQ_ProcGfdRingBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// The fault-detection agent's notice of a ring's state.
Result TNQ_ProcIpv4RingGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx);

// The lowest ring id, at which jobs start.
std::optional<uint32_t> TNQ_SLSPM_FirstRing(const TNQ_LOCAL_S& ctx);

// ---- Bandwidth ----

struct BandwidthAnswer;
namespace tebwi {
struct Entry;
}

struct RingBandwidthInfo {
    uint32_t RingId;
    RingBwState state;
    uint32_t RingBandwidth;
    uint32_t eastIfIndex;
    uint32_t westIfIndex;
};

// Of the ring with this id, or else with the next higher.
std::optional<RingBandwidthInfo> TNQ_SLSPM_FindOrNextRingBandwidth(uint32_t ringId, const TNQ_LOCAL_S& ctx);
// The probe for the reservation that is answered, or null.
tebwi::Entry* TNQ_GetUserDataByRingKey(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_ProcReserveRingBwRspMsg(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx);

Result TNQ_SlaveProcRingApsInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcRingOAMInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcRingBwInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcUpdRingProtInfo(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// The lowest ring id that is not below the given one.
std::optional<uint32_t> TNQ_SLSPM_RingFrom(uint32_t ringId, const TNQ_LOCAL_S& ctx);
// Smooths the four ring LSPs of each sink node of the ring with LSP control.
Result TNQ_SLSPM_SmoothRingLsp(uint32_t ringId, TNQ_LOCAL_S& ctx);

// ---- Configuration ----

struct TNQ_CFG_RING_BASIC_S;
struct TNQ_CFG_RING_SINK_NODE_S;
struct TNQ_CFG_RING_MAP_S;
struct TNQ_CFG_RING_VIRTUAL_NODE_S;
struct TNQ_CFG_RING_OAM_S;
Result TNQ_SLSPM_CreateRingBasic(const TNQ_CFG_RING_BASIC_S& basic, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SetRingBasic(const TNQ_CFG_RING_BASIC_S& basic, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DeleteRingBasic(uint32_t ringId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CreateRingSinkNode(const TNQ_CFG_RING_SINK_NODE_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SetRingSinkNode(const TNQ_CFG_RING_SINK_NODE_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DeleteRingSinkNode(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_BatchDeleteRingAllSinkNode(uint32_t ringId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CreateOrSetRingVirtualNode(const TNQ_CFG_RING_VIRTUAL_NODE_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DeleteRingVirtualNode(uint32_t ringId, uint8_t virtualNodeId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_BatchDeleteRingAllVirtualNode(uint32_t ringId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CreateOrSetRingMap(const TNQ_CFG_RING_MAP_S& map, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DeleteRingMap(uint32_t ringId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CreateRingOam(const TNQ_CFG_RING_OAM_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DeleteRingOam(const TNQ_CFG_RING_OAM_S& data, TNQ_LOCAL_S& ctx);

// ---- State and readiness ----

// In service: its tables and ring LSPs are in the engines. Downloaded: deletions must reach the engines too.
inline bool TNQ_SLSPM_IsRingInService(const TNQ_SLSPM_RING_ENTRY_S& ring) {
    return ring.RConfigState == 1 && ring.ucBwState == TNQ_RING_BW_STATUS_RESERVED;
}
inline bool TNQ_SLSPM_IsRingDownloaded(const TNQ_SLSPM_RING_ENTRY_S& ring) {
    return ring.RConfigState == 1 &&
           (ring.ucBwState == TNQ_RING_BW_STATUS_RESERVED || ring.ucBwState == TNQ_RING_BW_STATUS_UPDATING);
}

bool TNQ_SLSPM_IsOneSinkNodeReady(const RingSinkNodeTree& sinkNodes);
bool TNQ_SLSPM_IsRingReady(const TNQ_SLSPM_RING_ENTRY_S& ring);
bool TNQ_SLSPM_IsRingOneDirectionReady(const TNQ_SLSPM_RING_ENTRY_S& ring);
uint8_t TNQ_SLSPM_GetRingCfgSinkNodeState(const TNQ_CFG_RING_SINK_NODE_S& data);
// The ring holds the new values, `old` the ones before.
bool TNQ_SLSPM_IsRingOutIfNhpChanged(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_CFG_RING_BASIC_S& old);
bool TNQ_SLSPM_IsRingBandWidthChanged(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_CFG_RING_BASIC_S& old);
bool TNQ_SLSPM_IsRingBasicChanged(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_CFG_RING_BASIC_S& old);

enum RingStateChange : uint8_t {
    TNQ_RING_STATE_READY_TO_READY = 0,
    TNQ_RING_STATE_READY_TO_NOT_READY = 1,
    TNQ_RING_STATE_NOT_READY_TO_READY = 2,
    TNQ_RING_STATE_NOT_READY_TO_NOT_READY = 3,
};
RingStateChange TNQ_SLSPM_UpdateRingConfigState(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);
// The state change and its transition; without an old basic record ready stays ready does nothing. The ring may
// be gone afterwards.
Result TNQ_SLSPM_ProcRingStateChange(const TNQ_CFG_RING_BASIC_S& old, TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcRingStateChange(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcessRingStateNotReadyToReady(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcessRingStateReadyToNotReady(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcessRingStateReadyToReady(const TNQ_CFG_RING_BASIC_S& old, TNQ_SLSPM_RING_ENTRY_S& ring,
                                              TNQ_LOCAL_S& ctx);

// The map state, the TTLs of every sink node and the next nodes.
void TNQ_SLSPM_UpdateRingRingMapState(TNQ_SLSPM_RING_ENTRY_S& ring);
void TNQ_SLSPM_UpdateRingNextNodeId(TNQ_SLSPM_RING_ENTRY_S& ring);
void TNQ_SLSPM_UpdateRingAllSinkNodeTtl(TNQ_SLSPM_RING_ENTRY_S& ring);
void TNQ_SLSPM_UpdateRingSinkNodeTtl(const TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_SLSPM_RING_SINK_NODE_S& sink);
void TNQ_SLSPM_CalcRingSinkRealNodeTtl(const TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_SLSPM_RING_SINK_NODE_S& sink,
                                       const RingRealNodeList& nodes, uint32_t count);
// Once, 30 s from now, unless one runs.
void TNQ_StartDelayDelRingTimer(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);

// ---- Bandwidth ----

// On the master: BW_CHANGE, or BW_ZERO for a ring without bandwidth. TNQ_ERR_FAILED for a ring not ready.
Result TNQ_SLSPM_ProcessRingBandwidthChanged(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);
// Whether the span is reserved with these values; if not, the reservation is asked for.
bool TNQ_SLSPM_ProcRingBwUpdate(TNQ_SLSPM_RING_ENTRY_S& ring, RingDirection direction, uint32_t outIfIndex,
                                uint32_t bandwidth, TNQ_LOCAL_S& ctx);
// Removes the ring with its APS entry, records, control block and subscriptions.
void TNQ_SLSPM_RingBwFsmProcDelete(uint32_t ringId, TNQ_LOCAL_S& ctx);

// ---- Ring LSPs and ring tables ----

struct TNQ_COMMON_LSP_MSG_S;
struct TNQ_REL_LSP_MSG_S;
bool TNQ_SLSPM_IsRingLocalNodeId(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t nodeId);
// TNQ_ERR_FAILED, the role left as it is, when the ring's APS entry is missing.
Result TNQ_SLSPM_GetRingLspLsrRole(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_SLSPM_RING_SINK_NODE_S& sink,
                                   RingLspType type, NodeRole& role, TNQ_LOCAL_S& ctx);
// Into a zeroed record: what it does not fill stays 0.
void TNQ_SLSPM_FillCommonRingLspXc(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                   const TNQ_SLSPM_RING_SINK_NODE_S& sink, RingLspType type, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FillReleaseRingLspXc(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                    const TNQ_SLSPM_RING_SINK_NODE_S& sink, RingLspType type, TNQ_LOCAL_S& ctx);
// One ring LSP through LSP control; its result. LSP control may notify before it returns.
Result TNQ_SLSPM_RingLspConnectXc(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_UpdateRingLspXc(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RingLspReleaseXc(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, TNQ_LOCAL_S& ctx);
// The four ring LSPs of a sink node, on the master; 0 or the failure.
Result TNQ_SLSPM_CreateRingSinkNodeLsp(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ReCreateRingSinkNodeLsp(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_UpdateRingSinkNodeLsp(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DeleteRingSinkNodeLsp(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx);
// Of every ready sink node, after the ring's attributes or switch results changed.
void TNQ_SLSPM_UpdateAllRingLspXc(uint32_t ringId, TNQ_LOCAL_S& ctx);
// The ring, its next nodes and virtual nodes under 0x300 or 0x500, and the ring LSPs of its ready sink nodes
// set up or released.
Result TNQ_SLSPM_DownloadAllRingTableToFes(uint32_t ringId, uint16_t oper, TNQ_LOCAL_S& ctx);
// One ring in the walk: the number of actions taken.
uint32_t TNQ_SLSPM_ProcRingByState(uint32_t ringId, TNQ_LOCAL_S& ctx);

// ---- OAM of the spans ----

// Subscribes or unsubscribes, on the master, each configured OAM direction of the ring.
Result TNQ_SLSPM_SendRingGfdiSubsMsg(uint32_t ringId, uint32_t oper, TNQ_LOCAL_S& ctx);
struct TNQ_SLSPM_RING_ENTRY_S;
// The bandwidth entries of both spans, as the standby rebuilds or removes them.
Result TNQ_SlaveCreateRingBwNode(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);
void TNQ_DeleteRingBwNode(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);

// ---- Static LSPs that enter or leave a ring ----

struct TNQ_SLSPM_BISTATICLSP_S;
struct TNQ_SLSPM_STATIC_CRLSP_S;
// Whether the LSP's ring configuration lets it be installed though its own is not complete.
bool TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
bool TNQ_SLSPM_CheckIsUniSlspEntryRing(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
bool TNQ_SLSPM_CheckIsStaticCrLspEntryRing(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// The static LSPs that enter a ring at a sink node hold a reference to it.
// TNQ_ERR_FAILED for a failed allocation, or a subtraction from no count.
Result TNQ_SLSPM_RingNodeRefCountAdd(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RingNodeRefCountSub(uint32_t ringId, uint8_t sinkNodeId, TNQ_LOCAL_S& ctx);
