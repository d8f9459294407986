// Writes GFDI's messages at send time. A subscription's message packer writes the header and the first
// TLV; the channel has the TLV packer append each further one. Every packer asks for its room first and
// writes nothing when there is too little.
//
// A TP-OAM unsubscription is written from its entry when no tunnel holds the name index any more, since the
// agent keys it by that index alone: after a change of name index, or a tunnel gone, it would be lost.
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "frame/key_text.h"
#include "liveness/gfdi_codec.h"
#include "store/tunnel.h"

using namespace gfdi;

namespace {

GFDI_MSG_HEADER_S& AddHeader(const TNQ_PACK_MSG_PARA_S& pack, uint16_t length, TlvWriter& out) {
    auto& header = out.Add<GFDI_MSG_HEADER_S>();
    header.usMsgLen = length;
    header.ucMsgType = static_cast<uint8_t>(pack.usMsgType);
    header.uiTransNum = pack.uiMsgSn;
    return header;
}

constexpr size_t TlvSize(size_t value) { return sizeof(TlvHeader) + value; }

BlackBoxEvent EventOf(uint16_t msgType) {
    return msgType == MSG_GFDI_TYPE_SUBSCRIBE ? BlackBoxEvent::Subscribe : BlackBoxEvent::Unsubscribe;
}

uint32_t TunnelProtocol(const TNQ_TUNNEL_CB_S& tunnel, bool ipv6Layout) {
    const bool ipv6 = tunnel.Is(TNQ_TNNL_TYPE_IPV6) || (!ipv6Layout && tunnel.TnnlType >= TNQ_TNNL_TYPE_SRH);
    if (ipv6) return kProtocolIpv6;
    return tunnel.Is(TNQ_TNNL_TYPE_SRTE) ? kProtocolSrTe : kProtocolTe;
}

void TNQ_EncodeSubTlvGfdiAlarm(TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& alarm = out.AddTlv<LinkAlarmValue>(TLV_GFDI_TYPE_ALARM);
    alarm.DetectType = kDetectTypeRequest;
    TNQ_INFO(ctx, "tnq encode level-2 TLV_GFDI_TYPE_ALARM to gfd[AlarmType=%u, DetectType=%u, uiFeNodeId=%u]", 0u,
             kDetectTypeRequest, 0u);
}

// The value's common fields, IPv4 or IPv6 layout alike.
template <class Value>
void FillTpOamTunnel(Value& value, uint32_t stId, const TNQ_TUNNEL_CB_S* tunnel, bool ipv6Layout, TNQ_LOCAL_S& ctx) {
    value.TunnelNameIndex = stId;
    value.VrId = ctx.self.VrIndex;
    if (!tunnel) return;
    value.FTID = tunnel->FTunnelId;
    value.ProtocolType = TunnelProtocol(*tunnel, ipv6Layout);
    value.OamServiceType = TNQ_GetGfdTnlSubsServiceType(tunnel->OamInfo, ipv6Layout);
}

Result EncodeTpOamTunnel(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, bool ipv6Layout,
                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint32_t stId = entry.TunnelNameIndex;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(stId, ctx);
    if (!tunnel) {
        TNQ_PEER_ERROR(ctx, ErrorType::Encode, Interface::Gfdi, pack.usMsgType,
                       "Can't find tunnel cb by uiStid, [uiStid = 0x%x]", stId);
        if (pack.usMsgType != MSG_GFDI_TYPE_UNSUBSCRIBE) return TNQ_ERR_CANNOT_PACK;
    } else if (ipv6Layout) {
        TNQ_INFO(ctx, "tnq begin to encode sub/unsub msg to oam [V6] [Tunnel %s].",
                 TunnelKeyText(tunnel->TunnelKey).c_str());
    } else {
        const Ipv4Session ends = tunnel->TunnelKey.Ipv4();
        TNQ_INFO(ctx,
                 "tnq begin to encode sub/unsub msg to oam [Tunnel sessionid=%u, ingress lsrid=0x%x, egress "
                 "lsrid=0x%x].",
                 tunnel->TunnelKey.tunnelId, ends.extTunnelId, ends.egress);
    }

    auto tlv = out.Open(ipv6Layout ? TLV_GFDI_TYPE_TUNNEL_IPV6 : TLV_GFDI_TYPE_TUNNEL);
    uint32_t protocol = 0;
    uint32_t ftId = 0;
    if (ipv6Layout) {
        auto& value = out.Add<TunnelIpv6Value>();
        FillTpOamTunnel(value, stId, tunnel, true, ctx);
        protocol = value.ProtocolType;
        ftId = value.FTID;
    } else {
        auto& value = out.Add<TunnelValue>();
        FillTpOamTunnel(value, stId, tunnel, false, ctx);
        protocol = value.ProtocolType;
        ftId = value.FTID;
    }
    if (ipv6Layout) {
        TNQ_INFO(ctx,
                 "tnq encode level-1 sub tunnel IPV6 to gfd[TunnelNameIndex=%u, FTID=%u, ProtocolType=%u, RtnCode=%u, "
                 "State=%u]",
                 stId, ftId, protocol, 0u, 0u);
    } else {
        TNQ_INFO(ctx,
                 "tnq encode level-1 sub tunnel to gfd[TunnelNameIndex=%u, FTID=%u, ProtocolType=%u, RtnCode=%u, "
                 "State=%u]",
                 stId, ftId, protocol, 0u, 0u);
    }
    TNQ_EncodeSubTlvGfdiAlarm(out, ctx);
    return TNQ_OK;
}

Result EncodeBfdForTunnel(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, bool ipv6Layout,
                          TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ipv6Layout) {
        auto& value = out.AddTlv<TunnelIpv6Value>(TLV_GFDI_TYPE_TUNNEL_IPV6);
        value.FTID = entry.FTID;
        value.ProtocolType = kProtocolTe;
        value.VrId = ctx.self.VrIndex;
    } else {
        auto& value = out.AddTlv<TunnelValue>(TLV_GFDI_TYPE_TUNNEL);
        value.FTID = entry.FTID;
        value.ProtocolType = kProtocolTe;
        value.VrId = ctx.self.VrIndex;
    }
    TNQ_INFO(ctx,
             "tnq encode level-1 sub bfd for tunnel to gfd[TunnelNameIndex=%u, FTID=%u, ProtocolType=%u, "
             "RtnCode=%u, State=%u]",
             0u, entry.FTID, kProtocolTe, 0u, 0u);
    TNQ_Log_FillGfdSubTnlInfoByFTID(entry.FTID, ctx);
    TNQ_LOG_FillGfdTnlMsgType(entry.FTID, static_cast<uint8_t>(pack.usMsgType), ctx);
    return TNQ_OK;
}

Result TNQ_ProcEncodeGfdiTlvTunnel(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    return EncodeTpOamTunnel(pack, entry, false, out, ctx);
}

Result TNQ_ProcEncodeGfdiTlvTunnelIpv6(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return EncodeTpOamTunnel(pack, entry, true, out, ctx);
}

Result TNQ_ProcEncodeGfdiTlvBfdForTunnel(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return EncodeBfdForTunnel(pack, entry, false, out, ctx);
}

Result TNQ_ProcEncodeGfdiTlvBfdForTunnelIpv6(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry,
                                             TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return EncodeBfdForTunnel(pack, entry, true, out, ctx);
}

// The tunnel TLV of either layout: a TP-OAM tunnel with its alarm, or a tunnel's own BFD.
Result PackTunnelTlv(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, bool ipv6Layout,
                     TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const bool tpOam = entry.Kind == GfdiKind::TpOamTunnel;
    const size_t value = ipv6Layout ? sizeof(TunnelIpv6Value) : sizeof(TunnelValue);
    const size_t needed = TlvSize(value) + (tpOam ? TlvSize(sizeof(LinkAlarmValue)) : 0);
    if (TNQ_GFDI_SHORT_OF(ctx, out, needed, pack.usMsgType,
                          "The buffer is not enough to pack subs lsp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]"))
        return TNQ_ERR_NO_ROOM;
    if (ipv6Layout) {
        return tpOam ? TNQ_ProcEncodeGfdiTlvTunnelIpv6(pack, entry, out, ctx)
                     : TNQ_ProcEncodeGfdiTlvBfdForTunnelIpv6(pack, entry, out, ctx);
    }
    return tpOam ? TNQ_ProcEncodeGfdiTlvTunnel(pack, entry, out, ctx)
                 : TNQ_ProcEncodeGfdiTlvBfdForTunnel(pack, entry, out, ctx);
}

Result TNQ_PackGfdiTlvTnnl(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    return PackTunnelTlv(pack, entry, false, out, ctx);
}

Result TNQ_PackGfdiTlvTnnlIpv6(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    return PackTunnelTlv(pack, entry, true, out, ctx);
}

void TNQ_EncodeTlvGfdiTelsp(const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<TeLspValue>(TLV_GFDI_TYPE_TELSP);
    value.TunnelNameIndex = entry.TunnelNameIndex;
    value.FTID = entry.FTID;
    value.ProtocolType = entry.ProtocolType;
    value.VrId = ctx.self.VrIndex;
    value.XcIndex = entry.XcIndex;
    value.PrimaryFlag = entry.PrimaryFlag;
}

Result TNQ_PackGfdiTlvTelsp(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                            TNQ_LOCAL_S& ctx) {
    if (TNQ_GFDI_SHORT_OF(ctx, out, TlvSize(sizeof(TeLspValue)), pack.usMsgType,
                          "The buffer is not enough to pack subs lsp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]"))
        return TNQ_ERR_NO_ROOM;
    TNQ_EncodeTlvGfdiTelsp(entry, out, ctx);
    TNQ_Log_FillGfdSubLspInfoByXCID(entry.XcIndex, ctx);
    TNQ_LOG_FillGfdLspMsgType(entry.TunnelNameIndex, entry.XcIndex, static_cast<uint8_t>(pack.usMsgType), ctx);
    return TNQ_OK;
}

Result TNQ_PackGfdiTlvCrcBfdSubs(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (TNQ_GFDI_SHORT_OF(ctx, out, TlvSize(sizeof(CrcValue)), pack.usMsgType,
                          "The buffer is not enough to pack subs lsp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]"))
        return TNQ_ERR_NO_ROOM;
    auto& value = out.AddTlv<CrcValue>(TLV_GFDI_TYPE_CRC);
    value.InIfIndex = entry.InIfIndex;
    value.InLabel = entry.InLabel;
    return TNQ_OK;
}

void TNQ_EncodeTlvGfdiTelspEgress(const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<TeLspEgressValue>(TLV_GFDI_TYPE_TELSP_EGRESS);
    value.RemoteLsrId = entry.LspKey.Ipv4().extTunnelId;
    value.RemoteTunnelId = entry.LspKey.tunnelId;
    value.VrIndex = ctx.self.VrIndex;
}

Result TNQ_PackGfdiTlvTelspEgress(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    if (TNQ_GFDI_SHORT_OF(
            ctx, out, TlvSize(sizeof(TeLspEgressValue)), pack.usMsgType,
            "The buffer is not enough to pack subs lsp egress tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    const Ipv4LspId ends = entry.LspKey.Ipv4();
    TNQ_EncodeTlvGfdiTelspEgress(entry, out, ctx);
    TNQ_RecordNotifyGfdEgressOamInfoBlackBox({true, ends.extTunnelId, entry.LspKey.tunnelId, 0}, std::nullopt,
                                             BlackBoxDirection::Notify, EventOf(pack.usMsgType), ctx);
    return TNQ_OK;
}

void TNQ_EncodeTlvGfdiTelspEgressIpv6(const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<TeLspEgressIpv6Value>(TLV_GFDI_TYPE_TELSP_EGRESS_IPV6);
    value.RemoteLsrId = entry.LspKey.ipv6.ingress;
    value.RemoteTnlId = entry.LspKey.tunnelId;
    value.VrIndex = ctx.self.VrIndex;
}

Result TNQ_PackGfdiTlvTelspEgressIpv6(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_GFDI_SHORT_OF(
            ctx, out, TlvSize(sizeof(TeLspEgressIpv6Value)), pack.usMsgType,
            "The buffer is not enough to pack subs lsp egress ipv6 tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvGfdiTelspEgressIpv6(entry, out, ctx);
    return TNQ_OK;
}

void TNQ_EncodeTlvGfdiSlsp(uint32_t nameIndex, TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<SlspValue>(TLV_GFDI_TYPE_SLSP);
    value.SLspNameIndex = nameIndex;
    value.VrIndex = ctx.self.VrIndex;
}

Result TNQ_PackGfdiTlvSlsp(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    if (TNQ_GFDI_SHORT_OF(ctx, out, TlvSize(sizeof(SlspValue)), pack.usMsgType,
                          "The buffer is not enough to pack subs slsp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    const uint32_t nameIndex = entry.LspKey.slsp.LspNameId;
    TNQ_EncodeTlvGfdiSlsp(nameIndex, out, ctx);
    TNQ_RecordNotifyGfdEgressOamInfoBlackBox({false, 0, 0, nameIndex}, std::nullopt, BlackBoxDirection::Notify,
                                             EventOf(pack.usMsgType), ctx);
    return TNQ_OK;
}

}  // namespace

uint8_t TNQ_GetGfdTnlSubsServiceType(const OamParameters& oam, bool ipv6Layout) {
    return ipv6Layout && oam.OamType == 0 ? 1 : oam.OamServiceType;
}

Result TNQ_PackGfdiTlvSubs(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_GFDI_TYPE_SLSP: return TNQ_PackGfdiTlvSlsp(pack, entry, out, ctx);
        case TLV_GFDI_TYPE_TELSP: return TNQ_PackGfdiTlvTelsp(pack, entry, out, ctx);
        case TLV_GFDI_TYPE_TUNNEL: return TNQ_PackGfdiTlvTnnl(pack, entry, out, ctx);
        case TLV_GFDI_TYPE_TUNNEL_IPV6: return TNQ_PackGfdiTlvTnnlIpv6(pack, entry, out, ctx);
        case TLV_GFDI_TYPE_CRC: return TNQ_PackGfdiTlvCrcBfdSubs(pack, entry, out, ctx);
        case TLV_GFDI_TYPE_TELSP_EGRESS: return TNQ_PackGfdiTlvTelspEgress(pack, entry, out, ctx);
        case TLV_GFDI_TYPE_TELSP_EGRESS_IPV6: return TNQ_PackGfdiTlvTelspEgressIpv6(pack, entry, out, ctx);
        default: return TNQ_OK;
    }
}

namespace {

void TNQ_EncodeTlvGfdiSubsRing(const GfdiRingEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<RingValue>(TLV_GFDI_LINKTYPE_RING_S);
    value.RingID = entry.RingId;
    value.Direction = entry.Direction == 1 ? 0 : 1;
    value.VrIndex = ctx.self.VrIndex;
    TNQ_INFO(ctx, "encode ring direction is %u", value.Direction);
}

void TNQ_EncodeMsgGfdiSubsRing(const TNQ_PACK_MSG_PARA_S& pack, const GfdiRingEntry& entry, uint16_t length,
                               TlvWriter& out, TNQ_LOCAL_S& ctx) {
    AddHeader(pack, length, out);
    TNQ_EncodeTlvGfdiSubsRing(entry, out, ctx);
}

void TNQ_EncodeMsgGfdiSubsCrc(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, uint16_t length,
                              TlvWriter& out) {
    AddHeader(pack, length, out);
    auto& value = out.AddTlv<CrcValue>(TLV_GFDI_TYPE_CRC);
    value.InIfIndex = entry.InIfIndex;
    value.InLabel = entry.InLabel;
}

void TNQ_EncodeMsgGfdiRegister(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out) {
    AddHeader(pack, kRegisterLength, out);
    for (uint16_t first : kRegisterFirsts) out.AddTlv(TLV_GFDI_TYPE_REGISTER, RegisterValue{first, kRegisterSecond, 0});
}

}  // namespace

Result TNQ_PackGfdiTlvRingSubs(const TNQ_PACK_MSG_PARA_S& pack, const GfdiRingEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    if (TNQ_GFDI_SHORT_OF(ctx, out, TlvSize(sizeof(RingValue)), pack.usMsgType,
                          "The buffer is not enough to pack subs Ring tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvGfdiSubsRing(entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackGfdiMsgRegister(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_GFDI_SHORT_OF(
            ctx, out, kRegisterLength, pack.usMsgType,
            "The buffer is not enough to pack gfdi register msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgGfdiRegister(pack, out);
    TNQ_INFO(ctx, "TNQ send register msg to GFD:[MsgType=%u, TransNum=%u, MsgLen=%u],", pack.usMsgType, pack.uiMsgSn,
             static_cast<unsigned>(kRegisterLength));
    return TNQ_OK;
}

Result TNQ_PackGfdiMsgSubs(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    if (TNQ_GFDI_SHORT_OF(ctx, out, sizeof(GFDI_MSG_HEADER_S), pack.usMsgType,
                          "The buffer is not enough to pack msg header[usMsgLen = 0x%x], [usTempBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    auto& header = AddHeader(pack, 0, out);
    TNQ_INFO(ctx, "TNQ send sub/unsub msg to GFDI:[MsgType=%u, TransNum=%u, MsgLen=UNKNOW],", pack.usMsgType,
             pack.uiMsgSn);
    Result result = TNQ_ERR_CANNOT_PACK;
    switch (pack.usTlvType) {
        case TLV_GFDI_TYPE_SLSP:
        case TLV_GFDI_TYPE_TELSP:
        case TLV_GFDI_TYPE_TUNNEL:
        case TLV_GFDI_TYPE_TUNNEL_IPV6:
        case TLV_GFDI_TYPE_TELSP_EGRESS:
        case TLV_GFDI_TYPE_TELSP_EGRESS_IPV6: result = TNQ_PackGfdiTlvSubs(pack, entry, out, ctx); break;
        default: TNQ_ERROR(ctx, "Encode subs tlv failed, [type = %u]\n", pack.usTlvType); break;
    }
    header.usMsgLen = static_cast<uint16_t>(out.Length());
    return result;
}

Result TNQ_PackGfdiMsgCrcSubs(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    constexpr size_t kLength = sizeof(GFDI_MSG_HEADER_S) + TlvSize(sizeof(CrcValue));
    if (TNQ_GFDI_SHORT_OF(ctx, out, kLength, pack.usMsgType,
                          "The buffer is not enough to pack subs lsp msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgGfdiSubsCrc(pack, entry, kLength, out);
    TNQ_RecordNotifyGfdCrcInfoBlackBox({{entry.InIfIndex, entry.InLabel}, 0, std::nullopt}, BlackBoxDirection::Notify,
                                       EventOf(pack.usMsgType), ctx);
    return TNQ_OK;
}

Result TNQ_PackGfdiMsgRingSubs(const TNQ_PACK_MSG_PARA_S& pack, const GfdiRingEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    constexpr size_t kLength = sizeof(GFDI_MSG_HEADER_S) + TlvSize(sizeof(RingValue));
    if (TNQ_GFDI_SHORT_OF(ctx, out, kLength, pack.usMsgType,
                          "The buffer is not enough to pack subs ring msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgGfdiSubsRing(pack, entry, kLength, out, ctx);
    return TNQ_OK;
}

namespace {

// The echo as it was received, with its answer bit.
Result PackEcho(GfdiAnswerEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const Buffer copy = TNQ_EntryTail(entry, entry.length);
    const uint8_t msgType = copy[offsetof(GFDI_MSG_HEADER_S, ucMsgType)];
    const bool tooShort =
        msgType == MSG_GFDI_TYPE_NOTIFY
            ? TNQ_GFDI_SHORT_OF(
                  ctx, out, entry.length, msgType,
                  "The buffer is not enough to pack gfd notify ack msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")
            : TNQ_GFDI_SHORT_OF(
                  ctx, out, entry.length, msgType,
                  "The buffer is not enough to pack gfd msg Info complete ack msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]");
    if (tooShort) {
        QWIXT_SetSendEntryFlags(entry.instance, &entry, QWIXT_ENTRY_PLAIN, entry.length);
        return TNQ_ERR_NO_ROOM;
    }
    out.AddBytes(copy);
    return TNQ_OK;
}

}  // namespace

Result TNQ_PackGfdiMsgNotify(GfdiAnswerEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const Result result = PackEcho(entry, out, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "TNQ send notify msg to GFD [MsgType=%u, MsgLen=%u]", 4u, entry.length);
    return result;
}

Result TNQ_PackGfdiMsgInfoComplete(GfdiAnswerEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackEcho(entry, out, ctx);
}
