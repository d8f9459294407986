// The steps with which every client's aging ends.
#include "ha/aging.h"

#include "frame/verification.h"
#include "ha/backup_send.h"
#include "store/smoothing.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kObjectsAgedEvent = 0x0906002E;

}  // namespace

void TNQ_LogAgedCount(const char* owner, uint32_t cid, const char* client, uint32_t pid, const char* kind,
                      uint32_t count, const TNQ_LOCAL_S& ctx) {
    if (count == 0) return;
    DRU_EventLog(ctx.self.TnqCid, kObjectsAgedEvent, "%s%s%x%s%x%s%u%s", "TNQ", owner, cid, client, pid, kind, count,
                 "NULL");
}

void TNQ_StartBatchBackupAfterAging(TNQ_LOCAL_S& ctx) {
    if (ctx.ha.HaState == HaState::NewBackup && TNQ_CheckTnqiSmthStatus(ctx) == TNQ_OK) TNQ_StartBatchBackup(ctx);
}

void TNQ_ScheduleVerificationAfterAging(TNQ_LOCAL_S& ctx) {
    if (ctx.config.ucPeriodVerifyEnable == TNQ_SUB_VERIFY_ON) TNQ_StartDelayVerifyTimer(ctx);
}
