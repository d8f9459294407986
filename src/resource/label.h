// Labels, from the label agent.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvZobaniMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
