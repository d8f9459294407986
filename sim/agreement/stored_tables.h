// The master's backup database, seen as one more peer: once the faults have stopped and the master has
// caught up, each of its tables holds a record of every object of its kind that the clients were told
// is there, and of nothing else.
#pragma once

#include "sim/router/router.h"

namespace sim {

// A line for each object that a table of the master's open database lacks or holds beyond what the
// clients were told; none while the master keeps no database.
std::vector<std::string> StoredDisagreements(Router& router);

}  // namespace sim
