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
Result TNQ_SLSPM_ProcRingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDelayDelRingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

bool TNQ_SLSPM_HasRingAps(const TNQ_LOCAL_S& ctx);

// A ring LSP that LSP control has reset is set up again; one that lost its bandwidth is the ring's failure.
struct TNQ_NOTIFY_SLSP_INFO_S;
void TNQ_SLSPM_ReSetupRing(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx);
enum RingBwInput : uint8_t { TNQ_RING_BW_INPUT_FAIL = 6 };
void TNQ_SLSPM_RingBwFsm(uint32_t ringId, RingBwInput input, TNQ_LOCAL_S& ctx);

CfgInfoHandler TNQ_SLSPM_ProcCfgRingBasic;
CfgInfoHandler TNQ_SLSPM_ProcCfgRingSinkNode;
CfgInfoHandler TNQ_SLSPM_ProcCfgRingVirtualNode;
CfgInfoHandler TNQ_SLSPM_ProcCfgRingMap;
CfgInfoHandler TNQ_SLSPM_ProcCfgRingOam;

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

enum RingBwState : uint8_t {
    TNQ_RING_BW_STATUS_IDLE_NO_BW = 0,
    TNQ_RING_BW_STATUS_IDLE = 1,
    TNQ_RING_BW_STATUS_RESERVED = 2,
    TNQ_RING_BW_STATUS_RESERVING = 3,
    TNQ_RING_BW_STATUS_UPDATING = 4,
};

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

// Updates the cross-connects of the ring LSPs of every ready sink node; nothing on the standby.
Result TNQ_SLSPM_UpdateAllRingLspXc(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);

// The lowest ring id that is not below the given one.
std::optional<uint32_t> TNQ_SLSPM_RingFrom(uint32_t ringId, const TNQ_LOCAL_S& ctx);
// Smooths the four ring LSPs of each sink node of the ring with LSP control.
Result TNQ_SLSPM_SmoothRingLsp(uint32_t ringId, TNQ_LOCAL_S& ctx);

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
