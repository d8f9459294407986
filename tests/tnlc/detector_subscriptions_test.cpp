// The subscriptions of a lost fault-detection peer: dropped in slices of 200 over both trees, while those that
// other clients hold keep them.
#include "frame/jobs.h"
#include "store/subscription.h"
#include "tests/support/component_test.h"
#include "tnlc/oam.h"

namespace {

constexpr uint32_t kLost = 0x980;
constexpr uint32_t kOther = 0x123;

// Builds subscriptions straight in the component's trees on a started master, without any client
// messages, so that a test controls exactly how many there are and who holds them.
class DetectorSubscriptions : public MasterComponentTest {
protected:
    void Subscribe(SubscriberList& subscribers, uint32_t pid) {
        ASSERT_NE(TNQ_AddCompInfoToSubsInfoList(subscribers, Request(pid), ctx), nullptr);
    }

    // Adds count subscriptions, each under a fresh cross-connect index and each held by all the
    // pids given. The indexes rise, so later calls don't meet the keys of earlier ones unless a
    // test sets lastXc_ back.
    void AddLspSubscriptions(uint32_t count, std::initializer_list<uint32_t> pids) {
        for (uint32_t n = 0; n < count; ++n) {
            TNQ_SUBSCRIBE_INFO_S request = Request(0);
            request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::XcIndex;
            request.stSubsLspKey.unLspKey.xc.uiLspXcIndex = ++lastXc_;
            TNQ_SUBSCRIBE_LSP_CB_S* subscription = TNQ_CreateSubscribeLspCb(request, ctx);
            ASSERT_NE(subscription, nullptr);
            for (uint32_t pid : pids) Subscribe(subscription->subscribers, pid);
        }
    }

    void AddTunnelSubscriptions(uint32_t count, std::initializer_list<uint32_t> pids) {
        for (uint32_t n = 0; n < count; ++n) {
            TNQ_SUBSCRIBE_INFO_S request = Request(0);
            request.stSubsTnnlKey.usTnnlKeyType = SubscriptionTunnelKeyType::StId;
            request.stSubsTnnlKey.StId = ++lastStId_;
            TNQ_SUBSCRIBE_TNNL_CB_S* subscription = TNQ_CreateSubscribeTnnlCb(request, ctx);
            ASSERT_NE(subscription, nullptr);
            for (uint32_t pid : pids) Subscribe(subscription->subscribers, pid);
        }
    }

    // The subscriptions left in each tree after each slice, until the job says it is done.
    std::vector<std::pair<size_t, size_t>> Slices() {
        // The job lives on the stack and is run by hand, slice by slice, so the sizes can be read
        // between slices. TNQ_GetJobData supplies the phase to start in and fills the cursor.
        TNQ_JOB_CB_S job{};
        job.stJobKey = TNQ_PeerJobKey(TNQ_JOB_TYPE_DEL_SUBSCRIBLE_DATA, kLost);
        job.ucPhase = TNQ_GetJobData(job.stJobKey, job.cursor, ctx);
        std::vector<std::pair<size_t, size_t>> left;
        // The limit keeps a job that never reports its end from hanging the test; the ten entries
        // it leaves then fail the comparison.
        for (int guard = 0; guard < 10; ++guard) {
            const Result result = TNQ_ProcDeleteSubscribeDataJob(job, ctx);
            left.emplace_back(ctx.lsps.lspSubscriptions.Size(), ctx.lsps.tunnelSubscriptions.Size());
            if (result == TNQ_JOB_DONE) break;
            EXPECT_EQ(result, TNQ_JOB_CONTINUE);
        }
        return left;
    }

    // Counts entries over both trees, so a pid that holds five LSP subscriptions and four tunnel
    // subscriptions counts nine.
    size_t Subscribers(uint32_t pid) const {
        size_t count = 0;
        const auto add = [&](const SubscriberList& subscribers) {
            for (const TNQ_SUBS_COMP_INFO_S& subscriber : subscribers) count += subscriber.pid == pid;
        };
        for (const auto& subscription : ctx.lsps.lspSubscriptions) add(subscription.subscribers);
        for (const auto& subscription : ctx.lsps.tunnelSubscriptions) add(subscription.subscribers);
        return count;
    }

    // Starts well above zero to leave room for smaller keys: a test can set it to 0 and add a
    // subscription that sorts before the existing ones.
    uint32_t lastXc_ = 0x100;

private:
    static TNQ_SUBSCRIBE_INFO_S Request(uint32_t pid) {
        TNQ_SUBSCRIBE_INFO_S request{};
        request.uiSubsPid = pid;
        return request;
    }

    uint32_t lastStId_ = 0;
};

using Left = std::vector<std::pair<size_t, size_t>>;

TEST_F(DetectorSubscriptions, ASliceTakesTwoHundredOverBothTreesAndSharedSubscriptionsStay) {
    AddLspSubscriptions(450, {kLost});
    AddTunnelSubscriptions(10, {kLost});
    // Two slices take 200 LSP subscriptions each, 450 to 250 to 50. The third takes the last 50
    // and has room for the 10 tunnel subscriptions as well.
    EXPECT_EQ(Slices(), (Left{{250, 10}, {50, 10}, {0, 0}}));

    AddLspSubscriptions(200, {kLost});
    AddTunnelSubscriptions(3, {kLost});
    // Exactly 200 LSP subscriptions use up the first slice, so it has to return CONTINUE although
    // that tree is empty.
    EXPECT_EQ(Slices(), (Left{{0, 3}, {0, 0}})) << "a full slice leaves the tunnels to the next";

    AddLspSubscriptions(5, {kLost, kOther});
    AddLspSubscriptions(2, {kOther});
    AddTunnelSubscriptions(4, {kOther, kLost});
    // Nothing disappears, as each subscription still has kOther: 5 + 2 for LSPs and 4 for tunnels.
    // The 9 that kLost shares fit into one slice.
    EXPECT_EQ(Slices(), (Left{{7, 4}}));
    EXPECT_EQ(Subscribers(kLost), 0u);
    // 5 shared and 2 unshared LSP subscriptions plus 4 tunnel subscriptions.
    EXPECT_EQ(Subscribers(kOther), 11u);
}

TEST_F(DetectorSubscriptions, TheMasterAloneRunsTheJobAndARestartBeginsAgain) {
    AddLspSubscriptions(450, {kLost});
    AddTunnelSubscriptions(10, {kLost, kOther});
    const TNQ_JOB_KEY_S key = TNQ_PeerJobKey(TNQ_JOB_TYPE_DEL_SUBSCRIBLE_DATA, kLost);

    // A standby gets TNQ_OK too, so only the absence of the job shows that the request was passed
    // over.
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    EXPECT_EQ(TNQ_CreateDeleteSubscribeDataJob(kLost, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_FindJobCb(key, ctx), nullptr);

    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    EXPECT_EQ(TNQ_CreateDeleteSubscribeDataJob(kLost, ctx), TNQ_OK);
    TNQ_JOB_CB_S* job = TNQ_FindJobCb(key, ctx);
    ASSERT_NE(job, nullptr);
    // One slice by hand takes 200 of 450 and leaves the job's cursor in the middle of the LSP
    // tree.
    EXPECT_EQ(TNQ_ProcDeleteSubscribeDataJob(*job, ctx), TNQ_JOB_CONTINUE);
    ASSERT_EQ(ctx.lsps.lspSubscriptions.Size(), 250u);

    // Started again, it begins at the first subscription, behind where it was.
    lastXc_ = 0;
    // The new subscription gets index 1, below all those made from 0x101 on. A job that went on
    // from its old cursor would miss it and leave kLost subscribed.
    AddLspSubscriptions(1, {kOther, kLost});
    EXPECT_EQ(TNQ_CreateDeleteSubscribeDataJob(kLost, ctx), TNQ_OK);
    job = TNQ_FindJobCb(key, ctx);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->ucPhase, TNQ_JOB_OPER_DEL_SUBS_LSP);
    // From here the component runs the job itself, and a finished job is no longer to be found.
    Settle();
    EXPECT_EQ(TNQ_FindJobCb(key, ctx), nullptr);
    EXPECT_EQ(Subscribers(kLost), 0u);
    // What stays is what kOther shares: the one added last and the 10 tunnel subscriptions. The
    // other 250 LSP subscriptions had kLost alone.
    EXPECT_EQ(ctx.lsps.lspSubscriptions.Size(), 1u);
    EXPECT_EQ(ctx.lsps.tunnelSubscriptions.Size(), 10u);
}

}  // namespace
