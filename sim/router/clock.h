// Virtual time. It stands still while anything is running, and moves only when the bus moves it.
#pragma once

#include <algorithm>
#include <chrono>

#include "host/board.h"

namespace sim {

using Duration = std::chrono::milliseconds;
using namespace std::chrono_literals;

class Clock : public zok::Clock {
public:
    // Well above 0, which several of the component's records use for "never".
    static constexpr uint64_t kStartMs = 1'767'225'600'000;  // 2026-01-01 00:00:00

    uint64_t NowMs() const override { return nowMs_; }
    Duration Elapsed() const { return Duration(nowMs_ - kStartMs); }
    void MoveTo(uint64_t ms) { nowMs_ = std::max(nowMs_, ms); }

private:
    uint64_t nowMs_ = kStartMs;
};

}  // namespace sim
