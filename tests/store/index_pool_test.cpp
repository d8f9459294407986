#include "tests/store/lsp_store_test.h"

namespace {

using IndexPoolTest = LspStoreTest;

TEST_F(IndexPoolTest, EachBoardTakesFreshIndexesOnlyFromItsOwnHalf) {
    for (auto [half, range] :
         {std::pair{IndexHalf::Lower, TNQ_LOWER_INDEX_RANGE}, std::pair{IndexHalf::Upper, TNQ_UPPER_INDEX_RANGE}}) {
        StartAs(TNQ_HA_ROLE_MASTER, half);
        for (auto alloc : {TNQ_AllocLspXcIndex, TNQ_AllocInsegIndex, TNQ_AllocOutsegIndex, TNQ_AllocFtId}) {
            uint32_t index = 0;
            ASSERT_EQ(alloc(index, IndexMode::Fresh, ctx), TNQ_INDEX_OK);
            EXPECT_EQ(index, range.first);
        }
        uint32_t index = 0;
        while (TNQ_GetIndex(index, IndexType::FtId, ctx) == TNQ_INDEX_OK) ASSERT_TRUE(range.Holds(index));
        EXPECT_EQ(Taken(IndexType::FtId, pools.auiHapPoolId), 0U);
    }
}

TEST_F(IndexPoolTest, ThePartnersIndexIsReservedInThePartnerSetAndReturnsThere) {
    StartAs(TNQ_HA_ROLE_STANDBY, IndexHalf::Upper);
    uint32_t index = 5;
    EXPECT_EQ(TNQ_AllocInsegIndex(index, IndexMode::Given, ctx), TNQ_INDEX_OK);
    EXPECT_EQ(TNQ_AllocInsegIndex(index, IndexMode::Given, ctx), ZOBAN_RES_TAKEN);
    EXPECT_EQ(Taken(IndexType::InSeg, pools.auiHapPoolId), 1U);
    TNQ_FreeIndex(index, IndexType::InSeg, ctx);
    EXPECT_EQ(Taken(IndexType::InSeg), 0U);
}

TEST_F(IndexPoolTest, AnIndexWithoutAPoolIsRefusedAndFreeingItIsHarmless) {
    for (uint32_t index : {0U, 2'000'001U}) {
        EXPECT_EQ(TNQ_SetSpecialIndex(index, IndexType::LspXc, ctx), ZOBAN_RES_OUT_OF_RANGE);
        TNQ_FreeIndex(index, IndexType::LspXc, ctx);
    }
    TNQ_DestroyZobanResPool(ctx);
    TNQ_FreeIndex(1, IndexType::LspXc, ctx);
    EXPECT_EQ(ctx.lsps.freeIndexFailures, 3U);
}

TEST_F(IndexPoolTest, XcIndexesLieApartFromALargeScaleOn) {
    for (auto [scale, second] : {std::pair{8191U, 2U}, std::pair{8192U, 4U}}) {
        ctx.config.uiLspSpec = scale;
        StartAs(TNQ_HA_ROLE_MASTER, IndexHalf::Lower);
        uint32_t index = 0;
        TNQ_GetIndex(index, IndexType::LspXc, ctx);
        TNQ_GetIndex(index, IndexType::LspXc, ctx);
        EXPECT_EQ(index, second);
    }
}

TEST_F(IndexPoolTest, ASetIsCreatedWholeOrNotAtAllAndOnlyOnce) {
    zok::Memory& memory = firstBoard.Platform().memory;
    const uint32_t handle = TNQ_MemHandleId(MemClass::IndexPool);
    EXPECT_EQ(TNQ_CreateIndexPool(TNQ_LOWER_INDEX_RANGE, pools.auiSelfPoolId, ctx), TNQ_OK);
    EXPECT_EQ(memory.LiveBlocks(handle), 8U);

    TNQ_DestroyZobanResPool(ctx);
    for (uint64_t failing = 1; failing <= 4; ++failing) {
        memory.FailAllocation(failing, handle);
        EXPECT_EQ(TNQ_CreateIndexPool(TNQ_LOWER_INDEX_RANGE, pools.auiSelfPoolId, ctx), TNQ_ERR);
        EXPECT_EQ(memory.LiveBlocks(handle), 0U);
        EXPECT_EQ(pools.auiSelfPoolId.lspXc, 0U);
    }
}

}  // namespace
