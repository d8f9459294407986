// Passive smoothing: a client re-sends all that it holds. Each object that it confirms is stamped with the
// number of this smoothing, and after its end a job ages what was not. The data is taken in any state, so
// a control message that is lost or repeated costs at most one cycle's aging.
#include "ha/client_smoothing.h"

#include <utility>

#include "client/decode.h"
#include "client/send.h"
#include "frame/jobs.h"
#include "frame/peers.h"
#include "frame/statistics.h"
#include "ha/active_smoothing.h"
#include "ha/aging.h"
#include "ha/client_resend.h"
#include "ha/feature_smoothing.h"
#include "ha/label_smoothing.h"
#include "ha/master.h"
#include "kot/control_block.h"
#include "kot/kot.h"
#include "liveness/bfd.h"
#include "liveness/gfd.h"
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "selfping/self_ping.h"
#include "slspm/static_lsp.h"
#include "store/rsvp.h"
#include "store/smoothing.h"
#include "tnlc/oam.h"
#include "tnq/memory.h"
#include "zok/dru.h"

namespace {

TNQ_JOB_TYPE_E AgingJobOf(CompType type) {
    switch (type) {
        case CompType::Tem: return TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM;
        case CompType::Slspm: return TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_SLSPM;
        default: return TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_RSVP;
    }
}

void ClearAgingCounts(TNQ_JOB_TYPE_E jobType, ObjectCounters& counts) {
    if (jobType == TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM) {
        counts.TunnelAgingCount = counts.TnlGrpAgingCount = counts.EgressOamAgingCount = 0;
    } else {
        counts.OutSegmentAgingCount = counts.InSegmentAgingCount = counts.LeafAgingCount = 0;
    }
}

// The end of TEM's aging and of the static LSP manager's starts the database's batch backup, whose smoothing
// deletes the records of what is gone: a record left behind by a delete that never reached the database (a soft
// reset lost it while the database refused writes) goes only so. An aging with nothing to age ends there too.
void StartDatabaseBatchAfterAging(TNQ_JOB_TYPE_E jobType, TNQ_LOCAL_S& ctx) {
    if (jobType == TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM || jobType == TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_SLSPM) {
        TNQ_BAS_KOT_CreateBatchBackupTimer(ctx);
    }
}

// No job starts where there is nothing to age. What waits for the job's end then goes on at once.
void TNQ_CreateAgingJobWhenSmthEnd(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_JOB_KEY_S key;
    TNQ_FillAgingJobKey(key, client);
    const Result started = TNQ_StartJob(key, ctx);
    if (started == TNQ_OK) return ClearAgingCounts(key.uiJobType, ctx.counts);
    // With nothing to age there is no tunnel either, that could name a group without its membership.
    if (started == TNQ_JOB_NO_DATA && key.uiJobType == TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM) {
        ctx.tunnels.mayNameGroupsWithoutMembership = false;
    }

    TNQ_ERROR(ctx, "Create job failed, [job_type = %d]", key.uiJobType);
    TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_END, ctx);
    client.ucProcState = SmoothReason::None;
    TNQ_SendTableStateBatchUpdateBeginWhenAgingJobFailed(key.uiJobType, client, ctx);
    TNQ_ResumeZobanSmoothing(ctx);
    TNQ_StartBatchBackupAfterAging(ctx);
    StartDatabaseBatchAfterAging(key.uiJobType, ctx);
    TNQ_ProcSidWhenCreateJobFail(client, key.uiJobType, ctx);
}

// Says whether the bit was set.
bool TakeBit(uint8_t& bits, uint8_t bit) { return (std::exchange(bits, bits & ~bit) & bit) != 0; }

// A new master waits for TEM alone, a promoted one for TEM and every RSVP instance.
bool WasLastAwaited(TNQ_JOB_TYPE_E jobType, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    uint8_t& awaited = ctx.ha.DateSmoothState;
    if (jobType == TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM) {
        ctx.labelAgent.awaitedTem = 0;
        if (TakeBit(awaited, TNQ_SMOOTH_AFTER_SWITCHOVER)) return TNQ_CheckIsAllRsvpInstSmoothFinished(ctx);
        return TakeBit(awaited, TNQ_SMOOTH_WITH_TEM);
    }
    if (jobType != TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_RSVP) return false;
    TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(client.pid, ctx);
    return rsvp && TakeBit(rsvp->RsvpSmoothFlag, TNQ_RSVP_SMOOTH_PENDING) &&
           TNQ_CheckIsAllRsvpInstSmoothFinished(ctx) && !(awaited & TNQ_SMOOTH_AFTER_SWITCHOVER);
}

// The request's leaves move into the LSP, except those that it has already. Says whether any did.
bool AdoptLeaves(LeafTree& leaves, TNQ_LSP_CB_S& lsp, uint32_t smoothNum) {
    bool adopted = false;
    for (TNQ_LEAF_CB_S& leaf : leaves) {
        if (lsp.leaves.Find(leaf.key)) continue;
        leaves.Erase(leaf);
        leaf.owner = &lsp;
        leaf.SmoothVerNum = smoothNum;
        lsp.leaves.Insert(leaf);
        adopted = true;
    }
    return adopted;
}

Result AddLeaves(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (Result result = TNQ_DecTlvUpdLsp(tlv, request, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "error occured when decode batch update leaf info! ");
        return result;
    }
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) {
        ++ctx.client.leafBatchesWithoutLsp;
        TNQ_ERROR(ctx, "can't find lspcb when batch update leaf info! ");
        return TNQ_ERR;
    }
    if (AdoptLeaves(request.stLeafTree, *lsp, client.uiSmoothNum)) TNQ_ProcLspLeafChange(*lsp, ctx);
    return TNQ_OK;
}

bool IsRecoveringCrossConnects(const TNQ_LOCAL_S& ctx) {
    return ctx.kot && ctx.kot->Table(KotTable::TNQ_LSPXC).recovery != TNQ_KOT_RECOVERY_STATE_E::Ended;
}

Result TNQ_ProcTnqiSmoothDataMsgExt(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_BATCH_UPDATE_SRHLSP: return TNQ_ProcTemSmoothSrhLsp(tlv, ctx);
        case TLV_TNQI_BATCH_UPDATE_STICK_LABEL: return TNQ_ProcTemSmoothStickLabel(tlv, ctx);
        case TLV_TNQI_SELFPING_SMOOTH: return TNQ_ProcTemSmoothLspSelfPing(tlv, ctx);
        default:
            TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "Unknow [tlv_type = 0x%x]", tlv.type);
            ++client.counters.unhandledBatchTlvs;
            ++ctx.client.unknownSmoothTlvs;
            return TNQ_ERR_MSG_LENGTH;
    }
}

Result EndSlspmSmoothing(TNQ_COMP_INFO_S& slspm, TNQ_LOCAL_S& ctx) {
    if (slspm.ucPassiveSmoothState != PASSIVE_SMOOTH_STATE_DOING) {
        ++ctx.client.misplacedEnds;
        TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE_END,
                       "Incorrect state(%d) while receive slspm smooth end msg.", slspm.ucPassiveSmoothState);
        return TNQ_OK;
    }
    TNQ_ChangePassiveSmoothState(slspm, PASSIVE_SMOOTH_STATE_AGING, "SLSPM smooth", ctx);
    const Result result = TNQ_StartJob(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_SLSPM, slspm.pid), ctx);
    if (result != TNQ_OK) {
        TNQ_ChangePassiveSmoothState(slspm, PASSIVE_SMOOTH_STATE_END, "SLSPM Smooth", ctx);
        slspm.ucProcState = SmoothReason::None;
        StartDatabaseBatchAfterAging(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_SLSPM, ctx);
    }
    if (TNQ_BAS_KOT_IsSupportSoftreset(ctx) && IsRecoveringCrossConnects(ctx)) {
        TNQ_KOT_ProcLspXcSmoothEndForSoftResetRecover(ctx);
    }
    return result;
}

}  // namespace

void TNQ_ChangePassiveSmoothState(TNQ_COMP_INFO_S& client, PASSIVE_SMOOTH_STATE_E state, const char* reasonText,
                                  TNQ_LOCAL_S& ctx) {
    const char* oldName = TNQ_GetPassiveSmthStateString(client.ucPassiveSmoothState);
    const char* newName = TNQ_GetPassiveSmthStateString(state);
    const char* clientName = TNQ_GetCompTypeString(client.type);
    TNQ_INFO(ctx, "The passive smooth state was changed from %s to %s. (DesCompName=%s,SmoothReason=%s)", oldName,
             newName, clientName, reasonText);

    // Their verifications come round all the time, and would drown the diagnostic log.
    if (!TNQ_IsTemOrRsvp(client) || client.ucProcState != SmoothReason::Verification) {
        DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_SMOOTH_STATE, "%s%s%s%x%s%x%s", oldName, newName, "TNQ", ctx.self.TnqCid,
                    clientName, client.pid, reasonText);
    }
    TNQ_SetPassiveSmoothState(client, state);
}

void TNQ_ChangePassiveSmoothState(TNQ_COMP_INFO_S& client, PASSIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx) {
    TNQ_ChangePassiveSmoothState(client, state, TNQ_P2pReasonText(client.ucProcState), ctx);
}

void TNQ_ProcTnqiSmthBeginMsg(TNQ_COMP_INFO_S& client, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    ctx.client.smoothed = {};
    TNQ_SendTnqiHeaderMsg(client.channel, TnqiGroup::Answer, transNum, MakeAnswerOper(MSG_TNQI_BATCH_UPDATE_BEGIN),
                          ctx);
}

Result TNQ_ProcTnqiSmoothDataMsg(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    constexpr bool kSmoothing = true;
    SmoothCycleCounts& smoothed = ctx.client.smoothed;
    ++client.counters.batchTlvsReceived;
    switch (tlv.type) {
        case TLV_TNQI_BATCH_UPDATE_LSP: return TNQ_ProcRsvpSmoothLsp(tlv, client, ctx);
        case TLV_TNQI_BATCH_UPDATE_TUNNEL: ++smoothed.tunnels; return TNQ_ProcTemSmoothTnnl(tlv, client, ctx);
        case TLV_TNQI_UPDATE_TUNNELGROUP_INFO: ++smoothed.tunnelGroups; return TNQ_ProcTemSmoothTnlGrp(tlv, ctx);
        case TLV_TNQI_UPDATE_ASSOCIATETUNNELGROUP_INFO:
            ++smoothed.tunnelGroups;
            return TNQ_ProcTemSmoothAssociTnlGrp(tlv, ctx);
        case TLV_TNQI_BATCH_UPDATE_EGRESS_OAM: ++smoothed.egressOam; return TNQ_ProcEgressOamMsg(tlv, kSmoothing, ctx);
        case TLV_TNQI_BATCH_UPDATE_SLSP_REQ_NODE: return TNQ_SLSPM_ProcTemSmootSlspReqNode(tlv, ctx);
        case TLV_TNQI_BATCH_UPDATE_SRTELSP: return TNQ_ProcTemSmoothSrTeLsp(tlv, ctx);
        default: return TNQ_ProcTnqiSmoothDataMsgExt(tlv, client, ctx);
    }
}

void TNQ_ProcTnqiSmthEndMsg(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (client.ucPassiveSmoothState == PASSIVE_SMOOTH_STATE_END) {
        ++ctx.client.misplacedEnds;
        return TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE_END,
                              "Incorrect state while receive smooth end msg! %d", client.ucPassiveSmoothState);
    }
    TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_AGING, ctx);
    TNQ_SetVeriEndTime(client, ctx);
    if (TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(client)) ZOK_GMT_SystimeGet(record->end);
    TNQ_DSYNC_AddAllEndTimeStamp(client, ctx);
    TNQ_CreateAgingJobWhenSmthEnd(client, ctx);
    TNQ_INFO(ctx, "Tnqi [PassiveSmoothState = %d], [ucProcState = %d], [Pid=0x%x]!", client.ucPassiveSmoothState,
             Raw(client.ucProcState), client.pid);
}

void TNQ_ProcTnqiMisOrderEvent(Bytes message, TNQ_COMP_INFO_S& client, uint16_t misordered, TNQ_LOCAL_S& ctx) {
    TNQ_RspTnqiMisorderMsg(message, client, ctx);
    if (misordered == MSG_TNQI_BATCH_UPDATE && client.type == CompType::Tem) {
        TNQ_INFO(ctx, "Send batch update begin message to tem.");
        return TNQ_BeginSmoothWithTem(client, SmoothReason::Smooth, ctx);
    }

    QWIXT_ResetSeqType(client.channel, tnqi::SPACE_UPDATES);
    if (client.type == CompType::Sla || client.type == CompType::Gfd) TNQ_BatNotifySubsState(client, ctx);
    // A request to smooth that the client has not yet begun still stands, and the channel sends it until it is
    // answered: forgotten here, the client's begin would be taken for misplaced, and its end would age its
    // objects against the last cycle's number, so that what it no longer holds passed for confirmed.
    const uint8_t state = client.ucPassiveSmoothState;
    if (state != PASSIVE_SMOOTH_STATE_REQUEST && state != PASSIVE_SMOOTH_STATE_START) {
        client.ucProcState = SmoothReason::None;
        TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_NONE, ctx);
        TNQ_INFO(ctx, "TEM/RSVP smooth and proc state change to NORMAL!");
    }
    QWIXT_ResetSeqType(client.channel, tnqi::SPACE_CLIENT_BATCH);
}

Result TNQ_ProcBatchUpdLspLeaf(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_COMMON_LSP_MSG_S request{};
    const Result result = AddLeaves(tlv, request, client, ctx);
    TNQ_FreeCommonLspMsg(request);
    return result;
}

void TNQ_FillAgingJobKey(TNQ_JOB_KEY_S& key, const TNQ_COMP_INFO_S& client) {
    key = TNQ_PeerJobKey(AgingJobOf(client.type), client.pid);
}

void TNQ_StopClientAging(const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_JOB_KEY_S key;
    TNQ_FillAgingJobKey(key, client);
    TNQ_DelJobByKey(key, ctx);
}

void TNQ_SendTableStateBatchUpdateBeginWhenAgingJobFailed(TNQ_JOB_TYPE_E jobType, const TNQ_COMP_INFO_S& client,
                                                          TNQ_LOCAL_S& ctx) {
    if (!WasLastAwaited(jobType, client, ctx)) return;
    ctx.fes.FesTableState = fesi::kTableComplete;
    TNQ_SendTableStateBatchUpdateBeginToFES(ctx);
}

void TNQ_ProcSlspmSmoothBegin(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& slspm = ctx.peers.slspm;
    ++slspm.uiSmoothNum;
    TNQ_ChangePassiveSmoothState(slspm, PASSIVE_SMOOTH_STATE_DOING, "SLSPM smooth", ctx);
    TNQ_INFO(ctx, "SLSPM-TNQ passive smooth status change to %d.", slspm.ucPassiveSmoothState);
}

Result TNQ_ProcSlspmSmoothEnd(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& slspm = ctx.peers.slspm;
    const Result result = EndSlspmSmoothing(slspm, ctx);
    TNQ_INFO(ctx, "SLSPM-TNQ smooth. [ucPassiveSmoothState = %d], [ucProcState = %d], [Pid=0x%x].",
             slspm.ucPassiveSmoothState, Raw(slspm.ucProcState), slspm.pid);
    return result;
}

Result TNQ_KOT_ProcLspXcSmoothEndForSoftResetRecover(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR;
    ctx.kot->Table(KotTable::TNQ_LSPXC).recovery = TNQ_KOT_RECOVERY_STATE_E::Ended;
    TNQ_INFO(ctx, "KOT recover complete for one table(enType:%u).", Raw(KotTable::TNQ_LSPXC));

    while (TNQ_KOT_LSPXC_NODE_S* unconfirmed = ctx.kot->lspXcNodes.PopFirst()) {
        TNQ_COR_KOT_DeleteLspXc(unconfirmed->key, ctx);
        TNQ_Delete(unconfirmed);
    }
    return TNQ_KOT_NotifyOneTblRecoverEnd(ctx);
}
