// The record of what aging has removed, and what a demoted master has still to remove.
#pragma once

#include "tnq/context.h"
#include "tnq/job.h"
#include "tnq/timer.h"

extern const std::array<const char*, TNQ_AGED_KIND_COUNT> g_apcTnqSmoothObjName;

// Either text may be null.
void TNQ_RecordObjAgingLog(AgedKind kind, uint32_t peerComponent, uint32_t smoothVersion, const char* data,
                           const char* reason, TNQ_LOCAL_S& ctx);
// The parameter's id is the kind.
Result TNQ_ProcObjAgingLogTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// Sets the job's phase to the first kind of object that is left. TNQ_ERR when there is none.
Result TNQ_FindStopPriDataStaled(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
