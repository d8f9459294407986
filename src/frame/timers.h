// Starting and stopping timers. The owner keeps the handle in a slot, and a slot that is not 0 means
// that the timer runs. A parameter is copied into a block that belongs to the timer and goes with it,
// so nobody else frees one. Every callback is
//
//     Result Callback(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
//
// and gets zeros where the timer has no parameter. A once timer is gone by the time its callback runs,
// which has only to clear the slot.
#pragma once

#include "tnq/context.h"
#include "tnq/timer.h"

enum class TimerStart { Started, AlreadyRunning, NoMemory, Failed };

TimerStart TNQ_StartOnceTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, TNQ_LOCAL_S& ctx);
TimerStart TNQ_StartOnceTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, const TNQ_TIMER_PARA_S& parameter,
                              TNQ_LOCAL_S& ctx);
TimerStart TNQ_StartPeriodTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, TNQ_LOCAL_S& ctx);
TimerStart TNQ_StartPeriodTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, const TNQ_TIMER_PARA_S& parameter,
                                TNQ_LOCAL_S& ctx);

// Starts a running timer anew from now; for a periodic one `ms` is the new period.
Result TNQ_RefreshTimer(HOZUN_TIMER timer, uint32_t ms, TNQ_LOCAL_S& ctx);

// Deletes the timer with its parameter and clears the slot. An empty slot is accepted.
void TNQ_DeleteTimer(HOZUN_TIMER& slot, TNQ_LOCAL_S& ctx);
inline void TNQ_StopTimer(HOZUN_TIMER& slot, TNQ_LOCAL_S& ctx) { TNQ_DeleteTimer(slot, ctx); }

Result TNQ_TimerInit(TNQ_LOCAL_S& ctx);
// Timers that still run go with the library.
void TNQ_DestroyTimerLib(HOZUN_LIB& lib, TNQ_LOCAL_S& ctx);

void TNQ_TimerRecvProc(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
int32_t TNQ_TimerCallback(HOZUN_TIMER timer, uint32_t type, void* parameter, void* context);
