// Recovery after a soft reset: once the configuration is restored, the tables are read back one at a time,
// in the order of their types, each record handed to its table's recover handler in job runs of at most
// kKotRecordsPerRun records. Most handlers replay the stored backup TLV through the standby's apply functions,
// so that a recovered object is built as the standby builds a backed-up one. When every table has ended, the peers
// are subscribed, the static walks start and the standby gets its batch.
#include <cstdio>

#include "frame/jobs.h"
#include "frame/peers.h"
#include "frame/timers.h"
#include "ha/backup_send.h"
#include "ha/feature_standby.h"
#include "ha/standby.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "kot/lsp_xc.h"
#include "kot/ring_records.h"
#include "kot/sr_records.h"
#include "kot/static_records.h"
#include "kot/stick_records.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/smoothing.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/peer.h"
#include "tnq/static_lsp.h"

namespace {

// Room for one closing line of a table, terminator included; snprintf cuts anything longer at 179
// characters.
constexpr size_t kDiagTextSize = 180;
constexpr uint32_t kRecordsPerRun = kKotRecordsPerRun;
constexpr uint32_t kFullRun = kKotFullRun;
// Two minutes (120000 ms), the wait before the batch backup when the peer is not available or the
// smoothing check does not pass at the end of recovery.
constexpr uint32_t kBatchDelayMs = 120000;
// Start value of the select number, before the begin of a select fills it in.
constexpr uint32_t kNoSelect = 0xFFFFFFFF;

uint32_t ShareOfRun(uint32_t records) { return TNQ_KOT_ShareOfRun(records); }

// The value's first TLV, which carries the object with its own key; none when it overruns the record.
std::optional<Tlv> ValueTlv(const TNQ_KOT_SELECT_REC_S& record) {
    return TlvReader(Bytes(record.value, record.valueLength)).Next();
}

// The key's first TLV, for a handler that takes part of its image from the record key instead of
// replaying the value. The caller has to treat an empty result as a length error.
std::optional<Tlv> KeyTlv(const TNQ_KOT_SELECT_REC_S& record) {
    return TlvReader(Bytes(record.key, record.keyLength)).Next();
}

// A record replayed through one of the standby's apply functions.
Result Apply(KotTable type, StandbyHandler& apply, const TNQ_KOT_SELECT_REC_S& record, const char* text,
             TNQ_LOCAL_S& ctx) {
    // The read is counted before anything is decoded, so a record whose TLV cannot be read still
    // shows up as read, and then as failed.
    TNQ_KOT_CountRecoverRead(type, ctx);
    if (text) TNQ_INFO(ctx, "%s", text);
    const std::optional<Tlv> tlv = ValueTlv(record);
    // Without a readable TLV the apply function is not called at all; the record is counted as
    // failed with TNQ_ERR_MSG_LENGTH.
    return TNQ_KOT_CountRecoverResult(type, tlv ? apply(*tlv, ctx) : TNQ_ERR_MSG_LENGTH, ctx);
}

// Pairs a table with the handler of its records. The handler is picked by position and the type is
// not compared, so it only shows which table a row is meant for.
struct RecoveryRow {
    KotTable type;
    KotRecordProc recover;
};

// Indexed by the raw table type, so the rows must stand in the order of the enumeration; two
// swapped rows would hand the records of one table to the handler of another. A row left out at
// the end would hold a null handler, which TNQ_COR_KOT_RunRecoveryFsm turns into a failure for
// each record. TNQ_SRLSP and TNQ_SRLSP6 share one handler.
constexpr RecoveryRow g_astTnqKotRecoveryFsm[TNQ_KOT_TABLE_COUNT] = {
    {KotTable::TNQ_IFCB, TNQ_COR_KOT_RecoverIfCb},
    {KotTable::TNQ_TUNNEL, TNQ_COR_KOT_RecoverTunnelCb},
    {KotTable::TNQ_TNLGRP, TNQ_COR_KOT_RecoverTnlGrp},
    {KotTable::TNQ_LSPXC, TNQ_COR_KOT_RecoverLspXc},
    {KotTable::TNQ_SLSP_REQ, TNQ_COR_KOT_RecoverSlspReq},
    {KotTable::TNQ_BISLSP, TNQ_COR_KOT_RecoverBiSlspInfo},
    {KotTable::TNQ_RING, TNQ_COR_KOT_RecoverRingInfo},
    {KotTable::TNQ_RINGAPS, TNQ_COR_KOT_RecoverRingAps},
    {KotTable::TNQ_RINGOAM, TNQ_COR_KOT_RecoverRingOam},
    {KotTable::TNQ_STATICCRLSP, TNQ_COR_KOT_RecoverStaticCrLspInfo},
    {KotTable::TNQ_EGRESSOAM, TNQ_COR_KOT_RecoverEgressOam},
    {KotTable::TNQ_SRLSP, TNQ_COR_KOT_RecoverSrLsp},
    {KotTable::TNQ_STICKLABEL, TNQ_COR_KOT_RecoverStickLabel},
    {KotTable::TNQ_TUNNEL6, TNQ_COR_KOT_RecoverTunnel6},
    {KotTable::TNQ_SRLSP6, TNQ_COR_KOT_RecoverSrLsp},
    {KotTable::TNQ_EGRESSOAM6, TNQ_COR_KOT_RecoverEgressOam6},
};

using QueryEndProc = Result (*)(TNQ_LOCAL_S& ctx);
// Pairs a table with the function that closes its recovery. Here the type is compared, unlike in
// RecoveryRow.
struct QueryEndRow {
    KotTable type;
    QueryEndProc end;
};

// Searched by type, so the order of the rows does not matter, but each table needs its row:
// without one, TNQ_KOT_ProcTableRecoverQueryEnd returns an error before the table is marked as
// ended, and the end actions wait for all tables.
constexpr QueryEndRow g_astTnqKotRecoverQueryEndProc[TNQ_KOT_TABLE_COUNT] = {
    {KotTable::TNQ_IFCB, TNQ_KOT_ProcIfcbRecoverQueryEnd},
    {KotTable::TNQ_TUNNEL, TNQ_KOT_ProcTunnelCbRecoverQueryEnd},
    {KotTable::TNQ_TNLGRP, TNQ_KOT_ProcTnlGrpRecoverQueryEnd},
    {KotTable::TNQ_LSPXC, TNQ_KOT_ProcLspXcRecoverQueryEnd},
    {KotTable::TNQ_SLSP_REQ, TNQ_KOT_ProcSlspReqRecoverQueryEnd},
    {KotTable::TNQ_BISLSP, TNQ_KOT_ProcBiSlspRecoverQueryEnd},
    {KotTable::TNQ_RING, TNQ_KOT_ProcRingRecoverQueryEnd},
    {KotTable::TNQ_RINGAPS, TNQ_KOT_ProcRingApsRecoverQueryEnd},
    {KotTable::TNQ_RINGOAM, TNQ_KOT_ProcRingOamRecoverQueryEnd},
    {KotTable::TNQ_STATICCRLSP, TNQ_KOT_ProcStaticCrLspRecoverQueryEnd},
    {KotTable::TNQ_EGRESSOAM, TNQ_KOT_ProcEgressOamRecoverQueryEnd},
    {KotTable::TNQ_SRLSP, TNQ_KOT_ProcSrlspRecoverQueryEnd},
    {KotTable::TNQ_STICKLABEL, TNQ_KOT_ProcStickLabelRecoverQueryEnd},
    {KotTable::TNQ_TUNNEL6, TNQ_KOT_ProcTunnel6CbRecoverQueryEnd},
    {KotTable::TNQ_SRLSP6, TNQ_KOT_ProcSrlsp6RecoverQueryEnd},
    {KotTable::TNQ_EGRESSOAM6, TNQ_KOT_ProcEgressOam6RecoverQueryEnd},
};

// The end of a select that a recovery job or a query answer ends.
void EndSelect(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    // The select is closed and its query node removed first, because the last call goes on to open
    // the select of the next table.
    TNQ_BAS_KOT_EndSelct(select, ctx);
    TNQ_COR_KOT_QueryProcTreeDeleteNode(type, select, ctx);
    TNQ_KOT_ProcTableRecoverQueryEnd(type, ctx);
}

}  // namespace

// KotTable::None is the upper bound of the real types; a type at or above it has no counter slot
// and is ignored, as is a call without the control block.
void TNQ_KOT_CountRecoverRead(KotTable type, TNQ_LOCAL_S& ctx) {
    if (ctx.kot && type < KotTable::None) ++ctx.kot->warmReset[Raw(type)].read;
}

// Hands the result back unchanged, so that a handler can count and return in one statement. One of
// the two counters rises per call, so for a handler that counts both steps, read equals recovered
// plus failed after each record.
Result TNQ_KOT_CountRecoverResult(KotTable type, Result result, TNQ_LOCAL_S& ctx) {
    if (ctx.kot && type < KotTable::None) {
        TNQ_KOT_WARM_RESET_STAT_S& stat = ctx.kot->warmReset[Raw(type)];
        ++(result == TNQ_OK ? stat.recovered : stat.failed);
    }
    return result;
}

// Closes one table: state, diagnostic line, then the check whether it was the last one. The format
// gets two unsigned values, first the records read and then those recovered.
Result TNQ_KOT_EndTableRecovery(KotTable type, const char* format, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) return TNQ_ERR_FAILED;
    // Set before the check at the end of this function, so that the table being closed counts as
    // ended too; otherwise the last table could not set off the end actions.
    ctx.kot->Table(type).recovery = TNQ_KOT_RECOVERY_STATE_E::Ended;
    const TNQ_KOT_WARM_RESET_STAT_S& stat = ctx.kot->warmReset[Raw(type)];
    char text[kDiagTextSize] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // With 120 records read and 118 recovered, the interface table logs "Recover ifcb
    // finished[recordNum 120, RecoverNum 118]". The 2 failures are not printed and follow from the
    // difference.
    std::snprintf(text, sizeof(text), format, stat.read, stat.recovered);
#pragma GCC diagnostic pop
    TNQ_BAS_KOT_DiagLog(text, ctx);
    return TNQ_KOT_NotifyOneTblRecoverEnd(ctx);
}

// True as soon as one record has gone through TNQ_COR_KOT_RunRecoveryFsm since the queue was last
// set up. Records whose handler failed count as well, because the event counter rises whatever the
// result.
bool TNQ_COR_KOT_HasRecoveredAnything(const TNQ_LOCAL_S& ctx) {
    return ctx.kot &&
           std::ranges::any_of(ctx.kot->tables, [](const TNQ_KOT_TABLE_S& table) { return table.recoveryEvents > 0; });
}

// Clears the read, recovered and failed counters only; the event counters of the tables are
// cleared by TNQ_COR_KOT_TableSquenceQueueInit.
void TNQ_InitWarmResetStatisticInfo(TNQ_LOCAL_S& ctx) {
    if (ctx.kot) ctx.kot->warmReset = {};
}

// Appends at the tail, so the order of the calls is the order of recovery. The control block must
// exist; the caller checks it.
Result TNQ_COR_KOT_TableSquenceQueueAddNode(KotTable type, TNQ_LOCAL_S& ctx) {
    auto* node = TNQ_New<TNQ_KOT_TBL_SEQ_NODE_S>(MemClass::BackupDb, ctx);
    if (!node) return TNQ_ERR_FAILED;
    node->type = type;
    ctx.kot->tableSequence.PushBack(*node);
    return TNQ_OK;
}

// Unlinks the node before freeing it, since the queue would otherwise keep pointing at released
// memory. The reference is dead after the call.
void TNQ_COR_KOT_TableSquenceQueueDelNode(TNQ_KOT_TBL_SEQ_NODE_S& node, TNQ_LOCAL_S& ctx) {
    ctx.kot->tableSequence.Erase(node);
    TNQ_Delete(&node);
}

// Builds the queue anew for a recovery: nodes left from an earlier one are dropped, then each
// table that has not ended is queued in the order of its type.
Result TNQ_COR_KOT_TableSquenceQueueInit(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    while (TNQ_KOT_TBL_SEQ_NODE_S* node = kot.tableSequence.First()) TNQ_COR_KOT_TableSquenceQueueDelNode(*node, ctx);
    // Lets TNQ_KOT_NotifyOneTblRecoverEnd run the end actions again for this recovery.
    kot.recoveryEnded = false;
    Result result = TNQ_OK;
    for (uint32_t type = 0; type < TNQ_KOT_TABLE_COUNT; ++type) {
        TNQ_KOT_TABLE_S& table = kot.tables[type];
        table.recoveryEvents = 0;
        // A table that has already ended is not read again, though its event counter has been
        // cleared. If only type 0 has ended, the queue starts with type 1.
        if (table.recovery == TNQ_KOT_RECOVERY_STATE_E::Ended) continue;
        // A node that cannot be had does not stop the loop: the tables after it are still queued,
        // and the failure is reported at the end.
        if (TNQ_COR_KOT_TableSquenceQueueAddNode(static_cast<KotTable>(type), ctx) != TNQ_OK) result = TNQ_ERR_FAILED;
    }
    return result;
}

// Opens the select for the table at the head of the queue and registers the callbacks that carry
// it on; no record is read here. Tables go strictly one at a time, so a call with an empty queue
// or with a head already under way changes nothing and returns TNQ_OK.
Result TNQ_COR_KOT_StartRecoverNextTable(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    // Only the primary reads the tables back; in another role the queue stays as it is.
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "HA role is not primary(HaRole: %u).", Raw(ctx.work.CompWorkMode));
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Begin to recover data.");
    TNQ_KOT_TBL_SEQ_NODE_S* head = kot.tableSequence.First();
    if (!head) {
        TNQ_INFO(ctx, "no more table.");
        return TNQ_OK;
    }
    // The head stays in the queue until its query ends, so this mark is what keeps a repeated call
    // from opening a second select on the same table.
    if (head->started) {
        TNQ_INFO(ctx, "the table is recovering.");
        return TNQ_OK;
    }
    const KotTable type = head->type;
    TNQ_INFO(ctx, "Begin to recover data(type: %u).", Raw(type));
    // The head is left unstarted, so a later call tries the same table again and no table is
    // skipped.
    if (!TNQ_BAS_KOT_IsTableReadReady(type, ctx)) {
        TNQ_INFO(ctx, "Table is not ready.");
        return TNQ_ERR_FAILED;
    }
    TNQ_KOT_TABLE_S& table = kot.Table(type);
    TNQ_INFO(ctx, "Begin recover table %u data.[dbId:%u]", table.uiTableID, kot.dbId);
    uint32_t select = kNoSelect;
    if (TNQ_BAS_KOT_BeginSelect(type, select, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "KOT select failed.[dbId:%u tblId:%u enType:%u]", kot.dbId, table.uiTableID, Raw(type));
    }
    table.recovery = TNQ_KOT_RECOVERY_STATE_E::Selecting;
    // The node is filed under type and select, the same pair by which the job later sets and reads
    // the reading and finish flags.
    const Result result = TNQ_COR_KOT_QueryProcTreeInsertNode(type, select, TNQ_COR_KOT_ProcRecoveryQueryReady,
                                                              TNQ_COR_KOT_ProcRecoveryQueryFailed,
                                                              TNQ_COR_KOT_ProcRecoveryQueryFinish, ctx);
    if (result != TNQ_OK) {
        TNQ_ERROR(ctx, "Insert kot query proc tree node failed.[dbId:%u tblId:%u enType:%u]", kot.dbId, table.uiTableID,
                  Raw(type));
        return result;
    }
    // Set only once the query node is in place, so after a failed insert the table does not pass
    // for one under way.
    head->started = true;
    return TNQ_OK;
}

// The table type and the select travel in the last two fields of the job key, where
// TNQ_COR_KOT_ProcRecoveryJobExec finds them again on each run; the job needs no other state
// between runs.
Result TNQ_COR_KOT_CreateRecoveryJob(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    const Result result =
        TNQ_StartJob({TNQ_JOBTYPE_KOT_RECOVERY, TNQ_JOB_KEY_ANY, ctx.self.TnqCid, Raw(type), select}, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Create Softreset-Recovery JOB Success for enType: %d.", Raw(type));
    return TNQ_OK;
}

// A run whose buffers cannot be had is tried again, since the select stays open while a job reads it.
Result TNQ_COR_KOT_ProcRecoveryJobExec(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    // The type is checked before the cast, because it indexes the tables below.
    if (!ctx.kot || job.stJobKey.uiPara1 >= TNQ_KOT_TABLE_COUNT) return TNQ_JOB_DONE;
    const auto type = static_cast<KotTable>(job.stJobKey.uiPara1);
    const uint32_t select = job.stJobKey.uiPara2;
    const TNQ_KOT_TABLE_S& table = ctx.kot->Table(type);
    // Both buffers have the size of the table's longest key and value. They live for one run only
    // and are freed on each way out, so a job that waits for its next run holds no memory.
    const std::span<uint8_t> key = TNQ_NewArray<uint8_t>(table.keyMaxLength, MemClass::BackupDb, ctx);
    if (key.empty()) {
        TNQ_ERROR(ctx, "Failed to alloc mem for kot record key buffer.");
        return TNQ_JOB_CONTINUE;
    }
    const std::span<uint8_t> value = TNQ_NewArray<uint8_t>(table.valueMaxLength, MemClass::BackupDb, ctx);
    if (value.empty()) {
        TNQ_ERROR(ctx, "Failed to alloc mem for kot record value buffer.");
        // The span does not own its memory, so the key buffer has to be freed by hand on this
        // early return.
        TNQ_Delete(key.data());
        return TNQ_JOB_CONTINUE;
    }
    TNQ_INFO(ctx, "Proc soft-reset recovery job.[enType:%u]", Raw(type));
    Result result = TNQ_JOB_DONE;
    // The loop has three ways out: a failed fetch, the last record, or a full run. Only the full
    // run asks for another one.
    for (uint32_t count = 0;;) {
        // Built anew for each fetch, since the lengths go in as buffer sizes and come back as the
        // lengths of the record. If it were reused, a short record would shrink the room offered
        // to the next one.
        TNQ_KOT_SELECT_REC_S record{table.keyMaxLength, table.valueMaxLength, key.data(), value.data()};
        // Wiped so that a short record is not followed by bytes of a longer one before it.
        std::ranges::fill(key, 0);
        std::ranges::fill(value, 0);
        uint32_t last = 0;
        // A failed fetch ends the table's reading. The finish flag is set here as well, so that
        // the code after the loop closes the select and moves on to the next table; records
        // already handed over stay recovered.
        if (KOT_FetchSelectRec(select, ctx.self.TnqPid, record, last) != ZOK_OK) {
            slice.load = ShareOfRun(count);
            TNQ_COR_KOT_SetQueryReadingFlag(type, select, 0, ctx);
            TNQ_COR_KOT_SetQueryFinishFlag(type, select, 1, ctx);
            break;
        }
        // A key length of zero means that the fetch brought no record. That is normal together
        // with the last mark, where the data simply ran out, and is reported as a fault without
        // it.
        if (record.keyLength != 0) {
            TNQ_COR_KOT_RunRecoveryFsm(record, type, ctx);
            ++count;
        } else if (last == 0) {
            TNQ_REPORT_FAULT();
        }
        // Only the reading flag is cleared here. Whether the query is over depends on the finish
        // flag read below; while that is unset, the job ends but the select stays open. This check
        // comes before the full-run check, so a last record that also fills the run does not cost
        // an extra run.
        if (last != 0) {
            slice.load = ShareOfRun(count);
            TNQ_COR_KOT_SetQueryReadingFlag(type, select, 0, ctx);
            break;
        }
        // Only records with a key count towards the limit. The next run goes on with the same
        // select, taken from the job key.
        if (count == kRecordsPerRun) {
            slice.load = kFullRun;
            result = TNQ_JOB_CONTINUE;
            break;
        }
    }
    TNQ_Delete(key.data());
    TNQ_Delete(value.data());
    // The buffers are already freed at this point. The finish flag is not looked at, since a full
    // run has not yet met the end of the data.
    if (result == TNQ_JOB_CONTINUE) return result;
    uint32_t finished = 0;
    TNQ_COR_KOT_GetQueryFinishFlag(type, select, finished, ctx);
    // Closing the select also removes the table from the queue and starts the next one, so this
    // has to be the job's last step.
    if (finished != 0) EndSelect(type, select, ctx);
    return TNQ_JOB_DONE;
}

// Hands one record to the handler of its table. The job ignores the result, so a bad record is
// logged and the records after it are still recovered.
Result TNQ_COR_KOT_RunRecoveryFsm(const TNQ_KOT_SELECT_REC_S& record, KotTable type, TNQ_LOCAL_S& ctx) {
    if (type >= KotTable::None) {
        TNQ_ERROR(ctx, "Invalid event type.[uiEvent:%u]", Raw(type));
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Proc recovery event.[uiEvent:%u]", Raw(type));
    const KotRecordProc recover = g_astTnqKotRecoveryFsm[Raw(type)].recover;
    const Result result = recover ? recover(record, ctx) : TNQ_ERR_FAILED;
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Recovery data failed.[dbId:%u uiEvent:%u]", ctx.kot->dbId, Raw(type));
    // Raised after success and failure alike; TNQ_COR_KOT_HasRecoveredAnything relies on it.
    ++ctx.kot->Table(type).recoveryEvents;
    return result;
}

// Passes EndSelect as the closing action, so a table ended by a query answer takes the same steps
// as one ended by the job.
Result TNQ_COR_KOT_EndRecoverTable(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    return TNQ_COR_KOT_EndTableQuery(query, EndSelect, ctx);
}

// Returns null for a type that has no row, which the caller must check.
QueryEndProc TNQ_KOT_GetRecoverQueryEndProcFun(KotTable type, TNQ_LOCAL_S&) {
    for (const QueryEndRow& row : g_astTnqKotRecoverQueryEndProc) {
        if (row.type == type) return row.end;
    }
    return nullptr;
}

// Moves from one table to the next. With TUNNEL under way and TNLGRP behind it, the end of TUNNEL
// removes its node, starts TNLGRP and only then marks TUNNEL as ended. After the last table the
// queue is empty, nothing more starts, and the end function sets off the end actions.
Result TNQ_KOT_ProcTableRecoverQueryEnd(KotTable type, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "KOT query end for recover(TblType:%u), and start next table recover query.", Raw(type));
    auto& queue = ctx.kot->tableSequence;
    if (!queue.Empty()) {
        // Looked up by type and not taken from the head, so that the end of one table cannot
        // remove the node of another.
        TNQ_KOT_TBL_SEQ_NODE_S* node =
            queue.FindIf([&](const TNQ_KOT_TBL_SEQ_NODE_S& each) { return each.type == type; });
        if (node) {
            TNQ_INFO(ctx, "delete node(type: %u).", Raw(type));
            // Must come before the next start: a node still at the head with its started mark
            // would make TNQ_COR_KOT_StartRecoverNextTable return without doing anything.
            TNQ_COR_KOT_TableSquenceQueueDelNode(*node, ctx);
        }
        // The result is not used, so this table is closed below even when the next one cannot
        // start yet.
        TNQ_COR_KOT_StartRecoverNextTable(ctx);
    }
    const QueryEndProc end = TNQ_KOT_GetRecoverQueryEndProcFun(type, ctx);
    if (!end) {
        TNQ_ERROR(ctx, "Failed to get kot query end proc func for recover(TblType:%u).", Raw(type));
        return TNQ_ERR_FAILED;
    }
    return end(ctx);
}

// The end actions run once a recovery, also when the monitor gives every table up at once.
Result TNQ_KOT_NotifyOneTblRecoverEnd(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || !TNQ_BAS_KOT_IsAllTableEndRecovery(ctx) || ctx.kot->recoveryEnded) return TNQ_OK;
    // Set before the end actions run, so that a further notification returns at once instead of
    // repeating them.
    ctx.kot->recoveryEnded = true;
    return TNQ_KOT_ProcSoftResetRecoveredEnd(ctx);
}

Result TNQ_KOT_ProcSoftResetRecoveredEnd(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "All KOT table finish recovering for soft-reset.");
    TNQ_BAS_KOT_DiagLog("Soft Recover Finished", ctx);
    TNQ_SubscribeAllComp(ctx);
    TNQ_SLSPM_StartAllStaticWalkTimer(ctx);
    // The rings come back without the delayed deletes that the reset took with the timers; a ring still on one
    // span would otherwise stay in service for good.
    TNQ_StartCheckRingReadyJob(ctx);
    // With the peer available and the smoothing check passed, the batch starts at once; otherwise
    // it is left to the batch backup timer.
    if (TNQ_IsAvailable(ctx.peers.partner) && TNQ_CheckTnqiSmthStatus(ctx) == TNQ_OK) {
        TNQ_StartBatchBackup(ctx);
        return TNQ_OK;
    }
    const TimerStart start = TNQ_StartOnceTimer(ctx.timers.batchBackup, TimerType::BatchBackup, kBatchDelayMs, ctx);
    // A timer that is already running is as good as a new one, since the batch is then already
    // due; any other answer is counted as a refusal and logged.
    if (start != TimerStart::Started && start != TimerStart::AlreadyRunning) {
        ++ctx.ha.refusals.noDelayTimer;
        TNQ_LAST_ERROR(ctx, ErrorType::TimerInstance, "Create once end Timer Failed when proc new backup");
    }
    return TNQ_OK;
}

// ---- The core tables ----

Result TNQ_COR_KOT_RecoverIfCb(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    // No text is passed, so interface records are replayed without a log line of their own.
    return Apply(KotTable::TNQ_IFCB, TNQ_ProcRecoveredIfCb, record, nullptr, ctx);
}

Result TNQ_COR_KOT_RecoverTunnelCb(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    return Apply(KotTable::TNQ_TUNNEL, TNQ_ProcRecoveredTunnel, record, "Recovery kot tunnelcb info!", ctx);
}

Result TNQ_COR_KOT_RecoverTunnel6(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    // Uses the same apply function as the IPv4 tunnels; only the counters and the log text are
    // separate.
    return Apply(KotTable::TNQ_TUNNEL6, TNQ_ProcRecoveredTunnel, record, "Recovery kot ipv6 tunnel info!", ctx);
}

Result TNQ_COR_KOT_RecoverTnlGrp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    return Apply(KotTable::TNQ_TNLGRP, TNQ_SlaveProcRBUpdTnlGrp, record, "Recovery kot Tunnel Group info!", ctx);
}

Result TNQ_COR_KOT_RecoverEgressOam(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    return Apply(KotTable::TNQ_EGRESSOAM, TNQ_SlaveProcUpdEgressOam, record, "Recovery kot Egress Oam info!", ctx);
}

Result TNQ_COR_KOT_RecoverEgressOam6(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    return Apply(KotTable::TNQ_EGRESSOAM6, TNQ_SlaveProcUpdEgressOam, record, "Recovery kot ipv6 Egress Oam info!",
                 ctx);
}

// Puts the stored running state back onto a static CR-LSP that already exists. It creates none, so
// a record whose name is not found, for instance because the configuration no longer has it,
// counts as failed.
Result TNQ_KOT_ProcSlspmStaticCrLspRecover(const KotStaticCrLspImage& image, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = ctx.slspm.crLsps.Find(image.nameId);
    if (!crLsp) return TNQ_ERR_FAILED;
    // As a bidirectional LSP's (TNQ_KOT_ProcSlspmBiSlspRecover): up only with its cross-connect back.
    crLsp->ucLspState = TNQ_GetLspCbByKey(MakeStaticCrLspKey(image.nameId), ctx) ? image.lspState : 0;
    crLsp->uiMtu = image.mtu;
    crLsp->bShutdownState = image.shutdownState;
    return TNQ_OK;
}

// Does not go through Apply, because the image is put together from both halves of the record: the
// name from the key, then the rest from the whole value. Each step runs only if the one before
// succeeded, and the first error is the one counted and returned.
Result TNQ_COR_KOT_RecoverStaticCrLspInfo(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    constexpr KotTable kType = KotTable::TNQ_STATICCRLSP;
    TNQ_KOT_CountRecoverRead(kType, ctx);
    KotStaticCrLspImage image{};
    const std::optional<Tlv> key = KeyTlv(record);
    Result result = key ? TNQ_KOT_DecSlspmStaticCrLspKey(*key, image.nameId, ctx) : TNQ_ERR_MSG_LENGTH;
    if (result == TNQ_OK) {
        result = TNQ_KOT_DecSlspmStaticCrLspInfoValue(Bytes(record.value, record.valueLength), image, ctx);
    }
    if (result == TNQ_OK) result = TNQ_KOT_ProcSlspmStaticCrLspRecover(image, ctx);
    return TNQ_KOT_CountRecoverResult(kType, result, ctx);
}

// This and the other end functions differ only in table and text. Each format must hold exactly
// two %u conversions, as it reaches snprintf through a parameter, out of sight of the compiler's
// usual check of literals.
Result TNQ_KOT_ProcIfcbRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_IFCB, "Recover ifcb finished[recordNum %u, RecoverNum %u]", ctx);
}

Result TNQ_KOT_ProcTunnelCbRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_TUNNEL, "Recover tunnelcb finished[recordNum %u, RecoverNum %u]",
                                    ctx);
}

Result TNQ_KOT_ProcTunnel6CbRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_TUNNEL6, "Recover ipv6 tunnel finished[recordNum %u, RecoverNum %u]",
                                    ctx);
}

Result TNQ_KOT_ProcTnlGrpRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_TNLGRP, "Recover tunnel group finished[recordNum %u, RecoverNum %u]",
                                    ctx);
}

Result TNQ_KOT_ProcEgressOamRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_EGRESSOAM, "Recover egress oam finished[recordNum %u, RecoverNum %u]",
                                    ctx);
}

Result TNQ_KOT_ProcEgressOam6RecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_EGRESSOAM6,
                                    "Recover ipv6 egress oam finished[recordNum %u, RecoverNum %u]", ctx);
}

// Works for a table without records too: the line then shows 0 and 0, and the table still becomes
// ended, as the end actions require of each table.
Result TNQ_KOT_ProcStaticCrLspRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_STATICCRLSP,
                                    "Recover static CRLSP finished[recordNum %u, RecoverNum %u]", ctx);
}

Result TNQ_KOT_ProcSrlspRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_SRLSP, "Recover SR-LSP finished[recordNum %u, RecoverNum %u]", ctx);
}

// The records share a handler with TNQ_SRLSP, but the table has its own state and counters and so
// must be closed on its own.
Result TNQ_KOT_ProcSrlsp6RecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_SRLSP6, "Recover SR-LSP6 finished[recordNum %u, RecoverNum %u]", ctx);
}

Result TNQ_KOT_ProcStickLabelRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_STICKLABEL,
                                    "Recover Stick Label finished[recordNum %u, RecoverNum %u]", ctx);
}
