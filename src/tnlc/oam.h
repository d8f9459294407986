// A tunnel's BFD sessions and OAM.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcDeleteSubscribeDataJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

Result TNQ_CreateDeleteSubscribeDataJob(uint32_t pid, TNQ_LOCAL_S& ctx);
