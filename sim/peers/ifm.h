// The interface manager. It knows the interfaces of the router, with their MTU, state, address, group and
// CRC-error data, and the GMPLS TE links. A client registers, which ends what it had subscribed before, subscribes
// kinds of information of an interface and is told their values at once in a batch update, and of every change later in
// a real update, which it must echo; until then the update is repeated, packed anew each time. What the component
// publishes of its own services is kept as it comes, once the component has registered: what reaches a restarted
// manager before then was meant for the one that died, and is dropped unanswered.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>

#include "sim/peers/peer.h"
#include "zok/ifm.h"

namespace sim {

inline constexpr uint32_t kIfmPid = 0x800;

class Ifm : public Peer {
public:
    // The information TLVs of an interface.
    static constexpr uint16_t kMtu = 5;
    static constexpr uint16_t kState = 6;
    static constexpr uint16_t kAddress = 10;
    static constexpr uint16_t kGroupId = 28;
    static constexpr uint16_t kCrc = 1060;
    static constexpr uint16_t kTeLink = 1115;
    static constexpr uint32_t kTeLinkPhyType = 58;
    // The component's service TLVs of a GMPLS UNI interface: its bandwidth, and its physical state.
    static constexpr uint16_t kServiceBandwidth = 1004;
    static constexpr uint16_t kServicePhyState = 2001;

    struct Port {
        uint32_t mtu = 1500;
        uint8_t state = 1;  // 1 up
        uint32_t address = 0;
        uint32_t groupId = 0;
        std::array<uint8_t, 3> crc{};  // error flag, coefficient, power
    };

    explicit Ifm(Bus& bus) : Peer(bus, kIfmPid, "ifm", ::Interface::Ifm) {}

    // What the component has subscribed of an interface, by TLV type; empty when nothing.
    std::set<uint16_t> Subscribed(uint32_t ifIndex) const;
    // The interfaces with any subscription.
    std::vector<uint32_t> SubscribedInterfaces() const;
    bool SubscribesTeLinks() const { return teLinksSubscribed_; }
    // The TE link that the message of this number told of, each time it was sent, or kAllTeLinks for a batch of
    // them; nothing for a message of another kind.
    static constexpr uint32_t kAllTeLinks = 0xFFFFFFFF;
    std::optional<uint32_t> TeLinkToldBy(uint32_t transNum) const {
        const auto told = teLinkNumbers_.find(transNum);
        return told == teLinkNumbers_.end() ? std::nullopt : std::optional(told->second);
    }
    bool IsRegistered() const { return registered_; }

    // The interface's data, as it is now; an unknown interface has the defaults.
    Port& At(uint32_t ifIndex) { return interfaces_[ifIndex]; }
    // Tells the component of what changed of a subscribed kind, in one real update.
    void Change(uint32_t ifIndex, const Port& now);
    // A GMPLS TE link and the data link behind it, told at once if the component has subscribed TE links.
    // The withdrawal tells it with an empty value.
    struct TeLink {
        uint32_t dataLinkIfIndex = 0;
        uint32_t localId = 0;
        uint32_t remoteId = 0;
    };
    void ReportTeLink(uint32_t ifIndex, const TeLink& teLink);
    void WithdrawTeLink(uint32_t ifIndex);
    const std::map<uint32_t, TeLink>& TeLinks() const { return teLinks_; }
    // Sends the component any message, as the manager would.
    void SendRaw(std::vector<uint8_t> message) { Send(std::move(message)); }

    // Greets the component with its own registration, as it does whenever it becomes available.
    void Greet();
    // Forgets every subscription and registration; the component must start again.
    void Restart();

    void Receive(const Envelope& message) override;

    // What it has seen.
    uint32_t lastGreeting = 0;                   // the number of its last registration
    size_t registrations = 0;                    // of the component, acknowledged
    size_t registerAnswers = 0;                  // to its own registration
    size_t subscribes = 0;                       // messages
    size_t unsubscribes = 0;                     // messages
    size_t realUpdatesEchoed = 0;                // of its own, by the component
    size_t changeServices = 0;                   // and real updates of the component's services, acknowledged
    size_t malformed = 0;                        // messages it could not read
    size_t unregisteredServices = 0;             // of the component's services before it registered, dropped
    std::vector<std::vector<uint8_t>> received;  // every message of the component, as it came
    std::vector<uint32_t> withdrawn;             // the interface of each unsubscribe, in order

    // One service of an interface that the component published, as a change of service or a real update.
    struct Service {
        bool realUpdate;
        uint8_t action;  // of a change: 1 add, 0 remove
        uint32_t ifIndex;
        uint16_t type;  // of the service's TLV
        bool operator==(const Service&) const = default;
    };
    std::vector<Service> services;  // in the order they came
    // The value last told of each service since it last came up, by interface and the service's TLV type; a removal
    // tells its value too.
    std::map<std::pair<uint32_t, uint16_t>, std::vector<uint8_t>> serviceValues;
    // The bandwidth last told of an interface, in bit/s; nullopt when none was told.
    std::optional<uint64_t> BandwidthOf(uint32_t ifIndex) const;
    // The physical state last told of an interface, 1 up and 0 down; nullopt when none was told.
    std::optional<uint32_t> PhyStateOf(uint32_t ifIndex) const;
    // Whether the service's value was told since the component last registered. It never asks a new master for
    // its services' data, so a value that an old master's lost message did not bring stays as it was.
    bool ToldSinceRegistration(uint32_t ifIndex, uint16_t type) const {
        return toldSinceRegistration_.contains({ifIndex, type});
    }

private:
    void OnRegister(const IFM_MSG_HEAD_S& head);
    void OnSubscription(Bytes message, bool subscribes);
    void Acknowledge(Bytes message);
    void ReadServices(Bytes message, bool realUpdate);
    // A real update not yet echoed: the interface or TE link it tells of and what it tells.
    struct OpenUpdate {
        uint16_t keyType;
        uint32_t ifIndex;
        std::vector<uint16_t> tlvTypes;
    };
    void Repeat(uint32_t transNum);
    std::vector<IFM_ENTRY_S> EntriesOf(const OpenUpdate& update);
    IFM_INFO_S InfoOf(uint32_t ifIndex, uint16_t tlvType);
    uint32_t NextNumber() { return ++lastTransNum_; }

    void TellTeLink(uint32_t ifIndex);
    std::vector<uint8_t> TeLinkValue(uint32_t ifIndex) const;

    std::map<uint32_t, Port> interfaces_;
    std::map<uint32_t, TeLink> teLinks_;
    std::set<std::pair<uint32_t, uint16_t>> toldSinceRegistration_;
    std::map<uint32_t, std::set<uint16_t>> subscriptions_;
    bool teLinksSubscribed_ = false;
    bool registered_ = false;
    uint32_t lastTransNum_ = 0;
    std::map<uint32_t, OpenUpdate> openUpdates_;  // real updates not yet echoed, by number
    std::map<uint32_t, uint32_t> teLinkNumbers_;  // the TE link of each message that told of one, by number
};

}  // namespace sim
