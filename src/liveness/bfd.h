// BFD sessions of LSPs and tunnels.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvBfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcWaitBfdStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTunnelWaitBfdStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_StandbyLspBfdDelayTimerProc(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

Result TNQ_CreateBfdiMmgrInst(GfdPeer& gfd, TNQ_LOCAL_S& ctx);
void TNQ_FreeBlkBfdReqList(BlockedBfdList& blocked, TNQ_LOCAL_S& ctx);
