// The job library: long work, cut into slices that run between messages.
//
// While it has work the library asks its owner, through the invocation callback, to send itself a
// trigger message; the owner answers that message with ZOK_JOB_Scheduler, which runs one slice. Jobs
// share the slices in proportion to their types' weights. While the CPU is loaded, slow types must
// pause between slices. No trigger is asked for during a pause, and a trigger can be lost, so a busy
// owner also calls ZOK_JOB_TriggerSchedule from a timer.
#pragma once

#include "zok/yax.h"

using ZOK_JOB_LIB = struct ZOK_JOB_LIB_S*;
using ZOK_JOB_ID = uint32_t;  // never 0

struct ZOK_JOB_SLICE_S {
    ZOK_JOB_ID jobId;
    uint32_t number;  // 1 for the job's first slice
    // What the handler reports of the slice's weight, 1 to 100; 0 when it reports none.
    mutable uint32_t load = 0;
};

// 0 when a trigger message was sent.
using ZOK_JOB_INVOKE_FUNC = int32_t (*)(void* context);
// 0 ends the job. It may create and delete jobs, its own included.
using ZOK_JOB_PROC_FUNC = int32_t (*)(uint32_t type, void* userData, void* context, const ZOK_JOB_SLICE_S* slice);
// Called when the first job comes and when the last one goes.
using ZOK_JOB_BUSY_FUNC = void (*)(void* context, bool busy);
// Non-zero while the CPU load is above the owner's threshold.
using ZOK_JOB_CPU_FUNC = int32_t (*)(void* context);

// `slicesPerTrigger` is at least 1; a negative `jobLimit` is no limit. `busy` and `cpuRegion` may be null.
ZOK_RESULT ZOK_JOB_Init_Slow(ZOK_MEM_HANDLE memory, uint8_t partition, uint32_t slicesPerTrigger,
                             ZOK_JOB_INVOKE_FUNC invoke, void* context, int32_t jobLimit, ZOK_JOB_PROC_FUNC process,
                             ZOK_JOB_LIB& lib, ZOK_JOB_BUSY_FUNC busy, ZOK_JOB_CPU_FUNC cpuRegion);

// Drops the jobs that are left, without a callback, and clears the handle. An empty handle is accepted.
void ZOK_JOB_Terminate(ZOK_JOB_LIB& lib);

// The pause of a slow type between two slices: `abovePauseMs` while the CPU is above the owner's
// threshold, or `overloadPauseMs` at overload level 1 and `levelStepMs` more for each further level;
// always within the two bounds.
struct ZOK_JOB_THROTTLE_S {
    uint32_t abovePauseMs;
    uint32_t overloadPauseMs;
    uint32_t levelStepMs;
    uint32_t minPauseMs;
    uint32_t maxPauseMs;
};

inline constexpr uint32_t ZOK_JOB_MAX_TYPE = 255;
ZOK_RESULT ZOK_JOB_RegisterType(ZOK_JOB_LIB lib, uint32_t type, uint32_t weight);
ZOK_RESULT ZOK_JOB_RegisterType_Slow(ZOK_JOB_LIB lib, uint32_t type, uint32_t weight,
                                     const ZOK_JOB_THROTTLE_S& throttle);

// Refuses a type that is not registered. The first slice runs on a later trigger, never inside this call.
ZOK_RESULT ZOK_JOB_Create(ZOK_JOB_LIB lib, const char* name, uint32_t type, void* userData, ZOK_JOB_ID& jobId);
ZOK_RESULT ZOK_JOB_Delete(ZOK_JOB_LIB lib, ZOK_JOB_ID jobId);

// What the busy callback was last told; false for an empty handle.
bool ZOK_JOB_IsBusy(ZOK_JOB_LIB lib);

void ZOK_JOB_Scheduler(ZOK_JOB_LIB lib);
void ZOK_JOB_TriggerSchedule(ZOK_JOB_LIB lib);
void ZOK_JOB_SetCpuOverloadState(ZOK_JOB_LIB lib, uint32_t level);

// The operator can retune a job type with this message of the configuration interface. Its header's
// type names the library as the trigger messages do.
struct ZOK_JOB_CFG_MSG_S {
    ZOK_CTRL_HEADER_S header;
    be32 magic;  // ZOK_JOB_CFG_MAGIC
    be32 jobType;
    be32 weight;
};
static_assert(sizeof(ZOK_JOB_CFG_MSG_S) == 16);
inline constexpr uint32_t ZOK_JOB_CFG_MAGIC = 0x4A4F4253;
inline constexpr uint8_t ZOK_JOB_MSG_COMPONENT = 251;
inline constexpr uint8_t ZOK_JOB_MSG_MMGR = 252;

bool ZOK_JOB_IsCfgMsg(const YAX_MSG_S& message);
ZOK_RESULT ZOK_JOB_ProcCfgMsg(const YAX_MSG_S& message, uint32_t sender, ZOK_JOB_LIB lib);
