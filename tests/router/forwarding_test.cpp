// What the forwarding engines hold, seen from outside: through changes, congestion, losses and restarts.
#include "tests/fes/agent_messages.h"
#include "tests/support/router_test.h"

namespace {

using namespace sim;

// The expected result for an LSP on its own path: one label, its own, towards its own next hop.
// Traffic switched to a bypass carries two labels and is spelled out where it is checked.
Forwarding Out(const Lsp& lsp) { return Forwarding::Sent(lsp.outIfIndex, lsp.nextHop, {lsp.outLabel}); }

class Engines : public WorkingRouterTest {
protected:
    // The LSP is connected before the tunnel is updated, so the tunnel comes up over an LSP that
    // exists. The tunnel is returned in its up state, so a test can change a field and send it
    // again as it is.
    Tunnel UpTunnel(const Lsp& lsp) {
        const Tunnel tunnel = tem.Add(P2pTunnel(lsp.key.tunnelId));
        rsvp.Connect(lsp);
        tem.Update(tunnel.Up());
        Settle();
        return tunnel.Up();
    }

    // The channel learns of congestion from a send that fails. From then on what is queued stays unpacked.
    void HoldChannel() {
        // The connection of Egress(999) is the send that fails, and its release is queued behind
        // it. Both reach the engine once the channel is free, so a test that counts updates after
        // a hold must allow for this LSP.
        bus.Congest(engine);
        rsvp.Release(rsvp.Connect(Egress(999)));
        Settle();
    }

    void ReleaseChannel() {
        bus.Decongest(engine);
        Settle();
    }

    // A reference, so it shows the live tables of the first engine, the one that most tests
    // disturb. The second engine is mostly left alone and serves as the yardstick.
    ForwardingTables& tables = engine.tables;
};

TEST_F(Engines, EachRoleReachesBothEnginesAndLeavesOnRelease) {
    const Tunnel tunnel = UpTunnel(Ingress());
    const Lsp transit = rsvp.Connect(Transit(2));
    const Lsp egress = rsvp.Connect(Egress(3));

    EXPECT_EQ(tables.ForwardIntoTunnel(tunnel.ftId), Out(Ingress()));
    EXPECT_EQ(tables.ForwardLabel(transit.inLabel), Out(transit));
    EXPECT_EQ(tables.ForwardLabel(egress.inLabel), Forwarding::Delivered());
    EXPECT_EQ(tables.IlmsOfLabel(transit.inLabel).at(0).inIfIndex, transit.inIfIndex);
    EXPECT_EQ(tables.xcAttrs.size(), 1U) << "only the egress has one";
    EXPECT_EQ(tables, secondEngine.tables);

    tem.Delete(tunnel);
    rsvp.Release(std::vector{Ingress(), transit, egress});
    Settle();
    EXPECT_TRUE(tables.Empty()) << tables;
    EXPECT_TRUE(secondEngine.tables.Empty()) << secondEngine.tables;
}

TEST_F(Engines, AnEngineOutOfServiceGetsNothingUntilItIsBack) {
    const Lsp released = rsvp.Connect(Transit(1));
    engine.LeaveService();
    Settle();
    const uint64_t downloads = engine.counts.downloads;

    UpTunnel(Ingress(2));
    rsvp.Connect(Transit(3));
    rsvp.Release(released);
    // Two minutes give anything driven by a timer the chance to send to the absent engine.
    Advance(2min);
    EXPECT_EQ(engine.counts.downloads, downloads);

    engine.Start();
    Settle();
    EXPECT_EQ(engine.counts.downloads, downloads) << "what was skipped was not kept";
    EXPECT_EQ(tables.ForwardLabel(released.inLabel), Forwarding::Dropped());
    // The entries of Ingress(2) and Transit(3). They came with the pass at the start, since the
    // count of downloads has not moved.
    EXPECT_EQ(tables.nhlfes.size(), 2U);
    EXPECT_EQ(tables, secondEngine.tables);
}

TEST_F(Engines, ARestartedEngineCatchesUpWhileLspsComeAndGo) {
    // Even numbers, so that new LSPs fall on both sides of wherever the pass is.
    std::vector<Lsp> lsps;
    // Every tenth LSP is an egress, so there are 200 of them and 1800 transit LSPs, with the
    // numbers 2 to 4000.
    for (uint32_t n = 1; n <= 2000; ++n) lsps.push_back(n % 10 == 0 ? Egress(2 * n) : Transit(2 * n));
    rsvp.AskToConnect(lsps);
    UpTunnel(Ingress(5001));

    engine.Restart();
    const uint64_t passes = engine.counts.passes;
    for (uint32_t round = 0; round < 3; ++round) {
        const uint64_t seen = engine.counts.batchMessages;
        // The channel congests again after 22 messages, which stops the pass part of the way and
        // leaves room for changes in the middle of it.
        bus.CongestAfter(engine, 22);
        Settle();
        ASSERT_GT(engine.counts.batchMessages, seen);
        // Each round replaces 40 LSPs. In round 0, n = 0 releases number 2 and adds number 1, and
        // n = 50 releases 102 and adds 101. The rounds start at different n, so no LSP is released
        // twice.
        for (uint32_t n = round; n < 2000; n += 50) {
            rsvp.Release(rsvp.Current(lsps[n]));
            rsvp.AskToConnect(Transit(2 * n + 1));
        }
        Settle();
        ASSERT_EQ(engine.counts.passes, passes) << "the changes must fall into the pass";
        bus.Decongest(engine);
    }
    Settle();

    EXPECT_TRUE(engine.IsInStep());
    EXPECT_EQ(engine.counts.passes, passes + 1);
    EXPECT_EQ(engine.counts.gaps, 0U);
    // Of the first 2000 LSPs 120 have gone and 120 have come. The ingress LSP has no ILM and does
    // not count.
    EXPECT_EQ(tables.ilms.size(), 2000U);
    EXPECT_EQ(tables, secondEngine.tables);
}

TEST_F(Engines, ALostLastDownloadShowsAtTheKeepaliveAndIsMadeUpFor) {
    const Lsp lsp = rsvp.Connect(Egress());
    // Nothing is sent after this download, so no later number can show that it is missing. Only
    // the keepalive can.
    bus.Drop({.to = engine.id, .type = MSG_FESI_UPDATE_TABLE});
    rsvp.Release(lsp);
    Settle();
    ASSERT_FALSE(tables.Empty());

    Advance(31s);
    EXPECT_EQ(engine.counts.gaps, 1U);
    EXPECT_TRUE(engine.IsInStep());
    EXPECT_TRUE(tables.Empty()) << tables;
}

TEST_F(Engines, AnEngineBehindAFaultyLinkEndsUpRight) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        const FaultRates rates{.drop = 10, .duplicate = 10, .delay = 10, .congest = 10};
        bus.Disturb({.to = engine.id}, rates, seed);
        bus.Disturb({.from = engine.id}, rates, seed);
        // Each seed has numbers of its own, 100 to 139 for the first, and a third or so of the
        // LSPs are released at once. The others stay, so later rounds run over fuller tables.
        for (uint32_t n = 100 * seed; n < 100 * seed + 40; ++n) {
            const Lsp lsp = rsvp.Connect(Transit(n));
            if (n % 3 == 0) rsvp.Release(lsp);
            Advance(2s);
        }
        bus.Calm();
        Advance(3min);
        EXPECT_TRUE(engine.IsInStep()) << seed;
        ASSERT_EQ(tables, secondEngine.tables) << seed;
    }
    // Without a gap the faults would have cost nothing, and the equal tables would prove little.
    EXPECT_GT(engine.counts.gaps, 0U);
}

// Each report starts the numbers anew. The answer to the repeated one meets congestion, and must still come,
// or the engine takes the first download that follows for one that it has had.
TEST_F(Engines, TheAnswerToARepeatedReportOutlastsCongestion) {
    const Lsp early = rsvp.Connect(Transit(1));
    const Lsp late = rsvp.Connect(Transit(2));
    // The first answer, and a download behind it, come after the engine has repeated its report.
    bus.Delay({.to = engine.id}, 6s);
    engine.Restart();
    Advance(100ms);
    rsvp.Release(early);
    Advance(100ms);
    // Congestion begins 0.2 s after the restart and lasts until 7.2 s, so it covers the moment at
    // which the messages delayed by 6 s arrive.
    bus.Congest(engine);
    Advance(7s);
    bus.Decongest(engine);
    Settle();
    ASSERT_TRUE(engine.IsInStep());
    ASSERT_EQ(tables, secondEngine.tables);

    // The deletion of this LSP is the first download after the answers. An engine with the wrong
    // number would pass over it and keep the entry.
    rsvp.Release(late);
    Settle();
    EXPECT_EQ(engine.counts.gaps, 0U);
    EXPECT_TRUE(tables.Empty()) << tables;
}

TEST_F(Engines, AVerificationRepairsAnEngineThatHasLostAnEntry) {
    const Lsp lsp = rsvp.Connect(Transit());
    // Only the NHLFEs go, behind the router's back. The ILM stays but leads nowhere until the
    // verification sends the entry again.
    tables.nhlfes.Clear();
    engine.Verify();
    Settle();
    EXPECT_EQ(tables.ForwardLabel(lsp.inLabel), Out(lsp));
}

TEST_F(Engines, AStoppedVerificationSweepsNothing) {
    for (uint32_t n = 1; n <= 200; ++n) rsvp.AskToConnect(Transit(n));
    Settle();
    const ForwardingEngine::Counts before = engine.counts;

    engine.Verify();
    bus.CongestAfter(engine, 5);
    Settle();
    ASSERT_GT(engine.counts.batchMessages, before.batchMessages);
    // The engine has been sent only some of the entries by now. A sweep at this point would take
    // those that the verification had not reached.
    engine.StopVerifying();
    ReleaseChannel();

    EXPECT_TRUE(engine.IsInStep());
    EXPECT_EQ(engine.counts.passes, before.passes);
    EXPECT_EQ(tables, secondEngine.tables);
}

TEST_F(Engines, ASubscriptionToTheContentSendsItOnceAndTurnsNoDownloadsOn) {
    engine.Unsubscribe(FESI_TABLE_P2P);
    Settle();
    const Lsp earlier = rsvp.Connect(Transit(1));
    ASSERT_TRUE(tables.Empty()) << tables;

    engine.SubscribeToContent(FESI_TABLE_P2P);
    Settle();
    const Lsp later = rsvp.Connect(Transit(2));
    EXPECT_EQ(tables.ForwardLabel(earlier.inLabel), Out(earlier));
    // The later LSP is unknown to the engine because the subscription covered the content of that
    // moment only.
    EXPECT_EQ(tables.ForwardLabel(later.inLabel), Forwarding::Dropped());
}

TEST_F(Engines, AMessageCutShortIsRefusedUnansweredAndDownloadsGoOn) {
    const auto sent = std::make_shared<size_t>();
    // The observer stays with the bus, which outlives the locals of the test body, so it shares
    // ownership of the counter.
    bus.observers.push_back([sent, to = engine.id](const Envelope& message) { *sent += message.to == to; });
    for (const auto& message : agent_messages::kSoundMessages) {
        for (auto& cut : Truncations(message)) {
            // The text is made first because the delivery moves the bytes away.
            const std::string text = HexText(cut);
            EXPECT_EQ(Master().Deliver({engine.id, kTnqPid, Interface::Fesi, std::move(cut)}), 4400) << text;
        }
    }
    Settle();
    EXPECT_EQ(*sent, 0U);

    const Lsp lsp = rsvp.Connect(Transit());
    EXPECT_EQ(tables.ForwardLabel(lsp.inLabel), Out(lsp));
}

TEST_F(Engines, FiftyUpdatesOfAHeldTunnelGoOutAsOne) {
    Tunnel tunnel = UpTunnel(Ingress());
    HoldChannel();
    const uint64_t held = tables.tunnels.updates;
    const uint64_t unheld = secondEngine.tables.tunnels.updates;
    // The field is the loop's counter too. The last update sent carries 50, though the local copy
    // ends at 51, hence the 50 expected below.
    for (tunnel.wtrTime = 1; tunnel.wtrTime <= 50; ++tunnel.wtrTime) {
        tem.Update(tunnel);
        // Settling after each update lets the second engine receive all 50 singly, while the held
        // channel keeps just the latest.
        Settle();
    }
    ReleaseChannel();

    EXPECT_EQ(secondEngine.tables.tunnels.updates - unheld, 50U);
    EXPECT_EQ(tables.tunnels.updates - held, 1U);
    EXPECT_EQ(tables.tunnels.Find(tunnel.ftId)->wtrTime, 50U);
}

TEST_F(Engines, AnLspThatComesAndGoesWhileHeldLeavesOnlyDeletes) {
    HoldChannel();
    const Lsp lsp = rsvp.Connect(Transit());
    ASSERT_EQ(secondEngine.tables.ForwardLabel(lsp.inLabel), Out(lsp));
    rsvp.Release(lsp);
    Settle();
    ReleaseChannel();

    EXPECT_EQ(tables.ilms.updates, 1U) << "that of the LSP which met the congestion";
    EXPECT_EQ(tables.nhlfes.updates, 0U);
    // The transit LSP's updates were dropped from the queue when it was released, so its two
    // deletes find nothing. The delete for Egress(999) does find its ILM.
    EXPECT_EQ(tables.ilms.deletesOfNothing, 1U);
    EXPECT_EQ(tables.nhlfes.deletesOfNothing, 1U);
    EXPECT_TRUE(tables.Empty()) << tables;
}

using FastDelete = RouterTest;

TEST_F(FastDelete, IsAskedOnceAndAnEngineThatEndsItLateGetsEverythingAgain) {
    // The setting and the engine's delete time must be in place before StartAll, so this fixture
    // does not start from a working router.
    config.StoreSpecification(cfgi::kQebFesFastDelete, 1);
    secondEngine.quickDeleteTime = 200s;
    StartAll();
    Advance(190s);  // the clients are not let in until the wait for the engine is given up
    const Lsp lsp = rsvp.Connect(Transit());
    secondEngine.tables.Clear();  // its slow delete takes the new entries too
    // That makes 201 s, just past the 200 s that the second engine's delete takes. Its end brings
    // the second pass, which restores the entry cleared above.
    Advance(11s);

    EXPECT_EQ(engine.counts.passes, 1U);
    EXPECT_EQ(secondEngine.counts.passes, 2U);
    EXPECT_EQ(secondEngine.tables.ForwardLabel(lsp.inLabel), Out(lsp));

    engine.Start();
    Settle();
    EXPECT_EQ(engine.counts.quickDeletes, 1U);
    EXPECT_EQ(secondEngine.counts.quickDeletes, 1U);
}

class EnginesWithBypass : public Engines {
protected:
    static constexpr uint32_t kMergeLabel = 777;

    static Lsp BypassLsp() {
        Lsp lsp = Ingress(9);
        // An out-interface of its own lets a test tell the bypass path from the main one.
        lsp.outIfIndex = 19;
        return lsp;
    }

    std::vector<fesi::Nhlfe> NhlfesOf(const Lsp& lsp) const {
        return tables.NhlfesOfXc(tables.IlmsOfLabel(lsp.inLabel).at(0).lspXcIndex);
    }

    void ExpectOnlyTheMainEntry(const Lsp& lsp) {
        // An ASSERT leaves only this helper, not the calling test, but it keeps the index below
        // from reaching into an empty vector.
        ASSERT_EQ(NhlfesOf(lsp).size(), 1U);
        EXPECT_EQ(NhlfesOf(lsp)[0].mtu, lsp.mtu);
        EXPECT_EQ(tables.ForwardLabel(lsp.inLabel), Out(lsp));
        EXPECT_EQ(tables, secondEngine.tables);
    }

    // Initialised once the base fixture is complete, so every test starts with the bypass tunnel
    // up and one NHLFE of its own in the tables.
    const Tunnel bypass = UpTunnel(BypassLsp());
};

TEST_F(EnginesWithBypass, TrafficFollowsBindSwitchAndUnbind) {
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.Bind(lsp, bypass, kMergeLabel);
    Settle();
    EXPECT_EQ(NhlfesOf(lsp).size(), 2U);
    EXPECT_EQ(tables.ForwardLabel(lsp.inLabel), Out(lsp));

    rsvp.Switch(lsp);
    Settle();
    // The bypass tunnel's label is the outer one, and the merge label lies beneath it for the node
    // where the bypass ends.
    const Forwarding overBypass = Forwarding::Sent(19, BypassLsp().nextHop, {BypassLsp().outLabel, kMergeLabel});
    EXPECT_EQ(tables.ForwardLabel(lsp.inLabel), overBypass);
    // The switched state must be part of what a restarted engine is given, not only of the
    // download that announced it.
    engine.Restart();
    Settle();
    EXPECT_EQ(tables.ForwardLabel(lsp.inLabel), overBypass);

    rsvp.Unbind(lsp);
    Settle();
    ExpectOnlyTheMainEntry(lsp);
}

TEST_F(EnginesWithBypass, TheMainEntrySurvivesAllThreeOnAHeldChannel) {
    HoldChannel();
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.Bind(lsp, bypass, kMergeLabel);
    rsvp.Switch(lsp);
    // Bind, switch and unbind are all queued by now. Merging them may cancel the bypass entry but
    // must leave the LSP's own update in place.
    rsvp.Unbind(lsp);
    Settle();
    ReleaseChannel();
    ExpectOnlyTheMainEntry(lsp);
}

TEST_F(EnginesWithBypass, AnUnbindDoesNotSwallowAHeldUpdate) {
    Lsp lsp = rsvp.Connect(Transit());
    rsvp.Bind(lsp, bypass, kMergeLabel);
    Settle();
    HoldChannel();
    // The local copy takes the new MTU too, so the final check compares the engine's entry with
    // 1400. It fails if the unbind replaced the queued update.
    lsp.mtu = 1400;
    rsvp.Update(lsp);
    rsvp.Unbind(lsp);
    Settle();
    ReleaseChannel();
    ExpectOnlyTheMainEntry(lsp);
}

TEST_F(EnginesWithBypass, AReleaseTakesTheBypassEntryWithIt) {
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.Bind(lsp, bypass, kMergeLabel);
    Settle();
    rsvp.Release(lsp);
    Settle();
    EXPECT_EQ(tables.nhlfes.size(), 1U) << "that of the bypass tunnel itself";
}

}  // namespace
