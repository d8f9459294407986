// A tunnel's cost and metric.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcSubscribeTnlCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcUpdateTnlCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
