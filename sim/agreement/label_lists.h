// Lists of labels, as the judges key label stacks by them.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

// Two label lists in order, label by label, not by the lists' own operator<=>: the standard library of the
// big-endian target compares lists of words as bytes, and too few of them, so that two lists of two labels each
// whose first two bytes match compare equal ({100, 200} and {16001, 16002}, or {16001, 16003}).
inline std::strong_ordering CompareLabels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a.size() <=> b.size();
}

struct LabelsInOrder {
    bool operator()(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) const {
        return CompareLabels(a, b) < 0;
    }
};

using LabelLists = std::set<std::vector<uint32_t>, LabelsInOrder>;
template <class T>
using ByLabels = std::map<std::vector<uint32_t>, T, LabelsInOrder>;

inline std::string LabelsText(const std::vector<uint32_t>& labels) {
    std::string text;
    for (const uint32_t label : labels) text += (text.empty() ? "" : " ") + std::to_string(label);
    return text;
}

}  // namespace sim
