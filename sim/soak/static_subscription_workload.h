// The OAM agents' subscriptions to static LSPs, played at random: now and then SLA, or GFD once it has joined,
// subscribes to the LSP in the primary slot of a tunnel that names a static LSP there, by the tunnel's FtId, or
// cancels such a subscription. The draws come from a random stream of their own, so that a seed keeps the course of
// the other draws. Like the other workloads it only sends, and does nothing when it finds no fit tunnel.
#pragma once

#include <ostream>

#include "sim/router/router.h"

namespace sim {

class StaticSubscriptionWorkload {
public:
    StaticSubscriptionWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x5B5C51B5C51B5C5), trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void Subscribe();
    void Unsubscribe();
    OamClient& PickAgent();

    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
