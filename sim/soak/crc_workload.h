// CRC errors on the TE link that the RSVP LSPs come in by, played at random: the operator gives the link a
// threshold, changes it or takes it away, the interface manager reports errors on it and their end, the operator
// turns the global BFD switch off for a while, and the BFD agent's table of CRC sessions fills up, told of or not,
// and has room again. Together they give the transit LSPs that check CRC errors their sessions, and take them
// away. The draws come from a random stream of their own, so that a seed keeps the course of the other draws.
// Like the other workloads it only sends.
//
// The switch is also turned off and on again, on a stream of its own, just after the master has learnt of a new
// standby and before it backs anything up to it: both boards take the operator's change, the master runs its
// job then, and the standby, once promoted, is not to run it again.
#pragma once

#include <ostream>

#include "sim/router/router.h"

namespace sim {

class CrcWorkload {
public:
    CrcWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x0C4C0E440C4C0E44), newBackups_(seed ^ 0x0B5EB0FF0B5EB0FF), trace_(trace) {}

    // Beside an action of the run: now and then one of the changes above.
    void Act();
    // Just after the master has been told of a new standby: now and then the switch off and on again.
    void AtNewBackup();
    // Once the faults stop: the global BFD switch is on again and the agent has room for CRC sessions.
    void Heal();

private:
    void ChangeThreshold();
    void ReportErrors();
    void SwitchBfd(bool on);
    void FillOrEmptyAgent();
    void Note(const char* what) const;

    Router& router_;
    Random random_;
    Random newBackups_;
    std::ostream* trace_;
    bool bfdOff_ = false;
};

// TEM's subscription to the LSPs' CRC information: in most runs TEM subscribes once the peers have started, and
// now and then subscribes again. Its draws come from a random stream of their own.
class CrcSubscriptionWorkload {
public:
    CrcSubscriptionWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0x5AB5C4C05AB5C4C0), trace_(trace) {}

    void Start();
    void Act();

private:
    Router& router_;
    Random random_;
    std::ostream* trace_;
};

}  // namespace sim
