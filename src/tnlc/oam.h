// A tunnel's BFD sessions and OAM.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcDeleteSubscribeDataJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

Result TNQ_CreateDeleteSubscribeDataJob(uint32_t pid, TNQ_LOCAL_S& ctx);

void TNQ_IngressDeleteCBfdSessionByBfdMode(TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint8_t bfdMode,
                                           TNQ_LOCAL_S& ctx);
