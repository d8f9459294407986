// The branches of P2MP LSPs as an OAM agent watches them, played at random: now and then SLA subscribes to the
// branches of a P2MP LSP that RSVP has connected, or cancels such a subscription, and RSVP gives a branch another
// MTU. The draws come from a random stream of their own, so that a seed keeps the course of the other draws. Like
// the other workloads it only sends, and does nothing when it finds no fit LSP.
#pragma once

#include <ostream>

#include "sim/router/router.h"

namespace sim {

class BranchSubscriptionWorkload {
public:
    BranchSubscriptionWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x7B2A4C9D1E3F5A6B), trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void Subscribe();
    void Unsubscribe();
    void ChangeMtu();

    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
