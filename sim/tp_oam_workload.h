// What GTPOAM does of its own accord, played at random: the OAM state of a tunnel that starts here or of an egress
// OAM that it watches goes up or down or is lost, and now and then it asks TNQ for its producers again. The draws
// come from a random stream of their own, so that a seed keeps the course of the other draws. Like the other
// workloads it only sends.
#pragma once

#include <ostream>

#include "sim/router.h"

namespace sim {

class TpOamWorkload {
public:
    TpOamWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x7B0A3C5D9E1F2468), trace_(trace) {}

    // Beside an action of the run: now and then a watched object's state changes, or GTPOAM collects.
    void Act();

private:
    void ChangeState();

    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
