// What a state machine's result means for a request. A connection needs both its bandwidth and its label,
// and the side that ends last answers. A failure answers at once and rolls the other side back.
//
// The exception is bandwidth that the resource manager refuses: the client is told, but its request and
// its label stay until it releases the LSP, or tries again.
#include "client/encode.h"
#include "client/feature_codec.h"
#include "fes/download.h"
#include "lspc/fsm_step.h"

namespace {

// Ends a request: the answer goes out for one side and the control block is then given up, so a
// caller must not touch ctrl afterwards. A static LSP is answered per side and needs the lookup
// below, because its block may already be gone by then.
void AnswerAndRelease(TNQ_LSP_CTRL_CB_S& ctrl, SlspResource side, AnswerCode code, TNQ_LOCAL_S& ctx) {
    if (!ctrl.lspKey.IsStatic()) {
        TNQ_RspRsvpLspMsgWithCtrlCb(ctrl, code, ctx);
        return TNQ_ReleaseCtrlCb(ctrl, ctx);
    }

    // The out-segment is downloaded before its success is reported, while the block that leads to
    // it is still sure to exist.
    if (side == SlspResource::OutSegment && code == AnswerCode::Success) {
        TNQ_DownloadToAllFESForLsp(ctrl.outSeg, nullptr, FESI_OPER_CREATE, ctx);
    }
    // The manager acts on the answer at once, and may release the LSP.
    const auto lsp = ctx.lsps.byXcIndex.Track(*ctrl.lsp);
    const TNQ_CTRL_CB_KEY_S key = ctrl.key;
    TNQ_RspSlspmLspMsgWithCtrlCb(ctrl, side, code, ctx);
    if (auto* answered = lsp.Get() ? TNQ_FindCtrlCb(*lsp.Get(), key) : nullptr) TNQ_ReleaseCtrlCb(*answered, ctx);
}

AnswerCode TakeCheckFailure(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    // Reading the reason also resets it, so the next check on this out-segment starts from
    // TNQ_RES_CHECK_NONE.
    const uint16_t reason = std::exchange(outSeg.ResCheckResult, TNQ_RES_CHECK_NONE);
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "TNQ CHECK FAILED: [%x] ", reason);
    switch (reason) {
        case TNQ_RES_CHECK_COLOR_FAILED:
            TNQ_DEBUG(ctx, DebugLevel::Fsm, "TNQ COLOR CHECK IS FAILURE");
            return AnswerCode::ColorCheckFailed;
        case TNQ_RES_CHECK_STYLE_FAILED:
            TNQ_DEBUG(ctx, DebugLevel::Fsm, "TNQ STYLE CHECK IS FAILURE");
            return AnswerCode::StyleCheckFailed;
        default: TNQ_DEBUG(ctx, DebugLevel::Fsm, "TNQ RESOURCE CHECK IS FAILURE"); return AnswerCode::Unavailable;
    }
}

// The out side has failed: takes the in-segment back.
void TNQ_ProcOutSegFail(const TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    if (!ctrl.inSeg) return;
    TNQ_IN_SEGMENT_CB_S& inSeg = *ctrl.inSeg;
    const InSegState state = inSeg.LabelState;
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "Reserve bw fail and role back in-segment,the in-segment state is 0x%x", state);

    // In other states the segment is only marked here. Without a standby, a READY or REP_SENT
    // segment is released at once. With one, READY sends the release backup and moves to REP_SENT,
    // while a segment already in REP_SENT gets no second message.
    if (state != TNQ_INSEG_STATUS_READY && state != TNQ_INSEG_STATUS_REP_SENT) {
        inSeg.RelFlag = true;
    } else if (!ctx.ha.BacksUpChanges()) {
        TNQ_InSegFsmRelease(inSeg, ctx);
    } else if (state == TNQ_INSEG_STATUS_READY) {
        TNQ_InSegFsmSendReleaseBackup(inSeg, ctx);
        inSeg.LabelState = TNQ_INSEG_STATUS_REP_SENT;
    }
    TNQ_FreeInSegIfMarked(inSeg, ctx);
}

// The in side has failed: takes the out-segment back. Gives the block, unless that has cost it its life.
TNQ_LSP_CTRL_CB_S* TNQ_ProcInSegFail(TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    if (!ctrl.outSeg) return &ctrl;
    TNQ_DEBUG(ctx, DebugLevel::Fsm,
              "Request label fail and role back out-segment,the out-segment bw state is 0x%x, seg state is 0x%x.",
              ctrl.outSeg->BwState, ctrl.outSeg->SegmentState);

    // The tracker and the key are taken before the event, because ctrl may not be read once the
    // machine has run.
    const auto lsp = ctx.lsps.byXcIndex.Track(*ctrl.lsp);
    const TNQ_CTRL_CB_KEY_S key = ctrl.key;
    TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_REQ, *ctrl.outSeg, ctx);
    return lsp.Get() ? TNQ_FindCtrlCb(*lsp.Get(), key) : nullptr;
}

// An egress waits for no bandwidth. Elsewhere a missing out-segment counts as done only under a
// GMPLS key; with another key type LabelReady stays unanswered.
bool OutSideIsDone(const TNQ_LSP_CTRL_CB_S& ctrl) {
    if (ctrl.lsp->LsrRole == NodeRole::Egress) return true;
    return ctrl.outSeg ? ctrl.outSeg->BwState == TNQ_OUT_BW_STATUS_RESERVED : ctrl.lsp->key.type == LspKeyType::Gmpls;
}

// A request without an in-segment has no label to wait for, so its bandwidth result alone brings
// the answer.
bool InSideIsDone(const TNQ_LSP_CTRL_CB_S& ctrl) {
    return !ctrl.inSeg || ctrl.inSeg->LabelState == TNQ_INSEG_STATUS_READY;
}

// A result for a side that the block lacks is dropped, and it is counted only when both sides are
// missing.
void CountIfOrphaned(const TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    if (!ctrl.outSeg && !ctrl.inSeg) ++ctx.lspc.counts.ctrlsWithoutSegments;
}

}  // namespace

void TNQ_CtrlCBOnOutResult(TNQ_LSP_CTRL_CB_S& ctrl, FsmResult result, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "Tnq process ctrl cb for out-seg result, [ucReport = 0x%x]", Raw(result));
    if (!ctrl.outSeg) return CountIfOrphaned(ctrl, ctx);

    const auto answer = [&](AnswerCode code) { AnswerAndRelease(ctrl, SlspResource::OutSegment, code, ctx); };
    switch (result) {
        case FsmResult::CheckPassed: return answer(AnswerCode::Success);
        case FsmResult::CheckFailed: return answer(TakeCheckFailure(*ctrl.outSeg, ctx));
        // If bandwidth comes before the label, nothing is sent here: the later LabelReady finds
        // BwState RESERVED in OutSideIsDone and answers. If the label came first, its state is
        // READY by now and this case answers.
        case FsmResult::Reserved:
            if (InSideIsDone(ctrl)) answer(AnswerCode::Success);
            return;
        // The in-segment is rolled back before the answer, because answering gives up the block
        // through which it is reached.
        case FsmResult::ReserveRefused: TNQ_ProcOutSegFail(ctrl, ctx); return answer(AnswerCode::Unavailable);
        case FsmResult::Preempted: TNQ_ProcOutSegFail(ctrl, ctx); return answer(AnswerCode::Preempted);
        default: return;
    }
}

void TNQ_CtrlCBOnInResult(TNQ_LSP_CTRL_CB_S& ctrl, FsmResult result, TNQ_LOCAL_S& ctx) {
    if (!ctrl.inSeg) return CountIfOrphaned(ctrl, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "Tnq process ctrl cb for in-seg result, [ucReport = 0x%x]", Raw(result));

    switch (result) {
        case FsmResult::LabelReady:
            if (OutSideIsDone(ctrl)) AnswerAndRelease(ctrl, SlspResource::InSegment, AnswerCode::Success, ctx);
            return;
        case FsmResult::LabelRefused:
        case FsmResult::ReleasePending:
            TNQ_EXPECT(ctrl.inSeg->LabelState != TNQ_INSEG_STATUS_INIT);
            // The block returned by the rollback replaces ctrl from here on. Null means that the
            // rollback has cost the block its life, and then no answer is sent from here.
            if (TNQ_LSP_CTRL_CB_S* refused = TNQ_ProcInSegFail(ctrl, ctx)) {
                AnswerAndRelease(*refused, SlspResource::InSegment, AnswerCode::Unavailable, ctx);
            }
            return;
        default: return;
    }
}

// Tells the requests that share this out-segment's key about the refused bandwidth. Unlike
// AnswerAndRelease it keeps their control blocks, which also lets the loop step from one block to
// the next.
void TNQ_RspRsvpBWResvFailWithOutSegCb(const TNQ_OUT_SEGMENT_CB_S& outSeg, FsmResult result, TNQ_LOCAL_S& ctx) {
    if (result != FsmResult::ReserveRefused) return;
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "Rsp Rsvp BW Resv Fail With OutSegCb, [ucResult=%d]", Raw(result));

    const TNQ_OUT_SEG_KEY_S& key = outSeg.key;
    const TNQ_LSP_CTRL_CB_S* ctrl = TNQ_FindFirstCtrlByOutSeg(*outSeg.lsp, key);
    if (!ctrl) {
        TNQ_ERROR(ctx, "CtrlCb is NULL(%d).[uiOutIfIndex=%d, stNextHopAddr=%d, uiOutLabel=%d]", Raw(result),
                  key.OutIfIndex, key.NextHopAddr, key.OutLabel);
    }
    for (; ctrl; ctrl = TNQ_FindNextCtrlByOutSeg(*ctrl, key)) {
        TNQ_DEBUG(ctx, DebugLevel::Fsm,
                  "Rsp Rsvp BW Resv Fail.[uiOutIfIndex=%u, stNextHopAddr=%u, uiOutLabel=%u, uiInIf=%u, uiPrevHop=%u]",
                  key.OutIfIndex, key.NextHopAddr, key.OutLabel, ctrl->key.uiInIf, ctrl->key.uiPrevHop);
        TNQ_RspRsvpLspMsgWithCtrlCb(*ctrl, AnswerCode::Unavailable, ctx);
    }
}
