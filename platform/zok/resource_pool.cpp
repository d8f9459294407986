// A pool is a bitmap of its taken ids under a few summary levels, in each of which a bit says that a
// word of the level below is full. The search for a free id climbs over full words and comes down again.
#include "zok/resource_pool.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "host/board.h"

namespace {

// Inside the pool an id is its offset from the start of the range. A range of 5,000 ids takes 79
// words for the ids, 2 above them and 1 on top, all in one block with the object.
class Pool {
public:
    static Pool* Create(ZOK_MEM_HANDLE memory, ZOBAN_RES_RANGE_S range, bool takesStep) {
        // A range of all 2^32 ids is refused because its count would wrap to 0 in free_.
        if (range.first > range.last || range.last - range.first == UINT32_MAX) return nullptr;
        size_t words = 0;
        ForEachLevel(range, [&](size_t bits) { words += WordsFor(bits); });
        void* block = ZOK_Malloc_F(memory, sizeof(Pool) + words * sizeof(Word), __FILE_NAME__, __LINE__);
        return block ? new (block) Pool(range, takesStep) : nullptr;
    }

    uint32_t FreeCount() const { return free_; }

    // Without effect on a pool made by ZOBAN_CreatePool, whose step stays 1.
    void SetStep(uint32_t step) {
        if (takesStep_ && step != 0) step_ = step;
    }

    // Goes round the range, so a freed id is normally not given out again at once. For ids 10 to
    // 19 and a step of 4 it gives 10, 14 and 18; another step would leave the range, so the search
    // restarts at the front and gives 11.
    ZOBAN_POOL_RESULT TakeAny(uint32_t& id) {
        if (free_ == 0) return ZOBAN_RES_EXHAUSTED;
        std::optional<size_t> bit = FirstClear(0, next_);
        // Cannot fail, since free_ is not 0; the dereference below depends on that.
        if (!bit) bit = FirstClear(0, 0);
        Take(*bit);
        next_ = range_.last - range_.first - *bit >= step_ ? *bit + step_ : 0;
        id = range_.first + static_cast<uint32_t>(*bit);
        return ZOBAN_RES_ALLOCATED;
    }

    ZOBAN_POOL_RESULT TakeGiven(uint32_t id) {
        if (!range_.Holds(id)) return ZOBAN_RES_OUT_OF_RANGE;
        if (IsTaken(id - range_.first)) return ZOBAN_RES_TAKEN;
        Take(id - range_.first);
        return ZOBAN_RES_RESERVED;
    }

    // An id that is not taken is ignored, so freeing twice does not count twice. The bit is
    // cleared at each level, because a word with a free id can no longer be full: for offset 200
    // that is bit 8 of word 3, then bit 3 of the word above.
    void Free(uint32_t id) {
        if (!range_.Holds(id) || !IsTaken(id - range_.first)) return;
        ++free_;
        for (size_t level = 0, bit = id - range_.first; level < depth_; ++level, bit /= kWordBits) {
            levels_[level][bit / kWordBits] &= ~Mask(bit);
        }
    }

private:
    using Word = uint64_t;
    static constexpr size_t kWordBits = 64;
    static constexpr Word kFull = ~Word{0};
    static constexpr size_t kMaxDepth = 6;  // 64^6 exceeds any range

    static size_t WordsFor(size_t bits) { return (bits - 1) / kWordBits + 1; }
    static Word Mask(size_t bit) { return Word{1} << bit % kWordBits; }

    // Gives the number of bits of each level, from the ids up to the level of one word.
    template <class Visit>
    static void ForEachLevel(ZOBAN_RES_RANGE_S range, Visit visit) {
        for (size_t bits = size_t{range.last - range.first} + 1;; bits = WordsFor(bits)) {
            visit(bits);
            if (bits <= kWordBits) return;
        }
    }

    // The levels lie behind the pool in its block. The spare bits at a level's end count as taken.
    Pool(ZOBAN_RES_RANGE_S range, bool takesStep)
        : range_(range), free_(range.last - range.first + 1), takesStep_(takesStep) {
        Word* words = reinterpret_cast<Word*>(this + 1);
        ForEachLevel(range, [&](size_t bits) {
            const std::span<Word> level = levels_[depth_++] = {words, WordsFor(bits)};
            std::memset(level.data(), 0, level.size_bytes());
            // For 5,000 ids the last word has 8 real bits, and bits 8 to 63 are set. The search
            // then never returns an offset past the range, and the word counts as full once its
            // real ids are taken. Without the test, an exact multiple of 64 would lose its whole
            // last word.
            if (bits % kWordBits != 0) level.back() = kFull << bits % kWordBits;
            words += level.size();
        });
    }

    bool IsTaken(size_t bit) const { return (levels_[0][bit / kWordBits] & Mask(bit)) != 0; }

    // The bit must be clear, as free_ is lowered unchecked. The climb goes on only while a word
    // has just become full.
    void Take(size_t bit) {
        --free_;
        for (size_t level = 0; level < depth_; ++level, bit /= kWordBits) {
            if ((levels_[level][bit / kWordBits] |= Mask(bit)) != kFull) return;
        }
    }

    // Gives the first clear bit at or after from. Bits below from are masked as taken: from 70
    // looks at word 1 without its lowest 6 bits. If nothing is left there, the level above names
    // the next word that is not full, which needs no mask because it lies wholly behind from.
    std::optional<size_t> FirstClear(size_t level, size_t from) const {
        if (level == depth_ || from / kWordBits >= levels_[level].size()) return std::nullopt;
        size_t word = from / kWordBits;
        Word taken = levels_[level][word] | (Mask(from) - 1);
        if (taken == kFull) {
            const std::optional<size_t> later = FirstClear(level + 1, word + 1);
            if (!later) return std::nullopt;
            word = *later;
            taken = levels_[level][word];
        }
        return word * kWordBits + static_cast<size_t>(std::countr_one(taken));
    }

    // The alignment also rounds up the size of the pool, so that the words right behind it are
    // aligned.
    alignas(Word) ZOBAN_RES_RANGE_S range_;
    uint32_t free_;
    uint32_t step_ = 1;
    bool takesStep_;
    size_t next_ = 0;
    size_t depth_ = 0;
    std::array<std::span<Word>, kMaxDepth> levels_;
};

struct Pools {
    static constexpr zok::ServiceSlot kSlot = zok::ServiceSlot::Pools;

    // Slot 0 is held by a null, so id 0 never names a pool.
    std::vector<Pool*> byId{nullptr};
};

Pool* Find(ZOBAN_POOL_ID id) {
    const std::vector<Pool*>& pools = zok::Service<Pools>().byId;
    return id < pools.size() ? pools[id] : nullptr;
}

ZOBAN_POOL_RESULT Register(Pool* pool, ZOBAN_POOL_ID& id) {
    if (!pool) return ZOBAN_POOL_CREATE_FAILED;
    std::vector<Pool*>& pools = zok::Service<Pools>().byId;
    id = static_cast<ZOBAN_POOL_ID>(pools.size());
    pools.push_back(pool);
    return ZOBAN_POOL_CREATED;
}

}  // namespace

ZOBAN_POOL_RESULT ZOBAN_CreatePool(ZOK_MEM_HANDLE memory, ZOBAN_RES_RANGE_S range, ZOBAN_POOL_ID& pool) {
    return Register(Pool::Create(memory, range, false), pool);
}

ZOBAN_POOL_RESULT ZOBAN_CreatePool_Ex(ZOK_MEM_HANDLE memory, ZOBAN_RES_RANGE_S range, ZOBAN_POOL_ID& pool) {
    return Register(Pool::Create(memory, range, true), pool);
}

void ZOBAN_DestroyPool(ZOBAN_POOL_ID pool) {
    Pool* found = Find(pool);
    if (!found) return;
    // The slot stays empty and ids are never reused, so an old id finds nothing instead of a newer
    // pool.
    zok::Service<Pools>().byId[pool] = nullptr;
    ZOK_Free_F(found, __FILE_NAME__, __LINE__);
}

void ZOBAN_SetStep(ZOBAN_POOL_ID pool, uint32_t step) {
    if (Pool* found = Find(pool)) found->SetStep(step);
}

// An unknown pool answers like one with no free ids.
ZOBAN_POOL_RESULT ZOBAN_AllocOneResID(ZOBAN_POOL_ID pool, uint32_t& id) {
    Pool* found = Find(pool);
    return found ? found->TakeAny(id) : ZOBAN_RES_EXHAUSTED;
}

ZOBAN_POOL_RESULT ZOBAN_SpecifyAllocOneResID(ZOBAN_POOL_ID pool, uint32_t id) {
    Pool* found = Find(pool);
    return found ? found->TakeGiven(id) : ZOBAN_RES_OUT_OF_RANGE;
}

void ZOBAN_FreeOneResID(ZOBAN_POOL_ID pool, uint32_t id) {
    if (Pool* found = Find(pool)) found->Free(id);
}

uint32_t ZOBAN_GetFreeResNum(ZOBAN_POOL_ID pool) {
    const Pool* found = Find(pool);
    return found ? found->FreeCount() : 0;
}
