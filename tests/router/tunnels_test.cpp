// A TE tunnel's life, as the forwarding engines, the tunnel agent and the tunnel manager see it.
#include "tests/support/router_test.h"
#include "tnq/state/memory.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

Forwarding Over(const Lsp& lsp) { return Forwarding::Sent(lsp.outIfIndex, lsp.nextHop, {lsp.outLabel}); }

// Another LSP of the first tunnel, on a path of its own.
Lsp OtherPath(uint16_t lspId) {
    Lsp lsp = Ingress(1, lspId);
    lsp.outIfIndex += lspId;
    lsp.outLabel += lspId;
    return lsp;
}

class Tunnels : public WorkingRouterTest {
protected:
    // What the two boards keep in their index pools' memory: the pools, and the XC indexes that they hold.
    std::pair<size_t, size_t> IndexBlocks() {
        const auto blocks = [](ControlBoard& board) {
            return board.Platform().memory.LiveBlocks(TNQ_MemHandleId(MemClass::IndexPool));
        };
        return {blocks(Master()), blocks(Standby())};
    }

    Tunnel Update(const Tunnel& tunnel) {
        tem.Update(tunnel);
        Settle();
        return tunnel;
    }
    Forwarding PathOf(const Tunnel& tunnel) { return engine.tables.ForwardIntoTunnel(tunnel.ftId); }
};

TEST_F(Tunnels, LiveFromAddToDelete) {
    const Tunnel tunnel = tem.Add(P2pTunnel());
    EXPECT_EQ(tunnel.code, AnswerCode::Success);
    EXPECT_TRUE(engine.tables.tunnels.Find(tunnel.ftId));
    EXPECT_TRUE(tunnelAgent.Knows(tunnel));
    EXPECT_FALSE(tunnelAgent.SeesUp(tunnel));

    const Lsp lsp = rsvp.Connect(Ingress());
    EXPECT_EQ(PathOf(tunnel), Forwarding::Dropped());
    Update(tunnel.Up());
    EXPECT_EQ(PathOf(tunnel), Over(lsp));
    EXPECT_TRUE(tunnelAgent.SeesUp(tunnel));
    EXPECT_EQ(engine.tables, secondEngine.tables);

    Update(tunnel.Down());
    EXPECT_EQ(PathOf(tunnel), Forwarding::Dropped());
    EXPECT_FALSE(tunnelAgent.SeesUp(tunnel));

    rsvp.Release(lsp);
    tem.Delete(tunnel);
    Settle();
    EXPECT_TRUE(engine.tables.Empty());
    EXPECT_TRUE(secondEngine.tables.Empty());
    EXPECT_THAT(tunnelAgent.Tunnels(), IsEmpty());
    EXPECT_THAT(tem.errors, IsEmpty());
}

TEST_F(Tunnels, MakeBeforeBreakNeverDropsAPacket) {
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const Lsp old = rsvp.Connect(Ingress());
    Update(tunnel.Up(1));

    std::vector<Forwarding> paths{PathOf(tunnel)};
    const auto watch = [&] {
        while (bus.Step()) {
            if (PathOf(tunnel) != paths.back()) paths.push_back(PathOf(tunnel));
        }
    };
    const Lsp better = OtherPath(2);
    rsvp.AskToConnect(better);
    watch();

    // Naming the new LSP as the one in the making moves nothing.
    Tunnel making = tunnel.Up(1);
    making.lspIds[TNQ_SLOT_PRIMARY_MBB] = 2;
    const uint64_t downloads = engine.tables.tunnels.updates;
    tem.Update(making);
    watch();
    EXPECT_EQ(engine.tables.tunnels.updates, downloads);

    tem.Update(tunnel.Up(2));
    watch();
    rsvp.Release(old);
    watch();
    EXPECT_THAT(paths, ElementsAre(Over(old), Over(better)));
    EXPECT_EQ(engine.tables.nhlfes.size(), 1);
}

TEST_F(Tunnels, TrafficFollowsTheWorkingLspOfAHotStandbyPair) {
    Tunnel tunnel = tem.Add(P2pTunnel()).Up(1, 2);
    const Lsp primary = rsvp.Connect(Ingress());
    const Lsp secondary = rsvp.Connect(OtherPath(2));
    EXPECT_EQ(PathOf(Update(tunnel)), Over(primary));
    tunnel.working = TNQ_SLOT_SECONDARY;
    EXPECT_EQ(PathOf(Update(tunnel)), Over(secondary));
}

TEST_F(Tunnels, AnUpdateIsDownloadedOnlyIfTheEnginesUseWhatChanged) {
    struct Case {
        const char* what;
        void (*change)(Tunnel&);
        uint64_t downloads;
    };
    const Case cases[] = {
        {"nothing", [](Tunnel&) {}, 0},
        {"mtu", [](Tunnel& t) { t.mtu = 9000; }, 0},
        {"metric", [](Tunnel& t) { t.absoluteMetric = 7; }, 0},
        {"weight", [](Tunnel& t) { t.weight = 3; }, 1},
        {"wait to restore", [](Tunnel& t) { t.wtrTime = 10; }, 1},
        {"protection type", [](Tunnel& t) { t.protectType = 1; }, 1},
        {"nothing again", [](Tunnel&) {}, 0},
        {"status", [](Tunnel& t) { t.up = false; }, 1},
    };
    Tunnel tunnel = tem.Add(P2pTunnel()).Up();
    rsvp.Connect(Ingress());
    Update(tunnel);
    for (const Case& each : cases) {
        const uint64_t downloads = engine.counts.downloads;
        const uint64_t announcements = tunnelAgent.counts.updates;
        each.change(tunnel);
        Update(tunnel);
        EXPECT_EQ(engine.counts.downloads - downloads, each.downloads) << each.what;
        EXPECT_EQ(tunnelAgent.counts.updates - announcements, 1) << each.what;
    }
}

TEST_F(Tunnels, AnLspIdThatNamesNoLspEmptiesItsSlotAndIsNotified) {
    const Tunnel tunnel = tem.Add(P2pTunnel());
    rsvp.Connect(Ingress());
    Update(tunnel.Up(1));
    Update(tunnel.Up(5, 6));
    EXPECT_EQ(PathOf(tunnel), Forwarding::Dropped());
    ASSERT_THAT(tem.errors, SizeIs(1));
    EXPECT_EQ(tem.errors[0].code, AnswerCode::InvalidLsp);
    EXPECT_THAT(tem.errors[0].lspIds, ElementsAre(5, 6, 0, 0));

    const Lsp late = rsvp.Connect(OtherPath(5));
    EXPECT_EQ(PathOf(Update(tunnel.Up(5))), Over(late));
}

TEST_F(Tunnels, AnUnknownTunnelIsAnErrorInAnUpdateAndNoneInADelete) {
    tem.Delete(P2pTunnel());
    Settle();
    EXPECT_THAT(tem.errors, IsEmpty());
    Update(P2pTunnel().Up());
    ASSERT_THAT(tem.errors, SizeIs(1));
    EXPECT_EQ(tem.errors[0].code, AnswerCode::NoTunnel);
    EXPECT_EQ(engine.tables.tunnels.updates + engine.tables.tunnels.deletes, 0);
}

TEST_F(Tunnels, ARepeatedAddGetsTheSameAnswerAndChangesNothing) {
    const Tunnel first = tem.Add(P2pTunnel());
    Tunnel again = P2pTunnel();
    again.weight = 9;
    again = tem.Add(again);
    EXPECT_EQ(again.code, AnswerCode::Success);
    EXPECT_EQ(again.ftId, first.ftId);
    EXPECT_EQ(engine.tables.tunnels.updates, 1);
    EXPECT_EQ(tunnelAgent.counts.updates, 1);
}

TEST_F(Tunnels, OnlyTheAnnouncementWaitsForTheCostOfTheRoute) {
    Tunnel tunnel = P2pTunnel();
    tunnel.inheritsIgpMetric = true;
    tunnel = tem.Add(tunnel).Up();
    const Lsp lsp = rsvp.Connect(Ingress());
    EXPECT_EQ(PathOf(Update(tunnel)), Over(lsp));
    EXPECT_FALSE(tunnelAgent.Knows(tunnel));

    tunnel.absoluteMetric = 7;
    ASSERT_TRUE(tunnelAgent.SeesUp(Update(tunnel)));
    EXPECT_EQ(tunnelAgent.Tunnels().at(tunnel.ftId).metric, 7);

    tunnel.inheritsIgpMetric = false;
    EXPECT_EQ(tunnelAgent.Tunnels().at(Update(tunnel).ftId).metric, 0);
}

// Until the tunnel manager names what takes a released LSP's place, the tunnel's slot still names the LSP's XC
// index, and another LSP given that index would take the tunnel's traffic. A board that starts as the standby
// builds its pools from what the master backs up, so once it takes over, the lowest free index of its own half
// comes first: here the one that this board gave the LSP when it was the master before. The standby holds the
// index as well, for the next takeover.
TEST_F(Tunnels, AReleasedLspsXcIndexIsNotGivenAgainWhileATunnelsSlotNamesIt) {
    StartStandby();
    Advance(10s);
    Switchover();
    Advance(10s);
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const Lsp lsp = rsvp.Connect(Ingress());
    Update(tunnel.Up());
    for (int restarts = 0; restarts < 2; ++restarts) {
        Failover();
        StartStandby();
        Advance(10s);
    }
    ASSERT_EQ(PathOf(tunnel), Over(lsp));

    const auto idle = IndexBlocks();
    rsvp.Release(lsp);
    Settle();
    rsvp.AskToConnect(Many(Ingress, 4, 2));
    Settle();
    EXPECT_EQ(PathOf(tunnel), Forwarding::Dropped());
    EXPECT_EQ(IndexBlocks(), std::pair(idle.first + 1, idle.second + 1));

    const Lsp next = rsvp.Connect(OtherPath(2));
    EXPECT_EQ(PathOf(Update(tunnel.Up(2))), Over(next));
    EXPECT_EQ(IndexBlocks(), idle);
    EXPECT_THAT(tem.errors, IsEmpty());
}

// Whatever ends the slot's claim gives the index back on both boards: here the tunnel goes.
TEST_F(Tunnels, AnXcIndexHeldForASlotGoesBackWithTheTunnel) {
    StartStandby();
    Advance(10s);
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const Lsp lsp = rsvp.Connect(Ingress());
    Update(tunnel.Up());
    const auto idle = IndexBlocks();
    rsvp.Release(lsp);
    Settle();
    EXPECT_EQ(IndexBlocks(), std::pair(idle.first + 1, idle.second + 1));
    tem.Delete(tunnel);
    Settle();
    EXPECT_EQ(IndexBlocks(), idle);
    EXPECT_TRUE(engine.tables.Empty());
}

}  // namespace
