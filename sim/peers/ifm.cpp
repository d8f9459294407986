/*
 * Plays the interface manager towards one component, answering its messages and pushing changes to
 * it. Receive checks the frame and sends each message on by type, while test code drives the other
 * direction through Change, ReportTeLink and WithdrawTeLink. Both meet in the subscriptions, which
 * decide what may be told. A change opens an entry in openUpdates_ under a fresh number, and
 * Repeat sends it until the echo removes the entry or nothing subscribed is left in it. A
 * registration wipes subscriptions and open updates, so the component has to register first and
 * subscribe afterwards.
 */
#include "sim/peers/ifm.h"

namespace sim {
namespace {

// The wait between two sends of an update that has not been echoed; the number of sends has no
// limit.
constexpr Duration kRepeatAfter = 5s;

// The value is a view into the message that was parsed, so a Key must not outlive that message.
struct Key {
    uint16_t type;
    Bytes value;
};

// The elements of a list, each a 16-bit type and length and its value; what runs past the end is dropped.
std::vector<Key> Elements(Bytes bytes, size_t count) {
    std::vector<Key> elements;
    for (size_t offset = 0; elements.size() < count && Holds<IFM_TLV_HEAD_S>(bytes, offset);) {
        const auto head = Load<IFM_TLV_HEAD_S>(bytes, offset);
        offset += sizeof(IFM_TLV_HEAD_S);
        // Holds has made sure of the head, so the subtraction cannot wrap. With 14 bytes and a
        // count of 2, a first element of length 4 ends at 8 and the second head at 12; if that one
        // claims 4 bytes, only 2 are left and it is dropped.
        if (bytes.size() - offset < head.length) break;
        elements.push_back({head.type, bytes.subspan(offset, head.length)});
        offset += head.length;
    }
    return elements;
}

// Most significant byte first: 1500 becomes 00 00 05 DC.
std::vector<uint8_t> Be32(uint32_t value) {
    std::vector<uint8_t> bytes(4);
    Store(Buffer(bytes), 0, be32(value));
    return bytes;
}

}  // namespace

std::set<uint16_t> Ifm::Subscribed(uint32_t ifIndex) const {
    const auto found = subscriptions_.find(ifIndex);
    return found == subscriptions_.end() ? std::set<uint16_t>{} : found->second;
}

std::vector<uint32_t> Ifm::SubscribedInterfaces() const {
    std::vector<uint32_t> ifIndexes;
    for (const auto& [ifIndex, tlvs] : subscriptions_) {
        // An unsubscribe can leave an interface with an empty set, which does not count as a
        // subscription.
        if (!tlvs.empty()) ifIndexes.push_back(ifIndex);
    }
    return ifIndexes;
}

// Reads the value as it is at this moment, which is what lets a repeated update carry newer data.
// Looking up an unknown interface creates it with the defaults, so this cannot be const. A type
// not listed here gets an empty value.
IFM_INFO_S Ifm::InfoOf(uint32_t ifIndex, uint16_t tlvType) {
    const Port& port = interfaces_[ifIndex];
    switch (tlvType) {
        case kMtu: return {kMtu, Be32(port.mtu)};
        case kState: return {kState, Be32(port.state)};
        case kGroupId: return {kGroupId, Be32(port.groupId)};
        case kCrc: return {kCrc, {port.crc[0], port.crc[1], port.crc[2], 0}};
        case kAddress: {
            // One address entry: the address, two bytes, the flags that make it the main one, four bytes.
            std::vector<uint8_t> entry(12);
            Store(Buffer(entry), 0, be32(port.address));
            Store(Buffer(entry), 6, be16(0x1));
            return {kAddress, entry};
        }
        default: return {tlvType, {}};
    }
}

// Sent once and not repeated. The answer comes back through OnRegister, which only counts it.
void Ifm::Greet() {
    lastGreeting = NextNumber();
    Send(IFM_ComposeRegister(lastGreeting, false));
}

// Interfaces, TE links and the number counter survive, so numbers from before the restart are not
// given out again.
void Ifm::Restart() {
    subscriptions_.clear();
    teLinksSubscribed_ = registered_ = false;
    openUpdates_.clear();
    // It does not ask for the services' data when it comes back, so it knows none of their values.
    serviceValues.clear();
    toldSinceRegistration_.clear();
    CancelTimers();
}

// Compares with the stored port, so a caller that has already edited it through At leaves no
// difference to find and nothing is told.
void Ifm::Change(uint32_t ifIndex, const Port& now) {
    const Port before = interfaces_[ifIndex];
    // Stored before the entries are built, because InfoOf reads the value from here.
    interfaces_[ifIndex] = now;
    const std::set<uint16_t> subscribed = Subscribed(ifIndex);
    std::vector<IFM_ENTRY_S> entries;
    const auto add = [&](uint16_t tlvType, bool changed) {
        if (changed && subscribed.contains(tlvType)) {
            entries.push_back({IFM_KEY_IFINDEX, ifIndex, InfoOf(ifIndex, tlvType)});
        }
    };
    add(kCrc, before.crc != now.crc);
    add(kMtu, before.mtu != now.mtu);
    add(kAddress, before.address != now.address);
    add(kState, before.state != now.state);
    add(kGroupId, before.groupId != now.groupId);
    if (entries.empty()) return;
    OpenUpdate update{IFM_KEY_IFINDEX, ifIndex, {}};
    // Only the types are kept, not the values. If the MTU goes to 9000 and then to 1600 before the
    // first update is echoed, the repeat of that first update carries 1600 too.
    for (const IFM_ENTRY_S& entry : entries) update.tlvTypes.push_back(entry.info.type);
    const uint32_t number = NextNumber();
    // Has to be entered before Repeat, which gives up at once on a number it does not find.
    openUpdates_.emplace(number, std::move(update));
    Repeat(number);
}

std::vector<IFM_ENTRY_S> Ifm::EntriesOf(const OpenUpdate& update) {
    std::vector<IFM_ENTRY_S> entries;
    if (update.keyType == IFM_KEY_PHYTYPE) {
        // A link that is gone still yields an entry, with an empty value: that is the withdrawal.
        if (teLinksSubscribed_)
            entries.push_back({IFM_KEY_PHYTYPE, update.ifIndex, {kTeLink, TeLinkValue(update.ifIndex)}});
        return entries;
    }
    const std::set<uint16_t> subscribed = Subscribed(update.ifIndex);
    for (uint16_t tlvType : update.tlvTypes) {
        if (subscribed.contains(tlvType))
            entries.push_back({IFM_KEY_IFINDEX, update.ifIndex, InfoOf(update.ifIndex, tlvType)});
    }
    return entries;
}

// Three 32-bit words, or no bytes at all for a link that is not known.
std::vector<uint8_t> Ifm::TeLinkValue(uint32_t ifIndex) const {
    const auto found = teLinks_.find(ifIndex);
    if (found == teLinks_.end()) return {};
    std::vector<uint8_t> value(12);
    Store(Buffer(value), 0, be32(found->second.dataLinkIfIndex));
    Store(Buffer(value), 4, be32(found->second.localId));
    Store(Buffer(value), 8, be32(found->second.remoteId));
    return value;
}

void Ifm::TellTeLink(uint32_t ifIndex) {
    // Nothing is queued for later; a subscription that follows gets the links from teLinks_ in its
    // batch.
    if (!teLinksSubscribed_) return;
    const uint32_t number = NextNumber();
    // Kept after the echo, so that TeLinkToldBy can still name the link.
    teLinkNumbers_.emplace(number, ifIndex);
    openUpdates_.emplace(number, OpenUpdate{IFM_KEY_PHYTYPE, ifIndex, {kTeLink}});
    Repeat(number);
}

void Ifm::ReportTeLink(uint32_t ifIndex, const TeLink& teLink) {
    teLinks_[ifIndex] = teLink;
    TellTeLink(ifIndex);
}

void Ifm::WithdrawTeLink(uint32_t ifIndex) {
    // Erased first, so that TeLinkValue finds nothing and the update goes out empty. Withdrawing
    // an unknown link tells nothing.
    if (teLinks_.erase(ifIndex) != 0) TellTeLink(ifIndex);
}

// Each time it is sent, an update is packed again from what is subscribed and known then, as a sender that
// packs its messages afresh for every resend does: what the component has withdrawn since is no longer told,
// and an update left with nothing to tell is given up.
void Ifm::Repeat(uint32_t transNum) {
    const auto open = openUpdates_.find(transNum);
    // This is how an echo ends the repeats: the timer still fires, finds no entry and sets no
    // other.
    if (open == openUpdates_.end()) return;
    const std::vector<IFM_ENTRY_S> entries = EntriesOf(open->second);
    if (entries.empty()) {
        openUpdates_.erase(open);
        return;
    }
    Send(IFM_ComposeRealUpdate(transNum, entries));
    // Captures the number and not the iterator, since the entry may be erased before the timer
    // fires.
    After(kRepeatAfter, [=, this] { Repeat(transNum); });
}

void Ifm::Receive(const Envelope& envelope) {
    const Bytes message = envelope.data;
    // Logged ahead of the checks, so malformed and dropped messages are in the log as well.
    if (keepsLogs) received.emplace_back(message.begin(), message.end());
    const auto head = Load<IFM_MSG_HEAD_S>(message);
    if (message.size() < IFM_HEAD_LENGTH || head.length != message.size()) {
        ++malformed;
        return;
    }
    const bool isAnswer = (head.flags & IFM_ANSWER_FLAG) != 0;
    switch (head.type) {
        case IFM_MSG_REGISTER: return OnRegister(head);
        case IFM_MSG_SUBSCRIBE: return OnSubscription(message, true);
        case IFM_MSG_UNSUBSCRIBE: return OnSubscription(message, false);
        case IFM_MSG_CHANGE_SERVICE:
            // The comma with void() lets a function without a result count and leave in one
            // statement.
            if (!registered_) return ++unregisteredServices, void();
            ++changeServices;
            ReadServices(message, false);
            return Acknowledge(message);
        case IFM_MSG_REAL_UPDATE:
            // The answer flag tells the component's own update from its echo of one sent here.
            if (!isAnswer) {
                if (!registered_) return ++unregisteredServices, void();
                ++changeServices;
                ReadServices(message, true);
                return Acknowledge(message);
            }
            // Erase gives 1 or 0, so a second echo, or one for an update already given up, is not
            // counted.
            realUpdatesEchoed += openUpdates_.erase(head.transNum);
            return;
        default: return;
    }
}

// A change of service has records of the interface and its service TLVs, all under one action; a real
// update has a key, the interface and one TLV.
void Ifm::ReadServices(Bytes message, bool realUpdate) {
    TlvReader body(message, IFM_HEAD_LENGTH);
    if (realUpdate) {
        // Steps over the key; the interface follows it as a bare word.
        if (!body.Next()) return ++malformed, void();
        const auto ifIndex = body.Take<be32>();
        const auto tlv = body.Next();
        if (!ifIndex || !tlv) return ++malformed, void();
        // A real update has no action, so the 0 here does not mean a removal; look at realUpdate
        // first.
        services.push_back({true, 0, *ifIndex, tlv->type});
        serviceValues[{*ifIndex, tlv->type}].assign(tlv->value.begin(), tlv->value.end());
        toldSinceRegistration_.insert({*ifIndex, tlv->type});
        return;
    }
    struct RecordsHead {
        be16 count;
        uint8_t perRecord;
        uint8_t action;
    };
    const auto head = body.Take<RecordsHead>();
    if (!head) return ++malformed, void();
    // Two records of three TLVs each give six services. What was read before a malformed part
    // stays recorded.
    for (uint16_t record = 0; record < head->count; ++record) {
        const auto ifIndex = body.Take<be32>();
        if (!ifIndex) return ++malformed, void();
        for (uint8_t n = 0; n < head->perRecord; ++n) {
            const auto tlv = body.Next();
            if (!tlv) return ++malformed, void();
            services.push_back({false, head->action, *ifIndex, tlv->type});
            serviceValues[{*ifIndex, tlv->type}].assign(tlv->value.begin(), tlv->value.end());
            toldSinceRegistration_.insert({*ifIndex, tlv->type});
        }
    }
}

std::optional<uint64_t> Ifm::BandwidthOf(uint32_t ifIndex) const {
    const auto told = serviceValues.find({ifIndex, kServiceBandwidth});
    // A value of any other length than 8 bytes is treated as not told.
    if (told == serviceValues.end() || told->second.size() != sizeof(be64)) return std::nullopt;
    return Load<be64>(Bytes(told->second));
}

// The state leads the value, before a reserved word and the reason.
std::optional<uint32_t> Ifm::PhyStateOf(uint32_t ifIndex) const {
    const auto told = serviceValues.find({ifIndex, kServicePhyState});
    if (told == serviceValues.end() || told->second.size() != 3 * sizeof(be32)) return std::nullopt;
    return Load<be32>(Bytes(told->second));
}

void Ifm::OnRegister(const IFM_MSG_HEAD_S& head) {
    if ((head.flags & IFM_ANSWER_FLAG) != 0) {
        ++registerAnswers;
        return;
    }
    // A registration begins the client's conversation afresh: a new master knows nothing of what the old
    // one had subscribed, and subscribes all it wants.
    ++registrations;
    registered_ = true;
    subscriptions_.clear();
    teLinksSubscribed_ = false;
    // Nor does it go on repeating what it told of them.
    openUpdates_.clear();
    // The values themselves stay, unlike in Restart; only the mark that they are recent goes.
    toldSinceRegistration_.clear();
    Send(IFM_ComposeRegister(head.transNum, true));
}

void Ifm::OnSubscription(Bytes message, bool subscribes) {
    const auto parsed = subscribes ? IFM_ParseSubscribeMsg(message) : IFM_ParseUnsubscribeMsg(message);
    if (!parsed) {
        ++malformed;
        return;
    }
    // The parameter hides the counter of the same name, hence this->.
    ++(subscribes ? this->subscribes : unsubscribes);
    std::vector<uint16_t> tlvTypes;
    // The one list of types applies to every interface key: two keys and three types make six
    // subscriptions.
    for (const Key& tlv : Elements(parsed->tlvs, parsed->tlvCount)) tlvTypes.push_back(tlv.type);
    for (const Key& key : Elements(parsed->keys, parsed->keyCount)) {
        if (key.type == IFM_KEY_PHYTYPE) {
            // One flag stands for all TE links; neither the key's value nor the listed types are
            // looked at.
            teLinksSubscribed_ = subscribes;
            // Without a GMPLS TE link it says so with the withdrawal of one that is not there.
            if (subscribes) {
                std::vector<IFM_RECORD_S> records;
                for (const auto& [ifIndex, teLink] : teLinks_) {
                    records.push_back({ifIndex, {{kTeLink, TeLinkValue(ifIndex)}}});
                }
                if (records.empty()) records.push_back({0, {{kTeLink, {}}}});
                const uint32_t number = NextNumber();
                teLinkNumbers_.emplace(number, kAllTeLinks);
                // A batch is not entered in openUpdates_, so it is sent once and waits for no
                // echo.
                Send(IFM_ComposeBatchUpdate(number, IFM_KEY_PHYTYPE, IFM_PROGRESS_ONLY, records));
            }
            continue;
        }
        const uint32_t ifIndex = Load<be32>(key.value);
        std::set<uint16_t>& held = subscriptions_[ifIndex];
        if (!subscribes) {
            for (uint16_t tlvType : tlvTypes) held.erase(tlvType);
            withdrawn.push_back(ifIndex);
            continue;
        }
        IFM_RECORD_S record{ifIndex, {}};
        for (uint16_t tlvType : tlvTypes) {
            held.insert(tlvType);
            // Added even if the type was already held, so subscribing again brings the current
            // value again.
            record.infos.push_back(InfoOf(ifIndex, tlvType));
        }
        Send(IFM_ComposeBatchUpdate(NextNumber(), IFM_KEY_IFINDEX, IFM_PROGRESS_ONLY, {record}));
    }
    // A subscription is answered by its batches; a withdrawal has no data to send, so the message
    // itself goes back, once for all its keys.
    if (!subscribes) Acknowledge(message);
}

// Returns a copy of the whole message with the answer flag set, so the number stays and the sender
// can match it.
void Ifm::Acknowledge(Bytes message) {
    std::vector<uint8_t> answer(message.begin(), message.end());
    answer[IFM_FLAGS_OFFSET] |= IFM_ANSWER_FLAG;
    Send(std::move(answer));
}

}  // namespace sim
