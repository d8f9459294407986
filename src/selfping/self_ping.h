// Self-ping: probes that check an LSP's data plane.
#pragma once

#include "config/query.h"
#include "tnq/context.h"
#include "tnq/requests.h"
#include "zok/hozun.h"
#include "zok/mbuf.h"

struct TnqiEntry;
struct TNQ_SOCKET_PKT_INFO_S;

// An LSP's probing while it is set up or runs; owned by the LSP.
struct TNQ_SELFPING_NODE_S {
    TreeLink bySession;
    TreeLink inWhiteList;
    TNQ_SELFPING_SESSION_ID_S sessionId;
    Ipv4Addr ingress;  // the extended tunnel id of the LSP's key
    Ipv4Addr egress;
    HOZUN_TIMER discreteTimer;  // also the delay of the release
    HOZUN_TIMER durationTimer;
    HOZUN_TIMER sendPacketTimer;
    TNQ_SOCKET_PKT_INFO_S* probe;  // from the first probe on
};

TNQ_SELFPING_NODE_S* TNQ_CreateSelfPingNode(const TNQ_SELFPING_SESSION_ID_S& id, TNQ_LOCAL_S& ctx);
// Leaves the LSP's result record.
void TNQ_ReleaseSelfPingNode(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_AddSelfPingNodeToWlNodeTree(TNQ_LSP_CB_S& lsp, TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx);
Result TNQ_UpdateSelfPingResult(TNQ_LSP_CB_S& lsp, const TNQ_SELFPING_INFO_S& info, TNQ_LOCAL_S& ctx);

void TNQ_DecSubTlvSelfPingInfo(const Tlv& tlv, SelfPingRequest& request, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiNotifyLspSelfPingResult(const TnqiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_StartSelfPingPktSendJob(TNQ_LOCAL_S& ctx);
void TNQ_StartSelfPingPktRecvJob(TNQ_LOCAL_S& ctx);
void TNQ_StartSelfPingDelWlJob(TNQ_LOCAL_S& ctx);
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
