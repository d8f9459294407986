// A client's reservation and connection of a GMPLS LSP. A reservation sets up the reverse direction, a
// connection the forward one, each with an in- and an out-segment. In-labels come from the data link
// behind the in-interface, not from the label agent, and no bandwidth is asked for, so the state machines
// only install what the request made.
//
// A request that names no in-label is given the one that its neighbour already holds, so that a repeated
// request keeps its label and its entry; the walk for it starts at label 0 in both directions.
#include <cstring>

#include "client/encode.h"
#include "frame/key_text.h"
#include "lspc/gmpls.h"
#include "lspc/lsp_control.h"
#include "store/counters.h"
#include "store/gmpls.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/out_segment.h"
#include "store/rsvp.h"
#include "tnq/log.h"
#include "tnq/wire/tnqi.h"

namespace {

// How the two directions differ.
struct Direction {
    // Pointers to members let one set of functions work on either half of a request. Through
    // request.*side.in they reach the request's own record, so a label written there is seen by
    // the later steps and by the answer.
    InSegRequest TNQ_COMMON_LSP_MSG_S::*in;
    OutSegRequest TNQ_COMMON_LSP_MSG_S::*out;
    // Tested with request.Has: a side whose part the request does not name is skipped and its
    // pointer stays null.
    LspPart inPart;
    LspPart outPart;
    bool reverse;
    // Bits for the `created` mask. They are set for what this request made, not for what it found,
    // and UndoCreated goes by them.
    uint8_t inCreated;
    uint8_t outCreated;
    const char* inCreatedText;
    const char* inFailedText;
    const char* outCreatedText;
    const char* outFailedText;
};

// Used for MSG_TNQI_CONNECT_LSP_XC.
constexpr Direction kForward{
    &TNQ_COMMON_LSP_MSG_S::in,
    &TNQ_COMMON_LSP_MSG_S::out,
    TNQ_TLV_FLAG_IN_SEG,
    TNQ_TLV_FLAG_OUT_SEG,
    false,
    TNQ_GMPLS_CREATED_IN_SEG,
    TNQ_GMPLS_CREATED_OUT_SEG,
    "Gmpls create in segment success.",
    "Gmpls create in segment failed.",
    "Gmpls create out segment success.",
    "Gmpls create out segment failed.",
};

// Used for MSG_TNQI_RESERVE_LSP_XC. Besides the fields and texts, `reverse` changes how
// FindHeldInSeg treats a label that disagrees.
constexpr Direction kReverse{
    &TNQ_COMMON_LSP_MSG_S::reverseIn,
    &TNQ_COMMON_LSP_MSG_S::reverseOut,
    TNQ_TLV_FLAG_RVS_IN_SEG,
    TNQ_TLV_FLAG_RVS_OUT_SEG,
    true,
    TNQ_GMPLS_CREATED_RVS_IN_SEG,
    TNQ_GMPLS_CREATED_RVS_OUT_SEG,
    "Gmpls create rvs in segment success.",
    "Gmpls create rvs in segment failed.",
    "Gmpls create rvs out segment success.",
    "Gmpls create rvs out segment failed.",
};

// The in-segment that the neighbour already holds, if the request may have it. `error` is set when the
// request names a label that disagrees with it.
TNQ_IN_SEGMENT_CB_S* FindHeldInSeg(InSegRequest& in, TNQ_LSP_CB_S& lsp, const Direction& side, bool& error,
                                   TNQ_LOCAL_S& ctx) {
    const bool anyLabel = in.uiInLabel == TNQ_INVALID_LABEL;
    // A forward request that names label 500 starts its walk at 500, so a segment that the
    // neighbour holds at 300 is not met and does not count as a disagreement. A reverse request
    // starts at 0 whether or not it names a label.
    const uint32_t from = side.reverse || anyLabel ? 0 : in.uiInLabel;
    for (TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs.From({from, in.uiInIfIndex, in.stPrevHopAddr})) {
        const TNQ_IN_SEG_KEY_S& key = inSeg.key;
        // Ends the walk at the first segment of another interface or hop. This relies on the
        // segments of one neighbour standing next to each other in the walk's order.
        if (key.InIfIndex != in.uiInIfIndex || key.PrevHopAddr != in.stPrevHopAddr) break;
        // A segment already marked to go is not handed out again. It is put through its release
        // and the walk goes on to the next one.
        if (inSeg.RelFlag) {
            TNQ_ProcRelInseg(inSeg, ctx);
            continue;
        }
        if (key.InLabel == in.uiInLabel) return &inSeg;
        if (!side.reverse) {
            TNQ_INFO(ctx, "Gmpls create segment find old info.InIfIndex=%u,PreHop=%u,InLabel=%u.", key.InIfIndex,
                     key.PrevHopAddr, key.InLabel);
        }
        if (anyLabel) {
            // Written back into the request, so that what follows works with the label the
            // neighbour holds and not with the invalid one.
            in.uiInLabel = key.InLabel;
            return &inSeg;
        }
        // Forward, the label must agree: if 500 is named and the walk meets 600, the request fails
        // before a segment is made.
        if (!side.reverse) {
            TNQ_ERROR(ctx, "Gmpls tnq data and rsvp not right, return error.");
            error = true;
            return nullptr;
        }
        // In reverse the held segment wins over the label named: with 500 named and 300 held, the
        // segment of 300 is returned, `error` stays false and no new one is made.
        TNQ_ERROR(ctx, "Gmpls tnq data and rsvp not right, label=%u.", key.InLabel);
        return &inSeg;
    }
    return nullptr;
}

// Takes the label first and builds the segment with it. On failure `made` is null and no created
// bit is set, so whatever was taken until then has to be given back here.
Result CreateInSeg(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, const Direction& side, TNQ_IN_SEGMENT_CB_S*& made,
                   TNQ_LOCAL_S& ctx) {
    InSegRequest& in = request.*side.in;
    TNQ_GMPLS_LSP_INFO_S& info = *lsp.GmplsLspInfo;
    if (TNQ_ProcAllocGmplsLspLabel(in, lsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Gmpls alloc label in segment failed.");
        // The request itself is what the refusal is answered with, so the suggestion is put there
        // before the error goes up. The special result becomes AnswerCode::NoLabel in
        // TNQ_ProcCommonGmplsLspMsg.
        request.gmpls.uiSuggestedLabel = info.SuggestLabel;
        return TNQ_GMPLS_ERR_NO_LABEL;
    }
    made = TNQ_CreateInSegCb(in, lsp, IndexMode::Fresh, ctx);
    if (!made) {
        TNQ_ERROR(ctx, "%s", side.inFailedText);
        // The label is already taken but no segment owns it, and UndoCreated would not see it.
        // Without this step it would stay taken on the data link.
        if (TNQ_GMPLS_DATALINK_RES_S* dataLink = TNQ_GMPLS_InSegDataLink(info, in.uiInIfIndex, ctx)) {
            TNQ_GMPLS_FreeDataLinkLabel(*dataLink, info, in.uiInLabel, ctx);
        }
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "%s", side.inCreatedText);
    // From this state the in-segment machine answers an add with Ready and SayReady. From Init the
    // same input would lead to Apply and ask the label agent for a label.
    made->LabelState = TNQ_INSEG_STATUS_NO_NEED_LABEL;
    TNQ_SetInSegReverse(*made, side.reverse, ctx);
    ++(side.reverse ? ctx.counts.GmplsRvsInSegmentCount : ctx.counts.GmplsInSegmentCount);
    return TNQ_OK;
}

TNQ_OUT_SEGMENT_CB_S* ProvideOutSeg(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, const Direction& side,
                                    uint8_t& created, TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.*side.out;
    // The look-up uses the whole key, so the same next hop with another out-label gets a segment
    // of its own. A held segment returns before the created bit is set, which keeps a later undo
    // from freeing it.
    if (TNQ_OUT_SEGMENT_CB_S* held = TNQ_FindOutSegCbByKey(lsp, out.Key())) return held;
    TNQ_OUT_SEGMENT_CB_S* made = TNQ_CreateOutSegCb(out, request.stBwInfo, lsp, IndexMode::Fresh, ctx);
    if (!made) {
        TNQ_ERROR(ctx, "%s", side.outFailedText);
        return nullptr;
    }
    TNQ_INFO(ctx, "%s", side.outCreatedText);
    made->BwState = TNQ_OUT_BW_STATUS_NO_NEED_BW;
    TNQ_SetOutSegReverse(*made, side.reverse, ctx);
    // Set here because the caller cannot tell a made segment from a held one by the pointer it
    // gets back.
    created |= side.outCreated;
    ++(side.reverse ? ctx.counts.GmplsRvsOutSegmentCount : ctx.counts.GmplsOutSegmentCount);
    return made;
}

// Does the in-side first, then the out-side, and fills `key` for the control block on the way. It
// does not clean up after itself: on failure the pointers and `created` tell the caller what to
// undo.
Result CreateSegments(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, const Direction& side,
                      TNQ_IN_SEGMENT_CB_S*& inSeg, TNQ_OUT_SEGMENT_CB_S*& outSeg, TNQ_CTRL_CB_KEY_S& key,
                      uint8_t& created, TNQ_LOCAL_S& ctx) {
    InSegRequest& in = request.*side.in;
    const OutSegRequest& out = request.*side.out;
    if (side.reverse) {
        TNQ_INFO(ctx,
                 "Gmpls create rvs segment info.InIfIndex=%u,PreHop=%u,InLabel=%u,OutIfIndex=%u,NextHop=%u,OutLabel=%u",
                 in.uiInIfIndex, in.stPrevHopAddr, in.uiInLabel, out.uiOutIfIndex, out.stNextHop, out.uiOutLabel);
    } else {
        TNQ_INFO(ctx,
                 "Gmpls create segment info.InIfIndex=%u,PreHop=%u,InLabel=%u,OutIfIndex=%u,NextHop=%u,OutLabel=%u",
                 in.uiInIfIndex, in.stPrevHopAddr, in.uiInLabel, out.uiOutIfIndex, out.stNextHop, out.uiOutLabel);
    }
    // Cleared before the first return, so that the undo finds null for a side that was not
    // reached.
    inSeg = nullptr;
    outSeg = nullptr;

    const TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(request.uiClientPid, ctx);
    if (!rsvp) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "RSVP info not found while create local resource.[hCompPid = 0x%x]",
                       request.uiClientPid);
        return TNQ_ERR_FAILED;
    }
    // CreateInSeg dereferences this record without a test of its own.
    if (!TNQ_EXPECT(lsp.GmplsLspInfo)) return TNQ_ERR_FAILED;
    const uint32_t smoothVersion = rsvp->uiSmoothNum;

    if (request.Has(side.inPart)) {
        bool error = false;
        inSeg = FindHeldInSeg(in, lsp, side, error, ctx);
        if (error) return TNQ_ERR_FAILED;
        if (!inSeg) {
            if (Result result = CreateInSeg(request, lsp, side, inSeg, ctx); result != TNQ_OK) return result;
            created |= side.inCreated;
        }
        // A held segment is stamped like a new one, so a repeated request brings its number up to
        // the client's present one.
        inSeg->SmoothVerNum = smoothVersion;
        // The in-label is left out of the control block's key, unlike the out-label below. Fields
        // of a side that the request does not name stay zero, as the caller cleared them.
        key.uiInIf = in.uiInIfIndex;
        key.uiPrevHop = in.stPrevHopAddr;
    }
    if (request.Has(side.outPart)) {
        outSeg = ProvideOutSeg(request, lsp, side, created, ctx);
        if (!outSeg) return TNQ_ERR_FAILED;
        outSeg->SmoothVerNum = smoothVersion;
        // The segment's value is set before the LSP's MTU is worked out again, so that the
        // calculation can take it into account.
        outSeg->Mtu = out.uiMtu;
        lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
        key.uiOutIf = out.uiOutIfIndex;
        key.uiNextHop = out.stNextHop;
        key.uiOutLabel = out.uiOutLabel;
    }
    return TNQ_OK;
}

// Frees what a failed request made, the reverse side first. A new in-segment's label goes back to its data
// link with it.
void UndoCreated(uint8_t created, TNQ_LSP_CB_S*& lsp, TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_OUT_SEGMENT_CB_S* outSeg,
                 TNQ_LOCAL_S& ctx) {
    // One request works on one direction, so `inSeg` is the segment that whichever of the two bits
    // is set stands for. If a reservation finds its in-segment and makes its out-segment, just the
    // out-bit is set and the in-segment stays.
    if ((created & (TNQ_GMPLS_CREATED_RVS_IN_SEG | TNQ_GMPLS_CREATED_IN_SEG)) != 0 && inSeg) {
        TNQ_ReleaseInSeg(*inSeg, ctx);
    }
    if ((created & (TNQ_GMPLS_CREATED_RVS_OUT_SEG | TNQ_GMPLS_CREATED_OUT_SEG)) != 0 && outSeg) {
        TNQ_ReleaseOutSeg(*outSeg, ctx);
    }
    // The LSP comes after its segments. The caller's pointer is cleared when the LSP is gone,
    // because it is used again after the failure.
    if ((created & TNQ_GMPLS_CREATED_LSP) != 0 && TNQ_ReleaseXC(*lsp, ctx)) lsp = nullptr;
}

// Runs the out-side machine, then the in-side one, as the judgement says. When neither is to run,
// the request is answered at once and its control block is rolled back and released.
void StartMachines(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    // A copy, not a reference: the block may be freed by the out-side run, and the key is needed
    // afterwards to look for it.
    const TNQ_CTRL_CB_KEY_S key = ctrl.key;
    const auto lsp = ctx.lsps.byXcIndex.Track(*ctrl.lsp);
    const Judgement judgement = TNQ_JudgeProcGmplsCommon(ctrl, ctx);
    if (judgement.runOut && ctrl.outSeg) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ process common lsp msg and call out-segment fsm.");
        TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RESERVE_REQ, *ctrl.outSeg, ctx);
    } else if (!judgement.runOut && !judgement.runIn) {
        // With a segment the answer is built from the control block, otherwise from the request.
        // Either way it is sent before the block is released.
        if (ctrl.inSeg || ctrl.outSeg) {
            TNQ_RspRsvpLspMsgWithCtrlCb(ctrl, judgement.code, ctx);
        } else {
            TNQ_RspRsvpLspMsgWithCommonLspXc(request, judgement.code, ctx);
        }
        TNQ_RollbackCommLspProcess(ctrl, ctx);
        return TNQ_ReleaseCtrlCb(ctrl, ctx);
    }
    if (!judgement.runIn || !lsp.Get()) return;

    // The out-side run may have answered the request and freed its block, so look it up again.
    const TNQ_LSP_CTRL_CB_S* pending = TNQ_FindCtrlCb(*lsp.Get(), key);
    // A new in-segment goes from NO_NEED_LABEL to Ready here and reports to the waiting control
    // blocks. One that is already Ready reports again, and one whose release waits for the standby
    // reports that it is busy.
    if (pending && pending->inSeg) TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_ADD, pending->inSeg, ctx);
}

// The bandwidth is only told to the interface manager: a request that joins the LSP brings what RSVP asks for now.
// One that RSVP sends after releasing the LSP whole, while the release is still under way, makes the LSP anew: it
// has the request's bandwidth, or none when the request names none, as an LSP that the request created would.
// Otherwise a request without a bandwidth leaves the LSP's, which the other direction's request brought.
void TakeBandwidthOfJoiningRequest(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_BW_INFO_S wanted{};
    if (request.Has(TNQ_TLV_FLAG_BW_INFO)) {
        wanted = request.stBwInfo;
    } else if (TNQ_KeepsOnlyLeavingSegments(lsp)) {
        wanted.uiPir = request.stBwInfo.uiPir;
    } else {
        return;
    }
    // An unchanged bandwidth needs no recount. The records are compared byte by byte, which is why
    // `wanted` starts out zeroed.
    if (std::memcmp(&lsp.bandwidth, &wanted, sizeof wanted) == 0) return;
    if (!request.Has(TNQ_TLV_FLAG_BW_INFO)) {
        TNQ_INFO(ctx, "The gmpls lsp is made anew while its release waits, without bandwidth[BwStart0 = %u].",
                 lsp.bandwidth.auiBwStart[0]);
    }
    lsp.bandwidth = wanted;
    TNQ_RecountLspForDisplays(lsp, ctx);
}

}  // namespace

Result TNQ_GMPLS_CreateSegmentInfo(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_IN_SEGMENT_CB_S*& inSeg,
                                   TNQ_OUT_SEGMENT_CB_S*& outSeg, TNQ_CTRL_CB_KEY_S& key, uint8_t& created,
                                   TNQ_LOCAL_S& ctx) {
    return CreateSegments(request, lsp, kForward, inSeg, outSeg, key, created, ctx);
}

Result TNQ_GMPLS_CreateRvsSegmentInfo(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_IN_SEGMENT_CB_S*& inSeg,
                                      TNQ_OUT_SEGMENT_CB_S*& outSeg, TNQ_CTRL_CB_KEY_S& key, uint8_t& created,
                                      TNQ_LOCAL_S& ctx) {
    return CreateSegments(request, lsp, kReverse, inSeg, outSeg, key, created, ctx);
}

// `lsp` is null on entry when the LSP has to be made, and may be null again after a failure. On
// success both `lsp` and `ctrl` are set.
Result TNQ_CreateLocalResGmplsLsp(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, TNQ_LSP_CTRL_CB_S*& ctrl,
                                  TNQ_LOCAL_S& ctx) {
    uint8_t created = 0;
    if (!lsp) {
        lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
        if (!lsp) {
            TNQ_ERROR(ctx, "Reserve lsp msg create lsp cb failed.");
            return TNQ_ERR_FAILED;
        }
        created |= TNQ_GMPLS_CREATED_LSP;
    } else {
        TakeBandwidthOfJoiningRequest(request, *lsp, ctx);
    }
    // Done before the segments, since taking an in-label works with this record.
    if (lsp->GmplsLspInfo) TNQ_GMPLS_FillGmplsLspInfo(request, *lsp, ctx);

    TNQ_IN_SEGMENT_CB_S* inSeg = nullptr;
    TNQ_OUT_SEGMENT_CB_S* outSeg = nullptr;
    TNQ_CTRL_CB_KEY_S key{};
    // Another message type keeps this failure, makes no segments and goes straight to the undo.
    Result result = TNQ_ERR_FAILED;
    if (request.ucMsgType == MSG_TNQI_RESERVE_LSP_XC) {
        result = TNQ_GMPLS_CreateRvsSegmentInfo(request, *lsp, inSeg, outSeg, key, created, ctx);
    } else if (request.ucMsgType == MSG_TNQI_CONNECT_LSP_XC) {
        result = TNQ_GMPLS_CreateSegmentInfo(request, *lsp, inSeg, outSeg, key, created, ctx);
    }
    ctrl = result == TNQ_OK ? TNQ_CreateOrUpdateCtrlCb(*lsp, key, request, outSeg, inSeg, ctx) : nullptr;
    if (ctrl) return TNQ_OK;

    UndoCreated(created, lsp, inSeg, outSeg, ctx);
    // The segments may have succeeded and the control block failed. TNQ_OK must not be returned
    // then, because the caller dereferences `ctrl` on success.
    return result == TNQ_OK ? TNQ_ERR_FAILED : result;
}

void TNQ_ProcCommonGmplsLspMsg(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // A key of another type is logged and dropped here, before an LSP is looked up or made.
    if (request.stLspKey.type != LspKeyType::Gmpls) {
        return TNQ_ERROR(ctx, "TNQ proc gmpls lsp, but it not [usKeyType = %d].", Raw(request.stLspKey.type));
    }
    TNQ_INFO(ctx, "TNQ recv common xc msg(%s)", LspKeyText(request.stLspKey).c_str());

    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (lsp) {
        ++ctx.lspc.counts.requestsOnExistingLsp;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "The lsp cb existed.");
        if (TNQ_ValidateCommonMsg(request, *lsp, ctx) != TNQ_OK) return TNQ_ReleaseXcIfEmpty(lsp, ctx);
    }

    TNQ_LSP_CTRL_CB_S* ctrl = nullptr;
    if (const Result result = TNQ_CreateLocalResGmplsLsp(request, lsp, ctrl, ctx); result != TNQ_OK) {
        const bool noLabel = result == TNQ_GMPLS_ERR_NO_LABEL;
        TNQ_RspRsvpLspMsgWithCommonLspXc(request, noLabel ? AnswerCode::NoLabel : AnswerCode::Failed, ctx);
        // An LSP that was there before the request is not undone with it, but it may hold no
        // segments, so it is offered for release here.
        return TNQ_ReleaseXcIfEmpty(lsp, ctx);
    }
    // The machines may free the LSP while they run. The raw pointer must not be used after
    // StartMachines; the tracker tells whether the LSP is still there.
    const auto tracked = ctx.lsps.byXcIndex.Track(*lsp);
    StartMachines(request, *ctrl, ctx);
    TNQ_ReleaseXcIfEmpty(tracked.Get(), ctx);
}
