// The packers of answers, notifications and smoothing data. Most write first and ask about the room
// afterwards: the writer has kept counting, and nothing of a packer that fails is sent.
#include "client/pack.h"

#include "client/feature_codec.h"
#include "client/send.h"
#include "client/srte.h"
#include "ha/server_smoothing.h"

namespace {

// The state is the whole value of the TLV, one 32-bit number in network order.
void TNQ_EncodeRspNsrState(const TnqiNsrStateEntry& entry, uint16_t tlvType, TlvWriter& out) {
    out.AddTlv<be32>(tlvType, Raw(entry.state));
}

// Opens a message with its header and puts the tunnel answer in it; TNQ_PackTlvAddTnnlAck writes
// the same answer without a header.
Result TNQ_PackAddTnnlAckMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const OpenTnqiMessage message(out, MSG_TNQI_ADD, pack.uiMsgSn, true);
    TNQ_EncodeTlvAddTnnl(out, entry.As<TNQ_RSP_TEM_DATA_S>(), pack.uiMsgSn, ctx);
    // The length goes on counting past the end of the buffer, so it is the size really needed. If
    // 130 bytes were written to a buffer of 100, the check logs 0x82 against 0x64 and returns
    // TNQ_ERR_NO_ROOM.
    return TNQI_CHECK_ROOM(
        ctx, out.Length(), out,
        "The buffer is not enough to pack the add tnnl rsp msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Adds to a message that is already open, so it must not open one itself; a second header would
// land between the TLVs.
Result TNQ_PackTlvAddTnnlAck(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTlvAddTnnl(out, entry.As<TNQ_RSP_TEM_DATA_S>(), pack.uiMsgSn, ctx);
    return TNQI_CHECK_ROOM(
        ctx, out.Length(), out,
        "The buffer is not enough to pack the add rsp tlv[usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackAddIpv6SIDLspAckMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    const OpenTnqiMessage message(out, MSG_TNQI_ADD, pack.uiMsgSn, true);
    TNQ_EncodeTlvAddIpv6SIDLsp(out, entry.As<TNQ_RSP_TEM_DATA_S>(), pack.uiMsgSn, ctx);
    // Success is logged only if all of it fitted; otherwise the room check below records the
    // error.
    if (!out.Overflowed()) {
        // The value's length is what remains after the message header and one TLV header are taken
        // off.
        TNQ_INFO(ctx, "Tnq encode add ipv6 sid lsp rsp message to tem ok.[MsgLen=%zu, TlvLen=%zu]", out.Length(),
                 out.Length() - sizeof(TNQI_MSG_HEADER_S) - sizeof(TlvHeader));
    }
    return TNQI_CHECK_ROOM(
        ctx, out.Length(), out,
        "The buffer is not enough to pack the add ipv6 sid lsp rsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackTlvAddIpv6SIDLspAck(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTlvAddIpv6SIDLsp(out, entry.As<TNQ_RSP_TEM_DATA_S>(), pack.uiMsgSn, ctx);
    if (!out.Overflowed()) {
        // No message header was written here, so only the TLV header is taken off, unlike in
        // TNQ_PackAddIpv6SIDLspAckMsg.
        TNQ_INFO(ctx, "Tnq encode add ipv6 sid lsp rsp tlv to tem ok.[EncBufLen=%zu, TlvLen=%zu]", out.Length(),
                 out.Length() - sizeof(TlvHeader));
    }
    return TNQI_CHECK_ROOM(
        ctx, out.Length(), out,
        "The buffer is not enough to pack the add ipv6 sid lsp rsp tlv[usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Pairs the two ways to write one kind of add answer. Both must encode the same entry type, since
// the choice between them depends only on whether a message is already open.
struct AddAnswer {
    TNQI_TLV_TYPE_E tlvType;
    TnqiPacker* asMessage;
    TnqiPacker* asTlv;
};

// All these answers share the message type MSG_TNQI_ADD, so the TLV type picks the row. A new kind
// of answer needs a row here, or both add packers refuse it.
constexpr AddAnswer kAddAnswers[] = {
    {TLV_TNQI_ADD_LSP_TUNNEL_RSP, TNQ_PackAddTnnlAckMsg, TNQ_PackTlvAddTnnlAck},
    {TLV_TNQI_ADD_SLSP_REQ_NODE_RSP, TNQ_SLSPM_PackAddSlspReqNodeAckMsg, TNQ_PackTlvAddSlspReqNodeAck},
    {TLV_TNQI_ADD_SRTE_LSP_RSP, TNQ_PackAddSrTeLspAckMsg, TNQ_PackTlvAddSrTeLspAckMsg},
    {TLV_TNQI_ADD_SRTE_STICKLABEL_RSP, TNQ_PackAddSrTeStickLabelAckMsg, TNQ_PackTlvAddSrTeStickLabelAck},
    {TLV_TNQI_ADD_IPV6_SID_LSP_RSP, TNQ_PackAddIpv6SIDLspAckMsg, TNQ_PackTlvAddIpv6SIDLspAck},
};

// Logs an unknown type and returns null, which both callers turn into TNQ_ERR_CANNOT_PACK. The
// pointer is into a constant table, so nobody frees it.
const AddAnswer* FindAddAnswer(uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    const AddAnswer* answer = std::ranges::find(kAddAnswers, tlvType, &AddAnswer::tlvType);
    if (answer != std::end(kAddAnswers)) return answer;
    TNQ_ERROR(ctx, "TNQ unknow [usTlvType = 0x%x]", tlvType);
    return nullptr;
}

}  // namespace

Result TNQ_PackTnqiRspNsrStateMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, true);
    TNQ_EncodeRspNsrState(entry.As<TnqiNsrStateEntry>(), pack.usTlvType, out);
    return TNQI_CHECK_ROOM(
        ctx, out.Length(), out,
        "The buffer is not enough to pack tnqi rsp nsr state msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// A cross-connect's answer is measured first: writing it may report a fault, and must do so only once.

Result TNQ_PackTnqiLspAckMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& answer = entry.As<TNQ_RSP_RSVP_DATA_S>();
    // The header counts here because this packer writes it; TNQ_PackTlvLspAck measures the TLV
    // alone.
    const size_t needed = sizeof(TNQI_MSG_HEADER_S) + TNQ_CalcRsvpRspLen(answer);
    if (needed <= out.Room()) {
        const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, true);
        TNQ_EncodeTlvResvLsp(out, answer, pack.uiMsgSn, ctx);
    }
    // The measured size is checked, not out.Length(): when the write was skipped the length counts
    // nothing of the answer, and the check would pass a message that was never written.
    return TNQI_CHECK_ROOM(
        ctx, needed, out, "The buffer is not enough to pack the lsp rsp msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackTlvLspAck(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& answer = entry.As<TNQ_RSP_RSVP_DATA_S>();
    const size_t needed = TNQ_CalcRsvpRspLen(answer);
    // Written only if it fits whole. As above, the check that follows must use the measured size.
    if (needed <= out.Room()) TNQ_EncodeTlvResvLsp(out, answer, pack.uiMsgSn, ctx);
    return TNQI_CHECK_ROOM(
        ctx, needed, out,
        "The buffer is not enough to pack the lsp rsp tlv [usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Used for the first answer of a message; the ones that join it go through TNQ_PackTnqiAddAckTlv
// and the same table.
Result TNQ_PackTnqiAddAckMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const AddAnswer* answer = FindAddAnswer(pack.usTlvType, ctx);
    return answer ? answer->asMessage(entry, pack, out, ctx) : TNQ_ERR_CANNOT_PACK;
}

Result TNQ_PackTnqiAddAckTlv(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const AddAnswer* answer = FindAddAnswer(pack.usTlvType, ctx);
    return answer ? answer->asTlv(entry, pack, out, ctx) : TNQ_ERR_CANNOT_PACK;
}

// The entry already holds a finished message, such as the preemption code builds, so nothing is
// encoded: the header is written again with its transaction number and the rest is copied.
Result TNQ_PackPreemptLspMsg(Channel channel, TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    const auto& preemption = entry.As<TnqiMessageEntry>();
    // This is a copy, so the stored message stays unchanged and the number goes only into what is
    // written.
    auto header = Load<TNQI_MSG_HEADER_S>(preemption.Message());
    header.uiTransNum = pack.uiMsgSn;
    out.Add(header);
    // Starts behind the stored header, as the corrected one has just been written.
    out.AddBytes(Slice(preemption.Message(), sizeof(header)));

    // Only this packer tells the channel about an entry that does not fit, giving the entry's
    // length; that is why it takes the channel.
    if (out.Overflowed()) QWIXT_SetSendEntryFlags(channel, &entry, QWIXT_ENTRY_FLAG_E{}, preemption.length);
    return TNQI_CHECK_ROOM(ctx, out.Length(), out,
                           "The buffer is not enough to pack preempt lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// A notification asks for its budget, or for what it really takes where that is more.

Result TNQ_PackTnqiServiceMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const size_t budget = sizeof(TNQI_MSG_HEADER_S) + TNQ_CalcNotifyTlvLen(pack.usTlvType, entry, ctx);
    // The encoder runs only if the budget fits. Its own failure returns TNQ_ERR_CANNOT_PACK, while
    // a budget that is too large falls through to the room check.
    if (budget <= out.Room() && TNQ_EncodeMsgTnqiServiceNotify(pack, entry, out, ctx) != TNQ_OK) {
        return TNQ_ERR_CANNOT_PACK;
    }
    // With a buffer of 150, a budget of 200 is refused without encoding. A budget of 100 is
    // encoded, and if that takes 160 the larger figure makes the check fail as well.
    return TNQI_CHECK_ROOM(
        ctx, std::max(budget, out.Length()), out,
        "The buffer is not enough to pack tnqi serveice msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackTlvServiceNotify(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // No message header in this budget, since the message is already open.
    const size_t budget = TNQ_CalcNotifyTlvLen(pack.usTlvType, entry, ctx);
    if (budget <= out.Room() && TNQ_EncodeTlvTnqiServieNotify(out, pack, entry, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Fail to encode the service notify tlv");
        return TNQ_ERR_CANNOT_PACK;
    }
    return TNQI_CHECK_ROOM(
        ctx, std::max(budget, out.Length()), out,
        "The buffer is not enough to pack the service notify tlv [usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackTnqiMsgSmoothData(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The entry is the state of the whole pass: its stage is kept between messages, so the next
    // call goes on where this one stopped.
    auto& pass = entry.As<TNQI_SMOOTH_DATA_ENTRY_S>();
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, false);

    // A stage that runs out of objects moves on, so one message may hold the objects of every stage.
    if (!out.Overflowed()) {
        // Separate tests rather than a switch, since a packer may change pass.stage. They stand in
        // the order of the stages: one that moves on to a stage tested further down is followed by
        // that stage's packer in the same message.
        if (pass.stage == TEM_STAGE_BI_SLSP) TNQ_PackTnqiMsgSmoothBiSLsp(pass, out, ctx);
        if (pass.stage == TEM_STAGE_SLSP) TNQ_PackTnqiMsgSmoothSLsp(pass, out, ctx);
        if (pass.stage == TEM_STAGE_UNCONFIGURED_SLSP) TNQ_PackTnqiMsgSmoothUnconfiguredSlsp(pass, out, ctx);
        if (pass.stage == TEM_STAGE_EGRESS_OAM) TNQ_PackTnqiMsgSmoothEgressOamAlarm(pass, out, ctx);
    }
    // The header is always there, so only a length beyond it shows that some object was written.
    const bool hasData = out.Length() > sizeof(TNQI_MSG_HEADER_S);
    // Called after the packers, so it sees the stage they ended in. Its result is returned in
    // place of a room check.
    const Result result = TNQ_PackMsgProc(pass.stage, pass.ongoing, ctx.peers.tem, hasData, {}, ctx);
    if (result == TNQ_OK) {
        TNQ_INFO(ctx, "TNQ send tnqi smooth msg to TEM:[MsgType=%u, TransNum=%u, SeqNum=%u, MsgLen=%zu],",
                 pack.usMsgType, 0, pack.uiMsgSn, out.Length());
    }
    return result;
}
