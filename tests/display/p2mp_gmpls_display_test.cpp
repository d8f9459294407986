// The P2MP and GMPLS displays, as the operator pages through them, over blocks in the store.
#include <set>

#include "display/display.h"
#include "store/counters.h"
#include "store/gmpls.h"
#include "tests/store/lsp_store_test.h"
#include "tnq/wire/display_classes.h"

namespace {

using sim::Atom;
using testing::ElementsAre;
using testing::IsEmpty;

uint32_t Word(const sim::Payload& record, size_t offset) { return Load<be32>(record, offset); }

// Eight digits with leading zeros, so that a value known only at run time fits between the fixed
// bytes of an expected record.
std::string ToHex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", value);
    return text;
}

// Builds its blocks in the store and reads the listings by byte offset. The records are packed: in
// a GMPLS record the role is a single byte at 30, so the words after it stand at odd offsets, as
// the in-label at 39.
class P2mpGmplsDisplay : public LspStoreTest {
protected:
    // As LSP control sets it, with the numbers of GMPLS LSPs that are up.
    void SetState(TNQ_LSP_CB_S& lsp, LspStatus state) {
        // The exchange stores the new state before the call and hands over the old one, so the
        // function can see both. Writing LspState directly would leave the counts of GMPLS LSPs
        // that are up unchanged.
        TNQ_FollowGmplsLspState(lsp, std::exchange(lsp.LspState, state), ctx);
    }

    // Derived values tell the fields apart: the out-label is the in-label plus 1000 and the
    // outgoing data link is the incoming one plus 1. An LSP made with 100 and 31 thus has labels
    // 100 and 1100 and links 31 and 32, and it starts as up.
    TNQ_LSP_CB_S& GmplsLsp(uint16_t tunnelId, NodeRole role, uint32_t inLabel, uint32_t dataLink) {
        TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::Gmpls, tunnelId), role);
        SetState(lsp, TNQ_LSP_UP);
        AddInSeg(lsp, 7, 0x0A000001, inLabel);
        AddOutSeg(lsp, 8, inLabel + 1000);
        Made(lsp.GmplsLspInfo).DataLinkInIfIndex = dataLink;
        lsp.GmplsLspInfo->DataLinkOutIfIndex = dataLink + 1;
        return lsp;
    }

    // The records of every page, and how many each page had.
    std::pair<std::vector<sim::Payload>, std::vector<size_t>> Listing(const Atom& query) {
        std::pair<std::vector<sim::Payload>, std::vector<size_t>> listing;
        for (const sim::ConfigAnswer& page : config.Pages(query)) {
            listing.first.insert(listing.first.end(), page.records.begin(), page.records.end());
            listing.second.push_back(page.records.size());
        }
        return listing;
    }

    std::vector<uint32_t> InLabelsOf(const Atom& query) {
        std::vector<uint32_t> labels;
        for (const sim::Payload& record : Listing(query).first) labels.push_back(Word(record, 39));
        return labels;
    }
};

// ---- GMPLS LSPs ----

TEST_F(P2mpGmplsDisplay, GmplsListPagesOverTheLspsThatAreUp) {
    const uint32_t xcIndex = GmplsLsp(1, NodeRole::Ingress, 100, 31).LspXcIndex;
    AddLsp(P2pKeyOf(2)).LspState = TNQ_LSP_UP;  // counts as a position only
    GmplsLsp(3, NodeRole::Transit, 300, 31);
    // With this one down and the P2P one passed over, tunnels 1, 3 and 5 are left, which make
    // pages of two and one.
    SetState(GmplsLsp(4, NodeRole::Transit, 400, 41), TNQ_LSP_DOWN);
    GmplsLsp(5, NodeRole::Egress, 500, 41);

    const auto [records, pages] = Listing(Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, {}, 2));
    EXPECT_THAT(pages, ElementsAre(2, 1));
    ASSERT_EQ(records.size(), 3u);
    const sim::Payload& first = records[0];
    ASSERT_EQ(first.size(), 255u);
    // The ones at 31 stand for the missing tunnel. After them 0x64 is in-label 100, 0x1f data link
    // 31, 0x44c out-label 1100 and 0x20 data link 32.
    EXPECT_EQ(HexText(Bytes(first).first(59)),
              HexText("00000000 01010101 09090909 0001 0001 00000000 " + ToHex(xcIndex) +
                      " 09090909 0000 01 ffffffff 00000007 00000064 0000001f 00000008 0000044c 00000020"));
    // Bytes 59 to 62 are in neither comparison; 63 + 192 = 255 reaches the end of the record.
    EXPECT_EQ(HexText(Bytes(first).subspan(63)), HexText("00*192"));

    // A page filled by the last LSP still has a cursor, and the one after it is empty.
    EXPECT_THAT(Listing(Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, {}, 3)).second, ElementsAre(3, 0));
    EXPECT_THAT(Listing(Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, {}, 1)).second, ElementsAre(1, 1, 1, 0));
}

TEST_F(P2mpGmplsDisplay, GmplsListFiltersByRoleLabelAndDataLink) {
    GmplsLsp(1, NodeRole::Ingress, 100, 31);
    GmplsLsp(3, NodeRole::Transit, 300, 31);
    GmplsLsp(5, NodeRole::Transit, 500, 41);
    const auto query = [](std::vector<sim::Condition> conditions) {
        return Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, std::move(conditions), 1);
    };
    EXPECT_THAT(InLabelsOf(query({{10, uint8_t{2}}})), ElementsAre(300, 500));
    EXPECT_THAT(InLabelsOf(query({{13, be32{300}}})), ElementsAre(300));
    EXPECT_THAT(InLabelsOf(query({{13, be32{0}}})), IsEmpty()) << "in-label 0 is a filter too";
    EXPECT_THAT(InLabelsOf(query({{14, be32{31}}})), ElementsAre(100, 300));
    // 42 is the outgoing link of the LSP that was made with 41.
    EXPECT_THAT(InLabelsOf(query({{17, be32{42}}})), ElementsAre(500));
    EXPECT_THAT(InLabelsOf(query({{16, be32{1100}}, {10, uint8_t{1}}})), ElementsAre(100));
    // For the data links 0 means no filter, unlike for the in-label above.
    EXPECT_THAT(InLabelsOf(query({{14, be32{0}}, {17, be32{0}}})), ElementsAre(100, 300, 500));
    EXPECT_THAT(InLabelsOf(query({{11, be32{1}}})), IsEmpty());
}

// A page examines a bounded number of LSPs past its cursor: one that a filter leaves short ends there with its
// cursor, even with no record, and the listing shows the same records in the same order.
TEST_F(P2mpGmplsDisplay, AGmplsPageEndsAfterSoManyLspsExamined) {
    constexpr uint32_t kBound = TNQ_GMPLS_LSPS_EXAMINED_PER_PAGE;
    // The tunnel id has 16 bits, so the bound may be at most 32717 for this sum to fit: 2 * 32717
    // + 100 = 65534. A larger one would wrap and repeat keys.
    constexpr uint16_t kLsps = 2 * kBound + 100;
    // Each of the first two stretches of kBound LSPs has two matches, one of them at its very last
    // position, so a stretch that ended one too early would change the page sizes.
    const std::set<uint32_t> shown{kBound / 2, kBound, kBound + kBound / 2, 2 * kBound};
    for (uint16_t id = 1; id <= kLsps; ++id) {
        const uint32_t dataLink = shown.contains(id) ? 31 : id == kLsps ? 51 : 41;
        GmplsLsp(id, NodeRole::Transit, id, dataLink);
    }
    const auto query = [](uint32_t dataLink, uint32_t queryNum) {
        return Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, {{14, be32{dataLink}}}, queryNum);
    };
    // Two pages examine kBound LSPs each and find two. The third examines the remaining 100 and
    // finds none.
    EXPECT_THAT(Listing(query(31, 100)).second, ElementsAre(2, 2, 0));
    EXPECT_THAT(InLabelsOf(query(31, 100)), testing::ElementsAreArray(shown));
    EXPECT_THAT(Listing(query(31, 1)).second, ElementsAre(1, 1, 1, 1, 0)) << "a page that fills ends as before";
    // The one match is the last LSP of all, so a reader has to go on past two empty pages to reach
    // it.
    EXPECT_THAT(Listing(query(51, 100)).second, ElementsAre(0, 0, 1));
    EXPECT_THAT(InLabelsOf(query(51, 100)), ElementsAre(kLsps));

    const std::vector<sim::ConfigAnswer> pages = config.Pages(query(51, 100));
    ASSERT_EQ(pages.size(), 3u);
    for (uint32_t n = 0; n < 2; ++n) {
        EXPECT_TRUE(pages[n].more) << n;
        EXPECT_EQ(HexText(pages[n].cursor), HexText(ToHex((n + 1) * kBound))) << "the position of the last examined";
    }
    EXPECT_FALSE(pages[2].more);
}

// The cursor is a position in the whole tree: an LSP that joined before it since the page before shifts the next
// page back by one, and those that left shift it on, as a walk from the tree's first LSP would.
TEST_F(P2mpGmplsDisplay, AGmplsPageAfterChangesBeginsAtItsCursorsPosition) {
    for (uint16_t id = 1; id <= 6; ++id) GmplsLsp(id, NodeRole::Transit, 100 * id, 31);
    const Atom query = Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO, {}, 2);
    const auto page = [&](uint32_t cursor) {
        sim::ConfigRequest request{ENUM_MSG_APPCFGI_QUERY_REQ, {query}};
        request.cursor = sim::PayloadOf(be32{cursor});
        const sim::ConfigAnswer answer = config.Ask(request).value();
        std::vector<uint32_t> labels;
        for (const sim::Payload& record : answer.records) labels.push_back(Word(record, 39));
        return labels;
    };
    // Each page goes on from where the one before ended.
    ASSERT_THAT(page(0), ElementsAre(100, 200));
    // A P2P key sorts before the GMPLS ones, so this LSP takes position 1 and label 100 moves to
    // position 2. The page after position 2 therefore shows 200 again.
    TNQ_LSP_CB_S& before = AddLsp(P2pKeyOf(9));
    EXPECT_THAT(page(2), ElementsAre(200, 300)) << "one joined before the cursor";
    TNQ_ReleaseAllLspCb(before, ctx);
    TNQ_ReleaseAllLspCb(*TNQ_GetLspCbByKey(LspKeyOf(LspKeyType::Gmpls, 1), ctx), ctx);
    // Labels 200 to 600 now hold positions 1 to 5, so 600 alone comes after position 4.
    EXPECT_THAT(page(4), ElementsAre(600)) << "two left before it";
    EXPECT_THAT(page(5), IsEmpty());
}

TEST_F(P2mpGmplsDisplay, GmplsListShowsItsTunnelAndMarksWhatIsMissing) {
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::Gmpls, 6), NodeRole::Egress);
    lsp.LspState = TNQ_LSP_UP;
    // The LSP now has no tunnel, no segments and no GMPLS information. The word at 16 is then 0,
    // while the seven words from 31 are filled with ones.
    TNQ_GMPLS_DeleteGmplsLspInfo(lsp, ctx);
    auto records = Listing(Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO)).first;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(HexText(Bytes(records[0]).subspan(16, 4)), HexText("00000000"));
    EXPECT_EQ(HexText(Bytes(records[0]).subspan(31, 28)), HexText("ff*28"));

    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(6, TNQ_TNNL_TYPE_GMPLS);
    ASSERT_EQ(tunnel.TunnelKey.type, TunnelKeyType::P2p) << "the store's helper makes P2P keys";
    // The key's type decides which tree TreeOf returns, so the tunnel leaves its tree before the
    // type changes and joins the other one afterwards. With the type changed first, the erase
    // would go to a tree that does not hold it.
    ctx.tunnels.TreeOf(tunnel.TunnelKey).Erase(tunnel);
    tunnel.TunnelKey.type = TunnelKeyType::Gmpls;
    ctx.tunnels.TreeOf(tunnel.TunnelKey).Insert(tunnel);
    tunnel.GmplsBindIfIndex = 0x28;
    records = Listing(Atom::Query(CLASSID_DIMDYN_GMPLSLSPINFO)).first;
    EXPECT_EQ(Word(records[0], 16), 6u);
    EXPECT_EQ(Word(records[0], 31), 0x28u);
    // The same steps backwards, so that the tunnel ends the test under the key that AddTunnel gave
    // it.
    ctx.tunnels.TreeOf(tunnel.TunnelKey).Erase(tunnel);
    tunnel.TunnelKey.type = TunnelKeyType::P2p;
    ctx.tunnels.TreeOf(tunnel.TunnelKey).Insert(tunnel);
}

TEST_F(P2mpGmplsDisplay, GmplsStatisticsCountTheLspsThatAreUpByRole) {
    const auto statistics = [&] { return HexText(Listing(Atom::Query(CLASSID_DIMDYN_GMPLSLSPSTATIC)).first.at(0)); };
    EXPECT_EQ(statistics(), HexText("00*16"));
    GmplsLsp(1, NodeRole::Ingress, 100, 31);
    GmplsLsp(3, NodeRole::Transit, 300, 31);
    GmplsLsp(4, NodeRole::Transit, 400, 31);
    GmplsLsp(5, NodeRole::Egress, 500, 41);
    // Counted when it was made and taken off again here, so it does not show in the numbers below.
    SetState(GmplsLsp(7, NodeRole::Egress, 700, 41), TNQ_LSP_DOWN);
    AddLsp(P2pKeyOf(2)).LspState = TNQ_LSP_UP;
    // The words are the total and then ingress, transit and egress: 4 = 1 + 2 + 1.
    EXPECT_EQ(statistics(), HexText("00000004 00000001 00000002 00000001"));
}

// ---- P2MP ----

TEST_F(P2mpGmplsDisplay, P2mpTunnelIsFoundOnlyByAllThreeNames) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(6, TNQ_TNNL_TYPE_P2MP);
    tunnel.FTunnelId = 0x41;
    tunnel.PriLspXcIndex = tunnel.WorkingLspXcIndex = 0x21;
    tunnel.TnnlMtu = 1500;
    const auto query = [](std::vector<sim::Condition> conditions) {
        return Atom::Query(CLASSID_DIMDYN_P2MPTNQTNL, std::move(conditions));
    };
    // Conditions 1, 2 and 17 name the ingress, the tunnel id and the egress. The queries after
    // this one leave out the egress, change the ingress and change the id, and none of them finds
    // the tunnel.
    const auto records =
        Listing(query({{1, be32{kIngressId}}, {2, be16{6}}, {17, be32{kEgressId}}, {9, be32{1}}})).first;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(HexText(records[0]), HexText("01010101 0006 00000000 01 00000000 00000006 00000041 00000021 00000000"
                                           " 00000021 00000000 000005dc 00000000 00000000 0004 00000000 09090909"));
    EXPECT_THAT(Listing(query({{1, be32{kIngressId}}, {2, be16{6}}})).first, IsEmpty());
    EXPECT_THAT(Listing(query({{1, be32{0}}, {2, be16{6}}, {17, be32{kEgressId}}})).first, IsEmpty());
    EXPECT_THAT(Listing(query({{1, be32{kIngressId}}, {2, be16{7}}, {17, be32{kEgressId}}})).first, IsEmpty());
}

TEST_F(P2mpGmplsDisplay, P2mpLspsOfATunnelComeTogetherInKeyOrder) {
    // Added in reverse to show the sorting. The bandwidth carries the LSP's own id, which is read
    // back at offset 79.
    for (uint16_t lspId : {2, 1}) AddLsp(LspKeyOf(LspKeyType::P2mp, 6, lspId)).bandwidth.auiBwStart[7] = lspId;
    AddLsp(LspKeyOf(LspKeyType::P2mp, 7, 1));
    AddLsp(LspKeyOf(LspKeyType::P2p, 6, 1));
    const auto records =
        Listing(Atom::Query(CLASSID_DIMDYN_P2MPTNQLSP, {{1, be32{kIngressId}}, {2, be32{kEgressId}}, {3, be16{6}}}, 1));
    // The query asks for one record a page, yet both LSPs of the tunnel come in a single page.
    ASSERT_THAT(records.second, ElementsAre(2));
    EXPECT_EQ(Load<be16>(records.first[0], 10), 1);
    EXPECT_EQ(Word(records.first[0], 79), 1u);
    EXPECT_EQ(Load<be16>(records.first[1], 10), 2);
    EXPECT_EQ(Word(records.first[1], 0), kIngressId);
    EXPECT_EQ(Word(records.first[1], 4), kEgressId);
}

TEST_F(P2mpGmplsDisplay, P2mpBranchesPageByTheirKeys) {
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, 6));
    for (uint32_t label : {500, 100, 400, 200, 300}) AddOutSeg(lsp, 8, label);
    TNQ_TUNNEL_CB_S& bypass = AddTunnel(9);
    bypass.FTunnelId = 0x77;
    bypass.WorkingLspXcIndex = 0x55;
    // The fast reroute data names its bypass by this id, 0x77, so the tunnel has to be in this
    // index to be found. The entry is made by hand and taken out by hand at the end.
    ctx.tunnels.byFtId.Insert(bypass);
    TNQ_OUT_SEGMENT_CB_S& protectedSeg = *lsp.outSegs.Find({200, 8, 0x0A000002});
    TNQ_FRR_OUT_SEG_S frr{.FRROutSegIndex = 0x32,
                          .MainOutSegIndex = protectedSeg.OutSegIndex,
                          .ByPassTnnlFtId = 0x77,
                          .MpLabel = 0x2328,
                          .FrrSwitched = true};
    protectedSeg.frr = &frr;

    const Atom query = Atom::Query(CLASSID_DIMDYN_P2MPTNQOUTSEG, {{14, be32{lsp.LspXcIndex}}}, 2);
    const std::vector<sim::ConfigAnswer> pages = config.Pages(query);
    ASSERT_EQ(pages.size(), 3u);
    std::vector<size_t> perPage;
    std::vector<uint32_t> labels;
    for (const auto& page : pages) {
        perPage.push_back(page.records.size());
        for (const auto& record : page.records) labels.push_back(Word(record, 14));
    }
    EXPECT_THAT(perPage, ElementsAre(2, 2, 1));
    EXPECT_THAT(labels, ElementsAre(100, 200, 300, 400, 500));
    // The cursor names the branch to show next, not the last one shown: 0x12c is 300, the first
    // label of the second page.
    EXPECT_EQ(HexText(pages[0].cursor),
              HexText("00*8 " + ToHex(lsp.LspXcIndex) + " 00000000 0000012c 00000008 0a000002"));
    EXPECT_TRUE(pages[1].more);
    EXPECT_FALSE(pages[2].more);

    const sim::Payload& withFrr = pages[0].records[1];
    // The first four words come from the fast reroute data. Working LSP 0x55, ingress, tunnel id 9
    // and egress are those of the bypass tunnel, and the last word is the switched flag.
    EXPECT_EQ(HexText(Bytes(withFrr).subspan(31, 38)),
              HexText("00000032 " + ToHex(protectedSeg.OutSegIndex) +
                      " 00000077 00002328 00000055 01010101 0009 09090909 00000000 00000001"));
    // Label 300 has no fast reroute, so the same 38 bytes are zero.
    EXPECT_EQ(HexText(Bytes(pages[1].records[0]).subspan(31, 38)), HexText("00*38"));

    EXPECT_THAT(Listing(Atom::Query(CLASSID_DIMDYN_P2MPTNQOUTSEG, {{14, be32{0x999}}})).first, IsEmpty());

    // A query number of 0 still moves on: each page shows one branch and names the next.
    const auto [all, sizes] = Listing(Atom::Query(CLASSID_DIMDYN_P2MPTNQOUTSEG, {{14, be32{lsp.LspXcIndex}}}, 0));
    EXPECT_THAT(sizes, ElementsAre(1, 1, 1, 1, 1));
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(Word(all[4], 14), 500u);
    // The fast reroute data is a local of this test, so the segment lets go of it before the test
    // ends.
    protectedSeg.frr = nullptr;
    ctx.tunnels.byFtId.Erase(bypass);
}

}  // namespace
