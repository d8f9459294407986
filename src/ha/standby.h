// The standby's side of the backup.
#pragma once

#include "tnq/context.h"

Result TNQ_SlaveProcHaStaleJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
