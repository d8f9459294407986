// Tunnels as the tunnel agent sees them.
#include "sim/agreement/agreement.h"
#include "tests/support/router_test.h"

using namespace sim;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

class TunnelRegistration : public WorkingRouterTest {
protected:
    // Tunnels are added first, then their LSPs are connected, and only when that has settled are
    // they reported up. The returned copies are already in the up state and in order of number, so
    // element i is tunnel first + i.
    std::vector<Tunnel> BringUp(uint32_t count, uint32_t first = 1) {
        std::vector<Tunnel> tunnels;
        for (uint32_t n = first; n < first + count; ++n) tunnels.push_back(tem.Add(P2pTunnel(n)).Up());
        rsvp.AskToConnect(Many(Ingress, count, first));
        Settle();
        tem.Update(tunnels);
        Settle();
        return tunnels;
    }

    // Only the agent's end and the message type are given, so the link is not tied to a particular
    // peer.
    Link ToAgent(uint8_t type) const { return {.to = tunnelAgent.id, .type = type}; }
    Link FromAgent(uint8_t type) const { return {.from = tunnelAgent.id, .type = type}; }
};

TEST_F(TunnelRegistration, ATunnelIsSeenUpDownAndDeleted) {
    EXPECT_EQ(tunnelAgent.counts.producers, 2U);
    const Tunnel tunnel = tem.Add(P2pTunnel(7));
    EXPECT_FALSE(tunnelAgent.SeesUp(tunnel));

    Lsp lsp = Ingress(7);
    lsp.bandwidth = 100'000'000;
    rsvp.Connect(lsp);
    tem.Update(tunnel.Up());
    Settle();
    ASSERT_TRUE(tunnelAgent.SeesUp(tunnel));
    const TunnelAgent::Entry seen = tunnelAgent.Tunnels().at(tunnel.ftId);
    // The agent's figure is 1000 times the number given to RSVP, 100'000'000 becoming
    // 100'000'000'000.
    EXPECT_EQ(seen.bandwidth, 100'000'000'000U);
    EXPECT_EQ(seen.stId, tunnel.stId);
    EXPECT_EQ(seen.ifIndex, tunnel.ifIndex);
    EXPECT_EQ(seen.egress, tunnel.key.ipv4.egress);

    tem.Update(tunnel.Down());
    Settle();
    // Going down changes the state of the entry but keeps it; only the delete below removes it.
    EXPECT_TRUE(tunnelAgent.Knows(tunnel));
    EXPECT_FALSE(tunnelAgent.SeesUp(tunnel));

    tem.Delete(tunnel);
    Settle();
    EXPECT_THAT(tunnelAgent.Tunnels(), IsEmpty());
}

TEST_F(TunnelRegistration, ALostDeleteShowsAtTheNextKeepalive) {
    const auto tunnels = BringUp(2);
    bus.Drop(ToAgent(MSG_TNLMI_UPDATE));
    tem.Delete(tunnels[0]);
    Settle();
    // Nothing sends the lost update again at once, so the agent still holds the deleted tunnel
    // until a keepalive reveals the gap.
    EXPECT_TRUE(tunnelAgent.Knows(tunnels[0]));
    Advance(100s);
    EXPECT_EQ(tunnelAgent.counts.gaps, 1U);
    EXPECT_FALSE(tunnelAgent.Knows(tunnels[0]));
    EXPECT_TRUE(tunnelAgent.SeesUp(tunnels[1]));
}

TEST_F(TunnelRegistration, ARestartedAgentIsToldWhatIsLive) {
    const auto tunnels = BringUp(1200);
    RestartTunnelAgent();
    EXPECT_EQ(tunnelAgent.counts.smoothed, 1200U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    // It restarts again in mid-pass, while tunnels go.
    tunnelAgent.Restart();
    while (tunnelAgent.Tunnels().size() < 300) ASSERT_TRUE(bus.Step());
    tunnelAgent.Restart();
    // Tunnel numbers start at 1, so elements 250 to 349 are tunnels 251 to 350, the same hundred
    // whose LSPs are released next. The range straddles the 300 entries the agent had when it
    // restarted.
    tem.Delete(std::span(tunnels).subspan(250, 100));
    rsvp.Release(Many(Ingress, 100, 251));
    Settle();
    EXPECT_THAT(tunnelAgent.Tunnels(), SizeIs(1100));
    EXPECT_TRUE(tunnelAgent.IsInStep());
    // Deletes made during a pass must not look to the agent like lost messages.
    EXPECT_EQ(tunnelAgent.counts.gaps, 0U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(TunnelRegistration, APassSurvivesTheLossOfAnyOfItsMessages) {
    BringUp(150);
    tunnelAgent.scopes = {{TNLMI_CLASS_P2P, tnlmi::kIpv4}, {TNLMI_CLASS_P2P, tnlmi::kIpv6}, {TNLMI_CLASS_P2MP}};
    // The loop relies on the message types of a pass having consecutive values. Each type is lost
    // once towards the agent and once from it.
    for (uint8_t type = MSG_TNLMI_COLLECT_PRODUCER; type <= MSG_TNLMI_BATCH_UPDATE_END; ++type) {
        for (const Link& link : {ToAgent(type), FromAgent(type)}) {
            bus.Drop(link);
            tunnelAgent.Restart();
            Advance(20s);
            // This removes a drop that may not have been used up, so that it cannot reach into the
            // next case.
            bus.Calm();
            EXPECT_TRUE(tunnelAgent.IsInStep()) << int(type);
            EXPECT_THAT(tunnelAgent.Tunnels(), SizeIs(150)) << int(type);
        }
    }
    const uint64_t passes = tunnelAgent.counts.passes;
    tunnelAgent.AskToVerify();
    Settle();
    // One verification runs a pass for each of the three scopes set above.
    EXPECT_EQ(tunnelAgent.counts.passes, passes + 3);
}

// A pass whose begin the agent refuses sends nothing, and the component starts no other until the agent asks.
TEST_F(TunnelRegistration, ARefusedPassWaitsForTheAgentToAskAgain) {
    BringUp(20);
    tunnelAgent.RefuseNextPass();
    tunnelAgent.Restart();
    Advance(100s);
    EXPECT_EQ(tunnelAgent.counts.refusedPasses, 1U);
    EXPECT_THAT(tunnelAgent.Tunnels(), IsEmpty());
    // Being in step means that no pass is outstanding, not that the tables agree: here the agent's
    // table is still empty.
    EXPECT_TRUE(tunnelAgent.IsInStep());

    tunnelAgent.AskToBeSmoothed();
    Settle();
    EXPECT_THAT(tunnelAgent.Tunnels(), SizeIs(20));
    EXPECT_TRUE(tunnelAgent.IsInStep());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The agent has seen the end of its smoothing, but its answer is slow to reach the component, which is still
// smoothing when the agent asks to verify.
TEST_F(TunnelRegistration, AVerificationAskedDuringASmoothingRunsWhenItEnds) {
    BringUp(20);
    const Link endAnswers = FromAgent(MSG_TNLMI_BATCH_UPDATE_END);
    // The default scope takes in all 20 tunnels, while the P2MP scope names a class that none of
    // them belongs to, so the wait is also tried where there is nothing to send.
    for (const TunnelAgent::Scope scope : {TunnelAgent::Scope{}, TunnelAgent::Scope{TNLMI_CLASS_P2MP}}) {
        tunnelAgent.scopes = {scope};
        bus.Hold(endAnswers);
        const uint64_t before = tunnelAgent.counts.smoothed;
        tunnelAgent.Restart();
        Settle();
        ASSERT_TRUE(tunnelAgent.IsInStep());
        const uint64_t passes = tunnelAgent.counts.passes;
        const uint64_t smoothed = tunnelAgent.counts.smoothed;

        tunnelAgent.AskToVerify();
        Settle();
        // The request is waiting behind the smoothing, so the agent is out of step and no tunnel
        // has been sent again.
        EXPECT_FALSE(tunnelAgent.IsInStep());
        EXPECT_EQ(tunnelAgent.counts.smoothed, smoothed);

        bus.Resume(endAnswers);
        Settle();
        EXPECT_TRUE(tunnelAgent.IsInStep()) << scope.classId;
        EXPECT_EQ(tunnelAgent.counts.passes, passes + 1) << scope.classId;
        // The verification must resend as many tunnels as the smoothing did in the same scope, so
        // the expected number is measured, not fixed.
        EXPECT_EQ(tunnelAgent.counts.smoothed - smoothed, smoothed - before) << scope.classId;
    }

    // A new smoothing abandons the verification that waits, and resends all that it would.
    tunnelAgent.scopes = {{}};
    bus.Hold(endAnswers);
    tunnelAgent.Restart();
    Settle();
    tunnelAgent.AskToVerify();
    Settle();
    const uint64_t smoothed = tunnelAgent.counts.smoothed;
    tunnelAgent.Restart();
    Settle();
    bus.Resume(endAnswers);
    Settle();
    EXPECT_TRUE(tunnelAgent.IsInStep());
    // It is 20 and not 40, because the new smoothing resends every tunnel once and the waiting
    // verification adds no pass of its own.
    EXPECT_EQ(tunnelAgent.counts.smoothed, smoothed + 20);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Each request restarts the pass, so one that is asked for again must not come back.
TEST_F(TunnelRegistration, ASmoothingAskedForAgainIsAskedForOnlyOnce) {
    BringUp(20);
    std::vector<uint32_t> requests;
    bus.observers.push_back([&](const Envelope& message) {
        const auto header = Load<TNLMI_MSG_HEADER_S>(message.data);
        // Only the agent's own requests are recorded, repeats included; answers are left out.
        if (message.from == tunnelAgent.id && message.Type() == MSG_TNLMI_SMOOTH_REQUEST && !message.IsAnswer()) {
            requests.push_back(header.uiTransNum);
        }
    });
    const Link answers{.to = tunnelAgent.id, .type = MSG_TNLMI_SMOOTH_REQUEST};
    // Without an answer the agent keeps repeating its request, which makes its repeats visible.
    bus.Hold(answers);
    tunnelAgent.AskToBeSmoothed();
    Advance(12s);
    tunnelAgent.AskToBeSmoothed();
    const size_t before = requests.size();
    Advance(30s);
    ASSERT_GT(requests.size(), before);
    // All repeats after the second call carry the transaction number of the latest request. If the
    // first request were still being repeated as well, two numbers would alternate here.
    EXPECT_THAT(std::vector(requests.begin() + before, requests.end()), testing::Each(requests.back()));

    bus.Resume(answers);
    Advance(10s);
    EXPECT_TRUE(tunnelAgent.IsInStep());
    EXPECT_THAT(tunnelAgent.Tunnels(), SizeIs(20));
}

TEST_F(TunnelRegistration, TheTablesAgreeAfterABadLink) {
    const FaultRates rates{.drop = 15, .duplicate = 10, .delay = 10, .congest = 10};
    bus.Disturb({.to = tunnelAgent.id}, rates, 3);
    bus.Disturb({.from = tunnelAgent.id}, rates, 4);
    for (uint32_t round = 1; round <= 40; ++round) {
        // Rounds use separate numbers, 10 to 14, then 20 to 24, up to 400 to 404, so none touches
        // the tunnels of another. Each leaves three tunnels up, one down and one deleted.
        const auto tunnels = BringUp(5, 10 * round);
        tem.Update(tunnels[0].Down());
        tem.Delete(tunnels[1]);
        rsvp.Release(Many(Ingress, 2, 10 * round));
        Advance(2s);
    }
    bus.Calm();
    // The links are clear by now, and the wait is long enough for keepalives to reveal what was
    // lost.
    Advance(120s);
    // This shows that messages really were missed, so the agreement below was reached by repair
    // and not by luck.
    EXPECT_GT(tunnelAgent.counts.gaps, 0U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace
