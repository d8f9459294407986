// What a board's component has reported, kept for the host to read: `board.Service<Reports>()`.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>

#include "zok/fm.h"

namespace zok {

struct Assertion {
    std::string file;
    uint32_t line;
    std::string text;
};

struct DebugPrint {
    uint32_t infoId;
    std::string condition;
    std::string text;
};

struct LogRecord {
    uint64_t timeMs;
    uint32_t logId;
    std::string text;
};

struct AlarmReport {
    uint64_t timeMs;  // when it was sent
    uint32_t alarmId;
    FM_STATE_E state;
    uint32_t clearType;
    uint32_t severity;
    ZOK_SYSTIME_S since;  // when it came into this state
    std::string parameters;
};

struct Reports {
    // Each log keeps this many of its newest records.
    static constexpr size_t kKept = 100'000;

    std::deque<Assertion> assertions;
    std::deque<DebugPrint> debug;
    std::deque<LogRecord> diagnostics;
    std::deque<LogRecord> events;
    std::deque<LogRecord> syslog;
    std::deque<AlarmReport> alarms;
    // The alarm service refuses this many alarms, keeping none of them, before it takes one again.
    size_t alarmRefusals = 0;

    template <class Record>
    static void Keep(std::deque<Record>& log, Record record) {
        if (log.size() == kKept) log.pop_front();
        log.push_back(std::move(record));
    }
};

inline std::ostream& operator<<(std::ostream& out, const Assertion& assertion) {
    return out << assertion.file << ':' << assertion.line << ' ' << assertion.text;
}

inline std::ostream& operator<<(std::ostream& out, const DebugPrint& print) {
    return out << print.condition << ' ' << print.text;
}

[[gnu::format(printf, 1, 0)]] std::string FormatText(const char* format, va_list arguments);
// The alarm service's and the event log's own parameter lists: "%u" and "%d" a 32-bit value, "%x" one in hex,
// "%s" a string, and "%_T_4" the address of a 4-byte value, which is shown as the value.
std::string FormatTypedText(const char* format, va_list arguments);

}  // namespace zok
