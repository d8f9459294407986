// What the platform's HA agent orders: start of work, promotion, demotion, stop of work. And its
// notices of overload.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcHaStartWorkMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_HA_ProcPromptPrimaryMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_HA_ProcStopPrimaryMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcStopWorkMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_ProcOverLoadMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_HA_RecvCpuOverLoadMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
void TNQ_HA_SetCpuOverLoad(uint8_t level, TNQ_LOCAL_S& ctx);
void TNQ_HA_SetCpuOverLoadStart(TNQ_LOCAL_S& ctx);
