// What the backup database's own files share: the tables and their readiness, the record writes with
// their waiting list, the selects and the dispatch of their query messages, the jobs and timers.
#pragma once

#include <algorithm>
#include <span>

#include "kot/control_block.h"
#include "tnq/context.h"
#include "tnq/function_ref.h"
#include "tnq/job.h"
#include "tnq/timer.h"
#include "zok/job.h"

struct TNQ_JOB_CB_S;

// A job run of the backup database handles at most this many records, and reports to the job library the
// share of a full run that it used (at least 1; 100 for a full run). A record takes about a microsecond and
// twice that on a loaded machine, so that a run stays near a millisecond.
inline constexpr uint32_t kKotRecordsPerRun = 512;
inline constexpr uint32_t kKotFullRun = 100;
inline uint32_t TNQ_KOT_ShareOfRun(uint32_t records) {
    return std::max<uint32_t>(records * kKotFullRun / kKotRecordsPerRun, 1);
}

// The block that names a table in every request: the database, the table's id, the reserved word.
KOT_REQ_S TNQ_BAS_KOT_Request(KotTable type, const TNQ_LOCAL_S& ctx);
// One diagnostic record of the subsystem's form, with `text` as its message.
void TNQ_BAS_KOT_DiagLog(const char* text, TNQ_LOCAL_S& ctx);
[[gnu::format(printf, 2, 3)]] void TNQ_BAS_KOT_DiagLogf(TNQ_LOCAL_S& ctx, const char* format, ...);

// Timers.
HOZUN_TIMER TNQ_BAS_KOT_CreateTimer(uint32_t periodMs, TimerType type, const TNQ_TIMER_PARA_S* parameter,
                                    TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_DeleteTimer(HOZUN_TIMER& timer, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_CreateOpenDBTimer(TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_DeleteOpenDBTimer(TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_DeleteSoftResetRecoverMonitorTimer(TNQ_LOCAL_S& ctx);

// The database-status actions.
Result TNQ_COR_KOT_StatusFsmActDbUnReady(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StatusFsmActDbReady(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StatusFsmActCacheReadOnly(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StatusFsmActRsmFull(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StatusFsmActCacheFull(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StatusFsmActCacheReady(const KOT_DB_STATUS_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StatusFsmActCreateTableSucc(const KOT_TABLE_OPER_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StatusFsmActDropTableSucc(const KOT_TABLE_OPER_S& record, TNQ_LOCAL_S& ctx);

TNQ_KOT_LSPXC_NODE_S* TNQ_KOT_GetKotLspXcInfoNode(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_KOT_DelKotLspXcInfoNode(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// Tables.
Result TNQ_BAS_KOT_TableInit(TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_TableDeInit(TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_GetTableName(uint32_t type, char (&name)[KOT_NAME_LEN], const TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_SetSpecificTable(uint32_t type, TNQ_KOT_TABLE_S& table, TNQ_LOCAL_S& ctx);
bool TNQ_BAS_KOT_IsTableReadReady(KotTable type, TNQ_LOCAL_S& ctx);
bool TNQ_BAS_KOT_IsTableWriteReady(KotTable type, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_SetTableIdByTableName(const char* name, uint32_t tableId, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_SetTableStateByTableId(uint32_t tableId, uint8_t state, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_SetAllTableState(uint8_t state, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_GetTableTypeByTableId(uint32_t tableId, KotTable& type, const TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_GetTableID(KotTable type, uint32_t& tableId, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_CreateTable(KotTable type, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_DropTable(KotTable type, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_CreateAllTable(TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SetAllTable(TNQ_LOCAL_S& ctx);
bool TNQ_BAS_KOT_IsAllTableEndSmooth(TNQ_LOCAL_S& ctx);
enum class KotTableOper : uint16_t { Create = 1, Drop = 2 };
Result TNQ_BAS_KOT_CreateTabelRetryTimer(uint32_t type, KotTableOper operation, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_DeleteTabelRetryTimer(uint32_t type, TNQ_LOCAL_S& ctx);

// What a writer answers for an object whose record it will not write, such as one too long for its table:
// retrying cannot help, so a walk passes over it.
inline constexpr Result TNQ_KOT_DECLINED = 4401;

// Record writes and deletes. A refused one waits in the backup-record list, and while that list holds
// anything, new ones join its tail.
bool TNQ_BAS_KOT_IsNeedBackup(const TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_UpdateRec(KotTable type, uint16_t keyLength, uint16_t valueLength, const uint8_t* key,
                             const uint8_t* value, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_DeleteRec(KotTable type, uint16_t keyLength, const uint8_t* key, TNQ_LOCAL_S& ctx);
// The direct forms, which never use the list.
Result TNQ_BAS_KOT_ReUpdateRec(KotTable type, uint16_t keyLength, uint16_t valueLength, const uint8_t* key,
                               const uint8_t* value, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_ReDeleteRec(KotTable type, uint16_t keyLength, const uint8_t* key, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_BackupRecordAdd(KotTable type, uint8_t operation, uint16_t keyLength, uint16_t valueLength,
                                   const uint8_t* key, const uint8_t* value, TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_BackupRecordDel(TNQ_KOT_BACKUP_REC_S& record, TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_BackupListDestroy(TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_CreateBackupTimer(uint32_t periodMs, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_DeleteBackupTimer(TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_CreateReBackupJob(TNQ_LOCAL_S& ctx);

// Selects. Their rows are announced by query messages.
Result TNQ_BAS_KOT_BeginSelect(KotTable type, uint32_t& select, TNQ_LOCAL_S& ctx);
// Takes the key buffer over.
Result TNQ_BAS_KOT_Select(KotTable type, uint16_t keyLength, uint8_t* key, uint32_t& select, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_EndSelct(uint32_t select, TNQ_LOCAL_S& ctx);

// The open selects and their callbacks.
Result TNQ_COR_KOT_QueryProcTreeInsertNode(KotTable type, uint32_t select, KotQueryProc ready, KotQueryProc failed,
                                           KotQueryProc finish, TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_QueryProcTreeDeleteNode(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_QueryProcTreeDestroy(TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_SetQueryFinishFlag(KotTable type, uint32_t select, uint32_t value, TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_SetQueryReadingFlag(KotTable type, uint32_t select, uint32_t value, TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_GetQueryFinishFlag(KotTable type, uint32_t select, uint32_t& value, const TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_GetQueryReadingFlag(KotTable type, uint32_t select, uint32_t& value, const TNQ_LOCAL_S& ctx);
// The end of a table's query: while its job still fetches, the job ends the select after its last fetch; else
// `endSelect` ends it now. TNQ_ERR_FAILED for a table of no type.
using KotEndSelect = void (*)(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_EndTableQuery(const KOT_QUERY_S& query, KotEndSelect endSelect, TNQ_LOCAL_S& ctx);
// The checks that every ready callback makes before its purpose's work starts: the query is of this database and of
// a table of a type. TNQ_ERR_FAILED, logged, if not.
Result TNQ_KOT_TypeOfReadyQuery(const KOT_QUERY_S& query, KotTable& type, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcQueryReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcQueryFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcQueryFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
HOZUN_TIMER TNQ_BAS_KOT_CreateTableWaitingTimer(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_DeleteTableWaitingTimer(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcRecoveryQueryReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcRecoveryQueryFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcRecoveryQueryFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcDisplayQueryReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcDisplayQueryFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcDisplayQueryFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);

// Recovery of the tables after a soft reset.
Result TNQ_KOT_ProcTableRecoverQueryEnd(KotTable type, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_EndRecoverTable(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_CreateRecoveryJob(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RunRecoveryFsm(const TNQ_KOT_SELECT_REC_S& record, KotTable type, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcSoftResetRecoveredEnd(TNQ_LOCAL_S& ctx);
// The handler of one record read back: 0 when it is applied.
using KotRecordProc = Result (*)(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
// A record handed to a table's recover handler, then what became of it; the second gives back `result`.
void TNQ_KOT_CountRecoverRead(KotTable type, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_CountRecoverResult(KotTable type, Result result, TNQ_LOCAL_S& ctx);
// The end of a table's recovery once its query has ended: the table is recovered, the diagnostic log gets
// `format` filled with the table's read and recovered counts, and the recovery ends if it was the last.
Result TNQ_KOT_EndTableRecovery(KotTable type, const char* format, TNQ_LOCAL_S& ctx);
// The recover handlers and query ends of the core tables.
Result TNQ_COR_KOT_RecoverIfCb(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverTunnelCb(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverTunnel6(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverTnlGrp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverEgressOam(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverEgressOam6(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcIfcbRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcTunnelCbRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcTunnel6CbRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcTnlGrpRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcEgressOamRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcEgressOam6RecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcStaticCrLspRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcSrlspRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcSrlsp6RecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcStickLabelRecoverQueryEnd(TNQ_LOCAL_S& ctx);

// Smoothing of the stored records against the live objects.
Result TNQ_COR_KOT_ProcSmoothQueryReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcSmoothQueryFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcSmoothQueryFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StartSmoothNextTable(TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_CreateSmoothJob(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
TNQ_JOB_TYPE_E TNQ_COR_KOT_FillJobType_default(KotTable type);
// Points the record at the area's key and value parts, at the table's maxima, and zeroes the area.
void TNQ_COR_KOT_SetRecForSmoothJob(std::span<uint8_t> area, const TNQ_KOT_TABLE_S& table,
                                    TNQ_KOT_SELECT_REC_S& record);
void TNQ_COR_KOT_ProEndSmoothJob(const ZOK_JOB_SLICE_S& slice, uint32_t count, KotTable type, uint32_t select,
                                 bool fetchFailed, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RunSmoothFsm(const TNQ_KOT_SELECT_REC_S& record, KotTable type, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_EndSmoothTable(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcTableSmoothQueryEnd(KotTable type, TNQ_LOCAL_S& ctx);
// What smoothing does once a record's live object has been looked for: a record without one is deleted by
// its own key, one that is not `same` is written again by `rewrite`. 0 in every case.
Result TNQ_KOT_SmoothVerdict(KotTable type, const TNQ_KOT_SELECT_REC_S& record, bool found, bool same,
                             const char* missingText, FunctionRef<Result()> rewrite, TNQ_LOCAL_S& ctx);
// The smooth handlers of the core tables.
Result TNQ_COR_KOT_SmoothIfcb(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothTunnelcb(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothTnlgroup(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothLspXc(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothEgressOam(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);

// The display of stored records.
Result TNQ_COR_KOT_CreateDisplayQueryJob(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_EndDisplayQuery(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_DisplayTreeDestroy(TNQ_LOCAL_S& ctx);

// Batch backup. An overflow of the waiting records drops them all, since the batch rewrites everything.
Result TNQ_BAS_KOT_RestartBatchBackupForOverflow(TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_BatchBackupQueueInit(TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_RefreshBatchBackupTimer(uint32_t periodMs, TNQ_LOCAL_S& ctx);
bool TNQ_COR_KOT_IsAllTableWriteReady(TNQ_LOCAL_S& ctx);
// The walks of rings, SR LSPs and stick labels; `count` is what the run has done over all walks.
struct KotRunCount;
Result TNQ_COR_KOT_ProcBatchBackupRingCb(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, const ZOK_JOB_SLICE_S& slice,
                                         TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcBatchBackupSrLsp(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, const ZOK_JOB_SLICE_S& slice,
                                        TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcBatchBackupStickLabel(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count,
                                             const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcOneNode(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, const ZOK_JOB_SLICE_S& slice,
                               TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_BatchBackupQueueDestroy(TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_DeleteBatchBackupTimer(TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_CreateBatchBackupJob(TNQ_LOCAL_S& ctx);
