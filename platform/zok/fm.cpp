#include "zok/fm.h"

#include "host/board.h"
#include "host/reports.h"

using zok::Reports;

ZOK_RESULT FM_Alarm(uint32_t, FM_STATE_E state, uint32_t clearType, uint32_t severity, const ZOK_SYSTIME_S& time,
                    uint32_t alarmId, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Reports::Keep(zok::Service<Reports>().alarms, {ZOK_SystimeMs(), alarmId, state, clearType, severity, time,
                                                   zok::FormatTypedText(format, arguments)});
    va_end(arguments);
    return ZOK_OK;
}

ZOK_RESULT FM_FlaggedAlarm(uint32_t, FM_STATE_E state, uint32_t clearType, uint32_t severity, const ZOK_SYSTIME_S& time,
                           uint32_t alarmId, bool, bool, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Reports::Keep(zok::Service<Reports>().alarms, {ZOK_SystimeMs(), alarmId, state, clearType, severity, time,
                                                   zok::FormatTypedText(format, arguments)});
    va_end(arguments);
    return ZOK_OK;
}
