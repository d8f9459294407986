// The display of stored records. A display begins a select on its table, of every record or of the one
// of a key; once the database says the select is ready, a job fetches its rows into the display's queue,
// and each page that the configuration framework asks for takes rows from the head of that queue. The
// cursor {table type, select handle} that each page carries ties the pages of one display together.
//
// The first page of a display is nearly always empty and marked "more": the rows come only after the
// select's ready message. A display that nobody pages on for 30 s is given up whole, its select ended and
// its rows dropped, so that neither the database nor the component holds them for ever.
#include <algorithm>
#include <array>
#include <cstring>

#include "frame/jobs.h"
#include "frame/timers.h"
#include "ha/backup_codec.h"
#include "ha/feature_backup.h"
#include "kot/core_records.h"
#include "kot/database.h"
#include "kot/display.h"
#include "kot/stick_records.h"
#include "slspm/static_lsp.h"
#include "store/srte.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/segment_routing.h"
#include "tnq/static_lsp.h"
#include "tnq/wire/tnqhai.h"

namespace {

constexpr uint32_t kDisplayMs = 30000;
constexpr uint32_t kRowsPerRun = kKotRecordsPerRun;
constexpr uint32_t kFullRun = kKotFullRun;
constexpr size_t kLargestRecord = 256;

TNQ_KOT_DISPLAY_NODE_S* FindNode(KotTable type, uint32_t select, const TNQ_LOCAL_S& ctx) {
    return ctx.kot ? ctx.kot->displays.Find({Raw(type), select}) : nullptr;
}

TNQ_KOT_DISPLAY_NODE_S* FindNode(const TNQ_KOT_DISPLAY_CURSOR_S& cursor, const TNQ_LOCAL_S& ctx) {
    return ctx.kot ? ctx.kot->displays.Find({cursor.tableType, cursor.select}) : nullptr;
}

void DropRows(TNQ_KOT_DISPLAY_NODE_S& node) {
    while (TNQ_KOT_DISPLAY_REC_S* row = node.queue.PopFirst()) {
        TNQ_Delete(row);
        --node.queued;
    }
}

void TakeRow(TNQ_KOT_DISPLAY_NODE_S& node, TNQ_KOT_DISPLAY_REC_S& row) {
    node.queue.Erase(row);
    TNQ_Delete(&row);
    --node.queued;
}

void FreeNode(TNQ_KOT_DISPLAY_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (node.timer != 0) {
        TNQ_INFO(ctx, "Display timer already exists. enType=%u Select=%u", node.key.tableType, node.key.select);
        TNQ_DeleteTimer(node.timer, ctx);
    }
    ctx.kot->displays.Erase(node);
    DropRows(node);
    TNQ_Delete(&node);
}

// The descriptor with the areas for the table's largest key and value behind it.
struct FetchBuffer {
    explicit FetchBuffer(KotTable type, TNQ_LOCAL_S& ctx)
        : keyMax(ctx.kot->Table(type).keyMaxLength), valueMax(ctx.kot->Table(type).valueMaxLength) {
        bytes = TNQ_NewArray<uint8_t>(keyMax + valueMax, MemClass::BackupDb, ctx);
    }
    ~FetchBuffer() { TNQ_Delete(bytes.data()); }
    FetchBuffer(const FetchBuffer&) = delete;

    bool Usable() const { return !bytes.empty(); }

    TNQ_KOT_SELECT_REC_S& Prepare() {
        std::ranges::fill(bytes, 0);
        record = {keyMax, valueMax, bytes.data(), bytes.data() + keyMax};
        return record;
    }

    uint16_t keyMax;
    uint16_t valueMax;
    std::span<uint8_t> bytes;
    TNQ_KOT_SELECT_REC_S record{};
};

// The select is over: the database is told, and the display keeps only what it has queued.
void EndSelect(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    TNQ_BAS_KOT_EndSelct(select, ctx);
    TNQ_COR_KOT_QueryProcTreeDeleteNode(type, select, ctx);
    TNQ_COR_KOT_SetDisplayEndSelectFlag(type, select, 1, ctx);
}

uint32_t ShareOfRun(uint32_t rows) { return TNQ_KOT_ShareOfRun(rows); }

// The steps that both kinds of select share once the select is begun.
Result RegisterDisplay(KotTable type, uint32_t select, KotQueryProc ready, KotQueryProc failed, KotQueryProc finish,
                       TNQ_LOCAL_S& ctx) {
    const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
    TNQ_COR_KOT_DisplayTreeDeleteNode(type, select, ctx);
    if (TNQ_COR_KOT_DisplayTreeInsertNode(type, select, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ_COR_KOT_DisplayTreeInsertNode failed.[dbId:%u tblId:%u enType:%u]", request.dbId,
                  request.tableId, Raw(type));
        TNQ_BAS_KOT_EndSelct(select, ctx);
        return TNQ_ERR_FAILED;
    }
    TNQ_COR_KOT_QueryProcTreeDeleteNode(type, select, ctx);
    if (TNQ_COR_KOT_QueryProcTreeInsertNode(type, select, ready, failed, finish, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ_COR_KOT_QueryProcTreeInsertNode failed.[dbId:%u tblId:%u enType:%u]", request.dbId,
                  request.tableId, Raw(type));
        TNQ_COR_KOT_DisplayTreeDeleteNode(type, select, ctx);
        TNQ_BAS_KOT_EndSelct(select, ctx);
        return TNQ_ERR_FAILED;
    }
    // Without its timer nothing would ever give the display up, so it is not begun.
    if (Result result = TNQ_COR_KOT_StartDisplaySpecifyTreeNode(type, select, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Start Display Timer failed.[dbId:%u tblId:%u enType:%u Select:%u]", request.dbId,
                  request.tableId, Raw(type), select);
        TNQ_COR_KOT_QueryProcTreeDeleteNode(type, select, ctx);
        TNQ_COR_KOT_DisplayTreeDeleteNode(type, select, ctx);
        TNQ_BAS_KOT_EndSelct(select, ctx);
        return result;
    }
    return TNQ_OK;
}

Result BeginDisplay(KotTable type, TNQ_LOCAL_S& ctx) {
    const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
    TNQ_INFO(ctx, "cli query start.[dbId:%u tblId:%u enType:%u]", request.dbId, request.tableId, Raw(type));
    if (!TNQ_BAS_KOT_IsTableReadReady(type, ctx)) {
        TNQ_INFO(ctx, "Table is not ready.");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

}  // namespace

// A select that the database refuses gets no query message, so its display would page "more" for ever:
// it is not begun.
Result TNQ_COR_KOT_StartDisplayQuery(KotTable type, uint32_t& select, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) {
        TNQ_ERROR(ctx, "Invalid table type.");
        return TNQ_ERR_FAILED;
    }
    if (BeginDisplay(type, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    if (TNQ_BAS_KOT_BeginSelect(type, select, ctx) != TNQ_OK) {
        const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
        TNQ_ERROR(ctx, "TNQ_BAS_KOT_BeginSelect failed.[dbId:%u tblId:%u enType:%u]", request.dbId, request.tableId,
                  Raw(type));
        return TNQ_ERR_FAILED;
    }
    return RegisterDisplay(type, select, TNQ_COR_KOT_ProcDisplayQueryReady, TNQ_COR_KOT_ProcDisplayQueryFailed,
                           TNQ_COR_KOT_ProcDisplayQueryFinish, ctx);
}

Result TNQ_COR_KOT_StartDispSpecifyOne(KotTable type, uint32_t keyWord, const TNQ_LSP_KEY_S* keyRecord,
                                       const TNQ_TUNNEL_KEY_S* tunnelKey, uint32_t extraWord, uint32_t& select,
                                       TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) {
        TNQ_ERROR(ctx, "Invalid table type(%u).", Raw(type));
        return 1;
    }
    if (BeginDisplay(type, ctx) != TNQ_OK) return 1;
    const uint16_t keyMax = ctx.kot->Table(type).keyMaxLength;
    const std::span<uint8_t> key = TNQ_NewArray<uint8_t>(keyMax, MemClass::BackupDb, ctx);
    if (key.empty()) return 1;
    TlvWriter out(key);
    if (Result result = TNQ_COR_KOT_EncodeKey(type, keyWord, keyRecord, tunnelKey, extraWord, out, ctx);
        result != TNQ_OK) {
        TNQ_ERROR(ctx, "encode key fail.");
        TNQ_Delete(key.data());
        return result;
    }
    // An empty key is selected as one empty TLV, which finds no record.
    const size_t written = out.Overflowed() ? 0 : out.Length();
    const auto keyLength = static_cast<uint16_t>(std::max<size_t>(written, sizeof(TlvHeader)));
    if (TNQ_BAS_KOT_Select(type, keyLength, key.data(), select, ctx) != TNQ_OK) {
        const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
        TNQ_ERROR(ctx, "TNQ_BAS_KOT_BeginSelect failed.[dbId:%u tblId:%u enType:%u]", request.dbId, request.tableId,
                  Raw(type));
        return 1;
    }
    return RegisterDisplay(type, select, TNQ_COR_KOT_ProcDisplayOneReady, TNQ_COR_KOT_ProcDisplayOneFailed,
                           TNQ_COR_KOT_ProcDisplayOneFinish, ctx) == TNQ_OK
               ? TNQ_OK
               : 1;
}

Result TNQ_COR_KOT_EncodeKey(KotTable type, uint32_t keyWord, const TNQ_LSP_KEY_S* keyRecord,
                             const TNQ_TUNNEL_KEY_S* tunnelKey, uint32_t extraWord, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (type) {
        case KotTable::TNQ_IFCB: return TNQ_COR_KOT_EncodeIfcbKey(keyWord, out);
        case KotTable::TNQ_TUNNEL:
            if (!tunnelKey) return 1;
            TNQ_EncodeP2pSessionTlv(*tunnelKey, out, ctx);
            return TNQ_OK;
        case KotTable::TNQ_SLSP_REQ: return keyRecord ? TNQ_EncodeSlspInfoTlv(*keyRecord, out, ctx) : 1;
        case KotTable::TNQ_BISLSP:
            if (!keyRecord) return 1;
            out.AddTlv<be32>(TLV_TNQHAI_BISLSP_KEY, keyRecord->slsp.LspNameId);
            return TNQ_OK;
        case KotTable::TNQ_RING:
        case KotTable::TNQ_RINGOAM:
            if (!keyRecord) return 1;
            TNQ_EncodeRingKey(keyRecord->ring.RingId, static_cast<uint8_t>(extraWord), out, ctx);
            return TNQ_OK;
        case KotTable::TNQ_STATICCRLSP:
        case KotTable::TNQ_EGRESSOAM:
        case KotTable::TNQ_EGRESSOAM6:
            if (!keyRecord) return 1;
            TNQ_EncodeCrStaticLspKeyTlv(MakeStaticCrLspKey(keyRecord->slsp.LspNameId), out, ctx);
            return TNQ_OK;
        case KotTable::TNQ_SRLSP:
            if (!keyRecord) return 1;
            TNQ_EncodeTlvLspKey(*keyRecord, out, ctx);
            return TNQ_OK;
        case KotTable::TNQ_STICKLABEL:
            if (const TNQ_STICK_LABEL_CB_S* stickLabel = TNQ_GetSrTeStickLabelCb(keyWord, ctx)) {
                TNQ_COR_KOT_EncodeStickLabelKey(*stickLabel, out, ctx);
            }
            return TNQ_OK;
        case KotTable::TNQ_TUNNEL6:
            if (!tunnelKey) return 1;
            TNQ_EncodeIpv6SessionTlv(*tunnelKey, out, ctx);
            return TNQ_OK;
        default: return TNQ_OK;
    }
}

Result TNQ_EncodeSlspInfoTlv(const TNQ_LSP_KEY_S& keyRecord, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = keyRecord.slsp.LspNameId;
    const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    if (!node) {
        TNQ_INFO(ctx, "Can not find pstReqNode, no need process.[LspNameId:%d]", static_cast<int>(lspNameId));
        return 1;
    }
    TNQ_EncodeHaiBiSLspReqNodeTlvForBB(*node, out, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_StartDisplaySpecifyTreeNode(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    TNQ_KOT_DISPLAY_NODE_S* node = FindNode(type, select, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "display tree node is null");
        return TNQ_ERR;
    }
    return TNQ_COR_KOT_StartDisplayTimer(*node, ctx);
}

Result TNQ_COR_KOT_StartDisplayTimer(TNQ_KOT_DISPLAY_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (node.timer != 0) {
        TNQ_INFO(ctx, "Display timer already exists. enType=%u Select=%u", node.key.tableType, node.key.select);
        TNQ_DeleteTimer(node.timer, ctx);
    }
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = node.key.tableType;
    parameter.kind = node.key.select;
    switch (TNQ_StartOnceTimer(node.timer, TimerType::KotDisplay, kDisplayMs, parameter, ctx)) {
        case TimerStart::Started:
        case TimerStart::AlreadyRunning: return TNQ_OK;
        case TimerStart::NoMemory:
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for display timer failed! ");
            return TNQ_ERR;
        case TimerStart::Failed: break;
    }
    TNQ_ERROR(ctx, "Start display timer failed.");
    return TNQ_ERR;
}

Result TNQ_COR_KOT_CreateDisplayQueryJob(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    const Result result =
        TNQ_StartJob({TNQ_JOBTYPE_KOT_DISPLAY_QUERY, TNQ_JOB_KEY_ANY, ctx.self.TnqCid, Raw(type), select}, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Create display JOB Success for enType: %d.", static_cast<int>(Raw(type)));
    return TNQ_OK;
}

// The last row comes with the last flag; a fetch that finds none gives a key length of 0. A fetch that fails
// ends the select, as nothing more would come of it.
Result TNQ_COR_KOT_ProcDisplayQueryJobExec(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || job.stJobKey.uiPara1 >= TNQ_KOT_TABLE_COUNT) return TNQ_JOB_DONE;
    const auto type = static_cast<KotTable>(job.stJobKey.uiPara1);
    const uint32_t select = job.stJobKey.uiPara2;
    FetchBuffer buffer(type, ctx);
    if (!buffer.Usable()) {
        // The select stays open for the next run: ending the job here would leave it reading for ever.
        TNQ_ERROR(ctx, "Malloc memory for soft-reset display job param fail.");
        slice.load = 1;
        return TNQ_JOB_CONTINUE;
    }
    TNQ_KOT_DISPLAY_NODE_S* node = FindNode(type, select, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "display queue not exists.");
        return TNQ_JOB_DONE;
    }
    TNQ_INFO(ctx, "Proc soft-reset display job.[enType:%u]", Raw(type));
    const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
    uint32_t last = 0;
    uint32_t rows = 0;
    while (rows < kRowsPerRun) {
        TNQ_KOT_SELECT_REC_S& record = buffer.Prepare();
        if (ZOK_RESULT result = KOT_FetchSelectRec(select, ctx.self.TnqPid, record, last); result != ZOK_OK) {
            TNQ_ERROR(ctx, "Query data queue failed.[dbId:%u tblId:%u ret:%#x]", request.dbId, request.tableId, result);
            TNQ_COR_KOT_SetQueryReadingFlag(type, select, 0, ctx);
            EndSelect(type, select, ctx);
            slice.load = ShareOfRun(rows);
            return TNQ_JOB_DONE;
        }
        if (record.keyLength != 0) {
            TNQ_COR_KOT_AddRecToDisplayQueue(record, type, *node, ctx);
            ++rows;
        }
        if (last == 1) {
            TNQ_INFO(ctx, "Query data queue is empty.[dbId:%u tblId:%u ret:%#x]", request.dbId, request.tableId, 0U);
            break;
        }
    }
    if (last == 0) {
        slice.load = kFullRun;
        return TNQ_JOB_CONTINUE;
    }
    TNQ_INFO(ctx, "enIslastRec = %u.", last);
    slice.load = ShareOfRun(rows);
    TNQ_COR_KOT_SetQueryReadingFlag(type, select, 0, ctx);
    uint32_t finish = 0;
    TNQ_COR_KOT_GetQueryFinishFlag(type, select, finish, ctx);
    TNQ_INFO(ctx, "bFinishFlag = %u.", finish);
    if (finish == 1) EndSelect(type, select, ctx);
    return TNQ_JOB_DONE;
}

Result TNQ_COR_KOT_AddRecToDisplayQueue(const TNQ_KOT_SELECT_REC_S& fetched, KotTable type,
                                        TNQ_KOT_DISPLAY_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const size_t size = sizeof(TNQ_KOT_DISPLAY_REC_S) + fetched.keyLength + fetched.valueLength;
    const std::span<uint8_t> block = TNQ_NewArray<uint8_t>(size, MemClass::BackupDb, ctx);
    if (block.empty()) return TNQ_ERR_FAILED;
    auto* row = new (block.data()) TNQ_KOT_DISPLAY_REC_S{};
    row->type = type;
    row->keyLength = fetched.keyLength;
    row->key = block.data() + sizeof(TNQ_KOT_DISPLAY_REC_S);
    row->valueLength = fetched.valueLength;
    row->value = row->key + fetched.keyLength;
    if (fetched.keyLength != 0) std::memcpy(row->key, fetched.key, fetched.keyLength);
    if (fetched.valueLength != 0) std::memcpy(row->value, fetched.value, fetched.valueLength);
    node.queue.PushBack(*row);
    ++node.queued;
    return TNQ_OK;
}

// While the job still fetches, it ends the select after its last fetch.
Result TNQ_COR_KOT_EndDisplayQuery(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    const auto end = [](KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
        TNQ_INFO(ctx, "finish table type(enType: %u).", Raw(type));
        EndSelect(type, select, ctx);
    };
    return TNQ_COR_KOT_EndTableQuery(query, end, ctx);
}

// A fetch that finds no row queues nothing: a row of no key cannot be shown.
Result TNQ_COR_KOT_ProcDisplayOneReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return 1;
    KotTable type = KotTable::None;
    if (TNQ_KOT_TypeOfReadyQuery(query, type, ctx) != TNQ_OK) return 1;
    const uint32_t select = query.select;
    FetchBuffer buffer(type, ctx);
    if (!buffer.Usable()) {
        TNQ_ERROR(ctx, "Malloc memory for soft-reset Recover job param fail.");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Proc soft-reset display job.[enType:%u, uiSelect:%u]", Raw(type), select);
    TNQ_KOT_DISPLAY_NODE_S* node = FindNode(type, select, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "display queue not exists.");
        return TNQ_OK;
    }
    TNQ_KOT_SELECT_REC_S& record = buffer.Prepare();
    uint32_t last = 0;
    if (ZOK_RESULT fetched = KOT_FetchSelectRec(select, ctx.self.TnqPid, record, last); fetched != ZOK_OK) {
        TNQ_ERROR(ctx, "Query data queue failed.[dbId:%u tblId:%u ret:%#x]", Raw(query.dbId), Raw(query.tableId),
                  fetched);
        TNQ_COR_KOT_SetQueryReadingFlag(type, select, 0, ctx);
        EndSelect(type, select, ctx);
        return 1;
    }
    if (record.keyLength != 0) TNQ_COR_KOT_AddRecToDisplayQueue(record, type, *node, ctx);
    TNQ_COR_KOT_SetQueryReadingFlag(type, select, 0, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_ProcDisplayOneFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_EndDisplayOne(query, ctx);
}

Result TNQ_COR_KOT_ProcDisplayOneFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_EndDisplayOne(query, ctx);
}

Result TNQ_COR_KOT_EndDisplayOne(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc query table end.[dbId:%u tblId:%u pSelect:%u result:%u]", Raw(query.dbId), Raw(query.tableId),
             Raw(query.select), Raw(query.result));
    KotTable type = KotTable::None;
    TNQ_BAS_KOT_GetTableTypeByTableId(query.tableId, type, ctx);
    if (type == KotTable::None) {
        TNQ_ERROR(ctx, "Invalid table type(enType: %u).", Raw(type));
        return 1;
    }
    TNQ_INFO(ctx, "finish table type(enType: %u).", Raw(type));
    EndSelect(type, query.select, ctx);
    return TNQ_OK;
}

// A display nobody pages on is given up whole: its select is ended if it still runs, and its node goes
// with the rows, so that the job queues no more rows that nobody would drop.
Result TNQ_COR_KOT_ProcDisplayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR;
    if (parameter.id >= TNQ_KOT_TABLE_COUNT) return TNQ_OK;
    const auto type = static_cast<KotTable>(parameter.id);
    const uint32_t select = parameter.kind;
    TNQ_KOT_DISPLAY_NODE_S* node = FindNode(type, select, ctx);
    if (!node) return TNQ_OK;
    node->timer = 0;
    if (node->endSelect == 0) {
        TNQ_BAS_KOT_EndSelct(select, ctx);
        TNQ_COR_KOT_QueryProcTreeDeleteNode(type, select, ctx);
    }
    FreeNode(*node, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_DisplayTreeInsertNode(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    if (FindNode(type, select, ctx)) {
        TNQ_ERROR(ctx, "node already exists.");
        return TNQ_ERR_FAILED;
    }
    auto* node = TNQ_New<TNQ_KOT_DISPLAY_NODE_S>(MemClass::BackupDb, ctx);
    if (!node) return TNQ_ERR_FAILED;
    node->key = {Raw(type), select};
    if (!ctx.kot->displays.Insert(*node)) {
        TNQ_Delete(node);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

void TNQ_COR_KOT_DisplayTreeDeleteNode(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    if (TNQ_KOT_DISPLAY_NODE_S* node = FindNode(type, select, ctx)) FreeNode(*node, ctx);
}

void TNQ_COR_KOT_DisplayTreeDestroy(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return;
    while (TNQ_KOT_DISPLAY_NODE_S* node = ctx.kot->displays.First()) FreeNode(*node, ctx);
}

void TNQ_COR_KOT_SetDisplayEndSelectFlag(KotTable type, uint32_t select, uint32_t value, TNQ_LOCAL_S& ctx) {
    if (TNQ_KOT_DISPLAY_NODE_S* node = FindNode(type, select, ctx)) node->endSelect = value;
}

void TNQ_COR_KOT_GetDisplayEndSelectFlag(KotTable type, uint32_t select, uint32_t& value, const TNQ_LOCAL_S& ctx) {
    if (const TNQ_KOT_DISPLAY_NODE_S* node = FindNode(type, select, ctx)) value = node->endSelect;
}

Result TNQ_ProcQueryKotDataOutput(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx, const TNQ_KOT_DISPLAY_CURSOR_S& cursor,
                                  uint32_t perPage, uint32_t recordSize, KotDisplayFiller filler, uint32_t classId) {
    return TNQ_ProcQueryKotFilteredOutput(response, ctx, cursor, perPage, recordSize, filler, classId, nullptr, 0);
}

// Every record starts zeroed. A row whose filler fails ends its page but is taken all the same, and the
// display goes on behind it: left at the head of the queue, it would end every later page too. A record that
// does not fit a response that already holds one ends the page as a full one, and its row stays at the head of
// the queue for the next page: taken, it would be lost, and the display would end there.
Result TNQ_ProcQueryKotFilteredOutput(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx,
                                      const TNQ_KOT_DISPLAY_CURSOR_S& cursor, uint32_t perPage, uint32_t recordSize,
                                      KotDisplayFiller filler, uint32_t classId, KotDisplayFilter filter,
                                      uint32_t wanted) {
    if (!filler || recordSize == 0 || recordSize > kLargestRecord) return TNQ_ERR;
    TNQ_KOT_DISPLAY_NODE_S* node = FindNode(cursor, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "display tree node is null");
        return TNQ_ERR;
    }
    if (node->timer != 0) {
        TNQ_INFO(ctx, "Refresh the display timer.");
        TNQ_RefreshTimer(node->timer, kDisplayMs, ctx);
    }
    const auto more = [&] {
        QOB_SetRetCode(response, 0, QOB_RET_MORE);
        QOB_AddOptionData(response, cursor);
        return TNQ_OK;
    };
    std::array<uint8_t, kLargestRecord> buffer{};
    const std::span<uint8_t> record(buffer.data(), recordSize);
    uint32_t taken = 0;
    bool shown = false;
    while (taken < perPage) {
        TNQ_KOT_DISPLAY_REC_S* row = node->queue.First();
        if (!row) break;
        std::ranges::fill(record, 0);
        const Result filled = filler(*row, record, ctx);
        const bool wantedRecord = filled == TNQ_OK && (!filter || filter(record, wanted));
        const Result added = wantedRecord ? QOB_AddRec(response, Bytes(record), classId) : ZOK_OK;
        if (added != ZOK_OK && shown) return more();
        TakeRow(*node, *row);
        ++taken;
        if (filled != TNQ_OK) {
            more();
            return filled;
        }
        if (added != ZOK_OK) return filter ? TNQ_ERR : added;
        shown = shown || wantedRecord;
    }
    if (taken == perPage) return more();
    TNQ_INFO(ctx, "queue is empty");
    uint32_t ended = 1;
    TNQ_COR_KOT_GetDisplayEndSelectFlag(static_cast<KotTable>(Raw(cursor.tableType)), cursor.select, ended, ctx);
    if (ended != 1) return more();
    FreeNode(*node, ctx);
    return TNQ_OK;
}
