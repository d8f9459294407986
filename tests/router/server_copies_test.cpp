// Copies on the links to the servers. The component sends nothing twice under one number, so a copy of the
// message that a server took last lacks nothing: a long pass over a link that doubles every message runs once.
#include "sim/agreement/agreement.h"
#include "tests/support/router_test.h"

namespace {

using namespace sim;
using testing::IsEmpty;

class ServerCopies : public WorkingRouterTest {
protected:
    ServerCopies() {
        rsvp.AskToConnect(Many(Transit, 600));
        for (uint32_t n = 1; n <= 40; ++n) tem.AskToAdd(P2pTunnel(n));
        Settle();
    }
};

TEST_F(ServerCopies, ALongPassOverADoublingLinkRunsOnce) {
    const struct {
        const char* server;
        std::function<Endpoint&(Router&)> peer;
        std::function<void(Router&)> restart;
        std::function<uint64_t(Router&)> passes;
        std::function<uint64_t(Router&)> gaps;
        uint64_t passesOfARestart;
    } kCases[] = {
        {"an engine", [](Router& r) -> Endpoint& { return r.engine; }, [](Router& r) { r.engine.Restart(); },
         [](Router& r) { return r.engine.counts.passes; }, [](Router& r) { return r.engine.counts.gaps; }, 1},
        {"the resource manager", [](Router& r) -> Endpoint& { return r.resm; }, [](Router& r) { r.resm.Restart(); },
         [](Router& r) { return r.resm.counts.passes; }, [](Router& r) { return r.resm.counts.gaps; }, 1},
        {"the tunnel agent", [](Router& r) -> Endpoint& { return r.tunnelAgent; },
         [](Router& r) { r.tunnelAgent.Restart(); }, [](Router& r) { return r.tunnelAgent.counts.passes; },
         [](Router& r) { return r.tunnelAgent.counts.gaps; }, 1},
        // Its two pools are smoothed one by one.
        {"the label agent", [](Router& r) -> Endpoint& { return r.labelAgent; },
         [](Router& r) { r.labelAgent.Restart(); }, [](Router& r) { return r.labelAgent.smoothings; },
         [](Router& r) { return r.labelAgent.gaps; }, 2},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.server);
        const uint64_t passes = each.passes(*this);
        const uint64_t gaps = each.gaps(*this);
        bus.Duplicate({.to = each.peer(*this).id}, 100'000);
        each.restart(*this);
        Advance(1min);
        bus.Calm();
        Settle();
        EXPECT_EQ(each.passes(*this) - passes, each.passesOfARestart);
        EXPECT_EQ(each.gaps(*this) - gaps, 0U);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }
}

}  // namespace
