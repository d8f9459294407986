// TE links: an interface on which MPLS TE is enabled gets an interface block, whose subscriptions at the
// interface manager the subscription state machine keeps, and loses it when TE is disabled. A set of an
// existing TE link changes its CRC-error threshold, which is what the CRC subscription follows, so the
// subscriptions are brought in line after it. The standby keeps the blocks and their thresholds too, but
// subscribes nothing.
//
// A batch delete takes every TE link away at once in what it is seen to do, but deletes them a slice at a
// time: it marks them all, and a job then deletes the marked ones in interface order, each as a single
// delete would. A marked interface is already gone for the interface manager's data, and an interface
// enabled meanwhile is left alone. Whatever the configuration says of a marked interface first finishes
// its delete, so that it acts on the interface as it would after the whole batch.
//
// The interface of a tunnel of an outer layer is a TE link that the tunnel holds. The operator may hold it as
// well: it then has the operator's settings, and stays, with its subscriptions, until both have let it go.

#include "channels/ifm.h"
#include "config/database.h"
#include "config/views.h"
#include "frame/jobs.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/crc.h"
#include "store/crc.h"
#include "store/interface.h"
#include "tnlc/group.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

constexpr uint8_t kCrcTriggerNone = 0;
constexpr uint8_t kCrcTriggerLsp = 1;
constexpr uint8_t kCrcErrStop = 0;
constexpr uint8_t kCrcErrStart = 1;

// A TE link's delete takes a few microseconds.
constexpr uint32_t kDeletesPerSlice = 500;

uint32_t MplsMtuOf(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    cfgi::MplsIfRecord row{};
    return TNQ_GetMplsIfFromAppdb(ifIndex, row, ctx) == TNQ_OK ? uint32_t{row.mplsMtu} : TNQ_MPLS_MTU_UNKNOWN;
}

TNQ_JOB_KEY_S BatchDeleteJobKey(const TNQ_LOCAL_S& ctx) { return TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_DELETE_TELINK, ctx); }

// The mark comes off first, so that the delete finds the interface as a delete of it alone would.
void DeleteMarked(TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    ifCb.IsDeleting = false;
    TNQ_ProcCfgDeleteTelink({.uiIfIndex = ifCb.IfIndex, .uiMainIfIndex = ifCb.MainIfIndex}, ctx);
}

void FinishBatchDelete(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    if (TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx); ifCb && ifCb->IsDeleting) DeleteMarked(*ifCb, ctx);
}

void DeleteAllMarked(TNQ_LOCAL_S& ctx) {
    uint32_t cursor = 0;
    TNQ_WalkWhile(ctx.lsps.interfaces, cursor, [&](TNQ_IF_CB_S& ifCb) {
        if (ifCb.IsDeleting) DeleteMarked(ifCb, ctx);
        return true;
    });
}

// A new MPLS MTU of a TE link that already has its block: what leaves by the interface follows it, and the block's
// copies are written again. The callbacks may free what uses the interface, so the block is not read after them.
void TakeMplsMtu(TNQ_IF_CB_S& ifCb, uint32_t mtu, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = ifCb.IfIndex;
    TNQ_INFO(ctx, "[Enable Te Link]process mpls mtu change. [uiIfIndex = 0x%x, oldMtu = %u, newMtu = %u,]", ifIndex,
             ifCb.MplsMtu, mtu);
    ifCb.MplsMtu = mtu;
    if (!TNQ_IsStandby(ctx)) {
        if (ctx.ha.BacksUpChanges()) TNQ_SendRBIfCb(ifCb, TNQ_RB_UPDATE_IFCB, ctx);
        TNQ_COR_KOT_BackupIfcb(ifCb, 0, ctx);
    }
    TNQ_IfmRunCallBackFun(ifIndex, IfmNotice::Mtu, ctx);
}

// The operator's enable: the link is the operator's, with the operator's settings, whoever held it before.
Result EnableConfigured(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_ProcEnableIfMplsTe(teLink, ctx);
    if (TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(teLink.uiIfIndex, ctx)) ifCb->ConfiguredTeLinkFlag = 1;
    return result;
}

// The operator lets go of a TE link that a tunnel of an outer layer still holds: the link stays, with the
// tunnel's settings and without the operator's CRC-error threshold.
void LeaveToOutLayerTunnel(TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = ifCb.IfIndex;
    if (ifCb.ConfiguredTeLinkFlag == 0) {
        TNQ_INFO(ctx, "[Delete Te Link]The te link is the out layer tunnel's only.[uiIfIndex = 0x%x]", ifIndex);
        return;
    }
    TNQ_INFO(ctx, "[Delete Te Link]The te link stays with its out layer tunnel.[uiIfIndex = 0x%x]", ifIndex);
    ifCb.ConfiguredTeLinkFlag = 0;
    TNQ_ProDeleteCfgCrc(ifIndex, ctx);
    // The tunnel's enable tells what leaves by the interface of the tunnel's MTU, where it differs.
    TNQ_KeepIfCbForOutLayerTunnel(ifIndex, ctx);
}

// Without a job the marked links are deleted at once, in one long call rather than never.
void StartBatchDeleteJob(TNQ_LOCAL_S& ctx) {
    if (TNQ_StartJob(BatchDeleteJobKey(ctx), ctx) == TNQ_ERR) DeleteAllMarked(ctx);
}

}  // namespace

Result TNQ_DecodeCfgVTelink(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    Bytes record;
    TNQ_CFG_INFO_NODE_S* node = nullptr;
    if (Result result = TNQ_PrepareRecAndDecDataBlock(block, record, sizeof(TNQ_CFG_TELINK_S), node, ctx);
        result != TNQ_OK) {
        return result;
    }
    const auto fields = Load<cfgi::TeLinkRecord>(record);
    auto& teLink = *new (node->data) TNQ_CFG_TELINK_S{
        .uiIfIndex = fields.ifIndex,
        .uiMainIfIndex = fields.mainIfIndex,
        .uiMplsMtu = MplsMtuOf(fields.ifIndex, ctx),
        .ucCrcCoefficient = fields.crcCoefficient,
        .ucCrcPower = fields.crcPower,
        .ucMplsTeEnable = fields.mplsTeEnable,
    };
    TNQ_INFO(ctx, "Decode CLASSID_DAMVIEW_VTELINK:\n");
    TNQ_INFO(ctx, "IfIndex:0x%u, MainIfIndex:0x%u, mplsTeEnable=%u\n", teLink.uiIfIndex, teLink.uiMainIfIndex,
             teLink.ucMplsTeEnable);
    node->CfgInfoType = TNQ_CFG_INFO_TELINK;
    node->usOpCode = opCode;
    ctx.config.configurationInfoList.PushBack(*node);
    return TNQ_OK;
}

Result TNQ_ProcCfgTelink(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& teLink = node.Data<TNQ_CFG_TELINK_S>();
    TNQ_INFO(ctx, "Proc Cfg Telink cfg.[uiIfIndex = 0x%x]", teLink.uiIfIndex);
    switch (node.usOpCode) {
        case QOB_OP_ADD: return TNQ_ProcCfgCreateTelink(teLink, ctx);
        case QOB_OP_SET: return TNQ_ProcCfgSetTelink(teLink, ctx);
        case QOB_OP_DELETE: return TNQ_ProcCfgDeleteTelink(teLink, ctx);
        case QOB_OP_UPDATE: return TNQ_ProcCfgUpdateTelink(teLink, ctx);
        case QOB_OP_BATCH_DELETE: return TNQ_ProcBatchDeleteTelink(ctx);
        default: return TNQ_ERR_CFG;
    }
}

// A failed enable is passed on, so that neither the transaction nor the restore takes it for done.
Result TNQ_ProcCfgCreateTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[Enable Te Link] ucMplsTeEnable = %u.", teLink.ucMplsTeEnable);
    FinishBatchDelete(teLink.uiIfIndex, ctx);
    if (teLink.ucMplsTeEnable != 1) {
        TNQ_INFO(ctx, "[Enable Te Link] mplsTeEnable is false, no need to create ifCB.");
        return TNQ_OK;
    }
    return EnableConfigured(teLink, ctx);
}

Result TNQ_ProcEnableIfMplsTe(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = teLink.uiIfIndex;
    TNQ_INFO(ctx, "[Enable IF MPLS TE]Create TNQ If CB event.[uiIfIndex = 0x%x], [mplsTeEnable = %u].", ifIndex,
             teLink.ucMplsTeEnable);
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    // A block that a tunnel of an outer layer or the operator made already has an MTU, which its users follow.
    const bool held = ifCb != nullptr;
    if (!ifCb) ifCb = TNQ_CreateIfCb(ifIndex, ctx);
    if (!ifCb) {
        TNQ_ERROR(ctx, "[Enable IF MPLS TE]Create TNQ If CB is failed.[uiIfIndex = 0x%x]", ifIndex);
        return TNQ_ERR;
    }
    ifCb->MainIfIndex = teLink.uiMainIfIndex;
    if (!held) {
        ifCb->MplsMtu = teLink.uiMplsMtu;
    } else if (ifCb->MplsMtu != teLink.uiMplsMtu) {
        TakeMplsMtu(*ifCb, teLink.uiMplsMtu, ctx);
    }
    if (TNQ_ProCreateCfgCrc(teLink, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "[Enable IF MPLS TE]process Crc Cfg is failed. [uiIfIndex = 0x%x]", ifIndex);
    }
    TNQ_IfmCheckCfgUpdateFsmState(ifIndex, ctx);
    return TNQ_OK;
}

// A failed update is passed on, as a failed enable is.
Result TNQ_ProcCfgSetTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[Set Te Link]Update TELINK.[uiIfIndex = 0x%x], [mplsTeEnable = %u]", teLink.uiIfIndex,
             teLink.ucMplsTeEnable);
    FinishBatchDelete(teLink.uiIfIndex, ctx);
    if (teLink.ucMplsTeEnable == 0) return TNQ_ProcDisableIfMplsTe(teLink.uiIfIndex, ctx);
    // An interface that only a tunnel of an outer layer has made a TE link is enabled, as one without a block.
    if (const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(teLink.uiIfIndex, ctx);
        ifCb && (ifCb->ConfiguredTeLinkFlag != 0 || ifCb->OutLayerFlag == 0)) {
        return TNQ_ProcUpdateMplsTelink(teLink, ctx);
    }
    TNQ_INFO(ctx, "[Set Te Link]There has no ifCb. [uiIfIndex = 0x%x]", teLink.uiIfIndex);
    return EnableConfigured(teLink, ctx);
}

Result TNQ_ProcUpdateMplsTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = teLink.uiIfIndex;
    const bool stops = teLink.ucCrcCoefficient == 0 && teLink.ucCrcPower == 0;
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to subs ifm info");
        // The master's backup of the threshold is lost with it when it fails, or when it hands over before the
        // backup is through; the configuration reaches this board all the same.
        if (TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx)) {
            ifCb->Coefficient = teLink.ucCrcCoefficient;
            ifCb->Power = teLink.ucCrcPower;
            ifCb->CrcCfgFlag = stops ? kCrcTriggerNone : kCrcTriggerLsp;
        }
        // So does the link's CRC record, which a board that was master keeps: promoted again with the errors it
        // knew of then, it would give the BFD agent back the sessions that the threshold's end took away.
        if (TNQ_CRC_IF_CB_S* crcIf = TNQ_GetCrcIfCb(ifIndex, ctx)) {
            crcIf->ucTriggerType = stops ? kCrcTriggerNone : kCrcTriggerLsp;
            if (stops) crcIf->ucCrcErrFlag = kCrcErrStop;
        }
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "[Set Te Link]Update TNQ If CB event.[uiIfIndex = 0x%x]", ifIndex);
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) {
        TNQ_ERROR(ctx, "[Set Te Link]Get TNQ If CB is failed. [uiIfIndex = 0x%x]", ifIndex);
        return TNQ_ERR;
    }
    TNQ_CRC_IF_CB_S* crcIf = TNQ_GetCrcIfCb(ifIndex, ctx);
    if (!crcIf) {
        TNQ_ERROR(ctx, "[Set Te Link]Get CRC IF CB is failed. [uiIfIndex = 0x%x]", ifIndex);
        crcIf = TNQ_CreateCrcIfCb(ifIndex, ctx);
    }
    if (!crcIf) {
        TNQ_ERROR(ctx, "[Set Te Link]Create CRC IF CB is failed. [uiIfIndex = 0x%x]", ifIndex);
        return TNQ_ERR;
    }
    // The interface manager's reported rate is kept in the same two bytes, so equal bytes may still hide a
    // threshold that is taken away or given: the trigger that the threshold sets decides that.
    const uint8_t trigger = stops ? kCrcTriggerNone : kCrcTriggerLsp;
    if (teLink.ucCrcCoefficient == ifCb->Coefficient && teLink.ucCrcPower == ifCb->Power &&
        ifCb->CrcCfgFlag == trigger) {
        TNQ_ERROR(ctx, "[Set Te Link]The crc info don't change");
        return TNQ_OK;
    }
    // The interface manager's report that follows is refused once the trigger is gone, so it would never take
    // away the CRC sessions that the link's transit LSPs had.
    const bool hadSessions = crcIf->ucCrcErrFlag == kCrcErrStart && crcIf->ucTriggerType == kCrcTriggerLsp;
    ifCb->Coefficient = teLink.ucCrcCoefficient;
    ifCb->Power = teLink.ucCrcPower;
    ifCb->CrcCfgFlag = trigger;
    // Whether there are errors is the interface manager's to say, and a new threshold does not say it: the flag
    // stays as last reported, which a subscription that the trigger now starts brings afresh. Taken as started,
    // the link's transit LSPs would get sessions for errors that nobody reported, until a new master asked the
    // interface manager again and took them away.
    if (stops) ifCb->CrcErrFlag = kCrcErrStop;
    crcIf->ucTriggerType = ifCb->CrcCfgFlag;
    // The record forgets the errors with the threshold, as the interface manager's report of the stop is refused:
    // else a threshold given back, equal to the rate the record kept, would find nothing changed and start no job.
    if (stops) crcIf->ucCrcErrFlag = kCrcErrStop;
    if (stops && hadSessions) TNQ_StartJob({TNQ_JOB_TYPE_DELETE_CRC_BFD, ifIndex, ctx.self.TnqCid}, ctx);
    TNQ_INFO(ctx, stops ? "[Set Te Link]Set CrcErrFlag: Stop; TriggerType: Null"
                        : "[Set Te Link]Set CrcErrFlag: Start; TriggerType: Trigger-lsp");
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBIfCb(*ifCb, TNQ_RB_UPDATE_IFCB, ctx);
    TNQ_COR_KOT_BackupIfcb(*ifCb, 0, ctx);
    TNQ_IfmRunCallBackFun(ifIndex, IfmNotice::Crc, ctx);
    TNQ_INFO(ctx, "[Set Te Link]Call Ifm Run Call Back Fun!Test ifm notify crc info");
    // The trigger is what the CRC subscription follows.
    TNQ_IfmCheckCfgUpdateFsmState(ifIndex, ctx);
    return TNQ_OK;
}

Result TNQ_ProcCfgUpdateTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = teLink.uiIfIndex;
    TNQ_INFO(ctx, "[Update Te Link]Update TNQ If CB event.[uiIfIndex = 0x%x], [ucMplsTeEnable = %u]", ifIndex,
             teLink.ucMplsTeEnable);
    FinishBatchDelete(ifIndex, ctx);
    if (teLink.ucMplsTeEnable == 0) {
        TNQ_INFO(ctx,
                 "[INFO-Update Te Link]No need to proc cfg update telink.[uiIfIndex = 0x%x], [ucMplsTeEnable = %u]",
                 ifIndex, teLink.ucMplsTeEnable);
        return TNQ_OK;
    }
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) {
        TNQ_ERROR(ctx, "[Update Te Link]Get TNQ If CB is failed. [uiIfIndex = 0x%x]", ifIndex);
        return TNQ_ERR;
    }
    if (TNQ_ProUpdateCfgCrc(teLink, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "[Enable Te Link]process Crc Cfg is failed. [uiIfIndex = 0x%x]", ifIndex);
    }
    if (teLink.uiMplsMtu != ifCb->MplsMtu) TakeMplsMtu(*ifCb, teLink.uiMplsMtu, ctx);
    TNQ_IfmCheckCfgUpdateFsmState(ifIndex, ctx);
    return TNQ_OK;
}

Result TNQ_ProcCfgDeleteTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[Delete Te Link]Delete TELINK.[uiIfIndex = 0x%x]", teLink.uiIfIndex);
    FinishBatchDelete(teLink.uiIfIndex, ctx);
    TNQ_ProcDisableIfMplsTe(teLink.uiIfIndex, ctx);
    return TNQ_OK;
}

// The callbacks may free what uses the interface, so the block is looked up again after them.
Result TNQ_ProcDisableIfMplsTe(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_IF_CB_S* held = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!held) {
        TNQ_ERROR(ctx, "[Delete Te Link]TNQ If CB isn't exist. [uiIfIndex = 0x%x]", ifIndex);
        return TNQ_OK;
    }
    if (held->OutLayerFlag != 0) {
        LeaveToOutLayerTunnel(*held, ctx);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "[Delete Te Link]Delete TNQ If CB event.[uiIfIndex = 0x%x]", ifIndex);
    TNQ_ProDeleteCfgCrc(ifIndex, ctx);
    TNQ_IfmRunCallBackFun(ifIndex, IfmNotice::TeLinkDelete, ctx);
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) return TNQ_OK;
    // ARP is told of next hops by the interface's peer, which cannot be found once the block has gone: the next
    // hops go now, as a full push leaves them out, and are announced again when the interface comes back.
    if (TNQ_IsMaster(ctx)) TNQ_WithdrawNhpFromArp(*ifCb, ctx);
    ifCb->IsDeleting = true;
    TNQ_IfmCheckCfgUpdateFsmState(ifIndex, ctx);
    if (TNQ_IsMaster(ctx)) TNQ_COR_KOT_DeleteIfcb(*ifCb, ctx);
    TNQ_DeleteIfCb(*ifCb, ctx);
    return TNQ_OK;
}

// A job that is still deleting the marks of an earlier batch starts again from the lowest interface, for
// it may have passed interfaces enabled since. The interface of a tunnel of an outer layer is the tunnel's
// and stays with it, the operator's settings going at once.
Result TNQ_ProcBatchDeleteTelink(TNQ_LOCAL_S& ctx) {
    for (TNQ_IF_CB_S& ifCb : ctx.lsps.interfaces) {
        if (ifCb.OutLayerFlag == 0) ifCb.IsDeleting = true;
    }
    // The operator's hold goes after the marks, by a walk that the blocks kept for the tunnels may change under.
    uint32_t cursor = 0;
    TNQ_WalkWhile(ctx.lsps.interfaces, cursor, [&](TNQ_IF_CB_S& ifCb) {
        if (ifCb.OutLayerFlag != 0 && ifCb.ConfiguredTeLinkFlag != 0) LeaveToOutLayerTunnel(ifCb, ctx);
        return true;
    });
    if (TNQ_JOB_CB_S* job = TNQ_FindJobCb(BatchDeleteJobKey(ctx), ctx)) {
        job->cursor.ifIndex = 0;
        return TNQ_OK;
    }
    StartBatchDeleteJob(ctx);
    return TNQ_OK;
}

Result TNQ_ProcBatchDeleteTelinkJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    uint32_t quota = kDeletesPerSlice;
    const bool finished = TNQ_WalkCounted(ctx.lsps.interfaces, job.cursor.ifIndex, quota, [&](TNQ_IF_CB_S& ifCb) {
        if (!ifCb.IsDeleting) return false;
        DeleteMarked(ifCb, ctx);
        return true;
    });
    return finished ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

void TNQ_ResumeBatchDeleteTelink(TNQ_LOCAL_S& ctx) {
    for (const TNQ_IF_CB_S& ifCb : ctx.lsps.interfaces) {
        if (ifCb.IsDeleting) return StartBatchDeleteJob(ctx);
    }
}

Result TNQ_BatchCfgDelete(const QOB_ATOM_S& atom, uint32_t, TNQ_LOCAL_S& ctx) {
    uint32_t classId = 0;
    if (const ZOK_RESULT result = QOB_GetClassId(atom, classId); result != ZOK_OK) return result;
    if (classId == CLASSID_DAMVIEW_VTELINK) TNQ_ProcBatchDeleteTelink(ctx);
    return TNQ_OK;
}

Result TNQ_ProcRestoreTelink(const cfgi::TeLinkRecord& record, TNQ_LOCAL_S& ctx) {
    const TNQ_CFG_TELINK_S teLink{
        .uiIfIndex = record.ifIndex,
        .uiMainIfIndex = record.mainIfIndex,
        .uiMplsMtu = MplsMtuOf(record.ifIndex, ctx),
        .ucMplsTeEnable = record.mplsTeEnable,
    };
    const Result result = TNQ_ProcCfgCreateTelink(teLink, ctx);
    if (result == TNQ_OK) {
        TNQ_INFO(ctx, "Restore one te-link successfully, ifIndex 0x%x, mpls mtu %u.", teLink.uiIfIndex,
                 teLink.uiMplsMtu);
    }
    return result;
}
