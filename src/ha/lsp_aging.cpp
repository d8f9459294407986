// Releases the segments and leaves that their client no longer holds: after its smoothing those that
// it did not confirm, after the removal of its PID all.
//
// An RSVP instance gets a second chance: what it has not confirmed is first only marked, and goes if
// the next smoothing does not confirm it either. After a switchover it goes at once.
#include "client/send.h"
#include "frame/jobs.h"
#include "frame/statistics.h"
#include "frame/verification.h"
#include "ha/aging.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "ha/client_smoothing.h"
#include "ha/master.h"
#include "ha/standby.h"
#include "kot/kot.h"
#include "lspc/gmpls.h"
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "store/aging_log.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/rsvp.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/walk.h"

namespace {

using AgedText = FixedText<320>;

// Releasing a piece may free the others and the LSP itself. So `visit` says whether it has released,
// and then the LSP is looked up again. Gives the LSP, or null if it is gone.
template <class Pieces, class Visit>
TNQ_LSP_CB_S* ForEachPiece(TNQ_LSP_CB_S* lsp, Pieces TNQ_LSP_CB_S::*pieces, const TNQ_LOCAL_S& ctx, Visit visit) {
    if (!lsp) return nullptr;
    const TNQ_LSP_KEY_S lspKey = lsp->key;
    for (auto* piece = (lsp->*pieces).First(); piece;) {
        const auto key = piece->key;
        if (visit(*piece)) lsp = TNQ_GetLspCbByKey(lspKey, ctx);
        piece = lsp ? (lsp->*pieces).FindNext(key) : nullptr;
    }
    return lsp;
}

// ---- What is done for any client ----

template <class Piece>
void RecordAged(AgedKind kind, const Piece& piece, const AgedText& text, TNQ_COMP_INFO_S& client, uint32_t& count,
                TNQ_LOCAL_S& ctx) {
    TNQ_RecordObjAgingLog(kind, client.uiSmoothNum, piece.SmoothVerNum, text.c_str(),
                          TNQ_ParseHaSmoothReasonString(client.ucProcState), ctx);
    ++client.counters.agedObjects;
    ++count;
}

void AgeInSegment(TNQ_IN_SEGMENT_CB_S& inSeg, const AgedText& text, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    RecordAged(AgedKind::InSegment, inSeg, text, client, ctx.counts.InSegmentAgingCount, ctx);
    TNQ_ProcRelInseg(inSeg, ctx);
}

void AgeOutSegment(TNQ_OUT_SEGMENT_CB_S& outSeg, const AgedText& text, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    RecordAged(AgedKind::OutSegment, outSeg, text, client, ctx.counts.OutSegmentAgingCount, ctx);
    TNQ_ProcRelOutseg(outSeg, ctx);
}

void AgeLeaf(TNQ_LSP_CB_S& lsp, TNQ_LEAF_CB_S& leaf, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    AgedText text;
    text.Append("LeafNode: leafaddr:0x%x, lsrRole:%u;", leaf.key.address, Raw(leaf.key.role));
    RecordAged(AgedKind::Leaf, leaf, text, client, ctx.counts.LeafAgingCount, ctx);
    lsp.leaves.Erase(leaf);
    // As for a leaf that its client deletes: the standby lets it go too, and with the last leaf of an LSP
    // that has no segment left the LSP and its P2MP session, whose FtId the master may give again.
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(&lsp, nullptr, nullptr, &leaf, TNQ_RB_DEL_LEAF, ctx);
    TNQ_Delete(&leaf);
}

void LogAgedSegments(const char* owner, uint32_t pid, const TNQ_LOCAL_S& ctx) {
    const uint32_t cid = ctx.peers.partner.cid;
    TNQ_LogAgedCount(owner, cid, "RSVP", pid, "INSEG", ctx.counts.InSegmentAgingCount, ctx);
    TNQ_LogAgedCount(owner, cid, "RSVP", pid, "OUTSEG", ctx.counts.OutSegmentAgingCount, ctx);
}

// ---- After the smoothing of an RSVP instance ----

bool AfterSwitchover(const TNQ_RSVP_INFO_S& rsvp) { return (rsvp.RsvpSmoothFlag & TNQ_RSVP_SMOOTH_PENDING) != 0; }

template <class Piece>
AgingVerdict Judge(Piece& piece, const TNQ_RSVP_INFO_S& rsvp) {
    return TNQ_JudgeAging(piece.SmoothVerNum, piece.AgingState, rsvp, !AfterSwitchover(rsvp));
}

// After a switchover a piece still marked was marked by the standby's aging: the old master's last batch lacked it,
// and no backup has brought it since. RSVP, in step with that master, let it go or never had it, and an error for its
// LSP would make RSVP give up the paths of the LSP that its smoothing has just found here.
bool IsCopyTheLastBatchLacked(const TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_RSVP_INFO_S& rsvp) {
    return AfterSwitchover(rsvp) && outSeg.AgingState != 0;
}

void CountDeleted(const TNQ_RSVP_INFO_S& rsvp, VerifyCounts TNQ_PEER_SMOOTH_RECORD_S::*kind) {
    if (TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(rsvp)) ++(record->*kind).deleted;
}

TNQ_LSP_CB_S* TNQ_ProcStalingLspInSegCb(TNQ_LSP_CB_S* owner, TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    return ForEachPiece(owner, &TNQ_LSP_CB_S::inSegs, ctx, [&](TNQ_IN_SEGMENT_CB_S& inSeg) {
        if (TNQ_GiveUpIfMarkedCopyLeft(inSeg, ctx)) return true;
        const AgingVerdict verdict = Judge(inSeg, rsvp);
        if (verdict == AgingVerdict::Marked) {
            TNQ_DEBUG(
                ctx, DebugLevel::Lsp,
                "Frist time find the in-segment verion diff after smooth with rsvp,[Local smth num = 0x%x, In-seg smth num = 0x%x]",
                rsvp.uiSmoothNum, inSeg.SmoothVerNum);
            ++ctx.aging.markedInSegments;
        }
        if (verdict != AgingVerdict::Stale) return false;

        TNQ_INFO(ctx, "Stale the in-segment after smooth with rsvp,[Local smth num = 0x%x, In-seg smth num = 0x%x]",
                 rsvp.uiSmoothNum, inSeg.SmoothVerNum);
        const TNQ_LSP_KEY_S& key = inSeg.lsp->key;
        const Ipv4LspId id = key.Ipv4();
        TNQ_SendTnqiNotifyLspErrorMsg(key, nullptr, rsvp, ctx);
        AgedText text;
        text.Append(
            "InSegmentCb: after smooth Lsp Info[KeyType=%u, P2pSendAddr=0x%x, P2pExtID=0x%x, P2pTnnID=%u, P2pLspID=%u, "
            "P2pRsvpXcIndex=%u, InIfIndex=%u, InLabel=%u, PrevHopAddr=0x%x, LspXcIndex=%u].",
            Raw(key.type), id.sender, id.extTunnelId, key.tunnelId, key.lspId, id.rsvpXcIndex, inSeg.key.InIfIndex,
            inSeg.key.InLabel, inSeg.key.PrevHopAddr, inSeg.lsp->LspXcIndex);

        const bool wasGoing = inSeg.LabelState == TNQ_INSEG_STATUS_REP_SENT;
        AgeInSegment(inSeg, text, rsvp, ctx);
        CountDeleted(rsvp, &TNQ_PEER_SMOOTH_RECORD_S::inSegments);
        if (!wasGoing && !AfterSwitchover(rsvp)) {
            TNQ_DSYNC_AddDataStatistics(rsvp, {SyncObject::InSegment}, SyncChange::Deleted, 1, ctx);
        }
        return true;
    });
}

TNQ_LSP_CB_S* TNQ_ProcStalingLspOutSegCb(TNQ_LSP_CB_S* owner, TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    return ForEachPiece(owner, &TNQ_LSP_CB_S::outSegs, ctx, [&](TNQ_OUT_SEGMENT_CB_S& outSeg) {
        const bool lackedByLastBatch = IsCopyTheLastBatchLacked(outSeg, rsvp);
        const AgingVerdict verdict = Judge(outSeg, rsvp);
        if (verdict == AgingVerdict::Marked) {
            TNQ_DEBUG(
                ctx, DebugLevel::Lsp,
                "Frist time find the out-segment verion diff after smooth with rsvp,[Local smth num = 0x%x, Out-seg smth num = 0x%x]",
                rsvp.uiSmoothNum, outSeg.SmoothVerNum);
            ++ctx.aging.markedOutSegments;
        }
        if (verdict != AgingVerdict::Stale) return false;

        TNQ_INFO(ctx, "Stale the out-segment after smooth with rsvp,[Local smth num = 0x%x, Out-seg smth num = 0x%x]",
                 rsvp.uiSmoothNum, outSeg.SmoothVerNum);
        const TNQ_LSP_KEY_S& key = outSeg.lsp->key;
        const Ipv4LspId id = key.Ipv4();
        if (lackedByLastBatch) {
            TNQ_INFO(ctx, "The last batch lacked the out-segment of lsp %u with out-label %u, tell the client nothing.",
                     outSeg.lsp->LspXcIndex, outSeg.key.OutLabel);
        } else {
            TNQ_SendTnqiNotifyLspErrorMsg(key, nullptr, rsvp, ctx);
        }
        AgedText text;
        text.Append(
            "OutSegmentCb: after smooth Lsp Info[KeyType=%u, P2pSendAddr=0x%x, P2pExtID=0x%x, P2pTnnID=%u,P2pLspID=%u,"
            "P2pRsvpXcIndex=%u,OutIfIndex=%u, OutLabel=%u,PrevHopAddr=0x%x,LspXcIndex=%u].",
            Raw(key.type), id.sender, id.extTunnelId, key.tunnelId, key.lspId, id.rsvpXcIndex, outSeg.key.OutIfIndex,
            outSeg.key.OutLabel, outSeg.key.NextHopAddr, outSeg.lsp->LspXcIndex);

        const bool wasGoing =
            outSeg.SegmentState == TNQ_OUT_SEG_STATUS_REP_SENT || outSeg.BwState == TNQ_OUT_BW_STATUS_REP_SENT;
        AgeOutSegment(outSeg, text, rsvp, ctx);
        CountDeleted(rsvp, &TNQ_PEER_SMOOTH_RECORD_S::outSegments);
        if (!wasGoing && !AfterSwitchover(rsvp)) {
            TNQ_DSYNC_AddDataStatistics(rsvp, {SyncObject::OutSegment}, SyncChange::Deleted, 1, ctx);
        }
        return true;
    });
}

void TNQ_ProcStalingLspLeaf(TNQ_LSP_CB_S& lsp, TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    bool aged = false;
    for (TNQ_LEAF_CB_S& leaf : lsp.leaves) {
        const AgingVerdict verdict = Judge(leaf, rsvp);
        if (verdict == AgingVerdict::Marked) {
            TNQ_DEBUG(
                ctx, DebugLevel::Lsp,
                "Frist time find the leaf verion diff after smooth with rsvp, [Local smth num = 0x%x, Leaf smth num = 0x%x]",
                rsvp.uiSmoothNum, leaf.SmoothVerNum);
        }
        if (verdict != AgingVerdict::Stale) continue;

        TNQ_INFO(ctx,
                 "Stale the leaf after smooth with rsvp,[Local smth num = 0x%x, leaf smth num = 0x%x, leafaddr = 0x%x]",
                 rsvp.uiSmoothNum, leaf.SmoothVerNum, leaf.key.address);
        AgeLeaf(lsp, leaf, rsvp, ctx);
        CountDeleted(rsvp, &TNQ_PEER_SMOOTH_RECORD_S::leaves);
        TNQ_DSYNC_AddDataStatistics(rsvp, {SyncObject::Leaf}, SyncChange::Deleted, 1, ctx);
        aged = true;
    }
    // The deletion that named them was lost, so the role has not followed it yet.
    if (aged) TNQ_FollowSmoothedLeaves(lsp, ctx);
}

void TNQ_ProcStalingLspCb(TNQ_LSP_CB_S& lsp, TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* left = TNQ_ProcStalingLspInSegCb(&lsp, rsvp, ctx);
    TNQ_ReleaseXcIfEmpty(TNQ_ProcStalingLspOutSegCb(left, rsvp, ctx), ctx);
}

void TNQ_RecordRsvpLspStaleLog(uint32_t pid, const TNQ_LOCAL_S& ctx) {
    LogAgedSegments("TNQ", pid, ctx);
    TNQ_LogAgedCount("TNQ", ctx.peers.partner.cid, "RSVP", pid, "LEAF", ctx.counts.LeafAgingCount, ctx);
}

Result TNQ_RsvpSmoothAgingLsp(TNQ_RSVP_INFO_S& rsvp, TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    uint32_t quota = TNQ_JobQuota(JobQuota::ClientAging, ctx);
    const bool done = TNQ_WalkSlice(ctx.lsps.byKey, job.cursor.lsp, quota, [&](TNQ_LSP_CB_S& lsp) {
        if (lsp.RsvpInstanceID != rsvp.pid) return;
        TNQ_ProcStalingLspLeaf(lsp, rsvp, ctx);
        TNQ_ProcStalingLspCb(lsp, rsvp, ctx);
    });
    if (!done) return TNQ_JOB_CONTINUE;

    TNQ_SendTableStateBatchUpdateBeginWhenAgingJobFailed(job.stJobKey.uiJobType, rsvp, ctx);
    TNQ_RecordRsvpLspStaleLog(rsvp.pid, ctx);
    TNQ_RecordRsvpCommVfyLog(rsvp, ctx);
    TNQ_PreemptAgainOverWithdrawnDataLinks(rsvp.pid, ctx);
    TNQ_ChangePassiveSmoothState(rsvp, PASSIVE_SMOOTH_STATE_END, ctx);
    rsvp.ucProcState = SmoothReason::None;
    TNQ_INFO(ctx, "Rsvp smth status change to none and proc status change to normal");
    TNQ_StartBatchBackupAfterAging(ctx);
    return TNQ_JOB_DONE;
}

// ---- After the smoothing of the static LSP manager, which gets no second chance ----

void TNQ_ProcStalingCommLspCb(TNQ_LSP_CB_S& lsp, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const uint32_t current = client.uiSmoothNum;
    TNQ_LSP_CB_S* left = ForEachPiece(&lsp, &TNQ_LSP_CB_S::inSegs, ctx, [&](TNQ_IN_SEGMENT_CB_S& inSeg) {
        if (inSeg.SmoothVerNum == current) return false;
        TNQ_INFO(ctx, "Stale the in-segment after smooth with comp(%u),[Local smth num = 0x%x, In-seg smth num = 0x%x]",
                 Raw(client.type), current, inSeg.SmoothVerNum);
        AgedText text;
        text.Append("InSegmentCb: InLabel:%u, InIfIndex:%u, PrevHopAddr:0x%x;", inSeg.key.InLabel, inSeg.key.InIfIndex,
                    inSeg.key.PrevHopAddr);
        AgeInSegment(inSeg, text, client, ctx);
        return true;
    });
    left = ForEachPiece(left, &TNQ_LSP_CB_S::outSegs, ctx, [&](TNQ_OUT_SEGMENT_CB_S& outSeg) {
        if (outSeg.SmoothVerNum == current) return false;
        TNQ_INFO(ctx,
                 "Stale the out-segment after smooth with comp(%u),[Local smth num = 0x%x, Out-seg smth num = 0x%x]",
                 Raw(client.type), current, outSeg.SmoothVerNum);
        AgedText text;
        text.Append("OutSegmentCb: OutLabel:%u, OutIfIndex:%u, NextHopAddr:0x%x;", outSeg.key.OutLabel,
                    outSeg.key.OutIfIndex, outSeg.key.NextHopAddr);
        AgeOutSegment(outSeg, text, client, ctx);
        return true;
    });
    if (!left) return;

    for (TNQ_LEAF_CB_S& leaf : left->leaves) {
        if (leaf.SmoothVerNum == current) continue;
        TNQ_INFO(ctx, "Stale the leaf after smooth with comp(%u),[Local smth num = 0x%x, Leaf smth num = 0x%x]",
                 Raw(client.type), current, leaf.SmoothVerNum);
        AgeLeaf(*left, leaf, client, ctx);
    }
    TNQ_ReleaseXcIfEmpty(left, ctx);
}

bool TNQ_SlspmSmoothAgingLsp(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    // Every LSP passed over counts, as the signalled ones far outnumber the static ones on a large router.
    uint32_t quota = TNQ_JobQuota(JobQuota::ClientAging, ctx);
    return TNQ_WalkSlice(ctx.lsps.byKey, job.cursor.lsp, quota, [&](TNQ_LSP_CB_S& lsp) {
        // Static CR-LSPs and ring LSPs are confirmed in the same smoothing, and age the same way: a promoted
        // standby that never heard of their release would hold them for ever.
        if (lsp.key.type != LspKeyType::BiStatic && lsp.key.type != LspKeyType::StaticCr &&
            lsp.key.type != LspKeyType::Ring) {
            return;
        }
        TNQ_ProcStalingCommLspCb(lsp, ctx.peers.slspm, ctx);
    });
}

// ---- After the removal of an RSVP instance ----

}  // namespace

uint32_t TNQ_ProcDelPidStaleLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // Nobody is left to take the leaves away, and they would keep the LSP for ever.
    if (!lsp.leaves.Empty()) TNQ_ReleaseLeafNode(lsp, ctx);

    uint32_t released = 0;
    TNQ_LSP_CB_S* left = ForEachPiece(&lsp, &TNQ_LSP_CB_S::inSegs, ctx, [&](TNQ_IN_SEGMENT_CB_S& inSeg) {
        TNQ_ProcRelInseg(inSeg, ctx);
        ++released;
        return true;
    });
    left = ForEachPiece(left, &TNQ_LSP_CB_S::outSegs, ctx, [&](TNQ_OUT_SEGMENT_CB_S& outSeg) {
        TNQ_ProcRelOutseg(outSeg, ctx);
        ++released;
        return true;
    });
    TNQ_ReleaseXcIfEmpty(left, ctx);
    return released;
}

namespace {

void ReportVisit(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.type == LspKeyType::P2p) {
        TNQ_INFO(ctx, "P2PLspKey: IngressLsrId: 0x%x, EgressLsrId: 0x%x, TunnelId: %u, LspId: %u.",
                 key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId, key.lspId);
    } else if (key.type == LspKeyType::P2mp) {
        TNQ_INFO(ctx, "P2MPLspKey: IngressLsrId: 0x%x, P2mpID: 0x%x, TunnelId: %u, LspId: %u.", key.ipv4.extTunnelId,
                 key.ipv4.egress, key.tunnelId, key.lspId);
    }
}

}  // namespace

Result TNQ_ProcRsvpSmoothAgingJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const uint32_t pid = job.stJobKey.uiKey2;
    if (TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(pid, ctx)) {
        if (TNQ_RsvpSmoothAgingLsp(*rsvp, job, ctx) != TNQ_JOB_DONE) return TNQ_JOB_CONTINUE;
    } else {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Can't find rsvp info when proc aging lsp, [pid = 0x%x]", pid);
    }
    TNQ_ScheduleVerificationAfterAging(ctx);
    return TNQ_JOB_DONE;
}

Result TNQ_ProcSlspmSmoothAgingJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    if (!TNQ_SlspmSmoothAgingLsp(job, ctx)) return TNQ_JOB_CONTINUE;

    TNQ_COMP_INFO_S& slspm = ctx.peers.slspm;
    LogAgedSegments("SLSPM", slspm.pid, ctx);
    TNQ_ChangePassiveSmoothState(slspm, PASSIVE_SMOOTH_STATE_END, "SLSPM Smooth", ctx);
    slspm.ucProcState = SmoothReason::None;
    TNQ_INFO(ctx, "SLSPM smth status change to none and proc status change to normal");
    TNQ_BAS_KOT_CreateBatchBackupTimer(ctx);
    return TNQ_JOB_DONE;
}

Result TNQ_ProcPidDelAgingLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const uint32_t pid = job.stJobKey.uiKey2;
    TNQ_INFO(ctx, "TNQ_ProcPidDelAgingLspJob, RsvpPid: 0x%x", pid);

    // Each LSP counts, and so does each segment released.
    const uint32_t limit = TNQ_JobQuota(JobQuota::RsvpPidDelete, ctx);
    uint32_t count = 0;
    const bool done = TNQ_WalkWhile(ctx.lsps.byKey, job.cursor.lsp, [&](TNQ_LSP_CB_S& lsp) {
        if (count >= limit) return false;
        ++count;
        ReportVisit(lsp.key, ctx);
        if (lsp.RsvpInstanceID == pid) {
            TNQ_INFO(ctx, "Free the lsp when delete rsvp pid");
            count += TNQ_ProcDelPidStaleLsp(lsp, ctx);
        } else {
            TNQ_INFO(ctx, "Job Pid: 0x%x, LspPid: 0x%x", pid, lsp.RsvpInstanceID);
        }
        return true;
    });
    const Result result = done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
    TNQ_INFO(ctx, "TNQ_ProcPidDelAgingLspJob, RsvpPid: 0x%x, Count: %u, uiRet: %u.", pid, count, result);
    return result;
}
