// The static LSP manager.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "config/update.h"
#include "tnq/context.h"

// The records are in tnq/static_lsp.h; what works on them is in slspm/slsp_data.h.
TNQ_SLSPM_STATIC_CRLSP_S* TNQ_SLSPM_GetCrSlspCb(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
TNQ_SLSPM_BISTATICLSP_S* TNQ_SLSPM_GetBiSlspCb(uint32_t lspNameId, TNQ_LOCAL_S& ctx);

// What is configured for class type 0; both are 0 for an LSP that is not.
void TNQ_SLSPM_GetStaticCrLspCfgBwInfo(uint32_t lspNameId, uint8_t& bitmap, uint32_t& bandwidth, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_GetBiSlspCfgBwInfo(uint32_t lspNameId, SlspDirection direction, uint8_t& bitmap, uint32_t& bandwidth,
                                  TNQ_LOCAL_S& ctx);
// Whether there is a bidirectional static LSP of this name, and it is a hard pipe.
bool TNQ_SLSPM_IsHardPipe(uint32_t lspNameId, TNQ_LOCAL_S& ctx);

// What the clients are told of a static LSP of either kind.
struct StaticLspSummary {
    NodeRole role;
    uint32_t inIfIndex;
    Ipv4Addr ingress;
    uint16_t tunnelId;
    std::array<char, TNQ_SLSP_NAME_SIZE> name;  // NUL-terminated; empty without a name
};

// The static CR-LSP that ends here on a TE tunnel, by the tunnel's id and ingress. The far end of an egress
// OAM object is named without this router's own LSR id, which the CR-LSP's tunnel holds: any egress matches.
std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLspOfTunnel(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
// A bidirectional static LSP or a static CR-LSP by the name id of its key; none for other keys.
std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLsp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// The TP OAM agent's notice of a static LSP's OAM state.
Result TNQ_ProcSlspGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx);

void TNQ_SLSPM_Init(TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_DeInit(TNQ_LOCAL_S& ctx);
// On the master once soft-reset recovery is over; each walk timer is started once.
void TNQ_SLSPM_StartAllStaticWalkTimer(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StartBiSlspWalkTimer(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StartStaticCrLspWalkTimer(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StartRingWalkTimer(TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_HA_StartTnqInternalSmoothJob(TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_HA_StartSmoothWithTnq(TNQ_LOCAL_S& ctx);
// Once a soft reset's recovery has read the rings' records, the smoothing that waited for them smooths the rings.
void TNQ_SLSPM_HA_ResumeRingSmoothWithTnq(TNQ_LOCAL_S& ctx);
void TNQ_SLPPM_HA_StartRecoverAlarmJob(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcBiSlspTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcStaticCrLspTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDelBatchUniSlspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDelBatchBiSlspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcBatchDelStaticCrLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_BkgdProcIfDown(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_BkgdProcIfUndoTeLink(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_BkgdProcIfUp(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_BkgdProcIfMtuChg(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcMtuIndepdentChgJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcSlspCfgRecovery(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcIfProtRecoveryJob(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcStaticCrLspCfgRecovery(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_HA_ProcTnqSmoothJob(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcAlarmRecoverJob(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_GetSelHdlForRecoverBiSlspCfg(uint32_t& selectHandle, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_GetSelHdlForRecoverUniSlspCfg(uint32_t& selectHandle, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_GetSelHdlForRecoverIfProtCfg(uint32_t& selectHandle, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_GetSelHdlForRecoverStaticCrLspCfg(uint32_t& selectHandle, TNQ_LOCAL_S& ctx);

TNQ_SLSPM_REQ_NODE_S* TNQ_SLSPM_GetSlspReqNode(uint32_t lspNameId, TNQ_LOCAL_S& ctx);

Result TNQ_ProcAddNextHop(uint32_t outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx);

// Makes the node of a next hop whose direct route is to be followed: 0, or 1 when it cannot be made.
Result TNQ_SLSPM_CreateRouteSubsNode(const std::pair<Ipv4Addr, uint8_t>& key, TNQ_LOCAL_S& ctx);

ConfigurationInfoHandler TNQ_SLSPM_ProcCfgInfo;
void TNQ_SLSPM_DeleteAllRealNodeEntry(TNQ_CFG_INFO_NODE_S& ringMap, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBiLspLoopback(const cfgi::LoopbackAction& action, TNQ_LOCAL_S& ctx);

// Each starts the job that reads its view back and then reports to TNQ_ProcOneTblCfgRecoverComplete.
Result TNQ_SLSPM_RetoreStaticCrLspView(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RetoreBiSlspView(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RetoreUniBiSlspView(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RestoreIfProtView(TNQ_LOCAL_S& ctx);

// The lowest keys, at which jobs start.
std::optional<StaticLspId> TNQ_SLSPM_FirstUniSlsp(const TNQ_LOCAL_S& ctx);
std::optional<StaticLspId> TNQ_SLSPM_FirstUniSlspOnIf(uint32_t ifIndex, const TNQ_LOCAL_S& ctx);
std::optional<uint32_t> TNQ_SLSPM_FirstBiSlsp(const TNQ_LOCAL_S& ctx);
std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLsp(const TNQ_LOCAL_S& ctx);
std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLspByOutIf(uint32_t ifIndex, const TNQ_LOCAL_S& ctx);
std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLspByInIf(uint32_t ifIndex, const TNQ_LOCAL_S& ctx);

// TEM adds, deletes and re-sends its bindings.
Result TNQ_SLSPM_RecvMsgAddSlspReqNode(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RecvMsgDelSlspReqNode(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcTemSmootSlspReqNode(const Tlv& tlv, TNQ_LOCAL_S& ctx);
// At the end of TEM's smoothing: each binding that TEM's smoothing did not name goes as TEM's delete would take it.
void TNQ_SLSPM_AgeSlspReqNodes(TNQ_LOCAL_S& ctx);
// On the standby after a batch: the bindings that the batch did not name go.
void TNQ_SLSPM_SlaveAgeSlspReqNodes(TNQ_LOCAL_S& ctx);

// The lowest name id in use that is not below the given one, at which a batch backup resumes.
std::optional<uint32_t> TNQ_SLSPM_SlspReqNodeFrom(uint32_t lspNameId, const TNQ_LOCAL_S& ctx);
std::optional<uint32_t> TNQ_SLSPM_BiSlspFrom(uint32_t lspNameId, const TNQ_LOCAL_S& ctx);

TNQ_SLSPM_IF_CB_S* TNQ_SLSPM_FindIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
// A master that knows of its standby before the batch can reach it owes it the ends of the interface jobs of
// that time: it tells them once the standby has taken the batch's start, and forgets them for a new standby.
void TNQ_SLSPM_SendIfJobEndsOwed(TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_ForgetIfJobEndsOwed(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SlaveProcRBUpdBiSLspReq(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SlaveProcRBUpdBiSLspInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SlaveProcRBUpdStaticCrLspInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx);

// The interface events that the manager follows, registered when it starts.
Result TNQ_SLSPM_ProcIfState(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcMtuChange(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcIPChange(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcIfTelinkDelete(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);
// Applies the directions stored for a bidirectional static LSP that was just created.
Result TNQ_SLSPM_ProcCfgUniSlspWithBiSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
// Re-evaluates the static LSPs' MTUs after the MTU-independent flag changed.
Result TNQ_SLSPM_CreateMtuIndepdentChgJob(TNQ_LOCAL_S& ctx);
