// The entry of action requests, and the small actions whose state is the configuration's own. A request
// whose transaction type is accepted is always answered, even if none of its atoms is.
#include "config/action.h"

#include "client/send.h"
#include "config/request.h"
#include "display/display.h"
#include "display/track_source.h"
#include "display/verification.h"
#include "fes/feature_download.h"
#include "frame/debug.h"
#include "frame/timers.h"
#include "slspm/static_lsp.h"
#include "zok/pm.h"

namespace {

constexpr uint32_t kBlackoutMs = 600'000;

// How the framework is told of a refusal.
constexpr int32_t kOutcomeRefused = 1;

struct Action {
    uint32_t classId;
    size_t recordSize;
    Result (*run)(Bytes record, TNQ_LOCAL_S& ctx);
};

template <class Record, Result (*Handler)(const Record&, TNQ_LOCAL_S&)>
constexpr Action WithRecord() {
    return {Record::kClassId, sizeof(Record),
            [](Bytes record, TNQ_LOCAL_S& ctx) { return Handler(Load<Record>(record), ctx); }};
}

template <Result (*Handler)(TNQ_LOCAL_S&)>
constexpr Action WithoutRecord(uint32_t classId) {
    return {classId, 0, [](Bytes, TNQ_LOCAL_S& ctx) { return Handler(ctx); }};
}

Result ResetLastErrors(TNQ_LOCAL_S& ctx) {
    TNQ_ResetAllLastErr(ctx);
    return TNQ_OK;
}

constexpr Action kActions[] = {
    WithRecord<cfgi::PerfFlagAction, TNQ_ProcSetPerfFlag>(),
    WithoutRecord<ResetLastErrors>(CLASSID_ACTION_RESET_LAST_ERR),
    WithoutRecord<TNQ_ProcTeVerifySwitch>(CLASSID_ACTION_VERIFY),
    WithoutRecord<TNQ_ClearTeStatistics>(CLASSID_ACTION_CLEAR_STATISTICS),
    WithRecord<cfgi::DebugSwitchAction, TNQ_ProcDebugSwitch>(),
    WithRecord<cfgi::UndoDebugAllAction, TNQ_ProcCmdDebuggingAll>(),
    WithRecord<cfgi::UndoDebugSwitchAction, TNQ_ProcCmdDebuggingSwitchId>(),
    WithRecord<cfgi::PatchAction, TNQ_ProcSmpAdpPatch>(),
    WithRecord<cfgi::LoopbackAction, TNQ_ProcBiLspLoopback>(),
    WithRecord<cfgi::SrtpFastSwitchAction, TNQ_ProcSetSrtpFastSwt>(),
    WithRecord<cfgi::TrackDropSourceAction, TNQ_TrackDropSourceInfo>(),
    WithRecord<cfgi::BlackoutAction, TNQ_ProcSetBalckoutPeriodFlag>(),
};

void AnswerAtom(const QOB_ATOM_S& block, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    ConfigurationAtom atom{};
    Result outcome = TNQ_DecodeActionReqAtomBlock(block, atom, ctx);
    if (outcome == TNQ_ERR_ACTION_REFUSED) {
        outcome = kOutcomeRefused;
    } else if (outcome != TNQ_OK && !PM_IsPmClass(atom.classId)) {
        TNQ_ERROR(ctx, "Decode Cfg Update Atom Block failed, return %d", outcome);
        return;
    }
    if (Result result = QOB_AddOpInfoArea(response, atom.opCode, outcome, atom.sequence); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB Add Op Info Area failed, return %d", result);
    }
}

}  // namespace

Result TNQ_ProcActionReq(uint32_t sender, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckActReqMsgTransType(request, ctx) != TNQ_OK) return TNQ_ERR_FAILED;

    QOB_RESPONSE_S* response = nullptr;
    if (Result result = QOB_CreateMsg(request, QOB_RESPONSE_PRIORITY, response); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_CreateMsg failed, ret=%d", result);
        return result;
    }

    QOB_ATOM_S block;
    for (uint32_t left = QOB_GetBlockNum(request); left > 0; --left) {
        if (Result result = QOB_GetNextAtom(request, block); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB Get Next Atom failed, return %d", result);
            continue;
        }
        AnswerAtom(block, *response, ctx);
    }
    return QOB_SndRspMsg(request, response, sender);
}

Result TNQ_CheckActReqMsgTransType(const YAX_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const QOB_TRANS_TYPE_E type = QOB_GetTransType(request);
    if (type == QOB_TRANS_NORMAL) return TNQ_OK;
    if (type == QOB_TRANS_UNREADABLE) {
        TNQ_QOB_ERROR(ctx, "ERROR: QOB GetTransType failed");
    } else {
        TNQ_QOB_ERROR(ctx, "ERROR: Recv Trans Type err[%d]", type);
    }
    return TNQ_ERR;
}

Result TNQ_DecodeActionReqAtomBlock(const QOB_ATOM_S& block, ConfigurationAtom& atom, TNQ_LOCAL_S& ctx) {
    if (Result result = QOB_GetAtomOpCode(block, atom.opCode); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetAtomOpCode failed, ret=%d", result);
        return TNQ_ERR;
    }
    if (Result result = QOB_GetAtomSeq(block, atom.sequence); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetAtomSeq failed, ret=%d", result);
        return TNQ_ERR;
    }
    if (Result result = QOB_GetClassId(block, atom.classId); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetClassId failed, ret=%d", result);
        return TNQ_ERR;
    }
    if (PM_IsPmClass(atom.classId)) return PM_ParsePmAtomBlockAction(block, ctx.peers.performanceLib);

    const Action* action = TNQ_FindClass(kActions, atom.classId);
    if (Result result = QOB_GetRecData(block, action ? action->recordSize : 0, atom.record); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetRecData failed, ret=%d", result);
        return result;
    }
    return action ? action->run(atom.record, ctx) : TNQ_RefuseActionClass(atom.classId, ctx);
}

Result TNQ_RefuseActionClass(uint32_t classId, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "Unkown Class-Id, Id:0x%x\n", classId);
    return TNQ_ERR;
}

// The flag marks the stacks of SR-TE LSPs as they are encoded, so those that the engines hold go again when the
// mark changes. The flag is this board's alone: the action reaches no other.
Result TNQ_ProcSetSrtpFastSwt(const cfgi::SrtpFastSwitchAction& action, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq recv srtp fast swith flag[%u]\n", action.flag);
    const bool wasOn = ctx.config.srtpFastSwitch == TNQ_SRTP_FAST_SWITCH_ON;
    ctx.config.srtpFastSwitch = action.flag;
    if ((action.flag == TNQ_SRTP_FAST_SWITCH_ON) != wasOn) TNQ_StartResendSrTeStacks(ctx);
    return TNQ_OK;
}

Result TNQ_ProcSetBalckoutPeriodFlag(const cfgi::BlackoutAction& action, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq recv blackout period msg from dru.notify flag[%u]\n", Raw(action.flag));
    if (action.flag == cfgi::BlackoutAction::kStart) TNQ_NotifyTemBlackoutStart(ctx);
    return TNQ_OK;
}

Result TNQ_NotifyTemBlackoutStart(TNQ_LOCAL_S& ctx) {
    if (ctx.config.fesPatchLoading) {
        TNQ_INFO(ctx, "DRU has sent patch load state msg before.");
        TNQ_RefreshTimer(ctx.config.patchLoadTimer, kBlackoutMs, ctx);
    } else {
        ctx.config.fesPatchLoading = true;
        TNQ_StartFesPatchLoadStateTimer(ctx);
        TNQ_INFO(ctx, "TNQ receive fes patch load state msg, the flag is set [%d].", ctx.config.fesPatchLoading);
    }
    return TNQ_SendTnqiNotifyPatchLoadMsg(ctx.peers.tem.channel, ctx);
}

// Without the timer the period lasts until a forwarding engine ends it.
void TNQ_StartFesPatchLoadStateTimer(TNQ_LOCAL_S& ctx) {
    switch (TNQ_StartOnceTimer(ctx.config.patchLoadTimer, TimerType::PatchLoadState, kBlackoutMs, ctx)) {
        case TimerStart::Started: return TNQ_INFO(ctx, "Success to create fes patch load state timer\r\n");
        case TimerStart::AlreadyRunning:
            return TNQ_INFO(ctx, "Fes patch load state timer still exists, no need create!\r\n");
        default: return TNQ_ERROR(ctx, "Fail to create fes patch load state timer\r\n");
    }
}

// TEM is not told of this end.
Result TNQ_ProcPatchLoadStateTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    if (ctx.config.fesPatchLoading) TNQ_DEBUG(ctx, DebugLevel::Timer, "FES patch load state end, FES is available.");
    ctx.config.fesPatchLoading = false;
    ctx.config.patchLoadTimer = 0;
    TNQ_CancelTnqiPatchLoadMsg(ctx.peers.tem.channel, ctx);
    return TNQ_OK;
}
