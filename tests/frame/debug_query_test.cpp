// Debug queries, as the operator sends them, over blocks that the test puts into the store.
#include "tests/support/component_test.h"
#include "tnq/wire/diagnostics.h"
#include "zok/qorda.h"

namespace {

using namespace testing;

// Names lsps[1] of the fixture, the LSP with id 2, which is also the one that holds both incoming
// segments.
const diag::LspParameters kSecondLsp{{.DestAddr = 2, .TunnelId = 5, .SrcAddr = 1}, 2};

class DebugQuery : public ComponentTest {
protected:
    // The LSPs differ in their LSP id alone, 1 to 3, and the segments have labels 16 and 17. Each
    // key is set before the block goes into the store that orders by it.
    DebugQuery() {
        for (uint16_t id = 1; TNQ_LSP_CB_S & lsp : lsps) {
            lsp.key = MakeLspKey(LspKeyType::P2p, 5, id++, {2, 1, 1});
            ctx.lsps.byKey.Insert(lsp);
        }
        for (uint32_t label = 16; TNQ_IN_SEGMENT_CB_S & inSeg : inSegs) {
            inSeg.key.InLabel = label++;
            lsps[1].inSegs.Insert(inSeg);
        }
    }

    void TearDown() override {
        // The blocks belong to the fixture, not to the store, so they are taken out while they
        // still exist and before the base class tears down the rest.
        while (ctx.lsps.byKey.PopFirst()) {
        }
        ComponentTest::TearDown();
    }

    // Without parameters the query walks over all blocks of a kind; Named adds the parameters that
    // pick out one.
    static sim::Atom All(diag::StructId id, uint32_t pageSize = 100) {
        return sim::Atom::Query(QORDA_CLASS_STRUCT, {{QORDA_FIELD_STRUCT_ID, be32{id}}}, pageSize);
    }

    static sim::Atom Named(diag::StructId id, const auto& parameters, uint32_t pageSize = 100) {
        sim::Atom query = All(id, pageSize);
        // Added last, since ACutQueryShowsNothing shortens the last condition and expects it to be
        // this one.
        query.conditions.emplace_back(QORDA_FIELD_PARAMETERS, parameters);
        return query;
    }

    // The objects of all pages, put together from their pieces.
    std::vector<sim::Payload> Objects(const sim::Atom& query) {
        std::vector<sim::Payload> objects;
        for (const auto& page : config.Pages(query)) {
            for (const sim::Payload& record : page.records) {
                // A piece with offset 0 begins an object, and the others continue the latest one,
                // also across a page boundary. The first record of a walk must therefore have
                // offset 0, or there would be no object to append to.
                if (Load<QORDA_DUMP_HEAD_S>(record).offset == 0) objects.emplace_back();
                objects.back().insert(objects.back().end(), record.begin() + sizeof(QORDA_DUMP_HEAD_S), record.end());
            }
        }
        return objects;
    }

    // Compares raw memory, padding included, so the expected value has to come from the stored
    // block itself and not from a copy made earlier.
    static sim::Payload Dump(const auto& object) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&object);
        return {bytes, bytes + sizeof(object)};
    }

    std::array<TNQ_LSP_CB_S, 3> lsps{};
    std::array<TNQ_IN_SEGMENT_CB_S, 2> inSegs{};
};

TEST_F(DebugQuery, WalksAndFindsBlocks) {
    // Two to a page makes the walk over three LSPs go on to another page.
    EXPECT_THAT(Objects(All(diag::kLsp, 2)), ElementsAre(Dump(lsps[0]), Dump(lsps[1]), Dump(lsps[2])));
    EXPECT_THAT(Objects(Named(diag::kLsp, kSecondLsp)), ElementsAre(Dump(lsps[1])));
    EXPECT_THAT(Objects(Named(diag::kInSegment, kSecondLsp, 1)), ElementsAre(Dump(inSegs[0]), Dump(inSegs[1])));
    EXPECT_THAT(Objects(All(diag::kContext)), ElementsAre(SizeIs(sizeof(ctx))));
    // None of these finds anything. The store does hold incoming segments, but they are reached
    // through their LSP only, so a walk without parameters stays empty.
    for (const sim::Atom& query : {Named(diag::kOutSegment, kSecondLsp), Named(diag::kTunnel, kSecondLsp),
                                   All(diag::kInSegment), All(diag::kLspSubscription), All(diag::StructId{9})}) {
        EXPECT_THAT(Objects(query), IsEmpty());
    }
}

TEST_F(DebugQuery, AWalkEndsWhenItsLastBlockHasGoneOrItsCursorIsCut) {
    const sim::Atom query = All(diag::kLsp, 1);
    // With one record to a page, this cursor stands at lsps[0].
    const sim::Payload cursor = config.Pages(query).front().cursor;
    const auto pageAfter = [&](sim::Payload from) {
        return config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}, from}).value().records;
    };
    EXPECT_THAT(pageAfter(cursor), SizeIs(1));
    // Length 0 is left out, because a request without a cursor asks for the first page and would
    // get one.
    for (size_t length = 1; length < cursor.size(); ++length) {
        EXPECT_THAT(pageAfter({cursor.begin(), cursor.begin() + length}), IsEmpty()) << length;
    }
    // Two LSPs remain after the cursor's place, yet the walk ends: it needs the block it stopped
    // at to find the next.
    ctx.lsps.byKey.Erase(lsps[0]);
    EXPECT_THAT(pageAfter(cursor), IsEmpty());
}

TEST_F(DebugQuery, ACutQueryShowsNothing) {
    const sim::Atom query = Named(diag::kLsp, kSecondLsp);
    for (size_t length = 0; length < sizeof(kSecondLsp); ++length) {
        sim::Atom cut = query;
        cut.conditions.back().value.resize(length);
        EXPECT_THAT(Objects(cut), IsEmpty()) << length;
    }

    const sim::Envelope whole = config.Encode({ENUM_MSG_APPCFGI_QUERY_REQ, {query}});
    // The queries above have left answers behind, which must not be mixed with those to the cut
    // messages.
    config.answers.clear();
    for (size_t length = 0; length < whole.data.size(); ++length) {
        sim::Envelope cut = whole;
        cut.data = {whole.data.begin(), whole.data.begin() + length};
        firstBoard.Deliver(cut);
    }
    Settle();
    // This also holds for no answers at all, so a cut message may be dropped or answered without
    // records.
    EXPECT_THAT(config.answers, Each(Field(&sim::ConfigAnswer::records, IsEmpty())));
}

TEST_F(DebugQuery, ShowsTheStatisticsOfAChannelThatExists) {
    EXPECT_THAT(Objects(Named(diag::kChannelInfo, be32{diag::kTemChannel})), IsEmpty());
    ctx.peers.tem.channel = ctx.peers.supportChannel;
    EXPECT_THAT(Objects(Named(diag::kChannelInfo, be32{diag::kTemChannel})), ElementsAre(SizeIs(132)));
    EXPECT_THAT(Objects(Named(diag::kChannelInfo, be32{4})), IsEmpty());
    // The channel was only lent by the support peer, so it is taken back before teardown, where
    // two peers would otherwise share it.
    ctx.peers.tem.channel = nullptr;
}

TEST_F(DebugQuery, GivesItsHelpText) {
    const auto textFor = [&](uint32_t request) {
        // at(0) throws if the query gives no record, where an index would read past the end.
        const auto texts = config.Display<std::array<char, 2000>>(
            sim::Atom::Query(QORDA_CLASS_TEXT, {{QORDA_FIELD_PARAMETERS, be32{request}}}));
        return std::string(texts.at(0).data());
    };
    EXPECT_THAT(textFor(1),
                AllOf(StartsWith("Show inner datastruct help infomation:\nDT means"),
                      HasSubstr("\nTNQ_LSP_CB_S              2   Y  Y  DestAddr,TunnelId,SrcAddr,LspId          \n"),
                      HasSubstr("\nTNQ_LOCAL_S               100 Y ")));
    EXPECT_EQ(textFor(2), "");
}

TEST_F(DebugQuery, ShowsARowForEachPeer) {
    StartMaster();
    config.Announce(cfgi::kFes, sim::kEnginePid);
    config.Announce(cfgi::kFes, sim::kEnginePid + 1);
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    tem.partnerState = HA_PARTNER_STATE_AVAILABLE;
    tem.ucProcState = SmoothReason::Verification;
    TNQ_SetPassiveSmoothState(tem, PASSIVE_SMOOTH_STATE_DOING);
    // This is the only step after the state changes, so the first row must show exactly these 1500
    // ms.
    Advance(1500ms);

    const auto rows = config.Display<QORDA_COMM_STATE_S>(sim::Atom::Query(QORDA_CLASS_COMM_STATE));
    ASSERT_EQ(rows.size(), 8U);
    EXPECT_EQ(rows[0].code, 47U);
    EXPECT_EQ(rows[0].msSinceChange, 1500U);
    EXPECT_EQ(rows[1].code, 4U);
    EXPECT_EQ(rows[5].code, 54U);
    EXPECT_EQ(rows[5].kind, 3U);
    // The engine announced second comes before the first one.
    EXPECT_EQ(rows[6].peerId, sim::kEnginePid + 1);
    EXPECT_EQ(rows[7].peerId, sim::kEnginePid);
}

}  // namespace
