// The simulated label agent, against a component that the test plays by hand.
#include "sim/peers/label_agent.h"

#include <gmock/gmock.h>

#include "tnq/request_fields.h"

namespace {

using namespace sim;

constexpr uint32_t kLabel = LabelAgent::kFirstLabel;

class SimulatedLabelAgent : public testing::Test {
protected:
    void Send(ZOBAN_MSG_HEAD_S head, const std::function<void(ZOBAN_MSG_S)>& addRest) {
        head.poolId = Raw(LabelPool::Dynamic);
        tnq.Send(Compose([&](TlvWriter& out) {
                     ZOBAN_BuildZobanMsgHead(head, {out});
                     addRest({out});
                 }),
                 agent.id);
        bus.Settle();
    }

    void Ask() { AskAs(++transaction_); }

    // A request under a number of the test's choosing: a resent one, or a new master's that counts again.
    void AskAs(uint32_t transNum) {
        const std::array<uint8_t, sizeof(zobani::SpecifiedLabelUserData)> userData{};
        Send({.type = ENUM_MSG_ZOBANI_APPLY_RESOURCE, .transNum = transNum},
             [&](ZOBAN_MSG_S message) { ZOBAN_BuildResRequestMsgBody(userData, message); });
    }

    void Free(uint32_t label, uint8_t version) {
        Send({.type = ENUM_MSG_ZOBANI_RELEASE_RESOURCE, .transNum = ++transaction_},
             [&](ZOBAN_MSG_S message) { ZOBAN_BuildResFreeMsgBody(TNQ_GetExtLabel(label, version), message); });
    }

    // A whole pass of the dynamic pool that lists these extended labels.
    void Smooth(const std::vector<uint32_t>& listed) {
        const auto numbered = [&](ZOBANI_MSG_TYPE_E type, const std::function<void(ZOBAN_MSG_S)>& addRest) {
            Send({.type = type, .extHeadCount = 1, .transNum = 10}, [&](ZOBAN_MSG_S message) {
                ZOBAN_BuildExtMsgHead(ZOBAN_EXT_SMOOTH_NUMBER, BytesOf(be32(smoothNumber_++)), message);
                if (addRest) addRest(message);
            });
        };
        numbered(ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN, nullptr);
        numbered(ENUM_MSG_ZOBANI_BATCH_UPDATE, [&](ZOBAN_MSG_S message) {
            for (uint32_t word : listed) ZOBAN_BuildSmoothUpdataMsgBody(word, message);
        });
        numbered(ENUM_MSG_ZOBANI_BATCH_UPDATE_END, nullptr);
    }

    void Restart() {
        agent.Restart();
        bus.Settle();
        Smooth({});
    }

    Bus bus;
    Probe tnq{bus, kTnqPid, "tnq", Interface::Zobani};
    LabelAgent agent{bus};

private:
    uint32_t transaction_ = 0;
    uint32_t smoothNumber_ = 1;
};

// A standby's copy of an LSP that its master had lost comes back with a failover, and its label, which the
// agent aged and has since granted again under its next version, is listed after the later grant. The older
// listing changes nothing, whether the agent holds the label or learns it anew, and only the later grant's
// release frees the label.
TEST_F(SimulatedLabelAgent, ALabelListedUnderAnOlderVersionIsLeftToTheLaterGrant) {
    Ask();
    Free(kLabel, 1);
    Restart();
    Ask();
    ASSERT_TRUE(agent.Holds(kLabel));
    const std::vector listed{TNQ_GetExtLabel(kLabel, 2), TNQ_GetExtLabel(kLabel, 1)};

    agent.RequestSmoothing(LabelPool::Dynamic);
    bus.Settle();
    Smooth(listed);
    EXPECT_EQ(agent.olderListings, 1U);
    Free(kLabel, 1);
    EXPECT_TRUE(agent.Holds(kLabel));

    agent.Restart();
    bus.Settle();
    Smooth(listed);
    EXPECT_EQ(agent.olderListings, 2U);
    Free(kLabel, 1);
    EXPECT_TRUE(agent.Holds(kLabel));
    Free(kLabel, 2);
    EXPECT_FALSE(agent.Holds(kLabel));
    EXPECT_EQ(agent.wrongVersions, 2U);
}

// The same, but the holder of the later grant released it and its free was lost: the pass lists the label only
// under the older version. The label stays held under that version rather than being aged with the later grant,
// and it is the older version's free, not the later one's, that gives it back. Until then the agent tells which
// grant the label was taken back from, through later passes that list it under the same version.
TEST_F(SimulatedLabelAgent, ALabelListedOnlyUnderAnOlderVersionStaysWithItsHolder) {
    Ask();
    Free(kLabel, 1);
    Restart();
    Ask();
    ASSERT_TRUE(agent.Holds(kLabel));
    EXPECT_THAT(agent.TakenBackUnderOlder(), testing::IsEmpty());

    agent.RequestSmoothing(LabelPool::Dynamic);
    bus.Settle();
    Smooth({TNQ_GetExtLabel(kLabel, 1)});
    EXPECT_EQ(agent.olderListings, 1U);
    EXPECT_EQ(agent.aged, 0U);
    ASSERT_TRUE(agent.Holds(kLabel));
    EXPECT_EQ(agent.Grants().at(kLabel).second, 1U);
    const std::map<uint32_t, uint8_t> takenFromTheLater{{kLabel, 2}};
    EXPECT_EQ(agent.TakenBackUnderOlder(), takenFromTheLater);
    agent.RequestSmoothing(LabelPool::Dynamic);
    bus.Settle();
    Smooth({TNQ_GetExtLabel(kLabel, 1)});
    EXPECT_EQ(agent.TakenBackUnderOlder(), takenFromTheLater);

    Free(kLabel, 2);
    EXPECT_TRUE(agent.Holds(kLabel));
    Free(kLabel, 1);
    EXPECT_FALSE(agent.Holds(kLabel));
}

// A resent request is answered with the grant that it had. Once a pass has listed that grant, though, the
// request is done with: a new master numbers its requests from the start again, and one that comes under the
// same number and user data, for the same object asking anew while its old label's free waits on the standby,
// is a new request. Answered with the old grant, it would lose its label to that free.
TEST_F(SimulatedLabelAgent, ARequestNamesItsGrantOnlyUntilAPassListsIt) {
    AskAs(6);
    AskAs(6);
    EXPECT_EQ(agent.grants, 1U);
    ASSERT_TRUE(agent.Holds(kLabel));

    agent.RequestSmoothing(LabelPool::Dynamic);
    bus.Settle();
    Smooth({TNQ_GetExtLabel(kLabel, 1)});
    ASSERT_TRUE(agent.Holds(kLabel));

    AskAs(6);
    EXPECT_EQ(agent.grants, 2U);
    EXPECT_TRUE(agent.Holds(kLabel + 1));
    Free(kLabel, 1);
    EXPECT_FALSE(agent.Holds(kLabel));
    EXPECT_TRUE(agent.Holds(kLabel + 1));
}

}  // namespace
