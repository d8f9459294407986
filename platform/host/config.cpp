#include "host/config.h"

#include <algorithm>

namespace zok {

ConfigRecords& ConfigRecords::operator=(const ConfigRecords& other) {
    if (this != &other) {
        records_ = other.records_;
        byFirstField_.clear();
        keyWidth_ = 0;
    }
    return *this;
}

ConfigRecords& ConfigRecords::operator=(std::initializer_list<Record> records) {
    records_.assign(records);
    byFirstField_.clear();
    keyWidth_ = 0;
    return *this;
}

void ConfigRecords::push_back(Record record) {
    records_.push_back(std::move(record));
    if (keyWidth_ != 0) Index(std::prev(records_.end()));
}

void ConfigRecords::clear() {
    records_.clear();
    byFirstField_.clear();
}

ConfigRecords::Record ConfigRecords::KeyOf(const Record& record) const {
    return {record.begin(), record.begin() + std::min(record.size(), keyWidth_)};
}

void ConfigRecords::Index(Position at) const { byFirstField_.emplace(KeyOf(*at), at); }

void ConfigRecords::Unindex(Position at) {
    if (keyWidth_ == 0) return;
    auto [first, last] = byFirstField_.equal_range(KeyOf(*at));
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
    for (; first != last; ++first) found.push_back(&*first->second);
    return found;
}

}  // namespace zok
