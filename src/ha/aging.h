// The aging of objects that their client no longer holds.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcSmoothStaleTnnlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidDelStaleTnnlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRsvpSmoothAgingJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSlspmSmoothAgingJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidDelAgingLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
