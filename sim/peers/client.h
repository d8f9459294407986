// What TEM and the RSVP instances have in common: registering, numbering their requests, smoothing and
// acknowledging notifications. A client is silent until it is told to Register().
//
// Like a real client it does not ask for anything before it has registered and re-sent what it holds.
// Requests made earlier wait, and leave in their order once the first smoothing has been sent.
#pragma once

#include <map>
#include <span>

#include "sim/peers/peer.h"
#include "tnq/requests.h"
#include "tnq/wire/tnqi.h"

namespace sim {

// The LSR id of the simulated router, in the keys that the builders of tunnels and LSPs make.
inline constexpr Ipv4Addr kLocalLsrId = 0x01010101;

// A level-1 TLV that a client has received.
struct ReceivedTlv {
    uint8_t msgType;
    uint32_t number;  // of its message
    uint16_t type;
    Payload value;
    uint64_t at = 0;  // bus.Posted() when it came

    Tlv View() const { return {type, value}; }
};

class Client : public Peer {
public:
    Client(Bus& bus, Id pid, std::string name, bool shared = false)
        : Peer(bus, pid, std::move(name), Interface::Tnqi, shared) {}

    // Begins a new session, as after a restart of either side or a switchover: asks until the answer is
    // "ready", is smoothed, and then repeats the requests that were never answered.
    void Register();
    // The same after a crash, in which the requests that were waiting to be sent are lost.
    void Restart();
    // Falls silent, and hears nothing, until it registers again.
    void Stop();

    bool IsRegistered() const { return registered_; }
    // bus.Posted() when the component last answered a registration with "ready". Each registration resets the
    // component's end of the channel, and with it every notification that waited for an answer.
    uint64_t RegisteredAt() const { return registeredAt_; }
    bool IsSmoothing() const { return smoothing_ != Smoothing::No; }
    // While it waits for the answer to a notice of a gap in the component's numbering it takes every update, a
    // copy that the bus made of one included.
    bool AwaitsMisorderAnswer() const { return awaitedMisorder_.has_value(); }

    // Asks the component to re-send its own data, which it does for TEM alone.
    void RequestData(TNQI_MSG_TYPE_E smoothOrVerify = MSG_TNQI_SMOOTH_REQUEST);

    // A request with any TLVs at all, numbered as its type demands.
    void Request(TNQI_MSG_TYPE_E type, Payload tlvs);
    // Uses up a number of the request space, as if a message had been lost.
    void SkipNumber() { ++nextRequest_; }

    void Receive(const Envelope& message) final;

    // Habits.
    bool acknowledges = true;
    bool waitsForSmoothing = true;            // off: requests leave as soon as it is registered
    std::optional<Duration> keepalive = 30s;  // the period of its null messages
    std::optional<Duration> retryAfter;       // when set, what is unanswered or failed is asked again

    // What it has been told, in the order of arrival. A notification is listed each time it comes, unless it
    // does not keep logs and takes the notification into tables of its own.
    std::vector<tnqi::NsrState> registerAnswers;
    std::vector<ReceivedTlv> notifications;
    std::vector<ReceivedTlv> otherTlvs;  // subscription data, smoothing data, answers of other features
    size_t smoothings = 0;               // whose end was answered, and likewise
    size_t verifications = 0;
    size_t gapsSeen = 0;  // in the component's own numbering

    // How many notifications of this type it has been told, listed or not.
    size_t Notified(uint16_t tlvType) const;

protected:
    // Fills messages of one type with level-1 TLVs, as many in each as fit. The last leaves with the batch.
    class Batch {
    public:
        Batch(Client& client, TNQI_MSG_TYPE_E type) : client_(client), type_(type) {}
        Batch(const Batch&) = delete;
        ~Batch() { Flush(); }

        void Add(const std::function<void(TlvWriter&)>& writeTlv);

    private:
        void Flush();

        Client& client_;
        const TNQI_MSG_TYPE_E type_;
        std::array<uint8_t, TNQ_MAX_MSG_LEN - sizeof(TNQI_MSG_HEADER_S)> room_;
        TlvWriter out_{room_};
    };

    // For the requests that are answered.
    uint32_t NewTransaction() { return ++lastTransaction_; }
    void Request(TNQI_MSG_TYPE_E type, uint32_t transaction, Payload tlvs);

    // When a request was last asked. One that still waits to be sent belongs to the coming session.
    struct Asked {
        uint32_t session;
        uint64_t ms;
    };
    static constexpr Asked kLongAgo{UINT32_MAX, 0};
    Asked Now() const { return {session_, bus.clock.NowMs()}; }
    // Whether the request was lost with its session, or has waited for longer than retryAfter.
    bool IsOverdue(const Asked& asked) const;

    // Adds all that the client holds to a smoothing.
    virtual void Resend(Batch& batch) = 0;
    // Asks again for what is overdue.
    virtual void Retry() = 0;
    // Sees every TLV that comes, and says whether it was the client's own business.
    virtual bool Understand(const TNQI_MSG_HEADER_S& header, const Tlv& tlv) = 0;

private:
    enum class Smoothing { No, Begun, Ended };
    uint64_t registeredAt_ = 0;

    struct Waiting {
        TNQI_MSG_TYPE_E type;
        uint32_t transaction;
        Payload tlvs;
    };

    void Transmit(uint8_t type, uint32_t number, Bytes tlvs = {}, uint8_t flags = 0);
    void Answer(const TNQI_MSG_HEADER_S& header, Bytes tlvs = {});
    void Ask(TNQI_MSG_TYPE_E type, Payload body, std::optional<uint32_t>& awaited);
    void Repeat(uint8_t type, uint32_t number, Payload body, const std::optional<uint32_t>& awaited);
    void Every(const std::optional<Duration>& period, std::function<void()> action);

    void TryToRegister();
    void OnRegisterAnswer(const TNQI_MSG_HEADER_S& header, Bytes body);
    void OpenForRequests();
    void BeginSmoothing();
    void SendSmoothingData();
    void OnAnswer(const TNQI_MSG_HEADER_S& header);
    void OnNotification(const TNQI_MSG_HEADER_S& header, Bytes body);
    bool TakeNumber(uint32_t number);
    void ReadTlvs(const TNQI_MSG_HEADER_S& header, Bytes body);

    bool running_ = false;
    bool registered_ = false;
    bool open_ = false;
    bool verifying_ = false;
    Smoothing smoothing_ = Smoothing::No;
    uint32_t session_ = 0;
    std::deque<Waiting> waiting_;

    uint32_t lastTransaction_ = 0;
    uint32_t nextRequest_ = 1;
    uint32_t nextBatch_ = 1;
    uint32_t expectedUpdate_ = 1;
    std::map<uint16_t, size_t> notified_;  // by TLV type

    // The numbers of the control messages that wait for their answers.
    std::optional<uint32_t> awaitedRegister_;
    std::optional<uint32_t> awaitedSmoothing_;
    std::optional<uint32_t> awaitedDataRequest_;
    std::optional<uint32_t> awaitedMisorder_;
    // The number of the component's last misorder notification, which a copy of it shares.
    std::optional<uint32_t> lastMisorder_;
};

}  // namespace sim
