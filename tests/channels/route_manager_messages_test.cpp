// RMI byte by byte, in both directions, with the route managers played by hand.
#include "channels/route.h"
#include "channels/route_codec.h"
#include "host/qwixt_faults.h"
#include "slspm/static_lsp.h"
#include "store/subscription.h"
#include "store/tunnel_subscription.h"
#include "tests/resource/server_fixture.h"
#include "tnlc/metric.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The extended heads that TNQ writes, and the route TLVs of 10.0.0.9.
const std::string kRm4Head = " 0001 0014 00000000 00000000 00000004 00000000 00000001 ";
const std::string kRm6Head = " 0001 0014 00000000 00000000 00000006 00000000 00000001 ";
const std::string kRoute = " 0020 0014 00 00 0000 00000000 0000000a 20 000000 0a000009 ";
const std::string kDirectRoute = " 0020 0014 01 00 0000 00000000 0000000a 20 000000 0a000009 ";
const std::string kSid = "20010db8 00000000 00000000 00000001";
const std::string kRoute6 = " 0020 0020 00 00 0000 00000000 0000020a 80 000000 " + kSid;

// The route managers of the router stay silent; these are played by hand. Bits 16 to 23 say which is which.
constexpr sim::Id kRm4ByHand = 0x00710099;
constexpr sim::Id kRm6ByHand = 0x00230099;

// A manager's answer to an apply for service, numbered as the request was.
std::string ApplyAnswer(const std::string& number, const std::string& result) {
    return "0014 00 0c " + number + " 0009 " + result + " 00000000 00000001";
}

std::string ApplyRequest(const std::string& number, const std::string& head) {
    return "0038 00 0c " + number + " 0000 0000 00000000 00000001" + head + "0004 0008 00000001 00000006";
}

class RouteManagerByHand : public LspStoreTest {
protected:
    RouteManagerByHand(cfgi::CompType type, sim::Id pid) : manager(bus, pid, "route-manager", Interface::Rmi) {
        StartMaster();
        Join(type, manager);
        Settle();
    }

    void Tell(std::string_view hex) {
        const auto bytes = Hex(hex);
        manager.Send({bytes.begin(), bytes.end()});
        Settle();
    }

    std::vector<std::string> Heard() {
        Settle();
        std::vector<std::string> heard;
        for (const sim::Envelope& message : std::exchange(manager.received, {})) {
            std::string text = HexText(message.data);
            std::ranges::replace(text, '\n', ' ');
            heard.push_back(text);
        }
        return heard;
    }

    static std::string Line(std::string_view hex) {
        std::string text = HexText(Hex(hex));
        std::ranges::replace(text, '\n', ' ');
        return text;
    }

    // Has the manager grant the last apply for service that it heard.
    void Grant() {
        const auto heard = Heard();
        ASSERT_FALSE(heard.empty());
        Tell(ApplyAnswer(heard.back().substr(9, 8), "0000"));
    }

    // The manager refuses service twice (usResult 5), then grants it.
    void ExpectAskedUntilGranted(const std::string& head) {
        Heard();
        Tell(ApplyAnswer("00000001", "0005"));
        Tell(ApplyAnswer("00000001", "0005"));
        Advance(2900ms);
        EXPECT_THAT(Heard(), IsEmpty()) << "a second refusal of the same request starts no second timer";
        Advance(200ms);
        EXPECT_THAT(Heard(), ElementsAre(Line(ApplyRequest("00000002", head))));
        Tell(ApplyAnswer("00000002", "0005"));
        Advance(3s);
        EXPECT_THAT(Heard(), ElementsAre(Line(ApplyRequest("00000003", head))));
        Tell(ApplyAnswer("00000003", "0000"));
        Advance(10s);
        EXPECT_THAT(Heard(), IsEmpty());
    }

    // Has the channel refuse the next send to the manager, as a full channel would.
    void RefuseNextSend() { firstBoard.Platform().Service<zok::QwixtFaults>().refusals[manager.id] = 1; }

    sim::Probe manager;
};

class Rm4ByHand : public RouteManagerByHand {
protected:
    Rm4ByHand() : RouteManagerByHand(cfgi::kRm4, kRm4ByHand) {}

    TNQ_ROUTE_SUBS_NODE_S& Followed(Ipv4Addr destination) {
        TNQ_ROUTE_SUBS_NODE_S* route = TNQ_CreateRouteSubsNode(destination, ctx);
        if (!route) throw std::runtime_error("no route node");
        return *route;
    }
};

class Rm6ByHand : public RouteManagerByHand {
protected:
    Rm6ByHand() : RouteManagerByHand(cfgi::kRm6, kRm6ByHand) {}
};

TEST_F(Rm4ByHand, ServiceIsAskedForAndGranted) {
    EXPECT_THAT(Heard(), ElementsAre(Line(ApplyRequest("00000001", kRm4Head))));
    Tell(ApplyAnswer("00000001", "0000"));
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty()) << "an answered apply is not resent";
}

TEST_F(Rm4ByHand, ARefusalIsAskedAgainEveryThreeSecondsUntilGranted) { ExpectAskedUntilGranted(kRm4Head); }

TEST_F(Rm6ByHand, ARefusalIsAskedAgainEveryThreeSecondsUntilGranted) { ExpectAskedUntilGranted(kRm6Head); }

TEST_F(Rm4ByHand, ACostIsSubscribedAnsweredAndUpdated) {
    Grant();
    TNQ_ROUTE_SUBS_NODE_S& route = Followed(0x0A000009);
    ASSERT_EQ(TNQ_SendSubscribeRouteMsgToRm4({0x0A000009, 24, 0, 77}, TNQ_RMI_OPER_SUBSCRIBE, ctx), TNQ_OK);
    EXPECT_THAT(Heard(), ElementsAre(Line("0044 00 0e 00000002 0009 0000 00000000 00000001" + kRm4Head + kRoute)))
        << "a host route whatever the request's mask, and without the request's number";

    // The result: the route, then the active route with its cost at offset 24.
    const std::string result = "0021 0034" + kRoute + "0009 0018 00*20 00000014";
    Tell("004c 00 0e 00000009 0009 0000 00000000 00000001" + result);
    EXPECT_EQ(route.SubState, RouteSubscriptionState::None) << "a wrong number is not the request's answer";
    Tell("004c 00 0e 00000002 0009 0000 00000000 00000001" + result);
    EXPECT_EQ(route.SubState, RouteSubscriptionState::CostKnown);
    EXPECT_EQ(route.cost, 20U);
    EXPECT_EQ(route.maskLength, 32);
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty()) << "the answered subscribe is not resent";

    Tell("004c 00 13 00001000 0009 0000 00000000 00000001 0021 0034" + kRoute + "0009 0018 00*20 0000001e");
    EXPECT_EQ(route.cost, 30U);
    EXPECT_THAT(Heard(), ElementsAre(Line("0044 80 13 00001000 0009 0000 00000000 00000001" + kRm4Head + kRoute)));
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty()) << "the answer to an update is sent once";
}

TEST_F(Rm4ByHand, AnUnsubscribeIsCompletedByItsAnswer) {
    Grant();
    TNQ_SendSubscribeRouteMsgToRm4({0x0A000009, 32, 0, 0}, TNQ_RMI_OPER_UNSUBSCRIBE, ctx);
    EXPECT_THAT(Heard(), ElementsAre(Line("0044 00 0f 00000002 0009 0000 00000000 00000001" + kRm4Head + kRoute)));
    Tell("0030 00 0f 00000002 0009 0000 00000000 00000001" + kRoute);
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(Rm4ByHand, ADirectRoutesOutInterfaceReachesItsNextHopNode) {
    Grant();
    ASSERT_EQ(TNQ_SLSPM_CreateRouteSubsNode({0x0A000009, 32}, ctx), TNQ_OK);
    // The route TLV has to come before the IID for the out-interface to count.
    const std::string iid = "0028 0028 00*28 0011 0008 00000007 0a000009";
    Tell("005c 00 13 00001000 0009 0000 00000000 00000001 0021 0044" + iid + kDirectRoute);
    EXPECT_EQ(TNQ_GetRouteSubsOutIfIndex(0x0A000009, ctx), 0U) << "the IID was read while the route was not yet direct";
    Tell("005c 00 13 00001001 0009 0000 00000000 00000001 0021 0044" + kDirectRoute + iid);
    EXPECT_EQ(TNQ_GetRouteSubsOutIfIndex(0x0A000009, ctx), 7U);
    Tell("005c 00 13 00001002 0009 0000 00000000 00000001 0021 0044" + kRoute +
         "0028 0028 00*28 0011 0008 00000009 0a000009");
    EXPECT_EQ(TNQ_GetRouteSubsOutIfIndex(0x0A000009, ctx), 7U) << "only a direct route says where its next hop is";
}

// A node made for a first user that is refused would keep every later user of the next hop from subscribing.
TEST_F(Rm4ByHand, ARefusedFirstUserLeavesNoNodeBehind) {
    Grant();
    const Ipv4Addr nextHop = 0x0A010102;
    EXPECT_EQ(TNQ_ProcRm4SubscribeRoute({RouteUserType::BiSlspDirection, 5, 1}, nextHop, ctx), TNQ_ERR_FAILED)
        << "there is no such static LSP";
    EXPECT_EQ(TNQ_ProcRm4SubscribeRoute({RouteUserType::StaticCrLsp, 6, 0}, nextHop, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(TNQ_ProcRm4SubscribeRoute({RouteUserType{0x55}, 7, 0}, nextHop, ctx), TNQ_OK);
    EXPECT_TRUE(ctx.lsps.slspRouteSubscriptions.Empty());
    EXPECT_THAT(Heard(), IsEmpty());
    EXPECT_EQ(TNQ_ProcRm4SubscribeRoute({RouteUserType::BiSlspDirection, 5, 1}, 0, ctx), TNQ_OK) << "no address";
}

// A manager that is gone is not heard: what it sent before it went is counted and dropped, and nothing is
// asked of it.
TEST_F(Rm4ByHand, AManagerThatIsGoneIsCountedAndNotHeard) {
    Grant();
    TNQ_ROUTE_SUBS_NODE_S& route = Followed(0x0A000009);
    route.cost = 5;
    haAgent.SetUnavailable(manager.id);
    Settle();
    const uint32_t received = ctx.peers.rm4.receivedMsgs;
    const auto update =
        Hex("004c 00 13 00001000 0009 0000 00000000 00000001 0021 0034" + kRoute + "0009 0018 00*20 0000001e");
    EXPECT_EQ(TNQ_ProcRecvRmiMsg({YAX_RECV_IID_E{}, 0x300, kRm4ByHand, update}, ctx), TNQ_OK);
    EXPECT_EQ(ctx.peers.rm4.receivedMsgs, received + 1);
    EXPECT_EQ(route.cost, 5U) << "the update of a manager that is gone is not applied";
    EXPECT_EQ(TNQ_SendSubscribeRouteMsgToRm4({0x0A000009, 32, 0, 0}, TNQ_RMI_OPER_SUBSCRIBE, ctx), TNQ_RMI_REFUSED);
    EXPECT_THAT(Heard(), IsEmpty()) << "neither answered nor subscribed";
}

TEST_F(Rm4ByHand, AGrantDropsTheNextHopsOfStaticLsps) {
    ASSERT_EQ(TNQ_SLSPM_CreateRouteSubsNode({0x0A010102, 32}, ctx), TNQ_OK);
    Grant();
    EXPECT_TRUE(ctx.lsps.slspRouteSubscriptions.Empty());
    EXPECT_THAT(Heard(), IsEmpty()) << "nothing is unsubscribed";
}

// A grant takes the whole tree away at once, and the old nodes are freed afterwards, a slice at a time: a next
// hop subscribed meanwhile is made anew, and sees nothing of what the old node knew.
TEST_F(Rm4ByHand, AGrantTakesTheNextHopsAwayAtOnceAndFreesThemLater) {
    for (Ipv4Addr nextHop = 0x0A000001; nextHop <= 0x0A001800; ++nextHop) {
        ASSERT_EQ(TNQ_SLSPM_CreateRouteSubsNode({nextHop, 32}, ctx), TNQ_OK);
    }
    ctx.lsps.slspRouteSubscriptions.Find({0x0A000005, 32})->outIfIndex = 7;
    const size_t held = firstBoard.Platform().memory.LiveBlocks(TNQ_MemHandleId(MemClass::Subscription));
    TNQ_DestroyRouteSubsTree(ctx);
    EXPECT_TRUE(ctx.lsps.slspRouteSubscriptions.Empty());
    EXPECT_EQ(TNQ_GetRouteSubsOutIfIndex(0x0A000005, ctx), 0xFFFFFFFFU);
    ASSERT_EQ(TNQ_SLSPM_CreateRouteSubsNode({0x0A000005, 32}, ctx), TNQ_OK) << "its key is free";
    EXPECT_EQ(firstBoard.Platform().memory.LiveBlocks(TNQ_MemHandleId(MemClass::Subscription)), held + 1)
        << "nothing freed yet";
    Settle();
    EXPECT_TRUE(ctx.lsps.droppedRouteSubscriptions.Empty());
    EXPECT_EQ(firstBoard.Platform().memory.LiveBlocks(TNQ_MemHandleId(MemClass::Subscription)), held + 1 - 0x1800);
    EXPECT_EQ(ctx.lsps.slspRouteSubscriptions.Size(), 1U);
}

TEST_F(Rm4ByHand, WhatIsNotForTheManagerIsRefused) {
    Grant();
    const YAX_MSG_S other{YAX_RECV_IID_E{}, 0x300, 0x00720001, {}};
    EXPECT_EQ(TNQ_ProcRecvRmiMsg(other, ctx), 1);
    const auto unknown = Hex("0014 00 0d 00000001 0009 0000 00000000 00000001");
    EXPECT_EQ(TNQ_ProcRecvRmiMsg({YAX_RECV_IID_E{}, 0x300, kRm4ByHand, unknown}, ctx), TNQ_ERR_MSG_LENGTH);
    const auto shortApply = Hex("0013 00 0c 00000001 0009 0000 00000000 00000001");
    EXPECT_EQ(TNQ_ProcRecvRmiMsg({YAX_RECV_IID_E{}, 0x300, kRm4ByHand, shortApply}, ctx), 1);
}

// An answer cut short before its result is no grant: the apply stays outstanding and is sent again.
TEST_F(Rm4ByHand, AnAnswerCutShortGrantsNothing) {
    EXPECT_THAT(Heard(), ElementsAre(Line(ApplyRequest("00000001", kRm4Head))));
    const auto cut = Hex("0014 00 0c 00000001 0009");
    EXPECT_EQ(TNQ_ProcRecvRmiMsg({YAX_RECV_IID_E{}, 0x300, kRm4ByHand, cut}, ctx), 1);
    Advance(60s);
    EXPECT_THAT(Heard(), testing::Not(IsEmpty())) << "the apply is resent until a whole answer comes";
}

// A TLV whose length runs past the message, or a nested list that runs past its TLV, is read no further.
TEST_F(Rm4ByHand, NoReadGoesPastWhatArrived) {
    Grant();
    TNQ_ROUTE_SUBS_NODE_S& route = Followed(0x0A000009);
    route.cost = 5;
    Tell("0030 00 13 00001000 0009 0000 00000000 00000001 0021 00ff" + kRoute);
    Tell("0020 00 13 00001001 0009 0000 00000000 00000001 0021 0008 0020 0014 00 00 0000");
    EXPECT_EQ(route.cost, 5U);
    EXPECT_EQ(Heard().size(), 1U) << "only the update whose result lies inside the message is applied and answered";
    // An active route too short for its cost reads the cost as 0.
    Tell("003c 00 13 00001002 0009 0000 00000000 00000001 0021 0024" + kRoute + "0009 0008 00*8");
    EXPECT_EQ(route.cost, 0U);
}

TEST_F(Rm6ByHand, ASidIsSubscribedAndItsIidStored) {
    Grant();
    const TNQ_LSP_KEY_S lsp = LspKeyOf(LspKeyType::Srh, 3);
    Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
    sid[15] = 1;
    ASSERT_EQ(TNQ_ProcRm6SubscribeRoute(lsp, sid, ctx), TNQ_OK);
    EXPECT_THAT(Heard(), ElementsAre(Line("0050 00 0e 00000002 0009 0000 00000000 00000001" + kRm6Head + kRoute6)));
    ASSERT_EQ(TNQ_ProcRm6SubscribeRoute(LspKeyOf(LspKeyType::Srh, 4), sid, ctx), TNQ_OK);
    EXPECT_THAT(Heard(), IsEmpty()) << "a SID is subscribed once";

    // The route, the IID with its next hop, the IIDG, and an active route of a group.
    Tell("00b0 00 0e 00000002 0009 0000 00000000 00000001 0021 0098" + kRoute6 +
         "0028 0034 00000063 00*24 0011 0014 00000008 00*16 0046 0004 00000042 0009 0030 00*44 0015 0000");
    const TNQ_SRH_SID_INFO_S* info = ctx.tunnels.sids.Find(sid);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->IID, 0x63U);
    EXPECT_EQ(info->IIDG, 0x42U);
    EXPECT_EQ(info->Flag, 1);
    EXPECT_EQ(info->OutIfIndex, 8U);
    EXPECT_EQ(info->SubState, 2);

    TNQ_ProcRm6UnsubscribeRoute(lsp, sid, ctx);
    EXPECT_THAT(Heard(), IsEmpty()) << "another LSP still uses the SID";
    TNQ_ProcRm6UnsubscribeRoute(LspKeyOf(LspKeyType::Srh, 4), sid, ctx);
    EXPECT_THAT(Heard(), ElementsAre(Line("0050 00 0f 00000003 0009 0000 00000000 00000001" + kRm6Head + kRoute6)));
    EXPECT_EQ(ctx.tunnels.sids.Find(sid), nullptr);
}

TEST_F(Rm6ByHand, AnAnswerWithOnlyTheRouteReportsNoIid) {
    Grant();
    Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
    sid[15] = 1;
    ASSERT_EQ(TNQ_ProcRm6SubscribeRoute(LspKeyOf(LspKeyType::Srh, 3), sid, ctx), TNQ_OK);
    Heard();
    Tell("003c 00 0e 00000002 0009 0000 00000000 00000001 0021 0024" + kRoute6);
    const TNQ_SRH_SID_INFO_S* info = ctx.tunnels.sids.Find(sid);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->IID, 0xFFFFFFFFU);
    EXPECT_EQ(info->IIDG, 0xFFFFFFFFU);
    EXPECT_EQ(info->Flag, 0);
    EXPECT_EQ(info->MaskLen, 128);
}

// An update of RM6 is taken unverified and answered once, under its own number, with the SID's route.
TEST_F(Rm6ByHand, AnUpdateOfASidIsAppliedAndAnsweredOnce) {
    Grant();
    Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
    sid[15] = 1;
    ASSERT_EQ(TNQ_ProcRm6SubscribeRoute(LspKeyOf(LspKeyType::Srh, 3), sid, ctx), TNQ_OK);
    Heard();
    Tell("003c 00 0e 00000002 0009 0000 00000000 00000001 0021 0024" + kRoute6);
    Tell("0064 00 13 00002000 0009 0000 00000000 00000001 0021 004c" + kRoute6 + "0028 0024 00000071 00*32");
    const TNQ_SRH_SID_INFO_S* info = ctx.tunnels.sids.Find(sid);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->IID, 0x71U);
    EXPECT_THAT(Heard(), ElementsAre(Line("0050 80 13 00002000 0009 0000 00000000 00000001" + kRm6Head + kRoute6)));
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty()) << "the answer to an update is sent once";
}

// While RM6 cannot take the subscribe the SID stays unsubscribed, and its next LSP asks again.
TEST_F(Rm6ByHand, ASidThatCouldNotBeSubscribedIsTriedAgain) {
    Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
    sid[15] = 1;
    Grant();
    haAgent.SetUnavailable(manager.id);
    Settle();
    EXPECT_EQ(TNQ_ProcRm6SubscribeRoute(LspKeyOf(LspKeyType::Srh, 3), sid, ctx), TNQ_RMI_REFUSED);
    haAgent.SetAvailable(manager.id);
    Grant();
    EXPECT_EQ(TNQ_ProcRm6SubscribeRoute(LspKeyOf(LspKeyType::Srh, 4), sid, ctx), TNQ_OK);
    EXPECT_EQ(Heard().size(), 1U);
}

// A subscribe that the channel refused is not held as sent: the next user of the destination or SID asks again.
TEST_F(Rm4ByHand, ACostTheChannelRefusedIsAskedForAgain) {
    Grant();
    RefuseNextSend();
    EXPECT_EQ(TNQ_SendSubscribeRouteMsgToRm4({0x0A000009, 32, 0, 0}, TNQ_RMI_OPER_SUBSCRIBE, ctx), TNQ_RMI_REFUSED);
    EXPECT_THAT(Heard(), IsEmpty());

    TNQ_TUNNEL_CB_S& first = AddTunnel(1);
    first.InheritIgpMetricFlag = 1;
    RefuseNextSend();
    ASSERT_EQ(TNQ_ProcTnlCostSubscribe(first, ctx), TNQ_OK);
    const TNQ_ROUTE_SUBS_NODE_S* route = TNQ_GetRouteSubsNode(kEgressId, ctx);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->SubState, RouteSubscriptionState::None);
    EXPECT_THAT(Heard(), IsEmpty());

    TNQ_TUNNEL_CB_S& second = AddTunnel(2);
    second.InheritIgpMetricFlag = 1;
    ASSERT_EQ(TNQ_ProcTnlCostSubscribe(second, ctx), TNQ_OK);
    EXPECT_EQ(route->SubState, RouteSubscriptionState::Sent);
    EXPECT_EQ(Heard().size(), 1U) << "the second tunnel to the destination subscribes its cost";
}

TEST_F(Rm6ByHand, ASidTheChannelRefusedIsSubscribedByItsNextLsp) {
    Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
    sid[15] = 1;
    Grant();
    RefuseNextSend();
    EXPECT_EQ(TNQ_ProcRm6SubscribeRoute(LspKeyOf(LspKeyType::Srh, 3), sid, ctx), TNQ_RMI_REFUSED);
    ASSERT_NE(ctx.tunnels.sids.Find(sid), nullptr);
    EXPECT_EQ(ctx.tunnels.sids.Find(sid)->SubState, 0);
    EXPECT_THAT(Heard(), IsEmpty());
    EXPECT_EQ(TNQ_ProcRm6SubscribeRoute(LspKeyOf(LspKeyType::Srh, 4), sid, ctx), TNQ_OK);
    EXPECT_EQ(ctx.tunnels.sids.Find(sid)->SubState, 1);
    EXPECT_THAT(Heard(), ElementsAre(Line("0050 00 0e 00000002 0009 0000 00000000 00000001" + kRm6Head + kRoute6)));
}

}  // namespace
