// What the resource manager and the tunnel agent have in common: they repeat their own requests until these
// are answered, and keep a list of what the component sent them amiss.
#pragma once

#include <utility>

#include "sim/peers/peer.h"

namespace sim {

class Server : public Peer {
public:
    using Peer::Peer;

    static constexpr Duration kRetryTime = 5s;

    // Every message that broke the protocol, since this was last asked.
    std::vector<std::string> TakeFaults() { return std::exchange(faults_, {}); }

protected:
    uint32_t NewNumber() { return ++lastNumber_; }

    void Ask(uint32_t number, Payload request) {
        open_.insert(number);
        Repeat(number, std::move(request));
    }

    // False for a request that is not open, as when its answer comes twice.
    bool Answered(uint32_t number) { return open_.erase(number) != 0; }
    void Abandon(uint32_t number) { open_.erase(number); }
    bool IsAsking() const { return !open_.empty(); }
    void StopAsking() { open_.clear(); }

    void Fault(const Envelope& message, const std::string& what) {
        faults_.push_back(name + " got a message of type " + std::to_string(message.Type()) + ": " + what);
    }

private:
    void Repeat(uint32_t number, Payload request) {
        if (!open_.contains(number)) return;
        Send(request);
        After(kRetryTime, [=, this] { Repeat(number, request); });
    }

    uint32_t lastNumber_ = 0;
    std::set<uint32_t> open_;
    std::vector<std::string> faults_;
};

// Follows the numbers of a stream of messages that are not answered.
struct NumberedStream {
    enum Arrival { InOrder, Repeated, AfterGap };

    Arrival Take(uint32_t number) {
        if (number + 1 == expected) return Repeated;
        return number == std::exchange(expected, number + 1) ? InOrder : AfterGap;
    }

    uint32_t expected = 1;
};

}  // namespace sim
