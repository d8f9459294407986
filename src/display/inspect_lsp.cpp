// The dumps of an LSP: its control block with the records that hang on it, its in- and out-segments,
// and its label or SID stack. Each begins with the LSP's key in the form of its type.
//
// A count printed beside a list says how many entries the list should have; the entries printed are
// those that are there, never more.
#include <algorithm>

#include "display/inspect_walk.h"
#include "frame/key_text.h"
#include "tnq/crc.h"
#include "tnq/gmpls.h"
#include "tnq/segment_routing.h"
#include "tnq/srh.h"

namespace {

bool HasIpv6LspKey(uint16_t type) { return (type & (Raw(LspKeyType::Srh) | Raw(LspKeyType::Ipv6))) != 0; }

size_t SizeOfBlock(const TNQ_LSP_CB_S& lsp) {
    if (HasIpv6LspKey(Raw(lsp.key.type))) return sizeof(TNQ_LSP_CB_S) + sizeof(TNQ_SRH_SID_STACK_S);
    return sizeof(TNQ_LSP_CB_S) - (sizeof(Ipv6Ends) - sizeof(Ipv4LspId));
}

void FillBandwidth(InspectLines& out, const TNQ_LSP_BW_INFO_S& bandwidth) {
    out.Two("ResvStyle", bandwidth.ucResvStyle, "LspSetupPriority", bandwidth.ucLspSetupPriority);
    out.Two("LspHoldingPriority", bandwidth.ucLspHoldingPriority, "BwBitmap", bandwidth.ucBwBitmap);
    out.Two("ExcludeAny", bandwidth.uiExcludeAny, "IncludeAny", bandwidth.uiIncludeAny);
    out.Two("IncludeAll", bandwidth.uiIncludeAll, "Pir", bandwidth.uiPir);
    out.Two("Cbs", bandwidth.uiCbs, "Pbs", bandwidth.uiPbs);
    constexpr std::array kStarts{"BwStart0", "BwStart1", "BwStart2", "BwStart3",
                                 "BwStart4", "BwStart5", "BwStart6", "BwStart7"};
    static_assert(kStarts.size() == TNQ_CLASS_TYPE_COUNT);
    for (size_t i = 0; i < kStarts.size(); i += 2) {
        out.Two(kStarts[i], bandwidth.auiBwStart[i], kStarts[i + 1], bandwidth.auiBwStart[i + 1]);
    }
}

void FillSubRecords(InspectLines& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (const TNQ_CRC_RATE_RECORD_S* crc = lsp.CrcRateRecord) {
        out.Below("CrcRateRecord");
        out.Two("PathReportCrcRateCoe", crc->PathReportCrcRateCoe, "PathReportCrcRatePow", crc->PathReportCrcRatePow);
        out.Two("IngressReveiveCrcRateCoe", crc->IngressReveiveCrcRateCoe, "IngressReveiveCrcRatePow",
                crc->IngressReveiveCrcRatePow);
    }
    if (const TNQ_LSP_RING_INFO_S* ring = lsp.RingInfo) {
        out.Below("RingInfo");
        out.Two("EnterRingId", ring->EnterRingId, "EnterSinkNodeId", ring->EnterSinkNodeId);
        out.Two("BackupLabelState", ring->BackupLabelState, "QuitSrcNodeId", ring->QuitSrcNodeId);
        out.Two("EnterRingDirect", ring->EnterRingDirect, "BackupLabel", ring->BackupLabel);
        out.Two("RingBwCt0", ring->RingBwCt0, "QuitRingId", ring->QuitRingId);
        out.One("QuitRingDirect", ring->QuitRingDirect);
    }
    if (const TNQ_GMPLS_LSP_INFO_S* gmpls = lsp.GmplsLspInfo) {
        out.Below("GmplsLspInfo");
        out.Two("DataLinkOutIfIndex", gmpls->DataLinkOutIfIndex, "DataLinkInIfIndex", gmpls->DataLinkInIfIndex);
        out.Two("SwitchingType", gmpls->SwitchingType, "SuggestLabel", gmpls->SuggestLabel);
        const uint8_t count = gmpls->LspSrlgCount();
        out.One("LspSrlgCount", count);
        for (uint32_t id : gmpls->LspSrlgID.first(std::min<size_t>(count, gmpls->LspSrlgID.size()))) {
            out.One("LspSrlgID", id);
        }
    }
    if (const TNQ_SRTE_STACK_CB_S* stack = lsp.SrteLabeStack) {
        out.Below("SrteLabeStack");
        out.Two("LabelStackIndex", stack->LabelStackIndex, "LabelNum", stack->LabelNum);
    }
    if (const TNQ_REVERSE_ASSOC_NODE_S* reverse = ctx.lsps.reverseAssociations.Find(lsp.key)) {
        out.Below("reverse Association:");
        out.One("FTunnelId", reverse->FTunnelId);
    }
}

// The labels that the stack holds, however many its count says.
std::span<const SrTeLabel> LabelsOf(const TNQ_SRTE_STACK_CB_S& stack, size_t count) {
    return std::span(stack.labels).first(std::min(count, stack.labels.size()));
}

void FillLabels(InspectLines& out, std::span<const SrTeLabel> labels) {
    for (const SrTeLabel& label : labels) out.Two("Label", label.uiLabel, "LabelType", label.ucLabelType);
}

// What a stick label and a stick SID show alike, and their bandwidth.
void FillStickHead(InspectLines& out, const TNQ_STICK_LABEL_CB_S& stick) {
    out.Two("StickLabel", stick.StickLabel, "LabelNum", stick.LabelNum);
    out.Two("LspXcType", stick.LspXcType, "LspXcRole", stick.LspXcRole);
    out.Two("LspXcIndex", stick.LspXcIndex, "Mtu", stick.Mtu);
}

void FillStickLabelOfStack(InspectLines& out, const TNQ_STICK_LABEL_CB_S* stick) {
    if (!stick) return out.Null("StickLabel");
    out.Below("StickLabel");
    FillStickHead(out, *stick);
    out.Two("PLspId", stick->PLspId, "LocalAllocFlag", stick->LocalAllocFlag);
    out.Two("StickLabelStatus", stick->StickLabelStatus, "ReturnCode", stick->ReturnCode);
    out.Below("StickLabel-Bandwidth");
    FillBandwidth(out, stick->bandwidth);
}

void FillStickSid(InspectLines& out, const TNQ_STICK_LABEL_CB_S* stick) {
    if (!stick) return out.Null("ipv6StickSID");
    out.Below("ipv6StickSID");
    FillStickHead(out, *stick);
    out.Below("ipv6StickSID-Bandwidth");
    FillBandwidth(out, stick->bandwidth);
}

}  // namespace

// ---- The LSP ----

Result TNQ_FillOneLspKey(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                         const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    InspectLines out(response, parameters, lines);
    const TNQ_LSP_KEY_S& key = lsp.key;
    const uint16_t type = Raw(key.type);
    out.One("LspType", type);
    switch (key.type) {
        case LspKeyType::P2p:
        case LspKeyType::Gmpls:
        case LspKeyType::SrTe:
            out.Two("P2pTnnID", key.tunnelId, "P2pExtID", key.ipv4.extTunnelId);
            out.Two("P2pEgress", key.ipv4.egress, "P2pLspID", key.lspId);
            out.Two("P2pSendAddr", key.ipv4.sender, "P2pRsvpXcIndex", key.ipv4.rsvpXcIndex);
            return out.status;
        case LspKeyType::P2mp:
        case LspKeyType::P2mpNv:
            out.Two("P2mpID", key.ipv4.egress, "P2mpTnnID", key.tunnelId);
            out.Two("P2mpExtID", key.ipv4.extTunnelId, "P2mpLspID", key.lspId);
            out.One("P2mpSendAddr", key.ipv4.sender);
            return out.status;
        case LspKeyType::P2pVc:
        case LspKeyType::P2pNv:
            // No LSP has these forms, and the key keeps no direction for them.
            out.Two("P2pvcTnnID", key.tunnelId, "P2pvcExtID", key.ipv4.extTunnelId);
            out.Two("P2pvcEgress", key.ipv4.egress, "P2pvcLspID", key.lspId);
            out.Two("P2pvcSendAddr", key.ipv4.sender, "P2pvcDirection", 0);
            return out.status;
        case LspKeyType::BiStatic:
            out.Two("BiSlspNameId", key.slsp.LspNameId, "BiSlspDirect", key.slsp.direction);
            return out.status;
        case LspKeyType::StaticCr: out.One("StaticCrLspNameId", key.slsp.LspNameId); return out.status;
        case LspKeyType::Ring:
            out.Two("RingId", key.ring.RingId, "RingSinkNodeId", key.ring.SinkNodeId);
            out.One("RingLspType", key.ring.lspType);
            return out.status;
        default: break;
    }
    if (HasIpv6LspKey(type)) {
        out.Two("LspType", type, "TunnelID", key.tunnelId);
        out.One("LspID", key.lspId);
        out.Text("Ipv6IngressLsrId", TNQ_Ipv6ToStr(key.ipv6.ingress, ctx));
        out.Text("Ipv6EgressLsrId", TNQ_Ipv6ToStr(key.ipv6.egress, ctx));
    } else {
        TNQ_REPORT_FAULT("Invalid lspType(lspType = 0x%x).", type);
    }
    return out.status;
}

Result TNQ_FillOneLspCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                        const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp) return TNQ_OK;
    InspectLines out(response, parameters, lines);
    out.Separator();
    out.status = TNQ_FillOneLspKey(response, parameters, lines, *lsp, ctx);

    out.Two("LspXcIndex", lsp->LspXcIndex, "RvsXcIndex", lsp->RvsXcIndex);
    out.Two("LspCbCreateTime", lsp->LspCbCreateTime, "RsvpInstanceID", lsp->RsvpInstanceID);
    out.Two("Mtu", lsp->Mtu, "LspType", lsp->LspType);
    out.Two("LsrRole", lsp->LsrRole, "GfdLspState", lsp->GfdLspState);
    out.Two("LspState", lsp->LspState, "LspDirection", lsp->LspDirection);
    out.Two("LspSupportCrc", lsp->LspSupportCrc, "AddCrcBfdState", lsp->AddCrcBfdState);
    out.Two("InLabel", lsp->activeInSeg.InLabel, "InIfIndex", lsp->activeInSeg.InIfIndex);
    out.One("PrevHopAddr", lsp->activeInSeg.PrevHopAddr);
    FillBandwidth(out, lsp->bandwidth);
    out.Two("P2mpInSegCbCount", lsp->P2mpInSegCbCount, "P2mpOutSegCbCount", lsp->P2mpOutSegCbCount);
    out.Two("BackupLabelLspXcIndex", lsp->BackupLabelLspXcIndex, "GfdTransNum", lsp->GfdTransNum);
    out.Two("ResetFlag", lsp->ResetFlag, "GfdLspSubState", lsp->GfdLspSubState);
    out.Two("TnqLspTraceFlag", lsp->TnqLspTraceFlag, "AtrributeFlags", lsp->AtrributeFlags);
    out.Two("FinalEntropyLabelCap", lsp->FinalEntropyLabelCap, "StaticBypassFlag", lsp->StaticBypassFlag);
    out.Two("OldLsrRole", lsp->OldLsrRole, "TnlBwCt0", lsp->TnlBwCt0);
    out.One("initDownFlag", lsp->initDownFlag);
    FillSubRecords(out, *lsp, ctx);
    out.Size(SizeOfBlock(*lsp));
    return out.status;
}

// ---- Segments ----

Result TNQ_FillOneInsegmentCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                              QOB_INSPECT_LINES_S& lines, const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEGMENT_CB_S& inSeg,
                              TNQ_LOCAL_S& ctx) {
    InspectLines out(response, parameters, lines);
    out.Separator();
    out.status = TNQ_FillOneLspKey(response, parameters, lines, lsp, ctx);
    out.Two("InLabel", inSeg.key.InLabel, "InIfIndex", inSeg.key.InIfIndex);
    out.Two("PrevHopAddr", inSeg.key.PrevHopAddr, "InSegIndex", inSeg.InSegIndex);
    out.Two("BackupVerNum", inSeg.BackupVerNum, "SmoothVerNum ", inSeg.SmoothVerNum);
    out.Two("RelFlag", inSeg.RelFlag, "LabelState ", inSeg.LabelState);
    out.Two("RvsFlag", inSeg.RvsFlag, "ActiveFlag", inSeg.ActiveFlag);
    out.Two("NoNeedRelLabel", inSeg.NoNeedRelLabel, "FirmDuctEnable", inSeg.FirmDuctEnable);
    out.Two("AgingState", inSeg.AgingState, "InLabelVer", inSeg.InLabelVer);
    return out.status;
}

Result TNQ_FillOneOutsegmentCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                               QOB_INSPECT_LINES_S& lines, const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& outSeg,
                               TNQ_LOCAL_S& ctx) {
    InspectLines out(response, parameters, lines);
    out.Separator();
    out.status = TNQ_FillOneLspKey(response, parameters, lines, lsp, ctx);
    out.Two("OutLabel", outSeg.key.OutLabel, "OutIfIndex", outSeg.key.OutIfIndex);
    out.Two("NextHopAddr", outSeg.key.NextHopAddr, "OutSegIndex", outSeg.OutSegIndex);
    out.Two("RelFlag", outSeg.RelFlag, "BwState ", outSeg.BwState);
    out.Two("ResCheckResult", outSeg.ResCheckResult, "RvsFlag ", outSeg.RvsFlag);
    out.Two("SegmentState", outSeg.SegmentState, "Mtu", outSeg.Mtu);
    out.Two("AgingState", outSeg.AgingState, "DetourFlag", outSeg.DetourFlag);
    out.Two("FirmDuctEnable", outSeg.FirmDuctEnable, "Ttl", outSeg.Ttl);
    out.Two("CfgOutSegId", outSeg.CfgOutSegId, "ExcludeAny", outSeg.ExcludeAny);
    out.Two("IncludeAny", outSeg.IncludeAny, "IncludeAll", outSeg.IncludeAll);
    out.One("softPreemptFlag", outSeg.softPreemptFlag);
    if (const TNQ_FRR_OUT_SEG_S* frr = outSeg.frr) {
        out.Line("FRR OutSegment information :\n");
        out.Two("FRROutSegIndex", frr->FRROutSegIndex, "ByPassTnnlFtId", frr->ByPassTnnlFtId);
        out.Two("MpLabel", frr->MpLabel, "FrrSwitched", frr->FrrSwitched);
        out.One("IsNeedDelayDownLoad", frr->IsNeedDelayDownLoad);
    }
    return out.status;
}

// ---- Stacks ----

Result TNQ_FillOneLabelStack(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                             QOB_INSPECT_LINES_S& lines, const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp) return TNQ_OK;
    InspectLines out(response, parameters, lines);
    out.Separator();
    out.status = TNQ_FillOneLspKey(response, parameters, lines, *lsp, ctx);
    out.One("LspXcIndex", lsp->LspXcIndex);
    if (const TNQ_SRTE_STACK_CB_S* stack = lsp->SrteLabeStack) {
        out.Below("SrteLabeStack");
        out.Two("LabelStackIndex", stack->LabelStackIndex, "LabelNum", stack->LabelNum);
        out.Two("Flag", stack->Flag, "IsWaitintSlaveDelRsp", stack->IsWaitintSlaveDelRsp);
        out.Two("IsLabelDown", stack->IsLabelDown, "AgingState", stack->AgingState);
        out.Two("SmthVerNum", stack->SmthVerNum, "BackupVerNum", stack->BackupVerNum);
        FillLabels(out, LabelsOf(*stack, stack->LabelNum));
        FillStickLabelOfStack(out, stack->stickLabel);
    } else {
        out.Null("SrteLabeStack");
    }
    if (HasIpv6LspKey(Raw(lsp->key.type))) out.status = TNQ_FillOneLabelStack6(response, parameters, lines, *lsp, ctx);
    return out.status;
}

Result TNQ_FillOneLabelStack6(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                              QOB_INSPECT_LINES_S& lines, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) {
    InspectLines out(response, parameters, lines);
    const TNQ_SRH_SID_STACK_S* stack = lsp.Ipv6SIDLsp;
    if (!stack) {
        out.Null("Ipv6SIDLsp");
        return out.status;
    }
    out.Below("Ipv6SIDLsp");
    out.Two("SIDStackIndex", stack->SIDStackIndex, "SIDNum", stack->SIDNum);
    out.Two("Flag", stack->Flag, "IsWaitintSlaveDelRsp", stack->IsWaitintSlaveDelRsp);
    for (const Srv6Sid& sid : std::span(stack->sids).first(std::min<size_t>(stack->SIDNum, stack->sids.size()))) {
        const Bytes words(sid.sid);
        out.Line("%-25s: %x-%x-%x-%x\n", "Ipv6SID", Raw(Load<be32>(words, 0)), Raw(Load<be32>(words, 4)),
                 Raw(Load<be32>(words, 8)), Raw(Load<be32>(words, 12)));
        out.One("SIDType", sid.ucSidType);
    }
    FillStickSid(out, stack->stickSid);
    return out.status;
}

// ---- Stick labels ----

// The labels are those of the stick label's own stack: its count cannot show more than the stack holds.
Result TNQ_FillStickLabel(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                          const TNQ_STICK_LABEL_CB_S* stick, TNQ_LOCAL_S&) {
    if (!stick) return TNQ_OK;
    InspectLines out(response, parameters, lines);
    out.Separator();
    out.Two("StickLabel", stick->StickLabel, "LocalAllocFlag", stick->LocalAllocFlag);
    out.Two("LspXcIndex", stick->LspXcIndex, "PLspId", stick->PLspId);
    out.Two("StickLabelStatus", stick->StickLabelStatus, "IsBackup", stick->IsBackup);
    out.Two("LspXcType", stick->LspXcType, "LspXcRole", stick->LspXcRole);
    out.One("LabelNum", stick->LabelNum);
    if (const TNQ_SRTE_STACK_CB_S* stack = stick->SrteLabeStack) {
        FillLabels(out, LabelsOf(*stack, std::min(stick->LabelNum, stack->LabelNum)));
    }
    return out.status;
}
