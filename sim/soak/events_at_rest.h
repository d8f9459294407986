// The soak's events once more at rest: the engines' resynchronisation, a switchover and a failover, each followed
// by the calm that the soak gives such an event, with every table of the engines and the agents taken before and
// after. Amid the faults of a round an event meets work half done, so only at rest can the two be held byte for
// byte against each other.
#pragma once

#include <functional>

#include "sim/agreement/event_tables.h"

namespace sim {

struct RestingEvents {
    // Causes the event as the soak does. False when it cannot come now, as a switchover without a ready standby.
    std::function<bool(TableEvent)> cause;
    // Lets the router come to rest again after it, as the soak's calm does after such an event.
    std::function<void(TableEvent)> settle;
    // The soak's own judgement at rest; the findings, none when the peers agree.
    std::function<std::vector<std::string>(const std::string& when)> check;
};

// Runs each event in turn and gives the changes that each made to the tables, up to the first after which the peers
// disagree, with those disagreements; nothing if all is well.
std::vector<std::string> CompareAcrossEvents(Router& router, const RestingEvents& events);

}  // namespace sim
