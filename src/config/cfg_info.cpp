// The changes that wait between the decoding of an update and its application.
#include "config/switches.h"
#include "config/update.h"
#include "config/views.h"
#include "ha/config_restore.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

bool AddsOrSets(const TNQ_CFG_INFO_NODE_S& node) { return node.usOpCode == QOB_OP_ADD || node.usOpCode == QOB_OP_SET; }

// A change must find the TE links that a restore in one call would have read. A change of one TE link needs only
// that one; a batch delete acts on them all, and any other change may name any of their interfaces.
void MeetStoredTeLinks(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (node.CfgInfoType == TNQ_CFG_INFO_TELINK && node.usOpCode != QOB_OP_BATCH_DELETE) {
        return TNQ_RestoreTeLinkAhead(node.Data<TNQ_CFG_TELINK_S>().uiIfIndex, ctx);
    }
    TNQ_FinishTeLinkRestore(ctx);
}

}  // namespace

Result TNQ_PrepareRecAndDecDataBlock(const QOB_ATOM_S& block, Bytes& record, size_t dataSize,
                                     TNQ_CFG_INFO_NODE_S*& node, TNQ_LOCAL_S& ctx) {
    uint32_t classId = 0;
    if (QOB_GetClassId(block, classId) != ZOK_OK) return TNQ_ERR_CFG;
    if (QOB_GetRecData(block, TNQ_ViewRecordSize(classId), record) != ZOK_OK) return TNQ_ERR_CFG;

    Owned<uint8_t> data(TNQ_NewArray<uint8_t>(dataSize, MemClass::Config, ctx).data());
    node = data ? TNQ_New<TNQ_CFG_INFO_NODE_S>(MemClass::Config, ctx) : nullptr;
    if (!node) return TNQ_ERR_CFG;
    node->data = data.release();
    return TNQ_OK;
}

Result TNQ_ProcCfgInfoList(ConfigurationInfoList& list, TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    while (TNQ_CFG_INFO_NODE_S* node = list.PopFirst()) {
        result = TNQ_ProcCfgInfo(*node, ctx);
        TNQ_FreeCfgListNode(*node, ctx);
    }
    return result;
}

Result TNQ_ProcCfgInfo(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    MeetStoredTeLinks(node, ctx);
    TNQ_INFO(ctx, "Proc cfg info.[CfgInfoType = %u],[usOpCode = 0x%x]", node.CfgInfoType, node.usOpCode);
    if (AddsOrSets(node)) TNQ_IncLocalCfqSeq(ctx);
    return TNQ_ProcCfgByCfgInfoType(node, ctx);
}

Result TNQ_ProcCfgByCfgInfoType(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    switch (node.CfgInfoType) {
        case TNQ_CFG_INFO_MPLS_SITE: return TNQ_ProcCfgMplsSite(node, ctx);
        case TNQ_CFG_INFO_TELINK: return TNQ_ProcCfgTelink(node, ctx);
        case TNQ_CFG_INFO_BI_SCRLSP:
        case TNQ_CFG_INFO_UNI_SLSP:
        case TNQ_CFG_INFO_IF_PROTOCOL:
        case TNQ_CFG_INFO_RING_BASIC:
        case TNQ_CFG_INFO_RING_SINK_NODE:
        case TNQ_CFG_INFO_RING_VIRTUAL_NODE:
        case TNQ_CFG_INFO_RING_MAP:
        case TNQ_CFG_INFO_STATIC_CRLSP:
        case TNQ_CFG_INFO_RING_OAM:
        case TNQ_CFG_INFO_STATIC_LSP_NAME: return TNQ_SLSPM_ProcCfgInfo(node, ctx);
        case TNQ_CFG_INFO_MPLS_DEFAULT_DATA: return TNQ_ProcCfgMplsDefaultData(node, ctx);
        case TNQ_CFG_INFO_SYS_VRFC: return TNQ_ProcCfgSysVrfc(node, ctx);
        case TNQ_CFG_INFO_SRTP_EG_REMOTE_LABEL: return TNQ_ProcCfgSrTpEgressRemoteLabel(node, ctx);
        case TNQ_CFG_INFO_STB_CAR_SPEC: return TNQ_ProcCfgStbCarSpec(node, ctx);
        case TNQ_CFG_INFO_TE_IPV6_ROUTER_ID:
            return AddsOrSets(node) ? TNQ_ProcTEIpv6GlobalUpdate(node.Data<TNQ_CFG_MPLS_SITE_S>(), ctx) : TNQ_OK;
    }
    return TNQ_OK;
}

void TNQ_IncLocalCfqSeq(TNQ_LOCAL_S& ctx) {
    ConfigurationSequence& sequence = ctx.config.localSequence;
    if (++sequence.low == 0) sequence = {sequence.high + 1, 1};
}

void TNQ_FreeCfgListNode(TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (node.CfgInfoType == TNQ_CFG_INFO_RING_MAP) TNQ_SLSPM_DeleteAllRealNodeEntry(node, ctx);
    TNQ_Delete(static_cast<uint8_t*>(node.data));
    TNQ_Delete(&node);
}

void TNQ_FreeCfgInfoList(TNQ_LOCAL_S& ctx) {
    while (TNQ_CFG_INFO_NODE_S* node = ctx.config.configurationInfoList.PopFirst()) TNQ_FreeCfgListNode(*node, ctx);
}
