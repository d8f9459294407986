// The catalogue of job types: how each is registered with the job library, and who handles its slices.
#pragma once

#include "tnq/context.h"

// At most one of the two is set.
struct JobHandler {
    Result (*plain)(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
    Result (*withSlice)(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
};

JobHandler TNQ_JobHandlerOf(uint32_t type);

// Tries every type, and gives the last failure.
Result TNQ_RegisterJobTypes(TNQ_LOCAL_S& ctx);

Result TNQ_JobInit_RegisterTypeJob(uint32_t type, uint32_t weight, TNQ_LOCAL_S& ctx);
Result TNQ_JobInit_RegisterTypeSlowJob(uint32_t type, uint32_t weight, TNQ_LOCAL_S& ctx);

// Registers the static LSP manager's interface jobs alone. Construction has no need of it.
Result TNQ_ProcIfJobInit(TNQ_LOCAL_S& ctx);
