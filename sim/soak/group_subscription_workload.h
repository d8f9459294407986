// The OAM agents' subscriptions to the tunnels of associated groups, played at random: now and then SLA, or GFD once
// it has joined, subscribes to the LSP in the primary slot of a tunnel that TEM names in a membership, by the
// tunnel's FtId, which names the LSP of the member that carries the group, or cancels such a subscription. The draws
// come from a random stream of their own, so that a seed keeps the course of the other draws. Like the other
// workloads it only sends, and does nothing when it finds no fit tunnel.
#pragma once

#include <ostream>

#include "sim/router/router.h"

namespace sim {

class GroupSubscriptionWorkload {
public:
    GroupSubscriptionWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x6A0B5C1E6A0B5C1E), trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void Subscribe();
    void Unsubscribe();
    OamClient& PickAgent();
    std::set<uint32_t> GroupedFtIds() const;

    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
