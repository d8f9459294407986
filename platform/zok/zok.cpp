// The component framework's small services. Memory handles are in host/memory.cpp.
#include "zok/zok.h"

#include <chrono>

#include "host/board.h"
#include "host/reports.h"
#include "zok/safe_string.h"

using zok::Board;
using zok::Reports;

// Answers from the current board: its context storage, environment, root path and clock are looked
// up anew at each call, so nothing is kept here between calls. Assertions and system log lines
// become records in the Reports service, their text already formatted.
void* ZOK_CompLocalCreate(uint32_t, size_t size) { return Board::Current().CreateComponentContext(size); }

ZOK_RESULT ZOK_GetEnvValue(ZOK_ENV_ITEM_E item, uint32_t& value) {
    const auto& environment = Board::Current().environment;
    const auto found = environment.find(item);
    // `value` keeps what the caller had put there, so a default set beforehand survives.
    if (found == environment.end()) return ZOK_ERR;
    value = found->second;
    return ZOK_OK;
}

ZOK_RESULT ZOK_GetCommonRootPath(char* path, size_t size) {
    const std::string& root = Board::Current().rootPath;
    // An unset root is an error rather than an empty path. The size has to include the terminating
    // null: a root of 4 characters needs 5 bytes.
    return !root.empty() && strcpy_s(path, size, root.c_str()) == 0 ? ZOK_OK : ZOK_ERR;
}

void ZOK_Assert(const char* file, uint32_t line) { Reports::Keep(zok::Service<Reports>().assertions, {file, line}); }

void ZOK_Assert(const char* file, uint32_t line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Formatting uses up the argument list, so it is done once, and before va_end.
    Reports::Keep(zok::Service<Reports>().assertions, {file, line, zok::FormatText(format, arguments)});
    va_end(arguments);
}

void ZOK_GMT_SystimeGet(ZOK_SYSTIME_S& time) { time = ZOK_SystimeFromMs(ZOK_SystimeMs()); }

uint64_t ZOK_SystimeMs() { return Board::Current().clock.NowMs(); }

ZOK_SYSTIME_S ZOK_SystimeFromMs(uint64_t msSince1970) {
    using namespace std::chrono;
    const sys_time<milliseconds> moment{milliseconds(msSince1970)};
    // Rounds down to midnight, and the rest becomes the time of day: 90061001 ms is one day and
    // 3661001 ms, thus Friday, 2 January 1970, 01:01:01.001.
    const sys_days midnight = floor<days>(moment);
    const year_month_day date(midnight);
    const hh_mm_ss time(moment - midnight);
    return {
        .year = static_cast<uint16_t>(int{date.year()}),
        .month = static_cast<uint8_t>(unsigned{date.month()}),
        .day = static_cast<uint8_t>(unsigned{date.day()}),
        .hour = static_cast<uint8_t>(time.hours().count()),
        .minute = static_cast<uint8_t>(time.minutes().count()),
        .second = static_cast<uint8_t>(time.seconds().count()),
        .weekday = static_cast<uint8_t>(weekday(midnight).c_encoding()),
        .millisecond = static_cast<uint32_t>(time.subseconds().count()),
    };
}

void ZOK_syslog(uint32_t severity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The time is kept as a plain number, which ZOK_SystimeFromMs can split up later.
    zok::Reports::Keep(zok::Service<zok::Reports>().syslog,
                       {ZOK_SystimeMs(), severity, zok::FormatText(format, arguments)});
    va_end(arguments);
}
