// Receives GTPOAMI from GTPOAM: its answers to session adds and deletes, its notice that it restarted its numbering,
// and its collect, smooth request and answers to a batch's begin and end, which go to the smoothing handlers.
//
// A tunnel session that GTPOAM has answered is what subscribes the tunnel's OAM state, and a verified delete is what
// unsubscribes it. An answer is acted on only once matched with what is outstanding; an answer for a tunnel that has
// gone withdraws its session at once. Walks read only what lies inside `usMsgLen`, and TLVs before a fault keep
// their effect.
#include "channels/gtpoami_codec.h"
#include "display/black_box.h"
#include "frame/event_log.h"
#include "ha/active_smoothing.h"
#include "ha/server_smoothing.h"
#include "liveness/gfd.h"
#include "store/tunnel.h"

using namespace gtpoami;

namespace {

constexpr size_t kHeader = sizeof(GTPOAMI_MSG_HEADER_S);

bool IsIpv6Form(uint16_t tnnlType) { return (tnnlType & (TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRH)) != 0; }

// Logs the text and hands back the length error, so a caller can report and return in one
// statement. The text goes through "%s" and is not itself used as a format.
Result ReportDecode(uint8_t msgType, const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_GTPOAMI_ERROR(ctx, ErrorType::Decode, msgType, "%s", text);
    return TNQ_ERR_MSG_LENGTH;
}

// Same shape as the sender's subjects, with the tunnel id cut to the 16 bits that a key holds.
EgressOamSubject SubjectOf(const GtpoamTtsiRecord& ttsi) {
    return {true, ttsi.RemoteTtsiLsrId, static_cast<uint16_t>(ttsi.RemoteTtsiTunnelId), 0};
}

EgressOamSubject SubjectOf(const GtpoamTelspRecord& telsp) { return {false, 0, 0, telsp.LspNameIndex}; }

// Rebuilds the key that the sender took its fields from. An entry with tunnelId 7 was sent with
// RemoteTtsiTunnelId 7, and here the 7 goes back into tunnelId. Everything not carried in the
// answer stays zero, so a match can rest only on the type and these two fields.
TNQ_LSP_KEY_S ProbeKey(const GtpoamTtsiRecord& ttsi) {
    TNQ_LSP_KEY_S key{};
    key.type = LspKeyType::P2p;
    key.tunnelId = static_cast<uint16_t>(ttsi.RemoteTtsiTunnelId);
    key.ipv4.extTunnelId = ttsi.RemoteTtsiLsrId;
    return key;
}

TNQ_LSP_KEY_S ProbeKey(const GtpoamTelspRecord& telsp) { return MakeStaticCrLspKey(telsp.LspNameIndex); }

// The IPv6 counterpart: the remote address returns to the key's ingress field, where the encoder
// took it from.
TNQ_LSP_KEY_S ProbeKey(const GtpoamTtsiV6Record& ttsi) {
    TNQ_LSP_KEY_S key{};
    key.type = LspKeyType::Ipv6;
    key.tunnelId = static_cast<uint16_t>(ttsi.RemoteTtsiTunnelId);
    key.ipv6.ingress = ttsi.RemoteTtsiLsrId;
    return key;
}

// The tunnel TLV that follows a trail trace inside an egress OAM's TLV, if there is one.
GtpoamTunnelRecord NestedTunnel(const Tlv& tlv, size_t fixedSize, bool ipv6, TNQ_LOCAL_S& ctx) {
    // Stays zeroed when no nested TLV follows. Its VRFIndex is then 0, so an answer without a
    // tunnel still passes the VRF check in TNQ_ProcGtpoamiAddEgressOamAck.
    GtpoamTunnelRecord record{};
    // fixedSize has to be the size of the structure that opens the outer TLV, Ttsi, TtsiV6 or
    // Telsp. A wrong one would start reading in the middle of a field. Just the first TLV behind
    // it is read.
    TlvReader nested = tlv.SubTlvs(fixedSize);
    if (const auto inner = nested.Next()) {
        if (ipv6) {
            TNQ_DecTlvGtpoamiAddTunnelIpv6(*inner, record, ctx);
        } else {
            TNQ_DecTlvGtpoamiAddTunnel(*inner, record, ctx);
        }
    }
    return record;
}

// The result says only whether the type was known. What the handlers return is not passed on, so
// an answer that matches nothing outstanding does not by itself turn the message into a decode
// error.
Result AddAnswerTlv(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_GTPOAMI_TYPE_TUNNEL:
        case TLV_GTPOAMI_TYPE_OAM_TUNNEL: {
            GtpoamTunnelRecord record{};
            TNQ_DecTlvGtpoamiAddTunnel(tlv, record, ctx);
            TNQ_ProcGtpoamiAddTnlAck(record, ctx);
            return TNQ_OK;
        }
        case TLV_GTPOAMI_TYPE_TTSI: {
            GtpoamTtsiRecord ttsi{};
            TNQ_DecTlvGtpoamiTtsi(tlv, ttsi, ctx);
            const GtpoamTunnelRecord tunnel = NestedTunnel(tlv, sizeof(Ttsi), false, ctx);
            // Recorded before the answer is matched, so the black box shows what arrived even if
            // nothing was waiting for it. No FTID is given on the receiving side.
            TNQ_RecordGtpoamEgressOamInfoBlackBox(SubjectOf(ttsi), std::nullopt, BlackBoxDirection::Receive,
                                                  BlackBoxEvent::Create, ctx);
            TNQ_ProcGtpoamiAddEgressOamAck(tunnel, ProbeKey(ttsi), kOperAddTtsi, ctx);
            return TNQ_OK;
        }
        case TLV_GTPOAMI_TYPE_TELSP: {
            GtpoamTelspRecord telsp{};
            TNQ_DecTlvGtpoamiTelsp(tlv, telsp, ctx);
            const GtpoamTunnelRecord tunnel = NestedTunnel(tlv, sizeof(Telsp), false, ctx);
            TNQ_RecordGtpoamEgressOamInfoBlackBox(SubjectOf(telsp), std::nullopt, BlackBoxDirection::Receive,
                                                  BlackBoxEvent::Create, ctx);
            TNQ_ProcGtpoamiAddEgressOamAck(tunnel, ProbeKey(telsp), kOperAddTelsp, ctx);
            return TNQ_OK;
        }
        case TLV_GTPOAMI_TYPE_TTSI_V6: {
            GtpoamTtsiV6Record ttsi{};
            TNQ_DecTlvGtpoamiTtsiIpv6(tlv, ttsi, ctx);
            const GtpoamTunnelRecord tunnel = NestedTunnel(tlv, sizeof(TtsiV6), true, ctx);
            // No black-box entry is made for the IPv6 form, in line with the sending side.
            TNQ_ProcGtpoamiAddEgressOamAck(tunnel, ProbeKey(ttsi), kOperAddTtsiV6, ctx);
            return TNQ_OK;
        }
        default:
            TNQ_GTPOAMI_ERROR(ctx, ErrorType::Decode, MSG_GTPOAMI_TYPE_ADD, "UNKOWN [usTlvType = 0x%x]",
                              unsigned{tlv.type});
            return TNQ_ERR_MSG_LENGTH;
    }
}

// Works like the add answers, but reads no nested tunnel, as a delete is sent without one. Each
// egress OAM form passes its own delete operation, so an answer is matched against the operation
// of its kind.
Result DelAnswerTlv(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_GTPOAMI_TYPE_TUNNEL:
        case TLV_GTPOAMI_TYPE_OAM_TUNNEL: {
            GtpoamTunnelRecord record{};
            TNQ_DecTlvTpoamiDelAck(tlv, record, ctx);
            TNQ_ProcGtpoamiDelTnlAck(record, ctx);
            return TNQ_OK;
        }
        case TLV_GTPOAMI_TYPE_TTSI: {
            GtpoamTtsiRecord ttsi{};
            TNQ_DecTlvGtpoamiTtsi(tlv, ttsi, ctx);
            TNQ_RecordGtpoamEgressOamInfoBlackBox(SubjectOf(ttsi), std::nullopt, BlackBoxDirection::Receive,
                                                  BlackBoxEvent::Delete, ctx);
            TNQ_VerifyGtpoamiEgressOamMsg(ProbeKey(ttsi), TNQ_GTPOAM_DEL_EGRESS_OAM, ctx);
            return TNQ_OK;
        }
        case TLV_GTPOAMI_TYPE_TELSP: {
            GtpoamTelspRecord telsp{};
            TNQ_DecTlvGtpoamiTelsp(tlv, telsp, ctx);
            TNQ_RecordGtpoamEgressOamInfoBlackBox(SubjectOf(telsp), std::nullopt, BlackBoxDirection::Receive,
                                                  BlackBoxEvent::Delete, ctx);
            TNQ_VerifyGtpoamiEgressOamMsg(ProbeKey(telsp), TNQ_GTPOAM_DEL_STATIC_EGRESS_OAM, ctx);
            return TNQ_OK;
        }
        case TLV_GTPOAMI_TYPE_TTSI_V6: {
            GtpoamTtsiV6Record ttsi{};
            TNQ_DecTlvGtpoamiTtsiIpv6(tlv, ttsi, ctx);
            TNQ_VerifyGtpoamiEgressOamMsg(ProbeKey(ttsi), TNQ_GTPOAM_DEL_IPV6_EGRESS_OAM, ctx);
            return TNQ_OK;
        }
        default:
            TNQ_GTPOAMI_ERROR(ctx, ErrorType::Decode, MSG_GTPOAMI_TYPE_DELETE, "UNKOWN [usTlvType = 0x%x]",
                              unsigned{tlv.type});
            return TNQ_ERR_MSG_LENGTH;
    }
}

// Every TLV is handled, unknown ones are recorded; the lengths must add up to the message's.
Result WalkAnswer(Bytes message, uint8_t msgType, Result (*handle)(const Tlv&, TNQ_LOCAL_S&), const char* lengthText,
                  TNQ_LOCAL_S& ctx) {
    // A message of exactly the header's size is refused too, since an answer must name at least
    // one subject.
    if (message.size() <= kHeader) return ReportDecode(msgType, "there is no content when decode gtpoami ack msg", ctx);
    TlvReader tlvs(message, kHeader);
    Result result = TNQ_OK;
    while (auto tlv = tlvs.Next()) {
        // An unknown TLV marks the whole message as failed, but the walk goes on. Of three TLVs
        // with the second unknown, the first and third still take effect and the result is
        // TNQ_ERR_MSG_LENGTH.
        if (handle(*tlv, ctx) != TNQ_OK) result = TNQ_ERR_MSG_LENGTH;
    }
    // The reader also stops at a TLV that doesn't fit, so the end position is what tells a
    // finished walk from a broken one. This is known only after the TLVs before it have been
    // handled.
    if (!tlvs.AtEnd()) return ReportDecode(msgType, lengthText, ctx);
    return result;
}

Result TNQ_RecvGtpoamiAddAck(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GTPOAMI_TYPE_ADD ack message!");
    return WalkAnswer(message, MSG_GTPOAMI_TYPE_ADD, AddAnswerTlv, "Check GTPOAMI add ack msg length error! ", ctx);
}

Result TNQ_RecvGtpoamiDelAck(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GTPOAMI_TYPE_DELETE ack message!");
    return WalkAnswer(message, MSG_GTPOAMI_TYPE_DELETE, DelAnswerTlv, "Check GTPOAMI del ack msg length error! ", ctx);
}

void TNQ_GtpoamNotifyBatchUpdateBegin(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send batch update begin message to gtpoam.");
    // The begin message is handed over before smoothing starts, so that it is ahead of anything
    // the smoothing sends.
    TNQ_SendGtpoamHeaderMsg(kOperBatchBegin, EntryKind::Control, 0, ctx);
    TNQ_StartActiveSmoothing(gtpoam, SmoothSide::P2p, SmoothReason::Smooth, ctx);
}

void TNQ_GtpoamNotifyEndVerification(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx) {
    // The reason is cleared before the state changes, so whatever the change to finished sets off
    // no longer sees a verification in progress.
    gtpoam.ucProcState = SmoothReason::None;
    TNQ_ChangeActiveSmoothState(gtpoam, SmoothSide::P2p, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
}

// GTPOAM has numbered its messages anew: the batch channel starts again, and a batch still queued goes.
Result TNQ_ProcGtpoamNotify(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    if (tlv.type != TLV_GTPOAMI_TYPE_NOTIFY_SEQ) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::Decode, MSG_GTPOAMI_TYPE_NOTIFY, "Get unknown [tlv_type = 0x%x]",
                          unsigned{tlv.type});
        // An unknown notice is logged but counts as handled, so neither the channel nor a running
        // batch is disturbed.
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "TNQ receive TLV_GTPOAMI_TYPE_NOTIFY_SEQ in notify msg from gtpoam.");
    GtpoamPeer& gtpoam = ctx.peers.gtpoam;
    // A failed reset, or a missing channel, doesn't stop the rest: the old batch is still cleared,
    // the notice answered and smoothing carried on. The result is kept and returned at the end, so
    // the failure is still counted.
    const Result result = gtpoam.gtpoami ? QWIXT_ResetSeqType(gtpoam.gtpoami, kBatchSpace) : TNQ_ERR;
    // Must come after the reset and before the answer. The answer takes its sequence number from
    // the batch space when it is packed, so it has to find the space already reset, and clearing
    // later could throw away what the steps below queue.
    TNQ_ClearGtpoamSmthMsgAndTimer(gtpoam, ctx);
    TNQ_INFO(ctx, "Send notify sequence ack message to gtpoam.");
    TNQ_SendGtpoamHeaderMsg(kOperNotifySeqAnswer, EntryKind::Answer, transNum, ctx);
    // If the restart arrives during a verification, that verification is closed as finished and no
    // batch is begun. In every other state a new batch update starts.
    if (gtpoam.ucProcState == SmoothReason::Verification) {
        TNQ_GtpoamNotifyEndVerification(gtpoam, ctx);
    } else {
        TNQ_GtpoamNotifyBatchUpdateBegin(gtpoam, ctx);
    }
    return result;
}

// A notice carries exactly one TLV; a message too short for a TLV's head holds none.
Result TNQ_RecvGtpoamNotify(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GTPOAMI_TYPE_NOTIFY message!");
    TlvReader tlvs(message, kHeader);
    const auto tlv = tlvs.Next();
    // The first test catches a message with no whole TLV, the second one with anything left over
    // behind the first TLV. Both are made before the TLV is acted on, unlike in the answer walk.
    if (!tlv || !tlvs.AtEnd()) {
        return ReportDecode(MSG_GTPOAMI_TYPE_NOTIFY, "Check GTPOAM nodify message length failed!", ctx);
    }
    // Receive has already checked that the whole header is there. The notice's transaction number
    // is needed because the answer is sent with it.
    const auto header = Load<GTPOAMI_MSG_HEADER_S>(message);
    if (Result result = TNQ_ProcGtpoamNotify(*tlv, header.uiTransNum, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Process GTPOAM nodify message failed!");
        return result;
    }
    return TNQ_OK;
}

Result Collect(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GTPOAMI_TYPE_COLLECT message!");
    return TNQ_ProcGtpoamCollect(message, ctx);
}

Result SmoothRequest(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GTPOAMI_TYPE_SMOOTH_REQUEST message!");
    return TNQ_ProcGtpoamSmoothReq(message, ctx);
}

Result BeginAnswer(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN ack message!");
    return TNQ_ProcGtpoamSmoothBgnAck(message, ctx);
}

Result EndAnswer(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_GTPOAMI_TYPE_BATCH_UPDATE_END ack message!");
    return TNQ_ProcGtpoamSmoothEndAck(message, ctx);
}

// One message type and its handler. A handler is given the message from its header on, cut to
// usMsgLen.
struct MsgRow {
    uint8_t msgType;
    Result (*handler)(Bytes message, TNQ_LOCAL_S& ctx);
};

// Searched from the front by type, so the order of the rows doesn't matter, but a type listed
// twice would reach just its first handler. A new message type needs a row here, or it is rejected
// as unknown.
constexpr MsgRow g_TnqGtpoamMsgFuncTable[] = {
    {MSG_GTPOAMI_TYPE_COLLECT, Collect},
    {MSG_GTPOAMI_TYPE_ADD, TNQ_RecvGtpoamiAddAck},
    {MSG_GTPOAMI_TYPE_DELETE, TNQ_RecvGtpoamiDelAck},
    {MSG_GTPOAMI_TYPE_NOTIFY, TNQ_RecvGtpoamNotify},
    {MSG_GTPOAMI_TYPE_SMOOTH_REQUEST, SmoothRequest},
    {MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN, BeginAnswer},
    {MSG_GTPOAMI_TYPE_BATCH_UPDATE_END, EndAnswer},
};

Result Receive(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_GTPOAM_MSG_CHECK_BYTEORDER_EQUAL_NET is %u.", 1u);
    GtpoamPeer& gtpoam = ctx.peers.gtpoam;
    // Counted before any check, so dropped and malformed messages are included.
    ++gtpoam.receivedMsgs;
    const Bytes data = received.data;
    // Read straight from the bytes, ahead of the length checks, because the drop message below
    // needs a type to report. A message too short to hold that byte gets TNQ_NO_MSG_TYPE.
    const uint32_t msgType = data.size() > offsetof(GTPOAMI_MSG_HEADER_S, ucMsgType)
                                 ? data[offsetof(GTPOAMI_MSG_HEADER_S, ucMsgType)]
                                 : TNQ_NO_MSG_TYPE;
    // Messages are taken only while the peer is available, and only from the process id on record
    // for it. Others are counted and dropped with TNQ_OK, so they don't enter the peer's message
    // results or raise the caller's error log.
    if (!TNQ_IsAvailable(gtpoam) || YAX_MsgSendCidGet(received) != gtpoam.pid) {
        ++ctx.peers.bfdiDrops;
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::PeerUnavailable, msgType,
                          "Receiving message from gtpoam while target component status unavailable, message dropped.");
        return TNQ_OK;
    }
    const auto header = Load<GTPOAMI_MSG_HEADER_S>(data);
    // The stated length must cover the header and fit within the bytes received. With 40 bytes
    // received, a usMsgLen of 28 is accepted and one of 60 refused.
    if (!Holds<GTPOAMI_MSG_HEADER_S>(data) || header.usMsgLen < kHeader || header.usMsgLen > data.size()) {
        const Result result = ReportDecode(static_cast<uint8_t>(msgType), "Check gtpoam message length failed!", ctx);
        TNQ_CountMsgResult(gtpoam, result);
        return result;
    }
    const auto row = std::ranges::find(g_TnqGtpoamMsgFuncTable, header.ucMsgType, &MsgRow::msgType);
    // An unknown type also goes to the event log, with the sender's id, and counts as a failed
    // message.
    if (row == std::end(g_TnqGtpoamMsgFuncTable)) {
        TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, YAX_MsgSendCidGet(received), ctx);
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::Decode, header.ucMsgType, "Receive unknown GTPOAM message. (Type=%d)",
                          header.ucMsgType);
        TNQ_CountMsgResult(gtpoam, TNQ_ERR_MSG_LENGTH);
        return TNQ_ERR_MSG_LENGTH;
    }
    // The handler sees just the stated length: with 40 bytes received and usMsgLen 28, the last 12
    // are cut off and can't be taken for TLVs.
    const Result result = row->handler(data.first(header.usMsgLen), ctx);
    TNQ_CountMsgResult(gtpoam, result);
    return result;
}

}  // namespace

Result TNQ_ProcGtpoamiAddTnlAck(const GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    // An answer for a VRF other than 0 is passed over without an error, and nothing outstanding is
    // touched. Sessions are sent with VRFIndex 0.
    if (record.VRFIndex != 0) return TNQ_OK;
    const uint32_t stId = record.TunnelNameIndex;
    // The operation is combined with the answer's TLV type, so an answer must match in kind as
    // well as in number. It has to come first: a stray or repeated answer that fails the match
    // must not subscribe anything or send a delete.
    if (TNQ_VerifyGtpoamiTnlSessionMsg(stId, kOperAddSession | record.tlvType, ctx) != TNQ_OK) return TNQ_ERR;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(stId, ctx);
    if (!tunnel) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::NotFound, MSG_GTPOAMI_TYPE_ADD,
                          "Cannot find tunnel while proccess add detect ack message.(FTID=%d)", record.FTID);
        // The session was set up at the other end but its tunnel has gone here, so a delete is
        // sent at once, under the TLV type the answer came with. The packer for it needs no
        // tunnel.
        TNQ_SendGtpoamSessionMsg(stId, 0, kOperDelSession | record.tlvType, ctx);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Send subscribe message to tpoam with gfdi.");
    // The family is taken from the tunnel as it is now, not from the answer.
    TNQ_SendGfdiTnlSubsMsg(
        stId, IsIpv6Form(tunnel->TnnlType) ? TNQ_GFD_SUBSCRIBE_IPV6_TUNNEL : TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGtpoamiAddEgressOamAck(const GtpoamTunnelRecord& tunnel, const TNQ_LSP_KEY_S& key, uint32_t oper,
                                      TNQ_LOCAL_S& ctx) {
    // Returned for an answer in a foreign VRF, which is left unmatched.
    constexpr Result kNotTaken = 1;
    if (tunnel.VRFIndex != 0) return kNotTaken;
    return TNQ_VerifyGtpoamiEgressOamMsg(key, oper, ctx);
}

Result TNQ_ProcGtpoamiDelTnlAck(const GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    const uint32_t stId = record.TunnelNameIndex;
    // As with adds, the match comes first, so a delete answer that nobody is waiting for can't end
    // a live subscription.
    if (TNQ_VerifyGtpoamiTnlSessionMsg(stId, kOperDelSession | record.tlvType, ctx) != TNQ_OK) return TNQ_ERR;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(stId, ctx);
    // The tunnel may have been asked to subscribe again while the delete was on its way. The
    // subscription is then kept, and the answer is merely counted.
    if (tunnel && (tunnel->OamInfo.OamReqMode & TNQ_OAM_REQ_SUBSCRIBE) != 0) {
        ++ctx.peers.gtpoamHeldDeleteAnswers;
        TNQ_INFO(ctx, "The tunnel has subscribed tpoam, can not unsubscribe it.");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Send unsubscribe message to gtpoam.");
    // Also reached when the tunnel no longer exists, so the family is read from the answer's
    // TunnelType and not from the tunnel.
    TNQ_SendGfdiTnlSubsMsg(
        stId, record.TunnelType == kWireTunnelIpv6 ? TNQ_GFD_UNSUBSCRIBE_IPV6_TUNNEL : TNQ_GFD_UNSUBSCRIBE_TUNNEL, ctx);
    return TNQ_OK;
}

// Adds one log line for any failure and passes the code on unchanged. Dropped messages come back
// as TNQ_OK and so are not logged again here.
Result TNQ_RecvGtpoamiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const Result result = Receive(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process GTPOAM message failed! return code = %d", result);
    return result;
}
