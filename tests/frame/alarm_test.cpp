/*
 * Raises and clears alarms on a simulated board and checks which reports leave it, at what second,
 * and what the history log says. On a master, adding or recovering an alarm reports at once, and
 * passes driven by Advance repeat the raise. The fixture reads both results from the logs of
 * firstBoard, so clearing one of them in a test discards what the board had reported so far.
 */
#include "frame/alarm.h"

#include "tests/support/component_test.h"

namespace {

using namespace testing;

constexpr AlarmKey kLimit = TNQ_EGRESS_LSP_LIMIT_ALARM;

class Alarms : public ComponentTest {
protected:
    // Seconds count from the first report still in the log, whatever its state, so sent.clear()
    // moves the zero point.
    std::vector<uint64_t> SecondsSent(FM_STATE_E state) const {
        std::vector<uint64_t> seconds;
        for (const zok::AlarmReport& alarm : sent) {
            if (alarm.state == state) seconds.push_back((alarm.timeMs - sent.front().timeMs) / 1000);
        }
        return seconds;
    }

    std::vector<std::string> History() {
        auto& log = firstBoard.Reports().diagnostics;
        // Emptied first, so that the result holds the records of this one history pass alone.
        log.clear();
        TNQ_RecordHistoryAlarmInLog(ctx);
        std::vector<std::string> texts;
        for (const zok::LogRecord& record : log) texts.push_back(record.text);
        return texts;
    }

    zok::Log<zok::AlarmReport>& sent = firstBoard.Reports().alarms;
};

TEST_F(Alarms, AreSentAtOnceAndThenEvery900SecondsUntilCleared) {
    StartMaster();
    ctx.lsps.p2pEgressLspCount = 500;
    TNQ_AddAlarm(kLimit, ctx);
    TNQ_AddAlarm(kLimit, ctx);
    EXPECT_THAT(sent, ElementsAre(FieldsAre(_, 0x9732000, FM_ALARM_RAISE, 255, 2, _, "17500")));
    Advance(2000s);
    EXPECT_THAT(History(), ElementsAre("LSPTOTALCOUNTEXCEED101"));

    ctx.lsps.p2pEgressLspCount = 499;
    TNQ_RecoverDelAlarm(kLimit, ctx);
    TNQ_RecoverDelAlarm(kLimit, ctx);
    Advance(2000s);
    // The raise at 0 comes from the add itself and the one at 1 from the first pass; then 1 + 900
    // = 901 and 901 + 900 = 1801.
    EXPECT_THAT(SecondsSent(FM_ALARM_RAISE), ElementsAre(0, 1, 901, 1801));
    EXPECT_THAT(SecondsSent(FM_ALARM_CLEAR), ElementsAre(2000));
    EXPECT_THAT(sent.back(), FieldsAre(_, 0x9732000, FM_ALARM_CLEAR, 1, 2, _, "17499"));
    EXPECT_THAT(History(), ElementsAre("LSPTOTALCOUNTEXCEED110"));
    EXPECT_EQ(ctx.diag.alarms.sendTimer, 0U);
}

TEST_F(Alarms, OneClearedBeforeAnyPassLeavesNoHistory) {
    StartMaster();
    TNQ_AddAlarm(kLimit, ctx);
    TNQ_RecoverDelAlarm(kLimit, ctx);
    Advance(5s);
    EXPECT_THAT(sent, SizeIs(2));
    EXPECT_THAT(History(), IsEmpty());
}

TEST_F(Alarms, APassSendsElevenASecondAndSurvivesAClear) {
    StartMaster();
    for (uint8_t type = 1; type <= 13; ++type) TNQ_AddAlarm({kLimit.alarmId, type}, ctx);
    sent.clear();
    Advance(1s);
    EXPECT_THAT(sent, SizeIs(11));
    // Eleven of thirteen went out, so two still wait. Type 12 is one of them, which leaves a
    // single report for the next pass.
    TNQ_RecoverDelAlarm({kLimit.alarmId, 12}, ctx);
    sent.clear();
    Advance(10s);
    EXPECT_THAT(sent, SizeIs(1));
}

TEST_F(Alarms, AStandbyKeepsThemForItsPromotion) {
    haAgent.StartWork(firstBoard, sim::Role::Standby);
    TNQ_AddAlarm(kLimit, ctx);
    Advance(5s);
    EXPECT_THAT(sent, IsEmpty());

    haAgent.Promote(firstBoard);
    Advance(1s);
    EXPECT_THAT(sent, SizeIs(1));
    EXPECT_THAT(History(), ElementsAre("LSPTOTALCOUNTEXCEED101"));
}

TEST_F(Alarms, TheHistoryNamesThoseOfStaticLspsToo) {
    StartMaster();
    // Ids 0 and 39 have no name and show as "-". Only 24 is passed as raised, hence its 101
    // against the 000 of the others.
    for (uint32_t id : {39, 38, 24, 2, 0}) {
        bool counted = false;
        TNQ_ProcHistoryAlarmCount(id, counted, id == 24 ? AlarmHistoryEvent::Raised : AlarmHistoryEvent::None, ctx);
    }
    EXPECT_THAT(History(),
                ElementsAre("-000", "RING_APS_LOST_W000", "RING_OAM_SF_W101", "STATICCRLSP_DOWN000", "-000"));
}

}  // namespace
