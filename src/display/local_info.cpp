// The component's own information, and the count of the LSPs that this router carries but does not
// begin, by their role and kind.
#include "display/display.h"
#include "display/paging.h"
#include "store/lsp_lookup.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::local;

}  // namespace

Result TNQ_GetTnqLocalInfo(const YAX_MSG_S&, const QOB_ATOM_S&, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_OK;
    }
    uint32_t location = 0;
    ZOK_GetEnvValue(ZOK_ENV_LOCATION, location);
    const TNQ_LOCALINFO_REC_S record{
        .pid = ctx.self.TnqPid,
        .cid = ctx.self.TnqCid,
        .location = location,
        .standby = ctx.work.CompWorkMode == TNQ_HA_ROLE_STANDBY ? 1u : 0u,
        .lsrId = ctx.self.LsrID,
        .zero = 0,
        .overloaded = ctx.work.OverLoadState == 1 ? 1u : 0u,
        .demoting = ctx.work.DoingMaster2Slave ? 1u : 0u,
        .verifyRunning = ctx.timers.verify != 0 ? 1u : 0u,
        .verifyPeriod = ctx.config.uiVerifyPeriod,
    };
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_TETNQLOCALINFO); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddRec return %d", result);
    }
    return TNQ_OK;
}

// The LSPs that are up at a transit or an egress. One selector keeps only the GMPLS counts, the other
// counts the IPv6 tree instead of the IPv4 one, where no GMPLS LSP lies. The counts follow the LSPs as they
// change (TNQ_RecountLspForDisplays), so that no query walks them all.
void TNQ_CountAllNonIngressTunnel(TNQ_TUNNELSTAT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const auto count = [&](NonIngressSlot slot) { return ctx.counts.upNonIngressLsps[static_cast<size_t>(slot)]; };
    const bool ipv6 = record.ipv6Selector != 0;
    if (record.gmplsSelector != 0) {
        record.gmplsTransit = ipv6 ? 0 : count(NonIngressSlot::GmplsTransit);
        record.gmplsEgress = ipv6 ? 0 : count(NonIngressSlot::GmplsEgress);
    } else if (ipv6) {
        record.ipv6Transit = count(NonIngressSlot::Ipv6Transit);
        record.ipv6Egress = count(NonIngressSlot::Ipv6Egress);
    } else {
        record.transit = count(NonIngressSlot::Transit);
        record.egress = count(NonIngressSlot::Egress);
    }
}

Result TNQ_GetTunnelStatistics(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    uint32_t queryNum = 0;
    if (QOB_GetQueryNum(atom, queryNum) != ZOK_OK || queryNum == 0) return TNQ_ERR;
    uint8_t count = 0;
    if (QOB_GetCondNum(atom, count) != ZOK_OK) return TNQ_ERR;
    TNQ_TUNNELSTAT_REC_S record{};
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (QOB_GetTblFldCond(atom, i, condition) != ZOK_OK || condition.value.empty()) return TNQ_ERR;
        if (condition.fieldId == kGmplsSelector) record.gmplsSelector = condition.Number();
        if (condition.fieldId == kIpv6Selector) record.ipv6Selector = static_cast<uint8_t>(condition.Number());
    }
    if (QOB_AddQueryRec(response, 0) != ZOK_OK) return TNQ_ERR;
    TNQ_CountAllNonIngressTunnel(record, ctx);
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_TUNNELSTATISTIC); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddRec return %d", result);
    }
    return TNQ_OK;
}
