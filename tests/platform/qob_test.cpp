/*
 * Checks configuration messages byte by byte and the selects on the board's tables. Requests are
 * written as hex and read through the QOB getters; responses are created from kRequest, filled,
 * then sent over the simulated bus to a probe, whose last message is compared with what is
 * expected. Selects run on framework.tables: begin, fetch into a buffer that the caller provides,
 * end. A response made must be sent and a select begun must be ended, because TearDown counts
 * those left open.
 */
#include "zok/qob.h"

#include "host/config.h"
#include "sim/peers/config_peer.h"
#include "tests/support/platform_test.h"
#include "zok/qob_inspect.h"

using testing::ElementsAre;

namespace {

// Transaction 9: a query with the cursor 17, and one atom with a record and two conditions.
const auto kRequest =
    Hex("0004 00 03 00 000000 00000009 00000001 00000000  00000011"
        "0001 0021 09042391 0008 0005 00000032"
        "  0002 0002 abcd  0003 0003 01 0042  0003 0004 02 010203");

class Qob : public PlatformTest {
protected:
    void TearDown() override {
        EXPECT_EQ(framework.openResponses, 0u);
        EXPECT_EQ(framework.selects.size(), 0u);
        PlatformTest::TearDown();
    }

    static YAX_MSG_S Request(Bytes data) { return {YAX_IID_NORMAL, qob::kMsgKey, kSender, data}; }

    QOB_RESPONSE_S& NewResponse() {
        QOB_RESPONSE_S* response = nullptr;
        EXPECT_EQ(QOB_CreateMsg(Request(kRequest), QOB_RESPONSE_PRIORITY, response), ZOK_OK);
        return *response;
    }

    sim::Payload Send(QOB_RESPONSE_S& response) {
        EXPECT_EQ(QOB_SndRspMsg(Request(kRequest), &response, kSender), ZOK_OK);
        bus.Settle();
        return probe.received.back().data;
    }

    static constexpr uint32_t kSender = 0x20;
    sim::Probe probe{bus, kSender, "config", Interface::Config};
    zok::ConfigFramework& framework = board.Service<zok::ConfigFramework>();
};

TEST_F(Qob, ReadsARequestWrittenByHand) {
    // The header is 20 bytes, and its leading 0004 is the length of the cursor that follows it.
    // The atom's 0021 is 33 bytes: 12 of fixed fields, then 6, 7 and 8 for the record and the two
    // conditions, each with its own 4-byte type and length.
    const YAX_MSG_S request = Request(kRequest);
    EXPECT_EQ(QOB_GetMsgType(request), ENUM_MSG_APPCFGI_QUERY_REQ);
    EXPECT_EQ(QOB_GetBlockNum(request), 1u);
    be32 cursor = 0;
    // The option must have the size of the type asked for: its 4 bytes fill a be32, while a be64
    // is refused.
    be64 longerCursor = 0;
    EXPECT_EQ(QOB_GetOptionData(request, cursor), ZOK_OK);
    EXPECT_EQ(cursor, 17u);
    EXPECT_NE(QOB_GetOptionData(request, longerCursor), ZOK_OK);

    QOB_ATOM_S atom;
    ASSERT_EQ(QOB_GetNextAtom(request, atom), ZOK_OK);
    uint32_t classId = 0, queryNum = 0;
    QOB_OP_E opCode{};
    uint16_t sequence = 0;
    uint8_t conditions = 0;
    QOB_GetClassId(atom, classId);
    QOB_GetAtomOpCode(atom, opCode);
    QOB_GetAtomSeq(atom, sequence);
    QOB_GetQueryNum(atom, queryNum);
    QOB_GetCondNum(atom, conditions);
    EXPECT_THAT(std::tie(classId, opCode, sequence, queryNum, conditions),
                testing::FieldsAre(0x09042391u, QOB_OP_QUERY, 5, 50u, 2));

    Bytes record;
    EXPECT_NE(QOB_GetRecData(atom, 3, record), ZOK_OK);
    EXPECT_EQ(QOB_GetRecData(atom, 2, record), ZOK_OK);
    EXPECT_EQ(HexText(record), HexText("abcd"));

    QOB_FIELD_COND_S condition;
    ASSERT_EQ(QOB_GetTblFldCond(atom, 0, condition), ZOK_OK);
    EXPECT_EQ(condition.Number(), 66u);
    ASSERT_EQ(QOB_GetTblFldCond(atom, 1, condition), ZOK_OK);
    EXPECT_EQ(condition.fieldId, 2);
    // The three bytes 010203 are not read as a number, so the result is 0.
    EXPECT_EQ(condition.Number(), 0u);
    EXPECT_NE(QOB_GetTblFldCond(atom, 2, condition), ZOK_OK);
    // The atom passed in also marks the place reached, so the same one is handed back to get the
    // next; this request has only one.
    EXPECT_NE(QOB_GetNextAtom(request, atom), ZOK_OK);
}

TEST_F(Qob, ACutRequestHasNoAtomAndALyingCountIsBounded) {
    for (const auto& cut : Truncations(kRequest)) {
        QOB_ATOM_S atom;
        EXPECT_NE(QOB_GetNextAtom(Request(cut), atom), ZOK_OK) << cut.size();
        // 20 bytes complete the header and 4 more the cursor, so the transaction type reads from
        // 20 on and the option size from 24 on, while the atom cannot be read from any cut.
        EXPECT_EQ(QOB_GetTransType(Request(cut)), cut.size() < 20 ? QOB_TRANS_UNREADABLE : QOB_TRANS_NORMAL);
        EXPECT_EQ(QOB_GetOptionSize(Request(cut)), cut.size() < 24 ? QOB_OPTION_UNREADABLE : 4);
    }
    auto lying = kRequest;
    Store(lying, offsetof(qob::Header, atomCount), be32{UINT32_MAX});
    // The header claims over four billion atoms, but the count returned is 2, as many 16-byte atom
    // heads as the 37 bytes after the cursor can hold.
    EXPECT_EQ(QOB_GetBlockNum(Request(lying)), 2u);
}

TEST_F(Qob, WritesAResponse) {
    QOB_RESPONSE_S& response = NewResponse();
    EXPECT_NE(QOB_AddRec(response, be16{1}, 7), ZOK_OK) << "no list is open";
    QOB_AddOpInfoArea(response, QOB_OP_SET, -1, 5);
    QOB_AddQueryRec(response);
    QOB_AddRec(response, be16{0xBEEF}, 7);
    // Added after the records, yet sent right behind the header, as 0012 with the leading 0002 as
    // its length.
    QOB_AddOptionData(response, be16{18});
    QOB_SetRetCode(response, 0, QOB_RET_MORE);
    EXPECT_EQ(HexText(Send(response)), HexText("0002 80 03 00 000000 00000009 00000000 00000002  0012"
                                               "0004 0008 0001 0005 ffffffff  0005 0000  0006 0006 00000007 beef"));
}

TEST_F(Qob, AFullResponseStillTakesItsCursor) {
    framework.responseRoom = 1000;
    QOB_RESPONSE_S& response = NewResponse();
    QOB_AddQueryRec(response);
    // Runs until a record is refused. That has to happen while there is still room for the 128
    // bytes of the cursor, or the option could not be added within the 1000.
    while (QOB_AddRec(response, be32{1}, 7) == ZOK_OK) {
    }
    EXPECT_EQ(QOB_AddOptionData(response, std::array<uint8_t, 128>{}), ZOK_OK);
    EXPECT_LE(Send(response).size(), 1000u);
}

// The first field is indexed: what a select on it finds follows every change, in the order stored.
TEST_F(Qob, ASelectOnTheFirstFieldFollowsTheTableAsItChanges) {
    zok::ConfigTable& table = framework.tables[5];
    table.records = {Hex("00000001 01"), Hex("00000002 02"), Hex("00000001 03")};
    const auto selected = [&](uint32_t first) {
        QOB_DB_COND_S conditions{};
        conditions.Add(0, be32{first});
        QOB_DB_SELECT select = QOB_DB_NO_SELECT;
        EXPECT_EQ(QOB_DBBeginSelect(1, 5, conditions, QOB_DB_ALL_FIELDS, select), ZOK_OK);
        std::vector<uint8_t> room(5 * 4);
        // dataLength starts at 20 and the fetch's result is not looked at, so a fetch that finds
        // nothing must set it to 0: selected(2) below relies on that for its empty text.
        QOB_DB_BUF_S records{5, 4, 20, 20, room.data()};
        QOB_DBFetchSelectRec(select, records);
        QOB_DBEndSelect(select);
        return HexText(std::span(room).first(records.dataLength));
    };
    EXPECT_EQ(selected(1), HexText("00000001 01  00000001 03"));

    table.records.push_back(Hex("00000001 04"));
    table.records.EraseIf([](const auto& record) { return record.back() == 0x01; });
    table.records.EraseIfWithFirstField(Hex("00000002"), [](const auto&) { return true; });
    EXPECT_EQ(selected(1), HexText("00000001 03  00000001 04"));
    EXPECT_EQ(selected(2), "");
    EXPECT_EQ(table.records.size(), 2u);

    zok::ConfigTable copy = table;
    copy.records.push_back(Hex("00000001 05"));
    EXPECT_EQ(selected(1), HexText("00000001 03  00000001 04")) << "a copy has its own index";
}

// A select is read in place, so a change of the table half-way through must not reach what it has yet to hand
// out, whether it reads the whole table or the index; nor must the table's going.
TEST_F(Qob, ASelectHandsOutTheRecordsAsTheyWereWhenItBegan) {
    const auto begin = [&](std::optional<uint32_t> first) {
        // Sets the table anew each time, so the second begin in the loop below replaces the
        // records while the first select is already open.
        framework.tables[5].records = {Hex("00000001 01"), Hex("00000002 02"), Hex("00000001 03")};
        QOB_DB_COND_S conditions{};
        if (first) conditions.Add(0, be32{*first});
        QOB_DB_SELECT select = QOB_DB_NO_SELECT;
        EXPECT_EQ(QOB_DBBeginSelect(1, 5, conditions, QOB_DB_ALL_FIELDS, select), ZOK_OK);
        return select;
    };
    const auto fetch = [&](QOB_DB_SELECT select, uint16_t count) {
        std::vector<uint8_t> room(5 * count);
        QOB_DB_BUF_S records{5, count, static_cast<uint32_t>(room.size()), 0, room.data()};
        if (QOB_DBFetchSelectRec(select, records) != ZOK_OK) return std::string("none");
        return HexText(std::span(room).first(records.dataLength));
    };
    const std::vector<std::pair<const char*, std::function<void(zok::ConfigRecords&)>>> changes = {
        {"an add", [](auto& records) { records.push_back(Hex("00000001 04")); }},
        {"an erase", [](auto& records) { records.EraseIf([](const auto& record) { return record.back() == 3; }); }},
        {"an erase by the index",
         [](auto& records) { records.EraseIfWithFirstField(Hex("00000001"), [](const auto&) { return true; }); }},
        {"a clear", [](auto& records) { records.clear(); }},
        {"a new set", [](auto& records) { records = {Hex("00000001 05")}; }},
        {"the table's going", [&](auto&) { framework.tables.erase(5); }},
    };
    for (const auto& [name, change] : changes) {
        const QOB_DB_SELECT all = begin(std::nullopt);
        const QOB_DB_SELECT byFirst = begin(1);
        EXPECT_EQ(fetch(all, 1), HexText("00000001 01")) << name;
        change(framework.tables[5].records);
        EXPECT_EQ(fetch(all, 3), HexText("00000002 02  00000001 03")) << name;
        EXPECT_EQ(fetch(all, 3), "none") << name;
        EXPECT_EQ(fetch(byFirst, 3), HexText("00000001 01  00000001 03")) << name;
        EXPECT_EQ(QOB_DBEndSelect(all), ZOK_OK);
        EXPECT_EQ(QOB_DBEndSelect(byFirst), ZOK_OK);
    }
}

TEST_F(Qob, SelectsByFieldsAndNeverDeliversAShortRecord) {
    zok::ConfigTable& table = framework.tables[5];
    table.fieldWidths = {2, 1};
    // With widths 2 and 1, field 1 is the third byte. 0c is 12, so all but 0002 match; 0003 has a
    // byte to spare, and 0005 has only 5 of the 7 bytes that a record is fetched with.
    table.records = {Hex("0001 0c 00000001"), Hex("0002 0d 00000001"), Hex("0003 0c 00000001 ff"),
                     Hex("0004 0c 00000001"), Hex("0005 0c 0000")};
    QOB_DB_COND_S conditions{};
    conditions.Add(1, uint8_t{12});
    QOB_DB_SELECT select = QOB_DB_NO_SELECT;
    EXPECT_EQ(QOB_DBBeginSelect(0, 5, conditions, QOB_DB_ALL_FIELDS, select), QOB_ERR_NO_TABLE);
    ASSERT_EQ(QOB_DBBeginSelect(1, 5, conditions, QOB_DB_ALL_FIELDS, select), ZOK_OK);
    table.records.clear();

    std::vector<uint8_t> room(14);
    QOB_DB_BUF_S records{7, 2, 14, 14, room.data()};
    ASSERT_EQ(QOB_DBFetchSelectRec(select, records), ZOK_OK);
    EXPECT_EQ(HexText(room), HexText("0001 0c 00000001  0003 0c 00000001"));
    // This fetch has room for two but stops after 0004. The short 0005 is then reported by a fetch
    // of its own and passed over, so that the one after finds no record.
    ASSERT_EQ(QOB_DBFetchSelectRec(select, records), ZOK_OK);
    EXPECT_EQ(records.recordCount, 1);
    EXPECT_EQ(QOB_DBFetchSelectRec(select, records), QOB_ERR_MALFORMED);
    EXPECT_EQ(QOB_DBFetchSelectRec(select, records), QOB_ERR_NO_RECORD);
    EXPECT_EQ(QOB_DBEndSelect(select), ZOK_OK);
    EXPECT_NE(QOB_DBEndSelect(select), ZOK_OK);
}

TEST_F(Qob, InspectionParsesItsCommandAndPagesItsLines) {
    struct Seen {
        QOB_INSPECT_PARAM_S parameters;
        std::vector<int32_t> results;
    } seen{};
    const auto dump = [](QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, Bytes, void* context) {
        auto& seen = *static_cast<Seen*>(context);
        seen.parameters = parameters;
        QOB_INSPECT_LINES_S lines{};
        for (const char* line : {"a", "b", "c"}) {
            seen.results.push_back(APP_QOB_FillOneLine(response, parameters.pageLines, lines, line));
        }
        APP_QOB_FillOver(lines);
        seen.results.push_back(APP_QOB_FillOneLine(response, parameters.pageLines, lines, "d"));
        return ZOK_OK;
    };
    const QOB_INSPECT_ROW_S rows[] = {{0, nullptr, ""}, {1, dump, ""}};
    // 00*8 stands for eight zero bytes, which makes the header 20 bytes. The atom's 0022 is 34: 12
    // fixed, then 6, 9 and 7 for three conditions, which give the row 1, a 4-byte address and the
    // integer 7.
    const auto command =
        Hex("0000 00 03 00*8 00000001 00000000  0001 0022 09732301 0008 0001 00000002"
            "0003 0002 01 01  0003 0005 02 0a000001  0003 0003 03 0007");

    QOB_ATOM_S atom;
    ASSERT_EQ(QOB_GetNextAtom(Request(command), atom), ZOK_OK);
    QOB_RESPONSE_S& response = NewResponse();
    // Only row 0 is offered and the command names row 1, so it is refused and dump does not run;
    // the four results below come from the second call alone.
    EXPECT_NE(APP_QOB_InspectQuery(atom, Request(command), response, std::span(rows).first(1), &seen), ZOK_OK);
    EXPECT_EQ(APP_QOB_InspectQuery(atom, Request(command), response, rows, &seen), ZOK_OK);

    EXPECT_TRUE(APP_QOB_IsExistQueryParam(seen.parameters));
    EXPECT_EQ(seen.parameters.addresses[0].ipv4, 0x0A000001u);
    EXPECT_EQ(seen.parameters.integers[0], 7u);
    EXPECT_EQ(seen.parameters.integers[1], QOB_INSPECT_PARAM_S::kAbsent);
    // The atom's query number is 2, and from the second line on the answer is 62, though b and c
    // are still written. After APP_QOB_FillOver, d gets 133 and stays out of the records.
    EXPECT_THAT(seen.results, ElementsAre(0, 62, 62, 133));
    EXPECT_THAT(sim::ConfigAnswer::Decode(Send(response))->records, ElementsAre(Hex("61"), Hex("62"), Hex("63")));
}

}  // namespace
