// Typed timers, and the timers that the frame runs itself.
#include "frame/timers.h"

#include "frame/health.h"
#include "frame/health_timers.h"
#include "frame/peer_timers.h"
#include "frame/peers.h"
#include "host/statistics.h"
#include "host/timers.h"
#include "tests/support/component_test.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// Runs timers against the simulated clock and checks what their expiry does to the component. Most
// tests start a timer, advance to just before its time, then onto it, and read the effect from
// ctx, the health records or the diagnostic reports. A few leave the clock aside and call the
// callback or deliver an expiry message themselves, to reach input that a running timer would not
// produce.
class Timers : public MasterComponentTest {
protected:
    TNQ_FES_INFO_S& AddEngine() {
        ctx.config.ucTavuGlobalSwitch = true;
        config.Announce(cfgi::kFes, sim::kEnginePid);
        // The lookup has to follow the announcement, which is what makes this pid known.
        return *TNQ_GetFesInfo(sim::kEnginePid, ctx);
    }

    std::vector<std::string> HealthTexts(HealthCode code) {
        std::vector<std::string> texts;
        // A code without a node gives an empty list, just as a node without records does, so
        // IsEmpty covers both.
        if (const HealthNode* node = ctx.diag.health.Find(code)) {
            for (const HealthRecord& record : node->records) texts.emplace_back(record.text.c_str());
        }
        return texts;
    }

    size_t DiagRecords(uint32_t logId) {
        return std::ranges::count(firstBoard.Reports().diagnostics, logId, &zok::LogRecord::logId);
    }
};

TEST_F(Timers, OnceTimerFiresOnceAndFreesItsParameter) {
    HOZUN_TIMER& slot = ctx.patch.hLmtPatchOnceTimer;
    EXPECT_EQ(TNQ_StartOnceTimer(slot, TimerType::PatchOnce, 100, {1}, ctx), TimerStart::Started);
    // The second start asks for 10 ms. That the state is still 0 at 99 ms shows that it did not
    // replace or shorten the timer already in the slot.
    EXPECT_EQ(TNQ_StartOnceTimer(slot, TimerType::PatchOnce, 10, {1}, ctx), TimerStart::AlreadyRunning);
    Advance(99ms);
    EXPECT_EQ(ctx.patch.uiLmtPatchState2, 0u);
    Advance(1ms);
    EXPECT_EQ(ctx.patch.uiLmtPatchState2, 1u);
    EXPECT_EQ(slot, 0u);
    EXPECT_TRUE(ctx.timers.blocks.Empty());
}

TEST_F(Timers, CallbackMayDeleteItsOwnTimer) {
    TNQ_StartPeriodTimer(ctx.patch.hLmtPatchPeriodTimer, TimerType::PatchPeriod, 100, {1}, ctx);
    // This is time for ten periods. A periodic timer does not end by itself, so an empty slot
    // means that a callback deleted the timer while it was being served.
    Advance(1s);
    EXPECT_EQ(ctx.patch.hLmtPatchPeriodTimer, 0u);
    EXPECT_TRUE(ctx.timers.blocks.Empty());
}

TEST_F(Timers, FailedStartLeavesTheSlotEmpty) {
    HOZUN_TIMER slot = 0;
    firstBoard.Platform().memory.FailAllocation(1);
    EXPECT_EQ(TNQ_StartOnceTimer(slot, TimerType::PatchOnce, 1, {1}, ctx), TimerStart::NoMemory);
    // Now the first allocation succeeds and the second fails, so the start breaks off with
    // something already allocated. The empty block list at the end shows that it was given back.
    firstBoard.Platform().memory.FailAllocation(2);
    EXPECT_EQ(TNQ_StartOnceTimer(slot, TimerType::PatchOnce, 1, {1}, ctx), TimerStart::Failed);
    EXPECT_EQ(slot, 0u);
    EXPECT_TRUE(ctx.timers.blocks.Empty());
}

TEST_F(Timers, TypesWithoutACallback) {
    // These numbers lie below the count and have nothing to call, which is no error even with a
    // null parameter. The count itself is the first number out of range.
    for (uint32_t type : {0, 3, 13, 20, 36}) EXPECT_EQ(TNQ_TimerCallback(1, type, nullptr, &ctx), TNQ_OK);
    EXPECT_EQ(TNQ_TimerCallback(1, TNQ_TIMER_TYPE_COUNT, nullptr, &ctx), TNQ_ERR);
}

TEST_F(Timers, OnlyAWholeExpiryFires) {
    TNQ_StartOnceTimer(ctx.patch.hLmtPatchResvTimer, TimerType::PatchResv, 0, ctx);
    // The timer runs for 0 ms and is due at once. Its expiry is taken from the platform before the
    // clock can deliver it, so that altered copies can be tried first.
    auto expiry = *zok::Service<zok::Timers>().TakeExpiry(bus.clock.NowMs());
    const auto deliver = [&](sim::Payload data) { firstBoard.Deliver({0, 0, {}, std::move(data), YAX_IID_TIMER}); };

    for (const auto& cut : Truncations(BytesOf(expiry))) deliver(cut);
    // Full in length and with the right timer handle, this message differs in its kind and must
    // leave the slot alone, like the truncated ones.
    deliver(sim::PayloadOf(HOZUN_TIMER_MSG_S{.kind = 1, .timer = expiry.timer}));
    EXPECT_NE(ctx.patch.hLmtPatchResvTimer, 0u);
    // The untouched expiry does clear the slot, so the refusals above were due to the alterations
    // and not to the way of delivery.
    deliver(sim::PayloadOf(expiry));
    EXPECT_EQ(ctx.patch.hLmtPatchResvTimer, 0u);
}

TEST_F(Timers, PerformanceTimersReachOnlyTheMaster) {
    std::vector<std::string> received;
    zok::Service<zok::Performance>().onInput = [&](auto, Bytes body) { received.push_back(HexText(body)); };
    // The first eight bytes are zeros and do not reach the handler, which is expected to get the
    // remaining eight.
    const sim::Envelope expiry{0, 0, {}, Hex("00*8 00000009 000000ff"), YAX_IID_TIMER};
    firstBoard.Deliver(expiry);
    haAgent.Demote(firstBoard);
    firstBoard.Deliver(expiry);
    // The same envelope was delivered twice. The single entry is from before the demotion.
    EXPECT_THAT(received, ElementsAre("00000009 000000ff"));
}

TEST_F(Timers, HeartbeatReleasesACongestedChannel) {
    bus.Congest(haAgent);
    // No answer can get through the congested channel, hence the empty result. Lifting the
    // congestion is followed by 5 s of waiting, in which the held answer has to come out.
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Master), std::nullopt);
    bus.Decongest(haAgent);
    Advance(5s);
    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(0, 0));
}

TEST_F(Timers, FlowControlOfTwentySecondsIsRecorded) {
    const uint32_t pid = AddEngine().pid;
    TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind::FesLog, pid, ctx);
    Advance(19s);
    // Stopping discards the time so far: two stretches of 19 s make 38 s, yet neither reaches 20 s
    // at one time.
    TNQ_StopTavuHealthFlowCtrlLogTimer(FlowCtrlKind::FesLog, pid, ctx);
    TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind::FesLog, pid, ctx);
    Advance(19s);
    EXPECT_THAT(HealthTexts(HealthCode::FlowCtrlFesOccur), IsEmpty());

    TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind::FesLog, pid, ctx);
    // The stretch lasts three times the limit and still yields a single record.
    Advance(1min);
    EXPECT_THAT(HealthTexts(HealthCode::FlowCtrlFesOccur),
                ElementsAre("Flow control between the TNQ and FES(0X400) components took more than 20s at one time."));
}

TEST_F(Timers, FlowControlIsWatchedAgainAfterThePeerWasWithdrawnInTheMiddleOfIt) {
    constexpr uint32_t kGfdPid = 0x900;
    ctx.config.ucTavuGlobalSwitch = true;
    config.Announce(cfgi::kGfd, kGfdPid);
    TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind::BfdLog, kGfdPid, ctx);
    // The peer goes while its flow control is still being timed, and no stop is ever called for
    // the old pid. The start for the next pid must work all the same.
    config.Withdraw(cfgi::kGfd, kGfdPid);
    Advance(11min);  // until a repeat is no longer only counted

    config.Announce(cfgi::kGfd, kGfdPid + 1);
    TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind::BfdLog, kGfdPid + 1, ctx);
    Advance(1min);
    // Contains is used since records of the first pid may be in the list too. The new pid in the
    // text proves that the second watch ran.
    EXPECT_THAT(HealthTexts(HealthCode::FlowCtrlBfdOccur), testing::Contains(testing::HasSubstr("BFD(0X901)")));
}

TEST_F(Timers, FlowControlOfSixMinutesInTenIsRecorded) {
    TNQ_FES_INFO_S& fes = AddEngine();
    // The last minute adds 60 s to the earlier seconds: 299 + 60 = 359 stays under the six minutes
    // of 360 s, while 300 + 60 = 360 reaches them. The check at the head of the second round shows
    // that the first recorded nothing.
    for (uint32_t earlierSeconds : {299, 300}) {
        EXPECT_THAT(HealthTexts(HealthCode::FlowCtrlFesTotal), IsEmpty());
        TNQ_StartTavuHealthFCSTimer(FlowCtrlKind::FesSampling, fes.pid, ctx);
        Advance(9min);
        fes.uiFlowCtrlTotalTime = earlierSeconds;
        fes.ucFlowCtrlState = FlowCtrlState::On;
        // The stretch still open when the sample is taken counts from here, so the minute that
        // follows contributes its 60 s.
        fes.uiFlowCtrlBeginTime = TNQ_FlowCtrlSeconds();
        Advance(1min);
        EXPECT_EQ(fes.uiFlowCtrlTotalTime, 0u);
    }
    EXPECT_THAT(HealthTexts(HealthCode::FlowCtrlFesTotal), ElementsAre(StartsWith("Flow control between")));
}

TEST_F(Timers, BatchBackupOfAnHourIsRecorded) {
    ctx.config.ucTavuGlobalSwitch = true;
    TNQ_CreateTavuBatchBackupTimer(ctx);
    Advance(59min);
    EXPECT_THAT(HealthTexts(HealthCode::BatchBackupTooLong), IsEmpty());
    Advance(1min);
    EXPECT_THAT(HealthTexts(HealthCode::BatchBackupTooLong), ElementsAre(StartsWith("TNQ process batch backup over")));
}

TEST_F(Timers, ChannelStatisticsAreLoggedOnceForEachChange) {
    // The support channel has counts to show, and stands in for a peer's.
    bus.Congest(haAgent);
    haAgent.StartWork(firstBoard, sim::Role::Master);
    bus.Decongest(haAgent);
    Advance(5s);
    ctx.peers.tem.channel = ctx.peers.supportChannel;
    Advance(2h);
    // The pointer was only borrowed, and is taken back so that two members do not refer to one
    // channel when the fixture is torn down.
    ctx.peers.tem.channel = nullptr;
    // One record in two hours: while the counts stay the same, nothing more is logged.
    EXPECT_EQ(DiagRecords(0x9731001), 1u);
    EXPECT_EQ(DiagRecords(0x9731002), 1u);
}

TEST_F(Timers, FastDeleteTimesOut) {
    TNQ_FES_INFO_S& fes = AddEngine();
    TNQ_CreateFesFastDelTimer(fes, ctx);
    Advance(179s);
    EXPECT_EQ(fes.ucFastDelState, FastDelState::None);
    Advance(1s);
    EXPECT_EQ(fes.ucFastDelState, FastDelState::TimedOut);
    EXPECT_EQ(fes.fastDelTimer, 0u);
}

TEST_F(Timers, TablesAreCompleteAfterFiveSecondsWithoutTem) {
    EXPECT_EQ(ctx.fes.FesTableState, fesi::kTableSmoothing);
    EXPECT_EQ(ctx.ha.DateSmoothState, TNQ_SMOOTH_WITH_TEM);
    // The test starts no timer, so the one that ends the wait is already running when the test
    // begins.
    Advance(5s);
    EXPECT_EQ(ctx.fes.FesTableState, fesi::kTableComplete);
    EXPECT_EQ(ctx.ha.DateSmoothState, 0);
}

TEST_F(Timers, TablesWaitAQuarterOfAnHourForTem) {
    // Set before the timer is created. With the partner available the wait is 900 s instead of the
    // 5 s of the test above.
    ctx.peers.tem.partnerState = HA_PARTNER_STATE_AVAILABLE;
    TNQ_CreateFesTableStateTimer(AddEngine(), ctx);
    Advance(899s);
    EXPECT_EQ(ctx.fes.FesTableState, fesi::kTableSmoothing);
    Advance(1s);
    EXPECT_EQ(ctx.fes.FesTableState, fesi::kTableComplete);
}

TEST_F(Timers, VerificationTakesUpItsPeriod) {
    ctx.config.uiVerifyPeriod = 60;
    TNQ_StartPeriodTimer(ctx.timers.verify, TimerType::Verify, 1000, ctx);
    // The first expiry, after 1 s, changes the period to the configured 60 s. Ten seconds of that
    // have gone at 11 s, which leaves 50 s.
    Advance(11s);
    uint32_t remainingMs = 0;
    HOZUN_GetRemainTime(ctx.timers.instance, ctx.timers.verify, remainingMs);
    EXPECT_EQ(remainingMs, 50'000u);
}

}  // namespace
