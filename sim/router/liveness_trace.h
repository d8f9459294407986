// The part of a trace line that tells what a BFDI or GFDI message carries: its numbers and, for each TLV, the
// fields that name the session or subscription and the state or code it gives. The agents' tables are keyed by
// these fields, so a trace shows where an agent's view and the component's part.
#pragma once

#include <string>

#include "sim/router/bus.h"

namespace sim {

// Empty for a message of any other interface.
std::string DescribeLiveness(const Envelope& message);

}  // namespace sim
