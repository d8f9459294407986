// What GTPOAM does of its own accord, played at random: the OAM state of a tunnel that starts here or of an egress
// OAM that it watches goes up or down or is lost, a tunnel's link alarm from a far node is raised, changed or
// cleared, and now and then it asks TNQ for its producers again. The draws
// come from a random stream of their own, so that a seed keeps the course of the other draws. Like the other
// workloads it only sends.
#pragma once

#include <ostream>

#include "sim/router/router.h"

namespace sim {

class TpOamWorkload {
public:
    TpOamWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x7B0A3C5D9E1F2468), alarms_(seed ^ 0x3E5A11A7F00DCAFE), trace_(trace) {}

    // Beside an action of the run: now and then a watched object's state changes, or GTPOAM collects; and now and
    // then a tunnel's link alarm is raised or cleared.
    void Act();

private:
    void ChangeState();
    void ChangeTunnelAlarm();

    Router& router_;
    Random random_;
    Random alarms_;  // the link alarms' draws, of their own so that the others keep their course
    std::ostream* trace_;
};

}  // namespace sim
