// Three small displays of static LSPs, none of them paged: the numbers of those that are up by role, the
// state or local in-label of a bidirectional static LSP, and the cross-connect index of one static LSP.
//
// Each direction of a bidirectional static LSP is an LSP of its own and counts by its own role, so an
// ingress counts the backward direction as an egress. Performance management reads the same numbers at
// each collection; there they are counted a bounded slice at a time.
#include "display/display.h"
#include "display/static_display.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::staticcounts;

constexpr uint32_t kMostInfoConds = 80;

// LSPs a performance collection counts at most.
constexpr uint32_t kTallyVisits = 10000;

void Recount(StaticLspStatistics::Counts& counts) { counts.total = counts.ingress + counts.transit + counts.egress; }

Result TNQ_GetMplsBiSLspStatis(const TNQ_LSP_CB_S& lsp, StaticLspStatistics& statistics, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = lsp.key.slsp.LspNameId;
    if (lsp.LspState != TNQ_LSP_UP) {
        TNQ_INFO(ctx, "GetMplsBiSLspStatis is down, lspNameId is %u", lspNameId);
        return TNQ_OK;
    }
    const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx);
    if (!reverse || reverse->LspState != TNQ_LSP_UP) {
        TNQ_INFO(ctx, "GetMplsBiSLspStatis not find rsvlspCb, lspNameId is %u", lspNameId);
        return TNQ_OK;
    }
    StaticLspStatistics::Counts& counts = statistics.bidirectional;
    switch (lsp.LsrRole) {
        case NodeRole::Ingress:
            ++counts.ingress;
            TNQ_INFO(ctx, "GetMplsBiSLspStatis add Ingress count, IngressLspCount is %u", counts.ingress);
            break;
        case NodeRole::Transit:
            ++counts.transit;
            TNQ_INFO(ctx, "GetMplsBiSLspStatis add Transit count, TransitLspCount is %u", counts.transit);
            break;
        case NodeRole::Egress:
            ++counts.egress;
            TNQ_INFO(ctx, "GetMplsBiSLspStatis add Egress Forward count, EressLspCount is %u", counts.egress);
            break;
        default: TNQ_INFO(ctx, "GetMplsBiSLspStatis unknwon lsrRole, lspNameId is %u", lspNameId); break;
    }
    Recount(counts);
    TNQ_INFO(ctx, "GetMplsBiSLspStatis IngressCount is %u, TransitCount is %u, EgressCount is %u", counts.ingress,
             counts.transit, counts.egress);
    return TNQ_OK;
}

Result TNQ_GetMplsCrSLspStatis(const TNQ_LSP_CB_S& lsp, StaticLspStatistics& statistics, TNQ_LOCAL_S& ctx) {
    if (lsp.LspState != TNQ_LSP_UP) return TNQ_OK;
    StaticLspStatistics::Counts& counts = statistics.constrained;
    switch (lsp.LsrRole) {
        case NodeRole::Ingress:
            ++counts.ingress;
            TNQ_INFO(ctx, "GetMplsCrSLspStatis add Ingress count, IngressLspCount is %u", counts.ingress);
            break;
        case NodeRole::Transit:
            ++counts.transit;
            TNQ_INFO(ctx, "GetMplsCrSLspStatis add Transit count, TransitLspCount is %u", counts.transit);
            break;
        case NodeRole::Egress:
            ++counts.egress;
            TNQ_INFO(ctx, "GetMplsCrSLspStatis add Egress count, EressLspCount is %u", counts.egress);
            break;
        default: TNQ_INFO(ctx, "GetMplsCrSLspStatis unknwon lsrRole, lspNameId is %u", lsp.key.slsp.LspNameId); break;
    }
    Recount(counts);
    TNQ_INFO(ctx, "GetMplsCrSLspStatis IngressCount is %u, TransitCount is %u, EgressCount is %u", counts.ingress,
             counts.transit, counts.egress);
    return TNQ_OK;
}

void CountOne(const TNQ_LSP_CB_S& lsp, StaticLspStatistics& statistics, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type == LspKeyType::BiStatic) TNQ_GetMplsBiSLspStatis(lsp, statistics, ctx);
    if (lsp.key.type == LspKeyType::StaticCr) TNQ_GetMplsCrSLspStatis(lsp, statistics, ctx);
}

// ---- Static LSP information ----

void FillBiSlspInfoByLspNameId(SLspInfoRecord& record, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (entry && entry->ucLspState == TNQ_LSP_UP) record.state = kStateUp;
}

// The in-label of the direction that ends here.
void FillBiSlspInfoByTunnelNameId(SLspInfoRecord& record, uint32_t tnlNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(tnlNameId, ctx);
    if (!tunnel) return;
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(tunnel->PriSLspNameId, ctx);
    if (!entry) return;
    if (entry->LsrRole == NodeRole::Ingress) record.inLabel = entry->backward.InLabel;
    if (entry->LsrRole == NodeRole::Egress) record.inLabel = entry->forward.InLabel;
}

Result TNQ_FillSLspInfo(QOB_RESPONSE_S& response, uint32_t lspNameId, uint32_t tnlNameId, TNQ_LOCAL_S& ctx) {
    SLspInfoRecord record{lspNameId, tnlNameId, kStateDown, kNoLabel};
    if (lspNameId != 0) {
        FillBiSlspInfoByLspNameId(record, lspNameId, ctx);
    } else if (tnlNameId != 0) {
        FillBiSlspInfoByTunnelNameId(record, tnlNameId, ctx);
    }
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_TNQSLSPINFO); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// ---- Static LSP cross-connect ----

Result TNQ_GetSlspKeyByCond(const QOB_ATOM_S& atom, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR;
    }
    // One condition names a static CR-LSP, two a direction of a bidirectional one.
    if (count == 1) {
        key = MakeStaticCrLspKey(0);
    } else if (count == 2) {
        key = MakeBiStaticLspKey(0, SlspDirection::None);
    } else {
        TNQ_ERROR(ctx, "The query Cond num is wrong");
        return TNQ_ERR;
    }
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR;
        }
        const uint32_t value = condition.Number();
        switch (condition.fieldId) {
            case kXcNameIdField:
                TNQ_INFO(ctx, "Get proc slsp xc qeury cond, lspNameIndex=0x%x", value);
                key.slsp.LspNameId = value;
                break;
            case kXcDirectionField:
                TNQ_INFO(ctx, "Get proc slsp xc qeury cond, lspDirection=0x%x", value);
                if (key.type == LspKeyType::BiStatic) key.slsp.direction = static_cast<SlspDirection>(value);
                break;
            default: TNQ_ERROR(ctx, "Unkown Query Condition Item, Fid: %u.\n", condition.fieldId); break;
        }
    }
    return TNQ_OK;
}

}  // namespace

// The range-for asks for the LSPs ahead before it needs them, which a walk over many wants.
Result TNQ_GetMplsLspStatis(StaticLspStatistics& statistics, TNQ_LOCAL_S& ctx) {
    for (const TNQ_LSP_CB_S& lsp : ctx.lsps.byKey.From(TNQ_StaticLspKeyFrom({}))) {
        if (TNQ_IsPastStaticLsps(lsp)) break;
        CountOne(lsp, statistics, ctx);
    }
    return TNQ_OK;
}

const StaticLspStatistics& TNQ_TallyMplsLspStatis(TNQ_LOCAL_S& ctx) {
    StaticLspTally& tally = ctx.diag.staticLspTally;
    if (!tally.lapBegun) {
        tally.lapBegun = true;
        tally.cursor = {};
        tally.counting = {};
    }
    uint32_t visits = 0;
    for (const TNQ_LSP_CB_S& lsp : ctx.lsps.byKey.From(TNQ_StaticLspKeyFrom(tally.cursor))) {
        if (TNQ_IsPastStaticLsps(lsp)) break;
        if (visits++ == kTallyVisits) {
            tally.cursor = lsp.key;
            return tally.counted;
        }
        CountOne(lsp, tally.counting, ctx);
    }
    tally.counted = tally.counting;
    tally.lapBegun = false;
    return tally.counted;
}

Result TNQ_ProcQueryMplsSLspStatis(const YAX_MSG_S&, const QOB_ATOM_S&, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR;
    }
    StaticLspStatistics counts{};
    TNQ_GetMplsLspStatis(counts, ctx);
    const StaticLspStatistics::Counts& bi = counts.bidirectional;
    const StaticLspStatistics::Counts& cr = counts.constrained;
    const StatisticsRecord record{bi.total, bi.ingress, bi.transit, bi.egress,
                                  cr.total, cr.ingress, cr.transit, cr.egress};
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_OMSLSPSTATIS); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add rec, return code is: 0x%x", result);
    }
    return TNQ_OK;
}

// Each condition has a record of its own.
Result TNQ_ProcQuerySLspInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR_FAILED;
    }
    Result last = TNQ_OK;
    for (uint8_t i = 0; i < count && i < kMostInfoConds; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            continue;
        }
        switch (condition.fieldId) {
            case kLspNameIdField: last = TNQ_FillSLspInfo(response, condition.Number(), 0, ctx); break;
            case kTnlNameIdField: last = TNQ_FillSLspInfo(response, 0, condition.Number(), ctx); break;
            default: TNQ_ERROR(ctx, "ucFieldID = 0x%x", condition.fieldId); break;
        }
    }
    return last;
}

Result TNQ_ProcQuerySlspXcInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Proc slsp xc info query QOB_AddQueryRec return %d", result);
        return TNQ_ERR;
    }
    if (TNQ_GetSlspKeyByCond(atom, key, ctx) != TNQ_OK) return TNQ_OK;
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        TNQ_INFO(ctx, "Can't find lsp cb");
        return TNQ_OK;
    }
    const uint32_t direction = key.type == LspKeyType::BiStatic ? Raw(key.slsp.direction) : 0;
    const SlspXcRecord record{key.slsp.LspNameId, direction, lsp->LspXcIndex};
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_SLSPXCINFO); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add Slsp xc info, return code is: 0x%x", result);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Add Slsp xc info success, LspNameIndex=0x%x, LspDirection=0x%x, LspXcIndex=0x%x", key.slsp.LspNameId,
             direction, lsp->LspXcIndex);
    return TNQ_OK;
}
