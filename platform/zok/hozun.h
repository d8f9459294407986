// The timer service. A timer that falls due becomes a message to its component, which hands the
// message back to HOZUN_LibRcvMsg; only then is the library's callback called. So a callback never
// interrupts anything, and a timer deleted while its message is under way does not fire.
#pragma once

#include "zok/yax.h"

using HOZUN_LIB = struct HOZUN_LIB_S*;
using HOZUN_INSTANCE = struct HOZUN_INSTANCE_S*;

// 0 is no timer. Handles are not reused, so a stale one is harmless.
using HOZUN_TIMER = uint32_t;

// A once timer lives until its callback returns. The callback may delete it, or refresh it to keep it.
using HOZUN_CALLBACK = int32_t (*)(HOZUN_TIMER timer, uint32_t type, void* parameter, void* context);

struct HOZUN_TIMER_MSG_S {
    uint8_t kind;  // HOZUN_MSG_EXPIRY
    uint8_t reserved[7];
    be32 timer;
    be32 owner;  // HOZUN_OWNER_PM for a timer of performance management
};
static_assert(sizeof(HOZUN_TIMER_MSG_S) == 16);
inline constexpr uint8_t HOZUN_MSG_EXPIRY = 0;
inline constexpr uint32_t HOZUN_OWNER_PM = 255;

// Sizing hints for a timer wheel. Timers here are kept in a tree, exact to the millisecond.
struct HOZUN_INSTANCE_PARA_S {
    uint32_t wheels;
    uint32_t slots;
    uint32_t granularityMs;
};

// Timers are allocated from the application handle. Deleting a library deletes its instances and
// their timers, but not the timers' parameters.
HOZUN_LIB HOZUN_CreateLib(ZOK_MEM_HANDLE appHandle, HOZUN_CALLBACK callback);
ZOK_RESULT HOZUN_DeleteLib(HOZUN_LIB lib);
HOZUN_INSTANCE HOZUN_CreateInstance(HOZUN_LIB lib, const HOZUN_INSTANCE_PARA_S& hints);

HOZUN_TIMER HOZUN_CreateOnceTimer(HOZUN_INSTANCE instance, uint32_t ms, uint32_t type, void* parameter, uint32_t mode);
HOZUN_TIMER HOZUN_CreatePeriodTimer(HOZUN_INSTANCE instance, uint32_t ms, uint32_t type, void* parameter,
                                    uint32_t mode);
inline constexpr uint32_t HOZUN_MODE_MESSAGE = 2;  // the only mode

// Starts the timer anew from now; for a periodic timer `ms` is the new period.
ZOK_RESULT HOZUN_RefreshTimer(HOZUN_INSTANCE instance, HOZUN_TIMER timer, uint32_t ms);
ZOK_RESULT HOZUN_DeleteTimer(HOZUN_INSTANCE instance, HOZUN_TIMER timer);
void* HOZUN_GetTimerParam(HOZUN_INSTANCE instance, HOZUN_TIMER timer);
ZOK_RESULT HOZUN_GetRemainTime(HOZUN_INSTANCE instance, HOZUN_TIMER timer, uint32_t& ms);

// Gives the callback's result. A message that names no timer that is due is ignored.
int32_t HOZUN_LibRcvMsg(HOZUN_LIB lib, const YAX_MSG_S& message, uint32_t flags, void* context);
