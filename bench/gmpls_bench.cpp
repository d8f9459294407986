// GMPLS LSPs at scale: N transit LSPs over 100 data links, each with a tunnel of its own, reserved and
// connected by RSVP in windows; then backed up to a standby that joins, displayed page by page, or preempted
// when all their data links go and released. Only the time inside the component's entry points counts. A run after
// which a label, an LSP or a data link is where it should not be is an error, not a figure.
#include "bench/measure.h"
#include "sim/router/router.h"
#include "store/gmpls.h"
#include "tnq/wire/display_classes.h"
#include "zok/resource_pool.h"

namespace {

using namespace sim;

constexpr uint32_t kDataLinks = 100;  // the first half upstream, the second downstream
constexpr uint32_t kFirstTeLink = 1000;
constexpr uint32_t kFirstDataLink = 2000;
constexpr size_t kWindow = 1000;
constexpr uint8_t kDataLinkInField = 14;  // of the list of GMPLS LSPs

// The statistics display's record: the GMPLS LSPs that are up, and those by role.
struct GmplsStatistics {
    be32 total;
    be32 ingress;
    be32 transit;
    be32 egress;
};

TNQ_LOCAL_S& ContextOf(ControlBoard& board) { return *static_cast<TNQ_LOCAL_S*>(board.Platform().ComponentContext()); }

GmplsLsp NthLsp(uint32_t n) {
    GmplsLsp lsp = GmplsTransit(n);
    const uint32_t pair = n % (kDataLinks / 2);
    lsp.upIf = kFirstTeLink + pair;
    lsp.downIf = kFirstTeLink + kDataLinks / 2 + pair;
    return lsp;
}

class GmplsRouter : public bench::CheckedRouter {
public:
    explicit GmplsRouter(uint32_t count) : count_(count) {
        StartAll();
        StartIfm();
        for (uint32_t i = 0; i < kDataLinks; ++i) ifm.ReportTeLink(kFirstTeLink + i, {kFirstDataLink + i, i, i});
        Settle();
        for (uint32_t first = 1; first <= count; first += kWindow) {
            for (uint32_t n = first; n < first + kWindow && n <= count; ++n) tem.AskToAdd(GmplsTunnel(n));
            Settle();
        }
        Expect(tem.Unanswered() == 0, "a tunnel was not answered");
    }

    void SetUp() {
        for (bool reserve : {true, false}) {
            for (uint32_t first = 1; first <= count_; first += kWindow) {
                for (uint32_t n = first; n < first + kWindow && n <= count_; ++n) {
                    reserve ? rsvp.AskToReserveGmpls(NthLsp(n)) : rsvp.AskToConnectGmpls(NthLsp(n));
                }
                Settle();
            }
        }
        Expect(TakenLabels(Master()) == 2 * count_, "the data links gave another number of labels");
    }

    void JoinStandby() {
        StartStandby();
        Settle();
        Expect(TakenLabels(Standby()) == 2 * count_, "the standby took another number of labels");
    }

    // Every data link goes while its labels are out, and RSVP releases what it is asked to preempt.
    void WithdrawDataLinks() {
        for (uint32_t i = 0; i < kDataLinks; ++i) ifm.WithdrawTeLink(kFirstTeLink + i);
        Settle();
        // An LSP that passes is asked for by the job of each of its two data links.
        std::set<TNQ_LSP_KEY_S, RsvpClient::ByLspKey> preempted;
        for (const Preemption& each : rsvp.preemptions) preempted.insert(each.key);
        Expect(preempted.size() == count_ && rsvp.preemptions.size() == 2 * count_,
               "another number of LSPs was preempted");
    }

    void ReleasePreempted() {
        // The client knows the rest of an LSP by its key, and releases it once.
        std::set<TNQ_LSP_KEY_S, RsvpClient::ByLspKey> released;
        for (const Preemption& preempted : rsvp.preemptions) {
            if (!released.insert(preempted.key).second) continue;
            GmplsLsp named;
            named.key = preempted.key;
            rsvp.ReleaseGmpls(named);
        }
        Settle();
        const zok::Board::Scope scope{Master().Platform()};
        Expect(ContextOf(Master()).tunnels.dataLinks.Empty(), "a data link is left");
        Expect(ContextOf(Master()).lsps.byKey.Empty(), "an LSP is left");
    }

    // Every page of the list of GMPLS LSPs, all of them and those of one data link, and the statistics; gives
    // the records shown.
    size_t Display() {
        size_t shown = 0;
        const auto list = [&](std::vector<Condition> conditions, size_t expected, const char* which) {
            size_t records = 0;
            for (const ConfigAnswer& page : config.Pages(Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, conditions, 100))) {
                Expect(page.records.size() <= 100, "a page holds more than its query number");
                records += page.records.size();
            }
            Expect(records == expected, std::string("the list ") + which + " shows another number of LSPs");
            shown += records;
        };
        list({}, count_, "of all");
        const uint32_t firstUpstream = kFirstDataLink;
        list({{kDataLinkInField, be32{firstUpstream}}}, count_ / (kDataLinks / 2), "of one data link");
        const std::vector<GmplsStatistics> statistics =
            config.Display<GmplsStatistics>(Atom::Query(CLASSID_DIMDYN_GMPLSLSPSTATIC, {}, 1));
        Expect(statistics.size() == 1 && statistics[0].total == count_ && statistics[0].transit == count_,
               "the statistics count another number of LSPs");
        return shown + statistics.size();
    }

    void Measure(benchmark::State& state, const std::function<void()>& action) {
        CheckedRouter::Measure(state, count_, action);
    }

private:
    uint32_t TakenLabels(ControlBoard& board) {
        const zok::Board::Scope scope{board.Platform()};
        uint32_t taken = 0;
        for (const TNQ_GMPLS_DATALINK_RES_S& link : ContextOf(board).tunnels.dataLinks) {
            taken += TNQ_DATALINK_LABEL_COUNT - ZOBAN_GetFreeResNum(link.uiIfResPoolId);
        }
        return taken;
    }

    uint32_t count_;
};

void SetUp(benchmark::State& state) {
    GmplsRouter router(static_cast<uint32_t>(state.range()));
    router.Measure(state, [&] { router.SetUp(); });
}

void Backup(benchmark::State& state) {
    GmplsRouter router(static_cast<uint32_t>(state.range()));
    router.SetUp();
    router.Measure(state, [&] { router.JoinStandby(); });
}

void Preempt(benchmark::State& state) {
    GmplsRouter router(static_cast<uint32_t>(state.range()));
    router.SetUp();
    router.Measure(state, [&] {
        router.WithdrawDataLinks();
        router.ReleasePreempted();
    });
}

void DisplayPages(benchmark::State& state) {
    GmplsRouter router(static_cast<uint32_t>(state.range()));
    router.SetUp();
    bench::MeasureObjects(router, state, "us_per_record", [&] { return router.Display(); });
}

void AtScale(benchmark::internal::Benchmark* run) {
    run->Arg(10'000)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(SetUp)->Name("gmpls/reserve_connect")->Apply(AtScale);
BENCHMARK(Backup)->Name("gmpls/backup")->Apply(AtScale);
BENCHMARK(Preempt)->Name("gmpls/preempt_and_release")->Apply(AtScale);
BENCHMARK(DisplayPages)->Name("gmpls/display_pages")->Apply(AtScale);

}  // namespace
