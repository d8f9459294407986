// Changes of role, the stop of work, and overload.
#include "frame/alarm.h"
#include "frame/jobs.h"
#include "host/cpu_load.h"
#include "tests/support/component_test.h"
#include "zok/cpu_load.h"

namespace {

using testing::ElementsAre;
using testing::SizeIs;

// Drives role changes by handing encoded control messages straight to the board, so a test sees
// the handler's own return value first. Whatever goes over the bus or runs in a job comes later,
// when a test calls Settle or Advance.
class HaControl : public ComponentTest {
protected:
    // Past the bus, so that no job gets a slice.
    int32_t Order(BEQ_MSG_TYPE_E type) { return firstBoard.Deliver(haAgent.Encode(firstBoard.id, type)); }

    // The notice carries the probe's id as its sender, so the reply comes back to
    // support.received, but not before the bus has run.
    int32_t Notify(sim::Payload notice) {
        return firstBoard.Deliver({support.id, firstBoard.id, Interface::Support, std::move(notice)});
    }

    // Fails just the next allocation of this memory class; the one after it succeeds, so a test
    // can repeat the same order and watch it work.
    void FailNext(MemClass memClass) { firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(memClass)); }

    sim::Probe support{bus, 0x30, "support", Interface::Support};
};

TEST_F(HaControl, StandbyStartsWithoutPoolsOrSmoothing) {
    EXPECT_EQ(ctx.work.CompWorkMode, TNQ_HA_ROLE_UNKNOWN);
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Standby), 0);
    EXPECT_EQ(ctx.fes.FesTableState, fesi::kTableComplete);
    EXPECT_EQ(ctx.ha.DateSmoothState, 0);
    EXPECT_EQ(ctx.lsps.pools.auiSelfPoolId.lspXc, 0u);
    EXPECT_EQ(ctx.peers.partner.type, CompType::MasterTnq);
    EXPECT_EQ(ctx.peers.partner.pid, sim::kTnqPid);
}

// A start that fails must leave HadStartWork false, so that the second attempt runs as a full
// first start and creates the pools.
TEST_F(HaControl, StartWithoutPoolsDoesNotCount) {
    FailNext(MemClass::IndexPool);
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Master), -1);
    EXPECT_FALSE(ctx.work.HadStartWork);
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Master), 0);
    EXPECT_NE(ctx.lsps.pools.auiSelfPoolId.lspXc, 0u);
}

TEST_F(HaControl, PromotionTakesOverWhatTheStandbyPutOff) {
    haAgent.StartWork(firstBoard, sim::Role::Standby);
    // A standby collects three leftovers here: its own aging job, an alarm, and a pending BFD
    // deletion. The promotion has to end the job, set the send timer for the alarm and clear the
    // pending flag.
    const auto standbyAging = TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_UPDATE_STALE, ctx);
    TNQ_StartJob(standbyAging, ctx);
    TNQ_AddAlarm(TNQ_EGRESS_LSP_LIMIT_ALARM, ctx);
    ctx.config.uiGlobalBfdDelPending = true;

    EXPECT_EQ(Order(MSG_HA_PROMPT_PRIMARY), 0);
    EXPECT_TRUE(TNQ_IsMaster(ctx));
    EXPECT_FALSE(TNQ_FindJobCb(standbyAging, ctx));
    EXPECT_FALSE(ctx.config.uiGlobalBfdDelPending);
    EXPECT_NE(ctx.diag.alarms.sendTimer, 0u);
    EXPECT_EQ(ctx.lsps.pools.ucSelfIndexRange, IndexHalf::Upper);
    EXPECT_NE(ctx.lsps.pools.auiHapPoolId.lspXc, 0u);
    EXPECT_EQ(ctx.fes.FesTableState, fesi::kTableSmoothing);
    EXPECT_EQ(ctx.ha.DateSmoothState, TNQ_SMOOTH_AFTER_SWITCHOVER);
}

TEST_F(HaControl, PromotionDuringADemotionChangesNothing) {
    StartMaster();
    Advance(5s);
    // Order gives no job a slice, so the demotion is still under way when the promotion arrives in
    // the next line. With a Settle in between, this would test an ordinary promotion instead.
    Order(MSG_HA_STOP_PRIMARY);
    EXPECT_EQ(Order(MSG_HA_PROMPT_PRIMARY), -1);
    EXPECT_TRUE(TNQ_IsStandby(ctx));
    EXPECT_FALSE(ctx.work.PromptPrimary);
    EXPECT_EQ(ctx.fes.FesTableState, fesi::kTableComplete);
    EXPECT_EQ(ctx.ha.DateSmoothState, 0);
    // Lets the answers travel; the refused promotion must be answered exactly once, with -1.
    Settle();
    EXPECT_THAT(haAgent.Results(MSG_HA_PROMPT_PRIMARY), ElementsAre(-1));
}

TEST_F(HaControl, DemotionWithoutItsJobIsAFailure) {
    StartMaster();
    FailNext(MemClass::Job);
    EXPECT_EQ(haAgent.Demote(firstBoard), -1);
    // A flag left set would announce a demotion that no job is there to finish.
    EXPECT_FALSE(ctx.work.DoingMaster2Slave);
}

TEST_F(HaControl, StopReplacesAllJobsByItsOwn) {
    StartMaster();
    TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_UPDATE_STALE, ctx), ctx);
    EXPECT_EQ(Order(MSG_HA_STOP_WORK), 0);
    // Asserted, not just expected, because the next lines dereference the first job of the list.
    ASSERT_EQ(ctx.jobs.list.Size(), 1u);
    const ZOK_JOB_ID first = ctx.jobs.list.First()->uiJobId;
    EXPECT_EQ(ctx.jobs.list.First()->stJobKey.uiJobType, TNQ_JOB_TYPE_STOP_WORK);
    // The pools are gone as soon as the order returns, before the stop job has had a slice.
    EXPECT_EQ(ctx.lsps.pools.auiSelfPoolId.lspXc, 0u);

    // A repeated stop keeps the running job: the same id shows that it was neither replaced nor
    // restarted.
    EXPECT_EQ(Order(MSG_HA_STOP_WORK), 0);
    EXPECT_EQ(ctx.jobs.list.First()->uiJobId, first);
}

TEST_F(HaControl, StopWithoutItsJobIsAnsweredAtOnce) {
    StartMaster();
    FailNext(MemClass::Job);
    EXPECT_EQ(haAgent.StopWork(firstBoard), -1);
    EXPECT_EQ(haAgent.StopWork(firstBoard), 0);
}

TEST_F(HaControl, OverloadStateIsKeptOnlyByAMaster) {
    StartMaster();
    EXPECT_EQ(Notify(Hex("000c 00 17 00000001 00000003")), 0);
    EXPECT_EQ(Notify(Hex("000c 00 17 00000002 00000004")), TNQ_ERR_FAILED);
    haAgent.Demote(firstBoard);
    // Demoted, the component still accepts and answers the notice, but does not store its state:
    // the value stays at the 3 taken as master, not 5. All three notices get a reply, even the one
    // refused with TNQ_ERR_FAILED.
    EXPECT_EQ(Notify(Hex("000c 00 17 00000001 00000005")), 0);
    Settle();
    EXPECT_EQ(ctx.work.OverLoadState, 3);
    EXPECT_THAT(support.received, SizeIs(3));
}

class CpuOverload : public HaControl {
protected:
    CpuOverload() {
        // Both the specification and the platform's level have to be in place before StartMaster,
        // since the tests expect the component to hold level 1 right after its start.
        config.StoreSpecification(cfgi::kQebCpuOverload, 1);
        zok::Service<zok::CpuLoad>().overloadLevel = 1;
        StartMaster();
    }
};

TEST_F(CpuOverload, OnlyAValidLevelForThisComponentIsTaken) {
    EXPECT_EQ(ctx.work.CPUOverload, 1);
    // The rows run in order on one board. The first three differ from an acceptable notice in the
    // last word, in the level 6, and in a missing byte, so each leaves level 1. The last row has
    // another element in front, which must be skipped to reach level 3. A row added after it would
    // start from 3.
    const std::pair<const char*, int> kCases[] = {
        {"0014 00 96 00000000 0006 0008 00000003 00008102", 1},
        {"0014 00 96 00000000 0006 0008 00000006 00008101", 1},
        {"0013 00 96 00000000 0006 0007 00000003 000081", 1},
        {"0019 00 96 00000000 0005 0001 ff 0006 0008 00000003 00008101", 3},
    };
    for (const auto& [text, level] : kCases) {
        auto notice = Hex(text);
        EXPECT_EQ(Notify(notice), 0) << text;
        EXPECT_EQ(ctx.work.CPUOverload, level) << text;
        Settle();
        // The acknowledgement is the notice itself with only the flag byte changed, so the sent
        // bytes are reused as the expected ones.
        notice[2] = ZOK_MSG_FLAG_ACK;
        EXPECT_EQ(HexText(support.received.back().data), HexText(notice));
    }
}

TEST_F(CpuOverload, CutNoticeIsAcknowledgedButNotApplied) {
    size_t withHeader = 0;
    // The level element of 3 stands before a trailing element. A cut that touches only the
    // trailing one leaves the level readable, and still it must not be taken. Cuts with a whole
    // header return 1 and give one acknowledgement and one fault each; shorter ones return -1 and
    // give neither.
    for (const auto& cut : Truncations(Hex("001c 00 96 00000000 0006 0008 00000003 00008101 0005 0004 00000000"))) {
        const bool hasHeader = cut.size() >= sizeof(ZOK_CTRL_HEADER_S);
        withHeader += hasHeader;
        EXPECT_EQ(Notify(cut), hasHeader ? 1 : -1) << cut.size();
    }
    Settle();
    EXPECT_EQ(ctx.work.CPUOverload, 1);
    EXPECT_THAT(support.received, SizeIs(withHeader));
    EXPECT_THAT(firstBoard.TakeFaults(),
                testing::AllOf(SizeIs(withHeader), testing::Each(testing::HasSubstr("Check length"))));
}

}  // namespace
