#include "host/board.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "zok/zok.h"

namespace zok {
namespace {

Board* g_current = nullptr;

}  // namespace

Board::Board(uint32_t componentId, const Clock& clock, Transport& transport)
    : componentId(componentId),
      clock(clock),
      transport(transport),
      bootTimeMs(clock.NowMs()),
      environment{{ZOK_ENV_LOCATION, 0}, {ZOK_ENV_CONFIG_DB, 1}, {ZOK_ENV_LR_ID, 0}, {ZOK_ENV_VR_ID, 0}} {}

Board::Scope::Scope(Board& board) : outer_(std::exchange(g_current, &board)) {}
Board::Scope::~Scope() { g_current = outer_; }

Board& Board::Current() {
    if (!g_current) {
        std::fputs("zok: the platform was called outside a Board::Scope\n", stderr);
        std::abort();
    }
    return *g_current;
}

// A context asked for again, as by a host that constructs a component anew on the same board, is new room: the
// old one goes with the board.
void* Board::CreateComponentContext(size_t size) {
    if (!memory.MayAllocate(Memory::kNoHandle)) return nullptr;
    context_ = memory.TakeLasting(size);
    return context_;
}

}  // namespace zok
