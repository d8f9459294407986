// The agreement over the engines' reverse LSPs, remote labels, P2MP tunnels and SRv6 IIDs, and RM6's
// subscriptions: each peer's table, broken by hand, is found out.
#include "sim/agreement/agreement.h"
#include "sim/peers/client_keys.h"
#include "tests/support/component_test.h"

using namespace sim;
using testing::Contains;
using testing::IsEmpty;

namespace {

// Contains compares whole messages, so the SID is spelled as the disagreement texts print it, with
// its zero groups written out.
const std::string kFirstSid = "2001:db8:0:0:0:0:0:1";

class FeatureTables : public WorkingRouterTest {
protected:
    FeatureTables() {
        StartRouteManagers();
        Tunnel srh = P2pTunnel(2);
        // The LSP key below reuses the IPv6 part of this tunnel's key, so the tunnel is added
        // first.
        srh.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, 2, {Ipv6Addr{0x20, 0x01, 1}, Ipv6Addr{0x20, 0x01, 2}});
        srh.type = TNQ_TNNL_TYPE_SRH;
        srh = tem.Add(srh);
        lsp = MakeIpv6LspKey(LspKeyType::Srh, 2, 1, srh.key.ipv6);
        // Of these three SIDs just the first is expected as an IID at the engine and as a
        // subscription at RM6, hence the counts of 1 in the tests.
        tem.AddSrLsp({.key = lsp, .sids = 3});
        Settle();
        Advance(10s);
    }

    TNQ_LSP_KEY_S lsp{};
};

TEST_F(FeatureTables, EachTableBrokenAtAnEngineOrAtRm6IsFoundOut) {
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    ASSERT_EQ(engine.tables.iids.size(), 1U);
    ASSERT_EQ(rm6.Count(), 1U);

    // A copy, because the entry is deleted next and must be put back: the last check needs the
    // engine to hold it.
    const fesi::SrhIid iid = engine.tables.iids.All().front();
    engine.tables.iids.Delete(iid.srhLabel);
    EXPECT_THAT(Disagreements(*this), Contains("engine-1 lacks the IID of SID " + kFirstSid));
    engine.tables.iids.Update(iid.srhLabel, iid, 0);

    // Nothing in this setup calls for a reverse LSP, so an entry under key 7 is surplus; it is
    // removed again before the next table is broken.
    engine.tables.reverseLsps.Update(7, {7, 9}, 0);
    EXPECT_THAT(Disagreements(*this), Contains("engine-1 holds the unwanted reverse LSP of XC index 7"));
    engine.tables.reverseLsps.Delete(7);

    engine.tables.remoteLabels.Update(30, {.remoteLabel = 30, .labelType = 1}, 0);
    EXPECT_THAT(Disagreements(*this), Contains("engine-1 holds the unwanted remote label 30 of label type 1"));
    engine.tables.remoteLabels.Delete(30);

    engine.tables.p2mpTunnels.Update(40, {.tunnelId = 40}, 0);
    EXPECT_THAT(Disagreements(*this), Contains("engine-1 holds the unwanted P2MP tunnel of FtId 40"));
    engine.tables.p2mpTunnels.Delete(40);

    // TEM forgets the LSP without telling: its SID is held at RM6 and the engines for nothing.
    tem.ForgetSrLsp(lsp);
    // Taken without a Settle after the LSP is forgotten; one result serves both checks.
    const std::vector<std::string> found = Disagreements(*this);
    EXPECT_THAT(found, Contains("rm6 holds the unwanted subscription of SID " + kFirstSid));
    EXPECT_THAT(found, Contains("engine-1 holds the unwanted IID of SID " + kFirstSid));
}

TEST_F(FeatureTables, TheSidOfNoLspIsNeitherSubscribedNorAtTheEngines) {
    // Unlike ForgetSrLsp above, this deletion must empty both tables, though the SRH tunnel itself
    // stays.
    tem.DeleteSrLsp(lsp);
    Settle();
    Advance(10s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_TRUE(engine.tables.iids.empty());
    EXPECT_EQ(rm6.Count(), 0U);
}

}  // namespace
