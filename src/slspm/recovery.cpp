// The static LSP manager's part of the configuration restore at start: four views of the configuration
// database (static CR-LSPs, bidirectional static LSPs, their directions, interface protocols), each read
// back by a job of its own in batches of 20 records and applied as live configuration would be. The
// restore learns of each view's end, whatever the end, so that it can go on to the next and finish.
//
// A static CR-LSP's name lives in a view of its own. The restore reads that view once, before the CR-LSPs,
// rather than once for each CR-LSP, and over as many slices as it takes.
#include "slspm/recovery.h"

#include <algorithm>

#include "display/select.h"
#include "frame/jobs.h"
#include "slspm/bi_lsp.h"
#include "slspm/crlsp.h"
#include "slspm/lspci.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

constexpr uint16_t kRecordsPerFetch = 20;
constexpr uint32_t kRecordsPerSlice = 500;
constexpr uint32_t kFullLoad = 100;
// A name read is a visit; far cheaper than a record applied.
constexpr uint32_t kNameVisitsPerSlice = 4000;
constexpr Result kNoConditionMemory = 12;

// The only interface protocol the manager keeps: section AIS of MPLS.
constexpr uint8_t kMplsMainProtocol = 12;
constexpr uint8_t kSectionAisProtocol = 1;
constexpr uint8_t kMainProtocolField = 1;
constexpr uint8_t kProtocolIdField = 2;
constexpr uint8_t kLspNameField = 0;

constexpr uint32_t kNameIdMask = 0xFFFF;

using RecordBatch = TNQ_DB_DATA_BUF_S;
using ApplyBatch = Result (*)(const RecordBatch& batch, TNQ_LOCAL_S& ctx);

struct RecoveredView {
    uint32_t classId;
    uint16_t recordSize;
    ApplyBatch apply;
};

// ---- Names ----

void FreeRestoredNames(TNQ_LOCAL_S& ctx) {
    auto& names = ctx.slspm.restoredNames;
    if (names.reading) QOB_DBEndSelect(names.select);
    for (SlspStoredNames* block : names.blocks) TNQ_Delete(block);
    names = {};
}

// The names are read by the slices of the CR-LSPs' restore, before the CR-LSPs, so that no call reads them all.
void BeginRestoredNames(TNQ_LOCAL_S& ctx) {
    FreeRestoredNames(ctx);
    Owned<QOB_DB_COND_S> conditions(TNQ_New<QOB_DB_COND_S>(MemClass::Config, ctx));
    if (!conditions) return;
    uint32_t database = 0;
    ZOK_GetEnvValue(ZOK_ENV_CONFIG_DB, database);
    QOB_DB_SELECT select = QOB_DB_NO_SELECT;
    if (QOB_DBBeginSelect(database, QOB_TableOfClass(CLASSID_DAMVIEW_COMVSTATICLSP), *conditions, QOB_DB_ALL_FIELDS,
                          select) != ZOK_OK) {
        return;
    }
    ctx.slspm.restoredNames.select = select;
    ctx.slspm.restoredNames.reading = true;
}

// Keeps a name read, the first of its name id; false when there is no memory for its block. A block made
// costs the budget as many visits as it holds names, so that a slice makes few whatever their ids.
bool KeepRestoredName(const cfgi::StaticLspNameRecord& stored, uint32_t& budget, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = stored.lspNameId & kNameIdMask;
    SlspStoredNames*& block = ctx.slspm.restoredNames.blocks[nameId / SlspStoredNames::kCount];
    if (!block) {
        block = TNQ_New<SlspStoredNames>(MemClass::StaticCrLsp, ctx);
        if (!block) return false;
        budget -= std::min<uint32_t>(budget, SlspStoredNames::kCount);
    }
    const size_t at = nameId % SlspStoredNames::kCount;
    if (block->present[at]) return true;
    block->present[at] = true;
    block->names[at] = stored.name;
    block->names[at].back() = '\0';
    return true;
}

// Reads on from where the last slice stopped, as far as the budget goes; false while names are left to read.
// A read that fails ends with the names read before it.
bool ReadRestoredNames(uint32_t& budget, TNQ_LOCAL_S& ctx) {
    auto& names = ctx.slspm.restoredNames;
    if (!names.reading) return true;
    RecordBatch record{};
    // Without a buffer the CR-LSPs go on with the names read so far.
    bool more = TNQ_AllocDbDataBuffer(record, sizeof(cfgi::StaticLspNameRecord), 1, ctx) == TNQ_OK;
    while (more && budget != 0 &&
           (more = QOB_DBFetchSelectRec(names.select, record) == ZOK_OK && record.recordCount != 0)) {
        if (!KeepRestoredName(Load<cfgi::StaticLspNameRecord>(record.Record(0)), budget, ctx)) {
            TNQ_ERROR(ctx, "Malloc memory for static lsp names failed.");
            more = false;
            break;
        }
        if (budget != 0) --budget;
    }
    TNQ_Delete(record.buffer);
    if (more) return false;
    QOB_DBEndSelect(names.select);
    names.reading = false;
    return true;
}

void FillRestoredName(TNQ_CFG_STATIC_CRLSP_S& data, const TNQ_LOCAL_S& ctx) {
    const auto& names = ctx.slspm.restoredNames;
    if (names.reading) return;
    const uint32_t nameId = data.uiLspNameIndex & kNameIdMask;
    const SlspStoredNames* block = names.blocks[nameId / SlspStoredNames::kCount];
    const size_t at = nameId % SlspStoredNames::kCount;
    if (block && block->present[at]) data.name = block->names[at];
}

// ---- Selects ----

Result OpenSelect(uint32_t classId, std::span<const std::pair<uint8_t, uint8_t>> conditions, uint32_t& selectHandle,
                  TNQ_LOCAL_S& ctx) {
    Owned<QOB_DB_COND_S> block(TNQ_New<QOB_DB_COND_S>(MemClass::StaticLsp, ctx));
    if (!block) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Failed to malloc memory while restore config.");
        return kNoConditionMemory;
    }
    for (const auto& [field, value] : conditions) block->Add(field, value);
    QOB_DB_SELECT select = QOB_DB_NO_SELECT;
    const Result result = TNQ_GetSelectHandleByCond(classId, select, *block);
    selectHandle = select;
    return result;
}

// ---- A slice of a restore job ----

void EndSelect(uint32_t& selectHandle) {
    QOB_DBEndSelect(selectHandle);
    selectHandle = TNQ_NO_SELECT_HANDLE;
}

uint32_t LoadOf(uint32_t applied) {
    const uint32_t weighted = applied * kFullLoad;
    return weighted >= kRecordsPerSlice ? weighted / kRecordsPerSlice : 1;
}

// The view is done with, read to its end or not: the restore goes on without it.
Result EndView(const RecoveredView& view, TNQ_LOCAL_S& ctx) {
    if (view.classId == CLASSID_DAMVIEW_TNQVSTATICCRLSP) FreeRestoredNames(ctx);
    TNQ_LSPCI_ProcOneTblCfgRecoverComplete(view.classId, ctx);
    return TNQ_JOB_DONE;
}

Result RecoverySlice(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, const RecoveredView& view, bool logsHandle,
                     TNQ_LOCAL_S& ctx) {
    uint32_t& selectHandle = job.cursor.uiSelectHandle;
    if (selectHandle == TNQ_NO_SELECT_HANDLE) {
        if (logsHandle) TNQ_ERROR(ctx, "Invalid handle.");
        return EndView(view, ctx);
    }
    if (view.classId == CLASSID_DAMVIEW_TNQVSTATICCRLSP) {
        uint32_t budget = kNameVisitsPerSlice;
        if (!ReadRestoredNames(budget, ctx)) {
            slice.load = kFullLoad;
            return TNQ_JOB_CONTINUE;
        }
    }
    RecordBatch batch{};
    if (TNQ_AllocDbDataBuffer(batch, view.recordSize, kRecordsPerFetch, ctx) != TNQ_OK) {
        EndSelect(selectHandle);
        return EndView(view, ctx);
    }

    uint32_t applied = 0;
    while (batch.recordCount == kRecordsPerFetch && applied < kRecordsPerSlice) {
        const Result fetched = QOB_DBFetchSelectRec(selectHandle, batch);
        if (fetched != ZOK_OK) {
            if (fetched != QOB_ERR_NO_RECORD) {
                TNQ_LAST_ERROR(ctx, ErrorType::Platform, "Failed to fetch record(ErrCode = %u).", fetched);
                TNQ_ERROR(ctx, "Failed to fetch record(ErrCode = %u).", fetched);
            }
            batch.recordCount = 0;
            break;
        }
        view.apply(batch, ctx);
        applied += batch.recordCount;
        std::fill_n(batch.buffer, batch.bufferLength, 0);
    }
    const bool stoppedAtBudget = batch.recordCount == kRecordsPerFetch;
    TNQ_Delete(batch.buffer);

    if (stoppedAtBudget) {
        slice.load = kFullLoad;
        return TNQ_JOB_CONTINUE;
    }
    EndSelect(selectHandle);
    slice.load = LoadOf(applied);
    if (view.classId == CLASSID_DAMVIEW_TNQVIFPRTCL) TNQ_INFO(ctx, "Finish recover if-protocol cfg.");
    return EndView(view, ctx);
}

}  // namespace

// ---- Batches ----

Result TNQ_SLSPM_RecoverBiSlspRecord(const RecordBatch& batch, TNQ_LOCAL_S& ctx) {
    for (size_t i = 0; i < batch.recordCount; ++i) {
        TNQ_SLSPM_BISTATICLSP_S source{};
        if (TNQ_SLSPM_SmpAdpDamBiScrLsp(batch.Record(i), source, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Recovering BiScrLsp info failed.");
            continue;
        }
        TNQ_SLSPM_BISTATICLSP_S* created = nullptr;
        if (TNQ_SLSPM_CreateBiSlspEntry(source, created, ctx) != TNQ_OK || !created) {
            TNQ_ERROR(ctx, "Create BiScrLspEntry failed.");
        }
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_RecoverUniSlspRecord(const RecordBatch& batch, TNQ_LOCAL_S& ctx) {
    for (size_t i = 0; i < batch.recordCount; ++i) {
        TNQ_CFG_BI_SLSP_S block{};
        const Bytes record = batch.Record(i);
        if (TNQ_SLSPM_SmpAdpDamUniBiScrLsp(record, block, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Recovering UnisCrLsp info failed.");
            continue;
        }
        const uint32_t direction = Load<cfgi::UniSlspRecord>(record).direction;
        switch (static_cast<SlspDirection>(direction)) {
            case SlspDirection::Forward: TNQ_SLSPM_ProcCreateOrSetUniSlsp(block.forward, ctx); break;
            case SlspDirection::Backward: TNQ_SLSPM_ProcCreateOrSetUniSlsp(block.backward, ctx); break;
            default: TNQ_ERROR(ctx, "Recovering UnisCrLsp info failed.DirectFlag=%u is wrong!", direction); break;
        }
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_RecoverStaticCrLspRecord(const RecordBatch& batch, TNQ_LOCAL_S& ctx) {
    for (size_t i = 0; i < batch.recordCount; ++i) {
        TNQ_CFG_STATIC_CRLSP_S data{};
        if (TNQ_SLSPM_SmpAdpDamStaticCrLsp(batch.Record(i), data, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Recovering Static Cr-Lsp info failed.");
            continue;
        }
        const Result created = TNQ_SLSPM_ProcCreateStaticCrLsp(data, ctx);
        if (created != TNQ_OK && created != TNQ_SLSPM_CONNECTED) {
            TNQ_ERROR(ctx, "Create Static Cr-Lsp failed for recover.");
        }
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_RecoverIfProtRecords(const RecordBatch& batch, TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    for (size_t i = 0; i < batch.recordCount; ++i) {
        const auto record = Load<cfgi::IfProtocolRecord>(batch.Record(i));
        result = TNQ_SLSPM_ProcCreateIfPrtcl({record.ifIndex, record.mainProtocolType, record.protocolId}, ctx);
    }
    return result;
}

namespace {

Result StartRestoreJob(TNQ_JOB_TYPE_E type, TNQ_LOCAL_S& ctx) { return TNQ_StartJob(TNQ_OwnJobKey(type, ctx), ctx); }

constexpr RecoveredView kBiSlspView{CLASSID_DAMVIEW_TNQVBISCRLSP, sizeof(cfgi::BiSlspRecord),
                                    TNQ_SLSPM_RecoverBiSlspRecord};
constexpr RecoveredView kUniSlspView{CLASSID_DAMVIEW_TNQVUNIBISCRLSP, sizeof(cfgi::UniSlspRecord),
                                     TNQ_SLSPM_RecoverUniSlspRecord};
constexpr RecoveredView kStaticCrLspView{CLASSID_DAMVIEW_TNQVSTATICCRLSP, sizeof(cfgi::StaticCrLspRecord),
                                         TNQ_SLSPM_RecoverStaticCrLspRecord};
constexpr RecoveredView kIfProtocolView{CLASSID_DAMVIEW_TNQVIFPRTCL, sizeof(cfgi::IfProtocolRecord),
                                        TNQ_SLSPM_RecoverIfProtRecords};

}  // namespace

// ---- Starting the restore of a view ----

Result TNQ_SLSPM_RetoreBiSlspView(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start BI-SLSP cfg recovery job.");
    return StartRestoreJob(TNQ_JOB_TYPE_CFG_RECOVER_BISLSP, ctx);
}

Result TNQ_SLSPM_RetoreUniBiSlspView(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start BI-SLSP uni-lsp cfg recovery job.");
    return StartRestoreJob(TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP, ctx);
}

Result TNQ_SLSPM_RetoreStaticCrLspView(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start Static Cr-lsp cfg recovery job.");
    return StartRestoreJob(TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP, ctx);
}

Result TNQ_SLSPM_RestoreIfProtView(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Start if-proto cfg recovery job.");
    return StartRestoreJob(TNQ_JOB_TYPE_CFG_SLSPM_RECOVER_IFPROT, ctx);
}

Result TNQ_SLSPM_GetSelHdlForRecoverBiSlspCfg(uint32_t& selectHandle, TNQ_LOCAL_S& ctx) {
    return OpenSelect(CLASSID_DAMVIEW_TNQVBISCRLSP, {}, selectHandle, ctx);
}

Result TNQ_SLSPM_GetSelHdlForRecoverUniSlspCfg(uint32_t& selectHandle, TNQ_LOCAL_S& ctx) {
    return OpenSelect(CLASSID_DAMVIEW_TNQVUNIBISCRLSP, {}, selectHandle, ctx);
}

Result TNQ_SLSPM_GetSelHdlForRecoverStaticCrLspCfg(uint32_t& selectHandle, TNQ_LOCAL_S& ctx) {
    BeginRestoredNames(ctx);
    return OpenSelect(CLASSID_DAMVIEW_TNQVSTATICCRLSP, {}, selectHandle, ctx);
}

Result TNQ_SLSPM_GetSelHdlForRecoverIfProtCfg(uint32_t& selectHandle, TNQ_LOCAL_S& ctx) {
    constexpr std::pair<uint8_t, uint8_t> kSectionAis[] = {{kMainProtocolField, kMplsMainProtocol},
                                                           {kProtocolIdField, kSectionAisProtocol}};
    return OpenSelect(CLASSID_DAMVIEW_TNQVIFPRTCL, kSectionAis, selectHandle, ctx);
}

void TNQ_SLSPM_FreeRestoredNames(TNQ_LOCAL_S& ctx) { FreeRestoredNames(ctx); }

// ---- The jobs ----

Result TNQ_SLSPM_ProcSlspCfgRecovery(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    const uint32_t type = job.stJobKey.uiJobType;
    TNQ_INFO(ctx, "Job processing SLSP cfg recovery(type: 0x%x).", type);
    switch (type) {
        case TNQ_JOB_TYPE_CFG_RECOVER_BISLSP: return RecoverySlice(job, slice, kBiSlspView, true, ctx);
        case TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP: return RecoverySlice(job, slice, kUniSlspView, true, ctx);
        default: return TNQ_JOB_DONE;
    }
}

Result TNQ_SLSPM_ProcStaticCrLspCfgRecovery(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    const uint32_t type = job.stJobKey.uiJobType;
    TNQ_INFO(ctx, "Job processing Static Cr-Lsp cfg recovery(type: 0x%x).", type);
    if (type != TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP) return TNQ_JOB_DONE;
    return RecoverySlice(job, slice, kStaticCrLspView, false, ctx);
}

Result TNQ_SLSPM_ProcIfProtRecoveryJob(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Job processing if-protocol cfg recovery.");
    return RecoverySlice(job, slice, kIfProtocolView, true, ctx);
}

// ---- Records ----

Result TNQ_SLSPM_SmpAdpDamBiScrLsp(Bytes record, TNQ_SLSPM_BISTATICLSP_S& source, TNQ_LOCAL_S&) {
    if (!Holds<cfgi::BiSlspRecord>(record)) return TNQ_ERR_FAILED;
    TNQ_CFG_BI_SLSP_S data{};
    TNQ_DecodeBiSlspRecord(Load<cfgi::BiSlspRecord>(record), data);
    source = TNQ_SLSPM_BiSlspSourceOf(data);
    return TNQ_OK;
}

TNQ_SLSPM_BISTATICLSP_S TNQ_SLSPM_BiSlspSourceOf(const TNQ_CFG_BI_SLSP_S& data) {
    TNQ_SLSPM_BISTATICLSP_S source{};
    source.LspNameId = data.uiLspNameIndex;
    source.LsrRole = data.enLspLsrRole;
    source.TunnelId = data.usTunnelId;
    source.IngressLsrId = data.stIngressLsrId;
    source.EgressLsrId = data.stEgressLsrId;
    source.Mtu = data.uiMtu;
    source.ucFirmDuctEnable = data.ucFirmDuctEnable;
    return source;
}

Result TNQ_SLSPM_SmpAdpDamUniBiScrLsp(Bytes record, TNQ_CFG_BI_SLSP_S& block, TNQ_LOCAL_S& ctx) {
    if (!Holds<cfgi::UniSlspRecord>(record)) return TNQ_ERR_FAILED;
    const auto fields = Load<cfgi::UniSlspRecord>(record);
    TNQ_CFG_UNI_SLSP_S direction{};
    TNQ_DecodeUniSlspRecord(fields, direction);
    // Unlike a live record's, a stored ring direction that is not west is east.
    direction.EnterRingDirect = fields.enterRingDirect == 2 ? 2 : 1;
    const bool forward = direction.enDirectFlag == SlspDirection::Forward;
    TNQ_INFO(ctx, "UniBiScrLsp: direction: %s, : NHopCfg: %u, OutIfType:%u", forward ? "forward" : "backward",
             direction.NHopCfg, direction.OutIfType);
    switch (direction.enDirectFlag) {
        case SlspDirection::Forward: block.forward = direction; break;
        case SlspDirection::Backward: block.backward = direction; break;
        case SlspDirection::None: break;
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_SmpAdpDamStaticCrLsp(Bytes record, TNQ_CFG_STATIC_CRLSP_S& data, TNQ_LOCAL_S& ctx) {
    if (!Holds<cfgi::StaticCrLspRecord>(record)) return TNQ_ERR_FAILED;
    data = {};
    TNQ_DecodeStaticCrLspRecord(Load<cfgi::StaticCrLspRecord>(record), data);
    FillRestoredName(data, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_AdpUniSlsps(TNQ_CFG_BI_SLSP_S& block, const RecordBatch& records, TNQ_LOCAL_S& ctx) {
    for (size_t i = 0; i < records.recordCount; ++i) {
        if (Result result = TNQ_SLSPM_SmpAdpDamUniBiScrLsp(records.Record(i), block, ctx); result != TNQ_OK) {
            return result;
        }
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_GetUniBiScrLspFromDB(TNQ_CFG_BI_SLSP_S& block, TNQ_LOCAL_S& ctx) {
    const DbReader::Match byName[] = {{kLspNameField, block.uiLspNameIndex}};
    DbReader reader(QOB_TableOfClass(CLASSID_DAMVIEW_TNQVUNIBISCRLSP), sizeof(cfgi::UniSlspRecord), byName, ctx);
    switch (reader.Stage()) {
        case DbReader::State::NoConditions: TNQ_ERROR(ctx, "Malloc memory for pstCond failed."); return TNQ_ERR_FAILED;
        case DbReader::State::NotSelected:
            TNQ_ERROR(ctx, "Fail to get the query handle, return code = 0x%x.", reader.SelectResult());
            return reader.SelectResult();
        case DbReader::State::NoBuffer: return TNQ_ERR_FAILED;
        case DbReader::State::Open: break;
    }
    Result fetched;
    while ((fetched = reader.Fetch()) == ZOK_OK) {
        if (TNQ_SLSPM_AdpUniSlsps(block, reader.Records(), ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Recovering UniBiScrLsp info failed.");
            TNQ_ERROR(ctx, "Recovering UniSlsp info failed.");
            break;
        }
    }
    if (fetched == QOB_ERR_NO_RECORD) return TNQ_OK;
    TNQ_ERROR(ctx, "Recovering UniSlsp read DB failed.");
    return TNQ_ERR_FAILED;
}

Result TNQ_SLSPM_ProcCfgUniSlspWithBiSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Create BiSlsp, proc UniSlsp cfg. [uiLspNameId:%d]", lspNameId);
    // A direction that is not stored stays all zero, which applies as nothing.
    TNQ_CFG_BI_SLSP_S block{.uiLspNameIndex = lspNameId};
    if (TNQ_SLSPM_GetUniBiScrLspFromDB(block, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Can find unibiscrlsp from DB.");
        return TNQ_ERR_FAILED;
    }
    if (!TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)) {
        TNQ_ERROR(ctx, "Can not find BiSlspEntry. [uiLspNameId:%d]", lspNameId);
        return TNQ_ERR_FAILED;
    }
    if (Result result = TNQ_SLSPM_ProcCreateOrSetUniSlsp(block.forward, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Proc forward unislsp cfg failed: [uiLspNameId:%d]", lspNameId);
        return result;
    }
    if (Result result = TNQ_SLSPM_ProcCreateOrSetUniSlsp(block.backward, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Proc backward unislsp cfg failed: [uiLspNameId:%d]", lspNameId);
        return result;
    }
    return TNQ_OK;
}
