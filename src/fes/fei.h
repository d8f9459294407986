// The channel to the forwarding-engine instances.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcFEIIMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
