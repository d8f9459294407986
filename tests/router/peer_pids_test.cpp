// How the component comes to know its peers: from updates of the PID tables, and from the stored ones.
#include "tests/support/router_test.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

namespace {

using sim::Atom;
using Subscription = sim::HaAgent::Subscription;

// Feeds PID records to the component through the simulated configuration and reads the outcome
// from the lists that the simulated HA agent keeps of subscriptions, cancellations and status
// answers. Records stored before a board starts are found when it starts work; announced and
// withdrawn ones reach it while it runs. The agent's lists grow over a whole test, so a test
// either counts everything since the start or clears a list before the step it judges. Exact
// matchers on these lists catch a doubled subscription as well as a lost one.
constexpr cfgi::CompType kTypes[] = {cfgi::kTem, cfgi::kRsvp, cfgi::kResm,   cfgi::kTnlm, cfgi::kRm4,   cfgi::kRm6,
                                     cfgi::kFes, cfgi::kGfd,  cfgi::kGtpoam, cfgi::kIfm,  cfgi::kWobex, cfgi::kZoban};

// Adding the type to a fixed base gives the types PIDs of their own, so a subscription made for
// the wrong peer shows up in the comparison.
sim::Id PidOf(cfgi::CompType type) { return 0x9000 + type; }

class PeerPids : public RouterTest {
protected:
    // The owner is read from Master() at the time of the call, so build the expected value only
    // once the board meant is the master.
    Subscription OfMaster(sim::Id pid) { return {Master().id, pid}; }

    std::vector<Subscription> OneForEachType() {
        std::vector<Subscription> all;
        for (cfgi::CompType type : kTypes) all.push_back(OfMaster(PidOf(type)));
        return all;
    }
};

TEST_F(PeerPids, EachAnnouncedPidIsSubscribedOnceAndCancelledWhenWithdrawn) {
    StartMaster();
    EXPECT_EQ(haAgent.StartWork(Master(), sim::Role::Master), 0);
    // One answer belongs to StartMaster and one to the explicit second start, which must succeed
    // too and change nothing.
    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(0, 0));

    for (cfgi::CompType type : kTypes) config.Announce(type, PidOf(type));
    // The matcher ignores order but counts repeats: the twelve types must give twelve
    // subscriptions, and a thirteenth would fail.
    EXPECT_THAT(haAgent.subscriptions, UnorderedElementsAreArray(OneForEachType()));

    for (cfgi::CompType type : kTypes) config.Withdraw(type, PidOf(type));
    EXPECT_THAT(haAgent.cancellations, UnorderedElementsAreArray(OneForEachType()));
}

TEST_F(PeerPids, EachStoredPidIsSubscribedOnceHoweverOftenWorkIsStarted) {
    // The records have to be in the configuration before the master starts, since no update
    // announces them later. The second start of work must not subscribe to them again, which would
    // give 24 entries.
    for (cfgi::CompType type : kTypes) config.StorePid(type, PidOf(type));
    StartMaster();
    EXPECT_EQ(haAgent.StartWork(Master(), sim::Role::Master), 0);

    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(0, 0));
    EXPECT_THAT(haAgent.subscriptions, UnorderedElementsAreArray(OneForEachType()));
}

// TEM, RESM, TNLM, the route managers and the WOBEX peer may be kept in the table by VR, live or stored. A delete by
// VR removes only the WOBEX peer: the others stay until their PID table record goes.
TEST_F(PeerPids, PidsKeptByVrAreSubscribedAndADeleteByVrCancelsOnlyWobex) {
    std::vector<Subscription> byVr;
    for (cfgi::CompType type : kTypes) {
        if (!sim::ConfigPeer::MayBeByVr(type)) continue;
        config.byVr.insert(type);
        byVr.push_back(OfMaster(PidOf(type)));
    }
    // TEM alone is stored before the start and the others are announced live afterwards, so that
    // both ways in are covered with records kept by VR.
    config.StorePid(cfgi::kTem, PidOf(cfgi::kTem));
    StartMaster();
    EXPECT_EQ(haAgent.StartWork(Master(), sim::Role::Master), 0);
    EXPECT_THAT(haAgent.subscriptions, ElementsAre(OfMaster(PidOf(cfgi::kTem)))) << "restored from the stored table";

    for (cfgi::CompType type : kTypes) {
        if (config.byVr.contains(type) && type != cfgi::kTem) config.Announce(type, PidOf(type));
    }
    // The list still holds TEM's subscription from the start, so this also shows that the live
    // records did not bring a second one for it.
    EXPECT_THAT(haAgent.subscriptions, UnorderedElementsAreArray(byVr));

    for (cfgi::CompType type : kTypes) config.MoveOutOfVr(type, PidOf(type));
    config.Withdraw(cfgi::kWobex, PidOf(cfgi::kWobex));
    // WOBEX is withdrawn after the move as well, yet exactly one cancellation may result from both
    // steps, and none for another type.
    EXPECT_THAT(haAgent.cancellations, ElementsAre(OfMaster(PidOf(cfgi::kWobex))));
    // An empty table proves that the deletes by VR took place, so the missing cancellations are
    // not due to records left untouched.
    EXPECT_EQ(config.StoredOf<cfgi::PidByVrRecord>().size(), 0u);
}

TEST_F(PeerPids, ARepeatedStatusIsOnlyAcknowledgedButForTheInterfaceManagersGoing) {
    config.StorePid(cfgi::kIfm, 0x91);
    StartMaster();
    // Counts the events so far that contain the text. The two texts used below do not overlap:
    // "state available" is not part of "state unavailable".
    const auto logged = [&](std::string_view text) {
        return std::ranges::count_if(Master().Reports().events,
                                     [&](const auto& event) { return event.text.find(text) != text.npos; });
    };
    for (int i = 0; i < 2; ++i) haAgent.SetAvailable(0x91);
    for (int i = 0; i < 2; ++i) haAgent.SetUnavailable(0x91);

    EXPECT_EQ(logged("IFM state available"), 1);
    // Both losses are logged, whereas of the two arrivals only the first is. All four are
    // acknowledged.
    EXPECT_EQ(logged("IFM state unavailable"), 2);
    EXPECT_EQ(haAgent.statusAnswers, std::vector(4, OfMaster(0x91)));
}

TEST_F(PeerPids, ARepeatedStatusStartsNothingWithAPeerThatIsInStep) {
    StartAll();
    size_t toPeers = 0;
    // Counts what the master sends to anyone but the HA agent, whose acknowledgements are
    // expected. The observer refers to a local counter and is therefore removed before the test
    // ends.
    bus.observers.push_back(
        [&](const sim::Envelope& message) { toPeers += message.from == Master().id && message.to != haAgent.id; });
    haAgent.statusAnswers.clear();

    // A copy, so that a subscription added during the loop could neither disturb the iteration nor
    // slip into the expected answers.
    const std::vector<Subscription> peers = haAgent.subscriptions;
    for (const Subscription& peer : peers) haAgent.SetAvailable(peer.pid);
    bus.observers.pop_back();

    // Without real peers in the list, the count of zero messages below would prove nothing.
    EXPECT_THAT(peers, testing::IsSupersetOf({OfMaster(tem.id), OfMaster(rsvp.id), OfMaster(labelAgent.id)}));
    EXPECT_EQ(haAgent.statusAnswers, peers);
    EXPECT_EQ(toPeers, 0u);
}

TEST_F(PeerPids, OnlyThisRoutersStoredPeersAreRestoredAndInTheOrderOfTheirTypes) {
    // The router's identity, LR 3 and VR 4, must be in the environment before the master starts
    // and restores its peers.
    Master().Platform().environment[ZOK_ENV_LR_ID] = 3;
    Master().Platform().environment[ZOK_ENV_VR_ID] = 4;
    // The records go in against the order of the types, and 0xBAD marks those of other routers. A
    // record by LR is matched by its LR alone: FES with LR 3 is restored although its VR is 5,
    // while TNLM by VR with the same VR 5 is not.
    config.Store(cfgi::PidByVrRecord{.compType = Raw(cfgi::kResm), .pid = 0x94, .lrId = 3, .vrId = 4});
    config.Store(cfgi::PidByVrRecord{.compType = Raw(cfgi::kTnlm), .pid = 0xBAD, .lrId = 3, .vrId = 5});
    config.Store(cfgi::PidByLrRecord{.compType = Raw(cfgi::kFes), .pid = 0x93, .lrId = 3, .vrId = 5});
    config.Store(cfgi::PidByLrRecord{.compType = Raw(cfgi::kFes), .pid = 0xBAD, .lrId = 4});
    config.Store(cfgi::PidRecord{.compType = Raw(cfgi::kRsvp), .lrId = 3, .vrId = 4, .pid = 0x92});
    config.Store(cfgi::PidRecord{.compType = Raw(cfgi::kRsvp), .lrId = 4, .vrId = 4, .pid = 0xBAD});
    config.Store(cfgi::PidRecord{.compType = Raw(cfgi::kRsvp), .lrId = 3, .vrId = 3, .pid = 0xBAD});
    config.Store(cfgi::PidRecord{.compType = Raw(cfgi::kTem), .lrId = 3, .vrId = 4, .pid = 0x91});
    StartMaster();

    EXPECT_THAT(haAgent.subscriptions, ElementsAre(OfMaster(0x91), OfMaster(0x92), OfMaster(0x93), OfMaster(0x94)));
}

TEST_F(PeerPids, AStandbyKeepsItsPeersAndSubscribesOnlyWhenPromoted) {
    config.StorePid(cfgi::kTem, 0x91);
    ASSERT_EQ(firstBoard.Construct(), 0);
    ASSERT_EQ(haAgent.StartWork(firstBoard, sim::Role::Standby), 0);
    config.Announce(cfgi::kRsvp, 0x92);
    config.Announce(cfgi::kResm, 0x93);
    config.Withdraw(cfgi::kResm, 0x93);
    // TEM is stored, RSVP announced and RESM announced and withdrawn by now, and the standby has
    // told the HA agent of none of it.
    EXPECT_THAT(haAgent.subscriptions, IsEmpty());
    EXPECT_THAT(haAgent.cancellations, IsEmpty());

    ASSERT_EQ(haAgent.Promote(firstBoard), 0);
    // RESM is missing because its withdrawal was followed while the board was still a standby.
    EXPECT_THAT(haAgent.subscriptions, testing::UnorderedElementsAre(OfMaster(0x91), OfMaster(0x92)));
}

TEST_F(PeerPids, ARestartedBoardFindsWhatWasAnnouncedBeforeItDied) {
    StartMaster();
    config.Announce(cfgi::kRsvp, 0x91);
    config.Announce(cfgi::kRsvp, 0x92);
    // Two PIDs of one type are known at this point, and withdrawing the older must leave the newer
    // in place.
    config.Withdraw(cfgi::kRsvp, 0x91);
    Master().Crash();
    haAgent.subscriptions.clear();

    StartMaster();
    EXPECT_THAT(haAgent.subscriptions, ElementsAre(OfMaster(0x92)));
}

TEST_F(PeerPids, RecordsThatChangeNothingAreStillAnswered) {
    StartMaster();
    config.Announce(cfgi::kTem, 0x91);
    config.Announce(cfgi::kRsvp, 0x92);
    haAgent.subscriptions.clear();

    // All eight records travel in one update, so one that is passed over must not keep those after
    // it from getting an outcome.
    const auto answer = config.Update({
        config.PidAtom(cfgi::kRsvp, 0x92),                                                       // a repeat
        config.PidAtom(cfgi::kRsvp, 0x93, QOB_OP_DELETE),                                        // never known
        config.PidAtom(cfgi::kResm, 0x94, QOB_OP_UPDATE),                                        // no such operation
        Atom::Of(cfgi::PidByVrRecord{.compType = Raw(cfgi::kTem), .pid = 0x91}, QOB_OP_DELETE),  // not by this table
        Atom::Of(cfgi::PidRecord{.compType = Raw(cfgi::kIfm), .pid = 0x95}),                     // in the wrong tables
        Atom::Of(cfgi::PidByLrRecord{.compType = Raw(cfgi::kArp), .pid = 0x96}),
        Atom::Of(cfgi::PidByLocRecord{.compType = Raw(cfgi::kTem), .pid = 0x97}),
        Atom::Of(cfgi::PidByIfGroupRecord{.compType = Raw(cfgi::kArp), .pid = 0}),
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcomes.size(), 8u);
    EXPECT_THAT(haAgent.subscriptions, IsEmpty());
    EXPECT_THAT(haAgent.cancellations, IsEmpty());
}

TEST_F(PeerPids, ACutUpdateOrRecordAnnouncesNobody) {
    StartMaster();
    const Atom whole = config.PidAtom(cfgi::kTem, 0x91);
    // Cuts are made at two levels: first the encoded message is shortened and handed straight to
    // the master, then a shortened record is sent inside an otherwise complete update. Neither may
    // be answered or lead to a subscription.
    sim::Envelope message = config.Encode({ENUM_MSG_APPCFGI_CFG_UPDATE_REQ, {whole}});
    for (const auto& cut : Truncations(message.data)) {
        message.data = cut;
        Master().Deliver(message);
    }
    for (const auto& cut : Truncations(*whole.record)) config.Update({{whole.classId, QOB_OP_ADD, cut}});

    EXPECT_THAT(config.answers, IsEmpty());
    EXPECT_THAT(haAgent.subscriptions, IsEmpty());
}

}  // namespace
