// The order of the configuration restore, and the list of views that background jobs are still reading.
// That list is the whole state: the restore is finished when a view's end leaves it empty.
//
// The TE links are read by the job that reads the ring views, ahead of them, so that the start of work does
// not read a thousand of them in one call. The rows after them that are read at once are read in the start of
// work, before the TE links: none of them names an interface. The static LSPs' views do, so their jobs wait for
// the end of the TE links.
#include "ha/config_restore.h"

#include "frame/peers.h"
#include "ha/active_smoothing.h"
#include "ha/restore_views.h"
#include "kot/kot.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/config.h"
#include "zok/dru.h"

namespace {

enum class Mode : uint8_t {
    AtOnce,
    ByJob,
    ByJobAfterPrevious,  // its records refer to those of the row before
    ByJobAfterTeLinks,   // its records name the TE links' interfaces
    ViewJob,             // read by the view job, which it starts; others wait for its end
    InViewJob,           // read by the view job after the TE links, with a node of its own
    InJobAbove,          // the job of an earlier row reads it in turn
};

struct TNQ_CFG_RECOVER_ITEM_S {
    uint32_t uiClassId;
    Mode mode;
    ViewRestore* restore;  // reads the view, or starts the job that does
};

Result StartJobOrReport(ViewRestore& start, const char* failure, TNQ_LOCAL_S& ctx) {
    if (start(ctx) == TNQ_OK) return TNQ_OK;
    TNQ_ERROR(ctx, "%s", failure);
    return TNQ_ERR;
}

Result TNQ_CfgRecover_TNQVSTATICCRLSP(TNQ_LOCAL_S& ctx) {
    return StartJobOrReport(TNQ_SLSPM_RetoreStaticCrLspView, "SLSPM failed to start recover static-cr-lsp view.", ctx);
}

Result TNQ_CfgRecover_TNQVBISCRLSP(TNQ_LOCAL_S& ctx) {
    return StartJobOrReport(TNQ_SLSPM_RetoreBiSlspView, "SLSPM failed to start recover bi-slsp view.", ctx);
}

Result TNQ_CfgRecover_TNQVIFPRTCL(TNQ_LOCAL_S& ctx) {
    return StartJobOrReport(TNQ_SLSPM_RestoreIfProtView, "SLSPM failed to start recover if-protocol view.", ctx);
}

// clang-format off
constexpr TNQ_CFG_RECOVER_ITEM_S g_astTnqCfgRecoverTbl[] = {
    {VMPLSLSRID,                      Mode::AtOnce,             TNQ_CfgRecover_VMPLSLSRID},
    {PIDTABLE,                        Mode::AtOnce,             TNQ_RestorePidByPID},
    {PIDTABLEBYLR,                    Mode::AtOnce,             TNQ_RestorePidByLRPID},
    {PIDTABLEBYVR,                    Mode::AtOnce,             TNQ_RestorePidByVrPid},
    {VBFDVRENABLE,                    Mode::AtOnce,             TNQ_CfgRecover_VBFDVRENABLE},
    {CLASSID_DAMVIEW_VMPLS,           Mode::AtOnce,             TNQ_CfgRecover_COMVMPLS},
    {CLASSID_DAMVIEW_VTEIPV6GLOBAL,   Mode::AtOnce,             TNQ_CfgRecover_VTEIpv6Global},
    {CLASSID_DAMVIEW_VTELINK,         Mode::ViewJob,            TNQ_CfgRecover_RingViews},
    {QDVVERIFICATION,                 Mode::AtOnce,             TNQ_CfgRecover_QDVVERIFICATION},
    {CLASSID_DAMVIEW_COMVMPLSCOMMDEF, Mode::AtOnce,             TNQ_CfgRecover_COMVMPLSCOMMDEF},
    {CLASSID_DAMVIEW_VTNQTESITE,      Mode::AtOnce,             TNQ_CfgRecover_VTNQTESITE},
    {CLASSID_DAMVIEW_TNQVSTATICCRLSP, Mode::ByJobAfterTeLinks,  TNQ_CfgRecover_TNQVSTATICCRLSP},
    {CLASSID_DAMVIEW_TNQVBISCRLSP,    Mode::ByJobAfterTeLinks,  TNQ_CfgRecover_TNQVBISCRLSP},
    {CLASSID_DAMVIEW_TNQVUNIBISCRLSP, Mode::ByJobAfterPrevious, TNQ_SLSPM_RetoreUniBiSlspView},
    {CLASSID_DAMVIEW_TNQVIFPRTCL,     Mode::ByJobAfterTeLinks,  TNQ_CfgRecover_TNQVIFPRTCL},
    {CLASSID_DAMVIEW_VRINGBASIC,      Mode::InViewJob,          nullptr},
    {CLASSID_DAMVIEW_VRINGMAP,        Mode::InJobAbove,         nullptr},
    {CLASSID_DAMVIEW_VRINGSINKNODE,   Mode::InJobAbove,         nullptr},
    {CLASSID_DAMVIEW_VRINGVITUALHOP,  Mode::InJobAbove,         nullptr},
    {CLASSID_DAMVIEW_VTPMERINGPUB,    Mode::InJobAbove,         nullptr},
    {VSYSVRFC,                        Mode::AtOnce,             TNQ_CfgRecover_VSYSVRFC},
    {VTAVUSWITCH,                     Mode::AtOnce,             TNQ_CfgRecover_VTAVUSWITCH},
    {VTAVUAPPSWITCH,                  Mode::AtOnce,             TNQ_CfgRecover_VTAVUAPPSWITCH},
    {CLASSID_DAMVIEW_VSRTPEGRMTLBL,   Mode::AtOnce,             TNQ_CfgRecover_VSRTPEGRMTLBL},
    {PIDTABLEBYLOC,                   Mode::AtOnce,             TNQ_RestorePidByLocPid},
    {VStbCarSpec,                     Mode::AtOnce,             TNQ_CfgRecoverVStbCarSpec},
};
// clang-format on

const TNQ_CFG_RECOVER_ITEM_S* TNQ_GetCfgRecoverProcItem(uint32_t classId) {
    const auto* row = std::ranges::find(g_astTnqCfgRecoverTbl, classId, &TNQ_CFG_RECOVER_ITEM_S::uiClassId);
    return row == std::end(g_astTnqCfgRecoverTbl) ? nullptr : row;
}

// The row that waits for this view's end, or null.
const TNQ_CFG_RECOVER_ITEM_S* DeferredBehind(uint32_t classId) {
    const TNQ_CFG_RECOVER_ITEM_S* row = TNQ_GetCfgRecoverProcItem(classId);
    if (!row || ++row == std::end(g_astTnqCfgRecoverTbl)) return nullptr;
    return row->mode == Mode::ByJobAfterPrevious ? row : nullptr;
}

TNQ_CFG_RECOVER_NODE_S* TNQ_GetCfgRecoverListNode(uint32_t classId, const TNQ_LOCAL_S& ctx) {
    return ctx.config.stCfgRecoverList.FindIf([&](const auto& node) { return node.uiClassId == classId; });
}

TNQ_CFG_RECOVER_NODE_S* TNQ_CreateCfgRecoverListNode(uint32_t classId, TNQ_LOCAL_S& ctx) {
    auto* node = TNQ_New<TNQ_CFG_RECOVER_NODE_S>(MemClass::ConfigRestore, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Failed to alloc mem for cfg recover node");
        return nullptr;
    }
    node->uiClassId = classId;
    node->ucState = TNQ_CFG_RECOVER_NODE_WAITING;
    ctx.config.stCfgRecoverList.PushBack(*node);
    return node;
}

void TNQ_DeleteCfgRecoverListNode(TNQ_CFG_RECOVER_NODE_S& node, TNQ_LOCAL_S& ctx) {
    ctx.config.stCfgRecoverList.Erase(node);
    TNQ_Delete(&node);
}

bool TeLinksPending(const TNQ_LOCAL_S& ctx) { return TNQ_GetCfgRecoverListNode(CLASSID_DAMVIEW_VTELINK, ctx); }

// Whether the row's job is started with its node; else it waits for the end of another view.
bool StartsNow(const TNQ_CFG_RECOVER_ITEM_S& row, const TNQ_LOCAL_S& ctx) {
    switch (row.mode) {
        case Mode::ByJob:
        case Mode::ViewJob:
        case Mode::InViewJob: return true;
        case Mode::ByJobAfterTeLinks: return !TeLinksPending(ctx);
        default: return false;
    }
}

// A job of an earlier attempt may still be running. It reports once, so its view keeps the one node.
Result TNQ_ProcCfgRecoverListNode(const TNQ_CFG_RECOVER_ITEM_S& row, bool started, TNQ_LOCAL_S& ctx) {
    TNQ_CFG_RECOVER_NODE_S* node = TNQ_GetCfgRecoverListNode(row.uiClassId, ctx);
    if (!node) node = TNQ_CreateCfgRecoverListNode(row.uiClassId, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Failed to create async recover node for table(ClassId:0x%x).", row.uiClassId);
        return TNQ_ERR_FAILED;
    }
    if (started) {
        node->ucState = TNQ_CFG_RECOVER_NODE_STARTED;
        TNQ_INFO(ctx, "Successfully starting recover table(ClassId:0x%x).", row.uiClassId);
    }
    return TNQ_OK;
}

// The TE links of an attempt whose job is past them are read at once, as a restore in one call reads them.
Result RestoreTeLinks(const TNQ_CFG_RECOVER_ITEM_S& row, bool& atOnce, TNQ_LOCAL_S& ctx) {
    if (Result result = row.restore(ctx); result != TNQ_OK) return result;
    atOnce = !TNQ_IsTeLinkRestoreByJob(ctx);
    return atOnce ? TNQ_CfgRecover_VTELINK(ctx) : TNQ_OK;
}

// A job's first slice runs after this message, so it cannot report before its node exists.
Result TNQ_ProcCfgAppdbRecoverItem(const TNQ_CFG_RECOVER_ITEM_S& row, TNQ_LOCAL_S& ctx) {
    if (row.mode == Mode::InJobAbove) return TNQ_OK;
    const bool started = StartsNow(row, ctx);
    bool atOnce = row.mode == Mode::AtOnce;
    Result result = TNQ_OK;
    if (row.mode == Mode::ViewJob) {
        result = RestoreTeLinks(row, atOnce, ctx);
    } else if (row.mode != Mode::InViewJob && (started || atOnce)) {
        result = row.restore(ctx);
    }
    if (result != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to recover table(ClassId:0x%x), ret:0x%x.", row.uiClassId, result);
        TNQ_REPORT_FAULT("Proc Cfg AppDb error: classId:0x%x", row.uiClassId);
        return result;
    }
    if (atOnce) {
        TNQ_INFO(ctx, "Sync successfully recover table(ClassId:0x%x).", row.uiClassId);
        return TNQ_OK;
    }
    result = TNQ_ProcCfgRecoverListNode(row, started, ctx);
    if (result != TNQ_OK) TNQ_REPORT_FAULT("Proc Cfg Recover List Node error!");
    return result;
}

Result TNQ_StartCfgRecoverAsyncJob(const TNQ_CFG_RECOVER_ITEM_S& row, TNQ_LOCAL_S& ctx) {
    TNQ_CFG_RECOVER_NODE_S* node = TNQ_GetCfgRecoverListNode(row.uiClassId, ctx);
    if (!node || node->ucState != TNQ_CFG_RECOVER_NODE_WAITING) return TNQ_OK;

    const Result result = row.restore(ctx);
    if (result == TNQ_OK) {
        node->ucState = TNQ_CFG_RECOVER_NODE_STARTED;
    } else {
        TNQ_ERROR(ctx, "Failed to start recover job(ClassId:0x%x).", row.uiClassId);
    }
    return result;
}

void RecordStage(const char* stage, const TNQ_LOCAL_S& ctx) {
    const uint32_t own = ctx.self.TnqCid;
    DRU_DiagLog(own, TNQ_DIAG_SMOOTH_STATE, "%s%s%s%x%s%x%s", "NONE", "NONE", "TNQ", own, "KOT", 0, stage);
}

void TNQ_CheckAndProcCfgRecoverComplete(TNQ_LOCAL_S& ctx) {
    if (TNQ_IsCfgRecovering(ctx)) {
        TNQ_INFO(ctx, "Cfg recover not complete(%u).", ctx.config.stCfgRecoverList.Size());
        return;
    }
    RecordStage("Cfg recover finished", ctx);

    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) return;
    if (!TNQ_IsMaster(ctx) || TNQ_BAS_KOT_IsAllTableEndRecovery(ctx)) {
        TNQ_BAS_KOT_ResetTableRecoveryState(ctx);
        // A standby reads no table back, so no end of a recovery subscribes for it: the one subscription that
        // it makes, to the socket service's status, was held back while the restore ran, and is made now.
        if (!TNQ_IsMaster(ctx) && ctx.pipe.sockCid != 0) {
            TNQ_SubscribeCompStatusByPid(ctx.pipe.sockCid, CompType::Sock, ctx);
        }
        return;
    }
    TNQ_COR_KOT_TableSquenceQueueInit(ctx);
    TNQ_INFO(ctx, "Cfg recover finished, start soft-reset recover.");
    TNQ_COR_KOT_StartRecoverNextTable(ctx);
    TNQ_BAS_KOT_CreateSoftResetRecoverMonitorTimer(ctx);
    TNQ_InitWarmResetStatisticInfo(ctx);
    RecordStage("Soft Recover Started", ctx);
}

}  // namespace

Result TNQ_ConfRestore(TNQ_LOCAL_S& ctx) {
    for (uint32_t index = 0; const TNQ_CFG_RECOVER_ITEM_S& row : g_astTnqCfgRecoverTbl) {
        if (Result result = TNQ_ProcCfgAppdbRecoverItem(row, ctx); result != TNQ_OK) {
            TNQ_ERROR(ctx, "Failed to recover appdb table(ClassId:0x%x).", row.uiClassId);
            TNQ_REPORT_FAULT("tnq restore fail, ret:%u, index:%u, cId: 0x%x", result, index, row.uiClassId);
            return result;
        }
        ++index;
    }
    TNQ_CheckAndProcCfgRecoverComplete(ctx);
    return TNQ_OK;
}

Result TNQ_ProcOneTblCfgRecoverComplete(uint32_t classId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Finish cfg recovering table(ClassId:0x%x).", classId);
    Result result = TNQ_OK;
    if (TNQ_CFG_RECOVER_NODE_S* node = TNQ_GetCfgRecoverListNode(classId, ctx)) {
        // The table says who waits, not the list: a second attempt can leave the nodes in another order.
        if (const auto* deferred = DeferredBehind(classId)) result = TNQ_StartCfgRecoverAsyncJob(*deferred, ctx);
        TNQ_DeleteCfgRecoverListNode(*node, ctx);
        if (classId == CLASSID_DAMVIEW_VTELINK) {
            for (const TNQ_CFG_RECOVER_ITEM_S& row : g_astTnqCfgRecoverTbl) {
                if (row.mode != Mode::ByJobAfterTeLinks) continue;
                if (Result started = TNQ_StartCfgRecoverAsyncJob(row, ctx); result == TNQ_OK) result = started;
            }
        }
    } else {
        TNQ_ERROR(ctx, "Failed to find table(ClassId:0x%x) when its cfg recover finish.", classId);
    }
    TNQ_CheckAndProcCfgRecoverComplete(ctx);
    return result;
}

void TNQ_DropCfgRecoverNotStarted(TNQ_LOCAL_S& ctx) {
    while (TNQ_CFG_RECOVER_NODE_S* node = ctx.config.stCfgRecoverList.FindIf(
               [](const auto& waiting) { return waiting.ucState == TNQ_CFG_RECOVER_NODE_WAITING; })) {
        TNQ_INFO(ctx, "Not recovering table(ClassId:0x%x): a view before it failed.", node->uiClassId);
        TNQ_DeleteCfgRecoverListNode(*node, ctx);
    }
}

void TNQ_FreeCfgRecoverList(TNQ_LOCAL_S& ctx) {
    while (TNQ_TELINK_READ_AHEAD_S* each = ctx.config.teLinksReadAhead.PopFirst()) TNQ_Delete(each);
    while (TNQ_CFG_RECOVER_NODE_S* node = ctx.config.stCfgRecoverList.First()) TNQ_DeleteCfgRecoverListNode(*node, ctx);
}
