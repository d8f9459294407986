// The fault-detection agents from outside: TNQ registers with each as it becomes available, and with every new
// master again, and answers what the agents tell it.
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

}  // namespace
