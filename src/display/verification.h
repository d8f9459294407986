// Verification of data with the standby and the clients: its switch and its display.
#pragma once

#include "config/query.h"
#include "tnq/context.h"

void TNQ_StartVerification(TNQ_LOCAL_S& ctx);

Result TNQ_ProcTeVerifySwitch(TNQ_LOCAL_S& ctx);
DisplayHandler TNQ_GetTeVfyInfo;
