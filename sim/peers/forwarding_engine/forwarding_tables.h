// What a simulated forwarding engine holds, and where a packet would go by it. The entries are kept as
// they came over the wire, so two engines agree exactly when they were told the same.
//
// Every update stamps its entry. A resynchronisation notes the stamp when it begins, and at its end
// sweeps the entries that were not written since.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "tnq/wire/fesi.h"

namespace sim {

// One table of an engine. A delete of an entry that is not there is counted and otherwise tolerated.
template <class Key, class Fields>
class EngineTable {
public:
    struct Entry {
        Fields fields;
        uint64_t stamp;
    };

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    const Fields* Find(const Key& key) const {
        const auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : &found->second.fields;
    }

    // The entries whose keys lie from `first` to `last`, in key order.
    std::vector<Fields> Between(const Key& first, const Key& last) const {
        return Collect(entries_.lower_bound(first), entries_.upper_bound(last));
    }

    std::vector<Fields> All() const { return Collect(entries_.begin(), entries_.end()); }

    // Calls `visit` with each key and its entry's fields, in key order.
    template <class Visitor>
    void ForEachEntry(Visitor visit) const {
        for (const auto& [key, entry] : entries_) visit(key, entry.fields);
    }

    void Update(const Key& key, const Fields& fields, uint64_t stamp) {
        ++updates;
        entries_.insert_or_assign(key, Entry{fields, stamp});
    }

    void Delete(const Key& key) {
        ++deletes;
        if (entries_.erase(key) == 0) ++deletesOfNothing;
    }

    // Removes the entries last written before `stamp`, of those that `concerned` accepts.
    template <class Predicate>
    void Sweep(uint64_t stamp, Predicate concerned) {
        swept += std::erase_if(
            entries_, [&](const auto& entry) { return entry.second.stamp < stamp && concerned(entry.second.fields); });
    }

    void Clear() { entries_.clear(); }

    // Compares the contents, not the counts.
    bool operator==(const EngineTable& other) const {
        return std::ranges::equal(entries_, other.entries_, [](const auto& a, const auto& b) {
            return std::ranges::equal(BytesOf(a.second.fields), BytesOf(b.second.fields));
        });
    }

    uint64_t updates = 0;
    uint64_t deletes = 0;
    uint64_t deletesOfNothing = 0;  // also counted in `deletes`
    uint64_t swept = 0;

private:
    template <class Iterator>
    static std::vector<Fields> Collect(Iterator at, Iterator end) {
        std::vector<Fields> found;
        for (; at != end; ++at) found.push_back(at->second.fields);
        return found;
    }

    std::map<Key, Entry> entries_;
};

// What becomes of a packet.
struct Forwarding {
    enum Action { Drop, Deliver, Send };

    Action action = Drop;
    uint32_t outIfIndex = 0;
    uint32_t nextHop = 0;
    std::vector<uint32_t> labels;  // outermost first; an implicit null label pushes nothing

    static Forwarding Dropped() { return {}; }
    static Forwarding Delivered() { return {.action = Deliver}; }
    static Forwarding Sent(uint32_t outIfIndex, uint32_t nextHop, std::vector<uint32_t> labels) {
        return {Send, outIfIndex, nextHop, std::move(labels)};
    }

    bool operator==(const Forwarding&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Forwarding& forwarding);

class ForwardingTables {
public:
    using Pair = std::pair<uint32_t, uint32_t>;

    // Takes in one object TLV. False if it is malformed; an object that has no table here is only counted.
    bool Apply(const Tlv& object);

    // Entries written from now on count as confirmed for a Sweep() with the stamp given here.
    uint64_t Mark() { return ++stamp_; }
    void Sweep(uint16_t tableId, uint64_t stamp);

    void Clear();
    bool Empty() const {
        return tunnels.empty() && ilms.empty() && nhlfes.empty() && xcAttrs.empty() && tunnelGroups.empty() &&
               associatedMembers.empty() && reverseLsps.empty() && SegmentRoutingEmpty() && P2mpAndGmplsEmpty() &&
               RingsEmpty();
    }
    bool RingsEmpty() const {
        return rings.empty() && ringLsps.empty() && ringVirtualNodes.empty() && ringNextNodes.empty();
    }
    bool P2mpAndGmplsEmpty() const {
        return p2mpTunnels.empty() && p2mpIlms.empty() && p2mpNhlfes.empty() && gmplsUnis.empty();
    }
    bool SegmentRoutingEmpty() const {
        return labelStacks.empty() && srTeIlms.empty() && sidStacks.empty() && iids.empty() && remoteLabels.empty() &&
               bindingSids.empty();
    }
    // Calls `visit` with each table.
    template <class Visitor>
    void ForEachTable(Visitor visit) const {
        visit(tunnels), visit(ilms), visit(nhlfes), visit(xcAttrs), visit(tunnelGroups), visit(associatedMembers);
        visit(reverseLsps), visit(labelStacks), visit(srTeIlms), visit(sidStacks), visit(iids), visit(remoteLabels);
        visit(bindingSids), visit(p2mpTunnels), visit(p2mpIlms), visit(p2mpNhlfes), visit(gmplsUnis);
        visit(staticLsps), visit(rings), visit(ringLsps), visit(ringVirtualNodes), visit(ringNextNodes);
    }
    // Deletes asked for, whether or not the entry was there.
    uint64_t Deletes() const {
        uint64_t deletes = 0;
        ForEachTable([&](const auto& table) { deletes += table.deletes; });
        return deletes;
    }
    // Entries that went: deleted while there, or swept by a smoothing.
    uint64_t Removals() const {
        uint64_t removals = 0;
        ForEachTable([&](const auto& table) { removals += table.deletes - table.deletesOfNothing + table.swept; });
        return removals;
    }

    std::vector<fesi::Ilm> IlmsOfLabel(uint32_t label) const { return ilms.Between({label, 0}, {label, UINT32_MAX}); }
    std::vector<fesi::Nhlfe> NhlfesOfXc(uint32_t xc) const { return nhlfes.Between({xc, 0}, {xc, UINT32_MAX}); }

    Forwarding ForwardLabel(uint32_t inLabel) const;
    Forwarding ForwardIntoTunnel(uint32_t tunnelId) const { return IntoTunnel(tunnelId, true); }

    bool operator==(const ForwardingTables& other) const {
        return tunnels == other.tunnels && ilms == other.ilms && nhlfes == other.nhlfes && xcAttrs == other.xcAttrs &&
               tunnelGroups == other.tunnelGroups && associatedMembers == other.associatedMembers &&
               reverseLsps == other.reverseLsps && labelStacks == other.labelStacks && srTeIlms == other.srTeIlms &&
               sidStacks == other.sidStacks && iids == other.iids && remoteLabels == other.remoteLabels &&
               bindingSids == other.bindingSids && p2mpTunnels == other.p2mpTunnels && p2mpIlms == other.p2mpIlms &&
               p2mpNhlfes == other.p2mpNhlfes && gmplsUnis == other.gmplsUnis && staticLsps == other.staticLsps &&
               rings == other.rings && ringLsps == other.ringLsps && ringVirtualNodes == other.ringVirtualNodes &&
               ringNextNodes == other.ringNextNodes;
    }

    EngineTable<uint32_t, fesi::Tunnel> tunnels;                  // by forwarding tunnel id
    EngineTable<Pair, fesi::Ilm> ilms;                            // by in-label and XC index
    EngineTable<Pair, fesi::Nhlfe> nhlfes;                        // by XC index and NHLFE id
    EngineTable<uint32_t, fesi::XcAttr> xcAttrs;                  // by XC index
    EngineTable<uint32_t, fesi::TunnelGroup> tunnelGroups;        // by group index
    EngineTable<Pair, fesi::AssociatedTunnel> associatedMembers;  // by original and split FtId
    EngineTable<uint32_t, fesi::ReverseLsp> reverseLsps;          // by the reverse LSP's XC index
    EngineTable<Pair, fesi::SrTeLabelStack> labelStacks;          // by XC index and NHLFE id
    EngineTable<Pair, fesi::SrTeIlm> srTeIlms;                    // by in-label and XC index
    EngineTable<Pair, fesi::SrhSidStack> sidStacks;               // by XC index and NHLFE id
    EngineTable<fesi::Ipv6Bytes, fesi::SrhIid> iids;              // by SID
    EngineTable<uint32_t, fesi::RemoteLabel> remoteLabels;        // by remote label
    EngineTable<uint32_t, fesi::BindingSid> bindingSids;          // by binding SID
    EngineTable<uint32_t, fesi::P2mpTunnel> p2mpTunnels;          // by forwarding tunnel id
    EngineTable<Pair, fesi::P2mpIlm> p2mpIlms;                    // by in-label and XC index
    EngineTable<Pair, fesi::P2mpNhlfe> p2mpNhlfes;                // by XC index and NHLFE id
    EngineTable<uint32_t, fesi::GmplsUni> gmplsUnis;              // by UNI interface
    EngineTable<uint32_t, fesi::StaticLsp> staticLsps;            // by LSP name id
    EngineTable<uint32_t, fesi::Ring> rings;                      // by ring id
    EngineTable<Pair, fesi::RingLsp> ringLsps;                    // by ring id and sink node
    EngineTable<Pair, fesi::RingVirtualNode> ringVirtualNodes;    // by ring id and virtual node
    EngineTable<Pair, fesi::RingNextNode> ringNextNodes;          // by ring id and direction
    std::map<uint16_t, uint64_t> otherObjects;                    // how many came, by TLV type
    std::vector<std::pair<uint16_t, Pair>> memberOperations;      // of associated members, in order: operation, key

private:
    bool ApplyOperation(uint16_t objectType, const Tlv& operation);
    Forwarding IntoTunnel(uint32_t tunnelId, bool mayBypass) const;
    Forwarding OverXc(uint32_t xcIndex, bool mayBypass) const;

    uint64_t stamp_ = 0;
};

std::ostream& operator<<(std::ostream& out, const ForwardingTables& tables);

}  // namespace sim
