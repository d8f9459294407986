// A forwarding-engine instance from outside: asked to smooth, its batch lands in the APS entries, and so do
// its later reports, also after it restarts and counts from 1 again.
#include "slspm/ring_data.h"
#include "tests/support/component_test.h"

namespace {

class FeiAgentTest : public WorkingComponentTest {
protected:
    FeiAgentTest() {
        TNQ_SLSPM_RING_APS_S* created = nullptr;
        TNQ_SLSPM_CreateRingApsEntry(1, created, ctx);
        fei.aps[{1, TNQ_RING_DIRECTION_EAST}] = {.switchResult = 1, .state = 3, .alarmEvent = 0};
        fei.aps[{1, TNQ_RING_DIRECTION_WEST}] = {.switchResult = 0, .state = 2, .alarmEvent = 4};
        StartFei();
    }

    TNQ_SLSPM_RING_APS_S& aps() { return *TNQ_SLSPM_FindRingAps(1, ctx); }
};

TEST_F(FeiAgentTest, ItsBatchAndItsReportsReachTheApsEntryAlsoAfterARestart) {
    EXPECT_EQ(fei.smoothRequests, 1U);
    EXPECT_EQ(fei.batches, 1U);
    EXPECT_EQ(aps().EastSwitchResult, 1);
    EXPECT_EQ(aps().EastApsState, 3);
    EXPECT_EQ(aps().WestAlarmEvent, 4);

    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 0, .state = 1, .alarmEvent = 1});
    Settle();
    EXPECT_EQ(aps().EastSwitchResult, 0);
    EXPECT_EQ(aps().EastAlarmEvent, 1);

    fei.Restart();
    haAgent.SetUnavailable(fei.id);
    haAgent.SetAvailable(fei.id);
    Settle();
    // The batch's numbers are taken up where the old instance left them, so the first batch of the new one is
    // a gap, which is told, and the smoothing that follows it is whole.
    EXPECT_EQ(fei.smoothRequests, 3U);
    EXPECT_EQ(fei.gapsTold, 1U);
    fei.Report(1, TNQ_RING_DIRECTION_WEST, {.switchResult = 1, .state = 4, .alarmEvent = 0});
    Settle();
    EXPECT_EQ(aps().WestSwitchResult, 1);
    EXPECT_EQ(fei.gapsTold, 1U);
    EXPECT_EQ(ctx.peers.fei.Find(fei.id)->counters.decodeErrors, 0U);
}

// A report lost on the way is a gap: the instance is told, asked again, and its next batch restores the entry.
TEST_F(FeiAgentTest, ALostReportIsMadeGoodByTheNextSmoothing) {
    bus.Drop({.from = fei.id});
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 0, .state = 5, .alarmEvent = 0});
    Settle();
    fei.Report(1, TNQ_RING_DIRECTION_WEST, {.switchResult = 1, .state = 6, .alarmEvent = 0});
    Settle();
    EXPECT_EQ(fei.gapsTold, 1U);
    EXPECT_EQ(fei.batches, 2U);
    EXPECT_EQ(aps().EastApsState, 5);
    EXPECT_EQ(aps().WestApsState, 6);
}

}  // namespace
