// Record writes and deletes, and the selects that read the tables back. A write or delete that the
// database refuses waits in the backup-record list, and while anything waits there every new one joins
// its tail, so that a later delete never overtakes an earlier write of its key. A timer starts a job
// that writes the list out, in order, once the database is ready again. A list that grows past its
// bound is dropped whole in favour of a batch backup, which rewrites every table from the live objects.
#include <algorithm>
#include <cstring>

#include "frame/jobs.h"
#include "frame/timers.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/text.h"

namespace {

constexpr uint32_t kMaxBackupRecords = 100000;  // a record is still added while the list holds this many
constexpr uint32_t kReBackupPeriodMs = 4000;
// The wait after the database has refused a queued record again: 15 seconds, against 4 seconds for
// a record that has just been queued.
constexpr uint32_t kReBackupRetryPeriodMs = 15000;
constexpr uint32_t kRecordsPerRun = kKotRecordsPerRun;
constexpr uint32_t kFullRun = kKotFullRun;
// A queued write of length 0 is kept with a null value pointer, which TNQ_BAS_KOT_ReUpdateRec
// refuses. The job passes the address of this byte instead, and the length 0 keeps the byte itself
// out of the record.
constexpr uint8_t kNoValue = 0;

// strnlen bounds the read, so a name that fills its whole field without a terminator is still
// printed correctly. The text has one character more for the terminator.
FixedText<KOT_NAME_LEN + 1> DbName(const TNQ_KOT_CB_S& kot) {
    return FixedText<KOT_NAME_LEN + 1>().Append("%.*s", static_cast<int>(strnlen(kot.dbName, KOT_NAME_LEN)),
                                                kot.dbName);
}

// The descriptor with the key and value behind it, in one block.
struct WriteBlock {
    // Points to the start of bytes, so releasing bytes.data() releases the descriptor, key and
    // value together; record must not be freed separately.
    TNQ_KOT_SELECT_REC_S* record;
    std::span<uint8_t> bytes;
};

// With a key of 12 bytes and a value of 40, the key starts right behind the descriptor, the value
// 12 bytes later, and the block is the descriptor's size plus 52. When the allocation fails, the
// returned record is null.
WriteBlock AllocWriteBlock(uint16_t keyLength, uint16_t valueLength, const uint8_t* key, const uint8_t* value,
                           TNQ_LOCAL_S& ctx) {
    const std::span<uint8_t> bytes =
        TNQ_NewArray<uint8_t>(sizeof(TNQ_KOT_SELECT_REC_S) + keyLength + valueLength, MemClass::BackupDb, ctx);
    if (bytes.empty()) return {};
    auto* record = new (bytes.data()) TNQ_KOT_SELECT_REC_S{};
    record->keyLength = keyLength;
    record->valueLength = valueLength;
    record->key = bytes.data() + sizeof(TNQ_KOT_SELECT_REC_S);
    record->value = record->key + keyLength;
    std::memcpy(record->key, key, keyLength);
    std::memcpy(record->value, value, valueLength);
    return {record, bytes};
}

// Reports only. An oversize record is still handed to the database, whose answer then decides.
void ReportOversize(KotTable type, uint16_t keyLength, uint16_t valueLength, const TNQ_KOT_TABLE_S& table) {
    if (keyLength <= table.keyMaxLength && valueLength <= table.valueMaxLength) return;
    TNQ_REPORT_FAULT("Info: Type=%d,KeyMaxLen=%u,ValueKaxLen=%u,KeyLen=%u,ValueLen=%u.", static_cast<int>(type),
                     table.keyMaxLength, table.valueMaxLength, keyLength, valueLength);
}

// Writes straight to the database.
ZOK_RESULT WriteNow(KotTable type, uint16_t keyLength, uint16_t valueLength, const uint8_t* key, const uint8_t* value,
                    TNQ_LOCAL_S& ctx, Result& failed) {
    const WriteBlock block = AllocWriteBlock(keyLength, valueLength, key, value, ctx);
    // A failed allocation is told through failed, while the return value stays ZOK_OK. Callers
    // must therefore test failed first, or a record that was never written would pass for stored.
    if (!block.record) {
        failed = TNQ_ERR_FAILED;
        return ZOK_OK;
    }
    ReportOversize(type, keyLength, valueLength, ctx.kot->Table(type));
    const ZOK_RESULT result = KOT_UpdateRec(TNQ_BAS_KOT_Request(type, ctx), *block.record);
    TNQ_Delete(block.bytes.data());
    failed = TNQ_OK;
    return result;
}

// Works on the caller's key without a copy. The cast is there because the descriptor's key field
// is not const.
ZOK_RESULT DeleteNow(KotTable type, uint16_t keyLength, const uint8_t* key, TNQ_LOCAL_S& ctx) {
    if (keyLength > ctx.kot->Table(type).keyMaxLength) TNQ_REPORT_FAULT();
    const TNQ_KOT_SELECT_REC_S record{keyLength, 0, const_cast<uint8_t*>(key), nullptr};
    return KOT_DeleteRec(TNQ_BAS_KOT_Request(type, ctx), record);
}

// The comparison with None rejects None itself and any larger value, so the type can be used to
// look up its table.
bool Usable(KotTable type, const uint8_t* key, uint16_t keyLength, const TNQ_LOCAL_S& ctx) {
    return ctx.kot && key && keyLength != 0 && type < KotTable::None;
}

uint32_t ShareOfRun(uint32_t records) { return TNQ_KOT_ShareOfRun(records); }

}  // namespace

bool TNQ_BAS_KOT_IsNeedBackup(const TNQ_LOCAL_S& ctx) {
    return TNQ_IsMaster(ctx) && TNQ_BAS_KOT_IsSupportSoftreset(ctx);
}

// A result other than TNQ_OK does not mean that the record is lost. It is also returned when the
// record has been queued, either behind others or after the database refused it.
Result TNQ_BAS_KOT_UpdateRec(KotTable type, uint16_t keyLength, uint16_t valueLength, const uint8_t* key,
                             const uint8_t* value, TNQ_LOCAL_S& ctx) {
    if (!Usable(type, key, keyLength, ctx) || !value) return TNQ_ERR_FAILED;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) {
        TNQ_INFO(ctx, "Soft-reset is not suppoted.");
        return TNQ_OK;
    }
    // Logged but not a reason to stop. The write is still tried, and a refusal puts the record in
    // the list.
    if (!TNQ_BAS_KOT_IsTableWriteReady(type, ctx)) {
        TNQ_INFO(ctx, "Table is not ready.[enType:%u, enDbStatus:%u, ucTableState:%u]", Raw(type), kot.dbStatus,
                 kot.Table(type).ucTableState);
    }
    const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
    // Looks at the list and not at the database's state: even if the database is ready again, a
    // new record has to wait behind the older ones.
    if (!kot.backupRecords.Empty()) {
        if (TNQ_BAS_KOT_BackupRecordAdd(type, kKotWrite, keyLength, valueLength, key, value, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Backup tree insert failed.[dbId:%u tblId:%u enType:%u]", request.dbId, request.tableId,
                      Raw(type));
        }
        return 1;
    }
    Result failed = TNQ_OK;
    const ZOK_RESULT result = WriteNow(type, keyLength, valueLength, key, value, ctx, failed);
    // Running out of memory is not treated as a refusal, and the record is not queued.
    if (failed != TNQ_OK) return failed;
    if (result == ZOK_OK) return TNQ_OK;
    TNQ_BAS_KOT_DiagLogf(ctx, "Update record to kot unsuccessful[dbName:%s-uiDbID:%d-uiTableID:%d-enType:%d-ret:%#x]",
                         DbName(kot).c_str(), request.dbId, request.tableId, Raw(type), result);
    TNQ_ERROR(ctx, "Update kot rec failed.[dbId:%u tblId:%u ret:%#x enType:%u]", request.dbId, request.tableId, result,
              Raw(type));
    // From this record on the list is not empty, so later writes and deletes queue behind it until
    // the job has emptied the list.
    const Result added = TNQ_BAS_KOT_BackupRecordAdd(type, kKotWrite, keyLength, valueLength, key, value, ctx);
    if (added != TNQ_OK) {
        TNQ_ERROR(ctx, "Update rec to backup tree failed.[dbId:%u tblId:%u enType:%u]", request.dbId, request.tableId,
                  Raw(type));
    }
    return result + added;
}

// Follows the same path as a write, with two differences: the table's readiness is not looked at,
// and a delete that joins a waiting list returns the result of the adding, so TNQ_OK here can mean
// queued.
Result TNQ_BAS_KOT_DeleteRec(KotTable type, uint16_t keyLength, const uint8_t* key, TNQ_LOCAL_S& ctx) {
    if (!Usable(type, key, keyLength, ctx)) return TNQ_ERR_FAILED;
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) return TNQ_OK;
    const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
    if (!ctx.kot->backupRecords.Empty()) {
        const Result added = TNQ_BAS_KOT_BackupRecordAdd(type, kKotDelete, keyLength, 0, key, nullptr, ctx);
        if (added != TNQ_OK) {
            TNQ_ERROR(ctx, "Delete rec to backup tree failed.[dbId:%u tblId:%u enType:%u]", request.dbId,
                      request.tableId, Raw(type));
        }
        return added;
    }
    const ZOK_RESULT result = DeleteNow(type, keyLength, key, ctx);
    if (result == ZOK_OK) return TNQ_OK;
    TNQ_BAS_KOT_DiagLogf(ctx, "Delete Record to kot unsuccessful[dbName:%s-uiDbID:%d-uiTableID:%d-enType:%d-ret:%#x]",
                         DbName(*ctx.kot).c_str(), request.dbId, request.tableId, Raw(type), result);
    TNQ_ERROR(ctx, "Delete kot rec failed.[dbId:%u tblId:%u ret:%#x]", request.dbId, request.tableId, result);
    const Result added = TNQ_BAS_KOT_BackupRecordAdd(type, kKotDelete, keyLength, 0, key, nullptr, ctx);
    if (added != TNQ_OK) {
        TNQ_ERROR(ctx, "Delete rec to backup tree failed.[dbId:%u tblId:%u enType:%u]", request.dbId, request.tableId,
                  Raw(type));
    }
    return result + added;
}

// Writes past the list and does not queue a refused record. The re-backup job depends on this: its
// record is still at the head of the list, and queueing it again would add a second copy behind
// newer records of the same key.
Result TNQ_BAS_KOT_ReUpdateRec(KotTable type, uint16_t keyLength, uint16_t valueLength, const uint8_t* key,
                               const uint8_t* value, TNQ_LOCAL_S& ctx) {
    if (!Usable(type, key, keyLength, ctx) || !value) return TNQ_ERR_FAILED;
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) {
        TNQ_INFO(ctx, "Soft-reset is not suppoted.");
        return TNQ_OK;
    }
    if (!TNQ_BAS_KOT_IsTableWriteReady(type, ctx)) {
        TNQ_INFO(ctx, "Table is not ready.[Type:%u, DbStatus:%u, TableState:%u]", Raw(type), ctx.kot->dbStatus,
                 ctx.kot->Table(type).ucTableState);
    }
    Result failed = TNQ_OK;
    const ZOK_RESULT result = WriteNow(type, keyLength, valueLength, key, value, ctx, failed);
    if (failed != TNQ_OK) return failed;
    if (result != ZOK_OK) {
        const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
        TNQ_ERROR(ctx, "Update kot rec failed.[dbId:%u tblId:%u ret:%#x enType:%u]", request.dbId, request.tableId,
                  result, Raw(type));
    }
    return result;
}

// The counterpart for deletes, also without any look at the list, so that the job can repeat a
// refused delete in its place.
Result TNQ_BAS_KOT_ReDeleteRec(KotTable type, uint16_t keyLength, const uint8_t* key, TNQ_LOCAL_S& ctx) {
    if (!Usable(type, key, keyLength, ctx)) return TNQ_ERR_FAILED;
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) return TNQ_OK;
    const ZOK_RESULT result = DeleteNow(type, keyLength, key, ctx);
    if (result != ZOK_OK) {
        const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
        TNQ_ERROR(ctx, "Delete kot rec failed.[dbId:%u tblId:%u ret:%#x]", request.dbId, request.tableId, result);
    }
    return result;
}

// Takes copies of the key and value, because the caller's buffers, such as those of RecordBuffers,
// may be gone long before the job runs.
Result TNQ_BAS_KOT_BackupRecordAdd(KotTable type, uint8_t operation, uint16_t keyLength, uint16_t valueLength,
                                   const uint8_t* key, const uint8_t* value, TNQ_LOCAL_S& ctx) {
    if (!Usable(type, key, keyLength, ctx)) return TNQ_ERR_FAILED;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    // At 100000 records this one still goes in and makes 100001; the next call finds more than the
    // bound and restarts the batch backup, without queueing its own record.
    if (kot.backupRecords.Size() > kMaxBackupRecords) return TNQ_BAS_KOT_RestartBatchBackupForOverflow(ctx);
    if (operation == kKotWrite && !value) return 1;

    std::span<uint8_t> valueCopy;
    if (operation == kKotWrite && valueLength != 0) {
        valueCopy = TNQ_NewArray<uint8_t>(valueLength, MemClass::BackupDb, ctx);
    }
    auto* record = TNQ_New<TNQ_KOT_BACKUP_REC_S>(MemClass::BackupDb, ctx);
    const std::span<uint8_t> keyCopy = TNQ_NewArray<uint8_t>(keyLength, MemClass::BackupDb, ctx);
    // Tested together after the three allocations, so that one cleanup serves whichever of them
    // failed. An empty value copy is an error only for a write with a length; a delete or a write
    // of length 0 has none.
    if (!record || keyCopy.empty() || (operation == kKotWrite && valueLength != 0 && valueCopy.empty())) {
        TNQ_Delete(valueCopy.data());
        TNQ_Delete(keyCopy.data());
        TNQ_Delete(record);
        // Started even though this record could not be kept, so that records already waiting are
        // still written out.
        TNQ_BAS_KOT_CreateBackupTimer(kReBackupPeriodMs, ctx);
        return TNQ_ERR_FAILED;
    }
    std::memcpy(keyCopy.data(), key, keyLength);
    if (!valueCopy.empty()) std::memcpy(valueCopy.data(), value, valueLength);
    record->type = type;
    record->keyLength = keyLength;
    record->key = keyCopy.data();
    record->valueLength = operation == kKotWrite ? valueLength : 0;
    record->value = valueCopy.data();
    record->operation = operation;
    kot.backupRecords.PushBack(*record);
    TNQ_BAS_KOT_CreateBackupTimer(kReBackupPeriodMs, ctx);
    return TNQ_OK;
}

// The list entry owns its key and value, so three blocks are released. The record is taken out of
// the list first and must not be used after the call.
void TNQ_BAS_KOT_BackupRecordDel(TNQ_KOT_BACKUP_REC_S& record, TNQ_LOCAL_S& ctx) {
    ctx.kot->backupRecords.Erase(record);
    TNQ_Delete(record.key);
    TNQ_Delete(record.value);
    TNQ_Delete(&record);
}

// Drops what waits without writing it.
void TNQ_BAS_KOT_BackupListDestroy(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return;
    while (TNQ_KOT_BACKUP_REC_S* record = ctx.kot->backupRecords.First()) TNQ_BAS_KOT_BackupRecordDel(*record, ctx);
}

// One timer at a time: while one exists, the call changes nothing and the running period stands. A
// request for 15000 ms made while a 4000 ms timer runs does not lengthen the wait.
Result TNQ_BAS_KOT_CreateBackupTimer(uint32_t periodMs, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    if (ctx.kot->reBackupTimer == 0) {
        ctx.kot->reBackupTimer = TNQ_BAS_KOT_CreateTimer(periodMs, TimerType::KotReBackup, nullptr, ctx);
    }
    return TNQ_OK;
}

Result TNQ_BAS_KOT_DeleteBackupTimer(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_BAS_KOT_DeleteTimer(ctx.kot->reBackupTimer, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_ProcReBackUpTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    // Returns without touching the timer when the database is not ready or nothing waits.
    if (!ctx.kot || ctx.kot->dbStatus != KOT_STATUS_READY || ctx.kot->backupRecords.Empty()) return TNQ_OK;
    TNQ_INFO(ctx, "Create job for soft-reset re-backup.");
    TNQ_COR_KOT_CreateReBackupJob(ctx);
    // The timer has done its work once the job is requested. If the database refuses a record
    // again, the job asks for a new timer with the longer period.
    return TNQ_BAS_KOT_DeleteBackupTimer(ctx);
}

Result TNQ_COR_KOT_CreateReBackupJob(TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_StartJob({TNQ_JOBTYPE_KOT_REBACKUP, TNQ_JOB_KEY_ANY, ctx.self.TnqCid, 0, 0}, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Create Softreset-backup JOB Success.");
    return result;
}

// Writes from the head of the list, at most kRecordsPerRun records in one run. It stops at the
// first refusal instead of skipping the record, since going on would let newer records of the same
// key reach the database first.
Result TNQ_COR_KOT_ProcReBackupJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc soft-reset re-backup job.");
    if (!ctx.kot) return TNQ_JOB_DONE;
    // After a demotion nothing may be written; what waits is dropped with the list at the next batch.
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_JOB_DONE;
    auto& records = ctx.kot->backupRecords;
    // The usual end of the job: the run that removes the last record still returns
    // TNQ_JOB_CONTINUE, and the following run finds the list empty and finishes here.
    if (records.Empty()) {
        slice.load = 1;
        return TNQ_JOB_DONE;
    }
    uint32_t written = 0;
    while (TNQ_KOT_BACKUP_REC_S* record = records.First()) {
        TNQ_INFO(ctx, "Reupdate record.[enType:%u][OpFlag:%u]", Raw(record->type), record->operation);
        const Result result =
            record->operation == kKotDelete
                ? TNQ_BAS_KOT_ReDeleteRec(record->type, record->keyLength, record->key, ctx)
                : TNQ_BAS_KOT_ReUpdateRec(record->type, record->keyLength, record->valueLength, record->key,
                                          record->value ? record->value : &kNoValue, ctx);
        // The refused record stays at the head and is the first to be tried next time. The job
        // ends, and the timer brings it back after 15 seconds.
        if (result != TNQ_OK) {
            slice.load = ShareOfRun(written);
            TNQ_BAS_KOT_CreateBackupTimer(kReBackupRetryPeriodMs, ctx);
            return TNQ_JOB_DONE;
        }
        // Removed after the database has accepted it, so an interrupted run loses nothing. The
        // loop then has to fetch First() again, as the record is gone.
        TNQ_BAS_KOT_BackupRecordDel(*record, ctx);
        // With three records waiting and a larger limit, written goes to 1 and 2, and the third
        // removal empties the list before the counter is raised. With more waiting than the limit,
        // the counter reaches it and the rest is left to the next run.
        if (records.Empty() || ++written == kRecordsPerRun) {
            slice.load = kFullRun;
            return TNQ_JOB_CONTINUE;
        }
    }
    return TNQ_JOB_DONE;
}

// Opens a select without a key, unlike TNQ_BAS_KOT_Select. The handle in select may be used only
// when the result is TNQ_OK.
Result TNQ_BAS_KOT_BeginSelect(KotTable type, uint32_t& select, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) return TNQ_ERR_FAILED;
    const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
    if (ZOK_RESULT result = KOT_BeginSelect(request, ctx.self.TnqPid, select); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Begin select failed.[dbId:%u tblId:%u ret:%#x]", request.dbId, request.tableId, result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

Result TNQ_BAS_KOT_Select(KotTable type, uint16_t keyLength, uint8_t* key, uint32_t& select, TNQ_LOCAL_S& ctx) {
    // Takes over the caller's key before the first check, so that it is released on every return,
    // a refusal included. The caller must not free or use the key after the call.
    const Owned<uint8_t> owned(key);
    if (!Usable(type, key, keyLength, ctx)) return TNQ_ERR_FAILED;
    const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
    const TNQ_KOT_SELECT_REC_S record{keyLength, 0, key, nullptr};
    if (ZOK_RESULT result = KOT_Select(request, ctx.self.TnqPid, record, select); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Begin select failed.[dbId:%u tblId:%u ret:%#x]", request.dbId, request.tableId, result);
        return 1;
    }
    return TNQ_OK;
}

// A failure is logged and returned, but nothing is retried. TNQ_COR_KOT_ProcTabelWaitingTimer
// ignores the result and gives the table up regardless.
Result TNQ_BAS_KOT_EndSelct(uint32_t select, TNQ_LOCAL_S& ctx) {
    const ZOK_RESULT result = KOT_EndSelect(select, ctx.self.TnqPid);
    if (result != ZOK_OK) TNQ_ERROR(ctx, "End select failed.[Select:%u ret:%#x]", select, result);
    return result;
}
