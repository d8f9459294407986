// The static LSP manager's alarms as the alarm service sees them: which alarm each APS event and OAM type
// raises or clears, what it carries, the pass that sends them again, and a standby that only keeps them.
#include "slspm/alarm.h"

#include "frame/alarm.h"
#include "slspm/ring_data.h"
#include "tests/support/component_test.h"

namespace {

using namespace testing;

// The ring and its APS entry point at each other by number, and the numbers differ, so a 5 in an
// alarm's parameters is the ring's id and not the APS index.
constexpr uint32_t kRing = 5;
constexpr uint32_t kAps = 1;

// Each test starts on a master with one ring and its APS entry. An alarm's parameters are run
// together without separators: "05r511d" is the 0 that ApsEvents passes, ring 5, name r5, east
// interface 11 and description d.
class SlspmAlarms : public MasterComponentTest {
protected:
    SlspmAlarms() {
        TNQ_SLSPM_RING_ENTRY_S* ring = nullptr;
        TNQ_SLSPM_CreateRingEntry(kRing, ring, ctx);
        ring->ApsIndex = kAps;
        ring->east.OutIfIndex = 11;
        ring->west.OutIfIndex = 12;
        std::strcpy(ring->acRingName.data(), "r5");
        std::strcpy(ring->ringDesc.data(), "d");
        TNQ_SLSPM_RING_APS_S* aps = nullptr;
        TNQ_SLSPM_CreateRingApsEntry(kAps, aps, ctx);
        aps->RingId = kRing;
        // Cleared after the setup, so that the exact lists expected below hold only what a test
        // itself causes.
        sent.clear();
    }

    TNQ_SLSPM_RING_ENTRY_S& ring() { return *TNQ_SLSPM_FindRing(kRing, ctx); }
    TNQ_SLSPM_RING_APS_S& aps() { return *TNQ_SLSPM_FindRingAps(kAps, ctx); }

    // As the forwarding-engine report does: the alarms first, then the events are stored.
    void ApsEvents(RingDirection direction, uint16_t events) {
        // The call compares the new events with those stored last time; stored first, they would
        // show no change. After 0x5, an 0x1 clears the alarm of bit 0x4 and leaves that of bit 0x1
        // alone.
        EXPECT_EQ(TNQ_SLSPM_ProcRingApsAlarm(kAps, direction, events, 0, ctx), TNQ_OK);
        aps().AlarmEvent(direction) = events;
    }
    // The same order for OAM types, which are stored per side of the ring. The 7 passed here leads
    // the parameters, as in "75r511d".
    void OamTypes(RingDirection direction, uint32_t types) {
        EXPECT_EQ(TNQ_SLSPM_ProcRingOamAlarm(kRing, direction, types, 7, ctx), TNQ_OK);
        ring().Side(direction).OamAlarmType = types;
    }

    // The ids come in the order of the keys, not of the raises: 4 raised after 5 is still listed
    // first.
    std::vector<uint32_t> Raised() const {
        std::vector<uint32_t> ids;
        for (const TNQ_SLSPM_ALARM_NODE_S& node : ctx.slspm.alarm.alarms) ids.push_back(node.key.AlarmId);
        return ids;
    }

    zok::Log<zok::AlarmReport>& sent = firstBoard.Reports().alarms;
};

// FieldsAre: time sent, FM code, state, clear type, severity, time, parameters.
TEST_F(SlspmAlarms, EachApsEventBitRaisesItsAlarmAndAClearedBitClearsIt) {
    // 0x5 is bit 0x1, which raises id 5 with severity 3, and bit 0x4, which raises id 1 with
    // severity 2. Reports go out by bit, while Raised() lists by id.
    ApsEvents(TNQ_RING_DIRECTION_EAST, 0x5);
    EXPECT_THAT(sent, ElementsAre(FieldsAre(_, 0x09062037, FM_ALARM_RAISE, 255, 3, _, "05r511d"),
                                  FieldsAre(_, 0x09062054, FM_ALARM_RAISE, 255, 2, _, "05r511d")));
    EXPECT_THAT(Raised(), ElementsAre(1, 5));

    sent.clear();
    ApsEvents(TNQ_RING_DIRECTION_EAST, 0x1);
    EXPECT_THAT(sent, ElementsAre(FieldsAre(_, 0x09062054, FM_ALARM_CLEAR, 1, 2, _, "05r511d")));
    EXPECT_THAT(Raised(), ElementsAre(5));

    sent.clear();
    // Each direction has its own stored events, so the west's report leaves the east's alarm 5
    // standing. Bit 0x8 is id 4 here, the west half of the pair 3 and 4.
    ApsEvents(TNQ_RING_DIRECTION_WEST, 0x18);
    EXPECT_THAT(sent, ElementsAre(FieldsAre(_, 0x09062057, FM_ALARM_RAISE, 255, 2, _, "05r512d")))
        << "bit 0x10 has no alarm; the west's mismatch alarm goes out with the west interface";
    EXPECT_THAT(Raised(), ElementsAre(4, 5));
}

// Each mapping answers for its own alarms only; any other id is unknown to it.
TEST_F(SlspmAlarms, EachSeverityMappingAnswersForItsOwnAlarmsOnly) {
    constexpr uint32_t kUnknown = 255;
    // Ids 1 to 32 by pair, east and west alike.
    constexpr uint32_t kRingPairs[] = {2, 2, 3, 2, 3, 3, 1, 1, 2, 3, 2, 2, 1, 2, 2, 2};
    for (uint32_t id = 0; id <= 39; ++id) {
        // Both start at 0, which is never an expected value, so a mapping that left its output
        // unwritten would fail.
        uint32_t ring = 0;
        uint32_t staticLsp = 0;
        TNQ_SLSPM_GetRingAlarmSeverity(id, ring, ctx);
        TNQ_SLSPM_GetStaticLspAlarmSeverity(id, staticLsp, ctx);
        uint32_t expectRing = kUnknown;
        // Two neighbouring ids share an entry: 13 and 14 both give index 6, severity 1.
        if (id >= 1 && id <= 32) expectRing = kRingPairs[(id - 1) / 2];
        if (id == 33) expectRing = 3;
        // Both mappings know 36 and 37, the label and bandwidth failures, since rings and static
        // LSPs can each have them. 33 belongs to the ring mapping alone; 34, 35 and 38 to the
        // static LSP one.
        if (id == 36 || id == 37) expectRing = 2;
        const uint32_t expectStatic = id >= 34 && id <= 38 ? 2 : kUnknown;
        EXPECT_EQ(ring, expectRing) << "ring mapping, id " << id;
        EXPECT_EQ(staticLsp, expectStatic) << "static LSP mapping, id " << id;
    }
}

// Raised again, an alarm keeps its node: a raise that could not allocate one must not lose what FM holds.
TEST_F(SlspmAlarms, ARaiseAgainKeepsTheNodeAndCountsTheHistoryOnce) {
    const TNQ_SLSPM_ALARM_KEY_S key{kRing, TNQ_SLSPM_ALARM_RING_BW_FAIL, TNQ_SLSPM_ALARM_KEY_RING, 0};
    TNQ_SLSPM_AddAlarm(key, TNQ_RING_DIRECTION_EAST, 0, TNQ_SLSPM_DETECT_RESOURCE, ctx);
    // Armed between the two raises, so the second has to manage with the node that is there. It is
    // still reported, hence two reports for one id.
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::RingEntry));
    TNQ_SLSPM_AddAlarm(key, TNQ_RING_DIRECTION_EAST, 0, TNQ_SLSPM_DETECT_RESOURCE, ctx);
    EXPECT_THAT(Raised(), ElementsAre(37));
    EXPECT_THAT(sent, SizeIs(2));
    auto& log = firstBoard.Reports().diagnostics;
    log.clear();
    TNQ_RecordHistoryAlarmInLog(ctx);
    ASSERT_THAT(log, SizeIs(1));
    EXPECT_EQ(log.front().text, "RING_BW_FAIL101");
}

TEST_F(SlspmAlarms, LocvRaisedByBothItsBitsStaysUntilBothClear) {
    // The value holds two bits, 0x1000000 and 0x10, that lead to the same alarm. Each sends its
    // own raise, but they share the key and so the one node.
    OamTypes(TNQ_RING_DIRECTION_EAST, 0x1000010);
    EXPECT_THAT(sent, ElementsAre(FieldsAre(_, 0x0906203B, FM_ALARM_RAISE, 255, 1, _, "75r511d"),
                                  FieldsAre(_, 0x0906203B, FM_ALARM_RAISE, 255, 1, _, "75r511d")));
    EXPECT_THAT(Raised(), ElementsAre(13)) << "the second raise takes the node of the first";
    sent.clear();
    // Bit 0x1000000 goes while 0x10 still holds the alarm, so nothing may be sent yet.
    OamTypes(TNQ_RING_DIRECTION_EAST, 0x10);
    EXPECT_THAT(sent, IsEmpty());
    OamTypes(TNQ_RING_DIRECTION_EAST, 0);
    EXPECT_THAT(sent, ElementsAre(FieldsAre(_, 0x0906203B, FM_ALARM_CLEAR, 1, 1, _, "75r511d")));
    EXPECT_THAT(Raised(), IsEmpty());
    EXPECT_EQ(ctx.slspm.alarm.sendTimer, 0U) << "the last clear ends the timer";
}

TEST_F(SlspmAlarms, AnOamMismatchAlarmCarriesTheMismatchingValueAndRingResourceAlarmsTheRingsTexts) {
    Y1731Mismatch value{.alarmType = 0x2, .mepId = 9, .megId = {}};
    const char icc[] = {1, 32, 13, 'A', 'B', 'C'};
    // Only six bytes are copied; the rest of the MEG id stays zero, which ends the text after ABC.
    std::memcpy(value.megId.data(), icc, sizeof(icc));
    ring().mismatch.west.y1731 = &value;
    OamTypes(TNQ_RING_DIRECTION_WEST, 0x2);
    // The ring only borrows the address of a local, so it is taken back before that local goes out
    // of scope.
    ring().mismatch.west.y1731 = nullptr;
    EXPECT_THAT(sent,
                ElementsAre(FieldsAre(_, 0x09062046, FM_ALARM_RAISE, 255, 1, _, "75r512dMode{icc}Mepid{9}Megid{ABC}")));
    sent.clear();
    // A resource alarm belongs to the whole ring, so its parameters "5r5d" have neither the
    // leading number nor an interface.
    TNQ_ProAllocResourceFailAlarmForRing(ring(), 5, TNQ_SLSPM_ALARM_RING_BW_FAIL, ctx);
    EXPECT_THAT(sent, ElementsAre(FieldsAre(_, 0x09062078, FM_ALARM_RAISE, 255, 2, _, "5r5d")));
    EXPECT_EQ(ring().ucResAlarmFlag, TNQ_RING_RES_ALARM_BW);
}

TEST_F(SlspmAlarms, MegIdsAreShownInTheFormTheirBytesSuggest) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t mepId;
        const char* text;
    };
    // The first case begins like an ICC id, but 0x7F is not printable, so it falls back to hex. In
    // the ip form bytes 0 and 1 are the type, 2 to 5 the LSR id and 6 to 9 the service id, high
    // byte first.
    const std::vector<Case> cases = {
        {{1, 32, 13, 'A', 'B', 0x7F}, 5, "Mode{custom}Mepid{5}MegidHex{0x01200d41427f}"},
        {{0, 0, 10, 0, 0, 1, 0, 0, 0, 7}, 1, "Mode{ip}type{0}LsrId{10.0.0.1}SrvId{7}"},
        {{0, 5, 10, 0, 0, 2, 0, 0, 0, 8}, 2, "Mode{ip}type{5}LsrId{10.0.0.2}SrvId{8}"},
        {{0xAA, 0xBB}, 6, "Mode{custom}Mepid{6}MegidHex{0xaabb}"},
        {{}, 6, ""},
    };
    for (const Case& each : cases) {
        MegId megId{};
        std::copy(each.bytes.begin(), each.bytes.end(), megId.begin());
        std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE> text{};
        TNQ_SLSPM_GetMegIdStr(text, each.mepId, megId);
        EXPECT_STREQ(text.data(), each.text);
    }
    MegId full;
    full.fill(static_cast<char>(0xEE));
    std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE> text{};
    TNQ_SLSPM_GetMegIdStr(text, 3, full);
    EXPECT_EQ(std::strlen(text.data()), TNQ_SLSPM_MISMATCH_TEXT_SIZE - 1) << "cut to the text's room";
}

// Twelve raised alarms: the pass ten minutes after the last one began sends eleven, and the twelfth a second later.
TEST_F(SlspmAlarms, APassSendsElevenASecondAtMostEveryTenMinutes) {
    for (uint32_t ringId = 100; ringId < 112; ++ringId) {
        TNQ_SLSPM_RING_ENTRY_S* other = nullptr;
        TNQ_SLSPM_CreateRingEntry(ringId, other, ctx);
        TNQ_SLSPM_AddAlarm({ringId, TNQ_SLSPM_ALARM_RING_BW_FAIL, TNQ_SLSPM_ALARM_KEY_RING, 0}, TNQ_RING_DIRECTION_EAST,
                           0, TNQ_SLSPM_DETECT_RESOURCE, ctx);
    }
    // Read before the clear, which would take away the report it comes from. Times below count
    // from this last raise.
    const uint64_t start = sent.back().timeMs;
    sent.clear();
    const auto secondsSent = [&] {
        std::vector<uint64_t> seconds;
        // Rounds up to whole seconds: 1 to 1000 ms after the start count as second 1, and 1001 ms
        // as second 2.
        for (const zok::AlarmReport& report : sent) seconds.push_back((report.timeMs - start + 999) / 1000);
        return seconds;
    };
    // Long enough for the passes at about 600 and 1200 seconds but not for a third: two times
    // twelve reports.
    Advance(1300s);
    ASSERT_THAT(sent, SizeIs(24));
    const std::vector<uint64_t> seconds = secondsSent();
    EXPECT_EQ(std::count(seconds.begin(), seconds.end(), seconds.front()), 11);
    EXPECT_EQ(seconds[11], seconds[10] + 1);
    // Index 12 is the first report of the second pass.
    EXPECT_GE(seconds[12] - seconds[0], 600U);
}

TEST_F(SlspmAlarms, AStandbyKeepsItsAlarmsUnsentAndDropsAClearedOneAtOnce) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    ring().ucResAlarmFlag = TNQ_RING_RES_ALARM_BW | TNQ_RING_RES_ALARM_LABEL;
    TNQ_SlaveProRingResAlarm(ring(), ctx);
    EXPECT_THAT(Raised(), ElementsAre(36, 37));
    EXPECT_THAT(sent, IsEmpty());
    EXPECT_EQ(ctx.slspm.alarm.sendTimer, 0U);
    // The flags are the whole truth for a standby: the label bit is gone, so node 36 goes and 37
    // stays.
    ring().ucResAlarmFlag = TNQ_RING_RES_ALARM_BW;
    TNQ_SlaveProRingResAlarm(ring(), ctx);
    EXPECT_THAT(Raised(), ElementsAre(37));

    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    // The standby had no timer running, so the pass needs one created after the change of role.
    TNQ_SLSPM_CreateAlarmTimer(ctx);
    Advance(700s);
    EXPECT_THAT(sent, ElementsAre(FieldsAre(_, 0x09062078, FM_ALARM_RAISE, 255, 2, _, "5r5d")))
        << "the first pass of the new master sends what the standby kept";
}

// A deleted static CR-LSP's alarms leave the standby too, or a later LSP of that name would inherit them.
TEST_F(SlspmAlarms, TheResourceAlarmsOfADeletedStaticLspGoOnEveryBoard) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    for (uint32_t alarmId : {TNQ_SLSPM_ALARM_LABEL_FAIL, TNQ_SLSPM_ALARM_STATICCRLSP_DOWN}) {
        TNQ_SLSPM_AddStaticLspAlarm({0, alarmId, TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP, 9}, ctx);
    }
    TNQ_SLSPM_STATIC_CRLSP_S crLsp{};
    crLsp.uiLspNameId = 9;
    // 0x4 stands beside the label bit to show that the recovery resets only the resource bit and
    // leaves others as they were.
    crLsp.ResAlarmFlag = TNQ_SLSP_RES_ALARM_LABEL | 0x4;
    TNQ_SLSPM_RecoverySlspResAlarm(&crLsp, ctx);
    EXPECT_EQ(crLsp.ResAlarmFlag, 0x4);
    EXPECT_THAT(Raised(), IsEmpty());
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
}

}  // namespace
