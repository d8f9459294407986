// The out-segment machine decides whether a next-hop entry may be in the forwarding engines. It knows of
// bandwidth only what the bandwidth machine reports: up, or down.
//
// "Down" always leads to the segment's end, whether it follows a release, a refusal or a mere check: so a
// segment that served only a check goes the way of a released one, by the standby too.
//
// A static LSP's request that is refused keeps the out-segment it made, for the retry to take up. Released
// before anything was asked for it, such a segment holds nothing anywhere and simply goes.
#include "fes/download.h"
#include "fes/pack.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/fsm_step.h"
#include "store/out_segment.h"

namespace {

constexpr OutSegState Init = TNQ_OUT_SEG_STATUS_INIT;
constexpr OutSegState WaitBw = TNQ_OUT_SEG_STATUS_WAIT_BW;
constexpr OutSegState RepSent = TNQ_OUT_SEG_STATUS_REP_SENT;
constexpr OutSegState Up = TNQ_OUT_SEG_STATUS_UP;

enum Action : uint8_t {
    None = 1,
    TellStandby = 2,
    Free = 3,
    ReleaseBw = 4,
    Install = 5,
    Reinstall = 6,
    Drop = 7,
    BackUpAgain = 8
};

// A release first returns the bandwidth, then waits for the standby. No event leads to the fourth column.
// A segment that a ring LSP's update took back while its release was on the way to the standby is up when the
// standby answers: the standby has just dropped its copy, so it is told of the segment again.
// clang-format off
constexpr FsmCell<OutSegState, Action> g_astTnqOutSegmentFsmTable[][TNQ_OUT_SEG_INPUT_RELEASE_BKUP_ACK + 1] = {
//              check            reserve          release              -                bandwidth up     bandwidth down          standby's answer
/* Init    */ {{WaitBw,  None}, {WaitBw,  None}, {Init,    Drop},      {Init,    None}, {Init,    None},  {Init,    None},        {Init,   None}},
/* WaitBw  */ {{WaitBw,  None}, {WaitBw,  None}, {WaitBw,  ReleaseBw}, {WaitBw,  None}, {Up,   Install},  {RepSent, TellStandby}, {WaitBw, None}},
/* RepSent */ {{RepSent, None}, {RepSent, None}, {RepSent, None},      {RepSent, None}, {RepSent, None},  {RepSent, None},        {Init,   Free}},
/* Up      */ {{Up,      None}, {Up,      None}, {WaitBw,  ReleaseBw}, {Up,      None}, {Up, Reinstall},  {Up,      None},        {Up,     BackUpAgain}},
};
// clang-format on

bool IsSameRsvpLsp(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    return a.type == b.type && IsOfSameTunnel(a, b) && a.lspId == b.lspId && a.ipv4.sender == b.ipv4.sender;
}

// The cross-connects that RSVP makes for one P2P LSP share its reservation on an interface.
bool TNQ_IsOutSegmentNeedFreeBw(const TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& owner = *outSeg.lsp;
    if (owner.key.type != LspKeyType::P2p) return true;

    TNQ_LSP_KEY_S first = owner.key;
    first.ipv4.rsvpXcIndex = 0;
    for (const TNQ_LSP_CB_S& sibling : ctx.lsps.byKey.From(first)) {
        if (!IsSameRsvpLsp(sibling.key, owner.key)) break;
        if (&sibling == &owner) continue;
        for (const TNQ_OUT_SEGMENT_CB_S& other : sibling.outSegs) {
            if (other.key.OutIfIndex == outSeg.key.OutIfIndex && other.SegmentState == Up) return false;
        }
    }
    return true;
}

void TNQ_OutSegmentFsmReleaseBw(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const bool needed = TNQ_IsOutSegmentNeedFreeBw(outSeg, ctx);
    TNQ_WriteOutEvent(needed ? TNQ_OUT_SEG_EVENT_RELEASE_BW_REQ : TNQ_OUT_SEG_EVENT_BW_DOWN_REPORT, outSeg, ctx);
}

void TNQ_OutSegmentFsmBackupRelease(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.ReleasesWait()) {
        TNQ_SendRBLsp(nullptr, nullptr, &outSeg, nullptr, TNQ_RB_REL_LSP, ctx);
        ++ctx.ha.staledBlockNum;
    } else {
        TNQ_WriteOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BKUP_ACK, outSeg, ctx);
    }
    TNQ_COR_KOT_BackupLspXc(*outSeg.lsp, ctx);
}

void Publish(TNQ_OUT_SEGMENT_CB_S& outSeg, OutSegChangeBit change, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, nullptr, &outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(*outSeg.lsp, ctx);
    TNQ_ProcOutSegmentChange(outSeg, change, ctx);
    TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
}

void TNQ_OutSegmentFsmOnSegUp(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    // Ahead of the table, because only a segment that is up goes into a backup.
    outSeg.SegmentState = Up;
    Publish(outSeg, TNQ_OUT_SEG_CAME_UP, ctx);
    TNQ_CheckHasRedundanceOutSeg(outSeg, *outSeg.lsp, ctx);
}

void TNQ_OutSegmentFsmOnSegUpdate(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    Publish(outSeg, TNQ_OUT_SEG_UPDATED, ctx);
}

void AnnounceRemainingDetour(const TNQ_OUT_SEGMENT_CB_S& leaving, TNQ_LOCAL_S& ctx) {
    for (const TNQ_OUT_SEGMENT_CB_S& other : leaving.lsp->outSegs) {
        if (&other == &leaving || other.DetourFlag != TNQ_DETOUR_FLAG_PROTECTED || other.SegmentState != Up) continue;
        return TNQ_ProcOutSegmentChangeByProtKey(*leaving.lsp, other.key, {}, TNQ_OUT_SEG_UPDATED, ctx);
    }
}

void Run(Action action, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    switch (action) {
        case None: return;
        case TellStandby: return TNQ_OutSegmentFsmBackupRelease(outSeg, ctx);
        case Free: TNQ_ReleaseRingBackupLabel(*outSeg.lsp, ctx); return TNQ_OutSegmentFsmRelease(outSeg, ctx);
        case ReleaseBw: return TNQ_OutSegmentFsmReleaseBw(outSeg, ctx);
        case Install: return TNQ_OutSegmentFsmOnSegUp(outSeg, ctx);
        case Reinstall: return TNQ_OutSegmentFsmOnSegUpdate(outSeg, ctx);
        case Drop: outSeg.RelFlag |= TNQ_OUT_SEG_REL_UNDER_WAY | TNQ_OUT_SEG_REL_FREE; return;
        case BackUpAgain:
            if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, nullptr, &outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
            return;
    }
}

}  // namespace

void TNQ_OutSegmentFsmRelease(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const OutSegState state = outSeg.SegmentState;
    outSeg.RelFlag |= TNQ_OUT_SEG_REL_UNDER_WAY | TNQ_OUT_SEG_REL_FREE;
    if (state == RepSent || state == Up) TNQ_ProcOutSegmentChange(outSeg, TNQ_OUT_SEG_RELEASED, ctx);
    if (outSeg.DetourFlag == TNQ_DETOUR_FLAG_PROTECTED) AnnounceRemainingDetour(outSeg, ctx);
    if (state != Init && outSeg.key.OutLabel != TNQ_INVALID_LABEL) {
        TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_DELETE, ctx);
    }
}

void TNQ_OutSegmentFsm(OutSegInput input, TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LOCAL_S& ctx) {
    if (!outSeg) {
        ++ctx.lspc.counts.nullOutSegments;
        return TNQ_LAST_ERROR(ctx, ErrorType::General, "The outsegment cb is null when process out seg fsm");
    }
    const auto [next, action] = g_astTnqOutSegmentFsmTable[outSeg->SegmentState][input];
    TNQ_DEBUG(ctx, DebugLevel::Fsm,
              "Execute out-segment fsm: [Input = 0x%x], [CurrState = 0x%x], [Action = 0x%x], [NextState = 0x%x]", input,
              outSeg->SegmentState, action, next);

    // These actions only queue messages and events, so the segment outlives them.
    TNQ_LSP_CB_S& owner = *outSeg->lsp;
    Run(action, *outSeg, ctx);
    outSeg->SegmentState = next;
    if ((outSeg->RelFlag & TNQ_OUT_SEG_REL_FREE) != 0) {
        TNQ_DEBUG(ctx, DebugLevel::Fsm, "The out-segment rel flag is set in out-segment fsm.");
        TNQ_ReleaseOutSeg(*outSeg, ctx);
        // The stored cross-connect of an LSP that lives on, a static one whose out-segment was replaced, is
        // written again without the freed segment: a soft reset would otherwise restore the LSP with the old
        // segment's index and bandwidth state.
        if (!owner.outSegs.Empty() || !owner.inSegs.Empty()) TNQ_COR_KOT_BackupLspXc(owner, ctx);
    }

    const auto lsp = ctx.lsps.byXcIndex.Track(owner);
    if (action == Free && !TNQ_ProcCheckInsegIsReleasingBySlave(owner, ctx)) TNQ_ResumeDeferredStaticLsp(owner, ctx);
    if (lsp.Get()) TNQ_RefreshAndAnnounceLspState(*lsp.Get(), ctx);
}
