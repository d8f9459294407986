// The end of the recovery of stored cross-connects, on a control block of the test's own.
#include "ha/client_smoothing.h"
#include "kot/control_block.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

namespace {

using CrossConnectRecovery = MasterComponentTest;

// The fixture would notice a node that was unlinked but not freed.
TEST_F(CrossConnectRecovery, TheEndOfSmoothingEndsOnlyTheCrossConnectsTableAndDropsWhatWasNotConfirmed) {
    TNQ_KOT_CB_S* own = std::exchange(ctx.kot, nullptr);
    EXPECT_EQ(TNQ_KOT_ProcLspXcSmoothEndForSoftResetRecover(ctx), TNQ_ERR);

    TNQ_KOT_CB_S database{};
    for (TNQ_KOT_TABLE_S& table : database.tables) table.recovery = TNQ_KOT_RECOVERY_STATE_E::Reading;
    for (const auto& key :
         {MakeStaticCrLspKey(1), MakeStaticCrLspKey(2), MakeRingLspKey(1, 2, RingLspType::EastWorking)}) {
        auto* node = TNQ_New<TNQ_KOT_LSPXC_NODE_S>(MemClass::BackupDb, ctx);
        node->key = key;
        ASSERT_TRUE(database.lspXcNodes.Insert(*node));
    }
    ctx.kot = &database;
    EXPECT_EQ(TNQ_KOT_ProcLspXcSmoothEndForSoftResetRecover(ctx), TNQ_OK);
    ctx.kot = own;

    EXPECT_TRUE(database.lspXcNodes.Empty());
    EXPECT_EQ(database.tables[3].recovery, TNQ_KOT_RECOVERY_STATE_E::Ended);
    EXPECT_EQ(std::ranges::count(database.tables, TNQ_KOT_RECOVERY_STATE_E::Ended, &TNQ_KOT_TABLE_S::recovery), 1);
}

}  // namespace
