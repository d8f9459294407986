#include "sim/soak/shared_te_link_workload.h"

#include "sim/soak/static_workload.h"

namespace sim {
namespace {

// Of every thousand actions, those beside which the operator changes such a TE link: a dozen times or so in a run
// of 300 LSPs.
constexpr uint32_t kPerMilleChange = 15;
constexpr uint32_t kPercentWithThreshold = 50;
constexpr uint32_t kPercentDeleted = 50;
// A threshold of 0 and 0 takes the threshold away.
constexpr uint32_t kPercentStopped = 30;

}  // namespace

void SharedTeLinkWorkload::Note(const std::string& what) const {
    if (trace_) *trace_ << "   shared TE link: " << what << '\n';
}

void SharedTeLinkWorkload::Act() {
    if (random_.Below(1000) >= kPerMilleChange) return;
    const uint32_t ifIndex = kOuterTunnelIfs[random_.Below(std::size(kOuterTunnelIfs))];
    const std::string name = std::to_string(ifIndex);
    if (!router_.config.TeLinks().contains(ifIndex)) {
        const bool threshold = random_.Percent(kPercentWithThreshold);
        const uint8_t coefficient = threshold ? 1 + random_.Below(9) : 0;
        const uint8_t power = threshold ? 1 + random_.Below(9) : 0;
        Note("the operator makes " + name + " a TE link" + (threshold ? " with a threshold" : ""));
        router_.config.ChangeTeLink(ifIndex, QOB_OP_ADD, coefficient, power);
        return;
    }
    if (random_.Percent(kPercentDeleted)) {
        Note("the operator deletes the TE link " + name);
        router_.config.ChangeTeLink(ifIndex, QOB_OP_DELETE);
        return;
    }
    const bool stops = random_.Percent(kPercentStopped);
    const uint8_t coefficient = stops ? 0 : 1 + random_.Below(9);
    const uint8_t power = stops ? 0 : 1 + random_.Below(9);
    Note("the operator " + std::string(stops ? "takes away the threshold of " : "sets the threshold of ") + name);
    router_.config.ChangeTeLink(ifIndex, QOB_OP_SET, coefficient, power);
}

}  // namespace sim
