// Bandwidth, from the resource manager.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcRecvTebwiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_CreateMmgrResmInstance(TNQ_LOCAL_S& ctx);
