// The blocks that a request needs: the LSP, a segment on each side that it names, and the ctrl block that
// ties them. Each is found or made, and a failure frees exactly those that were made.
#include "fes/download.h"
#include "frame/alarm.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "lspc/static_lsp.h"
#include "store/counters.h"
#include "store/in_segment.h"
#include "store/out_segment.h"
#include "store/rsvp.h"
#include "store/session.h"
#include "tnq/log.h"
#include "tnq/wire/tnqi.h"

namespace {

// What marks a segment as confirmed in the client's present round of smoothing. None for an unknown client.
std::optional<uint32_t> SmoothVersionFor(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStaticlsp(request.stLspKey)) return 0;
    if (const TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(request.uiClientPid, ctx)) return rsvp->uiSmoothNum;
    TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "RSVP info not found while create local resource [hCompPid = 0x%x]",
                   request.uiClientPid);
    return std::nullopt;
}

// A soft preemption leaves the LSP's bandwidth at zero. A client that asks again would be granted that zero.
// While the bandwidth is zero a path that counts as reserved holds nothing at the manager, yet with the
// bandwidth back it would count as holding it: such a path forwards on without bandwidth, as a path that gave
// it up does. A reservation still under way was asked for with the bandwidth of its time, and keeps it. The policing
// rates stay the LSP's, as for any request that joins it: the entries of its other paths carry them, and the
// bandwidth.
void RestoreBandwidth(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::P2p || TNQ_NeedApplyBw(lsp.bandwidth) || !TNQ_NeedApplyBw(request.stBwInfo)) return;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.BwState == TNQ_OUT_BW_STATUS_RESERVING) return;
    }
    const TNQ_LSP_BW_INFO_S held = lsp.bandwidth;
    lsp.bandwidth = request.stBwInfo;
    lsp.bandwidth.uiPir = held.uiPir;
    lsp.bandwidth.uiCbs = held.uiCbs;
    lsp.bandwidth.uiPbs = held.uiPbs;
    TNQ_RecountLspForDisplays(lsp, ctx);
    // A path whose release has gone to the standby without a release of its bandwidth, which a sibling holds, is
    // not sent again: the update would come after the release and give the standby the path back.
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.BwState != TNQ_OUT_BW_STATUS_RESERVED) continue;
        outSeg.BwState = TNQ_OUT_BW_STATUS_INIT;
        if (!ctx.ha.BacksUpChanges() || outSeg.SegmentState == TNQ_OUT_SEG_STATUS_REP_SENT) continue;
        TNQ_SendRBLsp(&lsp, nullptr, &outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    }
    TNQ_COR_KOT_BackupLspXc(lsp, ctx);
    // A path that gave up no bandwidth, as one on its bypass, forwards with the LSP's again.
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.SegmentState == TNQ_OUT_SEG_STATUS_UP)
            TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
    }
}

// A segment that is up forwards with its new label, MTU or detour flag at once, as after an update: the judgement may
// well find nothing left for a machine to do.
void PassOnChange(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(outSeg.lsp, nullptr, &outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(*outSeg.lsp, ctx);
}

TNQ_OUT_SEGMENT_CB_S* ProvideOutSeg(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, CreatedBlocks& created,
                                    TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.out;
    TNQ_OUT_SEGMENT_CB_S* const same = TNQ_FindOutSegCbByKey(lsp, out.Key());
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_IsNeedUpdateLabel(lsp) ? TNQ_TryToUpdateOutSegLabel(lsp, out.Key(), ctx) : same;
    const bool relabelled = outSeg && outSeg != same;
    if (!outSeg) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Do not find the out-segment cb so create it.");
        outSeg = TNQ_CreateOutSegCb(out, request.stBwInfo, lsp, IndexMode::Fresh, ctx);
        if (!outSeg) return nullptr;
        created.outSeg = true;
        if (!TNQ_NeedApplyBw(request.stBwInfo) && !TNQ_NeedCheckColor(request.stBwInfo)) {
            TNQ_DEBUG(ctx, DebugLevel::Lsp, "No bw need to apply");
            outSeg->BwState = TNQ_OUT_BW_STATUS_NO_NEED_BW;
        }
    }
    const bool otherMtu = std::exchange(outSeg->Mtu, out.uiMtu) != out.uiMtu;
    outSeg->CfgOutSegId = out.CfgOutSegId;
    outSeg->FirmDuctEnable = out.FirmDuctEnable;
    const bool otherDetour = std::exchange(outSeg->DetourFlag, out.ucOutSegFlag) != out.ucOutSegFlag;
    lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
    if ((relabelled || otherMtu || otherDetour) && outSeg->SegmentState == TNQ_OUT_SEG_STATUS_UP) {
        PassOnChange(*outSeg, ctx);
    }
    return outSeg;
}

TNQ_IN_SEGMENT_CB_S* ProvideInSeg(const InSegRequest& in, TNQ_LSP_CB_S& lsp, CreatedBlocks& created, TNQ_LOCAL_S& ctx) {
    TNQ_IN_SEGMENT_CB_S* inSeg = in.uiInLabel == TNQ_INVALID_LABEL
                                     ? TNQ_FindInSegCbWithNonNullLabelByKey(lsp, in.uiInIfIndex, in.stPrevHopAddr)
                                     : TNQ_FindInSegCbByKey(lsp, in.Key());
    if (!inSeg) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Do not find the in-segment cb so create it.");
        inSeg = TNQ_CreateInSegCb(in, lsp, IndexMode::Fresh, ctx);
        if (!inSeg) return nullptr;
        created.inSeg = true;
        if (!TNQ_NeedApplyLabel(*inSeg, ctx)) inSeg->LabelState = TNQ_INSEG_STATUS_NO_NEED_LABEL;
    }
    inSeg->FirmDuctEnable = in.FirmDuctEnable;
    return inSeg;
}

// An RSVP LSP whose every segment is on its way out stays only until the standby has answered for them: its client
// has released it whole, and a request for it makes it anew, with the policing rates that the client gives it now.
// Kept, the torn-down LSP's rates would police the new path until a smoothing brought the client's.
void TakeRatesOfLspMadeAnew(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::P2p || !TNQ_KeepsOnlyLeavingSegments(lsp)) return;
    TNQ_LSP_BW_INFO_S& held = lsp.bandwidth;
    const bool hasRates = request.Has(TNQ_TLV_FLAG_BW_INFO);
    const uint32_t cbs = hasRates ? request.stBwInfo.uiCbs : 0;
    const uint32_t pbs = hasRates ? request.stBwInfo.uiPbs : 0;
    if (held.uiPir == request.stBwInfo.uiPir && held.uiCbs == cbs && held.uiPbs == pbs) return;
    TNQ_INFO(ctx,
             "The lsp is made anew while its release waits, take its policing rates[Pir = %u -> %u, Cbs = %u -> %u, "
             "Pbs = %u -> %u]",
             held.uiPir, request.stBwInfo.uiPir, held.uiCbs, cbs, held.uiPbs, pbs);
    held.uiPir = request.stBwInfo.uiPir;
    held.uiCbs = cbs;
    held.uiPbs = pbs;
}

}  // namespace

bool TNQ_KeepsOnlyLeavingSegments(const TNQ_LSP_CB_S& lsp) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (inSeg.LabelState != TNQ_INSEG_STATUS_REP_SENT) return false;
    }
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.SegmentState != TNQ_OUT_SEG_STATUS_REP_SENT && outSeg.BwState != TNQ_OUT_BW_STATUS_REP_SENT)
            return false;
    }
    return true;
}

Result TNQ_CreateOrUpdateLspCb(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, CreatedBlocks& created,
                               TNQ_LOCAL_S& ctx) {
    if (lsp) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Into Update lspCb. Will create lsp attribute.");
        TNQ_CreateLspAttributeTlvInfo(request, *lsp, ctx);
        if (lsp->LsrRole == NodeRole::Ingress) TNQ_TakeP2mpRole(*lsp, request.ucLsrRole, ctx);
        TakeRatesOfLspMadeAnew(request, *lsp, ctx);
        return TNQ_OK;
    }

    const bool limited = request.usLspKind == TNQ_LSP_TYPE_P2P && request.ucLsrRole == NodeRole::Egress;
    uint32_t& egressCount = ctx.lsps.p2pEgressLspCount;
    if (limited && egressCount >= ctx.config.uiEgressLspUpLimit) {
        TNQ_ERROR(ctx, "Egress lsp number reached the up limit,egress lsp number = %u", egressCount);
        return TNQ_ERR_FAILED;
    }
    lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "Reserve lsp msg create lsp cb failed.");
        return TNQ_ERR_FAILED;
    }
    if (limited && ++egressCount == ctx.config.uiEgressLspUpLimit) TNQ_AddAlarm(TNQ_EGRESS_LSP_LIMIT_ALARM, ctx);
    created.lsp = true;
    TNQ_ProcSessionCbWhenCreateLsp(*lsp, ctx);
    return TNQ_OK;
}

Result TNQ_CreateLocalRes(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, TNQ_LSP_CTRL_CB_S*& ctrl,
                          TNQ_LOCAL_S& ctx) {
    const LspStore::Assembly assembly(ctx.lsps, lsp);
    const std::optional<uint32_t> smoothVersion = SmoothVersionFor(request, ctx);
    CreatedBlocks created;
    if (!smoothVersion || TNQ_CreateOrUpdateLspCb(request, lsp, created, ctx) != TNQ_OK) return TNQ_ERR_FAILED;

    TNQ_OUT_SEGMENT_CB_S* outSeg = nullptr;
    TNQ_IN_SEGMENT_CB_S* inSeg = nullptr;
    const auto undo = [&] {
        if (created.inSeg) TNQ_ReleaseInSeg(*inSeg, ctx);
        if (created.outSeg) TNQ_ReleaseOutSeg(*outSeg, ctx);
        if (created.lsp && TNQ_ReleaseXC(*lsp, ctx)) lsp = nullptr;
        return TNQ_ERR_FAILED;
    };

    TNQ_CTRL_CB_KEY_S key{};
    if (request.Has(TNQ_TLV_FLAG_OUT_SEG)) {
        if (!created.lsp) RestoreBandwidth(request, *lsp, ctx);
        outSeg = ProvideOutSeg(request, *lsp, created, ctx);
        if (!outSeg) return undo();
        outSeg->SmoothVerNum = *smoothVersion;
        key.uiOutIf = request.out.uiOutIfIndex;
        key.uiNextHop = request.out.stNextHop;
        key.uiOutLabel = request.out.uiOutLabel;
    }
    if (request.Has(TNQ_TLV_FLAG_IN_SEG) && request.ucMsgType == MSG_TNQI_CONNECT_LSP_XC) {
        inSeg = ProvideInSeg(request.in, *lsp, created, ctx);
        if (!inSeg) return undo();
        inSeg->SmoothVerNum = *smoothVersion;
        key.uiInIf = request.in.uiInIfIndex;
        key.uiPrevHop = request.in.stPrevHopAddr;
    }
    ctrl = TNQ_CreateOrUpdateCtrlCb(*lsp, key, request, outSeg, inSeg, ctx);
    return ctrl ? TNQ_OK : undo();
}

bool TNQ_IsNeedUpdateLabel(const TNQ_LSP_CB_S& lsp) {
    constexpr uint8_t kAnyDetour = TNQ_DETOUR_FLAG_PROTECTED | TNQ_DETOUR_FLAG_DETOUR | TNQ_DETOUR_FLAG_IN_USE;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if ((outSeg.DetourFlag & kAnyDetour) != 0) return true;
    }
    return false;
}

TNQ_OUT_SEGMENT_CB_S* TNQ_TryToUpdateOutSegLabel(TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.FindOrNext(key);
    if (!outSeg || outSeg->key.OutIfIndex != key.OutIfIndex || outSeg->key.NextHopAddr != key.NextHopAddr) {
        return nullptr;
    }
    if (outSeg->key == key) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "update out segment label:uiOutIfIndex = 0x%x, uiIP4Addr = 0x%x, OutLabel = %u is already exist.",
                  key.OutIfIndex, key.NextHopAddr, key.OutLabel);
        return outSeg;
    }

    TNQ_DEBUG(
        ctx, DebugLevel::Lsp,
        "update out segment label:[uiOutIfIndex = 0x%x], [uiIP4Addr = 0x%x], [oldOutLabel = %u -> newOutLabel = %u]",
        key.OutIfIndex, key.NextHopAddr, outSeg->key.OutLabel, key.OutLabel);
    // The manager knows the reservation by the out-label too: it moves to the new one, or the release that
    // names the new label would leave it held. A release that still waits for the standby goes now, for that.
    // A reservation or a check that is still being asked for is withdrawn and asked for again: its answer would
    // name the old label and find no segment, so that a reservation would be handed back and a check never
    // answered.
    const bool held = TNQ_IsMaster(ctx) && TNQ_IsBwHeldByResm(*outSeg);
    const bool releasing = TNQ_IsMaster(ctx) && outSeg->BwState == TNQ_OUT_BW_STATUS_REP_SENT;
    const bool reserving = TNQ_IsMaster(ctx) && outSeg->BwState == TNQ_OUT_BW_STATUS_RESERVING;
    const bool checking = TNQ_IsMaster(ctx) && outSeg->BwState == TNQ_OUT_BW_STATUS_CHECKING;
    if (held || releasing || reserving || checking) TNQ_ReliableSendBWReleaseMsg(*outSeg, ctx);
    TNQ_MoveCtrlCbsToOutLabel(lsp, outSeg->key, key.OutLabel, ctx);
    lsp.outSegs.Erase(*outSeg);
    ctx.lsps.outSegsByLabel.Erase(*outSeg);
    outSeg->key = key;
    lsp.outSegs.Insert(*outSeg);
    ctx.lsps.outSegsByLabel.Insert(*outSeg);
    ctx.lsps.NoteSegments(lsp);
    if (held || reserving) TNQ_ReliableSendBWReserveMsg(*outSeg, ctx);
    if (checking) TNQ_ReliableSendBWCheckMsg(*outSeg, ctx);
    return outSeg;
}
