// The restore of the stored configuration at the start of work. Most views are read at once; those of
// the static LSPs are read by background jobs, and the restore is finished when the last has reported.
#pragma once

#include "tnq/context.h"

// Stops at the first view that fails. It may be run again after that.
Result TNQ_ConfRestore(TNQ_LOCAL_S& ctx);

// A background job has read its view to the end.
Result TNQ_ProcOneTblCfgRecoverComplete(uint32_t classId, TNQ_LOCAL_S& ctx);

inline bool TNQ_IsCfgRecovering(const TNQ_LOCAL_S& ctx) { return !ctx.config.stCfgRecoverList.Empty(); }

// The views whose rows were never started, behind a row that failed in a job, are not read: their nodes go.
void TNQ_DropCfgRecoverNotStarted(TNQ_LOCAL_S& ctx);

// The TE links and then the ring views are read by a job of their own, a slice at a time. A live change of a
// ring first has it read the rest at once; a live change of one TE link, and a tunnel of an outer layer that
// makes its interface a TE link, that interface's TE link; any other live change of the configuration, the rest
// of the TE links.
struct JobCursor;
struct TNQ_JOB_CB_S;
void TNQ_InitRingRestoreCursor(JobCursor& at);
Result TNQ_ProcRingViewRestoreJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
void TNQ_FinishRingViewRestore(TNQ_LOCAL_S& ctx);
void TNQ_FinishTeLinkRestore(TNQ_LOCAL_S& ctx);
void TNQ_RestoreTeLinkAhead(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
// Whether the job is there and has the TE links still to read.
bool TNQ_IsTeLinkRestoreByJob(TNQ_LOCAL_S& ctx);

// For the tear-down.
void TNQ_FreeCfgRecoverList(TNQ_LOCAL_S& ctx);
