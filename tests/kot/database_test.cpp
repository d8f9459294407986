// The backup database on a master whose board can restart it in place: the opening of the database,
// its statuses, its tables, the writes that wait for it and the query messages of its selects.
#include "kot/database.h"

#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/kot.h"
#include "store/interface.h"
#include "tests/support/component_test.h"
#include "tests/support/hex.h"
#include "tnq/job.h"

namespace {

using zok::BackupDatabase;

class BackupDb : public ComponentTest {
protected:
    void Start(bool supported = true) {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true,
                                                                 .supportsSoftReset = supported};
        StartMaster();
        Settle();
    }

    TNQ_KOT_CB_S& kot() { return *ctx.kot; }
    uint32_t IdOf(KotTable type) { return kot().Table(type).uiTableID; }

    const BackupDatabase::Table& Stored(KotTable type) {
        const BackupDatabase::Database* db = service.Open();
        if (!db) throw std::runtime_error("no database open");
        return db->tables.at(IdOf(type));
    }

    void Announce(uint32_t status, uint32_t tableId = 0) {
        service.Announce(firstBoard.Platform(), status, tableId);
        Settle();
    }

    static std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }

    Result Write(KotTable type, std::vector<uint8_t> key, std::vector<uint8_t> value) {
        return TNQ_BAS_KOT_UpdateRec(type, key.size(), value.size(), key.data(), value.data(), ctx);
    }
    Result Delete(KotTable type, std::vector<uint8_t> key) {
        return TNQ_BAS_KOT_DeleteRec(type, key.size(), key.data(), ctx);
    }

    Result Query(uint32_t dbId, uint32_t tableId, uint32_t select, uint32_t status) {
        std::vector<uint8_t> message(sizeof(ZOK_CTRL_HEADER_S) + sizeof(KOT_QUERY_S));
        message[3] = MSG_KOT_NOTIFY_QUERY;
        KOT_QUERY_S query{};
        query.dbId = dbId;
        query.tableId = tableId;
        query.select = select;
        query.status = status;
        std::memcpy(message.data() + sizeof(ZOK_CTRL_HEADER_S), &query, sizeof(query));
        return TNQ_SCH_KOT_ProcQueryMsg({YAX_IID_NORMAL, 44, KOT_SERVICE_PID, message}, ctx);
    }

    BackupDatabase& service = firstBoard.Platform().Service<BackupDatabase>();
};

TEST_F(BackupDb, AReadyDatabaseGetsItsSixteenTablesEachCountedAsRecovered) {
    Start();
    ASSERT_NE(service.Open(), nullptr);
    EXPECT_EQ(kot().dbId, service.Open()->id);
    EXPECT_EQ(kot().dbStatus, KOT_STATUS_READY);
    EXPECT_EQ(service.Open()->tables.size(), TNQ_KOT_TABLE_COUNT);
    for (const TNQ_KOT_TABLE_S& table : kot().tables) {
        EXPECT_EQ(table.ucTableState, KOT_STATUS_TABLE_CREATED) << table.name;
        EXPECT_EQ(table.recovery, TNQ_KOT_RECOVERY_STATE_E::Ended) << table.name;
        EXPECT_EQ(service.Open()->tables.at(table.uiTableID).name, table.name);
    }
    const BackupDatabase::Table& crossConnects = Stored(KotTable::TNQ_LSPXC);
    EXPECT_EQ(crossConnects.name, "TNQ_LSPXC");
    EXPECT_EQ(crossConnects.keyMaxLength, 44);
    EXPECT_EQ(crossConnects.valueMaxLength, 132);
    EXPECT_EQ(crossConnects.maxRecords, 132096u);
    EXPECT_EQ(Stored(KotTable::TNQ_EGRESSOAM6).name, "TNQ_EGRESSOAM6");
    EXPECT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx));
    EXPECT_NE(kot().reBackupTimer, 0u);
}

TEST_F(BackupDb, TablesThatExistAreTakenAsTheyAreAndReadBack) {
    BackupDatabase::Database& kept = service.databases[service.serviceName];
    kept.id = service.lastDbId = 7;
    kept.tables[3] = {.name = "TNQ_TUNNEL", .id = 3, .keyMaxLength = 32, .valueMaxLength = 328, .maxRecords = 9};
    kept.tables[3].records[{1, 2}] = {3};
    kept.lastTableId = 3;
    Start();
    EXPECT_EQ(kot().dbId, 7u);
    EXPECT_EQ(IdOf(KotTable::TNQ_TUNNEL), 3u);
    EXPECT_EQ(kot().Table(KotTable::TNQ_TUNNEL).ucTableState, KOT_STATUS_CACHE_READY);
    // The record, which holds no tunnel, is read back and fails; it stays for smoothing to judge.
    const TNQ_KOT_WARM_RESET_STAT_S& tunnels = kot().warmReset[Raw(KotTable::TNQ_TUNNEL)];
    EXPECT_EQ(tunnels.read, 1u);
    EXPECT_EQ(tunnels.failed, 1u);
    EXPECT_EQ(Stored(KotTable::TNQ_TUNNEL).records.size(), 1u);
    EXPECT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx));
}

TEST_F(BackupDb, SoftResetIsSupportedWhereTheBoardOrTheConfigurationSaysSo) {
    Start();
    const struct {
        bool query;
        bool infoFails;
        bool supports;
        uint8_t eternity;
        bool expected;
    } cases[] = {
        {false, false, true, 0, false}, {false, false, false, 1, true}, {true, true, true, 0, false},
        {true, true, false, 1, true},   {true, false, true, 0, true},   {true, false, false, 0, false},
        {true, false, false, 1, true},
    };
    for (const auto& c : cases) {
        firstBoard.Platform().Service<zok::BoardCapability>() = {
            .hasSoftResetQuery = c.query, .hardInfoFails = c.infoFails, .supportsSoftReset = c.supports};
        ctx.config.ucSrtpPathEternity = c.eternity;
        TNQ_BAS_KOT_SetSupportSoftresetFlag(ctx);
        EXPECT_EQ(TNQ_BAS_KOT_IsSupportSoftreset(ctx), c.expected)
            << c.query << c.infoFails << c.supports << int(c.eternity);
    }
}

TEST_F(BackupDb, AnUninitialisedServiceIsAskedAgainAndAFailedOpenGivesUpSoftReset) {
    service.faults.notInitialised = true;
    Start();
    Advance(5s);
    EXPECT_EQ(service.Open(), nullptr);
    EXPECT_NE(kot().openDbTimer, 0u);
    service.faults.notInitialised = false;
    Advance(2s);
    ASSERT_NE(service.Open(), nullptr);
    EXPECT_EQ(kot().openDbTimer, 0u);
    EXPECT_EQ(kot().dbId, service.Open()->id);
    EXPECT_TRUE(TNQ_BAS_KOT_IsSupportSoftreset(ctx));

    service.faults.openFails = true;
    TNQ_BAS_KOT_OpenDB(ctx);
    EXPECT_FALSE(TNQ_BAS_KOT_IsSupportSoftreset(ctx));
    EXPECT_EQ(kot().openDbTimer, 0u);
}

TEST_F(BackupDb, StatusesChangeTheDatabaseOrTheOneTableTheyName) {
    Start();
    const uint32_t dbId = kot().dbId;
    const uint32_t crossConnects = IdOf(KotTable::TNQ_LSPXC);

    Announce(KOT_STATUS_CACHE_FULL, crossConnects);
    EXPECT_EQ(kot().Table(KotTable::TNQ_LSPXC).ucTableState, KOT_STATUS_CACHE_FULL);
    EXPECT_EQ(kot().Table(KotTable::TNQ_TUNNEL).ucTableState, KOT_STATUS_TABLE_CREATED);
    EXPECT_EQ(kot().reBackupTimer, 0u);
    EXPECT_FALSE(TNQ_BAS_KOT_IsTableWriteReady(KotTable::TNQ_LSPXC, ctx));
    Announce(KOT_STATUS_CACHE_READY, crossConnects);
    EXPECT_EQ(kot().Table(KotTable::TNQ_LSPXC).ucTableState, KOT_STATUS_CACHE_READY);
    EXPECT_TRUE(TNQ_BAS_KOT_IsTableWriteReady(KotTable::TNQ_LSPXC, ctx));
    EXPECT_NE(kot().reBackupTimer, 0u);

    for (uint32_t ignored : {4u, 5u, 9u}) {
        Announce(ignored);
        EXPECT_EQ(kot().dbStatus, KOT_STATUS_READY);
    }

    Announce(KOT_STATUS_CACHE_READ_ONLY);
    EXPECT_EQ(kot().dbStatus, KOT_STATUS_CACHE_READ_ONLY);
    EXPECT_EQ(kot().dbId, dbId);
    EXPECT_TRUE(TNQ_BAS_KOT_IsTableReadReady(KotTable::TNQ_LSPXC, ctx));
    EXPECT_FALSE(TNQ_BAS_KOT_IsTableWriteReady(KotTable::TNQ_LSPXC, ctx));

    Announce(KOT_STATUS_RSM_FULL);
    EXPECT_EQ(kot().dbStatus, KOT_STATUS_RSM_FULL);
    for (const TNQ_KOT_TABLE_S& table : kot().tables) EXPECT_EQ(table.ucTableState, KOT_STATUS_RSM_FULL);
    EXPECT_FALSE(TNQ_BAS_KOT_IsTableReadReady(KotTable::TNQ_LSPXC, ctx));

    Announce(KOT_STATUS_UNREADY_ALSO);
    EXPECT_EQ(kot().dbStatus, KOT_STATUS_UNREADY_ALSO);
    EXPECT_EQ(kot().dbId, dbId);
}

TEST_F(BackupDb, ARefusedCreateIsTriedAHundredAndOneTimesMoreThenLeft) {
    service.faults.refuseCreate = true;
    Start();
    EXPECT_EQ(service.createRequests, TNQ_KOT_TABLE_COUNT);
    for (int i = 0; i < 110; ++i) Advance(2s);
    EXPECT_EQ(service.createRequests, TNQ_KOT_TABLE_COUNT * 102);
    for (const TNQ_KOT_TABLE_S& table : kot().tables) {
        EXPECT_EQ(table.retryTimer, 0u);
        EXPECT_EQ(table.ucTableState, TNQ_KOT_TABLE_STATE_UNKNOWN);
        EXPECT_EQ(table.recovery, TNQ_KOT_RECOVERY_STATE_E::Ended);
    }
    EXPECT_TRUE(service.Open()->tables.empty());
}

// A refused write holds back all that follow, so that a delete never overtakes an earlier write of its key.
TEST_F(BackupDb, WritesWaitInOrderBehindARefusalUntilTheTableIsReadyAgain) {
    Start();
    ASSERT_EQ(Write(KotTable::TNQ_IFCB, {1}, {10}), TNQ_OK);
    EXPECT_EQ(Stored(KotTable::TNQ_IFCB).records.at({1}), Bytes({10}));

    Announce(KOT_STATUS_CACHE_FULL, IdOf(KotTable::TNQ_TUNNEL));
    EXPECT_NE(Write(KotTable::TNQ_TUNNEL, {5}, {50}), TNQ_OK);
    EXPECT_EQ(Write(KotTable::TNQ_IFCB, {2}, {20}), 1);
    EXPECT_EQ(Delete(KotTable::TNQ_IFCB, {1}), TNQ_OK);
    EXPECT_EQ(Write(KotTable::TNQ_IFCB, {3}, {30}), 1);
    EXPECT_EQ(Delete(KotTable::TNQ_IFCB, {3}), TNQ_OK);
    EXPECT_EQ(kot().backupRecords.Size(), 5u);
    EXPECT_EQ(Stored(KotTable::TNQ_IFCB).records.size(), 1u);

    // The re-backup job meets the full table again and waits longer.
    Advance(5s);
    EXPECT_EQ(kot().backupRecords.Size(), 5u);
    Announce(KOT_STATUS_CACHE_READY, IdOf(KotTable::TNQ_TUNNEL));
    Advance(16s);
    EXPECT_TRUE(kot().backupRecords.Empty());
    EXPECT_EQ(Stored(KotTable::TNQ_TUNNEL).records.at({5}), Bytes({50}));
    EXPECT_EQ(Stored(KotTable::TNQ_IFCB).records, (std::map<std::vector<uint8_t>, std::vector<uint8_t>>{{{2}, {20}}}));
}

TEST_F(BackupDb, AReBackupRunWritesAtMostARunsRecordsAndReportsTheShareItUsed) {
    Start();
    const auto add = [&](KotTable type, uint8_t key) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(key >> 8), key};
        ASSERT_EQ(TNQ_BAS_KOT_BackupRecordAdd(type, kKotWrite, 2, 2, bytes, bytes, ctx), TNQ_OK);
    };
    TNQ_JOB_CB_S job{};
    for (uint32_t i = 0; i < kKotRecordsPerRun + 6; ++i) add(KotTable::TNQ_IFCB, i % 250);
    ZOK_JOB_SLICE_S slice{};
    EXPECT_EQ(TNQ_COR_KOT_ProcReBackupJobExec(job, slice, ctx), TNQ_JOB_CONTINUE);
    EXPECT_EQ(slice.load, 100u);
    EXPECT_EQ(kot().backupRecords.Size(), 6u);
    TNQ_BAS_KOT_BackupListDestroy(ctx);

    Announce(KOT_STATUS_CACHE_FULL, IdOf(KotTable::TNQ_TUNNEL));
    for (int i = 0; i < 300; ++i) add(KotTable::TNQ_IFCB, i % 250);
    add(KotTable::TNQ_TUNNEL, 1);
    add(KotTable::TNQ_IFCB, 1);
    EXPECT_EQ(TNQ_COR_KOT_ProcReBackupJobExec(job, slice, ctx), TNQ_JOB_DONE);
    EXPECT_EQ(slice.load, 300u * 100 / kKotRecordsPerRun);
    ASSERT_EQ(kot().backupRecords.Size(), 2u);
    EXPECT_EQ(kot().backupRecords.First()->type, KotTable::TNQ_TUNNEL);
    EXPECT_NE(kot().reBackupTimer, 0u);
}

TEST_F(BackupDb, WithoutSoftResetNothingIsWritten) {
    Start(false);
    EXPECT_FALSE(TNQ_BAS_KOT_IsNeedBackup(ctx));
    EXPECT_EQ(Write(KotTable::TNQ_IFCB, {1}, {1}), TNQ_OK);
    EXPECT_EQ(Delete(KotTable::TNQ_IFCB, {1}), TNQ_OK);
    EXPECT_EQ(Write(KotTable::TNQ_IFCB, {}, {1}), TNQ_ERR_FAILED);
    EXPECT_EQ(service.Open(), nullptr);
    EXPECT_EQ(service.writes + service.deletes, 0u);
    EXPECT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx));
}

TEST_F(BackupDb, QueryMessagesReachOnlyTheCallbacksOfTheirSelect) {
    Start();
    const uint32_t dbId = kot().dbId;
    const uint32_t tunnels = IdOf(KotTable::TNQ_TUNNEL);
    ASSERT_EQ(TNQ_COR_KOT_QueryProcTreeInsertNode(KotTable::TNQ_TUNNEL, 5, TNQ_COR_KOT_ProcDisplayQueryReady,
                                                  TNQ_COR_KOT_ProcDisplayQueryFailed,
                                                  TNQ_COR_KOT_ProcDisplayQueryFinish, ctx),
              TNQ_OK);
    EXPECT_EQ(TNQ_COR_KOT_QueryProcTreeInsertNode(KotTable::TNQ_TUNNEL, 5, TNQ_COR_KOT_ProcDisplayQueryReady,
                                                  TNQ_COR_KOT_ProcDisplayQueryFailed,
                                                  TNQ_COR_KOT_ProcDisplayQueryFinish, ctx),
              TNQ_ERR_FAILED);

    EXPECT_EQ(Query(dbId + 1, tunnels, 5, KOT_QUERY_READY), TNQ_ERR_FAILED);
    EXPECT_EQ(Query(dbId, 999, 5, KOT_QUERY_READY), TNQ_ERR_FAILED);
    EXPECT_EQ(Query(dbId, tunnels, 6, KOT_QUERY_READY), TNQ_ERR_FAILED);
    uint32_t reading = 7;
    TNQ_COR_KOT_GetQueryReadingFlag(KotTable::TNQ_TUNNEL, 5, reading, ctx);
    EXPECT_EQ(reading, 0u);
    EXPECT_EQ(Query(dbId, tunnels, 5, KOT_QUERY_READY), TNQ_OK);
    TNQ_COR_KOT_GetQueryReadingFlag(KotTable::TNQ_TUNNEL, 5, reading, ctx);
    EXPECT_EQ(reading, 1u);
    TNQ_COR_KOT_QueryProcTreeDeleteNode(KotTable::TNQ_TUNNEL, 5, ctx);
    EXPECT_TRUE(kot().queryProcs.Empty());
}

// Only a recovery's own select may give its table up; a display's slow select must leave the recovery be.
TEST_F(BackupDb, ASelectWhoseReadyNeverComesGivesUpOnlyARecovery) {
    Start();
    TNQ_KOT_TABLE_S& table = kot().Table(KotTable::TNQ_SRLSP);
    table.recovery = TNQ_KOT_RECOVERY_STATE_E::Selecting;
    ASSERT_EQ(TNQ_COR_KOT_QueryProcTreeInsertNode(KotTable::TNQ_SRLSP, 5, TNQ_COR_KOT_ProcDisplayQueryReady,
                                                  TNQ_COR_KOT_ProcDisplayQueryFailed,
                                                  TNQ_COR_KOT_ProcDisplayQueryFinish, ctx),
              TNQ_OK);
    Advance(201s);
    EXPECT_EQ(table.recovery, TNQ_KOT_RECOVERY_STATE_E::Selecting);
    EXPECT_EQ(kot().queryProcs.Size(), 1u);
    TNQ_COR_KOT_QueryProcTreeDeleteNode(KotTable::TNQ_SRLSP, 5, ctx);

    uint32_t select = 0;
    service.faults.loseReady = true;
    ASSERT_EQ(TNQ_BAS_KOT_BeginSelect(KotTable::TNQ_SRLSP, select, ctx), TNQ_OK);
    ASSERT_EQ(TNQ_COR_KOT_QueryProcTreeInsertNode(KotTable::TNQ_SRLSP, select, TNQ_COR_KOT_ProcRecoveryQueryReady,
                                                  TNQ_COR_KOT_ProcRecoveryQueryFailed,
                                                  TNQ_COR_KOT_ProcRecoveryQueryFinish, ctx),
              TNQ_OK);
    Advance(199s);
    EXPECT_EQ(table.recovery, TNQ_KOT_RECOVERY_STATE_E::Selecting);
    Advance(2s);
    EXPECT_EQ(table.recovery, TNQ_KOT_RECOVERY_STATE_E::Ended);
    EXPECT_TRUE(kot().queryProcs.Empty());
    EXPECT_TRUE(service.selects.empty());
}

TEST_F(BackupDb, TheRecoveryMonitorGivesUpWhatIsLeftAndStops) {
    Start();
    kot().Table(KotTable::TNQ_RING).recovery = TNQ_KOT_RECOVERY_STATE_E::NotBegun;
    kot().Table(KotTable::TNQ_SRLSP).recovery = TNQ_KOT_RECOVERY_STATE_E::Reading;
    TNQ_BAS_KOT_CreateSoftResetRecoverMonitorTimer(ctx);
    const HOZUN_TIMER monitor = kot().recoverMonitorTimer;
    ASSERT_NE(monitor, 0u);
    TNQ_BAS_KOT_CreateSoftResetRecoverMonitorTimer(ctx);
    EXPECT_EQ(kot().recoverMonitorTimer, monitor);
    Advance(301s);
    EXPECT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx));
    EXPECT_EQ(kot().recoverMonitorTimer, 0u);
}

}  // namespace

namespace {

class BatchBackup : public BackupDb {
protected:
    BatchBackup() { Start(); }

    Result Run() {
        slice = {};
        return TNQ_COR_KOT_ProcBatchBackupJobExec(job, slice, ctx);
    }

    TNQ_JOB_CB_S job{};
    ZOK_JOB_SLICE_S slice{};
};

TEST_F(BatchBackup, EmptyTablesAreAllDoneInTheFirstRun) {
    ASSERT_EQ(TNQ_BAS_KOT_CreateBatchBackupTimer(ctx), TNQ_OK);
    EXPECT_EQ(kot().batchQueue.Size(), TNQ_KOT_TABLE_COUNT);
    EXPECT_NE(kot().batchBackupTimer, 0u);
    EXPECT_EQ(Run(), TNQ_JOB_DONE);
    EXPECT_EQ(slice.load, 1u);
    EXPECT_TRUE(kot().batchQueue.Empty());
    EXPECT_EQ(kot().batchBackupTimer, 0u);
}

TEST_F(BatchBackup, ARunWritesAtMostARunsRecordsAndTheNextGoesOnFromThere) {
    const uint32_t interfaces = kKotRecordsPerRun + 476;
    for (uint32_t ifIndex = 1; ifIndex <= interfaces; ++ifIndex) ASSERT_NE(TNQ_CreateIfCb(ifIndex, ctx), nullptr);
    TNQ_BAS_KOT_CreateBatchBackupTimer(ctx);
    EXPECT_EQ(Run(), TNQ_JOB_CONTINUE);
    EXPECT_EQ(slice.load, 100u);
    EXPECT_EQ(Stored(KotTable::TNQ_IFCB).records.size(), kKotRecordsPerRun);
    EXPECT_EQ(Run(), TNQ_JOB_DONE);
    EXPECT_EQ(slice.load, 476u * 100 / kKotRecordsPerRun);
    EXPECT_EQ(Stored(KotTable::TNQ_IFCB).records.size(), interfaces);
}

TEST_F(BatchBackup, ARefusedRecordHoldsTheBatchWhereItStood) {
    for (uint32_t ifIndex = 1; ifIndex <= 3; ++ifIndex) ASSERT_NE(TNQ_CreateIfCb(ifIndex, ctx), nullptr);
    TNQ_BAS_KOT_CreateBatchBackupTimer(ctx);
    service.faults.refuseWrites = true;
    EXPECT_EQ(Run(), TNQ_JOB_DONE);
    EXPECT_EQ(kot().batchQueue.Size(), TNQ_KOT_TABLE_COUNT);
    EXPECT_TRUE(kot().batchQueue.First()->resumes);
    EXPECT_NE(kot().batchBackupTimer, 0u);
    service.faults.refuseWrites = false;
    Advance(16s);
    EXPECT_EQ(Stored(KotTable::TNQ_IFCB).records.size(), 3u);
    EXPECT_TRUE(kot().batchQueue.Empty());
    EXPECT_EQ(kot().batchBackupTimer, 0u);
}

// The walk of tunnels writes only bidirectional ones, so a waiting record of any other must outlive the start.
TEST_F(BatchBackup, AStartKeepsTheWaitingRecordsThatNoWalkWillWriteAndAnOverflowDropsAll) {
    const auto add = [&](KotTable type, std::vector<uint8_t> key) {
        ASSERT_EQ(TNQ_BAS_KOT_BackupRecordAdd(type, kKotDelete, key.size(), 0, key.data(), nullptr, ctx), TNQ_OK);
    };
    add(KotTable::TNQ_IFCB, Hex("00540004 00000001"));
    add(KotTable::TNQ_TUNNEL, Hex("0009000c 0a000001 00070000 0a000002"));
    add(KotTable::TNQ_IFCB, Hex("00540004 00000002"));
    TNQ_BAS_KOT_CreateBatchBackupTimer(ctx);
    ASSERT_EQ(kot().backupRecords.Size(), 1u);
    EXPECT_EQ(kot().backupRecords.First()->type, KotTable::TNQ_TUNNEL);

    for (uint32_t i = kot().backupRecords.Size(); i <= 100000; ++i) add(KotTable::TNQ_IFCB, Hex("00540004 00000003"));
    EXPECT_EQ(kot().backupRecords.Size(), 100001u);
    const uint8_t key[] = {0, 0x54, 0, 4, 0, 0, 0, 4};
    EXPECT_EQ(TNQ_BAS_KOT_BackupRecordAdd(KotTable::TNQ_IFCB, kKotDelete, sizeof(key), 0, key, nullptr, ctx), TNQ_OK);
    EXPECT_TRUE(kot().backupRecords.Empty());
    EXPECT_EQ(kot().batchQueue.Size(), TNQ_KOT_TABLE_COUNT);
}

}  // namespace
