// A control board: a platform of its own with one instance of the component, which it reaches only
// through the entry points.
#pragma once

#include <map>

#include "host/reports.h"
#include "sim/router/bus.h"

namespace sim {

class ControlBoard : public Endpoint, private zok::Transport {
public:
    // Real time spent inside the component's entry points.
    // In wall time, and the longest call also in the time that its thread was on a processor: on a loaded
    // machine the two part.
    struct Usage {
        std::chrono::nanoseconds total{};
        std::chrono::nanoseconds totalOnCpu{};
        std::chrono::nanoseconds longestCall{};
        std::chrono::nanoseconds longestCallOnCpu{};
        // Of the calls that handle an order of the HA agent, the longest on a processor, by the order's type.
        std::map<uint8_t, std::chrono::nanoseconds> longestOrderOnCpu;
        // What the thread met inside one call: where its wall time goes that its CPU time does not show.
        struct Call {
            std::chrono::nanoseconds wall{};
            std::chrono::nanoseconds onCpu{};
            long minorFaults = 0;
            long majorFaults = 0;
            long involuntarySwitches = 0;
        };
        // The longest call on the wall, and the calls that passed kSlowCall on the wall, counted and summed.
        Call slowest;
        size_t slowCalls = 0;
        Call slowCallsTogether;
    };
    // A call that the wall clock gives longer than this is counted with what its thread met.
    static constexpr std::chrono::milliseconds kSlowCall{5};

    ControlBoard(Bus& bus, Id componentId, std::string name);
    ~ControlBoard() override;

    // Runs the construction stages until one fails, and gives that stage's result.
    int32_t Construct();
    void Destruct();
    bool IsConstructed() const { return constructed_; }
    // Counts the board's power-ons: a crash and a soft reset each begin a new life, which keeps nothing of the
    // component's memory.
    uint32_t Lives() const { return lives_; }

    // The board dies without a last word and comes back empty, to be constructed again.
    void Crash();
    // The component alone restarts, without a tear-down, to be constructed again.
    void SoftReset();

    // Hands the component a message at once, past the bus, and gives its result.
    int32_t Deliver(const Envelope& message);
    // Has the component read the pipe, as the host does once a packet waits in it.
    void PipeData(uint32_t pipeId);

    // Every assertion report, and all memory left behind by a destruction, since this was last asked.
    std::vector<std::string> TakeFaults();

    zok::Board& Platform() { return *platform_; }
    zok::Reports& Reports() { return platform_->Service<zok::Reports>(); }

    Usage usage;
    // Gives the new platform what a real board would keep on its disk.
    std::function<void(zok::Board&)> afterCrash;
    // Sees each debug print of the component as the call that printed it returns. While it is set the board
    // keeps none of them, so that none is lost with a crash or to the reports' cap.
    std::function<void(const zok::DebugPrint&)> onDebugPrint;

    // The configuration framework's messages whose handling failed: the component's message entry logs each at the
    // error level as a message that it failed to process, and gives the failure as its result.
    struct FailedConfiguration {
        uint64_t atMs;
        int32_t result;
        Payload message;
    };
    std::vector<FailedConfiguration> failedConfigurations;

    bool IsBoard() const override { return true; }

private:
    void Receive(const Envelope& message) override;
    std::optional<uint64_t> NextDeadline() override;
    void FireTimer() override;
    bool Send(Id from, Id to, uint16_t key, Bytes data) override;

    template <class Entry>
    int32_t Enter(Entry entry);
    void PowerOn();
    // Powers on again with what the board keeps: its disk and what it is.
    void PowerOnKeepingDisk();
    // Takes between calls what the next call would otherwise take from the heap.
    void KeepAhead();

    std::unique_ptr<zok::Board> platform_;
    std::chrono::nanoseconds lastCallOnCpu_{};
    std::vector<std::string> faults_;
    bool constructed_ = false;
    bool mute_ = false;
    uint32_t lives_ = 0;
};

}  // namespace sim
