// The operator's batch delete of every TE link, played at random: now and then all of them go in one
// configuration update, which the component carries out a slice at a time while the run goes on. The links come
// back as the other workloads enable them again. The draws come from a random stream of their own, so that a
// seed keeps the course of the other draws. Like the other workloads it only sends.
#pragma once

#include <ostream>

#include "sim/router/router.h"

namespace sim {

class TeLinkBatchWorkload {
public:
    TeLinkBatchWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x7E11BA7C47E11BA7), trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
