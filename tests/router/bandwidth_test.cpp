// Bandwidth and preemption, as the clients and the resource manager see them.
#include "sim/agreement/agreement.h"
#include "tests/router/lsp_fixture.h"

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

// Checks that the bandwidth held at the resource manager follows the LSPs that the clients set up
// and release, through lost and late messages, refusals, preemptions and restarts. Tests that need
// a fault put it on the bus before the step it is to hit, then act as a client and let the bus
// settle or time pass. They look at both ends, the client's answers and the manager's
// reservations, and most finish with Disagreements over the whole router. The link helpers name
// one message type in one direction, seen from the manager. The last test uses the plain LSP
// fixture and checks a reservation that is asked for but never held.
class Bandwidth : public WorkingRouterTest {
protected:
    // Settling does not mean that all is answered: with a fault on the bus some requests may still
    // wait when this returns. The LSPs returned are those asked for, so a test reads the outcome
    // through Current.
    std::vector<Lsp> ConnectMany(uint32_t count) {
        auto lsps = Many(Transit, count);
        rsvp.AskToConnect(lsps);
        Settle();
        return lsps;
    }

    Link ToResm(uint8_t type) const { return {.to = resm.id, .type = type}; }
    Link FromResm(uint8_t type) const { return {.from = resm.id, .type = type}; }
};

TEST_F(Bandwidth, ABurstIsGrantedThoughItsAnswersAreLostOnce) {
    bus.Drop(FromResm(MSG_TEBWI_RESERVE_BANDWIDTH));
    bus.Drop({.from = labelAgent.id});
    const auto lsps = ConnectMany(50);
    // Without this the test could pass with no answer lost, and the wait that follows would prove
    // nothing about asking again.
    EXPECT_GT(rsvp.Unanswered(), 0U);
    Advance(15s);

    std::set<uint32_t> labels;
    for (const Lsp& lsp : lsps) {
        EXPECT_EQ(rsvp.Current(lsp).code, AnswerCode::Success);
        EXPECT_EQ(resm.BandwidthOf(lsp), lsp.bandwidth);
        labels.insert(rsvp.Current(lsp).inLabel);
    }
    // A set drops duplicates, so 50 labels for 50 LSPs means that no label was given out twice
    // while requests were repeated.
    EXPECT_THAT(labels, SizeIs(50));
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    rsvp.Release(lsps);
    Settle();
    EXPECT_THAT(resm.Reservations(), IsEmpty());
    // One release for each LSP, even where its reservation had to be asked for more than once.
    EXPECT_EQ(resm.counts.releases, 50U);
}

// Each LSP here takes 1000 of the 1500. The check of LSP 1 passes and holds nothing, its
// connection leaves 500, and so both the check of LSP 2 and the connection of LSP 3 fail. LSP 4
// fits only if the release gave the 1000 back and the refused LSP 3 kept nothing.
TEST_F(Bandwidth, AFullLinkRefuses) {
    resm.SetCapacity(Transit().outIfIndex, 1500);
    EXPECT_EQ(rsvp.Reserve(Transit(1)), AnswerCode::Success);
    EXPECT_THAT(resm.Reservations(), IsEmpty()) << "a check holds nothing";
    const Lsp first = rsvp.Connect(Transit(1));
    EXPECT_NE(rsvp.Reserve(Transit(2)), AnswerCode::Success);
    EXPECT_NE(rsvp.Connect(Transit(3)).code, AnswerCode::Success);
    EXPECT_EQ(resm.ReservedOn(first.outIfIndex), 1000U);

    rsvp.Release(first);
    EXPECT_EQ(rsvp.Connect(Transit(4)).code, AnswerCode::Success);
}

// The grant is held on the bus, so the client releases an LSP whose connection is still
// unanswered. When the grant arrives afterwards, nobody wants the bandwidth any more, and it must
// not stay reserved.
TEST_F(Bandwidth, AReleaseThatCrossesTheGrantLeavesNothingHeld) {
    bus.Hold(FromResm(MSG_TEBWI_RESERVE_BANDWIDTH));
    rsvp.Release(rsvp.Connect(Transit()));
    Settle();
    bus.Resume(FromResm(MSG_TEBWI_RESERVE_BANDWIDTH));
    Advance(60s);
    EXPECT_THAT(resm.Reservations(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(Bandwidth, APreemptionReachesTheClientThatOwnsTheLsp) {
    RsvpClient& other = AddRsvp();
    StartClient(other);
    const Lsp lsps[] = {rsvp.Connect(Transit(1)), other.Connect(Transit(2))};
    // Left out of the preempted set, so it must still be held once both clients have released
    // theirs.
    const Lsp spared = rsvp.Connect(Transit(3));
    resm.Preempt(lsps);
    Settle();
    ASSERT_THAT(rsvp.preemptions, SizeIs(1));
    ASSERT_THAT(other.preemptions, SizeIs(1));
    EXPECT_EQ(rsvp.preemptions[0].key, lsps[0].key);
    EXPECT_EQ(other.preemptions[0].key, lsps[1].key);

    rsvp.Release(lsps[0]);
    other.Release(lsps[1]);
    Settle();
    EXPECT_TRUE(resm.Holds(spared));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(Bandwidth, ALostReleaseShowsAtTheNextKeepalive) {
    const auto lsps = ConnectMany(2);
    bus.Drop(ToResm(MSG_TEBWI_RELEASE_BANDWIDTH));
    rsvp.Release(lsps[0]);
    Settle();
    // The release is not repeated by itself: the manager still holds the LSP when the bus is
    // quiet, and learns of the loss only by the gap that a keepalive shows.
    EXPECT_TRUE(resm.Holds(lsps[0]));
    Advance(100s);
    EXPECT_EQ(resm.counts.gaps, 1U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(Bandwidth, ARestartedManagerIsToldWhatIsLive) {
    const auto lsps = ConnectMany(1200);
    RestartResourceManager();
    EXPECT_EQ(resm.counts.smoothed, 1200U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    // It restarts again in mid-pass, while LSPs go and come.
    const uint64_t passes = resm.counts.passes;
    resm.Restart();
    while (resm.Reservations().size() < 300) ASSERT_TRUE(bus.Step());
    // The second restart comes with at least 300 of the 1200 reservations told, so the pass under
    // way cannot count as complete.
    resm.Restart();
    rsvp.Release(std::span(lsps).subspan(250, 100));
    rsvp.AskToConnect(Many(Transit, 30, 2000));
    Settle();
    // Two restarts but one more pass: the interrupted one is not counted.
    EXPECT_EQ(resm.counts.passes, passes + 1);
    // 1200 less the 100 released, plus 30 new ones numbered from 2000, clear of the first 1200,
    // makes 1130.
    EXPECT_THAT(resm.Reservations(), SizeIs(1130));
    EXPECT_TRUE(resm.IsInStep());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(Bandwidth, APassSurvivesTheLossOfAnyOfItsMessages) {
    ConnectMany(200);
    // One round for each message of the exchange, in both directions where both sides send it.
    // Each round restarts the manager, so all 200 reservations have to come back in spite of the
    // loss.
    for (const Link& link :
         {FromResm(MSG_TEBWI_BATCH_UPDATE_REQUEST), ToResm(MSG_TEBWI_BATCH_UPDATE_REQUEST),
          ToResm(MSG_TEBWI_BATCH_UPDATE_BEGIN), FromResm(MSG_TEBWI_BATCH_UPDATE_BEGIN), ToResm(MSG_TEBWI_BATCH_UPDATE),
          ToResm(MSG_TEBWI_BATCH_UPDATE_END), FromResm(MSG_TEBWI_BATCH_UPDATE_END)}) {
        bus.Drop(link);
        resm.Restart();
        Advance(20s);
        EXPECT_TRUE(resm.IsInStep());
        EXPECT_THAT(resm.Reservations(), SizeIs(200));
    }
    const uint64_t passes = resm.counts.passes;
    resm.AskToVerify();
    Settle();
    EXPECT_EQ(resm.counts.passes, passes + 1);
}

TEST_F(Bandwidth, ARequestLostWithTheManagerIsAskedAgain) {
    bus.Drop(ToResm(MSG_TEBWI_RESERVE_BANDWIDTH));
    const Lsp lsp = rsvp.Connect(Transit());
    RestartResourceManager();
    // The LSP that Connect returned dates from before the answer, as the request was lost, so the
    // result is read afresh.
    EXPECT_EQ(rsvp.Current(lsp).code, AnswerCode::Success);
    EXPECT_TRUE(resm.Holds(lsp));
}

TEST_F(Bandwidth, TheTablesAgreeAfterABadLink) {
    const FaultRates rates{.drop = 15, .duplicate = 10, .delay = 10, .congest = 10};
    bus.Disturb({.to = resm.id}, rates, 1);
    bus.Disturb({.from = resm.id}, rates, 2);
    for (uint32_t round = 1; round <= 60; ++round) {
        rsvp.AskToConnect(Many(Transit, 10, 10 * round));
        // Each round connects ten LSPs and gives up the first six of the ten from two rounds
        // before: round 3 releases 10 to 15 and leaves 16 to 19. Setups and releases thus keep
        // crossing while messages are lost, doubled and delayed.
        if (round > 2) rsvp.Release(Many(Transit, 6, 10 * (round - 2)));
        Advance(2s);
    }
    // The faults must end before the tables are compared, or a late loss could leave them apart
    // with no time to recover.
    bus.Calm();
    Advance(120s);
    // Shows that the disturbance did cost the manager messages, so the agreement below was reached
    // by recovery.
    EXPECT_GT(resm.counts.gaps, 0U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A path that came up while its LSP's bandwidth was given up holds none of it. A path set up anew with the
// bandwidth gets it back, and the other still holds none, also once the manager has been told what is live.
TEST_F(Bandwidth, APathSetUpAnewGetsTheBandwidthBackBesideOneThatCameUpWithout) {
    const Lsp main = rsvp.Connect(Transit());
    rsvp.GiveUpBandwidth(main);
    Settle();
    Lsp detour = main;
    detour.inLabel = TNQ_INVALID_LABEL;
    detour.outIfIndex = main.outIfIndex + 1;
    detour.outLabel = main.outLabel + 1;
    detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    // The detour shares the key of main but asks for no bandwidth, on an interface of its own, so
    // whatever is reserved there was wrongly given to it.
    detour.bandwidth = 0;
    ASSERT_EQ(rsvp.Connect(detour).code, AnswerCode::Success);

    // Only the out-segment goes, and the detour stays up beside it while main is connected again
    // with its full bandwidth.
    rsvp.Release(main, RsvpClient::Part::OutSegment);
    Settle();
    ASSERT_EQ(rsvp.Connect(main).code, AnswerCode::Success);
    EXPECT_EQ(resm.BandwidthOf(main), main.bandwidth);
    EXPECT_EQ(resm.ReservedOn(detour.outIfIndex), 0U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    RestartResourceManager();
    EXPECT_EQ(resm.BandwidthOf(main), main.bandwidth);
    EXPECT_EQ(resm.ReservedOn(detour.outIfIndex), 0U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    rsvp.Release(std::vector{main, detour});
    Settle();
    EXPECT_THAT(resm.Reservations(), IsEmpty());
}

// A detour's check is answered under the out-label that it was asked with, whether or not the manager has answered
// by the time the detour is given a new one, by a check or an update. The update itself is refused, as the segment is
// not up; the check is answered, and leaves no segment behind.
TEST_F(LspTest, ADetourGivenANewOutLabelWhileItIsCheckedIsAnsweredUnderIt) {
    struct Case {
        const char* name;
        bool answered;  // before the new label
        bool byUpdate;
    };
    for (const Case& c : {Case{"asked, checked again", false, false}, Case{"answered, checked again", true, false},
                          Case{"asked, updated", false, true}, Case{"answered, updated", true, true}}) {
        SCOPED_TRACE(c.name);
        const Lsp main = rsvp.Connect(Transit());
        const size_t blocks = LspBlocks(Master());
        Lsp detour = main;
        detour.inLabel = TNQ_INVALID_LABEL;
        detour.outIfIndex = main.outIfIndex + 1;
        detour.outLabel = 300;
        detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
        // Holding the answers lets the manager decide before the label changes; holding what goes
        // to it keeps the request from reaching it until after.
        const Link held = c.answered ? bandwidthAnswers : Link{.to = resm.id};
        bus.Hold(held);
        rsvp.AskToReserve(detour);
        Settle();
        detour.outLabel = 200;
        c.byUpdate ? rsvp.Update(detour) : rsvp.AskToReserve(detour);
        Settle();
        // Only answers that come after the resume are counted below. The errors are kept, as the
        // refusal of an update may already be among them.
        rsvp.answers.clear();
        bus.Resume(held);
        Advance(10s);

        std::vector<AnswerCode> checks;
        for (const LspAnswer& answer : rsvp.answers) {
            if (answer.msgType == MSG_TNQI_RESERVE_LSP_XC) checks.push_back(answer.code);
        }
        // One answer even where the client checked twice, since the second check gave the same
        // detour another out-label.
        EXPECT_THAT(checks, ElementsAre(AnswerCode::Success));
        EXPECT_EQ(rsvp.errors.size(), c.byUpdate ? 1U : 0U);
        // The count was taken with main up and before the detour was asked for, so an equal count
        // means that the check left no block behind.
        EXPECT_EQ(LspBlocks(Master()), blocks);
        EXPECT_EQ(resm.ReservedOn(detour.outIfIndex), 0U);
        EXPECT_EQ(Trace(main), OverOwnPath(main));
        EXPECT_THAT(Disagreements(*this), IsEmpty());

        Release(main);
        ExpectNothingHeld();
        // The cases share one client, so what one case collected must not be counted in the next.
        rsvp.answers.clear();
        rsvp.errors.clear();
    }
}

}  // namespace
