// Building the context and taking it down again. The host's calls for both are in tnq/entry.h.
#pragma once

#include "tnq/context.h"

// Makes a context in the storage. After a failure it is torn down again.
Result TNQ_Initialize(uint32_t pid, uint32_t componentId, void* storage);

// Accepts a context in any state of construction, and one that is torn down already.
Result TNQ_Destroy(TNQ_LOCAL_S& ctx);
