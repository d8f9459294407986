// The cost of the component at scale: N transit LSPs with bandwidth, each with a tunnel key of its own,
// in shuffled order, with one engine and output off. Only the time inside the component's entry points
// counts, so the platform layer is included and the simulated peers are not. A run whose peers do not
// agree afterwards is an error, not a figure. A set-up and a backup are also shown beside their floor,
// the same LSPs built without the component (bench/floor.h). Each figure is also given in time on the CPU
// (`cpu_us_per_lsp`, `longest_call_cpu_ms`, `cpu_floor_ratio`), which a shared machine disturbs less.
#include <benchmark/benchmark.h>

#include "bench/floor.h"
#include "bench/measure.h"
#include "sim/agreement/agreement.h"

namespace {

using namespace sim;

// RSVP asks for this many and waits for the answers.
constexpr size_t kWindow = 1000;
constexpr int kFloorRuns = 3;

class LoadedRouter : public Router {
public:
    explicit LoadedRouter(uint32_t count) : lsps_(Many(Transit, count)) {
        Random(count).Shuffle(lsps_);
        StartMaster();
        Join(cfgi::kFes, engine);
        engine.Start();
        StartLabelAgent();
        StartResourceManager();
        StartTunnelAgent();
        StartClients();
        idleBytes_ = Master().Platform().memory.LiveBytes();
    }

    void SetUp() {
        ForEachWindow([&](std::span<const Lsp> window) { rsvp.AskToConnect(window); });
        heldBytes_ = Master().Platform().memory.LiveBytes() - idleBytes_;
    }

    void Release() {
        ForEachWindow([&](std::span<const Lsp> window) { rsvp.Release(window); });
    }

    void JoinStandby() {
        StartStandby();
        Settle();
        const size_t copiedBytes = Standby().Platform().memory.LiveBytes();
        Expect(copiedBytes >= heldBytes_, "the standby holds less than the master");
    }

    void RestartEngine() {
        const uint64_t passes = engine.counts.passes;
        engine.Restart();
        Settle();
        Expect(engine.counts.passes > passes, "the engine was not resynchronised");
    }

    // RSVP loses one LSP meanwhile, which only the new master's aging can take out of the engine.
    void TakeOver() {
        const uint64_t passes = engine.counts.passes, reservations = resm.counts.smoothed;
        const size_t clientSmoothings = rsvp.smoothings, labelSmoothings = labelAgent.smoothings;
        rsvp.Forget(lsps_.back());
        Failover();
        engine.Start();
        Advance(1min);
        Expect(engine.counts.passes > passes, "the engine was not resynchronised");
        Expect(resm.counts.smoothed - reservations >= lsps_.size() - 1, "the resource manager was not smoothed");
        Expect(rsvp.smoothings > clientSmoothings, "RSVP was not smoothed");
        Expect(labelAgent.smoothings > labelSmoothings, "the label agent was not smoothed");
    }

    // The best of a few runs, for a floor is short and this machine is shared.
    bench::FloorTimes Floor() const {
        bench::FloorTimes best = bench::MeasureFloor(lsps_);
        for (int run = 1; run < kFloorRuns; ++run) {
            const bench::FloorTimes times = bench::MeasureFloor(lsps_);
            best = {std::min(best.setup, times.setup), std::min(best.backup, times.backup)};
        }
        return best;
    }

    // Times `action` on both boards together. Afterwards the engine must forward `expectedLsps`. A floor
    // in seconds adds the figures of bench/floor.h.
    void Measure(benchmark::State& state, size_t expectedLsps, const std::function<void()>& action,
                 std::optional<double> floor = std::nullopt) {
        for (auto _ : state) {
            firstBoard.usage = secondBoard.usage = {};
            action();

            using Seconds = std::chrono::duration<double>;
            const double total = Seconds(firstBoard.usage.total + secondBoard.usage.total).count();
            const double longest =
                Seconds(std::max(firstBoard.usage.longestCall, secondBoard.usage.longestCall)).count();
            const double onCpu = Seconds(firstBoard.usage.totalOnCpu + secondBoard.usage.totalOnCpu).count();
            const double longestOnCpu =
                Seconds(std::max(firstBoard.usage.longestCallOnCpu, secondBoard.usage.longestCallOnCpu)).count();
            state.SetIterationTime(total);
            state.counters["us_per_lsp"] = total * 1e6 / lsps_.size();
            state.counters["cpu_us_per_lsp"] = onCpu * 1e6 / lsps_.size();
            state.counters["bytes_per_lsp"] = static_cast<double>(heldBytes_) / lsps_.size();
            state.counters["longest_call_ms"] = longest * 1e3;
            state.counters["longest_call_cpu_ms"] = longestOnCpu * 1e3;
            bench::CountSlowCalls(state, {&firstBoard.usage, &secondBoard.usage});
            if (floor) {
                state.counters["floor_us_per_lsp"] = *floor * 1e6 / lsps_.size();
                state.counters["floor_ratio"] = total / *floor;
                state.counters["cpu_floor_ratio"] = onCpu / *floor;
            }
        }

        std::ranges::move(Disagreements(*this), std::back_inserter(faults_));
        Expect(engine.tables.ilms.size() == expectedLsps, "the engine holds another number of LSPs");
        std::ranges::move(ShutDown(), std::back_inserter(faults_));
        if (!faults_.empty()) state.SkipWithError(faults_.front().c_str());
    }

private:
    void Expect(bool holds, const char* otherwise) {
        if (!holds) faults_.push_back(otherwise);
    }

    void ForEachWindow(const std::function<void(std::span<const Lsp>)>& ask) {
        for (size_t first = 0; first < lsps_.size(); first += kWindow) {
            ask(std::span(lsps_).subspan(first, std::min(kWindow, lsps_.size() - first)));
            Settle();
        }
    }

    std::vector<Lsp> lsps_;
    std::vector<std::string> faults_;
    size_t idleBytes_ = 0;
    size_t heldBytes_ = 0;
};

void Setup(benchmark::State& state) {
    LoadedRouter router(state.range());
    const double floor = router.Floor().setup;
    router.Measure(
        state, state.range(), [&] { router.SetUp(); }, floor);
}

void Release(benchmark::State& state) {
    LoadedRouter router(state.range());
    router.SetUp();
    router.Measure(state, 0, [&] { router.Release(); });
}

void Resync(benchmark::State& state) {
    LoadedRouter router(state.range());
    router.SetUp();
    router.Measure(state, state.range(), [&] { router.RestartEngine(); });
}

void Backup(benchmark::State& state) {
    LoadedRouter router(state.range());
    const double floor = router.Floor().backup;
    router.SetUp();
    router.Measure(
        state, state.range(), [&] { router.JoinStandby(); }, floor);
}

void Switchover(benchmark::State& state) {
    LoadedRouter router(state.range());
    router.SetUp();
    router.JoinStandby();
    router.Measure(state, state.range() - 1, [&] { router.TakeOver(); });
}

void AtScale(benchmark::internal::Benchmark* run) {
    run->Arg(10'000)->Arg(100'000)->Arg(500'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Setup)->Name("setup")->Apply(AtScale);
BENCHMARK(Release)->Name("release")->Apply(AtScale);
BENCHMARK(Resync)->Name("resync")->Apply(AtScale);
BENCHMARK(Backup)->Name("backup")->Apply(AtScale);
BENCHMARK(Switchover)->Name("switchover")->Apply(AtScale);

}  // namespace
