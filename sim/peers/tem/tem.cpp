/*
 * Plays the tunnel manager towards the router: it encodes tunnels, egress OAM, protection groups
 * and memberships as TLVs, and keeps lists of what it sent. An add goes from AskToAdd through
 * SendAdd, which leaves an entry in open_ until OnAddAnswer finds the matching number and copies
 * the result and the FtId into tunnels_. Updates and smoothings share the Write functions, and
 * keep the FtId and the sent LSP ids from tunnels_, not from the caller's copy. Resend and Retry
 * work from the lists alone, so a method that sends has to change its list as well.
 */
#include "sim/peers/tem/tem.h"

#include "sim/peers/client_keys.h"

namespace sim {
namespace {

constexpr Ipv4Addr kFirstEgress = 0x03030303;
constexpr uint32_t kTunnelIfIndexBase = 0x10000000;
// Covers the parts of an add whose size is bounded. SendAdd adds the room for the lists and for
// moreTlvs, which can be of any length.
constexpr size_t kLongestAdd = 512;
constexpr uint32_t kFirstBindIf = 40;

tnqi::OamRequest OamRequestOf(const OamSettings& oam) {
    return {oam.type, oam.reqMode, oam.aisEnable, oam.serviceType, oam.backwardStId};
}

// An optional that is set is sent even if its value is 0: a bfdForTunnel of 0 still goes out,
// while an unset one leaves its TLV out.
void WriteLiveness(TlvWriter& out, const Tunnel& tunnel) {
    if (const auto& bfd = tunnel.lspBfd) {
        out.AddTlv(
            TLV_TNQI_BFD_INFO,
            tnqi::BfdInfo{bfd->minTx, bfd->minRx, bfd->detectMult, bfd->detectMode, bfd->oneArm, bfd->sem, 0, {}, 0});
    }
    if (const auto& bfd = tunnel.tunnelBfd) {
        out.AddTlv(
            TLV_TNQI_TUNNEL_BFD_INFO,
            tnqi::TunnelBfdInfo{bfd->minTx, bfd->minRx, bfd->detectMult, bfd->detectMode, bfd->oneArm, bfd->sem, {}});
    }
    if (tunnel.bfdForTunnel) out.AddTlv(TLV_TNQI_TUNNEL_BFD_REQ_INFO, tnqi::OneByte{*tunnel.bfdForTunnel, {}});
    if (tunnel.oam) out.AddTlv(TLV_TNQI_OAM_INFO, OamRequestOf(*tunnel.oam));
}

// The reverse LSPs follow the head as bare entries, not as TLVs.
void WriteReverse(TlvWriter& out, const Tunnel::Reverse& reverse) {
    auto tlv = out.Open(TLV_TNQI_REVERSE_LSP_INFO);
    const TNQ_TUNNEL_KEY_S& key = reverse.key;
    // The count has to match the entries written below, since these carry no type or length by
    // which a reader could find their end.
    out.Add(tnqi::ReverseLspHead{key.ipv4.egress, 0, key.tunnelId, key.ipv4.extTunnelId,
                                 static_cast<uint16_t>(reverse.lsps.size()), 0});
    for (const auto& [lspId, role] : reverse.lsps) out.Add(tnqi::ReverseLsp{lspId, role, 0});
}

// The protection state uses the same two codes. Slots are filled only while it is up.
uint8_t StatusOf(const Tunnel& tunnel) { return Raw(tunnel.up ? TunnelState::Up : TunnelState::Down); }

// The part that an add and an update have in common. A field put here reaches both messages, and
// through WriteUpdate the smoothing too.
void WriteKeyAndAttributes(TlvWriter& out, const Tunnel& tunnel) {
    WriteKey(out, tunnel.key);
    out.AddTlv<be32>(TLV_TNQI_ATTRIUBTE_FLAG, tunnel.attributeFlags);
    out.AddTlv(TLV_TNQI_TNL_METRIC_INFO, tnqi::MetricInfo{tunnel.absoluteMetric, tunnel.inheritsIgpMetric, {}});
    WriteLiveness(out, tunnel);
    // These bytes are copied as they stand, so they must already be whole, encoded TLVs, such as
    // the binding that GmplsTunnel composes.
    out.AddBytes(tunnel.moreTlvs);
    if (tunnel.reverse) WriteReverse(out, *tunnel.reverse);
    if (const auto& ext = tunnel.srTeExt) {
        out.AddTlv(TLV_TNQI_SRTE_EXT_INFO, tnqi::SrTeExtInfo{ext->remoteLabel, ext->ct0Bandwidth, ext->pir});
    }
}

// Names no LSP and no MTU, even for a tunnel that is up. That is why Retry lets an update follow
// the add of such a tunnel.
void WriteAdd(TlvWriter& out, const Tunnel& tunnel) {
    auto tlv = out.Open(ENUM_TLV_TNQI_P2P_ADD_LSP_TUNNEL);
    auto& head = out.Add<tnqi::AddTunnelHead>();
    head.tunnelType = tunnel.type;
    head.status = StatusOf(tunnel);
    head.tunnelFlag = tunnel.flags;
    head.stId = tunnel.stId;
    head.wtrTime = tunnel.wtrTime;
    head.ifIndex = tunnel.ifIndex;
    head.outLayerFlag = tunnel.outLayer;
    WriteKeyAndAttributes(out, tunnel);
    // An add gives the weight in a TLV of its own, whereas an update has a field for it in the
    // head.
    out.AddTlv<tnqi::OneByte>(TLV_TNQI_TNNL_WEIGHT_INFO).value = tunnel.weight;
}

void WriteUpdate(TlvWriter& out, const Tunnel& tunnel) {
    auto tlv = out.Open(ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL);
    auto& head = out.Add<tnqi::UpdateTunnelHead>();
    head.tunnelType = tunnel.type;
    head.status = StatusOf(tunnel);
    head.role = NodeRole::Ingress;
    head.protectType = tunnel.protectType;
    head.tunnelFlag = tunnel.flags;
    head.weight = tunnel.weight;
    head.mtu = tunnel.mtu;
    head.wtrTime = tunnel.wtrTime;
    head.outLayerFlag = tunnel.outLayer;
    head.stId = tunnel.stId;
    WriteKeyAndAttributes(out, tunnel);

    auto& ext = out.AddTlv<tnqi::TunnelExtInfo>(TLV_TNQI_TNL_EXT_INFO);
    ext.protectionState = StatusOf(tunnel);
    ext.signalling = Raw(tnqi::Signalling::Rsvp);
    // Set only while the tunnel is up and works on the primary slot. Under a static LSP, Working()
    // is the primary slot whatever `working` says, so the flag then simply follows `up`.
    ext.primaryLspFlag = tunnel.up && tunnel.Working() == TNQ_SLOT_PRIMARY;
    ext.ifIndex = tunnel.ifIndex;

    for (size_t slot = 0; slot < TNQ_SLOT_COUNT; ++slot) {
        const bool namesStaticLsp = slot == TNQ_SLOT_PRIMARY && tunnel.staticLspNameId != 0;
        // The test looks at the ids and not at `up`, so a tunnel that is down must have its ids
        // cleared, as Down() does. With ids {5, 6} and no static LSP both slots are sent; with
        // staticLspNameId 7 the primary alone is sent, with LSP id 0 and the name id 7.
        if ((tunnel.lspIds[slot] == 0 && !namesStaticLsp) || !tunnel.Sends(slot)) continue;
        auto info = out.Open(ENUM_TLV_TNQI_HSB_LSP_INFO);
        auto& lsp = out.Add<tnqi::HsbLspHead>();
        lsp.bfdMode = tunnel.bfdModes[slot];
        lsp.workingFlag = slot == tunnel.Working();
        lsp.role = TNQ_SLOT_ROLES[slot];
        lsp.lspId = namesStaticLsp ? 0 : tunnel.lspIds[slot];
        // A GMPLS tunnel names its LSP by key.
        if (const TNQ_TUNNEL_KEY_S& key = tunnel.key; key.type == TunnelKeyType::Gmpls) {
            WriteKey(out, MakeLspKey(LspKeyType::Gmpls, key.tunnelId, tunnel.lspIds[slot],
                                     {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0}));
        }
        if (namesStaticLsp) out.AddTlv<be32>(TLV_TNQI_P2P_IPV4_SLSP_KEY, tunnel.staticLspNameId);
        if (tunnel.bfdWtr[slot] != 0) out.AddTlv(TLV_TNQI_BFD_WTR, tnqi::OneByte{tunnel.bfdWtr[slot], {}});
        // The head counts the ids in one byte, so a slot's list may hold at most 255 of them. An
        // empty list gets no TLV.
        if (const std::vector<uint32_t>& srlgs = tunnel.srlgs[slot]; !srlgs.empty()) {
            auto srlg = out.Open(TLV_TNQI_LSP_SRLG);
            out.Add(tnqi::LspSrlgHead{static_cast<uint8_t>(srlgs.size()), {}});
            for (uint32_t id : srlgs) out.Add<be32>(id);
        }
    }
}

// What the slots hold after the update of `tunnel`, from what they held before: a slot that the update does not send
// keeps its LSP, and one sent with no LSP id is emptied.
std::array<uint16_t, TNQ_SLOT_COUNT> SentLspIds(const Tunnel& tunnel, std::array<uint16_t, TNQ_SLOT_COUNT> held) {
    for (size_t slot = 0; slot < TNQ_SLOT_COUNT; ++slot) {
        if (!tunnel.Sends(slot)) continue;
        // From held ids {5, 6}, an update with ids {9, 0} and no static LSP gives {9, 0}. One led
        // by a static LSP gives {0, 6}: the primary goes out without an id, and the secondary is
        // not sent and so stays.
        held[slot] = slot == TNQ_SLOT_PRIMARY && tunnel.staticLspNameId != 0 ? 0 : tunnel.lspIds[slot];
    }
    return held;
}

void WriteGroup(TlvWriter& out, const TunnelGroupRecord& group) {
    out.AddTlv(TLV_TNQI_UPDATE_TUNNELGROUP_INFO,
               tnqi::TunnelGroup{
                   group.index, group.apsInstance, group.workingFtId, group.protectionFtId, group.switchResult, {}});
}

void WriteMember(TlvWriter& out, const Membership& member) {
    auto tlv = out.Open(TLV_TNQI_UPDATE_ASSOCIATETUNNELGROUP_INFO);
    out.Add(tnqi::AssociatedMember{member.originalFtId, member.splitFtId});
    // Without hasMode only the pair is sent; backupType and wtrMs then stay in the list and have
    // no effect on the message.
    if (member.hasMode) {
        out.AddTlv(TLV_TNQI_ASSOCIATETUNNELGROUP_EXT_INFO,
                   tnqi::AssociatedGroupExt{member.backupType, {}, member.wtrMs});
    }
}

}  // namespace

// Changes a copy, so the result has to be passed to Update to take effect. `working` is left as it
// was, so a tunnel that works on another slot still does so.
Tunnel Tunnel::Up(uint16_t primaryLspId, uint16_t secondaryLspId) const {
    Tunnel tunnel = *this;
    tunnel.up = true;
    tunnel.lspIds = {primaryLspId, secondaryLspId};
    return tunnel;
}

Tunnel Tunnel::Down() const {
    Tunnel tunnel = *this;
    tunnel.up = false;
    // WriteUpdate would go on sending LSPs for a tunnel that is down if their ids stayed here.
    tunnel.lspIds = {};
    return tunnel;
}

std::set<uint32_t> TemClient::OuterLayerInterfaces() const {
    std::set<uint32_t> interfaces;
    for (const auto& [key, tunnel] : tunnels_) {
        // An add that is unanswered or was refused has a code other than Success, so its interface
        // is left out.
        if (tunnel.outLayer && tunnel.code == AnswerCode::Success) interfaces.insert(tunnel.ifIndex);
    }
    return interfaces;
}

Tunnel P2pTunnel(uint32_t n) {
    Tunnel tunnel;
    // The tunnel id has 16 bits, so the upper half of n moves the egress instead and keeps the
    // keys distinct. n = 1 gives egress 0x03030303 and tunnel id 1; n = 0x10001 gives egress
    // 0x03030304 and again tunnel id 1.
    tunnel.key = MakeTunnelKey(TunnelKeyType::P2p, kFirstEgress + (n >> 16), static_cast<uint16_t>(n), kLocalLsrId);
    tunnel.stId = n;
    tunnel.ifIndex = kTunnelIfIndexBase + n;
    return tunnel;
}

void TemClient::NoteGmplsLspChanged(const TNQ_LSP_KEY_S& key) {
    // Building a tunnel just for its key works because the interface and the physical type go into
    // moreTlvs and not into the key. So the defaults find a tunnel that was bound otherwise, too.
    const auto listed = tunnels_.find(GmplsTunnel(key.tunnelId).key);
    if (listed != tunnels_.end()) listed->second.gmplsLspChanged = true;
}

Tunnel GmplsTunnel(uint32_t n, uint32_t bindIf, uint8_t phyType) {
    Tunnel tunnel = P2pTunnel(n);
    tunnel.key.type = TunnelKeyType::Gmpls;
    tunnel.type = TNQ_TNNL_TYPE_GMPLS;
    // 0 stands for the default, so interface 0 itself cannot be asked for. Tunnel 3 gets 40 + 3 -
    // 1 = 42.
    if (bindIf == 0) bindIf = kFirstBindIf + n - 1;
    // Kept as encoded bytes, so that WriteKeyAndAttributes puts the binding into both the add and
    // the updates without knowing of GMPLS.
    tunnel.moreTlvs = Compose([&](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_GMPLS_BINDING_INFO, tnqi::GmplsBindingInfo{bindIf, phyType, {}});
    });
    return tunnel;
}

bool Tunnel::MayHaveAskedForBfdStateAt(uint64_t at) const {
    // The end is exclusive: a span {10, 20} covers 10 and 19 but not 20. An open span ends at the
    // largest value and so covers whatever comes after its start.
    return std::ranges::any_of(askedForBfdState, [&](const Span& span) { return span.from <= at && at < span.to; });
}

void TemClient::NoteAsked(Tunnel& listed) const {
    if (!listed.AsksForBfdState()) return;
    // At most one span is open, and it is the last. A tunnel that stops asking and asks again
    // before the next rest goes on in the same span, as nothing has closed it yet.
    if (!listed.askedForBfdState.empty() && listed.askedForBfdState.back().to == Tunnel::kOpen) return;
    // Starts at the last rest and not at the present count, to take in reports that were already
    // on their way.
    listed.askedForBfdState.push_back({atRest_, Tunnel::kOpen});
}

void TemClient::NoteAtRest() {
    // Set before the loop, since the spans closed below end at this count and those opened later
    // start from it. A span opened after a rest at 100, whose tunnel stopped asking before the
    // rest at 140, becomes {100, 140}.
    atRest_ = bus.Posted();
    for (auto& [key, tunnel] : tunnels_) {
        if (tunnel.askedForBfdState.empty() || tunnel.AsksForBfdState()) continue;
        if (Tunnel::Span& last = tunnel.askedForBfdState.back(); last.to == Tunnel::kOpen) last.to = atRest_;
    }
}

// Build later updates from the tunnel returned here. It may hold another StId than the argument,
// and an update with the old one would be recorded in stIdMoves as a move back.
Tunnel TemClient::Add(const Tunnel& tunnel) {
    AskToAdd(tunnel);
    bus.Settle();
    return tunnels_.at(tunnel.key);
}

// Lists the tunnel before it is sent, so that the answer finds it. Adding a key that is already
// listed replaces the entry and starts its add afresh.
void TemClient::AskToAdd(const Tunnel& tunnel) {
    std::vector<Tunnel::Span> asked;
    if (const auto before = tunnels_.find(tunnel.key); before != tunnels_.end()) {
        // Taken out before the entry is overwritten below. The spans tell of the past, which a new
        // add does not undo.
        asked = std::move(before->second.askedForBfdState);
    }
    Tunnel& listed = tunnels_[tunnel.key] = tunnel;
    // The tunnel's own entry is passed over, since it is in the list by now and would match
    // itself. An StId of 0 counts as none and may be shared.
    const bool stIdHeld = movesStIds && listed.stId != 0 && std::ranges::any_of(tunnels_, [&](const auto& other) {
                              return !(other.first == tunnel.key) && other.second.stId == listed.stId;
                          });
    if (stIdHeld) {
        const uint32_t stId = NewStId();
        stIdMoves.push_back({tunnel.key, listed.stId, stId, bus.Posted()});
        listed.stId = stId;
    }
    // The argument may be a copy that was answered and updated earlier. What it holds of that time
    // is cleared, as the new add has neither an answer nor an update yet.
    listed.code = AnswerCode::None;
    listed.namedNoLsp = {};
    listed.mtuSent = false;
    listed.sentLspIds = {};
    listed.gmplsLspChanged = false;
    listed.askedForBfdState = std::move(asked);
    // Comes after the old spans are back, so that one still open is found and no second is opened
    // beside it.
    NoteAsked(listed);
    // Sends the listed tunnel and not the argument, since its StId may have been replaced above.
    SendAdd(listed, NewTransaction());
}

uint64_t TemClient::SentAt(const TNQ_TUNNEL_KEY_S& key) const {
    const auto sent = sentAt_.find(key);
    return sent == sentAt_.end() ? 0 : sent->second;
}

void TemClient::SendAdd(const Tunnel& tunnel, uint32_t number) {
    // Overwrites an earlier open add of the same key, whose answer then no longer matches by
    // number. Retry passes the old number again, so a late answer to the first sending still
    // counts.
    open_[tunnel.key] = {number, Now()};
    sentAt_[tunnel.key] = bus.Posted();
    const auto write = [&](TlvWriter& out) { WriteAdd(out, tunnel); };
    size_t srlgBytes = 0;
    for (const std::vector<uint32_t>& srlgs : tunnel.srlgs) srlgBytes += 8 + 4 * srlgs.size();
    // Grows with the list: a reverse tunnel with 3 LSPs takes 4 bytes, its head and 3 * 4 = 12
    // bytes more.
    if (tunnel.reverse) srlgBytes += 4 + sizeof(tnqi::ReverseLspHead) + 4 * tunnel.reverse->lsps.size();
    Request(MSG_TNQI_ADD, number, Compose(write, kLongestAdd + tunnel.moreTlvs.size() + srlgBytes));
}

// Sends each tunnel's whole state and then merges it into the list: the settings come from the
// caller, what the component answered and what was sent before come from the list.
void TemClient::Update(std::span<const Tunnel> tunnels) {
    Batch batch(*this, MSG_TNQI_UPDATE);
    for (const Tunnel& tunnel : tunnels) {
        batch.Add([&](TlvWriter& out) { WriteUpdate(out, tunnel); });
        sentAt_[tunnel.key] = bus.Posted();
        const auto listed = tunnels_.find(tunnel.key);
        // An unlisted tunnel is still sent, but it is not listed by that, so smoothings leave it
        // out.
        if (listed == tunnels_.end()) continue;
        Tunnel updated = tunnel;
        if (updated.stId != listed->second.stId) {
            stIdMoves.push_back({tunnel.key, listed->second.stId, updated.stId, bus.Posted()});
        }
        updated.code = listed->second.code;
        updated.ftId = listed->second.ftId;
        // Starts from the listed ids, because the caller's copy may be older than the last update.
        updated.sentLspIds = SentLspIds(tunnel, listed->second.sentLspIds);
        updated.namedNoLsp = {};
        updated.mtuSent = true;
        updated.gmplsLspChanged = false;
        // The spans must be in place before NoteAsked, which looks at the last of them to see
        // whether one is open.
        updated.askedForBfdState = std::move(listed->second.askedForBfdState);
        NoteAsked(updated);
        listed->second = std::move(updated);
    }
}

void TemClient::Delete(std::span<const Tunnel> tunnels) {
    // A protection pair goes before its tunnels. The memberships go with them, and are named once more after
    // them: a tunnel that the component no longer has takes none with it.
    std::vector<std::pair<uint32_t, uint32_t>> memberships;
    for (const Tunnel& tunnel : tunnels) {
        const auto listed = tunnels_.find(tunnel.key);
        // The FtId is read from the list, so a caller's copy from before the answer serves as
        // well. With no FtId, no group or membership can name the tunnel.
        if (listed == tunnels_.end() || listed->second.ftId == 0) continue;
        const uint32_t ftId = listed->second.ftId;
        // Walks a copy, because DeleteGroup erases from groups_.
        for (const auto& [index, group] : std::map(groups_)) {
            if (group.workingFtId == ftId || group.protectionFtId == ftId) DeleteGroup(index);
        }
        for (const auto& [pair, member] : members_) {
            // Only noted here: Forget drops these entries from members_ below, and by then they
            // could no longer be looked up.
            if (pair.first == ftId || pair.second == ftId) memberships.push_back(pair);
        }
    }
    for (const Tunnel& tunnel : tunnels) DeleteSrLspsOf(tunnel.key);
    // The static LSPs bound to a tunnel are unbound before it goes.
    for (const Tunnel& tunnel : tunnels) {
        const auto listed = tunnels_.find(tunnel.key);
        if (listed == tunnels_.end()) continue;
        // A copy again, so that unbinding may change slspBindings_ during the walk. The match is
        // by the listed StId, which may differ from the one in the caller's copy.
        for (const auto& [lspNameId, binding] : std::map(slspBindings_)) {
            if (binding.tnlNameId == listed->second.stId) UnbindStaticLsp(binding.tnlNameId, lspNameId);
        }
    }
    {
        // The inner block ends this batch before DeleteMember opens its own, which keeps the
        // memberships behind the tunnels.
        Batch batch(*this, MSG_TNQI_DELETE);
        for (const Tunnel& tunnel : tunnels) {
            batch.Add([&](TlvWriter& out) {
                auto tlv = out.Open(ENUM_TLV_TNQI_DEL_LSP_TUNNEL);
                WriteKey(out, tunnel.key);
            });
            // Follows the writing of the key, since `tunnel` may be the listed one, which is gone
            // after this call.
            Forget(tunnel);
        }
    }
    for (const auto& [original, split] : memberships) DeleteMember(original, split);
}

namespace {

// The caller gives the type, as a smoothing wraps the same content in another TLV than an update
// or a delete does.
void WriteEgressOam(TlvWriter& out, uint16_t type, const EgressOam& egress) {
    auto tlv = out.Open(type);
    if (egress.IsStaticCr()) {
        out.AddTlv<be32>(TLV_TNQI_P2P_IPV4_SLSP_KEY, egress.staticCrLspNameId);
    } else {
        WriteKey(out, egress.session);
    }
    out.AddTlv(TLV_TNQI_OAM_INFO, OamRequestOf(egress.oam));
}

}  // namespace

TNQ_LSP_KEY_S EgressOam::Key() const {
    if (IsStaticCr()) return MakeStaticCrLspKey(staticCrLspNameId);
    // Starts from zeros, so that the LSP id and the egress, which are not filled in, compare
    // equal. Two IPv4 sessions that differ only in their egress therefore have one key, and the
    // later replaces the earlier in egressOams_.
    TNQ_LSP_KEY_S key{};
    key.tunnelId = session.tunnelId;
    if (session.IsIpv6()) {
        key.type = LspKeyType::Ipv6;
        key.ipv6.ingress = session.ipv6.ingress;
    } else {
        key.type = LspKeyType::P2p;
        key.ipv4.extTunnelId = session.ipv4.extTunnelId;
    }
    return key;
}

void TemClient::Update(const EgressOam& egress) {
    Batch batch(*this, MSG_TNQI_UPDATE);
    batch.Add([&](TlvWriter& out) { WriteEgressOam(out, TLV_TNQI_EGRESS_OAM, egress); });
    egressOams_[egress.Key()] = egress;
}

void TemClient::Delete(const EgressOam& egress) {
    Batch batch(*this, MSG_TNQI_DELETE);
    batch.Add([&](TlvWriter& out) { WriteEgressOam(out, TLV_TNQI_EGRESS_OAM, egress); });
    // Found by key alone, so the OAM settings of the argument need not be those that were last
    // sent.
    egressOams_.erase(egress.Key());
}

void TemClient::UpdateGroups(std::span<const TunnelGroupRecord> groups) {
    Batch batch(*this, MSG_TNQI_UPDATE);
    for (const TunnelGroupRecord& group : groups) {
        batch.Add([&](TlvWriter& out) { WriteGroup(out, group); });
        groups_[group.index] = group;
    }
}

void TemClient::DeleteGroup(uint32_t index) {
    Batch batch(*this, MSG_TNQI_DELETE);
    batch.Add([&](TlvWriter& out) { out.AddTlv<be32>(TLV_TNQI_DEL_TUNNELGROUP_INFO, index); });
    groups_.erase(index);
}

void TemClient::UpdateMembers(std::span<const Membership> members) {
    Batch batch(*this, MSG_TNQI_UPDATE);
    for (const Membership& member : members) {
        batch.Add([&](TlvWriter& out) { WriteMember(out, member); });
        members_[{member.originalFtId, member.splitFtId}] = member;
        // Kept when DeleteMember or Forget drops the membership, so the set only grows.
        everGrouped_.insert({member.originalFtId, member.splitFtId});
    }
}

void TemClient::DeleteMember(uint32_t originalFtId, uint32_t splitFtId) {
    Batch batch(*this, MSG_TNQI_DELETE);
    batch.Add([&](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_DEL_ASSOCIATETUNNELGROUP_INFO, tnqi::AssociatedMember{originalFtId, splitFtId});
    });
    // Finds nothing when called at the end of Delete, where Forget has already dropped the entry;
    // the message is what counts there.
    members_.erase({originalFtId, splitFtId});
}

// Removes the tunnel and what hangs on it from the lists and sends nothing. The FtId and the StId
// that lead to the dependent entries are in the listed tunnel, so that one is erased after they
// are used.
void TemClient::Forget(const Tunnel& tunnel) {
    const TNQ_TUNNEL_KEY_S key = tunnel.key;  // the tunnel may be the listed one
    // An FtId of 0 means that none was learned. Matching on it would drop groups and memberships
    // in which a field is merely unset.
    if (const auto listed = tunnels_.find(key); listed != tunnels_.end() && listed->second.ftId != 0) {
        // Its FtId may be given to another tunnel, which is in none of these.
        const uint32_t ftId = listed->second.ftId;
        std::erase_if(members_,
                      [&](const auto& member) { return member.first.first == ftId || member.first.second == ftId; });
        std::erase_if(groups_, [&](const auto& group) {
            return group.second.workingFtId == ftId || group.second.protectionFtId == ftId;
        });
    }
    if (const auto listed = tunnels_.find(key); listed != tunnels_.end()) {
        const uint32_t stId = listed->second.stId;
        // What it heard of the static LSPs that it bound to the tunnel goes with their bindings.
        std::erase_if(slspBindings_, [&](const auto& binding) {
            if (binding.second.tnlNameId != stId) return false;
            slspReports.erase(binding.first);
            return true;
        });
    }
    // Has to go together with the tunnel: Retry and OnAddAnswer look up the tunnel of an open add
    // with at(), which throws if it is not listed.
    open_.erase(key);
    sentAt_.erase(key);
    tunnels_.erase(key);
    ForgetSrLspsOf(key);
}

// What is not re-sent is aged, even if the answer to its add is on its way. So an open add is made anew.
void TemClient::Resend(Batch& batch) {
    // The new number makes an answer to the old add go unmatched, and the time kLongAgo lets Retry
    // take the add as overdue and send it again.
    for (auto& [key, add] : open_) add = {NewTransaction(), kLongAgo};
    for (auto& [key, tunnel] : tunnels_) {
        // Tunnels whose add is unanswered or was refused are left out; those still in open_ come
        // back through Retry.
        if (tunnel.code != AnswerCode::Success) continue;
        // The same bookkeeping as in Update, since a smoothing carries a whole update for the
        // tunnel.
        tunnel.namedNoLsp = {};
        tunnel.mtuSent = true;
        sentAt_[key] = bus.Posted();
        tunnel.sentLspIds = SentLspIds(tunnel, tunnel.sentLspIds);
        batch.Add([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_BATCH_UPDATE_TUNNEL);
            out.Add(tnqi::SmoothTunnelHead{tunnel.stId, {}, tunnel.type, tunnel.ftId});
            WriteUpdate(out, tunnel);
        });
    }
    for (const auto& [index, group] : groups_) batch.Add([&](TlvWriter& out) { WriteGroup(out, group); });
    for (const auto& [pair, member] : members_) batch.Add([&](TlvWriter& out) { WriteMember(out, member); });
    for (const auto& [key, egress] : egressOams_) {
        batch.Add([&](TlvWriter& out) { WriteEgressOam(out, TLV_TNQI_BATCH_UPDATE_EGRESS_OAM, egress); });
    }
    ResendSr(batch);
    ResendSlsp(batch);
    ResendSelfPing(batch);
    if (crcSubscriber_) SendCrcSubscription();
}

// An add says nothing of the state that later updates gave, and they may have found no tunnel.
void TemClient::Retry() {
    if (crcAsked_ && IsOverdue(*crcAsked_)) SendCrcSubscription();
    // SendAdd writes to the entry that the loop stands on. The key is already there, so nothing is
    // inserted and the walk stays valid.
    for (const auto& [key, add] : open_) {
        if (!IsOverdue(add.asked)) continue;
        // The add may make the tunnel anew, without the MTU that an update sent meanwhile found no tunnel for.
        Tunnel& listed = tunnels_.at(key);
        listed.mtuSent = false;
        listed.sentLspIds = {};
        // A copy, because Update replaces the listed entry while it works from its argument.
        const Tunnel tunnel = listed;
        SendAdd(tunnel, add.number);
        // Tells the MTU and the LSPs again, which the add leaves out, and so sets mtuSent and
        // sentLspIds anew. A tunnel that is down gets the add alone.
        if (tunnel.up) Update(tunnel);
    }
}

bool TemClient::Understand(const TNQI_MSG_HEADER_S&, const Tlv& tlv) {
    switch (tlv.type) {
        case TLV_TNQI_ADD_LSP_TUNNEL_RSP: OnAddAnswer(tlv); return true;
        case TLV_TNQI_NOTIFY_TUNNEL_ERROR: OnError(tlv); return true;
        case TLV_TNQI_SUBS_LSP_CRC_INFO_RSP:
            ++crcAnswers;
            // Ends the wait, so that Retry does not subscribe again.
            crcAsked_.reset();
            return true;
        case TLV_TNQI_NOTIFY_LSP_CRC_ERROR: OnCrcRates(tlv); return true;
        // Tried in turn until one takes the TLV; false means that none of them knows it.
        default: return UnderstandSr(tlv) || UnderstandSlsp(tlv) || UnderstandSelfPing(tlv);
    }
}

void TemClient::OnAddAnswer(const Tlv& tlv) {
    const auto head = tlv.As<tnqi::AddAnswerHead>();
    TunnelAnswer answer{head.transNum, AnswerCode{head.result}, {}, 0};
    TlvReader subTlvs = tlv.SubTlvs(sizeof(head));
    while (auto sub = subTlvs.Next()) {
        ReadKey(*sub, answer.key);
        if (sub->type == TLV_TNQI_FTUNNEL_KEY) answer.ftId = sub->As<tnqi::FtunnelKey>().ftId;
    }
    // Recorded before the check below, so `answers` also holds those that are out of date.
    answers.push_back(answer);

    const auto add = open_.find(answer.key);
    // If a tunnel was added with number 7 and then again with 8, the answer to 7 stops here and
    // the tunnel waits for 8.
    if (add == open_.end() || add->second.number != answer.number) return;
    Tunnel& tunnel = tunnels_.at(answer.key);
    tunnel.code = answer.code;
    tunnel.ftId = answer.ftId;
    // A failed add stays open while retryAfter is set, and Retry then sends it again under the
    // same number. Other results close it.
    if (answer.code != AnswerCode::Failed || !retryAfter) open_.erase(add);
}

void TemClient::OnError(const Tlv& tlv) {
    TunnelError error{{}, AnswerCode{tlv.As<tnqi::OneByte>().value}, {}};
    TlvReader subTlvs = tlv.SubTlvs(sizeof(tnqi::OneByte));
    while (auto sub = subTlvs.Next()) {
        ReadKey(*sub, error.key);
        if (sub->type != TLV_TNQI_HSB_LSP_ERROR) continue;
        const auto lsp = sub->As<tnqi::HsbLspError>();
        error.lspIds[SlotOfRole(lsp.role)] = lsp.lspId;
    }
    if (const auto listed = tunnels_.find(error.key); listed != tunnels_.end()) {
        for (size_t slot = 0; slot < TNQ_SLOT_COUNT; ++slot) {
            // The error may be about an LSP that the slot held earlier: if it names 5 and the slot
            // now lists 9, nothing is marked. The test for 0 keeps two empty slots from counting
            // as a match.
            if (error.lspIds[slot] != 0 && error.lspIds[slot] == listed->second.lspIds[slot]) {
                listed->second.namedNoLsp[slot] = true;
            }
        }
    }
    errors.push_back(error);
}

}  // namespace sim
