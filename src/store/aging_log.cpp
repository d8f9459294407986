// Aging can remove a hundred thousand objects in a burst. For each kind, the first few within a short
// window are written out in one diagnostic record and the rest are only counted.
#include "store/aging_log.h"

#include "frame/health.h"
#include "frame/timers.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/dru.h"

const std::array<const char*, TNQ_AGED_KIND_COUNT> g_apcTnqSmoothObjName = {
    "tunnel", "tunnel-group",  "egress-oam", "InSegment",   "OutSegment", "Leaf",
    "LSP",    "Associ-tnlgrp", "SRTE-LSP",   "Binding-sid", "Socket",
};

namespace {

constexpr uint32_t kWindowMs = 500;
constexpr uint32_t kRecordsPerWindow = 10;
constexpr uint32_t kDiagObjectsAged = 0x906105E;

bool OpenWindow(AgingLog& log, AgedKind kind, TNQ_LOCAL_S& ctx) {
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = Raw(kind);
    if (TNQ_StartOnceTimer(log.flushTimer, TimerType::ObjAgingLog, kWindowMs, parameter, ctx) != TimerStart::Started) {
        TNQ_ERROR(ctx, "Failed to create object aging Log timer");
        return false;
    }
    TNQ_Delete(log.text);
    log.text = TNQ_New<AgingLog::Text>(MemClass::Scratch, ctx);
    if (!log.text) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc aging log failed!");
        TNQ_DeleteTimer(log.flushTimer, ctx);
        return false;
    }
    log.text->Append("\r\n");
    return true;
}

}  // namespace

void TNQ_RecordObjAgingLog(AgedKind kind, uint32_t peerComponent, uint32_t smoothVersion, const char* data,
                           const char* reason, TNQ_LOCAL_S& ctx) {
    if (Raw(kind) >= TNQ_AGED_KIND_COUNT) return;
    AgingLog& log = ctx.lsps.agingLogs[Raw(kind)];
    TNQ_StoreTavuHealthErrorInfo(HealthCode::ComponentAge,
                                 TNQ_FormTavuHealthErrorInfoForComponentAge(Raw(kind), data, reason, log.discarded),
                                 ctx);

    ++log.recorded;
    if (log.flushTimer == 0) {
        if (!OpenWindow(log, kind, ctx)) return;
    } else if (log.recorded > kRecordsPerWindow) {
        ++log.discarded;
        return;
    }

    if (log.text) {
        log.text->Append("No.%u ", log.recorded);
        if (data) log.text->Append("Data:%s", data);
        if (reason) log.text->Append("Reason:%s\r\n", reason);
    }
    log.peerComponent = peerComponent;
    log.smoothVersion = smoothVersion;
}

Result TNQ_ProcObjAgingLogTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    if (parameter.id >= TNQ_AGED_KIND_COUNT) return TNQ_ERR_FAILED;
    AgingLog& log = ctx.lsps.agingLogs[parameter.id];
    DRU_DiagLog(ctx.self.TnqCid, kDiagObjectsAged, "%s%u%u%s%s%s%u", "TNQ", log.peerComponent, log.smoothVersion,
                g_apcTnqSmoothObjName[parameter.id], log.text ? log.text->c_str() : "NULL", "NULL", log.discarded);
    TNQ_Delete(log.text);
    log = {};
    return TNQ_OK;
}

Result TNQ_FindStopPriDataStaled(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    struct Kind {
        bool gone;
        TNQ_JOB_OPER_TYPE_E phase;
        const char* report;
    };
    const LspStore& lsps = ctx.lsps;
    const Kind kinds[] = {
        {lsps.inSegsByIndex.Empty(), TNQ_JOB_OPER_INSEG, "Insegment need to be staled when stop primary"},
        {lsps.outSegsByIndex.Empty(), TNQ_JOB_OPER_OUTSEG, "Outsegment need to be staled when stop primary"},
        {lsps.byKey.Empty(), TNQ_JOB_OPER_LSP, "Lsp cb need to be staled when stop primary"},
        {lsps.ipv6ByKey.Empty(), TNQ_JOB_OPER_IPV6_LSP, "Ipv6 lsp cb need to be staled when stop primary"},
        {ctx.tunnels.byKey.Empty(), TNQ_JOB_OPER_TUNNEL, "Tunnel cb need to be staled when stop primary"},
        {lsps.lspSubscriptions.Empty(), TNQ_JOB_OPER_SUBS_LSP, "Subscirbe lsp cb need to be staled when stop primary"},
        {lsps.tunnelSubscriptions.Empty(), TNQ_JOB_OPER_SUBS_TNNL,
         "Subscirbe tunnel cb need to be staled when stop primary"},
        {lsps.stickLabelsByPlspId.Empty(), TNQ_JOB_OPER_STICK_LABEL_PLSPID,
         "Stick label need to be staled when stop primary"},
        {lsps.stickLabelsByLabel.Empty(), TNQ_JOB_OPER_STICK_LABEL, "Stick label need to be staled when stop primary"},
        {lsps.bindingSids.Empty(), TNQ_JOB_OPER_BINDING_SID, "Binding sid need to be staled when stop primary"},
    };
    for (const Kind& kind : kinds) {
        if (kind.gone) continue;
        TNQ_INFO(ctx, "%s", kind.report);
        job.ucPhase = kind.phase;
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "No data need to be staled when stop primary");
    return TNQ_ERR;
}
