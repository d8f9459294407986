// The debug commands as the operator gives them, and what they let through to the debug output and the
// text log. The reports are made by the test, about objects of its choice.
#include <filesystem>
#include <fstream>

#include "frame/debug.h"
#include "frame/key_text.h"
#include "tests/support/component_test.h"

namespace {

using namespace testing;
using cfgi::DebugSwitchAction;

constexpr Ipv4Addr kIngress = 0x01010101;
constexpr Ipv4Addr kEgress = 0x02020202;
// 63 = 1 + 2 + 4 + 8 + 16 + 32, so a command with this value addresses six levels at once.
constexpr uint32_t kAll = 63;

// The key takes the egress first, the reverse of the parameters here, and the ingress fills both
// of the remaining addresses.
TNQ_LSP_KEY_S Lsp(uint16_t tunnelId, uint16_t lspId = 1, Ipv4Addr ingress = kIngress, Ipv4Addr egress = kEgress) {
    return MakeLspKey(LspKeyType::P2p, tunnelId, lspId, {egress, ingress, ingress});
}

class DebugOutput : public ComponentTest {
protected:
    // Each test gets a directory of its own as the root of the board's files. mkdtemp writes the
    // final name into the pattern, which therefore has to be a modifiable string. The current file
    // name is a global that outlives the fixture, so it is emptied here and again at the end.
    DebugOutput() {
        std::string pattern = TempDir() + "tnq-XXXXXX";
        root = mkdtemp(pattern.data());
        std::filesystem::create_directories(root / "var/log");
        firstBoard.Platform().rootPath = root;
        g_acTnqCurrentFileName[0] = '\0';
    }

    ~DebugOutput() override {
        // The text log is switched by a global too. It goes off before the directory is removed,
        // and a test that left it on does not pass it to the next one.
        TNQ_LogDisable();
        g_acTnqCurrentFileName[0] = '\0';
        std::filesystem::remove_all(root);
    }

    void Command(const auto& action) { EXPECT_EQ(config.Act(action), 0); }

    // Earlier prints are dropped, so a test that still needs them must read them first. The object
    // is cleared again afterwards, so that it cannot filter a later report.
    bool IsPrinted(DebugLevel level, const TNQ_LSP_KEY_S& about) {
        prints.clear();
        TNQ_SetDebugObject(about, ctx);
        TNQ_DEBUG(ctx, level, "report");
        TNQ_ClearDebugObject(ctx);
        return !prints.empty();
    }

    std::filesystem::path LogPath() const { return root / "var/log/TNQ_LOGOUT.log"; }
    // A file that does not exist reads as an empty string, just like an empty one. Tests that care
    // about the difference ask exists(LogPath()) instead.
    std::string TextLog() const {
        std::ifstream file(LogPath());
        return {std::istreambuf_iterator<char>(file), {}};
    }

    std::filesystem::path root;
    zok::Log<zok::DebugPrint>& prints = firstBoard.Reports().debug;
};

TEST_F(DebugOutput, ArgumentsAreNotEvaluatedWhileOutputIsOff) {
    // Value 2 switches on the tunnel level, so the check that spares the arguments works by level
    // and not merely by whether anything is on.
    Command(DebugSwitchAction{.switchValue = 2});
    int evaluated = 0;
    TNQ_INFO(ctx, "%d", ++evaluated);
    TNQ_TRACE(ctx, "%d", ++evaluated);
    EXPECT_EQ(evaluated, 0);
    EXPECT_THAT(prints, IsEmpty());
}

TEST_F(DebugOutput, APrintNamesItsPlaceItsLevelAndItsObject) {
    Command(DebugSwitchAction{.switchValue = 4});
    const ReportPoint at{"Function", "file.cpp", 3007, 42};
    TNQ_Report(ctx, at, DebugLevel::Fsm, "state %u", 3U);
    TNQ_SetDebugObject(Lsp(5, 7, 0xC0A80001, 9), ctx);
    TNQ_Report(ctx, at, DebugLevel::Fsm, "%600s", "cut");

    ASSERT_EQ(prints.size(), 2U);
    // The place is 3007 followed by the line number in five digits: 3007 and 00042 give 300700042.
    // Without an object in hand, every field of the condition text reads ALL.
    EXPECT_THAT(prints[0], FieldsAre(0x09040203, "ingr=ALL&egr=ALL&sess=ALL&lspid=ALL&s2ldest=ALL",
                                     "\r\n[TNQ] <300700042>: state 3"));
    // Addresses print as signed decimals: 0xC0A80001 is 3232235521, and less 2^32 that is
    // -1062731775. The text is cut to 511 characters, with its prefix counted in.
    EXPECT_THAT(prints[1], FieldsAre(0x09040203, "ingr=-1062731775&egr=9&sess=5&lspid=7&s2ldest=ALL", SizeIs(511)));
}

// The ring keeps the first 255 characters of the text that the log takes whole, with its place, and counts the error
// by its type; a type outside the counters is neither kept nor counted.
TEST_F(DebugOutput, AKeptErrorHoldsItsTextItsPlaceAndItsCount) {
    const ReportPoint at{"Function", "file.cpp", 3007, 42};
    const std::string longText(300, 'x');
    TNQ_ReportKeptError(ctx, at, ErrorType::NotFound, "lost %s", longText.c_str());
    TNQ_RecoredLastErr(ctx, {"Other", "other.cpp", 3008, 7}, ErrorType::NotFound, "kept %u", 5U);
    // The count itself is the first value past the last valid type, so it tests the edge of the
    // counters.
    TNQ_ReportKeptError(ctx, at, static_cast<ErrorType>(TNQ_ERROR_TYPE_COUNT), "not kept");

    const LastError& first = ctx.diag.lastErrors[0];
    EXPECT_EQ(first.type, ErrorType::NotFound);
    EXPECT_EQ(first.line, 42U);
    EXPECT_EQ(std::string_view(first.file), "file.cpp");
    // "lost " takes 5 of the 255 characters, which leaves room for 250 of the 300 that follow.
    EXPECT_EQ(std::string_view(first.text), ("lost " + longText).substr(0, 255));
    const LastError& second = ctx.diag.lastErrors[1];
    EXPECT_EQ(second.line, 7U);
    EXPECT_EQ(std::string_view(second.file), "other.cpp");
    EXPECT_EQ(std::string_view(second.text), "kept 5");
    EXPECT_EQ(ctx.diag.lastErrors[2].line, 0U);
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::NotFound)], 2U);
}

TEST_F(DebugOutput, AConditionLetsOnlyItsObjectsPass) {
    // A zero field sets no condition, as the empty filter shows. Session 0 can be asked for, so it
    // needs sessionGiven: given, it rejects tunnel 5, while session 6 without the flag is ignored.
    // The index of a static key is compared by its low 16 bits: 70000 - 65536 = 4464.
    const struct {
        DebugSwitchAction filter;
        TNQ_LSP_KEY_S about;
        bool printed;
    } cases[] = {
        {{}, Lsp(5), true},
        {{.ingress = kIngress}, Lsp(5), true},
        {{.ingress = kIngress}, Lsp(5, 1, 7), false},
        {{.egress = kEgress}, Lsp(5, 1, kIngress, 7), false},
        {{.lspId = 2}, Lsp(5, 2), true},
        {{.lspId = 2}, Lsp(5, 3), false},
        {{.session = 5, .sessionGiven = 1}, Lsp(5), true},
        {{.session = 0, .sessionGiven = 1}, Lsp(5), false},
        {{.session = 6, .sessionGiven = 0}, Lsp(5), true},
        // What a key does not have cannot rule it out.
        {{.egress = kEgress}, MakeLspKey(LspKeyType::P2mp, 5, 1, {9, kIngress}), true},
        {{.ingress = kIngress, .lspId = 4464}, MakeStaticCrLspKey(70000), true},
        {{.ingress = kIngress, .lspId = 1}, MakeStaticCrLspKey(70000), false},
    };
    // Bound by value, because the cases are const and the level is filled in here.
    for (auto [filter, about, printed] : cases) {
        filter.switchValue = 1;
        Command(filter);
        EXPECT_EQ(IsPrinted(DebugLevel::Lsp, about), printed) << LspKeyText(about).c_str() << PrintToString(filter);
        EXPECT_FALSE(IsPrinted(DebugLevel::Tunnel, about));
        // Conditions add up, and an object that meets one of them passes, so those of this case
        // must go before the next.
        Command(cfgi::UndoDebugAllAction{});
    }
}

TEST_F(DebugOutput, ALevelStaysOnWhileItHasACondition) {
    DebugSwitchAction five{.switchValue = 2, .session = 5, .sessionGiven = 1};
    DebugSwitchAction six{.switchValue = 2, .session = 6, .sessionGiven = 1};
    // The repeated command adds no second condition for session 5, so the single undo below is
    // enough to remove it.
    for (const auto& action : {five, five, six}) Command(action);
    EXPECT_TRUE(IsPrinted(DebugLevel::Tunnel, Lsp(5)));
    EXPECT_FALSE(IsPrinted(DebugLevel::Tunnel, Lsp(7)));

    five.undo = six.undo = 1;
    Command(five);
    EXPECT_FALSE(IsPrinted(DebugLevel::Tunnel, Lsp(5)));
    EXPECT_TRUE(IsPrinted(DebugLevel::Tunnel, Lsp(6)));
    Command(six);
    // Removing the last condition switches the level off as well.
    EXPECT_EQ(ctx.debug.TnqDbgSwitch, 0U);
}

TEST_F(DebugOutput, AllSwitchesGoOnAndOffTogether) {
    Command(DebugSwitchAction{.switchValue = kAll, .lspId = 2});
    Command(DebugSwitchAction{.switchValue = kAll, .lspId = 3});
    EXPECT_TRUE(IsPrinted(DebugLevel::Error, Lsp(5, 2)));
    EXPECT_FALSE(IsPrinted(DebugLevel::Info, Lsp(5, 4)));
    // The socket level is not among the six, so even an object that meets the condition does not
    // print there.
    EXPECT_FALSE(IsPrinted(DebugLevel::Socket, Lsp(5, 2)));
    // Value 16 on its own would start the text log; as part of all the switches it does not.
    EXPECT_EQ(g_uiTNQLogEnable, 0U);

    Command(DebugSwitchAction{.switchValue = kAll, .undo = 1, .lspId = 2});
    EXPECT_EQ(ctx.debug.TnqDbgSwitch, 0U);
    EXPECT_EQ(g_uiTNQLogEnable, 0U);
    // Two conditions on six levels made twelve. The undo removes the six for LSP 2 and keeps those
    // for LSP 3, yet all levels are off. Only an undo without a condition empties the list.
    EXPECT_EQ(ctx.debug.conditions.Size(), 6U);
    Command(DebugSwitchAction{.switchValue = kAll, .undo = 1});
    EXPECT_TRUE(ctx.debug.conditions.Empty());
}

TEST_F(DebugOutput, AMessageClearsTheObjectInHand) {
    Command(DebugSwitchAction{.switchValue = 1, .lspId = 2});
    TNQ_SetDebugObject(Lsp(5, 3), ctx);
    EXPECT_FALSE(TNQ_DbgCheckAllCond(DebugLevel::Lsp, ctx));
    // This command concerns another level and leaves the condition on LSP 2 in place. The check
    // passes afterwards because no object is in hand any more, and without one nothing can be
    // ruled out.
    Command(DebugSwitchAction{.switchValue = 2});
    EXPECT_TRUE(TNQ_DbgCheckAllCond(DebugLevel::Lsp, ctx));
}

TEST_F(DebugOutput, TheErrorSwitchBringsATextLogOfEveryLevelAndObject) {
    Command(DebugSwitchAction{.switchValue = 16, .lspId = 2});
    remove(LogPath());  // what the command itself logged
    // LSP 3 fails the condition and the socket level is off, so neither report may print, but the
    // text log takes both.
    TNQ_SetDebugObject(Lsp(5, 3), ctx);
    const ReportPoint at{"Function", "file.cpp", 3007, 42};
    TNQ_Report(ctx, at, DebugLevel::Socket, "first");
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    TNQ_Report(ctx, at, DebugLevel::Error, "second");

    ZOK_SYSTIME_S now;
    // One reading of the clock serves both expected lines, so no Advance may come between the
    // reports and this call.
    ZOK_GMT_SystimeGet(now);
    const std::string place =
        FixedText<64>()
            .Append("[%u:%u:%u:%u] <Function:file.cpp:42>:", now.hour, now.minute, now.second, now.millisecond)
            .c_str();
    EXPECT_EQ(TextLog(), "\r\n[TNQ M] " + place + "first \r\n\r\n[TNQ S] " + place + "second \r\n");
    EXPECT_THAT(prints, Not(Contains(Field(&zok::DebugPrint::text, HasSubstr("second")))));

    TNQ_LogEnable();
    TNQ_INFO(ctx, "%2000s", "cut");
    // The text is cut to 1023 characters, and the closing " \r\n" adds 3. The exact size also
    // shows that TNQ_LogEnable began a new file, without the two lines above.
    EXPECT_THAT(TextLog(), AllOf(SizeIs(1023 + 3), EndsWith(" \r\n")));
}

TEST_F(DebugOutput, OnlyTheSwitchCommandsUndoStopsTheTextLog) {
    Command(DebugSwitchAction{.switchValue = 16});
    firstBoard.Deliver({sim::kTemPid, sim::kTnqPid, Interface{999}, {0, 4, 0, 0}});
    // 999 = 3 * 256 + 231, the two halves that the text shows.
    EXPECT_THAT(TextLog(), HasSubstr(">:Receive unknown interface message. (interface=3, sub interface=231) \r\n"));

    Command(cfgi::UndoDebugSwitchAction{.switchId = 0x09040205});
    EXPECT_EQ(ctx.debug.TnqDbgSwitch, 0U);
    Command(cfgi::UndoDebugAllAction{});
    EXPECT_TRUE(exists(LogPath()));

    // Level 4 was never on. It is the undo form of this command that ends the log and removes its
    // file, whichever level it names.
    Command(DebugSwitchAction{.switchValue = 4, .undo = 1});
    EXPECT_FALSE(exists(LogPath()));
}

TEST_F(DebugOutput, TheMarkerFileSwitchesTheTextLog) {
    const auto marker = root / "var/log/mplstelog.tmp";
    std::ofstream{marker};
    for (const char* text : {"first", "second"}) {
        // The check runs again before the second line and must not start the log afresh, or
        // "first" would be gone.
        TNQ_Slave_CheckLogFlag();
        TNQ_INFO(ctx, "%s", text);
    }
    EXPECT_THAT(TextLog(), AllOf(HasSubstr("first"), HasSubstr("second")));

    remove(marker);
    TNQ_Slave_CheckLogFlag();
    TNQ_INFO(ctx, "third");
    EXPECT_FALSE(exists(LogPath()));
}

TEST_F(DebugOutput, ATraceLineThatWouldFillTheBufferWraps) {
    TNQ_LogEnable();
    TNQ_TRACE(ctx, "one");
    const size_t length = ctx.debug.traceOffset;
    EXPECT_THAT(ctx.debug.trace.data(), MatchesRegex("\r\nTNQ-Trace:\\[[0-9]+:[0-9]+:[0-9]+:[0-9]+\\]: one"));

    // All three words have the same length and the clock stands still, so each line takes length
    // characters. Here it ends one short of the buffer, with room for the terminating zero; one
    // place further on there is none, and the line goes to the start.
    ctx.debug.traceOffset = TNQ_TRACE_BUFFER_SIZE - length - 1;
    TNQ_TRACE(ctx, "two");
    EXPECT_FALSE(ctx.debug.IsTraceBufferFull);
    ctx.debug.traceOffset = TNQ_TRACE_BUFFER_SIZE - length;
    TNQ_TRACE(ctx, "six");
    EXPECT_TRUE(ctx.debug.IsTraceBufferFull);
    EXPECT_THAT(ctx.debug.trace.data(), EndsWith("six"));
}

TEST_F(DebugOutput, KeysAndAddressesAsText) {
    Ipv6Addr longest;
    longest.fill(0xFF);
    EXPECT_THAT(LspKeyText(MakeIpv6LspKey(LspKeyType::Ipv6, 65535, 65535, {longest, longest})).c_str(),
                EndsWith("ffff, LspType = 8192"));
    EXPECT_STREQ(TunnelKeyText(MakeTunnelKey(TunnelKeyType{2}, 1, 2, 3)).c_str(), "");

    // Seven characters and the terminating zero, so the key text is cut to "P2P lsp". While
    // debugging is off, the buffer is left as it was.
    char text[8] = "";
    TNQ_FormLspKeyStringForDbg(std::span(text), Lsp(5), ctx);
    EXPECT_STREQ(text, "");
    Command(DebugSwitchAction{.switchValue = 1});
    TNQ_FormLspKeyStringForDbg(std::span(text), Lsp(5), ctx);
    EXPECT_STREQ(text, "P2P lsp");

    const char* first = TNQ_Ipv4ToStr(kIngress, ctx);
    for (int i = 0; i < 4; ++i) TNQ_Ipv6ToStr(longest, ctx);
    EXPECT_STREQ(first, "1.1.1.1");
    // The returned text is only borrowed. It outlasts four IPv6 conversions, but this call writes
    // into the same storage, so a caller that needs it longer must copy it.
    TNQ_Ipv4ToStr(kEgress, ctx);
    EXPECT_STREQ(first, "2.2.2.2");
}

}  // namespace
