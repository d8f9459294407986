/*
 * Drives software timers by hand on a simulated clock. RunUntil moves the clock to the next
 * deadline, takes that expiry from the board's timer service and delivers it as a message; the
 * library then calls Expire, which notes the type and the elapsed time in fired. Taking and
 * delivering are separate steps, so a test can change a timer between them.
 */
#include "zok/hozun.h"

#include "host/timers.h"
#include "tests/support/platform_test.h"

namespace {

using testing::ElementsAre;

class Timers : public PlatformTest {
protected:
    void TearDown() override {
        HOZUN_DeleteLib(lib);
        PlatformTest::TearDown();
    }

    static int32_t Expire(HOZUN_TIMER timer, uint32_t type, void*, void* context) {
        auto& test = *static_cast<Timers*>(context);
        test.fired.push_back(std::to_string(type) + "@" + std::to_string(test.bus.clock.Elapsed().count()));
        if (test.onExpiry) test.onExpiry(timer);
        return 0;
    }

    HOZUN_TIMER Once(uint32_t ms, uint32_t type) { return HOZUN_CreateOnceTimer(instance, ms, type, nullptr, 0); }
    HOZUN_TIMER Every(uint32_t ms, uint32_t type) { return HOZUN_CreatePeriodTimer(instance, ms, type, nullptr, 0); }

    void Deliver(const HOZUN_TIMER_MSG_S& expiry) {
        HOZUN_LibRcvMsg(lib, {.recvIid = YAX_IID_TIMER, .data = BytesOf(expiry)}, 0, this);
    }

    void RunUntil(uint64_t ms) {
        // A deadline equal to the limit still fires, and with no timer left UINT64_MAX ends the
        // loop. The clock stays at the last deadline met.
        while (timers.NextDeadline().value_or(UINT64_MAX) <= sim::Clock::kStartMs + ms) {
            bus.clock.MoveTo(*timers.NextDeadline());
            Deliver(*timers.TakeExpiry(bus.clock.NowMs()));
        }
    }

    zok::Timers& timers = board.Service<zok::Timers>();
    HOZUN_LIB lib = HOZUN_CreateLib(memory, Expire);
    HOZUN_INSTANCE instance = HOZUN_CreateInstance(lib, {});
    std::vector<std::string> fired;
    std::function<void(HOZUN_TIMER)> onExpiry;
};

TEST_F(Timers, FireByDeadlineThenInTheOrderStarted) {
    Once(30, 1);
    Every(20, 2);
    Once(30, 3);
    HOZUN_DeleteTimer(instance, Once(10, 4));
    HOZUN_RefreshTimer(instance, Once(5, 5), 50);
    RunUntil(60);
    EXPECT_THAT(fired, ElementsAre("2@20", "1@30", "3@30", "2@40", "5@50", "2@60"));
    EXPECT_EQ(timers.all.Size(), 1u);
}

TEST_F(Timers, AnExpiryUnderWayIsVoidedByADeleteOrARefresh) {
    const HOZUN_TIMER deleted = Once(0, 1);
    const HOZUN_TIMER refreshed = Once(0, 2);
    // Both expiries are taken before either timer changes, so both messages are stale when
    // delivered; only the refreshed timer's new deadline calls back.
    const auto first = *timers.TakeExpiry(bus.clock.NowMs());
    const auto second = *timers.TakeExpiry(bus.clock.NowMs());
    HOZUN_DeleteTimer(instance, deleted);
    HOZUN_RefreshTimer(instance, refreshed, 10);
    Deliver(first);
    Deliver(second);
    RunUntil(100);
    EXPECT_THAT(fired, ElementsAre("2@10"));
}

TEST_F(Timers, ACallbackMayKeepOrDeleteItsOwnTimer) {
    onExpiry = [&](HOZUN_TIMER timer) {
        // Expire has already noted this expiry, so the size is 1 in the first callback: timer 1
        // moves from 10 to 17, and later callbacks delete, which ends periodic timer 2 after 20.
        fired.size() == 1 ? HOZUN_RefreshTimer(instance, timer, 7) : HOZUN_DeleteTimer(instance, timer);
    };
    Once(10, 1);
    Every(20, 2);
    RunUntil(100);
    EXPECT_THAT(fired, ElementsAre("1@10", "1@17", "2@20"));
}

}  // namespace
