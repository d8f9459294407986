// The next hops of static LSPs as the ARP agents see them. Until static LSPs make them, they are put in
// the store by hand.
#include "channels/arp.h"
#include "store/interface.h"
#include "tests/support/component_test.h"

using namespace sim;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

constexpr uint32_t kGroup = 3;

class ArpPush : public MasterComponentTest {
protected:
    // Next hops 10.1.<n>.2 on interfaces 100 and 101, of group 3.
    std::set<ArpAgent::NextHop> AddNextHops(uint32_t count, uint32_t group = kGroup) {
        std::set<ArpAgent::NextHop> added;
        for (uint32_t ifIndex : {100U, 101U}) {
            if (!TNQ_GetIfCbByIfIndex(ifIndex, ctx)) TNQ_CreateIfCb(ifIndex, ctx)->IfGroupId = group;
        }
        for (uint32_t n = 0; n < count; ++n) {
            const uint32_t ifIndex = 100 + n % 2;
            const Ipv4Addr nextHop = 0x0A010002 + (n << 8);
            if (!TNQ_CreateLspNHPNode(ifIndex, nextHop, ctx)) throw std::runtime_error("no next hop");
            added.insert({ifIndex, nextHop});
        }
        return added;
    }

    TNQ_ARP_COMP_NODE_S& NodeOf(const ArpAgent& agent) { return *ctx.peers.arp.Find(agent.id); }
};

TEST_F(ArpPush, ARegisteredAgentGetsEveryNextHopOnce) {
    const auto nextHops = AddNextHops(7);
    TNQ_CreateLspNHPNode(999, 0x0A0A0A0A, ctx);  // its interface is not known: left out
    JoinArpAgent(arpAgent, kGroup);
    EXPECT_EQ(arpAgent.registers, 1U);
    EXPECT_EQ(arpAgent.pushes, 1U);
    EXPECT_EQ(arpAgent.pushMessages, 1U);
    EXPECT_THAT(arpAgent.Table(), ElementsAreArray(nextHops));
    EXPECT_EQ(arpAgent.duplicates, 0U);
    EXPECT_EQ(NodeOf(arpAgent).ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(NodeOf(arpAgent).commState, CommState::TNQ_COMP_STATE_NORMAL);
    Advance(60s);
    EXPECT_EQ(arpAgent.registers, 1U) << "nothing is resent once acknowledged";
}

TEST_F(ArpPush, AnEmptyTreeGoesStraightToTheEnd) {
    JoinArpAgent(arpAgent, kGroup);
    EXPECT_EQ(arpAgent.pushes, 1U);
    EXPECT_EQ(arpAgent.pushMessages, 0U);
    EXPECT_EQ(NodeOf(arpAgent).ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
}

// A message of the channel holds 177 next hops, fewer than the 500 that one batch may have.
TEST_F(ArpPush, AFullPushComesInBatchesThatFillTheirMessages) {
    const auto nextHops = AddNextHops(1200);
    JoinArpAgent(arpAgent, kGroup);
    EXPECT_EQ(arpAgent.pushMessages, 7U);
    EXPECT_EQ(arpAgent.gaps, 0U);
    EXPECT_THAT(arpAgent.Table(), ElementsAreArray(nextHops));
    EXPECT_EQ(NodeOf(arpAgent).counters.batchMsgsSent, 7U);
}

TEST_F(ArpPush, NextHopsThatChangeArePushedAtOnce) {
    AddNextHops(2);
    JoinArpAgent(arpAgent, kGroup);
    ASSERT_EQ(TNQ_ReliableSendArpProcNhp({100, 0x0B000001}, TLV_ARPPI_ADD_NHP, ctx), TNQ_OK);
    ASSERT_EQ(TNQ_ReliableSendArpProcNhp({101, 0x0B000002}, TLV_ARPPI_ADD_NHP, ctx), TNQ_OK);
    Settle();
    EXPECT_TRUE(arpAgent.Holds(100, 0x0B000001));
    EXPECT_TRUE(arpAgent.Holds(101, 0x0B000002));
    TNQ_ReliableSendArpProcNhp({100, 0x0B000001}, TLV_ARPPI_DEL_NHP, ctx);
    Settle();
    EXPECT_FALSE(arpAgent.Holds(100, 0x0B000001));
    Advance(60s);
    // An answer names one next hop of its message, so the first addition is not verified before the deletion
    // replaces it; the answer that then comes may be one to the addition, and the deletion goes once more.
    EXPECT_EQ(arpAgent.realPushes, 4U) << "the deletion sent twice, none resent after that";
    EXPECT_EQ(TNQ_ReliableSendArpProcNhp({555, 0x0B000003}, TLV_ARPPI_ADD_NHP, ctx), TNQ_ERR)
        << "no agent serves an unknown interface";
}

// A next hop added while a full push runs is pushed at once, and the push names it again when it gets there:
// the agent takes the add twice, and no batch named the next hop twice.
TEST_F(ArpPush, ANextHopAddedWhileAFullPushRunsIsNamedOnceByThePush) {
    auto nextHops = AddNextHops(600);
    const ArpAgent::NextHop added{101, 0x0AFF0002};
    ASSERT_TRUE(TNQ_CreateLspNHPNode(added.first, added.second, ctx));
    nextHops.insert(added);
    const Link pushData{.to = arpAgent.id, .type = MSG_ARPPI_PUSH_DATA};
    const Link pushEnd{.to = arpAgent.id, .type = MSG_ARPPI_PUSH_DATA_END};
    bus.Hold(pushData);
    bus.Hold(pushEnd);
    JoinArpAgent(arpAgent, kGroup);
    ASSERT_TRUE(arpAgent.IsPushing());
    ASSERT_EQ(TNQ_ReliableSendArpProcNhp({added.first, added.second}, TLV_ARPPI_ADD_NHP, ctx), TNQ_OK);
    Settle();
    bus.Resume(pushData);
    bus.Resume(pushEnd);
    Settle();
    EXPECT_EQ(arpAgent.pushes, 1U);
    EXPECT_EQ(arpAgent.duplicates, 0U);
    EXPECT_THAT(arpAgent.Table(), ElementsAreArray(nextHops));
}

// The agent of the interface's group serves it; without one, an agent that has no group does.
TEST_F(ArpPush, EachGroupHasItsAgent) {
    ArpAgent other(bus, kArpAgentPid + 1);
    ArpAgent ungrouped(bus, kArpAgentPid + 2);
    AddNextHops(2);
    TNQ_CreateIfCb(200, ctx)->IfGroupId = 9;
    JoinArpAgent(arpAgent, kGroup);
    JoinArpAgent(other, 4);
    JoinArpAgent(ungrouped, 0);
    EXPECT_EQ(arpAgent.Table().size(), 2U);
    EXPECT_TRUE(other.Table().empty()) << "a full push holds only what the agent serves";
    EXPECT_TRUE(ungrouped.Table().empty());
    TNQ_ReliableSendArpProcNhp({100, 0x0B000001}, TLV_ARPPI_ADD_NHP, ctx);
    TNQ_ReliableSendArpProcNhp({200, 0x0B000002}, TLV_ARPPI_ADD_NHP, ctx);
    Settle();
    EXPECT_TRUE(arpAgent.Holds(100, 0x0B000001));
    EXPECT_FALSE(other.Holds(100, 0x0B000001));
    EXPECT_TRUE(ungrouped.Holds(200, 0x0B000002));
    EXPECT_FALSE(arpAgent.Holds(200, 0x0B000002));
}

// The push data is not sent again. The end names the batch that should have come next, so an agent that lost
// the last batch knows it, tells the component and has itself registered again, for a push that is whole.
TEST_F(ArpPush, AnAgentThatLostTheLastBatchIsPushedEverythingAgain) {
    const auto nextHops = AddNextHops(7);
    bus.Drop({.to = arpAgent.id, .type = MSG_ARPPI_PUSH_DATA});
    JoinArpAgent(arpAgent, kGroup);
    Advance(1s);
    EXPECT_EQ(arpAgent.gaps, 1U);
    EXPECT_EQ(arpAgent.registers, 2U);
    EXPECT_EQ(arpAgent.pushes, 1U);
    EXPECT_THAT(arpAgent.Table(), ElementsAreArray(nextHops));
    EXPECT_EQ(NodeOf(arpAgent).ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
}

TEST_F(ArpPush, ARestartedAgentIsPushedEverythingAgain) {
    const auto nextHops = AddNextHops(600);
    JoinArpAgent(arpAgent, kGroup);
    RestartArpAgent(arpAgent);
    EXPECT_EQ(arpAgent.registers, 2U);
    EXPECT_THAT(arpAgent.Table(), ElementsAreArray(nextHops));
    EXPECT_EQ(NodeOf(arpAgent).ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
}

// Agents whose interfaces alternate: each is pushed its own once, past long runs of the other's, and the
// interface of the last next hop in the tree ends the pass.
TEST_F(ArpPush, AgentsOfInterleavedInterfacesAreEachPushedTheirOwn) {
    ArpAgent other(bus, kArpAgentPid + 1);
    std::array<std::set<ArpAgent::NextHop>, 2> expected;
    auto add = [&](uint32_t ifIndex, uint32_t group, uint32_t count) {
        if (!TNQ_GetIfCbByIfIndex(ifIndex, ctx)) TNQ_CreateIfCb(ifIndex, ctx)->IfGroupId = group;
        for (uint32_t n = 0; n < count; ++n) {
            ASSERT_NE(TNQ_CreateLspNHPNode(ifIndex, 0x0A000001 + n, ctx), nullptr);
            expected[group == kGroup ? 0 : 1].insert({ifIndex, 0x0A000001 + n});
        }
    };
    for (uint32_t ifIndex = 100; ifIndex < 400; ++ifIndex) add(ifIndex, ifIndex % 2 == 0 ? kGroup : 4, 3);
    for (uint32_t ifIndex = 1000; ifIndex < 2200; ++ifIndex) add(ifIndex, 4, 1);
    add(5000, kGroup, 2);
    add(UINT32_MAX, kGroup, 1);
    TNQ_CreateLspNHPNode(3000, 0x0A0A0A0A, ctx);  // no interface block: left out

    JoinArpAgent(arpAgent, kGroup);
    JoinArpAgent(other, 4);
    EXPECT_THAT(arpAgent.Table(), ElementsAreArray(expected[0]));
    EXPECT_THAT(other.Table(), ElementsAreArray(expected[1]));
    EXPECT_EQ(arpAgent.duplicates + other.duplicates, 0U);
    EXPECT_EQ(NodeOf(arpAgent).ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(NodeOf(other).ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
}

// A batch delete of the TE links deletes them a slice at a time, but they are gone at once: a full push that
// begins with the batch names none of their next hops, and when it is over the agent holds none.
TEST_F(ArpPush, AFullPushWhileABatchDeleteRunsNamesNoneOfItsLinks) {
    constexpr uint32_t kLinks = 1'500;
    for (uint32_t ifIndex = 1'000; ifIndex < 1'000 + kLinks; ++ifIndex) {
        TNQ_CreateIfCb(ifIndex, ctx)->IfGroupId = kGroup;
        ASSERT_NE(TNQ_CreateLspNHPNode(ifIndex, 0x0A000001, ctx), nullptr);
    }
    JoinArpAgent(arpAgent, kGroup);
    ASSERT_EQ(arpAgent.Table().size(), kLinks);

    bus.observers.push_back([&](const Envelope& message) {
        if (message.to == arpAgent.id && message.Type() == MSG_ARPPI_PUSH_DATA_BEGIN) {
            bus.Post(config.Encode(
                {ENUM_MSG_APPCFGI_CFG_UPDATE_REQ, {Atom::Of(cfgi::TeLinkRecord{}, QOB_OP_BATCH_DELETE)}}));
        }
    });
    const size_t pushMessages = arpAgent.pushMessages;
    RestartArpAgent(arpAgent);
    EXPECT_EQ(arpAgent.pushes, 2U);
    EXPECT_EQ(arpAgent.pushMessages, pushMessages);
    EXPECT_EQ(TNQ_GetIfCbByIfIndex(1'000 + kLinks - 1, ctx), nullptr);
    EXPECT_THAT(arpAgent.Table(), IsEmpty());
}

}  // namespace
