// The four timers of a self-ping run. The discrete timer holds the first probe back by half a second to
// a second and a half; its expiry starts the duration timer, TEM's time limit, and the send-packet timer,
// which backs off from 500 ms to 32 s. A probe that comes back ends probing and keeps the node five seconds
// longer for the probes still on their way. Each timer carries the LSP's key and finds the LSP again.
#include "selfping/timers.h"

#include <algorithm>
#include <limits>

#include "frame/timers.h"
#include "selfping/backup.h"
#include "selfping/probes.h"
#include "selfping/self_ping.h"
#include "selfping/white_list.h"
#include "store/lsp_lookup.h"
#include "store/tools.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kNoLimit = 0xFFFF;
constexpr uint32_t kFirstProbeDelay = 500;
constexpr uint32_t kFirstProbeSpread = 1000;
constexpr uint32_t kFirstPeriod = 500;
constexpr uint32_t kReleaseDelay = 5000;
constexpr uint32_t kBackOff[] = {500, 1000, 2000, 4000, 8000, 16000, 32000};

TNQ_TIMER_PARA_S ParameterOf(const TNQ_LSP_CB_S& lsp) {
    TNQ_TIMER_PARA_S parameter{};
    parameter.lsp = lsp.key;
    return parameter;
}

// Seconds as milliseconds, held at the longest period a timer can have.
uint32_t Milliseconds(uint32_t seconds) {
    const uint64_t ms = uint64_t{seconds} * 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(ms, std::numeric_limits<uint32_t>::max()));
}

void ReportIncomplete(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_REPORT_FAULT("Can not find lsp cb or Lsp selfping resources is incomplete");
    TNQ_ERROR(ctx, "Not find lsp cb or Lsp selfping resources is incomplete.");
    TNQ_LogSelfPingLspInfo(key, ctx);
}

TNQ_LSP_CB_S* FindLsp(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(parameter.lsp, ctx);
    if (!lsp) {
        TNQ_REPORT_FAULT("Can not find lsp cb");
        TNQ_ERROR(ctx, "Can not find lsp info.");
    }
    return lsp;
}

// What the start of the duration or send-packet timer gives: one that cannot be started is reported and
// declines the run.
Result ProbingTimerStarted(TimerStart start, const char* failure, TNQ_LOCAL_S& ctx) {
    switch (start) {
        case TimerStart::Started:
        case TimerStart::AlreadyRunning: return TNQ_OK;
        case TimerStart::NoMemory: failure = "Malloc memory for self-ping timer param fail."; break;
        case TimerStart::Failed: break;
    }
    TNQ_REPORT_FAULT("%s", failure);
    TNQ_ERROR(ctx, "%s", failure);
    return TNQ_SELFPING_DECLINED;
}

}  // namespace

uint32_t TNQ_ComputeTimerInterval(uint32_t sendCount, TNQ_LOCAL_S&) {
    const size_t index = sendCount == 0 ? 0 : std::min<size_t>(sendCount - 1, std::size(kBackOff) - 1);
    return kBackOff[index];
}

// ---- Discrete ----

Result TNQ_CreateSelfPingDiscreteTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.selfPingNode)) return TNQ_procSelfPingFailStatus(lsp, ctx);
    TNQ_SELFPING_NODE_S& node = *lsp.selfPingNode;
    const uint32_t ms = kFirstProbeDelay + TNQ_Random(kFirstProbeSpread);
    switch (TNQ_StartOnceTimer(node.discreteTimer, TimerType::SelfPingDiscrete, ms, ParameterOf(lsp), ctx)) {
        case TimerStart::Started:
        case TimerStart::AlreadyRunning: node.releasing = false; return static_cast<Result>(node.discreteTimer);
        case TimerStart::NoMemory:
            TNQ_ERROR(ctx, "Malloc memory for self-ping timer param fail.");
            return TNQ_procSelfPingFailStatus(lsp, ctx);
        case TimerStart::Failed: break;
    }
    TNQ_REPORT_FAULT("Create self-ping discrete timer fail.");
    return TNQ_procSelfPingFailStatus(lsp, ctx);
}

Result TNQ_ProcSelfPingDiscreteTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(parameter.lsp, ctx);
    if (!lsp || !lsp->selfPingNode || !lsp->selfPingInfo) {
        ReportIncomplete(parameter.lsp, ctx);
        if (lsp && lsp->selfPingNode) lsp->selfPingNode->discreteTimer = 0;
        if (lsp) TNQ_procSelfPingFailStatus(*lsp, ctx);
        return TNQ_ERR;
    }
    lsp->selfPingNode->discreteTimer = 0;
    TNQ_SELFPING_INFO_S& info = *lsp->selfPingInfo;
    if (info.duration != kNoLimit && TNQ_CreateSelfPingDurationTimer(*lsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Self-ping:create duration timer fail.");
        TNQ_procSelfPingFailStatus(*lsp, ctx);
        return TNQ_ERR;
    }
    if (TNQ_CreateSelfPingSndPktTimer(*lsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Self-ping:create send packet timer fail.");
        TNQ_procSelfPingFailStatus(*lsp, ctx);
        return TNQ_ERR;
    }
    ZOK_GMT_SystimeGet(info.startTime);
    if (TNQ_SelfPingSendPacket(*lsp, ctx) != TNQ_OK) TNQ_ERROR(ctx, "Send self-ping packet fail, continue.");
    // A first probe that could not go counts all the same, so the back-off goes on as if it had.
    ++info.sendCount;
    return TNQ_OK;
}

// ---- Duration ----

Result TNQ_CreateSelfPingDurationTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.selfPingNode && lsp.selfPingInfo)) return TNQ_SELFPING_DECLINED;
    TNQ_SELFPING_NODE_S& node = *lsp.selfPingNode;
    if (node.durationTimer != 0) {
        TNQ_INFO(ctx, "Self-ping duration timer is running, delete it.");
        TNQ_DeleteTimer(node.durationTimer, ctx);
    }
    const uint32_t ms = Milliseconds(lsp.selfPingInfo->duration);
    return ProbingTimerStarted(
        TNQ_StartOnceTimer(node.durationTimer, TimerType::SelfPingDuration, ms, ParameterOf(lsp), ctx),
        "Fail to create self-ping duration timer.", ctx);
}

Result TNQ_ProcSelfPingDurationTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = FindLsp(parameter, ctx);
    if (!lsp) return TNQ_ERR;
    if (lsp->selfPingNode) lsp->selfPingNode->durationTimer = 0;
    TNQ_ReleaseSelfPingNode(*lsp, ctx);
    if (!lsp->selfPingInfo) {
        TNQ_REPORT_FAULT("selfPingInfo or selfPing is NULL");
        return TNQ_ERR;
    }
    lsp->selfPingInfo->status = TNQ_SELFPING_STATUS_TIMEOUT;
    ZOK_GMT_SystimeGet(lsp->selfPingInfo->endTime);
    if (TNQ_SendTnqiNotifySelfPingRes(*lsp, 0, ctx) != TNQ_OK) TNQ_ERROR(ctx, "Tnq notify tem self-ping timeout fail.");
    TNQ_SendRbSelfPingResult(*lsp, ctx);
    return TNQ_OK;
}

void TNQ_RefreshSelfPingDurationTimer(TNQ_LSP_CB_S& lsp, uint32_t duration, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.selfPingNode && lsp.selfPingInfo)) return;
    if (lsp.selfPingInfo->duration == duration) {
        TNQ_INFO(ctx, "Self-ping duration has no change. [xcIndex:%u, duration:%u]", lsp.LspXcIndex, duration);
        return;
    }
    lsp.selfPingInfo->duration = duration;
    TNQ_RefreshTimer(lsp.selfPingNode->durationTimer, Milliseconds(duration), ctx);
}

// ---- Sending ----

Result TNQ_CreateSelfPingSndPktTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.selfPingNode)) return TNQ_SELFPING_DECLINED;
    TNQ_SELFPING_NODE_S& node = *lsp.selfPingNode;
    if (node.sendPacketTimer != 0) {
        TNQ_INFO(ctx, "Self-ping send packet timer is running, delete it.");
        TNQ_DeleteTimer(node.sendPacketTimer, ctx);
    }
    return ProbingTimerStarted(
        TNQ_StartPeriodTimer(node.sendPacketTimer, TimerType::SelfPingSendPkt, kFirstPeriod, ParameterOf(lsp), ctx),
        "Start self-ping send packet timer failed.", ctx);
}

Result TNQ_ProcSelfPingSendPktTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = FindLsp(parameter, ctx);
    if (!lsp) return TNQ_ERR;
    if (!lsp->selfPingInfo || !lsp->selfPingNode) {
        TNQ_REPORT_FAULT("selfPingInfo or selfPing is NULL");
        return TNQ_ERR;
    }
    if (TNQ_SelfPingSendPacket(*lsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Send self-ping packet fail, continue. ");
        return TNQ_ERR;
    }
    const uint32_t count = ++lsp->selfPingInfo->sendCount;
    TNQ_RefreshTimer(lsp->selfPingNode->sendPacketTimer, TNQ_ComputeTimerInterval(count, ctx), ctx);
    return TNQ_OK;
}

// ---- Release ----

void TNQ_ReleaseSelfpingTimerAndResource(TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteTimer(node.discreteTimer, ctx);
    node.releasing = false;
    TNQ_DeleteTimer(node.durationTimer, ctx);
    TNQ_DeleteTimer(node.sendPacketTimer, ctx);
    if (TNQ_SOCKET_PKT_INFO_S* probe = std::exchange(node.probe, nullptr)) {
        TNQ_Delete(probe->packet);
        TNQ_Delete(probe);
    }
}

Result TNQ_StartDelayReleaseSelfPingNodeTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.selfPingNode && lsp.selfPingInfo)) return TNQ_ERR_FAILED;
    TNQ_SELFPING_NODE_S& node = *lsp.selfPingNode;
    if (node.discreteTimer != 0 && node.releasing) {
        TNQ_INFO(ctx, "Self-ping delay release selfpingNode timer is running, tunnelId:%u, lspId:%u.", lsp.key.tunnelId,
                 lsp.key.lspId);
        return TNQ_OK;
    }
    // A discrete timer in the slot is a run started again after a switchover, whose earlier probe came back:
    // the run is over, and that timer goes with the others.
    TNQ_ReleaseSelfpingTimerAndResource(node, ctx);

    TNQ_TIMER_PARA_S parameter = ParameterOf(lsp);
    parameter.id = lsp.selfPingInfo->receiveCount;
    switch (TNQ_StartOnceTimer(node.discreteTimer, TimerType::SelfPingDelayRelease, kReleaseDelay, parameter, ctx)) {
        case TimerStart::Started:
        case TimerStart::AlreadyRunning: node.releasing = true; return TNQ_OK;
        case TimerStart::NoMemory:
            TNQ_REPORT_FAULT("Malloc memory for self-ping delay timer param fail.");
            TNQ_ERROR(ctx, "Malloc memory for self-ping delay timer param fail.");
            return TNQ_ERR_FAILED;
        case TimerStart::Failed: break;
    }
    TNQ_REPORT_FAULT("Start self-ping delay release selfpingNode timer failed.");
    TNQ_ERROR(ctx, "Start self-ping delay release selfpingNode timer failed.");
    return TNQ_ERR_FAILED;
}

Result TNQ_ProcSelfPingDelayReleaseTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = FindLsp(parameter, ctx);
    if (!lsp) return TNQ_ERR;
    if (TNQ_SELFPING_NODE_S* node = std::exchange(lsp->selfPingNode, nullptr)) {
        node->discreteTimer = 0;
        node->releasing = false;
        TNQ_DelSelfPingNodeFromWlNodeTree(*node, ctx);
        TNQ_ReleaseSelfpingTimerAndResource(*node, ctx);
        TNQ_ReleaseSelfpingNodeResource(*node, ctx);
    }
    if (!lsp->selfPingInfo) {
        TNQ_REPORT_FAULT("selfPingInfo is NULL");
        return TNQ_ERR;
    }
    if (lsp->selfPingInfo->receiveCount != parameter.id) TNQ_SendRbSelfPingResult(*lsp, ctx);
    return TNQ_OK;
}
