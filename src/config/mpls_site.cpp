// The MPLS identity of the router: the LSR id with the MTU-independent flag, the TE IPv6 router id, and the
// MPLS default data. Both roles keep them; only the master starts the work that a change calls for. A
// delete of the site takes the LSR id that its record carries.
#include "config/views.h"
#include "frame/jobs.h"
#include "frame/key_text.h"
#include "frame/peers.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"

namespace {

template <class Block, class Fill>
Result Decode(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_CFG_INFO_TYPE_E type, TNQ_LOCAL_S& ctx, Fill fill) {
    Bytes record;
    TNQ_CFG_INFO_NODE_S* node = nullptr;
    if (Result result = TNQ_PrepareRecAndDecDataBlock(block, record, sizeof(Block), node, ctx); result != TNQ_OK) {
        return result;
    }
    fill(record, *new (node->data) Block{});
    node->CfgInfoType = type;
    node->usOpCode = opCode;
    ctx.config.configurationInfoList.PushBack(*node);
    return TNQ_OK;
}

TNQ_JOB_KEY_S CrcBfdJobKey(const TNQ_LOCAL_S& ctx) { return TNQ_OwnJobKey(TNQ_JOB_TYPE_CREATE_CRC_BFD, ctx); }

bool IsAddOrSet(QOB_OP_E opCode) { return opCode == QOB_OP_ADD || opCode == QOB_OP_SET; }

void ApplyDefault(const TNQ_CFG_MPLS_DEF_DATA_S& data, bool clears, TNQ_LOCAL_S& ctx) {
    ConfigState& config = ctx.config;
    const uint32_t value = clears ? 0 : data.uiDefaultValue;
    switch (data.enAttribute) {
        case TNQ_MPLS_DEF_DOWNLOAD_XC_TYPE: config.uiDownloadXcType = value; break;
        case TNQ_MPLS_DEF_CR_STATIC_PHY_STATE: config.ucCrStaticPhyStateFlag = static_cast<uint8_t>(value); break;
        case TNQ_MPLS_DEF_TRANSIT_STATISTIC: config.ucTransitStatisticFlag = static_cast<uint8_t>(value); break;
        default: break;
    }
}

bool IsKeptAttribute(uint32_t attribute) {
    return attribute == TNQ_MPLS_DEF_DOWNLOAD_XC_TYPE || attribute == TNQ_MPLS_DEF_CR_STATIC_PHY_STATE ||
           attribute == TNQ_MPLS_DEF_TRANSIT_STATISTIC;
}

}  // namespace

Result TNQ_DecodeCfgVMpls(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return Decode<TNQ_CFG_MPLS_SITE_S>(block, opCode, TNQ_CFG_INFO_MPLS_SITE, ctx,
                                       [&](Bytes record, TNQ_CFG_MPLS_SITE_S& site) {
                                           const auto fields = Load<cfgi::MplsSiteRecord>(record);
                                           site.uiMplsLsrId = fields.lsrId;
                                           site.ucMtuIndependentFlag = fields.mtuIndependent;
                                           TNQ_INFO(ctx, "Decode CLASSID_DAMVIEW_VMPLS:\n");
                                           TNQ_INFO(ctx, "    MplsLsrId: 0x%u.\n", site.uiMplsLsrId);
                                           TNQ_INFO(ctx, "    MtuIndependentFlag: 0x%u.\n", site.ucMtuIndependentFlag);
                                       });
}

Result TNQ_DecodeCfgVTeIpv6Global(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return Decode<TNQ_CFG_MPLS_SITE_S>(
        block, opCode, TNQ_CFG_INFO_TE_IPV6_ROUTER_ID, ctx, [&](Bytes record, TNQ_CFG_MPLS_SITE_S& site) {
            site.aucTeIpv6LsrId = Load<cfgi::TeIpv6GlobalRecord>(record).routerId;
            TNQ_INFO(ctx, "Decode CLASSID_DAMVIEW_VTEIPV6GLOBAL:\n");
            TNQ_INFO(ctx, "    TE ipv6 router id %s.\n", TNQ_Ipv6ToStr(site.aucTeIpv6LsrId, ctx));
        });
}

Result TNQ_DecodeCfgVMplsDefData(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return Decode<TNQ_CFG_MPLS_DEF_DATA_S>(
        block, opCode, TNQ_CFG_INFO_MPLS_DEFAULT_DATA, ctx, [&](Bytes record, TNQ_CFG_MPLS_DEF_DATA_S& data) {
            const auto fields = Load<cfgi::MplsDefaultRecord>(record);
            data.enAttribute = fields.enAttribute;
            data.uiDefaultValue = fields.uiDefaultValue;
            TNQ_INFO(ctx, "Decode CLASSID_DAMVIEW_COMVMPLSCOMMDEF:\n");
            TNQ_INFO(ctx, "enAttribute:%u,uiDefaultValue:%u.", data.enAttribute, data.uiDefaultValue);
        });
}

Result TNQ_ProcCfgMplsSite(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& site = node.Data<TNQ_CFG_MPLS_SITE_S>();
    if (IsAddOrSet(node.usOpCode)) return TNQ_ProcMplsSiteUpdate(site, ctx);
    if (node.usOpCode == QOB_OP_DELETE) return TNQ_ProcMplsSiteDelete(site, ctx);
    return TNQ_ERR_CFG;
}

Result TNQ_ProcMplsSiteUpdate(const TNQ_CFG_MPLS_SITE_S& site, TNQ_LOCAL_S& ctx) {
    const uint32_t oldLsrId = ctx.self.LsrID;
    const uint8_t oldFlag = ctx.config.ucMtuIndependentFlag;
    ctx.self.LsrID = site.uiMplsLsrId;
    ctx.config.ucMtuIndependentFlag = site.ucMtuIndependentFlag;
    const bool flagChanged = site.ucMtuIndependentFlag != oldFlag;
    if (flagChanged) ctx.config.ucMtuIndependentChgFlag = MtuFlagChange::Pending;
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to handle service info");
        return TNQ_OK;
    }
    if (site.uiMplsLsrId != 0 && site.uiMplsLsrId != oldLsrId) TNQ_ProcBfdJobStart(CrcBfdJobKey(ctx), ctx);
    if (flagChanged) {
        TNQ_INFO(ctx, "mtu independent flag change from %u to %u", oldFlag, site.ucMtuIndependentFlag);
        TNQ_SLSPM_CreateMtuIndepdentChgJob(ctx);
    }
    TNQ_INFO(ctx, "Old mtu independent flag is %u, new mtu independent flag is %u", oldFlag, site.ucMtuIndependentFlag);
    TNQ_INFO(ctx, "[Update lsr Id]New lsr id is 0x%x", ctx.self.LsrID);
    return TNQ_OK;
}

Result TNQ_ProcMplsSiteDelete(const TNQ_CFG_MPLS_SITE_S& site, TNQ_LOCAL_S& ctx) {
    TNQ_DelJobByKey(CrcBfdJobKey(ctx), ctx);
    ctx.config.ucMtuIndependentFlag = 0;
    ctx.self.LsrID = site.uiMplsLsrId;
    TNQ_INFO(ctx, "[Delete lsr Id]New lsr id is 0x%x", ctx.self.LsrID);
    return TNQ_OK;
}

Result TNQ_ProcTEIpv6GlobalUpdate(const TNQ_CFG_MPLS_SITE_S& site, TNQ_LOCAL_S& ctx) {
    ctx.config.aucTeIpv6LsrId = site.aucTeIpv6LsrId;
    TNQ_INFO(ctx, "[Update lsr Id Ipv6] New Ipv6 lsr id is %s.\n", TNQ_Ipv6ToStr(site.aucTeIpv6LsrId, ctx));
    if (TNQ_IsStandby(ctx)) TNQ_INFO(ctx, "I am slave,no need to handle service info");
    return TNQ_OK;
}

Result TNQ_ProcCfgMplsDefaultData(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& data = node.Data<TNQ_CFG_MPLS_DEF_DATA_S>();
    TNQ_INFO(ctx, "Proc Mpls default data.[enAttribute = %u, DefaultValue = %u]", data.enAttribute,
             data.uiDefaultValue);
    if (!IsKeptAttribute(data.enAttribute)) return TNQ_OK;
    const QOB_OP_E opCode = node.usOpCode;
    if (opCode != QOB_OP_ADD && opCode != QOB_OP_SET && opCode != QOB_OP_UPDATE && opCode != QOB_OP_DELETE) {
        return TNQ_ERR_CFG;
    }
    ApplyDefault(data, opCode == QOB_OP_DELETE, ctx);
    TNQ_INFO(ctx, "Proc Mpls default data ok.[download xc type = %u]", ctx.config.uiDownloadXcType);
    return TNQ_OK;
}

Result TNQ_ProcRestoreMplsSite(const cfgi::MplsSiteRecord& record, TNQ_LOCAL_S& ctx) {
    const TNQ_CFG_MPLS_SITE_S site{.uiMplsLsrId = record.lsrId, .ucMtuIndependentFlag = record.mtuIndependent};
    const Result result = TNQ_ProcMplsSiteUpdate(site, ctx);
    if (result == TNQ_OK) {
        TNQ_INFO(ctx, "Restore mpls site successfully, lsr-id=0x%x, MtuIndependentFlag=%u", site.uiMplsLsrId,
                 site.ucMtuIndependentFlag);
    }
    return result;
}

Result TNQ_ProcRestoreVTEIpv6Global(const cfgi::TeIpv6GlobalRecord& record, TNQ_LOCAL_S& ctx) {
    const TNQ_CFG_MPLS_SITE_S site{.aucTeIpv6LsrId = record.routerId};
    const Result result = TNQ_ProcTEIpv6GlobalUpdate(site, ctx);
    if (result == TNQ_OK) {
        TNQ_INFO(ctx, "Restore TeIpv6Global successfully, Ipv6 lsr id is: %s.\n",
                 TNQ_Ipv6ToStr(site.aucTeIpv6LsrId, ctx));
    }
    return result;
}

Result TNQ_ProcRestoreMplsDefaultData(const cfgi::MplsDefaultRecord& record, TNQ_LOCAL_S& ctx) {
    const TNQ_CFG_MPLS_DEF_DATA_S data{record.enAttribute, record.uiDefaultValue};
    if (!IsKeptAttribute(data.enAttribute)) return TNQ_OK;
    ApplyDefault(data, false, ctx);
    TNQ_INFO(ctx, "Restore one mpls default data successfully, enAttribute %u,uiDefaultValue %u,download xc type %u.",
             data.enAttribute, data.uiDefaultValue, ctx.config.uiDownloadXcType);
    return TNQ_OK;
}
