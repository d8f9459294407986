// TEM's egress OAMs, played at random: the LSPs of a few tunnels that end at this router, IPv4 and IPv6, and the
// static CR-LSPs that the operator configures to end here, or some that it does not, are watched with a TP-OAM session,
// a subscription of its state, both or neither, over a backward tunnel of TEM's, one that TEM has yet to add, or none.
// TEM changes them, names them again unchanged, deletes them, now and then one that it never named, and forgets some
// when it crashes. The draws come from a random stream of their own, so that a seed keeps the course of the other
// draws. Like the other workloads it only sends.
#pragma once

#include <ostream>
#include <string>

#include "sim/router/router.h"

namespace sim {

class EgressOamWorkload {
public:
    EgressOamWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x0E6E550A0E6E550A), trace_(trace) {}

    // Beside an action of the run: now and then TEM names an egress OAM, anew or changed, or deletes one.
    void Act();
    // What TEM loses in a crash: the component ages what the smoothing after it leaves out.
    void ForgetSome();
    void DeleteAll();

private:
    void Update();
    void Delete();
    EgressOam DrawWatched();
    uint32_t DrawBackwardStId();
    void Note(const std::string& what, const EgressOam& egress) const;

    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
