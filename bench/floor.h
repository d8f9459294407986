// What a set-up and a backup cannot do without: the component's own blocks, from a memory handle of the
// platform, linked into the component's own trees with their real keys, and each LSP's bytes copied as
// often as its messages must carry them. No message, state machine, job or peer is involved, so a figure's
// ratio to its floor says what the rest costs.
//
// Indexes and labels are handed out in the order in which the LSPs are set up, as the pools and the label
// agent do. A backup visits the LSPs in key order, so that on the standby every tree but the key tree is
// filled in the shuffled order of the indexes: the cache misses of those inserts are part of the floor.
#pragma once

#include <cstdint>
#include <span>

#include "sim/peers/rsvp/rsvp.h"

namespace bench {

struct FloorTimes {
    double setup = 0;   // seconds for all LSPs
    double backup = 0;  // the master's copies out and the standby's blocks, trees and copies in
};

// Builds `lsps`, in their order, on a board of its own, then copies them to a second one in key order.
FloorTimes MeasureFloor(std::span<const sim::Lsp> lsps);

}  // namespace bench
