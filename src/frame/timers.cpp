// Every delay of the component runs on one instance of the platform's timer service, and comes back
// through one callback that dispatches by type.
#include "frame/timers.h"

#include "channels/route.h"
#include "config/action.h"
#include "display/track_source.h"
#include "frame/alarm.h"
#include "frame/debug.h"
#include "frame/event_log.h"
#include "frame/flow_release.h"
#include "frame/health_timers.h"
#include "frame/patch.h"
#include "frame/peer_timers.h"
#include "frame/verification.h"
#include "kot/kot.h"
#include "liveness/bfd.h"
#include "selfping/self_ping.h"
#include "selfping/socket.h"
#include "slspm/alarm.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/aging_log.h"
#include "store/out_segment.h"
#include "store/srte.h"
#include "tnlc/group.h"
#include "tnq/memory.h"
#include "zok/pm.h"
#include "zok/qwixt.h"

namespace {

constexpr HOZUN_INSTANCE_PARA_S kInstanceHints{.wheels = 1, .slots = 3600, .granularityMs = 500};

struct TimerProc {
    Result (*own)(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&);
    HOZUN_CALLBACK ofChannel;  // the message manager's timers have parameters of its own
};

constexpr auto g_TnqTimerProcTable = [] {
    using enum TimerType;
    constexpr std::pair<TimerType, decltype(TimerProc::own)> kOwn[] = {
        {Verify, TNQ_ProcVerifyTimerCallBack},
        {BatchBackup, TNQ_ProcBatchBackupCallBack},
        {EventLogRestrain, TNQ_ProcEventLogRestrainTmr},
        {FlowRelease, TNQ_TrigAndFlowReleaseCallBack},
        {BiSlspWalk, TNQ_SLSPM_ProcBiSlspTimer},
        {TnlmDelay, TNQ_ProcTnlmDelayTimer},
        {Rm4ApplyService, TNQ_ProcRm4ApplyServTimer},
        {StaticCrLspWalk, TNQ_SLSPM_ProcStaticCrLspTimer},
        {SlspmSendAlarm, TNQ_SLSPM_ProcSendAlarmTimer},
        {RingWalk, TNQ_SLSPM_ProcRingTimer},
        {LoopbackAlarm, TNQ_SLSPM_ProcLoopbackAlarmTimer},
        {LogStatistic, TNQ_ProcLogStatisticTimer},
        {SendAlarm, TNQ_ProcSendAlarmTimer},
        {PatchOnce, TNQ_ProcLmtPatchOnceTimer},
        {PatchPeriod, TNQ_ProcLmtPatchPeriodTimer},
        {KotOpenDb, TNQ_COR_KOT_ProcOpenDbTimer},
        {KotReBackup, TNQ_COR_KOT_ProcReBackUpTimer},
        {KotDisplay, TNQ_COR_KOT_ProcDisplayTimer},
        {KotBatchBackup, TNQ_COR_KOT_ProcBatchBackUpTimer},
        {KotTableWaiting, TNQ_COR_KOT_ProcTabelWaitingTimer},
        {KotTableRetry, TNQ_COR_KOT_ProcTabelRetryTimer},
        {KotRecoverMonitor, TNQ_COR_KOT_ProcSoftResetRecoverMonitorTimer},
        {WaitBfdState, TNQ_ProcWaitBfdStateTimer},
        {TunnelWaitBfdState, TNQ_ProcTunnelWaitBfdStateTimer},
        {FesFastDel, TNQ_ProcFesFastDelTimer},
        {ObjAgingLog, TNQ_ProcObjAgingLogTimer},
        {PatchResv, TNQ_ProcLmtPatchResvTimer},
        {VerifyDelay, TNQ_ProcVerifyDelayTimer},
        {Rm6ApplyService, TNQ_ProcRm6ApplyServTimer},
        {FrrDelayDownload, TNQ_ProcFRRDelayDownLoadTimer},
        {BindingSidRetry, TNQ_ProcBindingSidLabelRetryTimer},
        {HealthLog, TNQ_ProcTavuHealthLogTimer},
        {FlowCtrlLog, TNQ_ProcTavuHealthFlowCtrlLogTimer},
        {FlowCtrlSampling, TNQ_ProcTavuHealthFCSTimer},
        {StandbyLspBfdDelay, TNQ_StandbyLspBfdDelayTimerProc},
        {PatchLoadState, TNQ_ProcPatchLoadStateTimer},
        {SocketRegister, TNQ_ProcSocketRegisterTimer},
        {SocketCreate, TNQ_ProcSocketCreateTimer},
        {SelfPingWlDelayDel, TNQ_ProcSelfPingWlDelayDelTimer},
        {SelfPingDiscrete, TNQ_ProcSelfPingDiscreteTimer},
        {SelfPingDuration, TNQ_ProcSelfPingDurationTimer},
        {SelfPingSendPkt, TNQ_ProcSelfPingSendPktTimer},
        {AssociatedGroupSwitch, TNQ_ProcAssociGrpTnlSwitchTimer},
        {SelfPingDelayRelease, TNQ_ProcSelfPingDelayReleaseTimer},
        {DelayStopSocket, TNQ_ProcDelayStopSocketTimer},
        {DelayTrackSource, TNQ_ProcDelayTrackSourceTimer},
        {FesTableState, TNQ_ProcFesTableStateTimer},
        {ProducersCompState, TNQ_ProcProducersCompStateTimer},
        {DelayDelRing, TNQ_SLSPM_ProcDelayDelRingTimer},
        {HealthBatchBackup, TNQ_ProcTavuBatchBackupTimer},
        {BfdReplay, TNQ_ProcBfdReplayTimer},
    };

    std::array<TimerProc, TNQ_TIMER_TYPE_COUNT> table{};
    for (const auto& [type, callback] : kOwn) table[Raw(type)].own = callback;
    for (TimerType type : {TemResend, RsvpResend, Resend}) table[Raw(type)].ofChannel = QWIXT_ProcessResendTimer;
    for (TimerType type : {TemNullMsg1, TemNullMsg2, RsvpNullMsg1, RsvpNullMsg2, NullMsg1, NullMsg2}) {
        table[Raw(type)].ofChannel = QWIXT_ProcessNullMsgTimer;
    }
    return table;
}();

MemClass BlockClassOf(TimerType type) {
    switch (type) {
        case TimerType::HealthLog:
        case TimerType::FlowCtrlLog:
        case TimerType::FlowCtrlSampling: return MemClass::Diagnostics;
        default: return MemClass::TimerPara;
    }
}

void FreeBlock(TimerBlock* block, TNQ_LOCAL_S& ctx) {
    if (!block) return;
    ctx.timers.blocks.Erase(*block);
    TNQ_Delete(block);
}

enum class Mode { Once, Periodic };

TimerStart Start(HOZUN_TIMER& slot, Mode mode, TimerType type, uint32_t ms, const TNQ_TIMER_PARA_S* parameter,
                 TNQ_LOCAL_S& ctx) {
    if (slot != 0) return TimerStart::AlreadyRunning;

    TimerBlock* block = nullptr;
    if (parameter) {
        block = TNQ_New<TimerBlock>(BlockClassOf(type), ctx);
        if (!block) return TimerStart::NoMemory;
        block->periodic = mode == Mode::Periodic;
        block->parameter = *parameter;
        ctx.timers.blocks.PushBack(*block);
    }

    const auto create = mode == Mode::Once ? HOZUN_CreateOnceTimer : HOZUN_CreatePeriodTimer;
    slot = create(ctx.timers.instance, ms, Raw(type), block, HOZUN_MODE_MESSAGE);
    if (slot != 0) return TimerStart::Started;
    FreeBlock(block, ctx);
    return TimerStart::Failed;
}

}  // namespace

TimerStart TNQ_StartOnceTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, TNQ_LOCAL_S& ctx) {
    return Start(slot, Mode::Once, type, ms, nullptr, ctx);
}

TimerStart TNQ_StartOnceTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, const TNQ_TIMER_PARA_S& parameter,
                              TNQ_LOCAL_S& ctx) {
    return Start(slot, Mode::Once, type, ms, &parameter, ctx);
}

TimerStart TNQ_StartPeriodTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, TNQ_LOCAL_S& ctx) {
    return Start(slot, Mode::Periodic, type, ms, nullptr, ctx);
}

TimerStart TNQ_StartPeriodTimer(HOZUN_TIMER& slot, TimerType type, uint32_t ms, const TNQ_TIMER_PARA_S& parameter,
                                TNQ_LOCAL_S& ctx) {
    return Start(slot, Mode::Periodic, type, ms, &parameter, ctx);
}

Result TNQ_RefreshTimer(HOZUN_TIMER timer, uint32_t ms, TNQ_LOCAL_S& ctx) {
    return HOZUN_RefreshTimer(ctx.timers.instance, timer, ms);
}

void TNQ_DeleteTimer(HOZUN_TIMER& slot, TNQ_LOCAL_S& ctx) {
    if (slot == 0) return;
    FreeBlock(static_cast<TimerBlock*>(HOZUN_GetTimerParam(ctx.timers.instance, slot)), ctx);
    HOZUN_DeleteTimer(ctx.timers.instance, slot);
    slot = 0;
}

Result TNQ_TimerInit(TNQ_LOCAL_S& ctx) {
    ctx.timers.instance = nullptr;
    ctx.timers.batchBackup = 0;
    ctx.timers.lib = HOZUN_CreateLib(ctx.memory.appHandle, TNQ_TimerCallback);
    if (!ctx.timers.lib) {
        TNQ_LAST_ERROR(ctx, ErrorType::TimerLibrary, "Create timer lib failed.");
        return TNQ_ERR;
    }
    ctx.timers.instance = HOZUN_CreateInstance(ctx.timers.lib, kInstanceHints);
    if (!ctx.timers.instance) {
        TNQ_LAST_ERROR(ctx, ErrorType::TimerInstance, "Create timer instance failed.");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

void TNQ_DestroyTimerLib(HOZUN_LIB& lib, TNQ_LOCAL_S& ctx) {
    if (!lib) return;
    if (ZOK_RESULT result = HOZUN_DeleteLib(lib); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to destroy timer lib. (return code=%d)", result);
        return;
    }
    lib = nullptr;
    ctx.timers.instance = nullptr;
    while (TimerBlock* block = ctx.timers.blocks.First()) FreeBlock(block, ctx);
}

void TNQ_TimerRecvProc(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const auto expiry = Load<HOZUN_TIMER_MSG_S>(message.data);
    if (!Holds<HOZUN_TIMER_MSG_S>(message.data) || expiry.kind != HOZUN_MSG_EXPIRY) {
        TNQ_ERROR(ctx, "Wrong timer type.");
    } else if (expiry.owner != HOZUN_OWNER_PM) {
        HOZUN_LibRcvMsg(ctx.timers.lib, message, 0, &ctx);
    } else if (TNQ_IsMaster(ctx)) {
        PM_RecvTimerMsg(Slice(message.data, offsetof(HOZUN_TIMER_MSG_S, timer)), ctx.peers.performanceLib);
    }
    TNQ_ClearDebugObject(ctx);
}

int32_t TNQ_TimerCallback(HOZUN_TIMER timer, uint32_t type, void* parameter, void* context) {
    if (!TNQ_EXPECT(context)) return TNQ_ERR;
    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);
    TNQ_DEBUG(ctx, DebugLevel::Timer, "Process timer event. type:%u", type);
    if (type >= TNQ_TIMER_TYPE_COUNT) {
        TNQ_ERROR(ctx, "Unkown Timer Type(%u).", type);
        return TNQ_ERR;
    }

    const TimerProc& proc = g_TnqTimerProcTable[type];
    if (proc.ofChannel) return proc.ofChannel(timer, type, parameter, context);
    if (!proc.own) return TNQ_OK;

    // The callback gets a copy, so it may delete or restart its own timer as it likes.
    const auto* block = static_cast<const TimerBlock*>(parameter);
    const TNQ_TIMER_PARA_S key = block ? block->parameter : TNQ_TIMER_PARA_S{};
    if (block && !block->periodic) TNQ_DeleteTimer(timer, ctx);
    return proc.own(key, ctx);
}
