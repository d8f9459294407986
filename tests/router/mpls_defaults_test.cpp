// The MPLS default data is stored configuration like any other: a board that starts after it was set, and
// then takes over, works in the mode that was set.
#include "tests/support/component_test.h"
#include "tnq/wire/config.h"

namespace {

constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute

class MplsDefaults : public WorkingRouterTest {};

TEST_F(MplsDefaults, AStandbyStartedAfterTheDownloadModeWasSetTakesOverInThatMode) {
    config.ChangeMplsDefault({kDownloadXcType, 1});
    Settle();
    ASSERT_EQ(ContextOf(Master()).config.uiDownloadXcType, 1U);
    StartStandby();
    Settle();
    EXPECT_EQ(ContextOf(Standby()).config.uiDownloadXcType, 1U);
    Failover();
    Settle();
    EXPECT_EQ(ContextOf(Master()).config.uiDownloadXcType, 1U);
}

TEST_F(MplsDefaults, ASetReplacesTheStoredValueAndADeleteRemovesIt) {
    config.ChangeMplsDefault({kDownloadXcType, 1});
    config.ChangeMplsDefault({kDownloadXcType, 0}, QOB_OP_SET);
    Settle();
    StartStandby();
    Settle();
    EXPECT_EQ(ContextOf(Standby()).config.uiDownloadXcType, 0U);
    EXPECT_EQ(config.StoredOf<cfgi::MplsDefaultRecord>().size(), 1U);
    config.ChangeMplsDefault({kDownloadXcType, 1}, QOB_OP_DELETE);
    Settle();
    EXPECT_TRUE(config.StoredOf<cfgi::MplsDefaultRecord>().empty());
}

}  // namespace
