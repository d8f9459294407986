#include "tests/support/platform_test.h"
#include "zok/memory.h"
#include "zok/safe_string.h"

namespace {

using Framework = PlatformTest;

TEST_F(Framework, ALeakIsCountedAndReported) {
    auto* leaked = ZOK_New<uint64_t>(memory);
    ZOK_Delete(ZOK_New<uint32_t>(memory));
    EXPECT_EQ(board.memory.DescribeLive(), "handle 0x7: 1 blocks, 8 bytes\n");

    auto& assertions = board.Service<zok::Reports>().assertions;
    ZOK_HandleFinalize(memory);
    EXPECT_EQ(assertions.size(), 1u);
    ZOK_Delete(leaked);
    EXPECT_EQ(assertions.size(), 2u) << "a free after the handle is gone is a fault too";
    assertions.clear();
}

TEST_F(Framework, OnlyTheChosenAllocationFails) {
    ZOK_MEM_HANDLE other = nullptr;
    ZOK_HandleInitialize_Ex(kComponentId, kHandleId + 1, 0, 0, other);
    board.memory.FailAllocation(2, kHandleId);

    std::string outcome;
    for (ZOK_MEM_HANDLE handle : {other, memory, other, memory, memory}) {
        int* block = ZOK_New<int>(handle);
        outcome += block ? '+' : '-';
        ZOK_Delete(block);
    }
    EXPECT_EQ(outcome, "+++-+");
}

TEST_F(Framework, TellsTheCalendarTime) {
    const ZOK_SYSTIME_S time = ZOK_SystimeFromMs(1'709'251'198'765);
    EXPECT_THAT(
        (std::vector<uint32_t>{time.year, time.month, time.day, time.hour, time.minute, time.second, time.millisecond}),
        testing::ElementsAre(2024, 2, 29, 23, 59, 58, 765));
}

TEST(SafeString, RefusesOrCutsWhatDoesNotFit) {
    char text[6];
    EXPECT_EQ(strncpy_s(text, sizeof(text), "abcdefgh", 3), 0);
    EXPECT_EQ(strncat_s(text, sizeof(text), "de", 9), 0);
    EXPECT_STREQ(text, "abcde");
    EXPECT_NE(strncat_s(text, sizeof(text), "f", 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_NE(strcpy_s(text, sizeof(text), "abcdef"), 0);
    EXPECT_NE(memcpy_s(text, sizeof(text), "abcdefg", 7), 0);

    EXPECT_EQ(snprintf_truncated_s(text, sizeof(text), "%d", 1234567), 5);
    EXPECT_STREQ(text, "12345");
}

}  // namespace
