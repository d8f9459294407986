// The fixture of the ring tests from outside: a working router whose two TE links are the spans of ring 1, and
// the five views that configure the ring.
#pragma once

#include <gmock/gmock.h>

#include "sim/agreement/agreement.h"
#include "tests/support/component_test.h"
#include "tnq/wire/config.h"
#include "tnq/wire/display_classes.h"

inline constexpr uint32_t kGroup = 3;
inline constexpr uint32_t kEastIf = 11;
inline constexpr uint32_t kWestIf = 12;
inline constexpr Ipv4Addr kEastHop = 0x0A000B02;  // 10.0.11.2
inline constexpr Ipv4Addr kWestHop = 0x0A000C02;  // 10.0.12.2
inline constexpr uint32_t kBandwidth = 1000;
inline constexpr uint16_t kRing = 1;

// The eight labels of a sink node: east working in and out, east protection in and out, then the same west.
inline cfgi::RingSinkNodeRecord SinkNode(uint8_t id, uint32_t base = 4000) {
    cfgi::RingSinkNodeRecord record{.ringId = kRing, .sinkNodeId = id};
    for (uint32_t at = 0; at < record.labels.size(); ++at) record.labels[at] = base + id * 10 + at;
    return record;
}

class RingRouterTest : public WorkingRouterTest {
protected:
    explicit RingRouterTest(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {
        for (uint32_t ifIndex : {kEastIf, kWestIf}) {
            ifm.At(ifIndex).groupId = kGroup;
            ifm.At(ifIndex).address = 0x0A000001 + (ifIndex << 8);
        }
        StartIfm();
        JoinArpAgent(arpAgent, kGroup);
        StartRouteManagers();
        for (uint32_t ifIndex : {kEastIf, kWestIf}) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        Settle();
    }

    static cfgi::RingBasicRecord Basic(uint32_t bandwidth = kBandwidth, uint32_t westIf = kWestIf) {
        return {.ringId = kRing,
                .apsIndex = 1,
                .localNodeId = 1,
                .eastOutIfIndex = kEastIf,
                .eastIp = kEastHop,
                .westOutIfIndex = westIf,
                .westIp = kWestHop,
                .protectMode = 1,
                .ringBandwidth = bandwidth,
                .workingExp = 8,
                .protectionExp = 8};
    }

    // Ring 1 of six nodes, this router node 1, sink nodes 3 and 1, virtual node 130 joining ring 2 at 1 and 4.
    void Configure(uint32_t bandwidth = kBandwidth) {
        config.ChangeRingBasic(Basic(bandwidth));
        std::vector<cfgi::RingMapHopRecord> hops;
        for (uint8_t node = 2; node <= 6; ++node) {
            hops.push_back({.ringId = kRing, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
        }
        config.ChangeRingMap({.ringId = kRing, .mapSwitch = 1, .localNodeId = 1}, hops);
        config.ChangeRingSinkNode(SinkNode(3));
        config.ChangeRingSinkNode(SinkNode(1));
        config.ChangeRingVirtualNode(
            {.ringId = kRing, .virtualNodeId = 130, .destRingId = 2, .jointNodeId1 = 1, .jointNodeId2 = 4});
        for (uint32_t direction : {0, 1}) config.ChangeRingOam({.ringId = kRing, .direction = direction});
        Settle();
    }

    // Everything of ring 1 that the engines hold.
    size_t RingObjectsIn(const sim::ForwardingEngine& at) const {
        return at.tables.rings.size() + at.tables.ringLsps.size() + at.tables.ringVirtualNodes.size() +
               at.tables.ringNextNodes.size();
    }

    void ExpectNothingLeft() {
        EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
        for (uint32_t classId : {CLASSID_DIMDYN_RINGBASICSTU, CLASSID_DIMDYN_RINGPROTINFO, CLASSID_DIMDYN_RINGBWINFO}) {
            for (const sim::ConfigAnswer& page : config.Pages(sim::Atom::Query(classId))) {
                EXPECT_THAT(page.records, testing::IsEmpty()) << classId;
            }
        }
        EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
        EXPECT_TRUE(secondEngine.tables.Empty()) << secondEngine.tables;
        EXPECT_EQ(resm.ReservedOn(kEastIf), 0U);
        EXPECT_EQ(resm.ReservedOn(kWestIf), 0U);
        EXPECT_EQ(labelAgent.strayFrees, 0U);
    }
};
