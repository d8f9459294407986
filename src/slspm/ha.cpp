// The static LSP manager on both boards: the standby applies the master's backups of TEM's bindings and of
// the run-time state of static LSPs (configuration reaches it directly), and a board that becomes master
// restarts the jobs it owes and smooths every static cross-connect with LSP control, which then ages those
// that were not smoothed. TEM's own smoothing re-sends its bindings, and those it leaves out go.
//
// Smoothing ends any loopback: the new master knows nothing of the loopback's timer, so it clears the flag,
// tells the alarm service and sends the engines the LSP's entry again, which carries the flag.

#include "client/decode.h"
#include "client/send.h"
#include "frame/jobs.h"
#include "ha/backup_send.h"
#include "ha/feature_backup.h"
#include "kot/kot.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/bi_xc.h"
#include "slspm/crlsp.h"
#include "slspm/if_jobs.h"
#include "slspm/loopback.h"
#include "slspm/lspci.h"
#include "slspm/req_node.h"
#include "slspm/ring.h"
#include "slspm/walk.h"
#include "store/interface.h"
#include "tnq/walk.h"

namespace {

constexpr uint8_t kLspUp = 1;

uint32_t TemSmoothNum(const TNQ_LOCAL_S& ctx) { return ctx.peers.tem.uiSmoothNum; }

// ---- Smoothing with LSP control ----

// Outside direct mode the walk drives an LSP that is down towards its installed state from nothing, and what
// took it down may have released its cross-connects without the standby hearing the end of it: an interface
// that went down, say, just before the switchover. Such an LSP is left out, so that LSP control ages what it
// still holds of it, and the walk connects it again once it may. One that is compared with LSP control's
// cross-connect, complete in direct mode or entering a ring, keeps what it holds while it is down. After a soft
// reset every LSP is still down when its stored cross-connect is to be taken back, which is what the board
// itself last held: so none whose configuration is whole is left out then.
bool WalkRebuilds(uint8_t state, bool compared, bool whole, const TNQ_LOCAL_S& ctx) {
    return state != kLspUp && !compared && !(whole && TNQ_KOT_IsRecoveringLspXc(ctx));
}

// A change of configuration that takes a label the LSP's role needs away from a direction releases both
// directions and sets the LSP down, in either mode, and the walk connects no LSP that lacks one. The standby
// applies the change to its copy as well, but learns of the release only from the master's backups, which may not
// have reached it: the master backs up no change while its standby waits for a batch, as after a verification.
// Promoted then, it would still find the LSP up and keep what it holds of the direction whose request is
// unchanged, and nothing would ever release it. So it smooths no such LSP and finishes the master's release.
// One entering a ring is compared as it stands.
bool LacksNeededLabels(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    return std::ranges::any_of(kBothSlspDirections, [&](SlspDirection direction) {
        return TNQ_SLSPM_CheckUniSlspConfig(entry, direction, ctx) != TNQ_OK;
    });
}

// An LSP that leaves by an interface whose TE link is gone was released when the link went, whatever its stored
// cross-connect still says: a soft reset does not take that back.
bool LeavesByMissingTeLink(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    return std::ranges::any_of(kBothSlspDirections, [&](SlspDirection direction) {
        return TNQ_SLSPM_checkOutIfTeLinkForUniSlsp(entry, direction, ctx) != TNQ_OK;
    });
}

void TNQ_SLSPM_SmoothBiSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = entry.LspNameId;
    const bool whole = TNQ_SLSPM_IsBiSlspComplete(entry, ctx) &&
                       !(TNQ_KOT_IsRecoveringLspXc(ctx) && LeavesByMissingTeLink(entry, ctx));
    const bool compared =
        (TNQ_SLSPM_IsDirectMode(ctx) && whole) || TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(entry, ctx);
    // Decided on the state the LSP had before: LSP control answers at once for a direction whose cross-connect
    // it no longer has, and that takes the LSP down. The other direction must still be smoothed, or it keeps the
    // up state of before over nothing, and the LSP would come up as soon as the walk connects the first one.
    const bool unlabelled = entry.ucLspState == kLspUp && !compared && LacksNeededLabels(entry, ctx);
    const bool rebuilt = unlabelled || WalkRebuilds(entry.ucLspState, compared, whole, ctx);
    for (SlspDirection direction : kBothSlspDirections) {
        if (rebuilt) break;
        const TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
        if (!still) break;
        TNQ_COMMON_LSP_MSG_S request{};
        TNQ_SLSPM_FillCommonBisLspXc(request, *still, direction, ctx);
        TNQ_LSPCI_SmoothUpdateLspXc(request, ctx);
    }
    TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
    if (!still) {
        TNQ_ERROR(ctx, "Can not find bi lsp entry.");
        return;
    }
    if (unlabelled) {
        TNQ_INFO(ctx, "Smooth bi-slsp %u lacks a label, release it.", nameId);
        TNQ_SLSPM_BiSlspReleaseAndSetDown(*still, ctx);
        still = TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
        if (!still) return;
    }
    TNQ_SLSPM_ProcessBiLoopbackForSmooth(*still, ctx);
}

void TNQ_SLSPM_SmoothStaticCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = crLsp.uiLspNameId;
    const bool whole = TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(crLsp, ctx);
    const bool compared = (TNQ_SLSPM_IsDirectMode(ctx) && whole) || TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx);
    if (WalkRebuilds(crLsp.ucLspState, compared, whole, ctx)) return;
    TNQ_COMMON_LSP_MSG_S request{};
    TNQ_SLSPM_FillCommonStaticCrLspXc(request, crLsp, ctx);
    TNQ_LSPCI_SmoothUpdateLspXc(request, ctx);
    TNQ_SLSPM_STATIC_CRLSP_S* still = TNQ_SLSPM_GetCrSlspCb(nameId, ctx);
    if (still && still->ucLspState == kLspUp) TNQ_SLSPM_RecoverySlspResAlarm(still, ctx);
}

// Each smooths one slice of its kind: true when that kind is done.
bool TNQ_SLSPM_JobSmoothBiSlsp(SlspmSmoothCursor& at, TNQ_LOCAL_S& ctx) {
    uint32_t quota = TNQ_JobQuota(JobQuota::General, ctx);
    if (TNQ_WalkSlice(ctx.slspm.biSlsps, at.position[0], quota,
                      [&](const TNQ_SLSPM_BISTATICLSP_S& entry) { TNQ_SLSPM_SmoothBiSlsp(entry, ctx); })) {
        TNQ_INFO(ctx, "Job smooth bi-slsp complete.");
        return true;
    }
    TNQ_INFO(ctx, "Job smooth bi-slsp continue.");
    return false;
}

bool TNQ_SLSPM_JobSmoothStaticCrLsp(SlspmSmoothCursor& at, TNQ_LOCAL_S& ctx) {
    uint32_t quota = TNQ_JobQuota(JobQuota::General, ctx);
    if (TNQ_WalkSlice(ctx.slspm.crLsps, at.position[0], quota,
                      [&](const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) { TNQ_SLSPM_SmoothStaticCrLsp(crLsp, ctx); })) {
        TNQ_INFO(ctx, "Job smooth static cr-lsp complete.");
        return true;
    }
    TNQ_INFO(ctx, "Job smooth static cr-lsp continue.");
    return false;
}

// One ring a slice, with all its ring LSPs.
bool TNQ_SLSPM_JobSmoothRingLsp(SlspmSmoothCursor& at, TNQ_LOCAL_S& ctx) {
    const std::optional<uint32_t> ringId = TNQ_SLSPM_RingFrom(at.position[1], ctx);
    if (!ringId) {
        TNQ_INFO(ctx, "Job smooth ring-lsp complete.");
        return true;
    }
    TNQ_SLSPM_SmoothRingLsp(*ringId, ctx);
    at.position[1] = *ringId + 1;
    if (at.position[1] == 0 || !TNQ_SLSPM_RingFrom(at.position[1], ctx)) {
        TNQ_INFO(ctx, "Job smooth ring-lsp complete.");
        return true;
    }
    TNQ_INFO(ctx, "Job smooth ring-lsp continue.");
    return false;
}

bool SmoothSlice(SlspmSmoothCursor& at, TNQ_LOCAL_S& ctx) {
    switch (at.kind) {
        case SlspmSmoothCursor::kBiStatic: return TNQ_SLSPM_JobSmoothBiSlsp(at, ctx);
        case SlspmSmoothCursor::kStaticCr: return TNQ_SLSPM_JobSmoothStaticCrLsp(at, ctx);
        case SlspmSmoothCursor::kRing: return TNQ_SLSPM_JobSmoothRingLsp(at, ctx);
    }
    return true;
}

// ---- Standby ----

// The binding's old tunnel is let go first, then the new one taken.
Result ApplyBindingBackup(uint16_t tlvType, const SlspReqBinding& binding, TNQ_LOCAL_S& ctx) {
    const bool update = tlvType == TLV_TNQHAI_BISLSP_REQ_NODE;
    TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(binding.lspNameId, ctx);
    if (node && node->TnlNameId == binding.tnlNameId) {
        if (!update) return TNQ_SLSPM_DelSlspReqNodeByLspNameId(binding.tnlNameId, binding.lspNameId, ctx);
        node->smoothNum = TemSmoothNum(ctx);
        node->BackupVerNum = ctx.ha.backupVersion;
        return TNQ_OK;
    }
    if (node) TNQ_SLSPM_DelSlspReqNodeByLspNameId(node->TnlNameId, binding.lspNameId, ctx);
    if (update && TNQ_SLSPM_AddSlspReqNodeByKey(binding.tnlNameId, binding.lspNameId, ctx) == TNQ_OK) {
        if (TNQ_SLSPM_REQ_NODE_S* added = TNQ_SLSPM_GetSlspReqNode(binding.lspNameId, ctx)) {
            added->BackupVerNum = ctx.ha.backupVersion;
        }
    }
    return TNQ_OK;
}

}  // namespace

// ---- Backups ----

Result TNQ_SLSPM_SlaveProcRBUpdBiSLspReq(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    SlspReqBinding binding{};
    if (TNQ_SlaveDecTlvBackupUpdBiSLspReq(tlv, binding, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update bistatic lsp requery msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    return ApplyBindingBackup(tlv.type, binding, ctx);
}

// The resource-alarm flags are the master's, and are taken as they come.
Result TNQ_SLSPM_SlaveProcRBUpdBiSLspInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BISTATICLSP_S image{};
    if (TNQ_SlaveDecTlvBackupUpdBiSLspInfo(tlv, image, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update bistatic lsp requery msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (TNQ_SLSPM_BISTATICLSP_S* stored = TNQ_SLSPM_GetBiSlspCb(image.LspNameId, ctx)) {
        TNQ_SLSPM_HaRefreshBiSLspState(image, *stored, ctx);
        stored->ResAlarmFlag = image.ResAlarmFlag;
    }
    return TNQ_OK;
}

// So is a CR-LSP's down reason, which its displays show.
Result TNQ_SLSPM_SlaveProcRBUpdStaticCrLspInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_STATIC_CRLSP_S image{};
    if (TNQ_SlaveDecTlvBackupUpdStaticCrLspInfo(tlv, image, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update static Cr-lsp msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (TNQ_SLSPM_STATIC_CRLSP_S* stored = TNQ_SLSPM_GetCrSlspCb(image.uiLspNameId, ctx)) {
        TNQ_SLSPM_RefreshStaticCrLspInfo(image, *stored, ctx);
        stored->downReason = image.downReason;
    }
    return TNQ_OK;
}

// TEM names every binding it keeps when it smooths, and does not hear whether a delete of one arrived: a binding
// that the smoothing passed over was deleted, and its static LSP must not stay bound to the tunnel.
void TNQ_SLSPM_AgeSlspReqNodes(TNQ_LOCAL_S& ctx) {
    uint32_t cursor = 0;
    TNQ_WalkWhile(ctx.slspm.reqNodes, cursor, [&](const TNQ_SLSPM_REQ_NODE_S& node) {
        if (node.smoothNum == TemSmoothNum(ctx)) return true;
        const TNQ_SLSPM_REQ_NODE_IMAGE_S binding{.tnlNameId = node.TnlNameId, .lspNameId = node.LspNameId};
        TNQ_INFO(ctx, "Age slsp request node(LspNameId: 0x%x, TnlNameId: 0x%x) after smoothing with tem.",
                 binding.lspNameId, binding.tnlNameId);
        TNQ_SLSPM_ProcDelSlspReqNode(binding, ctx);
        return true;
    });
}

// The master backs up no unbinding while its standby waits for a batch, as during a verification, and the batch
// names every binding it still has: one that the batch did not name is gone on the master. Kept, it would
// outlive a switchover until TEM's smoothing, whose aging releases the LSP's cross-connect for the walk to set up
// anew under new indexes.
void TNQ_SLSPM_SlaveAgeSlspReqNodes(TNQ_LOCAL_S& ctx) {
    uint32_t cursor = 0;
    TNQ_WalkWhile(ctx.slspm.reqNodes, cursor, [&](const TNQ_SLSPM_REQ_NODE_S& node) {
        if (node.BackupVerNum == ctx.ha.backupVersion) return true;
        TNQ_INFO(ctx, "Slave ages slsp request node(LspNameId: 0x%x, TnlNameId: 0x%x) after the batch.", node.LspNameId,
                 node.TnlNameId);
        TNQ_SLSPM_DelSlspReqNodeByLspNameId(node.TnlNameId, node.LspNameId, ctx);
        return true;
    });
}

// A binding that TEM moves to another tunnel is backed up like a new one; the standby would keep the old. A new
// or moved binding downloads the engines' entry again, which names the tunnel.
Result TNQ_SLSPM_ProcTemSmootSlspReqNode(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BATCH_REQ_NODE_IMAGE_S image{};
    if (TNQ_SLSPM_DecBatchUpdSlspReqNodeTlv(tlv, image, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode the batch update slsp request node tlv failed.");
        return TNQ_ERR_MSG_LENGTH;
    }
    bool bound = true;
    if (TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(image.lspNameId, ctx)) {
        node->smoothNum = TemSmoothNum(ctx);
        bound = node->TnlNameId != image.tnlNameId;
        if (bound) {
            // As any rebind, it takes the stored record of the old tunnel away.
            TNQ_SLSPM_AddSlspReqNodeByKey(image.tnlNameId, image.lspNameId, ctx);
            TNQ_SLSPM_BackupSlspReqNode(image.lspNameId, ctx);
        }
    } else {
        TNQ_SLSPM_AddSlspReqNodeByKey(image.tnlNameId, image.lspNameId, ctx);
        TNQ_SLSPM_BackupSlspReqNode(image.lspNameId, ctx);
    }
    if (TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(image.lspNameId, ctx)) {
        node->tunnelShutdown = image.shutdownState;
    }
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(image.lspNameId, ctx);
    if (crLsp) {
        TNQ_INFO(ctx, "slsp cb is valid, lspNameId=%u, enLsrRole=%u.", image.lspNameId, Raw(crLsp->LsrRole));
    }
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(image.lspNameId, ctx);
    if (entry) {
        TNQ_INFO(ctx, "bi slsp cb is valid, lspNameId=%u, enLsrRole=%u.", image.lspNameId, Raw(entry->LsrRole));
    }
    if (crLsp || entry) {
        TNQ_SLSPM_ProcSlspState4SlspReqMsg({image.tnlNameId, image.lspNameId}, image.shutdownState,
                                           TLV_TNQI_ADD_SLSP_REQ_NODE, ctx);
        if (bound) TNQ_SLSPM_DownloadBoundSlsp(image.lspNameId, ctx);
    } else {
        TNQ_ERROR(ctx, "Send tem slsp report failed, lspNameId=%u, tnlNameId=%u.", image.lspNameId, image.tnlNameId);
        // The report of its delete may have been lost: TEM hears again that it is down.
        TNQ_SLSPM_SendTemUnconfiguredSlspReportMsg(image.lspNameId, ctx);
    }
    return TNQ_OK;
}

// ---- Promotion ----

namespace {

// The standby marks a TE link lost when it hears that the tunnel of an outer layer that held it went, also when it
// hears so from the batch that repairs a lost backup, and the tunnel may be back in that same batch. The master's
// job for the loss may have ended before, and its end, which says nothing of which job it was, has cleared no flag
// then. A tunnel that holds the interface again gives the directions that leave by it their way out, and the job
// would only release them for the walk to set them up again under new cross-connects.
bool HasItsTunnelAgain(const TNQ_SLSPM_IF_CB_S& ifCb, const TNQ_LOCAL_S& ctx) {
    if ((ifCb.pendingJobs & TNQ_SLSPM_IF_JOB_UNDO_TE) == 0) return false;
    const TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(ifCb.uiIfIndex, ctx);
    return interface && interface->OutLayerFlag == 1;
}

}  // namespace

void TNQ_SLSPM_HA_StartTnqInternalSmoothJob(TNQ_LOCAL_S& ctx) {
    constexpr std::pair<SlspmIfJobBit, TNQ_JOB_TYPE_E> kOwed[] = {
        {TNQ_SLSPM_IF_JOB_UNDO_TE, TNQ_JOB_TYPE_SLSPM_IF_UNDOTE},
        {TNQ_SLSPM_IF_JOB_DOWN, TNQ_JOB_TYPE_SLSPM_IF_DOWN},
        {TNQ_SLSPM_IF_JOB_UP, TNQ_JOB_TYPE_SLSPM_IF_UP},
        {TNQ_SLSPM_IF_JOB_MTU, TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE},
    };
    uint32_t ifIndex = 0;
    TNQ_WalkWhile(ctx.slspm.interfaces, ifIndex, [&](TNQ_SLSPM_IF_CB_S& ifCb) {
        const uint32_t index = ifCb.uiIfIndex;
        if (HasItsTunnelAgain(ifCb, ctx)) {
            TNQ_INFO(ctx, "The out layer tunnel of ifindex:%u is back, no need proc the telink deleting.", index);
            ifCb.pendingJobs &= ~TNQ_SLSPM_IF_JOB_UNDO_TE;
        }
        const uint8_t owed = ifCb.pendingJobs;
        for (const auto& [flag, type] : kOwed) {
            if (owed & flag) TNQ_SLSPM_CreateIfChgJob(index, type, ctx);
        }
        return true;
    });

    ConfigState& config = ctx.config;
    // A delete-all asked for before the promotion spares what was configured after it, as on the old master.
    if (config.slspBatchDeletes & TNQ_BATCH_DELETE_BISLSP) TNQ_SLSPM_RestartDelAllBiSlspJob(ctx);
    if (config.slspBatchDeletes & TNQ_BATCH_DELETE_STATICCRLSP) TNQ_SLSPM_RestartBatchDelStaticCrLspJob(ctx);
    if (config.ucMtuIndependentChgFlag == MtuFlagChange::Pending) TNQ_SLSPM_CreateMtuIndepdentChgJob(ctx);
}

namespace {

void TNQ_SLSPM_HA_StartTnqSmoothJob(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "SLSPM start smooth job with tnq.");
    TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_SLSPM_SMOOTH_WITH_TNQ, ctx), ctx);
}

}  // namespace

void TNQ_SLSPM_HA_StartSmoothWithTnq(TNQ_LOCAL_S& ctx) {
    ctx.slspm.ringSmoothingWaits = false;
    TNQ_LSPCI_SmoothBegin(ctx);
    TNQ_SLSPM_HA_StartTnqSmoothJob(ctx);
}

void TNQ_SLSPM_HA_ResumeRingSmoothWithTnq(TNQ_LOCAL_S& ctx) {
    if (!ctx.slspm.ringSmoothingWaits || TNQ_KOT_IsReadingRingRecords(ctx)) return;
    ctx.slspm.ringSmoothingWaits = false;
    const TNQ_JOB_KEY_S key = TNQ_OwnJobKey(TNQ_JOB_TYPE_SLSPM_SMOOTH_WITH_TNQ, ctx);
    // A smoothing begun since comes to the rings on its own.
    if (TNQ_FindJobCb(key, ctx)) return;
    TNQ_INFO(ctx, "SLSPM resume smooth job with tnq for rings.");
    if (TNQ_StartJob(key, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "SLSPM failed to resume smooth job with tnq for rings.");
        TNQ_LSPCI_SmoothEnd(ctx);
        return;
    }
    using enum SlspmSmoothCursor::Kind;
    if (TNQ_JOB_CB_S* job = TNQ_FindJobCb(key, ctx)) job->cursor.slspmSmooth = {.kindsLeft = kRing, .kind = kRing};
}

// A soft reset reads the rings' bandwidth records back after the cross-connects, and a ring is in service only
// once its record is read: so the smoothing stops before the rings while they are read, and goes on once they
// are, so that the LSPs of a ring in service take their stored indexes, and those of a ring that was not leave
// their records unclaimed.
Result TNQ_SLSPM_HA_ProcTnqSmoothJob(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S& ctx) {
    SlspmSmoothCursor& at = job.cursor.slspmSmooth;
    if (at.kind == SlspmSmoothCursor::kRing && TNQ_KOT_IsReadingRingRecords(ctx)) {
        TNQ_INFO(ctx, "Job smooth ring-lsp waits for the stored rings.");
        ctx.slspm.ringSmoothingWaits = true;
        return TNQ_JOB_DONE;
    }
    const bool known = at.kind == SlspmSmoothCursor::kBiStatic || at.kind == SlspmSmoothCursor::kStaticCr ||
                       at.kind == SlspmSmoothCursor::kRing;
    if (known) {
        if (!SmoothSlice(at, ctx)) return TNQ_JOB_CONTINUE;
        at.kindsLeft &= ~at.kind;
        at.kind = static_cast<SlspmSmoothCursor::Kind>(at.kind << 1);
        if (at.kindsLeft & at.kind) {
            at.position[0] = 0;
            TNQ_INFO(ctx, "Job smooth slsp continue.");
            return TNQ_JOB_CONTINUE;
        }
    }
    TNQ_INFO(ctx, "Job smooth slsp finished.");
    TNQ_LSPCI_SmoothEnd(ctx);
    return TNQ_JOB_DONE;
}
