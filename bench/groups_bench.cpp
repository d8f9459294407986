// The cost of groups at scale. 1,000 active/backup groups of eight members each: every member is updated,
// and every original goes down, so that a split tunnel takes over, and comes back after its time to restore.
// 10,000 protection pairs and 10,000 memberships backed up in a batch to a standby that then takes over. And
// a tunnel that names 255 LSPs of its reverse tunnel, one of them another in each update. Each figure is the
// time inside the component per object, and the longest call of any one entry point; what the peers then
// disagree on is counted and the first is named.
#include <numeric>

#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "tnq/tunnel.h"

namespace {

using namespace sim;

constexpr uint32_t kGroups = 1'000;
constexpr uint32_t kMembers = 8;  // the original and seven split tunnels
constexpr uint32_t kPairs = 10'000;
constexpr uint32_t kReverseLsps = 255;
constexpr uint32_t kWtrMs = 1'000;
constexpr size_t kWindow = 500;
constexpr uint8_t kActiveBackup = 1;

class GroupRouter : public Router {
public:
    GroupRouter() { StartAll(); }

    // Tunnels 1 to `count`, every kMembers-th an original and the others its split tunnels; with LSPs, up.
    void AddTunnels(uint32_t count, bool up) {
        for (uint32_t n = 1; n <= count; ++n) {
            Tunnel tunnel = P2pTunnel(n);
            tunnel.flags = IsOriginal(n) ? TNQ_TUNNEL_FLAG_ORIGINAL : TNQ_TUNNEL_FLAG_SPLIT;
            tem.AskToAdd(tunnel);
            if (up) rsvp.AskToConnect(Ingress(n));
            if (n % kWindow == 0) Settle();
        }
        Settle();
        if (!up) return;
        for (uint32_t n = 1; n <= count; ++n) {
            tem.Update(Listed(n).Up());
            if (n % kWindow == 0) Settle();
        }
        Settle();
    }

    // Each original with its own membership in active/backup, and one for each of its split tunnels.
    void MakeGroups(uint32_t tunnels) {
        std::vector<Membership> members;
        for (uint32_t n = 1; n <= tunnels; ++n) {
            const uint32_t original = FtIdOf(n - (n - 1) % kMembers);
            const uint32_t ftId = FtIdOf(n);
            members.push_back(original == ftId ? Membership{original, ftId, true, kActiveBackup, kWtrMs}
                                               : Membership{original, ftId});
            if (members.size() == kWindow) {
                tem.UpdateMembers(members);
                members.clear();
                Settle();
            }
        }
        tem.UpdateMembers(members);
        Settle();
    }

    Tunnel Listed(uint32_t n) const { return tem.Tunnels().at(P2pTunnel(n).key); }
    uint32_t FtIdOf(uint32_t n) const { return Listed(n).ftId; }
    static bool IsOriginal(uint32_t n) { return (n - 1) % kMembers == 0; }

    template <class Action>
    void Measure(benchmark::State& state, const char* perObject, Action action) {
        bench::MeasureObjects(*this, state, perObject, action);
    }
};

// Every member's MTU changes; then every original goes down and, once its split tunnel has taken over, up.
void MemberUpdates(benchmark::State& state) {
    GroupRouter router;
    const uint32_t tunnels = kGroups * kMembers;
    router.AddTunnels(tunnels, true);
    router.MakeGroups(tunnels);
    router.Measure(state, "us_per_tunnel_update", [&] {
        for (uint32_t n = 1; n <= tunnels; ++n) {
            Tunnel tunnel = router.Listed(n);
            tunnel.mtu = 1400;
            router.tem.Update(tunnel);
            if (n % kWindow == 0) router.Settle();
        }
        router.Settle();
        for (const bool up : {false, true}) {
            for (uint32_t n = 1; n <= tunnels; n += kMembers) {
                const Tunnel original = router.Listed(n);
                router.tem.Update(up ? original.Up() : original.Down());
                if (n % kWindow == 1) router.Settle();
            }
            router.Settle();
        }
        router.Advance(std::chrono::milliseconds(2 * kWtrMs));
        return size_t{tunnels} + 2 * kGroups;
    });
}

// 10,000 tunnels in protection pairs, each the working tunnel of one and the protection of the next, and in
// 1,250 groups of eight.
class PairedRouter : public GroupRouter {
public:
    PairedRouter() {
        AddTunnels(kPairs, false);
        for (uint32_t index = 1; index <= kPairs; ++index) {
            tem.UpdateGroup({index, index, FtIdOf(index), FtIdOf(index % kPairs + 1), 0});
            if (index % kWindow == 0) Settle();
        }
        Settle();
        MakeGroups(kPairs);
    }
};

void BatchBackup(benchmark::State& state) {
    PairedRouter router;
    router.Measure(state, "us_per_object", [&] {
        router.StartStandby();
        router.Settle();
        return size_t{2} * kPairs;
    });
}

void Failover(benchmark::State& state) {
    PairedRouter router;
    router.StartStandby();
    router.Settle();
    router.Measure(state, "us_per_object", [&] {
        router.Failover();
        router.Advance(std::chrono::seconds(60));
        return size_t{2} * kPairs;
    });
}

// The tunnel names kReverseLsps LSPs of tunnel 9, which ends here; each update names one of them anew.
void ReverseLspChanges(benchmark::State& state) {
    GroupRouter router;
    std::vector<Lsp> reverse;
    for (uint16_t lspId = 1; lspId <= 2 * kReverseLsps; ++lspId) reverse.push_back(Egress(9, lspId));
    router.rsvp.AskToConnect(reverse);
    const Tunnel tunnel = router.tem.Add(P2pTunnel());
    router.rsvp.Connect(Ingress());
    std::vector<uint16_t> named(kReverseLsps);
    std::iota(named.begin(), named.end(), uint16_t{1});
    const auto update = [&] {
        Tunnel up = tunnel.Up();
        up.moreTlvs = Compose([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_REVERSE_LSP_INFO);
            const Ipv4LspId ends = reverse.front().key.ipv4;
            out.Add(tnqi::ReverseLspHead{ends.egress, 0, reverse.front().key.tunnelId, ends.extTunnelId,
                                         static_cast<uint16_t>(named.size()), 0});
            for (uint16_t lspId : named) out.Add(tnqi::ReverseLsp{lspId, ReverseLspRole::Primary, 0});
        });
        router.tem.Update(up);
        router.Settle();
    };
    update();
    router.Measure(state, "us_per_update", [&] {
        for (uint32_t i = 0; i < kReverseLsps; ++i) {
            named[i] = static_cast<uint16_t>(kReverseLsps + 1 + i);
            update();
        }
        return size_t{kReverseLsps};
    });
}

void Once(benchmark::internal::Benchmark* run) { run->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond); }

BENCHMARK(MemberUpdates)->Name("groups_member_updates")->Apply(Once);
BENCHMARK(BatchBackup)->Name("groups_batch_backup")->Apply(Once);
BENCHMARK(Failover)->Name("groups_failover")->Apply(Once);
BENCHMARK(ReverseLspChanges)->Name("groups_reverse_lsp_changes")->Apply(Once);

}  // namespace
