// The communication display: one record for each peer, with its role, state and counters.
#include "tests/support/component_test.h"
#include "tnq/wire/display_classes.h"

namespace {

using sim::Atom;
using sim::Payload;
using testing::ElementsAre;
using testing::IsEmpty;

class CommInfoDisplay : public WorkingComponentTest {
protected:
    std::vector<Payload> Records(std::vector<sim::Condition> conditions) {
        std::vector<Payload> records;
        for (const auto& page : config.Pages(Atom::Query(CLASSID_DIMDYN_TECOMMINFO, std::move(conditions)))) {
            records.insert(records.end(), page.records.begin(), page.records.end());
        }
        return records;
    }
    static std::string RoleOf(const Payload& record) { return reinterpret_cast<const char*>(record.data() + 4); }
    static uint32_t Word(const Payload& record, size_t offset) { return Load<be32>(record, offset); }
};

TEST_F(CommInfoDisplay, ShowsEveryPeerInItsOrder) {
    const std::vector<Payload> records = Records({{1, be32{2}}});
    std::vector<std::string> roles;
    for (const Payload& record : records) {
        ASSERT_EQ(record.size(), 180u);
        EXPECT_EQ(Word(record, 0), 2u);
        roles.push_back(RoleOf(record));
    }
    ASSERT_GE(roles.size(), 8u);
    EXPECT_EQ(roles[0], "Slave");
    EXPECT_EQ(roles[1], "Tunnel Manager");
    EXPECT_EQ(roles[2], "Resource Manager");
    EXPECT_EQ(roles[3], "Label Agent");
    EXPECT_EQ(roles[4], "BFD Agent");
    EXPECT_EQ(roles[5], "Tunnel Agent");
    EXPECT_EQ(roles.back(), "TPOAM Agent");
    EXPECT_EQ(std::ranges::count(roles, "RSVP-TE"), 1);
    EXPECT_EQ(std::ranges::count(roles, "IFM"), 1);

    const auto tem = std::ranges::find(records, "Tunnel Manager", RoleOf);
    EXPECT_EQ(Word(*tem, 36), ctx.peers.tem.pid) << "the channel's peer";
    EXPECT_EQ(Word(*tem, 40), 3u) << "registered";
}

TEST_F(CommInfoDisplay, OnlyAQueryForAllPeersIsAnswered) {
    EXPECT_THAT(Records({}), IsEmpty());
    EXPECT_THAT(Records({{1, be32{1}}}), IsEmpty());
    EXPECT_THAT(Records({{1, be32{2}}, {1, be32{2}}}), IsEmpty());
}

TEST_F(CommInfoDisplay, AnUnregisteredServerIsShownAsUnavailable) {
    ctx.peers.tem.commState = CommState{};
    ctx.peers.tem.counters.decodeErrors = 7;
    const std::vector<Payload> records = Records({{1, be32{2}}});
    const auto tem = std::ranges::find(records, "Tunnel Manager", RoleOf);
    ASSERT_NE(tem, records.end());
    EXPECT_EQ(Word(*tem, 40), 1u);
    EXPECT_EQ(Word(*tem, 92), 7u);
}

}  // namespace
