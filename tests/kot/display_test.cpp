// The displays of the backup tables, paged by the configuration peer over what the database holds: the
// records the component stored, and rows written into the database by hand where a table's owner stores
// none yet or a row is damaged.
#include <gmock/gmock.h>

#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/control_block.h"
#include "kot/kot.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/wire/config.h"
#include "tnq/wire/display_classes.h"

namespace {

using sim::Atom;
using sim::Condition;
using sim::ConfigAnswer;
using sim::ConfigRequest;
using sim::Payload;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using zok::BackupDatabase;

constexpr uint32_t kLinks[] = {11, 12, 13, 14, 15};
constexpr size_t kMostPages = 100;

class KotDisplays : public RouterTest {
protected:
    KotDisplays() {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        StartAll();
        StartIfm();
        for (uint32_t ifIndex : kLinks) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        Settle();
    }

    TNQ_KOT_CB_S& Kot() { return *ContextOf(Master()).kot; }
    BackupDatabase& Service() { return firstBoard.Platform().Service<BackupDatabase>(); }
    BackupDatabase::Table& Stored(KotTable type) { return Service().Open()->tables.at(Kot().Table(type).uiTableID); }

    void Plant(KotTable type, const std::string& key, const std::string& value) {
        Stored(type).records[Hex(key)] = Hex(value);
    }

    // The pages of one display, from its first request on.
    std::vector<ConfigAnswer> Display(const Atom& query) {
        return Continue(query, Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}}));
    }

    // Follows a display from the page in hand to its last.
    std::vector<ConfigAnswer> Continue(const Atom& query, ConfigAnswer page) {
        std::vector<ConfigAnswer> pages{page};
        while (pages.back().more && pages.size() < kMostPages) {
            ConfigRequest request{ENUM_MSG_APPCFGI_QUERY_REQ, {query}, pages.back().cursor};
            pages.push_back(Ask(request));
        }
        EXPECT_FALSE(pages.back().more) << "the display does not end";
        return pages;
    }

    ConfigAnswer Ask(const ConfigRequest& request) {
        auto page = config.Ask(request);
        if (!page) throw std::runtime_error("a query was not answered");
        return *page;
    }

    static std::vector<Payload> Records(const std::vector<ConfigAnswer>& pages) {
        std::vector<Payload> records;
        for (const ConfigAnswer& page : pages) records.insert(records.end(), page.records.begin(), page.records.end());
        return records;
    }

    static std::vector<uint32_t> Words(const std::vector<Payload>& records, size_t offset) {
        std::vector<uint32_t> words;
        for (const Payload& record : records) words.push_back(Load<be32>(record, offset));
        return words;
    }

    // Nothing of a display is left once it has ended: no node, no select, no job.
    void ExpectNothingLeft() {
        EXPECT_TRUE(Kot().displays.Empty());
        EXPECT_TRUE(Kot().queryProcs.Empty());
        EXPECT_THAT(Service().selects, IsEmpty());
    }
};

TEST_F(KotDisplays, EachPageSizeShowsEveryStoredInterfaceOnceAndTheDisplayEnds) {
    ASSERT_EQ(Stored(KotTable::TNQ_IFCB).records.size(), std::size(kLinks));
    for (uint32_t size : {1U, 2U, 3U, 100U}) {
        SCOPED_TRACE(testing::Message() << "page of " << size);
        const Atom query = Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {}, size);
        const std::vector<ConfigAnswer> pages = Display(query);
        // The rows come after the select's ready message, so the first page has none.
        EXPECT_THAT(pages.front().records, IsEmpty());
        EXPECT_TRUE(pages.front().more);
        for (const ConfigAnswer& page : pages) EXPECT_LE(page.records.size(), size);
        const std::vector<Payload> records = Records(pages);
        for (const Payload& record : records) EXPECT_EQ(record.size(), 24u);
        EXPECT_THAT(Words(records, 0), ElementsAreArray(kLinks));
        ExpectNothingLeft();
        // The cursor of an ended display names nothing.
        const ConfigAnswer after = Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}, pages.front().cursor});
        EXPECT_THAT(after.records, IsEmpty());
        EXPECT_FALSE(after.more);
    }
}

// A response that holds fewer records than a page asks for ends as a full page would, and the row that did not
// fit begins the next one, with or without a filter.
TEST_F(KotDisplays, ADisplayLargerThanAResponseLosesNoRecord) {
    for (const char ring : {'5', '6', '7', '8', '9'}) {
        Plant(KotTable::TNQ_RINGOAM, std::string("0032 0008 0000000") + ring + " 01000000",
              std::string("0034 0008 00000000 0") + ring + "000000");
    }
    const struct {
        const char* name;
        Atom query;
    } kDisplays[] = {
        {"interfaces", Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {}, 100)},
        {"ring oam of every ring", Atom::Query(CLASSID_DIMDYN_KOTRINGOAM, {{1, be32{0}}}, 100)},
    };
    auto& framework = firstBoard.Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    for (const auto& [name, query] : kDisplays) {
        const std::vector<Payload> whole = Records(Display(query));
        ASSERT_EQ(whole.size(), 5u) << name;
        framework.responseRoom = 320 + 2 * whole.front().size();  // two records beside what is kept for the cursor
        const std::vector<ConfigAnswer> pages = Display(query);
        framework.responseRoom = room;
        EXPECT_EQ(Records(pages), whole) << name;
        EXPECT_GT(std::ranges::count_if(pages, [](const ConfigAnswer& page) { return !page.records.empty(); }), 1)
            << name << ": the room held every record";
        ExpectNothingLeft();
    }
}

TEST_F(KotDisplays, AnInterfaceConditionNarrowsTheDisplayToItsRecordUnlessItNamesNone) {
    const auto shown = [&](std::vector<Condition> conditions) {
        return Words(Records(Display(Atom::Query(CLASSID_DIMDYN_KOTIFINFO, std::move(conditions), 2))), 0);
    };
    EXPECT_THAT(shown({{1, be32{13}}}), ElementsAre(13));
    EXPECT_THAT(shown({{1, be32{12}}, {1, be32{14}}}), ElementsAre(14));
    EXPECT_THAT(shown({{1, be32{0xFFFFFFFF}}}), ElementsAreArray(kLinks));
    EXPECT_THAT(shown({{1, be32{99}}}), IsEmpty());
    ExpectNothingLeft();
}

// A refused request is answered with its list of records empty and without "more".
TEST_F(KotDisplays, RequestsThatCannotBeReadAreRefused) {
    struct Case {
        const char* what;
        ConfigRequest request;
    };
    const Atom interfaces = Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {}, 2);
    const Case cases[] = {
        {"a field the class does not take",
         {ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {{2, be32{13}}})}}},
        {"a tunnel address of two bytes",
         {ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(CLASSID_DIMDYN_KOTTUNNELCB, {{1, be16{1}}})}}},
        {"an SR LSP tunnel id of one byte",
         {ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(CLASSID_DIMDYN_TNQKOTSRLSPINFO, {{2, uint8_t{1}}})}}},
        {"a stick label of two bytes",
         {ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(CLASSID_DIMDYN_TNQKOTSTILABEL, {{1, be16{1}}})}}},
        {"a cursor of four bytes", {ENUM_MSG_APPCFGI_QUERY_REQ, {interfaces}, Payload{0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigAnswer page = Ask(c.request);
        EXPECT_EQ(page.lists, 1u);
        EXPECT_THAT(page.records, IsEmpty());
        EXPECT_FALSE(page.more);
    }
    ExpectNothingLeft();
}

TEST_F(KotDisplays, TwoDisplaysOfOneTableBegunTogetherEachShowTheWholeTable) {
    const Atom query = Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {}, 2);
    const size_t known = config.answers.size();
    for (int display = 0; display < 2; ++display) bus.Post(config.Encode({ENUM_MSG_APPCFGI_QUERY_REQ, {query}}));
    Settle();
    ASSERT_EQ(config.answers.size(), known + 2);
    const ConfigAnswer first = config.answers[known];
    const ConfigAnswer second = config.answers[known + 1];
    ASSERT_NE(first.cursor, second.cursor);
    EXPECT_THAT(Words(Records(Continue(query, second)), 0), ElementsAreArray(kLinks));
    EXPECT_THAT(Words(Records(Continue(query, first)), 0), ElementsAreArray(kLinks));
    ExpectNothingLeft();
}

TEST_F(KotDisplays, ADisplayWhoseSelectIsRefusedEndsAtOnce) {
    Service().faults.refuseSelect = true;
    const std::vector<ConfigAnswer> pages = Display(Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {}, 2));
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_THAT(Records(pages), IsEmpty());
    ExpectNothingLeft();
}

// A row longer than its table allows cannot be fetched: the display shows what came before it and ends.
TEST_F(KotDisplays, AFailedFetchEndsTheSelect) {
    Plant(KotTable::TNQ_IFCB, "0054 0004 000000FF", "001F 0060 00*96");
    const std::vector<ConfigAnswer> pages = Display(Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {}, 2));
    EXPECT_THAT(Words(Records(pages), 0), ElementsAreArray(kLinks));
    ExpectNothingLeft();
}

TEST_F(KotDisplays, ADisplayNobodyPagesOnIsGivenUpWithItsRows) {
    const Atom query = Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {}, 2);
    const ConfigAnswer first = Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}});
    ASSERT_TRUE(first.more);
    Advance(20s);
    // A page restarts the wait.
    const ConfigAnswer second = Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}, first.cursor});
    EXPECT_THAT(Words(second.records, 0), ElementsAre(11, 12));
    Advance(20s);
    EXPECT_FALSE(Kot().displays.Empty());
    Advance(11s);
    ExpectNothingLeft();
    const ConfigAnswer late = Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}, first.cursor});
    EXPECT_THAT(late.records, IsEmpty());
    EXPECT_FALSE(late.more);
}

// A board that restarts in place reads its tables back. Here the ready message of the first table's recovery
// select is lost, so recovery waits; a display begun meanwhile shows the stored records, and its end leaves the
// waiting table to recovery, which gives it up in its own time and goes on with the rest.
TEST_F(KotDisplays, ADisplayDuringRecoveryEndsAndLeavesTheTableToRecovery) {
    Service().faults.refuseDrop = true;  // as a restarting service would, so the tables stay
    firstBoard.Crash();
    bus.LoseDelayed(firstBoard);
    haAgent.Forget(firstBoard);
    Service().faults.loseReady = true;
    StartMaster();
    Service().faults.loseReady = false;
    ASSERT_NE(Kot().Table(KotTable::TNQ_IFCB).recovery, TNQ_KOT_RECOVERY_STATE_E::Ended);

    EXPECT_THAT(Words(Records(Display(Atom::Query(CLASSID_DIMDYN_KOTIFINFO, {}, 2))), 0), ElementsAreArray(kLinks));
    EXPECT_TRUE(Kot().displays.Empty());
    EXPECT_NE(Kot().Table(KotTable::TNQ_IFCB).recovery, TNQ_KOT_RECOVERY_STATE_E::Ended);

    Advance(200s);
    for (const TNQ_KOT_TABLE_S& table : Kot().tables)
        EXPECT_EQ(table.recovery, TNQ_KOT_RECOVERY_STATE_E::Ended) << table.name;
    ExpectNothingLeft();
}

// Rows written by hand, each filler's fields at their offsets; what a row does not hold is 0.
TEST_F(KotDisplays, TheStaticLspRecordsShowTheirFieldsAtTheirOffsets) {
    // A bidirectional static LSP: key TLV 40, the state TLV and the MTUs of both directions.
    Plant(KotTable::TNQ_BISLSP, "0028 0004 00000007",
          "0051 0004 01020300  0052 0008 01000000 000005DC  0052 0008 02000000 00000578");
    const auto bi = Records(Display(Atom::Query(CLASSID_DIMDYN_KOTBISLSPINFO, {}, 5)));
    EXPECT_THAT(bi, ElementsAre(Hex("00000007 01 02 03 000005DC 00000578 00*36")));

    // A static CR-LSP: key TLV 56 and its information TLV.
    Plant(KotTable::TNQ_STATICCRLSP, "0038 0004 00000009", "0053 0008 00000640 01 00 0000");
    const auto cr = Records(Display(Atom::Query(CLASSID_DIMDYN_KOTSLSPINFO, {{1, be32{9}}}, 5)));
    EXPECT_THAT(cr, ElementsAre(Hex("00000009 00000640 01 00 00*36")));
}

// The records of the SR-TE tables and of the tunnel groups, each field at its offset: an SR LSP's three address
// slots of the IPv4 family, its indexes and its first labels, a stick label's stack, a group's tunnels.
TEST_F(KotDisplays, TheSrAndGroupRecordsShowTheirFieldsAtTheirOffsets) {
    // A point-to-point key (egress, ids, extended tunnel id, sender, RSVP XC index), the XC indexes, and a stack of
    // two labels with its bandwidth.
    Plant(KotTable::TNQ_SRLSP, "000a0014 0a000002 00030007 0a000001 0a000003 00000009",
          "004d0008 00000011 00000012  00730068 02010000 00000033 00003e81 01000000 00003e82 02000000 00*72 "
          "000003e8 000007d0");
    EXPECT_THAT(
        Records(Display(Atom::Query(CLASSID_DIMDYN_TNQKOTSRLSPINFO, {}, 5))),
        ElementsAre(Hex("0a000003 00*16 00  0007  0a000002 00*16 00  0003  0a000003 00*16 00  00000009 "
                        "00000011 00000012 02 01 00000033  00003e81 01 00003e82 02 00*45  000003e8 000007d0 00")));

    Plant(KotTable::TNQ_STICKLABEL, "00740008 00004e21 0000004d",
          "0075001c 02010000 00000044 00000055 00003e81 02000000 00003e82 02000000");
    EXPECT_THAT(Records(Display(Atom::Query(CLASSID_DIMDYN_TNQKOTSTILABEL, {}, 5))),
                ElementsAre(Hex("00004e21 0000004d 02 01 00000044 00000055 00003e81 02 00003e82 02 00*45")));

    Plant(KotTable::TNQ_TNLGRP, "00220004 00000005", "00210014 00000005 00000006 00000007 00000008 01000000");
    EXPECT_THAT(Records(Display(Atom::Query(CLASSID_DIMDYN_KOTTNLGRPINFO, {}, 5))),
                ElementsAre(Hex("00000005 00000006 00000007 00000008 01 00*132")));
    ExpectNothingLeft();
}

// The cross-connects of two kinds of key on one page: the fields of the other kind stay 0 in each, and a
// damaged row ends its page but is taken, so that the next page goes on behind it.
TEST_F(KotDisplays, CrossConnectRecordsOfMixedKeysAndADamagedRow) {
    // A ring LSP (key TLV 54), with two out-segment TLVs of which the last counts.
    Plant(KotTable::TNQ_LSPXC, "0036 000C 00000003 04000000 00000001",
          "004D 0008 00000100 00000101  004E 0004 00000200  004F 0008 00000300 01000000  004F 0008 00000301 02000000");
    // A static CR-LSP whose in-segment TLV says it is longer than the row.
    Plant(KotTable::TNQ_LSPXC, "0038 0004 00000005", "004D 0008 00000110 00000000  004E 0040 00000210");
    // A static CR-LSP.
    Plant(KotTable::TNQ_LSPXC, "0038 0004 00000006", "004D 0008 00000120 00000000  004E 0004 00000220");
    const std::vector<ConfigAnswer> pages = Display(Atom::Query(CLASSID_DIMDYN_KOTLSPXCINFO, {}, 3));
    const std::vector<Payload> records = Records(pages);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], Hex("00000111 00000000 00000000 00000003 00000004 00000001 "
                              "00000100 00000101 00000200 00000301 02"));
    EXPECT_EQ(records[1], Hex("00000091 00000006 00000000 00000000 00000000 00000000 "
                              "00000120 00000000 00000220 00000000 00"));
    // The damaged row ended the page it was on, and the display went on behind it.
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[1].records.size(), 1u);
    EXPECT_TRUE(pages[1].more);
    ExpectNothingLeft();
}

// A tunnel that TEM added, as the tunnel writer stores it.
TEST_F(KotDisplays, ATunnelRecordShowsItsKeyAndIndexesAndLeavesTheIpv6PartZero) {
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(1)).Up();
    Settle();
    TNQ_LOCAL_S& ctx = ContextOf(Master());
    const TNQ_TUNNEL_CB_S* live = TNQ_FindTunnelCb(tunnel.key, ctx);
    ASSERT_NE(live, nullptr);
    {
        const zok::Board::Scope scope{firstBoard.Platform()};
        ASSERT_EQ(TNQ_COR_KOT_BackupTunnelCb(*live, ctx), TNQ_OK);
    }
    ASSERT_EQ(Stored(KotTable::TNQ_TUNNEL).records.size(), 1u);
    const std::vector<Payload> records = Records(Display(Atom::Query(
        CLASSID_DIMDYN_KOTTUNNELCB,
        {{1, be32{tunnel.key.ipv4.extTunnelId}}, {2, be32{tunnel.key.ipv4.egress}}, {3, be16{tunnel.key.tunnelId}}},
        5)));
    ASSERT_EQ(records.size(), 1u);
    const Payload& record = records[0];
    ASSERT_EQ(record.size(), 183u);
    EXPECT_EQ(Load<be32>(record, 0), tunnel.key.ipv4.extTunnelId);
    EXPECT_EQ(Load<be32>(record, 4), tunnel.key.ipv4.egress);
    EXPECT_EQ(Load<be16>(record, 8), tunnel.key.tunnelId);
    EXPECT_EQ(Load<be16>(record, 11), live->TnnlType);
    EXPECT_EQ(Load<be32>(record, 18), live->FTunnelId);
    EXPECT_EQ(Load<be32>(record, 22), live->StId);
    EXPECT_EQ(Load<be32>(record, 114), live->StId);
    EXPECT_EQ(Payload(record.begin() + 118, record.begin() + 182), Payload(64, 0));
    EXPECT_EQ(record[182], live->IfitFlag);
    ExpectNothingLeft();
}

TEST_F(KotDisplays, RingRecordsAndTheRingOamFilter) {
    Plant(KotTable::TNQ_RING, "0032 0008 00010005 01000000", "0033 0008 00010005 02 01 0000");
    EXPECT_THAT(Records(Display(Atom::Query(CLASSID_DIMDYN_KOTRINGINFO, {}, 5))), ElementsAre(Hex("0005 01 02 01")));

    Plant(KotTable::TNQ_RINGOAM, "0032 0008 00000005 01000000", "0034 0008 00000000 02000000");
    Plant(KotTable::TNQ_RINGOAM, "0032 0008 00000006 02000000", "0034 0008 00000000 01000000");
    const auto oam = [&](uint32_t ringId) {
        return Records(Display(Atom::Query(CLASSID_DIMDYN_KOTRINGOAM, {{1, be32{ringId}}}, 1)));
    };
    EXPECT_THAT(oam(0), ElementsAre(Hex("0005 01 00000002"), Hex("0006 02 00000001")));
    EXPECT_THAT(oam(6), ElementsAre(Hex("0006 02 00000001")));
    ExpectNothingLeft();
}

}  // namespace
