// The soak run: the clients' random work, interleaved with every fault that a router meets, all drawn
// from one seed. Whenever the faults have stopped and the peers have caught up, they must agree.
#pragma once

#include <ostream>

#include "sim/router/router.h"

namespace sim {

struct SoakOptions {
    uint64_t seed = 1;
    uint32_t lsps = 24;              // the most that exist at one time
    std::ostream* report = nullptr;  // gets a line for each round
    std::ostream* trace = nullptr;   // and for each action
    // Draws the operator's static LSPs and static CR-LSPs too, their bindings to TEM's tunnels, their interfaces
    // and how they are connected. Without it a seed draws what the seeds drew before static LSPs were drawn, as
    // those kept from then ask.
    bool staticLsps = true;
    // Draws too the restarts of RM6 and of the SLA agent, the tunnel agent's refusals of a pass, TEM's egress
    // OAMs, the operator's records beside the static LSPs (the SR-TP remote labels among them), the OAM states
    // that GTPOAM tells and its collects, and the operator's batch delete of the TE links. Without it a
    // seed draws what the seeds drew before those were drawn, as those kept from then ask.
    bool everyPeer = true;
    // With every peer, draws too the operator's TE links on the interfaces of the tunnels of an outer layer, which
    // the tunnels make TE links of as well. Without it a seed draws and sends what the seeds drew and sent before
    // those were drawn, as those kept from then ask.
    bool sharedTeLinks = true;
    // With every peer, draws too what TEM, RSVP and the operator change of values that the forwarding and the
    // detection act on: the operator's MPLS MTU on the interfaces of the outer tunnels and static CR-LSPs' own MTUs,
    // the tunnels' OAM service types, the kinds of their own BFD, their reverse tunnels and their StIds, SR-TE remote
    // labels with hot-standby slots, the SR-TP fast switch, SRv6 LSPs with SIDs of their own and SIDs that change,
    // LSPs that RSVP moves under the same key, GMPLS UNI bindings over LSPs with a bandwidth, and the OAM agents'
    // subscriptions to static LSPs. Without it a seed draws and sends what the seeds drew and sent before those were
    // drawn, as those kept from then ask.
    bool fieldDraws = true;
    // Once the rounds are over and the peers agree, causes at rest the engines' resynchronisation, a switchover
    // and a failover, and finds each change that one of them makes to what the engines, the BFD agent and GTPOAM
    // hold, but for the fields that the event may change. Draws nothing: the rounds are those of the seed without
    // it.
    bool eventsAtRest = true;
    // Once the rounds are over and the peers agree, a switchover and a soft reset with the clients held back, and
    // the fields of what the engines and the BFD agent hold judged before the clients smooth. Draws nothing.
    bool earlyLook = true;
};

// Takes a router that is not yet started through the run, and shuts it down. Gives the disagreements of
// the first round that had any, and all assertion reports and leaks; nothing if all is well.
std::vector<std::string> RunSoak(Router& router, const SoakOptions& options);

}  // namespace sim
