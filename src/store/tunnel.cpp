// A tunnel control block from its creation on the master to its deletion, and the lookups.
//
// An FtId is usually fresh from the pool, but the tunnel manager may name one, even one that a tunnel
// already has. The newer tunnel is then the one that is found by it. The FtId goes back to its pool only
// if it was taken from there, and only with the last tunnel that has it.
#include "store/tunnel.h"

#include "display/tunnel_log.h"
#include "frame/health.h"
#include "frame/key_text.h"
#include "frame/timers.h"
#include "lspc/srte.h"
#include "selfping/self_ping.h"
#include "store/counters.h"
#include "store/ftid.h"
#include "store/index_pool.h"
#include "store/oam.h"
#include "store/slot_indexes.h"
#include "store/static_lsp.h"
#include "store/tunnel_subscription.h"
#include "tnlc/group.h"
#include "tnlc/metric.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Creates, links, finds and deletes tunnel control blocks. Creation obtains an FtId, fills the
// block from the request, links it into the trees of ctx.tunnels, and only then counts it and
// makes what depends on it. A failed linking is undone by the same TNQ_RemoveTunnelCbFromTree that
// deletion uses. Deletion first runs the steps that still need the lookups, then unlinks the
// block, returns its indexes and frees its parts. When two tunnels have one FtId, the older moves
// from byFtId to a tree of displaced tunnels, and its displaced flag tells removal where to find
// it.
void ForgetTunnel(TNQ_SUBSCRIBE_TNNL_CB_S* subscription, const TNQ_TUNNEL_CB_S& tunnel) {
    // The subscription is found by number, and may already point to a newer tunnel with the same
    // one. That pointer has to stay.
    if (subscription && subscription->tunnel == &tunnel) subscription->tunnel = nullptr;
}

struct FtIdGrant {
    uint32_t ftId;
    // Becomes the tunnel's ownsFtId, and so decides whether deletion gives the number back.
    bool fromPool;
};

std::optional<FtIdGrant> ObtainFtId(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (IsGiven(request.uiFtid)) {
        TNQ_INFO(ctx, "Can not alloc FTID in AP.");
        // It is used whatever the pool says: it may be taken already, or lie outside every pool.
        const ZOBAN_POOL_ID pool = TNQ_GetPoolID(request.uiFtid, IndexType::FtId, ctx);
        // If 500 is requested and free, the pool reserves it and the tunnel owns it. If 500 is
        // already taken, the tunnel uses it just the same, but fromPool is false and its deletion
        // leaves the pool alone. So a given number cannot make this function fail.
        return FtIdGrant{request.uiFtid, ZOBAN_SpecifyAllocOneResID(pool, request.uiFtid) == ZOBAN_RES_RESERVED};
    }

    // Only this path, where the pool picks the number, can end without a grant.
    uint32_t ftId = TNQ_INVALID_INDEX;
    if (IndexResult result = TNQ_AllocFtId(ftId, IndexMode::Fresh, ctx); result != TNQ_INDEX_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex, "Allocate FTID failed, [RetCode = 0x%x]", result);
        TNQ_StoreFtIdHealthError(request.stTunnelKey, ctx);
        return std::nullopt;
    }
    TNQ_INFO(ctx, "Allocate FTID success, ftid=%u", ftId);
    return FtIdGrant{ftId, true};
}

void LinkByFtId(TNQ_TUNNEL_CB_S& tunnel, uint32_t requestedFtId, TNQ_LOCAL_S& ctx) {
    // Null means that the tunnel went in. Otherwise this is the tunnel that already has the
    // number, and nothing has been inserted yet.
    TNQ_TUNNEL_CB_S* older = ctx.tunnels.byFtId.InsertOrFind(tunnel);
    if (!older) return;

    const TNQ_TUNNEL_KEY_S& newKey = tunnel.TunnelKey;
    const TNQ_TUNNEL_KEY_S& oldKey = older->TunnelKey;
    TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState,
                   "Insert tunnel cb fail, NewTnlCb Ftid:%u, keyType:%u, egressId:0x%x, tunnelId:%u, ingressId:0x%x; "
                   "OldTnlCb:keyType:%u, egressId:0x%x, tunnelId:%u, ingressId:0x%x",
                   requestedFtId, Raw(newKey.type), newKey.Ipv4().egress, newKey.tunnelId, newKey.Ipv4().extTunnelId,
                   Raw(oldKey.type), oldKey.Ipv4().egress, oldKey.tunnelId, oldKey.Ipv4().extTunnelId);
    // The tree takes one tunnel per number, so the older one has to leave before the new one goes
    // in. If A has 500 and B is created with 500, then A ends up among the displaced and a lookup
    // of 500 finds B.
    ctx.tunnels.byFtId.Erase(*older);
    // TNQ_RemoveTunnelCbFromTree relies on this flag; it has to be true exactly while the tunnel
    // is in the displaced tree.
    older->displaced = true;
    ctx.tunnels.displaced.Insert(*older);
    ctx.tunnels.byFtId.Insert(tunnel);
}

// For a tunnel that has left its trees.
void ReturnFtId(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.ownsFtId) TNQ_ReturnFtId(tunnel.FTunnelId, ctx);
}

void TNQ_InitBfdInfoWhenCreateTnlCb(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel) {
    // The flags tell which optional parts the request carries. A part without its flag is not
    // read, and the block keeps its initial values.
    if (request.Has(TNQ_TNNL_FLAG_BFD_INFO)) tunnel.LspBfdPara = request.stBfdInfo;
    // Set with or without BFD parameters in the request.
    tunnel.Bfd4TeLspStatus = FaultState::Down;
    if (request.Has(TNQ_TNNL_FLAG_TUNNEL_BFD_INFO)) {
        tunnel.TnlBfdPara = request.stTunnelBfdInfo;
        tunnel.Bfd4TunnelReqMode = request.ucBfd4TunnelReqMode;
    }
}

void FillFromRequest(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_InitBfdInfoWhenCreateTnlCb(request, tunnel);
    if (request.Has(TNQ_TNNL_FLAG_OAM_INFO)) tunnel.OamInfo = request.stOamInfo;

    const TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_INFO(ctx, "TNQ create tunnelcb from %x,smoothNum is %u", tem.pid, tem.uiSmoothNum);
    tunnel.TnnlSmoothNumber = tem.uiSmoothNum;
    tunnel.TunnelProtState = TNQ_TUNNEL_PROT_STATE_INITIAL;

    // Only stored here. Link inserts the tunnel by this and the other keys, so they must all be
    // filled in before it runs.
    tunnel.StId = request.uiStId;
    tunnel.TnnlType = request.usTunnelType;
    tunnel.TunnelFlag = request.ucTunnelFlag;
    tunnel.TunnelWeight = request.ucTunnelWeight;
    tunnel.uiAttributeFlag = request.uiAttributeFlag;
    tunnel.LspProtectType = request.ucLspProtectType;
    tunnel.WtrTimeValue = request.uiWtrTimeValue;
    tunnel.TnlOamLmTaps = request.ucTnlOamLmTaps;
    tunnel.TnlOutLayerFlag = request.ucTnlOutLayerFlag;
    tunnel.TnlIfIndex = request.uiTnlIfIndex;
    tunnel.AbsoluteMetric = request.metric.uiAbsoluteMetric;
    tunnel.InheritIgpMetricFlag = request.metric.ucInheritIgpFlag;
    tunnel.SelfPingCap = request.selfPing.ucSelfPingCap;
    tunnel.SelfPingDuration = request.selfPing.uiSelfPingDuration;
    tunnel.RemoteLabel = request.uiRemoteLabel;
    tunnel.ReverseLabel = request.uiReverseLabel;
    tunnel.IfitFlag = request.ucIfitFlag;
    TNQ_INFO(ctx, "Tunnel name index(STID) = %d", tunnel.StId);
}

bool BindInterface(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    tunnel.GmplsBindIfIndex = request.uiGmplsBindIfIndex;
    tunnel.GmplsBindIfPhyType = request.ucGmplsBindIfPhyType;
    // Fails only when the insertion is refused. An invalid index is reported, but the tunnel is
    // created without a place in this tree.
    if (TNQ_EXPECT(tunnel.GmplsBindIfIndex != TNQ_INVALID_IFINDEX) && !TNQ_EXPECT(ctx.tunnels.byBindIf.Insert(tunnel)))
        return false;
    TNQ_INFO(ctx, "Gmpls tunnel bind info (Ifindex = 0x%x, PhyType = 0x%x)", tunnel.GmplsBindIfIndex,
             tunnel.GmplsBindIfPhyType);
    return true;
}

// On false, the insertions made so far remain, and the caller has to take them back.
bool Link(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.TnnlType == TNQ_TNNL_TYPE_GMPLS && !BindInterface(request, tunnel, ctx)) return false;
    if (!TNQ_EXPECT(ctx.tunnels.TreeOf(tunnel.TunnelKey).Insert(tunnel))) return false;
    // An StId of 0 means none; several tunnels may have it, so it is not entered.
    if (tunnel.StId != 0 && !TNQ_EXPECT(ctx.tunnels.byStId.Insert(tunnel))) return false;
    if (!TNQ_EXPECT(TNQ_AddTunnelCbToSelfPingTnlTree(tunnel, ctx) == TNQ_OK)) return false;
    // Last, so that a creation that fails has displaced nobody.
    LinkByFtId(tunnel, request.uiFtid, ctx);
    return true;
}

void FreeAlarmMismatch(TNQ_TUNNEL_CB_S& tunnel) {
    if (!tunnel.AlarmMismatch) return;
    TNQ_FreeAlarmMismatchMem(*tunnel.AlarmMismatch);
    // The details inside went first, as they are reached through this block. The pointer is
    // cleared, so a later call does nothing.
    TNQ_Delete(std::exchange(tunnel.AlarmMismatch, nullptr));
}

// Goes from the LSP to its node and from there to the tunnel by StId. Null if either step finds
// nothing.
TNQ_TUNNEL_CB_S* FindStaticTunnel(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSP_NODE_S* node = TNQ_FindSlspNodeByLspKey(key, ctx);
    if (!node) {
        TNQ_INFO(ctx, "Can not find SlspNode, lspNameId is %u,Direct is %u", key.slsp.LspNameId,
                 Raw(key.slsp.direction));
        return nullptr;
    }
    TNQ_INFO(ctx, "find SlspNode info, uiLspNameId is %u,uiTnlNameId is %u", node->uiLspNameId, node->uiTnlNameId);
    return TNQ_GetTunnelCBByStid(node->uiTnlNameId, ctx);
}

}  // namespace

// The common start for master and standby: a block with its key and a few defaults, neither linked
// nor counted. It has no FtId yet; the caller sets that before linking.
TNQ_TUNNEL_CB_S* TNQ_NewTunnelCb(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    auto* tunnel = TNQ_New<TNQ_TUNNEL_CB_S>(MemClass::LspAndTunnel, ctx);
    if (!tunnel) return nullptr;
    tunnel->TunnelKey = key;
    tunnel->LsrRole = NodeRole::Ingress;
    tunnel->TunnelStatus = TunnelState::Down;
    tunnel->OriginalFtid = TNQ_INVALID_INDEX;
    return tunnel;
}

void TNQ_StoreFtIdHealthError(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocFtIdFail, TNQ_FormTavuHealthErrorInfoForAllocFtIDFail(key), ctx);
}

// Null when no FtId can be had, without memory, or when linking fails. What was taken up to that
// point has then been given back.
TNQ_TUNNEL_CB_S* TNQ_CreateTunnelCb(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = request.stTunnelKey;
    TNQ_INFO(ctx, "TNQ_DEBUG TNQ Create TunnelCb Type:%u, Ftid:%u, %s.", Raw(key.type), request.uiFtid,
             TunnelKeyText(key).c_str());
    const std::optional<FtIdGrant> grant = ObtainFtId(request, ctx);
    if (!grant) return nullptr;
    TNQ_INFO(ctx, "FTID [Ftid = 0x%x] [Type = 0x%x]", grant->ftId, Raw(key.type));
    TNQ_INFO(ctx, "Allocate FTID success, [Ftid = 0x%x]", grant->ftId);

    TNQ_TUNNEL_CB_S* tunnel = TNQ_NewTunnelCb(key, ctx);
    if (!TNQ_EXPECT(tunnel)) {
        // There is no block yet that ReturnFtId could work from, so the number goes back directly,
        // and only if the pool gave it.
        if (grant->fromPool) TNQ_FreeIndex(grant->ftId, IndexType::FtId, ctx);
        return nullptr;
    }
    tunnel->FTunnelId = grant->ftId;
    // Set before Link, because the failure path below already relies on it.
    tunnel->ownsFtId = grant->fromPool;
    FillFromRequest(request, *tunnel, ctx);
    if (!Link(request, *tunnel, ctx)) {
        // Link may have stopped at any step, so this also erases from trees that the tunnel never
        // entered. Erase must therefore go by the block and not by its key, or it could remove
        // another tunnel with the same number.
        TNQ_RemoveTunnelCbFromTree(*tunnel, ctx);
        ReturnFtId(*tunnel, ctx);
        TNQ_Delete(tunnel);
        return nullptr;
    }

    tunnel->TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_CREATED;
    // Comes only after linking has succeeded, which is why the failure path above does not
    // uncount.
    TNQ_CountTunnel(*tunnel, ctx);
    if (tunnel->IsOutLayer()) TNQ_CreateIfCbForOutLayerTunnel(*tunnel, ctx);
    TNQ_AddTunnelBindingSidInfo(*tunnel, request.uiBindingSid, request.uiReverseBindingSid, ctx);
    TNQ_INFO(ctx,
             "Create tunnel cb, Add tunnel attribute flag: 0x%x, the remote label=%u, the reverse label=%u ifit=%u.",
             tunnel->uiAttributeFlag, tunnel->RemoteLabel, tunnel->ReverseLabel, tunnel->IfitFlag);
    return tunnel;
}

// Takes the pointer by reference and leaves it null. Expects a tunnel that has been counted, since
// it is uncounted here; a creation that fails in Link frees its block without this function.
void TNQ_DeleteTunnelCb(TNQ_TUNNEL_CB_S*& tunnel, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(tunnel)) return;

    // These still look the tunnel up.
    TNQ_ProcDeleteTnlAssociGrpInfo(*tunnel, ctx);
    // Whatever the road by which it goes, and on either board: a route that kept a tunnel no longer there
    // would never be unsubscribed.
    TNQ_ProcTnlCostUnSubscribe(*tunnel, ctx);
    tunnel->ReverseBindingSid = 0;
    TNQ_DeleteTunnelBindingSidInfo(*tunnel, ctx);
    TNQ_INFO(ctx, "TNQ_DEBUG Delete Tunnel cb.(uiFTunnelId=%u, uiStId=%u)", tunnel->FTunnelId, tunnel->StId);
    if (tunnel->IsOutLayer()) TNQ_DeleteIfCbForOutLayerTunnel(tunnel->TnlIfIndex, ctx);

    // From here on the trees no longer lead to the tunnel, and the steps below work on the block
    // in hand.
    TNQ_RemoveTunnelCbFromTree(*tunnel, ctx);
    ReturnFtId(*tunnel, ctx);
    TNQ_FreeXcIndexesHeldBy(*tunnel, ctx);
    // Has to come while the block still has the status and attributes with which it was counted.
    TNQ_UncountTunnel(*tunnel, ctx);

    // From here on the block's own parts are released, before the block that holds their pointers.
    TNQ_Delete(tunnel->ReverseLspInfo);
    TNQ_Delete(tunnel->ReverseLspKeyTbl.data());
    FreeAlarmMismatch(*tunnel);
    // A timer left running could expire for a block that no longer exists.
    TNQ_DeleteTimer(tunnel->DelayUpTimer, ctx);
    TNQ_DeleteTimer(tunnel->WaitBfdStateTimer, ctx);
    TNQ_DeleteLogInfo4TunnelCb(*tunnel, ctx);
    TNQ_Delete(std::exchange(tunnel, nullptr));
}

void TNQ_UnlinkTunnelStId(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // Looked up while the tunnel still has the StId by which the subscription is found.
    ForgetTunnel(TNQ_FindSubsTnnlByStid(tunnel, ctx), tunnel);
    ctx.tunnels.byStId.Erase(tunnel);
}

void TNQ_RemoveTunnelCbFromTree(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TunnelStore& store = ctx.tunnels;
    store.TreeOf(tunnel.TunnelKey).Erase(tunnel);
    // The flag chooses the tree and is reset on the way. If A was displaced by B, deleting A
    // touches only the displaced tree, and B is still found by the FtId.
    if (std::exchange(tunnel.displaced, false)) {
        store.displaced.Erase(tunnel);
    } else {
        store.byFtId.Erase(tunnel);
    }
    ForgetTunnel(TNQ_FindSubsTnnlByFtid(tunnel, ctx), tunnel);
    TNQ_UnlinkTunnelStId(tunnel, ctx);
    // Done for tunnels of every type, although only GMPLS tunnels are ever inserted here.
    store.byBindIf.Erase(tunnel);
    TNQ_DelTunnelCbFromSelfPingTnlTree(tunnel, ctx);
}

void TNQ_DeleteLogInfo4TunnelCb(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S&) {
    // The list holds addresses, as a list of the logs themselves would hand copies to the
    // deletion.
    for (BfdLog* log : {&tunnel.TnlBfdLogList, &tunnel.PriLspBfdLogList, &tunnel.SecLspBfdLogList})
        TNQ_Log_DeleteBfdInfo(*log);
    for (GfdLog* log : {&tunnel.TnlGfdLogList, &tunnel.PriLspGfdLogList, &tunnel.SecLspGfdLogList})
        TNQ_Log_DeleteGfdInfo(*log);
    TNQ_Log_DeleteTnlmInfo(tunnel.TnlmLogList);
}

void TNQ_SetTunnelOutLayer(TNQ_TUNNEL_CB_S& tunnel, uint8_t outLayerFlag, uint32_t oldIfIndex, TNQ_LOCAL_S& ctx) {
    // Compares with the flag in the block, so a caller must not have overwritten that beforehand.
    if (outLayerFlag == tunnel.TnlOutLayerFlag) return;
    tunnel.TnlOutLayerFlag = outLayerFlag;
    if (tunnel.IsOutLayer()) {
        TNQ_CreateIfCbForOutLayerTunnel(tunnel, ctx);
    } else {
        // The tunnel's TnlIfIndex may be the new one already, so the caller passes the index under
        // which the interface block was made.
        TNQ_DeleteIfCbForOutLayerTunnel(oldIfIndex, ctx);
    }
}

void TNQ_ProcTunnelAlarmMismatch(TNQ_TUNNEL_CB_S& tunnel, TNQ_ALARM_MISMATCH_S& reported, TNQ_LOCAL_S& ctx) {
    // An empty report means that no mismatch is left, and the stored details go.
    if (reported.Empty()) return FreeAlarmMismatch(tunnel);
    if (!tunnel.AlarmMismatch) tunnel.AlarmMismatch = TNQ_New<TNQ_ALARM_MISMATCH_S>(MemClass::Oam, ctx);
    // Swapped and not copied, so each set of details keeps one owner. The caller must not use the
    // report after this.
    if (tunnel.AlarmMismatch) std::swap(*tunnel.AlarmMismatch, reported);
    // The tunnel's old details or, without memory, the new ones.
    TNQ_FreeAlarmMismatchMem(reported);
}

TNQ_TUNNEL_CB_S* TNQ_FindTnnlCbByLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The LSP's key contains the parts of its tunnel's key. A P2P LSP with egress E, tunnel id 7
    // and extended id X leads to the P2P tunnel (E, 7, X), and so does each other LSP with these
    // three values.
    const auto ipv4 = [&](TunnelKeyType type) {
        return TNQ_FindTunnelCb(MakeTunnelKey(type, key.ipv4.egress, key.tunnelId, key.ipv4.extTunnelId), ctx);
    };
    const auto ipv6 = [&](TunnelKeyType type) {
        return TNQ_FindTunnelCb(MakeIpv6TunnelKey(type, key.tunnelId, key.ipv6), ctx);
    };
    switch (key.type) {
        case LspKeyType::P2p: return ipv4(TunnelKeyType::P2p);
        case LspKeyType::P2mp: return ipv4(TunnelKeyType::P2mp);
        case LspKeyType::Gmpls: return ipv4(TunnelKeyType::Gmpls);
        case LspKeyType::Srh: return ipv6(TunnelKeyType::Srh);
        case LspKeyType::Ipv6: return ipv6(TunnelKeyType::Ipv6);
        case LspKeyType::BiStatic:
        // A static key does not contain its tunnel's key, so the way leads through the node.
        case LspKeyType::StaticCr: return FindStaticTunnel(key, ctx);
        default: return nullptr;
    }
}

uint16_t TNQ_GetTunnelIdByFtid(uint32_t ftId, const TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    // An IPv6 tunnel gives 0 just as a missing one does, so 0 does not prove that the FtId is
    // unused.
    return tunnel && !tunnel->TunnelKey.IsIpv6() ? tunnel->TunnelKey.tunnelId : 0;
}

Result TNQ_GetTunnelAttributeFlagByTnlKey(const TNQ_TUNNEL_KEY_S& key, uint32_t& flags, const TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByTnlKey(key, ctx);
    // `flags` is left as it was; the caller has to look at the result first.
    if (!tunnel) return TNQ_ERR_FAILED;
    flags = tunnel->uiAttributeFlag;
    return TNQ_OK;
}
