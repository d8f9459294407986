// Entries come in, merge, and are matched with answers.
//
// The index is ordered by the owner's compare callback alone, so one descent finds an object's entries,
// and the few of them are then looked at in order of age. An owner that gives a hash gets a hash table
// instead: an object's entries then share a bucket, whose chain is short and in order of age, and the
// compare callback is asked only about entries of the same hash.
#include <algorithm>
#include <optional>

#include "host/board.h"
#include "host/qwixt_faults.h"
#include "zok/memory.h"
#include "zok/qwixt/instance.h"

using namespace qwixt;

namespace {

Entry& EntryOf(TreeLink* link) { return *boost::intrusive::get_parent_from_member(link, &Entry::indexed); }

int Compare(Instance& instance, const void* a, const void* b) {
    return instance.para.callbacks.compare(&instance, a, b);
}

// In a large index each step down is a cache miss; fetching both children overlaps it with the comparison.
int CompareOnDescent(Instance& instance, const void* data, TreeLink* at) {
    __builtin_prefetch(at->left);
    __builtin_prefetch(at->right);
    return Compare(instance, data, EntryOf(at).Data());
}

bool CanMatch(Instance& instance, const void* data) {
    return instance.para.callbacks.compare && Compare(instance, data, data) == 0;
}

bool IsHashed(const Instance& instance) { return instance.para.callbacks.hash != nullptr; }

uint32_t Hash(Instance& instance, const void* data) { return instance.para.callbacks.hash(&instance, data); }

// Enough for a quiet channel; the table doubles whenever it holds as many entries as it has buckets.
constexpr uint32_t kFirstBuckets = 64;
// The chains that each new entry moves into a grown table besides its own. A table of 32,768 chains moved
// in one call took milliseconds, each entry a miss in the cache; so they move a few at a time, and all have
// moved long before the table is full again.
constexpr uint32_t kChainsMovedPerEntry = 4;
constexpr uint32_t kMostOtherAnswers = 63;  // what an entry's otherAnswers holds

// A chain of the old table that still holds entries holds all of its hash's: none is in the new one yet.
Entry** BucketOf(Instance& instance, uint32_t hash) {
    if (instance.oldBuckets) {
        Entry** old = &instance.oldBuckets[hash & (instance.oldBucketCount - 1)];
        if (*old) return old;
    }
    return &instance.buckets[hash & (instance.bucketCount - 1)];
}

bool IsEqual(Instance& instance, Entry& entry, uint32_t hash, const void* probe) {
    return entry.hashed.hash == hash && Compare(instance, probe, entry.Data()) == 0;
}

Entry* FirstEqualFrom(Instance& instance, Entry* from, uint32_t hash, const void* probe) {
    for (Entry* entry = from; entry; entry = entry->hashed.next) {
        if (IsEqual(instance, *entry, hash, probe)) return entry;
    }
    return nullptr;
}

Entry** Allocate(Instance& instance, uint32_t count) {
    void* block = ZOK_Malloc_F(instance.lib->para.stAppHandle, sizeof(Entry*) * count, __FILE_NAME__, __LINE__);
    if (!block) return nullptr;
    auto** buckets = static_cast<Entry**>(block);
    std::fill_n(buckets, count, nullptr);
    return buckets;
}

// A chain of the old table splits into the new one at the same place and the one as far above it as the old
// table was long; each keeps the order of the chain it came from, which is all that the order of age asks.
// Both are still empty: an entry goes into the new table only once its chain has moved.
void MoveChain(Instance& instance, uint32_t at) {
    const uint32_t oldCount = instance.oldBucketCount;
    std::array<Entry**, 2> tails{&instance.buckets[at], &instance.buckets[at + oldCount]};
    for (Entry *entry = std::exchange(instance.oldBuckets[at], nullptr), *next; entry; entry = next) {
        next = entry->hashed.next;
        entry->hashed.next = nullptr;
        Entry**& tail = tails[(entry->hashed.hash & oldCount) != 0];
        *tail = entry;
        tail = &entry->hashed.next;
    }
}

// Moves the chain of the hash and a few more, and lets the old table go once all have moved.
void MoveChains(Instance& instance, uint32_t hash) {
    if (!instance.oldBuckets) return;
    MoveChain(instance, hash & (instance.oldBucketCount - 1));
    for (uint32_t moved = 0; moved < kChainsMovedPerEntry && instance.nextToMove < instance.oldBucketCount; ++moved) {
        MoveChain(instance, instance.nextToMove++);
    }
    if (instance.nextToMove < instance.oldBucketCount) return;
    ZOK_Free_F(std::exchange(instance.oldBuckets, nullptr), __FILE_NAME__, __LINE__);
    instance.oldBucketCount = 0;
}

// Without the memory, the chains grow longer.
void Grow(Instance& instance) {
    if (instance.oldBuckets) return;
    Entry** grown = Allocate(instance, instance.bucketCount * 2);
    if (!grown) return;
    instance.oldBuckets = std::exchange(instance.buckets, grown);
    instance.oldBucketCount = std::exchange(instance.bucketCount, instance.bucketCount * 2);
    instance.nextToMove = 0;
}

Entry* IndexHashed(Instance& instance, Entry& entry) {
    if (instance.hashedEntries >= instance.bucketCount) Grow(instance);
    const uint32_t hash = Hash(instance, entry.Data());
    MoveChains(instance, hash);
    Entry* newestEqual = nullptr;
    Entry** tail = BucketOf(instance, hash);
    for (; *tail; tail = &(*tail)->hashed.next) {
        if (IsEqual(instance, **tail, hash, entry.Data())) newestEqual = *tail;
    }
    entry.hashed = {.hash = hash, .linked = true};
    *tail = &entry;
    ++instance.hashedEntries;
    return newestEqual;
}

// Puts the entry behind its equals, and gives the newest of those.
Entry* Index(Instance& instance, Entry& entry) {
    if (IsHashed(instance)) return IndexHashed(instance, entry);
    Entry* newestEqual = nullptr;
    TreeLink* parent = &instance.index;
    int order = -1;
    for (TreeLink* at = KEW_AVL3_Root(instance.index); at; at = order < 0 ? at->left : at->right) {
        order = CompareOnDescent(instance, entry.Data(), at);
        if (order == 0) newestEqual = &EntryOf(at);
        parent = at;
    }
    KEW_AVL3_Link(instance.index, *parent, order < 0, entry.indexed);
    return newestEqual;
}

Entry* OldestEqual(Instance& instance, const void* probe) {
    if (IsHashed(instance)) {
        const uint32_t hash = Hash(instance, probe);
        return FirstEqualFrom(instance, *BucketOf(instance, hash), hash, probe);
    }
    Entry* oldest = nullptr;
    for (TreeLink* at = KEW_AVL3_Root(instance.index); at;) {
        const int order = CompareOnDescent(instance, probe, at);
        if (order == 0) oldest = &EntryOf(at);
        at = order <= 0 ? at->left : at->right;
    }
    return oldest;
}

Entry* NextEqual(Instance& instance, const Entry& entry, const void* probe) {
    if (IsHashed(instance)) return FirstEqualFrom(instance, entry.hashed.next, entry.hashed.hash, probe);
    TreeLink* next = KEW_AVL3_Next(entry.indexed);
    return next != &instance.index && Compare(instance, probe, EntryOf(next).Data()) == 0 ? &EntryOf(next) : nullptr;
}

// Only the newest equal entry is asked about: merging with one behind it would reorder an object's history.
void OfferMerge(Instance& instance, Entry& newer, Entry& older) {
    if (&older == instance.packing) return;
    const auto answer = Ask(instance, &QWIXT_CALLBACKS_S::merge, newer.oper, newer.Data(), older.oper, older.Data());
    if (answer != QWIXT_MERGE || newer.IsRetired() || older.IsRetired()) return;

    // Sent, the older one may still be answered, and that answer is not one to the newer state. Nor is it one to a
    // later entry of the older one's oper that merges the newer in turn.
    const uint32_t owed = older.earlierAnswers + (older.CountsAsSent() ? older.resends + 1 : 0);
    if (newer.oper == older.oper) {
        newer.earlierAnswers = static_cast<uint8_t>(std::min<uint32_t>(owed, UINT8_MAX));
        newer.otherAnswers = older.otherAnswers;
    } else {
        newer.earlierAnswers = older.otherAnswers;
        newer.otherAnswers = static_cast<uint8_t>(std::min<uint32_t>(owed, kMostOtherAnswers));
    }
    if (newer.oper == older.oper && newer.state == older.state) {
        Entries& queue = ListOf(instance, older);
        queue.Erase(newer);
        queue.InsertBefore(older, newer);
    }
    Retire(instance, older);
    ++instance.counts.mergedEntries;
}

bool AssignSpace(Instance& instance, Entry& entry) {
    entry.space = Entry::kNoSpace;
    if ((entry.oper & QWIXT_OPER_ANSWER) != 0) return true;
    if (Ask(instance, &QWIXT_CALLBACKS_S::isResponse, entry.oper, entry.Data()) == QWIXT_OK) return true;

    Space* space = AskSpace(instance, entry.oper, entry.Data());
    if (!space) return false;
    entry.space = static_cast<uint8_t>(space - instance.spaces.data());
    if (entry.packerSends) entry.number = space->TakeNumber();
    return true;
}

struct Match {
    Entry* entry;
    bool numberDiffered;
    Entry* unsentOwing;  // not yet sent, and owed an answer to what was merged into it
    Entry* otherOwing;   // of another oper, and owed an answer of this one to what was merged into it
};

// Peers mostly answer in the order of their requests, so the entry that has awaited its answer longest is
// tried first: if it is equal to the probe and the first of its equals in the index, no descent is needed.
Entry* OldestEqualSent(Instance& instance, const void* probe) {
    if (IsHashed(instance)) return OldestEqual(instance, probe);
    Entry* longest = instance.awaiting[0].First();
    if (longest && longest->indexed.IsLinked() && Compare(instance, probe, longest->Data()) == 0) {
        const TreeLink& link = longest->indexed;
        if (&link == instance.index.left) return longest;
        if (Compare(instance, probe, EntryOf(KEW_AVL3_Prev(link)).Data()) != 0) return longest;
    }
    return OldestEqual(instance, probe);
}

// An unsent entry never matches, or a late answer would swallow a newer message.
Match FindSent(Instance& instance, uint32_t oper, const void* probe, std::optional<uint32_t> number) {
    bool numberDiffered = false;
    Entry* unsentOwing = nullptr;
    Entry* otherOwing = nullptr;
    for (Entry* entry = OldestEqualSent(instance, probe); entry; entry = NextEqual(instance, *entry, probe)) {
        if (entry->oper != oper) {
            if (!otherOwing && entry->otherAnswers > 0) otherOwing = entry;
            continue;
        }
        if (!entry->CountsAsSent()) {
            if (!unsentOwing && entry->earlierAnswers > 0) unsentOwing = entry;
            continue;
        }
        if (!number || *number == entry->number || (*number == 0 && entry->joined)) return {entry};
        numberDiffered = true;
    }
    return {nullptr, numberDiffered, unsentOwing, otherOwing};
}

void FreeProbe(Instance& instance, void* probe) {
    Entry& entry = Entry::Of(probe);
    instance.loose.Erase(entry);
    ZOK_Delete(&entry);
}

bool IsLoose(QWIXT_INSTANCE instance, const void* data) {
    if (!instance || !data) return false;
    if (Entry::Of(data).state == State::Loose) return true;
    ZOK_Assert(__FILE_NAME__, __LINE__, "a send entry was handed back twice");
    return false;
}

QWIXT_RESULT Verify(QWIXT_INSTANCE instance, uint32_t oper, void* probe, std::optional<uint32_t> number) {
    if (!IsLoose(instance, probe)) return QWIXT_NO;
    Call call(*instance);
    const Match match = FindSent(*instance, oper, probe, number);
    FreeProbe(*instance, probe);
    if (!match.entry) {
        // Unsent, the entry cannot be what was answered: the answer is one to an earlier send.
        if (!number && match.unsentOwing) {
            --match.unsentOwing->earlierAnswers;
        } else if (!number && match.otherOwing) {
            --match.otherOwing->otherAnswers;
        }
        ++instance->counts.unmatchedAnswers;
        return match.numberDiffered ? QWIXT_WRONG_NUMBER : QWIXT_NO;
    }
    // Without a number, the answer is taken as one to the earliest send: the entry stays to be resent.
    if (!number && match.entry->earlierAnswers > 0) {
        --match.entry->earlierAnswers;
    } else {
        Retire(*instance, *match.entry);
    }
    ++instance->counts.verifiedAnswers;
    return QWIXT_OK;
}

}  // namespace

bool qwixt::CreateIndex(Instance& instance) {
    if (!IsHashed(instance)) {
        KEW_AVL3_Init(instance.index);
        return true;
    }
    instance.buckets = Allocate(instance, kFirstBuckets);
    instance.bucketCount = kFirstBuckets;
    return instance.buckets != nullptr;
}

void qwixt::FreeIndex(Instance& instance) {
    ZOK_Free_F(std::exchange(instance.buckets, nullptr), __FILE_NAME__, __LINE__);
    ZOK_Free_F(std::exchange(instance.oldBuckets, nullptr), __FILE_NAME__, __LINE__);
}

void qwixt::Unindex(Instance& instance, Entry& entry) {
    if (!IsHashed(instance)) {
        if (entry.indexed.IsLinked()) KEW_AVL3_Unlink(instance.index, entry.indexed);
        return;
    }
    if (!entry.hashed.linked) return;
    Entry** at = BucketOf(instance, entry.hashed.hash);
    while (*at != &entry) at = &(*at)->hashed.next;
    *at = entry.hashed.next;
    entry.hashed = {};
    --instance.hashedEntries;
}

void qwixt::FreeLooseEntries(Instance& instance) {
    while (Entry* entry = instance.loose.PopFirst()) ZOK_Delete(entry);
}

void* QWIXT_AllocSendEntry(QWIXT_INSTANCE instance, size_t size) {
    if (!instance || size > SIZE_MAX - sizeof(Entry)) return nullptr;
    void* block = ZOK_Malloc_F(instance->lib->para.stAppHandle, sizeof(Entry) + size, __FILE_NAME__, __LINE__);
    if (!block) {
        ++instance->counts.failedAllocations;
        return nullptr;
    }
    Entry* entry = new (block) Entry();
    if (IsHashed(*instance)) new (&entry->hashed) HashLink();
    instance->loose.PushBack(*entry);
    return entry->Data();
}

QWIXT_RESULT QWIXT_SetSendEntryFlags(QWIXT_INSTANCE instance, void* data, QWIXT_ENTRY_FLAG_E flags, uint16_t) {
    if (!instance || !data) return QWIXT_NO;
    Entry& entry = Entry::Of(data);
    if (entry.state == State::Loose && (flags & QWIXT_ENTRY_PACKER_SENDS) != 0) entry.packerSends = true;
    return QWIXT_OK;
}

QWIXT_RESULT QWIXT_Send(QWIXT_INSTANCE instance, uint32_t oper, void* data, QWIXT_URGENCY_E urgency) {
    if (!IsLoose(instance, data)) return QWIXT_NO;
    Call call(*instance);
    Entry& entry = Entry::Of(data);
    entry.oper = oper;
    const bool refused = instance->faults->TakeRefusal(instance->para.peerId);
    if (refused || !AssignSpace(*instance, entry) || instance->destroyed) {
        Retire(*instance, entry);
        ++instance->counts.refusedEntries;
        return QWIXT_NO;
    }

    Move(*instance, entry, urgency == QWIXT_URGENT ? State::Urgent : State::Normal);
    ++instance->counts.acceptedEntries;
    if (!entry.IsAnswer() && CanMatch(*instance, data)) {
        if (Entry* older = Index(*instance, entry)) OfferMerge(*instance, entry, *older);
    }
    Wake(*instance);
    return QWIXT_OK;
}

uint32_t QWIXT_GetResendTimesByUserData(QWIXT_INSTANCE instance, const void* data) {
    return instance && data ? Entry::Of(data).resends : 0;
}

void QWIXT_CountWalkedObjects(QWIXT_INSTANCE instance, uint32_t objects) {
    if (instance) instance->lib->walkedObjects += objects;
}

QWIXT_RESULT QWIXT_VerifyMsg(QWIXT_INSTANCE instance, uint32_t oper, void* probe) {
    return Verify(instance, oper, probe, std::nullopt);
}

QWIXT_RESULT QWIXT_VerifyTransMsg(QWIXT_INSTANCE instance, uint32_t oper, uint32_t number, void* probe) {
    return Verify(instance, oper, probe, number);
}

void* QWIXT_GetUserData(QWIXT_INSTANCE instance, uint32_t oper, const void* probe) {
    Entry* entry = instance && probe ? FindSent(*instance, oper, probe, std::nullopt).entry : nullptr;
    return entry ? entry->Data() : nullptr;
}

void* QWIXT_GetNextUserData(QWIXT_INSTANCE instance, uint32_t oper, const void* probe, const void* previous) {
    if (!instance || !probe || !previous) return nullptr;
    for (Entry* entry = NextEqual(*instance, Entry::Of(previous), probe); entry;
         entry = NextEqual(*instance, *entry, probe)) {
        if (entry->oper == oper && entry->CountsAsSent()) return entry->Data();
    }
    return nullptr;
}

QWIXT_RESULT QWIXT_HoldsMsg(QWIXT_INSTANCE instance, uint32_t oper, void* probe) {
    if (!IsLoose(instance, probe)) return QWIXT_NO;
    Call call(*instance);
    bool held = false;
    if (CanMatch(*instance, probe)) {
        for (Entry* entry = OldestEqual(*instance, probe); entry && !held;
             entry = NextEqual(*instance, *entry, probe)) {
            held = entry->oper == oper;
        }
    }
    FreeProbe(*instance, probe);
    return held ? QWIXT_OK : QWIXT_NO;
}

QWIXT_RESULT QWIXT_CancelMsg(QWIXT_INSTANCE instance, uint32_t oper, void* probe) {
    if (!IsLoose(instance, probe)) return QWIXT_NO;
    Call call(*instance);
    uint32_t& cancelled = instance->counts.cancelledEntries;
    if (CanMatch(*instance, probe)) {
        for (Entry *entry = OldestEqual(*instance, probe), *next; entry; entry = next) {
            next = NextEqual(*instance, *entry, probe);
            if (entry->oper != oper) continue;
            Retire(*instance, *entry);
            ++cancelled;
        }
    } else {
        cancelled += RetireIf(*instance, [oper](const Entry& entry) { return entry.oper == oper; });
    }
    FreeProbe(*instance, probe);
    return QWIXT_OK;
}
