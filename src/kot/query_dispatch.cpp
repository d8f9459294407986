// The query messages of open selects. A select answers at once with a handle; the database then says
// that its rows are ready, and later that it failed or finished. Each open select has a node with the
// callbacks of its purpose (recovery, smoothing, display) and two flags through which the end of the
// query and the job that reads the rows agree on who ends the select: while the job reads, the end
// only marks the node, and the job ends the select after its last fetch. A recovery select whose
// ready message never comes is given up after a while, so that recovery goes on with the next table.
#include "frame/timers.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/dru.h"

namespace {

// 200000 ms is 200 seconds, or 3 minutes 20 seconds, counted from the moment the select's node is
// created.
constexpr uint32_t kTableWaitingMs = 200000;
constexpr uint32_t kRecoverEventLogId = 0x09060030;

// The key is the pair of table type and select handle, so several selects can be open on one table
// at once. Null means either no control block or no such select, and the callers treat both alike.
TNQ_KOT_QUERY_PROC_NODE_S* FindNode(KotTable type, uint32_t select, const TNQ_LOCAL_S& ctx) {
    return ctx.kot ? ctx.kot->queryProcs.Find({Raw(type), select}) : nullptr;
}

// The timer goes first and the node leaves the tree before its memory is released. The caller's
// reference is dangling afterwards, so whatever is still needed from the node must be read before
// the call.
void FreeNode(TNQ_KOT_QUERY_PROC_NODE_S& node, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteTimer(node.waitingTimer, ctx);
    ctx.kot->queryProcs.Erase(node);
    TNQ_Delete(&node);
}

enum class Message { Ready, Failed, Finish };

// Turns the message's table id into a table type, finds the node by type and select, and runs the
// callback that the node holds for this kind of message. A message for a select whose node has
// already been freed ends in an error log and TNQ_ERR_FAILED, without touching any table's state.
Result Dispatch(Message message, const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    const uint32_t dbId = query.dbId;
    const uint32_t tableId = query.tableId;
    const uint32_t select = query.select;
    const uint32_t result = query.result;
    switch (message) {
        case Message::Ready:
            TNQ_INFO(ctx, "Proc query ready.[uiTableID:%u pSelect:%u uiResult:%u]", tableId, select, result);
            break;
        case Message::Failed:
            TNQ_INFO(ctx, "Proc query failed.[dbId:%u tblId:%u pSelect:%u result:%u]", dbId, tableId, select, result);
            break;
        case Message::Finish:
            TNQ_INFO(ctx, "Proc query finish.[dbId:%u tblId:%u pSelect:%u result:%u]", dbId, tableId, select, result);
            break;
    }
    // The lookup's own result is not used. The type starts as None, and a type that is still None
    // afterwards is what marks an unknown table.
    KotTable type = KotTable::None;
    TNQ_BAS_KOT_GetTableTypeByTableId(tableId, type, ctx);
    if (type == KotTable::None) {
        TNQ_ERROR(ctx, "Invalid table type.[dbId:%u tblId:%u pSelect:%u result:%u]", dbId, tableId, select, result);
        return TNQ_ERR_FAILED;
    }
    TNQ_KOT_QUERY_PROC_NODE_S* node = FindNode(type, select, ctx);
    // TNQ_COR_KOT_QueryProcTreeInsertNode refuses null callbacks, so a null here means in practice
    // that there is no node.
    const KotQueryProc proc = !node                        ? nullptr
                              : message == Message::Ready  ? node->ready
                              : message == Message::Failed ? node->failed
                                                           : node->finish;
    if (!proc) {
        TNQ_ERROR(ctx, "Get proc fun failed.[dbId:%u tblId:%u pSelect:%u result:%u]", dbId, tableId, select, result);
        return TNQ_ERR_FAILED;
    }
    // Set before the callback creates the reading job, not by the job's first run. A finish
    // message that arrives between the two then already sees a reader and merely marks the node,
    // instead of ending the select before its rows are fetched. The callback runs last because it
    // may free the node.
    if (message == Message::Ready) node->readingFlag = 1;
    return proc(query, ctx);
}

}  // namespace

Result TNQ_KOT_TypeOfReadyQuery(const KOT_QUERY_S& query, KotTable& type, TNQ_LOCAL_S& ctx) {
    const uint32_t dbId = query.dbId;
    const uint32_t tableId = query.tableId;
    const uint32_t select = query.select;
    const uint32_t result = query.result;
    TNQ_INFO(ctx, "Proc query ready.[uiTableID:%u pSelect:%u uiResult:%u]", tableId, select, result);
    if (dbId != ctx.kot->dbId) {
        TNQ_ERROR(ctx, "Db id is not match.[dbId:(%u,%u) tblId:%u pSelect:%u result:%u]", dbId, ctx.kot->dbId, tableId,
                  select, result);
        return TNQ_ERR_FAILED;
    }
    TNQ_BAS_KOT_GetTableTypeByTableId(tableId, type, ctx);
    if (type == KotTable::None) {
        TNQ_ERROR(ctx, "Invalid table type.[dbId:%u tblId:%u pSelect:%u result:%u]", dbId, tableId, select, result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// Registers the callbacks of a select that has just been opened. All three are required, because
// Dispatch picks one by message kind and takes a null one as an error. A failure leaves no node
// and no timer behind, but the select itself is not ended here.
Result TNQ_COR_KOT_QueryProcTreeInsertNode(KotTable type, uint32_t select, KotQueryProc ready, KotQueryProc failed,
                                           KotQueryProc finish, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || !ready || !failed || !finish) return TNQ_ERR_FAILED;
    if (FindNode(type, select, ctx)) {
        TNQ_ERROR(ctx, "node already exists.");
        return TNQ_ERR_FAILED;
    }
    auto* node = TNQ_New<TNQ_KOT_QUERY_PROC_NODE_S>(MemClass::BackupDb, ctx);
    if (!node) return TNQ_ERR_FAILED;
    node->key = {Raw(type), select};
    node->ready = ready;
    node->failed = failed;
    node->finish = finish;
    // The timer is started whatever the purpose of the select. TNQ_COR_KOT_ProcTabelWaitingTimer
    // sorts out later whether the select belongs to a recovery.
    node->waitingTimer = TNQ_BAS_KOT_CreateTableWaitingTimer(type, select, ctx);
    // FreeNode cannot serve here, since it would erase a node that is not in the tree. The timer
    // has to go as well, or it would run on for a select without a node.
    if (!ctx.kot->queryProcs.Insert(*node)) {
        TNQ_DeleteTimer(node->waitingTimer, ctx);
        TNQ_Delete(node);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

void TNQ_COR_KOT_QueryProcTreeDeleteNode(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    if (TNQ_KOT_QUERY_PROC_NODE_S* node = FindNode(type, select, ctx)) FreeNode(*node, ctx);
}

// Frees the nodes and their timers but does not end the selects. FreeNode erases the node, so
// First() yields a different one in each round until the tree is empty.
void TNQ_COR_KOT_QueryProcTreeDestroy(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return;
    while (TNQ_KOT_QUERY_PROC_NODE_S* node = ctx.kot->queryProcs.First()) FreeNode(*node, ctx);
}

void TNQ_COR_KOT_SetQueryFinishFlag(KotTable type, uint32_t select, uint32_t value, TNQ_LOCAL_S& ctx) {
    if (TNQ_KOT_QUERY_PROC_NODE_S* node = FindNode(type, select, ctx)) node->finishFlag = value;
}

void TNQ_COR_KOT_SetQueryReadingFlag(KotTable type, uint32_t select, uint32_t value, TNQ_LOCAL_S& ctx) {
    if (TNQ_KOT_QUERY_PROC_NODE_S* node = FindNode(type, select, ctx)) node->readingFlag = value;
}

// Leaves value untouched when there is no node, so the caller has to set a default before the
// call. TNQ_COR_KOT_EndTableQuery passes 0, which makes a missing node count as not being read.
void TNQ_COR_KOT_GetQueryFinishFlag(KotTable type, uint32_t select, uint32_t& value, const TNQ_LOCAL_S& ctx) {
    if (const TNQ_KOT_QUERY_PROC_NODE_S* node = FindNode(type, select, ctx)) value = node->finishFlag;
}

void TNQ_COR_KOT_GetQueryReadingFlag(KotTable type, uint32_t select, uint32_t& value, const TNQ_LOCAL_S& ctx) {
    if (const TNQ_KOT_QUERY_PROC_NODE_S* node = FindNode(type, select, ctx)) value = node->readingFlag;
}

// Common end of a query. With the reading flag at 1, the finish flag becomes 1 and endSelect is
// not called. With the flag at 0, or without a node, endSelect runs at once. Both ways return
// TNQ_OK, so the result does not tell whether the select has been ended.
Result TNQ_COR_KOT_EndTableQuery(const KOT_QUERY_S& query, KotEndSelect endSelect, TNQ_LOCAL_S& ctx) {
    const uint32_t select = query.select;
    TNQ_INFO(ctx, "Proc query table end.[dbId:%u tblId:%u pSelect:%u result:%u]", Raw(query.dbId), Raw(query.tableId),
             select, Raw(query.result));
    KotTable type = KotTable::None;
    TNQ_BAS_KOT_GetTableTypeByTableId(query.tableId, type, ctx);
    if (type == KotTable::None) {
        TNQ_ERROR(ctx, "Invalid table type(enType: %u).", Raw(type));
        return TNQ_ERR_FAILED;
    }
    uint32_t reading = 0;
    TNQ_COR_KOT_GetQueryReadingFlag(type, select, reading, ctx);
    if (reading != 0) {
        TNQ_COR_KOT_SetQueryFinishFlag(type, select, 1, ctx);
        return TNQ_OK;
    }
    endSelect(type, select, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_ProcQueryReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    return Dispatch(Message::Ready, query, ctx);
}

Result TNQ_COR_KOT_ProcQueryFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    return Dispatch(Message::Failed, query, ctx);
}

Result TNQ_COR_KOT_ProcQueryFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    return Dispatch(Message::Finish, query, ctx);
}

// The type travels in id and the select in kind, and the expiry handler looks the node up again
// from the two. No node pointer is stored, so a node freed in the meantime is simply not found.
HOZUN_TIMER TNQ_BAS_KOT_CreateTableWaitingTimer(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = Raw(type);
    parameter.kind = select;
    HOZUN_TIMER timer = 0;
    TNQ_StartOnceTimer(timer, TimerType::KotTableWaiting, kTableWaitingMs, parameter, ctx);
    return timer;
}

Result TNQ_BAS_KOT_DeleteTableWaitingTimer(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    if (TNQ_KOT_QUERY_PROC_NODE_S* node = FindNode(type, select, ctx)) TNQ_DeleteTimer(node->waitingTimer, ctx);
    return TNQ_OK;
}

// Only a recovery select is given up here: a display or smoothing select that is refused or slow must not
// end a table's recovery, nor may a late ready message then begin the table again.
Result TNQ_COR_KOT_ProcTabelWaitingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    // The range is checked before the cast, because the type is used below to pick the table.
    if (!ctx.kot || parameter.id >= TNQ_KOT_TABLE_COUNT) return TNQ_OK;
    const auto type = static_cast<KotTable>(parameter.id);
    const uint32_t select = parameter.kind;
    TNQ_KOT_QUERY_PROC_NODE_S* node = FindNode(type, select, ctx);
    // The one-shot timer has fired, so its handle is cleared before FreeNode could try to delete
    // it.
    if (node) node->waitingTimer = 0;
    // A missing node counts as being read, which rules out giving up.
    const uint32_t reading = node ? node->readingFlag : 1;
    // The node has no field for its purpose; the ready callback it was registered with tells it.
    const bool ofRecovery = node && node->ready == TNQ_COR_KOT_ProcRecoveryQueryReady;
    TNQ_KOT_TABLE_S& table = ctx.kot->Table(type);
    const bool waiting =
        table.recovery == TNQ_KOT_RECOVERY_STATE_E::NotBegun || table.recovery == TNQ_KOT_RECOVERY_STATE_E::Selecting;
    if (!ofRecovery || !waiting || reading != 0) return TNQ_OK;

    // With the node freed, a late ready message finds no callback in Dispatch and is refused, so
    // it cannot set the table back to Reading.
    TNQ_BAS_KOT_EndSelct(select, ctx);
    FreeNode(*node, ctx);
    // Must come before the query-end handling: TNQ_KOT_ProcLspXcRecoverQueryEnd, for one, reads
    // this state and drops its stored nodes on Ended, where it would otherwise start the
    // smoothing.
    table.recovery = TNQ_KOT_RECOVERY_STATE_E::Ended;
    TNQ_KOT_ProcTableRecoverQueryEnd(type, ctx);
    DRU_EventLog(ctx.self.TnqCid, kRecoverEventLogId, "%s%s%s%s%s%s", "TNQ KOT table recover", table.name,
                 "TNQ_KOT_RECOVERY_INIT", "TIMER", "Give up this tabel kot recover",
                 "waiting for kot table ready notify time out");
    return TNQ_OK;
}

// From here the table can no longer be given up: the waiting timer is deleted, and Reading is not
// one of the states in which the expiry handler acts.
Result TNQ_COR_KOT_ProcRecoveryQueryReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    KotTable type = KotTable::None;
    if (Result result = TNQ_KOT_TypeOfReadyQuery(query, type, ctx); result != TNQ_OK) return result;
    TNQ_BAS_KOT_DeleteTableWaitingTimer(type, query.select, ctx);
    ctx.kot->Table(type).recovery = TNQ_KOT_RECOVERY_STATE_E::Reading;
    return TNQ_COR_KOT_CreateRecoveryJob(type, query.select, ctx);
}

// A failed query must not hold up the remaining tables, so the next one is started from here. The
// finish callback below ends its table without doing so.
Result TNQ_COR_KOT_ProcRecoveryQueryFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc receiving kot recover query table failed.[dbId:%u tblId:%u pSelect:%u result:%u]",
             Raw(query.dbId), Raw(query.tableId), Raw(query.select), Raw(query.result));
    TNQ_COR_KOT_EndRecoverTable(query, ctx);
    TNQ_COR_KOT_StartRecoverNextTable(ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_ProcRecoveryQueryFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    TNQ_COR_KOT_EndRecoverTable(query, ctx);
    return TNQ_OK;
}

// Does not touch the table's recovery state or the waiting timer. If the timer fires while the
// display still reads, the handler clears the handle and returns, since the ready callback is not
// the recovery one.
Result TNQ_COR_KOT_ProcDisplayQueryReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    KotTable type = KotTable::None;
    if (Result result = TNQ_KOT_TypeOfReadyQuery(query, type, ctx); result != TNQ_OK) return result;
    return TNQ_COR_KOT_CreateDisplayQueryJob(type, query.select, ctx);
}

Result TNQ_COR_KOT_ProcDisplayQueryFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    TNQ_COR_KOT_EndDisplayQuery(query, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_ProcDisplayQueryFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    TNQ_COR_KOT_EndDisplayQuery(query, ctx);
    return TNQ_OK;
}
