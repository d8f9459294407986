// The platform's HA agent: it gives the boards their roles, and tells them the status of the peers that
// they have subscribed to. Each call that sends lets the router settle.
#pragma once

#include "sim/peers/peer.h"
#include "zok/beq.h"

namespace sim {

enum class Role : uint32_t { Master = 0, Standby = 1 };

class HaAgent : public Peer {
public:
    // An answer, an acknowledgement, or the master's word that its standby is ready.
    struct Answer {
        Id board;
        BEQ_MSG_TYPE_E type;
        int32_t result;

        bool operator==(const Answer&) const = default;
    };

    struct Subscription {
        Id board;
        Id pid;

        auto operator<=>(const Subscription&) const = default;
    };

    explicit HaAgent(Bus& bus);

    // Each gives the board's answer; none if it has not answered by the time the router is at rest.
    // `meanwhile` posts what other peers send as they learn that the board starts, before the router settles.
    std::optional<int32_t> StartWork(const Endpoint& board, Role role,
                                     const std::function<void()>& meanwhile = nullptr);
    std::optional<int32_t> Promote(const Endpoint& board) { return Order(board, MSG_HA_PROMPT_PRIMARY); }
    std::optional<int32_t> Demote(const Endpoint& board) { return Order(board, MSG_HA_STOP_PRIMARY); }
    std::optional<int32_t> StopWork(const Endpoint& board) { return Order(board, MSG_HA_STOP_WORK); }
    std::optional<int32_t> NewBackup(const Endpoint& master, const Endpoint& standby);
    std::optional<int32_t> BackupGone(const Endpoint& master) { return Order(master, MSG_HA_BACKUP_GONE); }

    // Tells the subscribers, even if it is no change, and whoever subscribes later. Of a peer that was
    // never named here nothing is said.
    void SetAvailable(Id pid) { SetStatus(pid, HA_PARTNER_STATE_AVAILABLE); }
    void SetUnavailable(Id pid) { SetStatus(pid, HA_PARTNER_STATE_UNAVAILABLE); }

    // A board has died, and its subscriptions with it.
    void Forget(const Endpoint& board);

    bool IsSubscribed(const Endpoint& board, Id pid) const { return standing_.contains({board.id, pid}); }
    const std::set<Subscription>& Standing() const { return standing_; }
    std::vector<int32_t> Results(BEQ_MSG_TYPE_E type) const;

    // A message of the agent's, to be posted or delivered by hand: the header and then these words.
    Envelope Encode(Id board, BEQ_MSG_TYPE_E type, std::initializer_list<uint32_t> words = {}) const;

    void Receive(const Envelope& message) override;

    // All in the order of arrival.
    std::vector<Answer> answers;
    std::vector<Subscription> subscriptions;
    std::vector<Subscription> cancellations;
    std::vector<Subscription> statusAnswers;
    std::vector<Envelope> others;  // overload subscriptions and acknowledgements, reports of failure

private:
    std::optional<int32_t> Order(const Endpoint& board, BEQ_MSG_TYPE_E type, std::initializer_list<uint32_t> words = {},
                                 const std::function<void()>& meanwhile = nullptr);
    void SetStatus(Id pid, HA_PARTNER_STATE_E state);
    void TellStatus(const Subscription& subscription);

    std::set<Subscription> standing_;
    std::map<Id, HA_PARTNER_STATE_E> statuses_;
};

}  // namespace sim
