// Memory overload, as the platform reports it.
#pragma once

#include "tnq/context.h"

Result TNQ_HA_SubMemOverloadState(uint32_t componentId, TNQ_LOCAL_S& ctx);
Result TNQ_HA_UnSubMemOverloadState(TNQ_LOCAL_S& ctx);

Result TNQ_ProcNotifyOverLoadMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcMemStatusMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
