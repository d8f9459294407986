// The life of a background job: its start, its slices and its end. The platform's job library decides
// when a slice runs; it asks for the time by having the component send itself a trigger message.
#include "frame/jobs.h"

#include "frame/flow_release.h"
#include "frame/job_table.h"
#include "frame/timers.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/cpu_load.h"
#include "zok/qwixt.h"

namespace {

constexpr uint16_t kQuota = 500;
constexpr uint16_t kAssociatedGroupQuota = 200;

constexpr uint32_t kSlicesPerTrigger = 1;
constexpr int32_t kNoJobLimit = -1;

struct InvocationMsg {
    ZOK_CTRL_HEADER_S header;
    be32 command;
};
constexpr uint32_t kInvocationCommand = 10;
constexpr size_t kInvocationBufferSize = 12;
constexpr uint32_t kInvocationCategory = 1;

constexpr Result kNotInvoked = 15;
constexpr Result kNoMessageBuffer = 104;

void Uncount(uint32_t type, TNQ_LOCAL_S& ctx) {
    if (type >= TNQ_JOB_TYPE_COUNT) return;
    JobTypeCounts& counts = ctx.jobs.byType[type];
    if (counts.uiJobCount != 0 && --counts.uiJobCount == 0) counts.uiSchCount = 0;
}

// The block of the job that is in its slice stays, for the handler still holds it.
void EndJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    if (job.link.IsLinked()) Uncount(job.stJobKey.uiJobType, ctx);
    ctx.jobs.list.Erase(job);
    if (job.byKey.IsLinked()) ctx.jobs.byKey.Erase(job);
    if (&job != ctx.jobs.inSlice) TNQ_Delete(&job);
}

bool ReadsTheDatabase(const TNQ_JOB_CB_S& job) {
    switch (job.ucPhase) {
        case TNQ_JOB_OPER_RECOVER_BI_SLSP:
        case TNQ_JOB_OPER_RECOVER_UNI_SLSP:
        case TNQ_JOB_OPER_RECOVER_IF_PROT:
        case TNQ_JOB_OPER_RECOVER_STATIC_CR_LSP:
        case TNQ_JOB_OPER_RECOVER_RING: return true;
        default: return false;
    }
}

// A job that reads the configuration database and is stopped before its end leaves its select to us.
void StopJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    ZOK_JOB_Delete(ctx.jobs.lib, job.uiJobId);
    if (ReadsTheDatabase(job) && job.cursor.uiSelectHandle != TNQ_NO_SELECT_HANDLE) {
        QOB_DBEndSelect(job.cursor.uiSelectHandle);
        job.cursor.uiSelectHandle = TNQ_NO_SELECT_HANDLE;
    }
    EndJob(job, ctx);
}

bool IsConfigRestoreJob(uint32_t type) {
    return type == TNQ_JOB_TYPE_CFG_RECOVER_BISLSP || type == TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP ||
           type == TNQ_JOB_TYPE_CFG_SLSPM_RECOVER_IFPROT || type == TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP ||
           type == TNQ_JOB_TYPE_CFG_RECOVER_RING;
}

TNQ_JOB_CB_S* TNQ_CreateJob(TNQ_JOB_TYPE_E type, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_JOB_CB_S> job(TNQ_New<TNQ_JOB_CB_S>(MemClass::Job, ctx));
    if (!job) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc job cb failed, [enJobType = %d]", type);
        return nullptr;
    }
    if (ZOK_RESULT result = ZOK_JOB_Create(ctx.jobs.lib, "TNQ TE", type, job.get(), job->uiJobId); result != ZOK_OK) {
        ++ctx.jobs.createFailures;
        TNQ_LAST_ERROR(ctx, ErrorType::Job, "Create job failed.(Job type=%d, ret=%d)", type, result);
        return nullptr;
    }
    ctx.jobs.list.PushFront(*job);
    ++ctx.jobs.byType[type].uiJobCount;
    return job.release();
}

Result RunSlice(uint32_t type, TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Job processing now(Id: %u)", job.uiJobId);
    const JobHandler handler = TNQ_JobHandlerOf(type);
    if (!handler.plain && !handler.withSlice) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "Unknow job type id(%d)", type);
        return TNQ_JOB_DONE;
    }

    if (JobTypeCounts& counts = ctx.jobs.byType[type]; counts.uiJobCount != 0) {
        ++counts.uiSchCount;
        TNQ_INFO(ctx, "Increase job type %u schedule, count %u.", type, counts.uiSchCount);
    }

    ctx.jobs.inSlice = &job;
    const Result result = handler.plain ? handler.plain(job, ctx) : handler.withSlice(job, slice, ctx);
    ctx.jobs.inSlice = nullptr;
    TNQ_INFO(ctx, "TNQ Proc Job, [job_type = %d], [uiRet = %d]", type, result);
    return result;
}

Result TNQ_PrepareJobInvocationMsg(YaxMessage& message, size_t& length, const TNQ_LOCAL_S& ctx) {
    message = YAX_MsgAllocWithCategory(ctx.self.TnqPid, kInvocationBufferSize, kInvocationCategory);
    length = sizeof(InvocationMsg);
    const InvocationMsg invocation{{sizeof(InvocationMsg), 0, ZOK_JOB_MSG_COMPONENT}, kInvocationCommand};
    return Store(message.Data(), 0, invocation) ? TNQ_OK : kNoMessageBuffer;
}

}  // namespace

Result TNQ_StartJob(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx) {
    JobCursor cursor{};
    const TNQ_JOB_OPER_TYPE_E phase = TNQ_GetJobData(key, cursor, ctx);
    if (phase == TNQ_JOB_OPER_NONE) return TNQ_JOB_NO_DATA;
    if (TNQ_FindJobCb(key, ctx)) return TNQ_OK;

    TNQ_JOB_CB_S* job = TNQ_CreateJob(key.uiJobType, ctx);
    if (!job) {
        ++ctx.jobs.startFailures;
        return TNQ_ERR;
    }
    TNQ_InitJobCb(phase, key, cursor, *job, ctx);
    ctx.jobs.byKey.Insert(*job);
    return TNQ_OK;
}

TNQ_JOB_CB_S* TNQ_FindJobCb(const TNQ_JOB_KEY_S& key, const TNQ_LOCAL_S& ctx) { return ctx.jobs.byKey.Find(key); }

void TNQ_DelJobByKey(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (TNQ_JOB_CB_S* job = TNQ_FindJobCb(key, ctx)) StopJob(*job, ctx);
}

void TNQ_DelAllJobCb(TNQ_LOCAL_S& ctx) {
    for (TNQ_JOB_CB_S& job : ctx.jobs.list) StopJob(job, ctx);
    ctx.jobs.byType = {};
}

void TNQ_DelAllJobCbButConfigRestore(TNQ_LOCAL_S& ctx) {
    for (TNQ_JOB_CB_S& job : ctx.jobs.list) {
        if (!IsConfigRestoreJob(job.stJobKey.uiJobType)) StopJob(job, ctx);
    }
    for (JobTypeCounts& counts : ctx.jobs.byType) {
        if (counts.uiJobCount == 0) counts = {};
    }
}

int32_t TNQ_ProcJob(uint32_t type, void* jobBlock, void* context, const ZOK_JOB_SLICE_S* slice) {
    if (!TNQ_EXPECT(context)) return TNQ_JOB_DONE;
    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);
    auto* job = static_cast<TNQ_JOB_CB_S*>(jobBlock);

    if (!TNQ_EXPECT(slice)) {
        if (job) EndJob(*job, ctx);
        return TNQ_JOB_DONE;
    }
    if (!job) {
        ++ctx.jobs.slicesWithoutBlock;
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The job cb is null(TypeID:%d)", type);
        Uncount(type, ctx);
        return TNQ_JOB_DONE;
    }

    const Result result = RunSlice(type, *job, *slice, ctx);
    const bool deletedMeanwhile = !job->link.IsLinked();
    if (result == TNQ_JOB_DONE || deletedMeanwhile) EndJob(*job, ctx);
    return result;
}

void TNQ_InitJobSchCount(TNQ_LOCAL_S& ctx) {
    ctx.jobs.ausJobSchCount.fill(kQuota);
    ctx.jobs.ausJobSchCount[Raw(JobQuota::AssociatedGroup)] = kAssociatedGroupQuota;
}

Result TNQ_JobInit(TNQ_LOCAL_S& ctx) {
    TNQ_InitJobSchCount(ctx);
    ctx.jobs.lib = nullptr;
    Result result = ZOK_JOB_Init_Slow(TNQ_MemHandle(MemClass::Job, ctx), ctx.memory.partition, kSlicesPerTrigger,
                                      TNQ_SendMsgToInvocateJob, &ctx, kNoJobLimit, TNQ_ProcJob, ctx.jobs.lib,
                                      TNQ_JobUpdateProtectTimer, TNQ_CheckCpuRegion);
    if (result != ZOK_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::Job, "Job initialization failed,[uiRet = 0x%x]", result);
    } else {
        result = TNQ_RegisterJobTypes(ctx);
    }
    if (result != TNQ_OK) ZOK_JOB_Terminate(ctx.jobs.lib);
    return result;
}

int32_t TNQ_SendMsgToInvocateJob(void* context) {
    if (!TNQ_EXPECT(context)) return TNQ_ERR;
    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);

    YaxMessage message;
    size_t length = 0;
    if (TNQ_PrepareJobInvocationMsg(message, length, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Send job invocation msg been flow controlled.");
        return kNotInvoked;
    }
    const ZOK_RESULT sent = ZOK_SEND_MSG(ctx.self.TnqCid, TNQ_TRIGGER_PRIORITY, Raw(Interface::Job), message, length);
    if (sent != ZOK_OK) {
        TNQ_ERROR(ctx, "Send job invocation message failed, [uiSendOK = 0x%x]", sent);
        return kNotInvoked;
    }
    TNQ_INFO(ctx, "Send job invocation message succ.");
    return TNQ_OK;
}

void TNQ_JobUpdateProtectTimer(void* context, bool busy) {
    if (!context) return;
    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);

    // The message manager reports here too, and its falling idle must not slow the tick on which
    // throttled jobs depend.
    busy = busy || ZOK_JOB_IsBusy(ctx.jobs.lib) || ZOK_JOB_IsBusy(QWIXT_GetJobHandle(ctx.peers.mmgrLib));
    if (busy == ctx.jobs.JobDelayFlag) return;
    ctx.jobs.JobDelayFlag = busy;
    TNQ_RefreshTimer(ctx.timers.flowRelease, TNQ_ProtectPeriodMs(ctx), ctx);
}

int32_t TNQ_CheckCpuRegion(void* context) {
    if (!context) return 0;
    return DRU_JudgeInThreshold(static_cast<TNQ_LOCAL_S*>(context)->self.TnqCid, DRU_CPU_REGION_DEFAULT);
}
