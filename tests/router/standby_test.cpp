// The hot standby from outside. Nothing shows what a standby holds until it takes over, so most of these
// stories end with the master's death, and ask the peers whether they have noticed anything.
#include "sim/agreement/agreement.h"
#include "tests/support/component_test.h"
#include "tests/support/router_test.h"
#include "tnq/wire/tnqhai.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint32_t kLastLowerIndex = 1'000'000;

class StandbyTest : public WorkingRouterTest {
protected:
    StandbyTest() {
        bus.observers.push_back([this](const Envelope& message) {
            if (message.interface == Interface::Tnqhai) backupMessages.push_back(message);
        });
        bus.stepLimit = 200'000;
    }

    // Tunnels that are up over an ingress LSP, and as many transit and egress LSPs, numbered from `first`.
    void Populate(uint32_t count, uint32_t first = 1) {
        std::vector<Tunnel> tunnels;
        for (uint32_t n = first; n < first + count; ++n) tem.AskToAdd(P2pTunnel(n));
        for (auto* build : {Ingress, Transit, Egress}) rsvp.AskToConnect(Many(build, count, first));
        Settle();
        for (uint32_t n = first; n < first + count; ++n) tunnels.push_back(tem.Tunnels().at(P2pTunnel(n).key).Up());
        tem.Update(tunnels);
        Settle();
        ASSERT_EQ(rsvp.Unanswered() + tem.Unanswered(), 0U);
    }

    Link ToStandby(std::optional<uint8_t> type = {}) {
        return {.to = Standby().id, .interface = Interface::Tnqhai, .type = type};
    }

    size_t Requests(TNQHAI_MSG_TYPE_E type) const {
        return std::ranges::count_if(backupMessages,
                                     [&](const Envelope& m) { return m.Type() == type && !m.IsAnswer(); });
    }
    size_t ReadyReports() const { return haAgent.Results(MSG_HA_BACKUP_READY).size(); }

    // Every way in which a peer can lose something or be asked for something anew.
    std::map<std::string, uint64_t> Disturbances() const {
        std::map<std::string, uint64_t> seen = {
            {"labels granted", labelAgent.grants},
            {"labels freed", labelAgent.frees},
            {"labels aged", labelAgent.aged},
            {"reservations", resm.counts.reservations},
            {"bandwidth releases", resm.counts.releases},
            {"reservations swept", resm.counts.swept},
            {"tunnels withdrawn", tunnelAgent.counts.deletes},
            {"tunnels swept", tunnelAgent.counts.swept},
            {"errors to clients", rsvp.errors.size() + tem.errors.size()},
        };
        for (const ForwardingEngine* each : {&engine, &secondEngine}) {
            const ForwardingTables& tables = each->tables;
            seen[each->name + " deletes"] = tables.Deletes() + each->counts.quickDeletes;
            seen[each->name + " swept"] =
                tables.tunnels.swept + tables.ilms.swept + tables.nhlfes.swept + tables.xcAttrs.swept;
        }
        return seen;
    }

    // Long enough for the aging after a smoothing, and for the waits that a promotion starts.
    void LetEverythingFinish() { Advance(130s); }

    // Every peer is smoothed by the new master, and ends with just what it had.
    void ExpectSeamless(void (Router::*changeOver)()) {
        Settle();
        const ForwardingTables tables = engine.tables;
        const auto disturbances = Disturbances();
        const auto smoothings = [&] {
            return std::array<uint64_t, 7>{engine.counts.passes, secondEngine.counts.passes, labelAgent.smoothings,
                                           resm.counts.passes,   tunnelAgent.counts.passes,  tem.smoothings,
                                           rsvp.smoothings};
        };
        const auto before = smoothings();

        (this->*changeOver)();
        LetEverythingFinish();

        for (size_t peer = 0; peer < before.size(); ++peer) EXPECT_GT(smoothings()[peer], before[peer]) << peer;
        EXPECT_EQ(Disturbances(), disturbances);
        EXPECT_TRUE(engine.tables == tables);
        EXPECT_TRUE(secondEngine.tables == tables);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
        EXPECT_TRUE(engine.IsInStep() && resm.IsInStep() && tunnelAgent.IsInStep() && !labelAgent.IsSmoothing());
    }

    // Whether a new tunnel and its LSP get all their indexes from the upper half. Mixing the halves fails.
    bool AllocatesFromUpperHalf(uint32_t n) {
        const Tunnel tunnel = tem.Add(P2pTunnel(n));
        const Lsp lsp = rsvp.Connect(Transit(n));
        const bool upper = tunnel.ftId > kLastLowerIndex;
        const auto ilms = engine.tables.IlmsOfLabel(lsp.inLabel);
        EXPECT_EQ(ilms.size(), 1U);
        for (const fesi::Ilm& ilm : ilms) {
            EXPECT_EQ(ilm.lspXcIndex > kLastLowerIndex, upper);
            EXPECT_EQ(engine.tables.NhlfesOfXc(ilm.lspXcIndex).at(0).nhlfeId > kLastLowerIndex, upper);
        }
        return upper;
    }

    // The clients give up all that they have, and nothing may be left anywhere.
    void ExpectCleanRelease() {
        std::vector<Tunnel> tunnels;
        std::vector<Lsp> lsps;
        for (const auto& [key, tunnel] : tem.Tunnels()) tunnels.push_back(tunnel);
        for (const auto& [id, lsp] : rsvp.Lsps()) lsps.push_back(lsp);
        tem.Delete(tunnels);
        rsvp.Release(lsps);
        Advance(10s);
        EXPECT_TRUE(engine.tables.Empty());
        EXPECT_EQ(labelAgent.Count(), 0U);
        EXPECT_EQ(labelAgent.strayFrees + labelAgent.wrongVersions, 0U);
        EXPECT_EQ(resm.Reservations().size(), 0U);
        EXPECT_EQ(tunnelAgent.Tunnels().size(), 0U);
    }

    // Tells the master of a standby, and runs nothing.
    void AnnounceStandby() {
        ASSERT_EQ(Standby().Construct(), 0);
        ASSERT_EQ(haAgent.StartWork(Standby(), Role::Standby), 0);
        bus.Post(haAgent.Encode(Master().id, MSG_HA_NEW_BACKUP, {Standby().id, 0}));
    }

    // Releases the LSP and holds the standby's answers once `passed` of them have come, so that the release of
    // its out-segment waits for the standby until they are resumed.
    Link ReleaseHoldingTheStandbysAnswers(const Lsp& lsp, size_t passed) {
        const Link standbyAnswers = {.from = Standby().id, .interface = Interface::Tnqhai};
        size_t answers = 0;
        bus.observers.push_back([&](const Envelope& message) {
            if (standbyAnswers.Carries(message) && message.IsAnswer()) ++answers;
        });
        if (passed == 0) bus.Hold(standbyAnswers);
        rsvp.Release(lsp);
        while (answers < passed && bus.Step()) {
        }
        EXPECT_EQ(answers, passed);
        bus.Hold(standbyAnswers);
        Settle();
        bus.observers.pop_back();
        return standbyAnswers;
    }

    std::vector<Envelope> backupMessages;
};

// ---- Taking over ----

TEST_F(StandbyTest, JoinsABusyMasterAndTakesOverUnnoticed) {
    constexpr uint32_t kCount = 2000;
    Populate(kCount);
    AnnounceStandby();

    // Objects come and go on both sides of the batch's cursor.
    Random random(1);
    uint32_t rounds = 0;
    for (; ReadyReports() == 0; ++rounds) {
        ASSERT_LT(rounds, kCount);
        const uint32_t old = 1 + rounds * 619 % kCount;
        const uint32_t fresh = kCount + 1 + rounds;
        tem.Delete(P2pTunnel(old));
        for (auto* build : {Ingress, Transit, Egress}) {
            rsvp.Release(rsvp.Current(build(old, 1)));
            rsvp.AskToConnect(build(fresh, 1));
        }
        tem.AskToAdd(P2pTunnel(fresh));
        for (uint32_t steps = 10 + random.Below(40); steps > 0; --steps) bus.Step();
    }
    const auto isBatch = [](const Envelope& m) { return m.Type() == MSG_TNQHAI_BATCH_UPDATE; };
    const auto firstBatch = std::ranges::find_if(backupMessages, isBatch);
    const auto afterLastBatch = std::find_if(backupMessages.rbegin(), backupMessages.rend(), isBatch).base();
    for (uint8_t type : {MSG_TNQHAI_REAL_UPDATE, MSG_TNQHAI_REAL_UPDATE_SYNC}) {
        EXPECT_TRUE(std::any_of(firstBatch, afterLastBatch, [&](const Envelope& m) { return m.Type() == type; }));
    }
    Settle();
    EXPECT_EQ(Requests(MSG_TNQHAI_BATCH_UPDATE_START), 1U);
    ASSERT_EQ(labelAgent.Count(), 2 * kCount);

    ExpectSeamless(&Router::Failover);
    EXPECT_TRUE(AllocatesFromUpperHalf(9000));
    ExpectCleanRelease();
}

TEST_F(StandbyTest, TakesOverAgainAndAgain) {
    Populate(700);
    for (uint32_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        StartStandby();
        EXPECT_EQ(ReadyReports(), round);
        Populate(50, round * 1000);
        ExpectSeamless(&Router::Failover);
        EXPECT_EQ(AllocatesFromUpperHalf(9000 + round), round % 2 == 1);
    }
    ExpectCleanRelease();
}

TEST_F(StandbyTest, ADemotedMasterComesBackAsTheStandby) {
    Populate(700);
    StartStandby();
    for (uint32_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Populate(50, round * 1000);
        ExpectSeamless(&Router::Switchover);
        EXPECT_EQ(ReadyReports(), round + 1);
        EXPECT_EQ(AllocatesFromUpperHalf(9000 + round), round % 2 == 1);
    }
    ExpectSeamless(&Router::Failover);
    ExpectCleanRelease();
}

TEST_F(StandbyTest, ADemotedBoardChangesHalvesForAMasterThatHasItsOwn) {
    StartStandby();
    ExpectSeamless(&Router::Failover);
    Populate(20);
    ASSERT_TRUE(AllocatesFromUpperHalf(9000));

    // A board that is promoted without ever having had a batch takes the upper half too.
    ASSERT_EQ(Standby().Construct(), 0);
    ASSERT_EQ(haAgent.StartWork(Standby(), Role::Standby), 0);
    const Tunnel tunnel = tem.Tunnels().begin()->second;
    while (!rsvp.Lsps().empty()) rsvp.Forget(Lsp(rsvp.Lsps().begin()->second));
    while (!tem.Tunnels().empty()) tem.Forget(Tunnel(tem.Tunnels().begin()->second));
    Switchover();
    LetEverythingFinish();
    Populate(20);
    ASSERT_GT(tem.Tunnels().at(tunnel.key).ftId, kLastLowerIndex);

    ExpectSeamless(&Router::Failover);
    EXPECT_FALSE(AllocatesFromUpperHalf(9001));
    ExpectCleanRelease();
}

TEST_F(StandbyTest, WhatTheClientsDoNotConfirmGoes) {
    Populate(5);
    StartStandby();
    const Lsp transit = rsvp.Current(Transit(2));
    const Tunnel tunnel = tem.Tunnels().at(P2pTunnel(3).key);
    rsvp.Forget(transit);
    rsvp.Forget(Ingress(3));
    tem.Forget(tunnel);

    Failover();
    LetEverythingFinish();
    EXPECT_FALSE(labelAgent.Holds(transit.inLabel));
    EXPECT_FALSE(resm.Holds(transit) || resm.Holds(Ingress(3)));
    EXPECT_FALSE(tunnelAgent.Knows(tunnel));
    EXPECT_EQ(engine.tables.ForwardLabel(transit.inLabel), Forwarding::Dropped());
    EXPECT_EQ(engine.tables.tunnels.size(), 4U);
    EXPECT_EQ(labelAgent.Count(), 9U);
    EXPECT_EQ(resm.Reservations().size(), 8U);
}

TEST_F(StandbyTest, KeepsProtectionAndLaterChanges) {
    StartStandby();
    Populate(4);
    const Tunnel bypass = tem.Tunnels().at(P2pTunnel(1).key);
    const Lsp bound = rsvp.Current(Transit(1));
    const Lsp switched = rsvp.Current(Transit(2));
    rsvp.Bind(bound, bypass, 777);
    rsvp.Bind(switched, bypass, 778);
    rsvp.Switch(switched);
    Lsp changed = rsvp.Current(Transit(3));
    changed.mtu = 1400;
    rsvp.Update(changed);
    tem.Update(tem.Tunnels().at(P2pTunnel(4).key).Down());
    Settle();
    const ForwardingTables tables = engine.tables;
    const auto disturbances = Disturbances();

    Failover();
    LetEverythingFinish();
    EXPECT_TRUE(engine.tables == tables);
    EXPECT_TRUE(resm.Holds(bound));
    EXPECT_FALSE(resm.Holds(switched));
    // An LSP that is re-sent as switched may give up its bandwidth once more.
    auto now = Disturbances();
    now["bandwidth releases"] = disturbances.at("bandwidth releases");
    EXPECT_EQ(now, disturbances);

    rsvp.Switch(bound);
    Settle();
    EXPECT_EQ(engine.tables.ForwardLabel(bound.inLabel).labels.back(), 777U);
    ExpectCleanRelease();
}

// An unbind that comes while the release of its out-segment waits for the standby's last answer must not give the
// standby the out-segment back: the new master would age it and tell the client that its LSP went down.
TEST_F(StandbyTest, AnUnbindDuringTheReleaseOfItsOutSegmentLeavesNoneOnTheStandby) {
    StartStandby();
    Populate(1);
    const Tunnel bypass = tem.Tunnels().at(P2pTunnel(1).key);
    const Lsp lsp = rsvp.Current(Transit(1));
    rsvp.Bind(lsp, bypass, 777);
    Settle();

    // The release of the bandwidth is answered; that of the segment itself is held.
    const Link standbyAnswers = {.from = Standby().id, .interface = Interface::Tnqhai};
    size_t answers = 0;
    bus.observers.push_back([&](const Envelope& message) {
        if (standbyAnswers.Carries(message) && message.IsAnswer()) ++answers;
    });
    rsvp.Release(lsp, RsvpClient::Part::OutSegment);
    while (answers == 0 && bus.Step()) {
    }
    ASSERT_EQ(answers, 1U);
    bus.Hold(standbyAnswers);
    Settle();
    rsvp.Unbind(lsp);
    Settle();
    bus.Resume(standbyAnswers);
    Settle();
    bus.observers.pop_back();
    const ForwardingTables tables = engine.tables;
    ASSERT_EQ(tables.IlmsOfLabel(lsp.inLabel).size(), 1U);
    const auto disturbances = Disturbances();

    Switchover();
    LetEverythingFinish();
    EXPECT_EQ(Disturbances(), disturbances);
    EXPECT_TRUE(engine.tables == tables);
}

// A change of the tunnel's entropy-label capability that comes while the release of its LSP waits for the standby's
// last answer must not give the standby the LSP back.
TEST_F(StandbyTest, AnEntropyLabelChangeDuringTheReleaseOfItsLspLeavesNoneOnTheStandby) {
    StartStandby();
    tem.Add(P2pTunnel(1));
    Lsp ingress = Ingress(1);
    ingress.attributeFlags = TNQ_ATTRIBUTE_ENTROPY_LABEL;
    const Lsp lsp = rsvp.Connect(ingress);
    tem.Update(tem.Tunnels().at(P2pTunnel(1).key).Up(lsp.key.lspId));
    Settle();

    // The release of the bandwidth is answered; that of the segment itself is held.
    const Link standbyAnswers = ReleaseHoldingTheStandbysAnswers(lsp, 1);
    Tunnel tunnel = tem.Tunnels().at(P2pTunnel(1).key);
    tunnel.attributeFlags ^= TNQ_ATTRIBUTE_ENTROPY_LABEL;
    tem.Update(tunnel);
    Settle();
    bus.Resume(standbyAnswers);
    Settle();
    tem.Update(tem.Tunnels().at(P2pTunnel(1).key).Down());
    Settle();
    const ForwardingTables tables = engine.tables;
    const auto disturbances = Disturbances();

    Switchover();
    LetEverythingFinish();
    EXPECT_EQ(Disturbances(), disturbances);
    EXPECT_TRUE(engine.tables == tables);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The delayed download of a switch to the bypass, when it comes while the release of its LSP waits for the standby's
// last answer, must not give the standby the LSP back.
TEST_F(StandbyTest, ADelayedSwitchDuringTheReleaseOfItsLspLeavesNoneOnTheStandby) {
    StartStandby();
    ASSERT_TRUE(config.ChangeTeSite({.loopbackClTime = 1, .FrrSwitchDelayTime = 500}));
    const Tunnel bypass = tem.Add(P2pTunnel(2));
    tem.Update(bypass.Up(rsvp.Connect(Ingress(2)).key.lspId));
    tem.Add(P2pTunnel(1));
    const Lsp lsp = rsvp.Connect(Ingress(1, 1));
    const Lsp secondary = rsvp.Connect(Ingress(1, 2));
    tem.Update(tem.Tunnels().at(P2pTunnel(1).key).Up(lsp.key.lspId, secondary.key.lspId));
    rsvp.Bind(lsp, bypass, 777);
    Settle();
    rsvp.Switch(lsp);
    Settle();

    const Link standbyAnswers = ReleaseHoldingTheStandbysAnswers(lsp, 0);
    Advance(1s);
    bus.Resume(standbyAnswers);
    Settle();
    tem.Update(tem.Tunnels().at(P2pTunnel(1).key).Up(secondary.key.lspId));
    Settle();
    const ForwardingTables tables = engine.tables;
    const auto disturbances = Disturbances();

    Switchover();
    LetEverythingFinish();
    EXPECT_EQ(Disturbances(), disturbances);
    EXPECT_TRUE(engine.tables == tables);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// An LSP without bandwidth whose cross-connects share one reservation gives up a path without releasing the
// bandwidth. A new path that asks for bandwidth while the old one's release waits for the standby's answer must not
// give the standby the old path back.
TEST_F(StandbyTest, BandwidthForANewPathDuringTheReleaseOfAnOldOneLeavesItOffTheStandby) {
    StartStandby();
    Lsp zero = Transit(1);
    zero.bandwidth = 0;
    Lsp sibling = zero;
    sibling.key.ipv4.rsvpXcIndex = 1;
    const Lsp lsp = rsvp.Connect(zero);
    rsvp.Connect(sibling);
    Settle();

    const Link standbyAnswers = {.from = Standby().id, .interface = Interface::Tnqhai};
    bus.Hold(standbyAnswers);
    rsvp.Release(lsp, RsvpClient::Part::OutSegment);
    Settle();
    ASSERT_EQ(resm.counts.releases, 0U);
    Lsp moved = rsvp.Current(lsp);
    moved.role = NodeRole::Transit;
    moved.outIfIndex += 100;
    moved.nextHop += 1;
    moved.bandwidth = 1000;
    ASSERT_EQ(rsvp.Connect(moved).code, AnswerCode::Success);
    bus.Resume(standbyAnswers);
    Settle();
    const ForwardingTables tables = engine.tables;
    const auto disturbances = Disturbances();

    Switchover();
    LetEverythingFinish();
    EXPECT_EQ(Disturbances(), disturbances);
    EXPECT_TRUE(engine.tables == tables);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(StandbyTest, KeepsBothInSegmentsOfARerouteUpstream) {
    StartStandby();
    Lsp rerouted = rsvp.Connect(Transit());
    ++rerouted.prevHop;
    ++rerouted.inIfIndex;
    rerouted.inLabel = TNQ_INVALID_LABEL;
    ASSERT_EQ(rsvp.Connect(rerouted).code, AnswerCode::Success);
    ASSERT_EQ(labelAgent.Count(), 2U);
    ExpectSeamless(&Router::Failover);
    ExpectCleanRelease();
}

// ---- Releases wait ----

TEST_F(StandbyTest, ALabelIsFreedOnceTheStandbyHasAnswered) {
    StartStandby();
    const Lsp lsp = rsvp.Connect(Transit());
    bus.Hold(ToStandby());
    rsvp.Release(lsp);
    Advance(1h);
    EXPECT_TRUE(labelAgent.Holds(lsp.inLabel));
    EXPECT_EQ(engine.tables.Deletes(), 0U);

    // All the resends arrive, and each is answered.
    bus.Resume(ToStandby());
    Advance(1min);
    EXPECT_EQ(labelAgent.frees, 1U);
    EXPECT_EQ(resm.counts.releases, 1U);
    EXPECT_TRUE(engine.tables.Empty());
    ExpectSeamless(&Router::Failover);
}

TEST_F(StandbyTest, LabelsAreFreedOnceTheStandbyHasGone) {
    Populate(600);
    StartStandby();
    bus.Hold(ToStandby());
    rsvp.Release(rsvp.Current(Ingress(1)), RsvpClient::Part::Bandwidth);
    std::vector<Lsp> released;
    for (const Lsp& lsp : Many(Transit, 599, 2)) released.push_back(rsvp.Current(lsp));
    rsvp.Release(released);
    Advance(1min);
    EXPECT_EQ(labelAgent.frees, 0U);

    LoseStandby();
    Advance(1min);
    EXPECT_EQ(labelAgent.frees, 599U);
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_EQ(resm.counts.releases, 600U);
    EXPECT_EQ(engine.tables.ilms.size(), 601U);

    // From now on nothing waits.
    rsvp.Release(rsvp.Current(Transit(1)));
    Settle();
    EXPECT_EQ(labelAgent.frees, 600U);
}

TEST_F(StandbyTest, AReleaseSurvivesTheLossOfItsAnswer) {
    StartStandby();
    const Lsp lsp = rsvp.Connect(Egress());
    bus.Drop({.from = Standby().id, .interface = Interface::Tnqhai, .type = MSG_TNQHAI_REAL_UPDATE_SYNC});
    rsvp.Release(lsp);
    Settle();
    EXPECT_EQ(labelAgent.frees, 0U);
    Advance(1min);
    EXPECT_EQ(labelAgent.frees, 1U);
}

// ---- Losses ----

TEST_F(StandbyTest, ALostUpdateIsMadeUpFor) {
    Populate(100);
    StartStandby();
    bus.Drop(ToStandby(MSG_TNQHAI_REAL_UPDATE));
    Populate(10, 500);
    EXPECT_EQ(Requests(MSG_TNQHAI_VERIFICATION_REQUEST), 1U);
    EXPECT_EQ(ReadyReports(), 1U);
    ExpectSeamless(&Router::Failover);
}

TEST_F(StandbyTest, TheLossOfTheLastUpdateShowsAtTheKeepalive) {
    StartStandby();
    bus.Drop(ToStandby(MSG_TNQHAI_REAL_UPDATE));
    rsvp.Connect(Egress());
    EXPECT_EQ(Requests(MSG_TNQHAI_NOTIFY_EVENT), 0U);
    Advance(65s);
    EXPECT_EQ(Requests(MSG_TNQHAI_NOTIFY_EVENT), 1U);
    ExpectSeamless(&Router::Failover);
}

// The report finds the master in the middle of its batch, or waiting for the answer to its end.
class LostBatchMessage : public StandbyTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(LostBatchMessage, RestartsTheBatch) {
    Populate(GetParam());
    bus.Drop(ToStandby(MSG_TNQHAI_BATCH_UPDATE));
    StartStandby();
    Advance(10s);
    EXPECT_GT(Requests(MSG_TNQHAI_BATCH_UPDATE_START), 1U);
    EXPECT_EQ(ReadyReports(), 1U);
    ExpectSeamless(&Router::Failover);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LostBatchMessage, testing::Values(1, 30, 1000));

// The standby accepts the verification that its report of a gap brought, but the start of the batch that follows is
// lost. Until the start is sent again the master backs nothing up as it happens; the batch then brings the standby
// what changed meanwhile.
TEST_F(StandbyTest, ALostStartOfTheBatchAfterAVerificationIsSentAgain) {
    Populate(100);
    StartStandby();
    TNQ_LOCAL_S& master = ContextOf(Master());
    bus.Drop(ToStandby(MSG_TNQHAI_REAL_UPDATE));
    bus.Drop(ToStandby(MSG_TNQHAI_BATCH_UPDATE_START));
    Populate(10, 500);
    ASSERT_EQ(Requests(MSG_TNQHAI_VERIFICATION_REQUEST), 1U);
    ASSERT_EQ(master.ha.HaState, HaState::StartSent);

    const size_t updates = Requests(MSG_TNQHAI_REAL_UPDATE);
    Populate(10, 600);
    EXPECT_EQ(Requests(MSG_TNQHAI_REAL_UPDATE), updates);
    Advance(4s);
    EXPECT_EQ(master.ha.HaState, HaState::StartSent);
    EXPECT_EQ(Requests(MSG_TNQHAI_BATCH_UPDATE_START), 1U);

    Advance(2s);
    EXPECT_EQ(Requests(MSG_TNQHAI_BATCH_UPDATE_START), 2U);
    EXPECT_EQ(master.ha.HaState, HaState::RealTime);
    EXPECT_EQ(ReadyReports(), 1U);
    Populate(10, 700);
    EXPECT_GT(Requests(MSG_TNQHAI_REAL_UPDATE), updates);
    ExpectSeamless(&Router::Failover);
}

TEST_F(StandbyTest, GapsInBothStreamsAreBothMended) {
    Populate(100);
    StartStandby();
    bus.Drop(ToStandby(MSG_TNQHAI_REAL_UPDATE));
    bus.Drop(ToStandby(MSG_TNQHAI_BATCH_UPDATE));
    // The master hears of the first gap, but its answer is lost, so that report is still open at the second.
    bus.Drop(ToStandby(MSG_TNQHAI_NOTIFY_EVENT));
    Populate(10, 500);
    Advance(20s);

    // The real-time stream works again.
    const size_t batches = Requests(MSG_TNQHAI_BATCH_UPDATE_START);
    Populate(10, 600);
    EXPECT_EQ(Requests(MSG_TNQHAI_BATCH_UPDATE_START), batches);
    ExpectSeamless(&Router::Failover);
}

// A link that doubles messages loses nothing, so the standby asks for nothing again, however long the batch.
TEST_F(StandbyTest, CopiesOfBackupMessagesAreNoGaps) {
    Populate(300);
    bus.Duplicate(ToStandby(), 100'000);
    StartStandby();
    Populate(10, 500);
    rsvp.Release(rsvp.Current(Transit(1)));
    Advance(65s);
    EXPECT_EQ(Requests(MSG_TNQHAI_NOTIFY_EVENT), 0U);
    EXPECT_EQ(Requests(MSG_TNQHAI_VERIFICATION_REQUEST), 0U);
    EXPECT_EQ(ReadyReports(), 1U);
    bus.Calm();
    ExpectSeamless(&Router::Failover);
}

class LossyBackupLink : public StandbyTest, public testing::WithParamInterface<uint64_t> {};

TEST_P(LossyBackupLink, TheStandbyEndsComplete) {
    Populate(60);
    bus.Disturb({.interface = Interface::Tnqhai}, {.drop = 8, .duplicate = 8, .delay = 15, .congest = 5}, GetParam());
    StartStandby();
    for (uint32_t round = 1; round <= 30; ++round) {
        Populate(2, 100 + 2 * round);
        rsvp.Release(rsvp.Current(Transit(round)));
        rsvp.Release(rsvp.Current(Egress(round)));
        Advance(3s);
    }
    bus.Calm();
    Advance(3min);
    EXPECT_EQ(ReadyReports(), 1U);
    EXPECT_EQ(labelAgent.frees, 60U);
    ExpectSeamless(&Router::Failover);
    ExpectCleanRelease();
}

INSTANTIATE_TEST_SUITE_P(Seeds, LossyBackupLink, testing::Range<uint64_t>(1, 13));

// ---- The announcement ----

TEST_F(StandbyTest, TheBatchWaitsWhileAClientSmoothsButNotForEver) {
    const Link end{.from = rsvp.id, .type = MSG_TNQI_BATCH_UPDATE_END};
    Populate(3);
    for (const bool clientFinishes : {true, false}) {
        SCOPED_TRACE(clientFinishes);
        const size_t ready = ReadyReports();
        bus.Hold(end);
        RestartClient(rsvp);
        StartStandby();
        Advance(100s);
        EXPECT_EQ(ReadyReports(), ready);

        if (clientFinishes) bus.Resume(end);
        Advance(clientFinishes ? 5s : 25s);
        EXPECT_EQ(ReadyReports(), ready + 1);
        LoseStandby();
    }
}

TEST_F(StandbyTest, ABadAnnouncementLeavesNothingBehind) {
    ASSERT_EQ(Standby().Construct(), 0);
    ASSERT_EQ(haAgent.StartWork(Standby(), Role::Standby), 0);
    bus.Post(haAgent.Encode(Master().id, MSG_HA_NEW_BACKUP, {Standby().id, 3}));
    bus.Post(haAgent.Encode(Master().id, MSG_HA_NEW_BACKUP, {Standby().id}));
    bus.Post(haAgent.Encode(Master().id, MSG_HA_NEW_BACKUP));
    RestartClient(rsvp);
    LetEverythingFinish();
    EXPECT_EQ(haAgent.Results(MSG_HA_NEW_BACKUP).size(), 3U);
    EXPECT_THAT(backupMessages, IsEmpty());

    haAgent.NewBackup(Master(), Standby());
    EXPECT_EQ(ReadyReports(), 1U);
    // A repeat is only told again that the standby is ready.
    haAgent.NewBackup(Master(), Standby());
    EXPECT_EQ(ReadyReports(), 2U);
    EXPECT_EQ(Requests(MSG_TNQHAI_BATCH_UPDATE_START), 1U);
}

TEST_F(StandbyTest, StopOfWorkIsAnsweredOnBothBoardsOnceAllIsReleased) {
    Populate(600);
    StartStandby();
    haAgent.StopWork(Standby());
    haAgent.StopWork(Master());
    Advance(30s);
    EXPECT_THAT(haAgent.Results(MSG_HA_STOP_WORK), ElementsAre(0, 0));
    EXPECT_EQ(labelAgent.frees, 0U);
}

}  // namespace
