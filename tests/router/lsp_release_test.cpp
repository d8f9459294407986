// Releases, and their races with the answers of the servers and of the standby.
#include "tests/router/lsp_fixture.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;
using enum AnswerCode;

// Whose messages are held back while the client changes its mind.
enum Slow { kNobody = 0, kLabelAgent = 1, kResourceManager = 2, kStandby = 4 };

class LspRaceTest : public LspTest, public testing::WithParamInterface<int> {
protected:
    LspRaceTest() {
        rsvp.retryAfter = 2s;
        StartClient(rsvp);
        if (GetParam() & kLabelAgent) slow_.push_back(labelAnswers);
        if (GetParam() & kResourceManager) slow_.push_back(bandwidthAnswers);
        if (GetParam() & kStandby) {
            StartStandby();
            Advance(10s);
            idleBlocks = LspBlocks(Master());
            slow_.push_back({.from = Standby().id, .interface = Interface::Tnqhai});
        }
    }

    // False when the router came to rest before that many messages.
    bool Deliver(size_t messages) {
        for (; messages > 0; --messages) {
            if (!bus.Step()) return false;
        }
        return true;
    }

    // Releases the LSP after each message of its set-up in turn, does `then`, and lets the late answers come.
    template <class Then>
    void ReleaseAtEveryPoint(const Lsp& lsp, Then then) {
        bool setUpGoesOn = true;
        for (size_t point = 0; setUpGoesOn && !HasFailure(); ++point) {
            SCOPED_TRACE(testing::Message() << "role " << int{Raw(lsp.role)} << ", released after " << point);
            for (const Link& link : slow_) bus.Hold(link);
            rsvp.AskToConnect(lsp);
            setUpGoesOn = Deliver(point);
            rsvp.Release(lsp);
            then();
            for (const Link& link : slow_) bus.Resume(link);
            Advance(5s);
            ExpectAllAgree();

            if (!rsvp.Lsps().empty()) Release(lsp);
            ExpectNothingHeld();
        }
        EXPECT_EQ(labelAgent.strayFrees, 0U);
    }

private:
    std::vector<Link> slow_;
};

TEST_P(LspRaceTest, AReleaseAtAnyPointOfTheSetUpLeavesNothing) {
    for (const Lsp& lsp : {Ingress(), Transit(), Egress()}) ReleaseAtEveryPoint(lsp, [&] { Settle(); });
}

TEST_P(LspRaceTest, AllAgreeWhenTheLspIsSetUpAgainWhileOldAnswersAreOnTheirWay) {
    for (const Lsp& lsp : {Ingress(), Transit(), Egress()}) {
        for (const size_t pause : {0, 1, 2, 3, 5, 8, 100}) {
            SCOPED_TRACE(testing::Message() << "connected again after " << pause);
            ReleaseAtEveryPoint(lsp, [&] {
                Deliver(pause);
                rsvp.Connect(lsp);
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SlowPeers, LspRaceTest, testing::Range(0, 8));

TEST_F(LspWithStandbyTest, LabelAndBandwidthAreReturnedOnlyAfterTheStandbyAnswers) {
    const size_t standbyIdle = LspBlocks(Standby());
    const Lsp lsp = rsvp.Connect(Transit());
    EXPECT_GT(LspBlocks(Standby()), standbyIdle);

    bus.Hold(standbyAnswers);
    Release(lsp);
    EXPECT_TRUE(labelAgent.Holds(lsp.inLabel));
    EXPECT_TRUE(resm.Holds(lsp));

    bus.Resume(standbyAnswers);
    Settle();
    ExpectNothingHeld();
    EXPECT_EQ(LspBlocks(Standby()), standbyIdle);
}

TEST_F(LspWithStandbyTest, AConnectIsRefusedOrUnansweredWhileAReleaseWaitsForTheStandby) {
    Lsp lsp = rsvp.Connect(Transit(1));
    bus.Hold(standbyAnswers);
    Release(lsp);
    EXPECT_EQ(rsvp.Connect(Transit(1)).code, Failed);

    // A check takes no bandwidth, so here it is the segment itself that waits.
    EXPECT_EQ(rsvp.Reserve(Transit(2)), Success);
    EXPECT_EQ(rsvp.Connect(Transit(2)).code, None);

    bus.Resume(standbyAnswers);
    Settle();
    rsvp.Connect(Transit(1));
    rsvp.Connect(Transit(2));
    ExpectAllAgree();
}

// The check is refused as the segment is on its way out, and must not take it out ahead of its bandwidth, which is
// handed back only once the standby has answered or is gone.
TEST_F(LspWithStandbyTest, ACheckThatMeetsAReleaseWaitingForTheStandbyLeavesTheBandwidthToBeHandedBack) {
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the standby is lost" : "the standby answers");
        const Lsp lsp = rsvp.Connect(Transit());
        bus.Hold(standbyAnswers);
        Release(lsp);
        EXPECT_NE(rsvp.Reserve(lsp), Success);
        EXPECT_TRUE(resm.Holds(lsp));

        lost ? LoseStandby() : bus.Resume(standbyAnswers);
        Settle();
        EXPECT_FALSE(resm.Holds(lsp));
        ExpectNothingHeld();
        bus.Resume(standbyAnswers);
    }
}

TEST_F(LspWithStandbyTest, RefusalsAreRolledBackThroughTheStandby) {
    const size_t standbyIdle = LspBlocks(Standby());
    const std::function<void()> refusals[] = {[&] { labelAgent.RefuseNext(); }, [&] { resm.RefuseReservations(); },
                                              [&] { resm.RefuseReservations(tebwi::kPreempted); }};
    for (const auto& refuse : refusals) {
        for (const Link& last : {labelAnswers, bandwidthAnswers}) {
            rsvp.answers.clear();
            refuse();
            bus.Hold(last);
            rsvp.Connect(Transit());
            bus.Resume(last);
            Settle();
            EXPECT_THAT(AnswersTo(Transit()), ElementsAre(testing::AnyOf(Unavailable, Preempted)));

            Release(Transit());
            ExpectNothingHeld();
            EXPECT_EQ(LspBlocks(Standby()), standbyIdle);
        }
    }
}

TEST_F(LspWithStandbyTest, ALabelThatCameForNoRequestIsInstalledByTheNextOne) {
    // The retry meets a segment that waits for the standby, and takes the first request down with it.
    const Lsp lsp = Transit();
    resm.RefuseReservations();
    bus.Hold(labelAnswers);
    rsvp.Connect(lsp);
    bus.Hold(standbyAnswers);
    rsvp.Reserve(lsp);
    rsvp.Connect(lsp);

    bus.Resume(labelAnswers);
    bus.Resume(standbyAnswers);
    Settle();
    ASSERT_TRUE(engine.tables.ilms.empty());
    rsvp.Connect(lsp);
    ExpectAllAgree();
}

TEST_F(LspTest, EachSideAndTheBandwidthCanBeReleasedAlone) {
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.Release(lsp, RsvpClient::Part::Bandwidth);
    Settle();
    EXPECT_FALSE(resm.Holds(lsp));
    EXPECT_EQ(Trace(lsp), OverOwnPath(lsp));

    rsvp.Release(lsp, RsvpClient::Part::InSegment);
    Settle();
    EXPECT_EQ(labelAgent.Count() + engine.tables.ilms.size(), 0U);
    EXPECT_EQ(engine.tables.nhlfes.size(), 1U);

    Release(lsp);
    ExpectNothingHeld();
}

TEST_F(LspTest, BandwidthThatCrossConnectsOfOneLspShareIsReleasedWithTheLast) {
    Lsp sibling = Transit();
    sibling.key.ipv4.rsvpXcIndex = 1;
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.Connect(sibling);

    Release(lsp);
    EXPECT_EQ(resm.counts.releases, 0U);
    EXPECT_EQ(Trace(sibling), OverOwnPath(sibling));
    Release(sibling);
    EXPECT_EQ(resm.counts.releases, 1U);
    EXPECT_EQ(LspBlocks(Master()), idleBlocks);
}

}  // namespace
