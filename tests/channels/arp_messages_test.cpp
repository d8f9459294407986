// ARPI byte by byte, in both directions, with an ARP agent played by hand.
#include "channels/arp.h"
#include "store/interface.h"
#include "tests/support/component_test.h"
#include "tests/support/debug_prints.h"
#include "tnq/memory.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr sim::Id kAgent = 0xA99;

std::string Line(std::string_view hex) {
    std::string text = HexText(Hex(hex));
    std::ranges::replace(text, '\n', ' ');
    return text;
}

// A header of the type, number and batch number given; the rest is zero.
std::string Header(const char* length, const char* flags, const char* type, const char* number,
                   const char* batch = "00000000") {
    return std::string(length) + " " + flags + " " + type + " " + number + " 0000 0000 " + batch + " 00000000";
}

// A next-hop TLV of the type given, on interface 100.
std::string NextHop(const char* type, const char* address) {
    return std::string(" ") + type + " 0018 00000000 00000000 00000000 00000064 " + address + " 00000000";
}

class ArpAgentByHand : public MasterComponentTest {
protected:
    ArpAgentByHand() : agent(bus, kAgent, "arp-by-hand", Interface::Arpi) {
        TNQ_CreateIfCb(100, ctx);
        config.Announce(cfgi::kArp, agent.id);
        haAgent.SetAvailable(agent.id);
        Settle();
    }

    void Tell(std::string_view hex) {
        const auto bytes = Hex(hex);
        agent.Send({bytes.begin(), bytes.end()});
        Settle();
    }

    std::vector<std::string> Heard() {
        Settle();
        std::vector<std::string> heard;
        for (const sim::Envelope& message : std::exchange(agent.received, {})) {
            std::string text = HexText(message.data);
            std::ranges::replace(text, '\n', ' ');
            heard.push_back(text);
        }
        return heard;
    }

    Result Receive(std::string_view hex) {
        const auto bytes = Hex(hex);
        return TNQ_ProcARPIMsg({YAX_RECV_IID_E{}, Raw(Interface::Arpi), kAgent, bytes}, ctx);
    }

    TNQ_ARP_COMP_NODE_S& node() { return *ctx.peers.arp.Find(kAgent); }

    // Takes the agent through registration and an empty full push.
    void Register() {
        Heard();
        Tell(Header("0014", "80", "09", "00000001"));
        Tell(Header("0014", "80", "0b", "00000002", "00000001"));
        Tell(Header("0014", "80", "0c", "00000003", "00000002"));
        Heard();
        ASSERT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    }

    sim::Probe agent;
};

TEST_F(ArpAgentByHand, TheFullPushFollowsTheRegister) {
    TNQ_CreateLspNHPNode(100, 0x0A010102, ctx);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0014", "00", "09", "00000001"))));
    Tell(Header("0014", "00", "09", "00000001"));
    EXPECT_THAT(Heard(), IsEmpty()) << "a register without the ack flag is no acknowledgement";
    Tell(Header("0014", "80", "09", "00000001"));
    EXPECT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_START);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0014", "00", "0b", "00000002", "00000001"))))
        << "the begin names the push data's next number";
    Tell(Header("0014", "80", "0b", "00000002", "00000001"));
    EXPECT_THAT(Heard(),
                ElementsAre(Line(Header("0030", "00", "0d", "0000000a", "00000002") + NextHop("001b", "0a010102")),
                            Line(Header("0014", "00", "0c", "00000003", "00000003"))))
        << "the end names the number after the last batch";
    EXPECT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_END);
    Tell(Header("0014", "80", "0c", "00000003", "00000002"));
    EXPECT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(ArpAgentByHand, AnAnswerOutOfTurnIsRefusedAndCounted) {
    Heard();
    EXPECT_EQ(Receive(Header("0014", "80", "0b", "00000002")), TNQ_ERR);
    EXPECT_EQ(ctx.peers.arpi.untimelyBeginAnswers, 1U);
    EXPECT_EQ(Receive(Header("0014", "80", "0c", "00000002")), TNQ_ERR);
    EXPECT_EQ(ctx.peers.arpi.untimelyEndAnswers, 1U);
    EXPECT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_INIT);
}

TEST_F(ArpAgentByHand, SingleNextHopsAreJoinedAndAcknowledgedOneByOne) {
    Register();
    TNQ_ReliableSendArpProcNhp({100, 0x0A010102}, TLV_ARPPI_ADD_NHP, ctx);
    TNQ_ReliableSendArpProcNhp({100, 0x0A010103}, TLV_ARPPI_DEL_NHP, ctx);
    const std::string both =
        Header("004c", "00", "0e", "00000004") + NextHop("001b", "0a010102") + NextHop("001c", "0a010103");
    EXPECT_THAT(Heard(), ElementsAre(Line(both)));

    // An acknowledgement names the next hop of its last TLV.
    Tell(Header("004c", "80", "0e", "00000004") + NextHop("001b", "0a010102") + NextHop("001c", "0a010103"));
    Advance(6s);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0030", "00", "0e", "00000004") + NextHop("001b", "0a010102"))))
        << "the first is still outstanding";
    Tell(Header("0030", "80", "0e", "00000004") + NextHop("001b", "0a010102"));
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty());
}

// Elements that do not end at the length field are reported, and the next hop found is taken all the same.
TEST_F(ArpAgentByHand, AnAnswerWhoseElementsOverrunIsReportedAndStillTaken) {
    Register();
    TNQ_ReliableSendArpProcNhp({100, 0x0A010102}, TLV_ARPPI_ADD_NHP, ctx);
    Heard();
    EXPECT_EQ(Receive(Header("0034", "80", "0e", "00000004") + NextHop("001b", "0a010102") + " 0000 0008"), TNQ_OK);
    const bool reported = std::ranges::any_of(ctx.diag.lastErrors, [](const LastError& error) {
        return std::string_view(error.text.c_str()).find("Check message length error!") != std::string_view::npos;
    });
    EXPECT_TRUE(reported);
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty()) << "the next hop was acknowledged";
}

TEST_F(ArpAgentByHand, ALostBatchEndsThePushAndIsEchoed) {
    Heard();
    Tell(Header("0014", "80", "09", "00000001"));
    Tell(Header("0014", "80", "0b", "00000002", "00000001"));
    TNQ_CreateLspNHPNode(100, 0x0A010102, ctx);
    Heard();
    Tell(Header("0014", "00", "0f", "00000000"));
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0014", "80", "0f", "00000000"))));
    EXPECT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(Receive(Header("0013", "00", "0f", "00000000")), TNQ_ERR_FAILED) << "a notice that says it is short";
    EXPECT_EQ(Receive("0013 00 0f 00000000 0000 0000 00000000 000000"), TNQ_ERR_MSG_LENGTH)
        << "one shorter than a header";
}

// The echo copies, and the walks read, what the length field says: it must all have arrived.
TEST_F(ArpAgentByHand, AMessageShorterThanItsLengthIsRefused) {
    Register();
    const uint32_t errors = node().counters.decodeErrors;
    EXPECT_EQ(Receive("0100 00 0f 00000000 0000 0000 00000000 00000000"), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(Receive("0014 80 0e 00000000 0000"), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(Receive(Header("0014", "00", "10", "00000000")), TNQ_ERR_MSG_LENGTH) << "an unknown type";
    EXPECT_EQ(node().counters.decodeErrors, errors + 3);
    EXPECT_THAT(Heard(), IsEmpty());
    EXPECT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(Receive(Header("0014", "00", "0a", "00000000")), TNQ_OK);
    EXPECT_EQ(Receive(Header("0014", "00", "0d", "00000000")), TNQ_OK);
}

// Were it taken unmatched, the state would move on while the message stayed outstanding, and its resent
// copy's acknowledgement would then fail the state check for ever.
TEST_F(ArpAgentByHand, AnAnswerThatCannotBeMatchedIsNotTaken) {
    Heard();
    Tell(Header("0014", "80", "09", "00000001"));
    Heard();
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::MessageManager));
    EXPECT_EQ(Receive(Header("0014", "80", "0b", "00000002", "00000001")), TNQ_ERR) << "no probe";
    EXPECT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_START);
    Advance(6s);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0014", "00", "0b", "00000002", "00000001"))));
    EXPECT_EQ(Receive(Header("0014", "80", "0b", "00000002", "00000001")), TNQ_OK);
    EXPECT_EQ(node().ucSmoothState, ACTIVE_SMOOTH_STATE_DOING);

    Tell(Header("0014", "80", "0c", "00000003", "00000002"));
    TNQ_ReliableSendArpProcNhp({100, 0x0A010102}, TLV_ARPPI_ADD_NHP, ctx);
    Heard();
    const std::string answer = Header("0030", "80", "0e", "00000004") + NextHop("001b", "0a010102");
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::MessageManager));
    EXPECT_EQ(Receive(answer), TNQ_ERR);
    Advance(6s);
    EXPECT_EQ(Heard().size(), 1U) << "the next hop is still outstanding";
    EXPECT_EQ(Receive(answer), TNQ_OK);
}

// An interface's own group is served by the lowest PID of that group, even when an agent without a group
// has a lower one; an agent without a group serves only the interfaces whose group has no agent.
TEST_F(ArpAgentByHand, TheAgentOfAnInterfaceIsThatOfItsGroup) {
    for (auto [pid, group] : {std::pair{0x10U, 0U}, {0x30U, 3U}, {0x20U, 3U}}) {
        ASSERT_NE(TNQ_CreateArpCompNode(pid, ctx), nullptr);
        ctx.peers.arp.Find(pid)->uiIfGroupId = group;
    }
    TNQ_CreateIfCb(101, ctx)->IfGroupId = 3;
    TNQ_CreateIfCb(102, ctx)->IfGroupId = 7;
    struct Case {
        uint32_t ifIndex;
        uint32_t servedBy;  // 0: none
        uint32_t groupId;   // as handed back
    };
    for (const Case& c : {Case{101, 0x20, 3}, Case{102, 0x10, 7}, Case{999, 0, 55}}) {
        uint32_t groupId = 55;
        const TNQ_ARP_COMP_NODE_S* arp = TNQ_GetArpCompByNhp({c.ifIndex, 0x0A000001}, groupId, ctx);
        EXPECT_EQ(arp ? arp->pid : 0, c.servedBy) << "interface " << c.ifIndex;
        EXPECT_EQ(groupId, c.groupId) << "interface " << c.ifIndex;
    }
    ctx.peers.arp.Find(0x10)->uiIfGroupId = 4;
    node().uiIfGroupId = 4;
    uint32_t groupId = 0;
    EXPECT_EQ(TNQ_GetArpCompByNhp({102, 0x0A000001}, groupId, ctx), nullptr)
        << "with no agent of its group nor one without a group, no agent serves it";
}

// An agent announced again keeps its node; saying so is no error.
TEST_F(ArpAgentByHand, AnAgentAnnouncedAgainKeepsItsNodeAndIsNoError) {
    ctx.debug.TnqDbgSwitch = Raw(DebugLevel::Error) | Raw(DebugLevel::Info);
    const TNQ_ARP_COMP_NODE_S* first = &node();
    EXPECT_EQ(TNQ_CreateArpCompNode(kAgent, ctx), first);
    EXPECT_THAT(TopicsPrinting(firstBoard, "The Arp comp node is already exist for pid: 0xa99"),
                ElementsAre(SwitchIdOf(DebugLevel::Info)));
}

TEST_F(ArpAgentByHand, OnlyAKnownAvailableAgentIsHeard) {
    const auto bytes = Hex(Header("0014", "80", "09", "00000001"));
    EXPECT_EQ(TNQ_ProcARPIMsg({YAX_RECV_IID_E{}, Raw(Interface::Arpi), 0xB00, bytes}, ctx), 1);
    haAgent.SetUnavailable(agent.id);
    Settle();
    const uint32_t received = node().receivedMsgs;
    EXPECT_EQ(Receive(Header("0014", "80", "09", "00000001")), 1);
    EXPECT_EQ(node().receivedMsgs, received + 1);
    EXPECT_EQ(ctx.peers.arpi.whileUnavailable, 1U);
}

}  // namespace
