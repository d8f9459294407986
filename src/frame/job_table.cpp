// The job types. Slow ones are throttled while the CPU is loaded; the weights share out the slices.
#include "frame/job_table.h"

#include "channels/ifm.h"
#include "channels/route.h"
#include "config/views.h"
#include "fes/feature_download.h"
#include "frame/debug.h"
#include "frame/patch.h"
#include "ha/aging.h"
#include "ha/config_restore.h"
#include "ha/master.h"
#include "ha/standby.h"
#include "kot/kot.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"
#include "lspc/gmpls.h"
#include "lspc/static_lsp.h"
#include "selfping/self_ping.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "tnlc/metric.h"
#include "tnlc/oam.h"

namespace {

constexpr ZOK_JOB_THROTTLE_S kThrottle{
    .abovePauseMs = 100, .overloadPauseMs = 200, .levelStepMs = 20, .minPauseMs = 10, .maxPauseMs = 300};

constexpr uint32_t kUsualWeight = 1;

using RegisterFunc = Result (*)(uint32_t type, uint32_t weight, TNQ_LOCAL_S& ctx);

struct JobInitRow {
    TNQ_JOB_TYPE_E type;
    const char* name;
    RegisterFunc registerType;
};

// clang-format off
#define NORMAL(type) {type, #type, TNQ_JobInit_RegisterTypeJob}
#define SLOW(type) {type, #type, TNQ_JobInit_RegisterTypeSlowJob}
#define NAMED(type) {type, #type, nullptr}
// clang-format on

constexpr JobInitRow g_TNQ_JobInitTable[] = {
    NAMED(TNQ_JOB_TYPE_UNKNOW),
    SLOW(TNQ_JOB_TYPE_BATCH_UPDATE_STALE),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_TEM_PID_DEL),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_RSVP),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_RSVP_PID_DEL),
    SLOW(TNQ_JOB_TYPE_STOP_WORK),
    NORMAL(TNQ_JOB_TYPE_STOP_PRIMARY),
    SLOW(TNQ_JOB_TYPE_AGING_LSP_AFTER_BACKUPGONE),
    SLOW(TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_VTEM),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_VTEM_PID_DEL),
    SLOW(TNQ_JOB_TYPE_CREATE_CRC_BFD),
    SLOW(TNQ_JOB_TYPE_DELETE_CRC_BFD),
    SLOW(TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO),
    NORMAL(TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO),
    SLOW(TNQ_JOB_TYPE_BATCH_UNISTATIC_LSP_DEL),
    SLOW(TNQ_JOB_TYPE_SLSPM_IF_DOWN),
    SLOW(TNQ_JOB_TYPE_SLSPM_IF_UNDOTE),
    NAMED(TNQ_JOB_TYPE_SLSPM_IF_IP_CHANGE),
    SLOW(TNQ_JOB_TYPE_BATCH_DELETE_BISLSP),
    NORMAL(TNQ_JOB_TYPE_CFG_RECOVER_BISLSP),
    NORMAL(TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP),
    NORMAL(TNQ_JOB_TYPE_CFG_SLSPM_RECOVER_IFPROT),
    SLOW(TNQ_JOB_TYPE_BATCH_SEND_CRC_SUB_INFO),
    SLOW(TNQ_JOB_TYPE_SLSPM_SMOOTH_WITH_TNQ),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_SLSPM),
    SLOW(TNQ_JOB_TYPE_SLSPM_IF_UP),
    SLOW(TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE),
    SLOW(TNQ_JOB_TYPE_BATCH_DELETE_STATICCRLSP),
    NORMAL(TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP),
    SLOW(TNQ_JOB_TYPE_PROC_SLSP_PROMPT),
    NORMAL(TNQ_JOB_TYPE_INNER_SMOOTH_SESSION),
    NORMAL(TNQ_JOB_TYPE_GMPLS_DEL_DATALINKRES),
    NORMAL(TNQ_JOB_TYPE_LMT_PATCH_JOB1),
    NORMAL(TNQ_JOB_TYPE_LMT_PATCH_JOB2),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_VTEMAP_PID_DEL),
    SLOW(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_VTEMAP),
    NORMAL(TNQ_JOBTYPE_KOT_RECOVERY),
    NORMAL(TNQ_JOBTYPE_KOT_REBACKUP),
    NORMAL(TNQ_JOBTYPE_KOT_DISPLAY_QUERY),
    NORMAL(TNQ_JOBTYPE_KOT_BATCHBACKUP),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHIFCB),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHTUNNELCB),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHTUNNEL6CB),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHTNLGRP),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHBISLSP),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHSLSP),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHRING),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHRINGOAM),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHRINGAPS),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM6),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHSLSPREQ),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHLSPXC),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHSRLSP),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHSRLSP6),
    NORMAL(TNQ_JOBTYPE_KOT_SMOOTHSTICKLABEL),
    SLOW(TNQ_JOBTYPE_LOG_BUFFER_WRITE_FILE),
    NORMAL(TNQ_JOBTYPE_SLSPM_ALARM_RECOVER),
    NORMAL(TNQ_JOB_TYPE_SLSPM_MTU_INDEPENDENT_CHANGE),
    NAMED(TNQ_JOB_TYPE_AGING_AFTER_VERIFY_STOPPED),
    NORMAL(TNQ_JOB_TYPE_UPDATE_TNL_COST),
    SLOW(TNQ_JOB_TYPE_AGING_BINDINGSID_AFTER_BACKUPGONE),
    SLOW(TNQ_JOB_TYPE_INNER_SMOOTH_BINDINGSID),
    SLOW(TNQ_JOB_TYPE_AGING_STICKLABEL_AFTER_BACKUPGONE),
    NORMAL(TNQ_JOB_TYPE_SUBSCRIBLE_TNL_COST),
    NORMAL(TNQ_JOB_TYPE_INNER_SMOOTH_ASSOCI_GRP),
    NORMAL(TNQ_JOB_TYPE_SELF_PING_PKT_RECV),
    NORMAL(TNQ_JOB_TYPE_SELF_PING_PKT_SEND),
    NORMAL(TNQ_JOB_TYPE_SELF_PING_ADD_WL),
    NORMAL(TNQ_JOB_TYPE_SELF_PING_DEL_WL),
    NORMAL(TNQ_JOB_TYPE_CHECK_RING_READY),
    NORMAL(TNQ_JOB_TYPE_DEL_SUBSCRIBLE_DATA),
    NORMAL(TNQ_JOB_TYPE_FREE_DROPPED_ROUTE_SUBS),
    NORMAL(TNQ_JOB_TYPE_BATCH_DELETE_TELINK),
    NORMAL(TNQ_JOB_TYPE_RING_RELEASE),
    NORMAL(TNQ_JOB_TYPE_CFG_RECOVER_RING),
    SLOW(TNQ_JOB_TYPE_AGING_INSEG_AFTER_PROMOTION),
    NORMAL(TNQ_JOB_TYPE_RESEND_SRTE_STACKS),
};

// The types that are kept for hot patches follow, in groups of ten.
constexpr uint32_t kReserveGroupSize = 10;
constexpr struct {
    RegisterFunc registerType;
    uint32_t weight;
} kReserveGroups[] = {
    {TNQ_JobInit_RegisterTypeJob, 1},     {TNQ_JobInit_RegisterTypeJob, 4},     {TNQ_JobInit_RegisterTypeJob, 8},
    {TNQ_JobInit_RegisterTypeSlowJob, 1}, {TNQ_JobInit_RegisterTypeSlowJob, 8},
};
static_assert(std::size(kReserveGroups) * kReserveGroupSize == TNQ_PATCH_RESERVE_JOBS);

constexpr std::pair<TNQ_JOB_TYPE_E, JobHandler> kHandlers[] = {
    {TNQ_JOB_TYPE_BATCH_UPDATE_STALE, {TNQ_SlaveProcHaStaleJob}},
    {TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM, {TNQ_ProcSmoothStaleTnnlJob}},
    {TNQ_JOB_TYPE_AGING_AFTER_TEM_PID_DEL, {TNQ_ProcPidDelStaleTnnlJob}},
    {TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_RSVP, {TNQ_ProcRsvpSmoothAgingJob}},
    {TNQ_JOB_TYPE_AGING_AFTER_RSVP_PID_DEL, {TNQ_ProcPidDelAgingLspJob}},
    {TNQ_JOB_TYPE_STOP_WORK, {TNQ_ProcStopPrimaryJob}},
    {TNQ_JOB_TYPE_STOP_PRIMARY, {TNQ_ProcStopPrimaryJob}},
    {TNQ_JOB_TYPE_AGING_LSP_AFTER_BACKUPGONE, {TNQ_ProcBkGoneRelLspJob}},
    {TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD, {TNQ_ProcGfdBatchSubsJob}},
    {TNQ_JOB_TYPE_CREATE_CRC_BFD, {TNQ_ProcCrcBfdJob}},
    {TNQ_JOB_TYPE_DELETE_CRC_BFD, {TNQ_ProcCrcBfdJob}},
    {TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO, {TNQ_ProcGlobalIfmSubScribeJob}},
    {TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO, {TNQ_ProcGlobalIfmSubScribeJob}},
    {TNQ_JOB_TYPE_BATCH_UNISTATIC_LSP_DEL, {TNQ_SLSPM_ProcDelBatchUniSlspJob}},
    {TNQ_JOB_TYPE_SLSPM_IF_DOWN, {TNQ_SLSPM_BkgdProcIfDown}},
    {TNQ_JOB_TYPE_SLSPM_IF_UNDOTE, {TNQ_SLSPM_BkgdProcIfUndoTeLink}},
    {TNQ_JOB_TYPE_BATCH_DELETE_BISLSP, {TNQ_SLSPM_ProcDelBatchBiSlspJob}},
    {TNQ_JOB_TYPE_CFG_RECOVER_BISLSP, {.withSlice = TNQ_SLSPM_ProcSlspCfgRecovery}},
    {TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP, {.withSlice = TNQ_SLSPM_ProcSlspCfgRecovery}},
    {TNQ_JOB_TYPE_CFG_SLSPM_RECOVER_IFPROT, {.withSlice = TNQ_SLSPM_ProcIfProtRecoveryJob}},
    {TNQ_JOB_TYPE_BATCH_SEND_CRC_SUB_INFO, {TNQ_ProcSendCrcSubscribeJob}},
    {TNQ_JOB_TYPE_SLSPM_SMOOTH_WITH_TNQ, {.withSlice = TNQ_SLSPM_HA_ProcTnqSmoothJob}},
    {TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_SLSPM, {TNQ_ProcSlspmSmoothAgingJob}},
    {TNQ_JOB_TYPE_SLSPM_IF_UP, {TNQ_SLSPM_BkgdProcIfUp}},
    {TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE, {TNQ_SLSPM_BkgdProcIfMtuChg}},
    {TNQ_JOB_TYPE_BATCH_DELETE_STATICCRLSP, {TNQ_SLSPM_ProcBatchDelStaticCrLspJob}},
    {TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP, {.withSlice = TNQ_SLSPM_ProcStaticCrLspCfgRecovery}},
    {TNQ_JOB_TYPE_PROC_SLSP_PROMPT, {TNQ_ProcSlspPromptJob}},
    {TNQ_JOB_TYPE_INNER_SMOOTH_SESSION, {TNQ_ProcInnerSmoothSession}},
    {TNQ_JOB_TYPE_GMPLS_DEL_DATALINKRES, {TNQ_ProcGmplsDelDataLinkResJob}},
    {TNQ_JOB_TYPE_LMT_PATCH_JOB1, {TNQ_ProcLmtPatchJob1}},
    {TNQ_JOB_TYPE_LMT_PATCH_JOB2, {TNQ_ProcLmtPatchJob2}},
    {TNQ_JOBTYPE_KOT_RECOVERY, {.withSlice = TNQ_COR_KOT_ProcRecoveryJobExec}},
    {TNQ_JOBTYPE_KOT_REBACKUP, {.withSlice = TNQ_COR_KOT_ProcReBackupJobExec}},
    {TNQ_JOBTYPE_KOT_DISPLAY_QUERY, {.withSlice = TNQ_COR_KOT_ProcDisplayQueryJobExec}},
    {TNQ_JOBTYPE_KOT_BATCHBACKUP, {.withSlice = TNQ_COR_KOT_ProcBatchBackupJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHIFCB, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHTUNNELCB, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHTUNNEL6CB, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHTNLGRP, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHBISLSP, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHSLSP, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHRING, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHRINGOAM, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHRINGAPS, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM6, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHSLSPREQ, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHLSPXC, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHSRLSP, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHSRLSP6, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_KOT_SMOOTHSTICKLABEL, {.withSlice = TNQ_COR_KOT_ProcSmoothJobExec}},
    {TNQ_JOBTYPE_SLSPM_ALARM_RECOVER, {.withSlice = TNQ_SLSPM_ProcAlarmRecoverJob}},
    {TNQ_JOB_TYPE_SLSPM_MTU_INDEPENDENT_CHANGE, {TNQ_SLSPM_ProcMtuIndepdentChgJob}},
    {TNQ_JOB_TYPE_UPDATE_TNL_COST, {TNQ_ProcUpdateTnlCostJob}},
    {TNQ_JOB_TYPE_AGING_BINDINGSID_AFTER_BACKUPGONE, {TNQ_ProcBkGoneRelBindingSidJob}},
    {TNQ_JOB_TYPE_INNER_SMOOTH_BINDINGSID, {TNQ_ProcInnerSmoothBindingSidJob}},
    {TNQ_JOB_TYPE_AGING_STICKLABEL_AFTER_BACKUPGONE, {TNQ_ProcBkGoneRelStickLabelJob}},
    {TNQ_JOB_TYPE_SUBSCRIBLE_TNL_COST, {TNQ_ProcSubscribeTnlCostJob}},
    {TNQ_JOB_TYPE_INNER_SMOOTH_ASSOCI_GRP, {TNQ_ProcInnerSmoothAssociGrpJob}},
    {TNQ_JOB_TYPE_SELF_PING_PKT_RECV, {TNQ_ProcSelfPingPktRecvJob}},
    {TNQ_JOB_TYPE_SELF_PING_PKT_SEND, {TNQ_ProcSelfPingPktSendJob}},
    {TNQ_JOB_TYPE_SELF_PING_ADD_WL, {TNQ_ProcSelfPingAddWlJob}},
    {TNQ_JOB_TYPE_SELF_PING_DEL_WL, {TNQ_ProcSelfPingDelWlJob}},
    {TNQ_JOB_TYPE_CHECK_RING_READY, {TNQ_ProcCheckRingReadyJob}},
    {TNQ_JOB_TYPE_RING_RELEASE, {TNQ_SLSPM_ProcRingReleaseJob}},
    {TNQ_JOB_TYPE_CFG_RECOVER_RING, {TNQ_ProcRingViewRestoreJob}},
    {TNQ_JOB_TYPE_DEL_SUBSCRIBLE_DATA, {TNQ_ProcDeleteSubscribeDataJob}},
    {TNQ_JOB_TYPE_FREE_DROPPED_ROUTE_SUBS, {TNQ_ProcFreeDroppedRouteSubsJob}},
    {TNQ_JOB_TYPE_BATCH_DELETE_TELINK, {TNQ_ProcBatchDeleteTelinkJob}},
    {TNQ_JOB_TYPE_AGING_INSEG_AFTER_PROMOTION, {TNQ_SlaveProcGiveUpMarkedInSegsJob}},
    {TNQ_JOB_TYPE_RESEND_SRTE_STACKS, {TNQ_ProcResendSrTeStacksJob}},
};

constexpr auto g_TnqProcJobTable = [] {
    std::array<JobHandler, TNQ_JOB_TYPE_COUNT> table{};
    for (const auto& [type, handler] : kHandlers) table[type] = handler;
    return table;
}();

}  // namespace

JobHandler TNQ_JobHandlerOf(uint32_t type) {
    return type < TNQ_JOB_TYPE_COUNT ? g_TnqProcJobTable[type] : JobHandler{};
}

Result TNQ_JobInit_RegisterTypeJob(uint32_t type, uint32_t weight, TNQ_LOCAL_S& ctx) {
    return ZOK_JOB_RegisterType(ctx.jobs.lib, type, weight);
}

Result TNQ_JobInit_RegisterTypeSlowJob(uint32_t type, uint32_t weight, TNQ_LOCAL_S& ctx) {
    return ZOK_JOB_RegisterType_Slow(ctx.jobs.lib, type, weight, kThrottle);
}

Result TNQ_RegisterJobTypes(TNQ_LOCAL_S& ctx) {
    Result failure = TNQ_OK;
    uint32_t failedType = 0;
    const auto add = [&](RegisterFunc registerType, uint32_t type, uint32_t weight, const char* name) {
        const Result result = registerType(type, weight, ctx);
        if (result == TNQ_OK) return;
        TNQ_ERROR(ctx, "Register %s job failed,[uiRet = 0x%x]", name, result);
        failure = result;
        failedType = type;
    };

    for (const JobInitRow& row : g_TNQ_JobInitTable) {
        if (row.registerType) add(row.registerType, row.type, kUsualWeight, row.name);
    }
    for (uint32_t i = 0; i < TNQ_PATCH_RESERVE_JOBS; ++i) {
        const auto& group = kReserveGroups[i / kReserveGroupSize];
        add(group.registerType, TNQ_JOB_TYPE_PATCH_RESV_JOB1 + i, group.weight,
            FixedText<32>().Append("TNQ_JOB_TYPE_PATCH_RESV_JOB%u", i + 1).c_str());
    }

    if (failure != TNQ_OK) TNQ_LAST_ERROR(ctx, ErrorType::Job, "Register job failed,[uiTypeID = %d]", failedType);
    return failure;
}

Result TNQ_ProcIfJobInit(TNQ_LOCAL_S& ctx) {
    if (Result result = TNQ_JobInit_RegisterTypeSlowJob(TNQ_JOB_TYPE_SLSPM_IF_UNDOTE, kUsualWeight, ctx);
        result != TNQ_OK) {
        TNQ_ERROR(ctx, "Register slsp if undo te job failed,[uiRet = 0x%x]", result);
        return result;
    }
    if (Result result = TNQ_JobInit_RegisterTypeSlowJob(TNQ_JOB_TYPE_SLSPM_IF_DOWN, kUsualWeight, ctx);
        result != TNQ_OK) {
        TNQ_ERROR(ctx, "Register slsp if down job failed,[uiRet = 0x%x]", result);
        return result;
    }
    if (Result result = TNQ_JobInit_RegisterTypeSlowJob(TNQ_JOB_TYPE_SLSPM_IF_UP, kUsualWeight, ctx);
        result != TNQ_OK) {
        TNQ_ERROR(ctx, "Register slsp if up job failed,[uiRet = 0x%x]", result);
        return result;
    }
    if (Result result = TNQ_JobInit_RegisterTypeSlowJob(TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE, kUsualWeight, ctx);
        result != TNQ_OK) {
        TNQ_ERROR(ctx, "Register slsp if mtu change job failed,[uiRet = 0x%x]", result);
        return result;
    }
    return TNQ_OK;
}
