// Smoothing of the stored records: after a batch backup has rewritten every live object, every table is
// read back, each by a job of its own, and each record is held against the live object of its key. A
// record without one is deleted; one that differs is written again from the object. Afterwards the tables
// hold the live objects and nothing else.
#include "frame/jobs.h"
#include "ha/backup_codec.h"
#include "ha/feature_backup.h"
#include "kot/core_records.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "kot/lsp_xc.h"
#include "kot/ring_records.h"
#include "kot/sr_records.h"
#include "kot/static_records.h"
#include "kot/stick_records.h"
#include "store/oam.h"
#include "store/tunnel.h"
#include "tnlc/association.h"
#include "tnq/interface.h"
#include "tnq/log.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/oam.h"
#include "tnq/tunnel.h"
#include "tnq/tunnel_group.h"
#include "tnq/wire/tnqhai.h"

namespace {

// The most records one run of a job fetches. It keeps a large table from holding the thread,
// because the job gives way and continues in a later run.
constexpr uint32_t kRecordsPerRun = kKotRecordsPerRun;
// The load reported for a run that stopped at the record limit with more still to read.
constexpr uint32_t kFullRun = kKotFullRun;
// What a select handle holds until TNQ_BAS_KOT_BeginSelect has given it a value.
constexpr uint32_t kNoSelect = 0xFFFFFFFF;

// One table's part in smoothing: the function that holds a record against its live object, and the
// type of the job that reads the table.
struct SmoothRow {
    KotTable type;
    KotRecordProc smooth;
    TNQ_JOB_TYPE_E job;
};

// Rows are found by the number of the table and the type column is never compared, so their order
// must follow KotTable. A row in the wrong place would hand records to another table's function.
// The IPv6 tables for tunnels, SR LSPs and egress OAM share the functions of their IPv4 tables but
// have job types of their own.
constexpr SmoothRow g_astTnqKotSmoothFsm[TNQ_KOT_TABLE_COUNT] = {
    {KotTable::TNQ_IFCB, TNQ_COR_KOT_SmoothIfcb, TNQ_JOBTYPE_KOT_SMOOTHIFCB},
    {KotTable::TNQ_TUNNEL, TNQ_COR_KOT_SmoothTunnelcb, TNQ_JOBTYPE_KOT_SMOOTHTUNNELCB},
    {KotTable::TNQ_TNLGRP, TNQ_COR_KOT_SmoothTnlgroup, TNQ_JOBTYPE_KOT_SMOOTHTNLGRP},
    {KotTable::TNQ_LSPXC, TNQ_COR_KOT_SmoothLspXc, TNQ_JOBTYPE_KOT_SMOOTHLSPXC},
    {KotTable::TNQ_SLSP_REQ, TNQ_COR_KOT_SmoothSlspReq, TNQ_JOBTYPE_KOT_SMOOTHSLSPREQ},
    {KotTable::TNQ_BISLSP, TNQ_COR_KOT_SmoothBiSlsp, TNQ_JOBTYPE_KOT_SMOOTHBISLSP},
    {KotTable::TNQ_RING, TNQ_COR_KOT_SmoothRingInfo, TNQ_JOBTYPE_KOT_SMOOTHRING},
    {KotTable::TNQ_RINGAPS, TNQ_COR_KOT_SmoothRingAps, TNQ_JOBTYPE_KOT_SMOOTHRINGAPS},
    {KotTable::TNQ_RINGOAM, TNQ_COR_KOT_SmoothRingOam, TNQ_JOBTYPE_KOT_SMOOTHRINGOAM},
    {KotTable::TNQ_STATICCRLSP, TNQ_COR_KOT_SmoothSlsp, TNQ_JOBTYPE_KOT_SMOOTHSLSP},
    {KotTable::TNQ_EGRESSOAM, TNQ_COR_KOT_SmoothEgressOam, TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM},
    {KotTable::TNQ_SRLSP, TNQ_COR_KOT_SmoothSrLsp, TNQ_JOBTYPE_KOT_SMOOTHSRLSP},
    {KotTable::TNQ_STICKLABEL, TNQ_COR_KOT_SmoothStickLabel, TNQ_JOBTYPE_KOT_SMOOTHSTICKLABEL},
    {KotTable::TNQ_TUNNEL6, TNQ_COR_KOT_SmoothTunnelcb, TNQ_JOBTYPE_KOT_SMOOTHTUNNEL6CB},
    {KotTable::TNQ_SRLSP6, TNQ_COR_KOT_SmoothSrLsp, TNQ_JOBTYPE_KOT_SMOOTHSRLSP6},
    {KotTable::TNQ_EGRESSOAM6, TNQ_COR_KOT_SmoothEgressOam, TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM6},
};

std::optional<Tlv> FirstTlv(const uint8_t* bytes, uint16_t length) { return TlvReader(Bytes(bytes, length)).Next(); }

// Closes the select, removes the query's node and marks the table as ended. The mark has to be set
// before the last call, which asks whether all tables have ended and would otherwise miss this
// one. ctx.kot is used without a test, so callers must have checked it.
void EndTable(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    TNQ_BAS_KOT_EndSelct(select, ctx);
    TNQ_COR_KOT_QueryProcTreeDeleteNode(type, select, ctx);
    ctx.kot->Table(type).smoothState = TNQ_KOT_SMOOTH_ENDED;
    TNQ_KOT_ProcTableSmoothQueryEnd(type, ctx);
}

}  // namespace

// What smoothing does with a record once its live object has been looked for.
Result TNQ_KOT_SmoothVerdict(KotTable type, const TNQ_KOT_SELECT_REC_S& record, bool found, bool same,
                             const char* missingText, FunctionRef<Result()> rewrite, TNQ_LOCAL_S& ctx) {
    // The order matters to callers: rewrite runs only when the object was found. They may
    // therefore pass a function that dereferences the live pointer, even though that pointer can
    // be null when this is called.
    if (!found) {
        TNQ_INFO(ctx, "%s", missingText);
        TNQ_BAS_KOT_DeleteRec(type, record.keyLength, record.key, ctx);
        return TNQ_OK;
    }
    if (!same) {
        TNQ_INFO(ctx, "Kot and local data is not same, aging kot data");
        // The result of the rewrite is dropped, so a record that could not be written does not
        // make smoothing report a failure for it.
        rewrite();
    }
    return TNQ_OK;
}

// Starts every table that is ready in one pass and not just the next one. From here each table
// runs on its own: its query reports ready, a job reads the records, and EndTable closes it.
Result TNQ_COR_KOT_StartSmoothNextTable(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    TNQ_INFO(ctx, "Begin to smooth data.");
    // All marks are cleared before the first query begins. If this were done table by table, marks
    // left by an earlier smoothing could make the whole look finished too soon.
    for (TNQ_KOT_TABLE_S& table : kot.tables) table.smoothState = 0;
    for (uint32_t each = 0; each < TNQ_KOT_TABLE_COUNT; ++each) {
        const auto type = static_cast<KotTable>(each);
        TNQ_KOT_TABLE_S& table = kot.Table(type);
        // A table that is not ready is passed over without an error, so that it does not keep the
        // others from being smoothed.
        if (!TNQ_BAS_KOT_IsTableReadReady(type, ctx)) {
            TNQ_INFO(ctx, "Table is not ready.");
            continue;
        }
        TNQ_INFO(ctx, "Begin smooth table %u data.[dbId:%u]", table.uiTableID, kot.dbId);
        uint32_t select = kNoSelect;
        if (TNQ_BAS_KOT_BeginSelect(type, select, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "TNQ_BAS_KOT_BeginSelect failed.[dbId:%u tblId:%u enType:%u]", kot.dbId, table.uiTableID,
                      each);
        }
        // Ties the select to its three callbacks: ready creates the job, while failed and finish
        // both lead to the end of the table. If the node cannot be inserted, the loop stops and
        // the tables after this one are not started.
        const Result result = TNQ_COR_KOT_QueryProcTreeInsertNode(type, select, TNQ_COR_KOT_ProcSmoothQueryReady,
                                                                  TNQ_COR_KOT_ProcSmoothQueryFailed,
                                                                  TNQ_COR_KOT_ProcSmoothQueryFinish, ctx);
        if (result != TNQ_OK) {
            TNQ_ERROR(ctx, "TNQ_COR_KOT_QueryProcTreeInsertNode failed.[dbId:%u tblId:%u enType:%u]", kot.dbId,
                      table.uiTableID, each);
            return result;
        }
    }
    return TNQ_OK;
}

Result TNQ_COR_KOT_ProcSmoothQueryReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    KotTable type = KotTable::None;
    // The query names its table by database id, and this turns it into the KotTable that picks the
    // row and the job type.
    if (TNQ_KOT_TypeOfReadyQuery(query, type, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    return TNQ_COR_KOT_CreateSmoothJob(type, query.select, ctx);
}

Result TNQ_COR_KOT_ProcSmoothQueryFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Smooth Query Failed.[uiTableID:%u pSelect:%u uiResult:%u]", Raw(query.tableId), Raw(query.select),
             Raw(query.result));
    // A failed query ends its table in the same way as a finished one. The records that were not
    // read stay as they are, and the other tables are not affected.
    return TNQ_COR_KOT_EndSmoothTable(query, ctx);
}

Result TNQ_COR_KOT_ProcSmoothQueryFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Smooth Query Finish.[uiTableID:%u pSelect:%u uiResult:%u]", Raw(query.tableId), Raw(query.select),
             Raw(query.result));
    return TNQ_COR_KOT_EndSmoothTable(query, ctx);
}

TNQ_JOB_TYPE_E TNQ_COR_KOT_FillJobType_default(KotTable type) {
    // KotTable::None marks the end of the valid tables, so anything from it upwards gets the
    // unknown job type and does not index past the rows.
    return type < KotTable::None ? g_astTnqKotSmoothFsm[Raw(type)].job : TNQ_JOB_TYPE_UNKNOW;
}

Result TNQ_COR_KOT_CreateSmoothJob(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx) {
    const Result result =
        TNQ_StartJob({TNQ_COR_KOT_FillJobType_default(type), TNQ_JOB_KEY_ANY, ctx.self.TnqCid, Raw(type), select}, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Create Softreset-smooth JOB Success for enType: %d.", Raw(type));
    return TNQ_OK;
}

void TNQ_COR_KOT_SetRecForSmoothJob(std::span<uint8_t> area, const TNQ_KOT_TABLE_S& table,
                                    TNQ_KOT_SELECT_REC_S& record) {
    // The same area serves every fetch of a run, so it is cleared each time. Otherwise a short
    // record would be followed by the tail of a longer one before it.
    std::ranges::fill(area, 0);
    // The lengths start as the room offered to the fetch. The key lies at the front and the value
    // directly behind the longest possible key: with maxima of 16 and 200, the area is 216 bytes
    // and the value starts at offset 16.
    record = {table.keyMaxLength, table.valueMaxLength, area.data(), area.data() + table.keyMaxLength};
}

// A run whose record area cannot be had is tried again; one that starts after a demotion writes nothing and
// ends its table.
Result TNQ_COR_KOT_ProcSmoothJobExec(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    // The table number comes from the job's key, so its range is tested before it is cast and used
    // as an index.
    if (!ctx.kot || job.stJobKey.uiPara1 >= TNQ_KOT_TABLE_COUNT) return TNQ_JOB_DONE;
    const auto type = static_cast<KotTable>(job.stJobKey.uiPara1);
    const uint32_t select = job.stJobKey.uiPara2;
    const TNQ_KOT_TABLE_S& table = ctx.kot->Table(type);
    // The two maxima size the record area, so with either at 0 there is no room for a key or a
    // value.
    if (table.keyMaxLength == 0 || table.valueMaxLength == 0) {
        TNQ_REPORT_FAULT();
        return TNQ_JOB_DONE;
    }
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) {
        // Passing true marks the query as finished as well, so the table is closed at once and
        // does not wait for a finish notice.
        TNQ_COR_KOT_ProEndSmoothJob(slice, 0, type, select, true, ctx);
        return TNQ_JOB_DONE;
    }
    const std::span<uint8_t> area =
        TNQ_NewArray<uint8_t>(table.keyMaxLength + table.valueMaxLength, MemClass::BackupDb, ctx);
    if (area.empty()) {
        TNQ_ERROR(ctx, "Malloc memory for soft-reset smooth job param fail.");
        // Nothing has been fetched yet in this run, so the next one goes on with the same record.
        return TNQ_JOB_CONTINUE;
    }
    TNQ_INFO(ctx, "Proc soft-reset smooth job.[enType:%u]", Raw(type));
    uint32_t count = 0;
    uint32_t last = 0;
    // The loop ends at the last record or at the record limit, whichever comes first. The position
    // is kept by the select and not by the job, which is why a later run can start with a fresh
    // area and a count of 0.
    while (last == 0 && count < kRecordsPerRun) {
        TNQ_KOT_SELECT_REC_S record{};
        TNQ_COR_KOT_SetRecForSmoothJob(area, table, record);
        if (KOT_FetchSelectRec(select, ctx.self.TnqPid, record, last) != ZOK_OK) {
            // The area is freed on each way out after its allocation: here, at the record limit
            // and at the end of the table.
            TNQ_Delete(area.data());
            TNQ_COR_KOT_ProEndSmoothJob(slice, count, type, select, true, ctx);
            return TNQ_JOB_DONE;
        }
        // An empty key together with the last mark just means that nothing is left. Without that
        // mark it is reported as a fault, and the loop still goes on to the next fetch.
        if (record.keyLength == 0) {
            if (last == 0) TNQ_REPORT_FAULT();
        } else {
            // The result is ignored on purpose of the loop: a record that cannot be smoothed is
            // logged there and must not keep the rest of the table from being read.
            TNQ_COR_KOT_RunSmoothFsm(record, type, ctx);
        }
        ++count;
    }
    TNQ_Delete(area.data());
    // No last mark here means that the limit stopped the loop. With a limit of 100, a table of 250
    // records would take two full runs and a third that meets the last mark, and only that third
    // run goes on to end the job.
    if (last == 0) {
        slice.load = kFullRun;
        return TNQ_JOB_CONTINUE;
    }
    TNQ_COR_KOT_ProEndSmoothJob(slice, count, type, select, false, ctx);
    return TNQ_JOB_DONE;
}

// Ends the reading side of a table. A table has two ends, the job that stops reading and the query
// that finishes, and it may be closed only when both have come, because the job still fetches from
// the select until then.
void TNQ_COR_KOT_ProEndSmoothJob(const ZOK_JOB_SLICE_S& slice, uint32_t count, KotTable type, uint32_t select,
                                 bool fetchFailed, TNQ_LOCAL_S& ctx) {
    slice.load = TNQ_KOT_ShareOfRun(count);
    TNQ_COR_KOT_SetQueryReadingFlag(type, select, 0, ctx);
    // After a failed fetch, or a demotion, the job sets the finish flag itself, so that the test
    // below closes the table in this same call.
    if (fetchFailed) TNQ_COR_KOT_SetQueryFinishFlag(type, select, 1, ctx);
    uint32_t finished = 0;
    TNQ_COR_KOT_GetQueryFinishFlag(type, select, finished, ctx);
    // When the flag is not set yet, the table stays open, and the query's own failed or finish
    // callback closes it later.
    if (finished != 0) EndTable(type, select, ctx);
}

Result TNQ_COR_KOT_RunSmoothFsm(const TNQ_KOT_SELECT_REC_S& record, KotTable type, TNQ_LOCAL_S& ctx) {
    if (type >= KotTable::None) {
        TNQ_ERROR(ctx, "Invalid event type.[uiEvent:%u]", Raw(type));
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Proc smooth event.[uiEvent:%u]", Raw(type));
    // The range was tested above, so the index is valid. A row without a function gives
    // TNQ_ERR_FAILED instead of a call through null.
    const KotRecordProc smooth = g_astTnqKotSmoothFsm[Raw(type)].smooth;
    const Result result = smooth ? smooth(record, ctx) : TNQ_ERR_FAILED;
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Smooth data failed.[dbId:%u uiEvent:%u]", ctx.kot->dbId, Raw(type));
    return result;
}

Result TNQ_COR_KOT_EndSmoothTable(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    // EndTable is handed over as the closing step, so a table ended by its query is closed in the
    // same way as one ended by its job.
    return TNQ_COR_KOT_EndTableQuery(query, EndTable, ctx);
}

Result TNQ_KOT_ProcTableSmoothQueryEnd(KotTable type, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR;
    TNQ_INFO(ctx, "KOT query end for smooth(TblType:%u), and start next table smooth query.", Raw(type));
    // Nothing is started here in spite of the log text, since all queries were begun together.
    // Each table comes through once it has ended, and the message about the end appears when none
    // is left open.
    if (TNQ_BAS_KOT_IsAllTableEndSmooth(ctx)) TNQ_INFO(ctx, "Soft-reset Smooth is over.");
    return TNQ_OK;
}

// ---- The core tables ----

Result TNQ_COR_KOT_SmoothIfcb(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> key = FirstTlv(record.key, record.keyLength);
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    // A record without a key or a value is neither deleted nor rewritten. The error goes back to
    // TNQ_COR_KOT_RunSmoothFsm, which logs it.
    if (!key || !value) return TNQ_ERR_MSG_LENGTH;
    uint32_t ifIndex = 0;
    TNQ_COR_KOT_DecodeIfcbKey(*key, ifIndex);
    const TNQ_IF_CB_S* live = ctx.lsps.interfaces.Find(ifIndex);
    TNQ_IF_CB_S image{};
    // Starts as false so that a value that does not decode counts as different. The record of a
    // live interface is then written again and so repaired.
    bool same = false;
    if (live && TNQ_SlaveDecTlvBackupUpdIfCb(*value, image, ctx) == TNQ_OK) {
        // All eight fields have to match. A field that is added to the record must be added here
        // too, or a change in it alone would go unnoticed.
        same = image.MainIfIndex == live->MainIfIndex && image.CrcErrFlag == live->CrcErrFlag &&
               image.Coefficient == live->Coefficient && image.Power == live->Power && image.IfState == live->IfState &&
               image.Mtu == live->Mtu && image.MplsMtu == live->MplsMtu && image.IP4Addr == live->IP4Addr;
    }
    return TNQ_KOT_SmoothVerdict(
        KotTable::TNQ_IFCB, record, live != nullptr, same, "Can not find ifcb, aging kot data",
        [&] { return TNQ_COR_KOT_BackupIfcb(*live, 0, ctx); }, ctx);
}

namespace {

// True when the decoded record shows the tunnel as it is now. One differing field is enough to
// have the whole record written again.
bool SameTunnel(const TNQ_HAI_TNL_INFO_S& image, const TNQ_TUNNEL_CB_S& live) {
    const OamParameters& a = image.OamInfo;
    // The reverse LSP is compared by the same function that decides whether a tunnel needs an
    // update, so no update needed means the same. An image without the flag passes null, so that
    // its unset fields are not taken for stored ones.
    const OamParameters& b = live.OamInfo;
    const bool sameReverse = !TNQ_IsNeedUpdateTunnelCbReverseLspInfo(
        live, image.Has(TNQ_TNNL_FLAG_REVERSE_LSP_INFO) ? &image.ReverseLspInfo : nullptr);
    // Two fields of the image, PriSLspNameId and slspNameId, are both held against the live
    // PriSLspNameId, so a record in which those two differ is always written again.
    return image.StId == live.StId && image.FTunnelId == live.FTunnelId && image.TnlGrpIndex == live.TnlGrpIndex &&
           image.PriSLspNameId == live.PriSLspNameId && image.slspNameId == live.PriSLspNameId &&
           image.ReverseSlspNameId == live.ReverseSlspNameId && image.PriLspXcIndex == live.PriLspXcIndex &&
           image.SecLspXcIndex == live.SecLspXcIndex && image.PriMbbLspXcIndex == live.PriMbbLspXcIndex &&
           image.SecMbbLspXcIndex == live.SecMbbLspXcIndex && image.WorkingLspXcIndex == live.WorkingLspXcIndex &&
           image.TnnlType == live.TnnlType && image.LsrRole == live.LsrRole &&
           image.LspProtectType == live.LspProtectType && image.LspProtectStatus == live.LspProtectStatus &&
           image.PriLspBfdMode == live.PriLspBfdMode && image.SecLspBfdMode == live.SecLspBfdMode &&
           image.PriMbbLspBfdMode == live.PriMbbLspBfdMode && image.SecMbbLspBfdMode == live.SecMbbLspBfdMode &&
           image.TunnelWeight == live.TunnelWeight && image.TunnelProtState == live.TunnelProtState &&
           image.TpoamGfdState == live.TpoamGfdState && image.TnlOamLmTaps == live.TnlOamLmTaps &&
           image.TnlOutLayerFlag == live.TnlOutLayerFlag && image.TnnlMtu == live.TnnlMtu &&
           image.WtrTimeValue == live.WtrTimeValue && image.TrafficPeriod == live.TrafficPeriod &&
           image.TpoamAlarmType == live.TpoamAlarmType && image.FeNodeId == live.FeNodeId && a.OamType == b.OamType &&
           a.OamReqMode == b.OamReqMode && a.OamAisEnable == b.OamAisEnable && a.OamServiceType == b.OamServiceType &&
           image.IfitFlag == live.IfitFlag && image.TunnelStatus == live.TunnelStatus &&
           image.uiAttributeFlag == live.uiAttributeFlag && sameReverse;
}

// Compares the three parts that an IPv4 session consists of and leaves out the kind of tunnel,
// which is just what the caller wants to learn from the other key. An IPv6 key on either side
// gives false, and the caller then keeps the key of the record.
bool IsSameSession(const TNQ_TUNNEL_KEY_S& own, const TNQ_TUNNEL_KEY_S& session) {
    return !own.IsIpv6() && !session.IsIpv6() && own.tunnelId == session.tunnelId &&
           own.ipv4.egress == session.ipv4.egress && own.ipv4.extTunnelId == session.ipv4.extTunnelId;
}

}  // namespace

Result TNQ_COR_KOT_SmoothTunnelcb(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> key = FirstTlv(record.key, record.keyLength);
    if (!key) return TNQ_ERR_MSG_LENGTH;
    // One function serves both tunnel tables, and the type of the key TLV tells them apart. Any
    // other type is refused before the session is decoded.
    if (key->type != TLV_TNQHAI_P2P_SESSION && key->type != TLV_TNQHAI_IPV6_SESSION) {
        TNQ_ERROR(ctx, "unknow tlvtype=%u", key->type);
        return TNQ_ERR_FAILED;
    }
    TNQ_TUNNEL_KEY_S tunnelKey{};
    TNQ_SlaveDecTlvSession(*key, tunnelKey, ctx);
    const KotTable type = key->type == TLV_TNQHAI_P2P_SESSION ? KotTable::TNQ_TUNNEL : KotTable::TNQ_TUNNEL6;
    TNQ_HAI_TNL_INFO_S image{};
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    // A value that is missing or does not decode is no reason to give up: the tunnel is then
    // looked up by the record's key and, if it lives, its record is written again.
    const bool decoded = value && TNQ_SlaveDecTlvBackupUpdTnnl(*value, image, ctx) == TNQ_OK;
    // Every IPv4 tunnel is keyed by the point-to-point session TLV, which does not tell a GMPLS or P2MP tunnel
    // from a point-to-point one: the tunnel's own key in the value does.
    const bool ownKey = decoded && IsSameSession(image.TunnelKey, tunnelKey);
    // The key from the value is trusted only when it names the same session as the record's key.
    // Otherwise a value that belongs to another tunnel could keep this record alive.
    const TNQ_TUNNEL_KEY_S& lookup = ownKey ? image.TunnelKey : tunnelKey;
    const TNQ_TUNNEL_CB_S* live = ctx.tunnels.TreeOf(lookup).Find(lookup);
    const bool same = live && decoded && SameTunnel(image, *live);
    // The decoder can leave memory of its own in the image. It is released whether or not decoding
    // succeeded, and only after SameTunnel has read the image.
    TNQ_Delete(image.ReverseLspKeyTbl.data());
    TNQ_FreeAlarmMismatchMem(image.AlarmMismatch);
    // The type found from the key also picks the table for a delete, so an IPv6 record is removed
    // from TNQ_TUNNEL6 and not from TNQ_TUNNEL.
    return TNQ_KOT_SmoothVerdict(
        type, record, live != nullptr, same, "Can not find tunnelcb, aging kot data",
        [&] { return TNQ_COR_KOT_BackupTunnelCb(*live, false, ctx); }, ctx);
}

Result TNQ_COR_KOT_SmoothTnlgroup(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    TunnelGroupInfo image{};
    // The group index is read from the value and not from the key, so without a decoded value
    // there is nothing to look up. The record is left alone and the error is returned.
    if (!value || TNQ_SlaveDecTlvBackupUpdTnlGrp(*value, image, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update tunnel group msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    const TNQ_TUNNEL_GROUP_CB_S* live = ctx.tunnels.groups.Find(image.uiTunnelGroupIndex);
    // The test for live stands first and guards the comparisons after it. A missing group gives
    // false here, but the verdict below deletes its record before it looks at that.
    const bool same =
        live && image.uiApsInstIndex == live->uiApsInstIndex && image.uiWorkingFTunnelId == live->uiWorkingFTunnelId &&
        image.uiProtectionFTunnelId == live->uiProtectionFTunnelId && image.ucSwitchResult == live->ucSwitchResult;
    return TNQ_KOT_SmoothVerdict(
        KotTable::TNQ_TNLGRP, record, live != nullptr, same, "Can not find TnlGrpCb, aging kot data",
        [&] { return TNQ_COR_KOT_BackupTnlGrp(*live, 0, ctx); }, ctx);
}

namespace {

// The node and display keep the last segment of each kind that the record holds, so the LSP's last is compared.
bool SameCrossConnect(const TNQ_KOT_LSPXC_NODE_S& node, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.Last();
    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.Last();
    // Without both segments there is nothing to hold the stored indexes against, so the record
    // counts as different and is written again from the LSP.
    if (!inSeg || !outSeg) return false;
    // An LSP whose incoming segments are 5 and then 7 matches only a node that holds 7. The ring
    // and extended fields are compared last, by the function that the ring records provide.
    return node.uiLspXcIndex == lsp.LspXcIndex && node.uiRvsLspXcIndex == lsp.RvsXcIndex &&
           node.uiInSegIndex == inSeg->InSegIndex && node.uiOutSegIndex == outSeg->OutSegIndex &&
           node.ucBwState == outSeg->BwState && TNQ_COR_KotSmoothRingAndExtendInfo(node, lsp, ctx) == TNQ_OK;
}

}  // namespace

Result TNQ_COR_KOT_SmoothLspXc(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> key = FirstTlv(record.key, record.keyLength);
    if (!key) return TNQ_ERR_MSG_LENGTH;
    TNQ_KOT_LSPXC_NODE_S image{};
    // Fills only the key of the image. The value is decoded later into the same image, which then
    // describes the whole record.
    TNQ_COR_KOT_DecodeTlvLspKey(*key, image.key, ctx);
    const TNQ_LSP_CB_S* live = ctx.lsps.byKey.Find(image.key);
    bool same = false;
    // The whole value is handed over and not just its first TLV, because a cross-connect record
    // can carry more, such as the ring-protection TLV. It is decoded only when the LSP still
    // exists, as a record without one is deleted unread.
    if (live && TNQ_KOT_DecodeTlvLspInfoValue(Bytes(record.value, record.valueLength), image, ctx) == TNQ_OK) {
        same = SameCrossConnect(image, *live, ctx);
    }
    return TNQ_KOT_SmoothVerdict(
        KotTable::TNQ_LSPXC, record, live != nullptr, same, "Can not find LspXc, aging kot data",
        [&] { return TNQ_COR_KOT_BackupLspXc(*live, false, ctx); }, ctx);
}

Result TNQ_COR_KOT_SmoothEgressOam(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    if (!value) return TNQ_ERR_MSG_LENGTH;
    TNQ_HAI_EGRESS_OAM_INFO_S image{};
    const Result decoded = TNQ_SlaveDecTlvBackupEgressOam(*value, image, ctx);
    // Released directly after decoding and before the result is tested, so the early return leaves
    // nothing behind. The comparison below does not use it.
    TNQ_FreeAlarmMismatchMem(image.mismatch);
    if (decoded != TNQ_OK) return decoded;
    // Either of the two bits in the mask sends the record to the IPv6 table: a type of 0x1001
    // leaves 0x1000 and picks TNQ_EGRESSOAM6, while 0x0001 leaves 0 and picks TNQ_EGRESSOAM. The
    // choice decides which table a delete goes to.
    const KotTable type = (Raw(image.key.type) & 0x3000) != 0 ? KotTable::TNQ_EGRESSOAM6 : KotTable::TNQ_EGRESSOAM;
    const TNQ_EGRESS_OAM_NODE_S* live = ctx.lsps.egressOam.Find(image.key);
    // The OAM settings and the OAM state both count, so a new alarm type alone is enough to have
    // the record written again.
    const bool same =
        live && image.BackwardTnlNameID == live->BackwardTnlNameID && image.OamInfo.OamType == live->OamInfo.OamType &&
        image.OamInfo.OamReqMode == live->OamInfo.OamReqMode &&
        image.OamInfo.OamAisEnable == live->OamInfo.OamAisEnable &&
        image.OamInfo.OamServiceType == live->OamInfo.OamServiceType &&
        image.OamState.AlarmType == live->OamState.AlarmType && image.OamState.FeNodeId == live->OamState.FeNodeId &&
        image.OamState.OamState == live->OamState.OamState;
    // The function passed here dereferences live, which is sound because the verdict calls it only
    // for a node that was found.
    return TNQ_KOT_SmoothVerdict(
        type, record, live != nullptr, same, "Can not find EgressOam, aging kot data",
        [&] { return TNQ_COR_KOT_BackupEgressOam(*live, false, ctx); }, ctx);
}
