// MPLS-TP OAM as TEM asks for it: a tunnel's session at the TP OAM component and the subscription of its
// state, both keyed by the tunnel's name index, and the OAM at the egress of LSPs that end here.
//
// A tunnel's session is added and deleted with the word of its service type as it stands at that moment. A change
// of the service type alone sends the session nothing, unless it moves the session to the other kind, between none
// and some type: the session then goes again under its new kind. The subscription carries the service type itself,
// and is sent again when that changes; it stays while the session does, since GTPOAM's answer to the session's add
// subscribes it whatever the request mode says. An egress node is keyed without its egress, which is this
// router whatever address TEM gave.
#include "channels/gtpoam.h"
#include "client/feature_codec.h"
#include "frame/key_text.h"
#include "frame/statistics.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/gfd.h"
#include "store/oam.h"
#include "tnlc/oam.h"
#include "tnlc/tunnel_control.h"

namespace {

bool SubscribesAsIpv6(const TNQ_TUNNEL_CB_S& tunnel) {
    return tunnel.Is(TNQ_TNNL_TYPE_IPV6) || tunnel.TnnlType >= TNQ_TNNL_TYPE_SRH;
}

uint32_t SubscriptionOper(bool subscribe, const TNQ_TUNNEL_CB_S& tunnel) {
    if (SubscribesAsIpv6(tunnel)) return subscribe ? TNQ_GFD_SUBSCRIBE_IPV6_TUNNEL : TNQ_GFD_UNSUBSCRIBE_IPV6_TUNNEL;
    return subscribe ? TNQ_GFD_SUBSCRIBE_TUNNEL : TNQ_GFD_UNSUBSCRIBE_TUNNEL;
}

void SendSession(const TNQ_TUNNEL_CB_S& tunnel, bool add, uint8_t serviceType, TNQ_LOCAL_S& ctx) {
    TNQ_SendGtpoamSessionMsg(tunnel.StId, tunnel.PriSLspNameId, TNQ_GetGtpoamTnlSessionOper(add, serviceType), ctx);
}

void ApplyReqMode(TNQ_TUNNEL_CB_S& tunnel, bool add, TNQ_LOCAL_S& ctx) {
    const OamParameters& oam = tunnel.OamInfo;
    if (oam.OamReqMode & TNQ_OAM_REQ_SESSION) SendSession(tunnel, add, oam.OamServiceType, ctx);
    if (oam.OamReqMode & TNQ_OAM_REQ_SUBSCRIBE) {
        TNQ_SendGfdiTnlSubsMsg(tunnel.StId, SubscriptionOper(add, tunnel), ctx);
    }
}

// ---- Egress OAM ----

enum class EgressKeyKind { StaticCr, Ipv6, Other };

EgressKeyKind KindOf(const TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::StaticCr) return EgressKeyKind::StaticCr;
    return key.IsIpv6() ? EgressKeyKind::Ipv6 : EgressKeyKind::Other;
}

uint32_t EgressSessionOper(const TNQ_LSP_KEY_S& key, bool add) {
    switch (KindOf(key)) {
        case EgressKeyKind::StaticCr: return add ? TNQ_GTPOAM_ADD_STATIC_EGRESS_OAM : TNQ_GTPOAM_DEL_STATIC_EGRESS_OAM;
        case EgressKeyKind::Ipv6: return add ? TNQ_GTPOAM_ADD_IPV6_EGRESS_OAM : TNQ_GTPOAM_DEL_IPV6_EGRESS_OAM;
        case EgressKeyKind::Other: break;
    }
    return add ? TNQ_GTPOAM_ADD_EGRESS_OAM : TNQ_GTPOAM_DEL_EGRESS_OAM;
}

uint32_t EgressSubscriptionOper(const TNQ_LSP_KEY_S& key, bool subscribe) {
    switch (KindOf(key)) {
        case EgressKeyKind::StaticCr:
            return subscribe ? TNQ_GFD_SUBSCRIBE_STATIC_CR_LSP : TNQ_GFD_UNSUBSCRIBE_STATIC_CR_LSP;
        case EgressKeyKind::Ipv6:
            return subscribe ? TNQ_GFD_SUBSCRIBE_IPV6_EGRESS_OAM : TNQ_GFD_UNSUBSCRIBE_IPV6_EGRESS_OAM;
        case EgressKeyKind::Other: break;
    }
    return subscribe ? TNQ_GFD_SUBSCRIBE_EGRESS_OAM : TNQ_GFD_UNSUBSCRIBE_EGRESS_OAM;
}

void NormaliseEgressKey(TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::P2p) key.ipv4.egress = 0;
    if (key.type == LspKeyType::Ipv6) key.ipv6.egress = {};
}

void BackupEgressOam(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!ctx.ha.BacksUpChanges()) return;
    TNQ_INFO(ctx, "Send real update egress oam message to standby.");
    TNQ_SendRBEgressOam(key, oper, ctx);
}

}  // namespace

// ---- A tunnel's session and subscription ----

void TNQ_ProcAddTnlTpoamReqMode(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) { ApplyReqMode(tunnel, true, ctx); }

void TNQ_ProcDelTnlTpoamReqMode(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) { ApplyReqMode(tunnel, false, ctx); }

uint32_t& TNQ_SetSubscribeGfdiQwixtOperType(uint32_t& oper, const OamParameters& oam, const TNQ_TUNNEL_CB_S& tunnel,
                                            TNQ_LOCAL_S&) {
    oper = SubscriptionOper((oam.OamReqMode & TNQ_OAM_REQ_SUBSCRIBE) != 0, tunnel);
    return oper;
}

void TNQ_UpdateTnlTpoamReqMode(const OamParameters& oam, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const uint8_t changed = oam.OamReqMode ^ tunnel.OamInfo.OamReqMode;
    const uint8_t oldType = tunnel.OamInfo.OamServiceType, newType = oam.OamServiceType;
    const bool session = (oam.OamReqMode & TNQ_OAM_REQ_SESSION) != 0;
    const bool subscribe = (oam.OamReqMode & TNQ_OAM_REQ_SUBSCRIBE) != 0;
    // GTPOAM answers a session's add with a subscription of its own, so a session added here renews it, and one that
    // stays keeps it, as a new master's renewal of every tunnel with a request mode gives it.
    bool renewed = false;
    if (changed & TNQ_OAM_REQ_SESSION) {
        SendSession(tunnel, session, session ? newType : oldType, ctx);
        renewed = session;
    } else if (session && TNQ_GetGtpoamTnlSessionTlvType(oldType) != TNQ_GetGtpoamTnlSessionTlvType(newType)) {
        // A kept session whose service type now names the other kind goes again under that kind, which is the one
        // that a new master's batch would give it.
        SendSession(tunnel, false, oldType, ctx);
        SendSession(tunnel, true, newType, ctx);
        renewed = true;
    }
    if ((changed & TNQ_OAM_REQ_SUBSCRIBE) && (subscribe || !session)) {
        uint32_t oper = 0;
        TNQ_SendGfdiTnlSubsMsg(tunnel.StId, TNQ_SetSubscribeGfdiQwixtOperType(oper, oam, tunnel, ctx), ctx);
        renewed |= subscribe;
    }
    // The subscription tells GTPOAM the service type; one that stays goes again when that changes.
    const bool ipv6 = SubscribesAsIpv6(tunnel);
    if ((subscribe || session) && !renewed &&
        TNQ_GetGfdTnlSubsServiceType(tunnel.OamInfo, ipv6) != TNQ_GetGfdTnlSubsServiceType(oam, ipv6)) {
        TNQ_SendGfdiTnlSubsMsg(tunnel.StId, SubscriptionOper(true, tunnel), ctx);
    }
}

Result TNQ_UpdateTnlOamInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (request.stOamInfo == tunnel.OamInfo) return TNQ_OK;
    TNQ_UpdateTnlTpoamReqMode(request.stOamInfo, tunnel, ctx);
    tunnel.OamInfo = request.stOamInfo;
    return TNQ_OK;
}

void TNQ_UpdateTpoamTnlSessionForStaticLsp(const OamParameters& oam, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    SendSession(tunnel, (oam.OamReqMode & TNQ_OAM_REQ_SESSION) != 0, oam.OamServiceType, ctx);
}

// ---- Egress OAM ----

void TNQ_UpdateEgressOamInfoByBackWardStid(uint32_t stId, TNQ_LOCAL_S& ctx) {
    const TNQ_EGRESS_OAM_BACKWARD_KEY_S first{stId, {}};
    for (TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOamByBackwardTunnel.FindOrNext(first);
         node && node->OamInfo.OamBackwardTnlNameID == stId; node = ctx.lsps.egressOamByBackwardTunnel.Next(*node)) {
        if ((node->OamInfo.OamReqMode & TNQ_OAM_REQ_SESSION) == 0) continue;
        TNQ_SendGtpoamiEgressOamMsg(node->key, node->OamInfo.OamBackwardTnlNameID, EgressSessionOper(node->key, true),
                                    ctx);
    }
}

Result TNQ_ProcEgressOamMsg(const Tlv& tlv, bool smoothing, TNQ_LOCAL_S& ctx) {
    // A record of the smoothing is counted as received even when it cannot be read.
    const TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_PEER_SMOOTH_RECORD_S* record = smoothing ? TNQ_CurrentSmoothRecord(tem) : nullptr;
    constexpr SyncKey kEgressOam{SyncObject::EgressOam};
    if (smoothing) {
        if (record) ++record->egressOam.verified;
        TNQ_DSYNC_AddBeginTimeStamp(tem, kEgressOam, ctx);
    }

    TNQ_EGRESS_OAM_NODE_S image{};
    if (TNQ_DecMsgEgressOam(tlv, image, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode TNQI egress oam msg failed!");
        TNQ_FreeAlarmMismatchMem(image.mismatch);
        return TNQ_ERR_MSG_LENGTH;
    }
    NormaliseEgressKey(image.key);
    const TNQ_LSP_KEY_S key = image.key;
    const uint8_t newMode = image.OamInfo.OamReqMode;

    TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(key);
    const bool existed = node != nullptr;
    uint8_t changed = newMode;
    if (node) {
        node->AgingState = 0;
        node->SmthVerNum = tem.uiSmoothNum;
        if (node->OamInfo == image.OamInfo) return TNQ_OK;
        changed = static_cast<uint8_t>((node->OamInfo.OamReqMode ^ newMode) | TNQ_OAM_REQ_SESSION);
        image.OamState = node->OamState;
        TNQ_UpdateEgressOamValue(image, ctx);
        if (record) ++record->egressOam.modified;
        if (smoothing) TNQ_DSYNC_AddDataStatistics(tem, kEgressOam, SyncChange::Updated, 1, ctx);
    } else {
        if (TNQ_AddNodeToEgressOamTree(image, ctx) != TNQ_OK) return TNQ_OK;
        if (record) ++record->egressOam.added;
        if (smoothing) TNQ_DSYNC_AddDataStatistics(tem, kEgressOam, SyncChange::Created, 1, ctx);
    }

    const bool session = (newMode & TNQ_OAM_REQ_SESSION) != 0;
    if (existed || session) {
        TNQ_SendGtpoamiEgressOamMsg(key, image.OamInfo.OamBackwardTnlNameID, EgressSessionOper(key, session), ctx);
    }
    if (changed & TNQ_OAM_REQ_SUBSCRIBE) {
        TNQ_SendGfdiEgressOamSubsMsg(key, EgressSubscriptionOper(key, (newMode & TNQ_OAM_REQ_SUBSCRIBE) != 0), ctx);
    }
    BackupEgressOam(key, TNQ_RB_UPDATE_EGRESS_OAM, ctx);
    // The sends may have moved nodes; the key still names this one.
    if (TNQ_EGRESS_OAM_NODE_S* again = ctx.lsps.egressOam.Find(key)) TNQ_COR_KOT_BackupEgressOam(*again, ctx);
    return TNQ_OK;
}

Result TNQ_ProcessDelEgressOam(const TNQ_EGRESS_OAM_NODE_S& image, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S key = image.key;
    TNQ_INFO(ctx, "TNQ recv del egress oam msg[key type: 0x%x][lspnameid: 0x%x][%s]", Raw(key.type),
             key.IsStatic() ? key.slsp.LspNameId : 0u, LspKeyText(key).c_str());
    const TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(key);
    if (!node) {
        ++ctx.tnlc.deletesOfAbsent;
        return TNQ_ERR_NO_SUCH_OBJECT;
    }
    TNQ_SendGtpoamiEgressOamMsg(key, node->OamInfo.OamBackwardTnlNameID, EgressSessionOper(key, false), ctx);
    TNQ_SendGfdiEgressOamSubsMsg(key, EgressSubscriptionOper(key, false), ctx);
    TNQ_DelNodeFromEgressOamTree(key, ctx);
    BackupEgressOam(key, TNQ_RB_DEL_EGRESS_OAM, ctx);
    TNQ_COR_KOT_DeleteEgressOam(key, ctx);
    return TNQ_OK;
}
