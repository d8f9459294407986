// Starting, running and ending background jobs.
#include "frame/jobs.h"

#include "store/interface.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "store/tunnel_group.h"
#include "tests/support/component_test.h"

namespace {

// Most tests start a job by key, look at its control block, and then either let the scheduler run
// it with Settle or Advance, or call the job functions directly. Blocks in the job memory class
// are compared with idleBlocks to show that nothing leaks.
class Jobs : public MasterComponentTest {
protected:
    // It starts without any object, and ends in its first slice.
    static constexpr TNQ_JOB_TYPE_E kShortJob = TNQ_JOB_TYPE_SLSPM_SMOOTH_WITH_TNQ;

    size_t JobBlocks() { return firstBoard.Platform().memory.LiveBlocks(TNQ_MemHandleId(MemClass::Job)); }

    // Returns the existing job if one with this key already runs, so comparing addresses tells
    // whether a second start created anything. The reference is dead once the job has ended. It
    // throws on failure because a reference cannot stand for "no job".
    TNQ_JOB_CB_S& Start(const TNQ_JOB_KEY_S& key) {
        if (TNQ_StartJob(key, ctx) != TNQ_OK) throw std::runtime_error("the job did not start");
        return *TNQ_FindJobCb(key, ctx);
    }

    TNQ_TUNNEL_KEY_S AddTunnel(const TNQ_TUNNEL_KEY_S& key, uint16_t type) {
        TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
        request.stTunnelKey = key;
        request.usTunnelType = type;
        EXPECT_TRUE(TNQ_CreateTunnelCb(request, ctx));
        return key;
    }

    const TNQ_JOB_KEY_S key = TNQ_PeerJobKey(kShortJob, 1);
    // Taken after the base class has brought up the master, so blocks that belong to the start
    // itself are part of the baseline.
    const size_t idleBlocks = JobBlocks();
};

TEST_F(Jobs, OneJobForEachKey) {
    TNQ_JOB_CB_S& job = Start(key);
    // A mark in the cursor: if the second start reset the job, the 7 would be lost.
    job.cursor.slspmSmooth.position[0] = 7;
    // The last two parameters, 5 and 6, do not count for this job type, so this is the same job as
    // the one for peer 1.
    EXPECT_EQ(&Start({kShortJob, TNQ_JOB_KEY_ANY, 1, 5, 6}), &job);
    EXPECT_EQ(job.cursor.slspmSmooth.position[0], 7u);
    EXPECT_EQ(job.cursor.slspmSmooth.kindsLeft, 7u);
    EXPECT_NE(&Start(TNQ_PeerJobKey(kShortJob, 2)), &job);
    EXPECT_EQ(ctx.jobs.byType[kShortJob].uiJobCount, 2u);

    // No job exists for peer 3, so this deletion must change nothing. Of the two jobs only the one
    // for peer 1 goes, which leaves one in the list.
    TNQ_DelJobByKey(TNQ_PeerJobKey(kShortJob, 3), ctx);
    TNQ_DelJobByKey(key, ctx);
    EXPECT_EQ(ctx.jobs.list.Size(), 1u);

    Settle();
    EXPECT_EQ(ctx.jobs.byType[kShortJob].uiJobCount, 0u);
    EXPECT_EQ(ctx.jobs.byType[kShortJob].uiSchCount, 0u);
    EXPECT_EQ(ctx.jobs.slicesWithoutBlock, 0u);
    EXPECT_EQ(JobBlocks(), idleBlocks);
}

TEST_F(Jobs, OnAnEmptyStoreOnlyJobsWithoutObjectsStart) {
    std::vector<uint32_t> started;
    // The bound is inclusive, so the value just past the job types is tried as well and must also
    // give one of the two results. Nothing settles inside the loop, so started jobs do not get to
    // run between the steps.
    for (uint32_t type = 0; type <= TNQ_JOB_TYPE_COUNT; ++type) {
        const Result result = TNQ_StartJob(TNQ_OwnJobKey(static_cast<TNQ_JOB_TYPE_E>(type), ctx), ctx);
        if (result == TNQ_OK) started.push_back(type);
        EXPECT_THAT(result, testing::AnyOf(TNQ_OK, TNQ_JOB_NO_DATA)) << type;
    }
    // A new job type that can start without any stored object has to be added here.
    EXPECT_THAT(started, testing::ElementsAre(1, 6, 7, 21, 22, 23, 25, 30, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                              49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 127));
}

// Two selects of the backup database are read side by side, each by a job of its own.
TEST_F(Jobs, AJobThatReadsASelectIsKnownByItsTableAndSelect) {
    TNQ_JOB_CB_S& first = Start({TNQ_JOBTYPE_KOT_DISPLAY_QUERY, TNQ_JOB_KEY_ANY, 2, 3, 4});
    EXPECT_NE(&Start({TNQ_JOBTYPE_KOT_DISPLAY_QUERY, TNQ_JOB_KEY_ANY, 2, 3, 5}), &first);
    EXPECT_NE(&Start({TNQ_JOBTYPE_KOT_SMOOTHTUNNEL6CB, TNQ_JOB_KEY_ANY, 2, 3, 4}), &first);
    EXPECT_EQ(&Start({TNQ_JOBTYPE_KOT_DISPLAY_QUERY, TNQ_JOB_KEY_ANY, 2, 3, 4}), &first);
    // Four starts, but two jobs of this type: the one with 5 as its last parameter is separate,
    // the repeated key finds the first, and the job of the other type is counted under its own
    // type.
    EXPECT_EQ(ctx.jobs.byType[TNQ_JOBTYPE_KOT_DISPLAY_QUERY].uiJobCount, 2u);
}

TEST_F(Jobs, OnlyTheDatabaseJobsKeepTheirParameters) {
    EXPECT_EQ(Start({TNQ_JOBTYPE_KOT_RECOVERY, 1, 2, 3, 4}).stJobKey.uiPara2, 4u);
    // For a job of another kind the parameters are cleared in the stored key, which is why they
    // cannot tell two such jobs apart.
    EXPECT_EQ(Start({kShortJob, 1, 2, 3, 4}).stJobKey.uiPara2, 0u);
    // A database job reads one select, so the parameters tell its jobs apart.
    EXPECT_NE(&Start({TNQ_JOBTYPE_KOT_DISPLAY_QUERY, 1, 2, 3, 4}), &Start({TNQ_JOBTYPE_KOT_DISPLAY_QUERY, 1, 2, 3, 5}));
    EXPECT_EQ(&Start({TNQ_JOBTYPE_KOT_DISPLAY_QUERY, 1, 2, 3, 4}),
              TNQ_FindJobCb({TNQ_JOBTYPE_KOT_DISPLAY_QUERY, 1, 2, 3, 4}, ctx));
}

TEST_F(Jobs, FailedStartLeavesNothing) {
    // Starting a job needs at least two allocations. When the second fails, the first has already
    // succeeded and must be undone, or the block count would stay above idleBlocks.
    for (uint64_t failing : {1, 2}) {
        firstBoard.Platform().memory.FailAllocation(failing);
        EXPECT_EQ(TNQ_StartJob(key, ctx), TNQ_ERR);
        EXPECT_EQ(JobBlocks(), idleBlocks);
    }
    EXPECT_EQ(ctx.jobs.startFailures, 2u);
    // Both rounds count as failed starts, but only one of them as a failed creation.
    EXPECT_EQ(ctx.jobs.createFailures, 1u);
}

TEST_F(Jobs, SliceThatCannotRunFreesTheBlock) {
    const ZOK_JOB_SLICE_S slice{};
    // Three reasons why a slice cannot run: no slice is given, the type is past the last one, or
    // the type is a reserved one. The answer is "done" in each case.
    for (auto [type, given] : {std::pair<uint32_t, const ZOK_JOB_SLICE_S*>{kShortJob, nullptr},
                               {TNQ_JOB_TYPE_COUNT, &slice},
                               {TNQ_JOB_TYPE_PATCH_RESV_JOB1, &slice}}) {
        TNQ_JOB_CB_S& job = Start(key);
        ZOK_JOB_Delete(ctx.jobs.lib, job.uiJobId);  // as the library does when it is answered "done"
        EXPECT_EQ(TNQ_ProcJob(type, &job, &ctx, given), TNQ_JOB_DONE);
        // The library has already dropped the job, so TNQ_ProcJob is the last to hold the block
        // and must free it. The next round can then start the same key afresh.
        EXPECT_FALSE(TNQ_FindJobCb(key, ctx));
        EXPECT_EQ(JobBlocks(), idleBlocks);
    }
    EXPECT_THAT(firstBoard.TakeFaults(), testing::SizeIs(1));
}

TEST_F(Jobs, JobDeletedDuringItsSliceIsFreedOnceAndSparesItsSuccessor) {
    TNQ_JOB_CB_S& job = Start(key);
    // Set by hand to stand for a deletion that comes from inside the job's own slice. The block
    // must then outlive TNQ_DelJobByKey, because the slice is still using it.
    ctx.jobs.inSlice = &job;
    TNQ_DelJobByKey(key, ctx);
    // The successor gets another address, as the old block is still held.
    EXPECT_NE(&Start(key), &job);

    const ZOK_JOB_SLICE_S slice{};
    TNQ_ProcJob(kShortJob, &job, &ctx, &slice);
    // The end of the old slice frees only the old block. A count of 0 here would mean that the
    // successor had been counted out in its place.
    EXPECT_EQ(ctx.jobs.byType[kShortJob].uiJobCount, 1u);
    Settle();
    EXPECT_EQ(JobBlocks(), idleBlocks);
}

TEST_F(Jobs, HeartbeatMakesUpForALostTrigger) {
    // With no messages to be had, the start cannot send the trigger that would wake the job, yet
    // the job itself must be created.
    firstBoard.Platform().messagesExhausted = true;
    Start(key);
    firstBoard.Platform().messagesExhausted = false;
    // The message manager falls idle meanwhile, which must not slow the heartbeat.
    haAgent.StartWork(firstBoard, sim::Role::Master);
    EXPECT_TRUE(TNQ_FindJobCb(key, ctx));

    Advance(100ms);
    EXPECT_FALSE(TNQ_FindJobCb(key, ctx));
    EXPECT_FALSE(ctx.jobs.JobDelayFlag);
}

TEST_F(Jobs, StandbyAgingStartsAtTheFirstKindThatHasAnObject) {
    // Asks for the starting phase directly, without creating a job, so the store can grow between
    // the calls.
    const auto start = [&] {
        JobCursor cursor{};
        const auto phase = TNQ_GetJobData(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_UPDATE_STALE, ctx), cursor, ctx);
        return std::pair(phase, cursor);
    };
    EXPECT_EQ(start().first, TNQ_JOB_OPER_SOCKET);
    EXPECT_EQ(start().second.uiSockCursor, 0x10101010u);

    // The objects are added against the order of the phases: each new kind comes earlier than the
    // one before and becomes the new starting point.
    TNQ_CreateBindingSidCb(77, 1, ctx);
    EXPECT_EQ(start().first, TNQ_JOB_OPER_BINDING_SID);

    TNQ_CreateIfCb(9, ctx);
    TNQ_CreateIfCb(4, ctx);
    EXPECT_EQ(start().first, TNQ_JOB_OPER_IFCB);
    // The lowest interface index comes first, although 9 was created before 4.
    EXPECT_EQ(start().second.ifIndex, 4u);
}

TEST_F(Jobs, TemAgingPassesThroughEveryPhase) {
    // Created before the IPv4 tunnel, yet visited after it: the walk follows the kind of the key,
    // not the order of creation.
    const auto ipv6 = AddTunnel(MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 2, {}), Raw(TunnelKeyType::Ipv6));
    const auto ipv4 = AddTunnel(MakeTunnelKey(TunnelKeyType::P2p, 0x0A000002, 1, 0x0A000001), Raw(TunnelKeyType::P2p));
    TNQ_CreateTunnelGroupCb(33, ctx);

    TNQ_JOB_CB_S& job = Start(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM, sim::kTemPid));
    // The job is stepped by hand, not by the scheduler, so that each phase can be recorded. This
    // first call already stands on the IPv4 tunnel.
    EXPECT_EQ(TNQ_UpdateTemSmoothAgingJobData(job, true, ctx), TNQ_JOB_CONTINUE);
    EXPECT_TRUE(job.cursor.tunnel == ipv4);

    std::vector<int> phases;
    while (TNQ_UpdateTemSmoothAgingJobData(job, false, ctx) == TNQ_JOB_CONTINUE) phases.push_back(job.ucPhase);
    // Nine calls continue and the tenth ends the loop. A new phase in this walk has to appear here
    // at its place.
    EXPECT_THAT(phases, testing::ElementsAre(4, 18, 23, 32, 33, 34, 37, 38, 51));
    EXPECT_TRUE(job.cursor.tunnel == ipv6);
    EXPECT_EQ(job.cursor.uiTnlGrpCursor, 33u);
}

}  // namespace
