// The BFD agent's notices: its table is full or has room again, it lost the sequence of the batch updates,
// some sessions of a batch update failed, or it cancels a verification. Each is answered.
//
// A notice that the table has room again replays what waits for room, newest first. A sequence notice during
// a verification ends it; otherwise it starts a smoothing.
#include "ha/active_smoothing.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"

using namespace bfdi;

namespace {

Result NotifyFull(const Tlv& tlv, BlockedBfdList& blocked, TNQ_LOCAL_S& ctx) {
    uint32_t full = 0;
    TNQ_DecTlvBfdNotifyFull(tlv, full, ctx);
    // The answer echoes the flag as it is kept, in a byte.
    blocked.fullFlag = static_cast<uint8_t>(full);
    TNQ_INFO(ctx, "Send notify full ack message to bfd.");
    TNQ_SendBfdiHeaderMsg(NotifyAnswerOper(tlv.type), EntryKind::Answer, ctx);
    if (full != kTableFull) TNQ_SendHaltedBfdReq(blocked, ctx);
    return TNQ_OK;
}

Result NotifySequence(TNQ_LOCAL_S& ctx) {
    GfdPeer& bfd = ctx.peers.gfd;
    const Result reset = QWIXT_ResetSeqType(bfd.bfdi, kBatchSpace) == QWIXT_OK ? TNQ_OK : TNQ_ERR;
    TNQ_ClearBfdSmthMsgAndTimer(bfd, ctx);
    TNQ_INFO(ctx, "Send notify sequence ack message to bfd.");
    TNQ_SendBfdiHeaderMsg(NotifyAnswerOper(TLV_BFDI_TYPE_NOTIFY_SEQ), EntryKind::Answer, ctx);
    if (bfd.ucProcState == SmoothReason::Verification) {
        bfd.ucProcState = SmoothReason::None;
        TNQ_ChangeActiveSmoothState(bfd, SmoothSide::P2p, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
        return reset;
    }
    TNQ_INFO(ctx, "Send batch update begin message to bfd.");
    TNQ_SendBfdiHeaderMsg(kOperBatchBegin, EntryKind::Header, ctx);
    TNQ_StartActiveSmoothing(bfd, SmoothSide::P2p, SmoothReason::Smooth, ctx);
    return reset;
}

Result NotifyVerifyCancel(TNQ_LOCAL_S& ctx) {
    GfdPeer& bfd = ctx.peers.gfd;
    TNQ_INFO(ctx, "Send verify cancel ack message to bfd.");
    TNQ_SendBfdiHeaderMsg(NotifyAnswerOper(TLV_BFDI_TYPE_NOTIFY_VERIFY_CANCEL), EntryKind::Answer, ctx);
    if (bfd.ucProcState != SmoothReason::Verification) {
        ++ctx.liveness.bfdSmooth.idleCancels;
        return TNQ_OK;
    }
    bfd.ucProcState = SmoothReason::None;
    TNQ_ChangeActiveSmoothState(bfd, SmoothSide::P2p, ACTIVE_SMOOTH_STATE_INIT, ctx);
    return TNQ_OK;
}

}  // namespace

Result TNQ_ProcBfdNotify(Bytes message, TNQ_LOCAL_S& ctx) {
    const auto header = Load<BFDI_MSG_HEADER_S>(message);
    TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
    const auto tlv = tlvs.Next();
    if (!tlv || header.usMsgLen != sizeof(BFDI_MSG_HEADER_S) + sizeof(TlvHeader) + tlv->value.size()) {
        ++ctx.liveness.bfdAnswers.badNotifyLengths;
        TNQ_BFDI_ERROR(ctx, ErrorType::Decode, MSG_BFDI_TYPE_NOTIFY, "Check bfdi notify msg length failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    GfdPeer& bfd = ctx.peers.gfd;
    switch (tlv->type) {
        case TLV_BFDI_TYPE_NOTIFY_FULL: return NotifyFull(*tlv, bfd.blockedLspSessions, ctx);
        case TLV_BFDI_TYPE_NOTIFY_CRC_FULL: return NotifyFull(*tlv, bfd.blockedCrcSessions, ctx);
        case TLV_BFDI_TYPE_NOTIFY_SEQ: return NotifySequence(ctx);
        case TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL: return TNQ_ProcBfdNotifyBatchUpdFail(message, *tlv, ctx);
        case TLV_BFDI_TYPE_NOTIFY_VERIFY_CANCEL: return NotifyVerifyCancel(ctx);
        default:
            ++ctx.liveness.bfdAnswers.unknownNotifies;
            TNQ_BFDI_ERROR(ctx, ErrorType::Decode, MSG_BFDI_TYPE_NOTIFY, "Get unknown tlv = 0x%x", tlv->type);
            return TNQ_OK;
    }
}
