// Reports that come in bursts. When labels or indexes run out, every request fails alike, and a log
// record for each would drown the platform's logs. Label failures are let through up to a number in
// each window, and the rest is reported as a count; index failures are collected for half an hour
// and reported once for each kind.
#include "frame/event_log.h"

#include "frame/health.h"
#include "frame/timers.h"
#include "store/index_pool.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kStepSeconds = 30;
constexpr uint32_t kRestrainMs = 30 * 60 * 1000;
constexpr uint32_t kEventAllocIndexFailed = 0x9060031;

// Of the pool library, though this platform's never answers it.
constexpr uint32_t kNotEnoughResource = 13;

void TNQ_LogSuppress_ResAllocFail(uint32_t suppressed, TNQ_LOCAL_S& ctx) {
    FixedText<256> text;
    text.Append(
        "In the latest 600 seconds, the number of times that the log of tnq alloc label unsuccessful is suppressed is %u.",
        suppressed);
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_LABEL_ALLOC_FAIL, "%s", text.c_str());
    TNQ_INFO(ctx, "Patch: %s.", text.c_str());
}

void ReportSpareRow(uint32_t suppressed, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Patch: LSP label alloc fail log suppress count is %u in last 10 mins.", suppressed);
}

constexpr auto TNQ_LogSuppress_Reserve_Func1 = ReportSpareRow;
constexpr auto TNQ_LogSuppress_Reserve_Func2 = ReportSpareRow;
constexpr auto TNQ_LogSuppress_Reserve_Func3 = ReportSpareRow;
constexpr auto TNQ_LogSuppress_Reserve_Func4 = ReportSpareRow;

constexpr LogSuppressRow TenInTenMinutes(decltype(LogSuppressRow::report) report) {
    return {.threshold = 10, .windowSeconds = 600, .report = report};
}

const char* IndexTypeText(uint32_t indexType) {
    switch (indexType) {
        case Raw(IndexType::LspXc): return "LSPXCINDEX";
        case Raw(IndexType::InSeg): return "INSEGINDEX";
        case Raw(IndexType::OutSeg): return "OUTSEGINDEX";
        case Raw(IndexType::FtId): return "FTID";
        default: return "INVALID TYPE";
    }
}

// Null for a success.
const char* ReturnCodeText(uint32_t returnCode) {
    switch (returnCode) {
        case ZOBAN_RES_ALLOCATED:
        case ZOBAN_RES_RESERVED: return nullptr;
        case ZOBAN_RES_EXHAUSTED: return "alloc failed";
        case ZOBAN_RES_OUT_OF_RANGE: return "specialIndex alloc failed";
        case kNotEnoughResource: return "no enough resource";
        case ZOBAN_RES_TAKEN: return "specialIndex conflict";
        default: return "invalid return code";
    }
}

// The platform has no event for bad messages. They are only counted, for a debugger to see.
void TNQ_ProcLogRestrainOutPut(const EventLogKey& event, const TNQ_LOCAL_S& ctx) {
    const char* reason = ReturnCodeText(event.reason);
    if (event.kind < EventLogKind::XcIndex || !reason) return;
    DRU_EventLog(ctx.self.TnqCid, kEventAllocIndexFailed, "%s%s%s%x", IndexTypeText(event.subject), "TNQ", reason,
                 ctx.self.TnqCid);
}

void CountEvent(const EventLogKey& key, uint32_t& timerFailures, TNQ_LOCAL_S& ctx) {
    EventLogState& log = ctx.diag.eventLog;
    TNQ_StartPeriodTimer(log.restrainTimer, TimerType::EventLogRestrain, kRestrainMs, ctx);
    if (!log.restrainTimer) {
        ++timerFailures;
        return TNQ_DEBUG(ctx, DebugLevel::Timer, "Create log timer fail, report fail to dru");
    }

    EventLogNode* node = log.events.Find(key);
    if (!node) node = TNQ_New<EventLogNode>(MemClass::Debug, ctx);
    if (!node) return;
    node->key = key;  // an index failure is reported with its latest return code
    if (node->count++ == 0) log.events.Insert(*node);
}

}  // namespace

constinit std::array<LogSuppressRow, 5> g_stTnqLogSendSuppress = {
    TenInTenMinutes(TNQ_LogSuppress_ResAllocFail),  TenInTenMinutes(TNQ_LogSuppress_Reserve_Func1),
    TenInTenMinutes(TNQ_LogSuppress_Reserve_Func2), TenInTenMinutes(TNQ_LogSuppress_Reserve_Func3),
    TenInTenMinutes(TNQ_LogSuppress_Reserve_Func4),
};

bool TNQ_IsOutputLog(SuppressedLog log) {
    if (Raw(log) >= g_stTnqLogSendSuppress.size()) return true;
    LogSuppressRow& row = g_stTnqLogSendSuppress[Raw(log)];
    const uint32_t before = row.count++;
    if (before == 0) row.steps = 0;
    return before == 0 || before < row.threshold;
}

void TNQ_LogSuppress_Info_Process(TNQ_LOCAL_S& ctx) {
    for (LogSuppressRow& row : g_stTnqLogSendSuppress) {
        if (row.count == 0 || ++row.steps * kStepSeconds < row.windowSeconds) continue;
        if (row.count > row.threshold && row.report) row.report(row.count - row.threshold, ctx);
        row.count = 0;
        row.steps = 0;
    }
}

void TNQ_EventLogRcvErrMsg(BadMessage error, uint32_t sender, TNQ_LOCAL_S& ctx) {
    CountEvent({EventLogKind::BadMessage, sender, Raw(error)}, ctx.diag.eventLog.badMessageTimerFailures, ctx);
}

void TNQ_EventLogAllocIdErr(EventLogKind kind, uint32_t indexType, uint32_t returnCode, TNQ_LOCAL_S& ctx) {
    if (kind < EventLogKind::BadMessage || kind > EventLogKind::FtId) return;
    CountEvent({kind, indexType, returnCode}, ctx.diag.eventLog.allocIdTimerFailures, ctx);
}

Result TNQ_ProcEventLogRestrainTmr(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    for (const EventLogNode& node : ctx.diag.eventLog.events) TNQ_ProcLogRestrainOutPut(node.key, ctx);
    TNQ_DestroyEvtLogTree(ctx);
    return TNQ_OK;
}

void TNQ_DestroyEvtLogTree(TNQ_LOCAL_S& ctx) {
    while (EventLogNode* node = ctx.diag.eventLog.events.PopFirst()) TNQ_Delete(node);
    TNQ_DeleteTimer(ctx.diag.eventLog.restrainTimer, ctx);
}
