// What the TP OAM agent reports: the OAM state of a tunnel that starts here, keyed by its name index, and
// that of an LSP that ends here, keyed by the trail trace of its far end. Each report is stored, backed up
// and told to TEM; a report about an object that is gone is answered by unsubscribing it, unless another
// tunnel holds its name index now.
//
// An egress knows its LSP only by the ingress and the tunnel id, so the key built from a trail trace has
// no egress and no LSP id, and egress OAM nodes are stored under such keys.
#include "client/send.h"
#include "display/black_box.h"
#include "frame/key_text.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/gfd.h"
#include "store/oam.h"
#include "store/tunnel.h"
#include "tnlc/oam.h"

using namespace gfdi;

namespace {

uint8_t MappedByte(uint32_t wire, uint8_t stored) { return Raw(StateOfWire(wire, FaultState{stored})); }

TNQ_LSP_KEY_S KeyOfTrailTrace(const TeLspEgressValue& value) {
    return MakeLspKey(LspKeyType::P2p, static_cast<uint16_t>(value.RemoteTunnelId.value()), 0,
                      {0, value.RemoteLsrId, 0, 0});
}

TNQ_LSP_KEY_S KeyOfTrailTrace(const TeLspEgressIpv6Value& value) {
    return MakeIpv6LspKey(LspKeyType::Ipv6, static_cast<uint16_t>(value.RemoteTnlId.value()), 0,
                          {value.RemoteLsrId, {}});
}

uint32_t EgressUnsubscribeOper(const TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::StaticCr) return TNQ_GFD_UNSUBSCRIBE_STATIC_CR_LSP;
    return key.IsIpv6() ? TNQ_GFD_UNSUBSCRIBE_IPV6_EGRESS_OAM : TNQ_GFD_UNSUBSCRIBE_EGRESS_OAM;
}

void BackupTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update tunnel message to standby.");
        TNQ_SendRBTnnl(tunnel, TNQ_RB_UPDATE_TUNNEL, ctx);
    }
    TNQ_COR_KOT_BackupTunnelCb(tunnel, ctx);
}

void RecordAlarm(const TunnelValue& value, const GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx) {
    const TpOamAlarmEvent notice{
        .tunnelIndex = value.TunnelNameIndex,
        .ftId = value.FTID,
        .protocolType = value.ProtocolType,
        .vrfIndex = value.VrfIndex,
        .destination = value.DstAddr,
        .linkState = value.State,
        .sessionState = value.SubState,
        .rdi = alarm.RdiEnable,
        .alarm = {alarm.AlarmType, alarm.DetectType, alarm.uiFeNodeId},
    };
    TNQ_RecordGtpoamNotifyAlmInfoBlackBox(notice, BlackBoxDirection::Receive, BlackBoxEvent::Notify, ctx);
}

// GTPOAM knows a subscription by the name index alone, and a tunnel that has gone may have left its index to
// a tunnel added since. What is said of the old one is then said of the new one's subscription, and may have
// been taken as the answer to the new one's request: so that one is asked again, and its own answer gives its
// state. Unsubscribing would take away what the new tunnel asked for, or what its session holds: GTPOAM subscribes a
// session's state when it answers the session's add, and a new master renews every tunnel with a request mode.
bool AskAgainForHolderOf(uint32_t stId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* holder = TNQ_FindTnnlByStId(stId, ctx);
    if (!holder || holder->OamInfo.OamReqMode == 0) return false;
    TNQ_INFO(ctx, "The name index 0x%x belongs to another tunnel now, subscribe it again.", stId);
    uint32_t oper = 0;
    if (holder->OamInfo.OamReqMode & TNQ_OAM_REQ_SUBSCRIBE) {
        TNQ_SetSubscribeGfdiQwixtOperType(oper, holder->OamInfo, *holder, ctx);
    } else {
        // A session alone is subscribed as a new master's renewal subscribes it.
        oper = holder->TunnelKey.IsIpv6() ? TNQ_GFD_SUBSCRIBE_IPV6_TUNNEL : TNQ_GFD_SUBSCRIBE_TUNNEL;
    }
    TNQ_SendGfdiTnlSubsMsg(stId, oper, ctx);
    return true;
}

// A report names its tunnel by the name index it was subscribed under as well as by the FtId. A tunnel that has
// gone without its subscription being withdrawn, as when a board that took over never held it, may have left its
// FtId to a tunnel added since: its reports are then about a tunnel that is gone, not about the FtId's new holder.
bool NamesAnotherTunnel(const TNQ_TUNNEL_CB_S& tunnel, uint32_t stId) {
    return stId != 0 && tunnel.StId != 0 && tunnel.StId != stId;
}

// The common steps of both layouts. None when the report is for no tunnel that asks for OAM.
template <class Value>
TNQ_TUNNEL_CB_S* TunnelToUpdate(const Value& value, bool ipv6, TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(value.FTID, ctx);
    if (tunnel && NamesAnotherTunnel(*tunnel, value.TunnelNameIndex)) tunnel = nullptr;
    if (!tunnel) {
        ++ctx.liveness.gfdAnswers.goneTunnels;
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Gfdi, MSG_GFDI_TYPE_NOTIFY,
                       "Cannot find lsp cb when recv gfd subscribe ack, [uiFTID = 0x%x]", value.FTID.value());
        if (AskAgainForHolderOf(value.TunnelNameIndex, ctx)) return nullptr;
        TNQ_INFO(ctx, "Send unsubscribe lsp msg to gfd");
        if (ipv6) {
            TNQ_ProcGfdiTnlSubs(value.TunnelNameIndex, ctx);
        } else {
            TNQ_SendGfdiTnlSubsMsg(value.TunnelNameIndex, TNQ_GFD_UNSUBSCRIBE_TUNNEL, ctx);
        }
        return nullptr;
    }
    if (tunnel->OamInfo.OamReqMode == 0) return nullptr;
    TNQ_INFO(ctx, "proc tunnel alarm mismatch");
    TNQ_ProcTunnelAlarmMismatch(*tunnel, mismatch, ctx);
    return tunnel;
}

void StoreReport(TNQ_TUNNEL_CB_S& tunnel, uint32_t wireState, const GfdiLinkAlarm& alarm, const GfdiIfInfo& ifInfo) {
    tunnel.TpoamGfdState = MappedByte(wireState, tunnel.TpoamGfdState);
    tunnel.TpoamAlarmType = alarm.AlarmType;
    tunnel.FeNodeId = alarm.uiFeNodeId;
    tunnel.AlarmIfIndex = ifInfo.ifIndex;
}

void Publish(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    BackupTunnel(tunnel, ctx);
    TNQ_SendOamNotifyInfoToTem(tunnel, ctx);
}

// ---- Egress OAM ----

template <class Value>
void ApplyEgressNotify(const Value& value, const GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S& mismatch,
                       const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    TNQ_ProcEgressOamGfdNotify(KeyOfTrailTrace(value), value.State, alarm, mismatch, ifInfo, ctx);
}

}  // namespace

// ---- Tunnels ----

void TNQ_UpdateTnlOamNotifyInfo(TNQ_TUNNEL_CB_S& tunnel, const GfdiTunnelRecord& record, const GfdiLinkAlarm& alarm,
                                const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    StoreReport(tunnel, record.value.State, alarm, ifInfo);
    tunnel.OAMLspXcIndex = ifInfo.tpOamXcIndex;
    TNQ_INFO(ctx, "[OAM_OPT] TNQ Proc Ingress oam notify.[OamState=%u, OamXcIndex=%u, SessionId=%u]",
             tunnel.TpoamGfdState, tunnel.OAMLspXcIndex, tunnel.TunnelKey.tunnelId);
}

Result TNQ_SendOamNotifyInfoToTem(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc GFD notify tunnel msg, key type is %u", Raw(tunnel.TunnelKey.type));
    if (tunnel.TunnelKey.type != TunnelKeyType::P2p && tunnel.TunnelKey.type != TunnelKeyType::Ipv6) return TNQ_OK;
    TNQ_INFO(ctx, "Get TEM info.");
    return TNQ_SendTnqiNotifyTnnlMsg(tunnel.TunnelKey, ctx.peers.tem, ctx);
}

Result TNQ_ProcGfdiTnlSubs(uint32_t stId, TNQ_LOCAL_S& ctx) {
    return TNQ_SendGfdiTnlSubsMsg(stId, TNQ_GFD_UNSUBSCRIBE_IPV6_TUNNEL, ctx);
}

Result TNQ_ProcGfdTpOamNotify(const GfdiTunnelRecord& record, const GfdiLinkAlarm& alarm,
                              TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TunnelToUpdate(record.value, false, mismatch, ctx);
    if (!tunnel) return TNQ_OK;
    RecordAlarm(record.value, alarm, ctx);
    TNQ_UpdateTnlOamNotifyInfo(*tunnel, record, alarm, ifInfo, ctx);
    Publish(*tunnel, ctx);
    return TNQ_OK;
}

// An IPv6 tunnel keeps the cross-connect of its OAM as it was.
Result TNQ_ProcGfdTpOamIpv6Notify(const GfdiTunnelIpv6Record& record, const GfdiLinkAlarm& alarm,
                                  TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TunnelToUpdate(record.value, true, mismatch, ctx);
    if (!tunnel) return TNQ_OK;
    StoreReport(*tunnel, record.value.State, alarm, ifInfo);
    Publish(*tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGfdTpOamSubsAck(const GfdiTunnelRecord& record, const GfdiLinkAlarm& alarm,
                               TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiTnlSubsAck(record, alarm, ctx) != TNQ_OK) return TNQ_ERR;
    const TunnelValue& value = record.value;
    if (TNQ_VerifyGfdiTnlSubsMsgByTnlNameIndex(value.TunnelNameIndex, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx) != TNQ_OK) {
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Process gfd tunnel subs ack msg OK.[Egress=%x, FTId=%u,gfdstate=%u]", value.DstAddr.value(),
             value.FTID.value(), value.State.value());
    return TNQ_ProcGfdTpOamNotify(record, alarm, mismatch, ifInfo, ctx);
}

Result TNQ_ProcGfdTpOamIpv6SubsAck(const GfdiTunnelIpv6Record& record, const GfdiLinkAlarm& alarm,
                                   TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiTnlIpv6SubsAck(record, alarm, ctx) != TNQ_OK) return TNQ_ERR;
    const TunnelIpv6Value& value = record.value;
    if (TNQ_VerifyGfdiTnlSubsMsgByTnlNameIndex(value.TunnelNameIndex, TNQ_GFD_SUBSCRIBE_IPV6_TUNNEL, ctx) != TNQ_OK) {
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Process gfd tunnel subs ack msg OK.[Egress=%s, FTId=%u,gfdstate=%u]",
             Ipv6Text(value.DstAddr).c_str(), value.FTID.value(), value.State.value());
    return TNQ_ProcGfdTpOamIpv6Notify(record, alarm, mismatch, ifInfo, ctx);
}

Result TNQ_ProcGfdTpOamUnsubsAck(const GfdiTunnelRecord& record, const GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiTnlSubsAck(record, alarm, ctx) != TNQ_OK) return TNQ_ERR;
    const TunnelValue& value = record.value;
    if (TNQ_VerifyGfdiTnlSubsMsgByTnlNameIndex(value.TunnelNameIndex, TNQ_GFD_UNSUBSCRIBE_TUNNEL, ctx) == TNQ_OK) {
        TNQ_INFO(ctx, "Process gfd tunnel unsubscribe ack msg OK.[Egress=%x, FTId=%u,gfdstate=%u]",
                 value.DstAddr.value(), value.FTID.value(), value.State.value());
    }
    return TNQ_OK;
}

Result TNQ_ProcGfdTpOamIpv6UnsubsAck(const GfdiTunnelIpv6Record& record, const GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiTnlIpv6SubsAck(record, alarm, ctx) != TNQ_OK) return TNQ_ERR;
    const TunnelIpv6Value& value = record.value;
    if (TNQ_VerifyGfdiTnlSubsMsgByTnlNameIndex(value.TunnelNameIndex, TNQ_GFD_UNSUBSCRIBE_IPV6_TUNNEL, ctx) == TNQ_OK) {
        TNQ_INFO(ctx, "Process gfd tunnel unsubscribe ack msg OK.[Egress=%s, FTId=%u,gfdstate=%u]",
                 Ipv6Text(value.DstAddr).c_str(), value.FTID.value(), value.State.value());
    }
    return TNQ_OK;
}

// ---- Egress OAM ----

Result TNQ_ProcEgressOamGfdNotify(const TNQ_LSP_KEY_S& key, uint32_t wireState, const GfdiLinkAlarm& alarm,
                                  TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(key);
    if (!node) {
        TNQ_INFO(ctx, "Cannot find egress oam node when recv gfd notify ack, [ingresslsr = 0x%x] [tunnelid = 0x%x]",
                 key.Ipv4().extTunnelId, key.tunnelId);
        TNQ_SendGfdiEgressOamSubsMsg(key, EgressUnsubscribeOper(key), ctx);
        return TNQ_OK;
    }
    if (node->OamInfo.OamReqMode == 0) return TNQ_OK;

    TNQ_INFO(ctx, "Proc egress oam state.");
    OamReport& report = node->OamState;
    report.AlarmType = alarm.AlarmType;
    report.OamState = StateOfWire(wireState, report.OamState);
    report.DetectType = alarm.DetectType;
    report.FeNodeId = alarm.uiFeNodeId;
    report.IfIndex = ifInfo.ifIndex;
    report.OAMLspXcIndex = ifInfo.tpOamXcIndex;
    TNQ_INFO(ctx, "[OAM_OPT] TNQ Proc Egress oam notify.[OamState=%u,OamXcIndex=%u]", Raw(report.OamState),
             report.OAMLspXcIndex);
    TNQ_UpdateEgressOamValue(*node, ctx);
    TNQ_ProcEgressOamAlarmMismatch(*node, mismatch);

    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update egress oam message to standby.");
        TNQ_SendRBEgressOam(key, TNQ_RB_UPDATE_EGRESS_OAM, ctx);
    }
    // The sends may move the tree; the key still names the node.
    if (TNQ_EGRESS_OAM_NODE_S* again = ctx.lsps.egressOam.Find(key)) TNQ_COR_KOT_BackupEgressOam(*again, ctx);
    return TNQ_SendTnqiNotifyEgressOamMsg(key, ctx.peers.tem, ctx);
}

Result TNQ_ProcIpv4EgressGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiEgressRecord record{};
    GfdiLinkAlarm alarm{};
    GfdiIfInfo ifInfo{};
    MismatchCopies mismatch;
    if (Result result = TNQ_DecTlvGfdTelspEgress(tlv, record, alarm, &mismatch.records, &ifInfo, ctx);
        result != TNQ_OK) {
        return result;
    }
    TNQ_RecordReceivedGfdEgressOam(record, &alarm, BlackBoxEvent::Notify, ctx);
    ApplyEgressNotify(record.value, alarm, mismatch.records, ifInfo, ctx);
    return TNQ_OK;
}

Result TNQ_ProcIpv6EgressGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiEgressIpv6Record record{};
    GfdiLinkAlarm alarm{};
    GfdiIfInfo ifInfo{};
    MismatchCopies mismatch;
    if (Result result = TNQ_DecTlvGfdTelspEgressIpv6(tlv, record, alarm, &mismatch.records, &ifInfo, ctx);
        result != TNQ_OK) {
        return result;
    }
    ApplyEgressNotify(record.value, alarm, mismatch.records, ifInfo, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGFDEgressOamTtsiSubsAck(const GfdiEgressRecord& record, const GfdiLinkAlarm& alarm,
                                       TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiEgressOamTtsiSubsAck(record, alarm, ctx) != TNQ_OK) return TNQ_ERR;
    const TNQ_LSP_KEY_S key = KeyOfTrailTrace(record.value);
    if (TNQ_VerifyGfdiEgressOamSubsMsg(key, TNQ_GFD_SUBSCRIBE_EGRESS_OAM, ctx) != TNQ_OK) return TNQ_OK;
    TNQ_INFO(ctx, "Process gfd egress oam subs ack msg OK.[IngressLsrId=0x%x, TunnelId=%u]",
             record.value.RemoteLsrId.value(), record.value.RemoteTunnelId.value());
    TNQ_ProcEgressOamGfdNotify(key, record.value.State, alarm, mismatch, ifInfo, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGFDEgressOamTtsiIpv6SubsAck(const GfdiEgressIpv6Record& record, const GfdiLinkAlarm& alarm,
                                           TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiEgressOamTtsiIpv6SubsAck(record, alarm, ctx) != TNQ_OK) return TNQ_ERR;
    const TNQ_LSP_KEY_S key = KeyOfTrailTrace(record.value);
    if (TNQ_VerifyGfdiEgressOamSubsMsg(key, TNQ_GFD_SUBSCRIBE_IPV6_EGRESS_OAM, ctx) != TNQ_OK) return TNQ_OK;
    TNQ_INFO(ctx, "Process gfd egress oam(V6) subs ack msg OK.[IngressLsrId=%s, TunnelId=%u]",
             Ipv6Text(record.value.RemoteLsrId).c_str(), record.value.RemoteTnlId.value());
    TNQ_ProcEgressOamGfdNotify(key, record.value.State, alarm, mismatch, ifInfo, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGFDEgressOamTtsiUnSubsAck(const Tlv& tlv, const GfdiLinkAlarm&, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiEgressOamTtsiUnSubsAck(tlv, ctx) != TNQ_OK) return TNQ_ERR;
    const auto value = tlv.As<TeLspEgressValue>();
    if (TNQ_VerifyGfdiEgressOamSubsMsg(KeyOfTrailTrace(value), TNQ_GFD_UNSUBSCRIBE_EGRESS_OAM, ctx) == TNQ_OK) {
        TNQ_INFO(ctx, "Process gfd egress oam unsubs ack msg OK.[IngressLsrId=0x%x, TunnelId=%u]",
                 value.RemoteLsrId.value(), value.RemoteTunnelId.value());
    }
    return TNQ_OK;
}

Result TNQ_ProcGFDEgressOamTtsiIpv6UnSubsAck(const Tlv& tlv, const GfdiLinkAlarm&, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiEgressOamTtsiIpv6UnSubsAck(tlv, ctx) != TNQ_OK) return TNQ_ERR;
    const auto value = tlv.As<TeLspEgressIpv6Value>();
    if (TNQ_VerifyGfdiEgressOamSubsMsg(KeyOfTrailTrace(value), TNQ_GFD_UNSUBSCRIBE_IPV6_EGRESS_OAM, ctx) == TNQ_OK) {
        TNQ_INFO(ctx, "Process gfd egress oam(V6) unsubs ack msg OK.[LsrId=%s, TunnelId=%u]",
                 Ipv6Text(value.RemoteLsrId).c_str(), value.RemoteTnlId.value());
    }
    return TNQ_OK;
}
