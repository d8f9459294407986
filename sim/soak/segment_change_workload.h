// What TEM and the operator change of the segment-routed paths, played at random: TEM names an SR-TE tunnel's LSPs
// in its primary and hot-standby slots with a remote label that it changes now and then; the operator turns the SR-TP
// fast switch on or off; TEM adds SRv6 LSPs with SIDs of their own, and adds such an LSP again under its key with
// the same number of SIDs and the same first SID but others behind it. Each kind draws from a random stream of its
// own, so that a seed keeps the course of the other draws. Like the other workloads it only sends, and does nothing
// when it finds no fit object.
#pragma once

#include <ostream>
#include <string>

#include "sim/router/router.h"

namespace sim {

class SegmentChangeWorkload {
public:
    SegmentChangeWorkload(Router& router, uint64_t seed, std::ostream* trace)
        : router_(router),
          remoteLabels_(seed ^ 0x4E3073E1ABE15EED),
          fastSwitch_(seed ^ 0xFA575A1C4FA575A1),
          ownSids_(seed ^ 0x051D5051D5051D5),
          changedSids_(seed ^ 0xC4A46ED51D5C4A4),
          trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void ChangeRemoteLabel();
    void SwitchFast();
    void AddSrv6LspWithOwnSids();
    void ChangeSrv6Sids();
    void Note(const std::string& what) const;

    Router& router_;
    Random remoteLabels_;
    Random fastSwitch_;
    Random ownSids_;
    Random changedSids_;
    std::ostream* trace_;
};

}  // namespace sim
