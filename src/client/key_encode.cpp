// The key sub-TLVs, which answers, notifications and subscription data have in common.
#include "client/encode.h"
#include "client/feature_codec.h"
#include "frame/key_text.h"

namespace {

// Writes tunnel, LSP and sub-LSP keys as sub-TLVs, the counterpart of the key decoders. Each
// encoder builds the wire form from the key, appends it to the caller's writer under a type that
// tells the peer which kind of key it is, and then logs it. TNQ_EncodeAnySession picks the encoder
// for a tunnel key of any family, while LSP keys are sent to the encoder of their family by the
// caller. None of them returns a result, so a key that is not written goes unreported.
void EncodeIpv6LspKey(TlvWriter& out, uint16_t tlvType, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto value = tnqi::Ipv6LspKey::Of(key);
    out.AddTlv(tlvType, value);
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    const Ipv6EndsText text(value.ends, ctx);
    TNQ_INFO(ctx, "Encode ipv6 sid lsp key is:[TunnelID=%u, LspID=%u, IngressAddr=%s, EgressAddr=%s]", key.tunnelId,
             key.lspId, text.ingress, text.egress);
}

}  // namespace

// A key of any other type adds nothing to the message, without an error. P2P and GMPLS share the
// value layout, so the TLV type alone carries the difference.
void TNQ_EncodeTlvTnqiP2pTnnlKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.type != TunnelKeyType::P2p && key.type != TunnelKeyType::Gmpls) return;
    out.AddTlv(key.type == TunnelKeyType::P2p ? TLV_TNQI_P2P_IPV4_SESSION : TLV_TNQI_GMPLS_SESSION,
               tnqi::Session::Of(key));
    TNQ_INFO(ctx, "Encode Level-2 TLV Tunnel Session[Ingress=0x%x, Egress=0x%x, TunnelID=%u].", key.ipv4.extTunnelId,
             key.ipv4.egress, key.tunnelId);
}

// Does not check the key's type: whatever it is given goes out as a P2MP session.
void TNQ_EncodeTlvTnqiP2mpTnnlKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_P2MP_IPV4_SESSION, tnqi::Session::Of(key));
    TNQ_INFO(ctx, "Encode Level-2 TLV P2mp Tunnel Session[TunnelExtID=0x%x, P2mpID=0x%x, TunnelID=%u].",
             key.Ipv4().extTunnelId, key.Ipv4().egress, key.tunnelId);
}

// Keeps the difference between Srh and other IPv6 keys in the TLV type, from which
// TNQ_DecSubTlvIpv6SIDSession restores it.
void TNQ_EncodeTlvTnqiIpv6SIDTnnlKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto session = tnqi::Ipv6Session::Of(key);
    out.AddTlv(key.type == TunnelKeyType::Srh ? TLV_TNQI_SRH_SESSION : TLV_TNQI_IPV6_SESSION, session);
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    const Ipv6EndsText text(session.ends, ctx);
    TNQ_INFO(ctx, "Encode ipv6 sid session is:[TunnelID=%u, IngressAddr=%s, EgressAddr=%s]", key.tunnelId, text.ingress,
             text.egress);
}

// Unlike the encoder above, this one always uses the plain IPv6 type. An Srh key sent through it
// would be decoded as an Ipv6 key.
void TNQ_EncodeTlvTnqiIPv6TnnlKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto session = tnqi::Ipv6Session::Of(key);
    out.AddTlv(TLV_TNQI_IPV6_SESSION, session);
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    const Ipv6EndsText text(session.ends, ctx);
    TNQ_INFO(ctx, "Encode Level-2 TLV Tunnel Session [V6][Ingress=%s, Egress=%s, TunnelID=%u].", text.ingress,
             text.egress, key.tunnelId);
}

// P2MP has to be picked out before the last step, since the P2P encoder drops every type but P2p
// and Gmpls. A key that fits no branch therefore leaves the message unchanged.
void TNQ_EncodeAnySession(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.type == TunnelKeyType::P2mp) return TNQ_EncodeTlvTnqiP2mpTnnlKey(out, key, ctx);
    if (key.IsIpv6()) return TNQ_EncodeTlvTnqiIpv6SIDTnnlKey(out, key, ctx);
    TNQ_EncodeTlvTnqiP2pTnnlKey(out, key, ctx);
}

// Static LSPs are handed to their own encoder before the type is considered. Of the rest, Gmpls
// gets its own TLV type and every other type goes out as a P2P IPv4 key.
void TNQ_EncodeTlvTnqiP2pLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.IsStatic()) return TNQ_EncodeTlvTnqiSlspP2pLspKey(out, key, ctx);
    const uint16_t type = key.type == LspKeyType::Gmpls ? TLV_TNQI_GMPLS_LSPKEY : TLV_TNQI_P2P_IPV4_LSPKEY;
    out.AddTlv(type, tnqi::P2pLspKey::Of(key));
    TNQ_DEBUG(
        ctx, DebugLevel::Tunnel,
        "Encode level-2 tlv for P2pLspKey info:TLV Type=%u, TLV Len =%zu, EgressAddr=0x%x, LspID=%u, TunnelID=%u, SenderAddr=0x%x,RsvpXcIndex=%u.",
        type, sizeof(tnqi::P2pLspKey), key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.sender, key.ipv4.rsvpXcIndex);
}

// The P2MP id travels in the key's egress field, which is why the log prints that field as
// uiP2mpId.
void TNQ_EncodeTlvTnqiP2mpLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_P2MP_IPV4_LSPKEY, tnqi::P2mpLspKey::Of(key));
    TNQ_DEBUG(
        ctx, DebugLevel::Tunnel,
        "Encode level-2 tlv for P2mpLspKey info:TLV Type=%u, TLV Len =%zu, uiP2mpId=%u, LspID=%u, TunnelID=%u, SenderAddr=%u.",
        TLV_TNQI_P2MP_IPV4_LSPKEY, sizeof(tnqi::P2mpLspKey), key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.sender);
}

void TNQ_EncodeTlvTnqiSubLspKey(TlvWriter& out, const TNQ_P2MP_SUB_LSP_KEY_S& key) {
    out.AddTlv(TLV_TNQI_P2MP_SUB_LSPKEY, tnqi::SubLspKey::Of(key));
}

// Srh keys get the SID type and all others the plain IPv6 one, so the decoder can restore the key
// type from the TLV.
void TNQ_EncodeTlvTnqiIpv6SIDLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    EncodeIpv6LspKey(out, key.type == LspKeyType::Srh ? TLV_TNQI_IPV6_SID_LSPKEY : TLV_TNQI_IPV6_LSPKEY, key, ctx);
}

// Always writes the plain IPv6 type, whatever the key's own type is, so an Srh key loses that
// distinction here.
void TNQ_EncodeTlvTnqiIpv6LspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    EncodeIpv6LspKey(out, TLV_TNQI_IPV6_LSPKEY, key, ctx);
}
