// Memory handles. A small header before each block names the handle that accounts for it. A block that is
// given back is kept for the next one of its size, as a board's memory pools keep theirs: most of the
// component's blocks are send entries, segments and requests of a few sizes that come and go all the time.
// Under the address sanitizer every block is an allocation of its own, so that it sees each one.
#include "host/memory.h"

#include <cstdlib>
#include <utility>

#include "host/board.h"
#include "host/sanitizers.h"
#include "zok/safe_string.h"
#include "zok/zok.h"

namespace {

struct alignas(std::max_align_t) BlockHeader {
    ZOK_MEM_HANDLE handle;
    size_t size;
};

}  // namespace

ZOK_RESULT ZOK_HandleInitialize_Ex(uint32_t, uint32_t id, uint32_t, uint32_t, ZOK_MEM_HANDLE& handle) {
    handle = zok::Board::Current().memory.NewHandle(id);
    return handle ? ZOK_OK : ZOK_ERR;
}

ZOK_RESULT ZOK_HandleFinalize(ZOK_MEM_HANDLE& handle) {
    if (!handle) return ZOK_OK;
    if (handle->liveBlocks != 0) {
        ZOK_Assert(__FILE_NAME__, __LINE__, "memory handle 0x%x finalised with %zu live blocks", handle->id,
                   handle->liveBlocks);
    }
    handle->finalized = true;
    handle = nullptr;
    return ZOK_OK;
}

void* ZOK_Malloc_F(ZOK_MEM_HANDLE handle, size_t size, const char* file, uint32_t line) {
    if (!handle || size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    if (handle->finalized) {
        ZOK_Assert(file, line, "allocation from finalised memory handle 0x%x", handle->id);
        return nullptr;
    }
    if (!handle->owner.MayAllocate(handle->id)) return nullptr;

    auto* header = static_cast<BlockHeader*>(handle->owner.Take(sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    *header = {handle, size};
    ++handle->liveBlocks;
    handle->liveBytes += size;
    return header + 1;
}

void ZOK_Free_F(void* block, const char* file, uint32_t line) {
    if (!block) return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    ZOK_MEM_HANDLE handle = header->handle;
    if (handle->finalized) ZOK_Assert(file, line, "block freed after its memory handle 0x%x", handle->id);
    --handle->liveBlocks;
    handle->liveBytes -= header->size;
    handle->owner.Give(header, sizeof(BlockHeader) + header->size);
}

namespace zok {

#if defined(ZOK_ADDRESS_SANITIZER)
constexpr bool kKeepsRoom = false;
#else
constexpr bool kKeepsRoom = true;
#endif

Memory::~Memory() {
    for (void* room : taken_) std::free(room);
    for (void* room : kept_) {
        while (room) std::free(std::exchange(room, *static_cast<void**>(room)));
    }
}

void* Memory::Take(size_t bytes) {
    const size_t steps = (bytes + kKeptStep - 1) / kKeptStep;
    if (!kKeepsRoom) {
        void* room = std::malloc(bytes);
        if (room) taken_.insert(room);
        return room;
    }
    if (steps == 0 || steps > kKeptSizes) return std::malloc(bytes);
    void*& kept = kept_[steps - 1];
    if (!kept) return std::malloc(steps * kKeptStep);
    keptBytes_ -= steps * kKeptStep;
    void* room = std::exchange(kept, *static_cast<void**>(kept));
    // The next block of this size was given back long ago as often as not: its link is asked for now, so that
    // the next taker need not wait for it.
    if (kept) __builtin_prefetch(kept);
    return room;
}

void Memory::Give(void* room, size_t bytes) {
    const size_t steps = (bytes + kKeptStep - 1) / kKeptStep;
    if (!kKeepsRoom) taken_.erase(room);
    if (!kKeepsRoom || steps == 0 || steps > kKeptSizes || keptBytes_ + steps * kKeptStep > kMostKeptBytes) {
        return std::free(room);
    }
    void*& kept = kept_[steps - 1];
    *static_cast<void**>(room) = kept;
    kept = room;
    keptBytes_ += steps * kKeptStep;
}

size_t Memory::LiveBlocks(std::optional<uint32_t> handleId) const {
    return Sum(&ZOK_MEM_HANDLE_S::liveBlocks, handleId);
}

size_t Memory::LiveBytes(std::optional<uint32_t> handleId) const { return Sum(&ZOK_MEM_HANDLE_S::liveBytes, handleId); }

size_t Memory::Sum(size_t ZOK_MEM_HANDLE_S::*count, std::optional<uint32_t> handleId) const {
    size_t sum = 0;
    for (const auto& handle : handles_) {
        if (handleId.value_or(handle.id) == handle.id) sum += handle.*count;
    }
    return sum;
}

std::string Memory::DescribeLive() const {
    std::string text;
    for (const auto& handle : handles_) {
        if (handle.liveBlocks == 0) continue;
        char line[80];
        snprintf_truncated_s(line, sizeof(line), "handle 0x%x: %zu blocks, %zu bytes\n", handle.id, handle.liveBlocks,
                             handle.liveBytes);
        text += line;
    }
    return text;
}

void Memory::FailAllocation(uint64_t n, std::optional<uint32_t> handleId) {
    untilFailure_ = n;
    failingHandle_ = handleId;
}

ZOK_MEM_HANDLE_S* Memory::NewHandle(uint32_t id) {
    if (!MayAllocate(kNoHandle)) return nullptr;
    handles_.push_back({*this, id});
    return &handles_.back();
}

}  // namespace zok
