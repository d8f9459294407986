#include "sim/soak/te_link_batch_workload.h"

namespace sim {
namespace {

// Of every thousand actions, those beside which the batch delete comes: a few times in a run of 300 LSPs.
constexpr uint32_t kPerMilleBatchDelete = 3;

}  // namespace

void TeLinkBatchWorkload::Act() {
    if (random_.Below(1000) >= kPerMilleBatchDelete || router_.config.TeLinks().empty()) return;
    if (trace_) *trace_ << "   TE links: the operator deletes them all at once\n";
    router_.config.DeleteAllTeLinks();
}

}  // namespace sim
