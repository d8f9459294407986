// The cost of CRC-error awareness at scale: 100,000 LSPs that check CRC errors, half transit and half egress,
// entering by 200 TE links with a threshold. Each figure is the time inside the component per LSP of one job
// and the longest call of any one entry point, which is a job's longest slice: job 12 as the interface manager
// reports errors on every link, job 13 as they clear, both again over all links as BFD is switched off and on,
// and job 24 as TEM subscribes to the LSPs' CRC rates. What the peers then disagree on is counted.
#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/tnqi.h"

namespace {

using namespace sim;

constexpr uint32_t kLinks = 200;
constexpr uint32_t kFirstLink = 1000;
constexpr uint32_t kLsps = 100'000;
constexpr size_t kWindow = 1000;

class CrcRouter : public Router {
public:
    CrcRouter() {
        StartAll();
        StartIfm();
        StartFaultAgent(bfdAgent);
        const cfgi::GlobalBfdRecord bfdOn{.GlobalBfdEnable = 1};
        config.Store(bfdOn);
        config.Update({Atom::Of(bfdOn, QOB_OP_ADD)});
        for (uint32_t link = 0; link < kLinks; ++link) config.ChangeTeLink(kFirstLink + link, QOB_OP_ADD, 1, 7);
        Settle();
        for (auto build : {Transit, Egress}) {
            std::vector<Lsp> lsps = Many(build, kLsps / 2);
            for (size_t i = 0; i < lsps.size(); ++i) {
                lsps[i].inIfIndex = kFirstLink + static_cast<uint32_t>(i % kLinks);
                lsps[i].moreTlvs = SupportsCrc();
            }
            for (size_t first = 0; first < lsps.size(); first += kWindow) {
                rsvp.AskToConnect(std::span(lsps).subspan(first, std::min(kWindow, lsps.size() - first)));
                Settle();
            }
        }
    }

    // The interface manager reports every link with errors, or without.
    void ReportErrors(bool errors) {
        for (uint32_t link = 0; link < kLinks; ++link) {
            Ifm::Port port = ifm.At(kFirstLink + link);
            port.crc[0] = errors ? 1 : 0;
            ifm.Change(kFirstLink + link, port);
        }
        Settle();
    }

    // The switch is stored as the configuration holds it, so that the agreement check knows it is off.
    void SwitchBfd(QOB_OP_E op) {
        config.ChangeGlobalBfd(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, op);
        Settle();
    }

    size_t CrcSessions() const {
        return std::ranges::count_if(
            bfdAgent.sessions, [](const auto& session) { return session.first.first == bfdi::TLV_BFDI_TYPE_ADD_CRC; });
    }

    template <class Action>
    void Measure(benchmark::State& state, Action action) {
        bench::MeasureObjects(*this, state, "us_per_lsp", [&] {
            action();
            return size_t{kLsps};
        });
    }
};

void Job12(benchmark::State& state) {
    CrcRouter router;
    router.Measure(state, [&] { router.ReportErrors(true); });
    state.counters["crc_sessions"] = static_cast<double>(router.CrcSessions());
}

void Job13(benchmark::State& state) {
    CrcRouter router;
    router.ReportErrors(true);
    router.Measure(state, [&] { router.ReportErrors(false); });
    state.counters["crc_sessions"] = static_cast<double>(router.CrcSessions());
}

// The global jobs: switched off, every session goes; on again, every session comes back.
void GlobalJob(benchmark::State& state, QOB_OP_E op) {
    CrcRouter router;
    router.ReportErrors(true);
    if (op == QOB_OP_ADD) router.SwitchBfd(QOB_OP_DELETE);
    router.Measure(state, [&] { router.SwitchBfd(op); });
    state.counters["crc_sessions"] = static_cast<double>(router.CrcSessions());
}

void Job24(benchmark::State& state) {
    CrcRouter router;
    router.ReportErrors(true);
    const size_t before = router.tem.notifications.size();
    router.Measure(state, [&] {
        router.tem.Request(MSG_TNQI_SUBSRIBE,
                           Compose([](TlvWriter& out) { auto tlv = out.Open(TLV_TNQI_SUBS_LSP_CRC_INFO); }));
        router.Settle();
    });
    state.counters["notifications"] = static_cast<double>(router.tem.notifications.size() - before);
}

// The router list without conditions pages through every LSP; here none has a router to show yet, or each
// egress LSP has the local one.
void RouterList(benchmark::State& state, bool errors) {
    CrcRouter router;
    if (errors) router.ReportErrors(true);
    size_t records = 0;
    router.Measure(state, [&] {
        for (const ConfigAnswer& page : router.config.Pages(Atom::Query(CLASSID_DIMDYN_TNQCRCERRLSP, {}, 100))) {
            records += page.records.size();
        }
    });
    state.counters["records"] = static_cast<double>(records);
}

void Configure(benchmark::internal::Benchmark* bench) {
    bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Job12)->Name("crc/job12_errors_on_every_link")->Apply(Configure);
BENCHMARK(Job13)->Name("crc/job13_errors_clear")->Apply(Configure);
BENCHMARK_CAPTURE(GlobalJob, off, QOB_OP_DELETE)->Name("crc/job13_global_bfd_off")->Apply(Configure);
BENCHMARK_CAPTURE(GlobalJob, on, QOB_OP_ADD)->Name("crc/job12_global_bfd_on")->Apply(Configure);
BENCHMARK(Job24)->Name("crc/job24_tem_subscribes")->Apply(Configure);
BENCHMARK_CAPTURE(RouterList, empty, false)->Name("crc/router_list_no_routers")->Apply(Configure);
BENCHMARK_CAPTURE(RouterList, local, true)->Name("crc/router_list_local_routers")->Apply(Configure);

}  // namespace
