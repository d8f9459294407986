// What the operator is told while real requests come and go: debug output, the text log, suppressed logs and alarms.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tests/support/router_test.h"

namespace {

using namespace testing;
using cfgi::DebugSwitchAction;
using sim::Egress;
using sim::Transit;

using Reports = RouterTest;

// Provokes debug output, a text log line, suppressed logs and a repeated alarm with real messages,
// and reads them back from the master's reports or from the log file. The lists of reports grow
// while a board runs, so the tests clear them or measure from their first entry. Simulated time is
// moved on where a window or a repeat interval has to pass.
TEST_F(Reports, AConditionKeepsOtherLspsOutOfTheDebugOutput) {
    constexpr uint32_t kLspSwitch = 1;
    StartAll();
    // Clears the debug output first, so that the objects returned belong to this one connection.
    const auto printsOfConnecting = [&](const sim::Lsp& lsp) {
        Master().Reports().debug.clear();
        EXPECT_EQ(rsvp.Connect(lsp).code, AnswerCode::Success);
        std::vector<std::string> objects;
        for (const auto& [id, object, text] : Master().Reports().debug) objects.push_back(object);
        return objects;
    };
    EXPECT_THAT(printsOfConnecting(Transit(1)), IsEmpty());

    ASSERT_EQ(config.Act(DebugSwitchAction{.switchValue = kLspSwitch, .session = 3, .sessionGiven = 1}), 0);
    // Output that does not name the session may still appear, so only session 2 is ruled out. The
    // closing ampersand keeps a longer number from matching.
    EXPECT_THAT(printsOfConnecting(Transit(2)), Not(Contains(HasSubstr("&sess=2&"))));
    EXPECT_THAT(printsOfConnecting(Transit(3)), Contains(HasSubstr("&sess=3&")));

    ASSERT_EQ(config.Act(cfgi::UndoDebugAllAction{}), 0);
    // Session 3 once more, which the condition let through, so the silence comes from the undo.
    EXPECT_THAT(printsOfConnecting(Transit(3, 2)), IsEmpty());
}

TEST_F(Reports, ATextLogLineNamesTheRoleTheTimeAndThePlace) {
    constexpr uint32_t kErrorSwitch = 16;
    // The process number in the path keeps test processes that run side by side out of each
    // other's log.
    const std::filesystem::path root = TempDir() + "tnq-reports-" + std::to_string(getpid());
    std::filesystem::create_directories(root / "var/log");
    Master().Platform().rootPath = root;
    StartMaster();

    config.Act(DebugSwitchAction{.switchValue = kErrorSwitch});
    // The log splits the interface number into its bytes: 0x401 is printed as interface 4, sub
    // interface 1.
    Master().Deliver({sim::kTemPid, sim::kTnqPid, Interface{0x401}, {0, 4, 0, 0}});
    std::ifstream file(root / "var/log/TNQ_LOGOUT.log");
    EXPECT_THAT(std::string(std::istreambuf_iterator<char>(file), {}),
                ContainsRegex("\r\n\\[TNQ M\\] \\[[0-9]+:[0-9]+:[0-9]+:[0-9]+\\] <[A-Za-z_]+:[a-z_]+\\.cpp:[0-9]+>:"
                              "Receive unknown interface message. \\(interface=4, sub interface=1\\) \r\n"));

    // Switched off before the directory goes, so that no later error is to be logged into a
    // removed tree.
    config.Act(DebugSwitchAction{.switchValue = kErrorSwitch, .undo = 1});
    std::filesystem::remove_all(root);
}

TEST_F(Reports, RefusedLabelsBeyondTenAreLoggedAsACount) {
    constexpr uint32_t kLabelFailureLog = 0x9061066;
    StartAll();
    Advance(15min);  // the window belongs to the process, and may be open
    Master().Reports().diagnostics.clear();
    const auto logged = [&] {
        std::vector<std::string> texts;
        for (const zok::LogRecord& record : Master().Reports().diagnostics) {
            if (record.logId == kLabelFailureLog) texts.push_back(record.text);
        }
        return texts;
    };

    labelAgent.refuses = true;
    rsvp.AskToConnect(sim::Many(Transit, 13));
    Settle();
    EXPECT_THAT(logged(), SizeIs(10));

    Advance(15min);  // the window is counted in heartbeats, which traffic puts off
    // Thirteen refusals give ten lines and, when the window closes, one more that counts the
    // remaining three.
    ASSERT_THAT(logged(), SizeIs(11));
    EXPECT_THAT(logged().back(), EndsWith("the log of tnq alloc label unsuccessful is suppressed is 3."));
}

TEST_F(Reports, AnAlarmIsSentAgainEvery900SecondsUntilItsCauseGoes) {
    // With a limit of 1, a single egress LSP is enough to raise the alarm, and its release clears
    // it.
    config.StoreSpecification(cfgi::kQebEgressLspLimit, 1);
    StartAll();
    const auto secondsSent = [&](FM_STATE_E state) {
        const auto& alarms = Master().Reports().alarms;
        std::vector<uint64_t> seconds;
        for (const zok::AlarmReport& alarm : alarms) {
            // Times count from the first alarm of any state, in whole seconds, the fraction being
            // dropped.
            if (alarm.state == state) seconds.push_back((alarm.timeMs - alarms.front().timeMs) / 1000);
        }
        return seconds;
    };

    rsvp.Connect(Egress());
    Advance(2000s);
    rsvp.Release(Egress());
    Advance(2000s);
    // After the sendings at 0 and 1 the interval is 900 s: 901, then 1801. The next would be due
    // at 2701, but the LSP is released at 2000.
    EXPECT_THAT(secondsSent(FM_ALARM_RAISE), ElementsAre(0, 1, 901, 1801));
    EXPECT_THAT(secondsSent(FM_ALARM_CLEAR), ElementsAre(2000));
}

}  // namespace
