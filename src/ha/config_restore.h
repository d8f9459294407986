// The restore of the stored configuration at the start of work. Most views are read at once; those of
// the static LSPs are read by background jobs, and the restore is finished when the last has reported.
#pragma once

#include "tnq/context.h"

// Stops at the first view that fails. It may be run again after that.
Result TNQ_ConfRestore(TNQ_LOCAL_S& ctx);

// A background job has read its view to the end.
Result TNQ_ProcOneTblCfgRecoverComplete(uint32_t classId, TNQ_LOCAL_S& ctx);

inline bool TNQ_IsCfgRecovering(const TNQ_LOCAL_S& ctx) { return !ctx.config.stCfgRecoverList.Empty(); }

// For the tear-down.
void TNQ_FreeCfgRecoverList(TNQ_LOCAL_S& ctx);
