#include "config/database.h"

#include "config/request.h"
#include "config/switches.h"
#include "tnq/memory.h"

namespace {

constexpr Result kQebNoMemory = 10;

struct RestoredView {
    uint32_t classId;
    Result (*restore)(Bytes record, TNQ_LOCAL_S& ctx);
};

Result RestoreSrTpRemoteLabel(Bytes record, TNQ_LOCAL_S& ctx) {
    return TNQ_ProcRestoreSrTpEgRemoteLabel(Load<cfgi::SrTpRemoteLabelRecord>(record), ctx);
}

constexpr RestoredView g_astTnqRestoreDamViewMapTbl[] = {
    {CLASSID_DAMVIEW_VSRTPEGRMTLBL, RestoreSrTpRemoteLabel},
};

}  // namespace

Result TNQ_AllocDbDataBuffer(TNQ_DB_DATA_BUF_S& records, uint16_t recordSize, uint16_t recordCount, TNQ_LOCAL_S& ctx) {
    const uint32_t length = uint32_t{recordSize} * recordCount;
    records = {recordSize, recordCount, length, length, TNQ_NewArray<uint8_t>(length, MemClass::Config, ctx).data()};
    if (records.buffer) return TNQ_OK;
    TNQ_ERROR(ctx, "Malloc DB Data buffer memory failed.");
    return TNQ_ERR_FAILED;
}

DbReader::DbReader(uint16_t table, uint16_t recordSize, std::span<const Match> matches, TNQ_LOCAL_S& ctx) {
    Owned<QOB_DB_COND_S> conditions(TNQ_New<QOB_DB_COND_S>(MemClass::Config, ctx));
    if (!conditions) return;
    for (const Match& match : matches) conditions->Add(match.field, be32{match.value});

    // Without a database it is the select that fails.
    uint32_t database = 0;
    ZOK_GetEnvValue(ZOK_ENV_CONFIG_DB, database);
    selectResult_ = QOB_DBBeginSelect(database, table, *conditions, QOB_DB_ALL_FIELDS, select_);
    conditions.reset();

    if (selectResult_ != ZOK_OK) {
        state_ = State::NotSelected;
    } else {
        state_ = TNQ_AllocDbDataBuffer(records_, recordSize, 1, ctx) == TNQ_OK ? State::Open : State::NoBuffer;
    }
}

DbReader::~DbReader() {
    if (state_ == State::Open || state_ == State::NoBuffer) QOB_DBEndSelect(select_);
    TNQ_Delete(records_.buffer);
}

Result DbReader::Fetch() {
    const Result result = QOB_DBFetchSelectRec(select_, records_);
    return result == ZOK_OK && records_.recordCount == 0 ? QOB_ERR_NO_RECORD : result;
}

Result TNQ_GetMplsIfFromAppdb(uint32_t ifIndex, cfgi::MplsIfRecord& mplsIf, TNQ_LOCAL_S& ctx) {
    mplsIf = {ifIndex, TNQ_MPLS_MTU_UNKNOWN};

    const DbReader::Match byIfIndex[] = {{0, ifIndex}};
    DbReader reader(cfgi::MplsIfRecord::kTable, sizeof(mplsIf), byIfIndex, ctx);
    switch (reader.Stage()) {
        case DbReader::State::NoConditions:
            TNQ_ERROR(ctx, "[SLSPM] Failed alloc Dbcond during get MplsIf");
            return TNQ_ERR_FAILED;
        case DbReader::State::NotSelected:
            TNQ_ERROR(ctx, "[SLSPM] Failed get handle during get MplsIf");
            return reader.SelectResult();
        case DbReader::State::NoBuffer: return TNQ_ERR_FAILED;
        case DbReader::State::Open: break;
    }

    const Result result = reader.Fetch();
    if (result == ZOK_OK) mplsIf = Load<cfgi::MplsIfRecord>(reader.Record());
    return result;
}

bool TNQ_HasTeLinkInAppdb(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    const DbReader::Match byIfIndex[] = {{0, ifIndex}};
    DbReader reader(QOB_TableOfClass(cfgi::TeLinkRecord::kClassId), sizeof(cfgi::TeLinkRecord), byIfIndex, ctx);
    return reader.Stage() == DbReader::State::Open && reader.Fetch() == ZOK_OK;
}

Result TNQ_RestoreQEBFromDB(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Restore Qeb from DB.");
    DbReader reader(cfgi::QebRecord::kTable, sizeof(cfgi::QebRecord), {}, ctx);
    switch (reader.Stage()) {
        case DbReader::State::NoConditions: TNQ_ERROR(ctx, "Malloc pstCond for Qeb fail."); return kQebNoMemory;
        case DbReader::State::NotSelected: TNQ_ERROR(ctx, "Get Qeb cfg select handle fail."); return TNQ_ERR_FAILED;
        case DbReader::State::NoBuffer: return kQebNoMemory;
        case DbReader::State::Open: break;
    }

    Result result;
    while ((result = reader.Fetch()) == ZOK_OK) {
        TNQ_INFO(ctx, "Get Qeb record in the DB.");
        TNQ_SetQebValue(reader.Records(), ctx);
    }
    if (result == QOB_ERR_NO_RECORD) {
        TNQ_INFO(ctx, "No such Qeb record in the DB.");
    } else {
        TNQ_ERROR(ctx, "Fetch Qeb record from DB fail.");
    }
    return TNQ_OK;
}

void TNQ_SetQebValue(const TNQ_DB_DATA_BUF_S& records, TNQ_LOCAL_S& ctx) {
    ConfigState& config = ctx.config;
    for (size_t i = 0; i < records.recordCount; ++i) {
        const auto record = Load<cfgi::QebRecord>(records.Record(i));
        const uint32_t value = record.value;
        switch (Raw(record.id)) {
            case cfgi::kQebCpuOverload: config.ucCpuOverloadEnable = value != 0; break;
            case cfgi::kQebEgressLspLimit: config.uiEgressLspUpLimit = value; break;
            case cfgi::kQebFesFastDelete: config.uiFesFastDelFlag = value != 0; break;
            case cfgi::kQebLspSpec: config.uiLspSpec = value; break;
            case cfgi::kQebSrtpPathEternity:
                config.ucSrtpPathEternity = static_cast<uint8_t>(value);
                TNQ_INFO(ctx, "Get Qeb srtp path eternity vlaue:%u.", config.ucSrtpPathEternity);
                break;
        }
    }
}

Result TNQ_RestoreRecordDef(uint32_t classId, Bytes record, TNQ_LOCAL_S& ctx) {
    const RestoredView* view = TNQ_FindClass(g_astTnqRestoreDamViewMapTbl, classId);
    if (!view) {
        TNQ_INFO(ctx, "Invalid View(ViewId = %u).", classId);
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Restore dam viewid = 0x%x", classId);
    return view->restore(record, ctx);
}
