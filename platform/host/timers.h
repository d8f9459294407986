// A board's timers as the host sees them: `board.Service<Timers>()`. The host asks when the next one
// falls due, and delivers each expiry as a message on the timer queue.
#pragma once

#include <optional>
#include <utility>

#include "host/service_slot.h"
#include "zok/avl.h"
#include "zok/hozun.h"

namespace zok {

struct Timer {
    TreeLink byHandle;
    TreeLink byDeadline;                     // linked while it runs
    std::pair<uint64_t, uint64_t> deadline;  // timers of one millisecond fire in the order started
    HOZUN_TIMER handle;
    HOZUN_INSTANCE instance;
    uint32_t periodMs;  // 0: a once timer
    uint32_t type;
    void* parameter;
    bool expiryUnderWay;
};

struct Timers {
    static constexpr ServiceSlot kSlot = ServiceSlot::Timers;

    std::optional<uint64_t> NextDeadline() const;

    // The expiry message of the first timer that is due at `nowMs`.
    std::optional<HOZUN_TIMER_MSG_S> TakeExpiry(uint64_t nowMs);

    void Start(Timer& timer, uint64_t deadlineMs);

    Tree<&Timer::byHandle, &Timer::handle> all;
    Tree<&Timer::byDeadline, &Timer::deadline> running;
    HOZUN_TIMER lastHandle = 0;
    uint64_t starts = 0;
};

}  // namespace zok
