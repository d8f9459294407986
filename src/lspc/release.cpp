// The release of an LSP, segment by segment. It is never answered. Each segment goes through its own state
// machine, which with a standby stops halfway until that has answered; the LSP goes with its last segment,
// here or when the answer comes.
#include "fes/feature_download.h"
#include "frame/key_text.h"
#include "ha/backup_channel.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "store/counters.h"
#include "store/in_segment.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/srh.h"
#include "store/srte.h"
#include "tnq/log.h"

namespace {

// ---- A client's release. Each of these says whether it found anything. ----

bool ReleaseOutSide(const TNQ_REL_LSP_MSG_S& request, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // A request with neither flag asks nothing of this side, and false then means no more than
    // that. The caller counts a useless request only when the in side comes back empty as well.
    if (!request.Has(TNQ_REL_FLAG_OUT_SEG) && !request.Has(TNQ_REL_FLAG_BW_ONLY)) return false;
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(lsp, request.stRelOutSeg.Key());
    if (!outSeg) {
        TNQ_ERROR(ctx, "Can not find outseg!");
        return false;
    }
    TNQ_INFO(ctx, "RSVP->TNQ release inuse lsp, [uiNhlfeID = 0x%x][uiLspXcIndex = 0x%x]", outSeg->OutSegIndex,
             lsp.LspXcIndex);
    // With both flags set the full release wins. It returns the bandwidth on its way, so a
    // separate bandwidth release would be redundant.
    if (request.Has(TNQ_REL_FLAG_OUT_SEG)) {
        TNQ_ProcRelOutseg(*outSeg, ctx);
    } else {
        TNQ_ProcRelOutsegBw(*outSeg, ctx);
    }
    // True says that the segment was found, not that it is gone: with a standby it may still be
    // waiting for the answer. It may also have been freed already, so nothing reads outSeg after
    // the release.
    return true;
}

bool ReleaseSpecialLabel(const TNQ_IN_SEG_KEY_S& key, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByKey(lsp, key);
    if (!inSeg) {
        ++ctx.lspc.counts.release.inSeg;
        return false;
    }
    TNQ_ProcRelInseg(*inSeg, ctx);
    return true;
}

// The client may not have learnt its label yet, so every ordinary label from that neighbour goes.
bool ReleaseOrdinaryLabels(const TNQ_IN_SEG_KEY_S& from, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    bool found = false;
    // The walk starts at the first label above the special ones for this interface and previous
    // hop, and ends at the first segment of another neighbour. That relies on the tree keeping one
    // neighbour's segments side by side in label order. The label in the request is not used.
    for (TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs.From({TNQ_MAX_SPECIAL_LABEL + 1, from.InIfIndex, from.PrevHopAddr})) {
        if (inSeg.key.InIfIndex != from.InIfIndex || inSeg.key.PrevHopAddr != from.PrevHopAddr) break;
        TNQ_INFO(ctx, "TNQ recv release xc msg:FindInSegCb :(%s),[uiInIfIndex=0x%x, stPrevHop=0x%x, uiInLabel = 0x%x]",
                 LspKeyText(lsp.key).c_str(), from.InIfIndex, from.PrevHopAddr, inSeg.key.InLabel);
        found = true;
        TNQ_ProcRelInseg(inSeg, ctx);
    }
    return found;
}

bool ReleaseInSide(const TNQ_REL_LSP_MSG_S& request, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!request.Has(TNQ_REL_FLAG_IN_SEG)) return false;
    const TNQ_IN_SEG_KEY_S key = request.stRelInSeg.Key();
    // The requested label picks the scope: a special label names exactly one segment, any other
    // label widens the release to the neighbour.
    return IsSpecialLabel(key.InLabel) ? ReleaseSpecialLabel(key, lsp, ctx) : ReleaseOrdinaryLabels(key, lsp, ctx);
}

// ---- The other direction of a bidirectional static LSP ----

void ProcReleaseRvsOutSeg(const TNQ_LSP_CB_S& reverse, TNQ_LOCAL_S& ctx) {
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : reverse.outSegs) {
        // The free mark is set by the segment machine's Drop and Free steps, so such a segment is
        // already leaving. One that merely waits for the standby may be asked again, which is
        // harmless: in REP_SENT the machine ignores a release request.
        if ((outSeg.RelFlag & TNQ_OUT_SEG_REL_FREE) != 0) continue;
        TNQ_INFO(ctx,
                 "Slspm->TNQ release rvs outseg, [uiNhlfeID = 0x%x][uiLspXcIndex = 0x%x][Bw = %d][OutIfIndex = %d]"
                 "[NextHopAddr = 0x%x][OutLabel = %d]",
                 outSeg.OutSegIndex, reverse.LspXcIndex, reverse.bandwidth.auiBwStart[0], outSeg.key.OutIfIndex,
                 outSeg.key.NextHopAddr, outSeg.key.OutLabel);
        TNQ_ProcRelOutseg(outSeg, ctx);
    }
}

void ProcReleaseRvsInSeg(const TNQ_LSP_CB_S& reverse, TNQ_LOCAL_S& ctx) {
    for (TNQ_IN_SEGMENT_CB_S& inSeg : reverse.inSegs) {
        // Any release flag is enough to skip an in-segment, where the out side tests the free bit
        // alone.
        if (inSeg.RelFlag) continue;
        TNQ_INFO(ctx,
                 "Slspm->TNQ release rvs inseg, [IlmID = 0x%x][LspXcIndex = 0x%x][NoNeedRelLabel = %u]"
                 "[uiInIfIndex = %d][stPrevHopAddr = 0x%x][uiInLabel = %d]",
                 inSeg.InSegIndex, reverse.LspXcIndex, inSeg.NoNeedRelLabel, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr,
                 inSeg.key.InLabel);
        TNQ_ProcRelInseg(inSeg, ctx);
    }
}

// ---- The standby's answer ----

void FinishSegmentReleases(const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx) {
    if (answer.Has(TNQ_REL_FLAG_OUT_SEG) || answer.Has(TNQ_REL_FLAG_RVS_OUT_SEG)) {
        // The segment is looked up by index in the whole store. If it is gone, no event is raised
        // and the count of outstanding releases stays as it is.
        if (TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(answer.OutSegIndex, ctx)) {
            // What the answer does depends on the segment's state. In REP_SENT it frees the
            // segment; in UP, where an update took the segment back meanwhile, it sends the
            // standby a fresh backup instead.
            TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BKUP_ACK, *outSeg, ctx);
            // Takes back the one that was added when the release went to the standby. This happens
            // whatever the machine made of the answer.
            DecreaseToZero(ctx.ha.staledBlockNum);
        }
    }
    // One answer may carry both sides. This lookup goes through the context and not the LSP, so it
    // holds even if finishing the out-segment took the LSP away.
    if (answer.Has(TNQ_REL_FLAG_IN_SEG) || answer.Has(TNQ_REL_FLAG_RVS_IN_SEG)) {
        if (TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByIndex(answer.InSegIndex, ctx)) {
            TNQ_InFsm(TNQ_LABEL_INPUT_BACKUP_ACK, inSeg, ctx);
            DecreaseToZero(ctx.ha.staledBlockNum);
        }
    }
}

void FinishLabelStackRelease(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.SrteLabeStack) return TNQ_ERROR(ctx, "TNQ_ProcHaiRealDelLspRspMsg release NULL lsp SrTeLsp.");
    TNQ_INFO(ctx, "TNQ recv hai real del lsp rsp msg(%s), delete the labelstack", LspKeyText(lsp.key).c_str());
    TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    DecreaseToZero(ctx.ha.staledBlockNum);
}

void FinishSidStackRelease(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::Srh || !lsp.Ipv6SIDLsp) return TNQ_ERROR(ctx, "Release NULL srh lsp Ipv6SIDLsp.");
    TNQ_INFO(ctx, "TNQ recv hai real del lsp rsp msg(%s), delete the sidstack", LspKeyText(lsp.key).c_str());
    // The delete download takes the control block by reference, so it has to come before the block
    // is released.
    TNQ_DownloadToAllFESForSrhSidStack(*lsp.Ipv6SIDLsp, FESI_OPER_DELETE, ctx);
    TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
}

}  // namespace

// Accepts null, so that callers can pass the result of a fresh lookup. While a segment still waits
// for the standby the LSP is not empty and stays; the handler of the standby's answer calls this
// again.
void TNQ_ReleaseXcIfEmpty(TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    if (lsp && TNQ_SegmentTreeIsEmptyInLspTree(*lsp)) TNQ_ReleaseXC(*lsp, ctx);
}

void TNQ_ProcRelInseg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_InSegFsmReportResult(inSeg, FsmResult::Released, ctx);

    // These are the two states that take the short way below when no standby has to be waited for.
    // In other states the machine gets the plain release input.
    const bool hasLabel = inSeg.LabelState == TNQ_INSEG_STATUS_READY || inSeg.LabelState == TNQ_INSEG_STATUS_REP_SENT;
    if (!hasLabel || ctx.ha.ReleasesWait()) return TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_RELEASE, inSeg, ctx);

    // There is no standby to wait for, so its answer is taken as given.
    TNQ_INFO(ctx, "Release Insegment, LabelState=%d, HaState=%d.\r\n", inSeg.LabelState, Raw(ctx.ha.HaState));
    TNQ_INFO(ctx, "Release Insegment, LspType=%d.\r\n", inSeg.lsp->LspType);
    // Set ahead of the input, so that the machine takes the acknowledgement from REP_SENT, whether
    // the segment was READY or there already.
    inSeg.LabelState = TNQ_INSEG_STATUS_REP_SENT;
    TNQ_InFsm(TNQ_LABEL_INPUT_BACKUP_ACK, inSeg, ctx);
}

// Runs the whole cascade before it returns. Take an UP segment whose sibling shares its bandwidth,
// with no standby: the request moves it to WAIT_BW and queues "bandwidth down", that moves it to
// REP_SENT and queues the acknowledgement, and that frees it. The caller must therefore not use
// outSeg afterwards. With a standby the cascade stops at REP_SENT.
void TNQ_ProcRelOutseg(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_REQ, outSeg, ctx);
}

// The segment machine does not see this event; it goes to the bandwidth machine alone. The
// segment's own state changes only if that machine reports back.
void TNQ_ProcRelOutsegBw(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BW_REQ, outSeg, ctx);
}

TNQ_LSP_CB_S* TNQ_FindReleasedLsp(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    LspControlCounters& counts = ctx.lspc.counts;
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    // An LSP that belongs to another client instance is treated as not found, with the same
    // counter and message, so a client can release only its own.
    if (!lsp || lsp->RsvpInstanceID != request.uiClientPid) {
        ++counts.release.lsp;
        TNQ_ERROR(ctx, "No lsp cb found with key [%s]", LspKeyText(request.stLspKey).c_str());
        return nullptr;
    }
    const bool bothSides = request.Has(TNQ_REL_FLAG_IN_SEG) && request.Has(TNQ_REL_FLAG_OUT_SEG);
    // A transit P2P release that names one side only is counted, not refused.
    if (lsp->Is(TNQ_LSP_TYPE_P2P) && lsp->LsrRole == NodeRole::Transit && !bothSides) ++counts.partialTransitReleases;
    return lsp;
}

Result TNQ_ProcRelLspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.stRelOutSeg;
    const InSegRequest& in = request.stRelInSeg;
    TNQ_INFO(ctx,
             "TNQ recv release xc msg(%s),[uiOutIfIndex=0x%x, stNextHop=0x%x, uiOutLabel = 0x%x]"
             "[uiInIfIndex=0x%x, stPrevHop=0x%x, uiInLabel = 0x%x], [ucReleaseFlag = 0x%x]",
             LspKeyText(request.stLspKey).c_str(), out.uiOutIfIndex, out.stNextHop, out.uiOutLabel, in.uiInIfIndex,
             in.stPrevHopAddr, in.uiInLabel, request.ucReleaseFlag);

    TNQ_LSP_CB_S* lsp = TNQ_FindReleasedLsp(request, ctx);
    if (!lsp) return TNQ_OK;

    const bool foundOut = ReleaseOutSide(request, *lsp, ctx);
    const bool foundIn = ReleaseInSide(request, *lsp, ctx);
    // One side found is enough. A request for both sides that matches just the in-segment is not
    // counted here.
    if (!foundOut && !foundIn) {
        TNQ_ERROR(ctx, "Corresponding segment cb not found.");
        ++ctx.lspc.counts.releasesOfNothing;
    }
    // Also reached when nothing was found, so a request for an LSP that has no segments left still
    // removes the LSP.
    TNQ_ReleaseXcIfEmpty(lsp, ctx);
    return TNQ_OK;
}

void TNQ_ProcReleaseRvsLspXc(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq proc release rvs lsp xc,[LspXcIndex:%u]", lsp.LspXcIndex);
    TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx);
    // A missing reverse direction is an ordinary case, so it is logged as information and not as
    // an error.
    if (!reverse) return TNQ_INFO(ctx, "Rvs lsp xc is null,[LspXcIndex:%u]", lsp.LspXcIndex);
    ProcReleaseRvsOutSeg(*reverse, ctx);
    ProcReleaseRvsInSeg(*reverse, ctx);
    TNQ_ReleaseXcIfEmpty(reverse, ctx);
}

void TNQ_ProcHaiRealDelLspRspMsg(const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = answer.stLspKey;
    TNQ_INFO(ctx,
             "TNQ recv hai real del lsp rsp msg(%s), [RelFlag=0x%x], [uiInSegIndex = 0x%x], [uiOutSegIndex = 0x%x]",
             LspKeyText(key).c_str(), answer.ucReleaseFlag, answer.InSegIndex, answer.OutSegIndex);
    // Checked before anything is touched: an answer that fails leaves the segments waiting as they
    // were.
    if (TNQ_VerifyTnqHaiRelLspAckMsg(answer, ctx) != TNQ_OK) {
        return TNQ_ERROR(ctx, "Verify tnqhai rel lsp ack msg fail");
    }

    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        ++ctx.lspc.counts.releaseAnswer.lsp;
        return TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Cannot find lsp cb when proc release lsp ack msg(%s)",
                              LspKeyText(key).c_str());
    }

    // The last step of a release may hand a static LSP back to its manager, which may free it.
    const auto tracked = ctx.lsps.byXcIndex.Track(*lsp);
    FinishSegmentReleases(answer, ctx);
    // Works from the key in the answer, not from the LSP, which may be gone by now.
    TNQ_COR_KOT_DeleteSrLsp(key, ctx);
    lsp = tracked.Get();
    if (!lsp) return;

    if (answer.Has(TNQ_REL_FLAG_LABEL_STACK)) FinishLabelStackRelease(*lsp, ctx);
    if (answer.Has(TNQ_REL_FLAG_SID_STACK)) FinishSidStackRelease(*lsp, ctx);
    // Has to stand between the two steps: it judges the segment counts left after the releases
    // above, and it reads the LSP that the next call may free. A former bud with no in-segment and
    // two out-segments, one of them up, gives one notification.
    TNQ_CheckSegmentValid(*lsp, answer, ctx);
    TNQ_ReleaseXcIfEmpty(lsp, ctx);
}

void TNQ_ProcHaiRbSyncLspRspMsg(const TNQ_LSP_KEY_S& lspKey, const TNQ_OUT_SEG_KEY_S& outSegKey, uint32_t transNum,
                                TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv Rb Sync  lsp rsp msg(%s)", LspKeyText(lspKey).c_str());
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(lspKey, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Cannot find lsp cb when proc Rb Sync lsp ack msg(%s)", LspKeyText(lspKey).c_str());

    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(*lsp, outSegKey);
    if (!outSeg) {
        return TNQ_ERROR(ctx, "Cannot find outsegment when proc Rb Sync lsp ack msg(%s)", LspKeyText(lspKey).c_str());
    }
    // On a mismatch no event is raised, and the bandwidth machine stays where it was.
    if (TNQ_VerifyTnqHaiRbSyncLspAckMsg(*lsp, *outSeg, transNum, ctx) != TNQ_OK) {
        return TNQ_ERROR(ctx, "Verify trans num fail");
    }
    // Only the bandwidth machine takes this event, so the acknowledgement does not itself move the
    // segment machine.
    TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BW_BKUP_ACK, *outSeg, ctx);
}
