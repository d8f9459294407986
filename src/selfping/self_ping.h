// Self-ping: probes that check an LSP's data plane.
#pragma once

#include "config/query.h"
#include "tnq/context.h"
#include "tnq/requests.h"
#include "zok/hozun.h"
#include "zok/mbuf.h"

struct TnqiEntry;

// What an operation answers where it did nothing, for want of what it needed.
inline constexpr Result TNQ_SELFPING_DECLINED = 1;

// Null for an id whose first word is 0, or one already in the tree.
TNQ_SELFPING_NODE_S* TNQ_CreateSelfPingNode(const TNQ_SELFPING_SESSION_ID_S& id, TNQ_LOCAL_S& ctx);
TNQ_SELFPING_INFO_S* TNQ_CreateSelfPingInfo(TNQ_LOCAL_S& ctx);
// The LSP's result record, made if it has none; null for want of memory. Both keep the LSPs that have a record
// in their tree.
TNQ_SELFPING_INFO_S* TNQ_EnsureSelfPingInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_DeleteSelfPingInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Out of the white list and the session tree, its timers and its probe gone, and freed.
void TNQ_ReleaseSelfPingNodeWithoutLsp(TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx);
void TNQ_ReleaseSelfpingNodeResource(TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx);
bool TNQ_IsSelfPingTreeEmpty(const TNQ_LOCAL_S& ctx);

Result TNQ_DecTlvSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecSubTlvSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcessSelfPing(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// The result of the capability's backup, or the failure path's.
Result TNQ_StartSelfPing(TNQ_LSP_CB_S& lsp, uint8_t capability, uint32_t duration, TNQ_LOCAL_S& ctx);
void TNQ_StopSelfPing(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// The run ends without a result: TEM hears that it failed.
Result TNQ_procSelfPingFailStatus(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// TNQ_OK when queued, TNQI_DECLINED on a standby or for a key type without bit 0, TNQ_ERR without an entry.
Result TNQ_SendTnqiNotifySelfPingRes(const TNQ_LSP_CB_S& lsp, uint32_t resultCode, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiLspSelfPingRes(TlvWriter& out, uint8_t status, TNQ_LOCAL_S& ctx);

void TNQ_ComposeSelfPingSessionID(TNQ_SELFPING_SESSION_ID_S& id, const TNQ_LSP_CB_S& lsp);
// The P2P key of the LSP that a session probes.
void TNQ_FillLspKeyForSelfPing(TNQ_LSP_KEY_S& key, const TNQ_SELFPING_SESSION_ID_S& id, Ipv4Addr ingress,
                               Ipv4Addr egress, TNQ_LOCAL_S& ctx);
// The id's word {LSP id, tunnel id}, which reports print after the random word.
uint32_t TNQ_SelfPingSessionWord(const TNQ_SELFPING_SESSION_ID_S& id);
SelfPingSessionId TNQ_SelfPingSessionCursor(const TNQ_SELFPING_SESSION_ID_S& id);
TNQ_SELFPING_SESSION_ID_S TNQ_SelfPingSessionOfCursor(const SelfPingSessionId& cursor);
// The line that names a P2P LSP in reports of failures.
void TNQ_LogSelfPingLspInfo(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
// Gives the node to the LSP, with the LSP's ingress and egress.
void TNQ_AttachSelfPingNode(TNQ_LSP_CB_S& lsp, TNQ_SELFPING_NODE_S& node);
// Leaves the LSP's result record.
void TNQ_ReleaseSelfPingNode(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_AddSelfPingNodeToWlNodeTree(TNQ_LSP_CB_S& lsp, TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx);
Result TNQ_UpdateSelfPingResult(TNQ_LSP_CB_S& lsp, const TNQ_SELFPING_INFO_S& info, TNQ_LOCAL_S& ctx);

void TNQ_DecSubTlvSelfPingInfo(const Tlv& tlv, SelfPingRequest& request, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiNotifyLspSelfPingResult(const TnqiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_StartSelfPingPktSendJob(TNQ_LOCAL_S& ctx);
void TNQ_StartSelfPingPktRecvJob(TNQ_LOCAL_S& ctx);
bool TNQ_SelfPingPacketsWait(const TNQ_LOCAL_S& ctx);
void TNQ_ProcSocketData(Bytes packet, const MBUF_IP_INFO_S& addresses, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingPktRecvJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingPktSendJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingAddWlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingDelWlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingWlDelayDelTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingDiscreteTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingDurationTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingSendPktTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSelfPingDelayReleaseTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// What is left when the component goes: the white list, the probes that wait, and nodes of no LSP.
void TNQ_ReleaseSelfPingRes(TNQ_LOCAL_S& ctx);

// Frees the LSP's self-ping state, and tells nobody.
void TNQ_ReleaseSelfPing(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

DisplayHandler TNQ_ShowSelfPingInfo;

// The tree holds the tunnels whose SelfPingCap is 1. Both accept any tunnel.
Result TNQ_AddTunnelCbToSelfPingTnlTree(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_DelTunnelCbFromSelfPingTnlTree(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_SlaveProcTunnelSelfPingUpdate(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// The lowest keys, at which jobs start.
std::optional<SelfPingSessionId> TNQ_FirstSelfPingSession(const TNQ_LOCAL_S& ctx);
std::optional<SelfPingWhiteListKey> TNQ_FirstSelfPingWhiteListEntry(const TNQ_LOCAL_S& ctx);

void TNQ_ProcTunnelCbSelfPingUpdate(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                    TNQ_LOCAL_S& ctx);

// TEM's requests and acknowledgements.
Result TNQ_RecvLspSelfPingMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTemSmoothLspSelfPing(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTnqiNotifyLspSelfPingAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx);

Result TNQ_SlaveProcRBSelfPingCap(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcRBSelfPingResult(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcRBSelfPingDelWl(const Tlv& tlv, TNQ_LOCAL_S& ctx);
