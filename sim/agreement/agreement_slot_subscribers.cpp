// What the OAM agents were last told of the LSP in a tunnel's primary slot, subscribed to by the tunnel's FtId.
//
// The component tells a slot's subscribers again whenever the slot changes, by TEM's update or by the install of a
// bidirectional static LSP that fills it, so the XC index of the last answer is the slot's, which the engines'
// tunnel row holds; an answer that found no LSP stands for an empty slot, or for one whose LSP has gone and of which
// the engines hold no cross-connect.
//
// The FtId of a tunnel of an associated group names the LSP of the tunnel that carries the group's traffic, its
// active tunnel or an up member, and a member tunnel keeps the group's control block after TEM takes its membership
// away; neither the group's choice nor that tunnel's slot is told to the subscribers of the FtId. So an FtId that
// TEM ever put in a group is not judged, nor an answer that names the LSP of another tunnel. Nor are the downstreams
// of these answers: the slot's subscribers are not told again when its LSP takes another path or MTU.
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

class SlotSubscriberJudge {
public:
    SlotSubscriberJudge(Router& router, std::vector<std::string>& findings)
        : findings_(findings), grouped_(router.tem.EverGrouped()) {
        for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
            if (engine->IsInService()) engines_.push_back(engine);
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

    void JudgeSlot(const OamClient& agent, uint32_t ftId, const OamLspView& view) {
        if (grouped_.contains(ftId) || (view.found && view.tunnelFtId != 0 && view.tunnelFtId != ftId)) return;
        for (const ForwardingEngine* engine : engines_) {
            const fesi::Tunnel* row = engine->tables.tunnels.Find(ftId);
            // A label-down SR-TE tunnel's row holds the slots it had when it went down.
            if (!row || (row->teFlag1 & fesi::kTeSrTe) != 0) continue;
            const uint32_t slot = row->lspXcIndex;
            std::ostringstream line;
            line << agent.name << " was told of the LSP in the primary slot of FtId " << ftId;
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
    const std::set<uint32_t>& grouped_;
    std::vector<const ForwardingEngine*> engines_;
    size_t listed_ = 0;
};

}  // namespace

void ExamineSlotSubscriberAnswers(Router& router, std::vector<std::string>& findings) {
    SlotSubscriberJudge judge(router, findings);
    for (const OamClient* agent : {&router.sla, &router.gfd}) judge.Judge(*agent);
}

}  // namespace sim
