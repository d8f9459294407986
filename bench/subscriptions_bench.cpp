// The cost of telling subscribers: 10,000 LSPs with one subscriber each all change once, and a P2MP LSP
// of 2,000 branches is answered whole. Only the time inside the component counts; the longest call is
// that of any one entry point, the channel's packing included.
#include <benchmark/benchmark.h>

#include "bench/measure.h"

namespace {

using namespace sim;

// Requests go out at most this many at a time with a Settle between, so 10,000 LSPs are set up in
// ten rounds and no round queues them all.
constexpr size_t kWindow = 1000;
constexpr uint32_t kP2mpBranches = 2000;

// Measure ends by shutting the router down, so it must be the last use of the router in a
// benchmark.
class SubscribedRouter : public Router {
public:
    SubscribedRouter() {
        StartAll();
        StartClient(sla);
    }

    // The agreement knows a P2MP LSP's branches as cross-connects of their own, which the engine joins.
    template <class Action>
    void Measure(benchmark::State& state, size_t objects, const char* perObject, bool agree, Action action) {
        for (auto _ : state) {
            // Clearing both boards' usage here keeps the set-up before Measure out of the figures.
            firstBoard.usage = secondBoard.usage = {};
            const size_t updates = sla.updates;
            action();
            using Seconds = std::chrono::duration<double>;
            // The boards' times are added, while the longest call is the larger of the two: 0.03 s
            // and 0.02 s over 10,000 objects give 5 us for each.
            const double total = Seconds(firstBoard.usage.total + secondBoard.usage.total).count();
            const double longest =
                Seconds(std::max(firstBoard.usage.longestCall, secondBoard.usage.longestCall)).count();
            state.SetIterationTime(total);
            state.counters[perObject] = total * 1e6 / objects;
            state.counters["longest_call_ms"] = longest * 1e3;
            bench::CountOnCpu(state, objects, {&firstBoard.usage, &secondBoard.usage});
            state.counters["updates"] = static_cast<double>(sla.updates - updates);
        }
        // The comparison has to come before ShutDown, while the router still runs; its faults also
        // go in first, so the one reported is a disagreement if there is any.
        if (agree) std::ranges::move(Disagreements(*this), std::back_inserter(faults_));
        std::ranges::move(ShutDown(), std::back_inserter(faults_));
        if (!faults_.empty()) state.SkipWithError(faults_.front().c_str());
    }

    std::vector<std::string> faults_;
};

void Updates(benchmark::State& state) {
    SubscribedRouter router;
    std::vector<Lsp> lsps = Many(Transit, static_cast<uint32_t>(state.range()));
    for (size_t first = 0; first < lsps.size(); first += kWindow) {
        router.rsvp.AskToConnect(std::span(lsps).subspan(first, std::min(kWindow, lsps.size() - first)));
        router.Settle();
    }
    // Subscribing and settling before Measure leaves only the later changes to be timed.
    for (const Lsp& lsp : lsps) router.sla.Subscribe(lsp.key);
    router.Settle();
    router.Measure(state, lsps.size(), "us_per_update", true, [&] {
        for (Lsp& lsp : lsps) {
            lsp = router.rsvp.Current(lsp);
            lsp.mtu = 1400;
            router.rsvp.Update(lsp);
        }
        // Settling inside the action makes the work that the updates set off part of the measured
        // time.
        router.Settle();
    });
}

void P2mpAnswer(benchmark::State& state) {
    SubscribedRouter router;
    for (uint32_t branch = 0; branch < state.range(); ++branch) {
        Lsp lsp = Transit(5);
        lsp.key.type = LspKeyType::P2mp;
        // The branches share one key and differ in out-interface and next hop: branch 0 leaves
        // over 100, branch 1,999 over 2099.
        lsp.outIfIndex = 100 + branch;
        lsp.nextHop = 0x0b000000 + branch;
        router.rsvp.AskToConnect(lsp);
        // This settles after branches 0 and 1,000; the Settle below the loop takes the rest.
        if (branch % kWindow == 0) router.Settle();
    }
    router.Settle();
    const Payload subscription = Compose([](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNQI_SUBS_LSP_INFO);
        out.AddTlv(TLV_TNQI_SUB_USER_DATA, be32{5});
        TNQ_LSP_KEY_S key = Transit(5).key;
        key.type = LspKeyType::P2mp;
        out.AddTlv(TLV_TNQI_P2MP_IPV4_LSPKEY, tnqi::P2mpLspKey::Of(key));
        out.Add(TlvHeader{TLV_TNQI_P2MP_UPDATE_DOWNSTREAM, 0});
    });
    size_t messages = 0;
    // Added only after the set-up has settled, so messages sent to the client before then are not
    // counted.
    router.bus.observers.push_back([&](const Envelope& message) {
        if (message.to == router.sla.id && message.interface == Interface::Tnqi) ++messages;
    });
    router.Measure(state, static_cast<size_t>(state.range()), "us_per_branch", false, [&] {
        router.sla.Request(MSG_TNQI_SUBSRIBE, subscription);
        router.Settle();
    });
    state.counters["messages"] = static_cast<double>(messages);
}

// One iteration, since a second would set an MTU of 1400 that the LSPs already have, and Measure's
// action would change nothing.
BENCHMARK(Updates)
    ->Name("subscription_updates")
    ->Arg(10'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(P2mpAnswer)
    ->Name("p2mp_answer")
    ->Arg(kP2mpBranches)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
