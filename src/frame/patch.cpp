// The platform patches a running component by replacing the bodies of functions. A patch cannot add
// one, so this file keeps a stock of them, most of which nothing calls.
#include "frame/patch.h"

#include <utility>

#include "frame/timers.h"
#include "tnq/log.h"

// Keeps a body apart from its equals and out of its callers, so that it can be replaced alone.
#if __has_cpp_attribute(gnu::noipa)
#define PATCHABLE [[gnu::noipa]]
#else
#define PATCHABLE [[gnu::noinline]]
#endif

namespace {

void SetStates(uint32_t first, uint32_t second, TNQ_LOCAL_S& ctx) {
    ctx.patch.uiLmtPatchState1 = first;
    ctx.patch.uiLmtPatchState2 = second;
}

Result RunJob(uint32_t& requestFlag, uint32_t state, TNQ_LOCAL_S& ctx) {
    if (std::exchange(requestFlag, 0) != 0) SetStates(state, state, ctx);
    return TNQ_JOB_DONE;
}

Result LogActive(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ patched Active handle , uiRet = %d \n", TNQ_OK);
    return TNQ_OK;
}

Result LogDeactive(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ patched Deactive handle , uiRet = %d \n", TNQ_OK);
    return TNQ_OK;
}

Result EndPeriodTimer(TNQ_LOCAL_S& ctx) {
    TNQ_DeleteTimer(ctx.patch.hLmtPatchPeriodTimer, ctx);
    return TNQ_OK;
}

Result ForgetResvTimer(TNQ_LOCAL_S& ctx) {
    ctx.patch.hLmtPatchResvTimer = 0;
    return TNQ_OK;
}

}  // namespace

PATCHABLE Result TNQ_PAT_WillBePatchedFuncWhenPatchActive(TNQ_LOCAL_S& ctx) { return LogActive(ctx); }
PATCHABLE Result TNQ_PAT_WillBePatchedFuncWhenPatchDeactive(TNQ_LOCAL_S& ctx) { return LogDeactive(ctx); }

PATCHABLE Result TNQ_ProcLmtPatchOnceTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    if (parameter.id != 0) SetStates(0, 1, ctx);
    ctx.patch.hLmtPatchOnceTimer = 0;
    return TNQ_OK;
}

PATCHABLE Result TNQ_ProcLmtPatchPeriodTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    if (parameter.id != 0) SetStates(0, 1, ctx);
    return EndPeriodTimer(ctx);
}

PATCHABLE Result TNQ_ProcLmtPatchResvTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) { return ForgetResvTimer(ctx); }

PATCHABLE Result TNQ_ProcLmtPatchJob1(TNQ_JOB_CB_S&, TNQ_LOCAL_S& ctx) {
    return RunJob(ctx.patch.uiLmtPatchJobFlag1, 1, ctx);
}

PATCHABLE Result TNQ_ProcLmtPatchJob2(TNQ_JOB_CB_S&, TNQ_LOCAL_S& ctx) {
    return RunJob(ctx.patch.uiLmtPatchJobFlag2, 1, ctx);
}

// The stock: ten more of each hook, ten of each of eight timer callbacks, and fifty job handlers.

// clang-format off
#define RESERVE_HOOKS(n) \
    PATCHABLE Result TNQ_PAT_WillBePatchedFuncWhenPatchActive##n(TNQ_LOCAL_S& ctx) { return LogActive(ctx); } \
    PATCHABLE Result TNQ_PAT_WillBePatchedFuncWhenPatchDeactive##n(TNQ_LOCAL_S& ctx) { return LogDeactive(ctx); }

#define RESERVE_TIMERS(period, n) \
    PATCHABLE Result TNQ_ProcLmtPatchPeriodTimer##period##n(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) { \
        return EndPeriodTimer(ctx); \
    } \
    PATCHABLE Result TNQ_ProcLmtPatchResvTimer##period##n(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) { \
        return ForgetResvTimer(ctx); \
    }

#define RESERVE_JOB(n) \
    PATCHABLE Result TNQ_ProcPatchRsvJob##n(TNQ_JOB_CB_S&, TNQ_LOCAL_S& ctx) { \
        return RunJob(ctx.patch.auiPatchRsvJobFlag[n - 1], 0, ctx); \
    }

#define RESERVE(n, job2, job3, job4, job5) \
    RESERVE_HOOKS(n) \
    RESERVE_TIMERS(1s, n) RESERVE_TIMERS(10s, n) RESERVE_TIMERS(1ms, n) RESERVE_TIMERS(10ms, n) \
    RESERVE_JOB(n) RESERVE_JOB(job2) RESERVE_JOB(job3) RESERVE_JOB(job4) RESERVE_JOB(job5)
// clang-format on

RESERVE(1, 11, 21, 31, 41)
RESERVE(2, 12, 22, 32, 42)
RESERVE(3, 13, 23, 33, 43)
RESERVE(4, 14, 24, 34, 44)
RESERVE(5, 15, 25, 35, 45)
RESERVE(6, 16, 26, 36, 46)
RESERVE(7, 17, 27, 37, 47)
RESERVE(8, 18, 28, 38, 48)
RESERVE(9, 19, 29, 39, 49)
RESERVE(10, 20, 30, 40, 50)
