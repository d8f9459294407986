// A forwarding-engine instance. It holds the APS state of the rings' directions, as a test or the soak sets
// it, and reports each change. Asked to smooth, it answers and sends all it holds as one batch: a begin, the
// updates and an end, which it repeats until answered. Its reports, updates, begin and end share one count.
// Told of a gap, it answers; TNQ then asks it to smooth again.
#pragma once

#include <map>

#include "sim/peers/peer.h"
#include "tnq/wire/feii.h"

namespace sim {

inline constexpr uint32_t kFeiPid = 0x480;

class FeiAgent : public Peer {
public:
    struct Aps {
        uint8_t switchResult = 0;
        uint8_t state = 0;
        uint16_t alarmEvent = 0;
        bool operator==(const Aps&) const = default;
    };
    using ApsKey = std::pair<uint32_t, uint8_t>;  // APS index, direction

    explicit FeiAgent(Bus& bus, Id pid = kFeiPid) : Peer(bus, pid, "fei", Interface::Feii) {}

    void Receive(const Envelope& message) override;

    // The direction's state changes, and TNQ is told.
    void Report(uint32_t apsIndex, uint8_t direction, Aps aps);
    // It dies and comes back counting from 1, with what it held.
    void Restart();
    // Having given up a batch in a restart, it begins it again, unless a begin is already on its way.
    void BeginAgain();

    std::map<ApsKey, Aps> aps;
    // What it has seen.
    size_t smoothRequests = 0;
    size_t batches = 0;  // whose end TNQ answered
    size_t gapsTold = 0;
    std::vector<Payload> received;
    // A restart gave up a batch whose begin TNQ's answer had not yet reached, and the FEI has sent nothing
    // since. TNQ, which waits on no timer for a batch, then asks for none again until a later report shows it
    // the gap; until then it may hold an older state than the FEI does, unless the FEI begins again.
    bool batchGivenUp = false;

private:
    void Send(uint8_t type, uint8_t flags, uint32_t transNum, uint32_t seqNum,
              const std::function<void(TlvWriter&)>& tlvs);
    void SendBatch();
    // Sent again every few seconds until TNQ answers the transaction.
    void SendUntilAnswered(uint8_t type, uint32_t seqNum);
    void Repeat(uint8_t type, uint32_t number, uint32_t seqNum, uint32_t generation);
    static void WriteReport(TlvWriter& out, const ApsKey& key, const Aps& aps);

    uint32_t nextSeq_ = 1;
    uint32_t nextTrans_ = 0x9000;
    std::map<uint32_t, uint8_t> unanswered_;  // transaction number, message type
    uint32_t generation_ = 0;                 // a restart forgets what was pending
};

}  // namespace sim
