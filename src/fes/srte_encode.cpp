// The objects of segment routing as the forwarding engines see them. A label stack stands where a signalled
// LSP has its NHLFE, and a stick label's ILM leads into one. A remote label is the in-label of the way back
// of a bidirectional SR-TP tunnel, and a binding SID leads into a whole tunnel.
#include "fes/encode.h"
#include "frame/health.h"
#include "frame/key_text.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"
#include "store/srtp.h"

namespace {

uint16_t TNQ_SetLabelFlagByLabelType(const TNQ_SRTE_STACK_CB_S& stack, const TNQ_LOCAL_S& ctx) {
    return std::min<uint16_t>(stack.labels.front().ucLabelType, fesi::kFirstLabelOther) |
           FlagIf(stack.lsp && stack.lsp->Is(TNQ_LSP_TYPE_IPV6), fesi::kLabelIpv6Lsp) |
           FlagIf(ctx.config.srtpFastSwitch == TNQ_SRTP_FAST_SWITCH_ON && (stack.Flag & TNQ_STACK_OF_LSP),
                  fesi::kLabelFastSwitch);
}

void FillFromOwner(fesi::SrTeLabelStack& fields, const auto& owner) {
    fields.uiLspXcIndex = owner.LspXcIndex;
    fields.uiCT0 = owner.bandwidth.auiBwStart[0];
    fields.uiMtu = owner.Mtu;
}

Result TNQ_SetFesiUpdSrTeLabelStackTlvBody(fesi::SrTeLabelStack& fields, const TNQ_SRTE_STACK_CB_S& stack,
                                           TNQ_LOCAL_S& ctx) {
    if (!(stack.Flag & TNQ_STACK_OF_LSP)) {
        if (!TNQ_EXPECT((stack.Flag & TNQ_STACK_OF_STICK_LABEL) && stack.stickLabel)) return TNQ_ERR_FAILED;
        FillFromOwner(fields, *stack.stickLabel);
        return TNQ_OK;
    }
    if (!TNQ_EXPECT(stack.lsp)) return TNQ_ERR_FAILED;
    FillFromOwner(fields, *stack.lsp);
    fields.uiPir = stack.lsp->bandwidth.uiPir;

    uint32_t remoteLabel = TNQ_INVALID_LABEL;
    TNQ_GetSrTpLocalRemoteLabelByLspKey(stack.lsp->key, remoteLabel, ctx);
    fields.uiRemoteLabel = remoteLabel;
    return TNQ_OK;
}

// False when the stack claims more labels than there are slots.
bool TNQ_SetFesLabelStack(fesi::SrTeLabelStack& fields, const TNQ_SRTE_STACK_CB_S& stack) {
    const size_t count = std::min<size_t>(stack.LabelNum, fields.labels.size());
    for (size_t slot = 0; slot < count; ++slot) fields.labels[slot] = stack.labels[slot].uiLabel;
    return TNQ_EXPECT(count == stack.LabelNum);
}

void TNQ_EncodeTlvFesiUpdSrTeLabelStackL2(const TNQ_SRTE_STACK_CB_S& stack, uint16_t oper, TlvWriter& out,
                                          TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::SrTeLabelStack>(oper);
    fields.uiNhlfeID = stack.LabelStackIndex;
    fields.ucLspXcType = fesi::kXcSrTe;
    fields.ucLabelNum = stack.LabelNum;
    fields.usLabelFlag = TNQ_SetLabelFlagByLabelType(stack, ctx);
    if (TNQ_SetFesiUpdSrTeLabelStackTlvBody(fields, stack, ctx) != TNQ_OK) return;
    if (!TNQ_SetFesLabelStack(fields, stack)) return;

    const auto& labels = fields.labels;
    TNQ_DEBUG(
        ctx, DebugLevel::Lsp,
        "TNQ pack updata srte lsp labelstack to fes,lsp info:uiNhlfeID=0x%x, uiLspXcIndex=0x%x, ucLspXcType=0x%x, "
        "ucLabelNum=0x%x, uiCT0=0x%x, uiMtu=0x%x, uiLabel1=0x%x, uiLabel2=0x%x, uiLabel3=0x%x, uiLabel4=0x%x, "
        "uiLabel5=0x%xuiLabel6=0x%x, uiLabel7=0x%x, uiLabel8=0x%x, uiLabel9=0x%x, uiLabel10=0x%xuiLabel11=0x%x, "
        "usLabelFlag=0x%x, uiRemoteLabel=0x%x, uiPir=0x%x",
        stack.LabelStackIndex, Raw(fields.uiLspXcIndex), fields.ucLspXcType, fields.ucLabelNum, Raw(fields.uiCT0),
        Raw(fields.uiMtu), Raw(labels[0]), Raw(labels[1]), Raw(labels[2]), Raw(labels[3]), Raw(labels[4]),
        Raw(labels[5]), Raw(labels[6]), Raw(labels[7]), Raw(labels[8]), Raw(labels[9]), Raw(labels[10]),
        Raw(fields.usLabelFlag), Raw(fields.uiRemoteLabel), Raw(fields.uiPir));
}

void TNQ_EncodeTlvFesiDelSrTeLabelStackL2(const FesiLabelStackEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<fesi::NhlfeKey>(FESI_OPER_DELETE, {entry.uiLabelStackIndex, entry.uiLspXcIndex, fesi::kXcSrTe});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete LabelStack to fes.[LspXcIndex=0x%x, xcType=0x%x, NhlfeID=0x%x]",
              entry.uiLspXcIndex, fesi::kXcSrTe, entry.uiLabelStackIndex);
}

void TNQ_EncodeTlvFesiUpdSrTeIlmL2(const TNQ_STICK_LABEL_CB_S& stickLabel, uint16_t oper, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::SrTeIlm>(oper);
    fields.uiLspXcIndex = stickLabel.LspXcIndex;
    fields.ucLspXcType = fesi::kXcSrTe;
    fields.ucLspXcRole = fesi::kTransit;
    fields.uiInLabel = stickLabel.StickLabel;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack update sr te ilm to fes, ilm info:uiLspXcIndex=0x%x, ucLspXcType=0x%x, ucLspXcRole=0x%x, "
              "uiInLabel=0x%x",
              stickLabel.LspXcIndex, fields.ucLspXcType, fields.ucLspXcRole, stickLabel.StickLabel);
}

void TNQ_EncodeTlvFesiDelSrTeIlmL2(const FesiSrTeIlmEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<fesi::IlmKey>(
        FESI_OPER_DELETE, {.lspXcIndex = entry.uiLspXcIndex, .xcType = fesi::kXcSrTe, .inLabel = entry.uiStickLabel});
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack delete sr te ilm to fes, ilm info:uiLspXcIndex=0x%x, ucLspXcType=0x%x, uiInLabel=0x%x",
              entry.uiLspXcIndex, fesi::kXcSrTe, entry.uiStickLabel);
}

void TNQ_EncodeTlvFesiUpdSrTpRemoteLabelL2(const TNQ_SRTP_REMOTE_LABEL_CB_S& label, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::RemoteLabel>(oper);
    fields.remoteLabel = label.RemoteLabel;
    fields.labelType = fesi::kXcSrTe;
    fields.tunnelId = static_cast<uint16_t>(label.remote.tunnelId);
    fields.tunnelType = static_cast<uint16_t>(label.remote.tunnelType);
    if (label.remote.isIpv6) {
        fields.ingressLsrIdIpv6 = label.remote.ipv6Ingress;
    } else {
        fields.ingressLsrId = label.remote.ipv4Ingress;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ encode updata remote label to fes. [RemoteLabel=0x%x, LabelType=0x%x, TunnelId=0x%x, "
              "IngressLsrId=0x%x], IngressLsrIdIpv6=%s",
              label.RemoteLabel, fields.labelType, Raw(fields.tunnelId), Raw(fields.ingressLsrId),
              TNQ_Ipv6ToStr(fields.ingressLsrIdIpv6, ctx));
}

void TNQ_EncodeTlvFesiDelSrTpRemoteLabelL2(const FesiRemoteLabelEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<fesi::RemoteLabelKey>(FESI_OPER_DELETE, {entry.uiRemoteLabel, fesi::kXcSrTe});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ encode delete remote label to fes, [RemoteLabel=0x%x]", entry.uiRemoteLabel);
}

void TNQ_EncodeTlvFesiUpdBindingSidL2(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const fesi::TunnelType type = tunnel.Is(TNQ_TNNL_TYPE_SRH) ? fesi::kTunnelSrv6 : fesi::kTunnelTe;
    out.AddTlv<fesi::BindingSid>(oper, {tunnel.BindingSid, tunnel.FTunnelId, type});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ pack update binding-sid to fes. [uiBindingSid=%u, uiTunnelId=%u, ucTunnelType=%u]",
              tunnel.BindingSid, tunnel.FTunnelId, type);
}

void TNQ_EncodeTlvFesiDelBindingSidL2(const FesiBindingSidEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<be32>(FESI_OPER_DELETE, entry.uiBindingSid);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ RB pack delete binding-sid to fes.[uiBindingSid=%u]", entry.uiBindingSid);
}

}  // namespace

// ---- Label stacks ----

const TNQ_SRTE_STACK_CB_S* TNQ_FindFesiLabelStack(const FesiLabelStackEntry& entry, TNQ_LOCAL_S& ctx) {
    const auto stackOf = [](const auto* owner) { return owner ? owner->SrteLabeStack : nullptr; };
    if (entry.ucFlag & TNQ_STACK_OF_LSP) return stackOf(TNQ_GetLspCbByXcIndex(entry.uiLspXcIndex, ctx));
    if (entry.ucFlag & TNQ_STACK_OF_STICK_LABEL) return stackOf(TNQ_GetSrTeStickLabelCb(entry.uiStickLabel, ctx));
    return nullptr;
}

void TNQ_ProcTavuUpdateSrteLabelStackFailed(const FesiLabelStackEntry& entry, TNQ_LOCAL_S& ctx) {
    HealthText text;
    text.Append(
        "TNQ process add or update srte label stack unsuccessfully.(flag=0x%x, LspXcIndex=0x%x, StickLabel=%u).",
        entry.ucFlag, entry.uiLspXcIndex, entry.uiStickLabel);
    TNQ_StoreTavuHealthErrorInfo(HealthCode::StickLabelError, text, ctx);
}

void TNQ_EncodeTlvFesiUpdSrTeLabelStackL1(const TNQ_SRTE_STACK_CB_S& stack, uint16_t oper, TlvWriter& out,
                                          TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRTE_LABEL_STACK);
    TNQ_EncodeTlvFesiUpdSrTeLabelStackL2(stack, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelSrTeLabelStackL1(const FesiLabelStackEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRTE_LABEL_STACK);
    TNQ_EncodeTlvFesiDelSrTeLabelStackL2(entry, out, ctx);
}

Result TNQ_EncodeMsgFesiUpdSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry,
                                          TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_SRTE_STACK_CB_S* stack = TNQ_FindFesiLabelStack(entry, ctx);
    if (!stack) {
        TNQ_ProcTavuUpdateSrteLabelStackFailed(entry, ctx);
        return TNQ_ERR_CANNOT_PACK;
    }
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiUpdSrTeLabelStackL1(*stack, pack.usOper, out, ctx);
    return TNQ_OK;
}

void TNQ_EncodeMsgFesiDelSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelSrTeLabelStackL1(entry, out, ctx);
}

// ---- The ILMs of stick labels ----

void TNQ_EncodeTlvFesiUpdSrTeIlmL1(const TNQ_STICK_LABEL_CB_S& stickLabel, uint16_t oper, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRTE_ILM);
    TNQ_EncodeTlvFesiUpdSrTeIlmL2(stickLabel, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelSrTeIlmL1(const FesiSrTeIlmEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRTE_ILM);
    TNQ_EncodeTlvFesiDelSrTeIlmL2(entry, out, ctx);
}

Result TNQ_EncodeMsgFesiUpdSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    // A stick label deleted since it was queued is no fault: its delete follows.
    const TNQ_STICK_LABEL_CB_S* stickLabel = TNQ_GetSrTeStickLabelCb(entry.uiStickLabel, ctx);
    if (!stickLabel) return TNQ_ERR_CANNOT_PACK;
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiUpdSrTeIlmL1(*stickLabel, pack.usOper, out, ctx);
    return TNQ_OK;
}

void TNQ_EncodeMsgFesiDelSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelSrTeIlmL1(entry, out, ctx);
}

// ---- Remote labels ----

void TNQ_EncodeTlvFesiUpdSrTpRemoteLabelL1(const TNQ_SRTP_REMOTE_LABEL_CB_S& label, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRTP_REMOTE_LABEL);
    TNQ_EncodeTlvFesiUpdSrTpRemoteLabelL2(label, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelSrTpRemoteLabelL1(const FesiRemoteLabelEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRTP_REMOTE_LABEL);
    TNQ_EncodeTlvFesiDelSrTpRemoteLabelL2(entry, out, ctx);
}

Result TNQ_EncodeMsgFesiUpdSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                           TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_GetRemoteLabelCb(entry.uiRemoteLabel, ctx);
    if (!label) return TNQ_ERR_CANNOT_PACK;

    const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& remote = label->remote;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ get remote label cb. [RemoteLabel=%u, TunnelType=%u, TunnelId=%u, IngressLsrId=%s]",
              label->RemoteLabel, remote.tunnelType, remote.tunnelId,
              remote.isIpv6 ? TNQ_Ipv6ToStr(remote.ipv6Ingress, ctx) : TNQ_Ipv4ToStr(remote.ipv4Ingress, ctx));
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiUpdSrTpRemoteLabelL1(*label, pack.usOper, out, ctx);
    return TNQ_OK;
}

void TNQ_EncodeMsgFesiDelSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelSrTpRemoteLabelL1(entry, out, ctx);
}

// ---- Binding SIDs ----

void TNQ_EncodeTlvFesiUpdBindingSidL1(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_BINDING_SID);
    TNQ_EncodeTlvFesiUpdBindingSidL2(tunnel, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelBindingSidL1(const FesiBindingSidEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_BINDING_SID);
    TNQ_EncodeTlvFesiDelBindingSidL2(entry, out, ctx);
}

void TNQ_EncodeMsgFesiUpdBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdBindingSidL1(tunnel, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const FesiBindingSidEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelBindingSidL1(entry, out, ctx);
}
