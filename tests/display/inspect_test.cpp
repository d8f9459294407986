// Inspection as the operator pages through it: the text dumps of the store's blocks, row by row of the
// inspection table, over blocks put into the store by hand.
#include <algorithm>
#include <string>

#include "tests/store/lsp_store_test.h"
#include "tnq/gmpls.h"
#include "tnq/segment_routing.h"
#include "tnq/wire/display_classes.h"
#include "zok/qob_wire.h"

namespace {

using sim::Atom;
using sim::Condition;
using sim::ConfigAnswer;
using sim::Payload;
using sim::PayloadOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

using Lines = std::vector<std::string>;

Condition Address(Ipv4Addr address) { return {qob::kInspectAddress, be32{address}}; }
Condition Address(const Ipv6Addr& address) { return {qob::kInspectAddress, address}; }
Condition Integer(uint32_t value) { return {qob::kInspectInteger, be32{value}}; }

// The row goes first and the parameters keep their order behind it. Addresses share one condition
// number and integers another, so position is what tells an ingress from an egress.
Atom Inspect(uint32_t row, std::vector<Condition> parameters = {}, uint32_t pageLines = 100) {
    parameters.insert(parameters.begin(), Condition{qob::kInspectRow, be32{row}});
    return Atom::Query(CLASSID_DIMDYN_MPLSINSPECT, std::move(parameters), pageLines);
}

// A record is one line of text, newline included and with no zero byte after it, which is why the
// whole lines expected below end in a newline.
Lines LinesOf(const ConfigAnswer& page) {
    Lines lines;
    for (const Payload& record : page.records) lines.emplace_back(record.begin(), record.end());
    return lines;
}

// The whole dumps of the pages, each from its separator to its end; a dump that a page cut is left out.
std::vector<Lines> WholeDumps(const std::vector<ConfigAnswer>& pages, const std::string& lastLine) {
    std::vector<Lines> dumps;
    for (const ConfigAnswer& page : pages) {
        std::vector<Lines> ofPage;
        for (std::string& line : LinesOf(page)) {
            // Lines ahead of a page's first separator belong to no dump here and are dropped.
            if (line.starts_with("-----")) ofPage.emplace_back();
            if (!ofPage.empty()) ofPage.back().push_back(std::move(line));
        }
        for (Lines& dump : ofPage) {
            // A dump that was cut breaks off at some other line and fails this check. It works as
            // long as lastLine begins the final line of a whole dump, as "Struct" does for tunnels
            // and "AgingState" for in-segments.
            if (dump.back().starts_with(lastLine)) dumps.push_back(std::move(dump));
        }
    }
    return dumps;
}

// The value of the field of that label, which the line begins with; or of the second field of that line.
uint32_t Field(const Lines& dump, const std::string& label, bool second = false) {
    for (const std::string& line : dump) {
        // The blank after the label keeps "Label" from matching "LabelNum".
        if (!line.starts_with(label + " ")) continue;
        // The second search starts just past the first "0x". The name of the second field is not
        // checked: asking for TnqPid with `second` set gives the TnqCid beside it.
        const size_t at = second ? line.find("0x", line.find("0x") + 2) : line.find("0x");
        return std::stoul(line.substr(at + 2), nullptr, 16);
    }
    throw std::runtime_error("no field " + label);
}

// Counts lines by their first field, so a label that stands in the second column is not seen.
size_t Count(const Lines& lines, const std::string& label) {
    return std::ranges::count_if(lines, [&](const std::string& line) { return line.starts_with(label + " "); });
}

// Tests put blocks into the store by hand and read them back through the inspection query. A block
// that lives on a test's stack has to be unhooked before the test ends, so those pointers are
// cleared ahead of the checks that could leave the test early.
class Inspection : public LspStoreTest {
protected:
    Lines All(const Atom& query) {
        Lines all;
        for (const ConfigAnswer& page : config.Pages(query)) {
            for (std::string& line : LinesOf(page)) all.push_back(std::move(line));
        }
        return all;
    }

    // Sends a single request with a cursor of the test's own choice, which may be one that no page
    // ever gave out.
    ConfigAnswer AskWith(const Atom& query, Payload resume) {
        sim::ConfigRequest request{ENUM_MSG_APPCFGI_QUERY_REQ, {query}};
        request.cursor = std::move(resume);
        std::optional<ConfigAnswer> answer = config.Ask(request);
        if (!answer) throw std::runtime_error("a query was not answered");
        return *answer;
    }

    // Returned by reference, so that a test can assign to it and shrink the responses that follow.
    size_t& ResponseRoom() { return firstBoard.Platform().Service<zok::ConfigFramework>().responseRoom; }
};

// ---- Help and the context ----

TEST_F(Inspection, HelpListsEveryRowOnceWhateverThePages) {
    const Lines all = All(Inspect(0, {}, 100));
    ASSERT_EQ(all.size(), 46u);
    EXPECT_EQ(all[0], "ParaIndex       HelpInfo               param\n");
    EXPECT_EQ(all[2], "2               TunnelCb(p2p)          [ ingress-lsr-id egress-lsr-id tnnlID ]\n");
    EXPECT_THAT(all[45], StartsWith("45              OutSegmentCb(bislsp)   [ biSlspNameId"));

    const std::vector<ConfigAnswer> pages = config.Pages(Inspect(0, {}, 10));
    ASSERT_EQ(pages.size(), 5u);
    Lines paged;
    for (const ConfigAnswer& page : pages) {
        for (std::string& line : LinesOf(page)) paged.push_back(std::move(line));
    }
    EXPECT_EQ(paged, all) << "each page begins at the row after the last one shown";
    EXPECT_EQ(LinesOf(AskWith(Inspect(0), PayloadOf(std::array{be32{46}, be32{1}}))), Lines{}) << "past the end";
}

TEST_F(Inspection, AHelpRowThatFoundNoRoomBeginsTheNextPage) {
    const Lines all = All(Inspect(0));
    // The limit of 100 lines would let all 46 into one page, so a second page can come from the
    // room alone. The row that did not fit must be neither lost nor shown twice.
    ResponseRoom() = 1000;
    const std::vector<ConfigAnswer> pages = config.Pages(Inspect(0, {}, 100));
    ASSERT_GT(pages.size(), 1u);
    Lines paged;
    for (const ConfigAnswer& page : pages) {
        for (std::string& line : LinesOf(page)) paged.push_back(std::move(line));
    }
    EXPECT_EQ(paged, all);
}

TEST_F(Inspection, TheContextIsOnePageAndResumesNothing) {
    // The integer 7 is a parameter this row has no use for, and the page has to come out alike
    // with it.
    for (const std::vector<Condition>& parameters : {std::vector<Condition>{}, {Integer(7)}}) {
        const std::vector<ConfigAnswer> pages = config.Pages(Inspect(1, parameters));
        ASSERT_EQ(pages.size(), 1u);
        const Lines lines = LinesOf(pages[0]);
        ASSERT_EQ(lines.size(), 26u);
        char size[32];
        std::snprintf(size, sizeof(size), "Struct(Len:0x%zx)\n", sizeof(TNQ_LOCAL_S));
        EXPECT_EQ(lines[0], size);
        EXPECT_EQ(Field(lines, "TnqPid", true), ctx.self.TnqCid) << "TnqCid";
        EXPECT_EQ(Field(lines, "CompWorkMode"), 0u) << "master";
        EXPECT_THAT(lines[25], StartsWith("staledBlockNum "));
    }
}

// ---- Tunnels ----

TEST_F(Inspection, ATunnelRowWalksItsTypeOnlyAPageAtATime) {
    for (uint16_t id : {3, 1, 2}) AddTunnel(id);
    AddTunnel(9, TNQ_TNNL_TYPE_P2MP);
    AddTunnel(4, TNQ_TNNL_TYPE_IPV6);

    const std::vector<ConfigAnswer> pages = config.Pages(Inspect(2, {}, 20));
    // One dump is 47 lines, so the limit of 20 is reached inside the first tunnel, which is still
    // shown whole. That gives three pages of one tunnel each, and a fourth for the cursor left by
    // the third.
    ASSERT_EQ(pages.size(), 4u) << "a page that is full ends after its tunnel";
    EXPECT_THAT(pages[3].records, IsEmpty()) << "the last resumes at the P2MP tunnel, which ends the walk";
    std::vector<uint32_t> ids;
    for (const Lines& dump : WholeDumps(pages, "Struct")) ids.push_back(Field(dump, "P2pTnnID"));
    EXPECT_THAT(ids, ElementsAre(1, 2, 3)) << "and the walk ends at the first tunnel of another type";

    const std::vector<Lines> p2mp = WholeDumps(config.Pages(Inspect(6)), "Struct");
    ASSERT_EQ(p2mp.size(), 1u);
    EXPECT_EQ(Field(p2mp[0], "P2mpID", true), 9u) << "P2mpTnnID";
    EXPECT_THAT(All(Inspect(3)), IsEmpty()) << "no GMPLS tunnel";
    const std::vector<Lines> ipv6 = WholeDumps(config.Pages(Inspect(9)), "Struct");
    ASSERT_EQ(ipv6.size(), 1u);
    EXPECT_EQ(Field(ipv6[0], "TunnelID"), 4u);
    EXPECT_EQ(All(Inspect(9, {Address(kIpv6Ends.ingress), Address(kIpv6Ends.egress), Integer(4)})), ipv6[0]);
    // With its two ends exchanged this is another key, which no tunnel has.
    EXPECT_THAT(All(Inspect(9, {Address(kIpv6Ends.egress), Address(kIpv6Ends.ingress), Integer(4)})), IsEmpty());
}

TEST_F(Inspection, ATunnelDumpShowsItsKeyAndEveryFieldOfItsBlock) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(5);
    tunnel.PriLspXcIndex = 0x51;
    tunnel.LabelDownInfo.PriLspXcIndex = 0x52;
    tunnel.Color = 0xC0;
    const Lines plain = All(Inspect(2, {Address(kIngressId), Address(kEgressId), Integer(5)}));
    ASSERT_EQ(plain.size(), 47u);
    EXPECT_EQ(plain[1], "TnnlType                 : 0x1         \n");
    EXPECT_EQ(plain[2], "P2pTnnID                 : 0x5         \n");
    EXPECT_EQ(plain[3], "P2pExtID                 : 0x1010101    P2pEgress                : 0x9090909   \n");
    EXPECT_EQ(plain[9], "LabelDownInfo            : Below:\n");
    // The label occurs twice in a dump and Field takes the first it meets, so a single line is
    // passed to choose which of the two is read.
    EXPECT_EQ(Field({plain[10]}, "PriLspXcIndex"), 0x52u) << "of the label-download record";
    EXPECT_EQ(plain[13], "TnnlEntry                : Below:\n");
    EXPECT_EQ(Field({plain[14]}, "PriLspXcIndex"), 0x51u) << "of the tunnel entry";
    EXPECT_THAT(plain[44], HasSubstr("Color                    : 0xc0"));
    EXPECT_EQ(Count(plain, "RverseIngressAddr"), 0u);
    char size[32];
    // The printed length counts the key with its IPv4 session in place of the IPv6 ends, hence the
    // correction to the size of the block.
    std::snprintf(size, sizeof(size), "Struct(Len:0x%zx)\n",
                  sizeof(TNQ_TUNNEL_CB_S) - sizeof(Ipv6Ends) + sizeof(Ipv4Session));
    EXPECT_EQ(plain[46], size);

    ReverseLspParameters reverse{.stReverseTunnelKey = MakeTunnelKey(TunnelKeyType::P2p, 0x21, 0x22, 0x23),
                                 .usReverseLspCount = 2};
    tunnel.ReverseLspInfo = &reverse;
    const Lines withReverse = All(Inspect(10, {Integer(tunnel.FTunnelId)}));
    // The reverse parameters are a local of this test, so the tunnel lets go of them before the
    // checks. They add two lines to the dump, 49 after 47.
    tunnel.ReverseLspInfo = nullptr;
    ASSERT_EQ(withReverse.size(), 49u);
    EXPECT_EQ(Field(withReverse, "RverseTunnelID"), 0x22u);
    EXPECT_THAT(withReverse[39], HasSubstr("ReverseLspCount          : 0x2 "));

    EXPECT_THAT(All(Inspect(2, {Address(kIngressId), Address(kEgressId), Integer(6)})), IsEmpty());
    EXPECT_EQ(All(Inspect(11, {Integer(5)})), plain) << "by its name index";
}

TEST_F(Inspection, ATunnelWalkPagesThroughTenThousandTunnels) {
    for (uint32_t id = 1; id <= 10000; ++id) AddTunnel(static_cast<uint16_t>(id));
    // Twenty-one dumps are 987 lines, so the limit of 1000 falls inside the next one. The ids
    // below show that no tunnel is skipped or repeated at such a page end.
    const std::vector<ConfigAnswer> pages = config.Pages(Inspect(2, {}, 1000));
    std::vector<uint32_t> ids;
    for (const Lines& dump : WholeDumps(pages, "Struct")) ids.push_back(Field(dump, "P2pTnnID"));
    ASSERT_EQ(ids.size(), 10000u);
    for (uint32_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], i + 1) << "once each, in key order";
}

TEST_F(Inspection, ResumeDataThatIsNotAKeyOfTheWalkEndsThePage) {
    AddTunnel(1);
    // These are 4, 19 and 8 bytes long, where the cursor of this walk has 20. A wrong length has
    // to end the walk with an empty last page and not start it again from the first tunnel.
    for (const Payload& resume : {Payload{0, 0, 0, 2}, Payload(19, 0), Payload(8, 0)}) {
        const ConfigAnswer page = AskWith(Inspect(2), resume);
        EXPECT_THAT(page.records, IsEmpty());
        EXPECT_FALSE(page.more);
    }
    Payload ipv6Type(20, 0);
    // The length is right this time, and this one byte is all that differs from the cursor
    // accepted below.
    ipv6Type[4] = 0x02;
    EXPECT_THAT(AskWith(Inspect(2), ipv6Type).records, IsEmpty()) << "an IPv6 key where an IPv4 one belongs";
    EXPECT_EQ(AskWith(Inspect(2), Payload(20, 0)).records.size(), 47u);
}

// ---- LSPs ----

TEST_F(Inspection, AnLspDumpShowsItsRecordsAndNoMoreSrlgIdsThanItHolds) {
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(4, 2));
    lsp.activeInSeg.InLabel = 0x4000;
    // The integers follow the order of the LSP key: tunnel 4, LSP 2, then the ingress id once more
    // as the extended tunnel id.
    const Lines plain = All(Inspect(
        13, {Address(kIngressId), Address(kEgressId), Integer(4), Integer(2), Integer(kIngressId), Integer(0)}));
    ASSERT_EQ(plain.size(), 30u);
    EXPECT_EQ(plain[2], "P2pTnnID                 : 0x4          P2pExtID                 : 0x1010101   \n");
    EXPECT_EQ(Field(plain, "InLabel"), 0x4000u);
    EXPECT_EQ(Field(plain, "LspXcIndex"), lsp.LspXcIndex);
    EXPECT_THAT(plain[29], StartsWith("Struct(Len:"));
    EXPECT_EQ(All(Inspect(25, {Integer(lsp.LspXcIndex)})), plain) << "by its XC index";

    TNQ_LSP_CB_S& gmpls = AddLsp(LspKeyOf(LspKeyType::Gmpls, 6));
    std::array<uint32_t, 3> srlgs{0x501, 0x502, 0x503};
    Made(gmpls.GmplsLspInfo).LspSrlgID = srlgs;
    Lines dump = All(Inspect(14));
    EXPECT_EQ(Field(dump, "LspSrlgCount"), 3u);
    EXPECT_EQ(Count(dump, "LspSrlgID"), 3u);
    // The count shown comes from the list itself: emptying it takes the count from 3 to 0 with no
    // other field changed.
    gmpls.GmplsLspInfo->LspSrlgID = {};
    dump = All(Inspect(14));
    EXPECT_EQ(Field(dump, "LspSrlgCount"), 0u);
    EXPECT_EQ(Count(dump, "LspSrlgID"), 0u) << "an absent list has no ids";
    EXPECT_EQ(Count(dump, "reverse Association:"), 0u);
}

TEST_F(Inspection, LabelStacksShowTheLabelsTheyHoldAndTheirStickLabel) {
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::SrTe, 3));
    TNQ_SRTE_STACK_CB_S& stack = NewStack();
    stack.LabelNum = 13;  // more than a stack holds
    for (uint32_t i = 0; i < stack.labels.size(); ++i) stack.labels[i] = {1000 + i, 1};
    lsp.SrteLabeStack = &stack;
    // The 40 is shown as it stands, but the labels listed are those of the stack: no more than it
    // has room for, and two once the stack's own number is 2.
    TNQ_STICK_LABEL_CB_S stick{.StickLabel = 0x3001, .LspXcIndex = 0x71, .LabelNum = 40, .SrteLabeStack = &stack};
    stack.stickLabel = &stick;
    ctx.lsps.stickLabelsByXcIndex.Insert(stick);

    const Lines stacked = All(Inspect(26));
    EXPECT_EQ(Count(stacked, "Label"), stack.labels.size());
    EXPECT_THAT(stacked, testing::Contains("StickLabel               : Below:\n"));
    const Lines stickDump = All(Inspect(39, {Integer(0x71)}));
    EXPECT_EQ(Field(stickDump, "LabelNum"), 40u);
    EXPECT_EQ(Count(stickDump, "Label"), stack.labels.size()) << "no label beyond the stack";

    stack.LabelNum = 2;
    EXPECT_EQ(Count(All(Inspect(39)), "Label"), 2u);
    stick.SrteLabeStack = nullptr;
    EXPECT_EQ(Count(All(Inspect(39)), "Label"), 0u) << "without a stack";

    // The stick label is a local of this test, so it leaves the index, and the stack drops its
    // pointer to it, before it goes out of scope.
    ctx.lsps.stickLabelsByXcIndex.Erase(stick);
    stack.stickLabel = nullptr;
    const Lines alone = All(Inspect(29, {Integer(lsp.LspXcIndex)}));
    EXPECT_EQ(alone.back(), "StickLabel               : NULL\n");
    // The order counts: the LSP lets go of the stack, the index is given back while the block can
    // still be read, and then the block is deleted.
    lsp.SrteLabeStack = nullptr;
    TNQ_FreeIndex(stack.LabelStackIndex, IndexType::OutSeg, ctx);
    TNQ_Delete(&stack);

    const Lines none = All(Inspect(29, {Integer(lsp.LspXcIndex)}));
    EXPECT_EQ(none.back(), "SrteLabeStack            : NULL\n");
}

TEST_F(Inspection, Ipv6LspsResumeByTheirOwnKeysAndShowTheirSids) {
    for (uint16_t id : {2, 1, 3}) AddLsp(LspKeyOf(LspKeyType::Ipv6, 1, id));
    // This LSP is in the same tree as the IPv6 ones, so the walk has to select by type. As it
    // sorts first, nothing follows the last IPv6 LSP, and three pages are enough without the empty
    // one that ended the tunnel walk.
    AddLsp(LspKeyOf(LspKeyType::Srh, 1));
    const std::vector<ConfigAnswer> pages = config.Pages(Inspect(24, {}, 10));
    std::vector<uint32_t> ids;
    for (const Lines& dump : WholeDumps(pages, "Struct")) {
        EXPECT_EQ(Field(dump, "LspType"), 0x2000u);
        ids.push_back(Field(dump, "LspID"));
    }
    EXPECT_THAT(ids, ElementsAre(1, 2, 3)) << "and not the SRH LSP, whose type sorts before theirs";
    EXPECT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].cursor.size(), 44u) << "the line counter and the 40-byte key";

    TNQ_LSP_CB_S& srh = *ctx.lsps.ipv6ByKey.Find(LspKeyOf(LspKeyType::Srh, 1));
    EXPECT_EQ(All(Inspect(27)).back(), "Ipv6SIDLsp               : NULL\n");
    TNQ_SRH_SID_STACK_S stack{.SIDStackIndex = 0x61, .SIDNum = 12};
    // The dump prints an address as four hexadecimal words without leading zeros, so these four
    // bytes become 20010db8 and the rest three zeros.
    stack.sids[0] = {{0x20, 0x01, 0x0d, 0xb8}, 5};
    srh.Ipv6SIDLsp = &stack;
    const Lines dump = All(Inspect(27));
    srh.Ipv6SIDLsp = nullptr;
    EXPECT_THAT(dump, testing::Contains("SrteLabeStack            : NULL\n"));
    EXPECT_THAT(dump, testing::Contains("Ipv6SID                  : 20010db8-0-0-0\n"));
    EXPECT_EQ(Count(dump, "Ipv6SID"), stack.sids.size()) << "no SID beyond the stack";
    EXPECT_EQ(dump.back(), "ipv6StickSID             : NULL\n");
}

// ---- Segments ----

class SegmentInspection : public Inspection {
protected:
    // Both LSPs are members and so exist before this body runs. The labels go in as 0x30, 0x10,
    // 0x20, which tells a walk in key order from one in order of arrival, and 0x40 shows the step
    // to the next LSP.
    SegmentInspection() {
        for (uint32_t label : {0x30, 0x10, 0x20}) AddInSeg(lsp, 7, 0x0A000001, label);
        AddInSeg(next, 7, 0x0A000001, 0x40);
    }

    // The in-labels of the whole in-segment dumps of the pages.
    static std::vector<uint32_t> InLabels(const std::vector<ConfigAnswer>& pages) {
        std::vector<uint32_t> labels;
        for (const Lines& dump : WholeDumps(pages, "AgingState")) labels.push_back(Field(dump, "InLabel"));
        return labels;
    }

    // Room for one in-segment dump and part of another.
    void RoomForADumpAndAHalf() { ResponseRoom() = 256 + 40 + 18 * 90; }

    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1));
    TNQ_LSP_CB_S& next = AddLsp(P2pKeyOf(2));
};

TEST_F(SegmentInspection, AWalkOfSegmentsResumesAtTheSegmentItStoppedAt) {
    EXPECT_THAT(InLabels(config.Pages(Inspect(35))), ElementsAre(0x10, 0x20, 0x30, 0x40));
    // A dump is 12 lines and the room is reckoned for 18, so the second dump is cut. WholeDumps
    // leaves that part out, and the segment has to come whole on the next page: four segments,
    // four pages.
    RoomForADumpAndAHalf();
    const std::vector<ConfigAnswer> pages = config.Pages(Inspect(35));
    EXPECT_EQ(pages.size(), 4u) << "a segment a page";
    EXPECT_THAT(InLabels(pages), ElementsAre(0x10, 0x20, 0x30, 0x40));
}

TEST_F(SegmentInspection, AQueryAfterAnAbandonedOneStartsAtTheFirstSegment) {
    RoomForADumpAndAHalf();
    const std::optional<ConfigAnswer> first = config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Inspect(35)}});
    ASSERT_TRUE(first && first->more);
    ASSERT_TRUE(config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Inspect(35)}, first->cursor})->more);
    // The two pages showed 0x10 and 0x20 whole, so 0x30 is next. This place inside an LSP is kept
    // in the context and stays there when nobody asks for the next page.
    EXPECT_EQ(ctx.config.inspectInSegCursor.InLabel, 0x30u) << "left inside the first LSP";
    // Having no cursor makes this a new query, which must disregard the place left in the context,
    // or it would begin at 0x30.
    const std::optional<ConfigAnswer> fresh = config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Inspect(35)}});
    ASSERT_TRUE(fresh);
    EXPECT_THAT(InLabels({*fresh}), ElementsAre(0x10));
}

TEST_F(SegmentInspection, AnLspKeyShowsItsSegmentsAndASegmentKeyOneOfThem) {
    const std::vector<Condition> key{Address(kIngressId), Address(kEgressId),  Integer(1),
                                     Integer(1),          Integer(kIngressId), Integer(0)};
    EXPECT_THAT(InLabels(config.Pages(Inspect(35, key))), ElementsAre(0x10, 0x20, 0x30));
    std::vector<Condition> segment = key;
    // Label, 7 and previous hop are the values AddInSeg was given, and with them the LSP key
    // becomes the key of one segment.
    for (uint32_t value : {0x20u, 7u, 0x0A000001u}) segment.push_back(Integer(value));
    const Lines one = All(Inspect(35, segment));
    EXPECT_EQ(one.size(), 12u) << "separator, LSP key and seven fields";
    EXPECT_EQ(Field(one, "InLabel"), 0x20u);
    EXPECT_THAT(one[6], StartsWith("PrevHopAddr              : 0xa000001    InSegIndex               : 0x"));
    EXPECT_THAT(one[7], HasSubstr("SmoothVerNum             : 0x"));
    // Six parameters of the LSP key and the label come before this one. The segments were all
    // added with 7 here, so 8 matches none.
    segment[7] = Integer(8);
    EXPECT_THAT(All(Inspect(35, segment)), IsEmpty());
}

TEST_F(SegmentInspection, AnOutSegmentShowsItsFastReroute) {
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 5, 300);
    Lines dump = All(Inspect(36));
    ASSERT_EQ(dump.size(), 15u);
    EXPECT_THAT(dump.back(), StartsWith("softPreemptFlag "));
    TNQ_FRR_OUT_SEG_S frr{.FRROutSegIndex = 0x32, .ByPassTnnlFtId = 0x77, .MpLabel = 9};
    outSeg.frr = &frr;
    dump = All(Inspect(36));
    outSeg.frr = nullptr;
    // Fast reroute adds a heading and three lines to the 15 of a plain out-segment.
    ASSERT_EQ(dump.size(), 19u);
    EXPECT_EQ(dump[15], "FRR OutSegment information :\n");
    EXPECT_EQ(Field(dump, "FRROutSegIndex"), 0x32u);
}

}  // namespace
