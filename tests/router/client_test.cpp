// The simulated TEM and RSVP against the component: registration, requests, notifications and lost messages.
#include "frame/peers.h"
#include "sim/agreement/agreement.h"
#include "tests/support/component_test.h"
#include "tests/support/router_test.h"
#include "zok/qwixt.h"

namespace {

using namespace sim;
using testing::Each;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;
using tnqi::NsrState;

using ClientRegistration = MasterTest;

TEST_F(ClientRegistration, IsNotReadyBeforeTheResourceManagerIs) {
    StartEngines();
    StartLabelAgent();
    StartTunnelAgent();
    // The hold is set before the resource manager starts, so it can be seen as available while
    // nothing of its exchange with the component gets through. Set later, its answer could already
    // have arrived.
    bus.Hold(resm);
    StartResourceManager();
    StartClient(rsvp);
    EXPECT_THAT(rsvp.registerAnswers, ElementsAre(NsrState::NotReady)) << "it is available, but has not answered";

    bus.Resume(resm);
    Advance(1s);
    // The answers pile up in one list. The test starts the client only once, so Ready must follow
    // the first NotReady without another start.
    EXPECT_THAT(rsvp.registerAnswers, ElementsAre(NsrState::NotReady, NsrState::Ready));
    EXPECT_EQ(rsvp.smoothings, 1U);
}

TEST_F(ClientRegistration, NeedsTheLabelAgentAndTheTunnelAgentToo) {
    StartServers();
    // Each pass takes one server away and gives it back before the next, so every NotReady is due
    // to a single missing server.
    for (const Id server : {labelAgent.id, tunnelAgent.id}) {
        haAgent.SetUnavailable(server);
        StartClient(tem);
        // Only the latest answer counts here: the same client object serves both passes and may
        // still hold the answers of the first.
        EXPECT_EQ(tem.registerAnswers.back(), NsrState::NotReady);
        haAgent.SetAvailable(server);
        Advance(1s);
        EXPECT_TRUE(tem.IsRegistered());
    }
}

TEST_F(ClientRegistration, IsNotReadyWithoutAnEngineAndNotAnsweredWhileOneHasNotSubscribed) {
    StartLabelAgent();
    StartResourceManager();
    StartTunnelAgent();
    StartClient(tem);
    EXPECT_THAT(tem.registerAnswers, ElementsAre(NsrState::NotReady));

    // The engine is joined but not started, so it is known without having subscribed. The list
    // must stay at one entry: neither a second NotReady nor an early Ready.
    Join(cfgi::kFes, engine);
    Advance(5s);
    EXPECT_THAT(tem.registerAnswers, SizeIs(1));

    engine.Start();
    Advance(1s);
    EXPECT_THAT(tem.registerAnswers, ElementsAre(NsrState::NotReady, NsrState::Ready));
}

using Clients = WorkingRouterTest;

TEST_F(Clients, AreSmoothedAtTheStartAndThenStayInStepWhileIdle) {
    EXPECT_EQ(engine.tableStates.at(FESI_TABLE_P2P), fesi::kTableComplete);
    Advance(10min);
    // The list type is spelled out because the two pointers have different types, from which a
    // bare braced list could not deduce one.
    for (const Client* client : std::initializer_list<Client*>{&tem, &rsvp}) {
        EXPECT_EQ(client->smoothings, 1U);
        EXPECT_EQ(client->gapsSeen, 0U);
        EXPECT_THAT(client->notifications, IsEmpty());
    }
}

TEST_F(Clients, EachCrossConnectOfOneMessageIsAnsweredWithItsOwnNumberAndLabel) {
    size_t requests = 0;
    // The observer adds 1 for each message from RSVP and holds a reference to the local counter,
    // so it has to be removed before the test returns.
    bus.observers.push_back([&](const Envelope& message) { requests += message.from == rsvp.id; });
    rsvp.AskToConnect(Many(Transit, 2));
    Settle();
    bus.observers.pop_back();
    EXPECT_EQ(requests, 1U);

    ASSERT_THAT(rsvp.answers, SizeIs(2));
    EXPECT_NE(rsvp.answers[0].number, rsvp.answers[1].number);
    EXPECT_NE(rsvp.answers[0].inLabel, rsvp.answers[1].inLabel);
    for (const auto& [id, lsp] : rsvp.Lsps()) {
        EXPECT_EQ(lsp.code, AnswerCode::Success);
        EXPECT_TRUE(labelAgent.Holds(lsp.inLabel));
        // The forwarding is looked up by the in-label that the client was told, which ties the
        // answer to what the engine really does with a packet.
        EXPECT_EQ(engine.tables.ForwardLabel(lsp.inLabel),
                  Forwarding::Sent(lsp.outIfIndex, lsp.nextHop, {lsp.outLabel}));
    }
}

TEST_F(Clients, AnswersThatOutgrowAMessageAllArrive) {
    rsvp.AskToConnect(Many(Transit, 500));
    for (uint32_t n = 1; n <= 500; ++n) tem.AskToAdd(P2pTunnel(n));
    Settle();
    // Each also holds for an empty list, so the size is checked beside it.
    EXPECT_THAT(rsvp.answers, AllOf(SizeIs(500), Each(Field(&LspAnswer::code, AnswerCode::Success))));
    EXPECT_THAT(tem.answers, AllOf(SizeIs(500), Each(Field(&TunnelAnswer::code, AnswerCode::Success))));
    EXPECT_EQ(rsvp.Unanswered() + tem.Unanswered(), 0U);
}

TEST_F(Clients, CrossConnectsAreRefusedWhileTheResourceManagerIsUnavailable) {
    // The resource manager goes away after the clients have registered, so it is the requests that
    // are refused and not the registration.
    haAgent.SetUnavailable(resm.id);
    rsvp.AskToConnect(Many(Transit, 2));
    Settle();
    EXPECT_THAT(rsvp.answers, AllOf(SizeIs(2), Each(Field(&LspAnswer::code, AnswerCode::Unavailable))));
    EXPECT_TRUE(engine.tables.Empty());
    // Not one label was granted, so the refusal comes before a label is taken, not after one is
    // taken and given back.
    EXPECT_EQ(labelAgent.grants, 0U);
}

TEST_F(Clients, UpdateOfAnUnknownTunnelIsNotifiedUntilThatIsAcknowledged) {
    tem.acknowledges = false;
    tem.Update(P2pTunnel().Up());
    Advance(20s);
    // Several notifications within 20 seconds show the repetition. The exact count is left open,
    // so the test does not depend on the interval.
    ASSERT_GE(tem.errors.size(), 3U);
    EXPECT_THAT(tem.errors, Each(AllOf(Field(&TunnelError::code, AnswerCode::NoTunnel),
                                       Field(&TunnelError::key, P2pTunnel().key))));

    tem.errors.clear();
    tem.acknowledges = true;
    Advance(10min);
    // The next repetition is the first one acknowledged, and it must be the last: one error in ten
    // minutes.
    EXPECT_THAT(tem.errors, SizeIs(1));
}

TEST_F(Clients, DeletingWhatIsUnknownBringsNothing) {
    tem.Delete(P2pTunnel());
    rsvp.Release(Transit());
    Advance(1min);
    EXPECT_THAT(tem.notifications, IsEmpty());
    EXPECT_THAT(rsvp.notifications, IsEmpty());
}

TEST_F(Clients, RequestBehindAGapIsRefusedAndMadeGoodByASmoothing) {
    const Lsp lsp = rsvp.Connect(Ingress());
    const Tunnel tunnel = tem.Add(P2pTunnel());

    bus.Hold(tem);
    tem.SkipNumber();
    tem.Update(tunnel.Up());
    Settle();
    EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId), Forwarding::Dropped());

    bus.Resume(tem);
    Settle();
    // One smoothing belongs to the start, the second repairs the gap.
    EXPECT_EQ(tem.smoothings, 2U);
    // The test sends no second update: the smoothing itself must carry the tunnel's new state and
    // its LSP to the engine.
    EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId),
              Forwarding::Sent(lsp.outIfIndex, lsp.nextHop, {lsp.outLabel}));

    // An ordinary request after the repair probes the numbering. If it were still out of step, the
    // delete would be refused and the misorder count below would exceed 1.
    tem.Delete(tunnel);
    Advance(10min);
    EXPECT_TRUE(engine.tables.tunnels.empty()) << "the numbers agree again";
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_MISORDER), 1U);
}

TEST_F(Clients, LostLastRequestShowsAtTheNextNullMessage) {
    const Lsp lsp = rsvp.Connect(Transit());
    bus.Drop({.from = rsvp.id});
    rsvp.Release(lsp);
    // No request follows the lost one that could reveal the gap, so the wait must be long enough
    // for a null message.
    Advance(30s);
    EXPECT_EQ(rsvp.Notified(TLV_TNQI_NOTIFY_MISORDER), 1U);
    EXPECT_EQ(rsvp.smoothings, 2U);
}

TEST_F(Clients, LostSmoothingDataAgesNothingAndIsAskedForAgain) {
    rsvp.AskToConnect(Many(Transit, 100));
    Settle();
    // Only the batch data is dropped. The rest of the restart gets through, so the component could
    // mistake the LSPs it did not hear of for ones that are gone.
    bus.Drop({.from = rsvp.id, .type = MSG_TNQI_BATCH_UPDATE});
    RestartClient(rsvp);
    Advance(1min);
    EXPECT_GE(rsvp.Notified(TLV_TNQI_NOTIFY_MISORDER), 1U);
    EXPECT_FALSE(rsvp.IsSmoothing());
    // No delete at the engine and all 100 labels still held: the incomplete smoothing removed
    // nothing, even for a moment.
    EXPECT_EQ(engine.tables.Deletes(), 0U);
    EXPECT_EQ(labelAgent.Count(), 100U);
}

// A client never numbers anything twice, so a copy lacks nothing: it is dropped, and nothing is smoothed again.
TEST_F(Clients, CopiesOfSmoothingDataAreNoGaps) {
    rsvp.AskToConnect(Many(Transit, 300));
    Settle();
    bus.Duplicate({.from = rsvp.id, .type = MSG_TNQI_BATCH_UPDATE}, 100'000);
    RestartClient(rsvp);
    Advance(1min);
    EXPECT_EQ(rsvp.Notified(TLV_TNQI_NOTIFY_MISORDER), 0U);
    EXPECT_EQ(rsvp.smoothings, 2U);
    EXPECT_FALSE(rsvp.IsSmoothing());
    EXPECT_EQ(engine.tables.Deletes(), 0U);
    EXPECT_EQ(labelAgent.Count(), 300U);
}

TEST_F(Clients, ACopyOfARequestIsNoGap) {
    const std::vector<Lsp> lsps = Many(Transit, 2);
    rsvp.AskToConnect(lsps);
    Settle();
    bus.Duplicate({.from = rsvp.id, .type = MSG_TNQI_RELEASE_LSP_XC});
    rsvp.Release(lsps[0]);
    Advance(1min);
    EXPECT_EQ(rsvp.Notified(TLV_TNQI_NOTIFY_MISORDER), 0U);
    EXPECT_EQ(rsvp.smoothings, 1U);
    // Two LSPs less one release leaves one label; the copy of the release must not cost the other
    // LSP its own.
    EXPECT_EQ(labelAgent.Count(), 1U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A client numbers its requests from 1 again after a restart, which it begins with a registration, and after
// the component's misorder, once it has acknowledged that. Either resets the component's numbering too: the first
// request is no copy of the only one taken before, and is carried out.
TEST_F(Clients, TheFirstRequestNumberedAnewIsNoCopyOfTheOnlyOneBefore) {
    const std::vector<std::pair<const char*, std::function<void(RsvpClient&)>>> anew{
        {"restart",
         [&](RsvpClient& client) {
             client.Restart();
             Settle();
         }},
        {"misorder", [&](RsvpClient& client) {
             client.SkipNumber();
             Advance(30s);
             // An ASSERT in a lambda leaves only the lambda, so the loop below checks the number
             // again before it goes on.
             ASSERT_EQ(client.Notified(TLV_TNQI_NOTIFY_MISORDER), 1U);
         }}};
    for (const auto& [how, numberAnew] : anew) {
        SCOPED_TRACE(how);
        // A new client for each way keeps the counters and numbers of the first pass out of the
        // second.
        RsvpClient& client = AddRsvp();
        StartClient(client);
        const std::vector<Lsp> lsps = Many(Transit, 2);
        client.AskToConnect(lsps);
        Settle();
        // This gives the number that the component expects next from the client. The channel is
        // looked up at each call, so no reference to it is kept across a restart.
        const auto expected = [&] {
            uint32_t number = 0;
            TNQ_LOCAL_S& ctx = ContextOf(Master());
            QWIXT_GetCurrSN(TNQ_GetCompInfoByPid(client.id, ctx)->channel, tnqi::SPACE_REQUESTS, number);
            return number;
        };
        client.Release(lsps[0]);
        Settle();
        ASSERT_EQ(expected(), 2U) << "one request taken since the numbers began";
        numberAnew(client);
        // Back from 2 to 1: were it still 2, the coming request with number 1 would look like a
        // copy of the earlier one and be dropped.
        ASSERT_EQ(expected(), 1U);
        client.Release(lsps[1]);
        Settle();
        EXPECT_EQ(expected(), 2U);
        EXPECT_EQ(labelAgent.Count(), 0U);
        EXPECT_THAT(engine.tables.ilms.All(), IsEmpty());
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }
}

TEST_F(Clients, LostPreemptionShowsAtTheNextNullMessageAndTheNumbersStartAnew) {
    const Lsp lsp = rsvp.Connect(Transit());
    bus.Drop({.to = rsvp.id, .type = MSG_TNQI_PREEMPT_LSP_XC});
    resm.Preempt(lsp);
    Advance(10min);
    // Exactly one gap in ten minutes: had the numbers not started anew, later null messages would
    // show the same gap again.
    EXPECT_EQ(rsvp.gapsSeen, 1U);
}

TEST_F(Clients, PreemptionsGoToTheirOwnersOnly) {
    RsvpClient& other = AddRsvp();
    StartClient(other);
    const Lsp lsps[] = {rsvp.Connect(Transit(1)), other.Connect(Transit(2))};
    resm.Preempt(lsps);
    Settle();
    EXPECT_THAT(rsvp.preemptions, ElementsAre(Field(&Preemption::key, lsps[0].key)));
    EXPECT_THAT(other.preemptions, ElementsAre(Field(&Preemption::key, lsps[1].key)));
    // The sum is zero only if neither client saw a gap, so a preemption meant for one must not use
    // up a number of the other.
    EXPECT_EQ(rsvp.gapsSeen + other.gapsSeen, 0U);
}

TEST_F(Clients, PreemptionOfMoreLspsThanAMessageHoldsLosesNone) {
    constexpr uint16_t kCount = 250;
    std::vector<TNQ_LSP_KEY_S> keys;
    for (uint16_t tunnelId = 1; tunnelId <= kCount; ++tunnelId) keys.push_back(rsvp.Connect(Transit(tunnelId)).key);

    // The indication is built by hand so that a single message names all 250 LSPs, a fixed head
    // followed by one key TLV for each.
    const auto indication = [&](TlvWriter& out) {
        out.AddBytes(Hex("1780 00 05 00000001 00000000  0010 1770"));
        for (const TNQ_LSP_KEY_S& key : keys) {
            // These names bind by position to the members of the key's IPv4 part, so reordering
            // those members would swap the values without a compile error.
            const auto& [egress, extTunnelId, sender, rsvpXcIndex] = key.ipv4;
            out.AddTlv(TLV_TEBWI_P2P_LSP_KEY,
                       tebwi::P2pLspKey{key.tunnelId, key.lspId, egress, extTunnelId, sender, rsvpXcIndex});
        }
    };
    resm.Send(Compose(indication, 0x1780));
    Settle();

    std::vector<TNQ_LSP_KEY_S> told;
    for (const Preemption& preemption : rsvp.preemptions) told.push_back(preemption.key);
    // The order is free, but each key must come exactly once: a preemption told twice fails as
    // well as a lost one.
    EXPECT_THAT(told, testing::UnorderedElementsAreArray(keys));
    EXPECT_EQ(rsvp.gapsSeen, 0U);
}

}  // namespace
