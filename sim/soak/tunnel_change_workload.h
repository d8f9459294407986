// What TEM changes of the tunnels that it has, played at random: the OAM service type of a tunnel with TP OAM.
// Each kind draws from a random stream of its own, so that a seed keeps the course of the other draws, and the
// others' course when one kind is left out. Like the other workloads it only sends, and does nothing when it finds
// no fit tunnel.
#pragma once

#include <ostream>
#include <string>

#include "sim/router/router.h"

namespace sim {

class TunnelChangeWorkload {
public:
    TunnelChangeWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), oam_(seed ^ 0x0A3517E0A3517E0), trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void ChangeOamServiceType();
    void Note(const std::string& what) const;

    Router& router_;
    Random oam_;
    std::ostream* trace_;
};

}  // namespace sim
