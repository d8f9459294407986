// The standby's side of a batch's start and end. The start raises the backup version, with which every
// object is stamped from then on; the end starts the job that looks for objects with an older one.
#include "frame/jobs.h"
#include "ha/backup_channel.h"
#include "ha/backup_send.h"
#include "ha/config_restore.h"
#include "ha/master.h"
#include "ha/standby.h"
#include "liveness/bfd.h"
#include "store/index_pool.h"

namespace {

uint32_t NumberOf(Bytes message) { return Load<TNQHAI_MSG_HEADER_S>(message).uiMsgSn; }

// A board that was a master has its pools already, and they may have been made for the other half.
Result TakeOtherHalf(IndexHalf masterHalf, TNQ_LOCAL_S& ctx) {
    IndexPools& pools = ctx.lsps.pools;
    const IndexHalf ownHalf = (Raw(masterHalf) & Raw(IndexHalf::Upper)) != 0 ? IndexHalf::Lower : IndexHalf::Upper;
    if (std::exchange(pools.ucSelfIndexRange, ownHalf) != ownHalf) std::swap(pools.auiSelfPoolId, pools.auiHapPoolId);

    if (TNQ_CreateIndexPool(TNQ_GetSelfResPoolRange(ctx), pools.auiSelfPoolId, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave Create self index pool failed! ");
        return TNQ_ERR;
    }
    if (TNQ_CreateIndexPool(TNQ_GetHapResPoolRange(ctx), pools.auiHapPoolId, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave Create ha partner index pool failed! ");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

void ClearAgingStatistics(ObjectCounters& counts) {
    counts.OutSegmentAgingCount = counts.InSegmentAgingCount = counts.LeafAgingCount = 0;
    counts.TunnelAgingCount = counts.EgressOamAgingCount = counts.SrTeLspAgingCount = 0;
}

}  // namespace

// A start that is not answered here comes again, for the master resends it.
Result TNQ_SlaveProcBBStart(uint32_t masterCid, Bytes message, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) {
        ++ctx.ha.refusals.startOnMaster;
        TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState, "Primary recv batch backup start msg.");
        return TNQ_ERR;
    }
    if (ctx.work.DoingMaster2Slave) {
        ++ctx.ha.refusals.startWhileDemoting;
        TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState, "Primary deleting STOP RIMARY JOB, discard BB START msg");
        return TNQ_ERR;
    }
    if (TNQ_IsCfgRecovering(ctx)) {
        ++ctx.ha.refusals.startWhileRestoring;
        TNQ_INFO(ctx, "Cfg recover not complete(%u).", ctx.config.stCfgRecoverList.Size());
        return TNQ_OK;
    }
    IndexHalf masterHalf{};
    if (TNQ_DecMsgTnqHaiBBStart(message, masterHalf, ctx) != TNQ_OK) return TNQ_ERR_MSG_LENGTH;

    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    partner.cid = masterCid;
    ++ctx.ha.backupVersion;
    ctx.ha.realTimeTaken = ctx.ha.batchTaken = false;
    TNQ_DelJobByKey(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_UPDATE_STALE, ctx), ctx);
    if (TNQ_CreateTnqHaiSlaveMmgrInst(partner, ctx) != TNQ_OK) return TNQ_ERR;
    if (TakeOtherHalf(masterHalf, ctx) != TNQ_OK) return TNQ_ERR;

    TNQ_INFO(ctx, "Send batch update start ack message to primary.");
    TNQ_SendTnqHaiHeaderMsg(partner.channel, NumberOf(message), HaiKind::Answer, AnswerTo(TNQ_BB_START), ctx);
    TNQ_SetVeriBeginTime(partner, ctx);
    const bool verifying = partner.ucProcState == SmoothReason::Verification;
    TNQ_ChangeHaSmoothState(SmoothReason::None, verifying ? SmoothReason::Verification : SmoothReason::Smooth, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveProcBBEnd(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    partner.uiLastVerifyTransNum = NumberOf(message);
    if (TNQ_IsMaster(ctx)) {
        ++ctx.ha.refusals.endOnMaster;
        TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Tnqhai, MSG_TNQHAI_BATCH_UPDATE_END,
                       "Primary recv batch backup end msg.");
        return TNQ_ERR;
    }

    // The answer says only that the end has arrived. A loss before it is reported apart, as a gap.
    TNQ_INFO(ctx, "Send batch backup end ack message to primary.");
    TNQ_SendTnqHaiHeaderMsg(partner.channel, NumberOf(message), HaiKind::Answer, AnswerTo(TNQ_BB_END), ctx);
    if (TNQ_CheckTnqhaiSeqNumInEndMsg(partner, message, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_SetVeriEndTime(partner, ctx);

    const Result started = TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_UPDATE_STALE, ctx), ctx);
    if (started == TNQ_OK) ClearAgingStatistics(ctx.counts);
    TNQ_ChangeHaSmoothState(partner.ucProcState, started == TNQ_OK ? SmoothReason::Aging : SmoothReason::None, ctx);
    return started;
}

Result TNQ_SlaveProcVerifyRequest(Bytes message, TNQ_LOCAL_S& ctx) {
    ctx.peers.partner.uiLastVerifyTransNum = NumberOf(message);
    if (TNQ_IsMaster(ctx)) {
        ++ctx.ha.refusals.verifyOnMaster;
        TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Tnqhai, MSG_TNQHAI_VERIFICATION_REQUEST,
                       "Primary recv verify request msg.");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Send verify request ack message to primary.");
    return TNQ_SendHaiVerifyReqAck(ctx);
}
