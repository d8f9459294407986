// The cross-connect displays, mostly of P2MP LSPs: the base record of an LSP, or of all P2MP LSPs a page
// at a time, and the in-segments, out-segments and leaves of one LSP, all of them in one answer.
//
// Each class names its LSP by four conditions through a map of its own from the parts of the key to field
// ids. The XC base listing visits only the P2MP LSPs, which lie together in the key tree, so it begins at
// the first of them and ends after the last.
#include "display/display.h"
#include "display/paging.h"
#include "display/static_display.h"
#include "store/lsp_lookup.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::xc;

enum KeyPart : uint8_t { kIngressPart = 0, kP2mpIdPart = 1, kLspIdPart = 2, kTunnelIdPart = 3, kLeafPart = 5 };
constexpr uint8_t kKeyParts[] = {kIngressPart, kP2mpIdPart, kLspIdPart, kTunnelIdPart, kLeafPart};

constexpr uint8_t kNamingConditions = 4;

using FieldMap = uint8_t (*)(uint8_t part);

struct InterfaceFilter {
    uint32_t inIfIndex;
    uint32_t outIfIndex;
};

XcPartHead HeadOf(const TNQ_LSP_KEY_S& key) { return {key.tunnelId, key.ipv4.sender, key.lspId, key.ipv4.egress}; }

// The first key of the P2MP LSPs.
TNQ_LSP_KEY_S FirstP2mpKey() { return MakeLspKey(LspKeyType::P2mp, 0, 0, {}); }

}  // namespace

uint8_t TNQ_MapFidForTnqXcBaseInfo(uint8_t part) {
    constexpr uint8_t fields[] = {2, 5, 3, 1};
    return part < std::size(fields) ? fields[part] : 0;
}
uint8_t TNQ_MapFidForTnqInSegment(uint8_t part) {
    constexpr uint8_t fields[] = {2, 4, 3, 1};
    return part < std::size(fields) ? fields[part] : 0;
}
uint8_t TNQ_MapFidForTnqOutSegment(uint8_t part) { return TNQ_MapFidForTnqInSegment(part); }
uint8_t TNQ_MapFidForTnqXcLeaf(uint8_t part) { return part == kLeafPart ? 5 : TNQ_MapFidForTnqInSegment(part); }

void TNQ_SmpAdpP2mpLsrType(NodeRole role, uint32_t& lsrType, TNQ_LOCAL_S&) {
    switch (role) {
        case NodeRole::Ingress: lsrType = 1; return;
        case NodeRole::Transit: lsrType = 2; return;
        case NodeRole::Egress: lsrType = 3; return;
        case NodeRole::Bud: lsrType = 5; return;
        default: TNQ_REPORT_FAULT("LsrRole %u", Raw(role));
    }
}

// The key so far, and 4396 for a field that no part of the key has.
Result TNQ_GetP2mpLeafKey(const QOB_ATOM_S& atom, uint8_t count, FieldMap map, TNQ_LSP_KEY_S& key, Ipv4Addr& leaf,
                          TNQ_LOCAL_S& ctx) {
    key = MakeLspKey(LspKeyType::P2mp, 0, 0, {});
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        const uint8_t* part = std::ranges::find(kKeyParts, condition.fieldId, map);
        if (condition.fieldId == 0 || part == std::end(kKeyParts)) {
            TNQ_ERROR(ctx, "Unknown FID: %d\n", condition.fieldId);
            return TNQ_ERR_FAILED;
        }
        const uint32_t value = condition.Number();
        switch (*part) {
            case kIngressPart: key.ipv4.extTunnelId = key.ipv4.sender = value; break;
            case kP2mpIdPart: key.ipv4.egress = value; break;
            case kLspIdPart: key.lspId = static_cast<uint16_t>(value); break;
            case kTunnelIdPart: key.tunnelId = static_cast<uint16_t>(value); break;
            default: leaf = value; break;
        }
        return TNQ_OK;
    };
    return TNQ_ReadDisplayConds(atom, count, apply, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR_FAILED;
}

Result TNQ_GetP2mpLspKey(const QOB_ATOM_S& atom, uint8_t count, FieldMap map, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    Ipv4Addr unused = 0;
    return TNQ_GetP2mpLeafKey(atom, count, map, key, unused, ctx);
}

Result TNQ_ProcQueryXcBaseInfoCond(const QOB_ATOM_S& atom, uint8_t count, InterfaceFilter& filter, TNQ_LOCAL_S& ctx) {
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        if (condition.value.size() != sizeof(uint32_t)) return TNQ_OK;
        if (condition.fieldId == kInIfFilterField) {
            filter.inIfIndex = condition.Number();
            TNQ_INFO(ctx, "Filter inIndex is %u", filter.inIfIndex);
        } else if (condition.fieldId == kOutIfFilterField) {
            filter.outIfIndex = condition.Number();
            TNQ_INFO(ctx, "Filter outIndex is %u", filter.outIfIndex);
        }
        return TNQ_OK;
    };
    return TNQ_ReadDisplayConds(atom, count, apply, ctx);
}

bool TNQ_ProcP2mpLspIfMatchQryCond(const TNQ_LSP_CB_S& lsp, const InterfaceFilter& filter, TNQ_LOCAL_S&) {
    if (filter.inIfIndex != 0) {
        for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
            if (inSeg.key.InIfIndex == filter.inIfIndex) return true;
        }
        return false;
    }
    if (filter.outIfIndex != 0) {
        for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
            if (outSeg.key.OutIfIndex == filter.outIfIndex) return true;
        }
        return false;
    }
    return true;
}

uint32_t TNQ_TransferLsrRoleToQryRecord(NodeRole role) {
    // Roles past the bud: 16 a bud's egress side, 32 none.
    constexpr uint32_t kOfRole16 = 4;
    switch (Raw(role)) {
        case 1: return 1;
        case 2: return 2;
        case 4: return 3;
        case 8: return 5;
        case 16: return kOfRole16;
        case 32: return 0;
        default: TNQ_REPORT_FAULT("LsrRole %u", Raw(role)); return 0;
    }
}

void TNQ_FillLspXcBaseDataInfo(XcBaseRecord& record, const TNQ_LSP_CB_S& lsp) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    record.tunnelId = key.tunnelId;
    record.ingress = key.ipv4.sender;
    record.lspId = key.lspId;
    record.p2mpId = key.ipv4.egress;
    record.lspXcIndex = lsp.LspXcIndex;
    record.mtu = lsp.Mtu;
    if (const ZOK_SYSTIME_S* time = lsp.createTimeStamp) {
        record.year = time->year;
        record.month = time->month;
        record.day = time->day;
        record.hour = time->hour;
        record.minute = time->minute;
        record.second = time->second;
        record.weekday = time->weekday;
        record.millisecond = time->millisecond;
    }
    record.leafCount = static_cast<uint32_t>(lsp.leaves.Size());
    record.lsrType = TNQ_TransferLsrRoleToQryRecord(lsp.LsrRole);
    record.inSegCount = lsp.P2mpInSegCbCount;
    record.outSegCount = lsp.P2mpOutSegCbCount;
    record.setupPriority = lsp.bandwidth.ucLspSetupPriority;
    record.holdingPriority = lsp.bandwidth.ucLspHoldingPriority;
    std::ranges::copy(lsp.bandwidth.auiBwStart, record.bandwidth.begin());
}

Result TNQ_FillLspXcBaseInfo(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    XcBaseRecord record{};
    TNQ_FillLspXcBaseDataInfo(record, lsp);
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TNQXCBASEINFO, ctx);
}

Result TNQ_ProcQueryGetNextLspCb(const YAX_MSG_S& request, const TNQ_LSP_CB_S*& lsp, TNQ_LOCAL_S& ctx) {
    lsp = nullptr;
    LspKeyCursor cursor{};
    Result result = TNQ_OK;
    switch (TNQ_ReadDisplayCursor(request, cursor, result, ctx)) {
        case PageStart::Unreadable:
        case PageStart::Failed: return TNQ_ERR;
        case PageStart::First: lsp = ctx.lsps.byKey.First(); return TNQ_OK;
        case PageStart::Cursor: lsp = ctx.lsps.byKey.FindOrNext(TNQ_LspKeyOfCursor(cursor)); return TNQ_OK;
    }
    return TNQ_ERR;
}

namespace {

void ListXcBases(const YAX_MSG_S& request, const InterfaceFilter& filter, uint32_t queryNum, QOB_RESPONSE_S& response,
                 TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = nullptr;
    if (TNQ_ProcQueryGetNextLspCb(request, lsp, ctx) != TNQ_OK || !lsp) return;
    // What lies before the P2MP LSPs adds nothing; what lies after them neither, unless a full page must say
    // that more follows.
    if (lsp->key.type < LspKeyType::P2mp) lsp = ctx.lsps.byKey.FindOrNext(FirstP2mpKey());
    uint32_t count = 0;
    for (; lsp; lsp = ctx.lsps.byKey.Next(*lsp)) {
        if (count >= queryNum) {
            TNQ_LeaveNextPage(response, TNQ_LspKeyCursorOf(lsp->key), ctx);
            return;
        }
        if (lsp->key.type != LspKeyType::P2mp) return;
        if (!TNQ_ProcP2mpLspIfMatchQryCond(*lsp, filter, ctx)) continue;
        if (TNQ_FillLspXcBaseInfo(*lsp, response, ctx) != TNQ_OK && count != 0) {
            // The response is full before the query number: the next page begins with the LSP that did not fit.
            TNQ_LeaveNextPage(response, TNQ_LspKeyCursorOf(lsp->key), ctx);
            return;
        }
        ++count;
    }
}

}  // namespace

Result TNQ_ProcQueryXcBaseInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_ReadDisplayQuery(atom, condNum, queryNum, ctx) != TNQ_OK) return TNQ_ERR;
    InterfaceFilter filter{};
    TNQ_ProcQueryXcBaseInfoCond(atom, condNum, filter, ctx);
    if (condNum != kNamingConditions) {
        ListXcBases(request, filter, queryNum, response, ctx);
        return TNQ_OK;
    }
    TNQ_LSP_KEY_S key{};
    TNQ_GetP2mpLspKey(atom, condNum, TNQ_MapFidForTnqXcBaseInfo, key, ctx);
    if (const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx)) TNQ_FillLspXcBaseInfo(*lsp, response, ctx);
    return TNQ_OK;
}

Result TNQ_RespondInSegmentRecords(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    InSegmentRecord record{};
    record.head = HeadOf(lsp.key);
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        record.inIfIndex = inSeg.key.InIfIndex;
        record.inLabel = inSeg.key.InLabel;
        record.active = inSeg.ActiveFlag ? 1 : 0;
        record.inSegIndex = inSeg.InSegIndex;
        record.prevHop = inSeg.key.PrevHopAddr;
        record.labelState = inSeg.LabelState;
        if (TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TNQINSEGMENT, ctx) != TNQ_OK) return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_RespondOutSegmentRecords(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    OutSegmentRecord record{};
    record.head = HeadOf(lsp.key);
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        TNQ_INFO(ctx, "NextHop: 0x%x, OutIf: 0x%x, Mtu: %u", outSeg.key.NextHopAddr, outSeg.key.OutIfIndex, outSeg.Mtu);
        record.outIfIndex = outSeg.key.OutIfIndex;
        record.outLabel = outSeg.key.OutLabel;
        record.nextHop = outSeg.key.NextHopAddr;
        record.outSegIndex = outSeg.OutSegIndex;
        record.mtu = outSeg.Mtu;
        if (TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TNQOUTSEGMENT, ctx) != TNQ_OK) return TNQ_ERR;
    }
    return TNQ_OK;
}

void TNQ_TransSysSec2AgeStr(char* text, size_t size, uint32_t age) {
    constexpr uint32_t kSecondsPerHour = 3600;
    constexpr uint32_t kHourWrap = 65536;
    const uint32_t hours = (age / kSecondsPerHour) % kHourWrap;
    std::snprintf(text, size, "%04ud%02uh%02dm%02ds", hours / 24, hours % 24, static_cast<int>(age / 60 % 60),
                  static_cast<int>(age % 60));
}

Result TNQ_RespondLeafRecords(const TNQ_LSP_CB_S& lsp, Ipv4Addr address, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    LeafRecord record{};
    record.head = HeadOf(lsp.key);
    for (const TNQ_LEAF_CB_S& leaf : lsp.leaves) {
        if (address != 0 && leaf.key.address != address) continue;
        const auto now = static_cast<uint32_t>(ZOK_SystimeMs() / 1000);
        record.address = leaf.key.address;
        record.age = {};
        TNQ_TransSysSec2AgeStr(record.age.data(), record.age.size(), now - leaf.LeafUpTime);
        if (TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TNQXCLEAF, ctx) != TNQ_OK) return TNQ_ERR;
    }
    return TNQ_OK;
}

namespace {

// The one LSP that the conditions name, if they are as many as the class takes; TNQ_ERR when they cannot
// be counted.
Result NamedLsp(const QOB_ATOM_S& atom, FieldMap map, uint8_t most, const TNQ_LSP_CB_S*& lsp, Ipv4Addr& leaf,
                TNQ_LOCAL_S& ctx) {
    lsp = nullptr;
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR;
    }
    if (count < kNamingConditions || count > most) return TNQ_OK;
    TNQ_LSP_KEY_S key{};
    TNQ_GetP2mpLeafKey(atom, count, map, key, leaf, ctx);
    lsp = TNQ_GetLspCbByKey(key, ctx);
    return TNQ_OK;
}

template <class Respond>
Result AnswerForNamedLsp(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, FieldMap map, uint8_t most, Respond respond,
                         TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    const TNQ_LSP_CB_S* lsp = nullptr;
    Ipv4Addr leaf = 0;
    if (NamedLsp(atom, map, most, lsp, leaf, ctx) != TNQ_OK) return TNQ_ERR;
    return lsp ? respond(*lsp, leaf) : TNQ_OK;
}

}  // namespace

Result TNQ_ProcQueryInSegment(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const auto respond = [&](const TNQ_LSP_CB_S& lsp, Ipv4Addr) {
        return TNQ_RespondInSegmentRecords(lsp, response, ctx);
    };
    return AnswerForNamedLsp(atom, response, TNQ_MapFidForTnqInSegment, kNamingConditions, respond, ctx);
}

Result TNQ_ProcQueryOutSegment(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const auto respond = [&](const TNQ_LSP_CB_S& lsp, Ipv4Addr) {
        return TNQ_RespondOutSegmentRecords(lsp, response, ctx);
    };
    return AnswerForNamedLsp(atom, response, TNQ_MapFidForTnqOutSegment, kNamingConditions, respond, ctx);
}

// A fifth condition may name one leaf.
Result TNQ_ProcQueryLeafInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const auto respond = [&](const TNQ_LSP_CB_S& lsp, Ipv4Addr leaf) {
        return TNQ_RespondLeafRecords(lsp, leaf, response, ctx);
    };
    return AnswerForNamedLsp(atom, response, TNQ_MapFidForTnqXcLeaf, kNamingConditions + 1, respond, ctx);
}
