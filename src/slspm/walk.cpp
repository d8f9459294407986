// The walks that retry static LSPs once a second. Nothing else retries them, for they are not signalled. A
// complete LSP in direct mode, or one that enters a ring, is compared with LSP control's cross-connect and
// asked for again where they differ; one that is down over a ready cross-connect and could be up takes its state
// from it, for no later event may bring it up. Any other is driven towards its installed state here: checked,
// connected when down, taken down or updated when its route or its interface's MTU moved. A down one lets go first
// what it still holds by an interface that its route has left.
//
// A run is bounded: it stops after 200 LSPs that it acted on or 1001 it visited, and the next second goes on
// from where it stopped. A refresh acts on an LSP when it changes its state or asks LSP control to connect it,
// whose answer may come only later. An LSP it skips does not count against the 1001, but no run visits more than
// ten times as many, however many it skips. The timers are never stopped, and a promoted board may run them before
// it is master, so each run reads the role itself.
#include "slspm/walk.h"

#include "channels/gtpoam.h"
#include "channels/route.h"
#include "client/send.h"
#include "frame/debug.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "slspm/bi_lsp.h"
#include "slspm/bi_xc.h"
#include "slspm/crlsp.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "store/interface.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"

namespace {

constexpr uint32_t kActedPerRun = 200;
constexpr uint32_t kVisitsPerRun = 1001;
constexpr uint32_t kMostVisitsPerRun = 10 * kVisitsPerRun;

const char* DirectionName(SlspDirection direction) {
    return direction == SlspDirection::Forward ? "Forward" : "Backward";
}

const char* StateName(uint8_t state) { return state == 1 ? "Up" : "Down"; }

const char* RoleName(NodeRole role) {
    switch (role) {
        case NodeRole::Ingress: return "Ingress";
        case NodeRole::Transit: return "Transit";
        case NodeRole::Egress: return "Egress";
        default: return "Unkown";
    }
}

void SetDownReason(TNQ_SLSPM_BISTATICLSP_S& entry, const char* reason) {
    entry.downReason.Clear();
    entry.downReason.Append("%s", reason);
}

bool IsConfigured(uint32_t label) { return label != TNQ_SLSP_UNSET; }

// Which labels a direction, or a static CR-LSP, needs for its role. The backward direction runs the other way.
bool HasNeededLabels(NodeRole role, bool forward, uint32_t inLabel, uint32_t outLabel) {
    switch (role) {
        case NodeRole::Ingress: return forward ? IsConfigured(outLabel) : IsConfigured(inLabel);
        case NodeRole::Transit: return IsConfigured(inLabel) && IsConfigured(outLabel);
        case NodeRole::Egress: return forward ? IsConfigured(inLabel) : IsConfigured(outLabel);
        default: return false;
    }
}

bool HasOutSide(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction) {
    return direction == SlspDirection::Forward ? entry.LsrRole != NodeRole::Egress : entry.LsrRole != NodeRole::Ingress;
}

bool HasInSide(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction) {
    return direction == SlspDirection::Forward ? entry.LsrRole != NodeRole::Ingress : entry.LsrRole != NodeRole::Egress;
}

// Whether the state processing would take a down direction up on its ready cross-connect (below).
bool WouldComeUp(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);

bool IsComplete(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    return TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Forward, ctx) &&
           TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Backward, ctx);
}

bool TeLinksPass(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    return TNQ_SLSPM_checkOutIfTeLinkForUniSlsp(entry, SlspDirection::Forward, ctx) == TNQ_OK &&
           TNQ_SLSPM_checkOutIfTeLinkForUniSlsp(entry, SlspDirection::Backward, ctx) == TNQ_OK;
}

// A refusal for want of a server is counted in the server's record.
bool ServersAvailable(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    if (resm.partnerState == HA_PARTNER_STATE_UNAVAILABLE) {
        ++resm.counters.refusedRequests;
        TNQ_DEBUG(ctx, DebugLevel::Error, "At non-egress RESM is unavailable! ");
        return false;
    }
    TNQ_COMP_INFO_S& zoban = ctx.peers.zoban;
    if (zoban.partnerState == HA_PARTNER_STATE_UNAVAILABLE) {
        ++zoban.counters.refusedRequests;
        TNQ_DEBUG(ctx, DebugLevel::Error, "At non-ingress ZOBAN is unavailable! ");
        return false;
    }
    return true;
}

// RM4's grant drops every next-hop subscription, and only a down LSP is resolved, and so subscribed, again: an up
// one that follows its next hop would keep the interface of before however the route moved. So the down check
// subscribes the next hop of such an LSP again when it finds it no longer subscribed.
void SubscribeDroppedNextHop(bool nextHopOnly, const TNQ_SLSPM_ROUTE_USER_KEY_S& user, Ipv4Addr nextHop,
                             TNQ_LOCAL_S& ctx) {
    if (!nextHopOnly || !TNQ_IsMaster(ctx) || ctx.lsps.slspRouteSubscriptions.Find({nextHop, 32})) return;
    TNQ_INFO(ctx, "Subscribe the route of next-hop(0x%x) again, (LspNameId: 0x%x).", nextHop, user.lspNameId);
    TNQ_ProcRm4SubscribeRoute(user, nextHop, ctx);
}

// A direction that follows its next hop has changed for down when the route now leaves by another interface.
bool ChangedForDown(bool nextHopOnly, uint32_t outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx) {
    if (!nextHopOnly) return false;
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(outIfIndex, ctx);
    if (ifCb && ifCb->IfState != TNQ_IF_STATE_UP && TNQ_SLSPM_HasSectionAis(outIfIndex, ctx)) {
        TNQ_INFO(ctx, "Section ais is enabled with ifindex:0x%x, no need set down.", outIfIndex);
        return false;
    }
    uint32_t routed = TNQ_SLSP_UNSET;
    if (TNQ_SLSPM_GetOutIfIndexByNHAddr(routed, nextHop, ctx) != TNQ_OK || routed == TNQ_SLSP_UNSET ||
        routed == outIfIndex) {
        return false;
    }
    TNQ_INFO(ctx, "Out-if changed for next-hop(0x%x), new out-if: 0x%x, old out-if: 0x%x.", nextHop, routed,
             outIfIndex);
    return true;
}

// ---- Bidirectional static LSPs ----

Result TNQ_SLSPM_ProcUniSlspUp(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Try to process uni-slsp(LspNameId: 0x%x, Direct: %s).", entry.LspNameId, DirectionName(direction));
    if (TNQ_SLSPM_CheckUniSlspConfig(entry, direction, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Checking uni-slsp config failure(LspNameId: 0x%x, Direct: %s).", entry.LspNameId,
                  DirectionName(direction));
        return TNQ_ERR_FAILED;
    }
    return TNQ_SLSPM_ProcUniSlspOutIf(entry, direction, ctx);
}

// Outside direct mode whatever takes an LSP down releases what it held. Only one that direct mode connected before
// the walks took over, and whose last change it had not carried out, such as a move to a segment that failed, is
// down and still holds cross-connects; when the walks cannot set it up, those go.
void ReleaseLeftFromDirectMode(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || TNQ_SLSPM_IsDirectMode(ctx)) return;
    for (SlspDirection direction : kBothSlspDirections) {
        if (!TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, direction), ctx)) continue;
        // LSP control may answer inside the call.
        TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
        if (!entry) return;
        TNQ_SLSPM_UniSlspReleaseXc(*entry, direction, ctx);
    }
}

void ReleaseLeftFromDirectMode(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || TNQ_SLSPM_IsDirectMode(ctx)) return;
    if (TNQ_GetLspCbByKey(MakeStaticCrLspKey(crLsp.uiLspNameId), ctx)) TNQ_SLSPM_StaticCrLspReleaseXc(crLsp, ctx);
}

// Whether LSP control holds an out-segment of the LSP, not on its way out, that leaves by another interface than
// the one given.
bool HoldsOutSegmentElsewhere(const TNQ_LSP_KEY_S& key, uint32_t outIfIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) return false;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp->outSegs) {
        if ((outSeg.RelFlag & TNQ_OUT_SEG_REL_FREE) == 0 && outSeg.key.OutIfIndex != outIfIndex) return true;
    }
    return false;
}

// A down LSP may still hold cross-connects: those of one direction that LSP control had ready while the other was
// not, or those of an LSP that waits for its interface. When the route of a next hop that it follows has taken
// another interface since, they lead out of the interface of before and keep its bandwidth, and a connection by the
// new interface would only add segments beside them. So once the route is resolved they go, as the down check lets
// those of an up LSP go, whether the LSP can be set up by the new interface or not.
bool LeftByMovedRoute(bool nextHopOnly, const TNQ_LSP_KEY_S& key, uint32_t outIfIndex, TNQ_LOCAL_S& ctx) {
    return TNQ_IsMaster(ctx) && nextHopOnly && outIfIndex != TNQ_SLSP_UNSET &&
           HoldsOutSegmentElsewhere(key, outIfIndex, ctx);
}

void ReleaseLeftByMovedRoute(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    for (SlspDirection direction : kBothSlspDirections) {
        const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
        const bool nextHopOnly = side.NHopCfgFlg == 1 && side.OutIfCfgFlg == 0;
        if (!LeftByMovedRoute(nextHopOnly, MakeBiStaticLspKey(entry.LspNameId, direction), side.OutIfIndex, ctx)) {
            continue;
        }
        TNQ_INFO(ctx, "Release what is left by the old out-if of next-hop(0x%x), new out-if: 0x%x, (LspNameId: 0x%x).",
                 side.NextHopIpAddr, side.OutIfIndex, entry.LspNameId);
        TNQ_SLSPM_BiSlspReleaseXc(entry, ctx);
        return;
    }
}

void ReleaseLeftByMovedRoute(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    const bool nextHopOnly = crLsp.ucNHopCfgFlg == 1 && crLsp.ucOutIfCfgFlg == 0;
    if (!LeftByMovedRoute(nextHopOnly, MakeStaticCrLspKey(crLsp.uiLspNameId), crLsp.uiOutIfIndex, ctx)) return;
    TNQ_INFO(ctx, "Release what is left by the old out-if of next-hop(0x%x), new out-if: 0x%x, (LspNameId: 0x%x).",
             crLsp.uiIPv4Addr, crLsp.uiOutIfIndex, crLsp.uiLspNameId);
    TNQ_SLSPM_StaticCrLspReleaseXc(crLsp, ctx);
}

// Whether LSP control holds a segment of the direction that is not on its way out.
bool HoldsSegments(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) return false;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp->outSegs) {
        if ((outSeg.RelFlag & TNQ_OUT_SEG_REL_FREE) == 0 && outSeg.BwState != TNQ_OUT_BW_STATUS_REP_SENT) return true;
    }
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp->inSegs) {
        if (!inSeg.RelFlag && inSeg.LabelState != TNQ_INSEG_STATUS_REP_SENT) return true;
    }
    return false;
}

// Whether a direction that leaves by an interface, not into a ring, leaves by one that is no TE link.
bool LeavesOffTeLinks(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    for (SlspDirection direction : kBothSlspDirections) {
        if (!HasOutSide(entry, direction) || TNQ_SLSPM_CheckIsUniSlspEntryRing(entry, direction, ctx)) continue;
        // An interface whose outer tunnel went leaves no TE link for a side that leaves by the tunnel, though the
        // operator's TE link keeps its block.
        const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
        const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(side.OutIfIndex, ctx);
        if (!ifCb || !TNQ_SLSPM_LeavesByTeLink(side, *ifCb)) return true;
    }
    return false;
}

// The walks set up nothing of an LSP while either of its interfaces is no TE link, and a TE link that goes
// releases what leaves by it. A down LSP may still hold the cross-connect of the other direction, connected after
// the check of its own interface alone: one created anew for a new in-label, whose in-segment stays at the engines
// once its reservation is refused, or whose out-segment stays once the in-segment it replaces is released, as the
// setting up that follows does nothing. These forward nothing and keep their label and bandwidth, so they go; the
// LSP is set up whole once both interfaces are TE links. Gives whether anything was released.
bool ReleaseLeftOffTeLinks(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!TNQ_IsMaster(ctx) || !entry || entry->ucLspState == 1 || !LeavesOffTeLinks(*entry, ctx)) return false;
    if (!HoldsSegments(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), ctx) &&
        !HoldsSegments(MakeBiStaticLspKey(lspNameId, SlspDirection::Backward), ctx)) {
        return false;
    }
    TNQ_INFO(ctx, "Release what is left of bi-slsp whose interface is no TELINK, (LspNameId: 0x%x).", lspNameId);
    TNQ_SLSPM_BiSlspReleaseXc(*entry, ctx);
    return true;
}

Result TNQ_SLSPM_RefreshBiSlspUp(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_CheckRequestNode(entry, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Checking bi-slsp request node failure(LspNameId: 0x%x, CurrentLspState: %s).", entry.LspNameId,
                  StateName(entry.ucLspState));
        ReleaseLeftFromDirectMode(entry.LspNameId, ctx);
        return TNQ_ERR_FAILED;
    }
    if (entry.bShutdownState == 1) {
        TNQ_INFO(ctx, "Tnl is shutdown !(LspNameId: 0x%x, CurrentLspState: %s).", entry.LspNameId,
                 StateName(entry.ucLspState));
        return TNQ_OK;
    }
    const Result forward = TNQ_SLSPM_ProcUniSlspUp(entry, SlspDirection::Forward, ctx);
    const Result backward = TNQ_SLSPM_ProcUniSlspUp(entry, SlspDirection::Backward, ctx);
    const uint32_t lspNameId = entry.LspNameId;
    // LSP control may answer inside the release.
    ReleaseLeftByMovedRoute(entry, ctx);
    if (!TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)) return TNQ_OK;
    if (forward != TNQ_OK || backward != TNQ_OK) {
        SetDownReason(entry, "Loss of configuration");
        ReleaseLeftOffTeLinks(lspNameId, ctx);
        return forward + backward;
    }
    SetDownReason(entry, "--");
    for (SlspDirection direction : kBothSlspDirections) {
        // LSP control may answer inside the call.
        if (TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)) {
            TNQ_SLSPM_UniSlspConnectXc(*still, direction, ctx);
        }
    }
    TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!still || still->forward.ucLspState != 1 || still->backward.ucLspState != 1 || still->ucLspState == 1) {
        return TNQ_OK;
    }
    still->ucLspState = 1;
    TNQ_SLSPM_ProcBiSLspStateChange(0, *still, ctx);
    TNQ_SLSPM_BackUpBiSlsp(*still, ctx);
    return TNQ_OK;
}

bool TNQ_SLSPM_CheckUniSlspChangedForDown(const TNQ_SLSPM_UNISTATICLSP_S& side, TNQ_LOCAL_S& ctx) {
    return ChangedForDown(side.NHopCfgFlg == 1 && side.OutIfCfgFlg == 0, side.OutIfIndex, side.NextHopIpAddr, ctx);
}

void TNQ_SLSPM_ProcBiSlspDown(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    for (const SlspDirection direction : kBothSlspDirections) {
        const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
        SubscribeDroppedNextHop(side.NHopCfgFlg == 1 && side.OutIfCfgFlg == 0,
                                {RouteUserType::BiSlspDirection, entry.LspNameId, Raw(direction)}, side.NextHopIpAddr,
                                ctx);
    }
    const bool forward = TNQ_SLSPM_CheckUniSlspChangedForDown(entry.forward, ctx);
    const bool backward = TNQ_SLSPM_CheckUniSlspChangedForDown(entry.backward, ctx);
    if (!forward && !backward) return;
    entry.upTime = {};
    TNQ_SLSPM_BiSlspReleaseXc(entry, ctx);
    TNQ_SLSPM_SendTemSlspReportMsg(entry.LspNameId, LspKeyType::BiStatic, entry.LsrRole, ctx);
    TNQ_SLSPM_BackUpBiSlsp(entry, ctx);
}

// The out-interface whose MTU the update check follows, when the static LSP manager knows it.
const TNQ_IF_CB_S* FollowedOutIf(uint32_t outIfIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(outIfIndex, ctx);
    return ifCb && TNQ_SLSPM_FindIfCb(outIfIndex, ctx) ? ifCb : nullptr;
}

// The MTU that the out-interface now gives, when it differs from the one the LSP has.
std::optional<uint32_t> ChangedMtu(uint32_t now, uint32_t mtu) {
    if (now == mtu) return std::nullopt;
    return now;
}

// The MTU that the LSP's cross-connect carries, where it has one. The LSP's own may be newer and unsent: a check of
// the out-interface takes the interface's MTU without sending it, and a soft reset reads the cross-connect back
// with the MTU that the LSP had before the interface's stored record brought the interface manager's MTU back.
uint32_t SentMtu(const TNQ_LSP_KEY_S& key, uint32_t mtu, TNQ_LOCAL_S& ctx) {
    if (const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx)) {
        if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.First()) return outSeg->Mtu;
    }
    return mtu;
}

// An MTU change of the interface that came while the walks held an installed LSP was left to them by the interface's
// job, and direct mode may be back before their walk ran: direct mode's walk gives the LSP the MTU that a connection
// at once would, and tells whether its cross-connect carries another. The standby hears of a new one.
bool TakesNewMtu(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(entry, ctx)) return false;  // a ring's LSP has the ring's MTU
    TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    const uint32_t mtu = side.Mtu;
    TNQ_SLSPM_ProcBiSlspMtu(entry, direction, ctx);
    if (side.Mtu != mtu) TNQ_SLSPM_BackUpBiSlsp(entry, ctx);
    return side.Mtu != SentMtu(MakeBiStaticLspKey(entry.LspNameId, direction), side.Mtu, ctx);
}

bool TakesNewMtu(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);

// The walk takes the interface's MTU even where the entry has one configured, and measures it against what the
// direction's cross-connect carries.
std::optional<uint32_t> TNQ_SLSPM_CheckUniSlspChangedForUpdate(const TNQ_SLSPM_BISTATICLSP_S& entry,
                                                               SlspDirection direction, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    const TNQ_IF_CB_S* ifCb = FollowedOutIf(side.OutIfIndex, ctx);
    if (!ifCb) return std::nullopt;
    const uint32_t sent = SentMtu(MakeBiStaticLspKey(entry.LspNameId, direction), side.Mtu, ctx);
    return ChangedMtu(TNQ_SLSPM_CalcMtuForSlsp(*ifCb, ctx), sent);
}

bool TNQ_SLSPM_UpdateUniSlsp(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    const std::optional<uint32_t> mtu = TNQ_SLSPM_CheckUniSlspChangedForUpdate(entry, direction, ctx);
    if (!mtu) return false;
    side.Mtu = *mtu;
    TNQ_SLSPM_UniSlspUpdateXc(entry, direction, ctx);
    return true;
}

void TNQ_SLSPM_ProcBiSlspUpdate(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const bool forward = TNQ_SLSPM_UpdateUniSlsp(entry, SlspDirection::Forward, ctx);
    const bool backward = TNQ_SLSPM_UpdateUniSlsp(entry, SlspDirection::Backward, ctx);
    if (!forward && !backward) return;
    if (entry.LsrRole == NodeRole::Ingress || entry.LsrRole == NodeRole::Egress) {
        TNQ_SLSPM_SendTemSlspReportMsg(entry.LspNameId, LspKeyType::BiStatic, entry.LsrRole, ctx);
    }
    TNQ_SLSPM_BackUpBiSlsp(entry, ctx);
}

// Outside direct mode a set releases what it changes, and the walk sets the LSP up again. A change that direct
// mode began before the walks took over and did not carry out, such as a move whose new segment the resource
// manager refused, leaves the LSP up on the segments it had: the direction is connected again, as direct mode's
// walk would have done, until LSP control reports it ready and the old segments go.
void ConnectLeftFromDirectMode(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || TNQ_SLSPM_IsDirectMode(ctx)) return;
    for (SlspDirection direction : kBothSlspDirections) {
        // LSP control may answer inside the call.
        TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
        if (!entry || entry->ucLspState != 1) return;
        SlspXcInfo info{.ready = 1, .bandwidth = 0};
        TNQ_SLSPM_UniSlspGetSlspXcInfo(*entry, direction, info, ctx);
        if (info.ready || !ServersAvailable(ctx)) continue;
        TNQ_DEBUG(ctx, DebugLevel::Timer, "Bislsp need Timer to ReSetup Slsp XC.[uiLspNameId:%u,Direct:%u]", lspNameId,
                  Raw(direction));
        TNQ_SLSPM_UniSlspConnectXc(*entry, direction, ctx);
    }
}

void ConnectLeftFromDirectMode(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || TNQ_SLSPM_IsDirectMode(ctx) || crLsp.ucLspState != 1) return;
    SlspXcInfo info{.ready = 1, .bandwidth = 0};
    TNQ_SLSPM_StaticCrLspGetSlspXcInfo(crLsp, info, ctx);
    if (info.ready || !ServersAvailable(ctx)) return;
    TNQ_INFO(ctx, "StaticCrLsp need Timer to ReSetup Slsp XC.[uiLspNameId:%u]", crLsp.uiLspNameId);
    TNQ_SLSPM_StaticCrLspConnectXc(crLsp, ctx);
}

// A set that changes the bandwidth of an up LSP asks the resource manager for the new one, and the LSP keeps what
// it holds until the grant; refused, it keeps it for good unless someone asks again. Direct mode's walk compares
// the cross-connect's bandwidth with the configured one and asks again; outside direct mode the walk of an up LSP
// does the same, so that the new bandwidth is taken once the manager has room for it.
void AskForConfiguredBandwidth(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || TNQ_SLSPM_IsDirectMode(ctx)) return;
    for (SlspDirection direction : kBothSlspDirections) {
        // LSP control may answer inside the call.
        TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
        if (!entry || entry->ucLspState != 1) return;
        if (!HasOutSide(*entry, direction)) continue;
        SlspXcInfo info{.ready = 1, .bandwidth = 0};
        TNQ_SLSPM_UniSlspGetSlspXcInfo(*entry, direction, info, ctx);
        if (!info.ready || info.bandwidth == entry->Side(direction).Bandwidth[0] || !ServersAvailable(ctx)) continue;
        TNQ_DEBUG(ctx, DebugLevel::Timer, "Bislsp need Timer to ask for its bandwidth again.[uiLspNameId:%u,Direct:%u]",
                  lspNameId, Raw(direction));
        TNQ_SLSPM_UniSlspUpdateXc(*entry, direction, ctx);
    }
}

void AskForConfiguredBandwidth(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || TNQ_SLSPM_IsDirectMode(ctx) || crLsp.ucLspState != 1) return;
    if (crLsp.LsrRole == NodeRole::Egress) return;
    SlspXcInfo info{.ready = 1, .bandwidth = 0};
    TNQ_SLSPM_StaticCrLspGetSlspXcInfo(crLsp, info, ctx);
    if (!info.ready || info.bandwidth == crLsp.Bandwidth[0] || !ServersAvailable(ctx)) return;
    TNQ_INFO(ctx, "StaticCrLsp need Timer to ask for its bandwidth again.[uiLspNameId:%u]", crLsp.uiLspNameId);
    TNQ_SLSPM_StaticCrLspUpdateXc(crLsp, ctx);
}

void TNQ_SLSPM_RefreshBiSlspDownOrUpdate(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_ProcBiSlspDown(entry, ctx);
    if (entry.ucLspState != 1) return;
    const uint32_t lspNameId = entry.LspNameId;
    TNQ_SLSPM_ProcBiSlspUpdate(entry, ctx);
    ConnectLeftFromDirectMode(lspNameId, ctx);
    AskForConfiguredBandwidth(lspNameId, ctx);
}

uint32_t TNQ_SLSPM_ReSetupUniSlsp(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    if (entry.LsrRole != NodeRole::Transit) {
        const bool bound = TNQ_SLSPM_GetSlspReqNode(entry.LspNameId, ctx) != nullptr;
        if (bound && entry.bShutdownState == 1) {
            TNQ_INFO(ctx, "Tnl is shutdown ,Bislsp not need to ReSetup Slsp XC.[uiLspNameId:%u,Direct:%u]",
                     entry.LspNameId, Raw(direction));
            return 0;
        }
        if (!bound) {
            TNQ_INFO(ctx, "Can not find pstReqNode,[LspNameId:%d]", entry.LspNameId);
            entry.bShutdownState = 0;
        }
    }
    if (!ServersAvailable(ctx)) return 0;

    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    SlspXcInfo info{.ready = 1, .bandwidth = 0};
    TNQ_SLSPM_UniSlspGetSlspXcInfo(entry, direction, info, ctx);
    uint32_t actions = 0;
    if (!info.ready) {
        TNQ_DEBUG(ctx, DebugLevel::Timer, "Bislsp need Timer to ReSetup Slsp XC.[uiLspNameId:%u,Direct:%u]",
                  entry.LspNameId, Raw(direction));
        // The direction's MTU dates from its configuration, when its interface may have been no TE link yet, or from
        // before an MTU change whose interface job passed it over while the walks held the LSP: it takes its
        // interface's now, as a connection at once does. An LSP that stays down tells the standby nothing else, and
        // a new master would set the direction up again with the old MTU.
        const uint32_t mtu = side.Mtu;
        TNQ_SLSPM_ProcBiSlspMtu(entry, direction, ctx);
        if (side.Mtu != mtu) TNQ_SLSPM_BackUpBiSlsp(entry, ctx);
        TNQ_SLSPM_UniSlspConnectXc(entry, direction, ctx);
        ++actions;
    } else if (HasOutSide(entry, direction) &&
               (TakesNewMtu(entry, direction, ctx) || info.bandwidth != side.Bandwidth[0])) {
        TNQ_SLSPM_UniSlspUpdateXc(entry, direction, ctx);
        ++actions;
    } else if (info.bandwidth == side.Bandwidth[0] && info.inLabel != TNQ_SLSP_UNSET && info.inLabel != side.InLabel &&
               HasInSide(entry, direction)) {
        TNQ_SLSPM_UniSlspConnectXc(entry, direction, ctx);
        ++actions;
    } else if (side.ucLspState == 0 && WouldComeUp(entry, direction, ctx)) {
        // The cross-connect is there but the direction is down: its interface came up while the walks connected
        // LSPs, whose interface job leaves it to the walk, and direct mode was back before the walk ran. No later
        // event brings it up, so its state is taken from the cross-connect here, as the interface's job would. The
        // standby's copy holds the entry's state and not its directions': it hears only of a change of the entry.
        // A direction without an out side reserves no bandwidth, so the cross-connect's differs for good from one
        // that the direction has configured: that difference asks nothing of it and does not keep it from here.
        const uint8_t was = entry.ucLspState;
        TNQ_SLSPM_ProcBiSlspState(entry, direction, info.ready, ctx);
        TNQ_SLSPM_BackUpBiSlsp(entry, TNQ_SLSPM_ProcBiSLspStateChange(was, entry, ctx) != 0, ctx);
        ++actions;
    }
    // A backup label of 0 is none, as is an unset one: the label agent is not asked for it.
    if (IsGiven(side.BackupLabel) && info.ready) {
        RingBackupLabelState state = RingBackupLabelState::None;
        uint32_t label = TNQ_SLSP_UNSET;
        TNQ_SLSPM_UniSlspGetXcBackupLabelInfo(entry, direction, state, label, ctx);
        if (state == RingBackupLabelState::None || label != side.BackupLabel) {
            TNQ_SLSPM_SendAllocSpecifyRingBackupLabelMsg(entry, direction, side.BackupLabel, ctx);
            ++actions;
        }
    }
    return actions;
}

uint32_t TNQ_SLSPM_RefreshTtsi(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (entry.LsrRole == NodeRole::Transit) return 0;
    for (SlspDirection direction : kBothSlspDirections) {
        if (TNQ_SLSPM_CheckUniSlspConfig(entry, direction, ctx) != TNQ_OK) return 0;
    }
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(entry.LspNameId, ctx);
    if (!binding) {
        TNQ_DEBUG(ctx, DebugLevel::Timer, "Can not find pstReqNode,[LspNameId:%d]", entry.LspNameId);
        return 0;
    }
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(binding->TnlNameId, ctx);
    if (!tunnel) {
        TNQ_INFO(ctx, "Can not find TnnlCb, no need process.[uiTnlNameId:%u]", binding->TnlNameId);
        return 0;
    }
    if ((tunnel->OamInfo.OamReqMode & 1) == 0) {
        TNQ_INFO(ctx, "Can not find oam cfg, no need process.[ucOamReqMode:%u]", tunnel->OamInfo.OamReqMode);
        return 0;
    }
    const TNQ_TPOAM_TTSI_EVENT_S* event = ctx.lsps.ttsiEvents.Find(binding->TnlNameId);
    if (!event || (event->SlspNameId != 0 && event->SlspNameId == entry.LspNameId)) return 0;
    TNQ_INFO(ctx, "Timer refresh ttsi.[ucOamReqMode:%u, uiLspNameId:%u,uiTnlNameId:%u]", tunnel->OamInfo.OamReqMode,
             entry.LspNameId, binding->TnlNameId);
    TNQ_SendGtpoamSessionMsg(binding->TnlNameId, entry.LspNameId,
                             TNQ_GetGtpoamTnlSessionOper(true, tunnel->OamInfo.OamServiceType), ctx);
    return 1;
}

// ---- Static CR-LSPs ----

Result TNQ_SLSPM_ProcStaticCrLspUp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Try to process static cr-lsp(LspNameId: 0x%x).", crLsp.uiLspNameId);
    if (TNQ_SLSPM_CheckStaticCrLspConfig(crLsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Checking static cr-lsp config failure(LspNameId: 0x%x).", crLsp.uiLspNameId);
        return TNQ_ERR_FAILED;
    }
    if (TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx)) return TNQ_OK;
    if (TNQ_SLSPM_ProcStaticCrLspOutIf(crLsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Proc static cr-lsp outif failure(LspNameId: 0x%x).", crLsp.uiLspNameId);
        return TNQ_ERR_FAILED;
    }
    if (Result result = TNQ_SLSPM_ProcStaticCrLspInIf(crLsp, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Proc static cr-lsp intif failure(LspNameId: 0x%x).", crLsp.uiLspNameId);
        return result;
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_RefreshStaticCrLspUp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_CheckRequestNode4StaticCrLsp(crLsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Checking static cr-lsp request node failure(LspNameId: 0x%x, CurrentLspState: %s).",
                  crLsp.uiLspNameId, StateName(crLsp.ucLspState));
        ReleaseLeftFromDirectMode(crLsp, ctx);
        return TNQ_OK;
    }
    if (crLsp.bShutdownState == 1) {
        TNQ_INFO(ctx, "Tnl is shutdown !(LspNameId: 0x%x, CurrentLspState: %s).", crLsp.uiLspNameId,
                 StateName(crLsp.ucLspState));
        return TNQ_OK;
    }
    const uint32_t lspNameId = crLsp.uiLspNameId;
    const Result up = TNQ_SLSPM_ProcStaticCrLspUp(crLsp, ctx);
    // LSP control may answer inside the release.
    ReleaseLeftByMovedRoute(crLsp, ctx);
    if (!TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx)) return TNQ_OK;
    if (up != TNQ_OK) {
        TNQ_ERROR(ctx, "Proc static cr-lsp up failure(LspNameId: 0x%x, CurrentLspState: %s).", crLsp.uiLspNameId,
                  StateName(crLsp.ucLspState));
        return up;
    }
    TNQ_SLSPM_StaticCrLspConnectXc(crLsp, ctx);
    TNQ_SLSPM_STATIC_CRLSP_S* still = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
    if (!still || still->ucLspState != 1) return TNQ_OK;
    ZOK_GMT_SystimeGet(still->upTime);
    TNQ_SLSPM_SendTemSlspReportMsg(lspNameId, LspKeyType::StaticCr, still->LsrRole, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbStaticCrLspInfo(lspNameId, TNQ_RB_UPDATE_STATIC_CRLSP, ctx);
    TNQ_COR_KOT_BackupStaticCrLspInfo(*still, ctx);
    return TNQ_OK;
}

void BackUpCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbStaticCrLspInfo(crLsp.uiLspNameId, TNQ_RB_UPDATE_STATIC_CRLSP, ctx);
    TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, ctx);
}

bool TakesNewMtu(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx)) return false;
    const uint32_t mtu = crLsp.uiMtu;
    TNQ_SLSPM_ProcStaticCrLspMtu(crLsp, ctx);
    if (crLsp.uiMtu != mtu) BackUpCrLsp(crLsp, ctx);
    return crLsp.uiMtu != SentMtu(MakeStaticCrLspKey(crLsp.uiLspNameId), crLsp.uiMtu, ctx);
}

bool TNQ_SLSPM_CheckStaticCrLspChangedForDown(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    const bool nextHopOnly = crLsp.ucNHopCfgFlg == 1 && crLsp.ucOutIfCfgFlg == 0;
    return ChangedForDown(nextHopOnly, crLsp.uiOutIfIndex, crLsp.uiIPv4Addr, ctx);
}

void TNQ_SLSPM_ProcStaticCrLspDown(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    SubscribeDroppedNextHop(crLsp.ucNHopCfgFlg == 1 && crLsp.ucOutIfCfgFlg == 0,
                            {RouteUserType::StaticCrLsp, crLsp.uiLspNameId, 0}, crLsp.uiIPv4Addr, ctx);
    if (!TNQ_SLSPM_CheckStaticCrLspChangedForDown(crLsp, ctx)) return;
    crLsp.upTime = {};
    TNQ_SLSPM_StaticCrLspReleaseXc(crLsp, ctx);
    TNQ_SLSPM_SendTemSlspReportMsg(crLsp.uiLspNameId, LspKeyType::StaticCr, crLsp.LsrRole, ctx);
    BackUpCrLsp(crLsp, ctx);
}

std::optional<uint32_t> TNQ_SLSPM_CheckStaticCrLspChangedForUpdate(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                                                   TNQ_LOCAL_S& ctx) {
    const TNQ_IF_CB_S* ifCb = FollowedOutIf(crLsp.uiOutIfIndex, ctx);
    if (!ifCb) return std::nullopt;
    const uint32_t sent = SentMtu(MakeStaticCrLspKey(crLsp.uiLspNameId), crLsp.uiMtu, ctx);
    return ChangedMtu(TNQ_SLSPM_CalcMtuForStaticCrLsp(crLsp, *ifCb, ctx), sent);
}

bool TNQ_SLSPM_TimerProcUpdateStaticCrlsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    const std::optional<uint32_t> mtu = TNQ_SLSPM_CheckStaticCrLspChangedForUpdate(crLsp, ctx);
    if (!mtu) return false;
    crLsp.uiMtu = *mtu;
    TNQ_SLSPM_StaticCrLspUpdateXc(crLsp, ctx);
    return true;
}

void TNQ_SLSPM_RefreshProcStaticCrLspUpdate(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_SLSPM_TimerProcUpdateStaticCrlsp(crLsp, ctx)) return;
    if (crLsp.LsrRole != NodeRole::Transit) {
        TNQ_SLSPM_SendTemSlspReportMsg(crLsp.uiLspNameId, LspKeyType::StaticCr, crLsp.LsrRole, ctx);
    }
    BackUpCrLsp(crLsp, ctx);
}

void TNQ_SLSPM_RefreshStaticCrLspDownOrUpdate(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_ProcStaticCrLspDown(crLsp, ctx);
    if (crLsp.ucLspState != 1) return;
    const uint32_t lspNameId = crLsp.uiLspNameId;
    TNQ_SLSPM_RefreshProcStaticCrLspUpdate(crLsp, ctx);
    // LSP control may answer inside the update and the connection.
    if (TNQ_SLSPM_STATIC_CRLSP_S* still = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx)) ConnectLeftFromDirectMode(*still, ctx);
    if (TNQ_SLSPM_STATIC_CRLSP_S* still = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx)) AskForConfiguredBandwidth(*still, ctx);
}

// One lap of a tree, from the cursor on and round to it. `process` is told how many entries the run has acted on
// so far, gives whether it acted on this one, and may say that the entry was skipped, after which the visit
// limit is not looked at; only the ceiling on all visits is.
template <class Tree, class Process>
void Walk(Tree& tree, uint32_t& cursor, Process process) {
    auto* entry = tree.FindOrNext(cursor);
    if (!entry) entry = tree.First();
    if (!entry) return;
    const uint32_t start = Tree::KeyOf(*entry);
    uint32_t acted = 0;
    for (uint32_t visited = 1;; ++visited) {
        auto* successor = tree.Next(*entry);
        if (!successor) successor = tree.First();
        const uint32_t next = Tree::KeyOf(*successor);
        bool skipped = false;
        if (process(*entry, skipped, acted)) ++acted;
        // What the entry's processing did may have freed its successor: go on by key.
        if (next == start) return;
        if (acted >= kActedPerRun || (!skipped && visited >= kVisitsPerRun) || visited >= kMostVisitsPerRun) {
            cursor = next;
            return;
        }
        entry = tree.FindOrNext(next);
        if (!entry) entry = tree.First();
        if (!entry || Tree::KeyOf(*entry) == start) return;
    }
}

}  // namespace

// ---- Checks ----

Result TNQ_SLSPM_CheckUniSlspConfig(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    const bool forward = direction == SlspDirection::Forward;
    if (HasNeededLabels(entry.LsrRole, forward, side.InLabel, side.OutLabel)) return TNQ_OK;
    TNQ_ERROR(ctx,
              "Checking uni-slsp config failure(LspNameId: 0x%x, Direct: %s, LsrRole: %s, InLabel: %u, OutLabel: %u).",
              entry.LspNameId, DirectionName(direction), RoleName(entry.LsrRole), side.InLabel, side.OutLabel);
    return TNQ_ERR_FAILED;
}

Result TNQ_SLSPM_CheckStaticCrLspConfig(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (HasNeededLabels(crLsp.LsrRole, true, crLsp.uiInLabel, crLsp.uiOutLabel)) return TNQ_OK;
    TNQ_ERROR(ctx, "Checking static cr-lsp config failure(LspNameId: 0x%x,LsrRole: %s, InLabel: %u, OutLabel: %u).",
              crLsp.uiLspNameId, RoleName(crLsp.LsrRole), crLsp.uiInLabel, crLsp.uiOutLabel);
    return TNQ_ERR_FAILED;
}

namespace {

// The request node that binds the LSP and the tunnel it names, or none of them.
std::pair<const TNQ_SLSPM_REQ_NODE_S*, const TNQ_TUNNEL_CB_S*> BoundTunnel(uint32_t lspNameId, TNQ_LOCAL_S& ctx,
                                                                           bool log = true) {
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    if (!binding) return {};
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(binding->TnlNameId, ctx);
    if (!tunnel) {
        if (log) TNQ_ERROR(ctx, "Tunnel cb not found(StId: 0x%x).", binding->TnlNameId);
        return {};
    }
    return {binding, tunnel};
}

// The request-node check of a static CR-LSP, its failures logged or not.
Result CheckCrLspRequestNode(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool log, TNQ_LOCAL_S& ctx) {
    if (crLsp.LsrRole != NodeRole::Ingress) return TNQ_OK;
    const auto [binding, tunnel] = BoundTunnel(crLsp.uiLspNameId, ctx, log);
    if (!tunnel) return TNQ_ERR_FAILED;
    const Ipv4Addr destination = tunnel->TunnelKey.ipv4.egress;
    const Ipv4Addr egress = crLsp.tunnelKey.ipv4.egress;
    if (egress != 0 && egress != destination) {
        if (log) {
            TNQ_ERROR(ctx,
                      "static-cr-lsp ingress(Dest :0x%x, TnnID: %d is inconsistent with tunnel destination(StId: 0x%x, "
                      "Dest: 0x%x, TnnID: %d).",
                      egress, crLsp.tunnelKey.tunnelId, binding->TnlNameId, destination, tunnel->TunnelKey.tunnelId);
        }
        return TNQ_ERR_FAILED;
    }
    if (tunnel->TnnlType & TNQ_TNNL_TYPE_BIDIRECTIONAL) {
        if (log) {
            TNQ_ERROR(ctx, "Tunnel(StId: 0x%x, Dest: 0x%x, TnnID: %d) is bidirect.", binding->TnlNameId, destination,
                      tunnel->TunnelKey.tunnelId);
        }
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// The request-node check of a bidirectional entry, its failures logged or not; `reason` takes the text that a
// failure writes into the entry's name field.
Result CheckBiSlspRequestNode(const TNQ_SLSPM_BISTATICLSP_S& entry, bool log, const char*& reason, TNQ_LOCAL_S& ctx) {
    if (entry.LsrRole != NodeRole::Ingress && entry.LsrRole != NodeRole::Egress) return TNQ_OK;
    const auto [binding, tunnel] = BoundTunnel(entry.LspNameId, ctx, log);
    if (!tunnel) return TNQ_ERR_FAILED;
    const Ipv4Addr destination = tunnel->TunnelKey.ipv4.egress;
    if (entry.LsrRole == NodeRole::Egress) {
        const TNQ_SLSPM_UNISTATICLSP_S& forward = entry.forward;
        if (forward.TnlIngressLsrId == 0 || forward.TnlIngressLsrId == destination) return TNQ_OK;
        if (log) {
            TNQ_ERROR(ctx,
                      "LSR-ID(0x%x) TnnID: %d is inconsistent with tunnel destination(StId: 0x%x, Dest: 0x%x,TnnID: "
                      "%d).",
                      forward.TnlIngressLsrId, forward.TunnelId, binding->TnlNameId, destination,
                      tunnel->TunnelKey.tunnelId);
        }
        reason = "Forward lsrid is not same with tunnel destination";
        return TNQ_ERR_FAILED;
    }
    if (!TNQ_SLSPM_IsDirectMode(ctx) || !TNQ_SLSPM_IsBiSlspComplete(entry, ctx)) return TNQ_OK;
    const TNQ_SLSPM_UNISTATICLSP_S& backward = entry.backward;
    if (backward.TnlEgressLsrId == 0 || backward.TnlEgressLsrId == destination) return TNQ_OK;
    if (log) {
        TNQ_ERROR(ctx,
                  "PTN Ingress:LSR-ID(0x%x) TnnID: %d is inconsistent with tunnel destination(StId: 0x%x, Dest: 0x%x,"
                  "TnnID: %d).",
                  backward.TnlEgressLsrId, backward.TunnelId, binding->TnlNameId, destination,
                  tunnel->TunnelKey.tunnelId);
    }
    reason = "Backward lsrid is not same with tunnel destinaion";
    return TNQ_ERR_FAILED;
}

// The direction's tunnel takes it, and it enters a ring or leaves by a TE link that is up (not one that a section
// AIS alone lets pass while it is down, nor the interface of an outer tunnel that has gone). It logs nothing and
// writes nothing, for the walk of direct mode asks it every second of a direction that stays down.
bool WouldComeUp(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    const char* reason = nullptr;
    if (CheckBiSlspRequestNode(entry, false, reason, ctx) != TNQ_OK) return false;
    if (TNQ_SLSPM_CheckIsUniSlspEntryRing(entry, direction, ctx) || !HasOutSide(entry, direction)) return true;
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    if (side.OutIfCfgFlg == 0 && side.NHopCfgFlg == 0) return false;
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(side.OutIfIndex, ctx);
    return ifCb && ifCb->IfState == TNQ_IF_STATE_UP && TNQ_SLSPM_LeavesByTeLink(side, *ifCb);
}

// Whether the state processing would take a down CR-LSP up on its ready cross-connect: its tunnel takes it, and it
// enters a ring or the interfaces it has are up. It logs nothing, for the walk of direct mode asks it every second
// of an LSP that stays down.
bool WouldComeUp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    return CheckCrLspRequestNode(crLsp, false, ctx) == TNQ_OK &&
           TNQ_SLSPM_CheckStaticCrLspInterfacesUp(crLsp, false, ctx);
}

}  // namespace

bool TNQ_SLSPM_UniSlspWouldComeUp(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    return WouldComeUp(entry, direction, ctx);
}

Result TNQ_SLSPM_CheckRequestNode(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const char* reason = nullptr;
    const Result result = CheckBiSlspRequestNode(entry, true, reason, ctx);
    if (reason) SetDownReason(entry, reason);
    return result;
}

Result TNQ_SLSPM_CheckRequestNode4StaticCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    return CheckCrLspRequestNode(crLsp, true, ctx);
}

// ---- Refresh and re-setup ----

Result TNQ_SLSPM_TimerRefreshBiSlsp(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    TNQ_SetDebugObject(MakeBiStaticLspKey(entry.LspNameId, SlspDirection::Forward), ctx);
    if (entry.ucLspState == 0) return TNQ_SLSPM_RefreshBiSlspUp(entry, ctx);
    if (entry.ucLspState == 1) TNQ_SLSPM_RefreshBiSlspDownOrUpdate(entry, ctx);
    return TNQ_OK;
}

uint32_t TNQ_SLSPM_TimerReSetupBiSlsp(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = entry.LspNameId;
    uint32_t actions = TNQ_SLSPM_ReSetupUniSlsp(entry, SlspDirection::Forward, ctx);
    // LSP control may answer inside the calls.
    TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!still) return actions;
    actions += TNQ_SLSPM_ReSetupUniSlsp(*still, SlspDirection::Backward, ctx);
    if ((still = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx))) actions += TNQ_SLSPM_RefreshTtsi(*still, ctx);
    return actions;
}

Result TNQ_SLSPM_TimerRefreshStaticCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_SetDebugObject(MakeStaticCrLspKey(crLsp.uiLspNameId), ctx);
    TNQ_DEBUG(ctx, DebugLevel::Timer, "Refresh static cr-lsp(LspNameId: 0x%x, CurrentLspState: %s).", crLsp.uiLspNameId,
              StateName(crLsp.ucLspState));
    if (crLsp.ucLspState == 0) return TNQ_SLSPM_RefreshStaticCrLspUp(crLsp, ctx);
    if (crLsp.ucLspState == 1) TNQ_SLSPM_RefreshStaticCrLspDownOrUpdate(crLsp, ctx);
    return TNQ_OK;
}

void TNQ_SLSPM_TimerReSetupStaticCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    const bool bound = TNQ_SLSPM_GetSlspReqNode(crLsp.uiLspNameId, ctx) != nullptr;
    if (bound && crLsp.bShutdownState == 1) {
        TNQ_INFO(ctx, "Tnl is shutdown ,Bislsp not need to ReSetup Slsp XC.[uiLspNameId:%u]", crLsp.uiLspNameId);
        return;
    }
    if (!bound) {
        TNQ_INFO(ctx, "Can not find pstReqNode,[LspNameId:%d]", crLsp.uiLspNameId);
        crLsp.bShutdownState = 0;
    }
    if (!ServersAvailable(ctx)) return;
    if (!TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx)) {
        if (crLsp.LsrRole != NodeRole::Egress &&
            !FindStaticLspTeLink(crLsp.uiOutIfIndex, crLsp.uiLspNameId, TeLinkText::ReSetup, ctx)) {
            return;
        }
        if (crLsp.LsrRole != NodeRole::Ingress &&
            !FindStaticLspTeLink(crLsp.uiInIfIndex, crLsp.uiLspNameId, TeLinkText::ReSetupIn, ctx)) {
            return;
        }
    }
    SlspXcInfo info{.ready = 1, .bandwidth = 0};
    TNQ_SLSPM_StaticCrLspGetSlspXcInfo(crLsp, info, ctx);
    if (!info.ready) {
        TNQ_INFO(ctx, "StaticCrLsp need Timer to ReSetup Slsp XC.[uiLspNameId:%u]", crLsp.uiLspNameId);
        // A CR-LSP created outside direct mode has only the MTU it was configured with, none maybe, until it is
        // connected: it takes its interface's now, as the connection at once does, and the standby hears of it, as
        // a CR-LSP that stays down tells it nothing else.
        const uint32_t mtu = crLsp.uiMtu;
        TNQ_SLSPM_ProcStaticCrLspMtu(crLsp, ctx);
        if (crLsp.uiMtu != mtu) BackUpCrLsp(crLsp, ctx);
        TNQ_SLSPM_StaticCrLspConnectXc(crLsp, ctx);
    } else if (crLsp.LsrRole != NodeRole::Egress && (TakesNewMtu(crLsp, ctx) || info.bandwidth != crLsp.Bandwidth[0])) {
        TNQ_SLSPM_StaticCrLspUpdateXc(crLsp, ctx);
    } else if (info.bandwidth == crLsp.Bandwidth[0] && info.inLabel != TNQ_SLSP_UNSET &&
               crLsp.uiInLabel != TNQ_SLSP_UNSET && info.inLabel != crLsp.uiInLabel) {
        if (crLsp.LsrRole != NodeRole::Ingress) TNQ_SLSPM_StaticCrLspConnectXc(crLsp, ctx);
    } else if (crLsp.ucLspState == 0 && WouldComeUp(crLsp, ctx)) {
        // The cross-connect is there but the LSP is down: its interface came up while the walks connected LSPs,
        // whose interface job leaves it to the walk, and direct mode was back before the walk ran. No later
        // event brings it up, so its state is taken from the cross-connect here. One that stays down, as on an
        // interface that is down, is left as it is and not backed up again each second. An egress reserves no
        // bandwidth, so the cross-connect's differs for good from one that it has configured: that difference
        // asks nothing of it and does not keep it from here.
        TNQ_SLSPM_ProcStaticCrLspState(crLsp, info.ready, ctx);
    }
    if (!IsGiven(crLsp.BackupLabel) || !info.ready) return;
    RingBackupLabelState state = RingBackupLabelState::None;
    uint32_t label = TNQ_SLSP_UNSET;
    TNQ_SLSPM_StaticCrLSPGetXcBackupLabelInfo(crLsp, state, label, ctx);
    TNQ_INFO(ctx, "[PATCH]:StaticCrLsp get backup Label:[%u], Label stat:[%u] !!!!!!!!!!.", label, Raw(state));
    if (state == RingBackupLabelState::None || label != crLsp.BackupLabel) {
        TNQ_SLSPM_SendAllocSpecifyStaticCrLspRingBackupLabelMsg(crLsp, crLsp.BackupLabel, ctx);
    }
}

namespace {

// LSP control sets an LSP up again after it dropped a segment that had to wait for another's release, and it
// may have reported the LSP up without that segment. The refresh of an LSP that is up looks only at its route
// and MTU, so one whose cross-connect is not ready is first taken down: the refresh then connects it again.
TNQ_SLSPM_BISTATICLSP_S* TakeDownIfDropped(TNQ_SLSPM_BISTATICLSP_S& entry, const TNQ_NOTIFY_SLSP_INFO_S& notify,
                                           TNQ_LOCAL_S& ctx) {
    const SlspDirection direction = notify.stLspKey.slsp.direction;
    if (direction != SlspDirection::Forward && direction != SlspDirection::Backward) return &entry;
    if (entry.Side(direction).ucLspState != 1) return &entry;
    SlspXcInfo info{.ready = 1, .bandwidth = 0};
    TNQ_SLSPM_UniSlspGetSlspXcInfo(entry, direction, info, ctx);
    if (info.ready) return &entry;
    const uint32_t lspNameId = entry.LspNameId;
    TNQ_INFO(ctx, "Bislsp xc is not ready after reset, set down.[uiLspNameId:%u,Direct:%u]", lspNameId, Raw(direction));
    TNQ_SLSPM_ProcTnqNotifyBiSlspInfo(notify, 0, ctx);
    return TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
}

TNQ_SLSPM_STATIC_CRLSP_S* TakeDownIfDropped(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, const TNQ_NOTIFY_SLSP_INFO_S& notify,
                                            TNQ_LOCAL_S& ctx) {
    if (crLsp.ucLspState != 1) return &crLsp;
    SlspXcInfo info{.ready = 1, .bandwidth = 0};
    TNQ_SLSPM_StaticCrLspGetSlspXcInfo(crLsp, info, ctx);
    if (info.ready) return &crLsp;
    const uint32_t lspNameId = crLsp.uiLspNameId;
    TNQ_INFO(ctx, "StaticCrLsp xc is not ready after reset, set down.[uiLspNameId:%u]", lspNameId);
    TNQ_SLSPM_ProcTnqNotifyStaticCrLspInfo(notify, 0, ctx);
    return TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
}

}  // namespace

void TNQ_SLSPM_ReSetupBiSlsp(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[PTN-RING]reset up bi static lsp.");
    const uint64_t now = KEW_GetCpuTick();
    TNQ_DEBUG(ctx, DebugLevel::Info, "[PTN-RING]time is %u, %u", static_cast<uint32_t>(now >> 32),
              static_cast<uint32_t>(now));
    if (notify.stLspKey.type != LspKeyType::BiStatic) return TNQ_INFO(ctx, "It is not bi lsp type.");
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(notify.stLspKey.slsp.LspNameId, ctx);
    if (!entry) return TNQ_INFO(ctx, "Can not find bi lsp entry.");
    if (TNQ_SLSPM_IsDirectMode(ctx) && IsComplete(*entry, ctx)) {
        TNQ_INFO(ctx, "Config is ALL bi lsp, LspNameId:%u.", entry->LspNameId);
        if (!TeLinksPass(*entry, ctx)) return;
        TNQ_INFO(ctx, "Reset bi lsp");
        TNQ_SLSPM_TimerReSetupBiSlsp(*entry, ctx);
    } else if (TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(*entry, ctx)) {
        TNQ_INFO(ctx, "Config is ALL for ring bi lsp, LspNameId:%u.", entry->LspNameId);
        TNQ_SLSPM_TimerReSetupBiSlsp(*entry, ctx);
    } else {
        TNQ_INFO(ctx, "Config is not ALL, refresh bi lsp.");
        if (!(entry = TakeDownIfDropped(*entry, notify, ctx))) return;
        TNQ_SLSPM_TimerRefreshBiSlsp(*entry, ctx);
    }
}

void TNQ_SLSPM_ReSetupStaticCrLsp(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[PTN-RING]reset up static lsp.");
    const uint64_t now = KEW_GetCpuTick();
    TNQ_DEBUG(ctx, DebugLevel::Info, "[PTN-RING]time is %u, %u", static_cast<uint32_t>(now >> 32),
              static_cast<uint32_t>(now));
    if (notify.stLspKey.type != LspKeyType::StaticCr)
        return TNQ_INFO(ctx, "[PTN-RING]it is not static lsp type,return.");
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(notify.stLspKey.slsp.LspNameId, ctx);
    if (!crLsp) return TNQ_INFO(ctx, "[PTN-RING]slsp cfg is NULL,return.");
    if (TNQ_SLSPM_IsDirectMode(ctx) && TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(*crLsp, ctx)) {
        TNQ_INFO(ctx, "Config is ALL static lsp.");
        TNQ_SLSPM_TimerReSetupStaticCrLsp(*crLsp, ctx);
    } else if (TNQ_SLSPM_CheckIsStaticCrLspEntryRing(*crLsp, ctx)) {
        TNQ_INFO(ctx, "Config is ALL for static ring lsp.");
        TNQ_SLSPM_TimerReSetupStaticCrLsp(*crLsp, ctx);
    } else {
        TNQ_INFO(ctx, "Config is not ALL, refrsh static lsp.");
        if (!(crLsp = TakeDownIfDropped(*crLsp, notify, ctx))) return;
        TNQ_SLSPM_TimerRefreshStaticCrLsp(*crLsp, ctx);
    }
}

// ---- The walks ----

Result TNQ_SLSPM_ProcBiSlspTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    Walk(ctx.slspm.biSlsps, ctx.slspm.biWalkCursor, [&](TNQ_SLSPM_BISTATICLSP_S& entry, bool& skipped, uint32_t acted) {
        const bool complete = IsComplete(entry, ctx);
        if (complete && TNQ_SLSPM_IsDirectMode(ctx) && !TeLinksPass(entry, ctx)) {
            skipped = true;
            return ReleaseLeftOffTeLinks(entry.LspNameId, ctx);
        }
        if ((complete && TNQ_SLSPM_IsDirectMode(ctx)) || TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(entry, ctx)) {
            TNQ_DEBUG(ctx, DebugLevel::Timer, "Processing bi-slsp walk timer, LspNameId:%u,WalkCnt:%u.",
                      entry.LspNameId, acted);
            return TNQ_SLSPM_TimerReSetupBiSlsp(entry, ctx) > 0;
        }
        const uint32_t lspNameId = entry.LspNameId;
        const uint8_t before = entry.ucLspState;
        const uint32_t asked = ctx.slspm.connectsAsked;
        TNQ_SLSPM_TimerRefreshBiSlsp(entry, ctx);
        if (ctx.slspm.connectsAsked != asked) return true;
        const TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
        return still && still->ucLspState != before;
    });
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcStaticCrLspTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    Walk(ctx.slspm.crLsps, ctx.slspm.crLspWalkCursor, [&](TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool&, uint32_t acted) {
        if (TNQ_SLSPM_IsDirectMode(ctx) && TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(crLsp, ctx)) {
            TNQ_SLSPM_TimerReSetupStaticCrLsp(crLsp, ctx);
            return true;
        }
        if (TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx)) {
            TNQ_DEBUG(ctx, DebugLevel::Timer, "Processing static for ring walk timer, LspNameId:%u,WalkCnt:%u.",
                      crLsp.uiLspNameId, acted);
            TNQ_SLSPM_TimerReSetupStaticCrLsp(crLsp, ctx);
            return true;
        }
        const uint32_t lspNameId = crLsp.uiLspNameId;
        const uint8_t before = crLsp.ucLspState;
        const uint32_t asked = ctx.slspm.connectsAsked;
        TNQ_SLSPM_TimerRefreshStaticCrLsp(crLsp, ctx);
        if (ctx.slspm.connectsAsked != asked) return true;
        const TNQ_SLSPM_STATIC_CRLSP_S* still = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
        return still && still->ucLspState != before;
    });
    return TNQ_OK;
}
