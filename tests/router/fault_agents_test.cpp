// The fault-detection agents from outside: TNQ registers with each as it becomes available, and with every new
// master again, and answers what the agents tell it.
#include <set>

#include "tests/support/router_test.h"

using namespace sim;

namespace {

class FaultAgents : public WorkingRouterTest {
protected:
    FaultAgents() {
        Join(cfgi::kGfd, bfdAgent);
        Settle();
    }

    size_t NotifyEchoes() const { return bfdAgent.notifyEchoes.size(); }
};

TEST_F(FaultAgents, TheBfdAgentIsRegisteredOnceAndItsMessagesAreAnswered) {
    Advance(2min);
    EXPECT_EQ(bfdAgent.registrations, 1u);

    bfdAgent.SendInfoComplete();
    bfdAgent.Notify(
        Hex("0008 0030 00000000 00000005 00000007 00000003 00000000 00000000 00000030 00 000000"
            " 00000002 0001 0000 00000000 00000000"));
    Settle();
    EXPECT_EQ(bfdAgent.infoCompleteEchoes.size(), 1u);
    EXPECT_EQ(NotifyEchoes(), 1u);
    Advance(2min);
    EXPECT_EQ(NotifyEchoes(), 1u) << "an echo goes once";
}

TEST_F(FaultAgents, ANewMasterRegistersAgain) {
    StartStandby();
    Failover();
    Settle();
    EXPECT_EQ(bfdAgent.registrations, 2u);
    bfdAgent.SendInfoComplete();
    Settle();
    EXPECT_EQ(bfdAgent.infoCompleteEchoes.size(), 1u);
}

TEST_F(FaultAgents, AnAgentThatComesBackIsRegisteredAgain) {
    haAgent.SetUnavailable(bfdAgent.id);
    Settle();
    bfdAgent.SendInfoComplete();
    Settle();
    EXPECT_THAT(bfdAgent.infoCompleteEchoes, testing::IsEmpty()) << "while it is said to be gone";
    haAgent.SetAvailable(bfdAgent.id);
    Settle();
    EXPECT_EQ(bfdAgent.registrations, 2u);
}

// GFD's OAM part speaks TNQI under the BFD agent's PID; each part hears only its own interfaces.
class FaultDetectionProcess : public WorkingRouterTest {};

TEST_F(FaultDetectionProcess, ItsOamPartAndItsBfdAgentShareOnePid) {
    StartClient(gfd);
    EXPECT_TRUE(gfd.IsRegistered());
    EXPECT_EQ(bfdAgent.registrations, 1u);

    const Tunnel tunnel = tem.Add(P2pTunnel());
    gfd.SubscribeTunnel(tunnel.ftId);
    Settle();
    ASSERT_TRUE(gfd.tunnels.at(tunnel.ftId).has_value());
    EXPECT_TRUE(gfd.tunnels.at(tunnel.ftId)->found);
    tem.Delete(tunnel);
    Settle();
    EXPECT_FALSE(gfd.tunnels.at(tunnel.ftId)->found);
    EXPECT_EQ(gfd.nullLengths[TLV_TNQI_SUBS_TUNNEL_UPDATE], std::set<size_t>{4}) << "with its BFD byte";
    EXPECT_THAT(bfdAgent.gfdiReceived, testing::Not(testing::IsEmpty()));
}

}  // namespace
