// The displays of the component's own diagnostics.
#pragma once

#include "config/query.h"

DisplayHandler TNQ_ProcDebugSwitchQueryReq;
DisplayHandler TNQ_ProcDebugTnnlCondQueryReq;
DisplayHandler TNQ_GetTavuHealthInfo;
DisplayHandler TNQ_GetTeTnqLastErrInfo;
DisplayHandler TNQ_DimDyn_TeStateChk;
DisplayHandler TNQ_ProcQueryTeHealthChk;
DisplayHandler TNQ_DimDyn_LdpMibFtn;
