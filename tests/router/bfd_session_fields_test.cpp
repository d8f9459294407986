// What the BFD agent holds of each session, field by field, as TNQ sends them in real time and as a new master sends
// them again.
#include "tests/support/component_test.h"

using namespace sim;

namespace {

constexpr Ipv4Addr kNewNextHop = 0x0a000b02;

class BfdSessionFields : public WorkingRouterTest {
protected:
    BfdSessionFields() { StartFaultAgent(bfdAgent); }

    // The add that the agent holds of a session; it fails the test when the agent holds none.
    template <class Add>
    Add Held(const BfdAgent::SessionKey& key) const {
        const auto held = bfdAgent.sessions.find(key);
        if (held == bfdAgent.sessions.end()) {
            ADD_FAILURE() << "the agent holds no such session";
            return {};
        }
        return Load<Add>(held->second);
    }

    // Tunnel 1 up over LSP 1, whose slot has a BFD session.
    Tunnel TunnelWithLspSession(const Lsp& lsp) {
        Tunnel tunnel = P2pTunnel(1);
        tunnel.lspBfd = BfdTimers{};
        tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession;
        tunnel = tem.Add(tunnel);
        rsvp.Connect(lsp);
        tem.Update(tunnel.Up(1, 0));
        Settle();
        return tunnel;
    }
};

// RSVP moves an LSP to another out-interface and next hop under the same key: it connects the new path and then
// releases the old. The engines forward over the new path, and the session that BFD runs for the LSP is to name
// that path too, not the one the traffic has left: whether the new out-segment comes first among the LSP's
// out-segments at once (a lower interface) or only once the old one has gone.
TEST_F(BfdSessionFields, AnLspsSessionFollowsItsOutSegmentToANewPath) {
    const uint32_t oldOutIf = Ingress(1, 1).outIfIndex;
    for (const uint32_t newOutIf : {oldOutIf - 1, oldOutIf + 1}) {
        SCOPED_TRACE(newOutIf);
        const Lsp old = Ingress(1, 1);
        const Tunnel tunnel = TunnelWithLspSession(old);
        const auto session = BfdAgent::TeLspSession(tunnel.ftId, 0);
        const auto before = Held<bfdi::AddTeLsp>(session);
        ASSERT_EQ(before.OutIfIndex, old.outIfIndex);

        Lsp moved = old;
        moved.outIfIndex = newOutIf;
        moved.nextHop = kNewNextHop;
        rsvp.Connect(moved);
        rsvp.Release(old, RsvpClient::Part::OutSegment);
        Settle();
        const std::vector<fesi::Nhlfe> nhlfes = engine.tables.nhlfes.All();
        ASSERT_EQ(nhlfes.size(), 1u);
        ASSERT_EQ(nhlfes[0].outIfIndex, newOutIf) << "the engines forward over the new path";

        const auto add = Held<bfdi::AddTeLsp>(session);
        EXPECT_EQ(add.xcIndex, before.xcIndex) << "the same LSP";
        EXPECT_EQ(add.OutIfIndex, newOutIf);
        EXPECT_EQ(add.nextHop, kNewNextHop);

        tem.Delete(tem.Tunnels().at(tunnel.key));
        rsvp.Release(moved);
        Settle();
        ASSERT_THAT(bfdAgent.sessions, testing::IsEmpty());
    }
}

}  // namespace
