// What the receivers accept from an agent, and what they refuse.
#include "tests/fes/agent_messages.h"
#include "tests/fes/agent_test.h"
#include "tests/support/debug_prints.h"

namespace {

using namespace agent_messages;

// Hands messages to the receivers as an agent would send them and looks at what changed: the
// result, the counters, the states of the agent and the answers queued for it.
class FesiReceive : public AgentTest {
protected:
    bool NothingWasQueued() const { return ChannelInfo().acceptedEntries == 0; }
};

// The bodies in kSoundMessages are the base for the refusal tests below, so a message that is not
// accepted here would make those tests prove nothing.
TEST_F(FesiReceive, EverySoundMessageIsAccepted) {
    for (const auto& message : kSoundMessages) EXPECT_EQ(Deliver(message), TNQ_OK) << HexText(message);
    EXPECT_EQ(fes.receivedMsgs, kSoundMessages.size());
    EXPECT_EQ(fes.counters.decodeErrors, 0U);
}

TEST_F(FesiReceive, AMessageCutShortOfItsLengthIsRefusedUnanswered) {
    uint32_t cuts = 0;
    for (const auto& message : kSoundMessages) {
        for (const auto& cut : Truncations(message)) {
            // Each cut is one message, one refusal and one decode error, so the counter must equal
            // cuts at the end. The states checked there show that a cut message has no partial
            // effect either.
            EXPECT_EQ(Deliver(cut), TNQ_ERR_MSG_LENGTH) << HexText(cut);
            ++cuts;
        }
    }
    EXPECT_EQ(fes.counters.decodeErrors, cuts);
    EXPECT_TRUE(NothingWasQueued());
    EXPECT_FALSE(fes.ucP2pSubState);
    EXPECT_EQ(fes.ucFastDelState, FastDelState::None);
}

// Here the bytes are all there, and only usMsgLen says that they are not the message's.
TEST_F(FesiReceive, NothingBeyondTheStatedLengthIsRead) {
    // Copied on purpose, since the loop writes a new length into the message again and again.
    for (auto message : kSoundMessages) {
        // Byte 3 of the header is the message type, and bytes 0 and 1 are the length that Store
        // overwrites below.
        const uint8_t type = message[3];
        // An overrun notice does not answer every short length with an error; its own test further
        // down says which forms pass.
        if (type == MSG_FESI_RES_OVERRUN_NOTIFY) continue;
        for (uint16_t length = 0; length < message.size(); ++length) {
            Store<be16>(message, 0, length);
            // A subscription message that states no more than its header names no table. That is
            // accepted and changes nothing, even with a stated length below the header's size,
            // such as 0.
            const bool emptySubscription = type <= MSG_FESI_UNSUBSCRIBE_TABLE && length <= sizeof(FESI_MSG_HEADER_S);
            EXPECT_EQ(Deliver(message), emptySubscription ? TNQ_OK : TNQ_ERR_MSG_LENGTH) << HexText(message);
        }
    }
    EXPECT_TRUE(NothingWasQueued());
    EXPECT_FALSE(fes.ucP2pSubState);
}

TEST_F(FesiReceive, MalformedContentIsRefusedUnanswered) {
    // A subscription entry takes 20 bytes, so 30 bytes hold one and a half. The entry naming 0007
    // has the right size and is refused with the same code, since the code also covers an unknown
    // type. A body of 4 bytes is too short for type 22, whose sound form has 8.
    const std::pair<std::vector<uint8_t>, Result> cases[] = {
        {Message(4), TNQ_ERR_MSG_LENGTH},
        {Message(2, "0004 001e 00*30"), TNQ_ERR_MSG_LENGTH},
        {Message(3, "0004 0014" + Subscription("0007")), TNQ_ERR_MSG_LENGTH},
        {Message(5, "0002 0001 00"), TNQ_ERR_MSG_LENGTH},
        {Message(17, "0019 0004 00000009"), TNQ_ERR_MSG_LENGTH},
        {Message(22, "0018 0004 00000009"), TNQ_ERR_MSG_LENGTH},
        {Message(35, "0025 0000"), TNQ_ERR_MSG_LENGTH},
        {Message(35, "0026 0004 00000000"), 1},
        {Message(40, "0024 0000"), TNQ_ERR_MSG_LENGTH},
    };
    for (const auto& [message, result] : cases) EXPECT_EQ(Deliver(message), result) << HexText(message);
    EXPECT_TRUE(NothingWasQueued());
}

TEST_F(FesiReceive, AnOverrunNoticeWhoseLengthsLieIsReportedAndNotAnswered) {
    // The first two notices break off early and still give TNQ_OK. In the third, the last inner
    // length says 4 while 8 bytes follow, so 4 are left over; in the fifth, the inner length ffff
    // runs far past the 8 bytes around it.
    const std::pair<std::string, Result> cases[] = {
        {"0023", TNQ_OK},
        {"0023 0020 0002 0014", TNQ_OK},
        {"0023 0024  0002 0014 00*20  0001 0004 00*8", TNQ_ERR_MSG_LENGTH},
        {"0336 0018  0002 0014 00*20", TNQ_ERR_MSG_LENGTH},
        {"0336 0008  0002 ffff 00000000", TNQ_ERR_MSG_LENGTH},
    };
    for (const auto& [tlvs, result] : cases) {
        EXPECT_EQ(Deliver(Message(40, tlvs)), result) << tlvs;
        // Each notice raises one fault, whether its lengths hold or not. Taking the faults empties
        // the list, so the next notice is counted alone.
        EXPECT_EQ(firstBoard.TakeFaults().size(), 1U) << tlvs;
    }
    EXPECT_TRUE(NothingWasQueued());
}

TEST_F(FesiReceive, AnAgentThatIsNotReadyIsNotListenedTo) {
    const auto subscription = Message(1, "0001 0004 000a 0000");
    // A sender with an unknown process id is dropped with TNQ_OK, before the message is counted
    // for any agent.
    EXPECT_EQ(firstBoard.Deliver({agent.id + 1, sim::kTnqPid, Interface::Fesi, subscription}), TNQ_OK);
    EXPECT_EQ(fes.receivedMsgs, 0U);

    fes.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    EXPECT_EQ(Deliver(subscription), TNQ_OK);
    EXPECT_EQ(ctx.fes.uiFesUnavailMsgNum, 1U);

    fes.partnerState = HA_PARTNER_STATE_AVAILABLE;
    fes.ucServiceState = FesServiceState::Unavailable;
    EXPECT_EQ(Deliver(subscription), TNQ_OK);
    // Both messages of the known agent count as received, although neither was acted on; the
    // subscription must not have taken effect.
    EXPECT_EQ(fes.receivedMsgs, 2U);
    EXPECT_FALSE(fes.ucP2pSubState);

    // But the end of a blackout is heard without service.
    ctx.config.fesPatchLoading = true;
    EXPECT_EQ(Deliver(Message(51)), TNQ_OK);
    EXPECT_FALSE(ctx.config.fesPatchLoading);
}

TEST_F(FesiReceive, AnAgentWhoseChannelCouldNotBeMadeIsHeardButNotAnswered) {
    // Takes the channel out and leaves an empty one, as if it had never been made. It is put back
    // at the end so that the fixture has its own channel again.
    const Channel channel = std::exchange(fes.channel, {});
    for (const auto& message : kSoundMessages) EXPECT_EQ(Deliver(message), TNQ_OK) << HexText(message);
    Settle();
    EXPECT_THAT(agent.received, testing::IsEmpty());
    fes.channel = channel;
}

TEST_F(FesiReceive, OnlyTheSubscriptionToItsStateTurnsATableOn) {
    // Two entries of 20 bytes make 0028. They are handled in order, so 000a has already started
    // its pass when 0007 makes the whole message fail.
    EXPECT_EQ(Deliver(Message(2, "0004 0028" + Subscription("000a") + Subscription("0007"))), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(fes.ucSmoothState, ACTIVE_SMOOTH_STATE_START) << "the entry before the wrong one counts";
    EXPECT_EQ(fes.ucProcState, SmoothReason::Smooth);
    EXPECT_EQ(fes.ucP2mpSmoothState, ACTIVE_SMOOTH_STATE_INIT);
    EXPECT_FALSE(fes.ucP2pSubState);
    EXPECT_THAT(firstBoard.Reports().diagnostics.back().text,
                testing::AllOf(testing::HasSubstr("ACTIVE_SMOOTH_STATE_START"), testing::HasSubstr("P2P smooth")));

    // The pass for 000a has already started, so asking for it again is counted as a state error.
    Deliver(Message(2, "0004 0014" + Subscription("000a")));
    EXPECT_EQ(ctx.fes.uiFesSmoothStateErrNum, 1U);

    // The table is named by the first two bytes, so a TLV of 2 bytes and one of 4 both work. One
    // message turns on both tables, and no timer starts because the clients are not resending.
    EXPECT_EQ(Deliver(Message(1, "0001 0002 0045  0001 0004 000a 0000")), TNQ_OK);
    EXPECT_TRUE(fes.ucP2pSubState && fes.ucP2mpSubState);
    EXPECT_FALSE(fes.tableStateTimer);

    Deliver(Message(3, "0004 0014" + Subscription("0045")));
    EXPECT_TRUE(fes.ucP2pSubState && !fes.ucP2mpSubState);
}

TEST_F(FesiReceive, ASubscriptionWhileTheClientsStillResendStartsTheGuardTimer) {
    // The clients are still resending their data. In this state a subscription to a real table
    // starts the guard timer, while one that names 0005 only raises the counter.
    ctx.ha.DateSmoothState = TNQ_SMOOTH_WITH_TEM;
    Deliver(Message(1, "0001 0004 0005 0000"));
    EXPECT_EQ(ctx.fes.uiFesSubTabStateErrNum, 1U);
    EXPECT_FALSE(fes.tableStateTimer);

    Deliver(Message(1, "0001 0004 000a 0000"));
    EXPECT_TRUE(fes.tableStateTimer);
}

TEST_F(FesiReceive, ASequenceErrorDropsWhatIsQueuedInTheNamedStreamOnly) {
    // Queues one download, reports a sequence error for the named message type, and tells how many
    // downloads are left: 1 if the download stream was spared, 0 if it was dropped.
    const auto downloadsLeftAfter = [&](const std::string& namedType) {
        Queue(MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_DELETE), FesiTunnelEntry{});
        Deliver(Message(22, "0018 0008 00000009 " + namedType + " 0000"));
        const uint32_t queued = ChannelInfo().queuedEntries;
        // Answers may be queued as well, so the downloads are found as the difference that
        // clearing their stream makes. The clearing also gives the next call an empty stream to
        // start from.
        QWIXT_ClearSendEntryBySeqType(fes.channel, FESI_SEQ_DOWNLOAD);
        return queued - ChannelInfo().queuedEntries;
    };
    fes.ucSmoothState = fes.ucP2mpSmoothState = ACTIVE_SMOOTH_STATE_DOING;
    fes.ucProcState = SmoothReason::Smooth;

    // An error in type 0005 ends the P2P pass and leaves P2MP running, as ucProcState alone was
    // set to Smooth. Just 0006, the type that download messages carry, empties the download
    // stream.
    EXPECT_EQ(downloadsLeftAfter("0005"), 1U);
    EXPECT_EQ(fes.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(fes.ucProcState, SmoothReason::None);
    EXPECT_EQ(fes.ucP2mpSmoothState, ACTIVE_SMOOTH_STATE_DOING);
    EXPECT_EQ(downloadsLeftAfter("0007"), 1U);
    EXPECT_EQ(downloadsLeftAfter("0006"), 0U);
}

TEST_F(FesiReceive, OnlyAFreshComponentAsksForAFastDeleteAndOnlyOnce) {
    Deliver(Message(35, kInService));
    EXPECT_EQ(fes.ucFastDelState, FastDelState::None) << "the switch is off";

    // Both conditions are set together to show that a promoted standby is left alone even with the
    // switch on.
    ctx.config.uiFesFastDelFlag = ctx.work.PromptPrimary = true;
    Deliver(Message(35, kInService));
    EXPECT_EQ(fes.ucFastDelState, FastDelState::None) << "a promoted standby has its objects";

    ctx.work.PromptPrimary = false;
    Deliver(Message(35, kInService));
    EXPECT_EQ(fes.ucFastDelState, FastDelState::Running);

    // Type 35 carries this body too, and the state is Finished afterwards. Coming into service
    // once more must not start a second fast delete or its timer.
    Deliver(Message(35, "0025 0004 01000000"));
    Deliver(Message(35, kInService));
    EXPECT_EQ(fes.ucFastDelState, FastDelState::Finished);
    EXPECT_FALSE(fes.fastDelTimer);
}

// Of what the fast delete says as it is sent, only the packing of its messages is at the error topic.
TEST_F(FesiReceive, AFastDeleteTellsOfItsSendingBelowTheErrorTopic) {
    // Both topics are switched on, so a line that came out at the wrong one would be caught. The
    // two texts also differ in ret and Ret.
    ctx.debug.TnqDbgSwitch = Raw(DebugLevel::Error) | Raw(DebugLevel::Info);
    ctx.config.uiFesFastDelFlag = true;
    Deliver(Message(35, kInService));
    Settle();
    ASSERT_EQ(fes.ucFastDelState, FastDelState::Running);
    EXPECT_THAT(TopicsPrinting(firstBoard, "[FesFastDel]Send fes fast del msg, ret=0."),
                testing::ElementsAre(SwitchIdOf(DebugLevel::Info)));
    EXPECT_THAT(TopicsPrinting(firstBoard, "[FesFastDel]Begin to send fes quick del message, Ret=0."),
                testing::ElementsAre(SwitchIdOf(DebugLevel::Error)));
}

TEST_F(FesiReceive, AFastDeleteThatEndsLateIsFollowedByBothTables) {
    ctx.config.uiFesFastDelFlag = true;
    Deliver(Message(35, kInService));
    // Long enough for the guard timer to give up. The tables are still untouched then, since the
    // resynchronisation waits for the late end.
    Advance(181s);
    EXPECT_EQ(fes.ucFastDelState, FastDelState::TimedOut);
    EXPECT_EQ(fes.ucSmoothState, ACTIVE_SMOOTH_STATE_INIT);

    // This message alone starts the passes of both tables; the agent has not asked for either of
    // them.
    Deliver(Message(44));
    EXPECT_EQ(fes.ucSmoothState, ACTIVE_SMOOTH_STATE_START);
    EXPECT_EQ(fes.ucP2mpSmoothState, ACTIVE_SMOOTH_STATE_START);
    EXPECT_EQ(fes.ucProcP2mpState, SmoothReason::Smooth);
}

}  // namespace
