// The channels to the IPv4 and IPv6 route managers.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcRecvRmiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm4ApplyServTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm6ApplyServTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
