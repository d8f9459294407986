#include "sim/peers/peer.h"

#include <stdexcept>

namespace sim {

Payload Compose(const std::function<void(TlvWriter&)>& write, size_t room) {
    Payload data(room);
    TlvWriter out(data);
    write(out);
    if (out.Overflowed()) throw std::length_error("a simulated peer's message is too long");
    // A copy of the exact size, so that the sanitizers see any read past its end.
    return Payload(data.begin(), data.begin() + out.Length());
}

Peer::Peer(Bus& bus, Id pid, std::string name, Interface interface, bool shared)
    : Endpoint(bus, pid, std::move(name), shared ? std::optional(interface) : std::nullopt), interface(interface) {}

void Peer::After(Duration delay, std::function<void()> action) {
    timers_.emplace(bus.clock.NowMs() + delay.count(), std::move(action));
}

std::optional<uint64_t> Peer::NextDeadline() {
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first;
}

void Peer::FireTimer() { timers_.extract(timers_.begin()).mapped()(); }

}  // namespace sim
