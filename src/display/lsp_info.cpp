// The LSP display: one record per LSP with its segments in both directions, its FRR bypass, its bandwidth
// and the next hops of its forward out-segments as text.
//
// Its cursor is a position: the number of LSPs visited since the first of the tree. A page that fills is
// marked as having more even when no LSP follows, and the next one then comes back empty. Without
// conditions only the IPv4 tree is listed.
#include "display/display.h"
#include "display/paging.h"
#include "display/record_columns.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::lsps;

// Bits of the key-type filter.
constexpr uint16_t kIpv6FilterBits = 0x0200 | 0x8000;
constexpr uint16_t kIpv6TreeFilterBits = 0x1000 | 0x2000;
constexpr uint16_t kIpv6AddressTestBits = 0x0200 | 0x8000 | 0x2000;

// A line is begun only while more than this is free.
constexpr size_t kNextHopLineRoom = 59;

struct LspFilter {
    Ipv4Addr ingress;
    Ipv4Addr egress;
    uint16_t tunnelId;
    bool hasTunnelId;
    uint32_t inSegIndex;
    bool hasInSeg;
    uint32_t outSegIndex;
    bool hasOutSeg;
    uint32_t xcIndex;
    uint16_t keyType;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
};

bool IsZero(const Ipv6Addr& address) { return address == Ipv6Addr{}; }

// The last segment of one direction in the tree's order.
template <class Segments>
auto* LastSegmentOf(const Segments& segments, bool reverse) {
    decltype(segments.First()) found = nullptr;
    for (auto& segment : segments) {
        if (segment.RvsFlag == reverse) found = &segment;
    }
    return found;
}

void FillInSeg(InSegColumns& columns, const TNQ_IN_SEGMENT_CB_S& inSeg) {
    columns.index = inSeg.InSegIndex;
    columns.label = inSeg.key.InLabel;
    columns.ifIndex = inSeg.key.InIfIndex;
    columns.prevHop = inSeg.key.PrevHopAddr;
}

}  // namespace

void TNQ_FillShwLspInfoBandwidth(LspRecord& record, const TNQ_LSP_CB_S& lsp) {
    const TNQ_LSP_BW_INFO_S& bw = lsp.bandwidth;
    TNQ_FillLspBandwidthColumns(record.lsp, bw);
    std::ranges::copy(bw.auiBwStart, record.bandwidth.begin());
}

void TNQ_FillInsegment(LspRecord& record, const TNQ_LSP_CB_S& lsp) {
    record.in.label = TNQ_INVALID_INDEX;
    if (const TNQ_IN_SEGMENT_CB_S* inSeg = LastSegmentOf(lsp.inSegs, false)) {
        FillInSeg(record.in, *inSeg);
        record.inBackupVersion = inSeg->BackupVerNum;
        record.inSmoothVersion = inSeg->SmoothVerNum;
        record.inRelFlag = inSeg->RelFlag ? 1 : 0;
        record.inLabelState = inSeg->LabelState;
    }
    if (const TNQ_IN_SEGMENT_CB_S* inSeg = LastSegmentOf(lsp.inSegs, true)) {
        FillInSeg(record.reverseIn, *inSeg);
        record.rvsInRelFlag = inSeg->RelFlag ? 1 : 0;
        record.rvsInLabelState = inSeg->LabelState;
    }
}

void TNQ_FillLspInfoByOutSegment(LspRecord& record, const TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx) {
    record.frrOutSegIndex = frr.FRROutSegIndex;
    record.frrMainOutSegIndex = frr.MainOutSegIndex;
    record.frrBypassFtId = frr.ByPassTnnlFtId;
    record.frrMpLabel = frr.MpLabel;
    record.frrSwitched = frr.FrrSwitched ? 1 : 0;
    // A standby may not have the bypass yet.
    const TNQ_TUNNEL_CB_S* bypass = TNQ_GetTunnelCBByFtid(frr.ByPassTnnlFtId, ctx);
    if (!bypass) return;
    const Ipv4Session ends = bypass->TunnelKey.Ipv4();
    record.bypassIngress = ends.extTunnelId;
    record.bypassEgress = ends.egress;
    record.bypassTunnelId = bypass->TunnelKey.tunnelId;
    record.bypassWorkingXcIndex = bypass->WorkingLspXcIndex;
}

void TNQ_FillOutsegment(LspRecord& record, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    record.outLabel = TNQ_INVALID_INDEX;
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = LastSegmentOf(lsp.outSegs, false)) {
        record.outSegIndex = outSeg->OutSegIndex;
        record.outLabel = outSeg->key.OutLabel;
        record.outNextHop = outSeg->key.NextHopAddr;
        record.outRelFlag = outSeg->RelFlag;
        record.outBwState = Raw(outSeg->BwState);
        record.outIfIndex = outSeg->key.OutIfIndex;
        if (outSeg->frr) TNQ_FillLspInfoByOutSegment(record, *outSeg->frr, ctx);
    }
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = LastSegmentOf(lsp.outSegs, true)) {
        record.rvsOutSegIndex = outSeg->OutSegIndex;
        record.rvsOutLabel = outSeg->key.OutLabel;
        record.rvsOutIfIndex = outSeg->key.OutIfIndex;
        record.rvsOutNextHop = outSeg->key.NextHopAddr;
        record.rvsOutRelFlag = outSeg->RelFlag;
        record.rvsOutBwState = Raw(outSeg->BwState);
    }
}

void TNQ_FillOutsegInfo(LspRecord& record, const TNQ_LSP_CB_S& lsp) {
    std::array<char, kNextHopTextSize>& text = record.nextHops;
    size_t used = 0;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.RvsFlag) continue;
        if (text.size() - used <= kNextHopLineRoom) break;
        const int written = std::snprintf(
            text.data() + used, text.size() - used, "    NHop: 0x%x  Label: %d  IfIndex: %d\r\n",
            outSeg.key.NextHopAddr, static_cast<int>(outSeg.key.OutLabel), static_cast<int>(outSeg.key.OutIfIndex));
        if (written < 0 || static_cast<size_t>(written) >= text.size() - used) {
            text[used] = '\0';
            break;
        }
        used += static_cast<size_t>(written);
    }
}

Result TNQ_ProcFillLspInfo(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    LspRecord record{};
    const Ipv4LspId ids = lsp.key.Ipv4();
    record.ingress = ids.extTunnelId;
    record.egress = ids.egress;
    TNQ_FillLspIdColumns(record.lsp, lsp);
    TNQ_FillShwLspInfoBandwidth(record, lsp);
    TNQ_FillInsegment(record, lsp);
    TNQ_FillOutsegment(record, lsp, ctx);
    record.lspXcIndex = lsp.LspXcIndex;
    record.lspType = lsp.LspType;
    record.role = Raw(lsp.LsrRole);
    record.keyType = Raw(lsp.key.type);
    if (lsp.key.IsIpv6()) {
        record.ipv6Ingress = lsp.key.ipv6.ingress;
        record.ipv6Egress = lsp.key.ipv6.egress;
    }
    TNQ_FillOutsegInfo(record, lsp);
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TNQLSPINFO, ctx);
}

namespace {

bool KeyTypeMatches(LspKeyType type, const LspFilter& filter) {
    const bool gmpls = type == LspKeyType::Gmpls;
    const bool gmplsFilter = filter.keyType == Raw(LspKeyType::Gmpls);
    if (gmpls || gmplsFilter) return gmpls && gmplsFilter;
    const bool ipv6Filter = (filter.keyType & kIpv6FilterBits) != 0;
    if ((Raw(type) & kIpv6TreeFilterBits) != 0) return ipv6Filter && filter.ingress == 0 && filter.egress == 0;
    return !ipv6Filter && IsZero(filter.ipv6Ingress) && IsZero(filter.ipv6Egress);
}

// Whether an LSP of the key type may pass the filter, as far as its type tells.
bool KeyTypeMayPass(LspKeyType type, const LspFilter& filter) {
    return KeyTypeMatches(type, filter) && !(type == LspKeyType::P2mp && filter.egress == 0);
}

}  // namespace

bool TNQ_CheckLspTypeIsMatchQuery(const TNQ_LSP_CB_S& lsp, const LspFilter& filter, TNQ_LOCAL_S&) {
    return KeyTypeMatches(lsp.key.type, filter);
}

bool TNQ_CheckLspIPV4IsMatchQuery(const TNQ_LSP_CB_S& lsp, const LspFilter& filter, TNQ_LOCAL_S&) {
    const Ipv4LspId ids = lsp.key.Ipv4();
    if (filter.ingress != 0 && ids.extTunnelId != filter.ingress) return false;
    if (filter.egress != 0 && ids.egress != filter.egress) return false;
    return !filter.hasTunnelId || lsp.key.tunnelId == filter.tunnelId;
}

// The type test has let through only IPv6 LSPs, or filters without addresses.
bool TNQ_CheckLspIPV6IsMatchQuery(const TNQ_LSP_CB_S& lsp, const LspFilter& filter, TNQ_LOCAL_S&) {
    const Ipv6Ends ends = lsp.key.IsIpv6() ? lsp.key.ipv6 : Ipv6Ends{};
    if (!IsZero(filter.ipv6Ingress) && ends.ingress != filter.ipv6Ingress) return false;
    if (!IsZero(filter.ipv6Egress) && ends.egress != filter.ipv6Egress) return false;
    return !filter.hasTunnelId || lsp.key.tunnelId == filter.tunnelId;
}

Result TNQ_CheckLspInfoByParam(const TNQ_LSP_CB_S* lsp, const LspFilter& filter, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    if (!lsp || !TNQ_CheckLspTypeIsMatchQuery(*lsp, filter, ctx)) return TNQ_ERR_FAILED;
    if (lsp->key.type == LspKeyType::P2mp && filter.egress == 0) return TNQ_ERR_FAILED;
    const bool addressed = (filter.keyType & kIpv6AddressTestBits) == 0
                               ? TNQ_CheckLspIPV4IsMatchQuery(*lsp, filter, ctx)
                               : TNQ_CheckLspIPV6IsMatchQuery(*lsp, filter, ctx);
    if (!addressed) return TNQ_ERR_FAILED;
    if (filter.hasInSeg && TNQ_ForwardInSegIndex(*lsp) != filter.inSegIndex) return TNQ_ERR_FAILED;
    if (filter.hasOutSeg && TNQ_ForwardOutSegIndex(*lsp) != filter.outSegIndex) return TNQ_ERR_FAILED;
    return TNQ_ProcFillLspInfo(*lsp, response, ctx);
}

namespace {

// The LSP at position `cursor` + 1 of the walk over the whole tree, where a page whose cursor is `cursor` begins,
// or null past the end. The key tree counts the LSPs below each of its own, so that it is found in one descent,
// however the tree changed since the page before.
TNQ_LSP_CB_S* WalkStart(const LspsByKey& tree, uint32_t cursor) {
    return cursor >= tree.Size() ? nullptr : tree.AtPosition(cursor + 1);
}

// A response holds fewer records than a large query number may ask for: the page ends before the LSP whose
// record did not fit, and the next one begins with it, which would otherwise never be shown. Only a page that
// holds a record ends so.
Result LeavePageBefore(const LspsByKey& tree, const TNQ_LSP_CB_S& lsp, uint32_t position, QOB_RESPONSE_S& response,
                       TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(tree.Prev(lsp) != nullptr)) return TNQ_ERR;
    return TNQ_LeaveNextPage(response, be32{position - 1}, ctx);
}

// Visits the LSPs of a tree past the cursor's position; `add` gives the result of one, TNQ_OK when it
// added a record. The page ends with the LSP that fills it.
template <class Add>
Result WalkLsps(const LspsByKey& tree, uint32_t cursor, uint32_t queryNum, QOB_RESPONSE_S& response, Add add,
                TNQ_LOCAL_S& ctx) {
    Result last = TNQ_OK;
    uint32_t position = cursor;
    uint32_t count = 0;
    for (const TNQ_LSP_CB_S& lsp : LspsByKey::Walk(tree, WalkStart(tree, cursor))) {
        ++position;
        last = add(lsp);
        if (last == TNQ_ERR && count != 0) return LeavePageBefore(tree, lsp, position, response, ctx);
        if (last == TNQ_OK) ++count;
        if (count < queryNum) continue;
        return TNQ_LeaveNextPage(response, be32{position}, ctx);
    }
    return last;
}

// A page of a filtered walk that visits only some LSPs of the tree, in the tree's order: the others would all fail
// the filter. An LSP's position in the walk over every LSP is the tree's count of those at or before it.
template <class Add>
class FilteredPage {
public:
    FilteredPage(const LspsByKey& tree, uint32_t queryNum, QOB_RESPONSE_S& response, Add& add, TNQ_LOCAL_S& ctx)
        : tree_(tree), queryNum_(queryNum), response_(response), add_(add), ctx_(ctx) {}

    // Whether the page ended at or before the LSP; `ended` then holds its result.
    bool Visit(const TNQ_LSP_CB_S& lsp) {
        visited_ = &lsp;
        last_ = add_(lsp);
        if (last_ == TNQ_ERR && count_ != 0) {
            ended = LeavePageBefore(tree_, lsp, tree_.PositionOf(lsp), response_, ctx_);
            return true;
        }
        if (last_ == TNQ_OK) ++count_;
        if (count_ < queryNum_) return false;
        ended = TNQ_LeaveNextPage(response_, be32{tree_.PositionOf(lsp)}, ctx_);
        return true;
    }

    // The walk over every LSP would end with the tree's last, which fails the filter unless it was visited.
    Result AtEnd() const { return visited_ == tree_.Last() ? last_ : TNQ_ERR_FAILED; }

    Result ended = TNQ_OK;

private:
    const LspsByKey& tree_;
    uint32_t queryNum_;
    QOB_RESPONSE_S& response_;
    Add& add_;
    TNQ_LOCAL_S& ctx_;
    Result last_ = TNQ_OK;
    const TNQ_LSP_CB_S* visited_ = nullptr;
    uint32_t count_ = 0;
};

// The fields of the filter that the keys of a type begin with, after the type, in the key tree's order.
enum class KeyField : uint8_t { TunnelId, Ingress, Egress, Ipv6Ingress, Ipv6Egress };

std::span<const KeyField> LeadingFields(LspKeyType type) {
    using enum KeyField;
    static constexpr KeyField kP2p[] = {TunnelId, Ingress, Egress};
    static constexpr KeyField kP2mp[] = {Egress, TunnelId, Ingress};
    static constexpr KeyField kIpv6[] = {TunnelId, Ipv6Ingress, Ipv6Egress};
    switch (type) {
        case LspKeyType::P2p:
        case LspKeyType::Gmpls:
        case LspKeyType::SrTe: return kP2p;
        case LspKeyType::P2mp: return kP2mp;
        case LspKeyType::Srh:
        case LspKeyType::Ipv6: return kIpv6;
        default: return {};
    }
}

bool Ipv4Test(const LspFilter& filter) { return (filter.keyType & kIpv6AddressTestBits) == 0; }

// Whether the filter's address test asks for the field.
bool Asks(KeyField field, const LspFilter& filter) {
    switch (field) {
        case KeyField::TunnelId: return filter.hasTunnelId;
        case KeyField::Ingress: return Ipv4Test(filter) && filter.ingress != 0;
        case KeyField::Egress: return Ipv4Test(filter) && filter.egress != 0;
        case KeyField::Ipv6Ingress: return !Ipv4Test(filter) && !IsZero(filter.ipv6Ingress);
        case KeyField::Ipv6Egress: return !Ipv4Test(filter) && !IsZero(filter.ipv6Egress);
    }
    return false;
}

void SetField(KeyField field, const LspFilter& filter, TNQ_LSP_KEY_S& key) {
    switch (field) {
        case KeyField::TunnelId: key.tunnelId = filter.tunnelId; return;
        case KeyField::Ingress: key.ipv4.extTunnelId = filter.ingress; return;
        case KeyField::Egress: key.ipv4.egress = filter.egress; return;
        case KeyField::Ipv6Ingress: key.ipv6.ingress = filter.ipv6Ingress; return;
        case KeyField::Ipv6Egress: key.ipv6.egress = filter.ipv6Egress; return;
    }
}

bool SameField(KeyField field, const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    switch (field) {
        case KeyField::TunnelId: return a.tunnelId == b.tunnelId;
        case KeyField::Ingress: return a.ipv4.extTunnelId == b.ipv4.extTunnelId;
        case KeyField::Egress: return a.ipv4.egress == b.ipv4.egress;
        case KeyField::Ipv6Ingress: return a.ipv6.ingress == b.ipv6.ingress;
        case KeyField::Ipv6Egress: return a.ipv6.egress == b.ipv6.egress;
    }
    return false;
}

// The LSPs of a key type whose keys begin with the fields that the filter asks for, as far as it asks for each in
// turn. They lie together in the key tree from the least such key, and so do those of one end in an index by it.
class KeyRun {
public:
    KeyRun(LspKeyType type, const LspFilter& filter) : fields_(LeadingFields(type)) {
        start_.type = type;
        size_t given = 0;
        while (given < fields_.size() && Asks(fields_[given], filter)) SetField(fields_[given++], filter, start_);
        fields_ = fields_.first(given);
    }

    const TNQ_LSP_KEY_S& Start() const { return start_; }
    bool Holds(const TNQ_LSP_KEY_S& key) const {
        if (key.type != start_.type) return false;
        return std::ranges::all_of(fields_, [&](KeyField field) { return SameField(field, key, start_); });
    }

private:
    TNQ_LSP_KEY_S start_{};
    std::span<const KeyField> fields_;
};

// Gives `visit` the run of each key type of the page's tree that may pass, in the tree's order, with the key from
// which the page visits it, the page's first LSP or the run's start, until it tells that the page ended.
template <class Visit>
bool ForEachRun(const TNQ_LSP_CB_S& resume, const LspFilter& filter, Visit visit) {
    for (const LspKeyType type : TNQ_LSP_KEY_TYPES_IN_ORDER) {
        if (IsIpv6(type) != resume.key.IsIpv6() || !KeyTypeMayPass(type, filter)) continue;
        const KeyRun run(type, filter);
        const TNQ_LSP_KEY_S& from = TNQ_CompareLspKey(run.Start(), resume.key) < 0 ? resume.key : run.Start();
        if (visit(run, from)) return true;
    }
    return false;
}

// Visits the runs in `index`, from the page's first LSP: `KeyAt` gives the index's key for an LSP key, `Holds` whether
// an LSP is still among those the index walk is for. Whether the page ended.
template <class Index, class KeyAt, class Holds, class Add>
bool VisitRuns(const Index& index, KeyAt keyAt, Holds holds, const TNQ_LSP_CB_S& resume, const LspFilter& filter,
               FilteredPage<Add>& page) {
    return ForEachRun(resume, filter, [&](const KeyRun& run, const TNQ_LSP_KEY_S& from) {
        for (const TNQ_LSP_CB_S& lsp : typename Index::Walk(index, index.FindOrNext(keyAt(from)))) {
            if (!run.Holds(lsp.key) || !holds(lsp)) break;
            if (page.Visit(lsp)) return true;
        }
        return false;
    });
}

// What the filter asks an LSP to lack: a forward in- or out-segment index, as the invalid index asks.
uint8_t LackAskedFor(const LspFilter& filter) {
    return (filter.hasInSeg && filter.inSegIndex == TNQ_INVALID_INDEX ? TNQ_LACKS_FORWARD_IN_SEG : 0) |
           (filter.hasOutSeg && filter.outSegIndex == TNQ_INVALID_INDEX ? TNQ_LACKS_FORWARD_OUT_SEG : 0);
}

// Visits the runs among the LSPs that lack at least what the filter asks. The index holds apart those that lack one
// segment and those that lack both, so that a run of the one and a run of the other are merged in the key tree's
// order.
template <class Add>
bool VisitLacking(const LspsBySegmentLack& index, uint8_t lack, const TNQ_LSP_CB_S& resume, const LspFilter& filter,
                  FilteredPage<Add>& page) {
    return ForEachRun(resume, filter, [&](const KeyRun& run, const TNQ_LSP_KEY_S& from) {
        const auto inRun = [&](const TNQ_LSP_CB_S* lsp, uint8_t kind) {
            return lsp && lsp->segmentLack == kind && run.Holds(lsp->key) ? lsp : nullptr;
        };
        std::array<const TNQ_LSP_CB_S*, 2> heads{};
        size_t kinds = 0;
        for (uint8_t kind = lack; kind <= TNQ_LACKS_FORWARD_SEGS; ++kind) {
            if ((kind & lack) == lack) heads[kinds++] = inRun(index.FindOrNext({kind, from}), kind);
        }
        for (;;) {
            const TNQ_LSP_CB_S** next = nullptr;
            for (const TNQ_LSP_CB_S*& head : heads) {
                if (head && (!next || TNQ_CompareLspKey(head->key, (*next)->key) < 0)) next = &head;
            }
            if (!next) return false;
            const TNQ_LSP_CB_S& lsp = **next;
            if (page.Visit(lsp)) return true;
            *next = inRun(index.Next(lsp), lsp.segmentLack);
        }
    });
}

// Visits the runs in the index of the tree by the end that the filter gives.
template <class Index, class Address, class Add>
bool VisitRunsOfEnd(const Index& index, const Address& end, const TNQ_LSP_CB_S& resume, const LspFilter& filter,
                    FilteredPage<Add>& page) {
    const auto keyAt = [&](const TNQ_LSP_KEY_S& key) { return LspEndKey<Address>{end, key}; };
    const auto holds = [&](const TNQ_LSP_CB_S& lsp) { return Index::KeyOf(lsp).end == end; };
    return VisitRuns(index, keyAt, holds, resume, filter, page);
}

// No two segments share an index, so an in- or out-segment index names the one LSP that may pass, the owner of the
// segment that has it, or none when no segment has it. The invalid index stands for every LSP without a forward
// segment, and names none: those are found in the index by what they lack.
bool NamesOneLsp(const LspFilter& filter, const TNQ_LSP_CB_S*& named, const TNQ_LOCAL_S& ctx) {
    if (filter.hasInSeg && filter.inSegIndex != TNQ_INVALID_INDEX) {
        const TNQ_IN_SEGMENT_CB_S* inSeg = ctx.lsps.inSegsByIndex.Find(filter.inSegIndex);
        named = inSeg ? inSeg->lsp : nullptr;
        return true;
    }
    if (filter.hasOutSeg && filter.outSegIndex != TNQ_INVALID_INDEX) {
        const TNQ_OUT_SEGMENT_CB_S* outSeg = ctx.lsps.outSegsByIndex.Find(filter.outSegIndex);
        named = outSeg ? outSeg->lsp : nullptr;
        return true;
    }
    return false;
}

// Visits the LSPs of the tree that may pass, from the page's first: those that lack a forward segment, when the filter
// asks for that; else, with an end of the LSP, those of that end in the tree's index by it; else those of the tree.
// Whether the page ended.
template <class Add>
bool VisitMayPass(const LspsByKey& tree, const TNQ_LSP_CB_S& resume, const LspFilter& filter, FilteredPage<Add>& page,
                  const LspStore& lsps) {
    using enum KeyField;
    if (const uint8_t lack = LackAskedFor(filter); lack != 0) {
        return VisitLacking(lsps.bySegmentLack, lack, resume, filter, page);
    }
    if (&tree == &lsps.ipv6ByKey) {
        if (Asks(Ipv6Egress, filter)) return VisitRunsOfEnd(lsps.ipv6ByEgress, filter.ipv6Egress, resume, filter, page);
        if (Asks(Ipv6Ingress, filter)) {
            return VisitRunsOfEnd(lsps.ipv6ByIngress, filter.ipv6Ingress, resume, filter, page);
        }
    } else {
        if (Asks(Egress, filter)) return VisitRunsOfEnd(lsps.byEgress, filter.egress, resume, filter, page);
        if (Asks(Ingress, filter)) return VisitRunsOfEnd(lsps.byIngress, filter.ingress, resume, filter, page);
    }
    const auto keyAt = [](const TNQ_LSP_KEY_S& key) -> const TNQ_LSP_KEY_S& { return key; };
    return VisitRuns(
        tree, keyAt, [](const TNQ_LSP_CB_S&) { return true; }, resume, filter, page);
}

// A filtered walk visits only the LSPs of the tree that may pass: the one that a segment index names, or, of each
// key type that the filter lets through, the run of the keys that begin with the fields that it asks for, among
// those that lack the forward segment that it asks them to lack, or else of the end that it asks for. Each begins at
// the page's first LSP or after it. The LSPs passed over would all fail the filter, so the page, its cursor and its
// result are those of the walk over every LSP.
template <class Add>
Result WalkFilteredLsps(const LspsByKey& tree, uint32_t cursor, uint32_t queryNum, const LspFilter& filter,
                        QOB_RESPONSE_S& response, Add add, TNQ_LOCAL_S& ctx) {
    // An LSP of a key type unknown here lies between the runs, and may pass.
    if (ctx.lsps.typeCounts.lsps[static_cast<size_t>(LspTypeSlot::Other)] != 0) {
        return WalkLsps(tree, cursor, queryNum, response, add, ctx);
    }
    TNQ_LSP_CB_S* const resume = WalkStart(tree, cursor);
    if (!resume) return TNQ_OK;
    FilteredPage<Add> page(tree, queryNum, response, add, ctx);

    if (const TNQ_LSP_CB_S* named = nullptr; NamesOneLsp(filter, named, ctx)) {
        if (named && named->byKey.IsLinked() && &ctx.lsps.TreeFor(named->key) == &tree &&
            TNQ_CompareLspKey(named->key, resume->key) >= 0 && page.Visit(*named)) {
            return page.ended;
        }
        return page.AtEnd();
    }
    return VisitMayPass(tree, *resume, filter, page, ctx.lsps) ? page.ended : page.AtEnd();
}

}  // namespace

Result TNQ_ProcQueryAllLspInfo(const YAX_MSG_S&, QOB_RESPONSE_S& response, uint32_t cursor, uint32_t queryNum,
                               TNQ_LOCAL_S& ctx) {
    const auto add = [&](const TNQ_LSP_CB_S& lsp) { return TNQ_ProcFillLspInfo(lsp, response, ctx); };
    return WalkLsps(ctx.lsps.byKey, cursor, queryNum, response, add, ctx);
}

Result TNQ_ProcQueryLspInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                            TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_ReadDisplayQuery(atom, condNum, queryNum, ctx) != TNQ_OK) return TNQ_ERR;

    be32 cursor{0};
    Result result = TNQ_OK;
    switch (TNQ_ReadDisplayCursor(request, cursor, result, ctx)) {
        case PageStart::Unreadable: return TNQ_OK;
        case PageStart::Failed: return result;
        case PageStart::First:
        case PageStart::Cursor: break;
    }
    if (condNum == 0) return TNQ_ProcQueryAllLspInfo(request, response, cursor, queryNum, ctx);

    LspFilter filter{};
    bool nothing = false;
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        const uint32_t value = condition.Number();
        switch (condition.fieldId) {
            case kIngress: filter.ingress = value; return TNQ_OK;
            case kEgress: filter.egress = value; return TNQ_OK;
            case kTunnelId:
                filter.tunnelId = static_cast<uint16_t>(value);
                filter.hasTunnelId = true;
                return TNQ_OK;
            case kInSegIndex:
                filter.inSegIndex = value;
                filter.hasInSeg = true;
                return TNQ_OK;
            case kOutSegIndex:
                filter.outSegIndex = value;
                filter.hasOutSeg = true;
                return TNQ_OK;
            case kXcIndex:
                filter.xcIndex = value;
                nothing = value == 0;
                return nothing ? TNQ_ERR_FAILED : TNQ_OK;
            case kKeyType: filter.keyType = static_cast<uint16_t>(value); return TNQ_OK;
            case kIpv6Ingress: return TNQ_CondIpv6Addr(condition, filter.ipv6Ingress) ? TNQ_OK : TNQ_ERR;
            case kIpv6Egress: return TNQ_CondIpv6Addr(condition, filter.ipv6Egress) ? TNQ_OK : TNQ_ERR;
            default: return TNQ_ERR;
        }
    };
    if (const Result read = TNQ_ReadDisplayConds(atom, condNum, apply, ctx); read != TNQ_OK) {
        return nothing ? TNQ_OK : TNQ_ERR;
    }
    if (filter.xcIndex != 0) {
        TNQ_CheckLspInfoByParam(TNQ_GetLspCbByXcIndex(filter.xcIndex, ctx), filter, response, ctx);
        return TNQ_OK;
    }
    const LspsByKey& tree = (filter.keyType & kIpv6TreeFilterBits) != 0 ? ctx.lsps.ipv6ByKey : ctx.lsps.byKey;
    const auto add = [&](const TNQ_LSP_CB_S& lsp) { return TNQ_CheckLspInfoByParam(&lsp, filter, response, ctx); };
    return WalkFilteredLsps(tree, cursor, queryNum, filter, response, add, ctx);
}
