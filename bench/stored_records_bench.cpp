// The backup database at scale: N SR-TE tunnels, each with one SR-TE LSP, so 2N stored objects. TEM adds
// them, and each is stored as it comes; TEM registers again, and the batch after its smoothing rewrites
// every record; the master then restarts in place and reads them all back, and TEM's smoothing follows.
// Only the time inside the component's entry points counts. A run after which the master's tables do not
// hold exactly what lives, or whose peers disagree, is an error, not a figure.
#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "host/backup_db.h"
#include "host/board_capability.h"
#include "sim/stored_tables.h"
#include "tnq/segment_routing.h"

namespace {

using namespace sim;

// TEM asks for this many and waits for the answers.
constexpr uint32_t kWindow = 1000;
// Long enough for a batch or a recovery of every table to end.
constexpr Duration kRecoveryTime = 600s;

class StoringRouter : public bench::CheckedRouter {
public:
    explicit StoringRouter(uint32_t count) : count_(count) {
        for (ControlBoard* board : {&firstBoard, &secondBoard}) {
            board->Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        }
        StartAll();
    }

    void Store() {
        for (uint32_t first = 1; first <= count_; first += kWindow) {
            const uint32_t last = std::min(count_, first + kWindow - 1);
            for (uint32_t n = first; n <= last; ++n) tem.AskToAdd(Numbered(n));
            Settle();
            for (uint32_t n = first; n <= last; ++n)
                tem.AddSrLsp({.key = LspOf(Numbered(n)), .labels = {16001, 16002}});
            Settle();
        }
        ExpectStored();
    }

    void RegisterTem() {
        const uint64_t writes = Service().writes;
        tem.Register();
        Advance(kRecoveryTime);
        Expect(Service().writes >= writes + 2 * count_, "the batch did not rewrite every record");
        ExpectStored();
    }

    void RecoverFromSoftReset() {
        SoftReset();
        Advance(kRecoveryTime);
        ExpectStored();
        size_t tunnels = 0;
        for (const auto& [key, tunnel] : tem.Tunnels()) tunnels += tunnel.code == AnswerCode::Success;
        Expect(tunnels == count_, "TEM lost tunnels");
    }

private:
    zok::BackupDatabase& Service() { return Master().Platform().Service<zok::BackupDatabase>(); }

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

    void ExpectStored() {
        const std::vector<std::string> findings = StoredDisagreements(*this);
        Expect(findings.empty(), findings.empty() ? "" : findings.front());
    }

    uint32_t count_;
};

void Store(benchmark::State& state) {
    StoringRouter router(static_cast<uint32_t>(state.range()));
    router.Measure(state, 2 * state.range(), [&] { router.Store(); });
}

void Batch(benchmark::State& state) {
    StoringRouter router(static_cast<uint32_t>(state.range()));
    router.Store();
    router.Measure(state, 2 * state.range(), [&] { router.RegisterTem(); });
}

void Recover(benchmark::State& state) {
    StoringRouter router(static_cast<uint32_t>(state.range()));
    router.Store();
    router.Measure(state, 2 * state.range(), [&] { router.RecoverFromSoftReset(); });
}

void AtScale(benchmark::internal::Benchmark* run) {
    run->Arg(5'000)->Arg(50'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Store)->Name("stored_records/writes")->Apply(AtScale);
BENCHMARK(Batch)->Name("stored_records/batch_after_smoothing")->Apply(AtScale);
BENCHMARK(Recover)->Name("stored_records/soft_reset_recovery_and_smoothing")->Apply(AtScale);

}  // namespace
