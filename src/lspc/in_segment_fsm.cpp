// The in-segment machine gets an in-segment its label, installs it in the forwarding engines and gives
// the label back. A label that has been in use goes back only once the standby knows: otherwise a
// switchover could revive an entry whose label has since been given to somebody else.
//
// There is no event queue on this side. An action marks a segment that is to go, and the step frees it.
#include "fes/download.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/crc.h"
#include "lspc/fsm_step.h"
#include "lspc/p2mp.h"
#include "lspc/static_lsp.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/srte.h"

namespace {

constexpr InSegState Init = TNQ_INSEG_STATUS_INIT;
constexpr InSegState NoNeed = TNQ_INSEG_STATUS_NO_NEED_LABEL;
constexpr InSegState Apply = TNQ_INSEG_STATUS_APPLY;
constexpr InSegState RepSent = TNQ_INSEG_STATUS_REP_SENT;
constexpr InSegState Ready = TNQ_INSEG_STATUS_READY;

enum Action : uint8_t {
    Odd = 1,  // an input that makes no sense in this state
    AskLabel = 2,
    SayReady = 3,
    SayRefused = 4,
    TellStandby = 5,
    Drop = 6,  // the segment has no label to give back
    Release = 7,
    SayBusy = 8,
};

// clang-format off
constexpr FsmCell<InSegState, Action> g_astInSegFsmTable[][TNQ_LABEL_INPUT_BACKUP_ACK + 1] = {
//              add                  label granted        label refused          release                 standby's answer
/* Init    */ {{Apply,   AskLabel}, {Init,    Odd},      {Init,    Odd},        {Init,    Drop},        {Init,  Odd}},
/* NoNeed  */ {{Ready,   SayReady}, {Init,    Odd},      {Init,    Odd},        {Init,    Drop},        {Init,  Odd}},
/* Apply   */ {{Apply,   Odd},      {Ready,   SayReady}, {Init,    SayRefused}, {Init,    Drop},        {Apply, Odd}},
/* RepSent */ {{RepSent, SayBusy},  {RepSent, Odd},      {RepSent, Odd},        {RepSent, Odd},         {Init,  Release}},
/* Ready   */ {{Ready,   SayReady}, {Ready,   Odd},      {Ready,   Odd},        {RepSent, TellStandby}, {Init,  Odd}},
};
// clang-format on

void RequestConfiguredLabel(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    TNQ_INFO(ctx, "%s",
             lsp.key.type == LspKeyType::BiStatic   ? "[PTN-RING]inseg fsm,apply label,bidirectional"
             : lsp.key.type == LspKeyType::StaticCr ? "[PTN-RING]inseg fsm,apply label,slsp"
                                                    : "[PTN-RING]inseg fsm,apply label,ring.");

    // The segment that is on its way out may hold the very label, so the LSP tries again after it.
    if (TNQ_ProcCheckInsegIsReleasingBySlave(lsp, ctx)) {
        inSeg.RelFlag = true;
        lsp.ResetFlag = true;
        return;
    }
    TNQ_CheckAndRecordInsegIsReleasingBySlave(lsp, ctx);
    TNQ_SendZobaniAllocSpecifyLabelMsg(inSeg.key.InLabel, inSeg.InSegIndex, LabelUse::InSegment, ctx);
}

void RequestLabel(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStaticlsp(*inSeg.lsp)) return RequestConfiguredLabel(inSeg, ctx);
    TNQ_SendZobaniAllocLabelMsg(inSeg.InSegIndex, LabelUse::InSegment, ctx);
}

// A standby promoted before it aged the copy of an LSP that a soft-reset master never had keeps that LSP's
// in-label, which the agent may meanwhile have granted to a stick label here: the label is the stick label's now.
bool IsHeldByStickLabel(uint32_t label, TNQ_LOCAL_S& ctx) {
    const TNQ_STICK_LABEL_CB_S* stick = TNQ_GetSrTeStickLabelCb(label, ctx);
    return stick && stick->LocalAllocFlag;
}

void ReturnLabel(const TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (!TNQ_NeedApplyLabel(inSeg, ctx) || inSeg.NoNeedRelLabel) return;
    if (TNQ_IsStaticlsp(*inSeg.lsp)) {
        TNQ_SendZobaniFreeLabelMsg(inSeg.key.InLabel, LabelPool::Static, ctx);
    } else if (inSeg.lsp->key.type != LspKeyType::Gmpls) {
        if (IsHeldByStickLabel(inSeg.key.InLabel, ctx)) {
            TNQ_INFO(ctx, "The in-label %u stays with the stick label that holds it.", inSeg.key.InLabel);
            return;
        }
        TNQ_SendZobaniFreeLabelMsg(TNQ_GetExtLabel(inSeg.key.InLabel, inSeg.InLabelVer), LabelPool::Dynamic, ctx);
    }
}

// A label that stays behind is inherited by the segments that were about to ask for it.
void TNQ_UpdInsegStateForNoNeedRelLabel(const TNQ_IN_SEGMENT_CB_S& leaving, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *leaving.lsp;
    if (!leaving.NoNeedRelLabel || !lsp.key.IsStatic()) return;
    for (TNQ_IN_SEGMENT_CB_S& other : lsp.inSegs) {
        if (&other == &leaving) continue;
        TNQ_INFO(ctx,
                 "Proc check is need update insegment state when delete another one, [IlmID = 0x%x][LspXcIndex = 0x%x]"
                 "[NoNeedRelLabel = %u][uiInIfIndex = %d][stPrevHopAddr = 0x%x][uiInLabel = %d]",
                 other.InSegIndex, lsp.LspXcIndex, other.NoNeedRelLabel, other.key.InIfIndex, other.key.PrevHopAddr,
                 other.key.InLabel);
        if (other.RelFlag || other.key.InLabel != leaving.key.InLabel || other.LabelState != Init) continue;
        other.LabelState = NoNeed;
        TNQ_INFO(ctx, "Update insegment label state to NO_NEED_LABEL!");
    }
}

// The engines hold one entry for a label of an LSP, whichever in-segment it came from. When the active one
// goes and hands its label on to one that is ready, as when a configuration comes back to interfaces that
// another in-segment still holds, that one's entry is in the engines no more and is installed again.
TNQ_IN_SEGMENT_CB_S* ReadyHeirOfEntry(const TNQ_IN_SEGMENT_CB_S& leaving) {
    TNQ_LSP_CB_S& lsp = *leaving.lsp;
    if (!leaving.NoNeedRelLabel || lsp.activeInSeg != leaving.key) return nullptr;
    for (TNQ_IN_SEGMENT_CB_S& other : lsp.inSegs) {
        if (&other == &leaving || other.RelFlag || other.key.InLabel != leaving.key.InLabel) continue;
        if (other.LabelState == Ready) return &other;
    }
    return nullptr;
}

void GiveUpActiveRole(const TNQ_IN_SEGMENT_CB_S& leaving, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *leaving.lsp;
    if (lsp.LspType == TNQ_LSP_TYPE_P2P) {
        lsp.activeInSeg = {};
    } else if (lsp.LspType == TNQ_LSP_TYPE_P2MP && lsp.activeInSeg == leaving.key) {
        if (TNQ_IN_SEGMENT_CB_S* heir = TNQ_SetAnotherActiveInSeg(leaving, ctx)) {
            TNQ_DownloadToAllFESForLsp(nullptr, heir, FESI_OPER_UPDATE, ctx);
        } else {
            lsp.activeInSeg = {};
        }
    }
}

void Run(Action action, TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    switch (action) {
        case Odd: return;
        case AskLabel: return RequestLabel(inSeg, ctx);
        case SayReady: return TNQ_InSegFsmReportResult(inSeg, FsmResult::LabelReady, ctx);
        case SayRefused: return TNQ_InSegFsmReportResult(inSeg, FsmResult::LabelRefused, ctx);
        case TellStandby: TNQ_InSegFsmSendReleaseBackup(inSeg, ctx); return;
        case Drop:
            // A late grant that was kept back for this segment's own answer goes back now: that answer may be
            // a refusal, which would leave the label with the agent for good.
            if (std::exchange(inSeg.heldBackGrant, false)) {
                TNQ_SendZobaniFreeLabelMsg(inSeg.key.InLabel, LabelPool::Static, ctx);
            }
            inSeg.RelFlag = true;
            return;
        case Release: return TNQ_InSegFsmRelease(inSeg, ctx);
        case SayBusy: return TNQ_InSegFsmReportResult(inSeg, FsmResult::ReleasePending, ctx);
    }
}

}  // namespace

bool TNQ_HasLabelFromAgent(const TNQ_IN_SEGMENT_CB_S& inSeg) {
    const TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    return !IsSpecialLabel(inSeg.key.InLabel) && !TNQ_IsStaticlsp(lsp) && lsp.key.type != LspKeyType::Gmpls;
}

void TNQ_InSegFsmReportResult(TNQ_IN_SEGMENT_CB_S& reporter, FsmResult result, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "Process in fsm report, [ucResult=%d]", Raw(result));
    const TNQ_IN_SEG_KEY_S key = reporter.key;
    const uint32_t xcIndex = reporter.lsp->LspXcIndex;

    // The label is installed only for a request. If none waits now, the next one does it.
    const bool newLabel = result == FsmResult::LabelReady && reporter.LabelState != Ready;
    if (newLabel) reporter.awaitsDownload = true;

    TNQ_LSP_CTRL_CB_S* first = TNQ_FindFirstCtrlByInSeg(*reporter.lsp, key);
    if (!first) {
        return TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                              "Cannot find ctrl cb when proc in fsm result(%d).[uiInIfIndex=0x%x, stPrevHopAddr=0x%x]",
                              Raw(result), key.InIfIndex, key.PrevHopAddr);
    }

    const auto tracked = ctx.lsps.inSegsByIndex.Track(reporter);
    bool awaited = false;
    const auto report = [&](TNQ_LSP_CTRL_CB_S& ctrl) {
        if (!ctrl.inSeg || ctrl.inSeg != tracked.Get()) return;
        awaited = true;
        TNQ_CtrlCBOnInResult(ctrl, result, ctx);
    };
    ForEachCtrl(
        *first, [&](const TNQ_LSP_CTRL_CB_S& ctrl) { return TNQ_FindNextCtrlByInSeg(ctrl, key); }, report, ctx);

    TNQ_IN_SEGMENT_CB_S* inSeg = tracked.Get();
    if (!awaited || !inSeg) {
        return TNQ_ERROR(ctx, "Cannot find correct ctrl cb when proc in fsm result(%d).[uiLspXcIndex=0x%x]",
                         Raw(result), xcIndex);
    }
    if (result == FsmResult::LabelRefused) inSeg->RelFlag = true;
    if (result == FsmResult::LabelReady && inSeg->awaitsDownload) TNQ_ActiveInSegmentUpdate(*inSeg, ctx);
}

void TNQ_ActiveInSegmentUpdate(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    const TNQ_IN_SEG_KEY_S& key = inSeg.key;
    const TNQ_IN_SEGMENT_CB_S* active = TNQ_FindInSegCbByKey(lsp, lsp.activeInSeg);
    if (!active) {
        TNQ_DEBUG(ctx, DebugLevel::Fsm, "before set active inseg.label: 0x%x, IfIndex: 0x%x, Phop: 0x%x",
                  lsp.activeInSeg.InLabel, lsp.activeInSeg.InIfIndex, lsp.activeInSeg.PrevHopAddr);
        TNQ_DEBUG(
            ctx, DebugLevel::Fsm,
            "Active InSegment[InIfIndex = 0x%x], [IP4Addr = 0x%x], [InLabel = 0x%x], [InLabelVer = 0x%x] download.",
            key.InIfIndex, key.PrevHopAddr, key.InLabel, inSeg.InLabelVer);
    }

    // A P2P LSP may forward from two in-segments at once. Any other would duplicate its traffic, so there
    // the newcomer either replaces the active one or is installed inactive.
    const bool contested = active && active != &inSeg && !lsp.Is(TNQ_LSP_TYPE_P2P);
    if (!contested) {
        inSeg.ActiveFlag = true;
        lsp.activeInSeg = key;
        // Leaves told while the LSP had no in-segment have left its role behind.
        if (!active) TNQ_TakeP2mpRole(lsp, TNQ_GetLspLsrRole(lsp), ctx);
    }
    const bool replace = contested && inSeg.ActiveFlag;
    TNQ_DEBUG(
        ctx, DebugLevel::Fsm,
        "Use InSegment[InIfIndex = 0x%x], [IP4Addr = 0x%x], [InLabel = 0x%x] [Active = %u] [bReplaceActive = %u].",
        key.InIfIndex, key.PrevHopAddr, key.InLabel, inSeg.ActiveFlag, replace);

    inSeg.awaitsDownload = false;
    if (replace) return TNQ_ReplaceActiveInSeg(lsp, inSeg, ctx);
    TNQ_DownloadToAllFESForLsp(nullptr, &inSeg, FESI_OPER_UPDATE, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, &inSeg, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(lsp, ctx);
}

Result TNQ_InSegFsmSendReleaseBackup(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_COR_KOT_BackupLspXc(*inSeg.lsp, ctx);
    ++ctx.ha.staledBlockNum;
    return TNQ_SendRBLsp(nullptr, &inSeg, nullptr, nullptr, TNQ_RB_REL_LSP, ctx);
}

void TNQ_InSegFsmRelease(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    ReturnLabel(inSeg, ctx);
    TNQ_UpdInsegStateForNoNeedRelLabel(inSeg, ctx);
    inSeg.RelFlag = true;
    if (inSeg.LabelState != Init) TNQ_DownloadToAllFESForLsp(nullptr, &inSeg, FESI_OPER_DELETE, ctx);
    TNQ_IN_SEGMENT_CB_S* heir = TNQ_IsStaticlsp(*inSeg.lsp) ? ReadyHeirOfEntry(inSeg) : nullptr;
    GiveUpActiveRole(inSeg, ctx);
    if (heir) TNQ_ActiveInSegmentUpdate(*heir, ctx);
}

void TNQ_FreeInSegIfMarked(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (!inSeg.RelFlag) return;
    inSeg.lsp->CrcAwaitsUp = false;
    if (TNQ_LSP_CB_S& lsp = *inSeg.lsp; lsp.LspSupportCrc == TNQ_LSP_SUPPORTS_CRC) {
        lsp.LspSupportCrc = 0;
        TNQ_ProCrcLspChange(lsp, CrcLspChange::Stops, ctx);
    }
    TNQ_ReleaseInSeg(inSeg, ctx);
}

void TNQ_InFsm(LabelInput input, TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_LOCAL_S& ctx) {
    if (!inSeg) {
        ++ctx.lspc.counts.nullInSegments;
        return TNQ_LAST_ERROR(ctx, ErrorType::General, "The ingment cb is null when process in fsm");
    }
    const InSegState state = inSeg->LabelState;
    const auto [next, action] = g_astInSegFsmTable[state][input];
    TNQ_DEBUG(
        ctx, DebugLevel::Fsm,
        "The in-segment fsm state is:[ucInput = 0x%x],[ucCurrState = 0x%x], [ucAction = 0x%x], [ucNextState = 0x%x]",
        input, state, action, next);
    // The static LSP manager repeats its requests as a matter of course.
    if (action == Odd && !TNQ_IsStaticlsp(*inSeg->lsp)) {
        TNQ_LAST_ERROR(
            ctx, ErrorType::WrongHaState,
            "Insegment state abnormal,[ucInput = 0x%x],[ucCurrState = 0x%x], [ucAction = 0x%x], [ucNextState = 0x%x]",
            input, state, action, next);
    }

    const auto lsp = ctx.lsps.byXcIndex.Track(*inSeg->lsp);
    const auto tracked = ctx.lsps.inSegsByIndex.Track(*inSeg);
    Run(action, *inSeg, ctx);
    if (TNQ_IN_SEGMENT_CB_S* survivor = tracked.Get()) {
        survivor->LabelState = next;
        TNQ_FreeInSegIfMarked(*survivor, ctx);
    }

    if (action == Release && lsp.Get() && !TNQ_ProcCheckOutsegIsReleasingBySlave(*lsp.Get(), ctx)) {
        TNQ_ResumeDeferredStaticLsp(*lsp.Get(), ctx);
    }
    if (lsp.Get()) TNQ_RefreshAndAnnounceLspState(*lsp.Get(), ctx);
}
