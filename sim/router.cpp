/*
 * Routes the component's PID to one board and gathers both boards' faults at shutdown.
 */
#include "sim/router.h"

namespace sim {

Router::Router() { SetMaster(firstBoard); }

// Messages already posted still go to the previous board, since Post() resolves the alias.
void Router::SetMaster(ControlBoard& board) {
    master_ = &board;
    bus.Route(kTnqPid, board.id);
}

std::vector<std::string> Router::ShutDown() {
    std::vector<std::string> faults;
    for (ControlBoard* board : {&firstBoard, &secondBoard}) {
        board->Destruct();
        std::ranges::move(board->TakeFaults(), std::back_inserter(faults));
    }
    return faults;
}

}  // namespace sim
