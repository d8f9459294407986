// Stride scheduling: each slice moves a job's pass on by a stride that is inversely proportional to
// its weight, and the job with the lowest pass runs next. A component has few jobs at a time, so they
// are kept in a plain list.
#include "zok/job.h"

#include <array>

#include "zok/list.h"
#include "zok/memory.h"

namespace {

constexpr uint32_t kStrideOfWeightOne = 1 << 20;

struct JobType {
    uint32_t weight;  // 0: not registered
    bool slow;
    ZOK_JOB_THROTTLE_S throttle;
};

struct Job {
    ListLink link;
    ZOK_JOB_ID id;
    uint32_t type;
    void* userData;
    uint32_t slices;
    uint64_t pass;
    uint64_t lastSliceMs;
};

}  // namespace

struct ZOK_JOB_LIB_S {
    ZOK_MEM_HANDLE memory;
    uint32_t slicesPerTrigger;
    int32_t jobLimit;
    void* context;
    ZOK_JOB_INVOKE_FUNC invoke;
    ZOK_JOB_PROC_FUNC process;
    ZOK_JOB_BUSY_FUNC reportBusy;
    ZOK_JOB_CPU_FUNC cpuRegion;

    std::array<JobType, ZOK_JOB_MAX_TYPE + 1> types;
    List<&Job::link> jobs;
    ZOK_JOB_ID lastId;
    uint64_t pass;  // of the last slice; a new job joins here, so that it cannot claim the past
    uint32_t overloadLevel;
    bool busy;
    bool triggerUnderWay;
    bool scheduling;
};

namespace {

uint32_t PauseMs(const ZOK_JOB_LIB_S& lib, const ZOK_JOB_THROTTLE_S& throttle) {
    uint32_t pause = 0;
    if (lib.overloadLevel != 0) {
        pause = throttle.overloadPauseMs + (lib.overloadLevel - 1) * throttle.levelStepMs;
    } else if (lib.cpuRegion && lib.cpuRegion(lib.context) != 0) {
        pause = throttle.abovePauseMs;
    } else {
        return 0;
    }
    return std::min(std::max(pause, throttle.minPauseMs), throttle.maxPauseMs);
}

bool IsPausing(const ZOK_JOB_LIB_S& lib, const Job& job) {
    const JobType& type = lib.types[job.type];
    return type.slow && job.slices != 0 && ZOK_SystimeMs() - job.lastSliceMs < PauseMs(lib, type.throttle);
}

Job* NextToRun(const ZOK_JOB_LIB_S& lib) {
    Job* next = nullptr;
    for (Job& job : lib.jobs) {
        if ((!next || job.pass < next->pass) && !IsPausing(lib, job)) next = &job;
    }
    return next;
}

bool RemoveJob(ZOK_JOB_LIB_S& lib, ZOK_JOB_ID id) {
    Job* job = lib.jobs.FindIf([id](const Job& candidate) { return candidate.id == id; });
    if (!job) return false;
    lib.jobs.Erase(*job);
    ZOK_Delete(job);
    return true;
}

void RunSlice(ZOK_JOB_LIB_S& lib, Job& job) {
    lib.pass = std::max(lib.pass, job.pass);
    job.pass = lib.pass + std::max(kStrideOfWeightOne / lib.types[job.type].weight, 1u);
    job.lastSliceMs = ZOK_SystimeMs();

    // The slice may delete its own job, so afterwards the job is known only by its id.
    const ZOK_JOB_SLICE_S slice{job.id, ++job.slices};
    if (lib.process(job.type, job.userData, lib.context, &slice) == 0) RemoveJob(lib, slice.jobId);
}

// Tells the owner what the present set of jobs needs. During a slice that waits until its end.
void UpdateOwner(ZOK_JOB_LIB_S& lib) {
    if (lib.scheduling) return;
    if (lib.busy == lib.jobs.Empty()) {
        lib.busy = !lib.busy;
        if (lib.reportBusy) lib.reportBusy(lib.context, lib.busy);
    }
    if (!lib.triggerUnderWay && NextToRun(lib)) lib.triggerUnderWay = lib.invoke(lib.context) == 0;
}

ZOK_RESULT Register(ZOK_JOB_LIB lib, uint32_t type, JobType description) {
    if (!lib || type > ZOK_JOB_MAX_TYPE) return ZOK_ERR;
    description.weight = std::max(description.weight, 1u);
    lib->types[type] = description;
    return ZOK_OK;
}

bool IsRegistered(ZOK_JOB_LIB lib, uint32_t type) {
    return lib && type <= ZOK_JOB_MAX_TYPE && lib->types[type].weight != 0;
}

}  // namespace

ZOK_RESULT ZOK_JOB_Init_Slow(ZOK_MEM_HANDLE memory, uint8_t, uint32_t slicesPerTrigger, ZOK_JOB_INVOKE_FUNC invoke,
                             void* context, int32_t jobLimit, ZOK_JOB_PROC_FUNC process, ZOK_JOB_LIB& lib,
                             ZOK_JOB_BUSY_FUNC busy, ZOK_JOB_CPU_FUNC cpuRegion) {
    lib = invoke && process && slicesPerTrigger != 0 ? ZOK_New<ZOK_JOB_LIB_S>(memory) : nullptr;
    if (!lib) return ZOK_ERR;
    lib->memory = memory;
    lib->slicesPerTrigger = slicesPerTrigger;
    lib->jobLimit = jobLimit;
    lib->context = context;
    lib->invoke = invoke;
    lib->process = process;
    lib->reportBusy = busy;
    lib->cpuRegion = cpuRegion;
    return ZOK_OK;
}

void ZOK_JOB_Terminate(ZOK_JOB_LIB& lib) {
    if (!lib) return;
    while (Job* job = lib->jobs.PopFirst()) ZOK_Delete(job);
    ZOK_Delete(lib);
    lib = nullptr;
}

ZOK_RESULT ZOK_JOB_RegisterType(ZOK_JOB_LIB lib, uint32_t type, uint32_t weight) {
    return Register(lib, type, {.weight = weight});
}

ZOK_RESULT ZOK_JOB_RegisterType_Slow(ZOK_JOB_LIB lib, uint32_t type, uint32_t weight,
                                     const ZOK_JOB_THROTTLE_S& throttle) {
    return Register(lib, type, {.weight = weight, .slow = true, .throttle = throttle});
}

ZOK_RESULT ZOK_JOB_Create(ZOK_JOB_LIB lib, const char*, uint32_t type, void* userData, ZOK_JOB_ID& jobId) {
    if (!IsRegistered(lib, type)) return ZOK_ERR;
    if (lib->jobLimit >= 0 && lib->jobs.Size() >= static_cast<uint32_t>(lib->jobLimit)) return ZOK_ERR;
    Job* job = ZOK_New<Job>(lib->memory);
    if (!job) return ZOK_ERR;

    if (++lib->lastId == 0) ++lib->lastId;
    jobId = job->id = lib->lastId;
    job->type = type;
    job->userData = userData;
    job->pass = lib->pass;
    lib->jobs.PushBack(*job);
    UpdateOwner(*lib);
    return ZOK_OK;
}

ZOK_RESULT ZOK_JOB_Delete(ZOK_JOB_LIB lib, ZOK_JOB_ID jobId) {
    if (!lib || !RemoveJob(*lib, jobId)) return ZOK_ERR;
    UpdateOwner(*lib);
    return ZOK_OK;
}

bool ZOK_JOB_IsBusy(ZOK_JOB_LIB lib) { return lib && lib->busy; }

void ZOK_JOB_Scheduler(ZOK_JOB_LIB lib) {
    if (!lib || lib->scheduling) return;
    lib->triggerUnderWay = false;
    lib->scheduling = true;
    for (uint32_t slices = 0; slices < lib->slicesPerTrigger; ++slices) {
        Job* job = NextToRun(*lib);
        if (!job) break;
        RunSlice(*lib, *job);
    }
    lib->scheduling = false;
    UpdateOwner(*lib);
}

void ZOK_JOB_TriggerSchedule(ZOK_JOB_LIB lib) {
    if (!lib) return;
    lib->triggerUnderWay = false;
    UpdateOwner(*lib);
}

void ZOK_JOB_SetCpuOverloadState(ZOK_JOB_LIB lib, uint32_t level) {
    if (!lib) return;
    lib->overloadLevel = level;
    UpdateOwner(*lib);
}

bool ZOK_JOB_IsCfgMsg(const YAX_MSG_S& message) {
    const auto request = Load<ZOK_JOB_CFG_MSG_S>(message.data);
    const uint8_t library = request.header.ucMsgType;
    return (library == ZOK_JOB_MSG_COMPONENT || library == ZOK_JOB_MSG_MMGR) && request.magic == ZOK_JOB_CFG_MAGIC;
}

ZOK_RESULT ZOK_JOB_ProcCfgMsg(const YAX_MSG_S& message, uint32_t, ZOK_JOB_LIB lib) {
    if (!Holds<ZOK_JOB_CFG_MSG_S>(message.data)) return ZOK_ERR;
    const auto request = Load<ZOK_JOB_CFG_MSG_S>(message.data);
    if (!IsRegistered(lib, request.jobType) || request.weight == 0) return ZOK_ERR;
    lib->types[request.jobType].weight = request.weight;
    return ZOK_OK;
}
