// The protection states at the engines: the switch result of each direction of a ring, which the FEI reports for
// the ring's APS index, and which of a tunnel group's two tunnels carries the traffic, which TEM names with the
// group's APS instance.
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

// A direction's switch result is the FEI's last report of the ring's APS index, or 0 where it has reported none.
void ExamineRingSwitches(const ForwardingEngine& engine, const FeiAgent& fei, std::vector<std::string>& findings) {
    size_t listed = 0;
    for (const fesi::Ring& ring : engine.tables.rings.All()) {
        std::ostringstream line;
        for (const uint8_t direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
            const bool east = direction == TNQ_RING_DIRECTION_EAST;
            const uint8_t held = east ? ring.EastSwitchResult : ring.WestSwitchResult;
            const auto aps = fei.aps.find({ring.ApsIndex, direction});
            const uint8_t reported = aps == fei.aps.end() ? 0 : aps->second.switchResult;
            if (held == reported) continue;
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
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (!engine->IsInService()) continue;
        ExamineRingSwitches(*engine, router.fei, findings);
        ExamineGroupStates(*engine, router.tem, findings);
    }
}

}  // namespace sim
