// Each event is judged on its own: the tables before it are those at rest after the one before, so that one
// event's changes do not hide another's. The peers must still agree after each.
#include "sim/soak/events_at_rest.h"

#include <algorithm>
#include <iterator>

namespace sim {

std::vector<std::string> CompareAcrossEvents(Router& router, const RestingEvents& events) {
    std::vector<std::string> findings;
    for (TableEvent event : {TableEvent::EngineResync, TableEvent::Switchover, TableEvent::Failover}) {
        const HeldTables before = TakeTables(router);
        if (!events.cause(event)) continue;
        events.settle(event);
        std::ranges::move(ChangedTables(before, TakeTables(router), event), std::back_inserter(findings));
        std::vector<std::string> disagreements = events.check(std::string("at rest after ") + NameOf(event));
        if (!disagreements.empty()) {
            std::ranges::move(disagreements, std::back_inserter(findings));
            break;
        }
    }
    return findings;
}

}  // namespace sim
