// P2MP LSPs at scale: N LSPs of another ingress, each with 16 branches and a leaf behind each and one on
// this router, connected and told by RSVP in windows; then each loses its local leaf, or each is displayed
// with its branches. Only the time inside the component's entry points counts. A run after which the engines
// hold another number of entries is an error, not a figure.
#include "bench/measure.h"
#include "sim/router/router.h"
#include "tnq/wire/display_classes.h"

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

    // Each LSP named by its tunnel, and its branches a few a page; gives the records shown.
    size_t Display() {
        constexpr uint8_t kIngressField = 1, kP2mpIdField = 2, kTunnelIdField = 3, kXcIndexField = 14;
        constexpr uint32_t kBranchesInPage = 5;
        size_t shown = 0;
        for (uint32_t n = 1; n <= count_; ++n) {
            const TNQ_LSP_KEY_S key = P2mpBranch(n, 1).key;
            const std::vector<Condition> named{{kIngressField, be32{key.ipv4.extTunnelId}},
                                               {kP2mpIdField, be32{key.ipv4.egress}},
                                               {kTunnelIdField, be16{key.tunnelId}}};
            const std::vector<ConfigAnswer> lsps = config.Pages(Atom::Query(CLASSID_DIMDYN_P2MPTNQLSP, named, 1));
            if (lsps.size() != 1 || lsps[0].records.size() != 1) {
                Expect(false, "an LSP is not shown by its tunnel");
                continue;
            }
            const uint32_t xcIndex = Load<be32>(lsps[0].records[0], 83);
            size_t branches = 0;
            for (const ConfigAnswer& page : config.Pages(
                     Atom::Query(CLASSID_DIMDYN_P2MPTNQOUTSEG, {{kXcIndexField, be32{xcIndex}}}, kBranchesInPage))) {
                branches += page.records.size();
            }
            Expect(branches == kBranches, "an LSP shows another number of branches");
            shown += 1 + branches;
        }
        return shown;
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

void DisplayPages(benchmark::State& state) {
    P2mpRouter router(static_cast<uint32_t>(state.range()));
    router.SetUp();
    bench::MeasureObjects(router, state, "us_per_record", [&] { return router.Display(); });
}

void AtScale(benchmark::internal::Benchmark* run) {
    run->Arg(1'000)->Arg(10'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(SetUp)->Name("p2mp/setup")->Apply(AtScale);
BENCHMARK(DeleteLeaves)->Name("p2mp/delete_local_leaf")->Apply(AtScale);
BENCHMARK(DisplayPages)->Name("p2mp/display_pages")->Apply(AtScale);

}  // namespace
