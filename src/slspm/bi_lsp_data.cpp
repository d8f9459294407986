// Bidirectional static LSPs as records: the entry, its two directions and their uni nodes, TEM's request
// nodes, the completeness of a direction, the records handed to LSP control, and the standby's refresh.
//
// A bidirectional LSP arrives on the interface that its reverse direction leaves by, so the in-segment of
// one direction names the other direction's out-interface. The backward direction runs against the entry's
// role: at an ingress it is the in side.
#include "fes/feature_download.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "slspm/alarm.h"
#include "slspm/ring.h"
#include "slspm/slsp_data.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Connect and release records both carry this kind, so a direction is named to LSP control in the
// same way when it is asked for and when it is given back.
constexpr uint16_t kBiSlspLspKind = TNQ_LSP_TYPE_STATIC | TNQ_LSP_TYPE_BIDIRECTIONAL | TNQ_LSP_TYPE_P2P;
constexpr uint8_t kSetupPriority = 7;

// Zero counts as set here, because only the sentinel stands for a missing value. A label of 0
// therefore passes the completeness checks below.
bool IsSet(uint32_t value) { return value != TNQ_SLSP_UNSET; }

// What one direction asks of LSP control, by the entry's role.
struct SegmentsOfDirection {
    // The role of the direction itself, which can differ from the entry's: the backward direction
    // of an ingress entry ends here, so its role is Egress.
    NodeRole role;
    bool out;
    bool in;
};

// Forward follows the entry's role and backward mirrors it. With an ingress entry, forward gives
// {Ingress, out} and backward gives {Egress, in}; with an egress entry the two swap. A transit
// passes both directions through, so each needs both segments. A role outside these three gives
// None and no segment, on which the connect record's filler stops early.
SegmentsOfDirection SegmentsOf(NodeRole entryRole, SlspDirection direction) {
    const bool forward = direction == SlspDirection::Forward;
    switch (entryRole) {
        case NodeRole::Ingress:
            return forward ? SegmentsOfDirection{NodeRole::Ingress, true, false}
                           : SegmentsOfDirection{NodeRole::Egress, false, true};
        case NodeRole::Transit: return {NodeRole::Transit, true, true};
        case NodeRole::Egress:
            return forward ? SegmentsOfDirection{NodeRole::Egress, false, true}
                           : SegmentsOfDirection{NodeRole::Ingress, true, false};
        default: return {NodeRole::None, false, false};
    }
}

SlspDirection Other(SlspDirection direction) {
    return direction == SlspDirection::Forward ? SlspDirection::Backward : SlspDirection::Forward;
}

// A next hop is needed only where the interface does not settle the way out: OutIfType 1 or a
// tunnel as out-interface stands in for it. The test reads the configured flag and not the index,
// so an index that was merely resolved or taken from a backup does not make the side complete.
bool OutSideComplete(const TNQ_SLSPM_UNISTATICLSP_S& side) {
    return side.OutIfCfgFlg == 1 && IsSet(side.OutLabel) &&
           (side.NHopCfgFlg == 1 || side.OutIfType == 1 || side.OutIfIsTunnel == 1);
}

bool InSideComplete(const TNQ_SLSPM_UNISTATICLSP_S& side) { return IsSet(side.InLabel); }

// A transit direction both receives and sends, so it needs both labels along with its
// out-interface.
bool TransitComplete(const TNQ_SLSPM_UNISTATICLSP_S& side) {
    return IsSet(side.InLabel) && IsSet(side.OutLabel) && side.OutIfCfgFlg == 1 &&
           (side.NHopCfgFlg == 1 || side.OutIfIsTunnel == 1);
}

// A route node is shared by the directions of bidirectional LSPs and by static CR-LSPs, so it may
// go only when both sub-trees are empty. The node can be freed on return, and a caller must not
// touch it afterwards.
void FreeRouteNodeIfUnused(TNQ_SLSPM_ROUTE_SUBS_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (!node.directions.Empty() || !node.crLsps.Empty()) return;
    TNQ_INFO(ctx, "Slsp tree in SlspmRtSubsNode is empty, delete SlspmRtSubsNode: uiIP4Addr[0x%x].", node.key.first);
    ctx.lsps.slspRouteSubscriptions.Erase(node);
    TNQ_Delete(&node);
}

std::pair<uint32_t, uint32_t> RouteUserKey(const StaticLspId& key) { return {key.LspNameId, Raw(key.direction)}; }

}  // namespace

// Clearing to zero is not enough for the labels and the interface index, since IsSet takes zero
// for a value and a blank direction would pass as having labels. The next hop stays at zero, which
// is how this code marks that there is none.
void TNQ_SLSPM_ResetUniSlsp(TNQ_SLSPM_UNISTATICLSP_S& direction) {
    direction = {};
    direction.InLabel = TNQ_SLSP_UNSET;
    direction.OutIfIndex = TNQ_SLSP_UNSET;
    direction.OutLabel = TNQ_SLSP_UNSET;
}

// Takes only the fields common to both directions from the source; the directions themselves start
// blank, whatever the source holds in them, and are filled by a later conversion and update. The
// name id is the key, and 0 is refused.
Result TNQ_SLSPM_CreateBiSlspEntry(const TNQ_SLSPM_BISTATICLSP_S& source, TNQ_SLSPM_BISTATICLSP_S*& created,
                                   TNQ_LOCAL_S& ctx) {
    created = nullptr;
    if (source.LspNameId == 0) {
        TNQ_ERROR(ctx, "CreateOrSet BISCRLSP: uiLspNameId[%d] is invalid.\r\n", source.LspNameId);
        return TNQ_ERR_FAILED;
    }
    // An entry that exists already is a success, but created stays null and the entry is left
    // unchanged. A caller has to handle TNQ_OK with a null pointer and look the entry up if it
    // needs it.
    if (TNQ_SLSPM_GetBiSlspCb(source.LspNameId, ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "Create BiSlsp: create BiSlspEntry uiLspNameId[%d].\r\n", source.LspNameId);
    Owned<TNQ_SLSPM_BISTATICLSP_S> entry(TNQ_New<TNQ_SLSPM_BISTATICLSP_S>(MemClass::StaticLsp, ctx));
    if (!entry) {
        TNQ_ERROR(ctx, "Memory alloc failed for BiSlsp item.\r\n");
        return TNQ_ERR_FAILED;
    }
    entry->LspNameId = source.LspNameId;
    entry->LsrRole = source.LsrRole;
    entry->TunnelId = source.TunnelId;
    entry->IngressLsrId = source.IngressLsrId;
    entry->EgressLsrId = source.EgressLsrId;
    entry->Mtu = source.Mtu;
    entry->ucFirmDuctEnable = source.ucFirmDuctEnable;
    entry->downReason.Append("--");
    TNQ_SLSPM_ResetUniSlsp(entry->forward);
    TNQ_SLSPM_ResetUniSlsp(entry->backward);
    entry->stamp = TNQ_SLSPM_CurrentConfigurationStamp(ctx);
    // TEM may have bound the LSP, to a tunnel that is shut down, before it was configured.
    if (const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(entry->LspNameId, ctx)) {
        entry->bShutdownState = node->tunnelShutdown;
    }
    // The entry goes into the tree before the owner lets go of it, so a refused insert still frees
    // the memory when the function returns.
    if (!ctx.slspm.biSlsps.Insert(*entry)) {
        TNQ_REPORT_FAULT("bidirectional static LSP %u is in the tree already", source.LspNameId);
        return TNQ_ERR_FAILED;
    }
    created = entry.release();
    return TNQ_OK;
}

// Unlinks and frees the entry alone. The uni nodes of its directions have to be deleted first,
// because TNQ_SLSPM_DeleteUniSlspNode reads the out-interface and the next hop from the entry and
// leaves the node where it is when the entry cannot be found.
void TNQ_SLSPM_DeleteBiSlspEntry(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    ctx.slspm.biSlsps.Erase(entry);
    TNQ_Delete(&entry);
}

// Writes into a record that may already hold values: the interface, next hop, bandwidth bitmap and
// MTU below depend partly on what the caller put there. The result is meant for
// TNQ_SLSPM_UpdateUniSlspCfg, which decides what reaches the stored direction.
void TNQ_SLSPM_ConvertUniSlspCfg2Data(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& direction,
                                      TNQ_LOCAL_S& ctx) {
    direction.InLabel = data.InLabel;
    direction.OutLabel = data.OutLabel;
    direction.TnlIngressLsrId = data.TnlIngressLsrId;
    direction.TnlEgressLsrId = data.TnlEgressLsrId;
    direction.Bandwidth[0] = data.Bandwidth;
    direction.Cbs = data.Cbs;
    direction.Pir = data.Pir;
    direction.Pbs = data.Pbs;
    direction.BackupLabel = data.BackupLabel;
    direction.RingBwCt0 = data.RingBwCt0;
    direction.EnterRingId = data.EnterRingId;
    direction.EnterRingDirect = data.EnterRingDirect;
    direction.TunnelId = data.TnlId;
    direction.EnterSinkNodeId = data.EnterSinkNodeId;
    direction.uiCfgOutSegId = data.uiCfgOutSegId;
    direction.TnlNameId = data.TnlNameId;
    direction.TnlIfIndex = data.TnlIfIndex;
    direction.TnlBwCt0 = data.TnlBwCt0;
    direction.OutIfIsTunnel = data.OutIfIsTunnel;
    direction.OutIfType = data.OutIfType;
    direction.bypassFlag = data.bypassFlag;

    // The flag says whether the configuration names a usable interface, apart from what the index
    // holds. Index 12 gives 12 with flag 1, and index 0 gives 0 with flag 0. An unset index
    // without a ring leaves the old index in place with flag 0, while an unset index with a ring
    // overwrites it with the sentinel, also with flag 0.
    if (data.OutIfIndex == TNQ_SLSP_UNSET && data.EnterRingId == 0) {
        direction.OutIfCfgFlg = 0;
    } else {
        direction.OutIfIndex = data.OutIfIndex;
        direction.OutIfCfgFlg = data.OutIfIndex != 0 && data.OutIfIndex != TNQ_SLSP_UNSET ? 1 : 0;
    }

    // A configured next hop wins over everything else. Without one, a ring or OutIfType 1 clears
    // the address, as the direction leaves without a next hop. In the remaining case the address
    // that the record already held is kept, and the flag follows it: an old address of 0x0a000001
    // gives flag 1, and 0 gives flag 0.
    if (data.NHopCfg != 0) {
        direction.NextHopIpAddr = data.NHopCfg;
        direction.NHopCfgFlg = 1;
    } else if (data.EnterRingId != 0 || data.OutIfType == 1) {
        direction.NextHopIpAddr = 0;
        direction.NHopCfgFlg = 0;
    } else {
        direction.NHopCfgFlg = direction.NextHopIpAddr != 0 ? 1 : 0;
    }

    // Bit n stands for class type n. The configuration fills class type 0 only, so a bandwidth of
    // 1000 there sets bit 0 and gives 0x1 on a blank record. Bits are only added here, so the
    // bitmap has to be clear beforehand for it to match the bandwidths.
    for (size_t classType = 0; classType < TNQ_SLSP_CLASS_TYPES; ++classType) {
        if (direction.Bandwidth[classType] != 0) direction.BwBitmap |= 1u << classType;
    }
    // The MTU belongs to the entry, not to the direction's own configuration. Without an entry the
    // record keeps the MTU it came with.
    if (const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(data.uiLspNameIndex, ctx)) {
        direction.Mtu = entry->Mtu;
    }
}

// Copies a converted configuration onto the stored direction without wiping what the configuration
// does not give. The direction's state and MTU are not touched, nor are the bandwidths of class
// types above 0.
void TNQ_SLSPM_UpdateUniSlspCfg(TNQ_SLSPM_UNISTATICLSP_S& stored, const TNQ_SLSPM_UNISTATICLSP_S& converted,
                                TNQ_LOCAL_S& ctx) {
    stored.InLabel = converted.InLabel;
    // An unset index outside a ring means that the configuration names no interface, so an index
    // found in another way survives. The configured flag is still copied further down, so the
    // stored direction can hold an index while its flag is 0; TNQ_SLSPM_RefreshUniSLspState relies
    // on that pair to tell whose value it is.
    if (converted.OutIfIndex != TNQ_SLSP_UNSET || converted.EnterRingId != 0) stored.OutIfIndex = converted.OutIfIndex;
    // A zero address overwrites the stored one only where a zero is meant, on a ring or with
    // OutIfType 1. In other cases zero means that nothing was given and the stored next hop stays.
    if (converted.NextHopIpAddr != 0 || converted.EnterRingId != 0 || converted.OutIfType == 1) {
        stored.NextHopIpAddr = converted.NextHopIpAddr;
    }
    stored.OutLabel = converted.OutLabel;
    stored.OutIfCfgFlg = converted.OutIfCfgFlg;
    stored.NHopCfgFlg = converted.NHopCfgFlg;
    stored.BwBitmap = converted.BwBitmap;
    stored.EnterSinkNodeId = converted.EnterSinkNodeId;
    stored.Bandwidth[0] = converted.Bandwidth[0];
    stored.TnlIngressLsrId = converted.TnlIngressLsrId;
    stored.TnlEgressLsrId = converted.TnlEgressLsrId;
    stored.Cbs = converted.Cbs;
    stored.Pir = converted.Pir;
    stored.Pbs = converted.Pbs;
    stored.BackupLabel = converted.BackupLabel;
    stored.RingBwCt0 = converted.RingBwCt0;
    stored.EnterRingId = converted.EnterRingId;
    stored.EnterRingDirect = converted.EnterRingDirect;
    stored.TunnelId = converted.TunnelId;
    stored.uiCfgOutSegId = converted.uiCfgOutSegId;
    stored.TnlNameId = converted.TnlNameId;
    stored.TnlIfIndex = converted.TnlIfIndex;
    stored.TnlBwCt0 = converted.TnlBwCt0;
    stored.OutIfIsTunnel = converted.OutIfIsTunnel;
    stored.bypassFlag = converted.bypassFlag;
    stored.OutIfType = converted.OutIfType;
    TNQ_INFO(ctx, "Update bypass flag is %u", stored.bypassFlag);
}

// Judges a direction by the segments it will ask for, in step with SegmentsOf: an ingress needs
// the out side for forward and the in side for backward, an egress the reverse. A change to one of
// the two functions has to be made in the other as well.
bool TNQ_SLSPM_CheckIsAllCfgForBiSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S&) {
    // The direction is checked before Side is called with it, so a value that is neither of the
    // two counts as incomplete.
    if (direction != SlspDirection::Forward && direction != SlspDirection::Backward) return false;
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    const bool forward = direction == SlspDirection::Forward;
    switch (entry.LsrRole) {
        case NodeRole::Ingress: return forward ? OutSideComplete(side) : InSideComplete(side);
        case NodeRole::Transit: return TransitComplete(side);
        case NodeRole::Egress: return forward ? InSideComplete(side) : OutSideComplete(side);
        default: return false;
    }
}

// Both directions have to be complete in the plain sense, or the entry has to pass the ring check.
// The second way is needed because a direction that enters a ring may have no configured
// out-interface, and then its out side can never pass the first test.
bool TNQ_SLSPM_IsBiSlspComplete(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    return (TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Forward, ctx) &&
            TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Backward, ctx)) ||
           TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(entry, ctx);
}

// ---- Uni nodes ----

Result TNQ_SLSPM_CreateUniSlspNode(const TNQ_SLSPM_UNISTATICLSP_S& direction, const StaticLspId& key,
                                   TNQ_LOCAL_S& ctx) {
    // A node is made only for a configured direction, so the presence of a node in the tree also
    // says that its direction had a configuration when the node was created.
    if (!direction.IsConfigured()) {
        TNQ_ERROR(ctx, "Create SlspNode, UniSlsp cfg is null.");
        return TNQ_ERR_FAILED;
    }
    // Calling this again for the same key is harmless: the node on the tree stays as it is and
    // keeps its first stamp.
    if (TNQ_SLSPM_GetUniSlspNode(key, ctx)) {
        TNQ_INFO(ctx, "SlspNode is already on tree.");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Create UniSlspNode uiLspNameId=%d,enDirect=%d.", key.LspNameId, Raw(key.direction));
    Owned<TNQ_SLSPM_UNI_NODE_S> node(TNQ_New<TNQ_SLSPM_UNI_NODE_S>(MemClass::SlspmNode, ctx));
    if (!node) {
        TNQ_ERROR(ctx, "Memory alloc failed for pstUniSlspNode item.\r\n");
        return TNQ_ERR_FAILED;
    }
    node->key = key;
    node->stamp = TNQ_SLSPM_CurrentConfigurationStamp(ctx);
    if (!ctx.slspm.uniNodes.Insert(*node)) {
        TNQ_REPORT_FAULT("uni node %u/%u is in the tree already", key.LspNameId, Raw(key.direction));
        return TNQ_ERR_FAILED;
    }
    // From here the tree's node is freed by TNQ_SLSPM_DeleteUniSlspNode and no longer by the
    // owner.
    node.release();
    return TNQ_OK;
}

// Takes the node out of each structure that can refer to it before freeing it: the interface's
// sub-tree, the route's sub-tree and the tree of uni nodes. The entry must still exist and still
// hold the interface and next hop under which the direction was filed.
Result TNQ_SLSPM_DeleteUniSlspNode(TNQ_SLSPM_UNI_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const StaticLspId key = node.key;
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Do not find BiSlspEntry: uiLspNameId[%d]\r\n", key.LspNameId);
        return TNQ_OK;
    }
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry->Side(key.direction);
    // The lookup by the direction's present interface is the short way. Comparing the found
    // address with this node makes sure that the erase works on the sub-tree that really holds it,
    // since erasing a node from a tree it is not in would damage the links.
    if (TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(side.OutIfIndex, ctx);
        ifCb && node.ifLink.IsLinked() && ifCb->directions.Find(key) == &node) {
        TNQ_INFO(ctx, "Delete UniSlspNode from Slsp tree in SlspmIfCb:uiLspNameID[%d],enDirect[%d].", key.LspNameId,
                 Raw(key.direction));
        ifCb->directions.Erase(node);
        // The interface block may be freed here when this was its last user, so nothing below uses
        // the pointer again.
        TNQ_SLSPM_FreeIfCbIfUnused(*ifCb, ctx);
    }
    // A node can be linked under an interface that the direction no longer names, when a resolution moved
    // it and the direction was changed since; it must not stay behind in that sub-tree.
    if (node.ifLink.IsLinked()) {
        // Reached only when the short way did not unlink the node. The loop has to stop after the
        // hit: the block it stands on may just have been freed, and stepping on from it would read
        // freed memory. One hit is enough, because the node has a single interface link.
        for (TNQ_SLSPM_IF_CB_S& ifCb : ctx.slspm.interfaces) {
            if (ifCb.directions.Find(key) != &node) continue;
            ifCb.directions.Erase(node);
            TNQ_SLSPM_FreeIfCbIfUnused(ifCb, ctx);
            break;
        }
    }
    // Route sub-trees do not hold the uni node but a small record of their own with the same
    // identity, so the removal goes by next hop and key and needs no link in the node.
    if (ctx.lsps.slspRouteSubscriptions.Find({side.NextHopIpAddr, 32})) {
        TNQ_INFO(ctx, "Delete UniSlspNode from Slsp tree in SlspmRtSubsNode:uiLspNameID[%d],enDirect[%d].",
                 key.LspNameId, Raw(key.direction));
        TNQ_SLSPM_RemoveUniSlspNodeFromRtTree(side.NextHopIpAddr, key, ctx);
    }
    if (node.link.IsLinked()) {
        TNQ_INFO(ctx, "Delete UniSlspNode from UniSlsptree in Slspm:uiLspNameID[%d],enDirect[%d].", key.LspNameId,
                 Raw(key.direction));
        ctx.slspm.uniNodes.Erase(node);
    }
    TNQ_Delete(&node);
    return TNQ_OK;
}

// ---- Next hops that wait for their route ----

Result TNQ_SLSPM_AddUniSlspNodeToRtTree(Ipv4Addr nextHop, const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    constexpr Result kNoNode = 1;
    // Zero means that the direction has no next hop, so there is no route to wait for and the call
    // succeeds without doing anything.
    if (nextHop == 0) {
        TNQ_INFO(ctx, "Invalid subs ip-addr!");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Get subs route destaddr:(addr:0x%x, masklen:%d).\r\n", nextHop, 32);
    const std::pair<Ipv4Addr, uint8_t> routeKey{nextHop, 32};
    TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = ctx.lsps.slspRouteSubscriptions.Find(routeKey);
    if (!node) {
        TNQ_INFO(ctx, "Can not find same route subs node, create one\r\n");
        if (TNQ_SLSPM_CreateRouteSubsNode(routeKey, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Create route subs node failed.\r\n");
            return kNoNode;
        }
        // The create call hands back only a result, so the new node is fetched by its key.
        node = ctx.lsps.slspRouteSubscriptions.Find(routeKey);
        if (!node) return kNoNode;
    }
    if (node->directions.Find(RouteUserKey(key))) {
        TNQ_INFO(ctx, "Slsp already in route subs slsp tree, no need process.\r\n");
        return TNQ_OK;
    }
    // A direction may wait for a route only while its uni node exists. A missing uni node and a
    // failed allocation both leave user null, and share the failure path below.
    Owned<SlspRouteUser> user(TNQ_SLSPM_GetUniSlspNode(key, ctx) ? TNQ_New<SlspRouteUser>(MemClass::Subscription, ctx)
                                                                 : nullptr);
    if (!user) {
        // The route node may have been created a moment ago for this very user. Without this call
        // it would stay behind with nobody waiting on it; a node that has other users is left
        // alone.
        FreeRouteNodeIfUnused(*node, ctx);
        return TNQ_ERR_FAILED;
    }
    user->key = RouteUserKey(key);
    if (node->directions.Insert(*user)) user.release();
    return TNQ_OK;
}

// Removal can be repeated: a zero next hop, an unknown route or a direction that is not waiting
// there all return TNQ_OK and change nothing.
Result TNQ_SLSPM_RemoveUniSlspNodeFromRtTree(Ipv4Addr nextHop, const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    if (nextHop == 0) {
        TNQ_INFO(ctx, "Invalid subs ip-addr!");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Get subs route destaddr:(addr:%x, masklen:%d).\r\n", nextHop, 32);
    TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = ctx.lsps.slspRouteSubscriptions.Find({nextHop, 32});
    if (!node) return TNQ_OK;
    if (SlspRouteUser* user = node->directions.Find(RouteUserKey(key))) {
        TNQ_INFO(ctx, "Find same bistaticlsp node in route subs tree\r\n");
        node->directions.Erase(*user);
        TNQ_Delete(user);
        // The last user takes the route node with it, so node must not be used after this call.
        FreeRouteNodeIfUnused(*node, ctx);
    }
    return TNQ_OK;
}

// ---- Request nodes ----

Result TNQ_SLSPM_AddSlspReqNodeByKey(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    // Request nodes are keyed by the LSP alone, so an LSP is bound to one tunnel at a time, and a
    // second request for it rebinds the node instead of adding another.
    if (TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx)) {
        // The stored record is keyed by the tunnel too, so a binding that moves takes its old record away, and
        // the old tunnel's slot lets go of the LSP that it was given for the binding.
        if (node->TnlNameId != tnlNameId) {
            TNQ_COR_KOT_DeleteSlspReq(*node, ctx);
            TNQ_ReleaseBiSlspFromPrimarySlot(node->TnlNameId, lspNameId, ctx);
        }
        // The new tunnel is written only after the clean-up above, which still needs the old one.
        // When LSP 7 moves from tunnel 3 to tunnel 4, the stored record and the slot of tunnel 3
        // are dropped first, and then the node names tunnel 4.
        node->TnlNameId = tnlNameId;
        return TNQ_OK;
    }
    Owned<TNQ_SLSPM_REQ_NODE_S> node(TNQ_New<TNQ_SLSPM_REQ_NODE_S>(MemClass::SlspmNode, ctx));
    if (!node) {
        TNQ_ERROR(ctx, "[SLSPM] Failed alloc slsp request node(lspNameId = %u, tnlNameId = %u)", lspNameId, tnlNameId);
        return TNQ_ERR_FAILED;
    }
    node->LspNameId = lspNameId;
    node->TnlNameId = tnlNameId;
    node->smoothNum = ctx.peers.tem.uiSmoothNum;
    if (ctx.slspm.reqNodes.Insert(*node)) node.release();
    return TNQ_OK;
}

Result TNQ_SLSPM_DelSlspReqNodeByLspNameId(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    if (!node) {
        TNQ_INFO(ctx, "Can't find BiSlspReqNode By (LspNameId: 0x%x),(uiTnlNameId: 0x%x)", lspNameId, tnlNameId);
        return TNQ_OK;
    }
    // The LSP has been bound to another tunnel since, so a removal that names the former tunnel
    // must not take away the present binding.
    if (node->TnlNameId != tnlNameId) {
        TNQ_INFO(ctx, "Find BiSlspReqNode By (LspNameId: 0x%x),(uiTnlNameId: 0x%x),but uiTnlNameId(0x%x) is different!",
                 lspNameId, tnlNameId, node->TnlNameId);
        return TNQ_OK;
    }
    // The standby's message and the stored record's removal are both made from the node, so they
    // come before it is erased and freed.
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbBiSlspReqNode(*node, TNQ_RB_DEL_BISLSP_REQ, ctx);
    TNQ_COR_KOT_DeleteSlspReq(*node, ctx);
    TNQ_ReleaseBiSlspFromPrimarySlot(tnlNameId, lspNameId, ctx);
    TNQ_INFO(ctx, "SLSPM Del BiSlspReqNode By Key(LspNameId: 0x%x),(uiTnlNameId: 0x%x)", lspNameId, tnlNameId);
    ctx.slspm.reqNodes.Erase(*node);
    TNQ_Delete(node);
    return TNQ_OK;
}

// ---- Reports ----

namespace {

// The entry and the tunnel that a decision is about, or none when either is missing.
std::pair<const TNQ_SLSPM_BISTATICLSP_S*, const TNQ_TUNNEL_CB_S*> EntryAndTunnel(uint32_t tnlNameId, uint32_t lspNameId,
                                                                                 TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) {
        TNQ_INFO(ctx, "Can not find BiSlspEntry, no need process.[LspNameId:%u]", lspNameId);
        return {};
    }
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(tnlNameId, ctx);
    if (!tunnel) {
        TNQ_INFO(ctx, "Can not find TnnlCb, no need process.[uiTnlNameId:%u]", tnlNameId);
        return {};
    }
    // Either both pointers are returned or neither, so callers need to test only the tunnel before
    // they use the entry.
    return {entry, tunnel};
}

}  // namespace

// The answer depends only on whether the entry and the tunnel both exist. The old state goes into
// the log and does not affect the result.
bool TNQ_SLSPM_IsNeedSendTemReport(uint32_t tnlNameId, uint32_t lspNameId, uint8_t oldState, TNQ_LOCAL_S& ctx) {
    const auto [entry, tunnel] = EntryAndTunnel(tnlNameId, lspNameId, ctx);
    if (!tunnel) return false;
    // A tunnel's primary static LSP is reported even when its state did not change: the walk reports it only on
    // a change, so a report that was lost, or that could not be sent while the binding was not yet back after a
    // switchover or a soft reset, would never be given again and TEM would keep a wrong state for good.
    TNQ_INFO(ctx, "Slsp need send report to TEM.[uiPriSLspNameId:%u,uiLspNameId:%u,ucLspState:%u,ucBisLspOldState:%u]",
             tunnel->PriSLspNameId, lspNameId, entry->ucLspState, oldState);
    return true;
}

// True only when the tunnel has asked for an OAM session and the LSP is not bound to this tunnel
// by a request node.
bool TNQ_SLSPM_IsNeedSendTtsiToTpoam(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = EntryAndTunnel(tnlNameId, lspNameId, ctx).second;
    if (!tunnel) return false;
    if ((tunnel->OamInfo.OamReqMode & TNQ_OAM_REQ_SESSION) == 0) {
        TNQ_INFO(ctx, "Can not find oam cfg, no need process.[ucOamReqMode:%u]", tunnel->OamInfo.OamReqMode);
        return false;
    }
    const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    // A request node that binds the LSP to some other tunnel does not count, so both the presence
    // of the node and its tunnel are compared.
    if (node && node->TnlNameId == tnlNameId) {
        TNQ_INFO(ctx, "ReqNode exist, no need process.[uiTnlNameId:%u,uiLspNameId:%u]", tnlNameId, lspNameId);
        return false;
    }
    return true;
}

// ---- Records for LSP control ----

void TNQ_SLSPM_FillCommonBisLspXcBwInfo(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_UNISTATICLSP_S& direction,
                                        TNQ_LOCAL_S&) {
    TNQ_LSP_BW_INFO_S& bw = request.stBwInfo;
    bw.ucResvStyle = ResvStyle::FixedFilter;
    // On the RSVP-TE scale 0 is the strongest priority and 7 the weakest. With setup 7 and holding
    // 0, the LSP asks for bandwidth as the weakest contender and holds what it has got as the
    // strongest.
    bw.ucLspSetupPriority = kSetupPriority;
    bw.ucLspHoldingPriority = 0;
    bw.ucBwBitmap = direction.BwBitmap;
    for (size_t classType = 0; classType < TNQ_SLSP_CLASS_TYPES; ++classType) {
        bw.auiBwStart[classType] = direction.Bandwidth[classType];
    }
    // Zero masks put no link colour constraint on the LSP.
    bw.uiExcludeAny = bw.uiIncludeAny = bw.uiIncludeAll = 0;
    bw.uiPir = direction.Pir;
    bw.uiCbs = direction.Cbs;
    bw.uiPbs = direction.Pbs;
    // The flag is added to those already there, so the caller must have given uiPresentFlags its
    // first value before this call.
    request.uiPresentFlags |= TNQ_TLV_FLAG_BW_INFO;
}

void TNQ_SLSPM_FillRingInfoForBisLspXc(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_UNISTATICLSP_S& direction,
                                       TNQ_LOCAL_S& ctx) {
    // The sentinel is written first, because a zeroed record would otherwise offer backup label 0
    // as a real label when there is no ring.
    request.ring.BackupLabel = TNQ_SLSP_UNSET;
    if (TNQ_SLSPM_HasRing(direction.EnterRingId, ctx)) {
        request.ring.EnterRingId = direction.EnterRingId;
        request.ring.EnterSinkNodeId = direction.EnterSinkNodeId;
        request.ring.EnterRingDirect = direction.EnterRingDirect;
        request.ring.BackupLabel = direction.BackupLabel;
        request.ring.RingBwCt0 = direction.RingBwCt0;
    }
    // The flag is raised with or without a ring, so a direction outside a ring also sends ring
    // information, with the backup label unset.
    request.uiPresentFlags |= TNQ_TLV_FLAG_RING_INFO;
}

// Expects a zeroed request, as several fields are written only under a condition, such as the
// tunnel bandwidth, the ring fields and the two segments. A record used a second time would carry
// over values of the earlier direction.
void TNQ_SLSPM_FillCommonBisLspXc(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_BISTATICLSP_S& entry,
                                  SlspDirection direction, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    request.ucMsgType = MSG_TNQI_CONNECT_LSP_XC;
    // A plain assignment, which has to stay ahead of the bandwidth, ring and segment steps: these
    // add their own flags, and an assignment after them would lose those.
    request.uiPresentFlags = TNQ_TLV_FLAG_LSP_KEY;
    request.usLspKind = kBiSlspLspKind;
    request.stLspKey = MakeBiStaticLspKey(entry.LspNameId, direction);
    TNQ_SLSPM_FillCommonBisLspXcBwInfo(request, side, ctx);

    TNQ_SLSPM_FillRingInfoForBisLspXc(request, side, ctx);
    if (side.OutIfIsTunnel == 1) request.TnlBwCt0 = side.TnlBwCt0;
    request.bypassFlag = side.bypassFlag;
    TNQ_INFO(ctx, "Fill bi-slsp common xc info, bypassFlag = %u.", request.bypassFlag);

    const SegmentsOfDirection segments = SegmentsOf(entry.LsrRole, direction);
    // With an unknown role the record keeps its key, bandwidth and ring information but gets no
    // role and no segment.
    if (segments.role == NodeRole::None) return;
    request.ucLsrRole = segments.role;
    if (segments.out) {
        request.out.ucOutDirection = SegDirection::Forward;
        request.out.uiOutIfIndex = side.OutIfIndex;
        request.out.uiMtu = side.Mtu;
        request.out.uiOutLabel = side.OutLabel;
        request.out.stNextHop = side.NextHopIpAddr;
        request.out.CfgOutSegId = side.uiCfgOutSegId;
        request.out.FirmDuctEnable = entry.ucFirmDuctEnable;
        request.uiPresentFlags |= TNQ_TLV_FLAG_OUT_SEG;
    }
    if (segments.in) {
        request.in.ucInDirection = SegDirection::Forward;
        // The in-interface comes from the opposite direction. On a transit whose forward leaves by
        // 12 and whose backward leaves by 9, the forward record has out 12 and in 9, and the
        // backward record has out 9 and in 12. The label is still the direction's own.
        request.in.uiInIfIndex = entry.Side(Other(direction)).OutIfIndex;
        request.in.stPrevHopAddr = 0;
        request.in.uiInLabel = side.InLabel;
        request.in.FirmDuctEnable = entry.ucFirmDuctEnable;
        request.uiPresentFlags |= TNQ_TLV_FLAG_IN_SEG;
    }
}

// Names the segments by the values the entry holds at the time of the call, so an entry that is
// changed before the release gives the new segments and not the old ones.
void TNQ_SLSPM_FillReleaseBiSlspXc(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_BISTATICLSP_S& entry,
                                   SlspDirection direction, TNQ_LOCAL_S&) {
    // Clearing the record first lets the segment flags below be added one by one, and a segment
    // the direction does not have stays zero.
    release = {};
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry.Side(direction);
    release.ucMsgType = MSG_TNQI_RELEASE_LSP_XC;
    release.usLspKind = kBiSlspLspKind;
    release.ucLsrRole = entry.LsrRole;
    release.stLspKey = MakeBiStaticLspKey(entry.LspNameId, direction);
    const SegmentsOfDirection segments = SegmentsOf(entry.LsrRole, direction);
    if (segments.out) {
        release.ucReleaseFlag |= TNQ_REL_FLAG_OUT_SEG;
        release.stRelOutSeg.uiOutIfIndex = side.OutIfIndex;
        release.stRelOutSeg.uiMtu = side.Mtu;
        release.stRelOutSeg.uiOutLabel = side.OutLabel;
        release.stRelOutSeg.stNextHop = side.NextHopIpAddr;
        release.stRelOutSeg.ucOutDirection = SegDirection::Forward;
    }
    if (segments.in) {
        release.ucReleaseFlag |= TNQ_REL_FLAG_IN_SEG;
        release.stRelInSeg.uiInIfIndex = entry.Side(Other(direction)).OutIfIndex;
        release.stRelInSeg.stPrevHopAddr = 0;
        release.stRelInSeg.uiInLabel = side.InLabel;
        release.stRelInSeg.ucInDirection = SegDirection::Forward;
    }
}

// ---- The standby's refresh ----

uint32_t TNQ_SLSPM_RefreshUniSLspState(const TNQ_SLSPM_BISTATICLSP_S& backup, SlspDirection direction,
                                       TNQ_SLSPM_UNISTATICLSP_S& stored, TNQ_LOCAL_S& ctx) {
    if (direction != SlspDirection::Forward && direction != SlspDirection::Backward) {
        TNQ_ERROR(ctx, "tnq process refresh uni-slsp-state have error direct value.");
        return 0;
    }
    const TNQ_SLSPM_UNISTATICLSP_S& from = backup.Side(direction);
    const StaticLspId key{backup.LspNameId, direction};
    // Counts the fields that differed and were taken over, at most four for a direction. If only
    // the state and the MTU differ the result is 2, and 0 means that the direction already matched
    // or kept its configured values.
    uint32_t changes = 0;
    // The backup carries the entry's state for both directions.
    if (stored.ucLspState != backup.ucLspState) {
        TNQ_INFO(ctx, "UniStaticLsp state change to %s", backup.ucLspState == 1 ? "up" : "down");
        stored.ucLspState = backup.ucLspState;
        ++changes;
    }
    if (stored.Mtu != from.Mtu) {
        stored.Mtu = from.Mtu;
        ++changes;
    }
    // The configuration reaches this board on its own, and may come before a backup that the master packed from
    // the LSP as it was: an out-interface or a next hop that the configuration gives stays the configuration's.
    if (stored.OutIfCfgFlg != 1 && stored.OutIfIndex != from.OutIfIndex) {
        // The node has to leave the sub-tree of the old interface while the old index is still
        // stored, and join the new one after the index is replaced. If 12 becomes 15, the removal
        // runs with 12 and the addition with 15; overwriting first would leave the node filed
        // under 12.
        TNQ_SLSPM_DelUniSlspNodeFromIfTree(key, stored.OutIfIndex, ctx);
        stored.OutIfIndex = from.OutIfIndex;
        TNQ_SLSPM_AddUniSlspNode2IfTree(key, stored.OutIfIndex, ctx);
        ++changes;
    }
    // Only a configured next hop waits for its route, so one that comes from the backup joins no route's sub-tree.
    if (stored.NHopCfgFlg != 1 && stored.NextHopIpAddr != from.NextHopIpAddr) {
        // The removal needs the old address, so it runs before the address is overwritten.
        TNQ_SLSPM_RemoveUniSlspNodeFromRtTree(stored.NextHopIpAddr, key, ctx);
        stored.NextHopIpAddr = from.NextHopIpAddr;
        ++changes;
    }
    return changes;
}

// Brings the standby's entry in line with a backup and returns how many fields changed. An entry
// that goes from down to up with nothing else different gives 3: one for the entry and one for
// each direction.
uint32_t TNQ_SLSPM_HaRefreshBiSLspState(const TNQ_SLSPM_BISTATICLSP_S& backup, TNQ_SLSPM_BISTATICLSP_S& stored,
                                        TNQ_LOCAL_S& ctx) {
    uint32_t changes = 0;
    // Only 0 and 1 are taken as a state for the entry; with any other value the entry keeps the
    // state it has.
    if (stored.ucLspState != backup.ucLspState && backup.ucLspState <= 1) {
        TNQ_INFO(ctx, backup.ucLspState == 1 ? "BiStaticLsp state change to up" : "BiStaticLsp state change to down");
        stored.ucLspState = backup.ucLspState;
        ++changes;
    }
    // The shutdown state and the up time are copied without being counted, as are the loopback and
    // alarm flags below, so a result of 0 does not mean that the entry is unchanged.
    stored.bShutdownState = backup.bShutdownState;
    stored.upTime = backup.upTime;
    changes += TNQ_SLSPM_RefreshUniSLspState(backup, SlspDirection::Forward, stored.forward, ctx);
    changes += TNQ_SLSPM_RefreshUniSLspState(backup, SlspDirection::Backward, stored.backward, ctx);
    stored.ucLoopbackFlag = backup.ucLoopbackFlag;
    TNQ_INFO(ctx, "Loopback falg is set to %u", stored.ucLoopbackFlag);
    // The flags are kept as well as mirrored, so that a promoted board knows which alarms it holds.
    stored.ResAlarmFlag = backup.ResAlarmFlag;
    TNQ_SlaveProBiSlspResAlarm(backup, ctx);
    return changes;
}
