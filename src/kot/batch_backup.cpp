// The batch backup: every table rewritten from the live objects, table by table, in job runs of at
// most a run's records, after which smoothing deletes the stored records that no live object confirms.
// It starts when the database service asks for it, when the aging of stale objects has ended, and
// when the list of waiting records overflows. Each table's walk keeps the key at which it resumes;
// a record that the database refuses ends the run, and a later run resumes at that object.
//
// The walks pass over objects that their tables do not store, and a run bounds those too, so that a
// tree of RSVP LSPs is not walked whole in one run. A batch that starts for any reason but an overflow
// keeps the waiting records of objects that no walk will write.
#include <cstring>

#include "frame/jobs.h"
#include "frame/timers.h"
#include "ha/backup_codec.h"
#include "kot/batch_walk.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "tnq/interface.h"
#include "tnq/log.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/oam.h"
#include "tnq/static_lsp.h"
#include "tnq/tunnel.h"
#include "tnq/tunnel_group.h"

namespace {

// A batch timer is created with the 5 s period. Once the database has refused a record, the
// refresh at the end of that run stretches it to 15 s, and StartBatch does not shorten a timer
// that already runs.
constexpr uint32_t kBatchPeriodMs = 5000;
constexpr uint32_t kBatchRetryPeriodMs = 15000;
constexpr uint32_t kFullRun = kKotFullRun;

// Counts written records alone. A run that mostly passed over objects therefore reports a small
// load unless it used up its budget, in which case kFullRun is reported.
uint32_t ShareOfRun(uint32_t records) { return TNQ_KOT_ShareOfRun(records); }

// The key types whose cross-connects the batch writes. An LSP of another type still costs the run
// one of its passes, which is what bounds a walk through a tree with few static LSPs.
bool IsStaticKey(LspKeyType type) {
    return type == LspKeyType::BiStatic || type == LspKeyType::StaticCr || type == LspKeyType::Ring;
}

// Shared by the tunnel walk and IsCovered, which have to agree: if the walk skipped a tunnel that
// IsCovered took as covered, its waiting record would be dropped and nothing would write it again.
bool IsBidirectional(const TNQ_TUNNEL_CB_S& tunnel) { return (tunnel.TnnlType & TNQ_TNNL_TYPE_BIDIRECTIONAL) != 0; }

// For tables that filter nothing beforehand. The writer may still answer TNQ_KOT_DECLINED, which
// the walk counts as a pass and not as a refusal.
constexpr auto kAll = [](const auto&) { return true; };

Result WalkTunnels(const TunnelsByKey& tree, TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_WalkTree(
        tree, node, count, [](const TNQ_TUNNEL_CB_S& tunnel) { return tunnel.TunnelKey; }, IsBidirectional,
        [&](const TNQ_TUNNEL_CB_S& tunnel) { return TNQ_COR_KOT_BackupTunnelCb(tunnel, true, ctx); });
}

Result WalkEgressOam(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_WalkTree(
        ctx.lsps.egressOam, node, count, [](const TNQ_EGRESS_OAM_NODE_S& oam) { return oam.key; }, kAll,
        [&](const TNQ_EGRESS_OAM_NODE_S& oam) { return TNQ_COR_KOT_BackupEgressOam(oam, true, ctx); });
}

// TNQ_OK means the table is finished and its node can go. From the tree walks, TNQ_JOB_CONTINUE
// means the run's budget is spent and the next object's key is saved in the node; another result
// comes from a failed write, with that object's key saved so that it is tried again first.
Result WalkTable(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    switch (node.type) {
        case KotTable::TNQ_IFCB:
            return TNQ_COR_KOT_WalkTree(
                ctx.lsps.interfaces, node, count, [](const TNQ_IF_CB_S& ifCb) { return ifCb.IfIndex; }, kAll,
                [&](const TNQ_IF_CB_S& ifCb) { return TNQ_COR_KOT_BackupIfcb(ifCb, 1, ctx); });
        case KotTable::TNQ_TUNNEL: return WalkTunnels(ctx.tunnels.byKey, node, count, ctx);
        case KotTable::TNQ_TUNNEL6: return WalkTunnels(ctx.tunnels.byIpv6Key, node, count, ctx);
        case KotTable::TNQ_TNLGRP:
            return TNQ_COR_KOT_WalkTree(
                ctx.tunnels.groups, node, count,
                [](const TNQ_TUNNEL_GROUP_CB_S& group) { return group.uiTunnelGroupIndex; }, kAll,
                [&](const TNQ_TUNNEL_GROUP_CB_S& group) { return TNQ_COR_KOT_BackupTnlGrp(group, 1, ctx); });
        case KotTable::TNQ_LSPXC:
            return TNQ_COR_KOT_WalkTree(
                ctx.lsps.byKey, node, count, [](const TNQ_LSP_CB_S& lsp) { return lsp.key; },
                [](const TNQ_LSP_CB_S& lsp) { return IsStaticKey(lsp.key.type); },
                [&](const TNQ_LSP_CB_S& lsp) { return TNQ_COR_KOT_BackupLspXc(lsp, true, ctx); });
        case KotTable::TNQ_SLSP_REQ:
            return TNQ_COR_KOT_WalkTree(
                ctx.slspm.reqNodes, node, count, [](const TNQ_SLSPM_REQ_NODE_S& req) { return req.LspNameId; }, kAll,
                [&](const TNQ_SLSPM_REQ_NODE_S& req) { return TNQ_COR_KOT_BackupSlspReq(req, true, ctx); });
        case KotTable::TNQ_BISLSP:
            return TNQ_COR_KOT_WalkTree(
                ctx.slspm.biSlsps, node, count, [](const TNQ_SLSPM_BISTATICLSP_S& slsp) { return slsp.LspNameId; },
                kAll,
                [&](const TNQ_SLSPM_BISTATICLSP_S& slsp) { return TNQ_COR_KOT_BackupBiSlspInfo(slsp, true, ctx); });
        case KotTable::TNQ_STATICCRLSP:
            return TNQ_COR_KOT_WalkTree(
                ctx.slspm.crLsps, node, count, [](const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) { return crLsp.uiLspNameId; },
                kAll,
                [&](const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
                    return TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, true, ctx);
                });
        case KotTable::TNQ_EGRESSOAM:
        case KotTable::TNQ_EGRESSOAM6: return WalkEgressOam(node, count, ctx);
        case KotTable::TNQ_RING: return TNQ_COR_KOT_ProcBatchBackupRingCb(node, count, slice, ctx);
        // Nothing is walked for these two types, so their nodes leave the queue as soon as they
        // reach its head.
        case KotTable::TNQ_RINGAPS:
        case KotTable::TNQ_RINGOAM: return TNQ_OK;
        default: return TNQ_COR_KOT_ProcOneNode(node, count, slice, ctx);
    }
}

// Whether a walk of the batch will write the record's object again, so that a waiting record of it is
// covered. Only the walks of tunnels pass over objects that their writer stores.
bool IsCovered(const TNQ_KOT_BACKUP_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> key = TlvReader(Bytes(record.key, record.keyLength)).Next();
    switch (record.type) {
        case KotTable::TNQ_TUNNEL:
        case KotTable::TNQ_TUNNEL6: {
            TNQ_TUNNEL_KEY_S tunnelKey{};
            // A key that cannot be decoded counts as not covered, so the record stays in the list.
            if (!key || !TNQ_SlaveDecTlvSession(*key, tunnelKey, ctx)) return false;
            // A tunnel that no longer exists is not covered either. This keeps a waiting delete,
            // which no walk of live tunnels could replace.
            const TNQ_TUNNEL_CB_S* tunnel = ctx.tunnels.TreeOf(tunnelKey).Find(tunnelKey);
            return tunnel && IsBidirectional(*tunnel);
        }
        case KotTable::TNQ_EGRESSOAM:
        case KotTable::TNQ_EGRESSOAM6: {
            TNQ_LSP_KEY_S lspKey{};
            if (!key || !TNQ_SlaveDecTlvLspKey(*key, lspKey, ctx)) return false;
            return ctx.lsps.egressOam.Find(lspKey) != nullptr;
        }
        // The operation is not looked at, so for the other tables waiting deletes are dropped
        // along with the writes. Stored records without a live object are then left to the
        // smoothing that follows the batch.
        default: return true;
    }
}

void DropCoveredRecords(TNQ_LOCAL_S& ctx) {
    auto& records = ctx.kot->backupRecords;
    for (TNQ_KOT_BACKUP_REC_S* record = records.First(); record;) {
        // Taken before the deletion, because the link to the next record is part of the record
        // itself.
        TNQ_KOT_BACKUP_REC_S* next = records.Next(*record);
        if (IsCovered(*record, ctx)) TNQ_BAS_KOT_BackupRecordDel(*record, ctx);
        record = next;
    }
}

// Starting during an unfinished batch is allowed: the running timer is kept, and the queue is
// rebuilt so that every table is due again.
Result StartBatch(bool overflow, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    if (ctx.kot->batchBackupTimer == 0) {
        ctx.kot->batchBackupTimer = TNQ_BAS_KOT_CreateTimer(kBatchPeriodMs, TimerType::KotBatchBackup, nullptr, ctx);
    }
    // An overflow empties the whole list, including records that no walk will write again;
    // otherwise only the covered ones go.
    if (overflow) {
        TNQ_BAS_KOT_BackupListDestroy(ctx);
    } else {
        DropCoveredRecords(ctx);
    }
    return TNQ_BAS_KOT_BatchBackupQueueInit(ctx);
}

}  // namespace

Result TNQ_BAS_KOT_CreateBatchBackupTimer(TNQ_LOCAL_S& ctx) { return StartBatch(false, ctx); }

Result TNQ_BAS_KOT_RestartBatchBackupForOverflow(TNQ_LOCAL_S& ctx) { return StartBatch(true, ctx); }

// Throws away what is left of an earlier queue, then adds one node per table in the order of
// KotTable, so interfaces come before tunnels and tunnels before LSPs.
Result TNQ_BAS_KOT_BatchBackupQueueInit(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_BAS_KOT_BatchBackupQueueDestroy(ctx);
    Result result = TNQ_OK;
    for (uint32_t type = 0; type < TNQ_KOT_TABLE_COUNT; ++type) {
        auto* node = TNQ_New<TNQ_KOT_BATCH_NODE_S>(MemClass::BackupDb, ctx);
        if (!node) {
            TNQ_REPORT_FAULT();
            // The remaining tables are still queued. The caller gets a failure although the batch
            // will run, without this table.
            result = TNQ_ERR_FAILED;
            continue;
        }
        node->type = static_cast<KotTable>(type);
        ctx.kot->batchQueue.PushBack(*node);
    }
    return result;
}

void TNQ_BAS_KOT_BatchBackupQueueDestroy(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return;
    while (TNQ_KOT_BATCH_NODE_S* node = ctx.kot->batchQueue.PopFirst()) TNQ_Delete(node);
}

// StartBatch creates a timer only while batchBackupTimer is 0, so a later batch relies on the
// handle being cleared here.
Result TNQ_BAS_KOT_DeleteBatchBackupTimer(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_BAS_KOT_DeleteTimer(ctx.kot->batchBackupTimer, ctx);
    return TNQ_OK;
}

void TNQ_BAS_KOT_RefreshBatchBackupTimer(uint32_t periodMs, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || ctx.kot->batchBackupTimer == 0) return;
    TNQ_INFO(ctx, "Refresh kot batch backup Timer(%u)", periodMs);
    if (TNQ_RefreshTimer(ctx.kot->batchBackupTimer, periodMs, ctx) != ZOK_OK) {
        TNQ_ERROR(ctx, "HOZUN RefreshTimer failed.");
    }
}

// One table in another state holds back the whole batch, even a table that the batch does not
// write. With 15 tables created and one still at 255, nothing heard yet, the answer is false.
bool TNQ_COR_KOT_IsAllTableWriteReady(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || ctx.kot->dbStatus != KOT_STATUS_READY) return false;
    return std::ranges::all_of(ctx.kot->tables, [](const TNQ_KOT_TABLE_S& table) {
        return table.ucTableState == KOT_STATUS_TABLE_CREATED || table.ucTableState == KOT_STATUS_CACHE_READY;
    });
}

// An expiry before the tables are ready starts no job and leaves the queue as it is.
Result TNQ_COR_KOT_ProcBatchBackUpTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    if (TNQ_COR_KOT_IsAllTableWriteReady(ctx)) TNQ_COR_KOT_CreateBatchBackupJob(ctx);
    return TNQ_OK;
}

// A job that could not be started is not reported to the caller; the queue is untouched, so a
// later expiry can try again.
Result TNQ_COR_KOT_CreateBatchBackupJob(TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_StartJob({TNQ_JOBTYPE_KOT_BATCHBACKUP, TNQ_JOB_KEY_ANY, ctx.self.TnqCid, 0, 0}, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Create Softreset batch backup JOB Success.");
    return TNQ_OK;
}

// One budget covers all tables of the run: if the interfaces use part of it, the tunnels go on
// with the rest.
Result TNQ_COR_KOT_ProcBatchBackupJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    // After a demotion nothing may be written.
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx) || !TNQ_COR_KOT_IsAllTableWriteReady(ctx)) return TNQ_JOB_DONE;
    TNQ_INFO(ctx, "Proc soft-reset batch backup job.");
    KotRunCount count;
    auto& queue = ctx.kot->batchQueue;
    while (!count.Full()) {
        // Fetched anew each time, as the queue may have been rebuilt since the last run.
        TNQ_KOT_BATCH_NODE_S* node = queue.First();
        if (!node) {
            slice.load = ShareOfRun(count.written);
            // Smoothing may start only once the queue is empty. Earlier, it could delete stored
            // records whose tables had not been rewritten yet.
            TNQ_COR_KOT_StartSmoothNextTable(ctx);
            TNQ_BAS_KOT_DeleteBatchBackupTimer(ctx);
            return TNQ_JOB_DONE;
        }
        const Result result = WalkTable(*node, count, slice, ctx);
        if (result == TNQ_OK) {
            queue.Erase(*node);
            TNQ_Delete(node);
        } else if (result != TNQ_JOB_CONTINUE) {
            // The node stays at the head with its resume key, so the tables behind it wait until
            // the refused object is accepted.
            slice.load = ShareOfRun(count.written);
            TNQ_BAS_KOT_RefreshBatchBackupTimer(kBatchRetryPeriodMs, ctx);
            return TNQ_JOB_DONE;
        }
    }
    // Reached when either limit is hit, records or passes. If the last table ends exactly on the
    // limit, the queue is already empty here, and the next run finds it so and starts smoothing.
    slice.load = kFullRun;
    return TNQ_JOB_CONTINUE;
}

Result TNQ_COR_KOT_ProcOneNode(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, const ZOK_JOB_SLICE_S& slice,
                               TNQ_LOCAL_S& ctx) {
    switch (node.type) {
        case KotTable::TNQ_STICKLABEL: return TNQ_COR_KOT_ProcBatchBackupStickLabel(node, count, slice, ctx);
        case KotTable::TNQ_SRLSP:
        case KotTable::TNQ_SRLSP6: return TNQ_COR_KOT_ProcBatchBackupSrLsp(node, count, slice, ctx);
        // Finishing an unhandled type at once keeps its node from blocking the head of the queue.
        default: return TNQ_OK;
    }
}
