// Finds the subscribers that a change concerns. An LSP has many names: its own key, its XC index, and its
// place in a tunnel that may itself be named in five ways. Nothing leads from an LSP to its subscriptions,
// so each name is built and looked up in turn.
#include <span>

#include "client/send.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "lspc/subscription.h"
#include "slspm/static_lsp.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "store/tunnel_subscription.h"
#include "tnlc/group.h"
#include "tnlc/slots.h"
#include "tnq/log.h"

namespace {

using OptionalKey = std::optional<TNQ_SUBS_LSP_KEY_S>;

// A protection LSP runs against the direction that it protects.
RingDirection DirectionOf(RingLspType type) {
    switch (type) {
        case RingLspType::EastWorking:
        case RingLspType::WestProtection: return TNQ_RING_DIRECTION_EAST;
        case RingLspType::EastProtection:
        case RingLspType::WestWorking: return TNQ_RING_DIRECTION_WEST;
        default: return TNQ_RING_DIRECTION_NONE;
    }
}

// The LSP's own name, for those kinds of which out-segments are reported too.
OptionalKey TNQ_GetSlaLspKeyByLspCb(const TNQ_LSP_CB_S& lsp) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    switch (key.type) {
        case LspKeyType::P2p: return {{SubscriptionLspKeyType::P2p, {.lsp = key}}};
        case LspKeyType::P2mp: return {{SubscriptionLspKeyType::P2mp, {.lsp = key}}};
        case LspKeyType::Ring:
            return {{SubscriptionLspKeyType::Ring,
                     {.ring = {key.ring.RingId, DirectionOf(key.ring.lspType), key.ring.SinkNodeId}}}};
        default: return std::nullopt;
    }
}

// The same for every kind that has a name. A bidirectional static LSP goes by that of its tunnel.
OptionalKey TNQ_GetLspSlaSubKey(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    switch (key.type) {
        case LspKeyType::Srh: return {{SubscriptionLspKeyType::Srh, {.lsp = key}}};
        case LspKeyType::Ipv6: return {{SubscriptionLspKeyType::Ipv6, {.lsp = key}}};
        case LspKeyType::BiStatic:
            if (const auto* binding = TNQ_SLSPM_GetSlspReqNode(key.slsp.LspNameId, ctx)) {
                return {
                    {SubscriptionLspKeyType::Ipv4User, {.user = {binding->TnlNameId, IF_TNQI_LSP_ROLE_PRIMARY, 0}}}};
            }
            TNQ_INFO(ctx, "Not find the slsp request node, LspNameId:%u.", key.slsp.LspNameId);
            return std::nullopt;
        default: return TNQ_GetSlaLspKeyByLspCb(lsp);
    }
}

OptionalKey XcIndexKeyOf(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    return {{SubscriptionLspKeyType::XcIndex, {.xc = {ctx.self.VrIndex, 0, lsp.LspXcIndex}}}};
}

enum class SlotName : uint8_t { ByIpv4Name, ByFtId, ByRemoteLabel, ByBindingSid, ByName };
constexpr SlotName kSlotNames[] = {SlotName::ByIpv4Name, SlotName::ByFtId, SlotName::ByRemoteLabel,
                                   SlotName::ByBindingSid, SlotName::ByName};

// The key is of no type if the tunnel cannot be named in that way.
TNQ_SUBS_LSP_KEY_S TNQ_FillSlaLspKey(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, SlotName name, TNQ_LOCAL_S& ctx) {
    TNQ_SUBS_LSP_KEY_S key{};
    switch (name) {
        case SlotName::ByIpv4Name: return {SubscriptionLspKeyType::Ipv4User, {.user = {tunnel.StId, role, 0}}};
        case SlotName::ByName: return {SubscriptionLspKeyType::User, {.user = {tunnel.StId, role, 0}}};
        case SlotName::ByFtId: {
            const uint32_t tunnelType = tunnel.Is(TNQ_TNNL_TYPE_AUTO_PRIMARY);
            TNQ_INFO(ctx, "fwd lsp key uiFTunnelId=%u, TunnelType=%u, primaryFlag=%u.", tunnel.FTunnelId, tunnelType,
                     role);
            return {SubscriptionLspKeyType::Forward, {.fwd = {0, tunnelType, tunnel.FTunnelId, role}}};
        }
        case SlotName::ByRemoteLabel: TNQ_GetSlaSubLspKeyForRmtLabelType(tunnel, key, ctx); break;
        case SlotName::ByBindingSid: TNQ_GetSlaSubLspKeyForBindingSid(tunnel, key, ctx); break;
    }
    return key;
}

// The tunnel whose slots may hold the LSP: the one that its key names, or the one that TEM bound a bidirectional
// static LSP to.
const TNQ_TUNNEL_CB_S* TunnelOfSlotsHolding(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type == LspKeyType::BiStatic) return TNQ_FindStaticTnnlCbByLspNameId(lsp.key.slsp.LspNameId, ctx);
    return TNQ_FindTunnelNamedByLsp(lsp, ctx);
}

// The subscribers of one slot by each of its names, but the one that is also the LSP's own and has been told.
void TellSlotSubscribers(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, const OptionalKey& own, TNQ_LOCAL_S& ctx) {
    for (const SlotName name : kSlotNames) {
        const TNQ_SUBS_LSP_KEY_S key = TNQ_FillSlaLspKey(tunnel, role, name, ctx);
        if (own && TNQ_CompareSubscribeLspKey(key, *own) == 0) continue;
        if (const TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(key)) {
            TNQ_INFO(ctx, "Notify the subscribers of the slot that holds the lsp.[usKeyType:%u, lspRole = %u].",
                     Raw(key.usLspKeyType), role);
            TNQ_SendNotifyLspInfoToAllComp(*subscription, ctx);
        }
    }
}

// An answer by a tunnel's working or standby LSP looks the LSP up as it is packed, and for the tunnel that a tunnel
// group marks, among the LSPs of both the group's tunnels.
template <class Visit>
void ForEachTunnelLookingUpLspsOf(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx, Visit visit) {
    visit(tunnel);
    for (const TNQ_TUNNEL_GROUP_CB_S& group : ctx.tunnels.groups) {
        if (group.uiWorkingFTunnelId != tunnel.FTunnelId && group.uiProtectionFTunnelId != tunnel.FTunnelId) continue;
        const TNQ_TUNNEL_CB_S* marked = TNQ_GetTunnelCBByFtid(group.uiWorkingFTunnelId, ctx);
        if (marked && marked != &tunnel && marked->TnlGrpIndex == group.uiTunnelGroupIndex) visit(*marked);
    }
}

// Whether an answer by the key shows the LSP: as the LSP that the key looks up, or, for the standby of a tunnel
// without a secondary LSP, as the primary LSP whose bypass stands by, which comes and goes with the primary's FRR.
bool AnswerShows(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, const TNQ_LSP_CB_S& lsp,
                 TNQ_LOCAL_S& ctx) {
    if (role == IF_TNQI_LSP_ROLE_STANDBY && tunnel.TnlGrpIndex == 0 && tunnel.SecLspXcIndex == 0 &&
        tunnel.PriLspXcIndex == lsp.LspXcIndex) {
        return true;
    }
    return TNQ_FindLspInLocalTree(key, 0, ctx) == &lsp;
}

// The subscribers of the tunnel's working or standby LSP where it is this LSP. By its name the standby names none,
// and the remote label and binding SID name no role: the slots' subscribers by them have been told.
void TellLookedUpRoleSubscribers(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_CB_S& lsp, const OptionalKey& own,
                                 TNQ_LOCAL_S& ctx) {
    struct LookedUp {
        SlotRole role;
        std::span<const SlotName> names;
    };
    static constexpr SlotName kWorkingNames[] = {SlotName::ByIpv4Name, SlotName::ByFtId, SlotName::ByName};
    static constexpr SlotName kStandbyNames[] = {SlotName::ByFtId};
    constexpr LookedUp kLookedUp[] = {{IF_TNQI_LSP_ROLE_WORKING, kWorkingNames},
                                      {IF_TNQI_LSP_ROLE_STANDBY, kStandbyNames}};
    for (const LookedUp& each : kLookedUp) {
        bool toldByFtId = false;
        for (const SlotName name : each.names) {
            const TNQ_SUBS_LSP_KEY_S key = TNQ_FillSlaLspKey(tunnel, each.role, name, ctx);
            if (own && TNQ_CompareSubscribeLspKey(key, *own) == 0) continue;
            const TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(key);
            if (!subscription || !AnswerShows(key, tunnel, each.role, lsp, ctx)) continue;
            TNQ_INFO(ctx, "Notify the subscribers of the role that looks up the lsp.[usKeyType:%u, lspRole = %u].",
                     Raw(key.usLspKeyType), each.role);
            TNQ_SendNotifyLspInfoToAllComp(*subscription, ctx);
            toldByFtId = toldByFtId || name == SlotName::ByFtId;
        }
        // The FtIds of the other tunnels of an associated group look up the LSPs of the group's carrier.
        if (toldByFtId) TNQ_TellAssociGrpPeersOfSlot(tunnel, each.role, ctx);
    }
}

}  // namespace

bool TNQ_SharesSwitchedBypass(const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    if (!outSeg.frr) return false;
    for (const TNQ_OUT_SEGMENT_CB_S& other : outSeg.lsp->outSegs) {
        if (&other != &outSeg && other.frr && other.frr->FrrSwitched &&
            other.frr->ByPassTnnlFtId == outSeg.frr->ByPassTnnlFtId) {
            return true;
        }
    }
    return false;
}

// A slot's subscribers are told when the slot changes, and must hear too when the LSP in it changes, as the LSP's
// own subscribers do: an answer by the slot shows that LSP's downstreams, which would otherwise keep a path, an
// MTU or a bypass that the LSP no longer has.
void TNQ_ProcLspChangeBySlots(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.lspSubscriptions.Empty() || !lsp.Is(TNQ_LSP_TYPE_P2P) || lsp.LspXcIndex == 0) return;
    const TNQ_TUNNEL_CB_S* bound = TunnelOfSlotsHolding(lsp, ctx);
    // TEM's slot of a bidirectional static LSP is apart from its binding, so the tunnel that the LSP's node names
    // may hold it too.
    const TNQ_TUNNEL_CB_S* naming = TNQ_FindTunnelNamingBiSlsp(lsp, ctx);
    if (!bound && !naming) return;
    const OptionalKey own = TNQ_GetLspSlaSubKey(lsp, ctx);
    for (const TNQ_TUNNEL_CB_S* tunnel : {bound, naming == bound ? nullptr : naming}) {
        if (!tunnel) continue;
        for (size_t slot = 0; slot < TNQ_SLOT_COUNT; ++slot) {
            if (tunnel->*kSlotFields[slot].xcIndex != lsp.LspXcIndex) continue;
            TellSlotSubscribers(*tunnel, TNQ_SLOT_ROLES[slot], own, ctx);
            TNQ_TellAssociGrpPeersOfSlot(*tunnel, TNQ_SLOT_ROLES[slot], ctx);
        }
        ForEachTunnelLookingUpLspsOf(
            *tunnel, ctx, [&](const TNQ_TUNNEL_CB_S& looking) { TellLookedUpRoleSubscribers(looking, lsp, own, ctx); });
    }
}

void TNQ_ProcLspChangeByProtKey(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // With no subscription at all no name can find one, and unless the output would show the misses,
    // building the names is work for nothing: a set-up changes every LSP's state while nobody subscribes.
    if (ctx.lsps.lspSubscriptions.Empty() && !TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    for (const OptionalKey& name : {TNQ_GetLspSlaSubKey(lsp, ctx), XcIndexKeyOf(lsp, ctx)}) {
        if (!name) continue;
        if (const TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(*name)) {
            TNQ_SendNotifyLspInfoToAllComp(*subscription, ctx);
        } else {
            TNQ_INFO(ctx, "Can not find sublspcb by key!");
        }
    }
}

void TNQ_ProcLspChangeByRole(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc lsp change by role: lspRole = %u.", role);
    for (const SlotName name : kSlotNames) {
        const TNQ_SUBS_LSP_KEY_S key = TNQ_FillSlaLspKey(tunnel, role, name, ctx);
        if (const TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(key)) {
            TNQ_INFO(ctx, "Send Notify LspInfo To AllComp.[usKeyType:%u].", Raw(key.usLspKeyType));
            TNQ_SendNotifyLspInfoToAllComp(*subscription, ctx);
        } else {
            TNQ_INFO(ctx, "can not find sub lspcb by keytype (%u).", Raw(key.usLspKeyType));
        }
    }
    // The FtIds of the other tunnels of the tunnel's associated group may name this slot too.
    TNQ_TellAssociGrpPeersOfSlot(tunnel, role, ctx);
}

void TNQ_TellSlotSubscribersByFtId(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.lspSubscriptions.Empty()) return;
    const TNQ_SUBS_LSP_KEY_S key = TNQ_FillSlaLspKey(tunnel, role, SlotName::ByFtId, ctx);
    if (const TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(key)) {
        TNQ_INFO(ctx, "Send Notify LspInfo To AllComp.[usKeyType:%u].", Raw(key.usLspKeyType));
        TNQ_SendNotifyLspInfoToAllComp(*subscription, ctx);
    }
}

void TNQ_ProcOutSegmentChange(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint8_t change, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    const NodeRole role = lsp.LsrRole;
    // The branches of an LSP that this router heads are answered to a subscriber as a transit LSP's are, so they are
    // told as those are: a subscriber would otherwise keep an MTU or a path that the branch no longer has.
    const bool downstream =
        role == NodeRole::Transit || role == NodeRole::Egress || role == NodeRole::Bud || role == NodeRole::Ingress;
    if (lsp.LspType != TNQ_LSP_TYPE_P2MP || !downstream) {
        TNQ_INFO(ctx, "[TNQ] No Need Proc OutSegment Change For P2MP DS[lsp-Type = 0x%x], [Lsp-Role = 0x%x]",
                 lsp.LspType, Raw(role));
        // A point-to-point LSP's answer tells all its downstreams at once, so its subscribers hear the whole LSP
        // again. One left with a path that the traffic has left, or an MTU it no longer has, would watch the
        // wrong link.
        if (lsp.Is(TNQ_LSP_TYPE_P2P)) TNQ_TellLspSubscribers(lsp, ctx);
        return;
    }
    TNQ_INFO(ctx,
             "[TNQ] Proc OutSegment Change For P2MP DS[lsp-Type = 0x%x], [Lsp-Role = 0x%x], [Lsp-P2mpId = 0x%x], "
             "[Lsp-P2mpLspId = 0x%x][Lsp-P2mpTunnelId = 0x%x], [Lsp-P2mpExtID = 0x%x]",
             lsp.LspType, Raw(role), lsp.key.ipv4.egress, lsp.key.lspId, lsp.key.tunnelId, lsp.key.ipv4.extTunnelId);

    // Subscribers know a branch that has been switched by its bypass, and know as one downstream all the branches
    // switched to the same bypass: that goes only with the last of them.
    TNQ_OUT_SEG_KEY_S bypassKey{};
    if ((change & TNQ_OUT_SEG_RELEASED) != 0 && outSeg.frr && outSeg.frr->FrrSwitched &&
        !TNQ_SharesSwitchedBypass(outSeg)) {
        if (const TNQ_OUT_SEGMENT_CB_S* bypass = TNQ_GetBypassTnlOutSegCbByFtid(outSeg.frr->ByPassTnnlFtId, ctx)) {
            bypassKey = bypass->key;
            change |= TNQ_OUT_SEG_WITH_BYPASS;
        }
    }
    TNQ_ProcOutSegmentChangeByProtKey(lsp, outSeg.key, bypassKey, change, ctx);
}

void TNQ_ProcOutSegmentChangeByProtKey(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& key,
                                       const TNQ_OUT_SEG_KEY_S& bypassKey, uint8_t change, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Outsegment Change By Key [OperCode = 0x%x]", change);
    for (const OptionalKey& name : {TNQ_GetSlaLspKeyByLspCb(lsp), XcIndexKeyOf(lsp, ctx)}) {
        if (!name) continue;
        if (const TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(*name)) {
            TNQ_SendNotifyOutSegmentToALLComp(*subscription, key, bypassKey, change, ctx);
        } else {
            TNQ_INFO(ctx, "[TNQ] Proc Outsegment Change By Key continue");
        }
    }
    // A bind, switch or unbind changes the downstreams of a point-to-point LSP's answer by its slot too.
    TNQ_ProcLspChangeBySlots(lsp, ctx);
}

void TNQ_ProcTnnlChange(TunnelState state, TNQ_TUNNEL_CB_S& tunnel, bool deleted, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) return TNQ_INFO(ctx, "Gmpls tunnel not notify tnlm.");

    for (const SubscriptionTunnelKind kind : {SubscriptionTunnelKind::ByStId, SubscriptionTunnelKind::ByFtId}) {
        TNQ_SUBSCRIBE_TNNL_CB_S* subscription = TNQ_FindSubsTnnlInLocalTree(tunnel, kind, ctx);
        if (!subscription || (kind == SubscriptionTunnelKind::ByStId && tunnel.StId == 0)) continue;
        TNQ_INFO(ctx, "Find the subscribe this tunnel at count %d", Raw(kind));
        subscription->tunnel = state == TunnelState::Down ? nullptr : &tunnel;
        TNQ_SendNotifyTnnlInfoToAllComp(*subscription, deleted, ctx);
    }
}

// Nothing in the protection state has changed, so the subscribers by FtId see the tunnel as they did, and
// hear only the new name. The old name's subscribers saw it go when it left the name index, unless another
// tunnel has taken the name since; the new name's see it as a protection-state change would show it.
void TNQ_ProcTnnlStIdChange(TNQ_TUNNEL_CB_S& tunnel, uint32_t oldStId, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_GMPLS) || oldStId == tunnel.StId) return;
    TNQ_INFO(ctx, "Tunnel StId changed from %u to %u, notify the subscribers.", oldStId, tunnel.StId);
    constexpr bool kNotDeleted = false;
    if (const TNQ_SUBSCRIBE_TNNL_CB_S* byFtId = TNQ_FindSubsTnnlByFtid(tunnel, ctx); byFtId && byFtId->tunnel) {
        TNQ_SendNotifyTnnlInfoToAllComp(*byFtId, kNotDeleted, ctx);
    }
    const auto byName = [&](uint32_t stId) {
        return stId == 0 ? nullptr
                         : ctx.lsps.tunnelSubscriptions.Find(
                               {.usTnnlKeyType = SubscriptionTunnelKeyType::StId, .StId = stId});
    };
    if (const TNQ_SUBSCRIBE_TNNL_CB_S* left = byName(oldStId); left && !left->tunnel) {
        TNQ_SendNotifyTnnlInfoToAllComp(*left, kNotDeleted, ctx);
    }
    if (TNQ_SUBSCRIBE_TNNL_CB_S* taken = byName(tunnel.StId)) {
        taken->tunnel = tunnel.TunnelProtState == TNQ_TUNNEL_PROT_STATE_UP ? &tunnel : nullptr;
        TNQ_SendNotifyTnnlInfoToAllComp(*taken, kNotDeleted, ctx);
    }
}
