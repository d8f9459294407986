// The segment-routing parts of the answers to an LSP's subscribers: label stacks, binding SIDs, remote
// labels and the far end of an SR-TP tunnel, and the answer for a stick label, which is a cross-connect
// without an LSP that a subscriber finds by its XC index.
//
// A part that is counted before it is written asks the same question both times, so the room that the
// packer checked is the room that the writer takes.
#include "client/feature_codec.h"
#include "client/subs_codec.h"
#include "store/lsp_lookup.h"
#include "tnq/segment_routing.h"

namespace {

// A corrupt count must not lead the writer past the stack.
size_t WrittenLabels(const TNQ_SRTE_STACK_CB_S& stack) { return std::min<size_t>(stack.LabelNum, TNQ_MAX_SRTE_LABELS); }

bool MayCarryReverseBindingSid(SubscriptionLspKeyType type) {
    return type == SubscriptionLspKeyType::Ipv4User || type == SubscriptionLspKeyType::User;
}

const TNQ_TUNNEL_CB_S* TunnelWithReverseBindingSid(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp,
                                                   TNQ_LOCAL_S& ctx) {
    if (!MayCarryReverseBindingSid(key.usLspKeyType)) return nullptr;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetFTunnelIdByLspCb(lsp, ctx);
    return tunnel && tunnel->ReverseBindingSid != 0 ? tunnel : nullptr;
}

// A stick label has only its XC index to tell.
void TNQ_EncodeSubsSrTeLspInfoAck(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key) {
    auto& head = out.Add<SubscriptionLspHead>();
    if (key.usLspKeyType == SubscriptionLspKeyType::XcIndex) head.lspXcIndex = key.unLspKey.xc.uiLspXcIndex;
    head.lspXcType = TNQ_XC_TYPE_SRTE;
}

constexpr size_t kReverseBindingSidLength = sizeof(TlvHeader) + sizeof(be32);

}  // namespace

void TNQ_EncodeSubsLspLabelStack(TlvWriter& out, const TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx) {
    const size_t count = WrittenLabels(stack);
    auto labels = out.Open(TLV_TNQI_SRTE_LABELSTACK);
    out.Add(tnqi::StackHead{static_cast<uint8_t>(count), {}});
    for (const SrTeLabel& label : std::span(stack.labels).first(count)) {
        out.AddTlv(TLV_TNQI_SRTE_LABEL, tnqi::SrTeLabel{label.uiLabel, 0, label.ucLabelType, {}});
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for LabelStack info:LabelNum=%zu.", count);
}

void TNQ_EncTlvFindSubsStickLabel(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Bytes userData,
                                  const TNQ_SUBS_LSP_KEY_S& key, const TNQ_STICK_LABEL_CB_S& stickLabel,
                                  TNQ_LOCAL_S& ctx) {
    auto answer = out.Open(TNQ_SubsLspTlvType(pack.usMsgType));
    TNQ_EncodeSubsSrTeLspInfoAck(out, key);
    out.AddBytes(userData);
    TNQ_EncodeSubsKey(out, key, ctx);
    if (stickLabel.SrteLabeStack) TNQ_EncodeSubsLspLabelStack(out, *stickLabel.SrteLabeStack, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "[STICK-LABEL] Encode subs stick label [StickLabel=%u, LspXcIndex=%u].",
              stickLabel.StickLabel, stickLabel.LspXcIndex);
}

void TNQ_EncodeSubsSrTpRemoteLabel(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_SRTP_REMOTE_LABEL, be32{key.unLspKey.remoteLabel});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for SrTp RemoteLabel=%u.", key.unLspKey.remoteLabel);
}

void TNQ_EncodeSubsBindingSid(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_BINDING_SID, be32{key.unLspKey.bindingSid});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for BindingSid=%u.", key.unLspKey.bindingSid);
}

size_t TNQ_ProcCheckLenForReverseBindingSid(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    return TunnelWithReverseBindingSid(key, lsp, ctx) ? kReverseBindingSidLength : 0;
}

void TNQ_EncodeSubsReverseBindingSid(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_REVERSE_BINDING_SID, be32{tunnel.ReverseBindingSid});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for ReverseBindingSid=%u.", tunnel.ReverseBindingSid);
}

void TNQ_EncodeSrTpReverseTtsi(TlvWriter& out, const TNQ_SRTP_REVERSE_ASSOC_S& node, TNQ_LOCAL_S& ctx) {
    const Ipv4Addr lsrId = node.remote.isIpv6 ? Ipv4Addr{} : node.remote.ipv4Ingress;
    out.AddTlv(TLV_TNQI_SRTP_REVERSE_TTSI, tnqi::Ttsi{lsrId, static_cast<uint16_t>(node.remote.tunnelId), 0});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for SrTp reverse TTSI:LsrId=0x%x, TunnelId=%u.", lsrId,
              node.remote.tunnelId);
}
