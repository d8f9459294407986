// The black box as the operator pages through it: the ring's records of one kind from the oldest, and the
// logs that each tunnel keeps.
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "tests/store/lsp_store_test.h"
#include "tnq/wire/display_classes.h"

namespace {

using sim::Atom;
using sim::ConfigAnswer;
using sim::Payload;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Queries the black box through the configuration display and checks the records, their text and
// the paging. Condition 1 selects the message type, and the records come either from the shared
// ring or from the log lists of the tunnels. WriteFes fills the ring and LoggedTunnel fills the
// lists, then Query builds the request and Texts collects the text of every page. Tests that check
// cursors or the more flag read the answers directly. This constant is the size of one record in
// bytes, whatever the length of its text.
constexpr size_t kPageSize = 8234;

// The text starts at byte 25 and is read up to its terminating zero, so the unused rest of the
// record is left out.
std::string TextOf(const Payload& page) { return reinterpret_cast<const char*>(page.data() + 25); }

class BlackBoxDisplay : public LspStoreTest {
protected:
    void WriteFes(uint32_t xcIndex, BlackBoxDirection direction = BlackBoxDirection::Notify, uint32_t inLabel = 0) {
        const TNQ_BLACKBOX_KEY_S key{
            .msgType = BlackBoxMsgType::Fes, .direction = direction, .inLabel = inLabel, .xcIndex = xcIndex};
        // The text repeats the index from the key, as in "xc 45", so that a record can be
        // recognised on a page.
        TNQ_RecoredBlackBox(
            key, BlackBoxEvent::Update, [=](BlackBoxText& text) { text.Append("xc %u", xcIndex); }, ctx);
    }

    static Atom Query(std::vector<sim::Condition> conditions, uint32_t queryNum = 100) {
        return Atom::Query(CLASSID_DIMDYN_TETNQBLACKBOX, std::move(conditions), queryNum);
    }

    // The texts of every page, by page.
    std::vector<std::vector<std::string>> Texts(const Atom& query) {
        std::vector<std::vector<std::string>> texts;
        for (const ConfigAnswer& page : config.Pages(query)) {
            // A page without records still adds an empty list, which keeps one empty response
            // distinct from no response at all.
            texts.emplace_back();
            for (const Payload& record : page.records) {
                EXPECT_EQ(record.size(), kPageSize);
                texts.back().push_back(TextOf(record));
            }
        }
        return texts;
    }
};

TEST_F(BlackBoxDisplay, RingPagesGoFromTheOldestRecordToTheNewest) {
    EXPECT_EQ(Texts(Query({{1, uint8_t{4}}})), (std::vector<std::vector<std::string>>{{}})) << "an empty ring";

    // The ring keeps the newest 256 records. Of 300 written, 1 to 44 are overwritten, so the pages
    // start at 45 and hold 100, 100 and 56.
    for (uint32_t xcIndex = 1; xcIndex <= 300; ++xcIndex) WriteFes(xcIndex);
    const std::vector<ConfigAnswer> pages = config.Pages(Query({{1, uint8_t{4}}}));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].records.size(), 100u);
    EXPECT_EQ(pages[1].records.size(), 100u);
    EXPECT_EQ(pages[2].records.size(), 56u);
    EXPECT_EQ(TextOf(pages[0].records.front()), "xc 45");
    EXPECT_EQ(TextOf(pages[2].records.back()), "xc 300");
    EXPECT_EQ(pages[0].records[0][0], 4) << "the message type";
    // The cursor names the next record to show, not the last one shown: the first page ends with
    // record 144, and hexadecimal 92 is slot 146, where the 145th lies.
    EXPECT_EQ(HexText(pages[0].cursor), HexText("00000092")) << "slot 146 holds the record written 145th";
    EXPECT_FALSE(pages[2].more);
}

TEST_F(BlackBoxDisplay, RingFiltersByKeyAndDirection) {
    WriteFes(1);
    WriteFes(2, BlackBoxDirection::Receive, 30);
    WriteFes(3, BlackBoxDirection::Notify, 30);
    // A record of another type shares the ring, so the type 4 queries below also prove that it is
    // skipped.
    const TNQ_BLACKBOX_KEY_S sock{.msgType = BlackBoxMsgType::Sock, .direction = BlackBoxDirection::Receive};
    TNQ_RecoredBlackBox(
        sock, BlackBoxEvent::Notify, [](BlackBoxText& text) { text.Append("sock"); }, ctx);

    // All conditions of a query have to match. Condition 2 is the direction, 7 the incoming label
    // and 10 the xc index: label 30 alone finds records 2 and 3, and direction 1 leaves only 3.
    const struct {
        std::vector<sim::Condition> conditions;
        std::vector<std::string> shown;
    } cases[] = {
        {{{1, uint8_t{4}}}, {"xc 1", "xc 2", "xc 3"}},
        {{{1, uint8_t{4}}, {10, be32{2}}}, {"xc 2"}},
        {{{1, uint8_t{4}}, {7, be32{30}}}, {"xc 2", "xc 3"}},
        {{{1, uint8_t{4}}, {7, be32{30}}, {2, uint8_t{1}}}, {"xc 3"}},
        {{{1, uint8_t{6}}}, {"sock"}},
        {{{1, uint8_t{6}}, {2, uint8_t{1}}}, {}},
        {{{1, uint8_t{5}}}, {}},
        {{{1, uint8_t{7}}}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        // With two records a page, the first case needs a second page for its third record, so
        // filtering is also checked across a cursor.
        for (const auto& page : Texts(Query(c.conditions, 2))) shown.insert(shown.end(), page.begin(), page.end());
        EXPECT_EQ(shown, c.shown) << c.conditions.size() << " conditions";
    }
}

TEST_F(BlackBoxDisplay, AQueryOfNoRecordsIsRefused) {
    // The ring must not be empty, or the empty answer would say nothing about the count of 0.
    WriteFes(1);
    const std::optional<ConfigAnswer> answer = config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Query({{1, uint8_t{4}}}, 0)}});
    ASSERT_TRUE(answer);
    EXPECT_THAT(answer->records, IsEmpty());
    EXPECT_FALSE(answer->more);
}

class TunnelLogDisplay : public BlackBoxDisplay {
protected:
    // A tunnel whose name index is its id, with one BFD record on the tunnel and one on its main LSP.
    TNQ_TUNNEL_CB_S& LoggedTunnel(uint16_t id) {
        // The two records differ in type and direction so that each can be found in the text:
        // types 2 and 3 show as add and delete, Sent and Received as send and recv.
        TNQ_TUNNEL_CB_S& tunnel = AddTunnel(id);
        TNQ_LOG_BFD_INFO_S& own = Made(TNQ_Log_CreateBfdInfo(tunnel.TnlBfdLogList, ctx));
        own.msgType = 2;
        own.direction = LogDirection::Sent;
        own.stId = id;
        own.tx = 10;
        TNQ_LOG_BFD_INFO_S& main = Made(TNQ_Log_CreateBfdInfo(tunnel.PriLspBfdLogList, ctx));
        main.msgType = 3;
        main.direction = LogDirection::Received;
        main.xcId = 0x21;
        return tunnel;
    }
};

TEST_F(TunnelLogDisplay, OneTunnelsBfdLogsShowOnOnePage) {
    LoggedTunnel(5);
    // A type 4 record in the ring must not turn up in the type 1 queries below.
    WriteFes(1);
    const auto texts = Texts(Query({{1, uint8_t{1}}, {12, be32{5}}}));
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(texts[0].size(), 1u);
    const std::string& text = texts[0][0];
    EXPECT_THAT(text, HasSubstr("Bfd For Tunnel:\n["));
    EXPECT_THAT(text, HasSubstr("]: msgType:add, msgDirect:send, tx:10,rx:0,mult:0,mode:0,timer:0,wtrIntvl:0,"));
    EXPECT_THAT(text, HasSubstr("retCode:0,stId:5,ftId:0,prtlType:0,dstAddr:0x00000000,"));
    EXPECT_THAT(text, HasSubstr("Bfd For Main Lsp:\n["));
    EXPECT_THAT(text, HasSubstr("msgType:delete, msgDirect:recv,"));
    // The xc id 0x21 is shown in decimal as 33. LoggedTunnel does not set the addresses or
    // prtlTnlId, so they have to be filled in when the record is created or shown.
    EXPECT_THAT(text, HasSubstr("xcId:33,primaryFlag:0,resvBsid:0 rcvXcId:0,dstAddr:0x09090909,srcAddr:0x01010101,"
                                "prtlTnlId:5,"));
    // A log list without records gets no heading.
    EXPECT_THAT(text, testing::Not(HasSubstr("Backup")));

    EXPECT_THAT(Texts(Query({{1, uint8_t{1}}, {12, be32{6}}})), ElementsAre(IsEmpty()));
    EXPECT_THAT(Texts(Query({{1, uint8_t{2}}, {12, be32{5}}})), ElementsAre(IsEmpty())) << "no GFD log";
    EXPECT_THAT(Texts(Query({{1, uint8_t{1}}, {12, be32{5}}, {13, uint8_t{1}}})), ElementsAre(IsEmpty()))
        << "the ring, which has no BFD record";
}

TEST_F(TunnelLogDisplay, AllTunnelsLogsComeOneTunnelAResponse) {
    // The tunnels are created out of order to show that the listing goes by id.
    for (uint16_t id : {7, 5, 6}) LoggedTunnel(id);
    AddTunnel(8);
    const std::vector<ConfigAnswer> pages = config.Pages(Query({{1, uint8_t{1}}}));
    // Tunnels 5 to 8 take one response each, although 100 records were asked for, and a last empty
    // one ends the listing. Tunnel 8 has no logs, but its response still says more, so a client
    // must not stop at an empty page.
    ASSERT_EQ(pages.size(), 5u);
    std::vector<uint32_t> shown;
    for (const ConfigAnswer& page : pages) {
        // The four bytes at 8229, near the end of the record, hold the tunnel's id.
        for (const Payload& record : page.records) shown.push_back(Load<be32>(record, 8229));
    }
    EXPECT_THAT(shown, ElementsAre(5, 6, 7)) << "a tunnel without logs has an empty response";
    EXPECT_TRUE(pages[3].more);
    EXPECT_THAT(pages[4].records, IsEmpty());
    EXPECT_FALSE(pages[4].more);
}

TEST_F(TunnelLogDisplay, TunnelAgentLogsShowAPageARecord) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(5);
    // The states differ so that the order shows: records appear as they were written, 1 before 0.
    for (uint8_t state : {1, 0}) {
        TNQ_LOG_TNLM_INFO_S& record = Made(TNQ_Log_CreateTnlmInfo(tunnel.TnlmLogList, ctx));
        record.operState = state;
        record.color = 9;
    }
    AddTunnel(6);
    const auto texts = Texts(Query({{1, uint8_t{3}}, {12, be32{5}}}));
    ASSERT_EQ(texts.size(), 1u);
    // Each log entry is a record of its own here, while the BFD logs of a tunnel share one text.
    EXPECT_THAT(texts[0], ElementsAre("Tunnel id:5,OperState:1,CrcState:0,tnlIfState:0,ColorEnable:0,Color:9\n",
                                      "Tunnel id:5,OperState:0,CrcState:0,tnlIfState:0,ColorEnable:0,Color:9\n"));
    const auto all = Texts(Query({{1, uint8_t{3}}}));
    // One response for tunnel 5, an empty one for tunnel 6, and the empty one that ends the
    // listing.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].size(), 2u);
    EXPECT_THAT(all[1], IsEmpty());
}

}  // namespace
