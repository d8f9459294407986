// What the message manager costs for each entry, with few and with many outstanding. An iteration works
// on a thousand entries of a channel that holds the stated number. Keys are either ascending, as indexes
// fresh from a pool are, or scattered over the whole channel, which also measures the processor's caches.
#include <chrono>
#include <new>

#include <benchmark/benchmark.h>

#include "host/board.h"
#include "sim/router/clock.h"
#include "zok/qwixt.h"

namespace {

constexpr uint32_t kRound = 1'000;
constexpr uint32_t kRequest = 1;

// One to one, and without the pattern that a plain multiplication leaves.
uint32_t Scatter(uint32_t i) {
    for (uint32_t factor : {0x7FEB352Du, 0x846CA68Bu}) i = (i ^ i >> 16) * factor;
    return i ^ i >> 16;
}

// Every entry is a request that is resent until verified, and replaces an equal one.
class Rig : private zok::Transport {
public:
    explicit Rig(const benchmark::State& state) : outstanding(state.range(0)), scattered_(state.range(1) != 0) {
        ZOK_HandleInitialize_Ex(1, 1, 0, 0, memory_);
        lib_ = QWIXT_CreateLibEx({.stAppHandle = memory_, .uiSendId = 1}, nullptr, nullptr);
        channel_ = QWIXT_CreateInstance(lib_, {.peerId = 2,
                                               .resend = {.type = QWIXT_NO_TIMER},
                                               .bufferSize = 64,
                                               .callbacks = Callbacks(),
                                               .spaceCount = 1});
        QWIXT_SetPeerStatus(channel_, QWIXT_PEER_AVAILABLE);
        for (uint32_t i = 0; i < outstanding; ++i) Queue(i);
        Transmit();
    }

    ~Rig() { QWIXT_DestroyLib(lib_); }

    void Queue(uint32_t i) { QWIXT_Send(channel_, kRequest, Entry(i), QWIXT_NORMAL); }
    void Verify(uint32_t i) { QWIXT_VerifyMsg(channel_, kRequest, Entry(i)); }

    void Transmit() {
        while (QWIXT_GetInstanceInfo(channel_).queuedEntries != 0) ZOK_JOB_Scheduler(QWIXT_GetJobHandle(lib_));
    }

    bool IsFull() const { return QWIXT_GetInstanceInfo(channel_).awaitedEntries == outstanding; }

    const uint32_t outstanding;

private:
    void* Entry(uint32_t i) {
        return new (QWIXT_AllocSendEntry(channel_, sizeof(uint32_t))) uint32_t(scattered_ ? Scatter(i) : i);
    }

    bool Send(uint32_t, uint32_t, uint16_t, Bytes) override { return true; }

    static QWIXT_CALLBACKS_S Callbacks() {
        return {
            .compare =
                [](QWIXT_INSTANCE, const void* a, const void* b) {
                    const uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
                    return (x > y) - (x < y);
                },
            .merge = [](auto...) { return QWIXT_MERGE; },
            .packMsg =
                [](QWIXT_INSTANCE, uint32_t, void*, uint32_t, uint8_t*, uint16_t room, uint16_t* length, void*) {
                    *length = room;
                    return QWIXT_OK;
                },
            .needResend = [](auto...) { return QWIXT_OK; },
            .seqType = [](auto...) { return QWIXT_OK; },
        };
    }

    const bool scattered_;
    sim::Clock clock_;
    zok::Board board_{1, clock_, *this};
    zok::Board::Scope scope_{board_};
    ZOK_MEM_HANDLE memory_ = nullptr;
    QWIXT_LIB lib_ = nullptr;
    QWIXT_INSTANCE channel_ = nullptr;
};

enum class Step { Queue, Merge, Verify };

// The channel is a sliding window: each round queues new requests, replaces them, and verifies the oldest.
void MessageManager(benchmark::State& state, Step measured) {
    Rig rig(state);
    uint32_t oldest = 0;
    auto run = [&](Step step, void (Rig::*operation)(uint32_t), uint32_t first) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = first; i < first + kRound; ++i) (rig.*operation)(i);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        if (step == measured) state.SetIterationTime(taken.count() / kRound);
    };
    for (auto _ : state) {
        run(Step::Queue, &Rig::Queue, oldest + rig.outstanding);
        run(Step::Merge, &Rig::Queue, oldest + rig.outstanding);
        rig.Transmit();
        run(Step::Verify, &Rig::Verify, oldest);
        oldest += kRound;
    }
    if (!rig.IsFull()) state.SkipWithError("entries were lost or left behind");
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"outstanding", "scattered"})->ArgsProduct({{1'000, 100'000}, {0, 1}});
    benchmark->UseManualTime()->Iterations(500);
}

BENCHMARK_CAPTURE(MessageManager, queue, Step::Queue)->Apply(Sizes);
BENCHMARK_CAPTURE(MessageManager, merge, Step::Merge)->Apply(Sizes);
BENCHMARK_CAPTURE(MessageManager, verify, Step::Verify)->Apply(Sizes);

}  // namespace
