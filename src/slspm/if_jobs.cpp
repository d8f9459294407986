// What the static LSP manager does when an interface that its LSPs use goes down or up, changes its MTU or
// its address, or loses its TE link. The event marks the interface's pending-job flags on both boards; the
// master then walks the interface's directions and static CR-LSPs in slices and applies the change to each.
// A newer event for the same interface cancels the jobs it supersedes and starts its own from the beginning.
//
// In direct-download mode a complete LSP is handled in place: its cross-connect is read, updated or
// released and its state changed. Otherwise it is released and the walk timers set it up again later.
//
// The standby clears one flag for each end that the master reports, taking the first set one in the order
// TE link, up, down, MTU. So an MTU job that ends while a down or up job still runs reports its end only
// after that job's, or the standby would forget the wrong flag.
#include "slspm/if_jobs.h"

#include "channels/ifm_codec.h"
#include "client/send.h"
#include "frame/jobs.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/bi_xc.h"
#include "slspm/crlsp.h"
#include "store/lsp_lookup.h"
#include "tnq/walk.h"

namespace {

constexpr uint8_t kIfDown = 0;  // the interface manager's state; any but this and up is neither
constexpr uint8_t kLspDown = 0;
constexpr uint8_t kLspUp = 1;
constexpr uint32_t kDirectDownload = 1;  // the download-XC type that installs a complete LSP at once
// A slice that passes over what it leaves visits at most this many times its quota.
constexpr uint32_t kVisitsPerQuota = 10;

enum CrLspSide : uint8_t { kOutSide = 0, kInSide = 1 };

bool IsDirectDownload(const TNQ_LOCAL_S& ctx) { return ctx.config.uiDownloadXcType == kDirectDownload; }

TNQ_JOB_KEY_S IfJobKey(TNQ_JOB_TYPE_E type, uint32_t ifIndex, const TNQ_LOCAL_S& ctx) {
    return {type, ifIndex, ctx.self.TnqCid};
}

void ZeroUpTime(ZOK_SYSTIME_S& upTime) { upTime = {}; }

void BackUpCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbStaticCrLspInfo(crLsp.uiLspNameId, TNQ_RB_UPDATE_STATIC_CRLSP, ctx);
    TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, ctx);
}

void ReportCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_SendTemSlspReportMsg(crLsp.uiLspNameId, LspKeyType::StaticCr, crLsp.LsrRole, ctx);
}

// Up time, TEM's report and the down alarm follow a change of the CR-LSP's state.
void FollowCrLspStateChange(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint8_t oldState, TNQ_LOCAL_S& ctx) {
    if (oldState == kLspDown && crLsp.ucLspState == kLspUp) {
        ZOK_GMT_SystimeGet(crLsp.upTime);
        ReportCrLsp(crLsp, ctx);
        TNQ_SLSPM_RecoverDelAlarm(TNQ_SLSPM_CrLspDownAlarmKey(crLsp.uiLspNameId), ctx);
    } else if (oldState == kLspUp && crLsp.ucLspState == kLspDown) {
        ZeroUpTime(crLsp.upTime);
        ReportCrLsp(crLsp, ctx);
        TNQ_SLSPM_AddStaticLspAlarm(TNQ_SLSPM_CrLspDownAlarmKey(crLsp.uiLspNameId), ctx);
    }
}

void ReleaseCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, CrLspDownReason reason, TNQ_LOCAL_S& ctx) {
    ZeroUpTime(crLsp.upTime);
    crLsp.downReason = reason;
    TNQ_SLSPM_StaticCrLspReleaseXc(crLsp, ctx);
    ReportCrLsp(crLsp, ctx);
}

void ReadCrLspReadiness(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    SlspXcInfo info;
    TNQ_SLSPM_StaticCrLspGetSlspXcInfo(crLsp, info, ctx);
    TNQ_SLSPM_ProcStaticCrLspState(crLsp, info.ready, ctx);
}

CrLspDownReason DownReasonOf(uint32_t jobType, CrLspDownReason ifDown) {
    return jobType == TNQ_JOB_TYPE_SLSPM_IF_DOWN ? ifDown : CrLspDownReason::TeLinkDeleted;
}

bool IsReleasingJob(uint32_t jobType) {
    return jobType == TNQ_JOB_TYPE_SLSPM_IF_DOWN || jobType == TNQ_JOB_TYPE_SLSPM_IF_UNDOTE;
}

// ---- The static CR-LSP walk ----

Result TNQ_SLSPM_BkgdProcSlspByOutIfChg(TNQ_SLSPM_IF_CB_S& ifCb, TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    JobCursor& at = job.cursor;
    if (at.crLspSide != kOutSide) {
        TNQ_ERROR(ctx, "Not need to proc out if chg, ProcInterfaceType is %u, LspNameId is %u", at.crLspSide,
                  at.uiSlspCursor);
        return TNQ_JOB_DONE;
    }
    const uint32_t type = job.stJobKey.uiJobType;
    const uint32_t budget = TNQ_JobQuota(JobQuota::General, ctx);
    uint32_t handled = 0;
    // An LSP the job has nothing to do for uses no budget, but a slice passes over only so many.
    uint32_t visits = kVisitsPerQuota * budget;
    const bool atEnd = TNQ_WalkWhile(ifCb.crLspsOut, at.uiSlspCursor, [&](TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
        if (handled >= budget || visits-- == 0) return false;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "uiLspNameId is %u", crLsp.uiLspNameId);
        if (TNQ_SLSPM_IsStaticCrLspComplete(crLsp, ctx) && IsDirectDownload(ctx)) {
            TNQ_SLSPM_ProcStaticCrLspByIfChgForPtn(crLsp, type, ctx);
            ++handled;
        } else if (IsReleasingJob(type)) {
            TNQ_INFO(ctx, "Out interface if change release xc!");
            ReleaseCrLsp(crLsp, DownReasonOf(type, CrLspDownReason::OutIfDown), ctx);
            ++handled;
        }
        return true;
    });
    if (!atEnd) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Static Cr-Lsp continue with out IF change!");
        return TNQ_JOB_CONTINUE;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Static Cr-Lsp finished with out IF change!");
    if (const TNQ_SLSPM_STATIC_CRLSP_S* first = ifCb.crLspsIn.First()) {
        at.crLspSide = kInSide;
        at.uiSlspCursor = first->uiLspNameId;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job start proc Static Cr-Lsp with in IF(%u) change!", ifCb.uiIfIndex);
        return TNQ_JOB_CONTINUE;
    }
    job.ucPhase = TNQ_JOB_OPER_NONE;
    at.uiSlspCursor = 0;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Static Cr-Lsp finished with IF change!");
    return TNQ_JOB_DONE;
}

// The in side takes any download-XC type but 0 for direct download.
void ProcCrLspByInIfChange(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t type, TNQ_LOCAL_S& ctx) {
    const uint8_t oldState = crLsp.ucLspState;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "In interface if change jobtype is %u, lsp state is %u!", type, oldState);
    bool changed = false;
    const bool direct = ctx.config.uiDownloadXcType != 0;
    if (!direct || !TNQ_SLSPM_IsStaticCrLspComplete(crLsp, ctx)) {
        if (!IsReleasingJob(type)) return;
        ReleaseCrLsp(crLsp, DownReasonOf(type, CrLspDownReason::InIfDown), ctx);
        changed = true;
    } else {
        switch (type) {
            case TNQ_JOB_TYPE_SLSPM_IF_DOWN:
                TNQ_INFO(ctx, "In interface if down!");
                crLsp.ucLspState = kLspDown;
                crLsp.downReason = CrLspDownReason::InIfDown;
                changed = true;
                break;
            case TNQ_JOB_TYPE_SLSPM_IF_UNDOTE:
                TNQ_INFO(ctx, "In interface if undo te!");
                ReleaseCrLsp(crLsp, CrLspDownReason::TeLinkDeleted, ctx);
                changed = true;
                break;
            case TNQ_JOB_TYPE_SLSPM_IF_UP:
                if (crLsp.ucLspState == kLspDown) ReadCrLspReadiness(crLsp, ctx);
                break;
            default: break;
        }
        FollowCrLspStateChange(crLsp, oldState, ctx);
    }
    if (changed || crLsp.ucLspState != oldState) BackUpCrLsp(crLsp, ctx);
}

Result TNQ_SLSPM_BkgdProcSlspByInIfChg(TNQ_SLSPM_IF_CB_S& ifCb, TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    JobCursor& at = job.cursor;
    if (at.crLspSide != kInSide) {
        TNQ_ERROR(ctx, "Not need to proc in if chg, ProcInterfaceType is %u, LspNameId is %u", at.crLspSide,
                  at.uiSlspCursor);
        return TNQ_JOB_DONE;
    }
    const uint32_t type = job.stJobKey.uiJobType;
    uint32_t quota = TNQ_JobQuota(JobQuota::General, ctx);
    const bool atEnd = TNQ_WalkSlice(ifCb.crLspsIn, at.uiSlspCursor, quota, [&](TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "uiLspNameId is %u", crLsp.uiLspNameId);
        ProcCrLspByInIfChange(crLsp, type, ctx);
    });
    if (!atEnd) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Static Cr-Lsp continue with in IF(%u) change!", ifCb.uiIfIndex);
        return TNQ_JOB_CONTINUE;
    }
    job.ucPhase = TNQ_JOB_OPER_NONE;
    at.uiSlspCursor = 0;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc Static Cr-Lsp finished with IF change!");
    return TNQ_JOB_DONE;
}

Result TNQ_SLSPM_BkgdProcStaticCrLspByIfChg(TNQ_SLSPM_IF_CB_S& ifCb, TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    if (job.cursor.crLspSide == kOutSide) return TNQ_SLSPM_BkgdProcSlspByOutIfChg(ifCb, job, ctx);
    return TNQ_SLSPM_BkgdProcSlspByInIfChg(ifCb, job, ctx);
}

// ---- The direction walk ----

Result TNQ_SLSPM_BkgdProcBiSLspByIfChg(TNQ_SLSPM_IF_CB_S& ifCb, TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const uint32_t type = job.stJobKey.uiJobType;
    const uint32_t budget = TNQ_JobQuota(JobQuota::General, ctx);
    uint32_t handled = 0;
    uint32_t visits = kVisitsPerQuota * budget;
    const bool atEnd = TNQ_WalkWhile(ifCb.directions, job.cursor.uniSlsp, [&](const TNQ_SLSPM_UNI_NODE_S& node) {
        if (handled >= budget || visits-- == 0) return false;
        const StaticLspId key = node.key;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Bkgd Proc If Chg event:! [uiLspNameId:%u],[enDirect:%u][event:%u]",
                  key.LspNameId, Raw(key.direction), type);
        if (!TNQ_SLSPM_GetUniSlspByNode(key, ctx)) {
            TNQ_ERROR(ctx, "Can not find TNQ_SLSPM_UNISTATICLSP_S!");
            return true;
        }
        TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
        if (!entry) {
            TNQ_ERROR(ctx, "Can not find TNQ_SLSPM_BISTATICLSP_S!");
            return true;
        }
        ++handled;
        if (TNQ_SLSPM_IsBiSlspComplete(*entry, ctx) && IsDirectDownload(ctx)) {
            TNQ_SLSPM_ProcBiSLspByIfChgForPtn(*entry, key.direction, type, ctx);
        } else if (IsReleasingJob(type)) {
            TNQ_SLSPM_BiSlspReleaseXc(*entry, ctx);
            if (TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx)) {
                TNQ_SLSPM_ProcBiSLspStateChange(kLspUp, *still, ctx);
            }
        }
        return true;
    });
    if (!atEnd) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc BISSLSP continue with IF change!");
        return TNQ_JOB_CONTINUE;
    }
    job.ucPhase = TNQ_JOB_OPER_STATIC_CR_LSP;
    job.cursor.uiSlspCursor = 0;
    job.cursor.crLspSide = kOutSide;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Job proc BISSLSP finished with IF change!");
    return TNQ_JOB_CONTINUE;
}

// ---- The end of a job ----

void TellIfJobEnd(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_HA_SendBatchTaskEndMsgTommgr({BATCHTASK_CLEANUP_IF, ifIndex}, false, 0, ctx);
}

// Each end clears one of the flags that have jobs, so more would tell the standby nothing more.
constexpr uint8_t kMostEndsOwed = 4;

// A master hears of a new standby well before it can back anything up to it: the channel comes with the batch,
// which waits for the clients' smoothing. The standby takes the configuration itself meanwhile and marks the
// interface jobs of that time as owed; told of no end, it would run them once promoted, releasing LSPs that are up
// for the walk to set them up again under new cross-connects. So the end waits for the batch.
void SendIfJobEnd(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.HaState != HaState::NewBackup) return TellIfJobEnd(ifIndex, ctx);
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (ifCb && ifCb->endsOwed < kMostEndsOwed) ++ifCb->endsOwed;
}

void EndIfJob(uint32_t ifIndex, SlspmIfJobBit flag, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (ifCb) ifCb->pendingJobs &= ~flag;
    if (!TNQ_IsMaster(ctx)) return;
    constexpr uint8_t kDownOrUp = TNQ_SLSPM_IF_JOB_DOWN | TNQ_SLSPM_IF_JOB_UP;
    if (flag == TNQ_SLSPM_IF_JOB_MTU && ifCb && (ifCb->pendingJobs & kDownOrUp)) {
        ifCb->mtuEndOwed = true;
        return;
    }
    SendIfJobEnd(ifIndex, ctx);
    if (ifCb && ifCb->mtuEndOwed && (flag & kDownOrUp)) {
        ifCb->mtuEndOwed = false;
        SendIfJobEnd(ifIndex, ctx);
    }
}

Result RunIfJob(TNQ_JOB_CB_S& job, SlspmIfJobBit flag, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = job.stJobKey.uiKey1;
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) return TNQ_JOB_DONE;
    Result result = TNQ_JOB_DONE;
    if (job.ucPhase == TNQ_JOB_OPER_UNI_SLSP) {
        result = TNQ_SLSPM_BkgdProcBiSLspByIfChg(*ifCb, job, ctx);
    } else if (job.ucPhase == TNQ_JOB_OPER_STATIC_CR_LSP) {
        result = TNQ_SLSPM_BkgdProcStaticCrLspByIfChg(*ifCb, job, ctx);
    }
    if (result == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
    EndIfJob(ifIndex, flag, ctx);
    return TNQ_JOB_DONE;
}

// ---- Events ----

// The interface's flag of a conflicting job, or else of this one; false when the event is to be ignored.
bool OwesNoneOf(const TNQ_SLSPM_IF_CB_S& ifCb, uint8_t conflicting) { return (ifCb.pendingJobs & conflicting) == 0; }

}  // namespace

void TNQ_SLSPM_SendIfJobEndsOwed(TNQ_LOCAL_S& ctx) {
    for (TNQ_SLSPM_IF_CB_S& ifCb : ctx.slspm.interfaces) {
        for (; ifCb.endsOwed != 0; --ifCb.endsOwed) TellIfJobEnd(ifCb.uiIfIndex, ctx);
    }
}

void TNQ_SLSPM_ForgetIfJobEndsOwed(TNQ_LOCAL_S& ctx) {
    for (TNQ_SLSPM_IF_CB_S& ifCb : ctx.slspm.interfaces) ifCb.endsOwed = 0;
}

// ---- Per-LSP work in direct-download mode ----

// The direction's cross-connect is what the change is measured against, where it has one: the direction may have
// taken its interface's MTU already, unsent, as a check of its out-interface does, while a soft reset read the
// cross-connect back with the MTU that the direction had when there was no interface yet.
void TNQ_SLSPM_ProcBiSLspByIfChgForPtnWhenIfMtuChg(TNQ_SLSPM_UNISTATICLSP_S& direction, TNQ_SLSPM_BISTATICLSP_S& entry,
                                                   SlspDirection which, TNQ_LOCAL_S& ctx) {
    uint32_t oldMtu = direction.Mtu;
    if (const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(MakeBiStaticLspKey(entry.LspNameId, which), ctx)) {
        if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.First()) oldMtu = outSeg->Mtu;
    }
    TNQ_SLSPM_ProcBiSlspMtu(entry, which, ctx);
    if (direction.Mtu == oldMtu) return;
    TNQ_SLSPM_UniSlspUpdateXc(entry, which, ctx);
    const bool endPoint = entry.LsrRole == NodeRole::Ingress || entry.LsrRole == NodeRole::Egress;
    if (endPoint && entry.ucLspState == kLspUp) {
        TNQ_SLSPM_SendTemSlspReportMsg(entry.LspNameId, LspKeyType::BiStatic, entry.LsrRole, ctx);
    }
}

void TNQ_SLSPM_ProcBiSLspByIfChgForPtn(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, uint32_t jobType,
                                       TNQ_LOCAL_S& ctx) {
    const uint8_t oldState = entry.ucLspState;
    const uint32_t nameId = entry.LspNameId;
    bool mtuWork = false;
    switch (jobType) {
        case TNQ_JOB_TYPE_SLSPM_IF_DOWN:
            entry.Side(direction).ucLspState = kLspDown;
            entry.ucLspState = kLspDown;
            break;
        case TNQ_JOB_TYPE_SLSPM_IF_UNDOTE: TNQ_SLSPM_BiSlspReleaseXc(entry, ctx); break;
        case TNQ_JOB_TYPE_SLSPM_IF_UP:
            if (entry.Side(direction).ucLspState != kLspDown) return;
            for (SlspDirection side : kBothSlspDirections) {
                TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
                if (!still) return;
                SlspXcInfo info;
                TNQ_SLSPM_UniSlspGetSlspXcInfo(*still, side, info, ctx);
                TNQ_SLSPM_ProcBiSlspState(*still, side, info.ready, ctx);
            }
            break;
        case TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE:
            TNQ_SLSPM_ProcBiSLspByIfChgForPtnWhenIfMtuChg(entry.Side(direction), entry, direction, ctx);
            mtuWork = true;
            break;
        default: break;
    }
    // LSP control may have answered inside those calls.
    TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
    if (!still) return;
    const bool changed = TNQ_SLSPM_ProcBiSLspStateChange(oldState, *still, ctx) != 0;
    TNQ_SLSPM_BackUpBiSlsp(*still, changed || mtuWork, ctx);
}

void TNQ_SLSPM_ProcStaticCrLspByIfChgForPtn(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t jobType, TNQ_LOCAL_S& ctx) {
    const uint8_t oldState = crLsp.ucLspState;
    switch (jobType) {
        case TNQ_JOB_TYPE_SLSPM_IF_DOWN:
            crLsp.ucLspState = kLspDown;
            crLsp.downReason = CrLspDownReason::OutIfDown;
            if (oldState != kLspUp) return;
            break;
        case TNQ_JOB_TYPE_SLSPM_IF_UNDOTE:
            crLsp.downReason = CrLspDownReason::TeLinkDeleted;
            TNQ_SLSPM_StaticCrLspReleaseXc(crLsp, ctx);
            ReportCrLsp(crLsp, ctx);
            break;
        case TNQ_JOB_TYPE_SLSPM_IF_UP:
            if (crLsp.ucLspState != kLspDown) return;
            ReadCrLspReadiness(crLsp, ctx);
            if (crLsp.ucLspState != kLspUp) return;
            break;
        case TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE: {
            const uint32_t oldMtu = crLsp.uiMtu;
            TNQ_SLSPM_ProcStaticCrLspMtu(crLsp, ctx);
            if (crLsp.uiMtu == oldMtu) break;
            TNQ_SLSPM_StaticCrLspUpdateXc(crLsp, ctx);
            const bool endPoint = crLsp.LsrRole == NodeRole::Ingress || crLsp.LsrRole == NodeRole::Egress;
            if (endPoint && crLsp.ucLspState == kLspUp) ReportCrLsp(crLsp, ctx);
            break;
        }
        default: return;
    }
    FollowCrLspStateChange(crLsp, oldState, ctx);
    BackUpCrLsp(crLsp, ctx);
}

// ---- Jobs ----

Result TNQ_SLSPM_CreateIfChgJob(uint32_t ifIndex, TNQ_JOB_TYPE_E type, TNQ_LOCAL_S& ctx) {
    const auto supersede = [&](TNQ_JOB_TYPE_E other) { TNQ_DelJobByKey(IfJobKey(other, ifIndex, ctx), ctx); };
    switch (type) {
        case TNQ_JOB_TYPE_SLSPM_IF_DOWN: supersede(TNQ_JOB_TYPE_SLSPM_IF_UP); break;
        case TNQ_JOB_TYPE_SLSPM_IF_UNDOTE:
            supersede(TNQ_JOB_TYPE_SLSPM_IF_DOWN);
            supersede(TNQ_JOB_TYPE_SLSPM_IF_UP);
            supersede(TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE);
            break;
        case TNQ_JOB_TYPE_SLSPM_IF_UP: supersede(TNQ_JOB_TYPE_SLSPM_IF_DOWN); break;
        default: break;
    }
    supersede(type);
    TNQ_StartJob(IfJobKey(type, ifIndex, ctx), ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_BkgdProcIfDown(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    return RunIfJob(job, TNQ_SLSPM_IF_JOB_DOWN, ctx);
}

Result TNQ_SLSPM_BkgdProcIfUndoTeLink(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    return RunIfJob(job, TNQ_SLSPM_IF_JOB_UNDO_TE, ctx);
}

Result TNQ_SLSPM_BkgdProcIfUp(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) { return RunIfJob(job, TNQ_SLSPM_IF_JOB_UP, ctx); }

Result TNQ_SLSPM_BkgdProcIfMtuChg(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    return RunIfJob(job, TNQ_SLSPM_IF_JOB_MTU, ctx);
}

// ---- Events ----

Result TNQ_SLSPM_ProcIfDown(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "SLSP Start to process if down.");
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "Can not find slsm ifcb with ifindex:%u, no need processing if down", ifIndex);
        return TNQ_OK;
    }
    if (TNQ_SLSPM_HasSectionAis(ifIndex, ctx)) {
        TNQ_INFO(ctx, "section ais is enabled with ifindex:%u, no need processing if down", ifIndex);
        return TNQ_OK;
    }
    if (!OwesNoneOf(*ifCb, TNQ_SLSPM_IF_JOB_DOWN | TNQ_SLSPM_IF_JOB_UNDO_TE)) {
        TNQ_INFO(ctx, "delete job is doing with ifindex:%u, no need proc.", ifIndex);
        return TNQ_OK;
    }
    ifCb->pendingJobs &= ~(TNQ_SLSPM_IF_JOB_IP_CHANGE | TNQ_SLSPM_IF_JOB_UP);
    ifCb->pendingJobs |= TNQ_SLSPM_IF_JOB_DOWN;
    if (TNQ_IsMaster(ctx)) TNQ_SLSPM_CreateIfChgJob(ifIndex, TNQ_JOB_TYPE_SLSPM_IF_DOWN, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcIfUp(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "SLSP Start to process if up.");
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "Can not find slsm if cb with ifindex:%u, no need processing if up", ifIndex);
        return TNQ_OK;
    }
    if (!OwesNoneOf(*ifCb, TNQ_SLSPM_IF_JOB_UNDO_TE | TNQ_SLSPM_IF_JOB_UP)) {
        TNQ_INFO(ctx, "Create job is doing with ifindex:%u, no need proc.", ifIndex);
        return TNQ_OK;
    }
    ifCb->pendingJobs &= ~TNQ_SLSPM_IF_JOB_DOWN;
    ifCb->pendingJobs |= TNQ_SLSPM_IF_JOB_UP;
    if (TNQ_IsMaster(ctx)) TNQ_SLSPM_CreateIfChgJob(ifIndex, TNQ_JOB_TYPE_SLSPM_IF_UP, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcIfState(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx) {
    if (notice != IfmNotice::State) {
        TNQ_ERROR(ctx, "SLSP Start to process if state.but uiRegKeyType:%d is wrong\r\n", Raw(notice));
        return TNQ_OK;
    }
    const TNQ_IF_CB_S* ifm = TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx);
    if (!ifm) {
        TNQ_ERROR(ctx, "SLSP Start to process if state.but if cb is null");
        return TNQ_OK;
    }
    if (ifm->IfState == TNQ_IF_STATE_UP) {
        TNQ_INFO(ctx, "SLSP Start to process if state DOWN-->UP.");
        TNQ_SLSPM_ProcIfUp(ifIndex, ctx);
    } else if (ifm->IfState == kIfDown) {
        TNQ_INFO(ctx, "SLSP Start to process if state UP-->DOWN.");
        TNQ_SLSPM_ProcIfDown(ifIndex, ctx);
    }
    return TNQ_OK;
}

// An address change starts no job: that job type has nothing to walk, so only the flag records it.
Result TNQ_SLSPM_ProcIPChange(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx) {
    if (notice != IfmNotice::Address) {
        TNQ_ERROR(ctx, "SLSP Start to process if IP.but uiRegKeyType:%d is wrong\r\n", Raw(notice));
        return TNQ_OK;
    }
    const TNQ_IF_CB_S* ifm = TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx);
    if (!ifm) {
        TNQ_ERROR(ctx, "SLSP Start to process if IP, but if cb is null");
        return TNQ_OK;
    }
    if (ifm->IfState != TNQ_IF_STATE_UP) {
        TNQ_INFO(ctx, "SLSP Start to process if IP, but if state is down, no need to proc.");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "SLSP Start to process if IP change.\r\n");
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "Can not find pSlspmIfCb with ifindex:%u.\r\n", ifIndex);
        return TNQ_OK;
    }
    if (!OwesNoneOf(*ifCb, TNQ_SLSPM_IF_JOB_DOWN | TNQ_SLSPM_IF_JOB_UNDO_TE)) {
        TNQ_INFO(ctx, "delete job is doing with ifindex:%u, no need proc.", ifIndex);
        return TNQ_OK;
    }
    ifCb->pendingJobs |= TNQ_SLSPM_IF_JOB_IP_CHANGE;
    if (TNQ_IsMaster(ctx)) TNQ_StartJob(IfJobKey(TNQ_JOB_TYPE_SLSPM_IF_IP_CHANGE, ifIndex, ctx), ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcMtuChange(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx) {
    if (notice != IfmNotice::Mtu) {
        TNQ_ERROR(ctx, "SLSP Start to process if mtu chg.but uiRegKeyType:%d is wrong\r\n", Raw(notice));
        return TNQ_OK;
    }
    if (!TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx)) {
        TNQ_ERROR(ctx, "SLSP Start to process if mtu chg.but if cb is null");
        return TNQ_OK;
    }
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "Can not find slsm if cb with ifindex:%u.", ifIndex);
        return TNQ_OK;
    }
    if (!OwesNoneOf(*ifCb, TNQ_SLSPM_IF_JOB_UNDO_TE)) {
        TNQ_INFO(ctx, "Undo Te job is doing with ifindex:%u, no need proc.", ifIndex);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "SLSP Start to process if mtu chg,IfIndex:0x%x.", ifIndex);
    ifCb->pendingJobs |= TNQ_SLSPM_IF_JOB_MTU;
    if (TNQ_IsMaster(ctx)) TNQ_SLSPM_CreateIfChgJob(ifIndex, TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcIfTelinkDelete(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx) {
    if (notice != IfmNotice::TeLinkDelete) {
        TNQ_ERROR(ctx, "SLSP Start to process if telink deleting, but KeyType(0x%x) is wrong.", Raw(notice));
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "SLSP Start to process if telink deleting.");
    // A demoted master empties its store, and the TE link of an outer tunnel goes with the tunnel; the tunnel is
    // still the new master's, and no master would ever end the job that this board would owe for it.
    if (ctx.work.DoingMaster2Slave) {
        TNQ_INFO(ctx, "The telink of ifindex:%u goes with the store of a demoted master, no need proc.", ifIndex);
        return TNQ_OK;
    }
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "Can not find slsm if cb with ifindex:%u, no need processing if down", ifIndex);
        return TNQ_OK;
    }
    if (TNQ_SLSPM_HasSectionAis(ifIndex, ctx)) {
        TNQ_INFO(ctx, "section ais is enabled with ifindex:%u, no need processing if down", ifIndex);
        return TNQ_OK;
    }
    if (!OwesNoneOf(*ifCb, TNQ_SLSPM_IF_JOB_UNDO_TE)) {
        TNQ_INFO(ctx, "delete job is doing with ifindex:%u, no need proc.", ifIndex);
        return TNQ_OK;
    }
    constexpr uint8_t kAllJobs = TNQ_SLSPM_IF_JOB_DOWN | TNQ_SLSPM_IF_JOB_UNDO_TE | TNQ_SLSPM_IF_JOB_IP_CHANGE |
                                 TNQ_SLSPM_IF_JOB_UP | TNQ_SLSPM_IF_JOB_MTU;
    ifCb->pendingJobs = (ifCb->pendingJobs & ~kAllJobs) | TNQ_SLSPM_IF_JOB_UNDO_TE;
    ifCb->mtuEndOwed = false;
    if (!TNQ_IsStandby(ctx)) TNQ_SLSPM_CreateIfChgJob(ifIndex, TNQ_JOB_TYPE_SLSPM_IF_UNDOTE, ctx);
    return TNQ_OK;
}
