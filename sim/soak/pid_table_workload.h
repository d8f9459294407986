// Where the configuration framework keeps the peers' PIDs, played at random: TEM, RESM, the tunnel agent, the route
// managers and the WOBEX peer are each kept in the table by VR or in the PID table, as drawn before they start. Now
// and then the framework sends a record by VR again, or moves one from the table by VR to the PID table, adding it
// there before it deletes it by VR. The draws come from a random stream of their own, so that a seed keeps the
// course of the other draws. Like the other workloads it only sends.
#pragma once

#include <ostream>
#include <utility>
#include <vector>

#include "sim/router/router.h"

namespace sim {

class PidTableWorkload {
public:
    PidTableWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x91D7AB1E91D7AB1E), trace_(trace) {}

    // Before the peers start: which of them are kept by VR.
    void Start();
    // Beside an action of the run.
    void Act();

private:
    std::vector<std::pair<cfgi::CompType, Id>> KeptByVr() const;
    void Note(const char* what, cfgi::CompType type) const;

    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
