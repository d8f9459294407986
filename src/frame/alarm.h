// The component's own alarms, and the history that also counts those of the static LSP manager.
// A standby keeps its raised alarms but sends and counts nothing until it is promoted.
#pragma once

#include "tnq/context.h"
#include "tnq/timer.h"

inline constexpr uint32_t TNQ_ALARM_LSP_TOTAL_COUNT_EXCEED = 0x9732000;
inline constexpr uint8_t TNQ_ALARM_RESOURCE_EGRESS_LSP = 17;

// The egress LSPs have reached their configured limit.
inline constexpr AlarmKey TNQ_EGRESS_LSP_LIMIT_ALARM{TNQ_ALARM_LSP_TOTAL_COUNT_EXCEED, TNQ_ALARM_RESOURCE_EGRESS_LSP};

void TNQ_AddAlarm(const AlarmKey& key, TNQ_LOCAL_S& ctx);
void TNQ_RecoverDelAlarm(const AlarmKey& key, TNQ_LOCAL_S& ctx);

// Starts re-sending the raised alarms, unless that is under way.
void TNQ_CreateAlarmTimer(TNQ_LOCAL_S& ctx);
Result TNQ_ProcSendAlarmTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// For tear-down: forgets the raised alarms without clearing them, and deletes the timer.
void TNQ_DestroyAlarms(TNQ_LOCAL_S& ctx);

enum class AlarmHistoryEvent : uint32_t { None = 0, Raised = 2, Cleared = 3 };

// `counted` is the alarm's own mark, by which a raise counts once however often it is re-sent.
void TNQ_ProcHistoryAlarmCount(uint32_t alarmId, bool& counted, AlarmHistoryEvent event, TNQ_LOCAL_S& ctx);
void TNQ_RecordHistoryAlarmInLog(TNQ_LOCAL_S& ctx);
void TNQ_HistoryAlarmDestroy(TNQ_LOCAL_S& ctx);

const char* TNQ_GetAlarmNameByAlarmId(uint32_t alarmId);
