// Receives GFDI from both fault-detection peers: the answers to registration, subscriptions and
// unsubscriptions, the notifications of state, and INFO_COMPLETE. A platform message holds one message.
//
// A notify and an INFO_COMPLETE are answered by sending them back with the answer bit, so the length that
// the message claims must be what arrived: otherwise an echo would send bytes that never came.
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "frame/event_log.h"
#include "frame/peers.h"
#include "liveness/gfd.h"
#include "store/oam.h"
#include "store/tunnel.h"

using namespace gfdi;

namespace {

// Length errors name no message type, whatever was received.
Result ReportLength(const char* text, TNQ_LOCAL_S& ctx) {
    // The text goes in as an argument of "%s", so a percent sign in it is printed as it stands.
    // The returned code lets a caller report and leave in one statement.
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, TNQ_NO_MSG_TYPE, "%s", text);
    return TNQ_ERR_MSG_LENGTH;
}

// Logs and nothing more: both TLV loops go on with the next TLV and keep the result they had, so
// an unknown type does not by itself fail the message.
void UnknownTlv(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType = 0x%x]", tlv.type);
}

// ---- Subscribe answers, by key kind ----

Result TNQ_ProcTeLspGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // Decoded here for the log and as a check of the form; TNQ_ProcGfdSubscribeAck is given the
    // raw TLV again, not this record.
    GfdiTeLspRecord record{};
    const Result result = TNQ_DecTlvGfdTeLsp(tlv, record, ctx);
    // Comes before the result is looked at, so that an answer that fails to decode is logged too.
    // The record is value-initialised, which keeps both indexes defined when the decode stops
    // early.
    TNQ_LOG_FillGfdLspMsgType(record.value.TunnelNameIndex, record.value.XcIndex, MSG_GFDI_TYPE_SUBSCRIBE, ctx);
    if (result != TNQ_OK) return result;
    TNQ_ProcGfdSubscribeAck(tlv, ctx);
    return TNQ_OK;
}

// A subscribe answer is sorted by what the tunnel asks for, as a report is; but GTPOAM is subscribed only to a
// tunnel's TP OAM, and its answer is that subscription's whatever the tunnel asks for. Taken as BFD for tunnel, it
// would be checked against the BFD agent's form and key and never match, and the subscription would be sent again
// for as long as the tunnel asked for its BFD state.
bool AnswersBfdForTunnel(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    // The sender is compared first, so an answer from GTPOAM is settled without a tunnel lookup.
    // For another sender the tunnel's request mode decides, or, when the FtId finds no tunnel,
    // whether the sender is the BFD agent.
    return ctx.peers.gfdiSender != ctx.peers.gtpoam.pid && TNQ_TunnelAsksForBfdState(ftId, ctx);
}

// Decodes once, then hands the answer to one of two owners: BFD for tunnel gets the raw TLV, TP
// OAM gets the decoded parts. What either of them makes of it is not returned: past the decode the
// result is TNQ_OK, so a failure here means a TLV that could not be decoded.
Result TNQ_ProcTunnelGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiTunnelRecord record{};
    GfdiLinkAlarm alarm{};
    GfdiIfInfo ifInfo{};
    MismatchCopies mismatch;
    const Result result = TNQ_DecTlvGfdTunnel(tlv, record, alarm, &mismatch.records, &ifInfo, ctx);
    TNQ_LOG_FillGfdTnlMsgType(record.value.FTID, MSG_GFDI_TYPE_SUBSCRIBE, ctx);
    if (result != TNQ_OK) return result;
    if (AnswersBfdForTunnel(record.value.FTID, ctx)) {
        TNQ_ProcGfdForTnlSubsAck(tlv, ctx);
    } else {
        // TP OAM first matches the answer to the subscribe request for this name index, then runs
        // it through the same steps as a notification. The state in the answer is therefore
        // stored, backed up and told to TEM like any report.
        TNQ_ProcGfdTpOamSubsAck(record, alarm, mismatch.records, ifInfo, ctx);
    }
    return TNQ_OK;
}

// Same path as the IPv4 layout, with the IPv6 record. The two must stay in step in how they choose
// between BFD for tunnel and TP OAM.
Result TNQ_ProcTunnelIpv6GfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiTunnelIpv6Record record{};
    GfdiLinkAlarm alarm{};
    GfdiIfInfo ifInfo{};
    MismatchCopies mismatch;
    const Result result = TNQ_DecTlvGfdTunnelV6(tlv, record, alarm, &mismatch.records, &ifInfo, ctx);
    TNQ_LOG_FillGfdTnlMsgType(record.value.FTID, MSG_GFDI_TYPE_SUBSCRIBE, ctx);
    if (result != TNQ_OK) return result;
    if (AnswersBfdForTunnel(record.value.FTID, ctx)) {
        TNQ_ProcGfdForTnlIpv6SubsAck(tlv, ctx);
    } else {
        TNQ_ProcGfdTpOamIpv6SubsAck(record, alarm, mismatch.records, ifInfo, ctx);
    }
    return TNQ_OK;
}

// There is no choice of owner here: an egress answer goes to egress OAM whoever sent it, and is
// matched by the key built from its trail trace instead of an FtId.
Result TNQ_ProcTeLspEgressOamGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiEgressRecord record{};
    GfdiLinkAlarm alarm{};
    GfdiIfInfo ifInfo{};
    MismatchCopies mismatch;
    if (Result result = TNQ_DecTlvGfdTelspEgress(tlv, record, alarm, &mismatch.records, &ifInfo, ctx);
        result != TNQ_OK) {
        return result;
    }
    // Recorded before the answer is checked against the request, so the black box also holds
    // answers that the next call turns away.
    TNQ_RecordReceivedGfdEgressOam(record, &alarm, BlackBoxEvent::Subscribe, ctx);
    TNQ_ProcGFDEgressOamTtsiSubsAck(record, alarm, mismatch.records, ifInfo, ctx);
    return TNQ_OK;
}

Result TNQ_ProcTeLspEgressOamIpv6GfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiEgressIpv6Record record{};
    GfdiLinkAlarm alarm{};
    GfdiIfInfo ifInfo{};
    MismatchCopies mismatch;
    if (Result result = TNQ_DecTlvGfdTelspEgressIpv6(tlv, record, alarm, &mismatch.records, &ifInfo, ctx);
        result != TNQ_OK) {
        return result;
    }
    TNQ_ProcGFDEgressOamTtsiIpv6SubsAck(record, alarm, mismatch.records, ifInfo, ctx);
    return TNQ_OK;
}

// ---- Unsubscribe answers ----

Result TNQ_ProcTeLspGfdUnSubsAck(Bytes, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // The whole message is a parameter because the unsubscribe table's signature has it; this
    // handler works from the TLV alone and leaves it unnamed.
    GfdiTeLspRecord record{};
    const Result result = TNQ_DecTlvGfdUnSubsAck(tlv, record, ctx);
    TNQ_LOG_FillGfdLspMsgType(record.value.TunnelNameIndex, record.value.XcIndex, MSG_GFDI_TYPE_UNSUBSCRIBE, ctx);
    if (result != TNQ_OK) return result;
    TNQ_ProcGfdUnsubscribeAck(tlv, ctx);
    return TNQ_OK;
}

// An unsubscription is answered by whom it went to, whatever the tunnel asks for by now.
bool FromBfdAgent(TNQ_LOCAL_S& ctx) { return ctx.peers.gfdiSender == ctx.peers.gfd.pid; }

Result TNQ_ProcTunnelGfdUnSubsAck(Bytes, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiTunnelRecord record{};
    GfdiLinkAlarm alarm{};
    // The null pointers stand for the mismatch records and the interface data, which an
    // unsubscribe answer has no use for: it confirms a request and stores no state in the tunnel.
    const Result result = TNQ_DecTlvGfdTunnel(tlv, record, alarm, nullptr, nullptr, ctx);
    TNQ_LOG_FillGfdTnlMsgType(record.value.FTID, MSG_GFDI_TYPE_UNSUBSCRIBE, ctx);
    if (result != TNQ_OK) return result;
    // Differs on purpose from the subscribe side. A tunnel may have dropped its BFD request by the
    // time the answer comes; going by its request mode would then hand the BFD agent's answer to
    // TP OAM, which would look for a request of its own.
    if (FromBfdAgent(ctx)) {
        TNQ_ProcGfdForTnlUnsubsAck(tlv, ctx);
    } else {
        TNQ_ProcGfdTpOamUnsubsAck(record, alarm, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcTunnelIpv6GfdUnSubsAck(Bytes, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiTunnelIpv6Record record{};
    GfdiLinkAlarm alarm{};
    if (Result result = TNQ_DecTlvGfdTunnelV6(tlv, record, alarm, nullptr, nullptr, ctx); result != TNQ_OK) {
        return result;
    }
    if (FromBfdAgent(ctx)) {
        TNQ_ProcGfdForTnlIpv6UnsubsAck(tlv, ctx);
    } else {
        TNQ_ProcGfdTpOamIpv6UnsubsAck(record, alarm, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcTeLspEgressOamGfdUnSubsAck(Bytes, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiEgressRecord record{};
    GfdiLinkAlarm alarm{};
    if (Result result = TNQ_DecTlvGfdTelspEgress(tlv, record, alarm, nullptr, nullptr, ctx); result != TNQ_OK) {
        return result;
    }
    // No alarm is passed, unlike for a subscribe answer: what is recorded is the end of a
    // subscription, not a state.
    TNQ_RecordReceivedGfdEgressOam(record, nullptr, BlackBoxEvent::Unsubscribe, ctx);
    TNQ_ProcGFDEgressOamTtsiUnSubsAck(tlv, alarm, ctx);
    return TNQ_OK;
}

Result TNQ_ProcTeLspEgressOamGfdIpv6UnSubsAck(Bytes, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiEgressIpv6Record record{};
    GfdiLinkAlarm alarm{};
    if (Result result = TNQ_DecTlvGfdTelspEgressIpv6(tlv, record, alarm, nullptr, nullptr, ctx); result != TNQ_OK) {
        return result;
    }
    TNQ_ProcGFDEgressOamTtsiIpv6UnSubsAck(tlv, alarm, ctx);
    return TNQ_OK;
}

// ---- The tables ----

struct SubscribeAnswerRow {
    uint16_t tlvType;
    Result (*handler)(const Tlv& tlv, TNQ_LOCAL_S& ctx);
};

// Kept apart from SubscribeAnswerRow because its handlers also take the whole message. RowOf
// serves both, since it needs no more than the names tlvType and handler.
struct UnsubscribeAnswerRow {
    uint16_t tlvType;
    Result (*handler)(Bytes message, const Tlv& tlv, TNQ_LOCAL_S& ctx);
};

// A new kind of key needs a row here and one in the unsubscribe table; without it the answer ends
// in UnknownTlv.
constexpr SubscribeAnswerRow g_TnqProcGfdSubsAckFuncTable[] = {
    {TLV_GFDI_TYPE_TELSP, TNQ_ProcTeLspGfdSubsAck},
    {TLV_GFDI_TYPE_CRC, TNQ_ProcTeLspCrcErrorGfdSubsAck},
    {TLV_GFDI_TYPE_TUNNEL, TNQ_ProcTunnelGfdSubsAck},
    {TLV_GFDI_TYPE_TUNNEL_IPV6, TNQ_ProcTunnelIpv6GfdSubsAck},
    {TLV_GFDI_LINKTYPE_RING_S, TNQ_ProcRingGfdSubsAck},
    {TLV_GFDI_TYPE_TELSP_EGRESS, TNQ_ProcTeLspEgressOamGfdSubsAck},
    {TLV_GFDI_TYPE_TELSP_EGRESS_IPV6, TNQ_ProcTeLspEgressOamIpv6GfdSubsAck},
    {TLV_GFDI_TYPE_SLSP, TNQ_ProcSLspGfdSubsAck},
};

constexpr UnsubscribeAnswerRow g_TnqProcGfdUnSubsAckFuncTable[] = {
    {TLV_GFDI_TYPE_TELSP, TNQ_ProcTeLspGfdUnSubsAck},
    {TLV_GFDI_TYPE_CRC, TNQ_ProcTeLspCrcErrorGfdUnSubsAck},
    {TLV_GFDI_TYPE_TUNNEL, TNQ_ProcTunnelGfdUnSubsAck},
    {TLV_GFDI_TYPE_TUNNEL_IPV6, TNQ_ProcTunnelIpv6GfdUnSubsAck},
    {TLV_GFDI_LINKTYPE_RING_S, TNQ_ProcRingGfdUnSubsAck},
    {TLV_GFDI_TYPE_TELSP_EGRESS, TNQ_ProcTeLspEgressOamGfdUnSubsAck},
    {TLV_GFDI_TYPE_TELSP_EGRESS_IPV6, TNQ_ProcTeLspEgressOamGfdIpv6UnSubsAck},
    {TLV_GFDI_TYPE_SLSP, TNQ_ProcSLspGfdUnSubsAck},
};

// Takes the table by reference, so N follows its rows and no count has to be kept. The code is
// compared at 32 bits without narrowing: 0x10001 matches no row, where a cut to 16 bits would find
// the row of 0x0001. A row without a handler is passed over, so a caller may call what it gets.
template <class Row, size_t N>
const Row* RowOf(const Row (&table)[N], uint32_t code) {
    for (const Row& row : table) {
        if (row.tlvType == code && row.handler) return &row;
    }
    return nullptr;
}

// ---- Messages ----

TlvReader TlvsOf(Bytes message) { return TlvReader(message, sizeof(GFDI_MSG_HEADER_S)); }

// TLVs are applied as they are read, so those ahead of a broken one have already taken effect when
// the length error is returned. Otherwise the result is that of the last TLV that had a row, or
// TNQ_OK when none had.
Result TNQ_RecvGfdSubscribeAck(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GFDI_TYPE_SUBSCRIBE ACK message!");
    TlvReader tlvs = TlvsOf(message);
    Result result = TNQ_OK;
    while (!tlvs.AtEnd()) {
        auto tlv = tlvs.Next();
        // Leaving the loop here is the one way to reach the check below with the reader short of
        // its end, and that check turns it into a length error.
        if (!tlv) {
            TNQ_REPORT_FAULT("a TLV of a subscribe answer runs past the message");
            break;
        }
        if (const SubscribeAnswerRow* row = RowOf(g_TnqProcGfdSubsAckFuncTable, tlv->type)) {
            result = row->handler(*tlv, ctx);
        } else {
            UnknownTlv(*tlv, ctx);
        }
    }
    if (!tlvs.AtEnd()) {
        return ReportLength("check msg length failed when decode gfd subs ack msg", ctx);
    }
    return result;
}

Result TNQ_RecvGfdUnsubscribeAck(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GFDI_TYPE_UNSUBSCRIBE ACK message!");
    TlvReader tlvs = TlvsOf(message);
    Result result = TNQ_OK;
    while (auto tlv = tlvs.Next()) {
        if (const UnsubscribeAnswerRow* row = RowOf(g_TnqProcGfdUnSubsAckFuncTable, tlv->type)) {
            result = row->handler(message, *tlv, ctx);
        } else {
            UnknownTlv(*tlv, ctx);
        }
    }
    // The loop stops both at the end of the message and at a TLV that cannot be read; AtEnd tells
    // the two apart.
    if (!tlvs.AtEnd()) return ReportLength("Check message length error! ", ctx);
    return result;
}

// Answered even when it could not be applied: the agent would otherwise repeat it for ever.
Result TNQ_RecvGfdNotify(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GFDI_TYPE_NOTIFY message!");
    TNQ_ProcGfdNotify(message, ctx);
    TNQ_INFO(ctx, "Send notify lsp state ACK message to gfd.");
    // The result is that of sending the answer, not of applying the report. The sender is read
    // from the context after the processing, which works because TNQ_RecvGfdMsg clears it only
    // once the handler has returned.
    return TNQ_SendGfdiNotifyAckMsg(ctx.peers.gfdiSender, message, ctx);
}

Result TNQ_RecvGfdInfoComplete(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GFDI_TYPE_INFO_COMPLETE message!");
    const Channel channel = TNQ_GetGfdiMmgrInstBySendPid(ctx.peers.gfdiSender, ctx);
    // A sender without a channel gets no answer, and nothing is subscribed or marked complete; the
    // message still counts as handled.
    if (!channel) return TNQ_OK;
    TNQ_INFO(ctx, "Send gfd info Complete ACK message to gfd.");
    // The answer goes out ahead of the subscriptions. Its result is kept for the caller but holds
    // nothing up: the count, the subscriptions and the flag follow even if the send failed.
    const Result result = TNQ_SendGfdiInfoCompleteMsg(channel, message, ctx);
    ++ctx.peers.gfdInfoCompletes;
    TNQ_SubscirbeDataWithGfd(ctx);
    ctx.peers.GfdCollectComplete = true;
    return result;
}

struct MsgRow {
    uint8_t msgType;
    Result (*handler)(Bytes message, TNQ_LOCAL_S& ctx);
};

constexpr MsgRow g_TnqGfdMsgFuncTable[] = {
    {MSG_GFDI_TYPE_REGISTER, TNQ_ProcGfdRegAck},
    {MSG_GFDI_TYPE_SUBSCRIBE, TNQ_RecvGfdSubscribeAck},
    {MSG_GFDI_TYPE_UNSUBSCRIBE, TNQ_RecvGfdUnsubscribeAck},
    {MSG_GFDI_TYPE_NOTIFY, TNQ_RecvGfdNotify},
    {MSG_GFDI_TYPE_INFO_COMPLETE, TNQ_RecvGfdInfoComplete},
};

// RowOf cannot serve here, as these rows are keyed by msgType. A null return makes Receive report
// the message as erroneous.
const MsgRow* MsgRowOf(uint8_t msgType) {
    for (const MsgRow& row : g_TnqGfdMsgFuncTable) {
        if (row.msgType == msgType && row.handler) return &row;
    }
    return nullptr;
}

// The checks run from the outside in: known sender, available peer, believable length, known type.
// Only then is a handler called, so handlers may rely on a whole header and on a sender set in the
// context.
Result Receive(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    const auto header = Load<GFDI_MSG_HEADER_S>(received.data);
    TNQ_INFO(ctx, "TNQ_GFD_MSG_CHECK_BYTEORDER_EQUAL_NET is %u.",
             (header.ucFlags & GFDI_FLAG_HOST_ORDER) == 0 ? 1u : 0u);
    const uint32_t sender = YAX_MsgSendCidGet(received);
    // Handlers are not passed the sender; they read it here to tell the BFD agent from GTPOAM and
    // to address their answers. It has to be set before any of them runs.
    ctx.peers.gfdiSender = sender;
    TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(sender, ctx);
    if (!peer) {
        TNQ_ERROR(ctx, "Can't find the comp info by pid 0x%x.", sender);
        return 1;
    }
    // Counted ahead of the availability check, so receivedMsgs includes the messages dropped
    // below.
    ++peer->receivedMsgs;
    if (!TNQ_IsAvailable(*peer)) {
        ++ctx.peers.gfdiDrops;
        TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Gfdi, header.ucMsgType,
                       "Receiving message from Gfd while target component status unavailable, message dropped.");
        // A drop is no failure: it shows in gfdiDrops and not in the peer's message results. The
        // handler never runs, so a dropped notify is not answered either.
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "TNQ receive message from gfd[PID=0x%x]:[MsgType=%u, MsgLen=%u]", sender, header.ucMsgType,
             header.usMsgLen.value());
    const size_t length = header.usMsgLen;
    // The header must have arrived, and the claimed length must cover it without exceeding what
    // came. With 100 bytes received, a claim of 120 is refused, while a claim of 60 passes if the
    // header fits in it, and the other 40 bytes are cut off below.
    if (!Holds<GFDI_MSG_HEADER_S>(received.data) || length < sizeof(GFDI_MSG_HEADER_S) ||
        length > received.data.size()) {
        const Result result = ReportLength("Check gfd message length failed!", ctx);
        TNQ_CountMsgResult(*peer, result);
        return result;
    }
    const MsgRow* row = MsgRowOf(header.ucMsgType);
    if (!row) {
        TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, sender, ctx);
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, header.ucMsgType,
                       "Receive unknown GFD message. (Type=%d)", header.ucMsgType);
        TNQ_CountMsgResult(*peer, TNQ_ERR_MSG_LENGTH);
        return TNQ_ERR_MSG_LENGTH;
    }
    // Handlers see exactly the claimed length, so the TLV readers end where the message does and
    // an echo carries no trailing bytes.
    const Result result = row->handler(received.data.first(length), ctx);
    TNQ_CountMsgResult(*peer, result);
    return result;
}

}  // namespace

// The body is not read: what is verified is that a register request is open on the channel the
// answer came by.
Result TNQ_ProcGfdRegAck(Bytes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GFDI_TYPE_REGISTER ACK message!");
    const Channel channel = TNQ_GetGfdiMmgrInstBySendPid(ctx.peers.gfdiSender, ctx);
    if (!channel) return TNQ_OK;
    return TNQ_VerifyGfdiRegisterMsg(channel, kOperRegister, ctx);
}

Result TNQ_RecvGfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const Result result = Receive(message, ctx);
    // Cleared here, after Receive, because Receive has several early returns; this one line covers
    // them all, and no sender is left over once the message is done.
    ctx.peers.gfdiSender = 0;
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process GFD message failed! return code = %d", result);
    return result;
}

// The BFD agent knows a tunnel only through BFD for tunnel: what it says of a tunnel that has gone is answered as
// BFD for tunnel, so that the subscription is taken back from it by the FtId, and GTPOAM hears nothing of it.
bool TNQ_TunnelAsksForBfdState(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    // With no tunnel to ask, the answer depends on gfdiSender, so it has meaning only while a
    // message is being received.
    if (!tunnel) return FromBfdAgent(ctx);
    // Tests the subscribe bit alone: a tunnel whose BFD mode has other bits set but not this one
    // does not ask for the state.
    return (tunnel->Bfd4TunnelReqMode & TNQ_BFD_MODE_SUBSCRIBE) != 0;
}
