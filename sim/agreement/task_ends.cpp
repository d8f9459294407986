/*
 * Follows the messages on the bus to judge whether a promoted standby would repeat the operator's
 * global BFD delete. Such a delete on its way to the standby leaves a mark under that board's id,
 * and the master's end of the task takes it away. A promotion consumes the mark, and reports it if
 * it is old enough and both boards are still in the lives they had when it was set. While the HA
 * link is faulty, no message sets or clears a mark.
 */
#include "sim/agreement/task_ends.h"

#include <sstream>

#include "sim/agreement/config_atoms.h"
#include "tnq/wire/config.h"
#include "tnq/wire/tnqhai.h"
#include "zok/qob.h"

namespace sim {
namespace {

bool DeletesGlobalBfd(const Envelope& message) {
    if (message.interface != Interface::Config || ConfigMessageTypeOf(message.data) != ENUM_MSG_APPCFGI_CFG_UPDATE_REQ)
        return false;
    return std::ranges::any_of(ConfigAtomsOf(message.data), [](const ConfigAtomHead& atom) {
        return atom.classId == cfgi::GlobalBfdRecord::kClassId && atom.opCode == Raw(QOB_OP_DELETE);
    });
}

bool EndsGlobalBfdDelete(const Envelope& message) {
    if (message.interface != Interface::Tnqhai) return false;
    const auto header = Load<TNQHAI_MSG_HEADER_S>(message.data);
    if (header.ucMsgType != MSG_TNQHAI_BATCH_PROC_END || header.IsAnswer()) return false;
    TlvReader tlvs(message.data, sizeof(TNQHAI_MSG_HEADER_S));
    while (const std::optional<Tlv> tlv = tlvs.Next()) {
        if (tlv->type == TLV_TNQHAI_BATCH_TASK_INFO && tlv->As<tnqhai::BatchTaskInfo>().type == BATCHTASK_CFG_BFD)
            return true;
    }
    return false;
}

}  // namespace

TaskEndWatch::TaskEndWatch(Router& router) : router_(router), observer_(router.bus.observers.size()) {
    router_.bus.observers.push_back([this](const Envelope& message) { Observe(message); });
}

// The router may still carry messages once the watch is gone.
TaskEndWatch::~TaskEndWatch() {
    // The slot keeps its place with an empty function: erasing it would shift the observers behind
    // it, and an index held for one of them would then name another.
    router_.bus.observers[observer_] = [](const Envelope&) {};
}

void TaskEndWatch::NoteFaults(const Link& link) {
    if (link.interface && *link.interface != Interface::Tnqhai) return;
    haLinkFaulty_ = true;
    owed_.clear();
}

void TaskEndWatch::Observe(const Envelope& message) {
    if (haLinkFaulty_) return;
    ControlBoard& standby = router_.Standby();
    if (message.to != standby.id || !standby.IsConstructed()) return;
    if (EndsGlobalBfdDelete(message)) {
        owed_.erase(standby.id);
    } else if (DeletesGlobalBfd(message)) {
        // try_emplace keeps a mark that is already there, so of two deletes with no end between
        // them the first sets the time and the lives.
        owed_.try_emplace(standby.id, Owed{router_.bus.clock.NowMs(), standby.Lives(), router_.Master().Lives()});
    }
}

void TaskEndWatch::BeforePromotion() {
    ControlBoard& standby = router_.Standby();
    const auto owed = owed_.find(standby.id);
    if (owed == owed_.end()) return;
    const Owed mark = owed->second;
    owed_.erase(owed);
    // A standby that restarted since forgot the mark.
    if (mark.standbyLife != standby.Lives() || mark.masterLife != router_.Master().Lives()) return;
    const uint64_t since = router_.bus.clock.NowMs() - mark.sinceMs;
    // The time counts from the delete: at 99 ms the mark is dropped unjudged, at 100 ms it is
    // reported.
    if (since < kTaskTimeMs) return;
    std::ostringstream line;
    line << standby.name << " is promoted " << since
         << " ms after it took the operator's global BFD delete, which the master has had the time to end without "
            "restarting, and has heard of no end of it since: it runs the delete again";
    findings_.push_back(line.str());
}

void TaskEndWatch::Examine(std::vector<std::string>& findings) {
    std::ranges::move(std::exchange(findings_, {}), std::back_inserter(findings));
}

}  // namespace sim
