// The reliable channel to each forwarding agent.
#pragma once

#include "tnq/context.h"

// TNQ_OK also when the record has its channel already. After a failure it has none, and senders pass it over.
Result TNQ_CreateFesiMmgrInst(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);

// Subscribes to the status of every agent.
void TNQ_SubScribeFes(TNQ_LOCAL_S& ctx);
