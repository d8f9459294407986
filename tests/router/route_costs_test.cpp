// Tunnels that inherit the IGP metric follow the cost that RM4 reports for their egress.
#include "tests/support/router_test.h"

using namespace sim;
using testing::IsEmpty;

namespace {

class RouteCosts : public WorkingRouterTest {
protected:
    RouteCosts() { StartRouteManagers(); }

    Tunnel Inheriting(uint32_t n) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.inheritsIgpMetric = true;
        tunnel = tem.Add(tunnel);
        rsvp.Connect(Ingress(n));
        tunnel = tunnel.Up();
        tem.Update(tunnel);
        Settle();
        return tunnel;
    }

    uint32_t MetricSeen(const Tunnel& tunnel) const { return tunnelAgent.Tunnels().at(tunnel.ftId).metric; }
    static Ipv4Addr EgressOf(const Tunnel& tunnel) { return tunnel.key.ipv4.egress; }
};

TEST_F(RouteCosts, TheTunnelAgentGetsTheCostOfTheRouteAndItsChanges) {
    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    const Tunnel tunnel = Inheriting(7);
    EXPECT_TRUE(rm4.Holds(EgressOf(tunnel)));
    EXPECT_EQ(rm4.subscribes, 1U);
    ASSERT_TRUE(tunnelAgent.SeesUp(tunnel));
    EXPECT_EQ(MetricSeen(tunnel), 20U);

    rm4.SetRoute(EgressOf(tunnel), {.cost = 30});
    Settle();
    EXPECT_EQ(MetricSeen(tunnel), 30U);
    EXPECT_EQ(rm4.updateAnswers, 1U);
    Advance(60s);
    EXPECT_EQ(rm4.malformed, 0U) << "the update is answered once";

    tem.Delete(tunnel);
    Settle();
    EXPECT_THAT(rm4.Subscriptions(), IsEmpty());
}

TEST_F(RouteCosts, TunnelsToOneEgressShareItsSubscription) {
    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    const Tunnel first = Inheriting(7);
    const Tunnel second = Inheriting(8);
    ASSERT_EQ(EgressOf(first), EgressOf(second));
    EXPECT_EQ(rm4.subscribes, 1U);
    EXPECT_EQ(MetricSeen(second), 20U);
    tem.Delete(first);
    Settle();
    EXPECT_TRUE(rm4.Holds(EgressOf(second))) << "the other tunnel still follows it";
    tem.Delete(second);
    Settle();
    EXPECT_THAT(rm4.Subscriptions(), IsEmpty());
}

TEST_F(RouteCosts, ARestartedManagerIsSubscribedAgain) {
    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    rm4.SetRoute(EgressOf(P2pTunnel(0x10001)), {.cost = 25});
    const Tunnel tunnel = Inheriting(7);
    const Tunnel other = Inheriting(0x10001);
    ASSERT_NE(EgressOf(tunnel), EgressOf(other));
    RestartRouteManager(rm4);
    Advance(1s);
    EXPECT_TRUE(rm4.Holds(EgressOf(tunnel)));
    EXPECT_TRUE(rm4.Holds(EgressOf(other)));
    rm4.SetRoute(EgressOf(tunnel), {.cost = 40});
    rm4.SetRoute(EgressOf(other), {.cost = 45});
    Settle();
    EXPECT_EQ(MetricSeen(tunnel), 40U);
    EXPECT_EQ(MetricSeen(other), 45U);
}

// A tunnel that is down is announced once the cost of its egress is known. The manager restarts before it
// answers, and is asked again for that cost too.
TEST_F(RouteCosts, ATunnelThatIsDownGetsItsFirstCostFromARestartedManager) {
    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    Tunnel tunnel = P2pTunnel(7);
    tunnel.inheritsIgpMetric = true;
    bus.Drop({.from = rm4.id});
    tunnel = tem.Add(tunnel);
    ASSERT_FALSE(tunnelAgent.Tunnels().contains(tunnel.ftId));
    RestartRouteManager(rm4);
    Advance(30s);
    EXPECT_TRUE(rm4.Holds(EgressOf(tunnel)));
    ASSERT_TRUE(tunnelAgent.Tunnels().contains(tunnel.ftId));
    EXPECT_EQ(MetricSeen(tunnel), 20U);
}

// The manager restarts, and its answer to the new subscription is lost. A tunnel that comes up meanwhile
// gets the cost from the manager's next word of it, though the cost is what it was.
TEST_F(RouteCosts, ATunnelThatCameWhileTheCostWasAskedAgainGetsItUnchanged) {
    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    const Tunnel first = Inheriting(7);
    bus.Drop({.from = rm4.id, .type = MSG_RMI_SUBSCRIBE});
    RestartRouteManager(rm4);
    ASSERT_TRUE(rm4.Holds(EgressOf(first)));
    const Tunnel second = Inheriting(8);
    EXPECT_FALSE(tunnelAgent.Tunnels().contains(second.ftId)) << "its cost is not known yet";

    rm4.SetRoute(EgressOf(first), {.cost = 20});
    Settle();
    ASSERT_TRUE(tunnelAgent.Tunnels().contains(second.ftId));
    EXPECT_EQ(MetricSeen(second), 20U);
    EXPECT_EQ(MetricSeen(first), 20U);
}

TEST_F(RouteCosts, ARefusingManagerIsAskedEveryThreeSecondsUntilItGrants) {
    RestartRouteManager(rm4);
    rm4.refusals = 3;
    const size_t before = rm4.applications;
    RestartRouteManager(rm4);
    EXPECT_EQ(rm4.applications, before + 1);
    for (size_t more = 1; more <= 3; ++more) {
        Advance(3s);
        EXPECT_EQ(rm4.applications, before + 1 + more);
    }
    EXPECT_EQ(rm4.refusals, 0U);
    Advance(30s);
    EXPECT_EQ(rm4.applications, before + 4) << "a grant ends the asking";

    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    const Tunnel tunnel = Inheriting(7);
    EXPECT_EQ(MetricSeen(tunnel), 20U);
}

}  // namespace

namespace {

class RouteCostsWithStandby : public RouteCosts {
protected:
    RouteCostsWithStandby() {
        StartStandby();
        Settle();
    }
};

// Three tunnels to 3.3.3.3, 3.3.3.4 and 3.3.3.5, each the first of its tunnel ids, shown two at a time.
class RouteCostDisplays : public RouteCosts {
protected:
    RouteCostDisplays() {
        for (const uint32_t n : {1U, 0x10001U, 0x20001U}) {
            rm4.SetRoute(EgressOf(P2pTunnel(n)), {.cost = 0x14 + (n >> 16)});
            tunnels.push_back(Inheriting(n));
        }
    }

    ConfigAnswer Page(uint32_t classId, sim::Payload cursor, uint32_t pageSize = 2,
                      std::vector<Condition> conditions = {}) {
        return config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(classId, std::move(conditions), pageSize)}, cursor})
            .value();
    }

    static std::vector<std::string> Records(const ConfigAnswer& page) {
        std::vector<std::string> texts;
        for (const sim::Payload& record : page.records) texts.push_back(HexText(record));
        return texts;
    }

    std::vector<Tunnel> tunnels;
};

TEST_F(RouteCostDisplays, DestinationsArePagedByCursorAndOneThatWentIsPassedOver) {
    const ConfigAnswer first = Page(CLASSID_DIMDYN_DTEROUTEINFO, {});
    EXPECT_EQ(Records(first), std::vector<std::string>({HexText("03030303 02 00000014 00000000"),
                                                        HexText("03030304 02 00000015 00000000")}));
    EXPECT_TRUE(first.more);
    EXPECT_EQ(HexText(first.cursor), HexText("03030305"));
    const ConfigAnswer second = Page(CLASSID_DIMDYN_DTEROUTEINFO, first.cursor);
    EXPECT_EQ(Records(second), std::vector<std::string>({HexText("03030305 02 00000016 00000000")}));
    EXPECT_FALSE(second.more);

    tem.Delete(tunnels[1]);
    Settle();
    EXPECT_EQ(Records(Page(CLASSID_DIMDYN_DTEROUTEINFO, Hex("03030304"))),
              std::vector<std::string>({HexText("03030305 02 00000016 00000000")}));

    const ConfigAnswer one = Page(CLASSID_DIMDYN_DTEROUTEINFO, {}, 2, {{1, be32{0x03030305}}});
    EXPECT_EQ(Records(one), std::vector<std::string>({HexText("03030305 02 00000016 00000000")}));
    EXPECT_FALSE(one.more);
}

TEST_F(RouteCostDisplays, TheTunnelsOfOneDestinationAreShownAndOthersAreNot) {
    EXPECT_EQ(Records(Page(CLASSID_DIMDYN_DTEROUTETNLINFO, {}, 2, {{1, be32{0x03030304}}})),
              std::vector<std::string>({HexText("03030304 01010101 03030304 0001 00000000")}));
    EXPECT_THAT(Page(CLASSID_DIMDYN_DTEROUTETNLINFO, {}).records, IsEmpty()) << "no destination, no tunnel";
    EXPECT_THAT(Page(CLASSID_DIMDYN_DTEROUTETNLINFO, {}, 2, {{1, be32{0x03030309}}}).records, IsEmpty());
}

// A response that holds fewer records than a large page asks for ends before the destination or tunnel that did
// not fit, and the next one goes on with it.
TEST_F(RouteCostDisplays, AListingLargerThanAResponseLosesNoRecord) {
    for (const uint32_t n : {0x30001U, 0x40001U}) {
        rm4.SetRoute(EgressOf(P2pTunnel(n)), {.cost = 0x14 + (n >> 16)});
        Inheriting(n);
    }
    for (const uint32_t n : {2U, 3U, 4U}) Inheriting(n);
    const struct {
        const char* name;
        uint32_t classId;
        std::vector<Condition> conditions;
        size_t records;
    } kListings[] = {
        {"destinations", CLASSID_DIMDYN_DTEROUTEINFO, {}, 5},
        {"tunnels of 3.3.3.3", CLASSID_DIMDYN_DTEROUTETNLINFO, {{1, be32{0x03030303}}}, 4},
    };
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    const auto listing = [&](const Atom& query) {
        std::vector<sim::Payload> records;
        const std::vector<ConfigAnswer> pages = config.Pages(query);
        for (const ConfigAnswer& page : pages) records.insert(records.end(), page.records.begin(), page.records.end());
        return std::pair{records, pages.size()};
    };
    for (const auto& [name, classId, conditions, records] : kListings) {
        const auto [whole, wholePages] = listing(Atom::Query(classId, conditions, 100));
        ASSERT_EQ(whole.size(), records) << name;
        ASSERT_EQ(wholePages, 1u) << name;
        framework.responseRoom = 320 + 2 * whole.front().size();  // two records beside what is kept for the cursor
        const auto [paged, pages] = listing(Atom::Query(classId, conditions, 1000));
        framework.responseRoom = room;
        EXPECT_GT(pages, 1u) << name << ": the room held every record";
        EXPECT_EQ(paged, whole) << name;
    }
}

// A page of no record would hand the client back the cursor it gave, for ever.
TEST_F(RouteCostDisplays, APageOfNoRecordIsRefused) {
    const std::vector<Condition> noDestination;
    const std::vector<Condition> oneDestination{{1, be32{0x03030304}}};
    for (const auto& [classId, conditions] : {std::pair{CLASSID_DIMDYN_DTEROUTEINFO, noDestination},
                                              std::pair{CLASSID_DIMDYN_DTEROUTETNLINFO, oneDestination}}) {
        const ConfigAnswer page = Page(classId, {}, 0, conditions);
        EXPECT_THAT(page.records, IsEmpty()) << std::hex << classId;
        EXPECT_FALSE(page.more) << std::hex << classId << ": a client would ask for the same page again";
        EXPECT_TRUE(page.cursor.empty()) << std::hex << classId;
    }
}

// The answer goes to a master that is no longer there. The new one asks for service and subscribes again.
TEST_F(RouteCostsWithStandby, ASwitchoverBeforeTheAnswerSubscribesTheCostAgain) {
    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    bus.Hold({.from = rm4.id});
    const Tunnel tunnel = Inheriting(7);
    const size_t grants = rm4.grants;
    Switchover();
    bus.Resume({.from = rm4.id});
    Advance(10s);
    EXPECT_GT(rm4.grants, grants) << "the new master asks for service";
    EXPECT_TRUE(rm4.Holds(EgressOf(tunnel)));
    ASSERT_TRUE(tunnelAgent.SeesUp(tunnel));
    EXPECT_EQ(MetricSeen(tunnel), 20U);
    rm4.SetRoute(EgressOf(tunnel), {.cost = 25});
    Settle();
    EXPECT_EQ(MetricSeen(tunnel), 25U);
}

// What the new master sends RM4 is held up past the time when it asks for service again. RM4 gets the
// request, a subscription that a new tunnel asked for meanwhile, then the copy of the request: it begins service
// afresh for the copy too and forgets the subscription. Its second grant says so.
TEST_F(RouteCostsWithStandby, AGrantOfARequestSentAgainSubscribesTheCostsAgain) {
    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    rm4.SetRoute(EgressOf(P2pTunnel(0x10001)), {.cost = 25});
    const Tunnel first = Inheriting(7);
    const size_t grants = rm4.grants;
    const Id promoted = Standby().id;
    std::vector<uint8_t> told;
    bus.observers.push_back([&](const Envelope& message) {
        if (message.to == rm4.id && message.from == promoted) told.push_back(message.Type());
    });
    bus.Hold({.to = rm4.id});
    Switchover();
    Advance(3s);
    const Tunnel second = Inheriting(0x10001);
    ASSERT_NE(EgressOf(first), EgressOf(second));
    Advance(3s);
    bus.Resume({.to = rm4.id});
    Advance(30s);
    ASSERT_EQ(rm4.grants, grants + 2);
    ASSERT_GE(told.size(), 3U);
    ASSERT_EQ(told[0], MSG_RMI_APPLY_SERVICE);
    const auto copy = std::ranges::find(told.begin() + 1, told.end(), MSG_RMI_APPLY_SERVICE);
    ASSERT_NE(std::ranges::find(told.begin(), copy, MSG_RMI_SUBSCRIBE), copy) << "a subscription goes first";
    EXPECT_TRUE(rm4.Holds(EgressOf(first)));
    EXPECT_TRUE(rm4.Holds(EgressOf(second)));
    rm4.SetRoute(EgressOf(first), {.cost = 30});
    rm4.SetRoute(EgressOf(second), {.cost = 35});
    Settle();
    EXPECT_EQ(MetricSeen(first), 30U);
    EXPECT_EQ(MetricSeen(second), 35U);
}

}  // namespace

namespace {

class RouteCostsOverSwitchovers : public RouteCostsWithStandby {};

// A master refused service and demoted before it asks again leaves the asking to the new one, which RM4
// answers.
TEST_F(RouteCostsOverSwitchovers, ADemotedMasterNoLongerAsksForService) {
    rm4.SetRoute(EgressOf(P2pTunnel(7)), {.cost = 20});
    const Tunnel tunnel = Inheriting(7);
    RestartRouteManager(rm4);
    rm4.refusals = 1;
    bus.Hold({.from = rm4.id});
    RestartRouteManager(rm4);
    const Id demoted = Master().id;
    size_t askedByDemoted = 0;
    bus.observers.push_back([&](const Envelope& message) {
        if (message.from == demoted && message.to == rm4.id) ++askedByDemoted;
    });
    Switchover();
    bus.Resume({.from = rm4.id});
    Advance(30s);
    EXPECT_EQ(askedByDemoted, 0U);
    EXPECT_TRUE(rm4.Holds(EgressOf(tunnel)));
    EXPECT_EQ(MetricSeen(tunnel), 20U);
}

}  // namespace
