// Whether a promoted standby still owes the end of a task that the master ran over the whole configuration.
//
// Both boards take the operator's change; the master runs the task that it asks for, and the standby marks it as
// owed until the master tells it the task's end. Promoted with the mark, the standby runs the task again. That is
// right where the master fell before the end, and wrong where it had long finished: a global BFD delete run again
// with BFD back on takes from the egress LSPs the CRC rates that the link and the BFD agent gave them since. What the
// peers then hold may show it or not, so the watch follows the marks from outside: the operator's global BFD deletes
// that reach the standby, and the master's ends of that task that reach it on the HA channel.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sim/router/router.h"

namespace sim {

class TaskEndWatch {
public:
    // Long enough for a master that has not restarted since the change to have walked every LSP: its slices follow
    // each other without a timer, so the task ends with the change that asked for it. A master that restarts may
    // not have run the task at all, and its standby is then right to run it.
    static constexpr uint64_t kTaskTimeMs = 100;

    explicit TaskEndWatch(Router& router);
    ~TaskEndWatch();
    TaskEndWatch(const TaskEndWatch&) = delete;
    TaskEndWatch& operator=(const TaskEndWatch&) = delete;

    // Faults laid on a link from now on until the calm. An end that the master sends over a faulty HA link may wait
    // there for its turn when the standby is promoted, so no mark is judged from then until the calm.
    void NoteFaults(const Link& link);
    void NoteCalm() { haLinkFaulty_ = false; }
    // Just before the standby is promoted, by a switchover or a failover.
    void BeforePromotion();
    // Hands over what the watch has found since it was last asked.
    void Examine(std::vector<std::string>& findings);

private:
    void Observe(const Envelope& message);

    struct Owed {
        uint64_t sinceMs;
        uint32_t standbyLife;
        uint32_t masterLife;
    };

    Router& router_;
    size_t observer_;
    bool haLinkFaulty_ = false;
    std::map<Id, Owed> owed_;  // by the standby's board
    std::vector<std::string> findings_;
};

}  // namespace sim
