// Segment routing at scale, asked for by TEM: N SR-TE LSPs (half of them with IPv6 keys, two to a tunnel),
// and a tenth as many each of binding SIDs, stick labels that the label agent is asked for, and SRv6 LSPs.
// The set-up is timed from the adds of the tunnels that claim binding SIDs on; the other tunnels come before.
// Then an engine restarts, and a standby joins. Only the time inside the component's entry points counts, per
// object; a run after which an engine or the standby lacks any of them is an error, not a figure.
#include "bench/measure.h"
#include "sim/peers/client_keys.h"
#include "store/lsp.h"
#include "store/srte.h"
#include "tnq/context.h"

namespace {

using namespace sim;

// Requests go out in windows of this many, each followed by a Settle, so at most 1,000 are waiting
// at a time.
constexpr size_t kWindow = 1000;
constexpr uint16_t kLspsPerTunnel = 2;
// Tunnel n claims 100,000 + n, so a run with 1,000 binding SIDs uses 100,000 to 100,999.
constexpr uint32_t kFirstBindingSid = 100'000;
const std::vector<uint32_t> kStack = {16001, 16002, 16003};

// The ingress is the same for every key; n sits in the last four bytes of the egress and the kind
// in its third, so n = 5 with kind 3 gives 2002:300::5. That keeps keys apart even where tunnel
// ids repeat.
Ipv6Ends EndsOf(uint32_t n, uint8_t kind) {
    Ipv6Ends ends{};
    ends.ingress = {0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    ends.egress = {0x20, 2, kind};
    Store<be32>(ends.egress, 12, n);
    return ends;
}

class SrTeRouter : public Router {
public:
    // For 10,000 LSPs this makes 5,000 SR-TE tunnels, 500 SRH tunnels and others_ = 1,000. The
    // count should be a multiple of 20: others_ must be even for the SRH tunnels to carry exactly
    // others_ LSPs, as Objects assumes.
    explicit SrTeRouter(uint32_t srTeLsps) : others_(srTeLsps / 10) {
        StartAll();
        StartRouteManagers();
        StartClient(tem);
        Settle();

        const uint32_t tunnels = srTeLsps / kLspsPerTunnel;
        for (uint32_t n = 0; n < tunnels; ++n) srTeTunnels_.push_back(SrTeTunnel(n, n % 2 == 1));
        for (uint32_t n = 0; n < others_ / kLspsPerTunnel; ++n) {
            Tunnel tunnel = P2pTunnel(1 + tunnels + n);
            // The modulo keeps the id within 1 to 60,000, which fits 16 bits; the egress tells
            // apart tunnels that share an id.
            tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, static_cast<uint16_t>(1 + n % 60'000), EndsOf(n, 3));
            tunnel.type = TNQ_TNNL_TYPE_SRH;
            srhTunnels_.push_back(tunnel);
        }
        // Those with a binding SID are added in the set-up.
        std::vector<Tunnel> before(srTeTunnels_.begin() + std::min<size_t>(others_, srTeTunnels_.size()),
                                   srTeTunnels_.end());
        before.insert(before.end(), srhTunnels_.begin(), srhTunnels_.end());
        AddTunnels(before);
    }

    // Runs once per router and before RestartEngine or JoinStandby, whose checks expect everything
    // it adds. Tunnels are added and answered before any LSP on them is asked for.
    size_t SetUp() {
        std::vector<Tunnel> claiming(srTeTunnels_.begin(),
                                     srTeTunnels_.begin() + std::min<size_t>(others_, srTeTunnels_.size()));
        for (uint32_t n = 0; n < claiming.size(); ++n) {
            const uint32_t sid = kFirstBindingSid + n;
            // The binding SID goes into the copy only; srTeTunnels_ is used later just for its
            // keys and its size.
            claiming[n].moreTlvs = Compose([&](TlvWriter& out) {
                out.AddTlv(TLV_TNQI_TNL_BINDINGSID_INFO, tnqi::BindingSidInfo{sid, 0});
            });
        }
        AddTunnels(claiming);
        // One count runs through both LSP loops, so a window may begin with SR-TE LSPs and end
        // with SRv6 ones.
        size_t asked = 0;
        const auto ask = [&](const SrLsp& lsp) {
            tem.AddSrLsp(lsp);
            if (++asked % kWindow == 0) Settle();
        };
        for (const Tunnel& tunnel : srTeTunnels_) {
            for (uint16_t lspId = 1; lspId <= kLspsPerTunnel; ++lspId) {
                ask({.key = LspOf(tunnel.key, lspId), .labels = kStack});
            }
        }
        for (const Tunnel& tunnel : srhTunnels_) {
            for (uint16_t lspId = 1; lspId <= kLspsPerTunnel; ++lspId)
                ask({.key = LspOf(tunnel.key, lspId), .sids = 3});
        }
        for (uint32_t plspId = 1; plspId <= others_; ++plspId) {
            tem.AddStickLabel({.plspId = plspId, .labels = kStack});
            if (plspId % kWindow == 0) Settle();
        }
        // Lets the last, partly filled window finish before the tables are counted.
        Settle();
        ExpectAtEngine("after the set-up");
        return Objects();
    }

    size_t RestartEngine() {
        engine.Restart();
        Settle();
        ExpectAtEngine("after its restart");
        return Objects();
    }

    size_t JoinStandby() {
        StartStandby();
        Settle();
        const auto& ctx = *static_cast<TNQ_LOCAL_S*>(Standby().Platform().ComponentContext());
        // A lower bound, since stick labels are given label stacks too; the two counts below must
        // match exactly.
        Expect(ctx.lsps.labelStacks >= srTeTunnels_.size() * kLspsPerTunnel, "the standby lacks SR-TE LSPs");
        Expect(ctx.lsps.stickLabelsByPlspId.Size() == others_, "the standby lacks stick labels");
        Expect(ctx.lsps.bindingSids.Size() == others_, "the standby lacks binding SIDs");
        return Objects();
    }

    // Call it after the measurement. It reports the first fault of the router's whole life,
    // including those from the constructor and from an untimed SetUp.
    void Check(benchmark::State& state) {
        if (!faults_.empty()) state.SkipWithError(faults_.front().c_str());
    }

private:
    // With 10,000 SR-TE LSPs this gives 10,000 + 3 * 1,000 = 13,000. Tunnels are not counted.
    size_t Objects() const { return srTeTunnels_.size() * kLspsPerTunnel + 3 * others_; }

    static Tunnel SrTeTunnel(uint32_t n, bool ipv6) {
        Tunnel tunnel = P2pTunnel(1 + n);
        if (ipv6) {
            tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, static_cast<uint16_t>(1 + n % 60'000), EndsOf(n, 6));
            tunnel.type = TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRTE;
        } else {
            tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
        }
        return tunnel;
    }

    // The LSP key takes its family, tunnel id and addresses from the tunnel's key, so the two must
    // be changed together.
    static TNQ_LSP_KEY_S LspOf(const TNQ_TUNNEL_KEY_S& key, uint16_t lspId) {
        if (key.IsIpv6()) {
            return MakeIpv6LspKey(key.type == TunnelKeyType::Srh ? LspKeyType::Srh : LspKeyType::Ipv6, key.tunnelId,
                                  lspId, key.ipv6);
        }
        return MakeLspKey(LspKeyType::P2p, key.tunnelId, lspId,
                          {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
    }

    // Answers are read only after the final Settle. The first refusal ends the check, so a general
    // failure leaves one fault, not thousands.
    void AddTunnels(const std::vector<Tunnel>& tunnels) {
        for (size_t n = 0; n < tunnels.size(); ++n) {
            tem.AskToAdd(tunnels[n]);
            if ((n + 1) % kWindow == 0) Settle();
        }
        Settle();
        for (const Tunnel& tunnel : tunnels) {
            const AnswerCode code = tem.Tunnels().at(tunnel.key).code;
            if (code != AnswerCode::Success) return Expect(false, "a tunnel was answered " + std::to_string(Raw(code)));
        }
    }

    // Compares table sizes, not contents.
    void ExpectAtEngine(const char* when) {
        const ForwardingTables& tables = engine.tables;
        const auto expect = [&](bool holds, const std::string& what) {
            Expect(holds, "the engine lacks " + what + " " + when);
        };
        // Each stick label adds a stack of its own: 10,000 + 1,000 = 11,000 in the smaller run.
        expect(tables.labelStacks.size() == srTeTunnels_.size() * kLspsPerTunnel + others_, "label stacks");
        expect(tables.srTeIlms.size() == others_, "stick labels");
        expect(tables.sidStacks.size() == srhTunnels_.size() * kLspsPerTunnel, "SID stacks");
        expect(tables.bindingSids.size() == others_, "binding SIDs");
    }

    // Records the fault and carries on, so a failed check doesn't stop the run.
    void Expect(bool holds, const std::string& otherwise) {
        if (!holds) faults_.push_back(otherwise);
    }

    const uint32_t others_;
    std::vector<Tunnel> srTeTunnels_;
    std::vector<Tunnel> srhTunnels_;
    std::vector<std::string> faults_;
};

void Setup(benchmark::State& state) {
    SrTeRouter router(static_cast<uint32_t>(state.range()));
    bench::MeasureObjects(router, state, "us_per_object", [&] { return router.SetUp(); });
    router.Check(state);
}

// SetUp runs outside the measured lambda, so only the restart is timed.
void Resync(benchmark::State& state) {
    SrTeRouter router(static_cast<uint32_t>(state.range()));
    router.SetUp();
    bench::MeasureObjects(router, state, "us_per_object", [&] { return router.RestartEngine(); });
    router.Check(state);
}

void Backup(benchmark::State& state) {
    SrTeRouter router(static_cast<uint32_t>(state.range()));
    router.SetUp();
    bench::MeasureObjects(router, state, "us_per_object", [&] { return router.JoinStandby(); });
    router.Check(state);
}

// One iteration, because each action changes the router for good and a repeat would start from
// another state.
void AtScale(benchmark::internal::Benchmark* run) {
    run->Arg(10'000)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Setup)->Name("srte/setup")->Apply(AtScale);
BENCHMARK(Resync)->Name("srte/setup_resync")->Apply(AtScale);
BENCHMARK(Backup)->Name("srte/setup_backup")->Apply(AtScale);

}  // namespace
