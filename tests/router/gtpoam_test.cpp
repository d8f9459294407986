// GTPOAM across switchovers and its own restarts: the new master alone speaks to it, and GTPOAM ends with every
// tunnel session and egress OAM that TEM asked for, once.
#include "tests/support/router_test.h"

using namespace sim;
using namespace gtpoami;

namespace {

class GtpoamOverHa : public WorkingRouterTest {
protected:
    GtpoamOverHa() {
        StartStandby();
        StartFaultAgent(tpOamAgent);
        bus.observers.push_back([this](const Envelope& message) {
            if (message.to == tpOamAgent.id && message.from == Standby().id) ++fromStandby;
        });
    }

    static Tunnel WithSession(Tunnel tunnel) {
        tunnel.oam = OamSettings{.reqMode = kBfdSession, .serviceType = 0};
        return tunnel;
    }

    size_t fromStandby = 0;
};

// The delete that the old master was still waiting to have answered must not come again from the standby, where
// it would take away the session that the new master registers for the tunnel TEM adds anew.
TEST_F(GtpoamOverHa, ADemotedMasterSendsNothingMoreToGtpoam) {
    const Tunnel tunnel = tem.Add(WithSession(P2pTunnel(1)));
    ASSERT_THAT(tpOamAgent.sessions, testing::ElementsAre(testing::Key(TpOamAgent::TunnelSession(tunnel.stId))));
    tpOamAgent.holdsAcks = true;
    tem.Delete(tunnel);
    Settle();
    Switchover();
    tpOamAgent.holdsAcks = false;
    fromStandby = 0;
    tem.Add(WithSession(P2pTunnel(1)));
    Advance(2min);
    EXPECT_EQ(fromStandby, 0u);
    EXPECT_THAT(tpOamAgent.sessions, testing::ElementsAre(testing::Key(TpOamAgent::TunnelSession(tunnel.stId))));
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

}  // namespace
