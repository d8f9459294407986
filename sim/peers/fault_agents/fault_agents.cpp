#include "sim/peers/fault_agents/fault_agents.h"

#include "sim/peers/config_peer.h"

namespace sim {
namespace {

using namespace gfdi;
using namespace bfdi;

constexpr Duration kRepeatAfter = 5s;
// Of the longest key, so that a notice fits a message.
constexpr size_t kFailuresPerNotify = 70;
// The code of a CRC add that the agent has no room for now.
constexpr uint32_t kCrcNoRoom = 1;

std::vector<uint8_t> Part(Bytes value, size_t offset, size_t count) {
    const Bytes part = Slice(value, offset, count);
    return {part.begin(), part.end()};
}

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where a key TLV's State lies, if it has one.
std::optional<size_t> StateOffset(uint16_t type) {
    switch (type) {
        case TLV_GFDI_TYPE_TELSP: return offsetof(TeLspValue, State);
        case TLV_GFDI_TYPE_TUNNEL: return offsetof(TunnelValue, State);
        case TLV_GFDI_TYPE_TUNNEL_IPV6: return offsetof(TunnelIpv6Value, State);
        case TLV_GFDI_TYPE_TELSP_EGRESS: return offsetof(TeLspEgressValue, State);
        case TLV_GFDI_TYPE_TELSP_EGRESS_IPV6: return offsetof(TeLspEgressIpv6Value, State);
        case TLV_GFDI_TYPE_SLSP: return offsetof(SlspValue, State);
        case TLV_GFDI_LINKTYPE_RING_S: return offsetof(RingValue, State);
        default: return std::nullopt;
    }
}

std::vector<uint8_t> Word(uint32_t value) { return Part(PayloadOf(be32{value}), 0, 4); }

// An egress OAM, by its trail trace or its static LSP, is subscribed without a link alarm, and answered with one, as a
// span is.
bool AnsweredWithAlarm(uint16_t type) {
    return type == TLV_GFDI_LINKTYPE_RING_S || type == TLV_GFDI_TYPE_TELSP_EGRESS ||
           type == TLV_GFDI_TYPE_TELSP_EGRESS_IPV6 || type == TLV_GFDI_TYPE_SLSP;
}

bool IsTunnel(uint16_t type) { return type == TLV_GFDI_TYPE_TUNNEL || type == TLV_GFDI_TYPE_TUNNEL_IPV6; }

size_t FixedSize(uint16_t type) {
    return type == TLV_GFDI_TYPE_TUNNEL_IPV6 ? sizeof(TunnelIpv6Value) : sizeof(TunnelValue);
}

}  // namespace

FaultAgent::SubscriptionKey FaultAgent::TeLspSubscription(uint32_t ftId, uint8_t primaryFlag) {
    return {TLV_GFDI_TYPE_TELSP, Joined(Word(ftId), {primaryFlag})};
}

FaultAgent::SubscriptionKey FaultAgent::TunnelSubscription(uint32_t id) { return {TLV_GFDI_TYPE_TUNNEL, Word(id)}; }

FaultAgent::SubscriptionKey FaultAgent::RingSubscription(uint32_t ringId, uint8_t direction) {
    return {TLV_GFDI_LINKTYPE_RING_S, Joined(Word(ringId), {static_cast<uint8_t>(direction == 1 ? 0 : 1)})};
}

BfdAgent::SessionKey BfdAgent::TeLspSession(uint32_t ftId, uint8_t primaryFlag) {
    return {TLV_BFDI_TYPE_ADD_TE_LSP, Joined(Word(ftId), {primaryFlag})};
}

BfdAgent::SessionKey BfdAgent::TunnelSession(uint32_t ftId) { return {TLV_BFDI_TYPE_ADD_TUNNEL, Word(ftId)}; }

void FaultAgent::Receive(const Envelope& message) {
    if (message.interface == Interface::Bfdi) return ReceiveBfdi(message);
    if (message.interface != Interface::Gfdi) return;
    if (keepsLogs) gfdiReceived.push_back(message.data);
    const auto header = Load<GFDI_MSG_HEADER_S>(message.data);
    if (header.usMsgLen != message.data.size()) throw std::runtime_error(name + " was sent a GFDI message cut short");
    const bool answer = (header.ucFlags & TNQ_MSG_FLAG_ANSWER) != 0;
    switch (header.ucMsgType) {
        case MSG_GFDI_TYPE_REGISTER: {
            ++registrations;
            // A registration opens a new session of the client, in which it renews all it knows: what was
            // subscribed before goes, for the client cannot take back what it never heard of. That holds for a
            // board that registers again too, since a master between its two terms may not have been heard.
            // The states, and the link alarms of tunnels, are the agent's own, and answer the renewals.
            subscriptions.clear();
            answeredTransactions_.clear();
            GFDI_MSG_HEADER_S reply = header;
            reply.usMsgLen = sizeof(GFDI_MSG_HEADER_S);
            reply.ucFlags |= TNQ_MSG_FLAG_ANSWER;
            Send(PayloadOf(reply));
            if (completesRegistration) SendInfoComplete();
            return;
        }
        case MSG_GFDI_TYPE_SUBSCRIBE: return OnSubscription(message.data, true);
        case MSG_GFDI_TYPE_UNSUBSCRIBE: return OnSubscription(message.data, false);
        case MSG_GFDI_TYPE_NOTIFY:
            if (!answer) return;
            notifyEchoes.push_back(message.data);
            unanswered_.erase(header.uiTransNum);
            if (const auto notice = noticeObjects_.find(header.uiTransNum); notice != noticeObjects_.end()) {
                NoteTunnelNoticed(notice->second);
            }
            noticeObjects_.erase(header.uiTransNum);
            return;
        case MSG_GFDI_TYPE_INFO_COMPLETE:
            if (!answer) return;
            infoCompleteEchoes.push_back(message.data);
            unanswered_.erase(header.uiTransNum);
            return;
        default: return;
    }
}

FaultAgent::SubscriptionKey FaultAgent::KeyOf(const Tlv& tlv) const {
    const bool byFtId = id == kBfdAgentPid;
    switch (tlv.type) {
        case TLV_GFDI_TYPE_TELSP:
            return {tlv.type, Joined(Part(tlv.value, offsetof(TeLspValue, FTID), 4),
                                     Part(tlv.value, offsetof(TeLspValue, PrimaryFlag), 1))};
        case TLV_GFDI_TYPE_TUNNEL:
        case TLV_GFDI_TYPE_TUNNEL_IPV6:
            return {tlv.type,
                    Part(tlv.value, byFtId ? offsetof(TunnelValue, FTID) : offsetof(TunnelValue, TunnelNameIndex), 4)};
        case TLV_GFDI_TYPE_CRC: return {tlv.type, Part(tlv.value, offsetof(CrcValue, InLabel), 4)};
        case TLV_GFDI_LINKTYPE_RING_S: return {tlv.type, Part(tlv.value, offsetof(RingValue, RingID), 5)};
        case TLV_GFDI_TYPE_TELSP_EGRESS: return {tlv.type, Part(tlv.value, offsetof(TeLspEgressValue, RemoteLsrId), 8)};
        case TLV_GFDI_TYPE_TELSP_EGRESS_IPV6:
            return {tlv.type, Part(tlv.value, offsetof(TeLspEgressIpv6Value, RemoteLsrId), 20)};
        case TLV_GFDI_TYPE_SLSP: return {tlv.type, Part(tlv.value, offsetof(SlspValue, SLspNameIndex), 4)};
        default: return {tlv.type, Part(tlv.value, 0, tlv.value.size())};
    }
}

// An answer is as long as its request, which TNQ may make longer than the messages of the simulated peers, and
// a ring or an egress OAM subscribed comes back with a link alarm besides, a span's its own.
void FaultAgent::OnSubscription(Bytes message, bool subscribe) {
    auto header = Load<GFDI_MSG_HEADER_S>(message);
    header.ucFlags |= TNQ_MSG_FLAG_ANSWER;
    size_t alarms = 0, tunnels = 0;
    for (TlvReader tlvs(message, sizeof(GFDI_MSG_HEADER_S)); const auto tlv = tlvs.Next();) {
        alarms += subscribe && AnsweredWithAlarm(tlv->type);
        tunnels += subscribe && IsTunnel(tlv->type);
    }
    Send(Compose(
        [&](TlvWriter& out) {
            auto& reply = out.Add<GFDI_MSG_HEADER_S>();
            reply = header;
            TlvReader tlvs(message, sizeof(GFDI_MSG_HEADER_S));
            while (auto tlv = tlvs.Next()) {
                const SubscriptionKey key = KeyOf(*tlv);
                const Payload copy(tlv->value.begin(), tlv->value.end());
                if (subscribe) {
                    subscriptions[key] = copy;
                    if (states.try_emplace(key, answerState).second) {
                        toldUnchangedSince[key] = bus.Posted();
                        if (IsTunnel(key.first)) tunnelsKept_[key] = answerState;
                    }
                    toldAt[key] = bus.Posted();
                    // TNQ matches an answer by its key to a subscription still unanswered, so an answer to a
                    // request sent again finds none and TNQ keeps what it took from the first.
                    if (answeredTransactions_[key].insert(header.uiTransNum).second) {
                        // TNQ takes the BFD agent's answer for a tunnel's state as it takes a notice: after a new
                        // master's renewal, that is what it keeps, whatever GTPOAM told the old one.
                        if (IsTunnel(key.first) && id != kTpOamAgentPid) NoteKept(key, states[key]);
                        toldInAnswer.insert(key);
                        answeredUnchanged.insert(key);
                        if (states[key] == WireState::Up) {
                            toldUpBeforeDowns.insert(key);
                        } else {
                            toldUpBeforeDowns.erase(key);
                        }
                    }
                } else {
                    if (subscriptions.erase(key) != 0) endedAt[key] = bus.Posted();
                    states.erase(key);
                    toldAt.erase(key);
                    toldInAnswer.erase(key);
                    toldUpBeforeDowns.erase(key);
                    toldUnchangedSince.erase(key);
                    answeredUnchanged.erase(key);
                    tunnelsKept_.erase(key);
                    answeredTransactions_.erase(key);
                    tunnelAlarms.erase(key);
                    // No notice of the object still unanswered is repeated: its channel delivers in order, so
                    // no notice sent before this answer can reach TNQ after a later subscription's answer.
                    std::erase_if(noticeObjects_, [&](const auto& notice) {
                        if (notice.second != key) return false;
                        unanswered_.erase(notice.first);
                        return true;
                    });
                    latestNotices_.erase(key);
                }
                auto answer = out.Open(tlv->type);
                const size_t start = out.Length();
                if (subscribe && IsTunnel(tlv->type) && id == kTpOamAgentPid) {
                    Payload value = copy;
                    PutTunnelAlarm(key, value);
                    out.AddBytes(value);
                } else {
                    out.AddBytes(tlv->value);
                }
                if (auto state = StateOffset(tlv->type); subscribe && state && *state + 4 <= tlv->value.size()) {
                    Store(out.Written(), start + *state, be32{Raw(StateOf(key))});
                }
                if (!AnsweredWithAlarm(tlv->type)) continue;
                const bool ring = tlv->type == TLV_GFDI_LINKTYPE_RING_S;
                if (subscribe) {
                    out.AddTlv(TLV_GFDI_TYPE_ALARM, LinkAlarmValue{.AlarmType = ring ? ringAlarms[key] : 0});
                } else if (ring) {
                    ringAlarms.erase(key);
                }
            }
            reply.usMsgLen = static_cast<uint16_t>(out.Length());
        },
        std::max(TNQ_MAX_MSG_LEN, message.size()) + (alarms + tunnels) * (sizeof(TlvHeader) + sizeof(LinkAlarmValue))));
}

// Into the link alarm that TNQ's request carries, or one added after what it sent where it carries none. The detect
// type stays as TNQ gave it.
void FaultAgent::PutTunnelAlarm(const SubscriptionKey& key, Payload& value) const {
    const LinkAlarm alarm = TunnelAlarmOf(key);
    const size_t fixed = FixedSize(key.first);
    if (value.size() < fixed) return;
    std::optional<size_t> at;
    for (TlvReader tlvs(value, fixed); const auto tlv = tlvs.Next();) {
        if (tlv->type == TLV_GFDI_TYPE_ALARM && tlv->value.size() == sizeof(LinkAlarmValue)) {
            at = static_cast<size_t>(tlv->value.data() - value.data());
            break;
        }
    }
    if (!at) {
        const Payload added = Compose(
            [](TlvWriter& out) { out.AddTlv(TLV_GFDI_TYPE_ALARM, LinkAlarmValue{.DetectType = kDetectTypeRequest}); });
        at = value.size() + sizeof(TlvHeader);
        value.insert(value.end(), added.begin(), added.end());
    }
    Store(value, *at + offsetof(LinkAlarmValue, AlarmType), be32{alarm.alarmType});
    value[*at + offsetof(LinkAlarmValue, RdiEnable)] = alarm.rdiEnable;
    Store(value, *at + offsetof(LinkAlarmValue, uiFeNodeId), be32{alarm.feNodeId});
}

FaultAgent::LinkAlarm FaultAgent::TunnelAlarmOf(const SubscriptionKey& key) const {
    const auto alarm = tunnelAlarms.find(key);
    return alarm == tunnelAlarms.end() ? LinkAlarm{} : alarm->second;
}

bool FaultAgent::NotifyTunnelAlarm(const SubscriptionKey& key, WireState state, const LinkAlarm& alarm) {
    if (!IsTunnel(key.first) || !subscriptions.contains(key)) return false;
    const LinkAlarm before = TunnelAlarmOf(key);
    tunnelAlarms[key] = alarm;
    if (NotifyLatestState(key, state)) return true;
    tunnelAlarms[key] = before;
    return false;
}

void FaultAgent::Repeat(Interface interface, Payload message, std::function<bool()> open) {
    if (!open()) return;
    SendOn(interface, message);
    After(kRepeatAfter, [=, this] { Repeat(interface, message, open); });
}

void FaultAgent::SendGfdi(uint8_t msgType, const Payload& tlvs) {
    const uint32_t number = ++nextTransaction_;
    unanswered_.insert(number);
    Repeat(Interface::Gfdi, Compose([&](TlvWriter& out) {
               auto& header = out.Add<GFDI_MSG_HEADER_S>();
               header.ucMsgType = msgType;
               header.uiTransNum = number;
               out.AddBytes(tlvs);
               header.usMsgLen = static_cast<uint16_t>(out.Length());
           }),
           [this, number] { return unanswered_.contains(number); });
}

void FaultAgent::Notify(const Payload& tlvs) { SendGfdi(MSG_GFDI_TYPE_NOTIFY, tlvs); }

void FaultAgent::SendInfoComplete() { SendGfdi(MSG_GFDI_TYPE_INFO_COMPLETE, {}); }

WireState FaultAgent::StateOf(const SubscriptionKey& key) const {
    const auto state = states.find(key);
    return state == states.end() ? answerState : state->second;
}

bool FaultAgent::NotifyState(const SubscriptionKey& key, WireState state) {
    const auto subscription = subscriptions.find(key);
    const auto offset = StateOffset(key.first);
    if (subscription == subscriptions.end() || !offset || *offset + 4 > subscription->second.size()) return false;
    NoteKept(key, state);
    states[key] = state;
    toldAt[key] = bus.Posted();
    toldInAnswer.erase(key);
    if (state == WireState::Up) {
        toldUpBeforeDowns.insert(key);
    } else if (state == WireState::Unknown) {
        toldUpBeforeDowns.erase(key);
    }
    Payload value = subscription->second;
    Store(value, *offset, be32{Raw(state)});
    if (IsTunnel(key.first) && id == kTpOamAgentPid) PutTunnelAlarm(key, value);
    NoteTunnelNoticed(key);
    if (IsTunnel(key.first) && onTunnelNotified && value.size() >= offsetof(TunnelValue, FTID) + 4) {
        onTunnelNotified(key.first, Load<be32>(Bytes(value).subspan(offsetof(TunnelValue, FTID))).value(), state);
    }
    Notify(Compose([&](TlvWriter& out) {
        auto tlv = out.Open(key.first);
        out.AddBytes(value);
        if (key.first == TLV_GFDI_LINKTYPE_RING_S) {
            out.AddTlv(TLV_GFDI_TYPE_ALARM, LinkAlarmValue{.AlarmType = ringAlarms[key]});
        }
    }));
    noticeObjects_[nextTransaction_] = key;
    return true;
}

// TNQ keeps a tunnel down when told unknown, so such an unknown only repeats the down that TEM was told.
void FaultAgent::NoteKept(const SubscriptionKey& key, WireState state) {
    const auto& kept = IsTunnel(key.first) ? tunnelsKept_ : states;
    const auto last = kept.find(key);
    const bool keptDown = IsTunnel(key.first) && last != kept.end() && last->second == WireState::Down;
    const WireState keeps = keptDown && state == WireState::Unknown ? WireState::Down : state;
    if (last == kept.end() || last->second != keeps || !toldUnchangedSince.contains(key)) {
        toldUnchangedSince[key] = bus.Posted();
        answeredUnchanged.erase(key);
    }
    if (IsTunnel(key.first)) tunnelsKept_[key] = keeps;
}

void FaultAgent::NoteTunnelToldBeside(uint16_t type, uint32_t ftId, WireState state) {
    SubscriptionKey key = TunnelSubscription(ftId);
    key.first = type;
    if (subscriptions.contains(key)) NoteKept(key, state);
}

void FaultAgent::TakeStoredTunnelStates(const std::map<SubscriptionKey, WireState>& stored) {
    for (auto& [key, kept] : tunnelsKept_) {
        const auto record = stored.find(key);
        const WireState read = record == stored.end() ? WireState::Unknown : record->second;
        if (read == kept) continue;
        kept = read;
        toldUnchangedSince[key] = bus.Posted();
        answeredUnchanged.erase(key);
    }
}

// A notice may reach TNQ after a later word of another agent of the same tunnel: it has reached it by its answer.
void FaultAgent::NoteTunnelNoticed(const SubscriptionKey& key) {
    const auto subscription = subscriptions.find(key);
    if (!IsTunnel(key.first) || subscription == subscriptions.end()) return;
    const Payload& value = subscription->second;
    if (value.size() < offsetof(TunnelValue, FTID) + 4) return;
    tunnelNoticedAt[{key.first, Load<be32>(Bytes(value).subspan(offsetof(TunnelValue, FTID))).value()}] = bus.Posted();
}

bool FaultAgent::NotifyLatestState(const SubscriptionKey& key, WireState state) {
    if (const auto earlier = latestNotices_.find(key); earlier != latestNotices_.end()) {
        unanswered_.erase(earlier->second);
        noticeObjects_.erase(earlier->second);
    }
    if (!NotifyState(key, state)) return false;
    latestNotices_[key] = nextTransaction_;
    return true;
}

bool FaultAgent::NotifyRingAlarm(uint32_t ringId, uint8_t direction, uint32_t alarmType, uint32_t feNodeId) {
    const SubscriptionKey key = RingSubscription(ringId, direction);
    const auto subscription = subscriptions.find(key);
    if (subscription == subscriptions.end()) return false;
    ringAlarms[key] = alarmType;
    Payload value = subscription->second;
    Store(value, offsetof(RingValue, State), be32{Raw(StateOf(key))});
    Notify(Compose([&](TlvWriter& out) {
        auto tlv = out.Open(TLV_GFDI_LINKTYPE_RING_S);
        out.AddBytes(value);
        out.AddTlv(TLV_GFDI_TYPE_ALARM, LinkAlarmValue{.AlarmType = alarmType, .uiFeNodeId = feNodeId});
    }));
    return true;
}

void FaultAgent::Restart() {
    CancelTimers();
    for (const auto& [key, value] : subscriptions) endedAt[key] = bus.Posted();
    subscriptions.clear();
    states.clear();
    toldAt.clear();
    toldInAnswer.clear();
    toldUpBeforeDowns.clear();
    toldUnchangedSince.clear();
    answeredUnchanged.clear();
    tunnelsKept_.clear();
    answeredTransactions_.clear();
    ringAlarms.clear();
    tunnelAlarms.clear();
    unanswered_.clear();
    latestNotices_.clear();
    noticeObjects_.clear();
    if (completesRegistration) SendInfoComplete();
}

// ---- BFDI ----

void BfdAgent::SendBfdi(uint8_t msgType, const std::function<void(TlvWriter&)>& tlvs, uint8_t flags, uint32_t transNum,
                        uint32_t seqNum) {
    SendOn(Interface::Bfdi, Compose([&](TlvWriter& out) {
               auto& header = out.Add<BFDI_MSG_HEADER_S>();
               header = {0, flags, msgType, transNum, seqNum};
               if (tlvs) tlvs(out);
               header.usMsgLen = static_cast<uint16_t>(out.Length());
           }));
}

void BfdAgent::Collect() { SendBfdi(MSG_BFDI_TYPE_COLLECT, nullptr); }

void BfdAgent::ReceiveBfdi(const Envelope& message) {
    if (keepsLogs) bfdiReceived.push_back(message.data);
    const auto header = Load<BFDI_MSG_HEADER_S>(message.data);
    if (header.usMsgLen != message.data.size()) throw std::runtime_error("the BFD agent was sent a message cut short");
    if ((header.ucFlags & TNQ_MSG_FLAG_ANSWER) != 0) return OnAnswer(message.data);
    switch (header.ucMsgType) {
        case MSG_BFDI_TYPE_ADD: return OnSessions(message.data, true);
        case MSG_BFDI_TYPE_DELETE: return OnSessions(message.data, false);
        case MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN: return OnBatchBegin(header);
        case MSG_BFDI_TYPE_BATCH_UPDATE: return OnBatchUpdate(message.data);
        case MSG_BFDI_TYPE_BATCH_UPDATE_END: return OnBatchEnd(header);
        default: return;
    }
}

void BfdAgent::Answer(const BFDI_MSG_HEADER_S& header) {
    SendBfdi(
        header.ucMsgType, [](TlvWriter& out) { out.AddTlv(TLV_BFDI_TYPE_SMOOTH_CODE, be32{0}); }, TNQ_MSG_FLAG_ANSWER,
        header.uiTransNum, header.uiSeqNum);
}

void BfdAgent::OnAnswer(Bytes message) {
    bfdiAnswers.emplace_back(message.begin(), message.end());
    const auto header = Load<BFDI_MSG_HEADER_S>(message);
    if (header.ucMsgType == MSG_BFDI_TYPE_SMOOTH_REQUEST || header.ucMsgType == MSG_BFDI_TYPE_VERIFICATION_REQUEST) {
        if (awaitedSmoothing_ == header.ucMsgType) awaitedSmoothing_.reset();
        return;
    }
    if (header.ucMsgType != MSG_BFDI_TYPE_NOTIFY) return;
    TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
    const auto tlv = tlvs.Next();
    if (!tlv) return;
    const auto pending = pendingNotifies_.find(PendingKey(tlv->type, header.uiTransNum));
    if (pending == pendingNotifies_.end()) return;
    // A full flag is answered with the flag that TNQ holds, which may be that of an earlier notify.
    const bool isFlag = tlv->type == TLV_BFDI_TYPE_NOTIFY_FULL || tlv->type == TLV_BFDI_TYPE_NOTIFY_CRC_FULL;
    if (isFlag && !std::ranges::equal(tlv->value, Slice(pending->second, sizeof(BFDI_MSG_HEADER_S) + 4, 4))) return;
    pendingNotifies_.erase(pending);
    // TNQ has heard of the gap: a batch begun meanwhile is void, for TNQ begins again or, verifying, stops.
    if (tlv->type == TLV_BFDI_TYPE_NOTIFY_SEQ) batch_.reset();
    if (tlv->type == TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL) OnFailuresTaken(tlv->value);
}

// TNQ has taken failures that wait there for a notice of room. A notice of room that TNQ has already answered
// may have come before them, when they were lost on the way and sent again: a table that has room says so again,
// unless a notice of its room is still under way, and would come after them.
void BfdAgent::OnFailuresTaken(Bytes failures) {
    if (quietAfterFailures) return;
    bool crcTable = false, sessionTable = false;
    TlvReader keys(failures);
    while (auto key = keys.Next()) (key->type == TLV_BFDI_TYPE_CRC_KEY ? crcTable : sessionTable) = true;
    const auto sayRoom = [this](bool named, bool full, uint16_t flagType) {
        if (named && !full && !pendingNotifies_.contains(PendingKey(flagType, 0))) {
            NotifyBfdi(flagType, PayloadOf(be32{0}));
        }
    };
    sayRoom(sessionTable, full_, TLV_BFDI_TYPE_NOTIFY_FULL);
    sayRoom(crcTable, crcFull_, TLV_BFDI_TYPE_NOTIFY_CRC_FULL);
}

// A failure notice is echoed whole, so each is known by its number; of the others only the newest of a kind counts.
uint32_t BfdAgent::PendingKey(uint16_t tlvType, uint32_t number) {
    return tlvType == TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL ? (uint32_t{tlvType} << 24) + number : tlvType;
}

void BfdAgent::NotifyBfdi(uint16_t tlvType, const Payload& value) {
    const uint32_t number = ++nextNotify_;
    const uint32_t key = PendingKey(tlvType, number);
    const bool repeating = pendingNotifies_.contains(key);
    Payload& message = pendingNotifies_[key] = Compose([&](TlvWriter& out) {
        auto& header = out.Add<BFDI_MSG_HEADER_S>();
        header.ucMsgType = MSG_BFDI_TYPE_NOTIFY;
        header.uiTransNum = number;
        header.uiSeqNum = number;
        {
            auto tlv = out.Open(tlvType);
            out.AddBytes(value);
        }
        header.usMsgLen = static_cast<uint16_t>(out.Length());
    });
    SendOn(Interface::Bfdi, message);
    if (!repeating) RepeatNotify(key);
}

void BfdAgent::RepeatNotify(uint32_t key) {
    After(kRepeatAfter, [this, key] {
        const auto pending = pendingNotifies_.find(key);
        if (pending == pendingNotifies_.end()) return;
        SendOn(Interface::Bfdi, pending->second);
        RepeatNotify(key);
    });
}

// A request of the other kind takes the place of one that is unanswered. A smoothing asked for anew is a pass of
// its own: what a batch begun before it named, as a master that has since failed sent it, is not in the new one.
void BfdAgent::RequestSmoothing(uint8_t msgType) {
    if (awaitedSmoothing_ == msgType) return;
    awaitedSmoothing_ = msgType;
    if (msgType == MSG_BFDI_TYPE_SMOOTH_REQUEST) batch_.reset();
    const auto asked = [this, msgType] { return awaitedSmoothing_ == msgType; };
    Repeat(Interface::Bfdi, Compose([&](TlvWriter& out) {
               out.Add<BFDI_MSG_HEADER_S>() = {sizeof(BFDI_MSG_HEADER_S), 0, msgType, 0, 0};
           }),
           asked);
}

void BfdAgent::Restart() {
    FaultAgent::Restart();
    sessions.clear();
    batch_.reset();
    full_ = false;
    crcFull_ = false;
    pendingNotifies_.clear();
    awaitedSmoothing_.reset();
    RequestSmoothing();
}

void BfdAgent::FillUp(bool told) {
    full_ = true;
    if (told) NotifyBfdi(TLV_BFDI_TYPE_NOTIFY_FULL, PayloadOf(be32{1}));
}

void BfdAgent::MakeRoom() {
    full_ = false;
    NotifyBfdi(TLV_BFDI_TYPE_NOTIFY_FULL, PayloadOf(be32{0}));
}

void BfdAgent::FillUpCrc(bool told) {
    crcFull_ = true;
    if (told) NotifyBfdi(TLV_BFDI_TYPE_NOTIFY_CRC_FULL, PayloadOf(be32{1}));
}

void BfdAgent::MakeRoomCrc() {
    crcFull_ = false;
    NotifyBfdi(TLV_BFDI_TYPE_NOTIFY_CRC_FULL, PayloadOf(be32{0}));
}

// A BEGIN that comes again while its batch runs is a copy, unless the client has registered since: a new master
// numbers its batch afresh, and what the old one sent in its batch is not in the new one.
void BfdAgent::OnBatchBegin(const BFDI_MSG_HEADER_S& header) {
    if (!batch_ || batch_->begin != header.uiSeqNum || batch_->term != registrations) {
        batch_ = Batch{header.uiSeqNum, registrations, header.uiSeqNum};
    }
    Answer(header);
}

namespace {

// The key TLV that answers an add TLV, and the fields that name its session.
struct Keyed {
    uint16_t keyType;
    Bytes key;
    std::vector<uint8_t> name;
};

std::optional<Keyed> KeyOfAdd(const Tlv& tlv) {
    constexpr size_t kKeyAt = offsetof(AddTeLsp, key);
    switch (tlv.type) {
        case TLV_BFDI_TYPE_ADD_TE_LSP: {
            const Bytes key = Slice(tlv.value, kKeyAt, sizeof(TeLspSessionKey));
            return Keyed{TLV_BFDI_TYPE_TE_LSP_KEY, key,
                         Joined(Part(key, offsetof(TeLspSessionKey, FTID), 4),
                                Part(key, offsetof(TeLspSessionKey, PrimaryFlag), 1))};
        }
        case TLV_BFDI_TYPE_ADD_TUNNEL: {
            const Bytes key = Slice(tlv.value, kKeyAt, sizeof(TunnelSessionKey));
            return Keyed{TLV_BFDI_TYPE_TUNNEL_KEY, key, Part(key, offsetof(TunnelSessionKey, FTID), 4)};
        }
        case TLV_BFDI_TYPE_ADD_P2MP_TE: {
            const Bytes key = Slice(tlv.value, kKeyAt, sizeof(P2mpTeSessionKey));
            return Keyed{TLV_BFDI_TYPE_P2MP_TE_KEY, key, Part(key, offsetof(P2mpTeSessionKey, FTID), 4)};
        }
        case TLV_BFDI_TYPE_ADD_CRC: {
            const Bytes key = Slice(tlv.value, offsetof(AddCrc, key), sizeof(CrcSessionKey));
            return Keyed{
                TLV_BFDI_TYPE_CRC_KEY, key,
                Joined(Part(key, offsetof(CrcSessionKey, SendXCID), 4), Part(key, offsetof(CrcSessionKey, FTID), 4))};
        }
        default: return std::nullopt;
    }
}

std::vector<uint8_t> NameOfKey(const Tlv& key) {
    switch (key.type) {
        case TLV_BFDI_TYPE_TE_LSP_KEY:
            return Joined(Part(key.value, offsetof(TeLspSessionKey, FTID), 4),
                          Part(key.value, offsetof(TeLspSessionKey, PrimaryFlag), 1));
        case TLV_BFDI_TYPE_CRC_KEY:
            return Joined(Part(key.value, offsetof(CrcSessionKey, SendXCID), 4),
                          Part(key.value, offsetof(CrcSessionKey, FTID), 4));
        default: return Part(key.value, 8, 4);
    }
}

uint16_t AddTypeOf(uint16_t keyType) {
    switch (keyType) {
        case TLV_BFDI_TYPE_TE_LSP_KEY: return TLV_BFDI_TYPE_ADD_TE_LSP;
        case TLV_BFDI_TYPE_TUNNEL_KEY: return TLV_BFDI_TYPE_ADD_TUNNEL;
        case TLV_BFDI_TYPE_P2MP_TE_KEY: return TLV_BFDI_TYPE_ADD_P2MP_TE;
        default: return TLV_BFDI_TYPE_ADD_CRC;
    }
}

}  // namespace

void BfdAgent::OnBatchUpdate(Bytes message) {
    const auto header = Load<BFDI_MSG_HEADER_S>(message);
    if (!batch_ || header.uiSeqNum < batch_->expected) return;
    if (header.uiSeqNum != batch_->expected) batch_->broken = true;
    batch_->expected = header.uiSeqNum + 1;
    TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
    while (auto tlv = tlvs.Next()) {
        const auto keyed = KeyOfAdd(*tlv);
        if (!keyed) continue;
        const SessionKey key{tlv->type, keyed->name};
        if (Full(tlv->type) && !sessions.contains(key)) {
            batch_->failed.emplace_back(keyed->keyType, Payload(keyed->key.begin(), keyed->key.end()));
            continue;
        }
        batch_->named.insert(key);
        sessions[key] = Payload(tlv->value.begin(), tlv->value.end());
    }
}

// A batch with a gap is not taken as whole: what it did not name stays, and TNQ is told to begin again.
void BfdAgent::OnBatchEnd(const BFDI_MSG_HEADER_S& header) {
    Answer(header);
    if (!batch_) return;
    Batch batch = std::move(*std::exchange(batch_, std::nullopt));
    if (batch.broken || header.uiSeqNum != batch.expected) {
        ++gapsSeen;
        return NotifyBfdi(TLV_BFDI_TYPE_NOTIFY_SEQ, PayloadOf(be32{0}));
    }
    ++smoothings;
    std::erase_if(sessions, [&](const auto& session) { return !batch.named.contains(session.first); });
    batchFailures += batch.failed.size();
    for (size_t first = 0; first < batch.failed.size(); first += kFailuresPerNotify) {
        const size_t last = std::min(batch.failed.size(), first + kFailuresPerNotify);
        NotifyBfdi(TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL, Compose([&](TlvWriter& out) {
                       for (size_t i = first; i < last; ++i) {
                           auto tlv = out.Open(batch.failed[i].first);
                           out.AddBytes(batch.failed[i].second);
                       }
                   }));
    }
    if (quietAfterFailures) return;
    const auto failedIn = [&](bool crcTable) {
        return std::ranges::any_of(batch.failed,
                                   [&](const auto& key) { return (key.first == TLV_BFDI_TYPE_CRC_KEY) == crcTable; });
    };
    if (failedIn(false) && !full_) NotifyBfdi(TLV_BFDI_TYPE_NOTIFY_FULL, PayloadOf(be32{0}));
    if (failedIn(true) && !crcFull_) NotifyBfdi(TLV_BFDI_TYPE_NOTIFY_CRC_FULL, PayloadOf(be32{0}));
}

void BfdAgent::OnSessions(Bytes message, bool add) {
    const auto header = Load<BFDI_MSG_HEADER_S>(message);
    std::vector<std::pair<uint16_t, Payload>> keys;
    TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
    while (auto tlv = tlvs.Next()) {
        if (add) {
            const auto keyed = KeyOfAdd(*tlv);
            if (!keyed) continue;
            const SessionKey key{tlv->type, keyed->name};
            Payload answer(keyed->key.begin(), keyed->key.end());
            if (tlv->type == TLV_BFDI_TYPE_ADD_CRC && crcFull_ && !sessions.contains(key)) {
                Store(answer, offsetof(CrcSessionKey, ReturnCode), be32{kCrcNoRoom});
                keys.emplace_back(keyed->keyType, std::move(answer));
                continue;
            }
            sessions[key] = Payload(tlv->value.begin(), tlv->value.end());
            if (batch_) batch_->named.insert(key);
            keys.emplace_back(keyed->keyType, std::move(answer));
            continue;
        }
        // A bare CRC key, or a container whose first TLV is the key.
        std::optional<Tlv> key = tlv;
        if (tlv->type == TLV_BFDI_TYPE_DELETE) key = tlv->SubTlvs().Next();
        if (!key) continue;
        sessions.erase({AddTypeOf(key->type), NameOfKey(*key)});
        keys.emplace_back(key->type, Payload(key->value.begin(), key->value.end()));
    }
    SendBfdi(
        header.ucMsgType,
        [&](TlvWriter& out) {
            for (const auto& [type, value] : keys) {
                auto tlv = out.Open(type);
                out.AddBytes(value);
            }
        },
        TNQ_MSG_FLAG_ANSWER, header.uiTransNum, header.uiSeqNum);
}

}  // namespace sim
