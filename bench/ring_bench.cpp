// Protection rings at scale: 1,000 rings of 8 ready sink nodes each (32,000 ring LSPs) and one ring of 255,
// configured through the configuration peer's five views and brought into service; then an APS switch of the
// large ring, an engine's resync, the batch backup to a standby that joins, and a switchover. Only the time
// inside the component's entry points counts, per ring LSP. A run after which a ring LSP is missing or a peer
// disagrees is an error, not a figure.
#include "bench/measure.h"
#include "sim/router/router.h"
#include "tnq/wire/config.h"

namespace {

using namespace sim;

constexpr uint32_t kSmallRings = 1000;
constexpr uint8_t kSmallSinks = 8;
constexpr uint8_t kLargeSinks = 255;
constexpr uint32_t kInterfaces = 1000;
constexpr uint32_t kFirstIf = 100;
constexpr uint32_t kGroup = 3;
constexpr uint8_t kMapNodes = 6;
constexpr uint32_t kRingBandwidth = 10;
// Configure this many rings and let them settle.
constexpr uint32_t kWindow = 50;

Ipv4Addr AddressOf(uint32_t ifIndex) { return 0x0B000001 + ((ifIndex - kFirstIf) << 8); }
Ipv4Addr NextHopOf(uint32_t ifIndex) { return AddressOf(ifIndex) + 1; }

class RingRouter : public bench::CheckedRouter {
public:
    RingRouter() {
        StartAll();
        for (uint32_t i = 0; i < kInterfaces; ++i) {
            ifm.At(kFirstIf + i).groupId = kGroup;
            ifm.At(kFirstIf + i).address = AddressOf(kFirstIf + i);
        }
        StartIfm();
        JoinArpAgent(arpAgent, kGroup);
        StartRouteManagers();
        StartFei();
        for (uint32_t i = 0; i < kInterfaces; ++i) config.ChangeTeLink(kFirstIf + i, QOB_OP_ADD);
        Settle();
    }

    // The small rings first, then the large one, whose id is the last.
    void Configure() {
        for (uint32_t first = 1; first <= kSmallRings + 1; first += kWindow) {
            for (uint32_t ring = first; ring < first + kWindow && ring <= kSmallRings + 1; ++ring) ConfigureRing(ring);
            Settle();
        }
        ExpectInService("the rings' configuration");
    }

    void ExpectInService(const char* after) {
        const size_t sinks = size_t{kSmallRings} * kSmallSinks + kLargeSinks;
        Expect(engine.tables.rings.size() == kSmallRings + 1 && engine.tables.ringLsps.size() == sinks &&
                   engine.tables.ilms.size() == 4 * sinks,
               std::string("not every ring LSP is installed after ") + after + ": " +
                   std::to_string(engine.tables.ringLsps.size()) + " sink nodes, " +
                   std::to_string(engine.tables.ilms.size()) + " ILMs");
    }

    static size_t RingLsps() { return 4 * (size_t{kSmallRings} * kSmallSinks + kLargeSinks); }

    void SwitchLargeRing() {
        const uint64_t updates = engine.tables.ilms.updates;
        fei.Report(kLargeRing, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
        Settle();
        Expect(engine.tables.ilms.updates > updates, "the switch changed no ring LSP");
        ExpectInService("the APS switch");
    }

    void ResyncEngine() {
        const uint64_t passes = engine.counts.passes;
        engine.Restart();
        Advance(10s);
        Expect(engine.counts.passes > passes, "the engine was not resynchronised");
        ExpectInService("the engine's resync");
    }

    void JoinStandby() {
        StartStandby();
        Advance(10s);
        ExpectInService("the standby joined");
    }

    void TakeOver() {
        Switchover();
        Advance(1min);
        ExpectInService("the switchover");
    }

    // Each ring goes with its basic view: its ring LSPs at once, its bandwidth with them.
    void DeleteAll() {
        for (uint32_t first = 1; first <= kLargeRing; first += kWindow) {
            for (uint32_t ring = first; ring < first + kWindow && ring <= kLargeRing; ++ring) {
                config.ChangeRingBasic({.ringId = static_cast<uint16_t>(ring), .apsIndex = ring}, QOB_OP_DELETE);
            }
            Settle();
        }
        Expect(engine.tables.Empty() && labelAgent.Count() == 0, "a ring's table or label is left after the deletes");
    }

    void Measure(benchmark::State& state, const std::function<void()>& action, size_t objects = RingLsps()) {
        CheckedRouter::Measure(state, objects, action);
    }

    static constexpr size_t kLargeRingLsps = 4 * kLargeSinks;

private:
    static constexpr uint32_t kLargeRing = kSmallRings + 1;

    // Ring r leaves east and west by two interfaces of its own, as far as they go round.
    void ConfigureRing(uint32_t ringId) {
        const uint32_t eastIf = kFirstIf + (2 * ringId) % kInterfaces;
        const uint32_t westIf = eastIf + 1;
        config.ChangeRingBasic({.ringId = static_cast<uint16_t>(ringId),
                                .apsIndex = ringId,
                                .localNodeId = 1,
                                .eastOutIfIndex = eastIf,
                                .eastIp = NextHopOf(eastIf),
                                .westOutIfIndex = westIf,
                                .westIp = NextHopOf(westIf),
                                .protectMode = 1,
                                .ringBandwidth = kRingBandwidth,
                                .workingExp = 8,
                                .protectionExp = 8});
        std::vector<cfgi::RingMapHopRecord> hops;
        for (uint8_t node = 2; node <= kMapNodes; ++node) {
            hops.push_back({.ringId = static_cast<uint16_t>(ringId),
                            .hopIndex = node - 1u,
                            .nodeId = node,
                            .nodeLsrId = 0x0A0A0A00u + node});
        }
        config.ChangeRingMap({.ringId = static_cast<uint16_t>(ringId), .mapSwitch = 1, .localNodeId = 1}, hops);
        const uint32_t sinks = ringId == kLargeRing ? kLargeSinks : kSmallSinks;
        for (uint32_t sink = 1; sink <= sinks; ++sink) {
            cfgi::RingSinkNodeRecord record{.ringId = static_cast<uint16_t>(ringId),
                                            .sinkNodeId = static_cast<uint8_t>(sink)};
            for (uint32_t at = 0; at < record.labels.size(); ++at) record.labels[at] = LabelOf(ringId, sink, at);
            config.ChangeRingSinkNode(record);
        }
        for (uint32_t direction : {0, 1})
            config.ChangeRingOam({.ringId = static_cast<uint16_t>(ringId), .direction = direction});
    }

    // Each ring LSP has an in-label and an out-label of its own. The large ring comes last, so its sink nodes
    // number on from those of the small ones.
    static uint32_t LabelOf(uint32_t ringId, uint32_t sink, uint32_t at) {
        return 100 + ((ringId - 1) * kSmallSinks + sink - 1) * 8 + at;
    }
};

template <void (RingRouter::*kAction)()>
void OnInService(benchmark::State& state) {
    RingRouter router;
    router.Configure();
    router.Measure(state, [&] { (router.*kAction)(); });
}

// Only the large ring's LSPs change.
void SwitchLargeRing(benchmark::State& state) {
    RingRouter router;
    router.Configure();
    router.Measure(
        state, [&] { router.SwitchLargeRing(); }, RingRouter::kLargeRingLsps);
}

void TakeOver(benchmark::State& state) {
    RingRouter router;
    router.Configure();
    router.JoinStandby();
    router.Measure(state, [&] { router.TakeOver(); });
}

void BringUp(benchmark::State& state) {
    RingRouter router;
    router.Measure(state, [&] { router.Configure(); });
}

void Once(benchmark::internal::Benchmark* run) { run->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond); }

BENCHMARK(BringUp)->Name("rings/bring_up")->Apply(Once);
BENCHMARK(SwitchLargeRing)->Name("rings/aps_switch_of_large_ring")->Apply(Once);
BENCHMARK(OnInService<&RingRouter::ResyncEngine>)->Name("rings/engine_resync")->Apply(Once);
BENCHMARK(OnInService<&RingRouter::JoinStandby>)->Name("rings/batch_backup")->Apply(Once);
BENCHMARK(TakeOver)->Name("rings/switchover")->Apply(Once);
BENCHMARK(OnInService<&RingRouter::DeleteAll>)->Name("rings/delete")->Apply(Once);

}  // namespace
