// The release of channels that congestion has held back: when the platform says so, and on a heartbeat.
#pragma once

#include "tnq/context.h"

// The heartbeat's period while a job library is busy, and otherwise.
inline constexpr uint32_t TNQ_PROTECT_BUSY_MS = 50;
inline constexpr uint32_t TNQ_PROTECT_IDLE_MS = 5000;

Result TNQ_ProcessDecongestMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

void TNQ_StartFlowReleaseTimer(TNQ_LOCAL_S& ctx);
Result TNQ_TrigAndFlowReleaseCallBack(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
