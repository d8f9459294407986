// The logs that a board keeps of what its component reported: records written inside a call take blocks that
// the host kept ahead, and read back as written, oldest first, the newest of them only.
#include "host/sanitizers.h"
#include "tests/support/platform_test.h"
#include "zok/dru.h"

namespace {

class Logs : public PlatformTest {
protected:
    zok::Log<zok::LogRecord>& Diagnostics() { return board.Service<zok::Reports>().diagnostics; }
};

// A block that the logs keep is taken only while some are left, so a pool that never ran dry met no heap.
TEST_F(Logs, RecordsWrittenAfterATopUpTakeTheBlocksKept) {
#if defined(ZOK_ADDRESS_SANITIZER)
    GTEST_SKIP() << "under the address sanitizer no block is kept";
#endif
    constexpr size_t kRecords = 200;
    Diagnostics();
    zok::KeepLogBlocks(64);
    const size_t kept = zok::KeptLogBlocks();
    ASSERT_GE(kept, 64u);

    for (size_t n = 0; n < kRecords; ++n) DRU_DiagLog(kComponentId, 0x51, "record %zu", n);
    ASSERT_EQ(Diagnostics().size(), kRecords);
    const size_t recordsABlock = zok::kLogBlockBytes / sizeof(zok::LogRecord);
    // The log's first block, and its first index given back as it grew, were in hand before.
    EXPECT_GE(kept - zok::KeptLogBlocks(), kRecords / recordsABlock - 2);
    EXPECT_GT(zok::KeptLogBlocks(), 0u);

    zok::KeepLogBlocks(64);
    EXPECT_GE(zok::KeptLogBlocks(), 64u);
}

TEST_F(Logs, ALogReadsBackItsNewestRecordsInTheOrderWritten) {
    constexpr size_t kOver = 25;
    for (size_t n = 0; n < zok::Reports::kKept + kOver; ++n) {
        DRU_DiagLog(kComponentId, static_cast<uint32_t>(n), "record %zu of the diagnostic log", n);
        if (n % 1000 == 0) zok::KeepLogBlocks(64);
    }
    const zok::Log<zok::LogRecord>& log = Diagnostics();
    ASSERT_EQ(log.size(), zok::Reports::kKept);
    size_t n = kOver;
    for (const zok::LogRecord& record : log) {
        if (record.logId != n || record.text != "record " + std::to_string(n) + " of the diagnostic log") {
            ADD_FAILURE() << "record " << n << " reads " << record.logId << " '" << record.text << "'";
            break;
        }
        ++n;
    }
    EXPECT_EQ(n, zok::Reports::kKept + kOver);
}

}  // namespace
