// The platform's messages, cut short at each length, are not applied. Each test also sends the whole
// message, to show that what it looks at would have changed.
#include "host/pipes.h"
#include "host/timers.h"
#include "tests/support/router_test.h"
#include "tnq/wire/diagnostics.h"
#include "zok/qorda.h"

namespace {

using namespace testing;

// Sends the first board messages cut at every length and checks that what the whole message would
// change stays as it was. DeliverCuts drops the results of the deliveries, so the tests judge by
// what can be seen afterwards: alarms, pipes, records shown or the pace of a stop. Most tests send
// the whole message after its cuts on the same board; the overload notice has a separate test for
// its whole form.
class CutMessages : public RouterTest {
protected:
    // Takes the envelope by value because the loop overwrites its data; the caller's message stays
    // whole for the delivery that follows.
    void DeliverCuts(sim::Envelope message) {
        for (const auto& cut : Truncations(message.data)) {
            message.data = cut;
            firstBoard.Deliver(message);
        }
    }

    sim::Envelope OnQueue(YAX_RECV_IID_E queue, const auto& layout) const {
        return {firstBoard.id, firstBoard.id, {}, sim::PayloadOf(layout), queue};
    }
};

TEST_F(CutMessages, AnExpiryRunsNoTimer) {
    config.StoreSpecification(cfgi::kQebEgressLspLimit, 1);
    StartAll();
    rsvp.Connect(sim::Egress());  // raises an alarm, which a timer sends again a second later

    auto& timers = firstBoard.Platform().Service<zok::Timers>();
    std::vector<sim::Envelope> expiries;
    // The bus clock is not moved: the timers are asked what is due a second from now, and the
    // expiries reach the board only when the test delivers them.
    while (const auto expiry = timers.TakeExpiry(bus.clock.NowMs() + 1000)) {
        expiries.push_back(OnQueue(YAX_IID_TIMER, *expiry));
    }

    // The cuts of every expiry go before any whole one, so the one alarm counted next is the one
    // that Connect raised; the whole expiries then add its repetition.
    for (const auto& expiry : expiries) DeliverCuts(expiry);
    EXPECT_THAT(firstBoard.Reports().alarms, SizeIs(1));
    for (const auto& expiry : expiries) firstBoard.Deliver(expiry);
    EXPECT_THAT(firstBoard.Reports().alarms, SizeIs(2));
}

TEST_F(CutMessages, APipeIsNeitherOpenedNorClosed) {
    constexpr uint32_t kPeer = 0x65;
    constexpr uint32_t kUnknownSocket = 7;
    StartMaster();
    auto& pipes = firstBoard.Platform().Service<zok::Pipes>();
    const auto stateOf = [&](uint32_t pipe) {
        return pipes.Find(pipe) ? std::optional(pipes.Find(pipe)->state) : std::nullopt;
    };
    const auto expectOnlyWholeGives = [&](const auto& layout, std::optional<zok::Pipe::State> state) {
        const auto before = stateOf(layout.pipeId);
        DeliverCuts(OnQueue(YAX_IID_PIPE, layout));
        EXPECT_EQ(stateOf(layout.pipeId), before);
        firstBoard.Deliver(OnQueue(YAX_IID_PIPE, layout));
        EXPECT_EQ(stateOf(layout.pipeId), state);
    };

    const uint32_t offered = pipes.Add(kPeer, kUnknownSocket, zok::Pipe::Offered);
    expectOnlyWholeGives(ZOK_PIPE_REQUEST_S{.ucMsgType = ZOK_PIPE_OPEN_REQUEST, .pipeId = offered}, zok::Pipe::Open);
    expectOnlyWholeGives(ZOK_PIPE_REQUEST_S{.ucMsgType = ZOK_PIPE_CLOSE_REQUEST, .pipeId = offered}, std::nullopt);

    // A whole open response ends this pipe instead of opening it, so the change to look for is
    // from Opening to no pipe.
    const uint32_t orphan = pipes.Add(kPeer, kUnknownSocket, zok::Pipe::Opening);
    expectOnlyWholeGives(
        ZOK_PIPE_RESPONSE_S{.ucMsgType = ZOK_PIPE_OPEN_RESPONSE, .serviceId = kUnknownSocket, .pipeId = orphan},
        std::nullopt);
}

TEST_F(CutMessages, ADebugQueryShowsNothing) {
    StartAll();
    const TNQ_LSP_KEY_S key = sim::Transit().key;
    ASSERT_EQ(rsvp.Connect(sim::Transit()).code, AnswerCode::Success);
    const diag::LspParameters named{
        {.DestAddr = key.ipv4.egress, .TunnelId = key.tunnelId, .SrcAddr = key.ipv4.extTunnelId}, key.lspId};
    const auto query = sim::Atom::Query(QORDA_CLASS_STRUCT,
                                        {{QORDA_FIELD_STRUCT_ID, be32{diag::kLsp}}, {QORDA_FIELD_PARAMETERS, named}});

    config.answers.clear();
    DeliverCuts(config.Encode({ENUM_MSG_APPCFGI_QUERY_REQ, {query}}));
    Settle();
    EXPECT_THAT(config.answers, Each(Field(&sim::ConfigAnswer::records, IsEmpty())));

    // Now the message is complete and only the value of its last condition is short, so the LSP
    // parameters must stay at the back of the query.
    sim::Atom shortened = query;
    for (const auto& cut : Truncations(query.conditions.back().value)) {
        shortened.conditions.back().value = cut;
        EXPECT_THAT(config.Pages(shortened).at(0).records, IsEmpty()) << cut.size();
    }
    EXPECT_THAT(config.Pages(query).at(0).records, Not(IsEmpty()));
}

// An overloaded CPU shows in the stop of work, which then pauses between its slices.
class CutOverloadNotice : public CutMessages {
protected:
    CutOverloadNotice() {
        config.StoreSpecification(cfgi::kQebCpuOverload, 1);
        StartAll();
        // The stop needs enough LSPs for more than one slice; a slowed stop that ended in its
        // first slice would look like a normal one.
        rsvp.AskToConnect(sim::Many(sim::Transit, 500));
        Settle();
    }

    // A stop that pauses has no result yet when Settle returns; it comes once the clock advances,
    // as the last test shows.
    bool StopsWithoutAPause() {
        haAgent.StopWork(firstBoard);
        Settle();
        return !haAgent.Results(MSG_HA_STOP_WORK).empty();
    }

    sim::Probe support{bus, 0x30, "support", Interface::Support};
    // Level 3, and another TLV behind it, so that some cuts leave the level whole.
    const sim::Envelope notice{support.id, firstBoard.id, Interface::Support,
                               Hex("001c 00 96 00000000 0006 0008 00000003 00008101 0005 0004 00000000")};
};

TEST_F(CutOverloadNotice, SlowsNoJob) {
    // The notice declares 0x1c, 28 bytes, and its level ends with byte 20, so cuts of 20 to 27
    // bytes still hold level 3 and must fail on the declared length.
    DeliverCuts(notice);
    EXPECT_THAT(firstBoard.TakeFaults(), Each(HasSubstr("Check length failed")));
    EXPECT_TRUE(StopsWithoutAPause());
}

TEST_F(CutOverloadNotice, WouldHaveIfItWereWhole) {
    EXPECT_EQ(firstBoard.Deliver(notice), 0);
    EXPECT_FALSE(StopsWithoutAPause());
    Advance(1min);
    EXPECT_THAT(haAgent.Results(MSG_HA_STOP_WORK), ElementsAre(0));
}

}  // namespace
