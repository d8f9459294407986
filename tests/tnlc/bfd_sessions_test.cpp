// A tunnel's BFD as TEM configures it, seen at the BFD agent: the sessions and subscriptions of its slots'
// LSPs and of the tunnel itself follow each update, and a deleted tunnel leaves nothing there.
#include "tests/support/component_test.h"

using namespace sim;

namespace {

using testing::IsEmpty;
using testing::UnorderedElementsAre;

// Works from the outside in: TEM's tunnel updates go in, and the agent's own maps of sessions and
// subscriptions are read back once the router has settled.
class BfdSessions : public WorkingComponentTest {
protected:
    // LSPs 1 and 2 are connected before a test adds its tunnel, so that the update which puts them
    // into the slots names LSPs that already exist.
    BfdSessions() {
        Join(cfgi::kGfd, bfdAgent);
        Settle();
        const std::vector<Lsp> lsps{Ingress(1, 1), Ingress(1, 2)};
        rsvp.AskToConnect(lsps);
        Settle();
    }

    // Modes are given for the first two slots and the other two stay at 0. The tunnel is first
    // added, then updated with LSPs 1 and 2 up; the returned copy is the one to change for later
    // updates.
    Tunnel AddWithModes(uint8_t primary, uint8_t secondary) {
        Tunnel tunnel = P2pTunnel(1);
        tunnel.bfdModes = {primary, secondary, 0, 0};
        tunnel.lspBfd = BfdTimers{};
        tunnel = tem.Add(tunnel).Up(1, 2);
        tem.Update(tunnel);
        Settle();
        return tunnel;
    }

    std::vector<BfdAgent::SessionKey> Sessions() const {
        std::vector<BfdAgent::SessionKey> keys;
        for (const auto& [key, tlv] : bfdAgent.sessions) keys.push_back(key);
        return keys;
    }

    std::vector<FaultAgent::SubscriptionKey> Subscriptions() const {
        std::vector<FaultAgent::SubscriptionKey> keys;
        for (const auto& [key, tlv] : bfdAgent.subscriptions) keys.push_back(key);
        return keys;
    }
};

TEST_F(BfdSessions, EachSlotHasWhatItsModeAsksForAndLosesWhatItNoLongerAsks) {
    Tunnel tunnel = AddWithModes(TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_SUBSCRIBE, TNQ_BFD_MODE_SESSION);
    EXPECT_THAT(Sessions(),
                UnorderedElementsAre(BfdAgent::TeLspSession(tunnel.ftId, 0), BfdAgent::TeLspSession(tunnel.ftId, 1)));
    EXPECT_THAT(Subscriptions(), testing::Contains(FaultAgent::TeLspSubscription(tunnel.ftId, 0)));

    // Each update carries the full modes, so the primary slot loses its subscribe bit by plain
    // assignment, and the secondary slot, now at 0, must lose its session.
    tunnel.bfdModes[TNQ_SLOT_SECONDARY] = 0;
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = TNQ_BFD_MODE_SESSION;
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(Sessions(), testing::ElementsAre(BfdAgent::TeLspSession(tunnel.ftId, 0)));
    EXPECT_THAT(Subscriptions(), testing::Not(testing::Contains(FaultAgent::TeLspSubscription(tunnel.ftId, 1))));

    tem.Delete(tunnel);
    Settle();
    EXPECT_THAT(Sessions(), IsEmpty());
}

// Both slots have mode 0 here, so whatever the agent holds belongs to the tunnel itself.
TEST_F(BfdSessions, TheTunnelsOwnSessionAndSubscriptionFollowItsRequestMode) {
    Tunnel tunnel = AddWithModes(0, 0);
    EXPECT_THAT(Sessions(), IsEmpty());

    tunnel.bfdForTunnel = TNQ_BFD_MODE_SESSION;
    tunnel.tunnelBfd = BfdTimers{};
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(Sessions(), testing::ElementsAre(BfdAgent::TunnelSession(tunnel.ftId)));

    // Going from session to subscription in a single update must both end the one and start the
    // other.
    tunnel.bfdForTunnel = TNQ_BFD_MODE_SUBSCRIBE;
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(Sessions(), IsEmpty());
    EXPECT_THAT(Subscriptions(), testing::ElementsAre(FaultAgent::TunnelSubscription(tunnel.ftId)));

    tunnel.bfdForTunnel = 0;
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(Subscriptions(), IsEmpty());
}

TEST_F(BfdSessions, AReplacedLspWithTheSameModeKeepsTheSlotsSession) {
    Tunnel tunnel = AddWithModes(TNQ_BFD_MODE_SESSION, 0);
    rsvp.AskToConnect(Ingress(1, 3));
    Settle();
    // LSP 3 takes the place of LSP 1 in the primary slot. The session's key is made of the tunnel
    // and the slot, not of the LSP, so the same single key is expected afterwards.
    tunnel = tunnel.Up(3, 2);
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(Sessions(), testing::ElementsAre(BfdAgent::TeLspSession(tunnel.ftId, 0)));
    EXPECT_EQ(ctx.tnlc.bfdRequestsWithoutLsp, 0u);
}

}  // namespace
