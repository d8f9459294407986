// GFDI's messages, written out by hand: what TNQ sends the fault-detection agents, and what it does with what
// they send. Heads are the length, the flags (80: an answer), the type and the transaction number.
#include "liveness/gfd.h"
#include "liveness/gfdi_codec.h"
#include "tests/support/component_test.h"
#include "tests/support/router_test.h"

using namespace sim;

namespace {

constexpr auto kRegister =
    "002c 00 01 00000001  0001 0008 0002 0006 00000000  0001 0008 0003 0006 00000000  0001 0008 0004 0006 00000000";

// The BFD state of the primary slot of tunnel 5, FtId 7, held by cross-connect 0x30.
constexpr auto kSubscribeTeLsp =
    "003c 00 02 00000002  0008 0030  00000000 00000005 00000007 00000003 00000000 00000000 00000030 00 000000"
    "  00000000 0000 0000 00000000 00000000";

// The agent says that it went down (wire 1), its 9th change.
constexpr auto kNotifyDown =
    "003c 00 04 00007002  0008 0030  00000000 00000005 00000007 00000003 00000000 00000000 00000030 00 000000"
    "  00000001 0009 0000 00000000 00000000";
constexpr auto kNotifyDownEcho =
    "003c 80 04 00007002  0008 0030  00000000 00000005 00000007 00000003 00000000 00000000 00000030 00 000000"
    "  00000001 0009 0000 00000000 00000000";

// The TP-OAM state of tunnel 1, a plain TE tunnel of service type 0, with the link alarm of a request.
std::string SubscribeTpOam(uint8_t msgType, uint32_t number, uint32_t ftId) {
    char text[400];
    snprintf(text, sizeof(text),
             "0050 00 %02x %08x  0009 0044  00000000 00000001 %08x %08x 00000000 00000000 00 00 0000 00000000"
             "  00000000 0000 0000 00000000 00000000  000e 0010 00000000 02 00 0000 00000000 00000000",
             msgType, number, ftId, ftId ? 3u : 0u);
    return text;
}

class GfdiMessages : public WorkingComponentTest {
protected:
    TNQ_LOCAL_S& Ctx() { return ctx; }

    // TNQ registers at GTPOAM once all three of its channels are open.
    void JoinTpOamAgent() {
        Join(cfgi::kGtpoam, tpOamAgent);
        Settle();
    }

    static std::vector<std::string> Texts(const std::vector<Payload>& messages) {
        std::vector<std::string> texts;
        for (const Payload& message : messages) texts.push_back(HexText(message));
        return texts;
    }

    std::string NewestError() const {
        std::string newest;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) newest = error.text.c_str();
        }
        return newest;
    }

    TNQ_BFD_SESSION_REQ_S PrimaryOfTunnel5() const {
        return {.StId = 5, .FTID = 7, .ProtocolType = 3, .SendXCID = 0x30, .PrimaryFlag = 0};
    }
};

TEST_F(GfdiMessages, EachAgentIsRegisteredOnceAndItsNotifyAndInfoCompleteAreEchoed) {
    Join(cfgi::kGfd, bfdAgent);
    JoinTpOamAgent();
    Advance(60s);
    EXPECT_THAT(Texts(bfdAgent.gfdiReceived), testing::ElementsAre(HexText(kRegister)));
    EXPECT_THAT(Texts(tpOamAgent.gfdiReceived), testing::ElementsAre(HexText(kRegister)));

    EXPECT_FALSE(Ctx().peers.GfdCollectComplete);
    bfdAgent.SendInfoComplete();
    Settle();
    EXPECT_THAT(Texts(bfdAgent.infoCompleteEchoes), testing::ElementsAre(HexText("0008 80 06 00007001")));
    EXPECT_TRUE(Ctx().peers.GfdCollectComplete);
    EXPECT_EQ(Ctx().peers.gfdInfoCompletes, 1u);

    const auto notify = Hex(kNotifyDown);
    bfdAgent.Notify(Payload(notify.begin() + 8, notify.end()));
    Settle();
    Advance(30s);
    EXPECT_THAT(Texts(bfdAgent.notifyEchoes), testing::ElementsAre(HexText(kNotifyDownEcho)));
}

// A ring TLV short of room is reported under the message it was to go in.
TEST_F(GfdiMessages, ARingUnsubscriptionShortOfRoomIsReportedAsOne) {
    std::array<uint8_t, 16> room{};
    TlvWriter out({room.data(), room.size()});
    const GfdiRingEntry entry{{GfdiKind::Ring}, 1, 2};
    const TNQ_PACK_MSG_PARA_S pack{gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE, gfdi::TLV_GFDI_LINKTYPE_RING_S, 16, false, 0};
    EXPECT_EQ(TNQ_PackGfdiTlvRingSubs(pack, entry, out, Ctx()), TNQ_ERR_NO_ROOM);
    EXPECT_EQ(out.Length(), 0u);
    EXPECT_EQ(NewestError(),
              "<INTF:779, MSG:MSG_GFDI_TYPE_UNSUBSCRIBE>The buffer is not enough to pack subs Ring "
              "tlv[usTlvLen = 0x20], [usBufferLen = 0x10]");
}

// A length error names no message type, as the agent's own type may be what is wrong.
TEST_F(GfdiMessages, LengthErrorsNameNoMessageType) {
    Join(cfgi::kGfd, bfdAgent);
    Settle();
    const std::pair<const char*, const char*> cases[] = {
        {"000c 80 02 00000002  0008 0030", "check msg length failed when decode gfd subs ack msg"},
        {"000a 80 03 00000002  0008", "Check message length error! "},
        {"0010 80 04 00000002", "Check gfd message length failed!"},
    };
    for (const auto& [message, text] : cases) {
        SCOPED_TRACE(text);
        bfdAgent.Send(Hex(message));
        Settle();
        EXPECT_EQ(NewestError(), std::string("<INTF:779, MSG:->") + text);
    }
    Master().TakeFaults();
}

// The length in the head is what an echo would send back, so one that does not match the bytes is refused.
TEST_F(GfdiMessages, AMessageWhoseLengthIsNotWhatArrivedIsNeitherHandledNorEchoed) {
    Join(cfgi::kGfd, bfdAgent);
    Settle();
    const uint32_t errors = Ctx().peers.gfd.counters.decodeErrors;
    const std::vector<uint8_t> whole = Hex(kNotifyDown);
    for (const auto& bytes : {Hex("003d 00 04 00007001"), Hex("0004 00 04 00007001"),
                              std::vector<uint8_t>(whole.begin(), whole.begin() + 6)}) {
        bfdAgent.Send(bytes);
    }
    auto longer = whole;
    longer[1] = 0x3d;
    bfdAgent.Send(longer);
    Settle();
    EXPECT_THAT(bfdAgent.notifyEchoes, testing::IsEmpty());
    EXPECT_EQ(Ctx().peers.gfd.counters.decodeErrors, errors + 4);

    // A message longer than its head says is taken as long as the head says.
    auto trailing = whole;
    trailing.push_back(0xEE);
    bfdAgent.Send(trailing);
    Settle();
    EXPECT_THAT(Texts(bfdAgent.notifyEchoes), testing::ElementsAre(HexText(kNotifyDownEcho)));
}

TEST_F(GfdiMessages, ASubscriptionIsPackedFromItsKeyAndTheAgentHoldsIt) {
    Join(cfgi::kGfd, bfdAgent);
    Settle();
    TNQ_SendGfdiSubsMsg(PrimaryOfTunnel5(), TNQ_GFD_SUBSCRIBE_TE_LSP, Ctx());
    Settle();
    ASSERT_EQ(bfdAgent.gfdiReceived.size(), 3u);
    EXPECT_EQ(HexText(bfdAgent.gfdiReceived[1]), HexText(kSubscribeTeLsp));
    EXPECT_EQ(bfdAgent.gfdiReceived[2][3], gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE)
        << "tunnel 5 is not here, so the answer brings the unsubscription";
    EXPECT_THAT(bfdAgent.subscriptions, testing::IsEmpty());
}

// One slot of a tunnel is one subscription, whatever LSP holds it; an unsubscription overtakes a subscription
// still queued. Subscriptions of different kinds share a message, but one of CRC errors goes alone.
TEST_F(GfdiMessages, QueuedSubscriptionsMergeByObjectAndShareMessages) {
    Join(cfgi::kGfd, bfdAgent);
    Settle();
    bus.Hold(bfdAgent);
    auto request = PrimaryOfTunnel5();
    TNQ_SendGfdiSubsMsg(request, TNQ_GFD_SUBSCRIBE_TE_LSP, Ctx());
    request.SendXCID = 0x31;
    TNQ_SendGfdiSubsMsg(request, TNQ_GFD_SUBSCRIBE_TE_LSP, Ctx());
    TNQ_SendGfdiForTnlSubsMsg(8, TNQ_GFD_SUBSCRIBE_TUNNEL, Ctx());
    TNQ_SendGfdiForTnlSubsMsg(9, TNQ_GFD_SUBSCRIBE_TUNNEL, Ctx());
    TNQ_SendGfdiForTnlSubsMsg(9, TNQ_GFD_UNSUBSCRIBE_TUNNEL, Ctx());
    Ctx().peers.GfdCollectComplete = true;
    TNQ_SendGfdiCrcBfdSubsMsg(100, 21, TNQ_GFD_SUBSCRIBE_CRC, Ctx());
    bus.Resume(bfdAgent);
    Settle();

    std::vector<std::vector<uint16_t>> messages;
    for (size_t i = 1; i < bfdAgent.gfdiReceived.size(); ++i) {
        std::vector<uint16_t> types;
        TlvReader tlvs(bfdAgent.gfdiReceived[i], sizeof(gfdi::GFDI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) types.push_back(tlv->type);
        messages.push_back(types);
    }
    using testing::ElementsAre;
    // The last holds the unsubscriptions that the answers of the slot and of tunnel 8 bring, for neither tunnel 5 nor
    // tunnel 8 is here.
    EXPECT_THAT(messages,
                testing::UnorderedElementsAre(ElementsAre(8, 9), ElementsAre(9), ElementsAre(15), ElementsAre(8, 9)));
    EXPECT_EQ(bfdAgent.subscriptions.size(), 1u) << "the CRC";
    const auto merged = std::ranges::find(messages, std::vector<uint16_t>{8, 9});
    ASSERT_NE(merged, messages.end());
    const Payload& message = bfdAgent.gfdiReceived[1 + (merged - messages.begin())];
    EXPECT_EQ(TlvReader(message, sizeof(gfdi::GFDI_MSG_HEADER_S)).Next()->As<gfdi::TeLspValue>().XcIndex, 0x31u);
}

TEST_F(GfdiMessages, ACrcSubscriptionWaitsForTheAgentsInfoComplete) {
    Join(cfgi::kGfd, bfdAgent);
    Settle();
    EXPECT_EQ(TNQ_SendGfdiCrcBfdSubsMsg(100, 21, TNQ_GFD_SUBSCRIBE_CRC, Ctx()), TNQ_OK);
    Settle();
    EXPECT_THAT(bfdAgent.subscriptions, testing::IsEmpty());
    bfdAgent.SendInfoComplete();
    Settle();
    TNQ_SendGfdiCrcBfdSubsMsg(100, 21, TNQ_GFD_SUBSCRIBE_CRC, Ctx());
    Settle();
    EXPECT_EQ(HexText(bfdAgent.gfdiReceived.back()),
              HexText("0018 00 02 00000002  000f 000c 00000000 00000015 00000064"));
}

// GTPOAM knows a tunnel's TP OAM by its name index. Once the tunnel has gone the unsubscription still reaches
// it, written from the entry; a subscription has nothing to be written from, and is dropped.
TEST_F(GfdiMessages, ATpOamUnsubscriptionReachesTheAgentAfterItsTunnelHasGone) {
    JoinTpOamAgent();
    const Tunnel tunnel = tem.Add(P2pTunnel(1));
    TNQ_SendGfdiTnlSubsMsg(tunnel.stId, TNQ_GFD_SUBSCRIBE_TUNNEL, Ctx());
    Settle();
    ASSERT_EQ(tpOamAgent.gfdiReceived.size(), 2u);
    EXPECT_EQ(HexText(tpOamAgent.gfdiReceived[1]), HexText(SubscribeTpOam(2, 2, tunnel.ftId)));
    EXPECT_EQ(tpOamAgent.subscriptions.size(), 1u);

    tem.Delete(tunnel);
    Settle();
    TNQ_SendGfdiTnlSubsMsg(tunnel.stId, TNQ_GFD_UNSUBSCRIBE_TUNNEL, Ctx());
    Settle();
    ASSERT_EQ(tpOamAgent.gfdiReceived.size(), 3u);
    EXPECT_EQ(HexText(tpOamAgent.gfdiReceived[2]), HexText(SubscribeTpOam(3, 3, 0)));
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());

    TNQ_SendGfdiTnlSubsMsg(tunnel.stId, TNQ_GFD_SUBSCRIBE_TUNNEL, Ctx());
    Settle();
    EXPECT_EQ(tpOamAgent.gfdiReceived.size(), 3u);
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());
    Master().TakeFaults();
}

TEST_F(GfdiMessages, RingAndEgressSubscriptionsNeedTheAgentAvailable) {
    const TNQ_LSP_KEY_S key = MakeLspKey(LspKeyType::P2p, 3, 4, {.egress = 1, .extTunnelId = 0x0a000001, .sender = 2});
    EXPECT_EQ(TNQ_SendGfdiRingSubsMsg(1, 1, TNQ_GFD_SUBSCRIBE_RING, Ctx()), TNQ_ERR);
    EXPECT_EQ(TNQ_SendGfdiEgressOamSubsMsg(key, TNQ_GFD_SUBSCRIBE_EGRESS_OAM, Ctx()), TNQ_ERR);
    JoinTpOamAgent();
    EXPECT_EQ(TNQ_SendGfdiRingSubsMsg(1, 2, TNQ_GFD_SUBSCRIBE_RING, Ctx()), TNQ_OK);
    Settle();
    EXPECT_EQ(TNQ_SendGfdiEgressOamSubsMsg(key, TNQ_GFD_SUBSCRIBE_EGRESS_OAM, Ctx()), TNQ_OK);
    Settle();
    ASSERT_EQ(tpOamAgent.gfdiReceived.size(), 3u);
    EXPECT_EQ(
        HexText(tpOamAgent.gfdiReceived[1]),
        HexText("0028 00 02 00000002  0011 001c 00000000 00000001 01 000000 00000000 00000000 00000000 00000000"));
    EXPECT_EQ(HexText(tpOamAgent.gfdiReceived[2]),
              HexText("0028 00 02 00000003  0015 001c 00000000 0a000001 00000003 00000000 00000000 00000000 00000000"));
}

}  // namespace

namespace {

// Cut short at any length, a notify is refused before anything reads it, and is not echoed.
TEST_F(GfdiMessages, ANotifyCutShortIsNeitherReadNorEchoed) {
    Join(cfgi::kGfd, bfdAgent);
    Settle();
    const uint32_t errors = ctx.peers.gfd.counters.decodeErrors;
    const auto cuts = Truncations(Hex(kNotifyDown));
    for (const auto& cut : cuts) bfdAgent.Send(cut);
    Settle();
    EXPECT_THAT(bfdAgent.notifyEchoes, testing::IsEmpty());
    EXPECT_EQ(ctx.peers.gfd.counters.decodeErrors, errors + cuts.size());
    bfdAgent.Send(Hex(kNotifyDown));
    Settle();
    EXPECT_EQ(bfdAgent.notifyEchoes.size(), 1u);
}

}  // namespace
