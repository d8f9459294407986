// The channels to the IPv4 and IPv6 route managers.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcRecvRmiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm4ApplyServTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm6ApplyServTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_RMI_OPER_APPLY_SERVICE = 0x000C0000;

Result TNQ_CreateMmgrRm4Instance(TNQ_LOCAL_S& ctx);
Result TNQ_CreateMmgrRm6Instance(TNQ_LOCAL_S& ctx);
Result TNQ_SendCtrlMsgToRM4(uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendCtrlMsgToRM6(uint32_t oper, TNQ_LOCAL_S& ctx);
