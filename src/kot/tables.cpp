// The 16 tables of the backup database: their fixed shapes, the ids the database gave them, the states
// it reports, and their progress through recovery and smoothing. A table that does not exist when the
// database becomes ready is created, and counts as recovered since it holds nothing. A create or drop
// that the service refuses is retried by a timer of the table's own.
#include <cstdio>
#include <cstring>

#include "frame/timers.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "tnq/log.h"

namespace {

struct TableShape {
    const char* name;
    uint16_t keyMaxLength;
    uint16_t valueMaxLength;
    uint32_t maxRecords;
};

//                                  name               key  value  records
constexpr TableShape kShapes[TNQ_KOT_TABLE_COUNT] = {
    /*  0 */ {"TNQ_IFCB", 24, 92, 5120},
    /*  1 */ {"TNQ_TUNNEL", 32, 328, 66560},
    /*  2 */ {"TNQ_TNLGRP", 24, 88, 33792},
    /*  3 */ {"TNQ_LSPXC", 44, 132, 132096},
    /*  4 */ {"TNQ_SLSP_REQ", 32, 80, 66560},
    /*  5 */ {"TNQ_BISLSP", 24, 96, 132096},
    /*  6 */ {"TNQ_RING", 28, 76, 256},
    /*  7 */ {"TNQ_RINGAPS", 28, 96, 512},
    /*  8 */ {"TNQ_RINGOAM", 28, 76, 512},
    /*  9 */ {"TNQ_STATICCRLSP", 24, 76, 132096},
    /* 10 */ {"TNQ_EGRESSOAM", 24, 240, 66560},
    /* 11 */ {"TNQ_SRLSP", 32, 248, 65536},
    /* 12 */ {"TNQ_STICKLABEL", 20, 284, 65536},
    /* 13 */ {"TNQ_TUNNEL6", 44, 328, 66560},
    /* 14 */ {"TNQ_SRLSP6", 52, 300, 29696},
    /* 15 */ {"TNQ_EGRESSOAM6", 40, 240, 66560},
};

constexpr uint32_t kCreateFlags = 1;
constexpr uint32_t kRetryPeriodMs = 2000;
constexpr uint16_t kRetryAttempts = 100;

KotTable TypeAt(size_t index) { return static_cast<KotTable>(index); }

// A table found in the database is usable; one that is not holds nothing to recover.
bool TakeExisting(KotTable type, TNQ_LOCAL_S& ctx) {
    TNQ_KOT_TABLE_S& table = ctx.kot->Table(type);
    uint32_t id = 0;
    if (TNQ_BAS_KOT_GetTableID(type, id, ctx) != TNQ_OK) return false;
    TNQ_INFO(ctx, "Get table id success.[dbId:%u tblType:%u tbID:%u]", ctx.kot->dbId, Raw(type), id);
    table.ucTableState = KOT_STATUS_CACHE_READY;
    table.uiTableID = id;
    return true;
}

void EndEmptyRecovery(KotTable type, TNQ_LOCAL_S& ctx) {
    ctx.kot->Table(type).recovery = TNQ_KOT_RECOVERY_STATE_E::Ended;
    TNQ_KOT_ProcTableRecoverQueryEnd(type, ctx);
}

TNQ_TIMER_PARA_S RetryParameter(uint32_t type, KotTableOper operation) {
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = type;
    parameter.kind = Raw(operation);
    return parameter;
}

}  // namespace

Result TNQ_BAS_KOT_TableInit(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Start to init table.");
    for (size_t type = 0; type < TNQ_KOT_TABLE_COUNT; ++type) {
        TNQ_KOT_TABLE_S& table = ctx.kot->tables[type];
        table.ucTableState = TNQ_KOT_TABLE_STATE_UNKNOWN;
        table.uiTableID = 0;
        TNQ_BAS_KOT_SetSpecificTable(type, table, ctx);
        table.recovery = TNQ_KOT_RECOVERY_STATE_E::NotBegun;
        TNQ_BAS_KOT_GetTableName(type, table.name, ctx);
    }
    TNQ_INFO(ctx, "End to init table.");
    return TNQ_OK;
}

void TNQ_BAS_KOT_TableDeInit(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return;
    for (size_t type = 0; type < TNQ_KOT_TABLE_COUNT; ++type) {
        const KOT_REQ_S request = TNQ_BAS_KOT_Request(TypeAt(type), ctx);
        KOT_DropTable(request, ctx.self.TnqPid);
    }
}

Result TNQ_BAS_KOT_GetTableName(uint32_t type, char (&name)[KOT_NAME_LEN], const TNQ_LOCAL_S& ctx) {
    if (type >= TNQ_KOT_TABLE_COUNT) {
        TNQ_ERROR(const_cast<TNQ_LOCAL_S&>(ctx), "Invalid table type.");
        return TNQ_ERR_FAILED;
    }
    std::memset(name, 0, sizeof(name));
    std::strncpy(name, kShapes[type].name, sizeof(name) - 1);
    return TNQ_OK;
}

void TNQ_BAS_KOT_SetSpecificTable(uint32_t type, TNQ_KOT_TABLE_S& table, TNQ_LOCAL_S& ctx) {
    if (type >= TNQ_KOT_TABLE_COUNT) {
        TNQ_ERROR(ctx, "Invalid table type.");
        return;
    }
    table.keyMaxLength = kShapes[type].keyMaxLength;
    table.valueMaxLength = kShapes[type].valueMaxLength;
    table.maxRecords = kShapes[type].maxRecords;
}

namespace {

bool IsTableUsable(KotTable type, TNQ_LOCAL_S& ctx) {
    const uint8_t state = ctx.kot->Table(type).ucTableState;
    if (state == KOT_STATUS_CACHE_READY || state == KOT_STATUS_TABLE_CREATED) return true;
    TNQ_INFO(ctx, "Table is not ready.[Type:%u, TableState:%u]", Raw(type), state);
    return false;
}

}  // namespace

bool TNQ_BAS_KOT_IsTableReadReady(KotTable type, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) return false;
    const uint32_t status = ctx.kot->dbStatus;
    if (status != KOT_STATUS_READY && status != KOT_STATUS_CACHE_READ_ONLY) {
        TNQ_INFO(ctx, "Db is not ready.[DbStatus:%u]", status);
        return false;
    }
    return IsTableUsable(type, ctx);
}

bool TNQ_BAS_KOT_IsTableWriteReady(KotTable type, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) return false;
    if (ctx.kot->dbStatus != KOT_STATUS_READY) {
        TNQ_INFO(ctx, "Db is not ready.[DbStatus:%u]", ctx.kot->dbStatus);
        return false;
    }
    return IsTableUsable(type, ctx);
}

Result TNQ_BAS_KOT_SetTableIdByTableName(const char* name, uint32_t tableId, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || !name) return TNQ_ERR_FAILED;
    for (TNQ_KOT_TABLE_S& table : ctx.kot->tables) {
        if (std::strncmp(table.name, name, KOT_NAME_LEN) == 0) table.uiTableID = tableId;
    }
    return TNQ_OK;
}

Result TNQ_BAS_KOT_SetTableStateByTableId(uint32_t tableId, uint8_t state, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    for (TNQ_KOT_TABLE_S& table : ctx.kot->tables) {
        if (table.uiTableID == tableId) table.ucTableState = state;
    }
    return TNQ_OK;
}

Result TNQ_BAS_KOT_SetAllTableState(uint8_t state, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    for (TNQ_KOT_TABLE_S& table : ctx.kot->tables) table.ucTableState = state;
    return TNQ_OK;
}

Result TNQ_BAS_KOT_GetTableTypeByTableId(uint32_t tableId, KotTable& type, const TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    for (size_t index = 0; index < TNQ_KOT_TABLE_COUNT; ++index) {
        if (ctx.kot->tables[index].uiTableID == tableId) {
            type = TypeAt(index);
            return TNQ_OK;
        }
    }
    return TNQ_OK;
}

Result TNQ_BAS_KOT_GetTableID(KotTable type, uint32_t& tableId, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) return TNQ_ERR_FAILED;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    const ZOK_RESULT result = KOT_GetTableID(kot.dbId, kot.Table(type).name, kot.reserved, tableId);
    if (result == ZOK_OK) return TNQ_OK;
    TNQ_INFO(ctx, "Get table id failed.[dbId:%u type:%u tblId:%u ret:%#x]", kot.dbId, Raw(type), tableId, result);
    if (result == KOT_ERR_NO_TABLE) {
        TNQ_INFO(ctx, "Get table id failed.[enType:%u uiTableID:%u uiRet:%u]", Raw(type), tableId, result);
    }
    return TNQ_ERR_FAILED;
}

Result TNQ_BAS_KOT_CreateTable(KotTable type, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) return TNQ_ERR_FAILED;
    TNQ_KOT_CB_S& kot = *ctx.kot;
    const TNQ_KOT_TABLE_S& table = kot.Table(type);
    KOT_CREATE_TABLE_S request{};
    std::memcpy(request.name, table.name, sizeof(request.name));
    request.keyMaxLength = table.keyMaxLength;
    request.valueMaxLength = table.valueMaxLength;
    request.maxRecords = table.maxRecords;
    request.flags = kCreateFlags;
    const ZOK_RESULT result = KOT_CreateTable(kot.dbId, ctx.self.TnqPid, kot.reserved, request);
    if (result != ZOK_OK) {
        TNQ_ERROR(ctx, "Create table failed.[dbId:%u tblName:%s type:%u]", kot.dbId, table.name, Raw(type));
        TNQ_BAS_KOT_CreateTabelRetryTimer(Raw(type), KotTableOper::Create, ctx);
    }
    return result;
}

Result TNQ_BAS_KOT_DropTable(KotTable type, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= KotTable::None) return TNQ_ERR_FAILED;
    const KOT_REQ_S request = TNQ_BAS_KOT_Request(type, ctx);
    TNQ_INFO(ctx, "Drop table begin[uiTableID:%u]", request.tableId);
    const ZOK_RESULT result = KOT_DropTable(request, ctx.self.TnqPid);
    if (result != ZOK_OK) {
        TNQ_ERROR(ctx, "Drop table failed.[dbId:%u tblId:%u type:%u ret:%#x]", request.dbId, request.tableId, Raw(type),
                  result);
        TNQ_BAS_KOT_CreateTabelRetryTimer(Raw(type), KotTableOper::Drop, ctx);
    }
    return result;
}

Result TNQ_COR_KOT_CreateAllTable(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    for (size_t index = 0; index < TNQ_KOT_TABLE_COUNT; ++index) {
        const KotTable type = TypeAt(index);
        uint32_t id = 0;
        const Result found = TNQ_BAS_KOT_GetTableID(type, id, ctx);
        TNQ_BAS_KOT_DiagLogf(ctx, "Get Table %u res %u, local state %u", Raw(type), static_cast<uint32_t>(found),
                             Raw(ctx.kot->Table(type).recovery));
        if (found == TNQ_OK) {
            TNQ_INFO(ctx, "Get table id success.[dbId:%u tblType:%u tbID:%u]", ctx.kot->dbId, Raw(type), id);
            ctx.kot->Table(type).ucTableState = KOT_STATUS_CACHE_READY;
            ctx.kot->Table(type).uiTableID = id;
            continue;
        }
        if (ctx.kot->Table(type).recovery != TNQ_KOT_RECOVERY_STATE_E::Ended) EndEmptyRecovery(type, ctx);
        const Result result = TNQ_BAS_KOT_CreateTable(type, ctx);
        if (result != TNQ_OK) {
            TNQ_ERROR(ctx, "Create table failed.[dbId:%u tblType:%u ret:%#x]", ctx.kot->dbId, Raw(type), result);
        }
        TNQ_INFO(ctx, "Create table.[dbId:%u tblType:%u ret:%#x]", ctx.kot->dbId, Raw(type), result);
    }
    return TNQ_OK;
}

Result TNQ_COR_KOT_SetAllTable(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    for (size_t index = 0; index < TNQ_KOT_TABLE_COUNT; ++index) {
        const KotTable type = TypeAt(index);
        if (TakeExisting(type, ctx)) continue;
        EndEmptyRecovery(type, ctx);
        TNQ_BAS_KOT_DiagLogf(ctx, "Set tabel state unsuccessful TableType[%u]", Raw(type));
    }
    return TNQ_OK;
}

bool TNQ_BAS_KOT_IsAllTableEndRecovery(const TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) return true;
    return std::ranges::all_of(ctx.kot->tables, [](const TNQ_KOT_TABLE_S& table) {
        return table.recovery == TNQ_KOT_RECOVERY_STATE_E::Ended;
    });
}

bool TNQ_BAS_KOT_IsAllTableEndSmooth(TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) return true;
    for (size_t type = 0; type < TNQ_KOT_TABLE_COUNT; ++type) {
        const TNQ_KOT_TABLE_S& table = ctx.kot->tables[type];
        if (table.smoothState == TNQ_KOT_SMOOTH_ENDED) continue;
        TNQ_INFO(ctx, "Table is not smooth end.[Type:%zu, TableState:%u]", type, table.smoothState);
        return false;
    }
    return true;
}

void TNQ_BAS_KOT_ResetTableRecoveryState(TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) return;
    for (TNQ_KOT_TABLE_S& table : ctx.kot->tables) table.recovery = TNQ_KOT_RECOVERY_STATE_E::Ended;
}

Result TNQ_BAS_KOT_CreateTabelRetryTimer(uint32_t type, KotTableOper operation, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= TNQ_KOT_TABLE_COUNT) return TNQ_ERR_FAILED;
    TNQ_KOT_TABLE_S& table = ctx.kot->tables[type];
    if (table.retryTimer != 0) return TNQ_OK;
    const TNQ_TIMER_PARA_S parameter = RetryParameter(type, operation);
    if (TNQ_StartPeriodTimer(table.retryTimer, TimerType::KotTableRetry, kRetryPeriodMs, parameter, ctx) !=
        TimerStart::Started) {
        return TNQ_ERR_FAILED;
    }
    table.retryAttempts = 0;
    return TNQ_OK;
}

Result TNQ_BAS_KOT_DeleteTabelRetryTimer(uint32_t type, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || type >= TNQ_KOT_TABLE_COUNT) return TNQ_ERR_FAILED;
    TNQ_DeleteTimer(ctx.kot->tables[type].retryTimer, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_ProcTabelRetryTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    if (!ctx.kot || parameter.id >= TNQ_KOT_TABLE_COUNT) return TNQ_ERR_FAILED;
    const KotTable type = TypeAt(parameter.id);
    TNQ_KOT_TABLE_S& table = ctx.kot->Table(type);
    Result result = TNQ_OK;
    switch (static_cast<KotTableOper>(parameter.kind)) {
        case KotTableOper::Create: result = TNQ_BAS_KOT_CreateTable(type, ctx); break;
        case KotTableOper::Drop: result = TNQ_BAS_KOT_DropTable(type, ctx); break;
        default:
            TNQ_ERROR(ctx, "TEM COR KOT PProcTabelRetryTimer[Tabel type:%d][Tabel oper:%d].", parameter.id,
                      parameter.kind);
            return TNQ_BAS_KOT_DeleteTabelRetryTimer(parameter.id, ctx);
    }
    TNQ_INFO(ctx, "TEM COR KOT PProcTabelRetryTimer[Tabel type:%d][Tabel oper:%d].", parameter.id, parameter.kind);
    if (result != TNQ_OK && table.retryAttempts < kRetryAttempts) {
        ++table.retryAttempts;
        return TNQ_OK;
    }
    return TNQ_BAS_KOT_DeleteTabelRetryTimer(parameter.id, ctx);
}
