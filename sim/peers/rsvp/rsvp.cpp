#include "sim/peers/rsvp/rsvp.h"

#include "sim/peers/client_keys.h"

namespace sim {
namespace {

constexpr Ipv4Addr kFirstIngress = 0x02020202;
constexpr uint32_t kInIfIndex = 11;
constexpr uint32_t kOutIfIndex = 12;
constexpr Ipv4Addr kPrevHop = 0x0A000B01;
constexpr Ipv4Addr kNextHop = 0x0A000C02;
constexpr uint32_t kFirstOutLabel = 1000;
constexpr uint32_t kOutLabelsPerLspId = 100'003;
constexpr uint32_t kOutLabelRange = 1'000'000;

Lsp Build(NodeRole role, uint32_t n, uint16_t lspId) {
    // Tunnel ids run out at 65,535, so the far ends count on from there.
    const Ipv4Addr ingress = role == NodeRole::Ingress ? kLocalLsrId : kFirstIngress + (n >> 16);
    const Ipv4Addr egress = role == NodeRole::Egress ? kLocalLsrId : P2pTunnel(n).key.ipv4.egress;
    Lsp lsp;
    lsp.key = MakeLspKey(LspKeyType::P2p, static_cast<uint16_t>(n), lspId, {egress, ingress, ingress, 0});
    lsp.role = role;
    if (lsp.HasIn()) {
        lsp.inIfIndex = kInIfIndex;
        lsp.prevHop = kPrevHop;
    }
    if (lsp.HasOut()) {
        lsp.outIfIndex = kOutIfIndex;
        lsp.nextHop = kNextHop;
        lsp.outLabel = kFirstOutLabel + (n + (lspId - 1U) * kOutLabelsPerLspId) % kOutLabelRange;
    }
    return lsp;
}

void WriteIn(TlvWriter& out, const Lsp& lsp) {
    auto& info = out.AddTlv<tnqi::InLspInfo>(TLV_TNQI_MPLS_IN_LSP_INFO);
    info.flags = lsp.inactive ? TNQ_INSEG_FLAG_INACTIVE : 0;
    info.prevHop = lsp.prevHop;
    info.inIfIndex = lsp.inIfIndex;
    info.inLabel = lsp.inLabel;
}

tnqi::OutLspInfo& WriteOut(TlvWriter& out, const Lsp& lsp) {
    auto& info = out.AddTlv<tnqi::OutLspInfo>(TLV_TNQI_MPLS_OUT_LSP_INFO);
    info.mtu = lsp.mtu;
    info.outIfIndex = lsp.outIfIndex;
    info.nextHop = lsp.nextHop;
    info.outLabel = lsp.outLabel;
    info.flags = lsp.detourFlag;
    return info;
}

tnqi::TrafficParameters TrafficOf(const Lsp& lsp) { return {lsp.pir, lsp.cbs, lsp.pbs}; }

// What a reservation gives an LSP that it makes: the traffic parameters come with the out-segment's bandwidth.
RsvpClient::Policing PolicingGiven(const Lsp& lsp) {
    return lsp.HasOut() ? RsvpClient::Policing{lsp.pir, lsp.cbs, lsp.pbs} : RsvpClient::Policing{};
}

void WriteBandwidth(TlvWriter& out, const Lsp& lsp) {
    auto tlv = out.Open(ENUM_TLV_TNQI_DSTE_BW);
    out.Add(tnqi::DsTeHead{lsp.setupPriority, lsp.holdingPriority, lsp.fixedFilter, 0, lsp.excludeAny, lsp.includeAny,
                           lsp.includeAll, TrafficOf(lsp)});
    if (lsp.bandwidth == 0) return;
    auto classTypes = out.Open(TLV_TNQI_BW_INFO);
    out.Add<tnqi::ClassTypeHead>().bitmap = 1U << lsp.classType;
    out.Add<be32>(lsp.bandwidth);
}

void WriteReservation(TlvWriter& out, const Lsp& lsp, uint32_t number) {
    auto tlv = out.Open(TLV_TNQI_RESERVE_LSP_XC);
    out.Add(tnqi::ReserveHead{.transNum = number, .role = lsp.role, .supportCrc = 0, .reserved = 0});
    WriteKey(out, lsp.key);
    if (lsp.HasIn()) WriteIn(out, lsp);
    if (lsp.HasOut()) {
        WriteOut(out, lsp);
        WriteBandwidth(out, lsp);
    }
    if (lsp.attributeFlags != 0) out.AddTlv<be32>(TLV_TNQI_ATTRIUBTE_FLAG, lsp.attributeFlags);
    out.AddBytes(lsp.moreTlvs);
}

void WriteRelease(TlvWriter& out, const Lsp& lsp, RsvpClient::Part part) {
    using enum RsvpClient::Part;
    auto tlv = out.Open(TLV_TNQI_RELEASE_LSP_XC);
    WriteKey(out, lsp.key);
    if (lsp.HasIn() && (part == Whole || part == InSegment)) WriteIn(out, lsp);
    if (lsp.HasOut() && part != InSegment) {
        WriteOut(out, lsp).releaseFlags = part == Bandwidth ? tnqi::RELEASE_BANDWIDTH_ONLY : 0;
    }
}

void WriteCrcSupport(TlvWriter& out, const Lsp& lsp) {
    TlvReader tlvs(lsp.moreTlvs);
    while (const auto tlv = tlvs.Next()) {
        if (tlv->type != TLV_TNQI_LSP_CRC_SUPPORT) continue;
        auto support = out.Open(tlv->type);
        out.AddBytes(tlv->value);
    }
}

void WriteFrrInfo(TlvWriter& out, FrrAction action, const Bypass& bypass) {
    out.AddTlv(TLV_TNQI_FRR_INFO, tnqi::FrrInfo{Raw(action), {}, bypass.mergeLabel, tnqi::Session::Of(bypass.tunnel)});
}

}  // namespace

Lsp Ingress(uint32_t n, uint16_t lspId) { return Build(NodeRole::Ingress, n, lspId); }
Lsp Transit(uint32_t n, uint16_t lspId) { return Build(NodeRole::Transit, n, lspId); }
Lsp Egress(uint32_t n, uint16_t lspId) { return Build(NodeRole::Egress, n, lspId); }

Payload SupportsCrc() {
    return Compose([](TlvWriter& out) { out.AddTlv(TLV_TNQI_LSP_CRC_SUPPORT, be32{0x01000000}); });
}

bool ChecksCrc(const Lsp& lsp) {
    TlvReader tlvs(lsp.moreTlvs);
    while (const auto tlv = tlvs.Next()) {
        if (tlv->type == TLV_TNQI_LSP_CRC_SUPPORT && !tlv->value.empty() && tlv->value[0] == 1) return true;
    }
    return false;
}

std::vector<Lsp> Many(Lsp (*build)(uint32_t, uint16_t), uint32_t count, uint32_t first) {
    std::vector<Lsp> lsps;
    lsps.reserve(count);
    for (uint32_t i = 0; i < count; ++i) lsps.push_back(build(first + i, 1));
    return lsps;
}

// ---- Requests ----

AnswerCode RsvpClient::Reserve(const Lsp& lsp) {
    const size_t earlier = answers.size();
    AskToReserve(lsp);
    bus.Settle();
    for (const LspAnswer& answer : std::span(answers).subspan(earlier)) {
        if (answer.msgType == MSG_TNQI_RESERVE_LSP_XC && answer.key == lsp.key) return answer.code;
    }
    return AnswerCode::None;
}

Lsp RsvpClient::Connect(const Lsp& lsp) {
    AskToConnect(lsp);
    bus.Settle();
    return Current(lsp);
}

void RsvpClient::AskToReserve(std::span<const Lsp> lsps) {
    Batch batch(*this, MSG_TNQI_RESERVE_LSP_XC);
    for (const Lsp& lsp : lsps) {
        batch.Add([&, number = NewTransaction()](TlvWriter& out) { Reserve(out, lsp, number); });
    }
}

void RsvpClient::AskToConnect(std::span<const Lsp> lsps) {
    Batch batch(*this, MSG_TNQI_CONNECT_LSP_XC);
    for (const Lsp& lsp : lsps) {
        const bool askedBefore = lsps_.contains(lsp);
        NoteListing(lsp.key);
        Lsp& listed = lsps_[lsp];
        const std::optional<Bypass> bypass = listed.bypass;
        listed = lsp;
        NoteCode(lsp, listed, AnswerCode::None);
        listed.bypass = bypass;
        listed.gaveBandwidthBack = false;
        listed.softlyPreempted = false;

        const uint32_t number = NewTransaction();
        Close(lsp);
        open_.emplace_hint(open_.end(), number, OpenConnect{lsp, Now()});
        openNumbers_[lsp] = number;
        batch.Add([&](TlvWriter& out) { Reserve(out, lsp, number, askedBefore); });
    }
}

void RsvpClient::Release(std::span<const Lsp> lsps, Part part) {
    Batch batch(*this, MSG_TNQI_RELEASE_LSP_XC);
    for (const Lsp& given : lsps) {
        Lsp lsp = Current(given);
        batch.Add([&](TlvWriter& out) { WriteRelease(out, lsp, part); });
        // What stays of the LSP has lost a segment, or its bandwidth.
        crcStopped_.insert(lsp.key);
        if (part != Part::Bandwidth) released_.insert(lsp.key);
        if (!lsps_.contains(lsp)) continue;

        if (part == Part::Bandwidth) {
            lsps_.at(lsp).gaveBandwidthBack = true;
        } else if (part == Part::OutSegment && lsp.HasIn()) {
            lsps_.at(lsp).role = NodeRole::Egress;
        } else {
            if (lsp.HasIn()) LoseInSegment(lsp);
            if (part != Part::InSegment) Forget(lsp);
        }
    }
}

// The in-segment goes for every out-segment of the LSP. What is left of a transit cross-connect is listed
// as its out-side alone.
void RsvpClient::LoseInSegment(const Lsp& released) {
    // The cross-connects of one key lie together, from the one whose sides are all zero.
    Lsp first = released;
    first.inIfIndex = first.prevHop = first.outIfIndex = first.nextHop = 0;
    std::vector<XcId> gone;
    for (auto at = lsps_.lower_bound(first); at != lsps_.end() && at->second.key == released.key; ++at) {
        auto& [id, lsp] = *at;
        if (lsp.inIfIndex != released.inIfIndex || lsp.prevHop != released.prevHop) continue;
        if (lsp.HasOut()) {
            lsp.role = NodeRole::Ingress;
        } else {
            gone.push_back(id);
        }
    }
    for (const XcId& id : gone) Forget(lsps_.at(id));
}

void RsvpClient::Update(const Lsp& lsp) {
    Lsp updated = lsp;
    uint8_t formerDetourFlag = lsp.detourFlag;
    if (auto listed = lsps_.find(lsp); listed != lsps_.end()) {
        formerDetourFlag = listed->second.detourFlag;
        updated.inLabel = listed->second.inLabel;
        updated.code = listed->second.code;
        updated.bypass = listed->second.bypass;
        updated.gaveBandwidthBack = listed->second.gaveBandwidthBack;
        updated.softlyPreempted = listed->second.softlyPreempted;
        listed->second = updated;
    }
    // A detour that comes into use takes the bandwidth of the LSP's main paths that are up there. One that is
    // still coming up, or comes up later, keeps it. Of a main path whose answer is still to come, the client
    // cannot tell which it was: it gives the bandwidth back itself once the answer says that the path is up.
    // The traffic parameters are the LSP's too: an update of one of its paths gives them to all.
    if (lsp.HasOut()) policing_.insert_or_assign(lsp.key, Policing{lsp.pir, lsp.cbs, lsp.pbs});
    const auto inUse = [](uint8_t detourFlag) { return (detourFlag & TNQ_DETOUR_FLAG_IN_USE) != 0; };
    const bool comesIntoUse = lsp.HasOut() && inUse(lsp.detourFlag) && !inUse(formerDetourFlag);
    for (auto& [id, other] : lsps_) {
        if (other.key == lsp.key && lsp.HasOut())
            std::tie(other.pir, other.cbs, other.pbs) = std::tie(lsp.pir, lsp.cbs, lsp.pbs);
        const bool isMainPath = other.key == lsp.key && other.HasOut() && other.detourFlag == 0;
        if (!isMainPath || !comesIntoUse) continue;
        if (other.code == AnswerCode::Success) {
            other.gaveBandwidthBack = true;
        } else if (const auto number = openNumbers_.find(id); number != openNumbers_.end()) {
            yieldingNumbers_.insert(number->second);
        }
    }
    SendUpdate(updated, false);
}

// The bandwidth of a P2P LSP is the LSP's, so all its out-segments give it up, even one that is still coming
// up: that one is asked for again without it.
void RsvpClient::GiveUpBandwidth(const Lsp& lsp) {
    Lsp updated = Current(lsp);
    updated.bandwidth = 0;
    updated.gaveBandwidthBack = true;
    updated.softlyPreempted = true;
    if (lsps_.contains(lsp)) Remember(updated);
    for (auto& [id, other] : lsps_) {
        if (!(other.key == lsp.key) || !other.HasOut()) continue;
        other.bandwidth = 0;
        other.gaveBandwidthBack = true;
        other.softlyPreempted = true;
    }
    SendUpdate(updated, true);
}

// The component takes an LSP's CRC support and role from the reservation that makes the LSP, and its support again
// from a smoothing that finds the LSP up; a reservation of another cross-connect of the LSP, even one not answered
// yet, keeps the role that the first gave and adds a segment that is not yet up, which may take the LSP down, and
// an LSP that goes down stops checking CRC errors. A cross-connect asked for again while it is listed, as one whose
// answer is overdue, may find the LSP made, by another cross-connect that has gone since, or make it anew if the
// LSP went while the answer was still to come: the role is then known only where both ways give it. So may one
// that is listed alone once the last of the LSP's segments is released, while the component keeps the LSP until
// the standby confirms that release. So may the first cross-connect asked for of an LSP that the component lost in
// a soft reset while the list still holds others of it.
void RsvpClient::Reserve(TlvWriter& out, const Lsp& lsp, uint32_t number, bool askedBefore) {
    // The cross-connects of one key lie together, from the one whose sides are all zero.
    Lsp first;
    first.key = lsp.key;
    bool alone = true;
    for (auto at = lsps_.lower_bound(first); alone && at != lsps_.end() && at->second.key == lsp.key; ++at) {
        alone = at->first.sides == XcId(lsp).sides;
    }
    const Policing policing = PolicingGiven(lsp);
    if (alone && !askedBefore && !released_.contains(lsp.key)) {
        crcStopped_.erase(lsp.key);
        madeAs_.insert_or_assign(lsp.key, lsp.role);
        policing_.insert_or_assign(lsp.key, policing);
    } else {
        crcStopped_.insert(lsp.key);
        // The first cross-connect of a lost LSP that the component hears of makes it anew; the rest join it.
        const bool mayMakeIt = lost_.erase(lsp.key) != 0 || alone;
        if (mayMakeIt) KeepRoleIfAlike(lsp.key, {&lsp.role, 1});
        if (mayMakeIt) KeepPolicingIfAlike(lsp.key, {&policing, 1});
    }
    WriteReservation(out, lsp, number);
}

// An update says again whether the LSP checks CRC errors, as its reservation said: the component takes an update
// that does not say so as their end.
void RsvpClient::SendUpdate(const Lsp& lsp, bool withBandwidth) {
    if (!ChecksCrc(lsp)) crcStopped_.insert(lsp.key);
    Batch(*this, MSG_TNQI_UPDATE).Add([&](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNQI_UPDATE_LSP_XC);
        WriteKey(out, lsp.key);
        if (lsp.HasIn()) WriteIn(out, lsp);
        if (lsp.HasOut()) WriteOut(out, lsp);
        if (withBandwidth) WriteBandwidth(out, lsp);
        out.AddTlv(TLV_TNQI_BANDWIDTH_EXT, TrafficOf(lsp));
        out.AddTlv<be32>(TLV_TNQI_ATTRIUBTE_FLAG, lsp.attributeFlags);
        WriteCrcSupport(out, lsp);
    });
}

// ---- Fast reroute ----

void RsvpClient::SendFrr(const Lsp& lsp, FrrAction action, const Bypass& bypass) {
    Batch(*this, MSG_TNQI_FRR_LSP_XC).Add([&](TlvWriter& out) {
        auto tlv = out.Open(TLV_TNQI_FRR_LSP_XC);
        WriteKey(out, lsp.key);
        WriteOut(out, Current(lsp));
        WriteFrrInfo(out, action, bypass);
    });
}

void RsvpClient::SetBypass(const Lsp& lsp, std::optional<Bypass> bypass) {
    if (auto listed = lsps_.find(lsp); listed != lsps_.end()) listed->second.bypass = bypass;
}

void RsvpClient::Bind(const Lsp& lsp, const Tunnel& bypass, uint32_t mergeLabel) {
    SendFrr(lsp, FrrAction::Bind, {bypass.key, mergeLabel});
    SetBypass(lsp, Bypass{bypass.key, mergeLabel});
}

void RsvpClient::Switch(const Lsp& lsp) {
    std::optional<Bypass> bypass = Current(lsp).bypass;
    SendFrr(lsp, FrrAction::Switch, bypass.value_or(Bypass{}));
    if (!bypass || !lsps_.contains(lsp)) return;
    lsps_.at(lsp).bypass->inUse = true;
    lsps_.at(lsp).gaveBandwidthBack = true;
}

void RsvpClient::Unbind(const Lsp& lsp) {
    SendFrr(lsp, FrrAction::Unbind, Current(lsp).bypass.value_or(Bypass{}));
    SetBypass(lsp, std::nullopt);
}

// ---- The list ----

Lsp RsvpClient::Current(const Lsp& lsp) const {
    const auto listed = lsps_.find(lsp);
    return listed == lsps_.end() ? lsp : listed->second;
}

void RsvpClient::Forget(const Lsp& lsp) {
    const XcId id = lsp;  // the cross-connect may be the listed one
    Close(id);
    lsps_.erase(id);
    refused_.erase(id);
    if (!ListsAnyOf(id.key)) lost_.erase(id.key);
    if (onLetGo) onLetGo(id.key);
}

void RsvpClient::Remember(const Lsp& lsp) {
    NoteListing(lsp.key);
    Lsp& listed = lsps_.insert_or_assign(lsp, lsp).first->second;
    NoteCode(lsp, listed, lsp.code);
}

void RsvpClient::NoteLspsLost() {
    for (const auto& [id, lsp] : lsps_) lost_.insert(lsp.key);
}

bool RsvpClient::ListsAnyOf(const TNQ_LSP_KEY_S& key) const {
    // The cross-connects of one key lie together, from the one whose sides are all zero.
    Lsp first;
    first.key = key;
    const auto at = lsps_.lower_bound(first);
    return at != lsps_.end() && at->second.key == key;
}

void RsvpClient::NoteListing(const TNQ_LSP_KEY_S& key) {
    if (!ListsAnyOf(key) && onListedAnew) onListedAnew(key);
}

void RsvpClient::NoteCode(const XcId& id, Lsp& listed, AnswerCode code) {
    listed.code = code;
    if (code != AnswerCode::None && code != AnswerCode::Success) {
        refused_.insert(id);
    } else {
        refused_.erase(id);
    }
}

std::vector<RsvpClient::XcId> RsvpClient::Opening() const {
    std::vector<XcId> ids;
    for (const auto& [id, number] : openNumbers_) ids.push_back(id);
    return ids;
}

// An answer that still comes is then only logged.
void RsvpClient::Close(const XcId& id) {
    if (auto number = openNumbers_.extract(id)) open_.erase(number.mapped());
}

void RsvpClient::Resend(Batch& batch) {
    ResendGmpls(batch);
    for (const auto& [id, lsp] : lsps_) {
        if (lsp.code != AnswerCode::Success) continue;
        batch.Add([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_BATCH_UPDATE_LSP);
            crcStopped_.erase(lsp.key);
            if (lsp.HasOut()) policing_.insert_or_assign(lsp.key, PolicingGiven(lsp));
            if (lsp.key.type == LspKeyType::P2mp) {
                Lsp branch = lsp;
                branch.moreTlvs = WithoutGoneSubLsp(lsp);
                WriteReservation(out, branch, 0);
                HoldLeafOfSmoothedBranch(branch);
            } else {
                WriteReservation(out, lsp, 0);
            }
            if (lsp.bypass) WriteFrrInfo(out, lsp.bypass->inUse ? FrrAction::Switch : FrrAction::Bind, *lsp.bypass);
        });
    }
    ResendLeaves(batch);
    ForgetMakersOfUnconfirmed();
    released_.clear();
}

// A smoothing that confirms no cross-connect of an LSP may take the LSP away, as after a switchover or a soft reset,
// and one of its cross-connects still to be answered, as one that waited behind the smoothing, then makes it anew
// with its own role. The role is known only where both ways give it.
void RsvpClient::ForgetMakersOfUnconfirmed() {
    for (auto at = lsps_.begin(); at != lsps_.end();) {
        const TNQ_LSP_KEY_S key = at->second.key;
        bool confirmed = false;
        std::vector<NodeRole> openRoles;
        std::vector<Policing> openPolicing;
        for (; at != lsps_.end() && at->second.key == key; ++at) {
            confirmed |= at->second.code == AnswerCode::Success;
            if (!openNumbers_.contains(at->first)) continue;
            openRoles.push_back(at->second.role);
            openPolicing.push_back(PolicingGiven(at->second));
        }
        if (confirmed || openRoles.empty()) continue;
        KeepRoleIfAlike(key, openRoles);
        KeepPolicingIfAlike(key, openPolicing);
    }
}

void RsvpClient::KeepPolicingIfAlike(const TNQ_LSP_KEY_S& key, std::span<const Policing> makers) {
    const auto held = policing_.find(key);
    if (held == policing_.end()) return;
    if (std::ranges::any_of(makers, [&](const Policing& given) { return given != held->second; }))
        policing_.erase(held);
}

void RsvpClient::KeepRoleIfAlike(const TNQ_LSP_KEY_S& key, std::span<const NodeRole> makers) {
    const auto made = madeAs_.find(key);
    if (made == madeAs_.end()) return;
    if (std::ranges::any_of(makers, [&](NodeRole role) { return role != made->second; })) madeAs_.erase(made);
}

void RsvpClient::ResendLeaves(Batch& batch) {
    for (const auto& [key, leaves] : leaves_) {
        Lsp first;
        first.key = key;
        const auto branch = lsps_.lower_bound(first);
        if (branch == lsps_.end() || !(branch->second.key == key) || branch->second.code != AnswerCode::Success) {
            continue;
        }
        Lsp lsp = branch->second;
        for (const tnqi::Leaf& leaf : leaves) {
            lsp.moreTlvs = Compose([&](TlvWriter& out) {
                out.AddTlv(TLV_TNQI_P2MP_SUB_LSPKEY,
                           tnqi::SubLspKey{leaf.role, 0, 0, lsp.key.ipv4.sender, leaf.address});
            });
            batch.Add([&](TlvWriter& out) {
                auto tlv = out.Open(TLV_TNQI_BATCH_UPDATE_LSP);
                Reserve(out, lsp, 0);
                // The record names the branch's out-segment, and so its protection, as the branch's own does.
                if (lsp.bypass) WriteFrrInfo(out, lsp.bypass->inUse ? FrrAction::Switch : FrrAction::Bind, *lsp.bypass);
            });
        }
    }
}

void RsvpClient::Retry() {
    Batch batch(*this, MSG_TNQI_CONNECT_LSP_XC);
    for (auto& [number, connect] : open_) {
        if (!IsOverdue(connect.asked)) continue;
        connect.asked = Now();
        batch.Add([&](TlvWriter& out) { Reserve(out, lsps_.at(connect.id), number, true); });
    }
}

// ---- What comes back ----

bool RsvpClient::Understand(const TNQI_MSG_HEADER_S& header, const Tlv& tlv) {
    switch (tlv.type) {
        case TLV_TNQI_RESERVE_LSP_XC_RSP: OnAnswer(header.ucMsgType, tlv); return true;
        case TLV_TNQI_PREEMPT_LSP_XC:
        case TLV_TNQI_PREEMPT_P2MP_LSP_XC: OnPreemption(tlv); return true;
        case TLV_TNQI_NOTIFY_LSP_ERROR:
            ReadKey(tlv.SubTlvs().Next().value_or(Tlv{}), errors.emplace_back());
            return true;
        default: return false;
    }
}

void RsvpClient::OnAnswer(uint8_t msgType, const Tlv& tlv) {
    const auto head = tlv.As<tnqi::ReserveAnswerHead>();
    LspAnswer answer{msgType, head.transNum, static_cast<AnswerCode>(Raw(head.code)), head.rsvpInstance, {}, {}, {}};
    TlvReader subTlvs = tlv.SubTlvs(sizeof(head));
    while (auto sub = subTlvs.Next()) {
        ReadKey(*sub, answer.key);
        if (sub->type == TLV_TNQI_MPLS_IN_LSP_INFO) answer.inLabel = sub->As<tnqi::InLspInfo>().inLabel;
        if (sub->type == TLV_TNQI_SUGGEST_LABEL) answer.suggestedLabel = sub->As<be32>();
    }
    answers.push_back(answer);
    if (OnGmplsAnswer(answer)) return;

    const auto connect = open_.find(answer.number);
    if (connect == open_.end()) return;
    Lsp& lsp = lsps_.at(connect->second.id);
    NoteCode(connect->second.id, lsp, answer.code);
    if (answer.code == AnswerCode::Success) comeUp_.push_back(connect->second.id);
    // Even a refusal may have left a label, which the release has to name.
    if (answer.inLabel) lsp.inLabel = *answer.inLabel;
    const bool yields = yieldingNumbers_.erase(answer.number) != 0 && answer.code == AnswerCode::Success;
    if (answer.code != AnswerCode::Failed || !retryAfter) Close(lsp);
    if (yields) Release(Lsp(lsp), Part::Bandwidth);
}

void RsvpClient::OnPreemption(const Tlv& tlv) {
    if (tlv.type == TLV_TNQI_PREEMPT_LSP_XC) {
        TlvReader keys = tlv.SubTlvs(sizeof(tnqi::PreemptHead));
        // GMPLS LSPs are preempted with keys of the same form.
        while (auto key = keys.Take<tnqi::P2pLspKey>()) {
            TNQ_LSP_KEY_S gmpls = key->Key(LspKeyType::Gmpls);
            const bool isGmpls = gmplsLsps_.contains(gmpls);
            if (isGmpls) {
                const Requests& requests = gmplsRequests_[gmpls];
                const GmplsLsp& lsp = gmplsLsps_.at(gmpls);
                gmplsPreemptionsHeard.push_back({gmpls, bus.Posted(), bus.clock.NowMs(), requests.count,
                                                 requests.lastPosted, requests.lastAtMs, lsp.upIf, lsp.downIf,
                                                 AwaitsMisorderAnswer()});
            }
            preemptions.push_back({isGmpls ? gmpls : key->Key(LspKeyType::P2p), 0});
            crcStopped_.insert(preemptions.back().key);
        }
    } else {
        const auto head = tlv.As<tnqi::PreemptP2mpHead>();
        TlvReader keys = tlv.SubTlvs(sizeof(head));
        while (auto key = keys.Take<tnqi::P2mpLspKey>()) preemptions.push_back({key->Key(), head.outIfIndex});
    }
}

}  // namespace sim
