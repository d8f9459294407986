// What is kept for the operator: last errors, health records, suppressed logs, alarms and the black box.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "tnq/state/black_box.h"
#include "zok/hozun.h"
#include "zok/list.h"

// ---- Last errors ----

inline constexpr size_t TNQ_LAST_ERROR_COUNT = 50;
inline constexpr size_t TNQ_ERROR_TYPE_COUNT = 30;

enum class ErrorType : uint32_t;

struct LastError {
    ZOK_SYSTIME_S time;
    ErrorType type;
    uint32_t line;  // 0 in a free slot
    FixedText<32> file;
    FixedText<256> text;
};

// The last errors, read oldest first. Once every slot is used a new error takes the oldest one's place, and
// the others stay where they are: errors can come in bursts, a message at a time.
class LastErrorRing {
public:
    class Iterator {
    public:
        using value_type = LastError;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(const LastErrorRing* ring, size_t position) : ring_(ring), position_(position) {}

        const LastError& operator*() const { return (*ring_)[position_]; }
        const LastError* operator->() const { return &**this; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++position_;
            return before;
        }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }

    private:
        const LastErrorRing* ring_ = nullptr;
        size_t position_ = 0;
    };

    // From the oldest, 0, to the newest; free slots come last.
    const LastError& operator[](size_t position) const { return slots_[(oldest_ + position) % TNQ_LAST_ERROR_COUNT]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, TNQ_LAST_ERROR_COUNT}; }

    // An empty slot for a new error, behind every other.
    LastError& Take() {
        if (used_ < TNQ_LAST_ERROR_COUNT) return slots_[used_++];
        LastError& oldest = slots_[oldest_];
        oldest_ = (oldest_ + 1) % TNQ_LAST_ERROR_COUNT;
        return oldest = {};
    }

    void Clear() {
        slots_.fill({});
        oldest_ = used_ = 0;
    }

private:
    std::array<LastError, TNQ_LAST_ERROR_COUNT> slots_;
    uint32_t oldest_ = 0;
    uint32_t used_ = 0;
};

// ---- Events counted for the event log ----

enum class EventLogKind : uint32_t { BadMessage = 1, XcIndex = 3, InSegmentIndex = 4, OutSegmentIndex = 5, FtId = 6 };

struct EventLogKey {
    EventLogKind kind;
    uint32_t subject;  // the sender of a bad message, or the type of an index
    uint32_t reason;   // what was wrong with the message, or the pool's return code
};

// Bad messages are counted by sender and reason, failed allocations only by their kind.
inline int TNQ_CompareEventLog(const EventLogKey& a, const EventLogKey& b) {
    if (a.kind != b.kind || a.kind != EventLogKind::BadMessage) return CompareInOrder(a.kind, b.kind);
    return CompareInOrder(a.subject, b.subject, a.reason, b.reason);
}

struct EventLogNode {
    TreeLink link;
    EventLogKey key;
    uint32_t count;
};

struct EventLogState {
    Tree<&EventLogNode::link, &EventLogNode::key, TNQ_CompareEventLog> events;
    HOZUN_TIMER restrainTimer;
    uint32_t badMessageTimerFailures;
    uint32_t allocIdTimerFailures;
};

// ---- Health exceptions ----

enum class HealthCode : uint32_t {
    ComponentAge = 10,
    TokenExceeded = 20,
    TunnelError = 21,
    LspError = 22,
    AllocLabelFail = 23,
    AllocXcIndexFail = 24,
    AllocInSegIndexFail = 25,
    AllocOutSegIndexFail = 26,
    AllocFtIdFail = 27,
    VerifyLabelFail = 28,
    FlowCtrlBfdTotal = 29,
    FlowCtrlBfdOccur = 30,
    FlowCtrlFesTotal = 31,
    FlowCtrlFesOccur = 32,
    ResendWithBfd = 33,
    ResendWithFes = 34,
    AllocStickLabelFail = 47,
    BatchBackupTooLong = 50,
    StickLabelError = 51,
    AllocBindingSidFail = 52,
    UnknownComponent = 55,
};

inline constexpr size_t TNQ_HEALTH_TEXT_SIZE = 512;

struct HealthRecord {
    ListLink link;
    ZOK_SYSTIME_S time;
    uint32_t suppressed;  // exceptions of the same code in the ten minutes after this one
    FixedText<TNQ_HEALTH_TEXT_SIZE + 1> text;
};

struct HealthNode {
    TreeLink link;
    HealthCode code;
    HOZUN_TIMER logTimer;
    List<&HealthRecord::link> records;  // oldest first
};

constexpr int TNQ_CompareTavuHealthErrorKey(HealthCode a, HealthCode b) { return CompareInOrder(a, b); }

// ---- Alarms ----

struct AlarmKey {
    uint32_t alarmId;
    uint8_t resourceType;
};

inline int TNQ_CompareAlarmKey(const AlarmKey& a, const AlarmKey& b) {
    return CompareInOrder(a.alarmId, b.alarmId, a.resourceType, b.resourceType);
}

struct AlarmNode {
    TreeLink link;
    AlarmKey key;
    uint32_t severity;
    uint32_t clearType;
    ZOK_SYSTIME_S time;  // of the raise, then of the clear
    bool sent;
    bool historyCounted;
};

struct HistoryAlarm {
    TreeLink link;
    uint32_t alarmId;
    uint32_t raised;
    uint32_t cleared;
    uint32_t current;
};

constexpr int TNQ_HistoryAlarm_AVLCompare(uint32_t a, uint32_t b) { return CompareInOrder(a, b); }

struct AlarmState {
    Tree<&AlarmNode::link, &AlarmNode::key, TNQ_CompareAlarmKey> raised;
    Tree<&HistoryAlarm::link, &HistoryAlarm::alarmId, TNQ_HistoryAlarm_AVLCompare> history;
    HOZUN_TIMER sendTimer;
    std::optional<AlarmKey> resumeAt;       // while a pass of re-sending is under way
    std::optional<uint64_t> passStartTick;  // of the last pass since the timer was started
};

inline constexpr size_t TNQ_HEALTH_CHECK_WORDS = 248;

// The static LSPs that are up, by their role here.
struct StaticLspStatistics {
    struct Counts {
        uint32_t total;
        uint32_t ingress;
        uint32_t transit;
        uint32_t egress;
    };
    Counts bidirectional;
    Counts constrained;
};

// Performance management counts the static LSPs a slice at each collection and shows the figures of the last
// whole lap, so that a collection costs the same however many there are.
struct StaticLspTally {
    bool lapBegun;
    TNQ_LSP_KEY_S cursor;  // where the lap goes on
    StaticLspStatistics counting;
    StaticLspStatistics counted;
};

// ---- Drop-source tracking ----

// One half of the record of an engine's flow control while a tracking runs: when it began, and when it ended.
struct TrackFlowCtrl {
    uint32_t pid;
    uint32_t totalSeconds;
    uint32_t beginSeconds;  // 0 in the half of its end
    ZOK_SYSTIME_S time;
};

// What a tracking pass starts from: the dropped packets' label, interface and addresses, and who asks.
struct TrackSourceKey {
    uint32_t InIfindex;
    uint32_t Inlabel;
    std::array<uint8_t, 6> srcMac;
    std::array<uint8_t, 6> dstMac;
    uint32_t feiPid;
    uint32_t sequence;
    uint32_t lsrId;  // downstream, this node's; upstream, the downstream node's
};

// What a pass of drop-source tracking knows and has learnt of the LSP that carries the label.
struct TNQ_TRACK_SOURCE_INFO_S {
    TNQ_LSP_KEY_S key;  // upstream, the one RSVP sent; then that of each LSP printed
    TrackSourceKey track;
    Ipv4Addr nextHop;  // upstream only
    Ipv4Addr prevHop;
    TrackFlowCtrl flowCtrlOn;
    TrackFlowCtrl flowCtrlOff;
    uint32_t FTunnelId;  // of the printed LSP's tunnel
    uint32_t LspXcIndex;
    uint32_t OutIfIndex;  // of the last out-segment printed
    uint32_t VrId;
    uint32_t RsvpInstanceID;  // of the printed LSP; 0: the key goes to every RSVP instance
};

// A downstream tracking runs from the operator's action until its second pass 30 seconds later; an upstream
// one only while RSVP's notify is handled.
struct TrackSourceState {
    TNQ_TRACK_SOURCE_INFO_S* downTrackSrcPtr;
    TNQ_TRACK_SOURCE_INFO_S* upTrackSrcPtr;
    HOZUN_TIMER delayTimer;
    TrackSourceKey delayKey;  // what the second pass starts from again
};

struct DiagnosticsState {
    LastErrorRing lastErrors;
    std::array<uint32_t, TNQ_ERROR_TYPE_COUNT> errorCounts;
    std::array<uint32_t, TNQ_HEALTH_CHECK_WORDS> healthCheck;  // groups of counters between marker words
    EventLogState eventLog;
    Tree<&HealthNode::link, &HealthNode::code, TNQ_CompareTavuHealthErrorKey> health;
    AlarmState alarms;
    TNQ_BLACKBOX_RING_S blackBox;
    StaticLspTally staticLspTally;
    TrackSourceState trackSource;
};
