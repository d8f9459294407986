// A board's memory handles as the host sees them: what is live in each, and allocations made to fail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zok {
class Memory;
}

struct ZOK_MEM_HANDLE_S {
    zok::Memory& owner;
    uint32_t id;
    size_t liveBlocks = 0;
    size_t liveBytes = 0;
    bool finalized = false;
    ZOK_MEM_HANDLE_S* next = nullptr;  // made after this one on its board
};

namespace zok {

class Memory {
public:
    // Stands for the making of a handle or of a context, which can fail like any allocation.
    static constexpr uint32_t kNoHandle = 0;

    // Of one handle, by the id that it was made with, or of all. Finalised handles count too.
    size_t LiveBlocks(std::optional<uint32_t> handleId = {}) const;
    size_t LiveBytes(std::optional<uint32_t> handleId = {}) const;

    // A line for each handle that has live blocks; empty when there is none.
    std::string DescribeLive() const;

    // Makes the n-th allocation from now fail, and the count - 1 after it: the n-th of one handle, or of all.
    void FailAllocation(uint64_t n, std::optional<uint32_t> handleId = {}, uint64_t count = 1);
    void CancelFailure() { untilFailure_ = 0; }
    // Whether a failure asked for is still to come.
    bool FailurePending() const { return untilFailure_ != 0; }
    uint64_t FailedAllocations() const { return failedAllocations_; }

    ZOK_MEM_HANDLE_S* NewHandle(uint32_t id);

    bool MayAllocate(uint32_t handleId) {
        if (untilFailure_ == 0 || failingHandle_.value_or(handleId) != handleId) return true;
        if (--untilFailure_ != 0) return true;
        ++failedAllocations_;
        if (failuresLeft_ > 1) {
            --failuresLeft_;
            untilFailure_ = 1;
        }
        return false;
    }

    // Maps the next region ahead, its pages already there, once the current one is half used. The host does it
    // between the component's calls: a real board's memory is there before the component asks, and touching
    // fresh pages inside a call made it pay for this host's page faults.
    void MapRegionAhead();

    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory();

    // Room for a block of `bytes`, headers included, from those given back or else fresh; null if there is none.
    void* Take(size_t bytes);
    // Zeroed room that lasts as long as the board, as the component's context does: carved from its regions, the
    // first of which the host maps with its pages before the first call, so that the call that asks for it meets
    // neither the shared heap nor a page fault. Null if there is none.
    void* TakeLasting(size_t bytes);
    // Gives back what Take gave for the same number of bytes.
    void Give(void* room, size_t bytes);

private:
    size_t Sum(size_t ZOK_MEM_HANDLE_S::*count, std::optional<uint32_t> handleId) const;

    // Fresh room from the board's own regions, which go only with the board.
    void* Carve(size_t bytes);

    // Room given back, a list for each size class, the link in its first bytes: steps of kKeptStep bytes up to
    // kSmallBytes, then powers of two up to kLargestKept. A larger block is a mapping of its own.
    static constexpr size_t kKeptStep = 16;
    static constexpr size_t kSmallBytes = 1024;
    static constexpr size_t kSmallSizes = kSmallBytes / kKeptStep;
    static constexpr size_t kLargestKept = size_t{256} << 10;
    static constexpr size_t kLargeSizes = 8;  // 2 KiB to kLargestKept
    static constexpr size_t kRegionBytes = size_t{4} << 20;
    static std::optional<size_t> SizeClass(size_t bytes);
    static size_t ClassBytes(size_t sizeClass);
    std::array<void*, kSmallSizes + kLargeSizes> kept_{};

    // The regions that blocks are carved from, and the untouched end of the last one.
    std::vector<void*> regions_;
    uint8_t* fresh_ = nullptr;
    size_t freshBytes_ = 0;
    void* ahead_ = nullptr;  // the next region, if it is mapped
    // The blocks larger than any size class, each mapped apart: where, and how many bytes.
    std::unordered_map<void*, size_t> mapped_;

    // Under the address sanitizer, what is taken and not given back: a board that goes while its component still
    // holds memory, as at a restart in place, takes that memory with it.
    std::unordered_set<void*> taken_;

    // The handles, oldest first. Each is carved like a context, since it lasts as long as the board: the first
    // handles are made in a standby's first call, where a block from the heap had cost a millisecond.
    ZOK_MEM_HANDLE_S* firstHandle_ = nullptr;
    ZOK_MEM_HANDLE_S** nextHandle_ = &firstHandle_;
    uint64_t untilFailure_ = 0;
    uint64_t failuresLeft_ = 0;
    uint64_t failedAllocations_ = 0;
    std::optional<uint32_t> failingHandle_;
};

}  // namespace zok
