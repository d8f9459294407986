// The MPLS MIB tables as a management agent walks them: the first row, then the rows after an index page by
// page to the end, each row once; rows by index; and the index texts that a walk may come to.
#include "display/mib_tables.h"

#include <cstring>

#include "tests/support/component_test.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/mib_displays.h"

namespace {

using namespace testing;
using sim::Atom;
using sim::Condition;
using sim::ConfigAnswer;
using sim::Payload;

constexpr auto kQuery = ENUM_MSG_APPCFGI_QUERY_REQ;

// An index condition of decimal text, with its terminator.
Condition Text(uint8_t fieldId, std::string_view text) {
    Condition condition(fieldId, uint8_t{0});
    condition.value.assign(text.begin(), text.end());
    condition.value.push_back(0);
    return condition;
}

// An out-segment condition: the octet string's length, then its octets and the room left after them.
Condition Octets(uint32_t length, Payload octets) {
    Condition condition(mibd::kOutSegmentField, be32{length});
    condition.value.insert(condition.value.end(), octets.begin(), octets.end());
    return condition;
}

Payload Chars(std::string_view text) { return {text.begin(), text.end()}; }

std::string TextOf(const char* field, size_t size) { return {field, strnlen(field, size)}; }

template <size_t N>
std::string TextOf(const char (&field)[N]) {
    return TextOf(field, N);
}

class MibTables : public WorkingRouterTest {
protected:
    MibTables() {
        for (uint32_t n = 1; n <= 3; ++n) {
            lsps.push_back(rsvp.Connect(sim::Transit(n)));
            lsps.push_back(rsvp.Connect(sim::Egress(n)));
            lsps.push_back(rsvp.Connect(sim::Ingress(n)));
        }
        Settle();
    }

    TNQ_LOCAL_S& Ctx() { return ContextOf(Master()); }

    std::optional<ConfigAnswer> Ask(uint32_t classId, QOB_OP_E op, std::vector<Condition> conditions = {},
                                    uint32_t queryNum = 0, Payload cursor = {}) {
        return config.Ask({kQuery, {Atom{classId, op, std::nullopt, std::move(conditions), queryNum}}, cursor});
    }

    template <WireLayout T>
    std::vector<T> Rows(const std::optional<ConfigAnswer>& answer) {
        std::vector<T> rows;
        for (const Payload& record : answer.value().records) {
            EXPECT_EQ(record.size(), sizeof(T));
            if (record.size() == sizeof(T)) rows.push_back(Load<T>(record));
        }
        return rows;
    }

    // Follows the walk's cursors from the first row to the end.
    template <WireLayout T>
    std::vector<T> WalkAll(uint32_t classId, std::vector<Condition> start, uint32_t queryNum) {
        std::vector<T> rows = Rows<T>(Ask(classId, QOB_OP_FIRST));
        auto page = Ask(classId, QOB_OP_NEXT, start, queryNum);
        for (size_t pages = 0;; ++pages) {
            const std::vector<T> more = Rows<T>(page);
            rows.insert(rows.end(), more.begin(), more.end());
            if (!page->more) {
                EXPECT_TRUE(page->cursor.empty()) << "a last page has no cursor";
                return rows;
            }
            EXPECT_EQ(more.size(), queryNum) << "only the last page is short";
            if (pages > 100) throw std::runtime_error("the walk does not end");
            page = Ask(classId, QOB_OP_NEXT, start, queryNum, page->cursor);
        }
    }

    std::vector<uint32_t> XcIndexes() {
        std::vector<uint32_t> indexes;
        for (const TNQ_LSP_CB_S& lsp : Ctx().lsps.byXcIndex) indexes.push_back(lsp.LspXcIndex);
        return indexes;
    }

    std::vector<sim::Lsp> lsps;
};

TEST_F(MibTables, TheIndexTextsOfAWalkTurnIntoTheNumberItGoesOnFrom) {
    const zok::Board::Scope scope{Master().Platform()};
    const struct {
        const char* text;
        const char* rewritten;
        uint32_t number;
    } kCases[] = {
        {"25", "25", 25},
        {"12a", "130", 129},
        {"12.5", "1200", 1199},
        {"19z", "200", 199},
        {"9z", ":0", 100},
        {"a", "a", 10},
        {"007", "007", 99},
        {"0", "0", 0},
        {"99z", ":00", 1000},
        {"-5", "-5", 9},
        {"", "", 77},
        {"1234567890123", "1234567890123", 77},
        {"99999999999", "99999999999", 77},
    };
    for (const auto& [text, rewritten, number] : kCases) {
        std::string index = text;
        uint32_t value = 77;
        TNQ_StrToUint32ForMib(index, value, Ctx());
        EXPECT_EQ(index, rewritten) << text;
        EXPECT_EQ(value, number) << text;
    }
}

TEST_F(MibTables, TheCrossConnectTableIsWalkedToItsEndEachLspOnce) {
    const std::vector<uint32_t> indexes = XcIndexes();
    ASSERT_EQ(indexes.size(), lsps.size());
    for (uint32_t queryNum : {1u, 2u, 4u, 100u}) {
        const auto rows = WalkAll<mibd::XcRecord>(CLASSID_DIMDYN_LDPMIBXC, {Text(mibd::kXcIndexField, "0")}, queryNum);
        std::vector<uint32_t> listed;
        for (const auto& row : rows) listed.push_back(std::stoul(TextOf(row.xcIndex)));
        // The first row, then every LSP after index 0 once.
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed.front(), indexes.front());
        EXPECT_THAT(std::vector(listed.begin() + 1, listed.end()), ElementsAreArray(indexes)) << queryNum;
    }
}

TEST_F(MibTables, ACrossConnectRowNamesTheLspsFirstSegments) {
    const sim::Lsp transit = rsvp.Current(lsps[0]);
    const TNQ_LSP_CB_S& lsp = *Ctx().lsps.byKey.Find(transit.key);
    const uint32_t in = lsp.inSegs.First()->InSegIndex;
    const uint32_t out = lsp.outSegs.First()->OutSegIndex;
    const std::string xc = std::to_string(lsp.LspXcIndex);

    const auto rows = Rows<mibd::XcRecord>(Ask(
        CLASSID_DIMDYN_LDPMIBXC, QOB_OP_QUERY,
        {Text(1, xc), Text(2, std::to_string(in)), Octets(std::to_string(out).size(), Chars(std::to_string(out)))}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(TextOf(rows[0].xcIndex), xc);
    EXPECT_EQ(TextOf(rows[0].inSegmentIndex), std::to_string(in));
    EXPECT_EQ(TextOf(rows[0].outSegmentIndex), std::to_string(out));
    EXPECT_EQ(rows[0].outSegmentIndexLength, std::to_string(out).size());
    EXPECT_EQ(rows[0].lspId, transit.key.lspId);
    EXPECT_EQ(rows[0].operStatus, mibd::kStatusUp);

    // Another in-segment index, or an out-segment index of none, names no row.
    EXPECT_THAT(Rows<mibd::XcRecord>(
                    Ask(CLASSID_DIMDYN_LDPMIBXC, QOB_OP_QUERY, {Text(1, xc), Text(2, std::to_string(in + 1))})),
                IsEmpty());
    EXPECT_THAT(Rows<mibd::XcRecord>(Ask(CLASSID_DIMDYN_LDPMIBXC, QOB_OP_QUERY,
                                         {Text(1, xc), Text(2, std::to_string(in)), Octets(1, Payload{0, 0})})),
                IsEmpty());

    // An ingress LSP has no in-segment: its row is asked by in-segment index 0 and shows "0".
    const TNQ_LSP_CB_S& ingress = *Ctx().lsps.byKey.Find(rsvp.Current(lsps[2]).key);
    const std::string ingressOut = std::to_string(ingress.outSegs.First()->OutSegIndex);
    const auto ingressRows = Rows<mibd::XcRecord>(
        Ask(CLASSID_DIMDYN_LDPMIBXC, QOB_OP_QUERY,
            {Text(1, std::to_string(ingress.LspXcIndex)), Octets(ingressOut.size(), Chars(ingressOut))}));
    ASSERT_EQ(ingressRows.size(), 1u);
    EXPECT_EQ(TextOf(ingressRows[0].inSegmentIndex), "0");
}

// The segment indexes of a request weigh only with the LSP of exactly its XC index: an LSP after it is listed
// whatever they are, and an LSP at it is passed over once it has nothing after them.
TEST_F(MibTables, TheSegmentIndexesOfANextWeighOnlyWithTheLspAtItsIndex) {
    const std::vector<uint32_t> indexes = XcIndexes();
    const auto next = [&](std::vector<Condition> conditions) {
        std::vector<uint32_t> listed;
        for (const auto& row : Rows<mibd::XcRecord>(Ask(CLASSID_DIMDYN_LDPMIBXC, QOB_OP_NEXT, conditions, 1)))
            listed.push_back(std::stoul(TextOf(row.xcIndex)));
        return listed;
    };
    EXPECT_THAT(next({Text(1, std::to_string(indexes[0] - 1)), Text(2, "999999")}), ElementsAre(indexes[0]));
    // An out-segment index of none passes over the LSP at the index.
    EXPECT_THAT(next({Text(1, std::to_string(indexes[0])), Octets(1, Payload{0, 0})}), ElementsAre(indexes[1]));
    // A text that is no number goes on from the number below the next text that is: "0a" from 9.
    const auto atOrAfterNine = std::ranges::lower_bound(indexes, 9u);
    ASSERT_NE(atOrAfterNine, indexes.end());
    EXPECT_THAT(next({Text(1, "0a")}), ElementsAre(*atOrAfterNine));
}

// A page that runs out of room before its query number ends with the rows it holds, and its cursor makes the
// next page begin with the row that did not fit: the walk goes on to the end of the table, each row once.
TEST_F(MibTables, AWalkWhosePagesRunOutOfRoomLosesNoRow) {
    std::vector<uint32_t> inIndexes, outIndexes;
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : Ctx().lsps.inSegsByIndex) inIndexes.push_back(inSeg.InSegIndex);
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : Ctx().lsps.outSegsByIndex) outIndexes.push_back(outSeg.OutSegIndex);
    const struct {
        const char* name;
        uint32_t classId;
        size_t recordSize;
        std::vector<uint32_t> indexes;
    } kTables[] = {
        {"cross-connects", CLASSID_DIMDYN_LDPMIBXC, sizeof(mibd::XcRecord), XcIndexes()},
        {"in-segments", CLASSID_DIMDYN_LDPMIBINSEG, sizeof(mibd::InSegmentRecord), inIndexes},
        {"out-segments", CLASSID_DIMDYN_LDPMIBOUTSEG, sizeof(mibd::OutSegmentRecord), outIndexes},
    };
    constexpr size_t kKeptForTheCursor = 320;
    constexpr size_t kRecordsARoom = 2;
    constexpr uint32_t kQueryNum = 6;
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    for (const auto& [name, classId, recordSize, indexes] : kTables) {
        ASSERT_GT(indexes.size(), kRecordsARoom) << name;
        framework.responseRoom = kKeptForTheCursor + kRecordsARoom * recordSize;
        const std::vector<Condition> fromZero = {Text(1, "0")};
        std::vector<uint32_t> listed;
        auto page = Ask(classId, QOB_OP_NEXT, fromZero, kQueryNum);
        for (size_t pages = 0; page && pages < 20; ++pages) {
            ASSERT_LE(page->records.size(), kRecordsARoom) << name << ": the room holds fewer rows than a page asks";
            // The index text heads the record of each table.
            for (const Payload& row : page->records)
                listed.push_back(std::stoul(TextOf(reinterpret_cast<const char*>(row.data()), mibd::kIndexText)));
            if (!page->more) break;
            page = Ask(classId, QOB_OP_NEXT, fromZero, kQueryNum, page->cursor);
        }
        framework.responseRoom = room;
        EXPECT_THAT(listed, ElementsAreArray(indexes)) << name;
    }
}

TEST_F(MibTables, TheSegmentTablesAreWalkedToTheirEndsEachSegmentOnce) {
    std::vector<uint32_t> inIndexes, outIndexes;
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : Ctx().lsps.inSegsByIndex) inIndexes.push_back(inSeg.InSegIndex);
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : Ctx().lsps.outSegsByIndex) outIndexes.push_back(outSeg.OutSegIndex);
    ASSERT_EQ(inIndexes.size(), 6u) << "transit and egress";
    ASSERT_EQ(outIndexes.size(), 6u) << "transit and ingress";

    for (uint32_t queryNum : {1u, 3u, 5u}) {
        const auto ins = WalkAll<mibd::InSegmentRecord>(CLASSID_DIMDYN_LDPMIBINSEG, {}, queryNum);
        std::vector<uint32_t> listed;
        for (const auto& row : ins) listed.push_back(std::stoul(TextOf(row.index)));
        EXPECT_EQ(listed.front(), inIndexes.front()) << "the first row";
        EXPECT_THAT(std::vector(listed.begin() + 1, listed.end()), ElementsAreArray(inIndexes)) << queryNum;

        const auto outs = WalkAll<mibd::OutSegmentRecord>(CLASSID_DIMDYN_LDPMIBOUTSEG, {}, queryNum);
        listed.clear();
        for (const auto& row : outs) listed.push_back(std::stoul(TextOf(row.index)));
        EXPECT_THAT(std::vector(listed.begin() + 1, listed.end()), ElementsAreArray(outIndexes)) << queryNum;
    }

    // A row by index holds what RSVP was given and names its LSP's cross-connect.
    const sim::Lsp transit = rsvp.Current(lsps[0]);
    const TNQ_LSP_CB_S& lsp = *Ctx().lsps.byKey.Find(transit.key);
    const auto in = Rows<mibd::InSegmentRecord>(
        Ask(CLASSID_DIMDYN_LDPMIBINSEG, QOB_OP_QUERY, {Text(1, std::to_string(lsp.inSegs.First()->InSegIndex))}));
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].label, transit.inLabel);
    EXPECT_EQ(in[0].ifIndex, transit.inIfIndex);
    EXPECT_EQ(TextOf(in[0].xcIndex), std::to_string(lsp.LspXcIndex));
    EXPECT_EQ(TextOf(in[0].labelPointer), "0.0");
    const auto out = Rows<mibd::OutSegmentRecord>(
        Ask(CLASSID_DIMDYN_LDPMIBOUTSEG, QOB_OP_QUERY, {Text(1, std::to_string(lsp.outSegs.First()->OutSegIndex))}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].topLabel, transit.outLabel);
    EXPECT_EQ(out[0].nextHop, transit.nextHop);
    EXPECT_EQ(TextOf(out[0].xcIndex), std::to_string(lsp.LspXcIndex));
}

TEST_F(MibTables, TheFtnTableGivesARowAfterAnIndexWhoseActionNamesItsCrossConnect) {
    const std::vector<uint32_t> indexes = XcIndexes();
    const auto ftn = [&](QOB_OP_E op, Condition condition) {
        return Rows<mibd::FtnRecord>(Ask(CLASSID_DIMDYN_LDPMIBFTN, op, {condition}));
    };
    const auto first = ftn(QOB_OP_NEXT, Condition(mibd::kFtnIndexField, be32{0}));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].index, indexes[0]);
    EXPECT_EQ(TextOf(first[0].actionPointer), mibd::kXcRowOid + std::to_string(indexes[0]));
    const TNQ_LSP_CB_S& lsp = *Ctx().lsps.byXcIndex.Find(indexes[0]);
    EXPECT_EQ(first[0].destinationMin, lsp.key.ipv4.egress);

    // Row after row, each request naming the index of the row before, to the end: each row once, its action
    // naming its own cross-connect row.
    std::vector<uint32_t> walked;
    for (auto row = first; !row.empty(); row = ftn(QOB_OP_NEXT, Condition(mibd::kFtnIndexField, be32{row[0].index}))) {
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(TextOf(row[0].actionPointer), mibd::kXcRowOid + std::to_string(row[0].index));
        walked.push_back(row[0].index);
        ASSERT_LE(walked.size(), indexes.size()) << "the walk does not end";
    }
    EXPECT_EQ(walked, indexes);
    EXPECT_THAT(ftn(QOB_OP_NEXT, Condition(1, be32{indexes.back()})), IsEmpty());
    EXPECT_THAT(ftn(QOB_OP_QUERY, Condition(1, be32{indexes[1]})),
                ElementsAre(Field(&mibd::FtnRecord::index, indexes[1])));
    EXPECT_THAT(ftn(QOB_OP_QUERY, Condition(1, be16{static_cast<uint16_t>(indexes[1])})), SizeIs(1))
        << "a 16-bit index";
    const uint8_t threeBytes[3] = {0, 0, static_cast<uint8_t>(indexes[1])};
    EXPECT_THAT(ftn(QOB_OP_NEXT, Condition(1, threeBytes)), ElementsAre(Field(&mibd::FtnRecord::index, indexes[0])))
        << "of any other width, index 0";
}

}  // namespace
