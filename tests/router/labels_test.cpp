// Labels, as the clients and the label agent see them.
#include "sim/agreement/agreement.h"
#include "sim/soak/workload.h"
#include "tests/support/router_test.h"
#include "tnq/state/memory.h"

using namespace sim;
using testing::IsEmpty;

namespace {

class Labels : public RouterTest {
protected:
    Labels() {
        StartAll();
        bus.observers.push_back([this](const Envelope& message) { dataMessages_ += data.Carries(message); });
    }

    void Connect(uint32_t count, uint32_t first = 1) {
        rsvp.AskToConnect(Many(Transit, count, first));
        Settle();
    }

    // In order; one that two LSPs have is there twice.
    std::vector<uint32_t> LiveLabels() const {
        std::vector<uint32_t> labels;
        for (const auto& [id, lsp] : rsvp.Lsps()) {
            if (lsp.code == AnswerCode::Success) labels.push_back(lsp.inLabel);
        }
        std::ranges::sort(labels);
        return labels;
    }

    void ExpectInStep(size_t count) {
        EXPECT_FALSE(labelAgent.IsSmoothing());
        EXPECT_EQ(LiveLabels().size(), count);
        EXPECT_EQ(labelAgent.Labels(), LiveLabels());
    }

    // Runs until the agent has been given so many more messages of smoothing data.
    void StepIntoPass(size_t messages) {
        const size_t goal = dataMessages_ + messages;
        while (dataMessages_ < goal) ASSERT_TRUE(bus.Step());
    }

    const Link answers{.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_APPLY_RESOURCE};
    const Link data{.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_BATCH_UPDATE};

private:
    size_t dataMessages_ = 0;
};

TEST_F(Labels, FiftyInOneBurstGetDistinctLabelsAndGiveThemBack) {
    Connect(50);
    ExpectInStep(50);

    rsvp.Release(Many(Transit, 50));
    Settle();
    ExpectInStep(0);
    EXPECT_EQ(labelAgent.frees, 50U);
    EXPECT_EQ(labelAgent.strayFrees + labelAgent.wrongVersions, 0U);
}

TEST_F(Labels, FiftyGetThemAlsoWhenEveryAnswerIsLostOnce) {
    bus.Drop(answers, SIZE_MAX);
    Connect(50);
    EXPECT_EQ(rsvp.Unanswered(), 50U);
    bus.Calm();
    Advance(6s);
    ExpectInStep(50);
    EXPECT_EQ(labelAgent.grants, 50U);
}

// The agent answers the request again with the same grant, which the in-segment takes then.
TEST_F(Labels, AnAnswerThatCannotBeCheckedLeavesItsGrantToTheRequestAskedAgain) {
    bus.Hold(answers);
    Connect(1);
    Master().Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::MessageManager));
    bus.Resume(answers);
    Settle();
    EXPECT_EQ(rsvp.Unanswered(), 1U);
    EXPECT_EQ(labelAgent.Count(), 1U);

    Advance(6s);
    ExpectInStep(1);
    EXPECT_EQ(labelAgent.grants, 1U);
    EXPECT_EQ(labelAgent.frees, 0U);
}

TEST_F(Labels, AnAnswerThatComesTwiceDoesNotFreeTheLabelInUse) {
    bus.Duplicate(answers);
    Connect(1);
    ExpectInStep(1);

    bus.Delay(answers, 7s);
    Connect(1, 2);
    Advance(20s);
    ExpectInStep(2);
}

// The agent may grant a freed label again at once. An old grant that comes late then names a label in use.
TEST_F(Labels, ALateCopyOfAnOldGrantDoesNotFreeTheLabelOfAnotherLsp) {
    const auto firstGrant = std::make_shared<std::optional<Envelope>>();
    bus.observers.push_back([this, firstGrant](const Envelope& message) {
        if (answers.Carries(message) && !*firstGrant) *firstGrant = message;
    });
    Connect(1);
    const uint32_t label = LiveLabels().at(0);
    rsvp.Release(Transit(1));
    Settle();
    ASSERT_FALSE(labelAgent.Holds(label));

    labelAgent.GrantNext(label);
    Connect(1, 2);
    ASSERT_EQ(LiveLabels(), std::vector{label});
    ASSERT_TRUE(firstGrant->has_value());
    Master().Deliver(**firstGrant);
    Settle();
    ExpectInStep(1);
    EXPECT_EQ(labelAgent.frees, 1U);

    // Under another version the same label is another grant, which nobody here holds.
    Envelope otherVersion = **firstGrant;
    const be32 grantedWord(TNQ_GetExtLabel(label, 1));
    const Bytes granted = BytesOf(grantedWord);
    const auto word = std::ranges::search(otherVersion.data, granted).begin();
    ASSERT_NE(word, otherVersion.data.end());
    *word = 2;
    Master().Deliver(otherVersion);
    Settle();
    EXPECT_EQ(labelAgent.wrongVersions, 1U);
    ExpectInStep(1);
}

// A smoothing asks again for a label that is still awaited, and the answer to the first request then matches
// no request that has been sent: its label goes back. A copy of that first request, which a link held back, is
// answered as the request was, with that label, while the release is on its way. The copy's answer must not be
// taken for one to the newer request.
TEST_F(Labels, AnAnswerToALateCopyOfAnOldRequestIsNotTakenForOneToTheNewRequest) {
    const Link requests{.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_APPLY_RESOURCE};
    const Link releases{.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_RELEASE_RESOURCE};
    const auto firstRequest = std::make_shared<std::optional<Envelope>>();
    bus.observers.push_back([requests, firstRequest](const Envelope& message) {
        if (requests.Carries(message) && !*firstRequest) *firstRequest = message;
    });
    bus.Hold(answers);
    Connect(1);
    ASSERT_TRUE(firstRequest->has_value());
    const uint32_t firstLabel = labelAgent.Labels().at(0);

    // The begin and the data go out, and then the agent is congested: the request that the pass makes again
    // is not yet sent when the first answer comes.
    bus.CongestAfter(labelAgent, 2);
    labelAgent.RequestSmoothing(LabelPool::Dynamic);
    Settle();
    bus.Resume(answers);
    Settle();
    ASSERT_THAT(LiveLabels(), IsEmpty());

    // The end of the pass waits too, or the agent would age out the first label before the copy comes.
    const Link end{.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_BATCH_UPDATE_END};
    for (const Link& link : {requests, releases, end}) bus.Hold(link);
    bus.Decongest(labelAgent);
    Settle();
    labelAgent.Receive(**firstRequest);
    Settle();
    for (const Link& link : {releases, requests, end}) {
        bus.Resume(link);
        Settle();
    }
    ExpectInStep(1);
    EXPECT_NE(LiveLabels().at(0), firstLabel);
}

TEST_F(Labels, ALabelThatComesAfterItsLspHasGoneIsGivenBack) {
    bus.Hold(answers);
    Connect(1);
    rsvp.Release(Transit());
    Settle();
    bus.Resume(answers);
    Settle();
    EXPECT_EQ(labelAgent.grants, 1U);
    ExpectInStep(0);
}

TEST_F(Labels, ARefusalFailsOnlyItsOwnLsp) {
    labelAgent.RefuseNext();
    Connect(3);
    EXPECT_EQ(rsvp.Unanswered(), 0U);
    ExpectInStep(2);
}

// The backup of an LSP that has just come up does not reach the standby before the master fails, and the client
// asks again for the LSP, naming the label that it was given. The new master holds no label for it.
class LabelsLostInAFailover : public Labels {
protected:
    LabelsLostInAFailover() {
        StartStandby();
        bus.Drop({.from = Master().id, .to = Standby().id}, SIZE_MAX);
        Connect(1);
        given_ = rsvp.Current(Transit(1));
        Failover();
        bus.Calm();
    }

    Lsp given_;
};

// The agent still holds the old grant and grants another label, which is not the one named: the request is
// refused, so that the client gives the LSP up and can ask for it afresh.
TEST_F(LabelsLostInAFailover, ARequestForALabelThatTheAgentDoesNotGrantIsRefused) {
    ASSERT_EQ(given_.code, AnswerCode::Success);
    rsvp.AskToConnect(given_);
    Advance(30s);
    EXPECT_EQ(rsvp.Unanswered(), 0U);
    EXPECT_TRUE(IsRefused(rsvp.Current(given_).code));
    EXPECT_THAT(engine.tables.ilms.All(), IsEmpty());
    EXPECT_THAT(engine.tables.nhlfes.All(), IsEmpty());
    EXPECT_THAT(resm.Reservations(), IsEmpty());
    EXPECT_THAT(labelAgent.Labels(), IsEmpty());

    rsvp.Release(given_);
    Connect(1);
    ExpectInStep(1);
}

// Once the agent's smoothing has aged out the old grant, it may grant the very label again: the LSP has it.
TEST_F(LabelsLostInAFailover, ARequestGrantedTheLabelThatItNamesComesUpWithIt) {
    ASSERT_EQ(given_.code, AnswerCode::Success);
    Advance(30s);
    ASSERT_THAT(labelAgent.Labels(), IsEmpty());
    labelAgent.GrantNext(given_.inLabel);
    rsvp.AskToConnect(given_);
    Settle();
    EXPECT_EQ(rsvp.Unanswered(), 0U);
    EXPECT_EQ(LiveLabels(), std::vector{given_.inLabel});
    ExpectInStep(1);
    EXPECT_EQ(engine.tables.IlmsOfLabel(given_.inLabel).size(), 1U);

    rsvp.Release(given_);
    Settle();
    ExpectInStep(0);
}

TEST_F(Labels, AWithdrawalReachesTheClientThatOwnsTheLsp) {
    RsvpClient& owner = AddRsvp();
    StartClient(owner);
    Connect(1);
    const Lsp lsp = owner.Connect(Transit(2));

    labelAgent.Withdraw(lsp.inLabel);
    Settle();
    EXPECT_EQ(labelAgent.withdrawalsAnswered, 1U);
    ASSERT_EQ(owner.errors.size(), 1U);
    EXPECT_EQ(TNQ_CompareLspKey(owner.errors[0], lsp.key), 0);
    EXPECT_THAT(rsvp.errors, IsEmpty());
    EXPECT_TRUE(labelAgent.Holds(lsp.inLabel));

    owner.Release(lsp);
    Settle();
    ExpectInStep(1);
}

// The restarted agent grants the label anew, under its next version, while a copy of the withdrawal comes.
TEST_F(Labels, ALateCopyOfAWithdrawalDoesNotFreeTheLabelGrantedAgain) {
    const auto withdrawal = std::make_shared<std::optional<Envelope>>();
    bus.observers.push_back([this, withdrawal](const Envelope& message) {
        if (message.from == labelAgent.id && message.Type() == ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE) *withdrawal = message;
    });
    Connect(1);
    const uint32_t label = LiveLabels().at(0);
    labelAgent.Withdraw(label);
    Settle();
    rsvp.Release(Transit(1));
    labelAgent.Restart();
    Settle();

    bus.Hold(answers);
    Connect(1, 2);
    ASSERT_TRUE(labelAgent.Holds(label)) << "the next agent begins with the same label";
    ASSERT_TRUE(withdrawal->has_value());
    Master().Deliver(**withdrawal);
    Settle();
    bus.Resume(answers);
    Settle();
    ASSERT_EQ(LiveLabels(), std::vector{label});
    ExpectInStep(1);
}

// The agent ages a label whose release was lost and grants it again at once, under the same version, to a new
// LSP, while its withdrawal of the old grant is on its way. The release that answers the withdrawal cannot be
// sent before the new grant has come, and then must not free the label that the new LSP holds.
class LabelsWithdrawnAndGrantedAgain : public Labels {
protected:
    LabelsWithdrawnAndGrantedAgain() {
        Connect(1);
        label = LiveLabels().at(0);
        bus.Drop({.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_RELEASE_RESOURCE});
        rsvp.Release(Transit(1));
        Settle();
        bus.Hold(withdrawals);
        labelAgent.Withdraw(label);
        labelAgent.RequestSmoothing(LabelPool::Dynamic);
        Settle();
        EXPECT_EQ(labelAgent.aged, 1U);

        labelAgent.GrantNext(label);
        bus.Hold(answers);
        Connect(1, 2);
    }

    // The new grant comes once the withdrawal has been answered.
    void GrantAgain() {
        bus.Resume(withdrawals);
        Settle();
        bus.Resume(answers);
        Settle();
        ASSERT_EQ(LiveLabels(), std::vector{label});
    }

    void ExpectTheNewLspKeepsTheLabel() {
        EXPECT_EQ(labelAgent.withdrawalsAnswered, 1U);
        EXPECT_TRUE(labelAgent.Holds(label));
        ExpectInStep(2);
    }

    const Link withdrawals{.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE};
    uint32_t label = 0;
};

// Behind another LSP's request, which holds the link.
TEST_F(LabelsWithdrawnAndGrantedAgain, AReleaseThatWaitsOnACongestedLinkIsNotSent) {
    bus.Congest(labelAgent);
    Connect(1, 3);
    GrantAgain();
    bus.Decongest(labelAgent);
    Settle();
    ExpectTheNewLspKeepsTheLabel();
}

// It would go before the next request.
TEST_F(LabelsWithdrawnAndGrantedAgain, AReleaseOwedForWantOfMemoryIsNotSent) {
    Master().Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::MessageManager));
    GrantAgain();
    Connect(1, 3);
    ExpectTheNewLspKeepsTheLabel();
}

TEST_F(Labels, AnAgentThatHasForgottenALabelCannotTakeItBack) {
    Connect(1);
    labelAgent.Restart();
    labelAgent.Withdraw(LiveLabels().at(0));
    Settle();
    EXPECT_THAT(rsvp.errors, IsEmpty());
    ExpectInStep(1);
}

TEST_F(Labels, ARestartedAgentLearnsWhatIsLiveAndGrantsNoneOfItAgain) {
    Connect(1200);
    RestartLabelAgent();
    ExpectInStep(1200);

    Connect(10, 1201);
    ExpectInStep(1210);
    rsvp.Release(Many(Transit, 1210));
    Settle();
    ExpectInStep(0);
    EXPECT_EQ(labelAgent.wrongVersions, 0U);
}

// The judge holds each ILM to the version under which the agent granted its label: an engine whose ILM carries
// another, here that of the label's grant before the agent restarted, is named.
TEST_F(Labels, AnIlmUnderAnotherVersionThanItsLabelsGrantIsNamed) {
    Connect(1);
    RestartLabelAgent();
    Connect(1, 2);
    const uint32_t label = LiveLabels().back();  // labels are granted in turn
    const uint8_t version = labelAgent.Grants().at(label).second;
    ASSERT_NE(version, labelAgent.Grants().at(LiveLabels().front()).second);
    ASSERT_THAT(Disagreements(*this), IsEmpty());

    fesi::Ilm ilm = engine.tables.IlmsOfLabel(label).at(0);
    ASSERT_EQ(ilm.ucInLabelVer, version);
    ilm.ucInLabelVer = version - 1;
    engine.tables.ilms.Update({label, ilm.lspXcIndex}, ilm, 0);
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre(engine.name + " holds the in-label " + std::to_string(label) + " of XC index " +
                                     std::to_string(ilm.lspXcIndex) + " under version " + std::to_string(version - 1) +
                                     ", granted under " + std::to_string(version)));
}

// A static CR-LSP's label is found in the walk over every in-segment, here behind 5,000 of RSVP's, and the static
// pool's ring backup labels in a walk over every LSP. A message's walks visit a bounded number of objects, counted
// or not, so that each of the two goes on in a second message and no call passes over all of them.
TEST_F(Labels, TheListingOfAPoolThatMostInSegmentsAreNotInIsSpreadOverMessages) {
    constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute
    constexpr uint32_t kStaticInLabel = 1003;
    StartIfm();
    config.ChangeTeLink(11, QOB_OP_ADD);
    config.ChangeTeLink(12, QOB_OP_ADD);
    config.ChangeMplsDefault({kDownloadXcType, 1});
    Settle();
    Connect(5000);
    cfgi::StaticCrLspRecord crLsp{};
    crLsp.lspNameIndex = 7;
    crLsp.lsrRole = 2;
    crLsp.inIfIndex = 11;
    crLsp.outIfIndex = 12;
    crLsp.nextHop = 0x0A000C02;
    crLsp.bandwidth = 100;
    crLsp.inLabel = kStaticInLabel;
    crLsp.outLabel = 1002;
    config.ChangeStaticCrLsp(crLsp);
    Settle();
    ASSERT_EQ(labelAgent.Count(), 5001U);

    size_t staticMessages = 0;
    bus.observers.push_back([&](const Envelope& message) {
        if (!data.Carries(message)) return;
        const auto head = ZOBAN_ParseZobanMsgHead(message.data);
        staticMessages += head && head->poolId == Raw(LabelPool::Static);
    });
    RestartLabelAgent();
    EXPECT_FALSE(labelAgent.IsSmoothing());
    EXPECT_EQ(labelAgent.Count(), 5001U);
    EXPECT_THAT(labelAgent.Labels(), testing::Contains(kStaticInLabel));
    EXPECT_EQ(staticMessages, 4U);
}

TEST_F(Labels, ARequestThatDiedWithTheAgentIsMadeAgain) {
    bus.Drop(answers);
    Connect(3);
    ASSERT_THAT(LiveLabels(), testing::IsEmpty());
    RestartLabelAgent();
    ExpectInStep(3);
}

TEST_F(Labels, AnAgentThatRestartsInMidPassIsToldAllAgain) {
    Connect(1200);
    labelAgent.Restart();
    StepIntoPass(2);
    ASSERT_GT(labelAgent.Count(), 0U);
    ASSERT_LT(labelAgent.Count(), 1200U);
    labelAgent.Restart();
    Settle();
    ExpectInStep(1200);
}

TEST_F(Labels, LspsComeAndGoDuringAPassThatIsAskedForTwice) {
    Connect(1200);
    labelAgent.Restart();
    StepIntoPass(2);
    labelAgent.RequestSmoothing();
    rsvp.Release(Many(Transit, 100));
    rsvp.Release(Many(Transit, 100, 1101));
    Connect(50, 1201);
    ExpectInStep(1050);
}

TEST_F(Labels, ASmoothingSurvivesTheLossOfEachKindOfMessage) {
    Connect(1200);
    bus.Drop({.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_SMOOTH_REQUEST});
    bus.Drop(data, 4);
    for (uint8_t type : {ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN, ENUM_MSG_ZOBANI_BATCH_UPDATE_END}) {
        bus.Drop({.to = labelAgent.id, .type = type});
        bus.Drop({.from = labelAgent.id, .type = type});
    }
    RestartLabelAgent();
    Advance(60s);
    ExpectInStep(1200);
}

// A begin that waits for its answer is sent again with the pass's next number. When the agent asks anew, that
// begin is cancelled, and the new one is lost: the agent's answers to the old begin and its copy must not start
// the pass, or its data would be numbered from a begin that the agent never saw, and the agent, counting from
// the copy's number, would pass over the first message and age its labels.
TEST_F(Labels, AnAnswerToABeginThatANewRequestCancelledStartsNoPass) {
    Connect(1200);
    const Link begins{.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN};
    const Link beginAnswers{.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN};
    const Link requests{.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_SMOOTH_REQUEST};
    size_t beginsSeen = 0;
    bus.observers.push_back([&](const Envelope& message) { beginsSeen += begins.Carries(message); });
    bus.Hold(begins);
    bus.Hold(beginAnswers);
    labelAgent.RequestSmoothing(LabelPool::Dynamic);
    Settle();
    bus.Hold(requests);
    Advance(6s);
    bus.Resume(begins);
    Settle();
    ASSERT_EQ(beginsSeen, 2U) << "the begin and its copy sent again";

    bus.Drop(begins);
    bus.Resume(requests);
    Settle();
    bus.Resume(beginAnswers);
    Advance(60s);
    EXPECT_EQ(labelAgent.aged, 0U);
    ExpectInStep(1200);
}
TEST_F(Labels, APassThatTheAgentTurnsDownListsNothingUntilItAsksAgain) {
    Connect(3);
    labelAgent.beginResult = ZOBAN_BEGIN_BUSY;
    labelAgent.Restart();
    Advance(60s);
    EXPECT_THAT(labelAgent.Labels(), IsEmpty());

    labelAgent.beginResult = ZOBAN_BEGIN_ACCEPTED;
    labelAgent.RequestSmoothing();
    Settle();
    ExpectInStep(3);
}

TEST_F(Labels, ASmoothingAgesOutALabelWhoseReleaseWasLost) {
    Connect(2);
    bus.Drop({.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_RELEASE_RESOURCE});
    rsvp.Release(Transit());
    Settle();
    labelAgent.RequestSmoothing();
    Settle();
    EXPECT_EQ(labelAgent.aged, 1U);
    ExpectInStep(1);
}

TEST_F(Labels, AVerificationListsEachLiveLabelOnce) {
    Connect(1200);
    for (uint32_t perAnswer : {7, 5000}) {
        labelAgent.Verify(LabelPool::Dynamic, perAnswer);
        Settle();
        std::ranges::sort(labelAgent.verified);
        EXPECT_EQ(labelAgent.verified, LiveLabels());
    }
    EXPECT_EQ(labelAgent.verifications, 2U);
}

}  // namespace
