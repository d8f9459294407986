// The packers of GTPOAMI, which the channel calls at send time. Each asks for its room before it writes; a
// tunnel session's tunnel is looked up again by its name index, and one that has gone is not sent.
//
// An egress OAM's delete asks for as much room as its add, though it is shorter.
#include "channels/gtpoami_codec.h"
#include "store/tunnel.h"

using namespace gtpoami;

namespace {

constexpr size_t kHeader = sizeof(GTPOAMI_MSG_HEADER_S);
constexpr size_t kTlv = sizeof(TlvHeader);
// A session add is two TLV heads, the tunnel body and one trail trace. The trace is nested, but
// its head still takes room and has to be counted.
constexpr size_t kAddTunnelTlv = kTlv + sizeof(TunnelBody) + kTlv + sizeof(Ttsi);
constexpr size_t kAddTunnelIpv6Tlv = kTlv + sizeof(TunnelBody) + kTlv + sizeof(TtsiV6);
constexpr size_t kDelTunnelTlv = kTlv + sizeof(TunnelBody);
constexpr size_t kSmoothReqAnswer = kHeader + kTlv + sizeof(be32);
// Fixed amounts to ask for, not lengths that are sent; the length in the header is measured after
// encoding. The IPv6 figure is 24 bytes larger, the same gap as between the two add messages, 92
// and 68.
constexpr size_t kEgressOamMsgRoom = 80;
constexpr size_t kEgressOamIpv6MsgRoom = 104;
// Ties the structures to the message sizes, so a changed field or padding stops the build. The
// figures also give the parts: 28 less the 4-byte code leaves 24 for header and TLV head, and 48
// less 24 leaves 24 for the tunnel body.
static_assert(kHeader + kAddTunnelTlv == 68 && kHeader + kAddTunnelIpv6Tlv == 92 && kHeader + kDelTunnelTlv == 48 &&
              kSmoothReqAnswer == 28);

// Has to agree with the encoder's own family test. If the two drifted apart, room would be checked
// for the 68-byte form while the 92-byte form was written.
bool IsIpv6Form(const TNQ_TUNNEL_CB_S& tunnel) { return tunnel.Is(TNQ_TNNL_TYPE_IPV6) || tunnel.Is(TNQ_TNNL_TYPE_SRH); }

// Room for the TLV alone, without a message header. As with whole messages, the IPv6 form asks for
// 24 bytes more than the default, 80 against 56.
size_t EgressOamTlvRoom(uint16_t tlvType) {
    switch (tlvType) {
        case TLV_GTPOAMI_TYPE_TTSI_V6: return 80;
        case TLV_GTPOAMI_TYPE_TELSP: return 48;
        default: return 56;
    }
}

uint32_t BatchSequence(Channel channel) {
    uint32_t number = 0;
    // If the channel can't give its current number, 1 is used, so the message is still sent.
    if (QWIXT_GetCurrSN(channel, kBatchSpace, number) != QWIXT_OK) number = 1;
    return number;
}

void LogHeader(const GTPOAMI_MSG_HEADER_S& header, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ send msg to TPOAM:[MsgType=%u, TransNum=%u, SeqNum=%u, MsgLen=%u],", unsigned{header.ucMsgType},
             header.uiTransNum.value(), header.uiSeqNum.value(), unsigned{header.usMsgLen.value()});
}

// The answer is a header alone: its transaction number is the one in the pack parameters, and its
// sequence number is read from the batch space while packing. The notice handler therefore resets
// that space before it sends this answer.
Result TNQ_PackGtpoamiMsgNotifySeqAck(Channel channel, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Pack Notify Seq Ack message to tpoam.");
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, kHeader, pack.usMsgType,
            "The buffer is not enough to pack gtpoami Notify Seq Ack msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    LogHeader(TNQ_EncodeGtpoamiHeader(out, static_cast<uint8_t>(pack.usMsgType), pack.uiMsgSn, BatchSequence(channel)),
              ctx);
    return TNQ_OK;
}

Result TNQ_PackGtpoamiMsgAddTnlSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The lookup comes before the room check because the tunnel's family decides how much is
    // needed: 68 bytes for IPv4, 92 for IPv6. A missing tunnel gives TNQ_ERR_CANNOT_PACK, which a
    // caller can tell from a full buffer.
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(entry.uiNumber, ctx);
    if (!tunnel) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                          "Tnq do not find tunnel cb when send gtpoami add session msg [stId = 0x%x]", entry.uiNumber);
        return TNQ_ERR_CANNOT_PACK;
    }
    const size_t needed = kHeader + (IsIpv6Form(*tunnel) ? kAddTunnelIpv6Tlv : kAddTunnelTlv);
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, needed, pack.usMsgType,
            "The buffer is not enough to pack gtpoami add session msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // Encoding also records the far end in the black box, so it must not start until the room is
    // certain. A refused message leaves both the buffer and the record untouched.
    TNQ_EncodeMsgGtpoamiTnlDetect(out, pack, entry, *tunnel, ctx);
    return TNQ_OK;
}

// Looks up no tunnel, unlike the add. TNQ_ProcGtpoamiAddTnlAck depends on this, as it withdraws a
// session precisely when the tunnel can no longer be found.
Result TNQ_PackGtpoamiMsgDelTnlSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, kHeader + kDelTunnelTlv, pack.usMsgType,
            "The buffer is not enough to pack gtpoami del session msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgGtpoamiDelTnlDetect(out, pack, entry, ctx);
    return TNQ_OK;
}

Result TNQ_PackGtpoamiMsgEgressOam(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry,
                                   TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Chosen by TLV type alone: 104 for the IPv6 trail trace, 80 for the rest. The message type
    // plays no part.
    const size_t needed = pack.usTlvType == TLV_GTPOAMI_TYPE_TTSI_V6 ? kEgressOamIpv6MsgRoom : kEgressOamMsgRoom;
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, needed, pack.usMsgType,
            "The buffer is not enough to pack gtpoami add session msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgGtpoamiEgressOam(out, pack, entry, ctx);
    return TNQ_OK;
}

}  // namespace

// A bare header, so the header's size is all the room it needs.
Result TNQ_PackGtpoamiMsgCollectAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, kHeader, pack.usMsgType,
            "The buffer is not enough to pack gtpoami collect msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgGtpoamiCollectAck(out, pack.uiMsgSn, ctx);
    return TNQ_OK;
}

Result TNQ_PackGtpoamiMsgSmoothReqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Pack smooth request ack message to tpoam.");
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, kSmoothReqAnswer, pack.usMsgType,
            "The buffer is not enough to pack tpoam smooth req ack msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgGtpoamiSmoothReqAck(pack, out, ctx);
    return TNQ_OK;
}

// The sequence notice is the one TLV type taken here. Any other is logged and refused before
// anything is written.
Result TNQ_PackGtpoamiMsgNotify(Channel channel, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Pack gtpoami notify message to tpoam.");
    if (pack.usTlvType == TLV_GTPOAMI_TYPE_NOTIFY_SEQ) return TNQ_PackGtpoamiMsgNotifySeqAck(channel, pack, out, ctx);
    TNQ_GTPOAMI_ERROR(ctx, ErrorType::Encode, pack.usMsgType, "TNQ gtpoami notify tlv type, [usTlvType = 0x%x]",
                      unsigned{pack.usTlvType});
    return TNQ_ERR_CANNOT_PACK;
}

// Begin and end share this packer and differ only in the message type they are given. Both are
// bare headers with transaction number 0 and the batch space's current number.
Result TNQ_PackGtpoamiMsgSmooth(Channel channel, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Pack smooth begin/end message to tpoam.");
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, kHeader, pack.usMsgType,
            "The buffer is not enough to pack gtpoami smooth begin/end msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    LogHeader(TNQ_EncodeGtpoamiHeader(out, static_cast<uint8_t>(pack.usMsgType), 0, BatchSequence(channel)), ctx);
    return TNQ_OK;
}

Result TNQ_PackGtpoamiMsgSession(const TNQ_PACK_MSG_PARA_S& pack, GtpoamiEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    // The TLV type decides which structure the entry is cast to, and the cast is not checked at
    // run time. An entry queued with a TLV type of the other kind would be read as the wrong
    // structure. Egress OAM leaves here whatever its message type, so the switch below is for
    // tunnel sessions alone.
    if (IsEgressOamTlv(pack.usTlvType)) {
        return TNQ_PackGtpoamiMsgEgressOam(pack, static_cast<TNQ_GTPOAM_EGRESS_OAM_ENTRY_S&>(entry), out, ctx);
    }
    const auto& session = static_cast<TNQ_GTPOAM_SESSION_ENTRY_S&>(entry);
    switch (pack.usMsgType) {
        case MSG_GTPOAMI_TYPE_ADD: return TNQ_PackGtpoamiMsgAddTnlSession(pack, session, out, ctx);
        case MSG_GTPOAMI_TYPE_DELETE: return TNQ_PackGtpoamiMsgDelTnlSession(pack, session, out, ctx);
        // A tunnel session message is an add or a delete. A batch update of a session is refused
        // here.
        default:
            TNQ_GTPOAMI_ERROR(ctx, ErrorType::Encode, pack.usMsgType, "TNQ unknow [usTlvType = 0x%x]",
                              unsigned{pack.usMsgType});
            return TNQ_ERR_CANNOT_PACK;
    }
}

// Writes the session's TLV and no header, so the caller has to supply the header and set its
// length. The room asked for is that of the whole message less the header.
Result TNQ_PackGtpoamiTlvAddTnlSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(entry.uiNumber, ctx);
    if (!tunnel) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                          "Tnq do not find tunnel cb when send gtpoam add session tlv Stid = %u", entry.uiNumber);
        return TNQ_ERR_CANNOT_PACK;
    }
    const size_t needed = IsIpv6Form(*tunnel) ? kAddTunnelIpv6Tlv : kAddTunnelTlv;
    // Tested directly so that the error can also name the tunnel's type, which shows which of the
    // two sizes was needed.
    if (out.Room() < needed) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::Encode, pack.usMsgType,
                          "The buffer is not enough to pack gtpoami add session tlv[usTnlType = 0x%x] "
                          "[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                          unsigned{tunnel->TnnlType}, static_cast<unsigned>(needed), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvGtpoamiTnlDetect(pack, out, entry, *tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_PackGtpoamiTlvDelTnlSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, kDelTunnelTlv, pack.usMsgType,
            "The buffer is not enough to pack gtpoami del session tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // Clears the far-end records as well, so the room check above has to come first: a refused TLV
    // must not lose them.
    TNQ_EncodeTlvGtpoamiDelTnlDetect(out, pack, entry, ctx);
    return TNQ_OK;
}

// The room depends on the TLV type and is checked before encoding, since the encoder may also make
// a black-box entry. The message type is still read further down: a delete leaves out the nested
// tunnel.
Result TNQ_PackGtpoamiTlvEgressOam(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry,
                                   TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_GTPOAMI_SHORT_OF(
            ctx, out, EgressOamTlvRoom(pack.usTlvType), pack.usMsgType,
            "The buffer is not enough to pack gtpoami add egress oam tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvGtpoamiEgressOam(pack, out, entry, ctx);
    return TNQ_OK;
}
