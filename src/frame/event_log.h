// What goes to the platform's diagnostic and event logs on the clock rather than at once: reports that
// come in bursts and are held back, and the hourly picture of the peers and the object counts.
#pragma once

#include "tnq/context.h"
#include "tnq/timer.h"

// ---- Logs limited to so many in a window ----

// The other rows are spare, for a hot patch to use.
enum class SuppressedLog : uint32_t { LabelAllocFail = 0 };

struct LogSuppressRow {
    uint32_t count;      // of calls in the open window; 0 while none is open
    uint32_t threshold;  // of calls let through
    uint32_t steps;
    uint32_t windowSeconds;
    void (*report)(uint32_t suppressed, TNQ_LOCAL_S& ctx);
};

// Shared by every context of the process.
extern std::array<LogSuppressRow, 5> g_stTnqLogSendSuppress;

// Counts the attempt, and says whether the caller may write its log.
bool TNQ_IsOutputLog(SuppressedLog log);

// To be called every 30 seconds.
void TNQ_LogSuppress_Info_Process(TNQ_LOCAL_S& ctx);

// ---- Events collected for 30 minutes ----

enum class BadMessage : uint32_t { Erroneous = 1, Withdraw = 2 };

void TNQ_EventLogRcvErrMsg(BadMessage error, uint32_t sender, TNQ_LOCAL_S& ctx);

// `indexType` and `returnCode` are the index pools'.
void TNQ_EventLogAllocIdErr(EventLogKind kind, uint32_t indexType, uint32_t returnCode, TNQ_LOCAL_S& ctx);

Result TNQ_ProcEventLogRestrainTmr(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// Frees what was collected, unreported, and deletes the timer.
void TNQ_DestroyEvtLogTree(TNQ_LOCAL_S& ctx);

// ---- The hourly logs ----

void TNQ_WriteAllCompCommunInfoLog(TNQ_LOCAL_S& ctx);
void TNQ_WriteStatisticInfoLog(TNQ_LOCAL_S& ctx);
void TNQ_WriteTrackDropSourceInfoLog(uint32_t inLabel, uint32_t inIfIndex, TNQ_LOCAL_S& ctx);
