// Selects of the stored configuration. A select copies its records when it begins, because a job may
// read it over many slices while updates go on.
#include "host/board.h"
#include "host/config.h"
#include "zok/qob.h"

using zok::ConfigFramework;
using zok::ConfigTable;

namespace {

size_t WidthOf(const ConfigTable& table, size_t field) {
    return field < table.fieldWidths.size() ? table.fieldWidths[field] : sizeof(be32);
}

Bytes FieldOf(const ConfigTable& table, Bytes record, size_t field) {
    size_t offset = 0;
    for (size_t i = 0; i < field; ++i) offset += WidthOf(table, i);
    const Bytes value = Slice(record, offset, WidthOf(table, field));
    return value.size() == WidthOf(table, field) ? value : Bytes{};
}

bool Matches(const ConfigTable& table, Bytes record, const QOB_DB_COND_S::Item& condition) {
    const Bytes field = FieldOf(table, record, condition.field);
    return !field.empty() && std::ranges::equal(field, Slice(condition.value, 0, field.size()));
}

bool IsOwnDatabase(uint32_t database) {
    uint32_t own = 0;
    return ZOK_GetEnvValue(ZOK_ENV_CONFIG_DB, own) == ZOK_OK && own == database;
}

}  // namespace

ZOK_RESULT QOB_DBBeginSelect(uint32_t database, uint16_t tableId, const QOB_DB_COND_S& conditions,
                             const QOB_DB_FIELDS_S& fields, QOB_DB_SELECT& select) {
    if (conditions.count > conditions.items.size() || fields.count != QOB_DB_ALL_FIELDS.count) return QOB_ERR_ARGUMENT;
    const auto items = std::span(conditions.items).first(conditions.count);
    if (std::ranges::any_of(items, [](const auto& item) { return item.comparison != 0; })) return QOB_ERR_ARGUMENT;

    auto& framework = zok::Service<ConfigFramework>();
    const ConfigTable& table = framework.tables[tableId];
    if (!IsOwnDatabase(database) || table.fault == ConfigTable::Fault::RefuseSelect) return QOB_ERR_NO_TABLE;

    select = ++framework.lastSelect;
    ConfigFramework::Select& opened = framework.selects[select];
    opened.fault = table.fault;
    const auto take = [&](const ConfigTable::Record& record) {
        const auto matches = [&](const auto& item) { return Matches(table, record, item); };
        if (std::ranges::all_of(items, matches)) opened.remaining.push_back(record);
    };
    // A condition on the first field is answered from the table's index.
    const auto byFirst = std::ranges::find(items, 0, &QOB_DB_COND_S::Item::field);
    if (byFirst == items.end()) {
        std::ranges::for_each(table.records, take);
    } else {
        for (const ConfigTable::Record* record :
             table.records.WithFirstField(Slice(byFirst->value, 0, WidthOf(table, 0)))) {
            take(*record);
        }
    }
    return ZOK_OK;
}

ZOK_RESULT QOB_DBFetchSelectRec(QOB_DB_SELECT select, QOB_DB_BUF_S& records) {
    records.recordCount = 0;
    records.dataLength = 0;
    auto& selects = zok::Service<ConfigFramework>().selects;
    const auto found = selects.find(select);
    const size_t size = records.recordSize;
    if (found == selects.end() || !records.buffer || size == 0 || size > records.bufferLength) return QOB_ERR_ARGUMENT;

    auto& [remaining, fault] = found->second;
    if (fault == ConfigTable::Fault::FailFetch) return ZOK_ERR;
    if (fault == ConfigTable::Fault::EmptyFetch) return ZOK_OK;
    if (remaining.empty()) return QOB_ERR_NO_RECORD;

    const size_t capacity = std::min<size_t>(records.bufferLength / size, UINT16_MAX);
    while (!remaining.empty() && remaining.front().size() >= size && records.recordCount < capacity) {
        std::copy_n(remaining.front().begin(), size, records.buffer + records.dataLength);
        remaining.pop_front();
        records.dataLength += size;
        ++records.recordCount;
    }
    if (records.recordCount != 0) return ZOK_OK;

    // A short record fails a fetch of its own, so that those before it are still delivered.
    remaining.pop_front();
    return QOB_ERR_MALFORMED;
}

ZOK_RESULT QOB_DBEndSelect(QOB_DB_SELECT select) {
    return zok::Service<ConfigFramework>().selects.erase(select) ? ZOK_OK : QOB_ERR_ARGUMENT;
}
