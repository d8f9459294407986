// The label agent's answers taken while the master runs out of memory. Whatever the component cannot do with
// a grant, the label ends either with an object that the component lists when the agent verifies the pool, or
// back with the agent: nothing else would ever return it.
//
// A download or an answer that finds no memory is not sent again by the master. The peers make up for it on
// their own: an engine's verification sends it its tables again, RSVP asks again what went unanswered, and TEM
// hears of a stick label in its smoothing. A release that finds no memory goes to the agent before the next
// label request or release, unless the agent has smoothed the pool meanwhile.
#include "sim/agreement/agreement.h"
#include "tests/support/router_test.h"
#include "tnq/wire/config.h"

using namespace sim;
using testing::IsEmpty;

namespace {

const Link kAnswers{.from = kLabelAgentPid, .type = ENUM_MSG_ZOBANI_APPLY_RESOURCE};

constexpr uint32_t kInIf = 11;
constexpr uint32_t kOutIf = 12;
constexpr Ipv4Addr kNextHop = 0x0A000C02;
constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute
constexpr uint32_t kBindingSid = 20'000;
constexpr uint32_t kPlspId = 7;
constexpr uint32_t kGroup = 3;
constexpr uint16_t kRing = 1;

// What the component lists of the pool when the agent verifies it, and what the agent holds in it.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> ListedAndHeld(Router& router, LabelPool pool) {
    router.labelAgent.Verify(pool);
    router.Settle();
    std::vector<uint32_t> listed = router.labelAgent.verified;
    std::ranges::sort(listed);
    std::vector<uint32_t> held;
    for (const auto& [label, grant] : router.labelAgent.Grants()) {
        if (grant.first == pool) held.push_back(label);
    }
    return {listed, held};
}

// What the peers do of their own that makes up for a message which the master could not queue.
using CatchUp = void (*)(Router&, const std::function<void(Router&)>& ask);

void EnginesVerify(Router& router, const std::function<void(Router&)>&) {
    for (ForwardingEngine* engine : router.Engines()) engine->Verify();
    router.Settle();
}

// RSVP's request that went unanswered is made again as it was first.
void RsvpAsksAgain(Router& router, const std::function<void(Router&)>& ask) {
    EnginesVerify(router, ask);
    if (router.rsvp.Unanswered() != 0) ask(router);
    router.Settle();
}

void TemSmooths(Router& router, const std::function<void(Router&)>& ask) {
    EnginesVerify(router, ask);
    router.RestartClient(router.tem);
}

struct Case {
    const char* name;
    std::function<void(Router&)> start;
    // Draws the answers, which the bus holds until it has settled.
    std::function<void(Router&)> ask;
    size_t held;  // how many more labels the agent holds in the end when no allocation fails
    // Then the peers all agree. None where the fixture leaves what they hold to be judged otherwise: a P2MP LSP
    // without its leaves, and a ring without its other nodes.
    CatchUp catchUp = nullptr;
};

// Fails the n-th allocation of the master, and the failures - 1 after it, while it takes the k-th answer that
// `ask` draws from the agent, for each n until the answer is taken without a failure, and each k.
void FailEachAllocationOfEachAnswer(const Case& c, bool standby, uint64_t failures) {
    for (size_t k = 1;; ++k) {
        for (uint64_t n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << c.name << (standby ? ", with a standby" : "") << ": answer " << k
                                            << ", allocation " << n << ", failing " << failures);
            Router router;
            c.start(router);
            if (standby) router.StartStandby();
            const size_t before = router.labelAgent.Count();
            router.bus.Hold(kAnswers);
            c.ask(router);
            router.Settle();

            zok::Memory& memory = router.Master().Platform().memory;
            const uint64_t failedBefore = memory.FailedAllocations();
            size_t answers = 0;
            router.bus.observers.push_back([&](const Envelope& message) {
                if (kAnswers.Carries(message) && ++answers == k) memory.FailAllocation(n, {}, failures);
            });
            router.bus.Resume(kAnswers);
            while (answers < k && router.bus.Step()) {
            }
            if (answers < k) {
                ASSERT_GT(k, 1U) << "no answer";
                EXPECT_THAT(router.ShutDown(), IsEmpty());
                return;
            }
            // Only what the answer's own call allocates fails.
            const bool struck = memory.FailedAllocations() > failedBefore;
            memory.CancelFailure();
            router.Advance(30s);

            for (const LabelPool pool : {LabelPool::Dynamic, LabelPool::Static}) {
                const auto [listed, held] = ListedAndHeld(router, pool);
                EXPECT_EQ(listed, held) << "listed by the component and held by the agent, pool " << Raw(pool);
            }
            if (c.catchUp) {
                c.catchUp(router, c.ask);
                router.Advance(30s);
                EXPECT_THAT(Disagreements(router), IsEmpty());
            }
            if (!struck) {
                EXPECT_EQ(router.labelAgent.Count(), before + c.held);
                EXPECT_THAT(router.ShutDown(), IsEmpty());
                break;
            }
            ASSERT_THAT(router.ShutDown(), IsEmpty());
        }
    }
}

void StartWithTeLinks(Router& router) {
    router.StartAll();
    router.StartIfm();
    router.config.ChangeTeLink(kInIf, QOB_OP_ADD);
    router.config.ChangeTeLink(kOutIf, QOB_OP_ADD);
    router.config.ChangeMplsDefault({kDownloadXcType, 1});
    router.Settle();
}

cfgi::StaticCrLspRecord StaticTransit() {
    return {.lspNameIndex = 7,
            .lsrRole = 2,
            .inIfIndex = kInIf,
            .outIfIndex = kOutIf,
            .nextHop = kNextHop,
            .bandwidth = 100,
            .inLabel = 1003,
            .outLabel = 1002};
}

// Ring 1 of three nodes over the two TE links, this router node 1 and a sink node 3.
void StartWithRing(Router& router) {
    for (uint32_t ifIndex : {kInIf, kOutIf}) {
        router.ifm.At(ifIndex).groupId = kGroup;
        router.ifm.At(ifIndex).address = 0x0A000001 + (ifIndex << 8);
    }
    StartWithTeLinks(router);
    router.JoinArpAgent(router.arpAgent, kGroup);
    router.StartRouteManagers();
    router.config.ChangeRingBasic({.ringId = kRing,
                                   .apsIndex = 1,
                                   .localNodeId = 1,
                                   .eastOutIfIndex = kOutIf,
                                   .eastIp = kNextHop,
                                   .westOutIfIndex = kInIf,
                                   .westIp = kNextHop - 0x100,
                                   .protectMode = 1,
                                   .ringBandwidth = 1000,
                                   .workingExp = 8,
                                   .protectionExp = 8});
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= 3; ++node) {
        hops.push_back({.ringId = kRing, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
    }
    router.config.ChangeRingMap({.ringId = kRing, .mapSwitch = 1, .localNodeId = 1}, hops);
    cfgi::RingSinkNodeRecord sink{.ringId = kRing, .sinkNodeId = 3};
    for (uint32_t at = 0; at < sink.labels.size(); ++at) sink.labels[at] = 4030 + at;
    router.config.ChangeRingSinkNode(sink);
    router.Settle();
}

// It enters the ring at sink node 3 and holds a backup label there.
cfgi::StaticCrLspRecord EnteringTheRing() {
    cfgi::StaticCrLspRecord lsp = StaticTransit();
    lsp.inLabel = 6000;
    lsp.outLabel = 6001;
    lsp.enterRingId = kRing;
    lsp.enterRingDirect = 1;
    lsp.enterSinkNodeId = 3;
    lsp.backupLabel = 6500;
    return lsp;
}

Tunnel SrTeTunnel() {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
    tunnel.moreTlvs = Compose([](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_TNL_BINDINGSID_INFO, tnqi::BindingSidInfo{kBindingSid, kBindingSid + 1});
    });
    return tunnel;
}

void Start(Router& router) { router.StartAll(); }

void AskForTransit(Router& router) { router.rsvp.AskToConnect(Transit()); }
void AskForP2mp(Router& router) { router.rsvp.AskToConnect(std::vector{P2mpBranch(1, 1), P2mpBranch(1, 2)}); }
void AskForStatic(Router& router) { router.config.ChangeStaticCrLsp(StaticTransit()); }
void AskForRing(Router& router) { router.config.ChangeStaticCrLsp(EnteringTheRing()); }
void AskForBindingSid(Router& router) { router.tem.AskToAdd(SrTeTunnel()); }
void AskForStickLabel(Router& router) { router.tem.AddStickLabel({.plspId = kPlspId, .labels = {100, 200}}); }

// The answer comes once its asker has gone.
std::function<void(Router&)> ThenGo(void (&ask)(Router&), std::function<void(Router&)> go) {
    return [&ask, go](Router& router) {
        ask(router);
        router.Settle();
        go(router);
    };
}

// Each answer comes twice.
std::function<void(Router&)> Doubling(void (&start)(Router&)) {
    return [&start](Router& router) {
        start(router);
        router.bus.Duplicate(kAnswers, SIZE_MAX);
    };
}

TEST(LabelAnswersWithoutMemory, EachGrantEndsWithAnObjectOrBackWithTheAgent) {
    const Case cases[] = {
        {"transit LSP", Start, AskForTransit, 1, RsvpAsksAgain},
        {"P2MP LSP", Start, AskForP2mp, 1},
        {"static LSP", StartWithTeLinks, AskForStatic, 1, EnginesVerify},
        {"static LSP entering a ring", StartWithRing, AskForRing, 2},
        {"binding SID", Start, AskForBindingSid, 1, EnginesVerify},
        {"stick label", Start, AskForStickLabel, 1, TemSmooths},

        {"transit LSP gone", Start, ThenGo(AskForTransit, [](Router& r) { r.rsvp.Release(Transit()); }), 0,
         EnginesVerify},
        {"static LSP gone", StartWithTeLinks,
         ThenGo(AskForStatic, [](Router& r) { r.config.ChangeStaticCrLsp(StaticTransit(), QOB_OP_DELETE); }), 0,
         EnginesVerify},
        {"static LSP entering a ring gone", StartWithRing,
         ThenGo(AskForRing, [](Router& r) { r.config.ChangeStaticCrLsp(EnteringTheRing(), QOB_OP_DELETE); }), 0},
        {"binding SID gone", Start, ThenGo(AskForBindingSid, [](Router& r) { r.tem.Delete(SrTeTunnel()); }), 0,
         EnginesVerify},
        {"stick label gone", Start, ThenGo(AskForStickLabel, [](Router& r) { r.tem.DeleteStickLabel(kPlspId, true); }),
         0, EnginesVerify},

        {"transit LSP answered twice", Doubling(Start), AskForTransit, 1, RsvpAsksAgain},
        {"static LSP entering a ring answered twice", Doubling(StartWithRing), AskForRing, 2},
        {"binding SID answered twice", Doubling(Start), AskForBindingSid, 1, EnginesVerify},
        {"stick label answered twice", Doubling(Start), AskForStickLabel, 1, TemSmooths},
    };
    for (const Case& c : cases) {
        // One failure, and two in a row as when memory stays short.
        for (const uint64_t failures : {1, 2}) {
            for (const bool standby : {false, true}) FailEachAllocationOfEachAnswer(c, standby, failures);
        }
    }
}

struct Release {
    const char* name;
    std::function<void(Router&)> start;
    std::function<void(Router&)> ask;
    std::function<void(Router&)> release;
};

// Fails the n-th allocation of the master from the release on, and the failures - 1 after it, for each n until
// the release is through without a failure. With a standby the label goes once the standby has answered, and
// the failures begin there. Then another LSP asks for a label, after the agent has smoothed its pools or not.
void FailEachAllocationOfARelease(const Release& c, bool standby, uint64_t failures, bool smoothed) {
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << c.name << (standby ? ", with a standby" : "") << ": allocation " << n
                                        << ", failing " << failures << (smoothed ? ", smoothed" : ""));
        Router router;
        c.start(router);
        if (standby) router.StartStandby();
        c.ask(router);
        router.Settle();

        zok::Memory& memory = router.Master().Platform().memory;
        const uint64_t failedBefore = memory.FailedAllocations();
        if (standby) {
            const Link answers{.from = router.Standby().id, .to = router.Master().id};
            router.bus.Hold(answers);
            c.release(router);
            router.Settle();
            router.bus.observers.push_back(
                [&memory, n, failures, answers, answered = false](const Envelope& message) mutable {
                    if (answers.Carries(message) && !std::exchange(answered, true)) {
                        memory.FailAllocation(n, {}, failures);
                    }
                });
            router.bus.Resume(answers);
        } else {
            memory.FailAllocation(n, {}, failures);
            c.release(router);
        }
        router.Settle();
        const bool struck = memory.FailedAllocations() > failedBefore;
        memory.CancelFailure();
        router.Advance(30s);

        if (smoothed) {
            router.labelAgent.RequestSmoothing();
            router.Settle();
        }
        router.rsvp.Connect(Transit(2));
        router.Settle();
        for (const LabelPool pool : {LabelPool::Dynamic, LabelPool::Static}) {
            const auto [listed, held] = ListedAndHeld(router, pool);
            EXPECT_EQ(listed, held) << "listed by the component and held by the agent, pool " << Raw(pool);
        }
        EXPECT_EQ(router.labelAgent.strayFrees, 0U);
        ASSERT_THAT(router.ShutDown(), IsEmpty());
        if (!struck) break;
    }
}

TEST(LabelReleasesWithoutMemory, ALabelWhoseReleaseFoundNoMemoryGoesBackWithTheNextMessage) {
    const Release cases[] = {
        {"transit LSP", Start, AskForTransit, [](Router& r) { r.rsvp.Release(Transit()); }},
        {"static LSP", StartWithTeLinks, AskForStatic,
         [](Router& r) { r.config.ChangeStaticCrLsp(StaticTransit(), QOB_OP_DELETE); }},
        {"binding SID", Start, AskForBindingSid, [](Router& r) { r.tem.Delete(SrTeTunnel()); }},
        {"stick label", Start, AskForStickLabel, [](Router& r) { r.tem.DeleteStickLabel(kPlspId, true); }},
    };
    for (const Release& c : cases) {
        for (const uint64_t failures : {1, 2}) {
            for (const bool standby : {false, true}) {
                for (const bool smoothed : {false, true}) FailEachAllocationOfARelease(c, standby, failures, smoothed);
            }
        }
    }
}

}  // namespace
