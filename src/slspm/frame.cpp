// The frame of the static LSP manager: its start, the configuration entry that hands each kind of static
// configuration to its handler, and the walk timers.
//
// Both boards apply every configuration change to their own records; only the master sends anything out,
// which each handler decides for itself. The walk timers, once started, run until the component ends, and
// their callbacks read the role when they run.
#include "channels/ifm.h"
#include "frame/timers.h"
#include "kot/kot.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/crlsp.h"
#include "slspm/recovery.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "tnq/job.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kBiSlspWalkMs = 1000;
constexpr uint32_t kCrLspWalkMs = 1000;
constexpr uint32_t kRingWalkMs = 2000;

// One handler a configuration type. It answers TNQ_ERR_CFG for a code that it does not take.
struct ConfigurationInfoRow {
    TNQ_CFG_INFO_TYPE_E type;
    ConfigurationInfoHandler* handler;
};

// A delete-all that finds nothing to delete starts no job and says so; to the configuration it is done, which the
// message entry would otherwise log as a failure.
Result DoneWhenNothingToDelete(Result started) { return started == TNQ_JOB_NO_DATA ? TNQ_OK : started; }

Result TNQ_SLSPM_ProcCfgBiSlsp(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& data = node.Data<TNQ_CFG_BI_SLSP_S>();
    switch (node.usOpCode) {
        case QOB_OP_ADD: return TNQ_SLSPM_ProcCreateBiSlsp(data, ctx);
        case QOB_OP_SET: return TNQ_SLSPM_ProcUpdateBiSlsp(data, ctx);
        case QOB_OP_DELETE: return TNQ_SLSPM_ProcDeleteBiSlsp(data.uiLspNameIndex, ctx);
        case QOB_OP_BATCH_DELETE: return DoneWhenNothingToDelete(TNQ_SLSPM_CreateDelAllBiSlspJob(ctx));
        default: return TNQ_ERR_CFG;
    }
}

Result TNQ_SLSPM_ProcCfgUniSlsp(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& data = node.Data<TNQ_CFG_UNI_SLSP_S>();
    switch (node.usOpCode) {
        case QOB_OP_ADD:
        case QOB_OP_SET: return TNQ_SLSPM_ProcCreateOrSetUniSlsp(data, ctx);
        case QOB_OP_DELETE: return TNQ_SLSPM_ProcDeleteUniSLsp({data.uiLspNameIndex, data.enDirectFlag}, ctx);
        case QOB_OP_BATCH_DELETE: return TNQ_SLSPM_CreateDelAllUniSlspJob(data.OutIfIndex, ctx);
        default: return TNQ_ERR_CFG;
    }
}

// A create that connected the CR-LSP at once says so to its other callers; to the configuration it is a success,
// which the message entry would otherwise log as a failure.
Result TNQ_SLSPM_ProcCfgStaticCrLsp(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    auto& data = node.Data<TNQ_CFG_STATIC_CRLSP_S>();
    switch (node.usOpCode) {
        case QOB_OP_ADD: {
            const Result created = TNQ_SLSPM_ProcCreateStaticCrLsp(data, ctx);
            return created == TNQ_SLSPM_CONNECTED ? TNQ_OK : created;
        }
        case QOB_OP_SET: return TNQ_SLSPM_ProcUpdateStaticCrLsp(data, ctx);
        case QOB_OP_DELETE:
            if (TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(data.uiLspNameIndex, ctx)) {
                crLsp->downReason = CrLspDownReason::Deleted;
            }
            return TNQ_SLSPM_ProcDeleteStaticCrLsp(data.uiLspNameIndex, ctx);
        case QOB_OP_BATCH_DELETE: return DoneWhenNothingToDelete(TNQ_SLSPM_CreateBatchDelStaticCrLspJob(ctx));
        default: return TNQ_ERR_CFG;
    }
}

Result TNQ_SLSPM_ProcCfgStaticLsp(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    switch (node.usOpCode) {
        case QOB_OP_ADD:
        case QOB_OP_SET: return TNQ_SLSPM_CreateStaticLsp(node.Data<TNQ_CFG_STATIC_LSP_S>(), ctx);
        case QOB_OP_DELETE: return TNQ_OK;
        default: return TNQ_ERR_CFG;
    }
}

// clang-format off
constexpr std::array<ConfigurationInfoRow, 10> g_TnqSlspm_ProcCfgInfoTable{{
    {TNQ_CFG_INFO_BI_SCRLSP,           TNQ_SLSPM_ProcCfgBiSlsp},
    {TNQ_CFG_INFO_UNI_SLSP,            TNQ_SLSPM_ProcCfgUniSlsp},
    {TNQ_CFG_INFO_IF_PROTOCOL,         TNQ_SLSPM_ProcCfgIfPrtcl},
    {TNQ_CFG_INFO_STATIC_CRLSP,        TNQ_SLSPM_ProcCfgStaticCrLsp},
    {TNQ_CFG_INFO_RING_BASIC,          TNQ_SLSPM_ProcCfgRingBasic},
    {TNQ_CFG_INFO_RING_SINK_NODE,      TNQ_SLSPM_ProcCfgRingSinkNode},
    {TNQ_CFG_INFO_RING_VIRTUAL_NODE,   TNQ_SLSPM_ProcCfgRingVirtualNode},
    {TNQ_CFG_INFO_RING_MAP,            TNQ_SLSPM_ProcCfgRingMap},
    {TNQ_CFG_INFO_RING_OAM,            TNQ_SLSPM_ProcCfgRingOam},
    {TNQ_CFG_INFO_STATIC_LSP_NAME,     TNQ_SLSPM_ProcCfgStaticLsp},
}};
// clang-format on

struct WalkTimer {
    HOZUN_TIMER TimerState::*slot;
    TimerType type;
    uint32_t periodMs;
};

Result StartWalkTimer(const WalkTimer& timer, TNQ_LOCAL_S& ctx) {
    HOZUN_TIMER& slot = ctx.timers.*timer.slot;
    if (slot != 0) return TNQ_OK;
    switch (TNQ_StartPeriodTimer(slot, timer.type, timer.periodMs, ctx)) {
        case TimerStart::Started:
        case TimerStart::AlreadyRunning: return TNQ_OK;
        case TimerStart::NoMemory:
            if (timer.type == TimerType::BiSlspWalk) TNQ_ERROR(ctx, "TNQ LSP Start BiSlsp TmpPara is NULL");
            return TNQ_ERR_FAILED;
        case TimerStart::Failed: return TNQ_ERR_FAILED;
    }
    return TNQ_ERR_FAILED;
}

template <class Tree, class Free>
void FreeTree(Tree& tree, Free free) {
    while (auto* element = tree.PopFirst()) free(element);
}

}  // namespace

Result TNQ_SLSPM_ProcCfgInfo(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    for (const ConfigurationInfoRow& row : g_TnqSlspm_ProcCfgInfoTable) {
        if (row.type == node.CfgInfoType) return row.handler(node, ctx);
    }
    return TNQ_OK;
}

void TNQ_SLSPM_Init(TNQ_LOCAL_S& ctx) {
    if (TNQ_IfmRegCallBackInfo(IfmNotice::Address, TNQ_SLSPM_ProcIPChange, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed while TNQ_IfmRegCallBackInfo:TNQ_SLSPM_ProcIPChange.");
    }
    if (TNQ_IfmRegCallBackInfo(IfmNotice::Mtu, TNQ_SLSPM_ProcMtuChange, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed while TNQ_IfmRegCallBackInfo:TNQ_SLSPM_ProcMtuChange.");
    }
    if (TNQ_IfmRegCallBackInfo(IfmNotice::State, TNQ_SLSPM_ProcIfState, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed while TNQ_IfmRegCallBackInfo:TNQ_SLSPM_ProcIfState.");
    }
    if (TNQ_IfmRegCallBackInfo(IfmNotice::TeLinkDelete, TNQ_SLSPM_ProcIfTelinkDelete, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to register telink deleting callback.");
    }
}

void TNQ_SLSPM_DeInit(TNQ_LOCAL_S& ctx) {
    SlspmState& slspm = ctx.slspm;
    for (TNQ_SLSPM_IF_CB_S& ifCb : slspm.interfaces) {
        while (ifCb.directions.PopFirst()) {
        }
        while (ifCb.crLspsOut.PopFirst()) {
        }
        while (ifCb.crLspsIn.PopFirst()) {
        }
    }
    FreeTree(slspm.interfaces, [](TNQ_SLSPM_IF_CB_S* ifCb) { TNQ_Delete(ifCb); });
    FreeTree(slspm.uniNodes, [](TNQ_SLSPM_UNI_NODE_S* node) { TNQ_Delete(node); });
    FreeTree(slspm.biSlsps, [](TNQ_SLSPM_BISTATICLSP_S* entry) { TNQ_Delete(entry); });
    FreeTree(slspm.reqNodes, [](TNQ_SLSPM_REQ_NODE_S* node) { TNQ_Delete(node); });
    FreeTree(slspm.sectionAis, [](TNQ_SLSPM_SECTION_AIS_NODE_S* node) { TNQ_Delete(node); });
    while (slspm.crLspsByTunnel.PopFirst()) {
    }
    FreeTree(slspm.crLsps, TNQ_SLSPM_FreeStaticCrLsp);
    TNQ_SLSPM_FreeRestoredNames(ctx);
    TNQ_SLSPM_FreeAllRings(ctx);
    TNQ_SLSPM_FreeAllAlarms(ctx);
}

Result TNQ_SLSPM_StartBiSlspWalkTimer(TNQ_LOCAL_S& ctx) {
    return StartWalkTimer({&TimerState::biSlspWalk, TimerType::BiSlspWalk, kBiSlspWalkMs}, ctx);
}

Result TNQ_SLSPM_StartStaticCrLspWalkTimer(TNQ_LOCAL_S& ctx) {
    return StartWalkTimer({&TimerState::staticCrLspWalk, TimerType::StaticCrLspWalk, kCrLspWalkMs}, ctx);
}

Result TNQ_SLSPM_StartRingWalkTimer(TNQ_LOCAL_S& ctx) {
    return StartWalkTimer({&TimerState::ringWalk, TimerType::RingWalk, kRingWalkMs}, ctx);
}

void TNQ_SLSPM_StartAllStaticWalkTimer(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    if (TNQ_BAS_KOT_IsSupportSoftreset(ctx) && !TNQ_BAS_KOT_IsAllTableEndRecovery(ctx)) return;
    TNQ_SLSPM_StartBiSlspWalkTimer(ctx);
    TNQ_SLSPM_StartStaticCrLspWalkTimer(ctx);
    TNQ_SLSPM_StartRingWalkTimer(ctx);
}
