// The operator's configuration records that no client's work brings, played at random. The SR-TP egress remote
// labels: a label is configured for one of a few remote tunnels, IPv4 and IPv6, moved to another, configured
// again unchanged or deleted, and now and then one never configured is deleted. Mostly a remote tunnel is given
// one label at a time: the operator deletes the label that holds it before it names another. Now and then the
// operator names labels 0 and all ones, which name no label, gives a remote tunnel a second label or deletes a
// label through the record of another remote tunnel, which the component refuses. And the global values: the TE
// site's loopback auto-clear time and FRR switch delay, period verification, the system verification of TEM, RSVP
// and the partner and the health switches, each set, changed and now and then deleted, and the rates of self-ping
// sessions, set and changed. The draws come from a random stream of their own, so that a seed keeps the course of
// the other draws; those of the refused remote labels from another, so that the records' other draws keep theirs.
// Like the other workloads it only sends.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "sim/router/router.h"

namespace sim {

class ConfigRecordWorkload {
public:
    ConfigRecordWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router), random_(seed ^ 0xC0F16EC0C0F16EC0), refused_(seed ^ 0x5EF05EDC5EF05EDC), trace_(trace) {}

    // Beside an action of the run: now and then the operator changes one of the records.
    void Act();
    void DeleteAll();

private:
    void ChangeRemoteLabel();
    void DeleteRemoteLabel();
    void ChangeTeSite();
    void ChangePeriodVerify();
    void ChangeSysVerify();
    void ChangeHealth();
    void ChangeCar();
    template <WireLayout T>
    QOB_OP_E DrawOpCode(const std::vector<T>& stored, uint32_t percentDeleted);
    static cfgi::SrTpRemoteLabelRecord DrawRemoteTunnel(Random& random);
    void Note(const std::string& what, const cfgi::SrTpRemoteLabelRecord& record) const;

    Router& router_;
    Random random_;
    Random refused_;
    std::ostream* trace_;
};

}  // namespace sim
