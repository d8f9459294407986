// The label agent. It grants labels from its own table, and takes them back when they are freed. After a
// restart the table is empty, and it grants nothing from a pool until the component has told it what is in use.
#pragma once

#include <array>

#include "sim/peers/peer.h"
#include "tnq/wire/zobani.h"

namespace sim {

class LabelAgent : public Peer {
public:
    // Labels are handed out in turn from this range, so one that was freed is not soon used again.
    static constexpr uint32_t kFirstLabel = 32'768;
    static constexpr uint32_t kLastLabel = 0xFFFFF;

    explicit LabelAgent(Bus& bus) : Peer(bus, kLabelAgentPid, "label-agent", Interface::Zobani) {}

    bool Holds(uint32_t label) const { return table_.contains(label); }
    size_t Count() const { return table_.size(); }
    std::vector<uint32_t> Labels() const;  // of both pools, in order
    // Each label held, with its pool and the version under which it was granted.
    std::map<uint32_t, std::pair<LabelPool, uint8_t>> Grants() const;
    // The labels that a smoothing listed only under an older version than the grant held, and that are kept under
    // that version since, each with the version of the grant that they were taken back from.
    std::map<uint32_t, uint8_t> TakenBackUnderOlder() const;

    void RefuseNext(size_t requests = 1) { refusals_ = requests; }
    // Gives this label to the next request for any, even if it is in use.
    void GrantNext(uint32_t label) { forced_ = label; }

    // These only send, and repeat themselves until the component reacts.

    // The labels stay in the table until the component frees them. Those that it does not hold are left out.
    void Withdraw(const std::vector<uint32_t>& labels, LabelPool pool = LabelPool::Dynamic);
    void Withdraw(uint32_t label, LabelPool pool = LabelPool::Dynamic) { Withdraw(std::vector{label}, pool); }
    // What the component does not list is aged out at the end. A gap in the list makes the agent ask again.
    void RequestSmoothing(LabelPool pool);
    void RequestSmoothing();
    // Forgets everything and asks to be smoothed.
    void Restart();

    // Has the pool's labels listed in `verified`, at most `perAnswer` at a time. Changes nothing in the table.
    void Verify(LabelPool pool, uint32_t perAnswer = 100);

    bool IsSmoothing() const { return pools_[0].step != Step::Idle || pools_[1].step != Step::Idle; }

    void Receive(const Envelope& message) override;

    // Habits.
    bool refuses = false;
    ZOBAN_BEGIN_RESULT_E beginResult = ZOBAN_BEGIN_ACCEPTED;

    // What it has seen. A request that is repeated gets the same label, and counts once.
    size_t grants = 0;
    size_t refused = 0;
    size_t frees = 0;
    size_t strayFrees = 0;     // of labels that were not in the table
    size_t wrongVersions = 0;  // among the frees
    size_t aged = 0;
    size_t smoothings = 0;     // of one pool, brought to their end
    size_t gaps = 0;           // in a smoothing's numbers, each of which gave it up
    size_t olderListings = 0;  // in smoothings, of labels under a version older than the one held
    size_t verifications = 0;
    size_t withdrawalsAnswered = 0;
    std::vector<uint32_t> verified;

private:
    enum class Step { Idle, Asked, Listing };

    // A request's transaction number and user data, which a resent one has too.
    using RequestId = std::pair<uint32_t, std::array<uint8_t, sizeof(zobani::SpecifiedLabelUserData)>>;
    using Requests = std::map<RequestId, uint32_t>;

    struct Grant {
        LabelPool pool;
        uint8_t version;
        uint32_t round;  // of its pool's smoothings, when it was last known to be in use
        std::optional<Requests::iterator> request;
        uint8_t takenFrom = 0;  // the later version, if an older listing took the label back from that grant
    };
    using Table = std::map<uint32_t, Grant>;

    struct Pool {
        Step step = Step::Idle;
        uint32_t round = 0;
        uint32_t nextNumber = 0;
        bool rebuilding = false;
        std::vector<Envelope> waiting;  // requests that came while it was
        // Of the pass under way, the labels listed under an older version than the grant held, with that version.
        std::map<uint32_t, uint8_t> olderListed;
    };

    struct Parsed {
        ZOBAN_MSG_HEAD_S head;
        uint32_t smoothNumber = 0;
        ZOBAN_LOCATION_S location{};
        std::vector<ZOBAN_RES_BODY_S> bodies;

        LabelPool PoolId() const { return LabelPool{head.poolId}; }
    };

    static std::optional<Parsed> Parse(Bytes message);
    Pool& PoolOf(LabelPool pool) { return pools_[pool == LabelPool::Static]; }
    void Repeat(Payload message, std::function<bool()> stillOpen);

    void OnRequest(const Parsed& request);
    std::optional<uint32_t> GrantAny(const RequestId& request);
    bool GrantSpecified(uint32_t label, const RequestId& request);
    void Enter(uint32_t label, LabelPool pool, uint8_t version, const RequestId* request = nullptr);
    Table::iterator Erase(Table::iterator grant);
    bool TakeRefusal();
    void OnRelease(const Parsed& release);

    void OnBegin(const Parsed& begin);
    bool TakeNumber(const Parsed& message);
    bool IsOlder(uint8_t version, uint8_t than) const;
    void OnData(const Parsed& data);
    void OnEnd(const Parsed& end);

    void AskToVerify(LabelPool pool, std::optional<ZOBAN_LOCATION_S> from);
    void OnVerifyAnswer(const Parsed& answer);

    Table table_;
    Requests requests_;
    std::array<Pool, 2> pools_;
    uint32_t nextLabel_ = kFirstLabel;
    uint8_t version_ = 1;  // of the labels granted since the last restart
    size_t refusals_ = 0;
    std::optional<uint32_t> forced_;

    uint32_t lastTransaction_ = 0;
    std::set<uint32_t> openWithdrawals_;
    std::optional<uint32_t> openVerification_;
    uint32_t labelsPerAnswer_ = 0;
};

}  // namespace sim
