// The peers whose status each board follows at the HA agent. The master follows every peer whose PID the
// configuration names, the socket service among them. A standby follows the socket service alone; one that
// was demoted need follow none, and may keep the socket service, RM4, RM6 and IFM, whose subscriptions a
// demotion may leave standing. A board that is dead follows none.
#include <ranges>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"

namespace sim {
namespace {

using Subscription = HaAgent::Subscription;

struct Followed {
    std::set<Subscription> wanted, allowed;
};

enum class Standing { Master, Standby, Demoted };

// Whether the board's last start of work or demotion was a demotion.
bool WasDemoted(const HaAgent& agent, Id board) {
    for (const HaAgent::Answer& answer : std::views::reverse(agent.answers)) {
        if (answer.board != board || answer.result != 0) continue;
        if (answer.type == MSG_HA_START_WORK) return false;
        if (answer.type == MSG_HA_STOP_PRIMARY) return true;
    }
    return false;
}

template <class Record>
void Follow(const ConfigPeer& config, Id board, Standing standing, Followed& followed) {
    for (const Record& record : config.StoredOf<Record>()) {
        const auto type = static_cast<cfgi::CompType>(Raw(record.compType));
        const Subscription subscription{board, Raw(record.pid)};
        if (type == cfgi::kTnq || subscription.pid == 0) continue;
        const bool kept = type == cfgi::kSocket || type == cfgi::kRm4 || type == cfgi::kRm6 || type == cfgi::kIfm;
        if (standing == Standing::Master || (standing == Standing::Standby && type == cfgi::kSocket)) {
            followed.wanted.insert(subscription);
        } else if (standing == Standing::Demoted && kept) {
            followed.allowed.insert(subscription);
        }
    }
}

std::string NameOf(Router& router, const Subscription& subscription) {
    const ControlBoard* board = router.BoardOf(subscription.board);
    std::ostringstream name;
    name << "of " << (board ? board->name : "component " + std::to_string(subscription.board)) << " to PID 0x"
         << std::hex << subscription.pid;
    return name.str();
}

}  // namespace

void ExamineHaSubscriptions(Router& router, std::vector<std::string>& findings) {
    Followed followed;
    for (ControlBoard* board : {&router.firstBoard, &router.secondBoard}) {
        if (!board->IsConstructed()) continue;
        const Standing standing = board == &router.Master()               ? Standing::Master
                                  : WasDemoted(router.haAgent, board->id) ? Standing::Demoted
                                                                          : Standing::Standby;
        Follow<cfgi::PidRecord>(router.config, board->id, standing, followed);
        Follow<cfgi::PidByLrRecord>(router.config, board->id, standing, followed);
        Follow<cfgi::PidByVrRecord>(router.config, board->id, standing, followed);
        Follow<cfgi::PidByLocRecord>(router.config, board->id, standing, followed);
    }
    std::set<Subscription> held;
    std::ranges::remove_copy_if(router.haAgent.Standing(), std::inserter(held, held.end()),
                                [&](const Subscription& each) { return followed.allowed.contains(each); });
    Compare(
        router.haAgent.name, "subscription ", followed.wanted, held,
        [&](const Subscription& each) { return NameOf(router, each); }, findings);
}

}  // namespace sim
