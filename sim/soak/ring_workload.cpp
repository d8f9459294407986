/*
 * Plays random changes of the protection rings against the router: Configure draws a ring and
 * changes one of its views or deletes it whole, while SwitchAps and ChangeSpanAlarm report on the
 * rings from the engine instance and the OAM agent. The class keeps no table of its own: the
 * records that ConfigPeer stores tell whether a view exists, and so whether it is added, set or
 * deleted. The draws come from the Random that the soak also uses for its other actions, so one
 * draw more, fewer or in another order changes the rest of a seed's run.
 */
#include "sim/soak/ring_workload.h"

#include <algorithm>

namespace sim {
namespace {

// Ring ids run from 1 to this. A further ring would take the next two span interfaces, 75 and 76
// for ring 3, and the next 2,000 labels, which must still keep clear of the agent's dynamic pool.
constexpr uint16_t kRings = 2;
constexpr uint8_t kLocalNode = 1;
// Each ring's spans leave on interfaces of their own.
constexpr uint32_t kFirstSpanIf = 71;
constexpr Ipv4Addr kFirstSpanHop = 0x0A004702;  // 10.0.71.2
// Stands both for the interface of a lost west span and for a sink node's missing label.
constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr uint32_t kBandwidths[] = {0, 1000, 2000};
// Real nodes of the map, this router among them, and a virtual node joining another ring.
constexpr uint8_t kSinkNodes[] = {1, 2, 3, 4, 130};
// Of these only 130 is also drawn as a sink node.
constexpr uint8_t kVirtualNodes[] = {130, 131};
constexpr uint32_t kAlarmBits[] = {0, 0x10, 0x1000000, 0x1000010, 0x20};
// Static labels, below the agent's dynamic pool and apart from the static LSPs' own.
constexpr uint32_t kFirstLabel = 24'000;

// Two interfaces a ring, east before west: ring 1 has 71 and 72, ring 2 has 73 and 74. SpanHop
// steps the third octet along with the interface, so ring 2's west hop is 10.0.74.2.
uint32_t SpanIf(uint16_t ringId, bool west) { return kFirstSpanIf + 2 * (ringId - 1u) + (west ? 1 : 0); }
Ipv4Addr SpanHop(uint16_t ringId, bool west) { return kFirstSpanHop + (SpanIf(ringId, west) - kFirstSpanIf) * 0x100; }
// Ring 1 has index 1 or 11, ring 2 has 2 or 12. ChangeBasic and SwitchAps each draw which one they
// use, so a report may name an index that the ring's basic view does not hold at that moment.
uint32_t ApsIndexOf(uint16_t ringId, bool other) { return ringId + (other ? 10u : 0u); }

}  // namespace

void RingWorkload::Note(uint16_t ringId, const std::string& what) const {
    if (trace_) *trace_ << "   ring " << ringId << ": " << what << '\n';
}

bool RingWorkload::HasBasic(uint16_t ringId) const {
    const auto basics = router_.config.StoredOf<cfgi::RingBasicRecord>();
    return std::ranges::any_of(basics, [&](const cfgi::RingBasicRecord& basic) { return basic.ringId == ringId; });
}

void RingWorkload::Configure() {
    const uint16_t ringId = static_cast<uint16_t>(1 + random_.Below(kRings));
    // The weights out of 14: basic 4, map 2, sink node 4, virtual node 1, OAM 2, and the whole
    // ring 1.
    switch (random_.Below(14)) {
        case 0:
        case 1:
        case 2:
        case 3: return ChangeBasic(ringId);
        case 4:
        case 5: return ChangeMap(ringId);
        case 6:
        case 7:
        case 8:
        case 9: return ChangeSinkNode(ringId);
        case 10: return ChangeVirtualNode(ringId);
        case 11:
        case 12: return ChangeOam(ringId);
        default: return Delete(ringId);
    }
}

// Mostly whole, now and then without its west span, which comes back with the next set.
void RingWorkload::ChangeBasic(uint16_t ringId) {
    const bool loseWest = random_.Percent(15);
    // The draws inside the braces are made in the order of the members, which C++ guarantees for a
    // braced list but not for the arguments of a call, so a seed gives the same record everywhere.
    // A lost west span is shown by its interface alone; its next hop stays filled in.
    cfgi::RingBasicRecord basic{.ringId = ringId,
                                .apsIndex = ApsIndexOf(ringId, random_.Percent(15)),
                                .localNodeId = kLocalNode,
                                .eastOutIfIndex = SpanIf(ringId, false),
                                .eastIp = SpanHop(ringId, false),
                                .westOutIfIndex = loseWest ? kUnset : SpanIf(ringId, true),
                                .westIp = SpanHop(ringId, true),
                                .protectMode = static_cast<uint8_t>(random_.Percent(85) ? 1 : 0),
                                .ringBandwidth = kBandwidths[random_.Below(std::size(kBandwidths))],
                                .workingExp = 8,
                                .protectionExp = 8};
    const bool exists = HasBasic(ringId);
    Note(ringId, std::string(exists ? "basic set" : "basic added") + ", APS index " + std::to_string(basic.apsIndex) +
                     (loseWest ? ", west lost" : "") + ", protection " + std::to_string(basic.protectMode) +
                     ", bandwidth " + std::to_string(basic.ringBandwidth));
    router_.config.ChangeRingBasic(basic, exists ? QOB_OP_SET : QOB_OP_ADD);
}

// Three to six nodes going east from this router; now and then the map is undone.
void RingWorkload::ChangeMap(uint16_t ringId) {
    if (random_.Percent(10)) {
        Note(ringId, "map undone");
        router_.config.ChangeRingMap({.ringId = ringId, .mapSwitch = 0, .localNodeId = kLocalNode}, {}, QOB_OP_SET);
        return;
    }
    const uint8_t nodes = static_cast<uint8_t>(3 + random_.Below(4));
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= nodes; ++node) {
        hops.push_back({.ringId = ringId, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
    }
    const bool mapped = !router_.config.StoredOf<cfgi::RingMapRecord>().empty() &&
                        std::ranges::any_of(router_.config.StoredOf<cfgi::RingMapRecord>(),
                                            [&](const cfgi::RingMapRecord& map) { return map.ringId == ringId; });
    Note(ringId, "map of " + std::to_string(nodes) + " nodes");
    router_.config.ChangeRingMap({.ringId = ringId, .mapSwitch = 1, .localNodeId = kLocalNode}, hops,
                                 mapped ? QOB_OP_SET : QOB_OP_ADD);
}

// A sink node's labels come from one of two sets, so that a set may move its ring LSPs; one label may be unset.
void RingWorkload::ChangeSinkNode(uint16_t ringId) {
    const uint8_t sinkNodeId = kSinkNodes[random_.Below(std::size(kSinkNodes))];
    const auto stored = router_.config.StoredOf<cfgi::RingSinkNodeRecord>();
    const bool exists = std::ranges::any_of(stored, [&](const cfgi::RingSinkNodeRecord& sink) {
        return sink.ringId == ringId && sink.sinkNodeId == sinkNodeId;
    });
    cfgi::RingSinkNodeRecord record{.ringId = ringId, .sinkNodeId = sinkNodeId};
    // The chance of a delete is drawn only for a stored sink node, so how many draws are made
    // depends on what is configured.
    if (exists && random_.Percent(35)) {
        Note(ringId, "sink node " + std::to_string(sinkNodeId) + " deleted");
        router_.config.ChangeRingSinkNode(record, QOB_OP_DELETE);
        return;
    }
    // Ring 2, node 3 and the second set give 24,000 + 4,000 + 1,000 + 2 * 8 = 29,016, as node 3
    // stands at position 2 of kSinkNodes. Reordering that array therefore moves the labels. A
    // record may have at most 8 labels, or the ranges of neighbouring nodes would overlap.
    const uint32_t base = kFirstLabel + ringId * 2'000u + (random_.Percent(50) ? 1'000u : 0u) +
                          static_cast<uint32_t>(std::ranges::find(kSinkNodes, sinkNodeId) - kSinkNodes) * 8u;
    for (uint32_t at = 0; at < record.labels.size(); ++at) record.labels[at] = base + at;
    const bool unset = random_.Percent(10);
    if (unset) record.labels[random_.Below(record.labels.size())] = kUnset;
    Note(ringId, "sink node " + std::to_string(sinkNodeId) + (exists ? " set" : " added") + " from label " +
                     std::to_string(base) + (unset ? ", one unset" : ""));
    router_.config.ChangeRingSinkNode(record, exists ? QOB_OP_SET : QOB_OP_ADD);
}

void RingWorkload::ChangeVirtualNode(uint16_t ringId) {
    const uint8_t nodeId = kVirtualNodes[random_.Below(std::size(kVirtualNodes))];
    const auto stored = router_.config.StoredOf<cfgi::RingVirtualHopRecord>();
    const bool exists = std::ranges::any_of(stored, [&](const cfgi::RingVirtualHopRecord& node) {
        return node.ringId == ringId && node.virtualNodeId == nodeId;
    });
    // The destination is the next ring, the last one leading back to the first: with two rings, 1
    // leads to 2 and 2 to 1. The joint nodes are drawn even when the record then serves for a
    // delete.
    cfgi::RingVirtualHopRecord record{.ringId = ringId,
                                      .virtualNodeId = nodeId,
                                      .destRingId = static_cast<uint16_t>(ringId % kRings + 1),
                                      .jointNodeId1 = static_cast<uint8_t>(random_.Percent(50) ? kLocalNode : 2),
                                      .jointNodeId2 = static_cast<uint8_t>(2 + random_.Below(3))};
    // A node not yet stored is added without a further draw; a stored one is deleted in 40 of 100
    // cases and set otherwise.
    const QOB_OP_E op = exists && random_.Percent(40) ? QOB_OP_DELETE : exists ? QOB_OP_SET : QOB_OP_ADD;
    Note(ringId, "virtual node " + std::to_string(nodeId) + (op == QOB_OP_DELETE ? " deleted" : " added or set"));
    router_.config.ChangeRingVirtualNode(record, op);
}

// Only on a ring with its basic view: a ring that some member made before its basic subscribes its spans too,
// which the agreement cannot tell from the views.
void RingWorkload::ChangeOam(uint16_t ringId) {
    // Drawn before the check for the basic view, so that a ring without one uses up the same draw.
    // Directions are 0 and 1 here, but 1 and 2 in SwitchAps and ChangeSpanAlarm.
    const uint32_t direction = random_.Below(2);
    if (!HasBasic(ringId)) return;
    const auto stored = router_.config.StoredOf<cfgi::RingOamRecord>();
    const bool exists = std::ranges::any_of(
        stored, [&](const cfgi::RingOamRecord& oam) { return oam.ringId == ringId && oam.direction == direction; });
    Note(ringId, "OAM of direction " + std::to_string(direction) + (exists ? " deleted" : " added"));
    // An OAM view is never set: a stored one is deleted, a missing one added.
    router_.config.ChangeRingOam({.ringId = ringId, .direction = direction}, exists ? QOB_OP_DELETE : QOB_OP_ADD);
}

// The members go first, as the operator's framework takes them with their ring.
void RingWorkload::Delete(uint16_t ringId) {
    // Noted even when the ring has no view stored, in which case nothing is sent.
    Note(ringId, "deleted");
    ConfigPeer& config = router_.config;
    for (const cfgi::RingSinkNodeRecord& sink : config.StoredOf<cfgi::RingSinkNodeRecord>()) {
        if (sink.ringId == ringId) config.ChangeRingSinkNode(sink, QOB_OP_DELETE);
    }
    for (const cfgi::RingVirtualHopRecord& node : config.StoredOf<cfgi::RingVirtualHopRecord>()) {
        if (node.ringId == ringId) config.ChangeRingVirtualNode(node, QOB_OP_DELETE);
    }
    for (const cfgi::RingOamRecord& oam : config.StoredOf<cfgi::RingOamRecord>()) {
        if (oam.ringId == ringId) config.ChangeRingOam(oam, QOB_OP_DELETE);
    }
    for (const cfgi::RingMapRecord& map : config.StoredOf<cfgi::RingMapRecord>()) {
        if (map.ringId == ringId) config.ChangeRingMap(map, {}, QOB_OP_DELETE);
    }
    // The basic view goes last, since it is what HasBasic takes as the sign that the ring is
    // configured.
    for (const cfgi::RingBasicRecord& basic : config.StoredOf<cfgi::RingBasicRecord>()) {
        if (basic.ringId == ringId) config.ChangeRingBasic(basic, QOB_OP_DELETE);
    }
}

// Goes through all the ring ids without a draw, so it leaves the random stream where it was.
void RingWorkload::DeleteAll() {
    for (uint16_t ringId = 1; ringId <= kRings; ++ringId) Delete(ringId);
}

void RingWorkload::SwitchAps() {
    const uint16_t ringId = static_cast<uint16_t>(1 + random_.Below(kRings));
    // Nothing checks that the ring is configured: a report may come before its basic view or after
    // its delete.
    const uint32_t apsIndex = ApsIndexOf(ringId, random_.Percent(20));
    const uint8_t direction = static_cast<uint8_t>(1 + random_.Below(2));
    FeiAgent::Aps aps;
    aps.switchResult = static_cast<uint8_t>(random_.Below(2));
    aps.state = static_cast<uint8_t>(1 + random_.Below(2));
    aps.alarmEvent = static_cast<uint16_t>(random_.Below(3));
    Note(ringId, "APS index " + std::to_string(apsIndex) + " direction " + std::to_string(direction) + " switch " +
                     std::to_string(aps.switchResult) + " state " + std::to_string(aps.state));
    router_.fei.Report(apsIndex, direction, aps);
}

void RingWorkload::ChangeSpanAlarm() {
    const uint16_t ringId = static_cast<uint16_t>(1 + random_.Below(kRings));
    const uint8_t direction = static_cast<uint8_t>(1 + random_.Below(2));
    const uint32_t bits = kAlarmBits[random_.Below(std::size(kAlarmBits))];
    // The agent's answer decides only whether the change is traced; the three draws are spent
    // either way.
    if (router_.tpOamAgent.NotifyRingAlarm(ringId, direction, bits)) {
        Note(ringId, "span " + std::to_string(direction) + " alarm bits " + std::to_string(bits));
    }
}

}  // namespace sim
