// Timers sit in two trees of their board, by handle and by deadline, so every operation is O(log n).
#include "zok/hozun.h"

#include "host/board.h"
#include "host/timers.h"
#include "zok/list.h"
#include "zok/memory.h"

using zok::Timer;
using zok::Timers;

struct HOZUN_INSTANCE_S {
    ListLink link;
    HOZUN_LIB lib;
};

struct HOZUN_LIB_S {
    ZOK_MEM_HANDLE memory;
    HOZUN_CALLBACK callback;
    Timers* timers;
    List<&HOZUN_INSTANCE_S::link> instances;
};

namespace {

Timer* FindTimer(HOZUN_INSTANCE instance, HOZUN_TIMER handle) {
    Timer* timer = instance ? instance->lib->timers->all.Find(handle) : nullptr;
    return timer && timer->instance == instance ? timer : nullptr;
}

void FreeTimer(Timers& timers, Timer& timer) {
    timers.running.Erase(timer);
    timers.all.Erase(timer);
    ZOK_Delete(&timer);
}

// A period of 0 would never let the clock move on.
uint32_t PeriodOf(uint32_t ms) { return std::max(ms, 1u); }

HOZUN_TIMER CreateTimer(HOZUN_INSTANCE instance, uint32_t ms, uint32_t periodMs, uint32_t type, void* parameter) {
    Timer* timer = instance ? ZOK_New<Timer>(instance->lib->memory) : nullptr;
    if (!timer) return 0;
    timer->instance = instance;
    timer->periodMs = periodMs;
    timer->type = type;
    timer->parameter = parameter;

    Timers& timers = *instance->lib->timers;
    do {
        timer->handle = ++timers.lastHandle;
    } while (timer->handle == 0 || !timers.all.Insert(*timer));
    timers.Start(*timer, ZOK_SystimeMs() + ms);
    return timer->handle;
}

}  // namespace

void Timers::Start(Timer& timer, uint64_t deadlineMs) {
    running.Erase(timer);
    timer.deadline = {deadlineMs, ++starts};
    running.Insert(timer);
}

std::optional<uint64_t> Timers::NextDeadline() const {
    if (running.Empty()) return std::nullopt;
    return running.First()->deadline.first;
}

std::optional<HOZUN_TIMER_MSG_S> Timers::TakeExpiry(uint64_t nowMs) {
    Timer* timer = running.First();
    if (!timer || timer->deadline.first > nowMs) return std::nullopt;
    running.Erase(*timer);
    timer->expiryUnderWay = true;
    if (timer->periodMs != 0) Start(*timer, nowMs + timer->periodMs);
    return HOZUN_TIMER_MSG_S{.kind = HOZUN_MSG_EXPIRY, .timer = timer->handle};
}

HOZUN_LIB HOZUN_CreateLib(ZOK_MEM_HANDLE appHandle, HOZUN_CALLBACK callback) {
    HOZUN_LIB lib = callback ? ZOK_New<HOZUN_LIB_S>(appHandle) : nullptr;
    if (!lib) return nullptr;
    lib->memory = appHandle;
    lib->callback = callback;
    lib->timers = &zok::Service<Timers>();
    return lib;
}

ZOK_RESULT HOZUN_DeleteLib(HOZUN_LIB lib) {
    if (!lib) return ZOK_ERR;
    for (Timer& timer : lib->timers->all) {
        if (timer.instance->lib == lib) FreeTimer(*lib->timers, timer);
    }
    while (HOZUN_INSTANCE instance = lib->instances.PopFirst()) ZOK_Delete(instance);
    ZOK_Delete(lib);
    return ZOK_OK;
}

HOZUN_INSTANCE HOZUN_CreateInstance(HOZUN_LIB lib, const HOZUN_INSTANCE_PARA_S&) {
    HOZUN_INSTANCE instance = lib ? ZOK_New<HOZUN_INSTANCE_S>(lib->memory) : nullptr;
    if (!instance) return nullptr;
    instance->lib = lib;
    lib->instances.PushBack(*instance);
    return instance;
}

HOZUN_TIMER HOZUN_CreateOnceTimer(HOZUN_INSTANCE instance, uint32_t ms, uint32_t type, void* parameter, uint32_t) {
    return CreateTimer(instance, ms, 0, type, parameter);
}

HOZUN_TIMER HOZUN_CreatePeriodTimer(HOZUN_INSTANCE instance, uint32_t ms, uint32_t type, void* parameter, uint32_t) {
    return CreateTimer(instance, ms, PeriodOf(ms), type, parameter);
}

ZOK_RESULT HOZUN_RefreshTimer(HOZUN_INSTANCE instance, HOZUN_TIMER handle, uint32_t ms) {
    Timer* timer = FindTimer(instance, handle);
    if (!timer) return ZOK_ERR;
    if (timer->periodMs != 0) timer->periodMs = PeriodOf(ms);
    timer->expiryUnderWay = false;
    instance->lib->timers->Start(*timer, ZOK_SystimeMs() + ms);
    return ZOK_OK;
}

ZOK_RESULT HOZUN_DeleteTimer(HOZUN_INSTANCE instance, HOZUN_TIMER handle) {
    Timer* timer = FindTimer(instance, handle);
    if (!timer) return ZOK_ERR;
    FreeTimer(*instance->lib->timers, *timer);
    return ZOK_OK;
}

void* HOZUN_GetTimerParam(HOZUN_INSTANCE instance, HOZUN_TIMER handle) {
    const Timer* timer = FindTimer(instance, handle);
    return timer ? timer->parameter : nullptr;
}

ZOK_RESULT HOZUN_GetRemainTime(HOZUN_INSTANCE instance, HOZUN_TIMER handle, uint32_t& ms) {
    const Timer* timer = FindTimer(instance, handle);
    if (!timer) return ZOK_ERR;
    const uint64_t now = ZOK_SystimeMs();
    ms = static_cast<uint32_t>(std::max(timer->deadline.first, now) - now);
    return ZOK_OK;
}

int32_t HOZUN_LibRcvMsg(HOZUN_LIB lib, const YAX_MSG_S& message, uint32_t, void* context) {
    if (!lib || !Holds<HOZUN_TIMER_MSG_S>(message.data)) return ZOK_ERR;
    Timers& timers = *lib->timers;
    const HOZUN_TIMER handle = Load<HOZUN_TIMER_MSG_S>(message.data).timer;
    Timer* timer = timers.all.Find(handle);
    if (!timer || timer->instance->lib != lib || !timer->expiryUnderWay) return ZOK_OK;

    timer->expiryUnderWay = false;
    const int32_t result = lib->callback(handle, timer->type, timer->parameter, context);

    // The callback may have deleted the timer, or started it again.
    timer = timers.all.Find(handle);
    if (timer && !timer->byDeadline.IsLinked()) FreeTimer(timers, *timer);
    return result;
}
