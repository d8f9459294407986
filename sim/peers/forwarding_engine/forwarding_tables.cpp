// Decoding of object TLVs into an engine's tables, and the walk of a packet through them.
#include "sim/peers/forwarding_engine/forwarding_tables.h"

#include "sim/router/address_text.h"

namespace sim {
namespace {

// MPLS reserves label 3 to ask the sender to pop rather than swap. It is never seen on a packet,
// so Push() leaves it out.
constexpr uint32_t kImplicitNull = 3;

// An update and a delete name the same entry by fields of the same names.
constexpr auto kTunnelKey = [](const auto& fields) -> uint32_t { return fields.tunnelId; };
// The label comes first in the pair, so the entries that share one lie side by side in the table
// and IlmsOfLabel() can fetch them as one range of keys.
constexpr auto kIlmKey = [](const auto& fields) { return ForwardingTables::Pair(fields.inLabel, fields.lspXcIndex); };
// The XC index leads for the same reason: NhlfesOfXc() reads from {xc, 0} to {xc, UINT32_MAX}, and
// OverXc() meets the entries in order of their NHLFE id.
constexpr auto kNhlfeKey = [](const auto& fields) { return ForwardingTables::Pair(fields.lspXcIndex, fields.nhlfeId); };
constexpr auto kXcAttrKey = [](const auto& fields) -> uint32_t { return fields.uiLspXcIndex; };

// Deletes of groups and reverse LSPs carry the bare key.
struct GroupKey {
    // One overload takes what a delete carries and the other the full fields of an update. Both
    // must give the same key, or a delete would miss the entry that its update wrote. The other
    // key structs here follow the same pattern.
    uint32_t operator()(const be32& index) const { return index; }
    uint32_t operator()(const fesi::TunnelGroup& group) const { return group.uiTunnelGroupIndex; }
};
struct ReverseKey {
    uint32_t operator()(const be32& xcIndex) const { return xcIndex; }
    uint32_t operator()(const fesi::ReverseLsp& reverse) const { return reverse.uiRvsLspXcIndex; }
};

// A member's delete carries only its key, which its update holds first.
struct MemberKey {
    ForwardingTables::Pair operator()(const fesi::AssociatedTunnelKey& key) const {
        return {key.uiOriginalFtid, key.uiSplitFtid};
    }
    ForwardingTables::Pair operator()(const fesi::AssociatedTunnel& member) const { return (*this)(member.key); }
};

// Of the objects of segment routing, an update and its delete name their key by different fields.
struct StackKey {
    // Serves both label stacks and SID stacks, since their deletes carry the same NhlfeKey.
    ForwardingTables::Pair operator()(const fesi::NhlfeKey& key) const { return {key.lspXcIndex, key.nhlfeId}; }
    ForwardingTables::Pair operator()(const fesi::SrTeLabelStack& stack) const {
        return {stack.uiLspXcIndex, stack.uiNhlfeID};
    }
    ForwardingTables::Pair operator()(const fesi::SrhSidStack& stack) const {
        return {stack.uiLspXcIndex, stack.uiNhlfeID};
    }
};
struct SrTeIlmKey {
    ForwardingTables::Pair operator()(const fesi::IlmKey& key) const { return {key.inLabel, key.lspXcIndex}; }
    ForwardingTables::Pair operator()(const fesi::SrTeIlm& ilm) const { return {ilm.uiInLabel, ilm.uiLspXcIndex}; }
};
struct IidKey {
    fesi::Ipv6Bytes operator()(const fesi::SrhIidKey& key) const { return key.srhLabel; }
    fesi::Ipv6Bytes operator()(const fesi::SrhIid& iid) const { return iid.srhLabel; }
};
struct RemoteLabelKey {
    uint32_t operator()(const fesi::RemoteLabelKey& key) const { return key.remoteLabel; }
    uint32_t operator()(const fesi::RemoteLabel& label) const { return label.remoteLabel; }
};
struct BindingSidKey {
    uint32_t operator()(const be32& sid) const { return sid; }
    uint32_t operator()(const fesi::BindingSid& sid) const { return sid.uiBindingSid; }
};

struct GmplsUniKey {
    uint32_t operator()(const be32& ifIndex) const { return ifIndex; }
    uint32_t operator()(const fesi::GmplsUni& uni) const { return uni.uiGmplsUniIf; }
};
struct StaticLspKey {
    uint32_t operator()(const be32& nameId) const { return nameId; }
    uint32_t operator()(const fesi::StaticLsp& slsp) const { return slsp.uiLspNameId; }
};

// A ring's delete names its id; those of its members name the ring and the member.
struct RingKey {
    uint32_t operator()(const be32& ringId) const { return ringId; }
    uint32_t operator()(const fesi::Ring& ring) const { return ring.RingID; }
};
struct RingMemberKey {
    // The second half of the key depends on the table: the sink node of a ring LSP, the virtual
    // node, or the direction of a next node. A delete has the same layout for all three, so only
    // the object's type tells which table it means.
    ForwardingTables::Pair operator()(const fesi::RingMemberKey& key) const { return {key.RingID, key.member}; }
    ForwardingTables::Pair operator()(const fesi::RingLsp& lsp) const { return {lsp.RingID, lsp.RingSinkNodeID}; }
    ForwardingTables::Pair operator()(const fesi::RingVirtualNode& node) const {
        return {node.RingID, node.VirtualNodeID};
    }
    ForwardingTables::Pair operator()(const fesi::RingNextNode& node) const { return {node.RingID, node.RingDirect}; }
};

// Applies one operation to one table. The caller names KeyFields, the structure that a delete
// carries, and the rest is deduced. False means that the value has the wrong size or the operation
// is unknown, and the table is then left as it was.
template <class KeyFields, class Key, class Fields>
bool Operate(EngineTable<Key, Fields>& table, const Tlv& operation, auto keyOf, uint64_t stamp) {
    switch (operation.type) {
        // All three write the entry whether or not it exists: a second create replaces the first,
        // and an update of a missing entry adds it.
        case FESI_OPER_CREATE:
        case FESI_OPER_UPDATE:
        case FESI_OPER_SMOOTH: {
            // The size must match exactly. It is checked before the bytes are read as Fields, so a
            // value that is too short or too long never reaches the table.
            if (operation.value.size() != sizeof(Fields)) return false;
            const auto fields = operation.As<Fields>();
            // The stamp is renewed even if the fields are unchanged, which is how a repeated entry
            // survives the sweep. If Mark() gave 5, an entry repeated since carries 5 and stays,
            // while one still at 4 goes.
            table.Update(keyOf(fields), fields, stamp);
            return true;
        }
        case FESI_OPER_DELETE:
            if (operation.value.size() != sizeof(KeyFields)) return false;
            // Deleting an absent entry is still a success here; the table counts it in
            // deletesOfNothing.
            table.Delete(keyOf(operation.As<KeyFields>()));
            return true;
        default: return false;
    }
}

// A nonzero mainNhlfeId marks an entry that stands in for another one. OverXc() sends its traffic
// through the tunnel it names instead of straight out of an interface.
bool IsFrrEntry(const fesi::Nhlfe& nhlfe) { return nhlfe.mainNhlfeId != 0; }

// Appends at the inner end of the stack, so outer labels have to be pushed first. A packet that is
// dropped or delivered gets no label.
void Push(Forwarding& forwarding, uint32_t label) {
    if (forwarding.action == Forwarding::Send && label != kImplicitNull) forwarding.labels.push_back(label);
}

}  // namespace

// Applies the operations in the order they came and stops at the first bad one. Those before it
// stay applied: if the third of four fails, the first two remain in the tables and the fourth is
// not looked at.
bool ForwardingTables::Apply(const Tlv& object) {
    TlvReader operations = object.SubTlvs();
    while (auto operation = operations.Next()) {
        if (!ApplyOperation(object.type, *operation)) return false;
    }
    // The loop ends as soon as Next() yields nothing, so this tells a value that was read to its
    // end from one with a remainder that could not be read.
    return operations.AtEnd();
}

// Picks the table, the structure of a delete and the key function by the object's type. All of
// them write with the current stamp_, which Mark() raises. A new object type needs its case here,
// and its table also in Sweep(), Clear() and the comparisons and listings.
bool ForwardingTables::ApplyOperation(uint16_t objectType, const Tlv& operation) {
    switch (objectType) {
        case TLV_FESI_TUNNEL: return Operate<fesi::TunnelKey>(tunnels, operation, kTunnelKey, stamp_);
        case TLV_FESI_ILM: return Operate<fesi::IlmKey>(ilms, operation, kIlmKey, stamp_);
        case TLV_FESI_NHLFE: return Operate<fesi::NhlfeKey>(nhlfes, operation, kNhlfeKey, stamp_);
        case TLV_FESI_XC_ATTR: return Operate<fesi::XcAttrKey>(xcAttrs, operation, kXcAttrKey, stamp_);
        case TLV_FESI_TUNNEL_GROUP: return Operate<be32>(tunnelGroups, operation, GroupKey{}, stamp_);
        case TLV_FESI_ASSOCI_TNL_GRP:
            memberOperations.emplace_back(operation.type, MemberKey{}(operation.As<fesi::AssociatedTunnelKey>()));
            return Operate<fesi::AssociatedTunnelKey>(associatedMembers, operation, MemberKey{}, stamp_);
        case TLV_FESI_REVERSE_LSP: return Operate<be32>(reverseLsps, operation, ReverseKey{}, stamp_);
        case TLV_FESI_SRTE_LABEL_STACK: return Operate<fesi::NhlfeKey>(labelStacks, operation, StackKey{}, stamp_);
        case TLV_FESI_SRTE_ILM: return Operate<fesi::IlmKey>(srTeIlms, operation, SrTeIlmKey{}, stamp_);
        case TLV_FESI_SRH_SID_STACK: return Operate<fesi::NhlfeKey>(sidStacks, operation, StackKey{}, stamp_);
        case TLV_FESI_SRH_IID: return Operate<fesi::SrhIidKey>(iids, operation, IidKey{}, stamp_);
        case TLV_FESI_SRTP_REMOTE_LABEL:
            return Operate<fesi::RemoteLabelKey>(remoteLabels, operation, RemoteLabelKey{}, stamp_);
        case TLV_FESI_BINDING_SID: return Operate<be32>(bindingSids, operation, BindingSidKey{}, stamp_);
        case TLV_FESI_P2MP_TUNNEL: return Operate<fesi::TunnelKey>(p2mpTunnels, operation, kTunnelKey, stamp_);
        case TLV_FESI_P2MP_ILM: return Operate<fesi::IlmKey>(p2mpIlms, operation, kIlmKey, stamp_);
        case TLV_FESI_P2MP_NHLFE: return Operate<fesi::NhlfeKey>(p2mpNhlfes, operation, kNhlfeKey, stamp_);
        case TLV_FESI_GMPLS_UNI: return Operate<be32>(gmplsUnis, operation, GmplsUniKey{}, stamp_);
        case TLV_FESI_STATIC_LSP: return Operate<be32>(staticLsps, operation, StaticLspKey{}, stamp_);
        case TLV_FESI_RING: return Operate<be32>(rings, operation, RingKey{}, stamp_);
        case TLV_FESI_RING_LSP: return Operate<fesi::RingMemberKey>(ringLsps, operation, RingMemberKey{}, stamp_);
        case TLV_FESI_RING_VIRTUAL_NODE:
            return Operate<fesi::RingMemberKey>(ringVirtualNodes, operation, RingMemberKey{}, stamp_);
        case TLV_FESI_RING_NEXT_NODE:
            return Operate<fesi::RingMemberKey>(ringNextNodes, operation, RingMemberKey{}, stamp_);
        // Returns true so that an unknown type does not make the message malformed. The count goes
        // up by operation: an object with three of them adds three.
        default: ++otherObjects[objectType]; return true;
    }
}

// The stamp is the one Mark() gave when the pass began. Entries written by ordinary downloads
// during the pass carry at least that stamp, so they survive as well.
void ForwardingTables::Sweep(uint16_t tableId, uint64_t stamp) {
    // The P2MP pass also carries the attributes of P2P LSPs, but vouches only for its own.
    const bool p2mp = tableId == FESI_TABLE_P2MP;
    // Both passes share this table, so each removes only its own kind. In the point-to-point pass
    // p2mp is false: an old attribute of type kXcP2mp compares true with false and is kept, while
    // any other old one is removed.
    xcAttrs.Sweep(stamp, [p2mp](const fesi::XcAttr& attr) { return (attr.ucLspXcType == fesi::kXcP2mp) == p2mp; });
    constexpr auto all = [](const auto&) { return true; };
    if (p2mp) {
        p2mpTunnels.Sweep(stamp, all);
        p2mpIlms.Sweep(stamp, all);
        p2mpNhlfes.Sweep(stamp, all);
        // The tables below are not confirmed by this pass. Going on would remove their older
        // entries although nothing has said that they are gone.
        return;
    }
    // Every table id other than FESI_TABLE_P2MP gets here, so a sweep for it clears old entries
    // out of all the tables that follow.
    gmplsUnis.Sweep(stamp, all);
    staticLsps.Sweep(stamp, all);
    rings.Sweep(stamp, all);
    ringLsps.Sweep(stamp, all);
    ringVirtualNodes.Sweep(stamp, all);
    ringNextNodes.Sweep(stamp, all);

    tunnels.Sweep(stamp, all);
    ilms.Sweep(stamp, all);
    nhlfes.Sweep(stamp, all);
    tunnelGroups.Sweep(stamp, all);
    associatedMembers.Sweep(stamp, all);
    reverseLsps.Sweep(stamp, all);
    labelStacks.Sweep(stamp, all);
    srTeIlms.Sweep(stamp, all);
    sidStacks.Sweep(stamp, all);
    iids.Sweep(stamp, all);
    remoteLabels.Sweep(stamp, all);
    bindingSids.Sweep(stamp, all);
}

// Only the entries go. The counters of the tables, otherObjects, memberOperations and stamp_ live
// on, so stamps keep rising, and what is cleared here does not show up in Removals().
void ForwardingTables::Clear() {
    tunnels.Clear();
    ilms.Clear();
    nhlfes.Clear();
    xcAttrs.Clear();
    tunnelGroups.Clear();
    associatedMembers.Clear();
    reverseLsps.Clear();
    labelStacks.Clear();
    srTeIlms.Clear();
    sidStacks.Clear();
    iids.Clear();
    remoteLabels.Clear();
    p2mpTunnels.Clear();
    p2mpIlms.Clear();
    p2mpNhlfes.Clear();
    gmplsUnis.Clear();
    rings.Clear();
    ringLsps.Clear();
    ringVirtualNodes.Clear();
    ringNextNodes.Clear();
    staticLsps.Clear();
    bindingSids.Clear();
}

// Several entries may share a label and differ in their XC index. Active ones are preferred, and
// among equals the lowest XC index wins, since min() returns the first of them: with XC 7 inactive
// and XC 9 active, 9 is taken.
Forwarding ForwardingTables::ForwardLabel(uint32_t inLabel) const {
    const auto candidates = IlmsOfLabel(inLabel);
    // Must come before the choice below, as std::ranges::min() is undefined for an empty range.
    if (candidates.empty()) return Forwarding::Dropped();

    // The inactive flag only breaks a tie: a lone inactive entry still forwards what arrives with its label.
    const auto ilm = std::ranges::min(candidates, {}, [](const fesi::Ilm& i) { return i.flags & fesi::kIlmInactive; });
    return ilm.role == fesi::kEgress ? Forwarding::Delivered() : OverXc(ilm.lspXcIndex, true);
}

// Follows the tunnel's backup LSP if its work flag says so, otherwise the primary. OverXc() calls
// back here with mayBypass false, which bars a further bypass, so the recursion ends after one
// level even if a bypass tunnel leads to itself.
Forwarding ForwardingTables::IntoTunnel(uint32_t tunnelId, bool mayBypass) const {
    const fesi::Tunnel* tunnel = tunnels.Find(tunnelId);
    if (!tunnel) return Forwarding::Dropped();
    return OverXc(tunnel->ucWorkLspFlag == fesi::kWorkBackup ? tunnel->backLspXcIndex : tunnel->lspXcIndex, mayBypass);
}

// An entry that traffic has switched to wins over the main one. A bypass is not itself bypassed.
Forwarding ForwardingTables::OverXc(uint32_t xcIndex, bool mayBypass) const {
    std::optional<fesi::Nhlfe> chosen;
    for (const fesi::Nhlfe& nhlfe : NhlfesOfXc(xcIndex)) {
        // Comes before the test for use, so within a bypass such an entry is passed over even when
        // it is marked as in use.
        if (IsFrrEntry(nhlfe) && !mayBypass) continue;
        if (nhlfe.ucRsvpFlag & fesi::kNhlfeInUse) {
            chosen = nhlfe;
            break;
        }
        // Remembers the first entry that is no backup, but the loop goes on because a later one
        // may be in use. With main entry 1 and backup entry 2, the choice is 2 if it is in use and
        // 1 if not.
        if (!chosen && !(nhlfe.ucRsvpFlag & fesi::kNhlfeBackup)) chosen = nhlfe;
    }
    // Nothing is chosen if the XC has no entries, or only backups that are not in use or may not
    // be taken.
    if (!chosen) return Forwarding::Dropped();

    // For a bypass, the interface and next hop come from the bypass tunnel's own entry, not from
    // the chosen one.
    Forwarding forwarding = IsFrrEntry(*chosen) ? IntoTunnel(chosen->tunnelId, false)
                                                : Forwarding::Sent(chosen->outIfIndex, chosen->uiNextHop, {});
    // Has to follow the walk through the bypass, whose label is the outer one. With bypass label
    // 200 and outLabel 100 the stack becomes 200, 100. If the bypass dropped the packet, it stays
    // dropped.
    Push(forwarding, chosen->outLabel);
    return forwarding;
}

std::ostream& operator<<(std::ostream& out, const Forwarding& forwarding) {
    if (forwarding.action == Forwarding::Drop) return out << "dropped";
    if (forwarding.action == Forwarding::Deliver) return out << "delivered here";

    out << "out of interface " << forwarding.outIfIndex << " to " << Ipv4Text(forwarding.nextHop)
        << (forwarding.labels.empty() ? " unlabelled" : " labelled");
    // Printed outermost first, so the stack above reads "labelled 200 100".
    for (uint32_t label : forwarding.labels) out << ' ' << label;
    return out;
}

// Names only the tables that hold something.
std::ostream& operator<<(std::ostream& out, const ForwardingTables& tables) {
    const std::pair<size_t, const char*> counts[] = {
        {tables.tunnels.size(), "tunnels"},
        {tables.ilms.size(), "ILMs"},
        {tables.nhlfes.size(), "NHLFEs"},
        {tables.xcAttrs.size(), "XC attributes"},
        {tables.tunnelGroups.size(), "tunnel groups"},
        {tables.associatedMembers.size(), "associated members"},
        {tables.reverseLsps.size(), "reverse LSPs"},
        {tables.labelStacks.size(), "label stacks"},
        {tables.srTeIlms.size(), "SR-TE ILMs"},
        {tables.sidStacks.size(), "SID stacks"},
        {tables.iids.size(), "IIDs"},
        {tables.remoteLabels.size(), "remote labels"},
        {tables.bindingSids.size(), "binding SIDs"},
        {tables.p2mpTunnels.size(), "P2MP tunnels"},
        {tables.p2mpIlms.size(), "P2MP ILMs"},
        {tables.p2mpNhlfes.size(), "P2MP NHLFEs"},
        {tables.gmplsUnis.size(), "GMPLS UNIs"},
        {tables.staticLsps.size(), "static LSPs"},
        {tables.rings.size(), "rings"},
        {tables.ringLsps.size(), "ring sink nodes"},
        {tables.ringVirtualNodes.size(), "ring virtual nodes"},
        {tables.ringNextNodes.size(), "ring next nodes"},
    };
    const char* separator = "";
    for (const auto& [count, name] : counts) {
        if (count == 0) continue;
        out << separator << count << ' ' << name;
        separator = ", ";
    }
    // The separator changes with the first table that is printed, so it also tells whether
    // anything was: two tunnels and three ILMs give "2 tunnels, 3 ILMs", and all zeros give "no
    // entries".
    return *separator ? out : out << "no entries";
}

}  // namespace sim
