// A route manager, RM4 or RM6. It grants service unless told to refuse, answers the subscription of a
// destination with the route that it knows for it, and pushes an update whenever that route changes. It
// answers nothing until it has granted service again after a restart. RM4 forgets every subscription when it
// restarts, and a grant, too, ends every subscription made before it. The component subscribes a SID at RM6 again
// with a grant only when RM6 never answered it, so RM6 keeps its subscriptions through both and with a grant tells
// each route again.
#pragma once

#include <array>
#include <map>
#include <set>

#include "sim/peers/peer.h"
#include "tnq/wire/rmi.h"

namespace sim {

// Bits 16 to 23 of a route manager's id say which one it is.
inline constexpr Id kRm4Pid = 0x00710001;
inline constexpr Id kRm6Pid = 0x00230001;

class RouteManager : public Peer {
public:
    using Address = std::array<uint8_t, 16>;  // an IPv4 address fills the first four bytes

    struct Route {
        uint32_t cost = 0;
        uint32_t outIfIndex = 0;  // of a direct route, 0 for none
        uint32_t iid = 0;         // RM6
        uint32_t iidg = 0;
    };

    RouteManager(Bus& bus, RMI_ADDR_FAMILY_E family)
        : Peer(bus, family == RMI_AF_IPV4 ? kRm4Pid : kRm6Pid, family == RMI_AF_IPV4 ? "rm4" : "rm6", Interface::Rmi),
          family_(family) {}

    static Address V4(uint32_t address);

    // Sets what it knows of a destination. A subscribed one is told of the change in an update.
    void SetRoute(const Address& destination, Route route);
    void SetRoute(uint32_t destination, Route route) { SetRoute(V4(destination), route); }

    bool Holds(const Address& destination) const { return subscribed_.contains(destination); }
    bool Holds(uint32_t destination) const { return Holds(V4(destination)); }
    size_t Count() const { return subscribed_.size(); }
    // Whether it has granted service and knows a route to the destination.
    bool Serves(uint32_t destination) const { return granted_ && routes_.contains(V4(destination)); }
    uint32_t CostOf(uint32_t destination) const {
        const auto known = routes_.find(V4(destination));
        return known == routes_.end() ? 0 : known->second.cost;
    }
    uint32_t OutIfIndexOf(uint32_t destination) const {
        const auto known = routes_.find(V4(destination));
        return known == routes_.end() ? 0 : known->second.outIfIndex;
    }
    std::set<Address> Subscriptions() const { return subscribed_; }

    // Forgets its grant, and RM4 its subscriptions.
    void Restart();

    void Receive(const Envelope& message) override;

    // Habits: refuses this many applications for service, with result 5.
    size_t refusals = 0;

    // What it has seen.
    size_t applications = 0;
    size_t grants = 0;
    size_t subscribes = 0;
    size_t unsubscribes = 0;
    size_t updates = 0;  // of which each is sent until answered
    size_t updateAnswers = 0;
    size_t unanswered = 0;  // messages that came before service was granted
    size_t malformed = 0;

private:
    Payload Message(RMI_MSG_TYPE_E type, uint32_t number, uint16_t result,
                    const std::function<void(TlvWriter&)>& tlvs) const;
    void AddRoute(const Address& destination, TlvWriter& out) const;
    void AddResult(const Address& destination, TlvWriter& out) const;
    void Update(const Address& destination);
    void Repeat(uint32_t number, Payload message);

    RMI_ADDR_FAMILY_E family_;
    bool granted_ = false;
    std::map<Address, Route> routes_;
    std::set<Address> subscribed_;
    std::set<uint32_t> openUpdates_;
    std::map<Address, uint32_t> latestUpdate_;
    uint32_t nextUpdate_ = 0x1000;
};

}  // namespace sim
