// Smoothing with the servers: the label agent and the resource manager.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcZobanPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
