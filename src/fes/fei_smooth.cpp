// The passive smoothing with a forwarding-engine instance. TNQ asks for the instance's APS state when the
// instance becomes available and when it finds a gap in the instance's numbering; the instance then drives
// the batch, and TNQ answers its begin and its end in whatever state it is. Nothing is aged at the end: each
// batch update is applied as a report is.
#include "fes/fei_codec.h"

using namespace feii;

namespace {

TNQ_FEI_COMP_NODE_S* SenderOf(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_FEI_COMP_NODE_S* fei = ctx.peers.fei.Find(message.sender);
    if (!fei) TNQ_ERROR(ctx, "Get fei node fail for pid 0x%x .", message.sender);
    return fei;
}

// Where the instance's numbering is taken up again: the space is reset, then set to `number`.
void Resume(TNQ_FEI_COMP_NODE_S& fei, uint16_t space, uint32_t number, TNQ_LOCAL_S& ctx) {
    if (QWIXT_ResetSeqType(fei.channel, space) != QWIXT_OK) {
        TNQ_ERROR(ctx, "Reset SeqType %u fail for fei pid: 0x%x.", space, fei.pid);
    }
    if (QWIXT_SetSeqEntryNum(fei.channel, space, number) != QWIXT_OK) {
        TNQ_ERROR(ctx, "Set fei-sn[type=%u] fail, when real sn disorder, for fei pid[0x%x].", space, fei.pid);
    }
}

}  // namespace

Result TNQ_PassSmthFsmActProcFeiDisorderAck(const FeiMessage& message, uint32_t feiPid, TNQ_LOCAL_S& ctx) {
    TNQ_FEI_COMP_NODE_S* fei = ctx.peers.fei.Find(feiPid);
    if (!fei) return TNQ_ERR_FAILED;
    const auto error = Load<SequenceError>(message.bytes, sizeof(FEII_MSG_HEADER_S) + sizeof(TlvHeader));
    const bool inBatch = error.MsgType == MSG_FEII_BATCH_UPDATE;
    const uint16_t space = inBatch ? FEII_SEQ_BATCH : FEII_SEQ_DATA;
    const uint32_t number = inBatch ? fei->uiExpBatchSn : fei->uiExpReportSn;
    Resume(*fei, space, number, ctx);
    TNQ_INFO(ctx, "Set fei-sn[Type=%u, SeqNum=%u, FEI-pid=0x%x].", space, number, feiPid);
    return TNQ_OK;
}

Result TNQ_PassSmthFsmProcFeiNotifyErrorAckMsg(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    if (!message.IsAnswer()) return TNQ_OK;
    TNQ_FEI_COMP_NODE_S* fei = SenderOf(message, ctx);
    if (!fei) return TNQ_ERR_FAILED;
    if (const uint16_t tlvType = message.FirstTlvType(); tlvType != TLV_FEII_SEQUENCE_ERROR) {
        TNQ_ERROR(ctx, "Error: this is not seq error tlv[tlvtype=%u].", tlvType);
        return TNQ_ERR_FAILED;
    }
    TNQ_SetPassiveSmoothState(*fei, PASSIVE_SMOOTH_STATE_REQUEST);
    fei->ucProcState = SmoothReason::None;
    if (TNQ_SendFeiSmoothRequest(TNQ_FEII_OPER_SMOOTH_REQUEST, *fei, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Send Smooth request to fei fail, for pid 0x%x .", fei->pid);
    }
    TNQ_INFO(ctx, "Receive notify event(disorder) ack for smooth.");
    TNQ_PassSmthFsmActProcFeiDisorderAck(message, fei->pid, ctx);
    return TNQ_OK;
}

Result TNQ_ProcFeiNotifyErrorMsg(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    if (!SenderOf(message, ctx)) return TNQ_ERR_FAILED;
    const Result result = TNQ_PassSmthFsmProcFeiNotifyErrorAckMsg(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process fei Notify error Ack Msg fail.");
    return result;
}

// An instance reports an APS index whether or not a ring holds it, and TNQ drops what no ring holds: a ring that
// takes an index anew would know nothing of its switches until they change again. Each instance that is not in a
// smoothing already is asked for all it holds; one under way reports the index as it comes to it.
void TNQ_AskFeisForApsState(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    for (TNQ_FEI_COMP_NODE_S& fei : ctx.peers.fei) {
        const PASSIVE_SMOOTH_STATE_E state = fei.ucPassiveSmoothState;
        if (!TNQ_IsAvailable(fei) || (state != PASSIVE_SMOOTH_STATE_NONE && state != PASSIVE_SMOOTH_STATE_END))
            continue;
        if (TNQ_SendFeiSmoothRequest(TNQ_FEII_OPER_SMOOTH_REQUEST, fei, ctx) == TNQ_OK) {
            TNQ_SetPassiveSmoothState(fei, PASSIVE_SMOOTH_STATE_REQUEST);
        }
    }
}

// Only the answer to a request still awaited starts the batch's numbering.
Result TNQ_ProcFeiSmoothRequestAckMsg(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_FEI_COMP_NODE_S* fei = SenderOf(message, ctx);
    if (!fei) return TNQ_ERR_FAILED;
    if (fei->ucPassiveSmoothState != PASSIVE_SMOOTH_STATE_REQUEST) return TNQ_OK;
    Resume(*fei, FEII_SEQ_DATA, fei->uiExpBatchSn, ctx);
    TNQ_SetPassiveSmoothState(*fei, PASSIVE_SMOOTH_STATE_START);
    TNQ_INFO(ctx, "set fei batch update seqnum.[pid=0x%x, BatchSqNum=%u].", fei->pid, fei->uiExpBatchSn);
    return TNQ_OK;
}

Result TNQ_ProcFeiSmoothBeginMsg(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_FEI_COMP_NODE_S* fei = SenderOf(message, ctx);
    if (!fei) return TNQ_ERR_FAILED;
    TNQ_SetPassiveSmoothState(*fei, PASSIVE_SMOOTH_STATE_DOING);
    fei->ucProcState = SmoothReason::Smooth;
    if (TNQ_SendFeiSmoothAck(TNQ_FEII_OPER_SMOOTH_BEGIN_ACK, *fei, message.header.TransNum, 0, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Error: send fei smooth begin ack fail, usTlvType=%u.", message.FirstTlvType());
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

Result TNQ_ProcFeiSmoothEndMsg(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_FEI_COMP_NODE_S* fei = SenderOf(message, ctx);
    if (!fei) return TNQ_ERR_FAILED;
    if (TNQ_SendFeiSmoothAck(TNQ_FEII_OPER_SMOOTH_END_ACK, *fei, message.header.TransNum, 0, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Error: send fei smooth end ack fail, usTlvType=%u.", message.FirstTlvType());
        return TNQ_ERR_FAILED;
    }
    TNQ_SetPassiveSmoothState(*fei, PASSIVE_SMOOTH_STATE_END);
    fei->ucProcState = SmoothReason::None;
    TNQ_INFO(ctx, "FEI smooth status change to %d", PASSIVE_SMOOTH_STATE_END);
    return TNQ_OK;
}
