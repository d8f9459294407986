// Raised alarms and their history. An alarm is sent when it is raised and again in every pass of the
// send timer, so the alarm service catches up if it missed one or has restarted. The history counts
// a raise only once a pass has sent it: an alarm that is cleared within the second leaves no trace.
#include "frame/alarm.h"

#include "frame/timers.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/walk.h"
#include "zok/dru.h"
#include "zok/fm.h"

namespace {

constexpr uint32_t kSendTickMs = 1000;
constexpr uint32_t kAlarmsPerTick = 11;
constexpr uint64_t kTicksBetweenPasses = 900 * 1000 * KEW_TICKS_PER_MS;
constexpr uint32_t kDiagAlarmHistory = 0x9731005;

// The static LSP manager's alarms, from id 1 on.
// clang-format off
constexpr std::array kStaticAlarmNames = {
    "RING_APS_LOST_E",     "RING_APS_LOST_W",
    "RING_APS_MISMATCH_E", "RING_APS_MISMATCH_W",
    "RING_APS_SWITCH_E",   "RING_APS_SWITCH_W",
    "RING_FAR_SW_FAIL_E",  "RING_FAR_SW_FAIL_W",
    "RING_OAM_BDI_E",      "RING_OAM_BDI_W",
    "RING_OAM_EXCESS_E",   "RING_OAM_EXCESS_W",
    "RING_OAM_LOCV_E",     "RING_OAM_LOCV_W",
    "RING_OAM_MISMATCH_E", "RING_OAM_MISMATCH_W",
    "RING_OAM_MISMERGE_E", "RING_OAM_MISMERGE_W",
    "RING_OAM_RDI_E",      "RING_OAM_RDI_W",
    "RING_OAM_SD_E",       "RING_OAM_SD_W",
    "RING_OAM_SF_E",       "RING_OAM_SF_W",
    "RING_OAM_UNEXPMEG_E", "RING_OAM_UNEXPMEG_W",
    "RING_OAM_UNEXPMEP_E", "RING_OAM_UNEXPMEP_W",
    "RING_OAM_UNEXPPER_E", "RING_OAM_UNEXPPER_W",
    "RING_OAM_UNKNOWN_E",  "RING_OAM_UNKNOWN_W",
    "TP_LOOPBACK", "LABEL_FAIL", "BW_FAIL", "RING_LABEL_FAIL", "RING_BW_FAIL", "STATICCRLSP_DOWN",
};
// clang-format on

struct LspCountAlarmInfo {
    uint8_t resourceType;
    uint32_t count;
};

uint32_t TNQ_GetAlarmSeverity(uint32_t alarmId, TNQ_LOCAL_S& ctx) {
    if (alarmId == TNQ_ALARM_LSP_TOTAL_COUNT_EXCEED) return FM_SEVERITY_MAJOR;
    TNQ_ERROR(ctx, "Unknown alarm id %u:", alarmId);
    return FM_SEVERITY_UNKNOWN;
}

LspCountAlarmInfo TNQ_GetLspCountAlarmInfo(uint8_t resourceType, TNQ_LOCAL_S& ctx) {
    if (resourceType == TNQ_ALARM_RESOURCE_EGRESS_LSP) return {resourceType, ctx.lsps.p2pEgressLspCount};
    TNQ_ERROR(ctx, "Unknown res type %u:", resourceType);
    return {};
}

Result TNQ_SendAlarm(FM_STATE_E state, AlarmNode& alarm, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "It's Backup board, return.");
        return TNQ_OK;
    }
    const LspCountAlarmInfo info = TNQ_GetLspCountAlarmInfo(alarm.key.resourceType, ctx);
    alarm.sent = FM_Alarm(ctx.self.TnqCid, state, alarm.clearType, alarm.severity, alarm.time,
                          TNQ_ALARM_LSP_TOTAL_COUNT_EXCEED, "%u%u", info.resourceType, info.count) == ZOK_OK;
    return alarm.sent ? TNQ_OK : TNQ_ERR_FAILED;
}

void Resend(AlarmNode& alarm, TNQ_LOCAL_S& ctx) {
    if (TNQ_SendAlarm(FM_ALARM_RAISE, alarm, ctx) != TNQ_OK) {
        return TNQ_ERROR(ctx, "Send alarm fail.(AlarmId = %u, ResType = %u)", alarm.key.alarmId,
                         alarm.key.resourceType);
    }
    TNQ_ProcHistoryAlarmCount(alarm.key.alarmId, alarm.historyCounted, AlarmHistoryEvent::Raised, ctx);
}

HistoryAlarm* TNQ_AddAlarmNodeInHistoryAlarmTree(uint32_t alarmId, TNQ_LOCAL_S& ctx) {
    auto* history = TNQ_New<HistoryAlarm>(MemClass::OutSegment, ctx);
    if (!history) {
        TNQ_ERROR(ctx, "Malloc alarm node fail");
        return nullptr;
    }
    history->alarmId = alarmId;
    ctx.diag.alarms.history.Insert(*history);
    return history;
}

}  // namespace

void TNQ_AddAlarm(const AlarmKey& key, TNQ_LOCAL_S& ctx) {
    if (ctx.diag.alarms.raised.Find(key)) {
        return TNQ_INFO(ctx, "Find same alarmmode, alarmid %u, ResType %u", key.alarmId, key.resourceType);
    }
    auto* alarm = TNQ_New<AlarmNode>(MemClass::OutSegment, ctx);
    if (!alarm) return TNQ_ERROR(ctx, "Malloc alarm node fail");
    *alarm = {.key = key, .severity = TNQ_GetAlarmSeverity(key.alarmId, ctx), .clearType = FM_CLEAR_TYPE_NONE};
    ZOK_GMT_SystimeGet(alarm->time);
    ctx.diag.alarms.raised.Insert(*alarm);

    if (TNQ_SendAlarm(FM_ALARM_RAISE, *alarm, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Send alarm fail.(alarmid %u, ResType %u)", key.alarmId, key.resourceType);
    }
    if (TNQ_IsMaster(ctx)) TNQ_CreateAlarmTimer(ctx);
}

void TNQ_RecoverDelAlarm(const AlarmKey& key, TNQ_LOCAL_S& ctx) {
    AlarmState& alarms = ctx.diag.alarms;
    AlarmNode* alarm = alarms.raised.Find(key);
    if (!alarm) {
        return TNQ_INFO(ctx, "Failed to find alarm node when recover(alarmid = %u, restype = %u)", key.alarmId,
                        key.resourceType);
    }
    ZOK_GMT_SystimeGet(alarm->time);
    alarm->clearType = FM_CLEAR_TYPE_NORMAL;
    if (TNQ_SendAlarm(FM_ALARM_CLEAR, *alarm, ctx) == TNQ_OK) {
        TNQ_ProcHistoryAlarmCount(key.alarmId, alarm->historyCounted, AlarmHistoryEvent::Cleared, ctx);
    } else {
        TNQ_ERROR(ctx, "Send alarm fail.(AlarmId = %d)", static_cast<int>(key.alarmId));
    }
    alarms.raised.Erase(*alarm);
    TNQ_Delete(alarm);
    if (alarms.raised.Empty()) TNQ_DeleteTimer(alarms.sendTimer, ctx);
}

void TNQ_CreateAlarmTimer(TNQ_LOCAL_S& ctx) {
    AlarmState& alarms = ctx.diag.alarms;
    switch (TNQ_StartPeriodTimer(alarms.sendTimer, TimerType::SendAlarm, kSendTickMs, ctx)) {
        case TimerStart::Started:
            alarms.resumeAt.reset();
            alarms.passStartTick.reset();
            return;
        case TimerStart::AlreadyRunning: return;
        case TimerStart::NoMemory: return TNQ_ERROR(ctx, "Malloc memory for alarm send timer param fail.\r\n");
        case TimerStart::Failed: return TNQ_ERROR(ctx, "Start alarm send timer failed.");
    }
}

Result TNQ_ProcSendAlarmTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    AlarmState& alarms = ctx.diag.alarms;
    if (!alarms.resumeAt) {
        const uint64_t now = KEW_GetCpuTick();
        if (alarms.passStartTick && now - *alarms.passStartTick < kTicksBetweenPasses) return TNQ_OK;
        if (alarms.raised.Empty()) {
            TNQ_DeleteTimer(alarms.sendTimer, ctx);
            return TNQ_OK;
        }
        alarms.resumeAt = AlarmKey{};
        alarms.passStartTick = now;
    }
    uint32_t quota = kAlarmsPerTick;
    if (TNQ_WalkSlice(alarms.raised, *alarms.resumeAt, quota, [&](AlarmNode& alarm) { Resend(alarm, ctx); }))
        alarms.resumeAt.reset();
    return TNQ_OK;
}

void TNQ_DestroyAlarms(TNQ_LOCAL_S& ctx) {
    while (AlarmNode* alarm = ctx.diag.alarms.raised.PopFirst()) TNQ_Delete(alarm);
    TNQ_DeleteTimer(ctx.diag.alarms.sendTimer, ctx);
}

void TNQ_ProcHistoryAlarmCount(uint32_t alarmId, bool& counted, AlarmHistoryEvent event, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    if (event == AlarmHistoryEvent::Raised && counted) return;
    if (event == AlarmHistoryEvent::Cleared && !counted) return;

    HistoryAlarm* history = ctx.diag.alarms.history.Find(alarmId);
    if (!history) history = TNQ_AddAlarmNodeInHistoryAlarmTree(alarmId, ctx);
    if (!history) return;
    if (event == AlarmHistoryEvent::Raised) {
        ++history->raised;
        ++history->current;
        counted = true;
    } else if (event == AlarmHistoryEvent::Cleared) {
        ++history->cleared;
        --history->current;
    }
}

void TNQ_RecordHistoryAlarmInLog(TNQ_LOCAL_S& ctx) {
    for (const HistoryAlarm& history : ctx.diag.alarms.history) {
        DRU_DiagLog(ctx.self.TnqCid, kDiagAlarmHistory, "%s%d%d%d", TNQ_GetAlarmNameByAlarmId(history.alarmId),
                    static_cast<int>(history.raised), static_cast<int>(history.cleared),
                    static_cast<int>(history.current));
    }
}

void TNQ_HistoryAlarmDestroy(TNQ_LOCAL_S& ctx) {
    while (HistoryAlarm* history = ctx.diag.alarms.history.PopFirst()) TNQ_Delete(history);
}

const char* TNQ_GetAlarmNameByAlarmId(uint32_t alarmId) {
    if (alarmId == TNQ_ALARM_LSP_TOTAL_COUNT_EXCEED) return "LSPTOTALCOUNTEXCEED";
    return alarmId >= 1 && alarmId <= kStaticAlarmNames.size() ? kStaticAlarmNames[alarmId - 1] : "-";
}
