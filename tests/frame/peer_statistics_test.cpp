// Continued verification, what the platform's statistics libraries are told, and memory overload.
#include "frame/peers.h"
#include "frame/statistics.h"
#include "frame/verification.h"
#include "host/statistics.h"
#include "store/rsvp.h"
#include "tests/support/component_test.h"

namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::Pair;
using testing::SizeIs;

// Works on a started master with one known client, tem, whose PID is set by hand instead of
// through a PID message. Results are read from what the simulated platform recorded: diagnostics,
// synchronisations and collected figures.
class Reporting : public ComponentTest {
protected:
    Reporting() {
        StartMaster();
        tem.pid = sim::kTemPid;
    }

    std::vector<std::string> Diagnostics(uint32_t logId) {
        std::vector<std::string> texts;
        for (const auto& record : firstBoard.Reports().diagnostics) {
            if (record.logId == logId) texts.push_back(record.text);
        }
        return texts;
    }

    // The PIDs in queue order; the front is the next to be asked.
    std::vector<uint32_t> Turns() const {
        std::vector<uint32_t> pids;
        for (const VerifyTurn& turn : ctx.peers.verifyTurns) pids.push_back(turn.pid);
        return pids;
    }

    // A reference member is bound before the constructor body runs, so the constructor can already
    // write through it.
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
};

TEST_F(Reporting, ClientsTakeTurnsInContinuedVerification) {
    // Adding the same client twice gives it one turn. The call for resm, which has been given no
    // PID here, adds none, while creating an RSVP client queues it without a further call.
    TNQ_AddConVerifyComp(tem, ctx);
    TNQ_AddConVerifyComp(tem, ctx);
    TNQ_AddConVerifyComp(ctx.peers.resm, ctx);
    TNQ_RSVP_INFO_S& first = *TNQ_CreateRsvpInfo(sim::kRsvpPid, ctx);
    TNQ_RSVP_INFO_S& second = *TNQ_CreateRsvpInfo(sim::kRsvpPid + 1, ctx);
    ctx.config.ucPeriodVerifyEnable = 1;
    EXPECT_EQ(TNQ_ProcVerifyDelayTimer({}, ctx), TNQ_ERR) << "none takes part";
    // When no client takes part, the order ends as it began, so a fruitless round costs nobody its
    // place.
    EXPECT_THAT(Turns(), ElementsAre(tem.pid, first.pid, second.pid));

    first.ucSubVerifyFlag = TNQ_SUB_VERIFY_ON;
    TNQ_StartDelayVerifyTimer(ctx);
    Advance(30s);
    // From tem, first, second the turn passes over tem, which goes to the back, and falls to
    // first, which goes behind it: second, tem, first.
    EXPECT_THAT(Turns(), ElementsAre(second.pid, tem.pid, first.pid));
}

TEST_F(Reporting, AClientThatGoesWhileVerifyingHandsTheTurnOn) {
    TNQ_AddConVerifyComp(tem, ctx);
    TNQ_RSVP_INFO_S& rsvp = *TNQ_CreateRsvpInfo(sim::kRsvpPid, ctx);
    // Both clients are marked as verifying, so the loss of either one would leave the turn hanging
    // if it were not handed on.
    tem.ucProcState = rsvp.ucProcState = SmoothReason::Verification;
    TNQ_ClearTemInfo(tem, ctx);
    EXPECT_NE(ctx.timers.delayedVerify, 0u);
    Advance(30s);
    TNQ_ClearRsvpInfo(rsvp, ctx);
    // With the second client gone too, nobody is left to take a turn, so no timer may remain.
    EXPECT_EQ(ctx.timers.delayedVerify, 0u);
}

TEST_F(Reporting, OnlyAVerificationThatChangedSomethingIsLogged) {
    // Nine tunnels verified without any change must not be logged. Only the egress OAM figures,
    // with one deletion, give a line, and the further cycles must not repeat it.
    TNQ_CurrentSmoothRecord(tem)->tunnels = {.verified = 9};
    TNQ_CurrentSmoothRecord(tem)->egressOam = {.verified = 4, .deleted = 1};
    for (int cycle = 0; cycle < 11; ++cycle) TNQ_RecordTemCommVfyLog(tem, ctx);
    EXPECT_THAT(Diagnostics(0x09731007),
                ElementsAre(EndsWith("Egress OAM: verify number 4, add number 0, modify number 0, delete number 1.")));
    EXPECT_EQ(tem.verifyLogSlot, 0);
}

TEST_F(Reporting, SynchronisationsAreCountedExceptAfterASwitchover) {
    // Held by reference, so it shows the records made by the calls below.
    auto& syncs = firstBoard.Platform().Service<zok::DataSyncs>().byPeerAndKey;
    // Two flags in one call count as two kinds of change, which gives the two pairs with a count
    // of 1 each.
    const uint32_t both = TNQ_SYNC_GROUP_CREATED | TNQ_SYNC_GROUP_UPDATED;
    TNQ_DSYNC_UpdateTunnelGroupStatistics(SyncObject::AssociatedGroup, tem, both, ctx);
    Advance(2s);
    TNQ_DSYNC_AddAllEndTimeStamp(tem, ctx);
    // From here on a new synchronisation is accepted with TNQ_OK but leaves no record, so the size
    // stays 1.
    TNQ_SetTemAndRsvpSmoothState(ctx);
    EXPECT_EQ(TNQ_DSYNC_AddBeginTimeStamp(tem, {SyncObject::Tunnel}, ctx), TNQ_OK);

    ASSERT_THAT(syncs, SizeIs(1));
    const auto& sync = syncs.at({tem.pid, "TNQ(7-0)"});
    EXPECT_EQ(sync.endMs - sync.beginMs, 2'000u);
    EXPECT_THAT(sync.countsByType, ElementsAre(Pair(1, 1), Pair(2, 1)));
}

TEST_F(Reporting, TheCollectorWritesNoMoreValuesThanAskedFor) {
    const auto figures = firstBoard.Platform().Service<zok::Performance>().Collect({0, 8012}, "STATIC-CRLSP");
    EXPECT_THAT(figures.value(), ElementsAre(Pair("Egress count", 0), Pair("Ingress Count", 0), Pair("Total Count", 0),
                                             Pair("Transit Count", 0)));

    // One element more than the collector is told about: the third must stay untouched. Four
    // figures exist for this class, so a limit that was ignored would show in it.
    PM_VALUE_S values[3]{};
    EXPECT_EQ(TNQ_CollectKpiData(0, 8013, "", values, 2, &ctx), PM_UNKNOWN_CLASS);
    EXPECT_EQ(TNQ_CollectKpiData(0, 8012, "", values, 0, &ctx), PM_BAD_ARGUMENT);
    EXPECT_EQ(values[0].dataType, 0u);
    EXPECT_EQ(TNQ_CollectKpiData(0, 8012, "", values, 2, &ctx), PM_COLLECTED);
    EXPECT_EQ(values[1].dataType, 259u);
    EXPECT_EQ(values[2].dataType, 0u);
}

// Used by both the overload notices and the memory level reports, so each test counts only lines
// from its own board.
constexpr uint32_t kOverloadLog = 0x09061072;

TEST_F(Reporting, AnOverloadNoticeIsRecordedWhenItChangesSomething) {
    auto notify = [&](uint32_t count, uint32_t kind, uint32_t state) {
        return firstBoard.Deliver(haAgent.Encode(firstBoard.id, MSG_HA_NOTIFYOVLOAD, {0, count, 0, kind, 5, state}));
    };
    EXPECT_EQ(notify(2, BEQ_OVLOAD_MEMORY, 1), TNQ_ERR) << "fewer records than it says";
    EXPECT_EQ(notify(1, BEQ_OVLOAD_MEMORY + 1, 1), TNQ_OK);
    // The first 2 comes while nothing is overloaded and is not logged. The first 1 is, its
    // repetition is not, and both notices with 3 are, which makes three lines.
    for (uint32_t state : {2, 1, 1, 3, 3}) notify(1, BEQ_OVLOAD_MEMORY, state);
    EXPECT_THAT(Diagnostics(kOverloadLog),
                ElementsAre("TNQ_MEM_OVLOAD: Proccess memory overload notify, OsNodID:5, OvldState:1.",
                            EndsWith("OvldState:3."), EndsWith("OvldState:3.")));
    EXPECT_FALSE(ctx.overload.MemOvldState);
}

TEST_F(Reporting, StaleBlocksAtTheHighestMemoryLevelAreReportedAsAFailure) {
    auto report = [&](uint32_t level) {
        const Result result = firstBoard.Deliver(haAgent.Encode(firstBoard.id, MSG_HA_MEMRELI_NOTIFY_STATUS,
                                                                {level, 1, 0, 0, firstBoard.id, 0, 0, 2, 0, 0}));
        Settle();
        return result;
    };
    // Drops whatever the start sent, so that only messages caused by the reports count.
    haAgent.others.clear();
    // One block below the limit of 10,485,760. The count reaches it only after level 3 has been
    // reported, and a repeated level 3 is not a change, so the second report stays silent too.
    ctx.ha.staledBlockNum = 10'485'759;
    report(3);
    ++ctx.ha.staledBlockNum;
    report(3);
    EXPECT_EQ(report(4), TNQ_ERR);
    EXPECT_EQ(firstBoard.Deliver(haAgent.Encode(firstBoard.id, MSG_HA_MEMRELI_NOTIFY_STATUS, {0})), TNQ_ERR);
    // Leaves level 3, so that the next report of 3 counts as a change again. Without this step the
    // failure would not be sent.
    report(2);
    EXPECT_THAT(haAgent.others, IsEmpty());

    report(3);
    ASSERT_THAT(haAgent.others, SizeIs(1));
    EXPECT_EQ(haAgent.others[0].Type(), MSG_HA_OBJECT_FAILURE);
    // The level changes to 3, to 2 and back to 3 give one line each; the repeated 3 and the two
    // refused reports give none.
    EXPECT_THAT(Diagnostics(kOverloadLog), SizeIs(3));
    EXPECT_THAT(Diagnostics(kOverloadLog).back(),
                EndsWith("memLevel 3 isTop3 1, OvldState:1 staledBlockNum 10485760."));
}

}  // namespace
