// The protection states at the engines: the switch result of each direction of a ring, which the FEI reports for
// the ring's APS index, and which of a tunnel group's two tunnels carries the traffic, which TEM names with the
// group's APS instance.
#include <set>
#include <sstream>

#include "host/backup_db.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "tnq/wire/tnqhai.h"

namespace sim {
namespace {

// The directions of which the component has heard the FEI's state, by APS index and direction, as its stored
// records show them; none without a database.
std::set<std::pair<uint32_t, uint8_t>> HeardApsStates(Router& router) {
    constexpr uint8_t kUnsetApsState = 255;
    std::set<std::pair<uint32_t, uint8_t>> heard;
    const zok::BackupDatabase::Database* db = router.Master().Platform().Service<zok::BackupDatabase>().Open();
    if (!db) return heard;
    const auto table =
        std::ranges::find_if(db->tables, [](const auto& each) { return each.second.name == "TNQ_RINGAPS"; });
    if (table == db->tables.end()) return heard;
    for (const auto& [key, value] : table->second.records) {
        const std::optional<Tlv> info = TlvReader(value).Next();
        TlvReader fields(info ? info->value : std::span<const uint8_t>{});
        std::optional<tnqhai::RingApsKey> apsKey;
        std::optional<tnqhai::RingApsState> state;
        while (const auto field = fields.Next()) {
            if (field->type == TLV_TNQHAI_RING_APS_KEY && field->value.size() >= sizeof(tnqhai::RingApsKey)) {
                apsKey = field->As<tnqhai::RingApsKey>();
            } else if (field->type == TLV_TNQHAI_RING_APS_STATE &&
                       field->value.size() >= sizeof(tnqhai::RingApsState)) {
                state = field->As<tnqhai::RingApsState>();
            }
        }
        if (apsKey && state && state->ApsState != kUnsetApsState) heard.insert({apsKey->ApsIndex, apsKey->Direction});
    }
    return heard;
}

// A direction's switch result is the FEI's last report of the ring's APS index. The component drops a report of an
// index that no ring has yet, and nothing asks the FEI again when a ring takes the index up later, so a direction
// of which the component has not heard, as its stored APS state shows, may still hold 0.
void ExamineRingSwitches(const ForwardingEngine& engine, const FeiAgent& fei,
                         const std::set<std::pair<uint32_t, uint8_t>>& heard, std::vector<std::string>& findings) {
    size_t listed = 0;
    for (const fesi::Ring& ring : engine.tables.rings.All()) {
        std::ostringstream line;
        for (const uint8_t direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
            const bool east = direction == TNQ_RING_DIRECTION_EAST;
            const uint8_t held = east ? ring.EastSwitchResult : ring.WestSwitchResult;
            const auto aps = fei.aps.find({ring.ApsIndex, direction});
            const uint8_t reported = aps == fei.aps.end() ? 0 : aps->second.switchResult;
            if (held == reported || (held == 0 && !heard.contains({ring.ApsIndex, direction}))) continue;
            line << (line.tellp() == 0 ? "" : ", ") << (east ? "east " : "west ") << unsigned{held}
                 << " where the FEI reported " << unsigned{reported};
        }
        if (line.tellp() == 0 || listed++ >= kMostListed) continue;
        findings.push_back(engine.name + " holds the ring " + std::to_string(ring.RingID) + " of APS index " +
                           std::to_string(ring.ApsIndex) + " with the switch result " + line.str());
    }
}

// The groups that the engines hold and lack are judged beside the memberships; here, only the fields of those that
// TEM has named as they are held.
void ExamineGroupStates(const ForwardingEngine& engine, const TemClient& tem, std::vector<std::string>& findings) {
    size_t listed = 0;
    for (const fesi::TunnelGroup& group : engine.tables.tunnelGroups.All()) {
        const auto named = tem.Groups().find(group.uiTunnelGroupIndex);
        if (named == tem.Groups().end() || named->second.workingFtId != group.workingFTunnelId ||
            named->second.protectionFtId != group.protectionFTunnelId) {
            continue;
        }
        const TunnelGroupRecord& wanted = named->second;
        const uint8_t working = wanted.switchResult != 0 ? 1 : 0;
        if ((group.workTnlFlag == working && group.uiApsInstIndex == wanted.apsInstance) || listed++ >= kMostListed) {
            continue;
        }
        std::ostringstream line;
        line << engine.name << " holds the tunnel group " << group.uiTunnelGroupIndex << " with APS instance "
             << group.uiApsInstIndex << " and working flag " << unsigned{group.workTnlFlag}
             << ", where TEM named APS instance " << wanted.apsInstance << " and switch result "
             << unsigned{wanted.switchResult};
        findings.push_back(line.str());
    }
}

}  // namespace

void ExamineProtectionStates(Router& router, std::vector<std::string>& findings) {
    const auto heard = HeardApsStates(router);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (!engine->IsInService()) continue;
        ExamineRingSwitches(*engine, router.fei, heard, findings);
        ExamineGroupStates(*engine, router.tem, findings);
    }
}

}  // namespace sim
