// A tunnel's name index (StId) as the agents that subscribed to the tunnel by its FtId hear it. TEM may rename a
// tunnel, or give its name to another tunnel, which takes it away from the first; an agent's answer names the
// StId, so each change is told to the tunnel's subscribers.
#include "tests/support/router_test.h"

namespace {

using namespace sim;

class TunnelNames : public WorkingRouterTest {
protected:
    TunnelNames() {
        StartClient(sla);
        StartClient(gfd);
    }

    Tunnel UpTunnel(uint32_t n) {
        const Tunnel tunnel = tem.Add(P2pTunnel(n));
        EXPECT_EQ(tunnel.code, AnswerCode::Success);
        rsvp.Connect(Ingress(n));
        tem.Update(tunnel.Up());
        for (OamClient* agent : {&sla, &gfd}) agent->SubscribeTunnel(tunnel.ftId);
        Settle();
        return tem.Tunnels().at(tunnel.key);
    }

    // What each agent was last told of the tunnel's StId.
    std::vector<uint32_t> HeardStIds(const Tunnel& tunnel) {
        std::vector<uint32_t> stIds;
        for (OamClient* agent : {&sla, &gfd}) {
            const auto view = agent->tunnels.find(tunnel.ftId);
            if (view == agent->tunnels.end() || !view->second || !view->second->found) {
                ADD_FAILURE() << agent->name << " holds no tunnel of FtId " << tunnel.ftId;
                continue;
            }
            stIds.push_back(view->second->stId);
        }
        return stIds;
    }
    static std::vector<uint32_t> Both(uint32_t stId) { return {stId, stId}; }
};

TEST_F(TunnelNames, ARenamedTunnelIsToldWithItsNewStId) {
    Tunnel tunnel = UpTunnel(1);
    ASSERT_EQ(HeardStIds(tunnel), Both(tunnel.stId));
    tunnel.stId = 55;
    tem.Update(tunnel);
    Settle();
    EXPECT_EQ(HeardStIds(tunnel), Both(55));
}

// The other tunnel takes the name first, so for a while the first has none; then the first takes the other's.
TEST_F(TunnelNames, TunnelsThatSwapTheirStIdsAreEachToldWithTheirOwn) {
    Tunnel first = UpTunnel(1);
    Tunnel second = UpTunnel(2);
    const uint32_t firstStId = first.stId;
    std::swap(first.stId, second.stId);
    tem.Update(second);
    Settle();
    EXPECT_EQ(HeardStIds(second), Both(firstStId));
    EXPECT_EQ(HeardStIds(first), Both(0)) << "its name was taken";
    tem.Update(first);
    Settle();
    EXPECT_EQ(HeardStIds(first), Both(first.stId));
    EXPECT_EQ(HeardStIds(second), Both(firstStId));
}

TEST_F(TunnelNames, ATunnelWhoseNameANewTunnelTakesIsToldWithNone) {
    const Tunnel tunnel = UpTunnel(1);
    Tunnel other = P2pTunnel(6);
    other.stId = tunnel.stId;
    ASSERT_EQ(tem.Add(other).code, AnswerCode::Success);
    Settle();
    EXPECT_EQ(HeardStIds(tunnel), Both(0));
}

// Subscriptions live on the master only: the agents subscribe again to the new one, which holds the new name.
TEST_F(TunnelNames, TheNewMasterAnswersWithTheNameThatTheOldOneWasLastGiven) {
    StartStandby();
    Tunnel tunnel = UpTunnel(1);
    tunnel.stId = 55;
    tem.Update(tunnel);
    Settle();
    ASSERT_EQ(HeardStIds(tunnel), Both(55));
    for (OamClient* agent : {&sla, &gfd}) agent->tunnels.clear();
    Switchover();
    Advance(30s);
    for (OamClient* agent : {&sla, &gfd}) agent->SubscribeTunnel(tunnel.ftId);
    Settle();
    EXPECT_EQ(HeardStIds(tunnel), Both(55));
    tunnel.stId = 56;
    tem.Update(tunnel);
    Settle();
    EXPECT_EQ(HeardStIds(tunnel), Both(56)) << "from the new master";
}

}  // namespace
