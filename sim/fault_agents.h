// The fault-detection agents. Both take TNQ's registration and subscriptions over GFDI and answer each
// with the state they know, up unless told otherwise. The BFD agent also runs sessions over BFDI: it keeps
// what it was asked to add, forgets what it was asked to delete, and answers each with the session's key.
#pragma once

#include <map>

#include "sim/peer.h"
#include "tnq/wire/bfdi.h"
#include "tnq/wire/gfdi.h"

namespace sim {

inline constexpr uint32_t kBfdAgentPid = 0x980;
inline constexpr uint32_t kTpOamAgentPid = 0x990;

class FaultAgent : public Peer {
public:
    // A subscription is known by its key TLV's type and the bytes that name its object.
    using SubscriptionKey = std::pair<uint16_t, std::vector<uint8_t>>;

    FaultAgent(Bus& bus, Id pid, std::string name) : Peer(bus, pid, std::move(name), Interface::Gfdi) {}

    void Receive(const Envelope& message) override;

    // The TLVs of a notify, after the header; the echo lands in notifyEchoes.
    void Notify(const Payload& tlvs);
    void SendInfoComplete();
    void SendOn(Interface interface, Payload data) { bus.Post({id, kTnqPid, interface, std::move(data)}); }

    // The state that subscribe answers give.
    gfdi::WireState answerState = gfdi::WireState::Up;

    // What it has seen.
    size_t registrations = 0;
    std::map<SubscriptionKey, Payload> subscriptions;  // the key TLV as TNQ last sent it
    std::vector<Payload> gfdiReceived;
    std::vector<Payload> notifyEchoes;
    std::vector<Payload> infoCompleteEchoes;

protected:
    virtual void ReceiveBfdi(const Envelope&) {}

private:
    SubscriptionKey KeyOf(const Tlv& tlv) const;
    void OnSubscription(Bytes message, bool subscribe);

    uint32_t nextTransaction_ = 0x7000;
};

class BfdAgent : public FaultAgent {
public:
    // A session is known by its key TLV's type and the key fields that the component compares.
    using SessionKey = std::pair<uint16_t, std::vector<uint8_t>>;

    explicit BfdAgent(Bus& bus) : FaultAgent(bus, kBfdAgentPid, "bfd-agent") {}

    // The answer lands in bfdiAnswers.
    void Collect();
    void SendBfdi(uint8_t msgType, const std::function<void(TlvWriter&)>& tlvs, uint8_t flags = 0,
                  uint32_t transNum = 0, uint32_t seqNum = 0);

    std::map<SessionKey, Payload> sessions;  // the add TLV as TNQ last sent it
    std::vector<Payload> bfdiReceived;
    std::vector<Payload> bfdiAnswers;  // what TNQ sent with the answer flag

protected:
    void ReceiveBfdi(const Envelope& message) override;

private:
    void OnSessions(Bytes message, bool add);
};

class TpOamAgent : public FaultAgent {
public:
    explicit TpOamAgent(Bus& bus) : FaultAgent(bus, kTpOamAgentPid, "tp-oam-agent") {}
};

}  // namespace sim
