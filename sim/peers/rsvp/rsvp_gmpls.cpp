// RSVP's bidirectional GMPLS LSPs. A reservation carries the reverse direction's segments and a connection
// the forward one's, each with the switching type and any suggested label; the segments of the reverse
// direction are marked as such. A release names the segments that go.
#include "sim/peers/client_keys.h"
#include "sim/peers/rsvp/rsvp.h"

namespace sim {
namespace {

constexpr uint32_t kUpIf = 21;  // the TE links on either side
constexpr uint32_t kDownIf = 22;
constexpr Ipv4Addr kUpstream = 0x0A001501;
constexpr Ipv4Addr kDownstream = 0x0A001602;
constexpr uint32_t kFirstOutLabel = 100;
constexpr uint32_t kFirstRvsOutLabel = 2100;
constexpr uint32_t kVlanIds = 4094;

// Both peers and both links are the same for each n, so LSPs differ only by the session in their
// key and by their out-labels. The LSP id is 1 for them all. The in-labels are left at
// TNQ_INVALID_LABEL, so the first requests ask for them.
GmplsLsp BuildGmpls(NodeRole role, uint32_t n) {
    const Tunnel tunnel = GmplsTunnel(n);
    const TNQ_TUNNEL_KEY_S& session = tunnel.key;
    GmplsLsp lsp;
    lsp.key = MakeLspKey(LspKeyType::Gmpls, session.tunnelId, 1,
                         {session.ipv4.egress, session.ipv4.extTunnelId, session.ipv4.extTunnelId, 0});
    lsp.role = role;
    if (lsp.HasUpstream()) {
        lsp.upIf = kUpIf;
        lsp.upstream = kUpstream;
        // Keeps the label a VLAN id from 2101 to 4094: n = 1 gives 2101, n = 1994 gives 4094 and n
        // = 1995 starts again at 2101. LSPs that lie 1994 apart therefore share it.
        lsp.rvsOutLabel = kFirstRvsOutLabel + (n - 1) % (kVlanIds - kFirstRvsOutLabel) + 1;
    }
    if (lsp.HasDownstream()) {
        lsp.downIf = kDownIf;
        lsp.downstream = kDownstream;
        // The same wrap over a wider range: n = 1 gives 101, n = 3994 gives 4094 and n = 3995
        // gives 101 again.
        lsp.outLabel = kFirstOutLabel + (n - 1) % (kVlanIds - kFirstOutLabel) + 1;
    }
    return lsp;
}

void WriteIn(TlvWriter& out, SegDirection direction, uint32_t ifIndex, Ipv4Addr prevHop, uint32_t label) {
    out.AddTlv(
        TLV_TNQI_MPLS_IN_LSP_INFO,
        tnqi::InLspInfo{.direction = Raw(direction), .prevHop = prevHop, .inIfIndex = ifIndex, .inLabel = label});
}

void WriteOut(TlvWriter& out, SegDirection direction, uint32_t ifIndex, Ipv4Addr nextHop, uint32_t label) {
    out.AddTlv(
        TLV_TNQI_MPLS_OUT_LSP_INFO,
        tnqi::OutLspInfo{
            .direction = Raw(direction), .mtu = 1500, .outIfIndex = ifIndex, .nextHop = nextHop, .outLabel = label});
}

void WriteBandwidth(TlvWriter& out, uint32_t bandwidth) {
    auto tlv = out.Open(ENUM_TLV_TNQI_DSTE_BW);
    out.Add(tnqi::DsTeHead{});
    auto classTypes = out.Open(TLV_TNQI_BW_INFO);
    // Bit 0 announces class type 0 alone, so exactly one bandwidth value has to follow.
    out.Add<tnqi::ClassTypeHead>().bitmap = 1;
    out.Add<be32>(bandwidth);
}

// The segments of the directions that are asked: the reverse one for a reservation, the forward one for a
// connection, and both in a smoothing.
void WriteRequest(TlvWriter& out, const GmplsLsp& lsp, uint32_t number, bool reverse, bool forward) {
    auto tlv = out.Open(TLV_TNQI_RESERVE_LSP_XC);
    out.Add(tnqi::ReserveHead{.transNum = number, .role = lsp.role, .supportCrc = 0, .reserved = 0});
    WriteKey(out, lsp.key);
    out.AddTlv(TLV_TNQI_LABEL_REQUEST_INFO, tnqi::OneByte{lsp.switching, {}});
    if (lsp.suggestedLabel != 0) out.AddTlv<be32>(TLV_TNQI_SUGGEST_LABEL, lsp.suggestedLabel);
    if (reverse) {
        // Reverse traffic enters from downstream, so the in-segment lies on downIf and the
        // out-segment on upIf. For GmplsTransit(1) a reservation writes an in-segment on link 22
        // that asks for a label and an out-segment on link 21 with label 2101. An ingress has only
        // the first of them, an egress only the second.
        if (lsp.HasDownstream()) WriteIn(out, SegDirection::Reverse, lsp.downIf, lsp.downstream, lsp.rvsInLabel);
        if (lsp.HasUpstream()) WriteOut(out, SegDirection::Reverse, lsp.upIf, lsp.upstream, lsp.rvsOutLabel);
    }
    if (forward) {
        // The mirror image of the reverse direction: GmplsTransit(1) comes in over link 21 and
        // goes out over link 22 with label 101.
        if (lsp.HasUpstream()) WriteIn(out, SegDirection::Forward, lsp.upIf, lsp.upstream, lsp.inLabel);
        if (lsp.HasDownstream()) WriteOut(out, SegDirection::Forward, lsp.downIf, lsp.downstream, lsp.outLabel);
    }
    if (lsp.bandwidth != 0) WriteBandwidth(out, lsp.bandwidth);
}

}  // namespace

GmplsLsp GmplsTransit(uint32_t n) { return BuildGmpls(NodeRole::Transit, n); }
GmplsLsp GmplsIngress(uint32_t n) { return BuildGmpls(NodeRole::Ingress, n); }
GmplsLsp GmplsEgress(uint32_t n) { return BuildGmpls(NodeRole::Egress, n); }

GmplsLsp RsvpClient::CurrentGmpls(const GmplsLsp& lsp) const {
    const auto listed = gmplsLsps_.find(lsp.key);
    return listed == gmplsLsps_.end() ? lsp : listed->second;
}

void RsvpClient::SendGmpls(TNQI_MSG_TYPE_E type, const GmplsLsp& lsp) {
    const bool reserve = type == MSG_TNQI_RESERVE_LSP_XC;
    // A key that is not listed yet gets a default entry here. Its key still differs from the LSP's
    // when it is copied to `before`, and the comparisons below tell a new LSP by that.
    GmplsLsp& listed = gmplsLsps_[lsp.key];
    const GmplsLsp before = listed;
    listed = lsp;
    // What the other request was answered stays.
    (reserve ? listed.connectCode : listed.reserveCode) = reserve ? before.connectCode : before.reserveCode;
    (reserve ? listed.reserveCode : listed.connectCode) = AnswerCode::None;
    // A reservation carries no forward segment, and the caller's copy may date from before the
    // connection was answered. Without this the list would lose the label that was given, and a
    // later release or smoothing would name the forward in-segment without it.
    if (reserve && before.key == lsp.key && lsp.inLabel == TNQ_INVALID_LABEL) listed.inLabel = before.inLabel;
    if (!reserve && before.key == lsp.key && lsp.rvsInLabel == TNQ_INVALID_LABEL) listed.rvsInLabel = before.rvsInLabel;
    // Called once the entry is filled in, so that the callee finds the LSP in the list.
    if (!(before.key == lsp.key) && onGmplsListedOrLetGo) onGmplsListedOrLetGo(lsp.key);

    NoteGmplsRequest(lsp.key);
    const uint32_t number = NewTransaction();
    // Recorded before the request goes out, because OnGmplsAnswer() knows the LSP and the
    // direction of an answer only by this number.
    gmplsOpen_[number] = {lsp.key, reserve};
    // Written from the caller's copy and not from the list: a label that the list kept for the
    // other direction plays no part in this request.
    Batch(*this, type).Add([&](TlvWriter& out) { WriteRequest(out, lsp, number, reserve, !reserve); });
}

void RsvpClient::NoteGmplsRequest(const TNQ_LSP_KEY_S& key) {
    // The entry outlives the LSP's place in the list, since ReleaseGmpls() does not remove it. The
    // count thus runs on when an LSP with the same key is made again.
    Requests& requests = gmplsRequests_[key];
    ++requests.count;
    requests.lastPosted = bus.Posted();
    requests.lastAtMs = bus.clock.NowMs();
}

void RsvpClient::AskToReserveGmpls(const GmplsLsp& lsp) { SendGmpls(MSG_TNQI_RESERVE_LSP_XC, lsp); }
void RsvpClient::AskToConnectGmpls(const GmplsLsp& lsp) { SendGmpls(MSG_TNQI_CONNECT_LSP_XC, lsp); }

// Gives the newest answer that came while the router settled, without matching its number to this
// request. The caller should have no other request open, or it may get the answer to that one.
std::optional<LspAnswer> RsvpClient::ReserveGmpls(const GmplsLsp& lsp) {
    const size_t earlier = answers.size();
    AskToReserveGmpls(lsp);
    bus.Settle();
    if (answers.size() == earlier) return std::nullopt;
    return answers.back();
}

std::optional<LspAnswer> RsvpClient::ConnectGmpls(const GmplsLsp& lsp) {
    const size_t earlier = answers.size();
    AskToConnectGmpls(lsp);
    bus.Settle();
    if (answers.size() == earlier) return std::nullopt;
    return answers.back();
}

void RsvpClient::ReleaseGmpls(const GmplsLsp& given, uint8_t segments) {
    // The list knows the labels that were given, which the caller's copy may lack. This is a copy,
    // so its key can still be used after the entry is erased below.
    const GmplsLsp lsp = CurrentGmpls(given);
    NoteGmplsRequest(lsp.key);
    const auto names = [&](uint8_t flag) { return (segments & flag) != 0; };
    Batch(*this, MSG_TNQI_RELEASE_LSP_XC).Add([&](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNQI_RELEASE_LSP_XC);
        WriteKey(out, lsp.key);
        // The role limits what the flags name: for an ingress, kAllGmplsSegments writes just the
        // forward out-segment and the reverse in-segment.
        if (lsp.HasUpstream() && names(TNQ_REL_FLAG_IN_SEG)) {
            WriteIn(out, SegDirection::Forward, lsp.upIf, lsp.upstream, lsp.inLabel);
        }
        if (lsp.HasDownstream() && names(TNQ_REL_FLAG_OUT_SEG)) {
            WriteOut(out, SegDirection::Forward, lsp.downIf, lsp.downstream, lsp.outLabel);
        }
        if (lsp.HasDownstream() && names(TNQ_REL_FLAG_RVS_IN_SEG)) {
            WriteIn(out, SegDirection::Reverse, lsp.downIf, lsp.downstream, lsp.rvsInLabel);
        }
        if (lsp.HasUpstream() && names(TNQ_REL_FLAG_RVS_OUT_SEG)) {
            WriteOut(out, SegDirection::Reverse, lsp.upIf, lsp.upstream, lsp.rvsOutLabel);
        }
    });
    const auto listed = gmplsLsps_.find(lsp.key);
    // The release of an LSP that is not listed is still sent, but leaves the list and the open
    // requests as they are.
    if (listed == gmplsLsps_.end()) return;
    // A direction that has lost a segment is no longer re-sent.
    const bool forwardGoes = names(TNQ_REL_FLAG_IN_SEG) || names(TNQ_REL_FLAG_OUT_SEG);
    const bool reverseGoes = names(TNQ_REL_FLAG_RVS_IN_SEG) || names(TNQ_REL_FLAG_RVS_OUT_SEG);
    if (forwardGoes) listed->second.connectCode = AnswerCode::None;
    if (reverseGoes) listed->second.reserveCode = AnswerCode::None;
    // The component makes a direction asked for before the release and then takes what the release names: the
    // answer for a direction that goes tells of segments gone by now, while the other direction is still to come
    // and keeps the LSP, with its bandwidth, RSVP's.
    std::erase_if(gmplsOpen_, [&](const auto& open) {
        const auto& [key, reserve] = open.second;
        return key == lsp.key && (reserve ? reverseGoes : forwardGoes);
    });
    const bool awaited =
        std::ranges::any_of(gmplsOpen_, [&](const auto& open) { return open.second.first == lsp.key; });
    // A refused direction also has a code, so it keeps the LSP listed until it is released.
    // Example: the reservation succeeded and the connection is unanswered. Releasing both forward
    // segments drops the open connection, but the LSP stays for its reserve code; releasing the
    // reverse segments then removes it.
    if (listed->second.connectCode == AnswerCode::None && listed->second.reserveCode == AnswerCode::None && !awaited) {
        gmplsLsps_.erase(listed);
        if (onGmplsListedOrLetGo) onGmplsListedOrLetGo(lsp.key);
    }
}

void RsvpClient::ResendGmpls(Batch& batch) {
    for (const auto& [key, lsp] : gmplsLsps_) {
        const bool reverse = lsp.reserveCode == AnswerCode::Success;
        const bool forward = lsp.connectCode == AnswerCode::Success;
        // Directions that were refused, released or not answered yet are left out, and an LSP with
        // neither direction up is not named at all.
        if (!reverse && !forward) continue;
        batch.Add([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_BATCH_UPDATE_LSP);
            // Both directions share one request here, up to four segments for a transit. Number 0
            // goes with no entry in gmplsOpen_, so no answer is awaited.
            WriteRequest(out, lsp, 0, reverse, forward);
        });
    }
}

// The in-label of the answer is that of the direction that was asked.
bool RsvpClient::OnGmplsAnswer(const LspAnswer& answer) {
    // Taking the entry out lets each number be answered once. False means that no GMPLS request is
    // open under it, which is also so after a release has dropped the request.
    const auto open = gmplsOpen_.extract(answer.number);
    if (!open) return false;
    const auto& [key, reserve] = open.mapped();
    const auto listed = gmplsLsps_.find(key);
    // The number did belong to a GMPLS request, so the answer counts as handled although its LSP
    // has left the list.
    if (listed == gmplsLsps_.end()) return true;
    GmplsLsp& lsp = listed->second;
    (reserve ? lsp.reserveCode : lsp.connectCode) = answer.code;
    // A refusal leaves the listed label as it was.
    if (answer.inLabel && answer.code == AnswerCode::Success)
        (reserve ? lsp.rvsInLabel : lsp.inLabel) = *answer.inLabel;
    return true;
}

}  // namespace sim
