/*
 * Stores a table's records in a list, with a lazily built index over their leading bytes, and lets
 * readers walk them lazily. Readers register with the table and read its records in place. Each
 * change to the records first detaches them, which copies what they have yet to hand out, so a
 * reader keeps its snapshot even after the table is gone.
 */
#include "host/config.h"

#include <algorithm>
#include <utility>

namespace zok {

ConfigRecords::~ConfigRecords() { DetachReaders(); }

ConfigRecords& ConfigRecords::operator=(const ConfigRecords& other) {
    if (this != &other) {
        DetachReaders();
        records_ = other.records_;
        // The index holds positions in the list just replaced, so it is dropped; width 0 makes the
        // next keyed select rebuild it.
        byFirstField_.clear();
        keyWidth_ = 0;
    }
    return *this;
}

ConfigRecords& ConfigRecords::operator=(std::initializer_list<Record> records) {
    DetachReaders();
    records_.assign(records);
    byFirstField_.clear();
    keyWidth_ = 0;
    return *this;
}

void ConfigRecords::push_back(Record record) {
    DetachReaders();
    records_.push_back(std::move(record));
    if (keyWidth_ != 0) Index(std::prev(records_.end()));
}

void ConfigRecords::clear() {
    DetachReaders();
    records_.clear();
    // The width stays: an empty index is right for an empty list, and later records are added to
    // it.
    byFirstField_.clear();
}

// A record shorter than the width is keyed by all its bytes, so it never matches a full-width key.
ConfigRecords::Record ConfigRecords::KeyOf(const Record& record) const {
    return {record.begin(), record.begin() + std::min(record.size(), keyWidth_)};
}

void ConfigRecords::Index(Position at) const { byFirstField_.emplace(KeyOf(*at), at); }

void ConfigRecords::Unindex(Position at) {
    if (keyWidth_ == 0) return;
    auto [first, last] = byFirstField_.equal_range(KeyOf(*at));
    // Records may share a key, so the entry is picked by position.
    const auto found = std::find_if(first, last, [&](const auto& entry) { return entry.second == at; });
    if (found != last) byFirstField_.erase(found);
}

void ConfigRecords::IndexBy(size_t width) const {
    if (keyWidth_ == width) return;
    byFirstField_.clear();
    keyWidth_ = width;
    if (width == 0) return;
    for (Position at = records_.begin(); at != records_.end(); ++at) Index(at);
}

std::vector<const ConfigRecords::Record*> ConfigRecords::WithFirstField(std::span<const uint8_t> key) const {
    IndexBy(key.size());
    std::vector<const Record*> found;
    auto [first, last] = byFirstField_.equal_range(Record(key.begin(), key.end()));
    // Equal keys keep their insertion order in a multimap, which gives the order stored.
    for (; first != last; ++first) found.push_back(&*first->second);
    return found;
}

void ConfigRecords::DetachReaders() {
    for (Reader* reader : std::exchange(readers_, {})) reader->Detach();
}

ConfigRecords::Reader::Reader(const ConfigRecords& records, Keep keep)
    : records_(&records), keep_(std::move(keep)), next_(records.records_.begin()), left_(records.records_.size()) {
    records.readers_.push_back(this);
}

ConfigRecords::Reader::Reader(const ConfigRecords& records, std::span<const uint8_t> key, Keep keep)
    : records_(&records), keep_(std::move(keep)), found_(records.WithFirstField(key)), byIndex_(true) {
    records.readers_.push_back(this);
}

ConfigRecords::Reader::~Reader() {
    if (records_) std::erase(records_->readers_, this);
}

const ConfigRecords::Record* ConfigRecords::Reader::NextInPlace() {
    if (byIndex_) {
        while (at_ < found_.size()) {
            const Record* record = found_[at_++];
            if (keep_(*record)) return record;
        }
        return nullptr;
    }
    for (; left_ != 0; --left_) {
        const Record& record = *next_++;
        if (keep_(record)) {
            // Returning skips the loop's own decrement: with 3 left and the first one kept, 2 must
            // remain.
            --left_;
            return &record;
        }
    }
    return nullptr;
}

const ConfigRecords::Record* ConfigRecords::Reader::Front() {
    if (!records_) return copied_.empty() ? nullptr : &copied_.front();
    if (!front_) front_ = NextInPlace();
    return front_;
}

void ConfigRecords::Reader::PopFront() {
    if (!records_) {
        if (!copied_.empty()) copied_.pop_front();
        return;
    }
    // Without a preceding Front, the next kept record is looked up here so that it is the one
    // skipped.
    if (!front_) Front();
    front_ = nullptr;
}

void ConfigRecords::Reader::Detach() {
    // NextInPlace has already moved past this record, so it is copied first, ahead of the rest.
    if (front_) copied_.push_back(*front_);
    while (const Record* record = NextInPlace()) copied_.push_back(*record);
    records_ = nullptr;
    front_ = nullptr;
    found_ = {};
}

}  // namespace zok
