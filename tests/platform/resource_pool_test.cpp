/*
 * Checks a pool that hands out the numbers of a range, by its size, its order, its memory and its
 * refusals. Each test makes its pool with Create, which first destroys the one before, and draws
 * ids with Take; the handle is shared through the fixture and destroyed in TearDown. Take reports
 * an empty pool as 0, so the ranges here start above 0.
 */
#include "zok/resource_pool.h"

#include <random>
#include <set>

#include "tests/support/platform_test.h"

namespace {

class ResourcePoolTest : public PlatformTest {
protected:
    void TearDown() override {
        ZOBAN_DestroyPool(pool);
        PlatformTest::TearDown();
    }

    void Create(ZOBAN_RES_RANGE_S range) {
        ZOBAN_DestroyPool(pool);
        ASSERT_EQ(ZOBAN_CreatePool_Ex(memory, range, pool), ZOBAN_POOL_CREATED);
    }

    // 0 when the pool has none.
    uint32_t Take() {
        // A refused allocation leaves id as it was, so the 0 set here comes back.
        uint32_t id = 0;
        ZOBAN_AllocOneResID(pool, id);
        return id;
    }

    ZOBAN_POOL_ID pool = 0;
};

TEST_F(ResourcePoolTest, HandsOutEveryIdOnceWhateverTheSizeAndStep) {
    // Sizes on and beside 64 and 64 * 64. With 63 a plain stride of 3 would meet just 21 ids
    // before repeating.
    for (uint32_t size : {1U, 63U, 64U, 65U, 4094U, 4096U, 4097U}) {
        for (uint32_t step : {1U, 3U}) {
            // The range ends at the largest number, where last + 1 would wrap to 0.
            const uint32_t first = UINT32_MAX - size + 1;
            Create({first, UINT32_MAX});
            ZOBAN_SetStep(pool, step);
            std::set<uint32_t> ids;
            for (uint32_t i = 0; i < size; ++i) ids.insert(Take());
            EXPECT_EQ(ids.size(), size);
            EXPECT_EQ(*ids.begin(), first);

            uint32_t id = 7;
            EXPECT_EQ(ZOBAN_AllocOneResID(pool, id), ZOBAN_RES_EXHAUSTED);
            EXPECT_EQ(id, 7U);
        }
    }
}

TEST_F(ResourcePoolTest, AFreedIdIsTheLastToComeBack) {
    Create({1, 3});
    ZOBAN_FreeOneResID(pool, Take());
    EXPECT_EQ(Take(), 2U);
    EXPECT_EQ(Take(), 3U);
    EXPECT_EQ(Take(), 1U);
}

TEST_F(ResourcePoolTest, AgreesWithASetOverASeededRun) {
    constexpr ZOBAN_RES_RANGE_S kRange{100, 4300};
    Create(kRange);
    std::mt19937 random(1);
    std::set<uint32_t> taken;
    for (int round = 0; round < 50'000; ++round) {
        // Runs from 95 to 4305, five beyond the range at either end.
        const uint32_t id = kRange.first - 5 + random() % (kRange.last - kRange.first + 11);
        switch (random() % 4) {
            case 0:
                ZOBAN_FreeOneResID(pool, id);
                taken.erase(id);
                break;
            case 1:
                // The set is changed in the middle branch, so an id out of range does not enter
                // it.
                ASSERT_EQ(ZOBAN_SpecifyAllocOneResID(pool, id), !kRange.Holds(id)         ? ZOBAN_RES_OUT_OF_RANGE
                                                                : taken.insert(id).second ? ZOBAN_RES_RESERVED
                                                                                          : ZOBAN_RES_TAKEN);
                break;
            default:
                if (const uint32_t fresh = Take()) {
                    ASSERT_TRUE(kRange.Holds(fresh) && taken.insert(fresh).second) << fresh;
                } else {
                    ASSERT_EQ(ZOBAN_GetFreeResNum(pool), 0U);
                }
        }
        ASSERT_EQ(ZOBAN_GetFreeResNum(pool), kRange.last - kRange.first + 1 - taken.size());
    }
}

// A linear search for the one free id would take minutes here.
TEST_F(ResourcePoolTest, AMillionIdsCostABitEachAndTheLastFreeOneIsFoundAtOnce) {
    Create({1, 1'000'000});
    // 125,000 bytes for the bits and 3 percent for the rest: 128,750.
    EXPECT_LT(board.memory.LiveBytes(), 1'000'000 / 8 * 103 / 100);
    for (uint32_t id = 1; id <= 1'000'000; ++id) Take();
    for (uint32_t id = 1'000'000; id > 900'000; --id) {
        ZOBAN_FreeOneResID(pool, id);
        ASSERT_EQ(Take(), id);
    }
}

TEST_F(ResourcePoolTest, AMissingPoolRefusesAndDoesNoHarm) {
    board.memory.FailAllocation(1);
    EXPECT_EQ(ZOBAN_CreatePool(memory, {1, 10}, pool), ZOBAN_POOL_CREATE_FAILED);
    EXPECT_EQ(ZOBAN_CreatePool(memory, {10, 1}, pool), ZOBAN_POOL_CREATE_FAILED);
    EXPECT_EQ(pool, 0U);

    Create({1, 10});
    const ZOBAN_POOL_ID stale = pool;
    Create({1, 10});
    // The handle of the destroyed pool must not reach its successor: the id taken stays taken and
    // 5 stays free, which leaves 9 of 10.
    ZOBAN_FreeOneResID(stale, Take());
    EXPECT_EQ(ZOBAN_SpecifyAllocOneResID(stale, 5), ZOBAN_RES_OUT_OF_RANGE);
    EXPECT_EQ(ZOBAN_GetFreeResNum(pool), 9U);
}

}  // namespace
