// The start of the data of a smoothing with the resource manager, and what follows when the manager finds
// a gap in the numbers. That notice is the only thing that starts a smoothing which nobody has asked for.
#include "ha/active_smoothing.h"
#include "ha/server_smoothing.h"
#include "resource/bandwidth.h"
#include "resource/bandwidth_entry.h"

namespace {

void ResetSpace(TEBWI_SEQ_TYPE_E space, TNQ_LOCAL_S& ctx) {
    if (QWIXT_ResetSeqType(ctx.peers.resm.channel, space) != QWIXT_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Sequence, Interface::Tebwi, MSG_TEBWI_NOTIFY_EVENT, "Reset qwixt seq type fail");
    }
}

}  // namespace

Result TNQ_SmoothWithResm(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send smooth update message to resm.");
    ctx.bandwidth.batchStartTick = KEW_GetCpuTick();

    // A ring holds bandwidth without any out-segment.
    const TNQ_OUT_SEGMENT_CB_S* first = ctx.lsps.outSegsByIndex.First();
    tebwi::SmoothEntry pass{{tebwi::Kind::Smoothing}};
    pass.outSegIndex = first ? first->OutSegIndex : 0;
    pass.stage = first ? tebwi::kStageOutSegments : tebwi::kStageRings;
    TNQ_ReliableSendResmMsg(tebwi::kOperBatchData, pass, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

Result TNQ_ProcResmNotifySmoothMisorder(uint32_t transNum, uint32_t notifiedValue, uint32_t seqType, uint32_t tlvType,
                                        TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    const bool inBatchData = seqType == MSG_TEBWI_BATCH_UPDATE;
    if (!inBatchData) ResetSpace(TEBWI_SEQ_RELEASE, ctx);
    ResetSpace(TEBWI_SEQ_BATCH, ctx);
    TNQ_ClearResmSmthMsgAndTimer(resm, ctx);
    TNQ_ReliableSendResmNotifyEventAckMsg(transNum, notifiedValue, static_cast<uint16_t>(seqType),
                                          static_cast<uint16_t>(tlvType), ctx);

    // A verification that lost data has done no harm, and another will come.
    if (inBatchData && resm.ucProcState == SmoothReason::Verification) {
        TNQ_ChangeActiveSmoothState(resm, SmoothSide::P2p, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
        resm.ucProcState = SmoothReason::None;
        return TNQ_OK;
    }
    TNQ_StartActiveSmoothing(resm, SmoothSide::P2p, SmoothReason::Smooth, ctx);
    TNQ_INFO(ctx, "Resm smooth status change to %d", resm.ucSmoothState);
    TNQ_ReliableSendResmSmoothBeginMsg(ctx);
    return TNQ_OK;
}
