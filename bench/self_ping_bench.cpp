// Self-ping at scale: N ingress LSPs, one for each of N tunnels whose egresses are spread over E addresses, all
// checked by TEM, beside transit LSPs up to a total. The rows of a size share one router, in the order of a
// life: TEM starts every check and hears of its success; the nodes go and the white list is deleted; the checks
// start again with their probes lost, and a standby joins, taking each LSP's self-ping state with its batch;
// the master fails and the standby takes over, restarts the runs, tidies the white list and smooths with TEM;
// the probes get through again, and the display is asked by conditions. Each figure is the time inside the
// component on both boards per check, as it passed and on the CPU, and the longest call. A row after which the checks,
// the white list or the standby are not as they should be is an error, not a figure; the last row of a size also checks
// that the peers agree.
#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "selfping/self_ping.h"
#include "store/lsp_lookup.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;
using namespace std::chrono_literals;

constexpr size_t kWindow = 1000;
constexpr Ipv4Addr kFirstEgress = 0x04000001;
// Long enough for a check whose probes are lost to run on through the backup and the promotion.
constexpr uint32_t kLongDuration = 3600;
constexpr uint32_t kShortDuration = 30;
// The display is asked for every this many tunnels.
constexpr uint16_t kDisplayedEvery = 100;

enum SelfPingField : uint8_t { kIngressField = 1, kEgressField = 2, kTunnelIdField = 3 };

TNQ_LOCAL_S& ContextOf(ControlBoard& board) { return *static_cast<TNQ_LOCAL_S*>(board.Platform().ComponentContext()); }

struct Size {
    uint32_t pinging;
    uint32_t egresses;
    uint32_t total;
};

enum class Row { Success, WhiteListDelete, Backup, Promotion, ProbesBack, Display, Done };

class SelfPingRouter : public Router {
public:
    explicit SelfPingRouter(const Size& size) {
        StartAll();
        StartSocketService();
        const cfgi::MplsSiteRecord site{.lsrId = kLocalLsrId};
        config.Store(site);
        config.Update({Atom::Of(site)});
        Settle();
        std::vector<TNQ_TUNNEL_KEY_S> tunnels;
        for (uint32_t n = 1; n <= size.pinging; ++n) {
            Tunnel tunnel = P2pTunnel(n);
            tunnel.key.ipv4.egress = kFirstEgress + (n - 1) % size.egresses;
            Lsp lsp = Ingress(n);
            lsp.key.ipv4.egress = tunnel.key.ipv4.egress;
            tem.AskToAdd(tunnel);
            rsvp.AskToConnect(std::vector{lsp});
            checked_.push_back(lsp.key);
            tunnels.push_back(tunnel.key);
            if (n % kWindow == 0) Settle();
        }
        Settle();
        for (size_t i = 0; i < tunnels.size(); ++i) {
            tem.Update(tem.Tunnels().at(tunnels[i]).Up(1));
            if ((i + 1) % kWindow == 0) Settle();
        }
        const std::vector<Lsp> transit = Many(Transit, size.total - size.pinging);
        for (size_t first = 0; first < transit.size(); first += kWindow) {
            rsvp.AskToConnect(std::span(transit).subspan(first, std::min(kWindow, transit.size() - first)));
            Settle();
        }
    }

    size_t Checks() const { return checked_.size(); }

    // Runs one row; `faults` gets what it found wrong.
    void Run(Row row) {
        switch (row) {
            case Row::Success:
                Start(1, kShortDuration);
                Advance(2s);
                ExpectTold(TNQ_SELFPING_STATUS_SUCCESS, "a check did not succeed");
                return;
            case Row::WhiteListDelete:
                // The node goes 5 s after the success, the session and its pair's white-list entry 5 s later.
                Advance(11s);
                Expect(socketService.SessionCount() == 0, "the socket service still holds inet sessions");
                Expect(ContextOf(Master()).selfPing.whiteList.Empty(), "the white list is not empty");
                return;
            case Row::Backup:
                StartStandby();
                Settle();
                Expect(Running(Standby(), [](const TNQ_LSP_CB_S& lsp) { return lsp.selfPingCap == 1; }) == Checks(),
                       "the standby lacks an LSP's self-ping state");
                return;
            case Row::Promotion: {
                const size_t smoothings = tem.smoothings;
                Failover();
                Advance(1s);
                Expect(tem.smoothings > smoothings, "TEM was not smoothed");
                const size_t running =
                    Running(Master(), [](const TNQ_LSP_CB_S& lsp) { return lsp.selfPingNode != nullptr; });
                Expect(running == Checks(),
                       std::to_string(Checks() - running) + " checks do not run on the new master");
                return;
            }
            case Row::ProbesBack:
                socketService.dropsProbes = false;
                Advance(20s);
                ExpectTold(TNQ_SELFPING_STATUS_SUCCESS, "a check did not succeed after the promotion");
                return;
            case Row::Display:
            case Row::Done: return;
        }
    }

    // Before the backup: the checks are stopped and run again, their probes lost. A repeated start would
    // change nothing.
    void Restart() {
        socketService.dropsProbes = true;
        Start(0, 0);
        Start(1, kLongDuration);
        Advance(1s);
    }

    // The records that one query by conditions shows, all in one answer.
    size_t Shown(std::vector<Condition> conditions) {
        size_t records = 0;
        for (const ConfigAnswer& page : config.Pages(Atom::Query(CLASSID_DIMDYN_SELFPINGINFO, std::move(conditions))))
            records += page.records.size();
        return records;
    }

    const std::vector<TNQ_LSP_KEY_S>& Checked() const { return checked_; }

    void Expect(bool holds, std::string otherwise) {
        if (!holds) faults.push_back(std::move(otherwise));
    }

    std::vector<std::string> faults;

private:
    void Start(uint8_t capability, uint32_t duration) {
        for (size_t i = 0; i < checked_.size(); ++i) {
            tem.SelfPing(checked_[i], capability, duration);
            if ((i + 1) % kWindow == 0) Settle();
        }
        Settle();
    }

    template <class Holds>
    size_t Running(ControlBoard& board, Holds holds) {
        const zok::Board::Scope scope(board.Platform());
        size_t count = 0;
        for (const TNQ_LSP_KEY_S& key : checked_) {
            const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ContextOf(board));
            if (lsp && holds(*lsp)) ++count;
        }
        return count;
    }

    void ExpectTold(uint8_t status, const char* otherwise) {
        size_t told = 0;
        for (const TNQ_LSP_KEY_S& key : checked_) {
            const auto found = tem.SelfPings().find(key);
            if (found != tem.SelfPings().end() && found->second.status == status) ++told;
        }
        Expect(told == Checks(), otherwise);
    }

    std::vector<TNQ_LSP_KEY_S> checked_;
};

// The router of one size, and the rows that it has been through.
struct Sized {
    Size size;
    std::unique_ptr<SelfPingRouter> router;
    int done = 0;
};

// Runs the rows before `row` that have not run yet, unmeasured.
SelfPingRouter& Before(Sized& sized, Row row) {
    if (!sized.router) sized.router = std::make_unique<SelfPingRouter>(sized.size);
    for (; sized.done < static_cast<int>(row); ++sized.done) {
        const auto each = static_cast<Row>(sized.done);
        if (each == Row::Backup) sized.router->Restart();
        sized.router->Run(each);
    }
    return *sized.router;
}

using Seconds = std::chrono::duration<double>;

// Times `action` on both boards, as it passed and on the CPU; `per` names what the time is shared among.
void Measure(benchmark::State& state, SelfPingRouter& router, const char* per, const std::function<size_t()>& action) {
    for (auto _ : state) {
        router.firstBoard.usage = router.secondBoard.usage = {};
        const size_t objects = action();
        const auto& first = router.firstBoard.usage;
        const auto& second = router.secondBoard.usage;
        const double total = Seconds(first.total + second.total).count();
        state.SetIterationTime(total);
        state.counters[per] = objects == 0 ? 0 : total * 1e6 / static_cast<double>(objects);
        state.counters["longest_call_ms"] = Seconds(std::max(first.longestCall, second.longestCall)).count() * 1e3;
        bench::CountOnCpu(state, objects, {&first, &second});
    }
    if (!router.faults.empty()) state.SkipWithError(router.faults.front().c_str());
}

void Timed(benchmark::internal::Benchmark* run) { run->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond); }

void Register(const std::string& name, Size size) {
    auto sized = std::make_shared<Sized>(Sized{size});
    const std::pair<const char*, Row> rows[] = {{"start_to_success", Row::Success},
                                                {"white_list_delete", Row::WhiteListDelete},
                                                {"batch_backup", Row::Backup},
                                                {"promotion", Row::Promotion}};
    for (const auto& [title, row] : rows) {
        Timed(benchmark::RegisterBenchmark(("self_ping_" + name + "/" + title).c_str(),
                                           [sized, row](benchmark::State& state) {
                                               SelfPingRouter& router = Before(*sized, row);
                                               if (row == Row::Backup) router.Restart();
                                               Measure(state, router, "us_per_check", [&] {
                                                   router.Run(row);
                                                   return router.Checks();
                                               });
                                               sized->done = static_cast<int>(row) + 1;
                                           }));
    }
    // A query by tunnel id and ingress seeks to the LSPs of that tunnel id and stops past them, so its time does
    // not grow with the LSPs; a query by egress alone passes over every LSP with a result in one call.
    Timed(benchmark::RegisterBenchmark(
        ("self_ping_" + name + "/display_by_tunnel").c_str(), [sized](benchmark::State& state) {
            SelfPingRouter& router = Before(*sized, Row::Display);
            Measure(state, router, "us_per_query", [&] {
                size_t queries = 0;
                for (const TNQ_LSP_KEY_S& key : router.Checked()) {
                    if (key.tunnelId % kDisplayedEvery != 0) continue;
                    ++queries;
                    router.Expect(router.Shown({Condition(kTunnelIdField, be32{key.tunnelId}),
                                                Condition(kIngressField, be32{key.ipv4.extTunnelId})}) == 1,
                                  "a query by tunnel id and ingress did not show its LSP");
                }
                return queries;
            });
        }));
    Timed(benchmark::RegisterBenchmark(
        ("self_ping_" + name + "/display_by_egress").c_str(), [sized](benchmark::State& state) {
            SelfPingRouter& router = Before(*sized, Row::Display);
            const uint32_t egress = router.Checked().front().ipv4.egress;
            const auto ofEgress = static_cast<size_t>(
                std::ranges::count(router.Checked(), egress, [](const TNQ_LSP_KEY_S& key) { return key.ipv4.egress; }));
            Measure(state, router, "us_per_query", [&] {
                router.Expect(router.Shown({Condition(kEgressField, be32{egress})}) == ofEgress,
                              "a query by egress did not show its LSPs");
                return 1;
            });
            sized->done = static_cast<int>(Row::Done);
            std::ranges::move(Disagreements(router), std::back_inserter(router.faults));
            std::ranges::move(router.ShutDown(), std::back_inserter(router.faults));
            if (!router.faults.empty()) state.SkipWithError(router.faults.front().c_str());
            sized->router.reset();
        }));
}

const bool kRegistered = (Register("10k_over_1k_egresses", {10'000, 1'000, 10'000}),
                          Register("10k_over_10k_egresses", {10'000, 10'000, 10'000}),
                          Register("10k_of_100k_lsps", {10'000, 10'000, 100'000}), true);

}  // namespace
