// GTPOAM's side of GTPOAMI: the sessions that TNQ registers, the batch that re-sends them all, and the notices
// and requests that GTPOAM sends of its own accord, each repeated until TNQ answers it.
#include "sim/peers/config_peer.h"
#include "sim/peers/fault_agents/fault_agents.h"

namespace sim {
namespace {

using namespace gtpoami;

// Gives the number's bytes in wire order, so 0x01020304 becomes 01 02 03 04 whatever the host's
// byte order. Session keys built from it match whether the number came from a TLV or from a
// caller.
std::vector<uint8_t> Word(uint32_t value) {
    const Payload bytes = PayloadOf(be32{value});
    return {bytes.begin(), bytes.end()};
}

// Takes a by value, so the caller's vector stays as it was. Called with an empty first argument,
// it turns a fixed-size address into a vector.
std::vector<uint8_t> Joined(std::vector<uint8_t> a, const auto& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What names a session in the TLV that registers it; none for a TLV that registers nothing.
std::optional<TpOamAgent::SessionKey> SessionKeyOf(const Tlv& tlv) {
    switch (tlv.type) {
        case TLV_GTPOAMI_TYPE_TUNNEL:
        // Both tunnel types share one key, filed under TLV_GTPOAMI_TYPE_TUNNEL. Registering index
        // 7 as one and then as the other leaves a single session, and the kinds map tells which
        // type came last.
        case TLV_GTPOAMI_TYPE_OAM_TUNNEL: return TpOamAgent::TunnelSession(tlv.As<TunnelBody>().TunnelNameIndex);
        case TLV_GTPOAMI_TYPE_TTSI: {
            const auto ttsi = tlv.As<Ttsi>();
            return TpOamAgent::SessionKey{TLV_GTPOAMI_TYPE_TTSI,
                                          Joined(Word(ttsi.RemoteTtsiLsrId), Word(ttsi.RemoteTtsiTunnelId))};
        }
        case TLV_GTPOAMI_TYPE_TELSP:
            return TpOamAgent::SessionKey{TLV_GTPOAMI_TYPE_TELSP, Word(tlv.As<Telsp>().LspNameIndex)};
        case TLV_GTPOAMI_TYPE_TTSI_V6: {
            const auto ttsi = tlv.As<TtsiV6>();
            return TpOamAgent::SessionKey{TLV_GTPOAMI_TYPE_TTSI_V6,
                                          Joined(Joined({}, ttsi.RemoteTtsiLsrId), Word(ttsi.RemoteTtsiTunnelId))};
        }
        default: return std::nullopt;
    }
}

}  // namespace

TpOamAgent::SessionKey TpOamAgent::TunnelSession(uint32_t stId) { return {TLV_GTPOAMI_TYPE_TUNNEL, Word(stId)}; }

// Must build the same bytes in the same order as SessionKeyOf does, address before tunnel number,
// or a lookup by LSP key would miss the registered session. StaticCr is tested first, because such
// a key is named by its LSP name and not by an address.
TpOamAgent::SessionKey TpOamAgent::EgressOamSession(const TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::StaticCr) return {TLV_GTPOAMI_TYPE_TELSP, Word(key.slsp.LspNameId)};
    if (key.IsIpv6()) return {TLV_GTPOAMI_TYPE_TTSI_V6, Joined(Joined({}, key.ipv6.ingress), Word(key.tunnelId))};
    return {TLV_GTPOAMI_TYPE_TTSI, Joined(Word(key.ipv4.extTunnelId), Word(key.tunnelId))};
}

void TpOamAgent::Receive(const Envelope& message) {
    if (message.interface != Interface::Gtpoami) {
        // The size is checked first, as data[3], the message type, exists from four bytes up.
        const bool registers = message.interface == Interface::Gfdi && message.data.size() > 3 &&
                               message.data[3] == gfdi::MSG_GFDI_TYPE_REGISTER;
        FaultAgent::Receive(message);
        // A registration after the first is a new client, which knows nothing of the old one's sessions: GTPOAM
        // drops them, and any batch of the old one, and asks the new one for all it has.
        if (registers && registered_) {
            sessions.clear();
            kinds.clear();
            batch_.reset();
            RequestSmoothing();
        }
        // Set after the test above, so the first registration clears nothing and asks for nothing,
        // while the second and later ones do both. Once true it stays true here.
        registered_ = registered_ || registers;
        return;
    }
    if (keepsLogs) gtpoamiReceived.push_back(message.data);
    const auto header = Load<GTPOAMI_MSG_HEADER_S>(message.data);
    if (header.usMsgLen != message.data.size()) throw std::runtime_error("GTPOAM was sent a message cut short");
    const bool answer = (header.ucFlags & TNQ_MSG_FLAG_ANSWER) != 0;
    // TNQ's answer to a notify carries no answer flag, and TNQ sends no notify of its own.
    if (answer || header.ucMsgType == MSG_GTPOAMI_TYPE_NOTIFY) {
        gtpoamiAnswers.push_back(message.data);
        // This ends the repeating: the condition that SendOwn hands to Repeat looks for the number
        // in pending_. An unknown or already answered number erases nothing.
        pending_.erase(header.uiTransNum);
        // Erasing makes a collect count once even if its answer comes twice. If a batch is still
        // awaited at that point, the smoothing is asked for again under a new number.
        if (collects_.erase(header.uiTransNum) != 0) {
            ++collectsAnswered;
            if (awaitsBatch_) RequestSmoothing();
        }
        return;
    }
    switch (header.ucMsgType) {
        case MSG_GTPOAMI_TYPE_ADD: return OnSessions(message.data, true);
        case MSG_GTPOAMI_TYPE_DELETE: return OnSessions(message.data, false);
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN:
            if (beginCode == 0) {
                // Starts from an empty batch, also when one was open, so a repeated begin throws
                // away the updates gathered so far. With a nonzero beginCode no batch opens, and
                // the updates that follow are dropped.
                batch_.emplace();
            } else {
                awaitsBatch_ = false;  // TNQ gives the smoothing up
            }
            return AnswerBatch(header, beginCode);
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE: return OnBatch(message.data);
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE_END:
            // The batch replaces the live sessions as a whole: with A and B held and a batch of B
            // and C, A disappears. An end without an open batch, such as a repeated one, changes
            // no session and adds nothing to smoothings, but is still answered with code 0.
            if (batch_) {
                sessions = std::move(batch_->sessions);
                kinds = std::move(batch_->kinds);
                batch_.reset();
                ++smoothings;
                awaitsBatch_ = false;
            }
            return AnswerBatch(header, 0);
        default: return;
    }
}

void TpOamAgent::OnSessions(Bytes message, bool add) {
    TlvReader tlvs(message, sizeof(GTPOAMI_MSG_HEADER_S));
    while (auto tlv = tlvs.Next()) {
        const auto key = SessionKeyOf(*tlv);
        if (!key) continue;
        if (add) {
            // An add for a key already held overwrites its value, so a repeated message leaves the
            // same state.
            sessions[*key] = Payload(tlv->value.begin(), tlv->value.end());
            kinds[*key] = tlv->type;
        } else {
            sessions.erase(*key);
            kinds.erase(*key);
        }
    }
    // The sessions have already changed here; holding answers keeps back the reply, not the
    // effect.
    if (holdsAnswers) return;
    // The answer is the message itself with the answer bit added, so its transaction number and
    // TLVs go back unchanged.
    Payload answer(message.begin(), message.end());
    answer[offsetof(GTPOAMI_MSG_HEADER_S, ucFlags)] |= TNQ_MSG_FLAG_ANSWER;
    SendOn(Interface::Gtpoami, std::move(answer));
}

void TpOamAgent::OnBatch(Bytes message) {
    if (!batch_) return;
    TlvReader tlvs(message, sizeof(GTPOAMI_MSG_HEADER_S));
    while (auto tlv = tlvs.Next()) {
        const auto key = SessionKeyOf(*tlv);
        if (!key) continue;
        // Gathered apart from the live sessions, which stay in force until the end message swaps
        // them.
        batch_->sessions[*key] = Payload(tlv->value.begin(), tlv->value.end());
        batch_->kinds[*key] = tlv->type;
    }
}

// Repeats the type and both numbers of the message being answered, with the code as its one TLV.
void TpOamAgent::AnswerBatch(const GTPOAMI_MSG_HEADER_S& header, uint32_t code) {
    SendGtpoami(
        header.ucMsgType, [code](TlvWriter& out) { out.AddTlv(TLV_GTPOAMI_TYPE_SMOOTH_CODE, be32{code}); },
        TNQ_MSG_FLAG_ANSWER, header.uiTransNum, header.uiSeqNum);
}

void TpOamAgent::SendGtpoami(uint8_t msgType, const std::function<void(TlvWriter&)>& tlvs, uint8_t flags,
                             uint32_t transNum, uint32_t seqNum) {
    SendOn(Interface::Gtpoami, Compose([&](TlvWriter& out) {
               auto& header = out.Add<GTPOAMI_MSG_HEADER_S>();
               header.ucFlags = flags;
               header.ucMsgType = msgType;
               header.uiTransNum = transNum;
               header.uiSeqNum = seqNum;
               if (tlvs) tlvs(out);
               // The length is known once the TLVs are written, so it is filled in last, through a
               // header reference that must stay valid while the message grows.
               header.usMsgLen = static_cast<uint16_t>(out.Length());
           }));
}

void TpOamAgent::SendOwn(uint8_t msgType, const Payload& tlvs) {
    // Incremented before use, so nextOwn_ still holds this request's number on return; Collect
    // depends on that.
    const uint32_t number = ++nextOwn_;
    // Has to be pending before Repeat is called, whose condition would otherwise find nothing to
    // wait for.
    pending_.insert(number);
    Repeat(Interface::Gtpoami, Compose([&](TlvWriter& out) {
               auto& header = out.Add<GTPOAMI_MSG_HEADER_S>();
               header.ucMsgType = msgType;
               header.uiTransNum = number;
               out.AddBytes(tlvs);
               header.usMsgLen = static_cast<uint16_t>(out.Length());
           }),
           [this, number] { return pending_.contains(number); });
}

void TpOamAgent::RequestSmoothing() {
    // Stays set until a batch ends or a begin is refused. The answer to this request does not
    // clear it.
    awaitsBatch_ = true;
    SendOwn(MSG_GTPOAMI_TYPE_SMOOTH_REQUEST, {});
}

void TpOamAgent::NotifyRestart() {
    awaitsBatch_ = true;
    SendOwn(MSG_GTPOAMI_TYPE_NOTIFY, Compose([](TlvWriter& out) { out.AddTlv(TLV_GTPOAMI_TYPE_NOTIFY_SEQ, be32{0}); }));
}

void TpOamAgent::Collect() {
    SendOwn(MSG_GTPOAMI_TYPE_COLLECT, {});
    // Must directly follow SendOwn, since another request in between would move nextOwn_ on and
    // the wrong number would be noted.
    collects_.insert(nextOwn_);
}

void TpOamAgent::Restart() {
    FaultAgent::Restart();
    sessions.clear();
    kinds.clear();
    batch_.reset();
    // Emptying pending_ also ends the condition of each request still repeating. nextOwn_ runs on,
    // so a late answer to an old request does not settle a new one.
    pending_.clear();
    collects_.clear();
    // Comes last, because the notify puts its own number into pending_, which the clearing above
    // would remove.
    NotifyRestart();
}

}  // namespace sim
