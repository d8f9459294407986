// The GMPLS LSP displays: a list of the GMPLS LSPs that are up, filtered by role, labels and data links,
// and their numbers by role.
//
// The list's cursor is a position in the tree of all LSPs, GMPLS or not, and a page that fills up leaves
// one even when nothing follows, so the last page can be empty. The key tree counts the LSPs below each of its
// own, so a page finds the LSP after its cursor's position in one descent, however LSPs came or went since the
// page before. A page also ends, with fewer records than asked for or none, once it has examined
// TNQ_GMPLS_LSPS_EXAMINED_PER_PAGE LSPs: the listing shows the same records in the same order, over more pages.
#include "display/display.h"
#include "display/paging.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"
#include "zok/kew.h"

namespace {

using namespace ted::gmpls;

#define TNQ_DISPLAY_ERROR(ctx, ...) \
    TNQ_PEER_ERROR(ctx, ErrorType::ConfigFramework, Interface::Config, TNQ_NO_MSG_TYPE, __VA_ARGS__)

struct GmplsLspFilter {
    uint8_t role;
    bool byInLabel;
    uint32_t inLabel;
    uint32_t dataLinkIn;
    bool byOutLabel;
    uint32_t outLabel;
    uint32_t dataLinkOut;
};

constexpr uint32_t kNone = TNQ_INVALID_INDEX;

bool IsUpGmplsLsp(const TNQ_LSP_CB_S& lsp) { return lsp.key.type == LspKeyType::Gmpls && lsp.LspState == TNQ_LSP_UP; }

// Writes the cursor of a full page.
Result EndPage(uint32_t position, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddOptionData(response, be32{position}); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddOptionData failed, return code is: 0x%x\n", result);
        return static_cast<Result>(result);
    }
    if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_SetRetCode failed, return code is: 0x%x\n", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

// 0 when the request has no cursor.
std::optional<Result> ReadSkip(const YAX_MSG_S& request, uint32_t& skip, TNQ_LOCAL_S& ctx) {
    skip = 0;
    const uint16_t size = QOB_GetOptionSize(request);
    if (size == QOB_OPTION_UNREADABLE) {
        TNQ_ERROR(ctx, "QOB_GetOptionSize failed.");
        return TNQ_OK;
    }
    if (size == 0) return std::nullopt;
    be32 cursor{};
    if (const ZOK_RESULT result = QOB_GetOptionData(request, cursor); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetOptionData failed(ErrCode = %u).", result);
        return static_cast<Result>(result);
    }
    skip = cursor;
    return std::nullopt;
}

}  // namespace

Result TNQ_FillGmplsQueryFilter(const QOB_FIELD_COND_S& condition, GmplsLspFilter& filter) {
    const uint32_t value = condition.Number();
    switch (condition.fieldId) {
        case kRoleField: filter.role = static_cast<uint8_t>(value); return TNQ_OK;
        case kInLabelField:
            filter.byInLabel = true;
            filter.inLabel = value;
            return TNQ_OK;
        case kDataLinkInField: filter.dataLinkIn = value; return TNQ_OK;
        case kOutLabelField:
            filter.byOutLabel = true;
            filter.outLabel = value;
            return TNQ_OK;
        case kDataLinkOutField: filter.dataLinkOut = value; return TNQ_OK;
        default: return TNQ_ERR_FAILED;
    }
}

Result TNQ_CheckGmplsLspInfoByParam(const TNQ_LSP_CB_S& lsp, const GmplsLspFilter& filter, TNQ_LOCAL_S&) {
    if (!IsUpGmplsLsp(lsp)) return TNQ_ERR_FAILED;
    if (filter.role != 0 && Raw(lsp.LsrRole) != filter.role) return TNQ_ERR_FAILED;
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    if (filter.byInLabel && (!inSeg || inSeg->key.InLabel != filter.inLabel)) return TNQ_ERR_FAILED;
    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First();
    if (filter.byOutLabel && (!outSeg || outSeg->key.OutLabel != filter.outLabel)) return TNQ_ERR_FAILED;
    const TNQ_GMPLS_LSP_INFO_S* gmpls = lsp.GmplsLspInfo;
    if (filter.dataLinkIn != 0 && (!gmpls || gmpls->DataLinkInIfIndex != filter.dataLinkIn)) return TNQ_ERR_FAILED;
    if (filter.dataLinkOut != 0 && (!gmpls || gmpls->DataLinkOutIfIndex != filter.dataLinkOut)) return TNQ_ERR_FAILED;
    return TNQ_OK;
}

Result TNQ_ProcFillGmplsLspInfo(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    GmplsLspRecord record{};
    const Ipv4LspId& ids = lsp.key.ipv4;
    record.ingress = ids.extTunnelId;
    record.egress = record.egressAgain = ids.egress;
    record.tunnelId = lsp.key.tunnelId;
    record.lspId = lsp.key.lspId;
    record.lspXcIndex = lsp.LspXcIndex;
    record.role = Raw(lsp.LsrRole);

    const TNQ_TUNNEL_KEY_S tunnelKey =
        MakeTunnelKey(TunnelKeyType::Gmpls, ids.egress, lsp.key.tunnelId, ids.extTunnelId);
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(tunnelKey, ctx);
    record.stId = tunnel ? tunnel->StId : 0;
    record.bindIfIndex = tunnel ? tunnel->GmplsBindIfIndex : kNone;

    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    record.inIfIndex = inSeg ? inSeg->key.InIfIndex : kNone;
    record.inLabel = inSeg ? inSeg->key.InLabel : kNone;
    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First();
    record.outIfIndex = outSeg ? outSeg->key.OutIfIndex : kNone;
    record.outLabel = outSeg ? outSeg->key.OutLabel : kNone;
    const TNQ_GMPLS_LSP_INFO_S* gmpls = lsp.GmplsLspInfo;
    record.dataLinkIn = gmpls ? gmpls->DataLinkInIfIndex : kNone;
    record.dataLinkOut = gmpls ? gmpls->DataLinkOutIfIndex : kNone;
    record.age = KEW_SecondNow() - lsp.LspCbCreateTime;

    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_GMPLSLSPINFO); result != ZOK_OK) {
        TNQ_DISPLAY_ERROR(ctx, "QOB_AddRec return %d", result);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

// Without a filter the walk's result is 0; after it, that of the last LSP put through the filter.
Result TNQ_ProcQueryGmplsLspInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                 TNQ_LOCAL_S& ctx) {
    GmplsLspFilter filter{};
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_CheckSmpAdpQueryAndCondNum(atom, condNum, queryNum, ctx) != TNQ_OK) {
        TNQ_DISPLAY_ERROR(ctx, "get condnum failed, uiQueryNum = %u, ucCondNum = %u", queryNum, condNum);
        return TNQ_ERR;
    }
    uint32_t skip = 0;
    if (const std::optional<Result> ended = ReadSkip(request, skip, ctx)) return *ended;
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        return TNQ_FillGmplsQueryFilter(condition, filter) == TNQ_OK ? TNQ_OK : TNQ_ERR;
    };
    if (TNQ_ReadDisplayConds(atom, condNum, apply, ctx) != TNQ_OK) return TNQ_ERR;

    // The LSPs at the skip position or before it are passed over.
    const LspsByKey& tree = ctx.lsps.byKey;
    uint32_t position = skip;
    const TNQ_LSP_CB_S* lsp = skip < tree.Size() ? tree.AtPosition(skip + 1) : nullptr;
    // A response holds fewer records than a large query number may ask for: the page ends before the LSP whose
    // record did not fit, and the next one begins with it. Only a page that holds a record ends so.
    uint32_t added = 0;
    uint32_t examined = 0;
    bool shown = false;
    Result last = TNQ_OK;
    for (; lsp; lsp = tree.Next(*lsp)) {
        ++position;
        const bool lastExamined = ++examined == TNQ_GMPLS_LSPS_EXAMINED_PER_PAGE;
        last = TNQ_CheckGmplsLspInfoByParam(*lsp, filter, ctx);
        if (last != TNQ_OK) {
            if (lastExamined) return EndPage(position, response, ctx);
            continue;
        }
        ++added;
        if (TNQ_ProcFillGmplsLspInfo(*lsp, response, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Fill gmpls lsp info failed, lspXcIndex is %u", lsp->LspXcIndex);
            if (shown) {
                if (!TNQ_EXPECT(tree.Prev(*lsp) != nullptr)) return TNQ_ERR;
                return EndPage(position - 1, response, ctx);
            }
        } else {
            shown = true;
        }
        if (added >= queryNum || lastExamined) return EndPage(position, response, ctx);
    }
    return last;
}

// The counts are kept as GMPLS LSPs come up, go down, change their role or go, so that the display does not
// walk every LSP in one call.
Result TNQ_GetGmplsLspStatis(GmplsStatistics& record, TNQ_LOCAL_S& ctx) {
    const ObjectCounters& counts = ctx.counts;
    const uint32_t ingress = counts.UpGmplsIngressLspCount;
    const uint32_t transit = counts.UpGmplsTransitLspCount;
    const uint32_t egress = counts.UpGmplsEgressLspCount;
    if (ingress != 0) TNQ_INFO(ctx, "GetGmplsLspStatis add Ingress count, IngressLspCount is %u", ingress);
    if (transit != 0) TNQ_INFO(ctx, "GetGmplsLspStatis add Transit count, TransitLspCount is %u", transit);
    if (egress != 0) TNQ_INFO(ctx, "GetGmplsLspStatis add Egress Forward count, EressLspCount is %u", egress);
    record = {ingress + transit + egress, ingress, transit, egress};
    return TNQ_OK;
}

Result TNQ_ProcQueryGmplsLspStatistics(const YAX_MSG_S&, const QOB_ATOM_S&, QOB_RESPONSE_S& response,
                                       TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    GmplsStatistics record{};
    TNQ_GetGmplsLspStatis(record, ctx);
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_GMPLSLSPSTATIC); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add rec, return code is: 0x%x", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}
