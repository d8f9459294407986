// The cost of the interface, route and ARP channels at scale: 10,000 TE links that the interface manager
// tells of, and 100,000 next hops of static LSPs over four ARP agents, one interface group each. Until static
// LSPs make them, the next hops and their route subscriptions are put in the store by hand. A figure is the
// time inside the component's entry points, per interface or per next hop, beside the longest single call,
// which must stay under 5 ms, for the component shares its thread with all else.
#include <array>
#include <chrono>

#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "config/views.h"
#include "slspm/static_lsp.h"
#include "store/gmpls.h"
#include "store/interface.h"
#include "tnq/context.h"

namespace {

using namespace sim;
using Seconds = std::chrono::duration<double>;

constexpr uint32_t kTeLinks = 10'000;
constexpr uint32_t kNextHops = 100'000;
constexpr uint32_t kFirstLink = 0x1000;
constexpr uint32_t kDataLinks = 10'000;
constexpr uint32_t kFirstDataLink = 0x100000;
constexpr uint32_t kAtomsPerUpdate = 100;
constexpr size_t kAgents = 4;

class InterfaceRouter : public Router {
public:
    InterfaceRouter() {
        StartMaster();
        StartIfm();
        for (uint32_t n = 0; n < kTeLinks; ++n) ifm.At(LinkOf(n)).groupId = GroupOf(n);
    }

    static uint32_t LinkOf(uint32_t n) { return kFirstLink + n; }
    static uint32_t GroupOf(uint32_t n) { return 1 + n % kAgents; }

    TNQ_LOCAL_S& Ctx() { return *static_cast<TNQ_LOCAL_S*>(Master().Platform().ComponentContext()); }

    // Enabled a hundred to an update, as a configuration would be committed.
    void EnableLinks() {
        for (uint32_t done = 0; done < kTeLinks;) {
            std::vector<Atom> atoms;
            for (; done < kTeLinks && atoms.size() < kAtomsPerUpdate; ++done) {
                atoms.push_back(Atom::Of(
                    cfgi::TeLinkRecord{.ifIndex = LinkOf(done), .mainIfIndex = LinkOf(done), .mplsTeEnable = 1}));
            }
            config.Update(atoms);
        }
        Settle();
    }

    size_t SubscribedLinks() const { return ifm.SubscribedInterfaces().size(); }

    // Ten next hops on each link, so each agent serves a quarter of them, interleaved in key order.
    void AddNextHops() {
        const zok::Board::Scope scope(Master().Platform());
        for (uint32_t n = 0; n < kNextHops; ++n) {
            const uint32_t link = LinkOf(n % kTeLinks);
            const Ipv4Addr nextHop = 0x0A000000 + n;
            if (!TNQ_CreateLspNHPNode(link, nextHop, Ctx())) Expect(false, "a next hop was refused");
            if (TNQ_SLSPM_CreateRouteSubsNode({nextHop, 32}, Ctx()) != TNQ_OK) Expect(false, "a route was refused");
        }
    }

    // Until GMPLS TE links are reported, the data links are put in the store by hand, as a restarted
    // manager would leave them: reported by no TE link, and with no label in use.
    void AddDataLinks() {
        const zok::Board::Scope scope(Master().Platform());
        for (uint32_t n = 0; n < kDataLinks; ++n) {
            if (!TNQ_GMPLS_CreateDataLinkRes(kFirstDataLink + n, Ctx())) Expect(false, "a data link was refused");
        }
    }

    void JoinAgents() {
        for (size_t k = 0; k < kAgents; ++k) JoinArpAgent(agents[k], static_cast<uint32_t>(k + 1));
    }

    size_t PushedNextHops() const {
        size_t pushed = 0;
        for (const ArpAgent& agent : agents) pushed += agent.Table().size();
        return pushed;
    }

    // The configuration deletes the whole view at once; a job then deletes the links a slice at a time.
    void DeleteAllLinks() {
        config.DeleteAllTeLinks();
        Settle();
    }

    // `check` gives what is wrong afterwards, or null.
    void Measure(benchmark::State& state, size_t count, const char* per, const std::function<void()>& action,
                 const std::function<const char*()>& check) {
        for (auto _ : state) {
            Master().usage = {};
            action();
            const double total = Seconds(Master().usage.total).count();
            state.SetIterationTime(total);
            state.counters[std::string("us_per_") + per] = total * 1e6 / count;
            state.counters["longest_call_ms"] = Seconds(Master().usage.longestCall).count() * 1e3;
            bench::CountOnCpu(state, count, {&Master().usage});
        }
        if (const char* fault = check()) faults_.push_back(fault);
        std::ranges::move(ShutDown(), std::back_inserter(faults_));
        if (!faults_.empty()) state.SkipWithError(faults_.front().c_str());
    }

    void Expect(bool holds, const char* otherwise) {
        if (!holds) faults_.push_back(otherwise);
    }

    std::array<ArpAgent, kAgents> agents{ArpAgent{bus, kArpAgentPid + 1}, ArpAgent{bus, kArpAgentPid + 2},
                                         ArpAgent{bus, kArpAgentPid + 3}, ArpAgent{bus, kArpAgentPid + 4}};

private:
    std::vector<std::string> faults_;
};

// Each link subscribed, and each told of its data in a batch update.
void Enable(benchmark::State& state) {
    InterfaceRouter router;
    router.Measure(
        state, kTeLinks, "interface", [&] { router.EnableLinks(); },
        [&] { return router.SubscribedLinks() == kTeLinks ? nullptr : "not every link was subscribed"; });
}

// The manager comes back knowing nothing: job 15 clears every link, job 14 subscribes each again.
void IfmBack(benchmark::State& state) {
    InterfaceRouter router;
    router.EnableLinks();
    router.LoseIfm();
    router.Measure(
        state, kTeLinks, "interface", [&] { router.BringBackIfm(); },
        [&] { return router.SubscribedLinks() == kTeLinks ? nullptr : "not every link was subscribed again"; });
}

void FullPush(benchmark::State& state) {
    InterfaceRouter router;
    router.EnableLinks();
    router.AddNextHops();
    router.Measure(
        state, kNextHops, "next_hop", [&] { router.JoinAgents(); },
        [&] { return router.PushedNextHops() == kNextHops ? nullptr : "not every next hop was pushed once"; });
}

// A grant of service drops every route subscription of the next hops.
void RouteDrop(benchmark::State& state) {
    InterfaceRouter router;
    router.EnableLinks();
    router.StartRouteManagers();
    router.AddNextHops();
    router.Measure(
        state, kNextHops, "next_hop", [&] { router.RestartRouteManager(router.rm4); },
        [&] { return router.Ctx().lsps.slspRouteSubscriptions.Empty() ? nullptr : "route subscriptions are left"; });
}

void BatchDelete(benchmark::State& state) {
    InterfaceRouter router;
    router.EnableLinks();
    router.Measure(
        state, kTeLinks, "interface", [&] { router.DeleteAllLinks(); },
        [&]() -> const char* {
            if (router.SubscribedLinks() != 0) return "links are still subscribed";
            return router.Ctx().lsps.interfaces.Empty() ? nullptr : "links are left";
        });
}

// The manager comes back reporting no GMPLS TE link: the end of that batch ages out every data link.
void DataLinkAging(benchmark::State& state) {
    InterfaceRouter router;
    router.AddDataLinks();
    router.LoseIfm();
    router.Measure(
        state, kDataLinks, "data_link", [&] { router.BringBackIfm(); },
        [&] { return router.Ctx().tunnels.dataLinks.Empty() ? nullptr : "data links are left"; });
}

void Once(benchmark::internal::Benchmark* run) { run->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond); }

BENCHMARK(Enable)->Name("te_links/enable")->Apply(Once);
BENCHMARK(IfmBack)->Name("te_links/ifm_back")->Apply(Once);
BENCHMARK(BatchDelete)->Name("te_links/batch_delete")->Apply(Once);
BENCHMARK(DataLinkAging)->Name("te_links/data_link_aging")->Apply(Once);
BENCHMARK(FullPush)->Name("next_hops/arp_full_push")->Apply(Once);
BENCHMARK(RouteDrop)->Name("next_hops/route_drop")->Apply(Once);

}  // namespace
