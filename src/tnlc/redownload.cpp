// The tunnel manager repeats a whole tunnel for any change, and all tunnels in a smoothing. The
// forwarding engines use only some of a tunnel's fields, and are spared the rest. An update and a
// smoothing do not compare quite the same fields; each logs the first difference that it finds.
#include "tnlc/redownload.h"

#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"

namespace {

using E = TnnlEntry;

constexpr uint8_t kSignalledStaticCr = 2;  // a TnlSigProt
constexpr uint8_t kFollowPhysicalState = 1;

// A fold over the named fields: it compares them from left to right with each field's own != and
// stops at the first that differs. A field missing from the list is never looked at, so a new
// entry field leads to no download until some list below names it.
template <auto... Fields>
bool Differ(const TnnlEntry& a, const TnnlEntry& b) {
    return ((a.*Fields != b.*Fields) || ...);
}

// The engines watch the link of such a tunnel themselves.
bool FollowsPhysicalState(const TnnlEntry& tunnel, const TNQ_LOCAL_S& ctx) {
    // Both halves must hold: the signalling value alone is not enough without the configuration
    // flag, which is read afresh at each call.
    return tunnel.TnlSigProt == kSignalledStaticCr && ctx.config.ucCrStaticPhyStateFlag == kFollowPhysicalState;
}

// Takes the new entry first but prints the old value first. The update and the smoothing share it,
// so diff0 in a log can come from either.
void ReportProtStateChange(const TnnlEntry& now, const TnnlEntry& old, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[diff0 TunnelProtState old[%u] new[%u]", old.TunnelProtState, now.TunnelProtState);
}

// ---- After an update ----

// Gives `found`, and logs the text if it is.
bool Because(bool found, const char* text, TNQ_LOCAL_S& ctx) {
    // Hands `found` back unchanged, so calls can be chained with ||: the first true one logs its
    // text and the later ones are not evaluated.
    if (found) TNQ_INFO(ctx, "%s", text);
    return found;
}

// A changed protection state counts unless the engines follow the link themselves. In that case no
// later check of the update looks at TunnelProtState, so this change alone sends nothing.
bool TNQ_CheckNeedDownLoadFesTnlInfoForProtState(const TnnlEntry& now, const TnnlEntry& old, TNQ_LOCAL_S& ctx) {
    if (now.TunnelProtState == old.TunnelProtState) return false;
    // Here a true answer means that no download is needed, the reverse of the other uses of
    // Because. The old entry decides, not the new one.
    if (Because(FollowsPhysicalState(old, ctx), "Is crstatic tunnel, and is need phy-state.", ctx)) return false;
    ReportProtStateChange(now, old, ctx);
    TNQ_INFO(ctx, "The port state is change.");
    return true;
}

// The logged text speaks of the xc-index, but a change of FTunnelId or LspProtectType alone gives
// it too.
bool TNQ_CheckNeedDownLoadFesTnlInfoByTnnlEntry(const TnnlEntry& now, const TnnlEntry& old, TNQ_LOCAL_S& ctx) {
    return Because(
        Differ<&E::FTunnelId, &E::LspProtectType, &E::WorkingLspXcIndex, &E::PriLspXcIndex, &E::SecLspXcIndex>(now,
                                                                                                               old),
        "The lsp xc-index is change.", ctx);
}

// TnlOamLmTaps is compared here and not after a smoothing, as are FTunnelId above and IfitFlag
// below.
bool TNQ_CheckNeedDownLoadFesTnlInfoByTnnlEntryExt(const TnnlEntry& now, const TnnlEntry& old, TNQ_LOCAL_S& ctx) {
    return Because(Differ<&E::TrafficPeriod, &E::WtrTimeValue, &E::TnlGrpIndex, &E::TunnelWeight, &E::TnlOamLmTaps,
                          &E::TrafficLockFlag, &E::TnnlType, &E::TunnelFlag, &E::TnlOutLayerFlag>(now, old),
                   "Tnl info extend is different.", ctx);
}

bool TNQ_CheckNeedDownLoadFesTnlInfoByTnnlEntryByStatus(const TnnlEntry& now, const TnnlEntry& old, TNQ_LOCAL_S& ctx) {
    if (now.TunnelStatus == old.TunnelStatus) return false;
    TNQ_INFO(ctx, "the tunnel status is different.");
    TNQ_INFO(ctx, "The tunnel status is different.");
    return true;
}

// ---- After a smoothing ----

const TNQ_LSP_CB_S* ReverseOfPrimaryLsp(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* primary = TNQ_GetLspCbByXcIndex(tunnel.PriLspXcIndex, ctx);
    // Null if the primary slot is empty or its LSP is of another type, so callers must test the
    // result.
    return primary && primary->key.type == LspKeyType::BiStatic ? TNQ_GetBiSlspRvsLspCb(primary->key, ctx) : nullptr;
}

const TNQ_TUNNEL_KEY_S* TunnelOfReverseSlsp(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx) {
    // Name id 0 stands for no reverse static LSP.
    if (tunnel.ReverseSlspNameId == 0) return nullptr;
    const TNQ_SLSPM_STATIC_CRLSP_S* lsp = TNQ_SLSPM_GetCrSlspCb(tunnel.ReverseSlspNameId, ctx);
    // Points into the LSP's own record, so a caller that needs the key past an update has to copy
    // it.
    return lsp ? &lsp->tunnelKey : nullptr;
}

// Takes old before now, while the update checks above take now before old. Both are TnnlEntry, so
// the compiler does not notice a swap.
bool AttributesDiffer(const TnnlEntry& old, const TnnlEntry& now, TNQ_LOCAL_S& ctx) {
    if (!Differ<&E::LspProtectType, &E::TrafficLockFlag, &E::TunnelProtState, &E::TnnlType, &E::TunnelFlag,
                &E::TrafficPeriod, &E::PriLspXcIndex, &E::TnlOutLayerFlag>(now, old)) {
        return false;
    }
    TNQ_INFO(ctx, "[diff1 [TunnelId=%u][%u, %u, %u, %u, %u, %u, %u, %u] new[%u, %u, %u, %u, %u, %u, %u, %u]",
             now.TunnelKey.tunnelId, old.LspProtectType, old.TrafficLockFlag, old.TunnelProtState, old.TnnlType,
             old.TunnelFlag, old.TrafficPeriod, old.PriLspXcIndex, old.TnlOutLayerFlag, now.LspProtectType,
             now.TrafficLockFlag, now.TunnelProtState, now.TnnlType, now.TunnelFlag, now.TrafficPeriod,
             now.PriLspXcIndex, now.TnlOutLayerFlag);
    return true;
}

// Takes the whole tunnel, as the reverse key check needs more than its entry. Reverse info that
// appears or goes away counts as a change; a different number of reverse LSPs under the same key
// does not.
bool PathsDiffer(const TunnelBeforeSmoothing& saved, const TNQ_TUNNEL_CB_S& now, TNQ_LOCAL_S& ctx) {
    const TnnlEntry& old = saved.entry;
    if (!Differ<&E::WorkingLspXcIndex, &E::SecLspXcIndex, &E::PriLspFlag, &E::ReverseSlspNameId>(now, old) &&
        !TNQ_IsTnlReverseLspKeyChanged(now, saved.reverse)) {
        return false;
    }
    // The two keys serve the log only, and an empty key stands in where there is no reverse info.
    // Just two parts of each key are printed, so a change elsewhere in the key does not show.
    const TNQ_TUNNEL_KEY_S oldBack = saved.reverse ? saved.reverse->stReverseTunnelKey : TNQ_TUNNEL_KEY_S{};
    const TNQ_TUNNEL_KEY_S newBack = now.ReverseLspInfo ? now.ReverseLspInfo->stReverseTunnelKey : TNQ_TUNNEL_KEY_S{};
    TNQ_INFO(ctx, "[diff2 [TunnelId=%u][%u, %u, %u, %u, %u, %u] new[%u, %u, %u, %u, %u, %u]", now.TunnelKey.tunnelId,
             old.WorkingLspXcIndex, old.SecLspXcIndex, old.PriLspFlag, oldBack.Ipv4().extTunnelId, oldBack.tunnelId,
             old.ReverseSlspNameId, now.WorkingLspXcIndex, now.SecLspXcIndex, now.PriLspFlag,
             newBack.Ipv4().extTunnelId, newBack.tunnelId, now.ReverseSlspNameId);
    return true;
}

bool StatesDiffer(const TnnlEntry& old, const TnnlEntry& now, TNQ_LOCAL_S& ctx) {
    if (!Differ<&E::WtrTimeValue, &E::TunnelWeight, &E::TunnelStatus, &E::TnlGrpIndex>(now, old)) return false;
    TNQ_INFO(ctx, "[diff3 [TunnelId=%u] [%u, %u, %u, %u] new[%u, %u, %u, %u]", now.TunnelKey.tunnelId, old.WtrTimeValue,
             old.TunnelWeight, Raw(old.TunnelStatus), old.TnlGrpIndex, now.WtrTimeValue, now.TunnelWeight,
             Raw(now.TunnelStatus), now.TnlGrpIndex);
    return true;
}

// Looks both objects up again through the tunnel as it is now and compares them with what was
// saved. The saved values cannot be looked up at this point, since the objects may have changed
// meanwhile.
bool StaticWaysBackDiffer(const TunnelBeforeSmoothing& saved, const TnnlEntry& now, TNQ_LOCAL_S& ctx) {
    const uint16_t tunnelId = now.TunnelKey.tunnelId;
    // The saved index is 0 if no reverse LSP was found before: saved 0 and now 12 gives diff4.
    // When none is found now, the check moves on to the reverse static LSP.
    if (const TNQ_LSP_CB_S* reverse = ReverseOfPrimaryLsp(now, ctx);
        reverse && reverse->LspXcIndex != saved.reverseXcIndex) {
        TNQ_INFO(ctx, "[diff4 [TunnelId=%u][%u] new[%u]", tunnelId, saved.reverseXcIndex, reverse->LspXcIndex);
        return true;
    }

    const TNQ_TUNNEL_KEY_S* back = TunnelOfReverseSlsp(now, ctx);
    const TNQ_TUNNEL_KEY_S& old = saved.reverseSlspTunnel;
    // Only extTunnelId and tunnelId are compared. Saved 1 and 5 against 1 and 6 gives diff5.
    if (!back || (back->Ipv4().extTunnelId == old.Ipv4().extTunnelId && back->tunnelId == old.tunnelId)) return false;
    TNQ_INFO(ctx, "[diff5 [TunnelId=%u][%u, %u] new[%u, %u]", tunnelId, old.Ipv4().extTunnelId, old.tunnelId,
             back->Ipv4().extTunnelId, back->tunnelId);
    return true;
}

}  // namespace

// `old` and `oldReverse` must be copies taken before the tunnel took the request, because the
// tunnel's reverse info is overwritten in place.
bool TNQ_CheckNeedDownLoadFesTnlInfo(const TNQ_TUNNEL_CB_S& tunnel, const TnnlEntry& old,
                                     const SavedReverseLspInfo& oldReverse, TNQ_LOCAL_S& ctx) {
    // The chain stops at the first check that finds something, so the log names one reason even if
    // several fields changed.
    const bool entryDiffers = TNQ_CheckNeedDownLoadFesTnlInfoForProtState(tunnel, old, ctx) ||
                              TNQ_CheckNeedDownLoadFesTnlInfoByTnnlEntry(tunnel, old, ctx) ||
                              TNQ_CheckNeedDownLoadFesTnlInfoByTnnlEntryExt(tunnel, old, ctx) ||
                              TNQ_CheckNeedDownLoadFesTnlInfoByTnnlEntryByStatus(tunnel, old, ctx);
    if (Because(entryDiffers, "Tnl info is different.", ctx) ||
        Because(tunnel.ReverseSlspNameId != old.ReverseSlspNameId, "Reverse slsp name id is different.", ctx) ||
        Because(TNQ_IsTnlReverseLspKeyChanged(tunnel, oldReverse), "Reverse lsp info is different.", ctx) ||
        Because(tunnel.IfitFlag != old.IfitFlag, "Ifit flag is different.", ctx)) {
        return true;
    }
    TNQ_INFO(ctx, "TnlCb is not changed, not need update to fes.");
    return false;
}

// Call it before the update touches the tunnel or its LSPs. Everything is copied, and what is not
// found stays zero.
TunnelBeforeSmoothing TNQ_SaveTunneInfoBeforeUpdateByTem(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TunnelBeforeSmoothing saved{.entry = tunnel, .reverse = TNQ_SaveOldTnlcbReverseLspInfo(tunnel)};
    if (const TNQ_LSP_CB_S* reverse = ReverseOfPrimaryLsp(tunnel, ctx)) saved.reverseXcIndex = reverse->LspXcIndex;
    if (const TNQ_TUNNEL_KEY_S* back = TunnelOfReverseSlsp(tunnel, ctx)) saved.reverseSlspTunnel = *back;
    return saved;
}

// Give it the result of the save above and the same tunnel after its update.
bool TNQ_IsNeedDownloadFesForTnnl(const TunnelBeforeSmoothing& saved, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TnnlEntry& old = saved.entry;
    if (tunnel.TunnelProtState != old.TunnelProtState && !FollowsPhysicalState(old, ctx)) {
        ReportProtStateChange(tunnel, old, ctx);
        return true;
    }
    // The order decides only which difference is logged: if LspProtectType and TunnelWeight both
    // changed, diff1 appears and diff3 does not.
    return AttributesDiffer(old, tunnel, ctx) || PathsDiffer(saved, tunnel, ctx) || StatesDiffer(old, tunnel, ctx) ||
           StaticWaysBackDiffer(saved, tunnel, ctx);
}

bool TNQ_IsNeedDownloadFesForTnlGrp(const TNQ_TUNNEL_GROUP_CB_S& group, const TNQ_TNLGRP_MSG_S& request, bool smoothing,
                                    TNQ_LOCAL_S& ctx) {
    // Any difference from the request is enough, and this exit logs nothing.
    if (group.uiApsInstIndex != request.uiApsInstIndex || group.uiWorkingFTunnelId != request.uiWorkingFtId ||
        group.uiProtectionFTunnelId != request.uiProtectionFtId ||
        Raw(group.ucSwitchResult) != request.ucSwitchResult) {
        return true;
    }
    const TNQ_TUNNEL_CB_S* working = TNQ_GetTunnelCBByFtid(group.uiWorkingFTunnelId, ctx);
    // False also when the working tunnel is not found; such an unchanged group is not sent.
    const bool oneWay = working && !working->Is(TNQ_TNNL_TYPE_BIDIRECTIONAL) && !working->ReverseLspInfo;
    // Outside a smoothing, a group with a one-way working tunnel is sent even if the request
    // repeats its values. In a smoothing the same request sends nothing.
    if (Because(oneWay && !smoothing, "Uni tnlgroup, should download to fes.", ctx)) return true;
    TNQ_INFO(ctx, "No change for tnlgroup.");
    return false;
}
