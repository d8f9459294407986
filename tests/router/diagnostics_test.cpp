// What an operator sees of the component's own diagnostics.
#include "tnq/wire/diagnostics.h"

#include "frame/debug.h"
#include "tests/support/router_test.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace testing;
using sim::Atom;

// Provokes errors on a board with messages of interfaces it does not know, then reads through the
// configuration's displays what it kept: last errors, switches and raw counters. The fixture only
// constructs the first board, with no master or standby started. The switches decide which errors
// are also printed, and the prints are read from the board's reports or, where a callback is set,
// taken as they come. One test runs two boards instead, to follow the switches through a failover.
class Diagnostics : public RouterTest {
protected:
    Diagnostics() { EXPECT_EQ(firstBoard.Construct(), 0); }

    // The key's high byte is the interface and its low byte the sub interface: 0x7000 + 2 shows as
    // interface=112, sub interface=2. Varying the low byte tells the errors apart.
    int32_t SendOnUnknownInterface(uint8_t subInterface) {
        return firstBoard.Deliver({sim::kTemPid, sim::kTnqPid, Interface(0x7000 + subInterface), {0, 4, 0, 0}});
    }

    std::vector<diag::LastErrorRecord> LastErrors(std::vector<sim::Condition> conditions = {}) {
        return config.Display<diag::LastErrorRecord>(Atom::Query(CLASSID_DIMDYN_TETNQLASTERR, std::move(conditions)));
    }

    uint32_t Switches() { return config.Display<be32>(Atom::Query(CLASSID_DIMDYN_DBGTNQSWITCH)).at(0); }

    std::vector<std::string> CheckPages(uint32_t classId, uint32_t component = 2) {
        std::vector<std::string> pages;
        for (const auto& record : config.Display<diag::CheckRecord>(Atom::Query(classId, {{1, be32{component}}})))
            pages.push_back(record.text);
        return pages;
    }
};

TEST_F(Diagnostics, AnUnknownInterfaceIsRefusedAndKeptAsALastError) {
    EXPECT_EQ(SendOnUnknownInterface(1), -1);
    EXPECT_EQ(SendOnUnknownInterface(2), -1);
    const auto errors = LastErrors();
    ASSERT_EQ(errors.size(), 2U);
    // Newest first: the error sent last, with sub interface 2, leads at position 49 and the
    // earlier one follows at 50.
    EXPECT_THAT(errors[0].text, EndsWith("Receive unknown interface message. (interface=112, sub interface=2)"));
    EXPECT_THAT(errors[0].file, EndsWith(".cpp"));
    EXPECT_EQ(errors[0].position, 49U);
    EXPECT_EQ(errors[1].position, 50U);

    EXPECT_THAT(LastErrors({{1, uint8_t{3}}}), SizeIs(2));
    EXPECT_THAT(LastErrors({{1, be32{4}}}), IsEmpty());
}

TEST_F(Diagnostics, TheLastFiftyErrorsAreKeptUntilAResetThatLeavesTheirCounts) {
    // One error more than is kept: the first, with sub interface 1, drops out, so the list runs
    // from 51 down to 2.
    for (uint8_t i = 1; i <= 51; ++i) SendOnUnknownInterface(i);
    const auto errors = LastErrors();
    ASSERT_EQ(errors.size(), 50U);
    EXPECT_THAT(errors.front().text, EndsWith("=51)"));
    EXPECT_THAT(errors.back().text, EndsWith("=2)"));

    EXPECT_EQ(config.Act(Atom{CLASSID_ACTION_RESET_LAST_ERR}), 0);
    EXPECT_THAT(LastErrors(), IsEmpty());
    // 0x33 is 51, all the errors sent, so the counter outlives both the limit of fifty and the
    // reset.
    EXPECT_THAT(CheckPages(CLASSID_DIMDYN_TEHEALTHCHK), Contains(HasSubstr("0x33")));
}

TEST_F(Diagnostics, SwitchesDecideWhatIsPrinted) {
    const auto printsOfAnError = [&] {
        firstBoard.Reports().debug.clear();
        SendOnUnknownInterface(1);
        return firstBoard.Reports().debug;
    };
    config.Act(cfgi::DebugSwitchAction{.switchValue = 2});
    // Answered with success, yet the mask stays at the 2 set just before.
    EXPECT_EQ(config.Act(cfgi::DebugSwitchAction{.switchValue = 40}), 0);
    EXPECT_EQ(Switches(), 2U);
    EXPECT_THAT(printsOfAnError(), IsEmpty());

    config.Act(cfgi::DebugSwitchAction{.switchValue = 63});
    EXPECT_EQ(Switches(), 0x3FU);
    EXPECT_THAT(
        printsOfAnError(),
        Contains(FieldsAre(0x09040205, _, MatchesRegex("\r\n\\[TNQ\\] <[3-9][0-9]{8}>: Receive unknown interface.*"))));

    // Of these four only the first takes effect: it clears bit 0x10, and 0x3F becomes 0x2F. The id
    // ending in 00 and the two commands with keep set change nothing.
    config.Act(cfgi::UndoDebugSwitchAction{.switchId = 0x09040205});
    config.Act(cfgi::UndoDebugSwitchAction{.switchId = 0x09040200});
    config.Act(cfgi::UndoDebugSwitchAction{.switchId = 0x09040201, .keep = 1});
    config.Act(cfgi::UndoDebugAllAction{.keep = 1});
    EXPECT_EQ(Switches(), 0x2FU);
    EXPECT_THAT(printsOfAnError(), Not(Contains(FieldsAre(0x09040205, _, _))));
}

// The operator's switches reach each board as it is constructed, also one that died and came back, and a board that
// hands its prints on as they come keeps none of them.
TEST_F(RouterTest, TheDebugSwitchesReachEveryBoardAsItIsConstructed) {
    constexpr uint32_t kErrorSwitchId = 0x09040205;
    debugSwitches = Raw(DebugLevel::Error);
    std::vector<std::pair<std::string, uint32_t>> prints;
    for (sim::ControlBoard* board : {&firstBoard, &secondBoard}) {
        board->onDebugPrint = [&prints, board](const zok::DebugPrint& print) {
            prints.emplace_back(board->name, print.infoId);
        };
    }
    const auto printsOfAnErrorOn = [&](sim::ControlBoard& board) {
        prints.clear();
        board.Deliver({sim::kTemPid, sim::kTnqPid, Interface(0x7001), {0, 4, 0, 0}});
        return prints;
    };
    StartMaster();
    StartStandby();
    for (sim::ControlBoard* board : {&firstBoard, &secondBoard}) {
        // Each also holds for an empty list, so Not(IsEmpty()) is what proves that the board
        // printed at all.
        EXPECT_THAT(printsOfAnErrorOn(*board), AllOf(Not(IsEmpty()), Each(Pair(board->name, kErrorSwitchId))));
    }
    Failover();
    StartStandby();
    EXPECT_THAT(printsOfAnErrorOn(firstBoard), AllOf(Not(IsEmpty()), Each(Pair("board-1", kErrorSwitchId))));
    EXPECT_THAT(firstBoard.Reports().debug, IsEmpty());
    // The callbacks write to the local prints vector, which the fixture's boards outlive, so they
    // are removed before the test returns.
    for (sim::ControlBoard* board : {&firstBoard, &secondBoard}) board->onDebugPrint = nullptr;
    TNQ_LogDisable();  // the error switch turned the text log on, for every component of the process
}

TEST_F(Diagnostics, ACutDebugCommandIsNotApplied) {
    Atom command = Atom::Of(cfgi::DebugSwitchAction{.switchValue = 1});
    // A byte goes before each send, so the lengths tried run from one short of whole down to zero.
    while (!command.record->empty()) {
        command.record->pop_back();
        EXPECT_NE(config.Act(command), 0) << command.record->size();
    }
    EXPECT_EQ(Switches(), 0U);
}

TEST_F(Diagnostics, RawCountersComeInPagesOfTenLines) {
    const auto jobs = CheckPages(CLASSID_DIMDYN_TESTATECHK);
    ASSERT_EQ(jobs.size(), 5U);
    // Three pairs to a line: the last page holds the four that are left, on two lines.
    EXPECT_EQ(jobs[4], "  (0,0)                  (0,0)                  (0,0)\r\n  (0,0)\r\n");
    EXPECT_EQ(std::ranges::count(jobs[0], '\n'), 10);

    const auto counters = CheckPages(CLASSID_DIMDYN_TEHEALTHCHK);
    ASSERT_EQ(counters.size(), 6U);
    EXPECT_THAT(counters[0], StartsWith("  0xFAFAFAFA 0x0        0x0        0x0        0x0\r\n"));
    EXPECT_THAT(counters[4], EndsWith("  0x0        0xFFFFFF15 0xFBFBFBFB 0x0        0x0\r\n"));
    // A counter is written with one x, in its 0x, so this counts counters: 28 are five lines of
    // five and one of three.
    EXPECT_EQ(std::ranges::count(counters[5], 'x'), 28);

    EXPECT_THAT(CheckPages(CLASSID_DIMDYN_TESTATECHK, 1), IsEmpty());
}

TEST_F(Diagnostics, ACursorBeyondTheCountersEndsTheDisplayAndACutOneIsRefused) {
    const auto pageAt = [&](sim::Payload cursor) {
        return config
            .Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(CLASSID_DIMDYN_TESTATECHK, {{1, be32{2}}})}, cursor})
            .value();
    };
    // A complete cursor of four bytes, 0xFFFFFFF0, so high that adding 16 wraps 32 bits to zero;
    // the display must end here and not start over.
    const sim::ConfigAnswer beyond = pageAt({0xFF, 0xFF, 0xFF, 0xF0});
    EXPECT_STREQ(Load<diag::CheckRecord>(beyond.records.at(0)).text, "\r\n");
    EXPECT_FALSE(beyond.more);
    // Three bytes make no cursor: the query still gets an answer, which value() needs, but without
    // even the blank record.
    EXPECT_THAT(pageAt({0, 0, 0}).records, IsEmpty());
}

}  // namespace
