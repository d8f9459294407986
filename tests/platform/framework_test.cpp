#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>

#include "host/sanitizers.h"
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

// Each size class, the first and last size of some, and a block larger than any class: the whole of each
// block can be written, and a block given back serves the next one of its class.
TEST_F(Framework, EveryBlockHasTheRoomItAskedForAndIsKeptForTheNextOfItsSize) {
    for (size_t size : {size_t{1}, size_t{8}, size_t{1000}, size_t{1008}, size_t{1009}, size_t{2032}, size_t{2033},
                        size_t{100'000}, size_t{262'128}, size_t{262'129}, size_t{3'000'000}}) {
        std::vector<uint8_t*> blocks;
        for (int n = 0; n < 3; ++n) {
            auto* block = static_cast<uint8_t*>(ZOK_Malloc_F(memory, size, __FILE__, __LINE__));
            ASSERT_NE(block, nullptr) << size;
            std::fill_n(block, size, static_cast<uint8_t>(n + 1));
            blocks.push_back(block);
        }
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(std::count(blocks[n], blocks[n] + size, n + 1), static_cast<ptrdiff_t>(size)) << size;
        }
        EXPECT_EQ(board.memory.LiveBytes(), 3 * size);
        ZOK_Free_F(blocks[1], __FILE__, __LINE__);
        void* again = ZOK_Malloc_F(memory, size, __FILE__, __LINE__);
        // A block larger than any class is mapped anew; under the address sanitizer every block is its own.
#if !defined(ZOK_ADDRESS_SANITIZER)
        if (size <= 262'128) {
            EXPECT_EQ(again, blocks[1]) << size;
        }
#endif
        ZOK_Free_F(again, __FILE__, __LINE__);
        ZOK_Free_F(blocks[0], __FILE__, __LINE__);
        ZOK_Free_F(blocks[2], __FILE__, __LINE__);
        EXPECT_EQ(board.memory.LiveBlocks(), 0u) << size;
    }
}

// A board that frees a great many blocks, as a demoted master does, leaves the heap that the other board and
// the simulated peers share as it was: its allocator would otherwise sort those pieces inside a later call of
// the other board.
TEST_F(Framework, BlocksGivenBackStayWithTheBoard) {
#if defined(ZOK_ADDRESS_SANITIZER)
    GTEST_SKIP() << "under the address sanitizer every block is an allocation of its own";
#endif
    std::vector<void*> blocks(100'000);
    for (size_t n = 0; n < blocks.size(); ++n) blocks[n] = ZOK_Malloc_F(memory, 200 + n % 4 * 100, __FILE__, __LINE__);
    // Every other block first, so that no two pieces given back lie side by side.
    const size_t freePieces = mallinfo2().ordblks;
    for (size_t n = 0; n < blocks.size(); n += 2) ZOK_Free_F(blocks[n], __FILE__, __LINE__);
    EXPECT_LT(mallinfo2().ordblks, freePieces + 100);
    for (size_t n = 1; n < blocks.size(); n += 2) ZOK_Free_F(blocks[n], __FILE__, __LINE__);
}

// The component's context, of most of a MiB, is the board's own: from the shared heap, after the simulated peers
// had freed a great many blocks, it took over a millisecond to allocate inside the component's first call. The host
// maps the board's first region with its pages before that call, so that filling the context meets no page fault.
TEST_F(Framework, TheComponentsContextIsTheBoardsOwnZeroedAndTouchesNoFreshPage) {
#if defined(ZOK_ADDRESS_SANITIZER)
    GTEST_SKIP() << "under the address sanitizer the context is an allocation of its own";
#endif
    constexpr size_t kSize = 844 * 1024;
    const auto minorFaults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    board.memory.MapRegionAhead();
    const struct mallinfo2 before = mallinfo2();
    const long faultsBefore = minorFaults();

    auto* context = static_cast<uint8_t*>(ZOK_CompLocalCreate(kComponentId, kSize));
    ASSERT_NE(context, nullptr);
    const auto zeroes = std::count(context, context + kSize, 0);
    std::fill_n(context, kSize, 0xA5);

    // Fresh pages would fault once each, over 200 times; a test run alone may fault on code first run. Under an
    // emulator the faults counted are the emulator's own, whatever the host maps ahead.
    if (!std::getenv("TNQ_UNDER_EMULATOR")) {
        EXPECT_LT(minorFaults() - faultsBefore, 16);
    }
    EXPECT_EQ(zeroes, static_cast<ptrdiff_t>(kSize));
    const struct mallinfo2 after = mallinfo2();
    EXPECT_LT(after.uordblks + after.hblkhd, before.uordblks + before.hblkhd + kSize / 2);
    EXPECT_EQ(board.ComponentContext(), context);
}

// A handle lasts as long as its board, and is carved from the board's memory as the context is: a standby makes its
// first handles in its first call, where a block from the shared heap had cost a millisecond.
TEST_F(Framework, MemoryHandlesAreTheBoardsOwn) {
#if defined(ZOK_ADDRESS_SANITIZER)
    GTEST_SKIP() << "under the address sanitizer each handle is an allocation of its own";
#endif
    constexpr uint32_t kHandles = 1000;
    board.memory.MapRegionAhead();
    const struct mallinfo2 before = mallinfo2();
    std::vector<ZOK_MEM_HANDLE> handles(kHandles);
    const struct mallinfo2 afterVector = mallinfo2();
    for (uint32_t n = 0; n < kHandles; ++n)
        ASSERT_EQ(ZOK_HandleInitialize_Ex(kComponentId, 100 + n, 0, 0, handles[n]), ZOK_OK);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_LT(after.uordblks + after.hblkhd, afterVector.uordblks + afterVector.hblkhd + 1024)
        << "from " << before.uordblks + before.hblkhd;

    // Each still counts its own blocks, and they are told in the order made.
    void* first = ZOK_Malloc_F(handles[0], 10, __FILE__, __LINE__);
    void* last = ZOK_Malloc_F(handles[kHandles - 1], 20, __FILE__, __LINE__);
    EXPECT_EQ(board.memory.LiveBlocks(100), 1u);
    EXPECT_EQ(board.memory.LiveBytes(100 + kHandles - 1), 20u);
    EXPECT_EQ(board.memory.DescribeLive(), "handle 0x64: 1 blocks, 10 bytes\nhandle 0x44b: 1 blocks, 20 bytes\n");
    ZOK_Free_F(first, __FILE__, __LINE__);
    ZOK_Free_F(last, __FILE__, __LINE__);
    for (ZOK_MEM_HANDLE& handle : handles) ZOK_HandleFinalize(handle);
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
