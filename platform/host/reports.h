// What a board's component has reported, kept for the host to read: `board.Service<Reports>()`.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>

#include "host/service_slot.h"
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

// Blocks of a log's records, of kLogBlockBytes each, from the few that the logs keep ahead. The heap is
// shared with the simulated peers, and after they had freed 400,000 LSPs the first record to need a fresh block
// inside a call paid a millisecond there while the heap sorted what they had freed. The host tops the blocks up
// between calls with KeepLogBlocks. Anything larger, as a log's index of its blocks once it has grown, is the
// heap's, as is a record's text, whose small sizes the heap meets from lists of their own. Under the address sanitizer
// nothing is kept, so that it sees each block.
inline constexpr size_t kLogBlockBytes = 512;
void* TakeLogBlock();
void GiveLogBlock(void* block);
// Keeps at least `count` blocks ahead; the blocks kept now.
void KeepLogBlocks(size_t count);
size_t KeptLogBlocks();

template <class T>
struct LogBlocks {
    using value_type = T;

    LogBlocks() = default;
    template <class U>
    LogBlocks(const LogBlocks<U>&) {}

    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    T* allocate(size_t n) {
        if (n * sizeof(T) > kLogBlockBytes) return std::allocator<T>().allocate(n);
        return static_cast<T*>(TakeLogBlock());
    }
    void deallocate(T* block, size_t n) {
        if (n * sizeof(T) > kLogBlockBytes) return std::allocator<T>().deallocate(block, n);
        GiveLogBlock(block);
    }

    friend bool operator==(const LogBlocks&, const LogBlocks&) { return true; }
};

// A log of records, oldest first.
template <class Record>
using Log = std::deque<Record, LogBlocks<Record>>;

struct Reports {
    static constexpr ServiceSlot kSlot = ServiceSlot::Reports;

    // Each log keeps this many of its newest records.
    static constexpr size_t kKept = 100'000;

    Log<Assertion> assertions;
    Log<DebugPrint> debug;
    Log<LogRecord> diagnostics;
    Log<LogRecord> events;
    Log<LogRecord> syslog;
    Log<AlarmReport> alarms;
    // The alarm service refuses this many alarms, keeping none of them, before it takes one again.
    size_t alarmRefusals = 0;

    template <class Record>
    static void Keep(Log<Record>& log, Record record) {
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
