// The manager's side of TEBWI.
#include "sim/peers/resource_manager.h"

namespace sim {
namespace {

using Tlvs = std::function<void(TlvWriter&)>;

// Keeps an indication within one message, as Compose throws when the bytes do not fit. 400 LSPs go
// out as 150, 150 and 100.
constexpr size_t kPreemptionsPerMessage = 150;

Payload Message(uint8_t type, uint8_t flags, uint32_t number, const Tlvs& tlvs) {
    return Compose([&](TlvWriter& out) {
        // Its room is taken first and filled in last, because the length is known only when the
        // TLVs are written. The reference stays good meanwhile, since Compose gives the buffer its
        // full size at the start.
        auto& header = out.Add<TEBWI_MSG_HEADER_S>();
        if (tlvs) tlvs(out);
        header = {static_cast<uint16_t>(out.Length()), flags, type, number};
    });
}

// 0 for a type that is no key's.
size_t KeySize(uint16_t type) {
    switch (type) {
        case TLV_TEBWI_P2P_LSP_KEY: return sizeof(tebwi::P2pLspKey);
        case TLV_TEBWI_P2MP_LSP_KEY: return sizeof(tebwi::P2mpLspKey);
        case TLV_TEBWI_STATIC_CRLSP_KEY:
        case TLV_TEBWI_BI_SLSP_KEY:
        case TLV_TEBWI_RING_KEY: return sizeof(tebwi::NamedKey);
        default: return 0;
    }
}

// A static LSP holds one reservation on an interface, whatever its next hop and out-label there: one that moves
// to another of either keeps it, and a release names the interface.
std::optional<ResourceManager::Holder> ReadHolder(const tebwi::OutSegment& outSegment, const std::optional<Tlv>& key) {
    // The test for an empty value is needed because KeySize gives 0 for an unknown type, which an
    // empty value would match.
    if (!key || key->value.empty() || key->value.size() != KeySize(key->type)) return std::nullopt;
    ResourceManager::Holder holder;
    holder.keyType = key->type;
    holder.key = key->As<decltype(holder.key)>();
    holder.outSegment = outSegment;
    // Reservations and releases both pass through here, so they arrive at the same holder even if
    // the next hop or label has changed between them.
    if (ResourceManager::IsStatic(holder)) holder.outSegment = {.outIfIndex = outSegment.outIfIndex};
    return holder;
}

}  // namespace

// A P2MP key is a P2P key without its last word.
ResourceManager::Holder::Holder(const Lsp& lsp) : outSegment{lsp.outIfIndex, lsp.nextHop, lsp.outLabel} {
    const bool p2mp = lsp.key.type == LspKeyType::P2mp;
    const Ipv4LspId& id = lsp.key.ipv4;
    // Both kinds are stored in the P2P layout. For P2MP the last word is 0, and KeySize keeps it
    // out of what Preempt sends.
    keyType = p2mp ? TLV_TEBWI_P2MP_LSP_KEY : TLV_TEBWI_P2P_LSP_KEY;
    Store<tebwi::P2pLspKey>(
        key, 0, {lsp.key.tunnelId, lsp.key.lspId, id.egress, id.extTunnelId, id.sender, p2mp ? 0 : id.rsvpXcIndex});
}

// ---- What it does of its own accord ----

void ResourceManager::Preempt(std::span<const Lsp> lsps) {
    while (!lsps.empty()) {
        const auto some = lsps.first(std::min(lsps.size(), kPreemptionsPerMessage));
        lsps = lsps.subspan(some.size());
        Send(Message(MSG_TEBWI_PREEMTP_LSP_IND, 0, ++lastPreemption_, [&](TlvWriter& out) {
            auto indication = out.Open(ENUM_TLV_TEBWI_PREEMPT_LSP_IND);
            for (const Holder holder : some) {
                // The reservation is given up as the message is composed. An LSP that held none is
                // indicated all the same.
                Drop(holder);
                // A P2MP LSP can hold bandwidth on several interfaces, which its key does not tell
                // apart, so the interface goes ahead of the key.
                if (holder.keyType == TLV_TEBWI_P2MP_LSP_KEY) {
                    out.AddTlv(TLV_TEBWI_OUT_IFINDEX, holder.outSegment.outIfIndex);
                }
                auto key = out.Open(holder.keyType);
                out.AddBytes(Slice(holder.key, 0, KeySize(holder.keyType)));
            }
        }));
    }
}

void ResourceManager::Restart() {
    // Has to come first: it ends all asking, and would end the new request too.
    ForgetAll();
    AskToBeSmoothed();
}

void ResourceManager::Crash() {
    ForgetAll();
    // Unlike Restart, this also forgets where the numbering of the releases stood, and asks for
    // nothing.
    releases_ = {};
}

void ResourceManager::ForgetAll() {
    table_.clear();
    // The capacity stays, as it is a property of the link and not of what was reserved.
    for (auto& [ifIndex, link] : links_) link.reserved = 0;
    batch_.reset();
    StopAsking();
}

void ResourceManager::ReportGap(TEBWI_MSG_TYPE_E type, uint32_t number) {
    ++counts.gaps;
    // A gap gives up the smoothing under way, even one among the releases. The end of that pass
    // then sweeps nothing.
    batch_.reset();
    Request(MSG_TEBWI_NOTIFY_EVENT, [=](TlvWriter& out) {
        out.AddTlv<tebwi::Event>(TLV_TEBWI_NOTIFY_EVENT, {.msgType = type, .value = number});
    });
}

void ResourceManager::Request(TEBWI_MSG_TYPE_E type, const Tlvs& tlvs) {
    const uint32_t number = NewNumber();
    // The message carries the number under which it is asked, and OnAnswer uses the number in the
    // answer to settle it.
    Ask(number, Message(type, 0, number, tlvs));
}

void ResourceManager::Answer(const TEBWI_MSG_HEADER_S& request, const Tlvs& tlvs) {
    // Type and number are those of the request, so the sender can match the two.
    Send(Message(request.ucMsgType, TNQ_MSG_FLAG_ANSWER, request.uiTransNum, tlvs));
}

// ---- Its table ----

uint8_t ResourceManager::Decide(const Claim& claim, Refusals& refusals) {
    // Refusals set beforehand are used up first, one for each request, whatever bandwidth is free.
    if (refusals.count > 0) {
        --refusals.count;
        return refusals.result;
    }
    const Link& link = links_[claim.holder.outSegment.outIfIndex];
    // A link left at the default capacity has no limit.
    if (link.capacity == Link{}.capacity) return tebwi::kGranted;
    const auto held = table_.find(claim.holder);
    // What the holder already has is not counted against it. With a capacity of 1000, 800 reserved
    // and 300 of that its own, the others have 500, so a new claim of 500 is granted and one of
    // 501 refused.
    const uint64_t others = link.reserved - (held == table_.end() ? 0 : held->second.bandwidth);
    return others + claim.reservation.bandwidth <= link.capacity ? uint8_t{tebwi::kGranted} : kNoBandwidth;
}

void ResourceManager::Hold(const Claim& claim) {
    Reservation& held = table_[claim.holder];
    // Adds the difference before the old value is overwritten. A new holder starts from 0, one
    // going from 300 to 200 gives back 100, and the same claim again changes nothing. Capacity is
    // not tested here; that is Decide's part.
    links_[claim.holder.outSegment.outIfIndex].reserved += claim.reservation.bandwidth - held.bandwidth;
    held = claim.reservation;
}

bool ResourceManager::Drop(const Holder& holder) {
    // The extracted node lives to the end of the function, so `holder` may be a reference to the
    // table's own key, as it is in OnBatchEnd.
    const auto held = table_.extract(holder);
    if (held) links_[held.key().outSegment.outIfIndex].reserved -= held.mapped().bandwidth;
    return !held.empty();
}

// ---- What it is sent ----

void ResourceManager::Receive(const Envelope& message) {
    const auto header = Load<TEBWI_MSG_HEADER_S>(message.data);
    if (header.usMsgLen < sizeof(header) || header.usMsgLen != message.data.size()) {
        return Fault(message, "its length is not that of the bytes sent");
    }
    // Tested before the type, because an answer has the type of its request.
    if (message.IsAnswer()) return OnAnswer(message, header);

    switch (header.ucMsgType) {
        case MSG_TEBWI_REGISTER: return OnRegistration(header);
        case MSG_TEBWI_RESERVE_BANDWIDTH:
        case MSG_TEBWI_CHECK_BANDWIDTH: return OnRequests(message, header);
        // A keepalive goes through the number check of the releases, so a lost release can show
        // even when no other follows it.
        case MSG_TEBWI_NULL: ++counts.keepalives; [[fallthrough]];
        case MSG_TEBWI_RELEASE_BANDWIDTH: return OnReleases(message, header);
        case MSG_TEBWI_BATCH_UPDATE_BEGIN: return OnBatchBegin(header);
        case MSG_TEBWI_BATCH_UPDATE: return OnBatchData(message, header);
        case MSG_TEBWI_BATCH_UPDATE_END: return OnBatchEnd(message, header);
        default: Fault(message, "it is no request of the component's");
    }
}

// `visit` says whether the TLV was well-formed.
template <class Visit>
void ResourceManager::ForEachTlv(const Envelope& message, uint16_t type, Visit visit) {
    TlvReader tlvs(message.data, sizeof(TEBWI_MSG_HEADER_S));
    while (auto tlv = tlvs.Next()) {
        // `visit` is not called for a TLV of another type.
        if (tlv->type != type || !visit(*tlv)) Fault(message, "a malformed TLV of type " + std::to_string(tlv->type));
    }
    // The reader also stops at a remainder that it cannot read as a TLV, and this tells that from
    // a proper end.
    if (!tlvs.AtEnd()) Fault(message, "its TLVs do not add up");
}

std::optional<ResourceManager::Claim> ResourceManager::ReadClaim(const tebwi::Reservation& head,
                                                                 TlvReader subTlvs) const {
    // The order is fixed: the key, then the bandwidth, then nothing more.
    const auto holder = ReadHolder(head.outSegment, subTlvs.Next());
    const auto dste = subTlvs.Next();
    if (!holder || !dste || dste->type != TLV_TEBWI_DSTE_BANDWIDTH || !subTlvs.AtEnd()) return std::nullopt;

    const auto classTypes = static_cast<uint8_t>(dste->As<be32>());
    // The low byte of the first word is a bit mask. With 0x05 two bits are set, so the value must
    // have 4 words, 16 bytes; the loop below skips the first and adds up the other three.
    if (dste->value.size() != (std::popcount(classTypes) + 2) * sizeof(be32)) return std::nullopt;
    // The current pass is stamped on each claim, so a reservation granted while a smoothing is
    // under way also survives its sweep.
    Claim claim{*holder, {head.style, head.setupPriority, head.holdingPriority, classTypes, pass_}};
    TlvReader words(dste->value, sizeof(be32));
    while (auto word = words.Take<be32>()) claim.reservation.bandwidth += *word;
    return claim;
}

// A component that registers has a new channel, and may hold less than the one before it.
void ResourceManager::OnRegistration(const TEBWI_MSG_HEADER_S& header) {
    ++counts.registrations;
    // Comes before AskToBeSmoothed, which it would otherwise undo. The table is kept, and the
    // sweep after a smoothing removes what the component no longer lists.
    StopAsking();
    releases_ = {};
    batch_.reset();
    Answer(header);
    if (smoothsOnRegistration) AskToBeSmoothed();
}

void ResourceManager::OnRequests(const Envelope& message, const TEBWI_MSG_HEADER_S& header) {
    const bool reserves = header.ucMsgType == MSG_TEBWI_RESERVE_BANDWIDTH;
    // One message answers all the requests in the one received, each in its turn. A malformed
    // request gets no answer TLV.
    Answer(header, [&](TlvWriter& out) {
        ForEachTlv(message, reserves ? TLV_TEBWI_RESERVE_BANDWIDTH : TLV_TEBWI_CHECK_BANDWIDTH, [&](const Tlv& tlv) {
            const auto request = tlv.As<tebwi::Request>();
            const auto claim = ReadClaim(request.reservation, tlv.SubTlvs(sizeof(request)));
            if (!claim) return false;
            ++(reserves ? counts.reservations : counts.checks);
            const uint8_t result = Decide(*claim, reserves ? reserveRefusals_ : checkRefusals_);
            // Takes effect before the next request is read, so requests in one message compete.
            // With 1000 free and two new holders asking for 600 each, the first is granted and the
            // second refused; as mere checks both would pass.
            if (reserves && result == tebwi::kGranted) Hold(*claim);
            auto answer = out.Open(reserves ? TLV_TEBWI_RESERVE_BANDWIDTH_RSP : TLV_TEBWI_CHECK_BANDWIDTH_RSP);
            out.Add<tebwi::Answer>({request.transNum, result, 0, request.reservation.outSegment});
            // The key and bandwidth are sent back just as they came.
            out.AddBytes(Slice(tlv.value, sizeof(request)));
            return true;
        });
    });
}

void ResourceManager::OnReleases(const Envelope& message, const TEBWI_MSG_HEADER_S& header) {
    const auto arrival = releases_.Take(header.uiTransNum);
    if (arrival == NumberedStream::Repeated) return;
    // The releases in this message are still carried out, unlike batch data behind a gap.
    if (arrival == NumberedStream::AfterGap) ReportGap(MSG_TEBWI_RELEASE_BANDWIDTH, header.uiTransNum);

    ForEachTlv(message, TLV_TEBWI_RELEASE_BANDWIDTH, [&](const Tlv& tlv) {
        const auto holder = ReadHolder(tlv.As<tebwi::Release>().outSegment, tlv.SubTlvs(sizeof(tebwi::Release)).Next());
        if (!holder) return false;
        ++counts.releases;
        if (!Drop(*holder)) ++counts.releasesOfNothing;
        return true;
    });
}

void ResourceManager::OnBatchBegin(const TEBWI_MSG_HEADER_S& header) {
    // Makes all reservations in the table out of date until the smoothing lists them again.
    ++pass_;
    // A begin during an unfinished pass starts the numbering over.
    batch_.emplace();
    Answer(header, [](TlvWriter& out) { out.AddTlv<be32>(TLV_TEBWI_BATCH_BEGIN_ACK); });
}

void ResourceManager::OnBatchData(const Envelope& message, const TEBWI_MSG_HEADER_S& header) {
    // Data of a pass that was given up, or that never began here, is ignored.
    if (!batch_) return;
    const auto arrival = batch_->Take(header.uiTransNum);
    if (arrival == NumberedStream::Repeated) return;
    if (arrival == NumberedStream::AfterGap) return ReportGap(MSG_TEBWI_BATCH_UPDATE, header.uiTransNum);

    ForEachTlv(message, TLV_TEBWI_BATCH_UPDATE, [&](const Tlv& tlv) {
        const auto claim = ReadClaim(tlv.As<tebwi::Reservation>(), tlv.SubTlvs(sizeof(tebwi::Reservation)));
        if (!claim) return false;
        ++counts.smoothed;
        // Entered without asking Decide: the component reports what is in use, even if that is
        // more than the capacity.
        Hold(*claim);
        return true;
    });
}

// The end carries the number of the next data message, so a pass that lost its last one sweeps nothing.
void ResourceManager::OnBatchEnd(const Envelope& message, const TEBWI_MSG_HEADER_S& header) {
    const uint32_t next = Load<be32>(message.data, sizeof(header) + sizeof(TlvHeader));
    // If 7 is still expected and the end says 8, message 7 was lost. The end is then not
    // acknowledged, and the gap is reported instead.
    if (batch_ && next != batch_->expected) return ReportGap(MSG_TEBWI_BATCH_UPDATE, next);

    // Clears the pass as it tests for it, so a repeated end sweeps nothing more but is still
    // acknowledged below.
    if (std::exchange(batch_, std::nullopt)) {
        ++counts.passes;
        for (auto at = table_.begin(); at != table_.end();) {
            // The iterator moves on before Drop takes the entry out, which would leave it invalid.
            const auto& [holder, reservation] = *at++;
            if (reservation.pass != pass_) counts.swept += Drop(holder);
        }
    }
    Answer(header, [&](TlvWriter& out) { out.AddTlv<std::array<be32, 2>>(TLV_TEBWI_BATCH_END_ACK, {0, next}); });
}

// Also the answer to a repeated notice: the releases are numbered anew behind each one.
void ResourceManager::OnAnswer(const Envelope& message, const TEBWI_MSG_HEADER_S& header) {
    Answered(header.uiTransNum);
    const auto event = Load<tebwi::Event>(message.data, sizeof(header) + sizeof(TlvHeader));
    // The notice's answer names the type of message that had the gap. After one about the
    // releases, their numbers are followed from a fresh start.
    if (header.ucMsgType == MSG_TEBWI_NOTIFY_EVENT && event.msgType == MSG_TEBWI_RELEASE_BANDWIDTH) releases_ = {};
}

}  // namespace sim
