// What TEM changes of the tunnels that it has, played at random: the kind of a tunnel's own BFD session (an
// ordinary, a one-arm or a seamless one), the OAM service type of a tunnel with TP OAM, the tunnel of the other
// direction and its LSPs, the StIds, which TEM gives a tunnel anew or moves from one tunnel to another, the tunnels
// of an outer layer among them, and the LSP of a GMPLS tunnel, which TEM brings up over one that RSVP connected for
// it, so that the tunnel's UNI binding tells the LSP's bandwidth. Each kind draws from a random stream of its own,
// so that a seed keeps the course of the other draws, and the others' course when one kind is left out. Like the
// other workloads it only sends, and does nothing when it finds no fit tunnel.
#pragma once

#include <ostream>
#include <string>

#include "sim/router/router.h"

namespace sim {

class TunnelChangeWorkload {
public:
    TunnelChangeWorkload(Router& router, uint64_t seed, uint32_t mostLsps, std::ostream* trace)
        : router_(router),
          mostLsps_(mostLsps),
          bfd_(seed ^ 0xBFDB0F1E5EA31E55),
          oam_(seed ^ 0x0A3517E0A3517E0),
          reverse_(seed ^ 0x4E7E45E4E7E45E),
          stIds_(seed ^ 0x57116057116057),
          gmpls_(seed ^ 0x6A1B5E7B0A1D6E75),
          trace_(trace) {}

    // Beside an action of the run.
    void Act();

private:
    void ChangeBfdKind();
    void ChangeOamServiceType();
    void ChangeReverseTunnel();
    void MoveStId();
    void BringGmplsTunnelUp();
    void Note(const std::string& what) const;

    Router& router_;
    const uint32_t mostLsps_;
    Random bfd_;
    Random oam_;
    Random reverse_;
    Random stIds_;
    Random gmpls_;
    std::ostream* trace_;
};

}  // namespace sim
