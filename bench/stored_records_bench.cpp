// The backup database at scale, beside the objects that it does not store: N SR-TE tunnels with an SR-TE
// LSP each, 5N/3 static CR-LSPs in direct mode over 1,000 interfaces, each a cross-connect, and 20N/3
// transit LSPs of RSVP, which the walks of the cross-connect table pass over. The RSVP LSPs come first and
// are not timed; then each owner stores its records as its objects come; TEM registers again, and the
// batch after its aging rewrites every table, after which smoothing reads every table back; the master
// restarts in place and reads them all, and its peers, the batch and smoothing follow; the RSVP LSPs,
// which nothing stored, are reported to RSVP as it smooths, and it gives them up; last, an operator pages
// every display of the stored records to its end.
//
// One router serves the phases of one size, in their order, for building it takes longer than any of
// them; a phase run alone first runs those before it without timing them. The batch and the recovery end
// at the call after which the batch's queue is empty or every table is recovered, and the next phase
// takes over from there. Only the time inside the component's entry points counts. A run after which the
// tables do not hold exactly what lives, or whose peers disagree, is an error, not a figure.
#include <set>

#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/control_block.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "sim/agreement/stored_tables.h"
#include "tnq/segment_routing.h"
#include "tnq/wire/config.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;

// Clients ask for this many and wait for the answers.
constexpr uint32_t kWindow = 1000;
// Long enough for a batch or a recovery of every table to end.
constexpr Duration kRecoveryTime = 600s;

constexpr uint32_t kInterfaces = 1000;  // the first half carry the in-segments, the second the out-segments
constexpr uint32_t kFirstIf = 100;
constexpr uint32_t kGroup = 3;
constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute
// Above the labels that the label agent hands RSVP's LSPs.
constexpr uint32_t kFirstCrInLabel = 600'000;
constexpr uint32_t kFirstCrOutLabel = 800'000;
constexpr uint32_t kQueryNum = 100;

constexpr uint32_t kStoredDisplays[] = {
    CLASSID_DIMDYN_KOTIFINFO,     CLASSID_DIMDYN_KOTTUNNELCB,  CLASSID_DIMDYN_KOTTNLGRPINFO,
    CLASSID_DIMDYN_KOTLSPXCINFO,  CLASSID_DIMDYN_KOTEGRESSOAM, CLASSID_DIMDYN_KOTSLSPREQ,
    CLASSID_DIMDYN_KOTBISLSPINFO, CLASSID_DIMDYN_KOTSLSPINFO,  CLASSID_DIMDYN_KOTRINGINFO,
    CLASSID_DIMDYN_KOTRINGAPS,    CLASSID_DIMDYN_KOTRINGOAM,   CLASSID_DIMDYN_TNQKOTSRLSPINFO,
    CLASSID_DIMDYN_TNQKOTSTILABEL};

uint32_t IfOf(uint32_t n, bool out) { return kFirstIf + n % (kInterfaces / 2) + (out ? kInterfaces / 2 : 0); }
Ipv4Addr AddressOf(uint32_t ifIndex) { return 0x0B000001 + ((ifIndex - kFirstIf) << 8); }

enum class Phase { Built, Written, Batched, Smoothed, Recovered, Settled, Displayed };

class StoringRouter : public Router {
public:
    explicit StoringRouter(uint32_t tunnels)
        : tunnels_(tunnels), crLsps_(tunnels / 3 * 5), rsvpLsps_(tunnels / 3 * 20) {
        for (ControlBoard* board : {&firstBoard, &secondBoard}) {
            board->Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        }
        for (uint32_t i = 0; i < kInterfaces; ++i) {
            ifm.At(kFirstIf + i).groupId = kGroup;
            ifm.At(kFirstIf + i).address = AddressOf(kFirstIf + i);
        }
        StartAll();
        StartIfm();
        JoinArpAgent(arpAgent, kGroup);
        StartRouteManagers();
        for (uint32_t i = 0; i < kInterfaces; ++i) config.ChangeTeLink(kFirstIf + i, QOB_OP_ADD);
        config.ChangeMplsDefault({kDownloadXcType, 1});
        Settle();
        ConnectRsvpLsps(Many(Transit, rsvpLsps_));
        Expect(engine.tables.ilms.size() == rsvpLsps_, "not every RSVP LSP is installed");
    }

    // Gives the records stored.
    size_t Store() {
        const size_t before = StoredRecords();
        for (uint32_t first = 1; first <= tunnels_; first += kWindow) {
            const uint32_t last = std::min(tunnels_, first + kWindow - 1);
            for (uint32_t n = first; n <= last; ++n) tem.AskToAdd(Numbered(n));
            Settle();
            for (uint32_t n = first; n <= last; ++n)
                tem.AddSrLsp({.key = LspOf(Numbered(n)), .labels = {16001, 16002}});
            Settle();
        }
        for (uint32_t first = 1; first <= crLsps_; first += kWindow) {
            for (uint32_t n = first; n < first + kWindow && n <= crLsps_; ++n) config.ChangeStaticCrLsp(CrLsp(n));
            Settle();
        }
        Expect(engine.tables.ilms.size() == rsvpLsps_ + crLsps_, "not every static CR-LSP is installed");
        ExpectStored();
        return StoredRecords() - before;
    }

    // TEM registers again; its aging starts the batch. Gives the records written.
    size_t Batch() {
        const uint64_t writes = Service().writes;
        tem.Register();
        bool begun = false;
        Expect(RunUntil(kRecoveryTime,
                        [&] {
                            begun = begun || Kot().batchBackupTimer != 0;
                            return begun && Kot().batchBackupTimer == 0;
                        }),
               "the batch did not end");
        const size_t rewritten = Service().writes - writes;
        Expect(rewritten >= 2 * crLsps_ + tunnels_, "the batch did not rewrite every record");
        return rewritten;
    }

    // What follows the batch: each table read back against the live objects. Gives the records read.
    size_t Smooth() {
        const size_t records = StoredRecords();
        Expect(RunUntil(kRecoveryTime, [&] { return TNQ_BAS_KOT_IsAllTableEndSmooth(Context()); }),
               "smoothing did not end");
        Advance(10s);
        ExpectStored();
        return records;
    }

    // The master restarts in place and reads every table back. Gives the records read.
    size_t Recover() {
        const size_t records = StoredRecords();
        SoftReset();
        Expect(RunUntil(kRecoveryTime, [&] { return TNQ_BAS_KOT_IsAllTableEndRecovery(Context()); }),
               "the recovery did not end");
        return records;
    }

    // The peers that the end of the recovery subscribes smooth, TEM registers again, and the batch and
    // smoothing follow. Gives the records stored.
    size_t Settled() {
        Advance(kRecoveryTime);
        ExpectStored();
        size_t tunnels = 0;
        for (const auto& [key, tunnel] : tem.Tunnels()) tunnels += tunnel.code == AnswerCode::Success;
        Expect(tunnels == tunnels_, "TEM lost tunnels");
        return StoredRecords();
    }

    // The component kept no RSVP LSP over its restart and told RSVP of each as it smoothed: RSVP gives them up.
    size_t GiveUpLost() {
        const std::vector<TNQ_LSP_KEY_S> reported = std::exchange(rsvp.errors, {});
        const std::set<TNQ_LSP_KEY_S, RsvpClient::ByLspKey> errors(reported.begin(), reported.end());
        std::vector<Lsp> lost;
        for (const auto& [id, lsp] : rsvp.Lsps()) {
            if (errors.contains(lsp.key)) lost.push_back(lsp);
        }
        Expect(lost.size() == rsvpLsps_,
               "the component kept " + std::to_string(rsvpLsps_ - lost.size()) + " RSVP LSPs over its restart");
        rsvp.Release(lost);
        Settle();
        Expect(engine.tables.ilms.size() == crLsps_,
               "the engine holds " + std::to_string(engine.tables.ilms.size()) + " LSPs");
        return lost.size();
    }

    // Every page of every display of the stored records. Gives the records shown.
    size_t Display() {
        size_t shown = 0;
        for (uint32_t classId : kStoredDisplays) {
            shown += Page(Atom::Query(classId, {}, kQueryNum));
        }
        Expect(shown == StoredRecords(),
               "the displays show " + std::to_string(shown) + " of " + std::to_string(StoredRecords()) + " records");
        return shown;
    }

    // Follows the cursors to the last page. A page may come back empty and "more" while the rows of its
    // select are still on their way. Gives the records shown.
    size_t Page(const Atom& query) {
        size_t records = 0, pages = 0;
        ConfigRequest request{ENUM_MSG_APPCFGI_QUERY_REQ, {query}};
        for (;;) {
            const std::optional<ConfigAnswer> page = config.Ask(request);
            if (!page) {
                Expect(false, "a page was not answered");
                return records;
            }
            Expect(page->records.size() <= kQueryNum, "a page holds more than its query number");
            records += page->records.size();
            if (!page->more) return records;
            if (++pages > StoredRecords() + kWindow) {
                Expect(false, "a display does not end");
                return records;
            }
            request.cursor = page->cursor;
        }
    }

    // The phase reached, and what went wrong so far.
    Phase reached = Phase::Built;
    std::vector<std::string> faults;

private:
    zok::BackupDatabase& Service() { return Master().Platform().Service<zok::BackupDatabase>(); }
    TNQ_LOCAL_S& Context() { return *static_cast<TNQ_LOCAL_S*>(Master().Platform().ComponentContext()); }
    TNQ_KOT_CB_S& Kot() { return *Context().kot; }

    void ConnectRsvpLsps(const std::vector<Lsp>& lsps) {
        for (size_t first = 0; first < lsps.size(); first += kWindow) {
            rsvp.AskToConnect(std::span(lsps).subspan(first, std::min<size_t>(kWindow, lsps.size() - first)));
            Settle();
        }
    }

    size_t StoredRecords() {
        size_t records = 0;
        if (const zok::BackupDatabase::Database* open = Service().Open()) {
            for (const auto& [id, table] : open->tables) records += table.records.size();
        }
        return records;
    }

    // Runs the router one step at a time until `done` holds after a step, or `time` has passed.
    bool RunUntil(Duration time, const std::function<bool()>& done) {
        const uint64_t endMs = bus.clock.NowMs() + time.count();
        for (;;) {
            for (size_t steps = 0; bus.Step(); ++steps) {
                if (done()) return true;
                if (steps == bus.stepLimit) throw std::runtime_error("the router does not come to rest");
            }
            if (bus.clock.NowMs() >= endMs) return false;
            bus.clock.MoveTo(bus.clock.NowMs() + 1);
        }
    }

    void Expect(bool holds, std::string otherwise) {
        if (!holds) faults.push_back(std::move(otherwise));
    }

    void ExpectStored() {
        const std::vector<std::string> findings = StoredDisagreements(*this);
        Expect(findings.empty(), findings.empty() ? "" : findings.front());
    }

    // Tunnel id 0 is no tunnel's.
    static Tunnel Numbered(uint32_t n) {
        Tunnel tunnel = P2pTunnel(n + n / 0xFFFF);
        tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
        return tunnel;
    }

    static TNQ_LSP_KEY_S LspOf(const Tunnel& tunnel) {
        const TNQ_TUNNEL_KEY_S& key = tunnel.key;
        return MakeLspKey(LspKeyType::P2p, key.tunnelId, 1,
                          {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
    }

    static cfgi::StaticCrLspRecord CrLsp(uint32_t n) {
        cfgi::StaticCrLspRecord record{};
        record.lspNameIndex = n;
        record.lsrRole = 2;
        record.inIfIndex = IfOf(n, false);
        record.outIfIndex = IfOf(n, true);
        record.nextHop = AddressOf(record.outIfIndex) + 1;
        record.bandwidth = 1;
        record.inLabel = kFirstCrInLabel + n;
        record.outLabel = kFirstCrOutLabel + n;
        return record;
    }

    uint32_t tunnels_;
    uint32_t crLsps_;
    uint32_t rsvpLsps_;
};

struct PhaseRun {
    const char* name;
    Phase after;
    size_t (StoringRouter::*action)();
    // What follows the timed action before the next phase, untimed.
    size_t (StoringRouter::*then)() = nullptr;
};

constexpr PhaseRun kPhases[] = {
    {"writes", Phase::Written, &StoringRouter::Store},
    {"batch_backup", Phase::Batched, &StoringRouter::Batch},
    {"smoothing", Phase::Smoothed, &StoringRouter::Smooth},
    {"soft_reset_recovery", Phase::Recovered, &StoringRouter::Recover},
    {"after_recovery", Phase::Settled, &StoringRouter::Settled, &StoringRouter::GiveUpLost},
    {"full_display", Phase::Displayed, &StoringRouter::Display},
};

std::unique_ptr<StoringRouter> shared;
uint32_t sharedTunnels = 0;

// The router of this size with every phase before `phase` run.
StoringRouter& Before(const PhaseRun& phase, uint32_t tunnels) {
    if (!shared || sharedTunnels != tunnels || shared->reached >= phase.after) {
        if (shared) shared->ShutDown();
        shared.reset();
        shared = std::make_unique<StoringRouter>(tunnels);
        sharedTunnels = tunnels;
    }
    for (const PhaseRun& earlier : kPhases) {
        if (earlier.after >= phase.after) break;
        if (shared->reached >= earlier.after) continue;
        ((*shared).*earlier.action)();
        if (earlier.then) ((*shared).*earlier.then)();
        shared->reached = earlier.after;
    }
    return *shared;
}

void Measure(benchmark::State& state, const PhaseRun& phase) {
    StoringRouter& router = Before(phase, static_cast<uint32_t>(state.range()));
    const size_t faults = router.faults.size();
    for (auto _ : state) {
        router.firstBoard.usage = router.secondBoard.usage = {};
        const size_t records = (router.*phase.action)();
        router.reached = phase.after;
        using Seconds = std::chrono::duration<double>;
        const double total = Seconds(router.firstBoard.usage.total + router.secondBoard.usage.total).count();
        const double longest =
            Seconds(std::max(router.firstBoard.usage.longestCall, router.secondBoard.usage.longestCall)).count();
        state.SetIterationTime(total);
        state.counters["us_per_record"] = records == 0 ? 0 : total * 1e6 / static_cast<double>(records);
        state.counters["longest_call_ms"] = longest * 1e3;
        bench::CountOnCpu(state, records, {&router.firstBoard.usage, &router.secondBoard.usage});
    }
    if (phase.then) (router.*phase.then)();
    if (phase.after == Phase::Displayed) {
        const std::vector<std::string> disagreements = Disagreements(router);
        state.counters["disagreements"] = static_cast<double>(disagreements.size());
        if (!disagreements.empty()) state.SetLabel(disagreements.front());
        std::ranges::move(router.ShutDown(), std::back_inserter(router.faults));
    }
    if (router.faults.size() > faults) state.SkipWithError(router.faults[faults].c_str());
    if (phase.after == Phase::Displayed) shared.reset();
}

// A tenth of the size as well, to see how the cost of a record grows.
void Register() {
    for (const uint32_t tunnels : {6'000U, 60'000U}) {
        for (const PhaseRun& phase : kPhases) {
            benchmark::RegisterBenchmark((std::string("stored_records/") + phase.name).c_str(),
                                         [&phase](benchmark::State& state) { Measure(state, phase); })
                ->Arg(tunnels)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

const bool kRegistered = (Register(), true);

}  // namespace
