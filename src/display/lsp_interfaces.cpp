// Four small displays: the in-label and reverse binding SID of one LSP, the interfaces that the component
// knows, and the out-interface and shared risk link groups of the working LSP of the tunnel bound to an
// interface.
//
// The basic LSP display has two forms. An RSVP LSP is named by its key; an SR-TP LSP by the far end's
// tunnel, whose remote label the operator configured, and by the name index of the tunnel here.
#include "display/display.h"
#include "display/paging.h"
#include "frame/key_text.h"
#include "store/in_segment.h"
#include "store/interface.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/gmpls.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::interfaces;

}  // namespace

Result TNQ_SmpAdpDamBasicLspQuery(TNQ_LSP_KEY_S& key, TNQ_SRTP_REMOTE_TUNNEL_KEY_S& remote, uint32_t& kind,
                                  uint32_t& tunnelNameIndex, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) return TNQ_ERR;
    kind = kRsvpLspKind;
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        const bool addressed = condition.fieldId == kIngress || condition.fieldId == kEgress;
        if (condition.value.empty() || (addressed && condition.value.size() < sizeof(be32))) {
            TNQ_ERROR(ctx, "get table fld cond failed");
            return TNQ_ERR;
        }
        const uint32_t value = condition.Number();
        switch (condition.fieldId) {
            case kIngress:
                key.ipv4.extTunnelId = key.ipv4.sender = Load<be32>(condition.value);
                if (Holds<IngressCondition>(condition.value)) {
                    const auto ingress = Load<IngressCondition>(condition.value);
                    remote.isIpv6 = ingress.isIpv6 != 0;
                    remote.tunnelType = remote.isIpv6 ? 1 : 0;
                    if (remote.isIpv6) {
                        remote.ipv6Ingress = ingress.ipv6;
                    } else {
                        remote.ipv4Ingress = ingress.ipv4;
                    }
                }
                break;
            case kEgress: key.ipv4.egress = Load<be32>(condition.value); break;
            case kTunnelId:
                key.tunnelId = static_cast<uint16_t>(value);
                remote.tunnelId = value;
                break;
            case kLspId: key.lspId = static_cast<uint16_t>(value); break;
            case kLspKind: kind = value; break;
            case kTunnelNameIndex: tunnelNameIndex = value; break;
            default: break;
        }
        return TNQ_OK;
    };
    return TNQ_ReadDisplayConds(atom, count, apply, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

Result TNQ_FillSrTpLspQueryRecord(const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& remote, uint32_t tunnelNameIndex,
                                  QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq start query srtp lsp remote label: RemoteIngress=%s, RemoteTunnelId=%u.",
             remote.isIpv6 ? TNQ_Ipv6ToStr(remote.ipv6Ingress, ctx) : TNQ_Ipv4ToStr(remote.ipv4Ingress, ctx),
             remote.tunnelId);
    BasicLspRecord record{};
    bool found = false;
    if (const TNQ_SRTP_REMOTE_LABEL_CB_S* label = ctx.lsps.remoteLabelsByTunnel.Find(remote)) {
        record.inLabel = label->RemoteLabel;
        found = true;
        TNQ_INFO(ctx, "Tnq fill srtp lsp remote label success: remoteLabel=%u.", label->RemoteLabel);
    }
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(tunnelNameIndex, ctx)) {
        record.reverseBindingSid = tunnel->ReverseBindingSid;
        found = true;
        TNQ_INFO(ctx, "Get reverse binding sid tnlNameId=%u,reverseBindingSid=%u", tunnelNameIndex,
                 tunnel->ReverseBindingSid);
    }
    if (!found) return TNQ_OK;
    if (QOB_AddRec(response, record, CLASSID_DIMDYN_TNQBASICLSPINFO) != ZOK_OK) {
        TNQ_ERROR(ctx, "Tnq fill srtp lsp remote label add record failed");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_FillBasicLspQueryRecord(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(lsp, ctx);
    if (!inSeg) {
        TNQ_INFO(ctx, "Lsp insegment is null lspXc=0x%x,lspStat=%u", lsp.LspXcIndex, lsp.LspState);
        return TNQ_OK;
    }
    BasicLspRecord record{};
    record.inLabel = inSeg->key.InLabel;
    record.inIfIndex = inSeg->key.InIfIndex;
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) {
        record.reverseBindingSid = tunnel->ReverseBindingSid;
        TNQ_INFO(ctx, "Get reverse binding sid tnlNameId=%u,reverseBindingSid=%u", tunnel->StId,
                 tunnel->ReverseBindingSid);
    }
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TNQBASICLSPINFO, ctx);
}

Result TNQ_ProcQueryBasicLspInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_LSP_KEY_S key = MakeLspKey(LspKeyType::P2p, 0, 0, {});
    TNQ_SRTP_REMOTE_TUNNEL_KEY_S remote{};
    uint32_t kind = 0;
    uint32_t tunnelNameIndex = 0;
    if (TNQ_SmpAdpDamBasicLspQuery(key, remote, kind, tunnelNameIndex, atom, ctx) != TNQ_OK) return TNQ_ERR;
    if (kind == kSrTpLspKind) return TNQ_FillSrTpLspQueryRecord(remote, tunnelNameIndex, response, ctx);
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        TNQ_INFO(ctx, "query cmd can not get the lsp cb");
        return TNQ_ERR;
    }
    return TNQ_FillBasicLspQueryRecord(*lsp, response, ctx);
}

// ---- Interfaces ----

Result TNQ_FillInterfaceInfo(InterfaceRecord& record, const TNQ_IF_CB_S& interface, QOB_RESPONSE_S& response,
                             TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "Fill Interface Info:IfIndex:%u,IfState:%u,CrcFsm:%u,MtuFsm:%u,IpFsm:%u,StateFsm:%u,GrpIdFsm:%u,"
             "CompStatus%u.",
             interface.IfIndex, interface.IfState, Raw(interface.CrcFsm), Raw(interface.MtuFsm), Raw(interface.IpFsm),
             Raw(interface.StateFsm), Raw(interface.GrpIdFsm), ctx.work.CompWorkMode);
    record.ifIndex = interface.IfIndex;
    record.crcConfigured = interface.CrcCfgFlag;
    record.crcPower = interface.Power;
    record.crcCoefficient = interface.Coefficient;
    record.crcFlag = interface.CrcErrFlag;
    record.outLayerFlag = interface.OutLayerFlag;
    record.state = interface.IfState;
    record.address = interface.IP4Addr;
    const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_TETNQINTERFACE);
    if (result != ZOK_OK) TNQ_ERROR(ctx, "TNQ_FillInterfaceInfo add record failed");
    return static_cast<Result>(result);
}

Result TNQ_DisplayInterfaceByCond(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    QOB_FIELD_COND_S condition;
    if (QOB_GetTblFldCond(atom, 0, condition) != ZOK_OK) {
        TNQ_ERROR(ctx, "get table fld cond failed");
        return TNQ_ERR;
    }
    const TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(condition.Number(), ctx);
    if (!interface) {
        TNQ_INFO(ctx, "INFO: Failed Get IF_CB by IfIndex");
        return TNQ_OK;
    }
    InterfaceRecord record{};
    return TNQ_FillInterfaceInfo(record, *interface, response, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

Result TNQ_DisplayInterfaceAll(QOB_RESPONSE_S& response, const YAX_MSG_S& request, uint32_t queryNum,
                               TNQ_LOCAL_S& ctx) {
    be32 cursor{0};
    Result result = TNQ_OK;
    switch (TNQ_ReadDisplayCursor(request, cursor, result, ctx)) {
        case PageStart::Unreadable: return TNQ_OK;
        case PageStart::Failed: return result;
        case PageStart::First:
        case PageStart::Cursor: break;
    }
    InterfaceRecord record{};
    uint32_t count = 0;
    for (const TNQ_IF_CB_S& interface : ctx.lsps.interfaces.From(cursor)) {
        if (count >= queryNum) return TNQ_LeaveNextPage(response, be32{interface.IfIndex}, ctx);
        if (const Result added = TNQ_FillInterfaceInfo(record, interface, response, ctx); added != TNQ_OK) {
            // The response is full before the query number: the next page begins with the interface that did not
            // fit.
            if (count != 0) return TNQ_LeaveNextPage(response, be32{interface.IfIndex}, ctx);
            return added;
        }
        ++count;
    }
    return TNQ_OK;
}

Result TNQ_ProcQueryTnqInterfaceInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                     TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_ReadDisplayQuery(atom, condNum, queryNum, ctx) != TNQ_OK) return TNQ_ERR;
    if (condNum == 0) return TNQ_DisplayInterfaceAll(response, request, queryNum, ctx);
    if (condNum == 1) return TNQ_DisplayInterfaceByCond(response, atom, ctx);
    TNQ_INFO(ctx, "Invalid query condition num: %u.", condNum);
    return TNQ_OK;
}

// ---- The working LSP of a bound interface ----

namespace {

// The working LSP of the tunnel bound to the interface that the conditions name, or none; TNQ_ERR for a
// query that is not of such an interface.
Result BoundWorkingLsp(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, uint32_t& ifIndex, const TNQ_LSP_CB_S*& lsp,
                       TNQ_LOCAL_S& ctx) {
    lsp = nullptr;
    ifIndex = 0;
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_ReadDisplayQuery(atom, condNum, queryNum, ctx) != TNQ_OK) return TNQ_ERR;
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        if (condition.fieldId != kBoundIfField) return TNQ_ERR;
        ifIndex = condition.Number();
        return TNQ_OK;
    };
    if (TNQ_ReadDisplayConds(atom, condNum, apply, ctx) != TNQ_OK) return TNQ_ERR;
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByBindIf(ifIndex, ctx)) {
        lsp = TNQ_GetLspCbByXcIndex(tunnel->WorkingLspXcIndex, ctx);
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_ProcQueryOutIfInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    uint32_t ifIndex = 0;
    const TNQ_LSP_CB_S* lsp = nullptr;
    if (BoundWorkingLsp(atom, response, ifIndex, lsp, ctx) != TNQ_OK) return TNQ_ERR;
    if (!lsp) return TNQ_OK;
    OutIfRecord record{ifIndex, TNQ_INVALID_IFINDEX, TNQ_INVALID_INDEX, 0};
    if (const TNQ_GMPLS_LSP_INFO_S* gmpls = lsp->GmplsLspInfo) {
        record.dataLinkOutIfIndex = gmpls->DataLinkOutIfIndex;
        record.switchingType = Raw(gmpls->SwitchingType);
    }
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.First()) record.outLabel = outSeg->key.OutLabel;
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TETNQOUTIFINFO, ctx);
}

// The groups are as many as the list holds, whatever count was once given for it.
Result TNQ_ProcQueryTeLinkSrlgDyn(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    uint32_t ifIndex = 0;
    const TNQ_LSP_CB_S* lsp = nullptr;
    if (BoundWorkingLsp(atom, response, ifIndex, lsp, ctx) != TNQ_OK) return TNQ_ERR;
    if (!lsp || !lsp->GmplsLspInfo) return TNQ_OK;
    for (const uint32_t srlg : lsp->GmplsLspInfo->LspSrlgID) {
        if (TNQ_AddDisplayRecord(response, SrlgRecord{ifIndex, srlg}, CLASSID_DIMDYN_TELINKSRLGDYN, ctx) != TNQ_OK) {
            return TNQ_ERR;
        }
    }
    return TNQ_OK;
}
