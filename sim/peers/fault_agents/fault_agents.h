// The fault-detection agents. Both take TNQ's registration and subscriptions over GFDI and answer each
// with the state they know, up unless told otherwise. The BFD agent also runs sessions over BFDI: it keeps
// what it was asked to add, forgets what it was asked to delete, and answers each with the session's key.
//
// What an agent sends of its own accord (notifies, INFO_COMPLETE, SMOOTH_REQUEST) it sends again every few
// seconds until it is answered, as its reliable channel would. A batch update replaces the BFD agent's
// sessions: what the batch does not name is gone at its end. A gap in the batch's numbers is told to TNQ with
// a sequence notify, and the batch is then not taken as whole. A registration from another board than the last
// starts the subscriptions afresh, as a restart does.
#pragma once

#include <functional>
#include <map>
#include <set>

#include "sim/peers/peer.h"
#include "tnq/keys.h"
#include "tnq/wire/bfdi.h"
#include "tnq/wire/gfdi.h"
#include "tnq/wire/gtpoami.h"

namespace sim {

inline constexpr uint32_t kBfdAgentPid = 0x980;
inline constexpr uint32_t kTpOamAgentPid = 0x990;

class FaultAgent : public Peer {
public:
    // A subscription is known by its key TLV's type and the bytes that name its object.
    using SubscriptionKey = std::pair<uint16_t, std::vector<uint8_t>>;

    FaultAgent(Bus& bus, Id pid, std::string name) : Peer(bus, pid, std::move(name), Interface::Gfdi) {}

    // The keys under which subscriptions are held: the BFD agent knows a tunnel by its FtId, GTPOAM by its StId.
    static SubscriptionKey TeLspSubscription(uint32_t ftId, uint8_t primaryFlag);
    static SubscriptionKey TunnelSubscription(uint32_t id);
    // A ring's span, east (1) or west (2), as TNQ names its directions.
    static SubscriptionKey RingSubscription(uint32_t ringId, uint8_t direction);

    void Receive(const Envelope& message) override;

    // The TLVs of a notify, after the header; the echo lands in notifyEchoes.
    void Notify(const Payload& tlvs);
    void NoteTunnelNoticed(const SubscriptionKey& key);
    // TNQ keeps one state of a tunnel that asks for the state of its BFD, whichever agent tells it: the agent beside
    // this one told the tunnel of that FtId the state in a notice, which this agent's later words are taken after.
    void NoteTunnelToldBeside(uint16_t type, uint32_t ftId, gfdi::WireState state);
    // A soft reset gives TNQ each tunnel's state from its stored record, which the state's changes do not reach: TNQ
    // keeps what the record last took, by this agent's words or the agent's beside, until this agent's renewal
    // answers. `stored` holds that state under each stored tunnel's key; a tunnel without a record is unknown.
    void TakeStoredTunnelStates(const std::map<SubscriptionKey, gfdi::WireState>& stored);
    // Called with the TLV type, the FtId and the state of each notice of a tunnel that this agent sends.
    std::function<void(uint16_t, uint32_t, gfdi::WireState)> onTunnelNotified;
    void SendInfoComplete();
    void SendOn(Interface interface, Payload data) { bus.Post({id, kTnqPid, interface, std::move(data)}); }

    // A subscribed object's state changes, and TNQ is told. False when nothing of that key is subscribed. The object's
    // unsubscription ends the repeating of its notices, for the answer to a later subscription tells the state anew.
    bool NotifyState(const SubscriptionKey& key, gfdi::WireState state);
    // The same, but the notice takes the place of an earlier one of that object that is still unanswered: the agent
    // goes on repeating only the state it holds now, so that an older state never reaches TNQ after a newer one.
    bool NotifyLatestState(const SubscriptionKey& key, gfdi::WireState state);
    gfdi::WireState StateOf(const SubscriptionKey& key) const;
    // A subscribed span's OAM alarm bits change, and TNQ is told them with the span's state. False when the
    // span is not subscribed. A span's subscribe answer carries its alarm bits too.
    bool NotifyRingAlarm(uint32_t ringId, uint8_t direction, uint32_t alarmType, uint32_t feNodeId = 0);
    // The link alarm that GTPOAM tells with a tunnel's state: its bits, whether RDI may be sent, and the node of the
    // far end that raised it. None raised is all 0.
    struct LinkAlarm {
        uint32_t alarmType = 0;
        uint8_t rdiEnable = 0;
        uint32_t feNodeId = 0;
        bool operator==(const LinkAlarm&) const = default;
    };
    // A subscribed tunnel's link alarm is raised or cleared, and TNQ is told it with the state given, in the place of
    // a notice of that tunnel still unanswered. Every later notice and subscribe answer of the tunnel carries the
    // alarm. False when the tunnel is not subscribed.
    bool NotifyTunnelAlarm(const SubscriptionKey& key, gfdi::WireState state, const LinkAlarm& alarm);
    LinkAlarm TunnelAlarmOf(const SubscriptionKey& key) const;
    // It dies and comes back knowing nothing. The HA framework's part is the router's.
    virtual void Restart();

    // The state that subscribe answers give, where none was notified.
    gfdi::WireState answerState = gfdi::WireState::Up;
    // When set, it answers a registration with INFO_COMPLETE once it has told all it knows.
    bool completesRegistration = false;

    // What it has seen.
    size_t registrations = 0;
    std::map<SubscriptionKey, Payload> subscriptions;   // the key TLV as TNQ last sent it
    std::map<SubscriptionKey, gfdi::WireState> states;  // what it last told, of what is subscribed
    std::map<SubscriptionKey, uint64_t> toldAt;         // bus.Posted() when it last told it, in a notice or an answer
    std::set<SubscriptionKey> toldInAnswer;             // what it last told in a subscription's answer, not a notice
    std::set<SubscriptionKey> toldUpBeforeDowns;        // what it last told up, but for downs since, answered or not
    // bus.Posted() when it began to tell the state it last told, which every notice and answer since repeated, and
    // what it told in a subscription's answer since then. Of a tunnel, the state is the one TNQ keeps: an unknown
    // after a down repeats the down.
    std::map<SubscriptionKey, uint64_t> toldUnchangedSince;
    std::set<SubscriptionKey> answeredUnchanged;
    // bus.Posted() when it last told the state of a tunnel in a notice, or had a notice's answer, ever, by the TLV type
    // and the FtId it carried.
    std::map<std::pair<uint16_t, uint32_t>, uint64_t> tunnelNoticedAt;
    std::map<SubscriptionKey, uint64_t> endedAt;     // bus.Posted() when it last lost it, unsubscribed or restarted
    std::map<SubscriptionKey, uint32_t> ringAlarms;  // the alarm bits it last told of a span
    std::map<SubscriptionKey, LinkAlarm>
        tunnelAlarms;  // the link alarm it last told of a tunnel, of what is subscribed
    std::vector<Payload> gfdiReceived;
    std::vector<Payload> notifyEchoes;
    std::vector<Payload> infoCompleteEchoes;
    // Own messages still unanswered.
    size_t Unanswered() const { return unanswered_.size() + UnansweredBfdi(); }

protected:
    virtual void ReceiveBfdi(const Envelope&) {}
    virtual size_t UnansweredBfdi() const { return 0; }
    // Sends on the interface now and again every few seconds, while `open` says so.
    void Repeat(Interface interface, Payload message, std::function<bool()> open);

private:
    SubscriptionKey KeyOf(const Tlv& tlv) const;
    // Writes the tunnel's link alarm into its TLV's value, which holds the sub-TLVs that TNQ sent.
    void PutTunnelAlarm(const SubscriptionKey& key, Payload& value) const;
    void OnSubscription(Bytes message, bool subscribe);
    void SendGfdi(uint8_t msgType, const Payload& tlvs);
    // Notes a state told of a subscribed object as TNQ keeps it, and when that began.
    void NoteKept(const SubscriptionKey& key, gfdi::WireState state);

    uint32_t nextTransaction_ = 0x7000;
    std::set<uint32_t> unanswered_;                      // by transaction number
    std::map<SubscriptionKey, uint32_t> latestNotices_;  // of NotifyLatestState, by transaction number
    std::map<uint32_t, SubscriptionKey> noticeObjects_;  // of NotifyState, still unanswered, by transaction number
    std::map<SubscriptionKey, std::set<uint32_t>> answeredTransactions_;  // subscriptions answered, this session
    std::map<SubscriptionKey, gfdi::WireState> tunnelsKept_;  // what TNQ keeps of each subscribed tunnel's state
};

class BfdAgent : public FaultAgent {
public:
    // A session is known by its key TLV's type and the key fields that the component compares.
    using SessionKey = std::pair<uint16_t, std::vector<uint8_t>>;

    explicit BfdAgent(Bus& bus) : FaultAgent(bus, kBfdAgentPid, "bfd-agent") {}

    static SessionKey TeLspSession(uint32_t ftId, uint8_t primaryFlag);
    static SessionKey TunnelSession(uint32_t ftId);

    // The answer lands in bfdiAnswers.
    void Collect();
    void SendBfdi(uint8_t msgType, const std::function<void(TlvWriter&)>& tlvs, uint8_t flags = 0,
                  uint32_t transNum = 0, uint32_t seqNum = 0);

    // Asks TNQ to send all its sessions again, or to verify them; repeated until answered.
    void RequestSmoothing(uint8_t msgType = bfdi::MSG_BFDI_TYPE_SMOOTH_REQUEST);
    // Restarts empty and asks to be smoothed.
    void Restart() override;
    // Its table of TE LSP, tunnel and P2MP sessions is full, told of or not, and then has room again. While full
    // it takes what it is asked to add, but fails the sessions that a batch names anew, and tells which. What it
    // failed waits at TNQ until it hears of room, so a table that has room by then says so again after its
    // failures, and again once TNQ has taken failures that came after its last notice of room, unless
    // `quietAfterFailures`.
    void FillUp(bool told = true);
    void MakeRoom();
    bool IsFull() const { return full_; }
    // Its table of CRC sessions likewise, told of with TLV 37, or not told of. While full it also answers the add of
    // a CRC session that it does not hold with code 1, and keeps nothing of it.
    void FillUpCrc(bool told = true);
    void MakeRoomCrc();
    bool IsCrcFull() const { return crcFull_; }
    // Also while TNQ has not heard of a gap in a batch that it took, since its table is not yet TNQ's. A
    // verification asked for then would be ended by that notice, for TNQ cannot tell which round a notice is of,
    // and the smoothing that the notice asks for would never come.
    bool IsSmoothing() const {
        return batch_.has_value() || awaitedSmoothing_.has_value() ||
               pendingNotifies_.contains(bfdi::TLV_BFDI_TYPE_NOTIFY_SEQ);
    }

    std::map<SessionKey, Payload> sessions;  // the add TLV as TNQ last sent it
    std::vector<Payload> bfdiReceived;
    std::vector<Payload> bfdiAnswers;  // what TNQ sent with the answer flag
    size_t smoothings = 0;             // batches taken whole
    size_t gapsSeen = 0;
    size_t batchFailures = 0;  // sessions named in batch failure notifies
    bool quietAfterFailures = false;

protected:
    void ReceiveBfdi(const Envelope& message) override;
    size_t UnansweredBfdi() const override { return pendingNotifies_.size() + awaitedSmoothing_.has_value(); }

private:
    struct Batch {
        uint32_t begin;     // the number that its BEGIN carried
        size_t term;        // the registrations before it: a client that registers anew begins anew
        uint32_t expected;  // the number of the next batch message
        std::set<SessionKey> named;
        std::vector<std::pair<uint16_t, Payload>> failed;  // key TLVs
        bool broken = false;
    };

    void OnSessions(Bytes message, bool add);
    void OnBatchBegin(const bfdi::BFDI_MSG_HEADER_S& header);
    void OnBatchUpdate(Bytes message);
    void OnBatchEnd(const bfdi::BFDI_MSG_HEADER_S& header);
    void OnAnswer(Bytes message);
    void OnFailuresTaken(Bytes failures);
    void Answer(const bfdi::BFDI_MSG_HEADER_S& header);
    void NotifyBfdi(uint16_t tlvType, const Payload& value);
    static uint32_t PendingKey(uint16_t tlvType, uint32_t number);
    void RepeatNotify(uint32_t key);

    bool Full(uint16_t addType) const { return addType == bfdi::TLV_BFDI_TYPE_ADD_CRC ? crcFull_ : full_; }

    bool full_ = false;
    bool crcFull_ = false;
    std::optional<Batch> batch_;
    std::optional<uint8_t> awaitedSmoothing_;
    // Notices not yet answered, by PendingKey().
    std::map<uint32_t, Payload> pendingNotifies_;
    uint32_t nextNotify_ = 0x5000;
};

// GTPOAM also keeps sessions over GTPOAMI (gtpoam_agent.cpp): a tunnel's by its name index, an egress OAM's by
// its TLV's type and trail trace. It acknowledges each add and delete with the TLVs it was sent. A batch update
// replaces its sessions. A restart forgets them and tells TNQ, which sends them all again.
class TpOamAgent : public FaultAgent {
public:
    using SessionKey = std::pair<uint16_t, std::vector<uint8_t>>;

    explicit TpOamAgent(Bus& bus) : FaultAgent(bus, kTpOamAgentPid, "tp-oam-agent") {}

    static SessionKey TunnelSession(uint32_t stId);
    static SessionKey EgressOamSession(const TNQ_LSP_KEY_S& key);

    void Receive(const Envelope& message) override;
    void SendGtpoami(uint8_t msgType, const std::function<void(TlvWriter&)>& tlvs, uint8_t flags = 0,
                     uint32_t transNum = 0, uint32_t seqNum = 0);
    // Each is repeated until answered.
    void RequestSmoothing();
    void NotifyRestart();
    // Asks TNQ for its producers again. A smoothing that it had asked for and that has not ended by the answer it
    // asks for again, as TNQ gives that one up.
    void Collect();
    // Restarts empty and says so with a sequence notify.
    void Restart() override;
    bool IsSmoothing() const { return batch_.has_value(); }

    // The code that its answer to a batch's begin gives; not 0 says that it is smoothing itself.
    uint32_t beginCode = 0;
    // While set, adds and deletes are taken but not acknowledged.
    bool holdsAnswers = false;

    std::map<SessionKey, Payload> sessions;  // the TLV as TNQ last sent it
    std::map<SessionKey, uint16_t> kinds;    // of each of them, the type of that TLV: a tunnel's is 4 or 6
    std::vector<Payload> gtpoamiReceived;
    std::vector<Payload> gtpoamiAnswers;  // TNQ's answers to what it sent
    size_t smoothings = 0;                // batches taken whole
    size_t collectsAnswered = 0;

protected:
    size_t UnansweredBfdi() const override { return pending_.size(); }

private:
    void OnSessions(Bytes message, bool add);
    void OnBatch(Bytes message);
    void AnswerBatch(const gtpoami::GTPOAMI_MSG_HEADER_S& header, uint32_t code);
    void SendOwn(uint8_t msgType, const Payload& tlvs);

    struct Batch {
        std::map<SessionKey, Payload> sessions;
        std::map<SessionKey, uint16_t> kinds;
    };
    std::optional<Batch> batch_;
    std::set<uint32_t> pending_;   // own messages unanswered, by transaction number
    std::set<uint32_t> collects_;  // of them, the collects
    uint32_t nextOwn_ = 0x3000;
    bool awaitsBatch_ = false;  // it asked to be smoothed and the batch has not ended
    bool registered_ = false;   // over GFDI, by any board
};

}  // namespace sim
