// Finding an LSP. A tunnel's slots hold XC indexes, so every way through a tunnel ends in the XC-index
// tree, where an empty slot (0) finds nothing.
#include "store/lsp_lookup.h"

#include "liveness/bfd.h"
#include "slspm/static_lsp.h"
#include "store/ring.h"
#include "store/srte.h"
#include "store/srtp.h"
#include "store/tunnel.h"
#include "store/tunnel_group.h"
#include "tnlc/group.h"
#include "tnq/log.h"

namespace {

// An ingress is the sender of its own LSPs. The key's type is None for a tunnel of no known type.
TNQ_LSP_KEY_S KeyOfIngressLsp(const TNQ_TUNNEL_KEY_S& tunnel, uint16_t lspId) {
    const auto ipv4Key = [&](LspKeyType type) {
        const Ipv4Addr ingress = tunnel.ipv4.extTunnelId;
        return MakeLspKey(type, tunnel.tunnelId, lspId, {tunnel.ipv4.egress, ingress, ingress, 0});
    };
    switch (tunnel.type) {
        case TunnelKeyType::P2p: return ipv4Key(LspKeyType::P2p);
        case TunnelKeyType::P2mp: return ipv4Key(LspKeyType::P2mp);
        case TunnelKeyType::Gmpls: return ipv4Key(LspKeyType::Gmpls);
        case TunnelKeyType::Ipv6: return MakeIpv6LspKey(LspKeyType::Ipv6, tunnel.tunnelId, lspId, tunnel.ipv6);
        case TunnelKeyType::Srh: return MakeIpv6LspKey(LspKeyType::Srh, tunnel.tunnelId, lspId, tunnel.ipv6);
        default: return {};
    }
}

// Two steps: from the LSP's key to its association node, and from the node's FTunnelId to the
// tunnel. Null means that either step missed, and the callers do not tell the two apart.
TNQ_TUNNEL_CB_S* ForwardTunnelOf(const TNQ_LSP_CB_S& reverseLsp, TNQ_LOCAL_S& ctx) {
    const TNQ_REVERSE_ASSOC_NODE_S* node = ctx.lsps.reverseAssociations.Find(reverseLsp.key);
    return node ? TNQ_GetTunnelCBByFtid(node->FTunnelId, ctx) : nullptr;
}

const TNQ_FRR_OUT_SEG_S* FirstFrrOf(const TNQ_LSP_CB_S& lsp) {
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.frr) return outSeg.frr;
    }
    return nullptr;
}

// Knows four slots only. Working and standby are not slots but are worked out from them, so a
// caller has to resolve those roles first; here they give null.
TNQ_LSP_CB_S* LspInSlot(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx) {
    switch (role) {
        case IF_TNQI_LSP_ROLE_PRIMARY: return TNQ_GetLspCbByXcIndex(tunnel.PriLspXcIndex, ctx);
        case IF_TNQI_LSP_ROLE_SECONDARY: return TNQ_GetLspCbByXcIndex(tunnel.SecLspXcIndex, ctx);
        case IF_TNQI_LSP_ROLE_PRIMARY_MBB: return TNQ_GetLspCbByXcIndex(tunnel.PriMbbLspXcIndex, ctx);
        case IF_TNQI_LSP_ROLE_SECONDARY_MBB: return TNQ_GetLspCbByXcIndex(tunnel.SecMbbLspXcIndex, ctx);
        default: return nullptr;
    }
}

// Can be null only for a tunnel in a group; a tunnel outside one stands for itself. Callers have
// to test the result before reading a slot from it.
const TNQ_TUNNEL_CB_S* CarrierOf(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return tunnel.TnlGrpIndex != 0 ? TNQ_FindWorkingTunnel(tunnel.TnlGrpIndex, ctx) : &tunnel;
}

TNQ_LSP_CB_S* WorkingLspOf(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "IF_TNQI_LSP_ROLE_WORKING");
    const TNQ_TUNNEL_CB_S* working = CarrierOf(tunnel, ctx);
    // No working tunnel, an empty slot and an index without an LSP all end in the same error and
    // null.
    TNQ_LSP_CB_S* lsp = working ? TNQ_GetLspCbByXcIndex(working->WorkingLspXcIndex, ctx) : nullptr;
    if (!lsp) TNQ_ERROR(ctx, "get lspcb is null by working lsp cx index.");
    return lsp;
}

TNQ_LSP_CB_S* StandbyLspOf(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "IF_TNQI_LSP_ROLE_STANDBY");
    TNQ_LSP_CB_S* lsp = TNQ_GetStandbyLspCb(tunnel, ctx);
    if (!lsp) TNQ_ERROR(ctx, "get lspcb is null.");
    return lsp;
}

}  // namespace

TNQ_LSP_CB_S* TNQ_GetLspCbByXcIndex(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "GetLspCbByXcIndex [XcIndex = 0x%x]", xcIndex);
    return xcIndex != 0 ? ctx.lsps.byXcIndex.Find(xcIndex) : nullptr;
}

TNQ_LSP_CB_S* TNQ_GetLspCbByLspIdOrLspKey(const TNQ_TUNNEL_KEY_S& tunnelKey, uint16_t lspId,
                                          const TNQ_LSP_KEY_S* lspKey, TNQ_LOCAL_S& ctx) {
    // A given key decides alone: tunnelKey and lspId are then not looked at, and a miss is not
    // tried again with them.
    if (lspKey) return TNQ_GetLspCbByKey(*lspKey, ctx);
    const TNQ_LSP_KEY_S key = KeyOfIngressLsp(tunnelKey, lspId);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "The lsp key is: KeyType=%u, P2pTnnID=%u, P2pExtID=0x%x, P2pLspID=%u.",
              Raw(key.type), key.tunnelId, key.Ipv4().extTunnelId, key.lspId);
    // A tunnel type that has no LSP key stops here, before TreeFor would have to pick a tree for
    // it.
    return key.type != LspKeyType::None ? TNQ_GetLspCbByKey(key, ctx) : nullptr;
}

TNQ_LSP_CB_S* TNQ_GetBiSlspRvsLspCb(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    if (key.type != LspKeyType::BiStatic) return nullptr;
    // The partner has the same name ID and the opposite direction: forward of name 7 finds
    // backward of name 7. Null means that the partner is not in the tree, which the release uses
    // to tell whether the shared forwarding entry is still to be deleted.
    const SlspDirection other =
        key.slsp.direction == SlspDirection::Forward ? SlspDirection::Backward : SlspDirection::Forward;
    return ctx.lsps.byKey.Find(MakeBiStaticLspKey(key.slsp.LspNameId, other));
}

uint32_t TNQ_FindXcIndexByLspKey(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // A bidirectional pair has each other's index stored by PairWithReverse. Any other LSP goes
    // through its association to the forward tunnel's working LSP, whose slot may itself be 0.
    if (lsp.key.type == LspKeyType::BiStatic) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Fill bidirection reverse xcindex.");
        return lsp.RvsXcIndex;
    }
    const TNQ_TUNNEL_CB_S* tunnel = ForwardTunnelOf(lsp, ctx);
    if (!tunnel) return 0;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Find xcindex by reverse association lsp.");
    return tunnel->WorkingLspXcIndex;
}

TNQ_TUNNEL_CB_S* TNQ_GetFTunnelIdByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The association takes precedence. The LSP's own key is tried only when that gives no tunnel,
    // which includes a node whose tunnel cannot be found.
    if (TNQ_TUNNEL_CB_S* tunnel = ForwardTunnelOf(lsp, ctx)) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Find Tunnelcb by reverse lsp key.");
        return tunnel;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Find Tunnelcb by lsp cb");
    return TNQ_FindTnnlCbByLspKey(lsp.key, ctx);
}

TNQ_TUNNEL_CB_S* TNQ_FindStaticTnnlCbByLspNameId(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    // The binding turns the LSP's name ID into the tunnel's name ID; an LSP that is bound to no
    // tunnel gives null.
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    return binding ? TNQ_GetTunnelCBByStid(binding->TnlNameId, ctx) : nullptr;
}

TNQ_OUT_SEGMENT_CB_S* TNQ_GetBypassTnlOutSegCbByFtid(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    if (!tunnel) {
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Fesi, TNQ_NO_MSG_TYPE,
                       "Do not find the tunnel cb, [uiFtId = 0x%x]", ftId);
        return nullptr;
    }
    // The primary slot is read, whichever LSP the tunnel is working on at the moment.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel->PriLspXcIndex, ctx);
    if (!lsp) {
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Fesi, TNQ_NO_MSG_TYPE, "Do not find the primary lsp cb");
        return nullptr;
    }
    TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.First();
    if (!outSeg) {
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Fesi, TNQ_NO_MSG_TYPE, "Do not find the out segment cb");
    }
    return outSeg;
}

// Follows a chain: the primary LSP, its first out-segment with FRR, the bypass tunnel named there,
// and that tunnel's primary LSP. No FRR, or FRR already switched, is an ordinary answer and only
// traced; a link that leads nowhere is logged as an error.
TNQ_LSP_CB_S* TNQ_GetBypassTnlLspCb(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const uint32_t ftId = tunnel.FTunnelId;
    const uint32_t xcIndex = tunnel.PriLspXcIndex;
    const TNQ_LSP_CB_S* primary = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    if (!primary) {
        TNQ_ERROR(ctx, "Do not find working lsp cb [Ftid = 0x%x] [LspXcIndex = %u]", ftId, xcIndex);
        return nullptr;
    }
    const TNQ_FRR_OUT_SEG_S* frr = FirstFrrOf(*primary);
    if (!frr) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Return No Frr protection [Ftid = 0x%x] [LspXcIndex = %u]", ftId, xcIndex);
        return nullptr;
    }
    // Once switched, the traffic is already on the bypass, so it is no longer something to fall
    // back on.
    if (frr->FrrSwitched) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Return Frr inuse [Ftid = 0x%x] [LspXcIndex = %u]", ftId, xcIndex);
        return nullptr;
    }
    const TNQ_OUT_SEGMENT_CB_S* bypass = TNQ_GetBypassTnlOutSegCbByFtid(frr->ByPassTnnlFtId, ctx);
    if (!bypass) {
        TNQ_ERROR(ctx, "Return Frr bing, can not find lspcb [Ftid = 0x%x]", frr->ByPassTnnlFtId);
        return nullptr;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Return Frr bing [Ftid = 0x%x] [LspXcIndex = %u]", frr->ByPassTnnlFtId,
              bypass->lsp->LspXcIndex);
    return bypass->lsp;
}

TNQ_LSP_CB_S* TNQ_GetStandbyLspCb(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const uint32_t ftId = tunnel.FTunnelId;
    // In a group the standby is another tunnel, and its primary LSP is the answer. This tunnel's
    // own secondary and bypass are not considered, even if the group has no such tunnel.
    if (tunnel.TnlGrpIndex != 0) {
        const TNQ_TUNNEL_CB_S* other = TNQ_FindNotWorkingTunnelInTnlGrp(tunnel.TnlGrpIndex, ctx);
        if (other) return TNQ_GetLspCbByXcIndex(other->PriLspXcIndex, ctx);
        TNQ_ERROR(ctx, "Do not find working tunnel cb in tunnel group [Ftid = 0x%x]", ftId);
        return nullptr;
    }
    // The bypass stands in only for a tunnel without a secondary LSP. Once the secondary slot is
    // filled, a null further down does not lead back to it.
    if (tunnel.SecLspXcIndex == 0) return TNQ_GetBypassTnlLspCb(tunnel, ctx);

    // Has to come before the comparisons: with an empty primary slot, 0 would equal 0 and the
    // secondary would be called standby although nothing is working.
    if (tunnel.WorkingLspXcIndex == 0) return nullptr;
    // The answer is whichever of the two slots is not working. With primary 5 and secondary 9,
    // working 5 gives 9 and working 9 gives 5; working 7 matches neither and gives null.
    if (tunnel.WorkingLspXcIndex == tunnel.PriLspXcIndex) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Return SecLsp [Ftid = 0x%x] [LspXcIndex = %u]", ftId, tunnel.SecLspXcIndex);
        return TNQ_GetLspCbByXcIndex(tunnel.SecLspXcIndex, ctx);
    }
    if (tunnel.WorkingLspXcIndex == tunnel.SecLspXcIndex) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Return PriLsp [Ftid = 0x%x] [LspXcIndex = %u]", ftId, tunnel.PriLspXcIndex);
        return TNQ_GetLspCbByXcIndex(tunnel.PriLspXcIndex, ctx);
    }
    return nullptr;
}

TNQ_LSP_CB_S* TNQ_FindLspInLocalTree(const TNQ_SUBS_LSP_KEY_S& key, uint32_t userKeyMode, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "key type is %u", Raw(key.usLspKeyType));
    // usLspKeyType says which member of unLspKey holds the key, so each case reads only the member
    // of its own type. userKeyMode matters to user keys alone.
    const auto& body = key.unLspKey;
    switch (key.usLspKeyType) {
        case SubscriptionLspKeyType::P2p:
        case SubscriptionLspKeyType::P2mp:
        case SubscriptionLspKeyType::SrTe:
        case SubscriptionLspKeyType::Srh:
        // These five types carry an ordinary LSP key, and the tree is picked from that key, not
        // from usLspKeyType.
        case SubscriptionLspKeyType::Ipv6: return TNQ_GetLspCbByKey(body.lsp, ctx);
        case SubscriptionLspKeyType::Ipv4User:
        case SubscriptionLspKeyType::User: return TNQ_FindLspBaseUserKey(body.user, userKeyMode, ctx);
        case SubscriptionLspKeyType::Forward: return TNQ_FindLspBaseFtid(body.fwd, ctx);
        case SubscriptionLspKeyType::XcIndex:
            TNQ_DEBUG(ctx, DebugLevel::Lsp, "uiLspXcIndex is %u", body.xc.uiLspXcIndex);
            return TNQ_FindLspBaseSubXcIndex(body.xc.uiLspXcIndex, ctx);
        case SubscriptionLspKeyType::Ring: return TNQ_FindRingLspCbBySubsRingKey(body.ring, ctx);
        case SubscriptionLspKeyType::RemoteLabel: return TNQ_GetReverseLspBySubRemoteLabel(body.remoteLabel, ctx);
        default: return TNQ_FindLspInLocalTreeDef(key, ctx);
    }
}

TNQ_LSP_CB_S* TNQ_FindLspBaseUserKey(const UserLspKey& key, uint32_t userKeyMode, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "uiTunnelNameId is %u", key.uiTunnelNameId);
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(key.uiTunnelNameId, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Do not find the tunnel cb base on [Stid = 0x%x]", key.uiTunnelNameId);
        return nullptr;
    }
    // A user key is not expected to ask for the standby. After the report the request goes on to
    // LspInSlot, which has no such slot and gives null; TNQ_FindLspBaseFtid does answer that role.
    if (key.ucPrimaryFlag == IF_TNQI_LSP_ROLE_STANDBY) TNQ_REPORT_FAULT();
    // Slot roles are read from the named tunnel itself, even in a group. Only the working role
    // moves on to the group's working tunnel.
    if (key.ucPrimaryFlag != IF_TNQI_LSP_ROLE_WORKING) return LspInSlot(*tunnel, key.ucPrimaryFlag, ctx);

    const TNQ_TUNNEL_CB_S* working = CarrierOf(*tunnel, ctx);
    if (!working) {
        TNQ_ERROR(ctx, "Do not find working tunnel cb in tunnel group [Stid = 0x%x]", key.uiTunnelNameId);
        return nullptr;
    }
    if (userKeyMode == TNQ_WORKING_LSP_BY_BFD) return TNQ_FindWorkLspWithBfdState(*working, ctx);
    return TNQ_GetLspCbByXcIndex(working->WorkingLspXcIndex, ctx);
}

TNQ_LSP_CB_S* TNQ_FindLspBaseFtid(const FwdLspKey& key, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetValidTunnelCbByFWDFtid(key.uiFTunnelId, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Can not find tunnel_cb base [Ftid = 0x%x]", key.uiFTunnelId);
        return nullptr;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "ucPrimaryFlag=%u", key.ucPrimaryFlag);
    switch (key.ucPrimaryFlag) {
        case IF_TNQI_LSP_ROLE_WORKING: return WorkingLspOf(*tunnel, ctx);
        case IF_TNQI_LSP_ROLE_STANDBY: return StandbyLspOf(*tunnel, ctx);
        default: return LspInSlot(*tunnel, key.ucPrimaryFlag, ctx);
    }
}

TNQ_LSP_CB_S* TNQ_FindLspBaseSubXcIndex(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    // Suppose LSP 12 has backup label index 40. Asked for 12, this line finds it; asked for 40, it
    // misses, and the node for 40 leads back to 12.
    if (TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex)) return lsp;
    const TNQ_BACKUP_LABEL_NODE_S* node = ctx.lsps.backupLabels.Find(xcIndex);
    // The node holds an index rather than a pointer, so if its LSP has left the tree the result is
    // null and not a dangling block.
    TNQ_LSP_CB_S* owner = node ? ctx.lsps.byXcIndex.Find(node->LspXcIndex) : nullptr;
    if (owner) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Find Lspcb by backup label XcIndex ok,[XcIndex:%u,XcIndex:%u,XcIndex:%u]",
                  xcIndex, node->BackupLabelLspXcIndex, owner->LspXcIndex);
    }
    return owner;
}

TNQ_LSP_CB_S* TNQ_FindLspInLocalTreeDef(const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The switch in TNQ_FindLspInLocalTree has dealt with the other known types, so whatever is
    // not a binding SID here is recorded as an unknown type.
    if (key.usLspKeyType == SubscriptionLspKeyType::BindingSid)
        return TNQ_GetLspCbByBindingSid(key.unLspKey.bindingSid, ctx);
    TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "Unknow subs lsp key type(%d)", Raw(key.usLspKeyType));
    return nullptr;
}
