// Timers that keep the component from waiting for ever on a peer, or that put off a step for a while.
#include "frame/peer_timers.h"

#include "display/verification.h"
#include "frame/peers.h"
#include "frame/timers.h"
#include "ha/backup_send.h"
#include "ha/label_smoothing.h"
#include "store/smoothing.h"
#include "tnq/log.h"

namespace {

// Three seconds, the same for both route managers.
constexpr uint32_t kApplyServiceMs = 3000;
// Three minutes, after which a fast delete counts as timed out.
constexpr uint32_t kFastDelMs = 180'000;
// Fifteen minutes, the longest that one agent's timer lets the tables stay incomplete.
constexpr uint32_t kTableStateMs = 900'000;
// Five seconds for TEM to appear before the tables are completed without it.
constexpr uint32_t kProducersStateMs = 5000;

// What is logged for each outcome of a start; null for nothing.
struct StartTexts {
    // May be null, and then a successful start is not logged.
    const char* started;
    // Must be set, as must failed: Report prints both without a test for null.
    const char* alreadyRunning;
    // If null, the text of failed is used. Callers that name only some fields leave the others
    // null.
    const char* noMemory;
    const char* failed;
};

void Report(TimerStart outcome, const StartTexts& texts, TNQ_LOCAL_S& ctx) {
    switch (outcome) {
        case TimerStart::Started:
            if (texts.started) TNQ_INFO(ctx, "%s", texts.started);
            break;
        case TimerStart::AlreadyRunning: TNQ_INFO(ctx, "%s", texts.alreadyRunning); break;
        case TimerStart::NoMemory: TNQ_ERROR(ctx, "%s", texts.noMemory ? texts.noMemory : texts.failed); break;
        case TimerStart::Failed: TNQ_ERROR(ctx, "%s", texts.failed); break;
    }
}

}  // namespace

// The first expiry comes at a random time; from then on the timer keeps the configured period. A period of
// 0 seconds is taken as one, as the first expiry takes it: re-armed with 0 ms, the timer would fall due again at
// once, and verify without end.
Result TNQ_ProcVerifyTimerCallBack(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive Verify req triger by Timer.");
    // Under high load the check is skipped, not put off: the timer is armed again either way, and
    // the next chance comes a full period later.
    if (ctx.work.CPUOverload < TNQ_CPU_OVERLOAD_NO_VERIFY) TNQ_StartVerification(ctx);
    // The product is taken in 64 bits and then capped. A period of 60 gives 60,000 ms and 0 gives
    // 1,000. 4,294,968 seconds would give 4,294,968,000 ms, more than 32 bits hold, and become
    // UINT32_MAX instead of wrapping round to a short time.
    const uint64_t periodMs = uint64_t{std::max(ctx.config.uiVerifyPeriod, 1u)} * 1000;
    return TNQ_RefreshTimer(ctx.timers.verify, static_cast<uint32_t>(std::min<uint64_t>(periodMs, UINT32_MAX)), ctx);
}

Result TNQ_ProcBatchBackupCallBack(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ proc batch backup.");
    // The timer has fired, so its handle is dropped; 0 means that none is running.
    ctx.timers.batchBackup = 0;
    // With the partner away nothing is started, and this callback does not arm the timer again.
    if (TNQ_IsAvailable(ctx.peers.partner)) TNQ_StartBatchBackup(ctx);
    return TNQ_OK;
}

// ---- The route managers ----

void TNQ_CreateRm4ApplyServiceTimer(TNQ_LOCAL_S& ctx) {
    // Success is not logged. No text is given for a lack of memory either, so that case would be
    // reported with the general failure text.
    Report(TNQ_StartOnceTimer(ctx.timers.rm4ApplyService, TimerType::Rm4ApplyService, kApplyServiceMs, ctx),
           {.alreadyRunning = "Rm4 apply service timer still exists, no need create!\r\n",
            .failed = "Fail to create RM4 apply service timer\r\n"},
           ctx);
}

// RM6 has a handle of its own, so its timer can run at the same time as RM4's.
void TNQ_CreateRm6ApplyServiceTimer(TNQ_LOCAL_S& ctx) {
    Report(TNQ_StartOnceTimer(ctx.timers.rm6ApplyService, TimerType::Rm6ApplyService, kApplyServiceMs, ctx),
           {.alreadyRunning = "Rm6 apply service timer still exists, no need create!\r\n",
            .failed = "Fail to create RM6 apply service timer\r\n"},
           ctx);
}

// ---- A forwarding agent's fast delete ----

void TNQ_CreateFesFastDelTimer(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // The timer carries the agent's pid, not a pointer to its record. The callback looks the
    // record up again, so an agent removed in the meantime is simply not found.
    Report(TNQ_StartOnceTimer(fes.fastDelTimer, TimerType::FesFastDel, kFastDelMs, {fes.pid}, ctx),
           {.started = "[FesFastDel]Create fes quick del timer.",
            .alreadyRunning = "[FesFastDel]FES fast del timer still exists, no need create!\r\n",
            .noMemory = "[FesFastDel]Malloc memory for FES fast del timer param fail.\r\n",
            .failed = "[FesFastDel]Fail to create FES fast del timer\r\n"},
           ctx);
}

void TNQ_DelFesFastDelTimer(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (fes.fastDelTimer != 0) TNQ_INFO(ctx, "[FesFastDel]Delete fes fast del timer.\r\n");
    // Called even when the handle is 0; only the log line depends on a timer being there.
    TNQ_DeleteTimer(fes.fastDelTimer, ctx);
}

Result TNQ_ProcFesFastDelTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(parameter.id, ctx);
    if (!fes) {
        TNQ_ERROR(ctx, "[FesFastDel]Fail to get fes info\r\n");
        return TNQ_ERR;
    }
    // Only the state changes here. If the agent goes away later, TNQ_ProcFesCompStatus no longer
    // finds Running and leaves TimedOut in place.
    fes->ucFastDelState = FastDelState::TimedOut;
    fes->fastDelTimer = 0;
    TNQ_INFO(ctx, "[FesFastDel]Proc fes quick del timer.");
    return TNQ_OK;
}

// ---- The delayed download of a switch to the bypass ----

void TNQ_CreateFRRDelayDownLoadTimer(TNQ_OUT_SEGMENT_CB_S& outSegment, TNQ_LOCAL_S& ctx) {
    // The handle and the flag both live in the segment's frr part, so without it there is nothing
    // to delay.
    if (!TNQ_EXPECT(outSegment.frr)) return;
    TNQ_INFO(ctx, "Start create FRR delay timer.");
    const TimerStart outcome = TNQ_StartOnceTimer(outSegment.frr->delayTimer, TimerType::FrrDelayDownload,
                                                  ctx.config.uiFrrSwitchDelayTime, {outSegment.OutSegIndex}, ctx);
    // Only a fresh start sets the flag and sends a backup. If the timer is already running, or
    // could not be started, the flag stays as it was, so no download is held back for a timer that
    // never fires.
    if (outcome == TimerStart::Started) {
        outSegment.frr->IsNeedDelayDownLoad = true;
        // Sent after the flag is set, so that the backup is made from the segment with the delay
        // already marked.
        if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, nullptr, &outSegment, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    }
    Report(outcome,
           {.started = "Create FRR delay timer success.",
            .alreadyRunning = "The FRR delay timer is already exists, no need create.",
            .noMemory = "Malloc memory for FRR delay timer param fail.",
            .failed = "Fail to create FRR delay timer."},
           ctx);
}

void TNQ_DelFRRDelayDownLoadTimer(TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start delete FRR delay timer.");
    if (frr.delayTimer == 0) {
        TNQ_INFO(ctx, "When delete FRR delay timer, the timer is not exist.");
        return;
    }
    // Only the timer goes; IsNeedDelayDownLoad is not changed here.
    TNQ_DeleteTimer(frr.delayTimer, ctx);
    TNQ_INFO(ctx, "Delete FRR delay timer success.");
}

// ---- The forwarding tables count as complete in the end, whatever the clients do ----

void TNQ_CreateFesTableStateTimer(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    // Each agent has its own timer, found again through its pid as with the fast delete.
    Report(TNQ_StartOnceTimer(fes.tableStateTimer, TimerType::FesTableState, kTableStateMs, {fes.pid}, ctx),
           {.started = "Create fes table state timer success.",
            .alreadyRunning = "FES table state timer already exists, no need create!",
            .noMemory = "Malloc memory for FES table state timer param fail.",
            .failed = "Fail to create FES table state timer."},
           ctx);
}

void TNQ_DelFesTableStateTimer(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (fes.tableStateTimer != 0) TNQ_INFO(ctx, "Delete fes table state timer.");
    TNQ_DeleteTimer(fes.tableStateTimer, ctx);
}

Result TNQ_ProcFesTableStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(parameter.id, ctx);
    if (!fes) {
        TNQ_ERROR(ctx, "Fail to get fes info.");
        return TNQ_ERR;
    }
    fes->tableStateTimer = 0;
    TNQ_INFO(ctx, "Proc fes table state timer.");
    // The table state is shared by all agents, so the first of their timers to expire completes it
    // for everyone. The begin message below still goes only to the agent whose timer it was, and
    // must follow the change of state that it announces.
    ctx.fes.FesTableState = fesi::kTableComplete;
    TNQ_INFO(ctx, "set FES table state to COMPLETE.");
    TNQ_INFO(ctx, "Send batch update table state beign message to fes.");
    TNQ_BeginSubscribedTableStates(*fes, ctx);
    return TNQ_OK;
}

// There is one such timer for the whole component, so it carries no id and its callback needs no
// lookup.
void TNQ_CreateProducersCompStateTimer(TNQ_LOCAL_S& ctx) {
    Report(TNQ_StartOnceTimer(ctx.timers.producersCompState, TimerType::ProducersCompState, kProducersStateMs, ctx),
           {.started = "Create Producers comp state timer success.",
            .alreadyRunning = "producers Comp state timer already exists, no need create!",
            .failed = "Fail to create Producers Comp state timer."},
           ctx);
}

// With TEM there, the end of its smoothing completes the tables instead.
Result TNQ_ProcProducersCompStateTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    // Cleared before the test for TEM, so the handle is free for a new start whichever way the
    // callback ends.
    ctx.timers.producersCompState = 0;
    TNQ_INFO(ctx, "Proc Producers Comp state timer.");
    if (TNQ_IsAvailable(ctx.peers.tem)) return TNQ_OK;

    TNQ_INFO(ctx, "producers comp state is UNAVAILABLE.");
    ctx.fes.FesTableState = fesi::kTableComplete;
    // Takes out just these two flags and keeps the others. With TEM absent, no end of its
    // smoothing can be expected to clear them.
    ctx.ha.DateSmoothState &= ~(TNQ_SMOOTH_AFTER_SWITCHOVER | TNQ_SMOOTH_WITH_TEM);
    TNQ_SendTableStateBatchUpdateBeginToFES(ctx);
    // Comes last, when the tables count as complete and the two flags are gone, so ZOBAN's
    // smoothing resumes on the new state.
    TNQ_ResumeZobanSmoothing(ctx);
    return TNQ_OK;
}
