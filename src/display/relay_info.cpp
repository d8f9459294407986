// The tunnel relay display: for each group of conditions, one record per hop element of the LSP, tunnel
// or in-label that the group names, each with a dotted OID that the query gives and that the records
// number further.
//
// The conditions form groups by position: the k-th value of a field belongs to group k. A field is kept
// only when it is given in every group; a group whose path needs a field that is not kept is not served.
// An OID is at most 32 characters, and a last part that is not a number, or an OID without a dot, numbers
// on from the row before.
#include <charconv>

#include "display/display.h"
#include "display/paging.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/memory.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::relay;

// The field ids run below this.
constexpr size_t kFieldCount = 17;
constexpr size_t kMostGroups = 255;
constexpr uint32_t kImplicitNullLabel = 3;
// A tunnel's PriLspFlag from which the primary LSP's rows are numbered.
constexpr uint8_t kNumberedPrimaryFlag = 2;
constexpr uint8_t kLastPlainFlag = 3;

using Oid = std::array<char, kOidSize>;

struct RelayLspKey {
    Ipv4Addr egress;
    uint16_t lspId;
    uint16_t tunnelId;
    Ipv4Addr sender;
};

}  // namespace

struct TNQ_RELAY_COND_COUNT_S {
    std::array<uint32_t, kFieldCount> perField;
    uint32_t group;
};

struct TNQ_RELAY_QUERY_PARAM_S {
    uint32_t uiQueryNum;
    uint32_t uiQueryGroup;
    // Which arrays the conditions fill: those of fields given in every group.
    bool hasLspKey, hasInLabel, hasRelayOid, hasRelayType, hasUseInputOid, hasIsActive, hasTunnelNameId;
    std::array<RelayLspKey, kMostGroups> pstP2pLspKey;
    std::array<uint32_t, kMostGroups> pstInLabel;
    std::array<Oid, kMostGroups> pstRelayOid;
    std::array<uint32_t, kMostGroups> penRelayType;
    std::array<uint8_t, kMostGroups> pucUseInputOID;
    std::array<uint8_t, kMostGroups> pucIsActive;
    std::array<uint32_t, kMostGroups> puiTunnelNameId;
};

using ted::relay::TNQ_TUNNEL_RELAY_INFO_S;

namespace {

size_t OidLength(const Oid& oid) { return strnlen(oid.data(), oid.size()); }

// Appends to the OID what fits, keeping it within its 32 bytes.
[[gnu::format(printf, 2, 3)]] void AppendOid(Oid& oid, const char* format, ...) {
    const size_t used = OidLength(oid);
    if (used >= oid.size()) return;
    va_list arguments;
    va_start(arguments, format);
    std::array<char, kOidSize + 1> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    std::memcpy(oid.data() + used, text.data(), std::min(strnlen(text.data(), text.size()), oid.size() - used));
}

Oid OidOf(std::string_view text) {
    Oid oid{};
    std::memcpy(oid.data(), text.data(), std::min(text.size(), oid.size()));
    return oid;
}

// The number after the last dot, if there is a dot and a number after it.
std::optional<uint32_t> LastNumberOf(std::string_view oid) {
    const size_t dot = oid.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view last = oid.substr(dot + 1);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), value);
    if (error != std::errc{} || end == last.data()) return std::nullopt;
    return value;
}

void ApplyFirstPass(TNQ_RELAY_COND_COUNT_S& counts, uint8_t field) {
    counts.group = std::max(counts.group, ++counts.perField[field]);
}

bool InEveryGroup(const TNQ_RELAY_COND_COUNT_S& counts, uint8_t field) {
    return counts.perField[field] != 0 && counts.perField[field] == counts.group;
}

}  // namespace

// ---- The fields of the groups: a counter for the first pass, a setter for the second ----

void TNQ_TnlRlyInfo_GetInLsrId(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kIngress); }
void TNQ_TnlRlyInfo_GetEgressLsrId(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kEgress); }
void TNQ_TnlRlyInfo_GetTunnelId(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kTunnelId); }
void TNQ_TnlRlyInfo_GetLspId(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kLspId); }
void TNQ_TnlRlyInfo_GetTunnelName(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kTunnelNameId); }
void TNQ_TnlRlyInfo_GetIsActive(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kIsActive); }
void TNQ_TnlRlyInfo_GetInLabel(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kInLabel); }
void TNQ_TnlRlyInfo_GetRelayId(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kRelayOid); }
void TNQ_TnlRlyInfo_GetRelayType(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kRelayType); }
void TNQ_TnlRlyInfo_GetUseInputOid(TNQ_RELAY_COND_COUNT_S& c) { ApplyFirstPass(c, kUseInputOid); }

// Each stores into its row only when the field's array is kept.
void TNQ_TnlRlyInfo_SetIngressLsrId(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasLspKey) p.pstP2pLspKey[row].sender = c.Number();
}
void TNQ_TnlRlyInfo_SetEgressId(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasLspKey) p.pstP2pLspKey[row].egress = c.Number();
}
void TNQ_TnlRlyInfo_SetTunnelId(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasLspKey) p.pstP2pLspKey[row].tunnelId = static_cast<uint16_t>(c.Number());
}
void TNQ_TnlRlyInfo_SetLspId(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasLspKey) p.pstP2pLspKey[row].lspId = static_cast<uint16_t>(c.Number());
}
void TNQ_TnlRlyInfo_SetTunnelName(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasTunnelNameId) p.puiTunnelNameId[row] = c.Number();
}
void TNQ_TnlRlyInfo_SetIsActive(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasIsActive) p.pucIsActive[row] = static_cast<uint8_t>(c.Number());
}
void TNQ_TnlRlyInfo_SetInLabel(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasInLabel) p.pstInLabel[row] = c.Number();
}
void TNQ_TnlRlyInfo_SetRelayId(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasRelayOid) p.pstRelayOid[row] = OidOf({reinterpret_cast<const char*>(c.value.data()), c.value.size()});
}
void TNQ_TnlRlyInfo_SetRelayType(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasRelayType) p.penRelayType[row] = c.Number();
}
void TNQ_TnlRlyInfo_SetUseInputOid(TNQ_RELAY_QUERY_PARAM_S& p, uint32_t row, const QOB_FIELD_COND_S& c) {
    if (p.hasUseInputOid) p.pucUseInputOID[row] = static_cast<uint8_t>(c.Number());
}

namespace {

using FieldCounter = void (*)(TNQ_RELAY_COND_COUNT_S&);
using FieldSetter = void (*)(TNQ_RELAY_QUERY_PARAM_S&, uint32_t, const QOB_FIELD_COND_S&);

// By field id.
constexpr std::array<FieldCounter, kFieldCount> g_Tnq_TnlRelayInfo_GetFieldTable = [] {
    std::array<FieldCounter, kFieldCount> table{};
    table[kIngress] = TNQ_TnlRlyInfo_GetInLsrId;
    table[kEgress] = TNQ_TnlRlyInfo_GetEgressLsrId;
    table[kTunnelId] = TNQ_TnlRlyInfo_GetTunnelId;
    table[kLspId] = TNQ_TnlRlyInfo_GetLspId;
    table[kTunnelNameId] = TNQ_TnlRlyInfo_GetTunnelName;
    table[kIsActive] = TNQ_TnlRlyInfo_GetIsActive;
    table[kInLabel] = TNQ_TnlRlyInfo_GetInLabel;
    table[kRelayOid] = TNQ_TnlRlyInfo_GetRelayId;
    table[kRelayType] = TNQ_TnlRlyInfo_GetRelayType;
    table[kUseInputOid] = TNQ_TnlRlyInfo_GetUseInputOid;
    return table;
}();

constexpr std::array<FieldSetter, kFieldCount> g_Tnq_TnlRlyInfo_SetFieldTable = [] {
    std::array<FieldSetter, kFieldCount> table{};
    table[kIngress] = TNQ_TnlRlyInfo_SetIngressLsrId;
    table[kEgress] = TNQ_TnlRlyInfo_SetEgressId;
    table[kTunnelId] = TNQ_TnlRlyInfo_SetTunnelId;
    table[kLspId] = TNQ_TnlRlyInfo_SetLspId;
    table[kTunnelNameId] = TNQ_TnlRlyInfo_SetTunnelName;
    table[kIsActive] = TNQ_TnlRlyInfo_SetIsActive;
    table[kInLabel] = TNQ_TnlRlyInfo_SetInLabel;
    table[kRelayOid] = TNQ_TnlRlyInfo_SetRelayId;
    table[kRelayType] = TNQ_TnlRlyInfo_SetRelayType;
    table[kUseInputOid] = TNQ_TnlRlyInfo_SetUseInputOid;
    return table;
}();

FieldCounter CounterOf(uint8_t field) {
    return field < kFieldCount ? g_Tnq_TnlRelayInfo_GetFieldTable[field] : nullptr;
}
FieldSetter SetterOf(uint8_t field) { return field < kFieldCount ? g_Tnq_TnlRlyInfo_SetFieldTable[field] : nullptr; }

}  // namespace

Result TNQ_TnlRelayInfoGetAllFieldItem(const QOB_ATOM_S& atom, uint8_t count, TNQ_RELAY_COND_COUNT_S& counts,
                                       TNQ_LOCAL_S& ctx) {
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition);
            result != ZOK_OK || condition.value.empty()) {
            TNQ_QOB_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR;
        }
        TNQ_INFO(ctx, "TNQ_TnlRelayInfoGetAllFieldItem get tblfldvalue %d", condition.Number());
        if (const FieldCounter counter = CounterOf(condition.fieldId)) {
            counter(counts);
        } else {
            TNQ_INFO(ctx, "Unkown Query Condition Item, Fid: %u.\n", condition.fieldId);
        }
    }
    return TNQ_OK;
}

// The arrays are part of the query's block; these say which of them the groups fill.
void TNQ_TnlRelayInfoIngressLsrIdMalloc(TNQ_RELAY_QUERY_PARAM_S& p, const TNQ_RELAY_COND_COUNT_S& c) {
    p.hasLspKey = InEveryGroup(c, kIngress);
}
void TNQ_TnlRelayInfoInLabelMalloc(TNQ_RELAY_QUERY_PARAM_S& p, const TNQ_RELAY_COND_COUNT_S& c) {
    p.hasInLabel = InEveryGroup(c, kInLabel);
}
void TNQ_TnlRelayInfoOidMalloc(TNQ_RELAY_QUERY_PARAM_S& p, const TNQ_RELAY_COND_COUNT_S& c) {
    p.hasRelayOid = InEveryGroup(c, kRelayOid);
}
void TNQ_TnlRelayInfoRealTypeMalloc(TNQ_RELAY_QUERY_PARAM_S& p, const TNQ_RELAY_COND_COUNT_S& c) {
    p.hasRelayType = InEveryGroup(c, kRelayType);
}
void TNQ_TnlRelayInfoIsUseOidMalloc(TNQ_RELAY_QUERY_PARAM_S& p, const TNQ_RELAY_COND_COUNT_S& c) {
    p.hasUseInputOid = InEveryGroup(c, kUseInputOid);
}
void TNQ_TnlRelayInfoTnlNameIdMalloc(TNQ_RELAY_QUERY_PARAM_S& p, const TNQ_RELAY_COND_COUNT_S& c) {
    p.hasTunnelNameId = InEveryGroup(c, kTunnelNameId);
}
void TNQ_TnlRelayInfoIsActiveMalloc(TNQ_RELAY_QUERY_PARAM_S& p, const TNQ_RELAY_COND_COUNT_S& c) {
    p.hasIsActive = InEveryGroup(c, kIsActive);
}

void TNQ_TnlRelayInfoGetAllField(TNQ_RELAY_QUERY_PARAM_S& p, const TNQ_RELAY_COND_COUNT_S& c, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_ProQueryRelayCond uiQueryGroup = %d", p.uiQueryGroup);
    TNQ_TnlRelayInfoIngressLsrIdMalloc(p, c);
    TNQ_TnlRelayInfoInLabelMalloc(p, c);
    TNQ_TnlRelayInfoOidMalloc(p, c);
    TNQ_TnlRelayInfoRealTypeMalloc(p, c);
    TNQ_TnlRelayInfoIsUseOidMalloc(p, c);
    TNQ_TnlRelayInfoTnlNameIdMalloc(p, c);
    TNQ_TnlRelayInfoIsActiveMalloc(p, c);
}

// Stores each value in the next row of its field.
Result TNQ_TnlRelayInfoSetAllFiledItem(const QOB_ATOM_S& atom, uint8_t count, TNQ_RELAY_QUERY_PARAM_S& p,
                                       TNQ_LOCAL_S& ctx) {
    TNQ_RELAY_COND_COUNT_S rows{};
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            return static_cast<Result>(result);
        }
        if (condition.value.empty()) return TNQ_OK;
        const FieldSetter setter = SetterOf(condition.fieldId);
        if (!setter) {
            TNQ_INFO(ctx, "Unkown Query Condition Item, Fid: %u.\n", condition.fieldId);
            continue;
        }
        if (const uint32_t row = rows.perField[condition.fieldId]++; row < p.uiQueryGroup) setter(p, row, condition);
    }
    return TNQ_OK;
}

Result TNQ_ProQueryRelayCond(TNQ_RELAY_QUERY_PARAM_S& p, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (TNQ_CheckSmpAdpQueryAndCondNum(atom, count, p.uiQueryNum, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "get condnum failed, uiQueryNum = %u, ucCondNum = %u", p.uiQueryNum, count);
        return TNQ_ERR;
    }
    TNQ_RELAY_COND_COUNT_S counts{};
    if (TNQ_TnlRelayInfoGetAllFieldItem(atom, count, counts, ctx) != TNQ_OK) return TNQ_ERR;
    p.uiQueryGroup = counts.group;
    if (p.uiQueryGroup == 0) return TNQ_OK;
    TNQ_TnlRelayInfoGetAllField(p, counts, ctx);
    return TNQ_TnlRelayInfoSetAllFiledItem(atom, count, p, ctx);
}

// ---- Records ----

Result TNQ_FillQob_AddRec(const TNQ_TUNNEL_RELAY_INFO_S& record, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TUNNELRELAYINFO, ctx);
}

Result TNQ_FillRelayInfoWithTunnel(const Oid& oid, uint32_t tunnelNameId, uint8_t isActive, Ipv4Addr egress,
                                   uint32_t ftId, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_RELAY_INFO_S record{};
    record.relayType = isActive == 1 ? kRelayTunnel : kRelayStandbyTunnel;
    record.tunnelNameId = tunnelNameId;
    if (tunnelNameId == 0) record.ftId = ftId;
    record.status = isActive;
    record.egress = egress;
    record.outLabel = TNQ_INVALID_INDEX;
    record.nextHop = TNQ_INVALID_INDEX;
    record.oid = oid;
    return TNQ_FillQob_AddRec(record, response, ctx);
}

bool TNQ_IsTunnelHasFrr(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* primary = TNQ_GetLspCbByXcIndex(tunnel.PriLspXcIndex, ctx);
    const TNQ_OUT_SEGMENT_CB_S* first = primary ? primary->outSegs.First() : nullptr;
    return first && first->frr;
}

namespace {

// The bypass tunnel's columns, through the bypass out-segment's LSP. The out-segment, if there is one.
const TNQ_OUT_SEGMENT_CB_S* FillBypassTunnel(TNQ_TUNNEL_RELAY_INFO_S& record, const TNQ_FRR_OUT_SEG_S& frr,
                                             TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEGMENT_CB_S* bypass = TNQ_GetBypassTnlOutSegCbByFtid(frr.ByPassTnnlFtId, ctx);
    if (!bypass) return nullptr;
    const TNQ_LSP_KEY_S& key = bypass->lsp->key;
    const Ipv4LspId ids = key.Ipv4();
    if (const TNQ_TUNNEL_CB_S* tunnel =
            TNQ_GetTunnelCBByTnlKey(MakeTunnelKey(TunnelKeyType::P2p, ids.egress, key.tunnelId, ids.sender), ctx)) {
        record.tunnelNameId = tunnel->StId;
        if (tunnel->StId == 0) record.ftId = tunnel->FTunnelId;
    }
    record.egress = ids.egress;
    return bypass;
}

void FillBypassLsp(TNQ_TUNNEL_RELAY_INFO_S& record, const TNQ_OUT_SEGMENT_CB_S& bypass) {
    const TNQ_LSP_KEY_S& key = bypass.lsp->key;
    record.ingress = key.Ipv4().sender;
    record.tunnelId = key.tunnelId;
    record.lspId = key.lspId;
    record.outLabel = bypass.key.OutLabel;
    record.outIfIndex = bypass.key.OutIfIndex;
    record.nextHop = bypass.key.NextHopAddr;
    record.relayType = kRelayLsp;
}

}  // namespace

Result TNQ_FillRelayInfoByMpInlabel(uint8_t useInputOid, QOB_RESPONSE_S& response, const TNQ_OUT_SEGMENT_CB_S* bypass,
                                    TNQ_TUNNEL_RELAY_INFO_S& record, const TNQ_OUT_SEGMENT_CB_S& outSeg,
                                    TNQ_LOCAL_S& ctx) {
    record.relayType = kRelayLsp;
    record.outLabel = outSeg.frr->MpLabel;
    AppendOid(record.oid, ".1");
    record.tunnelNameId = 0;
    record.egress = TNQ_INVALID_INDEX;
    if (TNQ_FillQob_AddRec(record, response, ctx) != TNQ_OK) return 1;
    if (!bypass) return TNQ_OK;
    FillBypassLsp(record, *bypass);
    record.useInputOid = useInputOid;
    AppendOid(record.oid, ".1");
    return TNQ_FillQob_AddRec(record, response, ctx) == TNQ_OK ? TNQ_OK : 1;
}

Result TNQ_FillRelayInfoByFrr(const Oid& oid, uint8_t useInputOid, QOB_RESPONSE_S& response,
                              TNQ_TUNNEL_RELAY_INFO_S& record, uint32_t number, const TNQ_OUT_SEGMENT_CB_S& outSeg,
                              TNQ_LOCAL_S& ctx) {
    const TNQ_FRR_OUT_SEG_S& frr = *outSeg.frr;
    record = {};
    record.oid = oid;
    if (useInputOid == 0) AppendOid(record.oid, ".%u", number);
    record.outLabel = TNQ_INVALID_INDEX;
    record.nextHop = TNQ_INVALID_INDEX;
    record.status = frr.FrrSwitched ? 1 : 0;
    record.useInputOid = useInputOid;
    record.relayType = kRelayTunnel;
    const TNQ_OUT_SEGMENT_CB_S* bypass = FillBypassTunnel(record, frr, ctx);
    if (TNQ_FillQob_AddRec(record, response, ctx) != TNQ_OK) return 1;
    return TNQ_FillRelayInfoByMpInlabel(useInputOid, response, bypass, record, outSeg, ctx);
}

Result TNQ_FillRelayInfoByInLabel(uint32_t inLabel, const Oid& oid, uint8_t useInputOid, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    if (inLabel == kImplicitNullLabel) return 1;
    // The lowest index of the label wins.
    const TNQ_IN_SEGMENT_CB_S* inSeg = ctx.lsps.inSegsByLabel.FindOrNext(LabelThenIndex(inLabel, 0));
    if (!inSeg || inSeg->key.InLabel != inLabel || !inSeg->lsp) return 1;
    const TNQ_LSP_CB_S& lsp = *inSeg->lsp;
    if (lsp.LsrRole == NodeRole::Egress) return TNQ_OK;
    TNQ_TUNNEL_RELAY_INFO_S record{};
    record.relayType = kRelayLsp;
    record.egress = TNQ_INVALID_INDEX;
    record.ingress = lsp.key.Ipv4().sender;
    record.status = 1;
    record.tunnelId = lsp.key.tunnelId;
    record.lspId = lsp.key.lspId;
    record.inLabel = inLabel;
    const bool withoutDot = OidLength(oid) == 0;
    uint32_t number = 1;
    Result result = TNQ_OK;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        record.outLabel = outSeg.key.OutLabel;
        record.nextHop = outSeg.key.NextHopAddr;
        record.outIfIndex = outSeg.key.OutIfIndex;
        if (outSeg.frr) record.status = outSeg.frr->FrrSwitched ? 0 : 1;
        record.oid = oid;
        if (useInputOid == 0) {
            withoutDot ? AppendOid(record.oid, "%u", number) : AppendOid(record.oid, ".%u", number);
            ++number;
        }
        if ((result = TNQ_FillQob_AddRec(record, response, ctx)) != TNQ_OK) return result;
        record.oid = {};
    }
    const TNQ_OUT_SEGMENT_CB_S* first = lsp.outSegs.First();
    if (!first) return TNQ_OK;
    if (first->frr) {
        return TNQ_FillRelayInfoByFrr(oid, useInputOid, response, record, number, *first, ctx) == TNQ_OK ? TNQ_OK : 1;
    }
    return result;
}

namespace {

// Whether the out-segment's row keeps the OID as it was given.
bool KeepsOid(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& outSeg,
              TNQ_LOCAL_S& ctx) {
    if (outSeg.DetourFlag != 0) return false;
    if (lsp.LspXcIndex != tunnel.PriLspXcIndex) return tunnel.PriLspFlag <= kLastPlainFlag;
    return tunnel.PriLspFlag < kNumberedPrimaryFlag && !TNQ_IsTunnelHasFrr(tunnel, ctx);
}

uint8_t StatusOf(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_OUT_SEGMENT_CB_S* next,
                 uint8_t isActive, bool& detour) {
    const bool standbyWorks = tunnel.SecLspXcIndex == tunnel.WorkingLspXcIndex;
    if ((outSeg.DetourFlag & TNQ_DETOUR_FLAG_IN_USE) != 0) {
        detour = true;
        return standbyWorks ? 0 : 1;
    }
    if (outSeg.DetourFlag != 0) return 0;
    uint8_t status = !next ? isActive : ((next->DetourFlag & TNQ_DETOUR_FLAG_IN_USE) != 0 ? 0 : 1);
    if (detour) status = 0;
    if (outSeg.frr) status = !outSeg.frr->FrrSwitched && !standbyWorks ? 1 : 0;
    return status;
}

}  // namespace

Result TNQ_FillRelayInfoByLspkey(const TNQ_LSP_KEY_S& key, const Oid& oid, uint8_t useInputOid, uint8_t isActive,
                                 QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const size_t length = OidLength(oid);
    if (length <= 2 && useInputOid == 0) return 1;
    const TNQ_TUNNEL_KEY_S tunnelKey =
        MakeTunnelKey(TunnelKeyType::P2p, key.ipv4.egress, key.tunnelId, key.ipv4.extTunnelId);
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByTnlKey(tunnelKey, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "get TunnelCb failed");
        return 1;
    }
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByLspIdOrLspKey(tunnelKey, key.lspId, &key, ctx);
    if (!lsp) {
        const TNQ_LSP_CB_S* primary = TNQ_GetLspCbByXcIndex(tunnel->PriLspXcIndex, ctx);
        if (!primary || !primary->key.IsStatic()) return 1;
        lsp = primary;
    }
    TNQ_TUNNEL_RELAY_INFO_S record{};
    record.ingress = key.ipv4.sender;
    record.egress = TNQ_INVALID_INDEX;
    record.tunnelId = key.tunnelId;
    record.lspId = key.lspId;
    record.relayType = kRelayLsp;
    record.useInputOid = useInputOid;

    const std::string_view given(oid.data(), length);
    const std::string_view prefix = given.substr(0, length >= 2 ? length - 2 : 0);
    uint32_t previous = 1;
    bool detour = false;
    Result result = TNQ_OK;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp->outSegs) {
        const TNQ_OUT_SEGMENT_CB_S* next = lsp->outSegs.Next(outSeg);
        record.outLabel = outSeg.key.OutLabel;
        record.nextHop = outSeg.key.NextHopAddr;
        record.outIfIndex = outSeg.key.OutIfIndex;
        record.status = StatusOf(*tunnel, outSeg, next, isActive, detour);
        if (KeepsOid(*tunnel, *lsp, outSeg, ctx)) {
            record.oid = oid;
        } else {
            const uint32_t parsed = LastNumberOf(given).value_or(previous);
            previous = parsed + (outSeg.DetourFlag != 0 && tunnel->SecLspXcIndex != 0 ? 2 : 1);
            record.oid = OidOf(prefix);
            prefix.empty() ? AppendOid(record.oid, "%u", previous) : AppendOid(record.oid, ".%u", previous);
        }
        if ((result = TNQ_FillQob_AddRec(record, response, ctx)) != TNQ_OK) return result;
        record.oid = {};
    }

    const TNQ_OUT_SEGMENT_CB_S* first = lsp->outSegs.First();
    if (!first || !first->frr) return result;
    const TNQ_FRR_OUT_SEG_S& frr = *first->frr;
    record = {};
    // The bypass tunnel's OID is the given one with its last character made 2.
    record.oid = OidOf(given.substr(0, length > 0 ? length - 1 : 0));
    AppendOid(record.oid, "%u", 2u);
    const bool plain =
        tunnel->SecLspXcIndex == tunnel->WorkingLspXcIndex || tunnel->PriLspFlag == 2 || tunnel->PriLspFlag == 3;
    record.status = frr.FrrSwitched && !plain ? 1 : 0;
    record.outLabel = TNQ_INVALID_INDEX;
    record.nextHop = TNQ_INVALID_INDEX;
    record.relayType = kRelayTunnel;
    record.useInputOid = useInputOid;
    const TNQ_OUT_SEGMENT_CB_S* bypass = FillBypassTunnel(record, frr, ctx);
    if ((result = TNQ_FillQob_AddRec(record, response, ctx)) != TNQ_OK) return result;

    record.relayType = kRelayLsp;
    record.outLabel = frr.MpLabel;
    AppendOid(record.oid, ".1");
    record.tunnelNameId = 0;
    record.egress = TNQ_INVALID_INDEX;
    if ((result = TNQ_FillQob_AddRec(record, response, ctx)) != TNQ_OK) return result;
    if (bypass) {
        FillBypassLsp(record, *bypass);
        AppendOid(record.oid, ".1");
        result = TNQ_FillQob_AddRec(record, response, ctx);
    }
    TNQ_INFO(ctx, "the latest OidCnt = %u", previous);
    return result;
}

namespace {

// The group's path, or 1 when a field that it needs is not kept.
Result ServeGroup(const TNQ_RELAY_QUERY_PARAM_S& p, uint32_t k, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (!p.hasLspKey) {
        if (!p.hasInLabel || !p.hasRelayOid || !p.hasUseInputOid) return 1;
        return TNQ_FillRelayInfoByInLabel(p.pstInLabel[k], p.pstRelayOid[k], p.pucUseInputOID[k], response, ctx);
    }
    if (!p.hasRelayType) return 1;
    const RelayLspKey& row = p.pstP2pLspKey[k];
    switch (p.penRelayType[k]) {
        case kRelayLsp: {
            if (!p.hasRelayOid || !p.hasUseInputOid || !p.hasIsActive) return 1;
            TNQ_INFO(ctx, "TNQ_add Lsp uiIndex = %d", k);
            const TNQ_LSP_KEY_S key =
                MakeLspKey(LspKeyType::P2p, row.tunnelId, row.lspId, {row.egress, row.sender, row.sender, 0});
            return TNQ_FillRelayInfoByLspkey(key, p.pstRelayOid[k], p.pucUseInputOID[k], p.pucIsActive[k], response,
                                             ctx);
        }
        case kRelayTunnel:
        case kRelayStandbyTunnel: {
            if (!p.hasRelayOid || !p.hasTunnelNameId || !p.hasIsActive) return 1;
            uint32_t ftId = 0;
            if (p.puiTunnelNameId[k] == 0) {
                const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByTnlKey(
                    MakeTunnelKey(TunnelKeyType::P2p, row.egress, row.tunnelId, row.sender), ctx);
                ftId = tunnel ? tunnel->FTunnelId : TNQ_INVALID_INDEX;
            }
            TNQ_INFO(ctx, "TNQ_add tunnel uiIndex = %d", k);
            return TNQ_FillRelayInfoWithTunnel(p.pstRelayOid[k], p.puiTunnelNameId[k], p.pucIsActive[k], row.egress,
                                               ftId, response, ctx);
        }
        default: return 1;
    }
}

}  // namespace

Result TNQ_ProcQueryRelayInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    auto* param = TNQ_New<TNQ_RELAY_QUERY_PARAM_S>(MemClass::Scratch, ctx);
    if (!param) {
        TNQ_ERROR(ctx, "Alloc pstQueryParam->pstP2pLspKey Fail.");
        return TNQ_ERR_FAILED;
    }
    Result result = TNQ_ProQueryRelayCond(*param, atom, ctx);
    if (result == TNQ_OK) {
        const uint32_t most = std::min(param->uiQueryNum, param->uiQueryGroup);
        TNQ_INFO(ctx, "TNQ_ProQueryRelayCond uiMaxRecNum = %d", most);
        for (uint32_t k = 0, served = 0; k < param->uiQueryGroup && served < most; ++k) {
            result = ServeGroup(*param, k, response, ctx);
            if (result == TNQ_OK) ++served;
        }
    }
    TNQ_Delete(param);
    return result;
}
