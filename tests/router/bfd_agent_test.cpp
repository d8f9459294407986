// The BFD agent from outside: it comes back empty and is smoothed back to the sessions it had, takes a batch
// whole or not at all, and gets again what it failed to take once it has room.
#include "sim/agreement/agreement.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

std::set<BfdAgent::SessionKey> HeldBy(const BfdAgent& agent) {
    std::set<BfdAgent::SessionKey> keys;
    for (const auto& [key, add] : agent.sessions) keys.insert(key);
    return keys;
}

// The sessions of the add TLVs of `type` that TNQ asked the agent to add since its `from`-th message, in their order,
// each as `name` names it.
template <class Add, class Name>
std::vector<uint32_t> AddedTo(const BfdAgent& agent, size_t from, uint16_t type, Name name) {
    std::vector<uint32_t> names;
    for (size_t i = from; i < agent.bfdiReceived.size(); ++i) {
        const Payload& message = agent.bfdiReceived[i];
        const auto header = Load<bfdi::BFDI_MSG_HEADER_S>(message);
        if ((header.ucFlags & TNQ_MSG_FLAG_ANSWER) || header.ucMsgType != bfdi::MSG_BFDI_TYPE_ADD) continue;
        TlvReader tlvs(message, sizeof(header));
        while (auto tlv = tlvs.Next()) {
            if (tlv->type == type) names.push_back(name(tlv->As<Add>()));
        }
    }
    return names;
}

// The FtIds of the TE LSP sessions.
std::vector<uint32_t> AddedTo(const BfdAgent& agent, size_t from) {
    return AddedTo<bfdi::AddTeLsp>(agent, from, bfdi::TLV_BFDI_TYPE_ADD_TE_LSP,
                                   [](const bfdi::AddTeLsp& add) { return uint32_t{add.key.FTID}; });
}

// The agent comes back empty, as the HA framework tells, with its table full: that of TE LSP, tunnel and P2MP
// sessions, or that of CRC sessions; told of or not.
void RestartFull(Router& router, bool crcTable = false, bool told = true) {
    router.haAgent.SetUnavailable(router.bfdAgent.id);
    router.haAgent.SetAvailable(router.bfdAgent.id);
    router.bfdAgent.Restart();
    if (crcTable) {
        router.bfdAgent.FillUpCrc(told);
    } else {
        router.bfdAgent.FillUp(told);
    }
    router.Advance(10s);
}

class BfdAgentTest : public WorkingComponentTest {
protected:
    BfdAgentTest() { StartFaultAgent(bfdAgent); }

    // Tunnels 1 to `count`, up over both their LSPs, each slot with a session and its state subscribed. The
    // modes are those that tunnel control leaves after TEM's settings.
    void AddTunnels(uint32_t count, bool bothSlots = true) {
        for (uint32_t n = 1; n <= count; ++n) {
            Tunnel tunnel = P2pTunnel(n);
            tunnel.lspBfd = BfdTimers{};
            tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
            if (bothSlots) tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSession | kBfdSubscription;
            tem.AskToAdd(tunnel);
            rsvp.AskToConnect(std::vector{Ingress(n, 1), Ingress(n, 2)});
        }
        Settle();
        for (uint32_t n = 1; n <= count; ++n) {
            const Tunnel& tunnel = tem.Tunnels().at(P2pTunnel(n).key);
            tem.Update(tunnel.Up(1, bothSlots ? 2 : 0));
            ftIds.push_back(tunnel.ftId);
        }
        Settle();
        for (uint32_t ftId : ftIds) {
            TNQ_TUNNEL_CB_S& block = *TNQ_GetTunnelCBByFtid(ftId, ctx);
            block.PriLspBfdMode = TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_SUBSCRIBE;
            if (bothSlots) block.SecLspBfdMode = block.PriLspBfdMode;
        }
    }

    std::set<BfdAgent::SessionKey> Wanted(bool bothSlots = true) const {
        std::set<BfdAgent::SessionKey> keys;
        for (uint32_t ftId : ftIds) {
            keys.insert(BfdAgent::TeLspSession(ftId, 0));
            if (bothSlots) keys.insert(BfdAgent::TeLspSession(ftId, 1));
        }
        return keys;
    }

    // The agent restarts with its table full and gets the first message of its batch; what it was sent before the
    // restart is before the returned index.
    size_t RestartFullUntilItsBatch() {
        haAgent.SetUnavailable(bfdAgent.id);
        haAgent.SetAvailable(bfdAgent.id);
        const size_t before = bfdAgent.bfdiReceived.size();
        bfdAgent.Restart();
        bfdAgent.FillUp();
        const auto batchSeen = [&] {
            for (size_t i = before; i < bfdAgent.bfdiReceived.size(); ++i) {
                const auto header = Load<bfdi::BFDI_MSG_HEADER_S>(bfdAgent.bfdiReceived[i]);
                if (header.ucMsgType == bfdi::MSG_BFDI_TYPE_BATCH_UPDATE) return true;
            }
            return false;
        };
        while (!batchSeen() && bus.Step()) continue;
        EXPECT_TRUE(batchSeen());
        return before;
    }

    std::set<BfdAgent::SessionKey> Held() const { return HeldBy(bfdAgent); }
    std::vector<uint32_t> AddedSince(size_t from) const { return AddedTo(bfdAgent, from); }

    std::vector<uint32_t> ftIds;
};

// Noticed by the HA framework or not, the agent asks to be smoothed, and gets every session once.
TEST_F(BfdAgentTest, AnAgentThatComesBackEmptyIsSmoothedBackToItsSessions) {
    AddTunnels(3);
    for (bool noticed : {true, false}) {
        const size_t smoothings = bfdAgent.smoothings;
        RestartFaultAgent(bfdAgent, noticed);
        Advance(10s);
        EXPECT_EQ(bfdAgent.smoothings, smoothings + 1) << noticed;
        EXPECT_EQ(Held(), Wanted()) << noticed;
        EXPECT_FALSE(bfdAgent.IsSmoothing());
        EXPECT_EQ(bfdAgent.Unanswered(), 0u);
    }
}

// A batch message lost on the way leaves a gap that the agent tells of; the batch is then sent again, whole.
TEST_F(BfdAgentTest, ABatchWithAGapIsToldOfAndSentAgain) {
    AddTunnels(50);
    bus.Drop({.to = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_BATCH_UPDATE});
    RestartFaultAgent(bfdAgent);
    Advance(30s);
    EXPECT_EQ(bfdAgent.gapsSeen, 1u);
    EXPECT_EQ(bfdAgent.smoothings, 1u);
    EXPECT_EQ(Held(), Wanted());
    EXPECT_FALSE(bfdAgent.IsSmoothing());
}

// The notice of the gap may be lost too. Until TNQ hears it again the agent is still catching up, and so asks for
// no verification: the notice, when it came, would end that round, and TNQ would send the sessions in none.
TEST_F(BfdAgentTest, AnAgentCatchesUpUntilTnqHearsOfTheGapInItsBatch) {
    AddTunnels(3);
    bus.Drop({.to = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_BATCH_UPDATE});
    bus.Drop({.from = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_NOTIFY});
    RestartFaultAgent(bfdAgent);
    ASSERT_EQ(bfdAgent.gapsSeen, 1u);
    EXPECT_THAT(Held(), testing::IsEmpty());
    EXPECT_TRUE(bfdAgent.IsSmoothing());
    Advance(30s);
    EXPECT_EQ(bfdAgent.smoothings, 1u);
    EXPECT_EQ(Held(), Wanted());
    EXPECT_FALSE(bfdAgent.IsSmoothing());
}

// The agent asks again before the answer to the first round's end has come, and the second round's end is lost:
// that late answer does not stand in for the one the second end is waiting for, so the end is sent again and
// the agent's smoothing ends.
TEST_F(BfdAgentTest, ALateAnswerToAnEarlierRoundsEndLeavesTheEndUnderWayToBeSentAgain) {
    AddTunnels(3);
    const Link endAnswers{
        .from = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_BATCH_UPDATE_END};
    bus.Hold(endAnswers);
    bfdAgent.RequestSmoothing();
    Settle();
    bus.Drop({.to = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_BATCH_UPDATE_END});
    bfdAgent.RequestSmoothing();
    Settle();
    bus.Resume(endAnswers);
    Advance(30s);
    EXPECT_EQ(ctx.liveness.bfdSmooth.staleAnswers, 1u);
    EXPECT_FALSE(bfdAgent.IsSmoothing());
    EXPECT_EQ(Held(), Wanted());
}

// While full, the agent fails what a batch names anew and says which. What it failed waits until it says that it
// has room, also when it says that it is full only after the failures, and then all goes, newest first.
TEST_F(BfdAgentTest, WhatAFullAgentFailedGoesAgainNewestFirstOnceItHasRoom) {
    AddTunnels(3, false);
    for (bool toldFirst : {true, false}) {
        const size_t failures = bfdAgent.batchFailures;
        const size_t before = bfdAgent.bfdiReceived.size();
        RestartFull(*this, false, toldFirst);
        EXPECT_EQ(bfdAgent.batchFailures, failures + 3) << toldFirst;
        if (!toldFirst) bfdAgent.FillUp();
        Advance(10s);
        EXPECT_THAT(Held(), testing::IsEmpty()) << toldFirst;
        EXPECT_THAT(AddedSince(before), testing::IsEmpty()) << toldFirst;
        EXPECT_EQ(bfdAgent.Unanswered(), 0u) << "the failure notice is echoed";

        const size_t full = bfdAgent.bfdiReceived.size();
        bfdAgent.MakeRoom();
        Advance(10s);
        EXPECT_EQ(Held(), Wanted(false)) << toldFirst;
        EXPECT_THAT(AddedSince(full), testing::ElementsAre(ftIds[2], ftIds[1], ftIds[0])) << toldFirst;
    }
}

// The global BFD switch goes off and on while the agent is full: what the agent failed still goes once it has room.
TEST_F(BfdAgentTest, WhatAFullAgentFailedOutlastsTheGlobalBfdSwitch) {
    AddTunnels(3, false);
    RestartFull(*this);
    ASSERT_EQ(bfdAgent.batchFailures, 3u);
    config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, QOB_OP_DELETE);
    Settle();
    config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, QOB_OP_ADD);
    Settle();
    bfdAgent.MakeRoom();
    Advance(10s);
    EXPECT_EQ(Held(), Wanted(false));
}

// The agent may have room again before the end of a batch whose sessions it failed, and say no more of it. What
// it failed then waits for the agent's next round, whose end sends it.
TEST_F(BfdAgentTest, WhatAnAgentFailedWaitsForItsNextRoundWhenItHasHadRoomSince) {
    AddTunnels(3, false);
    bfdAgent.quietAfterFailures = true;
    const size_t before = RestartFullUntilItsBatch();
    bfdAgent.MakeRoom();
    Advance(10s);
    EXPECT_EQ(bfdAgent.batchFailures, 3u);
    EXPECT_THAT(Held(), testing::IsEmpty());
    EXPECT_THAT(AddedSince(before), testing::IsEmpty());

    const size_t waited = bfdAgent.bfdiReceived.size();
    bfdAgent.RequestSmoothing(bfdi::MSG_BFDI_TYPE_VERIFICATION_REQUEST);
    Advance(10s);
    EXPECT_EQ(Held(), Wanted(false));
    EXPECT_THAT(AddedSince(waited), testing::ElementsAre(ftIds[2], ftIds[1], ftIds[0])) << "the round's end";
    EXPECT_TRUE(ctx.peers.gfd.blockedLspSessions.requests.Empty());
}

// An agent that has room by the end of a batch whose sessions it failed says so again after its failures, and gets
// them then.
TEST_F(BfdAgentTest, AnAgentThatHasHadRoomSinceItsFailuresSaysSoAgain) {
    AddTunnels(3, false);
    const size_t before = RestartFullUntilItsBatch();
    bfdAgent.MakeRoom();
    Advance(10s);
    EXPECT_EQ(bfdAgent.batchFailures, 3u);
    EXPECT_EQ(Held(), Wanted(false));
    EXPECT_THAT(AddedSince(before), testing::ElementsAre(ftIds[2], ftIds[1], ftIds[0]));
}

// The failure notice is lost, and TNQ takes it only after it has heard that the table has room, whether the room
// came before the batch's end or after it. What was failed waits at TNQ for a notice of room that comes after it,
// so the agent says so again once TNQ has taken its failures.
TEST_F(BfdAgentTest, AFailureNoticeThatComesAfterTheNoticeOfRoomIsFollowedByAnother) {
    AddTunnels(3, false);
    for (bool roomBeforeTheEnd : {true, false}) {
        const size_t failures = bfdAgent.batchFailures;
        const size_t before = RestartFullUntilItsBatch();
        if (roomBeforeTheEnd) bfdAgent.MakeRoom();
        bus.Drop({.from = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_NOTIFY});
        Settle();
        if (!roomBeforeTheEnd) bfdAgent.MakeRoom();
        Settle();
        EXPECT_EQ(bfdAgent.batchFailures, failures + 3) << roomBeforeTheEnd;
        ASSERT_EQ(bfdAgent.Unanswered(), 1u) << roomBeforeTheEnd << ": the failure notice, lost";
        EXPECT_THAT(AddedSince(before), testing::IsEmpty()) << roomBeforeTheEnd;

        const size_t repeated = bfdAgent.bfdiReceived.size();
        Advance(10s);
        EXPECT_EQ(bfdAgent.Unanswered(), 0u) << roomBeforeTheEnd;
        EXPECT_EQ(Held(), Wanted(false)) << roomBeforeTheEnd;
        EXPECT_THAT(AddedSince(repeated), testing::ElementsAre(ftIds[2], ftIds[1], ftIds[0])) << roomBeforeTheEnd;
    }
}

// The sessions of IPv6 and SRH tunnels, whose keys are in a tree of their own, are smoothed with the others, and
// without them.
TEST_F(BfdAgentTest, TheSessionsOfIpv6AndSrhTunnelsAreSmoothedBack) {
    std::set<BfdAgent::SessionKey> wanted;
    uint16_t tunnelId = 40;
    const auto add = [&](TunnelKeyType keyType, uint16_t tunnelType) {
        Tunnel tunnel = P2pTunnel(++tunnelId);
        if (keyType != TunnelKeyType::P2p) tunnel.key = MakeIpv6TunnelKey(keyType, tunnelId, {{0x20, 1}, {0x20, 2}});
        tunnel.type = tunnelType;
        tunnel.tunnelBfd = BfdTimers{};
        tunnel.bfdForTunnel = kBfdSession;
        wanted.insert(BfdAgent::TunnelSession(tem.Add(tunnel).ftId));
    };
    add(TunnelKeyType::Ipv6, TNQ_TNNL_TYPE_IPV6);
    add(TunnelKeyType::Srh, TNQ_TNNL_TYPE_SRH);
    for (bool withIpv4 : {false, true}) {
        if (withIpv4) add(TunnelKeyType::P2p, TNQ_TNNL_TYPE_P2P);
        ASSERT_EQ(Held(), wanted);
        const size_t smoothings = bfdAgent.smoothings;
        RestartFaultAgent(bfdAgent);
        Advance(10s);
        EXPECT_EQ(bfdAgent.smoothings, smoothings + 1) << withIpv4;
        EXPECT_EQ(Held(), wanted) << withIpv4;
    }
}

// The agent keys a subscription by the tunnel's slot. An LSP whose session alone was asked for in the secondary
// slot is subscribed once its add is answered; when it moves to the primary slot, where its state is asked for,
// the delete of its old session takes the secondary slot's subscription away with it.
class BfdModesFromTem : public WorkingRouterTest {
protected:
    explicit BfdModesFromTem(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {
        StartFaultAgent(bfdAgent);
    }

    std::set<FaultAgent::SubscriptionKey> Subscribed() const {
        std::set<FaultAgent::SubscriptionKey> keys;
        for (const auto& [key, tlv] : bfdAgent.subscriptions) keys.insert(key);
        return keys;
    }

    // The BFD state that TEM heard last of an LSP, if any.
    std::optional<uint8_t> LastHeardOf(uint16_t tunnelId, uint16_t lspId) const {
        std::optional<uint8_t> last;
        for (const ReceivedTlv& received : tem.notifications) {
            if (received.type != TLV_TNQI_NOTIFY_LSP_STATE) continue;
            const auto state = received.View().As<tnqi::LspState>();
            if (state.key.tunnelId == tunnelId && state.key.lspId == lspId) last = state.state;
        }
        return last;
    }
};

TEST_F(BfdModesFromTem, AnLspThatChangesSlotsLeavesNoSubscriptionInItsOldOne) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSubscription;
    tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSession;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    const Lsp second = rsvp.Connect(Ingress(1, 2));
    tem.Update(tunnel.Up(1, 2));
    Settle();
    const auto primary = FaultAgent::TeLspSubscription(tunnel.ftId, 0);
    const auto secondary = FaultAgent::TeLspSubscription(tunnel.ftId, 1);
    ASSERT_EQ(Subscribed(), (std::set{primary, secondary})) << "the secondary's add was answered";

    tem.Update(tem.Tunnels().at(tunnel.key).Up(2, 1));
    Settle();
    rsvp.Release(second);
    tem.Update(tem.Tunnels().at(tunnel.key).Up(1, 0));
    Settle();
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_EQ(Subscribed(), (std::set{primary}));
}

// The unsubscription of the slot that an LSP left is answered after the subscription of the slot it moved to: the
// LSP keeps the state that its new slot's answer gave, and TEM is not told it is unknown.
TEST_F(BfdModesFromTem, AnLspThatMovesToTheOtherSlotKeepsTheStateOfItsNewSlotsSubscription) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    rsvp.Connect(Ingress(1, 2));
    tem.Update(tunnel.Up(1, 2));
    Settle();
    const auto primary = FaultAgent::TeLspSubscription(tunnel.ftId, 0);
    ASSERT_EQ(Subscribed(), (std::set{primary, FaultAgent::TeLspSubscription(tunnel.ftId, 1)}));

    tem.Update(tem.Tunnels().at(tunnel.key).Up(2, 0));
    Settle();
    ASSERT_EQ(Subscribed(), (std::set{primary}));
    EXPECT_EQ(LastHeardOf(tunnel.key.tunnelId, 2), Raw(FaultState::Up));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// TEM's last word of a slot's LSP is what the agent last told of the slot's subscription: the judge names an LSP
// whose state the agent told otherwise, and one that TEM heard nothing of.
TEST_F(BfdModesFromTem, TheAgreementFindsAnLspStateThatTemHeardAstray) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    tem.Update(tunnel.Up(1, 0));
    Settle();
    const auto primary = FaultAgent::TeLspSubscription(tunnel.ftId, 0);
    ASSERT_TRUE(bfdAgent.NotifyState(primary, gfdi::WireState::Down));
    Settle();
    ASSERT_THAT(Disagreements(*this), testing::IsEmpty());

    const auto ofTheLsp = [](const ReceivedTlv& received) {
        return received.type == TLV_TNQI_NOTIFY_LSP_STATE && received.View().As<tnqi::LspState>().key.lspId == 1;
    };
    using Change = std::function<void()>;
    const std::pair<Change, std::string> cases[] = {
        {[&] { bfdAgent.states[primary] = gfdi::WireState::Up; }, "as 2, but bfd-agent told 1"},
        {[&] {
             for (ReceivedTlv& received : tem.notifications) {
                 if (ofTheLsp(received)) received.value[offsetof(tnqi::LspState, state)] = Raw(FaultState::Unknown);
             }
         },
         "as 0, but bfd-agent told 2"},
        {[&] { std::erase_if(tem.notifications, ofTheLsp); }, "as nothing, but bfd-agent told 2"},
    };
    const auto agentKept = bfdAgent.states;
    const auto temKept = tem.notifications;
    for (const auto& [change, finding] : cases) {
        change();
        EXPECT_THAT(Disagreements(*this),
                    testing::ElementsAre("tem heard the BFD state of LSP 1 of tunnel 1 " + finding));
        bfdAgent.states = agentKept;
        tem.notifications = temKept;
    }
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    // A down in the answer, with no up since, may not reach TEM: TNQ takes a down only of an LSP that came up.
    std::erase_if(tem.notifications, ofTheLsp);
    bfdAgent.toldUpBeforeDowns.erase(primary);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// TNQ takes a down only of an LSP that it holds up: after an unknown, the agent's down leaves the LSP unknown at TEM,
// and only a down after the next up reaches it. The judge wants no down of the first kind, and still finds one of
// the second that TEM did not hear.
TEST_F(BfdModesFromTem, ADownAfterAnUnknownLeavesTheLspUnknownAtTem) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    tem.Update(tunnel.Up(1, 0));
    Settle();
    const auto primary = FaultAgent::TeLspSubscription(tunnel.ftId, 0);
    const auto tell = [&](gfdi::WireState state) {
        ASSERT_TRUE(bfdAgent.NotifyState(primary, state));
        Settle();
    };
    tell(gfdi::WireState::Unknown);
    tell(gfdi::WireState::Down);
    EXPECT_EQ(LastHeardOf(1, 1), Raw(FaultState::Unknown));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    tell(gfdi::WireState::Up);
    tell(gfdi::WireState::Down);
    EXPECT_EQ(LastHeardOf(1, 1), Raw(FaultState::Down));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    const auto lastOfTheLsp =
        std::find_if(tem.notifications.rbegin(), tem.notifications.rend(), [](const ReceivedTlv& received) {
            return received.type == TLV_TNQI_NOTIFY_LSP_STATE && received.View().As<tnqi::LspState>().key.lspId == 1;
        });
    ASSERT_NE(lastOfTheLsp, tem.notifications.rend());
    tem.notifications.erase(std::next(lastOfTheLsp).base());
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("tem heard the BFD state of LSP 1 of tunnel 1 as 1, but bfd-agent told 2"));
}

// An update of a tunnel led by a static LSP names no LSP in the other slot, which keeps the LSP that an earlier
// update named there, its subscription, and TEM hears that LSP's state. The judge wants the state of that LSP, not
// of the one TEM would name there now.
TEST_F(BfdModesFromTem, TheOtherSlotOfATunnelLedByAStaticLspTellsTheStateOfTheLspItKeeps) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    rsvp.Connect(Ingress(1, 2));
    rsvp.Connect(Ingress(1, 3));
    tem.Update(tunnel.Up(1, 2));
    Settle();
    const auto secondary = FaultAgent::TeLspSubscription(tunnel.ftId, 1);
    ASSERT_TRUE(bfdAgent.subscriptions.contains(secondary));

    tunnel = tem.Tunnels().at(tunnel.key);
    tunnel.staticLspNameId = 5;
    tem.Update(tunnel.Up(1, 3));
    Settle();
    ASSERT_TRUE(bfdAgent.NotifyState(secondary, gfdi::WireState::Down));
    Settle();
    EXPECT_EQ(LastHeardOf(1, 2), Raw(FaultState::Down));
    EXPECT_EQ(LastHeardOf(1, 3), std::nullopt);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    std::erase_if(tem.notifications, [](const ReceivedTlv& received) {
        return received.type == TLV_TNQI_NOTIFY_LSP_STATE && received.View().As<tnqi::LspState>().key.lspId == 2;
    });
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("tem heard the BFD state of LSP 2 of tunnel 1 as nothing, but bfd-agent told 2"));
}

// The agent keys a slot's subscription by its tunnel's FtId, which a board that restarted hands out again from the
// lowest free one once it is master. A deleted tunnel's FtId goes to the next tunnel, whose slot subscribes before the
// deleted one's session delete is answered: that answer leaves the new subscription alone.
TEST_F(BfdModesFromTem, ALateDeleteAnswerOfAGoneTunnelLeavesTheSubscriptionOfItsFtIdsNextHolder) {
    StartStandby();
    Tunnel first = P2pTunnel(1);
    first.lspBfd = BfdTimers{};
    first.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    first = tem.Add(first);
    rsvp.Connect(Ingress(1, 1));
    tem.Update(first.Up(1, 0));
    Settle();
    Failover();
    Advance(30s);
    StartStandby();
    Advance(30s);
    Switchover();
    Advance(30s);
    const auto slot = FaultAgent::TeLspSubscription(first.ftId, 0);
    ASSERT_EQ(Subscribed(), (std::set{slot}));

    const Link answers{.from = bfdAgent.id, .interface = Interface::Bfdi};
    bus.Hold(answers);
    tem.Delete(first);
    Settle();
    Tunnel second = P2pTunnel(2);
    second.lspBfd = BfdTimers{};
    second.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSubscription;
    second = tem.Add(second);
    ASSERT_EQ(second.ftId, first.ftId);
    rsvp.Connect(Ingress(2, 1));
    tem.Update(second.Up(1, 0));
    Settle();
    ASSERT_EQ(Subscribed(), (std::set{slot}));

    bus.Resume(answers);
    Settle();
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_EQ(Subscribed(), (std::set{slot})) << "the second tunnel's slot still asks for its state";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// A new master cannot take back what its predecessor subscribed and it never heard of: its registration starts the
// agent's subscriptions afresh, and it renews those it knows.
TEST_F(BfdModesFromTem, ANewMasterLeavesNoSubscriptionThatItsPredecessorFailedToTakeBack) {
    StartStandby();
    Tunnel kept = P2pTunnel(1);
    kept.lspBfd = BfdTimers{};
    kept.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    kept = tem.Add(kept);
    rsvp.Connect(Ingress(1, 1));
    tem.Update(kept.Up(1, 0));
    Tunnel deleted = P2pTunnel(2);
    deleted.tunnelBfd = BfdTimers{};
    deleted.bfdForTunnel = kBfdSubscription;
    deleted = tem.Add(deleted);
    Settle();
    const auto wanted = FaultAgent::TeLspSubscription(kept.ftId, 0);
    ASSERT_EQ(Subscribed(), (std::set{wanted, FaultAgent::TunnelSubscription(deleted.ftId)}));

    bus.Drop({.to = bfdAgent.id, .interface = Interface::Gfdi, .type = gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE});
    tem.Delete(deleted);
    Settle();
    ASSERT_TRUE(bfdAgent.subscriptions.contains(FaultAgent::TunnelSubscription(deleted.ftId))) << "it was lost";
    Failover();
    Advance(60s);
    EXPECT_EQ(Subscribed(), (std::set{wanted}));
}

// A switchover after each step of a tunnel's liveness loses nothing and leaves nothing behind: the promoted master
// registers, the agent smooths, the subscriptions are renewed, and the agent then holds what TEM asked for.
TEST_F(BfdModesFromTem, ASwitchoverAfterEachStepLeavesTheAgentWithWhatTemAskedFor) {
    StartStandby();
    const auto switchOver = [&](const char* step) {
        Switchover();
        Advance(30s);
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty()) << step;
        EXPECT_FALSE(bfdAgent.IsSmoothing()) << step;
        EXPECT_EQ(bfdAgent.Unanswered(), 0u) << step;
    };
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.tunnelBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSession | kBfdSubscription;
    tunnel.bfdForTunnel = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    switchOver("added");

    rsvp.Connect(Ingress(1, 1));
    rsvp.Connect(Ingress(1, 2));
    tem.Update(tem.Tunnels().at(tunnel.key).Up(1, 2));
    Settle();
    ASSERT_EQ(bfdAgent.sessions.size(), 3u);
    ASSERT_EQ(Subscribed().size(), 3u);
    switchOver("up");

    const auto primary = FaultAgent::TeLspSubscription(tunnel.ftId, 0);
    ASSERT_TRUE(bfdAgent.NotifyState(primary, gfdi::WireState::Down));
    Settle();
    switchOver("notified");
    EXPECT_EQ(bfdAgent.StateOf(primary), gfdi::WireState::Down);

    RestartFaultAgent(bfdAgent);
    Advance(10s);
    switchOver("agent restarted");

    Tunnel cleared = tem.Tunnels().at(tunnel.key);
    cleared.bfdModes[TNQ_SLOT_SECONDARY] = 0;
    tem.Update(cleared);
    Settle();
    switchOver("secondary cleared");
    EXPECT_EQ(bfdAgent.sessions.size(), 2u);

    tem.Delete(tem.Tunnels().at(tunnel.key));
    Settle();
    switchOver("deleted");
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_THAT(Subscribed(), testing::IsEmpty());
}

// With the modes as TEM sets them, a full agent fails the three sessions that a smoothing batch names, and
// once it has room they go again, newest first, with nothing lost of the sessions or their subscriptions.
TEST_F(BfdModesFromTem, WhatAFullAgentFailedGoesAgainNewestFirstOnceItHasRoom) {
    std::vector<uint32_t> ftIds;
    std::set<BfdAgent::SessionKey> wanted;
    std::set<FaultAgent::SubscriptionKey> subscribed;
    for (uint16_t n = 1; n <= 3; ++n) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.lspBfd = BfdTimers{};
        tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
        tunnel = tem.Add(tunnel);
        rsvp.Connect(Ingress(n, 1));
        tem.Update(tunnel.Up(1));
        ftIds.push_back(tunnel.ftId);
        wanted.insert(BfdAgent::TeLspSession(tunnel.ftId, 0));
        subscribed.insert(FaultAgent::TeLspSubscription(tunnel.ftId, 0));
    }
    Settle();
    ASSERT_EQ(HeldBy(bfdAgent), wanted);
    ASSERT_EQ(Subscribed(), subscribed);

    RestartFull(*this);
    EXPECT_EQ(bfdAgent.batchFailures, 3u);
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_EQ(bfdAgent.Unanswered(), 0u) << "the full notice and the failure notice are echoed";

    const size_t before = bfdAgent.bfdiReceived.size();
    bfdAgent.MakeRoom();
    Advance(60s);
    EXPECT_EQ(HeldBy(bfdAgent), wanted);
    EXPECT_THAT(AddedTo(bfdAgent, before), testing::ElementsAre(ftIds[2], ftIds[1], ftIds[0]));
    EXPECT_EQ(Subscribed(), subscribed);
    EXPECT_EQ(bfdAgent.Unanswered(), 0u);
    EXPECT_FALSE(bfdAgent.IsSmoothing());
}

// What a full agent failed goes again by the mode of the slot that each request names: a slot that has given its
// session up meanwhile gets none back, and one that asks for it gets it, whatever the other slot asks for.
TEST_F(BfdModesFromTem, WhatAFullAgentFailedGoesAgainByTheModeOfItsOwnSlot) {
    struct Case {
        uint8_t primaryMode, secondaryMode;  // as the batch named them
        SlotIndex cleared;                   // the slot whose mode TEM then clears
    };
    const Case cases[] = {{kBfdSession | kBfdSubscription, kBfdSession, TNQ_SLOT_SECONDARY},
                          {kBfdSession, kBfdSession | kBfdSubscription, TNQ_SLOT_PRIMARY}};
    uint16_t n = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << "cleared slot " << int{each.cleared});
        Tunnel tunnel = P2pTunnel(++n);
        tunnel.lspBfd = BfdTimers{};
        tunnel.bfdModes[TNQ_SLOT_PRIMARY] = each.primaryMode;
        tunnel.bfdModes[TNQ_SLOT_SECONDARY] = each.secondaryMode;
        tunnel = tem.Add(tunnel);
        rsvp.Connect(Ingress(n, 1));
        rsvp.Connect(Ingress(n, 2));
        tem.Update(tunnel.Up(1, 2));
        Settle();
        ASSERT_EQ(HeldBy(bfdAgent),
                  (std::set{BfdAgent::TeLspSession(tunnel.ftId, 0), BfdAgent::TeLspSession(tunnel.ftId, 1)}));

        RestartFull(*this);
        ASSERT_EQ(bfdAgent.batchFailures, 2u);
        Tunnel cleared = tem.Tunnels().at(tunnel.key);
        cleared.bfdModes[each.cleared] = 0;
        tem.Update(cleared);
        Settle();
        bfdAgent.MakeRoom();
        Advance(60s);
        const auto kept = each.cleared == TNQ_SLOT_PRIMARY ? TNQ_SLOT_SECONDARY : TNQ_SLOT_PRIMARY;
        EXPECT_EQ(HeldBy(bfdAgent), (std::set{BfdAgent::TeLspSession(tunnel.ftId, kept)}));
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

        tem.Delete(tem.Tunnels().at(tunnel.key));
        Settle();
        EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
        bfdAgent.batchFailures = 0;
    }
}

// TEM moves the slot to a new LSP while the add of the old one that a full agent failed waits for room, and the add
// of the new LSP's session is lost on the way, so it is still to go when the agent has room: the waiting add of the
// old LSP, gone or in no slot now, must not take its place.
TEST_F(BfdModesFromTem, AWaitingAddOfAnLspThatLeftItsSlotLeavesTheAddOfItsSuccessorToGo) {
    for (bool released : {true, false}) {
        SCOPED_TRACE(released ? "the old lsp is released" : "the old lsp stays");
        const uint16_t n = released ? 1 : 2;
        Tunnel tunnel = P2pTunnel(n);
        tunnel.lspBfd = BfdTimers{};
        tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession;
        tunnel = tem.Add(tunnel);
        const Lsp old = rsvp.Connect(Ingress(n, 1));
        tem.Update(tunnel.Up(1));
        Settle();
        RestartFull(*this);
        ASSERT_EQ(bfdAgent.batchFailures, 1u);

        rsvp.Connect(Ingress(n, 2));
        bus.Drop({.to = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_ADD});
        tem.Update(tem.Tunnels().at(tunnel.key).Up(2));
        if (released) rsvp.Release(rsvp.Current(old));
        Settle();
        ASSERT_THAT(bfdAgent.sessions, testing::IsEmpty()) << "the add is lost";
        bfdAgent.MakeRoom();
        Advance(60s);
        EXPECT_EQ(HeldBy(bfdAgent), (std::set{BfdAgent::TeLspSession(tunnel.ftId, 0)}));
        for (const auto& [key, add] : bfdAgent.sessions) EXPECT_EQ(Load<bfdi::AddTeLsp>(add).lspId, 2u);
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

        tem.Delete(tem.Tunnels().at(tunnel.key));
        Settle();
        EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
        bfdAgent.batchFailures = 0;
    }
}

// An agent that takes an SR-TE LSP's subscription and never answers it, or answers that it does not know the
// state: TEM sees the LSP down once the wait is over, and not before; the wait is longer by the slot's
// wait-to-restore. A state that comes in time stops it.
TEST_F(BfdModesFromTem, AnSrTeLspThatASilentAgentNeverReportsGoesDownAtTemAfterItsWait) {
    struct Case {
        uint8_t wtrMinutes;
        std::optional<std::chrono::seconds> answeredAt;  // when the silent agent speaks again
        std::chrono::seconds wait;
        bool answersUnknown = false;  // at once, and is not silent
    };
    const Case cases[] = {{0, std::nullopt, 125s}, {3, std::nullopt, 185s},       {0, 60s, 125s},
                          {3, 150s, 185s},         {0, std::nullopt, 125s, true}, {3, std::nullopt, 185s, true}};
    const Link fromAgent{.from = bfdAgent.id, .interface = Interface::Gfdi};
    uint16_t n = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << int{each.wtrMinutes} << " answered "
                                        << (each.answeredAt ? each.answeredAt->count() : -1) << " unknown "
                                        << each.answersUnknown);
        Tunnel tunnel = P2pTunnel(++n);
        tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
        tunnel.lspBfd = BfdTimers{};
        tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
        tunnel.bfdWtr[TNQ_SLOT_PRIMARY] = each.wtrMinutes;
        tunnel = tem.Add(tunnel);
        const TNQ_LSP_KEY_S key =
            MakeLspKey(LspKeyType::P2p, tunnel.key.tunnelId, 1,
                       {tunnel.key.ipv4.egress, tunnel.key.ipv4.extTunnelId, tunnel.key.ipv4.extTunnelId, 0});
        tem.AddSrLsp({.key = key, .labels = {16001, 16002}});
        Settle();
        if (each.answersUnknown) {
            bfdAgent.answerState = gfdi::WireState::Unknown;
        } else {
            bus.Hold(fromAgent);
        }
        tem.Update(tunnel.Up(1));
        Settle();
        ASSERT_TRUE(bfdAgent.subscriptions.contains(FaultAgent::TeLspSubscription(tunnel.ftId, 0)));
        const auto statesAtTem = [&] {
            std::vector<uint8_t> states;
            for (const ReceivedTlv& received : tem.notifications) {
                if (received.type != TLV_TNQI_NOTIFY_LSP_STATE) continue;
                const auto state = received.View().As<tnqi::LspState>();
                if (state.key.tunnelId == key.tunnelId) states.push_back(state.state);
            }
            return states;
        };

        if (each.answeredAt) {
            Advance(*each.answeredAt);
            bus.Resume(fromAgent);
            Advance(each.wait + 60s - *each.answeredAt);
            EXPECT_THAT(statesAtTem(), testing::ElementsAre(Raw(FaultState::Up)));
            continue;
        }
        const std::vector<uint8_t> answered = statesAtTem();
        EXPECT_EQ(answered, std::vector<uint8_t>(each.answersUnknown ? 1 : 0, Raw(FaultState::Unknown)));
        Advance(each.wait - 1s);
        EXPECT_EQ(statesAtTem(), answered) << "not before the wait is over";
        Advance(2s);
        std::vector<uint8_t> downed = answered;
        downed.push_back(Raw(FaultState::Down));
        EXPECT_EQ(statesAtTem(), downed);
        bfdAgent.answerState = gfdi::WireState::Up;
        bus.Resume(fromAgent);
        Settle();
    }
}

// BFD for tunnel: the agent reports the tunnel's own state, keyed by its FtId, in TLV 9 or, for an IPv6 tunnel, in
// TLV 10. TEM hears of each change once and of nothing that changes nothing; an unknown report with sub-state 7
// (the session timed out) takes an up tunnel down, and one with sub-state 0 never lifts a tunnel that is down.
class TunnelBfdFromTheAgent : public BfdModesFromTem {
protected:
    using BfdModesFromTem::BfdModesFromTem;

    static Tunnel WithBfdForTunnel(Tunnel tunnel) {
        tunnel.tunnelBfd = BfdTimers{};
        tunnel.bfdForTunnel = kBfdSubscription;
        return tunnel;
    }

    // The tunnel's BFD states that TEM was told of, in order, since its `from`-th notification.
    std::vector<uint8_t> StatesAtTem(size_t from) const {
        std::vector<uint8_t> states;
        for (size_t i = from; i < tem.notifications.size(); ++i) {
            const ReceivedTlv& received = tem.notifications[i];
            if (received.type != TLV_TNQI_NOTIFY_TUNNEL_BFD) continue;
            TlvReader inner(received.value);
            while (auto tlv = inner.Next()) {
                if (tlv->type == TLV_TNQI_NOTIFY_TUNNEL_BFD_STATUS) states.push_back(tlv->As<tnqi::OneByte>().value);
            }
        }
        return states;
    }

    // The agent reports the tunnel in the TLV of its key's kind.
    void Report(const Tunnel& tunnel, gfdi::WireState state, uint16_t subState) {
        const bool ipv6 = tunnel.key.type != TunnelKeyType::P2p;
        bfdAgent.Notify(Compose([&](TlvWriter& out) {
            if (ipv6) {
                auto& value = out.AddTlv<gfdi::TunnelIpv6Value>(gfdi::TLV_GFDI_TYPE_TUNNEL_IPV6);
                value.FTID = tunnel.ftId;
                value.ProtocolType = gfdi::kProtocolTe;
                value.State = Raw(state);
                value.SubState = subState;
            } else {
                auto& value = out.AddTlv<gfdi::TunnelValue>(gfdi::TLV_GFDI_TYPE_TUNNEL);
                value.FTID = tunnel.ftId;
                value.ProtocolType = gfdi::kProtocolTe;
                value.State = Raw(state);
                value.SubState = subState;
            }
        }));
        Settle();
    }
};

TEST_F(TunnelBfdFromTheAgent, EachChangeOfATunnelsStateReachesTemOnce) {
    using gfdi::WireState;
    struct Step {
        WireState state;
        uint16_t subState;
        std::optional<FaultState> told;  // what TEM hears, if anything
    };
    const Step steps[] = {
        {WireState::Down, 0, FaultState::Down},    {WireState::Down, 1, std::nullopt},
        {WireState::Up, 0, FaultState::Up},        {WireState::Up, 2, std::nullopt},
        {WireState::Unknown, 7, FaultState::Down}, {WireState::Unknown, 0, std::nullopt},
        {WireState::Up, 0, FaultState::Up},        {WireState::Unknown, 0, FaultState::Unknown},
    };
    uint16_t n = 0;
    for (bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
        Tunnel tunnel = WithBfdForTunnel(P2pTunnel(++n));
        if (ipv6) {
            tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, n, {{0x20, 1}, {0x20, 2}});
            tunnel.type = TNQ_TNNL_TYPE_IPV6;
        }
        const size_t before = tem.notifications.size();
        tunnel = tem.Add(tunnel);
        Settle();
        ASSERT_EQ(Subscribed().size(), 1u);
        std::vector<uint8_t> told{Raw(FaultState::Up)};
        ASSERT_EQ(StatesAtTem(before), told) << "the subscribe answer says up";
        for (const Step& step : steps) {
            Report(tunnel, step.state, step.subState);
            if (step.told) told.push_back(Raw(*step.told));
            EXPECT_EQ(StatesAtTem(before), told) << Raw(step.state) << " " << step.subState;
        }
        EXPECT_EQ(bfdAgent.Unanswered(), 0u) << "every report is echoed";
        tem.Delete(tem.Tunnels().at(tunnel.key));
        Settle();
        EXPECT_THAT(Subscribed(), testing::IsEmpty());
    }
}

// TEM's last word of a tunnel's own BFD is what the agent last told of its subscription: the judge names a tunnel whose
// state the agent told otherwise, and one that TEM heard nothing of. It lets pass a down kept where the agent told
// unknown, and a state that a notice of GTPOAM since may have given.
TEST_F(TunnelBfdFromTheAgent, TheAgreementFindsATunnelsBfdStateThatTemHeardAstray) {
    Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(1)));
    Settle();
    const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Down));
    Settle();
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Down)}));
    ASSERT_THAT(Disagreements(*this), testing::IsEmpty());

    const auto statusAtTem = [&](uint8_t state) {
        for (ReceivedTlv& received : tem.notifications) {
            if (received.type != TLV_TNQI_NOTIFY_TUNNEL_BFD) continue;
            TlvReader inner(received.value);
            while (auto tlv = inner.Next()) {
                if (tlv->type != TLV_TNQI_NOTIFY_TUNNEL_BFD_STATUS) continue;
                const size_t at = static_cast<size_t>(tlv->value.data() - received.value.data());
                received.value[at] = state;
            }
        }
    };
    using Change = std::function<void()>;
    const std::pair<Change, std::string> cases[] = {
        {[&] { bfdAgent.states[key] = gfdi::WireState::Up; }, "as 2, but bfd-agent told 1"},
        {[&] { statusAtTem(Raw(FaultState::Up)); }, "as 1, but bfd-agent told 2"},
        {[&] {
             std::erase_if(tem.notifications,
                           [](const ReceivedTlv& each) { return each.type == TLV_TNQI_NOTIFY_TUNNEL_BFD; });
         },
         "as nothing, but bfd-agent told 2"},
        {[&] { bfdAgent.states[key] = gfdi::WireState::Unknown; }, ""},
        {[&] {
             bfdAgent.states[key] = gfdi::WireState::Up;
             tpOamAgent.tunnelNoticedAt[{gfdi::TLV_GFDI_TYPE_TUNNEL, tunnel.ftId}] = bus.Posted();
         },
         ""},
    };
    const auto agentKept = bfdAgent.states;
    const auto temKept = tem.notifications;
    for (const auto& [change, finding] : cases) {
        SCOPED_TRACE(finding);
        change();
        if (finding.empty()) {
            EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
        } else {
            EXPECT_THAT(Disagreements(*this),
                        testing::ElementsAre("tem heard the state of the BFD of tunnel 1 " + finding));
        }
        bfdAgent.states = agentKept;
        tem.notifications = temKept;
        tpOamAgent.tunnelNoticedAt.clear();
    }
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// A notice of GTPOAM that was sent before the BFD agent's last word but reached TNQ after it is the last that TEM
// heard: the judge lets it stand for the agent's word, as it reached TNQ by its answer.
TEST_F(TunnelBfdFromTheAgent, ANoticeOfGtpoamThatArrivesLateIsTheLastWordAtTem) {
    StartFaultAgent(tpOamAgent);
    const Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(1)));
    Settle();
    const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
    ASSERT_EQ(StatesAtTem(0), std::vector<uint8_t>{Raw(FaultState::Up)});
    tpOamAgent.subscriptions[key] = bfdAgent.subscriptions.at(key);

    bus.Hold({.from = tpOamAgent.id});
    ASSERT_TRUE(tpOamAgent.NotifyState(key, gfdi::WireState::Down));
    Settle();
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Up));
    Settle();
    bus.Resume({.from = tpOamAgent.id});
    Settle();
    tpOamAgent.subscriptions.erase(key);  // GTPOAM's own subscription is not what is judged here
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Down)}))
        << "GTPOAM's down came last";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    // A notice that TNQ never answered may not have reached it: the judge still wants the agent's word.
    tpOamAgent.tunnelNoticedAt.clear();
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("tem heard the state of the BFD of tunnel 1 as 2, but bfd-agent told 1"));
}

// TNQ tells TEM only a change of a tunnel's own BFD, so a state that TEM missed before it registered anew reaches it
// with no notice of the agent that repeats the state, only with the next change. The judge wants nothing of such a
// repeat, and still finds a change that TEM did not hear.
TEST_F(TunnelBfdFromTheAgent, ARepeatOfAStateThatTemMissedTellsTemNothing) {
    bus.Drop({.to = tem.id, .type = MSG_TNQI_NOTIFY_EVENT}, 1000);
    const Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(1)));
    Settle();
    ASSERT_THAT(StatesAtTem(0), testing::IsEmpty()) << "the up of the subscription's answer was lost";
    bus.Calm();
    tem.Register();
    Settle();
    const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Up));
    Settle();
    EXPECT_THAT(StatesAtTem(0), testing::IsEmpty());
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Down));
    Settle();
    EXPECT_EQ(StatesAtTem(0), std::vector<uint8_t>{Raw(FaultState::Down)});
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    std::erase_if(tem.notifications, [](const ReceivedTlv& each) { return each.type == TLV_TNQI_NOTIFY_TUNNEL_BFD; });
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("tem heard the state of the BFD of tunnel 1 as nothing, but bfd-agent told 2"));
}

// An unknown after a down changes nothing at TNQ, which keeps the tunnel down: where TEM missed the down before it
// registered anew, the unknown tells it nothing either, and the judge wants nothing of it. A down that TEM heard
// after its registration, and an up it heard since, are still judged against the unknown.
TEST_F(TunnelBfdFromTheAgent, AnUnknownAfterADownThatTemMissedTellsTemNothing) {
    const Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(1)));
    Settle();
    ASSERT_EQ(StatesAtTem(0), std::vector<uint8_t>{Raw(FaultState::Up)});
    const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
    bus.Drop({.to = tem.id, .type = MSG_TNQI_NOTIFY_EVENT}, 1000);
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Down));
    Settle();
    bus.Calm();
    tem.Register();
    Settle();
    ASSERT_EQ(StatesAtTem(0), std::vector<uint8_t>{Raw(FaultState::Up)}) << "the down was lost";
    for (int repeat = 0; repeat < 2; ++repeat) {
        ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Unknown));
        Settle();
        EXPECT_EQ(StatesAtTem(0), std::vector<uint8_t>{Raw(FaultState::Up)}) << "TNQ keeps the tunnel down";
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
        ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Down));
        Settle();
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    }

    for (const auto state : {gfdi::WireState::Up, gfdi::WireState::Down, gfdi::WireState::Unknown}) {
        ASSERT_TRUE(bfdAgent.NotifyState(key, state));
        Settle();
    }
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Up), Raw(FaultState::Down)}));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    const auto down = std::find_if(tem.notifications.rbegin(), tem.notifications.rend(),
                                   [](const ReceivedTlv& each) { return each.type == TLV_TNQI_NOTIFY_TUNNEL_BFD; });
    tem.notifications.erase(std::next(down).base());
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("tem heard the state of the BFD of tunnel 1 as 1, but bfd-agent told 0"));
}

// TNQ keeps one state of a tunnel whose BFD state TEM asks for, whichever agent tells it: where TEM missed a down of
// GTPOAM before it registered anew, a later unknown of the BFD agent keeps that down and tells TEM nothing, and the
// judge wants nothing of it. A change that TEM heard since is still judged.
TEST_F(TunnelBfdFromTheAgent, AnUnknownAfterADownOfGtpoamThatTemMissedTellsTemNothing) {
    StartFaultAgent(tpOamAgent);
    const Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(1)));
    Settle();
    ASSERT_EQ(StatesAtTem(0), std::vector<uint8_t>{Raw(FaultState::Up)});
    const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
    tpOamAgent.subscriptions[key] = bfdAgent.subscriptions.at(key);
    bus.Drop({.to = tem.id, .type = MSG_TNQI_NOTIFY_EVENT}, 1000);
    ASSERT_TRUE(tpOamAgent.NotifyState(key, gfdi::WireState::Down));
    Settle();
    tpOamAgent.subscriptions.erase(key);  // GTPOAM's own subscription is not what is judged here
    bus.Calm();
    tem.Register();
    Settle();
    ASSERT_EQ(StatesAtTem(0), std::vector<uint8_t>{Raw(FaultState::Up)}) << "the down was lost";

    for (const auto state : {gfdi::WireState::Unknown, gfdi::WireState::Down}) {
        ASSERT_TRUE(bfdAgent.NotifyState(key, state));
        Settle();
        EXPECT_EQ(StatesAtTem(0), std::vector<uint8_t>{Raw(FaultState::Up)}) << "TNQ keeps the tunnel down";
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    }

    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Up));
    Settle();
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Unknown));
    Settle();
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Up), 0}));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    const auto unknown = std::find_if(tem.notifications.rbegin(), tem.notifications.rend(),
                                      [](const ReceivedTlv& each) { return each.type == TLV_TNQI_NOTIFY_TUNNEL_BFD; });
    tem.notifications.erase(std::next(unknown).base());
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("tem heard the state of the BFD of tunnel 1 as 1, but bfd-agent told 0"));
}

class TunnelBfdAcrossASoftReset : public TunnelBfdFromTheAgent {
protected:
    TunnelBfdAcrossASoftReset() : TunnelBfdFromTheAgent(::SoftReset::Supported) {}
};

// GTPOAM's down of a tunnel that asks for the state of its BFD is TNQ's state of it, which TEM hears, but the stored
// record does not take it: a soft reset reads back the tunnel up, as its record was last stored, and the BFD agent,
// which holds it up, answers the renewal and tells it up again without TNQ telling TEM anything. The judge wants
// nothing of it, and still judges what TEM hears since.
TEST_F(TunnelBfdAcrossASoftReset, AnUpOfTheAgentAfterADownOfGtpoamThatTheResetForgotTellsTemNothing) {
    StartFaultAgent(tpOamAgent);
    const Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(1)));
    Settle();
    tem.Update(tunnel);  // stores the tunnel with its state up
    Settle();
    const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
    tpOamAgent.subscriptions[key] = bfdAgent.subscriptions.at(key);
    ASSERT_TRUE(tpOamAgent.NotifyState(key, gfdi::WireState::Down));
    Settle();
    tpOamAgent.subscriptions.erase(key);  // GTPOAM's own subscription is not what is judged here
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Down)}));

    SoftReset();
    Advance(60s);
    Settle();
    ASSERT_TRUE(bfdAgent.subscriptions.contains(key)) << "the new term subscribed again";
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Up));
    Settle();
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Down)}))
        << "TNQ read the tunnel back up";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    for (const auto state : {gfdi::WireState::Down, gfdi::WireState::Up}) {
        ASSERT_TRUE(bfdAgent.NotifyState(key, state));
        Settle();
    }
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Down), Raw(FaultState::Down),
                                                    Raw(FaultState::Up)}));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    const auto up = std::find_if(tem.notifications.rbegin(), tem.notifications.rend(),
                                 [](const ReceivedTlv& each) { return each.type == TLV_TNQI_NOTIFY_TUNNEL_BFD; });
    tem.notifications.erase(std::next(up).base());
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("tem heard the state of the BFD of tunnel 1 as 2, but bfd-agent told 1"));
}

// A soft reset reads back the state that the tunnel's record last took, which may be a down that TNQ has left since,
// by GTPOAM's up or by the agent's up and unknown. The agent's renewal answer of unknown keeps that down, and its next
// down changes nothing at TNQ, so TEM hears nothing of it: the judge wants nothing either, and still judges what TEM
// hears since.
TEST_F(TunnelBfdAcrossASoftReset, ADownThatTheResetReadBackIsNoChangeAtTheAgentsNextDown) {
    StartFaultAgent(tpOamAgent);
    struct Case {
        const char* name;
        bool upOfGtpoam;  // else the agent's own up and unknown
        std::vector<uint8_t> toldAfterTheStore;
    };
    const Case cases[] = {
        {"GTPOAM's up", true, {Raw(FaultState::Up)}},
        {"the agent's up and unknown", false, {Raw(FaultState::Up), Raw(FaultState::Unknown)}},
    };
    uint16_t tunnelId = 1;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(tunnelId++)));
        Settle();
        const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
        const size_t before = tem.notifications.size();
        ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Down));
        Settle();
        tem.Update(tunnel);  // stores the tunnel with its state down
        Settle();
        if (each.upOfGtpoam) {
            ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Unknown));  // keeps the tunnel down
            Settle();
            tpOamAgent.subscriptions[key] = bfdAgent.subscriptions.at(key);
            ASSERT_TRUE(tpOamAgent.NotifyState(key, gfdi::WireState::Up));
            Settle();
            tpOamAgent.subscriptions.erase(key);  // GTPOAM's own subscription is not what is judged here
        } else {
            for (const auto state : {gfdi::WireState::Up, gfdi::WireState::Unknown}) {
                ASSERT_TRUE(bfdAgent.NotifyState(key, state));
                Settle();
            }
        }
        std::vector<uint8_t> told{Raw(FaultState::Down)};
        told.insert(told.end(), each.toldAfterTheStore.begin(), each.toldAfterTheStore.end());
        ASSERT_EQ(StatesAtTem(before), told);

        SoftReset();
        Advance(60s);
        Settle();
        ASSERT_TRUE(bfdAgent.subscriptions.contains(key)) << "the new term subscribed again";
        ASSERT_EQ(bfdAgent.StateOf(key), gfdi::WireState::Unknown);
        ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Down));
        Settle();
        ASSERT_EQ(StatesAtTem(before), told) << "TNQ read the tunnel back down";
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

        for (const auto state : {gfdi::WireState::Up, gfdi::WireState::Down}) {
            ASSERT_TRUE(bfdAgent.NotifyState(key, state));
            Settle();
        }
        told.insert(told.end(), {Raw(FaultState::Up), Raw(FaultState::Down)});
        ASSERT_EQ(StatesAtTem(before), told);
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
        const auto down = std::find_if(tem.notifications.rbegin(), tem.notifications.rend(),
                                       [](const ReceivedTlv& each) { return each.type == TLV_TNQI_NOTIFY_TUNNEL_BFD; });
        tem.notifications.erase(std::next(down).base());
        EXPECT_THAT(Disagreements(*this),
                    testing::ElementsAre("tem heard the state of the BFD of tunnel " +
                                         std::to_string(tunnel.key.tunnelId) + " as 1, but bfd-agent told 2"));
        tem.Delete(tem.Tunnels().at(tunnel.key));
        Settle();
    }
}

// A new master renews the subscription of a tunnel that asks for the state of its BFD, and takes the BFD agent's
// answer for that state, whatever GTPOAM told the old master. Where TEM registers anew after that answer, it need not
// hear it, and a later notice of the agent that repeats it changes nothing at TNQ, so TEM hears nothing of it either.
TEST_F(TunnelBfdFromTheAgent, AnUpOfTheAgentThatANewMastersRenewalTookAfterADownOfGtpoamTellsTemNothing) {
    StartStandby();
    StartFaultAgent(tpOamAgent);
    const Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(1)));
    Settle();
    const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
    tpOamAgent.subscriptions[key] = bfdAgent.subscriptions.at(key);
    ASSERT_TRUE(tpOamAgent.NotifyState(key, gfdi::WireState::Down));
    Settle();
    tpOamAgent.subscriptions.erase(key);  // GTPOAM's own subscription is not what is judged here
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Down)}));

    // The new master tells TEM the up of the agent's answer, and the notice is lost.
    bus.Drop({.to = tem.id, .interface = Interface::Tnqi, .type = uint8_t{MSG_TNQI_NOTIFY_EVENT}});
    Switchover();
    Settle();
    Advance(60s);
    Settle();
    ASSERT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Down)}));
    tem.Register();
    Settle();
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Up));
    Settle();
    EXPECT_EQ(StatesAtTem(0), (std::vector<uint8_t>{Raw(FaultState::Up), Raw(FaultState::Down)}))
        << "TNQ already held the tunnel up";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    // What TEM hears after that is still judged.
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Down));
    Settle();
    ASSERT_TRUE(bfdAgent.NotifyState(key, gfdi::WireState::Up));
    bus.Drop({.to = tem.id, .interface = Interface::Tnqi, .type = uint8_t{MSG_TNQI_NOTIFY_EVENT}});
    Settle();
    EXPECT_THAT(Disagreements(*this),
                testing::ElementsAre("tem heard the state of the BFD of tunnel 1 as 2, but bfd-agent told 1"));
}

// A one-arm BFD for tunnel asks for no state: TEM's switching it on and off again while the agent's answer to the
// first unsubscription is on its way leaves an unsubscription, a subscription and an unsubscription of the tunnel in
// the channel, each merged into the next. The late answer to the first is not the answer to the last, which the
// agent has not had: the last is sent again, and the agent is left holding nothing of the tunnel.
TEST_F(TunnelBfdFromTheAgent, ALateAnswerToAnEarlierUnsubscriptionLeavesTheLastOneToBeSentAgain) {
    Tunnel tunnel = tem.Add(WithBfdForTunnel(P2pTunnel(1)));
    Settle();
    const auto key = FaultAgent::TunnelSubscription(tunnel.ftId);
    ASSERT_TRUE(bfdAgent.subscriptions.contains(key));
    Tunnel oneArm = tunnel;
    oneArm.bfdForTunnel = 0;

    const Link answers{.from = bfdAgent.id, .interface = Interface::Gfdi};
    bus.Hold(answers);
    bus.Drop({.to = bfdAgent.id, .interface = Interface::Gfdi}, 1, 2);
    for (const Tunnel& update : {oneArm, tunnel, oneArm}) {
        tem.Update(update);
        bus.Advance(1ms);
    }
    bus.Advance(500ms);
    const auto received = std::ranges::count_if(bfdAgent.gfdiReceived, [](const Payload& message) {
        return Load<gfdi::GFDI_MSG_HEADER_S>(message).ucMsgType == gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE;
    });
    ASSERT_EQ(received, 1);
    ASSERT_TRUE(bfdAgent.subscriptions.contains(key)) << "the last unsubscription was lost";
    bus.Resume(answers);
    Advance(60s);
    EXPECT_FALSE(bfdAgent.subscriptions.contains(key));
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// What the agent says of a tunnel once TEM has deleted it, the answer to its subscription or a report that crossed
// the unsubscription: the subscription is taken back from the agent by the FtId, the answer to that settles it,
// and nothing of the tunnel goes to GTPOAM. The answer to a subscription that the tunnel's delete has taken back
// is that of nothing outstanding; a report of a tunnel that TNQ does not know brings an unsubscription of its own.
TEST_F(TunnelBfdFromTheAgent, WhatTheAgentSaysOfATunnelThatHasGoneIsTakenBackFromItAlone) {
    StartFaultAgent(tpOamAgent);
    const Link fromAgent{.from = bfdAgent.id, .interface = Interface::Gfdi};
    uint16_t n = 0;
    for (bool ipv6 : {false, true}) {
        for (bool report : {false, true}) {
            SCOPED_TRACE(testing::Message() << (ipv6 ? "IPv6" : "IPv4") << (report ? " report" : " answer"));
            Tunnel tunnel = WithBfdForTunnel(P2pTunnel(++n));
            if (ipv6) {
                tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, n, {{0x20, 1}, {0x20, 2}});
                tunnel.type = TNQ_TNNL_TYPE_IPV6;
            }
            const size_t before = bfdAgent.gfdiReceived.size();
            if (!report) bus.Hold(fromAgent);
            tunnel = tem.Add(tunnel);
            Settle();
            if (report) {
                bus.Hold(fromAgent);
                Report(tunnel, gfdi::WireState::Down, 0);
            }
            tem.Delete(tunnel);
            Settle();
            const size_t toGtpoam = tpOamAgent.gfdiReceived.size();
            bus.Resume(fromAgent);
            Advance(1min);
            const auto unsubscriptions = [&] {
                std::vector<uint32_t> ftIds;
                for (size_t i = before; i < bfdAgent.gfdiReceived.size(); ++i) {
                    const Payload& message = bfdAgent.gfdiReceived[i];
                    if (message[3] != gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE) continue;
                    const auto tlv = TlvReader(message, sizeof(gfdi::GFDI_MSG_HEADER_S)).Next();
                    if (tlv) ftIds.push_back(tlv->As<gfdi::TunnelValue>().FTID);
                }
                return ftIds;
            };
            EXPECT_EQ(unsubscriptions(), std::vector<uint32_t>(report ? 2 : 1, tunnel.ftId));
            EXPECT_THAT(Subscribed(), testing::IsEmpty());
            const size_t sent = bfdAgent.gfdiReceived.size();
            Advance(5min);
            EXPECT_EQ(bfdAgent.gfdiReceived.size(), sent) << "nothing is left unanswered";
            EXPECT_EQ(tpOamAgent.gfdiReceived.size(), toGtpoam);
            EXPECT_EQ(bfdAgent.Unanswered(), 0u);
        }
    }
}

// CRC sessions at an agent whose table of them is full: the transit LSPs that enter over a TE link with CRC errors
// and a trigger of 1 want one each. What the agent cannot take waits, and goes once it says it has room, newest
// first, with nothing lost.
// A tunnel gives its session up while the add that a full agent failed in the batch waits for room, and the delete
// is lost on the way. Once the agent has room the waiting add goes, as the tunnel is still there, and takes the
// delete's place; the answer to it finds that the tunnel asks for no session, and that takes the session away.
TEST_F(TunnelBfdFromTheAgent, AWaitingAddOfATunnelThatGaveItsSessionUpLeavesNoSession) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.tunnelBfd = BfdTimers{};
    tunnel.bfdForTunnel = kBfdSession;
    tunnel = tem.Add(tunnel);
    Settle();
    ASSERT_EQ(HeldBy(bfdAgent), std::set{BfdAgent::TunnelSession(tunnel.ftId)});
    RestartFull(*this);
    ASSERT_EQ(bfdAgent.batchFailures, 1u);

    bus.Drop({.to = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_DELETE});
    Tunnel changed = tem.Tunnels().at(tunnel.key);
    changed.bfdForTunnel = 0;
    tem.Update(changed);
    Settle();
    const size_t before = bfdAgent.bfdiReceived.size();
    bfdAgent.MakeRoom();
    Advance(60s);
    EXPECT_THAT(AddedTo<bfdi::AddTunnel>(bfdAgent, before, bfdi::TLV_BFDI_TYPE_ADD_TUNNEL,
                                         [](const bfdi::AddTunnel&) { return 0u; }),
                testing::SizeIs(1));
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

class CrcSessionsAtAFullAgent : public BfdModesFromTem {
protected:
    static constexpr uint32_t kLink = 21;

    CrcSessionsAtAFullAgent() {
        StartIfm();
        // Stored too, as the agreement reads the switch from the configuration.
        config.Store(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1});
        config.Update({Atom::Of(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_ADD)});
        config.ChangeTeLink(kLink, QOB_OP_ADD, 1, 7);
        Settle();
        Ifm::Port port = ifm.At(kLink);
        port.crc = {1, 5, 8};
        ifm.Change(kLink, port);
        Settle();
    }

    // Transit LSPs 1 to 3 over the link, each supporting CRC checks (sub-TLV 82).
    void ConnectTransits() {
        for (uint32_t n = 1; n <= 3; ++n) {
            Lsp lsp = Transit(n);
            lsp.inIfIndex = kLink;
            lsp.moreTlvs = Hex("0052 0004 01 000000");
            rsvp.Connect(lsp);
        }
        Settle();
    }

    // The tunnel ids of the transit LSPs whose CRC sessions were asked for since the `from`-th message, in order.
    std::vector<uint32_t> CrcAddsSince(size_t from) const {
        return AddedTo<bfdi::AddCrc>(bfdAgent, from, bfdi::TLV_BFDI_TYPE_ADD_CRC,
                                     [](const bfdi::AddCrc& add) { return uint32_t{add.key.TunnelId}; });
    }

    size_t CrcSessions() const {
        return std::ranges::count_if(
            bfdAgent.sessions, [](const auto& session) { return session.first.first == bfdi::TLV_BFDI_TYPE_ADD_CRC; });
    }

    // A fourth transit LSP over the link: its CRC add goes at once, and the agent then holds all four sessions.
    void ExpectTheAddOfANewTransitToGo() {
        const size_t before = bfdAgent.bfdiReceived.size();
        Lsp fourth = Transit(4);
        fourth.inIfIndex = kLink;
        fourth.moreTlvs = Hex("0052 0004 01 000000");
        rsvp.Connect(fourth);
        Settle();
        EXPECT_EQ(CrcAddsSince(before), std::vector<uint32_t>{4});
        EXPECT_EQ(CrcSessions(), 4u);
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    }

    // The agent fills up unheard, and an add answered with code 1 tells the board. Then the agent restarts.
    void RestartAFullAgent(bool noticed) {
        bfdAgent.FillUpCrc(false);
        ConnectTransits();
        ASSERT_EQ(CrcSessions(), 0u);
        RestartFaultAgent(bfdAgent, noticed);
        Advance(60s);
        ASSERT_EQ(CrcSessions(), 3u) << "the smoothing names every session";
    }

    const std::vector<uint32_t> newestFirst{3, 2, 1};
};

// The agent answers the first add with code 1, having said nothing of being full: that add waits, and so do the
// next ones, which are not sent. Told of it first (TLV 37), TNQ sends none at all. Told of room, TNQ sends them all.
TEST_F(CrcSessionsAtAFullAgent, AddsThatTheAgentHasNoRoomForWaitUntilItSaysItHasRoom) {
    for (bool told : {false, true}) {
        SCOPED_TRACE(told ? "told" : "answered with code 1");
        bfdAgent.FillUpCrc(told);
        Settle();
        const size_t before = bfdAgent.bfdiReceived.size();
        ConnectTransits();
        EXPECT_EQ(CrcAddsSince(before), told ? std::vector<uint32_t>{} : std::vector<uint32_t>{1});
        EXPECT_EQ(CrcSessions(), 0u);

        const size_t parked = bfdAgent.bfdiReceived.size();
        bfdAgent.MakeRoomCrc();
        Settle();
        EXPECT_EQ(CrcAddsSince(parked), newestFirst);
        EXPECT_EQ(CrcSessions(), 3u);
        EXPECT_EQ(bfdAgent.Unanswered(), 0u) << "the notices of room are answered with the flag TNQ holds";
        for (uint32_t n = 1; n <= 3; ++n) {
            Lsp lsp = Transit(n);
            lsp.inIfIndex = kLink;
            rsvp.Release(rsvp.Current(lsp));
        }
        Settle();
        ASSERT_EQ(CrcSessions(), 0u);
    }
}

// A transit LSP stops checking CRC errors while its add waits for room: once the agent has room the add does not go,
// for nothing would take that session away again, not even the LSP's release.
TEST_F(CrcSessionsAtAFullAgent, AWaitingAddOfAnLspThatNoLongerChecksCrcStaysUnsent) {
    bfdAgent.FillUpCrc(true);
    Settle();
    ConnectTransits();
    Lsp first = Transit(1);
    first.inIfIndex = kLink;
    first = rsvp.Current(first);
    first.moreTlvs = {};
    rsvp.Update(first);
    Settle();
    ASSERT_FALSE(ChecksCrc(rsvp.Current(first)));

    const size_t before = bfdAgent.bfdiReceived.size();
    bfdAgent.MakeRoomCrc();
    Settle();
    EXPECT_EQ(CrcAddsSince(before), (std::vector<uint32_t>{3, 2}));
    EXPECT_EQ(CrcSessions(), 2u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    rsvp.Release(rsvp.Current(first));
    Settle();
    EXPECT_EQ(CrcSessions(), 2u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// The agent has made the sessions, though TNQ has not heard it yet, when it fills up: a change of the errors asks for
// the sessions again, and those adds wait. The first LSP goes, and the delete of its session is lost on the way, so
// it is still to go when the agent has room: the waiting add of the LSP that went must not take its place.
TEST_F(CrcSessionsAtAFullAgent, AWaitingAddOfAnLspThatWentLeavesTheDeleteOfItsSessionToGo) {
    const Link addAnswers{.from = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_ADD};
    bus.Hold(addAnswers);
    ConnectTransits();
    ASSERT_EQ(CrcSessions(), 3u);
    bfdAgent.FillUpCrc(true);
    Settle();
    Ifm::Port port = ifm.At(kLink);
    port.crc = {1, 6, 8};
    ifm.Change(kLink, port);
    Settle();

    Lsp first = Transit(1);
    first.inIfIndex = kLink;
    bus.Drop({.to = bfdAgent.id, .interface = Interface::Bfdi, .type = bfdi::MSG_BFDI_TYPE_DELETE});
    rsvp.Release(rsvp.Current(first));
    Settle();
    ASSERT_EQ(CrcSessions(), 3u) << "the delete is lost";
    bfdAgent.MakeRoomCrc();
    Settle();
    bus.Resume(addAnswers);
    Advance(60s);
    EXPECT_EQ(CrcSessions(), 2u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// The agent may hold CRC sessions of transit LSPs alone: one whose LSP gives back its out-segment goes, and the
// agreement finds one of an egress LSP.
TEST_F(CrcSessionsAtAFullAgent, TheAgreementFindsACrcSessionOfAnLspThatIsNotTransit) {
    ConnectTransits();
    Lsp egress = Egress(4);
    egress.inIfIndex = kLink;
    egress.moreTlvs = Hex("0052 0004 01 000000");
    rsvp.Connect(egress);
    Settle();
    ASSERT_EQ(CrcSessions(), 3u);
    ASSERT_THAT(Disagreements(*this), testing::IsEmpty());
    const auto isCrc = [](const auto& session) { return session.first.first == bfdi::TLV_BFDI_TYPE_ADD_CRC; };
    const auto firstSession = *std::ranges::find_if(bfdAgent.sessions, isCrc);
    const uint32_t tunnelId = Load<bfdi::AddCrc>(firstSession.second).key.TunnelId;

    // One of the egress LSP, planted under a key of its own.
    auto key = firstSession.first;
    auto value = firstSession.second;
    auto add = Load<bfdi::AddCrc>(value);
    add.key.IngressLsrId = egress.key.ipv4.extTunnelId;
    add.key.TunnelId = egress.key.tunnelId;
    add.key.LSPID = egress.key.lspId;
    std::ranges::copy(PayloadOf(add), value.begin());
    key.second.push_back(0xEE);
    bfdAgent.sessions.emplace(key, value);
    EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr("holds the unwanted CRC session")));
    bfdAgent.sessions.erase(key);

    Lsp transit = Transit(tunnelId);
    transit.inIfIndex = kLink;
    rsvp.Release(rsvp.Current(transit), RsvpClient::Part::OutSegment);
    Settle();
    EXPECT_EQ(CrcSessions(), 2u) << "the LSP is egress now";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    bfdAgent.sessions.insert(firstSession);
    EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr("holds the unwanted CRC session")));
}

// The agreement requires the session of each transit LSP that checks CRC errors on a link that has them, of one that
// its client updated too, for the update says again that it checks them; but not once a second cross-connect joins
// the LSP, which may take the LSP down. A smoothing that finds the LSP up says again that it checks them, and the
// session is required again.
TEST_F(CrcSessionsAtAFullAgent, TheAgreementRequiresTheCrcSessionOfATransitLspThatChecksCrcErrors) {
    ConnectTransits();
    ASSERT_EQ(CrcSessions(), 3u);
    ASSERT_THAT(Disagreements(*this), testing::IsEmpty());
    const auto isCrcOf = [](uint32_t tunnelId) {
        return [tunnelId](const auto& session) {
            return session.first.first == bfdi::TLV_BFDI_TYPE_ADD_CRC &&
                   Load<bfdi::AddCrc>(session.second).key.TunnelId == tunnelId;
        };
    };
    const auto lose = [&](uint32_t tunnelId) {
        const auto session = *std::ranges::find_if(bfdAgent.sessions, isCrcOf(tunnelId));
        bfdAgent.sessions.erase(session.first);
        return session;
    };
    const auto lost = lose(2);
    EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr("lacks the CRC session")));
    bfdAgent.sessions.insert(lost);

    Lsp first = Transit(1);
    first.inIfIndex = kLink;
    first = rsvp.Current(first);
    rsvp.Update(first);
    Settle();
    ASSERT_EQ(CrcSessions(), 3u) << "the update says again that the LSP checks CRC errors";
    const auto updated = lose(1);
    EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr("lacks the CRC session")));
    bfdAgent.sessions.insert(updated);
    Lsp detour = first;
    detour.outIfIndex += 1;
    detour.nextHop += 1;
    rsvp.Connect(detour);
    Settle();
    ASSERT_EQ(CrcSessions(), 3u);
    const auto joined = lose(1);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    bfdAgent.sessions.insert(joined);

    rsvp.Register();
    Advance(60s);
    ASSERT_EQ(CrcSessions(), 3u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    lose(1);
    EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr("lacks the CRC session")));
}

// The component keeps no RSVP LSP across a soft reset. The client, which still lists the transit cross-connect, asks
// for a cross-connect of the LSP's out-side alone, and that makes the LSP anew as an ingress one; the transit
// cross-connect asked for again then joins it. The LSP keeps the role that it was made with, so no CRC session is
// made for it, and none is required.
TEST_F(CrcSessionsAtAFullAgent, AnLspThatASoftResetLostIsNotTransitWhenAnOutSideMakesItAnew) {
    Lsp transit = Transit(1);
    transit.inIfIndex = kLink;
    transit.moreTlvs = Hex("0052 0004 01 000000");
    rsvp.Connect(transit);
    Settle();
    ASSERT_EQ(CrcSessions(), 1u);
    ASSERT_THAT(Disagreements(*this), testing::IsEmpty());

    SoftReset();
    Advance(10s);
    Lsp outSide = transit;
    outSide.role = NodeRole::Ingress;
    outSide.outIfIndex += 1;
    outSide.outLabel += 1;
    rsvp.Connect(outSide);
    rsvp.Release(rsvp.Current(transit));
    rsvp.Connect(transit);
    rsvp.Register();
    Advance(60s);
    ASSERT_EQ(rsvp.Current(transit).code, AnswerCode::Success);
    ASSERT_EQ(rsvp.Current(outSide).code, AnswerCode::Success);
    EXPECT_EQ(CrcSessions(), 0u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// The agent tells of its table only as it fills up or gets room again, and a restarted agent has an empty table
// but says nothing of it. The board takes the table as having room when the agent asks for a smoothing, whether
// the HA framework noticed the restart or not: new adds go.
TEST_F(CrcSessionsAtAFullAgent, AnAgentThatComesBackFromARestartIsTakenAsHavingRoom) {
    RestartAFullAgent(true);
    ExpectTheAddOfANewTransitToGo();
}

TEST_F(CrcSessionsAtAFullAgent, AnAgentThatAsksForASmoothingIsTakenAsHavingRoom) {
    RestartAFullAgent(false);
    ExpectTheAddOfANewTransitToGo();
}

// A notice of room reaches the master alone: the board that heard the table full, master again after its time as
// standby, takes the table as having room when the agent asks it for a smoothing, and new adds go.
TEST_F(CrcSessionsAtAFullAgent, ABoardThatIsMasterAgainForgetsTheFullTableThatItHeardBefore) {
    StartStandby();
    bfdAgent.FillUpCrc(false);
    ConnectTransits();
    ASSERT_EQ(CrcSessions(), 0u);
    Switchover();
    Advance(60s);
    bfdAgent.MakeRoomCrc();
    Settle();
    ASSERT_EQ(CrcSessions(), 3u) << "the other board heard of the room";
    Switchover();
    Advance(60s);
    ExpectTheAddOfANewTransitToGo();
}

// The agent comes back empty with its CRC table full: the smoothing names the three sessions, the agent fails
// them, and once it says it has room they go again, newest first.
TEST_F(CrcSessionsAtAFullAgent, WhatTheAgentFailedInASmoothingGoesAgainNewestFirstOnceItHasRoom) {
    ConnectTransits();
    ASSERT_EQ(CrcSessions(), 3u);
    RestartFull(*this, true);
    EXPECT_EQ(bfdAgent.batchFailures, 3u);
    EXPECT_EQ(CrcSessions(), 0u);
    EXPECT_EQ(bfdAgent.Unanswered(), 0u) << "the full notice and the failure notice are answered";

    const size_t before = bfdAgent.bfdiReceived.size();
    bfdAgent.MakeRoomCrc();
    Advance(60s);
    EXPECT_EQ(CrcAddsSince(before), newestFirst);
    EXPECT_EQ(CrcSessions(), 3u);
    EXPECT_EQ(bfdAgent.Unanswered(), 0u);
    EXPECT_FALSE(bfdAgent.IsSmoothing());
}

}  // namespace

// An update that names no LSP for a slot empties it, and takes its session and subscription away with it.
TEST_F(BfdModesFromTem, AnUpdateThatNamesNoLspForASlotTakesItsSessionAway) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    rsvp.Connect(Ingress(1, 3));
    tem.Update(tunnel.Up(1, 3));
    Settle();
    ASSERT_EQ(HeldBy(bfdAgent), (std::set{BfdAgent::TeLspSession(tunnel.ftId, 0)}));

    tem.Update(tem.Tunnels().at(tunnel.key).Up(2, 3));
    Settle();
    ASSERT_TRUE(tem.Tunnels().at(tunnel.key).namedNoLsp[TNQ_SLOT_PRIMARY]);
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_THAT(Subscribed(), testing::IsEmpty());
}

// The error that an update naming no LSP brings loses its acknowledgement, and a smoothing then re-sends the
// tunnel. Where the smoothing finds the LSP it has overtaken the error, which does not come again: the slot keeps
// the session that the smoothing gave it. Where the LSP is still missing TEM, which forgot the error when it
// re-sent the tunnel, hears of the empty slot from the smoothing itself.
TEST_F(BfdModesFromTem, AnErrorThatASmoothingOvertookIsNotSentAgainAndOneItFindsIsSentAfresh) {
    for (const bool found : {true, false}) {
        SCOPED_TRACE(found ? "the smoothing finds the LSP" : "the LSP is still missing");
        Tunnel tunnel = P2pTunnel(found ? 1 : 3);
        tunnel.lspBfd = BfdTimers{};
        tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession;
        tunnel = tem.Add(tunnel);
        const Tunnel other = tem.Add(P2pTunnel(found ? 2 : 4));
        rsvp.Connect(Ingress(tunnel.key.tunnelId, 1));
        bus.Drop({.from = tem.id, .interface = Interface::Tnqi, .type = MSG_TNQI_NOTIFY_EVENT});
        const size_t before = tem.Notified(TLV_TNQI_NOTIFY_TUNNEL_ERROR);
        tem.Update(tunnel.Up(2, 1));
        Settle();
        ASSERT_EQ(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL_ERROR), before + 1);

        if (found) rsvp.Connect(Ingress(tunnel.key.tunnelId, 2));
        tem.SkipNumber();
        tem.Update(other);
        Settle();
        const BfdAgent::SessionKey session = BfdAgent::TeLspSession(tunnel.ftId, 0);
        ASSERT_EQ(HeldBy(bfdAgent).contains(session), found);
        EXPECT_EQ(tem.Tunnels().at(tunnel.key).namedNoLsp[TNQ_SLOT_PRIMARY], !found);
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

        Advance(30s);
        EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL_ERROR), before + (found ? 1 : 2)) << "each error once";
        EXPECT_EQ(tem.Tunnels().at(tunnel.key).namedNoLsp[TNQ_SLOT_PRIMARY], !found);
        EXPECT_EQ(HeldBy(bfdAgent).contains(session), found);
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    }
}
