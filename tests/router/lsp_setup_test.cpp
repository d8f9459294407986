// An RSVP LSP from the client's request to the forwarding engines, and every way in which that is refused.
#include "tests/router/lsp_fixture.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;
using enum AnswerCode;

// Both servers' answers are held, so each can be let through alone. The label answer by itself
// installs the ILM, the bandwidth answer by itself the NHLFE, and the client hears nothing until
// the second has come.
TEST_F(LspTest, TransitIsAnsweredOnceWhenBothLabelAndBandwidthHaveComeInEitherOrder) {
    uint32_t n = 0;
    for (const auto& [first, last] : {std::pair{labelAnswers, bandwidthAnswers}, {bandwidthAnswers, labelAnswers}}) {
        // Answers pile up in rsvp.answers over both rounds and AnswersTo picks by key, so each
        // round needs an LSP of its own number.
        const Lsp lsp = Transit(++n);
        bus.Hold(first);
        bus.Hold(last);
        rsvp.Connect(lsp);
        EXPECT_TRUE(engine.tables.Empty());

        bus.Resume(first);
        Settle();
        EXPECT_THAT(AnswersTo(lsp), IsEmpty());
        EXPECT_EQ(engine.tables.ilms.size(), first == labelAnswers ? 1U : 0U);
        EXPECT_EQ(engine.tables.nhlfes.size(), first == bandwidthAnswers ? 1U : 0U);

        bus.Resume(last);
        // A minute rather than a mere Settle, so that a second answer sent later by a timer would
        // show up too.
        Advance(1min);
        EXPECT_THAT(AnswersTo(lsp), ElementsAre(Success));
        ExpectAllAgree();

        Release(lsp);
        ExpectNothingHeld();
    }
}

TEST_F(LspTest, IngressWaitsOnlyForBandwidthAndEgressOnlyForItsLabel) {
    for (const auto& [lsp, awaited] : {std::pair{Ingress(), bandwidthAnswers}, {Egress(), labelAnswers}}) {
        bus.Hold(labelAnswers);
        bus.Hold(bandwidthAnswers);
        EXPECT_EQ(rsvp.Connect(lsp).code, None);
        bus.Resume(awaited);
        Settle();
        EXPECT_THAT(AnswersTo(lsp), ElementsAre(Success));

        // Lets the other server's link go as well, so that neither hold is carried into the next
        // round.
        bus.Resume(awaited == labelAnswers ? bandwidthAnswers : labelAnswers);
        Settle();
        ExpectAllAgree();
        Release(lsp);
        ExpectNothingHeld();
    }
    // One grant and one reservation over both rounds: the ingress LSP asked for no label and the
    // egress LSP for no bandwidth.
    EXPECT_EQ(labelAgent.grants, 1U);
    EXPECT_EQ(resm.counts.reservations, 1U);
}

TEST_F(LspTest, TheHourlyStatisticsCountLspsAndReturnToZero) {
    const auto statistics = [&] {
        // Old records go first, so the text found was written during the hour that follows.
        Master().Reports().diagnostics.clear();
        Advance(1h);
        for (const zok::LogRecord& record : Master().Reports().diagnostics) {
            if (record.text.find("TransitLspCount") != std::string::npos) return record.text;
        }
        return std::string();
    };
    const std::string idle = statistics();
    // Two of the four are transit LSPs. Three have an incoming label, the two transit ones and the
    // egress one, hence the 2 and the 3 expected below.
    const std::vector lsps{Ingress(), Transit(1), Transit(2), Egress()};
    rsvp.AskToConnect(lsps);
    const std::string busy = statistics();
    EXPECT_THAT(busy, testing::ContainsRegex("TransitLspCount ?[=:] ?2"));
    EXPECT_THAT(busy, testing::ContainsRegex("LabelCount ?[=:] ?3"));

    rsvp.Release(lsps);
    EXPECT_EQ(statistics(), idle);
}

TEST_F(LspTest, AReservationOnlyChecksAndLeavesNothing) {
    const struct {
        uint8_t result;
        AnswerCode code;
    } cases[] = {{0, Success}, {1, Unavailable}, {2, ColorCheckFailed}, {3, StyleCheckFailed}};
    for (const auto& [result, code] : cases) {
        // Result 0 goes with false, so the first case is the check that is granted; the other
        // three are refused, each with its own code for the client.
        resm.RefuseChecks(result, result != 0);
        EXPECT_EQ(rsvp.Reserve(Transit()), code);
        ExpectNothingHeld();
    }
    EXPECT_EQ(rsvp.Reserve(Egress()), Success);
    ExpectNothingHeld();
    // The four transit checks are all there were: the egress reservation succeeded without a
    // question to the resource manager.
    EXPECT_EQ(resm.counts.checks, 4U);
    EXPECT_EQ(resm.counts.reservations + labelAgent.grants, 0U);
}

TEST_F(LspTest, NoServerIsAskedForASpecialLabelOrForNoBandwidth) {
    Lsp lsp = Transit();
    lsp.inLabel = TNQ_EXPLICIT_NULL_LABEL;
    lsp.bandwidth = 0;
    rsvp.Connect(lsp);
    EXPECT_THAT(AnswersTo(lsp), ElementsAre(Success));
    EXPECT_EQ(resm.counts.reservations + labelAgent.grants, 0U);
    EXPECT_EQ(engine.tables.nhlfes.size(), 1U);

    Release(lsp);
    ExpectNothingHeld();
    // The label never came from the agent, so the release must not hand it back there.
    EXPECT_EQ(labelAgent.frees, 0U);
}

TEST_F(LspTest, ARepeatedConnectIsAnsweredWithTheSameLabelAndChangesNothing) {
    const Lsp lsp = rsvp.Connect(Transit());
    const uint64_t downloads = engine.counts.downloads;
    EXPECT_EQ(rsvp.Connect(Transit()).inLabel, lsp.inLabel);
    EXPECT_THAT(AnswersTo(lsp), ElementsAre(Success, Success));
    // The second request is answered from what is already installed; a new download would mean
    // that the engines were written again for nothing.
    EXPECT_EQ(engine.counts.downloads, downloads);
    ExpectAllAgree();
}

TEST_F(LspTest, ARefusedLabelTakesBackTheGrantedBandwidth) {
    const Lsp lsp = Transit();
    labelAgent.RefuseNext();
    bus.Hold(labelAnswers);
    rsvp.Connect(lsp);
    // With only the label outstanding, the bandwidth is already reserved and the out-segment
    // installed, so the refusal has something to undo.
    EXPECT_TRUE(resm.Holds(lsp));
    EXPECT_EQ(engine.tables.nhlfes.size(), 1U);

    bus.Resume(labelAnswers);
    Settle();
    EXPECT_THAT(AnswersTo(lsp), ElementsAre(Unavailable));
    // The client forgets the LSP without sending a release, which shows that the refusal alone
    // cleared the router.
    rsvp.Forget(lsp);
    ExpectNothingHeld();
}

// Unlike a refused label, refused bandwidth takes down only the out-segment. The label and its ILM
// stay, even after a minute, until the client's release, which brings no further answer.
TEST_F(LspTest, RefusedBandwidthLeavesTheGrantedLabelUntilTheClientReleases) {
    const Lsp lsp = Transit();
    resm.RefuseReservations();
    bus.Hold(bandwidthAnswers);
    rsvp.Connect(lsp);
    bus.Resume(bandwidthAnswers);
    Advance(1min);

    EXPECT_THAT(AnswersTo(lsp), ElementsAre(Unavailable));
    EXPECT_FALSE(resm.Holds(lsp));
    EXPECT_TRUE(engine.tables.nhlfes.empty());
    EXPECT_EQ(labelAgent.Count(), 1U);
    EXPECT_EQ(engine.tables.ilms.size(), 1U);

    Release(lsp);
    ExpectNothingHeld();
    EXPECT_THAT(AnswersTo(lsp), ElementsAre(Unavailable));
}

TEST_F(LspTest, AReservationThatIsPreemptedAtOnceLeavesNeitherLabelNorLsp) {
    // Ingress has no label to give back and transit has one; both must end with nothing held and
    // no release from the client.
    for (const Lsp& lsp : {Ingress(), Transit()}) {
        resm.RefuseReservations(tebwi::kPreempted);
        bus.Hold(bandwidthAnswers);
        rsvp.Connect(lsp);
        bus.Resume(bandwidthAnswers);
        Settle();
        EXPECT_THAT(AnswersTo(lsp), ElementsAre(Preempted));
        rsvp.Forget(lsp);
        ExpectNothingHeld();
    }
}

TEST_F(LspTest, ALabelGivenTwiceIsTakenFromBothLsps) {
    const Lsp holder = rsvp.Connect(Egress(1));
    // Makes the agent grant the second LSP the label that the first already uses. The asker is
    // refused, the holder gets an error, and neither needs a release.
    labelAgent.GrantNext(holder.inLabel);
    const Lsp asker = rsvp.Connect(Transit(2));

    EXPECT_THAT(AnswersTo(asker), ElementsAre(Unavailable));
    EXPECT_THAT(rsvp.errors, ElementsAre(holder.key));
    rsvp.Forget(holder);
    rsvp.Forget(asker);
    ExpectNothingHeld();
}

TEST_F(LspTest, ALabelAnswerThatComesTwiceDoesNotCostTheLabel) {
    bus.Duplicate(labelAnswers);
    rsvp.Connect(Transit());
    ExpectAllAgree();
    EXPECT_EQ(labelAgent.frees, 0U);
}

TEST_F(LspTest, PreemptionAndWithdrawalAreToldToTheClientWhichReleases) {
    const Lsp preempted = rsvp.Connect(Transit(1));
    const Lsp withdrawn = rsvp.Connect(Transit(2));
    // Transit(3) was never connected, so of the two LSPs named here only one preemption reaches
    // the client.
    resm.Preempt(std::vector{Transit(3), preempted});
    labelAgent.Withdraw(withdrawn.inLabel);
    Settle();

    ASSERT_EQ(rsvp.preemptions.size(), 1U);
    EXPECT_EQ(rsvp.preemptions[0].key, preempted.key);
    EXPECT_THAT(rsvp.errors, ElementsAre(withdrawn.key));
    // Being told changes no forwarding: both LSPs carry traffic until the client releases them.
    EXPECT_EQ(Trace(preempted), OverOwnPath(preempted));
    EXPECT_EQ(Trace(withdrawn), OverOwnPath(withdrawn));

    Release(preempted);
    Release(withdrawn);
    ExpectNothingHeld();
}

TEST_F(LspTest, AnEngineThatHasNoRoomIsReportedToTheOwner) {
    rsvp.Connect(Transit());
    engine.ReportOverrun(engine.tables.nhlfes.All().at(0));
    Settle();
    EXPECT_EQ(rsvp.Notified(TLV_TNQI_NOTIFY_TOKEN_EXCEED), 1U);
}

TEST_F(LspTest, TheTunnelAgentKnowsAP2mpTunnelThatEndsHereFromItsFirstLspToItsLast) {
    std::vector lsps{Egress(1, 1), Egress(1, 2)};
    for (Lsp& lsp : lsps) {
        lsp.key.type = LspKeyType::P2mp;
        EXPECT_EQ(rsvp.Connect(lsp).code, Success);
    }
    // Two LSPs of one tunnel make a single update, as the second finds the tunnel already known.
    EXPECT_EQ(tunnelAgent.counts.updates, 1U);

    Release(lsps[0]);
    EXPECT_EQ(tunnelAgent.Tunnels().size(), 1U);
    Release(lsps[1]);
    EXPECT_THAT(tunnelAgent.Tunnels(), IsEmpty());
}

TEST_F(LspTest, AnotherInstanceIsToldWhoOwnsTheLspAndCannotReleaseIt) {
    RsvpClient& other = AddRsvp();
    StartClient(other);
    const Lsp lsp = rsvp.Connect(Transit());

    other.Connect(Transit());
    ASSERT_EQ(other.answers.size(), 1U);
    EXPECT_EQ(other.answers[0].code, OtherInstance);
    EXPECT_EQ(other.answers[0].owner, rsvp.id);

    // A release from an instance that does not own the LSP must leave the owner's label, bandwidth
    // and forwarding as they are.
    other.Release(lsp);
    Settle();
    EXPECT_THAT(AnswersTo(lsp), ElementsAre(Success));
    ExpectAllAgree();
}

TEST_F(LspTest, WhicheverAllocationFailsARetryBringsTheLspUp) {
    for (const MemClass memClass : {MemClass::LspAndTunnel, MemClass::OutSegment, MemClass::InSegment}) {
        // The out-segment and the waiting request are of one class.
        for (size_t nth = 1; nth <= (memClass == MemClass::OutSegment ? 2 : 1); ++nth) {
            Master().Platform().memory.FailAllocation(nth, TNQ_MemHandleId(memClass));
            EXPECT_EQ(rsvp.Connect(Transit()).code, Failed);
            // Whatever was allocated before the failure is given back, so each of the four rounds
            // starts from the same idle count.
            EXPECT_EQ(LspBlocks(Master()), idleBlocks);
        }
    }
    rsvp.Connect(Transit());
    ExpectAllAgree();
}

TEST_F(RouterTest, TheEgressLimitRaisesAnAlarmRefusesTheNextLspAndIsClearedByARelease) {
    constexpr uint32_t kLspCountAlarm = 0x09732000;
    // Stored before StartAll, which is why this test builds on RouterTest and starts the router
    // itself.
    config.StoreSpecification(cfgi::kQebEgressLspLimit, 2);
    StartAll();
    const auto alarms = [&] {
        std::vector<FM_STATE_E> states;
        for (const zok::AlarmReport& alarm : Master().Reports().alarms) {
            if (alarm.alarmId == kLspCountAlarm) states.push_back(alarm.state);
        }
        return states;
    };

    rsvp.Connect(Egress(1));
    rsvp.Connect(Transit(1));
    EXPECT_THAT(alarms(), IsEmpty());
    // With a limit of 2, the second egress LSP is still accepted but raises the alarm, and the
    // third fails. Transit LSPs do not count, so Transit(2) succeeds at the limit.
    EXPECT_EQ(rsvp.Connect(Egress(2)).code, Success);
    EXPECT_THAT(alarms(), ElementsAre(FM_ALARM_RAISE));
    EXPECT_EQ(rsvp.Connect(Egress(3)).code, Failed);
    EXPECT_EQ(rsvp.Connect(Transit(2)).code, Success);

    rsvp.Release(Egress(1));
    Settle();
    // The list is the history of reports, not the present state. Going from 2 egress LSPs to 1
    // adds the clear and makes room for Egress(3).
    EXPECT_THAT(alarms(), ElementsAre(FM_ALARM_RAISE, FM_ALARM_CLEAR));
    EXPECT_EQ(rsvp.Connect(Egress(3)).code, Success);
}

}  // namespace
