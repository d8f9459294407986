// Memory handles. A small header before each block names the handle that accounts for it. A block that is
// given back is kept for the next one of its size, as a board's memory pools keep theirs: most of the
// component's blocks are send entries, segments and requests of a few sizes that come and go all the time.
// A board's blocks are carved from regions of its own, which it gives back only as it goes, as a board has its
// own memory: what one board frees never reaches the heap that the other board and the simulated peers share,
// whose allocator would otherwise sort those pieces inside a later call of the other board.
// Under the address sanitizer every block is an allocation of its own, so that it sees each one.
#include "host/memory.h"

#include <bit>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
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
    for (const auto& [room, bytes] : mapped_) munmap(room, bytes);
    for (void* region : regions_) munmap(region, kRegionBytes);
    if (ahead_) munmap(ahead_, kRegionBytes);
}

std::optional<size_t> Memory::SizeClass(size_t bytes) {
    if (bytes == 0 || bytes > kLargestKept) return std::nullopt;
    if (bytes <= kSmallBytes) return (bytes + kKeptStep - 1) / kKeptStep - 1;
    // 2 KiB is the first large class.
    return kSmallSizes + std::bit_width(bytes - 1) - std::bit_width(kSmallBytes);
}

size_t Memory::ClassBytes(size_t sizeClass) {
    return sizeClass < kSmallSizes ? (sizeClass + 1) * kKeptStep : kSmallBytes << (sizeClass - kSmallSizes + 1);
}

void Memory::MapRegionAhead() {
    if (!kKeepsRoom || ahead_ || freshBytes_ >= kRegionBytes / 2) return;
    void* region =
        mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (region != MAP_FAILED) ahead_ = region;
}

void* Memory::Carve(size_t bytes) {
    if (freshBytes_ < bytes) {
        void* region = std::exchange(ahead_, nullptr);
        if (!region) region = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED) return nullptr;
        regions_.push_back(region);
        fresh_ = static_cast<uint8_t*>(region);
        freshBytes_ = kRegionBytes;
    }
    freshBytes_ -= bytes;
    return std::exchange(fresh_, fresh_ + bytes);
}

void* Memory::Take(size_t bytes) {
    if (!kKeepsRoom) {
        void* room = std::malloc(bytes);
        if (room) taken_.insert(room);
        return room;
    }
    const std::optional<size_t> sizeClass = SizeClass(bytes);
    if (!sizeClass) {
        if (bytes == 0) return nullptr;
        void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (room == MAP_FAILED) return nullptr;
        mapped_.emplace(room, bytes);
        return room;
    }
    void*& kept = kept_[*sizeClass];
    if (!kept) return Carve(ClassBytes(*sizeClass));
    void* room = std::exchange(kept, *static_cast<void**>(kept));
    // The next block of this size was given back long ago as often as not: its link is asked for now, so that
    // the next taker need not wait for it.
    if (kept) __builtin_prefetch(kept);
    return room;
}

void* Memory::TakeLasting(size_t bytes) {
    if (!kKeepsRoom) {
        void* room = std::calloc(1, bytes);
        if (room) taken_.insert(room);
        return room;
    }
    constexpr size_t kAlignment = alignof(std::max_align_t);
    const size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (rounded == 0) return nullptr;
    // Carving what takes most of a region would leave the rest of the region unused.
    if (rounded > kRegionBytes / 2) {
        void* room = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (room == MAP_FAILED) return nullptr;
        mapped_.emplace(room, rounded);
        return room;
    }
    return Carve(rounded);
}

void Memory::Give(void* room, size_t bytes) {
    if (!kKeepsRoom) {
        taken_.erase(room);
        return std::free(room);
    }
    const std::optional<size_t> sizeClass = SizeClass(bytes);
    if (!sizeClass) {
        mapped_.erase(room);
        munmap(room, bytes);
        return;
    }
    void*& kept = kept_[*sizeClass];
    *static_cast<void**>(room) = kept;
    kept = room;
}

size_t Memory::LiveBlocks(std::optional<uint32_t> handleId) const {
    return Sum(&ZOK_MEM_HANDLE_S::liveBlocks, handleId);
}

size_t Memory::LiveBytes(std::optional<uint32_t> handleId) const { return Sum(&ZOK_MEM_HANDLE_S::liveBytes, handleId); }

size_t Memory::Sum(size_t ZOK_MEM_HANDLE_S::*count, std::optional<uint32_t> handleId) const {
    size_t sum = 0;
    for (const ZOK_MEM_HANDLE_S* handle = firstHandle_; handle; handle = handle->next) {
        if (handleId.value_or(handle->id) == handle->id) sum += handle->*count;
    }
    return sum;
}

std::string Memory::DescribeLive() const {
    std::string text;
    for (const ZOK_MEM_HANDLE_S* handle = firstHandle_; handle; handle = handle->next) {
        if (handle->liveBlocks == 0) continue;
        char line[80];
        snprintf_truncated_s(line, sizeof(line), "handle 0x%x: %zu blocks, %zu bytes\n", handle->id, handle->liveBlocks,
                             handle->liveBytes);
        text += line;
    }
    return text;
}

void Memory::FailAllocation(uint64_t n, std::optional<uint32_t> handleId, uint64_t count) {
    untilFailure_ = n;
    failuresLeft_ = count;
    failingHandle_ = handleId;
}

ZOK_MEM_HANDLE_S* Memory::NewHandle(uint32_t id) {
    if (!MayAllocate(kNoHandle)) return nullptr;
    void* room = TakeLasting(sizeof(ZOK_MEM_HANDLE_S));
    if (!room) return nullptr;
    auto* handle = new (room) ZOK_MEM_HANDLE_S{*this, id};
    *std::exchange(nextHandle_, &handle->next) = handle;
    return handle;
}

}  // namespace zok
