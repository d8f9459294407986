// A standby reads its rings back from the stored configuration a slice at a time. A change of a ring, or the
// master's failure, that comes between two slices must leave every peer as a standby that had read them all
// in one call would: two routers run the same story, one letting each step settle, the other breaking into
// the standby's restore, and their peers end with the same tables but for the indexes.
#include "tests/router/sliced_restore.h"
#include "tnq/wire/config.h"

namespace {

using sim::Payload;
using sim::PayloadOf;

constexpr uint32_t kGroup = 3;
constexpr uint32_t kEastIf = 11;
constexpr uint32_t kWestIf = 12;
constexpr uint16_t kRings = 60;
constexpr uint8_t kSinkNodes = 6;
constexpr uint8_t kMapNodes = 6;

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

class RingRouter : public sliced_restore::SlicedRestoreRouter {
public:
    // Of the 600 records, 50 to a slice, and the four other views' slices: well inside the ring views.
    static constexpr size_t kSlicesBeforeTheBreak = 8;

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
        CountStandbySlices();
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

    // The changes of the story: a sink node of a ring near the end goes, a ring near the start is set anew
    // without its west span, and another is deleted.
    void Change() {
        config.ChangeRingSinkNode(SinkNode(kRings - 10, 2), QOB_OP_DELETE);
        cfgi::RingBasicRecord without = Basic(7);
        without.westOutIfIndex = 0xFFFFFFFF;
        without.westIp = 0;
        config.ChangeRingBasic(without, QOB_OP_SET);
        config.ChangeRingBasic(Basic(42), QOB_OP_DELETE);
        Settle();
    }

    // The new master reserves what it restored once its ring walk has come round, and installs it.
    void FailOver() {
        Failover();
        Advance(std::chrono::minutes(2));
    }

    static void ExpectEnd(const RingTables& tables) { EXPECT_FALSE(tables.rings.empty()); }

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

TEST(RingRestore, AChangeBetweenTwoSlicesMeetsTheRingsAsARestoreInOneCallLeavesThem) {
    sliced_restore::ChangeThenFailOver<RingRouter>();
}

TEST(RingRestore, AStandbyPromotedBetweenTwoSlicesReadsTheRestAsMasterAndEndsTheSame) {
    sliced_restore::FailOverThenChange<RingRouter>();
}

}  // namespace
