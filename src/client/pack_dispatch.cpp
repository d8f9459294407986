// From an operation word to the packer that writes its entry, and which entries may share a message.
#include "client/feature_codec.h"
#include "client/pack.h"
#include "client/subscription.h"
#include "display/track_source.h"

namespace {

// Where both switches end for a type they do not know. The result differs from the TNQ_ERR_NO_ROOM
// of an entry that is merely too long.
Result RefuseType(const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S& ctx) {
    TNQI_PACK_ERROR(ctx, "TNQ unknow [usMsgType = 0x%x]", pack.usMsgType);
    return TNQ_ERR_CANNOT_PACK;
}

// The two types singled out here are those that TravelsAlone names. Every other TLV type, known or
// not, goes to the service packer.
Result TNQ_MmgrTnqiPackNotifyMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_TNQI_NOTIFY_MISORDER: return TNQ_PackTnqiNotifyMisorderOrResetRsvpMsg(pack, entry, out, ctx);
        case TLV_TNQI_TRACK_SOURCE: return TNQ_PackTnqiTrackSourceMsg(entry, pack, out, ctx);
        default: return TNQ_PackTnqiServiceMsg(entry, pack, out, ctx);
    }
}

// Writes the first entry of a message, header included. The message type picks the packer, and for
// some types the TLV type then decides between several bodies.
Result PackMessage(Channel channel, TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                   TNQ_LOCAL_S& ctx) {
    switch (pack.usMsgType) {
        case MSG_TNQI_REGISTER:
            // Only the NSR state gives a registration message a body; otherwise it is a bare
            // header, marked as an answer.
            if (pack.usTlvType == TLV_TNQI_NSR_STATE) return TNQ_PackTnqiRspNsrStateMsg(entry, pack, out, ctx);
            return TNQ_PackTnqiHeaderMsg(pack, true, out, ctx);
        case MSG_TNQI_RESERVE_LSP_XC:
        // One packer can serve both types because it takes the message type for the header from
        // pack.
        case MSG_TNQI_CONNECT_LSP_XC: return TNQ_PackTnqiLspAckMsg(entry, pack, out, ctx);
        case MSG_TNQI_PREEMPT_LSP_XC: return TNQ_PackPreemptLspMsg(channel, entry, pack, out, ctx);
        case MSG_TNQI_ADD: return TNQ_PackTnqiAddAckMsg(entry, pack, out, ctx);
        case MSG_TNQI_UPDATE:
        case MSG_TNQI_SUBSRIBE:
        case MSG_TNQI_QUERY: return TNQ_PackTnqiSubscribeMsg(entry, pack, out, ctx);
        case MSG_TNQI_SMOOTH_REQUEST:
        case MSG_TNQI_VERIFICATION_REQUEST:
        case MSG_TNQI_BATCH_UPDATE_BEGIN:
        case MSG_TNQI_BATCH_UPDATE_END:
        // These have no body. Whether they are answers comes from the operation's flag, where a
        // registration has it fixed.
        case MSG_TNQI_NULL: return TNQ_PackTnqiHeaderMsg(pack, pack.ucRspFlag, out, ctx);
        // A smoothing message is filled by its one entry, over as many objects as fit, so PackTlv
        // has no case for it.
        case MSG_TNQI_BATCH_UPDATE: return TNQ_PackTnqiMsgSmoothData(entry, pack, out, ctx);
        case MSG_TNQI_UNSUBSCRIBE: return TNQ_PackTnqiUnsubscribeMsg(entry, pack, out, ctx);
        case MSG_TNQI_NOTIFY_EVENT: return TNQ_MmgrTnqiPackNotifyMsg(entry, pack, out, ctx);
        case MSG_TNQI_SLSP_REPORT: return TNQ_SLSPM_PackTnqiSlspReportMsg(entry, pack, out, ctx);
        default: return RefuseType(pack, ctx);
    }
}

// Writes an entry into a message that another entry began. Each type to which
// TNQ_MmgrTnqiIsNeedPackTlv can say yes needs a case here, or an entry allowed to join would be
// refused.
Result PackTlv(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usMsgType) {
        case MSG_TNQI_RESERVE_LSP_XC:
        case MSG_TNQI_CONNECT_LSP_XC: return TNQ_PackTlvLspAck(entry, pack, out, ctx);
        case MSG_TNQI_ADD: return TNQ_PackTnqiAddAckTlv(entry, pack, out, ctx);
        case MSG_TNQI_UPDATE:
        case MSG_TNQI_SUBSRIBE:
        case MSG_TNQI_QUERY: return TNQ_PackTlvTnqiSubscribe(entry, pack, out, ctx);
        case MSG_TNQI_UNSUBSCRIBE:
            // Only the LSP answer is tested for; any other TLV type is written as a tunnel answer.
            if (pack.usTlvType == TLV_TNQI_UNSUBS_LSP_INFO_RSP) {
                TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode tlv for unsubscribe lsp-info rsp! ");
                return TNQ_PackTlvUnsubsLspAck(entry, pack, out, ctx);
            }
            TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode tlv for unsubscribe tunnel-info rsp! ");
            return TNQ_PackTlvUnsubsTnlAck(entry, pack, out, ctx);
        case MSG_TNQI_NOTIFY_EVENT: return TNQ_PackTlvServiceNotify(entry, pack, out, ctx);
        case MSG_TNQI_SLSP_REPORT: return TNQ_SLSPM_PackTlvTnqiSlspReport(entry, pack, out, ctx);
        default: return RefuseType(pack, ctx);
    }
}

// A client looks only at the first TLV for these.
bool TravelsAlone(uint16_t tlvType) { return tlvType == TLV_TNQI_NOTIFY_MISORDER || tlvType == TLV_TNQI_TRACK_SOURCE; }

// Two LSP states may not share a message, but an LSP state may share one with another kind of
// event. With an LSP state first, a tunnel notification may join, while a second LSP state starts
// a new message.
Verdict TNQ_MmgrTnqiIsNeedPackTlvForEvent(uint16_t nextTlv, uint16_t firstTlv) {
    const bool bothLspStates = nextTlv == TLV_TNQI_NOTIFY_LSP_STATE && firstTlv == TLV_TNQI_NOTIFY_LSP_STATE;
    return YesIf(!TravelsAlone(nextTlv) && !TravelsAlone(firstTlv) && !bothLspStates);
}

}  // namespace

// The channel's entry point for a new message. It unpacks the operation word into parameters, and
// passes the packer's result back unchanged after logging it.
Result TNQ_MmgrTnqiPackMsg(Channel channel, uint32_t oper, TnqiEntry& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    const Result result = PackMessage(channel, entry, PackParameters(oper, number, out), out, ctx);
    TNQ_INFO(ctx, "TNQ pack tnqi msg %s, [MsgType = %u, uiRet = %d].", result == TNQ_OK ? "success" : "failed",
             OperMsgType(oper), result);
    return result;
}

Result TNQ_MmgrTnqiPackTlv(Channel, uint32_t oper, TnqiEntry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // An answer brings the transaction number of its own entry, so answers that share a message
    // can still be matched to their separate requests; anything else gets 0.
    const Result result =
        PackTlv(entry, PackParameters(oper, IsAnswerOper(oper) ? entry.uiTransNum : 0, out), out, ctx);
    TNQ_INFO(ctx, "TNQ pack tnqi tlv %s, [uiRet = %d].", result == TNQ_OK ? "success" : "failed", result);
    return result;
}

// Decides from the two operation words alone; the entries are not looked at. The comparison is
// with the first entry of the message, not with the last one added.
Verdict TNQ_MmgrTnqiIsNeedPackTlv(uint32_t nextOper, const TnqiEntry&, uint32_t firstOper, const TnqiEntry&,
                                  TNQ_LOCAL_S&) {
    // A message has one header and so one type; entries of different types can never share it.
    if (OperMsgType(nextOper) != OperMsgType(firstOper)) return Verdict::No;
    switch (OperMsgType(firstOper)) {
        case MSG_TNQI_RESERVE_LSP_XC:
        case MSG_TNQI_CONNECT_LSP_XC:
        case MSG_TNQI_UPDATE:
        case MSG_TNQI_QUERY:
        case MSG_TNQI_SLSP_REPORT: return Verdict::Yes;
        // Add answers join only their own kind: a tunnel answer and an SR-TE LSP answer go out in
        // separate messages.
        case MSG_TNQI_ADD: return YesIf(OperTlvType(nextOper) == OperTlvType(firstOper));
        case MSG_TNQI_NOTIFY_EVENT:
            return TNQ_MmgrTnqiIsNeedPackTlvForEvent(OperTlvType(nextOper), OperTlvType(firstOper));
        // Whatever is not listed goes alone, preemptions and smoothing data among them.
        default: return Verdict::No;
    }
}
