// The channel to the ARP components.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcARPIMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
