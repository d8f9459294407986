// The simulated clients, with the component's side of the exchange played by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/peers/rsvp/rsvp.h"
#include "tests/support/hex.h"

namespace sim {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const std::string kTransitKey = " 0004 0014 03030303 0001 0001 02020202 02020202 00000000 ";
const std::string kTunnelKey = " 0002 000c 03030303 0000 0001 01010101 ";

class SimulatedClients : public testing::Test {
protected:
    // What the clients have sent since this was last asked.
    std::vector<Envelope> Take() {
        bus.Settle();
        return std::exchange(tnq.received, {});
    }

    // The same as pairs of type and number.
    std::vector<std::pair<int, uint32_t>> TakeHeads() {
        std::vector<std::pair<int, uint32_t>> heads;
        for (const Envelope& message : Take()) heads.emplace_back(message.Type(), NumberOf(message));
        return heads;
    }

    static uint32_t NumberOf(const Envelope& message) { return Load<TNQI_MSG_HEADER_S>(message.data).uiTransNum; }
    static std::string BodyOf(const Envelope& message) { return HexText(Slice(message.data, 12)); }

    void Tell(Client& client, uint8_t flags, uint8_t type, uint32_t number, const std::string& body = "") {
        const Payload tlvs = Hex(body);
        const auto write = [&](TlvWriter& out) {
            out.Add(TNQI_MSG_HEADER_S{static_cast<uint16_t>(12 + tlvs.size()), flags, type, number, 0, 0});
            out.AddBytes(tlvs);
        };
        tnq.Send(Compose(write), client.id);
    }

    void AnswerLast(Client& client, const std::string& body = "") {
        const Envelope request = Take().back();
        Tell(client, TNQ_MSG_FLAG_ANSWER, request.Type(), NumberOf(request), body);
    }

    // Registers and smooths the client, and gives what it sent after the answer to its BEGIN.
    std::vector<Envelope> Admit(Client& client) {
        client.Register();
        AnswerLast(client, "006a 0004 00000000");
        Tell(client, 0, MSG_TNQI_SMOOTH_REQUEST, 1);
        AnswerLast(client);
        const auto sent = Take();
        const auto end = std::ranges::find(sent, MSG_TNQI_BATCH_UPDATE_END, &Envelope::Type);
        Tell(client, TNQ_MSG_FLAG_ANSWER, MSG_TNQI_BATCH_UPDATE_END, NumberOf(*end));
        bus.Settle();
        return sent;
    }

    // Answers the oldest cross-connect of a CONNECT with label 0x400.
    void Grant(const Envelope& connect, const std::string& code = "0001") {
        const std::string number = HexText(Slice(connect.data, 16, 4));
        Tell(rsvp, TNQ_MSG_FLAG_ANSWER, MSG_TNQI_CONNECT_LSP_XC, 0,
             "001d 003c " + number + " " + code + " 0000 00000300 0017 0014 00*12 00000400 00*4" + kTransitKey);
        bus.Settle();
    }

    Bus bus;
    Probe tnq{bus, kTnqPid, "tnq", Interface::Tnqi};
    TemClient tem{bus};
    RsvpClient rsvp{bus};
};

TEST_F(SimulatedClients, RegistrationIsRepeatedUntilTheAnswerIsReady) {
    tem.Register();
    EXPECT_EQ(HexText(Take().at(0).data), HexText("000c 00 02 00000001 0000 0000"));
    bus.Advance(1s);
    AnswerLast(tem, "006a 0004 00000001");
    bus.Advance(1s);
    EXPECT_FALSE(tem.IsRegistered());
    AnswerLast(tem, "006a 0004 00000000");
    bus.Advance(5s);
    EXPECT_THAT(tem.registerAnswers, ElementsAre(tnqi::NsrState::NotReady, tnqi::NsrState::Ready));
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(SimulatedClients, TunnelsLife) {
    Admit(tem);
    tem.AskToAdd(P2pTunnel());
    const std::string attributes = kTunnelKey + "009d 0004 00000000  00a4 0008 00*8 ";
    const Envelope add = Take().at(0);
    EXPECT_EQ(BodyOf(add), HexText("0023 0044 00000000 0001 02 00 00000001 00000000 10000001 00000000" + attributes +
                                   "0056 0004 00000000"));
    Tell(tem, TNQ_MSG_FLAG_ANSWER, MSG_TNQI_ADD, NumberOf(add),
         "0025 0028" + HexText(Slice(add.data, 4, 4)) + " 01 000000" + kTunnelKey + "0007 000c 00*7 01 00000abc");
    bus.Settle();

    tem.Update(P2pTunnel().Up(5));
    const std::string update = "0026 005c 0001 01 00 01 00 00 00 000005dc 00*12 00000001 00000000" + attributes +
                               "0074 0008 01 01 01 00 10000001  0028 0008 00000000 01 00 0005";
    EXPECT_EQ(HexText(Take().at(0).data), HexText("006c 00 09 00000001 0000 0000" + update));

    const auto smoothing = Admit(tem);
    ASSERT_EQ(smoothing.size(), 2U);
    EXPECT_EQ(HexText(smoothing[0].data),
              HexText("0080 00 0f 00000001 0000 0000  002c 0070 00000001 00*6 0001 00000abc " + update));
    EXPECT_EQ(BodyOf(smoothing[1]), HexText("00000000 00000002"));
    EXPECT_EQ(tem.smoothings, 2U);

    tem.Delete(P2pTunnel());
    EXPECT_EQ(HexText(Take().at(0).data), HexText("0020 00 0a 00000001 0000 0000  0029 0010" + kTunnelKey));
    EXPECT_THAT(tem.Tunnels(), IsEmpty());
}

TEST_F(SimulatedClients, LspIsResentAndReleasedWithTheLabelThatItWasGiven) {
    const auto in = [](const std::string& label) {
        return " 0017 0014 00000000 0a000b01 0000000b " + label + " 00*4 ";
    };
    const std::string out = " 0018 0018 00000000 000005dc 0000000c 0a000c02 000003e9 00000000 ";
    const std::string bandwidth = " 0009 0028 07 07 00 00 00*24 0041 0008 01 000000 000003e8 ";
    const std::string frr = " 000c 001c 01 00*11 00000123 03030303 0000 0009 01010101 ";
    Admit(rsvp);
    rsvp.AskToConnect(Transit());
    const Envelope connect = Take().at(0);
    EXPECT_EQ(BodyOf(connect),
              HexText("0016 0080 00000004 02 00 0000" + kTransitKey + in("ffffffff") + out + bandwidth));
    Grant(connect);
    EXPECT_EQ(rsvp.Current(Transit()).inLabel, 0x400U);

    rsvp.Bind(Transit(), P2pTunnel(9), 0x123);
    EXPECT_EQ(BodyOf(Take().at(0)), HexText("001f 0054" + kTransitKey + out + frr));
    EXPECT_EQ(BodyOf(Admit(rsvp).at(0)), HexText("002b 00a4 0016 0080 00000000 02 00 0000" + kTransitKey +
                                                 in("00000400") + out + bandwidth + frr));
    rsvp.Release(Transit());
    EXPECT_EQ(BodyOf(Take().at(0)), HexText("001e 004c" + kTransitKey + in("00000400") + out));
    EXPECT_THAT(rsvp.Lsps(), IsEmpty());
}

TEST_F(SimulatedClients, RequestsWaitForTheSmoothingAndShareMessages) {
    rsvp.AskToConnect(Many(Transit, 100));
    EXPECT_THAT(Take(), IsEmpty());
    const auto sent = Admit(rsvp);
    ASSERT_EQ(sent.size(), 4U) << "the end of the smoothing, and 37 cross-connects to a message";
    EXPECT_EQ(sent[1].data.size(), 12 + 37 * 132U);
    EXPECT_EQ(rsvp.Unanswered(), 100U);
}

TEST_F(SimulatedClients, OpenRequestIsAskedAgainInANewSessionAndWhenItIsOverdue) {
    Admit(rsvp);
    rsvp.AskToConnect(Transit());
    const Envelope connect = Take().at(0);
    bus.Advance(20s);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(BodyOf(Admit(rsvp).back()), BodyOf(connect));

    rsvp.retryAfter = 5s;
    Grant(connect, "0002");
    bus.Advance(5s);
    EXPECT_EQ(Take().size(), 1U);
    Grant(connect);
    bus.Advance(10s);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(rsvp.Current(Transit()).code, AnswerCode::Success);
}

// The role that the component keeps for an LSP is that of the cross-connect that made it. One of another role asked
// for while the first is listed joins the LSP; but asked for while the client registers anew, it waits behind a
// smoothing that may take away the LSP, which it then makes anew.
TEST_F(SimulatedClients, AnLspIsKnownAsMadeTransitOnlyWhileNoOtherRoleMayHaveMadeItAnew) {
    Admit(rsvp);
    rsvp.AskToConnect(Transit());
    Grant(Take().at(0));
    ASSERT_TRUE(rsvp.MadeAsTransit(Transit().key));
    Lsp ingress = Transit();
    ingress.role = NodeRole::Ingress;
    ingress.outIfIndex += 1;
    rsvp.AskToConnect(ingress);
    Grant(Take().at(0));
    EXPECT_TRUE(rsvp.MadeAsTransit(Transit().key)) << "it joins the LSP";

    rsvp.Register();
    rsvp.AskToConnect(Transit(2));
    Grant(Admit(rsvp).back());
    Lsp ingress2 = Transit(2);
    ingress2.role = NodeRole::Ingress;
    ingress2.outIfIndex += 1;
    rsvp.Register();
    rsvp.AskToConnect(ingress2);
    rsvp.Release(Transit(2));
    Admit(rsvp);
    EXPECT_TRUE(rsvp.MadeAsTransit(Transit().key)) << "the smoothing confirms its transit cross-connect";
    EXPECT_FALSE(rsvp.MadeAsTransit(Transit(2).key));
}

// The component takes an LSP's PIR, CBS and PBS from the reservation that makes it, from an update and from a
// smoothing, but not from a reservation that joins it; and it keeps the role of the reservation that made the LSP. The
// client tells either only where it can: a cross-connect asked for again since a release may make the LSP anew.
TEST_F(SimulatedClients, TheClientTellsAnLspsRatesAndRoleOnlyWhereItCan) {
    Admit(rsvp);
    Lsp main = Transit();
    main.pir = 5;
    rsvp.AskToConnect(main);
    Grant(Take().at(0));
    ASSERT_EQ(rsvp.PolicingOf(main.key), (RsvpClient::Policing{5, 0, 0}));
    Lsp other = main;
    other.outIfIndex += 1;
    other.pir = 7;
    rsvp.AskToConnect(other);
    Grant(Take().at(0));
    EXPECT_EQ(rsvp.PolicingOf(main.key), (RsvpClient::Policing{5, 0, 0})) << "it joins the LSP";
    other.pbs = 9;
    rsvp.Update(other);
    Take();
    EXPECT_EQ(rsvp.PolicingOf(main.key), (RsvpClient::Policing{7, 0, 9}));
    EXPECT_EQ(rsvp.Current(main).pbs, 9U) << "the update's rates are the LSP's every cross-connect's";
    rsvp.Release(std::vector{main, other});
    Take();

    rsvp.AskToConnect(Transit(2));
    Grant(Take().at(0));
    ASSERT_EQ(rsvp.MadeAs(Transit(2).key), NodeRole::Transit);
    rsvp.Release(Transit(2), RsvpClient::Part::InSegment);
    const Lsp outSide = rsvp.Current(Transit(2));
    ASSERT_EQ(outSide.role, NodeRole::Ingress);
    rsvp.AskToConnect(outSide);
    Take();
    EXPECT_EQ(rsvp.MadeAs(Transit(2).key), std::nullopt) << "either the transit or the ingress made it";
}

// The component keeps no RSVP LSP across a soft reset, so the first cross-connect that the client asks for after it
// makes the LSP anew, whatever the list still holds; any that follows joins that LSP and keeps its role.
TEST_F(SimulatedClients, TheFirstCrossConnectAfterASoftResetMakesTheLspAnewAndTheNextJoinsIt) {
    Lsp ingress = Transit();
    ingress.role = NodeRole::Ingress;
    ingress.outIfIndex += 1;
    Lsp otherTransit = Transit();
    otherTransit.outIfIndex += 2;
    for (const bool transitFirst : {true, false}) {
        SCOPED_TRACE(transitFirst ? "a transit one first" : "an out-side first");
        Admit(rsvp);
        rsvp.AskToConnect(Transit());
        Grant(Take().at(0));
        ASSERT_TRUE(rsvp.MadeAsTransit(Transit().key));

        rsvp.NoteLspsLost();
        for (const Lsp& each : transitFirst ? std::vector{otherTransit, ingress} : std::vector{ingress, otherTransit}) {
            rsvp.AskToConnect(each);
            Grant(Take().at(0));
        }
        EXPECT_EQ(rsvp.MadeAsTransit(Transit().key), transitFirst);
        rsvp.Release(std::vector{Transit(), ingress, otherTransit});
        Take();
    }
}

// The component may keep an LSP until the standby confirms the release of its last segment, and a reservation
// in the meantime joins it: the LSP then keeps the CRC checking that it had, which its going down has ended.
TEST_F(SimulatedClients, AnLspReleasedSinceTheSmoothingMayBeJoinedRatherThanMadeAnew) {
    Admit(rsvp);
    rsvp.AskToConnect(Transit());
    Grant(Take().at(0));
    ASSERT_FALSE(rsvp.MayHaveStoppedCrc(Transit().key)) << "the reservation made the LSP";

    rsvp.Release(Transit());
    rsvp.AskToConnect(Transit());
    Grant(Take().back());
    EXPECT_TRUE(rsvp.MayHaveStoppedCrc(Transit().key));
    EXPECT_TRUE(rsvp.MadeAsTransit(Transit().key)) << "the LSP that it joins keeps its role";

    rsvp.Release(Transit());
    Admit(rsvp);
    rsvp.AskToConnect(Transit());
    Grant(Take().back());
    EXPECT_FALSE(rsvp.MayHaveStoppedCrc(Transit().key)) << "after the smoothing the reservation makes the LSP anew";
}

TEST_F(SimulatedClients, NotificationIsEchoedAndAMisorderStartsAnew) {
    Admit(tem);
    const std::string error = "002e 001c 0d 000000" + kTunnelKey + "0046 0004 0006 01 00";
    Tell(tem, 0, MSG_TNQI_NOTIFY_EVENT, 2, error);
    EXPECT_EQ(HexText(Take().at(0).data), HexText("002c 80 13 00000002 0000 0000 " + error));
    ASSERT_EQ(tem.errors.size(), 1U);
    EXPECT_EQ(tem.errors[0].code, AnswerCode::InvalidLsp);
    EXPECT_THAT(tem.errors[0].lspIds, ElementsAre(0, 6, 0, 0));

    tem.SkipNumber();
    bus.Advance(30s);
    EXPECT_THAT(TakeHeads(), ElementsAre(std::pair(MSG_TNQI_NULL, 2)));
    Tell(tem, 0, MSG_TNQI_NOTIFY_EVENT, 3, "003b 0004 0014 0000");
    bus.Settle();
    tem.Delete(P2pTunnel());
    EXPECT_THAT(TakeHeads(), ElementsAre(std::pair(MSG_TNQI_NOTIFY_EVENT, 3), testing::Key(MSG_TNQI_BATCH_UPDATE_BEGIN),
                                         std::pair(MSG_TNQI_DELETE, 1)));

    // A copy of the notification, as the component takes only the first answer, is answered and no more.
    Tell(tem, 0, MSG_TNQI_NOTIFY_EVENT, 3, "003b 0004 0014 0000");
    bus.Settle();
    tem.Request(MSG_TNQI_NULL, {});
    EXPECT_THAT(TakeHeads(), ElementsAre(std::pair(MSG_TNQI_NOTIFY_EVENT, 3), std::pair(MSG_TNQI_NULL, 2)));
}

// Without logs a client still counts every notification, and lists those that it keeps no table of.
TEST_F(SimulatedClients, WithoutLogsANotificationTakenIntoTheClientsOwnTablesIsOnlyCounted) {
    tem.keepsLogs = false;
    Admit(tem);
    Tell(tem, 0, MSG_TNQI_NOTIFY_EVENT, 2, "002e 001c 0d 000000" + kTunnelKey + "0046 0004 0006 01 00");
    Tell(tem, 0, MSG_TNQI_NOTIFY_EVENT, 3, "003b 0004 0014 0000");
    bus.Settle();
    EXPECT_EQ(tem.errors.size(), 1U);
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL_ERROR), 1U);
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_MISORDER), 1U);
    ASSERT_EQ(tem.notifications.size(), 1U);
    EXPECT_EQ(tem.notifications[0].type, TLV_TNQI_NOTIFY_MISORDER);
}

// A notice tells TEM the label of a stick label that it left to the component. One that names the PLSP id of
// a stick label with TEM's own label is a repeat, for one that had the id before and was deleted since.
TEST_F(SimulatedClients, TemLearnsAStickLabelOnlyForOneThatItLeftToTheComponent) {
    Admit(tem);
    tem.AddStickLabel({.label = 0, .plspId = 9, .labels = {100}});
    tem.AddStickLabel({.label = 17'009, .plspId = 10, .labels = {100}});
    Take();
    Tell(tem, 0, MSG_TNQI_NOTIFY_EVENT, 2,
         "00aa 0010 00ab 000c 0000800c 00000009 00 000000  00aa 0010 00ab 000c 0000800d 0000000a 00 000000");
    bus.Settle();
    const StickLabel& left = tem.StickLabels().at(9);
    EXPECT_EQ(std::tuple(left.label, left.learned), std::tuple(0x800cU, true));
    const StickLabel& own = tem.StickLabels().at(10);
    EXPECT_EQ(std::tuple(own.label, own.learned), std::tuple(17'009U, false));
}

TEST_F(SimulatedClients, PreemptionsAreTakenOnceAndAGapIsReported) {
    Admit(rsvp);
    const std::string preemption = "0020 0018 00000001 03030303 0001 0001 02020202 02020202 00000000";
    for (uint32_t number : {1, 1, 3}) Tell(rsvp, 0, MSG_TNQI_PREEMPT_LSP_XC, number, preemption);
    EXPECT_EQ(BodyOf(Take().at(0)), HexText("003b 0004 0014 0000"));
    ASSERT_EQ(rsvp.preemptions.size(), 2U);
    EXPECT_EQ(rsvp.preemptions[0].key, Transit().key);
}

}  // namespace
}  // namespace sim
