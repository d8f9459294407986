// Which interface a static LSP really leaves by, whether that is a TE link and up, what MTU applies, which
// next hops ARP must know, and the section AIS protocol that exempts an interface from down handling.
//
// A direction may name its out-interface, its next hop or both. One that names only a next hop learns the
// interface from the route manager, which rewrites the direction's out-interface; the next-hop tree keeps
// the key under which the direction entered it, so that it leaves by the same one.
#include "channels/arp.h"
#include "channels/ifm_codec.h"
#include "channels/route.h"
#include "slspm/bi_lsp.h"
#include "slspm/if_jobs.h"
#include "slspm/lspci.h"
#include "store/interface.h"
#include "tnq/log.h"
#include "tnq/wire/arpi.h"

namespace {

constexpr uint8_t kSectionAisMainType = 12;
constexpr uint8_t kSectionAisProtocolId = 1;
constexpr Result kNotFound = 1;

const char* DirectionText(SlspDirection direction) {
    return direction == SlspDirection::Forward ? "Forward" : "Backward";
}

// Tells whether this node sends traffic on in the given direction. Forward leaves the ingress and
// transit nodes, backward leaves the transit and egress nodes. An egress therefore has no out side
// for forward, and the MTU and TE-link checks skip it.
bool HasOutSide(NodeRole role, SlspDirection direction) {
    if (direction == SlspDirection::Forward) return role == NodeRole::Ingress || role == NodeRole::Transit;
    if (direction == SlspDirection::Backward) return role == NodeRole::Transit || role == NodeRole::Egress;
    return false;
}

// Any state other than 1 counts as down.
bool IsUp(const TNQ_IF_CB_S& ifCb) { return ifCb.IfState == 1; }

// Gives null in two cases: the interface is not known, or the direction leaves by a tunnel that no
// longer serves as an out layer. Callers treat both as a missing TE link.
TNQ_IF_CB_S* OutTeLinkOf(const TNQ_SLSPM_UNISTATICLSP_S& side, TNQ_LOCAL_S& ctx) {
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(side.OutIfIndex, ctx);
    if (!ifCb || TNQ_SLSPM_LeavesByTeLink(side, *ifCb)) return ifCb;
    TNQ_INFO(ctx, "The out-if is no out layer tunnel's any more(IfIndex: 0x%x).", side.OutIfIndex);
    return nullptr;
}

// Adding and deleting a next hop differ only in the TLV type, so both go through here.
Result SendNextHop(uint32_t outIfIndex, Ipv4Addr nextHop, uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    return TNQ_ReliableSendArpProcNhp({outIfIndex, nextHop}, tlvType, ctx);
}

}  // namespace

// A plain interface passes whatever its flag. A tunnel passes only with OutLayerFlag set:
// OutIfIsTunnel 1 with OutLayerFlag 0 gives false.
bool TNQ_SLSPM_LeavesByTeLink(const TNQ_SLSPM_UNISTATICLSP_S& side, const TNQ_IF_CB_S& ifCb) {
    return side.OutIfIsTunnel != 1 || ifCb.OutLayerFlag != 0;
}

Result TNQ_ProcAddNextHop(uint32_t outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx) {
    return SendNextHop(outIfIndex, nextHop, TLV_ARPPI_ADD_NHP, ctx);
}

Result TNQ_ProcDelNextHop(uint32_t outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx) {
    return SendNextHop(outIfIndex, nextHop, TLV_ARPPI_DEL_NHP, ctx);
}

// ---- The next-hop tree ----

bool TNQ_SLSPM_EnterNhpTree(TNQ_SLSPM_UNISTATICLSP_S& side, const StaticLspId& key, const TNQ_NHP_KEY_S& nhp,
                            TNQ_LOCAL_S& ctx) {
    // The result tells only whether a new next-hop node came into being. False covers both joining
    // an existing node and a failure; after a failure inNhpTree is not set.
    bool created = false;
    TNQ_LSP_NHP_NODE_S* node = TNQ_GetLspNHPNode(nhp, ctx);
    if (!node) {
        node = TNQ_CreateLspNHPNode(nhp.OutIfIndex, nhp.NextHopAddr, ctx);
        if (!node) return false;
        created = true;
    }
    // A direction already among the node's users is not entered twice, so one later leave is
    // enough to take it out.
    if (!TNQ_GetLspCfgCBNode(key, node->users, ctx) && TNQ_CreateLspCfgCBNode(key, node->users, ctx) != TNQ_OK) {
        // Only a node made by this call is undone. One that existed before belongs to its other
        // users as well.
        if (created) TNQ_DeleteLspNHPNode(*node, ctx);
        return false;
    }
    side.inNhpTree = true;
    // Keeps the key of entry, because side.OutIfIndex may be rewritten later by route resolution.
    side.nhpKey = nhp;
    return created;
}

// Gives true only if the direction was the node's last user and the node was deleted. The caller
// uses this to decide whether ARP has to forget the next hop.
bool TNQ_SLSPM_LeaveNhpTree(TNQ_SLSPM_UNISTATICLSP_S& side, const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    if (!side.inNhpTree) return false;
    // Cleared before the lookup, so the direction counts as outside the tree even when its node
    // can no longer be found.
    side.inNhpTree = false;
    // If the direction entered with interface 5 and the route has since moved it to 8, the node is
    // still found under 5.
    TNQ_LSP_NHP_NODE_S* node = TNQ_GetLspNHPNode(side.nhpKey, ctx);
    if (!node) return false;
    TNQ_INFO(ctx, "Get Lsp NHPNode Not NULL.\r\n");
    if (TNQ_LSP_CFG_CB_NODE_S* user = TNQ_GetLspCfgCBNode(key, node->users, ctx)) {
        TNQ_INFO(ctx, "Find LspCfgCBNode: uiLspNameId[%d] enDirect[%d].\r\n", key.LspNameId, Raw(key.direction));
        TNQ_DeleteLspCfgCBNode(*user, node->users);
    } else {
        TNQ_INFO(ctx, "Do not find LspCfgCBNode: uiLspNameId[%d] enDirect[%d].\r\n", key.LspNameId, Raw(key.direction));
    }
    // Other directions still use this next hop, so the node has to stay.
    if (!node->users.Empty()) return false;
    TNQ_DeleteLspNHPNode(*node, ctx);
    return true;
}

// A tunnel, or a direction without a next hop, has no place in the tree. Otherwise the key takes
// the configured interface as it stands, not the one a route may have supplied.
std::optional<TNQ_NHP_KEY_S> TNQ_SLSPM_NhpKeyOfConfiguration(const TNQ_CFG_UNI_SLSP_S& data) {
    if (data.OutIfIsTunnel == 1 || data.NHopCfg == 0) return std::nullopt;
    return TNQ_NHP_KEY_S{data.OutIfIndex, data.NHopCfg};
}

// Moves the direction from its old node to the one the configuration asks for, and tells which
// nodes went and came. If a sole user moves from interface 5 to an unused 6, both flags are true;
// if others share both nodes, both are false.
void TNQ_UpdateNhpTree(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& stored, bool& deleted, bool& created,
                       TNQ_LOCAL_S& ctx) {
    const StaticLspId key{data.uiLspNameIndex, data.enDirectFlag};
    TNQ_INFO(ctx, "The Old OutIfIndex [%u], NextHop Update [0x%x].\r\n", stored.nhpKey.OutIfIndex,
             stored.nhpKey.NextHopAddr);
    // Leaving must come first, since entering overwrites the stored key that is needed to find the
    // old node.
    deleted = TNQ_SLSPM_LeaveNhpTree(stored, key, ctx);
    TNQ_INFO(ctx, "The UniSlsp Cfg OutIf Is Tunnel [%u], OutifIndex [%u], nexthopaddr [0x%x].\r\n", data.OutIfIsTunnel,
             data.OutIfIndex, data.NHopCfg);
    const std::optional<TNQ_NHP_KEY_S> wanted = TNQ_SLSPM_NhpKeyOfConfiguration(data);
    created = wanted && TNQ_SLSPM_EnterNhpTree(stored, key, *wanted, ctx);
    TNQ_INFO(ctx, "TNQ Get Send ArpAlarm Flag : Create[%u] Dele[%u].\r\n", created, deleted);
}

void TNQ_ProcTrytoUpdateNhpTree(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& stored, TNQ_LOCAL_S& ctx) {
    // An empty value means that the new configuration wants no place in the tree, which counts as
    // a move if the direction is in it now.
    const std::optional<TNQ_NHP_KEY_S> wanted = TNQ_SLSPM_NhpKeyOfConfiguration(data);
    // A direction that had no next hop and gets one has moved as much as one whose next hop changed.
    const bool moved =
        stored.inNhpTree != wanted.has_value() || (wanted && TNQ_CompareNHPKey(stored.nhpKey, *wanted) != 0);
    TNQ_INFO(ctx, "Proc UniSlsp Is OutIfIndex or NextHop Update [%u].\r\n", moved);
    if (!moved) return;

    // Copied before the update, which may replace the stored key; the delete message below needs
    // the old one.
    const TNQ_NHP_KEY_S left = stored.nhpKey;
    bool deleted = false;
    bool created = false;
    TNQ_UpdateNhpTree(data, stored, deleted, created, ctx);

    // Master and standby both keep the tree, but only the master talks to ARP.
    if (!TNQ_IsMaster(ctx)) return;
    // ARP hears of a next hop when its first user arrives and when its last one leaves, not for
    // each direction that shares it.
    if (deleted) {
        TNQ_INFO(ctx, "TNQ Proc Del Next Hop.\r\n");
        TNQ_ProcDelNextHop(left.OutIfIndex, left.NextHopAddr, ctx);
    }
    // The flag is true only if a key was wanted, so reading the optional here cannot meet an empty
    // value.
    if (created) {
        TNQ_INFO(ctx, "TNQ Proc Add Next Hop.\r\n");
        TNQ_ProcAddNextHop(wanted->OutIfIndex, wanted->NextHopAddr, ctx);
    }
}

// ---- MTU and the TE-link check ----

void TNQ_SLSPM_ProcBiSlspMtu(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    // A direction that does not leave this node keeps the MTU it has.
    if (!HasOutSide(entry.LsrRole, direction)) return;
    TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    // The first source that applies wins. An MTU of 1400 set on the LSP gives 1400 whatever the
    // interface says. Without one, a direction that enters a ring and has an out label gets 0, and
    // the rest follow their interface. If that interface is unknown, the previous value stays.
    if (entry.Mtu != 0) {
        side.Mtu = entry.Mtu;
    } else if (side.EnterRingId != 0 && side.EnterSinkNodeId != 0 && side.OutLabel != TNQ_SLSP_UNSET) {
        side.Mtu = 0;
    } else if (const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(side.OutIfIndex, ctx)) {
        side.Mtu = TNQ_SLSPM_CalcMtuForSlsp(*ifCb, ctx);
    }
    TNQ_INFO(ctx, "Proc UniBiSlsp Mtu, uiLspNameId:%d,enDirect:%d,uiMtu:%d", entry.LspNameId, Raw(direction), side.Mtu);
}

Result TNQ_SLSPM_checkOutIfTeLinkForUniSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction,
                                            TNQ_LOCAL_S& ctx) {
    // Without an out side there is no link to look for, so the check passes.
    if (!HasOutSide(entry.LsrRole, direction)) return TNQ_OK;
    return FindStaticLspTeLink(entry, direction, ctx) ? TNQ_OK : TNQ_ERR_FAILED;
}

// A missing TE link stops what the LSP was to do, so it is an error wherever it is found.
const TNQ_IF_CB_S* FindStaticLspTeLink(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction,
                                       TNQ_LOCAL_S& ctx) {
    // Read before the lookup so that the error can name the interface even when no entry was found
    // for it.
    const uint32_t ifIndex = entry.Side(direction).OutIfIndex;
    const TNQ_IF_CB_S* ifCb = OutTeLinkOf(entry.Side(direction), ctx);
    if (!ifCb) {
        TNQ_ERROR(ctx, "Failed to get TELINK(IfIndex: 0x%x), (LspNameId: 0x%x, Direct: %s).", ifIndex, entry.LspNameId,
                  DirectionText(direction));
    }
    return ifCb;
}

// Unlike the lookup by direction, this one does not test for a tunnel that lost its out-layer
// role. The text argument changes only the wording of the error.
const TNQ_IF_CB_S* FindStaticLspTeLink(uint32_t ifIndex, uint32_t lspNameId, TeLinkText text, TNQ_LOCAL_S& ctx) {
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (ifCb) return ifCb;
    switch (text) {
        case TeLinkText::Plain:
            TNQ_ERROR(ctx, "Failed to get TELINK(IfIndex: 0x%x), (LspNameId: 0x%x).", ifIndex, lspNameId);
            break;
        case TeLinkText::ReSetup:
            TNQ_ERROR(ctx, "Failed to get TELINK(IfIndex: 0x%x), (LspNameId:%u).", ifIndex, lspNameId);
            break;
        case TeLinkText::ReSetupIn:
            TNQ_ERROR(ctx, "Failed to get in-interface TELINK(IfIndex: 0x%x), (LspNameId:%u).", ifIndex, lspNameId);
            break;
    }
    return nullptr;
}

// ---- Out-interfaces ----

Result TNQ_SLSPM_GetOutIfIndexByNHAddr(uint32_t& outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get outifindex of subs route destaddr:(addr:0x%x, masklen:%d).\r\n", nextHop, 32);
    // Looks for a subscription with the full 32-bit mask, so a shorter prefix covering the address
    // is not considered.
    const TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = ctx.lsps.slspRouteSubscriptions.Find({nextHop, 32});
    // The output stays untouched here. Callers preset it to TNQ_SLSP_UNSET and test the value
    // rather than the result, which also covers a subscription that holds no interface yet.
    if (!node) return kNotFound;
    outIfIndex = node->outIfIndex;
    TNQ_INFO(ctx, "Get outifindex of subs route destaddr:(addr:0x%x, masklen:%d): (outifindex: %u)\r\n", nextHop, 32,
             outIfIndex);
    return TNQ_OK;
}

// Decides whether a direction can leave this node now. It changes nothing in the entry, but may
// start a subscription for an interface that is down.
Result TNQ_SLSPM_CheckUniSlspOutIf(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    const bool forward = direction == SlspDirection::Forward;
    // Forward ends at the egress and backward ends at the ingress, so there is no out-interface to
    // check.
    if ((forward && entry.LsrRole == NodeRole::Egress) || (!forward && entry.LsrRole == NodeRole::Ingress)) {
        return TNQ_OK;
    }
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(forward ? SlspDirection::Forward : SlspDirection::Backward);
    // With neither an interface nor a next hop configured there is nothing to leave by.
    if (side.OutIfCfgFlg == 0 && side.NHopCfgFlg == 0) return TNQ_ERR_FAILED;
    TNQ_IF_CB_S* ifCb = OutTeLinkOf(side, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx,
                 "Checking out-if failure, no telink enabled on the interface(IfIndex: 0x%x), (LspNameId: 0x%x, "
                 "Direct: %s).",
                 side.OutIfIndex, entry.LspNameId, DirectionText(direction));
        return TNQ_ERR_FAILED;
    }
    // Has to come before the state test, because section AIS lets the direction pass although its
    // interface is down.
    if (TNQ_SLSPM_HasSectionAis(side.OutIfIndex, ctx)) {
        TNQ_INFO(ctx, "section ais is enabled with ifindex:%u, no need processing if down", side.OutIfIndex);
        return TNQ_OK;
    }
    // OutIfType 1 without a configured next hop passes even while the interface is down. With
    // NHopCfgFlg 1 the same interface must be up.
    if (IsUp(*ifCb) || (side.OutIfType == 1 && side.NHopCfgFlg != 1)) return TNQ_OK;
    TNQ_INFO(ctx,
             "Checking out-if failure, the interface state is down(IfIndex: 0x%x, fsmstate:%u), (LspNameId: 0x%x, "
             "Direct: %s).",
             side.OutIfIndex, ifCb->StateFsm, entry.LspNameId, DirectionText(direction));
    // The recorded down state may only mean that nobody subscribed to the interface, so a
    // subscription is started unless one is running or in place.
    if (ifCb->StateFsm != TNQ_IFM_SUBS_STATUS_SUBSCRIBING && ifCb->StateFsm != TNQ_IFM_SUBS_STATUS_SUBSCRIBED) {
        TNQ_LAST_ERROR(ctx, ErrorType::Check, "Trigger to sub ifm info, [IfIndex = %u], [FsmState = %u]",
                       side.OutIfIndex, ifCb->StateFsm);
        TNQ_LSPCI_TriggerSubIfmInto(side.OutIfIndex, ctx);
    }
    // Triggering the subscription does not change this outcome; the direction fails for now.
    return TNQ_ERR_FAILED;
}

namespace {

// A direction that names only its next hop leaves by the interface of that next hop's direct route.
Result ResolveByRoute(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    const StaticLspId key{entry.LspNameId, direction};
    // Preset to the unset value, as the lookup leaves it alone when it finds no subscription.
    uint32_t routed = TNQ_SLSP_UNSET;
    TNQ_SLSPM_GetOutIfIndexByNHAddr(routed, side.NextHopIpAddr, ctx);
    if (routed == TNQ_SLSP_UNSET) {
        TNQ_INFO(ctx, "No route found for next-hop(nhop-addr: 0x%x), (LspNameId: 0x%x, Direct: %s).",
                 side.NextHopIpAddr, entry.LspNameId, DirectionText(direction));
        // Asks the route manager for the next hop under this LSP and direction. The present
        // attempt still fails, as there is no interface to use yet.
        TNQ_ProcRm4SubscribeRoute({RouteUserType::BiSlspDirection, entry.LspNameId, Raw(direction)}, side.NextHopIpAddr,
                                  ctx);
        // The direction leaves the interface tree under the old index before that index is
        // cleared, since afterwards the old place could not be named.
        if (side.OutIfIndex != TNQ_SLSP_UNSET) {
            TNQ_SLSPM_DelUniSlspNodeFromIfTree(key, side.OutIfIndex, ctx);
            side.OutIfIndex = TNQ_SLSP_UNSET;
        }
        return TNQ_ERR_FAILED;
    }
    // When the route moves from interface 5 to 8, the direction is taken from 5, given 8 and
    // entered under 8. An unchanged route skips this and only refreshes the MTU.
    if (routed != side.OutIfIndex) {
        TNQ_SLSPM_DelUniSlspNodeFromIfTree(key, side.OutIfIndex, ctx);
        side.OutIfIndex = routed;
        if (Result result = TNQ_SLSPM_AddUniSlspNode2IfTree(key, routed, ctx); result != TNQ_OK) return result;
    }
    if (const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(side.OutIfIndex, ctx)) {
        side.Mtu = TNQ_SLSPM_CalcMtuForSlsp(*ifCb, ctx);
    }
    return TNQ_OK;
}

}  // namespace

// Settles interface, next hop and MTU from the configuration before the final check. An interface
// alone supplies the next hop, a next hop alone supplies the interface by route, and with both
// configured only the MTU is worked out.
Result TNQ_SLSPM_ProcUniSlspOutIf(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    TNQ_INFO(ctx, "OutIfCfgFlg: %u, NHopCfgFlg: %u, OutIfType: %u.", side.OutIfCfgFlg, side.NHopCfgFlg, side.OutIfType);
    if (side.OutIfCfgFlg == 1) {
        // With OutIfCfgFlg 1, NHopCfgFlg 0 and OutIfType 0 this is true and the next hop must come
        // from the interface. With OutIfType 1 no next hop is derived.
        const bool byInterface = side.NHopCfgFlg == 0 && side.OutIfType != 1;
        // The first lookup logs an error because a missing link ends the work here. The second
        // stays quieter and leaves the failure to the closing check.
        const TNQ_IF_CB_S* ifCb = byInterface ? FindStaticLspTeLink(entry, direction, ctx) : OutTeLinkOf(side, ctx);
        if (byInterface) {
            if (!ifCb) return TNQ_ERR_FAILED;
            // The interface's own address stands in as the next hop, so an interface without one
            // cannot serve.
            if (ifCb->IP4Addr == 0) {
                TNQ_INFO(ctx, "There is no any ip-address on if(IfIndex: 0x%x), (LspNameId: 0x%x, Direct: %s).",
                         side.OutIfIndex, entry.LspNameId, DirectionText(direction));
                return TNQ_ERR_FAILED;
            }
            side.NextHopIpAddr = ifCb->IP4Addr;
        }
        // A missing link leaves the old MTU in place; the closing check then fails for a direction
        // that has an out side.
        if (ifCb) side.Mtu = TNQ_SLSPM_CalcMtuForSlsp(*ifCb, ctx);
    } else if (side.NHopCfgFlg == 1) {
        if (Result result = ResolveByRoute(entry, direction, ctx); result != TNQ_OK) return result;
    }
    // A direction with neither flag set arrives here directly and passes only where its role has
    // no out side.
    return TNQ_SLSPM_CheckUniSlspOutIf(entry, direction, ctx);
}

// The CR-LSP counterpart for its single direction. It works on the interface first and then
// applies one common test of MTU, section AIS and state to all cases that have an interface.
Result TNQ_SLSPM_ProcStaticCrLspOutIf(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "OutIfCfgFlg: %u, NHopCfgFlg: %u", crLsp.ucOutIfCfgFlg, crLsp.ucNHopCfgFlg);
    // With both interface and next hop configured none of the branches applies, and both values
    // are used as they are.
    if (crLsp.ucOutIfCfgFlg == 1 && crLsp.ucNHopCfgFlg == 0) {
        const TNQ_IF_CB_S* ifCb = FindStaticLspTeLink(crLsp.uiOutIfIndex, crLsp.uiLspNameId, TeLinkText::Plain, ctx);
        if (!ifCb) return TNQ_ERR_FAILED;
        if (ifCb->IP4Addr == 0) {
            TNQ_INFO(ctx, "There is no any ip-address on if(IfIndex: 0x%x), (LspNameId: 0x%x).", crLsp.uiOutIfIndex,
                     crLsp.uiLspNameId);
            return TNQ_ERR_FAILED;
        }
        crLsp.uiIPv4Addr = ifCb->IP4Addr;
    } else if (crLsp.ucOutIfCfgFlg == 0 && crLsp.ucNHopCfgFlg == 1) {
        // As for a bidirectional LSP, an unset value after the lookup means no usable route,
        // whatever the lookup returned.
        uint32_t routed = TNQ_SLSP_UNSET;
        TNQ_SLSPM_GetOutIfIndexByNHAddr(routed, crLsp.uiIPv4Addr, ctx);
        if (routed == TNQ_SLSP_UNSET) {
            TNQ_INFO(ctx, "No route found for next-hop(nhop-addr: 0x%x), (LspNameId: 0x%x).", crLsp.uiIPv4Addr,
                     crLsp.uiLspNameId);
            TNQ_ProcRm4SubscribeRoute({RouteUserType::StaticCrLsp, crLsp.uiLspNameId, 0}, crLsp.uiIPv4Addr, ctx);
            // The old index is needed to leave the interface tree, so it is cleared only
            // afterwards.
            if (crLsp.uiOutIfIndex != TNQ_SLSP_UNSET) {
                TNQ_SLSPM_DelStaticCrLspNodeFromIfTree(crLsp, crLsp.uiOutIfIndex, ctx);
                crLsp.uiOutIfIndex = TNQ_SLSP_UNSET;
            }
            return TNQ_ERR_FAILED;
        }
        // The tree must follow the route, as it files the LSP under its out-interface. The order
        // is to leave the old index, store the new one and enter under it.
        if (routed != crLsp.uiOutIfIndex) {
            TNQ_SLSPM_DelStaticCrLspNodeFromIfTree(crLsp, crLsp.uiOutIfIndex, ctx);
            crLsp.uiOutIfIndex = routed;
            if (Result result = TNQ_SLSPM_AddStaticCrLspNode2IfTree(crLsp, routed, ctx); result != TNQ_OK) {
                return result;
            }
        }
    } else if (crLsp.ucOutIfCfgFlg == 0) {
        // Reached with neither flag set. Only an egress can do without an out-interface; it
        // returns before any MTU is worked out.
        return crLsp.LsrRole == NodeRole::Egress ? TNQ_OK : TNQ_ERR_FAILED;
    }
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(crLsp.uiOutIfIndex, ctx);
    if (!ifCb) return TNQ_ERR_FAILED;
    // Stored before the state is tested, so the MTU is current even if the interface turns out to
    // be down.
    crLsp.uiMtu = TNQ_SLSPM_CalcMtuForStaticCrLsp(crLsp, *ifCb, ctx);
    // Section AIS exempts the LSP from the down test, but not from the need for a known interface
    // above.
    if (TNQ_SLSPM_HasSectionAis(crLsp.uiOutIfIndex, ctx)) {
        TNQ_INFO(ctx, "section ais is enabled with ifindex:%u, no need processing if down", crLsp.uiOutIfIndex);
        return TNQ_OK;
    }
    if (IsUp(*ifCb)) return TNQ_OK;
    TNQ_INFO(ctx, "Checking out-if failure, the interface state is down(IfIndex: 0x%x), (LspNameId: 0x%x).",
             crLsp.uiOutIfIndex, crLsp.uiLspNameId);
    return TNQ_ERR_FAILED;
}

Result TNQ_SLSPM_ProcStaticCrLspInIf(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc StaticCrLsp InIf,uiInIfIndex: %u", crLsp.uiInIfIndex);
    // No in-interface is set, so there is nothing that could be down.
    if (crLsp.uiInIfIndex == TNQ_SLSP_UNSET) return TNQ_OK;
    const TNQ_IF_CB_S* ifCb = FindStaticLspTeLink(crLsp.uiInIfIndex, crLsp.uiLspNameId, TeLinkText::Plain, ctx);
    if (!ifCb) return TNQ_ERR_FAILED;
    // The in-interface gets the same exemption as the out-interface: section AIS or an up state is
    // enough.
    if (TNQ_SLSPM_HasSectionAis(crLsp.uiInIfIndex, ctx) || IsUp(*ifCb)) return TNQ_OK;
    TNQ_INFO(ctx, "Checking in-if failure, the interface state is down(IfIndex: 0x%x), (LspNameId: 0x%x).",
             crLsp.uiInIfIndex, crLsp.uiLspNameId);
    return TNQ_ERR_FAILED;
}

// ---- Interface protocols ----

namespace {

// Both the main type and the protocol id must match. Other protocols are ignored by the callers
// and reported as success.
bool IsSectionAis(const TNQ_CFG_IF_PRTCL_S& data, TNQ_LOCAL_S& ctx) {
    if (data.ucIfMainPrtclType == kSectionAisMainType && data.ucIfProtocolId == kSectionAisProtocolId) return true;
    TNQ_INFO(ctx, "not section ais protocol enable, no need process.");
    return false;
}

}  // namespace

// Records the exemption on master and standby alike. LSPs that are already down are not set up
// again from here.
Result TNQ_SLSPM_ProcCreateIfPrtcl(const TNQ_CFG_IF_PRTCL_S& data, TNQ_LOCAL_S& ctx) {
    constexpr Result kNotAdded = 1;
    if (!IsSectionAis(data, ctx)) return TNQ_OK;
    if (TNQ_SLSPM_AddSectionAisNode(data.uiIfIndex, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "add ais node to tree failed.");
        return kNotAdded;
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcDeleteIfPrtcl(const TNQ_CFG_IF_PRTCL_S& data, TNQ_LOCAL_S& ctx) {
    if (!IsSectionAis(data, ctx)) return TNQ_OK;
    // Removed before the interface is handled as down, so that checks made from then on no longer
    // find the exemption.
    TNQ_SLSPM_DelSectionAisNode(data.uiIfIndex, ctx);
    // The standby only drops the record; taking LSPs down is left to the master.
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    // The protocol kept the interface's static LSPs up while it was down.
    if (const TNQ_IF_CB_S* ifCb = TNQ_IfmGetIfCbByIfIndex(data.uiIfIndex, ctx); ifCb && !IsUp(*ifCb)) {
        TNQ_SLSPM_ProcIfDown(data.uiIfIndex, ctx);
    }
    return TNQ_OK;
}

// Only additions and deletions are accepted. Any other operation gives TNQ_ERR_CFG and changes
// nothing.
Result TNQ_SLSPM_ProcCfgIfPrtcl(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& data = node.Data<TNQ_CFG_IF_PRTCL_S>();
    switch (node.usOpCode) {
        case QOB_OP_ADD: return TNQ_SLSPM_ProcCreateIfPrtcl(data, ctx);
        case QOB_OP_DELETE: return TNQ_SLSPM_ProcDeleteIfPrtcl(data, ctx);
        default: return TNQ_ERR_CFG;
    }
}
