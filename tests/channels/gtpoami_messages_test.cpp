// GTPOAMI's messages, written out by hand: the sessions that TNQ registers at GTPOAM, its answers, and what TNQ
// makes of what GTPOAM sends. Heads are the length, the flags (80: an answer), the type, the transaction number,
// the sequence number and the fixed words 0001 0000 00000000.
#include <cstdarg>

#include "channels/gtpoami_codec.h"
#include "ha/active_smoothing.h"
#include "liveness/gfd.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"

using namespace sim;
using namespace gtpoami;

namespace {

[[gnu::format(printf, 1, 2)]] std::string Text(const char* format, ...) {
    char text[600];
    va_list values;
    va_start(values, format);
    vsnprintf(text, sizeof(text), format, values);
    va_end(values);
    return HexText(Hex(text));
}

class GtpoamiMessages : public WorkingComponentTest {
protected:
    GtpoamiMessages() {
        Join(cfgi::kGtpoam, tpOamAgent);
        Settle();
    }

    static Tunnel WithSession(Tunnel tunnel, uint8_t reqMode = kBfdSession, uint8_t serviceType = 0) {
        tunnel.oam = OamSettings{.reqMode = reqMode, .serviceType = serviceType};
        return tunnel;
    }

    const TNQ_TUNNEL_CB_S& Block(const Tunnel& tunnel) const {
        const TNQ_TUNNEL_CB_S* block = TNQ_GetTunnelCBByFtid(tunnel.ftId, ctx);
        if (!block) throw std::runtime_error("the tunnel is not there");
        return *block;
    }

    // What TNQ sent, less its answers.
    std::vector<std::string> Requests() const {
        std::vector<std::string> texts;
        for (const Payload& message : tpOamAgent.gtpoamiReceived) {
            const bool answer = (message[2] & TNQ_MSG_FLAG_ANSWER) || message[3] == MSG_GTPOAMI_TYPE_NOTIFY;
            if (!answer) texts.push_back(HexText(message));
        }
        return texts;
    }

    std::vector<std::string> Answers() const {
        std::vector<std::string> texts;
        for (const Payload& message : tpOamAgent.gtpoamiAnswers) texts.push_back(HexText(message));
        return texts;
    }

    // A message from GTPOAM, as the hex gives it.
    void FromAgent(std::string_view hex) {
        tpOamAgent.SendOn(Interface::Gtpoami, Hex(hex));
        Settle();
    }

    uint32_t DecodeErrors() const { return ctx.peers.gtpoam.counters.decodeErrors; }
};

// The add carries the tunnel's name index, VrId, type 3 and FtId, and the trail trace of its near end; its answer
// subscribes the tunnel's OAM state, though TEM asked only for the session. The delete is the short form, and its
// answer unsubscribes.
TEST_F(GtpoamiMessages, ATunnelSessionIsAddedAndDeletedInBytesAndItsAnswersDriveTheSubscription) {
    Tunnel tunnel = tem.Add(WithSession(P2pTunnel(1)));
    Settle();
    const TNQ_TUNNEL_CB_S& block = Block(tunnel);
    const unsigned vrId = ctx.self.VrIndex;
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0], Text("0044 00 02 00000000 00000000 0001 0000 00000000"
                                  "  0004 002c 00000001 %08x 00000000 00000000 03 000000 %08x"
                                  "  000a 0010 %08x 00000001 00000000 00000000",
                                  vrId, tunnel.ftId, block.TunnelKey.ipv4.extTunnelId));
    EXPECT_THAT(tpOamAgent.sessions, testing::ElementsAre(testing::Key(TpOamAgent::TunnelSession(1))));
    EXPECT_THAT(tpOamAgent.subscriptions, testing::ElementsAre(testing::Key(FaultAgent::TunnelSubscription(1))));

    tunnel.oam.reset();
    tem.Update(tunnel);
    Settle();
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1], Text("0030 00 03 00000000 00000000 0001 0000 00000000"
                                  "  0004 0018 00000001 %08x 00000000 00000000 00 000000 00000000",
                                  vrId));
    EXPECT_THAT(tpOamAgent.sessions, testing::IsEmpty());
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());
}

// An SR-TE tunnel's trail trace names its far end: the ingress of the reverse tunnel of its SR-TP association.
TEST_F(GtpoamiMessages, AnSrTeTunnelsTrailTraceNamesTheIngressOfItsReverseTunnel) {
    constexpr Ipv4Addr kFarEnd = 0x0A0B0C0D;
    Tunnel tunnel = P2pTunnel(1);
    tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
    tunnel.moreTlvs = Compose([&](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNQI_REVERSE_LSP_INFO);
        out.Add(tnqi::ReverseLspHead{tunnel.key.ipv4.extTunnelId, 0, 9, kFarEnd, 1, 0});
        out.Add(tnqi::ReverseLsp{1, ReverseLspRole::Primary, 0});
    });
    tunnel = tem.Add(tunnel);
    tem.Update(WithSession(tunnel));
    Settle();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0],
              Text("0044 00 02 00000000 00000000 0001 0000 00000000"
                   "  0004 002c 00000001 %08x 00000000 00000000 2f 000000 %08x"
                   "  000a 0010 %08x 00000001 %08x 00000000",
                   unsigned{ctx.self.VrIndex}, tunnel.ftId, Block(tunnel).TunnelKey.ipv4.extTunnelId, kFarEnd));
}

// An IPv6 tunnel's add is 92 bytes: type 53 in the session TLV, and the IPv6 trail trace of its ingress, with no
// far end to name without an SR-TE record.
TEST_F(GtpoamiMessages, AnIpv6TunnelsSessionIsAddedInNinetyTwoBytesWithItsIpv6TrailTrace) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 1, {{0x20, 1}, {0x20, 2}});
    tunnel.type = TNQ_TNNL_TYPE_IPV6;
    tunnel = tem.Add(WithSession(tunnel));
    Settle();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0], Text("005c 00 02 00000000 00000000 0001 0000 00000000"
                                  "  0004 0044 00000001 %08x 00000000 00000000 35 000000 %08x"
                                  "  000c 0028 20010000 00000000 00000000 00000000 00000001"
                                  "  00000000 00000000 00000000 00000000 00000000",
                                  unsigned{ctx.self.VrIndex}, tunnel.ftId));
    EXPECT_THAT(tpOamAgent.sessions, testing::ElementsAre(testing::Key(TpOamAgent::TunnelSession(1))));
}

// A tunnel that also subscribes keeps its subscription when the session alone goes, and the answer is counted.
TEST_F(GtpoamiMessages, ADeleteAnswerLeavesATunnelThatStillSubscribesSubscribed) {
    Tunnel tunnel = tem.Add(WithSession(P2pTunnel(1), kBfdSession | kBfdSubscription, 1));
    Settle();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].substr(0, 26), Text("0044 00 02 00000000 00000000 0001 0000 00000000 0006").substr(0, 26))
        << "service type 1 is TLV 6";
    tunnel.oam->reqMode = kBfdSubscription;
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(tpOamAgent.sessions, testing::IsEmpty());
    EXPECT_THAT(tpOamAgent.subscriptions, testing::ElementsAre(testing::Key(FaultAgent::TunnelSubscription(1))));
    EXPECT_EQ(ctx.peers.gtpoamHeldDeleteAnswers, 1u);
}

// A tunnel that TEM deletes takes its session and its subscription with it.
TEST_F(GtpoamiMessages, ADeletedTunnelLeavesNothingAtGtpoam) {
    const Tunnel tunnel = tem.Add(WithSession(P2pTunnel(1), kBfdSession | kBfdSubscription));
    Settle();
    ASSERT_EQ(tpOamAgent.sessions.size(), 1u);
    tem.Delete(tunnel);
    Settle();
    EXPECT_THAT(tpOamAgent.sessions, testing::IsEmpty());
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());
}

// The answer to an add whose tunnel has gone meanwhile withdraws the session, and nothing stays subscribed.
TEST_F(GtpoamiMessages, AnAddAnswerForATunnelThatHasGoneWithdrawsItsSession) {
    const Link answers{.from = tpOamAgent.id};
    bus.Hold(answers);
    const Tunnel tunnel = tem.Add(WithSession(P2pTunnel(1)));
    Settle();
    tem.Delete(tunnel);
    Settle();
    bus.Resume(answers);
    Settle();
    EXPECT_THAT(tpOamAgent.sessions, testing::IsEmpty());
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

// An egress OAM is named by the LSP's ingress and tunnel id, and carries its backward tunnel with that tunnel's
// working XC index; without the backward tunnel the add goes short. Its delete is the trail trace alone.
TEST_F(GtpoamiMessages, AnEgressOamIsAddedWithItsBackwardTunnelAndDeletedByItsTrailTrace) {
    const Tunnel backward = tem.Add(P2pTunnel(2));
    Settle();
    const TNQ_TUNNEL_CB_S& block = Block(backward);
    const unsigned vrId = ctx.self.VrIndex;
    const EgressOam egress{.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x0a000001),
                           .oam = {.reqMode = kBfdSession, .backwardStId = 2}};
    tem.Update(egress);
    Settle();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0], Text("004c 00 02 00000000 00000000 0001 0000 00000000"
                                  "  0007 0034 00000000 00000000 0a000001 00000007"
                                  "  0004 0020 00000002 %08x 00000000 00000000 03 000000 %08x"
                                  "  000b 0004 %08x",
                                  vrId, backward.ftId, block.WorkingLspXcIndex));
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
    tem.Delete(egress);
    Settle();
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1], Text("0028 00 03 00000000 00000000 0001 0000 00000000"
                                  "  0007 0010 00000000 00000000 0a000001 00000007"));
    EXPECT_THAT(tpOamAgent.sessions, testing::IsEmpty());
}

// The answers copy the request's transaction number; only the notify's carries no answer flag, and it and the
// batch's begin and end carry the batch channel's current number.
TEST_F(GtpoamiMessages, CollectSmoothRequestAndNotifyAreAnsweredInBytes) {
    FromAgent("0014 00 01 00000051 00000000 0000 0000 00000000");
    FromAgent("0014 00 05 00000052 00000000 0000 0000 00000000");
    ASSERT_EQ(Answers().size(), 2u);
    EXPECT_EQ(Answers()[0], Text("0014 80 01 00000051 00000000 0001 0000 00000000"));
    EXPECT_EQ(Answers()[1], Text("001c 80 05 00000052 00000000 0001 0000 00000000  0005 0004 00000000"));
    EXPECT_EQ(tpOamAgent.smoothings, 1u) << "the smooth request's batch ran to its end";

    FromAgent("0018 00 04 00000053 00000000 0000 0000 00000000  0001 0000");
    ASSERT_EQ(Answers().size(), 3u);
    EXPECT_EQ(Answers()[2], Text("0014 00 04 00000053 00000001 0001 0000 00000000"));
    EXPECT_EQ(tpOamAgent.smoothings, 2u);
    const auto requests = Requests();
    EXPECT_EQ(requests[requests.size() - 2], Text("0014 00 06 00000000 00000001 0001 0000 00000000"));
    EXPECT_EQ(requests.back(), Text("0014 00 08 00000000 00000001 0001 0000 00000000"));
}

// A begin that GTPOAM refuses, as it is smoothing already, ends the round in INIT with nothing sent, though the
// change is written down as one to FINISHED under the smoothing's reason; its next request smooths again.
TEST_F(GtpoamiMessages, ARefusedBeginEndsTheSmoothingInInitAndTheNextRequestSmoothsAgain) {
    tem.Add(WithSession(P2pTunnel(1)));
    Settle();
    const auto changes = [&] {
        std::vector<std::string> texts;
        for (const zok::LogRecord& record : firstBoard.Reports().diagnostics) {
            if (record.logId == TNQ_DIAG_SMOOTH_STATE) texts.push_back(record.text);
        }
        return texts;
    };
    const size_t before = changes().size();
    tpOamAgent.beginCode = 5;
    FromAgent("0014 00 05 00000052 00000000 0000 0000 00000000");
    EXPECT_EQ(ctx.peers.gtpoam.ucSmoothState, ACTIVE_SMOOTH_STATE_INIT);
    EXPECT_EQ(tpOamAgent.smoothings, 0u);
    const auto written = changes();
    ASSERT_EQ(written.size(), before + 2) << "to START, and the refusal";
    EXPECT_THAT(written.back(), testing::StartsWith("ACTIVE_SMOOTH_STATE_STARTACTIVE_SMOOTH_STATE_FINISHEDTNQ"));
    EXPECT_THAT(written.back(), testing::EndsWith("P2P smooth"));

    tpOamAgent.beginCode = 0;
    FromAgent("0014 00 05 00000053 00000000 0000 0000 00000000");
    EXPECT_EQ(ctx.peers.gtpoam.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(tpOamAgent.smoothings, 1u);
    EXPECT_EQ(tpOamAgent.sessions.size(), 1u);
}

// Messages that do not add up are decoding errors, counted once each; what came before a bad TLV has had its
// effect, and a TLV that runs past the message's length is not handled.
TEST_F(GtpoamiMessages, MalformedMessagesAreCountedAndReadNoFurtherThanTheirLength) {
    const struct {
        const char* what;
        const char* hex;
    } cases[] = {
        {"a notify 25 bytes longer than its TLV", "0019 00 04 00000001 00000000 0000 0000 00000000  0001 0000 00"},
        {"a notify too short for a TLV head", "0016 00 04 00000001 00000000 0000 0000 00000000  0001"},
        {"a type that GTPOAM does not send", "0014 00 07 00000001 00000000 0000 0000 00000000"},
        {"an add ack with no TLV", "0014 00 02 00000001 00000000 0000 0000 00000000"},
        {"an add ack whose TLV runs past its length",
         "0032 00 02 00000001 00000000 0000 0000 00000000  0004 002c 00000001 00000000 00000000 00000000 03 000000"
         " 00000000 000a 0010 00000000 00000000 00000000 00000000"},
        {"an add ack with a result code among its tunnels",
         "0020 00 02 00000001 00000000 0000 0000 00000000  0005 0004 00000000  0009 0000"},
        {"a message shorter than its head", "0014 00 02 0000"},
    };
    uint32_t expected = DecodeErrors();
    for (const auto& c : cases) {
        FromAgent(c.hex);
        EXPECT_EQ(DecodeErrors(), ++expected) << c.what;
    }
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());
    EXPECT_EQ(tpOamAgent.smoothings, 0u) << "no notify was taken";
}

// An answer to an add that is not outstanding is refused and subscribes nothing; one from another VRF is not taken.
TEST_F(GtpoamiMessages, AnAnswerThatMatchesNothingOutstandingChangesNothing) {
    tem.Add(WithSession(P2pTunnel(1)));
    Settle();
    tpOamAgent.subscriptions.clear();
    FromAgent(
        "0030 00 02 00000001 00000000 0000 0000 00000000"
        "  0004 0018 00000001 00000000 00000000 00000000 03 000000 00000000");
    FromAgent(
        "0030 00 02 00000001 00000000 0000 0000 00000000"
        "  0004 0018 00000002 00000000 00000009 00000000 03 000000 00000000");
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());
    EXPECT_EQ(DecodeErrors(), 0u);
}

// Only GTPOAM's PID is heard.
TEST_F(GtpoamiMessages, AMessageFromAnotherSenderIsDropped) {
    const uint32_t drops = ctx.peers.bfdiDrops;
    bus.Post({bfdAgent.id, kTnqPid, Interface::Gtpoami, Hex("0014 00 05 00000001 00000000 0000 0000 00000000")});
    Settle();
    EXPECT_EQ(ctx.peers.bfdiDrops, drops + 1);
    EXPECT_THAT(tpOamAgent.gtpoamiAnswers, testing::IsEmpty());
}

// A restart during a batch of 1,200 tunnels drops what is queued of it and starts the batch channel again; the
// batch carries only tunnels with a session, and GTPOAM ends with each once.
TEST_F(GtpoamiMessages, ARestartDuringABatchLeavesGtpoamWithEverySessionOnce) {
    constexpr uint32_t kTunnels = 1200;
    for (uint32_t n = 1; n <= kTunnels; ++n) {
        tem.AskToAdd(WithSession(P2pTunnel(n), n % 7 == 0 ? kBfdSubscription : kBfdSession));
    }
    tem.AskToAdd(WithSession(P2pTunnel(kTunnels + 1), 0));
    Settle();
    const size_t registered = tpOamAgent.sessions.size();
    ASSERT_EQ(registered, kTunnels - kTunnels / 7);
    tpOamAgent.Restart();
    for (int step = 0; step < 3; ++step) bus.Step();
    tpOamAgent.Restart();
    Settle();
    EXPECT_EQ(tpOamAgent.sessions.size(), registered);
    EXPECT_GE(tpOamAgent.smoothings, 1u);
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
    EXPECT_EQ(ctx.peers.gtpoam.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
}

// The batch looks at a bounded number of tunnels a message, and the channel's slice counts them: the packs that
// pass over 9,000 tunnels without a session, and send nothing, do not all run in the slice of the first message.
TEST_F(GtpoamiMessages, ABatchThatPassesOverManyTunnelsEndsItsSlicesByWhatItLookedAt) {
    constexpr uint32_t kPassedOver = 9000;
    for (uint32_t n = 1; n <= kPassedOver + 20; ++n) {
        const bool session = n <= 10 || n > kPassedOver + 10;
        tem.AskToAdd(WithSession(P2pTunnel(n), session ? kBfdSession : kBfdSubscription));
        if (n % 1000 == 0) Settle();
    }
    Settle();
    ASSERT_EQ(tpOamAgent.sessions.size(), 20u);
    std::string events;
    bus.observers.push_back([&](const Envelope& message) {
        if (message.to == firstBoard.id && message.interface == Interface::Job) events += 'J';
        if (message.to == tpOamAgent.id && message.interface == Interface::Gtpoami &&
            message.data[3] == MSG_GTPOAMI_TYPE_BATCH_UPDATE) {
            events += 'B';
        }
    });
    tpOamAgent.Restart();
    Settle();
    bus.observers.clear();
    EXPECT_EQ(tpOamAgent.sessions.size(), 20u);
    const size_t first = events.find('B');
    const size_t second = events.find('B', first + 1);
    ASSERT_NE(second, std::string::npos) << events;
    EXPECT_EQ(events.find('B', second + 1), std::string::npos) << events;
    EXPECT_GE(std::count(events.begin() + first, events.begin() + second, 'J'), 1) << events;
}

}  // namespace
