// What the OAM agents were last told of the LSP in a tunnel's primary slot, subscribed to by the tunnel's FtId.
//
// The component tells a slot's subscribers again whenever the slot changes, by TEM's update or by the install of a
// bidirectional static LSP that fills it, so the XC index of the last answer is the slot's, which the engines'
// tunnel row holds; an answer that found no LSP stands for an empty slot, or for one whose LSP has gone and of which
// the engines hold no cross-connect.
//
// The FtId of a tunnel of an associated group names the LSP of the tunnel that carries the group's traffic, and the
// group is what the memberships held at rest say: TEM's, which the engines' agree with. A group is there while TEM
// names the original's own membership, which brings its mode; a tunnel whose membership TEM does not name, or whose
// group has lost its own, names its own LSP, whatever groups TEM put it in before. In an active/backup group the
// carrier is the one member that the engines hold of the group, and the answer is judged by that member's tunnel
// row; with none held, the answer finds no LSP. In a load-balance group it is the first member that is up, in the
// group's order: the original, then the split tunnels by their tunnel ids; with none up, the answer finds no LSP.
// An FtId that TEM names in two groups at once is not judged. The downstreams and in-label of these answers are
// judged in agreement_subscribers.cpp.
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

// The group that the memberships held at rest put an FtId in, by the group's original FtId.
struct Group {
    uint32_t originalFtId = 0;
    bool activeBackup = false;
};

class SlotSubscriberJudge {
public:
    SlotSubscriberJudge(Router& router, std::vector<std::string>& findings) : findings_(findings) {
        for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
            if (engine->IsInService()) engines_.push_back(engine);
        }
        for (const auto& [key, tunnel] : router.tem.Tunnels()) {
            if (tunnel.code == AnswerCode::Success && tunnel.ftId != 0) tunnels_[tunnel.ftId] = &tunnel;
        }
        const auto& members = router.tem.Members();
        for (const auto& [pair, member] : members) {
            const auto own = members.find({member.originalFtId, member.originalFtId});
            if (own == members.end()) continue;  // no group without its own membership
            const Group group{member.originalFtId, own->second.hasMode && own->second.backupType == kActiveBackup};
            // A tunnel named in two groups at once is judged in neither.
            if (!groupOf_.try_emplace(member.splitFtId, group).second) groupOf_[member.splitFtId] = std::nullopt;
            if (!group.activeBackup) loadBalanced_[group.originalFtId].push_back(member.splitFtId);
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

    // The FtId of the member that the engine holds of the active/backup group: 0 for none, nothing when it holds
    // more than one.
    static std::optional<uint32_t> ActiveMemberAt(const ForwardingEngine& engine, uint32_t originalFtId) {
        std::optional<uint32_t> carrier = 0;
        for (const fesi::AssociatedTunnel& member : engine.tables.associatedMembers.All()) {
            if (member.key.uiOriginalFtid != originalFtId) continue;
            if (*carrier != 0) return std::nullopt;
            carrier = uint32_t{member.key.uiSplitFtid};
        }
        return carrier;
    }

    // The first member of the load-balance group that is up, in the group's order; 0 for none.
    uint32_t FirstUpMember(uint32_t originalFtId) const {
        std::optional<std::pair<uint16_t, uint32_t>> first;  // the place in the group, and the FtId
        for (const uint32_t ftId : loadBalanced_.at(originalFtId)) {
            const auto tunnel = tunnels_.find(ftId);
            if (tunnel == tunnels_.end() || !tunnel->second->up) continue;
            const uint16_t place = ftId == originalFtId ? 0 : static_cast<uint16_t>(tunnel->second->key.tunnelId);
            if (!first || std::pair(place, ftId) < *first) first = {place, ftId};
        }
        return first ? first->second : 0;
    }

    void JudgeSlot(const OamClient& agent, uint32_t ftId, const OamLspView& view) {
        const auto group = groupOf_.find(ftId);
        if (group == groupOf_.end()) return JudgeCarrier(agent, ftId, ftId, view);
        if (!group->second) return;
        if (group->second->activeBackup) return JudgeActiveBackupSlot(agent, ftId, group->second->originalFtId, view);
        const uint32_t originalFtId = group->second->originalFtId;
        if (const uint32_t carrier = FirstUpMember(originalFtId); carrier != 0) {
            return JudgeCarrier(agent, ftId, carrier, view);
        }
        if (!view.found) return;
        std::ostringstream line;
        line << agent.name << " was told of the LSP in the primary slot of FtId " << ftId << " as XC index "
             << view.xcIndex << ", but no member of its load-balance group " << originalFtId << " is up";
        Find(line.str());
    }

    void JudgeActiveBackupSlot(const OamClient& agent, uint32_t ftId, uint32_t originalFtId, const OamLspView& view) {
        for (const ForwardingEngine* engine : engines_) {
            const std::optional<uint32_t> carrier = ActiveMemberAt(*engine, originalFtId);
            if (!carrier) continue;
            if (*carrier != 0) {
                JudgeCarrier(agent, ftId, *carrier, view);
                continue;
            }
            if (view.found) {
                std::ostringstream line;
                line << agent.name << " was told of the LSP in the primary slot of FtId " << ftId << " as XC index "
                     << view.xcIndex << ", but " << engine->name << " holds no member of its group " << originalFtId;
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

    std::vector<std::string>& findings_;
    std::map<uint32_t, const Tunnel*> tunnels_;               // TEM's, by FtId
    std::map<uint32_t, std::optional<Group>> groupOf_;        // by the FtIds of the members
    std::map<uint32_t, std::vector<uint32_t>> loadBalanced_;  // the members of each load-balance group
    std::vector<const ForwardingEngine*> engines_;
    size_t listed_ = 0;
};

}  // namespace

void ExamineSlotSubscriberAnswers(Router& router, std::vector<std::string>& findings) {
    SlotSubscriberJudge judge(router, findings);
    for (const OamClient* agent : {&router.sla, &router.gfd}) judge.Judge(*agent);
}

}  // namespace sim
