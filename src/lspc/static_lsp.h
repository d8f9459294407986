// The cross-connects of static LSPs.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcSlspPromptJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
