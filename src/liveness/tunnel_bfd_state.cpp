// BFD for tunnel: a tunnel that asks for it (bit TNQ_BFD_MODE_SUBSCRIBE of Bfd4TunnelReqMode) takes its
// state from the BFD agent's fault-detection reports, keyed by its FTID. The same TLVs carry the TP-OAM
// state of tunnels from the TP OAM agent, so a tunnel report is first sorted between the two. A change of
// state is told to TEM, backed up, and re-downloaded for an SR-TE tunnel, whose forwarding follows it.
//
// The wire says 1 for down and 2 for up; the tunnel keeps FaultState, where it is the other way round. An
// unknown report never lifts a tunnel that is down.
#include "client/send.h"
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "fes/download.h"
#include "frame/key_text.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "liveness/gfd.h"
#include "store/oam.h"
#include "store/tunnel.h"

using namespace gfdi;

namespace {

constexpr uint32_t kWireUnknown = 0;
constexpr uint32_t kWireDown = 1;
constexpr uint32_t kWireUp = 2;
constexpr uint16_t kSubStateTimeout = 7;

// The two forms differ in the value of the TLV and in a few texts.
template <class Value>
struct Form;

template <>
struct Form<TunnelValue> {
    static constexpr uint16_t kType = TLV_GFDI_TYPE_TUNNEL;
    static constexpr uint32_t kUnsubscribe = 0x00030009;
};

template <>
struct Form<TunnelIpv6Value> {
    static constexpr uint16_t kType = TLV_GFDI_TYPE_TUNNEL_IPV6;
    // An unknown IPv6 tunnel is unsubscribed under the IPv4 word, the one that its answer is checked under.
    static constexpr uint32_t kUnsubscribe = 0x00030009;
};

std::optional<FaultState> StateOf(uint32_t wire) {
    switch (wire) {
        case kWireUnknown: return FaultState::Unknown;
        case kWireDown: return FaultState::Down;
        case kWireUp: return FaultState::Up;
        default: return std::nullopt;
    }
}

std::optional<uint8_t> SubStateOf(uint32_t wire) {
    switch (wire) {
        case 0: return 0;
        case 1: return 2;
        case 2: return 1;
        default: return std::nullopt;
    }
}

void TellTem(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_SendTnqiNotifyTnnlBfdMsg(tunnel.TunnelKey, ctx.peers.tem, ctx);
}

template <class Value>
Result NoTunnel(const Value& value, TNQ_LOCAL_S& ctx) {
    ++ctx.peers.gfdUnknownTunnels;
    TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Gfdi, MSG_GFDI_TYPE_NOTIFY,
                   "Cannot find lsp cb when recv gfd subscribe ack, [uiFTID = 0x%x]", Raw(value.FTID));
    TNQ_INFO(ctx, "Send unsubscribe lsp msg to gfd");
    TNQ_SendGfdiForTnlSubsMsg(value.FTID, Form<Value>::kUnsubscribe, ctx);
    return TNQ_OK;
}

template <class Value>
Result ApplyState(const GfdiKeyRecord<Value>& record, TNQ_LOCAL_S& ctx) {
    const Value& value = record.value;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(value.FTID, ctx);
    if (!tunnel) return NoTunnel(value, ctx);
    const uint32_t wireState = value.State;
    const uint16_t wireSubState = value.SubState;
    TNQ_INFO(ctx, "TNQ_ProcGfdForTnlNotify bfd state = %u, SubState = %u", wireState, wireSubState);
    const FaultState old = tunnel->Bfd4TunnelState;
    if (auto state = StateOf(wireState)) tunnel->Bfd4TunnelState = *state;
    if (auto subState = SubStateOf(wireSubState)) tunnel->Bfd4TunnelSubState = *subState;
    if (wireState == kWireUnknown && (wireSubState == kSubStateTimeout || old == FaultState::Down)) {
        tunnel->Bfd4TunnelState = FaultState::Down;
        TNQ_INFO(ctx, "New gfd status of tunnelCB is down");
    }
    TNQ_INFO(ctx, "mpls bfd old state = %u, new state = %u.", Raw(old), Raw(tunnel->Bfd4TunnelState));
    if (tunnel->Bfd4TunnelState == old) return TNQ_OK;

    TNQ_INFO(ctx, "Get TEM info.");
    TellTem(*tunnel, ctx);
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update tunnel message to standby.");
        TNQ_SendRBTnnl(*tunnel, TNQ_RB_UPDATE_TUNNEL, ctx);
    }
    if (tunnel->Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "The LSP is a segment routing LSP.");
        TNQ_DownloadToAllFESForTnnl(*tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
    }
    return TNQ_OK;
}

template <class Value>
Result CheckAnswer(const Tlv& tlv, bool subscribe, TNQ_LOCAL_S& ctx) {
    constexpr bool ipv6 = std::is_same_v<Value, TunnelIpv6Value>;
    const uint8_t msgType = subscribe ? MSG_GFDI_TYPE_SUBSCRIBE : MSG_GFDI_TYPE_UNSUBSCRIBE;
    if (tlv.type != Form<Value>::kType) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, msgType,
                       ipv6 ? "The tlv type is error when proc gfd tnl IPV6 subs ack"
                            : "The tlv type is error when proc gfd subs ack");
        TNQ_ERROR(ctx, ipv6 ? "The tlv type is error when proc gfd tnl IPV6 subs ack"
                            : "The tlv type is error when proc gfd subs ack");
        return TNQ_ERR;
    }
    if (tlv.value.size() != sizeof(Value)) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, msgType,
                       ipv6 ? "The tlv length is error when proc gfd tnl IPV6 subs ack"
                            : "The tlv length is error when proc gfd subs ack");
        TNQ_ERROR(ctx, ipv6 ? "The tlv length is error when proc gfd tnl IPV6 subs ack"
                            : "The tlv length is error when proc gfd subs ack");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

// A TLV of the right type and length, as its record.
template <class Value>
GfdiKeyRecord<Value> RecordOf(const Tlv& tlv) {
    return {tlv.type, static_cast<uint16_t>(tlv.value.size()), tlv.As<Value>()};
}

template <class Value>
bool Verified(const Value& value, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (TNQ_VerifyGfdiForTnlSubsMsgByFtId(value.FTID, oper, ctx) == TNQ_OK) return true;
    BlackBoxText text;
    text.Append(
        std::is_same_v<Value, TunnelIpv6Value> ? "Tnl6Ack verify fail,[StId:%u,ftId:%u,prtlType:%u,vrfIndex:%u,vrId:%u]"
                                               : "TnlAck verify fail,[StId:%u,ftId:%u,prtlType:%u,vrfIndex:%u,vrId:%u]",
        Raw(value.TunnelNameIndex), Raw(value.FTID), Raw(value.ProtocolType), Raw(value.VrfIndex), Raw(value.VrId));
    TNQ_RecordBfdBlackBox(BlackBoxDirection::Receive, BlackBoxEvent::Subscribe, text, ctx);
    return false;
}

template <class Value>
Result SubscribeAnswer(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    if (CheckAnswer<Value>(tlv, true, ctx) != TNQ_OK) return TNQ_ERR;
    const auto record = RecordOf<Value>(tlv);
    // IPv6 tunnels are subscribed under the IPv4 word too.
    if (!Verified(record.value, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx)) return TNQ_OK;
    if constexpr (std::is_same_v<Value, TunnelIpv6Value>) {
        TNQ_INFO(ctx, "Process gfd tunnel subs ack msg OK.[EgressAddr = %s, FTId=%u,gfdstate=%u]",
                 Ipv6Text(record.value.DstAddr).c_str(), Raw(record.value.FTID), Raw(record.value.State));
    } else {
        TNQ_INFO(ctx, "Process gfd tunnel subs ack msg OK.[Egress=%x, FTId=%u,gfdstate=%u]", Raw(record.value.DstAddr),
                 Raw(record.value.FTID), Raw(record.value.State));
    }
    return ApplyState(record, ctx);
}

template <class Value>
Result UnsubscribeAnswer(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    if constexpr (std::is_same_v<Value, TunnelIpv6Value>) {
        if (TNQ_CheckGfdMsgIsValidForTnlIpv6(tlv, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "check tlv is error when proc gfd subs ack");
            return TNQ_ERR;
        }
    } else if (CheckAnswer<Value>(tlv, false, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    const auto record = RecordOf<Value>(tlv);
    if (!Verified(record.value, TNQ_GFD_UNSUBSCRIBE_TUNNEL, ctx)) return TNQ_OK;
    if constexpr (std::is_same_v<Value, TunnelIpv6Value>) {
        TNQ_INFO(ctx, "Process gfd tunnel unsubscribe ack msg OK.[Egress=%s, FTId=%u,gfdstate=%u]",
                 Ipv6Text(record.value.DstAddr).c_str(), Raw(record.value.FTID), Raw(record.value.State));
    } else {
        TNQ_INFO(ctx, "Process gfd tunnel unsubscribe ack msg OK.[Egress=%x, FTId=%u,gfdstate=%u]",
                 Raw(record.value.DstAddr), Raw(record.value.FTID), Raw(record.value.State));
    }
    // TEM hears of it whether or not the state changed. The standby hears of a change, or its copy would keep a state
    // that a subscription anew after a switchover finds unchanged, and TEM would not hear it.
    if (TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(record.value.FTID, ctx)) {
        const FaultState old = tunnel->Bfd4TunnelState;
        tunnel->Bfd4TunnelState = FaultState::Unknown;
        TellTem(*tunnel, ctx);
        if (old != FaultState::Unknown && ctx.ha.BacksUpChanges()) {
            TNQ_INFO(ctx, "Send real update tunnel message to standby.");
            TNQ_SendRBTnnl(*tunnel, TNQ_RB_UPDATE_TUNNEL, ctx);
        }
    }
    return TNQ_OK;
}

// A report of a tunnel that asks for BFD for tunnel is a BFD state; any other one is TP OAM's, but for one of the
// BFD agent, which knows nothing of TP OAM. Such a report may come once the tunnel no longer asks, as one sent before
// the agent heard the unsubscription, or repeated to a new master that never subscribed it: it is answered and left.
template <class Record, class Decode, class TpOam>
Result SortReport(const Tlv& tlv, Decode decode, TpOam tpOam, TNQ_LOCAL_S& ctx) {
    Record record{};
    GfdiLinkAlarm alarm{};
    GfdiIfInfo ifInfo{};
    MismatchCopies mismatch;
    const Result result = decode(tlv, record, alarm, &mismatch.records, &ifInfo, ctx);
    TNQ_LOG_FillGfdTnlMsgType(record.value.FTID, MSG_GFDI_TYPE_NOTIFY, ctx);
    if (result != TNQ_OK) return result;
    if (TNQ_TunnelAsksForBfdState(record.value.FTID, ctx)) {
        ApplyState(record, ctx);
    } else if (ctx.peers.gfdiSender == ctx.peers.gfd.pid) {
        TNQ_INFO(ctx, "The tunnel asks for no bfd state, drop the bfd report.[FTID=0x%x, State=%u]",
                 Raw(record.value.FTID), Raw(record.value.State));
    } else {
        tpOam(record, alarm, mismatch.records, ifInfo, ctx);
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_ProcGfdForTnlNotify(const GfdiTunnelRecord& record, TNQ_LOCAL_S& ctx) { return ApplyState(record, ctx); }
Result TNQ_ProcGfdForTnlIpv6Notify(const GfdiTunnelIpv6Record& record, TNQ_LOCAL_S& ctx) {
    return ApplyState(record, ctx);
}

Result TNQ_ProNoTnlCbWhenGfdForTnlNotify(const GfdiTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    return NoTunnel(record.value, ctx);
}

Result TNQ_ProcIpv4TunnelGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return SortReport<GfdiTunnelRecord>(tlv, TNQ_DecTlvGfdTunnel, TNQ_ProcGfdTpOamNotify, ctx);
}

Result TNQ_ProcIpv6TunnelGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return SortReport<GfdiTunnelIpv6Record>(tlv, TNQ_DecTlvGfdTunnelV6, TNQ_ProcGfdTpOamIpv6Notify, ctx);
}

Result TNQ_ProcGfdForTnlSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) { return SubscribeAnswer<TunnelValue>(tlv, ctx); }
Result TNQ_ProcGfdForTnlIpv6SubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return SubscribeAnswer<TunnelIpv6Value>(tlv, ctx);
}
Result TNQ_ProcGfdForTnlUnsubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) { return UnsubscribeAnswer<TunnelValue>(tlv, ctx); }
Result TNQ_ProcGfdForTnlIpv6UnsubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return UnsubscribeAnswer<TunnelIpv6Value>(tlv, ctx);
}

Result TNQ_CheckGfdMsgIsValidForTnlIpv6(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    if (tlv.type != TLV_GFDI_TYPE_TUNNEL_IPV6) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, MSG_GFDI_TYPE_UNSUBSCRIBE, "The tlv type is error.");
        return TNQ_ERR;
    }
    if (tlv.value.size() != sizeof(TunnelIpv6Value)) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, MSG_GFDI_TYPE_UNSUBSCRIBE, "The tlv length is error.");
        return TNQ_ERR;
    }
    return TNQ_OK;
}
