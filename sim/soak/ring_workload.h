// The operator's protection rings, played at random: a few rings whose five views come, change and go in any
// order, the forwarding-engine instance's APS switches and the OAM alarms of the rings' spans. Like the
// clients' workload it only sends, and does nothing when it finds no fit object.
#pragma once

#include <ostream>

#include "sim/router/random.h"
#include "sim/router/router.h"

namespace sim {

class RingWorkload {
public:
    // Each change is told to the trace, when there is one.
    RingWorkload(Router& router, Random& random, std::ostream* trace)
        : router_(router), random_(random), trace_(trace) {}

    // One view of one ring is added, set or deleted; or the whole ring goes, its members first.
    void Configure();
    // The engine instance reports a direction's APS state, of a configured ring's index or of another.
    void SwitchAps();
    // A subscribed span's OAM alarm bits change.
    void ChangeSpanAlarm();
    // Every ring goes.
    void DeleteAll();

private:
    void ChangeBasic(uint16_t ringId);
    void ChangeMap(uint16_t ringId);
    void ChangeSinkNode(uint16_t ringId);
    void ChangeVirtualNode(uint16_t ringId);
    void ChangeOam(uint16_t ringId);
    void Delete(uint16_t ringId);
    bool HasBasic(uint16_t ringId) const;
    void Note(uint16_t ringId, const std::string& what) const;

    Router& router_;
    Random& random_;
    std::ostream* trace_;
};

}  // namespace sim
