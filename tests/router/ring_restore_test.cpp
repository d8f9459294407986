// A standby reads its rings back from the stored configuration a slice at a time. A change of a ring, or the
// master's failure, that comes between two slices must leave every peer as a standby that had read them all
// in one call would: two routers run the same story, one letting each step settle, the other breaking into
// the standby's restore, and their peers end with the same tables but for the indexes.
#include <gmock/gmock.h>

#include "sim/agreement/agreement.h"
#include "sim/router/router.h"
#include "tnq/wire/config.h"

namespace {

using sim::Payload;
using sim::PayloadOf;
using testing::IsEmpty;

constexpr uint32_t kGroup = 3;
constexpr uint32_t kEastIf = 11;
constexpr uint32_t kWestIf = 12;
constexpr uint16_t kRings = 60;
constexpr uint8_t kSinkNodes = 6;
constexpr uint8_t kMapNodes = 6;
constexpr uint32_t kJobTrigger = 251;
// Of the 600 records, 50 to a slice, and the four other views' slices: well inside the ring views.
constexpr size_t kSlicesBeforeTheBreak = 8;

// What the peers hold of the rings. The promoted master may install them in another order, so the XC indexes
// and NHLFE ids that it hands out are left out.
struct RingTables {
    std::multiset<Payload> rings, virtualNodes, nextNodes, ringLsps, ilms, nhlfes;
    std::set<sim::FaultAgent::SubscriptionKey> oamSubscriptions;
    std::map<uint32_t, uint64_t> reserved;

    bool operator==(const RingTables&) const = default;

    friend std::ostream& operator<<(std::ostream& out, const RingTables& tables) {
        out << tables.rings.size() << " rings, " << tables.virtualNodes.size() << " virtual nodes, "
            << tables.nextNodes.size() << " next nodes, " << tables.ringLsps.size() << " sink nodes, "
            << tables.ilms.size() << " ILMs, " << tables.nhlfes.size() << " NHLFEs, " << tables.oamSubscriptions.size()
            << " OAM subscriptions, reserved";
        for (const auto& [ifIndex, reserved] : tables.reserved) out << " " << reserved << " on " << ifIndex;
        return out;
    }
};

class RingRouter : public sim::Router {
public:
    RingRouter() {
        StartAll();
        for (uint32_t ifIndex : {kEastIf, kWestIf}) {
            ifm.At(ifIndex).groupId = kGroup;
            ifm.At(ifIndex).address = 0x0A000001 + (ifIndex << 8);
        }
        StartIfm();
        JoinArpAgent(arpAgent, kGroup);
        StartRouteManagers();
        StartFaultAgent(tpOamAgent);
        for (uint32_t ifIndex : {kEastIf, kWestIf}) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        Settle();
        for (uint16_t ring = 1; ring <= kRings; ++ring) Configure(ring);
        Settle();
        bus.observers.push_back([this](const sim::Envelope& message) {
            if (message.to == Standby().id && message.interface == Interface::Job && message.data.size() >= 4 &&
                message.data[3] == kJobTrigger) {
                ++standbySlices;
            }
        });
    }

    static cfgi::RingSinkNodeRecord SinkNode(uint16_t ring, uint8_t id) {
        cfgi::RingSinkNodeRecord record{.ringId = ring, .sinkNodeId = id};
        for (uint32_t at = 0; at < record.labels.size(); ++at) record.labels[at] = 4000 + ring * 100 + id * 10 + at;
        return record;
    }

    static cfgi::RingBasicRecord Basic(uint16_t ring) {
        return {.ringId = ring,
                .apsIndex = ring,
                .localNodeId = 1,
                .eastOutIfIndex = kEastIf,
                .eastIp = 0x0A000B02,
                .westOutIfIndex = kWestIf,
                .westIp = 0x0A000C02,
                .protectMode = 1,
                .ringBandwidth = 10,
                .workingExp = 8,
                .protectionExp = 8};
    }

    // The standby starts work, and is stopped after `slices` slices of its jobs, or left to settle.
    void StartStandbyFor(std::optional<size_t> slices) {
        if (!Standby().IsConstructed()) {
            ASSERT_EQ(Standby().Construct(), 0);
        }
        standbySlices = 0;
        bus.Post(haAgent.Encode(Standby().id, MSG_HA_START_WORK, {Raw(sim::Role::Standby)}));
        if (!slices) return Settle();
        while (standbySlices < *slices) {
            ASSERT_TRUE(bus.Step()) << "the standby's restore ended early";
        }
    }

    RingTables Tables() const {
        RingTables tables;
        for (const sim::ForwardingEngine* each : Engines()) {
            const sim::ForwardingTables& at = each->tables;
            for (const auto& ring : at.rings.All()) tables.rings.insert(PayloadOf(ring));
            for (const auto& node : at.ringVirtualNodes.All()) tables.virtualNodes.insert(PayloadOf(node));
            for (const auto& node : at.ringNextNodes.All()) tables.nextNodes.insert(PayloadOf(node));
            for (fesi::RingLsp lsp : at.ringLsps.All()) {
                lsp.EastWorkLspXcIndex = lsp.EastProtLspXcIndex = lsp.WestWorkLspXcIndex = lsp.WestProtLspXcIndex = 0;
                tables.ringLsps.insert(PayloadOf(lsp));
            }
            for (fesi::Ilm ilm : at.ilms.All()) {
                ilm.lspXcIndex = 0;
                tables.ilms.insert(PayloadOf(ilm));
            }
            for (fesi::Nhlfe nhlfe : at.nhlfes.All()) {
                nhlfe.lspXcIndex = nhlfe.nhlfeId = nhlfe.mainNhlfeId = 0;
                tables.nhlfes.insert(PayloadOf(nhlfe));
            }
        }
        for (const auto& [key, subscription] : tpOamAgent.subscriptions) tables.oamSubscriptions.insert(key);
        for (uint32_t ifIndex : {kEastIf, kWestIf}) tables.reserved[ifIndex] = resm.ReservedOn(ifIndex);
        return tables;
    }

    size_t standbySlices = 0;

private:
    void Configure(uint16_t ring) {
        config.ChangeRingBasic(Basic(ring));
        std::vector<cfgi::RingMapHopRecord> hops;
        for (uint8_t node = 2; node <= kMapNodes; ++node) {
            hops.push_back({.ringId = ring, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
        }
        config.ChangeRingMap({.ringId = ring, .mapSwitch = 1, .localNodeId = 1}, hops);
        for (uint8_t sink = 1; sink <= kSinkNodes; ++sink) config.ChangeRingSinkNode(SinkNode(ring, sink));
        for (uint32_t direction : {0, 1}) config.ChangeRingOam({.ringId = ring, .direction = direction});
    }
};

// The changes of the story: a sink node of a ring near the end goes, a ring near the start is set anew
// without its west span, and another is deleted.
void ChangeRings(RingRouter& router) {
    router.config.ChangeRingSinkNode(RingRouter::SinkNode(kRings - 10, 2), QOB_OP_DELETE);
    cfgi::RingBasicRecord without = RingRouter::Basic(7);
    without.westOutIfIndex = 0xFFFFFFFF;
    without.westIp = 0;
    router.config.ChangeRingBasic(without, QOB_OP_SET);
    router.config.ChangeRingBasic(RingRouter::Basic(42), QOB_OP_DELETE);
    router.Settle();
}

// The new master reserves what it restored once its ring walk has come round, and installs it.
void FailOverAndLetTheRingsSettle(RingRouter& router) {
    router.Failover();
    router.Advance(std::chrono::minutes(2));
}

void ExpectSameEnd(RingRouter& sliced, RingRouter& atOnce) {
    const RingTables tables = atOnce.Tables();
    EXPECT_EQ(sliced.Tables(), tables);
    EXPECT_FALSE(tables.rings.empty());
    EXPECT_THAT(sim::Disagreements(sliced), IsEmpty());
    EXPECT_THAT(sim::Disagreements(atOnce), IsEmpty());
    EXPECT_THAT(sliced.ShutDown(), IsEmpty());
    EXPECT_THAT(atOnce.ShutDown(), IsEmpty());
}

TEST(RingRestore, AChangeBetweenTwoSlicesMeetsTheRingsAsARestoreInOneCallLeavesThem) {
    RingRouter sliced;
    RingRouter atOnce;
    atOnce.StartStandbyFor(std::nullopt);
    ChangeRings(atOnce);
    FailOverAndLetTheRingsSettle(atOnce);

    sliced.StartStandbyFor(kSlicesBeforeTheBreak);
    ChangeRings(sliced);
    FailOverAndLetTheRingsSettle(sliced);

    ExpectSameEnd(sliced, atOnce);
}

TEST(RingRestore, AStandbyPromotedBetweenTwoSlicesReadsTheRestAsMasterAndEndsTheSame) {
    RingRouter sliced;
    RingRouter atOnce;
    atOnce.StartStandbyFor(std::nullopt);
    FailOverAndLetTheRingsSettle(atOnce);
    ChangeRings(atOnce);

    sliced.StartStandbyFor(kSlicesBeforeTheBreak);
    FailOverAndLetTheRingsSettle(sliced);
    ChangeRings(sliced);

    ExpectSameEnd(sliced, atOnce);
}

}  // namespace
