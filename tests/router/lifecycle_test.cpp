// The component's life as its host and the HA agent see it.
#include "host/config.h"
#include "host/statistics.h"
#include "tests/support/router_test.h"
#include "tnq/entry.h"
#include "tnq/state/memory.h"
#include "zok/crypt.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAreArray;
using Subscription = sim::HaAgent::Subscription;

// The RSVP type stands here twice, under two successive pids, so the tests tell peers apart by pid
// and not by component type. A peer added here joins the expected lists and counts too, as those
// are built from this table.
constexpr std::pair<cfgi::CompType, sim::Id> kPeers[] = {
    {cfgi::kTem, sim::kTemPid},
    {cfgi::kRsvp, sim::kRsvpPid},
    {cfgi::kRsvp, sim::kRsvpPid + 1},
    {cfgi::kFes, sim::kEnginePid},
    {cfgi::kTnlm, sim::kTunnelAgentPid},
    {cfgi::kResm, sim::kResourceManagerPid},
    {cfgi::kZoban, sim::kLabelAgentPid},
    {cfgi::kWobex, 0x800},
    {cfgi::kGfd, 0x900},
};

// Follows the order of the table. A test that compares with EXPECT_EQ therefore checks the order
// of the subscriptions as well, while UnorderedElementsAreArray checks the set and still fails on
// a duplicate.
std::vector<Subscription> AllPeersOf(const sim::ControlBoard& board) {
    std::vector<Subscription> subscriptions;
    for (const auto& [type, pid] : kPeers) subscriptions.push_back({board.id, pid});
    return subscriptions;
}

class Lifecycle : public RouterTest {
protected:
    void StorePeers() {
        for (const auto& [type, pid] : kPeers) config.StorePid(type, pid);
    }
};

TEST_F(Lifecycle, EntryPointsRefuseWhatTheyCannotUse) {
    // The entry points are called directly here and not through the board's own methods, so the
    // test opens the platform's scope itself.
    const zok::Board::Scope scope(firstBoard.Platform());
    EXPECT_EQ(TNQ_Construct(TNQ_STAGE_IDLE, 0, firstBoard.id, nullptr), -1);
    EXPECT_EQ(TNQ_Construct(TNQ_STAGE_INITIALIZE, sim::kTnqPid, 0, nullptr), -1);
    EXPECT_EQ(TNQ_Construct(TNQ_STAGE_IDLE, sim::kTnqPid, firstBoard.id, nullptr), 0);
    // The arguments that pass at the idle stage are refused at this one, as no context has been
    // made yet.
    EXPECT_EQ(TNQ_Construct(TNQ_STAGE_REGISTER, sim::kTnqPid, firstBoard.id, nullptr), -1);
    EXPECT_EQ(TNQ_Destruct(nullptr), -1);

    // The failure strikes once: the first construction below meets it, and the second shows that a
    // failed one does not spoil the board for the next.
    firstBoard.Platform().memory.FailAllocation(1);
    EXPECT_EQ(firstBoard.Construct(), 0x22801075);
    ASSERT_EQ(firstBoard.Construct(), 0);
    void* context = firstBoard.Platform().ComponentContext();
    EXPECT_EQ(TNQ_Construct(3, sim::kTnqPid, firstBoard.id, context), -1);
    EXPECT_EQ(TNQ_ReceiveMsg(nullptr, context), -1);
}

TEST(FailingAllocation, ConstructionFailsOrSucceedsAndLeavesNothing) {
    size_t failures = 0;
    // Each round fails the n-th allocation of a fresh router. If construction made 40 allocations,
    // rounds 1 to 40 would be struck, and round 41 would find its failure still pending and be the
    // last.
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        sim::Router router;
        zok::Board& platform = router.firstBoard.Platform();
        platform.memory.FailAllocation(n);
        const bool constructed = router.firstBoard.Construct() == 0;
        // Must be read before the failure is cancelled, and the cancelling must come before the
        // start of work, whose allocations are not under test here.
        const bool struck = !platform.memory.FailurePending();
        platform.memory.CancelFailure();

        if (constructed) {
            EXPECT_EQ(router.haAgent.StartWork(router.firstBoard, sim::Role::Master), 0);
        } else {
            ++failures;
            // Looked at before the destruction below, so that construction has to free its own
            // blocks and cannot leave them to the destructor.
            EXPECT_EQ(platform.memory.DescribeLive(), "");
            // A host may destruct what failed to construct.
            const zok::Board::Scope scope(platform);
            TNQ_Destruct(platform.ComponentContext());
        }
        ASSERT_THAT(router.ShutDown(), IsEmpty());
        // Stands after the checks, so that the round without a failure is checked like the others.
        if (!struck) break;
    }
    // Guards against a loop that ends early and passes having tested next to nothing.
    EXPECT_GT(failures, TNQ_MEM_HANDLE_COUNT);
}

TEST(FailingAllocation, StartOfWorkCanBeOrderedAgain) {
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        sim::Router router;
        for (const auto& [type, pid] : kPeers) router.config.StorePid(type, pid);
        ASSERT_EQ(router.firstBoard.Construct(), 0);
        zok::Memory& memory = router.firstBoard.Platform().memory;
        memory.FailAllocation(n);
        // The order is delivered directly and the failure cancelled before the bus settles, so
        // that the allocations struck are those made while the board handles this message.
        router.firstBoard.Deliver(
            router.haAgent.Encode(router.firstBoard.id, MSG_HA_START_WORK, {Raw(sim::Role::Master)}));
        const bool struck = !memory.FailurePending();
        memory.CancelFailure();
        router.Settle();
        router.firstBoard.TakeFaults();  // a failed restore raises assertion reports

        EXPECT_EQ(router.haAgent.StartWork(router.firstBoard, sim::Role::Master), 0);
        EXPECT_NE(memory.LiveBlocks(TNQ_MemHandleId(MemClass::IndexPool)), 0u);
        EXPECT_EQ(memory.LiveBlocks(TNQ_MemHandleId(MemClass::ConfigRestore)), 0u) << "the restore has not ended";
        ASSERT_THAT(router.ShutDown(), IsEmpty());
        if (!struck) break;
    }
}

// A board draws anew in each life, as from a true source. Drawing what it drew in its former life, a master
// gave its first self-ping checks the session ids of that life, which its standby could still hold.
TEST_F(Lifecycle, EachLifeOfABoardDrawsAnew) {
    // Crashes the board before drawing, so the two values compared are the first draws of
    // successive lives. True draws of eight bytes would coincide once in 2^64 runs.
    const auto firstDrawOfALife = [](sim::ControlBoard& board) {
        board.Crash();
        const zok::Board::Scope scope(board.Platform());
        std::array<uint8_t, 8> bytes{};
        EXPECT_EQ(CRYPT_random(bytes), ZOK_OK);
        return bytes;
    };
    EXPECT_NE(firstDrawOfALife(secondBoard), firstDrawOfALife(secondBoard));
}

TEST_F(Lifecycle, ConstructionFailsWithoutAJobLibrary) {
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::Job));
    EXPECT_NE(firstBoard.Construct(), 0);
}

TEST_F(Lifecycle, AnnouncedPeersAreSubscribedOnce) {
    StartMaster();
    // The order is acknowledged but does not turn the master into a standby: the peers announced
    // below are still subscribed, which a standby does not do before its promotion.
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Standby), 0);
    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(0, 0));
    EXPECT_THAT(haAgent.subscriptions, IsEmpty());

    for (const auto& [type, pid] : kPeers) config.Announce(type, pid);
    EXPECT_EQ(haAgent.subscriptions, AllPeersOf(firstBoard));
}

TEST_F(Lifecycle, StoredPeersAreSubscribedOnce) {
    StorePeers();
    StartMaster();
    // The pids are known at the first start, which subscribes them all; the second must succeed
    // without subscribing any again.
    StartMaster();
    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(0, 0));
    EXPECT_THAT(haAgent.subscriptions, UnorderedElementsAreArray(AllPeersOf(firstBoard)));
}

TEST_F(Lifecycle, RepeatedStatusIsOnlyAcknowledged) {
    StorePeers();
    StartMaster();
    for (const auto& [type, pid] : kPeers) haAgent.SetAvailable(pid);
    EXPECT_EQ(haAgent.statusAnswers, AllPeersOf(firstBoard));

    std::vector<Interface> sent;
    bus.observers.push_back([&](const sim::Envelope& message) {
        if (message.from == firstBoard.id) sent.push_back(message.interface);
    });
    for (const auto& [type, pid] : kPeers) haAgent.SetAvailable(pid);
    EXPECT_THAT(haAgent.statusAnswers, SizeIs(2 * std::size(kPeers)));
    // One HaControl message for each repeated status, and nothing on any other interface, shows
    // that the board did no more than acknowledge.
    EXPECT_EQ(sent, std::vector(std::size(kPeers), Interface::HaControl));
    // The observer holds a reference to the local vector, so it must go before the test body ends
    // and the bus can call it again.
    bus.observers.clear();
}

TEST_F(Lifecycle, StandbySubscribesWhenItIsPromoted) {
    StorePeers();
    StartMaster();
    StartStandby();
    // Taking the list also empties it, so the checks after the failover see new subscriptions
    // alone. The match shows too that the standby had made none of its own.
    EXPECT_THAT(std::exchange(haAgent.subscriptions, {}), UnorderedElementsAreArray(AllPeersOf(firstBoard)));

    Failover();
    EXPECT_THAT(haAgent.subscriptions, UnorderedElementsAreArray(AllPeersOf(secondBoard)));
    EXPECT_EQ(secondBoard.Platform().Service<zok::Performance>().state, PM_HA_MASTER);

    EXPECT_EQ(haAgent.Promote(secondBoard), 0);
    EXPECT_THAT(haAgent.subscriptions, SizeIs(std::size(kPeers)));
}

TEST_F(Lifecycle, DemotedMasterCancelsItsSubscriptions) {
    StorePeers();
    StartMaster();
    EXPECT_EQ(haAgent.Demote(firstBoard), 0);
    // The second demotion is answered with success but must add no cancellations to the list
    // compared below.
    EXPECT_EQ(haAgent.Demote(firstBoard), 0);
    EXPECT_THAT(haAgent.cancellations, UnorderedElementsAreArray(AllPeersOf(firstBoard)));
}

TEST_F(Lifecycle, StopIsAnsweredOnceEverythingIsReleased) {
    StartAll();
    ASSERT_EQ(rsvp.Connect(sim::Transit()).code, AnswerCode::Success);
    // The answer is read from the results after ten seconds and not from this call, as the LSP
    // connected above has to be released first.
    haAgent.StopWork(firstBoard);
    Advance(10s);
    EXPECT_THAT(haAgent.Results(MSG_HA_STOP_WORK), ElementsAre(0));
    EXPECT_EQ(firstBoard.Platform().memory.LiveBlocks(TNQ_MemHandleId(MemClass::LspAndTunnel)), 0u);
    EXPECT_EQ(haAgent.StopWork(firstBoard), 0);
}

TEST_F(Lifecycle, AStatusCutShortIsNeitherAppliedNorAcknowledged) {
    StartAll();
    haAgent.statusAnswers.clear();
    auto status = haAgent.Encode(firstBoard.id, MSG_HA_PARTNER_STATUS, {sim::kRsvpPid, HA_PARTNER_STATE_UNAVAILABLE});
    for (const auto& cut : Truncations(status.data)) {
        status.data = cut;
        EXPECT_EQ(firstBoard.Deliver(status), -1) << cut.size();
    }
    // Succeeds because RSVP still counts as available; a cut status that had been applied would
    // have marked it unavailable.
    EXPECT_EQ(rsvp.Connect(sim::Transit()).code, AnswerCode::Success);
    EXPECT_THAT(haAgent.statusAnswers, IsEmpty());
}

TEST_F(Lifecycle, FailedRestoreIsAnsweredAndCanBeRetried) {
    StorePeers();
    ASSERT_EQ(firstBoard.Construct(), 0);
    // Naming the memory class aims the failure at the restore's first block, so that allocations
    // made earlier in the start go through.
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::ConfigRestore));
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Master), -1);
    EXPECT_THAT(firstBoard.TakeFaults(), testing::Contains(testing::HasSubstr("tnq restore fail")));
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Master), 0);
    for (const auto& [type, pid] : kPeers) EXPECT_TRUE(haAgent.IsSubscribed(firstBoard, pid)) << pid;
}

TEST_F(Lifecycle, StartWithoutARoleIsAnsweredWithFailure) {
    ASSERT_EQ(firstBoard.Construct(), 0);
    for (const auto& cut : Truncations(Hex("0008 00 08 00000000"))) {
        // A cut with a whole control header is accepted by Deliver, and its failure travels back
        // as an answer of -1. A shorter one is refused by Deliver itself and gets no answer. Four
        // cuts are of the first kind, hence the four failures below before the proper start adds
        // its 0.
        const bool hasHeader = cut.size() >= sizeof(ZOK_CTRL_HEADER_S);
        EXPECT_EQ(firstBoard.Deliver({haAgent.id, firstBoard.id, Interface::HaControl, cut}), hasHeader ? 0 : -1);
        Settle();
    }
    StartMaster();
    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(-1, -1, -1, -1, 0));
}

}  // namespace
