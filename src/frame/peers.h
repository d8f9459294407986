// The peers' records, their status as the HA framework reports it, and their PIDs as configuration
// announces them.
#pragma once

#include "tnq/context.h"

struct TNQ_JOB_KEY_S;

// Records (peer_records.cpp).

// "NONE" for a code that is no component type.
const char* TNQ_GetCompTypeString(CompType type);

// Null for a PID that is no peer's, which is logged and counted. The partner is found by its component id.
TNQ_COMP_INFO_S* TNQ_GetCompInfoByPid(uint32_t pid, TNQ_LOCAL_S& ctx);

void TNQ_SetCommCompInfo(TNQ_COMP_INFO_S& peer, CompType type, TNQ_LOCAL_S& ctx);
// Back to unavailable, unregistered and not smoothing. The PID, channel, type and counters stay.
void TNQ_InitCompInfo(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);

// A peer has gone away: its record starts anew and its channels are emptied, but kept.
void TNQ_ClearTemInfo(TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx);
void TNQ_ClearResmInfo(TNQ_COMP_INFO_S& resm, TNQ_LOCAL_S& ctx);
void TNQ_ClearTnlmInfo(TNQ_COMP_INFO_S& tnlm, TNQ_LOCAL_S& ctx);
void TNQ_ClearZobanInfo(TNQ_COMP_INFO_S& zoban, TNQ_LOCAL_S& ctx);
void TNQ_ClearRm4Info(TNQ_COMP_INFO_S& rm4, TNQ_LOCAL_S& ctx);
void TNQ_ClearRm6Info(TNQ_COMP_INFO_S& rm6, TNQ_LOCAL_S& ctx);
void TNQ_ClearFEIInfo(TNQ_COMP_INFO_S& fei, TNQ_LOCAL_S& ctx);
void TNQ_ClearARPInfo(TNQ_COMP_INFO_S& arp, TNQ_LOCAL_S& ctx);
void TNQ_ClearFesInfo(TNQ_COMP_INFO_S& fes, TNQ_LOCAL_S& ctx);
void TNQ_ClearSlaInfo(TNQ_COMP_INFO_S& sla, TNQ_LOCAL_S& ctx);
void TNQ_ClearGfdInfo(GfdPeer& gfd, TNQ_LOCAL_S& ctx);
void TNQ_ClearGtpoamInfo(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);
void TNQ_ClearIfmCompInfo(IfmPeer& ifm, TNQ_LOCAL_S& ctx);
void TNQ_ClearFeiCompInfo(TNQ_LOCAL_S& ctx);
void TNQ_ClearArpCompInfo(TNQ_LOCAL_S& ctx);
// This one destroys the channel.
void TNQ_ClearPartnerTnqInfo(TNQ_LOCAL_S& ctx);
// At a demotion.
void TNQ_ClearAllCompInfo(TNQ_LOCAL_S& ctx);

// The fixed records; `create` at construction, not at tear-down.
void TNQ_InitCommCompInfo(TNQ_LOCAL_S& ctx, bool create);
// Frees every record and destroys every peer's channels.
void TNQ_FreeAllCompInfo(TNQ_LOCAL_S& ctx);

// The creators do not look for a record that the PID already has.
TNQ_FES_INFO_S* TNQ_CreateFesInfo(uint32_t pid, TNQ_LOCAL_S& ctx);
TNQ_FES_INFO_S* TNQ_GetFesInfo(uint32_t pid, const TNQ_LOCAL_S& ctx);
void TNQ_FreeFesInfo(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);
TNQ_SLA_COMP_INFO_S* TNQ_CreateSlaCompInfo(uint32_t pid, TNQ_LOCAL_S& ctx);
TNQ_SLA_COMP_INFO_S* TNQ_GetSlaCompInfo(uint32_t pid, const TNQ_LOCAL_S& ctx);
void TNQ_FreeSlaInfo(TNQ_SLA_COMP_INFO_S& sla, TNQ_LOCAL_S& ctx);

Result TNQ_CreateVfyInfo(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
void TNQ_FreeVfyInfo(TNQ_COMP_INFO_S& peer);

// Status (peer_subscription.cpp, peer_status.cpp).

Result TNQ_SubscribeCompStatusByPid(uint32_t pid, CompType type, TNQ_LOCAL_S& ctx);
Result TNQ_UnSubscribeCompStatusByPid(uint32_t pid, CompType type, TNQ_LOCAL_S& ctx);
void TNQ_SubscribeAllComp(TNQ_LOCAL_S& ctx);
void TNQ_UnSubscribeAllComp(TNQ_LOCAL_S& ctx);

Result TNQ_ProcPartnerStatus(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

enum class IfmEvent : uint32_t { None = 0, PidAdded = 1, PidDeleted = 2, Available = 3, Unavailable = 4 };
Result TNQ_ProcIfmCompStatusChange(uint32_t pid, IfmEvent event, TNQ_LOCAL_S& ctx);

// Start one of two opposite jobs, which must never run at once (opposite_jobs.cpp).
Result TNQ_ProcIfJobStart(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdJobStart(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx);

// PIDs (peer_pids.cpp). The notify type is the operation code of a PID table's record; an unknown one does nothing.

enum TNQ_PID_NOTIFY_E : uint32_t { TNQ_PID_ADD = 0, TNQ_PID_SET = 1, TNQ_PID_DELETE = 2 };

Result TNQ_ProcZobanPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTnlmPidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcFesdsPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGtpoamPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcWobexPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm4PidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm6PidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcFEIPidByVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcARPPidByLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcIfmPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);

// What ends the handling of most PIDs: the subscription or its cancellation, except on the standby. Both log.
Result TNQ_SubscribeUnlessStandby(uint32_t pid, CompType type, TNQ_LOCAL_S& ctx);
Result TNQ_UnSubscribeUnlessStandby(uint32_t pid, CompType type, TNQ_LOCAL_S& ctx);

// `tableType` is the PID table's own number for the peer.
void TNQ_RecordDiagLogOnRecvPidInfo(uint32_t notifyType, uint32_t pid, uint32_t tableType, TNQ_LOCAL_S& ctx);

void TNQ_ProcDelPidFreeSubsLsp(uint32_t pid, TNQ_LOCAL_S& ctx);
void TNQ_ProcDelPidFreeSubsTnnl(uint32_t pid, TNQ_LOCAL_S& ctx);
