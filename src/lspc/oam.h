// An LSP's BFD, trail trace and CRC errors.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcSubscribeLspCrcInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);
