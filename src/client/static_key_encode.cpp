// Static LSPs have a configured name id where a signalled LSP has its RSVP session. A client that wants a
// P2P LSP key gets one made from the tunnel that carries the LSP; one that takes static keys gets the
// name id. Preempted static LSPs wait in a tree of their keys until LSP control's job releases them.
#include <cstring>

#include "client/feature_codec.h"
#include "frame/key_text.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// The name of a static LSP holds at most this many characters on the wire, with a terminating NUL.
constexpr size_t kStaticLspNameChars = 35;

struct LspName {
    std::array<char, kStaticLspNameChars + 1> text;
};

const TNQ_TUNNEL_CB_S* TunnelOfIngress(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for P2pLspKey info:Slsp lspcb not found.");
        return nullptr;
    }
    if (lsp->LsrRole != NodeRole::Ingress) {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel,
                  "Encode level-2 tlv for P2pLspKey info:Slsp is not ingress, not have p2plspkey.");
        return nullptr;
    }
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(key, ctx);
    if (!tunnel) TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for P2pLspKey info:Slsp tunnelcb not found.");
    return tunnel;
}

void LogP2pKey(const tnqi::P2pLspKey& value, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Encode level-2 tlv for P2pLspKey info:TLV Type=%u, TLV Len =%u, EgressAddr=0x%x, LspID=%u, TunnelID=%u, "
              "SenderAddr=0x%x.",
              TLV_TNQI_P2P_IPV4_LSPKEY, static_cast<uint32_t>(sizeof(value)), Raw(value.egress), Raw(value.lspId),
              Raw(value.tunnelId), Raw(value.sender));
}

}  // namespace

void TNQ_EncodeTlvTnqiSlspP2pLspKeyFill(tnqi::P2pLspKey& value, const TNQ_TUNNEL_CB_S& tunnel,
                                        const TNQ_LSP_KEY_S& key) {
    Ipv4Addr egress = tunnel.TunnelKey.ipv4.egress;
    Ipv4Addr ingress = tunnel.TunnelKey.ipv4.extTunnelId;
    // The reverse direction runs from the tunnel's egress back to its ingress.
    if (key.type == LspKeyType::BiStatic && key.slsp.direction == SlspDirection::Backward) std::swap(egress, ingress);
    value.egress = egress;
    value.lspId = 0;
    value.tunnelId = tunnel.TunnelKey.tunnelId;
    value.extTunnelId = ingress;
    value.sender = ingress;
    value.rsvpXcIndex = 0;
}

void TNQ_EncodeTlvTnqiSlspP2pLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<tnqi::P2pLspKey>(TLV_TNQI_P2P_IPV4_LSPKEY);
    const TNQ_TUNNEL_CB_S* tunnel = TunnelOfIngress(key, ctx);
    if (!tunnel) return;
    TNQ_EncodeTlvTnqiSlspP2pLspKeyFill(value, *tunnel, key);
    LogP2pKey(value, ctx);
}

void TNQ_EncodeTlvTnqiSlspP2pLspKeyInCompatibleMode(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<tnqi::P2pLspKey>(TLV_TNQI_P2P_IPV4_LSPKEY);
    const TNQ_TUNNEL_CB_S* tunnel = TunnelOfIngress(key, ctx);
    if (!tunnel) return;
    value.egress = tunnel->TunnelKey.ipv4.egress;
    value.lspId = 0;
    value.tunnelId = tunnel->TunnelKey.tunnelId;
    value.extTunnelId = tunnel->TunnelKey.ipv4.extTunnelId;
    value.sender = tunnel->TunnelKey.ipv4.extTunnelId;
    LogP2pKey(value, ctx);
}

void TNQ_EncodeSubsSlspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = key.IsStatic() ? key.slsp.LspNameId : 0;
    out.AddTlv<be32>(TLV_TNQI_P2P_IPV4_SLSP_KEY, lspNameId);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Encode level-2 tlv for P2pLspKey info:TLV Type=%u, TLV Len =%u, LspNameId=0x%x.",
              TLV_TNQI_P2P_IPV4_SLSP_KEY, static_cast<uint32_t>(sizeof(be32)), lspNameId);
}

void TNQ_EncodeTlvTnqiStaticLspInfo(const StaticLspSummary& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& info = out.AddTlv<tnqi::OamLspInfo>(TLV_TNQI_OAM_LSP_INFO);
    info.signalling = tnqi::Signalling::Static;
    info.role = lsp.role;
    info.inIfIndex = lsp.inIfIndex;
    if (lsp.role == NodeRole::Egress) {
        info.ingress = lsp.ingress;
        info.tunnelId = lsp.tunnelId;
    }
    TNQ_DEBUG(ctx, DebugLevel::Info,
              "Encode Level-2 lsp info for static lspInIfIndex=%u, LsrRole=%u, SignalProt=%u, usTunnelId=%u, "
              "IngressLsrId=%u, ",
              lsp.inIfIndex, Raw(lsp.role), Raw(tnqi::Signalling::Static), Raw(info.tunnelId), Raw(info.ingress));
}

void TNQ_EncodeTlvTnqiStaticLspName(const StaticLspSummary& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    LspName name{};
    const std::string_view text(lsp.name.data(), strnlen(lsp.name.data(), lsp.name.size()));
    const size_t length = std::min(text.size(), kStaticLspNameChars);
    std::copy_n(text.data(), length, name.text.data());
    // The value holds the copied text with its NUL, not the whole field.
    auto tlv = out.Open(TLV_TNQI_STATIC_LSP_NAME);
    out.AddBytes(BytesOf(name).first(length + 1));
    TNQ_DEBUG(ctx, DebugLevel::Info, "Encode Level-2 TLV for notify lsp name[aucLspName=%s].", name.text.data());
}

Result TNQ_CheckStaticLspExist(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    bool found = false;
    switch (key.type) {
        case LspKeyType::StaticCr: found = TNQ_SLSPM_GetCrSlspCb(key.slsp.LspNameId, ctx) != nullptr; break;
        case LspKeyType::BiStatic: found = TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx) != nullptr; break;
        case LspKeyType::Ring: found = TNQ_SLSPM_HasRing(key.ring.RingId, ctx); break;
        default: TNQ_ERROR(ctx, "lspType(%d) err!", Raw(key.type)); return TNQ_ERR;
    }
    if (found) return TNQ_OK;
    TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Tebwi, MSG_TEBWI_PREEMTP_LSP_IND,
                   "Process preempt lsp err, not found lsp(%s)", LspKeyText(key).c_str());
    return TNQ_ERR;
}

Result TNQ_AddOneStaticLspKey(const TNQ_PREEMPT_SEND_CB_S&, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    PreemptedSlsps& keys = ctx.tunnels.preemptedSlsps;
    if (keys.Find(key)) return TNQ_OK;
    auto* node = TNQ_New<TNQ_PREEMPT_SLSP_KEY_NODE_S>(MemClass::StaticLsp, ctx);
    if (!node) {
        TNQ_DEBUG(ctx, DebugLevel::Error, "Memory alloc failed for slsp prompt.\r\n");
        return TNQ_ERR;
    }
    node->key = key;
    keys.Insert(*node);
    TNQ_INFO(ctx, "TNQ_DEBUG PreemptLspKey Add (lsp-info=%s)", LspKeyText(key).c_str());
    return TNQ_OK;
}

void TNQ_DelOneStaticLspKey(TNQ_PREEMPT_SLSP_KEY_NODE_S& node, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_DEBUG PreemptLspKey Del (lsp-info=%s)", LspKeyText(node.key).c_str());
    ctx.tunnels.preemptedSlsps.Erase(node);
    TNQ_Delete(&node);
}
