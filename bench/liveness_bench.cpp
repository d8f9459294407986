// The cost of liveness at scale: 10,000 tunnels whose two main slots each have a BFD session and a
// subscription of its state, every other one with a session of its own, beside 100,000 transit LSPs that
// need none. Each figure is the time inside the component per session or subscription, and the longest call
// of any one entry point: a smoothing round of the BFD agent, the renewal of every subscription that an
// INFO_COMPLETE starts at each agent, the replay of the 25,000 requests that the agent failed while it was full,
// and every tunnel's LSPs changing slots; and GTPOAM's batch of 10,000 tunnel sessions and 10,000 egress OAMs
// after it restarts, beside 10,000 tunnels that ask it for no session. What the peers then disagree on is counted and
// the first is named.
#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "tnq/context.h"

namespace {

using namespace sim;

constexpr uint32_t kTunnels = 10'000;
constexpr uint32_t kTransitLsps = 100'000;
constexpr size_t kWindow = 1000;

Tunnel LiveTunnel(uint32_t n) {
    Tunnel tunnel = P2pTunnel(n);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSession | kBfdSubscription;
    if (n % 2 == 0) {
        tunnel.tunnelBfd = BfdTimers{};
        tunnel.bfdForTunnel = kBfdSession;
    }
    tunnel.oam = OamSettings{.reqMode = kBfdSubscription};
    return tunnel;
}

class LiveRouter : public Router {
public:
    // For a router that builds its own objects.
    struct Bare {};
    explicit LiveRouter(Bare) {}

    LiveRouter() {
        StartAll();
        StartFaultAgent(bfdAgent);
        StartFaultAgent(tpOamAgent);
        const std::vector<Lsp> transit = Many(Transit, kTransitLsps);
        for (size_t first = 0; first < transit.size(); first += kWindow) {
            rsvp.AskToConnect(std::span(transit).subspan(first, std::min(kWindow, transit.size() - first)));
            Settle();
        }
        for (uint32_t n = 1; n <= kTunnels; ++n) {
            tem.AskToAdd(LiveTunnel(n));
            rsvp.AskToConnect(std::vector{Ingress(n, 1), Ingress(n, 2)});
            if (n % kWindow == 0) Settle();
        }
        Settle();
        for (uint32_t n = 1; n <= kTunnels; ++n) {
            tem.Update(tem.Tunnels().at(P2pTunnel(n).key).Up(1, 2));
            if (n % kWindow == 0) Settle();
        }
        Settle();
        GiveModes();
    }

    // The modes as tunnel control leaves them after TEM's settings. A tunnel whose modes are still 0 is given
    // them here, so that the figures are of the sessions and subscriptions, however they came about.
    void GiveModes() {
        const zok::Board::Scope scope{Master().Platform()};
        auto& ctx = *static_cast<TNQ_LOCAL_S*>(Master().Platform().ComponentContext());
        for (TNQ_TUNNEL_CB_S& tunnel : ctx.tunnels.byKey) {
            const auto wanted = static_cast<uint8_t>(TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_SUBSCRIBE);
            if (tunnel.PriLspBfdMode != 0) continue;
            tunnel.PriLspBfdMode = tunnel.SecLspBfdMode = wanted;
            if (tunnel.TunnelKey.tunnelId % 2 == 0) tunnel.Bfd4TunnelReqMode = TNQ_BFD_MODE_SESSION;
            tunnel.OamInfo.OamReqMode = TNQ_OAM_REQ_SUBSCRIBE;
        }
    }

    template <class Action>
    void Measure(benchmark::State& state, const char* perObject, Action action) {
        bench::MeasureObjects(*this, state, perObject, action);
    }

    // The session TLVs that the BFD agent was sent in requests since the `from`-th message.
    size_t SessionsAskedSince(size_t from) const {
        size_t sessions = 0;
        for (size_t i = from; i < bfdAgent.bfdiReceived.size(); ++i) {
            const Payload& message = bfdAgent.bfdiReceived[i];
            if (message[2] & TNQ_MSG_FLAG_ANSWER) continue;
            TlvReader tlvs(message, sizeof(bfdi::BFDI_MSG_HEADER_S));
            while (tlvs.Next()) ++sessions;
        }
        return sessions;
    }
};

// The agent comes back empty and asks to be smoothed.
void SmoothingRound(benchmark::State& state) {
    LiveRouter router;
    router.Measure(state, "us_per_session", [&] {
        router.RestartFaultAgent(router.bfdAgent);
        router.Settle();
        return router.bfdAgent.sessions.size();
    });
}

// Each agent forgets its subscriptions and says that it has told all it knows.
void Resubscription(benchmark::State& state, bool bfd) {
    LiveRouter router;
    FaultAgent& each = bfd ? static_cast<FaultAgent&>(router.bfdAgent) : router.tpOamAgent;
    router.Measure(state, "us_per_subscription", [&] {
        each.subscriptions.clear();
        each.states.clear();
        each.SendInfoComplete();
        router.Settle();
        return each.subscriptions.size();
    });
}

// The agent comes back empty and full, fails every session that its smoothing names, and then has room.
void BlockedReplay(benchmark::State& state) {
    LiveRouter router;
    router.haAgent.SetUnavailable(router.bfdAgent.id);
    router.haAgent.SetAvailable(router.bfdAgent.id);
    router.bfdAgent.Restart();
    router.bfdAgent.FillUp();
    router.Settle();
    router.Measure(state, "us_per_request", [&] {
        const size_t before = router.bfdAgent.bfdiReceived.size();
        router.bfdAgent.MakeRoom();
        // The replay goes a slice at a time, with a pause of the component's own between slices.
        router.Advance(2min);
        return router.SessionsAskedSince(before);
    });
}

// Every tunnel's LSPs change places: the secondary works as the primary, and the primary as the secondary.
void SlotMove(benchmark::State& state) {
    LiveRouter router;
    router.Measure(state, "us_per_session", [&] {
        for (uint32_t n = 1; n <= kTunnels; ++n) {
            router.tem.Update(router.tem.Tunnels().at(P2pTunnel(n).key).Up(2, 1));
            if (n % kWindow == 0) router.Settle();
        }
        router.Settle();
        return size_t{2} * kTunnels;
    });
}

// GTPOAM alone, with a session for every tunnel and every egress OAM, each of which answers over a tunnel. As
// many tunnels again ask only for their OAM state, and lie between the others: the batch passes them over.
class TpOamRouter : public LiveRouter {
public:
    TpOamRouter() : LiveRouter(Bare{}) {
        StartAll();
        StartFaultAgent(tpOamAgent);
        for (uint32_t n = 1; n <= kTunnels; ++n) {
            Tunnel tunnel = P2pTunnel(n);
            tunnel.oam = OamSettings{.reqMode = kBfdSession, .serviceType = 0};
            tem.AskToAdd(tunnel);
            Tunnel watched = P2pTunnel(kTunnels + n);
            watched.oam = OamSettings{.reqMode = kBfdSubscription, .serviceType = 0};
            tem.AskToAdd(watched);
            tem.Update(EgressOam{
                .session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, static_cast<uint16_t>(n), 0x0b000000 + n),
                .oam = {.reqMode = kBfdSession, .backwardStId = n}});
            if (n % kWindow == 0) Settle();
        }
        Settle();
    }
};

// GTPOAM comes back empty and says so; every session goes again in one batch.
void TpOamBatch(benchmark::State& state) {
    TpOamRouter router;
    router.Measure(state, "us_per_object", [&] {
        router.RestartFaultAgent(router.tpOamAgent, false);
        router.Settle();
        return router.tpOamAgent.sessions.size();
    });
}

BENCHMARK(SmoothingRound)->Name("bfd_smoothing_round")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resubscription, bfd_agent, true)
    ->Name("bfd_agent_resubscription")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resubscription, tp_oam_agent, false)
    ->Name("tp_oam_agent_resubscription")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BlockedReplay)->Name("bfd_blocked_replay")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SlotMove)->Name("bfd_slot_move")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TpOamBatch)->Name("tp_oam_agent_batch")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
