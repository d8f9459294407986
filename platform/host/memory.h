// A board's memory handles as the host sees them: what is live in each, and allocations made to fail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>

namespace zok {
class Memory;
}

struct ZOK_MEM_HANDLE_S {
    zok::Memory& owner;
    uint32_t id;
    size_t liveBlocks = 0;
    size_t liveBytes = 0;
    bool finalized = false;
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

    // Makes the n-th allocation from now fail, once: the n-th of one handle, or of all.
    void FailAllocation(uint64_t n, std::optional<uint32_t> handleId = {});
    void CancelFailure() { untilFailure_ = 0; }
    bool FailurePending() const { return untilFailure_ != 0; }

    ZOK_MEM_HANDLE_S* NewHandle(uint32_t id);

    bool MayAllocate(uint32_t handleId) {
        if (untilFailure_ == 0 || failingHandle_.value_or(handleId) != handleId) return true;
        return --untilFailure_ != 0;
    }

    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory();

    // Room for a block of `bytes`, headers included, from those given back or else fresh; null if there is none.
    void* Take(size_t bytes);
    // Gives back what Take gave for the same number of bytes.
    void Give(void* room, size_t bytes);

private:
    size_t Sum(size_t ZOK_MEM_HANDLE_S::*count, std::optional<uint32_t> handleId) const;

    // Room given back, a list for each size in steps of kKeptStep bytes, the link in its first bytes.
    static constexpr size_t kKeptStep = 16;
    static constexpr size_t kKeptSizes = 64;
    static constexpr size_t kMostKeptBytes = size_t{8} << 20;
    std::array<void*, kKeptSizes> kept_{};
    size_t keptBytes_ = 0;

    // Under the address sanitizer, what is taken and not given back: a board that goes while its component still
    // holds memory, as at a restart in place, takes that memory with it.
    std::unordered_set<void*> taken_;

    std::deque<ZOK_MEM_HANDLE_S> handles_;
    uint64_t untilFailure_ = 0;
    std::optional<uint32_t> failingHandle_;
};

}  // namespace zok
