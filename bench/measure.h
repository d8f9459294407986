// The time that an action spends inside the component on both boards, per object it handles, and its
// longest call; then what the peers disagree on, and what the boards report as they are shut down.
#pragma once

#include <benchmark/benchmark.h>

#include "sim/agreement/agreement.h"

namespace bench {

// The longest call on the wall over the boards whose usage is given, with its time on the CPU and the page
// faults and involuntary switches that its thread met, and the calls longer than the board's slow call on the
// wall, counted with what they met together: a call long on the wall but short on the CPU waited for those.
inline void CountSlowCalls(benchmark::State& state, std::initializer_list<const sim::ControlBoard::Usage*> usages) {
    sim::ControlBoard::Usage::Call slowest, together;
    size_t slowCalls = 0;
    for (const sim::ControlBoard::Usage* usage : usages) {
        if (usage->slowest.wall > slowest.wall) slowest = usage->slowest;
        slowCalls += usage->slowCalls;
        together.minorFaults += usage->slowCallsTogether.minorFaults;
        together.majorFaults += usage->slowCallsTogether.majorFaults;
        together.involuntarySwitches += usage->slowCallsTogether.involuntarySwitches;
    }
    using Milliseconds = std::chrono::duration<double, std::milli>;
    state.counters["slowest_call_ms"] = Milliseconds(slowest.wall).count();
    state.counters["slowest_call_cpu_ms"] = Milliseconds(slowest.onCpu).count();
    state.counters["slowest_call_faults"] = static_cast<double>(slowest.minorFaults + slowest.majorFaults);
    state.counters["slowest_call_major_faults"] = static_cast<double>(slowest.majorFaults);
    state.counters["slowest_call_switches"] = static_cast<double>(slowest.involuntarySwitches);
    state.counters["slow_calls"] = static_cast<double>(slowCalls);
    state.counters["slow_calls_faults"] = static_cast<double>(together.minorFaults + together.majorFaults);
    state.counters["slow_calls_switches"] = static_cast<double>(together.involuntarySwitches);
}

// The figures that the table after the run gathers from every benchmark alike: the objects handled, the time
// on the CPU for each, and the longest call on the CPU, over the boards whose usage is given.
inline void CountOnCpu(benchmark::State& state, size_t objects,
                       std::initializer_list<const sim::ControlBoard::Usage*> usages) {
    std::chrono::nanoseconds onCpu{}, longestOnCpu{};
    for (const sim::ControlBoard::Usage* usage : usages) {
        onCpu += usage->totalOnCpu;
        longestOnCpu = std::max(longestOnCpu, usage->longestCallOnCpu);
    }
    using Seconds = std::chrono::duration<double>;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["cpu_us_per_object"] =
        objects == 0 ? 0 : Seconds(onCpu).count() * 1e6 / static_cast<double>(objects);
    state.counters["longest_call_cpu_ms"] = Seconds(longestOnCpu).count() * 1e3;
    CountSlowCalls(state, usages);
}

// `action` gives the number of objects that it handled.
template <class Action>
void MeasureObjects(sim::Router& router, benchmark::State& state, const char* perObject, Action action) {
    for (auto _ : state) {
        router.firstBoard.usage = router.secondBoard.usage = {};
        const size_t objects = action();
        using Seconds = std::chrono::duration<double>;
        const double total = Seconds(router.firstBoard.usage.total + router.secondBoard.usage.total).count();
        const double longest =
            Seconds(std::max(router.firstBoard.usage.longestCall, router.secondBoard.usage.longestCall)).count();
        state.SetIterationTime(total);
        state.counters[perObject] = objects == 0 ? 0 : total * 1e6 / static_cast<double>(objects);
        state.counters["longest_call_ms"] = longest * 1e3;
        CountOnCpu(state, objects, {&router.firstBoard.usage, &router.secondBoard.usage});
        // A standby's start and a promotion, each one call.
        for (const auto& [order, name] : {std::pair{MSG_HA_START_WORK, "start_work_cpu_ms"},
                                          std::pair{MSG_HA_PROMPT_PRIMARY, "prompt_primary_cpu_ms"}}) {
            std::chrono::nanoseconds longestOrder{};
            for (const sim::ControlBoard* board : {&router.firstBoard, &router.secondBoard}) {
                const auto found = board->usage.longestOrderOnCpu.find(order);
                if (found != board->usage.longestOrderOnCpu.end()) longestOrder = std::max(longestOrder, found->second);
            }
            if (longestOrder.count() != 0) state.counters[name] = Seconds(longestOrder).count() * 1e3;
        }
    }
    const std::vector<std::string> disagreements = sim::Disagreements(router);
    state.counters["disagreements"] = static_cast<double>(disagreements.size());
    if (!disagreements.empty()) state.SetLabel(disagreements.front());
    const std::vector<std::string> faults = router.ShutDown();
    if (!faults.empty()) state.SkipWithError(faults.front().c_str());
}

// A router whose run also checks what it expected: a run that finds a fault is an error, not a figure.
class CheckedRouter : public sim::Router {
public:
    // Times `action`, which handles `objects` objects; the checks are reported once the boards are shut down.
    template <class Action>
    void Measure(benchmark::State& state, size_t objects, Action action) {
        MeasureObjects(*this, state, "us_per_lsp", [&] {
            action();
            return objects;
        });
        if (!faults_.empty()) state.SkipWithError(faults_.front().c_str());
    }

protected:
    void Expect(bool holds, std::string otherwise) {
        if (!holds) faults_.push_back(std::move(otherwise));
    }

private:
    std::vector<std::string> faults_;
};

}  // namespace bench
