// A forwarding engine behind its agent. It reports for service, subscribes, asks for a resynchronisation and
// then follows the downloads. Where their numbers show a gap it says so and asks for everything again, so
// whatever the bus does to its messages, its tables end up as the component's.
//
// It repeats a request until it is answered. Start() it once the component knows that it is available.
#pragma once

#include <utility>

#include "sim/peers/forwarding_engine/forwarding_tables.h"
#include "sim/peers/peer.h"

namespace sim {

class ForwardingEngine : public Peer {
public:
    struct Counts {
        uint64_t downloads = 0;  // messages, whether or not they were applied
        uint64_t keepalives = 0;
        uint64_t batchMessages = 0;
        uint64_t emptyBatchMessages = 0;  // that held no object
        uint64_t gaps = 0;
        uint64_t passes = 0;  // resynchronisations of the point-to-point table that ran to their end
        uint64_t quickDeletes = 0;
    };

    static constexpr Duration kRetryTime = 5s;

    ForwardingEngine(Bus& bus, Id pid, std::string name) : Peer(bus, pid, std::move(name), Interface::Fesi) {}

    // Also for a component that has started anew or switched over: the tables stay until they are swept.
    void Start();
    // Comes back with empty tables.
    void Restart();
    void LeaveService();

    void Resynchronise();
    void Verify();
    void StopVerifying();
    void SubscribeToContent(uint16_t tableId);
    void Unsubscribe(uint16_t tableId);
    void ReportOverrun(const fesi::Nhlfe& nhlfe);
    void EndBlackout();

    bool IsInService() const { return inService_; }
    // In service, with nothing asked that is not answered and no resynchronisation under way.
    bool IsInStep() const { return inService_ && pending_.empty() && passes_.empty(); }

    // Every message that broke the protocol, since this was last asked.
    std::vector<std::string> TakeFaults() { return std::exchange(faults_, {}); }

    std::vector<uint16_t> subscriptions{FESI_TABLE_P2P};  // of table states, made by Start()
    Duration quickDeleteTime{};                           // before it reports the end of a quick delete

    ForwardingTables tables;
    std::map<uint16_t, uint32_t> tableStates;  // the fesi::TableState last told, by table
    Counts counts;

private:
    using OnAnswer = std::function<void(Bytes answer)>;

    // The downloads, or the resynchronisation data.
    struct Stream {
        FESI_MSG_TYPE_E type;
        uint32_t expected = 1;
        bool broken = false;  // a gap is reported, and the answer awaited
        Payload last;         // the message taken last, which a duplicate copies
    };

    void Receive(const Envelope& message) override;
    void ReceiveAnswer(const FESI_MSG_HEADER_S& header, Bytes message);
    void ReceiveObjects(Stream& stream, const FESI_MSG_HEADER_S& header, Bytes message);
    void ReceiveRequest(const FESI_MSG_HEADER_S& header, const Envelope& message);
    void ReceiveBatchMark(const FESI_MSG_HEADER_S& header);
    void QuickDelete();
    void ReportGap(Stream& stream);
    void ReportService(fesi::ServiceState state, OnAnswer onAnswer);
    void RequestOnAllTables(FESI_MSG_TYPE_E type);
    void Request(FESI_MSG_TYPE_E type, uint16_t tableId, const std::function<void(TlvWriter&)>& tlvs = {},
                 OnAnswer onAnswer = {});
    void SendUntilAnswered(uint32_t number, Payload request);
    void Fault(const FESI_MSG_HEADER_S& header, const std::string& what);

    bool inService_ = false;
    size_t subscribing_ = 0;  // subscriptions of Start() not yet answered
    uint32_t nextRequest_ = 1;
    std::map<uint32_t, OnAnswer> pending_;  // by the request's number
    Stream downloads_{MSG_FESI_UPDATE_TABLE};
    Stream batches_{MSG_FESI_BATCH_UPDATE_TABLE};
    std::map<uint16_t, uint64_t> passes_;  // table -> the stamp at which its resynchronisation began
    std::vector<std::string> faults_;
};

}  // namespace sim
