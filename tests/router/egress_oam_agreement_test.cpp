// TEM's egress OAMs, of tunnels' LSPs and of static CR-LSPs, as the soak judges them at GTPOAM: the session, the
// backward tunnel that it carries and the subscription of its state, each of which, altered behind the component's
// back, is found.
#include "sim/agreement/agreement.h"
#include "tests/support/router_test.h"

using namespace sim;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Key;
using testing::SizeIs;

namespace {

class EgressOamAgreement : public WorkingRouterTest {
protected:
    EgressOamAgreement() { StartFaultAgent(tpOamAgent); }

public:
    static EgressOam Watched(uint16_t tunnelId, uint8_t reqMode, uint32_t backwardStId) {
        return {.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, tunnelId, 0x02020202),
                .oam = {.reqMode = reqMode, .backwardStId = backwardStId}};
    }

    // A static CR-LSP, which the component watches whether or not it is configured.
    static EgressOam WatchedCrLsp(uint32_t lspNameId, uint8_t reqMode, uint32_t backwardStId) {
        return {.staticCrLspNameId = lspNameId, .oam = {.reqMode = reqMode, .backwardStId = backwardStId}};
    }

    static TpOamAgent::SessionKey SessionOf(uint16_t tunnelId) {
        TNQ_LSP_KEY_S key{};
        key.type = LspKeyType::P2p;
        key.tunnelId = tunnelId;
        key.ipv4.extTunnelId = 0x02020202;
        return TpOamAgent::EgressOamSession(key);
    }

    // The StId of the tunnel that GTPOAM's session carries after what names the LSP, set to `stId`.
    void SetNestedStId(const TpOamAgent::SessionKey& session, size_t named, uint32_t stId) {
        Payload& value = tpOamAgent.sessions.at(session);
        ASSERT_GE(value.size(), named + 4 + sizeof(be32));
        StoreAt(value, named + 4, be32{stId});
    }
    void SetNestedStId(uint16_t tunnelId, uint32_t stId) {
        SetNestedStId(SessionOf(tunnelId), sizeof(gtpoami::Ttsi), stId);
    }

    static void StoreAt(Payload& value, size_t at, be32 word) {
        const Payload bytes = PayloadOf(word);
        std::ranges::copy(bytes, value.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // The StId of the tunnel that GTPOAM's session carries after its trail trace, if it carries one.
    std::optional<uint32_t> NestedStId(uint16_t tunnelId) const {
        const Payload& value = tpOamAgent.sessions.at(SessionOf(tunnelId));
        TlvReader tlvs(value, sizeof(gtpoami::Ttsi));
        while (const auto tlv = tlvs.Next()) {
            if (tlv->type == gtpoami::TLV_GTPOAMI_TYPE_TUNNEL)
                return tlv->As<gtpoami::TunnelBody>().TunnelNameIndex.value();
        }
        return std::nullopt;
    }
};

// The session carries the backward tunnel that TEM named, from the tunnel's add on when it comes after the egress
// OAM, and none other: a new backward tunnel sends the session anew.
TEST_F(EgressOamAgreement, TheSessionCarriesTheBackwardTunnelThatTemNamed) {
    tem.Update(Watched(7, kBfdSession, 2));
    tem.Add(P2pTunnel(1));
    Settle();
    EXPECT_EQ(NestedStId(7), std::nullopt);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    tem.Add(P2pTunnel(2));
    Settle();
    EXPECT_EQ(NestedStId(7), 2u);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    tem.Update(Watched(7, kBfdSession, 1));
    Settle();
    EXPECT_EQ(NestedStId(7), 1u);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// GTPOAM's batch carries the sessions of the egress OAMs that ask for one, and no other: an egress OAM that asks
// only for a subscription has no session before the batch or after it.
TEST_F(EgressOamAgreement, ABatchCarriesOnlyTheSessionsThatEgressOamsAskFor) {
    tem.Update(Watched(7, kBfdSubscription, 0));
    tem.Update(Watched(8, kBfdSession, 0));
    Settle();
    ASSERT_THAT(tpOamAgent.sessions, SizeIs(1));
    tpOamAgent.RequestSmoothing();
    Settle();
    EXPECT_THAT(tpOamAgent.sessions, ElementsAre(Key(SessionOf(8))));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// GTPOAM's restart renews the subscriptions of the egress OAMs that ask for their state, and of no other. A
// subscription that nobody asked for is found.
TEST_F(EgressOamAgreement, ARenewalSubscribesOnlyTheEgressOamsThatAskForTheirState) {
    tem.Update(Watched(7, kBfdSession, 0));
    tem.Update(Watched(8, kBfdSubscription, 0));
    tem.Update(Watched(9, 0, 0));
    Settle();
    ASSERT_THAT(tpOamAgent.subscriptions, SizeIs(1));
    const FaultAgent::SubscriptionKey asked = tpOamAgent.subscriptions.begin()->first;
    tpOamAgent.Restart();
    Settle();
    EXPECT_THAT(tpOamAgent.subscriptions, ElementsAre(Key(asked)));
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    FaultAgent::SubscriptionKey unasked = asked;
    unasked.second.back() = 7;
    tpOamAgent.subscriptions[unasked] = tpOamAgent.subscriptions.at(asked);
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("tp-oam-agent holds the unwanted subscription TLV 21 of 2 2 2 2 0 0 0 7")));
}

// Each item that the soak judges, altered behind the component's back, and what the judge finds.
struct Alteration {
    const char* name;
    void (*alter)(EgressOamAgreement&);
    const char* finding;
};

class EgressOamAltered : public EgressOamAgreement, public testing::WithParamInterface<Alteration> {};

TEST_P(EgressOamAltered, IsFound) {
    tem.Add(P2pTunnel(1));
    tem.Update(Watched(7, kBfdSession | kBfdSubscription, 1));
    Settle();
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    GetParam().alter(*this);
    EXPECT_THAT(Disagreements(*this), Contains(HasSubstr(GetParam().finding)));
}

const Alteration kAlterations[] = {
    {"AnotherBackwardTunnel", [](EgressOamAgreement& t) { t.SetNestedStId(7, 9); },
     "tp-oam-agent: the egress OAM session TLV 7 of 2 2 2 2 0 0 0 7 carries backward tunnel 9, not 1"},
    {"NoBackwardTunnel",
     [](EgressOamAgreement& t) {
         Payload& value = t.tpOamAgent.sessions.at(EgressOamAgreement::SessionOf(7));
         value.resize(sizeof(gtpoami::Ttsi));
     },
     "tp-oam-agent: the egress OAM session TLV 7 of 2 2 2 2 0 0 0 7 lacks its backward tunnel 1"},
    {"NoSession", [](EgressOamAgreement& t) { t.tpOamAgent.sessions.clear(); },
     "tp-oam-agent lacks the session TLV 7 of 2 2 2 2 0 0 0 7"},
    {"NoSubscription", [](EgressOamAgreement& t) { t.tpOamAgent.subscriptions.clear(); },
     "tp-oam-agent lacks the subscription TLV 21 of"},
};

INSTANTIATE_TEST_SUITE_P(EgressOam, EgressOamAltered, testing::ValuesIn(kAlterations),
                         [](const testing::TestParamInfo<Alteration>& info) { return info.param.name; });

// The same of a static CR-LSP's egress OAM, which GTPOAM keys by the LSP's name id, and the fault detection by the
// static LSP's TLV.
class CrLspEgressOamAltered : public EgressOamAltered {
public:
    static TpOamAgent::SessionKey CrSessionOf(uint32_t lspNameId) {
        return TpOamAgent::EgressOamSession(MakeStaticCrLspKey(lspNameId));
    }
};

TEST_P(CrLspEgressOamAltered, IsFound) {
    tem.Add(P2pTunnel(1));
    tem.Update(WatchedCrLsp(14, kBfdSession | kBfdSubscription, 1));
    Settle();
    ASSERT_TRUE(tpOamAgent.sessions.contains(CrSessionOf(14)));
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    GetParam().alter(*this);
    EXPECT_THAT(Disagreements(*this), Contains(HasSubstr(GetParam().finding)));
}

const Alteration kCrLspAlterations[] = {
    {"AnotherBackwardTunnel",
     [](EgressOamAgreement& t) { t.SetNestedStId(CrLspEgressOamAltered::CrSessionOf(14), sizeof(gtpoami::Telsp), 9); },
     "tp-oam-agent: the egress OAM session TLV 8 of 0 0 0 e carries backward tunnel 9, not 1"},
    {"NoBackwardTunnel",
     [](EgressOamAgreement& t) {
         t.tpOamAgent.sessions.at(CrLspEgressOamAltered::CrSessionOf(14)).resize(sizeof(gtpoami::Telsp));
     },
     "tp-oam-agent: the egress OAM session TLV 8 of 0 0 0 e lacks its backward tunnel 1"},
    {"NoSession", [](EgressOamAgreement& t) { t.tpOamAgent.sessions.clear(); },
     "tp-oam-agent lacks the session TLV 8 of 0 0 0 e"},
    {"NoSubscription", [](EgressOamAgreement& t) { t.tpOamAgent.subscriptions.clear(); },
     "tp-oam-agent lacks the subscription TLV 5 of 0 0 0 e"},
    {"AnotherCrLsp",
     [](EgressOamAgreement& t) {
         auto held = t.tpOamAgent.sessions.extract(CrLspEgressOamAltered::CrSessionOf(14));
         held.key() = CrLspEgressOamAltered::CrSessionOf(13);
         t.tpOamAgent.sessions.insert(std::move(held));
     },
     "tp-oam-agent holds the unwanted session TLV 8 of 0 0 0 d"},
};

INSTANTIATE_TEST_SUITE_P(EgressOam, CrLspEgressOamAltered, testing::ValuesIn(kCrLspAlterations),
                         [](const testing::TestParamInfo<Alteration>& info) { return info.param.name; });

}  // namespace
