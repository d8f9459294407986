#include "zok/fm.h"

#include "host/board.h"
#include "host/reports.h"

using zok::Reports;

namespace {

bool Refuses() {
    size_t& refusals = zok::Service<Reports>().alarmRefusals;
    if (refusals == 0) return false;
    --refusals;
    return true;
}

}  // namespace

ZOK_RESULT FM_Alarm(uint32_t, FM_STATE_E state, uint32_t clearType, uint32_t severity, const ZOK_SYSTIME_S& time,
                    uint32_t alarmId, const char* format, ...) {
    if (Refuses()) return ZOK_ERR;
    va_list arguments;
    va_start(arguments, format);
    Reports::Keep(zok::Service<Reports>().alarms, {ZOK_SystimeMs(), alarmId, state, clearType, severity, time,
                                                   zok::FormatTypedText(format, arguments)});
    va_end(arguments);
    return ZOK_OK;
}

ZOK_RESULT FM_FlaggedAlarm(uint32_t, FM_STATE_E state, uint32_t clearType, uint32_t severity, const ZOK_SYSTIME_S& time,
                           uint32_t alarmId, bool, bool, const char* format, ...) {
    if (Refuses()) return ZOK_ERR;
    va_list arguments;
    va_start(arguments, format);
    Reports::Keep(zok::Service<Reports>().alarms, {ZOK_SystimeMs(), alarmId, state, clearType, severity, time,
                                                   zok::FormatTypedText(format, arguments)});
    va_end(arguments);
    return ZOK_OK;
}
