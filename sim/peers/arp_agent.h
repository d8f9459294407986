// An ARP agent. It acknowledges the component's register, takes the full push that follows as its whole
// table, and then follows the single next hops added and deleted. After a restart its table is empty until
// the component has registered and pushed again. It checks the push's batch numbers, the end's too, tells the
// component of a gap, as a real one does, and then has itself registered again for a push that is whole.
#pragma once

#include <set>

#include "sim/peers/peer.h"
#include "tnq/mpls.h"
#include "tnq/wire/arpi.h"

namespace sim {

inline constexpr Id kArpAgentPid = 0xA00;  // and further agents count up from here

class ArpAgent : public Peer {
public:
    using NextHop = std::pair<uint32_t, Ipv4Addr>;  // out-interface and address

    ArpAgent(Bus& bus, Id pid) : Peer(bus, pid, "arp-agent", Interface::Arpi) {}

    bool Holds(uint32_t outIfIndex, Ipv4Addr nextHop) const { return table_.contains({outIfIndex, nextHop}); }
    const std::set<NextHop>& Table() const { return table_; }
    bool IsPushing() const { return pushing_; }
    bool IsRegistered() const { return registered_; }

    // Forgets its table and its registration.
    void Restart();
    // How it has the component register it again, after a gap in a push.
    std::function<void()> askToRegister;

    void Receive(const Envelope& message) override;

    // What it has seen.
    size_t registers = 0;
    size_t pushes = 0;  // full pushes brought to their end
    size_t pushMessages = 0;
    size_t realPushes = 0;  // next-hop TLVs pushed as they changed
    size_t duplicates = 0;  // next hops that the data of one full push named twice
    size_t gaps = 0;        // in the batch numbers of a push, which it reported
    size_t malformed = 0;

private:
    static constexpr Duration kRegisterAgainAfter = std::chrono::milliseconds(100);

    void Acknowledge(const Envelope& message);
    void ReportGap();
    std::optional<NextHop> Read(const Tlv& tlv);

    bool registered_ = false;
    bool pushing_ = false;
    uint32_t expectedBatch_ = 0;
    std::set<NextHop> table_;
    std::set<NextHop> pushed_;
    // Of those, the ones that the push data named. A single add may come while the push runs, and the push may
    // name its next hop again when it gets there: the agent takes the add twice.
    std::set<NextHop> namedByPush_;
};

}  // namespace sim
