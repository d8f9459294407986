// A router in one process: the bus, two control boards and the peers of the component.
#pragma once

#include "sim/config_peer.h"
#include "sim/control_board.h"
#include "sim/peer.h"

namespace sim {

class Router {
public:
    Router();

    ControlBoard& Master() { return *master_; }
    ControlBoard& Standby() { return master_ == &firstBoard ? secondBoard : firstBoard; }

    void Settle() { bus.Settle(); }
    void Advance(Duration time) { bus.Advance(time); }

    // Destructs both components and gives their assertion reports and leaks.
    std::vector<std::string> ShutDown();

    Bus bus;
    ControlBoard firstBoard{bus, kFirstBoardCid, "board-1"};
    ControlBoard secondBoard{bus, kSecondBoardCid, "board-2"};
    ConfigPeer config{*this};

private:
    // From now on what the peers send goes to this board.
    void SetMaster(ControlBoard& board);

    ControlBoard* master_ = nullptr;
};

}  // namespace sim
