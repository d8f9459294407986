// A ctrl block remembers a request while the state machines work on its segments, and is what the
// answer is made from. Blocks are ordered by their out side, so those of one out-segment are adjacent
// and those of one in-segment are not. The judgement says which machines a request needs at all.
#include "lspc/ctrl_block.h"

#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/tnqi.h"

namespace {

// Blocks of one out-segment are adjacent, so the first block that differs in out-label,
// out-interface or next hop ends the walk. Null passes through, which lets both finders hand over
// a lookup's result unchecked.
TNQ_LSP_CTRL_CB_S* IfOnOutSeg(TNQ_LSP_CTRL_CB_S* ctrl, const TNQ_OUT_SEG_KEY_S& outSeg) {
    if (!ctrl) return nullptr;
    return outSeg == TNQ_OUT_SEG_KEY_S{ctrl->key.uiOutLabel, ctrl->key.uiOutIf, ctrl->key.uiNextHop} ? ctrl : nullptr;
}

// Tests the block it is given before moving on, so a caller continuing a walk must pass the
// successor, or it would get the same block again. The scan is linear and runs to the end of the
// LSP's blocks when nothing matches.
TNQ_LSP_CTRL_CB_S* SkipToInSeg(TNQ_LSP_CTRL_CB_S* ctrl, const TNQ_IN_SEG_KEY_S& inSeg) {
    while (ctrl && (ctrl->key.uiInIf != inSeg.InIfIndex || ctrl->key.uiPrevHop != inSeg.PrevHopAddr)) {
        ctrl = ctrl->lsp->ctrlCbs.Next(*ctrl);
    }
    return ctrl;
}

// Leaves both run flags false, so the caller answers at once with Failed instead of starting a
// machine on a segment that is going away.
constexpr Judgement kWaitForStandby{.code = AnswerCode::Failed};

// A check is satisfied by bandwidth that is either checked or reserved. Without an out-segment
// there is nothing to check, and the default judgement, Success with no side to run, applies.
Judgement JudgeCheck(const TNQ_OUT_SEGMENT_CB_S* outSeg) {
    if (!outSeg) return {};
    if (outSeg->SegmentState == TNQ_OUT_SEG_STATUS_REP_SENT) return kWaitForStandby;
    return {.runOut = outSeg->BwState != TNQ_OUT_BW_STATUS_RESERVED && outSeg->BwState != TNQ_OUT_BW_STATUS_CHECKED};
}

// A release pending on either side refuses the whole request, even if the other side is ready.
// Checked bandwidth is not enough here: with BwState CHECKED and LabelState READY the result is
// runOut true and runIn false.
Judgement JudgeConnection(const TNQ_OUT_SEGMENT_CB_S* outSeg, const TNQ_IN_SEGMENT_CB_S* inSeg) {
    if (outSeg && outSeg->SegmentState == TNQ_OUT_SEG_STATUS_REP_SENT) return kWaitForStandby;
    if (inSeg && inSeg->LabelState == TNQ_INSEG_STATUS_REP_SENT) return kWaitForStandby;
    return {.runOut = outSeg && outSeg->BwState != TNQ_OUT_BW_STATUS_RESERVED,
            .runIn = inSeg && inSeg->LabelState != TNQ_INSEG_STATUS_READY};
}

}  // namespace

TNQ_LSP_CTRL_CB_S* TNQ_CreateCtrlCb(TNQ_LSP_CB_S& lsp, const TNQ_CTRL_CB_KEY_S& key, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_LSP_CTRL_CB_S> ctrl(TNQ_New<TNQ_LSP_CTRL_CB_S>(MemClass::OutSegment, ctx));
    if (!ctrl) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc control cb failed");
        return nullptr;
    }
    // The key has to be in place before the insert, since the blocks are ordered by it. Until
    // release() the owner frees the block, so a refused insert leaks nothing.
    ctrl->key = key;
    ctrl->lsp = &lsp;
    if (!TNQ_EXPECT(lsp.ctrlCbs.Insert(*ctrl))) return nullptr;

    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Create ctrl cb success! [uiInIf = 0x%x], [uiPrevHop = 0x%x]"
              "[uiNextHop = 0x%x], [uiOutIf = 0x%x], [uiOutLabel = 0x%x]",
              key.uiInIf, key.uiPrevHop, key.uiNextHop, key.uiOutIf, key.uiOutLabel);
    return ctrl.release();
}

TNQ_LSP_CTRL_CB_S* TNQ_CreateOrUpdateCtrlCb(TNQ_LSP_CB_S& lsp, const TNQ_CTRL_CB_KEY_S& key,
                                            const TNQ_COMMON_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S* outSeg,
                                            TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CTRL_CB_S* ctrl = TNQ_FindCtrlCb(lsp, key);
    if (!ctrl) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Do not find the ctrl cb so create it.");
        ctrl = TNQ_CreateCtrlCb(lsp, key, ctx);
        if (!ctrl) return nullptr;
    }

    // A block that has outlived its segments waits for nothing, and must not bar its key to other requests.
    const bool pending = ctrl->outSeg || ctrl->inSeg;
    // A waiting block accepts a further request of its own type, whose sub-LSP key, LSP key and
    // transaction number then replace the earlier ones. The test comes before these writes, so a
    // refused request leaves the waiting one intact.
    if (!TNQ_EXPECT(!pending || ctrl->msgType == request.ucMsgType)) {
        ++ctx.lspc.counts.ctrlTypeConflicts;
        return nullptr;
    }
    ctrl->msgType = request.ucMsgType;
    ctrl->subLspKey = request.stSubLspKey;
    ctrl->lspKey = request.stLspKey;
    ctrl->transNum = request.uiTransNum;
    if (outSeg) ctrl->outSeg = outSeg;
    if (inSeg) ctrl->inSeg = inSeg;
    return ctrl;
}

TNQ_LSP_CTRL_CB_S* TNQ_FindFirstCtrlByOutSeg(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& outSeg) {
    // The two zeros are the lowest in-side, so the search lands on the out-segment's first block
    // or on one past it. If label 150 is asked for and the next block has 200, IfOnOutSeg turns
    // that block into null.
    return IfOnOutSeg(lsp.ctrlCbs.FindOrNext({outSeg.OutIfIndex, outSeg.NextHopAddr, outSeg.OutLabel, 0, 0}), outSeg);
}

TNQ_LSP_CTRL_CB_S* TNQ_FindNextCtrlByOutSeg(const TNQ_LSP_CTRL_CB_S& ctrl, const TNQ_OUT_SEG_KEY_S& outSeg) {
    return IfOnOutSeg(ctrl.lsp->ctrlCbs.Next(ctrl), outSeg);
}

void TNQ_MoveCtrlCbsToOutLabel(TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& from, uint32_t outLabel, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CTRL_CB_S* next = TNQ_FindFirstCtrlByOutSeg(lsp, from);
    while (TNQ_LSP_CTRL_CB_S* ctrl = next) {
        // The successor is taken while the block still has its old place; after the reinsert, Next
        // would continue from the new label and miss the rest.
        next = TNQ_FindNextCtrlByOutSeg(*ctrl, from);
        // The key orders the blocks, so it may change only while the block is out of the
        // collection.
        lsp.ctrlCbs.Erase(*ctrl);
        ctrl->key.uiOutLabel = outLabel;
        if (lsp.ctrlCbs.Insert(*ctrl)) continue;
        // The new key is taken by another request. The old label is put back, and as that place
        // was vacated just above, the second insert is expected to succeed.
        ctrl->key.uiOutLabel = from.OutLabel;
        TNQ_EXPECT(lsp.ctrlCbs.Insert(*ctrl));
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Ctrl cb stays on out-label %u, [uiInIf = 0x%x], [uiPrevHop = 0x%x]",
                  from.OutLabel, ctrl->key.uiInIf, ctrl->key.uiPrevHop);
    }
}

TNQ_LSP_CTRL_CB_S* TNQ_FindFirstCtrlByInSeg(const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEG_KEY_S& inSeg) {
    return SkipToInSeg(lsp.ctrlCbs.First(), inSeg);
}

TNQ_LSP_CTRL_CB_S* TNQ_FindNextCtrlByInSeg(const TNQ_LSP_CTRL_CB_S& ctrl, const TNQ_IN_SEG_KEY_S& inSeg) {
    return SkipToInSeg(ctrl.lsp->ctrlCbs.Next(ctrl), inSeg);
}

// A message type other than these two keeps the default judgement: nothing to run, and Success as
// the answer. A reservation is judged by its out-segment alone, a connection by both segments.
Judgement TNQ_JudgeProcCommon(const TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    Judgement judgement;
    if (ctrl.msgType == MSG_TNQI_RESERVE_LSP_XC) judgement = JudgeCheck(ctrl.outSeg);
    if (ctrl.msgType == MSG_TNQI_CONNECT_LSP_XC) judgement = JudgeConnection(ctrl.outSeg, ctrl.inSeg);
    TNQ_DEBUG(ctx, DebugLevel::Fsm,
              "The need process flag is:[ucNeedProcOut = %x],[ucNeedProcIn = %x], [uiRetCode = 0x%x]", judgement.runOut,
              judgement.runIn, Raw(judgement.code));
    return judgement;
}

// A GMPLS reservation sets up the reverse direction, so it is judged as a connection is.
Judgement TNQ_JudgeProcGmplsCommon(const TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    if (ctrl.outSeg) {
        TNQ_DEBUG(ctx, DebugLevel::Fsm, "The outseg state is:[OutSegStat = %x], [BwStat = %x].",
                  ctrl.outSeg->SegmentState, ctrl.outSeg->BwState);
    }
    if (ctrl.inSeg) TNQ_DEBUG(ctx, DebugLevel::Fsm, "The inseg state is:[InLabelStat = %x].", ctrl.inSeg->LabelState);

    const Judgement judgement = JudgeConnection(ctrl.outSeg, ctrl.inSeg);
    TNQ_DEBUG(ctx, DebugLevel::Fsm,
              "The need process flag is:[ucNeedProcOut = %x],[ucNeedProcIn = %x], [uiRetCode = 0x%x].",
              judgement.runOut, judgement.runIn, Raw(judgement.code));
    return judgement;
}
