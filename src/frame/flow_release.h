// The release of channels that congestion has held back: when the platform says so, and on a heartbeat.
#pragma once

#include "tnq/context.h"

// The heartbeat's period, which is short while a job library is busy.
inline uint32_t TNQ_ProtectPeriodMs(const TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kBusyMs = 50;
    constexpr uint32_t kIdleMs = 5000;
    return ctx.jobs.JobDelayFlag ? kBusyMs : kIdleMs;
}

Result TNQ_ProcessDecongestMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

void TNQ_StartFlowReleaseTimer(TNQ_LOCAL_S& ctx);
Result TNQ_TrigAndFlowReleaseCallBack(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
