// The control exchanges with an agent, byte for byte: what TNQ answers, what it asks, and what it asks again.
#include "fes/download.h"
#include "fes/pack.h"
#include "tests/fes/agent_test.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// All these messages share a head of 16 bytes: length, flags, type, number, table, two zero bytes
// and a last word. TLVs follow, each a type, a length and a value. Here 0x18 is 24: the head, 4
// bytes of TLV head and 4 of value. Table 0x0a is the P2P table and 0x45 the P2MP one, which
// Requests() prints as 10 and 69.
constexpr char kInService[] = "0018 00 23 00000005 000a 0000 00000005  0025 0004 00000000";
constexpr char kSubscribeState[] = "0018 00 01 00000005 000a 0000 00000005  0001 0004 000a 0000";
// The table 0x0019 in the head is neither of the two tables; the request starts a pass over both.
constexpr char kSmoothRequest[] = "001c 00 11 00000005 0019 0000 00000005  0019 0008 00000009 0011 0000";
constexpr char kVerifyRequest[] = "001c 00 0e 00000005 0019 0000 00000005  0019 0008 00000009 000e 0000";
constexpr char kStopVerifying[] = "0010 00 29 00000005 0045 0000 00000005";
// The length 0x34 is 52: the head, then a TLV whose 32 bytes hold two nested ones of 24 and 8. The
// number 5 and the last word 6 differ on purpose of the comparison, since an answer built afresh
// would end in 5.
constexpr char kOverrun[] =
    "0034 01 28 00000005 000a 0000 00000006  0023 0020  0002 0014 00000003 00000000 00000031 00000021 03000000"
    "  0001 0004 0000abcd";

class FesiExchange : public AgentTest {
protected:
    FesiExchange() { ctx.self.VrIndex = 3; }

    // What has reached the agent since this was last asked.
    std::vector<sim::Envelope> Received() {
        // Whatever is still on its way must arrive before the list is taken. Taking empties the
        // list, so a message is seen by one call only, and an expectation on the result uses it
        // up.
        Settle();
        return std::exchange(agent.received, {});
    }

    std::vector<std::string> ReceivedHex() {
        std::vector<std::string> texts;
        for (const auto& message : Received()) texts.push_back(HexText(message.data));
        return texts;
    }

    // As "18/10": the type and the table of each request.
    std::vector<std::string> Requests() {
        std::vector<std::string> names;
        // Each call overwrites the member, so a test that answers an older request later must copy
        // it first.
        requests = Received();
        std::erase_if(requests, [](const sim::Envelope& message) { return message.IsAnswer(); });
        for (const auto& request : requests) {
            const uint16_t table = Load<FESI_MSG_HEADER_S>(request.data).usTableId;
            names.push_back(std::to_string(request.Type()) + "/" + std::to_string(table));
        }
        return names;
    }

    // The echo keeps the table and the body and gains the answer flag. An offset other than 0
    // shifts the number, which makes an answer that fits no outstanding request.
    void Answer(const sim::Envelope& request, uint32_t numberOffset = 0) {
        sim::Payload echo = request.data;
        auto header = Load<FESI_MSG_HEADER_S>(echo);
        header.ucFlag |= TNQ_MSG_FLAG_ANSWER;
        header.uiSeqNum += numberOffset;
        Store(echo, 0, header);
        Deliver(echo);
    }

    // An answer may release the next request, so rounds go on until one brings none. A request
    // taken by an earlier call and left unanswered stays unanswered.
    void AnswerEverything() {
        while (!Requests().empty()) {
            for (const auto& request : requests) Answer(request);
        }
    }

    std::vector<sim::Envelope> requests;  // those that Requests() last named
};

// An answer sets 0x80 in the flags, so 00 becomes 80 and 01 becomes 81, and repeats the request's
// number in the last word: 6 and 9 come back as 6 and 6. The overrun notice is the exception,
// echoed with its own last word. Type 0x16 keeps its length of 28, but its 12 bytes of body return
// as zeros.
TEST_F(FesiExchange, AnswersAreExact) {
    const std::pair<std::string, std::string> cases[] = {
        {kInService, "0018 80 23 00000005 000a 0000 00000005  0025 0004 00000000"},
        {kOverrun,
         "0034 81 28 00000005 000a 0000 00000006  0023 0020  0002 0014 00000003 00000000 00000031 00000021 03000000"
         "  0001 0004 0000abcd"},
        {"0010 00 2c 00000006 0045 0000 00000009", "0010 80 2c 00000006 0045 0000 00000006"},
        {"0010 00 33 00000007 000a 0000 00000009", "0010 80 33 00000007 000a 0000 00000007"},
        {"001c 00 16 00000008 000a 0000 00000008  0018 0008 00000009 0005 0000",
         "001c 80 16 00000008 000a 0000 00000008  00*12"},
        {"0018 00 23 00000009 0045 0000 00000000  0025 0004 01000000",
         "0018 80 23 00000009 0045 0000 00000009  0025 0004 01000000"},
    };
    for (const auto& [request, answer] : cases) {
        Deliver(request);
        EXPECT_THAT(ReceivedHex(), ElementsAre(HexText(answer)));
    }

    Deliver("0018 00 23 00000009 000a 0000 00000009  0025 0004 02000000");
    EXPECT_THAT(Received(), IsEmpty()) << "there is no such service state";
    EXPECT_EQ(fes.ucServiceState, FesServiceState::Unavailable);
}

// The fixture fails the test if the copy is left behind or freed twice.
TEST_F(FesiExchange, AnOverrunNoticeThatIsNeverEchoedIsFreed) {
    // With the peer unavailable the echo stays queued. The reset drops the first copy, hence one
    // entry and not two at the end, and the second copy is left for the teardown to free.
    QWIXT_SetPeerStatus(fes.channel, QWIXT_PEER_UNAVAILABLE);
    Deliver(kOverrun);
    QWIXT_ResetInstance(fes.channel);
    Deliver(kOverrun);
    EXPECT_EQ(ChannelInfo().queuedEntries, 1U);
    EXPECT_THAT(Received(), IsEmpty());
}

TEST_F(FesiExchange, EachTableStateRequestWaitsForTheRightAnswerToTheOneBefore) {
    Deliver(kSubscribeState);
    ASSERT_THAT(Requests(), ElementsAre("12/10"));
    const sim::Envelope begin = requests[0];

    Answer(begin, 1);
    EXPECT_THAT(Requests(), IsEmpty()) << "another number";
    sim::Envelope otherTable = begin;
    // Offset 20 is past the head of 16 bytes and the TLV's own 4, so the body's table changes
    // while the head still names the P2P one.
    Store<be16>(otherTable.data, 20, FESI_TABLE_P2MP);
    Answer(otherTable);
    EXPECT_THAT(Requests(), IsEmpty()) << "another table";

    Answer(begin);
    // The repeated answer finds nothing waiting for it, so a single request of type 5 follows.
    Answer(begin);
    ASSERT_THAT(Requests(), ElementsAre("5/10"));
    Answer(requests[0]);
    ASSERT_THAT(Requests(), ElementsAre("13/10"));
    Answer(requests[0]);
    EXPECT_EQ(ChannelInfo().awaitedEntries, 0U);
}

TEST_F(FesiExchange, OnlyControlRequestsAreSentAgain) {
    FesiTunnelEntry tunnel{};
    tunnel.usTableId = FESI_TABLE_P2P;
    Queue(MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_DELETE), tunnel);
    Deliver(kSubscribeState);
    // The begin arrives first although the delete was queued before it.
    ASSERT_THAT(Requests(), ElementsAre("12/10", "6/10"));
    const sim::Envelope begin = requests[0];

    Advance(5s);
    EXPECT_THAT(ReceivedHex(), ElementsAre(HexText(begin.data)));
    Answer(begin);
    AnswerEverything();
    // Twenty seconds are long enough for a resend, yet short of the idle time after which an empty
    // download would go out.
    Advance(20s);
    EXPECT_THAT(Received(), IsEmpty());
}

TEST_F(FesiExchange, TheFifthResendLeavesAHealthRecord) {
    ctx.config.ucTavuAppSwitch = HealthSwitch::On;
    const auto recorded = [&] { return ctx.diag.health.Find(HealthCode::ResendWithFes) != nullptr; };
    // No answer is ever given. Steps of one second stop the clock right after the fourth resend,
    // and then after the fifth, without relying on the intervals between them.
    Deliver(kSubscribeState);
    while (ChannelInfo().resentMessages < 4) Advance(1s);
    EXPECT_FALSE(recorded());
    while (ChannelInfo().resentMessages < 5) Advance(1s);
    EXPECT_TRUE(recorded());
}

TEST_F(FesiExchange, AnIdleChannelSendsEmptyDownloadsThatTakeNumbers) {
    Queue(MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_DELETE), FesiTunnelEntry{});
    Advance(29s);
    EXPECT_EQ(Received().size(), 1U);
    // The empty downloads fall due about every 30 seconds: none by 29, two by 61. Each is a bare
    // head, and they take 2 and 3 because the delete took 1.
    Advance(32s);
    EXPECT_THAT(ReceivedHex(), ElementsAre(HexText("0010 00 06 00000002 000a 0000 00000002"),
                                           HexText("0010 00 06 00000003 000a 0000 00000003")));
}

TEST_F(FesiExchange, AnXcAttributeIsDeletedByItsEntryAlone) {
    FesiXcAttrEntry entry{};
    entry.usTableId = FESI_TABLE_P2MP;
    entry.uiLspXcIndex = 0x21;
    entry.ucLspXcType = fesi::kXcP2mp;
    Queue(0x006F0500, entry);
    // The entry is changed after it was queued, and both indexes must still appear in the one
    // message.
    entry.uiLspXcIndex = 0x22;
    Queue(0x006F0500, entry);
    EXPECT_THAT(ReceivedHex(),
                ElementsAre(HexText("003c 00 06 00000001 0045 0000 00000001  0002 0008 00000003 00000000"
                                    "0256 000c 0500 0008 00000021 20 000000  0256 000c 0500 0008 00000022 20 000000")));
}

TEST_F(FesiExchange, EachTableOfASmoothingRunsFromBeginToEnd) {
    Deliver(kSmoothRequest);
    ASSERT_THAT(Requests(), ElementsAre("18/10", "18/69"));
    const auto begins = requests;

    Answer(begins[1], 7);
    EXPECT_EQ(ctx.fes.unmatchedBeginAnswers, 1U);
    Answer(begins[1]);
    // The answer alone moves the table to DOING; its end goes out only when Requests() settles, so
    // the state can be seen in between.
    EXPECT_EQ(fes.ucP2mpSmoothState, ACTIVE_SMOOTH_STATE_DOING);
    ASSERT_THAT(Requests(), ElementsAre("19/69")) << "an empty table has no data message";
    EXPECT_EQ(fes.ucP2mpSmoothState, ACTIVE_SMOOTH_STATE_END);

    Answer(requests[0]);
    EXPECT_EQ(fes.ucP2mpSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(fes.ucProcP2mpState, SmoothReason::None);
    // The P2P begin is still unanswered, and that table keeps its own state and reason while the
    // other finishes.
    EXPECT_EQ(fes.ucSmoothState, ACTIVE_SMOOTH_STATE_START);
    EXPECT_EQ(fes.ucProcState, SmoothReason::Smooth);
}

TEST_F(FesiExchange, ASecondSmoothRequestCancelsThePassThatIsUnderWay) {
    Deliver(kSmoothRequest);
    Requests();
    const auto oldBegins = requests;
    Answer(oldBegins[0]);
    Deliver(kSmoothRequest);
    // This answer belongs to the cancelled pass and is counted as unmatched. The P2P table, whose
    // old begin was answered in time, sends no end for it either: both tables start over.
    Answer(oldBegins[1]);
    EXPECT_THAT(Requests(), ElementsAre("18/10", "18/69"));
    EXPECT_EQ(ctx.fes.unmatchedBeginAnswers, 1U);
}

TEST_F(FesiExchange, AVerificationNeverDisturbsASmoothing) {
    Deliver(kVerifyRequest);
    EXPECT_EQ(Received().size(), 1U) << "only the answer: nothing was ever sent";
    EXPECT_EQ(ctx.fes.refusedVerifications, 1U);

    Deliver(kSmoothRequest);
    Requests();
    const auto begins = requests;
    Answer(begins[0]);
    // The P2P pass runs to its end here, while the P2MP begin, not among the new requests, stays
    // open.
    AnswerEverything();

    Deliver(kVerifyRequest);
    EXPECT_THAT(Requests(), ElementsAre("18/10")) << "the other table still smooths";
    // The stop names the P2MP table, which is smoothing and not verifying, so it is answered but
    // changes nothing, and the P2P verification goes on.
    Deliver(kStopVerifying);
    EXPECT_THAT(ReceivedHex(), ElementsAre(HexText("0010 80 29 00000005 0045 0000 00000005")));
    EXPECT_EQ(fes.ucProcState, SmoothReason::Verification);
}

TEST_F(FesiExchange, AStopEndsTheVerificationOfBothTables) {
    Deliver(kSmoothRequest);
    AnswerEverything();
    Deliver(kVerifyRequest);
    ASSERT_THAT(Requests(), ElementsAre("18/10", "18/69"));

    Deliver(kStopVerifying);
    ASSERT_THAT(Requests(), ElementsAre("42/69"));
    // The smoothing took numbers 1 to 4 for two begins and two ends, the verification 5 and 6 for
    // its begins, so the stop is 7. Only the P2MP table is sent one, though both verifications
    // end.
    EXPECT_EQ(HexText(requests[0].data), HexText("0010 00 2a 00000007 0045 0000 00000000"));
    EXPECT_EQ(fes.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(fes.ucProcState, SmoothReason::None);

    Answer(requests[0]);
    // The two verification begins were never answered, so a count of 0 shows that the stop
    // withdrew them as well.
    EXPECT_EQ(ChannelInfo().awaitedEntries, 0U);
    Answer(requests[0]);
    EXPECT_EQ(ctx.fes.unmatchedDataStopAnswers, 1U);
}

// A hundred bytes are ample for a begin, so the refusal is not for want of room, and nothing half
// written may remain in the writer.
TEST_F(FesiExchange, ABeginWithoutABatchNumberIsNotPacked) {
    std::array<uint8_t, 100> room{};
    TlvWriter out(room);
    FesiControlEntry entry{};
    EXPECT_EQ(TNQ_MmgrFesiPackMsg(nullptr, fesi::kOperSmoothBegin, entry, 1, out, ctx), TNQ_ERR_CANNOT_PACK);
    EXPECT_EQ(out.Length(), 0U);
}

}  // namespace
