// Static LSPs at scale: N bidirectional transit LSPs and N static CR-LSPs over 1,000 interfaces, configured
// through the configuration peer's views, or stored, named, in its database before the master starts, which
// then reads them back; then installed by the walk, their interfaces taken down and up, their peers smoothed
// and resynchronised, backed up to a standby that joins, displayed page by page and deleted all at once. Only
// the time inside the component's entry points counts. A run after which a label or a cross-connect is where
// it should not be, or a peer disagrees, is an error, not a figure.
#include "bench/measure.h"
#include "sim/router/router.h"
#include "slspm/static_lsp.h"
#include "tnq/wire/config.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;

constexpr uint32_t kInterfaces = 1000;  // the first half carry the forward directions, the second the backward
constexpr uint32_t kFirstIf = 100;
constexpr uint32_t kGroup = 3;
constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute
constexpr uint32_t kFirstCrLsp = 1'000'000;
constexpr uint32_t kNameIds = 0x10000;
constexpr uint8_t kIfDown = 0;
// Ask for this many and let them be answered.
constexpr uint32_t kWindow = 1000;

uint32_t IfOf(uint32_t n, bool second) { return kFirstIf + n % (kInterfaces / 2) + (second ? kInterfaces / 2 : 0); }
Ipv4Addr AddressOf(uint32_t ifIndex) { return 0x0B000001 + ((ifIndex - kFirstIf) << 8); }
Ipv4Addr NextHopOf(uint32_t ifIndex) { return AddressOf(ifIndex) + 1; }

class StaticRouter : public bench::CheckedRouter {
public:
    enum class When { Now, Later };

    explicit StaticRouter(uint32_t count, When start = When::Now) : count_(count) {
        for (uint32_t i = 0; i < kInterfaces; ++i) {
            ifm.At(kFirstIf + i).groupId = kGroup;
            ifm.At(kFirstIf + i).address = AddressOf(kFirstIf + i);
        }
        if (start == When::Now) StartWork();
    }

    // The master and its peers, and the interfaces.
    void StartWork() {
        StartAll();
        StartIfm();
        JoinArpAgent(arpAgent, kGroup);
        StartRouteManagers();
        for (uint32_t i = 0; i < kInterfaces; ++i) config.ChangeTeLink(kFirstIf + i, QOB_OP_ADD);
        Settle();
    }

    void SetDirectMode(bool direct) {
        config.ChangeMplsDefault({kDownloadXcType, direct ? 1U : 0U});
        Settle();
    }

    // Each bidirectional LSP takes two in-labels, each CR-LSP one.
    void Configure() {
        ForEachWindow([&](uint32_t n) {
            const Records records = RecordsOf(n);
            config.ChangeBiSlsp(records.lsp);
            for (const cfgi::UniSlspRecord& direction : records.directions) config.ChangeUniSlsp(direction);
            config.ChangeStaticCrLsp(records.crLsp);
        });
    }

    // Into the database alone, each direction before its LSP as the database may hold them, and the CR-LSPs'
    // names. A name is found by the low 16 bits of its LSP's index, so beyond 65,536 CR-LSPs they share names.
    void Store() {
        for (uint32_t n = 1; n <= count_; ++n) {
            const Records records = RecordsOf(n);
            for (const cfgi::UniSlspRecord& direction : records.directions) config.Store(direction);
            config.Store(records.lsp);
            config.Store(records.crLsp);
            if (n > kNameIds) continue;
            cfgi::StaticLspNameRecord name{.lspNameId = (kFirstCrLsp + n) % kNameIds};
            std::snprintf(name.name.data(), name.name.size(), "cr-lsp-%u", n);
            config.Store(name);
        }
    }

    // Outside direct mode the walk installs them lap by lap.
    void Walk() {
        for (int second = 0; second < 600 && InstalledLabels() < 3 * count_; ++second) Advance(1s);
    }

    void ExpectInstalled(const char* after) {
        Expect(InstalledLabels() == 3 * count_ && labelAgent.Count() == 3 * count_,
               std::string("not every LSP is installed after ") + after);
    }

    void SetInterfaces(uint8_t state) {
        for (uint32_t i = 0; i < kInterfaces; ++i) {
            Ifm::Port now = ifm.At(kFirstIf + i);
            now.state = state;
            ifm.Change(kFirstIf + i, now);
            if (i % 100 == 99) Settle();
        }
        Settle();
    }

    void InterfacesDownAndUp() {
        SetInterfaces(kIfDown);
        SetInterfaces(1);
        Advance(5s);
        ExpectInstalled("the interfaces came back");
    }

    void Smooth() {
        const size_t labels = labelAgent.smoothings;
        RestartLabelAgent();
        RestartResourceManager();
        Advance(10s);
        Expect(labelAgent.smoothings > labels, "the label agent was not smoothed");
        ExpectInstalled("smoothing");
    }

    void ResyncEngine() {
        const uint64_t passes = engine.counts.passes;
        engine.Restart();
        Advance(10s);
        Expect(engine.counts.passes > passes, "the engine was not resynchronised");
        ExpectInstalled("the engine's resync");
    }

    void JoinStandby() {
        StartStandby();
        Advance(10s);
        TNQ_LOCAL_S& standby = *static_cast<TNQ_LOCAL_S*>(Standby().Platform().ComponentContext());
        const zok::Board::Scope scope{Standby().Platform()};
        uint32_t copied = 0;
        for (uint32_t n = 1; n <= count_; ++n) {
            copied += TNQ_SLSPM_GetBiSlspCb(n, standby) != nullptr;
            copied += TNQ_SLSPM_GetCrSlspCb(kFirstCrLsp + n, standby) != nullptr;
        }
        Expect(copied == 2 * count_, "the standby holds " + std::to_string(copied) + " static LSPs");
    }

    // Every page of each of the manager's two displays; gives the records shown.
    size_t Display() {
        size_t shown = 0;
        for (uint32_t classId : {CLASSID_DIMDYN_BISCRLSPSTU, CLASSID_DIMDYN_CRSLSPSTU}) {
            size_t records = 0;
            for (const ConfigAnswer& page : config.Pages(Atom::Query(classId, {}, 100))) {
                Expect(page.records.size() <= 100, "a page holds more than its query number");
                records += page.records.size();
            }
            Expect(records == count_, "a display shows another number of LSPs");
            shown += records;
        }
        return shown;
    }

    void DeleteAll() {
        config.DeleteAllBiSlsps();
        config.DeleteAllStaticCrLsps();
        for (int second = 0; second < 600 && (InstalledLabels() != 0 || labelAgent.Count() != 0); ++second) {
            Advance(1s);
        }
        Expect(InstalledLabels() == 0 && labelAgent.Count() == 0, "a static LSP is left after the delete-all");
        Expect(labelAgent.strayFrees == 0, "a label was freed twice");
    }

    void Measure(benchmark::State& state, const std::function<void()>& action) {
        CheckedRouter::Measure(state, count_, action);
    }

private:
    struct Records {
        cfgi::BiSlspRecord lsp;
        std::array<cfgi::UniSlspRecord, 2> directions;
        cfgi::StaticCrLspRecord crLsp;
    };

    static Records RecordsOf(uint32_t n) {
        Records records{.lsp = {.lspNameIndex = n, .lsrRole = 2, .tunnelId = 1}};
        for (bool backward : {false, true}) {
            const uint32_t outIf = IfOf(n, backward);
            records.directions[backward] = {.lspNameIndex = n,
                                            .direction = backward ? 2U : 1U,
                                            .outIfIndex = outIf,
                                            .nextHop = NextHopOf(outIf),
                                            .bandwidth = 1,
                                            .inLabel = BiInLabel(n, backward),
                                            .outLabel = 400'000 + 2 * n + backward,
                                            .tnlIfIndex = kUnset};
        }
        cfgi::StaticCrLspRecord& record = records.crLsp;
        record.lspNameIndex = kFirstCrLsp + n;
        record.lsrRole = 2;
        record.inIfIndex = IfOf(n, true);
        record.outIfIndex = IfOf(n, false);
        record.nextHop = NextHopOf(record.outIfIndex);
        record.bandwidth = 1;
        record.inLabel = CrInLabel(n);
        record.outLabel = 700'000 + n;
        return records;
    }

    static uint32_t BiInLabel(uint32_t n, bool backward) { return 100 + 2 * n + backward; }
    static uint32_t CrInLabel(uint32_t n) { return 250'000 + n; }

    size_t InstalledLabels() const { return engine.tables.ilms.size(); }

    void ForEachWindow(const std::function<void(uint32_t)>& each) {
        for (uint32_t first = 1; first <= count_; first += kWindow) {
            for (uint32_t n = first; n < first + kWindow && n <= count_; ++n) each(n);
            Settle();
        }
    }

    uint32_t count_;
};

void DirectAdd(benchmark::State& state) {
    StaticRouter router(static_cast<uint32_t>(state.range()));
    router.SetDirectMode(true);
    router.Measure(state, [&] {
        router.Configure();
        router.ExpectInstalled("the direct-mode add");
    });
}

void WalkRun(benchmark::State& state) {
    StaticRouter router(static_cast<uint32_t>(state.range()));
    router.SetDirectMode(false);
    router.Measure(state, [&] {
        router.Configure();
        router.Walk();
        router.ExpectInstalled("the walk");
    });
}

// A master that starts on the stored LSPs reads them back, and the walk sets them up once the interfaces are there.
void Restore(benchmark::State& state) {
    StaticRouter router(static_cast<uint32_t>(state.range()), StaticRouter::When::Later);
    router.Store();
    router.Measure(state, [&] {
        router.StartWork();
        router.Walk();
        router.ExpectInstalled("the restore");
    });
}

// A built router whose action is measured alone.
template <void (StaticRouter::*kAction)()>
void OnInstalled(benchmark::State& state) {
    StaticRouter router(static_cast<uint32_t>(state.range()));
    router.SetDirectMode(true);
    router.Configure();
    router.ExpectInstalled("the direct-mode add");
    router.Measure(state, [&] { (router.*kAction)(); });
}

// A lap of the walk over what is installed already.
void WalkLap(benchmark::State& state) {
    StaticRouter router(static_cast<uint32_t>(state.range()));
    router.SetDirectMode(false);
    router.Configure();
    router.Walk();
    router.Measure(state, [&] {
        router.Advance(30s);
        router.ExpectInstalled("more laps");
    });
}

void DisplayPage(benchmark::State& state) {
    StaticRouter router(static_cast<uint32_t>(state.range()));
    router.SetDirectMode(true);
    router.Configure();
    bench::MeasureObjects(router, state, "us_per_record", [&] { return router.Display(); });
}

void AtScale(benchmark::internal::Benchmark* run) {
    run->Arg(10'000)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(DirectAdd)->Name("static/direct_add")->Apply(AtScale);
BENCHMARK(Restore)->Name("static/restore")->Apply(AtScale);
BENCHMARK(WalkRun)->Name("static/walk_run")->Apply(AtScale);
BENCHMARK(WalkLap)->Name("static/walk_lap")->Apply(AtScale);
BENCHMARK(OnInstalled<&StaticRouter::InterfacesDownAndUp>)->Name("static/interfaces_down_up")->Apply(AtScale);
BENCHMARK(OnInstalled<&StaticRouter::Smooth>)->Name("static/smoothing")->Apply(AtScale);
BENCHMARK(OnInstalled<&StaticRouter::ResyncEngine>)->Name("static/engine_resync")->Apply(AtScale);
BENCHMARK(OnInstalled<&StaticRouter::JoinStandby>)->Name("static/batch_backup")->Apply(AtScale);
BENCHMARK(OnInstalled<&StaticRouter::DeleteAll>)->Name("static/delete_all")->Apply(AtScale);
BENCHMARK(DisplayPage)->Name("static/display_pages")->Apply(AtScale);

}  // namespace
