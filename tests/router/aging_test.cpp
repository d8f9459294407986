// What becomes of a client's objects when it restarts or is removed, and of all objects when work stops.
#include "host/cpu_load.h"
#include "tests/support/component_test.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Each needs several slices of a job.
constexpr uint32_t kMany = 1200;

// The tests share one pattern: objects are set up through the clients, Forget or Remember changes
// what a client will send again, a restart makes it smooth, and then the engine's tables and the
// peers' books are compared. The aging runs in jobs, so a result may be looked at only after
// LetJobsEnd.
class Aging : public WorkingRouterTest {
protected:
    // The jobs are slow ones.
    void LetJobsEnd() { Advance(10s); }

    // Returns when the aging is over. A test that has to act while the job runs calls
    // RestartClient itself.
    void Restart(Client& client) {
        RestartClient(client);
        LetJobsEnd();
    }

    // Asks for all LSPs at once and then replaces each by the client's current copy, which has
    // what the answer brought, such as the label. The LSPs passed in do not have it yet.
    std::vector<Lsp> Connect(RsvpClient& client, std::vector<Lsp> lsps) {
        client.AskToConnect(lsps);
        Settle();
        for (Lsp& lsp : lsps) lsp = client.Current(lsp);
        return lsps;
    }

    // The LSPs come first, so that a tunnel finds its own when it is reported up. The tunnel at
    // index i has number i + 1. These ingress LSPs take a reservation each but no label, which the
    // counts in the tests build on.
    std::vector<Tunnel> AddTunnelsWithLsps(uint32_t count) {
        Connect(rsvp, Many(Ingress, count));
        std::vector<Tunnel> tunnels;
        for (uint32_t n = 1; n <= count; ++n) tunnels.push_back(tem.Add(P2pTunnel(n)).Up());
        tem.Update(tunnels);
        Settle();
        return tunnels;
    }

    // The key and the type both have to be changed to IPv6. The number is the caller's to choose
    // apart from those already in use.
    Tunnel AddIpv6Tunnel(uint16_t n) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, n, {{0x20, 1}, {0x20, 2}});
        tunnel.type = TNQ_TNNL_TYPE_IPV6;
        return tem.Add(tunnel);
    }

    // All that the peers have been asked to do so far.
    auto Work() const {
        // These are counts of requests and not of objects. If an LSP were released and set up
        // again the objects would look the same, but the counts would differ, so equality shows
        // that nothing was asked in between.
        return std::tuple(engine.counts.downloads, labelAgent.grants, labelAgent.frees, resm.counts.reservations,
                          resm.counts.releases, tunnelAgent.counts.deletes);
    }
};

// The one tunnel left out lies in the middle of 1200, so the job must find it in a later slice and
// go on after it. The others were sent again unchanged and must cause no update in the engine.
TEST_F(Aging, ATunnelThatTemDoesNotResendGoesAtOnce) {
    const std::vector<Tunnel> tunnels = AddTunnelsWithLsps(kMany);
    const Tunnel lost = tunnels[700];
    const uint64_t updates = engine.tables.tunnels.updates;
    tem.Forget(lost);
    Restart(tem);

    EXPECT_FALSE(engine.tables.tunnels.Find(lost.ftId));
    EXPECT_FALSE(tunnelAgent.Knows(lost));
    EXPECT_EQ(engine.tables.Deletes(), 1);
    EXPECT_EQ(engine.tables.tunnels.updates, updates);
    EXPECT_EQ(tunnelAgent.counts.deletes, 1);
    EXPECT_THAT(tunnelAgent.Tunnels(), SizeIs(kMany - 1));
    EXPECT_THAT(tem.errors, IsEmpty());
    EXPECT_THAT(Master().Reports().events,
                testing::Contains(testing::Field(&zok::LogRecord::logId, 0x0906002E)).Times(1));
}

// TEM's answer to the request to smooth is lost, but TEM begins all the same: its begin stands for the
// answer, so that what it no longer holds is aged, and the request is not repeated into a second round.
TEST_F(Aging, ATunnelThatTemDoesNotResendGoesAlsoWhenItsAnswerToTheRequestIsLost) {
    const std::vector<Tunnel> tunnels = AddTunnelsWithLsps(2);
    tem.Forget(tunnels[1]);
    // The answer has the type of the request, so it is the sender that singles it out here.
    bus.Drop({.from = tem.id, .type = MSG_TNQI_SMOOTH_REQUEST});
    const uint32_t smoothings = ContextOf(Master()).peers.tem.uiSmoothNum;
    Restart(tem);

    EXPECT_FALSE(engine.tables.tunnels.Find(tunnels[1].ftId));
    EXPECT_FALSE(tunnelAgent.Knows(tunnels[1]));
    EXPECT_TRUE(engine.tables.tunnels.Find(tunnels[0].ftId));
    EXPECT_EQ(ContextOf(Master()).peers.tem.uiSmoothNum, smoothings + 1);
    EXPECT_EQ(ContextOf(Master()).peers.tem.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_END);
    EXPECT_EQ(ContextOf(Master()).client.misplacedBegins, 0U);
}

// The request to smooth is lost on its way to TEM, and before it is sent again TEM reports that it missed one
// of the component's updates. The component numbers its updates anew, but its request still stands: TEM
// answers it when it comes again, and its smoothing is a whole one, whose aging takes what TEM no longer holds.
TEST_F(Aging, ATunnelThatTemDoesNotResendGoesAlsoWhenTemReportsAMisorderWhileTheRequestIsOnItsWay) {
    const std::vector<Tunnel> tunnels = AddTunnelsWithLsps(2);
    tem.Forget(tunnels[1]);
    const uint32_t smoothings = ContextOf(Master()).peers.tem.uiSmoothNum;
    // This time the request itself is lost, on its way to TEM. Registering without a restart keeps
    // the rest of TEM's state, and the ASSERT below makes sure that the request is still open when
    // the misorder comes in.
    bus.Drop({.to = tem.id, .type = MSG_TNQI_SMOOTH_REQUEST});
    tem.Register();
    Settle();
    ASSERT_EQ(ContextOf(Master()).peers.tem.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_REQUEST);
    // A notification of TEM's own, with the misorder TLV naming the keep-alive.
    ASSERT_EQ(
        Master().Deliver({tem.id, kTnqPid, Interface::Tnqi, Hex("0014 00 13 00001000 00000000  003b 0004 0014 0000")}),
        0);
    Settle();
    LetJobsEnd();

    EXPECT_EQ(ContextOf(Master()).peers.tem.uiSmoothNum, smoothings + 1);
    EXPECT_EQ(ContextOf(Master()).peers.tem.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_END);
    EXPECT_EQ(ContextOf(Master()).client.misplacedBegins, 0U);
    EXPECT_FALSE(engine.tables.tunnels.Find(tunnels[1].ftId));
    EXPECT_FALSE(tunnelAgent.Knows(tunnels[1]));
    EXPECT_TRUE(engine.tables.tunnels.Find(tunnels[0].ftId));
}

// TEM lost the answer to its add, so it leaves the tunnel out of its smoothing and asks for it again right after.
TEST_F(Aging, ATunnelAddedAgainAtTheEndOfASmoothingStays) {
    for (const bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
        Tunnel wanted = P2pTunnel(1);
        if (ipv6) {
            wanted.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 1, {{0x20, 1}, {0x20, 2}});
            wanted.type = TNQ_TNNL_TYPE_IPV6;
        }
        // Drops the answer to the add, so the tunnel exists in the component while TEM still has
        // it without a code, as the ASSERT checks.
        bus.Drop({.to = tem.id, .type = MSG_TNQI_ADD});
        tem.AskToAdd(wanted);
        Settle();
        ASSERT_EQ(tem.Tunnels().at(wanted.key).code, AnswerCode::None);
        tem.Register();
        LetJobsEnd();
        const Tunnel tunnel = tem.Tunnels().at(wanted.key);
        EXPECT_EQ(tunnel.code, AnswerCode::Success);
        EXPECT_TRUE(engine.tables.tunnels.Find(tunnel.ftId));
        EXPECT_TRUE(tunnelAgent.Knows(tunnel));
        // Both rounds of the loop use number 1, so the first tunnel has to be gone before the
        // second is added.
        tem.Delete(tunnel);
        Settle();
    }
}

TEST_F(Aging, TheJobOfOneSmoothingDoesNotJudgeTheNext) {
    AddTunnelsWithLsps(kMany);
    Master().Platform().Service<zok::CpuLoad>().percent = 100;  // so that the job pauses between its slices
    RestartClient(tem);

    // While the job still runs TEM registers again, begins, and is then slow with its data.
    tem.Stop();
    // TEM is stopped and so sends nothing itself; these messages of 12 bytes are delivered in its
    // place. After the begin no data follow, so not one of the 1200 tunnels is confirmed in the
    // new round. If the old job went by that, it would delete those it had not reached yet.
    for (const char* message :
         {"000c 00 02 00000001 00000000", "000c 80 0b 00000001 00000000", "000c 00 0d 00000002 00000000"}) {
        ASSERT_EQ(Master().Deliver({tem.id, kTnqPid, Interface::Tnqi, Hex(message)}), 0);
        Settle();
    }
    LetJobsEnd();
    EXPECT_EQ(engine.tables.Deletes(), 0);
    EXPECT_EQ(tunnelAgent.Tunnels().size(), kMany);
}

// Three cases in one smoothing: a changed weight is applied, a known key with the wrong FtId 999
// is reported, and an unknown tunnel is reported. The table still has two entries at the end, and
// the tunnel behind the wrong FtId stays under its real one.
TEST_F(Aging, AResentTunnelIsAppliedOrReportedButNeverCreated) {
    std::vector<Tunnel> tunnels = AddTunnelsWithLsps(2);
    tunnels[0].weight = 5;
    const uint32_t realFtId = std::exchange(tunnels[1].ftId, 999);
    Tunnel unknown = P2pTunnel(3);
    // Marks the tunnel as one that was answered with success, though the component never had it.
    unknown.code = AnswerCode::Success;
    for (const Tunnel& tunnel : {tunnels[0], tunnels[1], unknown}) tem.Remember(tunnel);
    Restart(tem);

    EXPECT_EQ(engine.tables.tunnels.Find(tunnels[0].ftId)->ucTunnelWeight, 5);
    EXPECT_TRUE(engine.tables.tunnels.Find(realFtId));
    EXPECT_EQ(engine.tables.tunnels.size(), 2);
    ASSERT_THAT(tem.errors, SizeIs(2));
    EXPECT_EQ(tem.errors[0].key, tunnels[1].key);
    EXPECT_EQ(tem.errors[1].key, unknown.key);
    for (const TunnelError& error : tem.errors) EXPECT_EQ(error.code, AnswerCode::NoTunnel);
}

// Unlike a tunnel, an LSP that is missing from one smoothing is only noted, and it goes if the
// next one lacks it too. After the first restart neither the peers nor RSVP may have noticed
// anything.
TEST_F(Aging, AnLspThatRsvpDoesNotResendGoesInTheSecondCycle) {
    const std::vector<Lsp> lsps = Connect(rsvp, Many(Transit, kMany));
    const Lsp lost = lsps[700];
    const auto before = Work();
    rsvp.Forget(lost);
    Restart(rsvp);
    EXPECT_EQ(Work(), before);
    EXPECT_THAT(rsvp.errors, IsEmpty());

    Restart(rsvp);
    EXPECT_EQ(engine.tables.ForwardLabel(lost.inLabel), Forwarding::Dropped());
    EXPECT_FALSE(labelAgent.Holds(lost.inLabel));
    EXPECT_FALSE(resm.Holds(lost));
    EXPECT_THAT(rsvp.errors, testing::AllOf(testing::Not(IsEmpty()), testing::Each(lost.key)));

    // A transit LSP has two entries in the engine's tables, so one lost LSP makes two deletes.
    // Grants and reservations still equal kMany, which shows that the other LSPs were not set up
    // anew.
    EXPECT_EQ(engine.tables.Deletes(), 2);
    EXPECT_EQ(labelAgent.grants, kMany);
    EXPECT_EQ(labelAgent.Count(), kMany - 1);
    EXPECT_EQ(resm.counts.reservations, kMany);
    EXPECT_THAT(resm.Reservations(), SizeIs(kMany - 1));
}

// Missing, sent again, missing: the second absence counts as a first one, because the confirmation
// in between cleared the note. If the note stayed, the third round would free the label and
// release the reservation, and Work would differ.
TEST_F(Aging, AnLspThatIsConfirmedInBetweenHasItsSecondChanceAgain) {
    const Lsp lsp = rsvp.Connect(Transit());
    const auto before = Work();
    for (bool resent : {false, true, false}) {
        resent ? rsvp.Remember(lsp) : rsvp.Forget(lsp);
        Restart(rsvp);
        EXPECT_EQ(Work(), before);
    }
}

// The new master allows no second cycle: the forgotten LSP goes together with the forgotten
// tunnel. The standby gets time to take over the data before the clients forget anything, so that
// it knows the objects it has to age.
TEST_F(Aging, AfterASwitchoverWhatIsNotResentGoesInTheFirstCycle) {
    const std::vector<Tunnel> tunnels = AddTunnelsWithLsps(2);
    const std::vector<Lsp> lsps = Connect(rsvp, Many(Transit, 2));
    StartStandby();
    LetJobsEnd();
    tem.Forget(tunnels[0]);
    rsvp.Forget(lsps[0]);
    Failover();
    LetJobsEnd();

    EXPECT_FALSE(engine.tables.tunnels.Find(tunnels[0].ftId));
    EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnels[1].ftId).action, Forwarding::Send);
    EXPECT_EQ(engine.tables.ForwardLabel(lsps[0].inLabel), Forwarding::Dropped());
    EXPECT_EQ(engine.tables.ForwardLabel(lsps[1].inLabel).action, Forwarding::Send);
    // Only one label is left, as the ingress LSPs of the two tunnels hold none.
    EXPECT_THAT(labelAgent.Labels(), ElementsAre(lsps[1].inLabel));
    EXPECT_EQ(engine.tableStates[FESI_TABLE_P2P], fesi::kTableComplete);
}

// Walks one LSP through the states of its protection, each brought in by a restart alone: bound,
// unbound, bound, switched, back, and bound and switched in one step. What counts is where a
// packet with its label is sent.
TEST_F(Aging, AResentLspBringsItsProtectionUpToDate) {
    const Tunnel bypass = AddTunnelsWithLsps(1)[0];
    // Not connected here. It has the values of the LSP that already carries the bypass tunnel and
    // serves to work out the expected interface, next hop and outer label.
    const Lsp bypassLsp = Ingress();
    Lsp lsp = rsvp.Connect(Transit());
    const Forwarding direct = engine.tables.ForwardLabel(lsp.inLabel);
    const auto resend = [&](std::optional<Bypass> protection) {
        lsp.bypass = protection;
        rsvp.Remember(lsp);
        Restart(rsvp);
        return engine.tables.ForwardLabel(lsp.inLabel);
    };

    EXPECT_EQ(resend(Bypass{bypass.key, 500}), direct);
    // The third entry is the path through the bypass, set up beforehand while traffic still goes
    // direct. Taking the protection away must remove it again, or each change would leave one
    // behind.
    EXPECT_EQ(engine.tables.nhlfes.size(), 3);
    EXPECT_EQ(resend(std::nullopt), direct);
    EXPECT_EQ(engine.tables.nhlfes.size(), 2);

    resend(Bypass{bypass.key, 500});
    EXPECT_EQ(resend(Bypass{bypass.key, 501, true}),
              Forwarding::Sent(bypassLsp.outIfIndex, bypassLsp.nextHop, {bypassLsp.outLabel, 501}));
    // Once switched, the LSP no longer uses its own link, so its reservation there is given back.
    EXPECT_FALSE(resm.Holds(lsp));

    // Off the bypass again; then bound and switched at once.
    EXPECT_EQ(resend(Bypass{bypass.key, 501}), direct);
    // Clears the binding, so that the next message has to bind and switch at the same time and
    // finds nothing prepared.
    resend(std::nullopt);
    const Forwarding rerouted = Forwarding::Sent(bypassLsp.outIfIndex, bypassLsp.nextHop, {bypassLsp.outLabel, 502});
    EXPECT_EQ(resend(Bypass{bypass.key, 502, true}), rerouted);

    // The bypass comes back under another FtId.
    tem.Delete(bypass);
    const Tunnel successor = tem.Add(P2pTunnel()).Up();
    tem.Update(successor);
    // Without a different FtId the last step would prove nothing: the protection names the bypass
    // by its key and must be tied to the new tunnel, not to the old number.
    ASSERT_NE(successor.ftId, bypass.ftId);
    EXPECT_EQ(resend(Bypass{bypass.key, 502, true}), rerouted);
}

// The label is one off for an LSP that exists, and the other LSP does not exist at all. Both are
// reported in the order sent, and no label or reservation is asked for. The LSP with the real
// label stays, as this is its first cycle without a confirmation.
TEST_F(Aging, AResentLspThatDoesNotMatchIsReportedAndNotCreated) {
    Lsp wrongLabel = rsvp.Connect(Transit(1));
    ++wrongLabel.inLabel;
    Lsp unknown = Transit(2);
    unknown.code = AnswerCode::Success;
    const auto before = Work();
    rsvp.Remember(wrongLabel);
    rsvp.Remember(unknown);
    Restart(rsvp);
    EXPECT_THAT(rsvp.errors, ElementsAre(wrongLabel.key, unknown.key));
    EXPECT_EQ(Work(), before);
}

// The other instance's LSPs have the numbers 1 and kMany + 2, on either side of the range 2 to
// kMany + 1 that is removed. A job that ran past either end, or ignored the instance, would take
// one of them.
TEST_F(Aging, RemovingAnRsvpInstanceRemovesOnlyItsLsps) {
    RsvpClient& other = AddRsvp();
    StartClient(other);
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const Lsp below = other.Connect(Transit(1));
    Connect(rsvp, Many(Transit, kMany, 2));
    const Lsp above = other.Connect(Transit(kMany + 2));

    // The client is stopped before it is withdrawn, so it does not take part while its LSPs are
    // removed. At two entries each they make 2 * kMany deletes.
    rsvp.Stop();
    config.Withdraw(cfgi::kRsvp, rsvp.id);
    LetJobsEnd();
    EXPECT_THAT(labelAgent.Labels(), ElementsAre(below.inLabel, above.inLabel));
    EXPECT_THAT(resm.Reservations(), SizeIs(2));
    EXPECT_EQ(engine.tables.Deletes(), 2 * kMany);
    for (const Lsp& lsp : {below, above}) EXPECT_EQ(engine.tables.ForwardLabel(lsp.inLabel).action, Forwarding::Send);
    EXPECT_TRUE(tunnelAgent.Knows(tunnel));
}

// With TEM gone the tunnels go, but the LSPs belong to RSVP: the 1200 ingress LSPs keep their
// entries in the engine and their reservations.
TEST_F(Aging, RemovingTemRemovesTheTunnelsOfBothFamiliesAndNoLsp) {
    AddTunnelsWithLsps(kMany);
    // Makes sure that the IPv6 tunnel really is in the engine, since an empty table afterwards
    // says nothing about a tunnel that never got there. Its number follows on from those of the
    // IPv4 tunnels.
    ASSERT_TRUE(engine.tables.tunnels.Find(AddIpv6Tunnel(kMany + 1).ftId));

    tem.Stop();
    config.Withdraw(cfgi::kTem, tem.id);
    LetJobsEnd();
    EXPECT_TRUE(engine.tables.tunnels.empty());
    EXPECT_THAT(tunnelAgent.Tunnels(), IsEmpty());
    EXPECT_EQ(engine.tables.nhlfes.size(), kMany);
    EXPECT_THAT(resm.Reservations(), SizeIs(kMany));
}

// The store is emptied, but the peers must not be told, for their labels and reservations are
// still in use. A second request during the job adds no second answer.
TEST_F(Aging, StopWorkIsAnsweredOnceAndTakesNothingFromThePeers) {
    AddTunnelsWithLsps(600);
    Connect(rsvp, Many(Transit, 1400));
    const auto before = Work();

    bus.Post(haAgent.Encode(Master().id, MSG_HA_STOP_WORK));
    haAgent.StopWork(Master());  // repeated while the job runs
    LetJobsEnd();

    EXPECT_THAT(haAgent.Results(MSG_HA_STOP_WORK), ElementsAre(0));
    EXPECT_EQ(Work(), before);
    // Only the 1400 transit LSPs hold labels, while the reservations cover the 600 ingress LSPs
    // too: 2000.
    EXPECT_EQ(labelAgent.Count(), 1400);
    EXPECT_THAT(resm.Reservations(), SizeIs(2000));
}

}  // namespace
