// When things happen: the library's job, which serves the instances in turn, and each instance's two timers.
#include <ranges>
#include <utility>

#include "zok/memory.h"
#include "zok/qwixt/instance.h"

using namespace qwixt;

namespace {

// A slice ends after so many messages, once it has sent so many bytes, for big messages cost by their size, or
// once its packers have walked over so many objects, for a message that says little may have cost a long walk.
constexpr uint32_t kMessagesPerSlice = 64;
constexpr uint64_t kBytesPerSlice = 128 * 1024;
constexpr uint64_t kWalkedObjectsPerSlice = 4096;
constexpr uint32_t kMsPerSecond = 1'000;

// A trigger that has not come back after this long is taken for lost.
constexpr uint64_t kTriggerPatienceMs = 1'000;

constexpr int32_t kJobDone = 0;
constexpr int32_t kJobGoesOn = 1;
constexpr uint64_t kNever = UINT64_MAX;

QWIXT_LIB_S& LibOf(void* context) { return *static_cast<QWIXT_LIB>(context); }

// Wake and Unblock rely on what is recorded here: the one triggers again after a failed send, the
// other when the last trigger is too long ago.
int32_t SendTrigger(void* context) {
    QWIXT_LIB_S& lib = LibOf(context);
    const ZOK_CTRL_HEADER_S trigger{.usMsgLen = sizeof(trigger), .ucMsgType = lib.para.triggerType};
    const YaxMessage message = ZOK_MsgAlloc_F(sizeof(trigger));
    Store(message.Data(), 0, trigger);
    const ZOK_RESULT result =
        ZOK_SEND_MSG(lib.para.uiSendId, lib.para.triggerPriority, QWIXT_TRIGGER_KEY, message, sizeof(trigger));
    lib.triggerFailed = result != ZOK_OK;
    lib.triggeredAtMs = ZOK_SystimeMs();
    return result;
}

void ReportBusy(void* context, bool busy) {
    QWIXT_LIB_S& lib = LibOf(context);
    if (lib.reportBusy) lib.reportBusy(lib.context, busy);
}

// RunSlice has already unlinked the instance from the turns. The Wake at the end links it again
// behind the others if it still has output, so a long queue cannot hold up its neighbours.
void Serve(Instance& instance) {
    Call call(instance);
    // No sender is half-way through its work between two messages, so these were abandoned.
    FreeLooseEntries(instance);
    SendNext(instance);
    if (!HasOutput(instance)) SetFlowControl(instance, false);
    Wake(instance);
}

// The counters run on from slice to slice, so only the growth since the start is compared. The
// limits are tested before a message, not after: at 131,071 bytes one more instance is still
// served, and the slice ends above 128 KiB by what that one sends.
int32_t RunSlice(uint32_t, void*, void* context, const ZOK_JOB_SLICE_S*) {
    QWIXT_LIB_S& lib = LibOf(context);
    const uint64_t sentBefore = lib.sentBytes;
    const uint64_t walkedBefore = lib.walkedObjects;
    for (uint32_t messages = 0; messages < kMessagesPerSlice && !lib.turns.Empty(); ++messages) {
        if (lib.sentBytes - sentBefore >= kBytesPerSlice) break;
        if (lib.walkedObjects - walkedBefore >= kWalkedObjectsPerSlice) break;
        Serve(*lib.turns.PopFirst());
    }
    if (!lib.turns.Empty()) return kJobGoesOn;
    lib.job = 0;
    return kJobDone;
}

// An alarm set for 5,000 and asked for 7,000 stays as it is; it comes early, and its handler sets
// it again through SetAlarms. Asked for 3,000, it is moved.
void Set(Instance& instance, Alarm& alarm, uint32_t timerType, uint64_t atMs) {
    if (atMs == kNever || timerType == QWIXT_NO_TIMER || !instance.available) return;
    if (alarm.timer != 0 && alarm.atMs <= atMs) return;

    const HOZUN_INSTANCE timers = instance.para.timerInstance;
    const uint64_t nowMs = ZOK_SystimeMs();
    // A time already past gives a wait of 0, where the bare unsigned difference would wrap round
    // to a huge one.
    const auto ms = static_cast<uint32_t>(std::max(atMs, nowMs) - nowMs);
    alarm.atMs = atMs;
    if (HOZUN_RefreshTimer(timers, alarm.timer, ms) != ZOK_OK) {
        alarm.timer = HOZUN_CreateOnceTimer(timers, ms, timerType, &instance, HOZUN_MODE_MESSAGE);
    }
}

// The handle is zeroed as well, so that an expiry already on its way no longer matches in
// TakeExpiry.
void Stop(Instance& instance, Alarm& alarm) {
    if (alarm.timer != 0) HOZUN_DeleteTimer(instance.para.timerInstance, std::exchange(alarm.timer, 0));
}

// The instance whose alarm this is, with the alarm spent; null for a timer that is not that.
Instance* TakeExpiry(Alarm Instance::*alarm, HOZUN_TIMER timer, void* parameter) {
    auto* instance = static_cast<Instance*>(parameter);
    if (!instance || (instance->*alarm).timer != timer) return nullptr;
    (instance->*alarm).timer = 0;
    return instance;
}

// The flag is cleared first, because SetAlarms adds a retry time for a blocked instance and Wake
// gives it no turn. Flow control stays on while there is output; the next message that gets
// through ends it.
void Unblock(Instance& instance) {
    instance.blocked = false;
    if (!HasOutput(instance)) SetFlowControl(instance, false);
    SetAlarms(instance);
    Wake(instance);

    QWIXT_LIB_S& lib = *instance.lib;
    // A job that exists but whose trigger got lost would leave the turns waiting, and Wake
    // triggers again only after a failed send.
    if (lib.job != 0 && ZOK_SystimeMs() - lib.triggeredAtMs >= kTriggerPatienceMs) ZOK_JOB_TriggerSchedule(lib.jobs);
}

// Those that have waited longest were first sent earliest, so they go first.
void ResendWhatIsDue(Instance& instance) {
    Call call(instance);
    const uint64_t nowMs = ZOK_SystimeMs();
    // The last list holds the entries with the most resends. Each list has its earliest deadline
    // at the head, so the walk stops at the first entry that is not yet due, and Move keeps the
    // order by appending to the due list.
    for (Entries& entries : std::views::reverse(instance.awaiting)) {
        while (!entries.Empty() && entries.First()->deadlineMs <= nowMs) Move(instance, *entries.First(), State::Due);
    }
    Unblock(instance);
}

}  // namespace

namespace qwixt {

// May be called at any time: an instance already in the turns is not linked twice. The job is
// looked after even if this instance was not added, since others may be waiting in the turns.
void Wake(Instance& instance) {
    QWIXT_LIB_S& lib = *instance.lib;
    if (!instance.inTurn.IsLinked() && instance.available && !instance.blocked && HasOutput(instance)) {
        lib.turns.PushBack(instance);
    }
    if (lib.turns.Empty()) return;

    if (lib.job == 0) {
        ZOK_JOB_Create(lib.jobs, "QWIXT", lib.para.uiJobType, nullptr, lib.job);
    } else if (lib.triggerFailed) {
        ZOK_JOB_TriggerSchedule(lib.jobs);
    }

    // Without a job or a trigger nobody may come back for this; the resend timer will.
    if (lib.job == 0 || lib.triggerFailed) {
        // The handler of this alarm ends in Unblock, which calls Wake again and so repeats the
        // attempt.
        Set(instance, instance.resendAlarm, instance.para.resend.type, ZOK_SystimeMs() + instance.para.resend.ms);
    }
}

// The wait grows by one interval with each resend up to a limit. With an interval of 2,000 ms, 4
// steps and a longest wait of 10 s, an entry waits 2,000, 4,000 and 6,000 ms after 0, 1 and 2
// resends, and 10,000 ms from the third on. ListOf caps resends in the same way, so each awaiting
// list has one length of wait.
void Await(Instance& instance, Entry& entry, uint64_t nowMs) {
    const auto& para = instance.para;
    const uint64_t longestMs = para.longestWaitSeconds * kMsPerSecond;
    const uint64_t step = uint64_t{entry.resends} + 1;
    entry.deadlineMs = nowMs + (step < para.backOffSteps ? std::min(step * para.resend.ms, longestMs) : longestMs);
    // ListOf picks the awaiting list by resends, so that count must not change while the entry is
    // in this state; a later Move would look for it in the wrong list.
    Move(instance, entry, State::Awaiting);
    Set(instance, instance.resendAlarm, para.resend.type, entry.deadlineMs);
}

// Each numbered message puts the keepalive off, but the alarm is left alone. With an interval of
// 10,000 ms and messages at 0 and 4,000, it comes at 10,000, finds the space not due until 14,000
// and is set again for the rest.
void NoteActivity(Instance& instance, Space& space, uint64_t nowMs) {
    if (!space.keptAlive) return;
    space.keepaliveAtMs = nowMs + instance.para.keepalive.ms;
    Set(instance, instance.keepaliveAlarm, instance.para.keepalive.type, space.keepaliveAtMs);
}

void SetAlarms(Instance& instance) {
    uint64_t resendAtMs = instance.blocked ? ZOK_SystimeMs() + instance.para.resend.ms : kNever;
    for (const Entries& entries : instance.awaiting) {
        if (const Entry* first = entries.First()) resendAtMs = std::min(resendAtMs, first->deadlineMs);
    }
    Set(instance, instance.resendAlarm, instance.para.resend.type, resendAtMs);

    uint64_t keepaliveAtMs = kNever;
    for (const Space& space : instance.spaces) {
        if (space.keepaliveAtMs != 0) keepaliveAtMs = std::min(keepaliveAtMs, space.keepaliveAtMs);
    }
    Set(instance, instance.keepaliveAlarm, instance.para.keepalive.type, keepaliveAtMs);
}

void StopAlarms(Instance& instance) {
    Stop(instance, instance.resendAlarm);
    Stop(instance, instance.keepaliveAlarm);
}

}  // namespace qwixt

QWIXT_LIB QWIXT_CreateLibEx(const QWIXT_LIB_PARA_S& parameters, ZOK_JOB_BUSY_FUNC busy, void* context) {
    QWIXT_LIB lib = ZOK_New<QWIXT_LIB_S>(parameters.stAppHandle);
    if (!lib) return nullptr;
    lib->para = parameters;
    lib->reportBusy = busy;
    lib->context = context;
    if (ZOK_JOB_Init_Slow(parameters.stAppHandle, parameters.ucPtNo, 1, SendTrigger, lib, -1, RunSlice, lib->jobs,
                          ReportBusy, nullptr) != ZOK_OK ||
        ZOK_JOB_RegisterType(lib->jobs, parameters.uiJobType, 1) != ZOK_OK) {
        // This also nulls the local pointer, which is passed by reference, so the caller gets
        // null.
        QWIXT_DestroyLib(lib);
    }
    return lib;
}

void QWIXT_DestroyLib(QWIXT_LIB& lib) {
    if (!lib) return;
    while (QWIXT_INSTANCE instance = lib->instances.First()) QWIXT_DestroyInstance(instance);
    ZOK_JOB_Terminate(lib->jobs);
    ZOK_Delete(std::exchange(lib, nullptr));
}

ZOK_JOB_LIB QWIXT_GetJobHandle(QWIXT_LIB lib) { return lib ? lib->jobs : nullptr; }

int32_t QWIXT_ProcessResendTimer(HOZUN_TIMER timer, uint32_t, void* parameter, void*) {
    Instance* instance = TakeExpiry(&Instance::resendAlarm, timer, parameter);
    if (!instance) return QWIXT_NO;
    ResendWhatIsDue(*instance);
    return QWIXT_OK;
}

int32_t QWIXT_ProcessNullMsgTimer(HOZUN_TIMER timer, uint32_t, void* parameter, void*) {
    Instance* instance = TakeExpiry(&Instance::keepaliveAlarm, timer, parameter);
    if (!instance) return QWIXT_NO;
    Call call(*instance);

    const uint64_t nowMs = ZOK_SystimeMs();
    for (Space& space : instance->spaces) {
        if (space.keepaliveAtMs == 0 || space.keepaliveAtMs > nowMs || !instance->available) continue;
        // Put off before the callback and whether or not it sends anything; otherwise the space
        // would still be due, and SetAlarms below would ask for an alarm at once.
        space.keepaliveAtMs = nowMs + instance->para.keepalive.ms;
        ++instance->counts.keepalives;
        Ask(*instance, &QWIXT_CALLBACKS_S::keepalive, space.type);
    }
    SetAlarms(*instance);
    return QWIXT_OK;
}

QWIXT_RESULT QWIXT_RefreshOneResendTimer(QWIXT_INSTANCE instance) {
    if (!instance) return QWIXT_NO;
    Alarm& alarm = instance->resendAlarm;
    // Stopped first, so that the late expiry, should it still arrive, is not taken for a new one.
    if (alarm.timer != 0 && alarm.atMs < ZOK_SystimeMs()) {
        // The expiry is late or lost. To start the timer again would only put it behind the same backlog.
        Stop(*instance, alarm);
        ResendWhatIsDue(*instance);
    } else {
        SetAlarms(*instance);
    }
    return QWIXT_OK;
}

// Ends a block at once instead of waiting for the retry alarm that Block set.
QWIXT_RESULT QWIXT_ProcessFlowctrlRelease(QWIXT_INSTANCE instance) {
    if (!instance) return QWIXT_NO;
    Call call(*instance);
    Unblock(*instance);
    return QWIXT_OK;
}
