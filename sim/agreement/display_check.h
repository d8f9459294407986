// What an operator and a management agent see when they page through the master's displays of tunnels, LSPs,
// the MIB cross-connect table and the black box: each page size shows the same objects, each once and in order,
// and the objects that the clients were answered for are among them.
#pragma once

#include "sim/router/router.h"

namespace sim {

// The findings; nothing when the displays agree with the peers and with themselves.
std::vector<std::string> DisplayDisagreements(Router& router);

}  // namespace sim
