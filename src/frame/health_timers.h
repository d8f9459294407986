// The timers that feed the health records and the diagnostic log.
#pragma once

#include "tnq/context.h"

// Whose channel is under flow control, and which of its two timers is meant.
enum class FlowCtrlKind : uint32_t { FesLog = 0, BfdLog = 1, FesSampling = 2, BfdSampling = 3 };

// A channel starts both timers when it enters flow control, and stops the first when it leaves it.
void TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind kind, uint32_t pid, TNQ_LOCAL_S& ctx);
void TNQ_StopTavuHealthFlowCtrlLogTimer(FlowCtrlKind kind, uint32_t pid, TNQ_LOCAL_S& ctx);
void TNQ_StartTavuHealthFCSTimer(FlowCtrlKind kind, uint32_t pid, TNQ_LOCAL_S& ctx);

// The clock of a peer's uiFlowCtrlBeginTime.
inline uint32_t TNQ_FlowCtrlSeconds() { return static_cast<uint32_t>(KEW_GetCpuTick() / KEW_TICKS_PER_MS / 1000); }

// The ten minutes in which repeats of a health exception are only counted. The code must have its node.
void TNQ_StartTavuHealthLogTimer(HealthCode code, TNQ_LOCAL_S& ctx);
void TNQ_StopTavuHealthLogTimer(HealthCode code, TNQ_LOCAL_S& ctx);

void TNQ_CreateTavuBatchBackupTimer(TNQ_LOCAL_S& ctx);
void TNQ_StartLogStatisticTimer(TNQ_LOCAL_S& ctx);

Result TNQ_ProcTavuHealthFlowCtrlLogTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTavuHealthFCSTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTavuHealthLogTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTavuBatchBackupTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcLogStatisticTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
