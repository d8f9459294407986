// The backup database lives on the board's disk: a board that dies and comes back finds it there.
#include "host/backup_db.h"
#include "host/board_capability.h"
#include "tests/support/router_test.h"

namespace {

using BoardDisk = RouterTest;

TEST_F(BoardDisk, ACrashedBoardKeepsItsDatabaseAndWhatItIs) {
    // Set before the master starts. The last check of this test reads it again to show that a
    // crash does not reset what the board can do.
    firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
    StartMaster();
    Settle();
    auto& service = firstBoard.Platform().Service<zok::BackupDatabase>();
    ASSERT_NE(service.Open(), nullptr);
    ASSERT_EQ(service.Open()->tables.size(), 16u);
    // A tear-down drops the tables; here the service refuses, as one that is restarting would.
    service.faults.refuseDrop = true;
    zok::BackupDatabase::Table& table = service.Open()->tables.begin()->second;
    table.records[{1, 2}] = {3};
    // Copied, because the reference to the table must not be used once the board has crashed.
    const std::string name = table.name;

    firstBoard.Crash();
    // Looked up anew after the crash instead of going on with the reference taken before it.
    const auto& after = firstBoard.Platform().Service<zok::BackupDatabase>();
    // The database is no longer open, yet it is still listed below with its tables: the crash ends
    // the session, not the data.
    EXPECT_EQ(after.Open(), nullptr);
    ASSERT_EQ(after.databases.size(), 1u);
    const zok::BackupDatabase::Database& kept = after.databases.begin()->second;
    ASSERT_EQ(kept.tables.size(), 16u);
    EXPECT_EQ(kept.tables.begin()->second.name, name);
    EXPECT_EQ(kept.tables.begin()->second.records.at({1, 2}), std::vector<uint8_t>{3});
    // The injected fault belongs to the running service and is gone after the crash, unlike the
    // records.
    EXPECT_FALSE(after.faults.refuseDrop);
    EXPECT_TRUE(firstBoard.Platform().Service<zok::BoardCapability>().supportsSoftReset);
}

}  // namespace

namespace {

// A master whose board restarts in place, with every peer there.
class StoredInterfaces : public RouterTest {
protected:
    StoredInterfaces() {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        StartAll();
        StartIfm();
        Settle();
    }

    // Dereferences both the open database and the table, so it may be called only after the
    // constructor has settled the boards.
    const zok::BackupDatabase::Table& Interfaces() { return *service().Open()->Find("TNQ_IFCB"); }
    zok::BackupDatabase& service() { return Master().Platform().Service<zok::BackupDatabase>(); }

    static constexpr uint32_t kLink = 21;
    // The key as stored: type 0x54, length 4, then the interface index. The index is written as a
    // single low byte, so kLink has to stay below 256.
    const std::vector<uint8_t> key{0, 0x54, 0, 4, 0, 0, 0, kLink};
};

TEST_F(StoredInterfaces, ALinkIsStoredAndItsDeleteWaitsWhileTheDatabaseRefuses) {
    config.ChangeTeLink(kLink, QOB_OP_ADD, 1, 7);
    Settle();
    ASSERT_EQ(Interfaces().records.count(key), 1u);

    service().faults.refuseWrites = true;
    config.ChangeTeLink(kLink, QOB_OP_DELETE);
    Settle();
    Advance(20s);
    // The record is still there 20 seconds after the delete, since the database has refused it so
    // far.
    EXPECT_EQ(Interfaces().records.count(key), 1u);

    service().faults.refuseWrites = false;
    // Nothing asks for the delete again; it is retried by itself and has gone through by 36
    // seconds after the request.
    Advance(16s);
    EXPECT_EQ(Interfaces().records.count(key), 0u);
}

}  // namespace
