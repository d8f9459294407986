// The agreement over the peers whose status each board follows at the HA agent: a subscription dropped or
// added by hand, of either board, is found out.
#include <sstream>

#include "sim/agreement/agreement.h"
#include "tests/support/component_test.h"

using namespace sim;
using testing::Contains;
using testing::IsEmpty;

namespace {

constexpr Id kUnknownPid = 0x999;

class HaSubscriptions : public WorkingRouterTest {
protected:
    HaSubscriptions() {
        StartIfm();
        StartRouteManagers();
        StartSocketService();
        StartStandby();
    }

    // As the board's own request would reach the agent.
    void Ask(const ControlBoard& board, BEQ_MSG_TYPE_E type, Id pid) {
        Envelope request = haAgent.Encode(board.id, type, {board.id, pid, uint32_t{BEQ_STATUS_COMPONENT} << 16});
        std::swap(request.from, request.to);
        haAgent.Receive(request);
    }

    static std::string Lacks(const ControlBoard& board, Id pid) {
        return "ha-agent lacks the subscription of " + board.name + " to PID " + Hex(pid);
    }
    static std::string Holds(const ControlBoard& board, Id pid) {
        return "ha-agent holds the unwanted subscription of " + board.name + " to PID " + Hex(pid);
    }
    static std::string Hex(Id pid) { return (std::ostringstream() << "0x" << std::hex << pid).str(); }
};

TEST_F(HaSubscriptions, OneDroppedAndOneAddedAreBothFound) {
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    ASSERT_TRUE(haAgent.IsSubscribed(Master(), tem.id));
    ASSERT_TRUE(haAgent.IsSubscribed(Standby(), socketService.id));

    Ask(Master(), MSG_HA_UNSUBSCRIBE, tem.id);
    Ask(Master(), MSG_HA_SUBSCRIBE, kUnknownPid);
    Ask(Standby(), MSG_HA_UNSUBSCRIBE, socketService.id);
    Ask(Standby(), MSG_HA_SUBSCRIBE, resm.id);
    const std::vector<std::string> found = Disagreements(*this);
    EXPECT_THAT(found, Contains(Lacks(Master(), tem.id)));
    EXPECT_THAT(found, Contains(Holds(Master(), kUnknownPid)));
    EXPECT_THAT(found, Contains(Lacks(Standby(), socketService.id)));
    EXPECT_THAT(found, Contains(Holds(Standby(), resm.id)));
    EXPECT_EQ(found.size(), 4u);
}

// A demoted master keeps RM4, RM6 and IFM, and gives up the socket service with the rest: neither is found
// wanting. A dead board follows nothing.
TEST_F(HaSubscriptions, ADemotedBoardMayKeepWhatItsDemotionLeavesAndADeadOneNothing) {
    ControlBoard& demoted = Master();
    Switchover();
    ASSERT_TRUE(haAgent.IsSubscribed(demoted, rm4.id));
    ASSERT_FALSE(haAgent.IsSubscribed(demoted, socketService.id));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Ask(demoted, MSG_HA_SUBSCRIBE, tem.id);
    EXPECT_THAT(Disagreements(*this), Contains(Holds(demoted, tem.id)));

    LoseStandby();
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Ask(demoted, MSG_HA_SUBSCRIBE, rm4.id);
    EXPECT_THAT(Disagreements(*this), Contains(Holds(demoted, rm4.id)));
}

}  // namespace
