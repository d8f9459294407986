// The aging of objects that their client no longer holds.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcSmoothStaleTnnlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidDelStaleTnnlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRsvpSmoothAgingJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSlspmSmoothAgingJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// Releases every segment and leaf of the LSP, and the LSP with the last. Gives the segments whose release began.
uint32_t TNQ_ProcDelPidStaleLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidDelAgingLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// One slice of emptying the store of a master that stops: TNQ_JOB_DONE once the job's kind of object is gone.
Result TNQ_StopPriStaleData(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// Decides about the label stack of an LSP after the tunnel manager's smoothing. May free the LSP.
void TNQ_ProcSmoothStaleTnnlJobForSrTe(TNQ_LSP_CB_S& lsp, TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx);

// ---- What the aging jobs have in common ----

enum class AgingVerdict : uint8_t { Confirmed, Marked, Stale };

// An object is confirmed if it bears the client's smooth number. One that is not gets its mark set, if
// it may have a second chance and has not had it; otherwise it is stale, and the caller removes it.
inline AgingVerdict TNQ_JudgeAging(uint32_t version, uint8_t& mark, const TNQ_COMP_INFO_S& client, bool secondChance) {
    if (version == client.uiSmoothNum) return AgingVerdict::Confirmed;
    if (mark != 0 || !secondChance) return AgingVerdict::Stale;
    mark = 1;
    return AgingVerdict::Marked;
}

// The event-log record of how many objects of a kind were aged, unless none was.
void TNQ_LogAgedCount(const char* owner, uint32_t cid, const char* client, uint32_t pid, const char* kind,
                      uint32_t count, const TNQ_LOCAL_S& ctx);

// A new standby waits for the last client's aging, and so does the next client's verification.
void TNQ_StartBatchBackupAfterAging(TNQ_LOCAL_S& ctx);
void TNQ_ScheduleVerificationAfterAging(TNQ_LOCAL_S& ctx);
