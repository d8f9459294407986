#include "zok/dru.h"

#include "host/board.h"
#include "host/reports.h"

using zok::Reports;

ZOK_RESULT DRU_Debug(uint32_t, uint32_t infoId, const char* condition, uint32_t, const char* text, uint32_t) {
    Reports::Keep(zok::Service<Reports>().debug, {infoId, condition, text});
    return ZOK_OK;
}

ZOK_RESULT DRU_DiagLog(uint32_t, uint32_t logId, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Reports::Keep(zok::Service<Reports>().diagnostics, {ZOK_SystimeMs(), logId, zok::FormatText(format, arguments)});
    va_end(arguments);
    return ZOK_OK;
}

ZOK_RESULT DRU_TypedEventLog(uint32_t, uint32_t logId, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Reports::Keep(zok::Service<Reports>().events, {ZOK_SystimeMs(), logId, zok::FormatTypedText(format, arguments)});
    va_end(arguments);
    return ZOK_OK;
}

ZOK_RESULT DRU_EventLog(uint32_t, uint32_t logId, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Reports::Keep(zok::Service<Reports>().events, {ZOK_SystimeMs(), logId, zok::FormatText(format, arguments)});
    va_end(arguments);
    return ZOK_OK;
}
