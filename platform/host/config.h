// A board's configuration framework as the host sees it: `board.Service<ConfigFramework>()`. The host
// fills the database; the component only selects from it.
#pragma once

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "host/service_slot.h"
#include "zok/qob.h"
#include "zok/qob_wire.h"

namespace zok {

// A table's records in the order they were stored, indexed by their first field, as a database indexes its
// key: a select that names that field finds its records without reading the others.
class ConfigRecords {
public:
    using Record = std::vector<uint8_t>;
    class Reader;

    ConfigRecords() = default;
    ConfigRecords(const ConfigRecords& other) : records_(other.records_) {}
    ~ConfigRecords();
    ConfigRecords& operator=(const ConfigRecords& other);
    ConfigRecords& operator=(std::initializer_list<Record> records);

    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }
    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    void push_back(Record record);
    void clear();

    template <class Pred>
    size_t EraseIf(Pred pred) {
        DetachReaders();
        size_t erased = 0;
        for (auto at = records_.begin(); at != records_.end();) {
            if (!pred(*at)) {
                ++at;
                continue;
            }
            Unindex(at);
            at = records_.erase(at);
            ++erased;
        }
        return erased;
    }

    // The same among those whose first field, `key.size()` bytes wide, is `key`, found by the index.
    template <class Pred>
    size_t EraseIfWithFirstField(std::span<const uint8_t> key, Pred pred) {
        DetachReaders();
        IndexBy(key.size());
        size_t erased = 0;
        auto [first, last] = byFirstField_.equal_range(Record(key.begin(), key.end()));
        while (first != last) {
            if (!pred(*first->second)) {
                ++first;
                continue;
            }
            records_.erase(first->second);
            first = byFirstField_.erase(first);
            ++erased;
        }
        return erased;
    }

    // Those whose first field, `key.size()` bytes wide, is `key`, in the order stored.
    std::vector<const Record*> WithFirstField(std::span<const uint8_t> key) const;

private:
    using Position = std::list<Record>::const_iterator;

    // Before the records change, every reader takes its own copy of what it has yet to hand out.
    void DetachReaders();

    Record KeyOf(const Record& record) const;
    void IndexBy(size_t width) const;
    void Index(Position at) const;
    void Unindex(Position at);

    std::list<Record> records_;
    // Built at the first select that names the first field, then kept up to date.
    mutable std::multimap<Record, Position> byFirstField_;
    mutable size_t keyWidth_ = 0;  // 0 while there is no index
    mutable std::vector<Reader*> readers_;
};

// The records that a select took, as they stood when it began, in the order stored. It reads them in place
// and copies the ones it has yet to hand out only when the records are about to change, so that a select
// of a large table costs nothing until it is fetched, and sees no update made while it is read.
class ConfigRecords::Reader {
public:
    using Keep = std::function<bool(const Record&)>;

    // All records that `keep` keeps, or of those whose first field is `key`, found by the index.
    Reader(const ConfigRecords& records, Keep keep);
    Reader(const ConfigRecords& records, std::span<const uint8_t> key, Keep keep);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    // The next record kept, or null when there is none.
    const Record* Front();
    void PopFront();

private:
    friend class ConfigRecords;
    void Detach();
    const Record* NextInPlace();

    const ConfigRecords* records_;  // null once detached
    Keep keep_;
    // In place: the table's records from `next_`, `left_` of them, or those the index found from `found_[at_]`.
    Position next_;
    size_t left_ = 0;
    std::vector<const Record*> found_;
    size_t at_ = 0;
    bool byIndex_ = false;
    const Record* front_ = nullptr;  // found in place and not yet popped
    std::deque<Record> copied_;
};

struct ConfigTable {
    using Record = ConfigRecords::Record;

    enum class Fault { None, RefuseSelect, FailFetch, EmptyFetch };

    ConfigRecords records;

    // The widths of the leading fields, for a select's conditions. Those that follow are 32-bit words.
    std::vector<size_t> fieldWidths;

    Fault fault = Fault::None;
};

// Responses given back, with the room of their buffers, for the next ones. A response whose buffers grew
// from the shared heap inside a call of the component paid there for whatever the simulated peers had freed
// before it: after RSVP and the engine had given up 400,000 LSPs, one page of 100 records took 4 ms in the
// growth of its buffer. They are topped up between calls.
class SpareResponses {
public:
    SpareResponses() = default;
    SpareResponses(const SpareResponses&) = delete;
    SpareResponses& operator=(const SpareResponses&) = delete;
    ~SpareResponses();

    // Null when none is kept.
    QOB_RESPONSE_S* Take();
    // False when it is not kept, and the caller frees it.
    bool GiveBack(QOB_RESPONSE_S& response);
    void Keep();

private:
    std::vector<QOB_RESPONSE_S*> kept_;
};

struct ConfigFramework {
    static constexpr ServiceSlot kSlot = ServiceSlot::ConfigFramework;

    struct Select {
        Select(std::unique_ptr<ConfigRecords::Reader> reader, ConfigTable::Fault fault)
            : remaining(std::move(reader)), fault(fault) {}
        std::unique_ptr<ConfigRecords::Reader> remaining;
        ConfigTable::Fault fault;
    };

    // A table that was never written to is there, and empty.
    std::map<uint16_t, ConfigTable> tables;

    size_t responseRoom = qob::kMaxMsgLen;

    // What the component has begun and not ended.
    std::map<QOB_DB_SELECT, Select> selects;
    size_t openResponses = 0;
    SpareResponses spareResponses;

    QOB_DB_SELECT lastSelect = 0;
};

}  // namespace zok
