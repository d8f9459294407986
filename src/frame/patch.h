// Places for a hot patch to take hold: hooks that are called, and timer and job types that nothing starts.
#pragma once

#include "tnq/context.h"

Result TNQ_PAT_WillBePatchedFuncWhenPatchActive(TNQ_LOCAL_S& ctx);
Result TNQ_PAT_WillBePatchedFuncWhenPatchDeactive(TNQ_LOCAL_S& ctx);

// A parameter whose id is 0 counts as none.
Result TNQ_ProcLmtPatchOnceTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcLmtPatchPeriodTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcLmtPatchResvTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

Result TNQ_ProcLmtPatchJob1(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcLmtPatchJob2(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
