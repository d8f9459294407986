// Static protection rings.
#pragma once

#include "tnq/context.h"

void TNQ_StartCheckRingReadyJob(TNQ_LOCAL_S& ctx);
Result TNQ_ProcCheckRingReadyJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcRingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDelayDelRingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

bool TNQ_SLSPM_HasRingAps(const TNQ_LOCAL_S& ctx);
