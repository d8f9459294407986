// What RSVP-TE moves, played at random: an LSP that it connects again under the same key over another interface and
// next hop, whose old out-segment it then releases, as it does when the path of an LSP changes. The draws come from
// a random stream of their own, so that a seed keeps the course of the other draws. Like the other workloads it only
// sends, and does nothing when it finds no fit LSP.
#pragma once

#include <ostream>

#include "sim/router/router.h"
#include "sim/soak/workload.h"

namespace sim {

class PathMoveWorkload {
public:
    PathMoveWorkload(Router& router, const Workload& workload, uint64_t seed, std::ostream* trace)
        : router_(router), workload_(workload), random_(seed ^ 0x3A7E3A7E3A7E3A7E), trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void MoveLsp();

    Router& router_;
    const Workload& workload_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
