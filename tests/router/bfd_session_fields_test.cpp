// What the BFD agent holds of each session, field by field: the path that a TE LSP's session names and the kind of
// a tunnel's own session, as TNQ sends them in real time and as a new master sends them again.
#include <cstring>
#include <functional>
#include <variant>

#include "sim/agreement/agreement.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

constexpr Ipv4Addr kNewNextHop = 0x0a000b02;

class BfdSessionFields : public WorkingRouterTest {
protected:
    BfdSessionFields() : WorkingRouterTest(SoftReset::Supported) { StartFaultAgent(bfdAgent); }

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

// TEM asks for a one-arm or a seamless session of the tunnel itself, alone or with a subscription of its state. A new
// master, after a switchover or after a soft reset, sends the agent that session again from what the standby's
// backup or the backup database kept, before TEM has smoothed it: the session keeps its kind and its timers, and a
// one-arm session of an SR-TE tunnel the reverse binding SID by which the far end answers.
TEST_F(BfdSessionFields, ATunnelsOwnSessionKeepsItsKindOnANewMaster) {
    StartStandby();
    constexpr uint32_t kReverseSid = 21'000;
    constexpr uint8_t kSessionAndState = kBfdSession | kBfdSubscription;
    struct Case {
        const char* name;
        BfdTimers timers;
        bool srTe;
        uint8_t sessionType;
        uint32_t revBsid;
        uint8_t mode = kBfdSession;
    };
    const BfdTimers oneArm{.minTx = 30, .minRx = 40, .detectMult = 5, .oneArm = 1};
    const BfdTimers seamless{.minTx = 30, .minRx = 40, .detectMult = 5, .sem = 1};
    const Case cases[] = {
        {"one-arm", oneArm, false, bfdi::BFDI_SESSION_ONE_ARM, 0},
        {"seamless", seamless, false, bfdi::BFDI_SESSION_SEAMLESS, 0},
        {"one-arm over SR-TE", oneArm, true, bfdi::BFDI_SESSION_ONE_ARM, kReverseSid},
        {"seamless over SR-TE", seamless, true, bfdi::BFDI_SESSION_SEAMLESS, 0},
        {"ordinary", {.minTx = 30, .minRx = 40, .detectMult = 5}, false, 0, 0},
        {"ordinary with its state", {.minTx = 30, .minRx = 40, .detectMult = 5}, false, 0, 0, kSessionAndState},
        {"one-arm with its state", oneArm, false, bfdi::BFDI_SESSION_ONE_ARM, 0, kSessionAndState},
        {"seamless over SR-TE with its state", seamless, true, bfdi::BFDI_SESSION_SEAMLESS, 0, kSessionAndState},
    };
    std::vector<uint32_t> ftIds;
    for (uint32_t n = 1; const Case& each : cases) {
        Tunnel tunnel = P2pTunnel(n++);
        tunnel.tunnelBfd = each.timers;
        tunnel.bfdForTunnel = each.mode;
        if (each.srTe) {
            tunnel.type |= TNQ_TNNL_TYPE_SRTE;
            tunnel.moreTlvs = Compose([&](TlvWriter& out) {
                out.AddTlv(TLV_TNQI_TNL_BINDINGSID_INFO, tnqi::BindingSidInfo{kReverseSid - 1'000, kReverseSid});
            });
        }
        ftIds.push_back(tem.Add(tunnel).ftId);
    }
    Settle();
    const auto expectKinds = [&](const char* when) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << cases[i].name << " " << when);
            const auto add = Held<bfdi::AddTunnel>(BfdAgent::TunnelSession(ftIds[i]));
            EXPECT_EQ(add.detect.sessionType, cases[i].sessionType);
            EXPECT_EQ(add.key.revBsid, cases[i].revBsid);
            EXPECT_EQ(add.detect.MinTxInterval, cases[i].timers.minTx);
            EXPECT_EQ(add.detect.MinRxInterval, cases[i].timers.minRx);
            EXPECT_EQ(add.detect.DetectMult, cases[i].timers.detectMult);
        }
    };
    expectKinds("as added");

    const Link fromTem{.from = tem.id};
    for (const bool softReset : {false, true}) {
        const size_t smoothings = bfdAgent.smoothings;
        bus.Hold(fromTem);
        if (softReset) {
            SoftReset();
        } else {
            Switchover();
        }
        Advance(30s);
        ASSERT_EQ(bfdAgent.smoothings, smoothings + 1) << "the new master's batch";
        expectKinds(softReset ? "after a soft reset" : "after a switchover");
        EXPECT_THAT(EarlyDisagreements(*this), testing::IsEmpty()) << softReset;
        bus.Resume(fromTem);
        Advance(60s);
        expectKinds("once TEM has smoothed");
    }
}

// TEM makes a session one-arm, the tunnel's own or that of an LSP's slot: the agent is told to delete the ordinary
// session and to add the one-arm one. The answer to the delete is lost, the add is answered. The delete must not
// be sent again behind the add, or the agent would drop the session that it has just added.
TEST_F(BfdSessionFields, ASessionMadeOneArmOutlivesItsLostDeleteAnswer) {
    const BfdTimers oneArm{.minTx = 30, .minRx = 40, .detectMult = 5, .oneArm = 1};
    for (const bool ownSession : {true, false}) {
        SCOPED_TRACE(ownSession ? "the tunnel's own session" : "the session of the tunnel's LSP");
        Tunnel tunnel;
        BfdAgent::SessionKey session;
        if (ownSession) {
            tunnel = P2pTunnel(1);
            tunnel.tunnelBfd = BfdTimers{};
            tunnel.bfdForTunnel = kBfdSession;
            tunnel = tem.Add(tunnel);
            session = BfdAgent::TunnelSession(tunnel.ftId);
        } else {
            tunnel = tem.Tunnels().at(TunnelWithLspSession(Ingress(1, 1)).key);
            session = BfdAgent::TeLspSession(tunnel.ftId, 0);
        }
        Settle();
        ASSERT_TRUE(bfdAgent.sessions.contains(session));

        bus.Drop({.from = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_DELETE});
        (ownSession ? tunnel.tunnelBfd : tunnel.lspBfd) = oneArm;
        tem.Update(tunnel);
        Advance(60s);

        uint8_t sessionType = 0;
        if (ownSession) {
            sessionType = Held<bfdi::AddTunnel>(session).detect.sessionType;
        } else {
            sessionType = Held<bfdi::AddTeLsp>(session).detect.sessionType;
        }
        EXPECT_EQ(unsigned{sessionType}, unsigned{bfdi::BFDI_SESSION_ONE_ARM});

        tem.Delete(tem.Tunnels().at(tunnel.key));
        if (!ownSession) rsvp.Release(Ingress(1, 1));
        Settle();
        ASSERT_THAT(bfdAgent.sessions, testing::IsEmpty());
    }
}

// TEM changes the timers of the tunnel's own session and, in the same update, whether the tunnel subscribes to
// the session's state: the agent runs the session with the new timers.
TEST_F(BfdSessionFields, ATunnelsOwnSessionTakesNewTimersThatComeWithANewMode) {
    constexpr uint8_t kWithState = kBfdSession | kBfdSubscription;
    for (const auto& [before, after] : {std::pair{kBfdSession, kWithState}, std::pair{kWithState, kBfdSession}}) {
        SCOPED_TRACE(testing::Message() << "mode " << unsigned{before} << " to " << unsigned{after});
        Tunnel tunnel = P2pTunnel(1);
        tunnel.tunnelBfd = BfdTimers{};
        tunnel.bfdForTunnel = before;
        tunnel = tem.Add(tunnel);
        Settle();

        tunnel.tunnelBfd = BfdTimers{.minTx = 30, .minRx = 40, .detectMult = 5};
        tunnel.bfdForTunnel = after;
        tem.Update(tunnel);
        Settle();
        const auto add = Held<bfdi::AddTunnel>(BfdAgent::TunnelSession(tunnel.ftId));
        EXPECT_EQ(std::tuple(add.detect.MinTxInterval.value(), add.detect.MinRxInterval.value(),
                             add.detect.DetectMult.value()),
                  std::tuple(30u, 40u, 5u));

        tem.Delete(tem.Tunnels().at(tunnel.key));
        Settle();
        ASSERT_THAT(bfdAgent.sessions, testing::IsEmpty());
    }
}

// Rewrites the add that the agent holds of a session, as a fault of the component's would leave it.
template <class Add>
void Rewrite(Payload& held, const std::function<void(Add&)>& change) {
    Add add = Load<Add>(held);
    change(add);
    std::memcpy(held.data(), &add, sizeof add);
}

// The agent holds the sessions of a tunnel and of its LSP as TEM and RSVP asked for them; a field changed behind the
// component's back is named by the soak's judge, whichever it is.
TEST_F(BfdSessionFields, TheAgreementFindsASessionsFieldAstray) {
    const Lsp lsp = Ingress(1, 1);
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{.minTx = 20, .minRx = 30, .detectMult = 4};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession;
    tunnel.tunnelBfd = BfdTimers{.minTx = 50, .minRx = 60, .detectMult = 5, .oneArm = 1};
    tunnel.bfdForTunnel = kBfdSession;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(lsp);
    tem.Update(tunnel.Up(1, 0));
    Settle();
    const auto lspSession = BfdAgent::TeLspSession(tunnel.ftId, 0);
    const auto tunnelSession = BfdAgent::TunnelSession(tunnel.ftId);
    ASSERT_TRUE(bfdAgent.sessions.contains(lspSession));
    ASSERT_TRUE(bfdAgent.sessions.contains(tunnelSession));
    ASSERT_THAT(Disagreements(*this), testing::IsEmpty());

    using TeLspChange = std::function<void(bfdi::AddTeLsp&)>;
    using TunnelChange = std::function<void(bfdi::AddTunnel&)>;
    struct Case {
        std::variant<TeLspChange, TunnelChange> change;
        std::string finding;
    };
    const Case cases[] = {
        {TeLspChange([](bfdi::AddTeLsp& add) { add.detect.MinTxInterval = 21; }), "detection timers 21/30 x4"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.detect.sessionType = bfdi::BFDI_SESSION_SEAMLESS; }),
         ", not timers 20/30 x4 mode 0 type 0x0"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.key.StId = add.key.StId + 100; }), "StId"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.lspId = 2; }), "LSP id 2, not 1"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.tunnelId = 9; }), "tunnel id 9, not 1"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.egressLsrId = 0x0a0a0a0a; }), "egress 10.10.10.10"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.lspKind = bfdi::kLspKindSrTe; }), "lsp kind"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.OutIfIndex = add.OutIfIndex + 1; }), "out-interface"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.nextHop = kNewNextHop; }), "next hop 10.0.11.2"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.key.SendXCID = add.xcIndex + 1; }), "XC index in its key"},
        {TeLspChange([](bfdi::AddTeLsp& add) { add.xcIndex = add.xcIndex + 1; }), "which is not the LSP's at"},
        {TunnelChange([](bfdi::AddTunnel& add) { add.detect.DetectMult = 7; }), "detection timers 50/60 x7"},
        {TunnelChange([](bfdi::AddTunnel& add) { add.detect.sessionType = 0; }), "type 0x0, not timers"},
        {TunnelChange([](bfdi::AddTunnel& add) { add.key.StId = add.key.StId + 100; }), "StId"},
        {TunnelChange([](bfdi::AddTunnel& add) { add.key.DstAddr = 0x0a0a0a0a; }), "destination 10.10.10.10"},
        {TunnelChange([](bfdi::AddTunnel& add) { add.key.SrcAddr = 0x0a0a0a0a; }), "source 10.10.10.10"},
        {TunnelChange([](bfdi::AddTunnel& add) { add.key.revBsid = 21'000; }), "reverse binding SID 21000, not 0"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.finding);
        const bool ofLsp = std::holds_alternative<TeLspChange>(each.change);
        Payload& held = bfdAgent.sessions.at(ofLsp ? lspSession : tunnelSession);
        const Payload kept = held;
        if (ofLsp) {
            Rewrite(held, std::get<TeLspChange>(each.change));
        } else {
            Rewrite(held, std::get<TunnelChange>(each.change));
        }
        const std::string what = ofLsp ? "the session of LSP 1 of the tunnel with FtId " + std::to_string(tunnel.ftId)
                                       : "the session of the tunnel with FtId " + std::to_string(tunnel.ftId);
        EXPECT_THAT(Disagreements(*this), testing::Contains(testing::AllOf(testing::HasSubstr(what + " has"),
                                                                           testing::HasSubstr(each.finding))));
        held = kept;
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    }
}

// TEM changes the kind of a tunnel's own session twice before the channel sends: each change asks the agent to
// delete the session and add it again, and the second delete merges with the first add, so two deletes go out
// in one message before the last add. The answer to that message is lost and the add is answered. Neither
// delete may be sent again behind the add, or the agent would drop the session that it holds of the last kind.
TEST_F(BfdSessionFields, ASessionChangedTwiceAtOnceOutlivesItsLostDeleteAnswer) {
    const BfdTimers oneArm{.minTx = 30, .minRx = 40, .detectMult = 5, .oneArm = 1};
    const BfdTimers seamless{.minTx = 30, .minRx = 40, .detectMult = 5, .sem = 1};
    Tunnel tunnel = P2pTunnel(1);
    tunnel.tunnelBfd = BfdTimers{};
    tunnel.bfdForTunnel = kBfdSession;
    tunnel = tem.Add(tunnel);
    const auto session = BfdAgent::TunnelSession(tunnel.ftId);
    Settle();
    ASSERT_TRUE(bfdAgent.sessions.contains(session));

    bus.Drop({.from = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_DELETE});
    tunnel.tunnelBfd = oneArm;
    tem.Update(tunnel);
    tunnel.tunnelBfd = seamless;
    tem.Update(tunnel);
    Advance(60s);

    EXPECT_EQ(unsigned{Held<bfdi::AddTunnel>(session).detect.sessionType}, unsigned{bfdi::BFDI_SESSION_SEAMLESS});

    tem.Delete(tem.Tunnels().at(tunnel.key));
    Settle();
    ASSERT_THAT(bfdAgent.sessions, testing::IsEmpty());
}

}  // namespace
