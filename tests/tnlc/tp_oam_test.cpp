// TP OAM as TEM asks for it, seen at the TP OAM agent: the subscription of a tunnel's OAM state by its name
// index, and the egress-OAM objects of LSPs that end here.
#include "liveness/gfd.h"
#include "tests/support/component_test.h"
#include "tnlc/oam.h"

using namespace sim;

namespace {

using testing::IsEmpty;

// Sends tunnels and egress-OAM objects through the simulated TEM and reads the simulated TP OAM
// agent's subscription table to see what was asked of it. The constructor joins the agent and
// sends it the GFDI registration before a test begins. A change made through TEM needs a Settle
// before the table or the message log is read. The last test calls the egress message handler
// directly with a truncated record and reads the smoothing counters instead.
class TpOam : public WorkingComponentTest {
protected:
    TpOam() {
        Join(cfgi::kGtpoam, tpOamAgent);
        Settle();
        TNQ_SendGfdiRegisterMsg(ctx.peers.gtpoam.gfdi, ctx);
        Settle();
    }

    static Tunnel WithOam(Tunnel tunnel, uint8_t reqMode, uint8_t serviceType = 1) {
        tunnel.oam = OamSettings{.reqMode = reqMode, .serviceType = serviceType};
        return tunnel;
    }

    // The name indexes of the tunnels whose TP-OAM state the agent holds.
    std::vector<uint32_t> SubscribedStIds() const {
        std::vector<uint32_t> stIds;
        for (const auto& [key, tlv] : tpOamAgent.subscriptions) {
            // The table is keyed by a pair whose first part is the TLV type, and tunnels and
            // egress LSPs share it, so other types are filtered out.
            if (key.first == gfdi::TLV_GFDI_TYPE_TUNNEL) stIds.push_back(Load<gfdi::TunnelValue>(tlv).TunnelNameIndex);
        }
        return stIds;
    }

    size_t EgressSubscriptions() const {
        // The projection takes the TLV type out of each map key: the entry's first is the key, and
        // the key's first is the type.
        return std::ranges::count(tpOamAgent.subscriptions, gfdi::TLV_GFDI_TYPE_TELSP_EGRESS,
                                  [](const auto& entry) { return entry.first.first; });
    }
};

TEST_F(TpOam, ATunnelsSubscriptionFollowsItsRequestMode) {
    Tunnel tunnel = tem.Add(WithOam(P2pTunnel(1), TNQ_OAM_REQ_SUBSCRIBE));
    Settle();
    EXPECT_THAT(SubscribedStIds(), testing::ElementsAre(tunnel.stId));

    // The subscription carries the service type, so a change of that alone subscribes again.
    const size_t sent = tpOamAgent.gfdiReceived.size();
    tunnel.oam->serviceType = 0;
    tem.Update(tunnel);
    Settle();
    // Exactly one message more means the new subscription replaces the old one without a separate
    // unsubscribe.
    EXPECT_EQ(tpOamAgent.gfdiReceived.size(), sent + 1);
    EXPECT_THAT(SubscribedStIds(), testing::ElementsAre(tunnel.stId));
    // Reads the first entry of the table, which works because this tunnel's subscription is the
    // one expected there.
    EXPECT_EQ(Load<gfdi::TunnelValue>(tpOamAgent.subscriptions.begin()->second).OamServiceType, 0);

    tunnel.oam->reqMode = 0;
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(SubscribedStIds(), IsEmpty());

    // GTPOAM's answer of the session subscribes the state whatever the mode says.
    tunnel.oam->reqMode = TNQ_OAM_REQ_SESSION;
    tem.Update(tunnel);
    Settle();
    EXPECT_THAT(SubscribedStIds(), testing::ElementsAre(tunnel.stId));

    tunnel.oam->reqMode = TNQ_OAM_REQ_SESSION | TNQ_OAM_REQ_SUBSCRIBE;
    tem.Update(tunnel);
    Settle();
    // The match is on the exact list, so asking for both the session and the subscription must
    // still leave one entry.
    EXPECT_THAT(SubscribedStIds(), testing::ElementsAre(tunnel.stId));
}

TEST_F(TpOam, AfterAChangeOfNameIndexTheAgentHoldsOnlyTheNewSubscription) {
    Tunnel tunnel = tem.Add(WithOam(P2pTunnel(1), TNQ_OAM_REQ_SUBSCRIBE));
    Settle();
    tunnel.stId = 77;
    tem.Update(tunnel);
    Settle();
    // An entry left under the old name index would make the list longer and fail the match.
    EXPECT_THAT(SubscribedStIds(), testing::ElementsAre(77u));
}

TEST_F(TpOam, AnEgressObjectIsSubscribedAsItsModeSaysAndUnsubscribedWhenDeleted) {
    const EgressOam egress{.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x02020202),
                           .oam = {.reqMode = TNQ_OAM_REQ_SUBSCRIBE}};
    tem.Update(egress);
    Settle();
    // The stored key keeps 7 and 0x02020202 from the session but has 0 in place of the local
    // address.
    const TNQ_LSP_KEY_S key = MakeLspKey(LspKeyType::P2p, 7, 0, {0, 0x02020202, 0, 0});
    ASSERT_NE(ctx.lsps.egressOam.Find(key), nullptr) << "stored without its egress";
    EXPECT_EQ(EgressSubscriptions(), 1u);

    const size_t sent = tpOamAgent.gfdiReceived.size();
    tem.Update(egress);
    Settle();
    EXPECT_EQ(tpOamAgent.gfdiReceived.size(), sent) << "the same again sends nothing";

    tem.Delete(egress);
    Settle();
    EXPECT_EQ(ctx.lsps.egressOam.Find(key), nullptr);
    EXPECT_EQ(EgressSubscriptions(), 0u);

    // The object is already gone, so the second delete must be counted as one of an absent object.
    const uint32_t absent = ctx.tnlc.deletesOfAbsent;
    tem.Delete(egress);
    Settle();
    EXPECT_EQ(ctx.tnlc.deletesOfAbsent, absent + 1);
}

TEST_F(TpOam, AModeWithoutASubscriptionBitLeavesTheAgentAlone) {
    const EgressOam egress{.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x02020202),
                           .oam = {.reqMode = TNQ_OAM_REQ_SESSION}};
    tem.Update(egress);
    Settle();
    EXPECT_EQ(EgressSubscriptions(), 0u);
    // The object is stored all the same; only the subscription is left out.
    EXPECT_EQ(ctx.lsps.egressOam.Size(), 1u);
}

TEST_F(TpOam, ASmoothedEgressRecordIsCountedEvenWhenItCannotBeRead) {
    TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(ctx.peers.tem);
    ASSERT_NE(record, nullptr);
    const uint32_t verified = record->egressOam.verified;
    // A sub-TLV that claims more than the record holds.
    const std::vector<uint8_t> cut = {0x00, 0x01, 0x00, 0x10, 0x00};
    // The bytes 0x00 0x10 claim a length of 16 while a single byte follows, so reading fails with
    // a length error. The second argument says whether the record belongs to a smoothing.
    EXPECT_EQ(TNQ_ProcEgressOamMsg(Tlv{TLV_TNQI_EGRESS_OAM, cut}, true, ctx), TNQ_ERR_MSG_LENGTH);
    // The record is counted as verified although reading it failed, while the count of added ones
    // stays at 0.
    EXPECT_EQ(record->egressOam.verified, verified + 1);
    EXPECT_EQ(record->egressOam.added, 0u);
    EXPECT_EQ(ctx.lsps.egressOam.Size(), 0u);

    EXPECT_EQ(TNQ_ProcEgressOamMsg(Tlv{TLV_TNQI_EGRESS_OAM, cut}, false, ctx), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(record->egressOam.verified, verified + 1) << "outside a smoothing nothing is counted";
}

}  // namespace
