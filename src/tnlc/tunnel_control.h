// Adding, updating and deleting tunnels: what the tunnel manager asks for, and the parts of that work
// which smoothing and aging share.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

inline constexpr Result TNQ_ERR_NOT_CREATED = 12;
inline constexpr Result TNQ_ERR_NO_SUCH_OBJECT = 70;

// Answers the tunnel manager in every case. A refusal is TNQ_OK too, unless the block could not be made.
Result TNQ_ProcessAddTunnel(TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);

// The tunnel takes the request's table of reverse LSPs over. Errors are notified to the tunnel manager.
Result TNQ_ProcessUpdTunnel(TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
// The same for a tunnel that is confirmed in a smoothing. Notifying `error` is the caller's business.
Result TNQ_ProcFindedTnnlCb(TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_TNL_ERR_INFO_S& error,
                            TNQ_LOCAL_S& ctx);
void TNQ_RecordTavuTnlErr(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);

// An SRv6 LSP that TEM re-sends in its smoothing: confirmed, rebuilt or made.
Result TNQ_ProcSmoothSrhLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

Result TNQ_ProcessDelTunnel(const TNQ_DEL_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);

// Gives the tunnel the request's name index, which another holder loses. Fails, with nothing changed,
// when the request's bound interface is another tunnel's.
AnswerCode TNQ_UpdateTnlCB(TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request,
                           const TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx);

// A P2P tunnel reaches the tunnel agent through its metric state machine, any other directly.
void TNQ_ProcSendAddTnlToTNLM(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_ProcSendUpdateTnlToTNLM(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_ProcSendDelTnlToTNLM(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// To the standby, if one is fed, and to the backup database.
void TNQ_BackupTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx,
                      const char* report = "Send real update tunnel message to standby.");
void TNQ_BackupTunnelDelete(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// The BFD sessions and subscriptions of the slots, and those of the tunnel itself.
void TNQ_DelTnnlCbBfd(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_StopBfdForTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Every LSP that is left under the key, with its label stack. The standby is not told.
void TNQ_DelSrLspByTnlKey(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DelSrLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Logs the key, followed by the event.
void TNQ_ReportSrLsp(const TNQ_LSP_KEY_S& key, const char* event, TNQ_LOCAL_S& ctx);

// Whether a client's re-sent state starts a switch to the bypass.
bool TNQ_IsFrrFromNonSwitch2Switch(const TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S& frr, TNQ_LOCAL_S& ctx);

void TNQ_RecordTunnelAndLspTraceInfoToDebug(TNQ_LOCAL_S& ctx);
