// The MTUs that the operator gives, played at random: an MPLS MTU on the interfaces of the tunnels of an outer layer,
// which the component takes when it makes such an interface a TE link or the operator sets it, and an MTU of its own
// for a static CR-LSP that leaves by an interface, given by a set or by a delete and an add. Each kind draws from a
// random stream of its own, so that a seed keeps the course of the other draws. Like the other workloads it only
// sends, and does nothing when it finds no fit object.
#pragma once

#include <ostream>
#include <string>

#include "sim/router/router.h"

namespace sim {

class MtuWorkload {
public:
    MtuWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), mplsMtus_(seed ^ 0x3707E3707E3707E), crLspMtus_(seed ^ 0xC41577C41577C4), trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void ChangeMplsMtu();
    void GiveCrLspMtu();
    void Note(const std::string& what) const;

    Router& router_;
    Random mplsMtus_;
    Random crLspMtus_;
    std::ostream* trace_;
};

}  // namespace sim
