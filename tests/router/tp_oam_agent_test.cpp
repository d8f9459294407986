// GTPOAM from outside: TEM's OAM settings of a tunnel become the subscription of its TP-OAM state, keyed by the
// tunnel's name index, and follow that index and the tunnel's end.
#include "liveness/gfd.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

class TpOamAgentTest : public WorkingComponentTest {
protected:
    // TNQ registers at GTPOAM once its three channels are open.
    TpOamAgentTest() {
        Join(cfgi::kGtpoam, tpOamAgent);
        Settle();
    }

    static Tunnel WithOam(Tunnel tunnel) {
        tunnel.oam = OamSettings{.reqMode = kBfdSubscription, .serviceType = 0};
        return tunnel;
    }

    std::vector<std::string> Requests() const {
        std::vector<std::string> texts;
        for (const Payload& message : tpOamAgent.gfdiReceived) {
            if (message[3] != gfdi::MSG_GFDI_TYPE_REGISTER) texts.push_back(HexText(message));
        }
        return texts;
    }
};

// The request carries the name index, the FtId, a plain TE tunnel's protocol 3 and a link alarm of detect type 2.
// An answer that comes once the tunnel has gone brings the cancellation, made from the name index alone.
TEST_F(TpOamAgentTest, ATunnelsOamIsSubscribedByItsNameIndexAndAnAnswerOnceItHasGoneCancelsIt) {
    const Link answers{.from = tpOamAgent.id};
    bus.Hold(answers);
    const Tunnel tunnel = tem.Add(WithOam(P2pTunnel(1)));
    Settle();
    const auto request = [&](uint8_t msgType, uint32_t number, uint32_t ftId) {
        char text[400];
        snprintf(text, sizeof(text),
                 "0050 00 %02x %08x  0009 0044  00000000 00000001 %08x %08x 00000000 00000000 00 00 0000"
                 " 00000000  00000000 0000 0000 00000000 00000000  000e 0010 00000000 02 00 0000 00000000 00000000",
                 msgType, number, ftId, ftId == 0 ? 0u : 3u);
        return HexText(Hex(text));
    };
    ASSERT_THAT(Requests(), testing::ElementsAre(request(gfdi::MSG_GFDI_TYPE_SUBSCRIBE, 2, tunnel.ftId)));
    const auto key = FaultAgent::TunnelSubscription(1);
    EXPECT_THAT(tpOamAgent.subscriptions, testing::ElementsAre(testing::Key(key)));

    tem.Delete(tunnel);
    Settle();
    bus.Resume(answers);
    Settle();
    EXPECT_EQ(Requests().back(), request(gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE, 3, 0));
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());
}

// GTPOAM knows a subscription by the name index alone, so what it says of a tunnel that has gone, once another
// tunnel has taken the index, is said of the newer tunnel's subscription, and matches the newer one's request.
// That subscription stays, and the newer tunnel still learns its state, which TEM is told.
TEST_F(TpOamAgentTest, AnAnswerForAGoneTunnelLeavesTheSubscriptionOfTheTunnelThatTookItsNameIndex) {
    const Link answers{.from = tpOamAgent.id};
    bus.Hold(answers);
    const Tunnel gone = tem.Add(WithOam(P2pTunnel(1)));
    tem.Delete(gone);
    Settle();
    Tunnel successor = WithOam(P2pTunnel(2));
    successor.stId = gone.stId;
    successor = tem.Add(successor);
    const size_t noticesBefore = tem.notifications.size();
    bus.Resume(answers);
    Settle();
    EXPECT_THAT(tpOamAgent.subscriptions,
                testing::ElementsAre(testing::Key(FaultAgent::TunnelSubscription(gone.stId))));

    std::vector<uint8_t> statesAtTem;
    for (size_t i = noticesBefore; i < tem.notifications.size(); ++i) {
        if (tem.notifications[i].type != TLV_TNQI_NOTIFY_TUNNEL) continue;
        TlvReader inner(tem.notifications[i].value);
        while (auto tlv = inner.Next()) {
            if (tlv->type == TLV_TNQI_NOTIFY_OAM_INFO) statesAtTem.push_back(tlv->As<tnqi::OamInfo>().state);
        }
    }
    EXPECT_THAT(statesAtTem, testing::ElementsAre(Raw(FaultState::Up)));
}

// The subscription under the old name index goes, and one under the new comes.
TEST_F(TpOamAgentTest, AfterItsNameIndexChangesOnlyTheNewSubscriptionIsHeld) {
    Tunnel tunnel = tem.Add(WithOam(P2pTunnel(1)));
    tunnel.stId = 9;
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(tpOamAgent.subscriptions, testing::ElementsAre(testing::Key(FaultAgent::TunnelSubscription(9))));
    tunnel.oam.reset();
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty()) << "the OAM is cleared";
}

// A tunnel that asks for the state of its BFD for tunnel takes GTPOAM's reports for that state, but GTPOAM's answer
// is still the answer to the TP-OAM subscription that went to it: the subscription is sent once, and TEM learns the
// TP-OAM state that the answer carries.
TEST_F(TpOamAgentTest, GtpoamsAnswerEndsTheSubscriptionOfATunnelThatAsksForItsBfdState) {
    Tunnel tunnel = WithOam(P2pTunnel(1));
    tunnel.bfdForTunnel = kBfdSubscription;
    const size_t noticesBefore = tem.notifications.size();
    tunnel = tem.Add(tunnel);
    Settle();
    Advance(3min);
    Settle();
    size_t subscriptions = 0;
    for (const Payload& message : tpOamAgent.gfdiReceived) subscriptions += message[3] == gfdi::MSG_GFDI_TYPE_SUBSCRIBE;
    EXPECT_EQ(subscriptions, 1u);

    std::vector<uint8_t> statesAtTem;
    for (size_t i = noticesBefore; i < tem.notifications.size(); ++i) {
        if (tem.notifications[i].type != TLV_TNQI_NOTIFY_TUNNEL) continue;
        TlvReader inner(tem.notifications[i].value);
        while (auto tlv = inner.Next()) {
            if (tlv->type == TLV_TNQI_NOTIFY_OAM_INFO) statesAtTem.push_back(tlv->As<tnqi::OamInfo>().state);
        }
    }
    EXPECT_THAT(statesAtTem, testing::ElementsAre(Raw(FaultState::Up)));
}

// TEM names an LSP that ends here for egress OAM; GTPOAM watches its trail trace by the ingress and tunnel id.
TEST_F(TpOamAgentTest, AnEgressOamObjectIsSubscribedByItsTrailTraceUntilTemDeletesIt) {
    const EgressOam egress{.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x0a000001),
                           .oam = {.reqMode = kBfdSubscription}};
    tem.Update(egress);
    Settle();
    const auto request = [](uint8_t msgType, uint32_t number) {
        char text[200];
        snprintf(text, sizeof(text),
                 "0028 00 %02x %08x  0015 001c  00000000 0a000001 00000007 00000000 00000000"
                 " 00000000 00000000",
                 msgType, number);
        return HexText(Hex(text));
    };
    ASSERT_THAT(Requests(), testing::ElementsAre(request(gfdi::MSG_GFDI_TYPE_SUBSCRIBE, 2)));
    EXPECT_EQ(tpOamAgent.subscriptions.size(), 1u);

    tem.Delete(egress);
    Settle();
    EXPECT_EQ(Requests().back(), request(gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE, 3));
    EXPECT_THAT(tpOamAgent.subscriptions, testing::IsEmpty());
}

}  // namespace
