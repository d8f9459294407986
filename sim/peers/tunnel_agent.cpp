// The agent's side of TNLMI.
#include "sim/peers/tunnel_agent.h"

namespace sim {
namespace {

using Tlvs = std::function<void(TlvWriter&)>;
using Scope = TunnelAgent::Scope;

// The header's place is taken first and filled last, because its length counts the extension and
// the TLVs written behind it. The extension goes in front of the other TLVs and is left out for a
// scope without a family.
Payload Message(TNLMI_MSG_HEADER_S header, const Scope& scope, const Tlvs& tlvs = {}) {
    return Compose([&](TlvWriter& out) {
        auto& place = out.Add<TNLMI_MSG_HEADER_S>();
        header.usClassId = scope.classId;
        header.usExtHdrFlag = scope.family != tnlmi::kNoFamily;
        if (header.usExtHdrFlag) out.AddTlv<tnlmi::Scope>(TLV_TNLMI_EXT_HEADER).family = scope.family;
        if (tlvs) tlvs(out);
        header.usMsgLen = static_cast<uint16_t>(out.Length());
        place = header;
    });
}

// An empty one if there is none.
Tlv FindTlv(TlvReader tlvs, uint16_t type) {
    // The reader is a copy, so the search does not move the caller's own position.
    while (auto tlv = tlvs.Next()) {
        if (tlv->type == type) return *tlv;
    }
    return {};
}

TlvReader TlvsOf(const Envelope& message) { return TlvReader(message.data, sizeof(TNLMI_MSG_HEADER_S)); }

Scope ScopeOf(const Envelope& message) {
    const uint32_t family = FindTlv(TlvsOf(message), TLV_TNLMI_EXT_HEADER).As<tnlmi::Scope>().family;
    return {TNLMI_CLASS_E{Raw(Load<TNLMI_MSG_HEADER_S>(message.data).usClassId)}, tnlmi::Family{family}};
}

// False means that a size disagrees with its count or that bytes are left over. The entry may be
// half filled by then, and ReadTunnel drops it. Sub-TLVs of other types are passed over.
bool ReadSubTlvs(TlvReader subTlvs, TunnelAgent::Entry& entry) {
    while (auto tlv = subTlvs.Next()) {
        if (tlv->type == TLV_TNLMI_BANDWIDTH) {
            // The value opens with a bit mask, and one 64-bit bandwidth follows for each set bit:
            // with a mask of 5, two bits are set and 16 bytes must follow. The entry holds their
            // sum.
            TlvReader values(tlv->value, sizeof(be32));
            if (values.Rest().size() != std::popcount(Raw(tlv->As<be32>())) * sizeof(be64)) return false;
            while (auto value = values.Take<be64>()) entry.bandwidth += *value;
        } else if (tlv->type == TLV_TNLMI_LEAF) {
            entry.leaves = tlv->As<tnlmi::LeafList>().count;
            if (tlv->value.size() != sizeof(tnlmi::LeafList) + entry.leaves * sizeof(tnlmi::Leaf)) return false;
        } else if (tlv->type == TLV_TNLMI_TUNNEL_IF_INDEX) {
            entry.ifIndex = tlv->As<be32>();
        } else if (tlv->type == TLV_TNLMI_SESSION_KEY) {
            entry.egress = tlv->As<tnlmi::SessionKey>().p2mpId;
        }
    }
    return subTlvs.AtEnd();
}

template <class Head>
TunnelAgent::Entry EntryOf(const Head& head, const Scope& scope) {
    return {scope.classId, scope.family, head.type, head.role, head.status == tnlmi::kUp, head.stId, head.mtu};
}

// The scope's class picks the layout, not the TLV's type. The type is checked only after the head
// is read, and what was read from a TLV of the wrong type is thrown away.
std::optional<TunnelAgent::Entry> ReadTunnel(const Tlv& tlv, const Scope& scope) {
    if (scope.classId == TNLMI_CLASS_P2MP) {
        auto entry = EntryOf(tlv.As<tnlmi::P2mpTunnel>(), scope);
        const bool sound =
            tlv.type == TLV_TNLMI_P2MP_TUNNEL && ReadSubTlvs(tlv.SubTlvs(sizeof(tnlmi::P2mpTunnel)), entry);
        return sound ? std::optional(entry) : std::nullopt;
    }
    const auto head = tlv.As<tnlmi::P2pTunnel>();
    auto entry = EntryOf(head, scope);
    entry.metric = head.metric;
    if (scope.family == tnlmi::kIpv4) entry.egress = tlv.As<be32>(sizeof(head));
    // The message itself says how long its fixed part is, so the sub-TLVs are found whatever the
    // family puts behind the head.
    const bool sound = tlv.type == TLV_TNLMI_P2P_TUNNEL && ReadSubTlvs(tlv.SubTlvs(head.fixedSize), entry);
    return sound ? std::optional(entry) : std::nullopt;
}

}  // namespace

// ---- What the agent asks ----

void TunnelAgent::Start() {
    // This must come first, since it also clears collecting_. The table is kept: rows from before
    // stay until a pass sweeps them or a delete names them.
    GiveUpAsking();
    down_ = false;
    collecting_ = true;
    Request(MSG_TNLMI_COLLECT_PRODUCER, {TNLMI_CLASS_PRODUCER_1, tnlmi::kNoFamily});
}

void TunnelAgent::Restart() {
    table_.clear();
    Start();
}

// The table outlives the lost contact, but the stream numbers do not: the next contact starts with
// fresh ones.
void TunnelAgent::LoseContact() {
    GiveUpAsking();
    streams_ = {};
    down_ = true;
}

void TunnelAgent::Crash() {
    table_.clear();
    LoseContact();
}

void TunnelAgent::GiveUpAsking() {
    StopAsking();
    due_.clear();
    begun_.reset();
    openNotice_ = 0;
    collecting_ = false;
}

// The scopes are asked for one at a time. The front of due_ is the one whose pass is awaited or
// under way, and it stays there until its end has been accepted.
void TunnelAgent::AskForAll(TNLMI_MSG_TYPE_E type) {
    asking_ = type;
    due_.assign(scopes.begin(), scopes.end());
    AskForNext();
}

// A request abandons the pass of the one before, so that one is asked no more.
void TunnelAgent::AskForNext() {
    begun_.reset();
    Abandon(std::exchange(passRequest_, 0));
    if (due_.empty()) return;
    Request(asking_, due_.front());
    passRequest_ = lastRequest_;
}

// The notice ends whatever pass is under way, so the agent asks for a new one only once it is answered.
void TunnelAgent::ReportGap(const Scope& scope, TNLMI_MSG_TYPE_E type, uint32_t number) {
    ++counts.gaps;
    begun_.reset();
    // One notice is open at a time. Further gaps are still counted, and still spoil the pass, but
    // send nothing.
    if (openNotice_ != 0) return;
    const Scope ended = due_.empty() ? scope : due_.front();
    Request(MSG_TNLMI_NOTIFY_EVENT, {TNLMI_CLASS_PRODUCER_1, tnlmi::kNoFamily}, [&](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNLMI_SEQ_EVENT);
        out.Add<tnlmi::SeqEvent>({scope.classId, type, sizeof(tnlmi::SeqEvent), number});
        out.AddTlv<tnlmi::Scope>(TLV_TNLMI_ADDR_FAMILY).family = ended.family;
    });
    openNotice_ = lastRequest_;
}

// The number stays in lastRequest_ until the next request, so a caller that has to know its
// request again copies it right after the call.
void TunnelAgent::Request(TNLMI_MSG_TYPE_E type, const Scope& scope, const Tlvs& tlvs) {
    lastRequest_ = NewNumber();
    Ask(lastRequest_, Message({.ucMsgType = type, .uiTransNum = lastRequest_}, scope, tlvs));
}

// The request's header goes back with its type and transaction number, which tie the answer to it;
// Message sets the length anew.
void TunnelAgent::Answer(const TNLMI_MSG_HEADER_S& request, const Scope& scope, uint16_t result) {
    TNLMI_MSG_HEADER_S header = request;
    header.ucFlag = TNQ_MSG_FLAG_ANSWER;
    header.usResult = result;
    Send(Message(header, scope));
}

// ---- What it is sent ----

// Until it is started again, what comes was meant for the agent that was lost, and carries that one's numbers.
void TunnelAgent::Receive(const Envelope& message) {
    if (down_) return;
    const auto header = Load<TNLMI_MSG_HEADER_S>(message.data);
    if (header.usMsgLen < sizeof(header) || header.usMsgLen != message.data.size()) {
        return Fault(message, "its length is not that of the bytes sent");
    }
    if (message.IsAnswer()) {
        Answered(header.uiTransNum);
        // A repeated notice has ended a pass again, so its answer counts as much as the first.
        if (header.ucMsgType != MSG_TNLMI_NOTIFY_EVENT) return;
        // An answer to an earlier notice leaves the present one open.
        if (header.uiTransNum == openNotice_) openNotice_ = 0;
        return AskToBeSmoothed();
    }

    switch (header.ucMsgType) {
        case MSG_TNLMI_BATCH_ADD_PRODUCER_BEGIN:
        case MSG_TNLMI_BATCH_ADD_PRODUCER:
        case MSG_TNLMI_BATCH_ADD_PRODUCER_END: return OnProducers(message, header);
        case MSG_TNLMI_UPDATE:
        case MSG_TNLMI_BATCH_UPDATE: return OnTunnels(message, header);
        case MSG_TNLMI_BATCH_UPDATE_BEGIN: return OnBatchBegin(message, header);
        case MSG_TNLMI_BATCH_UPDATE_END: return OnBatchEnd(message, header);
        default: Fault(message, "it is no request of the component's");
    }
}

void TunnelAgent::OnProducers(const Envelope& message, const TNLMI_MSG_HEADER_S& header) {
    for (TlvReader tlvs = TlvsOf(message); auto tlv = tlvs.Next();) counts.producers += tlv->type == TLV_TNLMI_PRODUCER;
    Answer(header, ScopeOf(message));
    // The exchange lets one end per Start lead on to the smoothing; a repeated end is answered and
    // does no more.
    if (header.ucMsgType == MSG_TNLMI_BATCH_ADD_PRODUCER_END && std::exchange(collecting_, false)) AskToBeSmoothed();
}

// What comes behind a gap is newer than what the table holds, so it is applied all the same.
void TunnelAgent::OnTunnels(const Envelope& message, const TNLMI_MSG_HEADER_S& header) {
    const Scope scope = ScopeOf(message);
    const bool isBatch = header.ucMsgType == MSG_TNLMI_BATCH_UPDATE;
    // Batches and updates of a scope are numbered apart, so a gap in one says nothing of the
    // other.
    const auto arrival = (isBatch ? StreamsOf(scope).batches : StreamsOf(scope).updates).Take(header.uiSeqNum);
    // A repeat is dropped before it touches the table, where it could put old data over newer and
    // give it a fresh stamp.
    if (arrival == NumberedStream::Repeated) return;
    if (arrival == NumberedStream::AfterGap) ReportGap(scope, TNLMI_MSG_TYPE_E{header.ucMsgType}, header.uiSeqNum);

    TlvReader tlvs = TlvsOf(message);
    if (tlvs.Next().value_or(Tlv{}).type != TLV_TNLMI_EXT_HEADER) return Fault(message, "it has no extended header");
    while (auto tlv = tlvs.Next()) {
        if (!Apply(*tlv, scope, isBatch ? counts.smoothed : counts.updates)) {
            Fault(message, "a malformed TLV of type " + std::to_string(tlv->type));
        }
    }
    if (!tlvs.AtEnd()) Fault(message, "its TLVs do not add up");
}

bool TunnelAgent::Apply(const Tlv& tlv, const Scope& scope, uint64_t& told) {
    // A keepalive has no id; the value read here is not used for it.
    const uint32_t ftId = tlv.As<be32>();
    if (tlv.type == TLV_TNLMI_NULL) {
        ++counts.keepalives;
        return tlv.value.empty();
    }
    if (tlv.type == TLV_TNLMI_DEL_TUNNEL) {
        ++counts.deletes;
        if (table_.erase(ftId) == 0) ++counts.deletesOfNothing;
        return tlv.value.size() == sizeof(tnlmi::DeletedTunnel);
    }
    auto entry = ReadTunnel(tlv, scope);
    if (!entry) return false;
    ++told;
    // Updates are stamped as batch data is, so a tunnel told by an update during a pass survives
    // that pass's sweep.
    entry->stamp = ++stamp_;
    table_[ftId] = *entry;
    return true;
}

void TunnelAgent::OnBatchBegin(const Envelope& message, const TNLMI_MSG_HEADER_S& header) {
    const Scope scope = ScopeOf(message);
    if (std::exchange(refusesPass_, false)) {
        ++counts.refusedPasses;
        due_.clear();
        return Answer(header, scope, tnlmi::kBusy);
    }
    // The mark is the last stamp given before the pass. If it is 7, rows told from now on get 8 or
    // more, and those still at 7 or below at the end were not told again. A begin for another
    // scope is answered but sets no mark.
    if (!due_.empty() && due_.front() == scope) begun_ = stamp_;
    Answer(header, scope);
}

// The end carries the number of the last data message, so a pass that lost that one sweeps nothing.
void TunnelAgent::OnBatchEnd(const Envelope& message, const TNLMI_MSG_HEADER_S& header) {
    const Scope scope = ScopeOf(message);
    const uint32_t next = FindTlv(TlvsOf(message), TLV_TNLMI_BATCH_END).As<be32>() + 1;
    // If the end carries 9, the stream should expect 10. If it still expects 9, message 9 was
    // lost: the gap is reported and the end goes unanswered. Either way the stream goes on from
    // 10.
    if (next != std::exchange(StreamsOf(scope).batches.expected, next)) {
        return ReportGap(scope, MSG_TNLMI_BATCH_UPDATE_END, next - 1);
    }
    Answer(header, scope);
    // Without a mark for this very scope there is nothing to compare stamps with, so the end is
    // answered and no row is removed.
    if (!begun_ || due_.empty() || due_.front() != scope) return;

    ++counts.passes;
    // Rows of other scopes are left alone, however old, as this pass did not cover them.
    counts.swept += std::erase_if(table_, [&](const auto& row) {
        const Entry& entry = row.second;
        return Scope{entry.classId, entry.family} == scope && entry.stamp <= *begun_;
    });
    due_.pop_front();
    AskForNext();
}

}  // namespace sim
