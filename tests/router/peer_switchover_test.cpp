// A switchover while the interface manager's data are in and RM4's answer is still on its way: the promoted
// master takes over the interfaces, the costs and the next hops from outside.
#include "store/interface.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

// Brings up two boards with two links, holds back RM4's messages while a tunnel waits for its
// route cost, and switches over in that state. Counters of the simulated peers are read just
// before the switchover, so the checks afterwards see only what the promoted master did. They
// compare its interface data, the tunnel's metric and the ARP agent's table with what was set up
// before.
constexpr uint32_t kGroup = 3;
constexpr uint32_t kLinks[] = {21, 22};
// Compared as a whole set with each link's subscription after the switchover, so an attribute too
// many fails like one too few.
const std::set<uint16_t> kWithoutCrc{Ifm::kMtu, Ifm::kAddress, Ifm::kState, Ifm::kGroupId};

class PeersOverASwitchover : public WorkingRouterTest {
protected:
    PeersOverASwitchover() {
        StartIfm();
        StartRouteManagers();
        StartStandby();
        for (uint32_t ifIndex : kLinks) {
            ifm.At(ifIndex) = {.mtu = 1500, .state = 1, .address = 0x0A000000 + ifIndex, .groupId = kGroup};
            config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        }
        Settle();
    }

    // Next hops come with static LSPs, which no client asks for here: both boards are given them.
    std::set<ArpAgent::NextHop> AddNextHops(uint32_t count) {
        std::set<ArpAgent::NextHop> added;
        for (ControlBoard* board : {&firstBoard, &secondBoard}) {
            const zok::Board::Scope scope{board->Platform()};
            for (uint32_t n = 0; n < count; ++n) {
                const ArpAgent::NextHop nextHop{kLinks[n % 2], 0x0A010002 + (n << 8)};
                if (!TNQ_CreateLspNHPNode(nextHop.first, nextHop.second, ContextOf(*board))) {
                    throw std::runtime_error("no next hop");
                }
                added.insert(nextHop);
            }
        }
        return added;
    }

    // The metric of this tunnel is to come from the route to its egress, so it is not seen up
    // before RM4 has answered.
    Tunnel Inheriting(uint32_t n) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.inheritsIgpMetric = true;
        tunnel = tem.Add(tunnel);
        rsvp.Connect(Ingress(n));
        tunnel = tunnel.Up();
        tem.Update(tunnel);
        return tunnel;
    }
};

TEST_F(PeersOverASwitchover, ThePromotedMasterTakesOverInterfacesCostsAndNextHops) {
    const auto nextHops = AddNextHops(600);
    JoinArpAgent(arpAgent, kGroup);
    ASSERT_EQ(arpAgent.Table(), nextHops);
    const Ipv4Addr egress = P2pTunnel(7).key.ipv4.egress;
    rm4.SetRoute(egress, {.cost = 20});

    // The hold must be in place before the tunnel is added and last through the switchover, or the
    // old master would get the cost first.
    bus.Hold({.from = rm4.id});
    const Tunnel tunnel = Inheriting(7);
    ASSERT_FALSE(tunnelAgent.SeesUp(tunnel)) << "it waits for its cost";
    const size_t grants = rm4.grants;
    const size_t registrations = ifm.registrations;
    const size_t pushes = arpAgent.pushes;
    Switchover();
    bus.Resume({.from = rm4.id});
    Advance(10s);

    TNQ_LOCAL_S& master = ContextOf(Master());
    for (uint32_t ifIndex : kLinks) {
        const TNQ_IF_CB_S* ifCb = master.lsps.interfaces.Find(ifIndex);
        ASSERT_NE(ifCb, nullptr) << ifIndex;
        EXPECT_EQ(ifCb->Mtu, 1500U);
        EXPECT_EQ(ifCb->IP4Addr, 0x0A000000 + ifIndex);
        EXPECT_EQ(ifCb->IfGroupId, kGroup);
        EXPECT_EQ(ifm.Subscribed(ifIndex), kWithoutCrc) << ifIndex;
        EXPECT_EQ(ifCb->StateFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);
    }
    EXPECT_EQ(ifm.registrations, registrations + 1);

    EXPECT_GT(rm4.grants, grants);
    EXPECT_TRUE(rm4.Holds(egress));
    ASSERT_TRUE(tunnelAgent.SeesUp(tunnel));
    EXPECT_EQ(tunnelAgent.Tunnels().at(tunnel.ftId).metric, 20U);
    // A second cost shows that the new master follows the route, and does not merely keep the 20
    // it once got.
    rm4.SetRoute(egress, {.cost = 30});
    Settle();
    EXPECT_EQ(tunnelAgent.Tunnels().at(tunnel.ftId).metric, 30U);

    // One push has to bring the ARP agent all 600 next hops, with no duplicates.
    EXPECT_EQ(arpAgent.pushes, pushes + 1);
    EXPECT_EQ(arpAgent.Table(), nextHops);
    EXPECT_EQ(arpAgent.duplicates, 0U);
}

}  // namespace
