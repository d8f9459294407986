// What the rest of the component asks of the resource manager. A sender only queues an entry that names the
// out-segment; the bytes are made when the channel gets to it (bandwidth_pack.cpp).
#include "resource/bandwidth_codec.h"

using namespace tebwi;

namespace {

// A static LSP is P2P too, but must keep the kind of its reservations: the channel keeps the order of one
// segment's entries only while they compare equal.
Kind KindByLspType(const TNQ_LSP_CB_S& lsp) {
    // Must be tested first. A P2P LSP with a StaticCr key gets StaticCrLsp here, the same kind as
    // its reservation; the P2P test below would have given P2pLsp.
    if (lsp.key.IsStatic()) return KindOf(lsp.key.type);
    if (lsp.Is(TNQ_LSP_TYPE_P2P)) return Kind::P2pLsp;
    return lsp.Is(TNQ_LSP_TYPE_P2MP) ? Kind::P2mpLsp : Kind::Control;
}

// The result of queueing is not passed on: TNQ_ReliableSendResmMsg has already counted or reported
// a failure, and callers get TNQ_OK even while the manager is not registered.
Result SendRequest(uint32_t oper, const LspEntry& entry, TNQ_LOCAL_S& ctx) {
    TNQ_ReliableSendResmMsg(oper, entry, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

Result SendReservation(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = outSeg.lsp->key;
    // The style is left out because only a release carries it; a request takes its values from the
    // segment when it is packed.
    return SendRequest(kOperReserve, {{KindOf(key.type)}, key, outSeg.key}, ctx);
}

// The default type is what lets callers write {Kind::Control}, since a braced list deduces
// nothing. Larger entries deduce their own type and are therefore copied whole, with their extra
// fields.
template <class E = Entry>
Result SendControl(uint32_t oper, const E& entry, TNQ_LOCAL_S& ctx) {
    TNQ_ReliableSendResmMsg(oper, entry, QWIXT_URGENT, ctx);
    return TNQ_OK;
}

// `kind` is all that tells the entries of one operation apart.
void Cancel(Channel channel, uint32_t oper, Kind kind, uint32_t& failures, const char* failureText, TNQ_LOCAL_S& ctx) {
    // The probe must have the kind that the entry was queued with, or the channel finds nothing
    // equal to withdraw.
    auto* probe = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (!probe) return;
    probe->kind = kind;
    if (QWIXT_CancelMsg(channel, oper, probe) == QWIXT_OK) return;
    ++failures;
    TNQ_ERROR(ctx, "%s", failureText);
}

}  // namespace

Result TNQ_ReliableSendBWCheckMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send bandwidth check message to resm.");
    return SendRequest(kOperCheck, {{KindByLspType(*outSeg.lsp)}, outSeg.lsp->key, outSeg.key}, ctx);
}

Result TNQ_ReliableSendBWReserveMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send bandwidth reserve message to resm.");
    return SendReservation(outSeg, ctx);
}

Result TNQ_ReliableSendBWUpdateMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send bandwidth update message to resm.");
    // A changed static LSP is sent as a new reservation, under kOperReserve. For other LSPs
    // nothing is queued, and that counts as success.
    return outSeg.lsp->key.IsStatic() ? SendReservation(outSeg, ctx) : TNQ_OK;
}

Result TNQ_ReliableSendBWReleaseMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send bandwidth release message to resm.");
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    // A ring LSP holds no bandwidth of its own: the ring reserves its spans, and the manager knows no such key.
    if (lsp.key.type == LspKeyType::Ring) return TNQ_OK;
    // The style is copied now, because by the time the release is packed the LSP may no longer
    // exist to be asked.
    return SendRequest(kOperRelease, {{KindByLspType(lsp)}, lsp.key, outSeg.key, lsp.bandwidth.ucResvStyle}, ctx);
}

Result TNQ_ReliableSendBWReleaseMsg(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send bandwidth release message to resm.");
    // Everything comes from the answer itself, so bandwidth can be given back without any
    // out-segment at hand.
    const LspEntry release{{KindOf(answer.lspKey.type)}, answer.lspKey, answer.outSegKey, answer.bandwidth.ucResvStyle};
    return SendRequest(kOperRelease, release, ctx);
}

// The caller chooses the operation, so reservations and releases of a ring share this path. The
// bandwidth travels in the entry, since packing a ring looks nothing up.
Result TNQ_ReliableSendRingBwMsg(const TNQ_SUBS_RING_KEY_S& key, uint32_t outIfIndex, uint32_t bandwidth, uint32_t oper,
                                 TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send bandwidth reserve message to resm.");
    // Without an outgoing interface there is no span to speak of, so nothing is queued and the
    // caller sees success.
    if (outIfIndex == TNQ_INVALID_IFINDEX) return TNQ_OK;
    TNQ_ReliableSendResmMsg(oper, RingEntry{{Kind::Ring}, key, outIfIndex, bandwidth}, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

Result TNQ_ReliableSendResmRegisterMsg(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send register message to resm.");
    // Registration is the one operation that TNQ_ReliableSendResmMsg lets through before the
    // manager is in the normal state; otherwise the exchange could never begin.
    return SendControl(kOperRegister, {Kind::Control}, ctx);
}

Result TNQ_ReliableSendResmSmoothBeginMsg(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send smooth begin message to resm.");
    return SendControl(kOperBatchBegin, {Kind::Control}, ctx);
}

Result TNQ_ReliableSendResmSmoothEndMsg(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send smooth end message to resm");
    // The entry carries no sequence number; the packer reads it from the channel when the message
    // is built.
    return SendControl(kOperBatchEnd, {Kind::Control}, ctx);
}

Result TNQ_ReliableSendResmSmoothReqAckMsg(uint32_t transNum, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send smooth request ack to resm.");
    return SendControl(kOperSmoothAnswer, AnswerEntry{{Kind::Control}, transNum}, ctx);
}

Result TNQ_ReliableSendResmVerifyReqAckMsg(uint32_t transNum, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send verify request ack to resm.");
    return SendControl(kOperVerifyAnswer, AnswerEntry{{Kind::Control}, transNum}, ctx);
}

Result TNQ_ReliableSendResmNotifyEventAckMsg(uint32_t transNum, uint32_t value, uint16_t event, uint16_t tlvType,
                                             TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send notify event ack message to resm.");
    const NotifyEntry answer{{{Kind::Notification}, transNum}, event, value};
    // The TLV type becomes part of the operation word, and the packer knows only the word made
    // with TLV_TEBWI_NOTIFY_EVENT. Passing another type would produce no message.
    return SendControl(MakeAnswerOper(MSG_TEBWI_NOTIFY_EVENT, tlvType), answer, ctx);
}

void TNQ_ClearResmSmthMsgAndTimer(TNQ_COMP_INFO_S& resm, TNQ_LOCAL_S& ctx) {
    BandwidthState& counts = ctx.bandwidth;
    // Begin and end are both control entries and differ only by operation, while the data entry is
    // the cursor of kind Smoothing. Each withdrawal stands alone, so a failure is counted
    // separately and the next one is still tried.
    Cancel(resm.channel, kOperBatchBegin, Kind::Control, counts.beginCancelFailures,
           "Qwixt cancel resm smth begin msg fail", ctx);
    Cancel(resm.channel, kOperBatchData, Kind::Smoothing, counts.dataCancelFailures,
           "Qwixt cancel tnlm smth data msg fail", ctx);
    Cancel(resm.channel, kOperBatchEnd, Kind::Control, counts.endCancelFailures, "Qwixt cancel resm smth end msg fail",
           ctx);
}
