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

struct TNQ_RM4_ROUTE_REQ_S {
    Ipv4Addr destination;
    uint8_t maskLength;
    uint8_t directOnly;  // 1: asks for the destination's direct route
    uint32_t transNum;   // of the update that a response answers
};

inline constexpr uint32_t TNQ_RMI_OPER_SUBSCRIBE = 0x000E0020;
inline constexpr uint32_t TNQ_RMI_OPER_UNSUBSCRIBE = 0x000F0020;
inline constexpr Result TNQ_RMI_REFUSED = 1;

Result TNQ_SendSubscribeRouteMsgToRm4(const TNQ_RM4_ROUTE_REQ_S& request, uint32_t oper, TNQ_LOCAL_S& ctx);
