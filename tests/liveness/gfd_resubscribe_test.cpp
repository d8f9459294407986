// The renewal of subscriptions once a fault-detection peer says it is ready for them.
#include "frame/jobs.h"
#include "frame/peers.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

class GfdResubscription : public WorkingComponentTest {
protected:
    GfdResubscription() {
        Join(cfgi::kGfd, bfdAgent);
        Join(cfgi::kGtpoam, tpOamAgent);
        Settle();
    }

    // Tunnels of BFD for tunnel, whose state is subscribed from the BFD agent.
    std::vector<uint32_t> AddTunnels(uint32_t count, bool ipv6) {
        std::vector<uint32_t> ftIds;
        for (uint32_t n = 1; n <= count; ++n) {
            Tunnel tunnel = P2pTunnel(n);
            if (ipv6) {
                Ipv6Ends ends{};
                ends.ingress[15] = 1;
                ends.egress[15] = 2;
                tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, static_cast<uint16_t>(n), ends);
                tunnel.type |= TNQ_TNNL_TYPE_IPV6;
            }
            ftIds.push_back(tem.Add(tunnel).ftId);
            if (n % 100 == 0) Settle();
        }
        Settle();
        for (uint32_t ftId : ftIds) {
            TNQ_TUNNEL_CB_S* block = TNQ_GetTunnelCBByFtid(ftId, ctx);
            if (!block) throw std::runtime_error("a tunnel is not there");
            block->Bfd4TunnelReqMode = TNQ_BFD_MODE_SUBSCRIBE;
        }
        return ftIds;
    }

    size_t TunnelSubscriptions(const FaultAgent& agent) const {
        size_t count = 0;
        for (const auto& [key, value] : agent.subscriptions) count += key.first == gfdi::TLV_GFDI_TYPE_TUNNEL;
        return count;
    }
};

TEST_F(GfdResubscription, TunnelsWithIpv6KeysAloneAreRenewed) {
    AddTunnels(3, true);
    ASSERT_TRUE(ctx.tunnels.byKey.Empty());
    bfdAgent.SendInfoComplete();
    Settle();
    EXPECT_EQ(TunnelSubscriptions(bfdAgent), 3u);
    EXPECT_EQ(ctx.liveness.gfdJobFailures, 0u);
}

TEST_F(GfdResubscription, WithNothingToRenewNoJobStarts) {
    bfdAgent.SendInfoComplete();
    Settle();
    EXPECT_EQ(ctx.liveness.gfdJobFailures, 1u);
    EXPECT_THAT(bfdAgent.subscriptions, testing::IsEmpty());
}

// A run looks at as many tunnels for either peer, and the next run goes on where it stopped.
TEST_F(GfdResubscription, EachRunTakesASliceOfTheTunnelsForEitherPeer) {
    constexpr uint32_t kTunnels = 1001;
    AddTunnels(kTunnels, false);
    // What the runs queue is not the point here.
    bus.Hold(bfdAgent);
    bus.Hold(tpOamAgent);
    for (uint32_t pid : {ctx.peers.gfd.pid, ctx.peers.gtpoam.pid}) {
        SCOPED_TRACE(pid);
        TNQ_JOB_CB_S job{};
        job.stJobKey = TNQ_PeerJobKey(TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD, pid);
        job.ucPhase = TNQ_JOB_OPER_TUNNEL;
        std::vector<Result> runs;
        for (Result result = TNQ_JOB_CONTINUE; result == TNQ_JOB_CONTINUE && runs.size() < 5;) {
            result = TNQ_ProcTeBfdBatchSubs(job, ctx);
            runs.push_back(result);
        }
        EXPECT_EQ(runs, (std::vector<Result>{TNQ_JOB_CONTINUE, TNQ_JOB_CONTINUE, TNQ_JOB_DONE}));
        EXPECT_EQ(Raw(job.cursor.tunnel.type), 0u) << "the cursor is cleared at the end";
    }
}

// The CRC step counts only the LSPs it subscribes, but looks at no more than a bounded number of LSPs in a run: a
// tree of LSPs that need no subscription is walked over several runs, each going on where the last stopped.
TEST_F(GfdResubscription, TheCrcStepLooksAtABoundedNumberOfLspsInARun) {
    const std::vector<Lsp> transit = Many(Transit, 4500);
    for (size_t first = 0; first < transit.size(); first += 500) {
        rsvp.AskToConnect(std::span(transit).subspan(first, 500));
        Settle();
    }
    ASSERT_EQ(ctx.lsps.byKey.Size(), transit.size());
    TNQ_JOB_CB_S job{};
    job.stJobKey = TNQ_PeerJobKey(TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD, ctx.peers.gfd.pid);
    job.ucPhase = TNQ_JOB_OPER_LSP;
    std::vector<Result> runs;
    std::vector<uint16_t> resumedAt;
    for (Result result = TNQ_JOB_CONTINUE; result == TNQ_JOB_CONTINUE && runs.size() < 5;) {
        result = TNQ_ProcCrcBfdBatchSubs(job, ctx);
        runs.push_back(result);
        resumedAt.push_back(job.cursor.lsp.tunnelId);
    }
    EXPECT_EQ(runs, (std::vector<Result>{TNQ_JOB_CONTINUE, TNQ_JOB_CONTINUE, TNQ_JOB_DONE}));
    EXPECT_LT(resumedAt[0], resumedAt[1]) << "each run goes on from where the last stopped";
    EXPECT_THAT(bfdAgent.subscriptions, testing::IsEmpty());
}

// After a sequence misorder a client is told again of what it subscribed to, and no other client is.
TEST_F(GfdResubscription, AClientIsToldAgainOfItsSubscriptions) {
    StartClient(gfd);
    const Tunnel tunnel = tem.Add(P2pTunnel(1));
    gfd.SubscribeTunnel(tunnel.ftId);
    Settle();
    ASSERT_TRUE(gfd.tunnels.at(tunnel.ftId).has_value());
    gfd.tunnels.at(tunnel.ftId).reset();
    TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(gfd.id, ctx);
    ASSERT_NE(client, nullptr);
    TNQ_BatNotifySubsState(*client, ctx);
    Settle();
    ASSERT_TRUE(gfd.tunnels.at(tunnel.ftId).has_value());
    EXPECT_TRUE(gfd.tunnels.at(tunnel.ftId)->found);
}

// After a gap in what it was told, a client hears again the state of all it subscribes; other clients do not.
TEST_F(GfdResubscription, AClientThatMissedAnUpdateHearsAgainAllItSubscribes) {
    StartClient(sla);
    StartClient(gfd);
    const Tunnel tunnel = tem.Add(P2pTunnel(1));
    const Lsp lsp = rsvp.Connect(Ingress(1));
    sla.Subscribe(lsp.key);
    sla.SubscribeTunnel(tunnel.ftId);
    gfd.SubscribeTunnel(tunnel.ftId);
    Settle();
    ASSERT_TRUE(sla.lsps.at(lsp.key).has_value());
    ASSERT_TRUE(sla.tunnels.at(tunnel.ftId).has_value());
    ASSERT_TRUE(gfd.tunnels.at(tunnel.ftId).has_value());
    sla.lsps.at(lsp.key).reset();
    sla.tunnels.at(tunnel.ftId).reset();
    gfd.tunnels.at(tunnel.ftId).reset();
    const size_t updates = sla.updates;

    TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(sla.id, ctx);
    ASSERT_TRUE(client);
    TNQ_BatNotifySubsState(*client, ctx);
    Settle();
    EXPECT_EQ(sla.updates, updates + 1);
    ASSERT_TRUE(sla.lsps.at(lsp.key).has_value());
    EXPECT_TRUE(sla.lsps.at(lsp.key)->found);
    ASSERT_TRUE(sla.tunnels.at(tunnel.ftId).has_value());
    EXPECT_TRUE(sla.tunnels.at(tunnel.ftId)->found);
    EXPECT_FALSE(gfd.tunnels.at(tunnel.ftId).has_value());
}

}  // namespace
