// The version of each in-label that the engines hold, against the one under which the label agent granted it. The
// component lists, frees and downloads a dynamic label under the version that the agent gave it, so an ILM of
// another version names a grant from before one of the agent's restarts.
//
// The agreement at rest is not enough: a smoothing that lists a label only under an older version than its grant
// takes the label back under that version, as the later grant's holder let go of it, so an ILM that kept the older
// version ends up agreeing with the agent. Such a label is one that the component had released under the later
// version, and an ILM that holds it at rest is of an LSP that did not.
//
// Labels of the static pool, and of no version, have none to compare.
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

struct HeldLabel {
    uint32_t label;
    uint32_t xcIndex;
    uint8_t version;
};

void Examine(const ForwardingEngine& engine, const LabelAgent& agent, std::vector<std::string>& findings) {
    std::vector<HeldLabel> held;
    for (const fesi::Ilm& ilm : engine.tables.ilms.All()) {
        held.push_back({ilm.inLabel, ilm.lspXcIndex, ilm.ucInLabelVer});
    }
    for (const fesi::P2mpIlm& ilm : engine.tables.p2mpIlms.All()) {
        held.push_back({ilm.inLabel, ilm.lspXcIndex, ilm.ucInLabelVer});
    }
    const auto grants = agent.Grants();
    const auto takenBack = agent.TakenBackUnderOlder();
    size_t listed = 0;
    for (const auto& [label, xcIndex, version] : held) {
        const auto grant = grants.find(label);
        if (grant == grants.end() || grant->second.first != LabelPool::Dynamic) continue;
        const uint8_t granted = grant->second.second;
        if (version == 0 || granted == 0) continue;
        std::ostringstream line;
        line << engine.name << " holds the in-label " << label << " of XC index " << xcIndex << " under version "
             << unsigned{version};
        if (version != granted) {
            line << ", granted under " << unsigned{granted};
        } else if (const auto taken = takenBack.find(label); taken != takenBack.end()) {
            line << ", which the label agent had granted again under " << unsigned{taken->second};
        } else {
            continue;
        }
        if (listed++ < kMostListed) findings.push_back(line.str());
    }
}

}  // namespace

void ExamineLabelVersions(Router& router, std::vector<std::string>& findings) {
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (engine->IsInService()) Examine(*engine, router.labelAgent, findings);
    }
}

}  // namespace sim
