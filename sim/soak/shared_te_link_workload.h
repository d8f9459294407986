// The operator's TE links on the interfaces of the tunnels of an outer layer, played at random: now and then the
// operator makes such an interface a TE link, with a CRC-error threshold or without, changes the threshold or
// deletes the link, whether or not the tunnel is there to hold the link as well. The draws come from a random
// stream of their own, so that a seed keeps the course of the other draws. Like the other workloads it only sends.
#pragma once

#include <ostream>
#include <string>

#include "sim/router/router.h"

namespace sim {

class SharedTeLinkWorkload {
public:
    SharedTeLinkWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x5EA7ED7E115EA7ED), trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void Note(const std::string& what) const;

    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
