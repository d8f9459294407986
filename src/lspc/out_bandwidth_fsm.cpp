// The out-bandwidth machine checks, reserves and releases an out-segment's bandwidth with the resource
// manager. It reports to the requests that wait on the segment, and then to the out-segment machine.
//
// Every road back to Init by way of a release sends the manager one, whether or not anything was
// reserved. A refused reservation takes that road too, by the standby, after the client has had its answer.
// A check that meets that road is refused to its client alone: the out-segment machine must hear of the
// bandwidth going down only from the release, or it would free the segment before the release is sent.
#include "client/feature_codec.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/fsm_step.h"
#include "lspc/static_lsp.h"

namespace {

constexpr OutBwState Init = TNQ_OUT_BW_STATUS_INIT;
constexpr OutBwState NoNeed = TNQ_OUT_BW_STATUS_NO_NEED_BW;
constexpr OutBwState Checking = TNQ_OUT_BW_STATUS_CHECKING;
constexpr OutBwState Checked = TNQ_OUT_BW_STATUS_CHECKED;
constexpr OutBwState Reserving = TNQ_OUT_BW_STATUS_RESERVING;
constexpr OutBwState RepSent = TNQ_OUT_BW_STATUS_REP_SENT;
constexpr OutBwState Reserved = TNQ_OUT_BW_STATUS_RESERVED;

enum Action : uint8_t {
    Odd = 1,  // an input that makes no sense in this state
    AskCheck = 2,
    SayPassed = 3,
    SayFailed = 4,
    AskResv = 5,
    SayGranted = 6,
    SayRefused = 7,
    SayPreempted = 8,
    TellStandby = 9,
    Abandon = 10,  // a release while the reservation is still under way
    Release = 11,
    Updated = 12,
    TellFailed = 13,  // to the requests alone: a check while the release waits for the standby
};

// Each state has three lines: the inputs of a check, of a reservation and of a release.
// clang-format off
constexpr FsmCell<OutBwState, Action> g_astTnqOutBwFsmTable[][TNQ_OUT_BW_INPUT_BW_UP_REPORT + 1] = {
//                check                    check passed             check failed
//                reserve                  granted                  refused                  preempted
//                release                  standby's answer         bandwidth up
/* Init      */ {{Checking,  AskCheck},    {Init,      Odd},        {Init,      Odd},
                 {Reserving, AskResv},     {Init,      Odd},        {Init,      Odd},         {Init,     Odd},
                 {Init,      Release},     {Init,      Odd},        {Init,      Odd}},

/* NoNeed    */ {{Checked,   SayPassed},   {NoNeed,    Odd},        {NoNeed,    Odd},
                 {Reserved,  SayGranted},  {NoNeed,    Odd},        {NoNeed,    Odd},         {NoNeed,   Odd},
                 {Init,      Release},     {NoNeed,    Odd},        {NoNeed,    Odd}},

/* Checking  */ {{Checking,  Odd},         {Checked,   SayPassed},  {Init,      SayFailed},
                 {Checking,  SayRefused},  {Checking,  Odd},        {Checking,  Odd},         {Checking, Odd},
                 {Init,      Release},     {Checking,  Odd},        {Checking,  Odd}},

/* Checked   */ {{Checked,   SayPassed},   {Checked,   Odd},        {Checked,   Odd},
                 {Reserving, AskResv},     {Checked,   Odd},        {Checked,   Odd},         {Checked,  Odd},
                 {Init,      Release},     {Checked,   Odd},        {Checked,   Odd}},

/* Reserving */ {{Reserving, SayFailed},   {Reserving, Odd},        {Reserving, Odd},
                 {Reserving, Odd},         {Reserved,  SayGranted}, {RepSent,   TellStandby}, {Init,     SayPreempted},
                 {Init,      Abandon},     {Reserving, Odd},        {Reserving, Odd}},

/* RepSent   */ {{RepSent,   TellFailed},  {RepSent,   Odd},        {RepSent,   Odd},
                 {RepSent,   Odd},         {RepSent,   Odd},        {RepSent,   Odd},         {RepSent,  Odd},
                 {RepSent,   Odd},         {Init,      Release},    {RepSent,   Odd}},

/* Reserved  */ {{Reserved,  SayPassed},   {Reserved,  Odd},        {Reserved,  Odd},
                 {Reserved,  SayGranted},  {Reserved,  Odd},        {Reserved,  Odd},         {Reserved, Odd},
                 {RepSent,   TellStandby}, {Reserved,  Odd},        {Reserved,  Updated}},
};
// clang-format on

// A GMPLS LSP takes its capacity from a data link, of which the resource manager knows nothing.
bool IsGmpls(const TNQ_OUT_SEGMENT_CB_S& outSeg) { return outSeg.lsp->key.type == LspKeyType::Gmpls; }

void TNQ_OutBwFsmSendCheck(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (IsGmpls(outSeg)) return TNQ_DEBUG(ctx, DebugLevel::Fsm, "Gmpls Lsp no need sent check.");
    TNQ_ReliableSendBWCheckMsg(outSeg, ctx);
}

void TNQ_OutBwFsmSendResv(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (IsGmpls(outSeg)) return TNQ_DEBUG(ctx, DebugLevel::Fsm, "Gmpls Lsp no need sent resv.");
    TNQ_ReliableSendBWReserveMsg(outSeg, ctx);
}

void TNQ_OutBwFsmSendRelease(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_WriteOutEvent(TNQ_OUT_SEG_EVENT_BW_DOWN_REPORT, outSeg, ctx);
    if (IsGmpls(outSeg)) return TNQ_DEBUG(ctx, DebugLevel::Fsm, "Gmpls Lsp no need sent release.");
    if (TNQ_SlspOutSegBwTakenOver(outSeg)) return TNQ_DEBUG(ctx, DebugLevel::Fsm, "Slsp bw kept by new outseg.");
    TNQ_ReliableSendBWReleaseMsg(outSeg, ctx);
}

void TNQ_OutBwFsmRelease(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_WriteOutEvent(TNQ_OUT_SEG_EVENT_BW_DOWN_REPORT, outSeg, ctx);
    if (IsGmpls(outSeg)) return TNQ_DEBUG(ctx, DebugLevel::Fsm, "Gmpls Lsp no need relase bw.");
    if (TNQ_SlspOutSegBwTakenOver(outSeg)) return TNQ_DEBUG(ctx, DebugLevel::Fsm, "Slsp bw kept by new outseg.");
    TNQ_ReliableSendBWReleaseMsg(outSeg, ctx);
}

void TNQ_OutBwFsmSendReleaseBackup(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.ReleasesWait()) {
        TNQ_SendRBLsp(nullptr, nullptr, &outSeg, nullptr, TNQ_RB_REL_BANDWIDTH, ctx);
    } else {
        TNQ_WriteOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BW_BKUP_ACK, outSeg, ctx);
    }
    TNQ_COR_KOT_BackupLspXc(*outSeg.lsp, ctx);
}

// Gives the segment if there were requests to tell and it outlived them.
TNQ_OUT_SEGMENT_CB_S* TellRequests(TNQ_OUT_SEGMENT_CB_S& reporter, FsmResult result, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "Process out fsm report, [ucResult=%d]", Raw(result));
    const TNQ_OUT_SEG_KEY_S key = reporter.key;
    TNQ_LSP_CTRL_CB_S* first = TNQ_FindFirstCtrlByOutSeg(*reporter.lsp, key);
    if (!first) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                       "Cannot find first ctrl cb when proc out fsm result(%d)."
                       "[uiOutIfIndex=%d, stNextHopAddr=%d, uiOutLabel=%d]",
                       Raw(result), key.OutIfIndex, key.NextHopAddr, key.OutLabel);
        return nullptr;
    }

    const auto tracked = ctx.lsps.outSegsByIndex.Track(reporter);
    ForEachCtrl(
        *first, [&](const TNQ_LSP_CTRL_CB_S& ctrl) { return TNQ_FindNextCtrlByOutSeg(ctrl, key); },
        [&](TNQ_LSP_CTRL_CB_S& ctrl) { TNQ_CtrlCBOnOutResult(ctrl, result, ctx); }, ctx);
    return tracked.Get();
}

void TNQ_OutBwFsmReportResult(TNQ_OUT_SEGMENT_CB_S& reporter, FsmResult result, TNQ_LOCAL_S& ctx) {
    TNQ_OUT_SEGMENT_CB_S* outSeg = TellRequests(reporter, result, ctx);
    if (!outSeg) return;
    const bool granted = result == FsmResult::Reserved;
    if (granted) outSeg->softPreemptFlag = 0;
    TNQ_WriteOutEvent(granted ? TNQ_OUT_SEG_EVENT_BW_UP_REPORT : TNQ_OUT_SEG_EVENT_BW_DOWN_REPORT, *outSeg, ctx);
}

void Run(Action action, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    switch (action) {
        case Odd: return;
        case AskCheck: return TNQ_OutBwFsmSendCheck(outSeg, ctx);
        case SayPassed: return TNQ_OutBwFsmReportResult(outSeg, FsmResult::CheckPassed, ctx);
        case SayFailed: return TNQ_OutBwFsmReportResult(outSeg, FsmResult::CheckFailed, ctx);
        case TellFailed: TellRequests(outSeg, FsmResult::CheckFailed, ctx); return;
        case AskResv: return TNQ_OutBwFsmSendResv(outSeg, ctx);
        case SayGranted: return TNQ_OutBwFsmReportResult(outSeg, FsmResult::Reserved, ctx);
        case SayRefused: return TNQ_OutBwFsmReportResult(outSeg, FsmResult::ReserveRefused, ctx);
        case SayPreempted: return TNQ_OutBwFsmReportResult(outSeg, FsmResult::Preempted, ctx);
        case TellStandby: return TNQ_OutBwFsmSendReleaseBackup(outSeg, ctx);
        case Abandon: return TNQ_OutBwFsmSendRelease(outSeg, ctx);
        case Release: return TNQ_OutBwFsmRelease(outSeg, ctx);
        case Updated: TNQ_OutBwFsmBwUpdate(outSeg, ctx); return;
    }
}

}  // namespace

void TNQ_OutBwFsm(OutBwInput input, TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LOCAL_S& ctx) {
    if (!outSeg) {
        ++ctx.lspc.counts.nullOutSegments;
        return TNQ_LAST_ERROR(ctx, ErrorType::General, "The outsegment cb is null when process out bw fsm");
    }
    const OutBwState state = outSeg->BwState;
    if (state == Reserving && input == TNQ_OUT_BW_INPUT_RESV_FAIL) {
        TNQ_RspRsvpBWResvFailWithOutSegCb(*outSeg, FsmResult::ReserveRefused, ctx);
    }

    const auto [next, action] = g_astTnqOutBwFsmTable[state][input];
    TNQ_DEBUG(ctx, DebugLevel::Fsm,
              "The out-bw fsm state is:[ucInput = 0x%x],[ucCurrState = 0x%x], [ucAction = 0x%x], [ucNextState = 0x%x]",
              input, state, action, next);
    // The static LSP manager repeats its requests as a matter of course.
    if (action == Odd && !TNQ_IsStaticlsp(*outSeg->lsp)) {
        TNQ_LAST_ERROR(
            ctx, ErrorType::WrongHaState,
            "Out bw fsm state abnormal,[ucInput = 0x%x],[ucCurrState = 0x%x], [ucAction = 0x%x], [ucNextState = 0x%x]",
            input, state, action, next);
    }

    const auto tracked = ctx.lsps.outSegsByIndex.Track(*outSeg);
    Run(action, *outSeg, ctx);
    if (TNQ_OUT_SEGMENT_CB_S* survivor = tracked.Get()) survivor->BwState = next;
}

// The resource manager holds one reservation of a static LSP on an interface. Another out-segment of the LSP
// there that is not going has asked for that reservation after this one, and holds it once granted while the
// LSP asks for bandwidth: a release of this one would take it from that segment. The LSP's bandwidth is that
// of the last grant, so a request still on its way counts by the segment's state alone.
bool TNQ_SlspOutSegBwTakenOver(const TNQ_OUT_SEGMENT_CB_S& leaving) {
    const TNQ_LSP_CB_S& lsp = *leaving.lsp;
    if (!lsp.key.IsStatic()) return false;
    for (const TNQ_OUT_SEGMENT_CB_S& other : lsp.outSegs) {
        if (&other == &leaving || (other.RelFlag & TNQ_OUT_SEG_REL_FREE) != 0) continue;
        if (other.key.OutIfIndex != leaving.key.OutIfIndex) continue;
        if (other.BwState == TNQ_OUT_BW_STATUS_RESERVING) return true;
        if (other.BwState == TNQ_OUT_BW_STATUS_RESERVED && TNQ_NeedApplyBw(lsp.bandwidth)) return true;
    }
    return false;
}
