/*
 * Draws for each of six component types whether its peer's PID is kept by VR, and later repeats or
 * moves such a record beside a few actions of the run. Start fills config.byVr and has to come
 * first: Act picks only among the peers whose type that set still holds, and does nothing once
 * none is left.
 */
#include "sim/soak/pid_table_workload.h"

namespace sim {
namespace {

constexpr uint32_t kPercentByVr = 50;
// Of every thousand actions, those beside which each change comes.
constexpr uint32_t kPerMilleRepeat = 10;
constexpr uint32_t kPerMilleMove = 4;

}  // namespace

void PidTableWorkload::Note(const char* what, cfgi::CompType type) const {
    if (trace_) *trace_ << "   PID tables: " << what << " of component type " << Raw(type) << '\n';
}

void PidTableWorkload::Start() {
    for (const cfgi::CompType type : {cfgi::kTem, cfgi::kResm, cfgi::kTnlm, cfgi::kRm4, cfgi::kRm6, cfgi::kWobex}) {
        if (random_.Percent(kPercentByVr)) router_.config.byVr.insert(type);
    }
}

std::vector<std::pair<cfgi::CompType, Id>> PidTableWorkload::KeptByVr() const {
    const std::pair<cfgi::CompType, Id> peers[] = {
        {cfgi::kTem, router_.tem.id}, {cfgi::kResm, router_.resm.id}, {cfgi::kTnlm, router_.tunnelAgent.id},
        {cfgi::kRm4, router_.rm4.id}, {cfgi::kRm6, router_.rm6.id},   {cfgi::kWobex, router_.sla.id},
    };
    std::vector<std::pair<cfgi::CompType, Id>> kept;
    for (const auto& peer : peers) {
        if (router_.config.byVr.contains(peer.first)) kept.push_back(peer);
    }
    return kept;
}

void PidTableWorkload::Act() {
    // One draw decides both: 0 to 9 repeats a record, 10 to 13 moves one, and 14 or more ends the
    // call with no further draw.
    const uint32_t draw = random_.Below(1000);
    if (draw >= kPerMilleRepeat + kPerMilleMove) return;
    const auto kept = KeptByVr();
    if (kept.empty()) return;
    const auto [type, pid] = kept[random_.Below(kept.size())];
    if (draw < kPerMilleRepeat) {
        Note("the framework sends the record by VR again", type);
        return router_.config.RepeatByVr(type, pid);
    }
    // WOBEX is only ever repeated, so a move that falls on it is dropped.
    if (type == cfgi::kWobex) return;
    Note("the framework moves the record from the table by VR to the PID table", type);
    router_.config.MoveOutOfVr(type, pid);
}

}  // namespace sim
