#include "bench/floor.h"

#include <array>
#include <chrono>
#include <cstring>
#include <ctime>

#include <benchmark/benchmark.h>

#include "host/board.h"
#include "sim/router/clock.h"
#include "tnq/lsp.h"
#include "tnq/requests.h"
#include "tnq/state/lsp_store.h"
#include "tnq/state/memory.h"
#include "zok/memory.h"

namespace bench {
namespace {

using Seconds = std::chrono::duration<double>;

// The floor runs on one thread and never waits, so its time on the CPU is its cost, and a shared machine
// that takes the CPU away meanwhile does not add to it.
Seconds OnCpu() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The first label that the simulated label agent grants.
constexpr uint32_t kFirstLabel = 1024;
// As large as the buffers of the component's channels.
constexpr size_t kMessageBytes = 5000;

// The trees of the component's LSP store that a transit LSP is linked into.
struct Store {
    LspsByKey byKey;
    LspsByXcIndex byXcIndex;
    InSegsByIndex inSegsByIndex;
    InSegsByNonNullLabel inSegsByNonNullLabel;
    InSegsByLabel inSegsByLabel;
    OutSegsByIndex outSegsByIndex;
    OutSegsByLabel outSegsByLabel;
    LspsByIngress byIngress;
    LspsByEgress byEgress;
};

// Its bytes go out in messages and come in from them; a copy lands at the next free place of a buffer.
class Messages {
public:
    void CopyOut(const void* from, size_t size) {
        if (used_ + size > buffer_.size()) used_ = 0;
        std::memcpy(buffer_.data() + used_, from, size);
        used_ += size;
    }

    // A decoder's copy of a request.
    void CopyIn(std::span<std::byte> to) {
        if (used_ + to.size() > buffer_.size()) used_ = 0;
        std::memcpy(to.data(), buffer_.data() + used_, to.size());
        used_ += to.size();
    }

private:
    std::array<std::byte, kMessageBytes> buffer_{};
    size_t used_ = 0;
};

class FloorBoard : private zok::Transport {
public:
    explicit FloorBoard(uint32_t id) : board_(id, clock_, *this) {
        const zok::Board::Scope scope(board_);
        for (MemClass memClass : {MemClass::LspAndTunnel, MemClass::InSegment, MemClass::OutSegment}) {
            ZOK_HandleInitialize_Ex(0, TNQ_MemHandleId(memClass), 0, 0, handles_[Slot(memClass)]);
        }
    }

    ~FloorBoard() {
        const zok::Board::Scope scope(board_);
        while (TNQ_LSP_CB_S* lsp = store_.byKey.PopFirst()) {
            store_.byIngress.Erase(*lsp);
            store_.byEgress.Erase(*lsp);
            store_.byXcIndex.Erase(*lsp);
            while (TNQ_IN_SEGMENT_CB_S* inSeg = lsp->inSegs.PopFirst()) Free(*inSeg);
            while (TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.PopFirst()) Free(*outSeg);
            ZOK_Delete(lsp);
        }
        for (ZOK_MEM_HANDLE& handle : handles_) ZOK_HandleFinalize(handle);
    }

    // An LSP whose request has been copied in.
    const TNQ_LSP_CB_S& Build(const TNQ_LSP_KEY_S& key, const TNQ_IN_SEG_KEY_S& inKey, const TNQ_OUT_SEG_KEY_S& outKey,
                              uint32_t index) {
        const zok::Board::Scope scope(board_);
        auto* lsp = ZOK_New<TNQ_LSP_CB_S>(handles_[Slot(MemClass::LspAndTunnel)]);
        auto* inSeg = ZOK_New<TNQ_IN_SEGMENT_CB_S>(handles_[Slot(MemClass::InSegment)]);
        auto* outSeg = ZOK_New<TNQ_OUT_SEGMENT_CB_S>(handles_[Slot(MemClass::OutSegment)]);
        lsp->key = key;
        lsp->LspXcIndex = index;
        if (store_.byKey.Insert(*lsp)) {
            (void)store_.byIngress.Insert(*lsp);
            (void)store_.byEgress.Insert(*lsp);
        }
        (void)store_.byXcIndex.Insert(*lsp);

        inSeg->lsp = lsp;
        inSeg->key = inKey;
        inSeg->InSegIndex = index;
        (void)lsp->inSegs.Insert(*inSeg);
        (void)store_.inSegsByIndex.Insert(*inSeg);
        (void)store_.inSegsByNonNullLabel.Insert(*inSeg);
        (void)store_.inSegsByLabel.Insert(*inSeg);

        outSeg->lsp = lsp;
        outSeg->key = outKey;
        outSeg->OutSegIndex = index;
        (void)lsp->outSegs.Insert(*outSeg);
        (void)store_.outSegsByIndex.Insert(*outSeg);
        (void)store_.outSegsByLabel.Insert(*outSeg);
        return *lsp;
    }

    // Each of the LSP's blocks once into a message.
    void CopyOut(const TNQ_LSP_CB_S& lsp, Messages& messages) const {
        messages.CopyOut(&lsp, sizeof(lsp));
        for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) messages.CopyOut(&inSeg, sizeof(inSeg));
        for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) messages.CopyOut(&outSeg, sizeof(outSeg));
    }

    const LspsByKey& Lsps() const { return store_.byKey; }

private:
    static size_t Slot(MemClass memClass) {
        switch (memClass) {
            case MemClass::LspAndTunnel: return 0;
            case MemClass::InSegment: return 1;
            default: return 2;
        }
    }

    void Free(TNQ_IN_SEGMENT_CB_S& inSeg) {
        store_.inSegsByIndex.Erase(inSeg);
        store_.inSegsByNonNullLabel.Erase(inSeg);
        store_.inSegsByLabel.Erase(inSeg);
        ZOK_Delete(&inSeg);
    }

    void Free(TNQ_OUT_SEGMENT_CB_S& outSeg) {
        store_.outSegsByIndex.Erase(outSeg);
        store_.outSegsByLabel.Erase(outSeg);
        ZOK_Delete(&outSeg);
    }

    bool Send(uint32_t, uint32_t, uint16_t, Bytes) override { return true; }

    sim::Clock clock_;
    zok::Board board_;
    std::array<ZOK_MEM_HANDLE, 3> handles_{};
    Store store_;
};

// A request as its decoder leaves it, copied in whole.
void CopyRequestIn(Messages& messages) {
    alignas(TNQ_COMMON_LSP_MSG_S) std::array<std::byte, sizeof(TNQ_COMMON_LSP_MSG_S)> request;
    messages.CopyIn(request);
    benchmark::DoNotOptimize(request);
}

}  // namespace

FloorTimes MeasureFloor(std::span<const sim::Lsp> lsps) {
    FloorTimes times;
    Messages messages;
    FloorBoard master(1), standby(2);

    Seconds start = OnCpu();
    for (uint32_t i = 0; i < lsps.size(); ++i) {
        const sim::Lsp& given = lsps[i];
        const uint32_t index = i + 1;
        CopyRequestIn(messages);
        const TNQ_LSP_CB_S& lsp = master.Build(given.key, {kFirstLabel + index, given.inIfIndex, given.prevHop},
                                               {given.outLabel, given.outIfIndex, given.nextHop}, index);
        master.CopyOut(lsp, messages);
    }
    times.setup = (OnCpu() - start).count();

    start = OnCpu();
    for (const TNQ_LSP_CB_S& lsp : master.Lsps()) {
        master.CopyOut(lsp, messages);
        CopyRequestIn(messages);
        (void)standby.Build(lsp.key, lsp.inSegs.First()->key, lsp.outSegs.First()->key, lsp.LspXcIndex);
    }
    times.backup = (OnCpu() - start).count();
    return times;
}

}  // namespace bench
