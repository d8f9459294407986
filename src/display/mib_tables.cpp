// The tables of the MPLS-LSR MIB (cross-connects, in-segments, out-segments) and of the MPLS FTN MIB, served
// from the LSP and segment control blocks. A management agent reads a row by its index (query), the first row,
// and the rows after an index (next), whose index texts may be any text its walk came to: they are turned into
// the number from which the walk goes on.
#include "display/mib_tables.h"

#include <charconv>
#include <cstring>

#include "display/display.h"
#include "display/paging.h"
#include "store/in_segment.h"
#include "store/out_segment.h"
#include "tnq/text.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/mib_displays.h"

namespace {

// An LSP's cross-connect names its first in-segment and its first out-segment.
uint32_t FirstInSegIndex(const TNQ_LSP_CB_S& lsp) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    return inSeg ? inSeg->InSegIndex : 0;
}

uint32_t FirstOutSegIndex(const TNQ_LSP_CB_S& lsp) {
    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First();
    return outSeg ? outSeg->OutSegIndex : 0;
}

// The value of a condition's text up to its terminator, or the whole value when it has none.
std::string_view CondText(const QOB_FIELD_COND_S& condition) {
    const auto* chars = reinterpret_cast<const char*>(condition.value.data());
    return {chars, strnlen(chars, condition.value.size())};
}

// A plain decimal number; nothing is given for a text that is none or does not fit 32 bits.
std::optional<uint32_t> DecimalOf(std::string_view text) {
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

uint32_t PowerOfTen(size_t exponent) {
    uint32_t power = 1;
    for (size_t i = 0; i < exponent; ++i) power *= 10;  // wraps like the 32-bit arithmetic it stands for
    return power;
}

// As much of a text as a log line holds.
constexpr size_t kLogLine = 1024;

// Whether an index text is one that TNQ_StrToUint32ForMib reads: it is neither empty nor longer than its field.
bool IndexTextFits(std::string_view text, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "str is %s",
             FixedText<kLogLine>().Append("%.*s", static_cast<int>(text.size()), text.data()).c_str());
    if (text.empty() || text.size() > mibd::kIndexText) {
        TNQ_INFO(ctx, "faild to trans str to uint32, len=%u", static_cast<unsigned>(text.size()));
        return false;
    }
    return true;
}

// The number of an index text that fits, which is rewritten as the number the walk goes on from.
void ReadIndexText(std::span<char> text, uint32_t& number) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t digits = std::ranges::find_if_not(text, isDigit) - text.begin();
    const bool exact = digits == text.size();
    if (!exact && digits > 0) {
        // The walk goes on from the smallest number above the text: digits the text's own, the rest 0.
        if (text[digits] > '9') {
            size_t raised = digits - 1;
            ++text[raised];
            while (text[raised] > '9' && raised > 0) {
                text[raised] = '0';
                ++text[--raised];
            }
        }
        std::fill(text.begin() + static_cast<ptrdiff_t>(digits), text.end(), '0');
    }

    const char first = text.front();
    if (first > '9') {
        number = PowerOfTen(text.size());
    } else if (first >= '1') {
        if (const std::optional<uint32_t> value = DecimalOf({text.data(), text.size()})) {
            number = exact ? *value : *value - 1;
        }
    } else {
        number = text.size() == 1 ? 0 : PowerOfTen(text.size() - 1) - 1;
    }
}

// The conversion of an index text as a walk reads it: TNQ_StrToUint32ForMib on a copy, for it rewrites its text.
void WalkIndexOf(std::string_view text, uint32_t& number, TNQ_LOCAL_S& ctx) {
    if (!IndexTextFits(text, ctx)) return;
    std::array<char, mibd::kIndexText> copy{};
    std::ranges::copy(text, copy.begin());
    ReadIndexText(std::span(copy).first(text.size()), number);
}

// What the out-segment condition says. Its value is the index's octet string: a 32-bit length and then the
// octets that the condition's descriptor leaves room for. Of an octet string longer than its room, or of
// more than 11 octets, the index is left as it was.
struct OutSegCondition {
    enum class Read : uint8_t { Index, Unchanged, LastCondition };
    Read read = Read::Unchanged;
    uint32_t index = 0;
};

constexpr uint32_t kNoOutSegment = 0xFFFFFFFF;
constexpr size_t kOutSegOctets = mibd::kIndexText - 1;

OutSegCondition ReadOutSegCondition(const QOB_FIELD_COND_S& condition, bool walk, TNQ_LOCAL_S& ctx) {
    OutSegCondition result;
    if (!Holds<be32>(condition.value)) return result;
    const uint32_t length = Load<be32>(condition.value);
    const Bytes octets = condition.value.subspan(sizeof(be32));
    if (length > octets.size()) return result;

    if (length > 0 && octets[0] == 0) {
        // One zero octet is the index of no out-segment; in a descriptor of width 2 it stands for none at all.
        if (octets.size() == 2) return {OutSegCondition::Read::LastCondition, kNoOutSegment};
        if (length == 1) return {OutSegCondition::Read::LastCondition, 0};
    }
    if (length > kOutSegOctets) return result;

    std::array<char, mibd::kIndexText> text{};
    for (size_t i = 0; i < length; ++i) text[i] = octets[i] == 0 ? '\x01' : static_cast<char>(octets[i]);
    const std::string_view asText(text.data(), length);
    result.index = 0;
    if (walk) {
        TNQ_INFO(ctx, "uiOutSegIndex = %x %x %x", static_cast<unsigned>(text[0]), static_cast<unsigned>(text[1]),
                 static_cast<unsigned>(text[2]));
        WalkIndexOf(asText, result.index, ctx);
        TNQ_INFO(ctx, "get outseg index =%d", result.index);
    } else {
        WalkIndexOf(asText, result.index, ctx);
    }
    result.read = OutSegCondition::Read::Index;
    return result;
}

// The three indexes a cross-connect condition list gives; a walk's own texts go through the walk's conversion.
struct XcIndexes {
    uint32_t xc = 0;
    uint32_t in = 0;
    uint32_t out = 0;
};

Result ReadXcConditions(const QOB_ATOM_S& atom, uint8_t count, bool walk, XcIndexes& indexes, TNQ_LOCAL_S& ctx) {
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR;
        }
        switch (condition.fieldId) {
            case mibd::kXcIndexField:
                if (walk) {
                    WalkIndexOf(CondText(condition), indexes.xc, ctx);
                    TNQ_INFO(ctx, "xcindex2=%u", indexes.xc);
                } else {
                    indexes.xc = DecimalOf(CondText(condition)).value_or(0);
                }
                break;
            case mibd::kInSegmentField:
                if (walk) {
                    WalkIndexOf(CondText(condition), indexes.in, ctx);
                    TNQ_INFO(ctx, "get inseg index =%d", indexes.in);
                } else {
                    indexes.in = DecimalOf(CondText(condition)).value_or(0);
                }
                break;
            case mibd::kOutSegmentField: {
                const OutSegCondition read = ReadOutSegCondition(condition, walk, ctx);
                if (read.read != OutSegCondition::Read::Unchanged) indexes.out = read.index;
                if (read.read == OutSegCondition::Read::LastCondition) return TNQ_OK;
                break;
            }
            default: break;
        }
    }
    return TNQ_OK;
}

template <size_t N>
void IndexText(uint32_t number, char (&field)[N], TNQ_LOCAL_S& ctx) {
    TNQ_QOB_Digit2Str(number, std::span<char>(field), ctx);
}

// A zero-terminated decimal text, as the segments name their LSP's cross-connect.
template <size_t N>
void TerminatedText(uint32_t number, char (&field)[N]) {
    std::memset(field, 0, N);
    std::to_chars(field, field + N - 1, number);
}

template <size_t N>
void PointerText(const char* text, char (&field)[N]) {
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

// The row of an LSP. The record of the first row leaves an in-segment index of 0 unwritten; the others write "0".
Result AddXcRow(const TNQ_LSP_CB_S& lsp, uint32_t inIndex, uint32_t outIndex, bool writeInZero,
                QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    mibd::XcRecord record{};
    IndexText(lsp.LspXcIndex, record.xcIndex, ctx);
    if (inIndex != 0) {
        TNQ_INFO(ctx, "Set InIndex = %u", inIndex);
        IndexText(inIndex, record.inSegmentIndex, ctx);
    } else if (writeInZero) {
        record.inSegmentIndex[0] = '0';
    }
    if (outIndex != 0) {
        IndexText(outIndex, record.outSegmentIndex, ctx);
        const size_t length = strnlen(record.outSegmentIndex, sizeof(record.outSegmentIndex));
        record.outSegmentIndexLength = static_cast<uint32_t>(length);
        // Ten digits at most, so the text ends inside its field.
        TNQ_INFO(ctx, "Set OutIndex = %u, strOutIndex=%s, len = %u", outIndex, record.outSegmentIndex,
                 static_cast<unsigned>(length));
    } else {
        record.outSegmentIndexLength = 1;  // the one zero octet of no out-segment
    }
    record.lspId = lsp.key.lspId;
    record.labelStackIndex[0] = '0';
    record.owner = mibd::kOwnerRsvpTe;
    record.rowStatus = mibd::kStatusUp;
    record.adminStatus = mibd::kStatusUp;
    record.operStatus = lsp.LspState == TNQ_LSP_UP ? mibd::kStatusUp : mibd::kStatusDown;
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_LDPMIBXC, ctx);
}

// The row of a query by index or of a walk, whose in-segment index 0 shows as "0".
Result AddWalkXcRow(const TNQ_LSP_CB_S& lsp, uint32_t inIndex, uint32_t outIndex, QOB_RESPONSE_S& response,
                    TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_AddXcRecord, InIndex = %d, OutIndex = %u", inIndex, outIndex);
    return AddXcRow(lsp, inIndex, outIndex, true, response, ctx);
}

// The query number of a walk: 1 when it is not given, since a walk without a page length would take the
// whole table in one call.
uint32_t WalkQueryNum(const QOB_ATOM_S& atom) {
    uint32_t queryNum = 0;
    return QOB_GetQueryNum(atom, queryNum) == ZOK_OK && queryNum != 0 ? queryNum : 1;
}

// The cursor of a walk's page, when its request carries one that is readable and not 0.
std::optional<uint32_t> WalkCursor(const YAX_MSG_S& request) {
    const uint16_t size = QOB_GetOptionSize(request);
    if (size == 0 || size == QOB_OPTION_UNREADABLE) return std::nullopt;
    be32 cursor = 0;
    if (QOB_GetOptionData(request, cursor) != ZOK_OK || cursor == 0u) return std::nullopt;
    return uint32_t{cursor};
}

// Ends a full page whose walk has more to give: the last row's index and code 2.
void LeaveWalkCursor(QOB_RESPONSE_S& response, uint32_t lastIndex, TNQ_LOCAL_S& ctx) {
    TNQ_LeavePageCursor(response, be32{lastIndex}, ctx);
}

// ---- The segment tables ----

void FillSegmentRow(const TNQ_IN_SEGMENT_CB_S& inSeg, mibd::InSegmentRecord& record, TNQ_LOCAL_S& ctx) {
    IndexText(inSeg.InSegIndex, record.index, ctx);
    record.ifIndex = inSeg.key.InIfIndex == 0xFFFFFFFF ? 0 : inSeg.key.InIfIndex;
    record.label = inSeg.key.InLabel;
    PointerText("0.0", record.labelPointer);
    record.popCount = 1;
    record.addressFamily = mibd::kIpv4;
    TerminatedText(inSeg.lsp->LspXcIndex, record.xcIndex);
    record.owner = mibd::kOwnerRsvpTe;
    PointerText("0.0", record.trafficParameters);
}

void FillSegmentRow(const TNQ_OUT_SEGMENT_CB_S& outSeg, mibd::OutSegmentRecord& record, TNQ_LOCAL_S& ctx) {
    IndexText(outSeg.OutSegIndex, record.index, ctx);
    record.ifIndex = outSeg.key.OutIfIndex;
    record.pushTopLabel = mibd::kTrue;
    record.topLabel = outSeg.key.OutLabel;
    PointerText("0.0", record.topLabelPointer);
    record.nextHopAddressType = mibd::kIpv4;
    record.nextHop = outSeg.key.NextHopAddr;
    TerminatedText(outSeg.lsp->LspXcIndex, record.xcIndex);
    record.owner = mibd::kOwnerRsvpTe;
    PointerText("0.0", record.trafficParameters);
}

// What tells the two segment tables apart.
template <class Segment>
struct SegmentTable;

template <>
struct SegmentTable<TNQ_IN_SEGMENT_CB_S> {
    using Record = mibd::InSegmentRecord;
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_LDPMIBINSEG;
    static constexpr const char* kIndexLog = "Got uiInSegIndex = 0x%x\n";
    static const InSegsByIndex& Tree(const TNQ_LOCAL_S& ctx) { return ctx.lsps.inSegsByIndex; }
    static uint32_t IndexOf(const TNQ_IN_SEGMENT_CB_S& inSeg) { return inSeg.InSegIndex; }
};

template <>
struct SegmentTable<TNQ_OUT_SEGMENT_CB_S> {
    using Record = mibd::OutSegmentRecord;
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_LDPMIBOUTSEG;
    static constexpr const char* kIndexLog = "Got uiOutSegIndex = 0x%x\n";
    static const OutSegsByIndex& Tree(const TNQ_LOCAL_S& ctx) { return ctx.lsps.outSegsByIndex; }
    static uint32_t IndexOf(const TNQ_OUT_SEGMENT_CB_S& outSeg) { return outSeg.OutSegIndex; }
};

// A segment is listed only while it belongs to an LSP.
template <class Segment>
bool BelongsToLsp(const Segment& segment) {
    return segment.lsp != nullptr;
}

template <class Segment>
Result AddSegmentRow(const Segment& segment, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    typename SegmentTable<Segment>::Record record{};
    FillSegmentRow(segment, record, ctx);
    return TNQ_AddDisplayRecord(response, record, SegmentTable<Segment>::kClassId, ctx);
}

// The index that the conditions give (field 1), 0 without one; TNQ_ERR when a condition cannot be read.
template <class Segment>
Result ReadSegmentIndex(const QOB_ATOM_S& atom, uint32_t& index, TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "ucCondNum=%d", count);
    const Result read = TNQ_ReadDisplayConds(
        atom, count,
        [&](const QOB_FIELD_COND_S& condition) {
            if (condition.fieldId == mibd::kSegmentIndexField) WalkIndexOf(CondText(condition), index, ctx);
            return TNQ_OK;
        },
        ctx);
    TNQ_INFO(ctx, SegmentTable<Segment>::kIndexLog, index);
    return read;
}

template <class Segment>
Result GetSegmentRow(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_OK;
    uint32_t index = 0;
    if (ReadSegmentIndex<Segment>(atom, index, ctx) != TNQ_OK) return TNQ_OK;
    const Segment* segment = SegmentTable<Segment>::Tree(ctx).Find(index);
    if (segment && BelongsToLsp(*segment)) AddSegmentRow(*segment, response, ctx);
    return TNQ_OK;
}

// The first segment that belongs to an LSP: a table whose first segment has none is not empty for that.
template <class Segment>
Result GetFirstSegmentRow(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_OK;
    const auto& tree = SegmentTable<Segment>::Tree(ctx);
    for (const Segment* segment = tree.First(); segment; segment = tree.Next(*segment)) {
        if (BelongsToLsp(*segment)) return AddSegmentRow(*segment, response, ctx);
    }
    return TNQ_OK;
}

template <class Segment>
void GetNextSegmentRows(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return;
    const uint32_t queryNum = WalkQueryNum(atom);
    uint32_t index = 0;
    if (ReadSegmentIndex<Segment>(atom, index, ctx) != TNQ_OK) return;
    if (const std::optional<uint32_t> cursor = WalkCursor(request)) index = *cursor;

    const auto& tree = SegmentTable<Segment>::Tree(ctx);
    uint32_t added = 0;
    uint32_t lastIndex = 0;
    for (const Segment* segment = tree.FindNext(index); segment; segment = tree.Next(*segment)) {
        if (!BelongsToLsp(*segment)) continue;
        if (AddSegmentRow(*segment, response, ctx) != TNQ_OK) {
            // A response holds fewer rows than a large query number may ask for. The next page goes on strictly
            // after the last row this one holds, so with the segment that did not fit.
            if (added != 0) LeaveWalkCursor(response, lastIndex, ctx);
            return;
        }
        lastIndex = SegmentTable<Segment>::IndexOf(*segment);
        if (++added < queryNum) continue;
        if (tree.Next(*segment)) LeaveWalkCursor(response, lastIndex, ctx);
        return;
    }
}

// ---- The cross-connect walk ----

// The in-segment index by which an LSP follows the asked one, or nothing when it does not follow it.
std::optional<uint32_t> NextInSegInLsp(const TNQ_LSP_CB_S& lsp, uint32_t inIndex, TNQ_LOCAL_S& ctx) {
    uint32_t found = 0;
    if (TNQ_GetNextInSegInLspForMib(lsp, inIndex, found, ctx) != TNQ_OK) return std::nullopt;
    return found;
}

std::optional<uint32_t> NextOutSegInLsp(const TNQ_LSP_CB_S& lsp, uint32_t outIndex, TNQ_LOCAL_S& ctx) {
    uint32_t found = 0;
    if (TNQ_GetNextOutSegInLspForMib(lsp, outIndex, found, ctx) != TNQ_OK) return std::nullopt;
    return found;
}

}  // namespace

// ---- Index texts ----

void TNQ_StrToUint32ForMib(std::span<char> text, uint32_t& number, TNQ_LOCAL_S& ctx) {
    if (IndexTextFits({text.data(), text.size()}, ctx)) ReadIndexText(text, number);
}

void TNQ_QOB_Digit2Str(uint32_t number, std::span<char> field, TNQ_LOCAL_S&) {
    std::ranges::fill(field, '\0');
    char digits[10];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    std::copy_n(digits, std::min<size_t>(end - digits, field.size()), field.begin());
}

// ---- The cross-connect table ----

void TNQ_AddXcRecord(const TNQ_LSP_CB_S& lsp, uint32_t inIndex, uint32_t outIndex, QOB_RESPONSE_S& response,
                     TNQ_LOCAL_S& ctx) {
    AddWalkXcRow(lsp, inIndex, outIndex, response, ctx);
}

void TNQ_AddFirstXcRecord(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    AddXcRow(lsp, FirstInSegIndex(lsp), FirstOutSegIndex(lsp), false, response, ctx);
}

Result TNQ_GetNextInSegInLspForMib(const TNQ_LSP_CB_S& lsp, uint32_t inIndex, uint32_t& found, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    if (inIndex == 0) {
        found = inSeg ? inSeg->InSegIndex : 0;
        return TNQ_OK;
    }
    if (!inSeg || inSeg->InSegIndex < inIndex) {
        TNQ_INFO(ctx, "return error,continue.");
        return TNQ_ERR_FAILED;
    }
    found = inSeg->InSegIndex;
    return TNQ_OK;
}

Result TNQ_GetNextOutSegInLspForMib(const TNQ_LSP_CB_S& lsp, uint32_t outIndex, uint32_t& found, TNQ_LOCAL_S&) {
    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First();
    if (outIndex == 0) {
        found = outSeg ? outSeg->OutSegIndex : 0;
        return TNQ_OK;
    }
    if (!outSeg || outSeg->OutSegIndex <= outIndex) return TNQ_ERR_FAILED;
    found = outSeg->OutSegIndex;
    return TNQ_OK;
}

Result TNQ_GetXcTbl(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_OK;
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "ucCondNum=%d", count);
    XcIndexes asked;
    if (ReadXcConditions(atom, count, false, asked, ctx) != TNQ_OK) return TNQ_OK;
    TNQ_INFO(ctx, "Got uiXcIndex = 0x%x, inSegIndex = 0x%x outSegindex = 0x%x\n", asked.xc, asked.in, asked.out);

    const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(asked.xc);
    if (!lsp) return TNQ_OK;
    if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp->inSegs.First()) {
        if (inSeg->InSegIndex != asked.in) {
            TNQ_INFO(ctx, "InSegCb is valid, get inIndex = %u, paraIndex = %u, return", inSeg->InSegIndex, asked.in);
            return TNQ_OK;
        }
    } else if (asked.in != 0) {
        TNQ_INFO(ctx, "InsegCb is NULL, inIndex = %u,return.", asked.in);
        return TNQ_OK;
    }
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.First()) {
        if (outSeg->OutSegIndex != asked.out) {
            TNQ_INFO(ctx, "OutSegCb is valid, get OutIndex = %u, paraOutIndex=%u, return", outSeg->OutSegIndex,
                     asked.out);
            return TNQ_OK;
        }
    } else if (asked.out != 0) {
        TNQ_INFO(ctx, "OutsegCb is NULL, OutIndex = %u,return.", asked.out);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Lspcb is valid, xcindex=%u, OutIndex=%u, InIndex=%u", asked.xc, asked.out, asked.in);
    TNQ_AddXcRecord(*lsp, asked.in, asked.out, response, ctx);
    return TNQ_OK;
}

Result TNQ_GetFirstXcTbl(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_OK;
    if (const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.First()) TNQ_AddFirstXcRecord(*lsp, response, ctx);
    return TNQ_OK;
}

// The rows after the asked (XC, in, out) index. The in- and out-segment indexes weigh only with the LSP of
// exactly the asked XC index; a page goes on strictly after the last row of the one before.
Result TNQ_GetNextXcTbl(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_OK;
    QOB_FIELD_COND_S probe;
    if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, 0, probe); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "Fail to get field value return %d", result);
        return TNQ_OK;
    }
    const uint32_t queryNum = WalkQueryNum(atom);
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "ucCondNum=%d", count);
    XcIndexes asked;
    if (ReadXcConditions(atom, count, true, asked, ctx) != TNQ_OK) return TNQ_OK;
    const std::optional<uint32_t> cursor = WalkCursor(request);
    if (cursor) asked = {*cursor, 0, 0};
    TNQ_INFO(ctx, "Got uiXcIndex = 0x%x, inIndex = 0x%x, outIndex = 0x%x\n", asked.xc, asked.in, asked.out);

    const auto& tree = ctx.lsps.byXcIndex;
    const TNQ_LSP_CB_S* lsp = cursor ? tree.FindNext(asked.xc) : tree.FindOrNext(asked.xc);
    uint32_t in = lsp && lsp->LspXcIndex == asked.xc ? asked.in : 0;
    uint32_t out = lsp && lsp->LspXcIndex == asked.xc ? asked.out : 0;
    uint32_t added = 0;
    uint32_t lastIndex = 0;
    for (; lsp; lsp = tree.Next(*lsp), in = 0, out = 0) {
        const std::optional<uint32_t> foundIn = NextInSegInLsp(*lsp, in, ctx);
        const std::optional<uint32_t> foundOut = foundIn ? NextOutSegInLsp(*lsp, out, ctx) : std::nullopt;
        if (!foundOut || (*foundIn == in && *foundOut == out)) continue;
        if (AddWalkXcRow(*lsp, *foundIn, *foundOut, response, ctx) != TNQ_OK) {
            // A response holds fewer rows than a large query number may ask for. The next page goes on strictly
            // after the last row this one holds, so with the LSP that did not fit; a cursor past it would lose it.
            if (added != 0) LeaveWalkCursor(response, lastIndex, ctx);
            break;
        }
        lastIndex = lsp->LspXcIndex;
        if (++added < queryNum) continue;
        if (tree.Next(*lsp)) LeaveWalkCursor(response, lsp->LspXcIndex, ctx);
        break;
    }
    return TNQ_OK;
}

// ---- The segment tables ----

void TNQ_AddInSegmentRecord(const TNQ_IN_SEGMENT_CB_S& inSeg, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    AddSegmentRow(inSeg, response, ctx);
}

void TNQ_AddOutSegmentRecord(const TNQ_OUT_SEGMENT_CB_S& outSeg, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    AddSegmentRow(outSeg, response, ctx);
}

Result TNQ_GetInSegmentTbl(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    return GetSegmentRow<TNQ_IN_SEGMENT_CB_S>(atom, response, ctx);
}

Result TNQ_GetOutSegmentTbl(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    return GetSegmentRow<TNQ_OUT_SEGMENT_CB_S>(atom, response, ctx);
}

Result TNQ_GetFirstInSegmentTbl(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    return GetFirstSegmentRow<TNQ_IN_SEGMENT_CB_S>(response, ctx);
}

Result TNQ_GetFirstOutSegmentTbl(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    return GetFirstSegmentRow<TNQ_OUT_SEGMENT_CB_S>(response, ctx);
}

Result TNQ_GetNextInSegmentTbl(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    GetNextSegmentRows<TNQ_IN_SEGMENT_CB_S>(request, atom, response, ctx);
    return TNQ_OK;
}

Result TNQ_GetNextOutSegmentTbl(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                TNQ_LOCAL_S& ctx) {
    GetNextSegmentRows<TNQ_OUT_SEGMENT_CB_S>(request, atom, response, ctx);
    return TNQ_OK;
}

// ---- The FTN table ----

void TNQ_AddFtnTableRecord(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    mibd::FtnRecord record{};
    record.index = lsp.LspXcIndex;
    record.rowStatus = mibd::kStatusUp;
    record.mask = 0x40;
    record.addressType = mibd::kIpv4;
    record.destinationMin = lsp.key.Ipv4().egress;
    record.destinationMax = lsp.key.Ipv4().egress;
    record.actionType = mibd::kRedirectLsp;
    PointerText(mibd::kXcRowOid, record.actionPointer);
    const size_t prefix = sizeof(mibd::kXcRowOid) - 1;
    std::to_chars(record.actionPointer + prefix, std::end(record.actionPointer) - 1, lsp.LspXcIndex);
    record.storageType = mibd::kStorageVolatile;
    TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_LDPMIBFTN, ctx);
}

void TNQ_GetSpecifyFtnTable(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "Get Mpls Ftn Tbl: QOB_AddQueryRec return %d", result);
        return;
    }
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "Get Mpls Ftn Tbl: QOB_GetCondNum return %d", result);
        return;
    }
    uint32_t index = 0;
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "Get Mpls Ftn Tbl: QOB_GetTblFldCond return %d", result);
            return;
        }
        if (condition.fieldId == mibd::kFtnIndexField) index = condition.Number();
    }

    const auto& tree = ctx.lsps.byXcIndex;
    const TNQ_LSP_CB_S* lsp = opCode == QOB_OP_QUERY  ? tree.Find(index)
                              : opCode == QOB_OP_NEXT ? tree.FindNext(index)
                                                      : nullptr;
    if (lsp) TNQ_AddFtnTableRecord(*lsp, response, ctx);
}
