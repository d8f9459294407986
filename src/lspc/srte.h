// SR-TE LSPs, stick labels and binding SIDs.
#pragma once

#include "tnq/context.h"

void TNQ_ProcBindingSidAllocFail(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx);
