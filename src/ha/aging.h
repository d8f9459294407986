// The aging of objects that their client no longer holds.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcSmoothStaleTnnlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidDelStaleTnnlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRsvpSmoothAgingJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSlspmSmoothAgingJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidDelAgingLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// One slice of emptying the store of a master that stops: TNQ_JOB_DONE once the job's kind of object is gone.
Result TNQ_StopPriStaleData(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// Decides about the label stack of an LSP after the tunnel manager's smoothing. May free the LSP.
void TNQ_ProcSmoothStaleTnnlJobForSrTe(TNQ_LSP_CB_S& lsp, TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx);
