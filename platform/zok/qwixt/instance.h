// The inside of the reliable message manager.
//
// An entry is always on exactly one list of its instance, and its state says which. One that can be
// matched is also in the instance's index, where equal entries are found oldest first: side by side in a
// tree ordered by the compare callback, or, when the owner gives a hash, in one bucket's chain in the order
// in which they came.
//
// Callbacks may do anything, so nothing is freed while one can be running: an entry that ends is only
// retired, a destroyed instance is only marked, and the outermost Call frees them when it returns.
// After a callback it is therefore enough to look at the entry's state.
#pragma once

#include "zok/list.h"
#include "zok/qwixt.h"

namespace zok {
struct QwixtFaults;
}

namespace qwixt {

enum class State : uint8_t {
    Loose,     // allocated, not yet handed back
    Normal,    // queued
    Urgent,    // queued
    Awaiting,  // sent; waits for its answer
    Due,       // sent; to be sent again
    Owed,      // an answer that congestion held back when the channel was reset; the next reset drops it
    Retired,
};

struct Entry;

// An entry's place in a bucket of a hashed index.
struct HashLink {
    Entry* next = nullptr;
    uint32_t hash = 0;
    bool linked = false;
};

// The owner's data follows directly.
struct alignas(std::max_align_t) Entry {
    Entry() : indexed() {}
    Entry(const Entry&) = delete;

    ListLink link;
    uint64_t deadlineMs = 0;
    uint32_t oper = 0;
    uint32_t number = 0;
    uint32_t resends = 0;
    State state = State::Loose;
    uint8_t space = 0;  // a position in the instance's spaces; kNoSpace for an answer
    bool packerSends : 1 = false;
    bool joined : 1 = false;
    // Answers that may still come to the sends of merged entries of the other oper of the key (a subscription's to
    // an unsubscription's): an entry of that oper that merges this one takes them as its earlier answers.
    uint8_t otherAnswers : 6 = 0;
    // Answers that may still come to the sends of the entries merged into this one. Matched by key alone, they
    // would complete it although the peer may not have heard it yet; so each of them only counts down.
    uint8_t earlierAnswers = 0;
    // Last, so that it mostly shares a cache line with the key. Which of the two, the instance's hash says.
    union {
        TreeLink indexed;
        HashLink hashed;
    };

    static constexpr uint8_t kNoSpace = 0xFF;

    static Entry& Of(const void* data) { return *(static_cast<Entry*>(const_cast<void*>(data)) - 1); }
    void* Data() { return this + 1; }

    bool IsAnswer() const { return space == kNoSpace; }
    bool IsQueued() const { return state == State::Normal || state == State::Urgent; }
    bool IsRetired() const { return state == State::Retired; }
    bool CountsAsSent() const { return !IsQueued() || packerSends; }
};
static_assert(sizeof(Entry) <= 64);

using Entries = List<&Entry::link>;

struct Space {
    uint16_t type;
    bool keptAlive;
    bool gapReported;
    uint32_t number = 1;
    uint64_t keepaliveAtMs;  // 0 until the first message

    uint32_t TakeNumber() {
        const uint32_t taken = number;
        if (++number == 0) number = 1;
        return taken;
    }
};

// A once timer that is moved only when it would come too late. One that comes early finds nothing to do.
struct Alarm {
    HOZUN_TIMER timer;
    uint64_t atMs;
};

// Built, but not yet taken by the message service.
struct Outgoing {
    YaxMessage message;
    uint16_t length;
    uint8_t space;
    uint32_t generation;  // of the instance; a callback that resets it takes this message too
    bool owed;            // an answer that a reset kept, as an entry of the owed list
};

inline constexpr uint16_t kMaxBackOffSteps = 8;

}  // namespace qwixt

struct QWIXT_INSTANCE_S {
    QWIXT_LIB lib;
    ListLink inLibrary;
    ListLink inTurn;
    QWIXT_INSTANCE_PARA_S para;  // with the defaults filled in
    zok::QwixtFaults* faults;    // of the board that made the instance
    std::array<qwixt::Space, QWIXT_MAX_SPACES> spaces;

    qwixt::Entries loose;
    qwixt::Entries normal;
    qwixt::Entries urgent;
    // One list for each length of wait, so each is in order of deadline without being sorted.
    std::array<qwixt::Entries, qwixt::kMaxBackOffSteps> awaiting;
    qwixt::Entries due;
    qwixt::Entries owed;
    qwixt::Entries retired;
    TreeLink index;  // without a hash
    // With a hash: a power of two of chains, each in order of age, grown as entries come. While it grows, the
    // chains of the table before still hold what has not yet been moved.
    qwixt::Entry** buckets;
    uint32_t bucketCount;
    uint32_t hashedEntries;
    qwixt::Entry** oldBuckets;
    uint32_t oldBucketCount;
    uint32_t nextToMove;  // the first chain of the old table that is not known to be moved

    qwixt::Entry* packing;
    qwixt::Outgoing outgoing;
    qwixt::Alarm resendAlarm;
    qwixt::Alarm keepaliveAlarm;

    uint32_t calls;       // under way
    uint32_t generation;  // changes when all is dropped
    bool available;
    bool blocked;      // by congestion, until it is time to try again
    bool flowControl;  // from the first failure until a message gets through
    bool resentLast;   // the last message packed was a resend
    bool destroyed;
    uint32_t bufferFlag;
    QWIXT_INSTANCE_INFO_S counts;
};

struct QWIXT_LIB_S {
    QWIXT_LIB_PARA_S para;
    ZOK_JOB_BUSY_FUNC reportBusy;
    void* context;

    List<&QWIXT_INSTANCE_S::inLibrary> instances;
    List<&QWIXT_INSTANCE_S::inTurn> turns;  // those with something to send

    ZOK_JOB_LIB jobs;
    ZOK_JOB_ID job;              // 0 while idle
    uint64_t sentBytes = 0;      // by all instances, so that a slice can be bounded by what it sent
    uint64_t walkedObjects = 0;  // by their packers, as they said
    bool triggerFailed;
    uint64_t triggeredAtMs;
};

namespace qwixt {

using Instance = QWIXT_INSTANCE_S;

// Spans every operation that retires entries or runs callbacks.
class Call {
public:
    explicit Call(Instance& instance) : instance_(instance) { ++instance.calls; }
    Call(const Call&) = delete;
    ~Call() {
        if (instance_.calls == 1 && (instance_.destroyed || !instance_.retired.Empty())) {
            Finish(instance_);
        } else {
            --instance_.calls;
        }
    }

private:
    static void Finish(Instance& instance);

    Instance& instance_;
};

// Runs a callback with the instance first and the context last. An empty slot says no.
template <class R, class... Parameters, class... Arguments>
R Ask(Instance& instance, R (*QWIXT_CALLBACKS_S::*slot)(Parameters...), Arguments... arguments) {
    if (auto* callback = instance.para.callbacks.*slot) return callback(&instance, arguments..., instance.lib->context);
    return static_cast<R>(QWIXT_NO);
}

inline Entries& ListOf(Instance& instance, const Entry& entry) {
    switch (entry.state) {
        case State::Loose: return instance.loose;
        case State::Normal: return instance.normal;
        case State::Urgent: return instance.urgent;
        case State::Awaiting:
            return instance.awaiting[std::min<uint32_t>(entry.resends, instance.para.backOffSteps - 1)];
        case State::Due: return instance.due;
        case State::Owed: return instance.owed;
        case State::Retired: break;
    }
    return instance.retired;
}

// To the end of the state's list.
inline void Move(Instance& instance, Entry& entry, State state) {
    ListOf(instance, entry).Erase(entry);
    entry.state = state;
    ListOf(instance, entry).PushBack(entry);
}

// entries.cpp
void Unindex(Instance& instance, Entry& entry);

inline void Retire(Instance& instance, Entry& entry) {
    Unindex(instance, entry);
    Move(instance, entry, State::Retired);
}

// Of all that is queued or sent. Gives their number.
template <class Predicate>
uint32_t RetireIf(Instance& instance, Predicate matches) {
    const uint32_t before = instance.retired.Size();
    auto sweep = [&](Entries& entries) {
        for (Entry& entry : entries) {
            if (matches(entry)) Retire(instance, entry);
        }
    };
    for (Entries& entries : instance.awaiting) sweep(entries);
    sweep(instance.due);
    sweep(instance.owed);
    sweep(instance.urgent);
    sweep(instance.normal);
    return instance.retired.Size() - before;
}

// instance.cpp
Space* FindSpace(Instance& instance, uint16_t type);
Space* AskSpace(Instance& instance, uint32_t oper, const void* data);

// entries.cpp
bool CreateIndex(Instance& instance);
void FreeLooseEntries(Instance& instance);
void FreeIndex(Instance& instance);

// output.cpp
bool HasOutput(const Instance& instance);
void SendNext(Instance& instance);
void SetFlowControl(Instance& instance, bool on);

// schedule.cpp
void Wake(Instance& instance);
void Await(Instance& instance, Entry& entry, uint64_t nowMs);
void NoteActivity(Instance& instance, Space& space, uint64_t nowMs);
void SetAlarms(Instance& instance);
void StopAlarms(Instance& instance);

}  // namespace qwixt
