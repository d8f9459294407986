// The displays of static tunnels and static LSPs, paged through the configuration peer over static LSPs that
// it configured: whatever the page size, no page holds more than asked for, and the pages together show each
// record once.
#include <gmock/gmock.h>

#include "slspm/slsp_data.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/wire/config.h"
#include "tnq/wire/display_classes.h"

namespace {

using sim::Atom;
using sim::Condition;
using sim::ConfigAnswer;
using sim::Payload;
using testing::Each;
using testing::SizeIs;

constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr uint32_t kInIf = 11;
constexpr uint32_t kOutIf = 12;
constexpr Ipv4Addr kNextHop = 0x0A000C02;
constexpr Ipv4Addr kIngress = 0x01010101;
constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute
constexpr uint32_t kBidirectional = 4;
constexpr uint32_t kConstrained = 3;
constexpr uint32_t kCrLspInTunnel = 30;

class StaticDisplays : public WorkingRouterTest {
protected:
    StaticDisplays() {
        StartIfm();
        for (uint32_t ifIndex : {kInIf, kOutIf}) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        config.ChangeMplsDefault({kDownloadXcType, 1});
        Settle();
        for (uint32_t n = 1; n <= kBidirectional; ++n) ConfigureIngress(n);
        for (uint32_t n = 1; n <= kConstrained; ++n) ConfigureTransit(20 + n);
        Settle();
    }

    // A bidirectional ingress, bound to a tunnel of its own.
    void ConfigureIngress(uint32_t lspNameId) {
        config.ChangeBiSlsp({.lspNameIndex = lspNameId,
                             .lsrRole = 1,
                             .tunnelId = be16{static_cast<uint16_t>(lspNameId)},
                             .ingressLsrId = kIngress,
                             .egressLsrId = 0x02020202});
        config.ChangeUniSlsp({.lspNameIndex = lspNameId,
                              .direction = 1,
                              .outIfIndex = kOutIf,
                              .nextHop = kNextHop,
                              .bandwidth = 10,
                              .inLabel = kUnset,
                              .outLabel = 1000 + lspNameId,
                              .tnlIfIndex = kUnset});
        config.ChangeUniSlsp({.lspNameIndex = lspNameId,
                              .direction = 2,
                              .outIfIndex = kUnset,
                              .bandwidth = 10,
                              .inLabel = 2000 + lspNameId,
                              .outLabel = kUnset,
                              .tnlIfIndex = kUnset});
        BindInTunnel(lspNameId, TNQ_TNNL_TYPE_BIDIRECTIONAL);
    }

    // TEM binds the LSP of that name id to a tunnel of the same number, and names it in the tunnel's primary slot.
    sim::Tunnel BindInTunnel(uint32_t lspNameId, uint16_t type) {
        sim::Tunnel tunnel = sim::P2pTunnel(lspNameId);
        tunnel.type |= type;
        tunnel = tem.Add(tunnel);
        tem.BindStaticLsp(tunnel.stId, lspNameId);
        tunnel.up = true;
        tunnel.staticLspNameId = lspNameId;
        tem.Update(tunnel);
        return tunnel;
    }

    static cfgi::StaticCrLspRecord IngressCrLsp(uint32_t lspNameId) {
        cfgi::StaticCrLspRecord record{};
        record.lspNameIndex = lspNameId;
        record.lsrRole = 1;
        record.inIfIndex = kUnset;
        record.outIfIndex = kOutIf;
        record.nextHop = kNextHop;
        record.inLabel = kUnset;
        record.outLabel = 4000 + lspNameId;
        return record;
    }
    void ConfigureIngressCrLsp(uint32_t lspNameId) { config.ChangeStaticCrLsp(IngressCrLsp(lspNameId)); }

    void ConfigureTransit(uint32_t lspNameId) {
        cfgi::StaticCrLspRecord record{};
        record.lspNameIndex = lspNameId;
        record.lsrRole = 2;
        record.inIfIndex = kInIf;
        record.outIfIndex = kOutIf;
        record.nextHop = kNextHop;
        record.inLabel = 3000 + lspNameId;
        record.outLabel = 4000 + lspNameId;
        config.ChangeStaticCrLsp(record);
    }

    // What tells the records apart: a static LSP record's number within its page and its age are left out.
    static Payload Identity(uint32_t classId, const Payload& record) {
        if (classId != CLASSID_DIMDYN_OMSLSPSTU) return record;
        return {record.begin() + 4, record.begin() + 172};
    }

    // Every page holds at most the page size, and they show what one large page shows.
    std::vector<Payload> ExpectPagedWhole(uint32_t classId, std::vector<Condition> conditions = {}) {
        std::vector<Payload> whole;
        for (const ConfigAnswer& page : config.Pages(Atom::Query(classId, conditions, 1000))) {
            for (const Payload& record : page.records) whole.push_back(Identity(classId, record));
        }
        for (uint32_t size : {1U, 2U, 3U}) {
            SCOPED_TRACE(testing::Message() << std::hex << "class 0x" << classId << std::dec << ", page of " << size);
            std::vector<Payload> paged;
            const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(classId, conditions, size));
            for (const ConfigAnswer& page : pages) {
                EXPECT_LE(page.records.size(), size);
                for (const Payload& record : page.records) paged.push_back(Identity(classId, record));
            }
            EXPECT_EQ(paged, whole);
        }
        return whole;
    }
};

TEST_F(StaticDisplays, EachDisplayIsPagedWithinItsQueryNumberAndShowsEveryRecordOnce) {
    TNQ_LOCAL_S& ctx = ContextOf(Master());
    for (uint32_t n = 1; n <= kBidirectional; ++n) ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(n, ctx)->ucLspState, 1) << n;

    // Over the LSPs a static tunnel has one record for both directions, a static LSP one for each.
    EXPECT_THAT(ExpectPagedWhole(CLASSID_DIMDYN_SHWSTATICTNL), SizeIs(kBidirectional + kConstrained));
    EXPECT_THAT(ExpectPagedWhole(CLASSID_DIMDYN_OMSLSPSTU), SizeIs(2 * kBidirectional + kConstrained));
    // Over the tunnels, which show the static LSPs that their primary slots name.
    for (uint32_t n = 1; n <= kBidirectional; ++n) {
        const TNQ_LSP_CB_S* forward = TNQ_GetLspCbByKey(MakeBiStaticLspKey(n, SlspDirection::Forward), ctx);
        ASSERT_NE(forward, nullptr);
        ASSERT_EQ(TNQ_GetTunnelCBByStid(n, ctx)->PriLspXcIndex, forward->LspXcIndex) << n;
    }
    const Ipv4Addr tunnelIngress = TNQ_GetTunnelCBByStid(1, ctx)->TunnelKey.ipv4.extTunnelId;
    EXPECT_THAT(ExpectPagedWhole(CLASSID_DIMDYN_SHWSTATICTNL, {{5, be32{tunnelIngress}}}), SizeIs(kBidirectional));
    EXPECT_THAT(ExpectPagedWhole(CLASSID_DIMDYN_OMSLSPSTU, {{16, be32{tunnelIngress}}}), SizeIs(2 * kBidirectional));
    // CR-LSPs in tunnels of their own are records more over the tunnels, and each ends a page as any record does:
    // with three of them in a row, a page of 1, 2 or 3 must end on one that has a tunnel after it.
    constexpr uint32_t kCrTunnels = 3;
    for (uint32_t n = 0; n < kCrTunnels; ++n) {
        ConfigureIngressCrLsp(kCrLspInTunnel + n);
        BindInTunnel(kCrLspInTunnel + n, 0);
    }
    Settle();
    for (uint32_t n = 0; n < kCrTunnels; ++n) {
        ASSERT_NE(TNQ_GetTunnelCBByStid(kCrLspInTunnel + n, ctx)->PriLspXcIndex, 0U) << n;
    }
    EXPECT_THAT(ExpectPagedWhole(CLASSID_DIMDYN_SHWSTATICTNL, {{5, be32{tunnelIngress}}}),
                SizeIs(kBidirectional + kCrTunnels));
    EXPECT_THAT(ExpectPagedWhole(CLASSID_DIMDYN_OMSLSPSTU, {{16, be32{tunnelIngress}}}),
                SizeIs(2 * kBidirectional + kCrTunnels));
    for (uint32_t n = 0; n < kCrTunnels; ++n) {
        config.ChangeStaticCrLsp(IngressCrLsp(kCrLspInTunnel + n), QOB_OP_DELETE);
    }
    Settle();
    // The manager's entries.
    EXPECT_THAT(ExpectPagedWhole(CLASSID_DIMDYN_BISCRLSPSTU), SizeIs(kBidirectional));
    EXPECT_THAT(ExpectPagedWhole(CLASSID_DIMDYN_CRSLSPSTU), SizeIs(kConstrained));
}

// A response holds only so many records: when they fill it before a large query number is reached, the next
// response goes on with the object whose record did not fit, and none is lost.
TEST_F(StaticDisplays, AListingLargerThanAResponseLosesNoRecord) {
    const Ipv4Addr tunnelIngress = TNQ_GetTunnelCBByStid(1, ContextOf(Master()))->TunnelKey.ipv4.extTunnelId;
    const struct {
        const char* name;
        uint32_t classId;
        std::vector<Condition> conditions;
        size_t room;  // in records, beside what a response keeps free for its cursor
    } kListings[] = {
        {"static tunnels over the lsps", CLASSID_DIMDYN_SHWSTATICTNL, {}, 2},
        {"static tunnels over the tunnels", CLASSID_DIMDYN_SHWSTATICTNL, {{5, be32{tunnelIngress}}}, 2},
        {"static lsps over the lsps", CLASSID_DIMDYN_OMSLSPSTU, {}, 2},
        {"static lsps over the tunnels", CLASSID_DIMDYN_OMSLSPSTU, {{16, be32{tunnelIngress}}}, 3},
        {"bidirectional lsp states", CLASSID_DIMDYN_BISCRLSPSTU, {}, 2},
        {"cr-lsp states", CLASSID_DIMDYN_CRSLSPSTU, {}, 2},
    };
    constexpr size_t kKeptForTheCursor = 320;
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    for (const auto& [name, classId, conditions, records] : kListings) {
        std::vector<Payload> whole;
        for (const ConfigAnswer& page : config.Pages(Atom::Query(classId, conditions, 1000))) {
            for (const Payload& record : page.records) whole.push_back(Identity(classId, record));
        }
        ASSERT_GT(whole.size(), records) << name;
        framework.responseRoom = kKeptForTheCursor + records * whole.front().size();
        const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(classId, conditions, 1000));
        framework.responseRoom = room;
        EXPECT_GT(pages.size(), 1u) << name << ": the room held fewer records than were asked for";
        std::vector<Payload> paged;
        for (const ConfigAnswer& page : pages) {
            for (const Payload& record : page.records) paged.push_back(Identity(classId, record));
        }
        EXPECT_EQ(paged.size(), whole.size()) << name;
        EXPECT_TRUE(paged == whole) << name;
    }
}

// Asked by name, a static tunnel shows the bidirectional LSP and the CR-LSP of that name, each with its own
// tunnel: a transit CR-LSP has none, whatever tunnel the bidirectional LSP before it has.
TEST_F(StaticDisplays, ByNameATransitCrLspShowsNoTunnelBesideABidirectionalLspInOne) {
    constexpr uint32_t kShared = 2;
    ConfigureTransit(kShared);
    Settle();
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(kShared, ContextOf(Master()));
    ASSERT_NE(tunnel, nullptr);
    ASSERT_NE(tunnel->TunnelKey.tunnelId, 0);

    const std::vector<ConfigAnswer> pages =
        config.Pages(Atom::Query(CLASSID_DIMDYN_SHWSTATICTNL, {{2, be32{kShared}}}));
    ASSERT_THAT(pages, SizeIs(1));
    ASSERT_THAT(pages[0].records, SizeIs(2));
    // Name id, tunnel id, ingress, egress and kind of each record.
    const auto shown = [](const Payload& record) {
        return std::vector<uint32_t>{Load<be32>(record, 4), Load<be16>(record, 8), Load<be32>(record, 14),
                                     Load<be32>(record, 18), Load<be32>(record, 429)};
    };
    const Ipv4Addr ingress = tunnel->TunnelKey.ipv4.extTunnelId;
    const Ipv4Addr egress = tunnel->TunnelKey.ipv4.egress;
    EXPECT_THAT(shown(pages[0].records[0]),
                testing::ElementsAre(kShared, tunnel->TunnelKey.tunnelId, ingress, egress, 1));
    EXPECT_THAT(shown(pages[0].records[1]), testing::ElementsAre(kShared, 0, 0, 0, 2));
}

TEST_F(StaticDisplays, TheUnpagedDisplaysCountAndNameWhatIsConfigured) {
    const auto words = [&](uint32_t classId, std::vector<Condition> conditions, size_t count) {
        const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(classId, std::move(conditions)));
        std::vector<std::vector<uint32_t>> records;
        for (const Payload& record : pages.at(0).records) {
            std::vector<uint32_t>& values = records.emplace_back();
            for (size_t i = 0; i < count; ++i) values.push_back(Load<be32>(record, 4 * i));
        }
        return records;
    };
    using testing::ElementsAre;
    // Each direction by its own role: the backward one of an ingress is an egress.
    EXPECT_THAT(words(CLASSID_DIMDYN_OMSLSPSTATIS, {}, 8), ElementsAre(ElementsAre(8, 4, 0, 4, 3, 0, 3, 0)));
    EXPECT_THAT(words(CLASSID_DIMDYN_SLSPSTATIS, {}, 6), ElementsAre(ElementsAre(4, 4, 0, 3, 3, 0)));
    // A tunnel name id shows the in-label of the LSP that the tunnel's slot names.
    ASSERT_EQ(TNQ_GetTunnelCBByStid(3, ContextOf(Master()))->PriSLspNameId, 3U);
    EXPECT_THAT(words(CLASSID_DIMDYN_TNQSLSPINFO, {{1, be32{2}}, {2, be32{3}}}, 4),
                ElementsAre(ElementsAre(2, 0, 1, kUnset), ElementsAre(0, 3, 2, 2003)));
    const TNQ_LSP_CB_S* backward =
        TNQ_GetLspCbByKey(MakeBiStaticLspKey(2, SlspDirection::Backward), ContextOf(Master()));
    ASSERT_NE(backward, nullptr);
    EXPECT_THAT(words(CLASSID_DIMDYN_SLSPXCINFO, {{1, be32{2}}, {2, be32{2}}}, 3),
                ElementsAre(ElementsAre(2, 2, backward->LspXcIndex)));
    EXPECT_THAT(words(CLASSID_DIMDYN_BICRLSPLOOPBACK, {{1, be32{2}}}, 1), ElementsAre(ElementsAre(2)));
}

}  // namespace
