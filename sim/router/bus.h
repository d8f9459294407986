// The router's message bus and its event loop. Messages take no time and arrive in the order sent,
// unless a fault is laid on their link; even a delayed link keeps its order. Nothing runs until
// Settle() or Advance() is called, and the same calls always give the same run.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/circular_buffer.hpp>

#include "sim/router/clock.h"
#include "sim/router/random.h"
#include "tnq/wire.h"

namespace sim {

using Id = uint32_t;  // a PID or a component id
using Payload = std::vector<uint8_t>;

struct Envelope {
    Id from;
    Id to;
    Interface interface;
    Payload data;
    YAX_RECV_IID_E queue = YAX_IID_NORMAL;

    // Where most interfaces have their message type and their answer flag.
    uint8_t Type() const { return Load<ZOK_CTRL_HEADER_S>(data).ucMsgType; }
    bool IsAnswer() const { return Load<ZOK_CTRL_HEADER_S>(data).ucFlags & TNQ_MSG_FLAG_ANSWER; }
};

class Bus;

// A board or a peer. It is on the bus for as long as it lives.
class Endpoint {
public:
    // With `only`, it is one part of a process that has others under the same id, and takes what comes
    // over that interface; the part without `only` takes the rest.
    Endpoint(Bus& bus, Id id, std::string name, std::optional<Interface> only = std::nullopt);
    Endpoint(const Endpoint&) = delete;
    virtual ~Endpoint();

    virtual void Receive(const Envelope& message) = 0;
    // A board speaks for its component; every other endpoint is one of the component's peers.
    virtual bool IsBoard() const { return false; }

    // When its first timer falls due, and firing that timer.
    virtual std::optional<uint64_t> NextDeadline() = 0;
    virtual void FireTimer() = 0;

    Bus& bus;
    const Id id;
    const std::string name;

private:
    const std::optional<Interface> only_;
};

// Selects messages: `Link{.to = engine.id}`, `Link{.from = resm.id, .type = 2}`. What a board sends to
// itself, and decongestion notices, belong to no link.
struct Link {
    std::optional<Id> from;
    std::optional<Id> to;
    std::optional<Interface> interface;
    std::optional<uint8_t> type;

    bool Carries(const Envelope& message) const;
    bool operator==(const Link&) const = default;
};

// Chances in percent, for each message, over a stretch of the link's messages.
//
// A disturbance ends after so many messages, as a burst of noise does, instead of lasting until the calm: a
// link that carries a whole table again after every message it lost would otherwise, in a round long enough
// to lay many disturbances on it at once, never carry one to its end, and each start of one would cost more
// the larger the table.
struct FaultRates {
    uint32_t drop = 0;
    uint32_t duplicate = 0;
    uint32_t delay = 0;
    uint32_t congest = 0;
    Duration longest = 200ms;  // of a delay or a congestion
    size_t messages = 2000;    // of the link, after which it ends
};

class Bus : public zok::Transport {
public:
    Bus();

    // A board's send, which fails on a congested link.
    bool Send(Id from, Id to, uint16_t key, Bytes data) override;
    // A send that cannot fail. A message for nobody is lost.
    void Post(Envelope message);
    // A copy of a message in a buffer that a delivered message left, if there is one.
    Payload CopyOf(Bytes data);
    // The rooms of the buffers kept for copies.
    static constexpr size_t kSpareKinds = 3;

    // What is sent to `alias` from now on goes to `id`.
    void Route(Id alias, Id id) { routes_[alias] = id; }
    // The part of `id` that speaks `interface`, if it has parts.
    std::string NameOf(Id id, std::optional<Interface> interface = std::nullopt) const;
    bool IsBoard(Id id) const;

    // Delivers all that is under way and all that follows from it. The clock moves only as far as
    // delays and seeded congestion need. Throws std::runtime_error when the router does not come to rest.
    void Settle();
    // The same, and lets the time pass, firing timers in their order.
    void Advance(Duration time);
    // Delivers one message or fires one timer that is due; false when there is none.
    bool Step();

    // Held messages wait in the bus; their senders notice nothing.
    void Hold(const Link& link) { holds_.push_back(link); }
    void Resume(const Link& link);
    void Hold(const Endpoint& receiver) { Hold({.to = receiver.id}); }
    void Resume(const Endpoint& receiver) { Resume({.to = receiver.id}); }

    // Each acts on the next `count` messages sent on the link; a drop may first let `after` of them pass.
    void Drop(const Link& link, size_t count = 1, size_t after = 0) {
        faults_.push_back({link, Fault::Drop, count, {}, after});
    }
    void Duplicate(const Link& link, size_t count = 1) { faults_.push_back({link, Fault::Duplicate, count}); }
    void Delay(const Link& link, Duration by, size_t count = 1) { faults_.push_back({link, Fault::Delay, count, by}); }

    // The boards' sends to the receiver fail. Those that tried are told when it is over.
    void Congest(const Endpoint& receiver) { congested_[receiver.id]; }
    // The same once so many more of their sends have gone through.
    void CongestAfter(const Endpoint& receiver, size_t sends) { sendsBeforeCongestion_[receiver.id] = sends; }
    void Decongest(const Endpoint& receiver) { Decongest(receiver.id); }

    // The sender has died, and its delayed messages with it. They could otherwise arrive behind its successor's.
    void LoseDelayed(const Endpoint& sender);

    // Lays all four kinds of fault on a link at random, for a stretch of its messages.
    void Disturb(const Link& link, const FaultRates& rates, uint64_t seed);
    // Ends the seeded faults, and the explicit drops, duplications and delays that have not yet struck.
    void Calm();

    Clock clock;
    // How many messages have been posted: an order of what happens within one instant of the clock.
    uint64_t Posted() const { return posted_; }
    // Steps within one instant after which the router counts as never coming to rest.
    size_t stepLimit = 5'000'000;
    // Each sees every message as it is delivered.
    std::vector<std::function<void(const Envelope&)>> observers;

private:
    friend Endpoint;

    struct Fault {
        Link link;
        enum Kind { None, Drop, Duplicate, Delay } kind = None;
        size_t count = 0;
        Duration delay{};
        size_t passing = 0;  // messages it lets pass before it strikes
    };
    struct Disturbance {
        Link link;
        FaultRates rates;
        Random random;

        Duration DrawDuration() { return Duration(1 + random.Below(rates.longest.count())); }
    };
    struct DelayedLink {
        uint64_t lastDueMs = 0;
        size_t waiting = 0;
        size_t lost = 0;  // the first so many of them
    };

    Id Resolve(Id id) const;
    bool Refuses(const Envelope& message);
    void Decongest(Id receiver);
    Fault FaultFor(const Envelope& message);
    void Enqueue(Envelope message, Duration delay);
    void MakeRoomInReady();
    void KeepSpares();
    void Deliver(Envelope message);
    void RunInstant();
    std::optional<uint64_t> NextEventMs();

    std::map<Id, Endpoint*> endpoints_;
    std::map<std::pair<Id, Interface>, Endpoint*> parts_;  // those that take one interface of their id
    std::map<Id, Id> routes_;
    // In storage that grows between deliveries, not in a board's call: a queue that took its blocks from the heap
    // made a board's sends pay for what a peer had just freed there.
    boost::circular_buffer<Envelope> ready_;
    std::deque<Envelope> held_;
    std::multimap<uint64_t, std::function<void()>> later_;  // ends of delays and of seeded congestion
    std::map<std::pair<Id, Id>, DelayedLink> delayedLinks_;
    std::map<Id, std::set<Id>> congested_;  // receiver -> the senders that were refused
    std::map<Id, size_t> sendsBeforeCongestion_;
    uint64_t posted_ = 0;
    std::vector<Link> holds_;
    std::vector<Fault> faults_;
    std::vector<Disturbance> disturbances_;
    // The buffers of delivered messages, for the next ones, filled between deliveries, apart by their room.
    std::array<std::vector<Payload>, kSpareKinds> spares_;
};

// A line of a trace: time, sender, receiver, interface, type, length and a digest of the bytes. The interface
// and the type go by their names in the wire headers, or by their numbers where these give none.
std::string Describe(const Envelope& message, const Bus& bus);

}  // namespace sim
