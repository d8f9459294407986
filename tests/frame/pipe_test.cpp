// The opening and closing of pipes, and the reading of their packets.
#include "host/pipes.h"
#include "tests/support/component_test.h"

namespace {

// Plays the pipe library's part: it offers one pipe, tells the component about it in messages, and
// signals when packets wait. What was read is judged by the statistics.
class PipeReception : public MasterComponentTest {
protected:
    // Expects 0 for damaged messages too, so a test has to look at the pipe or the counters to see
    // whether a message was acted on.
    void Tell(sim::Payload message) { EXPECT_EQ(firstBoard.Deliver({0, 0, {}, std::move(message), YAX_IID_PIPE}), 0); }

    sim::Payload Request(ZOK_PIPE_MSG_E type) const {
        return sim::PayloadOf(ZOK_PIPE_REQUEST_S{.ucMsgType = type, .pipeId = pipe});
    }

    // Sets the socket state by hand in place of a registration, because packets are read only in
    // that state.
    void OpenRegistered() {
        Tell(Request(ZOK_PIPE_OPEN_REQUEST));
        ctx.pipe.sockCompState = TNQ_SOCK_COMP_REGISTERED;
    }

    void Write(sim::Payload data, std::optional<MBUF_IP_INFO_S> addresses = MBUF_IP_INFO_S{}) {
        ASSERT_TRUE(pipes.Write(pipe, {std::move(data), addresses}));
    }

    void Signal(uint32_t state = ZOK_PIPE_DATA) { pipes.receive(pipe, 0, state, &ctx); }

    // Must be declared before pipe, whose initialiser uses it.
    zok::Pipes& pipes = zok::Service<zok::Pipes>();
    const uint32_t pipe = pipes.Add(0x65, 7, zok::Pipe::Offered);
    const SocketStatistics& statistics = ctx.pipe.statistics;
};

TEST_F(PipeReception, OnlyWholeRequestsOpenAndClose) {
    // No cut request may open the pipe, however much of it is there.
    for (const auto& cut : Truncations(Request(ZOK_PIPE_OPEN_REQUEST))) Tell(cut);
    EXPECT_EQ(pipes.Find(pipe)->state, zok::Pipe::Offered);
    Tell(Request(ZOK_PIPE_OPEN_REQUEST));
    EXPECT_EQ(pipes.Find(pipe)->state, zok::Pipe::Open);
    EXPECT_EQ(pipes.Find(pipe)->token.tokens, 20u);

    for (const auto& cut : Truncations(Request(ZOK_PIPE_CLOSE_REQUEST))) Tell(cut);
    EXPECT_TRUE(pipes.Find(pipe));
    Tell(Request(ZOK_PIPE_CLOSE_REQUEST));
    EXPECT_FALSE(pipes.Find(pipe));
}

TEST_F(PipeReception, PipeOfAnUnknownSocketIsClosed) {
    const auto response =
        sim::PayloadOf(ZOK_PIPE_RESPONSE_S{.ucMsgType = ZOK_PIPE_OPEN_RESPONSE, .serviceId = 7, .pipeId = pipe});
    for (const auto& cut : Truncations(response)) Tell(cut);
    EXPECT_TRUE(pipes.Find(pipe));
    // The whole response names a socket that the component does not know, so the pipe is given up
    // instead of kept.
    Tell(response);
    EXPECT_FALSE(pipes.Find(pipe));
}

TEST_F(PipeReception, FailuresAreCounted) {
    Tell(Hex("07 00*27"));
    Tell(Hex("04 00*23 00000000"));
    // Differs from the message before only in its last word, which is not 0, so just this one
    // counts as a failed close.
    Tell(Hex("04 00*23 00000009"));
    EXPECT_EQ(ctx.pipe.unknownMessages, 1u);
    EXPECT_EQ(ctx.pipe.failedCloses, 1u);
}

TEST_F(PipeReception, OnlyARegisteredComponentReadsAndOnlyTwentyAtATime) {
    OpenRegistered();
    for (int i = 0; i < 25; ++i) Write(Hex("01020304"));
    Signal(ZOK_PIPE_FLUSH);
    // One step short of registered: the waiting packets must stay where they are. The flush before
    // it reads nothing either, although the component was registered then.
    --ctx.pipe.sockCompState;
    Signal();
    EXPECT_EQ(statistics.recvPipeCount, 0u);

    ++ctx.pipe.sockCompState;
    Signal();
    EXPECT_EQ(statistics.recvPipeCount, 20u);
    // The five packets left over from the first twenty need a signal of their own.
    Signal();
    EXPECT_EQ(statistics.recvPipeCount, 25u);
}

TEST_F(PipeReception, UnusablePacketIsDroppedAndEndsTheCall) {
    OpenRegistered();
    // Exactly 2048 bytes, the most that fits; the first packet written is one byte longer.
    const auto largest = Hex("11*1024 22*1024");
    Write(Hex("00*2049"));
    Write(Hex("00"), std::nullopt);
    Write(largest);
    // Each signal takes one packet: the first two are dropped, for their size and for the missing
    // addresses, and each ends its call. They still count as received, so the total rises to 3
    // with 2 drops.
    for (uint32_t taken : {1, 2, 3}) {
        Signal();
        EXPECT_EQ(statistics.recvPipeCount, taken);
    }
    EXPECT_EQ(statistics.recvPipeDropCount, 2u);
    EXPECT_TRUE(std::ranges::equal(ctx.pipe.receiveBuffer, largest));
}

}  // namespace
