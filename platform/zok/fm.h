// The alarm service. The board keeps what it is given (host/reports.h).
#pragma once

#include "zok/zok.h"

enum FM_STATE_E : uint32_t { FM_ALARM_RAISE = 1, FM_ALARM_CLEAR = 2 };

inline constexpr uint32_t FM_CLEAR_TYPE_NORMAL = 1;
inline constexpr uint32_t FM_CLEAR_TYPE_NONE = 255;  // of an alarm that is still raised
inline constexpr uint32_t FM_SEVERITY_MAJOR = 2;
inline constexpr uint32_t FM_SEVERITY_UNKNOWN = 255;

// The format lists the parameters of the alarm that `alarmId` names.
[[gnu::format(printf, 7, 8)]] ZOK_RESULT FM_Alarm(uint32_t componentId, FM_STATE_E state, uint32_t clearType,
                                                  uint32_t severity, const ZOK_SYSTIME_S& time, uint32_t alarmId,
                                                  const char* format, ...);
