// The alarms of the static LSP manager.
#pragma once

#include <optional>

#include "tnq/context.h"

bool TNQ_SLSPM_HasAlarms(const TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_CreateAlarmTimer(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcSendAlarmTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcLoopbackAlarmTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// The key of the first alarm, from which the recovery job starts.
std::optional<uint32_t> TNQ_SLSPM_FirstAlarm(const TNQ_LOCAL_S& ctx);
