// The OAM of a ring's spans and the ring's alarms from outside: fault detection's alarm bits raise and clear
// the alarms at the alarm service, the master alone tells it, and a refused one goes again at the next pass.
// A failover, while the spans are being reserved or after an APS switch, leaves the engines, the labels and
// the reservations as they were, and the alarm service with exactly the alarms still raised.
#include "tests/router/ring_fixture.h"
#include "tnq/log.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr uint32_t kApsSwitchEast = 0x09062037;
constexpr uint32_t kLocvEast = 0x0906203B;
constexpr uint32_t kRingBwFail = 0x09062078;
constexpr uint32_t kLocv = 0x10;
constexpr uint32_t kLocvOther = 0x1000000;

using Told = std::vector<std::pair<uint32_t, FM_STATE_E>>;

class RingAlarms : public RingRouterTest {
protected:
    RingAlarms() {
        StartFaultAgent(tpOamAgent);
        Settle();
    }

    // What a board told the alarm service since it started, in order.
    static Told TellsOf(sim::ControlBoard& board) {
        Told told;
        for (const zok::AlarmReport& report : board.Reports().alarms) told.emplace_back(report.alarmId, report.state);
        return told;
    }

    // What the alarm service holds raised after these, told in this order.
    static std::set<uint32_t> Raised(const Told& told) {
        std::set<uint32_t> raised;
        for (const auto& [id, state] : told) {
            if (state == FM_ALARM_RAISE) {
                raised.insert(id);
            } else {
                raised.erase(id);
            }
        }
        return raised;
    }

    void Locv(uint8_t direction, uint32_t bits) {
        ASSERT_TRUE(tpOamAgent.NotifyRingAlarm(kRing, direction, bits));
        Settle();
    }
};

TEST_F(RingAlarms, BothSpansAreSubscribedAndLocvSetByBothItsBitsStaysUntilBothClear) {
    Configure();
    for (uint8_t direction : {1, 2}) {
        EXPECT_TRUE(tpOamAgent.subscriptions.contains(sim::FaultAgent::RingSubscription(kRing, direction)));
    }
    struct Step {
        uint32_t bits;
        bool raised;
    };
    for (const Step& step : {Step{kLocv, true}, Step{kLocv | kLocvOther, true}, Step{kLocvOther, true}, Step{0, false},
                             Step{kLocvOther, true}, Step{kLocv, true}, Step{0, false}}) {
        Locv(1, step.bits);
        EXPECT_EQ(Raised(TellsOf(Master())).contains(kLocvEast), step.raised) << std::hex << step.bits;
    }
    Told clears;
    for (const auto& told : TellsOf(Master())) {
        if (told.second == FM_ALARM_CLEAR) clears.push_back(told);
    }
    EXPECT_THAT(clears, ElementsAre(Pair(kLocvEast, FM_ALARM_CLEAR), Pair(kLocvEast, FM_ALARM_CLEAR)))
        << "cleared only once both bits were";

    config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
    Settle();
    EXPECT_TRUE(tpOamAgent.subscriptions.empty()) << "the delete unsubscribes both spans";
    ExpectNothingLeft();
}

// The road's end: a ring in service whose APS switch and LOCV alarms are still raised, with a standby, goes
// with its basic view. No peer, display or alarm holds anything of it afterwards, on either board.
TEST_F(RingAlarms, TheDeleteOfARingWithItsAlarmsRaisedLeavesNothingOfItAnywhere) {
    StartStandby();
    Configure();
    StartFei();
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    Locv(1, kLocv);
    ASSERT_EQ(Raised(TellsOf(Master())), (std::set<uint32_t>{kApsSwitchEast, kLocvEast}));

    config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
    Settle();
    EXPECT_THAT(Raised(TellsOf(Master())), IsEmpty()) << "the delete clears the ring's alarms";
    EXPECT_THAT(TellsOf(Standby()), IsEmpty());
    EXPECT_TRUE(tpOamAgent.subscriptions.empty());
    for (uint8_t sink : {1, 3}) {
        for (uint32_t at = 0; at < 8; at += 2) EXPECT_FALSE(labelAgent.Holds(4000 + sink * 10 + at)) << int{sink};
    }
    const sim::Payload noRings(12, 0);
    for (const sim::Id board : {sim::kTnqPid, Standby().id}) {
        SCOPED_TRACE(board);
        for (uint32_t classId : {CLASSID_DIMDYN_RINGBASICSTU, CLASSID_DIMDYN_RINGPROTINFO, CLASSID_DIMDYN_RINGBWINFO,
                                 CLASSID_DIMDYN_RINGMAPINFO, CLASSID_DIMDYN_RINGVITUALINFO, CLASSID_DIMDYN_RINGSINKINFO,
                                 CLASSID_DIMDYN_RINGSTATISTIC}) {
            const std::vector<sim::Condition> conditions = classId == CLASSID_DIMDYN_RINGMAPINFO ||
                                                                   classId == CLASSID_DIMDYN_RINGVITUALINFO ||
                                                                   classId == CLASSID_DIMDYN_RINGSINKINFO
                                                               ? std::vector<sim::Condition>{{1, be32{kRing}}}
                                                               : std::vector<sim::Condition>{};
            std::vector<sim::Payload> records;
            for (const sim::ConfigAnswer& page : config.Pages(sim::Atom::Query(classId, conditions), board)) {
                records.insert(records.end(), page.records.begin(), page.records.end());
            }
            if (classId == CLASSID_DIMDYN_RINGSTATISTIC) {
                EXPECT_THAT(records, ElementsAre(noRings));
            } else {
                EXPECT_THAT(records, IsEmpty()) << classId;
            }
        }
    }
    ExpectNothingLeft();
}

TEST_F(RingAlarms, OnlyTheMasterTellsTheAlarmServiceAndARefusedAlarmGoesAgainAtTheNextPass) {
    StartStandby();
    Configure();
    Master().Reports().alarmRefusals = 1;
    Locv(1, kLocv);
    EXPECT_THAT(TellsOf(Master()), IsEmpty()) << "refused";
    Advance(std::chrono::seconds{601});
    Settle();
    EXPECT_THAT(TellsOf(Master()), ElementsAre(Pair(kLocvEast, FM_ALARM_RAISE)));

    Master().Reports().alarmRefusals = 1;
    Locv(1, 0);
    EXPECT_EQ(TellsOf(Master()).size(), 1U);
    Advance(std::chrono::seconds{601});
    Settle();
    EXPECT_THAT(TellsOf(Master()), ElementsAre(Pair(kLocvEast, FM_ALARM_RAISE), Pair(kLocvEast, FM_ALARM_CLEAR)));
    EXPECT_THAT(TellsOf(Standby()), IsEmpty());
}

TEST_F(RingAlarms, ARefusedReservationRaisesTheBandwidthAlarmAndReleasesBothSpansUntilTheRetryHolds) {
    resm.RefuseReservations();
    Configure();
    EXPECT_EQ(resm.ReservedOn(kEastIf), 0U);
    EXPECT_EQ(resm.ReservedOn(kWestIf), 0U);
    EXPECT_EQ(Raised(TellsOf(Master())), std::set<uint32_t>{kRingBwFail});
    Advance(std::chrono::seconds{3});
    Settle();
    EXPECT_EQ(resm.ReservedOn(kEastIf), kBandwidth);
    EXPECT_EQ(resm.ReservedOn(kWestIf), kBandwidth);
    EXPECT_THAT(Raised(TellsOf(Master())), IsEmpty()) << "the reservation cleared it";
}

// The first master's answers from the resource manager are lost with it: the new one reserves in the
// manager's smoothing what the manager already holds, once.
TEST_F(RingAlarms, AFailoverWhileTheSpansAreReservedInstallsTheRingOnce) {
    StartStandby();
    bus.Drop({.from = resm.id}, 2);
    Configure();
    ASSERT_EQ(RingObjectsIn(engine), 0U) << "the ring is still being reserved";
    ASSERT_EQ(resm.ReservedOn(kEastIf), kBandwidth);
    Failover();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    EXPECT_EQ(resm.ReservedOn(kEastIf), kBandwidth);
    EXPECT_EQ(resm.ReservedOn(kWestIf), kBandwidth);
    for (const sim::ForwardingEngine* at : {&engine, &secondEngine}) {
        EXPECT_EQ(at->tables.rings.size(), 1U);
        EXPECT_EQ(at->tables.ringLsps.size(), 2U);
    }
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    EXPECT_THAT(Raised(TellsOf(Master())), IsEmpty());
}

TEST_F(RingAlarms, AFailoverAfterAnApsSwitchKeepsTheEnginesAndExactlyTheAlarmsStillRaised) {
    StartStandby();
    Configure();
    StartFei();
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    Locv(1, kLocv);
    Locv(2, kLocv);
    Locv(2, 0);
    Settle();
    Told told = TellsOf(Master());
    ASSERT_EQ(Raised(told), (std::set<uint32_t>{kApsSwitchEast, kLocvEast}));
    const sim::ForwardingTables before = engine.tables;
    const sim::ForwardingTables secondBefore = secondEngine.tables;

    Failover();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    EXPECT_TRUE(engine.tables == before) << engine.tables;
    EXPECT_TRUE(secondEngine.tables == secondBefore);
    EXPECT_EQ(resm.ReservedOn(kEastIf), kBandwidth) << "nothing reserved twice";
    EXPECT_EQ(resm.ReservedOn(kWestIf), kBandwidth);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    const Told again = TellsOf(Master());
    told.insert(told.end(), again.begin(), again.end());
    EXPECT_EQ(Raised(told), (std::set<uint32_t>{kApsSwitchEast, kLocvEast}));
    EXPECT_EQ(Raised(again), (std::set<uint32_t>{kApsSwitchEast, kLocvEast})) << "the new master raises them anew";

    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 0, .state = 1, .alarmEvent = 0});
    Locv(1, 0);
    const Told last = TellsOf(Master());
    told.insert(told.end(), last.begin() + static_cast<std::ptrdiff_t>(again.size()), last.end());
    EXPECT_THAT(Raised(told), IsEmpty());
}

// A new master raises the alarms of the APS events that its standby stored, and clears only the alarms that it
// still holds from an earlier time as master: it walks no event bit without an alarm (those above 8), and clears
// no alarm that it never raised. The board that comes back as master clears the switch alarm that it held while
// the other cleared it, so that its next pass does not raise it again.
TEST_F(RingAlarms, ANewMasterRaisesTheStoredApsAlarmsAndClearsOnlyThoseItHolds) {
    constexpr uint32_t kApsLostWest = 0x09062055;
    for (const DebugLevel level : {DebugLevel::Error, DebugLevel::Info}) {
        ASSERT_EQ(config.Act(cfgi::DebugSwitchAction{.switchValue = Raw(level)}), 0);
        debugSwitches |= Raw(level);
    }
    StartStandby();
    Configure();
    StartFei();
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 0x1});
    fei.Report(1, TNQ_RING_DIRECTION_WEST, {.switchResult = 0, .state = 1, .alarmEvent = 0x4});
    Settle();
    sim::ControlBoard& first = Master();
    sim::ControlBoard& second = Standby();
    Told told = TellsOf(first);
    ASSERT_EQ(Raised(told), (std::set<uint32_t>{kApsSwitchEast, kApsLostWest}));
    const auto failedLookups = [](sim::ControlBoard& board) {
        return std::ranges::count_if(board.Reports().debug, [](const zok::DebugPrint& print) {
            return print.text.find("Failed to get alarm id") != std::string::npos ||
                   print.text.find("Failed to find alarm node when recover") != std::string::npos;
        });
    };
    second.Reports().debug.clear();

    Switchover();
    Settle();
    EXPECT_EQ(Raised(TellsOf(second)), (std::set<uint32_t>{kApsSwitchEast, kApsLostWest}));
    EXPECT_EQ(failedLookups(second), 0);
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 0, .state = 1, .alarmEvent = 0});
    Settle();
    const Told secondTold = TellsOf(second);
    told.insert(told.end(), secondTold.begin(), secondTold.end());
    ASSERT_EQ(Raised(told), (std::set<uint32_t>{kApsLostWest}));

    const size_t firstTold = first.Reports().alarms.size();
    first.Reports().debug.clear();
    Switchover();
    Advance(std::chrono::minutes{11});
    Settle();
    const Told again = TellsOf(first);
    told.insert(told.end(), again.begin() + static_cast<std::ptrdiff_t>(firstTold), again.end());
    EXPECT_EQ(Raised(told), (std::set<uint32_t>{kApsLostWest}));
    EXPECT_EQ(failedLookups(first), 0);
}

}  // namespace
