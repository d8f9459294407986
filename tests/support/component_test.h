// The fixture of tests that call the component's functions directly, on a constructed first board.
#pragma once

#include "tests/support/router_test.h"
#include "tnq/context.h"

inline TNQ_LOCAL_S& ContextOf(sim::ControlBoard& board) {
    return *static_cast<TNQ_LOCAL_S*>(board.Platform().ComponentContext());
}

class ComponentTest : public RouterTest {
protected:
    const zok::Board::Scope scope{firstBoard.Platform()};
    TNQ_LOCAL_S& ctx = Constructed(firstBoard);

private:
    static TNQ_LOCAL_S& Constructed(sim::ControlBoard& board) {
        if (board.Construct() != 0) throw std::runtime_error("construction failed");
        return ContextOf(board);
    }
};

// The same on a master that has started work, and so has its index pools.
class MasterComponentTest : public ComponentTest {
protected:
    MasterComponentTest() { StartMaster(); }
};

// And with every peer there and in step.
class WorkingComponentTest : public ComponentTest {
protected:
    WorkingComponentTest() { StartAll(); }
};
