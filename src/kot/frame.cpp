// The tie to the platform's backup database: the control block, the soft-reset support flag, the
// opening of the database and the messages of its service. Only a master that supports soft reset
// uses the database; everything else leaves the subsystem inert. The database's status drives the
// tables, the waiting writes and the recovery; a recovery that does not progress is given up by a
// monitor, one table a period.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "frame/timers.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/text.h"
#include "zok/dru.h"

namespace {

// Keeps the database's state in one control block, ctx.kot, and changes it as service messages and
// timers come in. TNQ_SCH_KOT_Init must create the block first; the three message handlers return
// TNQ_ERR_FAILED without it. Opening needs the stored name and is repeated by a timer while the
// service is not initialised. After that, a ready database, a ready cache or a created table
// starts the next table's recovery and the backup timer, whereas an unready, read-only or full
// state or a dropped table deletes that timer. Query answers are passed on only if they carry the
// current database id.
constexpr uint32_t kDiagLogId = 0x0906002F;
constexpr uint32_t kServiceNameKind = 1;
constexpr uint32_t kOpenDbPeriodMs = 2000;
// Five minutes. A table being read thus has at least one full period between two looks of the
// monitor.
constexpr uint32_t kRecoverMonitorPeriodMs = 300000;
constexpr uint32_t kReBackupPeriodMs = 4000;
// The size includes the terminator, so a formatted diagnostic text is cut after 179 characters.
constexpr size_t kDiagTextSize = 180;

// A name may fill all KOT_NAME_LEN bytes and then has no terminator. strnlen and the precision
// keep the read inside the array, and the extra byte of the result makes room for the terminator.
FixedText<KOT_NAME_LEN + 1> NameText(const char (&name)[KOT_NAME_LEN]) {
    return FixedText<KOT_NAME_LEN + 1>().Append("%.*s", static_cast<int>(strnlen(name, KOT_NAME_LEN)), name);
}

void StartReBackupTimer(TNQ_LOCAL_S& ctx) { TNQ_BAS_KOT_CreateBackupTimer(kReBackupPeriodMs, ctx); }

}  // namespace

// Fills in the ids that address a request. Types from KotTable::None upwards have no entry in the
// tables and get table id 0 instead of a lookup. The control block must exist, as it is
// dereferenced without a test.
KOT_REQ_S TNQ_BAS_KOT_Request(KotTable type, const TNQ_LOCAL_S& ctx) {
    const TNQ_KOT_CB_S& kot = *ctx.kot;
    return {kot.dbId, type < KotTable::None ? kot.Table(type).uiTableID : 0, kot.reserved};
}

void TNQ_BAS_KOT_DiagLog(const char* text, TNQ_LOCAL_S& ctx) {
    // The seven arguments must match the seven conversions in order and type. The text is itself
    // an argument and not the format, so a percent sign in it is printed as it stands.
    DRU_DiagLog(ctx.self.TnqCid, kDiagLogId, "%s%s%s%x%s%x%s", "NONE", "NONE", "TNQ", ctx.self.TnqCid, "KOT", 0u, text);
}

void TNQ_BAS_KOT_DiagLogf(TNQ_LOCAL_S& ctx, const char* format, ...) {
    char text[kDiagTextSize] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    TNQ_BAS_KOT_DiagLog(text, ctx);
}

Result TNQ_SCH_KOT_Init(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq kot init start.");
    auto* kot = TNQ_New<TNQ_KOT_CB_S>(MemClass::BackupDb, ctx);
    if (!kot) {
        TNQ_ERROR(ctx, "Tnq kot init malloc error.");
        return TNQ_ERR_FAILED;
    }
    // Set before the tables are initialised, because TNQ_BAS_KOT_TableInit is handed only the
    // context and finds the block through it.
    ctx.kot = kot;
    kot->dbStatus = TNQ_KOT_STATUS_UNKNOWN;
    TNQ_BAS_KOT_TableInit(ctx);
    kot->bKotSkipIpv6Obj = 1;
    TNQ_INFO(ctx, "Tnq kot init end.");
    return TNQ_OK;
}

// Returns at once without a control block, so a second call does no harm. The block itself is
// freed last: closing needs its database id, and the timer helpers read their handles from it and
// would give up with an error if ctx.kot were already null.
void TNQ_SCH_KOT_DeInit(TNQ_LOCAL_S& ctx) {
    TNQ_KOT_CB_S* kot = ctx.kot;
    if (!kot) return;
    TNQ_INFO(ctx, "Tnq kot de-init start.");
    TNQ_BAS_KOT_TableDeInit(ctx);
    KOT_CloseDB(kot->dbId, ctx.self.TnqPid, 0);
    TNQ_BAS_KOT_DeleteOpenDBTimer(ctx);
    TNQ_BAS_KOT_DeleteBackupTimer(ctx);
    TNQ_BAS_KOT_BackupListDestroy(ctx);
    TNQ_COR_KOT_QueryProcTreeDestroy(ctx);
    // What the tear-down would release with its memory handles goes one by one, so nothing is left behind.
    TNQ_COR_KOT_DisplayTreeDestroy(ctx);
    while (TNQ_KOT_TBL_SEQ_NODE_S* node = kot->tableSequence.PopFirst()) TNQ_Delete(node);
    TNQ_BAS_KOT_BatchBackupQueueDestroy(ctx);
    while (TNQ_KOT_LSPXC_NODE_S* node = kot->lspXcNodes.PopFirst()) TNQ_Delete(node);
    TNQ_BAS_KOT_DeleteBatchBackupTimer(ctx);
    TNQ_BAS_KOT_DeleteSoftResetRecoverMonitorTimer(ctx);
    for (size_t type = 0; type < TNQ_KOT_TABLE_COUNT; ++type) TNQ_BAS_KOT_DeleteTabelRetryTimer(type, ctx);
    TNQ_Delete(kot);
    // Message and timer handlers that run later test this pointer, so clearing it makes them
    // return early instead of using freed memory.
    ctx.kot = nullptr;
    TNQ_INFO(ctx, "Tnq kot de-init end.");
}

// Decides from two sources: the configuration value ucSrtpPathEternity, where 1 forces support,
// and the board's own answer. With the value at 1 and a board answer of 0 the flag becomes 1; with
// both at 0 it stays 0.
void TNQ_BAS_KOT_SetSupportSoftresetFlag(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    const bool eternal = ctx.config.ucSrtpPathEternity == 1;
    kot.supportSoftReset = 0;
    ZOK_HARD_INFO_S info{};
    // Without the board query, or when the hardware information can't be read, the configuration
    // alone decides.
    if (!ZOK_HasBoardSoftResetQuery() || ZOK_GetHard_Info(info) != ZOK_OK) {
        kot.supportSoftReset = eternal ? 1 : 0;
    } else {
        const uint32_t answer = ZOK_IsBoardSupportSoftReset(info.words[2]);
        TNQ_INFO(ctx, "set flag.[support:%u]", kot.supportSoftReset);
        // Only an answer of exactly 1 counts as support; other values leave the decision to the
        // configuration.
        if (answer == 1 || eternal) kot.supportSoftReset = 1;
    }
    TNQ_INFO(ctx, "Set support soft reset flag ok.[support:%u]", kot.supportSoftReset);
}

// Also false before the control block is created and after it is freed, so callers need no test of
// their own.
bool TNQ_BAS_KOT_IsSupportSoftreset(const TNQ_LOCAL_S& ctx) { return ctx.kot && ctx.kot->supportSoftReset != 0; }

void TNQ_BAS_KOT_ServiceDBName(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return;
    // The name is fetched into a local buffer, so a failed call leaves the stored name as it was.
    char name[KOT_NAME_LEN] = {};
    if (ZOK_RESULT result = KOT_ServiceDBName(kServiceNameKind, name, sizeof(name)); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Get db name failed.[ret:%#x]", result);
        return;
    }
    std::memcpy(ctx.kot->dbName, name, sizeof(name));
    TNQ_INFO(ctx, "Get db name ok.[dbName:%s]", NameText(ctx.kot->dbName).c_str());
}

// Run at first opening and again on each tick of the retry timer. It opens by the name that
// TNQ_BAS_KOT_ServiceDBName stores, so that call has to come first. Success and final failure both
// delete the timer; only KOT_ERR_NOT_INIT keeps the attempts going.
void TNQ_BAS_KOT_OpenDB(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "slave board can not open db.");
        return;
    }
    // Received in a local, so the stored id changes only after a successful open.
    uint32_t id = 0;
    const ZOK_RESULT result = KOT_OpenDB(kot.dbName, ctx.self.TnqPid, 0, id);
    const auto name = NameText(kot.dbName);
    if (result == ZOK_OK) {
        kot.dbId = id;
        TNQ_BAS_KOT_DeleteOpenDBTimer(ctx);
        TNQ_INFO(ctx, "Open db ok.[dbId:%u dbName:%s]", kot.dbId, name.c_str());
        TNQ_BAS_KOT_DiagLogf(ctx, "Open db ok.[dbId:%u dbName:%s]", kot.dbId, name.c_str());
    } else if (result == KOT_ERR_NOT_INIT) {
        TNQ_INFO(ctx, "KOT does not init, try again.[dbName:%s ret:%#x]", name.c_str(), result);
        // On a retry tick the handle is already set and this call changes nothing; it starts the
        // timer only after the first failed attempt.
        TNQ_BAS_KOT_CreateOpenDBTimer(ctx);
        TNQ_BAS_KOT_DiagLogf(ctx, "KOT does not init, try again.[dbName:%s ret:%#x]", name.c_str(), result);
    } else {
        TNQ_ERROR(ctx, "Open db unsuccessful,give up softReset[dbName:%s ret:%#x]", name.c_str(), result);
        // From here on TNQ_BAS_KOT_IsSupportSoftreset answers false.
        kot.supportSoftReset = 0;
        TNQ_BAS_KOT_DeleteOpenDBTimer(ctx);
        TNQ_BAS_KOT_DiagLogf(ctx, "Open db unsuccessful, give up softReset[dbName:%s ret:%#x]", name.c_str(), result);
    }
}

HOZUN_TIMER TNQ_BAS_KOT_CreateTimer(uint32_t periodMs, TimerType type, const TNQ_TIMER_PARA_S* parameter,
                                    TNQ_LOCAL_S& ctx) {
    // Callers take a handle of 0 to mean that no timer is running.
    HOZUN_TIMER timer = 0;
    if (parameter) {
        TNQ_StartPeriodTimer(timer, type, periodMs, *parameter, ctx);
    } else {
        TNQ_StartPeriodTimer(timer, type, periodMs, ctx);
    }
    return timer;
}

// Takes the handle by reference, so the field in the control block itself is passed on. The create
// functions look at that field to tell whether a timer runs.
void TNQ_BAS_KOT_DeleteTimer(HOZUN_TIMER& timer, TNQ_LOCAL_S& ctx) { TNQ_DeleteTimer(timer, ctx); }

Result TNQ_BAS_KOT_CreateOpenDBTimer(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    // Keeps to a single timer. A second start would overwrite the handle of the first, which could
    // then no longer be deleted.
    if (ctx.kot->openDbTimer == 0) {
        ctx.kot->openDbTimer = TNQ_BAS_KOT_CreateTimer(kOpenDbPeriodMs, TimerType::KotOpenDb, nullptr, ctx);
    }
    return TNQ_OK;
}

Result TNQ_BAS_KOT_DeleteOpenDBTimer(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_BAS_KOT_DeleteTimer(ctx.kot->openDbTimer, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_ProcOpenDbTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    TNQ_BAS_KOT_OpenDB(ctx);
    // The outcome of the attempt is not returned; it shows in whether the timer still exists.
    return TNQ_OK;
}

Result TNQ_SCH_KOT_ProcDbStatusMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Receive MSG_KOT_NOTIFY_DBSTATUS.");
    KOT_DB_STATUS_S record{};
    if (ZOK_RESULT result = KOT_GetDBStatus(message, record); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Proc db status failed.[dbName:%s ret:%u]", NameText(ctx.kot->dbName).c_str(), result);
        return TNQ_ERR_FAILED;
    }
    const uint32_t status = record.status;
    TNQ_BAS_KOT_DiagLogf(ctx, "db state change to %u", status);

    using Action = Result (*)(const KOT_DB_STATUS_S&, TNQ_LOCAL_S&);
    // Indexed directly by the status value, so the order of the entries is fixed and a new status
    // must go into its own slot. The null entries mark values inside the range that have no
    // handler.
    static constexpr Action kActions[] = {
        /* 0 unready   */ TNQ_COR_KOT_StatusFsmActDbUnReady,
        /* 1 unready   */ TNQ_COR_KOT_StatusFsmActDbUnReady,
        /* 2 ready     */ TNQ_COR_KOT_StatusFsmActDbReady,
        /* 3 read-only */ TNQ_COR_KOT_StatusFsmActCacheReadOnly,
        /* 4           */ nullptr,
        /* 5           */ nullptr,
        /* 6 full      */ TNQ_COR_KOT_StatusFsmActCacheFull,
        /* 7 ready     */ TNQ_COR_KOT_StatusFsmActCacheReady,
        /* 8 rsm full  */ TNQ_COR_KOT_StatusFsmActRsmFull,
    };
    // The size is tested first, so the index is never out of range. Status 9 fails the size test
    // and status 4 meets a null entry; both are logged, change no state and count as handled.
    if (status >= std::size(kActions) || !kActions[status]) {
        TNQ_INFO(ctx, "invalid db status: %u.", status);
        return TNQ_OK;
    }
    const Result result = kActions[status](record, ctx);
    if (result == TNQ_OK) return TNQ_OK;
    switch (status) {
        case KOT_STATUS_UNREADY:
        case KOT_STATUS_UNREADY_ALSO: TNQ_ERROR(ctx, "Process db status fault failed: %u.", result); break;
        case KOT_STATUS_READY: TNQ_ERROR(ctx, "Process db status ready failed: %u.", result); break;
        case KOT_STATUS_CACHE_READ_ONLY: TNQ_ERROR(ctx, "Process db status read only failed: %u.", result); break;
        case KOT_STATUS_CACHE_FULL: TNQ_ERROR(ctx, "Process cache full failed: %u.", result); break;
        case KOT_STATUS_CACHE_READY: TNQ_ERROR(ctx, "Process cache ready failed: %u.", result); break;
        default: TNQ_ERROR(ctx, "Process rsm full failed: %u.", result); break;
    }
    return result;
}

// The id is taken over even though the database is unready, because TNQ_SCH_KOT_ProcQueryMsg
// compares the answers with it.
Result TNQ_COR_KOT_StatusFsmActDbUnReady(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    ctx.kot->dbId = record.dbId;
    ctx.kot->dbStatus = record.status;
    TNQ_INFO(ctx, "Proc db status unready.[dbId:%u dbStatus:%u]", ctx.kot->dbId, ctx.kot->dbStatus);
    TNQ_BAS_KOT_DeleteBackupTimer(ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_StatusFsmActDbReady(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    // Stored before the tables are created, because TNQ_BAS_KOT_Request takes the id for its
    // requests from the control block.
    ctx.kot->dbId = record.dbId;
    ctx.kot->dbStatus = record.status;
    TNQ_INFO(ctx, "Proc receiving kot db status ready.[dbID:%u dbStatus:%u]", ctx.kot->dbId, ctx.kot->dbStatus);
    TNQ_COR_KOT_CreateAllTable(ctx);
    TNQ_COR_KOT_StartRecoverNextTable(ctx);
    StartReBackupTimer(ctx);
    return TNQ_OK;
}

// Reading is still possible, so recovery moves on to the next table, while the backup timer is
// deleted because nothing can be written.
Result TNQ_COR_KOT_StatusFsmActCacheReadOnly(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    ctx.kot->dbStatus = KOT_STATUS_CACHE_READ_ONLY;
    TNQ_INFO(ctx, "Proc receiving cache read only.[dbId:%u tblId:%u dbStatus:%u]", Raw(record.dbId),
             Raw(record.tableId), ctx.kot->dbStatus);
    TNQ_COR_KOT_SetAllTable(ctx);
    TNQ_COR_KOT_StartRecoverNextTable(ctx);
    TNQ_BAS_KOT_DeleteBackupTimer(ctx);
    return TNQ_OK;
}

// A full cache concerns the one table named in the record, so the database status stays unchanged.
// The backup timer is shared by the tables, however, and stops for all of them.
Result TNQ_COR_KOT_StatusFsmActCacheFull(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Proc cache full.[dbId:%u tblId:%u result:%u]", Raw(record.dbId), Raw(record.tableId),
             Raw(record.status));
    TNQ_BAS_KOT_SetTableStateByTableId(record.tableId, KOT_STATUS_CACHE_FULL, ctx);
    TNQ_BAS_KOT_DeleteBackupTimer(ctx);
    return TNQ_OK;
}

// The counterpart of the full cache: it changes the state of one table, leaves the database status
// alone and starts the backup timer again.
Result TNQ_COR_KOT_StatusFsmActCacheReady(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Proc receiving kot cache ready.[dbId:%u tblId:%u result:%u]", Raw(record.dbId), Raw(record.tableId),
             Raw(record.status));
    TNQ_BAS_KOT_SetTableStateByTableId(record.tableId, KOT_STATUS_CACHE_READY, ctx);
    TNQ_COR_KOT_StartRecoverNextTable(ctx);
    StartReBackupTimer(ctx);
    return TNQ_OK;
}

// Unlike a full cache this concerns the whole database, so both the database status and the states
// of all tables are set.
Result TNQ_COR_KOT_StatusFsmActRsmFull(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    ctx.kot->dbStatus = KOT_STATUS_RSM_FULL;
    TNQ_INFO(ctx, "Proc db rsm full.[dbId:%u dbStatus:%u]", Raw(record.dbId), ctx.kot->dbStatus);
    TNQ_BAS_KOT_SetAllTableState(KOT_STATUS_RSM_FULL, ctx);
    TNQ_BAS_KOT_DeleteBackupTimer(ctx);
    return TNQ_OK;
}

Result TNQ_SCH_KOT_ProcTableOperMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Receive MSG_KOT_NOTIFY_TABLE_OPER.");
    KOT_TABLE_OPER_S record{};
    const ZOK_RESULT read = KOT_GetTblOperResponse(message, record);
    if (read != ZOK_OK) {
        TNQ_ERROR(ctx, "Proc table oper response failed.[dbName:%s ret:%#x]", NameText(ctx.kot->dbName).c_str(), read);
    }
    const auto name = NameText(record.name);
    TNQ_BAS_KOT_DiagLogf(ctx, "table(%s, id=%u) oper=%u result=%u", name.c_str(), Raw(record.tableId),
                         Raw(record.operation), Raw(record.result));
    // The result alone selects the handler; the operation in the record is only logged.
    switch (Raw(record.result)) {
        case KOT_STATUS_TABLE_CREATED:
            if (Result result = TNQ_COR_KOT_StatusFsmActCreateTableSucc(record, ctx); result != TNQ_OK) {
                TNQ_ERROR(ctx, "Process create table success failed: %u.", result);
                return result;
            }
            return TNQ_OK;
        case KOT_STATUS_TABLE_DROPPED:
            if (Result result = TNQ_COR_KOT_StatusFsmActDropTableSucc(record, ctx); result != TNQ_OK) {
                TNQ_ERROR(ctx, "Process drop table success failed: %u.", result);
                return result;
            }
            return TNQ_OK;
        default: TNQ_INFO(ctx, "invalid table op result: %u.", Raw(record.result)); return read;
    }
}

Result TNQ_COR_KOT_StatusFsmActCreateTableSucc(const KOT_TABLE_OPER_S& record, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    const auto name = NameText(record.name);
    TNQ_INFO(ctx, "Proc receiving kot table create success.[dbId:%u tblName:%s tblId:%u result:%u]", Raw(record.dbId),
             name.c_str(), Raw(record.tableId), Raw(record.result));
    // The table is known only by its name until now. The id must be recorded first, because the
    // next call looks the table up by that id and would not find it otherwise.
    TNQ_BAS_KOT_SetTableIdByTableName(name.c_str(), record.tableId, ctx);
    // The result doubles as the table's new state, which is held in eight bits.
    TNQ_BAS_KOT_SetTableStateByTableId(record.tableId, static_cast<uint8_t>(Raw(record.result)), ctx);
    TNQ_COR_KOT_StartRecoverNextTable(ctx);
    StartReBackupTimer(ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_StatusFsmActDropTableSucc(const KOT_TABLE_OPER_S& record, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Proc drop table succ.[dbId:%u tblId:%u result:%u]", Raw(record.dbId), Raw(record.tableId),
             Raw(record.result));
    TNQ_BAS_KOT_SetTableStateByTableId(record.tableId, static_cast<uint8_t>(Raw(record.result)), ctx);
    TNQ_BAS_KOT_DeleteBackupTimer(ctx);
    return TNQ_OK;
}

Result TNQ_SCH_KOT_ProcQueryMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Receive MSG_KOT_NOTIFY_QUERY.");
    KOT_QUERY_S query{};
    const ZOK_RESULT read = KOT_GetQueryResponse(message, query);
    if (read != ZOK_OK) {
        TNQ_ERROR(ctx, "Proc query response failed.[dbName:%s ret:%#x]", NameText(ctx.kot->dbName).c_str(), read);
    }
    TNQ_INFO(ctx, "Proc query msg.[Result:%u, Status:%u]", Raw(query.result), Raw(query.status));
    // An answer that belongs to another database id is refused before it reaches a handler. With 7
    // stored, an answer carrying 5 returns TNQ_ERR_FAILED.
    if (query.dbId != ctx.kot->dbId) {
        TNQ_ERROR(ctx, "Db id is not match.[uiDbID:(%u,%u) uiTableID:%u pSelect:%u uiResult:%u]", Raw(query.dbId),
                  ctx.kot->dbId, Raw(query.tableId), Raw(query.select), Raw(query.result));
        return TNQ_ERR_FAILED;
    }
    switch (Raw(query.status)) {
        case KOT_QUERY_READY: return TNQ_COR_KOT_ProcQueryReady(query, ctx);
        case KOT_QUERY_FAILED: return TNQ_COR_KOT_ProcQueryFailed(query, ctx);
        case KOT_QUERY_FINISHED: return TNQ_COR_KOT_ProcQueryFinish(query, ctx);
        default: return read;
    }
}

Result TNQ_BAS_KOT_CreateSoftResetRecoverMonitorTimer(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    // A call while the monitor runs starts nothing, so it doesn't begin the five minutes anew.
    if (ctx.kot->recoverMonitorTimer == 0) {
        ctx.kot->recoverMonitorTimer =
            TNQ_BAS_KOT_CreateTimer(kRecoverMonitorPeriodMs, TimerType::KotRecoverMonitor, nullptr, ctx);
    }
    return TNQ_OK;
}

Result TNQ_BAS_KOT_DeleteSoftResetRecoverMonitorTimer(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_BAS_KOT_DeleteTimer(ctx.kot->recoverMonitorTimer, ctx);
    return TNQ_OK;
}

// Gives up one table that has not begun, so that the others are read; one that is being read is waited for.
Result TNQ_COR_KOT_ProcSoftResetRecoverMonitorTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    // With nothing left to watch, the monitor deletes its own timer.
    if (TNQ_BAS_KOT_IsAllTableEndRecovery(ctx)) return TNQ_BAS_KOT_DeleteSoftResetRecoverMonitorTimer(ctx);
    // The head is only looked at here, not taken out of the sequence.
    if (const TNQ_KOT_TBL_SEQ_NODE_S* head = kot.tableSequence.First()) {
        const KotTable type = head->type;
        if (kot.Table(type).recovery == TNQ_KOT_RECOVERY_STATE_E::NotBegun) {
            // Set before the end handler runs, so that a check of the recovery states made from
            // there already counts this table as ended.
            kot.Table(type).recovery = TNQ_KOT_RECOVERY_STATE_E::Ended;
            TNQ_BAS_KOT_DiagLogf(ctx, "Soft Reset Recover Monitor give up recover TableType[%u]", Raw(type));
            TNQ_KOT_ProcTableRecoverQueryEnd(type, ctx);
        }
        // The timer stays, so the sequence is looked at again after the next period.
        return TNQ_OK;
    }
    // A table whose recovery has already ended has had its end handler; it must not run twice.
    TNQ_BAS_KOT_DiagLog("Soft Reset Recover Monitor give up all table recover", ctx);
    // Remembers which tables this call itself ends, since the states no longer show it once they
    // are overwritten.
    std::array<bool, TNQ_KOT_TABLE_COUNT> ending{};
    for (size_t type = 0; type < TNQ_KOT_TABLE_COUNT; ++type) {
        // The exchange writes Ended and yields the former state. A table at NotBegun gives true
        // and gets its handler below; one already at Ended gives false and is passed over.
        ending[type] = std::exchange(kot.tables[type].recovery, TNQ_KOT_RECOVERY_STATE_E::Ended) !=
                       TNQ_KOT_RECOVERY_STATE_E::Ended;
    }
    // A separate pass, so that every table is marked as ended before the first handler runs. In a
    // single loop the early handlers would still see later tables as unfinished.
    for (size_t type = 0; type < TNQ_KOT_TABLE_COUNT; ++type) {
        if (ending[type]) TNQ_KOT_ProcTableRecoverQueryEnd(static_cast<KotTable>(type), ctx);
    }
    return TNQ_BAS_KOT_DeleteSoftResetRecoverMonitorTimer(ctx);
}

// Null means either no control block or no node with this key. The node still belongs to
// lspXcNodes, so callers must not free it while it is linked.
TNQ_KOT_LSPXC_NODE_S* TNQ_KOT_GetKotLspXcInfoNode(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return ctx.kot ? ctx.kot->lspXcNodes.Find(key) : nullptr;
}

void TNQ_KOT_DelKotLspXcInfoNode(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_KOT_LSPXC_NODE_S* node = TNQ_KOT_GetKotLspXcInfoNode(key, ctx);
    if (!node) return;
    // A node that was found proves that ctx.kot is set, so no further test is needed. It is
    // unlinked before it is freed, or the container would keep a reference to released memory.
    ctx.kot->lspXcNodes.Erase(*node);
    TNQ_Delete(node);
}
