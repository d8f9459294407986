// Entries come in, merge, and are matched with answers.
//
// The index is ordered by the owner's compare callback alone, so one descent finds an object's entries,
// and the few of them are then looked at in order of age.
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

// Puts the entry behind its equals, and gives the newest of those.
Entry* Index(Instance& instance, Entry& entry) {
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
    Entry* oldest = nullptr;
    for (TreeLink* at = KEW_AVL3_Root(instance.index); at;) {
        const int order = CompareOnDescent(instance, probe, at);
        if (order == 0) oldest = &EntryOf(at);
        at = order <= 0 ? at->left : at->right;
    }
    return oldest;
}

Entry* NextEqual(Instance& instance, const Entry& entry, const void* probe) {
    TreeLink* next = KEW_AVL3_Next(entry.indexed);
    return next != &instance.index && Compare(instance, probe, EntryOf(next).Data()) == 0 ? &EntryOf(next) : nullptr;
}

// Only the newest equal entry is asked about: merging with one behind it would reorder an object's history.
void OfferMerge(Instance& instance, Entry& newer, Entry& older) {
    if (&older == instance.packing) return;
    const auto answer = Ask(instance, &QWIXT_CALLBACKS_S::merge, newer.oper, newer.Data(), older.oper, older.Data());
    if (answer != QWIXT_MERGE || newer.IsRetired() || older.IsRetired()) return;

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
};

// Peers mostly answer in the order of their requests, so the entry that has awaited its answer longest is
// tried first: if it is equal to the probe and the first of its equals in the index, no descent is needed.
Entry* OldestEqualSent(Instance& instance, const void* probe) {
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
    for (Entry* entry = OldestEqualSent(instance, probe); entry; entry = NextEqual(instance, *entry, probe)) {
        if (entry->oper != oper || !entry->CountsAsSent()) continue;
        if (!number || *number == entry->number || (*number == 0 && entry->joined)) return {entry};
        numberDiffered = true;
    }
    return {nullptr, numberDiffered};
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
        ++instance->counts.unmatchedAnswers;
        return match.numberDiffered ? QWIXT_WRONG_NUMBER : QWIXT_NO;
    }
    Retire(*instance, *match.entry);
    ++instance->counts.verifiedAnswers;
    return QWIXT_OK;
}

}  // namespace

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
    const bool refused = zok::Service<zok::QwixtFaults>().TakeRefusal(instance->para.peerId);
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
