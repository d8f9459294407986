// BFD sessions of LSPs and tunnels.
#pragma once

#include "liveness/bfdi_entry.h"
#include "tnq/channel.h"
#include "tnq/context.h"

Result TNQ_RecvBfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
uint32_t TNQ_GetReverseBsid(const TNQ_LSP_CB_S& lsp, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_ProcWaitBfdStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTunnelWaitBfdStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_StandbyLspBfdDelayTimerProc(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

Result TNQ_CreateBfdiMmgrInst(GfdPeer& gfd, TNQ_LOCAL_S& ctx);
void TNQ_FreeBlkBfdReqList(BlockedBfdList& blocked, TNQ_LOCAL_S& ctx);

Result TNQ_StandbyLspBfdDelayTimerStop(uint32_t xcIndex, TNQ_LOCAL_S& ctx);
FaultState TNQ_GetSrTeBfdStateForTunnel(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// The working LSP, unless BFD knows that the other one carries the traffic.
TNQ_LSP_CB_S* TNQ_FindWorkLspWithBfdState(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

void TNQ_SlaveRefreshBfdInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_BFD_ADD_TUNNEL_SESSION = 0x00020010;
inline constexpr uint32_t TNQ_BFD_DEL_TUNNEL_SESSION = 0x00030017;
Result TNQ_SendBfdForTunnelSessionMsg(TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, uint8_t bfdMode, TNQ_LOCAL_S& ctx);
Result TNQ_StartTunnelWaitBfdStateTimer(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_StartWaitBfdStateTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

Result TNQ_SendBfdiHeaderMsg(uint32_t oper, bfdi::EntryKind kind, TNQ_LOCAL_S& ctx);

// Each stamps a server's log of verifications, and does nothing during a smoothing.
void TNQ_SetVeriBeginTime(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
void TNQ_SetVeriEndTime(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
