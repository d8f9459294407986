/*
 * Sends control messages to the boards and records what comes back. Order() posts a request, lets
 * the bus settle and then searches the answers that Receive() has added in the meantime. Receive()
 * also keeps the standing subscriptions, and TellStatus() passes on the status that SetStatus()
 * last noted for a peer. The public lists keep the whole history, whereas standing_ holds only
 * what is in force.
 */
#include "sim/peers/ha_agent.h"

namespace sim {
namespace {

constexpr uint32_t kBackupCauseInserted = 0;

}  // namespace

HaAgent::HaAgent(Bus& bus) : Peer(bus, kHaAgentPid, "ha-agent", Interface::HaControl) {}

std::optional<int32_t> HaAgent::StartWork(const Endpoint& board, Role role, const std::function<void()>& meanwhile) {
    return Order(board, MSG_HA_START_WORK, {Raw(role)}, meanwhile);
}

std::optional<int32_t> HaAgent::NewBackup(const Endpoint& master, const Endpoint& standby) {
    return Order(master, MSG_HA_NEW_BACKUP, {standby.id, kBackupCauseInserted});
}

Envelope HaAgent::Encode(Id board, BEQ_MSG_TYPE_E type, std::initializer_list<uint32_t> words) const {
    const Payload data = Compose([&](TlvWriter& out) {
        auto& header = out.Add<ZOK_CTRL_HEADER_S>();
        for (uint32_t word : words) out.Add(be32{word});
        // Filled in last, because the length is known only once the words have been added.
        header = {static_cast<uint16_t>(out.Length()), 0, type};
    });
    return {id, board, interface, data};
}

std::optional<int32_t> HaAgent::Order(const Endpoint& board, BEQ_MSG_TYPE_E type, std::initializer_list<uint32_t> words,
                                      const std::function<void()>& meanwhile) {
    // Answers from earlier orders stay in the list, so the search starts behind them. With three
    // already there, it begins at index 3, and an old answer to the same order is not mistaken for
    // the new one.
    const size_t before = answers.size();
    bus.Post(Encode(board.id, type, words));
    if (meanwhile) meanwhile();
    bus.Settle();
    for (const Answer& answer : std::span(answers).subspan(before)) {
        if (answer.board == board.id && answer.type == type) return answer.result;
    }
    return std::nullopt;
}

void HaAgent::SetStatus(Id pid, HA_PARTNER_STATE_E state) {
    // Stored before anyone is told, since TellStatus() reads it from here.
    statuses_[pid] = state;
    for (const Subscription& subscription : standing_) {
        if (subscription.pid == pid) TellStatus(subscription);
    }
    // Waits until the loop is done, as what the boards send may change standing_ through
    // Receive().
    bus.Settle();
}

void HaAgent::TellStatus(const Subscription& subscription) {
    const auto status = statuses_.find(subscription.pid);
    if (status == statuses_.end()) return;
    bus.Post(Encode(subscription.board, MSG_HA_PARTNER_STATUS, {subscription.pid, status->second}));
}

void HaAgent::Forget(const Endpoint& board) {
    std::erase_if(standing_, [&](const Subscription& subscription) { return subscription.board == board.id; });
}

std::vector<int32_t> HaAgent::Results(BEQ_MSG_TYPE_E type) const {
    std::vector<int32_t> results;
    for (const Answer& answer : answers) {
        if (answer.type == type) results.push_back(answer.result);
    }
    return results;
}

void HaAgent::Receive(const Envelope& message) {
    if (message.interface != interface) return others.push_back(message);

    const Subscription subscription{message.from, Load<BEQ_SUBSCRIBE_MSG_S>(message.data).targetPid};
    switch (const auto type = static_cast<BEQ_MSG_TYPE_E>(message.Type())) {
        case MSG_HA_SUBSCRIBE:
            subscriptions.push_back(subscription);
            // A repeated subscription stands only once, but it is listed again above and the
            // status is sent again.
            standing_.insert(subscription);
            TellStatus(subscription);
            break;
        case MSG_HA_UNSUBSCRIBE:
            cancellations.push_back(subscription);
            standing_.erase(subscription);
            break;
        case MSG_HA_PARTNER_STATUS:
            statusAnswers.push_back({message.from, Load<BEQ_PARTNER_STATUS_MSG_S>(message.data).pid});
            break;
        case MSG_HA_START_WORK:
        case MSG_HA_PROMPT_PRIMARY:
        case MSG_HA_STOP_PRIMARY:
        case MSG_HA_NEW_BACKUP:
        case MSG_HA_BACKUP_READY:
        case MSG_HA_BACKUP_GONE:
        case MSG_HA_STOP_WORK:
            answers.push_back({message.from, type, static_cast<int32_t>(Load<BEQ_RESULT_MSG_S>(message.data).result)});
            break;
        default: others.push_back(message);
    }
}

}  // namespace sim
