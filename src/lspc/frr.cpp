// Fast reroute (RFC 4090). With facility protection the client binds a bypass tunnel to an out-segment,
// and the forwarding engines get a second next-hop entry to which they can switch by themselves. When the
// client reports the switch, the protected path gives its bandwidth back but stays installed.
//
// With one-to-one protection the detour is simply another out-segment, told apart by its detour flag.
#include "lspc/frr.h"

#include "fes/download.h"
#include "frame/key_text.h"
#include "frame/peer_timers.h"
#include "ha/backup_send.h"
#include "lspc/lsp_control.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/wire/tnqi.h"

// Fixes the interface and message type, so that callers supply just the context, the error type
// and the text.
#define FRR_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Tnqi, MSG_TNQI_FRR_LSP_XC, __VA_ARGS__)

namespace {

// Counts a missing bypass but logs nothing: bind and switch each word their own error.
const TNQ_TUNNEL_CB_S* FindBypassTunnel(const TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* bypass = TNQ_GetTunnelCBByTnlKey(request.stBypassTunnelKey, ctx);
    if (!bypass) ++ctx.lspc.counts.frrWithoutBypass;
    return bypass;
}

// The out-segment by which the bound bypass leaves this router.
std::optional<TNQ_OUT_SEG_KEY_S> BypassKeyOf(const TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_GetBypassTnlOutSegCbByFtid(frr.ByPassTnnlFtId, ctx);
    // The optional holds a copy of the key, so it stays good when the binding is later changed or
    // released. It is empty when the bypass has no out-segment at present.
    return outSeg ? std::optional(outSeg->key) : std::nullopt;
}

void Announce(const TNQ_OUT_SEGMENT_CB_S& outSeg, const std::optional<TNQ_OUT_SEG_KEY_S>& protection, uint8_t change,
              TNQ_LOCAL_S& ctx) {
    TNQ_ProcOutSegmentChangeByProtKey(*outSeg.lsp, outSeg.key, protection.value_or(TNQ_OUT_SEG_KEY_S{}), change, ctx);
}

// An out-segment whose release has gone to the standby is not sent again: the update would come after the release
// and give the standby back a segment that the client no longer has.
void BackUp(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (outSeg.SegmentState == TNQ_OUT_SEG_STATUS_REP_SENT) return;
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, nullptr, &outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
}

// Bind, rebind and update share one path, because TNQ_ProcFrrBind looks for an existing binding
// itself. An unknown status is logged and returns TNQ_OK, so the caller does not report a failed
// request.
Result TNQ_ProcFrrFlag(TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    switch (request.ucFrrStatus) {
        case FrrAction::Bind:
        case FrrAction::Rebind:
        case FrrAction::Update:
            TNQ_INFO(ctx, "Process frr bind request.");
            return TNQ_ProcFrrBind(outSeg, request, ctx);
        case FrrAction::Unbind:
            TNQ_INFO(ctx, "Process frr unbind request.");
            return TNQ_ProcFrrUnbind(outSeg, request, ctx);
        case FrrAction::Switch:
            TNQ_INFO(ctx, "Process frr switch request.");
            return TNQ_ProcFrrSwitch(outSeg, request, ctx);
        default:
            FRR_ERROR(ctx, ErrorType::Smooth, "Incorrect FRR flag. (FRR status=%d)", Raw(request.ucFrrStatus));
            return TNQ_OK;
    }
}

// A missing LSP and a missing out-segment have separate counters, but both give null, which the
// caller turns into TNQ_ERR.
TNQ_OUT_SEGMENT_CB_S* FindProtected(const TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) {
        ++ctx.lspc.counts.frr.lsp;
        FRR_ERROR(ctx, ErrorType::NotFound, "Donot find lsp when proc frr lsp(%s).",
                  LspKeyText(request.stLspKey).c_str());
        return nullptr;
    }
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(*lsp, request.ProtectedKey());
    if (!outSeg) {
        ++ctx.lspc.counts.frr.outSeg;
        FRR_ERROR(ctx, ErrorType::NotFound,
                  "Target outsegment not found at receiving frr lsp xc."
                  "[uiProtecetedIfIndex = 0x%x], [uiProtecetedNexthop = 0x%x], [uiLabel = 0x%x]",
                  request.uiProtecetedIfIndex, request.uiProtecetedNexthop, request.uiProtectedLabel);
    }
    return outSeg;
}

}  // namespace

Result TNQ_ProcFrrLspXcMsg(const TNQ_FRR_LSP_MSG_S& request, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv frr lsp xc msg(%s)", LspKeyText(request.stLspKey).c_str());
    TNQ_OUT_SEGMENT_CB_S* outSeg = FindProtected(request, ctx);
    if (!outSeg) return TNQ_ERR;

    const bool isSwitch = request.ucFrrStatus == FrrAction::Switch;
    // A repeated switch ends here with TNQ_OK, before the download, the announcements and the
    // bandwidth release could run a second time.
    if (isSwitch && outSeg->frr && outSeg->frr->FrrSwitched) {
        TNQ_INFO(ctx, "The main out is already in use, need not process again.");
        return TNQ_OK;
    }
    // Unbind is let through in any state, so that protection can still be taken off a segment that
    // is not up. For the other actions the client is told of an LSP error, and the message itself
    // counts as handled.
    if (request.ucFrrStatus != FrrAction::Unbind && outSeg->SegmentState != TNQ_OUT_SEG_STATUS_UP) {
        ++ctx.lspc.counts.frrOnUnreadyOutSeg;
        FRR_ERROR(ctx, ErrorType::WrongHaState,
                  "Target outsegment is not up(%d) when proc frr lsp xc."
                  "[uiProtecetedIfIndex = 0x%x, uiProtecetedNexthop = 0x%x, uiLabel = 0x%x]",
                  outSeg->SegmentState, request.uiProtecetedIfIndex, request.uiProtecetedNexthop,
                  request.uiProtectedLabel);
        TNQ_ReportLspError(request.stLspKey, nullptr, client, ctx);
        return TNQ_OK;
    }

    const Result result = TNQ_ProcFrrFlag(*outSeg, request, ctx);
    if (result != TNQ_OK) {
        TNQ_ERROR(ctx, "FRR message process failed.");
    } else if (isSwitch) {
        // TNQ_ProcFrrSwitch leaves the bandwidth to its caller. It is given back only after a
        // successful switch, so a failed one leaves the reservation alone.
        TNQ_ProcRelOutsegBw(*outSeg, ctx);
    }
    return result;
}

Result TNQ_ProcFrrBind(TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // The tunnel is looked up before anything changes, so a request that names an unknown bypass
    // leaves an existing binding as it was.
    const TNQ_TUNNEL_CB_S* bypass = FindBypassTunnel(request, ctx);
    if (!bypass) {
        FRR_ERROR(ctx, ErrorType::NotFound, "Donot find bypass tunnel when frr bind(%s)",
                  TunnelKeyText(request.stBypassTunnelKey).c_str());
        return TNQ_ERR;
    }
    // A rebind reuses the block it finds; only a first bind creates one, and the code below relies
    // on outSeg.frr being set.
    if (!outSeg.frr && !TNQ_CreateFrrOutSegCb(outSeg, ctx)) {
        TNQ_ERROR(ctx, "Failed to create frr outsegment cb.");
        return TNQ_ERR;
    }

    TNQ_FRR_OUT_SEG_S& frr = *outSeg.frr;
    if (frr.FrrSwitched) {
        // Another switched branch of a P2MP LSP may still be told as the bypass's out-segment.
        const bool kept = outSeg.lsp->LspType == TNQ_LSP_TYPE_P2MP && TNQ_SharesSwitchedBypass(outSeg);
        // The former key has to be read here, while ByPassTnnlFtId still names the old bypass. If
        // another branch shares that bypass, or it has no out-segment, the announcement goes out
        // with no key and a change of 0 instead of the release flags.
        const auto former = kept ? std::nullopt : BypassKeyOf(frr, ctx);
        Announce(outSeg, former, former ? TNQ_OUT_SEG_RELEASED | TNQ_OUT_SEG_WITH_BYPASS : 0, ctx);
    }
    frr.MpLabel = request.uiMpLabel;
    frr.ByPassTnnlFtId = bypass->FTunnelId;
    frr.MainOutSegIndex = outSeg.OutSegIndex;
    // Clearing the flag also re-arms the switch: left true, the next switch request would be
    // dismissed as already done.
    frr.FrrSwitched = false;
    TNQ_INFO(
        ctx,
        "Process frr bind OK[MainOutSegIndex=%u, FrrSwitched=%u, ByPassTnnlFtId=%u, MpLabel=%u, FrrOutSegIndex=%u.",
        frr.MainOutSegIndex, frr.FrrSwitched, frr.ByPassTnnlFtId, frr.MpLabel, frr.FRROutSegIndex);

    // ByPassTnnlFtId was overwritten above, so this names the new bypass, after any announcement
    // about the old one.
    Announce(outSeg, BypassKeyOf(frr, ctx), TNQ_OUT_SEG_UPDATED, ctx);
    TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
    BackUp(outSeg, ctx);
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelNamedByLsp(*outSeg.lsp, ctx)) {
        TNQ_ProcLspChangeByRole(*tunnel, IF_TNQI_LSP_ROLE_STANDBY, ctx);
    }
    return TNQ_OK;
}

// The request's content is not consulted: whatever bypass is bound is removed, even if its tunnel
// can no longer be found.
Result TNQ_ProcFrrUnbind(TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S&, TNQ_LOCAL_S& ctx) {
    if (!outSeg.frr) {
        ++ctx.lspc.counts.frrWithoutBinding;
        FRR_ERROR(ctx, ErrorType::Smooth, "No frr outsegment while process unbind message.");
        return TNQ_ERR;
    }

    // With this flag alone, a delete takes only the bypass entry.
    outSeg.RelFlag |= TNQ_OUT_SEG_REL_UNDER_WAY;
    TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_DELETE, ctx);
    // The flag is meant for that one download. Left set, it would still mark the segment when a
    // later delete comes.
    outSeg.RelFlag &= ~TNQ_OUT_SEG_REL_UNDER_WAY;
    TNQ_INFO(ctx, "Process frr unbind OK[MainOutSegIndex=%u, FrrOutSegIndex=%u.", outSeg.frr->MainOutSegIndex,
             outSeg.frr->FRROutSegIndex);
    // A switched P2MP branch was told as its bypass's out-segment, which it leaves now, as a rebind does.
    if (outSeg.lsp->LspType == TNQ_LSP_TYPE_P2MP && outSeg.frr->FrrSwitched && !TNQ_SharesSwitchedBypass(outSeg)) {
        if (const auto former = BypassKeyOf(*outSeg.frr, ctx)) {
            Announce(outSeg, former, TNQ_OUT_SEG_RELEASED | TNQ_OUT_SEG_WITH_BYPASS, ctx);
        }
    }
    // The log line and BypassKeyOf above read the block, so it can go only now.
    TNQ_ReleaseFrrOutSeg(outSeg.frr, ctx);
    // The subscribers were told of the bypass with the bind; they hear of the out-segment without it.
    Announce(outSeg, std::nullopt, TNQ_OUT_SEG_UPDATED, ctx);

    // Sent after the block is released, so that the update describes the segment without its
    // bypass. For other LSP types the delete above is the only download here.
    if (outSeg.lsp->LspType == TNQ_LSP_TYPE_P2MP) TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
    BackUp(outSeg, ctx);
    return TNQ_OK;
}

Result TNQ_ProcFrrSwitch(TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // The named tunnel only has to exist. The bypass that is announced below comes from the
    // binding, not from the request.
    if (!FindBypassTunnel(request, ctx)) {
        FRR_ERROR(ctx, ErrorType::NotFound, "Donot find bypass tunnel when frr switch(%s)",
                  TunnelKeyText(request.stBypassTunnelKey).c_str());
        return TNQ_ERR;
    }
    if (!outSeg.frr) {
        ++ctx.lspc.counts.frrWithoutBinding;
        FRR_ERROR(ctx, ErrorType::Smooth, "FRR OUTSEG POINTER NULL.");
        return TNQ_ERR;
    }
    TNQ_FRR_OUT_SEG_S& frr = *outSeg.frr;
    // Set ahead of the delay check, the download and the announcements, so that they work on a
    // segment already marked as switched.
    frr.FrrSwitched = true;
    TNQ_INFO(ctx, "FRR in use !!! [OutSegIndex = 0x%x],[MainOutSegIndex = 0x%x]", frr.FRROutSegIndex,
             frr.MainOutSegIndex);

    // The download either goes out now or is left to the timer. The announcements below do not
    // wait for it.
    if (TNQ_IsNeedDelayDownLoadFrr(outSeg, ctx)) {
        TNQ_INFO(ctx, "when proc frr switch, need delay download FRR flag.");
        TNQ_CreateFRRDelayDownLoadTimer(outSeg, ctx);
    } else {
        TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
    }

    const auto bypass = BypassKeyOf(frr, ctx);
    // The order matters: with the same key in both, the update has to come last, or the
    // subscribers' latest news of the segment would be a release.
    Announce(outSeg, bypass, TNQ_OUT_SEG_RELEASED, ctx);
    Announce(outSeg, bypass, TNQ_OUT_SEG_UPDATED, ctx);
    return TNQ_OK;
}

void TNQ_ProcessDetourFrrSwitch(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key = request.stLspKey;
    // Works on a copy, so the request keeps its index. An IPv6 key is looked up unchanged.
    if (!key.IsIpv6()) key.ipv4.rsvpXcIndex = 0;
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(key, ctx);
    if (!lsp) return;

    // Taken once from the request and applied to the whole LSP: if the detour is in use, every
    // segment with a detour flag of 0 gives up its bandwidth in the loop.
    const bool switched = (request.out.ucOutSegFlag & TNQ_DETOUR_FLAG_IN_USE) != 0;
    const TNQ_OUT_SEGMENT_CB_S* mainPath = nullptr;
    bool idleDetour = false;
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp->outSegs) {
        if (outSeg.DetourFlag == 0 && switched) {
            TNQ_ProcRelOutsegBw(outSeg, ctx);
        } else if (outSeg.DetourFlag == 0) {
            // Only remembered here, because an idle detour may come later in the walk than the
            // main path.
            mainPath = &outSeg;
        } else if ((outSeg.DetourFlag & TNQ_DETOUR_FLAG_IN_USE) != 0) {
            Announce(outSeg, outSeg.key, TNQ_OUT_SEG_UPDATED, ctx);
        } else if ((outSeg.DetourFlag & TNQ_DETOUR_FLAG_DETOUR) != 0) {
            idleDetour = true;
        }
    }
    // Covers traffic on the main path. With flags 0 and DETOUR and a request without IN_USE, both
    // variables are set and the main path is announced under its own key. With IN_USE in the
    // request mainPath stays null, and the loop has announced the detours in use instead.
    if (mainPath && idleDetour) Announce(*mainPath, mainPath->key, TNQ_OUT_SEG_UPDATED, ctx);

    // A segment that was not yet up has gone with its bandwidth.
    TNQ_ReleaseXcIfEmpty(lsp, ctx);
}
