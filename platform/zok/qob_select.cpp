// Selects of the stored configuration. A select sees its records as they were when it began, because a job
// may read it over many slices while updates go on; it reads them in place until the table changes.
#include "host/board.h"
#include "host/config.h"
#include "zok/qob.h"

using zok::ConfigFramework;
using zok::ConfigTable;

namespace {

using Widths = std::vector<size_t>;

size_t WidthOf(const Widths& widths, size_t field) { return field < widths.size() ? widths[field] : sizeof(be32); }

Bytes FieldOf(const Widths& widths, Bytes record, size_t field) {
    size_t offset = 0;
    for (size_t i = 0; i < field; ++i) offset += WidthOf(widths, i);
    const Bytes value = Slice(record, offset, WidthOf(widths, field));
    return value.size() == WidthOf(widths, field) ? value : Bytes{};
}

bool Matches(const Widths& widths, Bytes record, const QOB_DB_COND_S::Item& condition) {
    const Bytes field = FieldOf(widths, record, condition.field);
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

    // The conditions are judged as the records are read, against the table's widths as they are now.
    const auto keep = [widths = table.fieldWidths,
                       conditions = std::vector(items.begin(), items.end())](const ConfigTable::Record& record) {
        return std::ranges::all_of(conditions, [&](const auto& item) { return Matches(widths, record, item); });
    };
    // A condition on the first field is answered from the table's index.
    const auto byFirst = std::ranges::find(items, 0, &QOB_DB_COND_S::Item::field);
    auto reader = byFirst == items.end()
                      ? std::make_unique<zok::ConfigRecords::Reader>(table.records, keep)
                      : std::make_unique<zok::ConfigRecords::Reader>(
                            table.records, Slice(byFirst->value, 0, WidthOf(table.fieldWidths, 0)), keep);
    select = ++framework.lastSelect;
    framework.selects.insert_or_assign(select, ConfigFramework::Select(std::move(reader), table.fault));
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
    if (!remaining->Front()) return QOB_ERR_NO_RECORD;

    const size_t capacity = std::min<size_t>(records.bufferLength / size, UINT16_MAX);
    for (const ConfigTable::Record* record = remaining->Front();
         record && record->size() >= size && records.recordCount < capacity; record = remaining->Front()) {
        std::copy_n(record->begin(), size, records.buffer + records.dataLength);
        remaining->PopFront();
        records.dataLength += size;
        ++records.recordCount;
    }
    if (records.recordCount != 0) return ZOK_OK;

    // A short record fails a fetch of its own, so that those before it are still delivered.
    remaining->PopFront();
    return QOB_ERR_MALFORMED;
}

ZOK_RESULT QOB_DBEndSelect(QOB_DB_SELECT select) {
    return zok::Service<ConfigFramework>().selects.erase(select) ? ZOK_OK : QOB_ERR_ARGUMENT;
}
