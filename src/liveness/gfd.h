// Subscriptions with the fault-detection peers.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvGfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdBatchSubsJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
