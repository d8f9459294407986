// The job that re-evaluates the MTU of every installed static LSP after the MTU-independent setting has
// changed: first the directions of bidirectional LSPs, by uni node, then the static CR-LSPs. Each is handled
// as for an MTU change of its out-interface. Only LSPs that direct download has installed are touched; the
// walk timers take the new setting into account for the others when they set them up.
//
// Only the LSPs handled count against a slice's quota, but a slice also stops after a bounded number of
// visits, so that a tree of incomplete entries cannot hold one slice for ever.
#include "frame/jobs.h"
#include "ha/backup_send.h"
#include "slspm/if_jobs.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "tnq/walk.h"

namespace {

constexpr uint32_t kDirectDownload = 1;
// Of the entries passed over in one slice, as a multiple of the quota of those handled.
constexpr uint32_t kVisitsPerHandled = 8;

TNQ_JOB_KEY_S MtuJobKey(const TNQ_LOCAL_S& ctx) {
    return {TNQ_JOB_TYPE_SLSPM_MTU_INDEPENDENT_CHANGE, 0, ctx.self.TnqCid};
}

bool IsDirectDownload(const TNQ_LOCAL_S& ctx) { return ctx.config.uiDownloadXcType == kDirectDownload; }

// Counts a slice's visits and the entries it handles; false once either is used up.
class SliceBudget {
public:
    explicit SliceBudget(uint32_t quota) : handled_(quota), visits_(quota * kVisitsPerHandled) {}

    bool Visit() {
        if (handled_ == 0 || visits_ == 0) return false;
        --visits_;
        return true;
    }
    void Handled() { --handled_; }

private:
    uint32_t handled_;
    uint32_t visits_;
};

bool IsCompleteDirection(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const bool both = TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Forward, ctx) &&
                      TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Backward, ctx);
    return both || TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(entry, ctx);
}

Result TNQ_SLSPM_ProcBiSLspByMtuIndepdentChg(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Bi Static Lsp begin with mtu indepdent change!");
    const uint32_t type = job.stJobKey.uiJobType;
    SliceBudget budget(TNQ_JobQuota(JobQuota::General, ctx));
    const bool atEnd = TNQ_WalkWhile(ctx.slspm.uniNodes, job.cursor.uniSlsp, [&](const TNQ_SLSPM_UNI_NODE_S& node) {
        if (!budget.Visit()) return false;
        const StaticLspId key = node.key;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Bkgd Proc mtu indepdent Chg event:![LspNameId:%u],[Direct:%u][event:%u]",
                  key.LspNameId, Raw(key.direction), type);
        if (!TNQ_SLSPM_GetUniSlspByNode(key, ctx)) {
            TNQ_ERROR(ctx, "Can not find uniStaticCrLsp when proc mtu indepdent Chg!");
            return true;
        }
        TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
        if (!entry) {
            TNQ_ERROR(ctx, "Can not find biStaticLsp when proc mtu indepdent Chg!");
            return true;
        }
        if (!IsDirectDownload(ctx) || !IsCompleteDirection(*entry, ctx)) return true;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Start proc Bi Static Lsp mtu with mtu indepdent change!");
        TNQ_SLSPM_ProcBiSLspByIfChgForPtn(*entry, key.direction, TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE, ctx);
        budget.Handled();
        return true;
    });
    if (!atEnd) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc BISSLSP continue with mtu indepdent change!");
        return TNQ_JOB_CONTINUE;
    }
    job.ucPhase = TNQ_JOB_OPER_STATIC_CR_LSP;
    job.cursor.uiSlspCursor = 0;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc BISSLSP finished with mtu indepdent change!");
    return TNQ_JOB_CONTINUE;
}

Result TNQ_SLSPM_ProcStaticCrLspByMtuIndepdentChg(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Static Cr-Lsp begin with mtu indepdent change!");
    SliceBudget budget(TNQ_JobQuota(JobQuota::General, ctx));
    const bool atEnd = TNQ_WalkWhile(ctx.slspm.crLsps, job.cursor.uiSlspCursor, [&](TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
        if (!budget.Visit()) return false;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Next slsp node LspNameId is %u, mtu is %u", crLsp.uiLspNameId, crLsp.uiMtu);
        const bool complete =
            TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(crLsp, ctx) || TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx);
        if (!complete || !IsDirectDownload(ctx)) return true;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Start proc Static Cr-Lsp Lsp mtu with mtu indepdent change!");
        TNQ_SLSPM_ProcStaticCrLspByIfChgForPtn(crLsp, TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE, ctx);
        budget.Handled();
        return true;
    });
    if (!atEnd) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Static Cr-Lsp continue with mtu indepdent change!");
        return TNQ_JOB_CONTINUE;
    }
    job.ucPhase = TNQ_JOB_OPER_NONE;
    job.cursor.uiSlspCursor = 0;
    job.cursor.uniSlsp = {};
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Bi Static Lsp and Static Cr-Lsp finished with mtu indepdent change!");
    if (TNQ_IsMaster(ctx)) {
        ctx.config.ucMtuIndependentChgFlag = MtuFlagChange::Applied;
        TNQ_HA_SendOrOweBatchTaskEnd({TNQ_HAI_BATCHTASK_CLEANUP_MTU_INDEPENDENT, 0}, ctx);
    }
    return TNQ_JOB_DONE;
}

}  // namespace

Result TNQ_SLSPM_CreateMtuIndepdentChgJob(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start create mtu indepdent change job");
    // A new change walks everything again from the start.
    const TNQ_JOB_KEY_S key = MtuJobKey(ctx);
    if (TNQ_FindJobCb(key, ctx)) TNQ_DelJobByKey(key, ctx);
    ctx.config.ucMtuIndependentChgFlag = MtuFlagChange::Pending;
    const Result result = TNQ_StartJob(key, ctx);
    if (result == TNQ_ERR) TNQ_ERROR(ctx, "Create mtu independent change Job failed\r\n");
    return result;
}

Result TNQ_SLSPM_ProcMtuIndepdentChgJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Start proc Static Lsp mtu with mtu indepdent change!");
    switch (job.ucPhase) {
        case TNQ_JOB_OPER_UNI_SLSP: return TNQ_SLSPM_ProcBiSLspByMtuIndepdentChg(job, ctx);
        case TNQ_JOB_OPER_STATIC_CR_LSP: return TNQ_SLSPM_ProcStaticCrLspByMtuIndepdentChg(job, ctx);
        default: return TNQ_JOB_DONE;
    }
}
