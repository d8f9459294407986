// The tunnel and LSP displays, as the operator pages through them, over blocks in the store.
#include <functional>
#include <random>

#include "store/counters.h"
#include "store/index_pool.h"
#include "store/interface.h"
#include "tests/store/lsp_store_test.h"
#include "tnq/gmpls.h"
#include "tnq/segment_routing.h"
#include "tnq/wire/display_classes.h"

namespace {

using sim::Atom;
using sim::ConfigAnswer;
using sim::Payload;
using sim::PayloadOf;
using testing::ElementsAre;
using testing::IsEmpty;

// Offsets in these tests are byte positions in the packed, big-endian record: the bytes 00 06 00
// 01 read as 0x00060001 here and as 6 through Half. Nothing ties an offset to a field, so an
// expected layout that shifts by one byte moves the offsets after it too.
uint32_t Word(const Payload& record, size_t offset) { return Load<be32>(record, offset); }
uint16_t Half(const Payload& record, size_t offset) { return Load<be16>(record, offset); }

// Adds three ways of asking to what LspStoreTest brings: Paged keeps the page borders, Records
// drops them, and AskWith sends a single request with a cursor of the caller's choice, so that a
// test can change the store between two pages.
class TunnelLspDisplay : public LspStoreTest {
protected:
    // How many records each page had, and the values at `offset` of all of them, as 16-bit numbers.
    std::pair<std::vector<size_t>, std::vector<uint16_t>> Paged(const Atom& query, size_t offset) {
        // A page without records is kept as a 0 in the first list. That is how a test sees whether
        // the last full page promised more: three tunnels a page each give {1, 1, 1}, two LSPs a
        // page each give {1, 1, 0}.
        std::pair<std::vector<size_t>, std::vector<uint16_t>> paged;
        for (const ConfigAnswer& page : config.Pages(query)) {
            paged.first.push_back(page.records.size());
            for (const Payload& record : page.records) paged.second.push_back(Half(record, offset));
        }
        return paged;
    }

    std::vector<Payload> Records(const Atom& query) {
        // Follows the cursors to the end like Paged but joins the pages, for tests that look at
        // what the records hold and not at where a page ends.
        std::vector<Payload> records;
        for (const ConfigAnswer& page : config.Pages(query)) {
            records.insert(records.end(), page.records.begin(), page.records.end());
        }
        return records;
    }

    ConfigAnswer AskWith(const Atom& query, Payload cursor) {
        sim::ConfigRequest request{ENUM_MSG_APPCFGI_QUERY_REQ, {query}};
        request.cursor = std::move(cursor);
        std::optional<ConfigAnswer> answer = config.Ask(request);
        // An answer without records and no answer at all are different outcomes, and several tests
        // expect the first. Throwing keeps a missing answer from passing as an empty page.
        if (!answer) throw std::runtime_error("a query was not answered");
        return *answer;
    }
};

// ---- Tunnels ----

Atom TunnelQuery(std::vector<sim::Condition> conditions = {}, uint32_t queryNum = 100) {
    // The default of 100 is more than any tunnel test here adds, so a query without a number of
    // its own comes back whole in its first page.
    return Atom::Query(CLASSID_DIMDYN_TNQTUNNELINFO, std::move(conditions), queryNum);
}

TEST_F(TunnelLspDisplay, TunnelsPageByKeyAndStayInTheIpv4Tree) {
    // Added out of order, so that 1, 2, 3 in the answer can come from the order of the keys and
    // not from the order of insertion.
    for (uint16_t id : {3, 1, 2}) AddTunnel(id);
    AddTunnel(4, TNQ_TNNL_TYPE_IPV6);
    // Offset 8 is the tunnel id: it follows the four-byte ingress and the four-byte egress. Tunnel
    // 4 is absent since a query without conditions lists the IPv4 tree.
    EXPECT_EQ(Paged(TunnelQuery({}, 2), 8), std::pair(std::vector<size_t>{2, 1}, std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(Paged(TunnelQuery({}, 1), 8).first, (std::vector<size_t>{1, 1, 1}));

    // A page filled by the last tunnel has no cursor.
    const std::vector<ConfigAnswer> pages = config.Pages(TunnelQuery({}, 3));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].cursor.empty());

    // The cursor is the next tunnel's key; a page resumes at the first tunnel at or after it.
    const std::vector<ConfigAnswer> two = config.Pages(TunnelQuery({}, 2));
    // The cursor is a whole tunnel key of 52 bytes: 16 of type, egress, tunnel id 3 and ingress
    // with their gaps, then 36 zero bytes, which the expected text writes as 00*36.
    EXPECT_EQ(HexText(two[0].cursor), HexText("0001 0000 09090909 0003 0000 01010101 00*36"));
    TNQ_TUNNEL_CB_S* third = TNQ_GetTunnelCBByTnlKey(MakeTunnelKey(TunnelKeyType::P2p, kEgressId, 3, kIngressId), ctx);
    // The cursor in hand now names a tunnel that is gone. Resuming at the first key at or after it
    // finds nothing, as tunnel 3 was the last of its tree, and the answer is an empty page and not
    // a failure.
    TNQ_DeleteTunnelCb(third, ctx);
    EXPECT_THAT(AskWith(TunnelQuery({}, 2), two[0].cursor).records, IsEmpty());
}

TEST_F(TunnelLspDisplay, TunnelRecordShowsTheControlBlock) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(6);
    // The values set here differ from field to field, so that two fields swapped in the record
    // would show. The index 0x21 is the exception: it is given to the primary and the working LSP
    // and is expected twice, at bytes 27 and 35.
    tunnel.FTunnelId = 0x41;
    tunnel.PriLspXcIndex = tunnel.WorkingLspXcIndex = 0x21;
    tunnel.TnnlMtu = 1500;
    tunnel.PriLspBfdMode = 3;
    tunnel.TnlBfdPara = {.uiTx = 10, .uiRx = 20, .uiDetectMulti = 3, .uiDetectMode = 1};
    tunnel.WtrTimeValue = 9;
    // Ingress, egress and tunnel id in fields 1, 2 and 3 name one tunnel, so the answer is one
    // record of that tunnel and not a page of the tree.
    const auto records = Records(TunnelQuery({{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be16{6}}}));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 121u);
    // Some of the numbers in hex: 1500 is 0x5dc at byte 43, the BFD mode 03 is at byte 55, and the
    // BFD values 10, 20, 3 and 1 follow from byte 57. The last 32 bytes are the IPv6 ends, zero
    // for an IPv4 tunnel.
    EXPECT_EQ(HexText(records[0]),
              HexText("01010101 09090909 0006 00000000 01 00000000 00000006 00000041 00000021 00000000 00000021"
                      " 00000000 000005dc 00000000 00000000 03 00 0000000a 00000014 00000003 00000001 0001"
                      " 00000000 00 00 00000009 00000000 00*32"));
}

TEST_F(TunnelLspDisplay, TunnelNamedByItsConditions) {
    AddTunnel(6);
    AddTunnel(4, TNQ_TNNL_TYPE_IPV6);
    const auto ids = [&](std::vector<sim::Condition> conditions) {
        return Paged(TunnelQuery(std::move(conditions)), 8).second;
    };
    // Field 22 is the tunnel's type, 1 for this one and 0x200 for the IPv6 tunnel below. Giving it
    // does not make up for the missing field 3.
    EXPECT_THAT(ids({{1, be32{kIngressId}}, {2, be32{kEgressId}}, {22, be16{1}}}), IsEmpty())
        << "no tunnel id, no tunnel";
    EXPECT_THAT(ids({{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be32{7}}}), IsEmpty());
    // The tunnel id is accepted in four bytes as well as in two. Read as two bytes from the front,
    // be32{6} would be 0 and name no tunnel.
    EXPECT_THAT(ids({{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be32{6}}}), ElementsAre(6));
    EXPECT_THAT(ids({{3, be16{6}}, {9, be32{1}}}), ElementsAre(6)) << "an unknown last field lists them all";

    // Type 0x200 goes with the 16-byte ends in fields 28 and 29 in place of the IPv4 ones in 1 and
    // 2. All of these together make the key of the IPv6 tree.
    const auto ipv6 =
        Records(TunnelQuery({{3, be16{4}}, {22, be16{0x200}}, {28, kIpv6Ends.ingress}, {29, kIpv6Ends.egress}}));
    ASSERT_EQ(ipv6.size(), 1u);
    EXPECT_EQ(Half(ipv6[0], 8), 4);
    EXPECT_EQ(Half(ipv6[0], 73), 0x200);
    // The record is 121 bytes long, so from byte 89 on there are exactly 32: the ingress in the
    // first 16 and the egress in the rest.
    EXPECT_EQ(HexText(Bytes(ipv6[0]).subspan(89)),
              HexText(Bytes(kIpv6Ends.ingress)) + " " + HexText(Bytes(kIpv6Ends.egress)));
    // Eight bytes where an IPv6 address needs sixteen.
    const std::array<uint8_t, 8> shortAddress{};
    EXPECT_THAT(ids({{3, be16{4}}, {22, be16{0x200}}, {28, shortAddress}, {29, kIpv6Ends.egress}}), IsEmpty())
        << "a short address is a failed read: the reading stops, and no tunnel has the key built so far";
}

TEST_F(TunnelLspDisplay, LoopbackLsrIdsChooseTheBlackBoxCapacity) {
    constexpr uint32_t kLoopback = 0x7F7F7F7F;
    EXPECT_THAT(Records(TunnelQuery({{1, be32{kLoopback}}, {2, be32{kLoopback}}, {3, be16{1}}})), IsEmpty());
    EXPECT_TRUE(ctx.diag.blackBox.RecordMaxCntFlag);
    EXPECT_EQ(ctx.diag.blackBox.Capacity(), 20000u);
    // Tunnel id 2 would clear the flag if the ingress alone were enough. The records are dropped,
    // since the query is sent for its effect on the flag.
    Records(TunnelQuery({{1, be32{kLoopback}}, {2, be32{kEgressId}}, {3, be16{2}}}));
    EXPECT_TRUE(ctx.diag.blackBox.RecordMaxCntFlag) << "both ids must be the loopback";
    Records(TunnelQuery({{1, be32{kLoopback}}, {2, be32{kLoopback}}, {3, be16{2}}}));
    EXPECT_FALSE(ctx.diag.blackBox.RecordMaxCntFlag);
}

TEST_F(TunnelLspDisplay, TunnelPagesRefuseNothingAndShortCursors) {
    AddTunnel(1);
    // An empty cursor asks for the first page. With a query number of 0 that page holds nothing,
    // and `more` has to be false, or a caller following the cursors would ask for the same nothing
    // again.
    const ConfigAnswer none = AskWith(TunnelQuery({}, 0), {});
    EXPECT_THAT(none.records, IsEmpty());
    EXPECT_FALSE(none.more) << "a page of nothing would come back for ever";
    // Twenty zero bytes are fewer than the 52 of a tunnel key. Filled up with zeros they would
    // sort before tunnel 1 and list it, so the empty answer shows that a short cursor is refused.
    const ConfigAnswer cut = AskWith(TunnelQuery({}, 5), Payload(20, 0));
    EXPECT_THAT(cut.records, IsEmpty());
    EXPECT_FALSE(cut.more);
}

// ---- LSPs ----

Atom LspQuery(std::vector<sim::Condition> conditions = {}, uint32_t queryNum = 100) {
    return Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, std::move(conditions), queryNum);
}

TEST_F(TunnelLspDisplay, LspsPageByPositionAndAFullPageHasMore) {
    // Tunnel 2 goes in before tunnel 1, and the pages below still begin with 1: the positions
    // count along the key order.
    AddLsp(P2pKeyOf(2));
    AddLsp(P2pKeyOf(1));
    AddLsp(LspKeyOf(LspKeyType::Ipv6, 3));
    const std::vector<ConfigAnswer> pages = config.Pages(LspQuery({}, 2));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].records.size(), 2u);
    // Unlike a tunnel cursor this is no key but a count of the LSPs passed so far, in four bytes:
    // 2 after a page of two. LSPs that come or go between two pages therefore move what the
    // position means.
    EXPECT_EQ(HexText(pages[0].cursor), HexText("00000002"));
    EXPECT_THAT(pages[1].records, IsEmpty()) << "the IPv6 tree is not listed";
    EXPECT_FALSE(pages[1].more);
    // A full page says that there is more without looking ahead, so two LSPs at one a page end in
    // a third, empty page. The page of five below is not filled and is the last at once.
    EXPECT_EQ(Paged(LspQuery({}, 1), 8), std::pair(std::vector<size_t>{1, 1, 0}, std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(Paged(LspQuery({}, 5), 8).first, (std::vector<size_t>{2}));
}

TEST_F(TunnelLspDisplay, LspRecordShowsSegmentsBypassAndNextHops) {
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(6));
    lsp.Mtu = 1500;
    lsp.LspState = TNQ_LSP_UP;
    lsp.bandwidth.auiBwStart[0] = 0x100;
    // The expected record shows these as label 300 (0x12c), interface 7 and the neighbour's
    // address, in that order from byte 51.
    TNQ_IN_SEGMENT_CB_S& inSeg = AddInSeg(lsp, 7, 0x0A000001, 300);
    AddOutSeg(lsp, 8, 100);
    // The fixed fields have room for one out-segment, and both of these are forward ones. The
    // labels 100 and 200 tell which one is shown there; the text at the end of the record lists
    // both.
    TNQ_OUT_SEGMENT_CB_S& later = AddOutSeg(lsp, 8, 200);
    TNQ_TUNNEL_CB_S& bypass = AddTunnel(9);
    bypass.FTunnelId = 0x77;
    bypass.WorkingLspXcIndex = 0x55;
    // The forwarding id was set after AddTunnel had made the tunnel, so the test puts it in this
    // index itself. The bypass is found by it: the 0x77 in the protection data below is the same
    // number.
    ctx.tunnels.byFtId.Insert(bypass);
    TNQ_FRR_OUT_SEG_S frr{.FRROutSegIndex = 0x32, .MainOutSegIndex = 0x33, .ByPassTnnlFtId = 0x77, .MpLabel = 9};
    later.frr = &frr;

    const auto records = Records(LspQuery({{43, be32{lsp.LspXcIndex}}}));
    // Undone before the first ASSERT, which would leave the test at once with the store still
    // pointing at `frr`, a local of this function.
    later.frr = nullptr;
    ctx.tunnels.byFtId.Erase(bypass);
    ASSERT_EQ(records.size(), 1u);
    const Payload& record = records[0];
    ASSERT_EQ(record.size(), 566u);
    EXPECT_EQ(HexText(Bytes(record).first(31)),
              HexText("01010101 09090909 0006 0001 00000000 00000000 000005dc 00000001 00 00 00"));
    EXPECT_EQ(Word(record, 47), inSeg.InSegIndex);
    EXPECT_EQ(HexText(Bytes(record).subspan(51, 12)), HexText("0000012c 00000007 0a000001"));
    // Of the two out-segments the one with label 200 fills bytes 80 to 91: its index, the label as
    // 0xc8 and the next hop 10.0.0.2.
    EXPECT_EQ(Word(record, 80), later.OutSegIndex) << "the later forward out-segment is shown";
    EXPECT_EQ(HexText(Bytes(record).subspan(84, 8)), HexText("000000c8 0a000002"));
    // The protection data of the shown out-segment: its two segment indexes, the forwarding id of
    // the bypass and the merge point's label.
    EXPECT_EQ(HexText(Bytes(record).subspan(97, 20)), HexText("00000032 00000033 00000077 00000009 00000000"));
    EXPECT_EQ(Word(record, 117), 0x100u);
    EXPECT_EQ(Word(record, 149), lsp.LspXcIndex);
    EXPECT_EQ(Word(record, 153), 8u);
    // These bytes come from the bypass tunnel and not from the LSP: its ingress, egress and tunnel
    // id 9, then 0x55, the working LSP index that was set on it.
    EXPECT_EQ(HexText(Bytes(record).subspan(214, 16)), HexText("01010101 09090909 0009 00000055 0001"));
    // The text takes the last 300 of the 566 bytes and ends at its first zero byte, which is what
    // lets it be read as a C string.
    const std::string text(reinterpret_cast<const char*>(record.data() + 266));
    EXPECT_EQ(text,
              "    NHop: 0xa000002  Label: 100  IfIndex: 8\r\n"
              "    NHop: 0xa000002  Label: 200  IfIndex: 8\r\n");

    // Without segments the labels read as none.
    const auto bare = Records(LspQuery({{43, be32{AddLsp(P2pKeyOf(7)).LspXcIndex}}}));
    ASSERT_EQ(bare.size(), 1u);
    // A label of 0 would be a real value, so a missing one reads as 0xFFFFFFFF for the in-label at
    // byte 51 and the out-label at byte 84. The protection fields are plain zeros, and the text is
    // empty from its first byte.
    EXPECT_EQ(Word(bare[0], 51), 0xFFFFFFFFu);
    EXPECT_EQ(Word(bare[0], 84), 0xFFFFFFFFu);
    EXPECT_EQ(Word(bare[0], 97), 0u);
    EXPECT_EQ(bare[0][266], 0);
}

TEST_F(TunnelLspDisplay, NextHopTextStopsWhileTheLineCouldNotFit) {
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(6));
    for (uint32_t label = 1000000; label < 1000010; ++label) AddOutSeg(lsp, 1000000, label);
    const auto records = Records(LspQuery({{43, be32{lsp.LspXcIndex}}}));
    ASSERT_EQ(records.size(), 1u);
    const std::string text(reinterpret_cast<const char*>(records[0].data() + 266));
    const size_t lines = static_cast<size_t>(std::ranges::count(text, '\n'));
    EXPECT_EQ(lines, 5u) << text;
    // The last byte of the record is also the last of the text, so this zero shows that the text
    // stayed terminated when it ran out of room.
    EXPECT_EQ(records[0].back(), 0);
}

TEST_F(TunnelLspDisplay, LspFiltersByTypeAddressAndSegments) {
    TNQ_LSP_CB_S& p2p = AddLsp(P2pKeyOf(1));
    AddLsp(LspKeyOf(LspKeyType::P2mp, 2));
    AddLsp(LspKeyOf(LspKeyType::Gmpls, 3));
    AddLsp(LspKeyOf(LspKeyType::Ipv6, 4));
    // Differs from LSP 1 in its egress, so the filters by egress and by ingress give different
    // lists: {1, 2} against {1, 5}.
    AddLsp(MakeLspKey(LspKeyType::P2p, 5, 1, {0x08080808, kIngressId, kIngressId, 0}));
    const uint32_t inIndex = AddInSeg(p2p, 7, 0x0A000001, 300).InSegIndex;
    const uint32_t outIndex = AddOutSeg(p2p, 8).OutSegIndex;
    const auto ids = [&](std::vector<sim::Condition> conditions) {
        // Two records a page, so that a filter also has to hold across the cursor and not just
        // within one answer.
        return Paged(LspQuery(std::move(conditions), 2), 8).second;
    };
    // Conditions are joined by "and": an XC index of LSP 1 with tunnel id 5 leaves nothing. An XC
    // index of 0 is a filter that no LSP passes, not a filter left out. Without field 66 neither
    // the GMPLS nor the IPv6 LSP appears, so out-segment 0xFFFFFFFF, meaning no forward one, gives
    // LSP 5 while LSPs 3 and 4 lack one too.
    const struct {
        std::vector<sim::Condition> conditions;
        std::vector<uint16_t> shown;
    } cases[] = {
        {{{2, be32{kEgressId}}}, {1, 2}},
        {{{1, be32{kIngressId}}}, {1, 5}},
        {{{3, be16{5}}}, {5}},
        {{{66, be16{8}}}, {3}},
        {{{16, be32{inIndex}}}, {1}},
        {{{25, be32{outIndex}}}, {1}},
        {{{25, be32{0xFFFFFFFF}}}, {5}},
        {{{66, be16{0x2200}}, {68, kIpv6Ends.ingress}, {69, kIpv6Ends.egress}}, {4}},
        {{{66, be16{0x2200}}, {1, be32{kIngressId}}}, {}},
        {{{43, be32{p2p.LspXcIndex}}, {3, be16{5}}}, {}},
        {{{43, be32{0}}, {3, be16{1}}}, {}},
        {{{3, be16{1}}, {4, be32{1}}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(c.conditions), c.shown) << "field " << int{c.conditions[0].fieldId};
    }
}

// Two ingresses and egresses of IPv4 LSPs, and three pairs of IPv6 ends that share an end two by two.
constexpr Ipv4Addr kOtherIngress = 0x02020202;
// The second egress lets half of the generated LSPs, more or less, fail a filter by egress.
constexpr Ipv4Addr kOtherEgress = 0x08080808;
// The second and the third pair differ in both ends, so an LSP of one never passes for an LSP of
// the other when a filter names an end of either.
constexpr Ipv6Ends kIpv6EndsOf[] = {kIpv6Ends, {{0x20, 1, 2}, {0x20, 1, 9}}, {{0x20, 1, 1}, {0x20, 1, 8}}};

// A filtered page visits only the LSPs that may pass: those of the key types that may, of the P2P, GMPLS, SR-TE and
// IPv6 keys only those of the tunnel id asked for, only those of an end asked for, only the one that owns the
// segment asked for. Its records, cursor, result and mark are those of a walk over every LSP, which an LSP of a type
// that the counts of types do not know forces on it.
TEST_F(TunnelLspDisplay, FilteredLspPagesAreThoseOfAWalkOverEveryLsp) {
    // A fixed seed builds the same LSPs in each run, so a failure can be repeated. The numbers are
    // reduced with % since the standard fixes the output of mt19937 but leaves that of its
    // distributions to the library.
    std::mt19937 random(27);
    // Ids on both sides of a byte border. An order taken over swapped bytes would put 256 (0x0100)
    // beside 1, and the runs of one tunnel id would then begin in the wrong places.
    const uint16_t tunnelIds[] = {0, 1, 77, 255, 256, 257, 511, 4096, 65535};
    // P2P stands three times in the list of ten, so roughly three in ten of the LSPs are of that
    // type.
    const LspKeyType types[] = {LspKeyType::P2p,      LspKeyType::P2p,     LspKeyType::P2p,  LspKeyType::P2mp,
                                LspKeyType::Gmpls,    LspKeyType::SrTe,    LspKeyType::Ipv6, LspKeyType::Srh,
                                LspKeyType::BiStatic, LspKeyType::StaticCr};
    const Ipv4Addr egresses[] = {kEgressId, kOtherEgress};
    const Ipv4Addr ingresses[] = {kIngressId, kOtherIngress};
    std::vector<TNQ_LSP_KEY_S> keys;
    std::vector<uint32_t> inSegIndexes;
    std::vector<uint32_t> outSegIndexes;
    for (uint32_t n = 0; n < 600; ++n) {
        const LspKeyType type = types[random() % std::size(types)];
        const uint16_t tunnelId = tunnelIds[random() % std::size(tunnelIds)];
        const auto lspId = static_cast<uint16_t>(1 + random() % 40);
        TNQ_LSP_KEY_S key = LspKeyOf(type, tunnelId, lspId);
        if (type == LspKeyType::BiStatic || type == LspKeyType::StaticCr) {
            // Their name ids and directions read as egresses and ingresses, as the IPv4 test reads them.
            key = MakeBiStaticLspKey(n, static_cast<SlspDirection>(1 + random() % 2));
            // Overrides the type that the maker gave the key, so both static types share one
            // layout of name id and direction. The name id is `n`, which differs in each turn.
            key.type = type;
        } else if (IsIpv6(type)) {
            key.ipv6 = kIpv6EndsOf[random() % std::size(kIpv6EndsOf)];
        } else {
            key.ipv4.egress = egresses[random() % std::size(egresses)];
            key.ipv4.extTunnelId = ingresses[random() % std::size(ingresses)];
        }
        // The random parts can repeat, and a key must be in the store once. The 600 turns
        // therefore give at most 600 LSPs, and `keys` lists just those that were added.
        if (TNQ_GetLspCbByKey(key, ctx)) continue;
        TNQ_LSP_CB_S& lsp = AddLsp(key);
        keys.push_back(key);
        // Some have an in-segment only, some an out-segment only, some a reverse one only, the rest none.
        if (n % 5 == 1) AddInSeg(lsp, 7, 0x0A000001, 1000 + n);
        if (n % 5 == 2) AddOutSeg(lsp, 8, 1000 + n);
        // For n = 3 the only out-segment is turned into a reverse one, so the LSP has an
        // out-segment and still counts as having no forward one. For n = 8 nothing is added.
        if (n % 5 == 3 && n % 3 == 0) TNQ_SetOutSegReverse(AddOutSeg(lsp, 8, 1000 + n), true, ctx);
        // From here on n is a multiple of 5, and the LSP gets segments in both directions of
        // travel, in and out.
        if (n % 5 != 0) continue;
        // Every tenth LSP's first in-segment is a reverse one, and its forward one comes second.
        TNQ_IN_SEGMENT_CB_S& first = AddInSeg(lsp, 7, 0x0A000001, 1000 + n);
        if (n % 10 == 0) {
            // Turned before the second is added. The index kept below is still that of `first`, so
            // for n = 0, 10, 20 it names a reverse segment and for n = 5, 15, 25 a forward one.
            TNQ_SetInSegReverse(first, true, ctx);
            AddInSeg(lsp, 7, 0x0A000001, 5000 + n);
        }
        inSegIndexes.push_back(first.InSegIndex);
        outSegIndexes.push_back(AddOutSeg(lsp, 8, 1000 + n).OutSegIndex);
    }
    // Asks one query in two ways. With `everyLsp` the count of LSPs of unknown type is raised to 1
    // by hand, which makes the display give up its shortcuts; without it the count is 0 and the
    // indexes are used. Equal text from both means equal pages.
    const auto pages = [&](const Atom& query, bool everyLsp) {
        uint32_t& unknown = ctx.lsps.typeCounts.lsps[static_cast<size_t>(LspTypeSlot::Other)];
        unknown = everyLsp ? 1 : 0;
        std::vector<std::string> shown;
        for (const ConfigAnswer& page : config.Pages(query)) {
            // Cursor, mark, results and the records' bytes all go into the text, so a page that
            // shows the right LSPs but resumes at the wrong place fails as well.
            std::string text = HexText(page.cursor) + (page.more ? " more" : "") + " results";
            for (const auto& outcome : page.outcomes) text += " " + std::to_string(outcome.result);
            for (const Payload& record : page.records) text += " " + HexText(record);
            shown.push_back(std::move(text));
        }
        // Put back before anything else is asked or changed. Left at 1, the later indexed queries
        // would walk every LSP as well, and the comparison would be of the walk with itself.
        unknown = 0;
        return shown;
    };
    const Ipv6Addr& ipv6Ingress = kIpv6EndsOf[1].ingress;
    const Ipv6Addr& ipv6Egress = kIpv6EndsOf[2].egress;
    // An end that none of the pairs has, for a filter by a real field that nothing passes.
    const Ipv6Addr nowhere{0x20, 1, 7};
    // The fields in use: 1 ingress, 2 egress, 3 tunnel id, 16 and 25 the indexes of the forward
    // in- and out-segment, 66 the type, 68 and 69 the IPv6 ends. The pairs matter as much as the
    // single ones, since with two conditions one can choose the index to walk and the other must
    // still be tested on each LSP found there.
    std::vector<std::vector<sim::Condition>> filters = {
        {{3, be16{77}}},
        {{3, be16{256}}},
        {{3, be16{0}}},
        {{3, be16{65535}}},
        {{3, be16{255}}, {2, be32{kEgressId}}},
        {{2, be32{kOtherEgress}}},
        {{66, be16{8}}},
        {{66, be16{8}}, {3, be16{511}}},
        {{66, be16{0x2200}}, {3, be16{257}}},
        {{66, be16{0x8000}}},
        {{1, be32{kIngressId}}, {3, be16{1}}},
        // Of one egress: those of the egress index alone.
        {{2, be32{kEgressId}}},
        {{1, be32{kIngressId}}, {2, be32{kOtherEgress}}},
        {{66, be16{8}}, {2, be32{kOtherEgress}}},
        {{2, be32{0x09090909}}},
        // Of one ingress: those of the ingress index alone, static LSPs among them by their direction.
        {{1, be32{kOtherIngress}}},
        {{1, be32{kIngressId}}},
        {{1, be32{1}}},
        {{1, be32{kOtherIngress}}, {66, be16{8}}},
        {{1, be32{kOtherIngress}}, {3, be16{256}}},
        {{1, be32{0x03030303}}},
        // Of the ends of IPv6 LSPs.
        {{66, be16{0x2200}}, {68, ipv6Ingress}},
        {{66, be16{0x2200}}, {69, ipv6Egress}},
        {{66, be16{0x8000}}, {68, kIpv6Ends.ingress}, {3, be16{77}}},
        {{66, be16{0x2200}}, {68, kIpv6Ends.ingress}, {69, ipv6Egress}},
        {{66, be16{0x2200}}, {69, nowhere}},
        {{66, be16{0x2200}}, {68, ipv6Ingress}, {2, be32{kEgressId}}},
        // Of segments: none forward, and the LSP with an index, which is not shown where it is a reverse segment's.
        {{16, be32{0xFFFFFFFF}}},
        {{25, be32{0xFFFFFFFF}}},
        {{16, be32{0xFFFFFFFF}}, {25, be32{0xFFFFFFFF}}},
        {{25, be32{0xFFFFFFFF}}, {1, be32{kOtherIngress}}},
        {{16, be32{0xFFFFFFFF}}, {3, be16{256}}},
        {{16, be32{0xFFFFFFFF}}, {2, be32{kEgressId}}},
        {{66, be16{8}}, {25, be32{0xFFFFFFFF}}},
        {{66, be16{0x2200}}, {16, be32{0xFFFFFFFF}}},
        {{66, be16{0x8000}}, {25, be32{0xFFFFFFFF}}, {69, ipv6Egress}},
        {{16, be32{0x7FFFFFF0}}},
    };
    // The first four kept indexes take in LSPs of both kinds, with a forward and with a reverse
    // first in-segment. The third filter asks for the same out-segment among IPv6 LSPs, where its
    // owner may be of the wrong type.
    for (size_t i = 0; i < 4; ++i) {
        filters.push_back({{16, be32{inSegIndexes[i]}}});
        filters.push_back({{25, be32{outSegIndexes[i]}}});
        filters.push_back({{66, be16{0x2200}}, {25, be32{outSegIndexes[i]}}});
    }
    // The message of a failure names the fields of the filter, since the values alone would not
    // say which of the many cases it was.
    const auto fields = [](const std::vector<sim::Condition>& conditions) {
        std::string text = "fields";
        for (const sim::Condition& condition : conditions) text += " " + std::to_string(condition.fieldId);
        return text;
    };
    // An LSP that kept its place in the index of those without forward segments after gaining them would cost the
    // pages a visit each, unseen in what they show.
    const auto lackingAreIndexed = [&] {
        // Works out for each LSP what it lacks and compares that with its place in the index. The
        // total is compared too, which would catch an entry in the index that belongs to no LSP of
        // either tree.
        uint32_t lacking = 0;
        for (const LspsByKey* tree : {&ctx.lsps.byKey, &ctx.lsps.ipv6ByKey}) {
            for (const TNQ_LSP_CB_S& lsp : *tree) {
                const uint8_t lack = TNQ_SegmentLackOf(lsp);
                lacking += lack != 0 ? 1 : 0;
                // An LSP that is not linked may still hold an old value in segmentLack, so that
                // value is read just for linked ones and counts as 0 for the rest.
                EXPECT_EQ(lsp.bySegmentLack.IsLinked() ? lsp.segmentLack : 0, lack) << "LSP " << lsp.LspXcIndex;
            }
        }
        EXPECT_EQ(ctx.lsps.bySegmentLack.Size(), lacking);
    };
    // The first round asks over the store as it was built, the second after LSPs have gone and
    // segments have changed. The index is checked at the start of each, before the queries rely on
    // it.
    for (int round = 0; round < 2; ++round) {
        lackingAreIndexed();
        for (const auto& conditions : filters) {
            // One a page puts a border after each record and so tests resuming most; 500 a page
            // takes long runs in one go.
            for (const uint32_t queryNum : {1u, 3u, 7u, 50u, 500u}) {
                const Atom query = LspQuery(conditions, queryNum);
                EXPECT_EQ(pages(query, false), pages(query, true))
                    << "round " << round << ", " << fields(conditions) << ", " << queryNum << " a page";
            }
        }
        // A third go, and the runs of tunnel ids after theirs begin earlier. Of the others, some gain segments, some
        // lose theirs and some turn their only in-segment round.
        for (size_t i = 0; i < keys.size(); ++i) {
            // Looked up by key each time, because releasing an LSP ends the life of its control
            // block and a kept pointer would dangle. In the second round the keys of those
            // released in the first give null and are passed over.
            TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(keys[i], ctx);
            if (!lsp) continue;
            if (i % 3 == 0) {
                TNQ_ReleaseAllLspCb(*lsp, ctx);
            } else if (i % 7 == 1 && lsp->outSegs.First()) {
                TNQ_ReleaseOutSeg(*lsp->outSegs.First(), ctx);
            } else if (i % 7 == 2 && lsp->inSegs.First()) {
                // Takes the last in-segment. Where an LSP has a reverse one first and a forward
                // one second, the reverse one stays, so the LSP keeps a segment and yet newly
                // lacks a forward one.
                TNQ_ReleaseInSeg(*lsp->inSegs.Last(), ctx);
            } else if (i % 7 == 4) {
                // There are at most 600 keys, so the labels run from 9000 to 9599 in the first
                // round and from 10000 to 10599 in the second. They meet neither each other nor
                // the labels of 1000 and 5000 upwards given out before.
                AddOutSeg(*lsp, 9, static_cast<uint32_t>(9000 + 1000 * round + i));
            } else if (i % 7 == 5 && lsp->inSegs.Size() == 1) {
                // Flips the flag, so the LSP moves into or out of the index of those lacking a
                // forward in-segment without any segment being added or removed.
                TNQ_SetInSegReverse(*lsp->inSegs.First(), !lsp->inSegs.First()->RvsFlag, ctx);
            }
        }
    }
}

// A page whose cursor no longer matches where the last page ended, as LSPs came and went between the two, shows
// what the walk over every LSP of the tree as it is now shows from that cursor, also where the LSPs that came or
// went have the ends that the page is filtered by.
TEST_F(TunnelLspDisplay, LspPagesAfterChangesAreThoseOfTheWholeWalk) {
    std::mt19937 random(55);
    const Ipv4Addr egresses[] = {kEgressId, kOtherEgress};
    const Ipv4Addr ingresses[] = {kIngressId, kOtherIngress};
    for (uint32_t n = 0; n < 400; ++n) {
        const auto tunnelId = static_cast<uint16_t>(1 + random() % 500);
        // LSP ids from 1 to 7 are left to these LSPs. Those added later start at 101, so the two
        // groups cannot share a key.
        const auto lspId = static_cast<uint16_t>(1 + n % 7);
        TNQ_LSP_KEY_S key = P2pKeyOf(tunnelId, lspId);
        // Every fourth is an IPv6 LSP and goes to the other tree, which is what the filters with
        // type 0x2200 page through.
        if (n % 4 == 3) {
            key = LspKeyOf(LspKeyType::Ipv6, tunnelId, lspId);
            key.ipv6 = kIpv6EndsOf[random() % std::size(kIpv6EndsOf)];
        } else {
            key.ipv4.egress = egresses[random() % std::size(egresses)];
            key.ipv4.extTunnelId = ingresses[random() % std::size(ingresses)];
        }
        if (TNQ_GetLspCbByKey(key, ctx)) continue;
        TNQ_LSP_CB_S& lsp = AddLsp(key);
        // By the rest of n over 3: 0 has both segments, 1 has the in-segment alone, 2 has none.
        // Each filter for a missing segment therefore has LSPs to show and LSPs to pass over.
        if (n % 3 != 2) AddInSeg(lsp, 7, 0x0A000001, 1000 + n);
        if (n % 3 == 0) AddOutSeg(lsp, 8, 1000 + n);
    }
    // The byte offset of the XC index in an LSP record. With it a test gets from a record back to
    // the LSP in the store.
    constexpr size_t kXcIndexAt = 149;
    // Everything in the answer that a caller could notice, as one text, so that two answers can be
    // compared and printed in one step.
    const auto shown = [](const ConfigAnswer& page) {
        std::string text = HexText(page.cursor) + (page.more ? " more" : "") + " results";
        for (const auto& outcome : page.outcomes) text += " " + std::to_string(outcome.result);
        for (const Payload& record : page.records) text += " " + HexText(record);
        return text;
    };
    // The XC indexes of the LSPs at the positions after `cursor` in the key tree, as many as a page holds.
    const auto walked = [&](uint32_t cursor, uint32_t queryNum) {
        // Counts positions from 1 and takes those past the cursor: with cursor 2 and two a page,
        // LSPs 1 and 2 are skipped and 3 and 4 taken. It reads the IPv4 tree alone and applies no
        // filter, so it stands for the queries without conditions.
        std::vector<uint32_t> xcIndexes;
        uint32_t position = 0;
        for (const TNQ_LSP_CB_S& lsp : ctx.lsps.byKey) {
            if (++position > cursor && xcIndexes.size() < queryNum) xcIndexes.push_back(lsp.LspXcIndex);
        }
        return xcIndexes;
    };
    // An LSP added is one of the tunnel id given with the ends of `like`, or with others of its form.
    uint16_t added = 0;
    const auto add = [&](const TNQ_LSP_KEY_S& like, uint16_t tunnelId, uint32_t others = 0) {
        TNQ_LSP_KEY_S key = like;
        key.tunnelId = tunnelId;
        // `added` goes on counting through all the changes, so each LSP added gets an id not used
        // before and its key is new, even with the same ends and the same tunnel id.
        key.lspId = static_cast<uint16_t>(100 + ++added);
        if (others != 0 && key.IsIpv6()) {
            key.ipv6 = kIpv6EndsOf[others % std::size(kIpv6EndsOf)];
        } else if (others != 0) {
            // Bit 0 of `others` swaps the ingress and bit 1 the egress: 1 changes the ingress, 2
            // the egress, 3 both, and 4 neither. Of the six that one change adds, the fourth
            // therefore has the ends of `like` after all.
            if (others % 2 != 0) key.ipv4.extTunnelId = key.ipv4.extTunnelId == kIngressId ? kOtherIngress : kIngressId;
            if (others % 4 >= 2) key.ipv4.egress = key.ipv4.egress == kEgressId ? kOtherEgress : kEgressId;
        }
        AddLsp(key);
    };
    const auto release = [&](uint32_t xcIndex) {
        // The index may name an LSP that is already gone, and then there is nothing to do.
        if (TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx)) TNQ_ReleaseAllLspCb(*lsp, ctx);
    };
    const auto sharesAnEnd = [](const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
        // Asks just `a` for its family, so both keys must come from the same tree. The one caller
        // walks the tree of `last` and keeps to that.
        if (a.IsIpv6()) return a.ipv6.ingress == b.ipv6.ingress || a.ipv6.egress == b.ipv6.egress;
        return a.ipv4.extTunnelId == b.ipv4.extTunnelId || a.ipv4.egress == b.ipv4.egress;
    };
    // The LSPs after `last` in its tree that share an end with it, or those that share none.
    const auto releaseAfter = [&](const TNQ_LSP_CB_S& last, bool sharing) {
        const LspsByKey& tree = ctx.lsps.TreeFor(last.key);
        // The indexes are collected first and the LSPs released afterwards. Releasing during the
        // walk would take away the LSP that Next needs to find its successor.
        std::vector<uint32_t> after;
        for (const TNQ_LSP_CB_S* lsp = tree.Next(last); lsp; lsp = tree.Next(*lsp)) {
            if (sharesAnEnd(lsp->key, last.key) == sharing) after.push_back(lsp->LspXcIndex);
        }
        for (const uint32_t xcIndex : after) release(xcIndex);
    };
    // An LSP gains the forward segments that it lacks, or loses those that it has.
    const auto gain = [&](TNQ_LSP_CB_S& lsp) {
        // Asks for a forward segment and not for any: an LSP with a reverse one alone still gets a
        // new one. The label comes from the shared counter, so no two calls use the same.
        if (TNQ_ForwardInSegIndex(lsp) == TNQ_INVALID_INDEX) AddInSeg(lsp, 7, 0x0A000001, 7000 + ++added);
        if (TNQ_ForwardOutSegIndex(lsp) == TNQ_INVALID_INDEX) AddOutSeg(lsp, 8, 7000 + ++added);
    };
    // Each release takes the segment off the LSP's list, so First moves on until the list is
    // empty. Reverse segments go as well.
    const auto lose = [&](TNQ_LSP_CB_S& lsp) {
        while (TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First()) TNQ_ReleaseInSeg(*inSeg, ctx);
        while (TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First()) TNQ_ReleaseOutSeg(*outSeg, ctx);
    };
    // Each is given the page before and the LSP of its last record.
    using Change = std::function<void(const ConfigAnswer& first, const TNQ_LSP_CB_S& last)>;
    // Each change comes with the name that a failure prints. The lambdas hold references to the
    // helpers above and work on the one store, which is not rebuilt in between: each change acts
    // on what the ones before it have left.
    const std::pair<const char*, Change> changes[] = {
        {"nothing", [](const ConfigAnswer&, const TNQ_LSP_CB_S&) {}},
        {"one of its ends added before the page's end",
         [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) { add(last.key, 0); }},
        {"one of its ends added after it",
         [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) { add(last.key, 65535); }},
        {"the page's last deleted", [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) { release(last.LspXcIndex); }},
        {"its first deleted",
         [&](const ConfigAnswer& first, const TNQ_LSP_CB_S&) { release(Word(first.records.front(), kXcIndexAt)); }},
        {"twenty of its ends added before it and the tree's first deleted",
         [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) {
             // Tunnel id 0 sorts before the ids from 1 to 500 of the same ends, and many LSPs at
             // once move the positions by far more than a page of one or seven.
             for (int i = 0; i < 20; ++i) add(last.key, 0);
             release(ctx.lsps.TreeFor(last.key).First()->LspXcIndex);
         }},
        {"the tree's last deleted",
         [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) {
             // On the last page of a listing this can be the page's own last LSP, in which case
             // the cursor points past the end of what is left.
             release(ctx.lsps.TreeFor(last.key).Last()->LspXcIndex);
         }},
        {"six of other ends added before it and three after",
         [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) {
             for (uint32_t others = 1; others <= 6; ++others) add(last.key, 0, others);
             for (uint32_t others = 1; others <= 3; ++others) add(last.key, 65535, others);
         }},
        {"those that share an end with it after it deleted",
         [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) { releaseAfter(last, true); }},
        {"those that share none after it deleted",
         [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) { releaseAfter(last, false); }},
        {"the page's last and the next three gained their segments",
         [&](const ConfigAnswer&, const TNQ_LSP_CB_S& last) {
             TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(last.LspXcIndex, ctx);
             // Starts at the page's last LSP itself and goes three further. Gaining segments
             // leaves the key as it is, so Next can be asked from an LSP that has just been
             // changed.
             for (int i = 0; i < 4 && lsp; ++i, lsp = ctx.lsps.TreeFor(last.key).Next(*lsp)) gain(*lsp);
         }},
        {"the page's first lost its segments and the five after its last lost theirs",
         [&](const ConfigAnswer& first, const TNQ_LSP_CB_S& last) {
             // The record was made a moment ago and nothing has changed since, so the LSP is
             // certain to be found. With one record a page it is the same LSP as the page's last.
             lose(*TNQ_GetLspCbByXcIndex(Word(first.records.front(), kXcIndexAt), ctx));
             TNQ_LSP_CB_S* lsp = ctx.lsps.TreeFor(last.key).Next(last);
             for (int i = 0; i < 5 && lsp; ++i, lsp = ctx.lsps.TreeFor(last.key).Next(*lsp)) lose(*lsp);
         }},
    };
    // One filter or more for each way of finding LSPs: none, by egress, by ingress, by both, by
    // IPv6 ends and by missing segments.
    const std::vector<std::vector<sim::Condition>> filters = {
        {},
        {{2, be32{kOtherEgress}}},
        {{1, be32{kIngressId}}},
        {{1, be32{kOtherIngress}}},
        {{2, be32{kEgressId}}},
        {{1, be32{kIngressId}}, {2, be32{kOtherEgress}}},
        {{66, be16{0x2200}}, {68, kIpv6EndsOf[1].ingress}},
        {{66, be16{0x2200}}, {69, kIpv6EndsOf[2].egress}},
        {{66, be16{0x2200}}, {68, kIpv6Ends.ingress}, {69, kIpv6Ends.egress}},
        {{16, be32{0xFFFFFFFF}}},
        {{25, be32{0xFFFFFFFF}}},
        {{16, be32{0xFFFFFFFF}}, {25, be32{0xFFFFFFFF}}},
        {{66, be16{0x2200}}, {25, be32{0xFFFFFFFF}}},
    };
    for (const auto& [name, change] : changes) {
        for (const auto& conditions : filters) {
            for (const uint32_t queryNum : {1u, 7u, 40u}) {
                const Atom query = LspQuery(conditions, queryNum);
                // Further in: a page some way along, as an operator has paged to it.
                ConfigAnswer first = AskWith(query, {});
                // At most the fourth page. A cursor well inside the listing has LSPs on both sides
                // of it, so that changes before and after it can both show.
                for (int page = 0; page < 3 && first.more; ++page) first = AskWith(query, first.cursor);
                // Without a record there is no last LSP to hand to the change.
                if (first.records.empty()) continue;
                const TNQ_LSP_CB_S* last = TNQ_GetLspCbByXcIndex(Word(first.records.back(), kXcIndexAt), ctx);
                ASSERT_NE(last, nullptr);
                // The change may release this very LSP, so `last` must not be read after the call.
                // What is needed later, the cursor, is in the answer, which is a copy of its own.
                change(first, *last);
                const ConfigAnswer next = AskWith(query, first.cursor);
                const uint32_t cursor = Word(first.cursor, 0);
                // The same cursor is asked again with the shortcuts switched off, over the store
                // as changed. The count goes back to 0 right after, as the next turn counts on it.
                ctx.lsps.typeCounts.lsps[static_cast<size_t>(LspTypeSlot::Other)] = 1;
                const ConfigAnswer forgotten = AskWith(query, first.cursor);
                ctx.lsps.typeCounts.lsps[static_cast<size_t>(LspTypeSlot::Other)] = 0;
                EXPECT_EQ(shown(next), shown(forgotten))
                    << name << ", filter " << &conditions - filters.data() << ", " << queryNum << " a page";
                // The comparison above sets two answers of the display against each other. Without
                // a filter there is a check that does not depend on it: the tree itself, walked by
                // position.
                if (!conditions.empty()) continue;
                std::vector<uint32_t> xcIndexes;
                for (const Payload& record : next.records) xcIndexes.push_back(Word(record, kXcIndexAt));
                EXPECT_EQ(xcIndexes, walked(cursor, queryNum)) << name << ", " << queryNum << " a page";
                // As in the paging test above, a full page promises more even when the tree ends
                // there.
                EXPECT_EQ(next.more, xcIndexes.size() == queryNum) << name;
            }
        }
    }
}

}  // namespace

// ---- Cross-connects ----

class XcDisplay : public TunnelLspDisplay {
protected:
    // A P2MP LSP named by the test's ingress and P2MP id.
    TNQ_LSP_CB_S& P2mpLsp(uint16_t tunnelId, uint16_t lspId = 1) {
        // Uses the default ends of the test keys, which is why Naming can name the same LSP with
        // the ids alone as arguments.
        TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, tunnelId, lspId));
        lsp.LsrRole = NodeRole::Bud;
        return lsp;
    }

    // The naming conditions of the in-segment, out-segment and leaf classes.
    static std::vector<sim::Condition> Naming(uint16_t tunnelId, uint16_t lspId = 1) {
        // The order is tunnel id, ingress, LSP id and P2MP id, and the last carries the test's
        // egress value. The base class of the cross-connects takes the P2MP id in field 5 instead,
        // which its own test shows.
        return {{1, be16{tunnelId}}, {2, be32{kIngressId}}, {3, be16{lspId}}, {4, be32{kEgressId}}};
    }
};

TEST_F(XcDisplay, XcBaseListsOnlyP2mpLspsAndMarksAFullPage) {
    AddLsp(P2pKeyOf(1));
    // Added as 7, 5, 6 and listed as 5, 6, 7. The P2P and the GMPLS LSP stand in the same tree and
    // must not appear.
    for (uint16_t id : {7, 5, 6}) P2mpLsp(id);
    AddLsp(LspKeyOf(LspKeyType::Gmpls, 1));
    const auto listed = [&](std::vector<sim::Condition> conditions, uint32_t queryNum) {
        // In this class the tunnel id comes first, so it is read at offset 0 and not at 8.
        return Paged(Atom::Query(CLASSID_DIMDYN_TNQXCBASEINFO, std::move(conditions), queryNum), 0);
    };
    EXPECT_EQ(listed({}, 2), std::pair(std::vector<size_t>{2, 1}, std::vector<uint16_t>{5, 6, 7}));
    EXPECT_EQ(listed({}, 3).first, (std::vector<size_t>{3, 0})) << "an LSP follows the full page";
    EXPECT_EQ(listed({}, 4).first, (std::vector<size_t>{3}));

    const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(CLASSID_DIMDYN_TNQXCBASEINFO, {}, 1));
    // Three LSPs at one a page give four pages, the last of them empty, since the LSP that follows
    // the third is not a P2MP one.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_THAT(pages[3].records, IsEmpty());
    // The cursor after the page with LSP 5 carries the key of LSP 6, the next to be shown: type 4,
    // tunnel id 6, LSP id 1, then the addresses.
    EXPECT_EQ(HexText(pages[0].cursor), HexText("0004 0006 0001 0000 09090909 01010101 01010101 00000000"));
}

TEST_F(XcDisplay, XcBaseFiltersByInterfaceAndNamesOneLspByFourConditions) {
    TNQ_LSP_CB_S& five = P2mpLsp(5);
    // Interface 31 is the in-interface of LSP 5 and the out-interface of LSP 6, so the two filters
    // with the same number must give different LSPs.
    AddInSeg(five, 31, 0x0A000001, 500);
    AddOutSeg(five, 41);
    TNQ_LSP_CB_S& six = P2mpLsp(6);
    AddOutSeg(six, 31);
    six.bandwidth.auiBwStart[7] = 0x700;
    six.P2mpOutSegCbCount = 1;
    const auto listed = [&](std::vector<sim::Condition> conditions, uint32_t queryNum = 100) {
        return Paged(Atom::Query(CLASSID_DIMDYN_TNQXCBASEINFO, std::move(conditions), queryNum), 0).second;
    };
    EXPECT_THAT(listed({{14, be32{31}}}), ElementsAre(5));
    EXPECT_THAT(listed({{15, be32{31}}}), ElementsAre(6));
    EXPECT_THAT(listed({{15, be32{31}}, {14, be32{31}}}), ElementsAre(5)) << "only the in-interface is tested";
    EXPECT_THAT(listed({{15, be16{31}}}), ElementsAre(5, 6)) << "only 4-byte values are filters";

    const std::vector<sim::Condition> naming{{1, be16{6}}, {2, be32{kIngressId}}, {3, be16{1}}, {5, be32{kEgressId}}};
    const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(CLASSID_DIMDYN_TNQXCBASEINFO, naming, 1));
    // The page is full at one record and still the only one: a query that names its LSP has
    // nothing to go on to.
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].records.size(), 1u);
    const Payload& record = pages[0].records[0];
    ASSERT_EQ(record.size(), 350u);
    EXPECT_EQ(HexText(Bytes(record).first(8)), HexText("0006 01010101 0001"));
    EXPECT_EQ(Word(record, 264), kEgressId);
    EXPECT_EQ(Word(record, 268), six.LspXcIndex);
    EXPECT_EQ(HexText(Bytes(record).subspan(288, 20)), HexText("00000000 00000000 00000005 00000000 00000001"));
    // The last four of the 350 bytes are the last of the eight bandwidth entries, so this also
    // pins down where the array ends.
    EXPECT_EQ(Word(record, 346), 0x700u);
    EXPECT_THAT(listed({{1, be16{6}}, {2, be32{kIngressId}}, {3, be16{1}}, {4, be32{kEgressId}}}), IsEmpty())
        << "field 4 names no part of this class's key";
}

TEST_F(XcDisplay, SegmentsOfOneLspComeInOneAnswer) {
    TNQ_LSP_CB_S& lsp = P2mpLsp(6);
    TNQ_IN_SEGMENT_CB_S& inSeg = AddInSeg(lsp, 7, 0x0A000001, 300);
    // Label 200 is added before 100 and shown after it, so the segments come in the order that the
    // LSP keeps them in and not in that of their making.
    for (uint32_t label : {200, 100}) AddOutSeg(lsp, 8, label);
    const auto records = [&](uint32_t classId, std::vector<sim::Condition> conditions) {
        // A query number of 1 is given on purpose. These classes do not page, and the two
        // out-segments below must come together in spite of it.
        return Records(Atom::Query(classId, std::move(conditions), 1));
    };
    const auto in = records(CLASSID_DIMDYN_TNQINSEGMENT, Naming(6));
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(HexText(in[0]), HexText("0006 01010101 0001 09090909 00000007 0000012c 00000001 " +
                                      HexText(Bytes(PayloadOf(be32{inSeg.InSegIndex}))) + " 0a000001 00000000"));
    const auto out = records(CLASSID_DIMDYN_TNQOUTSEGMENT, Naming(6));
    ASSERT_EQ(out.size(), 2u) << "all of them, whatever the query number";
    // The four naming parts take 12 bytes and the interface 4 more, so the label is at 16.
    EXPECT_EQ(Word(out[0], 16), 100u);
    EXPECT_EQ(HexText(Bytes(out[1]).subspan(12)),
              HexText("00000008 000000c8 0a000002 " + HexText(Bytes(PayloadOf(be32{lsp.outSegs.Last()->OutSegIndex}))) +
                      " 000005dc"));

    std::vector<sim::Condition> three = Naming(6);
    // The LSP is named by exactly four conditions. With the last one missing, or with a fifth one
    // below, the same LSP is not found.
    three.pop_back();
    EXPECT_THAT(records(CLASSID_DIMDYN_TNQINSEGMENT, three), IsEmpty());
    std::vector<sim::Condition> five = Naming(6);
    five.push_back({5, be32{0}});
    EXPECT_THAT(records(CLASSID_DIMDYN_TNQOUTSEGMENT, five), IsEmpty());
    EXPECT_THAT(records(CLASSID_DIMDYN_TNQINSEGMENT, Naming(7)), IsEmpty());
}

TEST_F(XcDisplay, LeavesShowTheirAge) {
    TNQ_LSP_CB_S& lsp = P2mpLsp(6);
    const auto now = static_cast<uint32_t>(ZOK_SystimeMs() / 1000);
    // 90061 seconds are 86400 + 3600 + 60 + 1: one day, one hour, one minute and one second, which
    // the record spells as 0001d01h01m01s.
    AddLeaf(lsp, NodeRole::Egress, 0x0B000001).LeafUpTime = now - 90061;
    AddLeaf(lsp, NodeRole::Egress, 0x0B000002).LeafUpTime = now;
    const auto leaves = [&](std::vector<sim::Condition> conditions) {
        return Records(Atom::Query(CLASSID_DIMDYN_TNQXCLEAF, std::move(conditions)));
    };
    const auto all = leaves(Naming(6));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(HexText(Bytes(all[0]).first(16)), HexText("0006 01010101 0001 09090909 0b000001"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all[0].data() + 16)), "0001d01h01m01s");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all[1].data() + 16)), "0000d00h00m00s");

    std::vector<sim::Condition> one = Naming(6);
    // A fifth condition, the leaf's address, narrows the answer to that leaf. Here it is allowed,
    // unlike in the segment classes.
    one.push_back({5, be32{0x0B000002}});
    ASSERT_EQ(leaves(one).size(), 1u);
    EXPECT_EQ(Word(leaves(one)[0], 12), 0x0B000002u);
    one.back() = {5, be32{0}};
    EXPECT_EQ(leaves(one).size(), 2u) << "a leaf address of 0 is all of them";
}

// ---- Basic LSP, interfaces and bound tunnels ----

TEST_F(TunnelLspDisplay, BasicLspShowsItsInLabelAndItsTunnelsReverseBindingSid) {
    TNQ_LSP_CB_S& lsp = AddLsp(MakeLspKey(LspKeyType::P2p, 6, 2, {kEgressId, kIngressId, kIngressId, 0}));
    AddInSeg(lsp, 7, 0x0A000001, 300);
    // The reverse binding SID belongs to the tunnel and not to the LSP. The two meet through
    // tunnel id 6 and their ends.
    AddTunnel(6).ReverseBindingSid = 0x4321;
    const auto basic = [&](std::vector<sim::Condition> conditions) {
        return Records(Atom::Query(CLASSID_DIMDYN_TNQBASICLSPINFO, std::move(conditions)));
    };
    const std::vector<sim::Condition> naming{
        {1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be16{6}}, {4, be16{2}}, {9, be32{1}}};
    const auto records = basic(naming);
    ASSERT_EQ(records.size(), 1u);
    // The record has 72 bytes: the in-label 300 (0x12c) at byte 48, its interface at 52 and the
    // tunnel's SID at 64.
    EXPECT_EQ(HexText(records[0]), HexText("00*48 0000012c 00000007 00*8 00004321 00000000"));

    EXPECT_THAT(basic({{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be16{6}}, {4, be16{3}}}), IsEmpty());
    EXPECT_THAT(basic({{1, be16{1}}, {2, be32{kEgressId}}, {3, be16{6}}, {4, be16{2}}}), IsEmpty())
        << "an address shorter than one is not read";
    EXPECT_THAT(basic({{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be16{7}}, {4, be16{1}}}), IsEmpty());
    TNQ_LSP_CB_S& bare = AddLsp(MakeLspKey(LspKeyType::P2p, 8, 1, {kEgressId, kIngressId, kIngressId, 0}));
    (void)bare;
    EXPECT_THAT(basic({{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be16{8}}, {4, be16{1}}}), IsEmpty())
        << "an LSP without in-segment";
}

TEST_F(TunnelLspDisplay, BasicSrTpLspShowsTheRemoteLabel) {
    TNQ_SRTP_REMOTE_LABEL_CB_S ipv6Label{};
    ipv6Label.RemoteLabel = 0x7001;
    ipv6Label.remote.isIpv6 = true;
    ipv6Label.remote.ipv6Ingress = kIpv6Ends.ingress;
    // Wider than 16 bits on purpose: cut to two bytes it would be 6, the id of the other label
    // below.
    ipv6Label.remote.tunnelId = 0x10006;
    ipv6Label.remote.tunnelType = 1;
    TNQ_SRTP_REMOTE_LABEL_CB_S zeroIngress{};
    zeroIngress.RemoteLabel = 0x7002;
    // Its ingress is left at zero. The second query finds it because a plain four-byte ingress
    // gives no remote ingress to compare with.
    zeroIngress.remote.tunnelId = 6;
    // Both labels live on this test's stack and are merely linked into the index, so they have to
    // be taken out again before the function ends.
    ctx.lsps.remoteLabelsByTunnel.Insert(ipv6Label);
    ctx.lsps.remoteLabelsByTunnel.Insert(zeroIngress);
    AddTunnel(9).ReverseBindingSid = 0x99;

    struct {
        be32 ipv4;
        Ipv6Addr ipv6;
        uint8_t isIpv6;
    } ingress{kIngressId, kIpv6Ends.ingress, 1};
    const auto basic = [&](std::vector<sim::Condition> conditions) {
        return Records(Atom::Query(CLASSID_DIMDYN_TNQBASICLSPINFO, std::move(conditions)));
    };
    // All three queries here carry 6 in field 8, and each is answered from the remote labels and
    // not from an LSP. Field 3 is the remote tunnel id, read in full as four bytes.
    auto records = basic({{1, ingress}, {3, be32{0x10006}}, {8, be32{6}}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(HexText(records[0]), HexText("00*48 00007001 00*20")) << "no tunnel of that name index";
    // Field 10 names a local tunnel by its index, here 9, and its reverse binding SID 0x99 fills
    // byte 64. The query before had no such field and shows zero there.
    records = basic({{1, be32{kIngressId}}, {3, be32{6}}, {8, be32{6}}, {10, be32{9}}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(HexText(records[0]), HexText("00*48 00007002 00*12 00000099 00000000"))
        << "a 4-byte ingress leaves the remote ingress zero";
    EXPECT_THAT(basic({{1, ingress}, {3, be32{7}}, {8, be32{6}}}), IsEmpty());
    ctx.lsps.remoteLabelsByTunnel.Erase(ipv6Label);
    ctx.lsps.remoteLabelsByTunnel.Erase(zeroIngress);
}

TEST_F(TunnelLspDisplay, InterfacesPageByIndexOrShowTheOneNamed) {
    // Made as 30, 10, 20. With two a page the first page holds 10 and 20, and its cursor is 0x1e,
    // the index 30 that comes next.
    for (uint32_t ifIndex : {30, 10, 20}) {
        TNQ_IF_CB_S& interface = Made(TNQ_CreateIfCb(ifIndex, ctx));
        // The index is part of the address, so a record that mixed up two interfaces would show:
        // interface 30 has 0a00001e.
        interface.IP4Addr = 0x0A000000 + ifIndex;
        interface.IfState = 1;
        interface.CrcCfgFlag = 1;
        interface.Power = 5;
        interface.Coefficient = 2;
    }
    const auto query = [](std::vector<sim::Condition> conditions, uint32_t queryNum) {
        return Atom::Query(CLASSID_DIMDYN_TETNQINTERFACE, std::move(conditions), queryNum);
    };
    const std::vector<ConfigAnswer> pages = config.Pages(query({}, 2));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(HexText(pages[0].cursor), HexText("0000001e"));
    ASSERT_EQ(pages[1].records.size(), 1u);
    EXPECT_EQ(HexText(pages[1].records[0]), HexText("00*64 0000001e 01 05 02 00 00000000 00000001 0a00001e"));
    // Three interfaces on a page of three end the listing at once. This class looks ahead, where
    // the LSP pages would add an empty page.
    EXPECT_EQ(config.Pages(query({}, 3)).size(), 1u);

    EXPECT_EQ(Records(query({{7, be32{20}}}, 1)).size(), 1u) << "one condition is the index, whatever its field";
    EXPECT_THAT(Records(query({{7, be32{21}}}, 1)), IsEmpty());
    // Both interfaces exist, yet two conditions name none: the lookup takes one condition and not
    // the first of several.
    EXPECT_THAT(Records(query({{1, be32{20}}, {1, be32{10}}}, 1)), IsEmpty());
}

TEST_F(TunnelLspDisplay, BoundInterfaceShowsItsWorkingLsp) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(6);
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::Gmpls, 6));
    tunnel.WorkingLspXcIndex = lsp.LspXcIndex;
    tunnel.GmplsBindIfIndex = 0x60;
    // The bound interface was set after the tunnel was made, so the test links it into this index
    // and takes it out again at the end.
    ctx.tunnels.byBindIf.Insert(tunnel);
    const auto query = [](uint32_t classId, std::vector<sim::Condition> conditions) {
        return Atom::Query(classId, std::move(conditions));
    };

    TNQ_GMPLS_LSP_INFO_S& gmpls = Made(lsp.GmplsLspInfo);
    gmpls.DataLinkOutIfIndex = 0x61;
    std::array<uint32_t, 2> srlgs{0x501, 0x502};
    // LspSrlgID refers to the local array and does not hold the numbers itself, which is why it is
    // emptied once the SRLG queries are done.
    gmpls.LspSrlgID = srlgs;
    AddOutSeg(lsp, 8, 300);
    auto records = Records(query(CLASSID_DIMDYN_TETNQOUTIFINFO, {{1, be32{0x60}}}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(HexText(Bytes(records[0]).first(12)), HexText("00000060 00000061 0000012c"));
    records = Records(query(CLASSID_DIMDYN_TELINKSRLGDYN, {{1, be32{0x60}}}));
    // One record for each SRLG of the LSP, each beginning with the bound interface 0x60.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(HexText(records[1]), HexText("00000060 00000502"));
    EXPECT_THAT(Records(query(CLASSID_DIMDYN_TELINKSRLGDYN, {{2, be32{0x60}}})), IsEmpty());
    gmpls.LspSrlgID = {};

    // A P2P LSP has no GMPLS data. The out-interface class still answers, with 0xFFFFFFFF for what
    // is missing, while the SRLG class has nothing to list.
    TNQ_LSP_CB_S& plain = AddLsp(P2pKeyOf(6));
    tunnel.WorkingLspXcIndex = plain.LspXcIndex;
    records = Records(query(CLASSID_DIMDYN_TETNQOUTIFINFO, {{1, be32{0x60}}}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(HexText(records[0]), HexText("00000060 ffffffff ffffffff 00"));
    EXPECT_THAT(Records(query(CLASSID_DIMDYN_TELINKSRLGDYN, {{1, be32{0x60}}})), IsEmpty());
    // 0x61 was the data link and not the bound interface, and the lookup goes by the bound one.
    EXPECT_THAT(Records(query(CLASSID_DIMDYN_TETNQOUTIFINFO, {{1, be32{0x61}}})), IsEmpty());
    ctx.tunnels.byBindIf.Erase(tunnel);
}

// ---- Local information and LSP statistics ----

TEST_F(TunnelLspDisplay, LocalInformationShowsTheComponentsOwnState) {
    ctx.self.LsrID = 0x0A0A0A0A;
    ctx.config.uiVerifyPeriod = 600;
    ctx.work.OverLoadState = 1;
    const auto records = Records(Atom::Query(CLASSID_DIMDYN_TETNQLOCALINFO));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 40u);
    EXPECT_EQ(Word(records[0], 0), ctx.self.TnqPid);
    EXPECT_EQ(Word(records[0], 4), ctx.self.TnqCid);
    // Read from byte 12 in words: the LSR id is the second, the overload state the fourth and the
    // verify period the seventh, 600 as 0x258.
    EXPECT_EQ(HexText(Bytes(records[0]).subspan(12)),
              HexText("00000000 0a0a0a0a 00000000 00000001 00000000 00000000 00000258"));
}

TEST_F(TunnelLspDisplay, StatisticsCountTheLspsThatAreUpPastTheIngress) {
    const auto up = [&](const TNQ_LSP_KEY_S& key, NodeRole role) -> TNQ_LSP_CB_S& {
        TNQ_LSP_CB_S& lsp = AddLsp(key, role);
        lsp.LspState = TNQ_LSP_UP;
        // The statistics come from counts kept beside the LSPs and not from a walk. The state is
        // set directly here, so the recount has to follow, or the LSP would be missing from the
        // numbers.
        TNQ_RecountLspForDisplays(lsp, ctx);
        return lsp;
    };
    // Of all these the first three alone reach the plain statistics: two transit LSPs and one
    // egress LSP, shown below as 2 and 1.
    up(P2pKeyOf(1), NodeRole::Transit);
    up(P2pKeyOf(2), NodeRole::Transit);
    up(P2pKeyOf(3), NodeRole::Egress);
    up(P2pKeyOf(4), NodeRole::Ingress);
    AddLsp(P2pKeyOf(5), NodeRole::Transit);
    up(LspKeyOf(LspKeyType::Gmpls, 6), NodeRole::Egress);
    up(LspKeyOf(LspKeyType::P2mp, 7), NodeRole::Transit);
    up(LspKeyOf(LspKeyType::Ipv6, 8), NodeRole::Egress);
    up(MakeBiStaticLspKey(9, SlspDirection::Forward), NodeRole::Transit);
    AddLsp(MakeBiStaticLspKey(9, SlspDirection::Backward), NodeRole::Transit);

    const auto statistics = [&](std::vector<sim::Condition> conditions, uint32_t queryNum = 1) {
        const auto records = Records(Atom::Query(CLASSID_DIMDYN_TUNNELSTATISTIC, std::move(conditions), queryNum));
        return records.empty() ? std::string() : HexText(records.at(0));
    };
    EXPECT_EQ(statistics({}), HexText("00*24 00000002 00000001 00*101"))
        << "no ingress, GMPLS, P2MP, down LSP or bidirectional LSP whose reverse is down";
    // With a condition the same 133-byte record fills other fields and leaves those of the plain
    // statistics at zero.
    EXPECT_EQ(statistics({{24, be32{1}}}), HexText("00*80 00000000 00000001 00000000 00000001 00*37"));
    EXPECT_EQ(statistics({{26, uint8_t{1}}}), HexText("00*100 01 00*28 00000001"));
    EXPECT_EQ(statistics({}, 0), "");

    TNQ_LSP_CB_S& backward = *ctx.lsps.byKey.Find(MakeBiStaticLspKey(9, SlspDirection::Backward));
    backward.LspState = TNQ_LSP_UP;
    // Bringing the backward direction up changes the forward one's standing as well: the transit
    // count goes from 2 to 4, not to 3.
    TNQ_RecountLspForDisplays(backward, ctx);
    EXPECT_EQ(statistics({}), HexText("00*24 00000004 00000001 00*101")) << "both directions now count";
    // Releasing needs no recount by the caller. The forward LSP is still up but has lost its
    // partner, so the count falls by two again.
    TNQ_ReleaseAllLspCb(backward, ctx);
    EXPECT_EQ(statistics({}), HexText("00*24 00000002 00000001 00*101")) << "nor the one whose reverse went";
}

// ---- TE tunnel and LSP information ----

TEST_F(TunnelLspDisplay, TeTunnelPagesCountTheTunnelsTheyVisit) {
    AddTunnel(1);
    AddTunnel(2, TNQ_TNNL_TYPE_P2MP);
    AddTunnel(3);
    AddTunnel(4);
    AddTunnel(5, TNQ_TNNL_TYPE_IPV6);
    const auto query = [](std::vector<sim::Condition> conditions, uint32_t queryNum = 100) {
        return Atom::Query(CLASSID_DIMDYN_TETUNNELINFO, std::move(conditions), queryNum);
    };
    // The P2MP tunnel's key type orders it after the point-to-point ones.
    const std::vector<ConfigAnswer> pages = config.Pages(query({}, 3));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].records.size(), 3u);
    EXPECT_EQ(HexText(pages[0].cursor), HexText("0004 0000 09090909 0002 0000 01010101 00*36"));
    EXPECT_THAT(pages[1].records, IsEmpty()) << "the P2MP tunnel counts but is not listed";

    // Field 9 asks for P2MP tunnels and field 16 for those of the IPv6 tree, which a query without
    // conditions leaves out.
    EXPECT_EQ(Paged(query({{9, be32{1}}}), 8).second, (std::vector<uint16_t>{2}));
    EXPECT_EQ(Paged(query({{9, be32{2}}}), 8).second, (std::vector<uint16_t>{}));
    EXPECT_EQ(Paged(query({{16, uint8_t{1}}}), 8).second, (std::vector<uint16_t>{5}));
    EXPECT_EQ(Paged(query({{15, uint8_t{2}}}), 8).second, (std::vector<uint16_t>{})) << "the IPv6 tree, no SRH";
    EXPECT_THAT(Records(query({{5, be32{1}}})), IsEmpty());
    EXPECT_EQ(Records(query({{5, be32{2}}})).size(), 3u);

    const auto p2mp = Records(query({{9, be32{1}}}));
    ASSERT_EQ(p2mp.size(), 1u);
    ASSERT_EQ(p2mp[0].size(), 78u);
    // A P2MP tunnel shows no egress: the word at byte 4 is zero, and its P2MP id is at byte 32.
    EXPECT_EQ(HexText(Bytes(p2mp[0]).first(36)),
              HexText("01010101 00000000 0002 0000 00000002 00000000 00000000 00000000 00000001 09090909"));
    const auto ipv6 = Records(query({{16, uint8_t{1}}}));
    ASSERT_EQ(ipv6.size(), 1u);
    EXPECT_EQ(HexText(Bytes(ipv6[0]).subspan(44, 16)), HexText(Bytes(kIpv6Ends.ingress)));
    EXPECT_EQ(HexText(Bytes(ipv6[0]).subspan(60, 16)), HexText(Bytes(kIpv6Ends.egress)));
    EXPECT_EQ(HexText(Bytes(ipv6[0]).subspan(76)), HexText("0001"));
}

TEST_F(TunnelLspDisplay, TeLspPagesListOneKindAndNameTheNextLsp) {
    AddLsp(P2pKeyOf(1)).LspState = TNQ_LSP_UP;
    AddLsp(P2pKeyOf(2));
    AddLsp(LspKeyOf(LspKeyType::P2mp, 3));
    AddLsp(LspKeyOf(LspKeyType::Gmpls, 4));
    AddLsp(MakeBiStaticLspKey(9, SlspDirection::Backward));
    AddLsp(MakeRingLspKey(1, 2, RingLspType::EastWorking));
    AddLsp(LspKeyOf(LspKeyType::Ipv6, 5));
    const auto query = [](std::vector<sim::Condition> conditions, uint32_t queryNum = 100) {
        return Atom::Query(CLASSID_DIMDYN_TELSPINFO, std::move(conditions), queryNum);
    };
    const auto listed = [&](std::vector<sim::Condition> conditions, uint32_t queryNum = 100) {
        std::vector<std::string> rows;
        for (const Payload& record : Records(query(std::move(conditions), queryNum))) {
            // A static LSP shows zeros for its tunnel and LSP id, so the last byte of the record
            // is added to the row: 2 for the static one, 0 for the others.
            rows.push_back(HexText(Bytes(record).subspan(8, 4)) + "/" + std::to_string(record[82]));
        }
        return rows;
    };
    EXPECT_THAT(listed({}, 1),
                ElementsAre(HexText("0001 0001") + "/0", HexText("0002 0001") + "/0", HexText("0000 0000") + "/2"))
        << "point-to-point and static LSPs, a page an LSP, without the ring";
    // Field 8 exchanges the point-to-point LSPs for the GMPLS ones. The static LSP is in both
    // lists.
    EXPECT_THAT(listed({{8, be32{1}}}), ElementsAre(HexText("0004 0001") + "/0", HexText("0000 0000") + "/2"));
    EXPECT_THAT(listed({{9, be32{1}}}), ElementsAre(HexText("0003 0001") + "/0"));
    EXPECT_THAT(listed({{9, be32{1}}, {1, be32{kIngressId}}}), IsEmpty());
    EXPECT_THAT(listed({{16, uint8_t{1}}}), ElementsAre(HexText("0005 0001") + "/0"));
    EXPECT_THAT(listed({{5, be32{3}}}), IsEmpty());

    const auto named = [&](bool gmpls) {
        std::vector<sim::Condition> conditions{{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be16{4}}, {4, be16{1}}};
        // Fields 1 to 4 name the LSP, but its type is part of the key too. Without field 8 a P2P
        // key is looked for, and there is none with tunnel id 4.
        if (gmpls) conditions.push_back({8, be32{1}});
        return listed(conditions);
    };
    EXPECT_THAT(named(true), ElementsAre(HexText("0004 0001") + "/0"));
    EXPECT_THAT(named(false), IsEmpty());

    const std::vector<ConfigAnswer> pages = config.Pages(query({}, 1));
    // Three pages with a record each and a fourth without any.
    ASSERT_EQ(pages.size(), 4u);
    // The cursor names LSP 2, the next one, and not LSP 1, which was just shown. 00010002 is LSP
    // id 1 followed by tunnel id 2.
    EXPECT_EQ(HexText(pages[0].cursor), HexText("0001 0000 09090909 00010002 01010101 01010101 00000000 00*40"));
    const auto first = pages[0].records.at(0);
    ASSERT_EQ(first.size(), 83u);
    EXPECT_EQ(HexText(Bytes(first).first(20)), HexText("01010101 09090909 0001 0001 00000000 00000001"));
}

// ---- TE LSPs ----

TEST_F(TunnelLspDisplay, LabelSummaryAlwaysShowsTheFirstLsps) {
    for (uint16_t id : {1, 2, 3}) {
        TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(id));
        // In-labels 101 to 103 and out-labels 201 to 203: each tells which LSP it belongs to.
        AddInSeg(lsp, 7, 0x0A000001, 100 + id);
        AddOutSeg(lsp, 8, 200 + id);
    }
    const auto summary = [&](uint32_t queryNum) {
        const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(CLASSID_DIMDYN_TESHWTELSPINF, {}, queryNum));
        EXPECT_EQ(pages.size(), 1u) << "never more";
        std::vector<uint32_t> inLabels;
        for (const Payload& record : pages.at(0).records) inLabels.push_back(Word(record, 4));
        return inLabels;
    };
    EXPECT_THAT(summary(2), ElementsAre(101, 102));
    // A query number of 0 still gives one LSP, where the tunnel and statistics classes give none.
    EXPECT_THAT(summary(0), ElementsAre(101));
    const auto records = Records(Atom::Query(CLASSID_DIMDYN_TESHWTELSPINF, {}, 1));
    EXPECT_EQ(HexText(records.at(0)), HexText("09090909 00000065 000000c9 00000007 00000008"));

    // With tunnel id 2 and LSP id 9 it sorts between the LSPs of tunnels 2 and 3. The summary
    // stops at it and does not reach label 103, although five were asked for.
    AddLsp(MakeLspKey(LspKeyType::P2p, 2, 9, {kEgressId, kIngressId, kIngressId, 0}));
    EXPECT_THAT(summary(5), ElementsAre(101, 102)) << "an LSP without segments ends the summary";
}

TEST_F(TunnelLspDisplay, SingleLspListingResumesAfterTheLastShown) {
    for (uint16_t id : {1, 2, 3}) AddLsp(P2pKeyOf(id)).Mtu = 1000 + id;
    AddLsp(LspKeyOf(LspKeyType::Ipv6, 4));
    const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(CLASSID_DIMDYN_TESHWLSPSINGL, {}, 3));
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].records.size(), 3u);
    // Here the cursor is the key of LSP 3, the last one shown, and the next page begins after it.
    // The TE LSP class does it the other way round and names the next LSP.
    EXPECT_EQ(HexText(pages[0].cursor), HexText("0001 0000 09090909 00010003 01010101 01010101 00000000"));
    EXPECT_THAT(pages[1].records, IsEmpty()) << "the IPv6 tree is not listed";
    EXPECT_EQ(Paged(Atom::Query(CLASSID_DIMDYN_TESHWLSPSINGL, {}, 2), 0).second, (std::vector<uint16_t>{1, 2, 3}));
    ASSERT_EQ(pages[0].records[2].size(), 137u);
    EXPECT_EQ(Word(pages[0].records[2], 38), 1003u);
}

TEST_F(TunnelLspDisplay, SingleLspIsFoundByKeyOrThroughItsTunnel) {
    // GMPLS type, tunnel id 5 and LSP id 2. The query cannot say the type, so the same numbers are
    // tried as more than one kind of key.
    TNQ_LSP_CB_S& gmpls = AddLsp(LspKeyOf(LspKeyType::Gmpls, 5, 2));
    AddOutSeg(gmpls, 8, 300);
    const auto single = [&](std::vector<sim::Condition> conditions) {
        return Records(Atom::Query(CLASSID_DIMDYN_TESHWLSPSINGL, std::move(conditions), 1));
    };
    const std::vector<sim::Condition> naming{{1, be16{5}}, {2, be16{2}}, {3, be32{kIngressId}}, {4, be32{kEgressId}}};
    auto records = single(naming);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Word(records[0], 21), gmpls.LspXcIndex) << "found as a GMPLS LSP at the second try";
    EXPECT_EQ(HexText(Bytes(records[0]).subspan(92, 8)), HexText("0a000002 00000008"));

    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(7);
    TNQ_LSP_CB_S& crLsp = AddLsp(MakeStaticCrLspKey(70), NodeRole::Ingress);
    // The static LSP's key has nothing in common with tunnel 7. The tunnel's primary index is the
    // one link between them.
    tunnel.PriLspXcIndex = crLsp.LspXcIndex;
    // Without field 2, the LSP id, the query names a tunnel, and the LSP shown is that tunnel's
    // primary one.
    records = single({{1, be16{7}}, {3, be32{kIngressId}}, {4, be32{kEgressId}}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Word(records[0], 21), crLsp.LspXcIndex);
    EXPECT_EQ(HexText(Bytes(records[0]).subspan(92, 8)), HexText("00000000 00000000")) << "no out-segment";

    tunnel.PriLspXcIndex = AddLsp(P2pKeyOf(8)).LspXcIndex;
    EXPECT_THAT(single({{1, be16{7}}, {3, be32{kIngressId}}, {4, be32{kEgressId}}}), IsEmpty())
        << "an RSVP primary LSP is not shown through its tunnel";
}

TEST_F(TunnelLspDisplay, RsvpFindsItsLspByKey) {
    TNQ_LSP_CB_S& p2p = AddLsp(P2pKeyOf(5, 2));
    p2p.Mtu = 1500;
    TNQ_LSP_CB_S& srh = AddLsp(LspKeyOf(LspKeyType::Srh, 6, 3));
    const auto rsvp = [&](std::vector<sim::Condition> conditions) {
        return Records(Atom::Query(CLASSID_DIMDYN_TESHWTELSP, std::move(conditions), 1));
    };
    EXPECT_THAT(rsvp({}), IsEmpty());
    // Given out of order and with an unknown field 40 at the end: the parts of the key are told by
    // their field ids and not by their places.
    auto records = rsvp({{2, be16{5}}, {3, be16{2}}, {4, be32{kEgressId}}, {1, be32{kIngressId}}, {40, be32{1}}});
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 82u);
    // Byte 20 holds 0x20, the 32 bits of an IPv4 address. The IPv6 record below has 128 in the
    // same place.
    EXPECT_EQ(HexText(Bytes(records[0]).first(32)),
              HexText("01010101 0005 0002 09090909 " + HexText(Bytes(PayloadOf(be32{p2p.LspXcIndex}))) +
                      " 09090909 00000020 000005dc 00000000"));

    // The 16-byte ends make it an IPv6 key, and the IPv4 ingress at byte 0 then stays zero.
    records = rsvp({{11, kIpv6Ends.ingress}, {12, kIpv6Ends.egress}, {2, be16{6}}, {3, be16{3}}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Word(records[0], 12), srh.LspXcIndex);
    EXPECT_EQ(Word(records[0], 20), 128u);
    EXPECT_EQ(Word(records[0], 0), 0u);
    EXPECT_EQ(HexText(Bytes(records[0]).subspan(48, 16)), HexText(Bytes(kIpv6Ends.ingress)));
    EXPECT_EQ(HexText(Bytes(records[0]).subspan(64, 16)), HexText(Bytes(kIpv6Ends.egress)));
}

// ---- Class-type map and working labels ----

TEST_F(TunnelLspDisplay, ClassTypeMapCountsTheLspsThatAreUpByCell) {
    const auto up = [&](const TNQ_LSP_KEY_S& key, NodeRole role, uint8_t bitmap, uint8_t priority) -> TNQ_LSP_CB_S& {
        TNQ_LSP_CB_S& lsp = AddLsp(key, role);
        lsp.LspState = TNQ_LSP_UP;
        lsp.bandwidth.ucBwBitmap = bitmap;
        lsp.bandwidth.ucLspHoldingPriority = priority;
        // The map is read from kept counts, so the recount comes after state, bitmap and priority
        // are all set. Before that it would count the LSP in the wrong cell or not at all.
        TNQ_RecountLspForDisplays(lsp, ctx);
        return lsp;
    };
    // Each bit of the bitmap is a class type. 0x09 has bits 0 and 3, so this one LSP counts in two
    // cells, 0/7 and 3/7.
    up(P2pKeyOf(1), NodeRole::Ingress, 0x09, 7);
    up(P2pKeyOf(2), NodeRole::Transit, 0x01, 7);
    up(P2pKeyOf(3), NodeRole::Egress, 0x00, 7);
    up(P2pKeyOf(4), NodeRole::Egress, 0x01, 8);
    TNQ_LSP_CB_S& down = AddLsp(P2pKeyOf(5), NodeRole::Egress);
    down.bandwidth.ucBwBitmap = 0x01;
    TNQ_RecountLspForDisplays(down, ctx);
    up(LspKeyOf(LspKeyType::Gmpls, 6), NodeRole::Transit, 0x01, 7);
    up(MakeStaticCrLspKey(70), NodeRole::Egress, 0x01, 0);
    up(MakeBiStaticLspKey(80, SlspDirection::Forward), NodeRole::Ingress, 0x01, 0);
    AddLsp(MakeBiStaticLspKey(80, SlspDirection::Backward), NodeRole::Egress);

    const auto records = Records(Atom::Query(CLASSID_DIMDYN_TECLASSMAPDYN));
    std::vector<std::string> cells;
    for (const Payload& record : records) {
        EXPECT_EQ(record.size(), 34u);
        cells.push_back(HexText(record));
    }
    // After class type and priority come two groups of four counts: all, ingress, transit, egress.
    // The first group is for the static LSP, which makes cell 0/0 show 1 0 0 1. The second is for
    // the P2P ones: cell 0/7 has LSPs 1 and 2 and shows 2 1 1 0. Cells without any LSP have no
    // record.
    EXPECT_THAT(cells,
                ElementsAre(HexText("00 00 00000001 00000000 00000000 00000001 00000000 00000000 00000000 00000000"),
                            HexText("00 07 00000000 00000000 00000000 00000000 00000002 00000001 00000001 00000000"),
                            HexText("03 07 00000000 00000000 00000000 00000000 00000001 00000001 00000000 00000000")))
        << "no priority past 7, LSP without class type, LSP down, GMPLS LSP or bidirectional LSP with its reverse down";
}

TEST_F(TunnelLspDisplay, WorkingLabelsOfATunnelNamedByItsForwardingId) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(6);
    tunnel.FTunnelId = 0x66;
    ctx.tunnels.byFtId.Insert(tunnel);
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(6));
    AddOutSeg(lsp, 8, 300);
    // Added second, yet its 200 (0xc8) is the label expected below: the first out-segment is the
    // first in the LSP's order.
    AddOutSeg(lsp, 8, 200);
    tunnel.WorkingLspXcIndex = lsp.LspXcIndex;
    const auto labels = [&](std::vector<sim::Condition> conditions) {
        return Records(Atom::Query(CLASSID_DIMDYN_LSPOUTLABEL, std::move(conditions)));
    };
    auto records = labels({{1, be32{0x66}}, {5, be32{3}}});
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 82u);
    EXPECT_EQ(HexText(Bytes(records[0]).first(27)),
              HexText("00000000 " + HexText(Bytes(PayloadOf(be32{lsp.LspXcIndex}))) +
                      " 01010101 09090909 00000001 0006 00 000000c8"))
        << "not SR-TE: the first out-segment's label";
    EXPECT_THAT(labels({{1, be32{6}}}), IsEmpty()) << "not by its name index";
    EXPECT_THAT(labels({}), IsEmpty());

    // The bit alone makes the display look for a label stack. There is none, and the out-segment's
    // label is not used in its place: everything from byte 22 on is zero.
    lsp.LspType |= TNQ_LSP_TYPE_SRTE;
    EXPECT_EQ(HexText(Bytes(labels({{1, be32{0x66}}, {5, be32{3}}}).at(0)).subspan(22)), HexText("00*60"))
        << "without a stack";
    TNQ_SRTE_STACK_CB_S& stack = NewStack();
    stack.LabelNum = 13;
    // Label and byte both follow from the place in the stack, so each entry that is shown can be
    // recognised.
    for (uint32_t i = 0; i < stack.labels.size(); ++i) stack.labels[i] = {1000 + i, static_cast<uint8_t>(i)};
    lsp.SrteLabeStack = &stack;
    records = labels({{1, be32{0x66}}, {5, be32{3}}});
    // The LSP lets go of the stack before the first ASSERT and before the stack is deleted below.
    lsp.SrteLabeStack = nullptr;
    ASSERT_EQ(records.size(), 1u);
    const Payload& record = records[0];
    EXPECT_EQ(record[22], 13) << "all of them are counted";
    EXPECT_EQ(Word(record, 23), 0u);
    EXPECT_EQ(HexText(Bytes(record).subspan(27, 10)), HexText("000003e8 00 000003e9 01"));
    // From byte 27 each entry takes five bytes, so the tenth is at 72: label 1009 (0x3f1), then
    // its byte 09. The eleventh comes with its byte 0a in front of label 1010 and ends the record
    // at byte 82. The last two of the thirteen do not fit.
    EXPECT_EQ(HexText(Bytes(record).subspan(72)), HexText("000003f1 09 0a 000003f2"));
    // The index is read from the stack, so it has to be given back before the stack is deleted.
    TNQ_FreeIndex(stack.LabelStackIndex, IndexType::OutSeg, ctx);
    TNQ_Delete(&stack);
    ctx.tunnels.byFtId.Erase(tunnel);
}

// ---- Egress, reverse, P2MP forwarding and data-link displays ----

TEST_F(TunnelLspDisplay, EgressViewOfRsvpLspsByTheirTunnel) {
    TNQ_LSP_CB_S& lsp =
        AddLsp(MakeLspKey(LspKeyType::P2p, 6, 3, {kEgressId, kIngressId, 0x02020202, 0}), NodeRole::Egress);
    lsp.LspState = TNQ_LSP_UP;
    AddInSeg(lsp, 7, 0x0A000001, 300);
    const auto egress = [&](std::vector<sim::Condition> conditions) {
        std::vector<std::string> rows;
        for (const Payload& record : Records(Atom::Query(CLASSID_DIMDYN_TNQEGRLSPINFO, std::move(conditions)))) {
            rows.push_back(HexText(record));
        }
        return rows;
    };
    // The word at byte 10 is 1 for a tunnel found and 2 for one that is not here. The label 300,
    // interface 7 and LSP id 3 end the record.
    EXPECT_THAT(egress({{2, be32{kIngressId}}, {3, be16{6}}}),
                ElementsAre(HexText("00000000 02020202 0006 00000001 00000000 0000012c 00000007 0003")));
    EXPECT_THAT(egress({{2, be32{kIngressId}}, {3, be16{9}}}),
                ElementsAre(HexText("00000000 00000000 0000 00000002 00000000 ffffffff ffffffff 0000")))
        << "a tunnel that is not here still has its record";
    EXPECT_THAT(egress({{2, be32{kIngressId}}, {2, be32{kIngressId}}, {3, be16{6}}}), IsEmpty())
        << "ingresses and tunnel ids that do not pair up";
    EXPECT_THAT(egress({}), IsEmpty());

    std::vector<sim::Condition> many;
    // None of these hundred values belongs to a tunnel. As a tunnel that is not found has its
    // record too, the number of records shows how many values were kept.
    for (int i = 0; i < 100; ++i) many.push_back({1, be32{static_cast<uint32_t>(1000 + i)}});
    EXPECT_EQ(egress(many).size(), 80u) << "no value past the 80th is kept";
}

// TEM names a reverse LSP's role 1 primary, 2 hot standby and 0 neither, and the forward LSP takes the role of its
// slot, a make-before-break slot too.
TEST_F(TunnelLspDisplay, ReverseLspsOfAnIngressLspOfItsRole) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(6);
    TNQ_LSP_CB_S& forward = AddLsp(P2pKeyOf(6), NodeRole::Ingress);
    tunnel.PriLspXcIndex = forward.LspXcIndex;
    const auto reverse = [&](uint32_t xcIndex) {
        std::vector<uint32_t> inIfs;
        for (const Payload& record : Records(Atom::Query(CLASSID_DIMDYN_TNQRVSLSPINIF, {{1, be32{xcIndex}}}))) {
            inIfs.push_back(Word(record, 4));
        }
        return inIfs;
    };
    EXPECT_THAT(reverse(forward.LspXcIndex), IsEmpty()) << "no reverse LSPs";

    // The reverse direction has its own tunnel id, 16, and its ends are those of the forward LSP
    // exchanged.
    const TNQ_LSP_KEY_S reverseKey = MakeLspKey(LspKeyType::P2p, 16, 1, {kIngressId, kEgressId, kEgressId, 0});
    AddInSeg(AddLsp(reverseKey, NodeRole::Egress), 41, 0x0A000009, 500);
    for (uint16_t lspId : {2, 3}) {
        TNQ_LSP_KEY_S key = reverseKey;
        key.lspId = lspId;
        // The in-interface is 40 plus the LSP id, so the answers 41, 42 and 43 name reverse LSPs
        // 1, 2 and 3.
        AddInSeg(AddLsp(key, NodeRole::Egress), 40U + lspId, 0x0A000009, 499U + lspId);
    }
    ReverseLspParameters parameters{MakeTunnelKey(TunnelKeyType::P2p, kIngressId, 16, kEgressId), 3, 1};
    // LSP 3 with role 0 stands first, so an entry taken by its place in place of its role would
    // give 43 for the primary.
    std::array<ReverseLspEntry, 3> entries{{{3, ReverseLspRole{0}}, {1, ReverseLspRole{1}}, {2, ReverseLspRole{2}}}};
    tunnel.ReverseLspInfo = &parameters;
    tunnel.ReverseLspKeyTbl = entries;
    EXPECT_THAT(reverse(forward.LspXcIndex), ElementsAre(41)) << "only the reverse LSP of the primary";
    tunnel.PriLspXcIndex = 0;
    tunnel.PriMbbLspXcIndex = forward.LspXcIndex;
    EXPECT_THAT(reverse(forward.LspXcIndex), ElementsAre(41)) << "the primary's make-before-break LSP";
    tunnel.PriMbbLspXcIndex = 0;
    tunnel.SecLspXcIndex = forward.LspXcIndex;
    EXPECT_THAT(reverse(forward.LspXcIndex), ElementsAre(42));
    // The table has three entries while the count says nine. The lookup must stop at the end of
    // the table.
    parameters.usReverseLspCount = 9;
    EXPECT_THAT(reverse(forward.LspXcIndex), ElementsAre(42)) << "a count past the table";
    tunnel.SecLspXcIndex = 0;
    EXPECT_THAT(reverse(forward.LspXcIndex), ElementsAre(43)) << "in neither slot";
    // Both refer to locals of this test, so they are cleared before the function ends.
    tunnel.ReverseLspInfo = nullptr;
    tunnel.ReverseLspKeyTbl = {};

    EXPECT_THAT(reverse(AddLsp(P2pKeyOf(7), NodeRole::Transit).LspXcIndex), IsEmpty());
}

TEST_F(TunnelLspDisplay, P2mpForwardingIdAndGmplsDataLink) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(6, TNQ_TNNL_TYPE_P2MP);
    tunnel.FTunnelId = 0x61;
    AddLsp(LspKeyOf(LspKeyType::P2mp, 6), NodeRole::Ingress);
    const auto ftIds =
        Records(Atom::Query(CLASSID_DIMDYN_P2MPTNQFTID, {{1, be32{kIngressId}}, {2, be16{6}}, {3, be32{kEgressId}}}));
    ASSERT_EQ(ftIds.size(), 1u);
    EXPECT_EQ(HexText(ftIds[0]), HexText("01010101 0006 09090909 00000061 00000001"));
    EXPECT_THAT(Records(Atom::Query(CLASSID_DIMDYN_P2MPTNQFTID, {{1, be32{kIngressId}}, {2, be16{7}}})), IsEmpty());

    TNQ_LSP_CB_S& gmpls = AddLsp(LspKeyOf(LspKeyType::Gmpls, 8, 2));
    const std::vector<sim::Condition> naming{{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be16{8}}, {4, be16{2}}};
    // With no valid link on the in side the record shows the out side's, 0x82.
    Made(gmpls.GmplsLspInfo).DataLinkInIfIndex = TNQ_INVALID_IFINDEX;
    gmpls.GmplsLspInfo->DataLinkOutIfIndex = 0x82;
    auto links = Records(Atom::Query(CLASSID_DIMDYN_TNQDATALINK, naming));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(HexText(links[0]), HexText("01010101 09090909 0008 0002 00000082"));
    links = Records(Atom::Query(CLASSID_DIMDYN_TNQDATALINK, {{3, be16{9}}}));
    ASSERT_EQ(links.size(), 1u);
    // As in the egress view, an LSP that does not exist still has a record, with 0xFFFFFFFF for
    // its link.
    EXPECT_EQ(Word(links[0], 12), 0xFFFFFFFFu);
}

// ---- Relay information ----

class RelayDisplay : public TunnelLspDisplay {
protected:
    static sim::Condition Text(uint8_t fieldId, std::string_view text) {
        sim::Condition condition{fieldId, uint8_t{0}};
        // The condition is made with one byte and then given the characters of the text, without a
        // closing zero: its length is the length of the OID.
        condition.value.assign(text.begin(), text.end());
        return condition;
    }

    // The conditions of one LSP group.
    static std::vector<sim::Condition> LspGroup(uint16_t tunnelId, uint16_t lspId, std::string_view oid,
                                                uint8_t useInputOid = 0) {
        // The place of each condition matters to a test below, which replaces the sixth, field 13,
        // by its index. Field 14 chooses whether the given OID is used as it stands for the first
        // row.
        return {{2, be32{kIngressId}}, {3, be32{kEgressId}}, {4, be16{tunnelId}},        {5, be16{lspId}},
                Text(12, oid),         {13, be32{3}},        {14, uint8_t{useInputOid}}, {7, uint8_t{1}}};
    }

    static std::vector<sim::Condition> Joined(std::vector<sim::Condition> a, const std::vector<sim::Condition>& b) {
        // Takes `a` by value and adds to the copy, so the groups keep the order in which they are
        // written. The order decides which group is served first.
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // A tunnel with an LSP of the given out-labels.
    TNQ_LSP_CB_S& TunnelWithLsp(uint16_t id, std::initializer_list<uint32_t> labels, uint8_t priLspFlag = 4) {
        TNQ_TUNNEL_CB_S& tunnel = AddTunnel(id);
        tunnel.PriLspFlag = priLspFlag;
        TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(id), NodeRole::Ingress);
        // One out-segment for each label, and the display gives each its own row, so the number of
        // labels is the number of rows to expect.
        for (uint32_t label : labels) AddOutSeg(lsp, 8, label);
        return lsp;
    }

    std::vector<std::string> Oids(std::vector<sim::Condition> conditions, uint32_t queryNum = 100) {
        std::vector<std::string> oids;
        for (const Payload& record :
             Records(Atom::Query(CLASSID_DIMDYN_TUNNELRELAYINFO, std::move(conditions), queryNum))) {
            EXPECT_EQ(record.size(), 142u);
            // The OID field has 32 bytes and may fill them all, without a zero. Copying 32
            // characters first and then cutting at the first zero handles both a short and a full
            // one.
            oids.push_back(std::string(reinterpret_cast<const char*>(record.data() + 37), 32).c_str());
        }
        return oids;
    }
};

TEST_F(RelayDisplay, LspRowsAreNumberedFromTheGivenOid) {
    TunnelWithLsp(6, {100, 200});
    TunnelWithLsp(7, {300});
    EXPECT_THAT(Oids(LspGroup(6, 1, "1.3.6.1.2")), ElementsAre("1.3.6.1.3", "1.3.6.1.3"));
    EXPECT_THAT(Oids(Joined(LspGroup(6, 1, "1.3.6.1.2"), LspGroup(7, 1, "1.3.6.1.5"))),
                ElementsAre("1.3.6.1.3", "1.3.6.1.3", "1.3.6.1.6"))
        << "two groups, in condition order";
    // The query number counts rows, but a group is not divided: the first group comes with both
    // its rows although one was asked for, and the second is not begun.
    EXPECT_THAT(Oids(Joined(LspGroup(6, 1, "1.3.6.1.2"), LspGroup(7, 1, "1.3.6.1.5")), 1),
                ElementsAre("1.3.6.1.3", "1.3.6.1.3"))
        << "the first group served is the last";
    EXPECT_THAT(Oids(LspGroup(6, 1, "12")), IsEmpty()) << "too short to number";
    EXPECT_THAT(Oids(LspGroup(6, 1, "1", 1)), ElementsAre("2", "3")) << "nothing before the last part, and no dot";
    EXPECT_THAT(Oids(LspGroup(6, 1, "1.3.x")), ElementsAre("1.3.2", "1.3.3")) << "no number: the rows count on";
    EXPECT_THAT(Oids(LspGroup(6, 1, "1234")), ElementsAre("12.2", "12.3")) << "no dot: the rows count on";
    // Forty characters, more than the field holds, so the OID is cut to fit.
    const std::string longOid(40, '7');
    const auto records = Oids(LspGroup(6, 1, longOid, 1));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].size(), 32u) << "no OID past 32 characters";

    std::vector<sim::Condition> typed = LspGroup(6, 1, "1.3.6.1.2");
    // The sixth condition of the group, with a value in field 13 that the display serves nothing
    // for.
    typed[5] = {13, be32{7}};
    EXPECT_THAT(Oids(typed), IsEmpty());
}

TEST_F(RelayDisplay, ProtectedLspAddsItsBypassMergePointAndBypassLsp) {
    TNQ_LSP_CB_S& lsp = TunnelWithLsp(6, {100});
    TNQ_TUNNEL_CB_S& bypassTunnel = AddTunnel(9);
    bypassTunnel.StId = 0x99;
    TNQ_LSP_CB_S& bypassLsp = AddLsp(P2pKeyOf(9), NodeRole::Ingress);
    TNQ_OUT_SEGMENT_CB_S& bypassOut = AddOutSeg(bypassLsp, 11, 900);
    bypassTunnel.FTunnelId = 0x77;
    ctx.tunnels.byFtId.Insert(bypassTunnel);
    // Two links lead to the bypass: its forwarding id finds the tunnel, and the tunnel's primary
    // index finds the LSP whose out-segment carries the traffic.
    bypassTunnel.PriLspXcIndex = bypassLsp.LspXcIndex;
    TNQ_FRR_OUT_SEG_S frr{.ByPassTnnlFtId = 0x77, .MpLabel = 0x2328};
    lsp.outSegs.First()->frr = &frr;
    // Looked up while everything is still linked and checked after it has been undone, so that a
    // failing check cannot leave the store with a pointer to `frr`.
    const bool found = TNQ_GetBypassTnlOutSegCbByFtid(0x77, ctx) == &bypassOut;
    const auto oids = Oids(LspGroup(6, 1, "1.3.6.1.1"));
    const auto records = Records(Atom::Query(CLASSID_DIMDYN_TUNNELRELAYINFO, LspGroup(6, 1, "1.3.6.1.1")));
    lsp.outSegs.First()->frr = nullptr;
    ctx.tunnels.byFtId.Erase(bypassTunnel);
    ASSERT_TRUE(found) << "the store finds a bypass by its tunnel's primary LSP";
    // Four rows for one label: the protected LSP, its bypass tunnel beside it under the same OID,
    // then the merge point one level below and the bypass LSP below that.
    EXPECT_THAT(oids, ElementsAre("1.3.6.1.2", "1.3.6.1.2", "1.3.6.1.2.1", "1.3.6.1.2.1.1"));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(Word(records[1], 16), 0x99u) << "the bypass tunnel's name index";
    EXPECT_EQ(Word(records[1], 69), 2u);
    EXPECT_EQ(Word(records[2], 25), 0x2328u) << "the merge point's label";
    EXPECT_EQ(Word(records[3], 25), 900u);
    EXPECT_EQ(Word(records[3], 29), 11u);
}

TEST_F(RelayDisplay, TunnelAndInLabelGroups) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(6);
    tunnel.FTunnelId = 0x61;
    // A tunnel group has 2 in field 13, where an LSP group has 3, and no LSP id. Its one row has
    // no label, which reads as 0xFFFFFFFF.
    const std::vector<sim::Condition> tunnelGroup{{2, be32{kIngressId}}, {3, be32{kEgressId}}, {4, be16{6}},
                                                  Text(12, "1.3.6"),     {13, be32{2}},        {6, be32{0}},
                                                  {7, uint8_t{0}}};
    const auto records = Records(Atom::Query(CLASSID_DIMDYN_TUNNELRELAYINFO, tunnelGroup));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Word(records[0], 69), 13u) << "not active";
    EXPECT_EQ(Word(records[0], 138), 0x61u);
    EXPECT_EQ(Word(records[0], 25), 0xFFFFFFFFu);

    // The transit LSP passes traffic on and has an out-segment to show. The egress LSP below has
    // an in-label alone, and asking by that label gives no row.
    TNQ_LSP_CB_S& transit = AddLsp(P2pKeyOf(7), NodeRole::Transit);
    AddInSeg(transit, 7, 0x0A000001, 500);
    AddOutSeg(transit, 8, 600);
    TNQ_LSP_CB_S& egress = AddLsp(P2pKeyOf(8), NodeRole::Egress);
    AddInSeg(egress, 7, 0x0A000001, 501);
    const auto inLabel = [&](uint32_t label, uint8_t useInputOid = 0) {
        return Oids({{8, be32{label}}, Text(12, "1.3"), {14, uint8_t{useInputOid}}});
    };
    // The row's number is added to the given OID as a new part here, where an LSP group replaces
    // the last part. With field 14 set the OID comes back unchanged.
    EXPECT_THAT(inLabel(500), ElementsAre("1.3.1"));
    EXPECT_THAT(inLabel(500, 1), ElementsAre("1.3"));
    EXPECT_THAT(inLabel(501), IsEmpty());
    EXPECT_THAT(inLabel(3), IsEmpty());
    EXPECT_THAT(Oids({{8, be32{500}}, {8, be32{501}}, Text(12, "1.3"), {14, uint8_t{0}}}), IsEmpty())
        << "the OID of the second group is not given: no group is served from what is missing";
}
