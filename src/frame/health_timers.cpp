// Timers that turn a lasting condition into a health record, and the half-hourly statistics log.
#include "frame/health_timers.h"

#include "frame/alarm.h"
#include "frame/event_log.h"
#include "frame/health.h"
#include "frame/peers.h"
#include "frame/timers.h"
#include "tnq/log.h"
#include "zok/dru.h"
#include "zok/qwixt.h"

namespace {

// The handler's text says 20s in words, so this value and that text have to change together. The
// same goes for the 10 minutes and 6 minutes of the next two constants.
constexpr uint32_t kFlowCtrlLogMs = 20'000;
constexpr uint32_t kFlowCtrlSamplingMs = 600'000;
// Counted in seconds, unlike its neighbours, because uiFlowCtrlTotalTime is summed from
// TNQ_FlowCtrlSeconds.
constexpr uint32_t kFlowCtrlLimitSeconds = 360;
constexpr uint32_t kHealthLogMs = 600'000;
constexpr uint32_t kBatchBackupLimitMs = 3'600'000;
constexpr uint32_t kLogStatisticMs = 1'800'000;

constexpr uint32_t kFailedSendsLogId = 0x9731001;
constexpr uint32_t kFlowControlLogId = 0x9731002;

struct FlowCtrlSubject {
    const char* name;
    HealthCode code;
};

// Takes the raw number because a timer parameter carries the kind as uint32_t. The two log kinds
// lead to the Occur codes and the two sampling kinds to the Total codes, so the kind given at the
// start must fit the timer: 1 gives BFD with FlowCtrlBfdOccur, 3 gives BFD with FlowCtrlBfdTotal.
FlowCtrlSubject TNQ_GetTavuHealthFlowCtrlComponetStrName(uint32_t kind, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get Flow Ctrl Componet Str Name And Error Code : Componet Type[%u]", kind);
    switch (static_cast<FlowCtrlKind>(kind)) {
        case FlowCtrlKind::FesLog: return {"FES", HealthCode::FlowCtrlFesOccur};
        case FlowCtrlKind::BfdLog: return {"BFD", HealthCode::FlowCtrlBfdOccur};
        case FlowCtrlKind::FesSampling: return {"FES", HealthCode::FlowCtrlFesTotal};
        case FlowCtrlKind::BfdSampling: return {"BFD", HealthCode::FlowCtrlBfdTotal};
    }
    // Reached for a number outside the enum, such as 4. The switch has no default, so the record
    // is still written, under the unknown code.
    return {"UNKNOWN_COMPONET", HealthCode::UnknownComponent};
}

// Counts only Started as success. An AlreadyRunning outcome would be reported as a fault too,
// which is why both callers first check that the slot is 0. The pid and the kind travel in the
// timer parameter, and the handlers look the peer up again by that pid.
bool StartFlowCtrlTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, FlowCtrlKind kind, uint32_t pid,
                        TNQ_LOCAL_S& ctx) {
    if (TNQ_StartOnceTimer(slot, type, ms, {.id = pid, .kind = Raw(kind)}, ctx) == TimerStart::Started) return true;
    TNQ_REPORT_FAULT();
    TNQ_ERROR(ctx, "Start Tavu Health Flow Ctrl Log Timer : Create Timer Failed");
    return false;
}

// A count is written once for each change.
void TNQ_WriteMmgrInfoLog(const TNQ_COMP_INFO_S& peer, const TNQ_LOCAL_S& ctx) {
    if (!peer.channel) return;
    const QWIXT_INSTANCE_INFO_S info = QWIXT_GetInstanceInfo(peer.channel);
    // Compares with != rather than >, so a counter that has dropped to a lower non-zero value is
    // logged too. With 5 already logged, a count of 5 writes nothing and 7 writes the new total 7,
    // not the increase of 2.
    const bool newFailures = info.failedSends != 0 && info.failedSends != info.loggedFailedSends;
    const bool newFlowControls = info.flowControls != 0 && info.flowControls != info.loggedFlowControls;
    const uint32_t cid = ctx.self.TnqCid;
    const char* name = TNQ_GetCompTypeString(peer.type);

    if (newFailures) {
        DRU_DiagLog(cid, kFailedSendsLogId, "%s%s%s%x%s%x%u", "TNQ", name, "TNQ", cid, name, peer.pid,
                    info.failedSends);
    }
    if (newFlowControls) {
        // Shows whether the channel is under flow control at this moment, next to the total of
        // past spells. A value other than 0 or 1 is printed as NONE.
        const char* now = info.flowControl == 1 ? "YES" : info.flowControl == 0 ? "NO" : "NONE";
        DRU_DiagLog(cid, kFlowControlLogId, "%s%s%x%s%x%s%u", "TNQ", "TNQ", cid, name, peer.pid, now,
                    info.flowControls);
    }
    if (newFailures || newFlowControls) {
        // Both counts go back together even if one alone was written. The other is then either
        // equal to its logged value or zero, so no unlogged change is lost.
        QWIXT_SetLastSndmsgFailAndFlowCtrlInfo(peer.channel, info.failedSends, info.flowControls);
    }
}

void TNQ_LogStatisticSingleEntry(const TNQ_LOCAL_S& ctx) {
    const PeerState& peers = ctx.peers;
    // Pointers, so that the peers are not copied into the array.
    const TNQ_COMP_INFO_S* const fixed[] = {&peers.partner, &peers.tem,  &peers.resm, &peers.zoban,
                                            &peers.gfd,     &peers.tnlm, &peers.ifm};
    for (const TNQ_COMP_INFO_S* peer : fixed) TNQ_WriteMmgrInfoLog(*peer, ctx);
}

void TNQ_LogStatisticMultiEntry(const TNQ_LOCAL_S& ctx) {
    for (const auto& rsvp : ctx.peers.rsvp) TNQ_WriteMmgrInfoLog(rsvp, ctx);
    for (const auto& fes : ctx.peers.fes) TNQ_WriteMmgrInfoLog(fes, ctx);
    for (const auto& sla : ctx.peers.sla) TNQ_WriteMmgrInfoLog(sla, ctx);
    for (const auto& fei : ctx.peers.fei) TNQ_WriteMmgrInfoLog(fei, ctx);
    for (const auto& arp : ctx.peers.arp) TNQ_WriteMmgrInfoLog(arp, ctx);
}

}  // namespace

// ---- One long spell of flow control ----

void TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind kind, uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(pid, ctx);
    if (!peer) return;
    // A running timer keeps its deadline. Restarting it here would push the 20 seconds out with
    // each repeated call.
    if (peer->flowCtrlLogTimer != 0) {
        TNQ_INFO(ctx, "Start Tavu Health Flow Ctrl Log Timer : The Timer Is Not NULL");
        return;
    }
    TNQ_INFO(ctx, "Start Tavu Health Flow Ctrl Log Timer : Timer Type[%u] Componet Type[%u] PID[0x%x]",
             Raw(TimerType::FlowCtrlLog), Raw(kind), pid);
    StartFlowCtrlTimer(peer->flowCtrlLogTimer, TimerType::FlowCtrlLog, kFlowCtrlLogMs, kind, pid, ctx);
}

// The kind serves the trace only; the timer is found through the pid. The sampling timer is left
// running, since it has to add up several spells.
void TNQ_StopTavuHealthFlowCtrlLogTimer(FlowCtrlKind kind, uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Stop Tavu Health Flow Ctrl Log Timer : Componet Type[%u] PID[0x%x]", Raw(kind), pid);
    TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(pid, ctx);
    if (!peer || peer->flowCtrlLogTimer == 0) {
        TNQ_INFO(ctx, "Start Tavu Health Flow Ctrl Log Timer : The Timer Is NULL");
        return;
    }
    // A spell that ends after 12 seconds, say, loses its timer here and so leaves no health
    // record.
    TNQ_DeleteTimer(peer->flowCtrlLogTimer, ctx);
}

Result TNQ_ProcTavuHealthFlowCtrlLogTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Tavu Health Flow Ctrl Log Timer : Componet Type[%u] PID[0x%x]", parameter.kind, parameter.id);
    // The one-shot timer has fired, so its slot must be emptied or the next start would take it
    // for running. If the peer is gone the record is still written, because the name and pid come
    // from the parameter.
    if (TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(parameter.id, ctx)) peer->flowCtrlLogTimer = 0;
    const auto [name, code] = TNQ_GetTavuHealthFlowCtrlComponetStrName(parameter.kind, ctx);
    HealthText text;
    text.Append("Flow control between the TNQ and %s(0X%X) components took more than 20s at one time.", name,
                parameter.id);
    TNQ_StoreTavuHealthErrorInfo(code, text, ctx);
    return TNQ_OK;
}

// ---- Many short ones ----

void TNQ_StartTavuHealthFCSTimer(FlowCtrlKind kind, uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(pid, ctx);
    if (!peer) return;
    // A later spell joins the window already open instead of opening its own.
    if (peer->flowCtrlSampleTimer != 0) {
        TNQ_INFO(ctx, "Start Tavu Health Flow Ctrl sampling Timer : The Timer Is Not NULL");
        return;
    }
    TNQ_INFO(ctx, "Start Tavu Health Flow Ctrl sampling Timer : Timer Type[%u] Componet Type[%u] PID[0x%x]",
             Raw(TimerType::FlowCtrlSampling), Raw(kind), pid);
    if (StartFlowCtrlTimer(peer->flowCtrlSampleTimer, TimerType::FlowCtrlSampling, kFlowCtrlSamplingMs, kind, pid,
                           ctx)) {
        // Cleared only when a new window has really begun; the sum of a running one must survive.
        peer->uiFlowCtrlTotalTime = 0;
    }
}

Result TNQ_ProcTavuHealthFCSTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Tavu Health Flow Ctrl sampling Timer : Componet Type[%u] PID[0x%x]", parameter.kind,
             parameter.id);
    TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(parameter.id, ctx);
    // Without the peer there is no total to judge, so this handler gives up where the log timer's
    // handler goes on.
    if (!peer) return TNQ_ERR;
    peer->flowCtrlSampleTimer = 0;

    // A spell still open when the window closes is added here. With 200 seconds summed, a begin
    // time of 1000 and a clock of 1170, the total becomes 370 and passes the limit of 360.
    if (peer->ucFlowCtrlState == FlowCtrlState::On && peer->uiFlowCtrlBeginTime != 0) {
        peer->uiFlowCtrlTotalTime += TNQ_FlowCtrlSeconds() - peer->uiFlowCtrlBeginTime;
    }
    if (peer->uiFlowCtrlTotalTime >= kFlowCtrlLimitSeconds) {
        const auto [name, code] = TNQ_GetTavuHealthFlowCtrlComponetStrName(parameter.kind, ctx);
        HealthText text;
        text.Append(
            "Flow control between the TNQ and %s(0X%X) components took more than 6 minutes within an interval of 10 minutes.",
            name, parameter.id);
        TNQ_StoreTavuHealthErrorInfo(code, text, ctx);
    }
    // Zero stands for no begin time, so the seconds just added cannot be counted again at the next
    // expiry.
    peer->uiFlowCtrlBeginTime = 0;
    peer->uiFlowCtrlTotalTime = 0;
    return TNQ_OK;
}

// ---- Repeats of a health exception ----

void TNQ_StartTavuHealthLogTimer(HealthCode code, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start Tavu Health Timer : Error Code[%u]", Raw(code));
    if (!TNQ_IsNeedSplitSuppressedNum(code)) return;
    HealthNode* node = ctx.diag.health.Find(code);
    if (!TNQ_EXPECT(node)) return;

    // The code is the timer's id, by which the handler finds the node again. The handle lives in
    // the node, which gives each code its own ten minutes.
    const TimerStart outcome = TNQ_StartOnceTimer(node->logTimer, TimerType::HealthLog, kHealthLogMs, {Raw(code)}, ctx);
    // A normal outcome, unlike the failures below: the exception came back while its ten minutes
    // were still running.
    if (outcome == TimerStart::AlreadyRunning) {
        TNQ_INFO(ctx, "Start Tavu Health Timer : The Timer Is Not NULL");
    } else if (outcome != TimerStart::Started) {
        TNQ_REPORT_FAULT();
        TNQ_ERROR(ctx, "Start Tavu Health Timer : Create Tavu Health Timer Failed");
    }
}

void TNQ_StopTavuHealthLogTimer(HealthCode code, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Stop Tavu Health Timer : Error Code[%u]", Raw(code));
    HealthNode* node = ctx.diag.health.Find(code);
    if (!TNQ_EXPECT(node)) return;
    if (node->logTimer == 0) TNQ_INFO(ctx, "Start Tavu Health Timer : The Timer Is NULL");
    TNQ_DeleteTimer(node->logTimer, ctx);
}

Result TNQ_ProcTavuHealthLogTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Tavu Health Timer : Timer Type [%u]", Raw(TimerType::HealthLog));
    const auto code = static_cast<HealthCode>(parameter.id);
    HealthNode* node = ctx.diag.health.Find(code);
    if (!node) {
        TNQ_ERROR(ctx, "Proc Tavu Health Timer : The Tree Node Is NULL Key[%u]", parameter.id);
        return TNQ_ERR;
    }
    // Emptied before the text is formed, so that a new period can be started for this code.
    node->logTimer = 0;
    const HealthText text = TNQ_GetLastTavuHealthExceptionInfo(*node, ctx);
    // The helper answers in the negative: true means that the code gets no log line. The text
    // above is formed in either case.
    if (!TNQ_IsNotTavuTimerNeedRecordLog(code)) {
        DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_HEALTH, "%s%s", TNQ_GetTavuHealthErrorStr(code), text.c_str());
    }
    return TNQ_OK;
}

// ---- A batch backup that does not end ----

void TNQ_CreateTavuBatchBackupTimer(TNQ_LOCAL_S& ctx) {
    switch (TNQ_StartOnceTimer(ctx.timers.healthBatchBackup, TimerType::HealthBatchBackup, kBatchBackupLimitMs, ctx)) {
        case TimerStart::Started:
            // Only a newly started timer clears the stages. A second call during the same backup
            // keeps them, and the hour still counts from the first call.
            ctx.ha.batchStage = {};
            TNQ_INFO(ctx, "Create tavu batch backup timer success.");
            break;
        case TimerStart::AlreadyRunning:
            TNQ_INFO(ctx, "Tavu batch backup timer already exists, no need create.");
            break;
        default: TNQ_ERROR(ctx, "Fail to create tavu batch backup timer.");
    }
}

Result TNQ_ProcTavuBatchBackupTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc tavu batch backup timer.");
    // The slot is freed first, so the next batch backup can start its own hour.
    ctx.timers.healthBatchBackup = 0;
    TNQ_StoreTavuHealthErrorInfo(HealthCode::BatchBackupTooLong, TNQ_FormTavuHealthErrorBatchBackupFail(ctx), ctx);
    return TNQ_OK;
}

// ---- Statistics ----

void TNQ_StartLogStatisticTimer(TNQ_LOCAL_S& ctx) {
    // This timer is periodic, so its handler leaves the slot alone and one start is enough. A
    // second start is therefore logged as an error.
    switch (TNQ_StartPeriodTimer(ctx.timers.logStatistic, TimerType::LogStatistic, kLogStatisticMs, ctx)) {
        case TimerStart::Started: break;
        case TimerStart::AlreadyRunning: TNQ_ERROR(ctx, "Log statistic timer still exists, pls check!\r\n"); break;
        default: TNQ_ERROR(ctx, "Create LogStatisticTimer Failed!\r\n");
    }
}

Result TNQ_ProcLogStatisticTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    // Incremented before the test, so runs 2, 4 and 6 are the full hours. It also advances while
    // this side is not master, which keeps the hourly rhythm after a change of role.
    const bool fullHour = ++ctx.timers.logStatisticRuns % 2 == 0;
    TNQ_LogStatisticSingleEntry(ctx);
    TNQ_LogStatisticMultiEntry(ctx);
    // The peers' counts above are written each half hour in either role; these larger logs appear
    // hourly and from the master alone.
    if (fullHour && TNQ_IsMaster(ctx)) {
        TNQ_WriteAllCompCommunInfoLog(ctx);
        TNQ_WriteStatisticInfoLog(ctx);
        TNQ_RecordHistoryAlarmInLog(ctx);
    }
    return TNQ_OK;
}
