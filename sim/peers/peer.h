// What all simulated peers are built on. A peer knows the component only by its messages, and keeps
// its own tables of what it has asked for and been told.
#pragma once

#include "sim/router/bus.h"
#include "sim/router/ids.h"

namespace sim {

// The bytes that `write` adds to a TlvWriter. Throws std::length_error when they do not fit one message.
Payload Compose(const std::function<void(TlvWriter&)>& write, size_t room = TNQ_MAX_MSG_LEN);

class Peer : public Endpoint {
public:
    // `shared`: its process has other parts under its PID, which take the other interfaces.
    Peer(Bus& bus, Id pid, std::string name, Interface interface, bool shared = false);

    // To the master, unless another receiver is named.
    void Send(Payload data, Id to = kTnqPid) { bus.Post({id, to, interface, std::move(data)}); }

    const Interface interface;
    // Whether it lists a copy of each message, or notification, that it takes, for a test to read. A long soak
    // turns that off: what it judges lies in the peers' own tables, and the copies would grow with every
    // message of the run.
    bool keepsLogs = true;

protected:
    void After(Duration delay, std::function<void()> action);
    void CancelTimers() { timers_.clear(); }

private:
    std::optional<uint64_t> NextDeadline() final;
    void FireTimer() final;

    std::multimap<uint64_t, std::function<void()>> timers_;
};

// A peer that only keeps what it receives, and sends what it is told to.
class Probe : public Peer {
public:
    using Peer::Peer;
    void Receive(const Envelope& message) override { received.push_back(message); }

    std::vector<Envelope> received;
};

}  // namespace sim
