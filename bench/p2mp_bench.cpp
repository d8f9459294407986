// P2MP LSPs at scale: N LSPs of another ingress, each with 16 branches and a leaf behind each and one on
// this router, connected and told by RSVP in windows; then each loses its local leaf. Only the time inside
// the component's entry points counts. A run after which the engines hold another number of entries is an
// error, not a figure.
#include "bench/measure.h"
#include "sim/router.h"

namespace {

using namespace sim;

constexpr uint32_t kBranches = 16;
constexpr uint32_t kLspsInWindow = 60;

class P2mpRouter : public bench::CheckedRouter {
public:
    explicit P2mpRouter(uint32_t count) : count_(count) {
        StartAll();
        for (ForwardingEngine* each : {&engine, &secondEngine}) {
            each->subscriptions.push_back(FESI_TABLE_P2MP);
            each->Restart();
        }
        Settle();
    }

    void SetUp() {
        ForEachWindow([&](uint32_t n) {
            std::vector<Lsp> branches;
            for (uint32_t b = 1; b <= kBranches; ++b) branches.push_back(P2mpBranch(n, b));
            rsvp.AskToConnect(branches);
        });
        ForEachWindow([&](uint32_t n) {
            std::vector<tnqi::Leaf> leaves{P2mpLocalLeaf(n)};
            for (uint32_t b = 1; b <= kBranches; ++b) leaves.push_back(P2mpLeaf(n, b));
            rsvp.UpdateLeaves(P2mpBranch(n, 1), std::move(leaves));
        });
        ExpectAtEngines(kBranches * count_);
    }

    void DeleteLocalLeaves() {
        ForEachWindow([&](uint32_t n) { rsvp.DeleteLeaves(P2mpBranch(n, 1).key, std::vector{P2mpLocalLeaf(n)}); });
        ExpectAtEngines(kBranches * count_);
    }

    void Measure(benchmark::State& state, const std::function<void()>& action) {
        CheckedRouter::Measure(state, count_, action);
    }

private:
    void ForEachWindow(const std::function<void(uint32_t)>& ask) {
        for (uint32_t first = 1; first <= count_; first += kLspsInWindow) {
            for (uint32_t n = first; n < first + kLspsInWindow && n <= count_; ++n) ask(n);
            Settle();
        }
    }

    void ExpectAtEngines(size_t nhlfes) {
        for (const ForwardingEngine* each : {&engine, &secondEngine}) {
            Expect(each->tables.p2mpIlms.size() == count_ && each->tables.p2mpNhlfes.size() == nhlfes,
                   each->name + " holds another number of P2MP entries");
        }
    }

    uint32_t count_;
};

void SetUp(benchmark::State& state) {
    P2mpRouter router(static_cast<uint32_t>(state.range()));
    router.Measure(state, [&] { router.SetUp(); });
}

void DeleteLeaves(benchmark::State& state) {
    P2mpRouter router(static_cast<uint32_t>(state.range()));
    router.SetUp();
    router.Measure(state, [&] { router.DeleteLocalLeaves(); });
}

void AtScale(benchmark::internal::Benchmark* run) {
    run->Arg(1'000)->Arg(10'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(SetUp)->Name("p2mp/setup")->Apply(AtScale);
BENCHMARK(DeleteLeaves)->Name("p2mp/delete_local_leaf")->Apply(AtScale);

}  // namespace
