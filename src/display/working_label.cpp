// The out-labels of a tunnel's working LSP: the out-label of its first out-segment, or the label stack
// that an SR-TE LSP pushes. The tunnel is named by its forwarding tunnel id.
//
// The record has room for eleven labels, the last with its type before its label; a longer stack shows
// its count and its first eleven.
#include "display/display.h"
#include "display/paging.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/segment_routing.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::labels;

}  // namespace

Result TNQ_GetCondField(const QOB_ATOM_S& atom, uint8_t count, uint32_t& nameId, uint32_t& tunnelType,
                        TNQ_LOCAL_S& ctx) {
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            return static_cast<Result>(result);
        }
        const uint32_t value = condition.Number();
        if (condition.fieldId == FID_P2PTE_LSPOUTLABEL_TUNNELNAMEID) {
            nameId = value;
            TNQ_INFO(ctx, "FID_P2PTE_LSPOUTLABEL_TUNNELNAMEID:Field value = %u", value);
        } else if (condition.fieldId == FID_P2PTE_LSPOUTLABEL_TUNNELTYPE) {
            tunnelType = value;
            TNQ_INFO(ctx, "FID_P2PTE_LSPOUTLABEL_TUNNELTYPE:Field value = %u", value);
        } else {
            TNQ_INFO(ctx, "ucFieldID = 0x%x", condition.fieldId);
        }
    }
    return TNQ_OK;
}

void TNQ_FillWorkingLspLabelInfo(const TNQ_LSP_CB_S& lsp, WorkingLabelRecord& record, const TNQ_TUNNEL_CB_S& tunnel,
                                 uint32_t tunnelType, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_FillWorkingLspLabelInfo begin");
    const Ipv4Session ends = tunnel.TunnelKey.Ipv4();
    record.lspXcIndex = tunnel.WorkingLspXcIndex;
    record.ingress = ends.extTunnelId;
    record.egress = ends.egress;
    record.keyType = Raw(lsp.key.type);
    record.tunnelId = tunnel.TunnelKey.tunnelId;
    if (tunnelType == kLabelStackType && lsp.Is(TNQ_LSP_TYPE_SRTE)) {
        const TNQ_SRTE_STACK_CB_S* stack = lsp.SrteLabeStack;
        if (!stack) return;
        record.labelCount = stack->LabelNum;
        // The count may be more than the stack holds: show only the labels that are there.
        const size_t shown = std::min<size_t>(stack->LabelNum, stack->labels.size());
        for (size_t i = 0; i < shown; ++i) {
            const SrTeLabel& label = stack->labels[i];
            TNQ_INFO(ctx, "TNQ_FillWorkingLspLabelInfo labelindex = %u label = %u labelType = %u",
                     static_cast<uint32_t>(i), label.uiLabel, label.ucLabelType);
            if (i < kStackSlots) {
                record.slots[i] = {label.uiLabel, label.ucLabelType};
            } else if (i == kStackSlots) {
                record.lastType = label.ucLabelType;
                record.lastLabel = label.uiLabel;
            }
        }
        return;
    }
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First()) {
        record.outLabel = outSeg->key.OutLabel;
        TNQ_INFO(ctx, "TNQ_FillWorkingLspLabelInfo workLspLabelInfoPtr->outlabel = %u", outSeg->key.OutLabel);
    }
}

Result TNQ_ProcWorkingLspLabelInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                   TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "TNQ_ProcWorkingLspLabelInfo:Failed to add query return code, return code is: 0x%x\n", result);
        return static_cast<Result>(result);
    }
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR;
    }
    uint32_t nameId = 0;
    uint32_t tunnelType = 0;
    if (const Result result = TNQ_GetCondField(atom, count, nameId, tunnelType, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ_ProcWorkingLspLabelInfo:get cond field failed, return code is: 0x%x\n", result);
        return result;
    }
    // The field is called a name index, but names the tunnel by its forwarding tunnel id.
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(nameId, ctx);
    if (!tunnel) {
        TNQ_INFO(ctx, "TNQ_ProcWorkingLspLabelInfo:Do not find tunnel cb by [uiTnlNameIndex = %u]", nameId);
        return TNQ_OK;
    }
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel->WorkingLspXcIndex, ctx);
    if (!lsp) return TNQ_OK;
    if (lsp->key.type == LspKeyType::P2mp) {
        TNQ_INFO(ctx, "TNQ_ProcWorkingLspLabelInfo: The Lsp type is P2MP, not support. ");
        return TNQ_OK;
    }
    WorkingLabelRecord record{};
    TNQ_FillWorkingLspLabelInfo(*lsp, record, *tunnel, tunnelType, ctx);
    const ZOK_RESULT added = QOB_AddRec(response, record, CLASSID_DIMDYN_LSPOUTLABEL);
    if (added != ZOK_OK) TNQ_ERROR(ctx, "QOB_AddRec return %d", added);
    return static_cast<Result>(added);
}
