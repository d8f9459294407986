// The backup database service. Every request is answered at once; the end of a table operation, the
// readiness of a select and the end of its rows come later as messages to the component, sent through
// the board's transport like any other message.
#include "zok/kot.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/backup_db.h"
#include "host/board.h"
#include "host/board_capability.h"

using zok::BackupDatabase;
using zok::Board;

namespace {

constexpr uint16_t kInterfaceKey = 44;  // the backup database interface

BackupDatabase& Service() { return Board::Current().Service<BackupDatabase>(); }

std::string NameOf(const char* name, size_t size) { return {name, strnlen(name, size)}; }

template <class Record>
void Post(Board& board, uint8_t type, const Record& record) {
    std::vector<uint8_t> message(sizeof(ZOK_CTRL_HEADER_S) + sizeof(Record));
    ZOK_CTRL_HEADER_S header{};
    header.usMsgLen = static_cast<uint16_t>(message.size());
    header.ucMsgType = type;
    std::memcpy(message.data(), &header, sizeof(header));
    std::memcpy(message.data() + sizeof(header), &record, sizeof(record));
    board.transport.Send(KOT_SERVICE_PID, board.componentId, kInterfaceKey, message);
}

void PostTableOper(const BackupDatabase::Database& db, const BackupDatabase::Table& table, uint32_t operation,
                   uint32_t result) {
    KOT_TABLE_OPER_S record{};
    std::copy_n(table.name.begin(), std::min(table.name.size(), KOT_NAME_LEN - 1), record.name);
    record.dbId = db.id;
    record.tableId = table.id;
    record.operation = operation;
    record.result = result;
    Post(Board::Current(), MSG_KOT_NOTIFY_TABLE_OPER, record);
}

void PostQuery(const BackupDatabase::Select& select, uint32_t handle, uint32_t status) {
    KOT_QUERY_S record{};
    record.dbId = select.dbId;
    record.tableId = select.tableId;
    record.select = handle;
    record.status = status;
    Post(Board::Current(), MSG_KOT_NOTIFY_QUERY, record);
}

template <class Record>
ZOK_RESULT Read(const YAX_MSG_S& message, Record& record) {
    if (message.data.size() < sizeof(ZOK_CTRL_HEADER_S) + sizeof(Record)) return KOT_ERR_ARGUMENT;
    std::memcpy(&record, message.data.data() + sizeof(ZOK_CTRL_HEADER_S), sizeof(Record));
    return ZOK_OK;
}

BackupDatabase::Table* TableOf(const KOT_REQ_S& request) {
    BackupDatabase::Database* db = Service().Open();
    if (!db || db->id != request.dbId) return nullptr;
    const auto found = db->tables.find(request.tableId);
    return found == db->tables.end() ? nullptr : &found->second;
}

ZOK_RESULT Writable(const KOT_REQ_S& request, BackupDatabase::Table*& table) {
    BackupDatabase& service = Service();
    table = TableOf(request);
    if (!table) return KOT_ERR_NO_TABLE;
    if (service.status != KOT_STATUS_READY) return KOT_ERR_NOT_WRITABLE;
    if (service.faults.refuseWrites) return KOT_ERR_REFUSED;
    return ZOK_OK;
}

BackupDatabase::Record KeyOf(const KOT_REC_S& record) {
    return record.key ? BackupDatabase::Record(record.key, record.key + record.keyLength) : BackupDatabase::Record{};
}

ZOK_RESULT BeginWith(const KOT_REQ_S& request, const KOT_REC_S* key, uint32_t& select) {
    BackupDatabase& service = Service();
    const BackupDatabase::Table* table = TableOf(request);
    if (!table) return KOT_ERR_NO_TABLE;
    if (service.status != KOT_STATUS_READY && service.status != KOT_STATUS_CACHE_READ_ONLY) return KOT_ERR_NO_DB;
    if (service.faults.refuseSelect) return KOT_ERR_REFUSED;
    select = ++service.lastSelect;
    BackupDatabase::Select& opened = service.selects[select];
    opened.dbId = request.dbId;
    opened.tableId = request.tableId;
    opened.beganMs = Board::Current().clock.NowMs();
    if (key) {
        if (const auto found = table->records.find(KeyOf(*key)); found != table->records.end()) opened.row = *found;
    } else {
        opened.wholeTable = true;
    }
    if (service.faults.failQueries) {
        PostQuery(opened, select, KOT_QUERY_FAILED);
    } else if (!service.faults.loseReady) {
        PostQuery(opened, select, KOT_QUERY_READY);
    }
    return ZOK_OK;
}

}  // namespace

namespace zok {

BackupDatabase::Table* BackupDatabase::Database::Find(std::string_view name) {
    const auto found = std::ranges::find(tables, name, [](const auto& entry) { return entry.second.name; });
    return found == tables.end() ? nullptr : &found->second;
}

BackupDatabase::Database* BackupDatabase::Open() {
    const auto found = openName.empty() ? databases.end() : databases.find(openName);
    return found == databases.end() ? nullptr : &found->second;
}

const BackupDatabase::Database* BackupDatabase::Open() const { return const_cast<BackupDatabase*>(this)->Open(); }

void BackupDatabase::Announce(Board& board, uint32_t newStatus, uint32_t tableId) {
    const Database* db = Open();
    Table* table = nullptr;
    if (newStatus == KOT_STATUS_CACHE_FULL || newStatus == KOT_STATUS_CACHE_READY) {
        if (db) {
            const auto found = const_cast<Database*>(db)->tables.find(tableId);
            if (found != db->tables.end()) table = &found->second;
        }
        if (table) table->full = newStatus == KOT_STATUS_CACHE_FULL;
    } else {
        status = newStatus;
    }
    if (!db) return;
    KOT_DB_STATUS_S record{};
    record.dbId = db->id;
    record.tableId = tableId;
    record.status = newStatus;
    Post(board, MSG_KOT_NOTIFY_DBSTATUS, record);
}

}  // namespace zok

ZOK_RESULT KOT_ServiceDBName(uint32_t, char* buffer, uint32_t size) {
    const BackupDatabase& service = Service();
    if (!buffer || size == 0 || service.faults.nameFails) return KOT_ERR_ARGUMENT;
    std::memset(buffer, 0, size);
    std::copy_n(service.serviceName.begin(), std::min<size_t>(service.serviceName.size(), size), buffer);
    return ZOK_OK;
}

ZOK_RESULT KOT_OpenDB(const char (&name)[KOT_NAME_LEN], uint32_t, uint32_t, uint32_t& dbId) {
    BackupDatabase& service = Service();
    if (service.faults.notInitialised) return KOT_ERR_NOT_INIT;
    const std::string opened = NameOf(name, KOT_NAME_LEN);
    if (service.faults.openFails || opened.empty()) return KOT_ERR_NO_DB;
    auto [db, made] = service.databases.try_emplace(opened);
    if (made) db->second.id = ++service.lastDbId;
    service.openName = opened;
    dbId = db->second.id;
    service.Announce(Board::Current(), service.status);
    return ZOK_OK;
}

ZOK_RESULT KOT_CloseDB(uint32_t dbId, uint32_t, uint32_t) {
    BackupDatabase& service = Service();
    const BackupDatabase::Database* db = service.Open();
    if (!db || db->id != dbId) return KOT_ERR_NO_DB;
    service.openName.clear();
    service.selects.clear();
    return ZOK_OK;
}

ZOK_RESULT KOT_GetDBStatus(const YAX_MSG_S& message, KOT_DB_STATUS_S& record) { return Read(message, record); }
ZOK_RESULT KOT_GetTblOperResponse(const YAX_MSG_S& message, KOT_TABLE_OPER_S& record) { return Read(message, record); }
ZOK_RESULT KOT_GetQueryResponse(const YAX_MSG_S& message, KOT_QUERY_S& record) { return Read(message, record); }

ZOK_RESULT KOT_GetTableID(uint32_t dbId, const char (&name)[KOT_NAME_LEN], uint32_t, uint32_t& tableId) {
    BackupDatabase::Database* db = Service().Open();
    if (!db || db->id != dbId) return KOT_ERR_NO_DB;
    const BackupDatabase::Table* table = db->Find(NameOf(name, KOT_NAME_LEN));
    if (!table) return KOT_ERR_NO_TABLE;
    tableId = table->id;
    return ZOK_OK;
}

ZOK_RESULT KOT_CreateTable(uint32_t dbId, uint32_t, uint32_t, const KOT_CREATE_TABLE_S& request) {
    BackupDatabase& service = Service();
    ++service.createRequests;
    BackupDatabase::Database* db = service.Open();
    if (!db || db->id != dbId) return KOT_ERR_NO_DB;
    if (service.faults.refuseCreate || service.status != KOT_STATUS_READY) return KOT_ERR_REFUSED;
    const std::string name = NameOf(request.name, KOT_NAME_LEN);
    if (name.empty()) return KOT_ERR_ARGUMENT;
    BackupDatabase::Table* table = db->Find(name);
    if (!table) {
        const uint32_t id = ++db->lastTableId;
        table = &db->tables[id];
        table->name = name;
        table->id = id;
        table->keyMaxLength = request.keyMaxLength;
        table->valueMaxLength = request.valueMaxLength;
        table->maxRecords = request.maxRecords;
    }
    PostTableOper(*db, *table, KOT_OPER_CREATE, KOT_STATUS_TABLE_CREATED);
    return ZOK_OK;
}

ZOK_RESULT KOT_DropTable(const KOT_REQ_S& request, uint32_t) {
    BackupDatabase& service = Service();
    BackupDatabase::Table* table = TableOf(request);
    if (!table) return KOT_ERR_NO_TABLE;
    if (service.faults.refuseDrop) return KOT_ERR_REFUSED;
    BackupDatabase::Database& db = *service.Open();
    const BackupDatabase::Table dropped = std::move(*table);
    db.tables.erase(request.tableId);
    PostTableOper(db, dropped, KOT_OPER_DROP, KOT_STATUS_TABLE_DROPPED);
    return ZOK_OK;
}

ZOK_RESULT KOT_UpdateRec(const KOT_REQ_S& request, const KOT_REC_S& record) {
    BackupDatabase::Table* table = nullptr;
    if (ZOK_RESULT result = Writable(request, table); result != ZOK_OK) return result;
    if (!record.key || record.keyLength == 0 || (record.valueLength != 0 && !record.value)) return KOT_ERR_ARGUMENT;
    if (record.keyLength > table->keyMaxLength || record.valueLength > table->valueMaxLength) return KOT_ERR_TOO_LONG;
    BackupDatabase::Record key = KeyOf(record);
    const bool replaces = table->records.contains(key);
    if (table->full || (!replaces && table->records.size() >= table->maxRecords)) return KOT_ERR_TABLE_FULL;
    table->records[std::move(key)].assign(record.value, record.value + record.valueLength);
    ++Service().writes;
    return ZOK_OK;
}

ZOK_RESULT KOT_DeleteRec(const KOT_REQ_S& request, const KOT_REC_S& record) {
    BackupDatabase::Table* table = nullptr;
    if (ZOK_RESULT result = Writable(request, table); result != ZOK_OK) return result;
    if (!record.key || record.keyLength == 0) return KOT_ERR_ARGUMENT;
    table->records.erase(KeyOf(record));
    ++Service().deletes;
    return ZOK_OK;
}

ZOK_RESULT KOT_BeginSelect(const KOT_REQ_S& request, uint32_t, uint32_t& select) {
    return BeginWith(request, nullptr, select);
}

ZOK_RESULT KOT_Select(const KOT_REQ_S& request, uint32_t, const KOT_REC_S& key, uint32_t& select) {
    if (!key.key || key.keyLength == 0) return KOT_ERR_ARGUMENT;
    return BeginWith(request, &key, select);
}

ZOK_RESULT KOT_EndSelect(uint32_t select, uint32_t) {
    return Service().selects.erase(select) ? ZOK_OK : KOT_ERR_NO_SELECT;
}

ZOK_RESULT KOT_FetchSelectRec(uint32_t select, uint32_t, KOT_REC_S& record, uint32_t& last) {
    auto& selects = Service().selects;
    const auto found = selects.find(select);
    if (found == selects.end()) return KOT_ERR_NO_SELECT;
    BackupDatabase::Select& opened = found->second;
    BackupDatabase::Table* table = TableOf({opened.dbId, opened.tableId, 0});
    using Records = std::map<BackupDatabase::Record, BackupDatabase::Record>;
    const auto from = [&](const Records& records) {
        return opened.after ? records.upper_bound(*opened.after) : records.begin();
    };
    const BackupDatabase::Record* key = nullptr;
    const BackupDatabase::Record* value = nullptr;
    if (opened.row) {
        key = &opened.row->first;
        value = &opened.row->second;
    } else if (opened.wholeTable && table) {
        if (const auto next = from(table->records); next != table->records.end()) {
            key = &next->first;
            value = &next->second;
        }
    }
    last = 1;
    if (!key) {
        record.keyLength = 0;
        record.valueLength = 0;
    } else {
        if (!record.key || key->size() > record.keyLength || (!value->empty() && !record.value) ||
            value->size() > record.valueLength) {
            return KOT_ERR_ARGUMENT;
        }
        std::ranges::copy(*key, record.key);
        std::ranges::copy(*value, record.value);
        record.keyLength = static_cast<uint16_t>(key->size());
        record.valueLength = static_cast<uint16_t>(value->size());
        if (opened.row) {
            opened.row.reset();
        } else {
            opened.after = *key;
            last = from(table->records) == table->records.end() ? 1 : 0;
        }
    }
    if (last && !std::exchange(opened.finished, true)) {
        if (opened.wholeTable && table) {
            table->readBeforeBeganMs = std::exchange(table->lastReadBeganMs, opened.beganMs);
        }
        PostQuery(opened, select, KOT_QUERY_FINISHED);
    }
    return ZOK_OK;
}

ZOK_RESULT ZOK_GetHard_Info(ZOK_HARD_INFO_S& info) {
    const auto& board = Board::Current().Service<zok::BoardCapability>();
    if (board.hardInfoFails) return ZOK_ERR;
    info = {};
    info.words[2] = board.boardType;
    return ZOK_OK;
}

bool ZOK_HasBoardSoftResetQuery() { return Board::Current().Service<zok::BoardCapability>().hasSoftResetQuery; }

uint32_t ZOK_IsBoardSupportSoftReset(uint32_t boardType) {
    const auto& board = Board::Current().Service<zok::BoardCapability>();
    return board.supportsSoftReset && board.boardType == boardType ? 1 : 0;
}
