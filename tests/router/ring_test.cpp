// Protection rings from outside: the configuration peer configures a ring in its five views, the resource
// manager reserves its two spans, the engines get the ring's tables and four ring LSPs per sink node, and when
// the ring goes no peer holds anything of it.

#include <gmock/gmock.h>

#include "tests/router/ring_fixture.h"

namespace {

using sim::Atom;
using sim::Condition;
using sim::Payload;
using testing::ElementsAre;

class Rings : public RingRouterTest {
protected:
    // The label agent comes back and the walk runs: each span holds the given bandwidth, the ring is installed with
    // its two ring LSPs, and the peers agree.
    void ExpectTheRingInstalledOnceTheLabelAgentIsBack(uint32_t reservedOnEachSpan) {
        haAgent.SetAvailable(labelAgent.id);
        Advance(std::chrono::seconds{3});
        Settle();
        EXPECT_EQ(resm.ReservedOn(kEastIf), reservedOnEachSpan);
        EXPECT_EQ(resm.ReservedOn(kWestIf), reservedOnEachSpan);
        EXPECT_EQ(engine.tables.rings.size(), 1U);
        EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
        EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
    }

    // Sink node 4, added to the configured ring, holds each of its in-labels and has its ring LSPs; the peers agree.
    void ExpectSinkNodeFourInService() {
        for (uint32_t at = 0; at < 8; at += 2) EXPECT_TRUE(labelAgent.Holds(SinkNode(4).labels[at])) << at;
        EXPECT_EQ(engine.tables.ringLsps.size(), 3U);
        EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
    }
};

TEST_F(Rings, AReadyRingReservesBothSpansThenInstallsItsTablesAndRingLsps) {
    Configure();
    EXPECT_EQ(resm.ReservedOn(kEastIf), kBandwidth);
    EXPECT_EQ(resm.ReservedOn(kWestIf), kBandwidth);
    for (const sim::ForwardingEngine* at : {&engine, &secondEngine}) {
        ASSERT_EQ(at->tables.rings.size(), 1U);
        const fesi::Ring ring = at->tables.rings.All()[0];
        EXPECT_EQ(ring.ucRealNodeNumber, 6);
        EXPECT_THAT(std::vector<uint8_t>(ring.RingMap, ring.RingMap + 6), ElementsAre(1, 2, 3, 4, 5, 6));
        ASSERT_EQ(at->tables.ringNextNodes.size(), 2U);
        EXPECT_EQ(at->tables.ringNextNodes.All()[0].NextNodeID, 2);
        EXPECT_EQ(at->tables.ringNextNodes.All()[1].NextNodeID, 6);
        EXPECT_EQ(at->tables.ringVirtualNodes.size(), 1U);
        ASSERT_EQ(at->tables.ringLsps.size(), 2U) << "sink nodes 1 and 3";
        for (const fesi::RingLsp& sink : at->tables.ringLsps.All()) {
            for (uint32_t xcIndex : {Raw(sink.EastWorkLspXcIndex), Raw(sink.EastProtLspXcIndex),
                                     Raw(sink.WestWorkLspXcIndex), Raw(sink.WestProtLspXcIndex)}) {
                EXPECT_NE(xcIndex, 0U) << "sink node " << int{sink.RingSinkNodeID};
            }
        }
    }
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
    // Each ring LSP takes its in-label: four a sink node.
    for (uint8_t sink : {1, 3}) {
        for (uint32_t at = 0; at < 8; at += 2) EXPECT_TRUE(labelAgent.Holds(4000 + sink * 10 + at)) << int{sink};
    }
}

TEST_F(Rings, ARingWithoutBandwidthReservesNothing) {
    const auto before = resm.counts;
    Configure(0);
    EXPECT_EQ(resm.counts.reservations, before.reservations) << "no TEBWI message";
    EXPECT_EQ(resm.counts.releases, before.releases);
    EXPECT_EQ(engine.tables.rings.size(), 1U);
    EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
}

TEST_F(Rings, ARefusedReservationReleasesBothSpansAndIsRetried) {
    resm.RefuseReservations();
    Configure();
    EXPECT_EQ(RingObjectsIn(engine), 0U);
    Advance(std::chrono::seconds{3});
    Settle();
    EXPECT_EQ(resm.ReservedOn(kEastIf), kBandwidth);
    EXPECT_EQ(resm.ReservedOn(kWestIf), kBandwidth);
    EXPECT_EQ(engine.tables.rings.size(), 1U) << "the ring walk tried again";
}

// West's interface goes from the basic view: its bandwidth goes at once, the rest 30 s later.
TEST_F(Rings, ALostSpanKeepsTheRingThirtySecondsThenTheDeleteLeavesNothing) {
    Configure();
    config.ChangeRingBasic(Basic(kBandwidth, 0xFFFFFFFF), QOB_OP_SET);
    Settle();
    EXPECT_EQ(resm.ReservedOn(kWestIf), 0U);
    EXPECT_EQ(engine.tables.rings.size(), 1U);
    Advance(std::chrono::seconds{29});
    Settle();
    EXPECT_EQ(engine.tables.rings.size(), 1U);
    Advance(std::chrono::seconds{2});
    Settle();
    EXPECT_EQ(RingObjectsIn(engine), 0U);
    EXPECT_EQ(resm.ReservedOn(kEastIf), 0U);

    config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

TEST_F(Rings, ASpanBackWithinThirtySecondsKeepsTheRing) {
    Configure();
    config.ChangeRingBasic(Basic(kBandwidth, 0xFFFFFFFF), QOB_OP_SET);
    Settle();
    Advance(std::chrono::seconds{10});
    config.ChangeRingBasic(Basic(), QOB_OP_SET);
    Settle();
    Advance(std::chrono::seconds{40});
    Settle();
    EXPECT_EQ(engine.tables.rings.size(), 1U);
    EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
    EXPECT_EQ(resm.ReservedOn(kWestIf), kBandwidth);
}

TEST_F(Rings, DeletingAReadyRingLeavesNothing) {
    Configure();
    config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

// The walk would never retry a delete or a loss of readiness, so they run while a server is away; the server's
// smoothing settles what it missed.
TEST_F(Rings, ADeleteOrALossOfReadinessLeavesTheEnginesWhileAServerIsAway) {
    for (const sim::Id server : {resm.id, labelAgent.id}) {
        SCOPED_TRACE(server);
        Configure();
        ASSERT_EQ(engine.tables.rings.size(), 1U);
        haAgent.SetUnavailable(server);
        Settle();
        config.ChangeRingSinkNode(SinkNode(3), QOB_OP_DELETE);
        config.ChangeRingSinkNode(SinkNode(1), QOB_OP_DELETE);
        Settle();
        EXPECT_EQ(RingObjectsIn(engine), 0U) << "not ready";
        config.ChangeRingSinkNode(SinkNode(3));
        config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
        Settle();
        EXPECT_EQ(RingObjectsIn(engine), 0U);
        EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
        haAgent.SetAvailable(server);
        Settle();
        ExpectNothingLeft();
    }
}

uint32_t Be(const Payload& record, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | record.at(at + i);
    return value;
}

// Ring 1 as configured, and rings 2 and 3 of a basic view alone: the three displays of a ring a record page
// by ring id, the statistics count them, and the member displays show ring 1's map, virtual node and sink
// nodes, on the standby as on the master.
TEST_F(Rings, TheDisplaysShowEachRingAndTheMembersOfOneAlikeOnBothBoards) {
    StartStandby();
    Configure();
    for (uint16_t ringId : {3, 2}) {
        cfgi::RingBasicRecord basic = Basic();
        basic.ringId = ringId;
        basic.apsIndex = ringId;
        config.ChangeRingBasic(basic);
    }
    Settle();
    const auto records = [&](uint32_t classId, std::vector<Condition> conditions = {}, uint32_t queryNum = 100,
                             sim::Id board = sim::kTnqPid) {
        std::vector<Payload> all;
        for (const sim::ConfigAnswer& page : config.Pages(Atom::Query(classId, conditions, queryNum), board)) {
            EXPECT_LE(page.records.size(), std::max(queryNum, 1U));
            all.insert(all.end(), page.records.begin(), page.records.end());
        }
        return all;
    };
    const auto ringIds = [](const std::vector<Payload>& all) {
        std::vector<uint32_t> ids;
        for (const Payload& record : all) ids.push_back(Be(record, 0, 2));
        return ids;
    };

    for (uint32_t classId : {CLASSID_DIMDYN_RINGBASICSTU, CLASSID_DIMDYN_RINGPROTINFO, CLASSID_DIMDYN_RINGBWINFO}) {
        SCOPED_TRACE(classId);
        for (uint32_t queryNum : {0U, 1U, 2U, 100U})
            EXPECT_THAT(ringIds(records(classId, {}, queryNum)), ElementsAre(1, 2, 3));
        EXPECT_THAT(ringIds(records(classId, {{1, be32{2}}})), ElementsAre(2));
        EXPECT_THAT(ringIds(records(classId, {{2, be32{2}}})), ElementsAre(1, 2, 3)) << "another field lists all";
        EXPECT_THAT(records(classId, {{1, be32{9}}}), testing::IsEmpty());
    }

    const Payload basic = records(CLASSID_DIMDYN_RINGBASICSTU, {{1, be16{1}}}).at(0);
    ASSERT_EQ(basic.size(), 234U);
    EXPECT_EQ(Be(basic, 67, 1), 1U) << "local node";
    EXPECT_EQ(Be(basic, 68, 1), 1U) << "ready";
    EXPECT_EQ(Be(basic, 69, 4), 1U) << "protection mode";
    EXPECT_EQ(Be(basic, 73, 1), 1U) << "map of six nodes";
    EXPECT_EQ(Be(basic, 76, 1), 2U);
    EXPECT_EQ(Be(basic, 77, 1), 6U);
    EXPECT_EQ(Be(basic, 78, 4), kEastIf);
    EXPECT_EQ(Be(basic, 146, 4), kWestIf);
    EXPECT_EQ(Be(basic, 214, 4), kEastHop);
    EXPECT_EQ(Be(basic, 218, 4), kWestHop);
    EXPECT_EQ(Be(basic, 230, 4), 1U);
    const Payload bare = records(CLASSID_DIMDYN_RINGBASICSTU, {{1, be32{2}}}).at(0);
    EXPECT_EQ(Be(bare, 68, 1), 0U);
    EXPECT_EQ(Be(bare, 73, 1), 0U);
    EXPECT_EQ(Be(bare, 230, 4), 0U);

    // Half the ring's bandwidth goes each way, less what is available, as an unsigned difference.
    for (const Payload& bw : records(CLASSID_DIMDYN_RINGBWINFO)) {
        ASSERT_EQ(bw.size(), 34U);
        EXPECT_EQ(Be(bw, 6, 4) + Be(bw, 10, 4), kBandwidth / 2) << Be(bw, 0, 2);
        EXPECT_EQ(Be(bw, 22, 4) + Be(bw, 26, 4), kBandwidth / 2);
    }
    EXPECT_THAT(records(CLASSID_DIMDYN_RINGPROTINFO), testing::Each(testing::SizeIs(20)));
    EXPECT_THAT(records(CLASSID_DIMDYN_RINGSTATISTIC), ElementsAre(Payload{0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2}));

    const std::vector<Condition> ring1 = {{1, be32{1}}};
    for (uint32_t queryNum : {0U, 2U, 100U}) {
        const std::vector<Payload> map = records(CLASSID_DIMDYN_RINGMAPINFO, ring1, queryNum);
        ASSERT_EQ(map.size(), 6U);
        for (uint32_t node = 2; node <= 6; ++node) {
            EXPECT_EQ(Be(map[node - 1], 2, 1), node);
            EXPECT_EQ(Be(map[node - 1], 3, 4), 0x0A0A0A00U + node) << "each page's first node shows its own LSR id";
        }
    }
    EXPECT_THAT(records(CLASSID_DIMDYN_RINGVITUALINFO, ring1), ElementsAre(Payload{0, 1, 0, 130, 1, 4, 0, 2}));
    EXPECT_THAT(records(CLASSID_DIMDYN_RINGMAPINFO), testing::IsEmpty()) << "the members need a ring";
    EXPECT_THAT(records(CLASSID_DIMDYN_RINGSINKINFO, {{2, be32{1}}}), testing::IsEmpty());
    EXPECT_THAT(records(CLASSID_DIMDYN_RINGSINKINFO, {{1, be32{2}}}), testing::IsEmpty()) << "no sink nodes";

    for (uint32_t queryNum : {0U, 1U, 100U}) {
        const std::vector<Payload> sinks = records(CLASSID_DIMDYN_RINGSINKINFO, ring1, queryNum);
        ASSERT_EQ(sinks.size(), 2U);
        ASSERT_EQ(engine.tables.ringLsps.size(), 2U);
        for (size_t at = 0; at < 2; ++at) {
            const Payload& sink = sinks[at];
            const fesi::RingLsp engineSink = engine.tables.ringLsps.All()[at];
            ASSERT_EQ(sink.size(), 60U);
            EXPECT_EQ(Be(sink, 2, 1), engineSink.RingSinkNodeID);
            EXPECT_EQ(Be(sink, 3, 1), 1U);
            EXPECT_EQ(Be(sink, 4, 4), 0U) << "no static LSP enters there";
            EXPECT_EQ(Be(sink, 12, 4), 4000U + engineSink.RingSinkNodeID * 10);
            EXPECT_EQ(Be(sink, 20, 4), Raw(engineSink.EastWorkLspXcIndex));
            EXPECT_EQ(Be(sink, 32, 4), Raw(engineSink.EastProtLspXcIndex));
            EXPECT_EQ(Be(sink, 44, 4), Raw(engineSink.WestWorkLspXcIndex));
            EXPECT_EQ(Be(sink, 56, 4), Raw(engineSink.WestProtLspXcIndex));
        }
    }

    // A page that begins at a sink node that has gone begins at the next one.
    const auto firstPage =
        config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(CLASSID_DIMDYN_RINGSINKINFO, ring1, 1)}});
    ASSERT_TRUE(firstPage && firstPage->more);
    EXPECT_EQ(firstPage->cursor, Payload{3});
    const auto fromGone =
        config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(CLASSID_DIMDYN_RINGSINKINFO, ring1, 1)}, Payload{2}});
    ASSERT_TRUE(fromGone && fromGone->records.size() == 1);
    EXPECT_EQ(Be(fromGone->records[0], 2, 1), 3U);
    EXPECT_FALSE(fromGone->more);

    for (uint32_t classId : {CLASSID_DIMDYN_RINGBASICSTU, CLASSID_DIMDYN_RINGPROTINFO, CLASSID_DIMDYN_RINGBWINFO,
                             CLASSID_DIMDYN_RINGSTATISTIC}) {
        EXPECT_EQ(records(classId, {}, 100, Standby().id), records(classId)) << classId;
    }
    // The sink nodes' XC indexes are those of LSP control's ring LSPs, which reach the standby by their own
    // backups: the standby shows the same ones.
    for (uint32_t classId : {CLASSID_DIMDYN_RINGMAPINFO, CLASSID_DIMDYN_RINGVITUALINFO, CLASSID_DIMDYN_RINGSINKINFO}) {
        EXPECT_EQ(records(classId, ring1, 100, Standby().id), records(classId, ring1)) << classId;
    }

    // A response that holds fewer records than a large page asks for ends before the ring or member that did not
    // fit, and the next one goes on with it.
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    for (const auto& [classId, conditions] :
         {std::pair{CLASSID_DIMDYN_RINGBASICSTU, std::vector<Condition>{}},
          std::pair{CLASSID_DIMDYN_RINGPROTINFO, std::vector<Condition>{}},
          std::pair{CLASSID_DIMDYN_RINGBWINFO, std::vector<Condition>{}}, std::pair{CLASSID_DIMDYN_RINGMAPINFO, ring1},
          std::pair{CLASSID_DIMDYN_RINGSINKINFO, ring1}}) {
        const std::vector<Payload> whole = records(classId, conditions);
        ASSERT_GT(whole.size(), 1U) << classId;
        framework.responseRoom = 320 + whole.front().size();  // a record or a few beside what is kept for the cursor
        const std::vector<sim::ConfigAnswer> pages = config.Pages(Atom::Query(classId, conditions, 1000));
        framework.responseRoom = room;
        EXPECT_GT(pages.size(), 1U) << classId << ": the room held every record";
        std::vector<Payload> paged;
        for (const sim::ConfigAnswer& page : pages) paged.insert(paged.end(), page.records.begin(), page.records.end());
        EXPECT_EQ(paged, whole) << classId;
    }
}

// The agreement judges the ring tables against the configuration: a sink node, a label or a span that goes
// astray is found.
TEST_F(Rings, TheAgreementFindsARingTableAstray) {
    Configure();
    ASSERT_THAT(sim::Disagreements(*this), testing::IsEmpty());
    const fesi::RingLsp sink = engine.tables.ringLsps.All()[0];
    engine.tables.ringLsps.Delete({kRing, sink.RingSinkNodeID});
    EXPECT_THAT(sim::Disagreements(*this),
                testing::Contains(testing::HasSubstr("engine-1 lacks the ring sink node 1 1")));
    fesi::RingLsp swapped = sink;
    std::swap(swapped.EastWorkLspXcIndex, swapped.WestWorkLspXcIndex);
    engine.tables.ringLsps.Update({kRing, sink.RingSinkNodeID}, swapped, 0);
    EXPECT_THAT(sim::Disagreements(*this),
                testing::Contains(testing::HasSubstr("leads the ring 1 sink node 1 type 1")));
    engine.tables.ringLsps.Update({kRing, sink.RingSinkNodeID}, sink, 0);
    ASSERT_THAT(sim::Disagreements(*this), testing::IsEmpty());

    fesi::Ring ring = engine.tables.rings.All()[0];
    ring.RingMap[2] = 9;
    engine.tables.rings.Update(kRing, ring, 0);
    EXPECT_THAT(sim::Disagreements(*this), testing::Contains(testing::HasSubstr("holds the ring 1 with another map")));
}

// A subscriber of a ring LSP by its ring key hears of an APS switch of its direction, once: not of a report
// that switches nothing, nor of a switch of the other direction.
TEST_F(Rings, AnApsSwitchIsToldOnceToTheSubscribersOfItsDirection) {
    Configure();
    StartFei();
    StartClient(sla);
    for (uint8_t direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
        sla.Request(MSG_TNQI_SUBSRIBE, sim::Compose([&](TlvWriter& out) {
                        auto tlv = out.Open(TLV_TNQI_SUBS_LSP_INFO);
                        out.AddTlv(TLV_TNQI_SUB_USER_DATA, be32{direction});
                        out.AddTlv(TLV_TNQI_RING_LSP_KEY, std::array<uint8_t, 6>{0, 0, 0, kRing, direction, 3});
                    }));
    }
    Settle();
    struct Step {
        uint8_t direction;
        uint8_t switchResult;
        uint8_t state;
        size_t told;
    };
    const Step steps[] = {{TNQ_RING_DIRECTION_EAST, 1, 1, 1},
                          {TNQ_RING_DIRECTION_EAST, 1, 2, 0},
                          {TNQ_RING_DIRECTION_WEST, 1, 1, 1},
                          {TNQ_RING_DIRECTION_EAST, 0, 1, 1}};
    for (const Step& step : steps) {
        const size_t before = sla.updates;
        fei.Report(1, step.direction, {.switchResult = step.switchResult, .state = step.state, .alarmEvent = 1});
        Settle();
        EXPECT_EQ(sla.updates - before, step.told)
            << "direction " << int{step.direction} << " switch " << int{step.switchResult};
    }
}

constexpr uint32_t kBackupLabel = 6500;

// A transit static LSP that enters the ring at sink node 3 with a backup label.
cfgi::StaticCrLspRecord EnteringAtSinkNodeThree() {
    cfgi::StaticCrLspRecord lsp{};
    lsp.lspNameIndex = 7;
    lsp.lsrRole = 2;
    lsp.inIfIndex = kWestIf;
    lsp.outIfIndex = kEastIf;
    lsp.nextHop = kEastHop;
    lsp.inLabel = 6000;
    lsp.outLabel = 6001;
    lsp.enterRingId = kRing;
    lsp.enterRingDirect = 1;
    lsp.enterSinkNodeId = 3;
    lsp.backupLabel = kBackupLabel;
    return lsp;
}

// A static LSP that enters the ring at a sink node counts there, and holds its backup label, granted by the
// label agent and in the engines under an index of its own, until it goes.
TEST_F(Rings, AStaticLspThatEntersTheRingCountsAtItsSinkNodeAndHoldsItsBackupLabel) {
    Configure();
    const cfgi::StaticCrLspRecord lsp = EnteringAtSinkNodeThree();
    config.ChangeStaticCrLsp(lsp);
    Settle();
    const auto refCounts = [&] {
        std::vector<uint32_t> counts;
        for (const sim::ConfigAnswer& page :
             config.Pages(Atom::Query(CLASSID_DIMDYN_RINGSINKINFO, {{1, be32{kRing}}}))) {
            for (const Payload& sink : page.records) counts.push_back(Be(sink, 4, 4));
        }
        return counts;
    };
    EXPECT_THAT(refCounts(), ElementsAre(0, 1)) << "sink nodes 1 and 3";
    EXPECT_TRUE(labelAgent.Holds(kBackupLabel));
    for (const sim::ForwardingEngine* at : {&engine, &secondEngine}) {
        EXPECT_EQ(at->tables.IlmsOfLabel(kBackupLabel).size(), 1U) << at->name;
    }

    config.ChangeStaticCrLsp(lsp, QOB_OP_DELETE);
    Settle();
    EXPECT_THAT(refCounts(), ElementsAre(0, 0));
    EXPECT_FALSE(labelAgent.Holds(kBackupLabel));
    EXPECT_THAT(engine.tables.IlmsOfLabel(kBackupLabel), testing::IsEmpty());
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

// The copy of a grant matches no request. That of the backup label names the label that the LSP holds, which the
// agent would free for another while the engines forward on it.
TEST_F(Rings, ACopyOfTheGrantOfABackupLabelLeavesTheLabelHeld) {
    Configure();
    bus.Duplicate({.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_APPLY_RESOURCE}, SIZE_MAX);
    config.ChangeStaticCrLsp(EnteringAtSinkNodeThree());
    Settle();
    EXPECT_TRUE(labelAgent.Holds(kBackupLabel));
    EXPECT_EQ(labelAgent.frees, 0U);
    EXPECT_EQ(engine.tables.IlmsOfLabel(kBackupLabel).size(), 1U);
}

// New labels for a sink node in service move its ring LSPs in place: each keeps its XC index, takes its new
// in-segment and out-segment, and gives the old ones back without a word to the resource manager.
TEST_F(Rings, ASinkNodeGivenNewLabelsMovesItsRingLspsWithoutTouchingTheReservation) {
    Configure();
    const auto xcIndexes = [&](const sim::ForwardingEngine& at) {
        for (const fesi::RingLsp& sink : at.tables.ringLsps.All()) {
            if (sink.RingSinkNodeID == 3) {
                return std::vector<uint32_t>{Raw(sink.EastWorkLspXcIndex), Raw(sink.EastProtLspXcIndex),
                                             Raw(sink.WestWorkLspXcIndex), Raw(sink.WestProtLspXcIndex)};
            }
        }
        return std::vector<uint32_t>{};
    };
    const std::vector<uint32_t> before = xcIndexes(engine);
    ASSERT_EQ(before.size(), 4U);
    const auto resmBefore = resm.counts;

    config.ChangeRingSinkNode(SinkNode(3, 5000), QOB_OP_SET);
    Settle();
    EXPECT_EQ(resm.counts.reservations, resmBefore.reservations);
    EXPECT_EQ(resm.counts.releases, resmBefore.releases);
    EXPECT_EQ(resm.ReservedOn(kEastIf), kBandwidth);
    for (const sim::ForwardingEngine* at : {&engine, &secondEngine}) {
        EXPECT_EQ(xcIndexes(*at), before);
        for (uint32_t type = 0; type < 4; ++type) {
            const uint32_t oldIn = 4030 + 2 * type;
            const uint32_t newIn = 5030 + 2 * type;
            EXPECT_THAT(at->tables.IlmsOfLabel(oldIn), testing::IsEmpty()) << oldIn;
            const std::vector<fesi::Ilm> ilms = at->tables.IlmsOfLabel(newIn);
            ASSERT_EQ(ilms.size(), 1U) << newIn;
            EXPECT_EQ(Raw(ilms[0].lspXcIndex), before[type]);
            const std::vector<fesi::Nhlfe> nhlfes = at->tables.NhlfesOfXc(before[type]);
            ASSERT_EQ(nhlfes.size(), 1U) << "the old out-segment is gone";
            EXPECT_EQ(Raw(nhlfes[0].outLabel), newIn + 1);
        }
    }
    for (uint32_t type = 0; type < 4; ++type) {
        EXPECT_FALSE(labelAgent.Holds(4030 + 2 * type));
        EXPECT_TRUE(labelAgent.Holds(5030 + 2 * type));
    }
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());

    config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

// An APS switch of east turns the local sink node's east protection LSP into an egress and back.
TEST_F(Rings, AnApsSwitchTurnsTheLocalProtectionLspIntoAnEgressAndBack) {
    Configure();
    StartFei();
    constexpr uint32_t kLocalEastProtIn = 4012;
    const auto roleIn = [&](const sim::ForwardingEngine& at) {
        const std::vector<fesi::Ilm> ilms = at.tables.IlmsOfLabel(kLocalEastProtIn);
        return ilms.size() == 1 ? ilms[0].role : uint8_t{0};
    };
    for (const sim::ForwardingEngine* at : {&engine, &secondEngine}) EXPECT_EQ(roleIn(*at), Raw(NodeRole::Transit));

    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    Settle();
    for (const sim::ForwardingEngine* at : {&engine, &secondEngine}) EXPECT_EQ(roleIn(*at), Raw(NodeRole::Egress));
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
    EXPECT_EQ(engine.tables.IlmsOfLabel(4032)[0].role, Raw(NodeRole::Transit)) << "sink node 3 is not local";
    const uint64_t updates = engine.tables.ilms.updates + engine.tables.nhlfes.updates;
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 2, .alarmEvent = 1});
    Settle();
    EXPECT_EQ(engine.tables.ilms.updates + engine.tables.nhlfes.updates, updates) << "the switch result stayed";

    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 0, .state = 1, .alarmEvent = 0});
    Settle();
    for (const sim::ForwardingEngine* at : {&engine, &secondEngine}) EXPECT_EQ(roleIn(*at), Raw(NodeRole::Transit));
}

// Another map in service counts other hops to the sink nodes: the ring LSPs leave with the new TTLs.
TEST_F(Rings, AMapSetInServiceGivesTheRingLspsTheirNewTtls) {
    Configure();
    const auto ttlsOfSink3 = [&] {
        std::vector<uint32_t> ttls;
        for (uint32_t type = 0; type < 4; ++type) {
            const uint32_t outLabel = SinkNode(3).labels[2 * type + 1];
            for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
                if (Raw(nhlfe.outLabel) == outLabel) ttls.push_back(nhlfe.ttl);
            }
        }
        return ttls;
    };
    EXPECT_THAT(ttlsOfSink3(), ElementsAre(8, 10, 10, 8)) << "two hops east of six nodes";
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= 7; ++node) {
        hops.push_back({.ringId = kRing, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
    }
    config.ChangeRingMap({.ringId = kRing, .mapSwitch = 1, .localNodeId = 1}, hops, QOB_OP_SET);
    Settle();
    EXPECT_THAT(ttlsOfSink3(), ElementsAre(9, 12, 12, 9)) << "two hops east of seven nodes";
    EXPECT_EQ(engine.tables.rings.All()[0].ucRealNodeNumber, 7);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// A ring given another APS index switches by the engines' reports under the new one, and leaves no APS entry
// behind when it goes: with no ring left, an engine instance that comes back is asked for nothing.
TEST_F(Rings, ARingGivenAnotherApsIndexSwitchesByItAndLeavesNoApsEntryBehind) {
    Configure();
    StartFei();
    constexpr uint32_t kLocalEastProtIn = 4012;
    const auto role = [&] {
        const std::vector<fesi::Ilm> ilms = engine.tables.IlmsOfLabel(kLocalEastProtIn);
        return ilms.size() == 1 ? ilms[0].role : uint8_t{0};
    };
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    Settle();
    ASSERT_EQ(role(), Raw(NodeRole::Egress));

    cfgi::RingBasicRecord moved = Basic();
    moved.apsIndex = 2;
    config.ChangeRingBasic(moved, QOB_OP_SET);
    Settle();
    for (const sim::ForwardingEngine* at : {&engine, &secondEngine}) EXPECT_EQ(at->tables.rings.All()[0].ApsIndex, 2U);
    EXPECT_EQ(role(), Raw(NodeRole::Transit)) << "index 2 has switched nothing";
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
    fei.Report(1, TNQ_RING_DIRECTION_WEST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    fei.Report(2, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    Settle();
    EXPECT_EQ(role(), Raw(NodeRole::Egress));

    config.ChangeRingBasic(moved, QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
    const size_t asked = fei.smoothRequests;
    haAgent.SetUnavailable(fei.id);
    haAgent.SetAvailable(fei.id);
    Settle();
    EXPECT_EQ(fei.smoothRequests, asked);
}

// A demoted master's ring walk does nothing: it asks the resource manager for no span of a ring that it
// could not reserve while it was master.
TEST_F(Rings, ADemotedMastersRingWalkAsksForNothing) {
    resm.RefuseReservations(sim::ResourceManager::kNoBandwidth, 1000);
    Configure();
    Advance(std::chrono::seconds{5});
    Settle();
    ASSERT_EQ(RingObjectsIn(engine), 0U);
    const uint64_t tried = resm.counts.reservations;
    ASSERT_GT(tried, 2U) << "the walk retries while master";
    constexpr uint32_t kErrorSwitch = 16;
    ASSERT_EQ(config.Act(cfgi::DebugSwitchAction{.switchValue = kErrorSwitch}), 0);
    ASSERT_EQ(haAgent.Demote(firstBoard), 0);
    firstBoard.Reports().debug.clear();
    Advance(std::chrono::seconds{10});
    Settle();
    EXPECT_EQ(resm.counts.reservations, tried);
    EXPECT_THAT(firstBoard.Reports().debug,
                testing::Not(testing::Contains(
                    testing::Field(&zok::DebugPrint::text, testing::HasSubstr("ZOBAN or RESM is unavailable")))));
}

// A span that has lost its out-interface has given its bandwidth back: a smoothing with the resource manager
// does not ask for it again.
TEST_F(Rings, ASmoothingLeavesTheLostSpanOfARingUnreserved) {
    Configure();
    config.ChangeRingBasic(Basic(kBandwidth, TNQ_RING_UNSET), QOB_OP_SET);
    Settle();
    ASSERT_EQ(resm.ReservedOn(kWestIf), 0U);
    resm.AskToBeSmoothed();
    Settle();
    EXPECT_EQ(resm.ReservedOn(kEastIf), kBandwidth);
    EXPECT_EQ(resm.ReservedOn(TNQ_RING_UNSET), 0U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// A standby that learns of a ring already down to one span never finds it ready by its own views; it follows
// the master. Promoted, it keeps the ring in the engines until the delayed delete takes the ring down with its
// ring LSPs.
TEST_F(Rings, APromotedStandbyKeepsARingOnOneSpanUntilItsDelayedDelete) {
    Configure();
    config.ChangeRingBasic(Basic(kBandwidth, TNQ_RING_UNSET), QOB_OP_SET);
    Settle();
    StartStandby();
    Settle();
    Failover();
    Settle();
    EXPECT_EQ(engine.tables.rings.size(), 1U);
    EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
    Advance(std::chrono::seconds{31});
    Settle();
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
    EXPECT_EQ(resm.ReservedOn(kEastIf), 0U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// A soft reset loses the timers with the component: the ring that the recovery reads back on one span has its
// delayed delete started again, and goes with its ring LSPs once it expires, as on the board before the reset.
class SoftResetRings : public RingRouterTest {
protected:
    SoftResetRings() : RingRouterTest(::SoftReset::Supported) {}
};

TEST_F(SoftResetRings, ARingOnOneSpanIsStillDeletedAfterASoftReset) {
    Configure();
    config.ChangeRingBasic(Basic(kBandwidth, TNQ_RING_UNSET), QOB_OP_SET);
    Settle();
    ASSERT_EQ(engine.tables.ringLsps.size(), 2U);
    SoftReset();
    Settle();
    EXPECT_EQ(engine.tables.rings.size(), 1U);
    EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
    Advance(std::chrono::seconds{31});
    Settle();
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
    EXPECT_EQ(resm.ReservedOn(kEastIf), 0U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// A label agent that restarts takes with it the request for a ring LSP's in-label whose answer was lost: the
// smoothing that follows asks for the label again.
TEST_F(Rings, ARingLspWaitingForItsLabelAsksARestartedLabelAgentAgain) {
    Configure();
    bus.Drop({.from = labelAgent.id, .interface = Interface::Zobani});
    config.ChangeRingSinkNode(SinkNode(4));
    labelAgent.Restart();
    Settle();
    ExpectSinkNodeFourInService();
}

// A master that deletes a ring and fails before its standby has heard of the ring LSPs' releases: the new
// master's smoothing with the static LSP manager confirms only the ring LSPs of rings in service, and the rest
// age.
TEST_F(Rings, ARingDeletedUnheardByTheStandbyLeavesNoRingLspAfterAFailover) {
    StartStandby();
    Settle();
    Configure();
    bus.Drop({.from = Master().id, .interface = Interface::Tnqhai}, 1000);
    config.ChangeRingSinkNode(SinkNode(3), QOB_OP_DELETE);
    config.ChangeRingSinkNode(SinkNode(1), QOB_OP_DELETE);
    config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
    Failover();
    bus.Calm();
    Settle();
    ExpectNothingLeft();
}

// A master that fails before its standby has heard of its ring LSPs leaves their in-labels granted at the label
// agent for in-segments that are gone. The new master's ring walk sets the ring LSPs up again and asks for the
// same labels, which the agent refuses while its smoothing is held up; once that smoothing has aged the old
// grants, the walk's next try gets them, and the agent holds no label that no ring LSP holds.
TEST_F(Rings, ANewMasterGetsTheInLabelsOfRingLspsThatTheOldMasterHeldOnceTheAgentHasSmoothed) {
    StartStandby();
    Settle();
    bus.Drop({.from = Master().id, .interface = Interface::Tnqhai}, 1000);
    Configure();
    const size_t refusedBefore = labelAgent.refused;
    bus.Drop({.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_SMOOTH_REQUEST}, 2);
    Failover();
    bus.Calm();
    Advance(std::chrono::seconds{4});
    Settle();
    EXPECT_GT(labelAgent.refused, refusedBefore);
    Advance(std::chrono::seconds{10});
    Settle();
    for (const uint8_t sinkNode : {1, 3}) {
        for (uint32_t at = 0; at < 8; at += 2) EXPECT_TRUE(labelAgent.Holds(SinkNode(sinkNode).labels[at])) << at;
    }
    EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// The standby keeps the ring LSPs of each master in turn: switchovers and failovers, each followed by a new
// standby, leave every new master with the ring LSPs that it had as standby, whose labels the agent never refuses.
TEST_F(Rings, EachStandbyInTurnKeepsTheRingLspsThroughSwitchoversAndFailovers) {
    Configure();
    StartStandby();
    Settle();
    const size_t refusedBefore = labelAgent.refused;
    for (int handover = 0; handover < 4; ++handover) {
        if (handover % 2 == 0) {
            Switchover();
        } else {
            Failover();
            StartStandby();
        }
        Settle();
        Advance(std::chrono::seconds{10});
        Settle();
        EXPECT_EQ(labelAgent.refused, refusedBefore) << handover;
        EXPECT_EQ(engine.tables.ringLsps.size(), 2U) << handover;
        EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty()) << handover;
    }
}

// A standby that learns of a ring in service from its batch backup confirms the ring LSPs in its smoothing with
// the static LSP manager once promoted: none of them ages.
TEST_F(Rings, ARingLearntInTheBatchBackupKeepsItsRingLspsAfterAFailover) {
    Configure();
    StartStandby();
    Settle();
    Failover();
    Settle();
    EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// Each request for a ring LSP's in-label goes twice, and the agent refuses the first: the grant of the copy
// answers a request that the refusal closed, and goes back to the agent, which then grants the label to the
// ring LSP that the walk sets up again.
TEST_F(Rings, AGrantThatAnswersARefusedRequestGoesBackToTheLabelAgent) {
    labelAgent.RefuseNext(1);
    bus.Disturb({.from = Master().id, .interface = Interface::Zobani}, {.duplicate = 100}, 1);
    Configure(0);
    bus.Calm();
    Advance(std::chrono::seconds{10});
    Settle();
    EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// While the ring's reservation is being changed its ring LSPs stay in the engines: a span that comes back then
// takes the LSPs leaving on it back to its interface, though the change's success re-sends only the ring.
TEST_F(Rings, ASpanBackWhileTheReservationChangesTakesItsRingLspsBack) {
    Configure();
    bus.Drop({.from = resm.id, .interface = Interface::Tebwi}, 2);
    config.ChangeRingBasic(Basic(2 * kBandwidth, TNQ_RING_UNSET), QOB_OP_SET);
    config.ChangeRingBasic(Basic(2 * kBandwidth), QOB_OP_SET);
    Settle();
    EXPECT_EQ(resm.ReservedOn(kWestIf), 2 * kBandwidth);
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_NE(Raw(nhlfe.outIfIndex), TNQ_RING_UNSET);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// The ring's bandwidth goes to none while its reservation is being changed and the label agent is away, so that
// the change is dropped: once the agent is back the walk takes the ring to no bandwidth, and gives both spans back.
TEST_F(Rings, ABandwidthGoneWhileTheLabelAgentIsAwayIsGivenBackByTheWalk) {
    Configure();
    bus.Drop({.from = resm.id, .interface = Interface::Tebwi}, 2);
    config.ChangeRingBasic(Basic(2 * kBandwidth), QOB_OP_SET);
    Settle();
    haAgent.SetUnavailable(labelAgent.id);
    Settle();
    config.ChangeRingBasic(Basic(0), QOB_OP_SET);
    Settle();
    ASSERT_EQ(resm.ReservedOn(kEastIf), 2 * kBandwidth);
    ExpectTheRingInstalledOnceTheLabelAgentIsBack(0U);
}

// Both answers to the ring's reservation come while the label agent is away, so that the machine drops them. The
// walk takes up the grants once the agent is back; a refusal still gives the spans back, and the walk reserves
// again. Either way the ring is installed.
TEST_F(Rings, AnswersThatComeWhileTheLabelAgentIsAwayStillInstallTheRing) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "granted");
        if (refused) resm.RefuseReservations(sim::ResourceManager::kNoBandwidth, 1);
        bus.Hold({.from = resm.id, .interface = Interface::Tebwi});
        Configure();
        ASSERT_EQ(RingObjectsIn(engine), 0U);
        haAgent.SetUnavailable(labelAgent.id);
        Settle();
        bus.Resume({.from = resm.id, .interface = Interface::Tebwi});
        Settle();
        ExpectTheRingInstalledOnceTheLabelAgentIsBack(kBandwidth);
        config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
        Settle();
        ExpectNothingLeft();
    }
}

// The ring's bandwidth goes to none while it still reserves and the label agent is away, so that the change is
// dropped. Its grants come while the agent is away, or once it is back and before the walk: either way the walk
// gives both spans back and the ring is installed.
TEST_F(Rings, ABandwidthGoneWhileTheRingReservesAndTheLabelAgentIsAwayIsGivenBack) {
    for (const bool grantsBeforeTheAgent : {true, false}) {
        SCOPED_TRACE(grantsBeforeTheAgent ? "grants before the agent" : "grants after the agent");
        bus.Hold({.from = resm.id, .interface = Interface::Tebwi});
        Configure();
        haAgent.SetUnavailable(labelAgent.id);
        Settle();
        config.ChangeRingBasic(Basic(0), QOB_OP_SET);
        Settle();
        if (!grantsBeforeTheAgent) haAgent.SetAvailable(labelAgent.id);
        bus.Resume({.from = resm.id, .interface = Interface::Tebwi});
        Settle();
        ASSERT_EQ(resm.ReservedOn(kEastIf), kBandwidth);
        ExpectTheRingInstalledOnceTheLabelAgentIsBack(0U);
        config.ChangeRingBasic(Basic(0), QOB_OP_DELETE);
        Settle();
        ExpectNothingLeft();
    }
}

// A virtual node set while the ring's reservation is being changed reaches the engines, which hold the ring's
// tables meanwhile: the change's success re-sends only the ring and its next nodes.
TEST_F(Rings, AVirtualNodeSetWhileTheReservationChangesReachesTheEngines) {
    Configure();
    bus.Drop({.from = resm.id, .interface = Interface::Tebwi}, 2);
    config.ChangeRingBasic(Basic(2 * kBandwidth), QOB_OP_SET);
    config.ChangeRingVirtualNode(
        {.ringId = kRing, .virtualNodeId = 130, .destRingId = 2, .jointNodeId1 = 1, .jointNodeId2 = 5}, QOB_OP_SET);
    Settle();
    EXPECT_EQ(resm.ReservedOn(kEastIf), 2 * kBandwidth);
    ASSERT_EQ(engine.tables.ringVirtualNodes.size(), 1U);
    EXPECT_EQ(engine.tables.ringVirtualNodes.All()[0].JointNodeID2, 5);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// A span that comes back is reserved by the master; the standby, which may not hear of the reservation's
// success, follows the views to know where the span's bandwidth lies. Promoted, it releases it there.
TEST_F(Rings, APromotedStandbyReleasesTheSpanThatCameBackWhereItIsReserved) {
    StartStandby();
    Settle();
    Configure();
    config.ChangeRingBasic(Basic(kBandwidth, TNQ_RING_UNSET), QOB_OP_SET);
    Settle();
    bus.Drop({.from = Master().id, .interface = Interface::Tnqhai}, 1000);
    config.ChangeRingBasic(Basic(), QOB_OP_SET);
    Failover();
    bus.Calm();
    Settle();
    ASSERT_EQ(resm.ReservedOn(kWestIf), kBandwidth);
    config.ChangeRingSinkNode(SinkNode(3), QOB_OP_DELETE);
    config.ChangeRingSinkNode(SinkNode(1), QOB_OP_DELETE);
    config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

// A ring that is no longer ready is idle on the standby too, though the master's backup and releases were
// lost with it: promoted, the standby smooths no span of it, and the manager gives the spans up.
TEST_F(Rings, ARingThatIsNotReadyHoldsNoSpanAfterAFailoverThatLostItsRelease) {
    StartStandby();
    Settle();
    Configure();
    for (const Interface lost : {Interface::Tnqhai, Interface::Tebwi})
        bus.Drop({.from = Master().id, .interface = lost}, 1000);
    config.ChangeRingSinkNode(SinkNode(3), QOB_OP_DELETE);
    config.ChangeRingSinkNode(SinkNode(1), QOB_OP_DELETE);
    Failover();
    bus.Calm();
    Settle();
    EXPECT_EQ(resm.ReservedOn(kEastIf), 0U);
    EXPECT_EQ(resm.ReservedOn(kWestIf), 0U);
    EXPECT_EQ(RingObjectsIn(engine), 0U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// A standby that learns of a ring still being reserved from its batch backup keeps its spans as asked for:
// promoted, it asks for them again in the manager's smoothing, takes the answers and installs the ring.
TEST_F(Rings, ARingLearntWhileItsSpansAreReservedIsInstalledByAPromotedStandby) {
    bus.Drop({.from = resm.id, .interface = Interface::Tebwi}, 2);
    Configure();
    ASSERT_EQ(RingObjectsIn(engine), 0U) << "the spans are still being reserved";
    StartStandby();
    Settle();
    Failover();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    EXPECT_EQ(engine.tables.rings.size(), 1U);
    EXPECT_EQ(engine.tables.ringLsps.size(), 2U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// Sink node 3 is given new labels while the ring's reservation is being changed: the engines hold the ring's
// tables meanwhile, so its ring LSPs move to the new labels then, and the change's success leaves them there.
TEST_F(Rings, ASinkNodeGivenNewLabelsWhileTheReservationChangesMovesItsRingLsps) {
    Configure();
    bus.Drop({.from = resm.id, .interface = Interface::Tebwi}, 2);
    config.ChangeRingBasic(Basic(2 * kBandwidth), QOB_OP_SET);
    config.ChangeRingSinkNode(SinkNode(3, 5000), QOB_OP_SET);
    Settle();
    ASSERT_EQ(resm.ReservedOn(kEastIf), 2 * kBandwidth);
    for (uint32_t type = 0; type < 4; ++type) {
        EXPECT_FALSE(labelAgent.Holds(4030 + 2 * type));
        EXPECT_TRUE(labelAgent.Holds(5030 + 2 * type));
        EXPECT_THAT(engine.tables.IlmsOfLabel(4030 + 2 * type), testing::IsEmpty());
        EXPECT_EQ(engine.tables.IlmsOfLabel(5030 + 2 * type).size(), 1U);
    }
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// The label agent restarts as sink node 4 comes: its ring LSPs' requests wait at the agent until the component
// has smoothed the static pool, and the smoothing asks for the labels again. Both requests of each label are
// granted, and the grant that answers the earlier one is not given back: the agent holds each label once.
TEST_F(Rings, ALabelAskedAgainWhileTheAgentRestartsIsHeldAfterBothGrants) {
    Configure();
    labelAgent.Restart();
    config.ChangeRingSinkNode(SinkNode(4));
    Settle();
    ExpectSinkNodeFourInService();
}

// The agent refuses an in-label of sink node 4 while the standby is slow: the refused ring LSP's out-segment
// goes, its release waiting for the standby's acknowledgement, and the walk that sets the LSP up again
// meanwhile leaves it an in-segment that has not asked for its label. A map set then takes that out-segment
// back into service. The walk sets the ring LSP up again until its in-segment has asked.
TEST_F(Rings, ARingLspWhoseInSegmentNeverAskedForItsLabelIsSetUpAgainByTheWalk) {
    StartStandby();
    Settle();
    Configure();
    // The standby acknowledges the first release at once, and the out-segment's only later.
    const sim::Link fromStandby{.from = Standby().id, .interface = Interface::Tnqhai};
    bool acknowledged = false;
    bus.observers.push_back([&](const sim::Envelope& message) {
        if (acknowledged || !fromStandby.Carries(message)) return;
        acknowledged = true;
        bus.Hold(fromStandby);
    });
    labelAgent.RefuseNext(1);
    config.ChangeRingSinkNode(SinkNode(4));
    bus.observers.pop_back();
    ASSERT_TRUE(acknowledged);
    Advance(std::chrono::seconds{5});
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= 7; ++node) {
        hops.push_back({.ringId = kRing, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
    }
    config.ChangeRingMap({.ringId = kRing, .mapSwitch = 1, .localNodeId = 1}, hops, QOB_OP_SET);
    bus.Resume(fromStandby);
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    for (uint32_t at = 0; at < 8; at += 2) EXPECT_TRUE(labelAgent.Holds(SinkNode(4).labels[at])) << at;
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// The first request for an in-label of sink node 4 goes twice and the agent refuses the first: the grant of the
// copy comes late, after the walk has set the refused ring LSP up again and its new in-segment has asked for the
// same label in turn and been refused it. That grant answers nobody, and goes back, so that the walk's next try
// gets the label.
TEST_F(Rings, ALateGrantOfARefusedRequestGoesBackThoughANewerInSegmentAsksForTheLabel) {
    Configure();
    const sim::Link answers{.from = labelAgent.id, .to = Master().id};
    bool refused = false;
    bus.observers.push_back([&](const sim::Envelope& message) {
        if (refused || !answers.Carries(message)) return;
        refused = true;
        bus.Hold(answers);
    });
    labelAgent.RefuseNext(1);
    bus.Duplicate({.from = Master().id, .to = labelAgent.id});
    config.ChangeRingSinkNode(SinkNode(4));
    bus.observers.pop_back();
    ASSERT_TRUE(refused);
    Advance(std::chrono::seconds{5});
    bus.Resume(answers);
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    for (uint32_t at = 0; at < 8; at += 2) {
        EXPECT_TRUE(labelAgent.Holds(SinkNode(4).labels[at])) << at;
        EXPECT_EQ(engine.tables.IlmsOfLabel(SinkNode(4).labels[at]).size(), 1U) << at;
    }
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

}  // namespace
