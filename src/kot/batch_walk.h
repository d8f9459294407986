// The form of the batch backup's walks. A run writes at most a run's records and passes over a bounded
// number of objects that its tables do not store, over all the walks it makes; each walk resumes at
// the key it stored in its table's node.
#pragma once

#include <cstring>
#include <type_traits>

#include "kot/database.h"

// What a run has done so far, over all its walks.
struct KotRunCount {
    static constexpr uint32_t kRecordsPerRun = kKotRecordsPerRun;
    static constexpr uint32_t kPassesPerRun = 8 * kRecordsPerRun;

    uint32_t written = 0;
    uint32_t passed = 0;
    bool Full() const { return written >= kRecordsPerRun || passed >= kPassesPerRun; }
};

template <class Key>
void TNQ_COR_KOT_SaveResume(TNQ_KOT_BATCH_NODE_S& node, const Key& key) {
    static_assert(sizeof(Key) <= sizeof(node.resume) && std::is_trivially_copyable_v<Key>);
    std::memcpy(node.resume, &key, sizeof(key));
    node.resumes = true;
}

template <class Key>
Key TNQ_COR_KOT_LoadResume(const TNQ_KOT_BATCH_NODE_S& node) {
    Key key{};
    std::memcpy(&key, node.resume, sizeof(key));
    return key;
}

// Walks a tree from the node's resume key. `stores` tells an object that the table keeps from one passed
// over; `write` writes it again.
template <class TreeType, class KeyOf, class Stores, class Write>
Result TNQ_COR_KOT_WalkTree(const TreeType& tree, TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, KeyOf keyOf,
                            Stores stores, Write write) {
    using Key = std::remove_cvref_t<decltype(keyOf(*tree.First()))>;
    auto* at = node.resumes ? tree.FindOrNext(TNQ_COR_KOT_LoadResume<Key>(node)) : tree.First();
    for (; at; at = tree.Next(*at)) {
        if (count.Full()) {
            TNQ_COR_KOT_SaveResume(node, keyOf(*at));
            return TNQ_JOB_CONTINUE;
        }
        if (!stores(*at)) {
            ++count.passed;
            continue;
        }
        const Result result = write(*at);
        if (result == TNQ_KOT_DECLINED) {
            ++count.passed;
            continue;
        }
        if (result != TNQ_OK) {
            TNQ_COR_KOT_SaveResume(node, keyOf(*at));
            return result;
        }
        ++count.written;
    }
    node.resumes = false;
    return TNQ_OK;
}
