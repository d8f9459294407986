// The label agent asks for a pool to be smoothed; TNQ sends a begin, the pool's labels once that is
// accepted, and an end. A new request starts the pool again from any state, and what the old pass still
// had queued is cancelled.
#include "ha/label_smoothing.h"

#include <utility>

#include "ha/active_smoothing.h"
#include "kot/kot.h"
#include "liveness/bfd.h"
#include "lspc/srte.h"
#include "resource/label.h"
#include "resource/label_entry.h"

using namespace zobani;

namespace {

constexpr uint16_t kMaxLabelsInMessage = 500;
constexpr size_t kReasonTextSize = 32;

// TEM's smoothing gives back the labels that it learnt from this board, and with them the blocks that a
// switchover, or a soft reset that found no record of them, lost: the pool they come from is smoothed after it.
// A TEM that is away smooths when it comes back, so only a TEM that has gone for good is no longer awaited.
bool WaitsForTem(const TNQ_LOCAL_S& ctx) {
    if (ctx.peers.tem.pid == 0) return false;
    const uint8_t awaited = ctx.labelAgent.awaitedTem;
    return (awaited & TNQ_SMOOTH_AFTER_SWITCHOVER) ||
           ((awaited & TNQ_SMOOTH_WITH_TEM) && TNQ_BAS_KOT_IsSupportSoftreset(ctx));
}

bool HasYetToSweep(const TNQ_FES_INFO_S& fes) {
    if (fes.ucServiceState != FesServiceState::Available || !fes.ucP2pSubState) return false;
    const auto pending = [](ACTIVE_SMOOTH_STATE_E state, SmoothReason reason) {
        return state == ACTIVE_SMOOTH_STATE_INIT || reason == SmoothReason::Smooth;
    };
    return pending(fes.ucSmoothState, fes.ucProcState) || pending(fes.ucP2mpSmoothState, fes.ucProcP2mpState);
}

// A soft reset loses the LSPs that RSVP signals, while the engines go on forwarding on their in-labels until
// their smoothing sweeps the entries. A label that the agent aged before that could go at once to a new LSP,
// whose entry the engines would then hold beside the stale one of the same label.
bool WaitsForEngines(const TNQ_LOCAL_S& ctx) {
    return TNQ_BAS_KOT_IsSupportSoftreset(ctx) && ctx.peers.fes.FindIf(HasYetToSweep);
}

bool MustWait(const TNQ_LOCAL_S& ctx) { return WaitsForTem(ctx) || WaitsForEngines(ctx); }

struct PoolTexts {
    const char* reasonSuffix;
    const char* repeatedBegin;
    const char* repeatedEnd;
};

constexpr PoolTexts kOtherTexts{
    " OtherLabel",
    "Receive zoban smooth begin ack repeatedly.",
    "Receive zoban smooth end ack repeatedly.",
};
constexpr PoolTexts kStaticTexts{
    " StaticLabel",
    "Receive zoban smooth StaticLabel begin ack repeatedly.",
    "Receive zoban smooth StaticLabel end ack repeatedly.",
};

// A pool's fields of the agent's record.
struct PoolSide {
    ACTIVE_SMOOTH_STATE_E& state;
    SmoothReason& reason;
    const PoolTexts& texts;
};

PoolSide SideOf(LabelPool pool, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& zoban = ctx.peers.zoban;
    if (pool == LabelPool::Static) return {zoban.ucStaticLabelSmoothState, zoban.ucStaticLabelProcState, kStaticTexts};
    return {zoban.ucSmoothState, zoban.ucProcState, kOtherTexts};
}

// The answer to an end is recorded under the begin's type too.
void ReportOutOfTurn(const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Zobani, ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN, "%s", text);
}

ZobaniWalkEntry* NewDataEntry(LabelPool pool, TNQ_LOCAL_S& ctx) {
    auto* walk = TNQ_AllocSendEntry<ZobaniWalkEntry>(ctx.peers.zoban.channel, ctx);
    if (!walk) return nullptr;
    walk->kind = ZOBANI_ENTRY_SMOOTH_DATA;
    walk->pool = pool;
    walk->phase = pool == LabelPool::Static ? Phase::StaticLabels : Phase::OtherLabels;
    walk->maxLabels = kMaxLabelsInMessage;
    return walk;
}

void TNQ_ClearZobanSmthMsgAndTimer(LabelPool pool, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.zoban.channel;
    if (QWIXT_CancelMsg(channel, kOperBegin, TNQ_CreateZobaniSmoothUserData(pool, ctx)) != QWIXT_OK) {
        ++ctx.labelAgent.failedBeginCancels;
        TNQ_ERROR(ctx, "Qwixt cancel zoban smth begin msg fail");
    }
    if (QWIXT_CancelMsg(channel, kOperData, NewDataEntry(pool, ctx)) != QWIXT_OK) {
        ++ctx.labelAgent.failedDataCancels;
        TNQ_ERROR(ctx, "Qwixt cancel zoban smth data msg fail");
    }
    if (QWIXT_CancelMsg(channel, kOperEnd, TNQ_CreateZobaniSmoothUserData(pool, ctx)) != QWIXT_OK) {
        ++ctx.labelAgent.failedEndCancels;
        TNQ_ERROR(ctx, "Qwixt cancel zoban smth end msg fail");
    }
}

Result TNQ_ProcZobanSmoothState(LabelPool pool, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S& zoban = ctx.peers.zoban;
    TNQ_INFO(ctx, "The zoban smooth state is 0x%x", zoban.ucSmoothState);
    TNQ_ClearZobanSmthMsgAndTimer(pool, ctx);
    if (!zoban.channel) {
        ++ctx.labelAgent.smoothRequestsWithoutChannel;
        TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Zobani, ENUM_MSG_ZOBANI_SMOOTH_REQUEST,
                       "The zoban pMmgrInst is null.");
        return TNQ_ERR;
    }
    ctx.labelAgent.SmoothNumberOf(pool) = 0;
    return QWIXT_ResetSeqType(zoban.channel, kDataSpace);
}

Result TNQ_SmoothWithZoban(LabelPool pool, TNQ_LOCAL_S& ctx) {
    ctx.labelAgent.batchStartTick = KEW_GetCpuTick();
    ZobaniWalkEntry* walk = NewDataEntry(pool, ctx);
    if (!walk) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed(0x%x)", kOperData);
        return TNQ_ERR;
    }
    if (Result result = QWIXT_Send(ctx.peers.zoban.channel, kOperData, walk, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for zoban smooth msg, [uiRet = 0x%x]", result);
    }
    return TNQ_OK;
}

void Advance(LabelPool pool, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx) {
    TNQ_ChangeZobanSmoothState(pool, state, ctx);
    TNQ_INFO(ctx, "Zoban smooth status change to %d,ResPooID:%u.", state, Raw(pool));
}

}  // namespace

bool TNQ_IsZobanSmoothing(LabelPool pool, TNQ_LOCAL_S& ctx) { return SideOf(pool, ctx).reason == SmoothReason::Smooth; }

void TNQ_ChangeZobanSmoothState(LabelPool pool, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx) {
    const PoolSide side = SideOf(pool, ctx);
    FixedText<kReasonTextSize> reason;
    reason.Append("%s%s", TNQ_P2pReasonText(side.reason), side.texts.reasonSuffix);
    TNQ_LogActiveSmoothChange(ctx.peers.zoban, side.state, state, side.reason, reason.c_str(), ctx);
    side.state = state;
    ctx.peers.zoban.lastChangeTick = KEW_GetCpuTick();
}

// A label that the old master was granted and that its standby never heard of comes back with TEM's
// smoothing, as the label of a stick label; the agent ages what a smoothing of the pool leaves out. So on a
// promoted master the other pool is smoothed only once TEM's smoothing has ended, and on a master that keeps a
// database also only once the engines have swept what a soft reset lost.
Result TNQ_ProcZobanSmoothReq(LabelPool pool, TNQ_LOCAL_S& ctx) {
    if (pool != TNQ_ZOBAN_POOL_OTHER && pool != TNQ_ZOBAN_POOL_STATIC) {
        TNQ_ERROR(ctx, "Invalid pool ID: %u", Raw(pool));
        return TNQ_OK;
    }
    TNQ_ForgetOwedZobaniReleases(pool, ctx);
    if (pool == TNQ_ZOBAN_POOL_OTHER && MustWait(ctx)) {
        ctx.labelAgent.otherPoolWaits = true;
        TNQ_INFO(ctx, "The zoban smooth waits for the end of the smooth with tem and fes, ResPooID:%u.", Raw(pool));
        return TNQ_OK;
    }
    if (Result result = TNQ_ProcZobanSmoothState(pool, ctx); result != TNQ_OK) {
        ++ctx.labelAgent.failedSmoothRequests;
        TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Zobani, ENUM_MSG_ZOBANI_SMOOTH_REQUEST,
                       "Proc zoban smooth state error");
        return result;
    }

    ++ctx.labelAgent.smoothRequests;
    SideOf(pool, ctx).reason = SmoothReason::Smooth;
    Advance(pool, ACTIVE_SMOOTH_STATE_START, ctx);
    TNQ_INFO(ctx, "Send batch begin message to zoban,ResPooID:%u.", Raw(pool));
    TNQ_SendZobaniSmoothMsg(pool, kOperBegin, ctx);
    return TNQ_OK;
}

void TNQ_ResumeZobanSmoothing(TNQ_LOCAL_S& ctx) {
    if (MustWait(ctx)) return;
    if (std::exchange(ctx.labelAgent.otherPoolWaits, false)) TNQ_ProcZobanSmoothReq(TNQ_ZOBAN_POOL_OTHER, ctx);
}

Result TNQ_ProcZobanBatchUpdBeginAck(LabelPool pool, uint32_t beginResult, TNQ_LOCAL_S& ctx) {
    if (const PoolSide side = SideOf(pool, ctx); side.state != ACTIVE_SMOOTH_STATE_START) {
        ++ctx.labelAgent.repeatedBeginAnswers;
        ReportOutOfTurn(side.texts.repeatedBegin, ctx);
        return TNQ_ERR;
    }
    if (beginResult == ZOBAN_BEGIN_BUSY || beginResult == ZOBAN_BEGIN_DENIED) {
        ++ctx.labelAgent.deniedBegins;
        TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Zobani, ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN,
                       "Zoban deny to start smooth, state change to INIT(%d)", beginResult);
        TNQ_ChangeZobanSmoothState(pool, ACTIVE_SMOOTH_STATE_INIT, ctx);
        return TNQ_OK;
    }

    TNQ_SetVeriBeginTime(ctx.peers.zoban, ctx);
    TNQ_SmoothWithZoban(pool, ctx);
    Advance(pool, ACTIVE_SMOOTH_STATE_DOING, ctx);
    return TNQ_OK;
}

Result TNQ_ProcZobanBatchUpdEndAck(LabelPool pool, TNQ_LOCAL_S& ctx) {
    const PoolSide side = SideOf(pool, ctx);
    if (side.state != ACTIVE_SMOOTH_STATE_END) {
        ReportOutOfTurn(side.texts.repeatedEnd, ctx);
        return TNQ_ERR;
    }
    TNQ_ChangeZobanSmoothState(pool, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    side.reason = SmoothReason::None;
    TNQ_SetVeriEndTime(ctx.peers.zoban, ctx);
    TNQ_INFO(ctx, "Zoban smooth staticlabel status change to %d ResPooID:%u.", side.state, Raw(pool));
    if (pool == LabelPool::Static) TNQ_AskAgainForWaitingSrLabels(pool, ctx);
    return TNQ_OK;
}
