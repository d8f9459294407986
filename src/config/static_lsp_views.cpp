// The decoders of the static-LSP views: bidirectional static LSPs, their directions, the MPLS protocol of
// interfaces, static CR-LSPs and the names of static LSPs. Each turns one record into the block that the
// static LSP manager applies when the transaction applies its list.
//
// A bidirectional LSP's record carries none of its directions: they come as records of their own. A
// static CR-LSP's name is in another view, read here once so that the manager need not read it again.
#include "config/static_lsp_views.h"

#include "config/decode_view.h"
#include "config/views.h"
#include "slspm/slsp_data.h"
#include "tnq/log.h"

namespace {

NodeRole RoleOf(uint32_t recordRole) {
    switch (static_cast<cfgi::ConfigurationLsrRole>(recordRole)) {
        case cfgi::ConfigurationLsrRole::Ingress: return NodeRole::Ingress;
        case cfgi::ConfigurationLsrRole::Transit: return NodeRole::Transit;
        case cfgi::ConfigurationLsrRole::Egress: return NodeRole::Egress;
    }
    return NodeRole::None;
}

// 1 and 2 are taken, anything else is 0.
uint32_t OneOrTwo(uint32_t value) { return value == 1 || value == 2 ? value : 0; }

}  // namespace

void TNQ_DecodeUniSlspRecord(const cfgi::UniSlspRecord& fields, TNQ_CFG_UNI_SLSP_S& data) {
    data.uiLspNameIndex = fields.lspNameIndex;
    data.enDirectFlag = static_cast<SlspDirection>(OneOrTwo(fields.direction));
    data.OutIfIndex = fields.outIfIndex;
    data.NHopCfg = fields.nextHop;
    data.Bandwidth = fields.bandwidth;
    data.InLabel = fields.inLabel;
    data.OutLabel = fields.outLabel;
    data.TnlIngressLsrId = fields.tnlIngressLsrId;
    data.TnlEgressLsrId = fields.tnlEgressLsrId;
    data.Cbs = fields.cbs;
    data.Pir = fields.pir;
    data.Pbs = fields.pbs;
    data.RingBwCt0 = fields.ringBwCt0;
    data.BackupLabel = fields.backupLabel;
    data.EnterRingId = fields.enterRingId;
    data.EnterRingDirect = OneOrTwo(fields.enterRingDirect);
    data.TnlId = fields.tunnelId;
    data.EnterSinkNodeId = fields.enterSinkNodeId;
    data.OutIfIsTunnel = fields.outIfIsTunnel;
    data.uiCfgOutSegId = fields.cfgOutSegId;
    data.TnlNameId = fields.tnlNameId;
    data.TnlIfIndex = fields.tnlIfIndex;
    data.TnlBwCt0 = fields.tnlBwCt0;
    data.bypassFlag = fields.bypassFlag;
    data.OutIfType = fields.outIfType;
    // A direction that leaves by a tunnel names it by its interface.
    if (data.OutIfIsTunnel == 1) {
        data.OutIfIndex = data.TnlIfIndex;
        data.TnlNameId = 0;
        data.TnlIfIndex = TNQ_SLSP_UNSET;
    }
}

void TNQ_DecodeBiSlspRecord(const cfgi::BiSlspRecord& fields, TNQ_CFG_BI_SLSP_S& data) {
    data.uiLspNameIndex = fields.lspNameIndex;
    data.enLspLsrRole = RoleOf(fields.lsrRole);
    data.usTunnelId = fields.tunnelId;
    data.ucFirmDuctEnable = fields.firmDuctEnable;
    data.stIngressLsrId = fields.ingressLsrId;
    data.stEgressLsrId = fields.egressLsrId;
    data.uiMtu = fields.mtu;
    for (TNQ_CFG_UNI_SLSP_S* direction : {&data.forward, &data.backward}) {
        direction->OutIfIndex = direction->InLabel = direction->OutLabel = TNQ_SLSP_UNSET;
    }
}

void TNQ_DecodeStaticCrLspRecord(const cfgi::StaticCrLspRecord& fields, TNQ_CFG_STATIC_CRLSP_S& data) {
    data.uiLspNameIndex = fields.lspNameIndex;
    data.LsrRole = RoleOf(fields.lsrRole);
    data.IngressLsrId = fields.ingressLsrId;
    data.EgressLsrId = fields.egressLsrId;
    data.InIfIndex = fields.inIfIndex;
    data.OutIfIndex = fields.outIfIndex;
    data.NextHop = fields.nextHop;
    data.Bandwidth = fields.bandwidth;
    data.Cbs = fields.cbs;
    data.Pir = fields.pir;
    data.Pbs = fields.pbs;
    data.InLabel = fields.inLabel;
    data.OutLabel = fields.outLabel;
    data.Mtu = fields.mtu;
    data.TunnelId = fields.tunnelId;
    data.EnterSinkNodeId = fields.enterSinkNodeId;
    data.QuitSrcNodeId = fields.quitSrcNodeId;
    data.QuitRingId = fields.quitRingId;
    data.EnterRingId = fields.enterRingId;
    data.QuitRingDirect = OneOrTwo(fields.quitRingDirect);
    data.EnterRingDirect = OneOrTwo(fields.enterRingDirect);
    data.BackupLabel = fields.backupLabel;
    data.RingBwCt0 = fields.ringBwCt0;
    data.bypassFlag = fields.bypassFlag;
}

Result TNQ_DecodeCfgVBiScrLsp(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_BI_SLSP_S, cfgi::BiSlspRecord>(
        block, opCode, TNQ_CFG_INFO_BI_SCRLSP, ctx, [&](const cfgi::BiSlspRecord& fields, TNQ_CFG_BI_SLSP_S& data) {
            TNQ_DecodeBiSlspRecord(fields, data);
            TNQ_INFO(ctx, "Decode CLASSID_DAMVIEW_TNQVBISCRLSP:\n");
            TNQ_INFO(ctx,
                     "uiLspNameIndex:%u ,enLspLsrRole:%u,usTunnelId:%ustIngressLsrId:0x%x,stEgressLsrId:0x%x,uiMtu:%u,"
                     "ucFirmDuctEnable:%u.",
                     data.uiLspNameIndex, Raw(data.enLspLsrRole), data.usTunnelId, data.stIngressLsrId,
                     data.stEgressLsrId, data.uiMtu, data.ucFirmDuctEnable);
            return TNQ_OK;
        });
}

Result TNQ_DecodeCfgVUniSLsp(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_UNI_SLSP_S, cfgi::UniSlspRecord>(
        block, opCode, TNQ_CFG_INFO_UNI_SLSP, ctx, [&](const cfgi::UniSlspRecord& fields, TNQ_CFG_UNI_SLSP_S& data) {
            TNQ_DecodeUniSlspRecord(fields, data);
            TNQ_INFO(ctx,
                     "Decode CLASSID_DAMVIEW_TNQVUNIBISCRLSP:\nuiLspNameIndex:0x%u,enDirectFlag:0x%u uiCfgOutSegId:%u,"
                     "ingress:0x%x,Egress:0x%x,TnlId:%u,TnlNameId:%u,TnlIfIndex:%u,TnlBwCt0:%u,OutIfIsTunnel:%u,"
                     "bypassFlag:%u,OutIfType:%u.",
                     uint32_t{fields.lspNameIndex}, uint32_t{fields.direction}, uint32_t{fields.cfgOutSegId},
                     uint32_t{fields.tnlIngressLsrId}, uint32_t{fields.tnlEgressLsrId}, uint32_t{fields.tunnelId},
                     uint32_t{fields.tnlNameId}, uint32_t{fields.tnlIfIndex}, uint32_t{fields.tnlBwCt0},
                     fields.outIfIsTunnel, fields.bypassFlag, fields.outIfType);
            return TNQ_OK;
        });
}

Result TNQ_DecodeCfgVIfPrtcl(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_IF_PRTCL_S, cfgi::IfProtocolRecord>(
        block, opCode, TNQ_CFG_INFO_IF_PROTOCOL, ctx,
        [&](const cfgi::IfProtocolRecord& fields, TNQ_CFG_IF_PRTCL_S& data) {
            data = {fields.ifIndex, fields.mainProtocolType, fields.protocolId};
            TNQ_INFO(ctx, "Decode CLASSID_DAMVIEW_TNQVIFPRTCL:\n");
            TNQ_INFO(ctx, "uiIfIndex:0x%u ucIfMainPrtclType:%u ucIfProtocolId:%u \n", data.uiIfIndex,
                     data.ucIfMainPrtclType, data.ucIfProtocolId);
            return TNQ_OK;
        });
}

Result TNQ_DecodeCfgVStaticCrSLsp(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_STATIC_CRLSP_S, cfgi::StaticCrLspRecord>(
        block, opCode, TNQ_CFG_INFO_STATIC_CRLSP, ctx,
        [&](const cfgi::StaticCrLspRecord& fields, TNQ_CFG_STATIC_CRLSP_S& data) {
            TNQ_DecodeStaticCrLspRecord(fields, data);
            if (Result result = TNQ_GetLspName(data.uiLspNameIndex & 0xFFFF, data.name, ctx); result != TNQ_OK) {
                return result;
            }
            TNQ_INFO(ctx, "Decode CLASSID_DAMVIEW_TNQVSTATICCRLSP:uiLspNameIndex:0x%u.", data.uiLspNameIndex);
            return TNQ_OK;
        });
}

Result TNQ_DecodeCfgStaticLsp(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_STATIC_LSP_S, cfgi::StaticLspNameRecord>(
        block, opCode, TNQ_CFG_INFO_STATIC_LSP_NAME, ctx,
        [](const cfgi::StaticLspNameRecord& fields, TNQ_CFG_STATIC_LSP_S& data) {
            data.LspNameId = fields.lspNameId;
            data.name = fields.name;
            data.name.back() = '\0';
            data.value1 = fields.value1;
            data.value2 = fields.value2;
            return TNQ_OK;
        });
}
