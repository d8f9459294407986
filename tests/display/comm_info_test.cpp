// The communication display: one record for each peer, with its role, state and counters.
#include "kot/control_block.h"
#include "tests/support/component_test.h"
#include "tnq/wire/display_classes.h"

namespace {

using sim::Atom;
using sim::Payload;
using testing::ElementsAre;
using testing::IsEmpty;

// Asks for the display as an operator would and reads the records by byte offset: 0 repeats the
// value of the condition, 4 begins the role, 36 is the pid, 40 the state and 92 the decode errors.
// A change of the record's layout has to be followed here.
class CommInfoDisplay : public WorkingComponentTest {
protected:
    std::vector<Payload> Records(std::vector<sim::Condition> conditions) {
        std::vector<Payload> records;
        for (const auto& page : config.Pages(Atom::Query(CLASSID_DIMDYN_TECOMMINFO, std::move(conditions)))) {
            records.insert(records.end(), page.records.begin(), page.records.end());
        }
        return records;
    }
    // Reads up to the first zero byte, so the role has to end with one inside the record.
    static std::string RoleOf(const Payload& record) { return reinterpret_cast<const char*>(record.data() + 4); }
    static uint32_t Word(const Payload& record, size_t offset) { return Load<be32>(record, offset); }
};

TEST_F(CommInfoDisplay, ShowsEveryPeerInItsOrder) {
    const std::vector<Payload> records = Records({{1, be32{2}}});
    std::vector<std::string> roles;
    for (const Payload& record : records) {
        ASSERT_EQ(record.size(), 180u);
        EXPECT_EQ(Word(record, 0), 2u);
        roles.push_back(RoleOf(record));
    }
    // Ends the test on a short answer, before the fixed indexes below could run past the end.
    ASSERT_GE(roles.size(), 8u);
    EXPECT_EQ(roles[0], "Slave");
    EXPECT_EQ(roles[1], "Tunnel Manager");
    EXPECT_EQ(roles[2], "Resource Manager");
    EXPECT_EQ(roles[3], "Label Agent");
    EXPECT_EQ(roles[4], "BFD Agent");
    EXPECT_EQ(roles[5], "Tunnel Agent");
    EXPECT_EQ(roles.back(), "TPOAM Agent");
    EXPECT_EQ(std::ranges::count(roles, "RSVP-TE"), 1);
    EXPECT_EQ(std::ranges::count(roles, "IFM"), 1);

    const auto tem = std::ranges::find(records, "Tunnel Manager", RoleOf);
    EXPECT_EQ(Word(*tem, 36), ctx.peers.tem.pid) << "the channel's peer";
    EXPECT_EQ(Word(*tem, 40), 3u) << "registered";
}

TEST_F(CommInfoDisplay, OnlyAQueryForAllPeersIsAnswered) {
    EXPECT_THAT(Records({}), IsEmpty());
    EXPECT_THAT(Records({{1, be32{1}}}), IsEmpty());
    // Giving the condition twice gets no answer, though its value is the one that is answered when
    // given once.
    EXPECT_THAT(Records({{1, be32{2}}, {1, be32{2}}}), IsEmpty());
}

TEST_F(CommInfoDisplay, AnUnregisteredServerIsShownAsUnavailable) {
    // A default state shows as 1, where a registered peer shows 3. The counters are still shown
    // beside it.
    ctx.peers.tem.commState = CommState{};
    ctx.peers.tem.counters.decodeErrors = 7;
    const std::vector<Payload> records = Records({{1, be32{2}}});
    const auto tem = std::ranges::find(records, "Tunnel Manager", RoleOf);
    ASSERT_NE(tem, records.end());
    EXPECT_EQ(Word(*tem, 40), 1u);
    EXPECT_EQ(Word(*tem, 92), 7u);
}

}  // namespace

namespace {

// ---- TE statistics and the actions on counters ----

std::vector<std::string> LinesOf(const sim::Payload& record) {
    // The text has a fixed place of 1024 bytes from offset 84, which is taken whole here, padding
    // included.
    const std::string text(reinterpret_cast<const char*>(record.data() + 84), 1024);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        // What follows the last line end is padding and makes no line.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST_F(CommInfoDisplay, StatisticsTabulateTheUnknownTlvsByMessage) {
    ctx.counts.TunnelCount = 3;
    ctx.counts.GmplsRvsOutSegmentCount = 4;
    // The index is the message number as displayed: 9 at index 2 comes out as RSVP[ 2, 9].
    ctx.client.unknownTlvs[2] = 9;
    std::vector<Payload> statistics;
    for (const auto& page : config.Pages(Atom::Query(CLASSID_DIMDYN_TETNQSTATISTIC))) {
        statistics.insert(statistics.end(), page.records.begin(), page.records.end());
    }
    ASSERT_EQ(statistics.size(), 1u);
    const Payload& record = statistics[0];
    ASSERT_EQ(record.size(), 1152u);
    EXPECT_EQ(HexText(Bytes(record).first(8)), HexText("00000002 00000003"));
    EXPECT_EQ(Word(record, 1148), 4u);
    const std::vector<std::string> lines = LinesOf(record);
    // Twenty RSVP and thirteen RESM entries at three a line make eleven lines. Entry 21, the first
    // of RESM, therefore shares a line with RSVP 19 and 20.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "  RSVP[ 1, 0]              RSVP[ 2, 9]              RSVP[ 3, 0]");
    EXPECT_EQ(lines[6], "  RSVP[19, 0]              RSVP[20, 0]              RESM[ 1, 0]");
    EXPECT_EQ(lines[10], "  RESM[11, 0]              RESM[12, 0]              RESM[13, 0]");
    // Blanks fill the text up to the zero in its last byte.
    EXPECT_EQ(record[84 + 1023], 0);
    EXPECT_EQ(record[84 + 1022], ' ');
}

TEST_F(CommInfoDisplay, RecoveryEventsFollowWhileTheyFit) {
    if (!ctx.kot) GTEST_SKIP() << "no backup database on this board";
    ctx.kot->supportSoftReset = 1;
    ctx.kot->tables[13].recoveryEvents = 5;
    std::vector<Payload> statistics;
    for (const auto& page : config.Pages(Atom::Query(CLASSID_DIMDYN_TETNQSTATISTIC))) {
        statistics.insert(statistics.end(), page.records.begin(), page.records.end());
    }
    // Switched back before the checks, because a failing ASSERT leaves the test at once.
    ctx.kot->supportSoftReset = 0;
    ASSERT_EQ(statistics.size(), 1u);
    const std::vector<std::string> lines = LinesOf(statistics[0]);
    // Eleven lines of 65 characters and four of 64, line ends included, take 971. A third column
    // in the sixteenth line would begin at 971 + 52 = 1023, the byte of the closing zero, so the
    // table stops after KOT 13.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[11], "  KOT[ 0, 0]               KOT[ 1, 0]               KOT[ 2, 0]");
    EXPECT_EQ(lines[15], "  KOT[12, 0]               KOT[13, 5]") << "the rest would begin past the room";
    EXPECT_EQ(statistics[0][84 + 1023], 0);
}

TEST_F(CommInfoDisplay, ActionsSwitchThePerformanceLogClearCountersAndRunPatchHooks) {
    // The value need not be 1 to switch the log on: 7 does so too, and 0 switches it off.
    EXPECT_EQ(config.Act(cfgi::PerfFlagAction{be32{7}}), 0);
    EXPECT_TRUE(ctx.config.TnqPerfFlag);
    EXPECT_EQ(config.Act(cfgi::PerfFlagAction{be32{0}}), 0);
    EXPECT_FALSE(ctx.config.TnqPerfFlag);

    ctx.peers.tem.counters.decodeErrors = 3;
    ctx.peers.tnlm.counters.unknownTlvs = 2;
    // The second round meets counters that are zero already and has to succeed as well.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(config.Act(Atom{CLASSID_ACTION_CLEAR_STATISTICS, QOB_OP_ADD, Payload{0, 0, 0, 0}}), 0);
    }
    EXPECT_EQ(ctx.peers.tem.counters.decodeErrors, 0u);
    EXPECT_EQ(ctx.peers.tnlm.counters.unknownTlvs, 0u);

    EXPECT_EQ(config.Act(cfgi::PatchAction{be32{1}}), 0);
    EXPECT_EQ(config.Act(cfgi::PatchAction{be32{2}}), 0);
    EXPECT_EQ(config.Act(cfgi::PatchAction{be32{3}}), 1) << "a refusal, as the framework is told of one";
}

}  // namespace
