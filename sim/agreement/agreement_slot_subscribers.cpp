// What the OAM agents were last told of the LSP in a tunnel's primary slot, subscribed to by the tunnel's FtId.
//
// The component tells a slot's subscribers again whenever the slot changes, by TEM's update or by the install of a
// bidirectional static LSP that fills it, so the XC index of the last answer is the slot's, which the engines'
// tunnel row holds; an answer that found no LSP stands for an empty slot, or for one whose LSP has gone and of which
// the engines hold no cross-connect.
//
// The FtId of a tunnel of an associated group names the LSP of the tunnel that carries the group's traffic. In an
// active/backup group that TEM names now, that is the one member that the engines hold of the group, and the answer
// is judged by that member's tunnel row; with none held, the answer finds no LSP. Of a load-balance group the
// carrier is the first up member, which the engines do not show, and a tunnel that TEM took out of a group may keep
// the group's control block for a while: so the other FtIds that TEM ever put in a group are not judged, nor an
// answer of an FtId in no group that names the LSP of another tunnel. The downstreams and in-label of these answers
// are judged in agreement_subscribers.cpp.
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

// Whether the engine forwards by the XC index.
bool HoldsCrossConnect(const ForwardingTables& tables, uint32_t xcIndex) {
    if (!tables.NhlfesOfXc(xcIndex).empty() || tables.xcAttrs.Find(xcIndex)) return true;
    bool held = false;
    tables.ilms.ForEachEntry([&](const auto& key, const fesi::Ilm&) { held = held || key.second == xcIndex; });
    return held;
}

constexpr uint8_t kActiveBackup = 1;

// The FtIds of the tunnels of each active/backup group that TEM names, by the group's original FtId.
std::map<uint32_t, std::set<uint32_t>> ActiveBackupGroups(const TemClient& tem) {
    std::map<uint32_t, std::set<uint32_t>> groups;
    for (const auto& [pair, member] : tem.Members()) {
        if (member.IsOwn() && member.hasMode && member.backupType == kActiveBackup) {
            groups[member.originalFtId].insert(member.originalFtId);
        }
    }
    for (const auto& [pair, member] : tem.Members()) {
        if (const auto group = groups.find(member.originalFtId); group != groups.end()) {
            group->second.insert(member.splitFtId);
        }
    }
    return groups;
}

class SlotSubscriberJudge {
public:
    SlotSubscriberJudge(Router& router, std::vector<std::string>& findings)
        : findings_(findings), grouped_(router.tem.EverGrouped()) {
        for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
            if (engine->IsInService()) engines_.push_back(engine);
        }
        for (const auto& [originalFtId, ftIds] : ActiveBackupGroups(router.tem)) {
            for (const uint32_t ftId : ftIds) {
                // A tunnel named in two groups at once is judged in neither.
                if (!groupOf_.try_emplace(ftId, originalFtId).second) groupOf_[ftId] = kNoGroup;
            }
        }
    }

    void Judge(const OamClient& agent) {
        for (const auto& [ftId, view] : agent.byFtId) {
            if (view) JudgeSlot(agent, ftId, *view);
        }
    }

private:
    void Find(const std::string& line) {
        if (listed_++ < kMostListed) findings_.push_back(line);
    }

    // The FtId of the member that the engine holds of the FtId's active/backup group: 0 for none, nothing when the
    // FtId is in no such group or the engine holds more than one.
    std::optional<uint32_t> CarrierAt(const ForwardingEngine& engine, uint32_t ftId) const {
        const auto group = groupOf_.find(ftId);
        if (group == groupOf_.end() || group->second == kNoGroup) return std::nullopt;
        std::optional<uint32_t> carrier = 0;
        for (const fesi::AssociatedTunnel& member : engine.tables.associatedMembers.All()) {
            if (member.key.uiOriginalFtid != group->second) continue;
            if (*carrier != 0) return std::nullopt;
            carrier = uint32_t{member.key.uiSplitFtid};
        }
        return carrier;
    }

    void JudgeSlot(const OamClient& agent, uint32_t ftId, const OamLspView& view) {
        if (groupOf_.contains(ftId)) return JudgeGroupSlot(agent, ftId, view);
        if (grouped_.contains(ftId) || (view.found && view.tunnelFtId != 0 && view.tunnelFtId != ftId)) return;
        JudgeCarrier(agent, ftId, ftId, view);
    }

    void JudgeGroupSlot(const OamClient& agent, uint32_t ftId, const OamLspView& view) {
        for (const ForwardingEngine* engine : engines_) {
            const std::optional<uint32_t> carrier = CarrierAt(*engine, ftId);
            if (!carrier) continue;
            if (*carrier != 0) {
                JudgeCarrier(agent, ftId, *carrier, view);
                continue;
            }
            if (view.found) {
                std::ostringstream line;
                line << agent.name << " was told of the LSP in the primary slot of FtId " << ftId << " as XC index "
                     << view.xcIndex << ", but " << engine->name << " holds no member of its group "
                     << groupOf_.at(ftId);
                return Find(line.str());
            }
        }
    }

    // The answer of FtId `ftId` by the row of the tunnel that carries its traffic.
    void JudgeCarrier(const OamClient& agent, uint32_t ftId, uint32_t carrier, const OamLspView& view) {
        for (const ForwardingEngine* engine : engines_) {
            const fesi::Tunnel* row = engine->tables.tunnels.Find(carrier);
            // A label-down SR-TE tunnel's row holds the slots it had when it went down.
            if (!row || (row->teFlag1 & fesi::kTeSrTe) != 0) continue;
            const uint32_t slot = row->lspXcIndex;
            std::ostringstream line;
            line << agent.name << " was told of the LSP in the primary slot of FtId " << ftId;
            if (carrier != ftId) line << ", which member " << carrier << " carries,";
            if (view.found && view.xcIndex != slot) {
                line << " as XC index " << view.xcIndex << ", but " << engine->name << "'s tunnel has " << slot;
                return Find(line.str());
            }
            if (!view.found && slot != 0 && HoldsCrossConnect(engine->tables, slot)) {
                line << " that there is none, but " << engine->name << "'s tunnel has XC index " << slot
                     << ", which it forwards by";
                return Find(line.str());
            }
        }
    }

    static constexpr uint32_t kNoGroup = 0;

    std::vector<std::string>& findings_;
    const std::set<uint32_t>& grouped_;
    std::map<uint32_t, uint32_t> groupOf_;  // the original FtId of each FtId's active/backup group
    std::vector<const ForwardingEngine*> engines_;
    size_t listed_ = 0;
};

}  // namespace

void ExamineSlotSubscriberAnswers(Router& router, std::vector<std::string>& findings) {
    SlotSubscriberJudge judge(router, findings);
    for (const OamClient* agent : {&router.sla, &router.gfd}) judge.Judge(*agent);
}

}  // namespace sim
