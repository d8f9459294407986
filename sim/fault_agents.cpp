/*
 * Plays the component's GFDI and BFDI peers: it takes messages in, keeps the subscriptions and
 * sessions they ask for, and answers them. FaultAgent::Receive splits traffic by interface,
 * records each GFDI message and hands subscriptions to OnSubscription, while BFDI messages go
 * through ReceiveBfdi to OnSessions. Both handlers walk the request's TLVs, update a map keyed by
 * TLV type plus identifying bytes, and answer with the request's own numbers. Notify,
 * SendInfoComplete and Collect are the messages that an agent starts itself; the echoes and
 * answers that come back are kept in lists and not answered again.
 */
#include "sim/fault_agents.h"

#include "sim/config_peer.h"

namespace sim {
namespace {

using namespace gfdi;
using namespace bfdi;

// Copies the bytes out, so that a key built from them can stay in a map after the message is gone.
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

}  // namespace

// The message is recorded before its length is checked, so one that makes this throw can still be
// found in gfdiReceived. The check is for equality: a length field larger or smaller than the data
// fails alike.
void FaultAgent::Receive(const Envelope& message) {
    if (message.interface == Interface::Bfdi) return ReceiveBfdi(message);
    if (message.interface != Interface::Gfdi) return;
    gfdiReceived.push_back(message.data);
    const auto header = Load<GFDI_MSG_HEADER_S>(message.data);
    if (header.usMsgLen != message.data.size()) throw std::runtime_error(name + " was sent a GFDI message cut short");
    const bool answer = (header.ucFlags & TNQ_MSG_FLAG_ANSWER) != 0;
    switch (header.ucMsgType) {
        case MSG_GFDI_TYPE_REGISTER: {
            ++registrations;
            GFDI_MSG_HEADER_S reply = header;
            // The answer is the header alone, so the length copied from the request has to be
            // replaced, as the request may have carried TLVs.
            reply.usMsgLen = sizeof(GFDI_MSG_HEADER_S);
            reply.ucFlags |= TNQ_MSG_FLAG_ANSWER;
            return Send(PayloadOf(reply));
        }
        case MSG_GFDI_TYPE_SUBSCRIBE: return OnSubscription(message.data, true);
        case MSG_GFDI_TYPE_UNSUBSCRIBE: return OnSubscription(message.data, false);
        // Only the component's answer to an earlier Notify is kept; a notification without the
        // answer flag is dropped.
        case MSG_GFDI_TYPE_NOTIFY:
            if (answer) notifyEchoes.push_back(message.data);
            return;
        case MSG_GFDI_TYPE_INFO_COMPLETE:
            if (answer) infoCompleteEchoes.push_back(message.data);
            return;
        default: return;
    }
}

// Picks the bytes that identify a subscription, leaving out fields such as State that may differ
// between subscribing and unsubscribing. FTID bytes 00 00 00 07 with PrimaryFlag 01 give the key
// 00 00 00 07 01, and the same FTID with flag 00 is a separate subscription. The TLV type is part
// of the key, so equal bytes under two types do not collide.
FaultAgent::SubscriptionKey FaultAgent::KeyOf(const Tlv& tlv) const {
    const bool byFtId = id == kBfdAgentPid;
    switch (tlv.type) {
        case TLV_GFDI_TYPE_TELSP:
            return {tlv.type, Joined(Part(tlv.value, offsetof(TeLspValue, FTID), 4),
                                     Part(tlv.value, offsetof(TeLspValue, PrimaryFlag), 1))};
        case TLV_GFDI_TYPE_TUNNEL:
        case TLV_GFDI_TYPE_TUNNEL_IPV6:
            // The BFD agent tells tunnels apart by FTID, the other agents by TunnelNameIndex. Both
            // tunnel types are read through TunnelValue's offsets, so these two fields must lie at
            // the same place in the IPv6 layout.
            return {tlv.type,
                    Part(tlv.value, byFtId ? offsetof(TunnelValue, FTID) : offsetof(TunnelValue, TunnelNameIndex), 4)};
        case TLV_GFDI_TYPE_CRC: return {tlv.type, Part(tlv.value, offsetof(CrcValue, InLabel), 4)};
        case TLV_GFDI_LINKTYPE_RING_S: return {tlv.type, Part(tlv.value, offsetof(RingValue, RingID), 5)};
        case TLV_GFDI_TYPE_TELSP_EGRESS: return {tlv.type, Part(tlv.value, offsetof(TeLspEgressValue, RemoteLsrId), 8)};
        case TLV_GFDI_TYPE_TELSP_EGRESS_IPV6:
            return {tlv.type, Part(tlv.value, offsetof(TeLspEgressIpv6Value, RemoteLsrId), 20)};
        case TLV_GFDI_TYPE_SLSP: return {tlv.type, Part(tlv.value, offsetof(SlspValue, SLspNameIndex), 4)};
        // A type without a case is identified by its whole value, so an unsubscribe matches only
        // if it repeats that value byte for byte.
        default: return {tlv.type, Part(tlv.value, 0, tlv.value.size())};
    }
}

// Answers with the same TLVs in the same order. Subscribing twice under one key keeps the later
// value, and unsubscribing an unknown key changes nothing but is answered all the same.
void FaultAgent::OnSubscription(Bytes message, bool subscribe) {
    auto header = Load<GFDI_MSG_HEADER_S>(message);
    header.ucFlags |= TNQ_MSG_FLAG_ANSWER;
    Send(Compose([&](TlvWriter& out) {
        auto& reply = out.Add<GFDI_MSG_HEADER_S>();
        reply = header;
        TlvReader tlvs(message, sizeof(GFDI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) {
            const SubscriptionKey key = KeyOf(*tlv);
            const Payload copy(tlv->value.begin(), tlv->value.end());
            if (subscribe) {
                subscriptions[key] = copy;
            } else {
                subscriptions.erase(key);
            }
            auto answer = out.Open(tlv->type);
            // Taken after the TLV is opened, so it is where the value begins in the whole message;
            // a State at offset 12 of the value is written at start + 12.
            const size_t start = out.Length();
            out.AddBytes(tlv->value);
            // State is overwritten only in the answer to a subscribe, and only if all four of its
            // bytes are there; otherwise the value goes back as it came. The stored copy keeps the
            // State that was asked with.
            if (auto state = StateOffset(tlv->type); subscribe && state && *state + 4 <= tlv->value.size()) {
                Store(out.Written(), start + *state, be32{Raw(answerState)});
            }
        }
        reply.usMsgLen = static_cast<uint16_t>(out.Length());
    }));
}

// Takes TLVs that are already encoded and puts a header before them. The transaction number comes
// from the counter that SendInfoComplete also uses, so the two never share a number until it
// wraps.
void FaultAgent::Notify(const Payload& tlvs) {
    Send(Compose([&](TlvWriter& out) {
        auto& header = out.Add<GFDI_MSG_HEADER_S>();
        header.ucMsgType = MSG_GFDI_TYPE_NOTIFY;
        header.uiTransNum = ++nextTransaction_;
        out.AddBytes(tlvs);
        header.usMsgLen = static_cast<uint16_t>(out.Length());
    }));
}

void FaultAgent::SendInfoComplete() {
    Send(PayloadOf(GFDI_MSG_HEADER_S{sizeof(GFDI_MSG_HEADER_S), 0, MSG_GFDI_TYPE_INFO_COMPLETE, ++nextTransaction_}));
}

// ---- BFDI ----

void BfdAgent::SendBfdi(uint8_t msgType, const std::function<void(TlvWriter&)>& tlvs, uint8_t flags, uint32_t transNum,
                        uint32_t seqNum) {
    SendOn(Interface::Bfdi, Compose([&](TlvWriter& out) {
               auto& header = out.Add<BFDI_MSG_HEADER_S>();
               // The length is set to 0 here and filled in once the TLVs are written, as it is not
               // known before. A null `tlvs`, as Collect passes, leaves a message of the header
               // alone.
               header = {0, flags, msgType, transNum, seqNum};
               if (tlvs) tlvs(out);
               header.usMsgLen = static_cast<uint16_t>(out.Length());
           }));
}

void BfdAgent::Collect() { SendBfdi(MSG_BFDI_TYPE_COLLECT, nullptr); }

void BfdAgent::ReceiveBfdi(const Envelope& message) {
    bfdiReceived.push_back(message.data);
    const auto header = Load<BFDI_MSG_HEADER_S>(message.data);
    if (header.usMsgLen != message.data.size()) throw std::runtime_error("the BFD agent was sent a message cut short");
    // Answers are set aside before the type is looked at; otherwise an answer bearing an add or
    // delete type would be handled as a new request and answered in turn.
    if ((header.ucFlags & TNQ_MSG_FLAG_ANSWER) != 0) return bfdiAnswers.push_back(message.data);
    switch (header.ucMsgType) {
        case MSG_BFDI_TYPE_ADD: return OnSessions(message.data, true);
        case MSG_BFDI_TYPE_DELETE: return OnSessions(message.data, false);
        case MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN:
        case MSG_BFDI_TYPE_BATCH_UPDATE_END:
            // The beginning and the end of a batch are both confirmed at once, under the request's
            // type, transaction and sequence number; no session is touched here.
            return SendBfdi(
                header.ucMsgType, [](TlvWriter& out) { out.AddTlv(TLV_BFDI_TYPE_SMOOTH_CODE, be32{0}); },
                TNQ_MSG_FLAG_ANSWER, header.uiTransNum, header.uiSeqNum);
        default: return;
    }
}

namespace {

// The key TLV that answers an add TLV, and the fields that name its session.
struct Keyed {
    uint16_t keyType;
    // A view into the add TLV, valid only while the message is; `name` is a copy of its own.
    Bytes key;
    std::vector<uint8_t> name;
};

std::optional<Keyed> KeyOfAdd(const Tlv& tlv) {
    // Used for TE LSP, tunnel and P2MP TE adds alike, so `key` must stay at the same offset in all
    // three structures. CRC adds use their own offset.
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

// Has to give the same bytes as KeyOfAdd gives for the same session, or a delete will not find
// what the add stored. A change to the fields in one must be made in the other.
std::vector<uint8_t> NameOfKey(const Tlv& key) {
    switch (key.type) {
        case TLV_BFDI_TYPE_TE_LSP_KEY:
            return Joined(Part(key.value, offsetof(TeLspSessionKey, FTID), 4),
                          Part(key.value, offsetof(TeLspSessionKey, PrimaryFlag), 1));
        case TLV_BFDI_TYPE_CRC_KEY:
            return Joined(Part(key.value, offsetof(CrcSessionKey, SendXCID), 4),
                          Part(key.value, offsetof(CrcSessionKey, FTID), 4));
        // Tunnel and P2MP TE keys both come here, so offset 8 has to be where FTID lies in each of
        // them.
        default: return Part(key.value, 8, 4);
    }
}

// Sessions are stored under the type of their add TLV, while a delete carries the key's type, so
// it is mapped back before the lookup.
uint16_t AddTypeOf(uint16_t keyType) {
    switch (keyType) {
        case TLV_BFDI_TYPE_TE_LSP_KEY: return TLV_BFDI_TYPE_ADD_TE_LSP;
        case TLV_BFDI_TYPE_TUNNEL_KEY: return TLV_BFDI_TYPE_ADD_TUNNEL;
        case TLV_BFDI_TYPE_P2MP_TE_KEY: return TLV_BFDI_TYPE_ADD_P2MP_TE;
        default: return TLV_BFDI_TYPE_ADD_CRC;
    }
}

}  // namespace

void BfdAgent::OnSessions(Bytes message, bool add) {
    const auto header = Load<BFDI_MSG_HEADER_S>(message);
    std::vector<std::pair<uint16_t, Payload>> keys;
    TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
    while (auto tlv = tlvs.Next()) {
        if (add) {
            const auto keyed = KeyOfAdd(*tlv);
            // An add of an unknown type is neither stored nor named in the answer.
            if (!keyed) continue;
            // Adding a session that is already there replaces its value, so the map holds the
            // latest add.
            sessions[{tlv->type, keyed->name}] = Payload(tlv->value.begin(), tlv->value.end());
            keys.emplace_back(keyed->keyType, Payload(keyed->key.begin(), keyed->key.end()));
            continue;
        }
        // A bare CRC key, or a container whose first TLV is the key.
        std::optional<Tlv> key = tlv;
        if (tlv->type == TLV_BFDI_TYPE_DELETE) key = tlv->SubTlvs().Next();
        // An empty delete container names no session and is skipped.
        if (!key) continue;
        // Erasing a session that is not held does nothing, and its key is still confirmed below.
        sessions.erase({AddTypeOf(key->type), NameOfKey(*key)});
        keys.emplace_back(key->type, Payload(key->value.begin(), key->value.end()));
    }
    // One answer covers the whole request, listing the accepted keys in the order they came; if
    // none was accepted, it is a header without TLVs.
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
