// GTPOAM across switchovers and its own restarts: the new master alone speaks to it, and GTPOAM ends with every
// tunnel session and egress OAM that TEM asked for, once.
#include <cstring>
#include <functional>

#include "sim/agreement/agreement.h"
#include "tests/support/component_test.h"
#include "tests/support/router_test.h"

using namespace sim;
using namespace gtpoami;

namespace {

class GtpoamOverHa : public WorkingRouterTest {
protected:
    GtpoamOverHa() {
        StartStandby();
        StartFaultAgent(tpOamAgent);
        bus.observers.push_back([this](const Envelope& message) {
            if (message.to == tpOamAgent.id && message.from == Standby().id) ++fromStandby;
        });
    }

    static Tunnel WithSession(Tunnel tunnel) {
        tunnel.oam = OamSettings{.reqMode = kBfdSession, .serviceType = 0};
        return tunnel;
    }

    // Tunnels 1 to `count` with sessions, every seventh of a further `count` / 6 with a subscription alone, and
    // `egressOams` egress OAMs over the first tunnels. What GTPOAM is to hold of them.
    std::set<TpOamAgent::SessionKey> Register(uint32_t count, uint32_t egressOams) {
        std::set<TpOamAgent::SessionKey> wanted;
        const uint32_t all = count + count / 6;
        for (uint32_t n = 1, registered = 0; n <= all; ++n) {
            Tunnel tunnel = WithSession(P2pTunnel(n));
            if (n % 7 == 0 || registered == count) {
                tunnel.oam->reqMode = kBfdSubscription;
            } else {
                ++registered;
                wanted.insert(TpOamAgent::TunnelSession(n));
            }
            tem.AskToAdd(tunnel);
            if (n % 500 == 0) Settle();
        }
        for (uint32_t n = 1; n <= egressOams; ++n) {
            const EgressOam egress{
                .session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, static_cast<uint16_t>(n), 0x0b000000 + n),
                .oam = {.reqMode = kBfdSession, .backwardStId = n}};
            tem.Update(egress);
            TNQ_LSP_KEY_S key{};
            key.type = LspKeyType::P2p;
            key.tunnelId = static_cast<uint16_t>(n);
            key.ipv4.extTunnelId = 0x0b000000 + n;
            wanted.insert(TpOamAgent::EgressOamSession(key));
        }
        Settle();
        return wanted;
    }

    std::set<TpOamAgent::SessionKey> Held() const {
        std::set<TpOamAgent::SessionKey> keys;
        for (const auto& [key, tlv] : tpOamAgent.sessions) keys.insert(key);
        return keys;
    }

    size_t fromStandby = 0;
};

// What TNQ sent GTPOAM of a batch: each message's sequence number and its tunnel and egress-OAM TLVs.
struct BatchMessage {
    uint32_t seqNum;
    std::vector<uint32_t> stIds;
    size_t egressOams = 0;
};

BatchMessage BatchMessageOf(const Payload& message) {
    BatchMessage batch{Load<GTPOAMI_MSG_HEADER_S>(message).uiSeqNum};
    TlvReader tlvs(message, sizeof(GTPOAMI_MSG_HEADER_S));
    while (auto tlv = tlvs.Next()) {
        if (tlv->type == TLV_GTPOAMI_TYPE_TUNNEL || tlv->type == TLV_GTPOAMI_TYPE_OAM_TUNNEL) {
            batch.stIds.push_back(tlv->As<TunnelBody>().TunnelNameIndex);
        } else {
            ++batch.egressOams;
        }
    }
    return batch;
}

// The delete that the old master was still waiting to have answered must not come again from the standby, where
// it would take away the session that the new master registers for the tunnel TEM adds anew.
TEST_F(GtpoamOverHa, ADemotedMasterSendsNothingMoreToGtpoam) {
    const Tunnel tunnel = tem.Add(WithSession(P2pTunnel(1)));
    ASSERT_THAT(tpOamAgent.sessions, testing::ElementsAre(testing::Key(TpOamAgent::TunnelSession(tunnel.stId))));
    tpOamAgent.holdsAnswers = true;
    tem.Delete(tunnel);
    Settle();
    Switchover();
    tpOamAgent.holdsAnswers = false;
    fromStandby = 0;
    tem.Add(WithSession(P2pTunnel(1)));
    Advance(2min);
    EXPECT_EQ(fromStandby, 0u);
    EXPECT_THAT(tpOamAgent.sessions, testing::ElementsAre(testing::Key(TpOamAgent::TunnelSession(tunnel.stId))));
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

// GTPOAM restarts again while a batch runs: it has had the first messages of the batch, and TNQ holds the rest,
// for its sends to GTPOAM fail meanwhile. TNQ drops what it still had of that batch and numbers the new batch from
// the start of its sequence. The new batch names every tunnel that asks for a session once, the egress OAMs after
// the last of them, and none of the tunnels that ask for no session, though they lie between the others. GTPOAM
// ends with every session once.
TEST_F(GtpoamOverHa, ARestartDuringABatchDropsTheRestOfItAndBeginsAgain) {
    const std::set<TpOamAgent::SessionKey> wanted = Register(1200, 10);
    ASSERT_EQ(Held(), wanted);
    const auto& received = tpOamAgent.gtpoamiReceived;
    const auto typeAt = [&](size_t i) { return received[i][offsetof(GTPOAMI_MSG_HEADER_S, ucMsgType)]; };

    const size_t first = received.size();
    bus.CongestAfter(tpOamAgent, 5);
    tpOamAgent.Restart();
    Advance(30s);
    ASSERT_TRUE(tpOamAgent.IsSmoothing()) << "the batch is under way";
    const size_t again = received.size();
    tpOamAgent.Restart();
    Advance(30s);
    bus.Decongest(tpOamAgent);
    Settle();

    size_t begin = received.size();
    while (begin > again && typeAt(begin - 1) != MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN) --begin;
    ASSERT_GT(begin, again) << "a new batch began";
    std::vector<BatchMessage> dropped, batch;
    size_t ends = 0;
    for (size_t i = first; i < received.size(); ++i) {
        if (typeAt(i) == MSG_GTPOAMI_TYPE_BATCH_UPDATE) {
            (i < begin ? dropped : batch).push_back(BatchMessageOf(received[i]));
        } else if (typeAt(i) == MSG_GTPOAMI_TYPE_BATCH_UPDATE_END) {
            EXPECT_GT(i, begin) << "only the new batch ends";
            ++ends;
        }
    }
    ASSERT_FALSE(dropped.empty());
    ASSERT_FALSE(batch.empty());
    EXPECT_LT(dropped.size(), batch.size()) << "the rest of the first batch was dropped";
    EXPECT_EQ(ends, 1u);
    for (size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(batch[i].seqNum, dropped[0].seqNum + i) << "numbered anew";
    std::vector<uint32_t> named;
    for (const BatchMessage& message : batch) named.insert(named.end(), message.stIds.begin(), message.stIds.end());
    std::vector<uint32_t> registered;
    for (uint32_t stId = 1; registered.size() < 1200; ++stId) {
        if (stId % 7 != 0) registered.push_back(stId);
    }
    EXPECT_EQ(named, registered) << "each tunnel with a session once, in order of name index";
    for (size_t i = 0; i + 1 < batch.size(); ++i) EXPECT_EQ(batch[i].egressOams, 0u) << i;
    EXPECT_EQ(batch.back().egressOams, 10u);

    EXPECT_EQ(Held(), wanted);
    EXPECT_EQ(tpOamAgent.smoothings, 1u) << "the first batch never ended";
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
    EXPECT_FALSE(tpOamAgent.IsSmoothing());
}

// The far end that a tunnel session's trail trace names, as GTPOAM holds it; empty without a session.
Payload FarEndAtGtpoam(const TpOamAgent& agent, uint32_t stId) {
    const auto held = agent.sessions.find(TpOamAgent::TunnelSession(stId));
    if (held == agent.sessions.end()) return {};
    TlvReader tlvs(held->second, sizeof(TunnelBody));
    while (auto tlv = tlvs.Next()) {
        if (tlv->type == TLV_GTPOAMI_TYPE_TUNNEL_TTSI) return PayloadOf(tlv->As<Ttsi>().RemoteTtsiLsrId);
        if (tlv->type == TLV_GTPOAMI_TYPE_TUNNEL_TTSI_V6) return PayloadOf(tlv->As<TtsiV6>().RemoteTtsiLsrId);
    }
    return {};
}

// An SR-TE tunnel's far end is the ingress of its reverse tunnel. TEM may name the reverse tunnel in the add that
// asks for the tunnel's session, and GTPOAM is then to have the far end from the first, also from a new master
// that has only the backup, not only once an update or a smoothing happens to send the session again.
TEST_F(GtpoamOverHa, AnSrTeTunnelsSessionNamesTheFarEndThatItsAddGave) {
    constexpr Ipv4Addr kFarEnd = 0x0b000009;
    const Ipv6Addr farEnd6{0x20, 0x01, 9};
    Tunnel v4 = WithSession(P2pTunnel(1));
    v4.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
    v4.moreTlvs = Compose([&](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_REVERSE_LSP_INFO, tnqi::ReverseLspHead{kLocalLsrId, 0, 7, kFarEnd, 0, 0});
    });
    Tunnel v6 = WithSession(P2pTunnel(2));
    v6.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 2, {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
    v6.type = TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRTE;
    v6.moreTlvs = Compose([&](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_IPV6_REVERSE_LSP_INFO,
                   tnqi::Ipv6ReverseLspHead{{farEnd6, Ipv6Addr{0x20, 0x01, 1}}, 7, 0, 0, 0});
    });
    const std::pair<Tunnel, Payload> cases[] = {{v4, PayloadOf(be32{kFarEnd})}, {v6, PayloadOf(farEnd6)}};

    for (const auto& [tunnel, far] : cases) tem.Add(tunnel);
    Settle();
    for (const auto& [tunnel, far] : cases) EXPECT_EQ(FarEndAtGtpoam(tpOamAgent, tunnel.stId), far) << tunnel.stId;

    Switchover();
    Advance(2min);
    for (const auto& [tunnel, far] : cases) {
        EXPECT_EQ(FarEndAtGtpoam(tpOamAgent, tunnel.stId), far) << "from the new master " << tunnel.stId;
    }
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

// A tunnel's session is TLV 6 when the tunnel has an OAM service type, whatever it is, and TLV 4 when it has none. The
// new master's batch names each session as the add did, so that GTPOAM does not see it change its kind.
TEST_F(GtpoamOverHa, ATunnelsSessionKeepsItsKindAcrossASwitchover) {
    const std::pair<uint8_t, uint16_t> cases[] = {
        {0, TLV_GTPOAMI_TYPE_TUNNEL}, {1, TLV_GTPOAMI_TYPE_OAM_TUNNEL}, {2, TLV_GTPOAMI_TYPE_OAM_TUNNEL}};
    std::map<TpOamAgent::SessionKey, uint16_t> wanted;
    for (uint32_t n = 1; const auto& [serviceType, tlvType] : cases) {
        Tunnel tunnel = WithSession(P2pTunnel(n++));
        tunnel.oam->serviceType = serviceType;
        wanted[TpOamAgent::TunnelSession(tem.Add(tunnel).stId)] = tlvType;
    }
    Settle();
    EXPECT_EQ(tpOamAgent.kinds, wanted) << "as added";

    const size_t smoothings = tpOamAgent.smoothings;
    Switchover();
    Advance(2min);
    ASSERT_EQ(tpOamAgent.smoothings, smoothings + 1);
    EXPECT_EQ(tpOamAgent.kinds, wanted) << "from the new master's batch";

    // A session that is asked for anew goes as its service type says then.
    Tunnel tunnel = tem.Tunnels().at(P2pTunnel(1).key);
    tunnel.oam->reqMode = 0;
    tem.Update(tunnel);
    Settle();
    tunnel.oam->reqMode = kBfdSession;
    tunnel.oam->serviceType = 2;
    tem.Update(tunnel);
    Settle();
    wanted[TpOamAgent::TunnelSession(tunnel.stId)] = TLV_GTPOAMI_TYPE_OAM_TUNNEL;
    EXPECT_EQ(tpOamAgent.kinds, wanted);
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

// TEM changes a tunnel's service type alone, between none and one, while the tunnel keeps its session. GTPOAM is to
// hold the session under the kind that a new master's batch would give it, so that a switchover changes nothing, and
// the session's state stays subscribed.
TEST_F(GtpoamOverHa, ASessionFollowsAServiceTypeThatChangesAlone) {
    Tunnel tunnel = tem.Add(WithSession(P2pTunnel(1)));
    const auto session = TpOamAgent::TunnelSession(tunnel.stId);
    ASSERT_EQ(tpOamAgent.kinds.at(session), TLV_GTPOAMI_TYPE_TUNNEL);
    const std::pair<uint8_t, uint16_t> steps[] = {
        {2, TLV_GTPOAMI_TYPE_OAM_TUNNEL}, {1, TLV_GTPOAMI_TYPE_OAM_TUNNEL}, {0, TLV_GTPOAMI_TYPE_TUNNEL}};
    for (const auto& [serviceType, tlvType] : steps) {
        SCOPED_TRACE(unsigned{serviceType});
        tunnel.oam->serviceType = serviceType;
        tem.Update(tunnel);
        Settle();
        EXPECT_EQ(tpOamAgent.kinds.at(session), tlvType);
        EXPECT_TRUE(tpOamAgent.subscriptions.contains(FaultAgent::TunnelSubscription(tunnel.stId)));
        Switchover();
        Advance(2min);
        EXPECT_EQ(tpOamAgent.kinds.at(session), tlvType) << "after a switchover";
        EXPECT_TRUE(tpOamAgent.subscriptions.contains(FaultAgent::TunnelSubscription(tunnel.stId)));
    }
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

// A switchover keeps GTPOAM's sessions: the promoted master registers, GTPOAM asks it for all it has, and ends with
// every tunnel session and egress OAM once; the demoted board sends it nothing.
TEST_F(GtpoamOverHa, ASwitchoverKeepsEverySession) {
    const std::set<TpOamAgent::SessionKey> wanted = Register(600, 5);
    ASSERT_EQ(Held(), wanted);
    const size_t smoothings = tpOamAgent.smoothings;
    Switchover();
    fromStandby = 0;
    Advance(2min);
    EXPECT_EQ(Held().size(), wanted.size());
    EXPECT_EQ(Held(), wanted);
    EXPECT_EQ(tpOamAgent.smoothings, smoothings + 1);
    EXPECT_EQ(fromStandby, 0u);
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
    EXPECT_FALSE(tpOamAgent.IsSmoothing());
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// GTPOAM holds each tunnel's session under the kind that its service type asks for and with the tunnel's FtId; a
// session changed behind the component's back is named by the soak's judge.
TEST_F(GtpoamOverHa, TheAgreementFindsATunnelSessionsKindAndFtIdAstray) {
    Tunnel plain = tem.Add(WithSession(P2pTunnel(1)));
    Tunnel typed = WithSession(P2pTunnel(2));
    typed.oam->serviceType = 1;
    typed = tem.Add(typed);
    Settle();
    ASSERT_EQ(tpOamAgent.kinds.size(), 2u);
    ASSERT_THAT(Disagreements(*this), testing::IsEmpty());

    struct Case {
        const Tunnel& tunnel;
        std::function<void(Payload&, uint16_t&)> change;
        std::string finding;
    };
    const Case cases[] = {
        {plain, [](Payload&, uint16_t& kind) { kind = TLV_GTPOAMI_TYPE_OAM_TUNNEL; }, " as TLV 6, not 4"},
        {typed, [](Payload&, uint16_t& kind) { kind = TLV_GTPOAMI_TYPE_TUNNEL; }, " as TLV 4, not 6"},
        {typed,
         [](Payload& held, uint16_t&) {
             auto body = Load<TunnelBody>(held);
             body.FTID = body.FTID + 100;
             std::memcpy(held.data(), &body, sizeof body);
         },
         " with FtId "},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.finding);
        const auto key = TpOamAgent::TunnelSession(each.tunnel.stId);
        const Payload keptSession = tpOamAgent.sessions.at(key);
        const uint16_t keptKind = tpOamAgent.kinds.at(key);
        each.change(tpOamAgent.sessions.at(key), tpOamAgent.kinds.at(key));
        EXPECT_THAT(Disagreements(*this),
                    testing::Contains(testing::AllOf(testing::HasSubstr("holds the session of the tunnel with StId " +
                                                                        std::to_string(each.tunnel.stId)),
                                                     testing::HasSubstr(each.finding))));
        tpOamAgent.sessions.at(key) = keptSession;
        tpOamAgent.kinds.at(key) = keptKind;
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    }
}

}  // namespace
