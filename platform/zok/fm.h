// The alarm service. The board keeps what it is given (host/reports.h).
#pragma once

#include "zok/zok.h"

enum FM_STATE_E : uint32_t { FM_ALARM_RAISE = 1, FM_ALARM_CLEAR = 2 };

inline constexpr uint32_t FM_CLEAR_TYPE_NORMAL = 1;
inline constexpr uint32_t FM_CLEAR_TYPE_NONE = 255;  // of an alarm that is still raised
inline constexpr uint32_t FM_SEVERITY_MAJOR = 2;
inline constexpr uint32_t FM_SEVERITY_UNKNOWN = 255;

// The format lists the parameters of the alarm that `alarmId` names: "%u" a 32-bit value, "%s" a string,
// "%_T_4" the address of a 4-byte value. It is not printf's, so the compiler cannot check it.
ZOK_RESULT FM_Alarm(uint32_t componentId, FM_STATE_E state, uint32_t clearType, uint32_t severity,
                    const ZOK_SYSTIME_S& time, uint32_t alarmId, const char* format, ...);
// The same with the two flags that some alarms carry; this board's service keeps no record of them.
ZOK_RESULT FM_FlaggedAlarm(uint32_t componentId, FM_STATE_E state, uint32_t clearType, uint32_t severity,
                           const ZOK_SYSTIME_S& time, uint32_t alarmId, bool flag1, bool flag2, const char* format,
                           ...);
