// Where each type of job begins: in the first phase that has an object, with that object's key as its cursor.
#include "frame/jobs.h"
#include "ha/config_restore.h"
#include "selfping/self_ping.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/static_lsp.h"
#include "tnq/log.h"

namespace {

using Phase = TNQ_JOB_OPER_TYPE_E;

// Takes the first of the offers that has an object.
class StartPoint {
public:
    // The first offer with an object wins and later ones change nothing. The cursor is written
    // only for the winner, so several offers can share one cursor, such as at.lsp. The arguments
    // of later offers are still evaluated, so they must be free of side effects.
    template <class Key>
    StartPoint& Or(Phase phase, Key& cursor, const std::optional<Key>& first) {
        if (phase_ != TNQ_JOB_OPER_NONE || !first) return *this;
        phase_ = phase;
        cursor = *first;
        return *this;
    }

    // Chosen for sources that have a Key type; an std::optional has none and goes to the overload
    // above. Emptiness is tested first because First() is dereferenced to read the key.
    template <class Tree>
    StartPoint& Or(Phase phase, typename Tree::Key& cursor, const Tree& tree) {
        return tree.Empty() ? *this : Or(phase, cursor, std::optional(Tree::KeyOf(*tree.First())));
    }

    // Lets a chain of offers be returned directly as a phase. It yields TNQ_JOB_OPER_NONE if no
    // offer had an object.
    operator Phase() const { return phase_; }

private:
    Phase phase_ = TNQ_JOB_OPER_NONE;
};

// Opens a chain. Source may be a tree or an optional key, and the matching Or is picked by
// overload.
template <class Key, class Source>
StartPoint At(Phase phase, Key& cursor, const Source& source) {
    return StartPoint().Or(phase, cursor, source);
}

// An empty tree leaves the cursor at the lowest key.
template <class Tree>
Result MoveTo(Phase phase, typename Tree::Key& cursor, const Tree& tree, TNQ_JOB_CB_S& job) {
    // Phase and cursor change together, because the phase decides which cursor is read. Unlike
    // StartPoint::Or, this enters the phase even if its tree is empty; the job then passes through
    // it and moves on at the next update.
    job.ucPhase = phase;
    cursor = tree.Empty() ? typename Tree::Key{} : Tree::KeyOf(*tree.First());
    return TNQ_JOB_CONTINUE;
}

Phase TNQ_GetBatchUpdateStaleJobData(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    // The IPv4 and IPv6 trees share one phase and one cursor, here and in the other chains. With
    // no interfaces and no IPv4 tunnels, but one IPv6 tunnel, the job starts in
    // TNQ_JOB_OPER_TUNNEL with that tunnel's key. The socket at the end is an offer that is always
    // filled, so this job type never gets TNQ_JOB_OPER_NONE.
    return At(TNQ_JOB_OPER_IFCB, at.ifIndex, ctx.lsps.interfaces)
        .Or(TNQ_JOB_OPER_TUNNEL, at.tunnel, ctx.tunnels.byKey)
        .Or(TNQ_JOB_OPER_TUNNEL, at.tunnel, ctx.tunnels.byIpv6Key)
        .Or(TNQ_JOB_OPER_LSP, at.lsp, ctx.lsps.byKey)
        .Or(TNQ_JOB_OPER_LSP, at.lsp, ctx.lsps.ipv6ByKey)
        .Or(TNQ_JOB_OPER_EGRESS_OAM, at.lsp, ctx.lsps.egressOam)
        .Or(TNQ_JOB_OPER_BINDING_SID, at.bindingSid, ctx.lsps.bindingSids)
        .Or(TNQ_JOB_OPER_STICK_LABEL, at.uiStickLabelCursor, ctx.lsps.stickLabelsByLabel)
        .Or(TNQ_JOB_OPER_SOCKET, at.uiSockCursor, std::optional<uint32_t>(TNQ_SEND_SOCKET));
}

// The offers must stand in the order in which TNQ_UpdateTemSmoothAgingJobData moves from phase to
// phase. The job only goes forward from its start, so an offer placed too early would skip the
// objects of the phases before it.
Phase TNQ_GetTemSmoothAgingJobData(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    // TNQ_JOB_OPER_SRTE_LSP_NO_TUNNEL needs no offer of its own. It walks the LSPs, and if there
    // is one, the job has already started at TNQ_JOB_OPER_SRTE_LSP or before and will reach that
    // phase.
    return At(TNQ_JOB_OPER_TUNNEL, at.tunnel, ctx.tunnels.byKey)
        .Or(TNQ_JOB_OPER_TUNNEL, at.tunnel, ctx.tunnels.byIpv6Key)
        .Or(TNQ_JOB_OPER_TNLGRP, at.uiTnlGrpCursor, ctx.tunnels.groups)
        .Or(TNQ_JOB_OPER_EGRESS_OAM, at.lsp, ctx.lsps.egressOam)
        .Or(TNQ_JOB_OPER_IPV6_LSP, at.lsp, ctx.lsps.ipv6ByKey)
        .Or(TNQ_JOB_OPER_ASSOCI_TNLGRP, at.associatedGroup, ctx.tunnels.associatedMembers)
        .Or(TNQ_JOB_OPER_SRTE_LSP, at.lsp, ctx.lsps.byKey)
        .Or(TNQ_JOB_OPER_STICK_LABEL_PLSPID, at.uiPlspIdCursor, ctx.lsps.stickLabelsByPlspId)
        .Or(TNQ_JOB_OPER_STICK_LABEL, at.uiStickLabelCursor, ctx.lsps.stickLabelsByLabel);
}

Phase TNQ_GetBatchSubsJobData(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    return At(TNQ_JOB_OPER_TUNNEL, at.tunnel, ctx.tunnels.byKey)
        .Or(TNQ_JOB_OPER_TUNNEL, at.tunnel, ctx.tunnels.byIpv6Key)
        .Or(TNQ_JOB_OPER_LSP, at.lsp, ctx.lsps.byKey)
        .Or(TNQ_JOB_OPER_RING, at.uiRingCursor, TNQ_SLSPM_FirstRing(ctx))
        .Or(TNQ_JOB_OPER_EGRESS_OAM, at.lsp, ctx.lsps.egressOam);
}

// Returns the open chain instead of a phase, so that TNQ_GetIfJobData can add its offers.
// TNQ_GetJobData converts it to a phase.
StartPoint TNQ_GetBatchUniLspDelJobData(uint32_t ifIndex, JobCursor& at, const TNQ_LOCAL_S& ctx) {
    return At(TNQ_JOB_OPER_UNI_SLSP, at.uniSlsp, TNQ_SLSPM_FirstUniSlspOnIf(ifIndex, ctx));
}

Phase TNQ_GetIfJobData(uint32_t ifIndex, JobCursor& at, const TNQ_LOCAL_S& ctx) {
    // Static CR LSPs are looked up by outgoing and then by incoming interface. An interface that
    // is only the incoming side of such an LSP is therefore still found, by the last offer.
    return TNQ_GetBatchUniLspDelJobData(ifIndex, at, ctx)
        .Or(TNQ_JOB_OPER_STATIC_CR_LSP, at.uiSlspCursor, TNQ_SLSPM_FirstStaticCrLspByOutIf(ifIndex, ctx))
        .Or(TNQ_JOB_OPER_STATIC_CR_LSP, at.uiSlspCursor, TNQ_SLSPM_FirstStaticCrLspByInIf(ifIndex, ctx));
}

Phase TNQ_GetSlspmMtyIndependentJobData(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    return At(TNQ_JOB_OPER_UNI_SLSP, at.uniSlsp, TNQ_SLSPM_FirstUniSlsp(ctx))
        .Or(TNQ_JOB_OPER_STATIC_CR_LSP, at.uiSlspCursor, TNQ_SLSPM_FirstStaticCrLsp(ctx));
}

Phase TNQ_GetUpdateTnlCostJobData(Ipv4Addr destination, JobCursor& at, const TNQ_LOCAL_S& ctx) {
    const TNQ_ROUTE_SUBS_NODE_S* route = ctx.lsps.routeSubscriptions.Find(destination);
    // No tunnel has subscribed to this destination, so a cost change there concerns nobody and no
    // job is needed.
    if (!route) return TNQ_JOB_OPER_NONE;
    return At(TNQ_JOB_OPER_ROUTE_TUNNEL, at.tunnel, route->tunnels);
}

Phase TNQ_GetInnerSmoothBsidJobData(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    return At(TNQ_JOB_OPER_BINDING_SID, at.bindingSid, ctx.lsps.bindingSids);
}

Phase TNQ_GetJobDataForStickLableJob(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    return At(TNQ_JOB_OPER_STICK_LABEL, at.uiStickLabelCursor, ctx.lsps.stickLabelsByLabel);
}

Phase TNQ_GetJobDataForSubTnlCostJob(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    // The same tree as in the tunnel phases but under a phase of its own, so the step can tell a
    // cost subscription from other tunnel work.
    return At(TNQ_JOB_OPER_TUNNEL_COST, at.tunnel, ctx.tunnels.byKey);
}

Phase TNQ_GetJobDataForInnerSmthAssociGrpJob(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    return At(TNQ_JOB_OPER_ORIGINAL_TUNNEL, at.originalFtid, ctx.tunnels.originals);
}

Phase TNQ_GetJobDataForCheckRingReadyJob(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    return At(TNQ_JOB_OPER_RING_READY, at.uiRingCursor, TNQ_SLSPM_FirstRing(ctx));
}

Phase TNQ_GetJobDataForDelSubJob(JobCursor& at, const TNQ_LOCAL_S& ctx) {
    // LSP subscriptions come before tunnel subscriptions; each kind has its own cursor.
    return At(TNQ_JOB_OPER_DEL_SUBS_LSP, at.lspSubscription, ctx.lsps.lspSubscriptions)
        .Or(TNQ_JOB_OPER_DEL_SUBS_TNNL, at.tunnelSubscription, ctx.lsps.tunnelSubscriptions);
}

// The job starts even if the select cannot be opened.
void OpenSelect(Result (*open)(uint32_t&, TNQ_LOCAL_S&), JobCursor& cursor, TNQ_LOCAL_S& ctx) {
    // Set before the call, so that an open that fails without writing leaves a recognisable marker
    // and not whatever the cursor held. The result of the open is dropped.
    cursor.uiSelectHandle = TNQ_NO_SELECT_HANDLE;
    open(cursor.uiSelectHandle, ctx);
}

// The last phases of the tunnel manager's aging: those of the stick labels, and the walk over the IPv4 and then the
// IPv6 LSPs that removes the SR-TE LSPs left without a tunnel.
Result TNQ_UpdateTemSmoothAgingJobDataExt(TNQ_JOB_CB_S& job, bool treeHasMore, TNQ_LOCAL_S& ctx) {
    switch (job.ucPhase) {
        case TNQ_JOB_OPER_STICK_LABEL_PLSPID:
            // While the current tree has entries left, phase and cursor stay as they are and the
            // next step goes on from there.
            if (treeHasMore) return TNQ_JOB_CONTINUE;
            return MoveTo(TNQ_JOB_OPER_STICK_LABEL, job.cursor.uiStickLabelCursor, ctx.lsps.stickLabelsByLabel, job);
        case TNQ_JOB_OPER_STICK_LABEL:
            if (treeHasMore) return TNQ_JOB_CONTINUE;
            job.ucPhase = TNQ_JOB_OPER_SRTE_LSP_NO_TUNNEL;
            // The cursor may still hold the key at which an earlier LSP phase stopped. Without
            // this reset the walk would begin there and miss the LSPs before it.
            job.cursor.lsp = {};
            return TNQ_JOB_CONTINUE;
        // The last phase, and the only regular way for this job to end.
        case TNQ_JOB_OPER_SRTE_LSP_NO_TUNNEL: return treeHasMore ? TNQ_JOB_CONTINUE : TNQ_JOB_DONE;
        default:
            TNQ_ERROR(ctx, "TNQ update tem smooth aging job data, but oper type is invalid.");
            TNQ_REPORT_FAULT("TNQ update tem smooth aging job data, but oper type %u is invalid.", job.ucPhase);
            // An unknown phase ends the job. Continuing would bring the same phase back again and
            // again.
            return TNQ_JOB_DONE;
    }
}

}  // namespace

// Returns the first phase and, where that phase walks a tree, puts the first key into the cursor.
// TNQ_JOB_OPER_NONE means there is nothing to do. Some types return a fixed phase without looking
// for an object and leave the cursor untouched; TNQ_InitJobCb prepares it for those that need more
// than the plain cursor.
TNQ_JOB_OPER_TYPE_E TNQ_GetJobData(const TNQ_JOB_KEY_S& key, JobCursor& at, TNQ_LOCAL_S& ctx) {
    const LspStore& lsps = ctx.lsps;
    const TunnelStore& tunnels = ctx.tunnels;
    switch (key.uiJobType) {
        case TNQ_JOB_TYPE_BATCH_UPDATE_STALE: return TNQ_GetBatchUpdateStaleJobData(at, ctx);
        case TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM:
        case TNQ_JOB_TYPE_AGING_AFTER_TEM_PID_DEL: return TNQ_GetTemSmoothAgingJobData(at, ctx);
        case TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_RSVP:
        case TNQ_JOB_TYPE_AGING_AFTER_RSVP_PID_DEL:
        case TNQ_JOB_TYPE_INNER_SMOOTH_SESSION:
        case TNQ_JOB_TYPE_GMPLS_DEL_DATALINKRES: return At(TNQ_JOB_OPER_LSP, at.lsp, lsps.byKey);
        case TNQ_JOB_TYPE_AGING_INSEG_AFTER_PROMOTION: return At(TNQ_JOB_OPER_INSEG, at.inSegIndex, lsps.inSegsByIndex);
        case TNQ_JOB_TYPE_AGING_LSP_AFTER_BACKUPGONE:
        case TNQ_JOB_TYPE_RESEND_SRTE_STACKS:
            // Walks both families, whereas the LSP jobs above start from the IPv4 tree alone.
            return At(TNQ_JOB_OPER_LSP, at.lsp, lsps.byKey).Or(TNQ_JOB_OPER_LSP, at.lsp, lsps.ipv6ByKey);
        case TNQ_JOB_TYPE_STOP_WORK:
        // Starts whether or not there is an in-segment, and does not touch at.inSegIndex, unlike
        // the aging of in-segments above.
        case TNQ_JOB_TYPE_STOP_PRIMARY: return TNQ_JOB_OPER_INSEG;
        case TNQ_JOB_TYPE_AGING_BINDINGSID_AFTER_BACKUPGONE:
        case TNQ_JOB_TYPE_INNER_SMOOTH_BINDINGSID: return TNQ_GetInnerSmoothBsidJobData(at, ctx);
        case TNQ_JOB_TYPE_AGING_STICKLABEL_AFTER_BACKUPGONE: return TNQ_GetJobDataForStickLableJob(at, ctx);
        case TNQ_JOB_TYPE_INNER_SMOOTH_ASSOCI_GRP: return TNQ_GetJobDataForInnerSmthAssociGrpJob(at, ctx);

        case TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD: return TNQ_GetBatchSubsJobData(at, ctx);
        case TNQ_JOB_TYPE_CREATE_CRC_BFD:
        case TNQ_JOB_TYPE_DELETE_CRC_BFD:
        case TNQ_JOB_TYPE_BATCH_SEND_CRC_SUB_INFO: return At(TNQ_JOB_OPER_CRC_IF, at.ifIndex, tunnels.crcInterfaces);
        case TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO:
        case TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO:
        case TNQ_JOB_TYPE_BATCH_DELETE_TELINK: return At(TNQ_JOB_OPER_IFCB, at.ifIndex, lsps.interfaces);
        // The meaning of uiKey1 depends on the job type: a destination address here, an interface
        // index for the static LSP jobs and a ring for the release job.
        case TNQ_JOB_TYPE_UPDATE_TNL_COST: return TNQ_GetUpdateTnlCostJobData(key.uiKey1, at, ctx);
        case TNQ_JOB_TYPE_SUBSCRIBLE_TNL_COST: return TNQ_GetJobDataForSubTnlCostJob(at, ctx);
        case TNQ_JOB_TYPE_DEL_SUBSCRIBLE_DATA: return TNQ_GetJobDataForDelSubJob(at, ctx);
        case TNQ_JOB_TYPE_FREE_DROPPED_ROUTE_SUBS:
            // Only emptiness is tested; no cursor is set for this phase.
            return ctx.lsps.droppedRouteSubscriptions.Empty() ? TNQ_JOB_OPER_NONE : TNQ_JOB_OPER_DROPPED_ROUTE_SUBS;
        case TNQ_JOBTYPE_LOG_BUFFER_WRITE_FILE: return TNQ_JOB_OPER_LOG_BUFFER;

        case TNQ_JOB_TYPE_BATCH_UNISTATIC_LSP_DEL: return TNQ_GetBatchUniLspDelJobData(key.uiKey1, at, ctx);
        case TNQ_JOB_TYPE_SLSPM_IF_DOWN:
        case TNQ_JOB_TYPE_SLSPM_IF_UNDOTE:
        case TNQ_JOB_TYPE_SLSPM_IF_UP:
        case TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE: return TNQ_GetIfJobData(key.uiKey1, at, ctx);
        case TNQ_JOB_TYPE_BATCH_DELETE_BISLSP:
            return At(TNQ_JOB_OPER_BI_SLSP, at.uiSlspCursor, TNQ_SLSPM_FirstBiSlsp(ctx));
        case TNQ_JOB_TYPE_BATCH_DELETE_STATICCRLSP:
            return At(TNQ_JOB_OPER_STATIC_CR_LSP, at.uiSlspCursor, TNQ_SLSPM_FirstStaticCrLsp(ctx));
        case TNQ_JOB_TYPE_SLSPM_MTU_INDEPENDENT_CHANGE: return TNQ_GetSlspmMtyIndependentJobData(at, ctx);
        // The five recover phases do not check for stored configuration here. TNQ_InitJobCb opens
        // their select or sets up the ring cursor once the phase is known.
        case TNQ_JOB_TYPE_CFG_RECOVER_BISLSP: return TNQ_JOB_OPER_RECOVER_BI_SLSP;
        case TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP: return TNQ_JOB_OPER_RECOVER_UNI_SLSP;
        case TNQ_JOB_TYPE_CFG_SLSPM_RECOVER_IFPROT: return TNQ_JOB_OPER_RECOVER_IF_PROT;
        case TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP: return TNQ_JOB_OPER_RECOVER_STATIC_CR_LSP;
        case TNQ_JOB_TYPE_CFG_RECOVER_RING: return TNQ_JOB_OPER_RECOVER_RING;
        case TNQ_JOB_TYPE_SLSPM_SMOOTH_WITH_TNQ: return TNQ_JOB_OPER_SLSPM_SMOOTH;
        case TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_SLSPM: return TNQ_GetAgingSlspJobData(at, ctx);
        case TNQ_JOB_TYPE_PROC_SLSP_PROMPT: return TNQ_GetSlspPomptJobData(at, ctx);
        case TNQ_JOBTYPE_SLSPM_ALARM_RECOVER: return TNQ_GetSlspAlarmJobData(at, ctx);
        case TNQ_JOB_TYPE_CHECK_RING_READY: return TNQ_GetJobDataForCheckRingReadyJob(at, ctx);
        case TNQ_JOB_TYPE_RING_RELEASE:
            // The ring is named by the job key, so there is no cursor; the job is needed only
            // while that ring is being released.
            return TNQ_SLSPM_IsRingReleasing(key.uiKey1, ctx) ? TNQ_JOB_OPER_RING : TNQ_JOB_OPER_NONE;

        case TNQ_JOBTYPE_KOT_RECOVERY: return TNQ_JOB_OPER_KOT_RECOVERY;
        case TNQ_JOBTYPE_KOT_REBACKUP: return TNQ_JOB_OPER_KOT_REBACKUP;
        case TNQ_JOBTYPE_KOT_DISPLAY_QUERY: return TNQ_JOB_OPER_KOT_DISPLAY;
        case TNQ_JOBTYPE_KOT_BATCHBACKUP: return TNQ_JOB_OPER_KOT_BATCH_BACKUP;
        case TNQ_JOBTYPE_KOT_SMOOTHIFCB:
        case TNQ_JOBTYPE_KOT_SMOOTHTUNNELCB:
        case TNQ_JOBTYPE_KOT_SMOOTHTUNNEL6CB:
        case TNQ_JOBTYPE_KOT_SMOOTHTNLGRP:
        case TNQ_JOBTYPE_KOT_SMOOTHBISLSP:
        case TNQ_JOBTYPE_KOT_SMOOTHSLSP:
        case TNQ_JOBTYPE_KOT_SMOOTHRING:
        case TNQ_JOBTYPE_KOT_SMOOTHRINGOAM:
        case TNQ_JOBTYPE_KOT_SMOOTHRINGAPS:
        case TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM:
        case TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM6:
        case TNQ_JOBTYPE_KOT_SMOOTHSLSPREQ:
        case TNQ_JOBTYPE_KOT_SMOOTHLSPXC:
        case TNQ_JOBTYPE_KOT_SMOOTHSRLSP:
        case TNQ_JOBTYPE_KOT_SMOOTHSRLSP6:
        // One phase serves the whole group. The job type, which TNQ_InitJobCb keeps in the job's
        // key, is what tells them apart later.
        case TNQ_JOBTYPE_KOT_SMOOTHSTICKLABEL: return TNQ_JOB_OPER_KOT_SMOOTH;

        case TNQ_JOB_TYPE_SELF_PING_PKT_RECV:
            return TNQ_SelfPingPacketsWait(ctx) ? TNQ_JOB_OPER_SELF_PING_RECV : TNQ_JOB_OPER_NONE;
        case TNQ_JOB_TYPE_SELF_PING_PKT_SEND:
            return At(TNQ_JOB_OPER_SELF_PING_SEND, at.selfPingSession, TNQ_FirstSelfPingSession(ctx));
        case TNQ_JOB_TYPE_SELF_PING_ADD_WL:
            // Adding and deleting both begin at the first entry of the same white list, so the
            // phase alone separates them.
            return At(TNQ_JOB_OPER_SELF_PING_ADD_WL, at.selfPingWhiteList, TNQ_FirstSelfPingWhiteListEntry(ctx));
        case TNQ_JOB_TYPE_SELF_PING_DEL_WL:
            return At(TNQ_JOB_OPER_SELF_PING_DEL_WL, at.selfPingWhiteList, TNQ_FirstSelfPingWhiteListEntry(ctx));

        default: return TNQ_JOB_OPER_NONE;
    }
}

void TNQ_InitJobCb(TNQ_JOB_OPER_TYPE_E phase, const TNQ_JOB_KEY_S& key, const JobCursor& cursor, TNQ_JOB_CB_S& job,
                   TNQ_LOCAL_S& ctx) {
    // Relies on the order of the enum: phases from TNQ_JOB_OPER_KOT_RECOVERY to
    // TNQ_JOB_OPER_KOT_BATCH_BACKUP keep the full key. A phase inserted between these two joins
    // the range, and a move of either bound changes which jobs keep their parameters.
    const bool hasParameters = phase >= TNQ_JOB_OPER_KOT_RECOVERY && phase <= TNQ_JOB_OPER_KOT_BATCH_BACKUP;
    // Outside the range only the type and the two keys are copied; the remaining members take
    // their initial values.
    job.stJobKey = hasParameters ? key : TNQ_JOB_KEY_S{key.uiJobType, key.uiKey1, key.uiKey2};
    job.ucPhase = phase;
    // Must come before the switch, which overwrites parts of this copy. Done afterwards, it would
    // wipe out the select handle just opened.
    job.cursor = cursor;
    // Records the local configuration sequence as it stands when the job is created.
    job.uiCfgSeqHigh = ctx.config.localSequence.high;
    job.uiCfgSeqLow = ctx.config.localSequence.low;

    switch (phase) {
        case TNQ_JOB_OPER_SLSPM_SMOOTH:
            using enum SlspmSmoothCursor::Kind;
            // Starts with three kinds marked as left and takes the bidirectional static LSPs
            // first. This cursor does not come from TNQ_GetJobData, which returns only the phase
            // for this type.
            job.cursor.slspmSmooth = {.kindsLeft = kBiStatic | kStaticCr | kRing, .kind = kBiStatic};
            break;
        case TNQ_JOB_OPER_RECOVER_BI_SLSP: OpenSelect(TNQ_SLSPM_GetSelHdlForRecoverBiSlspCfg, job.cursor, ctx); break;
        case TNQ_JOB_OPER_RECOVER_UNI_SLSP: OpenSelect(TNQ_SLSPM_GetSelHdlForRecoverUniSlspCfg, job.cursor, ctx); break;
        case TNQ_JOB_OPER_RECOVER_IF_PROT: OpenSelect(TNQ_SLSPM_GetSelHdlForRecoverIfProtCfg, job.cursor, ctx); break;
        case TNQ_JOB_OPER_RECOVER_STATIC_CR_LSP:
            OpenSelect(TNQ_SLSPM_GetSelHdlForRecoverStaticCrLspCfg, job.cursor, ctx);
            break;
        case TNQ_JOB_OPER_RECOVER_RING: TNQ_InitRingRestoreCursor(job.cursor); break;
        default: break;
    }
}

// Moves the aging job on after a step. treeHasMore refers to the tree of the current phase: true
// leaves phase and cursor alone, false enters the next phase at its first key. It changes phase at
// most once per call, and empty trees are passed one call at a time.
Result TNQ_UpdateTemSmoothAgingJobData(TNQ_JOB_CB_S& job, bool treeHasMore, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ update tem smooth aging job data, operType=%u", job.ucPhase);
    const auto next = [&](Phase phase, auto& cursor, const auto& tree) {
        return treeHasMore ? TNQ_JOB_CONTINUE : MoveTo(phase, cursor, tree, job);
    };

    JobCursor& at = job.cursor;
    switch (job.ucPhase) {
        case TNQ_JOB_OPER_TUNNEL:
            // The tunnel phase runs twice, and the family of the cursor's key tells which tree was
            // walked. After the IPv4 tree it goes to the IPv6 one, if that has entries; after the
            // IPv6 tree IsIpv6() is true and the job goes on to the groups. Without that test the
            // IPv6 tree would be started over for ever.
            if (!at.tunnel.IsIpv6() && !ctx.tunnels.byIpv6Key.Empty()) {
                return next(TNQ_JOB_OPER_TUNNEL, at.tunnel, ctx.tunnels.byIpv6Key);
            }
            return next(TNQ_JOB_OPER_TNLGRP, at.uiTnlGrpCursor, ctx.tunnels.groups);
        case TNQ_JOB_OPER_TNLGRP: return next(TNQ_JOB_OPER_EGRESS_OAM, at.lsp, ctx.lsps.egressOam);
        // at.lsp serves both phases. The move replaces the last egress key with the first key of
        // the IPv6 tree, so no position is carried from one tree into the other.
        case TNQ_JOB_OPER_EGRESS_OAM: return next(TNQ_JOB_OPER_IPV6_LSP, at.lsp, ctx.lsps.ipv6ByKey);
        case TNQ_JOB_OPER_IPV6_LSP:
            return next(TNQ_JOB_OPER_ASSOCI_TNLGRP, at.associatedGroup, ctx.tunnels.associatedMembers);
        // The IPv4 LSPs come after the IPv6 ones here, the reverse of the closing walk that
        // removes LSPs without a tunnel.
        case TNQ_JOB_OPER_ASSOCI_TNLGRP: return next(TNQ_JOB_OPER_SRTE_LSP, at.lsp, ctx.lsps.byKey);
        case TNQ_JOB_OPER_SRTE_LSP:
            return next(TNQ_JOB_OPER_STICK_LABEL_PLSPID, at.uiPlspIdCursor, ctx.lsps.stickLabelsByPlspId);
        // Takes the stick label phases, the closing LSP walk and invalid phases.
        default: return TNQ_UpdateTemSmoothAgingJobDataExt(job, treeHasMore, ctx);
    }
}
