// The display of binding SIDs, as the configuration framework asks for it.
#include "store/srte.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;
using testing::ElementsAre;

struct BindingSidRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_DBINDINGSIDINFO;
    be32 nameIndex;
    uint8_t reserved;
    be32 bindingSid;
    be32 reverseBindingSid;

    std::tuple<uint32_t, uint32_t, uint32_t> Fields() const { return {nameIndex, bindingSid, reverseBindingSid}; }
};
static_assert(sizeof(BindingSidRecord) == 13);

class BindingSidDisplay : public WorkingRouterTest {
protected:
    // A tunnel of the name index, SR-TE with these binding SIDs or plain without.
    void AddTunnel(uint32_t nameIndex, bool srTe, uint32_t bindingSid = 0, uint32_t reverse = 0) {
        Tunnel tunnel = P2pTunnel(nameIndex);
        tunnel.stId = nameIndex;
        tem.Add(tunnel);
        Settle();
        TNQ_LOCAL_S& ctx = ContextOf(Master());
        TNQ_TUNNEL_CB_S* cb = TNQ_GetTunnelCBByStid(nameIndex, ctx);
        ASSERT_NE(cb, nullptr);
        if (srTe) cb->TnnlType |= TNQ_TNNL_TYPE_SRTE;
        cb->BindingSid = bindingSid;
        cb->ReverseBindingSid = reverse;
        if (bindingSid != 0) {
            ASSERT_NE(TNQ_CreateBindingSidCb(bindingSid, nameIndex, ctx), nullptr);
        }
    }

    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> Shown(std::vector<Condition> conditions,
                                                                uint32_t page = 100) {
        std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> shown;
        for (const BindingSidRecord& record :
             config.Display<BindingSidRecord>(Atom::Query(CLASSID_DIMDYN_DBINDINGSIDINFO, conditions, page))) {
            shown.push_back(record.Fields());
        }
        return shown;
    }
};

TEST_F(BindingSidDisplay, ShowsATunnelByNameIndexOrBySidOrAllSrTeTunnelsPageByPage) {
    AddTunnel(5, true, 20005, 30005);
    AddTunnel(6, false);
    AddTunnel(7, true, 20007);

    // The name index wins over the SID; a tunnel that is not SR-TE still has its record.
    EXPECT_THAT(Shown({{1, be32{5}}, {3, be32{20007}}}), ElementsAre(std::tuple(5u, 20005u, 30005u)));
    EXPECT_THAT(Shown({{1, be32{6}}}), ElementsAre(std::tuple(6u, 0u, 0u)));
    EXPECT_THAT(Shown({{1, be32{8}}}), testing::IsEmpty());
    // By SID the reverse one is not shown.
    EXPECT_THAT(Shown({{3, be32{20005}}}), ElementsAre(std::tuple(5u, 20005u, 0u)));
    EXPECT_THAT(Shown({{3, be32{20099}}}), testing::IsEmpty());

    // A page counts the plain tunnel it passes.
    const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(CLASSID_DIMDYN_DBINDINGSIDINFO, {}, 2));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].records.size(), 1u);
    EXPECT_TRUE(pages[0].more);
    EXPECT_EQ(Load<be32>(pages[0].cursor), 7u);
    EXPECT_EQ(pages[1].records.size(), 1u);
    EXPECT_FALSE(pages[1].more);
    EXPECT_THAT(Shown({}, 2), ElementsAre(std::tuple(5u, 20005u, 30005u), std::tuple(7u, 20007u, 0u)));
}

// A response that holds fewer records than were asked for ends before the tunnel that did not fit, and the next
// one goes on with it.
TEST_F(BindingSidDisplay, AListingLargerThanAResponseLosesNoTunnel) {
    for (uint32_t n = 1; n <= 8; ++n) AddTunnel(n, true, 20000 + n);
    const auto whole = Shown({}, 1000);
    ASSERT_EQ(whole.size(), 8u);
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    framework.responseRoom = 320;  // a few records beside what is kept for the cursor
    const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(CLASSID_DIMDYN_DBINDINGSIDINFO, {}, 1000));
    framework.responseRoom = room;
    EXPECT_GT(pages.size(), 1u);
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> shown;
    for (const ConfigAnswer& page : pages) {
        for (const Payload& record : page.records) shown.push_back(Load<BindingSidRecord>(record).Fields());
    }
    EXPECT_EQ(shown, whole);
}

TEST_F(BindingSidDisplay, APageOfNoTunnelIsRefused) {
    AddTunnel(5, true, 20005);
    const std::optional<ConfigAnswer> answer =
        config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(CLASSID_DIMDYN_DBINDINGSIDINFO, {}, 0)}});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->records.empty());
    EXPECT_FALSE(answer->more) << "a client would ask for the same page again";
    EXPECT_TRUE(answer->cursor.empty());
}

}  // namespace
