#include "sim/router/bus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/peers/peer.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;

struct TwoPeers {
    // Sends as a board does, so that the send can fail.
    bool Send(uint8_t type) { return bus.Send(a.id, b.id, Raw(Interface::Tnqi), Payload{0, 4, 0, type}); }

    std::vector<int> Arrived() {
        bus.Settle();
        std::vector<int> types;
        for (const Envelope& message : b.received) types.push_back(message.Type());
        return types;
    }

    Bus bus;
    Probe a{bus, 1, "a", Interface::Tnqi};
    Probe b{bus, 2, "b", Interface::Tnqi};
};

class BusTest : public testing::Test, public TwoPeers {};

TEST_F(BusTest, FaultsStrikeTheChosenMessagesAndKeepTheOrder) {
    bus.Drop({.type = 1});
    bus.Delay({.type = 2}, 70ms);
    bus.Duplicate({.type = 3});
    for (uint8_t type : {1, 2, 3, 1}) Send(type);
    EXPECT_THAT(Arrived(), ElementsAre(2, 3, 3, 1));
    EXPECT_EQ(bus.clock.Elapsed(), 70ms);
}

TEST_F(BusTest, HeldMessagesGoFirstWhenResumed) {
    bus.Hold(b);
    Send(1);
    EXPECT_THAT(Arrived(), ElementsAre());
    Send(2);
    bus.Resume(b);
    EXPECT_THAT(Arrived(), ElementsAre(1, 2));
}

// The ready queue has room for more than a board's call sends and grows between deliveries; a longer burst
// makes it grow on the way in.
TEST_F(BusTest, ABurstLongerThanTheQueuesRoomArrivesWholeAndInOrder) {
    constexpr size_t kBurst = 40'000;
    const auto send = [&] {
        for (size_t n = 0; n < kBurst; ++n) Send(static_cast<uint8_t>(n % 251));
    };
    bus.Hold(b);
    send();
    EXPECT_THAT(Arrived(), IsEmpty());
    bus.Resume(b);
    send();
    const std::vector<int> arrived = Arrived();
    ASSERT_EQ(arrived.size(), 2 * kBurst);
    for (size_t n = 0; n < arrived.size(); ++n) ASSERT_EQ(arrived[n], static_cast<int>(n % kBurst % 251)) << n;
}

// A board's send is copied into a buffer that holds any message of its kind, small (up to a kibibyte), large (up
// to the 8 KiB of an OAM channel's packet) or a page of the configuration framework (up to 64 KiB), so that the
// copy takes nothing from the heap inside the board's call: neither the buffers that shorter messages came in, nor
// one that a peer made itself, are handed out again too short, and a call that sends more than the bus keeps ready
// still gets such room.
TEST_F(BusTest, EveryCopyOfAMessageHasRoomForAnyMessageOfItsKind) {
    for (uint8_t type = 0; type < 100; ++type) Send(type);
    bus.Post({a.id, b.id, Interface::Tnqi, Payload{0, 4, 0, 100}});
    for (const size_t size : {size_t{8192}, size_t{20'000}, size_t{64 * 1024}}) {
        Payload longest(size);
        longest[1] = 4;
        ASSERT_TRUE(bus.Send(a.id, b.id, Raw(Interface::Tnqi), longest));
    }
    ASSERT_EQ(Arrived().size(), 104u);

    for (const auto& [bytes, room] : {std::pair<size_t, size_t>{4, 1024}, {1025, 8192}, {8193, 64 * 1024}}) {
        const Payload shortest(bytes, 7);
        std::vector<Payload> copies;
        for (int n = 0; n < 200; ++n) copies.push_back(bus.CopyOf(shortest));
        for (const Payload& copy : copies) {
            EXPECT_EQ(copy, shortest);
            ASSERT_GE(copy.capacity(), room) << bytes;
        }
    }
}

TEST_F(BusTest, ARefusedSenderIsToldWhenTheCongestionEnds) {
    bus.Congest(b);
    EXPECT_FALSE(Send(1));
    bus.Decongest(b);
    EXPECT_TRUE(Send(2));
    EXPECT_THAT(Arrived(), ElementsAre(2));
    ASSERT_EQ(a.received.size(), 1u);
    EXPECT_EQ(a.received[0].queue, YAX_IID_DECONGEST);
    EXPECT_EQ(Load<YAX_DECONGEST_MSG_S>(a.received[0].data).pid, b.id);
}

TEST_F(BusTest, AnEndlessExchangeFailsLoudly) {
    bus.stepLimit = 100;
    bus.observers.push_back([&](const Envelope&) { Send(1); });
    Send(1);
    EXPECT_THROW(bus.Settle(), std::runtime_error);
}

// Under random faults a link that is never quiet keeps a delayed message under way for ever; settling gives up
// waiting for it after two minutes.
TEST_F(BusTest, UnderRandomFaultsSettlingStopsWaitingForAnEndlessExchange) {
    bus.stepLimit = 1000;
    bus.Disturb({}, {.delay = 100, .longest = 8s}, 1);
    bus.observers.push_back([&](const Envelope& message) { Send(message.Type() + 1); });
    Send(0);
    ASSERT_NO_THROW(bus.Settle());
    EXPECT_GE(bus.clock.Elapsed(), 112s);
    EXPECT_LE(bus.clock.Elapsed(), 120s);
    ASSERT_THAT(b.received, testing::Not(IsEmpty()));

    // Once the faults stop, what is still under way comes in its order.
    bus.observers.clear();
    bus.Calm();
    const std::vector<int> types = Arrived();
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], static_cast<int>(i));
    EXPECT_GT(types.size(), 1u);
}

// Only the messages of its own link count towards its end.
TEST_F(BusTest, ADisturbanceEndsAfterItsStretchOfTheLinksMessages) {
    bus.Disturb({.type = 1}, {.drop = 100, .messages = 2}, 1);
    for (uint8_t type : {2, 1, 2, 1, 1, 2}) Send(type);
    EXPECT_THAT(Arrived(), ElementsAre(2, 2, 1, 2));
}

std::string TraceOf(uint64_t seed) {
    TwoPeers net;
    std::string trace;
    net.bus.observers.push_back([&](const Envelope& message) { trace += Describe(message, net.bus) + '\n'; });
    net.bus.Disturb({}, {.drop = 10, .duplicate = 10, .delay = 10, .congest = 5}, seed);
    for (uint8_t type = 0; type < 200; ++type) {
        net.Send(type);
        net.bus.Advance(20ms);
    }
    return trace;
}

TEST(Bus, TheSameSeedGivesTheSameTrace) {
    EXPECT_EQ(TraceOf(1), TraceOf(1));
    EXPECT_NE(TraceOf(1), TraceOf(2));
}

}  // namespace
