// A client's change to an LSP that is up: new leaves, an out-segment's label, MTU, traffic parameters or
// detour flag, which in-segment is active, and the LSP's capabilities. An update makes and frees no
// segment and is not answered. Its changes are gathered, and downloaded and backed up once at the end.
//
// Bandwidth cannot be changed this way. An update that carries any is a soft preemption: the LSP gives
// back all that it has, and goes on forwarding.
#include "fes/download.h"
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/crc.h"
#include "lspc/frr.h"
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "store/counters.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/rsvp.h"
#include "tnq/log.h"
#include "tnq/walk.h"
#include "tnq/wire/tnqi.h"

#define UPDATE_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Tnqi, MSG_TNQI_UPDATE, __VA_ARGS__)

namespace {

// What has to be passed on when the update is over.
struct Changes {
    TNQ_OUT_SEGMENT_CB_S* outSeg = nullptr;  // these two are downloaded
    TNQ_IN_SEGMENT_CB_S* inSeg = nullptr;
    TNQ_LEAF_CB_S* leaf = nullptr;  // the last that was added
    bool other = false;
    bool everyPath = false;  // the LSP's bandwidth, PIR, CBS or PBS, which every out-segment's entry carries

    bool NeedBackup() const { return outSeg || leaf || other; }
};

void ReportToClient(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(request.uiClientPid, ctx)) {
        TNQ_ReportLspError(request.stLspKey, &request.stSubLspKey, *rsvp, ctx);
    }
}

void TakeLeaves(LeafTree& offered, TNQ_LSP_CB_S& lsp, uint32_t smoothVersion, Changes& changes, TNQ_LOCAL_S& ctx) {
    for (TNQ_LEAF_CB_S& leaf : offered) {
        if (TNQ_LEAF_CB_S* known = lsp.leaves.Find(leaf.key)) {
            known->SmoothVerNum = smoothVersion;
            continue;
        }
        offered.Erase(leaf);
        lsp.leaves.Insert(leaf);
        leaf.owner = &lsp;
        leaf.SmoothVerNum = smoothVersion;

        // A backup carries one leaf, so all but the last need one of their own.
        TNQ_LEAF_CB_S* earlier = std::exchange(changes.leaf, &leaf);
        if (earlier && ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(&lsp, nullptr, nullptr, earlier, TNQ_RB_UPDATE_LSP, ctx);
    }
}

void FollowLeavesWithRole(TNQ_LSP_CB_S& lsp, uint32_t smoothVersion, Changes& changes, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    const Ipv4LspId id = key.Ipv4();
    TNQ_ProcLspLeafChange(lsp, ctx);
    TNQ_INFO(ctx, "Add leaf! TunnelID = %u, LspID = %u, SendAddr = 0x%x, P2mpID = 0x%x, ExtID = 0x%x, Leaf = 0x%x.",
             key.tunnelId, key.lspId, id.sender, id.egress, id.extTunnelId, changes.leaf->key.address);

    TNQ_IN_SEGMENT_CB_S* active = TNQ_FindInSegCbByKey(lsp, lsp.activeInSeg);
    if (!active) return;
    active->SmoothVerNum = smoothVersion;

    const NodeRole role = TNQ_GetLspLsrRole(lsp);
    if (role == lsp.LsrRole || role == NodeRole::Ingress) return;
    TNQ_ChangeLspRoleCount(lsp, role, ctx);
    TNQ_INFO(ctx,
             "Lsr role changed! Former LsrRole = %u, New LsrRole = %u, TunnelID = %u, LspID = %u, SendAddr = 0x%x, "
             "P2mpID = 0x%x, ExtID = 0x%x",
             Raw(lsp.LsrRole), Raw(role), key.tunnelId, key.lspId, id.sender, id.egress, id.extTunnelId);

    const NodeRole former = std::exchange(lsp.LsrRole, role);
    TNQ_RecountLspForDisplays(lsp, ctx);
    // One that is down announces its egress tunnel once it comes up as a bud.
    const bool up = lsp.LspState == TNQ_LSP_UP;
    if (former == NodeRole::Transit && role == NodeRole::Bud && up) TNQ_ProcLspChangeUpForEgressSesion(lsp, ctx);
    changes.inSeg = active;
}

// Any other bandwidth is the LSP's too: an out-segment that kept its reservation, or that is still reserving,
// would hold what the LSP no longer has, and keep a new out-segment from asking for it again. One that is still
// reserving goes with its bandwidth, as the updated one would.
void ReleaseOtherReservations(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& updated, TNQ_LOCAL_S& ctx) {
    decltype(lsp.outSegs)::Key cursor{};
    TNQ_WalkWhile(lsp.outSegs, cursor, [&](TNQ_OUT_SEGMENT_CB_S& other) {
        const bool holds = other.SegmentState == TNQ_OUT_SEG_STATUS_UP && other.BwState == TNQ_OUT_BW_STATUS_RESERVED;
        if (&other == &updated || !(holds || other.BwState == TNQ_OUT_BW_STATUS_RESERVING)) return true;
        other.softPreemptFlag = 1;
        const auto tracked = ctx.lsps.outSegsByIndex.Track(other);
        TNQ_ProcRelOutsegBw(other, ctx);
        if (tracked.Get()) TNQ_DownloadToAllFESForLsp(tracked.Get(), nullptr, FESI_OPER_UPDATE, ctx);
        return true;
    });
}

void UpdateUpOutSeg(const TNQ_COMMON_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S& outSeg, Changes& changes,
                    TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    TNQ_ProcessUpdLspBwInfo(request, outSeg, ctx);
    // The bandwidth given up and the segment's mark of it reach the standby with the update: the release of the
    // bandwidth tells it of neither, and a segment that holds none, as one on its bypass, releases nothing. Nor
    // does the release send again the entries of the other paths that hold none, which carry the LSP's bandwidth.
    if (request.Has(TNQ_TLV_FLAG_BW_INFO)) {
        changes.outSeg = &outSeg;
        changes.everyPath = true;
    }

    const auto take = [&](auto& field, auto value) {
        if (field == value) return false;
        field = value;
        changes.outSeg = &outSeg;
        return true;
    };
    changes.everyPath |= take(lsp.bandwidth.uiPir, request.stBwInfo.uiPir);
    changes.everyPath |= take(lsp.bandwidth.uiCbs, request.stBwInfo.uiCbs);
    changes.everyPath |= take(lsp.bandwidth.uiPbs, request.stBwInfo.uiPbs);
    if (take(outSeg.Mtu, request.out.uiMtu)) lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
    if (take(outSeg.DetourFlag, request.out.ucOutSegFlag)) TNQ_ProcessDetourFrrSwitch(request, ctx);
}

// False when the segment is missing or not up.
bool UpdateOutSeg(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, uint32_t smoothVersion, Changes& changes,
                  TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEG_KEY_S key = request.out.Key();
    const bool relabel = TNQ_IsNeedUpdateLabel(lsp);
    TNQ_OUT_SEGMENT_CB_S* outSeg =
        relabel ? TNQ_TryToUpdateOutSegLabel(lsp, key, ctx) : TNQ_FindOutSegCbByKey(lsp, key);
    if (relabel) changes.outSeg = outSeg;
    if (!outSeg) {
        ++ctx.lspc.counts.update.outSeg;
        UPDATE_ERROR(ctx, ErrorType::NotFound,
                     "Connot find out segment info![uiOutIfIndex = 0x%x], [uiIP4Addr = 0x%x], [uiOutLabel = 0x%x]",
                     key.OutIfIndex, key.NextHopAddr, key.OutLabel);
        return false;
    }
    outSeg->SmoothVerNum = smoothVersion;
    if (outSeg->SegmentState != TNQ_OUT_SEG_STATUS_UP) {
        ++ctx.lspc.counts.updatesOfUnreadyOutSeg;
        UPDATE_ERROR(ctx, ErrorType::WrongHaState,
                     "Out segment state is error when proc update lsp msg![uiOutIfIndex = 0x%x], [uiIP4Addr = 0x%x], "
                     "[uiOutLabel = 0x%x] [uiOutState = %d]",
                     key.OutIfIndex, key.NextHopAddr, key.OutLabel, outSeg->SegmentState);
        ReportToClient(request, ctx);
        return false;
    }
    UpdateUpOutSeg(request, *outSeg, changes, ctx);
    return true;
}

// Each part is reached only if those before it found their segment in order.
void UpdateSegmentsAndAttributes(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, uint32_t smoothVersion,
                                 Changes& changes, TNQ_LOCAL_S& ctx) {
    if (request.Has(TNQ_TLV_FLAG_OUT_SEG) && !UpdateOutSeg(request, lsp, smoothVersion, changes, ctx)) return;
    if (request.Has(TNQ_TLV_FLAG_IN_SEG) && TNQ_ProcessUpdInsegment(request, lsp, changes.other, ctx) != TNQ_OK) return;
    TNQ_ProcessUpdAttibuteTlv(request, lsp, ctx);
}

void UpdateCrcSupport(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, Changes& changes, TNQ_LOCAL_S& ctx) {
    const uint8_t support = request.ucLspSupportCrc;
    // What the client says now replaces what a down LSP was to take back. A down LSP checks no CRC errors, as the
    // one that went down gave them up: one that is to check them starts once it is up.
    lsp.CrcAwaitsUp =
        support == TNQ_LSP_SUPPORTS_CRC && lsp.LspSupportCrc != TNQ_LSP_SUPPORTS_CRC && lsp.LspState != TNQ_LSP_UP;
    if (lsp.CrcAwaitsUp || support == lsp.LspSupportCrc) return;
    lsp.LspSupportCrc = support;
    changes.other = true;
    TNQ_INFO(ctx,
             "TNQ recv update xc msg(%s),[uiOutIfIndex=0x%x, stNextHop=0x%x, uiOutLabel = 0x%x]"
             "[uiInIfIndex=0x%x, stPrevHop=0x%x, uiInLabel = 0x%x], [ucLspSupportCrc = 0x%x]",
             LspKeyText(request.stLspKey).c_str(), request.out.uiOutIfIndex, request.out.stNextHop,
             request.out.uiOutLabel, request.in.uiInIfIndex, request.in.stPrevHopAddr, request.in.uiInLabel, support);

    CrcLspChange change = CrcLspChange::None;
    if (support == 0) change = CrcLspChange::Stops;
    if (support == TNQ_LSP_SUPPORTS_CRC) change = CrcLspChange::Starts;
    TNQ_ProCrcLspChange(lsp, change, ctx);
}

// The segment stays active if no other can take over.
void Deactivate(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_IN_SEGMENT_CB_S* heir = TNQ_SetAnotherActiveInSeg(inSeg, ctx);
    if (!heir) return;
    inSeg.ActiveFlag = false;
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, &inSeg, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(*inSeg.lsp, ctx);
    TNQ_DownloadToAllFESForLsp(nullptr, &inSeg, FESI_OPER_UPDATE, ctx);
    TNQ_DownloadToAllFESForLsp(nullptr, heir, FESI_OPER_UPDATE, ctx);
}

}  // namespace

void TNQ_ProcessUpdLsp(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = request.stLspKey;
    TNQ_INFO(ctx, "TNQ recv Update lsp info msg(%s)", LspKeyText(key).c_str());
    const TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(request.uiClientPid, ctx);
    if (!rsvp) return;

    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(key, ctx);
    if (!lsp) {
        ++ctx.lspc.counts.update.lsp;
        UPDATE_ERROR(ctx, ErrorType::NotFound, "Donot find lsp when update lsp(%s).", LspKeyText(key).c_str());
        if (key.type == LspKeyType::P2mp) ReportToClient(request, ctx);
        return;
    }
    lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_UPDATED;

    Changes changes;
    TakeLeaves(request.stLeafTree, *lsp, rsvp->uiSmoothNum, changes, ctx);
    if (changes.leaf) FollowLeavesWithRole(*lsp, rsvp->uiSmoothNum, changes, ctx);
    UpdateSegmentsAndAttributes(request, *lsp, rsvp->uiSmoothNum, changes, ctx);
    UpdateCrcSupport(request, *lsp, changes, ctx);

    if (changes.outSeg || changes.inSeg) {
        TNQ_DownloadToAllFESForLsp(changes.outSeg, changes.inSeg, FESI_OPER_UPDATE, ctx);
        if (changes.everyPath && changes.outSeg) TNQ_DownloadOtherUpOutSegs(*lsp, *changes.outSeg, ctx);
        TNQ_TellLspSubscribers(*lsp, ctx);
        // A P2MP LSP's subscribers are told its branches one by one, and the LSP's own update names none.
        if (changes.outSeg && lsp->LspType == TNQ_LSP_TYPE_P2MP) {
            TNQ_ProcOutSegmentChange(*changes.outSeg, TNQ_OUT_SEG_UPDATED, ctx);
        }
    }
    if (!changes.NeedBackup()) return;
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(lsp, nullptr, changes.outSeg, changes.leaf, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(*lsp, ctx);
}

void TNQ_ProcessUpdLspBwInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (!request.Has(TNQ_TLV_FLAG_BW_INFO)) return;
    // The other branches of a P2MP LSP keep their bandwidth.
    if (TNQ_LSP_CB_S& lsp = *outSeg.lsp; lsp.key.type != LspKeyType::P2mp) {
        lsp.bandwidth.auiBwStart = request.stBwInfo.auiBwStart;
        for (const uint32_t bandwidth : lsp.bandwidth.auiBwStart) TNQ_EXPECT(bandwidth == 0);
        ReleaseOtherReservations(lsp, outSeg, ctx);
    }
    outSeg.softPreemptFlag = 1;

    // A segment that is not up does not survive the loss of its bandwidth.
    const auto tracked = ctx.lsps.outSegsByIndex.Track(outSeg);
    TNQ_ProcRelOutsegBw(outSeg, ctx);
    if (tracked.Get()) TNQ_DownloadToAllFESForLsp(tracked.Get(), nullptr, FESI_OPER_UPDATE, ctx);
}

void TNQ_DownloadOtherUpOutSegs(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& changed, TNQ_LOCAL_S& ctx) {
    for (TNQ_OUT_SEGMENT_CB_S& other : lsp.outSegs) {
        if (&other == &changed || other.SegmentState != TNQ_OUT_SEG_STATUS_UP) continue;
        TNQ_DownloadToAllFESForLsp(&other, nullptr, FESI_OPER_UPDATE, ctx);
    }
}

Result TNQ_ProcessUpdInsegment(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, bool& changed,
                               TNQ_LOCAL_S& ctx) {
    changed = false;
    const TNQ_IN_SEG_KEY_S key = request.in.Key();
    TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByKey(lsp, key);
    if (!inSeg) {
        ++ctx.lspc.counts.update.inSeg;
        UPDATE_ERROR(ctx, ErrorType::NotFound,
                     "Cannot find in segment when proc TNQI update![inif = %u], [phop = 0x%x], [inlabel = %u]",
                     key.InIfIndex, key.PrevHopAddr, key.InLabel);
        return TNQ_ERR_FAILED;
    }
    if (inSeg->LabelState != TNQ_INSEG_STATUS_READY) {
        ++ctx.lspc.counts.updatesOfUnreadyInSeg;
        UPDATE_ERROR(ctx, ErrorType::WrongHaState,
                     "Insegment state is error when proc update lsp msg![inif = %u], [phop = 0x%x], [inlabel = %u]",
                     key.InIfIndex, key.PrevHopAddr, key.InLabel);
        ReportToClient(request, ctx);
        return TNQ_ERR_FAILED;
    }

    const bool active = !request.in.IsInactive();
    changed = active != inSeg->ActiveFlag;
    if (changed && active) {
        TNQ_INFO(ctx, "Set P2mp Insegment active![inif = %u], [phop = 0x%x], [inlabel = %u], [InsegmentFlag = %u]",
                 key.InIfIndex, key.PrevHopAddr, key.InLabel, request.in.ucInsegmentFlag);
        TNQ_ReplaceActiveInSeg(lsp, *inSeg, ctx);
    } else if (changed) {
        TNQ_INFO(ctx, "Set Insegment inactive![inif = %u], [phop = 0x%x], [inlabel = %u]", key.InIfIndex,
                 key.PrevHopAddr, key.InLabel);
        Deactivate(*inSeg, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcessUpdAttibuteTlv(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t flipped = (request.uiAttributeFlag ^ lsp.AtrributeFlags) & TNQ_ATTRIBUTE_ENTROPY_LABEL;
    if (flipped == 0) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Entropy Label information not change.");
        return TNQ_OK;
    }
    lsp.AtrributeFlags ^= flipped;
    if (lsp.LsrRole == NodeRole::Ingress) {
        const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelNamedByLsp(lsp, ctx);
        TNQ_ProcUpdateLspEntropyLabelCap(tunnel ? tunnel->uiAttributeFlag : 0, lsp.LspXcIndex, ctx);
    }
    return TNQ_OK;
}

void TNQ_ProcUpdateLspEntropyLabelCap(uint32_t tunnelAttributeFlags, uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Can't find lspcb(XcIndex:0x%x)", xcIndex);

    const bool capable = (lsp->AtrributeFlags & tunnelAttributeFlags & TNQ_ATTRIBUTE_ENTROPY_LABEL) != 0;
    if (capable == lsp->FinalEntropyLabelCap) {
        return TNQ_INFO(ctx, "Lsp entropy label not change(XcIndex:0x%x)", xcIndex);
    }
    TNQ_INFO(ctx, "Tnq final entropy label: %u", capable);
    lsp->FinalEntropyLabelCap = capable;

    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp->outSegs) {
        TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
        // A segment whose release has gone to the standby is not sent again: coming after the release, the update
        // would give the standby back a segment, and an LSP, that the client no longer has.
        if (!ctx.ha.BacksUpChanges() || outSeg.SegmentState == TNQ_OUT_SEG_STATUS_REP_SENT) continue;
        TNQ_INFO(ctx, "Backup final entropy-label flag: %u", capable);
        TNQ_SendRBLsp(lsp, nullptr, &outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    }
}
